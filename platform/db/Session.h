// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A named connection to one company or administrator database: a local folder holding one
// SQLite file, or a PostgreSQL database on a server. Several sessions may be open at once.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/db/Dialect.h"
#include "platform/db/Schema.h"

namespace db {

class ConnectionImpl;
class EngineError;
class PackedRow;
class PackedRowBuilder;
class StatementImpl;

inline const QString kLocalDatabaseFile = QStringLiteral("Zolvo13.db");
inline const QString kLocalLockFile = QStringLiteral("Zolvo13.lock");

// The tables of the database in a local folder, read without opening it for use: no lock file
// is made and nothing is written. Empty when the folder holds no readable database.
QStringList LocalDatabaseTables(const QString& folder);

struct ConnectionParams {
    enum class Kind { Local, Remote };
    Kind kind = Kind::Local;
    QString folder; // local

    QString host; // remote
    int port = 5432;
    QString database;
    QString user;
    QString password;
    int connectTimeoutSeconds = 30; // never "forever"
    bool keepAlive = true;          // TCP keep-alive takes the place of the engine's ping
    int keepAliveSeconds = 60;
    QString sslMode = QStringLiteral("prefer");

    int busyTimeoutMs = 5000; // how long a statement waits for another session's lock
    QString applicationName = QStringLiteral("Zolvo13");

    static ConnectionParams local(const QString& folder)
    {
        ConnectionParams p;
        p.folder = folder;
        return p;
    }
};

// Parameters of a statement: positional ("?") in order, or named (":Name", letter case ignored).
class Params {
public:
    Params() = default;
    Params(std::initializer_list<QVariant> positional)
        : positional_(positional)
    {}
    static Params named(std::initializer_list<std::pair<QString, QVariant>> values)
    {
        Params p;
        for (const auto& [k, v] : values)
            p.bind(k, v);
        return p;
    }
    Params& bind(const QString& name, const QVariant& value)
    {
        named_.insert(name.toLower(), value);
        return *this;
    }
    Params& add(const QVariant& value)
    {
        positional_.append(value);
        return *this;
    }
    const QVariantList& positional() const { return positional_; }
    const QHash<QString, QVariant>& named() const { return named_; }

private:
    QVariantList positional_;
    QHash<QString, QVariant> named_;
};

// A prepared statement: bind, run, read rows. Columns are found by name ignoring case.
class SqlStatement {
public:
    SqlStatement(std::unique_ptr<StatementImpl> impl, QStringList slotNames);
    SqlStatement(SqlStatement&&) noexcept;
    SqlStatement& operator=(SqlStatement&&) noexcept;
    ~SqlStatement();

    SqlStatement& bind(int slot, const QVariant& value); // 0-based placeholder number
    SqlStatement& bind(const QString& name, const QVariant& value);
    SqlStatement& bindAll(const Params& params);
    SqlStatement& exec();
    bool next();

    int columnCount() const;
    const ResultColumn& column(int index) const;
    int columnIndex(const QString& name) const; // -1 when missing
    QVariant value(int index) const;
    QVariant value(const QString& name) const; // throws when the column is missing
    bool isNull(int index) const;
    // The first `count` values of the current row, packed for a dataset.
    PackedRow packRow(PackedRowBuilder& builder, int count) const;
    qint64 affectedRows() const;
    void reset();
    int slotCount() const { return static_cast<int>(slots_.size()); }
    const QStringList& slotNames() const { return slots_; }

private:
    std::unique_ptr<StatementImpl> impl_;
    QStringList slots_;
};

// All rows of a query, read at once.
struct Result {
    std::vector<ResultColumn> columns;
    std::vector<std::vector<QVariant>> rows;

    int columnIndex(const QString& name) const;
    QVariant value(std::size_t row, const QString& column) const;
    std::size_t size() const { return rows.size(); }
};

struct TableVersion {
    int major = 0;
    int minor = 0;
    friend bool operator==(const TableVersion&, const TableVersion&) = default;
};

class Session {
public:
    explicit Session(QString name = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const QString& name() const { return name_; }

    // Opens the database; throws EngineError (cannot connect, login refused, no database,
    // damaged file, in exclusive use by another session).
    void open(const ConnectionParams& params);
    void close();
    bool isOpen() const { return conn_ != nullptr; }
    const ConnectionParams& params() const { return params_; }
    const Dialect& dialect() const;

    // --- SQL -----------------------------------------------------------------------------
    SqlStatement prepare(const QString& sql);
    qint64 execute(const QString& sql, const Params& params = {});
    Result select(const QString& sql, const Params& params = {});
    QVariant selectValue(const QString& sql, const Params& params = {});
    // Statements separated by ";" with no parameters, in one transaction.
    void executeScript(const QString& script);
    // A schema script (CREATE TABLE / CREATE INDEX in the program's types, other statements
    // as they stand), in one transaction: on failure nothing of it stays.
    void runSchemaScript(const QString& script);

    // --- transactions (nested ones are savepoints) ----------------------------------------
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return depth_ > 0; }
    // Runs `action` once the outermost transaction has committed (at once when none is running);
    // dropped when the part of the transaction it was added in rolls back.
    void onCommit(std::function<void()> action);

