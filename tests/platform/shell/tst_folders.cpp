// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/settings/InstallationSettings.h"
#include "platform/shell/Error.h"
#include "platform/shell/Folders.h"

using shell::Folders;

namespace {

using FolderGetter = std::function<QString(const Folders&)>;

// Permission bits and owner of a path. A path that cannot be read keeps bits at -1, which equals
// no real mode, so a missing folder fails the comparison with 0700. The owner is 0 then, which is
// also root's number, so bits has to be looked at first.
struct Mode {
    int bits = -1;
    uid_t owner = 0;
};

// Uses lstat, so a symbolic link is described itself and not the folder it points to. The mask
// 07777 keeps the set-user-ID, set-group-ID and sticky bits with the nine permission bits; a
// folder with mode 02770 would otherwise read as 0770.
Mode modeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {int(st.st_mode & 07777), st.st_uid};
}

// Makes the parent folders first, so a test can name a file deep in a tree that does not exist
// yet. A failing QVERIFY leaves this helper, not the test that called it.
void writeAll(const QString& fileName, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(fileName).absolutePath()));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// QtTest stores column values by their meta-type, so the function type has to be declared to that
// system before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(FolderGetter)

// Every test runs in a home of its own: HOME, the XDG folders and the installation file all
// point into a temporary folder.
class TestFolders : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and data row. It makes a new set of folders and points the
    // environment at them, so it has to finish before a test constructs Folders. The installation
    // file and the shared folder are merely named here; tests that need them on disk create them.
    void init()
    {
        root_ = std::make_unique<QTemporaryDir>();
        QVERIFY(root_->isValid());
        home_ = path(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home_));
        qputenv("HOME", home_.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home_ + QStringLiteral("/.config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home_ + QStringLiteral("/.local/share")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home_ + QStringLiteral("/.cache")).toLocal8Bit());
        qunsetenv("XDG_DOCUMENTS_DIR");
        runtime_ = path(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime_));
        // The runtime folder starts out as 0700, whatever the umask; the temp folder tests rely on
        // that, and one of them opens it up.
        QVERIFY(QFile::setPermissions(runtime_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", runtime_.toLocal8Bit());
        installation_ = path(QStringLiteral("installation.ini"));
        qputenv("ZOLVO_INSTALLATION_SETTINGS", installation_.toLocal8Bit());
        shared_ = path(QStringLiteral("srv"));
    }

    void placesFollowTheMode_data()
    {
        QTest::addColumn<bool>("terminalServer");
        QTest::addColumn<FolderGetter>("folder");
        QTest::addColumn<QString>("expected");

        const auto data = FolderGetter(&Folders::dataFolder);
        const auto restored = FolderGetter(&Folders::restoredFolder);
        const auto admin = FolderGetter(&Folders::adminFolder);
        const auto appData = FolderGetter(&Folders::appDataFolder);
        const auto personalBackups =
            FolderGetter([](const Folders& f) { return f.backupsFolder(false); });
        const auto sharedBackups =
            FolderGetter([](const Folders& f) { return f.backupsFolder(true); });
        // Builds a getter for one connection name. The name is captured by value because the
        // getter runs later, in the test, when the argument is gone.
        const auto attachments = [](const QString& connection) {
            return FolderGetter(
                [connection](const Folders& f) { return f.attachmentsFolder(connection); });
        };

        // Expected paths are relative to the temporary root because QtTest builds the rows before
        // it calls init() for them; the root of the run does not exist yet. The test completes
        // them with path().
        QTest::newRow("data") << false << data << "srv/Quorvane/Zolvo13/Data";
        QTest::newRow("data, terminal server") << true << data << "srv/Quorvane/Zolvo13/Data";
        QTest::newRow("restored") << false << restored << "srv/Quorvane/Zolvo13/Restored";
        QTest::newRow("restored, terminal server")
            << true << restored << "srv/Quorvane/Zolvo13/Data";
        QTest::newRow("admin") << false << admin << "srv/Quorvane/Zolvo13/Admin";
        QTest::newRow("app data") << false << appData << "home/.config/Quorvane/Zolvo13";
        QTest::newRow("personal backups")
            << false << personalBackups << "home/Documents/Quorvane/Zolvo13/Backups";
        QTest::newRow("shared backups") << false << sharedBackups << "srv/Quorvane/Zolvo13/Backups";
        QTest::newRow("attachments") << false << attachments(QStringLiteral("Main"))
                                     << "home/Documents/Quorvane/Zolvo13/Attachments";
        // With terminal server mode the name becomes a subfolder after the slash, colon and
        // question mark are removed, so A/B: C? gives AB C.
        QTest::newRow("attachments, terminal server")
            << true << attachments(QStringLiteral("A/B: C?"))
            << "srv/Quorvane/Zolvo13/Attachments/AB C";
        QTest::newRow("attachments, terminal server, not connected")
            << true << attachments(QString()) << "srv/Quorvane/Zolvo13/Attachments";
        // Two dots clean to nothing, so the result is the same as for no connection and stays
        // under Attachments.
        QTest::newRow("attachments, terminal server, name leaving the folder")
            << true << attachments(QStringLiteral("..")) << "srv/Quorvane/Zolvo13/Attachments";
    }

    void placesFollowTheMode()
    {
        QFETCH(bool, terminalServer);
        QFETCH(FolderGetter, folder);
        QFETCH(QString, expected);
        const Folders folders(shared_, terminalServer);
        const QString result = folder(folders);
        QCOMPARE(result, path(expected));
        // init() does not create the shared folder, so for the places below it the getter itself
        // must have made the path it returns.
        QVERIFY(QFileInfo(result).isDir());
    }

    // Company data, the administrator database and what is made later (backups, attachments)
    // are no business of the computer's other accounts, whatever the umask; a terminal server
    // shares its folders with the group of the shared folder only. Folders left open by an
    // earlier version are closed too.
    void placesAreClosedToOtherAccounts_data()
    {
        // existedOpen makes the test set the folder to 0755 and ask for it a second time; mode is
        // the octal value expected in the end.
        QTest::addColumn<bool>("terminalServer");
        QTest::addColumn<FolderGetter>("folder");
        QTest::addColumn<bool>("existedOpen");
        QTest::addColumn<int>("mode");

        const auto data = FolderGetter(&Folders::dataFolder);
        const auto admin = FolderGetter(&Folders::adminFolder);
        const auto personalBackups =
            FolderGetter([](const Folders& f) { return f.backupsFolder(false); });
        const auto sharedBackups =
            FolderGetter([](const Folders& f) { return f.backupsFolder(true); });
        const auto attachments =
            FolderGetter([](const Folders& f) { return f.attachmentsFolder(QStringLiteral("M")); });
        const auto grid = FolderGetter([](const Folders& f) {
            return QFileInfo(f.gridSettingsFile(QStringLiteral("M"))).path();
        });

        QTest::newRow("data") << false << data << false << 0700;
        QTest::newRow("data left open") << false << data << true << 0700;
        QTest::newRow("admin") << false << admin << false << 0700;
        QTest::newRow("restored") << false << FolderGetter(&Folders::restoredFolder) << false
                                  << 0700;
        QTest::newRow("personal backups") << false << personalBackups << false << 0700;
        QTest::newRow("backups left open") << false << personalBackups << true << 0700;
        QTest::newRow("shared backups") << false << sharedBackups << false << 0700;
        QTest::newRow("attachments") << false << attachments << false << 0700;
        QTest::newRow("attachments left open") << false << attachments << true << 0700;
        QTest::newRow("app data") << false << FolderGetter(&Folders::appDataFolder) << false
                                  << 0700;
        QTest::newRow("grid settings") << false << grid << false << 0700;
        // 02770 gives owner and group full access and others none. The leading 2 is the
        // set-group-ID bit, with which new entries take the folder's group instead of that of the
        // user creating them.
        QTest::newRow("data, terminal server") << true << data << false << 02770;
        QTest::newRow("data left open, terminal server") << true << data << true << 02770;
        QTest::newRow("admin, terminal server") << true << admin << false << 02770;
        QTest::newRow("shared backups, terminal server") << true << sharedBackups << false << 02770;
        QTest::newRow("attachments, terminal server") << true << attachments << false << 02770;
        QTest::newRow("personal backups, terminal server")
            << true << personalBackups << false << 0700;
    }

    // Asks for the folder under a fixed umask and compares its mode, then its group on a terminal
    // server, then walks up its parents. For srv/Quorvane/Zolvo13/Data the walk looks at Zolvo13
    // and Quorvane and stops at srv, which the test made itself. Parents are compared just in rows
    // where the folder was not opened beforehand.
    void placesAreClosedToOtherAccounts()
    {
        QFETCH(bool, terminalServer);
        QFETCH(FolderGetter, folder);
        QFETCH(bool, existedOpen);
        QFETCH(int, mode);
        // Under umask 022 a plain mkdir leaves read and enter rights for others, as in 0755, so
        // the expected modes need more than the default.
        const mode_t oldMask = ::umask(022);
        // The umask belongs to the process, and the guard puts it back even when a failing check
        // returns early.
        const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        QVERIFY(QDir().mkpath(shared_));
        const Folders folders(shared_, terminalServer);
        if (existedOpen) {
            const QString made = folder(folders);
            // chmod sets the mode as given, so this also drops the set-group-ID bit; in the
            // terminal server row the next call has to restore it.
            QVERIFY(::chmod(QFile::encodeName(made).constData(), 0755) == 0);
        }
        const QString result = folder(folders);
        QCOMPARE(modeOf(result).bits, mode);
        // Skips rows that expect no group access: 0700 & 070 is 0, while 02770 & 070 is 070.
        if (terminalServer && (mode & 070)) {
            struct stat top {
            }, st{};
            QVERIFY(::stat(QFile::encodeName(shared_).constData(), &top) == 0);
            QVERIFY(::stat(QFile::encodeName(result).constData(), &st) == 0);
            QCOMPARE(st.st_gid, top.st_gid);
        }
        // Nothing on the way in is open to every account either, where the program made it.
        for (QString up = QFileInfo(result).path();
             up.startsWith(path(QString())) && up != shared_ && up != home_;
             up = QFileInfo(up).path())
            if (!existedOpen)
                QCOMPARE(modeOf(up).bits & 07, 0);
    }

    void installationFileChoosesSharedFolderAndMode()
    {
        // No installation file exists yet, so this shows the defaults. With parentheses instead of
        // braces the line would declare a function.
        const Folders defaults{settings::InstallationSettings()};
        QCOMPARE(defaults.sharedProgramFolder(),
                 home_ + QStringLiteral("/.local/share/Quorvane/Zolvo13"));
        QCOMPARE(defaults.terminalServerMode(), false);

        writeAll(installation_, "[Installation]\nSharedDocumentsFolder=" + shared_.toLocal8Bit() +
                                    "\nTerminalServerMode=1\n");
        const Folders configured{settings::InstallationSettings()};
        QCOMPARE(configured.sharedProgramFolder(), shared_ + QStringLiteral("/Quorvane/Zolvo13"));
        QCOMPARE(configured.restoredFolder(), configured.dataFolder());
    }

    void documentsFolderFollowsUserDirs()
    {
        // The file spells the path with $HOME, which has to be replaced by the home folder set in
        // init().
        writeAll(home_ + QStringLiteral("/.config/user-dirs.dirs"),
                 "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
        QCOMPARE(Folders(shared_, false).backupsFolder(false),
                 home_ + QStringLiteral("/Dokumente/Quorvane/Zolvo13/Backups"));
    }

    // A regular file where a folder should be makes every folder below it impossible.
    void folderThatCannotBeMade_data()
    {
        QTest::addColumn<FolderGetter>("folder");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("fatal");
        QTest::newRow("data") << FolderGetter(&Folders::dataFolder)
                              << "Unable to create folder at %1/Data" << false;
        QTest::newRow("restored") << FolderGetter(&Folders::restoredFolder)
                                  << "Unable to create folder at %1/Restored" << false;
        QTest::newRow("admin") << FolderGetter(&Folders::adminFolder)
                               << "Unable to create app data folder at %1/Admin" << true;
    }

    void folderThatCannotBeMade()
    {
        QFETCH(FolderGetter, folder);
        QFETCH(QString, message);
        QFETCH(bool, fatal);
        // The file takes the name of the shared program folder. Unlike missing permissions, this
        // stops root as well.
        writeAll(shared_ + QStringLiteral("/Quorvane/Zolvo13"), "not a folder");
        const Folders folders(shared_, false);
        try {
            folder(folders);
            QFAIL("no error");
        } catch (const shell::Error& error) {
            QCOMPARE(error.message(), message.arg(folders.sharedProgramFolder()));
            QCOMPARE(error.fatal(), fatal);
            QVERIFY(error.notice().startsWith(fatal ? QStringLiteral("Program will shut down now. ")
                                                    : QStringLiteral("Ensure that")));
        }
    }

    void tempFolderIsPrivate()
    {
        const QString temp = Folders(shared_, false).tempFolder();
        QCOMPARE(temp, runtime_ + QStringLiteral("/Quorvane/Zolvo13"));
        QCOMPARE(modeOf(temp).bits, 0700);
        QCOMPARE(modeOf(temp).owner, ::geteuid());
    }

    // A runtime folder others can enter is not used; the user's cache folder takes its place.
    void tempFolderAvoidsAnOpenRuntimeFolder()
    {
        // Adds read and enter rights for others, which turns 0700 into 0705.
        QVERIFY(QFile::setPermissions(runtime_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                    QFileDevice::ExeOther));
        const QString temp = Folders(shared_, false).tempFolder();
        QCOMPARE(temp, home_ + QStringLiteral("/.cache/Quorvane/Zolvo13"));
        QCOMPARE(modeOf(temp).bits, 0700);
    }

    void tempFolderLeftOpenIsClosed()
    {
        const QString temp = runtime_ + QStringLiteral("/Quorvane/Zolvo13");
        QVERIFY(QDir().mkpath(temp));
        // mkpath is subject to the umask, chmod is not, so the folder really is 0777 before the
        // call.
        QVERIFY(::chmod(QFile::encodeName(temp).constData(), 0777) == 0);
        QCOMPARE(Folders(shared_, false).tempFolder(), temp);
        QCOMPARE(modeOf(temp).bits, 0700);
    }

    // A link planted in place of the folder would send temporary files elsewhere.
    void tempFolderRefusesALink()
    {
        const QString elsewhere = path(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QDir().mkpath(runtime_ + QStringLiteral("/Quorvane")));
        QVERIFY(QFile::link(elsewhere, runtime_ + QStringLiteral("/Quorvane/Zolvo13")));
        try {
            Folders(shared_, false).tempFolder();
            QFAIL("no error");
        } catch (const shell::Error& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Unable to create temp folder at %1/Quorvane/Zolvo13")
                         .arg(runtime_));
            QVERIFY(error.fatal());
        }
    }

    void layoutFiles_data()
    {
        QTest::addColumn<int>("docType");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<QString>("expected");
        QTest::newRow("invoice") << 1 << false << "Templates/Documents/Standard/Invoice.fr3";
        QTest::newRow("user-defined type")
            << 101 << false << "Templates/Documents/Standard/Invoice.fr3";
        QTest::newRow("payment voucher, custom")
            << 42 << true << "Templates/Documents/Custom/Payment-Voucher.fr3";
        QTest::newRow("stock receipt")
            << 50 << false << "Templates/Documents/Standard/Stock-Receipt.fr3";
    }

    void layoutFiles()
    {
        QFETCH(int, docType);
        QFETCH(bool, custom);
        QFETCH(QString, expected);
        Folders folders(shared_, false);
        // The trailing slash must not be doubled when the template paths are appended. No test
        // step creates this folder, so the paths are given without the files being there.
        folders.setApplicationFolder(path(QStringLiteral("opt/zolvo13/")));
        QCOMPARE(folders.documentTemplateFile(docType, custom),
                 path(QStringLiteral("opt/zolvo13/")) + expected);
        QCOMPARE(folders.reportTemplatePath(),
                 path(QStringLiteral("opt/zolvo13/Templates/Reports")));
    }

    void applicationFolderIsTheExecutables()
    {
        // Nothing set the folder here, so the default applies. applicationDirPath() needs the
        // QCoreApplication that QTEST_GUILESS_MAIN creates.
        QCOMPARE(Folders(shared_, false).applicationFolder(),
                 QCoreApplication::applicationDirPath());
    }

    void gridSettingsStayInsideAppData()
    {
        const Folders folders(shared_, false);
        // The slashes of the name are removed and the dots stay, so ../../Shop becomes the single
        // folder ....Shop.
        QCOMPARE(folders.gridSettingsFile(QStringLiteral("../../Shop")),
                 folders.appDataFolder() + QStringLiteral("/....Shop/GridSettings.ini"));
    }

private:
    // Names a path below the temporary root without creating it; usable once init() has set root_.
    QString path(const QString& relative) const { return root_->filePath(relative); }

    // Replaced by init(), which deletes the former tree, so the paths below hold for one run at a
    // time.
    std::unique_ptr<QTemporaryDir> root_;
    QString home_;
    QString runtime_;
    QString shared_;
    QString installation_;
};

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
