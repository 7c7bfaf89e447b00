// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A small company for the report tests: customers and a vendor, sub groups and items whose
// product IDs and descriptions differ by case, quotes, "%" and NULL, and documents of every
// stock-moving type around March 2023, with the report data module over it.
#pragma once

#include <QDialog>
#include <QTest>

#include "company/UCriteria.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/Session.h"
#include "platform/report/DataSource.h"
#include "reports/UdmodReports.h"
#include "tests/support/CompanyFixture.h"

namespace reporttest {

// Fills an empty company through one session. Rows are written parents first (sales person,
// recipients, sub groups, tax, then items, documents and their lines), though D5 deliberately
// names a customer that has no row. Company::ready() takes this function as its default seeder,
// and any function with the same signature can replace it.
inline void seed(db::Session& s)
{
    const auto run = [&s](const char* sql, db::Params p = {}) {
        s.execute(QString::fromUtf8(sql), p);
    };
    run(R"(INSERT INTO "Salesman" ("ID", "Name") VALUES ('S1', 'Sam Seller'))");
    run(R"(INSERT INTO "Recipient" ("ID", "Type", "Name", "Address", "SalesmanID", "ContactName")
           VALUES ('C1', 1, 'Acme Trading', '1 Main St', 'S1', 'Ann'))");
    run(R"(INSERT INTO "Recipient" ("ID", "Type", "Name", "Address") VALUES ('C2', 1, 'beta stores', '2 High St'))");
    run(R"(INSERT INTO "Recipient" ("ID", "Type", "Name") VALUES ('V1', 2, 'Vendor Supplies'))");
    run(R"(INSERT INTO "InvSGrp" ("ID", "Name") VALUES ('G1', 'Hardware'))");
    run(R"(INSERT INTO "InvSGrp" ("ID", "Name") VALUES ('G2', 'Paints'))");
    run(R"(INSERT INTO "Tax" ("TaxCode", "TaxRate") VALUES ('GST', 10))");
    // The insert leaves the tax ID to the database, so it is read back here. With a single Tax row
    // the highest ID is that row's.
    const QVariant tax = s.selectValue(QStringLiteral("SELECT MAX(\"ID\") FROM \"Tax\""));
    struct Item {
        const char* id;
        const char* productID;
        QVariant description;
        QVariant group;
        double cost;
        double price;
        double onHand;
    };
    // I3 carries the LIKE wildcard in its product ID, I4 has quotes in both texts and a negative
    // stock, I5 has no description and I6 has no sub group. Changing one of these values can
    // remove the only case of its kind.
    const Item items[] = {
        {"I1", "BOLT-10", QStringLiteral("Steel bolt 10mm"), QStringLiteral("G1"), 0.5, 1.0, 10},
        {"I2", "bolt-20", QStringLiteral("Brass bolt"), QStringLiteral("G1"), 2.0, 3.0, 0},
        {"I3", "NUT%5", QStringLiteral("Nut 5% off"), QStringLiteral("G2"), 4.0, 5.0, 2},
        {"I4", "O'BRIEN", QStringLiteral("Paint 'red'"), QStringLiteral("G2"), 1.0, 2.0, -1},
        {"I5", "PAINT-1", QVariant(), QStringLiteral("G2"), 1.0, 2.0, 1},
        {"I6", "ZZ-1", QStringLiteral("Loose item"), QVariant(), 1.0, 12.345, 1},
    };
    // Only I6 gets the tax code; the other items are bound a null TaxID.
    for (const Item& i : items)
        run(R"(INSERT INTO "InvtList" ("ID", "ProductID", "Description", "SubGrpID", "CostPrice",
               "SellingPrice", "QtyOnHand", "TaxID") VALUES (?, ?, ?, ?, ?, ?, ?, ?))",
            {QLatin1String(i.id), QLatin1String(i.productID), i.description, i.group, i.cost,
             i.price, i.onHand, QLatin1String(i.id) == QLatin1String("I6") ? tax : QVariant()});
    struct Doc {
        const char* id;
        int type;
        const char* no;
        QDate date;
        const char* customer;
        double total;
        QVariant received;
    };
    // D2 on 31 March and D3 on 1 April sit on either side of the period's end, as D4 on 28
    // February and D1 on 1 March do at its start. D2 has a NULL received amount where the others
    // have a number, and D5 points to a recipient that does not exist.
    const Doc docs[] = {
        {"D1", 1, "IN1001", QDate(2023, 3, 1), "C1", 110.0, 49.995},
        {"D2", 1, "IN1002", QDate(2023, 3, 31), "C2", 200.0, QVariant()},
        {"D3", 1, "IN1003", QDate(2023, 4, 1), "C1", 50.0, 0.0},
        {"D4", 1, "IN1000", QDate(2023, 2, 28), "C1", 60.0, 0.0},
        {"D5", 1, "IN1004", QDate(2023, 3, 15), "GONE", 70.0, 0.0},
        {"D6", 2, "CN1001", QDate(2023, 3, 10), "C1", 20.0, 0.0},
        {"D7", 5, "QT1001", QDate(2023, 3, 5), "C2", 30.0, 0.0},
        {"D8", 8, "PO1001", QDate(2023, 3, 7), "V1", 40.0, 0.0},
        {"D9", 50, "SR1001", QDate(2023, 3, 8), "V1", 25.0, 0.0},
        {"D10", 3, "DN1001", QDate(2023, 3, 12), "C2", 3.0, 0.0},
    };
    // The total is bound twice, before and after tax, with both taxes written as 0, so the two
    // totals are equal on each document. Only the quotation, type 5, gets a status text.
    for (const Doc& d : docs)
        run(R"(INSERT INTO "DocMain" ("ID", "DocTypeID", "DocNo", "DocDate", "CustomerID",
               "Description", "TotBefTax", "TotTax", "TotTax2", "TotAftTax", "TotReceived", "Status")
               VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?))",
            {QLatin1String(d.id), d.type, QLatin1String(d.no), d.date, QLatin1String(d.customer),
             QStringLiteral("Doc %1").arg(QLatin1String(d.no)), d.total, d.total, d.received,
             d.type == 5 ? QStringLiteral("Open") : QString()});
    struct Line {
        const char* id;
        const char* main;
        QVariant item;
        double qty;
        double price;
    };
    // The lines are not meant to add up to their documents: D1 totals 110, but its lines come to
    // 10 x 1 + 1 x 5 = 15. L2 has no item, so it moves no stock item.
    const Line lines[] = {
        {"L1", "D1", QStringLiteral("I1"), 10, 1.0}, {"L2", "D1", QVariant(), 1, 5.0},
        {"L3", "D6", QStringLiteral("I1"), 2, 1.0},  {"L4", "D9", QStringLiteral("I3"), 5, 5.0},
        {"L5", "D10", QStringLiteral("I2"), 1, 3.0}, {"L6", "D2", QStringLiteral("I5"), 4, 2.0},
        {"L7", "D8", QStringLiteral("I1"), 3, 1.0},  {"L8", "D3", QStringLiteral("I1"), 1, 1.0},
    };
    // The counter runs on across documents instead of restarting for each one, so the detail IDs
    // go from 1 to 8 over the whole table.
    int detail = 0;
    for (const Line& l : lines)
        run(R"(INSERT INTO "DocDet" ("ID", "MainID", "DetailID", "InvtItemID", "Qty", "UnitPrice",
               "Amount") VALUES (?, ?, ?, ?, ?, ?, ?))",
            {QLatin1String(l.id), QLatin1String(l.main), ++detail, l.item, l.qty, l.price,
             l.qty * l.price});
    run(R"(INSERT INTO "Job" ("ID", "JobNo", "Name", "CustomerID", "ContractDate")
           VALUES ('J1', 'JB1001', 'Shop fit', 'C1', ?))",
        {QDate(2023, 3, 20)});
    run(R"(INSERT INTO "Job" ("ID", "JobNo", "Name", "CustomerID", "ContractDate")
           VALUES ('J2', 'JB1002', 'Later job', 'C2', ?))",
        {QDate(2023, 5, 1)});
}

