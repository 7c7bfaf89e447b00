// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The send dialog through its controls, sending through the fake transport: the checks before a
// send, the message it builds, failure, Abort, the delivery record, and its editor mode.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

#include "mail/UdlgEmailSMTP.h"
#include "platform/mail/MailMessage.h"
#include "platform/ui/HtmlEditor.h"
#include "tests/mail/MailFixture.h"
#include "tests/support/Mnemonics.h"
#include "tests/support/SmtpPeer.h"
#include "ui_UdlgEmailSMTP.h"

using testsupport::MailComputer;
using testsupport::waitFor;

namespace {

// Test rig that owns a mail computer, the services handed to the dialog and the dialog itself. The
// dialog is declared after pc and services, so it is destroyed first, while the client and prompt
// it was given still exist. The delivery callback captures this, so a Sender must stay where it
// was built.
struct Sender {
    explicit Sender(TdlgEmailSMTP::Mode mode = TdlgEmailSMTP::Mode::Sending, bool withServer = true)
    {
        // Tests pass false when they want no server at all, or when they add their own row and it
        // has to be the only one.
        if (withServer)
            pc.addServer(QStringLiteral("Office"), QStringLiteral("mail.test"), 25);
        services.Client = pc.client.get();
        services.Prompt = &pc.prompt;
        services.CompanyName = QStringLiteral("Harbour Supplies");
        // The address is recorded before the failure is thrown, so logged shows the attempt even
        // when deliveryFailure makes it fail.
        services.LogDocumentDelivery = [this](const QString& to) {
            logged << to;
            if (!deliveryFailure.isEmpty())
                throw core::Error(deliveryFailure);
        };
        // The sender's name and address go into the registry before the dialog is built, so they
        // are there whether the constructor or LoadEmail reads them.
        pc.registry->writeString(QStringLiteral("Email"), QStringLiteral("FromName"),
                                 QStringLiteral("Pat Quinn"));
        pc.registry->writeString(QStringLiteral("Email"), QStringLiteral("FromEmail"),
                                 QStringLiteral("pat@harbour.test"));
        w = std::make_unique<TdlgEmailSMTP>(services, mode);
    }
    Ui::TdlgEmailSMTP& f() const { return w->Form(); }
    // Loads first and shows second, then runs the event loop once so that pending show and layout
    // events are handled before a test clicks or checks visibility.
    void show(const TEmailProperties& email = {})
    {
        w->LoadEmail(email);
        w->show();
        QApplication::processEvents();
    }
    void click(QPushButton* b) const { QTest::mouseClick(b, Qt::LeftButton); }
    // Only a QLineEdit is emptied first; in another kind of widget the keys add to what is there.
    // An empty text types nothing, so a line edit given "" ends up blank.
    void type(QWidget* field, const QString& text) const
    {
        if (auto* e = qobject_cast<QLineEdit*>(field))
            e->clear();
        QTest::keyClicks(field, text);
    }
    // Send Now and the wait for the transfer's end.
    void send() const
    {
        click(f().btnSendNow);
        // A QVERIFY in a helper returns from the helper only. If the wait times out the test is
        // marked as failed, but the calling test goes on to its next line.
        QVERIFY(waitFor([&] { return !w->Busy(); }));
    }