    // --- tables ------------------------------------------------------------------------------
    QStringList tableNames(); // the layer's own tables left out
    bool tableExists(const QString& table);
    // The program's definition of a table; nullptr for a table the layer does not know.
    const TableDef* tableDef(const QString& table);
    void createTable(const TableDef& table);
    void createIndex(const QString& table, const IndexDef& index);
    void dropIndex(const QString& table, const QString& index);
    void dropTable(const QString& table);
    void addColumn(const QString& table, const ColumnDef& column);
    void redefineColumn(const QString& table, const ColumnDef& column);
    void dropColumn(const QString& table, const QString& column);
    void renameColumn(const QString& table, const QString& from, const QString& to);

    TableVersion userVersion(const QString& table);
    void setUserVersion(const QString& table, TableVersion version);
    QString tableDescription(const QString& table);
    void setTableDescription(const QString& table, const QString& description);
    // Table format of a table ("4.00" for current ones; older databases may carry "3.00").
    QString tableFormat(const QString& table);
    void setTableFormat(const QString& table, const QString& format);

    // --- locks -------------------------------------------------------------------------------
    // True when no other session (of this or another process) has the database open.
    bool tryExclusiveUse();
    // Exclusive use held until releaseExclusiveUse or close: other sessions cannot open the
    // database meanwhile. False when another session has it open.
    bool holdExclusiveUse();
    void releaseExclusiveUse();
    // Every statement that the engine runs, with its parameters written in (SQLite); none
    // when empty.
    void setStatementTrace(std::function<void(const QString& sql)> trace);
    void setLockWait(int milliseconds);
    int lockWait() const { return lockWait_; }

    // --- upkeep ------------------------------------------------------------------------------
    using Progress = std::function<void(int percent)>;
    // Checks the table and rebuilds its indexes; throws EngineError with a corruption number
    // when the damage cannot be mended.
    void repairTable(const QString& table, const Progress& progress = {});
    // Gives free space back and brings statistics up to date.
    void optimizeTable(const QString& table);
    // Integrity of the whole database: empty when sound, else the engine's findings.
    QStringList checkIntegrity();

    // Internal: engine connection, for the layer's own classes.
    ConnectionImpl& connection() const;
    // Changes with every connection the session opens: statements prepared on an earlier one
    // cannot run on the current one.
    quint64 connectionSerial() const { return connectionSerial_; }

private:
    void loadCatalog();
    void writeCatalog(const TableDef& def, bool replace);
    void ensureLayerTables();
    const ColumnDef* columnType(const QString& table, const QString& column);
    void executeEach(const QStringList& statements);
    void runCommitHooks();
    void abandonLevel();
    void markBroken(const EngineError& cause);
    QString catalogKey(const QString& table) const { return table.toLower(); }

    QString name_;
    ConnectionParams params_;
    std::unique_ptr<ConnectionImpl> conn_;
    std::map<QString, TableDef> catalog_; // by lower-case table name
    QSet<QString> missed_;                // names not in the catalog when last read
    bool loadingCatalog_ = false;
    int depth_ = 0;
    struct CommitHook {
        int depth;
        std::function<void()> action;
    };
    std::vector<CommitHook> commitHooks_;
    int lockWait_ = 5000;
    bool layerTablesReady_ = false;
    QString broken_; // why the connection was dropped, until the next open
    quint64 connectionSerial_ = 0;
};

// Unit of work: begins a transaction (a savepoint when one is running), commits on request and
// rolls back in its destructor otherwise, also when an exception leaves the scope.
class Transaction {
public:
    explicit Transaction(Session& session);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();

private:
    Session& session_;
    bool open_ = true;
};

// Holds a row under a lock that no other session can take at the same moment, inside a
// transaction of its own (or the caller's). Throws EngineError(RecordLocked) when another
// session holds it for longer than `waitMs` (0: at once).
class RecordLock {
public:
    RecordLock(Session& session, const QString& table, const QStringList& keyColumns,
               const QVariantList& keyValues, int waitMs = 0);
    // Whether the locked row exists.
    bool rowExists() const { return exists_; }
    void commit() { tx_->commit(); }

private:
    std::optional<Transaction> tx_;
    bool exists_ = false;
};

} // namespace db
