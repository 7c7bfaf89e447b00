// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgJobs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "company/UDBWindowParts.h"
#include "company/UdmodMain2.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/LookupComboBox.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/RecordView.h"
#include "records/URecordListParts.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecordLists.h"
#include "ui_UdgJobs.h"

namespace {
const QString kID = QStringLiteral("ID");
}

// Hands the base class the jobs query and the way to delete a job, and keeps the output callbacks
// for the bar below the list. The delete callback holds lists by reference, so lists has to
// outlive the window.
TdgJobs::TdgJobs(TdmodRecordLists& lists, TJobSheetOutput output, QWidget* parent)
    : TdgRecordListBase(
          lists, lists.qJobs, [&lists] { return lists.DeleteJob(); }, parent)
    , ui(std::make_unique<Ui::TdgJobs>())
    , output_(std::move(output))
{
    setObjectName(QStringLiteral("dgJobs"));
    setWindowTitle(tr("Jobs"));
    // aFindExecute goes by these positions: 0 searches JobNo, 1 and 2 search Name, and 2 alone
    // looks inside the text.
    cbxFind->addItems(
        {tr("Job No begins with"), tr("Job Name begins with"), tr("Job Name contains the word")});
    cbxFind->setCurrentIndex(2);

    // The output bar below the list: the job sheet layout and what to do with the sheet.
    pnlOutput = new QWidget(this);
    ui->setupUi(pnlOutput);
    cbxTemplate = ui->cbxTemplate;
    const auto action = [this](const char* name, const QString& text, const QString& hint,
                               void (TdgJobs::*handler)(), const char* icon) {
        ui::Action* a = MakeWindowAction(this, name, text, hint, handler);
        a->setThemeIcon(QLatin1String(icon));
        return a;
    };
    aPreview = action("aPreview", tr("&Preview"), tr("Preview the selected document"),
                      &TdgJobs::aPreviewExecute, "document-print-preview");
    aPrint = action("aPrint", tr("Print"), tr("Print the selected document"),
                    &TdgJobs::aPrintExecute, "document-print");
    aEmail = action("aEmail", tr("Email"), tr("Email the selected document"),
                    &TdgJobs::aEmailExecute, "mail-send");
    aOptions = action("aOptions", tr("Options && Layouts"),
                      tr("Add logo, customize layouts, add new layouts, change display labels, "
                         "add optional fields etc."),
                      &TdgJobs::aOptionsExecute, "preferences-other");
    ui->btnPreview->setDefaultAction(aPreview);
    ui->btnPrint->setDefaultAction(aPrint);
    ui->btnEmail->setDefaultAction(aEmail);
    ui->btnOptions->setDefaultAction(aOptions);
    // An output the caller did not supply leaves its button disabled. The handlers test the
    // callback again, so triggering them without one does nothing.
    aPreview->setEnabled(bool(output_.Preview));
    aPrint->setEnabled(bool(output_.Print));
    aEmail->setEnabled(bool(output_.Email));
    aOptions->setEnabled(bool(output_.ManageLayouts));
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Inserting at the status bar's position pushes that bar down, so the output bar sits directly
    // above it.
    layout->insertWidget(layout->indexOf(Statusbar), pnlOutput);

    // Whether the job number can be typed may change with the row and with the editing state, so
    // both signals ask again.
    connect(dsrcForm, &ui::DataSource::scrolled, this, [this] { showJobNoState(); });
    connect(dsrcForm, &ui::DataSource::stateChanged, this, [this] { showJobNoState(); });
}

TdgJobs::~TdgJobs() = default;

// Looks up the user's level for jobs itself, unlike the inventory windows, which are given theirs
// by the caller.
int TdgJobs::Execute(TdmodRecordLists& lists, TJobSheetOutput output, QWidget* parent)
{
    TdgJobs window(lists, std::move(output), parent);
    return window.ShowWithPermission(lists.main2().UserPermission(QStringLiteral("PidJobs")));
}

void TdgJobs::FormCreate()
{
    TdgRecordListBase::FormCreate();
    // Opened before the look-up below is bound, so customer names are there when the fields are
    // shown.
    data_.OpenDataSet(lists_.docs().qCustomers);
    grdList->setColumnFields(
        {QStringLiteral("JobNo"), QStringLiteral("Name"), QStringLiteral("ContractDate")});
    grdList->setColumnTitle(QStringLiteral("Name"), tr("Job/ Project Name"));
    rvpMain->setLookup(QStringLiteral("CustomerID"), &lists_.docs().qCustomers, kID,
                       {QStringLiteral("Name"), QStringLiteral("ContactName")});
    rvpMain->setFields({QStringLiteral("JobNo"), QStringLiteral("Name"),
                        QStringLiteral("CustomerID"), QStringLiteral("ContractDate"),
                        QStringLiteral("DueDate"), QStringLiteral("ContractPrice"),
                        QStringLiteral("Completed"), QStringLiteral("CompletedOn"),
                        QStringLiteral("Description")});
    SetMemoLines(*rvpMain, QStringLiteral("Description"), 8);
}

