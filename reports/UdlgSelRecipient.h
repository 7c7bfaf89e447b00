// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Report Options": all customers, all vendors or one selected recipient, for the reports by
// customer, by vendor or by recipient.
#pragma once

#include <memory>

#include "company/UdlgBase.h"

class TdmodReports;
struct TReportCriteria;
namespace Ui {
class TdlgSelRecipient;
}

enum class TPickList { plAll, plCustomers, plVendors };

class TdlgSelRecipient : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgSelRecipient)

public:
    TdlgSelRecipient(TdmodReports& reports, TPickList pickList, QWidget* parent = nullptr);
    ~TdlgSelRecipient() override;

    static bool Execute(TdmodReports& reports, TPickList pickList, TReportCriteria& criteria);

    TPickList PickList() const { return pickList_; }
    void btnOKClick() override;
    void StoreCriteria(TReportCriteria& criteria) const;

    std::unique_ptr<Ui::TdlgSelRecipient> ui;

private:
    void rgrpSelectedClick();
    TdmodReports& reports_;
    TPickList pickList_;
};
