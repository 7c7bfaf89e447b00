// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <csignal>
#include <cstdio>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "maintenance/UfrmBackup.h"
#include "maintenance/UfrmRestore.h"
#include "platform/db/Datasets.h"
#include "platform/db/LocalFolder.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/zip/Archive.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/platform/zip/MaliciousArchives.h"
#include "ui_UfrmBackup.h"
#include "ui_UfrmRestore.h"

using namespace testsupport;

namespace {

// Root reads every file whatever its mode; without these capabilities it reads as its mode says.
bool readAnyFile(bool on)
{
    // A pid of 0 means the calling thread, and version 3 of the interface takes two blocks of 32
    // bits, so data needs two elements.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        const quint32 bit = 1u << (cap % 32);
        // Dropping clears only the effective bits and leaves the permitted ones, which is why the
        // capability can be taken up again later. Raising is masked with the permitted set, so for
        // an ordinary user it adds nothing and the call still succeeds.
        if (on)
            data[cap / 32].effective |= data[cap / 32].permitted & bit;
        else
            data[cap / 32].effective &= ~bit;
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

// setCurrentIndex() alone does not emit activated(), which Qt keeps for choices the user makes, so
// it is emitted by hand to let the window react. A QVERIFY that fails here marks the test failed
// but returns from this helper only; the calling test runs on.
void chooseSource(TfrmBackup& w, const QString& name)
{
    const int i = w.ui->cboxSource->findText(name);
    QVERIFY(i >= 0);
    w.ui->cboxSource->setCurrentIndex(i);
    emit w.ui->cboxSource->activated(i);
}

// Backs the connection up into target through the window, the date and time left out.
void backUp(MaintenanceFixture& f, const QString& connection, const QString& target)
{
    // An empty target keeps the path the window proposes. Nothing is returned: callers look at
    // f.prompt.shown.last() for the outcome, and must queue a Yes beforehand when the target
    // already exists.
    TfrmBackup w(*f.client, *f.main, f.prompt);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        qWarning("the window was not shown");
    chooseSource(w, connection);
    // The click lands 8 pixels from the left edge, on the box itself, because a click on the empty
    // part of a wide check box is not taken.
    if (w.ui->chkAppendDateTime->isChecked())
        QTest::mouseClick(w.ui->chkAppendDateTime, Qt::LeftButton, {},
                          QPoint(8, w.ui->chkAppendDateTime->height() / 2));
    if (!target.isEmpty())
        w.ui->edtTarget->setText(target);
    QTest::mouseClick(w.btnOK, Qt::LeftButton);
    w.close();
}

// Restores archive into target through the window; whether it succeeded.
bool restore(MaintenanceFixture& f, const QString& archive, const QString& target = {})
{
    // As in backUp, an empty target leaves the window's own proposal in place, and a Yes must be
    // queued first when the target holds a database. The click on OK returns after the work has
    // ended, so RestoreSucceeded is final when it is read.
    TfrmRestore w(*f.client, *f.main, f.prompt);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        qWarning("the window was not shown");
    w.ui->edtSource->setText(archive);
    if (!target.isEmpty())
        w.ui->edtTarget->setText(target);
    picture(w, QStringLiteral("restore-ready"));
    QTest::mouseClick(w.btnOK, Qt::LeftButton);
    return w.RestoreSucceeded;
}

// A company with a sub folder of attachments, an archive that is stored, and a hidden file.
void makeShop(const QString& folder, qint64 attachment = 64 * 1024)
{
    // Four files of this folder belong in a backup: the database, the two attachments and the
    // notes; .directory is left out. A larger attachment makes the work last longer or reach a
    // size limit, as some tests need.
    MaintenanceFixture::makeCompany(folder, QStringLiteral("Shop Pty Ltd"), 2000);
    writeFile(folder + "/Attachments/IN1001.pdf", randomBytes(attachment));
    writeFile(folder + "/Attachments/Old/letters.tgz", randomBytes(4096, 9));
    writeFile(folder + "/notes.txt", QByteArray("Stock take on Friday\n").repeated(500));
    writeFile(folder + "/.directory", "[Desktop Entry]\n");
}

// The shop, backed up under its own name into the default backups folder.
QString backedUpShop(MaintenanceFixture& f, qint64 attachment = 64 * 1024)
{
    const QString shop = f.home.path("data/Shop");
    makeShop(shop, attachment);
    f.addConnection(QStringLiteral("Shop"), shop);
    backUp(f, QStringLiteral("Shop"), {});
    return shop;
}

// A stored company of its own that a restore may replace.
QString targetCompany(MaintenanceFixture& f)
{
    // It lies in data beside Shop, so that tests can list that folder and find whatever a restore
    // leaves next to its target.
    const QString target = f.home.path("data/Target");
    MaintenanceFixture::makeCompany(target, QStringLiteral("Target Co"), 10);
    f.addConnection(QStringLiteral("Target Co"), target);
    return target;
}

// Takes out the lines that may differ after a restore: the database, which tests compare by its
// rows instead, its lock file, and .directory, which a backup leaves out. The list is a copy, so
// the caller's own stays whole.
QStringList withoutDatabase(QStringList digest)
{
    digest.removeIf([](const QString& line) {
        return line.startsWith(db::kLocalDatabaseFile) || line.startsWith(db::kLocalLockFile) ||
               line.startsWith(QLatin1String(".directory"));
    });
    return digest;
}

} // namespace

// Each test works in its own MaintenanceFixture. The common pattern is to note folder digests,
// database rows or archive bytes, run a window, and compare; f.prompt supplies the answers queued
// beforehand and keeps the messages shown.
class TestBackupRestore : public QObject {
    Q_OBJECT

private slots:
    // kind selects the function under test: backup and plain go to TargetFileName with and without
    // the date, archive to ArchiveBaseName, stored to IsStoredExtension, whose result is written
    // as yes or no.
    void names_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The dot and the colon go, the blank stays: "My.Shop: 2023" becomes "MyShop 2023", then
        // _2023-03-05_0907 and .zip follow.
        QTest::addRow("dot and colon gone") << "backup"
                                            << "My.Shop: 2023"
                                            << "MyShop 2023_2023-03-05_0907.zip";
        QTest::addRow("no suffix") << "plain"
                                   << "My.Shop: 2023"
                                   << "MyShop 2023.zip";
        QTest::addRow("slashes gone") << "plain"
                                      << "A/B\\C"
                                      << "ABC.zip";
        QTest::addRow("archive") << "archive"
                                 << "Shop.zip"
                                 << "Shop";
        QTest::addRow("dated archive") << "archive"
                                       << "Shop_2023-03-05_0907.zip"
                                       << "Shop_2023-03-05_0907";
        QTest::addRow("no extension") << "archive"
                                      << "Shop"
                                      << "Shop";
        // Only the last extension is cut, giving "a.b"; the dot still left is then dropped, giving
        // "ab".
        QTest::addRow("dots left") << "archive"
                                   << "a.b.zip"
                                   << "ab";
        // The extension counts whatever its case and with a folder in front; the last row below
        // shows that a bare name "zip" is not an extension.
        QTest::addRow("stored zip") << "stored"
                                    << "Layouts/old.ZIP"
                                    << "yes";
        QTest::addRow("stored tgz") << "stored"
                                    << "a.tgz"
                                    << "yes";
        QTest::addRow("stored pk_") << "stored"
                                    << "a.pk_"
                                    << "yes";
        QTest::addRow("deflated db") << "stored"
                                     << "Zolvo13.db"
                                     << "no";
        QTest::addRow("deflated no extension") << "stored"
                                               << "zip"
                                               << "no";
    }

