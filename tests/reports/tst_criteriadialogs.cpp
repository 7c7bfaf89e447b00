// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The criteria dialogs through their controls: what they write on OK, what they refuse, and
// the chart periods they widen to whole months or years.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "platform/report/Error.h"
#include "reports/UdgGetSlsChartCrit.h"
#include "reports/UdgInvtChartCrit.h"
#include "reports/UdgJobRptCrit.h"
#include "reports/UdlgSelInvtRec.h"
#include "reports/UdlgSelRecipient.h"
#include "reports/UdlgSlsmanRptCrit.h"
#include "tests/reports/ReportsFixture.h"
#include "ui_UdgInvtChartCrit.h"
#include "ui_UdgJobRptCrit.h"
#include "ui_UdlgSelInvtRec.h"
#include "ui_UdlgSelRecipient.h"

using reporttest::Company;

// A macro rather than a helper function, because QVERIFY2 returns from the function it stands in:
// inside a helper, a failure would leave the helper and the test would carry on without a
// database. It also declares the company in the test's own scope, so it lives until the test ends.
// It expands to several statements, so it can't be the body of an if without braces.
#define REPORTS_COMPANY(var)                                                                       \
    if (testsupport::backend() == testsupport::Backend::Postgres)                                  \
        ZOLVO_REQUIRE_SERVER();                                                                    \
    Company var;                                                                                   \
    QVERIFY2(var.ready(), "cannot create the test database")

