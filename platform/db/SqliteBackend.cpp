// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The embedded engine: a folder holding one SQLite file, plus a lock file whose first byte every
// open session holds shared, so that exclusive use can be tested across processes.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "platform/core/FileAccess.h"
#include "platform/db/Backend.h"
#include "platform/db/Currency.h"
#include "platform/db/EngineError.h"
#include "platform/db/RowStore.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteFolding.h"

namespace db {

namespace {

QString errorText(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// A lock on the first byte of the lock file, owned by the open file description: every
// connection has its own, also inside one process. Turning a shared lock into an exclusive one
// either succeeds or leaves the shared lock in place, so a session that asks never looks absent.
bool lockByte(int fd, short type)
{
    struct flock l = {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

// Letter case folded as the server's lower() folds it: every letter, not only ASCII ones.
QByteArray foldedUtf8(const void* text, int bytes)
{
    const auto* p = static_cast<const char*>(text);
    bool ascii = true;
    for (int i = 0; i < bytes && ascii; ++i)
        ascii = static_cast<unsigned char>(p[i]) < 0x80;
    if (ascii) {
        QByteArray out(p, bytes);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    return QString::fromUtf8(p, bytes).toLower().toUtf8();
}

// Orders folded texts by code point, as the server orders lower() under a UTF-8 collation.
int compareFolded(void*, int aBytes, const void* a, int bBytes, const void* b)
{
    const QByteArray x = foldedUtf8(a, aBytes);
    const QByteArray y = foldedUtf8(b, bBytes);
    const int n = std::memcmp(x.constData(), y.constData(),
                              static_cast<std::size_t>(std::min(x.size(), y.size())));
    return n != 0 ? n : (x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0);
}

template <bool Upper> void changeCase(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    const QString s = QString::fromUtf8(text, sqlite3_value_bytes(args[0]));
    const QByteArray out = (Upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(context, out.constData(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

} // namespace

void RegisterSqliteFolding(sqlite3* connection)
{
    const QByteArray collation = kFoldingCollation.toLatin1();
    sqlite3_create_collation_v2(connection, collation.constData(), SQLITE_UTF8, nullptr,
                                compareFolded, nullptr);
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(connection, "lower", 1, kFlags, nullptr, changeCase<false>, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(connection, "upper", 1, kFlags, nullptr, changeCase<true>, nullptr,
                               nullptr, nullptr);
}

namespace {

[[noreturn]] void raise(sqlite3* db, int rc)
{
    throw sqliteError(db ? sqlite3_extended_errcode(db) : rc,
                      db ? errorText(db) : QString::fromUtf8(sqlite3_errstr(rc)));
}

// Statements of a connection kept after use, by their text: the same few statements run for
// every row saved, and preparing one (with the look-up of its columns' types) costs more than
// running it. A schema change or a new column type look-up empties the pool, since a kept
// statement's columns would no longer be those of its table.
class StatementPool {
public:
    struct Entry {
        sqlite3_stmt* stmt = nullptr;
        std::vector<ResultColumn> columns;
    };

    ~StatementPool() { clear(); }

    bool take(const QByteArray& sql, Entry& out)
    {
        const auto it = kept_.find(sql);
        if (it == kept_.end() || it->second.empty())
            return false;
        out = std::move(it->second.back());
        it->second.pop_back();
        --count_;
        return true;
    }

    void giveBack(const QByteArray& sql, Entry entry)
    {
        sqlite3_reset(entry.stmt);
        sqlite3_clear_bindings(entry.stmt);
        if (count_ >= kLimit)
            clear(); // a program that runs ever new statements keeps a bounded number
        kept_[sql].push_back(std::move(entry));
        ++count_;
    }

    void clear()
    {
        for (auto& [sql, entries] : kept_)
            for (Entry& e : entries)
                sqlite3_finalize(e.stmt);
        kept_.clear();
        count_ = 0;
    }

private:
    static constexpr int kLimit = 200;
    struct Hash {
        std::size_t operator()(const QByteArray& b) const noexcept { return qHash(b); }
    };
    std::unordered_map<QByteArray, std::vector<Entry>, Hash> kept_;
    int count_ = 0;
};

class SqliteStatement final : public StatementImpl {
public:
    // A statement taken from the pool, with the columns found when it was first prepared.
    SqliteStatement(sqlite3* db, QByteArray sql, StatementPool::Entry entry,
                    const ColumnTypeLookup& lookup, std::shared_ptr<bool> alive,
                    std::shared_ptr<StatementPool> pool)
        : db_(db)
        , stmt_(entry.stmt)
        , alive_(std::move(alive))
        , pool_(std::move(pool))
        , sql_(std::move(sql))
        , lookup_(&lookup)
        , columns_(std::move(entry.columns))
    {}

    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, const ColumnTypeLookup& lookup,
                    std::shared_ptr<bool> alive, std::shared_ptr<StatementPool> pool = {},
                    QByteArray sql = {})
        : db_(db)
        , stmt_(stmt)
        , alive_(std::move(alive))
        , pool_(std::move(pool))
        , sql_(std::move(sql))
        , lookup_(&lookup)
    {
        describe();
    }
    ~SqliteStatement() override
    {
        if (pool_ && *alive_)
            pool_->giveBack(sql_, {stmt_, std::move(columns_)});
        else
            sqlite3_finalize(stmt_);
    }

    int parameterCount() const override { return sqlite3_bind_parameter_count(stmt_); }

    void bind(int index, const QVariant& v) override
    {
        if (pending_ || done_) {
            sqlite3_reset(stmt_);
            pending_ = done_ = false;
        }
        const int i = index + 1;
        int rc = SQLITE_OK;
        const int type = v.metaType().id();
        if (!v.isValid()) {
            rc = sqlite3_bind_null(stmt_, i);
        } else if (type == QMetaType::QString) {
            const QString& s = *static_cast<const QString*>(v.constData());
            if (s.isNull()) {
                rc = sqlite3_bind_null(stmt_, i);
            } else {
                // Our own UTF-8 conversion is quicker than the engine's from UTF-16.
                const QByteArray u = s.toUtf8();
                if (u.contains('\0'))
                    throw nulInText();
                rc = sqlite3_bind_text(stmt_, i, u.constData(), static_cast<int>(u.size()),
                                       SQLITE_TRANSIENT);
            }
        } else if (type == qMetaTypeId<Currency>()) {
            rc = sqlite3_bind_double(stmt_, i, v.value<Currency>().toDouble());
        } else if (v.isNull()) {
            rc = sqlite3_bind_null(stmt_, i);
        } else {
            switch (type) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(stmt_, i, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::ULong:
                rc = sqlite3_bind_int64(stmt_, i, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt_, i, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(stmt_, i, b.constData(), b.size(), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDate: {
                char t[16];
                const int n = values::dateText(v.toDate(), t);
                rc = sqlite3_bind_text(stmt_, i, t, n, SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDateTime: {
                const QByteArray t = values::timestampText(v.toDateTime()).toLatin1();
                rc = sqlite3_bind_text(stmt_, i, t.constData(), t.size(), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QString s = v.toString();
                if (s.contains(QChar(0)))
                    throw nulInText();
                rc = sqlite3_bind_text16(stmt_, i, s.utf16(), static_cast<int>(s.size() * 2),
                                         SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            raise(db_, rc);
    }

    void execute() override
    {
        // The engine keeps a closed connection's memory until its statements are finalized,
        // but running them there would store nothing anyone reads.
        if (!*alive_)
            throw closedConnection();
        if (pending_ || done_)
            sqlite3_reset(stmt_);
        pending_ = done_ = false;
        step();
        if (!done_)
            pending_ = true;
        changes_ = sqlite3_changes64(db_);
        // Another session changed the table under a kept statement, which the engine then
        // prepared again: its columns are read afresh.
        if (sqlite3_column_count(stmt_) != static_cast<int>(columns_.size()))
            describe();
    }

    bool next() override
    {
        if (pending_) {
            pending_ = false;
            return true;
        }
        if (done_)
            return false;
        step();
        return !done_;
    }

    int columnCount() const override { return static_cast<int>(columns_.size()); }
    const ResultColumn& column(int index) const override { return columns_[index]; }

    bool isNull(int index) const override
    {
        return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
    }

    QVariant value(int i) const override
    {
        const int native = sqlite3_column_type(stmt_, i);
        if (native == SQLITE_NULL)
            return {};
        switch (columns_[i].type) {
        case FieldType::Char:
        case FieldType::VarChar:
        case FieldType::Memo:
            return text(i);
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::AutoInc:
            return sqlite3_column_int(stmt_, i);
        case FieldType::Float:
            return sqlite3_column_double(stmt_, i);
        case FieldType::Money:
            return QVariant::fromValue(Currency::fromDouble(sqlite3_column_double(stmt_, i)));
        case FieldType::Boolean:
            return sqlite3_column_int(stmt_, i) != 0;
        case FieldType::Date:
            if (native == SQLITE_TEXT)
                return values::parseDate(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                    sqlite3_column_bytes(stmt_, i));
            return {};
        case FieldType::Timestamp:
            if (native == SQLITE_TEXT)
                return values::parseTimestamp(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                    sqlite3_column_bytes(stmt_, i));
            return {};
        case FieldType::Blob:
        case FieldType::Graphic:
            return blob(i);
        case FieldType::Unknown:
            break;
        }
        switch (native) {
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_column_int64(stmt_, i);
            if (v >= INT_MIN && v <= INT_MAX)
                return static_cast<int>(v);
            return v;
        }
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt_, i);
        case SQLITE_BLOB:
            return blob(i);
        default:
            return text(i);
        }
    }

    // The common types go from the engine's buffers into the row without a QVariant; the others
    // as value() gives them.
    void packRow(PackedRowBuilder& out, int count) const override
    {
        for (int i = 0; i < count; ++i) {
            const int native = sqlite3_column_type(stmt_, i);
            if (native == SQLITE_NULL) {
                out.addNull();
                continue;
            }
            switch (columns_[i].type) {
            case FieldType::Char:
            case FieldType::VarChar:
            case FieldType::Memo:
                packText(out, i);
                continue;
            case FieldType::SmallInt:
            case FieldType::Integer:
            case FieldType::AutoInc:
                out.addInt32(sqlite3_column_int(stmt_, i));
                continue;
            case FieldType::Float:
                out.addDouble(sqlite3_column_double(stmt_, i));
                continue;
            case FieldType::Money:
                out.addMoney(Currency::fromDouble(sqlite3_column_double(stmt_, i)).raw());
                continue;
            case FieldType::Boolean:
                out.addBool(sqlite3_column_int(stmt_, i) != 0);
                continue;
            case FieldType::Date:
                if (native == SQLITE_TEXT)
                    out.addDate(values::parseDate(
                                    reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                                    sqlite3_column_bytes(stmt_, i))
                                    .toJulianDay());
                else
                    out.addNull();
                continue;
            case FieldType::Unknown:
                if (native == SQLITE_INTEGER) {
                    const qint64 v = sqlite3_column_int64(stmt_, i);
                    if (v >= INT_MIN && v <= INT_MAX)
                        out.addInt32(static_cast<qint32>(v));
                    else
                        out.addInt64(v);
                    continue;
                }
                if (native == SQLITE_FLOAT) {
                    out.addDouble(sqlite3_column_double(stmt_, i));
                    continue;
                }
                if (native == SQLITE_TEXT) {
                    packText(out, i);
                    continue;
                }
                break;
            default:
                break;
            }
            out.addVariant(value(i));
        }
    }

    qint64 affectedRows() const override { return changes_; }
    void reset() override
    {
        sqlite3_reset(stmt_);
        pending_ = done_ = false;
    }

private:
    // The result's columns with their types from the schema catalog.
    void describe()
    {
        columns_.clear();
        const ColumnTypeLookup& lookup = *lookup_;
        const int n = sqlite3_column_count(stmt_);
        columns_.resize(n);
        for (int i = 0; i < n; ++i) {
            ResultColumn& c = columns_[i];
            c.name = QString::fromUtf8(sqlite3_column_name(stmt_, i));
            if (const char* t = sqlite3_column_table_name(stmt_, i)) {
                c.originTable = QString::fromUtf8(t);
                c.originColumn = QString::fromUtf8(sqlite3_column_origin_name(stmt_, i));
                if (c.originColumn.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0 ||
                    c.originColumn == kRecordIdColumn)
                    c.type = FieldType::Integer;
                if (lookup) {
                    if (const ColumnDef* def = lookup(c.originTable, c.originColumn)) {
                        c.type = def->type;
                        c.size = def->size;
                        c.originColumn = def->name;
                    }
                }
            }
        }
    }

    QString text(int i) const
    {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        const int n = sqlite3_column_bytes(stmt_, i);
        return n == 0 ? QStringLiteral("") : QString::fromUtf8(p, n);
    }
    void packText(PackedRowBuilder& out, int i) const
    {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        out.addText(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
    }
    QByteArray blob(int i) const
    {
        const void* p = sqlite3_column_blob(stmt_, i);
        const int n = sqlite3_column_bytes(stmt_, i);
        return n == 0 ? QByteArray("") : QByteArray(static_cast<const char*>(p), n);
    }
    void step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return;
        done_ = true;
        if (rc != SQLITE_DONE) {
            const int ext = sqlite3_extended_errcode(db_);
            const QString msg = errorText(db_);
            sqlite3_reset(stmt_);
            throw sqliteError(ext, msg);
        }
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_;
    std::shared_ptr<bool> alive_;
    std::shared_ptr<StatementPool> pool_; // null: finalized at the end, never kept
    QByteArray sql_;
    const ColumnTypeLookup* lookup_; // the connection's, read only while it is open
    std::vector<ResultColumn> columns_;
    bool pending_ = false;
    bool done_ = false;
    qint64 changes_ = 0;
};

class SqliteConnection final : public ConnectionImpl {
public:
    explicit SqliteConnection(const ConnectionParams& p)
        : dialect_(Engine::Sqlite)
    {
        const QDir dir(p.folder);
        if (p.folder.isEmpty() || !dir.exists())
            throw EngineError(err::TableNotFound,
                              QStringLiteral("The database folder %1 does not exist").arg(p.folder),
                              p.folder);
        // The database and its lock get the access of their folder whatever the umask; the
        // engine gives its journal the mode of the database.
        const mode_t mode = core::dataFileMode(dir.absolutePath());
        const QByteArray lockPath = QFile::encodeName(dir.filePath(kLocalLockFile));
        lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
        if (lockFd_ >= 0)
            core::restrictDataFile(dir.filePath(kLocalLockFile));
        if (lockFd_ < 0)
            throw EngineError(err::TableNotFound,
                              QStringLiteral("Cannot open the database folder %1").arg(p.folder),
                              QString::fromLocal8Bit(strerror(errno)));
        if (!lockShared()) {
            ::close(lockFd_);
            throw EngineError(err::TableLocked,
                              QStringLiteral("The database is in exclusive use by another user"));
        }
        const QByteArray path = QFile::encodeName(dir.filePath(kLocalDatabaseFile));
        // An empty file is an empty database; made here, it never has a moment of wider access.
        if (const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            fd >= 0)
            ::close(fd);
        core::restrictDataFile(dir.filePath(kLocalDatabaseFile));
        const int rc = sqlite3_open_v2(
            path.constData(), &db_,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const EngineError e = sqliteError(sqlite3_extended_errcode(db_), errorText(db_));
            cleanup();
            throw e;
        }
        sqlite3_extended_result_codes(db_, 1);
        // Case-insensitive indexes, look-ups and the login fold every letter, as the server.
        RegisterSqliteFolding(db_);
        busyTimeout_ = p.busyTimeoutMs;
        sqlite3_busy_timeout(db_, busyTimeout_);
        try {
            // Write-ahead log, synced at every commit: a commit is one sync of the log instead
            // of three (the rollback journal twice, then the database), and is on the disk when
            // it returns, so neither a killed program nor a power loss takes back what was
            // saved (a log synced less often would lose the last commits to a power loss).
            // Readers and the writer no longer wait for each other. The log lives beside the
            // database while it is open and is folded back into it when the last session
            // closes, so a closed folder still holds only the database file; after a crash the
            // log holds committed work and is folded in by the next open.
            try {
                execute(QStringLiteral("PRAGMA journal_mode=WAL"));
            } catch (const EngineError& e) {
                // Another session is switching it or holds a write at this moment: the database
                // keeps the mode it has, and a later open switches it.
                if (e.errorNumber() != err::RecordLocked)
                    throw;
            }
            execute(QStringLiteral("PRAGMA synchronous=FULL"));
            // The undo copy that each statement of a transaction keeps (and the engine's sorts)
            // stay in memory: as files they cost an open, writes and a close per statement.
            execute(QStringLiteral("PRAGMA temp_store=MEMORY"));
            execute(QStringLiteral("PRAGMA foreign_keys=OFF"));
            // Reading the schema finds a file that is not a database (or a damaged header) now.
            execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        } catch (...) {
            cleanup();
            throw;
        }
    }
    ~SqliteConnection() override { cleanup(); }

    const Dialect& dialect() const override { return dialect_; }

    std::unique_ptr<StatementImpl> prepare(const QString& sql, int /*params*/) override
    {
        QByteArray text = sql.toUtf8();
        if (StatementPool::Entry kept; pool_->take(text, kept))
            return std::make_unique<SqliteStatement>(db_, std::move(text), std::move(kept), lookup_,
                                                     alive_, pool_);
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v3(db_, text.constData(), static_cast<int>(text.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
        if (rc != SQLITE_OK)
            raise(db_, rc);
        // The engine would run the first statement only and drop the rest without a word.
        const char* end = text.constData() + text.size();
        if (tail && tail < end) {
            sqlite3_stmt* more = nullptr;
            rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &more, nullptr);
            sqlite3_finalize(more);
            if (rc != SQLITE_OK || more) {
                sqlite3_finalize(stmt);
                throw EngineError(err::SqlError,
                                  QStringLiteral("Only one SQL statement can run at a time; run "
                                                 "several as a script"),
                                  sql);
            }
        }
        // Statements that change the schema are not kept, and make the kept ones stale.
        if (!sqlite3_stmt_readonly(stmt) && changesSchema(text)) {
            pool_->clear();
            return std::make_unique<SqliteStatement>(db_, stmt, lookup_, alive_);
        }
        return std::make_unique<SqliteStatement>(db_, stmt, lookup_, alive_, pool_,
                                                 std::move(text));
    }

    void execute(const QString& sql) override
    {
        // A script may change the schema.
        pool_->clear();
        char* msg = nullptr;
        const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &msg);
        if (rc != SQLITE_OK) {
            const QString text = msg ? QString::fromUtf8(msg) : errorText(db_);
            sqlite3_free(msg);
            throw sqliteError(sqlite3_extended_errcode(db_), text);
        }
    }

    // IMMEDIATE: the write lock is taken at the start, so a transaction never fails half-way
    // because another session started writing in the meantime.
    void begin() override { execute(QStringLiteral("BEGIN IMMEDIATE")); }
    void commit() override { execute(QStringLiteral("COMMIT")); }
    void rollback() override
    {
        if (!sqlite3_get_autocommit(db_))
            execute(QStringLiteral("ROLLBACK"));
    }
    void setLockWait(int ms) override { sqlite3_busy_timeout(db_, ms); }
    void setColumnTypeLookup(ColumnTypeLookup lookup) override
    {
        pool_->clear();
        lookup_ = std::move(lookup);
    }

    bool tryExclusiveUse() override
    {
        // Converting our shared lock succeeds only when no other session holds one.
        const bool ok = lockByte(lockFd_, F_WRLCK);
        if (ok)
            lockByte(lockFd_, F_RDLCK); // going back to shared never waits
        return ok;
    }
    bool holdExclusiveUse() override { return lockByte(lockFd_, F_WRLCK); }
    void releaseExclusiveUse() override { lockByte(lockFd_, F_RDLCK); }

    void setStatementTrace(std::function<void(const QString& sql)> trace) override
    {
        trace_ = std::move(trace);
        if (!trace_) {
            sqlite3_trace_v2(db_, 0, nullptr, nullptr);
            return;
        }
        sqlite3_trace_v2(
            db_, SQLITE_TRACE_STMT,
            [](unsigned, void* self, void* stmt, void* text) -> int {
                const char* sql = static_cast<const char*>(text);
                // Statements run by triggers come as comments; their outer statement runs them.
                if (sql && sql[0] == '-' && sql[1] == '-')
                    return 0;
                char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
                static_cast<SqliteConnection*>(self)->trace_(
                    QString::fromUtf8(expanded ? expanded : sql));
                sqlite3_free(expanded);
                return 0;
            },
            this);
    }

    qint64 lastInsertRowId() const override { return sqlite3_last_insert_rowid(db_); }

    QStringList tableNames() override
    {
        QStringList out;
        auto st = prepare(
            QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' "
                "ESCAPE '!' AND name NOT IN ('_zolvo_catalog', '_zolvo_autoinc') ORDER BY name"),
            0);
        st->execute();
        while (st->next())
            out << st->value(0).toString();
        return out;
    }

private:
    // Another session's probe holds the byte exclusively for a moment only: an open waits that
    // out rather than report exclusive use.
    bool lockShared() const
    {
        for (int i = 0; i < 50; ++i) {
            if (lockByte(lockFd_, F_RDLCK))
                return true;
            if (errno != EAGAIN && errno != EACCES)
                return false;
            ::usleep(2000);
        }
        return false;
    }

    static bool changesSchema(const QByteArray& sql)
    {
        const QByteArray head = sql.trimmed().left(8).toUpper();
        return head.startsWith("CREATE") || head.startsWith("ALTER") || head.startsWith("DROP") ||
               head.startsWith("VACUUM") || head.startsWith("REINDEX") ||
               head.startsWith("PRAGMA") || head.startsWith("ATTACH") || head.startsWith("DETACH");
    }

    void cleanup()
    {
        *alive_ = false;
        pool_->clear();
        if (db_) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
        }
        if (lockFd_ >= 0) {
            ::close(lockFd_);
            lockFd_ = -1;
        }
    }

    Dialect dialect_;
    sqlite3* db_ = nullptr;
    int lockFd_ = -1;
    int busyTimeout_ = 5000;
    std::function<void(const QString&)> trace_;
    ColumnTypeLookup lookup_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::shared_ptr<StatementPool> pool_ = std::make_shared<StatementPool>();
};

} // namespace

std::unique_ptr<ConnectionImpl> openSqlite(const ConnectionParams& params)
{
    return std::make_unique<SqliteConnection>(params);
}

QStringList readLocalTableNames(const QString& folder)
{
    QStringList out;
    const QString file = QDir(folder).filePath(kLocalDatabaseFile);
    if (folder.isEmpty() || !QFile::exists(file))
        return out;
    // Immutable: the engine neither locks nor writes the file, nor looks for its log.
    const QByteArray uri = QByteArrayLiteral("file:") +
                           QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath())
                               .toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) +
                           QByteArrayLiteral("?immutable=1");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                               "LIKE 'sqlite!_%' ESCAPE '!' AND name NOT IN ('_zolvo_catalog', "
                               "'_zolvo_autoinc') ORDER BY name",
                               -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return out;
}

} // namespace db
