// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgComments.h"

#include <QTabWidget>

#include "company/UdmodMain2.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/RecordView.h"
#include "records/URecordListParts.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecordLists.h"

// Edits the comments, with their titles in the grid and the text as an eight-line memo in the
// record panel. The document type given at construction counts twice: Execute takes the user's
// level from it, and the delete rule captured here hands it to DeleteComment.
TdgComments::TdgComments(TdmodRecordLists& lists, int docTypeID, QWidget* parent)
    : TdgRecordListBase(
          lists, lists.qComments, [&lists, docTypeID] { return lists.DeleteComment(docTypeID); },
          parent)
{
    setObjectName(QStringLiteral("dgComments"));
    setWindowTitle(tr("Comments List"));
    // Comments have no remarks or stamps, and no search of their own.
    PageControl1->removeTab(PageControl1->indexOf(tshtNotes));
    pnlFind->hide();
}

int TdgComments::Execute(TdmodRecordLists& lists, int docTypeID, QWidget* parent)
{
    TdgComments window(lists, docTypeID, parent);
    return window.ShowWithPermission(lists.docs().DocTypePermission(docTypeID));
}

void TdgComments::FormCreate()
{
    TdgRecordListBase::FormCreate();
    grdList->setColumnFields({QStringLiteral("Name")});
    // Changes the heading alone; the column stays bound to the Name field.
    grdList->setColumnTitle(QStringLiteral("Name"), tr("Title"));
    rvpMain->setFields({QStringLiteral("Name"), QStringLiteral("MessageText")});
    SetMemoLines(*rvpMain, QStringLiteral("MessageText"), 8);
}
