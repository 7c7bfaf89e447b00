// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The outgoing mail servers: the default server, the set-up of the SMTP client from a row, the
// check before a send, the servers window, the add-server wizard and the test mail.
#include <algorithm>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "company/UdmodMain.h"
#include "mail/UdgAddMailServerWizard.h"
#include "mail/UdgMailSendTest.h"
#include "mail/UdgMailServers.h"
#include "platform/core/Error.h"
#include "platform/db/Session.h"
#include "platform/mail/SmtpSettings.h"
#include "platform/ui/Action.h"
#include "tests/mail/MailFixture.h"
#include "tests/support/Mnemonics.h"

using testsupport::MailComputer;
using testsupport::waitFor;

namespace {

// Each test builds its own MailComputer, stores servers through it or through a window, and checks
// what the client, the prompt, the settings or the fake transport recorded. The computer is
// declared before the windows because they hold references to its client and prompt, and locals
// are destroyed in reverse order. The wizard tests replace the sending of a test mail by a hook
// that counts its calls. The test mail window really sends, but through the fake transport and in
// the background, so those tests wait until it is no longer busy.
template <typename T> T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// Reads the raw column, bypassing the client, which would return the password decrypted. That is
// how a test can see what is really stored.
QString storedPassword(MailComputer& pc, const QString& id)
{
    return pc.client->AdministorSession()
        .selectValue(QStringLiteral("SELECT \"Password\" FROM \"MailServers\" WHERE \"ID\" = ?"),
                     {id})
        .toString();
}

} // namespace

class TestMailServers : public QObject {
    Q_OBJECT

private slots:
    void defaultServer_data();
    void defaultServer();
    void closingSettlesTheDefault_data();
    void closingSettlesTheDefault();
    void windowEditsARowWithItsPasswordEncrypted();
    void aLoginWithoutTlsIsRefused_data();
    void aLoginWithoutTlsIsRefused();
    void configureSmtpClient();
    void validateMailServer_data();
    void validateMailServer();
    void presets();
    void wizardAddsATestedServer();
    void wizardCountsOnlyASuccessfulTest();
    void wizardDiscardRemovesTheRowATestSaved();
    void wizardAsksForTheDefaultOfASecondServer();
    void testMail_data();
    void testMail();
    void abortKeepsTheTestBusyUntilTheTransferEnded();
    void logKeepsItsNewestLines();
    void windowsShareNoAccelerator();
};

void TestMailServers::defaultServer_data()
{
    QTest::addColumn<int>("servers");
    QTest::addColumn<QString>("stored"); // "first", "last", "deleted" or a text as stored
    QTest::addColumn<int>("expected");   // index in key order; -1 for none
    QTest::newRow("no server") << 0 << "" << -1;
    QTest::newRow("one server, nothing stored") << 1 << "" << 0;
    // A lone server is the default whatever the settings say, even when they name a server that no
    // longer exists.
    QTest::newRow("one server, another stored") << 1 << "deleted" << 0;
    QTest::newRow("two, the last stored") << 2 << "last" << 1;
    // With several servers, a stored ID that matches none of them falls back to the first in key
    // order.
    QTest::newRow("two, a deleted one stored") << 2 << "deleted" << 0;
    QTest::newRow("two, nothing stored") << 2 << "" << 0;
}

void TestMailServers::defaultServer()
{
    QFETCH(int, servers);
    QFETCH(QString, stored);
    QFETCH(int, expected);
    MailComputer pc;
    QStringList ids;
    for (int i = 0; i < servers; ++i)
        ids << pc.addServer(QStringLiteral("Server %1").arg(i));
    // `expected` counts in key order, which need not be the order in which the servers were added.
    std::sort(ids.begin(), ids.end());
    // Turns the row's word into a real ID: with two servers "last" becomes ids[1], while "deleted"
    // becomes an ID that no stored server has.
    QString value = stored;
    if (stored == QLatin1String("last"))
        value = ids.last();
    else if (stored == QLatin1String("deleted"))
        value = QStringLiteral("000000GONE00");
    pc.client->SetDefaultMailServerID(value);
    const QString id = pc.client->DefaultMailServerID();
    // The index is used only when it is not negative, so the row without a server expects an empty
    // ID and never reads the empty list.
    QCOMPARE(id, expected < 0 ? QString() : ids[expected]);
    if (expected >= 0) // the table is left on that row
        QCOMPARE(pc.client->tMailServers().value(QStringLiteral("ID")).toString(), id);
}

