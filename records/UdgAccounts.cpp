// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgAccounts.h"

#include "company/UdmodMain2.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/RecordView.h"
#include "records/URecordListParts.h"
#include "records/UdmodRecordLists.h"

// Shows the accounts by ID and name, in the grid and in the record panel, and leaves the rest to
// the base window. Deleting goes through DeleteAccount of the record lists, and Execute opens the
// window at the user's level for PidAccounts, with the find panel hidden.
TdgAccounts::TdgAccounts(TdmodRecordLists& lists, QWidget* parent)
    : TdgRecordListBase(
          lists, lists.qAccounts, [&lists] { return lists.DeleteAccount(); }, parent)
{
    setObjectName(QStringLiteral("dgAccounts"));
    setWindowTitle(tr("Accounts"));
    pnlFind->hide();
}

int TdgAccounts::Execute(TdmodRecordLists& lists, QWidget* parent)
{
    TdgAccounts window(lists, parent);
    return window.ShowWithPermission(lists.main2().UserPermission(QStringLiteral("PidAccounts")));
}

void TdgAccounts::FormCreate()
{
    TdgRecordListBase::FormCreate();
    grdList->setColumnFields({QStringLiteral("ID"), QStringLiteral("Name")});
    rvpMain->setFields({QStringLiteral("ID"), QStringLiteral("Name")});
}
