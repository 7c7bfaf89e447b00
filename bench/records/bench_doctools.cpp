// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// One bar-code scan of the document window (a product ID matched ignoring case and its line
// added) in companies of 10,000, 100,000 and 500,000 inventory items: the largest beside the
// smallest, which should cost the same.
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Session.h"
#include "records/UDocLineTools.h"
#include "records/UDocument.h"
#include "records/UdmodDocData.h"
#include "tests/support/CompanyFixture.h"

namespace {

constexpr int kScans = 50;

// Milliseconds of one scan, on average, in a company with `items` inventory items.
double scanTime(int items)
{
    testsupport::CompanyFixture company;
    if (!company.isValid())
        throw std::runtime_error("cannot create the company database");
    company.openAsOwner();
    company.seedDocumentTypes();
    db::Session& s = company.module->dbMainSession();
    s.execute(
        QStringLiteral(
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
            "INSERT INTO \"InvtList\" (\"ID\", \"ProductID\", \"Description\", \"SellingPrice\") "
            "SELECT printf('I%011d', x), printf('P%d', x), 'Item', 1 FROM n"),
        {items});
    TdmodDocData docs(*company.module, company.prompt, company.services);
    docs.DatabaseOpened();
    docs.NewDocument(doctype::Invoice);
    if (!docs.tDocDet.isActive())
        docs.tDocDet.open();
    docs.RecalcEnabled = true;
    // The first scan reads the inventory list, as opening the window's look-ups does.
    doclines::AddScannedItem(docs, QStringLiteral("p1"));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kScans; ++i) {
        const auto result =
            doclines::AddScannedItem(docs, QStringLiteral("p%1").arg(1 + (i * 7919) % items));
        if (result != doclines::TScanResult::Added &&
            result != doclines::TScanResult::QuantityRaised)
            throw std::runtime_error("a scan found nothing");
    }
    return double(t.nsecsElapsed()) / 1e6 / kScans;
}

} // namespace

int main(int argc, char* argv[])
{
    core::useLocalTimeZoneOnce(); // as the program does
    QCoreApplication app(argc, argv);
    try {
        scanTime(10000); // the process and the file system warmed up
        const double small = scanTime(10000);
        const double medium = scanTime(100000);
        const double large = scanTime(500000);
        std::printf("scan_100000_items: %.3f ms; baseline %.3f ms; ratio %.2f\n", medium, small,
                    medium / small);
        std::printf("scan_500000_items: %.3f ms; baseline %.3f ms; ratio %.2f\n", large, small,
                    large / small);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
