// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The whole invoice as a user makes it in the document window on an embedded company database:
// Add (the header stored at once with its number), a customer chosen, the lines typed with a
// discount and a tax on each, and Save (header, lines and stock in one transaction); beside
// SQLite's C API running the same statements in the same two transactions on the same file,
// with the same journal and sync settings. Besides the time, the file syncs that each side asks
// of the operating system per invoice; and the rates beside those of GnuCash 4.13 through its
// Python bindings on a new SQLite book (200 customers, posted invoices with a tax and a
// discount on every line), measured on the same kind of machine.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <sqlite3.h>

#include "bench/support/RawSqlite.h"
#include "bench/support/SyncCounter.h"
#include "company/UDBUtilities.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Session.h"
#include "records/UDocSave.h"
#include "records/UDocument.h"
#include "records/UdmodDocData.h"
#include "tests/support/CompanyFixture.h"

namespace {

using bench::check;
using bench::Stmt;

constexpr int kCustomers = 200;
constexpr int kItems = 50;
constexpr int kTurn = 10; // invoices per turn; the two sides take turns
constexpr double kDiscount = 10;
constexpr double kTaxRate = 10;

void exec(sqlite3* db, const char* sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
}

QString itemOf(int invoice, int line)
{
    return QStringLiteral("ITEM%1").arg((invoice * 7 + line) % kItems, 2, 10, QLatin1Char('0'));
}

QString customerOf(int invoice)
{
    return QStringLiteral("CUST%1").arg(invoice % kCustomers, 3, 10, QLatin1Char('0'));
}

double priceOf(int line)
{
    return 10 + (line % 5) * 2.5;
}

struct Figures {
    double seconds = 0;
    long syncs = 0;
};

// Invoices made the way the document window makes them: Add, the customer, the lines, Save.
class WindowSide {
public:
    explicit WindowSide(TdmodDocData& d)
        : d_(d)
    {}

    void run(int first, int invoices, int lines, Figures& out)
    {
        const long syncs = bench::SyncCounter::syncs();
        QElapsedTimer t;
        t.start();
        for (int n = first; n < first + invoices; ++n)
            invoice(n, lines);
        out.seconds += t.nsecsElapsed() / 1e9;
        out.syncs += bench::SyncCounter::syncs() - syncs;
    }

private:
    void invoice(int n, int lines)
    {
        // Add: the header is stored with its number, then the window holds the edits.
        d_.NewDocument(doctype::Invoice);
        for (db::Table* t : {&d_.tDocMain, &d_.tDocDet})
            if (!t->cachedUpdates())
                t->beginCachedUpdates();
        d_.MovesStock = true;
        TDocSave save(d_);
        save.SnapshotQtyBeforeEdit();

        // The customer chosen in the recipient look-up.
        db::Table& h = d_.tDocMain;
        const QString customer = customerOf(n);
        h.edit();
        h.setValue(QStringLiteral("CustomerID"), customer);
        d_.SelectRecipient(customer);
        h.setValue(QStringLiteral("AttnTo"), QStringLiteral("Attn: Buyer"));
        h.setValue(QStringLiteral("ShipToName"), QStringLiteral("Customer %1").arg(customer));
        h.setValue(QStringLiteral("ShipToAddress"), QStringLiteral("1 Main Street\nTown"));
        h.post();

        // The lines typed into the grid; each amount brings the item's tax.
        db::Table& l = d_.tDocDet;
        for (int i = 0; i < lines; ++i) {
            const QString item = itemOf(n, i);
            l.append();
            l.setValue(QStringLiteral("InvtItemID"), item);
            l.setValue(QStringLiteral("ProductID"), item);
            l.setValue(QStringLiteral("Description"), QStringLiteral("Item ") + item);
            l.setValue(QStringLiteral("Qty"), 1 + i % 3);
            l.setValue(QStringLiteral("UnitPrice"), priceOf(i));
            l.setValue(QStringLiteral("Discount"), kDiscount);
            l.post();
        }
        save.SaveDocument(false);
    }

