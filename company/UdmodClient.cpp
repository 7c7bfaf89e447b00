// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/UdmodClient.h"

#include <stdexcept>
#include <vector>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include "company/UCredentials.h"
#include "company/UDBUtilities.h"
#include "company/UdmodMain.h"
#include "platform/core/Error.h"
#include "platform/db/Backend.h"
#include "platform/db/Datasets.h"
#include "platform/db/EngineError.h"
#include "platform/db/Session.h"
#include "platform/db/SqlText.h"
#include "platform/mail/SmtpSettings.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/shell/Error.h"
#include "platform/shell/FileHelpers.h"
#include "platform/shell/Folders.h"
#include "platform/ui/Prompt.h"

namespace {

// The tables in their current shape. The password columns are wider than the clear values they
// take: they hold the encrypted form or a salted hash.
const char* const ConnectionsScript = R"(
CREATE TABLE "Connections" (
  "ConnectionName" VARCHAR(40),
  "ConnectionID" AUTOINC,
  "CompanyName" VARCHAR(40),
  "ConnectionType" SMALLINT,
  "ServerIPAddress" VARCHAR(20),
  "ConnectionSpeed" SMALLINT,
  "DataPath" VARCHAR(240),
  "BackupPath" VARCHAR(240),
  "ClientPath" VARCHAR(240),
  PRIMARY KEY ("RecordID")
);
CREATE INDEX "ByConnectionName" ON "Connections" ("ConnectionName", "ConnectionID");
)";

// The two password columns are as wide as the storedSize given in definitionOf; change both
// together. Version 1.1 at the end marks a new table as current, so that upgradeTable leaves it
// alone.
const char* const RemoteDatabasesScript = R"(
CREATE TABLE "RemoteDatabases" (
  "ID" VARCHAR(12),
  "ServerName" VARCHAR(40),
  "IPAddress" VARCHAR(28),
  "HostName" VARCHAR(50),
  "Port" INTEGER,
  "AdminPort" INTEGER,
  "Service" VARCHAR(50),
  "AutoLogin" BOOLEAN,
  "UserName" VARCHAR(20),
  "Password" VARCHAR(200),
  "DatabaseName" VARCHAR(50),
  "DatabaseDescription" VARCHAR(60),
  "Timeout" INTEGER,
  "EnablePing" BOOLEAN,
  "PingInterval" INTEGER,
  "Compression" INTEGER,
  "EnableTracing" BOOLEAN,
  "DesktopType" INTEGER,
  "RemoteEncryption" BOOLEAN,
  "RemoteEncryptionPassword" VARCHAR(200),
  PRIMARY KEY ("ID") COMPRESS FULL
) LOCALE CODE 0 USER MAJOR VERSION 1 USER MINOR VERSION 1;
CREATE NOCASE INDEX "ByName" ON "RemoteDatabases" ("ServerName") COMPRESS FULL;
)";

// The password column takes a salted hash, so its width does not limit what the user types; that
// limit is maxLength in definitionOf.
const char* const AUsersScript = R"(
CREATE TABLE "AUsers" (
  "UserName" VARCHAR(20),
  "Password" VARCHAR(128),
  "Description" VARCHAR(200),
  PRIMARY KEY ("UserName") COMPRESS NONE
) LOCALE CODE 0 USER MAJOR VERSION 1 USER MINOR VERSION 1;
)";

// As with the other tables that hold passwords, the version must not end in minor 0, or
// upgradeTable would treat a newly made table as an old one.
const char* const MailServersScript = R"(
CREATE TABLE "MailServers" (
  "ID" VARCHAR(12),
  "DisplayName" VARCHAR(30),
  "HostName" VARCHAR(100),
  "Port" INTEGER,
  "RequireAuth" BOOLEAN,
  "AuthType" SMALLINT,
  "UserName" VARCHAR(40),
  "Password" VARCHAR(200),
  "UseTLS" SMALLINT,
  "SSLMethod" SMALLINT,
  "Reconnect" INTEGER,
  "Pause" INTEGER,
  PRIMARY KEY ("ID")
) USER MAJOR VERSION 1 USER MINOR VERSION 1;
)";

// A new administrator row's address, for the user to replace.
const QString PlaceholderMailHost = QStringLiteral("smtp.example.com");

// The database server listens here unless told otherwise (PostgreSQL's own port).
constexpr int DefaultServerPort = 5432;

// The port of the server's administration service that every stored remote connection uses.
constexpr int StoredAdminPort = 12006;

// A 12-character row identifier: today as yymmdd and six random characters of 0-9 and A-Z.
QString onServer(const QString& database, const QString& server)
{
    // "Sales" and "Main" give "Sales on Main". Passing both values in one arg() call replaces them
    // in a single pass, so a "%2" inside a database name stays as it is.
    return QStringLiteral("%1 on %2").arg(database, server);
}

} // namespace

