// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Debtor, creditor and stock verification through its window on both engines, over one company
// that holds every kind of difference: what the log reports, what a fix writes (the rounded
// quantities), that a report writes nothing, and that a fix waits for the other users to leave.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "records/UdlgInventVerify.h"
#include "tests/records/RecordsFixture.h"
#include "tests/support/Mnemonics.h"

using namespace recordstest;

namespace {

// Checks the verification window by seeding one small company, pressing its Start button and
// comparing the log text and the database values before and after. The add helpers insert the rows
// that seed() arranges into matching and differing cases, and the counts and totals in the data
// tables depend on those exact figures. run() drives the window and hands back its log, while
// stored() reads the totals through a separate session, so a test can tell a logged difference
// from a written one. Further tests cover a second connected user and stock movements that have to
// be converted first.
void addDoc(Records& r, const QString& id, int type, const QString& no, const QVariant& received)
{
    r.session().execute(QStringLiteral("INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", "
                                       "\"DocDate\", \"TotReceived\") VALUES (?, ?, ?, ?, ?)"),
                        {id, type, no, QDate(2026, 3, 14), received});
}

// The table name goes into the statement text because SQL can't bind an identifier as a parameter,
// so pass a plain literal such as Receipt or Payment. mainID ties the entry to its document, whose
// entries are added up by the verification.
void addEntry(Records& r, const QString& table, const QString& mainID, const QString& id,
              double amount)
{
    r.session().execute(
        QStringLiteral("INSERT INTO \"%1\" (\"MainID\", \"ID\", \"Amount\") VALUES (?, ?, ?)")
            .arg(table),
        {mainID, id, amount});
}

// Quantities are entered as positive numbers for receipts and invoices alike; whether a line adds
// or takes away stock follows from the type of the document that mainID names.
void addLine(Records& r, const QString& mainID, const QString& id, const QString& item, double qty)
{
    r.session().execute(
        QStringLiteral("INSERT INTO \"DocDet\" (\"MainID\", \"ID\", \"InvtItemID\", "
                       "\"Qty\") VALUES (?, ?, ?, ?)"),
        {mainID, id, item, qty});
}

// The unit Ea and the description built from productID have to fit the expected log lines, such as
// "Item : B , Item B ,Ea". A null onHand is stored as null, which valueText() later keeps apart
// from 0.
void addItem(Records& r, const QString& id, const QString& productID, const QVariant& onHand,
             bool nonStock = false)
{
    r.session().execute(QStringLiteral("INSERT INTO \"InvtList\" (\"ID\", \"ProductID\", "
                                       "\"Description\", \"UM\", \"QtyOnHand\", \"NonStockItem\") "
                                       "VALUES (?, ?, ?, 'Ea', ?, ?)"),
                        {id, productID, QStringLiteral("Item ") + productID, onHand, nonStock});
}

// Every case of one company: documents with their receipts and payments, and items with the
// lines that move them.
void seed(Records& r)
{
    // The one debtor document that differs: 100 received against 90 stored, so the log shows
    // $10.00 and the fix writes 100.
    addDoc(r, "INV1", 1, "I1000", 90.0); // receipts 60 + 40
    addEntry(r, "Receipt", "INV1", "R1", 60.0);
    addEntry(r, "Receipt", "INV1", "R2", 40.0);
    addDoc(r, "INV2", 1, "I1001", 0.0);        // no receipts: correct
    addDoc(r, "CRN1", 2, "C1000", QVariant()); // no receipts, empty: correct
    addDoc(r, "DBN1", 3, "D1000", 12.5);
    addEntry(r, "Receipt", "DBN1", "R3", 12.5); // balanced
    // The missing total counts as $0.00, so the whole sum 25.5 + 0.1 + 0.2 = 25.8 is reported as
    // the discrepancy.
    addDoc(r, "PO1", 8, "P1000", QVariant());   // payments, empty total
    addEntry(r, "Payment", "PO1", "Y1", 25.5);
    addEntry(r, "Payment", "PO1", "Y2", 0.1);
    addEntry(r, "Payment", "PO1", "Y3", 0.2);

    // Stock: 10 in on a receipt, 3 out on an invoice, 1 back on a credit note.
    addDoc(r, "SR1", 50, "SR1000", QVariant());
    addDoc(r, "QT1", 5, "Q1000", QVariant());
    addDoc(r, "DO1", 4, "DO1000", QVariant());
    addDoc(r, "CU1", 100, "X1000", QVariant());
    // Both items get the same movements, 10 - 3 + 1 = 8. ITA is stored with 8 and must stay out of
    // the log, while ITB is stored with 7 and gives a discrepancy of 1.
    for (const QString item : {"ITA", "ITB"}) {
        addLine(r, "SR1", item + "1", item, 10);
        addLine(r, "INV1", item + "2", item, 3);
        addLine(r, "CRN1", item + "3", item, 1);
        // Neither quotations, delivery orders, purchase orders nor custom types move stock.
        addLine(r, "QT1", item + "4", item, 100);
        // With 100 on each of these lines, counting even one of the types by mistake would push
        // the total far away from 8.
        addLine(r, "DO1", item + "5", item, 100);
        addLine(r, "PO1", item + "6", item, 100);
        addLine(r, "CU1", item + "7", item, 100);
    }
    addItem(r, "ITA", "A", 8.0);
    addItem(r, "ITB", "B", 7.0);
    // A non-stock item should have no quantity, so the 5 gives a discrepancy of -5 and the fix
    // stores null, not 0.
    addItem(r, "ITN", "N", 5.0, true);
    addItem(r, "ITM", "M", QVariant(), true); // non-stock without a quantity: correct
    // Quantities kept to six decimals: 0.00004 is a difference, and the repaired value is the
    // rounded sum of 0.1 and 0.2.
    addItem(r, "ITS", "S", 1.0);
    addLine(r, "SR1", "S1", "ITS", 1.00004);
    // A missing quantity on an ordinary stock item is compared as 0, which makes the full 0.3 the
    // discrepancy.
    addItem(r, "ITT", "T", QVariant());
    addLine(r, "SR1", "T1", "ITT", 0.1);
    addLine(r, "SR1", "T2", "ITT", 0.2);
    addItem(r, "ITU", "U", 2.0000004); // equal to its movements at six decimals
    addLine(r, "SR1", "U1", "ITU", 2.0);
    // Stock movements were converted into documents already.
    r.session().setUserVersion(QStringLiteral("StockMvtMain"), {1, 1});
}

// Travels through the test data tables as an int and is cast back with Run(what) in the test.
enum class Run { Debtors, Creditors, Inventory };

// Sets the mode and the kind of verification before clicking Start, then reads the log straight
// after the click, so the verification has to finish within the click handler.
QString run(TdlgInventVerify& w, Run what, bool fix)
{
    (fix ? w.rbAutoFix : w.rbReportOnly)->setChecked(true);
    (what == Run::Debtors     ? w.rbDebtors
     : what == Run::Creditors ? w.rbCreditors
                              : w.rbInventory)
        ->setChecked(true);
    QTest::mouseClick(w.btnStart, Qt::LeftButton);
    return w.memProgress->toPlainText();
}

// Seventeen significant digits identify a double exactly, so two texts are equal only if the
// stored values are. That is why the expected list has 0.29999999999999999 for the double nearest
// to 0.3.
QString valueText(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("null");
    // An amount may arrive as db::Currency or as a plain number; both are brought to double, so
    // that one expected text serves for either.
    const double d = v.metaType() == QMetaType::fromType<db::Currency>()
                         ? v.value<db::Currency>().toDouble()
                         : v.toDouble();
    return QString::number(d, 'g', 17);
}

// The stored values that a fix may change.
QStringList stored(Records& r)
{
    QStringList out;
    // A session of its own shows what has reached the database, independent of what the window's
    // session still holds.
    auto s = r.company.database.openSession();
    const db::Result docs = s->select(
        QStringLiteral("SELECT \"ID\", \"TotReceived\" FROM \"DocMain\" ORDER BY \"ID\""));
    for (std::size_t i = 0; i < docs.size(); ++i)
        out << docs.value(i, "ID").toString() + "=" + valueText(docs.value(i, "TotReceived"));
    const db::Result items =
        s->select(QStringLiteral("SELECT \"ID\", \"QtyOnHand\" FROM \"InvtList\" ORDER BY \"ID\""));
    for (std::size_t i = 0; i < items.size(); ++i)
        out << items.value(i, "ID").toString() + "=" + valueText(items.value(i, "QtyOnHand"));
    return out;
}

} // namespace