    TdmodDocData& d_;
};

// The same rows by hand, in the same two transactions: the number and the header at Add; the
// header's customer and totals, the lines and the stock at Save.
class RawSide {
public:
    explicit RawSide(sqlite3* db)
        : db_(db)
        , counterRead_(db, "SELECT \"SerialNo\" FROM \"DocSNoCounter\" WHERE \"DocTypeID\" = 1")
        , counterWrite_(db, "UPDATE \"DocSNoCounter\" SET \"SerialNo\" = ? WHERE \"DocTypeID\" = 1")
        , accountRead_(db, "SELECT \"DefaultSalesAC\" FROM \"Company\"")
        , headInsert_(db, "INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNoAsInt\", "
                          "\"DocNo\", \"DocDate\", \"DeliveryStatusID\", \"TotReceived\", "
                          "\"Created\", \"AccountID\", \"CreatedBy\", \"LastEditedBy\", "
                          "\"LastEdited\") VALUES (?, 1, ?, ?, ?, 0, 0, ?, ?, 'Owner', 'Owner', ?)")
        , recipient_(db, "SELECT \"ID\" FROM \"Recipient\" WHERE \"ID\" = ?")
        , headUpdate_(db, "UPDATE \"DocMain\" SET \"CustomerID\" = ?, \"AttnTo\" = ?, "
                          "\"ShipToName\" = ?, \"ShipToAddress\" = ?, \"TotBefTax\" = ?, "
                          "\"TotTax\" = ?, \"TotTax2\" = 0, \"TotAftTax\" = ?, "
                          "\"LastEditedBy\" = 'Owner', \"LastEdited\" = ? WHERE \"ID\" = ?")
        , line_(db, "INSERT INTO \"DocDet\" (\"MainID\", \"DetailID\", \"ID\", \"SerialNo\", "
                    "\"ProductID\", \"Description\", \"Qty\", \"UnitPrice\", \"Amount\", "
                    "\"Discount\", \"InvtItemID\", \"TaxID\", \"TaxCode\", \"TaxRate\", "
                    "\"TaxAmt\", \"AmtBefTax\", \"AmtAftTax\") "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 'GST', ?, ?, ?, ?)")
        , stockRead_(db,
                     "SELECT \"QtyOnHand\", \"NonStockItem\" FROM \"InvtList\" WHERE \"ID\" = ?")
        , stockWrite_(db, "UPDATE \"InvtList\" SET \"QtyOnHand\" = ? WHERE \"ID\" = ?")
    {}

    void run(int first, int invoices, int lines, Figures& out)
    {
        const long syncs = bench::SyncCounter::syncs();
        QElapsedTimer t;
        t.start();
        for (int n = first; n < first + invoices; ++n)
            invoice(n, lines);
        out.seconds += t.nsecsElapsed() / 1e9;
        out.syncs += bench::SyncCounter::syncs() - syncs;
    }

private:
    static std::string now()
    {
        return QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
    }

