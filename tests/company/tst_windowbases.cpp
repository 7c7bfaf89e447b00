// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The window bases offscreen over a small company database on each backend (on the server the
// record windows keep their changes in the cache until Save): permission rules of record and
// list windows, Save and Cancel, closing, the keyboard, the Notes page, the find bar, a lost
// server connection and the wizard's pages.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "company/UdgDBFormListBase.h"
#include "company/UdgDBListBase.h"
#include "company/UdlgWizard.h"
#include "company/UdmodMain2.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/RecordView.h"
#include "tests/support/CompanyFixture.h"

namespace {

// The smallest useful record window: it only connects the base class to a table and gives Find a
// filter. Most of the tests below drive the base class through it.
class Currencies : public TdgDBFormListBase {
public:
    Currencies(TdmodMain2& data, db::Dataset& set)
        : TdgDBFormListBase(data)
    {
        // The table may still be closed at this point. The record window opens it when it is
        // shown, so the tests of this class do not call open themselves.
        dsrcForm->setDataset(&set);
    }
    void aFindExecute() override
    {
        // The filter is set and switched on before the base class runs, and the count is shown
        // last so that it covers only the rows left. Both sides are in upper case, so typing c1
        // finds C1, C10 and C11.
        dataset()->setFilterText(
            QStringLiteral("UPPER(Code) LIKE '%1%'").arg(edtFind->text().toUpper()));
        dataset()->setFiltered(true);
        TdgDBFormListBase::aFindExecute();
        ShowRecordCount();
    }
};

// A list window whose Edit and Delete only count their calls, so a test can see that a key reached
// the command without opening a record window or losing a row. Tests that show it open the table
// first.
class CurrencyList : public TdgDBListBase {
public:
    CurrencyList(TdmodMain2& data, db::Dataset& set)
        : TdgDBListBase(data)
    {
        dsrcList->setDataset(&set);
    }
    int edits = 0;
    int deletes = 0;
    void aEditExecute() override { ++edits; }
    void aDeleteExecute() override { ++deletes; }
};

// Fills the company database, opens the module on it and prepares a Currency table. It holds the
// company by reference, so the company fixture has to outlive it.
struct Fixture {
    testsupport::CompanyFixture& company;
    std::unique_ptr<db::Table> table;
    Fixture(testsupport::CompanyFixture& c, int rows)
        : company(c)
    {
        // Settings and rows are written before openAsOwner, so the module opens a company that
        // already has its date format, its currency symbol and its data.
        auto s = company.database.openSession();
        // An Australian company: day before month, and its own currency symbol.
        s->execute("UPDATE \"Company\" SET \"DateFormat\" = 'dd/mm/yyyy', \"BaseCurrSym\" = 'A$'");
        // The codes run from C0 to C(rows-1), so 12 rows give C0 to C11. Each row starts with the
        // symbol $, the value that the Cancel and refresh tests expect to find again.
        for (int i = 0; i < rows; ++i)
            s->execute("INSERT INTO \"Currency\" (\"Code\", \"Symbol\") VALUES (?, '$')",
                       {QStringLiteral("C%1").arg(i)});
        // Two recipients, R0 and R1, are there whatever the number of currencies; the Notes page
        // test edits R0.
        for (int i = 0; i < 2; ++i)
            s->execute("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", \"CreatedBy\") "
                       "VALUES (?, 1, ?, 'Admin')",
                       {QStringLiteral("R%1").arg(i), QStringLiteral("Customer %1").arg(i)});
        company.openAsOwner();
        // The table works on the module's main session, so what happens to that connection also
        // reaches the table, as the lost connection tests need.
        table = std::make_unique<db::Table>(company.module->dbMainSession());
        table->setTableName("Currency");
    }
    // Cached updates are the mark of the server backend here. Tests use it where the two backends
    // differ: whether a deleted row waits for Save, and whether a refresh has to ask.
    bool remote() const { return company.module->CachedUpdates; }
    // Counts through a session of its own, so the result is what the database has stored and not
    // what the window's table holds in an edit or in its cache. The condition is pasted in as SQL,
    // so callers quote the column names themselves.
    int count(const QString& where) const
    {
        return company.database.openSession()
            ->selectValue("SELECT count(*) FROM \"Currency\" WHERE " + where)
            .toInt();
    }
};

// Declares the company first and the Fixture second; destruction runs the other way round, so the
// table goes before its company. It expands to several statements and declares variables, so it
// has to stand directly in the test's body, not under an if without braces.
#define ZOLVO_WINDOW_FIXTURE(var, rows)                                                            \
    ZOLVO_COMPANY_FIXTURE(var##Company);                                                           \
    Fixture var(var##Company, rows)

// Opens the in-place editor of a cell of an editable grid and types a new text into it.
QLineEdit* typeInto(ui::DataGrid& grid, int row, int column, const QString& text)
{
    const QModelIndex idx = grid.model()->index(row, column);
    grid.setCurrentIndex(idx);
    grid.edit(idx);
    // An editor closed by an earlier call may still wait for its deferred deletion. Without
    // deleting it now, findChild could return that old line edit instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* line = grid.findChild<QLineEdit*>();
    // The text is left uncommitted in the open editor; the caller decides whether to commit it. If
    // the cell gave no line edit the result is null, which callers check.
    if (line)
        line->setText(text);
    return line;
}

// No command hides behind the toolbar's overflow button, where its accelerator would not
// reach it either.
bool everyCommandOnTheToolbar(QToolBar& bar)
{
    // The toolbar moves buttons behind the overflow button while it lays itself out. Handling the
    // waiting layout requests first makes the visibility read below the final one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Hidden actions and separators are passed over, since the permission level may hide a command
    // on purpose. Only a visible action whose button is not visible counts as lost.
    for (QAction* a : bar.actions())
        if (a->isVisible() && !a->isSeparator() && !bar.widgetForAction(a)->isVisible()) {
            qWarning() << "behind the overflow button:" << a->text();
            return false;
        }
    return true;
}

void activate(QWidget& w)
{
    // The size gives the toolbar room for its commands. Shortcuts and keyboard focus work only in
    // the active window, so the window is also made the active one explicitly, not left to a
    // window manager.
    w.resize(1280, 720);
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
}

} // namespace

// Each window test first builds its own company and table and then the window over them. Keep that
// order in new tests: locals are destroyed in reverse, so the window is gone before the data it
// shows.
class TestWindowBases : public QObject {
    Q_OBJECT

private slots:
    // The levels are the numeric values of TDBPerm and the rights add up: 2 brings adding, 3
    // editing, 4 deleting. Level 5 shows the same commands as 4 and differs here only in the name
    // on the status bar.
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
        ZOLVO_WINDOW_FIXTURE(f, 3);
        Currencies w(*f.company.module, *f.table);
        // The level is set before show, so the commands, the automatic edit and the status texts
        // checked below are those of the window as it first appears.
        w.Permissions = TDBPerm(level);
        w.show();
        QTEST(w.aAdd->isVisible(), "add");
        QTEST(w.aEdit->isVisible(), "edit");
        QTEST(w.aDelete->isVisible(), "remove");
        // With autoEdit on, typing into a bound control starts an edit by itself. It must be off
        // for levels 1 and 2, or a user without the right could change a record just by typing.
        QTEST(w.dsrcForm->autoEdit(), "typingEdits");
        QCOMPARE(w.StatusPanel(1), QStringLiteral("Logged on as : Admin"));
        QCOMPARE(w.StatusPanel(2),
                 QStringLiteral("Permissions : ") + TdmodMain2::PermissionName(TDBPerm(level)));
        QCOMPARE(w.StatusPanel(0), QStringLiteral("Records Found : 3"));
        QVERIFY(everyCommandOnTheToolbar(*w.ToolBar1));
        w.close();
    }

    void noAccessIsRefusedBeforeShowing()
    {
        ZOLVO_WINDOW_FIXTURE(f, 3);
        Currencies w(*f.company.module, *f.table);
        try {
            // The refusal has to arrive as an exception. If the call returned normally, QFAIL
            // would end the test, so the checks further down run only after the expected error.
            w.ShowWithPermission(dpmNoAccess);
            QFAIL("the window was shown");
        } catch (const db::EngineError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("You do not have permissions to access this data"));
        }
        QVERIFY(!w.isVisible());
        CurrencyList l(*f.company.module, *f.table);
        QVERIFY_THROWS_EXCEPTION(db::EngineError, l.ShowListWithPermission(dpmNoAccess));
    }

