// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/LocalFolder.h"

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QThread>
#include <QUrl>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "platform/core/FileAccess.h"
#include "platform/db/EngineError.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteFolding.h"

namespace db {

namespace {

// Copies, inspects and repairs the SQLite database kept in a folder. Copying and repairing first
// take a FolderLock, shared for a copy and exclusive for a repair, and hold it until they are
// done; inspection takes none and opens the file as immutable. A repair sets copies of the files
// aside before it opens the database, and unless Finish succeeds those copies are moved back. The
// SQLite helpers turn failures into an EngineError, reading the message from the connection while
// it is still open.
QString databaseFile(const QString& folder)
{
    return QDir(folder).filePath(kLocalDatabaseFile);
}

EngineError errorOf(sqlite3* db, const QString& what)
{
    return sqliteError(sqlite3_extended_errcode(db),
                       QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(db))));
}

sqlite3* openFile(const QByteArray& name, int flags, const QString& what)
{
    sqlite3* db = nullptr;
    // SQLite usually hands back a connection even when opening fails. It carries the error text
    // and must still be closed, so the error is built first.
    if (sqlite3_open_v2(name.constData(), &db, flags, nullptr) != SQLITE_OK) {
        const EngineError e = errorOf(db, what);
        sqlite3_close_v2(db);
        throw e;
    }
    sqlite3_extended_result_codes(db, 1);
    return db;
}

void execOn(sqlite3* db, const QString& sql, const QString& what)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw errorOf(db, what);
}

// Returns the first column of every row. Reaching the end with anything but SQLITE_DONE is an
// error, so a partly read list is never returned.
QStringList rowsOf(sqlite3* db, const char* sql, const QString& what)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        throw errorOf(db, what);
    QStringList out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw errorOf(db, what);
    return out;
}

// The program's tables; the engine's and the layer's own are left out.
const char* const kTablesSql =
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' "
    "ESCAPE '!' AND name NOT IN ('_zolvo_catalog', '_zolvo_autoinc') ORDER BY name";

QStringList integrityFindings(sqlite3* db, const QString& what)
{
    // SQLite answers with the single row "ok" when it finds nothing, so after its removal an empty
    // list means no findings.
    QStringList found = rowsOf(db, "PRAGMA integrity_check", what);
    found.removeAll(QStringLiteral("ok"));
    return found;
}

// Doubles inner quotation marks so that a name stays one SQL identifier: a"b becomes "a""b".
QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

} // namespace

bool FolderHasDatabase(const QString& folder)
{
    // The test for an empty name is needed because QDir takes an empty path as the current
    // directory.
    return !folder.isEmpty() && QFileInfo(databaseFile(folder)).isFile();
}

// --- locks -----------------------------------------------------------------------------------

std::unique_ptr<FolderLock> FolderLock::tryTake(const QString& folder, Mode mode)
{
    const QDir dir(folder);
    const QByteArray path = QFile::encodeName(dir.filePath(kLocalLockFile));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                          core::dataFileMode(dir.absolutePath()));
    if (fd < 0)
        throw EngineError(err::TableNotFound,
                          QStringLiteral("Cannot open the database folder %1")
                              .arg(QDir::toNativeSeparators(folder)),
                          QString::fromLocal8Bit(std::strerror(errno)));
    core::restrictDataFile(dir.filePath(kLocalLockFile));
    // The byte that every session holds shared (see the SQLite backend).
    struct flock l = {};
    // A write lock needs a descriptor open for writing, hence O_RDWR above. The structure was
    // zeroed because this kind of lock demands an l_pid of 0.
    l.l_type = mode == Mode::Exclusive ? F_WRLCK : F_RDLCK;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 1;
    // A session's own probe holds it exclusively for a moment only.
    for (int i = 0; i < 25; ++i) {
        // The lock belongs to this open descriptor and not to the process, so two locks taken in
        // the same program also exclude each other. With 25 tries 2 ms apart, the wait is about 50
        // ms before giving up.
        if (::fcntl(fd, F_OFD_SETLK, &l) == 0)
            return std::unique_ptr<FolderLock>(new FolderLock(fd));
        if (errno != EAGAIN && errno != EACCES)
            break;
        ::usleep(2000);
    }
    ::close(fd);
    return nullptr;
}

FolderLock::~FolderLock()
{
    ::close(fd_);
}

// --- snapshot --------------------------------------------------------------------------------

