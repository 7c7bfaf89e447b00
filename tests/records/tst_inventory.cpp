// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Inventory items, sub groups and units of measure on both engines: defaults of a new item,
// the sub group of the find bar on Add, the product ID test, deletions refused while items or
// documents use a row or without Full rights, cost prices by the stored right, the item history,
// and picking an item into a document line from the keyboard.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/LookupComboBox.h"
#include "platform/ui/RecordView.h"
#include "records/UdgInventoryList.h"
#include "records/UdgInvtSubGrp.h"
#include "records/UdgUnitMeasure.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecords.h"
#include "tests/records/RecordsFixture.h"

using namespace recordstest;

// Exercises the item, sub group and unit windows together with the datasets they share through
// r.records. A test gets its own r from ZOLVO_RECORDS, puts in the few rows it needs, then acts
// through a window's actions, keys and fields or directly on a dataset. Results are read back from
// three places: the dataset, r.lastError() and a count in the database after the window has
// closed. Where a slot has a twin ending in _data, Qt Test runs it once per row of that twin.
// Rights and stored settings must be in place before a window is shown, and an expected question
// needs its answer queued before the action is triggered.
class TestInventory : public QObject {
    Q_OBJECT

private slots:
    void newItemDefaults_data()
    {
        QTest::addColumn<bool>("companyTaxes");
        QTest::addColumn<QList<int>>("taxes");
        // The order is TaxID, Tax2ID, PTaxID, PTax2ID, as the test collects them. Four different
        // numbers make a swapped pair visible, for example sales tax 2 landing in the purchase
        // column.
        QTest::newRow("company taxes, tax type 0") << true << QList<int>{1, 2, 3, 4};
        QTest::newRow("no company taxes") << false << QList<int>{0, 0, 0, 0};
    }
    void newItemDefaults()
    {
        QFETCH(bool, companyTaxes);
        QFETCH(QList<int>, taxes);
        ZOLVO_RECORDS(r);
        // The company row is changed before OpenCompany, so the defaults are already in the
        // database when the company is opened.
        if (companyTaxes)
            r.session().execute(QStringLiteral(
                "UPDATE \"Company\" SET \"TaxTypeID\" = 0, \"DefaultSalesTaxID\" = 1, "
                "\"DefaultSalesTax2ID\" = 2, \"DefaultPurcTaxID\" = 3, \"DefaultPurcTax2ID\" = 4"));
        else
            r.session().execute(QStringLiteral(
                "UPDATE \"Company\" SET \"DefaultSalesTaxID\" = NULL, \"DefaultSalesTax2ID\" = "
                "NULL, \"DefaultPurcTaxID\" = NULL, \"DefaultPurcTax2ID\" = NULL"));
        r.records->OpenCompany();
        r.records->ImportSubGroupID = QStringLiteral("G1");
        // The casts give the braced list one element type, so that both datasets can run through
        // the same checks.
        for (db::Dataset* d : {static_cast<db::Dataset*>(&r.records->qInvtList),
                               static_cast<db::Dataset*>(&r.records->qInvtListImport)}) {
            if (d == &r.records->qInvtList)
                r.openItems();
            else
                d->open();
            d->append();
            // The ID is there straight after append, before any field is set or the row is posted.
            QCOMPARE(d->value("ID").toString().size(), 12);
            const QList<int> got{d->value("TaxID").toInt(), d->value("Tax2ID").toInt(),
                                 d->value("PTaxID").toInt(), d->value("PTax2ID").toInt()};
            QCOMPARE(got, taxes);
            // toInt turns an invalid QVariant into 0 too, so the row without company taxes would
            // pass the comparison above with no value at all. This check rules that out.
            QCOMPARE(d->value("TaxID").isValid(), true);
            QCOMPARE(d->value("NonStockItem").toBool(), false);
            // Only the import dataset takes its sub group from ImportSubGroupID. The list has no
            // window and no find bar here, so its new item starts without one.
            QCOMPARE(d->value("SubGrpID").toString(),
                     d == &r.records->qInvtList ? QString() : QStringLiteral("G1"));
            // Drops the appended row, so that nothing is stored and no half-filled row stays in
            // edit.
            d->cancel();
        }
    }

