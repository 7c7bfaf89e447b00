// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The windows that the terminal-server administrator dialog starts and that other subsystems
// or the main window own: the main window fills what this installation has; a command left
// empty is shown disabled.
#pragma once

#include <functional>

#include <QString>

struct TAdministrationCommands {
    std::function<void()> NewDatabase;
    std::function<void()> AddConnection;     // the add-connection wizard
    std::function<void()> RemoteConnections; // "Remote Database Connections"
    std::function<void()> Backup;
    std::function<void()> Restore;
    std::function<void()> PackRepair;
    std::function<void()> VerifyInventory;
    std::function<void()> MailServers;
    std::function<void()> AddMailServer;
    std::function<void()> PaypalSettings;
    std::function<void()> UpgradeImport;
    // Whether a company database is open (inventory verification needs one).
    std::function<bool()> DatabaseOpen;
    std::function<bool(const QString& folder)> ExploreFolder;
    // A folder chosen by the user, starting at `folder`; empty when cancelled.
    std::function<QString(const QString& folder)> SelectFolder;
    // The installation's default mail server (empty: none).
    std::function<QString()> DefaultMailServerID;
    // A quick tip by its key, unless the user has switched it off.
    std::function<void(const QString& caption, const QString& text, const QString& key)> ShowTip;
};
