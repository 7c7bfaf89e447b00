// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// E-mail as the program wires it: Email in the document window opens the send dialog with the
// invoice's PDF, which goes through a real SMTP server on loopback (STARTTLS and a login), and
// the invoice is marked as e-mailed.
#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include "app/UMailCommands.h"
#include "app/UMainCommands.h"
#include "app/UfrmMain.h"
#include "company/UdmodClient.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "mail/UdgMailSendTest.h"
#include "mail/UdgMailServers.h"
#include "mail/UdlgEmailSMTP.h"
#include "platform/db/Datasets.h"
#include "platform/db/Session.h"
#include "platform/mail/Transport.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/ui/LookupComboBox.h"
#include "records/UDocOperations.h"
#include "records/UdgDocument.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecordLists.h"
#include "records/UdmodRecords.h"
#include "tests/support/CompanyFixture.h"
#include "tests/support/SmtpPeer.h"
#include "ui_UdlgEmailSMTP.h"

namespace {

// The real transport, trusting the peer's own certificate authority as a test may.
class PeerTransport : public mail::Transport {
public:
    explicit PeerTransport(QString caFile)
        : caFile_(std::move(caFile))
    {}
    // Only caFile is changed, and on a copy. Host, port, login and TLS mode reach the curl
    // transport just as the program put them together, so the session still depends on the
    // program's own choices.
    std::unique_ptr<mail::SmtpSession> open(const mail::SmtpSettings& settings,
                                            const mail::SessionOptions& options) override
    {
        mail::SmtpSettings s = settings;
        s.caFile = caFile_;
        return curl_.open(s, options);
    }

private:
    QString caFile_;
    mail::CurlTransport curl_;
};

// The "-" sends the text to standard output, from where it is read. A program that can't be
// started, takes over 30 seconds or exits with an error gives a fixed marker. The marker holds no
// document number, so the caller's search in it fails.
QString pdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("(pdftotext failed)");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// toHex writes lower-case digits, so the digest reported by the peer has to be lower case too for
// the comparison to hold.
QByteArray sha256Of(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

} // namespace

// A command that opens a modal window doesn't return until that window closes. The test therefore
// drives the windows from a timer and checks afterwards: first what the dialogs showed, then what
// the peer received, and last the stored row.
class TestMailRoute : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Zolvo 13")); }

