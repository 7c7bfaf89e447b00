// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The document rules on an embedded company database: the totals of documents of 10, 100 and
// 1,000 lines recomputed after one line change, and 1,000 document numbers drawn, each beside
// SQLite's C API reading and writing the same rows on the same file.
#include <cstdio>
#include <stdexcept>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include "bench/support/RawSqlite.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/core/TimeZone.h"
#include "records/UdmodDocData.h"
#include "tests/support/CompanyFixture.h"

namespace {

using bench::check;
using bench::Stmt;

void print(const char* name, double value, double baseline, const char* unit)
{
    bench::print(name, value, baseline, unit, 2);
}

// Both ways of changing a line repeat it this often and return the mean in microseconds for one
// change.
constexpr int kChanges = 50;
constexpr int kNumbers = 1000;

// One line change through the datasets: the line is edited and posted, its amount and taxes
// recomputed, then every line walked for the totals and the header posted.
double changeThroughRules(TdmodDocData& d, int lines)
{
    db::Table& l = d.tDocDet;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kChanges; ++i) {
        // Record numbers start at 1, so a document of 10 lines is edited at its sixth. main takes
        // the line's ID from the same position, which makes the SQL side update the same row.
        l.setRecNo(lines / 2 + 1);
        l.edit();
        // The quantity cycles through 2, 3 and 4, so each change differs from the one before it
        // and the edit always has something new to post.
        l.setValue(QStringLiteral("Qty"), 2.0 + i % 3);
        l.post();
    }
    return t.nsecsElapsed() / 1000.0 / kChanges;
}

// The same rows by hand: the line written, every line of the document read, the header written.
double changeThroughSql(sqlite3* db, const QString& docID, const QString& lineID)
{
    // The three statements are prepared before the clock starts, so only binding, stepping and
    // resetting are timed.
    Stmt line(
        db, "UPDATE \"DocDet\" SET \"Qty\" = ?, \"Amount\" = ?, \"TaxAmt\" = ?, \"AmtBefTax\" = ?, "
            "\"AmtAftTax\" = ? WHERE \"ID\" = ?");
    Stmt read(db, "SELECT \"Amount\", \"TaxAmt\", \"Tax2Amt\", \"Tax2Rate\" FROM \"DocDet\" WHERE "
                  "\"MainID\" = ?");
    Stmt header(db, "UPDATE \"DocMain\" SET \"TotBefTax\" = ?, \"TotTax\" = ?, \"TotTax2\" = ?, "
                    "\"TotAftTax\" = ?, \"LastEdited\" = ? WHERE \"ID\" = ?");
    // These strings are bound with SQLITE_STATIC, which makes SQLite keep the pointer without
    // copying. They must therefore stay alive and unchanged until the last statement has run.
    const std::string doc = docID.toStdString();
    const std::string id = lineID.toStdString();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kChanges; ++i) {
        // The quantities follow the same cycle as in changeThroughRules. With the price of 12.5
        // and the 7 percent tax that main sets up, a quantity of 2 gives an amount of 25, a tax of
        // 1.75 and 26.75 after tax.
        const double qty = 2.0 + i % 3;
        sqlite3_bind_double(line.st, 1, qty);
        sqlite3_bind_double(line.st, 2, qty * 12.5);
        sqlite3_bind_double(line.st, 3, qty * 12.5 * 0.07);
        sqlite3_bind_double(line.st, 4, qty * 12.5);
        sqlite3_bind_double(line.st, 5, qty * 12.5 * 1.07);
        sqlite3_bind_text(line.st, 6, id.c_str(), -1, SQLITE_STATIC);
        // No transaction is opened here, so this update and the one of the header each commit on
        // their own, two commits for one change.
        line.run();
        sqlite3_bind_text(read.st, 1, doc.c_str(), -1, SQLITE_STATIC);
        double amount = 0, tax = 0, tax2 = 0;
        while (sqlite3_step(read.st) == SQLITE_ROW) {
            amount += sqlite3_column_double(read.st, 0);
            tax += sqlite3_column_double(read.st, 1);
            // The second tax counts only for lines that have a rate for it; a NULL rate leaves the
            // line's Tax2Amt out of the total.
            if (sqlite3_column_type(read.st, 3) != SQLITE_NULL)
                tax2 += sqlite3_column_double(read.st, 2);
        }
        // The reset lets the document's ID be bound again in the next round.
        sqlite3_reset(read.st);
        sqlite3_bind_double(header.st, 1, amount);
        sqlite3_bind_double(header.st, 2, tax);
        sqlite3_bind_double(header.st, 3, tax2);
        sqlite3_bind_double(header.st, 4, amount + tax + tax2);
        sqlite3_bind_text(header.st, 5, "2026-01-01 00:00:00", -1, SQLITE_STATIC);
        sqlite3_bind_text(header.st, 6, doc.c_str(), -1, SQLITE_STATIC);
        header.run();
    }
    return t.nsecsElapsed() / 1000.0 / kChanges;
}

