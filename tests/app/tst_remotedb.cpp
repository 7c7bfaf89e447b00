// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The remote connections editor: its connection file (written, read back, and read on another
// installation), its commands through the window, and Test against the test PostgreSQL server.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/UConnectionFile.h"
#include "app/UNewDatabase.h"
#include "app/UdlgGetDBToOpen.h"
#include "app/UdlgRemoteDB.h"
#include "app/UfrmMain.h"
#include "company/UdmodClient.h"
#include "company/UdmodMain.h"
#include "platform/db/Datasets.h"
#include "platform/db/EngineError.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/ui/Action.h"
#include "tests/support/CompanyFixture.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestBackend.h"
#include "tests/support/TestDatabase.h"

namespace {

// One computer: its administrator database under an installation whose table password setting
// is `tablePassword`.
struct Computer {
    // Each Computer has a temporary folder and an administrator database of its own. Two built
    // with the default argument share the setting and can open each other's sealed passwords;
    // another argument makes a stranger.
    explicit Computer(const QString& tablePassword = QStringLiteral("one business's setting"))
    {
        const QString ini = dir.filePath(QStringLiteral("installation.ini"));
        // Written before the client is built, because the client's InstallationSettings are
        // created from this file.
        settings::IniFile(ini).writeString(QStringLiteral("Secrets"),
                                           QStringLiteral("TablePassword"), tablePassword);
        client =
            std::make_unique<TdmodClient>(dir.filePath(QStringLiteral("Admin")),
                                          settings::InstallationSettings(QString(), ini), prompt);
        editor = std::make_unique<TdlgRemoteDB>(*client, prompt);
        // Both file dialogs are replaced by functions that read chosenFile when they are called,
        // so a test sets it before running the command. They capture this, so a Computer must stay
        // where it was constructed.
        editor->OpenFileDialog = [this](const QString&) { return chosenFile; };
        editor->SaveFileDialog = [this](const QString&, const QString& proposed) {
            proposedFile = proposed;
            return chosenFile;
        };
        // Called directly, so the editor is prepared as on opening without a window on the screen.
        editor->FormShow();
    }
    // The client's own table, on which the editor works too: a value set here lands in the row the
    // editor is editing.
    db::Table& table() const { return client->tRemoteDatabases(); }
    QString file(const QString& name) const { return dir.filePath(name); }
    // A connection added through Add Remote Connection, with the values given.
    void add(const TConnectionFileValues& v)
    {
        // Opens the new row that the setValue calls below fill; aSaveExecute then posts it. Going
        // through the table instead of the boxes lets a test work without a visible window.
        editor->aAddRemoteConnectionExecute();
        db::Table& t = table();
        t.setValue(QStringLiteral("ServerName"), v.ServerName);
        t.setValue(QStringLiteral("IPAddress"), v.HostAddress);
        t.setValue(QStringLiteral("Port"), v.Port);
        // The names differ between the two sides: ServerLocated is kept in the column DesktopType,
        // HostAddress in IPAddress, and ConnectionName in DatabaseDescription.
        t.setValue(QStringLiteral("DesktopType"), v.ServerLocated);
        t.setValue(QStringLiteral("DatabaseName"), v.DatabaseName);
        t.setValue(QStringLiteral("DatabaseDescription"), v.ConnectionName);
        t.setValue(QStringLiteral("Timeout"), v.Timeout);
        t.setValue(QStringLiteral("EnablePing"), v.EnablePinging);
        t.setValue(QStringLiteral("PingInterval"), v.PingInterval);
        t.setValue(QStringLiteral("Compression"), v.Compression);
        t.setValue(QStringLiteral("UserName"), v.UserName);
        t.setValue(QStringLiteral("Password"), v.Password);
        editor->aSaveExecute();
    }
    // Add From File of `name`.
    TConnectionFileValues addFromFile(const QString& name)
    {
        // The result is read back from the editor's current row, not from the file. CurrentValues
        // gives the password in clear, while the table column holds it encrypted.
        chosenFile = name;
        editor->aAddFromFileExecute();
        return editor->CurrentValues();
    }

