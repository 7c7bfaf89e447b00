// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A company whose every report figure is worked out by hand, around March 2023 (the report
// period; the end date is 31 March 23:59:59.999):
//
// Customers: C1 "Acme" (trade, 30 days), C2 "Acme" (trade, 0 days), C3 "Cole" (other, 0
// days). Vendors V1, V2. Sales persons S1 "Sam Seller", S2 "Sue Seller".
//
//  doc  type  no    date        recipient  bef    aft    received  sales person  job  account
//  D1   inv   IN1   2023-03-01  C1         250    275    100       S1            J1   400
//  D2   cn    CN1   2023-03-10  C1         100    110    -         S1            J1   400
//  D3   inv   IN2   2023-03-15  C2          80     80    79.995    -             -    400
//  D4   inv   IN3   2023-04-02  C3          40     40    0         -             -    -
//  D5   dn    DN1   2023-03-20  C3          20     22    5         S2            J2   -
//  D6   inv   IN4   2023-03-25  C3          60     69    0         GONE (deleted)
//  D7   inv   IN0   2023-02-15  C3          10     10    0
//  D8   quot  QT1   2023-03-16  C1         500    500    0                       J3
//  D9   po    PO1   2023-03-12  V1          30     33    10                      J1   500
//  D10  po    PO2   2023-03-22  V2          15     15    15
//  D11  inv   IN6   2023-06-03  C1          70     70    70                      J4
//  D12  rcpt  SR1   2023-01-20  V1          (stock receipt)
//  D13  inv   IN7   2023-01-10  C3          12.5   12.5  12.5
//  D14  inv   IN8   2021-06-01  C3           5      5    5
//
// Jobs: J1 JB1 (5 March, in progress), J2 JB2 (10 March, completed), J3 JB3 (15 March, only a
// quotation), J4 JB4 (1 June). Receipts RC1 100 (D1, 5 March, account 100), RC2 80 (D3, 16
// March, account 100), RC3 5 (D5, 21 March, no account). Payments PY1 10 (D9, account 100),
// PY2 15 (D10, no account).
#pragma once

#include <QDate>
#include <QVariant>

#include "platform/db/Session.h"

