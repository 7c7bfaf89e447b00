// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Sales Analysis Chart Criteria": monthly or yearly sales over a period, for the sales charts.
#pragma once

#include <memory>

#include "company/UdlgBase.h"

class TdmodReports;
struct TChartCriteria;
namespace Ui {
class TdgGetSlsChartCrit;
}

class TdgGetSlsChartCrit : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgGetSlsChartCrit)

public:
    TdgGetSlsChartCrit(const TChartCriteria& chart, QWidget* parent = nullptr);
    ~TdgGetSlsChartCrit() override;

    // On OK (true) the chart and report periods become whole months or years and the reports
    // window's dates follow.
    static bool Execute(TdmodReports& reports, TChartCriteria& chart);
    void StoreCriteria(TChartCriteria& chart) const;

    std::unique_ptr<Ui::TdgGetSlsChartCrit> ui;
};
