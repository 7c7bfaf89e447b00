// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The reports window on both engines, driven through its controls: the rights of report
// customisation and output, the tax groups, the report list's own reports and where a report's
// layout comes from.
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "forms/Forms.h"
#include "platform/report/PreviewWidget.h"
#include "platform/ui/Action.h"
#include "platform/ui/DataGrid.h"
#include "reports/UdgReports.h"
#include "tests/reports/ReportsFixture.h"

using reporttest::Company;

namespace {

// The report groups and reports of a new company, as the seed gives them.
void seedReportList(db::Session& s)
{
    // A seed that cannot be parsed gives an empty object, so the loop below would insert nothing
    // and the tests would find an empty report list.
    const QJsonObject seed = QJsonDocument::fromJson(companySeedData()).object();
    for (const QJsonValue& t : seed.value(QStringLiteral("tables")).toArray()) {
        const QJsonObject table = t.toObject();
        const QString name = table.value(QStringLiteral("table")).toString();
        if (name != QLatin1String("RptMain") && name != QLatin1String("RptDetail"))
            continue;
        QStringList columns;
        // Names are put in double quotes because PostgreSQL folds unquoted ones to lower case and
        // would not find them.
        for (const QJsonValue& c : table.value(QStringLiteral("columns")).toArray())
            columns << QStringLiteral("\"%1\"").arg(c.toString());
        // The flag is added here to each report of the seed, not to the groups. Without it
        // ownReports() could not see a default report refuse to be deleted.
        const bool isDefault = name == QLatin1String("RptDetail");
        if (isDefault)
            columns << QStringLiteral("\"IsDefaultRpt\"");
        // One placeholder is made for each column: the columns "A" and "B" plus the flag give
        // ("A","B","IsDefaultRpt") VALUES (?,?,?). The three arguments are filled in together, so
        // a percent sign in one is not taken for a place marker of the next.
        const QString sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                .arg(name, columns.join(QLatin1Char(',')),
                                     QStringList(columns.size(), QStringLiteral("?")).join(','));
        for (const QJsonValue& r : table.value(QStringLiteral("rows")).toArray()) {
            db::Params p;
            // Values are bound by position, so they must keep the order of the columns, with the
            // flag last.
            for (const QJsonValue& v : r.toArray())
                p.add(v.toVariant());
            if (isDefault)
                p.add(true);
            s.execute(sql, p);
        }
    }
}

// A listing of the period's invoices with its title and the count of invoices.
QByteArray invoiceListing(const QString& layoutName)
{
    // The name is escaped because it stands inside an XML attribute. Tests edit this text by
    // replacing "<page " and the orientation attribute, so a change in how these are written would
    // leave those replacements without effect.
    return QStringLiteral(R"(<zolvoReport version="1" name="%1">
  <page paper="A4" orientation="portrait" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10"/>
  <band kind="reportTitle" name="Title" height="10">
    <text name="txtTitle" width="190" height="8" size="14" bold="true">Invoice Listing</text>
  </band>
  <band kind="masterData" name="Row" dataset="DL-Invoices" height="5">
    <text name="txtNo" width="40" height="5">["DL-Invoices"."DocNo"]</text>
  </band>
  <band kind="reportSummary" name="Summary" height="6">
    <text name="txtCount" width="190" height="5">Invoices: [Count()]</text>
  </band>
</zolvoReport>
)")
        .arg(layoutName.toHtmlEscaped())
        .toUtf8();
}

// Flattens the prepared pages into their texts in page and item order. Tests can so check what a
// report shows without drawing it, and compare two showings as plain lists.
QStringList pageTexts(const report::PreparedReport& r)
{
    QStringList out;
    for (const report::PreparedPage& p : r.pages)
        for (const report::PreparedItem& i : p.items)
            out << i.text;
    return out;
}

// The window over the fixture company with the report list and a layout folder of its own.
struct Window {
    // Members are destroyed from the last to the first, so the window goes before the layout
    // folder and the company whose module it uses. Keep the company first.
    Company c;
    QTemporaryDir program;
    QString layouts;
    std::unique_ptr<TdgReports> w;
    QStringList mailed;

