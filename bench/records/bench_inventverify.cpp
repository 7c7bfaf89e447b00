// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Debtor, creditor and inventory verification of a company of 500,000 document lines, through
// the verification window, beside the same sums (per document of its receipts or payments, per
// item of its stock movements) computed by plain SQL aggregates through the SQLite C API on the
// same database in the same run.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "bench/support/RawSqlite.h"
#include "company/UdmodMain2.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Session.h"
#include "records/UdlgInventVerify.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecords.h"
#include "tests/support/CompanyFixture.h"

namespace {

// With five lines each this makes 100,000 documents, and with 20,000 items each item is on 25
// lines.
constexpr int kLines = 500000;
constexpr int kLinesPerDoc = 5;
constexpr int kItems = 20000;
// Odd, so the median is the middle time itself: the third of five.
constexpr int kRuns = 5;

double median(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int n = 0; n < kRuns; ++n) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Invoices, credit and debit notes, purchase orders, stock receipts and quotations with five
// lines each, a receipt or payment on most documents, and the items they move; a few totals
// and quantities out of balance.
void storeCompany(db::Session& s)
{
    // Everything is stored in one transaction. The items come last because their quantities on
    // hand are added up while the lines are written.
    db::Transaction tx(s);
    db::SqlStatement doc = s.prepare(QStringLiteral(
        "INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", \"DocDate\", \"TotReceived\") "
        "VALUES (?, ?, ?, ?, ?)"));
    db::SqlStatement line =
        s.prepare(QStringLiteral("INSERT INTO \"DocDet\" (\"MainID\", \"ID\", \"InvtItemID\", "
                                 "\"Qty\") VALUES (?, ?, ?, ?)"));
    db::SqlStatement receipt = s.prepare(QStringLiteral(
        "INSERT INTO \"Receipt\" (\"MainID\", \"ID\", \"Amount\") VALUES (?, ?, ?)"));
    db::SqlStatement payment = s.prepare(QStringLiteral(
        "INSERT INTO \"Payment\" (\"MainID\", \"ID\", \"Amount\") VALUES (?, ?, ?)"));
    // The document's number modulo ten picks its type, so of every ten documents four are type 1,
    // two are type 50, and types 2, 3, 5 and 8 have one each.
    const int types[] = {1, 1, 1, 2, 3, 8, 50, 50, 5, 1};
    std::vector<double> onHand(kItems, 0.0);
    const QDate day(2025, 1, 1);
    for (int d = 0; d < kLines / kLinesPerDoc; ++d) {
        const QString id = QStringLiteral("D%1").arg(d, 11, 10, QLatin1Char('0'));
        const int type = types[d % 10];
        // Documents 0, 4, 8 and so on have no receipt or payment and store a total of 0.
        const bool paid = d % 4 != 0;
        // Every 997th document's stored total is out by one.
        const double amount = 50.25 + d % 100;
        // The extra one reaches paid documents only. Document 1994 has entries of 144.25 and
        // stores 145.25, while document 3988 is unpaid and stays at 0. Amounts end in .25, which a
        // double holds exactly, so rounding adds no differences.
        const double stored = paid ? amount + (d % 997 == 0 ? 1 : 0) : 0.0;
        doc.bind(0, id).bind(1, type).bind(2, QStringLiteral("N%1").arg(d));
        doc.bind(3, day.addDays(d % 700)).bind(4, stored).exec();
        if (paid) {
            // Only type 8 is entered as a payment, matching the join in the creditors query; the
            // other types get a receipt.
            db::SqlStatement& entry = type == 8 ? payment : receipt;
            entry.bind(0, id).bind(1, QStringLiteral("E%1").arg(d)).bind(2, amount).exec();
        }
        for (int l = 0; l < kLinesPerDoc; ++l) {
            // Items repeat every 4,000 documents, a multiple of ten, so an item meets the same
            // document type each time. Item 0 is on 25 documents of type 1 with quantity 1 and
            // ends at -25.
            const int item = (d * kLinesPerDoc + l) % kItems;
            // Types 2 and 50 add to the stock, 1 and 3 take from it, and 5 and 8 leave it alone.
            // The CASE in the stock query in main follows the same rule, so change them together.
            const double qty = 1 + l;
            line.bind(0, id).bind(1, QStringLiteral("L%1_%2").arg(d).arg(l));
            line.bind(2, QStringLiteral("I%1").arg(item, 11, 10, QLatin1Char('0'))).bind(3, qty);
            line.exec();
            if (type == 2 || type == 50)
                onHand[item] += qty;
            else if (type == 1 || type == 3)
                onHand[item] -= qty;
        }
    }
    db::SqlStatement item = s.prepare(QStringLiteral(
        "INSERT INTO \"InvtList\" (\"ID\", \"ProductID\", \"Description\", \"UM\", \"QtyOnHand\", "
        "\"NonStockItem\") VALUES (?, ?, ?, 'Ea', ?, ?)"));
    // Every 1009th item is stored two too high, 20 items in all: item 0 moved by -25 and is stored
    // as -23.
    for (int i = 0; i < kItems; ++i)
        item.bind(0, QStringLiteral("I%1").arg(i, 11, 10, QLatin1Char('0')))
            .bind(1, QStringLiteral("P%1").arg(i))
            .bind(2, QStringLiteral("Item %1").arg(i))
            .bind(3, onHand[i] + (i % 1009 == 0 ? 2 : 0))
            .bind(4, false)
            .exec();
    s.setUserVersion(QStringLiteral("StockMvtMain"), {1, 1});
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    core::useLocalTimeZoneOnce();
    // Must be set before the QApplication is constructed, which is when Qt picks its platform
    // plugin; the window then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (testsupport::backend() != testsupport::Backend::Sqlite) {
        std::printf("the baseline is the embedded engine's own API: run on SQLite\n");
        return 0;
    }
    testsupport::CompanyFixture f;
    f.openAsOwner();
    db::Session& s = f.module->dbMainSession();
    // Spares the syncs while loading. It has to run before storeCompany, because SQLite does not
    // allow this setting to change inside a transaction.
    s.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    storeCompany(s);
    TdmodDocData docs(*f.module, f.prompt, f.services);
    TdmodRecords records(*f.module, docs);
    TdlgInventVerify w(records);
    w.rbReportOnly->setChecked(true);
    QString log;
    // Drives the window as a user would: pick one of the three checks, press Start, keep the
    // progress text. The text is gathered over all runs, so the log's end belongs to the latest
    // inventory check.
    const auto verify = [&] {
        for (QRadioButton* which : {w.rbDebtors, w.rbCreditors, w.rbInventory}) {
            which->setChecked(true);
            w.btnStart->click();
            log += w.memProgress->toPlainText();
        }
    };