bool SnapshotDatabase(const QString& folder, const QString& file,
                      const std::function<bool(int percent)>& progress)
{
    if (!FolderHasDatabase(folder))
        throw EngineError(
            err::TableNotFound,
            QStringLiteral("There is no database in %1").arg(QDir::toNativeSeparators(folder)));
    // Held until the function returns. Other sessions share the byte and can go on working, but a
    // repair cannot start during the copy.
    const auto hold = FolderLock::tryTake(folder, FolderLock::Mode::Shared);
    if (!hold)
        throw EngineError(err::TableLocked,
                          QStringLiteral("The database is in exclusive use by another user"));
    const QString what =
        QStringLiteral("Cannot copy the database of %1").arg(QDir::toNativeSeparators(folder));
    QFile::remove(file);
    // Opened before the try block: if this throws, there is nothing else to close.
    sqlite3* src = openFile(QFile::encodeName(databaseFile(folder)), SQLITE_OPEN_READWRITE, what);
    sqlite3* dst = nullptr;
    sqlite3_backup* backup = nullptr;
    // The backup object uses both connections, so it is finished before either is closed. Null
    // pointers mark what was not opened or is already released.
    const auto cleanup = [&] {
        if (backup)
            sqlite3_backup_finish(backup);
        if (dst)
            sqlite3_close_v2(dst);
        sqlite3_close_v2(src);
    };
    try {
        sqlite3_busy_timeout(src, 5000);
        dst = openFile(QFile::encodeName(file), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, what);
        // A copy that a crash would leave half-written is thrown away anyway.
        execOn(dst, QStringLiteral("PRAGMA journal_mode=OFF"), what);
        execOn(dst, QStringLiteral("PRAGMA synchronous=OFF"), what);
        backup = sqlite3_backup_init(dst, "main", src, "main");
        // sqlite3_backup_init records its failure on the destination connection, so the message is
        // read from dst.
        if (!backup)
            throw errorOf(dst, what);
        for (;;) {
            // A few megabytes a step: each step is one read of a consistent state, and a
            // write by another session between steps starts the copy over.
            const int rc = sqlite3_backup_step(backup, 1024);
            if (rc == SQLITE_DONE)
                break;
            // Another session has the database busy. The step is repeated after a short wait, and
            // progress is still called, so the caller can cancel while waiting.
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                QThread::msleep(20);
            else if (rc != SQLITE_OK)
                throw errorOf(dst, what);
            const int pages = sqlite3_backup_pagecount(backup);
            const int left = sqlite3_backup_remaining(backup);
            // With 5000 pages and 3976 left after the first step, this reports 1024 * 100 / 5000 =
            // 20. The page count is 0 until a step has succeeded, hence the guard. A false answer
            // cancels and removes the partial copy.
            if (progress && !progress(pages > 0 ? (pages - left) * 100 / pages : 0)) {
                cleanup();
                QFile::remove(file);
                return false;
            }
        }
        const int rc = sqlite3_backup_finish(backup);
        // Cleared before the result is tested, as finish has released the object even on failure
        // and cleanup must not finish it again.
        backup = nullptr;
        if (rc != SQLITE_OK)
            throw errorOf(dst, what);
        // Plain sqlite3_close reports a connection that is still in use, where the v2 form would
        // put off the closing. On failure dst stays set, so cleanup still releases it.
        if (sqlite3_close(dst) != SQLITE_OK)
            throw errorOf(dst, what);
        dst = nullptr;
    } catch (...) {
        cleanup();
        QFile::remove(file);
        throw;
    }
    // Only the source is still open here; 100 percent is reported after the copy has been closed.
    cleanup();
    if (progress)
        progress(100);
    return true;
}

// --- inspection ------------------------------------------------------------------------------

