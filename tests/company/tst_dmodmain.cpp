// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include "company/UdmodMain.h"
#include "platform/settings/Error.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/InstallationSettings.h"
#include "platform/settings/RegistrySettings.h"
#include "tests/support/ScriptedPrompt.h"

using db::Currency;

namespace {

using FolderGetter = std::function<QString(const TdModMain&)>;

// Second text expected in the prompt after a fatal folder failure, the kind that raises
// EProgramTerminate. DiskSpace takes its place when the failure raises EAbort and the program may
// go on.
const QString ShutDown = QStringLiteral(
    "Program will shut down now. Ensure that you have enough disk space and the specified path "
    "is not write protected, then try again");
const QString DiskSpace = QStringLiteral(
    "Ensure that you have enough disk space and the specified path is not write protected, then "
    "try again");

// Makes the parent folders first, so a nested path works in a fresh temporary folder. The file is
// closed when it goes out of scope, so its bytes are on disk before the caller builds anything
// that reads them. A failed QVERIFY here marks the test as failed but returns from this helper
// alone, not from the calling test.
void writeAll(const QString& fileName, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(fileName).absolutePath()));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The link text comes last here so that it can default to empty, while the struct takes it third;
// keep the two orders apart when adding a field. The amount is passed as text, so a value such as
// 0.0001 never goes through a binary floating-point number.
TPaypalLinkOptions payment(const QString& account, const QString& currency, const char* amount,
                           const QString& item, const QString& text = QString())
{
    return {account, currency, text, Currency::fromString(QString::fromLatin1(amount)), item};
}

} // namespace

// QTest stores column values as meta types, so both types must be declared, at global scope,
// before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(FolderGetter)
Q_DECLARE_METATYPE(TPaypalLinkOptions)

