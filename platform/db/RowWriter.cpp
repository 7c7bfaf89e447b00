// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/RowWriter.h"

#include <cmath>

#include "platform/db/Backend.h"
#include "platform/db/Currency.h"
#include "platform/db/EngineError.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/SqlText.h"

namespace db {

namespace {

// Turns the old and new values of one row into an INSERT, UPDATE or DELETE and runs it through
// prepared statements that are kept while the connection lasts. write chooses by its arguments: no
// original means insert, no values means delete, both mean update. For update and delete,
// condition puts the old value of each named column into the WHERE clause, so a row that has
// changed since it was read matches nothing and write throws. followConnection has to run before a
// kept statement is used. sameValue, which counts two NULLs as equal, picks the columns an update
// sets.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid() || compareValues(a, b, false) == 0;
}

// An amount that cannot be represented counts as "no", which also ends the search in storedRange
// at the edge of the money range.
bool readsAs(double stored, Currency amount)
{
    try {
        return Currency::fromDouble(stored) == amount;
    } catch (const std::exception&) {
        return false; // beyond the range of the money type
    }
}

// The last double on the way from `inside` (read as `amount`) towards `outside` that still
// reads as `amount`; the test of each half keeps to whole doubles, so the bound is exact.
double lastReadingAs(Currency amount, double inside, double outside)
{
    // Halves the gap while keeping `inside` a double that reads as the amount and `outside` one
    // that does not. It ends when no double lies between them.
    while (std::nextafter(inside, outside) != outside) {
        const double middle = inside + (outside - inside) / 2;
        if (middle == inside || middle == outside)
            break;
        (readsAs(middle, amount) ? inside : outside) = middle;
    }
    return inside;
}

// The stored doubles that read back as `amount`: money is read rounded to four places and the
// stored value may carry more. A fixed tolerance would be below the spacing of doubles for
// large amounts and match nothing there.
std::pair<double, double> storedRange(Currency amount)
{
    const double middle = amount.toDouble();
    // If even the nearest double does not read back as the amount, there is no range to search and
    // only that one value is matched.
    if (!readsAs(middle, amount))
        return {middle, middle};
    auto bound = [&](double direction) {
        double step = 0.0001;
        // Doubles the step until the value reads differently. Near 1e14 doubles lie about 0.0156
        // apart, so adding 0.0001 changes nothing and the step has to grow before it reaches a
        // neighbour.
        while (readsAs(middle + direction * step, amount))
            step *= 2;
        return lastReadingAs(amount, middle, middle + direction * step);
    };
    return {bound(-1), bound(1)};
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
        // The entry may be null for a column the table does not define; condition and write test
        // for that.
        defs_.push_back(table_.column(c));
        // A column without a name still takes a place in the list, as NULL, so result column i
        // always belongs to columns_[i].
        all << (c.isEmpty() ? QStringLiteral("NULL") : quoteIdentifier(c));
    }
    selectList_ = all.join(QStringLiteral(", "));
}

// Tells whether this writer can serve the given table and columns. The order of the columns counts
// too, because values are matched to them by position.
bool RowWriter::writes(const TableDef& table, const QStringList& columns) const
{
    if (table_.name != table.name || columns_ != columns ||
        table_.columns.size() != table.columns.size() || table_.primaryKey != table.primaryKey)
        return false;
    for (int i = 0; i < table.columns.size(); ++i) {
        const ColumnDef& a = table_.columns.at(i);
        const ColumnDef& b = table.columns.at(i);
        if (a.name != b.name || a.type != b.type || a.size != b.size ||
            a.defaultValue != b.defaultValue)
            return false;
    }
    return true;
}