    bool ready()
    {
        // Nothing below may run without a database and a folder, and the caller's QVERIFY2 turns
        // the false into a failed test.
        if (!c.ready() || !program.isValid())
            return false;
        seedReportList(session());
        // Gives the user the highest output level as a start; rights() writes its own values over
        // it before it opens the window.
        c.setPermission(QStringLiteral("PidReportsPrvw"), 50);
        c.f.main->SetApplicationFolder(program.path());
        layouts = program.filePath(QStringLiteral("Templates/Reports"));
        QDir().mkpath(layouts);
        // Just these two reports get a layout file. layoutResolution() depends on
        // DL-Quotations.zrl being absent.
        writeLayout(QStringLiteral("DL-Invoices.zrl"), invoiceListing(QStringLiteral("Invoices")));
        writeLayout(QStringLiteral("Sls-Listing.zrl"), invoiceListing(QStringLiteral("Sales")));
        return true;
    }
    db::Session& session() { return c.f.module->dbMainSession(); }
    testsupport::ScriptedPrompt& prompt() { return c.f.prompt; }
    void writeLayout(const QString& file, const QByteArray& data)
    {
        QFile out(QDir(layouts).filePath(file));
        // A failed QVERIFY in a helper marks the test as failed but returns from the helper alone,
        // so the test goes on. The same holds for open(), chooseGroup() and chooseReport().
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(data);
    }
    void open()
    {
        // The fixture's report module is given up so that the window works with its own. The
        // company's reports pointer is invalid from here on; tests must use
        // TdmodReports::Instance().
        TdmodReports::Free();
        w = std::make_unique<TdgReports>(*c.f.module, *c.f.main);
        // Collects the path of the PDF instead of starting a mail program. The lambda keeps this,
        // so a Window must stay where it was created.
        w->ComposeReportEmail = [this](const QString& pdf) { mailed << pdf; };
        w->show();
        // The tests send mouse clicks and ask what is visible, which is dependable only once the
        // window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    void close()
    {
        // Closing comes first, so that the window's close handling runs while the object is whole.
        // After reset() w is null and no other helper that uses it may be called.
        w->close();
        w.reset();
    }
    void chooseGroup(const QString& name)
    {
        const int i = w->lkupReportGroup->findText(name);
        QVERIFY2(i >= 0, qPrintable(name));
        w->lkupReportGroup->setCurrentIndex(i);
        // Setting the index from code does not send activated(), which Qt keeps for the user's
        // choice, so it is sent by hand to make the window load the group's reports.
        emit w->lkupReportGroup->activated(i);
    }
    void chooseReport(const QString& name)
    {
        // Moves the cursor of the dataset behind the report list, and with it the report the
        // window's commands act on. Choose the group first, as that changes what the dataset
        // holds.
        QVERIFY(c.f.module->qReports.locate({QStringLiteral("Name")}, {name}));
    }
    // March 2023, the fixture's period.
    void setMarch()
    {
        // Entry 8 is "Custom". It has to be chosen before the dates are set, because the other
        // entries fill the pickers themselves.
        w->cbxRptPeriod->setCurrentIndex(8);
        emit w->cbxRptPeriod->activated(8);
        w->edtStartDate->setDate(QDate(2023, 3, 1));
        w->edtEndDate->setDate(QDate(2023, 3, 31));
    }
    QVariant stored(const QString& name, const QString& column)
    {
        // The report's name is bound, but the column goes into the statement as text, so it must
        // be the name of an existing column. With no such report the result is an invalid
        // QVariant, which ownReports() uses to tell a deleted report from an empty value.
        return session().selectValue(
            QStringLiteral("SELECT \"%1\" FROM \"RptDetail\" WHERE \"Name\" = ?").arg(column),
            {name});
    }
    // Changes made in the window may still be pending, while stored() reads the table. Call this
    // before checking what was kept.
    void save()
    {
        if (w->aSave->isEnabled())
            w->aSave->trigger();
    }
};

// Prepares the company, the seed and the folder but does not open the window. Rights, the tax type
// and layout files have to be set between this macro and open() for the window to start with them.
#define REPORTS_WINDOW(var)                                                                        \
    if (testsupport::backend() == testsupport::Backend::Postgres)                                  \
        ZOLVO_REQUIRE_SERVER();                                                                    \
    Window var;                                                                                    \
    QVERIFY2(var.ready(), "cannot create the test database")

} // namespace

// The tests work the window through its own buttons, actions and lists. Questions get their
// answers from the scripted prompt, where they must be queued before the click, since the click
// returns only after the command has run.
class TestReportsWindow : public QObject {
    Q_OBJECT

private slots:
    // Customisation (stored 0, 30, 40, 50) decides the record commands and the Customize page;
    // the stored preview value decides the output commands, an empty one none of them.
    void rights_data()
    {
        QTest::addColumn<QVariant>("customize");
        QTest::addColumn<QVariant>("preview");
        QTest::addColumn<QString>("records"); // Customize page, Add, Edit, Delete
        QTest::addColumn<QString>("output");  // Print, Email, Save, Export, no-output note
        // Each letter stands for a visible command and a dash for a hidden one. "CAE-" is the
        // Customize page with Add and Edit but no Delete.
        const std::pair<int, const char*> customize[] = {
            {0, "----"}, {30, "CAE-"}, {40, "CAED"}, {50, "CAED"}};
        // The output levels build on each other: 20 prints, 30 also e-mails, 40 also saves and 50
        // also exports. The note N appears just where no output is allowed, which an empty value
        // shares with 0.
        const std::pair<QVariant, const char*> preview[] = {{0, "----N"},  {20, "P----"},
                                                            {30, "PE---"}, {40, "PES--"},
                                                            {50, "PESX-"}, {QVariant(), "----N"}};
        // Pairs each customisation level with each preview level, 4 by 6 or 24 rows, so that one
        // right leaking into the other's commands would be seen.
        for (const auto& [stored, records] : customize)
            for (const auto& [level, output] : preview)
                QTest::addRow("customize %d, preview %s", stored,
                              level.isNull() ? "empty" : qPrintable(level.toString()))
                    << QVariant(stored) << level << QString::fromLatin1(records)
                    << QString::fromLatin1(output);
    }
    void rights()
    {
        QFETCH(QVariant, customize);
        QFETCH(QVariant, preview);
        QFETCH(QString, records);
        QFETCH(QString, output);
        REPORTS_WINDOW(t);
        // There is no WHERE, so whichever user is current gets the rights. The empty level is
        // bound as a null of type int, because an invalid QVariant carries no type for the
        // parameter.
        t.session().execute(
            QStringLiteral("UPDATE \"User\" SET \"PidReports\" = ?, \"PidReportsPrvw\" = ?"),
            {customize, preview.isNull() ? QVariant(QMetaType(QMetaType::Int)) : preview});
        // The current user was read before the update, so the record is fetched again, and this
        // must happen before the window is opened.
        t.c.f.module->qCurUser.refresh();
        t.open();
        TdgReports& w = *t.w;
        const auto mark = [](bool on, char c) { return on ? QLatin1Char(c) : QLatin1Char('-'); };
        QString seen;
        seen += mark(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.tshtMain)), 'C');
        seen += mark(w.aAdd->isVisible(), 'A');
        seen += mark(w.aEdit->isVisible(), 'E');
        seen += mark(w.aDelete->isVisible(), 'D');
        QCOMPARE(seen, records);
        seen.clear();
        // These are actions, whose visibility is their own flag. It can be read although the
        // preview bar that holds them is still hidden.
        seen += mark(w.btnPrint->isVisible(), 'P');
        seen += mark(w.btnEmail->isVisible(), 'E');
        seen += mark(w.bSave->isVisible(), 'S');
        seen += mark(w.btnExport->isVisible(), 'X');
        // The note on the preview bar, which shows with the first report.
        const auto* note = w.findChild<QLabel*>(QStringLiteral("lblNoOutput"));
        bool noteShown = false;
        // The label itself would count as not visible while its bar is hidden, so the test looks
        // for the action through which the bar holds it and reads that action's flag.
        for (QAction* a : w.tbPreview->actions())
            if (w.tbPreview->widgetForAction(a) == note)
                noteShown = a->isVisible();
        seen += mark(noteShown, 'N');
        QCOMPARE(seen, output);
        // The e-mail command refuses below its level, whatever calls it.
        if (!output.contains(QLatin1Char('E'))) {
            // A hidden command can still be triggered from code. At level 20, "P----", the trigger
            // must therefore leave the list of mailed files empty.
            w.btnEmail->trigger();
            QVERIFY(t.mailed.isEmpty());
        }
    }

    void taxGroups_data()
    {
        QTest::addColumn<int>("taxType");
        QTest::addColumn<int>("groups");
        QTest::addColumn<bool>("tax");
        QTest::addColumn<bool>("tax2");
        // Twelve groups do not depend on tax, and each tax in use adds one: 12, 13 and 14.
        QTest::newRow("no tax") << 0 << 12 << false << false;
        QTest::newRow("one tax") << 1 << 13 << true << false;
        QTest::newRow("two taxes") << 2 << 14 << true << true;
    }
    void taxGroups()
    {
        QFETCH(int, taxType);
        QFETCH(int, groups);
        QFETCH(bool, tax);
        QFETCH(bool, tax2);
        REPORTS_WINDOW(t);
        // Set before the window opens, as the group list is filled by then.
        t.c.f.module->CurrentCompany.TaxTypeID = qint16(taxType);
        t.open();
        QComboBox* g = t.w->lkupReportGroup;
        QCOMPARE(g->count(), groups);
        // findText() looks for the whole text by default, so "Tax" is not found through "Tax2".
        QCOMPARE(g->findText(QStringLiteral("Tax")) >= 0, tax);
        QCOMPARE(g->findText(QStringLiteral("Tax2")) >= 0, tax2);
        // The first group is shown, with its reports.
        QCOMPARE(g->currentText(), QStringLiteral("Document Listing"));
        QCOMPARE(t.w->StatusPanel(0), QStringLiteral("Reports Found : 9"));
        // The count in the status panel must follow the group, which shows that the report list
        // was loaded again.
        t.chooseGroup(QStringLiteral("Customer Statements"));
        QCOMPARE(t.w->StatusPanel(0), QStringLiteral("Reports Found : 3"));
    }

    // A report's layout moves into the database the first time it is shown; from then on the
    // file is not needed. A report with neither tells which file is missing.
    void layoutResolution()
    {
        REPORTS_WINDOW(t);
        t.open();
        TdgReports& w = *t.w;
        QVERIFY(!w.tbPreview->isVisible());
        QCOMPARE(w.lblPageNo->text(), QStringLiteral("1 of 1"));
        // The fixture's documents lie in March 2023, so the period the window opens with, the
        // current month, would not list them.
        t.setMarch();
        t.chooseReport(QStringLiteral("01. Invoice Listing"));
        QCOMPARE(w.lblDescription->text(),
                 t.stored(QStringLiteral("01. Invoice Listing"), QStringLiteral("Description"))
                     .toString());
        QTest::mouseClick(w.btnPreview, Qt::LeftButton);
        QVERIFY2(t.prompt().errors.isEmpty(), qPrintable(t.prompt().errors.join('\n')));
        QStringList texts = pageTexts(w.frxPreview1->report());
        QVERIFY(texts.contains(QStringLiteral("Invoice Listing")));
        QVERIFY(texts.contains(QStringLiteral("IN1001")));
        QVERIFY(texts.contains(QStringLiteral("Invoices: 2")));
        QVERIFY(w.tbPreview->isVisible());
        QCOMPARE(w.ProgressText(), QStringLiteral("Report Done"));
        QCOMPARE(w.lblPageNo->text(), QStringLiteral("1 of 1"));
        // The layout read from the file is put into the report's record by the preview and reaches
        // the table with this save.
        t.save();
        QVERIFY(!t.stored(QStringLiteral("01. Invoice Listing"), QStringLiteral("LayoutData"))
                     .toByteArray()
                     .isEmpty());

        // The file goes; the stored copy still shows, with the period the pickers give.
        QVERIFY(QFile::remove(QDir(t.layouts).filePath(QStringLiteral("DL-Invoices.zrl"))));
        // The end moves from 31 to 2 March, which leaves one of the two invoices. The count
        // falling from 2 to 1 shows that the data was read again and not taken from the first
        // showing.
        w.edtEndDate->setDate(QDate(2023, 3, 2));
        QTest::mouseClick(w.btnPreview, Qt::LeftButton);
        QVERIFY(t.prompt().errors.isEmpty());
        texts = pageTexts(w.frxPreview1->report());
        QVERIFY(texts.contains(QStringLiteral("Invoices: 1")));

        // A report whose file was never there.
        t.chooseReport(QStringLiteral("02. Quote Listing"));
        QTest::mouseClick(w.btnPreview, Qt::LeftButton);
        // Compares the whole list of errors, so exactly one message is allowed, and it must give
        // the full path of the file that is missing.
        QCOMPARE(
            t.prompt().errors,
            QStringList{QStringLiteral("Unable to Restore. File not found : %1")
                            .arg(QDir(t.layouts).filePath(QStringLiteral("DL-Quotations.zrl")))});
        // The preview keeps the report it showed.
        QVERIFY(pageTexts(w.frxPreview1->report()).contains(QStringLiteral("Invoices: 1")));
        // A failed search must not leave an empty or partial layout behind in the record.
        QVERIFY(t.stored(QStringLiteral("02. Quote Listing"), QStringLiteral("LayoutData"))
                    .toByteArray()
                    .isEmpty());
        t.close();
    }

    // A default report cannot be deleted; its copy can, and can be restored from the file of
    // the report it came from. A report of the user's own has no default to restore.
    void ownReports()
    {
        REPORTS_WINDOW(t);
        t.open();
        TdgReports& w = *t.w;
        t.chooseGroup(QStringLiteral("Sales"));
        t.chooseReport(QStringLiteral("Sales Listing"));
        // Refused with a message and no question, so no answer is queued for it.
        w.aDelete->trigger();
        QCOMPARE(t.prompt().shown.last(),
                 QStringLiteral(
                     "Selected report is a default report. Cannot delete the default reports"));

        w.actNewDuplicateSel->trigger();
        t.save();
        const QString copy = QStringLiteral("Sales Listing-Copy");
        // The copy keeps the file name of its source, which is what later lets it be restored. It
        // loses the default flag, which is what lets it be deleted.
        QCOMPARE(t.stored(copy, QStringLiteral("FileName")), QVariant("Sls-Listing.zrl"));
        QCOMPARE(t.stored(copy, QStringLiteral("IsDefaultRpt")).toBool(), false);
        QCOMPARE(t.stored(copy, QStringLiteral("MainID")).toInt(), 500);
        QCOMPARE(w.StatusPanel(0), QStringLiteral("Reports Found : 12"));

        // Restore Default brings the copy's file in again, over a changed layout.
        t.chooseReport(copy);
        // Stores a layout named "Changed" so that the restore has something to replace; otherwise
        // the check for "Sales" would prove nothing.
        t.c.f.module->qReports.edit();
        t.c.f.module->qReports.setValue(QStringLiteral("LayoutData"),
                                        invoiceListing(QStringLiteral("Changed")));
        t.c.f.module->qReports.post();
        t.prompt().answer(ui::Answer::Yes);
        QTest::mouseClick(w.btnRestoreDef, Qt::LeftButton);
        QCOMPARE(t.prompt().shown.last(),
                 QStringLiteral(
                     "Report has been successfully restored to its default or original layout."));
        t.save();
        // "Sales" is the name inside Sls-Listing.zrl as ready() wrote it, so its presence shows
        // that the layout came from the file.
        QVERIFY(
            t.stored(copy, QStringLiteral("LayoutData")).toByteArray().contains("name=\"Sales\""));
        // The file gone, nothing is restored.
        QFile::remove(QDir(t.layouts).filePath(QStringLiteral("Sls-Listing.zrl")));
        QTest::mouseClick(w.btnRestoreDef, Qt::LeftButton);
        QCOMPARE(t.prompt().errors.last(),
                 QStringLiteral("Unable to Restore. File not found : %1")
                     .arg(QDir(t.layouts).filePath(QStringLiteral("Sls-Listing.zrl"))));

        t.prompt().answer(ui::Answer::Yes);
        w.aDelete->trigger();
        QCOMPARE(t.prompt().asked.last(), QStringLiteral("Delete the report : %1").arg(copy));
        t.save();
        // Asks for the ID, which a present row cannot lack, so an invalid value means that the row
        // is gone.
        QVERIFY(!t.stored(copy, QStringLiteral("ID")).isValid());

        // A blank report of the user's own, in the current group.
        w.actNewBlank->trigger();
        t.save();
        QCOMPARE(t.stored(QStringLiteral("New Report"), QStringLiteral("MainID")).toInt(), 500);
        // A new blank report takes the user straight to the Customize page.
        QCOMPARE(w.PageControl1->currentWidget(), w.tshtMain);
        t.chooseReport(QStringLiteral("New Report"));
        QTest::mouseClick(w.btnRestoreDef, Qt::LeftButton);
        // A report made from scratch has no file to return to, and this message differs from the
        // one for a file that is missing.
        QCOMPARE(t.prompt().errors.last(),
                 QStringLiteral("Unable to restore. This is a custom report"));
        t.close();
    }

    // A layout file replaces the stored layout only after both questions, and one that carries
    // a script is refused with the stored layout kept. Save To File writes what the report uses.
    void importAndSaveToFile()
    {
        REPORTS_WINDOW(t);
        t.open();
        TdgReports& w = *t.w;
        t.chooseReport(QStringLiteral("01. Invoice Listing"));
        QTemporaryDir files;
        const QString good = files.filePath(QStringLiteral("Mine.zrl"));
        const QString scripted = files.filePath(QStringLiteral("Scripted.zrl"));
        QFile out(good);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(invoiceListing(QStringLiteral("Mine")));
        // Closing writes the buffered text to disk, which must happen before the window reads the
        // file.
        out.close();
        QByteArray withScript = invoiceListing(QStringLiteral("Scripted"));
        // Puts a script element in front of the page, leaving the rest of the layout valid, so the
        // script is the one reason for a refusal.
        withScript.replace("<page ", "<script>DeleteFile('x');</script>\n  <page ");
        QFile bad(scripted);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(withScript);
        bad.close();
        QString chosen;
        // One callback serves the whole test, as chosen is held by reference and changed between
        // the clicks. A dialog with any other title gets an empty name, as if it had been
        // cancelled.
        w.AskOpenLayoutFile = [&chosen](const QString& title, const QString&) {
            return title == QLatin1String("Select layout file to import") ? chosen : QString();
        };

        // No at the second question leaves the layout as it was.
        chosen = good;
        // The answers are used in the order they are queued: Yes to the first question and No to
        // the one that names the file.
        t.prompt().answer(ui::Answer::Yes);
        t.prompt().answer(ui::Answer::No);
        QTest::mouseClick(w.btnLoad, Qt::LeftButton);
        QCOMPARE(t.prompt().asked.last(),
                 QStringLiteral("Overwrite the current layout with the report file Mine.zrl"));
        // The report has not been previewed here, so its stored layout was empty before the import
        // and must be empty still.
        QVERIFY(t.stored(QStringLiteral("01. Invoice Listing"), QStringLiteral("LayoutData"))
                    .toByteArray()
                    .isEmpty());
        t.prompt().answer(ui::Answer::Yes);
        t.prompt().answer(ui::Answer::Yes);
        QTest::mouseClick(w.btnLoad, Qt::LeftButton);
        QCOMPARE(t.prompt().shown.last(),
                 QStringLiteral("Layout successfully imported. Click the Design button to "
                                "customize the new layout"));
        t.save();
        // Reads the table anew at each call, so the same check can be made after the later import.
        const auto storedLayout = [&t] {
            return t.stored(QStringLiteral("01. Invoice Listing"), QStringLiteral("LayoutData"))
                .toByteArray();
        };
        QVERIFY(storedLayout().contains("name=\"Mine\""));

        chosen = scripted;
        t.prompt().answer(ui::Answer::Yes);
        t.prompt().answer(ui::Answer::Yes);
        QTest::mouseClick(w.btnLoad, Qt::LeftButton);
        QCOMPARE(t.prompt().errors.size(), 1);
        QVERIFY2(t.prompt().errors.first().contains(QLatin1String("script")),
                 qPrintable(t.prompt().errors.first()));
        // Saving after the refusal matters: a layout that had been put into the record in spite of
        // the error would now reach the table and fail the next check.
        t.save();
        QVERIFY(storedLayout().contains("name=\"Mine\""));

        // Save To File proposes the report's name and asks before replacing a file.
        QString proposed;
        const QString target = files.filePath(QStringLiteral("Out.zrl"));
        w.AskSaveLayoutFile = [&](const QString& name) {
            proposed = name;
            return target;
        };
        // The target does not exist yet, so no question is expected and no answer is queued.
        QTest::mouseClick(w.btnSaveToFile, Qt::LeftButton);
        QCOMPARE(proposed, QStringLiteral("01. Invoice Listing.zrl"));
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().contains("name=\"Mine\""));
        written.close();
        t.prompt().answer(ui::Answer::No);
        QFile::remove(target);
        // Makes an empty file where the saved one was. After the answer No its size must still be
        // 0, while an overwrite would have given it content.
        QFile(target).open(QIODevice::WriteOnly);
        QTest::mouseClick(w.btnSaveToFile, Qt::LeftButton);
        QCOMPARE(t.prompt().asked.last(),
                 QStringLiteral("Out.zrl already exists. Do you want to replace it?"));
        QCOMPARE(QFileInfo(target).size(), 0);
        t.close();
    }

    // The e-mailed PDF is named after the report, made file-safe, whatever name its layout
    // carries.
    void emailedPdfName()
    {
        REPORTS_WINDOW(t);
        // Replaces the file written by ready(), before the window has had a chance to read it. If
        // the name in the layout were used for the PDF, the path would lead out of the attachments
        // folder.
        t.writeLayout(QStringLiteral("DL-Invoices.zrl"),
                      invoiceListing(QStringLiteral("../../outside/evil")));
        t.open();
        TdgReports& w = *t.w;
        t.setMarch();
        t.chooseReport(QStringLiteral("01. Invoice Listing"));
        QTest::mouseClick(w.btnPreview, Qt::LeftButton);
        w.btnEmail->trigger();
        QVERIFY2(t.prompt().errors.isEmpty(), qPrintable(t.prompt().errors.join('\n')));
        QCOMPARE(t.mailed.size(), 1);
        const QFileInfo pdf(t.mailed.first());
        QCOMPARE(pdf.fileName(), QStringLiteral("01. Invoice Listing.pdf"));
        // Both sides are made absolute first, so that two spellings of the same folder do not
        // count as different.
        QCOMPARE(pdf.absolutePath(), QDir(t.c.f.module->AttachmentsFolder()).absolutePath());
        QFile file(pdf.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A PDF file begins with these five bytes, so this shows that a document was written and
        // not just a file with the right name.
        QVERIFY(file.read(5) == "%PDF-");
        t.close();
    }

    // Every showing asks for the report's criteria again, also after a statement that reads
    // the same customers; a cancelled dialog leaves the report shown before.
    void criteriaAskedEachTime()
    {
        REPORTS_WINDOW(t);
        // These are the layouts from the source tree, needed because their datasets ask for
        // criteria, which the invoice listing does not. QFile::copy() does not overwrite, so the
        // targets must not exist yet.
        for (const char* file : {"Dbtr-Sel-Detailed.zrl", "C-Statement-Receipts.zrl"})
            QVERIFY(QFile::copy(QStringLiteral(ZOLVO_SOURCE_DIR "/templates/Reports/") +
                                    QLatin1String(file),
                                QDir(t.layouts).filePath(QLatin1String(file))));
        t.open();
        TdgReports& w = *t.w;
        QStringList dialogs;
        bool accept = true;
        // Must come after open(), which replaces the report module and with it any callback set
        // earlier. accept is held by reference and is turned to false further down.
        TdmodReports::Instance()->ExecDialog = [&](QDialog& d) {
            dialogs << d.windowTitle();
            accept ? d.accept() : d.reject();
            return d.result();
        };
        t.chooseGroup(QStringLiteral("Debtors"));
        t.chooseReport(QStringLiteral("Debtors - Selected, Detailed"));
        // Sends the signal of a double click on the list, which shows the current report just as
        // the preview button does.
        emit w.grdList->recordDoubleClicked();
        QCOMPARE(dialogs.size(), 1);
        QVERIFY2(t.prompt().errors.isEmpty(), qPrintable(t.prompt().errors.join('\n')));
        const int pages = w.frxPreview1->pageCount();
        QVERIFY(pages > 0);
        t.chooseGroup(QStringLiteral("Customer Statements"));
        t.chooseReport(QStringLiteral("Statements - With Receipts"));
        emit w.grdList->recordDoubleClicked();
        // The statement may open more than one dialog, so the number reached is taken as the base
        // for the next count instead of a fixed figure.
        QVERIFY(dialogs.size() >= 2);
        const int afterStatement = int(dialogs.size());
        t.chooseGroup(QStringLiteral("Debtors"));
        t.chooseReport(QStringLiteral("Debtors - Selected, Detailed"));
        emit w.grdList->recordDoubleClicked();
        // Exactly one more dialog, the same as at the first showing. Customers kept from the
        // statement would have let the report open without asking.
        QCOMPARE(dialogs.size(), afterStatement + 1);
        QCOMPARE(dialogs.last(), dialogs.first());

        // Taken before the cancelled attempt, as a copy of the texts, so the comparison at the end
        // does not depend on the preview.
        const QStringList shown = pageTexts(w.frxPreview1->report());
        accept = false;
        t.prompt().errors.clear();
        emit w.grdList->recordDoubleClicked();
        QCOMPARE(t.prompt().errors, QStringList{QStringLiteral("Report Cancelled")});
        QCOMPARE(pageTexts(w.frxPreview1->report()), shown);
        t.close();
    }

    // A landscape report opens at its width, whole; a portrait one at the preset 100% again,
    // unless the user chose a zoom of their own.
    void wideReportOpensAtItsWidth()
    {
        REPORTS_WINDOW(t);
        QByteArray wide = invoiceListing(QStringLiteral("Journal"));
        // Only the orientation changes, so a difference in zoom between the two reports comes from
        // the width of the page.
        wide.replace("orientation=\"portrait\"", "orientation=\"landscape\"");
        t.writeLayout(QStringLiteral("Sls-Journal.zrl"), wide);
        t.open();
        TdgReports& w = *t.w;
        // Fitting depends on the room the preview has, so the window gets a set size and not one
        // that the platform picks.
        w.resize(1250, 800);
        t.chooseGroup(QStringLiteral("Sales"));
        // Shows a report by name and checks that it raised no error. A failure returns from the
        // lambda alone, so the zoom checks after it still run.
        const auto show = [&](const char* report) {
            t.chooseReport(QLatin1String(report));
            emit w.grdList->recordDoubleClicked();
            QVERIFY2(t.prompt().errors.isEmpty(), qPrintable(t.prompt().errors.join('\n')));
        };
        show("Sales Journal");
        QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("Fit Width"));
        QVERIFY(w.frxPreview1->pageFitsWidth(w.frxPreview1->zoom()));
        // Fit Width was set by the window for the wide report, not by the user, so it must not
        // stay for the next one.
        show("Sales Listing");
        QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("100%"));
        QCOMPARE(w.frxPreview1->zoom(), 1.0);
        // Entry 1 is 50%. Setting the index does not count as the user's choice, so the handler
        // for the closed list is called directly.
        w.ComboBox1->setCurrentIndex(1);
        w.ComboBox1CloseUp();
        show("Sales Journal");
        QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("50%"));
        // The landscape report would open at Fit Width, yet the user's 50% has to win.
        QCOMPARE(w.frxPreview1->zoom(), 0.5);
        t.close();
    }

    // The period items set the pickers, which only "Custom" lets the user change.
    void period()
    {
        REPORTS_WINDOW(t);
        t.open();
        TdgReports& w = *t.w;
        QCOMPARE(w.cbxRptPeriod->currentText(), QStringLiteral("This Month"));
        QVERIFY(!w.edtStartDate->isEnabled());
        const QDate today = QDate::currentDate();
        QCOMPARE(w.edtStartDate->date(), QDate(today.year(), today.month(), 1));
        // Entry 7 is the whole of last year: opened in 2024, it would run from 1 January to 31
        // December 2023.
        w.cbxRptPeriod->setCurrentIndex(7);
        emit w.cbxRptPeriod->activated(7);
        QCOMPARE(w.edtStartDate->date(), QDate(today.year() - 1, 1, 1));
        QCOMPARE(w.edtEndDate->date(), QDate(today.year() - 1, 12, 31));
        t.setMarch();
        QVERIFY(w.edtStartDate->isEnabled());
        const auto [start, end] = w.PickedPeriod();
        QCOMPARE(start, QDateTime(QDate(2023, 3, 1), QTime(0, 0)));
        // The end is the last millisecond of its day, so a document dated 31 March at 15:00 is
        // still inside. An end at midnight would leave it out.
        QCOMPARE(end, QDateTime(QDate(2023, 3, 31), QTime(23, 59, 59, 999)));
        t.close();
    }
};

// Widgets need the application object this macro creates. The moc output follows because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestReportsWindow)
#include "tst_reportswindow.moc"
