// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "company/URunTempFolder.h"

namespace {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

// Two running copies share the program's temporary folder; each cleans only its own files.
class TestRunTempFolder : public QObject {
    Q_OBJECT

private slots:
    void eachCopyCleansOnlyItsOwnFiles()
    {
        QTemporaryDir temp;
        TRunTempFolder first(temp.path());
        TRunTempFolder second(temp.path());
        QVERIFY(first.path() != second.path());
        touch(first.path() + QStringLiteral("/report.tmp"));
        touch(second.path() + QStringLiteral("/report.tmp"));
        touch(second.path() + QStringLiteral("/Lines.DAT"));
        touch(temp.path() + QStringLiteral("/shared.tmp"));
        second.DeleteTempFiles();
        QVERIFY(QFile::exists(first.path() + QStringLiteral("/report.tmp")));
        QVERIFY(!QFile::exists(second.path() + QStringLiteral("/report.tmp")));
        QVERIFY(!QFile::exists(second.path() + QStringLiteral("/Lines.DAT")));
        QVERIFY(!QFileInfo::exists(second.path()));
        QVERIFY(QFile::exists(temp.path() + QStringLiteral("/shared.tmp")));
    }

    // The folder of a copy that ended without cleaning up is cleaned by the next start; that of
    // a running process is not touched; other files stay.
    void leftoversOfEndedCopiesAreCleaned()
    {
        QTemporaryDir temp;
        const QString ended = temp.path() + QStringLiteral("/run-999999999-0123abcd");
        const QString running = temp.path() + QStringLiteral("/run-1-0123abcd");
        touch(ended + QStringLiteral("/a.tmp"));
        touch(ended + QStringLiteral("/keep.txt"));
        touch(running + QStringLiteral("/b.tmp"));
        const TRunTempFolder next(temp.path());
        QVERIFY(!QFile::exists(ended + QStringLiteral("/a.tmp")));
        QVERIFY(QFile::exists(ended + QStringLiteral("/keep.txt")));
        QVERIFY(QFile::exists(running + QStringLiteral("/b.tmp")));
        QVERIFY(QFileInfo(next.path()).isDir());
        QCOMPARE(QFileInfo(next.path()).permissions() & QFileDevice::ReadOther,
                 QFileDevice::Permissions());
    }
};

QTEST_GUILESS_MAIN(TestRunTempFolder)
#include "tst_runtempfolder.moc"
