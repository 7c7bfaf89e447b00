// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The server engine over libpq. Parameters travel as text (bytea as binary), results as text.
#include <charconv>
#include <chrono>
#include <thread>

#include <QHash>

#include <libpq-fe.h>

#include "platform/db/Backend.h"
#include "platform/db/Currency.h"
#include "platform/db/EngineError.h"
#include "platform/db/Session.h"
#include "platform/db/SqlText.h"

namespace db {

namespace {

// Every open session holds this advisory lock shared; exclusive use takes it exclusively.
constexpr const char* kInUseLock = "7599424521071129";

// Type numbers the server fixes for its built-in types; libpq-fe.h does not name them. value()
// picks a conversion by them, and execute() sends kByteaOid for binary parameters.
constexpr Oid kBoolOid = 16, kByteaOid = 17, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23,
              kFloat4Oid = 700, kFloat8Oid = 701, kNumericOid = 1700, kDateOid = 1082,
              kTimestampOid = 1114, kTimestampTzOid = 1184;

// Builds the error from the result when there is one. A null result carries no fields, so the text
// then comes from the connection. Without an SQLSTATE and with the connection down it is reported
// as ConnectionLost; a failure that does carry a state goes to postgresError even if the server
// ended the connection with it.
EngineError resultError(PGconn* conn, const PGresult* res)
{
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString message = QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed();
    if (!state && PQstatus(conn) == CONNECTION_BAD)
        return EngineError(
            err::ConnectionLost,
            QStringLiteral("The connection to the database server was lost (%1)").arg(message),
            message);
    return postgresError(QString::fromLatin1(state ? state : ""), message);
}

// The server's "value too long for type character varying(n)" names no column. For INSERT and
// UPDATE statements the column is found from the statement's text and its values.
QString tooLongMessage(const QString& sql, const std::vector<QByteArray>& values,
                       const std::vector<bool>& isNull, const ColumnTypeLookup& lookup)
{
    // Text that cannot be tokenized gives an empty answer, as does each case below where no column
    // is found; execute() then keeps the server's own message.
    std::vector<Token> t;
    try {
        t = tokenize(sql);
    } catch (const EngineError&) {
        return {};
    }
    const auto name = [&](std::size_t i) {
        return i < t.size() && (t[i].kind == TokenKind::Word || t[i].kind == TokenKind::QuotedName)
                   ? t[i].text
                   : QString();
    };
    // Turns the two tokens of "$2" into the value index 1. Anything else gives -1, and so does
    // "$0", so callers test for p >= 0.
    const auto placeholder = [&](std::size_t i) {
        return i + 1 < t.size() && t[i].isSymbol('$') && t[i + 1].kind == TokenKind::Number
                   ? t[i + 1].text.toInt() - 1
                   : -1;
    };
    QString table;
    std::vector<std::pair<QString, int>> columns; // column and the value bound to it
    // For INSERT INTO t (a, b) VALUES ($1, $2) the names are a and b, and the commas in the value
    // list move item from 0 to 1, which pairs a with value 0 and b with value 1. Without a column
    // list names stays empty and nothing is paired.
    if (t.size() > 3 && t[0].isWord("INSERT") && t[1].isWord("INTO")) {
        table = name(2);
        std::size_t i = 3;
        QStringList names;
        if (t[i].isSymbol('(')) {
            for (++i; i < t.size() && !t[i].isSymbol(')'); ++i)
                if (!t[i].isSymbol(','))
                    names << name(i);
            ++i;
        }
        // The bound is tested first because i may have run past the last token when the column
        // list was never closed.
        if (i + 1 < t.size() && t[i].isWord("VALUES") && t[i + 1].isSymbol('(')) {
            int item = 0;
            for (i += 2; i < t.size() && !t[i].isSymbol(')'); ++i) {
                if (t[i].isSymbol(','))
                    ++item;
                else if (const int p = placeholder(i); p >= 0 && item < names.size())
                    columns.emplace_back(names[item], p);
            }
        }
    } else if (t.size() > 3 && t[0].isWord("UPDATE")) {
        table = name(1);
        // In UPDATE t SET a = $1 WHERE id = $2 the tokens from index 3 on are a, =, $, 1, so a is
        // paired with value 0. Stopping at WHERE keeps id = $2, a comparison, from being taken for
        // an assignment.
        for (std::size_t i = 3; i + 2 < t.size() && !t[i].isWord("WHERE"); ++i)
            if (t[i + 1].isSymbol('='))
                if (const int p = placeholder(i + 2); p >= 0)
                    columns.emplace_back(name(i), p);
    }
    if (table.isEmpty() || !lookup)
        return {};
    for (const auto& [column, p] : columns) {
        // isNull is indexed only after p has been checked against the number of values, since the
        // number in the text need not match what was bound. A null has no length to exceed.
        if (p >= static_cast<int>(values.size()) || isNull[p])
            continue;
        const ColumnDef* def = lookup(table, column);
        // The length is counted in characters of the decoded text, not in its UTF-8 bytes, as
        // varchar(n) counts. The first column found too long is the one named.
        if (def && def->size > 0 &&
            (def->type == FieldType::Char || def->type == FieldType::VarChar) &&
            characterCount(QString::fromUtf8(values[p])) > def->size)
            return textTooLong(table, def->name, def->size);
    }
    return {};
}

// Lets Result free a libpq result on every way out, including when check() throws.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Declared ahead because each class uses the other; the PgStatement members that call into the
// connection are defined after both.
class PgConnection;

// One statement with its bound values and its current result. bind() stores text or raw bytes,
// execute() sends them and keeps the whole result on the client, and next() moves through it.
// Values stay bound from one execute() to the next, so a rerun need only rebind what changed.
class PgStatement final : public StatementImpl {
public:
    PgStatement(PgConnection& conn, QString sql, int params);
    ~PgStatement() override;

