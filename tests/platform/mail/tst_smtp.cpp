// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The SMTP transport against a real server on loopback: TLS modes, certificates,
// authentication, refusals, time-outs, abort, and the message as the server received it.
#include <atomic>
#include <thread>

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "platform/mail/Transport.h"
#include "tests/support/SmtpPeer.h"

using namespace mail;
using Kind = MailError::Kind;

// Sends real messages through the curl transport to a test server on loopback and checks both
// ends: the error kind and words the caller gets, and what the server recorded. Most tests build
// settings for one kind of server, pass them with a message to a helper that reduces the outcome
// to an int, and then compare the server's message count with the count taken beforehand. Tests
// that need a session to outlive one message, or to be aborted from another thread, open the
// transport themselves. The server is started once and keeps its messages across tests, so counts
// are compared relatively.
Q_DECLARE_METATYPE(mail::MailError::Kind)

namespace {

// Shares an int with MailError::Kind values cast to int, so it has to stay different from every
// one of them.
const int kOk = -1; // "no error" in the tables' expected kind column

// Returns a fresh, valid message with a single recipient. Tests change just the part they are
// about, so a failure points at that part.
MailMessage simpleMessage()
{
    MailMessage m;
    m.from = {QStringLiteral("Shop"), QStringLiteral("shop@example.com")};
    m.to = {{QString(), QStringLiteral("alice@example.com")}};
    m.subject = QStringLiteral("Hello");
    m.htmlBody = QStringLiteral("<html><body><p>Hi</p></body></html>");
    return m;
}

// Returns the SHA-256 of the data in hex, or an empty array if the file cannot be opened. The sum
// is taken from the bytes in memory, and the file is opened without text translation, so line ends
// in the data reach the disk unchanged.
QByteArray writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(data);
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

} // namespace

class TestSmtp : public QObject {
    Q_OBJECT

private:
    // Created in initTestCase and shared by all tests. Each kind of server has its own port,
    // looked up by name in settings().
    std::unique_ptr<SmtpPeer> peer_;
    // Status lines of the current test or table row, filled by the callback from options() and
    // emptied by init().
    QStringList status_;

    // Credentials are filled in even with authType 0, so that case also shows that a stored
    // password alone does not lead to a login. The peer's own CA file is set so that its
    // certificates can be verified.
    SmtpSettings settings(const QString& kind, int useTls, int authType = 0) const
    {
        SmtpSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = peer_->port(kind);
        s.useTls = useTls;
        s.authType = authType;
        s.userName = peer_->user();
        s.password = peer_->password();
        s.caFile = peer_->caFile();
        // The two time-outs add up to 4.5 seconds, which stays under the 5 seconds that
        // serverWithoutService allows.
        s.connectTimeoutMs = 3000;
        s.responseTimeoutMs = 1500;
        return s;
    }

    // The callback captures this, so a session opened with these options must not outlive the test
    // object.
    SessionOptions options(bool allowFailures = false)
    {
        SessionOptions o;
        o.status = [this](const QString& line) { status_.append(line); };
        o.allowRecipientFailures = allowFailures;
        return o;
    }

    // Sends one message; the kind of the error, or kOk.
    int sendOne(const SmtpSettings& s, const MailMessage& m, QString* text = nullptr,
                SendResult* result = nullptr, bool allowFailures = false)
    {
        // Declared outside the try block and before the session, so the session is destroyed
        // first. Every call opens a new connection.
        CurlTransport transport;
        try {
            auto session = transport.open(s, options(allowFailures));
            SendResult r = session->send(m);
            // Closing inside the try block means an error on closing counts as a failed send as
            // well.
            session->close();
            if (result)
                *result = r;
            return kOk;
        } catch (const MailError& e) {
            // The text is written only on failure and the result only on success; the other one
            // keeps what the caller put in it.
            if (text)
                *text = e.message();
            return static_cast<int>(e.kind());
        }
    }

private slots:
    void initTestCase()
    {
        peer_ = std::make_unique<SmtpPeer>();
        // If the server did not start, failing here makes Qt Test skip the tests instead of
        // letting each one fail on its own.
        QVERIFY2(peer_->isRunning(), qPrintable(peer_->error()));
    }
    void init() { status_.clear(); }

