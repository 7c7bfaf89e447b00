// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// One 5-line invoice made and saved the way the document window does it, in a company with no
// documents and again once the company holds 100,000 stored document lines: the cost of one
// save must not grow with the company.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/core/TimeZone.h"
#include "records/UDocSave.h"
#include "records/UDocument.h"
#include "records/UStock.h"
#include "records/UdmodDocData.h"
#include "tests/support/CompanyFixture.h"

namespace {

// At five lines each this makes 20,000 stored documents.
constexpr int kStoredLines = 100000;
constexpr int kLinesPerDocument = 5;
// Odd, so that the middle of the sorted times is a single run, the eighth of 15.
constexpr int kSaves = 15;

// Median time of making and saving one invoice, in milliseconds.
double saveInvoices(TdmodDocData& d)
{
    std::vector<double> times;
    for (int n = 0; n < kSaves; ++n) {
        QElapsedTimer t;
        // The clock runs from before the new document is made until the save returns, so filling
        // in the lines counts too.
        t.start();
        d.NewDocument(doctype::Invoice);
        d.MovesStock = stock::MovesStock(doctype::Invoice);
        TDocSave save(d);
        // Taken while the new invoice has no lines yet; after the loop below it would already see
        // the quantities being entered.
        save.SnapshotQtyBeforeEdit();
        db::Table& l = d.tDocDet;
        for (int i = 0; i < kLinesPerDocument; ++i) {
            l.append();
            l.setValue(QStringLiteral("InvtItemID"), QStringLiteral("STK"));
            // The quantities run from 1 to 5, so one invoice takes 15 units of the item and comes
            // to 187.50 before tax.
            l.setValue(QStringLiteral("Qty"), 1 + i);
            l.setValue(QStringLiteral("UnitPrice"), QStringLiteral("12.5"));
        }
        save.SaveDocument(false);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Stored documents of five lines each, in one transaction.
void storeDocuments(db::Session& s, int lines)
{
    // One transaction for all rows; otherwise each of the 120,000 inserts would commit separately.
    db::Transaction tx(s);
    db::SqlStatement head = s.prepare(QStringLiteral(
        "INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", \"DocDate\", \"CustomerID\") "
        "VALUES (?, 1, ?, ?, 'C1')"));
    db::SqlStatement line = s.prepare(QStringLiteral(
        "INSERT INTO \"DocDet\" (\"ID\", \"MainID\", \"DetailID\", \"SerialNo\", \"InvtItemID\", "
        "\"Qty\", \"UnitPrice\", \"Amount\") VALUES (?, ?, ?, ?, 'STK', 1, 10, 10)"));
    const QDate day(2025, 3, 1);
    // Whole documents only: the division drops a remainder, so 100,003 lines would still give
    // 20,000 documents.
    for (int doc = 0; doc < lines / kLinesPerDocument; ++doc) {
        const QString id = QStringLiteral("B%1").arg(doc, 11, 10, QLatin1Char('0'));
        head.bind(0, id).bind(1, QStringLiteral("OLD-%1").arg(doc)).bind(2, day).exec();
        for (int i = 1; i <= kLinesPerDocument; ++i)
            line.bind(0, QStringLiteral("L%1%2").arg(doc, 10, 10, QLatin1Char('0')).arg(i))
                .bind(1, id)
                .bind(2, i)
                .bind(3, i)
                .exec();
    }
    tx.commit();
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
    // Both the invoices being saved and the stored lines refer to this item, and the stored
    // documents to customer C1 below, so the two rows are made before either.
    s.execute(QStringLiteral(
        "INSERT INTO \"InvtList\" (\"ID\", \"ProductID\", \"Description\", \"QtyOnHand\", "
        "\"NonStockItem\") VALUES ('STK', 'STK', 'Stocked', 100, FALSE)"));
    s.execute(QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\") "
                             "VALUES ('C1', 1, 'Cust')"));
    TdmodDocData d(*f.module, f.prompt, f.services);
    d.DocumentWindowShown = true;

    // The baseline has to come first, because the documents stored next stay in the company. The
    // same data module serves both rounds, so only the stored data differs.
    const double empty = saveInvoices(d);
    storeDocuments(s, kStoredLines);
    const double full = saveInvoices(d);
    // The ratio divides the time with stored lines by the time without: 6 ms against 5 ms prints
    // 1.20. The target is only printed, and missing it does not change the exit code.
    std::printf("make and save one 5-line invoice with %d lines stored (target ratio <= 1.5): "
                "%.2f ms; baseline %.2f ms; ratio %.2f\n",
                kStoredLines, full, empty, full / empty);
    return 0;
}