    int parameterCount() const override { return static_cast<int>(values_.size()); }

    // index counts from 0 while the message counts from 1, so bind(2) on a statement with two
    // parameters reports parameter 3. Both flags are cleared first because an earlier bind may
    // have left the slot null or binary.
    void bind(int index, const QVariant& v) override
    {
        if (index < 0 || index >= static_cast<int>(values_.size()))
            throw EngineError(err::SqlError, QStringLiteral("No parameter %1").arg(index + 1));
        isBinary_[index] = false;
        isNull_[index] = false;
        const int type = v.metaType().id();
        // A null QString becomes SQL NULL, but an empty one is bound as empty text. It needs its
        // own test because in Qt 6 QVariant::isNull() does not look into the string it holds.
        if (!v.isValid() || (type == QMetaType::QString && v.toString().isNull())) {
            isNull_[index] = true;
        } else if (type == qMetaTypeId<Currency>()) {
            values_[index] = v.value<Currency>().toString().toLatin1();
        } else if (v.isNull() && type != QMetaType::QByteArray) {
            // Byte arrays are left out here, so a null QByteArray goes on to the switch and is
            // bound as a value of length 0, not as NULL.
            isNull_[index] = true;
        } else {
            switch (type) {
            case QMetaType::Bool:
                values_[index] = v.toBool() ? "true" : "false";
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                values_[index] = values::doubleText(v.toDouble()).toLatin1();
                break;
            case QMetaType::QByteArray:
                values_[index] = v.toByteArray();
                // Marks the value to be sent in binary format with its length, so zero bytes and
                // bytes that are not valid text arrive unchanged.
                isBinary_[index] = true;
                break;
            case QMetaType::QDate:
                values_[index] = v.toDate().toString(Qt::ISODate).toLatin1();
                break;
            case QMetaType::QDateTime:
                values_[index] = values::timestampText(v.toDateTime()).toLatin1();
                break;
            default:
                values_[index] = v.toString().toUtf8();
                // Text parameters go to libpq as zero-terminated strings, which would cut the
                // value at an embedded NUL without any error.
                if (values_[index].contains('\0'))
                    throw nulInText();
                break;
            }
        }
    }

    void execute() override;

    bool next() override
    {
        // row_ starts at -1, so with two rows the calls give 0, then 1, then false. After false
        // row_ stays on the last row. With no result, before execute() or after reset(), the
        // answer is false at once.
        if (!result_ || row_ + 1 >= PQntuples(result_.get()))
            return false;
        ++row_;
        return true;
    }

