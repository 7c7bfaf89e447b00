// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/Dialect.h"

#include <algorithm>

#include <QTime>

#include "platform/db/Currency.h"

namespace db {

namespace {

// Builds the SQL text in which SQLite and PostgreSQL differ and hands it back as strings; nothing
// here runs a statement. The table builders combine column types, default clauses and numbering
// statements into lists that must run in the order given. The layer's own tables have to exist
// first, because automatic numbering uses a counter table on SQLite and a trigger function on the
// server. The rest are fragments that callers place inside their own queries. The state read is
// the engine and, for prefix searches, whether folded texts sort by code point.
QString q(const QString& n)
{
    return quoteIdentifier(n);
}

// Seventeen significant digits let a double be read back to the same bits, so 0.1 is written as
// 0.10000000000000001.
QString doubleText(double v)
{
    return QString::number(v, 'g', 17);
}

} // namespace

// createIndex and dropIndex both take the name from here; a change in the pattern would leave
// existing indexes that dropIndex no longer finds. Table Orders with index ByDate gives
// Orders_ByDate.
QString Dialect::physicalIndexName(const QString& table, const QString& index)
{
    return table + QLatin1Char('_') + index;
}

// On SQLite the size of a Char or VarChar column is lost here, so sizeChecks has to enforce it
// with triggers. Unknown types end up as TEXT on both engines.
QString Dialect::columnType(const ColumnDef& c) const
{
    const bool lite = engine_ == Engine::Sqlite;
    switch (c.type) {
    case FieldType::Char:
    case FieldType::VarChar:
        return lite ? QStringLiteral("TEXT") : QStringLiteral("varchar(%1)").arg(c.size);
    case FieldType::Memo:
        return QStringLiteral("TEXT");
    case FieldType::SmallInt:
        return lite ? QStringLiteral("INTEGER") : QStringLiteral("smallint");
    case FieldType::Integer:
    // AutoInc must be spelled exactly INTEGER, because SQLite accepts AUTOINCREMENT only on a
    // column declared INTEGER PRIMARY KEY.
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER");
    case FieldType::Float:
    case FieldType::Money:
        return lite ? QStringLiteral("REAL") : QStringLiteral("double precision");
    case FieldType::Boolean:
        return lite ? QStringLiteral("INTEGER") : QStringLiteral("boolean");
    case FieldType::Date:
        return lite ? QStringLiteral("TEXT") : QStringLiteral("date");
    case FieldType::Timestamp:
        // Three decimals hold the milliseconds that defaultClause and timestampLiteral write.
        return lite ? QStringLiteral("TEXT") : QStringLiteral("timestamp(3)");
    case FieldType::Blob:
    case FieldType::Graphic:
        return lite ? QStringLiteral("BLOB") : QStringLiteral("bytea");
    case FieldType::Unknown:
        break;
    }
    return QStringLiteral("TEXT");
}

// The result starts with a space and is empty when there is no default, so callers append it
// straight after the type. redefineColumn relies on both.
QString Dialect::defaultClause(const ColumnDef& c) const
{
    const QVariant& v = c.defaultValue;
    if (v.isNull())
        return {};
    QString lit;
    switch (c.type) {
    case FieldType::Boolean:
        // Boolean columns are INTEGER on SQLite, so the default is written as the 1 or 0 that they
        // store.
        lit = engine_ == Engine::Sqlite ? QString::number(v.toBool() ? 1 : 0)
                                        : booleanLiteral(v.toBool());
        break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        lit = QString::number(v.toLongLong());
        break;
    case FieldType::Float:
        lit = doubleText(v.toDouble());
        break;
    case FieldType::Money:
        // This text goes into the statement unquoted, so it has to read as a plain SQL number.
        lit = v.value<Currency>().toString();
        break;
    case FieldType::Date:
        lit = quoteString(v.toDate().toString(Qt::ISODate));
        break;
    case FieldType::Timestamp:
        lit = quoteString(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        break;
    default:
        // A default longer than its column is cut, since otherwise each row relying on it would be
        // refused: size 3 turns abcd into abc. Size 0 means no limit and keeps the whole text.
        lit = quoteString(v.toString().left(c.size > 0 ? c.size : v.toString().size()));
        break;
    }
    return QStringLiteral(" DEFAULT ") + lit;
}

QString Dialect::autoIncSequence(const QString& table, const QString& column) const
{
    return table + QLatin1Char('_') + column + QStringLiteral("_seq");
}

// Prepares numbering so that the next automatic value is last + 1. SQLite's own AUTOINCREMENT
// serves a sole key; other SQLite columns get a row in the counter table and a trigger, and the
// server gets a sequence and a trigger. These statements refer to the table or column, so they
// must run after it has been created.
QStringList Dialect::autoIncSetup(const QString& table, const ColumnDef& c, bool isSoleKey,
                                  qint64 last) const
{
    QStringList out;
    if (engine_ == Engine::Sqlite) {
        // SQLite creates sqlite_sequence together with the first AUTOINCREMENT table, so the
        // insert works only after CREATE TABLE. With last 41 the next row gets 42.
        if (isSoleKey) {
            // INTEGER PRIMARY KEY AUTOINCREMENT gives max(largest ever, stored) + 1.
            out << QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (%1, %2)")
                       .arg(quoteString(table))
                       .arg(last);
        } else {
            // The table name and dot at the front are what dropTable matches to remove these
            // counters; change both together.
            const QString key = table + QLatin1Char('.') + c.name;
            out << QStringLiteral("INSERT INTO %1 (name, last) VALUES (%2, %3)")
                       .arg(q(kAutoIncTable), quoteString(key))
                       .arg(last);
            // A SQLite trigger cannot assign to NEW, so the row is stored with NULL first and then
            // updated through its rowid. The counter is raised before it is read: with last 5 and
            // a largest stored value of 8, the new row gets 9. The coalesce covers a table that
            // holds no number yet.
            out << QStringLiteral(
                       "CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN NEW.%3 IS NULL BEGIN "
                       "UPDATE %4 SET last = max(last, (SELECT coalesce(max(%3), 0) FROM %2)) + 1 "
                       "WHERE name = %5; "
                       "UPDATE %2 SET %3 = (SELECT last FROM %4 WHERE name = %5) "
                       "WHERE rowid = NEW.rowid; END")
                       .arg(q(table + QLatin1Char('_') + c.name + QStringLiteral("_autoinc")),
                            q(table), q(c.name), q(kAutoIncTable), quoteString(key));
        }
    } else {
        const QString seq = autoIncSequence(table, c.name);
        // MINVALUE 0 is needed because a sequence normally starts at 1 and setval would then
        // refuse a last of 0.
        out << QStringLiteral("CREATE SEQUENCE %1 MINVALUE 0 START WITH 0").arg(q(seq));
        // The identifier is quoted first and then made a string literal, because the server parses
        // the text as a name and would fold unquoted capitals to lower case. The true marks the
        // value as used, so last 0 makes the next number 1.
        out << QStringLiteral("SELECT setval(%1, %2, true)").arg(quoteString(q(seq))).arg(last);
        // The argument order is fixed by the trigger function: TG_ARGV[0] is the bare column name,
        // used as a JSON key, and TG_ARGV[1] is the quoted sequence name.
        out << QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW EXECUTE "
                              "FUNCTION zolvo_autoinc(%3, %4)")
                   .arg(q(table + QLatin1Char('_') + c.name + QStringLiteral("_autoinc")), q(table),
                        quoteString(c.name), quoteString(q(seq)));
    }
    return out;
}

// Can be run again on an existing database, since tables are created only if absent and the
// function is replaced. The server function goes through JSON because the column name arrives as
// an argument, which lets one function serve different tables. With the counter at 10, an explicit
// 50 moves it to 50 and the next automatic value is 51, while an explicit 7 leaves it alone.
QStringList Dialect::createLayerTables() const
{
    QStringList out;
    out << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (table_name TEXT PRIMARY KEY, "
                          "user_major INTEGER NOT NULL DEFAULT 0, user_minor INTEGER NOT NULL "
                          "DEFAULT 0, description TEXT, table_format TEXT, definition TEXT)")
               .arg(q(kCatalogTable));
    if (engine_ == Engine::Sqlite) {
        out << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (name TEXT PRIMARY KEY, last INTEGER "
                              "NOT NULL DEFAULT 0)")
                   .arg(q(kAutoIncTable));
    } else {
        // Hands out the next value when none is given, and keeps the counter above explicit
        // values, so that the next automatic value is max(last, largest stored) + 1.
        out << QStringLiteral(
            "CREATE OR REPLACE FUNCTION zolvo_autoinc() RETURNS trigger LANGUAGE plpgsql AS $$ "
            "DECLARE v bigint; cur bigint; "
            "BEGIN "
            "  v := (to_jsonb(NEW) ->> TG_ARGV[0])::bigint; "
            "  IF v IS NULL THEN "
            "    NEW := jsonb_populate_record(NEW, jsonb_build_object(TG_ARGV[0], "
            "           nextval(TG_ARGV[1]::regclass))); "
            "  ELSE "
            "    cur := coalesce(pg_sequence_last_value(TG_ARGV[1]::regclass), 0); "
            "    IF v > cur THEN PERFORM setval(TG_ARGV[1]::regclass, v, true); END IF; "
            "  END IF; "
            "  RETURN NEW; "
            "END $$");
    }
    return out;
}

// Column definitions gather in cols and numbering statements in extra, which is appended last
// because its triggers need the finished table.
QStringList Dialect::createTable(const TableDef& t) const
{
    QStringList cols;
    QStringList extra;
    const bool rowNumberKey = t.keyedByRecordId();
    if (rowNumberKey) {
        // BY DEFAULT lets an insert on the server supply its own number, as SQLite's INTEGER
        // PRIMARY KEY does too.
        cols << (engine_ == Engine::Sqlite
                     ? QStringLiteral("%1 INTEGER PRIMARY KEY").arg(q(kRecordIdColumn))
                     : QStringLiteral("%1 integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                           .arg(q(kRecordIdColumn)));
    }
    // The size test comes first so that front() is never called on an empty key, and the lookup is
    // tested for null before its type is read.
    const bool soleAutoIncKey = t.primaryKey.size() == 1 && t.column(t.primaryKey.front()) &&
                                t.column(t.primaryKey.front())->type == FieldType::AutoInc;
    for (const ColumnDef& c : t.columns) {
        QString def = q(c.name) + QLatin1Char(' ') + columnType(c);
        const bool isKey = t.primaryKey.contains(c.name, Qt::CaseInsensitive);
        // SQLite takes AUTOINCREMENT only inside the column's own definition, so this key is
        // declared here and left out of the key clause below.
        if (c.type == FieldType::AutoInc && soleAutoIncKey && isKey && engine_ == Engine::Sqlite) {
            def += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        } else {
            // On SQLite an autoinc column is still NULL while the row goes in, as its trigger
            // fills it afterwards, so NOT NULL would refuse the row. The server's trigger fills it
            // beforehand and the constraint can stand.
            if (isKey && !(c.type == FieldType::AutoInc && engine_ == Engine::Sqlite))
                def += QStringLiteral(" NOT NULL");
            def += defaultClause(c);
        }
        cols << def;
        if (c.type == FieldType::AutoInc)
            extra << autoIncSetup(t.name, c, soleAutoIncKey && isKey, t.lastAutoInc.value_or(0));
    }
    // A table may declare its primary key only once, so this clause is skipped when a column above
    // already carries it.
    if (!rowNumberKey && !t.primaryKey.isEmpty() &&
        !(soleAutoIncKey && engine_ == Engine::Sqlite)) {
        QStringList keys;
        // Key names are matched without regard to case, but quoted names are case-sensitive on the
        // server, so the column's own spelling is used where it is found.
        for (const QString& k : t.primaryKey)
            keys << q(t.column(k) ? t.column(k)->name : k);
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    }
    QStringList out;
    out << QStringLiteral("CREATE TABLE %1 (%2)").arg(q(t.name), cols.join(QStringLiteral(", ")));
    out << extra;
    return out;
}

QString Dialect::createIndex(const TableDef& table, const IndexDef& index) const
{
    QStringList cols;
    for (const QString& c : index.columns) {
        const ColumnDef* col = table.column(c);
        // The folded form comes from caseInsensitive, as in the look-ups; if the two differed, the
        // engine could not use the index for them. Numbers and dates stay plain because the
        // server's lower() takes text.
        const bool folds = index.caseInsensitive && col && isTextType(col->type);
        cols << (folds ? caseInsensitive(q(c)) : q(c));
    }
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
             q(physicalIndexName(table.name, index.name)), q(table.name),
             cols.join(QStringLiteral(", ")));
}

QString Dialect::dropIndex(const QString& table, const QString& index) const
{
    return QStringLiteral("DROP INDEX IF EXISTS %1").arg(q(physicalIndexName(table, index)));
}

// Numbering leftovers have to be removed separately: the server's sequences are not owned by the
// table, and SQLite's counters are ordinary rows. Without def the sequences stay behind.
QStringList Dialect::dropTable(const QString& table, const TableDef* def) const
{
    QStringList out{QStringLiteral("DROP TABLE IF EXISTS %1").arg(q(table))};
    if (engine_ == Engine::Postgres && def)
        for (const ColumnDef& c : def->columns)
            if (c.type == FieldType::AutoInc)
                out << QStringLiteral("DROP SEQUENCE IF EXISTS %1")
                           .arg(q(autoIncSequence(table, c.name)));
    if (engine_ == Engine::Sqlite) {
        // The name is escaped because _ is a wildcard in LIKE: a_b would otherwise also match the
        // counters of axb. The dot keeps Order from matching Orders.
        out << QStringLiteral("DELETE FROM %1 WHERE name LIKE %2")
                   .arg(q(kAutoIncTable), quoteString(escapeLike(table) + QStringLiteral(".%")) +
                                              QStringLiteral(" ESCAPE '\\'"));
    }
    return out;
}

QStringList Dialect::addColumn(const QString& table, const ColumnDef& c) const
{
    QStringList out{QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3%4")
                        .arg(q(table), q(c.name), columnType(c), defaultClause(c))};
    // Never treated as a sole key, because SQLite cannot add a primary key column to an existing
    // table. The triggers number only rows inserted from now on.
    if (c.type == FieldType::AutoInc)
        out << autoIncSetup(table, c, false, 0);
    return out;
}

// An empty list means there is nothing to run on SQLite. On the server, USING casts the stored
// values explicitly, since many type changes have no automatic cast; a value that cannot be cast
// makes the statement fail.
QStringList Dialect::redefineColumn(const QString& table, const ColumnDef& c) const
{
    if (engine_ == Engine::Sqlite)
        return {};
    QStringList out{QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING %2::%3")
                        .arg(q(table), q(c.name), columnType(c))};
    const QString d = defaultClause(c);
    // The clause brings its own leading space, so SET%3 becomes SET DEFAULT 0, for example. An
    // absent default is dropped explicitly, or the old one would survive.
    out << (d.isEmpty() ? QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP DEFAULT")
                              .arg(q(table), q(c.name))
                        : QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET%3")
                              .arg(q(table), q(c.name), d));
    return out;
}

QStringList Dialect::dropSizeChecks(const QString& table) const
{
    if (engine_ != Engine::Sqlite)
        return {};
    return {
        QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(q(table + QStringLiteral("_size_insert"))),
        QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(q(table + QStringLiteral("_size_update")))};
}

// Starts with the drops, so the list can be run repeatedly and also clears old triggers when no
// sized column is left.
QStringList Dialect::sizeChecks(const TableDef& t) const
{
    QStringList out = dropSizeChecks(t.name);
    if (engine_ != Engine::Sqlite)
        return out;
    QStringList columns, tooLong, cases;
    for (const ColumnDef& c : t.columns) {
        if ((c.type != FieldType::Char && c.type != FieldType::VarChar) || c.size <= 0)
            continue;
        // SQLite's length() counts characters of text, not bytes. For NULL the comparison is NULL,
        // so the trigger does not fire.
        const QString test = QStringLiteral("length(NEW.%1) > %2").arg(q(c.name)).arg(c.size);
        columns << q(c.name);
        tooLong << test;
        // RAISE(ABORT) reaches the program as a trigger constraint error, and sqliteError passes
        // its text on unchanged. If several columns are too long, the first in table order is
        // named.
        cases << QStringLiteral("WHEN %1 THEN RAISE(ABORT, %2)")
                     .arg(test, quoteString(textTooLong(t.name, c.name, c.size)));
    }
    if (columns.isEmpty())
        return out;
    const QString body =
        QStringLiteral(" WHEN %1 BEGIN SELECT CASE %2 END; END")
            .arg(tooLong.join(QStringLiteral(" OR ")), cases.join(QLatin1Char(' ')));
    out << QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2")
                   .arg(q(t.name + QStringLiteral("_size_insert")), q(t.name)) +
               body;
    // Fires only when an UPDATE sets one of the sized columns, so changes to other columns skip
    // the test.
    out << QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3")
                   .arg(q(t.name + QStringLiteral("_size_update")),
                        columns.join(QStringLiteral(", ")), q(t.name)) +
               body;
    return out;
}

QString textTooLong(const QString& table, const QString& column, int size)
{
    return QStringLiteral("The text for column %1 of table %2 is longer than its %3 characters")
        .arg(column, table)
        .arg(size);
}

QStringList Dialect::dropColumn(const QString& table, const QString& column) const
{
    return {QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(q(table), q(column))};
}

QStringList Dialect::renameColumn(const QString& table, const QString& from,
                                  const QString& to) const
{
    return {QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(q(table), q(from), q(to))};
}

QString Dialect::caseInsensitive(const QString& expr) const
{
    // SQLite's own NOCASE folds ASCII letters only; the program registers a collation that
    // folds like the server's lower() on every connection.
    return engine_ == Engine::Sqlite ? expr + QStringLiteral(" COLLATE ") + kFoldingCollation
                                     : QStringLiteral("lower(%1)").arg(expr);
}

// ESCAPE is spelled out because SQLite has no escape character unless one is given.
QString Dialect::likeInsensitive(const QString& expr, const QString& pattern) const
{
    return engine_ == Engine::Sqlite ? QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(expr, pattern)
                                     : QStringLiteral("%1 ILIKE %2 ESCAPE '\\'").arg(expr, pattern);
}

// Worked in whole ten-thousandths: 2.345 to 2 decimals becomes 23450, plus 50 is 23500, divided by
// 100 is 235, and finally 2.35.
QString Dialect::roundMoney(const QString& expr, int decimals)
{
    decimals = std::clamp(decimals, 0, 4);
    // floor() and integer division behave alike on both engines, where round() does not (the
    // server rounds a double's halves to even, SQLite away from zero after its own printing).
    const QString units = QStringLiteral("CAST(floor((%1) * 10000 + 0.5) AS BIGINT)").arg(expr);
    // step is how many ten-thousandths make one unit of the last kept decimal, and scale turns
    // such units back into money. Decimals 0 gives 10000 and 1, decimals 4 gives 1 and 10000.
    int step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    int scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const QString half = QString::number(step / 2);
    // Integer division cuts toward zero, so half a step is added away from zero first. Adding it
    // to -23450 regardless of sign would give -234 instead of -235.
    const QString rounded =
        step == 1 ? units
                  : QStringLiteral("(CASE WHEN %1 < 0 THEN %1 - %2 ELSE %1 + %2 END) / %3")
                        .arg(units, half, QString::number(step));
    // Without the cast this would be an integer division too, and 235 / 100 would give 2.
    return QStringLiteral("(CAST(%1 AS DOUBLE PRECISION) / %2)")
        .arg(rounded, QString::number(scale));
}

QString Dialect::beginsWithInsensitive(const QString& expr, const QString& from,
                                       const QString& below) const
{
    const QString folded = caseInsensitive(expr);
    // For ab the range takes in Abc and leaves out ac. The row-by-row form still mentions below,
    // in a test that holds for any bound text, so that both forms take the same parameters; its
    // cast tells the server the parameter's type.
    if (codePointOrder_)
        return QStringLiteral("%1 >= %2 AND %1 < %3")
            .arg(folded, caseInsensitive(from), caseInsensitive(below));
    // A linguistic collation may place a text that begins so beyond the bound, or before
    // the text itself: the start is tested row by row.
    return QStringLiteral("starts_with(%1, %2) AND CAST(%3 AS text) IS NOT NULL")
        .arg(folded, caseInsensitive(from), below);
}

QString Dialect::BeginsWithBound(const QString& text)
{
    // Folded texts are ordered by code point on both engines: every text that begins with
    // `text` lies below it followed by the highest one.
    return text + QString::fromUcs4(U"\U0010FFFF");
}

QString Dialect::containsInsensitive(const QString& expr, const QString& pattern) const
{
    // SQLite's LIKE folds ASCII letters only; its lower() is the program's, which folds all.
    return engine_ == Engine::Sqlite
               ? QStringLiteral("lower(%1) LIKE lower(%2) ESCAPE '\\'").arg(expr, pattern)
               : likeInsensitive(expr, pattern);
}

// strftime returns text, so the cast makes the result a number on SQLite as on the server.
QString Dialect::yearOf(const QString& expr) const
{
    return engine_ == Engine::Sqlite
               ? QStringLiteral("CAST(strftime('%Y', %1) AS INTEGER)").arg(expr)
               : QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS INTEGER)").arg(expr);
}

// The cast also removes the leading zero of SQLite's month, turning 03 into 3.
QString Dialect::monthOf(const QString& expr) const
{
    return engine_ == Engine::Sqlite
               ? QStringLiteral("CAST(strftime('%m', %1) AS INTEGER)").arg(expr)
               : QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(expr);
}

// SQLite keeps dates as text, and ISO order of year, month and day makes comparing texts the same
// as comparing dates.
QString Dialect::dateLiteral(const QDate& date) const
{
    const QString text = quoteString(date.toString(Qt::ISODate));
    return engine_ == Engine::Sqlite ? text : QStringLiteral("DATE ") + text;
}

QString Dialect::timestampLiteral(const QDateTime& dt) const
{
    // Keep this format equal to the one in defaultClause: SQLite compares timestamps as text, so
    // the fixed width and the three decimals matter.
    const QString text = quoteString(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    return engine_ == Engine::Sqlite ? text : QStringLiteral("TIMESTAMP ") + text;
}

// SQLite reads these keywords as 1 and 0, which matches its INTEGER boolean columns.
QString Dialect::booleanLiteral(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// value is only tested, so otherwise may be a different expression, which coalesce could not
// express.
QString Dialect::ifNull(const QString& value, const QString& whenNull, const QString& otherwise)
{
    return QStringLiteral("CASE WHEN %1 IS NULL THEN %2 ELSE %3 END")
        .arg(value, whenNull, otherwise);
}

// The text begins with a space so that it can be appended directly to the SELECT.
QString Dialect::lockRows(bool noWait) const
{
    if (engine_ == Engine::Sqlite)
        return {};
    return noWait ? QStringLiteral(" FOR UPDATE NOWAIT") : QStringLiteral(" FOR UPDATE");
}

// Callers must expect an empty string and run nothing then. The server releases the lock when the
// transaction commits or rolls back; there is no separate unlock.
QString Dialect::transactionLock(int key) const
{
    if (engine_ == Engine::Sqlite)
        return {};
    // The two-key form keeps these apart from the session locks of exclusive use.
    return QStringLiteral("SELECT pg_advisory_xact_lock(%1, %2)").arg(0x5A4C5633).arg(key);
}

QString Dialect::lockRefused() const
{
    return engine_ == Engine::Sqlite
               ? QStringLiteral("The database is busy with another user's change")
               : QStringLiteral("The record is locked by another user");
}

} // namespace db
