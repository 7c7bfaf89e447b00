// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The document window's save on an embedded company database: invoices of 5 and 50 lines saved
// with their header, lines and stock in one transaction each, beside SQLite's C API running
// the same statements in the same transactions on the same file; and the time to open one
// stored 50-line invoice in a company of 1,000 such invoices beside one of 10.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include "bench/support/RawSqlite.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Session.h"
#include "records/UDocSave.h"
#include "records/UDocument.h"
#include "records/UdgDocument.h"
#include "records/UdmodDocData.h"
#include "tests/support/CompanyFixture.h"

namespace {

using bench::check;
using bench::print;
using bench::Stmt;

// Line numbers wrap at this count, so a 5-line invoice moves five items once each and a 50-line
// invoice moves ten items five times each.
constexpr int kItems = 10;
// Openings timed for each median. The number is even, so openStored takes the upper of the two
// middle times, the 21st of 40.
constexpr int kOpens = 40;
// The invoice counts in main must be multiples of this: the loop there saves whole turns, while
// the rates divide by the nominal count. A count of 105 would save 110 invoices.
constexpr int kTurn = 10;

void exec(sqlite3* db, const char* sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
}

QString itemOf(int line)
{
    return QStringLiteral("ITEM%1").arg(line % kItems);
}

// Seconds spent in the window's save of `invoices` invoices of `lines` lines each. Each
// invoice is made and typed first, held in the cache as the window holds it; only the save
// (header, lines and stock in one transaction) is timed.
double saveThroughWindow(TdmodDocData& d, int invoices, int lines)
{
    double seconds = 0;
    for (int n = 0; n < invoices; ++n) {
        // The same datasets serve every turn, so the header is opened and switched to cached
        // updates only when it is not in that state already.
        if (!d.tDocMain.isActive())
            d.tDocMain.open();
        if (!d.tDocMain.cachedUpdates())
            d.tDocMain.beginCachedUpdates();
        d.NewDocument(doctype::Invoice);
        // The lines start caching after the new invoice is made and before the first append, so
        // the typed lines are held until SaveDocument.
        d.tDocDet.beginCachedUpdates();
        d.MovesStock = true;
        TDocSave save(d);
        // Taken before the loop below appends its lines, so the quantities typed there are not
        // part of the snapshot.
        save.SnapshotQtyBeforeEdit();
        d.tDocMain.edit();
        d.tDocMain.setValue(QStringLiteral("CustomerID"), QStringLiteral("C1"));
        d.tDocMain.post();
        db::Table& l = d.tDocDet;
        for (int i = 0; i < lines; ++i) {
            l.append();
            l.setValue(QStringLiteral("InvtItemID"), itemOf(i));
            l.setValue(QStringLiteral("ProductID"), itemOf(i));
            // Quantities run 1, 2, 3 and start again, as in saveThroughSql: five lines give 1 + 2
            // + 3 + 1 + 2 = 9 units, or 112.5 at 12.5 each. Change both sides together, or they no
            // longer store the same amounts.
            l.setValue(QStringLiteral("Qty"), 1 + i % 3);
            l.setValue(QStringLiteral("UnitPrice"), QStringLiteral("12.5"));
            l.post();
        }
        QElapsedTimer t;
        t.start();
        save.SaveDocument(false);
        seconds += t.nsecsElapsed() / 1e9;
    }
    return seconds;
}

// The same rows by hand: header and lines inserted, each item's quantity on hand read and
// written, one transaction per invoice.
double saveThroughSql(sqlite3* db, int invoices, int lines, int& serial)
{
    // The four statements are prepared before the timer starts, so parsing the SQL is not charged
    // to the baseline; building the strings and binding them is.
    Stmt head(db, "INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", \"DocDate\", "
                  "\"CustomerID\", \"TotBefTax\", \"TotAftTax\", \"CreatedBy\", \"Created\") "
                  "VALUES (?, 1, ?, '2026-01-01', 'C1', ?, ?, 'Admin', '2026-01-01 00:00:00')");
    Stmt line(db, "INSERT INTO \"DocDet\" (\"ID\", \"MainID\", \"DetailID\", \"SerialNo\", "
                  "\"InvtItemID\", \"ProductID\", \"Qty\", \"UnitPrice\", \"Amount\") "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, 12.5, ?)");
    Stmt read(db, "SELECT \"QtyOnHand\", \"NonStockItem\" FROM \"InvtList\" WHERE \"ID\" = ?");
    Stmt write(db, "UPDATE \"InvtList\" SET \"QtyOnHand\" = ? WHERE \"ID\" = ?");
    QElapsedTimer t;
    t.start();
    for (int n = 0; n < invoices; ++n) {
        // The caller's counter goes on from turn to turn, so the keys do not repeat: serial 12
        // gives R0000012, and its fourth line is Q00000120003.
        const std::string id =
            QStringLiteral("R%1").arg(++serial, 7, 10, QLatin1Char('0')).toStdString();
        // Takes the write lock at the start, so a wait for the program's connection would fall
        // here and not at the first insert.
        exec(db, "BEGIN IMMEDIATE");
        std::map<std::string, double> moved;
        double total = 0;
        for (int i = 0; i < lines; ++i) {
            const double qty = 1 + i % 3;
            const std::string item = itemOf(i).toStdString();
            line.text(1, QStringLiteral("Q%1%2")
                             .arg(serial, 7, 10, QLatin1Char('0'))
                             .arg(i, 4, 10, QLatin1Char('0'))
                             .toStdString());
            line.text(2, id);
            sqlite3_bind_int(line.st, 3, i + 1);
            sqlite3_bind_int(line.st, 4, i + 1);
            line.text(5, item);
            line.text(6, item);
            sqlite3_bind_double(line.st, 7, qty);
            sqlite3_bind_double(line.st, 8, qty * 12.5);
            line.run();
            moved[item] += qty;
            total += qty * 12.5;
        }
        // The header follows its lines because its total is only known after the loop. This order
        // relies on main switching foreign keys off for this connection, since the lines name a
        // header not yet stored.
        head.text(1, id);
        head.text(2, "RAW-" + id);
        sqlite3_bind_double(head.st, 3, total);
        sqlite3_bind_double(head.st, 4, total);
        head.run();
        for (const auto& [item, qty] : moved) {
            read.text(1, item);
            // Stays 0 when the item is not found; the update below then matches no row.
            double onHand = 0;
            if (sqlite3_step(read.st) == SQLITE_ROW)
                onHand = sqlite3_column_double(read.st, 0);
            // SQLite refuses to bind a statement that has been stepped and not reset, so this must
            // come before the next item's text.
            sqlite3_reset(read.st);
            sqlite3_bind_double(write.st, 1, onHand - qty);
            write.text(2, item);
            write.run();
        }
        // The commit is inside the timed part, and with synchronous=FULL it includes waiting for
        // the disk.
        exec(db, "COMMIT");
    }
    return t.nsecsElapsed() / 1e9;
}

// Stored 50-line invoices, in one transaction.
std::vector<QString> storeInvoices(db::Session& s, int count, int& serial)
{
    std::vector<QString> ids;
    db::Transaction tx(s);
    db::SqlStatement head = s.prepare(QStringLiteral(
        "INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", \"DocDate\", \"CustomerID\") "
        "VALUES (?, 1, ?, ?, 'C1')"));
    db::SqlStatement line = s.prepare(QStringLiteral(
        "INSERT INTO \"DocDet\" (\"ID\", \"MainID\", \"DetailID\", \"SerialNo\", \"InvtItemID\", "
        "\"Qty\", \"UnitPrice\", \"Amount\") VALUES (?, ?, ?, ?, 'ITEM1', 1, 10, 10)"));
    for (int doc = 0; doc < count; ++doc) {
        // The second call in main continues the same counter, so its first invoice is S00000000011
        // after the ten of the first call.
        const QString id = QStringLiteral("S%1").arg(++serial, 11, 10, QLatin1Char('0'));
        ids.push_back(id);
        head.bind(0, id)
            .bind(1, QStringLiteral("OLD-%1").arg(serial))
            .bind(2, QDate(2025, 3, 1))
            .exec();
        // Each line has quantity 1, so an invoice adds up to the 50 that openStored checks for.
        for (int i = 1; i <= 50; ++i)
            line.bind(0, QStringLiteral("L%1%2")
                             .arg(serial, 7, 10, QLatin1Char('0'))
                             .arg(i, 4, 10, QLatin1Char('0')))
                .bind(1, id)
                .bind(2, i)
                .bind(3, i)
                .exec();
    }
    tx.commit();
    return ids;
}

// Median microseconds to open a stored invoice in the window's datasets and read its lines.
double openStored(TdmodDocData& d, const std::vector<QString>& ids)
{
    std::vector<double> times;
    for (int n = 0; n < kOpens; ++n) {
        // A fixed stride spreads the openings over the list and repeats from run to run. With 10
        // invoices it steps 0, 9, 8, 7 and visits each four times; with 1,000 it steps 0, 919, 838
        // and opens 40 different ones.
        const QString& id = ids[static_cast<std::size_t>(n * 7919) % ids.size()];
        QElapsedTimer t;
        t.start();
        LoadStoredDocument(d, id);
        // Walking to the last line puts the reading of all the lines into the time, and the sum
        // proves that the whole invoice arrived.
        double qty = 0;
        for (d.tDocDet.first(); !d.tDocDet.eof(); d.tDocDet.next())
            qty += d.tDocDet.value(QStringLiteral("Qty")).toDouble();
        times.push_back(t.nsecsElapsed() / 1e3);
        if (qty != 50)
            throw std::runtime_error("the stored invoice did not read back");
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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
    // A million of each item on hand is far more than both sides together take out.
    for (int i = 0; i < kItems; ++i)
        s.execute(
            QStringLiteral("INSERT INTO \"InvtList\" (\"ID\", \"ProductID\", \"Description\", "
                           "\"QtyOnHand\", \"NonStockItem\") VALUES (?, ?, 'Item', 1000000, "
                           "FALSE)"),
            {itemOf(i), itemOf(i)});
    s.execute(QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\") "
                             "VALUES ('C1', 1, 'Cust')"));
    TdmodDocData d(*f.module, f.prompt, f.services);
    d.DocumentWindowShown = true;
    d.RecalcEnabled = true;

    // Opening one document must not grow with the company.
    int stored = 0;
    // The small company has to be measured before the other 990 invoices are stored, as both cases
    // use the same database.
    const std::vector<QString> few = storeInvoices(s, 10, stored);
    std::fprintf(stderr, "opening stored invoices\n");
    const double small = openStored(d, few);
    std::vector<QString> many = few;
    const std::vector<QString> more = storeInvoices(s, 990, stored);
    many.insert(many.end(), more.begin(), more.end());
    const double large = openStored(d, many);
    print("open a stored 50-line invoice, 1,000 invoices of 50 lines stored (target ratio <= 1.5)",
          large, small, "us");

    // A second connection to the file that the program's session has open, so both sides write to
    // the same tables and stock rows.
    sqlite3* raw = nullptr;
    const std::string file =
        (f.database.params().folder + QLatin1Char('/') + db::kLocalDatabaseFile).toStdString();
    check(sqlite3_open(file.c_str(), &raw), raw);
    // Waits up to five seconds for a lock held by the other connection before giving up with a
    // busy error.
    sqlite3_busy_timeout(raw, 5000);
    bench::foldLikeTheProgram(raw);
    exec(raw, "PRAGMA journal_mode=DELETE");
    exec(raw, "PRAGMA synchronous=FULL");
    exec(raw, "PRAGMA foreign_keys=OFF");

    // Separate from the counter of the stored invoices; the R and Q prefixes keep these keys apart
    // from the S and L ones.
    int serial = 0;
    for (const int lines : {5, 50}) {
        for (const int invoices : {100, 1000}) {
            std::fprintf(stderr, "saving %d invoices of %d lines\n", invoices, lines);
            // In turns of ten invoices, so that both see the same load of the disk.
            double window = 0;
            double sql = 0;
            for (int done = 0; done < invoices; done += kTurn) {
                window += saveThroughWindow(d, kTurn, lines);
                sql += saveThroughSql(raw, kTurn, lines, serial);
            }
            const std::string what = "save " + std::to_string(invoices) + " invoices of " +
                                     std::to_string(lines) +
                                     " lines (ratio: raw rate over the window's, target <= 1.5)";
            // Rates: the baseline's rate over the window's is the time ratio.
            std::printf("%s: %.1f invoices/s; baseline %.1f invoices/s; ratio %.2f\n",
                        ("invoices per second, " + what).c_str(), invoices / window, invoices / sql,
                        window / sql);
            std::printf("%s: %.0f lines/s; baseline %.0f lines/s; ratio %.2f\n",
                        ("lines per second, " + what).c_str(), invoices * lines / window,
                        invoices * lines / sql, window / sql);
        }
    }
    sqlite3_close(raw);
    return 0;
}