    void names()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // One-digit month, day, hour and minute test the padding: 5 March, 9:07 must read
        // 2023-03-05_0907.
        const QDateTime at(QDate(2023, 3, 5), QTime(9, 7));
        QString got;
        if (kind == QLatin1String("backup") || kind == QLatin1String("plain"))
            got = TfrmBackup::TargetFileName(input, kind == QLatin1String("backup"), at);
        else if (kind == QLatin1String("archive"))
            got = TfrmRestore::ArchiveBaseName(input);
        else
            got = TfrmBackup::IsStoredExtension(input) ? "yes" : "no";
        QCOMPARE(got, expected);
    }

    void roundTripRestoresEveryFileAndRegisters()
    {
        MaintenanceFixture f;
        const QString shop = f.home.path("data/Shop");
        makeShop(shop);
        f.addConnection(QStringLiteral("Shop"), shop);
        const QStringList rows = databaseRows(shop);

        {
            TfrmBackup w(*f.client, *f.main, f.prompt);
            // Replaces the clock before a source is chosen, since choosing one fills in a target
            // name with the date in it.
            w.Now = [] { return QDateTime(QDate(2023, 3, 5), QTime(9, 7)); };
            w.show();
            if (!QTest::qWaitForWindowExposed(&w))
                qWarning("the window was not shown");
            chooseSource(w, QStringLiteral("Shop"));
            QCOMPARE(w.ui->edtSourcePath->text(), shop);
            QCOMPARE(w.ui->edtTarget->text(),
                     f.main->BackupsFolder(false) + QStringLiteral("/Shop_2023-03-05_0907.zip"));
            QTest::mouseClick(w.ui->chkAppendDateTime, Qt::LeftButton, {},
                              QPoint(8, w.ui->chkAppendDateTime->height() / 2));
            QCOMPARE(w.ui->edtTarget->text(),
                     f.main->BackupsFolder(false) + QStringLiteral("/Shop.zip"));
            picture(w, QStringLiteral("backup-ready"));
            QTest::mouseClick(w.btnOK, Qt::LeftButton);
            picture(w, QStringLiteral("backup-done"));
            QCOMPARE(w.ui->Gauge1->value(), 100);
            QCOMPARE(f.prompt.shown.last(), QStringLiteral("Backup Complete. Files Backed Up : 4"));
            w.close();
        }
        // The check box is kept for the next window.
        QCOMPARE(f.main->RegSettings().readBool("Options", "BackupAppendDateTime", true), false);
        const QString archive = f.main->BackupsFolder(false) + QStringLiteral("/Shop.zip");
        const QList<archive::EntryInfo> entries = archive::verify(archive);
        QStringList listed;
        for (const archive::EntryInfo& e : entries)
            listed << e.name + (e.method == archive::Method::Store ? " stored" : " deflated");
        // Capitals come before small letters, which puts Zolvo13.db ahead of notes.txt. Only the
        // .tgz is stored, and .directory does not appear.
        QCOMPARE(listed, (QStringList{"Attachments/IN1001.pdf deflated",
                                      "Attachments/Old/letters.tgz stored", "Zolvo13.db deflated",
                                      "notes.txt deflated"}));
        // The connection remembers the folder of the backup, with its closing slash, not the
        // archive's name.
        QCOMPARE(
            f.client->AdministorSession()
                .selectValue("SELECT \"BackupPath\" FROM \"Connections\" WHERE \"DataPath\" = ?",
                             {shop})
                .toString(),
            f.main->BackupsFolder(false) + QStringLiteral("/"));

        // The same archive twice: Shop, then Shop1 once Shop holds a database.
        const QString base = f.main->RestoredFolder();
        for (const QString& folder : {QStringLiteral("Shop"), QStringLiteral("Shop1")}) {
            // Has to be asked before the restore: once the restore has put a database into Shop,
            // the proposal for the same archive is Shop1.
            QCOMPARE(TfrmRestore::ProposeTargetFolder(base, archive), QDir(base).filePath(folder));
            QVERIFY(restore(f, archive));
            const QString restored = QDir(base).filePath(folder);
            QCOMPARE(withoutDatabase(folderDigest(restored)), withoutDatabase(folderDigest(shop)));
            QCOMPARE(databaseRows(restored), rows);
            // The new connection is called after the company, "Shop Pty Ltd", not after the old
            // connection or the archive, both "Shop".
            QCOMPARE(f.connectionsOf(restored), QStringList{"Shop Pty Ltd"});
        }
    }

    void failedBackupKeepsTheEarlierOne()
    {
        MaintenanceFixture f;
        const QString shop = backedUpShop(f);
        const QString target = f.main->BackupsFolder(false) + QStringLiteral("/Shop.zip");
        const QByteArray earlier = readFile(target);
        QVERIFY(!earlier.isEmpty());

        const QString locked = shop + QStringLiteral("/Attachments/IN1002.pdf");
        writeFile(locked, "private");
        // No permissions at all make the file unreadable for its owner; root would still read it,
        // hence the capabilities dropped for the length of the backup.
        QVERIFY(QFile::setPermissions(locked, {}));
        QVERIFY(readAnyFile(false));
        f.prompt.answer(ui::Answer::Yes); // replace the earlier backup
        backUp(f, QStringLiteral("Shop"), {});
        // Taken up again before the outcome is checked, because a failing QVERIFY leaves the test
        // at once and later tests would run without them.
        QVERIFY(readAnyFile(true));
        QVERIFY2(f.prompt.shown.last().contains(QLatin1String("IN1002.pdf")),
                 qPrintable(f.prompt.shown.last()));
        QVERIFY(!f.prompt.shown.last().contains(QLatin1String("Complete")));
        QCOMPARE(readFile(target), earlier);
        // Hidden files are listed too, so an unfinished archive under a dot name would also be
        // found.
        QCOMPARE(QDir(f.main->BackupsFolder(false)).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Shop.zip"});
    }

    void killedBackupLeavesTheEarlierWhole()
    {
        MaintenanceFixture f;
        // 24 << 20 is 24 MB, to keep the child busy long enough to be killed in the middle.
        const QString shop = backedUpShop(f, 24 << 20);
        const QString target = f.main->BackupsFolder(false) + QStringLiteral("/Shop.zip");
        int killedMidway = 0;
        for (int run = 0; run < 10; ++run) {
            // Each backup differs from the one before it.
            writeFile(shop + QStringLiteral("/notes.txt"), QByteArray::number(run));
            const QByteArray before = readFile(target);
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The child is this same program; main() sees the variable and runs childMain()
            // instead of the tests. The registry file leads it to the fixture's connections.
            env.insert(QStringLiteral("ZOLVO_MAINT_CHILD"), QStringLiteral("backup"));
            env.insert(QStringLiteral("ZOLVO_CHILD_REGISTRY"), f.home.registryFile());
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForReadyRead(20000));
            // The child prints its line just before it clicks OK, so the wait of 50 to 599 ms runs
            // from about the start of the backup.
            QTest::qSleep(static_cast<int>(QRandomGenerator::global()->bounded(50, 600)));
            child.kill();
            QVERIFY(child.waitForFinished(20000));
            // Whole: the earlier backup, or a new one that was complete before the kill.
            QCOMPARE(archive::verify(target).size(), 4);
            // notes.txt is new in each run, so equal bytes mean that this run did not get as far
            // as replacing the archive.
            if (readFile(target) == before)
                ++killedMidway;
        }
        qInfo("%d of 10 backups killed before they replaced the earlier one", killedMidway);
        // If most children finished in time, the test would have proved little about
        // interruptions, so at least half must have been caught before the replacement.
        QVERIFY(killedMidway >= 5);
        // The parts they left go with the next backup.
        f.prompt.answer(ui::Answer::Yes);
        backUp(f, QStringLiteral("Shop"), {});
        QCOMPARE(f.prompt.shown.last(), QStringLiteral("Backup Complete. Files Backed Up : 4"));
        QCOMPARE(QDir(f.main->BackupsFolder(false)).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Shop.zip"});
    }

    void restoreReplacesOnlyADatabaseNobodyHasOpen()
    {
        MaintenanceFixture f;
        const QString shop = backedUpShop(f);
        const QString archive = f.main->BackupsFolder(false) + QStringLiteral("/Shop.zip");
        const QString target = targetCompany(f);
        // A file that the archive lacks, to show later that a restore replaces the folder instead
        // of adding to it.
        writeFile(target + QStringLiteral("/Attachments/only-in-target.pdf"), "old");
        const QStringList before = folderDigest(target);
        const QString refused = QStringLiteral("is open in this program or on another computer");

        // Another computer (another process) has the company open.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZOLVO_MAINT_CHILD"), QStringLiteral("hold"));
        env.insert(QStringLiteral("ZOLVO_CHILD_FOLDER"), target);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForReadyRead(20000));
        f.prompt.answer(ui::Answer::Yes);
        QVERIFY(!restore(f, archive, target));
        QVERIFY2(f.prompt.shown.last().contains(refused), qPrintable(f.prompt.shown.last()));
        // Closing its input makes getchar() in the child return, so the child ends and gives up
        // the database before the later attempts.
        child.closeWriteChannel();
        QVERIFY(child.waitForFinished(20000));
        // This program has it open.
        {
            db::Session own;
            own.open(db::ConnectionParams::local(target));
            f.prompt.answer(ui::Answer::Yes);
            QVERIFY(!restore(f, archive, target));
            QVERIFY(f.prompt.shown.last().contains(refused));
        }
        QCOMPARE(folderDigest(target), before);
        QCOMPARE(f.connectionsOf(target), QStringList{"Target Co"});

        // Nobody: the folder becomes the archive's, with no file of the old database left.
        f.prompt.answer(ui::Answer::No);
        QVERIFY(!restore(f, archive, target));
        QCOMPARE(folderDigest(target), before);
        f.prompt.answer(ui::Answer::Yes);
        QVERIFY(restore(f, archive, target));
        QCOMPARE(withoutDatabase(folderDigest(target)), withoutDatabase(folderDigest(shop)));
        QCOMPARE(databaseRows(target), databaseRows(shop));
        QCOMPARE(f.connectionsOf(target), QStringList{"Shop Pty Ltd"});
        // Nothing may be left beside the two companies, neither a half-unpacked folder nor the old
        // one put aside.
        QCOMPARE(QDir(f.home.path("data"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"Shop", "Target"}));
    }

    void fullDiskDuringRestoreLeavesTheDatabase()
    {
        MaintenanceFixture f;
        const QString shop = backedUpShop(f, 4 << 20);
        const QString archive = f.main->BackupsFolder(false) + QStringLiteral("/Shop.zip");
        const QString target = targetCompany(f);
        const QStringList before = folderDigest(target);

        // No file may grow past a megabyte: the attachment meets a full disk half-way.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // Only the soft limit is lowered, to 1 << 20, 1048576 bytes, below the 4 MB attachment.
        // The hard limit stays, so the old value can be set again without privileges. With SIGXFSZ
        // ignored, a write past the limit fails with an error instead of ending the process.
        rlimit small = saved;
        small.rlim_cur = 1 << 20;
        ::setrlimit(RLIMIT_FSIZE, &small);
        f.prompt.answer(ui::Answer::Yes);
        // Kept in a variable so that the limit is lifted before the first check, which might leave
        // the test.
        const bool restored = restore(f, archive, target);
        ::setrlimit(RLIMIT_FSIZE, &saved);

        QVERIFY(!restored);
        QVERIFY2(f.prompt.shown.last().contains(QLatin1String("Nothing was changed")),
                 qPrintable(f.prompt.shown.last()));
        QCOMPARE(folderDigest(target), before);
        QCOMPARE(f.connectionsOf(target), QStringList{"Target Co"});
        QCOMPARE(QDir(f.home.path("data"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"Shop", "Target"}));
    }

    void maliciousArchiveLeavesTheTarget_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("kind");
        QTest::addRow("parent folder") << QByteArray("../evil.txt") << "plain";
        QTest::addRow("absolute") << QByteArray("/tmp/zolvo-evil.txt") << "plain";
        QTest::addRow("backslashes") << QByteArray("a\\..\\..\\evil.txt") << "plain";
        QTest::addRow("drive letter") << QByteArray("C:evil.txt") << "plain";
        // Marked as a link by S_IFLNK, with /etc/passwd as its target, under the very name that
        // the database has.
        QTest::addRow("link") << QByteArray("Zolvo13.db") << "link";
        // The name is not used for this kind. The archive declares 1 << 50 bytes, which is
        // 1125899906842624.
        QTest::addRow("bigger than the disk") << QByteArray() << "bomb";
    }

    void maliciousArchiveLeavesTheTarget()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, kind);
        MaintenanceFixture f;
        const QString target = targetCompany(f);
        QByteArray bytes;
        if (kind == QLatin1String("plain"))
            bytes = rawArchive(f.home.path(), name, "payload");
        else if (kind == QLatin1String("link"))
            bytes = rawArchive(f.home.path(), name, "/etc/passwd", S_IFLNK);
        else
            bytes = declaredSize(f.home.path(), quint64(1) << 50);
        const QString archive = f.home.path("bad.zip");
        writeFile(archive, bytes);
        // The digest covers the whole data folder: "../evil.txt" taken from data/Target would land
        // there. From data itself it would land one level higher, which is checked separately
        // below.
        const QStringList before = folderDigest(f.home.path("data"));

        f.prompt.answer(ui::Answer::Yes);
        QVERIFY(!restore(f, archive, target));
        QVERIFY2(f.prompt.shown.last().contains(QLatin1String("refused")) ||
                     f.prompt.shown.last().contains(QLatin1String("MB free")),
                 qPrintable(f.prompt.shown.last()));
        QCOMPARE(folderDigest(f.home.path("data")), before);
        QVERIFY(!QFile::exists(f.home.path("evil.txt")));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/zolvo-evil.txt")));
        QCOMPARE(f.connectionsOf(target), QStringList{"Target Co"});
    }

    // Cancel, pressed while the work runs, stops it and leaves everything as it was.
    void cancelLeavesEverythingAsItWas()
    {
        MaintenanceFixture f;
        const QString shop = backedUpShop(f, 16 << 20);
        const QString archive = f.main->BackupsFolder(false) + QStringLiteral("/Shop.zip");
        const QByteArray earlier = readFile(archive);
        // The timer is started before OK is clicked and fires once the running work lets events
        // through. The window is its context object, so the call is dropped if the window goes
        // first; the string behind caption must live until then.
        const auto cancelSoon = [](TdlgMaintenance& w, QString* caption) {
            QTimer::singleShot(0, &w, [&w, caption] {
                *caption = w.btnCancel->text();
                picture(w, w.objectName() + QStringLiteral("-running"));
                QTest::mouseClick(w.btnCancel, Qt::LeftButton);
            });
        };
        QString caption;
        {
            TfrmBackup w(*f.client, *f.main, f.prompt);
            w.show();
            chooseSource(w, QStringLiteral("Shop"));
            f.prompt.answer(ui::Answer::Yes);
            cancelSoon(w, &caption);
            QTest::mouseClick(w.btnOK, Qt::LeftButton);
            QCOMPARE(caption, QStringLiteral("&Cancel"));
            QCOMPARE(w.btnCancel->text(), QStringLiteral("&Close"));
            QVERIFY(w.ui->lblMessage->text().startsWith(QLatin1String("Backup cancelled")));
            QVERIFY(w.isVisible());
        }
        QCOMPARE(readFile(archive), earlier);
        QCOMPARE(QDir(f.main->BackupsFolder(false)).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Shop.zip"});
        QCOMPARE(QDir(f.main->TempFolder()).entryList({QStringLiteral("backup-*")}, QDir::Files),
                 QStringList());

        const QString target = targetCompany(f);
        const QStringList before = folderDigest(target);
        TfrmRestore w(*f.client, *f.main, f.prompt);
        w.show();
        w.ui->edtSource->setText(archive);
        w.ui->edtTarget->setText(target);
        f.prompt.answer(ui::Answer::Yes);
        // Cleared, so that the text from the backup cannot pass for the one from the restore.
        caption.clear();
        cancelSoon(w, &caption);
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        QCOMPARE(caption, QStringLiteral("&Cancel"));
        QVERIFY(!w.RestoreSucceeded);
        QCOMPARE(w.ui->lblMessage->text(),
                 QStringLiteral("Restore cancelled. Nothing was changed"));
        QCOMPARE(folderDigest(target), before);
        QCOMPARE(QDir(f.home.path("data"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"Shop", "Target"}));
    }

    void onlyLocalFoldersAreOffered()
    {
        MaintenanceFixture f;
        TDbase remote;
        remote.IsRemote = true;
        remote.Name = QStringLiteral("Head office");
        remote.HostAddress = QStringLiteral("db.example.net");
        remote.RemoteDatabase = QStringLiteral("Sales");
        f.client->AddConnection(remote);
        f.addConnection(QStringLiteral("No folder"), QString());
        {
            TfrmBackup w(*f.client, *f.main, f.prompt);
            // Neither a database on a server nor a connection with an empty folder is offered. The
            // list is ready after the constructor, so show() is not needed here.
            QCOMPARE(w.ui->cboxSource->count(), 0);
            QVERIFY(w.ui->lblMessage->text().contains(QLatin1String("on the server")));
            picture(w, QStringLiteral("backup-none"));
            QVERIFY(!w.btnOK->isEnabled());
        }
        const QString shop = f.home.path("data/Shop");
        MaintenanceFixture::makeCompany(shop, QStringLiteral("Shop"));
        f.addConnection(QStringLiteral("Shop"), shop);
        TfrmBackup w(*f.client, *f.main, f.prompt);
        QCOMPARE(w.ui->cboxSource->count(), 1);
        QCOMPARE(w.ui->cboxSource->itemText(0), QStringLiteral("Shop"));
    }
};