// Each test function makes its own fixture and seeds it again, so a fix written by one test can't
// change the figures another expects.
class TestInventVerify : public QObject {
    Q_OBJECT

private slots:
    void reportsAndFixes_data()
    {
        QTest::addColumn<int>("what");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<int>("found");
        QTest::addColumn<QStringList>("fixed"); // stored values that differ after the fix
        // The four records are the two invoices, the credit note and the debit note; the purchase
        // order belongs to the creditor run.
        QTest::newRow("debtors")
            << int(Run::Debtors)
            << QStringList{"Debtor Verification Started : ", "No of records to verify : 4",
                           "I1000, 03/14/2026,",
                           "Total Receipts Receipts Entered : $100.00, Receipts Applied To "
                           "I1000 : $90.00, Discrepancy : $10.00"}
            << 1 << QStringList{"INV1=100"};
        QTest::newRow("creditors")
            << int(Run::Creditors)
            << QStringList{"Creditor Verification Started : ", "No of records to verify : 1",
                           "Total Payments Entered : $25.80, Payments Applied To P1000 : "
                           "$0.00, Discrepancy : $25.80"}
            << 1 << QStringList{"PO1=25.800000000000001"};
        // All seven seeded items are examined, and B, N, S and T differ. The fixed values are
        // listed by item ID because stored() sorts that way.
        QTest::newRow("inventory")
            << int(Run::Inventory)
            << QStringList{"Inventory Verification Started : ",
                           "No of records to verify : 7",
                           "Item : B , Item B ,Ea",
                           "Stock Movement Total : 8 , Qty On Hand : 7 , Discrepancy : 1",
                           "Item : N , Item N ,Ea",
                           "Item defined as Non Stock Item, Qty On Hand : 5 , Discrepancy : -5",
                           "Stock Movement Total : 1.00004 , Qty On Hand : 1 , Discrepancy : "
                           "0.00004",
                           "Stock Movement Total : 0.3 , Qty On Hand : 0 , Discrepancy : 0.3"}
            << 4 << QStringList{"ITB=8", "ITN=null", "ITS=1.00004", "ITT=0.29999999999999999"};
    }
    // Runs a report, a fix and another report in one window, with the stored values taken before
    // and after the fix.
    void reportsAndFixes()
    {
        QFETCH(int, what);
        QFETCH(QStringList, logged);
        QFETCH(int, found);
        QFETCH(QStringList, fixed);
        ZOLVO_RECORDS(r);
        seed(r);
        const QStringList before = stored(r);
        TdlgInventVerify w(*r.records);
        showOffscreen(w);

        // Report only: every difference logged, nothing written.
        const QString report = run(w, Run(what), false);
        for (const QString& line : logged)
            QVERIFY2(report.contains(line), qPrintable(line + "\n---\n" + report));
        QVERIFY(!report.contains("Status : Fixed"));
        // Items and documents that agree with their movements must not be named. These checks
        // apply to each data row, so a debtor run must not mention items either.
        QVERIFY(!report.contains("Item : A ,"));
        QVERIFY(!report.contains("Item : M ,"));
        QVERIFY(!report.contains("Item : U ,"));
        QVERIFY(!report.contains("I1001"));
        QVERIFY(!report.contains("D1000"));
        QVERIFY(report.contains(QStringLiteral("No of discrepancies found : %1").arg(found)));
        QVERIFY(report.contains("No of discrepancies fixed : 0"));
        QCOMPARE(report.count(QString(66, '*')) >= 2, true);
        QCOMPARE(stored(r), before);
        QVERIFY(w.btnStart->isEnabled());
        QVERIFY(w.btnCopy->isEnabled());
        QVERIFY2(testsupport::MnemonicClashes(&w).isEmpty(),
                 qPrintable(testsupport::MnemonicClashes(&w).join("; ")));
        screenshot(w, QStringLiteral("inventverify-%1").arg(QTest::currentDataTag()));

        // The fix writes exactly the differences, and a second run finds none.
        const QString fix = run(w, Run(what), true);
        QVERIFY2(fix.count("Status : Fixed") == found, qPrintable(fix));
        QVERIFY(fix.contains(QStringLiteral("No of discrepancies fixed : %1").arg(found)));
        const QStringList after = stored(r);
        // An entry has the form ID=value, so a changed value shows up as text that the earlier
        // list lacks. Comparing the whole list with the expected one also catches a fix that
        // touches a correct record.
        QStringList changed;
        for (const QString& v : after)
            if (!before.contains(v))
                changed << v;
        QCOMPARE(changed, fixed);
        QVERIFY(run(w, Run(what), false).contains("No of discrepancies found : 0"));
    }