    // A list keeps its Edit command at levels 1 and 2 but calls it View, as a record may still be
    // looked at. Without rows, level 4 keeps the caption "&Edit" but disables the command and
    // hides Delete.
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
        ZOLVO_WINDOW_FIXTURE(f, rows);
        // The table is opened before the window is shown, so the window already knows whether
        // there are rows when it decides on Edit and Delete.
        f.table->open();
        CurrencyList w(*f.company.module, *f.table);
        w.Permissions = TDBPerm(level);
        w.show();
        QTEST(w.aAdd->isVisible(), "add");
        QTEST(w.aEdit->caption(), "editCaption");
        QTEST(w.aEdit->isEnabled(), "editEnabled");
        QTEST(w.aDelete->isVisible(), "remove");
        QVERIFY(w.grdListing->isVisible());
        QVERIFY(w.aFind->isEnabled());
        // A list has nothing of its own to save, so Save stays hidden at each level tested.
        QVERIFY(!w.aSave->isVisible());
        QVERIFY(everyCommandOnTheToolbar(*w.ToolBar1));
    }

    void saveAndCancelFollowTheEdits()
    {
        ZOLVO_WINDOW_FIXTURE(f, 3);
        Currencies w(*f.company.module, *f.table);
        w.Permissions = dpmFull;
        w.show();
        QVERIFY(!w.aSave->isEnabled() && !w.aCancel->isEnabled());
        f.table->edit();
        f.table->setValue("Symbol", "€");
        QVERIFY(w.aSave->isEnabled() && w.aCancel->isEnabled());
        w.aCancel->trigger();
        // After Cancel the two commands no longer go together: Save is still enabled while Cancel
        // is not, and the row is back at $.
        QVERIFY(w.aSave->isEnabled());
        QVERIFY(!w.aCancel->isEnabled());
        QCOMPARE(f.table->value("Symbol").toString(), QStringLiteral("$"));
        f.table->edit();
        f.table->setValue("Symbol", "€");
        w.aSave->trigger();
        QVERIFY(!w.aSave->isEnabled() && !w.aCancel->isEnabled());
        QVERIFY(f.company.module->DatabaseModified);
        // Starts an edit without changing a value, so the refresh has an open edit to deal with
        // but nothing new to store.
        f.table->edit();
        // Reading again would drop an edit held in the cache: the user is asked first.
        if (f.remote())
            f.company.prompt.answer(ui::Answer::Yes);
        w.aRefresh->trigger();
        QVERIFY(!w.aSave->isEnabled() && !w.aCancel->isEnabled());
        // Only the current row was edited and saved, so exactly one of the three has the new
        // symbol.
        QCOMPARE(f.count("\"Symbol\" = '€'"), 1);
        QVERIFY(f.company.prompt.errors.isEmpty());
        // An answer left in the queue would mean that a question the test expected was never
        // asked. On the server this proves that the refresh did ask.
        QVERIFY(f.company.prompt.replies.empty());
    }

    void closingSavesWithoutAsking()
    {
        ZOLVO_WINDOW_FIXTURE(f, 3);
        {
            // The inner block destroys the window before the database is read, so the count also
            // covers whatever its destruction does.
            Currencies w(*f.company.module, *f.table);
            w.Permissions = dpmFull;
            w.show();
            w.aAdd->trigger();
            QCOMPARE(f.table->state(), db::DatasetState::Insert);
            f.table->setValue("Code", "NEW");
            w.aClose->trigger();
            QVERIFY(!w.isVisible());
        }
        QCOMPARE(f.count("\"Code\" = 'NEW'"), 1);
        // No message of any kind may have appeared: closing stores the new record silently.
        QVERIFY(f.company.prompt.shown.isEmpty());
    }

    void untouchedNewRecordIsNotStored()
    {
        ZOLVO_WINDOW_FIXTURE(f, 3);
        Currencies w(*f.company.module, *f.table);
        w.Permissions = dpmFull;
        w.show();
        // The new record is opened but no field is set. Closing must drop it, or each visit to Add
        // would leave an empty row; the count stays at 3.
        w.aAdd->trigger();
        QCOMPARE(f.table->state(), db::DatasetState::Insert);
        w.aClose->trigger();
        QVERIFY(!w.isVisible());
        QCOMPARE(f.count("1 = 1"), 3);
        QVERIFY(f.company.prompt.shown.isEmpty());
    }

    // Save and closing store every pending change: text still in an open cell editor, and on
    // the server a deleted row that waits in the cache (Save must be offered for it).
    void pendingChangesAreStored_data()
    {
        QTest::addColumn<bool>("deleteRow");
        QTest::addColumn<bool>("byClosing");
        // Two loops give four rows, each kind of change stored once by Save and once by closing.
        for (const bool deleteRow : {false, true})
            for (const bool byClosing : {false, true})
                QTest::addRow("%s, %s", deleteRow ? "deleted row" : "typed in a cell",
                              byClosing ? "close" : "save")
                    << deleteRow << byClosing;
    }
    void pendingChangesAreStored()
    {
        QFETCH(bool, deleteRow);
        QFETCH(bool, byClosing);
        ZOLVO_WINDOW_FIXTURE(f, 3);
        Currencies w(*f.company.module, *f.table);
        w.Permissions = dpmFull;
        w.grdList->setReadOnly(false);
        // The column order matters below: typeInto addresses cells by number, so 1 is Symbol and 2
        // is CurrName.
        w.grdList->setColumnFields({"Code", "Symbol", "CurrName"});
        w.show();
        if (deleteRow) {
            w.grdList->setFocus();
            // Answers are queued before the key is pressed, because the question is asked and
            // answered while the key is being handled.
            f.company.prompt.answer(ui::Answer::Yes); // "Delete record?"
            QTest::keyClick(w.grdList, Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(f.table->recordCount(), 2);
            // A local database deletes the row at once, so nothing is left to save. On the server
            // the deletion waits in the cache and Save must be enabled.
            QCOMPARE(w.aSave->isEnabled(), f.remote());
        } else {
            // The first cell is committed and the second is left open in its editor. Both texts
            // must be stored, so Save and closing have to fetch the open editor's text themselves.
            QVERIFY(typeInto(*w.grdList, 0, 1, "£"));
            QVERIFY(w.grdList->commitEditor());
            QVERIFY(w.aSave->isEnabled());
            QVERIFY(typeInto(*w.grdList, 0, 2, "Pound"));
        }
        // In the local delete case Save is disabled and there is nothing to trigger, so it is
        // pressed only when it is offered.
        if (byClosing)
            w.aClose->trigger();
        else if (w.aSave->isEnabled())
            w.aSave->trigger();
        if (deleteRow)
            QCOMPARE(f.count("1 = 1"), 2);
        else
            QCOMPARE(f.count("\"Symbol\" = '£' AND \"CurrName\" = 'Pound'"), 1);
        QVERIFY(byClosing || !w.aSave->isEnabled());
        QVERIFY(f.company.prompt.errors.isEmpty());
        QVERIFY(f.company.prompt.replies.empty());
    }

    void refreshWithPendingChangesAsksFirst_data()
    {
        QTest::addColumn<bool>("discard");
        QTest::newRow("discard") << true;
        QTest::newRow("keep") << false;
    }
    void refreshWithPendingChangesAsksFirst()
    {
        QFETCH(bool, discard);
        ZOLVO_WINDOW_FIXTURE(f, 3);
        if (!f.remote())
            QSKIP("only a server connection holds changes in a cache");
        Currencies w(*f.company.module, *f.table);
        w.Permissions = dpmFull;
        w.show();
        f.table->edit();
        f.table->setValue("Symbol", "€");
        f.table->post();
        // A second session changes CurrName in every row. Whether the window then shows "Read
        // again" tells if it really read the data anew or kept its own copy.
        f.company.database.openSession()->execute(
            "UPDATE \"Currency\" SET \"CurrName\" = 'Read again'");
        f.company.prompt.answer(discard ? ui::Answer::Yes : ui::Answer::No);
        w.aRefresh->trigger();
        QCOMPARE(f.company.prompt.asked.size(), 1);
        QVERIFY(f.company.prompt.errors.isEmpty());
        // One line covers both cases: after Yes the new name must be there, after No it must not.
        QCOMPARE(f.table->value("CurrName").toString() == "Read again", discard);
        QCOMPARE(f.table->value("Symbol").toString(), discard ? "$" : "€");
        QCOMPARE(w.aSave->isEnabled(), !discard);
    }

    void keyboardReachesTheCommands_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("action");
        // Keys and modifiers travel through the data table as plain int and are cast back to the
        // Qt types when the key is pressed.
        const int alt = Qt::AltModifier, ctrl = Qt::ControlModifier, none = Qt::NoModifier;
        QTest::newRow("Alt+A") << int(Qt::Key_A) << alt << "aAdd";
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << ctrl << "aAdd";
        QTest::newRow("Alt+S") << int(Qt::Key_S) << alt << "aSave";
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << "aSave";
        QTest::newRow("Alt+D") << int(Qt::Key_D) << alt << "aDelete";
        QTest::newRow("Alt+C") << int(Qt::Key_C) << alt << "aClose";
        QTest::newRow("Alt+W") << int(Qt::Key_W) << alt << "aShowAll";
        QTest::newRow("F5") << int(Qt::Key_F5) << none << "aRefresh";
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << ctrl << "aLast";
        QTest::newRow("Ctrl+PgDown") << int(Qt::Key_PageDown) << ctrl << "aNext";
    }
    void keyboardReachesTheCommands()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, action);
        ZOLVO_WINDOW_FIXTURE(f, 3);
        Currencies w(*f.company.module, *f.table);
        w.Permissions = dpmFull;
        activate(w);
        // With no change pending and no search active these two are disabled, and a disabled
        // action does not react to its key. They are enabled by hand so that only the way from key
        // to command is tested.
        w.aSave->setEnabled(true);
        w.aShowAll->setEnabled(true);
        // Commands are looked up by object name, so renaming an action in the window makes this
        // return null and the test fail on the next line.
        auto* a = w.findChild<QAction*>(action);
        QVERIFY(a);
        QSignalSpy triggered(a, &QAction::triggered);
        w.grdList->setFocus();
        QTest::keyClick(w.grdList, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // A button pressed by its accelerator is released a moment later.
        QTRY_COMPARE(triggered.count(), 1);
        // The accelerator shows on its button.
        for (auto* button : w.ToolBar1->findChildren<QToolButton*>())
            if (button->defaultAction() == a)
                QCOMPARE(button->text(), a->text());
    }

    void keysInTheRecordPanel()
    {
        ZOLVO_WINDOW_FIXTURE(f, 3);
        Currencies w(*f.company.module, *f.table);
        w.Permissions = dpmFull;
        w.rvpMain->setFields({"Code", "Symbol"});
        activate(w);
        // The cast gives null if the panel chose another kind of control for the field, so it is
        // checked before use.
        auto* symbol = qobject_cast<ui::BoundEdit*>(w.rvpMain->editor("Symbol"));
        QVERIFY(symbol);
        // Enter on a row of the grid opens it in the record panel.
        w.grdList->setFocus();
        QTest::keyClick(w.grdList, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.rvpMain->editor("Code"));
        symbol->setFocus();
        // Alt with a letter is a command's accelerator, never typing, even while the command
        // is disabled.
        QTest::keyClick(symbol, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(symbol->text(), QStringLiteral("$"));
        QCOMPARE(f.table->state(), db::DatasetState::Browse);
        // Selecting the old text first makes the typed E replace the $ and not follow it, hence
        // the 'E' looked for in the database below.
        symbol->selectAll();
        QTest::keyClicks(symbol, "E");
        QCOMPARE(f.table->state(), db::DatasetState::Edit);
        // Alt+S saves what is typed; it types nothing.
        QTest::keyClick(symbol, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(f.count("\"Symbol\" = 'E'"), 1);
        QCOMPARE(symbol->text(), QStringLiteral("E"));
        // Escape cancels an edit first, and only then closes the window.
        QTest::keyClicks(symbol, "X");
        // The X typed after the saved E makes the box read EX. The first Escape returns the table
        // to Browse and leaves the window open, and EX must not reach the database.
        QTest::keyClick(symbol, Qt::Key_Escape);
        QCOMPARE(f.table->state(), db::DatasetState::Browse);
        QVERIFY(w.isVisible());
        QCOMPARE(f.count("\"Symbol\" = 'EX'"), 0);
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(f.company.prompt.errors.isEmpty());
    }

    void enterAndDeleteOnAListRow()
    {
        ZOLVO_WINDOW_FIXTURE(f, 3);
        f.table->open();
        CurrencyList w(*f.company.module, *f.table);
        w.Permissions = dpmFull;
        activate(w);
        w.grdListing->setFocus();
        // The counters show which override was called: Enter runs Edit and plain Delete runs
        // Delete. In the record window's grid, deleting takes Ctrl+Delete instead.
        QTest::keyClick(w.grdListing, Qt::Key_Return);
        QCOMPARE(w.edits, 1);
        QTest::keyClick(w.grdListing, Qt::Key_Delete);
        QCOMPARE(w.deletes, 1);
        QTest::keyClick(w.grdListing, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), w.cbxFind);
    }

    // The Notes page: remarks to type, audit stamps that only the program writes, in every
    // control; values in the company's formats.
    void notesPageAndCompanyFormats()
    {
        ZOLVO_WINDOW_FIXTURE(f, 0);
        db::Table customers(f.company.module->dbMainSession());
        customers.setTableName("Recipient");
        // The audit stamps are written just before a record is posted, so saving the remark below
        // also sets the time of the last edit.
        customers.beforePost = [&](db::Dataset& d) { f.company.module->StampAudit(d); };
        // The base class is used directly here: with a dataset, fields and columns set from
        // outside it works without a descendant.
        TdgDBFormListBase w(*f.company.module);
        w.dsrcForm->setDataset(&customers);
        w.rvpMain->setFields({"Name", "CreatedBy", "Created"});
        w.grdList->setColumnFields({"Name", "CreatedBy"});
        w.Permissions = dpmFull;
        w.grdList->setReadOnly(false);
        w.show();
        QVERIFY(customers.isActive());
        QVERIFY(w.dbmRemarks && w.dbeCreatedBy && w.dbeCreated && w.dbeLastEditedBy &&
                w.dbeLastEdited);
        for (ui::BoundEdit* e : {w.dbeCreatedBy, w.dbeCreated, w.dbeLastEditedBy, w.dbeLastEdited})
            QVERIFY(e->isReadOnly());
        QVERIFY(qobject_cast<QLineEdit*>(w.rvpMain->editor("CreatedBy"))->isReadOnly());
        // Column 1 is CreatedBy. It must refuse editing although the grid as a whole was made
        // editable two lines above the show call.
        QVERIFY(!(w.grdList->model()->flags(w.grdList->model()->index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(!w.dbmRemarks->isReadOnly());
        // Typing into a read-only box must not even start an edit; otherwise the record would
        // count as changed and be stamped again on Save.
        QTest::keyClicks(w.dbeCreatedBy, "Intruder");
        QCOMPARE(customers.state(), db::DatasetState::Browse);

        // Typing a remark starts the edit by itself, and Save is triggered while the text box
        // still has the focus, so the command has to collect the text first.
        w.dbmRemarks->setFocus();
        QTest::keyClicks(w.dbmRemarks, "Pays late");
        w.aSave->trigger();
        auto s = f.company.database.openSession();
        QCOMPARE(s->selectValue("SELECT \"Remarks\" FROM \"Recipient\" WHERE \"ID\" = 'R0'"),
                 QVariant("Pays late"));
        QCOMPARE(s->selectValue("SELECT \"CreatedBy\" FROM \"Recipient\" WHERE \"ID\" = 'R0'"),
                 QVariant("Admin"));
        const QDateTime edited = customers.value("LastEdited").toDateTime();
        // Only the first ten characters, the date, are compared; a time may follow. In the
        // company's format 5 March 2024 reads 05/03/2024.
        QCOMPARE(w.dbeLastEdited->text().left(10), edited.date().toString("dd/MM/yyyy"));
        QCOMPARE(w.dsrcForm->formatter().settings().currencySymbol, QStringLiteral("A$"));
        QVERIFY(f.company.prompt.errors.isEmpty());

        // A table without remarks and stamps shows no boxes for them.
        QVERIFY(!w.dbmRemarks->isHidden() && !w.dbeLastEdited->isHidden());
        Currencies currencies(*f.company.module, *f.table);
        currencies.show();
        // isHidden tells whether the box itself was hidden. isVisible would also be false for a
        // box on a page that is not in front, and so would prove nothing here.
        QVERIFY(currencies.dbmRemarks->isHidden() && currencies.dbeCreatedBy->isHidden());
    }

    // The server ends the session in the middle of an edit: Save connects again and stores
    // the kept edit; when the server takes no connection the user is told so in the server's
    // words, and the edit stays until it is stored or the user discards it.
    void lostConnection_data()
    {
        QTest::addColumn<bool>("serverRefuses");
        QTest::newRow("connected again at once") << false;
        QTest::newRow("server takes no connection") << true;
    }
    void lostConnection()
    {
        QFETCH(bool, serverRefuses);
        ZOLVO_WINDOW_FIXTURE(f, 3);
        if (!f.remote())
            QSKIP("only a server connection can be lost");
        // Connections to the company database are switched off from another database.
        const QString database = f.company.database.params().database;
        db::ConnectionParams adminParams = f.company.database.params();
        // Same server and login, but another database: PostgreSQL does not let a session switch
        // off connections to the database it is itself connected to.
        adminParams.database = testsupport::serverAddress().database;
        auto admin = std::make_unique<db::Session>(QStringLiteral("admin"));
        admin->open(adminParams);
        const auto allowConnections = [&](bool on) {
            // A database name cannot be passed as a bound value in this statement, so it is quoted
            // as an identifier and put into the text.
            admin->execute(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS %2")
                               .arg(db::quoteIdentifier(database), on ? "true" : "false"));
        };
        // A failed check leaves the test early, so the guard switches connections on again
        // whichever way it ends. It is declared after admin and therefore runs while that session
        // still exists.
        const auto allowAgain = qScopeGuard([&] { allowConnections(true); });

        Currencies w(*f.company.module, *f.table);
        w.Permissions = dpmFull;
        w.show();
        f.table->edit();
        f.table->setValue("Symbol", "B");
        // New connections are forbidden before the running one is ended. The other way round, the
        // module could connect again in between. Sessions that are already open are not affected
        // by the switch.
        if (serverRefuses)
            allowConnections(false);
        // The process number must be asked on the main session itself, since it names the server
        // process behind that very connection, the one to be ended.
        const QVariant pid =
            f.company.module->dbMainSession().selectValue("SELECT pg_backend_pid()");
        admin->execute("SELECT pg_terminate_backend(?)", {pid});
        QTest::qWait(100);
        w.aSave->trigger();
        // The message must appear in both cases, as the window tries to connect again even when
        // the server then refuses.
        QVERIFY(f.company.services.pleaseWait.contains("Connecting To Database ..."));
        if (!serverRefuses) {
            QVERIFY2(f.company.prompt.errors.isEmpty(),
                     qPrintable(f.company.prompt.errors.join('|')));
            QCOMPARE(f.count("\"Symbol\" = 'B'"), 1);
            QVERIFY(!w.aSave->isEnabled());
            return;
        }
        // The failure is reported once, not once for each step that failed.
        QCOMPARE(f.company.prompt.errors.size(), 1);
        QVERIFY(f.company.prompt.errors[0].startsWith(
            "The connection to the database server was lost and could not be made again."));
        QVERIFY(f.company.prompt.errors[0].contains("The server said: "));
        QVERIFY(!f.company.prompt.errors[0].contains("Unknown or unexpected"));
        QVERIFY(w.aSave->isEnabled() && w.aCancel->isEnabled());

        // Cancel asks before it drops the kept edit; No keeps it.
        f.company.prompt.answer(ui::Answer::No);
        w.aCancel->trigger();
        // The edit is still in the cache after No, which is what later lets closing store it.
        QVERIFY(f.table->hasPendingUpdates());
        // Closing offers Retry, Discard and Keep open: Retry tries again, then keep it open.
        const auto asked = f.company.prompt.asked.size();
        // Yes means Retry here and Cancel means Keep open. The retry fails because the server
        // still refuses, so the question comes a second time: two questions more than before.
        f.company.prompt.answer(ui::Answer::Yes);
        f.company.prompt.answer(ui::Answer::Cancel);
        w.aClose->trigger();
        QVERIFY(w.isVisible());
        QCOMPARE(f.company.prompt.asked.size(), asked + 2);
        // The server is back: closing stores the kept edit.
        allowConnections(true);
        // No answer is queued for this close. It must connect, store the edit and close without
        // asking anything.
        w.aClose->trigger();
        QVERIFY(!w.isVisible());
        QCOMPARE(f.count("\"Symbol\" = 'B'"), 1);
        QVERIFY(f.company.prompt.replies.empty());
    }

    void refreshAfterALostConnection()
    {
        ZOLVO_WINDOW_FIXTURE(f, 3);
        if (!f.remote())
            QSKIP("only a server connection can be lost");
        Currencies w(*f.company.module, *f.table);
        w.Permissions = dpmFull;
        w.show();
        auto other = f.company.database.openSession("other");
        // This session makes the change and also ends the main connection, so it has to be a
        // separate one: it must survive to the end of the test.
        other->execute("UPDATE \"Currency\" SET \"CurrName\" = 'Read again'");
        const QVariant pid =
            f.company.module->dbMainSession().selectValue("SELECT pg_backend_pid()");
        other->execute("SELECT pg_terminate_backend(?)", {pid});
        QTest::qWait(100);
        w.aRefresh->trigger();
        // Nothing was being edited, so the lost connection costs the user nothing: the refresh
        // connects again without an error and shows the new name.
        QVERIFY2(f.company.prompt.errors.isEmpty(), qPrintable(f.company.prompt.errors.join('|')));
        QCOMPARE(f.table->value("CurrName").toString(), QStringLiteral("Read again"));
    }

    void closingCanDiscardWhatCannotBeSaved()
    {
        ZOLVO_WINDOW_FIXTURE(f, 3);
        Currencies w(*f.company.module, *f.table);
        w.Permissions = dpmFull;
        // A rule that refuses the row, as a descendant's check would.
        f.table->beforePost = [](db::Dataset&) {
            throw db::EngineError(db::err::General, "Code is required");
        };
        w.show();
        f.table->edit();
        f.table->setValue("Symbol", "X");
        // The answers to a failed save on closing are Yes to try again, No to discard and Cancel
        // to keep the window open; this test uses the last two.
        f.company.prompt.answer(ui::Answer::Cancel); // keep open
        w.aClose->trigger();
        QVERIFY(w.isVisible());
        // The question opens with the text of the error that stopped the save, so the user sees
        // the reason before choosing.
        QVERIFY(f.company.prompt.asked.last().startsWith("Code is required"));
        f.company.prompt.answer(ui::Answer::No); // discard
        w.aClose->trigger();
        QVERIFY(!w.isVisible());
        QCOMPARE(f.count("\"Symbol\" = 'X'"), 0);
    }

    void findBarAndRecordCount()
    {
        ZOLVO_WINDOW_FIXTURE(f, 12);
        Currencies w(*f.company.module, *f.table);
        w.Permissions = dpmFull;
        w.show();
        QVERIFY(!w.aFind->isEnabled());
        // Find is enabled only once there is text to look for. The lower case letters also check
        // that the search ignores letter case.
        QTest::keyClicks(w.edtFind, "c1");
        QVERIFY(w.aFind->isEnabled());
        QTest::keyClick(w.edtFind, Qt::Key_Return);
        QCOMPARE(w.StatusPanel(0), QStringLiteral("Records Found : 3")); // C1, C10, C11
        QVERIFY(w.aShowAll->isEnabled());
        // Show All removes the filter, so the count returns to all 12 rows and the command
        // disables itself until the next search.
        w.aShowAll->trigger();
        QCOMPARE(w.StatusPanel(0), QStringLiteral("Records Found : 12"));
        QVERIFY(!w.aShowAll->isEnabled());
    }

    void navigationFollowsTheRow()
    {
        ZOLVO_WINDOW_FIXTURE(f, 3);
        Currencies w(*f.company.module, *f.table);
        // Moving between records needs no right to change them, so the lowest level that may open
        // the window is used.
        w.Permissions = dpmReadOnly;
        w.show();
        QVERIFY(!w.aFirst->isEnabled() && w.aNext->isEnabled());
        w.aLast->trigger();
        QVERIFY(w.aFirst->isEnabled() && !w.aNext->isEnabled());
    }

    void wizardSkipsDisabledPages()
    {
        TdlgWizard w;
        // The four pages are in place before FormCreate runs, so the buttons are set up for a
        // wizard that already has its pages.
        for (int i = 0; i < 4; ++i)
            w.pgctrlNewCoy->addTab(new QWidget, QString::number(i));
        w.FormCreate();
        // With pages 1 and 2 disabled, Next has to go from 0 straight to 3 and Back from 3
        // straight to 0. Page 3 then counts as the last, and the button reads "Finished".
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
        // The same button does both jobs: the first click moves from page 0 to page 3, the second,
        // on the last page, accepts the dialog.
        w.btnOKClick();
        w.btnOKClick(); // Finished
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // Pairs of name and mask parted by | become Qt's form, the mask in brackets after the name
        // and the entries joined by two semicolons.
        QCOMPARE(TdlgWizard::DialogFilter("Zip Files|*.zip|All|*.*"),
                 QStringLiteral("Zip Files (*.zip);;All (*.*)"));
    }
};

// Real widgets are created, so this main function sets up a full QApplication, which has to exist
// before the first window is built.
QTEST_MAIN(TestWindowBases)
#include "tst_windowbases.moc"
