// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The customers window; in address-insert mode it hands the chosen customer's address to the
// document window.
#pragma once

#include "records/UdgRecipientsBase.h"

class QToolButton;

class TdgCustomers : public TdgRecipientsBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgCustomers)

public:
    explicit TdgCustomers(TdmodRecords& records, QWidget* parent = nullptr);
    ~TdgCustomers() override;

    // Shows the window modally at the level (0 refuses) with a customer preselected; the
    // modal result.
    // `prepare` sets the window's commands before it shows.
    static int Execute(TdmodRecords& records, TDBPerm level, const QString& selectID = {},
                       QWidget* parent = nullptr, const TRecipientsPrepare& prepare = {});

    // Address-insert mode: a double click or Insert runs InsertShippingAddress (the document
    // window's "Insert Shipping Address" dialog for the current customer); when that accepts,
    // the window closes with OK.
    void SetAddressInsertMode(std::function<bool()> insertShippingAddress);
    bool AddressInsertMode() const { return static_cast<bool>(insertAddress_); }
    ui::Action* aInsert = nullptr;
    QToolButton* btnInsert = nullptr;

private:
    void insertAddress();
    std::function<bool()> insertAddress_;
};