QStringList InspectDatabase(const QString& folder)
{
    const QString what =
        QStringLiteral("The database in %1 cannot be read").arg(QDir::toNativeSeparators(folder));
    if (!FolderHasDatabase(folder))
        throw EngineError(err::TableNotFound, what);
    // Read-only and immutable: no journal, log or lock file is made beside it.
    const QByteArray uri =
        QUrl::fromLocalFile(QFileInfo(databaseFile(folder)).absoluteFilePath()).toEncoded() +
        "?mode=ro&immutable=1";
    // Immutable makes SQLite skip locking and change detection, so the file must not be written to
    // while it is read. Encoding the path keeps a ? or # in a folder name from being taken for the
    // start of the query.
    sqlite3* db = openFile(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, what);
    try {
        RegisterSqliteFolding(db);
        QStringList problems = rowsOf(db, "PRAGMA quick_check", what);
        problems.removeAll(QStringLiteral("ok"));
        // The findings travel as the error's detail, so a returned list means that quick_check
        // reported nothing.
        if (!problems.isEmpty())
            throw EngineError(err::TableCorrupt, what, problems.join(QLatin1Char('\n')));
        const QStringList tables = rowsOf(db, kTablesSql, what);
        sqlite3_close_v2(db);
        return tables;
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
}

// --- repair ----------------------------------------------------------------------------------

FolderRepair::FolderRepair(const QString& folder)
    : folder_(folder)
{
    // Without a database there is nothing to lock or copy, and Finish returns at once.
    if (!FolderHasDatabase(folder))
        return;
    lock_ = FolderLock::tryTake(folder, FolderLock::Mode::Exclusive);
    if (!lock_)
        throw EngineError(err::TableLocked,
                          QStringLiteral("The database in %1 is open. Close it in this program "
                                         "and on every other computer first")
                              .arg(QDir::toNativeSeparators(folder)));
    const QString what =
        QStringLiteral("Cannot repair the database in %1").arg(QDir::toNativeSeparators(folder));
    // The log of a session that ended without closing belongs to the database.
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        const QString file = databaseFile(folder) + suffix;
        if (!QFileInfo::exists(file))
            continue;
        const QString copy = file + QStringLiteral(".repair");
        // QFile::copy refuses to overwrite, so a copy left from an earlier run is removed first.
        QFile::remove(copy);
        if (!QFile::copy(file, copy))
            throw EngineError(err::General, what,
                              QStringLiteral("no room for a copy of %1").arg(file));
        copies_ << copy;
    }
    // From here on the destructor puts the copies back unless Finish or putBack sets this again.
    finished_ = false;
    try {
        db_ = openFile(QFile::encodeName(databaseFile(folder)), SQLITE_OPEN_READWRITE, what);
        RegisterSqliteFolding(db_);
        tables_ = rowsOf(db_, kTablesSql, what);
    } catch (...) {
        // A destructor does not run for an object whose constructor throws, so the files are
        // restored here.
        putBack();
        throw;
    }
}

FolderRepair::~FolderRepair()
{
    // Covers a repair that was abandoned or ended by an exception. The lock is a member and is
    // released after this body, so the files are back before another session can get in.
    if (!finished_)
        putBack();
    closeDatabase();
}

void FolderRepair::exec(const QString& sql)
{
    execOn(
        db_, sql,
        QStringLiteral("Cannot repair the database in %1").arg(QDir::toNativeSeparators(folder_)));
}

QStringList FolderRepair::CheckIntegrity()
{
    return integrityFindings(
        db_,
        QStringLiteral("Cannot check the database in %1").arg(QDir::toNativeSeparators(folder_)));
}

void FolderRepair::Reindex(const QString& table)
{
    exec(QStringLiteral("REINDEX %1").arg(quoted(table)));
}

void FolderRepair::Vacuum()
{
    // VACUUM rewrites the whole file and fails inside a transaction, so none may be open on db_.
    exec(QStringLiteral("VACUUM"));
}

void FolderRepair::Finish()
{
    if (finished_)
        return;
    // The final check decides whether the repair is kept. If the check itself throws, finished_
    // stays false and the destructor restores the files.
    const QStringList problems = CheckIntegrity();
    if (!problems.isEmpty()) {
        putBack();
        throw EngineError(err::TableCorrupt,
                          QStringLiteral("The database in %1 is damaged and cannot be repaired. "
                                         "It was left as it was")
                              .arg(QDir::toNativeSeparators(folder_)),
                          problems.join(QLatin1Char('\n')));
    }
    // The copies are deleted only after the check has passed and the database is closed; until
    // then they are the way back.
    closeDatabase();
    for (const QString& copy : std::as_const(copies_))
        QFile::remove(copy);
    copies_.clear();
    finished_ = true;
}

void FolderRepair::closeDatabase()
{
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void FolderRepair::putBack()
{
    // The connection must be closed before its files are replaced, or SQLite would go on working
    // with the old ones.
    closeDatabase();
    const QString file = databaseFile(folder_);
    // The -shm file indexes the log of the repair session and would not fit the restored files;
    // SQLite builds it again when needed.
    QFile::remove(file + QStringLiteral("-shm"));
    // With no copy of a log, a -wal file found now came from the repair itself, and SQLite could
    // replay it into the restored database. Where there is a copy, the rename below replaces the
    // log.
    if (!copies_.contains(file + QStringLiteral("-wal.repair")))
        QFile::remove(file + QStringLiteral("-wal"));
    for (const QString& copy : std::as_const(copies_)) {
        const QString original = copy.chopped(7); // ".repair"
        ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(original).constData());
    }
    copies_.clear();
    finished_ = true;
}

} // namespace db
