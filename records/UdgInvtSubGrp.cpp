// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgInvtSubGrp.h"

#include <QComboBox>
#include <QLineEdit>

#include "company/UDBWindowParts.h"
#include "platform/db/EngineError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guards.h"
#include "platform/ui/RecordView.h"
#include "records/UdmodRecords.h"

// Keeps the inventory sub groups as a list with one editable field, the name. It works on the
// records module's shared query, so a filter outlasts the window; FormCreate removes it, or opens
// the list, before the base class goes on. Find and Show All first commit and save pending edits,
// then change the criteria, then let the base class finish. Execute runs the window modally from
// the stack.
TdgInvtSubGrp::TdgInvtSubGrp(TdmodRecords& records, QWidget* parent)
    : TdgDBFormListBase(records.main2(), parent)
    , records_(records)
{
    setObjectName(QStringLiteral("dgInvtSubGrp"));
    setWindowTitle(tr("Inventory Sub Groups"));
    FieldOf(records.qInvtSubGrp, QStringLiteral("Name")).setLabel(tr("Name"));
    dsrcForm->setDataset(&records.qInvtSubGrp);
    grdList->setColumnFields({QStringLiteral("Name")});
    rvpMain->setFields({QStringLiteral("Name")});
    cbxFind->addItems({tr("Name begins with"), tr("Name contains the word")});
    cbxFind->setCurrentIndex(1);
}

TdgInvtSubGrp::~TdgInvtSubGrp() = default;

int TdgInvtSubGrp::Execute(TdmodRecords& records, TDBPerm level, QWidget* parent)
{
    TdgInvtSubGrp w(records, parent);
    return w.ShowWithPermission(level);
}

void TdgInvtSubGrp::FormCreate()
{
    // A list left narrowed by a find in an earlier window shows all its rows again.
    if (!records_.qInvtSubGrp.isActive() || records_.HasCriteria(records_.qInvtSubGrp))
        records_.SetSubGroupCriteria(TFindKind::BeginsWith, {});
    TdgDBFormListBase::FormCreate();
}

void TdgInvtSubGrp::aDeleteExecute()
{
    // The question is handed over as a callback, so DeleteSubGroup decides if and when it is
    // asked. The count and buttons change only when it returns true.
    if (records_.DeleteSubGroup(*dataset(), Permissions, [this] {
            return dsrcForm->prompt().confirm(tr("Delete the selected Inventory Subgroup?"));
        })) {
        ShowRecordCount();
        UpdateNavigation();
    }
}

void TdgInvtSubGrp::aFindExecute()
{
    // Text still in the control reaches the dataset first; otherwise the test below would miss it.
    dsrcForm->commitControls();
    if (dataset()->isEditing() || HasPendingChanges(dataset()))
        aSaveExecute();
    {
        ui::WaitCursor wait;
        // Entry 0 searches the start of the name; the other one searches inside it.
        records_.SetSubGroupCriteria(cbxFind->currentIndex() == 0 ? TFindKind::BeginsWith
                                                                  : TFindKind::Contains,
                                     edtFind->text());
    }
    TdgDBFormListBase::aFindExecute();
    ShowRecordCount();
    UpdateNavigation();
}

void TdgInvtSubGrp::aShowAllExecute()
{
    dsrcForm->commitControls();
    if (dataset()->isEditing() || HasPendingChanges(dataset()))
        aSaveExecute();
    {
        ui::WaitCursor wait;
        records_.SetSubGroupCriteria(TFindKind::BeginsWith, {});
    }
    TdgDBFormListBase::aShowAllExecute();
    UpdateNavigation();
}
