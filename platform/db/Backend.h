// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The engine connections under a session: one for SQLite's C API, one for libpq. Values cross
// this line as QVariant in the program's types (Currency for MONEY, QDate for DATE, ...).
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QVariant>

#include "platform/db/Dialect.h"
#include "platform/db/Schema.h"

namespace db {

class PackedRowBuilder;

// Tells the engines the program's type of a stored column (MONEY and FLOAT look alike to them).
using ColumnTypeLookup = std::function<const ColumnDef*(const QString& table, const QString& col)>;

class StatementImpl {
public:
    virtual ~StatementImpl() = default;
    virtual int parameterCount() const = 0;
    virtual void bind(int index, const QVariant& value) = 0; // 0-based
    virtual void execute() = 0;
    virtual bool next() = 0;
    virtual int columnCount() const = 0;
    virtual const ResultColumn& column(int index) const = 0;
    virtual QVariant value(int index) const = 0;
    virtual bool isNull(int index) const = 0;
    // Values 0..count-1 of the current row, packed as their QVariants from value() would pack.
    virtual void packRow(PackedRowBuilder& out, int count) const;
    virtual qint64 affectedRows() const = 0;
    // Ends reading so that the statement holds no lock until it runs again.
    virtual void reset() = 0;
};

struct ConnectionParams;

class ConnectionImpl {
public:
    virtual ~ConnectionImpl() = default;
    virtual const Dialect& dialect() const = 0;
    // `sql` already carries the engine's placeholders.
    virtual std::unique_ptr<StatementImpl> prepare(const QString& sql, int parameterCount) = 0;
    // Runs statements without parameters or results.
    virtual void execute(const QString& sql) = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Waits for locks held by others this long (SQLite busy timeout; PostgreSQL lock_timeout).
    virtual void setLockWait(int milliseconds) = 0;
    virtual void setColumnTypeLookup(ColumnTypeLookup lookup) = 0;
    // Exclusive use: true when no other session has the database open.
    virtual bool tryExclusiveUse() = 0;
    // Exclusive use kept until releaseExclusiveUse: while it is held no other session opens the
    // database. False (and nothing held) when another session has it open.
    virtual bool holdExclusiveUse() = 0;
    virtual void releaseExclusiveUse() = 0;
    // Each statement as the engine runs it, its parameters written in (SQLite only; a
    // benchmark replays them through the engine's own API).
    virtual void setStatementTrace(std::function<void(const QString& sql)> trace) = 0;
    // The row number of the last insert (SQLite) or 0.
    virtual qint64 lastInsertRowId() const = 0;
    virtual QStringList tableNames() = 0;
};

std::unique_ptr<ConnectionImpl> openSqlite(const ConnectionParams& params);
std::unique_ptr<ConnectionImpl> openPostgres(const ConnectionParams& params);
// The tables of the SQLite database in a local folder, read without opening a session (no lock
// file is made, nothing is written); empty when the folder holds no readable database.
QStringList readLocalTableNames(const QString& folder);

// Shared value helpers of both engines.
namespace values {
QString timestampText(const QDateTime& dt);
// "yyyy-MM-dd" into `out` (at least 11 bytes); returns the length.
int dateText(const QDate& d, char* out);
QDate parseDate(const char* text, int length);
QDateTime parseTimestamp(const char* text, int length);
QString doubleText(double v); // shortest text that reads back as the same double
} // namespace values

} // namespace db
