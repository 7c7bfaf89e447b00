// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "reports/UdlgSlsmanRptCrit.h"

#include "company/UCriteria.h"
#include "company/UdmodMain2.h"
#include "platform/ui/Prompt.h"
#include "reports/UCriteriaDialogs.h"
#include "reports/UdmodReports.h"
#include "ui_UdlgSlsmanRptCrit.h"

// Asks whether a report covers all sales persons or one picked from a list.
// ShowSalespersonCriteria runs the dialog and has StoreCriteria write the answer into the caller's
// criteria after Accepted; a cancelled dialog leaves them untouched. The list is visible only
// while rbSelected is checked, and btnOKClick then insists on a pick.
TdlgSlsmanRptCrit::TdlgSlsmanRptCrit(TdmodReports& reports, QWidget* parent)
    : TdlgBase(parent)
    , ui(std::make_unique<Ui::TdlgSlsmanRptCrit>())
    , reports_(reports)
{
    setObjectName(QStringLiteral("dlgSlsmanRptCrit"));
    setWindowTitle(tr("Select Salesperson and Criteria"));
    ui->setupUi(Panel1);
    FillPickList(ui->dblkupSalesPerson, reports.main2(), reports.qSalesPerson,
                 {QStringLiteral("Name")}, {tr("Name")});
    ui->rbAll->setChecked(true);
    for (QRadioButton* b : {ui->rbAll, ui->rbSelected})
        connect(b, &QRadioButton::toggled, this, [this] { rgrpAllClick(); });
    // rbAll was checked before the signals were connected, so the list is hidden by this call and
    // not by a toggle.
    rgrpAllClick();
}

TdlgSlsmanRptCrit::~TdlgSlsmanRptCrit() = default;

void TdlgSlsmanRptCrit::rgrpAllClick()
{
    ui->dblkupSalesPerson->setVisible(ui->rbSelected->isChecked());
    adjustSize();
}

void TdlgSlsmanRptCrit::btnOKClick()
{
    if (ui->rbSelected->isChecked() && PickedID(ui->dblkupSalesPerson).isEmpty()) {
        reports_.main2().Prompt().information(
            QStringLiteral("You have not selected a Salesperson"));
        return;
    }
    TdlgBase::btnOKClick();
}

void TdlgSlsmanRptCrit::StoreCriteria(TReportCriteria& c) const
{
    if (ui->rbSelected->isChecked()) {
        c.RecipSelection = 3;
        c.SelectedID = PickedID(ui->dblkupSalesPerson);
        c.ExtractionText = QStringLiteral("Selected Salesperson Only");
    } else {
        // "All" is 0 here, while TdlgSelRecipient writes 1 or 2 for its "all" choices into the
        // same field; 3 with a SelectedID means a single pick in both dialogs.
        c.RecipSelection = 0;
        c.SelectedID.clear();
        c.ExtractionText = QStringLiteral("All Salespersons");
    }
}

bool ShowSalespersonCriteria(TdmodReports& reports, TReportCriteria& criteria)
{
    TdlgSlsmanRptCrit dialog(reports, reports.DialogParent);
    if (reports.RunDialog(dialog) != QDialog::Accepted)
        return false;
    dialog.StoreCriteria(criteria);
    return true;
}