    // Declared first so that it is destroyed last: the editor goes before the client, the client
    // before the prompt, and the folder is removed once nothing uses the files in it.
    QTemporaryDir dir;
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<TdmodClient> client;
    std::unique_ptr<TdlgRemoteDB> editor;
    // The answer of both file dialogs; an empty string means that the user cancelled.
    QString chosenFile;
    // The file name the editor last suggested to the save dialog. The stub records it but returns
    // chosenFile, so the suggestion and the file written can be checked apart.
    QString proposedFile;
};

// Every value differs from its default, for instance port 5433 against 5432, timeout 45 against
// 300 and compression 6 against 0. A value lost on the way would show up as its default.
TConnectionFileValues sampleValues()
{
    TConnectionFileValues v;
    v.ConnectionName = QStringLiteral("Harbour Supplies on the office server");
    v.ServerName = QStringLiteral("Office server");
    v.HostAddress = QStringLiteral("db.example.org");
    v.Port = 5433;
    v.ServerLocated = 10;
    v.DatabaseName = QStringLiteral("harbour");
    v.Timeout = 45;
    v.EnablePinging = true;
    v.PingInterval = 120;
    v.Compression = 6;
    v.UserName = QStringLiteral("zolvo");
    v.Password = QStringLiteral("server secret");
    return v;
}

// A file that cannot be opened gives an empty text, which a "does not contain" check cannot tell
// from a file without the words. That is why roundTrip also compares the names read from the file.
QString fileText(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Replaces whatever the file held. QVERIFY returns from this helper only, so after a failed open
// the test is marked as failed but its caller runs on.
void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Takes the actual values first and the expected ones second, the order in which QCOMPARE reports
// them. The first difference ends the comparison.
void compareValues(const TConnectionFileValues& a, const TConnectionFileValues& b)
{
    QCOMPARE(a.ConnectionName, b.ConnectionName);
    QCOMPARE(a.ServerName, b.ServerName);
    QCOMPARE(a.HostAddress, b.HostAddress);
    QCOMPARE(a.Port, b.Port);
    QCOMPARE(a.ServerLocated, b.ServerLocated);
    QCOMPARE(a.DatabaseName, b.DatabaseName);
    QCOMPARE(a.Timeout, b.Timeout);
    QCOMPARE(a.EnablePinging, b.EnablePinging);
    QCOMPARE(a.PingInterval, b.PingInterval);
    QCOMPARE(a.Compression, b.Compression);
    QCOMPARE(a.UserName, b.UserName);
    QCOMPARE(a.Password, b.Password);
}

// A port on loopback where nothing listens.
int closedPort()
{
    // Binding to port 0 lets the system pick a free port, getsockname reads which one, and closing
    // the socket leaves it without a listener. The number is good for immediate use, since another
    // program may be given it later.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(fd);
    // The port is stored in network byte order. Without ntohs a little-endian machine would read
    // 5433 (0x1539) as 14613 (0x3915).
    return ntohs(a.sin_port);
}

} // namespace

// Each test builds the computers it needs, so no connection passes from one test to another. Two
// Computer objects stand for moving a file between installations, one for work within a single
// installation. Most tests call the commands directly; typedThroughTheWindow and
// mainWindowSendsTheFileThroughItsRoute go through real windows.
class TestRemoteDB : public QObject {
    Q_OBJECT

private slots:
    // Files are readable by everyone unless the program narrows them.
    void initTestCase() { ::umask(022); }

