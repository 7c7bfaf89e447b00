// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A user with Read Only rights sees no Add or Delete, but the handlers behind them are still
// reached by keys, double clicks and other windows: every window refuses them itself, on both
// engines, and the stored rows stay as they were. Every question is answered Yes, so a handler
// that asked instead of refusing would go on to change the rows.
#include <functional>
#include <memory>

#include <QApplication>
#include <QTest>

#include "platform/core/Error.h"
#include "records/UdgAccounts.h"
#include "records/UdgComments.h"
#include "records/UdgCustomDocs.h"
#include "records/UdgCustomers.h"
#include "records/UdgDocument.h"
#include "records/UdgInventoryList.h"
#include "records/UdgInvtSubGrp.h"
#include "records/UdgJobs.h"
#include "records/UdgRcptPymtsList.h"
#include "records/UdgSalesPerson.h"
#include "records/UdgToDoList.h"
#include "records/UdgUnitMeasure.h"
#include "records/UdgVendors.h"
#include "records/UdmodRecords.h"
#include "tests/records/RecordListsFixture.h"

namespace {

// Builds windows with Read Only rights over seeded rows, calls their hidden handlers directly and
// compares the exception text and the row counts with what was there before. One data-driven test
// covers the plain list windows: a data row carries a maker, and the maker hides whether a window
// is built over the fixture's lists or over a TdmodRecords. The receipts list and the document
// window need their own setup and so have their own tests. Where stored rows are counted after a
// window has closed, the count goes through a newly opened session, so it shows what reached the
// database and not what the window holds.
const QString kRefused =
    QStringLiteral("You do not have sufficient permissions for this operation.");

using WindowMaker = std::function<std::unique_ptr<TdgDBBase>(Lists&, TdmodRecords&)>;

// The extra constructor arguments are copied into the closure, so a data row can hold them, such
// as the 1 for TdgComments, until the test body builds the window. The unused TdmodRecords
// parameter keeps both makers on one signature.
template <typename W, typename... Extra> WindowMaker listWindow(Extra... extra)
{
    return [=](Lists& l, TdmodRecords&) -> std::unique_ptr<TdgDBBase> {
        return std::make_unique<W>(*l.lists, extra...);
    };
}

// The window is built over the caller's TdmodRecords, passed by reference. The test therefore
// declares its records before the window pointer, so that the window is destroyed first.
template <typename W, typename... Extra> WindowMaker recordWindow(Extra... extra)
{
    return [=](Lists&, TdmodRecords& r) -> std::unique_ptr<TdgDBBase> {
        return std::make_unique<W>(r, extra...);
    };
}

// Runs a handler as the toolbar would; the message it was refused with, if any.
QString run(const std::function<void()>& handler)
{
    // A handler refuses by throwing, and the exception becomes the text that is compared. An empty
    // result means the handler returned normally, which the document test relies on for the line
    // tools.
    try {
        handler();
    } catch (const std::exception& e) {
        return core::userMessage(e);
    }
    return {};
}

// Puts at least one row in the tables named by the data rows, except DocTypes: that row of the
// test needs the fixture's database to hold document types already.
void seedRows(Lists& f)
{
    // Customers and vendors share this table, told apart by Type, so C1 gives the customers window
    // a row and V1 the vendors window. C1 comes before the job that refers to it.
    f.sql(QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\") VALUES "
                         "('C1', 1, 'Brook Farm'), ('V1', 2, 'Mill Supply')"));
    f.sql(QStringLiteral("INSERT INTO \"Salesman\" (\"ID\", \"Name\") VALUES ('S1', 'Sam')"));
    f.sql(QStringLiteral("INSERT INTO \"Job\" (\"ID\", \"JobNo\", \"Name\", \"CustomerID\") "
                         "VALUES ('J1', 'JB1000', 'Barn roof', 'C1')"));
    f.sql(QStringLiteral("INSERT INTO \"GLAccounts\" (\"ID\", \"Name\") VALUES (777, 'Spare')"));
    f.sql(QStringLiteral("INSERT INTO \"MessageBank\" (\"ID\", \"Name\", \"MessageText\") "
                         "VALUES ('M1', 'Thanks', 'Thank you.')"));
    f.sql(QStringLiteral("INSERT INTO \"ToDoList\" (\"ID\", \"UEnteredBy\", \"UForActionBy\", "
                         "\"Description\", \"Priority\") VALUES ('T1', 'Admin', 'Admin', "
                         "'Call the bank', 2)"));
    f.sql(QStringLiteral("INSERT INTO \"InvSGrp\" (\"ID\", \"Name\") VALUES ('G1', 'Bolts')"));
    f.sql(QStringLiteral(
        "INSERT INTO \"UnitMeasure\" (\"ID\", \"UnitMeasure\") VALUES ('U1', 'Box')"));
    f.sql(QStringLiteral("INSERT INTO \"InvtList\" (\"ID\", \"ProductID\", \"Description\") "
                         "VALUES ('I1', 'P-1', 'Bolt')"));
}

} // namespace

