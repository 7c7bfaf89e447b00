// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// One 5-line invoice made and saved the way the document window does it, in a company with no
// documents and again once the company holds 100,000 stored document lines: the cost of one
// save must not grow with the company.
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include "app/UdmodMain.h"
#include "app/UdmodMain2.h"
#include "records/UDocSave.h"
#include "records/UDocument.h"
#include "records/UStock.h"
#include "records/UdmodDocData.h"
#include "tests/support/CompanyFixture.h"

namespace {

constexpr int kStoredLines = 100000;
constexpr int kLinesPerDocument = 5;
constexpr int kSaves = 15;

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// Median time of making and saving one invoice, in milliseconds.
double saveInvoices(TdmodDocData& d)
{
    std::vector<double> times;
    for (int n = 0; n < kSaves; ++n) {
        QElapsedTimer t;
        t.start();
        d.NewDocument(doctype::Invoice);
        d.MovesStock = stock::MovesStock(doctype::Invoice);
        TDocSave save(d);
        save.SnapshotQtyBeforeEdit();
        db::Table& l = d.tDocDet;
        for (int i = 0; i < kLinesPerDocument; ++i) {
            l.append();
            l.setValue(QStringLiteral("InvtItemID"), QStringLiteral("STK"));
            l.setValue(QStringLiteral("Qty"), 1 + i);
            l.setValue(QStringLiteral("UnitPrice"), QStringLiteral("12.5"));
        }
        save.SaveDocument(false);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Stored documents of five lines each, written straight to the database file.
void storeDocuments(const std::string& file, int lines)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(file.c_str(), &db), db);
    sqlite3_busy_timeout(db, 5000);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* head = nullptr;
    sqlite3_stmt* line = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", "
                             "\"DocDate\", \"CustomerID\") VALUES (?, 1, ?, '2025-03-01', 'C1')",
                             -1, &head, nullptr),
          db);
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO \"DocDet\" (\"ID\", \"MainID\", \"DetailID\", "
                             "\"SerialNo\", \"InvtItemID\", \"Qty\", \"UnitPrice\", \"Amount\") "
                             "VALUES (?, ?, ?, ?, 'STK', 1, 10, 10)",
                             -1, &line, nullptr),
          db);
    char id[32], no[32], lineId[32];
    for (int doc = 0; doc < lines / kLinesPerDocument; ++doc) {
        std::snprintf(id, sizeof id, "B%011d", doc);
        std::snprintf(no, sizeof no, "OLD-%d", doc);
        sqlite3_bind_text(head, 1, id, -1, SQLITE_STATIC);
        sqlite3_bind_text(head, 2, no, -1, SQLITE_STATIC);
        check(sqlite3_step(head), db);
        sqlite3_reset(head);
        for (int i = 1; i <= kLinesPerDocument; ++i) {
            std::snprintf(lineId, sizeof lineId, "L%010d%d", doc, i);
            sqlite3_bind_text(line, 1, lineId, -1, SQLITE_STATIC);
            sqlite3_bind_text(line, 2, id, -1, SQLITE_STATIC);
            sqlite3_bind_int(line, 3, i);
            sqlite3_bind_int(line, 4, i);
            check(sqlite3_step(line), db);
            sqlite3_reset(line);
        }
    }
    sqlite3_finalize(head);
    sqlite3_finalize(line);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testsupport::CompanyFixture f;
    f.openAsOwner();
    f.seedDocumentTypes();
    db::Session& s = f.module->dbMainSession();
    s.execute(QStringLiteral(
        "INSERT INTO \"InvtList\" (\"ID\", \"ProductID\", \"Description\", \"QtyOnHand\", "
        "\"NonStockItem\") VALUES ('STK', 'STK', 'Stocked', 100, FALSE)"));
    s.execute(QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\") "
                             "VALUES ('C1', 1, 'Cust')"));
    TdmodDocData d(*f.module, f.prompt, f.services);
    d.DocumentWindowShown = true;

    const double empty = saveInvoices(d);
    storeDocuments(
        (f.database.params().folder + QLatin1Char('/') + db::kLocalDatabaseFile).toStdString(),
        kStoredLines);
    const double full = saveInvoices(d);
    std::printf("make and save one 5-line invoice with %d lines stored (target ratio <= 1.5): "
                "%.2f ms; baseline %.2f ms; ratio %.2f\n",
                kStoredLines, full, empty, full / empty);
    return 0;
}