// Only two or more servers with none chosen keep the window open. In the "one" row the choice is
// cleared as well, yet closing works, because a single server needs no choice.
void TestMailServers::closingSettlesTheDefault_data()
{
    QTest::addColumn<int>("servers");
    QTest::addColumn<bool>("clearChoice");
    QTest::addColumn<bool>("closes");
    QTest::newRow("none") << 0 << false << true;
    QTest::newRow("one") << 1 << true << true;
    QTest::newRow("two, one chosen") << 2 << false << true;
    QTest::newRow("two, none chosen") << 2 << true << false;
}

void TestMailServers::closingSettlesTheDefault()
{
    QFETCH(int, servers);
    QFETCH(bool, clearChoice);
    QFETCH(bool, closes);
    MailComputer pc;
    for (int i = 0; i < servers; ++i)
        pc.addServer(QStringLiteral("Server %1").arg(i));
    TdgMailServers w(*pc.client, pc.prompt);
    w.show();
    QComboBox* list = w.DefaultServerList();
    QCOMPARE(list->count(), servers);
    // The list opens on the server the client itself would use; with no server, both sides are
    // empty.
    QCOMPARE(list->currentData().toString(), pc.client->DefaultMailServerID());
    if (servers == 2)
        list->setCurrentIndex(1);
    // Index -1 leaves the combo box without a selection, the state in which the window has to
    // decide whether it may close.
    if (clearChoice)
        list->setCurrentIndex(-1);
    // Taken before closing, while the list still shows what the user left there.
    const QString chosen = list->currentData().toString();
    w.Command(QStringLiteral("aClose"))->trigger();
    QCOMPARE(w.isVisible(), !closes);
    if (!closes) {
        QCOMPARE(pc.prompt.errors, QStringList{"You must select a default mail server"});
        return;
    }
    // With one server the cleared choice is replaced by that server's ID. With none, the expected
    // value is an empty text and not the "(none)" that defServer gives for a missing entry, so the
    // entry must have been written.
    QCOMPARE(pc.defServer(), servers == 1 ? list->itemData(0).toString() : chosen);
}

void TestMailServers::windowEditsARowWithItsPasswordEncrypted()
{
    MailComputer pc;
    TdgMailServers w(*pc.client, pc.prompt);
    w.show();
    // Nothing has been changed yet, so there is nothing to save.
    QVERIFY(!w.Command(QStringLiteral("aSave"))->isEnabled());
    w.AddMenu()->actions().at(1)->trigger(); // Custom (Manual Entry)
    db::Table& t = w.Table();
    // Choosing from the menu already starts a new row in the table. The fields typed below fill
    // that row, and it is stored only at Save.
    QCOMPARE(t.state(), db::DatasetState::Insert);
    QCOMPARE(t.value(QStringLiteral("Port")).toInt(), 25);
    QVERIFY(w.Command(QStringLiteral("aSave"))->isEnabled());
    auto* name = child<QLineEdit>(w, "dbeDisplayName");
    // The field may already hold a name for the new row; selecting it makes the typing replace it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Office relay"));
    auto* auth = child<QComboBox>(w, "dbcbAuthType");
    auth->setCurrentIndex(2);
    // setCurrentIndex does not emit `activated`, which Qt sends only for a choice by the user. It
    // is emitted by hand so that the window takes the value as if it had been picked.
    emit auth->activated(2);
    child<QComboBox>(w, "dbcbUseTLS")->setCurrentIndex(3);
    emit child<QComboBox>(w, "dbcbUseTLS")->activated(3);
    QTest::keyClicks(child<QLineEdit>(w, "dbeUserName"), QStringLiteral("office"));
    QTest::keyClicks(child<QLineEdit>(w, "edtPassword"), QStringLiteral("relay secret"));
    testsupport::saveShot(w, QStringLiteral("mailservers"));
    w.Command(QStringLiteral("aSave"))->trigger();
    QCOMPARE(pc.prompt.errors, QStringList());
    // Back in Browse, the row is posted and its ID can be read.
    QCOMPARE(t.state(), db::DatasetState::Browse);
    const QString id = t.value(QStringLiteral("ID")).toString();
    QCOMPARE(t.value(QStringLiteral("DisplayName")).toString(), QStringLiteral("Office relay"));
    QCOMPARE(t.value(QStringLiteral("AuthType")).toInt(), 2);
    // The clear text must not appear anywhere in the stored column, while the client still gives
    // it back through MailServerPassword.
    QVERIFY(!storedPassword(pc, id).contains(QStringLiteral("relay secret")));
    QCOMPARE(pc.client->MailServerPassword(id), QStringLiteral("relay secret"));
    // The list of default servers has picked up the new row without the window being opened again.
    QCOMPARE(w.DefaultServerList()->count(), 1);
}