    // The file carries every value to another computer of the same business, with or without
    // the login; the password never in clear.
    void roundTrip_data()
    {
        QTest::addColumn<bool>("userName");
        QTest::addColumn<bool>("password");
        QTest::addColumn<QString>("text");
        const QString plain = QStringLiteral("Harbour Supplies");
        // Holds the characters that have a meaning in an INI file. Its first 20 characters, used
        // for the user name, still begin with two spaces and end with one, so trimming would show
        // there too.
        const QString awkward = QStringLiteral("  a=b; c # \"quoted\" ;=  ");
        QTest::newRow("with the login") << true << true << plain;
        QTest::newRow("without the login") << false << false << plain;
        QTest::newRow("user name only") << true << false << plain;
        QTest::newRow("'=', ';', spaces at both ends") << true << true << awkward;
        QTest::newRow("non-ASCII") << true << true << QStringLiteral("Küche & Café – 東京");
        // A reader that strips enclosing quotes would return Main without them.
        QTest::newRow("enclosing quotes") << true << true << QStringLiteral("\"Main\"");
    }
    void roundTrip()
    {
        QFETCH(bool, userName);
        QFETCH(bool, password);
        QFETCH(QString, text);
        TConnectionFileValues v = sampleValues();
        v.ConnectionName = text;
        v.ServerName = text.left(40);
        v.DatabaseName = text;
        v.UserName = text.left(20);
        // The suffix keeps the password different from every other value. Without it "Harbour
        // Supplies" would be the password as well as the connection name, and the search for a
        // clear password below would find the name.
        v.Password = text.left(20) + QStringLiteral("#pw");

        Computer office;
        office.add(v);
        const QString name = office.file(QStringLiteral("harbour.INI"));
        office.editor->WriteConnectionFile(name, userName, password);

        const QString written = fileText(name);
        QVERIFY2(!written.contains(v.Password) || v.Password.isEmpty(), qPrintable(written));
        const QStringList names = settings::IniFile(name).names(kConnectionFileSection);
        // All twelve names are written, in this order, even when the login is left out; UserName
        // and Password then stand there with empty values.
        QCOMPARE(names, (QStringList{"ConnectionName", "ServerName", "HostAddress", "Port",
                                     "ServerLocated", "DatabaseName", "Timeout", "EnablePinging",
                                     "PingInterval", "Compression", "UserName", "Password"}));
        // Under the mask 022 an ordinary file is readable by others. One that carries the password
        // must not be, sealed or not.
        QCOMPARE(bool(QFile::permissions(name) & QFileDevice::ReadOther), !password);

        // Another computer of the business: its own administrator database, the same setting.
        Computer shop;
        // What was left out of the file must arrive empty, and everything else unchanged.
        TConnectionFileValues expected = v;
        if (!userName)
            expected.UserName.clear();
        if (!password)
            expected.Password.clear();
        compareValues(shop.addFromFile(name), expected);
        // Add From File posts the row itself: there is one record and no edit is left open,
        // although no Save was run.
        QCOMPARE(shop.table().recordCount(), 1);
        QVERIFY(!shop.table().isEditing());
        // Stored encrypted like a typed one.
        if (password)
            QVERIFY(shop.table()
                        .value(QStringLiteral("Password"))
                        .toString()
                        .startsWith(QLatin1String("zs1:")));
        QVERIFY(shop.prompt.shown.isEmpty());
    }