// How a table is created and what of it is secret: a password column holds an encrypted value
// or a salted hash, and takes a clear value of at most maxLength characters.
struct TdmodClient::TableDefinition {
    // maxLength limits the clear value and storedSize is the width of the column that takes its
    // stored form. A hashed value can only be checked against a password; the others can be
    // decrypted again with secretKey_.
    struct Secret {
        QString column;
        int maxLength;
        int storedSize;
        bool hashed;
    };
    QString name;
    const char* script;
    // The column that picks out one row when upgradeTable rewrites its passwords; it may stay
    // empty only for a table without secrets.
    QString keyColumn;
    std::vector<Secret> secrets;
};

const TdmodClient::TableDefinition& TdmodClient::definitionOf(const QString& table)
{
    // Built once and kept for the life of the program, so the returned references stay valid. The
    // entries follow the member order of TableDefinition. Connections has no secrets, and so its
    // empty key column is never used.
    static const std::vector<TableDefinition> definitions{
        {QStringLiteral("Connections"), ConnectionsScript, {}, {}},
        {QStringLiteral("RemoteDatabases"),
         RemoteDatabasesScript,
         QStringLiteral("ID"),
         // A server login of up to 26 characters: its encrypted form fits the column even when
         // every character takes four bytes.
         {{QStringLiteral("Password"), 26, 200, false},
          {QStringLiteral("RemoteEncryptionPassword"), 30, 200, false}}},
        {QStringLiteral("AUsers"),
         AUsersScript,
         QStringLiteral("UserName"),
         {{QStringLiteral("Password"), 20, 128, true}}},
        {QStringLiteral("MailServers"),
         MailServersScript,
         QStringLiteral("ID"),
         {{QStringLiteral("Password"), 30, 200, false}}},
    };
    // The name is matched without regard to case; a table that is not listed is a programming
    // error and throws.
    for (const TableDefinition& d : definitions)
        if (d.name.compare(table, Qt::CaseInsensitive) == 0)
            return d;
    throw std::logic_error("not a table of the administrator database: " + table.toStdString());
}

// Opens the administrator database in adminFolder and prepares its four tables. The setUp methods
// come before ensureTable because they give each table object the name that ensureTable looks up.
// The handlers they install capture this object, so it must outlive any use of the tables.
TdmodClient::TdmodClient(const QString& adminFolder,
                         const settings::InstallationSettings& installation, ui::Prompt& prompt,
                         QObject* parent)
    : QObject(parent)
    , installation_(installation)
    , secretKey_(installation.tablePassword())
    , prompt_(prompt)
    , session_(std::make_unique<db::Session>(QStringLiteral("AdministorSession")))
{
    // The folder has to exist before a local session can be opened in it.
    QDir().mkpath(adminFolder);
    session_->open(db::ConnectionParams::local(adminFolder));

    connections_ = std::make_unique<db::Table>(*session_);
    remoteDatabases_ = std::make_unique<db::Table>(*session_);
    aUsers_ = std::make_unique<db::Table>(*session_);
    mailServers_ = std::make_unique<db::Table>(*session_);
    setUpConnections();
    setUpRemoteDatabases();
    setUpAUsers();
    setUpMailServers();

    // Every table is made and brought to its current version now, so that no password of an
    // earlier version stays in clear until some window happens to open its table.
    for (const db::Table* t :
         {connections_.get(), remoteDatabases_.get(), aUsers_.get(), mailServers_.get()})
        ensureTable(t->tableName());
    // Of the four, only the mail servers are opened at once; the others wait until a caller opens
    // them.
    OpenTable(*mailServers_);
}

TdmodClient::~TdmodClient()
{
    // The tables go before the session they read from.
    mailServers_.reset();
    aUsers_.reset();
    remoteDatabases_.reset();
    connections_.reset();
}

// --- tables ------------------------------------------------------------------------------------

void TdmodClient::ensureTable(const QString& table)
{
    // Safe to call repeatedly: an existing table is not created again, and upgradeTable returns at
    // once for a current one. The script runs under the listed name, whatever the letter case of
    // the argument.
    const TableDefinition& def = definitionOf(table);
    if (!session_->tableExists(def.name))
        session_->runSchemaScript(QString::fromLatin1(def.script));
    upgradeTable(def);
}

