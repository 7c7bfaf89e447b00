// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/RowWriter.h"

#include "platform/db/Backend.h"
#include "platform/db/Currency.h"
#include "platform/db/EngineError.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/SqlText.h"

namespace db {

namespace {

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid() || compareValues(a, b, false) == 0;
}

} // namespace

// --- RowWriter ---------------------------------------------------------------------------------

RowWriter::RowWriter(Session& session, const TableDef& table, QStringList columns)
    : session_(session)
    , table_(table)
    , columns_(std::move(columns))
    , keys_(table.primaryKey)
{
    for (const QString& k : keys_)
        for (int i = 0; i < columns_.size(); ++i)
            if (columns_[i].compare(k, Qt::CaseInsensitive) == 0)
                keyIndexes_.push_back(i);
    QStringList all;
    for (const QString& c : columns_) {
        defs_.push_back(table_.column(c));
        all << (c.isEmpty() ? QStringLiteral("NULL") : quoteIdentifier(c));
    }
    selectList_ = all.join(QStringLiteral(", "));
}

QString RowWriter::condition(const std::vector<QVariant>& original, Params& params) const
{
    QStringList parts;
    const bool lite = session_.dialect().engine() == Engine::Sqlite;
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].isEmpty())
            continue;
        const QString col = quoteIdentifier(columns_[i]);
        const QVariant& v = original[i];
        if (!v.isValid()) {
            parts << col + QStringLiteral(" IS NULL");
            continue;
        }
        const FieldType type = defs_[i] ? defs_[i]->type : FieldType::Unknown;
        if (type == FieldType::Money) {
            // Money is read rounded to four places; the stored double may carry more.
            const double d = v.value<Currency>().toDouble();
            parts << QStringLiteral("(%1 > ? AND %1 < ?)").arg(col);
            params.add(d - 0.00005).add(d + 0.00005);
        } else if (lite && type == FieldType::Timestamp) {
            parts << QStringLiteral("julianday(%1) = julianday(?)").arg(col);
            params.add(v);
        } else if (lite && type == FieldType::Date) {
            parts << QStringLiteral("date(%1) = ?").arg(col);
            params.add(v);
        } else {
            parts << col + QStringLiteral(" = ?");
            params.add(v);
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

SqlStatement& RowWriter::statement(const QString& sql)
{
    auto it = statements_.find(sql);
    if (it == statements_.end())
        it = statements_.emplace(sql, session_.prepare(sql)).first;
    return it->second;
}

std::optional<std::vector<QVariant>> RowWriter::write(const std::vector<QVariant>* original,
                                                      const std::vector<QVariant>* values)
{
    const QString table = quoteIdentifier(table_.name);
    const bool lite = session_.dialect().engine() == Engine::Sqlite;

    if (!original) {
        // Rows that give values to the same columns share one prepared statement.
        const int n = static_cast<int>(columns_.size());
        QByteArray pattern(n, '0');
        int given = 0;
        for (int i = 0; i < n; ++i)
            if (!columns_[i].isEmpty() && (*values)[i].isValid()) {
                pattern[i] = '1';
                ++given;
            }
        auto it = inserts_.find(pattern);
        if (it == inserts_.end()) {
            QStringList cols, marks;
            for (int i = 0; i < n; ++i)
                if (pattern[i] == '1') {
                    cols << quoteIdentifier(columns_[i]);
                    marks << QStringLiteral("?");
                }
            QString sql = cols.isEmpty()
                              ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(table, cols.join(QStringLiteral(", ")),
                                         marks.join(QStringLiteral(", ")));
            if (!lite)
                sql += QStringLiteral(" RETURNING ") + selectList_;
            it = inserts_.emplace(pattern, session_.prepare(sql)).first;
        }
        SqlStatement& st = it->second;
        int slot = 0;
        for (int i = 0; i < n; ++i)
            if (pattern[i] == '1')
                st.bind(slot++, (*values)[i]);
        st.exec();
        std::vector<QVariant> stored(columns_.size());
        if (lite) {
            if (given == n)
                return std::nullopt; // nothing left for the engine to fill in
            SqlStatement& read = statement(
                QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(selectList_, table));
            read.bind(0, session_.connection().lastInsertRowId()).exec();
            if (read.next())
                for (int i = 0; i < n; ++i)
                    stored[i] = read.value(i);
            read.reset();
        } else {
            if (st.next())
                for (int i = 0; i < n; ++i)
                    stored[i] = st.value(i);
            st.reset();
        }
        return stored;
    }

    Params params;
    QString sql;
    if (values) {
        QStringList sets;
        for (int i = 0; i < columns_.size(); ++i) {
            if (columns_[i].isEmpty() || sameValue((*values)[i], (*original)[i]))
                continue;
            sets << quoteIdentifier(columns_[i]) + QStringLiteral(" = ?");
            params.add((*values)[i]);
        }
        if (sets.isEmpty())
            return std::nullopt;
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(table, sets.join(QStringLiteral(", ")));
    } else {
        sql = QStringLiteral("DELETE FROM %1 WHERE ").arg(table);
    }
    sql += condition(*original, params);
    SqlStatement& st = statement(sql);
    if (st.bindAll(params).exec().affectedRows() == 0)
        throw EngineError(err::RecordChanged,
                          QStringLiteral("Record was changed or deleted by another user"),
                          table_.name);
    return std::nullopt;
}

} // namespace db