    // A report runs beside other users; a fix waits until they have left.
    void fixHoldsTheDatabaseAlone()
    {
        ZOLVO_RECORDS(r);
        seed(r);
        const QStringList before = stored(r);
        // Stands for a second user who stays connected while the window works.
        auto other = r.company.otherModule();
        TdlgInventVerify w(*r.records);
        QVERIFY(run(w, Run::Debtors, false).contains("No of discrepancies found : 1"));
        // Movements still to be looked at, but none without a document: nothing to hold.
        r.session().setUserVersion(QStringLiteral("StockMvtMain"), {1, 0});
        QVERIFY(run(w, Run::Inventory, false).contains("No of discrepancies found : 4"));
        QVERIFY(r.company.prompt.errors.isEmpty());
        for (const Run what : {Run::Debtors, Run::Inventory}) {
            // Cleared on each pass so that the count of one error belongs to this fix alone.
            r.company.prompt.errors.clear();
            run(w, what, true);
            QCOMPARE(r.company.prompt.errors.size(), 1);
            QVERIFY(r.company.prompt.errors.first().contains("another user"));
            QCOMPARE(stored(r), before);
        }
        // Once the other user is gone the same fix must succeed.
        other->CloseDatabase();
        run(w, Run::Debtors, true);
        QVERIFY(w.memProgress->toPlainText().contains("No of discrepancies fixed : 1"));
        // Held only for the fix: the others can come back.
        QVERIFY(r.company.otherModule()->IsConnected());
    }

