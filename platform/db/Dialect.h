// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// What differs between the embedded engine (SQLite) and the server (PostgreSQL): DDL types,
// case-insensitive comparison, date parts, LIKE, literals. Nothing outside this layer asks
// which engine it runs on.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "platform/db/Schema.h"
#include "platform/db/SqlText.h"

namespace db {

// The message of text too long for its column, the same on both engines.
QString textTooLong(const QString& table, const QString& column, int size);

// The SQLite collation of case-insensitive indexes and look-ups (see SqliteBackend).
inline const QString kFoldingCollation = QStringLiteral("ZOLVO_NOCASE");

enum class Engine { Sqlite, Postgres };

// Hidden tables of the layer, left out of every table list.
inline const QString kCatalogTable = QStringLiteral("_zolvo_catalog");
inline const QString kAutoIncTable = QStringLiteral("_zolvo_autoinc");

class Dialect {
public:
    explicit Dialect(Engine engine)
        : engine_(engine)
    {}

    Engine engine() const { return engine_; }
    // Whether the engine orders folded texts by code point (SQLite always; a server whose
    // database collation is C or C.UTF-8), so that texts with one start lie in one range.
    void setOrdersByCodePoint(bool on) { codePointOrder_ = on; }
    PlaceholderStyle placeholders() const
    {
        return engine_ == Engine::Sqlite ? PlaceholderStyle::Sqlite : PlaceholderStyle::Postgres;
    }

    // Statements that create the table with its key and autoinc machinery (not its indexes).
    QStringList createTable(const TableDef& table) const;
    // Only the text columns of a case-insensitive index fold their case.
    QString createIndex(const TableDef& table, const IndexDef& index) const;
    QString dropIndex(const QString& table, const QString& index) const;
    // With the table's definition, the server's sequences of its autoinc columns go too.
    QStringList dropTable(const QString& table, const TableDef* def = nullptr) const;
    QStringList addColumn(const QString& table, const ColumnDef& column) const;
    // Type or size change of a column; SQLite keeps sizes in the catalog only.
    QStringList redefineColumn(const QString& table, const ColumnDef& column) const;
    QStringList dropColumn(const QString& table, const QString& column) const;
    QStringList renameColumn(const QString& table, const QString& from, const QString& to) const;
    // SQLite keeps text of any length in any column: triggers refuse text longer than its
    // column, naming table and column (the server's varchar does that itself). Run the drop
    // before a column changes and the whole list after every change of the table's columns.
    QStringList dropSizeChecks(const QString& table) const;
    QStringList sizeChecks(const TableDef& table) const;
    QStringList createLayerTables() const;

    // Index names are global on both engines: the program's index name qualified by its table.
    static QString physicalIndexName(const QString& table, const QString& index);

    // expr compared and ordered ignoring letter case, the same way on both engines.
    QString caseInsensitive(const QString& expr) const;
    // expr LIKE pattern ignoring letter case; `pattern` is a placeholder or literal whose
    // % and _ are meant as wildcards (use escapeLike on the user's own text).
    QString likeInsensitive(const QString& expr, const QString& pattern) const;
    // A money expression rounded to `decimals` (0 to 4) halves away from zero, the same on both
    // engines: the value is first brought to whole ten-thousandths, as the money type holds
    // it, and rounded in integers from there. NULL stays NULL.
    static QString roundMoney(const QString& expr, int decimals);
    // expr begins with a text, ignoring letter case, as a range that a case-insensitive index
    // on expr seeks: bind `from` to the text and `below` to BeginsWithBound(text). Under a
    // server collation of another order each row is tested instead.
    QString beginsWithInsensitive(const QString& expr, const QString& from,
                                  const QString& below) const;
    static QString BeginsWithBound(const QString& text);
    // expr contains `pattern` (a LIKE pattern, see likeInsensitive) ignoring the case of every
    // letter, not only of ASCII ones.
    QString containsInsensitive(const QString& expr, const QString& pattern) const;
    QString yearOf(const QString& expr) const;
    QString monthOf(const QString& expr) const;
    QString dateLiteral(const QDate& date) const;
    QString timestampLiteral(const QDateTime& dt) const;
    static QString booleanLiteral(bool value);
    // The engine's three-argument IFNULL(value, when-null, when-not-null).
    static QString ifNull(const QString& value, const QString& whenNull, const QString& otherwise);
    // Appended to a SELECT that locks its rows, at once or within the session's lock wait
    // (nothing where the transaction itself holds the write lock).
    QString lockRows(bool noWait) const;
    // A statement that makes the transaction wait for, then hold until it ends, the lock named
    // by `key`, so that checks made under it see each other's changes; empty where the
    // transaction itself holds the write lock (SQLite).
    QString transactionLock(int key) const;
    // What a refused record lock tells the user: SQLite locks the whole database for a change,
    // so there it is not a row that another user holds.
    QString lockRefused() const;

private:
    QString columnType(const ColumnDef& c) const;
    QString defaultClause(const ColumnDef& c) const;
    QString autoIncSequence(const QString& table, const QString& column) const;
    QStringList autoIncSetup(const QString& table, const ColumnDef& c, bool isSoleKey,
                             qint64 last) const;

    Engine engine_;
    bool codePointOrder_ = true;
};

} // namespace db
