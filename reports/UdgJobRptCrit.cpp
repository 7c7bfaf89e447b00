// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "reports/UdgJobRptCrit.h"

#include "company/UCriteria.h"
#include "company/UdmodMain2.h"
#include "platform/ui/Prompt.h"
#include "reports/UCriteriaDialogs.h"
#include "reports/UdmodReports.h"
#include "ui_UdgJobRptCrit.h"

// Lets the user choose the jobs of the job profit reports: all, completed, in progress or one
// selected job. The choice travels as a number from 0 to 3, which the constructor turns into a
// radio button and JobSelection turns back. rgrpJobExtClick shows the fields that fit the choice,
// btnOKClick refuses a single job that is not named, and ShowJobReportOptions stores the answers
// after OK.
TdgJobRptCrit::TdgJobRptCrit(TdmodReports& reports, const TReportCriteria& criteria,
                             QWidget* parent)
    : TdlgBase(parent)
    , ui(std::make_unique<Ui::TdgJobRptCrit>())
    , reports_(reports)
{
    setObjectName(QStringLiteral("dgJobRptCrit"));
    setWindowTitle(tr("Job Profit / (Loss) Options"));
    ui->setupUi(Panel1);
    FillPickList(ui->dblkupJob, reports.main2(), reports.qJobs,
                 {QStringLiteral("JobNo"), QStringLiteral("Name"), QStringLiteral("ContractDate")},
                 {tr("Job No#"), tr("Job/ Project Name"), tr("Contract Date")});
    QRadioButton* const choices[] = {ui->rbAllJobs, ui->rbCompleted, ui->rbInProgress,
                                     ui->rbSelectedJob};
    // A stored value outside 0 to 3 falls back to all jobs, so 5 gives 0 and the array below is
    // not overrun.
    const int selection =
        criteria.JobSelection >= 0 && criteria.JobSelection <= 3 ? criteria.JobSelection : 0;
    choices[selection]->setChecked(true);
    ui->edtFrom->setDate(criteria.StartDate.date());
    ui->edtTo->setDate(criteria.EndDate.date());
    if (selection == 3)
        ShowPickedID(ui->dblkupJob, criteria.JobID);
    ui->cbPageBreak->setChecked(criteria.PageBreak);
    for (QRadioButton* b : choices)
        connect(b, &QRadioButton::toggled, this, [this] { rgrpJobExtClick(); });
    // Called once by hand, because the connections were made after the first setChecked and have
    // not fired yet.
    rgrpJobExtClick();
}

TdgJobRptCrit::~TdgJobRptCrit() = default;

int TdgJobRptCrit::JobSelection() const
{
    // The numbers match the order of choices in the constructor; with no other button checked the
    // answer is 0.
    return ui->rbSelectedJob->isChecked()  ? 3
           : ui->rbInProgress->isChecked() ? 2
           : ui->rbCompleted->isChecked()  ? 1
                                           : 0;
}

void TdgJobRptCrit::rgrpJobExtClick()
{
    // Everything is worked out from the current state, so it does no harm that one change of
    // choice can fire toggled on two buttons.
    const bool one = ui->rbSelectedJob->isChecked();
    ui->grpContractDate->setVisible(!one);
    ui->grpSelectedJob->setVisible(one);
    ui->cbPageBreak->setVisible(!one);
    adjustSize();
}

void TdgJobRptCrit::btnOKClick()
{
    // Without a job the report would come out empty with no word why.
    if (ui->rbSelectedJob->isChecked() && PickedID(ui->dblkupJob).isEmpty()) {
        reports_.main2().Prompt().information(QStringLiteral("You have not selected a Job"));
        return;
    }
    TdlgBase::btnOKClick();
}

void TdgJobRptCrit::StoreCriteria(TReportCriteria& c) const
{
    c.JobSelection = static_cast<qint16>(JobSelection());
    switch (c.JobSelection) {
    // The contract dates are hidden for a single job, so StartDate and EndDate keep their earlier
    // values.
    case 3:
        c.JobID = PickedID(ui->dblkupJob);
        c.ExtractionText = ui->dblkupJob->currentText() + QStringLiteral(" Only");
        break;
    default: {
        static const char* const texts[] = {"All Jobs", "Completed Jobs Only",
                                            "Jobs In Progress Only"};
        // Case 3 is taken above, which leaves 0 to 2 as the index into the three texts.
        c.ExtractionText = QLatin1String(texts[c.JobSelection]);
        c.StartDate = FirstMoment(ui->edtFrom->date());
        c.EndDate = LastMoment(ui->edtTo->date());
        break;
    }
    }
    c.PageBreak = ui->cbPageBreak->isChecked();
}

bool ShowJobReportOptions(TdmodReports& reports, TReportCriteria& criteria)
{
    TdgJobRptCrit dialog(reports, criteria, reports.DialogParent);
    if (reports.RunDialog(dialog) != QDialog::Accepted)
        return false;
    dialog.StoreCriteria(criteria);
    if (reports.SetReportWindowPeriod)
        reports.SetReportWindowPeriod(criteria.StartDate, criteria.EndDate);
    return true;
}
