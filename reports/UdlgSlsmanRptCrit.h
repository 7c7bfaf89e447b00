// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Select Salesperson and Criteria": all sales persons or one, for the sales by sales person.
#pragma once

#include <memory>

#include "company/UdlgBase.h"

class TdmodReports;
struct TReportCriteria;
namespace Ui {
class TdlgSlsmanRptCrit;
}

class TdlgSlsmanRptCrit : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgSlsmanRptCrit)

public:
    explicit TdlgSlsmanRptCrit(TdmodReports& reports, QWidget* parent = nullptr);
    ~TdlgSlsmanRptCrit() override;

    void btnOKClick() override;
    void StoreCriteria(TReportCriteria& criteria) const;

    std::unique_ptr<Ui::TdlgSlsmanRptCrit> ui;

private:
    void rgrpAllClick();
    TdmodReports& reports_;
};

// Asks for the sales person; the criteria change only on OK (true).
bool ShowSalespersonCriteria(TdmodReports& reports, TReportCriteria& criteria);
