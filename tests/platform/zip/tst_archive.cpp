// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "platform/zip/Archive.h"
#include "tests/platform/zip/MaliciousArchives.h"

namespace {

// Puts the zip writer, the read-back check and the extractor through real files in temporary
// folders and compares what lands on disk. The helpers write a file, read it back and list a
// folder's whole tree; the tests join them into a path of source files, archive, then verify or
// extraction. The last test takes archives that must be refused from a support library instead of
// the writer. Each test makes its own QTemporaryDir, so no files pass from one to the next. A
// writer has to be closed before its archive can be read.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that cannot be opened gives an empty array, just as an empty file does. The round trip
// therefore compares the folder trees before the contents, or a missing empty.dat would look
// equal.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Random bytes
// hardly compress, which gives Deflate an entry it cannot shrink much.
QByteArray randomBytes(int size)
{
    // Leaving the memory unset costs nothing here, since the loop assigns each byte.
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(42);
    for (char& c : b)
        c = static_cast<char>(gen.bounded(256));
    return b;
}

// Every path below folder, relative to it.
QStringList tree(const QString& folder)
{
    QStringList out;
    // Hidden and system entries are listed too, so that a stray dot file or a dangling link shows
    // up in a comparison. Folders count as entries as well.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, and the lists are compared element by element.
    out.sort();
    return out;
}

} // namespace