// Version 1.0 (earlier versions) kept the passwords in clear in narrow columns. Version 1.1
// widens them and stores every password encrypted or hashed.
void TdmodClient::upgradeTable(const TableDefinition& def)
{
    // Only a table with secrets and minor version 0 is converted. Tables made by the scripts start
    // at 1.1 and stop here, as does Connections, which has no passwords.
    if (def.secrets.empty() || session_->userVersion(def.name).minor != 0)
        return;
    bool rewritten = false;
    {
        // Column widths, rewritten values and the version number belong to one transaction. If any
        // step throws before the commit, the version stays at minor 0 and the next ensureTable
        // starts the conversion again.
        db::Transaction tx(*session_);
        QStringList columns;
        for (const TableDefinition::Secret& s : def.secrets) {
            // Each column is widened before the loop below writes to it, since a hash or an
            // encrypted value is longer than the clear one.
            session_->redefineColumn(def.name,
                                     {s.column, db::FieldType::VarChar, s.storedSize, {}});
            columns << db::quoteIdentifier(s.column);
        }
        const QString table = db::quoteIdentifier(def.name);
        const QString key = db::quoteIdentifier(def.keyColumn);
        const db::Result rows =
            session_->select(QStringLiteral("SELECT %1, %2 FROM %3")
                                 .arg(key, columns.join(QStringLiteral(", ")), table));
        for (const auto& row : rows.rows) {
            for (std::size_t i = 0; i < def.secrets.size(); ++i) {
                const TableDefinition::Secret& s = def.secrets[i];
                // Column 0 of the select is the key, so secret i stands at i + 1. For
                // RemoteDatabases, row[1] is Password and row[2] is RemoteEncryptionPassword.
                const QString stored = row[i + 1].toString();
                // An empty password means that none was set; it stays empty instead of becoming
                // the encrypted form of nothing.
                if (stored.isEmpty())
                    continue;
                QString value;
                // Values already in their stored form fall through to the continue, so a table
                // with both kinds ends up with each value converted once.
                if (s.hashed && !credentials::IsPasswordHash(stored))
                    value = credentials::HashPassword(stored);
                else if (!s.hashed && !credentials::IsEncryptedSecret(stored))
                    value = credentials::EncryptSecret(stored, secretKey_);
                else
                    continue;
                session_->execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                      .arg(table, db::quoteIdentifier(s.column), key),
                                  {value, row[0]});
                rewritten = true;
            }
        }
        // Set even when no row needed rewriting, so that an empty table is not examined again.
        session_->setUserVersion(def.name, {1, 1});
        tx.commit();
    }
    // The clear values may linger in the file's free pages until it is rebuilt.
    if (rewritten && !session_->inTransaction())
        session_->optimizeTable(def.name);
}

void TdmodClient::OpenTable(db::Table& table)
{
    // An open table is left alone, with its current row and any edit in progress. A closed one is
    // created or upgraded first, so callers need not care whether it exists yet.
    if (table.isActive())
        return;
    ensureTable(table.tableName());
    table.open();
}

void TdmodClient::OpenTableWithRepair(db::Table& table)
{
    // Differs from OpenTable only in the open itself, which goes to the free function of the same
    // name together with the prompt. The leading :: is needed there, because the plain name would
    // find this member.
    if (table.isActive())
        return;
    ensureTable(table.tableName());
    ::OpenTableWithRepair(table, prompt_);
}

// Encrypts or hashes the clear passwords of the row being posted. A value already in its stored
// form (one that this installation's key decrypts, or a hash) is left as it is, so posting again
// after a failed post does not encrypt twice.
void TdmodClient::encryptChangedSecrets(db::Table& table, const TableDefinition& def)
{
    // Runs from the beforePost handlers, so a throw from here stops the post. An empty value is
    // stored as empty.
    for (const TableDefinition::Secret& s : def.secrets) {
        db::Field& field = table.fieldByName(s.column);
        const QString value = field.asString();
        if (value.isEmpty())
            continue;
        if (s.hashed) {
            if (credentials::IsPasswordHash(value))
                continue;
        } else if (credentials::IsEncryptedSecret(value)) {
            try {
                // The result is dropped: the call only tests whether this installation's key can
                // read the value. If it can, the value is already in its stored form and the next
                // secret follows.
                credentials::DecryptSecret(value, secretKey_);
                continue;
            } catch (const std::runtime_error&) {
                // The value as stored, untouched by the user: written under another table
                // password setting, not a clear password. Only the user can give it again.
                if (value == field.oldValue().toString())
                    throw db::EngineError(
                        db::err::InvalidValue,
                        QStringLiteral("The stored %1 was written with another table password "
                                       "setting and cannot be read. Enter it again")
                            .arg(field.label()));
                // Otherwise a clear value typed by the user that merely looks encrypted.
            }
        }
        // The length is checked on the clear value, before it grows by encryption or hashing. A
        // RemoteDatabases login of 26 characters passes and one of 27 is refused, although its
        // column is 200 wide.
        if (value.size() > s.maxLength)
            throw db::EngineError(db::err::InvalidValue,
                                  QStringLiteral("%1 cannot be longer than %2 characters")
                                      .arg(field.label())
                                      .arg(s.maxLength));
        field.setValue(s.hashed ? credentials::HashPassword(value)
                                : credentials::EncryptSecret(value, secretKey_));
    }
}

