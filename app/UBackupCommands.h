// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Gives the main window's Backup, Restore and Pack/ Repair commands their windows.
#pragma once

class TdmodClient;
class TdModMain;
class TfrmMain;
namespace ui {
class Prompt;
}

// The data modules and the prompt must outlive the window's last command.
void WireBackupCommands(TfrmMain& window, TdmodClient& client, TdModMain& main, ui::Prompt& prompt);