    MailComputer pc;
    TSendEmailServices services;
    std::unique_ptr<TdlgEmailSMTP> w;
    QStringList logged;
    QString deliveryFailure;
};

TEmailProperties invoiceEmail(const QStringList& attachments = {})
{
    // The display name is quoted in front of the address, so tests can tell the full To text from
    // the bare address used in the envelope. Attachments are one path a line; an empty list gives
    // an empty string.
    TEmailProperties e;
    e.ToAddress = QStringLiteral("\"Kim Ng\" <kim@example.test>");
    e.Subject = QStringLiteral("Invoice IN1001 From Harbour Supplies");
    e.Body = QStringLiteral("<html><head></head><body><p>Dear Kim, our invoice.</p></body></html>");
    e.Attachments = attachments.join(QLatin1Char('\n'));
    return e;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // If the file cannot be opened the path is still returned and nothing exists there. On success
    // the QFile closes as the function returns, so the bytes are on disk before the caller uses
    // the path.
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

} // namespace

// Qt Test runs each private slot as a test and calls it once for each row of the slot with the
// same name and the suffix _data. Every test builds its own Sender, so log lines, prompts and sent
// messages start empty each time.
class TestSendEmail : public QObject {
    Q_OBJECT

private slots:
    void fieldsAreCheckedBeforeAnythingConnects_data();
    void fieldsAreCheckedBeforeAnythingConnects();
    void sendsTheMessageAndRecordsTheDelivery_data();
    void sendsTheMessageAndRecordsTheDelivery();
    void aFailedSendKeepsTheDialogForAnotherTry();
    void abortKeepsTheDialogBusyUntilTheSendEnded();
    void aFailedDeliveryRecordIsNoFailedSend();
    void noServerStopsAfterTheCheck();
    void attachmentPreviewRefusals();
    void editorFormatsLinksAndSource();
    void editorModeSavesOrDiscards();
    void terminalServerHidesServersAndAttach();
    void anOldRowWithALoginInClearIsRefused();
    void abortStopsATransferToARealServer();
};

void TestSendEmail::fieldsAreCheckedBeforeAnythingConnects_data()
{
    // Each row spoils one field and leaves the other three valid, so the expected message can come
    // only from the check of that field. Fields of blanks count as empty.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    const QString body = QStringLiteral("<p>Hello</p>");
    QTest::newRow("no from") << ""
                             << "kim@example.test"
                             << "Hi" << body << "\"From\" email address cannot be left blank";
    QTest::newRow("from of blanks")
        << "   "
        << "kim@example.test"
        << "Hi" << body << "\"From\" email address cannot be left blank";
    QTest::newRow("no to") << "pat@harbour.test"
                           << " "
                           << "Hi" << body << "\"To\" email address cannot be left blank";
    QTest::newRow("no subject") << "pat@harbour.test"
                                << "kim@example.test"
                                << "  " << body << "Subject cannot be left blank";
    // The body here is not an empty string: it holds a paragraph with spaces. The check has to
    // look at the text and not at the length of the HTML.
    QTest::newRow("blank body") << "pat@harbour.test"
                                << "kim@example.test"
                                << "Hi"
                                << "<p>   </p>"
                                << "Email Body is blank";
}

void TestSendEmail::fieldsAreCheckedBeforeAnythingConnects()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QString, message);
    Sender s;
    s.show();
    // Showing the dialog fills in the address from the registry, so the row's value has to be set
    // after show() or the blank cases would test a valid sender.
    s.f().cboxFrmEmail->setCurrentText(from);
    s.type(s.f().edtTo, to);
    s.type(s.f().edtSubject, subject);
    s.w->SetHtml(body);
    s.click(s.f().btnSendNow);
    // The whole list is compared, so a second error after the first would fail the test too.
    QCOMPARE(s.pc.prompt.errors, QStringList{message});
    // The status panel, the log and the session count together show that the refusal came before
    // any part of the transfer began.
    QVERIFY(!s.f().pnlStatus->isVisible());
    QVERIFY(s.w->LogLines().isEmpty());
    QCOMPARE(s.pc.transport.sessionsOpened(), 0);
}

void TestSendEmail::sendsTheMessageAndRecordsTheDelivery_data()
{
    // The From header carries the company name when there is one, and falls back to the sender's
    // own name when that field is cleared.
    QTest::addColumn<QString>("company");
    QTest::addColumn<QByteArray>("fromHeader");
    QTest::newRow("company") << "Harbour Supplies"
                             << QByteArray("From: Harbour Supplies <pat@harbour.test>");
    QTest::newRow("company cleared") << "" << QByteArray("From: Pat Quinn <pat@harbour.test>");
}