    int columnCount() const override { return static_cast<int>(columns_.size()); }
    const ResultColumn& column(int index) const override { return columns_[index]; }
    bool isNull(int index) const override { return PQgetisnull(result_.get(), row_, index); }

    // Reads the current row, so next() must have returned true before. The column's declared type
    // decides first, as found by describe(); only for an Unknown one, such as a calculated column,
    // does the server's type number decide. SQL NULL is an invalid QVariant.
    QVariant value(int i) const override
    {
        PGresult* r = result_.get();
        if (PQgetisnull(r, row_, i))
            return {};
        const char* p = PQgetvalue(r, row_, i);
        const int n = PQgetlength(r, row_, i);
        switch (columns_[i].type) {
        case FieldType::Char:
        case FieldType::VarChar:
        case FieldType::Memo:
            // Empty text is returned as an empty but non-null string, which keeps it apart from
            // NULL.
            return n == 0 ? QStringLiteral("") : QString::fromUtf8(p, n);
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::AutoInc:
            return static_cast<int>(integer(p, n));
        case FieldType::Float:
            return real(p, n);
        case FieldType::Money:
            return QVariant::fromValue(Currency::fromDouble(real(p, n)));
        case FieldType::Boolean:
            // The server writes booleans in text form as t and f.
            return *p == 't';
        case FieldType::Date:
            return values::parseDate(p, n);
        case FieldType::Timestamp:
            return values::parseTimestamp(p, n);
        case FieldType::Blob:
        case FieldType::Graphic:
            return bytes(p);
        case FieldType::Unknown:
            break;
        }
        switch (oids_[i]) {
        case kBoolOid:
            return *p == 't';
        case kInt2Oid:
        case kInt4Oid:
            return static_cast<int>(integer(p, n));
        case kInt8Oid:
            // Stays 64 bits wide, unlike the two smaller integers: count(*) is of this type.
            return integer(p, n);
        case kFloat4Oid:
        case kFloat8Oid:
        case kNumericOid:
            // numeric is read into a double as well; the server gives this type for avg() over
            // integers, for example.
            return real(p, n);
        case kDateOid:
            return values::parseDate(p, n);
        case kTimestampOid:
        case kTimestampTzOid:
            return values::parseTimestamp(p, n);
        case kByteaOid:
            return bytes(p);
        default:
            return n == 0 ? QStringLiteral("") : QString::fromUtf8(p, n);
        }
    }

    qint64 affectedRows() const override { return affected_; }
    void reset() override
    {
        result_.reset();
        row_ = -1;
    }

private:
    // from_chars takes no notice of the locale and needs no terminating zero, only the range
    // given.
    static qint64 integer(const char* p, int n)
    {
        qint64 v = 0;
        std::from_chars(p, p + n, v);
        return v;
    }
    static double real(const char* p, int n)
    {
        double v = 0;
        const auto r = std::from_chars(p, p + n, v);
        if (r.ec != std::errc()) {
            const QByteArray t(p, n);
            if (t == "NaN")
                return std::numeric_limits<double>::quiet_NaN();
            if (t == "Infinity")
                return std::numeric_limits<double>::infinity();
            if (t == "-Infinity")
                return -std::numeric_limits<double>::infinity();
        }
        return v;
    }
    // Undoes the text form in which the server sends bytea. The buffer comes from libpq and must
    // go back through PQfreemem, so the bytes are copied first. Length 0 gives an empty but
    // non-null array, to differ from NULL.
    static QByteArray bytes(const char* p)
    {
        size_t len = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(p), &len);
        QByteArray b = len == 0
                           ? QByteArray("")
                           : QByteArray(reinterpret_cast<char*>(raw), static_cast<qsizetype>(len));
        PQfreemem(raw);
        return b;
    }
    void describe();