    void documentWindowEmailsTheInvoiceThroughTheServer()
    {
        // Declared first, so that it outlives the window and the transport that talk to it. A peer
        // that can't start ends the test here with its own error text.
        SmtpPeer peer;
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        c.seedDocumentTypes();
        c.main->SetApplicationFolder(QStringLiteral(ZOLVO_PROGRAM_FOLDER));
        TdmodClient client(c.main->AdminFolder(), settings::InstallationSettings(), c.prompt);
        TfrmMain window(false, c.prompt);
        window.SetDataModules(client, *c.main, *c.module);
        // Built in the order of dependence: docs takes the window, operations takes docs, records
        // and lists take those. Destruction runs backwards, so none of them outlives what it was
        // built on.
        TdmodDocData docs{*c.module, c.prompt, window};
        TDocOperations operations{docs, *c.main, c.prompt, window};
        TdmodRecords records{*c.module, docs};
        TdmodRecordLists lists{*c.module, docs, operations};
        WireRecordCommands(window, records);
        WireWindowCommands(window, {records, lists, operations, *c.main, &client, {}});
        WireMailCommands(window, client, *c.main, *c.module, operations, c.prompt);
        window.CurrentConnection = c.connection();
        window.CurrentUser = c.module->CurrentUser;
        window.UpdateMainWindowState();
        PeerTransport transport(peer.caFile());
        SetMailTransport(&transport);
        // The transport was handed over as a plain pointer to a local object. The guard takes it
        // back on every way out, including a failed check that returns early, and, being declared
        // later, it runs before the transport is destroyed.
        const auto restore = qScopeGuard([] { SetMailTransport(nullptr); });

        // This computer's one server: STARTTLS required, with a login.
        db::Table& servers = client.tMailServers();
        servers.append();
        servers.setValue(QStringLiteral("DisplayName"), QStringLiteral("Loopback"));
        servers.setValue(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        servers.setValue(QStringLiteral("Port"), peer.port(QStringLiteral("starttls_required")));
        servers.setValue(QStringLiteral("AuthType"), 2);
        servers.setValue(QStringLiteral("UseTLS"), 3);
        servers.setValue(QStringLiteral("UserName"), peer.user());
        servers.setValue(QStringLiteral("Password"), peer.password());
        servers.post();
        // The sender's address is a setting of its own and not part of the server row. It must
        // come back as mail_from in the message that the peer received.
        c.main->RegSettings().writeString(QStringLiteral("Email"), QStringLiteral("FromEmail"),
                                          QStringLiteral("accounts@harbour.test"));

        c.module->dbMainSession().execute(
            QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", "
                           "\"Email\") VALUES ('C1', 1, 'Kim Ng', 'kim@example.test')"));
        c.module->dbMainSession().execute(
            QStringLiteral("UPDATE \"DocTypes\" SET \"EmailBodyHTML\" = '<p>Dear "
                           "%CustomerName%, our invoice %DocNumber% is attached.</p>' WHERE "
                           "\"ID\" = 1"));

        // The new invoice's window with its customer, its Email, and the send dialog that it
        // opens.
        QString attachment;
        QString to;
        // The steps done so far, which the timer uses as its state. A full run leaves
        // "document,send,sent" in that order.
        QStringList seen;
        QTimer poll;
        poll.setInterval(20);
        // Ticks inside the event loop of whichever window is modal. The document window gets its
        // recipient and a queued E-mail click, the send dialog its blind copy and a queued Send
        // click. When the document window is on top again after the sending, it is closed and
        // RunCommand can return.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* doc = qobject_cast<TdgDocument*>(w)) {
                if (seen.contains(QStringLiteral("sent"))) {
                    // The qualified call runs QDialog's own done and goes past an override in the
                    // document window.
                    doc->QDialog::done(QDialog::Rejected);
                } else if (!seen.contains(QStringLiteral("document"))) {
                    seen << QStringLiteral("document");
                    QVERIFY(doc->lkupRecipients->match(QStringLiteral("Kim")));
                    // A click made right here would run the send dialog inside this handler. From
                    // a single shot the handler returns first and the poll goes on ticking. The
                    // button is the context object, so the click is dropped if the button is gone.
                    QTimer::singleShot(0, doc->btnEmail,
                                       [doc] { QTest::mouseClick(doc->btnEmail, Qt::LeftButton); });
                }
            } else if (auto* send = qobject_cast<TdlgEmailSMTP*>(w)) {
                if (seen.contains(QStringLiteral("send")))
                    return;
                seen << QStringLiteral("send");
                // value(0) gives an empty string when nothing is attached, where an index would go
                // out of range.
                attachment = send->Attachments().value(0);
                to = send->Form().edtTo->text();
                send->Form().edtBCC->setText(QStringLiteral("archive@harbour.test"));
                QTimer::singleShot(0, send, [send, &seen] {
                    QTest::mouseClick(send->Form().btnSendNow, Qt::LeftButton);
                    // Noted only when the click has returned, so the poll doesn't close the
                    // document window while the click is still being handled.
                    seen << QStringLiteral("sent");
                });
            }
        });
        poll.start();
        // A way out for a stuck run: after 20 seconds the modal window then on top, if there is
        // one, is rejected. It fires once.
        QTimer::singleShot(20000, [&] {
            if (QWidget* w = QApplication::activeModalWidget())
                static_cast<QDialog*>(w)->QDialog::done(QDialog::Rejected);
        });
        window.RunCommand(QStringLiteral("actNewInvoice"));
        poll.stop();
        QCOMPARE(c.prompt.errors.join(QLatin1Char('|')), QString());
        QCOMPARE(seen.join(QLatin1Char(',')), QStringLiteral("document,send,sent"));
        QVERIFY(seen.contains(QStringLiteral("sent")));

        QVERIFY2(to.contains(QStringLiteral("<kim@example.test>")), qPrintable(to));
        const QList<QJsonObject> messages = peer.messages();
        QCOMPARE(messages.size(), 1);
        const QJsonObject m = messages.front();
        QVERIFY(m[QStringLiteral("tls")].toBool());
        QCOMPARE(m[QStringLiteral("auth")].toString(), QStringLiteral("LOGIN"));
        QCOMPARE(m[QStringLiteral("mail_from")].toString(),
                 QStringLiteral("accounts@harbour.test"));
        QCOMPARE(m[QStringLiteral("rcpt_tos")].toArray().size(), 2);
        QVERIFY(!m[QStringLiteral("headers")].toObject().contains(QStringLiteral("bcc")));
        const QString docNo = docs.CurrentDocument.DocNo;
        // The number is given by the program, so it is read back. It must not be empty, because a
        // search for an empty string succeeds in any text and the checks below would prove
        // nothing.
        QVERIFY(!docNo.isEmpty());
        QVERIFY(
            m[QStringLiteral("headers")].toObject()[QStringLiteral("subject")].toString().contains(
                docNo));
        const QJsonArray parts = m[QStringLiteral("parts")].toArray();
        // The body comes first and the PDF second. The size is checked before either is indexed.
        QCOMPARE(parts.size(), 2);
        QVERIFY(parts[0].toObject()[QStringLiteral("text")].toString().contains(
            QStringLiteral("Dear Kim Ng, our invoice %1 is attached.").arg(docNo)));
        const QJsonObject pdf = parts[1].toObject();
        QCOMPARE(pdf[QStringLiteral("type")].toString(), QStringLiteral("application/pdf"));
        QCOMPARE(pdf[QStringLiteral("filename")].toString(), QFileInfo(attachment).fileName());
        // The bytes the server received are the invoice's PDF, whose text names the invoice.
        QCOMPARE(pdf[QStringLiteral("sha256")].toString().toLatin1(), sha256Of(attachment));
        QVERIFY(pdfText(attachment).contains(docNo));

        // Read from the table and not from docs, so that the check covers what was stored.
        const QVariant status = c.module->dbMainSession().selectValue(
            QStringLiteral("SELECT \"DeliveryStatusID\" FROM \"DocMain\" WHERE \"ID\" = ?"),
            {docs.CurrentDocument.DocID});
        QCOMPARE(status.toInt(), 20);
    }
};

QTEST_MAIN(TestMailRoute)
#include "tst_mailroute.moc"
