// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <csignal>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include "platform/shell/Error.h"
#include "platform/shell/FileHelpers.h"

namespace {

// Creates the file or replaces its whole content, since WriteOnly truncates. The bytes are flushed
// when the QFile goes out of scope. A failed QVERIFY marks the test as failed but returns from
// this helper, so the calling test runs on.
void writeAll(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives a marker text for a file that cannot be opened, so a comparison tells a missing file from
// an empty one.
QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Lists files and folders, hidden ones too, so leftovers of a copy under a dotted name would show
// up. QDir::Name sorts with regard to letter case, which puts B.DAT before a.dat.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

// Tests the shell file functions on real files in a temporary folder that init() replaces before
// each test function and data row. The copy and delete tests compare contents through readAll() or
// the listing through entries(), so lost and unexpected files are both noticed. Tests that alter
// the current folder or the file size limit put it back before they check the result.
class TestFileHelpers : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Assigning the new folder destroys the previous QTemporaryDir, which removes its folder
        // and files.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void makeSafeFileName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("slash, colon, question mark") << "A/B: C?"
                                                     << "AB C";
        QTest::newRow("every forbidden character") << "a\"<>:?|/\\*b"
                                                   << "ab";
        QTest::newRow("nothing to remove") << "Invoice IN-1001.pdf"
                                           << "Invoice IN-1001.pdf";
        QTest::newRow("path leaving the folder") << "../../etc/passwd"
                                                 << "....etcpasswd";
        QTest::newRow("parent folder") << ".."
                                       << "";
        // Removing the colon leaves two dots, so the check for dot names has to come after the
        // removal of characters.
        QTest::newRow("parent folder after removal") << ".:."
                                                     << "";
        QTest::newRow("current folder") << "."
                                        << "";
        // The explicit length of 7 keeps the NUL and the d after it; without a length the text
        // would end at the NUL.
        QTest::newRow("control characters") << QString::fromUtf8("a\nb\tc\0d", 7) << "abcd";
        QTest::newRow("letters of other scripts") << "Müller & Söhne"
                                                  << "Müller & Söhne";
    }

