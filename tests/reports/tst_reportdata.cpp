// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The report data module on both engines: the document lists, master lists, inventory list
// and stock movements over a small company, the criteria flow and the users' rights.
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "reports/UdlgSelInvtRec.h"
#include "reports/UdlgSelRecipient.h"
#include "tests/reports/ReportsFixture.h"

using reporttest::Company;

// Expands to several statements, so it must stand on its own line in a test function and never as
// the body of an unbraced if. The company is declared in the test's own scope and lives until the
// test returns. When ready() fails, QVERIFY2 leaves the test at once, so the lines after the macro
// may rely on a usable database.
#define REPORTS_COMPANY(var)                                                                       \
    if (testsupport::backend() == testsupport::Backend::Postgres)                                  \
        ZOLVO_REQUIRE_SERVER();                                                                    \
    Company var;                                                                                   \
    QVERIFY2(var.ready(), "cannot create the test database")

namespace {

// Accepts every criteria dialog as it stands.
int acceptAll(QDialog& d)
{
    // No event loop runs here: accept() just sets the result to QDialog::Accepted, so a test never
    // waits for a user. The criteria the dialog was filled with therefore come back unchanged.
    d.accept();
    return d.result();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with the suffix _data supplies the
// rows for the slot of the same name. Each test builds its own Company, so rows, rights and
// criteria changed in one are not seen by the next.
class TestReportData : public QObject {
    Q_OBJECT

private slots:
    void documentLists_data()
    {
        // The values streamed into a row must follow the order and types of these columns. An
        // empty balanceField means that the list may offer neither spelling of the balance field.
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("balanceField");
        // The period includes its first and last day; the invoice whose customer is gone and
        // the documents of February and April are not listed.
        QTest::newRow("invoices") << "DL-Invoices" << QStringList{"IN1001", "IN1002"}
                                  << "Tot.Bal.Due";
        QTest::newRow("credit notes") << "DL-CreditNotes" << QStringList{"CN1001"} << "Tot.Bal.Due";
        QTest::newRow("debit notes") << "DL-DebitNotes" << QStringList{"DN1001"} << "Tot.Bal.Due";
        QTest::newRow("quotations") << "DL-Quotations" << QStringList{"QT1001"} << "TotBalDue";
        QTest::newRow("purchase orders") << "DL-PurchaseOrders" << QStringList{"PO1001"} << "";
        // A list without rows must still describe its fields, because documentLists() checks the
        // field names for this row too.
        QTest::newRow("no documents") << "DL-DeliveryOrder" << QStringList{} << "";
    }

    void documentLists()
    {
        QFETCH(QString, userName);
        QFETCH(QStringList, numbers);
        QFETCH(QString, balanceField);
        REPORTS_COMPANY(c);
        QCOMPARE(c.texts(userName, "DocNo"), numbers);
        const QStringList fields = c.reports->DataSource(userName)->displayNames();
        QVERIFY(fields.contains("Tot.Bef.Tax"));
        QVERIFY(fields.contains("Recipient Name"));
        // Compares two booleans, so it checks both ways: the invoice list must have the second tax
        // total and the other lists must not.
        QCOMPARE(fields.contains("Tot.Tax2"), userName == "DL-Invoices");
        // At most one spelling may be present. For quotations balanceField is "TotBalDue", so the
        // first pass expects contains("Tot.Bal.Due") to be false and the second expects
        // contains("TotBalDue") to be true.
        for (const char* f : {"Tot.Bal.Due", "TotBalDue"})
            QCOMPARE(fields.contains(f), balanceField == QLatin1String(f));
    }

    void invoiceListValues()
    {
        REPORTS_COMPANY(c);
        QCOMPARE(c.texts("DL-Invoices", "Recipient Name"),
                 (QStringList{"Acme Trading", "beta stores"}));
        QCOMPARE(c.texts("DL-Invoices", "DocType"), (QStringList{"Invoice", "Invoice"}));
        // 110.00 less 49.995 received is 60.005, owed to the cent away from zero; nothing
        // received owes the whole.
        const QVariantList due = c.column("DL-Invoices", "Tot.Bal.Due");
        // QCOMPARE allows doubles only a tiny relative difference, so neither the unrounded 60.005
        // nor a 60.00 rounded the other way would pass.
        QCOMPARE(due.at(0).toDouble(), 60.01);
        QCOMPARE(due.at(1).toDouble(), 200.0);
        QCOMPARE(c.texts("DL-Quotations", "Status"), QStringList{"Open"});
    }

    void customListAsksForItsType()
    {
        REPORTS_COMPANY(c);
        // The type is marked as custom and has the ID 100, which the callback below returns as the
        // user's choice.
        c.f.module->dbMainSession().execute(
            "INSERT INTO \"DocTypes\" (\"ID\", \"Name\", \"IsCustom\") VALUES (100, 'Warranty', ?)",
            {true});
        c.f.module->dbMainSession().execute(
            "INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", \"DocDate\", "
            "\"CustomerID\", \"HeaderText\") VALUES ('W1', 100, 'WA1', ?, 'C1', 'Cover')",
            {QDate(2023, 3, 2)});
        int asked = 0;
        // Plays a user who gives up the first time and picks type 100 from then on; -1 stands for
        // no choice. The lambda holds asked by reference, so it is good only while this test runs.
        c.reports->SelectCustomDocType = [&asked] {
            ++asked;
            return asked == 1 ? -1 : 100;
        };
        report::DataSource* custom = c.reports->DataSource("DL-Custom");
        // The first question is answered with -1, which must surface as Cancelled and leave the
        // dataset closed rather than open and empty.
        QVERIFY_THROWS_EXCEPTION(report::Cancelled, custom->openForReport());
        QVERIFY(!custom->isOpen());
        // Opening again has to ask again. A choice remembered from the cancelled attempt would not
        // find WA1.
        QCOMPARE(c.texts("DL-Custom", "DocNo"), QStringList{"WA1"});
        QCOMPARE(c.texts("DL-Custom", "Subject"), QStringList{"Cover"});
        QVERIFY(!custom->closeAfterReport());
    }

    void masterLists()
    {
        REPORTS_COMPANY(c);
        QCOMPARE(c.texts("L-Customers", "Name"), (QStringList{"Acme Trading", "beta stores"}));
        // The second customer has no salesman and must still be listed, with empty text in the
        // salesman's fields. A join that dropped unmatched rows would lose "beta stores".
        QCOMPARE(c.texts("L-Customers", "Salesman"), (QStringList{"Sam Seller", ""}));
        // ID_1 goes with the salesman, not with the customer: it is S1 beside Sam Seller and empty
        // where there is no salesman.
        QCOMPARE(c.texts("L-Customers", "ID_1"), (QStringList{"S1", ""}));
        QCOMPARE(c.texts("L-Customers", "MainContactName"), (QStringList{"Ann", ""}));
        QCOMPARE(c.texts("L-Vendors", "Name"), QStringList{"Vendor Supplies"});
        QCOMPARE(c.texts("L-Jobs", "JobNo"), QStringList{"JB1001"});
        QCOMPARE(c.texts("L-Jobs", "CustomerName"), QStringList{"Acme Trading"});
        QCOMPARE(c.texts("L-SalesPerson", "Name"), QStringList{"Sam Seller"});
        QCOMPARE(c.texts("L-Users", "UserName"), QStringList{testsupport::kOwnerName});
        // Any field named here can be placed on a layout, so the password column must not be among
        // them.
        QVERIFY(!c.reports->DataSource("L-Users")->displayNames().contains("Password"));
    }

    void ownCompanyAndHeaderNames()
    {
        REPORTS_COMPANY(c);
        const QStringList company = c.reports->DataSource("Own Company")->displayNames();
        // Saved layouts refer to fields by these display names, so a changed name would break
        // them. The second argument of QVERIFY2 puts the field at fault into the failure message.
        for (const char* f : {"Name", "Tax Reg#", "Letter head", "BaseCurrSym", "DateFormat"})
            QVERIFY2(company.contains(f), f);
        for (const char* f : {"TaxRegistrationNo", "CompanyID", "Address1"})
            QVERIFY2(!company.contains(f), f);
        // Each call hands the header dataset to a callback that sets one value. The second call
        // must leave what the first one wrote, which is why ProductName is read only after
        // PageBreak is set.
        c.reports->WriteReportData(
            [](db::Dataset& d) { d.setValue("ProductName", QStringLiteral("Zolvo 13")); });
        c.reports->WriteReportData([](db::Dataset& d) { d.setValue("PageBreak", true); });
        QCOMPARE(c.texts("ReportData", "ProductName"), QStringList{"Zolvo 13"});
        // The header outlives the module for the rest of the run.
        TdmodReports::Free();
        QVERIFY(!TdmodReports::Instance());
        // Free() destroyed the module c.reports pointed to, so the pointer must be replaced before
        // the fixture's helpers are used again.
        c.reports = &TdmodReports::Create(*c.f.module, *c.f.main);
        QCOMPARE(c.column("ReportData", "PageBreak"), QVariantList{true});
        TdmodReports::Free();
        TdmodReports::Free(); // a second window freeing it finds it gone
        // Leaves c.reports pointing at a live module when the company is torn down.
        c.reports = &TdmodReports::Create(*c.f.module, *c.f.main);
    }

    void designedLayoutIsStoredInItsReport()
    {
        REPORTS_COMPANY(c);
        db::Session& s = c.f.module->dbMainSession();
        // Two reports of the same group, so that a save which went by the group or by the first
        // row would show up in the wrong record.
        s.execute(
            "INSERT INTO \"RptDetail\" (\"MainID\", \"ID\", \"Name\") VALUES (100, 'R1', 'A')");
        s.execute(
            "INSERT INTO \"RptDetail\" (\"MainID\", \"ID\", \"Name\") VALUES (100, 'R2', 'B')");
        db::Query reports(s);
        // The order by ID makes last() land on R2, the record the layout must go to.
        reports.setSql("SELECT * FROM \"RptDetail\" ORDER BY \"ID\"");
        reports.open();
        reports.last();
        report::Engine engine;
        engine.layout().name = QStringLiteral("Designed");
        c.reports->SaveDesignedLayout(reports, engine);
        // Compares byte for byte with the engine's own output, so the layout must pass through the
        // database column unaltered on both engines.
        QCOMPARE(s.selectValue("SELECT \"LayoutData\" FROM \"RptDetail\" WHERE \"ID\" = 'R2'")
                     .toByteArray(),
                 engine.saveToData());
        // R1 must still be NULL, which shows that the save touched the current record alone.
        QVERIFY(
            s.selectValue("SELECT \"LayoutData\" FROM \"RptDetail\" WHERE \"ID\" = 'R1'").isNull());
    }

    void inventorySelections_data()
    {
        // Selection 0 takes all items, 1 those of a sub group and 2 those that match the prefix
        // and words. "items" is what the inventory list shows; "moved" is what the movements show,
        // with an item repeated for each movement, so BOLT-10 comes twice and ZZ-1 not at all.
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("moved");
        // Items without a group come first; letter case never matters, and an empty text asks
        // for nothing, so an item without a description is still found by its product ID.
        QTest::newRow("all") << 0 << ""
                             << ""
                             << "" << 0 << QStringList{"ZZ-1",  "BOLT-10", "bolt-20",
                                                       "NUT%5", "O'BRIEN", "PAINT-1"}
                             << QStringList{"BOLT-10", "BOLT-10", "bolt-20", "NUT%5", "PAINT-1"};
        // Sort order 1 works inside the groups and does not mix them: ZZ-1, without a group, stays
        // first, then the bolts change places, and in G2 the item without a description, PAINT-1,
        // moves to the front.
        QTest::newRow("all by description")
            << 0 << ""
            << ""
            << "" << 1 << QStringList{"ZZ-1", "bolt-20", "BOLT-10", "PAINT-1", "NUT%5", "O'BRIEN"}
            << QStringList{"bolt-20", "BOLT-10", "BOLT-10", "PAINT-1", "NUT%5"};
        QTest::newRow("sub group") << 1 << "G2"
                                   << ""
                                   << "" << 0 << QStringList{"NUT%5", "O'BRIEN", "PAINT-1"}
                                   << QStringList{"NUT%5", "PAINT-1"};
        QTest::newRow("lower-case prefix") << 2 << ""
                                           << "bolt"
                                           << "" << 0 << QStringList{"BOLT-10", "bolt-20"}
                                           << QStringList{"BOLT-10", "BOLT-10", "bolt-20"};
        // The words are looked for in the description, and here the upper-case text must also find
        // bolt-20.
        QTest::newRow("upper-case words") << 2 << ""
                                          << ""
                                          << "BOLT" << 0 << QStringList{"BOLT-10", "bolt-20"}
                                          << QStringList{"BOLT-10", "BOLT-10", "bolt-20"};
        QTest::newRow("no description")
            << 2 << ""
            << "paint"
            << "" << 0 << QStringList{"PAINT-1"} << QStringList{"PAINT-1"};
        // Taken as a wildcard, the percent sign would match all six items. As plain text it
        // matches none, since no product ID begins with it.
        QTest::newRow("percent is text") << 2 << ""
                                         << "%"
                                         << "" << 0 << QStringList{} << QStringList{};
        QTest::newRow("percent in prefix")
            << 2 << ""
            << "nut%"
            << "" << 0 << QStringList{"NUT%5"} << QStringList{"NUT%5"};
        QTest::newRow("percent in words")
            << 2 << ""
            << ""
            << "5%" << 0 << QStringList{"NUT%5"} << QStringList{"NUT%5"};
        // Apostrophes in both texts must reach the database as data, because one placed straight
        // into a statement would end the string literal there. The item has no movement in the
        // period, so the second list is empty.
        QTest::newRow("quote") << 2 << ""
                               << "o'b"
                               << "'RED'" << 0 << QStringList{"O'BRIEN"} << QStringList{};
        // In an SQL LIKE pattern an underscore stands for any one character, so left as it is
        // "bolt_" would match BOLT-10 and bolt-20 through the hyphen.
        QTest::newRow("underscore is text") << 2 << ""
                                            << "bolt_"
                                            << "" << 0 << QStringList{} << QStringList{};
    }

    void inventorySelections()
    {
        QFETCH(int, selection);
        QFETCH(QString, group);
        QFETCH(QString, prefix);
        QFETCH(QString, words);
        QFETCH(int, sort);
        QFETCH(QStringList, items);
        QFETCH(QStringList, moved);
        REPORTS_COMPANY(c);
        // A reference to the criteria the dialogs work on, not a copy, so the assignments below
        // take effect without being handed back.
        TReportCriteria& k = c.criteria();
        k.InvtSelection = static_cast<quint8>(selection);
        k.SubGroupID = group;
        k.ProductIDPrefix = prefix;
        k.DescriptionText = words;
        k.SortOrder = static_cast<qint16>(sort);
        c.reports->ExecDialog = acceptAll;
        // The same criteria serve both sources. If the two applied the selection or the order
        // differently, one of these comparisons would fail.
        QCOMPARE(c.texts("Invt-List", "ProductID"), items);
        QCOMPARE(c.texts("StkMvt-ByItem", "ProductID"), moved);
    }

    void inventoryValues()
    {
        REPORTS_COMPANY(c);
        c.reports->ExecDialog = acceptAll;
        // Prefix ZZ narrows the list to ZZ-1, the item without a group, so value(0) below is
        // certain to be its row.
        c.criteria().InvtSelection = 2;
        c.criteria().ProductIDPrefix = "ZZ";
        c.criteria().DescriptionText.clear();
        // 12.345 with 10% tax: 1.2345 of tax to the cent is 1.23.
        QCOMPARE(c.column("Invt-List", "PriceIncTax").value(0).toDouble(), 13.575);
        QCOMPARE(c.column("Invt-List", "TaxRateLUP").value(0).toDouble(), 10.0);
        QCOMPARE(c.texts("Invt-List", "SubGrpName"), QStringList{""});
        // Closes the list that was read with the ZZ criteria, so that the next reading is made
        // with those of sub group G2.
        c.reports->CloseAllQueries();
        c.criteria().InvtSelection = 1;
        c.criteria().SubGroupID = "G2";
        // Stock value counts only stock on hand.
        QCOMPARE(c.column("Invt-List", "StockValueCost"), (QVariantList{8.0, 0.0, 1.0}));
        QCOMPARE(c.column("Invt-List", "StockValueSales"), (QVariantList{10.0, 0.0, 2.0}));
        QCOMPARE(c.texts("Invt-List", "SubGrpName"), (QStringList{"Paints", "Paints", "Paints"}));
    }

    void costNeedsTheCostRight()
    {
        REPORTS_COMPANY(c);
        c.reports->ExecDialog = acceptAll;
        c.criteria().InvtSelection = 1;
        c.criteria().SubGroupID = "G1";
        c.setPermission("PidInventoryCost", 0);
        // Without the right the cost fields stay in the dataset but hold null, so a layout that
        // uses them still finds them. The same goes for the stock value at cost and the cost in
        // the movements, from which the price could otherwise be read.
        for (const QVariant& v : c.column("Invt-List", "CostPrice"))
            QVERIFY(v.isNull());
        for (const QVariant& v : c.column("Invt-List", "StockValueCost"))
            QVERIFY(v.isNull());
        for (const QVariant& v : c.column("StkMvt-ByItem", "CostPrice"))
            QVERIFY(v.isNull());
        // Selling prices are not covered by the cost right. This also proves that the inventory
        // list had two rows, so its loops above did check values.
        QCOMPARE(c.column("Invt-List", "SellingPrice"), (QVariantList{1.0, 3.0}));
        // The rows already read hold null costs, so the list must be opened afresh after the right
        // is given.
        c.reports->CloseAllQueries();
        c.setPermission("PidInventoryCost", 50);
        QCOMPARE(c.column("Invt-List", "CostPrice"), (QVariantList{0.5, 2.0}));
    }

    void userListNeedsTheUsersRight()
    {
        REPORTS_COMPANY(c);
        c.setPermission("PidUsers", 0);
        // QFAIL records the failure and returns from the test without throwing, so the catch below
        // sees just the refusal raised on opening.
        try {
            c.column("L-Users", "UserName");
            QFAIL("the user list opened without the right");
        } catch (const report::Error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("You do not have permissions to access this data"));
        }
        // The refusal must come before the dataset is open, or the user rows would be there for a
        // later reader.
        QVERIFY(!c.reports->DataSource("L-Users")->isOpen());
    }

    void stockMovementsByItem()
    {
        REPORTS_COMPANY(c);
        c.reports->ExecDialog = acceptAll;
        c.criteria().InvtSelection = 0;
        // In for credit notes and stock receipts with the amount as it is, out for invoices and
        // debit notes with the amount negated; a line without an item, a purchase order and a
        // line of April are left out.
        QCOMPARE(c.texts("StkMvt-ByItem", "RefNo"),
                 (QStringList{"IN1001", "CN1001", "DN1001", "SR1001", "IN1002"}));
        // The side that does not apply is null, not zero, so a layout prints it blank. The rows
        // follow the product IDs: two of BOLT-10, then bolt-20, NUT%5 and PAINT-1.
        QCOMPARE(c.column("StkMvt-ByItem", "QtyIn"),
                 (QVariantList{QVariant(), 2.0, QVariant(), 5.0, QVariant()}));
        QCOMPARE(c.column("StkMvt-ByItem", "QtyOut"),
                 (QVariantList{10.0, QVariant(), 1.0, QVariant(), 4.0}));
        QCOMPARE(c.column("StkMvt-ByItem", "Amount"), (QVariantList{-10.0, 2.0, -3.0, 25.0, -8.0}));
        // The recipient may be a customer or a vendor: the stock receipt SR1001 takes its name
        // from the vendors, the other rows from the customers.
        QCOMPARE(c.texts("StkMvt-ByItem", "RecipientName"),
                 (QStringList{"Acme Trading", "Acme Trading", "beta stores", "Vendor Supplies",
                              "beta stores"}));
        QCOMPARE(c.texts("StkMvt-ByItem", "Image").value(0), QStringLiteral("No Image"));
        // The header dataset must carry the sentence that describes the selection, since layouts
        // print it from there.
        QCOMPARE(c.reports->tblReportData.value("RecordsExtracted").toString(),
                 QStringLiteral("All Inventory Items"));
    }

    void stockMovementsByRecipient_data()
    {
        // The number is an index into the buttons array of the test below, so both must keep the
        // same order. The choices 0 and 1 leave "selected" empty, because no recipient is picked
        // for them.
        QTest::addColumn<int>("choice"); // the radio button of "Report Options"
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("all customers")
            << 0 << "" << QStringList{"IN1001", "CN1001", "DN1001", "IN1002"};
        QTest::newRow("all vendors") << 1 << "" << QStringList{"SR1001"};
        QTest::newRow("a vendor") << 2 << "V1" << QStringList{"SR1001"};
        QTest::newRow("a customer") << 2 << "C2" << QStringList{"DN1001", "IN1002"};
    }

    void stockMovementsByRecipient()
    {
        QFETCH(int, choice);
        QFETCH(QString, selected);
        QFETCH(QStringList, numbers);
        REPORTS_COMPANY(c);
        c.reports->ExecDialog = [&](QDialog& d) {
            // The cast is unchecked and holds because the movements by recipient ask through this
            // dialog. Using the callback with another source would make it invalid.
            auto& dialog = static_cast<TdlgSelRecipient&>(d);
            QRadioButton* const buttons[] = {dialog.findChild<QRadioButton*>("rbAllCustomers"),
                                             dialog.findChild<QRadioButton*>("rbAllVendors"),
                                             dialog.findChild<QRadioButton*>("rbSelected")};
            // click() sends the signals a user's click would, so the dialog's own handlers run.
            buttons[choice]->click();
            if (!selected.isEmpty()) {
                auto* combo = dialog.findChild<QComboBox*>("dblkupRecipients");
                // The entry is found by the recipient's ID kept in UserRole, not by its shown
                // name. An unknown ID gives -1, which leaves nothing selected.
                combo->setCurrentIndex(combo->findData(selected, Qt::UserRole));
            }
            // Goes through the OK button instead of accept(), so that the dialog takes over what
            // was chosen before it closes.
            dialog.btnOK->click();
            return d.result();
        };
        QCOMPARE(c.texts("StkMvt-ByCustVend", "RefNo"), numbers);
        QCOMPARE(c.reports->DataSource("StkMvt-ByCustVend")->displayNames().value(0),
                 QStringLiteral("CreatedID"));
    }

    void cancelStopsTheReportAndKeepsTheCriteria()
    {
        REPORTS_COMPANY(c);
        c.criteria().InvtSelection = 1;
        c.criteria().SubGroupID = "G1";
        c.criteria().ExtractionText = "Sub Group : Hardware";
        // A copy, because criteria() returns a reference that would follow any change the dialogs
        // made.
        const TReportCriteria before = c.criteria();
        c.reports->ExecDialog = [](QDialog& d) {
            // What the user changed before Cancel is not kept.
            if (auto* all = d.findChild<QRadioButton*>("rbAll"))
                all->click();
            d.reject();
            return d.result();
        };
        for (const char* name : {"Invt-List", "StkMvt-ByItem", "StkMvt-ByCustVend"}) {
            try {
                // All three sources must turn a rejected dialog into Cancelled. If one opened
                // instead, QFAIL would report its name.
                c.reports->DataSource(name)->openForReport();
                QFAIL(name);
            } catch (const report::Cancelled& e) {
                QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Report Cancelled"));
            }
            QVERIFY(!c.reports->DataSource(name)->isOpen());
        }
        QCOMPARE(c.criteria().InvtSelection, before.InvtSelection);
        QCOMPARE(c.criteria().SubGroupID, before.SubGroupID);
        QCOMPARE(c.criteria().RecipSelection, before.RecipSelection);
        QCOMPARE(c.criteria().ExtractionText, before.ExtractionText);
    }

    void noStaleExtractionText()
    {
        REPORTS_COMPANY(c);
        c.reports->ExecDialog = acceptAll;
        c.criteria().InvtSelection = 0;
        // Read for its side effect: opening the list asks for the criteria and sets the extraction
        // text checked next.
        c.column("Invt-List", "ProductID");
        QCOMPARE(c.criteria().ExtractionText, QStringLiteral("All Inventory Items"));
        // The next report, whose datasets ask nothing, prints no criteria line of the last.
        c.reports->CloseAllQueries();
        QVERIFY(!c.reports->DataSource("Invt-List")->isOpen());
        // The invoice list needs no criteria dialog, so nothing would overwrite an old text. It
        // must have been cleared with the queries, both in the criteria and in the report header.
        c.column("DL-Invoices", "DocNo");
        QCOMPARE(c.criteria().ExtractionText, QString());
        QCOMPARE(c.texts("ReportData", "RecordsExtracted"), QStringList{""});
    }
};

// Supplies main() with the application object the dialogs need. As the Q_OBJECT class is defined
// in this source file, its moc output has to be included after it.
QTEST_MAIN(TestReportData)
#include "tst_reportdata.moc"