    void subGroupOfTheFindBarOnAdd_data()
    {
        QTest::addColumn<QString>("group");
        // The empty group stands for the untouched find bar: the test then skips the choice and
        // expects the new item to have no sub group.
        QTest::newRow("all") << "";
        QTest::newRow("a sub group") << "G2";
    }
    void subGroupOfTheFindBarOnAdd()
    {
        QFETCH(QString, group);
        ZOLVO_RECORDS(r);
        r.addGroup("G1", "Bolts");
        r.addGroup("G2", "Nuts");
        r.addItem("I1", "B-1", "G1");
        r.addItem("I2", "N-1", "G2");
        TdgInventoryList w(*r.records, TInventoryMode::Normal);
        w.Permissions = dpmFull;
        showOffscreen(w);
        QCOMPARE(w.cbxSubGroup->itemText(0), QStringLiteral("***All***"));
        // The entry for all groups plus G1 and G2.
        QCOMPARE(w.cbxSubGroup->count(), 3);
        if (!group.isEmpty()) {
            // Choosing a sub group filters at once.
            w.cbxSubGroup->setCurrentIndex(w.cbxSubGroup->findData(group));
            // Of the two items only I2 is in G2, so the filter has to leave one row.
            QCOMPARE(r.records->qInvtList.recordCount(), 1);
            QVERIFY(w.aShowAll->isEnabled());
        }
        w.aAdd->trigger();
        QCOMPARE(r.lastError(), QString());
        QCOMPARE(r.records->qInvtList.value("SubGrpID").toString(), group);
        r.records->qInvtList.setValue("ProductID", "NEW-1");
        // The test never posts the new row itself, so closing the window has to store it.
        // Otherwise the count below would be 0.
        w.close();
        // coalesce turns a NULL sub group into an empty string, so the row for all groups matches
        // whether the column was stored as NULL or as empty.
        QCOMPARE(r.count("SELECT count(*) FROM \"InvtList\" WHERE \"ProductID\" = 'NEW-1' AND "
                         "coalesce(\"SubGrpID\", '') = ?",
                         {group}),
                 1);
    }

    void productIDTest_data()
    {
        QTest::addColumn<bool>("check");
        QTest::addColumn<bool>("editOwn");
        QTest::addColumn<QString>("productID");
        QTest::addColumn<bool>("refused");
        // Stored: I1 "ab-1", I2 "Öl-10".
        QTest::newRow("other case") << true << false << "AB-1" << true;
        // Folding case for ASCII letters alone would treat Ö and ö as different and let this ID
        // through.
        QTest::newRow("other case beyond ASCII")
            << true << false << QStringLiteral("öL-10") << true;
        // The row being edited must not count as its own duplicate: I1 holds "ab-1" and may become
        // "AB-1", while a new item with the same ID is refused.
        QTest::newRow("own ID re-cased") << true << true << "AB-1" << false;
        QTest::newRow("own ID again") << true << true << "ab-1" << false;
        // In an SQL LIKE pattern the underscore matches any one character, so "a_-1" would hit the
        // stored "ab-1". The ID has to be compared as plain text.
        QTest::newRow("a wildcard is a letter") << true << false << "a_-1" << false;
        QTest::newRow("test off") << false << false << "AB-1" << false;
    }
    void productIDTest()
    {
        QFETCH(bool, check);
        QFETCH(bool, editOwn);
        QFETCH(QString, productID);
        QFETCH(bool, refused);
        ZOLVO_RECORDS(r);
        r.addItem("I1", "ab-1");
        r.addItem("I2", QStringLiteral("Öl-10"));
        r.openItems();
        r.records->CheckProductIDs = check;
        db::Query& d = r.records->qInvtList;
        if (editOwn) {
            QVERIFY(d.locate({"ID"}, {"I1"}));
            d.edit();
        } else {
            d.append();
        }
        // The refusal comes from setting the field, not from posting the row. The message repeats
        // the ID as typed, not as stored: "AB-1", although the table holds "ab-1".
        QCOMPARE(errorOf([&] { d.setValue("ProductID", productID); }),
                 refused ? QStringLiteral("ProductID (%1) is already in use").arg(productID)
                         : QString());
    }

    void deleteItem_data()
    {
        QTest::addColumn<int>("usedOnType");
        QTest::newRow("unused") << 0;
        QTest::newRow("on a purchase order line") << 8;
        QTest::newRow("on a quotation line") << 5;
    }
    void deleteItem()
    {
        QFETCH(int, usedOnType);
        ZOLVO_RECORDS(r);
        r.addItem("I1", "P-1");
        if (usedOnType)
            r.session().execute(QStringLiteral("INSERT INTO \"DocDet\" (\"ID\", \"MainID\", "
                                               "\"InvtItemID\") VALUES ('L1', 'D1', 'I1')"));
        TdgInventoryList w(*r.records, TInventoryMode::Normal);
        // Rights to change are enough for deleting an item, unlike sub groups and units, where the
        // tests below expect full rights.
        w.Permissions = dpmChange;
        showOffscreen(w);
        // The question is put in the refused cases too, so an answer is queued for each row.
        r.company.prompt.answer(ui::Answer::Yes);
        w.aDelete->trigger();
        QCOMPARE(r.company.prompt.asked.last(),
                 QStringLiteral("Delete the selected Inventory item ?"));
        QCOMPARE(r.lastError(),
                 usedOnType
                     ? QStringLiteral(
                           "Cannot delete. There are documents with this inventory item in use")
                     : QString());
        w.close();
        QCOMPARE(r.count("SELECT count(*) FROM \"InvtList\""), usedOnType ? 1 : 0);
    }