void TdgJobs::FormShow()
{
    TdgRecordListBase::FormShow();
    aOptions->setVisible(Permissions == dpmFull);
    showJobNoState();
    // Without the job sheet type or its layouts the jobs can still be kept; only the sheet
    // cannot be output.
    try {
        listLayouts(lists_.PrepareJobSheets());
    } catch (const std::exception& e) {
        // Only the output bar is switched off. The error is reported and the window carries on
        // with the list and the record panel.
        pnlOutput->setEnabled(false);
        dsrcForm->reportError(e);
    }
}

// Refills the box and selects the given layout. When that ID is not among the layouts, the first
// one stays selected, as the box picks it when filled; with no layouts chosenTemplate returns an
// empty string.
void TdgJobs::listLayouts(const QString& selectID)
{
    db::Query& layouts = lists_.qJobSheetLayouts;
    cbxTemplate->clear();
    for (layouts.first(); !layouts.eof(); layouts.next())
        cbxTemplate->addItem(layouts.value(QStringLiteral("TemplateName")).toString(),
                             layouts.value(kID));
    if (const int i = cbxTemplate->findData(selectID); i >= 0)
        cbxTemplate->setCurrentIndex(i);
}

QString TdgJobs::chosenTemplate() const
{
    return cbxTemplate->currentData().toString();
}

// Does nothing while the panel has no JobNo editor, or has one of another kind, so it may be
// called before the fields are set.
void TdgJobs::showJobNoState()
{
    if (auto* edit = rvpMain->editor(QStringLiteral("JobNo")))
        if (auto* bound = qobject_cast<ui::BoundEdit*>(edit))
            bound->link().setReadOnly(lists_.JobNoReadOnly());
}

void TdgJobs::grdListRowChanged()
{
    TdgRecordListBase::grdListRowChanged();
    showJobNoState();
}

void TdgJobs::aAddExecute()
{
    // Checked ahead of the post below, so that a refusal comes before anything is stored.
    RequirePermission(effectivePermissions(), dpmAdd);
    // A pending edit is stored first, so that the new job's number follows it.
    if (dataset()->isEditing())
        PostIfEditing(*dataset());
    TdgRecordListBase::aAddExecute();
    showJobNoState();
    // Save is offered at once, before anything has been typed into the new job.
    aSave->setEnabled(true);
}

void TdgJobs::aFindExecute()
{
    const int kind = cbxFind->currentIndex();
    // The last argument asks for a match at the start. Entry 1 with "Mill" finds names beginning
    // with Mill; entry 2 passes false and finds it anywhere in the name.
    FilterListBy(*dataset(), kind == 0 ? QStringLiteral("JobNo") : QStringLiteral("Name"),
                 edtFind->text(), kind != 2);
    TdgRecordListBase::aFindExecute();
    ShowRecordCount();
}

// Saves pending work and reports whether the same job is still current. With the list narrowed to
// names beginning with A, a job renamed to B may drop out on saving; the sheet would then be for
// another job, so the user is warned, the window closes and false is returned.
bool TdgJobs::saveKeepingJob(const QString& refusal)
{
    // Taken before saving, because the save may move the current row.
    const QString job = dataset()->value(kID).toString();
    if (aSave->isEnabled() || dataset()->isEditing())
        aSaveExecute();
    if (dataset()->isEmpty() || dataset()->value(kID).toString() != job) {
        dsrcForm->prompt().warning(refusal);
        close();
        return false;
    }
    return true;
}

void TdgJobs::aPreviewExecute()
{
    if (dataset()->isEmpty() || !output_.Preview)
        return;
    if (saveKeepingJob(tr("Cannot preview. Edits that you have made has caused this document to "
                          "be moved out of the current filter criteria when saved")))
        output_.Preview(chosenTemplate());
}

void TdgJobs::aPrintExecute()
{
    if (dataset()->isEmpty() || !output_.Print)
        return;
    // Remembered for the second comparison, after printing.
    const QString job = dataset()->value(kID).toString();
    if (!saveKeepingJob(tr("Cannot print. Edits that you have made has caused this document to "
                           "be moved out of the current filter criteria when saved")))
        return;
    output_.Print(chosenTemplate());
    // Printing may itself change the list. When it no longer stands on the printed job, the window
    // closes instead of going on with another one.
    if (dataset()->isEmpty() || dataset()->value(kID).toString() != job)
        close();
}

void TdgJobs::aEmailExecute()
{
    if (!dataset()->isEmpty() && output_.Email)
        output_.Email(chosenTemplate());
}

void TdgJobs::aOptionsExecute()
{
    // FormShow only hides the button below full permission, so the command checks the level
    // itself.
    RequirePermission(effectivePermissions(), dpmFull);
    if (!output_.ManageLayouts)
        return;
    // Kept because refilling the box loses the selection. If this layout was deleted meanwhile,
    // listLayouts leaves the first one selected.
    const QString chosen = chosenTemplate();
    output_.ManageLayouts(chosen);
    // The layouts may have changed; the choice stays where it was.
    lists_.qJobSheetLayouts.refresh();
    listLayouts(chosen);
}
