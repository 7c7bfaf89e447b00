// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The window bases offscreen over a small company database: permission rules of record and
// list windows, Save and Cancel, closing, the find bar and the wizard's pages.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/UdgDBFormListBase.h"
#include "app/UdgDBListBase.h"
#include "app/UdlgWizard.h"
#include "app/UdmodMain2.h"
#include "platform/ui/DataGrid.h"
#include "tests/support/CompanyFixture.h"

namespace {

// Smallest record window the tests can use. It binds one dataset to dsrcForm and adds its own
// search, while permissions, navigation and status panels come from the base.
class Currencies : public TdgDBFormListBase {
public:
    // The window gets the dataset by address and does not own it. The tests declare the Fixture
    // before the window, so the window is destroyed first and the table is still there for it.
    Currencies(TdmodMain2& data, db::Dataset& set)
        : TdgDBFormListBase(data)
    {
        dsrcForm->setDataset(&set);
    }
    void aFindExecute() override
    {
        // Both sides are upper-cased, so letter case does not matter: typing c1 gives UPPER(Code)
        // LIKE '%C1%', which finds C1, C10 and C11 among twelve rows.
        dataset()->setFilterText(QStringLiteral("UPPER(Code) LIKE '%1%'").arg(edtFind->text().toUpper()));
        dataset()->setFiltered(true);
        TdgDBFormListBase::aFindExecute();
        // The count comes after the filter is switched on, so panel 0 shows the filtered number
        // and not the whole table.
        ShowRecordCount();
    }
};

// List counterpart, bound through dsrcList. It overrides nothing, so what the tests see is the
// behaviour of the base alone.
class CurrencyList : public TdgDBListBase {
public:
    CurrencyList(TdmodMain2& data, db::Dataset& set)
        : TdgDBListBase(data)
    {
        dsrcList->setDataset(&set);
    }
};

struct Fixture {
    testsupport::CompanyFixture company;
    // Declared after company, so it is destroyed first. The table works on the main session of
    // company's module and must not outlive it.
    std::unique_ptr<db::Table> table;
    // Codes run from C0 to C(rows - 1), all with the symbol $. Passing 0 leaves the table empty,
    // which the delete rule of the list window needs.
    Fixture(int rows = 3)
    {
        company.openAsOwner();
        auto s = company.database.openSession();
        for (int i = 0; i < rows; ++i)
            s->execute("INSERT INTO \"Currency\" (\"Code\", \"Symbol\") VALUES (?, '$')",
                       {QStringLiteral("C%1").arg(i)});
        // The table is set up but left closed. Only the list window test opens it itself; the
        // record windows receive it closed.
        table = std::make_unique<db::Table>(company.module->dbMainSession());
        table->setTableName("Currency");
    }
};

} // namespace

