// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "reports/UdgInvtChartCrit.h"

#include "company/UCriteria.h"
#include "company/UdmodMain2.h"
#include "platform/ui/Prompt.h"
#include "reports/UCriteriaDialogs.h"
#include "reports/UdmodReports.h"
#include "ui_UdgInvtChartCrit.h"

// Collects up to four sub groups, a period and the choice of sales or purchases for the stock
// movement chart. Execute shows the dialog on a copy of the chart criteria, btnOKClick refuses
// incomplete answers, and StoreCriteria writes the accepted ones into the caller's chart. From
// there Execute passes the period to the report criteria and the window, and the titles to the
// report data. Series are numbered from 0 in the code, while the controls and criteria fields
// count from 1.
TdgInvtChartCrit::TdgInvtChartCrit(TdmodReports& reports, const TChartCriteria& chart,
                                   QWidget* parent)
    : TdlgBase(parent)
    , ui(std::make_unique<Ui::TdgInvtChartCrit>())
    , reports_(reports)
{
    setObjectName(QStringLiteral("dgInvtChartCrit"));
    setWindowTitle(tr("Stock Movement Chart Criteria"));
    HelpContext = 154;
    ui->setupUi(Panel1);
    const QString ids[] = {chart.SubGroupID1, chart.SubGroupID2, chart.SubGroupID3,
                           chart.SubGroupID4};
    const bool enabled[] = {chart.Series2Enabled, chart.Series3Enabled, chart.Series4Enabled};
    for (int s = 0; s < 4; ++s) {
        // The list is filled before ShowPickedID, which needs the entries to find the stored ID
        // among them.
        FillPickList(combo(s), reports.main2(), reports.qInvtSubGrp, {QStringLiteral("Name")},
                     {tr("Sub Group Name")});
        ShowPickedID(combo(s), ids[s]);
    }
    for (int s = 1; s < 4; ++s) {
        // Series 0 has no check box, so enabled[0] belongs to series 1. The visibility is set by
        // hand because toggled is connected afterwards and reports only later changes.
        check(s)->setChecked(enabled[s - 1]);
        combo(s)->setVisible(enabled[s - 1]);
        connect(check(s), &QCheckBox::toggled, combo(s), &QWidget::setVisible);
    }
    (chart.Yearly ? ui->rbYearly : ui->rbMonthly)->setChecked(true);
    (chart.IsSales ? ui->rbSales : ui->rbPurchases)->setChecked(true);
    ui->edtStartDate->setDate(chart.StartDate.date());
    ui->edtEndDate->setDate(chart.EndDate.date());
}

TdgInvtChartCrit::~TdgInvtChartCrit() = default;

QComboBox* TdgInvtChartCrit::combo(int series) const
{
    QComboBox* const combos[] = {ui->lkpSub1, ui->lkpSub2, ui->lkpSub3, ui->lkpSub4};
    return combos[series];
}

QCheckBox* TdgInvtChartCrit::check(int series) const
{
    // Series 0 gives a null pointer, so callers start at 1 or test for 0 before using the result.
    QCheckBox* const checks[] = {nullptr, ui->cb2, ui->cb3, ui->cb4};
    return checks[series];
}

void TdgInvtChartCrit::btnOKClick()
{
    ui::Prompt& prompt = reports_.main2().Prompt();
    // The chart takes whole months (years); a period that holds one of them is enough, so
    // that the reports window's own "This Month" makes a chart.
    const bool yearly = ui->rbYearly->isChecked();
    // Equal dates pass this test; StoreCriteria later turns the accepted dates into whole months
    // or years.
    if (ui->edtEndDate->date() < ui->edtStartDate->date()) {
        prompt.information(yearly
                               ? QStringLiteral("Start and end dates must span more than 1 year")
                               : QStringLiteral("Start and end dates must span more than 1 month"));
        return;
    }
    // The test for 0 must come first, as it keeps check(0) from being used. Unticked series may
    // stay blank.
    for (int s = 0; s < 4; ++s)
        if ((s == 0 || check(s)->isChecked()) && PickedID(combo(s)).isEmpty()) {
            prompt.information(QStringLiteral("Sub group cannot be left blank"));
            return;
        }
    TdlgBase::btnOKClick();
}

void TdgInvtChartCrit::StoreCriteria(TChartCriteria& chart) const
{
    chart.Yearly = ui->rbYearly->isChecked();
    // Yearly is stored first because it selects the kind of whole period.
    const auto [start, end] =
        WholePeriods(ui->edtStartDate->date(), ui->edtEndDate->date(), chart.Yearly);
    chart.StartDate = start;
    chart.EndDate = end;
    chart.IsSales = ui->rbSales->isChecked();
    chart.Series2Enabled = ui->cb2->isChecked();
    chart.Series3Enabled = ui->cb3->isChecked();
    chart.Series4Enabled = ui->cb4->isChecked();
    QString* const ids[] = {&chart.SubGroupID1, &chart.SubGroupID2, &chart.SubGroupID3,
                            &chart.SubGroupID4};
    QString* const titles[] = {&chart.SeriesTitle1, &chart.SeriesTitle2, &chart.SeriesTitle3,
                               &chart.SeriesTitle4};
    // An unticked series still stores the ID and title held by its hidden list, so the
    // SeriesNEnabled flags must decide whether it counts. With nothing picked the title is empty,
    // whatever text the list shows.
    for (int s = 0; s < 4; ++s) {
        *ids[s] = PickedID(combo(s));
        *titles[s] = combo(s)->currentIndex() < 0 ? QString() : combo(s)->currentText();
    }
}

bool TdgInvtChartCrit::Execute(TdmodReports& reports, TChartCriteria& chart)
{
    // The dialog starts from the reports window's dates; the chart keeps its own until OK.
    TChartCriteria shown = chart;
    // Without the hook, or when it returns no period, the dialog keeps the chart's own dates.
    if (reports.ReportWindowPeriod)
        if (const auto period = reports.ReportWindowPeriod()) {
            shown.StartDate = period->first;
            shown.EndDate = period->second;
        }
    TdgInvtChartCrit dialog(reports, shown, reports.DialogParent);
    if (reports.RunDialog(dialog) != QDialog::Accepted)
        return false;
    dialog.StoreCriteria(chart);
    TReportCriteria& criteria = reports.main2().ReportCriteria;
    // The dates come from chart and not from shown, because StoreCriteria has made them whole
    // periods.
    criteria.StartDate = chart.StartDate;
    criteria.EndDate = chart.EndDate;
    if (reports.SetReportWindowPeriod)
        reports.SetReportWindowPeriod(chart.StartDate, chart.EndDate);
    reports.WriteReportData([&chart](db::Dataset& d) {
        d.setValue(QStringLiteral("Series1Title"), chart.SeriesTitle1);
        d.setValue(QStringLiteral("Series2Title"), chart.SeriesTitle2);
        d.setValue(QStringLiteral("Series3Title"), chart.SeriesTitle3);
        d.setValue(QStringLiteral("Series4Title"), chart.SeriesTitle4);
    });
    // Yearly purchases give "Yearly Analysis of Stock Movement (PURCHASES) ", with the closing
    // space.
    criteria.ExtractionText =
        QStringLiteral("%1 Analysis of Stock Movement (%2) ")
            .arg(chart.Yearly ? QStringLiteral("Yearly") : QStringLiteral("Monthly"),
                 chart.IsSales ? QStringLiteral("SALES") : QStringLiteral("PURCHASES"));
    return true;
}