// QTest keeps column values in a QVariant, which needs the type declared. The macro has to stand
// outside the anonymous namespace and before the first addColumn with WindowMaker.
Q_DECLARE_METATYPE(WindowMaker)

class TestReadOnlyCommands : public QObject {
    Q_OBJECT

private slots:
    void recordWindowsRefuseHiddenCommands_data()
    {
        QTest::addColumn<WindowMaker>("make");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("deleteRefused"); // empty: the general refusal
        QTest::newRow("customers") << recordWindow<TdgCustomers>() << "Recipient"
                                   << "";
        QTest::newRow("vendors") << recordWindow<TdgVendors>() << "Recipient"
                                 << "";
        QTest::newRow("inventory")
            << recordWindow<TdgInventoryList>(TInventoryMode::Normal) << "InvtList"
            << "";
        // Sub groups, units of measure and comments refuse Delete with a text of their own; their
        // Add still gives the general refusal.
        QTest::newRow("sub groups")
            << recordWindow<TdgInvtSubGrp>() << "InvSGrp"
            << "You need full permissions to Inventory list to delete an Inventory Subgroup";
        QTest::newRow("units of measure")
            << recordWindow<TdgUnitMeasure>() << "UnitMeasure"
            << "You need full permissions to Inventory list to delete a Unit Of Measure item";
        QTest::newRow("sales persons") << listWindow<TdgSalesPerson>() << "Salesman"
                                       << "";
        QTest::newRow("jobs") << listWindow<TdgJobs>(TJobSheetOutput{}) << "Job"
                              << "";
        QTest::newRow("accounts") << listWindow<TdgAccounts>() << "GLAccounts"
                                  << "";
        QTest::newRow("comments") << listWindow<TdgComments>(1) << "MessageBank"
                                  << "You need full permissions to Invoices to delete comments";
        QTest::newRow("to-do list") << listWindow<TdgToDoList>() << "ToDoList"
                                    << "";
        QTest::newRow("custom documents") << listWindow<TdgCustomDocs>() << "DocTypes"
                                          << "";
    }
    void recordWindowsRefuseHiddenCommands()
    {
        QFETCH(WindowMaker, make);
        QFETCH(QString, table);
        QFETCH(QString, deleteRefused);
        ZOLVO_LISTS_FIXTURE(f);
        seedRows(f);
        // The comments window works at the level of the document type it was opened from.
        f.setPermission("PidInvoices", 10);
        // Declared before the window so that it outlives it.
        TdmodRecords records(*f.company.module, *f.docs);
        // A table name cannot be a bound parameter, so it is put into the statement text; the
        // names come from the data rows above.
        const QString count = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table);
        const int before = f.scalar(count).toInt();
        // With an empty table, a Delete that got through would leave the count at 0 and go
        // unnoticed.
        QVERIFY(before > 0);

        std::unique_ptr<TdgDBBase> w = make(f, records);
        w->Permissions = dpmReadOnly;
        w->resize(1000, 600);
        w->show();
        QCoreApplication::processEvents();
        QVERIFY(!w->aAdd->isVisible());
        QVERIFY(!w->aDelete->isVisible());
        // Two handlers are called, and the spare answers cover one that asks more than once.
        for (int i = 0; i < 4; ++i)
            f.company.prompt.answer(ui::Answer::Yes);

