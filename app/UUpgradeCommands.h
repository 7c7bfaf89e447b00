// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The upgrade of older databases wired into the open path and the main window: the version
// check reaches the upgrade module, whose progress is the main window's, and the upgrade/import
// command opens the wizard.
#pragma once

class TdmodClient;
class TdModMain;
class TdmodMain2;
class TdmodUgradeDB;
class TfrmMain;
namespace ui {
class Prompt;
}

void WireUpgradeCommands(TfrmMain& window, TdModMain& main, TdmodMain2& main2, TdmodClient& client,
                         TdmodUgradeDB& upgrade, ui::Prompt& prompt);
