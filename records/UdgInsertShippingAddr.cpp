// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgInsertShippingAddr.h"

#include <QPushButton>

#include "platform/db/Dataset.h"
#include "platform/ui/Action.h"
#include "records/UDocument.h"
#include "ui_UdgInsertShippingAddr.h"

// Copies a customer's billing or shipping address into the ship-to fields of a document header,
// either directly or after the user has chosen in a dialog. The dialog shows both addresses, and
// its radio buttons are the only record of the choice. Insert passes that choice with the two
// datasets to the same free function that other code can call, so both ways fill the header alike.
void InsertShipToAddress(db::Dataset& header, const db::Dataset& customer, TShipToSource source)
{
    const auto text = [&customer](const char* column) {
        return customer.value(QLatin1String(column)).toString();
    };
    const bool shipping = source == TShipToSource::Shipping;
    // An edit already under way is continued, so changes not yet posted are kept.
    if (!header.isEditing())
        header.edit();
    header.setValue(QStringLiteral("ShipToName"), text(shipping ? "ShipToName" : "Name"));
    header.setValue(QStringLiteral("ShipToAddress"), text(shipping ? "ShipToAddress" : "Address"));
    header.setValue(QStringLiteral("ShipToTel"),
                    ShipToTelText(text(shipping ? "ShipToTel" : "Tel")));
    // The contact name is the same for both sources.
    header.setValue(QStringLiteral("ShipToAttnTo"), text("ContactName"));
    if (!shipping)
        header.post();
}

// Both datasets are held by reference, so they must outlive the dialog, and the customer must stay
// on the same record until Insert.
TdgInsertShippingAddr::TdgInsertShippingAddr(const db::Dataset& customer, db::Dataset& header,
                                             QWidget* parent)
    : TdlgBase(parent)
    , ui_(std::make_unique<Ui::TdgInsertShippingAddr>())
    , customer_(customer)
    , header_(header)
{
    setObjectName(QStringLiteral("dgInsertShippingAddr"));
    ui_->setupUi(Panel1);
    setWindowTitle(tr("Insert Shipping Address"));
    setWindowIcon(ui::themeIcon(QStringLiteral("mail-send")));
    btnOK->setText(tr("&Insert"));
    btnOK->setIcon(ui::themeIcon(QStringLiteral("insert-text")));
    btnCancel->setText(tr("&Cancel"));
    btnHelp->hide();
    // Serves single-line and multi-line editors alike. The cursor goes to the start of a
    // single-line one so that a long value shows its beginning.
    const auto show = [&customer](auto* edit, const char* column) {
        const QString value = customer.value(QLatin1String(column)).toString();
        if constexpr (std::is_same_v<std::remove_pointer_t<decltype(edit)>, QLineEdit>) {
            edit->setText(value);
            edit->setCursorPosition(0);
        } else {
            edit->setPlainText(value);
        }
    };
    show(ui_->edtName, "Name");
    show(ui_->edtContactName, "ContactName");
    show(ui_->edtTel, "Tel");
    show(ui_->edtAddress, "Address");
    show(ui_->edtShipToName, "ShipToName");
    show(ui_->edtShipToTel, "ShipToTel");
    show(ui_->edtShipToAddress, "ShipToAddress");
    ui_->rbtnBilling->setFocus();
}

TdgInsertShippingAddr::~TdgInsertShippingAddr() = default;

// True means Insert was pressed and the header has been filled; after Cancel the header is
// untouched.
bool TdgInsertShippingAddr::Execute(const db::Dataset& customer, db::Dataset& header,
                                    QWidget* parent)
{
    TdgInsertShippingAddr dialog(customer, header, parent);
    return dialog.exec() == QDialog::Accepted;
}

TShipToSource TdgInsertShippingAddr::Source() const
{
    // Billing is the answer whenever the shipping button is not checked.
    return ui_->rbtnShipping->isChecked() ? TShipToSource::Shipping : TShipToSource::Billing;
}

void TdgInsertShippingAddr::SetSource(TShipToSource source)
{
    (source == TShipToSource::Shipping ? ui_->rbtnShipping : ui_->rbtnBilling)->setChecked(true);
}

void TdgInsertShippingAddr::btnOKClick()
{
    // The header is filled before the base class handles OK, so an exception here leaves that step
    // undone.
    InsertShipToAddress(header_, customer_, Source());
    TdlgBase::btnOKClick();
}