namespace analysistest {

inline void seed(db::Session& s)
{
    const auto run = [&s](const char* sql, db::Params p = {}) {
        s.execute(QString::fromUtf8(sql), p);
    };
    run(R"(INSERT INTO "Salesman" ("ID", "Name") VALUES ('S1', 'Sam Seller'), ('S2', 'Sue Seller'))");
    run(R"(INSERT INTO "Recipient" ("ID", "Type", "Name", "DebtorType", "CreditTerms", "Address")
           VALUES ('C1', 1, 'Acme', ?, 30, '1 Main St'), ('C2', 1, 'Acme', ?, 0, '9 Side St'),
                  ('C3', 1, 'Cole', ?, 0, '3 Low St'), ('V1', 2, 'Vend One', NULL, 0, NULL),
                  ('V2', 2, 'Vend Two', NULL, 0, NULL))",
        {true, true, false});
    run(R"(INSERT INTO "GLAccounts" ("ID", "Name", "FinRepID")
           VALUES (100, 'Bank', 1), (400, 'Sales', 2), (500, 'Purchases', 3))");
    run(R"(INSERT INTO "Tax" ("TaxCode", "Description", "TaxRate") VALUES ('GST', 'Goods tax', 10))");
    run(R"(INSERT INTO "Tax2" ("TaxCode", "Description", "TaxRate") VALUES ('ST2', 'State tax', 5))");
    const QVariant tax = s.selectValue(QStringLiteral("SELECT MAX(\"ID\") FROM \"Tax\""));
    const QVariant tax2 = s.selectValue(QStringLiteral("SELECT MAX(\"ID\") FROM \"Tax2\""));
    run(R"(INSERT INTO "InvSGrp" ("ID", "Name") VALUES ('G1', 'Hardware'), ('G2', 'Paints'),
           ('G3', 'Timber'))");
    run(R"(INSERT INTO "InvtList" ("ID", "ProductID", "SubGrpID") VALUES ('I1', 'BOLT', 'G1'),
           ('I2', 'PAINT', 'G2'), ('I3', 'PLANK', 'G3'))");
    run(R"(INSERT INTO "Job" ("ID", "JobNo", "Name", "CustomerID", "ContractDate", "Completed")
           VALUES ('J1', 'JB1', 'Shop fit', 'C1', ?, ?), ('J2', 'JB2', 'Repaint', 'C3', ?, ?),
                  ('J3', 'JB3', 'Quoted only', 'C1', ?, ?), ('J4', 'JB4', 'Summer', 'C1', ?, ?))",
        {QDate(2023, 3, 5), false, QDate(2023, 3, 10), true, QDate(2023, 3, 15), false,
         QDate(2023, 6, 1), false});
    struct Doc {
        const char* id;
        int type;
        const char* no;
        QDate date;
        const char* recipient;
        double bef, tax, tax2, aft;
        QVariant received;
        QVariant salesman, job, account;
    };
    const QVariant none;
    const Doc docs[] = {
        {"D1", 1, "IN1", {2023, 3, 1}, "C1", 250, 25, 0, 275, 100.0, "S1", "J1", 400},
        {"D2", 2, "CN1", {2023, 3, 10}, "C1", 100, 10, 0, 110, none, "S1", "J1", 400},
        {"D3", 1, "IN2", {2023, 3, 15}, "C2", 80, 0, 0, 80, 79.995, none, none, 400},
        {"D4", 1, "IN3", {2023, 4, 2}, "C3", 40, 0, 0, 40, 0.0, none, none, none},
        {"D5", 3, "DN1", {2023, 3, 20}, "C3", 20, 2, 0, 22, 5.0, "S2", "J2", none},
        {"D6", 1, "IN4", {2023, 3, 25}, "C3", 60, 6, 3, 69, 0.0, "GONE", none, none},
        {"D7", 1, "IN0", {2023, 2, 15}, "C3", 10, 0, 0, 10, 0.0, none, none, none},
        {"D8", 5, "QT1", {2023, 3, 16}, "C1", 500, 0, 0, 500, 0.0, none, "J3", none},
        {"D9", 8, "PO1", {2023, 3, 12}, "V1", 30, 3, 0, 33, 10.0, none, "J1", 500},
        {"D10", 8, "PO2", {2023, 3, 22}, "V2", 15, 0, 0, 15, 15.0, none, none, none},
        {"D11", 1, "IN6", {2023, 6, 3}, "C1", 70, 0, 0, 70, 70.0, none, "J4", none},
        {"D12", 50, "SR1", {2023, 1, 20}, "V1", 0, 0, 0, 0, 0.0, none, none, none},
        {"D13", 1, "IN7", {2023, 1, 10}, "C3", 12.5, 0, 0, 12.5, 12.5, none, none, none},
        {"D14", 1, "IN8", {2021, 6, 1}, "C3", 5, 0, 0, 5, 5.0, none, none, none},
    };
    for (const Doc& d : docs)
        run(R"(INSERT INTO "DocMain" ("ID", "DocTypeID", "DocNo", "DocDate", "CustomerID",
               "Description", "TotBefTax", "TotTax", "TotTax2", "TotAftTax", "TotReceived",
               "SalesmanID", "JobID", "AccountID") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))",
            {QLatin1String(d.id), d.type, QLatin1String(d.no), d.date, QLatin1String(d.recipient),
             QStringLiteral("Doc %1").arg(QLatin1String(d.no)), d.bef, d.tax, d.tax2, d.aft,
             d.received, d.salesman, d.job, d.account});
    struct Line {
        const char* id;
        const char* main;
        QVariant item;
        double qty, price;
        QVariant taxID, tax2ID;
        double bef, taxAmt, tax2Amt, aft;
    };
    const Line lines[] = {
        // Stock out of G1 in March; the first tax.
        {"L1", "D1", "I1", 10, 25, tax, none, 250, 25, 0, 275},
        // Under half a cent after tax: in no tax report.
        {"L1B", "D1", none, 1, 0.004, tax, none, 0.004, 0, 0, 0.004},
        // Stock in of G1 (a credit note counts only in purchases).
        {"L2", "D2", "I1", 2, 50, tax, none, 100, 10, 0, 110},
        // Without a tax code: in no tax report.
        {"L3", "D3", none, 1, 80, none, none, 80, 0, 0, 80},
        {"L5", "D5", none, 1, 20, tax, none, 20, 2, 0, 22},
        // Both taxes; stock out of G2 in March.
        {"L6", "D6", "I2", 3, 20, tax, tax2, 60, 6, 3, 69},
        {"L7", "D7", "I2", 4, 2.5, none, none, 10, 0, 0, 10},
        {"L9", "D9", none, 1, 30, tax, none, 30, 3, 0, 33},
        // Stock in of G1 in January, to the ten-thousandth.
        {"L12", "D12", "I1", 5, 1.2345, none, none, 6.1725, 0, 0, 6.1725},
        {"L13", "D13", "I1", 5, 2.5, none, none, 12.5, 0, 0, 12.5},
    };
    int detail = 0;
    for (const Line& l : lines)
        run(R"(INSERT INTO "DocDet" ("ID", "MainID", "DetailID", "InvtItemID", "Qty", "UnitPrice",
               "Amount", "TaxID", "Tax2ID", "AmtBefTax", "TaxAmt", "Tax2Amt", "AmtAftTax",
               "ProductID", "Description")
               VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))",
            {QLatin1String(l.id), QLatin1String(l.main), ++detail, l.item, l.qty, l.price, l.bef,
             l.taxID, l.tax2ID, l.bef, l.taxAmt, l.tax2Amt, l.aft, l.item,
             QStringLiteral("Line %1").arg(QLatin1String(l.id))});
    run(R"(INSERT INTO "Receipt" ("MainID", "ID", "Date", "ReceiptRef", "PymtMode", "Description",
           "ChqNo", "ACCode", "Amount")
           VALUES ('D1', 'R1', ?, 'RC1', 'Cash', 'First part', NULL, 100, 100),
                  ('D3', 'R2', ?, 'RC2', 'Transfer', 'In full', NULL, 100, 80),
                  ('D5', 'R3', ?, 'RC3', 'Cheque', 'Part', 'CHQ9', NULL, 5))",
        {QDate(2023, 3, 5), QDate(2023, 3, 16), QDate(2023, 3, 21)});
    run(R"(INSERT INTO "Payment" ("MainID", "ID", "Date", "PaymentRef", "PymtMode", "ACCode", "Amount")
           VALUES ('D9', 'P1', ?, 'PY1', 'Cash', 100, 10), ('D10', 'P2', ?, 'PY2', 'Cash', NULL, 15))",
        {QDate(2023, 3, 14), QDate(2023, 3, 23)});
}

} // namespace analysistest
