// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The main window's Administration command: the terminal-server administrator dialog with the
// commands of the windows this installation has.
#pragma once

#include <QString>

class TfrmMain;
class TdmodClient;
namespace settings {
class RegistrySettings;
}
namespace ui {
class Prompt;
}

void WireAdministrationCommand(TfrmMain& window, TdmodClient& client, ui::Prompt& prompt,
                               settings::RegistrySettings& regSettings,
                               const QString& adminIniFile);