class TestWindowBases : public QObject {
    Q_OBJECT

private slots:
    // Rights grow with the level: add from 2, edit from 3, delete from 4, and 5 changes nothing in
    // these columns. typingEdits goes with edit, so typing in a field cannot start an edit that
    // the level forbids.
    void recordWindowPermissions_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("typingEdits");
        QTest::newRow("read only") << 1 << false << false << false << false;
        QTest::newRow("add only") << 2 << true << false << false << false;
        QTest::newRow("add and edit") << 3 << true << true << false << true;
        QTest::newRow("add, edit and delete") << 4 << true << true << true << true;
        QTest::newRow("full") << 5 << true << true << true << true;
    }
    void recordWindowPermissions()
    {
        QFETCH(int, level);
        Fixture f;
        Currencies w(*f.company.module, *f.table);
        // Set before show(), so the window comes up with its actions already restricted.
        w.Permissions = TDBPerm(level);
        w.show();
        QTEST(w.aAdd->isVisible(), "add");
        QTEST(w.aEdit->isVisible(), "edit");
        QTEST(w.aDelete->isVisible(), "remove");
        QTEST(w.dsrcForm->autoEdit(), "typingEdits");
        QCOMPARE(w.StatusPanel(1), QStringLiteral("Logged on as : Admin"));
        QCOMPARE(w.StatusPanel(2), QStringLiteral("Permissions : ") + TdmodMain2::PermissionName(TDBPerm(level)));
        QCOMPARE(w.StatusPanel(0), QStringLiteral("Records Found : 3"));
        w.close();
    }

    void noAccessIsRefusedBeforeShowing()
    {
        Fixture f;
        Currencies w(*f.company.module, *f.table);
        try {
            w.ShowWithPermission(dpmNoAccess);
            // The refusal has to be an exception. QFAIL is reached only when the call returns
            // normally, and the check after the block makes sure the window stayed hidden as well.
            QFAIL("the window was shown");
        } catch (const db::EngineError& e) {
            QCOMPARE(e.message(), QStringLiteral("You do not have permissions to access this data"));
        }
        QVERIFY(!w.isVisible());
        CurrencyList l(*f.company.module, *f.table);
        QVERIFY_THROWS_EXCEPTION(db::EngineError, l.ShowListWithPermission(dpmNoAccess));
    }

    // Below level 3 the edit action stays usable but reads View, because a row may still be looked
    // at. With no rows at level 4, edit is disabled and delete hidden, while add remains.
    void listWindowPermissions_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("editCaption");
        QTest::addColumn<bool>("editEnabled");
        QTest::addColumn<bool>("remove");
        QTest::newRow("read only") << 1 << 2 << false << "View" << true << false;
        QTest::newRow("add only") << 2 << 2 << true << "View" << true << false;
        QTest::newRow("add and edit") << 3 << 2 << true << "&Edit" << true << false;
        QTest::newRow("delete with rows") << 4 << 2 << true << "&Edit" << true << true;
        QTest::newRow("delete without rows") << 4 << 0 << true << "&Edit" << false << false;
    }
    void listWindowPermissions()
    {
        QFETCH(int, level);
        QFETCH(int, rows);
        Fixture f(rows);
        f.table->open();
        CurrencyList w(*f.company.module, *f.table);
        w.Permissions = TDBPerm(level);
        w.show();
        QTEST(w.aAdd->isVisible(), "add");
        QTEST(w.aEdit->caption(), "editCaption");
        QTEST(w.aEdit->isEnabled(), "editEnabled");
        QTEST(w.aDelete->isVisible(), "remove");
        QVERIFY(w.grdListing->isVisible());
        // Find is enabled here without any search text, unlike in the record window, where it
        // waits for some.
        QVERIFY(w.aFind->isEnabled());
        QVERIFY(!w.aSave->isVisible());
    }

    void saveAndCancelFollowTheEdits()
    {
        Fixture f;
        Currencies w(*f.company.module, *f.table);
        w.Permissions = dpmFull;
        w.show();
        QVERIFY(!w.aSave->isEnabled() && !w.aCancel->isEnabled());
        // The edit is made on the table and not through a widget, so the actions must follow the
        // state of the dataset.
        f.table->edit();
        f.table->setValue("Symbol", "€");
        QVERIFY(w.aSave->isEnabled() && w.aCancel->isEnabled());
        w.aCancel->trigger();
        // Cancel restores the old symbol and switches itself off, but Save stays enabled. The two
        // actions do not go off together here, as they do after Save and Refresh.
        QVERIFY(w.aSave->isEnabled());
        QVERIFY(!w.aCancel->isEnabled());
        QCOMPARE(f.table->value("Symbol").toString(), QStringLiteral("$"));
        f.table->edit();
        f.table->setValue("Symbol", "€");
        w.aSave->trigger();
        QVERIFY(!w.aSave->isEnabled() && !w.aCancel->isEnabled());
        QVERIFY(f.company.module->DatabaseModified);
        // An edit is left open on purpose: Refresh has to end it and bring both actions back to
        // disabled.
        f.table->edit();
        w.aRefresh->trigger();
        QVERIFY(!w.aSave->isEnabled() && !w.aCancel->isEnabled());
        // A fresh session reads the table, so the count proves that the save reached the database
        // and not just the window's own dataset.
        QCOMPARE(f.company.database.openSession()
                     ->selectValue("SELECT count(*) FROM \"Currency\" WHERE \"Symbol\" = '€'")
                     .toInt(),
                 1);
        QVERIFY(f.company.prompt.shown.isEmpty());
    }

    void closingSavesWithoutAsking()
    {
        Fixture f;
        {
            Currencies w(*f.company.module, *f.table);
            w.Permissions = dpmFull;
            w.show();
            w.aAdd->trigger();
            QCOMPARE(f.table->state(), db::DatasetState::Insert);
            f.table->setValue("Code", "NEW");
            // Save is not triggered. Closing alone has to post the pending insert, and the empty
            // prompt list at the end shows that no question was asked.
            w.aClose->trigger();
            QVERIFY(!w.isVisible());
        }
        QCOMPARE(f.company.database.openSession()
                     ->selectValue("SELECT count(*) FROM \"Currency\" WHERE \"Code\" = 'NEW'")
                     .toInt(),
                 1);
        QVERIFY(f.company.prompt.shown.isEmpty());
    }

    void findBarAndRecordCount()
    {
        Fixture f(12);
        Currencies w(*f.company.module, *f.table);
        w.Permissions = dpmFull;
        w.show();
        QVERIFY(!w.aFind->isEnabled());
        QTest::keyClicks(w.edtFind, "c1");
        QVERIFY(w.aFind->isEnabled());
        QTest::keyClick(w.edtFind, Qt::Key_Return);
        QCOMPARE(w.StatusPanel(0), QStringLiteral("Records Found : 3")); // C1, C10, C11
        QVERIFY(w.aShowAll->isEnabled());
        w.aShowAll->trigger();
        QCOMPARE(w.StatusPanel(0), QStringLiteral("Records Found : 12"));
        QVERIFY(!w.aShowAll->isEnabled());
    }

    void navigationFollowsTheRow()
    {
        Fixture f;
        Currencies w(*f.company.module, *f.table);
        // The lowest level that may open the window, which shows that moving between rows needs no
        // right to change them.
        w.Permissions = dpmReadOnly;
        w.show();
        QVERIFY(!w.aFirst->isEnabled() && w.aNext->isEnabled());
        w.aLast->trigger();
        QVERIFY(w.aFirst->isEnabled() && !w.aNext->isEnabled());
    }

    void wizardSkipsDisabledPages()
    {
        TdlgWizard w;
        // The pages are added before FormCreate runs, and are numbered 0 to 3.
        for (int i = 0; i < 4; ++i)
            w.pgctrlNewCoy->addTab(new QWidget, QString::number(i));
        w.FormCreate();
        // With pages 1 and 2 off, one Next must go from 0 straight to 3 and one Back from 3 to 0.
        // Page 3 then counts as the last page and changes the button text.
        w.SetPageEnabled(1, false);
        w.SetPageEnabled(2, false);
        QVERIFY(!w.btnBack->isEnabled());
        QCOMPARE(w.btnOK->text(), QStringLiteral("&Next >>"));
        w.btnOKClick();
        QCOMPARE(w.GetActivePageIndex(), 3);
        QVERIFY(w.IsLastPage());
        QCOMPARE(w.btnOK->text(), QStringLiteral("Finished"));
        w.btnBackClick();
        QCOMPARE(w.GetActivePageIndex(), 0);
        QVERIFY(w.IsFirstPage());
        w.btnOKClick();
        w.btnOKClick(); // Finished
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // Text and pattern alternate between the bars. Four parts become two entries in the form
        // Qt's file dialogs expect, joined by two semicolons.
        QCOMPARE(TdlgWizard::DialogFilter("Zip Files|*.zip|All|*.*"),
                 QStringLiteral("Zip Files (*.zip);;All (*.*)"));
    }
};

// The windows are widgets and need a QApplication, which this macro creates; the guiless variant
// would not do.
QTEST_MAIN(TestWindowBases)
#include "tst_windowbases.moc"