namespace {

// Selects an entry by the id kept in its user data, not by the text shown. An id that is not in
// the list makes findData return -1, which leaves the combo with nothing selected, so a wrong id
// shows up later as a refused dialog rather than here.
void pick(QComboBox* combo, const QString& id)
{
    combo->setCurrentIndex(combo->findData(id, Qt::UserRole));
}

// ZOLVO_SCREENSHOTS names a folder that gets a picture of each dialog as the user sees it.
void screenshot(QDialog& d, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZOLVO_SCREENSHOTS");
    // With the variable unset or empty the dialog is not shown at all, so an ordinary run does not
    // wait for windows.
    if (folder.isEmpty())
        return;
    // The wait runs the event loop so that layout and painting are done before the grab. The
    // folder is made first because saving a picture does not create missing folders.
    d.show();
    QTest::qWait(50);
    QDir().mkpath(folder);
    d.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot it is named after. Most tests replace ExecDialog with a lambda that works the controls and
// returns the dialog's result in place of a user; others build the dialog directly and call
// StoreCriteria or read its result. Each test makes its own company, so hooks and criteria do not
// carry over from one to the next.
class TestCriteriaDialogs : public QObject {
    Q_OBJECT

private slots:
    // The row names count the days from start to end, so 1 to 31 March is "30 days" although it
    // covers 31 dates. The labels are the periods expected on the chart's axis after widening.
    void stockChartPeriods_data()
    {
        QTest::addColumn<bool>("yearly");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("labels"); // empty: refused
        const QDate march(2023, 3, 1);
        // The reports window's "This Month" and "This Year" make a chart of one period.
        QTest::newRow("30 days") << false << march << QDate(2023, 3, 31) << QStringList{"Mar 2023"};
        QTest::newRow("32 days") << false << march << QDate(2023, 4, 2)
                                 << QStringList{"Mar 2023", "Apr 2023"};
        // Only 54 days apart, but the dates touch three calendar months, and each month touched
        // gets its own label.
        QTest::newRow("part months") << false << QDate(2023, 1, 15) << QDate(2023, 3, 10)
                                     << QStringList{"Jan 2023", "Feb 2023", "Mar 2023"};
        const QDate jan(2023, 1, 1);
        QTest::newRow("364 days") << true << jan << QDate(2023, 12, 31) << QStringList{"2023"};
        // One day more than the row before moves the end into 2024, and that single day is enough
        // to add a second year.
        QTest::newRow("365 days") << true << jan << QDate(2024, 1, 1)
                                  << QStringList{"2023", "2024"};
        QTest::newRow("366 days") << true << jan << QDate(2024, 1, 2)
                                  << QStringList{"2023", "2024"};
        QTest::newRow("367 days") << true << jan << QDate(2024, 1, 3)
                                  << QStringList{"2023", "2024"};
        // The one row with no labels, which sends the test down its refusal branch.
        QTest::newRow("end before start") << false << march << QDate(2023, 2, 27) << QStringList{};
    }

    // The window's period goes into the dialog, the driver presses OK, and the chart's data source
    // either opens with widened dates or is cancelled. The hooks must be in place before the
    // source is opened, since opening it is what brings up the dialog.
    void stockChartPeriods()
    {
        QFETCH(bool, yearly);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, labels);
        REPORTS_COMPANY(c);
        QDateTime windowStart, windowEnd;
        // Supplies the dates the dialog is expected to open with; shownStart later proves that
        // they arrived.
        c.reports->ReportWindowPeriod = [&] {
            return std::optional(
                std::pair(QDateTime(start, QTime(0, 0)), QDateTime(end, QTime(0, 0))));
        };
        c.reports->SetReportWindowPeriod = [&](const QDateTime& s, const QDateTime& e) {
            windowStart = s;
            windowEnd = e;
        };
        // A copy, not a reference, so that it still holds the old dates when the refusal branch
        // compares them.
        const TChartCriteria before = c.f.module->ChartCriteria;
        QDate shownStart;
        c.reports->ExecDialog = [&](QDialog& d) {
            auto& dialog = static_cast<TdgInvtChartCrit&>(d);
            // Read before a control is touched, so it is the date the dialog opened with and not
            // one changed by the clicks.
            shownStart = dialog.ui->edtStartDate->date();
            (yearly ? dialog.ui->rbYearly : dialog.ui->rbMonthly)->click();
            // A sub group has to be chosen, otherwise OK would be refused for that reason and the
            // period rule would not be reached.
            pick(dialog.ui->lkpSub1, "G1");
            dialog.btnOK->click();
            // A refused OK leaves the dialog open with its result still Rejected. Calling reject
            // then closes it the way a user would by cancelling.
            if (d.result() != QDialog::Accepted)
                d.reject();
            return d.result();
        };
        report::DataSource* chart = c.reports->DataSource("StkMvt-Chart");
        if (labels.isEmpty()) {
            // The cancelled dialog reaches the caller as an exception, and the module's criteria
            // must keep the start date they had.
            QVERIFY_THROWS_EXCEPTION(report::Cancelled, chart->openForReport());
            QCOMPARE(shownStart, start);
            // value(0) gives an empty string when nothing was prompted, so a missing message fails
            // the comparison instead of reading past the end of the list.
            QCOMPARE(c.f.prompt.shown.value(0),
                     QStringLiteral("Start and end dates must span more than 1 month"));
            QCOMPARE(c.f.module->ChartCriteria.StartDate, before.StartDate);
            return;
        }
        // This has to come before the other checks, because the captured dates and the criteria
        // are filled in while the dialog runs.
        QCOMPARE(c.texts("StkMvt-Chart", "XAxis"), labels);
        QCOMPARE(shownStart, start);
        const TChartCriteria& k = c.f.module->ChartCriteria;
        // The expected start is the first day of the period that holds the chosen date: 15 January
        // 2023 becomes 1 January 2023 for a monthly chart.
        const QDate first =
            yearly ? QDate(start.year(), 1, 1) : QDate(start.year(), start.month(), 1);
        QCOMPARE(k.StartDate, QDateTime(first, QTime(0, 0)));
        // The end is the last millisecond of its day, so movements at any time on the final day
        // still fall inside the period.
        QCOMPARE(k.EndDate.time(), QTime(23, 59, 59, 999));
        QCOMPARE(c.criteria().StartDate, k.StartDate);
        QCOMPARE(windowEnd, k.EndDate);
        // The driver never picks sales or purchases, so SALES here is the dialog's own starting
        // choice. The trailing space is part of the expected text.
        QCOMPARE(c.criteria().ExtractionText,
                 QStringLiteral("%1 Analysis of Stock Movement (SALES) ")
                     .arg(yearly ? "Yearly" : "Monthly"));
        QCOMPARE(c.texts("ReportData", "Series1Title"), QStringList{"Hardware"});
    }

    // Runs the same chart twice, for sales and then for purchases. March and April give two values
    // in each column.
    void stockChartValues()
    {
        REPORTS_COMPANY(c);
        TChartCriteria& k = c.f.module->ChartCriteria;
        k.StartDate = QDateTime(QDate(2023, 3, 1), QTime(0, 0));
        k.EndDate = QDateTime(QDate(2023, 4, 30), QTime(0, 0));
        // Captured by reference, so changing it later makes the same driver choose purchases on
        // the next run.
        bool sales = true;
        c.reports->ExecDialog = [&](QDialog& d) {
            auto& dialog = static_cast<TdgInvtChartCrit&>(d);
            dialog.ui->rbMonthly->click();
            (sales ? dialog.ui->rbSales : dialog.ui->rbPurchases)->click();
            pick(dialog.ui->lkpSub1, "G1");
            dialog.ui->cb3->setChecked(true);
            pick(dialog.ui->lkpSub3, "G2");
            screenshot(d, "StockMovementChartCriteria");
            dialog.btnOK->click();
            return d.result();
        };
        // Out: 10 bolts at 1.00 and one at 3.00 in March, one at 1.00 in April; in: the credit
        // note's 2 at 1.00 and the stock receipt's 5 at 5.00. Y2 and Y4 are off and stay empty.
        QCOMPARE(c.column("StkMvt-Chart", "Y1"), (QVariantList{13.0, 1.0}));
        QCOMPARE(c.column("StkMvt-Chart", "Y3"), (QVariantList{8.0, 0.0}));
        // A series that is switched off is null, while a ticked series with no movement in a month
        // is 0.0, as in April below.
        QVERIFY(c.column("StkMvt-Chart", "Y2").value(0).isNull());
        // Closes the chart so that the next read opens it again and goes through the dialog with
        // the new choice; otherwise the sales figures would still be there.
        c.reports->CloseAllQueries();
        sales = false;
        // Two bolts at 1.00 make 2.0 for the first series, and five received at 5.00 make 25.0 for
        // the third, all in March.
        QCOMPARE(c.column("StkMvt-Chart", "Y1"), (QVariantList{2.0, 0.0}));
        QCOMPARE(c.column("StkMvt-Chart", "Y3"), (QVariantList{25.0, 0.0}));
        QCOMPARE(c.texts("ReportData", "Series3Title"), QStringList{"Paints"});
    }

    void stockChartNeedsEveryTickedSubGroup()
    {
        REPORTS_COMPANY(c);
        TdgInvtChartCrit dialog(*c.reports, c.f.module->ChartCriteria);
        // Nearly six months, so the period is long enough and the refusals below can only come
        // from the sub groups.
        dialog.ui->edtStartDate->setDate(QDate(2023, 1, 1));
        dialog.ui->edtEndDate->setDate(QDate(2023, 6, 30));
        dialog.btnOK->click();
        QCOMPARE(c.f.prompt.shown.last(), QStringLiteral("Sub group cannot be left blank"));
        pick(dialog.ui->lkpSub1, "G1");
        // Ticking the third series reveals its combo, still empty, which makes the next OK fail
        // although the first series is now complete.
        dialog.ui->cb3->click();
        // The dialog is never shown in this test, so isVisible would be false for its controls.
        // isVisibleTo tells whether a control would appear if the dialog did.
        QVERIFY(dialog.ui->lkpSub3->isVisibleTo(&dialog));
        dialog.btnOK->click();
        // A second message, with the result still Rejected, shows that OK was refused again.
        QCOMPARE(c.f.prompt.shown.size(), 2);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        pick(dialog.ui->lkpSub3, "G2");
        dialog.btnOK->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void salesChartWidensAndWritesBack()
    {
        REPORTS_COMPANY(c);
        QDateTime windowEnd;
        c.reports->SetReportWindowPeriod = [&](const QDateTime&, const QDateTime& e) {
            windowEnd = e;
        };
        TChartCriteria& k = c.f.module->ChartCriteria;
        k.StartDate = QDateTime(QDate(2022, 5, 17), QTime(0, 0));
        k.EndDate = QDateTime(QDate(2023, 2, 3), QTime(0, 0));
        // Set to the opposite of what the dialog should start with, so finding "Monthly" checked
        // proves that the stored choice is not used.
        k.Yearly = true;
        c.reports->ExecDialog = [&](QDialog& d) {
            // Controls are found by object name here, since the generated header for this dialog
            // is not included. The name must match the one in the form.
            auto* monthly = d.findChild<QRadioButton*>("rbMonthly");
            // The analysis type starts at "Monthly" whatever was chosen last.
            if (!monthly->isChecked())
                return int(QDialog::Rejected);
            d.findChild<QRadioButton*>("rbYearly")->click();
            screenshot(static_cast<QDialog&>(d), "SalesAnalysisChartCriteria");
            static_cast<TdlgBase&>(d).btnOK->click();
            return d.result();
        };
        QVERIFY(TdgGetSlsChartCrit::Execute(*c.reports, k));
        // 17 May 2022 to 3 February 2023 touches two years, so it widens to the whole of 2022 and
        // 2023. Execute writes the result back into the criteria it was given.
        QCOMPARE(k.StartDate, QDateTime(QDate(2022, 1, 1), QTime(0, 0)));
        QCOMPARE(k.EndDate, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999)));
        QCOMPARE(c.criteria().EndDate, k.EndDate);
        QCOMPARE(windowEnd, k.EndDate);
        QCOMPARE(c.criteria().ExtractionText, QStringLiteral("Sales Summary By Year"));
    }