    // May refer to a connection already destroyed; *alive_ must be tested before each use.
    PgConnection& conn_;
    std::shared_ptr<bool> alive_;
    QString sql_;
    // Name of the prepared statement on the server; empty as long as the statement is sent
    // directly.
    QByteArray name_;
    int runs_ = 0;
    std::vector<QByteArray> values_;
    std::vector<bool> isNull_;
    std::vector<bool> isBinary_;
    Result result_;
    // Row that value() and isNull() read; -1 stands before the first.
    int row_ = -1;
    qint64 affected_ = 0;
    // Filled once by describe() and kept over later runs; oids_ runs parallel to it, one entry per
    // column.
    std::vector<ResultColumn> columns_;
    std::vector<Oid> oids_;
};

// One libpq connection, which holds the in-use lock shared from the end of its opening until it
// closes. Its statements reach it through raw(), check(), lookup() and origin(), and learn through
// the flag from alive() when it has gone.
class PgConnection final : public ConnectionImpl {
public:
    explicit PgConnection(const ConnectionParams& p)
        : dialect_(Engine::Postgres)
    {
        // These byte arrays must live until PQconnectdbParams returns, since vals holds only
        // pointers into them.
        const QByteArray host = p.host.toUtf8();
        const QByteArray port = QByteArray::number(p.port);
        const QByteArray db = p.database.toUtf8();
        const QByteArray user = p.user.toUtf8();
        const QByteArray password = p.password.toUtf8();
        // 0 would mean "wait forever" to libpq.
        const QByteArray timeout =
            QByteArray::number(p.connectTimeoutSeconds > 0 ? p.connectTimeoutSeconds : 30);
        const QByteArray keepAlive = p.keepAlive ? "1" : "0";
        // Serves as both the idle time and the interval between probes, with a count of 3. At 20
        // seconds a silent peer is noticed after about 20 + 3 * 20 = 80 seconds.
        const QByteArray keepIdle = QByteArray::number(qMax(1, p.keepAliveSeconds));
        const QByteArray sslMode = p.sslMode.isEmpty() ? QByteArray("prefer") : p.sslMode.toUtf8();
        const QByteArray app = p.applicationName.toUtf8();
        const char* keys[] = {"host",
                              "port",
                              "dbname",
                              "user",
                              "password",
                              "connect_timeout",
                              "keepalives",
                              "keepalives_idle",
                              "keepalives_interval",
                              "keepalives_count",
                              "sslmode",
                              "application_name",
                              "client_encoding",
                              "options",
                              nullptr};
        // Matched to keys by position, so an entry added to one array needs its partner at the
        // same place in the other. The options fix the form of dates and floats whatever the
        // server's defaults are, because value() parses them from text.
        const char* vals[] = {host.constData(),
                              port.constData(),
                              db.constData(),
                              user.constData(),
                              password.constData(),
                              timeout.constData(),
                              keepAlive.constData(),
                              keepIdle.constData(),
                              keepIdle.constData(),
                              "3",
                              sslMode.constData(),
                              app.constData(),
                              "UTF8",
                              "-c DateStyle=ISO,YMD -c extra_float_digits=1 -c "
                              "standard_conforming_strings=on -c client_min_messages=warning",
                              nullptr};
        // The last argument 0 makes libpq take dbname as a plain name, not as a connection string
        // that could set other parameters.
        conn_ = PQconnectdbParams(keys, vals, 0);
        if (PQstatus(conn_) != CONNECTION_OK) {
            // The message belongs to the connection object, so it is copied before PQfinish frees
            // it. libpq returns an object for a failed attempt too, and that one must also be
            // finished.
            const QString msg = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
            PQfinish(conn_);
            conn_ = nullptr;
            int n = err::CannotConnect;
            // A failed connection attempt has no result to take an SQLSTATE from, so the cause is
            // read from the message text. "does not exist" alone is not enough, as a missing role
            // is reported with the same words; any other wording stays CannotConnect.
            if (msg.contains(QLatin1String("password authentication failed")) ||
                msg.contains(QLatin1String("no password supplied")) ||
                msg.contains(QLatin1String("authentication failed")))
                n = err::LoginRefused;
            else if (msg.contains(QLatin1String("does not exist")) &&
                     msg.contains(QLatin1String("database")))
                n = err::DatabaseNotFound;
            throw EngineError(
                n,
                n == err::LoginRefused ? QStringLiteral("The database server refused the login")
                : n == err::DatabaseNotFound
                    ? QStringLiteral("The database %1 does not exist on the server").arg(p.database)
                    : QStringLiteral("Cannot connect to the database server %1:%2")
                          .arg(p.host)
                          .arg(p.port),
                msg);
        }
        // While another session holds the database exclusively the open waits no longer than
        // for any other lock, and then says so.
        setLockWait(p.busyTimeoutMs);
        // Waits while an exclusive holder has the lock, for at most the lock_timeout just set.
        // Running into it arrives as RecordLocked, which would mislead here as no record is
        // involved, so it is turned into TableLocked.
        try {
            execute(QStringLiteral("SELECT pg_advisory_lock_shared(%1)")
                        .arg(QLatin1String(kInUseLock)));
        } catch (const EngineError& e) {
            if (e.errorNumber() != err::RecordLocked)
                throw;
            PQfinish(conn_);
            conn_ = nullptr;
            throw EngineError(err::TableLocked,
                              QStringLiteral("The database is in exclusive use by another user"));
        }
        // Folded texts with one start lie in one range of an index only under an order by
        // code point; under another collation a find by the start walks on from it.
        Result r(PQexec(conn_, "SELECT datcollate FROM pg_database WHERE datname = "
                               "current_database()"));
        check(r.get());
        const QString collation = QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
        // Accepts C, POSIX and forms such as C.UTF-8; en_US.UTF-8, for instance, does not count as
        // ordered by code point.
        dialect_.setOrdersByCodePoint(
            collation == QLatin1String("C") || collation == QLatin1String("POSIX") ||
            collation.startsWith(QLatin1String("C."), Qt::CaseInsensitive));
    }
    // The flag is shared with every statement made here, so one destroyed later sees false and
    // skips its DEALLOCATE.
    ~PgConnection() override
    {
        *alive_ = false;
        if (conn_)
            PQfinish(conn_);
    }

