// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "reports/UdlgSelInvtRec.h"

#include "company/UCriteria.h"
#include "company/UdmodMain2.h"
#include "platform/ui/Prompt.h"
#include "reports/UCriteriaDialogs.h"
#include "reports/UdmodReports.h"
#include "ui_UdlgSelInvtRec.h"

// Asks which inventory items a report shows and in which order, and writes the answer into the
// caller's TReportCriteria. Execute fills the dialog from the criteria passed in, shows it through
// RunDialog and calls StoreCriteria only after Accepted. Meanwhile the radio buttons drive
// applyVisibility, which shows just the fields of the chosen option, and btnOKClick keeps the
// dialog open while that option lacks its input.
TdlgSelInvtRec::TdlgSelInvtRec(TdmodReports& reports, const TReportCriteria& criteria,
                               QWidget* parent)
    : TdlgBase(parent)
    , ui(std::make_unique<Ui::TdlgSelInvtRec>())
    , reports_(reports)
{
    setObjectName(QStringLiteral("dlgSelInvtRec"));
    setWindowTitle(tr("Select Records To Show"));
    ui->setupUi(Panel1);
    FillPickList(ui->cbxSubGroup, reports.main2(), reports.qInvtSubGrp, {QStringLiteral("Name")},
                 {tr("Sub Group Name")});
    QRadioButton* const choices[] = {ui->rbAll, ui->rbSubGroup, ui->rbItem};
    // InvtSelection indexes the array with the same numbers that StoreCriteria writes, so 2 checks
    // rbItem; a value above 2, such as 3, falls back to rbAll.
    choices[criteria.InvtSelection <= 2 ? criteria.InvtSelection : 0]->setChecked(true);
    ShowPickedID(ui->cbxSubGroup, criteria.SubGroupID);
    ui->edtProductID->setText(criteria.ProductIDPrefix);
    ui->edtDescription->setText(criteria.DescriptionText);
    (criteria.SortOrder == 1 ? ui->rbSortDescription : ui->rbSortProduct)->setChecked(true);
    for (QRadioButton* b : choices)
        connect(b, &QRadioButton::toggled, this, [this] { applyVisibility(); });
    // The signals are connected after the stored choice is checked, so nothing has set the
    // visibility yet and this call must do it.
    applyVisibility();
}

TdlgSelInvtRec::~TdlgSelInvtRec() = default;

void TdlgSelInvtRec::applyVisibility()
{
    const bool group = ui->rbSubGroup->isChecked();
    const bool item = ui->rbItem->isChecked();
    ui->lblSubGroup->setVisible(group);
    ui->cbxSubGroup->setVisible(group);
    for (QWidget* w :
         {static_cast<QWidget*>(ui->lblProductID), static_cast<QWidget*>(ui->edtProductID),
          static_cast<QWidget*>(ui->lblDescription), static_cast<QWidget*>(ui->edtDescription)})
        w->setVisible(item);
    adjustSize();
}

void TdlgSelInvtRec::btnOKClick()
{
    ui::Prompt& prompt = reports_.main2().Prompt();
    if (ui->rbSubGroup->isChecked() && PickedID(ui->cbxSubGroup).isEmpty()) {
        prompt.information(QStringLiteral("Sub Group is blank"));
        return;
    }
    // Either field alone is enough: a ProductID of AB with no description passes, and only two
    // empty texts are refused.
    if (ui->rbItem->isChecked() && ui->edtProductID->text().isEmpty() &&
        ui->edtDescription->text().isEmpty()) {
        prompt.information(QStringLiteral("You must fill in the ProductID or description fields"));
        return;
    }
    TdlgBase::btnOKClick();
}

void TdlgSelInvtRec::StoreCriteria(TReportCriteria& c) const
{
    // This branch leaves the ProductID and description criteria as they were, so InvtSelection
    // tells which fields apply.
    if (ui->rbSubGroup->isChecked()) {
        c.InvtSelection = 1;
        c.SubGroupID = PickedID(ui->cbxSubGroup);
        c.ExtractionText = QStringLiteral("Sub Group : ") + ui->cbxSubGroup->currentText();
    } else if (ui->rbItem->isChecked()) {
        c.InvtSelection = 2;
        c.ProductIDPrefix = ui->edtProductID->text();
        c.DescriptionText = ui->edtDescription->text();
        // The two-argument arg() fills both places in one pass, so a %2 typed into the ProductID
        // stays as typed.
        c.ExtractionText = QStringLiteral("ProductID : %1, Description : %2")
                               .arg(c.ProductIDPrefix, c.DescriptionText);
    } else {
        c.InvtSelection = 0;
        c.SubGroupID.clear();
        c.ExtractionText = QStringLiteral("All Inventory Items");
    }
    c.SortOrder = ui->rbSortDescription->isChecked() ? 1 : 0;
}

bool TdlgSelInvtRec::Execute(TdmodReports& reports, TReportCriteria& criteria)
{
    TdlgSelInvtRec dialog(reports, criteria, reports.DialogParent);
    if (reports.RunDialog(dialog) != QDialog::Accepted)
        return false;
    dialog.StoreCriteria(criteria);
    return true;
}