    // The choice column is both the index of the radio button to click and the expected
    // InvtSelection: 0 for all, 1 for a sub group, 2 for an item. A row has either a message or an
    // extraction text, never both.
    void inventoryRecords_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("extraction");
        QTest::newRow("all") << 0 << ""
                             << ""
                             << ""
                             << ""
                             << "All Inventory Items";
        QTest::newRow("sub group") << 1 << "G2"
                                   << ""
                                   << ""
                                   << ""
                                   << "Sub Group : Paints";
        QTest::newRow("no sub group") << 1 << ""
                                      << ""
                                      << ""
                                      << "Sub Group is blank"
                                      << "";
        // One filled field is enough. The empty description still keeps its caption in the
        // extraction text.
        QTest::newRow("product only") << 2 << ""
                                      << "BOLT"
                                      << ""
                                      << ""
                                      << "ProductID : BOLT, Description : ";
        QTest::newRow("no texts") << 2 << ""
                                  << ""
                                  << ""
                                  << "You must fill in the ProductID or description fields"
                                  << "";
    }

    void inventoryRecords()
    {
        QFETCH(int, choice);
        QFETCH(QString, group);
        QFETCH(QString, prefix);
        QFETCH(QString, words);
        QFETCH(QString, message);
        QFETCH(QString, extraction);
        REPORTS_COMPANY(c);
        // Starts on description order so that the switch to product order made by the driver can
        // be seen: it ends as 0 when accepted and stays 1 when refused.
        c.criteria().SortOrder = 1;
        bool textsShown = false;
        bool groupShown = false;
        c.reports->ExecDialog = [&](QDialog& d) {
            auto& dialog = static_cast<TdlgSelInvtRec&>(d);
            // The sort order starts as last chosen; the texts show only for an item choice.
            if (!dialog.ui->rbSortDescription->isChecked())
                return int(QDialog::Rejected);
            // The order must follow the numbers in the choice column, because the row's value
            // indexes this array.
            QRadioButton* const choices[] = {dialog.ui->rbAll, dialog.ui->rbSubGroup,
                                             dialog.ui->rbItem};
            choices[choice]->click();
            textsShown = dialog.ui->edtProductID->isVisibleTo(&dialog);
            groupShown = dialog.ui->cbxSubGroup->isVisibleTo(&dialog);
            if (!group.isEmpty())
                pick(dialog.ui->cbxSubGroup, group);
            QTest::keyClicks(dialog.ui->edtProductID, prefix);
            QTest::keyClicks(dialog.ui->edtDescription, words);
            dialog.ui->rbSortProduct->click();
            if (choice == 2)
                screenshot(d, "SelectRecordsToShow");
            dialog.btnOK->click();
            if (d.result() != QDialog::Accepted)
                d.reject();
            return d.result();
        };
        const bool ok = c.reports->SelectInventoryRecords();
        QCOMPARE(textsShown, choice == 2);
        QCOMPARE(groupShown, choice == 1);
        QCOMPARE(ok, message.isEmpty());
        // An accepted row expects an empty message, which is also what value(0) returns when there
        // was no prompt.
        QCOMPARE(c.f.prompt.shown.value(0), message);
        // The driver had already clicked product order, so the unchanged value shows that a
        // refused dialog writes nothing back to the sort order.
        if (!ok) {
            QCOMPARE(c.criteria().SortOrder, qint16(1));
            return;
        }
        QCOMPARE(c.criteria().InvtSelection, quint8(choice));
        QCOMPARE(c.criteria().ExtractionText, extraction);
        QCOMPARE(c.criteria().SortOrder, qint16(0));
        if (choice == 1)
            QCOMPARE(c.criteria().SubGroupID, group);
        if (choice == 2)
            QCOMPARE(c.criteria().ProductIDPrefix, prefix);
    }

    // The pick list travels as an int and is cast back in the test. The last column is the object
    // name of the radio button that should be checked at the start.
    void recipientOptions_data()
    {
        QTest::addColumn<int>("pickList");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("firstShown");
        // "All" picks among customers and vendors; the others only their own.
        QTest::newRow("all") << int(TPickList::plAll)
                             << QStringList{"Acme Trading", "beta stores", "Vendor Supplies"}
                             << "rbAllCustomers";
        QTest::newRow("customers")
            << int(TPickList::plCustomers) << QStringList{"Acme Trading", "beta stores"}
            << "rbAllCustomers";
        QTest::newRow("vendors") << int(TPickList::plVendors) << QStringList{"Vendor Supplies"}
                                 << "rbAllVendors";
    }

    void recipientOptions()
    {
        QFETCH(int, pickList);
        QFETCH(QStringList, listed);
        QFETCH(QString, firstShown);
        REPORTS_COMPANY(c);
        TdlgSelRecipient dialog(*c.reports, static_cast<TPickList>(pickList));
        QStringList names;
        for (int i = 0; i < dialog.ui->dblkupRecipients->count(); ++i)
            names << dialog.ui->dblkupRecipients->itemText(i);
        // Both content and order are compared. "beta stores" between "Acme Trading" and "Vendor
        // Supplies" means the sorting ignores case; by character code the lower-case name would
        // come last.
        QCOMPARE(names, listed);
        QVERIFY(dialog.findChild<QRadioButton*>(firstShown)->isChecked());
        QVERIFY(!dialog.ui->dblkupRecipients->isVisibleTo(&dialog));
        QCOMPARE(dialog.ui->rbAllVendors->isVisibleTo(&dialog),
                 pickList != int(TPickList::plCustomers));
        dialog.ui->rbSelected->click();
        QVERIFY(dialog.ui->dblkupRecipients->isVisibleTo(&dialog));
        if (pickList == int(TPickList::plAll))
            screenshot(dialog, "ReportOptions");
        // Choosing "selected" without naming a recipient must be refused, so the combo has to
        // start with no selection.
        dialog.btnOK->click();
        QCOMPARE(c.f.prompt.shown, QStringList{"Recipients is blank"});
        // The last entry is a vendor when both kinds are listed: index 2 of three is "Vendor
        // Supplies". The index is valid because the names were compared with the list above.
        dialog.ui->dblkupRecipients->setCurrentIndex(listed.size() - 1);
        dialog.btnOK->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        TReportCriteria k;
        // The dialog was built directly, so the test asks it to store its choice into fresh
        // criteria.
        dialog.StoreCriteria(k);
        QCOMPARE(k.RecipSelection, quint8(3));
        QCOMPARE(k.ExtractionText, listed.last());
        // The id differs from row to row, so it is only checked for being present.
        QVERIFY(!k.SelectedID.isEmpty());
    }

    void allVendors()
    {
        REPORTS_COMPANY(c);
        // Left over from an earlier choice, as it were: choosing all vendors has to clear it, or
        // the criteria would still name one recipient.
        c.criteria().SelectedID = "C1";
        c.reports->ExecDialog = [](QDialog& d) {
            static_cast<TdlgBase&>(d).btnOK->click();
            return d.result();
        };
        QVERIFY(c.reports->SelectVendors());
        QCOMPARE(c.criteria().RecipSelection, quint8(2));
        QCOMPARE(c.criteria().SelectedID, QString());
        QCOMPARE(c.criteria().ExtractionText, QStringLiteral("All Vendors"));
    }

    // Follows the same path as the recipient dialog, with 3 again standing for one selected entry,
    // but the extraction text is a fixed phrase and not the person's name.
    void salespersonCriteria()
    {
        REPORTS_COMPANY(c);
        TdlgSlsmanRptCrit dialog(*c.reports);
        auto* selected = dialog.findChild<QRadioButton*>("rbSelected");
        auto* combo = dialog.findChild<QComboBox*>("dblkupSalesPerson");
        QVERIFY(dialog.findChild<QRadioButton*>("rbAll")->isChecked());
        QVERIFY(!combo->isVisibleTo(&dialog));
        selected->click();
        dialog.btnOK->click();
        QCOMPARE(c.f.prompt.shown, QStringList{"You have not selected a Salesperson"});
        pick(combo, "S1");
        screenshot(dialog, "SelectSalespersonAndCriteria");
        dialog.btnOK->click();
        TReportCriteria k;
        dialog.StoreCriteria(k);
        QCOMPARE(k.RecipSelection, quint8(3));
        QCOMPARE(k.SelectedID, QStringLiteral("S1"));
        QCOMPARE(k.ExtractionText, QStringLiteral("Selected Salesperson Only"));
    }

    // Three passes over the same criteria: one job without naming it, one job named, and completed
    // jobs from a given date.
    void jobOptions()
    {
        REPORTS_COMPANY(c);
        QDateTime windowStart;
        c.reports->SetReportWindowPeriod = [&](const QDateTime& s, const QDateTime&) {
            windowStart = s;
        };
        // Kept to show that reporting on a single job leaves the period alone, since the date
        // controls are hidden for that choice.
        const QDateTime start = c.criteria().StartDate;
        bool chooseJob = false;
        // Starts as true so that the check below fails if the driver never ran.
        bool periodShown = true;
        c.reports->ExecDialog = [&](QDialog& d) {
            auto& dialog = static_cast<TdgJobRptCrit&>(d);
            dialog.ui->rbSelectedJob->click();
            periodShown = dialog.ui->grpContractDate->isVisibleTo(&dialog) ||
                          dialog.ui->cbPageBreak->isVisibleTo(&dialog);
            if (chooseJob)
                pick(dialog.ui->dblkupJob, "J1");
            screenshot(d, "JobProfitLossOptions");
            dialog.btnOK->click();
            if (d.result() != QDialog::Accepted)
                d.reject();
            return d.result();
        };
        // Without a job the user is told, rather than given an empty report.
        QVERIFY(!ShowJobReportOptions(*c.reports, c.criteria()));
        QVERIFY(!periodShown);
        QCOMPARE(c.f.prompt.shown, QStringList{"You have not selected a Job"});
        // The refused pass must leave the job selection at its starting value, although the radio
        // button had been clicked.
        QCOMPARE(c.criteria().JobSelection, qint16(0));
        chooseJob = true;
        QVERIFY(ShowJobReportOptions(*c.reports, c.criteria()));
        QCOMPARE(c.criteria().JobSelection, qint16(3));
        QCOMPARE(c.criteria().JobID, QStringLiteral("J1"));
        QCOMPARE(c.criteria().ExtractionText, QStringLiteral("JB1001 Only"));
        QCOMPARE(c.criteria().StartDate, start);
        // The reports window is told the period even when it has not changed.
        QCOMPARE(windowStart, start);

        // Replaces the driver for the last pass. The criteria still hold the single job from
        // before, so the checks also show that JobSelection moves from 3 to 1.
        c.reports->ExecDialog = [&](QDialog& d) {
            auto& dialog = static_cast<TdgJobRptCrit&>(d);
            dialog.ui->rbCompleted->click();
            dialog.ui->edtFrom->setDate(QDate(2023, 1, 1));
            // A click toggles the box, so PageBreak being true afterwards also means that it
            // started unticked.
            dialog.ui->cbPageBreak->click();
            dialog.btnOK->click();
            return d.result();
        };
        QVERIFY(ShowJobReportOptions(*c.reports, c.criteria()));
        QCOMPARE(c.criteria().JobSelection, qint16(1));
        QCOMPARE(c.criteria().ExtractionText, QStringLiteral("Completed Jobs Only"));
        // The date control gives a day, and the criteria take it from midnight.
        QCOMPARE(c.criteria().StartDate, QDateTime(QDate(2023, 1, 1), QTime(0, 0)));
        QVERIFY(c.criteria().PageBreak);
    }
};

// Supplies main with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestCriteriaDialogs)
#include "tst_criteriadialogs.moc"
