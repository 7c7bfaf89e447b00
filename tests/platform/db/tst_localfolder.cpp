// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/db/EngineError.h"
#include "platform/db/LocalFolder.h"
#include "platform/db/Session.h"

namespace {

// A file that cannot be opened gives an empty array instead of an error.
QByteArray databaseBytes(const QString& folder)
{
    QFile f(QDir(folder).filePath(db::kLocalDatabaseFile));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The inserts share one transaction, since a commit for each of several thousand rows would be
// slow. The session is local to the function, so its hold on the folder has ended when the caller
// goes on.
void makeDatabase(const QString& folder, int rows)
{
    db::Session s;
    s.open(db::ConnectionParams::local(folder));
    s.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)"));
    s.execute(QStringLiteral("CREATE INDEX t_name ON t (name)"));
    s.startTransaction();
    for (int i = 0; i < rows; ++i)
        s.execute(QStringLiteral("INSERT INTO t (name) VALUES (?)"),
                  {QStringLiteral("row %1").arg(i)});
    s.commit();
}

} // namespace

class TestLocalFolder : public QObject {
    Q_OBJECT

private slots:
    void exclusiveHoldAndSessionsKeepEachOtherOut()
    {
        QTemporaryDir dir;
        makeDatabase(dir.path(), 1);
        {
            // The inner block limits the life of this session. While it is open, a shared lock can
            // still be had but an exclusive one cannot; after the block the exclusive lock must be
            // free again.
            db::Session open;
            open.open(db::ConnectionParams::local(dir.path()));
            QVERIFY(!db::FolderLock::tryTake(dir.path(), db::FolderLock::Mode::Exclusive));
            QVERIFY(db::FolderLock::tryTake(dir.path(), db::FolderLock::Mode::Shared));
        }
        auto hold = db::FolderLock::tryTake(dir.path(), db::FolderLock::Mode::Exclusive);
        QVERIFY(hold);
        // Declared outside the try block because the same object is used again below: a refused
        // open must leave the session fit for another attempt.
        db::Session late;
        try {
            late.open(db::ConnectionParams::local(dir.path()));
            QFAIL("a session opened a folder held exclusively");
        } catch (const db::EngineError& e) {
            QCOMPARE(e.errorNumber(), db::err::TableLocked);
        }
        QVERIFY(!db::FolderLock::tryTake(dir.path(), db::FolderLock::Mode::Shared));
        // Dropping the lock object releases the folder. The open that follows needs no check of
        // its own, as an exception would fail the test.
        hold.reset();
        late.open(db::ConnectionParams::local(dir.path()));
    }

    void snapshotHoldsEveryCommittedRowWhileTheDatabaseIsOpen()
    {
        QTemporaryDir dir;
        makeDatabase(dir.path(), 5000);
        db::Session open;
        open.open(db::ConnectionParams::local(dir.path()));
        // This row is written by a session that stays open during the snapshot, so it may not yet
        // have reached the main file. Copying that file alone could miss it.
        open.execute(QStringLiteral("INSERT INTO t (name) VALUES ('last')"));
        const QString copyFolder = dir.filePath(QStringLiteral("copy"));
        QVERIFY(QDir().mkpath(copyFolder));
        // The copy gets the usual file name in a folder of its own, so that it can be opened like
        // any other local database.
        QVERIFY(
            db::SnapshotDatabase(dir.path(), QDir(copyFolder).filePath(db::kLocalDatabaseFile)));
        QCOMPARE(db::InspectDatabase(copyFolder), QStringList{"t"});
        db::Session copy;
        copy.open(db::ConnectionParams::local(copyFolder));
        // 5000 rows from the setup and the one added through the open session.
        QCOMPARE(copy.selectValue(QStringLiteral("SELECT count(*) FROM t")).toInt(), 5001);
    }

    void repairLeftUnfinishedPutsTheFileBack()
    {
        QTemporaryDir dir;
        makeDatabase(dir.path(), 2000);
        // Read after makeDatabase has closed its session and before the repair starts, so this is
        // the state that must return.
        const QByteArray before = databaseBytes(dir.path());
        {
            db::FolderRepair repair(dir.path());
            QCOMPARE(repair.Tables(), QStringList{"t"});
            // Both steps do real work on the database, so there is something to undo. The repair
            // then goes out of scope without having been told to finish, and its destructor has to
            // put the old file back.
            repair.Reindex(QStringLiteral("t"));
            repair.Vacuum();
        }
        // The comparison is byte by byte, because a rebuilt file could hold the same rows and
        // still not be the original.
        QCOMPARE(databaseBytes(dir.path()), before);
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath(db::kLocalDatabaseFile + ".repair")));
    }
};

QTEST_GUILESS_MAIN(TestLocalFolder)
#include "tst_localfolder.moc"
