// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The Live Update menu and the check at start-up.
#pragma once

class TfrmMain;
class TLiveUpdate;
namespace settings {
class InstallationSettings;
class RegistrySettings;
} // namespace settings

// Sets the update check up from the installation (server, key, terminal-server mode) and gives
// the main window "Check Now", "Options" and the start-up check.
void WireLiveUpdateCommands(TfrmMain& window, TLiveUpdate& update,
                            const settings::InstallationSettings& installation,
                            settings::RegistrySettings& regSettings);