    PGconn* raw() const { return conn_; }
    // False once the connection is gone: a statement that outlives it must not touch it.
    std::shared_ptr<bool> alive() const { return alive_; }
    const Dialect& dialect() const override { return dialect_; }

    // Sends nothing to the server: a mistake in the SQL first shows when the statement is
    // executed. params fixes how many values can be bound.
    std::unique_ptr<StatementImpl> prepare(const QString& sql, int params) override
    {
        return std::make_unique<PgStatement>(*this, sql, params);
    }

    void execute(const QString& sql) override
    {
        Result r(PQexec(conn_, sql.toUtf8().constData()));
        check(r.get());
    }

    // Throws unless the command succeeded with or without rows. A null result, which libpq gives
    // when it could not send the command or ran out of memory, counts as a fatal error; an empty
    // query is refused too.
    void check(const PGresult* r) const
    {
        const auto s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
            throw resultError(conn_, r);
    }

    void begin() override { execute(QStringLiteral("BEGIN")); }
    void commit() override { execute(QStringLiteral("COMMIT")); }
    // Does nothing outside a transaction, where the server would only answer with a warning. A
    // transaction that has failed is not idle, so it is still rolled back.
    void rollback() override
    {
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE)
            execute(QStringLiteral("ROLLBACK"));
    }
    void setLockWait(int ms) override
    {
        // 0 would mean "wait for ever" to the server: the shortest wait stands for "at once".
        execute(QStringLiteral("SET lock_timeout = %1").arg(qMax(1, ms)));
    }
    // Statements ask for the lookup through the connection when they run, so it may be set after
    // they were prepared. It serves both describe() and the search for a column whose text was too
    // long.
    void setColumnTypeLookup(ColumnTypeLookup lookup) override { lookup_ = std::move(lookup); }
    const ColumnTypeLookup& lookup() const { return lookup_; }

    // Only tests: the exclusive lock is given back at once. This session's own shared hold does
    // not stand in the way, since advisory locks of one session do not conflict with each other,
    // and it remains after the unlock.
    bool tryExclusiveUse() override
    {
        const bool ok = takeInUseLock();
        if (ok)
            execute(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(QLatin1String(kInUseLock)));
        return ok;
    }

    bool holdExclusiveUse() override { return takeInUseLock(); }