    // Stored UseTLS against each kind of server: 0 none, 1 implicit, 2 STARTTLS when offered,
    // 3 STARTTLS required.
    void tlsModes_data()
    {
        QTest::addColumn<int>("useTls");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("encrypted");
        // Cast to int so that these kinds fit the same column as kOk.
        const int tls = static_cast<int>(Kind::Tls);
        const int conn = static_cast<int>(Kind::Connection);
        const int refused = static_cast<int>(Kind::Refused);
        QTest::newRow("none/plain") << 0 << "plain" << kOk << false;
        QTest::newRow("none/starttls") << 0 << "starttls" << kOk << false;
        // This server answers and turns the unencrypted client away, so the error is a refusal and
        // not a connection failure.
        QTest::newRow("none/starttls required") << 0 << "starttls_required" << refused << false;
        // The client waits for a greeting in plain text while the server waits for a TLS
        // handshake, so no SMTP reply arrives. Modes 2 and 3 end the same way, since they also
        // begin in plain text.
        QTest::newRow("none/implicit") << 0 << "implicit" << conn << false;
        // The reverse case: the client starts a handshake and a plain text server cannot complete
        // it, hence a TLS error.
        QTest::newRow("implicit/plain") << 1 << "plain" << tls << false;
        QTest::newRow("implicit/starttls") << 1 << "starttls" << tls << false;
        QTest::newRow("implicit/starttls required") << 1 << "starttls_required" << tls << false;
        QTest::newRow("implicit/implicit") << 1 << "implicit" << kOk << true;
        // Mode 2 falls back to an unencrypted connection when STARTTLS is not offered. Mode 3
        // against the same server fails with a TLS error.
        QTest::newRow("offered/plain") << 2 << "plain" << kOk << false;
        QTest::newRow("offered/starttls") << 2 << "starttls" << kOk << true;
        QTest::newRow("offered/starttls required") << 2 << "starttls_required" << kOk << true;
        QTest::newRow("offered/implicit") << 2 << "implicit" << conn << false;
        QTest::newRow("required/plain") << 3 << "plain" << tls << false;
        QTest::newRow("required/starttls") << 3 << "starttls" << kOk << true;
        QTest::newRow("required/starttls required") << 3 << "starttls_required" << kOk << true;
        QTest::newRow("required/implicit") << 3 << "implicit" << conn << false;
    }
    void tlsModes()
    {
        QFETCH(int, useTls);
        QFETCH(QString, server);
        QFETCH(int, expected);
        QFETCH(bool, encrypted);
        int before = peer_->messageCount();
        QString error;
        QCOMPARE(sendOne(settings(server, useTls), simpleMessage(), &error), expected);
        // A failed attempt must leave no message behind, and its text must mention the reply
        // whatever the kind of error. The encrypted column has no meaning in these rows.
        if (expected != kOk) {
            QCOMPARE(peer_->messageCount(), before);
            QVERIFY2(error.contains(QStringLiteral("reply")), qPrintable(error));
            return;
        }
        QCOMPARE(peer_->messageCount(), before + 1);
        // The server's own record is used, so a session that silently stayed in plain text would
        // be noticed.
        QCOMPARE(peer_->messages().last()[QStringLiteral("tls")].toBool(), encrypted);
    }

