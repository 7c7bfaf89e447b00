// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// One receipt spread over a customer's two open invoices, and one document's receipts read,
// changed and saved the way its receipts window does, in a company holding 10,000, then
// 100,000, then 500,000 stored receipts: the cost of each must not grow with the company.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "company/UDBUtilities.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Session.h"
#include "records/URcptPymt.h"
#include "tests/support/CompanyFixture.h"

using rcptpymt::TKind;

namespace {

constexpr int kSizes[] = {10000, 100000, 500000};
constexpr int kRuns = 15;

// Median time of one run of `work`, in milliseconds.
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

// Invoices of other customers with one receipt each, up to `total` receipts, in one transaction.
void storeReceipts(db::Session& s, int from, int total)
{
    db::Transaction tx(s);
    db::SqlStatement doc = s.prepare(QStringLiteral(
        "INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", \"DocDate\", \"CustomerID\", "
        "\"TotAftTax\", \"TotReceived\") VALUES (?, 1, ?, ?, ?, 100, 100)"));
    db::SqlStatement entry = s.prepare(QStringLiteral(
        "INSERT INTO \"Receipt\" (\"MainID\", \"ID\", \"Date\", \"ReceiptRef\", \"Amount\") "
        "VALUES (?, ?, ?, ?, 100)"));
    const QDate day(2025, 3, 1);
    for (int n = from; n < total; ++n) {
        const QString id = QStringLiteral("B%1").arg(n, 11, 10, QLatin1Char('0'));
        doc.bind(0, id)
            .bind(1, QStringLiteral("OLD-%1").arg(n))
            .bind(2, day.addDays(n % 700))
            .bind(3, QStringLiteral("K%1").arg(n % 5000))
            .exec();
        entry.bind(0, id)
            .bind(1, QStringLiteral("E%1").arg(n, 11, 10, QLatin1Char('0')))
            .bind(2, day.addDays(n % 700))
            .bind(3, QStringLiteral("X%1").arg(n))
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
    db::Session& s = f.module->dbMainSession();
    // The figures are of the engine's work, not of the disk's flushes, which on a shared
    // machine vary by more than the work itself.
    if (testsupport::backend() == testsupport::Backend::Sqlite)
        s.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    s.execute(QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\") "
                             "VALUES ('C1', 1, 'Cust')"));
    // Invoices large enough never to be settled by the runs: INV1 and INV2 take the receipts,
    // INV3 is the document whose receipts window saves.
    for (const char* id : {"INV1", "INV2", "INV3"})
        s.execute(QStringLiteral("INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", "
                                 "\"DocDate\", \"CustomerID\", \"TotAftTax\", \"TotReceived\") "
                                 "VALUES (?, 1, ?, ?, 'C1', 1000000000, 0)"),
                  {QLatin1String(id), QLatin1String(id), QDate(2025, 3, 1)});
    s.execute(QStringLiteral("INSERT INTO \"Receipt\" (\"MainID\", \"ID\", \"Date\", "
                             "\"ReceiptRef\", \"Amount\") VALUES ('INV3', 'FIRST', ?, 'R1', 10)"),
              {QDate(2025, 3, 1)});
    const rcptpymt::TEntryHeader header{QDate(2025, 3, 2), QStringLiteral("Cheque"), {}, 1};

    const auto allocate = [&] {
        rcptpymt::TAllocation a(TKind::Receipt);
        a.RecipientID = QStringLiteral("C1");
        a.Docs = rcptpymt::LoadOutstandingDocuments(s, TKind::Receipt, a.RecipientID);
        a.TotRcvd = db::Currency::fromUnits(30);
        a.Docs[0].AppliedAmt = db::Currency::fromUnits(10);
        a.Docs[1].AppliedAmt = db::Currency::fromUnits(20);
        rcptpymt::SaveAllocation(*f.module, a, header);
    };
    // One entry of INV3 changed, the one added by the run before deleted and a new one added,
    // with the document's total: the document keeps its size from run to run.
    QString added;
    const auto documentWindow = [&] {
        std::vector<rcptpymt::TEntry> entries = rcptpymt::LoadEntries(s, TKind::Receipt, "INV3");
        std::erase_if(entries, [&](const rcptpymt::TEntry& e) { return e.ID == added; });
        entries.front().Amount = entries.front().Amount + db::Currency::fromUnits(1);
        entries.front().Changed = true;
        rcptpymt::TEntry e;
        e.ID = NewRecordID();
        e.Date = header.Date;
        e.Amount = db::Currency::fromUnits(5);
        e.ACCode = 1;
        e.IsNew = true;
        entries.push_back(e);
        const QStringList deleted = added.isEmpty() ? QStringList() : QStringList{added};
        rcptpymt::SaveDocumentEntries(*f.module, TKind::Receipt, QStringLiteral("INV3"), entries,
                                      deleted);
        added = e.ID;
    };

    std::vector<double> saves;
    std::vector<double> windows;
    int stored = 0;
    for (int size : kSizes) {
        storeReceipts(s, stored, size);
        stored = size;
        // Untimed first runs: the engine's cache and log settle after the bulk insert.
        for (int n = 0; n < 3; ++n) {
            allocate();
            documentWindow();
        }
        saves.push_back(median(allocate));
        windows.push_back(median(documentWindow));
    }
    for (std::size_t i = 1; i < std::size(kSizes); ++i) {
        std::printf("save one receipt over two invoices, %d receipts stored: %.2f ms; baseline "
                    "%.2f ms at %d; ratio %.2f\n",
                    kSizes[i], saves[i], saves[0], kSizes[0], saves[i] / saves[0]);
        std::printf("read and save one document's receipts, %d receipts stored: %.2f ms; "
                    "baseline %.2f ms at %d; ratio %.2f\n",
                    kSizes[i], windows[i], windows[0], kSizes[0], windows[i] / windows[0]);
    }
    return 0;
}
