// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgRecordListBase.h"

#include "records/UdmodRecordLists.h"

// Ties a list window to one dataset and to the delete rule its derived window passes in. Deletions
// run through that rule, while saving and closing run inside WithListMessages. `lists` and `list`
// are not owned here and must outlive the window.
TdgRecordListBase::TdgRecordListBase(TdmodRecordLists& lists, db::Dataset& list,
                                     std::function<bool()> deleteRule, QWidget* parent)
    : TdgDBFormListBase(lists.main2(), parent)
    , lists_(lists)
    , deleteRule_(std::move(deleteRule))
{
    dsrcForm->setDataset(&list);
}

void TdgRecordListBase::aDeleteExecute()
{
    TdgDBFormListBase::aDeleteExecute();
    deleteByRule();
}

// The rule must be callable, as calling an empty std::function throws. When it returns false,
// buttons, count and navigation stay as they were.
void TdgRecordListBase::deleteByRule()
{
    if (!deleteRule_())
        return;
    // The deletion is a change that Save stores (at once on a local database).
    aSave->setEnabled(true);
    aCancel->setEnabled(true);
    ShowRecordCount();
    UpdateNavigation();
}

void TdgRecordListBase::aSaveExecute()
{
    TdmodRecordLists::WithListMessages(*dataset(), [this] { TdgDBFormListBase::aSaveExecute(); });
}

void TdgRecordListBase::FormClose()
{
    TdmodRecordLists::WithListMessages(*dataset(), [this] { TdgDBFormListBase::FormClose(); });
}
