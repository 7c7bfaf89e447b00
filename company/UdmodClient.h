// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The administrator database of this computer: its stored local and remote connections, the
// administrator users of a terminal server and the outgoing mail servers.
#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "company/UTypes.h"
#include "platform/settings/InstallationSettings.h"

namespace db {
class Field;
class Session;
class Table;
} // namespace db

namespace mail {
struct SmtpSettings;
}

namespace settings {
class RegistrySettings;
}

namespace ui {
class Prompt;
}

// Passwords that the program presents to a peer (server and mail logins) are stored encrypted
// with the table password setting; the tables' own Password fields therefore hold the encrypted
// form once posted. Assign the clear value to the field and post: the table encrypts it. Read
// it back through the accessors below. AUsers passwords are stored as salted hashes the same way.
class TdmodClient : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(TdmodClient)

public:
    // Opens (and creates when missing) the database in adminFolder, brings its tables to the
    // current version and opens MailServers. The prompt must outlive the data module.
    explicit TdmodClient(const QString& adminFolder,
                         const settings::InstallationSettings& installation, ui::Prompt& prompt,
                         QObject* parent = nullptr);
    ~TdmodClient() override;

    db::Session& AdministorSession() const { return *session_; }
    db::Table& tConnections() const { return *connections_; }
    db::Table& tRemoteDatabases() const { return *remoteDatabases_; }
    db::Table& tAUsers() const { return *aUsers_; }
    db::Table& tMailServers() const { return *mailServers_; }

    // Opens one of the tables above, creating it first when it is missing.
    void OpenTable(db::Table& table);
    // The same, offering to repair a damaged table.
    void OpenTableWithRepair(db::Table& table);

    // Adds the connection to RemoteDatabases or Connections.
    void AddConnection(const TDbase& connection);
    // Replaces the local connections of a folder that a database was restored into by one
    // named after the restored company. When that company cannot be read nothing changes.
    void RegisterRestoredDatabase(const QString& folder);

    // Clear passwords of a stored remote connection and a mail server, by their ID.
    QString RemotePassword(const QString& remoteID) const;
    QString RemoteEncryptionPassword(const QString& remoteID) const;
    QString MailServerPassword(const QString& serverID) const;
    // Clear value of an encrypted password field of RemoteDatabases or MailServers in the
    // current row, posted or being edited.
    QString PlainSecret(const db::Field& field) const;
    // A password in the form the program stores it (encrypted with this installation's table
    // password setting), for a connection file; and back. Reading a value encrypted under
    // another setting throws with the user's message; a value not encrypted is taken as clear.
    QString SealSecret(const QString& plain) const;
    QString OpenSealedSecret(const QString& sealed) const;

    // True when the administrator user exists and the password is hers; a clear password
    // stored by an earlier version is accepted once and replaced by its hash.
    bool CheckAdminUser(const QString& userName, const QString& password);

    // --- outgoing mail servers ---------------------------------------------------------------
    // The per-user settings that hold the default server and the e-mail route (section
    // "Email"); the routines below need them set.
    void SetRegSettings(settings::RegistrySettings* settings) { regSettings_ = settings; }
    settings::RegistrySettings& RegSettings() const;
    // The main window's mail servers command, which ValidateMailServer opens after its message.
    std::function<void()> ShowMailServers;
    // The default server: '' without servers, the only one, or the stored DefServerID while it
    // names a row and else the first row. The table is left on the row returned.
    QString DefaultMailServerID();
    void SetDefaultMailServerID(const QString& serverID);
    // The check before a send through `serverID`: each failure is shown, the servers window
    // opened, and the send then ends silently (EAbort).
    void ValidateMailServer(const QString& serverID);
    // The route of this computer: the default mail client (never in terminal-server mode).
    bool EmailMethodIsMAPI() const;
    void SetEmailMethod(int method);
    // Moves the table to the server's row, posting a pending edit first; "Cannot find selected
    // Mail Server" when there is none.
    void LocateMailServer(const QString& serverID);
    // The SMTP client's settings from the server's row (see LocateMailServer): host, port, TLS
    // mode, authentication with the clear password. The transport refuses a login without TLS.
    void ConfigureSmtpClient(mail::SmtpSettings& client, const QString& serverID);

    // Texts of the calculated fields of Connections.
    static QString ConnectTypeDescription(int connectionType);
    static QString ConnectionSpeedDescription(int connectionSpeed);

private:
    struct TableDefinition;
    static const TableDefinition& definitionOf(const QString& table);

    void ensureTable(const QString& table);
    void upgradeTable(const TableDefinition& def);
    void setUpConnections();
    void setUpRemoteDatabases();
    void setUpAUsers();
    void setUpMailServers();
    void encryptChangedSecrets(db::Table& table, const TableDefinition& def);
    QString storedSecret(const QString& table, const QString& column, const QString& id) const;
    QString decrypt(const QString& stored) const;
    QString restoredCompanyName(const QString& folder) const;
    QString sharedBackupsFolder() const;

    settings::InstallationSettings installation_;
    settings::RegistrySettings* regSettings_ = nullptr;
    QString secretKey_;
    ui::Prompt& prompt_;
    std::unique_ptr<db::Session> session_;
    std::unique_ptr<db::Table> connections_;
    std::unique_ptr<db::Table> remoteDatabases_;
    std::unique_ptr<db::Table> aUsers_;
    std::unique_ptr<db::Table> mailServers_;
};
