// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Inserting and reading 100,000 rows of 20 columns through the session layer, beside SQLite's
// own C API doing the same on the same file with the same settings.
#include <cstdio>
#include <string>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "platform/core/TimeZone.h"
#include "platform/db/Currency.h"
#include "platform/db/Session.h"

namespace {

// Times one insert and one read of the same kRows rows on two paths: layerInsert and layerRead go
// through db::Session on table L, rawInsert and rawRead call the SQLite C API on table R. main
// creates both tables with one schema script, opens a second connection to the same database file
// and prepares the texts before any clock starts. The inserts have to run before the reads, which
// scan what they stored. Each read adds to a checksum, and only the equality of the two sums sets
// the exit code; the time ratios are just printed.
constexpr int kRows = 100000;

// The column order is a contract with the rest of the benchmark: ID is column 0, T0 to T5 are 1 to
// 6, I0 to I5 are 7 to 12, F0 to F3 are 13 to 16, then M0, D0 and B0, 20 in all. Both inserts bind
// by position and both checksums read columns 1 and 7, so a change here has to be carried through
// there.
QString tableScript(const QString& name)
{
    QString cols;
    for (int i = 0; i < 6; ++i)
        cols += QStringLiteral("\"T%1\" VARCHAR(30), ").arg(i);
    for (int i = 0; i < 6; ++i)
        cols += QStringLiteral("\"I%1\" INTEGER, ").arg(i);
    for (int i = 0; i < 4; ++i)
        cols += QStringLiteral("\"F%1\" FLOAT, ").arg(i);
    cols += QStringLiteral("\"M0\" MONEY, \"D0\" DATE, \"B0\" BOOLEAN, ");
    return QStringLiteral("CREATE TABLE \"%1\" (\"ID\" INTEGER, %2 PRIMARY KEY (\"ID\"))")
        .arg(name, cols);
}

QString insertSql(const QString& table)
{
    // The INSERT names no columns, so SQLite wants exactly one value for each column of the table;
    // the 20 marks have to follow tableScript.
    QStringList marks;
    for (int i = 0; i < 20; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(','));
}

// The ratio is value over baseline: 300 ms beside 200 ms prints 1.50, and above 1 means the
// session layer was slower.
void report(const char* name, double value, double baseline)
{
    std::printf("%s: %.1f ms; baseline %.1f ms; ratio %.2f\n", name, value, baseline,
                value / baseline);
}

// The texts are made before the clock starts, for both sides alike.
std::vector<std::string> makeTexts()
{
    // The texts lie flat, six to a row, so text i of row r is at r * 6 + i: row 2, text 3 is
    // element 15. Both inserts index the vector this way.
    std::vector<std::string> out;
    out.reserve(kRows * 6);
    for (int r = 0; r < kRows; ++r)
        for (int i = 0; i < 6; ++i)
            out.push_back("text " + std::to_string(r) + " " + std::to_string(i));
    return out;
}

double layerInsert(db::Session& s, const std::vector<QString>& texts)
{
    QElapsedTimer t;
    t.start();
    // One transaction covers all the rows, and both its start and its commit fall inside the timed
    // span, as in rawInsert.
    db::Transaction tx(s);
    db::SqlStatement st = s.prepare(insertSql(QStringLiteral("L")));
    const QDate day(2024, 1, 1);
    for (int r = 0; r < kRows; ++r) {
        // Parameters count from 0 in this layer, while the C API in rawInsert counts from 1.
        int c = 0;
        st.bind(c++, r);
        for (int i = 0; i < 6; ++i)
            st.bind(c++, texts[r * 6 + i]);
        for (int i = 0; i < 6; ++i)
            st.bind(c++, r * 7 + i);
        for (int i = 0; i < 4; ++i)
            st.bind(c++, r * 0.25 + i);
        // rawInsert binds the same amount as r * 125 / 10000.0, so row 8 is raw 1000 here and 0.1
        // there. The largest product, 12,499,875, fits an int.
        st.bind(c++, QVariant::fromValue(db::Currency::fromRaw(r * 125)));
        // The dates repeat every 1000 rows, so row 1000 has 1 January 2024 again.
        st.bind(c++, day.addDays(r % 1000));
        st.bind(c++, (r & 1) != 0);
        st.exec();
    }
    tx.commit();
    return t.nsecsElapsed() / 1e6;
}

double layerRead(db::Session& s, qint64& checksum)
{
    QElapsedTimer t;
    t.start();
    db::SqlStatement st = s.prepare(QStringLiteral("SELECT * FROM \"L\""));
    st.exec();
    // The row is allocated once and its slots are overwritten, so the loop pays for fetching all
    // 20 values but not for a new vector each time.
    std::vector<QVariant> row(20);
    while (st.next()) {
        for (int i = 0; i < 20; ++i)
            row[i] = st.value(i);
        // Column 7 is I0 and column 1 is T0. Row 0 holds 0 and "text 0 0", so it adds 8; the texts
        // are ASCII, which makes this length equal to the byte count that rawRead uses.
        checksum += row[7].toInt() + row[1].toString().size();
    }
    return t.nsecsElapsed() / 1e6;
}

double rawInsert(sqlite3* db, const std::vector<std::string>& texts)
{
    QElapsedTimer t;
    t.start();
    // IMMEDIATE takes the write lock at the start instead of at the first insert.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, insertSql(QStringLiteral("R")).toUtf8().constData(), -1, &st, nullptr);
    const QDate day(2024, 1, 1);
    for (int r = 0; r < kRows; ++r) {
        int c = 1;
        sqlite3_bind_int(st, c++, r);
        for (int i = 0; i < 6; ++i) {
            const std::string& text = texts[r * 6 + i];
            sqlite3_bind_text(st, c++, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        }
        for (int i = 0; i < 6; ++i)
            sqlite3_bind_int(st, c++, r * 7 + i);
        for (int i = 0; i < 4; ++i)
            sqlite3_bind_double(st, c++, r * 0.25 + i);
        sqlite3_bind_double(st, c++, r * 125 / 10000.0);
        const std::string d = day.addDays(r % 1000).toString(Qt::ISODate).toStdString();
        // SQLITE_TRANSIENT has SQLite copy the bytes during the call. The binding outlasts
        // sqlite3_reset, while d ends with this iteration.
        sqlite3_bind_text(st, c++, d.data(), static_cast<int>(d.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, c++, r & 1);
        sqlite3_step(st);
        // A stepped statement must be reset before its parameters can be bound again for the next
        // row.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return t.nsecsElapsed() / 1e6;
}

double rawRead(sqlite3* db, qint64& checksum)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM \"R\"", -1, &st, nullptr);
    std::vector<std::string> texts(20);
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Every integer and real is summed so that each fetched value is used, as the texts are by
        // being copied.
        qint64 ints = 0;
        double reals = 0;
        for (int i = 0; i < 20; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                ints += sqlite3_column_int64(st, i);
                break;
            case SQLITE_FLOAT:
                reals += sqlite3_column_double(st, i);
                break;
            case SQLITE_TEXT:
                // The pointer from SQLite holds only until the next step, so the bytes are copied;
                // assigning to the same 20 strings lets their storage be reused.
                texts[i].assign(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                sqlite3_column_bytes(st, i));
                break;
            default:
                break;
            }
        }
        // The last two terms add nothing for the rows inserted here, since even row 0 has integers
        // summing to 15 and reals to 6. They only make the checksum depend on both sums.
        checksum += sqlite3_column_int(st, 7) + static_cast<qint64>(texts[1].size()) +
                    (reals > 0 ? 0 : 1) + (ints > 0 ? 0 : 1);
    }
    sqlite3_finalize(st);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    core::useLocalTimeZoneOnce(); // as the program does
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    db::Session s(QStringLiteral("bench"));
    s.open(db::ConnectionParams::local(dir.path()));
    s.runSchemaScript(tableScript(QStringLiteral("L")) + QStringLiteral(";") +
                      tableScript(QStringLiteral("R")));

    sqlite3* raw = nullptr;
    sqlite3_open((dir.path() + QStringLiteral("/") + db::kLocalDatabaseFile).toUtf8().constData(),
                 &raw);
    // The session keeps its own connection to this file, so a lock held there is waited for up to
    // five seconds instead of failing at once.
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_exec(raw, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr,
                 nullptr);

    const std::vector<std::string> texts = makeTexts();
    std::vector<QString> qtexts;
    qtexts.reserve(texts.size());
    for (const auto& t : texts)
        qtexts.push_back(QString::fromStdString(t));
    const double rawIns = rawInsert(raw, texts);
    const double layerIns = layerInsert(s, qtexts);
    qint64 a = 0, b = 0;
    const double rawRd = rawRead(raw, a);
    const double layerRd = layerRead(s, b);
    sqlite3_close(raw);

    report("insert 100000 rows x 20 columns (target ratio <= 2)", layerIns, rawIns);
    report("read 100000 rows x 20 columns (target ratio <= 3)", layerRd, rawRd);
    return a == b ? 0 : 1;
}