    // A file made by hand or by an earlier version: what is missing takes its default, and a
    // file without the section gives a row of defaults and empty texts.
    void missingNamesTakeDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("connectionName");
        QTest::newRow("only a name")
            << QByteArray("[RemoteConnection]\nConnectionName=Shop\n") << QStringLiteral("Shop");
        // The names stand under another section, so a port of 1234 or the name Shop in the result
        // would mean that the section was ignored.
        QTest::newRow("no section")
            << QByteArray("[Other]\nPort=1234\nConnectionName=Shop\n") << QString();
        QTest::newRow("empty file") << QByteArray() << QString();
    }
    void missingNamesTakeDefaults()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, connectionName);
        Computer pc;
        const QString name = pc.file(QStringLiteral("hand.ini"));
        writeFile(name, content);
        const TConnectionFileValues v = pc.addFromFile(name);
        QCOMPARE(v.ConnectionName, connectionName);
        QCOMPARE(v.ServerName, QString());
        QCOMPARE(v.HostAddress, QString());
        QCOMPARE(v.DatabaseName, QString());
        QCOMPARE(v.Port, 5432);
        QCOMPARE(v.ServerLocated, 0);
        QCOMPARE(v.Timeout, 300);
        QCOMPARE(v.EnablePinging, false);
        QCOMPARE(v.PingInterval, 60);
        QCOMPARE(v.Compression, 0);
        QCOMPARE(v.UserName, QString());
        QCOMPARE(v.Password, QString());
        QCOMPARE(pc.table().recordCount(), 1);
        // A missing name takes its default silently, unlike a value out of range, which
        // valuesOutOfRangeTakeDefaults expects to be reported.
        QVERIFY(pc.prompt.shown.isEmpty());
    }

    // Values of an outside file are checked before they reach the connection.
    void valuesOutOfRangeTakeDefaults_data()
    {
        QTest::addColumn<QString>("line");
        // The name that the message must mention, so that the user learns which setting was
        // replaced.
        QTest::addColumn<QString>("name");
        QTest::newRow("port 0") << "Port=0"
                                << "Port";
        QTest::newRow("port above 65535") << "Port=70000"
                                          << "Port";
        QTest::newRow("port not a number") << "Port=db"
                                           << "Port";
        // 5 lies between 0 and 10, both of which other tests accept, so the check has to look for
        // known values and not only for a lowest and a highest one.
        QTest::newRow("located 5") << "ServerLocated=5"
                                   << "ServerLocated";
        QTest::newRow("timeout 5") << "Timeout=5"
                                   << "Timeout";
        // Larger than a 32-bit integer can hold (2147483647), so it must be refused as it is read
        // and not wrapped into some other number.
        QTest::newRow("timeout huge") << "Timeout=99999999999"
                                      << "Timeout";
        QTest::newRow("ping interval 0") << "PingInterval=0"
                                         << "PingInterval";
        // This row and the next lie on either side of the accepted range; roundTrip carries a
        // compression of 6 through.
        QTest::newRow("compression 10") << "Compression=10"
                                        << "Compression";
        QTest::newRow("compression -1") << "Compression=-1"
                                        << "Compression";
    }
    void valuesOutOfRangeTakeDefaults()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        Computer pc;
        const QString file = pc.file(QStringLiteral("odd.ini"));
        writeFile(file, "[RemoteConnection]\nConnectionName=Shop\n" + line.toUtf8() + '\n');
        const TConnectionFileValues v = pc.addFromFile(file);
        // A default-constructed object holds the defaults. All five numbers are compared in each
        // row, so one bad line must not disturb the others.
        const TConnectionFileValues defaults;
        QCOMPARE(v.Port, defaults.Port);
        QCOMPARE(v.ServerLocated, defaults.ServerLocated);
        QCOMPARE(v.Timeout, defaults.Timeout);
        QCOMPARE(v.PingInterval, defaults.PingInterval);
        QCOMPARE(v.Compression, defaults.Compression);
        // Exactly one message: the four numbers absent from the file add none.
        QCOMPARE(pc.prompt.shown.size(), 1);
        QVERIFY2(pc.prompt.shown.first().contains(name), qPrintable(pc.prompt.shown.first()));
    }

    // Writing over an older file leaves nothing of it: no stray name, no other section, no old
    // clear password.
    void rewriteDropsAnOlderFile()
    {
        Computer pc;
        pc.add(sampleValues());
        const QString name = pc.file(QStringLiteral("old.INI"));
        // Holds one of each thing that could survive a careless rewrite: a comment, a clear
        // password, a name the editor does not write and a second section.
        writeFile(name, "; an older file\n[RemoteConnection]\nPassword=old clear secret\n"
                        "AdminPort=12006\n[Notes]\nWho=me\n");
        pc.editor->WriteConnectionFile(name, false, false);
        const settings::IniFile file(name);
        QCOMPARE(file.sections(), QStringList{kConnectionFileSection});
        QVERIFY(!file.valueExists(kConnectionFileSection, QStringLiteral("AdminPort")));
        // The fallback "x" tells an empty value from a missing name: if Password were not in the
        // file at all, "x" would come back.
        QCOMPARE(file.readString(kConnectionFileSection, QStringLiteral("Password"), "x"),
                 QString());
        QVERIFY(!fileText(name).contains(QLatin1String("old clear secret")));
    }

    // An installation with another table password setting cannot open the sealed password:
    // the connection comes without it and the user is told to type it.
    void passwordOfAnotherInstallation()
    {
        Computer office(QStringLiteral("setting of the office"));
        office.add(sampleValues());
        const QString name = office.file(QStringLiteral("c.INI"));
        // Both parts of the login are written, so what the stranger lacks below is due to its own
        // setting and not to the file.
        office.editor->WriteConnectionFile(name, true, true);

        Computer stranger(QStringLiteral("another business"));
        const TConnectionFileValues v = stranger.addFromFile(name);
        // The user name is not sealed, so it arrives even where the password cannot be opened.
        QCOMPARE(v.UserName, QStringLiteral("zolvo"));
        QCOMPARE(v.Password, QString());
        QCOMPARE(stranger.prompt.shown.size(), 1);
        QVERIFY(stranger.prompt.shown.first().contains(QLatin1String("Enter the Login Password")));

        // A file of an earlier version holds the password as typed; it is taken and stored
        // encrypted.
        writeFile(name, "[RemoteConnection]\nUserName=zolvo\nPassword=typed long ago\n");
        QCOMPARE(stranger.addFromFile(name).Password, QStringLiteral("typed long ago"));
        QVERIFY(stranger.table()
                    .value(QStringLiteral("Password"))
                    .toString()
                    .startsWith(QLatin1String("zs1:")));
    }

    // Save As: the pending edit first, the friendly name made safe, the extension added, the
    // two questions.
    void saveAs()
    {
        Computer pc;
        // With no connection in the table there is nothing to save, and the command must say so
        // with an exception before it opens a dialog.
        QVERIFY_THROWS_EXCEPTION(core::Error, pc.editor->aSaveAsFileExecute());
        TConnectionFileValues v = sampleValues();
        v.ConnectionName = QStringLiteral("Harbour: main/back office");
        pc.add(v);
        // This second connection is deliberately left unsaved. The proposed name "Second.INI"
        // further down shows that the value was taken from the pending edit.
        pc.editor->aAddRemoteConnectionExecute();
        pc.table().setValue(QStringLiteral("DatabaseDescription"), QStringLiteral("Second"));
        QVERIFY(pc.editor->Command(QStringLiteral("aSave"))->isEnabled());
        // Given without an extension: the file must appear as second.INI. The proposal, which
        // comes from the friendly name, is spelled with a capital S.
        pc.chosenFile = pc.file(QStringLiteral("second"));
        // Two replies for two questions, used in the order asked: first the user name, then the
        // password.
        pc.prompt.answer(ui::Answer::No);
        pc.prompt.answer(ui::Answer::No);
        pc.editor->aSaveAsFileExecute();
        QVERIFY(!pc.table().isEditing());
        QCOMPARE(pc.proposedFile, QStringLiteral("Second.INI"));
        QVERIFY(QFile::exists(pc.file(QStringLiteral("second.INI"))));
        QCOMPARE(pc.prompt.asked, (QStringList{"Do you want to save the login Username as well",
                                               "Do you want to save the login Password as well"}));

        // Back to "Harbour: main/back office". A slash in the proposal would be read as a folder,
        // and a colon is not allowed in Windows file names.
        pc.table().first();
        pc.chosenFile.clear(); // cancelled: nothing is asked or written
        pc.editor->aSaveAsFileExecute();
        QVERIFY(!pc.proposedFile.contains(QLatin1Char(':')));
        QVERIFY(!pc.proposedFile.contains(QLatin1Char('/')));
        QVERIFY(pc.proposedFile.endsWith(QLatin1String(".INI")));
        // Still the two questions of the first Save As, so the cancelled one stopped before
        // asking.
        QCOMPARE(pc.prompt.asked.size(), 2);
    }

    // Email hands the file to the send dialog and removes it when the dialog closes; without
    // the send dialog nothing is asked or written.
    void email()
    {
        Computer pc;
        // Nothing in the test creates this folder, so the editor has to make it before writing the
        // file.
        pc.editor->EmailFolder = pc.file(QStringLiteral("run"));
        TConnectionFileValues v = sampleValues();
        // Leaves no friendly name to call the file after; the attachment is then expected to be
        // ConnectionFile.INI.
        v.ConnectionName.clear();
        pc.add(v);
        // SendEmail is not set yet. The exception must come before the two questions, which is why
        // asked is checked straight after.
        QVERIFY_THROWS_EXCEPTION(core::Error, pc.editor->aEmailExecute());
        QVERIFY(pc.prompt.asked.isEmpty());

        TEmailProperties sent;
        QString attached;
        // The file has to be read inside the callback, because the editor removes it once the
        // callback has returned.
        pc.editor->SendEmail = [&](const TEmailProperties& e) {
            sent = e;
            attached = fileText(e.Attachments);
        };
        pc.prompt.answer(ui::Answer::Yes);
        pc.prompt.answer(ui::Answer::No);
        pc.editor->aEmailExecute();
        QCOMPARE(sent.Subject, QStringLiteral("Connection File"));
        QCOMPARE(sent.ToAddress, QString());
        QCOMPARE(sent.Attachments, pc.file(QStringLiteral("run/ConnectionFile.INI")));
        QVERIFY(sent.Body.contains(QLatin1String("click [Test] to test your connection")));
        QVERIFY(attached.contains(QLatin1String("UserName=zolvo")));
        // The line break right after the equals sign shows that the value is empty: answering No
        // keeps the name and drops the password.
        QVERIFY(attached.contains(QLatin1String("Password=\n")));
        QVERIFY(!QFile::exists(sent.Attachments));
    }

    // Delete asks first, naming the connection; the picker no longer offers it.
    void deleteAsks()
    {
        Computer pc;
        pc.add(sampleValues());
        // The same command runs twice, so the row count shows that the answer decides: after No
        // the record stays, after Yes it is gone.
        pc.prompt.answer(ui::Answer::No);
        pc.editor->aDeleteExecute();
        QCOMPARE(pc.table().recordCount(), 1);
        QVERIFY(pc.prompt.asked.first().contains(sampleValues().ConnectionName));
        pc.prompt.answer(ui::Answer::Yes);
        pc.editor->aDeleteExecute();
        QCOMPARE(pc.table().recordCount(), 0);
        // With the last row deleted there is nothing left to delete, and the command must be
        // disabled.
        QVERIFY(!pc.editor->Command(QStringLiteral("aDelete"))->isEnabled());
    }

    // Through the window: a typed connection, Save and Cancel enabled only while editing, the
    // password kept encrypted, the list's row move clearing the test line.
    void typedThroughTheWindow()
    {
        Computer pc;
        TdlgRemoteDB& w = *pc.editor;
        w.show();
        w.activateWindow();
        // Shortcuts and focusWidget() need an active window, so the test waits for it before
        // sending any key.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        ui::Action* save = w.Command(QStringLiteral("aSave"));
        QVERIFY(!save->isEnabled());
        const auto click = [&](const char* action) { w.Command(QLatin1String(action))->trigger(); };
        QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(save->isEnabled());
        // A new row puts the cursor in the server name, so the next keys can go to whatever has
        // the focus.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("dbeServerName"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Office"));
        // Selecting everything first makes the typed text replace the old one. The keys pass
        // through the box as a user's would, and the first of them starts the edit.
        const auto typeInto = [&w](const char* name, const QString& text) {
            auto* edit = w.findChild<QLineEdit*>(QLatin1String(name));
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, text);
        };
        typeInto("dbeIPAddress", QStringLiteral("10.0.0.5"));
        typeInto("dbeUserName", QStringLiteral("zolvo"));
        typeInto("edtPassword", QStringLiteral("pa55 word"));
        typeInto("dbeDatabaseName", QStringLiteral("harbour"));
        click("aSave");
        QVERIFY(!save->isEnabled());
        db::Table& t = pc.table();
        // No description was typed, so Save builds one from the database and the server name:
        // "harbour" and "Office" give "harbour on Office".
        QCOMPARE(t.value(QStringLiteral("DatabaseDescription")).toString(),
                 QStringLiteral("harbour on Office"));
        QCOMPARE(t.value(QStringLiteral("IPAddress")).toString(), QStringLiteral("10.0.0.5"));
        QCOMPARE(t.value(QStringLiteral("Port")).toInt(), 5432);
        QVERIFY(t.value(QStringLiteral("Password")).toString().startsWith(QLatin1String("zs1:")));
        QCOMPARE(w.CurrentValues().Password, QStringLiteral("pa55 word"));

        // Cancel drops a change.
        typeInto("dbeUserName", QStringLiteral("other"));
        // Typing alone has put the row into editing again; no command was needed for it.
        QVERIFY(save->isEnabled());
        click("aCancel");
        QCOMPARE(t.value(QStringLiteral("UserName")).toString(), QStringLiteral("zolvo"));

        // A failed test leaves its red line; moving to another row clears it.
        w.TestConnection = [](const TDbase&) {
            throw db::EngineError(db::err::CannotConnect, QStringLiteral("refused"));
        };
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnTest")), Qt::LeftButton);
        // The line names the host address, not the server name "Office" typed above.
        QCOMPARE(w.TestResult(),
                 QStringLiteral("Failed to connect to \"harbour\" on \"10.0.0.5\""));
        // Through the button the exception ends in the prompt. testAgainstTheServer calls
        // btnTestClick directly and catches it instead.
        QCOMPARE(pc.prompt.errors, QStringList{"refused"});
        pc.add(sampleValues());
        QCOMPARE(w.TestResult(), QString());
        // The pictures are only stored and nothing compares them. The folder is made first because
        // save() does not create one.
        QDir().mkpath(QStringLiteral(ZOLVO_SHOTS_DIR));
        w.grab().save(QStringLiteral(ZOLVO_SHOTS_DIR "/remotedb-server.png"));
        w.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        w.grab().save(QStringLiteral(ZOLVO_SHOTS_DIR "/remotedb-advanced.png"));

        // Exit posts a pending edit.
        typeInto("dbeUserName", QStringLiteral("last"));
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(t.value(QStringLiteral("UserName")).toString(), QStringLiteral("last"));
    }

    // The main window opens the editor with its send route: the connection file always goes to
    // the built-in send dialog, without delivery logging or PayPal button, even where this
    // computer mails through the default mail client; the file is this run's own and gone after.
    void mainWindowSendsTheFileThroughItsRoute()
    {
        testsupport::CompanyFixture company;
        // A client on the company's own administrator folder, handed to the window together with
        // the company's modules.
        TdmodClient client(company.main->AdminFolder(), settings::InstallationSettings(),
                           company.prompt);
        TfrmMain window(false, company.prompt);
        window.SetDataModules(client, *company.main, *company.module);
        company.main->RegSettings().writeInteger(QStringLiteral("Email"), QStringLiteral("Method"),
                                                 1);
        TDbase c;
        c.IsRemote = true;
        c.HostAddress = QStringLiteral("db.example.org");
        c.RemoteDatabase = QStringLiteral("harbour");
        // Added without a connection name; the attachment's name further down shows the one it
        // gets, "harbour on db.example.org".
        client.AddConnection(c);

        // Runs the editor, sends its file, and closes it.
        const auto emailFromEditor = [&] {
            // EditRemoteConnections returns only when the editor closes, so the clicks must come
            // from a timer that runs inside its event loop. Every 10 ms it looks for the editor as
            // the active modal window.
            QTimer poll;
            poll.setInterval(10);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto* editor = qobject_cast<TdlgRemoteDB*>(QApplication::activeModalWidget());
                if (!editor)
                    return;
                // Stopped before the commands run, so that a further tick cannot send a second
                // time while they are at work.
                poll.stop();
                editor->Command(QStringLiteral("aEmail"))->trigger();
                editor->Command(QStringLiteral("aExit"))->trigger();
            });
            poll.start();
            window.EditRemoteConnections();
        };

        // The first run has no route set: the error must appear and no question may be asked
        // before it.
        emailFromEditor();
        QCOMPARE(company.prompt.errors, QStringList{"The send dialog is not available yet"});
        QVERIFY(company.prompt.asked.isEmpty());

        QString dialog;
        TEmailProperties sent;
        // These flags start with the opposite of what is expected, so a callback that never ran,
        // or passed the wrong value, fails the test.
        bool logged = true;
        bool paypal = true;
        bool attached = false;
        TEmailRoute route;
        // Set only to reveal a wrong choice: had the window taken this route, dialog would read
        // "quick".
        route.ShowQuickEmailDialog = [&](const TEmailProperties&) { dialog = "quick"; };
        route.ShowSendEmailDialog = [&](const TEmailProperties& e, bool log, bool offer) {
            dialog = "send";
            sent = e;
            logged = log;
            paypal = offer;
            // Checked during the call, because the file is gone by the time the editor has closed.
            attached = QFile::exists(e.Attachments);
        };
        window.SetEmailRoute(route);
        company.prompt.answer(ui::Answer::No);
        company.prompt.answer(ui::Answer::No);
        emailFromEditor();
        QCOMPARE(dialog, QStringLiteral("send"));
        QVERIFY(!logged);
        QVERIFY(!paypal);
        QCOMPARE(sent.Subject, QStringLiteral("Connection File"));
        QVERIFY(attached);
        QCOMPARE(QFileInfo(sent.Attachments).path(), window.TempFolder());
        QCOMPARE(QFileInfo(sent.Attachments).fileName(),
                 QStringLiteral("harbour on db.example.org.INI"));
        QVERIFY(!QFile::exists(sent.Attachments));
    }

    // Test tells the server's answers apart, on a session of its own.
    void testAgainstTheServer_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        // Error 0 stands for no exception. The empty message is contained in any text, so this row
        // says nothing about the wording.
        QTest::newRow("connects") << "" << 0 << "";
        QTest::newRow("wrong port")
            << "port" << int(db::err::CannotConnect) << "Check your IP Adress and Port";
        QTest::newRow("wrong password")
            << "password" << int(db::err::LoginRefused) << "Invalid username or password";
        QTest::newRow("missing database") << "database" << int(db::err::DatabaseNotFound)
                                          << "does not exist on the database server";
    }
    void testAgainstTheServer()
    {
        if (testsupport::backend() != testsupport::Backend::Postgres)
            QSKIP("runs on the PostgreSQL variant");
        ZOLVO_REQUIRE_SERVER();
        QFETCH(QString, fault);
        QFETCH(QString, message);
        testsupport::TestDatabase server; // holds the tables of a company or none: both connect
        QVERIFY(server.isValid());
        const db::ConnectionParams p = server.params();
        TConnectionFileValues v = sampleValues();
        v.HostAddress = p.host;
        // A port without a listener is refused at once, so the row need not wait for the timeout.
        v.Port = fault == QLatin1String("port") ? closedPort() : p.port;
        v.UserName = p.user;
        v.Password =
            fault == QLatin1String("password") ? QStringLiteral("not the password") : p.password;
        // The suffix on the name of the real test database gives one that the server does not
        // have, while host, port and login stay right.
        v.DatabaseName =
            fault == QLatin1String("database") ? p.database + QStringLiteral("_gone") : p.database;
        v.Timeout = 10;
        QFETCH(int, error);
        Computer pc;
        pc.add(v);
        int thrown = 0;
        QString said;
        try {
            // Called directly and not through the button, so the EngineError reaches the test with
            // its number. When the connection succeeds, thrown keeps its 0.
            pc.editor->btnTestClick();
        } catch (const db::EngineError& e) {
            thrown = e.errorNumber();
            said = e.message();
        }
        QCOMPARE(thrown, error);
        QVERIFY2(said.contains(message), qPrintable(said));
        const QString where = QStringLiteral("\"%1\" on \"%2\"").arg(v.DatabaseName, p.host);
        // The result line must be set even when btnTestClick leaves by an exception. Both outcomes
        // share the ending, for example "harbour" on "db.example.org", each name in quotes.
        QCOMPARE(pc.editor->TestResult(), (error ? QStringLiteral("Failed to connect to ")
                                                 : QStringLiteral("Successfully connected to ")) +
                                              where);
    }
};

QTEST_MAIN(TestRemoteDB)
#include "tst_remotedb.moc"