    // Movements that belong to no document are converted first, after two confirmations.
    void stockReceiptsFirst_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("converted");
        QTest::newRow("no") << QList<int>{int(ui::Answer::No)} << false;
        QTest::newRow("yes, then no")
            << QList<int>{int(ui::Answer::Yes), int(ui::Answer::No)} << false;
        QTest::newRow("yes twice")
            << QList<int>{int(ui::Answer::Yes), int(ui::Answer::Yes)} << true;
    }
    // The version {1, 0} together with a movement lacking a document makes the window ask before
    // it verifies stock, even for a report.
    void stockReceiptsFirst()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, converted);
        ZOLVO_RECORDS(r);
        seed(r);
        r.session().setUserVersion(QStringLiteral("StockMvtMain"), {1, 0});
        r.session().execute(
            QStringLiteral("INSERT INTO \"StockMvtMain\" (\"ID\", \"RefNo\") VALUES ('M1', 'R')"));
        TdlgInventVerify w(*r.records);
        int conversions = 0;
        // Replaces the real conversion by one that merely links the movement to SR1. It adds no
        // stock lines, so the verification afterwards still finds the four seeded differences.
        w.ConvertStockMovements = [&] {
            ++conversions;
            r.session().execute(
                QStringLiteral("UPDATE \"StockMvtMain\" SET \"DocMainID\" = 'SR1'"));
        };
        for (const int a : answers)
            r.company.prompt.answer(ui::Answer(a));
        const QString log = run(w, Run::Inventory, false);
        QCOMPARE(conversions, converted ? 1 : 0);
        QVERIFY(r.company.prompt.shown.first().contains("Number of \"Stock Receipts\" to add : 1"));
        // A No to either question ends the run before any result is logged, and the movement stays
        // without a document.
        QCOMPARE(log.contains("Finished Adding Stock Receipts."), converted);
        QCOMPARE(log.contains("No of discrepancies found : 4"), converted);
        QCOMPARE(r.count("SELECT count(*) FROM \"StockMvtMain\" WHERE \"DocMainID\" = 'SR1'"),
                 converted ? 1 : 0);
    }
};

// The Q_OBJECT class is declared in a .cpp file, so its moc output has to be included here after
// the class.
QTEST_MAIN(TestInventVerify)
#include "tst_inventverify.moc"
