// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Live update against a real HTTPS server on loopback (its certificate made for the run) and an
// Ed25519 key made for the run: newer, equal and older releases, files that are malformed,
// unsigned or signed by another key, a missing file; what Check Now says and the start-up check
// keeps to itself; no request at all when the check is switched off or in terminal-server mode.
#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

#include "maintenance/ULiveUpdate.h"
#include "maintenance/UdlgLiveUpdate.h"
#include "platform/settings/RegistrySettings.h"
#include "tests/support/Mnemonics.h"
#include "tests/support/ScriptedPrompt.h"
#include "ui_UdlgLiveUpdate.h"
#include "ui_UdlgLiveUpdtOption.h"

// Runs the live update check end to end against a Python HTTPS peer on loopback. initTestCase
// starts the peer, makes the keys and writes the signed and spoiled release files into its
// directory. The tests that check then build an updater on that address, key and certificate,
// start it, and wait for its checked signal. They compare the result with what the prompt recorded
// and with the request lines the peer printed. Those lines come from one shared pipe, so a test
// that causes requests must read them before the next one runs. TUpdateCheck passes through
// QVariant as a test column and as signal argument.
Q_DECLARE_METATYPE(TUpdateCheck)

namespace {

// Builds the unsigned JSON body of a release file. The defaults describe an acceptable release, so
// a test varies one property at a time. The default message holds a line break and a tag, so the
// tests can tell whether the text arrives and is shown unchanged.
QByteArray payload(const QString& version, const QString& buildDate,
                   const QString& page = QStringLiteral("https://example.com/zolvo13/download"),
                   const QString& message = QStringLiteral("Faster reports.\n<b>Not bold</b>"))
{
    QJsonObject o;
    o.insert("version", version);
    o.insert("buildDate", buildDate);
    o.insert("message", message);
    o.insert("downloadPage", page);
    // 64 hex digits, the length of a SHA-256 digest written in hex.
    o.insert("sha256", QString(64, 'a'));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

class TestLiveUpdate : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QProcess peer_;
    QString caFile_;
    QUrl base_;
    // The key buffers get their full size here because libsodium writes through raw pointers and
    // cannot grow them.
    QByteArray publicKey_ = QByteArray(crypto_sign_PUBLICKEYBYTES, 0);
    QByteArray secretKey_ = QByteArray(crypto_sign_SECRETKEYBYTES, 0);
    // Its public half is dropped after initTestCase, so a file signed with it can never match
    // publicKey_.
    QByteArray otherSecret_ = QByteArray(crypto_sign_SECRETKEYBYTES, 0);
    QStringList requests_;

    // Writes a file below www, replacing an earlier one. The directory must exist already, since
    // QFile does not create it. A failing QVERIFY marks the test as failed but returns from this
    // helper alone.
    void put(const QString& name, const QByteArray& content)
    {
        QFile f(dir_.filePath("www/" + name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // Requests the peer has printed since the last call.
    QStringList newRequests()
    {
        // Runs the event loop while waiting, so that output the peer prints slightly after its
        // response, or after an unwanted request, can still arrive.
        QTest::qWait(100);
        // Reading empties the buffer, so a line is reported once. Dropping empty parts removes the
        // piece after the last newline: "GET /update/newer.inf\n" gives one entry.
        const QStringList lines =
            QString::fromUtf8(peer_.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        return lines;
    }
    // Makes an updater that believes it is 13.0 built on 2026-12-01, the yardstick for the release
    // files. Callers declare reg and prompt before it, so both outlive it.
    std::unique_ptr<TLiveUpdate> updater(settings::RegistrySettings& reg,
                                         testsupport::ScriptedPrompt& prompt, const QString& file)
    {
        auto u = std::make_unique<TLiveUpdate>(reg, prompt);
        // base_ ends in a slash, so the file name is appended to /update/; without the slash it
        // would replace "update".
        u->InfoAddress = base_.resolved(QUrl(file));
        u->PublicKey = publicKey_;
        u->CaFile = caFile_;
        u->Version = "13.0";
        u->BuildDate = QDate(2026, 12, 1);
        return u;
    }

private slots:
    void initTestCase()
    {
        // sodium_init returns 1 when the library is already initialised, so just a negative result
        // is a failure. It has to come before the key pairs are made.
        QVERIFY(sodium_init() >= 0);
        QByteArray otherPublic(crypto_sign_PUBLICKEYBYTES, 0);
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey_.data()),
                            reinterpret_cast<unsigned char*>(secretKey_.data()));
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(otherPublic.data()),
                            reinterpret_cast<unsigned char*>(otherSecret_.data()));
        peer_.start("/usr/bin/python3", {ZOLVO_HTTPS_PEER, dir_.path()});
        QVERIFY(peer_.waitForReadyRead(30000));
        // The peer's first line carries READY, the port and the path of the CA file, separated by
        // spaces. Reading it here also keeps it out of newRequests().
        const QStringList ready = QString::fromUtf8(peer_.readLine()).trimmed().split(' ');
        QCOMPARE(ready.value(0), "READY");
        base_ = QUrl(QStringLiteral("https://127.0.0.1:%1/update/").arg(ready.value(1)));
        caFile_ = ready.value(2);
        // Must precede the put calls, which cannot create the directory.
        QDir(dir_.path()).mkpath("www/update");
        put("update/newer.inf", SignUpdateInfo(payload("13.1", "2026-11-01"), secretKey_));
        // Same version, one day later than the updater's own build date: the date decides when
        // versions are equal.
        put("update/rebuilt.inf", SignUpdateInfo(payload("13.0", "2026-12-02"), secretKey_));
        put("update/equal.inf", SignUpdateInfo(payload("13.0", "2026-12-01"), secretKey_));
        // Built 30 days after the updater's build but with a lower version, so the later date must
        // not make it count as newer.
        put("update/older.inf", SignUpdateInfo(payload("12.9", "2026-12-31"), secretKey_));
        put("update/malformed.inf", "version=13.1\n");
        // Signed with the right key, so the http download page is what makes this file invalid.
        put("update/badpage.inf",
            SignUpdateInfo(payload("13.1", "2026-11-01", "http://example.com/x"), secretKey_));
        put("update/othersigner.inf", SignUpdateInfo(payload("13.1", "2026-11-01"), otherSecret_));
        // Holds a base64 payload but no signature at all.
        QJsonObject unsigned_;
        unsigned_.insert("payload", QString::fromLatin1(payload("13.1", "2026-11-01").toBase64()));
        put("update/unsigned.inf", QJsonDocument(unsigned_).toJson());
        // A signed file changed afterwards.
        QByteArray tampered = SignUpdateInfo(payload("13.1", "2026-11-01"), secretKey_);
        QJsonObject t = QJsonDocument::fromJson(tampered).object();
        // Replaces the payload and keeps the rest of the signed file, so it claims 99.0 under a
        // signature made for 13.1.
        t.insert("payload", QString::fromLatin1(payload("99.0", "2026-11-01").toBase64()));
        put("update/tampered.inf", QJsonDocument(t).toJson());
    }
    void cleanupTestCase()
    {
        // Closing the peer's standard input is the sole request to stop; the wait gives it up to 5
        // seconds to leave.
        peer_.closeWriteChannel();
        peer_.waitForFinished(5000);
    }

    void check_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<TUpdateCheck>("result");
        QTest::addColumn<QString>("told"); // what Check Now says; empty for the question
        QTest::newRow("newer version") << "newer.inf" << TUpdateCheck::Newer << "";
        QTest::newRow("same version built later") << "rebuilt.inf" << TUpdateCheck::Newer << "";
        QTest::newRow("equal") << "equal.inf" << TUpdateCheck::Current << "No newer version";
        QTest::newRow("older") << "older.inf" << TUpdateCheck::Current << "No newer version";
        QTest::newRow("malformed") << "malformed.inf" << TUpdateCheck::Invalid << "cannot be read";
        QTest::newRow("download page not https")
            << "badpage.inf" << TUpdateCheck::Invalid << "cannot be read";
        QTest::newRow("unsigned") << "unsigned.inf" << TUpdateCheck::BadSignature << "refused";
        QTest::newRow("another signer")
            << "othersigner.inf" << TUpdateCheck::BadSignature << "refused";
        QTest::newRow("changed after signing")
            << "tampered.inf" << TUpdateCheck::BadSignature << "refused";
        // No such file is ever written, so the peer has nothing to serve.
        QTest::newRow("missing") << "none.inf" << TUpdateCheck::Missing << "missing";
    }
    // Runs each row twice, as Check Now and as the start-up check, with a new prompt and updater
    // each time. The result and the single request must be the same both ways; what the user is
    // told differs.
    void check()
    {
        QFETCH(QString, file);
        QFETCH(TUpdateCheck, result);
        QFETCH(QString, told);
        QTemporaryDir home;
        settings::RegistrySettings reg(home.filePath("Zolvo13.ini"));
        // With the option off the start-up pass would send nothing and done.wait would time out.
        TLiveUpdate::SetStartupCheckEnabled(reg, true);
        for (const bool startup : {false, true}) {
            testsupport::ScriptedPrompt prompt;
            auto u = updater(reg, prompt, file);
            QList<TUpdateInfo> asked;
            QList<QUrl> opened;
            // Takes the place of the question to the user. Answering true accepts the offer, which
            // must lead to OpenPage with the address from the payload.
            u->AskUpgrade = [&](const TUpdateInfo& info) {
                asked << info;
                return true;
            };
            u->OpenPage = [&](const QUrl& url) {
                opened << url;
                return true;
            };
            // Set up before the check starts, so the signal cannot be missed.
            QSignalSpy done(u.get(), &TLiveUpdate::checked);
            startup ? u->CheckAtStartup() : u->CheckNow();
            QVERIFY(u->Checking()); // the transfer runs on a worker thread
            QVERIFY(done.wait(20000));
            QCOMPARE(done.first().first().value<TUpdateCheck>(), result);
            // One check makes exactly one request. This also empties the pipe for the next pass.
            QCOMPARE(newRequests(), QStringList{"GET /update/" + file});
            // A newer release is offered at start-up as well as on Check Now, through the question
            // and not through a prompt message.
            if (result == TUpdateCheck::Newer) {
                QCOMPARE(asked.size(), 1);
                QCOMPARE(asked.first().Message, "Faster reports.\n<b>Not bold</b>");
                QCOMPARE(opened, QList<QUrl>{QUrl("https://example.com/zolvo13/download")});
                QVERIFY(prompt.shown.isEmpty());
            } else {
                QVERIFY(asked.isEmpty());
                QVERIFY(opened.isEmpty());
                // Silence at start-up; one message naming the outcome on Check Now.
                QCOMPARE(prompt.shown.size(), startup ? 0 : 1);
                if (!startup)
                    QVERIFY2(prompt.shown.first().contains(told), qPrintable(prompt.shown.first()));
            }
        }
    }

    // This build's own date, so that a later build of the same version is offered.
    void thisBuild()
    {
        QVERIFY(ThisBuildDate().isValid());
        QVERIFY(ThisBuildDate() <= QDateTime::currentDateTimeUtc().date());
        // Signature verification reads exactly this many bytes from the key.
        QCOMPARE(BuiltInUpdateKey().size(), crypto_sign_PUBLICKEYBYTES);
    }

    void unreachableServer()
    {
        QTemporaryDir home;
        settings::RegistrySettings reg(home.filePath("Zolvo13.ini"));
        testsupport::ScriptedPrompt prompt;
        auto u = updater(reg, prompt, "newer.inf");
        // Port 1 on loopback is expected to have no listener, so the connection fails before a
        // file name matters.
        u->InfoAddress = QUrl("https://127.0.0.1:1/update/newer.inf");
        QSignalSpy done(u.get(), &TLiveUpdate::checked);
        u->CheckNow();
        QVERIFY(done.wait(20000));
        QCOMPARE(done.first().first().value<TUpdateCheck>(), TUpdateCheck::Unreachable);
        QCOMPARE(prompt.shown.size(), 1);
        QVERIFY(prompt.shown.first().contains("cannot be reached"));
    }

    void noRequestWhenOffOrOnATerminalServer_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("terminalServer");
        QTest::newRow("switched off") << false << false;
        // The option stays on here, so terminal-server mode alone has to stop the check.
        QTest::newRow("terminal server") << true << true;
    }
    void noRequestWhenOffOrOnATerminalServer()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, terminalServer);
        QTemporaryDir home;
        settings::RegistrySettings reg(home.filePath("Zolvo13.ini"));
        TLiveUpdate::SetStartupCheckEnabled(reg, enabled);
        testsupport::ScriptedPrompt prompt;
        auto u = updater(reg, prompt, "newer.inf");
        u->TerminalServerMode = terminalServer;
        QSignalSpy done(u.get(), &TLiveUpdate::checked);
        u->CheckAtStartup();
        // Terminal-server mode must stop Check Now too. The switched-off row leaves it out,
        // because that option governs the start-up check.
        if (terminalServer)
            u->CheckNow();
        QVERIFY(!u->Checking());
        // Proving that nothing happens needs a wait: half a second must pass without the signal.
        QVERIFY(!done.wait(500));
        QCOMPARE(newRequests(), QStringList());
        QVERIFY(prompt.shown.isEmpty());
    }

    // "Later" keeps the program as it is; the start-up option is written however the
    // question closes, and the options dialog writes only on OK.
    void dialogsWriteTheStartupOption()
    {
        QTemporaryDir home;
        settings::RegistrySettings reg(home.filePath("Zolvo13.ini"));
        TLiveUpdate::SetStartupCheckEnabled(reg, true);
        TUpdateInfo info;
        // Fills info through signing and verification, the same form in which a downloaded file
        // arrives.
        TUpdateCheck r = ReadUpdateInfo(SignUpdateInfo(payload("13.1", "2026-11-01"), secretKey_),
                                        publicKey_, info);
        QCOMPARE(r, TUpdateCheck::Newer);
        TdlgLiveUpdate dlg(info, reg);
        QCOMPARE(dlg.windowTitle(), QApplication::applicationName() + " Live Update");
        // The tags are still in the plain text, so the message was not interpreted as HTML.
        QCOMPARE(dlg.ui->memMessage->toPlainText(), "Faster reports.\n<b>Not bold</b>");
        QVERIFY(dlg.ui->chkLiveUpdate->isChecked());
        dlg.show();
        QVERIFY2(testsupport::MnemonicClashes(&dlg).isEmpty(),
                 qPrintable(testsupport::MnemonicClashes(&dlg).join("; ")));
        // Pictures are saved when the variable names a directory; otherwise the step is skipped.
        if (const QString shots = qEnvironmentVariable("ZOLVO_SCREENSHOTS"); !shots.isEmpty())
            dlg.grab().save(shots + "/liveupdate-found.png");
        dlg.ui->chkLiveUpdate->setChecked(false);
        QTest::mouseClick(dlg.ui->btnLater, Qt::LeftButton);
        // Later rejects the dialog, yet the cleared option must have been stored.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!TLiveUpdate::StartupCheckEnabled(reg));

        TdlgLiveUpdtOption options(reg);
        QVERIFY(!options.ui->chkLiveUpdate->isChecked());
        options.ui->chkLiveUpdate->setChecked(true);
        // The box is ticked but cancelled, so the stored value has to remain off.
        QTest::mouseClick(options.btnCancel, Qt::LeftButton);
        QVERIFY(!TLiveUpdate::StartupCheckEnabled(reg));
        TdlgLiveUpdtOption again(reg);
        again.show();
        if (const QString shots = qEnvironmentVariable("ZOLVO_SCREENSHOTS"); !shots.isEmpty())
            again.grab().save(shots + "/liveupdate-options.png");
        again.ui->chkLiveUpdate->setChecked(true);
        QTest::mouseClick(again.btnOK, Qt::LeftButton);
        QVERIFY(TLiveUpdate::StartupCheckEnabled(reg));
    }
};

// The tests create widgets, so the main function must supply a QApplication before they run.
QTEST_MAIN(TestLiveUpdate)
#include "tst_liveupdate.moc"