void TdmodClient::setUpConnections()
{
    db::Table& t = *connections_;
    t.setObjectName(QStringLiteral("tConnections"));
    t.setTableName(QStringLiteral("Connections"));
    t.addCalculatedField(QStringLiteral("ConnectTypeDes"), db::FieldType::VarChar, 30);
    t.addCalculatedField(QStringLiteral("ConnectionSpeedDes"), db::FieldType::VarChar, 50);
    // Calculated fields exist only in the dataset, not in the table: they turn the stored type and
    // speed numbers into text for display.
    t.onCalcFields = [](db::Dataset& ds) {
        ds.setValue(
            QStringLiteral("ConnectTypeDes"),
            ConnectTypeDescription(ds.fieldByName(QStringLiteral("ConnectionType")).asInteger()));
        ds.setValue(QStringLiteral("ConnectionSpeedDes"),
                    ConnectionSpeedDescription(
                        ds.fieldByName(QStringLiteral("ConnectionSpeed")).asInteger()));
    };
    // Largest stored identifier + 1, so that rows out of order cannot give a duplicate.
    t.onNewRecord = [this](db::Dataset& ds) {
        // An empty table gives a null maximum, which converts to 0, so the first identifier is 1.
        // With rows 3, 7 and 5 the next one is 8.
        const QVariant largest = session_->selectValue(
            QStringLiteral("SELECT max(\"ConnectionID\") FROM \"Connections\""));
        ds.setValue(QStringLiteral("ConnectionID"), largest.toLongLong() + 1);
    };
}

void TdmodClient::setUpRemoteDatabases()
{
    db::Table& t = *remoteDatabases_;
    t.setObjectName(QStringLiteral("tRemoteDatabases"));
    t.setTableName(QStringLiteral("RemoteDatabases"));
    t.addCalculatedField(QStringLiteral("DBNameSvrName"), db::FieldType::VarChar, 50);
    t.onCalcFields = [](db::Dataset& ds) {
        ds.setValue(QStringLiteral("DBNameSvrName"),
                    onServer(ds.fieldByName(QStringLiteral("DatabaseName")).asString(),
                             ds.fieldByName(QStringLiteral("ServerName")).asString()));
    };
    // Shared by the two fields below: a change to either rebuilds the stored description from both
    // and replaces any text entered there before.
    const auto describe = [](db::Field& f) {
        db::Dataset& ds = f.dataset();
        ds.setValue(QStringLiteral("DatabaseDescription"),
                    onServer(ds.fieldByName(QStringLiteral("DatabaseName")).asString(),
                             ds.fieldByName(QStringLiteral("ServerName")).asString()));
    };
    t.defineField(QStringLiteral("ServerName")).onChange = describe;
    t.defineField(QStringLiteral("DatabaseName")).onChange = describe;
    // Default values for a new row, which the user or AddConnection may then overwrite. The ID is
    // set here alone; AddConnection relies on that.
    t.onNewRecord = [this](db::Dataset& ds) {
        ds.setValue(QStringLiteral("ID"), NewRecordID());
        ds.setValue(QStringLiteral("ServerName"), QStringLiteral("New Server Name"));
        ds.setValue(QStringLiteral("IPAddress"), QStringLiteral("127.0.0.1"));
        ds.setValue(QStringLiteral("Port"), DefaultServerPort);
        ds.setValue(QStringLiteral("AdminPort"), StoredAdminPort);
        ds.setValue(QStringLiteral("Timeout"), 300);
        ds.setValue(QStringLiteral("EnablePing"), true);
        ds.setValue(QStringLiteral("PingInterval"), 60);
        ds.setValue(QStringLiteral("Compression"), 0);
        ds.setValue(QStringLiteral("EnableTracing"), false);
        ds.setValue(QStringLiteral("AutoLogin"), false);
        ds.setValue(QStringLiteral("DatabaseName"), QStringLiteral("Undefined"));
        ds.setValue(QStringLiteral("DesktopType"), 0);
        ds.setValue(QStringLiteral("RemoteEncryption"), false);
        // Put in as the clear text from the installation settings; beforePost encrypts it with the
        // row's other password when the row is saved.
        ds.setValue(QStringLiteral("RemoteEncryptionPassword"),
                    installation_.remoteEncryptionPassword());
    };
    // The post goes ahead only if this returns, so no password typed into the row reaches the
    // table in clear.
    t.beforePost = [this](db::Dataset&) {
        encryptChangedSecrets(*remoteDatabases_, definitionOf(QStringLiteral("RemoteDatabases")));
    };
}