// The values do not rise in strictness: 0 is no TLS, 1 implicit TLS, 2 and 3 forms of STARTTLS.
// Only 0 is refused for a server with a login.
void TestMailServers::aLoginWithoutTlsIsRefused_data()
{
    QTest::addColumn<int>("useTls");
    QTest::addColumn<bool>("refused");
    QTest::newRow("no TLS") << 0 << true;
    QTest::newRow("STARTTLS, required for the login") << 2 << false;
    QTest::newRow("STARTTLS required") << 3 << false;
    QTest::newRow("implicit TLS") << 1 << false;
}

void TestMailServers::aLoginWithoutTlsIsRefused()
{
    QFETCH(int, useTls);
    QFETCH(bool, refused);
    MailComputer pc;
    bool threw = false;
    try {
        // Type 1 makes this a server with a login, which is what brings in the demand for TLS. The
        // tests that add servers with type 0 store them without TLS and without an error.
        pc.addServer(QStringLiteral("Relay"), QStringLiteral("mail.test"), 587, 1, useTls,
                     QStringLiteral("me"), QStringLiteral("secret"));
    } catch (const core::Error& e) {
        threw = true;
        QVERIFY2(e.message().contains(QStringLiteral("must use TLS")), qPrintable(e.message()));
    }
    QCOMPARE(threw, refused);
    // The refused row is still being inserted, so it is dropped before the computer is taken down.
    if (refused)
        pc.client->tMailServers().cancel();
}

void TestMailServers::configureSmtpClient()
{
    MailComputer pc;
    // The blanks around the host are there on purpose: the client has to trim them, and "isp.test"
    // is expected below.
    const QString plain = pc.addServer(QStringLiteral("Plain"), QStringLiteral(" isp.test "), 25);
    const QString login = pc.addServer(QStringLiteral("Login"), QStringLiteral("relay.test"), 587,
                                       3, 3, QStringLiteral("me"), QStringLiteral("pässword"));
    mail::SmtpSettings s;
    // Shows that a server without a login leaves the user name alone. Code that reuses a settings
    // object must therefore not take a name in it as a sign of a login; authenticates() tells
    // that.
    s.userName = QStringLiteral("left as it was");
    pc.client->ConfigureSmtpClient(s, plain);
    QCOMPARE(s.host, QStringLiteral("isp.test"));
    QCOMPARE(s.port, 25);
    QVERIFY(!s.authenticates());
    QCOMPARE(s.tlsMode(), mail::TlsMode::None);
    QCOMPARE(s.userName, QStringLiteral("left as it was"));
    // The same object is filled a second time, so everything the first server set has to be
    // replaced: port, TLS mode and login type.
    pc.client->ConfigureSmtpClient(s, login);
    QCOMPARE(s.tlsMode(), mail::TlsMode::StartTlsRequired);
    QCOMPARE(s.auth(), mail::AuthType::CramMD5);
    QCOMPARE(s.userName, QStringLiteral("me"));
    // The password has a letter outside ASCII, which has to survive being encrypted and decrypted.
    QCOMPARE(s.password, QStringLiteral("pässword"));
    try {
        // An unknown ID throws and does not quietly fall back to the default server.
        pc.client->ConfigureSmtpClient(s, QStringLiteral("NOSUCHSERVER"));
        QFAIL("an unknown server was configured");
    } catch (const core::Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Cannot find selected Mail Server"));
    }
}

void TestMailServers::validateMailServer_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("unknown");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such server") << "mail.test" << 25 << true
                                    << "Mail Server not defined or selected. Define your mail "
                                       "servers and select your default mail server";
    // A host of blanks only counts as missing. The blank at the end of the message belongs to the
    // text and is compared too.
    QTest::newRow("no host") << "  " << 25 << false << "Mail Server Host not defined. ";
    QTest::newRow("no port") << "mail.test" << 0 << false << "Mail Server Port not defined.";
    QTest::newRow("ready") << "mail.test" << 25 << false << "";
}