// The company, logged in, with its rows and the module; the report period is March 2023.
struct Company {
    // Declared before the module pointer and destroyed after the destructor's body has run, so the
    // database and main module still exist while the report module is freed.
    testsupport::CompanyFixture f;
    // Stays null until ready() has succeeded, so column() and texts() may be called only after
    // that.
    TdmodReports* reports = nullptr;

    // Opens the company, seeds it and creates the report module, in that order: the seeder needs
    // the open session, and the module is created over the fixture's two modules. Returns false,
    // with nothing seeded, when the fixture has no usable database.
    bool ready(void (*seedWith)(db::Session&) = seed)
    {
        if (!f.isValid())
            return false;
        f.openAsOwner();
        f.seedDocumentTypes();
        seedWith(f.module->dbMainSession());
        reports = &TdmodReports::Create(*f.module, *f.main);
        criteria().StartDate = QDateTime(QDate(2023, 3, 1), QTime(0, 0));
        // The end is the last millisecond of the day, so a time stamp later on 31 March still
        // falls within the period.
        criteria().EndDate = QDateTime(QDate(2023, 3, 31), QTime(23, 59, 59, 999));
        return true;
    }
    ~Company() { TdmodReports::Free(); }

    // Returns a reference, so a test that assigns to a field changes the criteria the datasets
    // read.
    TReportCriteria& criteria() { return f.module->ReportCriteria; }

    // Values of one field of every row, as a layout reads them.
    QVariantList column(const QString& userName, const QString& field)
    {
        // An unknown name throws rather than returning an empty list, which a test expecting no
        // rows would take for a pass.
        report::DataSource* s = reports->DataSource(userName);
        if (!s)
            throw std::logic_error("no such dataset");
        // Opening may run a criteria dialog through the module's ExecDialog, so a test sets its
        // answer before the first call. The dataset is not closed here.
        s->openForReport();
        QVariantList out;
        for (s->first(); !s->eof(); s->next())
            out << s->displayValue(field);
        return out;
    }
    QStringList texts(const QString& userName, const QString& field)
    {
        // A null value turns into an empty string here, so use column() where null and empty must
        // be told apart.
        QStringList out;
        for (const QVariant& v : column(userName, field))
            out << v.toString().trimmed();
        return out;
    }
    void setPermission(const QString& column, int value)
    {
        // A column name cannot be a bound parameter, so it is put into the statement, while the
        // value is bound. There is no WHERE clause: every user row changes.
        f.module->dbMainSession().execute(
            QStringLiteral("UPDATE \"User\" SET \"%1\" = ?").arg(column), {value});
        // The current user's row was loaded earlier, so it is read again for the new permission to
        // be seen.
        f.module->qCurUser.refresh();
    }
};

} // namespace reporttest