// Every test runs in a home of its own: HOME, the XDG folders and the installation file all
// point into a temporary folder, and the shared documents folder is srv/ in it.
class TestDmodMain : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each data row as well as before each plain test, so rows share no
    // files. Assigning root_ also deletes the folder of the previous run. The variables must be
    // set before a test builds its module, because the standard folders are looked up through
    // them.
    void init()
    {
        root_ = std::make_unique<QTemporaryDir>();
        QVERIFY(root_->isValid());
        const QString home = path(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toLocal8Bit());
        // A value inherited from the session must not move the documents folder: the personal
        // backup rows expect it at home/Documents.
        qunsetenv("XDG_DOCUMENTS_DIR");
        const QString runtime = path(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime));
        // Qt accepts a runtime folder only if its owner alone has access. With wider permissions
        // it would pick another place, and the temp rows, which expect run/, would fail.
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        qputenv("ZOLVO_INSTALLATION_SETTINGS",
                path(QStringLiteral("installation.ini")).toLocal8Bit());
        // One test object serves the whole run, so errors left by an earlier test would otherwise
        // show up in the next comparison.
        prompt_.errors.clear();
    }

    // The default locale is process-wide and paypalPaymentURL changes it. Resetting it here works
    // even when that test stops early at a failed check.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void ownsTheSettingsStores()
    {
        install(false);
        // The fixture creates home/ but not .config/Quorvane below it, so writing the value
        // further down also needs those folders to be made.
        const QString registry = path(QStringLiteral("home/.config/Quorvane/Zolvo13.ini"));
        TdModMain module(settings::InstallationSettings(), registry, prompt_);
        QCOMPARE(module.AdminIni().fileName(),
                 path(QStringLiteral("srv/Quorvane/Zolvo13/Admin/Admin.ini")));
        QCOMPARE(module.RegSettings().fileName(), registry);

        // Both write through at once: another reader sees the values without the module.
        module.AdminIni().writeString(QStringLiteral("SMTPServer"),
                                      QStringLiteral("ActiveSMTPServerID"), QStringLiteral("S1"));
        module.RegSettings().writeBool(QStringLiteral("Options"), QStringLiteral("LiveUpdate"),
                                       true);
        // A second reader opens the same file while the module is still alive. The defaults, an
        // empty string and false, differ from the values written, so a value still held in memory
        // would fail the comparison.
        QCOMPARE(settings::IniFile(module.AdminIni().fileName())
                     .readString(QStringLiteral("SMTPServer"), QStringLiteral("ActiveSMTPServerID"),
                                 QString()),
                 QStringLiteral("S1"));
        QCOMPARE(settings::RegistrySettings(registry).readBool(QStringLiteral("Options"),
                                                               QStringLiteral("LiveUpdate"), false),
                 true);
        QCOMPARE(prompt_.errors, QStringList());
    }

    // Expected paths are relative because QTest runs a data function before init() has made the
    // folder for its rows; the test adds the root itself.
    void foldersFollowTheInstallation_data()
    {
        QTest::addColumn<bool>("terminalServer");
        QTest::addColumn<FolderGetter>("folder");
        QTest::addColumn<QString>("expected");

        // A std::function taking the module can hold a pointer to a const member without
        // arguments. BackupsFolder needs its flag, so it is wrapped in a lambda.
        const auto data = FolderGetter(&TdModMain::DataFolder);
        const auto restored = FolderGetter(&TdModMain::RestoredFolder);
        const auto program = FolderGetter(&TdModMain::ProgramFolder);
        const auto personalBackups =
            FolderGetter([](const TdModMain& m) { return m.BackupsFolder(false); });
        const auto sharedBackups =
            FolderGetter([](const TdModMain& m) { return m.BackupsFolder(true); });

        QTest::newRow("data") << false << data << "srv/Quorvane/Zolvo13/Data";
        QTest::newRow("restored") << false << restored << "srv/Quorvane/Zolvo13/Restored";
        // In terminal server mode the restored folder is the data folder itself, whereas the row
        // above has a Restored folder of its own.
        QTest::newRow("restored, terminal server")
            << true << restored << "srv/Quorvane/Zolvo13/Data";
        QTest::newRow("shared backups") << false << sharedBackups << "srv/Quorvane/Zolvo13/Backups";
        QTest::newRow("personal backups, terminal server")
            << true << personalBackups << "home/Documents/Quorvane/Zolvo13/Backups";
        QTest::newRow("admin") << true << FolderGetter(&TdModMain::AdminFolder)
                               << "srv/Quorvane/Zolvo13/Admin";
        QTest::newRow("app data") << false << FolderGetter(&TdModMain::AppDataFolder)
                                  << "home/.config/Quorvane/Zolvo13";
        QTest::newRow("temp") << false << FolderGetter(&TdModMain::TempFolder)
                              << "run/Quorvane/Zolvo13";
        QTest::newRow("program") << false << program << "srv/Quorvane/Zolvo13";
    }

    void foldersFollowTheInstallation()
    {
        QFETCH(bool, terminalServer);
        QFETCH(FolderGetter, folder);
        QFETCH(QString, expected);
        install(terminalServer);
        const TdModMain module(settings::InstallationSettings(), registryFile(), prompt_);
        QCOMPARE(module.TerminalServerMode(), terminalServer);
        const QString result = folder(module);
        QCOMPARE(result, path(expected));
        // The fixture makes none of these folders, so a getter that merely put the name together,
        // with nothing creating the folder, would fail here.
        QVERIFY(QFileInfo(result).isDir());
        QCOMPARE(prompt_.errors, QStringList());
    }

    // A regular file where a folder should be makes that folder impossible.
    void folderThatCannotBeMade_data()
    {
        // The blocker is the path of the regular file and can lie above the wanted folder. The
        // message still has to name the full wanted folder: a file at home/Documents/Quorvane
        // gives an error about home/Documents/Quorvane/Zolvo13/Backups.
        QTest::addColumn<bool>("terminalServer");
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<FolderGetter>("folder");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("fatal");

        QTest::newRow("data") << false << "srv/Quorvane/Zolvo13/Data"
                              << FolderGetter(&TdModMain::DataFolder)
                              << "Unable to create folder at %1/srv/Quorvane/Zolvo13/Data" << false;
        // The blocker sits at Data, not Restored, since that is where terminal server mode puts
        // restored files.
        QTest::newRow("restored, terminal server")
            << true << "srv/Quorvane/Zolvo13/Data" << FolderGetter(&TdModMain::RestoredFolder)
            << "Unable to create folder at %1/srv/Quorvane/Zolvo13/Data" << false;
        QTest::newRow("personal backups")
            << false << "home/Documents/Quorvane"
            << FolderGetter([](const TdModMain& m) { return m.BackupsFolder(false); })
            << "Unable to create folder at %1/home/Documents/Quorvane/Zolvo13/Backups" << false;
        // App data and temp are the fatal cases: the program is told to shut down, while a missing
        // data or backup folder only aborts the current action.
        QTest::newRow("app data") << false << "home/.config/Quorvane"
                                  << FolderGetter(&TdModMain::AppDataFolder)
                                  << "Unable to create app data folder at "
                                     "%1/home/.config/Quorvane/Zolvo13"
                                  << true;
        QTest::newRow("temp") << false << "run/Quorvane" << FolderGetter(&TdModMain::TempFolder)
                              << "Unable to create temp folder at %1/run/Quorvane/Zolvo13" << true;
    }

    void folderThatCannotBeMade()
    {
        QFETCH(bool, terminalServer);
        QFETCH(QString, blocker);
        QFETCH(FolderGetter, folder);
        QFETCH(QString, message);
        QFETCH(bool, fatal);
        install(terminalServer);
        const TdModMain module(settings::InstallationSettings(), registryFile(), prompt_);
        // Written after the constructor has succeeded, so the error can only come from the getter.
        // This also requires that the constructor has not already made a folder at the blocker's
        // path; registryFile() lies outside home/ and so needs none there.
        writeAll(path(blocker), "not a folder");

        bool terminated = false;
        bool aborted = false;
        // The expected exception type depends on the row, so it is recorded in two flags. If
        // nothing is thrown both stay false, and one of the two comparisons below fails whichever
        // value fatal has.
        try {
            folder(module);
        } catch (const EProgramTerminate&) {
            terminated = true;
        } catch (const EAbort&) {
            aborted = true;
        }
        QCOMPARE(terminated, fatal);
        QCOMPARE(aborted, !fatal);
        // Exactly two errors, in this order: what failed, then the advice. The root fills %1 only
        // now because each row has a different one.
        QCOMPARE(prompt_.errors,
                 QStringList({message.arg(root_->path()), fatal ? ShutDown : DiskSpace}));
    }

    // Without its administrator folder the program cannot start.
    void startsOnlyWithTheAdministratorFolder()
    {
        install(false);
        // Here the file comes before the module, the reverse of folderThatCannotBeMade, because
        // the constructor itself needs this folder.
        writeAll(path(QStringLiteral("srv/Quorvane/Zolvo13/Admin")), "not a folder");
        QVERIFY_THROWS_EXCEPTION(EProgramTerminate, TdModMain(settings::InstallationSettings(),
                                                              registryFile(), prompt_));
        // The wording is that of the app data row above, but with the Admin path.
        QCOMPARE(prompt_.errors,
                 QStringList({QStringLiteral("Unable to create app data folder at %1")
                                  .arg(path(QStringLiteral("srv/Quorvane/Zolvo13/Admin"))),
                              ShutDown}));
    }

    void paypalPaymentURL_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("page");
        QTest::addColumn<TPaypalLinkOptions>("options");
        QTest::addColumn<QString>("expected");

        const QString page = QStringLiteral("https://www.paypal.com/cgi-bin/webscr");
        // German writes a decimal comma, yet the amount must keep its point and lose its trailing
        // zero: 1234.50 becomes 1234.5. The account is lower-cased, and the # in the item becomes
        // %23, since a bare one would end the query and start a fragment.
        QTest::newRow("invoice")
            << "de_DE" << page
            << payment("Sales-Desk@Example.COM", "AUD", "1234.50", "Invoice No# : IN 1001")
            << "https://www.paypal.com/cgi-bin/webscr?cmd=_xclick"
               "&business=sales-desk%40example.com&amount=1234.5"
               "&item_name=Invoice%20No%23%20%3A%20IN%201001&currency_code=AUD&charset=utf-8";
        // A bare & or = would split a value into further parameters, and a bare + can be read as a
        // space, so each is percent-encoded, in the currency code too. The small amount must stay
        // 0.0001 and not turn into exponent notation.
        QTest::newRow("delimiters and quotes in the values")
            << "fr_FR" << page << payment("a+b&c=d@x.com", "E&R", "0.0001", "A&B=C+D#E \"F\" 'G'")
            << "https://www.paypal.com/cgi-bin/webscr?cmd=_xclick"
               "&business=a%2Bb%26c%3Dd%40x.com&amount=0.0001"
               "&item_name=A%26B%3DC%2BD%23E%20%22F%22%20%27G%27&currency_code=E%26R"
               "&charset=utf-8";
        // Accented letters are encoded as their UTF-8 bytes, ä as %C3%A4, in line with the charset
        // parameter. A whole amount gets no decimals.
        QTest::newRow("whole amount, accents")
            << "de_DE" << page << payment("kasse@bäckerei.de", "EUR", "12", "Brötchen")
            << "https://www.paypal.com/cgi-bin/webscr?cmd=_xclick"
               "&business=kasse%40b%C3%A4ckerei.de&amount=12&item_name=Br%C3%B6tchen"
               "&currency_code=EUR&charset=utf-8";
        // The existing lc=AU stays in front and the payment parameters join it with &, not with a
        // second question mark.
        QTest::newRow("page with a query of its own")
            << "C"
            << "https://sandbox.example/cgi-bin/webscr?lc=AU"
            << payment("a@b.c", "AUD", "99.9900", "X")
            << "https://sandbox.example/cgi-bin/webscr?lc=AU&cmd=_xclick&business=a%40b.c"
               "&amount=99.99&item_name=X&currency_code=AUD&charset=utf-8";
    }

    void paypalPaymentURL()
    {
        QFETCH(QString, locale);
        QFETCH(QString, page);
        QFETCH(TPaypalLinkOptions, options);
        QFETCH(QString, expected);
        QLocale::setDefault(QLocale(locale));
        const QUrl url = TdModMain::PaypalPaymentURL(page, options);
        // Compared in fully encoded form, because a decoded one would hide whether %26 or a bare &
        // had been produced.
        QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
        QCOMPARE(QUrl(expected).query(QUrl::FullyDecoded), url.query(QUrl::FullyDecoded));
    }

    void paypalLinkEscapesItsParts()
    {
        // Two layers of escaping apply. Values are percent-encoded for the URL, then the whole
        // address is escaped for HTML, which turns its & separators into &amp;. The link text gets
        // the HTML step alone, so its quotes become &quot; where those of the item become %22.
        const TPaypalLinkOptions options =
            payment("a@b.c", "AUD", "5", "Tom & \"Jerry\"", "Pay <b>now</b> & \"save\"");
        QCOMPARE(TdModMain::PaypalLink(QStringLiteral("https://pay.example/webscr"), options),
                 QStringLiteral(
                     "<a href=\"https://pay.example/webscr?cmd=_xclick&amp;business=a%40b.c"
                     "&amp;amount=5&amp;item_name=Tom%20%26%20%22Jerry%22&amp;currency_code=AUD"
                     "&amp;charset=utf-8\">Pay &lt;b&gt;now&lt;/b&gt; &amp; &quot;save&quot;</a>"));
    }

    void paypalPageMustBeAWebAddress_data()
    {
        QTest::addColumn<QString>("page");
        // Each row lacks something a web address needs: the empty and relative ones have no
        // scheme, script and file have a different one, and the last has https but no host.
        QTest::newRow("empty") << "";
        QTest::newRow("script") << "javascript:alert(1)";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("no host") << "https:///cgi-bin/webscr";
        QTest::newRow("relative") << "cgi-bin/webscr";
    }

    void paypalPageMustBeAWebAddress()
    {
        QFETCH(QString, page);
        // All other arguments are valid, so the page is the only reason left for the exception.
        // The static overload needs no module and hence no installation file.
        QVERIFY_THROWS_EXCEPTION(
            settings::Error, TdModMain::PaypalPaymentURL(page, payment("a@b.c", "AUD", "1", "X")));
    }

    void paypalPageComesFromTheInstallation()
    {
        // The extra line lands in the [Installation] section. The member overloads called below
        // take no page argument, so the address can only come from the module's settings.
        install(false, "PaypalPaymentPage=https://sandbox.example/cgi-bin/webscr\n");
        const TdModMain module(settings::InstallationSettings(), registryFile(), prompt_);
        const TPaypalLinkOptions options = payment("a@b.c", "AUD", "1", "X", "Pay");
        QCOMPARE(module.PaypalPaymentURL(options).toString(QUrl::RemoveQuery),
                 QStringLiteral("https://sandbox.example/cgi-bin/webscr"));
        QVERIFY(module.PaypalLink(options).startsWith(
            QStringLiteral("<a href=\"https://sandbox.example/cgi-bin/webscr?cmd=_xclick&amp;")));
    }

private:
    // Valid only after init() has filled root_, so data functions must not call it.
    QString path(const QString& relative) const { return root_->filePath(relative); }
    QString registryFile() const { return path(QStringLiteral("registry.ini")); }

    // Call this before building InstallationSettings, which finds the file through the environment
    // variable set in init(). The text in more goes last, still inside the section, and must end
    // its own lines. For example, install(true) writes TerminalServerMode=1. The srv folder is
    // named but not created.
    void install(bool terminalServer, const QByteArray& more = QByteArray())
    {
        writeAll(path(QStringLiteral("installation.ini")),
                 "[Installation]\nSharedDocumentsFolder=" + path(QStringLiteral("srv")).toUtf8() +
                     "\nTerminalServerMode=" + (terminalServer ? "1" : "0") + "\n" + more);
    }

    // Held by pointer so that init() can replace it; destroying a QTemporaryDir removes its folder
    // from disk.
    std::unique_ptr<QTemporaryDir> root_;
    // Passed to every module a test builds; it collects the error texts that the tests compare.
    testsupport::ScriptedPrompt prompt_;
};

// Runs without a graphical session, as nothing here opens a window. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDmodMain)
#include "tst_dmodmain.moc"
