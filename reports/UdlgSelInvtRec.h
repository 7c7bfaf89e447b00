// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Select Records To Show": which inventory items the inventory list and the stock movements
// by item show, and in which order.
#pragma once

#include <memory>

#include "company/UdlgBase.h"

class TdmodReports;
struct TReportCriteria;
namespace Ui {
class TdlgSelInvtRec;
}

class TdlgSelInvtRec : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgSelInvtRec)

public:
    TdlgSelInvtRec(TdmodReports& reports, const TReportCriteria& criteria,
                   QWidget* parent = nullptr);
    ~TdlgSelInvtRec() override;

    // Asks for the criteria; they change only on OK (true).
    static bool Execute(TdmodReports& reports, TReportCriteria& criteria);

    void btnOKClick() override;
    // Writes the answers and the extraction text into the criteria.
    void StoreCriteria(TReportCriteria& criteria) const;

    std::unique_ptr<Ui::TdlgSelInvtRec> ui;

private:
    void applyVisibility();
    TdmodReports& reports_;
};