    // Gives up one exclusive hold and leaves the shared one from the constructor. The server
    // counts repeated holds, so each successful holdExclusiveUse() needs its own release.
    void releaseExclusiveUse() override
    {
        execute(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(QLatin1String(kInUseLock)));
    }
    void setStatementTrace(std::function<void(const QString&)>) override {}

    qint64 lastInsertRowId() const override { return 0; }

    // Limited to the current schema, and without the two _zolvo_ tables named in the query.
    QStringList tableNames() override
    {
        QStringList out;
        Result r(PQexec(conn_, "SELECT tablename FROM pg_tables WHERE schemaname = "
                               "current_schema() AND tablename NOT IN ('_zolvo_catalog', "
                               "'_zolvo_autoinc') ORDER BY tablename"));
        check(r.get());
        for (int i = 0; i < PQntuples(r.get()); ++i)
            out << QString::fromUtf8(PQgetvalue(r.get(), i, 0));
        return out;
    }

    // Table and column names of a result column's origin, cached per table.
    std::pair<QString, QString> origin(Oid table, int column)
    {
        // A calculated column has no table, and system columns have numbers below 1; both give two
        // empty names.
        if (table == InvalidOid || column <= 0)
            return {};
        auto it = tables_.find(table);
        if (it == tables_.end()) {
            TableNames names;
            // Columns are keyed by attnum, the number PQftablecol reports, and not by their
            // position in a list: a dropped column keeps its number, so the others may have gaps
            // between them.
            const QByteArray sql = "SELECT c.relname, a.attnum, a.attname FROM pg_class c JOIN "
                                   "pg_attribute a ON a.attrelid = c.oid WHERE c.oid = " +
                                   QByteArray::number(table) + " AND a.attnum > 0";
            Result r(PQexec(conn_, sql.constData()));
            check(r.get());
            for (int i = 0; i < PQntuples(r.get()); ++i) {
                names.table = QString::fromUtf8(PQgetvalue(r.get(), i, 0));
                names.columns.insert(std::atoi(PQgetvalue(r.get(), i, 1)),
                                     QString::fromUtf8(PQgetvalue(r.get(), i, 2)));
            }
            it = tables_.insert(table, names);
        }
        return {it->table, it->columns.value(column)};
    }