void TdmodClient::setUpAUsers()
{
    db::Table& t = *aUsers_;
    t.setObjectName(QStringLiteral("tAUsers"));
    t.setTableName(QStringLiteral("AUsers"));
    // These passwords are hashed, not encrypted, so they can be checked by CheckAdminUser but not
    // shown again.
    t.beforePost = [this](db::Dataset&) {
        encryptChangedSecrets(*aUsers_, definitionOf(QStringLiteral("AUsers")));
    };
}

void TdmodClient::setUpMailServers()
{
    db::Table& t = *mailServers_;
    t.setObjectName(QStringLiteral("tMailServers"));
    t.setTableName(QStringLiteral("MailServers"));
    t.onNewRecord = [](db::Dataset& ds) {
        ds.setValue(QStringLiteral("ID"), NewRecordID());
        ds.setValue(QStringLiteral("DisplayName"), QStringLiteral("Your Server Name"));
        ds.setValue(QStringLiteral("HostName"), PlaceholderMailHost);
        ds.setValue(QStringLiteral("Port"), 25);
        ds.setValue(QStringLiteral("RequireAuth"), false);
        ds.setValue(QStringLiteral("AuthType"), 0);
        ds.setValue(QStringLiteral("Reconnect"), 25);
        ds.setValue(QStringLiteral("Pause"), 5);
        ds.setValue(QStringLiteral("UseTLS"), 0);
        ds.setValue(QStringLiteral("SSLMethod"), 3);
    };
    t.beforePost = [this](db::Dataset& ds) {
        // A login goes only over TLS (STARTTLS when offered becomes STARTTLS required for a
        // login): with no TLS the password would travel in clear text.
        const int useTls = ds.value(QStringLiteral("UseTLS")).toInt();
        // UseTLS has to be 1, 2 or 3 once AuthType is not 0. The defaults of a new row, 0 for
        // both, pass; setting AuthType to 1 while UseTLS is still 0 is refused. The test comes
        // before encryption, so a refused row keeps the password as typed.
        if (ds.value(QStringLiteral("AuthType")).toInt() != 0 && (useTls < 1 || useTls > 3))
            throw db::EngineError(
                db::err::InvalidValue,
                QStringLiteral("A server that asks for a user name and password must use TLS, "
                               "so that they are never sent in clear text. Choose \"Required\" "
                               "(STARTTLS, usually port 587), \"Explicit\" or \"Implicit\" "
                               "(usually port 465) under TLS, or set Auth Type to \"None\""));
        encryptChangedSecrets(*mailServers_, definitionOf(QStringLiteral("MailServers")));
    };
}

QString TdmodClient::ConnectTypeDescription(int connectionType)
{
    // A number outside the two known ones gives "Unknown" instead of an error, so a row with an
    // odd value can still be listed. ConnectionSpeedDescription does the same.
    switch (connectionType) {
    case 0:
        return QStringLiteral("Standalone (Local)");
    case 1:
        return QStringLiteral("Networked (Client/Server)");
    default:
        return QStringLiteral("Unknown");
    }
}

QString TdmodClient::ConnectionSpeedDescription(int connectionSpeed)
{
    switch (connectionSpeed) {
    case 0:
        return QStringLiteral("Fast (Local Area Network)");
    case 1:
        return QStringLiteral("Slow (Dial Up Access/ WAN)");
    default:
        return QStringLiteral("Unknown");
    }
}

// --- connections -------------------------------------------------------------------------------

