// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Writing the rows of a live dataset back to its table.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QStringList>
#include <QVariant>

#include "platform/db/Schema.h"
#include "platform/db/Session.h"

namespace db {

// Writes the rows of a live dataset back to one table: inserts, and updates and deletes that
// find the row by its key and fail with 8708 when another session changed or deleted it since
// it was read.
class RowWriter {
public:
    RowWriter(Session& session, const TableDef& table, QStringList columns);
    // `columns[i]` is the table column of value i; original null for an insert, values null
    // for a delete. Returns the stored row after an insert.
    std::optional<std::vector<QVariant>> write(const std::vector<QVariant>* original,
                                               const std::vector<QVariant>* values);
    // One transaction around a post or an apply (a savepoint inside the caller's).
    void begin()
    {
        joined_ = session_.inTransaction();
        tx_ = std::make_unique<Transaction>(session_);
    }
    // Whether the last begin() joined a transaction the caller holds.
    bool joinedCallersTransaction() const { return joined_; }
    Session& session() const { return session_; }
    void commit()
    {
        tx_->commit();
        tx_.reset();
    }
    void rollback() { tx_.reset(); }
    const QStringList& keyColumns() const { return keys_; }
    // Whether this writer writes these columns of that table, so that a dataset opened again
    // on the same table keeps it and its prepared statements.
    bool writes(const TableDef& table, const QStringList& columns) const;
    bool hasAllKeys() const { return keyIndexes_.size() == static_cast<std::size_t>(keys_.size()); }

private:
    QString condition(const std::vector<QVariant>& original, Params& params) const;
    SqlStatement& statement(const QString& sql);
    void followConnection();

    Session& session_;
    TableDef table_;
    QStringList columns_;
    QStringList keys_;
    std::vector<int> keyIndexes_;
    std::vector<const ColumnDef*> defs_;
    std::map<QString, SqlStatement> statements_; // by SQL text: rows of one shape share one
    struct Insert {
        SqlStatement statement;
        bool readBack = false; // the engine fills in a value the row does not give
    };
    std::map<QByteArray, Insert> inserts_; // by the pattern of columns given a value
    QString selectList_;
    quint64 serial_ = 0; // the session's connection the cached statements were prepared on
    std::unique_ptr<Transaction> tx_;
    bool joined_ = false;
};

} // namespace db
