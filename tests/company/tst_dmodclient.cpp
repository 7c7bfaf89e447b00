// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <algorithm>
#include <limits>
#include <memory>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "company/UCredentials.h"
#include "company/UdmodClient.h"
#include "platform/db/Backend.h"
#include "platform/db/Datasets.h"
#include "platform/db/Session.h"
#include "platform/settings/InstallationSettings.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

// Finds the rows of one folder, so the restore tests can count them and see which name and backup
// path are left.
const QString ConnectionsByPath = QStringLiteral(
    "SELECT \"ConnectionName\", \"BackupPath\" FROM \"Connections\" WHERE \"DataPath\" = ?");

// A session of the test's own, apart from the client's. The file is released when the returned
// pointer goes, which the callers arrange before a client or another session needs the folder.
std::unique_ptr<db::Session> openFolder(const QString& folder)
{
    auto s = std::make_unique<db::Session>(QStringLiteral("fixture"));
    s->open(db::ConnectionParams::local(folder));
    return s;
}

// A company database in folder holding one company row (none for an empty name).
void makeCompany(const QString& folder, const QString& name)
{
    // QVERIFY in a helper leaves only the helper. The test is marked as failed, but its remaining
    // lines still run.
    QVERIFY(QDir().mkpath(folder));
    auto s = openFolder(folder);
    s->runSchemaScript(QStringLiteral(
        "CREATE TABLE \"Company\" (\"Name\" VARCHAR(60), PRIMARY KEY (\"RecordID\"))"));
    if (!name.isEmpty())
        s->execute(QStringLiteral("INSERT INTO \"Company\" (\"Name\") VALUES (?)"), {name});
}

// Every byte of every file in the folder.
QByteArray folderBytes(const QString& folder)
{
    // Serves to look for clear text on disk. Hidden files count too, subfolders do not, and a file
    // that cannot be opened is skipped. Call it once the client is gone, so that everything has
    // been written out.
    QByteArray all;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

// The two switches have opposite values and the numbers all differ, so a field stored in the wrong
// column shows up in addConnection.
TDbase remoteConnection()
{
    TDbase c;
    c.IsRemote = true;
    c.HostAddress = QStringLiteral("db.example.net");
    c.Port = 12005;
    c.AdminPort = 12010;
    c.RemoteDatabase = QStringLiteral("Sales");
    c.RemoteUserName = QStringLiteral("clerk");
    c.RemotePassword = QStringLiteral("Server-Secret-0815");
    c.Timeout = 120;
    c.EnablePing = false;
    c.PingInterval = 30;
    c.Compression = 5;
    c.EnableTrace = true;
    return c;
}

} // namespace