void TdmodClient::AddConnection(const TDbase& connection)
{
    // IsRemote chooses the table and with it the set of fields filled below. Both tables are
    // opened on demand, the local list with the repairing variant.
    db::Table& t = connection.IsRemote ? *remoteDatabases_ : *connections_;
    if (connection.IsRemote)
        OpenTable(t);
    else
        OpenTableWithRepair(t);
    // The new-record handler supplies the identifier and the defaults, and the values below go on
    // top. RemoteEncryption and its password are not set here, so a remote row keeps those
    // defaults.
    t.append();
    try {
        if (connection.IsRemote) {
            t.setValue(QStringLiteral("ServerName"), connection.HostAddress);
            t.setValue(QStringLiteral("IPAddress"), connection.HostAddress);
            t.setValue(QStringLiteral("HostName"), connection.HostAddress);
            t.setValue(QStringLiteral("Port"), connection.Port);
            t.setValue(QStringLiteral("Service"), QString());
            t.setValue(QStringLiteral("AutoLogin"), true);
            t.setValue(QStringLiteral("UserName"), connection.RemoteUserName);
            // Given in clear; the table's beforePost handler encrypts it during post(), and
            // refuses one longer than 26 characters.
            t.setValue(QStringLiteral("Password"), connection.RemotePassword);
            t.setValue(QStringLiteral("DatabaseName"), connection.RemoteDatabase);
            t.setValue(QStringLiteral("DatabaseDescription"),
                       onServer(connection.RemoteDatabase, connection.HostAddress));
            t.setValue(QStringLiteral("Timeout"), connection.Timeout);
            t.setValue(QStringLiteral("EnablePing"), connection.EnablePing);
            t.setValue(QStringLiteral("PingInterval"), connection.PingInterval);
            t.setValue(QStringLiteral("Compression"), connection.Compression);
            t.setValue(QStringLiteral("EnableTracing"), connection.EnableTrace);
            t.setValue(QStringLiteral("AdminPort"), StoredAdminPort);
            t.setValue(QStringLiteral("DesktopType"), 0);
        } else {
            t.setValue(QStringLiteral("ConnectionName"), connection.Name);
            t.setValue(QStringLiteral("CompanyName"), connection.Name);
            // Rows added here are always of type 0, which is the type that
            // RegisterRestoredDatabase looks for when it replaces an entry.
            t.setValue(QStringLiteral("ConnectionType"), 0);
            t.setValue(QStringLiteral("ServerIPAddress"), connection.ServerIPAddress);
            t.setValue(QStringLiteral("DataPath"), connection.DataPath);
            t.setValue(QStringLiteral("BackupPath"), connection.BackupPath);
        }
        t.post();
    } catch (...) {
        // Drops the half-filled row so that the shared table is not left in an edit state, then
        // passes the error on. If the failure came before the row was in edit there is nothing to
        // cancel.
        if (t.isEditing())
            t.cancel();
        throw;
    }
}

// Puts a restored company database into the list of local connections, replacing earlier entries
// for the same folder, so that restoring twice leaves one entry.
void TdmodClient::RegisterRestoredDatabase(const QString& folder)
{
    // Everything that can fail without changing the list comes first, so that a restore whose
    // company cannot be read keeps the connection the user had.
    const QString company = restoredCompanyName(folder);
    TDbase connection;
    connection.Name = company;
    connection.ServerIPAddress = QStringLiteral("127.0.0.1");
    connection.DataPath = folder;
    connection.BackupPath = QDir(sharedBackupsFolder()).filePath(shell::FolderNameFor(company));

    // Opened before the transaction starts, so creating, upgrading or repairing the table is not
    // part of it. AddConnection then finds the table open and uses it as it is.
    OpenTableWithRepair(*connections_);
    connections_->checkBrowseMode();
    try {
        db::Transaction tx(*session_);
        // Only local entries whose stored path equals the folder text exactly are removed;
        // networked entries for the same path stay.
        session_->execute(QStringLiteral("DELETE FROM \"Connections\" WHERE \"ConnectionType\" = 0 "
                                         "AND \"DataPath\" = ?"),
                          {folder});
        // The delete went through the session and not through the table object, which has to
        // reread its rows before one is appended.
        connections_->refresh();
        AddConnection(connection);
        tx.commit();
    } catch (...) {
        // The transaction object is already destroyed when the handler runs, so this reread
        // happens after its end and the table shows the rows as they then stand.
        connections_->refresh();
        throw;
    }
}

QString TdmodClient::restoredCompanyName(const QString& folder) const
{
    // Opening a folder without a database would leave an empty one behind.
    if (!QFileInfo::exists(QDir(folder).filePath(db::kLocalDatabaseFile)))
        throw db::EngineError(db::err::TableNotFound,
                              QStringLiteral("There is no database in %1").arg(folder));
    // A session of its own keeps the restored folder apart from the administrator database. It is
    // a local object, so it goes away on return and on every throw below, and the table declared
    // after it goes first.
    db::Session session(QStringLiteral("RestoredSession"));
    session.open(db::ConnectionParams::local(folder));
    const QString table = QStringLiteral("Company");
    if (!session.tableExists(table))
        throw db::EngineError(db::err::TableNotFound,
                              QStringLiteral("Table %1 does not exist in %2").arg(table, folder));
    // Checked before the table is opened, so a database in the older format is refused with a
    // message that says what to do.
    if (session.tableFormat(table) == QLatin1String("3.00"))
        throw db::EngineError(db::err::General,
                              QStringLiteral("Table %1 in %2 is in an older table format. Upgrade "
                                             "the database before it is registered")
                                  .arg(table, folder));
    db::Table company(session);
    company.setTableName(table);
    company.open();
    company.first();
    const QString name =
        company.isEmpty() ? QString() : company.value(QStringLiteral("Name")).toString();
    company.close();
    // Trimming serves only the test: a name of blanks is refused, while a name with outer blanks
    // is returned unchanged. An empty table gives an empty name and ends here too.
    if (name.trimmed().isEmpty())
        throw db::EngineError(
            db::err::General,
            QStringLiteral("The database in %1 holds no company name").arg(folder));
    return name;
}

