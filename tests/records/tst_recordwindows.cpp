// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The windows of the master lists offscreen on both engines: what each shows, the job number's
// read-only state as the user moves between jobs, the job sheet commands through their seam,
// the find bar, and comments opened from a document type below Full.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/RecordView.h"
#include "records/UdgAccounts.h"
#include "records/UdgComments.h"
#include "records/UdgJobs.h"
#include "records/UdgSalesPerson.h"
#include "records/UdgToDoList.h"
#include "tests/records/RecordListsFixture.h"

namespace {

// The level is set before show, so the window already has it when it opens. Running the event loop
// once lets pending show and layout events finish, because the checks that follow read visibility
// and cell contents straight away.
void showWindow(TdgDBFormListBase& w, TDBPerm level)
{
    w.Permissions = level;
    w.resize(1000, 560);
    w.show();
    QCoreApplication::processEvents();
}

// With ZOLVO_SCREENSHOTS set to a folder, the window is saved there to be looked at.
void keepPicture(QWidget& w, const QString& name)
{
    // An unset variable reads as empty and nothing is grabbed. The folder has to exist already,
    // since saving a pixmap does not create folders.
    const QString folder = qEnvironmentVariable("ZOLVO_SCREENSHOTS");
    if (!folder.isEmpty())
        w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Titles come from the model's headers in model order, so the result does not depend on how the
// view has moved or sized its columns.
QStringList gridTitles(const ui::DataGrid& grid)
{
    QStringList titles;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        titles << grid.model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Gives the label texts in the order the panel shows its fields, so a comparison with an expected
// list checks the wording and the order together.
QStringList panelLabels(const ui::RecordView& view)
{
    QStringList labels;
    for (const QString& f : view.shownFields())
        labels << view.label(f)->text();
    return labels;
}

// Only for fields whose editor is a BoundEdit, as JobNo's is. For another kind of editor, such as
// the combo box of Priority, the cast gives null and the call on it would crash.
bool editorReadOnly(const ui::RecordView& view, const QString& field)
{
    return qobject_cast<ui::BoundEdit*>(view.editor(field))->isReadOnly();
}

} // namespace

// The tests share no members: each slot makes its own fixture and window, so none relies on rows
// or settings left by another. In each test the fixture comes before the window, so the window is
// destroyed while the lists it was given still exist.
class TestRecordWindows : public QObject {
    Q_OBJECT

private slots:
    void windowsShowTheirFields_data()
    {
        // The first column is a key: it picks the class to build in the test below and also names
        // the saved picture. Texts are compared exactly, down to the two spaces in "Tel  Ext".
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("findBar");
        QTest::addColumn<bool>("notes");
        QTest::newRow("sales persons") << "salespersons"
                                       << "Sales Persons" << QStringList{"Name"}
                                       << QStringList{"Name",     "Job Title", "Tel  Ext",  "Email",
                                                      "Tel Home", "Mobile",    "Tel Others"}
                                       << true << true;
        QTest::newRow("jobs") << "jobs"
                              << "Jobs"
                              << QStringList{"Job No#", "Job/ Project Name", "Contract Date"}
                              << QStringList{"Job No#",       "Name",         "Customer",
                                             "Contract Date", "Due Date",     "Contract Price",
                                             "Completed",     "Completed On", "Description"}
                              << true << true;
        QTest::newRow("accounts") << "accounts"
                                  << "Accounts" << QStringList{"ID", "Name"}
                                  << QStringList{"ID", "Name"} << false << true;
        // The one row with no notes tab. Its grid title and panel labels also differ, so "Title"
        // in the grid stands beside "Name" in the panel.
        QTest::newRow("comments") << "comments"
                                  << "Comments List" << QStringList{"Title"}
                                  << QStringList{"Name", "Message Text"} << false << false;
        QTest::newRow("to-do list")
            << "todo"
            << "To Do List"
            << QStringList{"Entered By", "Action By", "Start Date", "Due Date", "Priority"}
            << QStringList{"Entered By", "For Action By", "Description", "Start Date",
                           "Due Date",   "Priority",      "Completed",   "Completed On"}
            << false << true;
    }
    void windowsShowTheirFields()
    {
        QFETCH(QString, window);
        QFETCH(QString, title);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, fields);
        QFETCH(bool, findBar);
        QFETCH(bool, notes);
        ZOLVO_LISTS_FIXTURE(f);
        // Rows for all five windows are stored whichever one is under test. The customer C1 goes
        // in before the job that names it.
        f.sql(QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", "
                             "\"ContactName\") VALUES ('C1', 1, 'Brook Farm', 'Ann Lee')"));
        f.sql(QStringLiteral("INSERT INTO \"Salesman\" (\"ID\", \"Name\", \"JobTitle\") "
                             "VALUES ('S1', 'Sam Reyes', 'Field sales')"));
        f.sql(QStringLiteral("INSERT INTO \"Job\" (\"ID\", \"JobNo\", \"Name\", \"CustomerID\", "
                             "\"ContractDate\", \"Description\") VALUES ('J1', 'JB1000', "
                             "'Barn roof', 'C1', ?, 'New roof over the west barn')"),
              {QDate(2026, 3, 2)});
        f.sql(QStringLiteral("INSERT INTO \"GLAccounts\" (\"ID\", \"Name\") VALUES (410, "
                             "'Sales'), (510, 'Purchases')"));
        f.sql(QStringLiteral("INSERT INTO \"MessageBank\" (\"ID\", \"Name\", \"MessageText\") "
                             "VALUES ('M1', 'Thanks', 'Thank you for your business.')"));
        // A null QTime with a valid date becomes midnight, so both dates are stored as the start
        // of their day.
        f.sql(QStringLiteral("INSERT INTO \"ToDoList\" (\"ID\", \"UEnteredBy\", "
                             "\"UForActionBy\", \"Description\", \"StartDate\", \"DueDate\", "
                             "\"Priority\") VALUES ('T1', 'Admin', 'Admin', 'Call the bank', ?, "
                             "?, 2)"),
              {QDateTime(QDate(2026, 3, 2), QTime()), QDateTime(QDate(2026, 3, 9), QTime())});
        // Held by the base class so that one set of checks serves all five windows. The last
        // branch takes any key not matched above, so a new row in the table needs its own branch
        // here or it would open the to-do list.
        std::unique_ptr<TdgDBFormListBase> w;
        if (window == QLatin1String("salespersons"))
            w = std::make_unique<TdgSalesPerson>(*f.lists);
        else if (window == QLatin1String("jobs"))
            w = std::make_unique<TdgJobs>(*f.lists, TJobSheetOutput{});
        else if (window == QLatin1String("accounts"))
            w = std::make_unique<TdgAccounts>(*f.lists);
        else if (window == QLatin1String("comments"))
            w = std::make_unique<TdgComments>(*f.lists, 1);
        else
            w = std::make_unique<TdgToDoList>(*f.lists);
        showWindow(*w, dpmFull);
        // The jobs window has no job sheet layout file to add here; its records still work.
        f.company.prompt.shown.clear();
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(gridTitles(*w->grdList), columns);
        QCOMPARE(panelLabels(*w->rvpMain), fields);
        // isVisible is true only when the parents are shown too, so this check means something
        // only after showWindow.
        QCOMPARE(w->pnlFind->isVisible(), findBar);
        // indexOf gives -1 for a page that is not in the tab widget, so false here means the notes
        // page is not among the tabs at all.
        QCOMPARE(w->PageControl1->indexOf(w->tshtNotes) >= 0, notes);
        // Only the start of the text is compared, which leaves the number of records free to
        // differ between windows.
        QCOMPARE(w->StatusPanel(0).startsWith(QStringLiteral("Records Found : ")), true);
        keepPicture(*w, window);
        w->close();
    }