double numbersThroughSql(sqlite3* db)
{
    // BEGIN IMMEDIATE takes the write lock before the counter is read. With a plain BEGIN, another
    // connection could read the same serial before this one has written its successor.
    Stmt begin(db, "BEGIN IMMEDIATE");
    Stmt read(db, "SELECT \"SerialNo\" FROM \"DocSNoCounter\" WHERE \"DocTypeID\" = 5");
    Stmt write(db, "UPDATE \"DocSNoCounter\" SET \"SerialNo\" = ? WHERE \"DocTypeID\" = 5");
    Stmt commit(db, "COMMIT");
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kNumbers; ++i) {
        begin.run();
        int serial = 1000;
        if (sqlite3_step(read.st) == SQLITE_ROW)
            serial = sqlite3_column_int(read.st, 0);
        // The SELECT is stepped only once and so has not run to its end. The reset closes it
        // before the counter is written and the transaction committed.
        sqlite3_reset(read.st);
        sqlite3_bind_int(write.st, 1, serial + 1);
        write.run();
        // Each number has its own commit, so the mean includes the cost of making every single
        // draw durable.
        commit.run();
    }
    return t.nsecsElapsed() / 1000.0 / kNumbers;
}

} // namespace

int main(int argc, char** argv)
{
    core::useLocalTimeZoneOnce(); // as the program does
    QCoreApplication app(argc, argv);
    testsupport::CompanyFixture f;
    f.openAsOwner();
    f.seedDocumentTypes();
    db::Session& s = f.module->dbMainSession();
    s.execute(QStringLiteral(
        "INSERT INTO \"Tax\" (\"TaxType\", \"TaxCode\", \"TaxRate\") VALUES ('S', 'G7', 7)"));
    // The database assigns the ID of the new tax, so it is read back by its code for use in the
    // lines below.
    const int tax =
        s.selectValue(QStringLiteral("SELECT \"ID\" FROM \"Tax\" WHERE \"TaxCode\" = 'G7'"))
            .toInt();
    TdmodDocData d(*f.module, f.prompt, f.services);
    d.DocumentWindowShown = true;

    sqlite3* raw = nullptr;
    const std::string file =
        (f.database.params().folder + QLatin1Char('/') + db::kLocalDatabaseFile).toStdString();
    check(sqlite3_open(file.c_str(), &raw), raw);
    // The program's session and this connection work on the same file. A lock held by the other is
    // waited for up to five seconds instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(raw, 5000);

    double firstRules = 0, firstSql = 0, lastRules = 0, lastSql = 0;
    for (const int lines : {10, 100, 1000}) {
        d.NewDocument(1);
        // Recalculation is off while the lines are added, so that filling a long document does not
        // go over its lines at each post. It must be on again before changeThroughRules, whose
        // time is meant to contain it.
        d.RecalcEnabled = false;
        for (int i = 0; i < lines; ++i) {
            d.tDocDet.append();
            d.tDocDet.setValue(QStringLiteral("TaxID"), tax);
            d.tDocDet.setValue(QStringLiteral("Qty"), 1.0 + i % 7);
            d.tDocDet.setValue(QStringLiteral("UnitPrice"), QStringLiteral("12.5"));
            d.tDocDet.post();
        }
        d.RecalcEnabled = true;
        // Moves to the line that changeThroughRules will edit, to learn its ID for the SQL side.
        d.tDocDet.setRecNo(lines / 2 + 1);
        const QString lineID = d.tDocDet.value(QStringLiteral("ID")).toString();
        const double rules = changeThroughRules(d, lines);
        const double sql = changeThroughSql(raw, d.CurrentDocument.DocID, lineID);
        const std::string name =
            "totals after one line change, " + std::to_string(lines) + " lines, per line";
        print(name.c_str(), rules / lines, sql / lines, "us");
        if (lines == 10) {
            firstRules = rules;
            firstSql = sql;
        }
        // Overwritten in each round, so after the loop these hold the times for 1,000 lines.
        lastRules = rules;
        lastSql = sql;
    }
    // What each line beyond the first ten adds to one change: flat when the walk is linear.
    print("totals after one line change, each further line", (lastRules - firstRules) / 990,
          (lastSql - firstSql) / 990, "us");

    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kNumbers; ++i)
        d.NextDocumentNumber(5);
    // The mean is taken before numbersThroughSql starts, so the two sides never compete for the
    // file. Both draw from document type 5.
    const double numbers = t.nsecsElapsed() / 1000.0 / kNumbers;
    print("document number drawn", numbers, numbersThroughSql(raw), "us");
    sqlite3_close(raw);
    return 0;
}