void TestSendEmail::sendsTheMessageAndRecordsTheDelivery()
{
    QFETCH(QString, company);
    QFETCH(QByteArray, fromHeader);
    QTemporaryDir files;
    const QString pdf = writeFile(files, QStringLiteral("IN1001.pdf"), "%PDF-1.4 invoice");
    const QString sheet = writeFile(files, QStringLiteral("Prices.csv"), "a,b\r\n");
    Sender s;
    // Delivery recording is switched on for this dialog, since the test expects the callback to
    // have been called once.
    s.w->LogDelivery = true;
    s.show(invoiceEmail({pdf, sheet}));
    QCOMPARE(s.w->Attachments(), (QStringList{pdf, sheet}));
    QCOMPARE(s.f().cboxFrmEmail->currentText(), QStringLiteral("pat@harbour.test"));
    QCOMPARE(s.f().edtFromName->text(), QStringLiteral("Pat Quinn"));
    // type() clears the field before typing, so the row with an empty company removes the name the
    // dialog was given through its services.
    s.type(s.f().edtFromCompany, company);
    s.type(s.f().edtCC, QStringLiteral("office@harbour.test"));
    s.type(s.f().edtBCC, QStringLiteral("archive@harbour.test"));
    // The row's tag is part of the picture's name, so the second row does not overwrite the first
    // one's picture.
    testsupport::saveShot(*s.w, QStringLiteral("sendemail-") + QTest::currentDataTag());
    s.send();
    QCOMPARE(s.pc.prompt.errors, QStringList());
    QCOMPARE(s.w->result(), int(QDialog::Accepted));
    // contains() on a string list compares whole lines, so this text has to match the dialog's
    // line letter for letter.
    QVERIFY(s.w->LogLines().contains(
        QStringLiteral("Message Sent Successfuly. Updating Delivery Log")));
    QCOMPARE(s.w->LogLines().first(), QStringLiteral("Mail Server : mail.test:25"));
    // The delivery record gets the To text as entered, name and quotes included, while the
    // envelope below has the bare address.
    QCOMPARE(s.logged, QStringList{"\"Kim Ng\" <kim@example.test>"});
    const QList<mail::FakeTransport::Sent> sent = s.pc.transport.sent();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].envelopeFrom, QStringLiteral("pat@harbour.test"));
    // Recipients are expected in the order To, CC, BCC, and the comparison depends on that order.
    QCOMPARE(sent[0].envelopeRecipients,
             (QStringList{"kim@example.test", "office@harbour.test", "archive@harbour.test"}));
    const QByteArray bytes = sent[0].bytes;
    // The line end is part of the search, so extra text after the address would not pass. On
    // failure the first 600 bytes are printed, enough to see the headers.
    QVERIFY2(bytes.contains(fromHeader + "\r\n"), bytes.left(600).constData());
    // The blind copy address must be in the envelope, or it gets no mail, but nowhere in the
    // message, where the other recipients could read it.
    QVERIFY(!bytes.contains("archive@harbour.test"));
    QVERIFY(bytes.contains("IN1001.pdf"));
    // This checks the order and also that the second file is present: a missing name gives -1,
    // which is less than the position found for the first.
    QVERIFY(bytes.indexOf("IN1001.pdf") < bytes.indexOf("Prices.csv"));
    // The sender's fields are kept for the next message.
    QCOMPARE(s.pc.registry->readString(QStringLiteral("Email"), QStringLiteral("FromEmail"), {}),
             QStringLiteral("pat@harbour.test"));
}

void TestSendEmail::aFailedSendKeepsTheDialogForAnotherTry()
{
    Sender s;
    s.show(invoiceEmail());
    // The failure is set for the next send only, so the second send below goes through without
    // resetting anything.
    s.pc.transport.failNext(mail::MailError::Kind::Connection,
                            QStringLiteral("Could not connect to mail.test:25"));
    s.send();
    // The same cause is reported twice with different wording, once in the prompt and once in the
    // log.
    QCOMPARE(s.pc.prompt.errors, QStringList{"FAILED TO SEND : Could not connect to mail.test:25"});
    QVERIFY(s.w->isVisible());
    QVERIFY(s.f().pnlStatus->isVisible());
    QVERIFY(s.w->LogLines().contains(
        QStringLiteral("Failed To Send Message : Could not connect to mail.test:25")));
    QVERIFY(s.logged.isEmpty());
    QVERIFY(s.f().btnSendNow->isEnabled());
    QCOMPARE(s.f().edtSubject->text(), QStringLiteral("Invoice IN1001 From Harbour Supplies"));
    s.send();
    // The second send starts a new log. If the lines of the first attempt were kept, the search
    // for "Failed" on the next line would find them.
    QCOMPARE(s.w->LogLines().first(), QStringLiteral("Mail Server : mail.test:25"));
    QVERIFY(!s.w->LogLines().join(QLatin1Char('\n')).contains(QStringLiteral("Failed")));
    QCOMPARE(s.pc.transport.sent().size(), 1);
}