        QCOMPARE(run([&] { w->aDeleteExecute(); }),
                 deleteRefused.isEmpty() ? kRefused : deleteRefused);
        QCOMPARE(run([&] { w->aAddExecute(); }), kRefused);
        // A row that Add had appended but not posted would not show in the stored count, so the
        // dataset's state is checked as well.
        QVERIFY(!w->dsrcForm->dataset()->isEditing());
        w->close();
        QCOMPARE(f.company.database.openSession()->selectValue(count).toInt(), before);
        // A refusing handler asks nothing and leaves its answers queued, so they are taken out
        // here.
        f.company.prompt.replies.clear();
    }

    // The receipts and payments list: Add would open a new entry, Delete remove one.
    void receiptsListRefusesHiddenCommands()
    {
        ZOLVO_LISTS_FIXTURE(f);
        TdgRcptPymtsList w(*f.company.module);
        w.Permissions = dpmReadOnly;
        // FormShow is called directly, without showing the window; the visibility checked next is
        // that of the action.
        w.FormShow();
        QVERIFY(!w.aAdd->isVisible());
        QCOMPARE(run([&] { w.aAddExecute(); }), kRefused);
        QCOMPARE(run([&] { w.aDeleteExecute(); }), kRefused);
        // No answers are queued in this test: the refusal has to arrive as an exception, with
        // nothing shown through the prompt.
        QVERIFY(f.company.prompt.shown.isEmpty());
    }

    // The document window at Read Only: the hidden Add and the line tools behind disabled
    // buttons (whose keys still reach them) leave the stored document alone.
    void documentWindowKeepsItsLines()
    {
        ZOLVO_LISTS_FIXTURE(f);
        seedRows(f);
        TdmodRecords records(*f.company.module, *f.docs);
        f.sql(QStringLiteral("INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", "
                             "\"DocDate\", \"CustomerID\") VALUES ('D1', 1, 'IN1000', ?, 'C1')"),
              {QDate::currentDate()});
        // The quantities 2 and 1 differ on purpose for the sum at the end, where losing either
        // line gives 1 or 2 and not 3.
        f.sql(QStringLiteral("INSERT INTO \"DocDet\" (\"ID\", \"MainID\", \"DetailID\", "
                             "\"SerialNo\", \"InvtItemID\", \"Qty\", \"UnitPrice\", \"Amount\") "
                             "VALUES ('L1', 'D1', 1, 1, 'I1', 2, 10, 20), "
                             "('L2', 'D1', 2, 2, 'I1', 1, 10, 10)"));
        // The document is loaded into the shared document data before the window is built over it.
        LoadStoredDocument(*f.docs, QStringLiteral("D1"));
        TdgDocument w(*f.docs);
        w.SetRecordModules(records, *f.lists);
        w.IsNewDocument = false;
        w.Permissions = dpmReadOnly;
        w.resize(1100, 700);
        w.show();
        QCoreApplication::processEvents();
        QVERIFY(!w.aAdd->isVisible());
        for (int i = 0; i < 4; ++i)
            f.company.prompt.answer(ui::Answer::Yes);

        QCOMPARE(run([&] { w.aAddExecute(); }), kRefused);
        // Unlike Add, the line tools do not throw at Read Only: they return quietly, so the
        // expected text is empty and only the rows can show that nothing happened.
        QCOMPARE(run([&] { w.Tools->DeleteRow(); }), QString());
        QCOMPARE(run([&] { w.Tools->DeleteAllRows(); }), QString());
        QCOMPARE(run([&] { w.Tools->AppendRow(); }), QString());
        QCOMPARE(run([&] { w.Tools->CutRow(); }), QString());
        // Checks the lines held in memory while the window is still open; the stored rows are
        // checked after it closes, which would also catch a write made on closing.
        QCOMPARE(f.docs->tDocDet.recordCount(), 2);
        w.close();
        const auto stored = f.company.database.openSession();
        QCOMPARE(stored->selectValue(QStringLiteral("SELECT count(*) FROM \"DocDet\"")).toInt(), 2);
        QCOMPARE(stored->selectValue(QStringLiteral("SELECT count(*) FROM \"DocMain\"")).toInt(),
                 1);
        // A count of 2 would also result from one line deleted and one appended. The sum tells
        // these apart: 2 + 1 = 3 holds only while the quantities still add up as seeded.
        QCOMPARE(
            stored->selectValue(QStringLiteral("SELECT sum(\"Qty\") FROM \"DocDet\"")).toDouble(),
            3.0);
        f.company.prompt.replies.clear();
    }
};

QTEST_MAIN(TestReadOnlyCommands)
#include "tst_readonlycommands.moc"