    void invoice(int n, int lines)
    {
        exec(db_, "BEGIN IMMEDIATE");
        int number = 1000;
        if (sqlite3_step(counterRead_.st) == SQLITE_ROW)
            number = sqlite3_column_int(counterRead_.st, 0) + 1;
        sqlite3_reset(counterRead_.st);
        sqlite3_bind_int(counterWrite_.st, 1, number);
        counterWrite_.run();
        int account = 0;
        if (sqlite3_step(accountRead_.st) == SQLITE_ROW)
            account = sqlite3_column_int(accountRead_.st, 0);
        sqlite3_reset(accountRead_.st);
        sqlite3_bind_int(headInsert_.st, 2, number);
        headInsert_.text(3, "RW" + std::to_string(number));
        headInsert_.text(4, QDate::currentDate().toString(Qt::ISODate).toStdString());
        headInsert_.text(5, now());
        sqlite3_bind_int(headInsert_.st, 6, account);
        headInsert_.text(7, now());
        const std::string id = insertKeyed(headInsert_, 1);
        exec(db_, "COMMIT");

        exec(db_, "BEGIN IMMEDIATE");
        const std::string customer = customerOf(n).toStdString();
        recipient_.text(1, customer);
        recipient_.run();
        std::map<std::string, double> moved;
        double before = 0;
        double tax = 0;
        for (int i = 0; i < lines; ++i) {
            const std::string item = itemOf(n, i).toStdString();
            const double qty = 1 + i % 3;
            const double gross = qty * priceOf(i);
            const double amount = gross - gross * kDiscount / 100;
            const double lineTax = amount * kTaxRate / 100;
            line_.text(1, id);
            sqlite3_bind_int(line_.st, 2, i + 1);
            sqlite3_bind_int(line_.st, 4, i + 1);
            line_.text(5, item);
            line_.text(6, "Item " + item);
            sqlite3_bind_double(line_.st, 7, qty);
            sqlite3_bind_double(line_.st, 8, priceOf(i));
            sqlite3_bind_double(line_.st, 9, amount);
            sqlite3_bind_double(line_.st, 10, kDiscount);
            line_.text(11, item);
            sqlite3_bind_double(line_.st, 12, kTaxRate);
            sqlite3_bind_double(line_.st, 13, lineTax);
            sqlite3_bind_double(line_.st, 14, amount);
            sqlite3_bind_double(line_.st, 15, amount + lineTax);
            insertKeyed(line_, 3);
            moved[item] += qty;
            before += amount;
            tax += lineTax;
        }
        headUpdate_.text(1, customer);
        headUpdate_.text(2, "Attn: Buyer");
        headUpdate_.text(3, "Customer " + customer);
        headUpdate_.text(4, "1 Main Street\nTown");
        sqlite3_bind_double(headUpdate_.st, 5, before);
        sqlite3_bind_double(headUpdate_.st, 6, tax);
        sqlite3_bind_double(headUpdate_.st, 7, before + tax);
        headUpdate_.text(8, now());
        headUpdate_.text(9, id);
        headUpdate_.run();
        for (const auto& [item, qty] : moved) {
            stockRead_.text(1, item);
            double onHand = 0;
            if (sqlite3_step(stockRead_.st) == SQLITE_ROW)
                onHand = sqlite3_column_double(stockRead_.st, 0);
            sqlite3_reset(stockRead_.st);
            sqlite3_bind_double(stockWrite_.st, 1, onHand - qty);
            stockWrite_.text(2, item);
            stockWrite_.run();
        }
        exec(db_, "COMMIT");
    }

    sqlite3* db_;
    // Inserts a row under a new identifier made as the program makes it (the day and six random
    // characters), so that both sides put their rows in the same places of the keys. So many of
    // one day meet now and then, also one of the other side's: the baseline draws again.
    std::string insertKeyed(Stmt& st, int slot)
    {
        for (;;) {
            const std::string id = NewRecordID().toStdString();
            st.text(slot, id);
            const int rc = sqlite3_step(st.st);
            sqlite3_reset(st.st);
            if (rc == SQLITE_DONE)
                return id;
            if (rc != SQLITE_CONSTRAINT)
                check(rc, db_);
        }
    }
    Stmt counterRead_, counterWrite_, accountRead_, headInsert_, recipient_, headUpdate_, line_,
        stockRead_, stockWrite_;
};

void seed(db::Session& s)
{
    s.execute(
        QStringLiteral("INSERT INTO \"Tax\" (\"ID\", \"TaxType\", \"TaxCode\", "
                       "\"Description\", \"TaxRate\") VALUES (1, 'S', 'GST', 'Sales tax', ?)"),
        {kTaxRate});
    s.execute(QStringLiteral("UPDATE \"Company\" SET \"DefaultSalesTaxID\" = 1, "
                             "\"DefaultSalesAC\" = 4000"));
    db::Transaction tx(s);
    for (int i = 0; i < kItems; ++i)
        s.execute(QStringLiteral("INSERT INTO \"InvtList\" (\"ID\", \"ProductID\", "
                                 "\"Description\", \"SellingPrice\", \"QtyOnHand\", \"TaxID\", "
                                 "\"NonStockItem\") VALUES (?, ?, 'Item', 10, 1000000, 1, FALSE)"),
                  {itemOf(0, i), itemOf(0, i)});
    for (int i = 0; i < kCustomers; ++i)
        s.execute(QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\") "
                                 "VALUES (?, 1, ?)"),
                  {customerOf(i), QStringLiteral("Customer %1").arg(i)});
    tx.commit();
}

