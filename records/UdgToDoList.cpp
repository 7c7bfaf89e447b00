// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgToDoList.h"

#include "company/UdmodMain2.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/RecordView.h"
#include "records/URecordListParts.h"
#include "records/UdmodRecordLists.h"

// Shows the to-do items with a short list and a fuller record view, in which users and priorities
// are picked from lists. The constructor hands the base the item dataset and its delete rule, and
// Execute shows the window at the user's level. FormCreate needs the user names open before it
// sets up the lookups, and opens them if no one else has.
TdgToDoList::TdgToDoList(TdmodRecordLists& lists, QWidget* parent)
    : TdgRecordListBase(
          lists, lists.qToDoList, [&lists] { return lists.DeleteToDoItem(); }, parent)
{
    setObjectName(QStringLiteral("dgToDoList"));
    setWindowTitle(tr("To Do List"));
    // There is no search of its own here, so the find bar is hidden.
    pnlFind->hide();
}

int TdgToDoList::Execute(TdmodRecordLists& lists, QWidget* parent)
{
    TdgToDoList window(lists, parent);
    return window.ShowWithPermission(lists.main2().UserPermission(QStringLiteral("PidToDoList")));
}

void TdgToDoList::FormCreate()
{
    TdgRecordListBase::FormCreate();
    // The users' names to choose from.
    if (!lists_.qUserNames.isActive())
        lists_.qUserNames.open();
    // The list has room for who, when and how urgent; the description and the completion fields
    // appear in the record view only.
    grdList->setColumnFields({QStringLiteral("UEnteredBy"), QStringLiteral("UForActionBy"),
                              QStringLiteral("StartDate"), QStringLiteral("DueDate"),
                              QStringLiteral("Priority")});
    grdList->setColumnTitle(QStringLiteral("UForActionBy"), tr("Action By"));
    // Both fields look up UserName and also list UserName, so the name itself serves as the key
    // and no separate user number is involved.
    for (const char* user : {"UEnteredBy", "UForActionBy"})
        rvpMain->setLookup(QLatin1String(user), &lists_.qUserNames, QStringLiteral("UserName"),
                           {QStringLiteral("UserName")});
    // Priorities run from 1 to 5 and nothing else.
    rvpMain->setPickList(QStringLiteral("Priority"),
                         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                          QStringLiteral("4"), QStringLiteral("5")},
                         false);
    rvpMain->setFields({QStringLiteral("UEnteredBy"), QStringLiteral("UForActionBy"),
                        QStringLiteral("Description"), QStringLiteral("StartDate"),
                        QStringLiteral("DueDate"), QStringLiteral("Priority"),
                        QStringLiteral("Completed"), QStringLiteral("CompletedOn")});
    SetMemoLines(*rvpMain, QStringLiteral("Description"), 5);
}