class TestArchive : public QObject {
    Q_OBJECT

private slots:
    void roundTripKeepsEveryByteAndMethod()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("src"));
        // 31 characters repeated 4000 times make 124,000 bytes, so the size check further down
        // needs this entry to compress to less than 12,400.
        const QByteArray text = QByteArray("Invoice line, customer, amount\n").repeated(4000);
        const QByteArray noise = randomBytes(300 * 1024);
        writeFile(src + "/notes.txt", text);
        writeFile(src + "/sub/noise.bin", noise);
        writeFile(src + "/sub/deeper/old.zip", noise.left(5000));
        writeFile(src + "/empty.dat", {});
        const QString zipPath = dir.filePath(QStringLiteral("out.zip"));
        QList<int> percents;
        {
            // The braces end the writer's life before the archive is opened for reading.
            archive::Writer w(zipPath);
            w.addFile("notes.txt", src + "/notes.txt", archive::Method::Deflate);
            w.addFile("sub/noise.bin", src + "/sub/noise.bin", archive::Method::Deflate);
            w.addFile("sub/deeper/old.zip", src + "/sub/deeper/old.zip", archive::Method::Store);
            w.addFile("empty.dat", src + "/empty.dat", archive::Method::Deflate);
            // The callback's result decides whether the work goes on. Returning false for any
            // entry count but 4 turns a wrong count into a cancelled close, which fails the test.
            w.close([&](int, int entries, int, int percent) {
                percents << percent;
                return entries == 4;
            });
        }
        QVERIFY(!percents.isEmpty());
        // Repeated percentages are allowed; only a step backwards fails.
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));

        const QList<archive::EntryInfo> entries = archive::verify(zipPath);
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries[0].name, QStringLiteral("notes.txt"));
        QCOMPARE(entries[0].method, archive::Method::Deflate);
        QVERIFY(entries[0].compressedSize * 10 < entries[0].size);
        QCOMPARE(entries[2].method, archive::Method::Store);
        // Store copies the bytes as they are, so the compressed size equals the 5000 bytes
        // written.
        QCOMPARE(entries[2].compressedSize, qint64(5000));

        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        archive::Extractor x(zipPath);
        QCOMPARE(x.entryCount(), 4);
        x.extractTo(out);
        // Comparing whole trees finds extra entries as well as missing ones, which the loop over
        // known names could not.
        QCOMPARE(tree(out), tree(src));
        for (const char* f : {"notes.txt", "sub/noise.bin", "sub/deeper/old.zip", "empty.dat"})
            QVERIFY2(readFile(out + "/" + f) == readFile(src + "/" + f), f);
    }

    void readBackFindsADamagedEntry()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("a.bin"), randomBytes(100000));
        const QString zipPath = dir.filePath(QStringLiteral("a.zip"));
        {
            archive::Writer w(zipPath);
            w.addFile("a.bin", dir.filePath("a.bin"), archive::Method::Store);
            w.close();
        }
        QByteArray bytes = readFile(zipPath);
        // A local zip header has 30 fixed bytes and then the name, here the 5 characters of a.bin,
        // so this offset falls about halfway into the 100,000 stored bytes. XOR with a non-zero
        // value is certain to change the byte, and the archive keeps its length and structure.
        bytes[30 + 5 + 50000] = static_cast<char>(bytes[30 + 5 + 50000] ^ 0x55);
        writeFile(zipPath, bytes);
        try {
            archive::verify(zipPath);
            QFAIL("a damaged entry passed the read-back");
        } catch (const archive::Error& e) {
            QVERIFY2(e.message().contains(QLatin1String("a.bin")), qPrintable(e.message()));
        }
    }

    void cancelLeavesNoArchive()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("a.bin"), randomBytes(2 << 20));
        const QString zipPath = dir.filePath(QStringLiteral("a.zip"));
        archive::Writer w(zipPath);
        w.addFile("a.bin", dir.filePath("a.bin"), archive::Method::Deflate);
        // The work is stopped at the first report of 20 percent or more, when part of the archive
        // may already have been written.
        QVERIFY_THROWS_EXCEPTION(archive::Cancelled,
                                 w.close([](int, int, int, int percent) { return percent < 20; }));
        // The writer is still alive at this point, so the unfinished archive must be gone when
        // close throws and not just after the destructor.
        QCOMPARE(tree(dir.path()), QStringList{"a.bin"});
    }

    // The kind selects how the archive is built, and the reason is a piece of the expected
    // message, so an archive refused for another cause fails. The last two rows leave the name
    // empty because their builders take none.
    void refusedArchivesWriteNothingOutside_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addRow("parent folder") << QByteArray("../x") << "plain"
                                       << "out of its folder";
        // One step down and two up ends one level above the target, although the path starts with
        // an ordinary folder name.
        QTest::addRow("deep parent") << QByteArray("a/../../x") << "plain"
                                     << "out of its folder";
        QTest::addRow("absolute") << QByteArray("/tmp/abs") << "plain"
                                  << "absolute";
        QTest::addRow("backslashes") << QByteArray("a\\..\\..\\x") << "plain"
                                     << "backslash";
        QTest::addRow("drive letter") << QByteArray("C:x") << "plain"
                                      << "drive";
        QTest::addRow("empty part") << QByteArray("a//x") << "plain"
                                    << "empty part";
        QTest::addRow("link") << QByteArray("link") << "link"
                              << "link";
        QTest::addRow("bigger than the disk") << QByteArray() << "bomb"
                                              << "MB free";
        QTest::addRow("more than declared") << QByteArray() << "liar"
                                            << "more than it declares";
    }

    void refusedArchivesWriteNothingOutside()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QByteArray bytes;
        if (kind == QLatin1String("plain"))
            bytes = testsupport::rawArchive(dir.path(), name, "payload");
        else if (kind == QLatin1String("link"))
            bytes = testsupport::rawArchive(dir.path(), name, "/etc/passwd", S_IFLNK);
        else if (kind == QLatin1String("bomb"))
            bytes = testsupport::declaredSize(dir.path(), quint64(1) << 50);
        else
            bytes = testsupport::understated(dir.path());
        QVERIFY(!bytes.isEmpty());
        const QString zipPath = dir.filePath(QStringLiteral("bad.zip"));
        writeFile(zipPath, bytes);
        // The target lies three levels down, so an entry that climbs one or two levels still lands
        // inside the temporary folder, where the tree comparison sees it.
        const QString staging = dir.filePath(QStringLiteral("a/b/staging"));
        QVERIFY(QDir().mkpath(staging));
        // Taken after the archive and the target folder exist, so that neither counts as a change.
        const QStringList before = tree(dir.path());

        try {
            // Opening and extracting share the try block, since a refusal may come from either
            // step.
            archive::Extractor x(zipPath);
            x.extractTo(staging);
            QFAIL("the archive was extracted");
        } catch (const archive::Error& e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
        QStringList after = tree(dir.path());
        // Only the entry that lied about its size was begun, inside the folder.
        after.removeAll(QStringLiteral("a/b/staging/small.txt"));
        QCOMPARE(after, before);
    }
};

QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