QString RowWriter::condition(const std::vector<QVariant>& original, Params& params) const
{
    QStringList parts;
    const bool lite = session_.dialect().engine() == Engine::Sqlite;
    for (int i = 0; i < columns_.size(); ++i) {
        // Columns without a name have nothing in the table to compare with.
        if (columns_[i].isEmpty())
            continue;
        const QString col = quoteIdentifier(columns_[i]);
        const QVariant& v = original[i];
        // In SQL "= NULL" is never true, so a NULL needs its own test and takes no parameter.
        if (!v.isValid()) {
            parts << col + QStringLiteral(" IS NULL");
            continue;
        }
        const FieldType type = defs_[i] ? defs_[i]->type : FieldType::Unknown;
        if (type == FieldType::Money) {
            // One amount adds two parameters, low then high, in the order of the question marks.
            const auto [low, high] = storedRange(v.value<Currency>());
            parts << QStringLiteral("(%1 >= ? AND %1 <= ?)").arg(col);
            params.add(low).add(high);
        } else if (lite && type == FieldType::Timestamp) {
            // Both sides become day numbers, so the same moment written in two text forms still
            // matches.
            parts << QStringLiteral("julianday(%1) = julianday(?)").arg(col);
            params.add(v);
        } else if (lite && type == FieldType::Date) {
            // date() drops a time part from the stored text before the comparison.
            parts << QStringLiteral("date(%1) = ?").arg(col);
            params.add(v);
        } else {
            parts << col + QStringLiteral(" = ?");
            params.add(v);
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

void RowWriter::followConnection()
{
    // Statements belong to the connection they were prepared on; after the session opened a
    // new one they are prepared again there.
    if (serial_ == session_.connectionSerial())
        return;
    statements_.clear();
    inserts_.clear();
    serial_ = session_.connectionSerial();
}

// Prepares each SQL text once per connection. The reference must not be kept across
// followConnection, which empties the map.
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
    followConnection();

    if (!original) {
        // Rows that give values to the same columns share one prepared statement.
        const int n = static_cast<int>(columns_.size());
        QByteArray pattern(n, '0');
        // For three named columns with the values 1, NULL and 'x' the pattern is "101". A NULL is
        // left out of the INSERT, so the engine's default applies to it.
        for (int i = 0; i < n; ++i)
            if (!columns_[i].isEmpty() && (*values)[i].isValid())
                pattern[i] = '1';
        auto it = inserts_.find(pattern);
        if (it == inserts_.end()) {
            QStringList cols, marks;
            for (int i = 0; i < n; ++i)
                if (pattern[i] == '1') {
                    cols << quoteIdentifier(columns_[i]);
                    marks << QStringLiteral("?");
                }
            // An INSERT with an empty column list is not valid SQL in SQLite or PostgreSQL, hence
            // the DEFAULT VALUES form.
            QString sql = cols.isEmpty()
                              ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(table, cols.join(QStringLiteral(", ")),
                                         marks.join(QStringLiteral(", ")));
            if (!lite)
                sql += QStringLiteral(" RETURNING ") + selectList_;
            // A column left out stays null unless the engine gives it a value of its own: a
            // default, an autoincrement or the layer's row number. Only then is the row read
            // back.
            bool readBack = false;
            for (int i = 0; i < n && !readBack; ++i) {
                if (pattern[i] == '1' || columns_[i].isEmpty())
                    continue;
                const ColumnDef* def = defs_[static_cast<std::size_t>(i)];
                // A column without a definition is read back as well, since nothing is known about
                // its default. The answer depends only on the pattern, so it is kept with the
                // statement.
                readBack = !def || def->type == FieldType::AutoInc || def->defaultValue.isValid();
            }
            it = inserts_.emplace(pattern, Insert{session_.prepare(sql), readBack}).first;
        }
        SqlStatement& st = it->second.statement;
        int slot = 0;
        // Slots count only the columns in the pattern, in the same order in which the question
        // marks were written.
        for (int i = 0; i < n; ++i)
            if (pattern[i] == '1')
                st.bind(slot++, (*values)[i]);
        st.exec();
        std::vector<QVariant> stored(columns_.size());
        if (lite) {
            if (!it->second.readBack)
                return std::nullopt; // nothing left for the engine to fill in
            SqlStatement& read = statement(
                QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(selectList_, table));
            // The row id belongs to the latest insert on the connection, so no other insert may
            // come between the exec above and this line.
            read.bind(0, session_.connection().lastInsertRowId()).exec();
            if (read.next())
                for (int i = 0; i < n; ++i)
                    stored[i] = read.value(i);
            // The statement stays in the map for reuse, and in SQLite one that is not reset can
            // keep its read open.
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
            // Only columns whose value differs are set. The comparison is case-sensitive, so a
            // change from "abc" to "ABC" is written.
            if (columns_[i].isEmpty() || sameValue((*values)[i], (*original)[i]))
                continue;
            sets << quoteIdentifier(columns_[i]) + QStringLiteral(" = ?");
            params.add((*values)[i]);
        }
        // With nothing to set no SQL is sent, so a change made by someone else is not noticed in
        // this case.
        if (sets.isEmpty())
            return std::nullopt;
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(table, sets.join(QStringLiteral(", ")));
    } else {
        sql = QStringLiteral("DELETE FROM %1 WHERE ").arg(table);
    }
    // The SET values are already in params, and the WHERE values must follow them, as the question
    // marks do in the text.
    sql += condition(*original, params);
    SqlStatement& st = statement(sql);
    // No affected row means the old values were not found, either because the row is gone or
    // because a column now holds something else.
    if (st.bindAll(params).exec().affectedRows() == 0)
        throw EngineError(err::RecordChanged,
                          QStringLiteral("Record was changed or deleted by another user"),
                          table_.name);
    return std::nullopt;
}

} // namespace db