    void certificateRefused_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown CA") << "stranger"
                                    << "certificate";
        QTest::newRow("wrong host name") << "wronghost"
                                         << "host name";
    }
    // Both faults give the same error kind, so only the words in the message tell an unknown
    // issuer from a wrong host name. Implicit TLS is used, which puts the certificate check before
    // any SMTP command.
    void certificateRefused()
    {
        QFETCH(QString, server);
        QFETCH(QString, reason);
        int before = peer_->messageCount();
        QString error;
        QCOMPARE(sendOne(settings(server, 1), simpleMessage(), &error), int(Kind::Tls));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(peer_->messageCount(), before);
    }

    void authentication_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("useTls");
        QTest::addColumn<int>("authType");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("mechanism"); // as the server saw it, or the error's words
        // Replaces the peer's password in the settings, so it has to be the one the peer accepts.
        const QString good = QStringLiteral("s3cret pass");
        const int auth = static_cast<int>(Kind::Auth);
        // An empty mechanism means the server must have seen no login at all.
        QTest::newRow("none") << "starttls" << 3 << 0 << good << kOk << "";
        QTest::newRow("plain") << "starttls" << 3 << 1 << good << kOk << "PLAIN";
        QTest::newRow("login") << "starttls" << 3 << 2 << good << kOk << "LOGIN";
        // The star stands for any mechanism: the client may choose, but it must log in with
        // something.
        QTest::newRow("autoselect") << "starttls" << 3 << 6 << good << kOk << "*";
        QTest::newRow("implicit login") << "implicit" << 1 << 2 << good << kOk << "LOGIN";
        QTest::newRow("535") << "starttls" << 3 << 2 << "wrong" << auth << "535";
        // Two different causes of the same error kind: here AUTH is offered without the wanted
        // mechanism, in the next row it is not offered at all. The expected words keep them apart.
        QTest::newRow("server without LOGIN")
            << "nologin" << 3 << 2 << good << auth << "does not offer LOGIN";
        QTest::newRow("server without AUTH")
            << "noauth" << 3 << 2 << good << auth << "offers no authentication";
        // Optional STARTTLS turns mandatory once credentials are to be sent.
        QTest::newRow("no STARTTLS to protect the password")
            << "plain" << 2 << 2 << good << int(Kind::Tls) << "STARTTLS";
        // With mode 0 the settings themselves rule out a protected login, so the error kind is
        // Settings. The same server accepts mode 0 in tlsModes, where no login is asked for.
        QTest::newRow("without TLS")
            << "plain" << 0 << 2 << good << int(Kind::Settings) << "clear text";
    }
    void authentication()
    {
        QFETCH(QString, server);
        QFETCH(int, useTls);
        QFETCH(int, authType);
        QFETCH(QString, password);
        QFETCH(int, expected);
        QFETCH(QString, mechanism);
        SmtpSettings s = settings(server, useTls, authType);
        s.password = password;
        int before = peer_->messageCount();
        QString error;
        QCOMPARE(sendOne(s, simpleMessage(), &error), expected);
        // Runs before the outcome is looked at, so failed logins are covered too. The password
        // must not show up in the status lines, neither as typed nor in Base64, the form in which
        // LOGIN sends it.
        for (const QString& line : std::as_const(status_)) {
            QVERIFY2(!line.contains(password), qPrintable(line));
            QVERIFY2(!line.contains(QString::fromLatin1(password.toUtf8().toBase64())),
                     qPrintable(line));
            QVERIFY2(!line.contains(QString::fromLatin1(
                         ("\0" + s.userName.toUtf8() + '\0' + password.toUtf8()).toBase64())),
                     qPrintable(line));
        }
        // In failing rows the mechanism column holds words expected in the error text.
        if (expected != kOk) {
            QVERIFY2(error.contains(mechanism), qPrintable(error));
            QCOMPARE(peer_->messageCount(), before);
            return;
        }
        QCOMPARE(peer_->messageCount(), before + 1);
        QJsonValue seen = peer_->messages().last()[QStringLiteral("auth")];
        if (mechanism.isEmpty())
            QVERIFY(seen.isNull());
        else if (mechanism == QStringLiteral("*"))
            QVERIFY(!seen.toString().isEmpty());
        else
            QCOMPARE(seen.toString(), mechanism);
    }

    void recipientRefused()
    {
        // The refused address sits between two good ones, in the order To, Cc, Bcc, which gives
        // the indexes checked below.
        MailMessage m = simpleMessage();
        m.cc = {{QString(), QStringLiteral("nobody@example.com")}};
        m.bcc = {{QString(), QStringLiteral("carol@example.com")}};
        int before = peer_->messageCount();
        QString error;
        // By default a refused recipient stops the message for everyone.
        QCOMPARE(sendOne(settings(QStringLiteral("plain"), 0), m, &error), int(Kind::Refused));
        QVERIFY2(error.contains(QStringLiteral("nobody@example.com")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("550 5.1.1 No such user here")), qPrintable(error));
        QCOMPARE(peer_->messageCount(), before);

        SendResult result;
        // The same message with recipient failures allowed: the send succeeds and the refusal is
        // reported in the result instead of as an exception.
        QCOMPARE(sendOne(settings(QStringLiteral("plain"), 0), m, &error, &result, true), kOk);
        QCOMPARE(result.refused(), QStringList{QStringLiteral("nobody@example.com")});
        // The result lists all three recipients, refused or not. Index 1 is the Cc address with
        // 550, and index 2 the Bcc address with 250.
        QCOMPARE(result.recipients.size(), 3);
        QCOMPARE(result.recipients.at(1).code, 550);
        QCOMPARE(result.recipients.at(2).code, 250);
        QVERIFY(result.lastReply.startsWith(QStringLiteral("250 OK queued")));
        QCOMPARE(peer_->messageCount(), before + 1);
        // The server kept just the two recipients it accepted.
        QCOMPARE(peer_->messages().last()[QStringLiteral("rcpt_tos")].toArray().size(), 2);
    }

    void dataRefused()
    {
        MailMessage m = simpleMessage();
        m.to = {{QString(), QStringLiteral("reject@example.com")}};
        QString error;
        CurlTransport transport;
        // Opened directly and not through sendOne, because the test reads the exact reply from the
        // exception and then uses the same session again.
        auto session = transport.open(settings(QStringLiteral("plain"), 0), options());
        try {
            session->send(m);
            // Without this, a send that wrongly succeeded would pass the test unnoticed.
            QFAIL("the message was accepted");
        } catch (const MailError& e) {
            QCOMPARE(e.kind(), Kind::Refused);
            QCOMPARE(e.lastReply(), QStringLiteral("554 5.7.1 Message refused by policy"));
            QVERIFY2(e.message().contains(e.lastReply()), qPrintable(e.message()));
        }
        // The session goes on with the next message.
        QVERIFY(session->send(simpleMessage()).lastReply.startsWith(QStringLiteral("250")));
    }

    void serverWithoutService_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("words");
        // Nothing is received here, so the response time-out has to end the attempt.
        QTest::newRow("never greets") << "silent"
                                      << "did not answer in time";
        // A reply does arrive in this case, yet the kind is Connection and not Refused: the server
        // turns away the whole session, not this message.
        QTest::newRow("421") << "busy"
                             << "421 4.3.2 Service not available";
    }
    void serverWithoutService()
    {
        QFETCH(QString, server);
        QFETCH(QString, words);
        QElapsedTimer clock;
        clock.start();
        QString error;
        QCOMPARE(sendOne(settings(server, 0), simpleMessage(), &error), int(Kind::Connection));
        QVERIFY2(error.contains(words), qPrintable(error));
        // Bounds the wait, so a time-out setting that is ignored shows up as a failure and not
        // just as a slow test.
        QVERIFY(clock.elapsed() < 5000);
    }

    void checkedBeforeConnecting_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("missing attachment") << "attachment";
        QTest::newRow("no recipient") << "recipient";
    }
    void checkedBeforeConnecting()
    {
        // The fault is used twice: it selects what to break in the message, and it is the word the
        // error text must contain.
        QFETCH(QString, fault);
        MailMessage m = simpleMessage();
        if (fault == QStringLiteral("recipient"))
            m.to.clear();
        else
            m.attachments = {QStringLiteral("/nonexistent/invoice.pdf")};
        QString error;
        QCOMPARE(sendOne(settings(QStringLiteral("plain"), 0), m, &error), int(Kind::Message));
        QVERIFY2(error.contains(fault), qPrintable(error));
        // No status line at all means the message was rejected before the transport began to talk
        // to the server.
        QVERIFY2(status_.isEmpty(), qPrintable(status_.join('\n')));
    }

    void severalMessagesOverOneConnection()
    {
        CurlTransport transport;
        auto session = transport.open(settings(QStringLiteral("starttls"), 3), options());
        int before = peer_->messageCount();
        for (int i = 0; i < 3; ++i) {
            MailMessage m = simpleMessage();
            m.subject = QStringLiteral("Statement %1").arg(i);
            session->send(m);
        }
        session->close();
        QCOMPARE(peer_->messageCount(), before + 3);
        // Counts list entries equal to "STARTTLS". Three messages with a single entry show that
        // the connection was kept and not set up again for each one.
        QCOMPARE(status_.count(QStringLiteral("STARTTLS")), 1);
        // The loop numbers the subjects 0 to 2, so the last message received must be number 2.
        QCOMPARE(peer_->messages().last()[QStringLiteral("headers")][QStringLiteral("subject")],
                 QStringLiteral("Statement 2"));
    }

    void abortDuringData()
    {
        QTemporaryDir dir;
        // 24 << 20 is 25,165,824 bytes, far more than socket buffers are expected to take in, so
        // the transfer is still under way when the abort comes.
        writeFile(dir, QStringLiteral("big.bin"), QByteArray(24 << 20, 'x'));
        MailMessage m = simpleMessage();
        m.attachments = {dir.filePath(QStringLiteral("big.bin"))};
        SmtpSettings s = settings(QStringLiteral("stall"), 0);
        // Raised from 1.5 seconds to a minute so that the abort ends the send and not the response
        // time-out.
        s.responseTimeoutMs = 60000;
        // Atomic because the progress callback writes it during the send while this thread polls
        // it.
        std::atomic<qint64> sent = 0;
        // Built by hand with only a progress callback, so the sender thread does not write to
        // status_.
        SessionOptions o;
        o.progress = [&](qint64 done, qint64) { sent = done; };
        CurlTransport transport;
        auto session = transport.open(s, o);
        std::atomic<int> kind = kOk;
        std::atomic<qint64> stoppedAt = 0;
        QElapsedTimer clock;
        clock.start();
        std::thread sender([&] {
            try {
                session->send(m);
            } catch (const MailError& e) {
                kind = static_cast<int>(e.kind());
            }
            // Stands after the catch block, so the time is recorded however the send ends.
            stoppedAt = clock.elapsed();
        });
        // Aborting before any data has gone out would test the connection phase instead of the
        // data phase.
        QTRY_VERIFY_WITH_TIMEOUT(sent > 0, 10000);
        QTest::qWait(300); // the data has backed up: the transfer waits on the socket
        qint64 abortAt = clock.elapsed();
        session->abort();
        // The kind and the stop time are final only once the thread has ended, so they are checked
        // after the join.
        sender.join();
        QCOMPARE(kind.load(), int(Kind::Aborted));
        QVERIFY(sent < (24 << 20));
        // Both times come from the same clock, so the difference is how long send() needed to
        // return after the abort.
        QVERIFY2(stoppedAt - abortAt < 1000, qPrintable(QString::number(stoppedAt - abortAt)));
    }

    // The message as the server received it and Python's email package read it.
    void receivedMessage_data()
    {
        // Says how many of the three names in the test are attached. The fileName column applies
        // to the first one, so rows without attachments leave it empty.
        QTest::addColumn<int>("attachments");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("fromName");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("no attachment") << 0 << "Invoice 1001"
                                       << "Acme Pty Ltd"
                                       << "";
        QTest::newRow("one") << 1 << "Invoice 1002"
                             << "Smith, J."
                             << "Invoice 1002.pdf";
        // The subject is too long for one encoded word and includes a character outside the basic
        // plane, so splitting it at the wrong place would damage the text.
        QTest::newRow("three, non-ASCII")
            << 3
            << QStringLiteral("Rechnung Nr. 7 – Größe 😀 ünd ein sehr langer Betreff, der "
                              "über mehrere kodierte Wörter gehen muss")
            << QStringLiteral("Müller & Söhne GmbH")
            << QStringLiteral("Überweisung für März – sehr langer Dateiname mit Umlauten äöü.pdf");
        QTest::newRow("header injection") << 0 << "Hi\r\nBcc: evil@example.com"
                                          << "Eve\r\nX-Evil: 1"
                                          << "";
    }
    void receivedMessage()
    {
        QFETCH(int, attachments);
        QFETCH(QString, subject);
        QFETCH(QString, fromName);
        QFETCH(QString, fileName);
        QTemporaryDir dir;
        MailMessage m;
        m.from = {fromName, QStringLiteral("billing@example.com")};
        m.sender = m.from;
        m.to = {{QStringLiteral("Ånne Öberg"), QStringLiteral("anne@example.com")},
                {QString(), QStringLiteral("bob@example.com")}};
        m.cc = {{QStringLiteral("Carol"), QStringLiteral("carol@example.com")}};
        m.bcc = {{QStringLiteral("Hidden"), QStringLiteral("hidden@example.com")}};
        m.subject = subject;
        m.mailer = QStringLiteral("Quorvane");
        // In quoted-printable each é takes six characters, so this line grows to 40 * 6 + 200 =
        // 440 and has to be broken to pass the limit of 78 checked below.
        const QString longLine = QString(40, QChar(0x00e9)) + QString(200, QLatin1Char('a'));
        // Each piece can be damaged on the way: the equals sign is the escape character of
        // quoted-printable, a dot at the start of a line is special in SMTP, and blanks at the end
        // of a line are easily lost.
        m.htmlBody = QStringLiteral("<html><body>\n<p>Grüße, €5 = 5 €</p>\n.dot line\n"
                                    "trailing   \n%1\n</body></html>")
                         .arg(longLine);
        QStringList sums;
        const QStringList names = {fileName, QStringLiteral("Tabelle.xlsx"),
                                   QStringLiteral("notes.txt")};
        for (int i = 0; i < attachments; ++i) {
            // With the nine bytes added next, the sizes are 1009, 2010 and 3011. Divided by three
            // they leave 1, 0 and 2, so all three kinds of Base64 padding occur.
            QByteArray data(1000 * (i + 1) + i, char(i * 37));
            // A dot alone on a line ends the data in SMTP. The checksums below show that it does
            // not cut the attachment short.
            data += "\r\n.\r\n end";
            sums.append(QString::fromLatin1(writeFile(dir, names.at(i), data)));
            m.attachments.append(dir.filePath(names.at(i)));
        }
        QCOMPARE(sendOne(settings(QStringLiteral("plain"), 0), m), kOk);
        QJsonObject got = peer_->messages().last();
        QJsonObject headers = got[QStringLiteral("headers")].toObject();

        QCOMPARE(got[QStringLiteral("defects")].toArray().size(), 0);
        QVERIFY(!got[QStringLiteral("bare_lf")].toBool());
        // The server reports the longest line itself and not its length, so a failure prints the
        // line at fault.
        QVERIFY2(got[QStringLiteral("longest_line")].toString().size() <= 78,
                 qPrintable(got[QStringLiteral("longest_line")].toString()));
        // Holds for a message without attachments as well: it is still multipart, with the body as
        // its one part.
        QCOMPARE(got[QStringLiteral("content_type")].toString(), QStringLiteral("multipart/mixed"));
        QCOMPARE(got[QStringLiteral("mail_from")].toString(),
                 QStringLiteral("billing@example.com"));
        // The envelope names the blind copy recipient, while the headers checked below must not.
        QCOMPARE(got[QStringLiteral("rcpt_tos")].toArray(),
                 QJsonArray({"anne@example.com", "bob@example.com", "carol@example.com",
                             "hidden@example.com"}));
        QStringList names_;
        for (const QJsonValue& v : got[QStringLiteral("header_names")].toArray())
            names_.append(v.toString().toLower());
        // Exactly one of each, so a header written twice fails as well as a missing one. The names
        // were lowered above because header names ignore case.
        for (const char* name : {"date", "from", "sender", "to", "cc", "subject", "message-id",
                                 "mime-version", "x-mailer"})
            QVERIFY2(names_.count(QLatin1String(name)) == 1, name);
        QVERIFY(!names_.contains(QStringLiteral("bcc")));
        QVERIFY(!names_.contains(QStringLiteral("x-evil")));

        QString cleanName = QString(fromName).remove('\r').remove('\n');
        QCOMPARE(headers[QStringLiteral("subject")].toString(),
                 QString(subject).remove('\r').remove('\n'));
        QString from = headers[QStringLiteral("from")].toString();
        // Looks for the parts and not the whole text, since a name with a comma such as "Smith,
        // J." may come back in quotes.
        QVERIFY2(from.contains(cleanName) && from.contains(QStringLiteral("<billing@example.com>")),
                 qPrintable(from));
        QCOMPARE(headers[QStringLiteral("to")].toString(),
                 QStringLiteral("Ånne Öberg <anne@example.com>, bob@example.com"));
        QCOMPARE(headers[QStringLiteral("cc")].toString(),
                 QStringLiteral("Carol <carol@example.com>"));
        QCOMPARE(headers[QStringLiteral("mime-version")].toString(), QStringLiteral("1.0"));
        // Allows a minute between writing the date and checking it, and would catch a wrong time
        // zone offset.
        QVERIFY(qAbs(got[QStringLiteral("date_utc")].toDouble() -
                     QDateTime::currentSecsSinceEpoch()) < 60);
        // The part after the at sign must be the domain of the sender's address, and no blanks or
        // further brackets are allowed inside.
        QVERIFY(QRegularExpression(QStringLiteral(R"(^<[^@\s<>]+@example\.com>$)"))
                    .match(headers[QStringLiteral("message-id")].toString())
                    .hasMatch());

        QJsonArray parts = got[QStringLiteral("parts")].toArray();
        QCOMPARE(parts.size(), 1 + attachments);
        QJsonObject body = parts.at(0).toObject();
        QCOMPARE(body[QStringLiteral("type")].toString(), QStringLiteral("text/html"));
        QCOMPARE(body[QStringLiteral("charset")].toString(), QStringLiteral("utf-8"));
        QCOMPARE(body[QStringLiteral("encoding")].toString(), QStringLiteral("quoted-printable"));
        // Line feeds in the body arrive as CR LF, and one more line end follows the body.
        // Everything else must match the text that was set.
        QCOMPARE(body[QStringLiteral("text")].toString(),
                 QString(m.htmlBody).replace(QStringLiteral("\n"), QStringLiteral("\r\n")) +
                     QStringLiteral("\r\n"));
        // In the same order as the attachment names, whose extensions decide the types.
        const QStringList types = {QStringLiteral("application/pdf"),
                                   QStringLiteral("application/vnd.openxmlformats-officedocument."
                                                  "spreadsheetml.sheet"),
                                   QStringLiteral("text/plain")};
        for (int i = 0; i < attachments; ++i) {
            // Part 0 is the body, so attachment i is found at i + 1.
            QJsonObject part = parts.at(i + 1).toObject();
            QCOMPARE(part[QStringLiteral("filename")].toString(), names.at(i));
            QCOMPARE(part[QStringLiteral("type")].toString(), types.at(i));
            QCOMPARE(part[QStringLiteral("encoding")].toString(), QStringLiteral("base64"));
            // Compares the decoded content with the sum taken when the file was written, so a
            // single changed byte fails.
            QCOMPARE(part[QStringLiteral("sha256")].toString(), sums.at(i));
        }
    }
};

QTEST_GUILESS_MAIN(TestSmtp)
#include "tst_smtp.moc"
