// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgCustomers.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "platform/ui/DataGrid.h"

// Shows the customers and, once it has been given a callback, also serves to pick an address.
// SetAddressInsertMode stores the callback and reveals the Insert button; the button and a double
// click both reach insertAddress, which runs the callback and closes the window as accepted when
// it returns true.
TdgCustomers::TdgCustomers(TdmodRecords& records, QWidget* parent)
    : TdgRecipientsBase(records, false, parent)
{
    aInsert = new ui::Action(tr("Insert"), tr("Insert address to document"), this);
    aInsert->setObjectName(QStringLiteral("aInsert"));
    aInsert->setVisible(false);
    btnInsert = new QToolButton(pnlFind);
    btnInsert->setObjectName(QStringLiteral("btnInsert"));
    btnInsert->setDefaultAction(aInsert);
    btnInsert->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnInsert->setVisible(false);
    pnlFind->layout()->addWidget(btnInsert);
    connect(aInsert, &QAction::triggered, this,
            [this] { runCommand([this] { insertAddress(); }); });
    connect(grdList, &ui::DataGrid::recordDoubleClicked, this,
            [this] { runCommand([this] { insertAddress(); }); });
}

TdgCustomers::~TdgCustomers()
{
    // insertAddress_ is destroyed right after this body, while the grid may live on until the base
    // is torn down; a late double-click signal would then call an empty shell.
    disconnect(grdList, nullptr, this, nullptr);
}

int TdgCustomers::Execute(TdmodRecords& records, TDBPerm level, const QString& selectID,
                          QWidget* parent, const TRecipientsPrepare& prepare)
{
    TdgCustomers w(records, parent);
    w.SelectID = selectID;
    // Runs after SelectID is set, so it can still change the preselection.
    if (prepare)
        prepare(w);
    return w.ShowWithPermission(level);
}

void TdgCustomers::SetAddressInsertMode(std::function<bool()> insertShippingAddress)
{
    insertAddress_ = std::move(insertShippingAddress);
    // Has to follow the assignment, because AddressInsertMode tests the stored callback; passing
    // an empty one switches the mode off again.
    aInsert->setVisible(AddressInsertMode());
    btnInsert->setVisible(AddressInsertMode());
    grdList->setToolTip(AddressInsertMode()
                            ? tr("Double click to insert the selected customer address")
                            : QString());
}

void TdgCustomers::insertAddress()
{
    // Outside address-insert mode a double click does nothing.
    if (!insertAddress_ || !dataset()->isActive() || dataset()->isEmpty())
        return;
    if (insertAddress_())
        done(QDialog::Accepted);
}