QString TdmodClient::sharedBackupsFolder() const
{
    try {
        // This call must not come back, as there is no path to return after it; the caller leaves
        // by exception and the connection list is still untouched.
        return shell::Folders(installation_).backupsFolder(true);
    } catch (const shell::Error& error) {
        TdModMain::ReportFolderError(prompt_, error);
    }
}

// --- credentials -------------------------------------------------------------------------------

QString TdmodClient::decrypt(const QString& stored) const
{
    // Turns the low-level decryption error into an engine error with a message fit for the user.
    // Both stored passwords and sealed values are read through here, so they fail in the same way.
    try {
        return credentials::DecryptSecret(stored, secretKey_);
    } catch (const std::runtime_error&) {
        throw db::EngineError(db::err::General,
                              QStringLiteral("A stored password cannot be read: it was stored with "
                                             "another table password setting"));
    }
}

// Reads the value with a query of its own, so an open table keeps its current row and changes not
// yet posted are not seen. It works for tables keyed by "ID". Table and column names cannot be
// bound as parameters and are quoted instead, while the id is bound.
QString TdmodClient::storedSecret(const QString& table, const QString& column,
                                  const QString& id) const
{
    const QVariant v =
        session_->selectValue(QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\" = ?")
                                  .arg(db::quoteIdentifier(column), db::quoteIdentifier(table)),
                              {id});
    return decrypt(v.toString());
}

QString TdmodClient::RemotePassword(const QString& remoteID) const
{
    return storedSecret(QStringLiteral("RemoteDatabases"), QStringLiteral("Password"), remoteID);
}

QString TdmodClient::RemoteEncryptionPassword(const QString& remoteID) const
{
    return storedSecret(QStringLiteral("RemoteDatabases"),
                        QStringLiteral("RemoteEncryptionPassword"), remoteID);
}

QString TdmodClient::MailServerPassword(const QString& serverID) const
{
    return storedSecret(QStringLiteral("MailServers"), QStringLiteral("Password"), serverID);
}

QString TdmodClient::PlainSecret(const db::Field& field) const
{
    // Takes the value from the table's current row and expects it in its stored form; the caller
    // has to be on the right row first.
    return decrypt(field.asString());
}

QString TdmodClient::SealSecret(const QString& plain) const
{
    // Uses the same key as the table passwords, so a change of the table password setting makes
    // sealed values unreadable as well. OpenSealedSecret is the reverse; neither touches a table.
    return credentials::EncryptSecret(plain, secretKey_);
}

QString TdmodClient::OpenSealedSecret(const QString& sealed) const
{
    return decrypt(sealed);
}

bool TdmodClient::CheckAdminUser(const QString& userName, const QString& password)
{
    const db::Result r = session_->select(
        QStringLiteral("SELECT \"Password\" FROM \"AUsers\" WHERE \"UserName\" = ?"), {userName});
    // An unknown user name is refused, but the typed password is still passed to the credentials
    // module first.
    if (r.size() == 0) {
        credentials::CheckPasswordOfNoOne(password);
        return false;
    }
    switch (
        credentials::CheckPassword(r.value(0, QStringLiteral("Password")).toString(), password)) {
    case credentials::PasswordMatch::No:
        return false;
    case credentials::PasswordMatch::Yes:
        return true;
    // The password is right but stored in clear. Leaving the switch leads to the code below, which
    // replaces it with a hash; the other results return directly.
    case credentials::PasswordMatch::YesStoredPlain:
        break;
    }
    session_->execute(
        QStringLiteral("UPDATE \"AUsers\" SET \"Password\" = ? WHERE \"UserName\" = ?"),
        {credentials::HashPassword(password), userName});
    // The update went past the table object, so an open one is reread. During an edit the reread
    // is left out, so that the user's unsaved row is not disturbed.
    if (aUsers_->isActive() && !aUsers_->isEditing())
        aUsers_->refresh();
    return true;
}

// --- outgoing mail servers ---------------------------------------------------------------------

namespace {
const QString kEmailSection = QStringLiteral("Email");
} // namespace

settings::RegistrySettings& TdmodClient::RegSettings() const
{
    // The settings are optional for this module, and asking for them when none were given is a
    // programming error. Callers that can answer without them do so before coming here.
    if (!regSettings_)
        throw std::logic_error("the administrator data module has no per-user settings");
    return *regSettings_;
}

