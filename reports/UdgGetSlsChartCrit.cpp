// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "reports/UdgGetSlsChartCrit.h"

#include "company/UCriteria.h"
#include "company/UdmodMain2.h"
#include "reports/UCriteriaDialogs.h"
#include "reports/UdmodReports.h"
#include "ui_UdgGetSlsChartCrit.h"

// Asks for the period and the monthly or yearly step of the sales charts. Execute opens the dialog
// on a copy of the chart criteria that carries the reports window's dates. After OK, StoreCriteria
// turns the dates into whole periods, which then go to the report criteria and back to the window;
// a cancel leaves all of them as they were.
TdgGetSlsChartCrit::TdgGetSlsChartCrit(const TChartCriteria& chart, QWidget* parent)
    : TdlgBase(parent)
    , ui(std::make_unique<Ui::TdgGetSlsChartCrit>())
{
    setObjectName(QStringLiteral("dgGetSlsChartCrit"));
    setWindowTitle(tr("Sales Analysis Chart Criteria"));
    ui->setupUi(Panel1);
    ui->rbMonthly->setChecked(true);
    ui->edtStartDate->setDate(chart.StartDate.date());
    ui->edtEndDate->setDate(chart.EndDate.date());
}

TdgGetSlsChartCrit::~TdgGetSlsChartCrit() = default;

void TdgGetSlsChartCrit::StoreCriteria(TChartCriteria& chart) const
{
    chart.Yearly = ui->rbYearly->isChecked();
    // Yearly has to be set before this call, since it decides between whole months and whole
    // years.
    const auto [start, end] =
        WholePeriods(ui->edtStartDate->date(), ui->edtEndDate->date(), chart.Yearly);
    chart.StartDate = start;
    chart.EndDate = end;
}

bool TdgGetSlsChartCrit::Execute(TdmodReports& reports, TChartCriteria& chart)
{
    TChartCriteria shown = chart;
    // Both the hook and the period it returns may be absent; the chart's own dates are then shown.
    if (reports.ReportWindowPeriod)
        if (const auto period = reports.ReportWindowPeriod()) {
            shown.StartDate = period->first;
            shown.EndDate = period->second;
        }
    TdgGetSlsChartCrit dialog(shown, reports.DialogParent);
    if (reports.RunDialog(dialog) != QDialog::Accepted)
        return false;
    dialog.StoreCriteria(chart);
    TReportCriteria& criteria = reports.main2().ReportCriteria;
    criteria.StartDate = chart.StartDate;
    criteria.EndDate = chart.EndDate;
    criteria.ExtractionText = chart.Yearly ? QStringLiteral("Sales Summary By Year")
                                           : QStringLiteral("Sales Summary By Month");
    if (reports.SetReportWindowPeriod)
        reports.SetReportWindowPeriod(chart.StartDate, chart.EndDate);
    return true;
}
