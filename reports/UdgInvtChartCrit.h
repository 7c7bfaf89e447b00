// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Stock Movement Chart Criteria": up to four sub groups as series, monthly or yearly periods
// and sales or purchases, for the stock movement chart.
#pragma once

#include <memory>

#include "company/UdlgBase.h"

class QCheckBox;
class QComboBox;
class TdmodReports;
struct TChartCriteria;
namespace Ui {
class TdgInvtChartCrit;
}

class TdgInvtChartCrit : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgInvtChartCrit)

public:
    TdgInvtChartCrit(TdmodReports& reports, const TChartCriteria& chart, QWidget* parent = nullptr);
    ~TdgInvtChartCrit() override;

    // Asks for the chart's criteria; on OK (true) they, the report period, the reports
    // window's dates and the series titles of the report header follow the answers.
    static bool Execute(TdmodReports& reports, TChartCriteria& chart);

    void btnOKClick() override;
    void StoreCriteria(TChartCriteria& chart) const;

    std::unique_ptr<Ui::TdgInvtChartCrit> ui;

private:
    QComboBox* combo(int series) const; // 0 to 3
    QCheckBox* check(int series) const; // 1 to 3
    TdmodReports& reports_;
};