void TestMailServers::validateMailServer()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, unknown);
    QFETCH(QString, message);
    MailComputer pc;
    // A good server is stored even for the "no such server" row, so that row fails because of the
    // ID asked for and not because the table is empty.
    const QString id = pc.addServer(QStringLiteral("Server"), host, port);
    bool stopped = false;
    try {
        // A failed check shows its message first and then throws EAbort, which carries no message
        // of its own to the user. Callers can let it pass without reporting anything again.
        pc.client->ValidateMailServer(unknown ? QStringLiteral("NOSUCHSERVER") : id);
    } catch (const EAbort&) {
        stopped = true;
    }
    QCOMPARE(stopped, !message.isEmpty());
    QCOMPARE(pc.prompt.errors, message.isEmpty() ? QStringList() : QStringList{message});
    // Each failed check also brings up the servers window once, so that the user can correct the
    // entry; a good server brings up nothing.
    QCOMPARE(pc.serversShown, message.isEmpty() ? 0 : 1);
}

void TestMailServers::presets()
{
    const auto choices = [](const QString& country) {
        QStringList c;
        for (const TMailServerPreset& p : MailServerPresets(country))
            c << p.Choice;
        return c;
    };
    QCOMPARE(choices(QString()), (QStringList{"Custom or Manual Entry", "Smtp2go"}));
    // A country without servers of its own gets just the two general choices.
    QCOMPARE(choices(QStringLiteral("New Zealand")).size(), 2);
    // The general choices stay in front and the country's own follow, so index 1 is the same relay
    // for each country tried here.
    QCOMPARE(choices(QStringLiteral("Australia")),
             (QStringList{"Custom or Manual Entry", "Smtp2go", "Telstra Bigpond", "OptusNet",
                          "Internode", "Iprimus", "Dodo", "TPG"}));
    // The relay takes a login: STARTTLS required on 587, never the login in clear.
    const TMailServerPreset relay = MailServerPresets(QString())[1];
    QCOMPARE(relay.Port, 587);
    QCOMPARE(relay.AuthType, 6);
    QCOMPARE(relay.UseTLS, 3);
}