class TestDmodClient : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so every case begins with an empty folder of its
    // own.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        const QString ini = dir_->filePath(QStringLiteral("installation.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Installation]\nSharedDocumentsFolder=" + dir_->filePath("srv").toUtf8() + "\n");
        // Closed before the settings are built, so that the text has left the buffer when they
        // read the file.
        f.close();
        installation_ = std::make_unique<settings::InstallationSettings>(QString(), ini);
        // Only the path is set. The client creates the folder, or a test makes it first to put
        // older tables there.
        admin_ = dir_->filePath(QStringLiteral("srv/Quorvane/Zolvo13/Admin"));
    }

    void newFolderGetsTablesAndNoClearPasswords()
    {
        const QString mailPassword = QStringLiteral("Mail-Secret-4711");
        const TDbase remote = remoteConnection();
        QString serverID;
        QString remoteID;
        {
            // The inner block ends the client before the folder is read byte by byte below.
            TdmodClient client(admin_, *installation_, prompt_);
            db::Session& s = client.AdministorSession();
            for (const char* t : {"Connections", "RemoteDatabases", "AUsers", "MailServers"})
                QVERIFY2(s.tableExists(QLatin1String(t)), t);
            // A new table starts at the version that an upgraded one reaches, so the next start
            // has nothing to convert.
            QCOMPARE(s.userVersion(QStringLiteral("MailServers")), (db::TableVersion{1, 1}));
            QVERIFY(client.tMailServers().isActive());

            db::Table& mail = client.tMailServers();
            mail.append();
            // The port is already filled in by append, before anything has been entered.
            QCOMPARE(mail.value(QStringLiteral("Port")).toInt(), 25);
            mail.setValue(QStringLiteral("Password"), mailPassword);
            mail.post();
            // Read after post, when the row has its twelve-character key. The lookup by key
            // further down depends on it.
            serverID = mail.value(QStringLiteral("ID")).toString();
            QCOMPARE(serverID.size(), 12);
            // After post the field no longer holds the typed text, so the test reads it back
            // through PlainSecret.
            QCOMPARE(client.PlainSecret(mail.fieldByName(QStringLiteral("Password"))),
                     mailPassword);

            client.AddConnection(remote);
            // No condition is needed, because the connection just added is the only row in the new
            // table.
            remoteID =
                s.selectValue(QStringLiteral("SELECT \"ID\" FROM \"RemoteDatabases\"")).toString();
            QCOMPARE(client.MailServerPassword(serverID), mailPassword);
            QCOMPARE(client.RemotePassword(remoteID), remote.RemotePassword);
            // The remote record carries no encryption password of its own, so the value has to
            // come from the installation settings.
            QCOMPARE(client.RemoteEncryptionPassword(remoteID),
                     installation_->remoteEncryptionPassword());
        }
        const QByteArray bytes = folderBytes(admin_);
        // Guards the search that follows: without a table name in the bytes, an empty or unread
        // folder would pass as free of secrets.
        QVERIFY(bytes.contains("MailServers"));
        for (const QString& secret :
             {mailPassword, remote.RemotePassword, installation_->remoteEncryptionPassword()})
            QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(secret));
    }

    // Tables left by an earlier version: narrow password columns with clear values.
    void earlierPasswordsEncryptedOnFirstStart_data()
    {
        // The scripts give only a major version, which reads back as 1.0. Reaching 1.1 is the sign
        // that the passwords were converted.
        const QString mail = QStringLiteral(
            "CREATE TABLE \"MailServers\" (\"ID\" VARCHAR(12), \"HostName\" VARCHAR(100), "
            "\"Password\" VARCHAR(30), PRIMARY KEY (\"ID\")) USER MAJOR VERSION 1");
        const QString remote = QStringLiteral(
            "CREATE TABLE \"RemoteDatabases\" (\"ID\" VARCHAR(12), \"HostName\" VARCHAR(50), "
            "\"Password\" VARCHAR(20), \"RemoteEncryptionPassword\" VARCHAR(30), "
            "PRIMARY KEY (\"ID\")) USER MAJOR VERSION 1");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("width");
        QTest::addRow("mail server") << "MailServers" << mail << "Password" << 30;
        QTest::addRow("remote login") << "RemoteDatabases" << remote << "Password" << 20;
        QTest::addRow("remote encryption")
            << "RemoteDatabases" << remote << "RemoteEncryptionPassword" << 30;
    }

    void earlierPasswordsEncryptedOnFirstStart()
    {
        QFETCH(QString, table);
        QFETCH(QString, script);
        QFETCH(QString, column);
        QFETCH(int, width);
        const QString id = QStringLiteral("241001ABCDEF");
        // The text has exactly 30 characters and is cut to the column width, so the old column is
        // full: 20 characters for the remote login, 30 for the others. The encrypted form is
        // longer, so it fits only after the column has been widened.
        const QString password = QStringLiteral("Clear-Old-Password-of-30-chars").left(width);
        QVERIFY(QDir().mkpath(admin_));
        {
            auto s = openFolder(admin_);
            s->runSchemaScript(script);
            // Makes sure the test really starts from the old state; a table already at 1.1 would
            // make the rest pass without any conversion.
            QCOMPARE(s->userVersion(table), (db::TableVersion{1, 0}));
            s->execute(QStringLiteral("INSERT INTO \"%1\" (\"ID\", \"HostName\", \"%2\") VALUES "
                                      "(?, 'mail.example.org', ?)")
                           .arg(table, column),
                       {id, password});
        }
        // Each of the three columns has its own way to be read in clear, so the data row decides
        // which one is asked.
        const auto clearValue = [&](const TdmodClient& c) {
            if (table == QLatin1String("MailServers"))
                return c.MailServerPassword(id);
            return column == QLatin1String("Password") ? c.RemotePassword(id)
                                                       : c.RemoteEncryptionPassword(id);
        };
        // The second start finds the table done and must not encrypt again.
        for (int start = 0; start < 2; ++start) {
            TdmodClient client(admin_, *installation_, prompt_);
            db::Session& s = client.AdministorSession();
            QCOMPARE(s.userVersion(table), (db::TableVersion{1, 1}));
            // On the second pass this catches a double encryption, since one decryption would then
            // give encrypted text and not the password.
            QCOMPARE(clearValue(client), password);
            // The conversion changes the table, so a neighbouring column is checked to have kept
            // its value.
            QCOMPARE(s.selectValue(QStringLiteral("SELECT \"HostName\" FROM \"%1\"").arg(table))
                         .toString(),
                     QStringLiteral("mail.example.org"));
        }
        // Looks at the raw files and not at the rows, so old text left behind in freed space would
        // fail too.
        QVERIFY(!folderBytes(admin_).contains(password.toUtf8()));
    }

    void earlierAdminPasswordsHashedOnFirstStart()
    {
        QVERIFY(QDir().mkpath(admin_));
        {
            auto s = openFolder(admin_);
            s->runSchemaScript(QStringLiteral(
                "CREATE TABLE \"AUsers\" (\"UserName\" VARCHAR(20), \"Password\" VARCHAR(20), "
                "PRIMARY KEY (\"UserName\")) USER MAJOR VERSION 1"));
            s->execute(
                QStringLiteral("INSERT INTO \"AUsers\" VALUES ('admin', 'Old-Clear-Admin')"));
        }
        {
            TdmodClient client(admin_, *installation_, prompt_);
            // Read before the login below, because a successful login also replaces a clear value
            // by a hash. In this order the hash can only come from the start.
            const QString stored =
                client.AdministorSession()
                    .selectValue(QStringLiteral("SELECT \"Password\" FROM \"AUsers\""))
                    .toString();
            QVERIFY(credentials::IsPasswordHash(stored));
            QCOMPARE(
                client.CheckAdminUser(QStringLiteral("admin"), QStringLiteral("Old-Clear-Admin")),
                true);
        }
        QVERIFY(!folderBytes(admin_).contains("Old-Clear-Admin"));
    }

    // The new number is the largest plus one. With 7 and 3 stored that is 8, where the last row
    // plus one would give 4 and the row count plus one would give 3.
    void addConnection_data()
    {
        QTest::addColumn<QList<int>>("storedIDs");
        QTest::addColumn<int>("expectedID");
        QTest::addRow("empty list") << QList<int>{} << 1;
        QTest::addRow("largest not last") << QList<int>{7, 3} << 8;
    }

    void addConnection()
    {
        QFETCH(QList<int>, storedIDs);
        QFETCH(int, expectedID);
        TdmodClient client(admin_, *installation_, prompt_);
        db::Session& s = client.AdministorSession();
        // These rows point to another path, so the query for /data/acme further down finds the new
        // connection alone.
        for (int id : storedIDs)
            s.execute(QStringLiteral("INSERT INTO \"Connections\" (\"ConnectionName\", "
                                     "\"ConnectionID\", \"ConnectionType\", \"DataPath\") VALUES "
                                     "('old', ?, 0, '/elsewhere')"),
                      {id});

        TDbase local;
        local.Name = QStringLiteral("Acme Pty Ltd");
        local.ServerIPAddress = QStringLiteral("127.0.0.1");
        local.DataPath = QStringLiteral("/data/acme");
        local.BackupPath = QStringLiteral("/backups/acme");
        client.AddConnection(local);
        const db::Result row = s.select(
            QStringLiteral("SELECT * FROM \"Connections\" WHERE \"DataPath\" = '/data/acme'"));
        QCOMPARE(row.size(), std::size_t(1));
        QCOMPARE(row.value(0, QStringLiteral("ConnectionID")).toInt(), expectedID);
        QCOMPARE(row.value(0, QStringLiteral("ConnectionName")).toString(), local.Name);
        // The one name given is stored twice, as the name of the connection and as that of the
        // company.
        QCOMPARE(row.value(0, QStringLiteral("CompanyName")).toString(), local.Name);
        QCOMPARE(row.value(0, QStringLiteral("ConnectionType")).toInt(), 0);
        QCOMPARE(row.value(0, QStringLiteral("BackupPath")).toString(), local.BackupPath);

        const TDbase remote = remoteConnection();
        client.AddConnection(remote);
        db::Table& t = client.tRemoteDatabases();
        // One row shows that the local connection did not end up in this table as well.
        QCOMPARE(t.recordCount(), 1);
        t.first();
        // One above the record's port of 12005. The 12010 set as its admin port is not what gets
        // stored.
        QCOMPARE(t.value(QStringLiteral("AdminPort")).toInt(), 12006);
        QCOMPARE(t.value(QStringLiteral("ServerName")).toString(), remote.HostAddress);
        // Not part of what remoteConnection sets; a new remote entry simply gets it.
        QCOMPARE(t.value(QStringLiteral("AutoLogin")).toBool(), true);
        QCOMPARE(t.value(QStringLiteral("Compression")).toInt(), 5);
        QCOMPARE(t.value(QStringLiteral("EnableTracing")).toBool(), true);
        QCOMPARE(t.value(QStringLiteral("EnablePing")).toBool(), false);
        QCOMPARE(t.value(QStringLiteral("DatabaseDescription")).toString(),
                 QStringLiteral("Sales on db.example.net"));
        QCOMPARE(t.value(QStringLiteral("DBNameSvrName")).toString(),
                 QStringLiteral("Sales on db.example.net"));

        // Renaming the server renames the description with it.
        t.edit();
        // Only this field changes. The description must follow it, and its first half, the
        // database name, must stay.
        t.setValue(QStringLiteral("ServerName"), QStringLiteral("Head Office"));
        t.post();
        QCOMPARE(t.value(QStringLiteral("DatabaseDescription")).toString(),
                 QStringLiteral("Sales on Head Office"));
        // The row was posted again without touching the password, so it must not have been
        // encrypted a second time.
        QCOMPARE(client.RemotePassword(t.value(QStringLiteral("ID")).toString()),
                 remote.RemotePassword);
    }

    void tooLongPasswordRefused()
    {
        TdmodClient client(admin_, *installation_, prompt_);
        db::Table& mail = client.tMailServers();
        mail.append();
        // One character more than the longest clear password that the first-start test brings
        // over. The limit applies to what is typed, as the stored form is longer anyway.
        mail.setValue(QStringLiteral("Password"), QString(31, QLatin1Char('x')));
        QVERIFY_THROWS_EXCEPTION(db::EngineError, mail.post());
        // The refused post leaves the row in insert state. It has to be dropped before the count
        // can show that nothing was stored.
        mail.cancel();
        QCOMPARE(client.AdministorSession()
                     .selectValue(QStringLiteral("SELECT count(*) FROM \"MailServers\""))
                     .toInt(),
                 0);
    }

    // After the table password setting changed, the stored password cannot be read: saving the
    // row untouched says so, and a password entered again is stored under the new setting.
    void passwordOfAnotherTablePasswordMustBeEnteredAgain()
    {
        {
            // This client writes under the first setting and is closed at the end of the block,
            // before the second one opens the same tables.
            TdmodClient client(admin_, *installation_, prompt_);
            db::Table& mail = client.tMailServers();
            mail.append();
            mail.setValue(QStringLiteral("Password"), QStringLiteral("Old-Secret"));
            mail.post();
        }
        const QString ini = dir_->filePath(QStringLiteral("other.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The shared folder stays the same and only the table password differs, so the second
        // client finds the same rows but cannot read their secret.
        f.write("[Installation]\nSharedDocumentsFolder=" + dir_->filePath("srv").toUtf8() +
                "\n[Secrets]\nTablePassword=another-setting\n");
        f.close();
        // Declared before the client that is given it, so it is still there when the client is
        // destroyed.
        const settings::InstallationSettings other(QString(), ini);
        TdmodClient client(admin_, other, prompt_);
        db::Table& mail = client.tMailServers();
        mail.first();
        mail.edit();
        // The password field is left alone on purpose. What post finds there is text it cannot
        // decrypt, and it must not take that for a newly typed password.
        mail.setValue(QStringLiteral("DisplayName"), QStringLiteral("Renamed"));
        try {
            mail.post();
            QFAIL("an unreadable password was stored as a new clear one");
        } catch (const db::EngineError& e) {
            QVERIFY2(e.message().contains(QLatin1String("another table password setting")),
                     qPrintable(e.message()));
        }
        // The failed post leaves the row in edit state, so the new password is set without another
        // call of edit().
        mail.setValue(QStringLiteral("Password"), QStringLiteral("New-Secret"));
        mail.post();
        QCOMPARE(client.MailServerPassword(mail.value(QStringLiteral("ID")).toString()),
                 QStringLiteral("New-Secret"));
    }

    // Values 0 and 1 have texts for both columns, and 2 stands for anything else. The last row
    // shows that each column falls back to Unknown on its own.
    void connectionDescriptions_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("speed");
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<QString>("speedText");
        QTest::addRow("local, fast") << 0 << 0 << "Standalone (Local)"
                                     << "Fast (Local Area Network)";
        QTest::addRow("networked, slow") << 1 << 1 << "Networked (Client/Server)"
                                         << "Slow (Dial Up Access/ WAN)";
        QTest::addRow("unknown both") << 2 << 2 << "Unknown"
                                      << "Unknown";
        QTest::addRow("local, unknown speed") << 0 << 2 << "Standalone (Local)"
                                              << "Unknown";
    }

    void connectionDescriptions()
    {
        QFETCH(int, type);
        QFETCH(int, speed);
        QFETCH(QString, typeText);
        QFETCH(QString, speedText);
        TdmodClient client(admin_, *installation_, prompt_);
        db::Table& t = client.tConnections();
        // This table has to be opened before use, unlike the mail servers, which are active as
        // soon as the client exists.
        client.OpenTable(t);
        t.append();
        t.setValue(QStringLiteral("ConnectionType"), type);
        t.setValue(QStringLiteral("ConnectionSpeed"), speed);
        t.post();
        QCOMPARE(t.value(QStringLiteral("ConnectTypeDes")).toString(), typeText);
        QCOMPARE(t.value(QStringLiteral("ConnectionSpeedDes")).toString(), speedText);
    }

    void restoreLeavesOneConnection_data()
    {
        QTest::addColumn<int>("earlierRows");
        QTest::addRow("new folder") << 0;
        QTest::addRow("one row") << 1;
        QTest::addRow("two rows one after the other") << 2;
    }

    // Registering must end with exactly one row for the folder, whether it had none, one or two
    // before. Two rows matter because deleting the first moves the second into its place, where a
    // simple loop would step over it.
    void restoreLeavesOneConnection()
    {
        QFETCH(int, earlierRows);
        const QString folder = dir_->filePath(QStringLiteral("srv/Quorvane/Zolvo13/Restored/Acme"));
        // The name in the company row becomes the name of the connection.
        makeCompany(folder, QStringLiteral("Acme Pty Ltd"));
        TdmodClient client(admin_, *installation_, prompt_);
        db::Session& s = client.AdministorSession();
        const QString insert =
            QStringLiteral("INSERT INTO \"Connections\" (\"ConnectionName\", \"ConnectionID\", "
                           "\"ConnectionType\", \"DataPath\") VALUES (?, ?, 0, ?)");
        // A connection to another folder, which has to survive the clean-up.
        s.execute(insert, {QStringLiteral("Other"), 1, QStringLiteral("/data/other")});
        // The numbers start at 2, as 1 belongs to the other connection.
        for (int i = 0; i < earlierRows; ++i)
            s.execute(insert, {QStringLiteral("Old Acme"), i + 2, folder});

        client.RegisterRestoredDatabase(folder);
        // The second call meets the row made by the first and must replace or keep it, not add
        // another.
        client.RegisterRestoredDatabase(folder);

        const db::Result rows = s.select(ConnectionsByPath, {folder});
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows.value(0, QStringLiteral("ConnectionName")).toString(),
                 QStringLiteral("Acme Pty Ltd"));
        // Built from the shared documents folder and the company name, since the earlier rows had
        // no backup path to take over.
        QCOMPARE(rows.value(0, QStringLiteral("BackupPath")).toString(),
                 dir_->filePath(QStringLiteral("srv/Quorvane/Zolvo13/Backups/Acme Pty Ltd")));
        QCOMPARE(s.select(ConnectionsByPath, {QStringLiteral("/data/other")}).size(),
                 std::size_t(1));
        // The other connection plus the restored one, this time as seen through the client's own
        // table.
        QCOMPARE(client.tConnections().recordCount(), 2);
    }

    // Four ways in which the company name cannot be read, each one stage further on: no database,
    // no table, no row, and a table in an older format.
    void unreadableRestoreKeepsConnection_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addRow("no database") << "none";
        QTest::addRow("no company table") << "table";
        QTest::addRow("no company row") << "row";
        QTest::addRow("older table format") << "format";
    }

    void unreadableRestoreKeepsConnection()
    {
        QFETCH(QString, fault);
        const QString folder = dir_->filePath(QStringLiteral("restored"));
        QVERIFY(QDir().mkpath(folder));
        // The fault "none" takes no branch, so the folder exists but stays empty.
        if (fault == QLatin1String("table")) {
            auto s = openFolder(folder);
            s->runSchemaScript(QStringLiteral("CREATE TABLE \"Data\" (\"VarName\" VARCHAR(15), "
                                              "PRIMARY KEY (\"VarName\"))"));
        } else if (fault == QLatin1String("row")) {
            makeCompany(folder, QString());
        } else if (fault == QLatin1String("format")) {
            makeCompany(folder, QStringLiteral("Acme Pty Ltd"));
            // The session is a temporary and is gone at the end of the statement, so the folder is
            // free again when the client looks into it.
            openFolder(folder)->setTableFormat(QStringLiteral("Company"), QStringLiteral("3.00"));
        }
        TdmodClient client(admin_, *installation_, prompt_);
        db::Session& s = client.AdministorSession();
        s.execute(QStringLiteral("INSERT INTO \"Connections\" (\"ConnectionName\", "
                                 "\"ConnectionID\", \"ConnectionType\", \"DataPath\") VALUES "
                                 "('Acme before', 1, 0, ?)"),
                  {folder});

        // The company has to be read before the old connection is touched. If the row were removed
        // first, the failure would leave the user with no entry at all.
        QVERIFY_THROWS_EXCEPTION(db::EngineError, client.RegisterRestoredDatabase(folder));
        const db::Result rows = s.select(ConnectionsByPath, {folder});
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows.value(0, QStringLiteral("ConnectionName")).toString(),
                 QStringLiteral("Acme before"));
        // Trying to open the folder must not leave a new, empty database behind, which would look
        // like a real one the next time.
        if (fault == QLatin1String("none"))
            QVERIFY(!QFile::exists(QDir(folder).filePath(db::kLocalDatabaseFile)));
    }

    void checkAdminUser_data()
    {
        // The "plain" and "hash" rows are written by SQL and go past the table's own handling;
        // "posted" checks that the table hashes the password by itself.
        QTest::addColumn<QString>("stored"); // "plain", "hash", or "posted" through the table
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("plain, right") << "plain"
                                      << "Adm1n-pass" << true;
        QTest::addRow("plain, wrong") << "plain"
                                      << "adm1n-pass" << false;
        QTest::addRow("hash, right") << "hash"
                                     << "Adm1n-pass" << true;
        QTest::addRow("hash, wrong") << "hash"
                                     << "Adm1n-pas" << false;
        QTest::addRow("posted, right") << "posted"
                                       << "Adm1n-pass" << true;
        QTest::addRow("posted, wrong") << "posted"
                                       << "" << false;
    }

    void checkAdminUser()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        const QString password = QStringLiteral("Adm1n-pass");
        TdmodClient client(admin_, *installation_, prompt_);
        db::Session& s = client.AdministorSession();
        if (stored == QLatin1String("posted")) {
            db::Table& t = client.tAUsers();
            client.OpenTable(t);
            t.append();
            t.setValue(QStringLiteral("UserName"), QStringLiteral("admin"));
            t.setValue(QStringLiteral("Password"), password);
            t.post();
        } else {
            s.execute(
                QStringLiteral("INSERT INTO \"AUsers\" (\"UserName\", \"Password\") VALUES "
                               "('admin', ?)"),
                {stored == QLatin1String("hash") ? credentials::HashPassword(password) : password});
        }
        // A function and not a fixed value, because the login in between may replace what is
        // stored.
        const auto storedValue = [&] {
            return s.selectValue(QStringLiteral("SELECT \"Password\" FROM \"AUsers\"")).toString();
        };
        const bool wasHash = credentials::IsPasswordHash(storedValue());
        // Confirms the starting point; for "posted" it is also the proof that post stored a hash.
        QCOMPARE(wasHash, stored != QLatin1String("plain"));

        QCOMPARE(client.CheckAdminUser(QStringLiteral("admin"), typed), accepted);
        // A clear value turns into a hash only after a correct login. A wrong attempt leaves it as
        // it was, and a hash stays a hash.
        QCOMPARE(credentials::IsPasswordHash(storedValue()), wasHash || accepted);
        // the replaced value still lets the user in, and nobody else
        QCOMPARE(client.CheckAdminUser(QStringLiteral("admin"), password), true);
        // The right password under an unknown name must still be refused.
        QCOMPARE(client.CheckAdminUser(QStringLiteral("nobody"), password), false);
    }

    // A name that does not exist is refused no faster than a wrong password.
    void adminLoginTakesAsLongForAnUnknownName()
    {
        TdmodClient client(admin_, *installation_, prompt_);
        // Stored as a hash, so the wrong password costs a full hash calculation, and that is the
        // time the unknown name is measured against.
        client.AdministorSession().execute(
            QStringLiteral("INSERT INTO \"AUsers\" (\"UserName\", \"Password\") VALUES "
                           "('admin', ?)"),
            {credentials::HashPassword(QStringLiteral("Adm1n-pass"))});
        const auto check = [&](const QString& user) {
            QElapsedTimer timer;
            timer.start();
            const bool in = client.CheckAdminUser(user, QStringLiteral("wrong"));
            const double took = double(timer.nsecsElapsed());
            // A login that succeeds counts as zero time. The minimum then becomes zero and the
            // checks below fail, so an accepted wrong password cannot pass unnoticed.
            return in ? 0.0 : took;
        };
        // Taken in turns, the fastest of each: other work on the computer weighs on both alike.
        double wrongPassword = std::numeric_limits<double>::max();
        double unknownName = wrongPassword;
        for (int run = 0; run < 4; ++run) {
            wrongPassword = std::min(wrongPassword, check(QStringLiteral("admin")));
            unknownName = std::min(unknownName, check(QStringLiteral("nobody")));
        }
        QVERIFY(wrongPassword > 0);
        // A quarter leaves room for uneven timing: if a wrong password takes 80 ms, the unknown
        // name must take more than 20 ms. A refusal without any hashing would fall far below that.
        QVERIFY2(unknownName > 0.25 * wrongPassword,
                 qPrintable(QStringLiteral("unknown %1 ms, wrong password %2 ms")
                                .arg(unknownName / 1e6)
                                .arg(wrongPassword / 1e6)));
    }

private:
    // Replaced by init for each case, which also deletes the previous folder with its files. The
    // clients are local to the tests and have closed their tables by then.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<settings::InstallationSettings> installation_;
    QString admin_;
    // Shared by all the tests and not reset by init, so a test that wants to look at the prompts
    // must allow for earlier ones.
    testsupport::ScriptedPrompt prompt_;
};

QTEST_GUILESS_MAIN(TestDmodClient)
#include "tst_dmodclient.moc"