    // The number the counter gave stays the program's on that job only: a job numbered by hand
    // can be typed over, whichever was added last.
    void jobNumberReadOnlyFollowsTheJob()
    {
        ZOLVO_LISTS_FIXTURE(f);
        TdgJobs w(*f.lists, TJobSheetOutput{});
        showWindow(w, dpmFull);
        f.company.prompt.shown.clear();
        db::Query& jobs = f.lists->qJobs;
        // With no jobs stored yet, the first one added gets JB1000 from the counter.
        w.aAdd->trigger();
        QCOMPARE(jobs.value(QStringLiteral("JobNo")).toString().trimmed(),
                 QStringLiteral("JB1000"));
        QVERIFY(editorReadOnly(*w.rvpMain, QStringLiteral("JobNo")));
        jobs.setValue(QStringLiteral("Name"), QStringLiteral("Numbered"));
        // The identifier is kept now because the next add moves the current row to another job.
        const QString numbered = jobs.value(QStringLiteral("ID")).toString();
        // With this setting FALSE the next job gets its number by hand, so the two jobs end up
        // with different rules while the setting stays the same for both.
        f.company.module->WriteSetting(QStringLiteral("JobNoEnabled"), QStringLiteral("FALSE"));
        w.aAdd->trigger();
        QVERIFY(!editorReadOnly(*w.rvpMain, QStringLiteral("JobNo")));
        jobs.setValue(QStringLiteral("JobNo"), QStringLiteral("A-7"));
        w.aSave->trigger();
        // Going back to the first job must lock the number again although the setting is still
        // FALSE, which shows that the state follows the job and not the setting. Events run after
        // each locate so that the window can catch up with the new row.
        QVERIFY(jobs.locate({QStringLiteral("ID")}, {numbered}));
        QCoreApplication::processEvents();
        QVERIFY(editorReadOnly(*w.rvpMain, QStringLiteral("JobNo")));
        QVERIFY(jobs.locate({QStringLiteral("JobNo")}, {QStringLiteral("A-7")}));
        QCoreApplication::processEvents();
        QVERIFY(!editorReadOnly(*w.rvpMain, QStringLiteral("JobNo")));
        w.close();
        // Counting in the database after the close shows that both jobs were stored, including the
        // first, which was never saved by a command of its own before the second add.
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM \"Job\"")).toInt(), 2);
    }

    void jobSheetThroughItsSeam()
    {
        ZOLVO_LISTS_FIXTURE(f);
        // Both layouts belong to document type 11. The default is set to L2, the second one, so
        // finding "Logo" selected cannot come from simply taking the first entry.
        f.sql(QStringLiteral("INSERT INTO \"DocTemplates\" (\"MainID\", \"ID\", "
                             "\"TemplateName\") VALUES (11, 'L1', 'Plain'), (11, 'L2', 'Logo')"));
        f.sql(QStringLiteral("UPDATE \"DocTypes\" SET \"DefaultTemplateID\" = 'L2' WHERE "
                             "\"ID\" = 11"));
        f.sql(QStringLiteral("INSERT INTO \"Job\" (\"ID\", \"JobNo\", \"Name\") VALUES ('J1', "
                             "'JB1000', 'Barn roof'), ('J2', 'JB1001', 'Fence')"));
        QStringList calls;
        TJobSheetOutput out;
        // The job is read from qJobs at the moment of the call, so the recorded text tells which
        // job was current when the preview ran, not only which layout was passed.
        out.Preview = [&](const QString& layout) {
            calls << QStringLiteral("preview %1 %2")
                         .arg(layout, f.lists->qJobs.value(QStringLiteral("ID")).toString());
        };
        out.ManageLayouts = [&](const QString& layout) { calls << "layouts " + layout; };
        TdgJobs w(*f.lists, out);
        showWindow(w, dpmChange);
        QCOMPARE(f.company.prompt.shown, QStringList());
        QCOMPARE(w.cbxTemplate->count(), 2);
        QCOMPARE(w.cbxTemplate->currentText(), QStringLiteral("Logo"));
        QCOMPARE(f.docs->CurrentDocument.DocTypeID, 11);
        // Layouts are for Full level only; Email has no route yet.
        QVERIFY(!w.aOptions->isVisible());
        QVERIFY(!w.aEmail->isEnabled());
        // Rows count from 0, so this selects the second job, J2. The expected call then joins the
        // default layout with that job: "preview L2 J2".
        w.grdList->setCurrentIndex(w.grdList->model()->index(1, 0));
        w.aPreview->trigger();
        QCOMPARE(calls, QStringList{"preview L2 J2"});

        // Searching keeps the jobs whose name holds the word, in any letter case.
        w.cbxFind->setCurrentIndex(2);
        w.edtFind->setText(QStringLiteral("ROOF"));
        // Triggering an action that has been explicitly disabled does nothing, so it is enabled
        // here to make sure the search runs. "ROOF" then matches "Barn roof" but not "Fence",
        // leaving one record.
        w.aFind->setEnabled(true);
        w.aFind->trigger();
        QCOMPARE(f.lists->qJobs.recordCount(), 1);
        // An edit that takes the job out of the search is saved, and the sheet is not shown.
        f.lists->qJobs.edit();
        // The edit is left unposted on purpose for the preview to save. "Stable" does not hold
        // "roof", so once saved the job no longer meets the search.
        f.lists->qJobs.setValue(QStringLiteral("Name"), QStringLiteral("Stable"));
        w.aPreview->trigger();
        // Still 1, the call from the first preview: the second one never reached the callback.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(f.company.prompt.shown.last(),
                 QStringLiteral("Cannot preview. Edits that you have made has caused this "
                                "document to be moved out of the current filter criteria when "
                                "saved"));
        QVERIFY(!w.isVisible());
        QCOMPARE(f.scalar(QStringLiteral("SELECT \"Name\" FROM \"Job\" WHERE \"ID\" = 'J1'"))
                     .toString()
                     .trimmed(),
                 QStringLiteral("Stable"));
    }

    void toDoPriorityIsChosenFromOneToFive()
    {
        ZOLVO_LISTS_FIXTURE(f);
        TdgToDoList w(*f.lists);
        showWindow(w, dpmFull);
        w.aAdd->trigger();
        auto* priority = qobject_cast<QComboBox*>(w.rvpMain->editor(QStringLiteral("Priority")));
        QVERIFY(priority);
        QCOMPARE(priority->count(), 5);
        QCOMPARE(priority->currentText(), QStringLiteral("3"));
        // As the user picks it from the list.
        priority->setCurrentIndex(4);
        // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the
        // signal is sent by hand. Index 4 is the fifth entry, which is why 5 is expected in the
        // table.
        emit priority->activated(4);
        w.aSave->trigger();
        QCOMPARE(f.scalar(QStringLiteral("SELECT \"Priority\" FROM \"ToDoList\"")).toInt(), 5);
        w.close();
    }

    void commentsFromADocumentTypeBelowFull()
    {
        ZOLVO_LISTS_FIXTURE(f);
        // The two types get different levels, 50 and 30, so that using the invoices' level by
        // mistake would show. Type 5 is the quotation, and its 30 allows adding but not deleting.
        f.setPermission("PidInvoices", 50);
        f.setPermission("PidQuotations", 30);
        f.sql(QStringLiteral("INSERT INTO \"MessageBank\" (\"ID\", \"Name\", \"MessageText\") "
                             "VALUES ('M1', 'Thanks', 'Thank you')"));
        // Opened from a quotation, the window works at the quotations' level.
        TdgComments w(*f.lists, 5);
        showWindow(w, f.docs->DocTypePermission(5));
        QVERIFY(w.aAdd->isVisible());
        QVERIFY(!w.aDelete->isVisible());
        // A hidden action can still be triggered from code, so this reaches the command's own
        // check. The refusal has to name Quote documents, and the comment must still be stored
        // afterwards.
        w.aDelete->trigger();
        QCOMPARE(f.company.prompt.shown.last(),
                 QStringLiteral("You need full permissions to Quote documents to delete "
                                "comments"));
        w.close();
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM \"MessageBank\"")).toInt(), 1);
    }
};

// Makes the application object and runs the private slots in the order they are declared. The moc
// include after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestRecordWindows)
#include "tst_recordwindows.moc"