namespace {

// The wizard on a computer, its pages reached by its buttons.
struct Wizard {
    explicit Wizard(MailComputer& pc, const QString& country = {})
        : w(*pc.client, pc.prompt, country)
        , form(*w.findChild<QTabWidget*>(QStringLiteral("pgctrlNewCoy")))
    {
        // Set before the window is shown, this replaces the real test mail. `tests` tells whether
        // the wizard got as far as sending, and `testSucceeds` decides what it is told.
        w.RunSendTest = [this] {
            ++tests;
            return testSucceeds;
        };
        w.show();
    }
    void choose(const QString& choice)
    {
        auto* list = w.findChild<QComboBox*>(QStringLiteral("cbServers"));
        // findText gives -1 for a label that is not in the list, which would leave no server
        // chosen, so the text has to match a preset's Choice exactly.
        list->setCurrentIndex(list->findText(choice));
    }
    // One button leads through all the pages; on the last it reads "Finished" and closes the
    // wizard.
    void next() { QTest::mouseClick(w.btnOK, Qt::LeftButton); }
    void type(const char* field, const QString& text)
    {
        auto* e = w.findChild<QLineEdit*>(QLatin1String(field));
        // Typing replaces a value the preset has filled in, where it would otherwise be added to
        // it.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // `w` has to stay declared before `form`: members are initialized in this order, and `form`
    // refers to a tab widget inside `w`.
    TdgAddMailServerWizard w;
    QTabWidget& form;
    bool testSucceeds = true;
    int tests = 0;
};

} // namespace

void TestMailServers::wizardAddsATestedServer()
{
    MailComputer pc;
    Wizard wiz(pc, QStringLiteral("Australia"));
    testsupport::saveShot(wiz.w, QStringLiteral("wizard-select"));
    wiz.choose(QStringLiteral("Smtp2go"));
    // Signing up is offered for the relay service.
    QVERIFY(wiz.w.findChild<QPushButton*>(QStringLiteral("btnSignUp"))->isVisible());
    wiz.next();
    QCOMPARE(wiz.form.currentIndex(), 1);
    db::Table& t = pc.client->tMailServers();
    // Leaving the first page starts the row in the client's own table, already filled from the
    // preset. The wizard and this test look at the same table.
    QCOMPARE(t.state(), db::DatasetState::Insert);
    QCOMPARE(t.value(QStringLiteral("HostName")).toString(), Smtp2goSmtpHost());
    testsupport::saveShot(wiz.w, QStringLiteral("wizard-settings"));
    wiz.next();
    QCOMPARE(wiz.form.currentIndex(), 2);
    QCOMPARE(wiz.w.btnOK->text(), QStringLiteral("Finished"));
    QVERIFY(wiz.w.findChild<QLineEdit*>(QStringLiteral("edtPassword"))->isVisible());
    // The relay's own checks come before the test.
    QTest::mouseClick(wiz.w.findChild<QPushButton*>(QStringLiteral("btnSendTest")), Qt::LeftButton);
    // The relay cannot be used without a login, so the click stops at this message and the hook is
    // not called.
    QCOMPARE(pc.prompt.errors, QStringList{"Your must enter your SMTP2Go username and password"});
    QCOMPARE(wiz.tests, 0);
    wiz.type("dbeUserName", QStringLiteral("relayuser"));
    wiz.type("edtPassword", QStringLiteral("relay pass"));
    testsupport::saveShot(wiz.w, QStringLiteral("wizard-auth"));
    QTest::mouseClick(wiz.w.findChild<QPushButton*>(QStringLiteral("btnSendTest")), Qt::LeftButton);
    QCOMPARE(wiz.tests, 1);
    QVERIFY(wiz.w.Tested());
    wiz.next();
    // One server is the default by rule: no question.
    QCOMPARE(wiz.w.result(), int(QDialog::Accepted));
    // Two questions could have come, and neither did: the connection was tested, and a single
    // server needs no question about the default.
    QCOMPARE(pc.prompt.asked, QStringList());
    QCOMPARE(t.recordCount(), 1);
    // The password is looked up by the wizard's RowID, which ties the stored row to the one just
    // entered.
    QCOMPARE(pc.client->MailServerPassword(wiz.w.RowID()), QStringLiteral("relay pass"));
    QCOMPARE(pc.client->DefaultMailServerID(), wiz.w.RowID());
}

void TestMailServers::wizardCountsOnlyASuccessfulTest()
{
    MailComputer pc;
    Wizard wiz(pc);
    // No choice is made on the first page, so the wizard goes on with the entry it opened on and
    // the host has to be typed.
    wiz.next();
    wiz.type("dbeHostName", QStringLiteral("smtp.isp.test"));
    wiz.next();
    wiz.testSucceeds = false;
    QTest::mouseClick(wiz.w.findChild<QPushButton*>(QStringLiteral("btnSendTest")), Qt::LeftButton);
    QCOMPARE(wiz.tests, 1);
    // Running the test is not enough; only a successful one counts.
    QVERIFY(!wiz.w.Tested());
    // No means that the wizard stays open, so the user can test again.
    pc.prompt.answer(ui::Answer::No);
    wiz.next();
    QCOMPARE(pc.prompt.asked, QStringList{"Your have not tested the new connection yet. Do you "
                                          "want to close this wizard anyay ?"});
    QVERIFY(wiz.w.isVisible());
    QCOMPARE(pc.client->tMailServers().recordCount(), 1); // saved, the wizard still open
    wiz.testSucceeds = true;
    QTest::mouseClick(wiz.w.findChild<QPushButton*>(QStringLiteral("btnSendTest")), Qt::LeftButton);
    wiz.next();
    QVERIFY(!wiz.w.isVisible());
    // Still the one question from before: after a successful test, finishing asks nothing more.
    QCOMPARE(pc.prompt.asked.size(), 1);
}

void TestMailServers::wizardDiscardRemovesTheRowATestSaved()
{
    MailComputer pc;
    Wizard wiz(pc);
    wiz.next();
    wiz.type("dbeHostName", QStringLiteral("smtp.isp.test"));
    wiz.next();
    QTest::mouseClick(wiz.w.findChild<QPushButton*>(QStringLiteral("btnSendTest")), Qt::LeftButton);
    // The test works on a stored server, so the row is saved before the user has finished. Cancel
    // therefore has a row to delete and not just an edit to drop.
    QCOMPARE(pc.client->tMailServers().recordCount(), 1);
    // No keeps the wizard open, and the row with it; only the second answer discards.
    pc.prompt.answer(ui::Answer::No);
    QTest::mouseClick(wiz.w.btnCancel, Qt::LeftButton);
    QVERIFY(wiz.w.isVisible());
    pc.prompt.answer(ui::Answer::Yes);
    QTest::mouseClick(wiz.w.btnCancel, Qt::LeftButton);
    QCOMPARE(pc.prompt.asked,
             (QStringList{"Disacard all edits made ?", "Disacard all edits made ?"}));
    QVERIFY(!wiz.w.isVisible());
    // Read again from the database, so that the count does not come from rows the table still had
    // loaded.
    pc.client->tMailServers().refresh();
    QCOMPARE(pc.client->tMailServers().recordCount(), 0);
}

void TestMailServers::wizardAsksForTheDefaultOfASecondServer()
{
    MailComputer pc;
    const QString first = pc.addServer(QStringLiteral("First"));
    // With a default already stored, the new server does not become one by itself, and the wizard
    // has to ask.
    pc.client->SetDefaultMailServerID(first);
    Wizard wiz(pc, QStringLiteral("Australia"));
    wiz.choose(QStringLiteral("TPG"));
    wiz.next();
    wiz.next();
    // This preset needs no login, so no password is asked for.
    QVERIFY(!wiz.w.findChild<QLineEdit*>(QStringLiteral("edtPassword"))->isVisible());
    // A successful test keeps the question about an untested connection away. The single Yes below
    // then goes to the question about the default.
    QTest::mouseClick(wiz.w.findChild<QPushButton*>(QStringLiteral("btnSendTest")), Qt::LeftButton);
    pc.prompt.answer(ui::Answer::Yes);
    wiz.next();
    QCOMPARE(pc.prompt.asked,
             QStringList{"Do you want to set \"TPG\" as your default Email Server ?"});
    QCOMPARE(pc.defServer(), wiz.w.RowID());
}

void TestMailServers::testMail_data()
{
    QTest::addColumn<int>("useTls");
    QTest::addColumn<QString>("failure"); // empty: the server takes the message
    QTest::addColumn<QString>("tlsLine");
    QTest::newRow("sent, no TLS") << 0 << ""
                                  << "No TLS Support";
    QTest::newRow("sent, STARTTLS required") << 3 << ""
                                             << "Server Requires TLS Connection";
    QTest::newRow("refused") << 2 << "Recipient refused"
                             << "Explicit TLS Connection";
}

void TestMailServers::testMail()
{
    QFETCH(int, useTls);
    QFETCH(QString, failure);
    QFETCH(QString, tlsLine);
    MailComputer pc;
    pc.addServer(QStringLiteral("Office"), QStringLiteral("mail.test"), 2525, 0, useTls);
    // Set up before the window sends. It makes the next message fail with both a text of its own
    // and the server's reply, which the log has to join.
    if (!failure.isEmpty())
        pc.transport.failNext(mail::MailError::Kind::Refused, failure,
                              QStringLiteral("550 5.1.1 No such user"));
    TdgMailSendTest w(*pc.client, pc.prompt);
    w.show();
    QCOMPARE(w.ServerLine(), QStringLiteral("Office (mail.test:2525) "));
    auto* send = w.findChild<QPushButton*>(QStringLiteral("btnSendTest"));
    // The first click comes with From still empty. It is refused before anything is sent, which
    // the count of one sent message confirms later.
    QTest::mouseClick(send, Qt::LeftButton);
    QCOMPARE(pc.prompt.errors, QStringList{"From Email cannot be left blank"});
    QTest::keyClicks(w.findChild<QLineEdit*>(QStringLiteral("edtFrom")),
                     QStringLiteral("office@example.test"));
    QTest::keyClicks(w.findChild<QLineEdit*>(QStringLiteral("edtTo")),
                     QStringLiteral("me@example.test"));
    QTest::mouseClick(send, Qt::LeftButton);
    // The click returns while the sending goes on in the background, so the log is complete only
    // once the window is no longer busy.
    QVERIFY(waitFor([&] { return !w.Busy(); }));
    const QStringList log = w.LogLines();
    // These four lines come before the result and are the same whether the server takes the
    // message or not; only the TLS line varies by row.
    QCOMPARE(log.mid(0, 4),
             (QStringList{"SENDING TEST MESSAGE NOW. PLEASE WAIT ... ",
                          "Mail Server : mail.test:2525", "Auth Type : None", tlsLine}));
    QCOMPARE(w.Succeeded(), failure.isEmpty());
    if (failure.isEmpty()) {
        QCOMPARE(
            log.last(),
            QStringLiteral("Please check your inbox to confirmed you received the test email"));
        QCOMPARE(pc.transport.sent().size(), 1);
        const QByteArray bytes = pc.transport.sent().front().bytes;
        QVERIFY(bytes.contains("Subject: Test Email From Zolvo\r\n"));
        QVERIFY(bytes.contains("X-Mailer: Quorvane\r\n"));
    } else {
        // The reply follows the error in brackets: "Recipient refused (server: 550 5.1.1 No such
        // user)".
        QVERIFY(log.contains(QStringLiteral("Error Occured With Message : ") + failure +
                             QStringLiteral(" (server: 550 5.1.1 No such user)")));
        QCOMPARE(log.last(), QStringLiteral("TEST EMAIL FAILED. Please contact your Internet "
                                            "Service Provider for correct settings"));
    }
    testsupport::saveShot(w, QStringLiteral("sendtest-") + QTest::currentDataTag());
    // Another test can be sent after a failure as well as after a success.
    QVERIFY(send->isEnabled());
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
    // The address typed for the test is kept in the user's settings for the next time, even when
    // the sending failed.
    QCOMPARE(pc.registry->readString(QStringLiteral("Email"), QStringLiteral("ToEmailTest"), {}),
             QStringLiteral("me@example.test"));
}

void TestMailServers::abortKeepsTheTestBusyUntilTheTransferEnded()
{
    MailComputer pc;
    pc.addServer(QStringLiteral("Office"));
    // The window takes both addresses from the settings, so the test can send at once without
    // typing.
    pc.registry->writeString(QStringLiteral("Email"), QStringLiteral("FromEmailTest"),
                             QStringLiteral("a@example.test"));
    pc.registry->writeString(QStringLiteral("Email"), QStringLiteral("ToEmailTest"),
                             QStringLiteral("b@example.test"));
    // The transport now keeps the message waiting, which holds the transfer in progress long
    // enough to abort it.
    pc.transport.hold(true);
    TdgMailSendTest w(*pc.client, pc.prompt);
    w.show();
    auto* send = w.findChild<QPushButton*>(QStringLiteral("btnSendTest"));
    auto* abort = w.findChild<QPushButton*>(QStringLiteral("btnAbort"));
    QTest::mouseClick(send, Qt::LeftButton);
    // Abort is pressed only when the transfer has reached the transport; earlier there would be
    // nothing under way to stop.
    QVERIFY(waitFor([&] { return pc.transport.waiting(); }));
    QVERIFY(w.Busy());
    QVERIFY(!send->isEnabled());
    QVERIFY(abort->isEnabled());
    QTest::mouseClick(abort, Qt::LeftButton);
    // The abort is a request. The window stays busy until the transfer has really ended, and only
    // then are the buttons switched back.
    QVERIFY(waitFor([&] { return !w.Busy(); }));
    QVERIFY(w.LogLines().contains(QStringLiteral("Operation Aborted at users request")));
    QVERIFY(!w.Succeeded());
    QVERIFY(send->isEnabled());
    QVERIFY(!abort->isEnabled());
    // The aborted message must not have gone out after all.
    QCOMPARE(pc.transport.sent().size(), 0);
}

void TestMailServers::logKeepsItsNewestLines()
{
    QPlainTextEdit log;
    for (int i = 1; i <= 250; ++i)
        AddMailLogLine(&log, QStringLiteral("line %1").arg(i));
    const QStringList lines = log.toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), kMailLogLines + 1);
    QCOMPARE(lines.front(), QStringLiteral("line 50"));
    QCOMPARE(lines.back(), QStringLiteral("line 250"));
}

void TestMailServers::windowsShareNoAccelerator()
{
    MailComputer pc;
    pc.addServer(QStringLiteral("Office"));
    Wizard wiz(pc);
    TdgMailSendTest test(*pc.client, pc.prompt);
    test.show();
    QStringList clashes;
    // Each window is checked by itself, so the same letter may be used in both. The clashes are
    // collected first, so that a failure lists those of both windows.
    for (QWidget* w : std::initializer_list<QWidget*>{&wiz.w, &test})
        clashes << testsupport::MnemonicClashes(w);
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestMailServers)
#include "tst_mailservers.moc"
