// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgUnitMeasure.h"

#include <QTabWidget>

#include "platform/db/EngineError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/RecordView.h"
#include "records/UdmodRecords.h"

// Lets units of measure be typed straight into a list over records.qUM, with the find bar and the
// notes page taken away. Execute shows the window at a level its caller supplies, and deletion is
// left to TdmodRecords, which gets that level and the question to ask.
TdgUnitMeasure::TdgUnitMeasure(TdmodRecords& records, QWidget* parent)
    : TdgDBFormListBase(records.main2(), parent)
    , records_(records)
{
    setObjectName(QStringLiteral("dgUnitMeasure"));
    setWindowTitle(tr("Unit Of Measure"));
    // The label is set on the field of the shared dataset, not on this window, so it stays after
    // the window closes.
    FieldOf(records.qUM, QStringLiteral("UnitMeasure")).setLabel(tr("Unit Of Measure"));
    dsrcForm->setDataset(&records.qUM);
    // Units are typed straight into the list; there is nothing to find and no notes.
    grdList->setReadOnly(false);
    grdList->setColumnFields({QStringLiteral("UnitMeasure")});
    grdList->setColumnTitle(QStringLiteral("UnitMeasure"), QStringLiteral("UnitMeasure"));
    rvpMain->setFields({QStringLiteral("UnitMeasure")});
    pnlFind->hide();
    // removeTab takes the page off the tabs without deleting it, so tshtNotes still points to a
    // live widget.
    PageControl1->removeTab(PageControl1->indexOf(tshtNotes));
}

TdgUnitMeasure::~TdgUnitMeasure() = default;

int TdgUnitMeasure::Execute(TdmodRecords& records, TDBPerm level, QWidget* parent)
{
    TdgUnitMeasure w(records, parent);
    return w.ShowWithPermission(level);
}

void TdgUnitMeasure::aDeleteExecute()
{
    // The question is passed as a callback, so DeleteUnitMeasure decides whether and when to ask
    // it. Count and navigation are refreshed only when it returns true.
    if (records_.DeleteUnitMeasure(*dataset(), Permissions, [this] {
            return dsrcForm->prompt().confirm(tr("Delete the selected unit of measure item ?"));
        })) {
        ShowRecordCount();
        UpdateNavigation();
    }
}