// The other process of a test: a backup that the test kills, or a session that holds a company.
int childMain(const QString& mode)
{
    if (mode == QLatin1String("hold")) {
        db::Session s;
        s.open(db::ConnectionParams::local(qEnvironmentVariable("ZOLVO_CHILD_FOLDER")));
        // The parent waits for this line to know that the database is open. Output to a pipe is
        // buffered, so without the flush it would not arrive while the child waits in getchar().
        std::puts("open");
        std::fflush(stdout);
        std::getchar();
        return 0;
    }
    const settings::InstallationSettings installation;
    ScriptedPrompt prompt;
    prompt.answer(ui::Answer::Yes);
    TdModMain main(installation, qEnvironmentVariable("ZOLVO_CHILD_REGISTRY"), prompt);
    TdmodClient client(main.AdminFolder(), installation, prompt);
    TfrmBackup w(client, main, prompt);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        qWarning("the window was not shown");
    w.ui->cboxSource->setCurrentIndex(w.ui->cboxSource->findText(QStringLiteral("Shop")));
    emit w.ui->cboxSource->activated(w.ui->cboxSource->currentIndex());
    if (w.ui->chkAppendDateTime->isChecked())
        QTest::mouseClick(w.ui->chkAppendDateTime, Qt::LeftButton, {},
                          QPoint(8, w.ui->chkAppendDateTime->height() / 2));
    std::puts("writing");
    std::fflush(stdout);
    QTest::mouseClick(w.btnOK, Qt::LeftButton);
    // Exit code 0 only for a backup that completed; a killed child does not get here.
    return prompt.shown.last().startsWith(QLatin1String("Backup Complete")) ? 0 : 1;
}

// Written out instead of QTEST_MAIN because the program plays two parts. The QApplication comes
// first, as the tests and the child's backup both open windows. The mode comes in the environment,
// which leaves the arguments to QTest.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (const QString mode = qEnvironmentVariable("ZOLVO_MAINT_CHILD"); !mode.isEmpty())
        return childMain(mode);
    TestBackupRestore test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_backuprestore.moc"