    const std::string file =
        (f.database.params().folder + QLatin1Char('/') + db::kLocalDatabaseFile).toStdString();
    sqlite3* raw = nullptr;
    // Opened read-only, and after storeCompany has committed, so the baseline sees the full
    // company and cannot alter it.
    bench::check(sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), raw);
    bench::foldLikeTheProgram(raw);
    {
        // The same sums, every document and every item, read to the last row.
        bench::Stmt debtors(raw, "SELECT m.ID, m.TotReceived, SUM(r.Amount) FROM DocMain m LEFT "
                                 "JOIN Receipt r ON r.MainID = m.ID WHERE m.DocTypeID BETWEEN 1 "
                                 "AND 3 GROUP BY m.ID");
        bench::Stmt creditors(raw, "SELECT m.ID, m.TotReceived, SUM(p.Amount) FROM DocMain m LEFT "
                                   "JOIN Payment p ON p.MainID = m.ID WHERE m.DocTypeID = 8 GROUP "
                                   "BY m.ID");
        // The type filter sits in the join and not in a WHERE, so items whose lines are all of
        // other types still give a row; for those lines the type is NULL and the CASE adds 0.
        bench::Stmt stock(raw, "SELECT i.ID, i.QtyOnHand, SUM(CASE WHEN m.DocTypeID IN (2, 50) "
                               "THEN d.Qty WHEN m.DocTypeID IN (1, 3) THEN -d.Qty ELSE 0 END) FROM "
                               "InvtList i LEFT JOIN DocDet d ON "
                               "d.InvtItemID = i.ID LEFT JOIN DocMain m ON m.ID = d.MainID AND "
                               "m.DocTypeID IN (1, 2, 3, 50) GROUP BY i.ID");
        // Only the reading and summing is timed here; the sums are not compared with the stored
        // figures.
        const auto baseline = [&] {
            debtors.run();
            creditors.run();
            stock.run();
        };
        verify(); // untimed: the engine's cache settles
        baseline();
        const double ours = median(verify);
        const double theirs = median(baseline);
        // Takes the text after the last marker in the log, up to the end of its line. Since verify
        // ends with the inventory check, the number printed is that check's count alone.
        std::printf("company of %d lines, %d items; discrepancies found in the last run: %s\n",
                    kLines, kItems,
                    qPrintable(log.section(QStringLiteral("No of discrepancies found : "), -1)
                                   .section(QLatin1Char('\n'), 0, 0)));
        bench::print("verify debtors, creditors and inventory", ours, theirs, "ms");
    }
    // The statements went out of scope with the block above, before the connection they were made
    // on is closed.
    sqlite3_close_v2(raw);
    return 0;
}