    void makeSafeFileName()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(shell::MakeSafeFileName(text), expected);
    }

    void isFolderEmpty()
    {
        const QString folder = dir_->filePath(QStringLiteral("db"));
        QCOMPARE(shell::IsFolderEmpty(folder), false); // missing
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(shell::IsFolderEmpty(folder), true);
        writeAll(folder + QStringLiteral("/.hidden"), "x");
        QCOMPARE(shell::IsFolderEmpty(folder), false);
        QCOMPARE(shell::IsFolderEmpty(folder + QStringLiteral("/.hidden")), false); // a file
    }

    void copyFilesByMask_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QByteArray>("existingAfter");
        QTest::newRow("keep existing") << false << QByteArray("old");
        QTest::newRow("overwrite") << true << QByteArray("new a");
    }

    void copyFilesByMask()
    {
        QFETCH(bool, overwrite);
        QFETCH(QByteArray, existingAfter);
        const QString source = dir_->filePath(QStringLiteral("source"));
        const QString target = dir_->filePath(QStringLiteral("target"));
        // A folder whose name matches the mask: it must not be copied, which the listing at the
        // end confirms.
        QVERIFY(QDir().mkpath(source + QStringLiteral("/sub.dat")));
        QVERIFY(QDir().mkpath(target));
        writeAll(source + QStringLiteral("/a.dat"), "new a");
        writeAll(source + QStringLiteral("/B.DAT"), "new b");
        writeAll(source + QStringLiteral("/c.idx"), "new c");
        writeAll(target + QStringLiteral("/a.dat"), "old");

        QVERIFY(shell::CopyFilesByMask(source, target, QStringLiteral("*.dat"), overwrite));
        QCOMPARE(readAll(target + QStringLiteral("/a.dat")), existingAfter);
        QCOMPARE(readAll(target + QStringLiteral("/B.DAT")), QByteArray("new b"));
        QCOMPARE(entries(target), (QStringList{QStringLiteral("B.DAT"), QStringLiteral("a.dat")}));
    }

    // A copy that fails (here: a file size limit that even root cannot pass) keeps the old file,
    // still copies the others and says which failed.
    void failedCopyKeepsTheOldFileAndIsReported()
    {
        const QString source = dir_->filePath(QStringLiteral("source"));
        const QString target = dir_->filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(source));
        QVERIFY(QDir().mkpath(target));
        // 64 KiB is well above the limit of 4096 bytes set below, while small.dat with its 9 bytes
        // stays under it.
        writeAll(source + QStringLiteral("/big.dat"), QByteArray(64 * 1024, 'x'));
        writeAll(source + QStringLiteral("/small.dat"), "new small");
        writeAll(target + QStringLiteral("/big.dat"), "old big");
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails with an error that the copy can report.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Lowering just the soft limit leaves the hard limit alone, so the process may raise it
        // again afterwards without privileges.
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        QString notice;
        try {
            shell::CopyFilesByMask(source, target, QStringLiteral("*.dat"), true);
        } catch (const shell::Error& e) {
            notice = e.notice();
        }
        // The limit and the signal handler belong to the whole process, so they are put back
        // before the checks; a failing check returns at once and would leave them in force for
        // later tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        // Also fails when nothing was thrown, as the notice is then still empty.
        QVERIFY2(notice.startsWith(QLatin1String("big.dat: ")), qPrintable(notice));
        QCOMPARE(readAll(target + QStringLiteral("/big.dat")), QByteArray("old big"));
        QCOMPARE(readAll(target + QStringLiteral("/small.dat")), QByteArray("new small"));
        QCOMPARE(entries(target),
                 (QStringList{QStringLiteral("big.dat"), QStringLiteral("small.dat")}));
    }

    // The suffixes are different spellings of the source folder, so comparing the two texts as
    // they stand would catch just the first row.
    void copyOntoItselfIsRefused_data()
    {
        QTest::addColumn<QString>("targetSuffix");
        QTest::newRow("same text") << "";
        QTest::newRow("with /.") << "/.";
        QTest::newRow("through the parent") << "/../source";
        QTest::newRow("trailing slash") << "/";
    }
    void copyOntoItselfIsRefused()
    {
        QFETCH(QString, targetSuffix);
        const QString source = dir_->filePath(QStringLiteral("source"));
        QVERIFY(QDir().mkpath(source));
        writeAll(source + QStringLiteral("/a.dat"), "kept");
        // Overwrite is on, so an existing a.dat is no reason to skip the copy; the refusal has to
        // come from the folders being the same.
        QVERIFY_THROWS_EXCEPTION(
            shell::Error,
            shell::CopyFilesByMask(source, source + targetSuffix, QStringLiteral("*.dat"), true));
        QCOMPARE(readAll(source + QStringLiteral("/a.dat")), QByteArray("kept"));
    }

    void copyFilesByMaskWithoutMatch()
    {
        const QString target = dir_->filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(target));
        writeAll(dir_->filePath(QStringLiteral("a.idx")), "x");
        QCOMPARE(shell::CopyFilesByMask(dir_->path(), target, QStringLiteral("*.blb"), true),
                 false);
        QCOMPARE(shell::CopyFilesByMask(dir_->filePath(QStringLiteral("missing")), target,
                                        QStringLiteral("*.*"), true),
                 false);
        QVERIFY(entries(target).isEmpty());
    }

    void fileSize64()
    {
        writeAll(dir_->filePath(QStringLiteral("five.bin")), "12345");
        QCOMPARE(shell::FileSize64(dir_->filePath(QStringLiteral("five.bin"))), qint64(5));
        QCOMPARE(shell::FileSize64(dir_->filePath(QStringLiteral("missing.bin"))), qint64(-1));
        QCOMPARE(shell::FileSize64(dir_->path()), qint64(-1));

        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir_->path()));
        // The relative name resolves against the current folder. The result is compared after that
        // folder is restored, so a wrong size does not affect later tests.
        const qint64 relative = shell::FileSize64(QStringLiteral("five.bin"));
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(relative, qint64(5));
    }

    void deleteFilesByExtension_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("extension");
        QTest::newRow("folder without slash") << ""
                                              << "Dat";
        QTest::newRow("folder with slash") << "/"
                                           << "Dat";
        QTest::newRow("extension with dot") << ""
                                            << ".dat";
    }

    void deleteFilesByExtension()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, extension);
        const QString folder = dir_->filePath(QStringLiteral("temp"));
        // This one is a folder, so a matching extension alone must not be enough to delete it.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/keep.dat")));
        // Just a.dat and B.DAT are to go: c.data merely begins with the extension, and dat has no
        // dot before it.
        for (const char* name : {"a.dat", "B.DAT", "c.data", "d.tmp", "dat"})
            writeAll(folder + QLatin1Char('/') + QLatin1String(name), "x");

        shell::DeleteFilesByExtension(folder + suffix, extension);
        QCOMPARE(entries(folder), (QStringList{QStringLiteral("c.data"), QStringLiteral("d.tmp"),
                                               QStringLiteral("dat"), QStringLiteral("keep.dat")}));
    }

    // An empty folder name must not fall back to the current folder.
    void deleteFilesByExtensionNeedsAFolder()
    {
        writeAll(dir_->filePath(QStringLiteral("x.tmp")), "x");
        const QString previous = QDir::currentPath();
        // x.tmp lies in what becomes the current folder, so a fallback to that folder would delete
        // it.
        QVERIFY(QDir::setCurrent(dir_->path()));
        shell::DeleteFilesByExtension(QString(), QStringLiteral("tmp"));
        QVERIFY(QDir::setCurrent(previous));
        QVERIFY(QFile::exists(dir_->filePath(QStringLiteral("x.tmp"))));
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_GUILESS_MAIN(TestFileHelpers)
#include "tst_filehelpers.moc"