    void deleteSubGroup_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("used");
        // Tells whether the question is reached. Missing rights are refused without asking,
        // whereas a sub group in use is refused although the user was asked and said yes.
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("message");
        QTest::newRow("below full")
            << 4 << false << false
            << "You need full permissions to Inventory list to delete an Inventory Subgroup";
        QTest::newRow("used")
            << 5 << true << true
            << "Cannot delete. There are inventory items with this subgroup in use";
        QTest::newRow("unused") << 5 << false << true << "";
    }
    void deleteSubGroup()
    {
        QFETCH(int, level);
        QFETCH(bool, used);
        QFETCH(bool, asked);
        QFETCH(QString, message);
        ZOLVO_RECORDS(r);
        r.addGroup("G1", "Bolts");
        if (used)
            r.addItem("I1", "B-1", "G1");
        TdgInvtSubGrp w(*r.records);
        w.Permissions = TDBPerm(level);
        showOffscreen(w);
        screenshot(w, QStringLiteral("subgroups-%1").arg(level));
        // An answer is queued only where the question is expected.
        if (asked)
            r.company.prompt.answer(ui::Answer::Yes);
        w.aDelete->trigger();
        QCOMPARE(r.company.prompt.asked.contains("Delete the selected Inventory Subgroup?"), asked);
        QCOMPARE(r.lastError(), message);
        w.close();
        // An empty message means the deletion went through, so the only sub group is gone. With a
        // message it must still be there.
        QCOMPARE(r.count("SELECT count(*) FROM \"InvSGrp\""), message.isEmpty() ? 0 : 1);
    }

    void deleteUnit_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("message");
        QTest::newRow("below full")
            << 4 << "You need full permissions to Inventory list to delete a Unit Of Measure item";
        QTest::newRow("full, unit in use") << 5 << "";
    }
    // Unlike a sub group, a unit may be deleted while an item uses it. The item carries the unit
    // as text in its UM column, so it keeps 'Ea' after the row in UnitMeasure has gone.
    void deleteUnit()
    {
        QFETCH(int, level);
        QFETCH(QString, message);
        ZOLVO_RECORDS(r);
        r.session().execute(QStringLiteral(
            "INSERT INTO \"UnitMeasure\" (\"ID\", \"UnitMeasure\") VALUES ('U1', 'Ea')"));
        // The item gets the unit 'Ea' from addItem, which the last count of this test relies on.
        r.addItem("I1", "B-1");
        TdgUnitMeasure w(*r.records);
        w.Permissions = TDBPerm(level);
        showOffscreen(w);
        QVERIFY(!w.pnlFind->isVisible());
        QCOMPARE(w.PageControl1->count(), 1);
        screenshot(w, QStringLiteral("units-%1").arg(level));
        if (message.isEmpty())
            r.company.prompt.answer(ui::Answer::Yes);
        w.aDelete->trigger();
        QCOMPARE(r.lastError(), message);
        w.close();
        QCOMPARE(r.count("SELECT count(*) FROM \"UnitMeasure\""), message.isEmpty() ? 0 : 1);
        QCOMPARE(r.count("SELECT count(*) FROM \"InvtList\" WHERE \"UM\" = 'Ea'"), 1);
    }

    void costPriceByStoredRight_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("shown");
        QTest::newRow("0") << QVariant(0) << false;
        // An invalid QVariant is bound as NULL. A right that was never stored shows the cost
        // price, and only a stored 0 hides it.
        QTest::newRow("empty") << QVariant() << true;
        QTest::newRow("read only") << QVariant(10) << true;
    }
    void costPriceByStoredRight()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, shown);
        ZOLVO_RECORDS(r);
        r.addItem("I1", "B-1");
        r.session().execute(QStringLiteral("UPDATE \"User\" SET \"PidInventoryCost\" = ?"),
                            {stored});
        // Reads the user row again, as the update went past the dataset. This has to happen before
        // the window is built, or it could go by the old right.
        r.company.module->qCurUser.refresh();
        TdgInventoryList w(*r.records, TInventoryMode::Normal);
        w.Permissions = dpmFull;
        showOffscreen(w);
        // Without the right the editor is not there at all, rather than merely disabled. The two
        // checks after it make sure that the neighbouring fields are not lost along with it.
        QCOMPARE(w.rvpMain->editor("CostPrice") != nullptr, shown);
        QVERIFY(w.rvpMain->editor("SellingPrice"));
        QVERIFY(w.rvpMain->editor("QtyOnHand"));
        w.close();
    }

    void itemHistory()
    {
        ZOLVO_RECORDS(r);
        r.addItem("I1", "B-1");
        r.addItem("I2", "B-2");
        db::Session& s = r.session();
        s.execute(QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\") VALUES "
                                 "('C1', 1, 'Alpha'), ('C2', 1, 'Beta'), ('V1', 2, 'Vend')"));
        s.execute(QStringLiteral(
            "INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", \"DocDate\", "
            "\"CustomerID\") VALUES ('D1', 1, 'INV1000', '2026-01-05', 'C1'), ('D2', 1, "
            "'INV1001', '2026-02-05', 'C2'), ('D3', 8, 'PO1000', '2026-03-05', 'V1')"));
        // I1 is on three documents, two for customers and one for a vendor. L4 puts I2 on the same
        // purchase order, so a history that ignored the item would find four lines.
        s.execute(QStringLiteral(
            "INSERT INTO \"DocDet\" (\"ID\", \"MainID\", \"InvtItemID\", \"Qty\") VALUES ('L1', "
            "'D1', 'I1', 1), ('L2', 'D2', 'I1', 2), ('L3', 'D3', 'I1', 3), ('L4', 'D3', 'I2', 4)"));
        TdgInventoryList w(*r.records, TInventoryMode::History);
        w.Permissions = dpmFull;
        showOffscreen(w);
        QCOMPARE(w.PageControl1->currentWidget(), w.tshtHistory);
        QCOMPARE(w.lblHistoryItem->text(), QStringLiteral("B-1 | Item B-1"));
        // Opening in history mode selects the tab and names the current item, but nothing is
        // listed until the view button is clicked.
        QCOMPARE(w.lblHistoryCount->text(), QStringLiteral("Records Found : 0"));
        w.btnViewHistory->click();
        QCOMPARE(r.lastError(), QString());
        db::Query& h = r.records->qHistory;
        QStringList docs;
        // DocNo is trimmed so that padding in the column does not affect the comparison.
        for (h.first(); !h.eof(); h.next())
            docs << h.value("DocNo").toString().trimmed() + "/" +
                        h.value("RecipientName").toString();
        // Newest document first: the March order, then the February and January invoices.
        // Customers and vendors are mixed as long as no kind of recipient is chosen.
        QCOMPARE(docs, (QStringList{"PO1000/Vend", "INV1001/Beta", "INV1000/Alpha"}));
        QCOMPARE(w.lblHistoryCount->text(), QStringLiteral("Records Found : 3"));
        screenshot(w, QStringLiteral("inventory-history"));
        // A customer's history with no customer picked lists nothing.
        w.rbtnCustomer->click();
        QVERIFY(w.lkupHistoryRecipient->isEnabled());
        w.btnViewHistory->click();
        QCOMPARE(w.lblHistoryCount->text(), QStringLiteral("Records Found : 0"));
        w.lkupHistoryRecipient->match("Beta");
        w.btnViewHistory->click();
        // Beta has only INV1001, so one of the three lines is left.
        QCOMPARE(w.lblHistoryCount->text(), QStringLiteral("Records Found : 1"));
        // Another item: the history goes.
        w.aNext->trigger();
        QCOMPARE(w.lblHistoryCount->text(), QStringLiteral("Records Found : 0"));
        // The history query is closed and not just emptied, so no rows of the previous item can be
        // read from it.
        QVERIFY(!h.isActive());
        w.close();
    }

    void pickerAddsTheItemWithTheKeyboard()
    {
        ZOLVO_RECORDS(r);
        r.company.seedDocumentTypes();
        r.addItem("I1", "A-1");
        r.addItem("I2", "B-2");
        // The document is started before the picker opens, so that Enter has something to add
        // lines to.
        r.docs->NewDocument(1);
        QWidget documentWindow;
        documentWindow.setGeometry(100, 80, 800, 600);
        documentWindow.show();
        // QPointer turns null once the window is destroyed, which the last check depends on. The
        // final argument is the ID of the item the picker has to start on.
        QPointer<TdgInventoryList> w =
            TdgInventoryList::ShowPicker(*r.records, &documentWindow, dpmFull, "I2");
        QVERIFY(w);
        QCOMPARE(w->grdList->toolTip(),
                 QStringLiteral("Double click or hit [Enter] key to add item to the document"));
        QCOMPARE(r.records->qInvtList.value("ID").toString(), QStringLiteral("I2"));
        w->grdList->setFocus();
        QTest::keyClick(w->grdList, Qt::Key_Return);
        QCOMPARE(r.lastError(), QString());
        db::Table& lines = r.docs->tDocDet;
        QCOMPARE(lines.recordCount(), 1);
        QCOMPARE(lines.value("InvtItemID").toString(), QStringLiteral("I2"));
        // The picker stays open after a pick, so a second item can follow. A-1 stands above B-2,
        // hence one step up reaches I1.
        QTest::keyClick(w->grdList, Qt::Key_Up);
        QTest::keyClick(w->grdList, Qt::Key_Return);
        QCOMPARE(lines.recordCount(), 2);
        QCOMPARE(lines.value("InvtItemID").toString(), QStringLiteral("I1"));
        // The picker does not block the document window and goes with it.
        QVERIFY(!w->isModal());
        w->close();
        // A deferred delete is normally carried out by the event loop, which does not run here, so
        // the pending one is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }

    void windowsOpenAgainOverTheirOpenDatasets()
    {
        ZOLVO_RECORDS(r);
        r.addItem("I1", "A-1");
        // Closing the window leaves qInvtList active. The second pass therefore builds a window
        // over a dataset that is already open and must show the same count.
        for (int i = 0; i < 2; ++i) {
            TdgInventoryList w(*r.records, TInventoryMode::Normal);
            w.Permissions = dpmFull;
            showOffscreen(w);
            QCOMPARE(w.StatusPanel(0), QStringLiteral("Records Found : 1"));
            w.close();
            QVERIFY(r.records->qInvtList.isActive());
        }
    }

    void listWidthColumnsAndFindChoiceKeptPerUser()
    {
        ZOLVO_RECORDS(r);
        r.addItem("I1", "A-1");
        r.records->Main = r.company.main.get();
        {
            // The inner block destroys the first window before the second is created, so what the
            // second one shows cannot come from the first still being alive.
            TdgInventoryList w(*r.records, TInventoryMode::Normal);
            w.Permissions = dpmFull;
            showOffscreen(w);
            // The starting values are checked first. They differ from the ones set below, so
            // finding 1 and 420 later proves they were kept.
            QCOMPARE(w.cbxFind->currentIndex(), 3);
            QCOMPARE(w.splitter->sizes().value(0), 315);
            w.cbxFind->setCurrentIndex(1);
            // The second size is what remains after the handle and the left pane. QSplitter
            // rescales sizes that do not add up to its width, and the left pane would then miss
            // 420. With a width of 1000 and a handle of 5, the rest is 575.
            w.splitter->setSizes({420, w.splitter->width() - w.splitter->handleWidth() - 420});
            w.grdList->setFieldWidth("Description", 333);
            w.close();
        }
        QVERIFY(QFile::exists(r.company.main->AppDataFolder() + "/InventorytListForm"));
        TdgInventoryList w(*r.records, TInventoryMode::Normal);
        w.Permissions = dpmFull;
        showOffscreen(w);
        QCOMPARE(w.cbxFind->currentIndex(), 1);
        QCOMPARE(w.splitter->sizes().value(0), 420);
        QCOMPARE(w.grdList->fieldWidth("Description"), 333);
        w.close();
    }

    // The counterpart of the picker test: a document is open here as well, so only the mode of the
    // window keeps Enter from adding a line.
    void normalModeEnterDoesNotAddLines()
    {
        ZOLVO_RECORDS(r);
        r.company.seedDocumentTypes();
        r.addItem("I1", "A-1");
        r.docs->NewDocument(1);
        TdgInventoryList w(*r.records, TInventoryMode::Normal);
        w.Permissions = dpmFull;
        showOffscreen(w);
        w.grdList->setFocus();
        QTest::keyClick(w.grdList, Qt::Key_Return);
        QCOMPARE(r.docs->tDocDet.recordCount(), 0);
        screenshot(w, QStringLiteral("inventory-main"));
        w.PageControl1->setCurrentWidget(w.tshtDetails);
        screenshot(w, QStringLiteral("inventory-details"));
        w.close();
    }
};

// Supplies main() with an application object and runs the slots of the class. The moc file has to
// be included below because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestInventory)
#include "tst_inventory.moc"
