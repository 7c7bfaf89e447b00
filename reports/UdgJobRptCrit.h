// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Job Profit / (Loss) Options": which jobs the job profit reports take, by state, contract
// date or one selected job, and whether each job starts a page.
#pragma once

#include <memory>

#include "company/UdlgBase.h"

class TdmodReports;
struct TReportCriteria;
namespace Ui {
class TdgJobRptCrit;
}

class TdgJobRptCrit : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgJobRptCrit)

public:
    TdgJobRptCrit(TdmodReports& reports, const TReportCriteria& criteria,
                  QWidget* parent = nullptr);
    ~TdgJobRptCrit() override;

    void btnOKClick() override;
    void StoreCriteria(TReportCriteria& criteria) const;
    int JobSelection() const;

    std::unique_ptr<Ui::TdgJobRptCrit> ui;

private:
    void rgrpJobExtClick();
    TdmodReports& reports_;
};

// Asks for the jobs; the criteria, and the reports window's dates, change only on OK (true).
bool ShowJobReportOptions(TdmodReports& reports, TReportCriteria& criteria);