void TestSendEmail::abortKeepsTheDialogBusyUntilTheSendEnded()
{
    Sender s;
    s.show(invoiceEmail());
    // The hold has to be set before the click, otherwise the fake transport could finish before
    // the busy state is checked.
    s.pc.transport.hold(true);
    s.click(s.f().btnSendNow);
    // Waiting until the transport is held means that Abort meets a send already under way and not
    // one that has yet to start.
    QVERIFY(waitFor([&] { return s.pc.transport.waiting(); }));
    QVERIFY(s.f().btnAbort->isEnabled());
    QVERIFY(!s.f().btnSendNow->isEnabled());
    QVERIFY(!s.f().btnClose->isEnabled());
    testsupport::saveShot(*s.w, QStringLiteral("sendemail-busy"));
    s.click(s.f().btnAbort);
    // Until the transfer has really stopped the dialog cannot be closed or used again.
    QVERIFY(s.w->Busy());
    QVERIFY(!s.f().btnSendNow->isEnabled());
    // Escape normally rejects a QDialog, so this shows that the dialog also refuses that way out
    // while it is busy.
    QTest::keyClick(s.w.get(), Qt::Key_Escape);
    QVERIFY(s.w->isVisible());
    QVERIFY(waitFor([&] { return !s.w->Busy(); }));
    QVERIFY(s.w->LogLines().contains(QStringLiteral("Operation Aborted at users request")));
    // An abort the user asked for is written to the log only; it is not shown as an error.
    QCOMPARE(s.pc.prompt.errors, QStringList());
    QVERIFY(s.f().btnSendNow->isEnabled());
    QVERIFY(!s.f().btnAbort->isEnabled());
    QCOMPARE(s.pc.transport.sent().size(), 0);
    QVERIFY(s.logged.isEmpty());
}

void TestSendEmail::aFailedDeliveryRecordIsNoFailedSend()
{
    Sender s;
    s.w->LogDelivery = true;
    // A non-empty text makes the callback in Sender throw after the transport has taken the
    // message.
    s.deliveryFailure = QStringLiteral("Cannot Save. Record was changed or deleted by another "
                                       "network user. Click Cancel to view changes");
    s.show(invoiceEmail());
    s.send();
    QCOMPARE(s.pc.transport.sent().size(), 1);
    QCOMPARE(s.pc.prompt.errors, QStringList());
    // The text comes as a notice and not in the errors list, and the dialog still closes as
    // accepted. Keeping it open as after a failed send would invite the user to send the same
    // message twice.
    QCOMPARE(s.pc.prompt.shown,
             QStringList{"The message was sent, but the document could not be marked as "
                         "e-mailed : " +
                         s.deliveryFailure});
    QCOMPARE(s.w->result(), int(QDialog::Accepted));
}

void TestSendEmail::noServerStopsAfterTheCheck()
{
    Sender s(TdlgEmailSMTP::Mode::Sending, false);
    // The message is complete, so the field checks pass and the missing server is what stops the
    // send.
    s.show(invoiceEmail());
    s.click(s.f().btnSendNow);
    QCOMPARE(s.pc.prompt.errors, QStringList{"Mail Server not defined or selected. Define your "
                                             "mail servers and select your default mail server"});
    QCOMPARE(s.pc.serversShown, 1);
    QVERIFY(!s.f().pnlStatus->isVisible());
    QCOMPARE(s.pc.transport.sessionsOpened(), 0);
}

void TestSendEmail::attachmentPreviewRefusals()
{
    QTemporaryDir files;
    Sender s;
    s.show();
    s.click(s.f().btnOpen);
    // Loading again replaces the empty list with a path in the temporary folder where no file was
    // ever written.
    s.w->LoadEmail(invoiceEmail({files.filePath(QStringLiteral("gone.pdf"))}));
    s.click(s.f().btnOpen);
    QCOMPARE(s.pc.prompt.errors, (QStringList{"There are no attachments to preview",
                                              "Could not find the selected file attachment"}));
    // Open and Delete work on the selected row, so the first attachment has to be selected without
    // the user clicking it.
    QCOMPARE(s.f().ListBoxAttachments->currentRow(), 0);
    // A file that has gone can still be taken off the list.
    s.click(s.f().btnDelete);
    QCOMPARE(s.w->Attachments(), QStringList());
}