    // Gives zs1, zs2 and so on. The counter never goes back, so a name is not used twice on one
    // connection even after its statement has gone.
    QByteArray nextStatementName() { return "zs" + QByteArray::number(++statementCounter_); }

private:
    // The in-use lock taken exclusively. A session that has just closed leaves the server a moment
    // after its client (its backend ends on its own time, releasing its shared hold then), so a
    // refusal is asked again for a moment before it stands.
    bool takeInUseLock()
    {
        const QByteArray sql = QStringLiteral("SELECT pg_try_advisory_lock(%1)")
                                   .arg(QLatin1String(kInUseLock))
                                   .toLatin1();
        // Attempts 0 to 10 make eleven requests with ten pauses of 50 ms between them, so a
        // refusal stands after about half a second. The try form of the lock answers at once and
        // is not subject to lock_timeout.
        for (int attempt = 0;; ++attempt) {
            Result r(PQexec(conn_, sql.constData()));
            check(r.get());
            if (*PQgetvalue(r.get(), 0, 0) == 't')
                return true;
            if (attempt == 10)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    struct TableNames {
        QString table;
        QHash<int, QString> columns;
    };

    Dialect dialect_;
    PGconn* conn_ = nullptr;
    ColumnTypeLookup lookup_;
    QHash<Oid, TableNames> tables_;
    quint64 statementCounter_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Every parameter starts as null, so one that is never bound is sent as NULL.
PgStatement::PgStatement(PgConnection& conn, QString sql, int params)
    : conn_(conn)
    , alive_(conn.alive())
    , sql_(std::move(sql))
    , values_(params)
    , isNull_(params, true)
    , isBinary_(params, false)
{}

PgStatement::~PgStatement()
{
    // The flag is tested before conn_ is touched, as the reference may be dangling by then. The
    // server's answer is freed unread, so a failure here goes unreported.
    if (!name_.isEmpty() && *alive_ && PQstatus(conn_.raw()) == CONNECTION_OK)
        PQclear(PQexec(conn_.raw(), ("DEALLOCATE " + name_).constData()));
}

void PgStatement::execute()
{
    if (!*alive_)
        throw closedConnection();
    // libpq takes parallel arrays, one entry per parameter. A null pointer means NULL, whereas
    // empty text gives a pointer to a zero byte. Lengths matter only for binary values. Type 0
    // lets the server infer the type from the statement, so the text 5 can serve an integer
    // column.
    std::vector<const char*> values(values_.size());
    std::vector<int> lengths(values_.size());
    std::vector<int> formats(values_.size());
    std::vector<Oid> types(values_.size());
    for (std::size_t i = 0; i < values_.size(); ++i) {
        values[i] = isNull_[i] ? nullptr : values_[i].constData();
        lengths[i] = static_cast<int>(values_[i].size());
        formats[i] = isBinary_[i] ? 1 : 0;
        types[i] = isBinary_[i] ? kByteaOid : 0;
    }
    const int n = static_cast<int>(values_.size());
    PGconn* c = conn_.raw();
    result_.reset();
    row_ = -1;
    // Run once directly; a statement run again is prepared on the server.
    if (++runs_ == 2 && name_.isEmpty()) {
        // name_ is set only once the server has accepted the statement. If preparing fails, runs_
        // has already passed 2, so later runs go on being sent directly.
        const QByteArray name = conn_.nextStatementName();
        Result prep(PQprepare(c, name.constData(), sql_.toUtf8().constData(), n, types.data()));
        conn_.check(prep.get());
        name_ = name;
    }
    if (name_.isEmpty())
        result_.reset(PQexecParams(c, sql_.toUtf8().constData(), n, types.data(), values.data(),
                                   lengths.data(), formats.data(), 0));
    else
        result_.reset(PQexecPrepared(c, name_.constData(), n, values.data(), lengths.data(),
                                     formats.data(), 0));
    const auto status = result_ ? PQresultStatus(result_.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        EngineError e = resultError(c, result_.get());
        // state points into result_, so it must be used before the reset below. 22001 is the
        // SQLSTATE for text too long for its column; when the column can be named, the clearer
        // message replaces the server's and the detail is kept.
        const char* state = PQresultErrorField(result_.get(), PG_DIAG_SQLSTATE);
        if (state && qstrcmp(state, "22001") == 0) {
            const QString named = tooLongMessage(sql_, values_, isNull_, conn_.lookup());
            if (!named.isEmpty())
                e = EngineError(err::InvalidValue, named, e.detail());
        }
        // Leaves the statement without a result, so next() returns false after a failed run.
        result_.reset();
        throw e;
    }
    // PQcmdTuples gives an empty string for commands that count no rows, such as CREATE TABLE,
    // which becomes 0. For a SELECT it is the number of rows returned.
    const char* tuples = PQcmdTuples(result_.get());
    affected_ = tuples && *tuples ? std::atoll(tuples) : 0;
    if (columns_.empty() && PQnfields(result_.get()) > 0)
        describe();
}

// Looks up each column's origin, then its declared type and size. origin() may run a query of its
// own on the same connection; that does not disturb result_, which is already complete on the
// client.
void PgStatement::describe()
{
    PGresult* r = result_.get();
    const int n = PQnfields(r);
    columns_.resize(n);
    oids_.resize(n);
    for (int i = 0; i < n; ++i) {
        ResultColumn& col = columns_[i];
        col.name = QString::fromUtf8(PQfname(r, i));
        oids_[i] = PQftype(r, i);
        const auto [table, column] = conn_.origin(PQftable(r, i), PQftablecol(r, i));
        col.originTable = table;
        col.originColumn = column;
        if (!table.isEmpty() && conn_.lookup()) {
            // A column the lookup does not know keeps the type ResultColumn starts with. One it
            // knows is read by value() as declared, so a Money column comes back as Currency and
            // not as a plain number.
            if (const ColumnDef* def = conn_.lookup()(table, column)) {
                col.type = def->type;
                col.size = def->size;
            }
        }
    }
}

} // namespace

// Returns with the connection open and the in-use lock held shared, or throws EngineError.
std::unique_ptr<ConnectionImpl> openPostgres(const ConnectionParams& params)
{
    return std::make_unique<PgConnection>(params);
}

} // namespace db
