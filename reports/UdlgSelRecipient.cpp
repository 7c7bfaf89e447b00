// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "reports/UdlgSelRecipient.h"

#include "company/UCriteria.h"
#include "company/UdmodMain2.h"
#include "platform/ui/Prompt.h"
#include "reports/UCriteriaDialogs.h"
#include "reports/UdmodReports.h"
#include "ui_UdlgSelRecipient.h"

// Lets the user choose all customers, all vendors or one recipient for a report. The TPickList
// given to Execute decides both which query fills the pick list and which of the two "all" buttons
// can be seen. btnOKClick refuses an empty pick, and after Accepted StoreCriteria turns the
// checked button into RecipSelection, SelectedID and ExtractionText. Earlier criteria are not
// read, so the dialog starts from its defaults each time.
TdlgSelRecipient::TdlgSelRecipient(TdmodReports& reports, TPickList pickList, QWidget* parent)
    : TdlgBase(parent)
    , ui(std::make_unique<Ui::TdlgSelRecipient>())
    , reports_(reports)
    , pickList_(pickList)
{
    setObjectName(QStringLiteral("dlgSelRecipient"));
    setWindowTitle(tr("Report Options"));
    ui->setupUi(Panel1);
    // "All" picks among customers and vendors alike.
    db::Query& list = pickList == TPickList::plCustomers ? reports.qCustomers
                      : pickList == TPickList::plVendors ? reports.qVendors
                                                         : reports.qRecipients;
    FillPickList(ui->dblkupRecipients, reports.main2(), list,
                 {QStringLiteral("Name"), QStringLiteral("ContactName")},
                 {tr("Name"), tr("Contact Name")});
    ui->rbAllCustomers->setVisible(pickList != TPickList::plVendors);
    // The default must be a visible button: for plVendors rbAllCustomers is hidden, so
    // rbAllVendors is checked, while plAll and plCustomers start on rbAllCustomers.
    ui->rbAllVendors->setVisible(pickList != TPickList::plCustomers);
    (pickList == TPickList::plVendors ? ui->rbAllVendors : ui->rbAllCustomers)->setChecked(true);
    // Moving from one button to another toggles both, so the handler can run twice; it only reads
    // the present state, so the second run changes nothing.
    for (QRadioButton* b : {ui->rbAllCustomers, ui->rbAllVendors, ui->rbSelected})
        connect(b, &QRadioButton::toggled, this, [this] { rgrpSelectedClick(); });
    rgrpSelectedClick();
}

TdlgSelRecipient::~TdlgSelRecipient() = default;

void TdlgSelRecipient::rgrpSelectedClick()
{
    ui->dblkupRecipients->setVisible(ui->rbSelected->isChecked());
    adjustSize();
}

void TdlgSelRecipient::btnOKClick()
{
    if (ui->rbSelected->isChecked() && PickedID(ui->dblkupRecipients).isEmpty()) {
        reports_.main2().Prompt().information(QStringLiteral("Recipients is blank"));
        return;
    }
    TdlgBase::btnOKClick();
}

void TdlgSelRecipient::StoreCriteria(TReportCriteria& c) const
{
    if (ui->rbSelected->isChecked()) {
        c.RecipSelection = 3;
        c.SelectedID = PickedID(ui->dblkupRecipients);
        c.ExtractionText = ui->dblkupRecipients->currentText();
    } else if (ui->rbAllVendors->isChecked()) {
        c.RecipSelection = 2;
        // An ID left from an earlier report is cleared, so that it cannot pass for a pick once
        // RecipSelection is 2.
        c.SelectedID.clear();
        c.ExtractionText = QStringLiteral("All Vendors");
    } else {
        c.RecipSelection = 1;
        c.SelectedID.clear();
        c.ExtractionText = QStringLiteral("All Customers");
    }
}

bool TdlgSelRecipient::Execute(TdmodReports& reports, TPickList pickList, TReportCriteria& criteria)
{
    TdlgSelRecipient dialog(reports, pickList, reports.DialogParent);
    if (reports.RunDialog(dialog) != QDialog::Accepted)
        return false;
    dialog.StoreCriteria(criteria);
    return true;
}
