// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The customers and inventory windows over 100,000 customers and 100,000 items: opening the
// window, a find by the start of a name (product ID) and saving one edited record, each beside
// raw SQLite doing the same reads and writes on the same file (target ratio <= 3).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>

#include <sqlite3.h>

#include "bench/support/RawSqlite.h"
#include "company/UdmodMain2.h"
#include "records/UdgCustomers.h"
#include "records/UdgInventoryList.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecords.h"
#include "tests/support/CompanyFixture.h"

namespace {

using bench::check;

constexpr int kRows = 100000;
constexpr int kRuns = 7;

double median(const std::function<void()>& work, int runs = kRuns)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char* name, double ms, double baseline)
{
    std::printf("%s: %.1f ms; baseline %.1f ms; ratio %.2f\n", name, ms, baseline, ms / baseline);
}

// Runs a SELECT and reads every column of every row, as a dataset holds them.
int readAll(sqlite3* db, const char* sql, const std::vector<std::string>& texts = {})
{
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
    for (std::size_t i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(st, static_cast<int>(i) + 1, texts[i].c_str(), -1, SQLITE_TRANSIENT);
    int rows = 0;
    std::vector<QVariant> values;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int n = sqlite3_column_count(st);
        values.assign(static_cast<std::size_t>(n), QVariant());
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                values[static_cast<std::size_t>(c)] = sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                values[static_cast<std::size_t>(c)] = sqlite3_column_double(st, c);
                break;
            case SQLITE_TEXT:
                values[static_cast<std::size_t>(c)] =
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                      sqlite3_column_bytes(st, c));
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

void exec(sqlite3* db, const char* sql, const std::vector<std::string>& texts)
{
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
    for (std::size_t i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(st, static_cast<int>(i) + 1, texts[i].c_str(), -1, SQLITE_TRANSIENT);
    check(sqlite3_step(st), db);
    sqlite3_finalize(st);
}

void fill(db::Session& s)
{
    db::Transaction tx(s);
    db::SqlStatement c = s.prepare(QStringLiteral(
        "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", \"ContactName\", \"Email\", "
        "\"Tel\", \"Address\", \"DebtorType\", \"CreditTerms\") VALUES (?, 1, ?, ?, ?, ?, ?, "
        "TRUE, 30)"));
    db::SqlStatement i = s.prepare(QStringLiteral(
        "INSERT INTO \"InvtList\" (\"ID\", \"ProductID\", \"Description\", \"UM\", "
        "\"CostPrice\", \"SellingPrice\", \"QtyOnHand\", \"NonStockItem\") VALUES (?, ?, ?, "
        "'Ea', 10, 20, 5, FALSE)"));
    for (int n = 0; n < kRows; ++n) {
        // Names not in key order, so that the order by name is real work.
        const int k = static_cast<int>((static_cast<qint64>(n) * 7919) % kRows);
        c.bind(0, QStringLiteral("C%1").arg(n, 11, 10, QLatin1Char('0')))
            .bind(1, QStringLiteral("Customer %1 Trading").arg(k, 6, 10, QLatin1Char('0')))
            .bind(2, QStringLiteral("Contact %1").arg(n))
            .bind(3, QStringLiteral("c%1@example.com").arg(n))
            .bind(4, QStringLiteral("555-%1").arg(n))
            .bind(5, QStringLiteral("%1 High Street\nSpringfield").arg(n))
            .exec();
        i.bind(0, QStringLiteral("I%1").arg(n, 11, 10, QLatin1Char('0')))
            .bind(1, QStringLiteral("P%1").arg(k, 6, 10, QLatin1Char('0')))
            .bind(2, QStringLiteral("Item number %1, a part of the stock").arg(k))
            .exec();
    }
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::CompanyFixture f;
    f.openAsOwner();
    fill(f.module->dbMainSession());
    TdmodDocData docs(*f.module, f.prompt, f.services);
    TdmodRecords records(*f.module, docs);

    sqlite3* raw = nullptr;
    const std::string file =
        (f.database.params().folder + QLatin1Char('/') + db::kLocalDatabaseFile).toStdString();
    check(sqlite3_open(file.c_str(), &raw), raw);
    bench::foldLikeTheProgram(raw);
    sqlite3_exec(raw, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);

    // --- customers ---------------------------------------------------------------------------
    const char* customersSql = "SELECT * FROM \"Recipient\" WHERE \"Type\" = 1 ORDER BY "
                               "\"Name\" COLLATE ZOLVO_NOCASE, \"ID\"";
    const double openCustomers = median([&] {
        records.qCustomers.close();
        TdgCustomers w(records);
        w.Permissions = dpmFull;
        w.show();
        QCoreApplication::processEvents();
        w.hide();
    });
    const double openCustomersRaw = median([&] { readAll(raw, customersSql); });
    report("open the customers window with 100000 customers", openCustomers, openCustomersRaw);

    TdgCustomers customers(records);
    customers.Permissions = dpmFull;
    customers.show();
    customers.cbxFind->setCurrentIndex(0);
    customers.edtFind->setText(QStringLiteral("Customer 0123"));
    const double findCustomers = median([&] {
        customers.aFind->setEnabled(true);
        customers.aFind->trigger();
    });
    const double findCustomersRaw = median([&] {
        readAll(raw,
                "SELECT * FROM \"Recipient\" WHERE \"Type\" = 1 AND \"Name\" LIKE ? ESCAPE '\\' "
                "ORDER BY \"Name\" COLLATE ZOLVO_NOCASE, \"ID\"",
                {"Customer 0123%"});
    });
    report("find customers by the start of the name among 100000", findCustomers, findCustomersRaw);

    int edit = 0;
    const double saveCustomer = median([&] {
        db::Dataset& d = *customers.dsrcForm->dataset();
        d.edit();
        d.setValue(QStringLiteral("Name"), QStringLiteral("Renamed Customer %1").arg(++edit));
        customers.aSave->trigger();
    });
    const double saveCustomerRaw = median([&] {
        const std::string name = "Raw Renamed Customer " + std::to_string(++edit);
        // The name test, then the row written in a transaction of its own.
        readAll(raw,
                "SELECT \"Name\" FROM \"Recipient\" WHERE \"Type\" = 1 AND \"ID\" <> ? AND "
                "\"Name\" COLLATE ZOLVO_NOCASE = ? COLLATE ZOLVO_NOCASE",
                {"C00000000007", name});
        exec(raw, "BEGIN IMMEDIATE", {});
        exec(raw,
             "UPDATE \"Recipient\" SET \"Name\" = ?, \"LastEditedBy\" = 'Admin', "
             "\"LastEdited\" = '2026-01-01 10:00:00' WHERE \"ID\" = ?",
             {name, "C00000000007"});
        exec(raw, "COMMIT", {});
    });
    report("save one edited customer among 100000", saveCustomer, saveCustomerRaw);
    customers.close();

    // --- inventory ---------------------------------------------------------------------------
    const char* itemsSql =
        "SELECT * FROM \"InvtList\" ORDER BY \"ProductID\" COLLATE ZOLVO_NOCASE, "
        "\"Description\" COLLATE ZOLVO_NOCASE, \"ID\"";
    const double openItems = median([&] {
        records.qInvtList.close();
        TdgInventoryList w(records, TInventoryMode::Normal);
        w.Permissions = dpmFull;
        w.show();
        QCoreApplication::processEvents();
        w.hide();
    });
    const double openItemsRaw = median([&] { readAll(raw, itemsSql); });
    report("open the inventory window with 100000 items", openItems, openItemsRaw);

    TdgInventoryList items(records, TInventoryMode::Normal);
    items.Permissions = dpmFull;
    items.show();
    items.cbxFind->setCurrentIndex(0);
    items.edtFind->setText(QStringLiteral("P0123"));
    const double findItems = median([&] {
        items.aFind->setEnabled(true);
        items.aFind->trigger();
    });
    const double findItemsRaw = median([&] {
        readAll(raw,
                "SELECT * FROM \"InvtList\" WHERE \"ProductID\" LIKE ? ESCAPE '\\' ORDER BY "
                "\"ProductID\" COLLATE ZOLVO_NOCASE, \"Description\" COLLATE ZOLVO_NOCASE, \"ID\"",
                {"P0123%"});
    });
    report("find items by the start of the product ID among 100000", findItems, findItemsRaw);

    const double saveItem = median([&] {
        db::Dataset& d = *items.dsrcForm->dataset();
        d.edit();
        d.setValue(QStringLiteral("ProductID"), QStringLiteral("Q%1").arg(++edit));
        items.aSave->trigger();
    });
    const double saveItemRaw = median([&] {
        const std::string id = "R" + std::to_string(++edit);
        readAll(raw,
                "SELECT \"ProductID\" FROM \"InvtList\" WHERE \"ID\" <> ? AND \"ProductID\" "
                "COLLATE ZOLVO_NOCASE = ? COLLATE ZOLVO_NOCASE",
                {"I00000000007", id});
        exec(raw, "BEGIN IMMEDIATE", {});
        exec(raw,
             "UPDATE \"InvtList\" SET \"ProductID\" = ?, \"LastEditedBy\" = 'Admin', "
             "\"LastEdited\" = '2026-01-01 10:00:00' WHERE \"ID\" = ?",
             {id, "I00000000007"});
        exec(raw, "COMMIT", {});
    });
    report("save one edited item among 100000", saveItem, saveItemRaw);
    items.close();

    sqlite3_close(raw);
    const bool errors = !f.prompt.errors.isEmpty();
    if (errors)
        std::fprintf(stderr, "errors: %s\n", qPrintable(f.prompt.errors.join(QLatin1Char('\n'))));
    return errors ? 1 : 0;
}
