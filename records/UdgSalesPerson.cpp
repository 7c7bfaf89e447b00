// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgSalesPerson.h"

#include <QComboBox>
#include <QLineEdit>

#include "company/UdmodMain2.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/RecordView.h"
#include "records/URecordListParts.h"
#include "records/UdmodRecordLists.h"

// Shows the sales persons as a list of names beside the fields of the current one, and narrows the
// list by name. The constructor hands the base its dataset and delete rule, Execute shows the
// window, and FormCreate chooses the columns and fields. The rule captures `lists` by reference,
// so `lists` must outlive the window.
TdgSalesPerson::TdgSalesPerson(TdmodRecordLists& lists, QWidget* parent)
    : TdgRecordListBase(
          lists, lists.qSalesPerson, [&lists] { return lists.DeleteSalesPerson(); }, parent)
{
    setObjectName(QStringLiteral("dgSalesPerson"));
    setWindowTitle(tr("Sales Persons"));
    // The order matters: aFindExecute takes index 0 as a match on the beginning of the name, and
    // index 1 as a match on words.
    cbxFind->addItems({tr("Name begins with"), tr("Name contains the words")});
    cbxFind->setCurrentIndex(0);
}

int TdgSalesPerson::Execute(TdmodRecordLists& lists, QWidget* parent)
{
    TdgSalesPerson window(lists, parent);
    return window.ShowWithPermission(
        lists.main2().UserPermission(QStringLiteral("PidSalesPersons")));
}

void TdgSalesPerson::FormCreate()
{
    TdgRecordListBase::FormCreate();
    grdList->setColumnFields({QStringLiteral("Name")});
    rvpMain->setFields({QStringLiteral("Name"), QStringLiteral("JobTitle"),
                        QStringLiteral("TelExt"), QStringLiteral("Email"),
                        QStringLiteral("TelHome"), QStringLiteral("TelMobile"),
                        QStringLiteral("Pager")});
}

void TdgSalesPerson::aFindExecute()
{
    // The filter goes on first and the count comes last, so that it is taken with the new filter
    // in place.
    FilterListBy(*dataset(), QStringLiteral("Name"), edtFind->text(), cbxFind->currentIndex() == 0);
    TdgRecordListBase::aFindExecute();
    ShowRecordCount();
}