void TestSendEmail::editorFormatsLinksAndSource()
{
    Sender s;
    s.show();
    ui::HtmlEditor* editor = s.w->Editor();
    QTextEdit* text = editor->textEdit();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("Pay online"));
    // Font size, family and link apply to the selection, so the whole text is selected before any
    // of them is used.
    text->selectAll();
    editor->applyFontSize(QStringLiteral("14px"));
    editor->applyFontFamily(QStringLiteral("Liberation Serif"));
    s.click(s.f().btnInsertLink);
    QVERIFY(!s.f().edtURL->isReadOnly());
    QCOMPARE(s.f().edtURL->text(), QStringLiteral("http://"));
    QTest::keyClicks(s.f().edtURL, QStringLiteral("pay.example.test/in1001"));
    // Return applies the link to the selected text, then empties the address field and locks it
    // again.
    QTest::keyClick(s.f().edtURL, Qt::Key_Return);
    QVERIFY(s.f().edtURL->isReadOnly());
    QVERIFY(s.f().edtURL->text().isEmpty());
    const QString html = s.w->Html();
    QVERIFY2(html.contains(QStringLiteral("href=\"http://pay.example.test/in1001\"")),
             qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("font-size:14px")));
    QVERIFY(html.contains(QStringLiteral("Liberation Serif")));
    // The source page shows the body; what is typed there comes back to the editor.
    s.f().chkShowSource->setChecked(true);
    // Changing the page is what moves the body: into the source on the way in, and back into the
    // editor on the way out.
    s.f().pgcBody->setCurrentWidget(s.f().tshtHTML);
    QVERIFY(s.f().re_HTML->toPlainText().contains(QStringLiteral("Pay online")));
    s.f().re_HTML->setPlainText(QStringLiteral("<html><body><p>Edited source</p></body></html>"));
    s.f().pgcBody->setCurrentWidget(s.f().tshtMessage);
    QCOMPARE(text->toPlainText(), QStringLiteral("Edited source"));
    s.f().chkShowSource->setChecked(false);
    QVERIFY(!s.f().pgcBody->isTabVisible(s.f().pgcBody->indexOf(s.f().tshtHTML)));
}

void TestSendEmail::editorModeSavesOrDiscards()
{
    Sender s(TdlgEmailSMTP::Mode::Editor);
    // The title is used again in lower case in the question asked on closing, so "Cover Page" here
    // becomes "the cover page" there.
    s.w->setWindowTitle(QStringLiteral("Cover Page"));
    s.w->SetHtml(QStringLiteral("<p>Dear %ContactName%,</p>"));
    s.w->show();
    QApplication::processEvents();
    QVERIFY(!s.f().pnlHeader->isVisible());
    QVERIFY(!s.f().btnSendNow->isVisible());
    QVERIFY(!s.f().btnPaypal->isVisible());
    // Any clashes are joined into the failure message, one a line, so that a failing run names
    // them.
    const QStringList clashes = testsupport::MnemonicClashes(s.w.get());
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    testsupport::saveShot(*s.w, QStringLiteral("sendemail-editor"));
    // The actions are looked up by object name, so renaming one gives a null pointer here. The
    // check below tests both pointers before it uses save.
    QAction* close = s.w->findChild<QAction*>(QStringLiteral("aCloseEditor"));
    QAction* save = s.w->findChild<QAction*>(QStringLiteral("aSave"));
    QVERIFY(close && save && save->isVisible());
    // The answer has to be queued before the action runs, because the question is asked inside
    // trigger(). No keeps the window open.
    s.pc.prompt.answer(ui::Answer::No);
    close->trigger();
    QVERIFY(s.w->isVisible());
    QCOMPARE(s.pc.prompt.asked, QStringList{"Discard any changes made to the cover page ?"});
    QTextEdit* text = s.w->Editor()->textEdit();
    // The cursor goes to the end so that the typed words follow the comma; the last check expects
    // them there, with the placeholder unchanged.
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral(" thank you"));
    save->trigger();
    QCOMPARE(s.w->result(), int(QDialog::Accepted));
    QVERIFY(s.w->Html().contains(QStringLiteral("Dear %ContactName%, thank you")));
}