struct Size {
    int invoices;
    int lines;
    double gnucash; // invoices per second
};

} // namespace

int main(int argc, char** argv)
{
    core::useLocalTimeZoneOnce(); // as the program does
    bench::SyncCounter::install();
    QCoreApplication app(argc, argv);
    testsupport::CompanyFixture f;
    f.openAsOwner();
    f.seedDocumentTypes();
    db::Session& s = f.module->dbMainSession();
    seed(s);
    TdmodDocData d(*f.module, f.prompt, f.services);
    d.DocumentWindowShown = true;
    d.RecalcEnabled = true;

    // The raw connection works as the program's does: same journal, same syncs.
    const std::string journal =
        s.selectValue(QStringLiteral("PRAGMA journal_mode")).toString().toStdString();
    const std::string sync =
        s.selectValue(QStringLiteral("PRAGMA synchronous")).toString().toStdString();
    sqlite3* raw = nullptr;
    const std::string file =
        (f.database.params().folder + QLatin1Char('/') + db::kLocalDatabaseFile).toStdString();
    check(sqlite3_open(file.c_str(), &raw), raw);
    sqlite3_busy_timeout(raw, 5000);
    bench::foldLikeTheProgram(raw);
    exec(raw, ("PRAGMA journal_mode=" + journal).c_str());
    exec(raw, ("PRAGMA synchronous=" + sync).c_str());
    exec(raw, "PRAGMA foreign_keys=OFF");
    std::printf("journal mode %s, synchronous %s\n", journal.c_str(), sync.c_str());

    WindowSide window(d);
    RawSide sql(raw);
    // A first turn each, unmeasured: statements prepared, lists read.
    Figures warm;
    window.run(0, kTurn, 5, warm);
    sql.run(0, kTurn, 5, warm);

    std::vector<Size> sizes = {Size{100, 5, 19.9}, Size{1000, 5, 18.2}, Size{100, 50, 4.6},
                               Size{1000, 50, 2.2}};
    // One size of one's own, for a profiler: invoices and lines as arguments.
    if (argc == 3)
        sizes = {Size{std::atoi(argv[1]), std::atoi(argv[2]), 0}};
    int serial = kTurn;
    for (const Size size : sizes) {
        std::fprintf(stderr, "%d invoices of %d lines\n", size.invoices, size.lines);
        Figures ours;
        Figures theirs;
        // In turns, so that both see the same load of the machine and the disk.
        for (int done = 0; done < size.invoices; done += kTurn) {
            window.run(serial, kTurn, size.lines, ours);
            sql.run(serial, kTurn, size.lines, theirs);
            serial += kTurn;
        }
        const std::string what =
            std::to_string(size.invoices) + " invoices of " + std::to_string(size.lines) + " lines";
        std::printf("invoice cycle, %s (target ratio <= 1.3): %.3f ms per invoice; baseline raw "
                    "SQLite %.3f ms; ratio %.2f\n",
                    what.c_str(), ours.seconds * 1e3 / size.invoices,
                    theirs.seconds * 1e3 / size.invoices, ours.seconds / theirs.seconds);
        if (size.gnucash > 0)
            std::printf("invoices per second, %s: %.1f; baseline raw SQLite %.1f; GnuCash 4.13 "
                        "%.1f; ratio to GnuCash %.1f\n",
                        what.c_str(), size.invoices / ours.seconds, size.invoices / theirs.seconds,
                        size.gnucash, size.invoices / ours.seconds / size.gnucash);
        std::printf("file syncs per invoice, %s: %.2f; baseline raw SQLite %.2f; ratio %.2f\n",
                    what.c_str(), double(ours.syncs) / size.invoices,
                    double(theirs.syncs) / size.invoices,
                    theirs.syncs ? double(ours.syncs) / theirs.syncs : 0.0);
    }
    sqlite3_close(raw);
    return 0;
}
