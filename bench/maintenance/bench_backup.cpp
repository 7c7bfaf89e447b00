// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Backs a company of about 50 MB and one of about 500 MB up through the backup window, beside
// the zip command at the same deflate level on the same files, each in a process of its own:
// the time as a ratio to zip's, and the peak memory of each size (which should not grow with
// the company).
//
//     bench_backup [megabytes of the larger company, default 500]
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "company/UdmodClient.h"
#include "company/UdmodMain.h"
#include "maintenance/UfrmBackup.h"
#include "platform/settings/InstallationSettings.h"
#include "tests/support/ScriptedPrompt.h"
#include "ui_UfrmBackup.h"

// Builds a small and a large company folder, backs each up with the zip command and with the
// program's backup window, and compares time, peak memory and archive size. main starts both
// through spawn, running its own binary again with --child for the backup, so that each
// measurement belongs to a single process. In the child, backupChild sets up a private home,
// drives the window and reports success by its exit code. The smaller company has to come first,
// because its peak memory is the base for the larger one's. Only the larger company decides
// between pass and fail.
extern char** environ;

namespace {

// The status stays -1 when the program could not be started, and is also -1 when it was ended by a
// signal, so a caller needs only to test for 0.
struct Run {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

// Runs a program and waits for it: its time, peak memory and exit status.
Run spawn(const std::vector<std::string>& args, const QString& folder = {})
{
    // The array borrows pointers into the strings of args, which outlive the call, and ends with
    // the null pointer that posix_spawnp requires.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray cwd = QFile::encodeName(folder);
    // The directory changes in the child only, so relative paths in this process keep their
    // meaning.
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.constData());
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    Run run;
    // A name without a slash, such as zip, is looked up in PATH, while a path such as
    // /proc/self/exe is used as it stands.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    // wait4 hands back the resource use of this one child along with its status; on Linux
    // ru_maxrss is in KiB.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// Any SQL error here ends the whole benchmark, since timings of a half-built company would mean
// nothing.
void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// A company folder: the database of about nine tenths of the size, rows of text as customers
// and document lines are, and a sub folder of attachments that do not compress.
void makeCompany(const QString& folder, qint64 megabytes)
{
    QDir().mkpath(folder + QStringLiteral("/Attachments"));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(folder + QStringLiteral("/Zolvo13.db")).constData(), &db);
    // With no journal and no syncing the database is built quickly; it can't be rolled back, which
    // is acceptable for data that is thrown away after the run.
    exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
             "CREATE TABLE \"Company\" (\"Name\" TEXT); INSERT INTO \"Company\" VALUES ('Bench');"
             "CREATE TABLE \"DocDet\" (\"ID\" INTEGER PRIMARY KEY, \"DocID\" TEXT, \"Description\" "
             "TEXT, \"Qty\" REAL, \"Price\" REAL, \"Memo\" TEXT);"
             "CREATE INDEX \"ByDoc\" ON \"DocDet\" (\"DocID\")");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO \"DocDet\" VALUES (NULL, ?, ?, ?, ?, ?)", -1, &st, nullptr);
    // The fixed seed makes the rows and attachments repeat from one run of the benchmark to the
    // next.
    QRandomGenerator gen(1);
    // Nine tenths of the size in bytes is divided by 212 to get the row count: 500 MB gives
    // 2,225,750 rows. The 64-bit type matters, as the product passes four thousand million before
    // the divisions.
    const qint64 rows = megabytes * 1024 * 1024 * 9 / 10 / 212;
    exec(db, "BEGIN");
    for (qint64 i = 0; i < rows; ++i) {
        // Eight rows in a row share a document number: rows 0 to 7 get IN100000 and row 8 starts
        // IN100001.
        const std::string doc = "IN" + std::to_string(100000 + i / 8);
        const std::string text = "Item " + std::to_string(gen.bounded(20000)) +
                                 " widget, blue, boxed of " + std::to_string(gen.bounded(100));
        // The generated number makes nearly every memo different, so the text compresses without
        // being mere repetition.
        const std::string memo = "Delivered to warehouse " + std::to_string(gen.bounded(40)) +
                                 " on the " + std::to_string(gen.bounded(28) + 1) +
                                 "th; signed by the store man; invoice copy " +
                                 std::to_string(gen.generate()) + " kept with the order file.";
        sqlite3_bind_text(st, 1, doc.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 3, gen.bounded(50));
        sqlite3_bind_double(st, 4, gen.bounded(10000) / 100.0);
        sqlite3_bind_text(st, 5, memo.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Attachments: a tenth of the size in files of a megabyte.
    QByteArray noise(1 << 20, Qt::Uninitialized);
    // A size of 50 MB gets 5 files and 500 MB gets 50; below 10 MB there are none.
    for (qint64 i = 0; i < megabytes / 10; ++i) {
        // fillRange counts 32-bit words, hence the size divided by 4. The generator runs on from
        // file to file, so each gets new bytes.
        gen.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        QFile f(folder + QStringLiteral("/Attachments/IN%1.pdf").arg(100000 + i));
        f.open(QIODevice::WriteOnly);
        f.write(noise);
    }
}

// Only the folder and its Attachments are counted, which is all that makeCompany creates; deeper
// folders would be missed.
qint64 folderBytes(const QString& folder)
{
    qint64 total = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
        total += f.size();
    for (const QFileInfo& f : QDir(folder + "/Attachments").entryInfoList(QDir::Files))
        total += f.size();
    return total;
}

// The child: one backup of folder through the window, in a home of its own under home.
int backupChild(const QString& home, const QString& folder, const QString& target)
{
    // The environment has to be set before QApplication exists, because Qt chooses its platform
    // plugin while that object is constructed. The offscreen platform lets the window work without
    // a display.
    qputenv("HOME", QFile::encodeName(home + "/home"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/home/.config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/home/.local/share"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + "/home/.cache"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home + "/run"));
    qputenv("ZOLVO_INSTALLATION_SETTINGS", QFile::encodeName(home + "/installation.ini"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(home + "/run");
    // The runtime directory is meant to be open to its owner alone, and Qt checks its permissions.
    QFile::setPermissions(home + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // QApplication keeps a reference to argc and uses argv for its whole life, so both are locals
    // that outlive it, and the name is a writable array.
    int argc = 1;
    char name[] = "bench_backup";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const settings::InstallationSettings installation;
    testsupport::ScriptedPrompt prompt;
    TdModMain main(installation, home + "/registry.ini", prompt);
    TdmodClient client(main.AdminFolder(), installation, prompt);
    TDbase c;
    c.Name = QStringLiteral("Bench");
    c.DataPath = folder;
    client.AddConnection(c);
    TfrmBackup w(client, main, prompt);
    w.show();
    w.ui->cboxSource->setCurrentIndex(0);
    w.ui->edtTarget->setText(target);
    // The click is delivered before mouseClick returns, and the outcome is read from the prompt
    // straight afterwards, so the backup has to be finished within the click.
    QTest::mouseClick(w.btnOK, Qt::LeftButton);
    // The emptiness test must come first, since last() may not be called on an empty list.
    if (prompt.shown.isEmpty() || !prompt.shown.last().startsWith("Backup Complete")) {
        std::fprintf(stderr, "%s\n", qPrintable(prompt.shown.join('\n')));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The child form is the program name, the flag and three paths, five arguments in all. It is
    // tested first, so that --child is not read as a size.
    if (argc == 5 && std::string(argv[1]) == "--child")
        return backupChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                           QString::fromLocal8Bit(argv[4]));
    const qint64 large = argc > 1 ? std::atoll(argv[1]) : 500;
    QTemporaryDir dir;
    std::printf("%-10s %10s %10s %10s %8s %12s %12s %10s\n", "company", "backup s", "zip s",
                "ratio", "", "backup peak", "zip peak", "size ratio");
    long smallPeak = 0;
    bool pass = true;
    // With the default this runs 50 and then 500; the larger pass needs the smallPeak left by the
    // smaller.
    for (const qint64 megabytes : {large / 10, large}) {
        const QString folder = dir.filePath(QStringLiteral("company%1").arg(megabytes));
        makeCompany(folder, megabytes);
        const double mb = double(folderBytes(folder)) / 1048576.0;
        const QString ours = dir.filePath(QStringLiteral("ours%1.zip").arg(megabytes));
        const QString theirs = dir.filePath(QStringLiteral("zip%1.zip").arg(megabytes));
        ::sync();
        // The sync before each timed run writes out data still waiting in memory, so that neither
        // side is slowed by the disk writes of the step before it. zip runs inside the folder, so
        // its entries are relative to it.
        const Run zip = spawn({"zip", "-r", "-6", "-q", theirs.toStdString(), "."}, folder);
        ::sync();
        // As a fresh process, the backup has a peak of its own, free of the memory this process
        // used to build the company.
        const Run backup =
            spawn({"/proc/self/exe", "--child",
                   dir.filePath(QStringLiteral("home%1").arg(megabytes)).toStdString(),
                   folder.toStdString(), ours.toStdString()});
        if (zip.status != 0 || backup.status != 0) {
            std::fprintf(stderr, "a backup failed: zip %d, ours %d\n", zip.status, backup.status);
            return 1;
        }
        const double ratio = backup.seconds / zip.seconds;
        if (megabytes == large / 10)
            smallPeak = backup.peakKiB;
        // The last column is our archive's size over zip's, so above 1 means ours is larger. It is
        // shown but does not affect the result.
        std::printf("%7.0f MB %10.2f %10.2f %10.2f %8s %9ld KiB %9ld KiB %10.2f\n", mb,
                    backup.seconds, zip.seconds, ratio, "", backup.peakKiB, zip.peakKiB,
                    double(QFileInfo(ours).size()) / double(QFileInfo(theirs).size()));
        if (megabytes == large) {
            std::printf("peak memory, %lld MB beside %lld MB company: %.2f\n", large, large / 10,
                        double(backup.peakKiB) / double(smallPeak));
            // Both limits must hold: a large peak of 60,000 KiB beside a small one of 50,000 KiB
            // is 1.2 and still passes, if the time ratio is at most 1.5.
            pass = ratio <= 1.5 && double(backup.peakKiB) / double(smallPeak) <= 1.2;
        }
        // The company is removed once measured, so the disk need not hold both at once; the
        // archives stay until the temporary directory goes.
        QDir(folder).removeRecursively();
    }
    std::printf("%s: time within 1.5 of zip's and memory flat\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
