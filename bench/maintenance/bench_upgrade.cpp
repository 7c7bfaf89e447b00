// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Upgrading a version-10 company of 100,000 documents, beside the very statements the upgrade
// ran, replayed through the SQLite C API on a copy of the same database in the same run.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bench/support/RawSqlite.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "maintenance/UdmodUgradeDB.h"
#include "platform/db/Session.h"
#include "tests/support/OldDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each document gets two rows in DocDet, so this count puts 200,000 lines into the database.
constexpr int kDocuments = 100000;
// main measures success against this number: after the upgrade it expects kMovements + 1 documents
// of type 50, so changing what fill inserts also changes what that test has to count.
constexpr int kMovements = 5000;

// The documents, recipients and free stock movements of a company that has worked for years.
void fill(const QString& folder)
{
    sqlite3* db = nullptr;
    const std::string file = QDir(folder).filePath(db::kLocalDatabaseFile).toStdString();
    bench::check(sqlite3_open(file.c_str(), &db), db);
    bench::foldLikeTheProgram(db);
    // All the inserts, about 317,000 rows, share one transaction. Without it SQLite would commit
    // each row on its own and the filling would take far longer than the measurement.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    bench::Stmt doc(db,
                    "INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", \"DocNoAsInt\", "
                    "\"DocDate\", \"CustomerID\", \"TotBefTax\", \"TotAftTax\") VALUES (?, ?, "
                    "?, ?, '2020-01-01', ?, 10.5, 11.55)");
    bench::Stmt line(db, "INSERT INTO \"DocDet\" (\"MainID\", \"ID\", \"DetailID\", \"ProductID\", "
                         "\"Qty\", \"UnitPrice\", \"Amount\") VALUES (?, ?, ?, 'B-10', 3, 3.5, "
                         "10.5)");
    for (int i = 0; i < kDocuments; ++i) {
        const std::string id = "B" + std::to_string(i);
        doc.text(1, id);
        // The types cycle through 1 to 8 (i = 7 gives 8, i = 8 gives 1 again). None of them is
        // type 50, so these rows cannot disturb the count that main makes of that type.
        sqlite3_bind_int(doc.st, 2, 1 + i % 8);
        doc.text(3, "IN" + std::to_string(i));
        sqlite3_bind_int(doc.st, 4, i);
        doc.text(5, "R" + std::to_string(i % 2000));
        doc.run();
        for (int l = 0; l < 2; ++l) {
            line.text(1, id);
            // Line keys extend the document key with a number from 0, so document B7 owns B7L0 and
            // B7L1, while DetailID counts from 1.
            line.text(2, id + "L" + std::to_string(l));
            sqlite3_bind_int(line.st, 3, l + 1);
            line.run();
        }
    }
    bench::Stmt recipient(db, "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", "
                              "\"MainContactName\", \"MainContactEmail\") VALUES (?, 1, ?, 'Ann', "
                              "'ann@example.com')");
    for (int i = 0; i < 2000; ++i) {
        recipient.text(1, "BR" + std::to_string(i));
        recipient.text(2, "Customer " + std::to_string(i));
        recipient.run();
    }
    bench::Stmt movement(db, "INSERT INTO \"StockMvtMain\" (\"ID\", \"DocMainID\", \"DocDate\", "
                             "\"RefNo\", \"Description\") VALUES (?, '', '2021-02-03', ?, "
                             "'Adjustment')");
    bench::Stmt mline(db, "INSERT INTO \"StockMvtDet\" (\"MainID\", \"ID\", \"ItemID\", "
                          "\"QtyIn\", \"QtyOut\", \"UnitPrice\") VALUES (?, ?, 'I1', 5, 1, 2.25)");
    for (int i = 0; i < kMovements; ++i) {
        const std::string id = "BM" + std::to_string(i);
        movement.text(1, id);
        movement.text(2, "ADJ" + std::to_string(i));
        movement.run();
        for (int l = 0; l < 2; ++l) {
            mline.text(1, id);
            mline.text(2, id + "L" + std::to_string(l));
            mline.run();
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Puts the file under the same name in the temporary folder, so that opening that folder as a
// local company finds it. The QTemporaryDir belongs to the caller and must outlive each use of the
// returned path, because its destructor removes the folder.
QString copyOf(const QString& folder, QTemporaryDir& into)
{
    QFile::copy(QDir(folder).filePath(db::kLocalDatabaseFile),
                QDir(into.path()).filePath(db::kLocalDatabaseFile));
    return into.path();
}

// The upgrade of the database in `folder` on a data module of its own; every statement that
// the engine ran goes to `trace` when given.
double upgrade(testsupport::CompanyFixture& company, const QString& folder, QStringList* trace)
{
    TdmodMain2 module(*company.main, company.prompt, company.services);
    TdmodUgradeDB upgrade(module, company.prompt, company.services);
    // The callback answers at once with a default answer, so the timed run never waits for input
    // here.
    upgrade.AskCurrCode = [] { return TCurrCodeAnswer{}; };
    TDbase connection;
    connection.DataPath = folder;
    module.ConfigureSession(connection);
    module.dbMainSession().open(db::ConnectionParams::local(folder));
    // The trace is attached after the session is open, so the statements run by opening it stay
    // out of the list that replay later executes.
    if (trace)
        module.dbMainSession().setStatementTrace([trace](const QString& sql) { *trace << sql; });
    // The clock covers UpgradeDatabase alone. Building the module and opening the file stay
    // outside, just as replay opens its connection and parses the trace before starting its own
    // clock.
    const auto start = Clock::now();
    upgrade.UpgradeDatabase(10);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The trace function writes through the caller's pointer, so it is removed before returning.
    // Statements run while the module is torn down are then not added to the list.
    module.dbMainSession().setStatementTrace({});
    return ms;
}

// A value written into a traced statement.
struct Literal {
    // The kind tells which other field counts: integer, real, or bytes for both Text and Blob.
    // Null is the default, so a value that is never filled in is bound as NULL.
    enum Kind { Null, Integer, Real, Text, Blob } kind = Null;
    sqlite3_int64 integer = 0;
    double real = 0;
    QByteArray bytes;
};

// The values of the numbered placeholders of `written`, read from where `run` has them.
std::vector<Literal> literals(const QByteArray& written, const QByteArray& run)
{
    // Walks both texts in step. Outside the placeholders they must agree character for character,
    // or i and j drift apart. With "VALUES (?1, ?2)" written and "VALUES (7, 'it''s')" run, the
    // result is the integer 7 and the text it's.
    std::vector<Literal> out;
    qsizetype i = 0, j = 0;
    // A question mark inside a quoted string is ordinary text and not a placeholder. A doubled
    // quote flips this flag twice and so leaves it as it was.
    bool inString = false;
    while (i < written.size() && j < run.size()) {
        const char c = written[i];
        if (c == '\'')
            inString = !inString;
        if (inString || c != '?') {
            ++i;
            ++j;
            continue;
        }
        ++i;
        // The digits after the question mark give the slot, so ?12 yields n = 12. Numbers start at
        // 1, because the value is stored at index n - 1.
        int n = 0;
        while (i < written.size() && std::isdigit(static_cast<unsigned char>(written[i])))
            n = n * 10 + (written[i++] - '0');
        Literal v;
        // NULL is tested before the other forms, and v already has that kind, so only the position
        // moves.
        if (run.mid(j, 4) == "NULL") {
            j += 4;
        } else if (run[j] == '\'') {
            v.kind = Literal::Text;
            // Copies up to the closing quote and turns each doubled quote into a single one. It
            // leaves j just behind the closing quote, where the comparison with the written text
            // resumes.
            for (++j; j < run.size(); ++j) {
                if (run[j] == '\'') {
                    if (j + 1 < run.size() && run[j + 1] == '\'') {
                        v.bytes += '\'';
                        ++j;
                        continue;
                    }
                    ++j;
                    break;
                }
                v.bytes += run[j];
            }
        } else if (run[j] == 'x' || run[j] == 'X') {
            v.kind = Literal::Blob;
            // The offset of 2 skips the x and the opening quote. For x'0AFF' starting at 0, the
            // closing quote is at 6, so four hex digits are decoded into two bytes and j moves to
            // 7.
            const qsizetype end = run.indexOf('\'', j + 2);
            v.bytes = QByteArray::fromHex(run.mid(j + 2, end - j - 2));
            j = end + 1;
        } else {
            const qsizetype start = j;
            while (j < run.size() && (std::isdigit(static_cast<unsigned char>(run[j])) ||
                                      std::strchr("+-.eE", run[j])))
                ++j;
            const QByteArray number = run.mid(start, j - start);
            // A point or an exponent makes the number real: 3.5 and 1e3 are bound as doubles, 10
            // as an integer. SQLite keeps the two storage classes apart, so the replay has to bind
            // the same one.
            if (number.contains('.') || number.contains('e') || number.contains('E')) {
                v.kind = Literal::Real;
                v.real = number.toDouble();
            } else {
                v.kind = Literal::Integer;
                v.integer = number.toLongLong();
            }
        }
        // The list grows to the highest number met, and slots not yet seen stay Null. A number
        // used twice simply overwrites its slot with the value written at the later place.
        if (n > int(out.size()))
            out.resize(n);
        out[n - 1] = v;
    }
    return out;
}

// The same statements through the C API on the same kind of connection, each text prepared
// once and its values bound, as a program written straight on the engine would run them.
double replay(const QString& folder, const QStringList& statements)
{
    sqlite3* db = nullptr;
    const std::string file = QDir(folder).filePath(db::kLocalDatabaseFile).toStdString();
    bench::check(sqlite3_open(file.c_str(), &db), db);
    bench::foldLikeTheProgram(db);
    // The journal and sync modes decide what each commit costs, so they are fixed before the
    // replay. SQLite ignores a change of foreign_keys inside a transaction, which is another
    // reason to set these ahead of the replayed statements.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA foreign_keys=OFF", nullptr, nullptr, nullptr);
    struct Run {
        QByteArray sql;
        std::vector<Literal> values;
    };
    std::vector<Run> runs;
    for (const QString& s : statements) {
        // A trace entry holds the statement as written, a NUL character, and then the text with
        // its values filled in. When both halves are equal there is nothing to bind.
        const QByteArray written = s.section(QChar(0), 0, 0).toUtf8();
        const QByteArray run = s.section(QChar(0), 1).toUtf8();
        runs.push_back({written, written == run ? std::vector<Literal>{} : literals(written, run)});
    }
    std::map<QByteArray, sqlite3_stmt*> prepared;
    const auto start = Clock::now();
    for (const Run& r : runs) {
        // The reference points into the map, so preparing fills the map's own entry. A new key
        // starts as a null pointer, which is how the first use of a text is recognised; later uses
        // skip the preparation.
        sqlite3_stmt*& st = prepared[r.sql];
        if (!st)
            bench::check(sqlite3_prepare_v3(db, r.sql.constData(), -1, SQLITE_PREPARE_PERSISTENT,
                                            &st, nullptr),
                         db);
        for (std::size_t i = 0; i < r.values.size(); ++i) {
            const Literal& v = r.values[i];
            // SQLite numbers parameters from 1, so values[0] goes to ?1, matching the n - 1 used
            // in literals.
            const int slot = int(i) + 1;
            switch (v.kind) {
            case Literal::Null:
                sqlite3_bind_null(st, slot);
                break;
            case Literal::Integer:
                sqlite3_bind_int64(st, slot, v.integer);
                break;
            case Literal::Real:
                sqlite3_bind_double(st, slot, v.real);
                break;
            case Literal::Text:
                sqlite3_bind_text(st, slot, v.bytes.constData(), int(v.bytes.size()),
                                  SQLITE_TRANSIENT);
                break;
            case Literal::Blob:
                sqlite3_bind_blob(st, slot, v.bytes.constData(), int(v.bytes.size()),
                                  SQLITE_TRANSIENT);
                break;
            }
        }
        int rc;
        // Each row is stepped through and its columns fetched, so a SELECT costs its reading here
        // too. The loop leaves rc at the first code other than SQLITE_ROW, which is SQLITE_DONE
        // when the statement succeeded.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                sqlite3_column_value(st, c);
        bench::check(rc, db);
        // A statement has to be reset before new values can be bound to it, and the same one may
        // come up again in the next round.
        sqlite3_reset(st);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    for (auto& [sql, st] : prepared)
        sqlite3_finalize(st);
    sqlite3_close(db);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testsupport::CompanyFixture company;
    testsupport::MakeOldDatabase(company);
    const QString folder = company.database.params().folder;
    // fill only inserts, so the tables of the old database must have been made before it runs.
    fill(folder);

    // An upgrade changes its file for good, so each of the three runs gets its own copy of the
    // filled version-10 database.
    QTemporaryDir traced, timed, raw;
    QStringList statements;
    // This run only collects the statements. Its time is dropped because it includes the cost of
    // tracing; the next call upgrades a fresh copy without a trace and gives the figure to report.
    upgrade(company, copyOf(folder, traced), &statements);
    const double program = upgrade(company, copyOf(folder, timed), nullptr);
    const double baseline = replay(copyOf(folder, raw), statements);
    // Both ends hold the same upgraded database.
    for (const QTemporaryDir* dir : {&timed, &raw}) {
        db::Session s;
        s.open(db::ConnectionParams::local(dir->path()));
        // Both copies must show 5,001 documents of type 50 and version 13.0. This catches a replay
        // that went through its statements without reaching the same result, whose time would mean
        // nothing.
        const int receipts =
            s.selectValue(
                 QStringLiteral("SELECT count(*) FROM \"DocMain\" WHERE \"DocTypeID\" = 50"))
                .toInt();
        if (receipts != kMovements + 1 ||
            s.userVersion(QStringLiteral("ZolvoDBInfo")) != db::TableVersion{13, 0}) {
            std::fprintf(stderr, "the upgrade did not complete in %s\n", qPrintable(dir->path()));
            return 1;
        }
    }
    std::printf("%lld statements\n", static_cast<long long>(statements.size()));
    bench::print("upgrade of a version-10 company of 100,000 documents", program, baseline, "ms");
    return 0;
}