void TestSendEmail::terminalServerHidesServersAndAttach()
{
    QTemporaryDir files;
    const QString pdf = writeFile(files, QStringLiteral("IN1001.pdf"), "%PDF-1.4");
    Sender s;
    s.services.TerminalServerMode = true;
    // A server callback is supplied on purpose, so the button is hidden because of the terminal
    // server mode and not for want of something to call.
    s.services.MailServers = [] {};
    // The mode was changed after Sender built its dialog, so a second dialog is made from the
    // changed services and replaces the first.
    s.w = std::make_unique<TdlgEmailSMTP>(s.services, TdlgEmailSMTP::Mode::Sending);
    s.show(invoiceEmail({pdf}));
    QVERIFY(!s.f().btnMailServers->isVisible());
    QVERIFY(!s.f().btnAttach->isVisible());
    QVERIFY(s.f().btnDelete->isVisible());
    s.send();
    QCOMPARE(s.pc.transport.sent().size(), 1);
    // Hiding the Attach button stops new files only; one that came with the loaded message is
    // still sent.
    QVERIFY(s.pc.transport.sent()[0].bytes.contains("IN1001.pdf"));
}

// A row stored by an earlier version, with a login and no TLS: the send is refused before
// anything connects.
void TestSendEmail::anOldRowWithALoginInClearIsRefused()
{
    // No server is added, so the row inserted next is the only one the dialog can use.
    Sender s(TdlgEmailSMTP::Mode::Sending, false);
    s.pc.client->AdministorSession().execute(
        QStringLiteral("INSERT INTO \"MailServers\" (\"ID\", \"DisplayName\", \"HostName\", "
                       "\"Port\", \"AuthType\", \"UseTLS\", \"UserName\") VALUES "
                       "('OLDROW', 'Old', 'mail.test', 25, 2, 0, 'me')"));
    // The row went in through SQL, behind the table object, which has to read its rows again
    // before the dialog can find it.
    s.pc.client->tMailServers().refresh();
    s.show(invoiceEmail());
    s.click(s.f().btnSendNow);
    // QCOMPARE leaves the test when the size is wrong, so front() below is never called on an
    // empty list.
    QCOMPARE(s.pc.prompt.errors.size(), 1);
    QVERIFY2(s.pc.prompt.errors.front().startsWith(QStringLiteral("FAILED TO SEND : ")) &&
                 s.pc.prompt.errors.front().contains(QStringLiteral("clear text")),
             qPrintable(s.pc.prompt.errors.front()));
    // Checked straight after the click with no wait: the refusal comes at once and no transfer is
    // left running.
    QVERIFY(!s.w->Busy());
    QCOMPARE(s.pc.transport.sessionsOpened(), 0);
}

// Abort through the real transport, with a server that stops reading the message: the dialog
// is busy until the transfer has ended, then ready for another try.
void TestSendEmail::abortStopsATransferToARealServer()
{
    SmtpPeer peer;
    QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
    QTemporaryDir files;
    // 8 << 20 is 8,388,608 bytes, meant to be too much for the socket buffers to swallow, so that
    // the transfer is still going when the server stops reading.
    const QString big = writeFile(files, QStringLiteral("Catalogue.pdf"), QByteArray(8 << 20, 'z'));
    Sender s(TdlgEmailSMTP::Mode::Sending, false);
    s.pc.addServer(QStringLiteral("Stalling"), QStringLiteral("127.0.0.1"),
                   peer.port(QStringLiteral("stall")));
    mail::CurlTransport curl;
    // Replaces the fake transport with the real one, so this send opens a socket to the local
    // peer.
    SetMailTransport(&curl);
    s.show(invoiceEmail({big}));
    s.click(s.f().btnSendNow);
    QVERIFY(s.w->Busy());
    // Gives the transfer time to connect and get stuck in the message. The dialog must still be
    // busy afterwards, or Abort would have nothing to stop.
    QTest::qWait(700);
    QVERIFY(s.w->Busy());
    QElapsedTimer t;
    t.start();
    s.click(s.f().btnAbort);
    QVERIFY(waitFor([&] { return !s.w->Busy(); }));
    // The limit is what shows that Abort ended the transfer; a much later end could just as well
    // be a timeout.
    QVERIFY2(t.elapsed() < 3000, "the transfer went on after Abort");
    QVERIFY(s.w->LogLines().contains(QStringLiteral("Operation Aborted at users request")));
    QCOMPARE(s.pc.prompt.errors, QStringList());
    QVERIFY(s.f().btnSendNow->isEnabled());
    QVERIFY(s.w->isVisible());
}

QTEST_MAIN(TestSendEmail)
#include "tst_sendemail.moc"