QString TdmodClient::DefaultMailServerID()
{
    // Leaves the table on the server it returns. An empty list gives an empty identifier, and a
    // single server is the default without any look at the user's settings.
    db::Table& t = *mailServers_;
    OpenTable(t);
    // A pending edit is saved first because the moves below would leave its row. That post runs
    // the beforePost checks and can throw.
    PostIfEditing(t);
    t.setIndexName(QString());
    if (t.isEmpty())
        return {};
    t.first();
    if (t.recordCount() > 1) {
        // The stored choice counts only while its row still exists. If that server was deleted,
        // the first row is used, and the stale setting is left as it is.
        const QString stored =
            RegSettings().readString(kEmailSection, QStringLiteral("DefServerID"), QString());
        if (!stored.isEmpty() && t.findKey({stored}))
            return stored;
        t.first();
    }
    return t.value(QStringLiteral("ID")).toString();
}

void TdmodClient::SetDefaultMailServerID(const QString& serverID)
{
    // The identifier is not checked here; DefaultMailServerID deals with one that no longer
    // exists.
    RegSettings().writeString(kEmailSection, QStringLiteral("DefServerID"), serverID);
}

void TdmodClient::LocateMailServer(const QString& serverID)
{
    // Makes the given server the current row, which ConfigureSmtpClient then reads from. The
    // search is by ID, so the table is first taken off any index that a window may have chosen.
    db::Table& t = *mailServers_;
    OpenTable(t);
    PostIfEditing(t);
    t.setIndexName(QString());
    if (serverID.isEmpty() || !t.findKey({serverID}))
        throw core::Error(QStringLiteral("Cannot find selected Mail Server"));
}

void TdmodClient::ValidateMailServer(const QString& serverID)
{
    db::Table& t = *mailServers_;
    OpenTable(t);
    PostIfEditing(t);
    t.setIndexName(QString());
    QString failure;
    // Reports the first problem found, in the order missing server, blank host, unusable port. A
    // port that is null, 0 or negative counts as not defined, and a host of blanks as empty.
    if (t.isEmpty() || serverID.isEmpty() || !t.findKey({serverID}))
        failure = QStringLiteral("Mail Server not defined or selected. Define your mail servers "
                                 "and select your default mail server");
    else if (t.value(QStringLiteral("HostName")).toString().trimmed().isEmpty())
        failure = QStringLiteral("Mail Server Host not defined. ");
    else if (t.value(QStringLiteral("Port")).isNull() ||
             t.value(QStringLiteral("Port")).toInt() <= 0)
        failure = QStringLiteral("Mail Server Port not defined.");
    if (failure.isEmpty())
        return;
    prompt_.error(failure);
    // Optional callback that lets the user correct the list. Whatever is changed there, the abort
    // below still follows, so the caller has to start the operation again.
    if (ShowMailServers)
        ShowMailServers();
    throw EAbort("mail server not ready");
}

bool TdmodClient::EmailMethodIsMAPI() const
{
    // In terminal server mode the answer is no before the user's settings are read, so a stored
    // choice has no effect there.
    if (installation_.terminalServerMode())
        return false;
    return RegSettings().readInteger(kEmailSection, QStringLiteral("Method"), 0) == 1;
}

void TdmodClient::SetEmailMethod(int method)
{
    // Any value other than 1 is stored as 0, the same value that EmailMethodIsMAPI assumes when
    // nothing is stored.
    RegSettings().writeInteger(kEmailSection, QStringLiteral("Method"), method == 1 ? 1 : 0);
}

void TdmodClient::ConfigureSmtpClient(mail::SmtpSettings& client, const QString& serverID)
{
    // Throws if the server is not found, before anything in client has changed. Afterwards the
    // table stays on that server's row, which all the reads below depend on.
    LocateMailServer(serverID);
    const db::Table& t = *mailServers_;
    client.host = t.value(QStringLiteral("HostName")).toString().trimmed();
    client.port = t.value(QStringLiteral("Port")).toInt();
    client.useTls = t.value(QStringLiteral("UseTLS")).toInt();
    client.sslMethod = t.value(QStringLiteral("SSLMethod")).toInt();
    client.authType = t.value(QStringLiteral("AuthType")).toInt();
    // Without authentication the client's login is left as it was.
    if (client.authType != 0) {
        client.userName = t.value(QStringLiteral("UserName")).toString().trimmed();
        // Decrypted only when a login is needed, so a password that can no longer be read does not
        // stop mail through a server without authentication.
        client.password = PlainSecret(t.fieldByName(QStringLiteral("Password")));
    }
}
