// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <QString>

namespace settings {
class InstallationSettings;
}

namespace shell {

// The program's places on disk. Paths never end with a slash; the folders that are created when
// missing throw shell::Error when that fails.
//
// Linux stand-ins for the Windows places:
//   documents            the XDG documents folder (~/Documents)
//   application data     the XDG config folder (~/.config)
//   shared documents     the installation's SharedDocumentsFolder (default ~/.local/share)
//   temporary            a folder only this user can enter: under $XDG_RUNTIME_DIR when that is
//                        ours and 0700, else under the XDG cache folder (~/.cache)
//   application folder   the folder of the executable, which holds Templates/
class Folders {
public:
    explicit Folders(const settings::InstallationSettings& installation);
    Folders(const QString& sharedDocumentsFolder, bool terminalServerMode);

    // Tests and uninstalled builds point this at a tree that holds Templates/.
    void setApplicationFolder(const QString& folder);

    bool terminalServerMode() const { return terminalServerMode_; }

    QString documentsFolder() const;
    QString sharedDocumentsFolder() const { return sharedDocuments_; }
    QString applicationFolder() const;

    // <temporary>/Quorvane/Zolvo13, mode 0700 and owned by this user; fatal when it fails.
    QString tempFolder() const;
    // <application data>/Quorvane/Zolvo13; fatal when it cannot be made.
    QString appDataFolder() const;
    // <shared documents>/Quorvane/Zolvo13; not created here.
    QString sharedProgramFolder() const;
    // sharedProgramFolder()/Admin: the administrator database and Admin.ini; fatal.
    QString adminFolder() const;
    QString adminIniFile() const;

    // sharedProgramFolder()/Data, default place of local databases.
    QString dataFolder() const;
    // sharedProgramFolder()/Backups when shared, else <documents>/Quorvane/Zolvo13/Backups.
    QString backupsFolder(bool shared) const;
    // dataFolder() in terminal-server mode, else sharedProgramFolder()/Restored.
    QString restoredFolder() const;
    // <documents>/Quorvane/Zolvo13/Attachments; in terminal-server mode
    // sharedProgramFolder()/Attachments/<connection name made safe> so that each database has
    // its own (no subfolder while no database is connected: an empty name).
    QString attachmentsFolder(const QString& connectionName) const;
    // appDataFolder()/<connection name made safe>/GridSettings.ini, its folder created.
    QString gridSettingsFile(const QString& connectionName) const;

    QString documentTemplatePath() const; // applicationFolder()/Templates/Documents
    QString reportTemplatePath() const;   // applicationFolder()/Templates/Reports
    // The standard or custom layout file of a document type; not checked for existence.
    QString documentTemplateFile(int docType, bool custom) const;
    static QString documentTemplateName(int docType);

private:
    QString sharedDocuments_;
    bool terminalServerMode_;
    QString applicationFolder_;
};

} // namespace shell
