// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Insert Shipping Address": fills the ship-to fields of the open document from a customer's
// billing or shipping address.
#pragma once

#include <memory>

#include "company/UdlgBase.h"

namespace db {
class Dataset;
}
namespace Ui {
class TdgInsertShippingAddr;
}

// Which of the customer's addresses goes to the document.
enum class TShipToSource { Billing, Shipping };

// Puts the header into editing and sets its ship-to name, address, telephone and attention
// from the customer's current row. The telephone takes the same "Tel : " form as when the
// customer is chosen. The billing address is posted; the shipping one stays in editing.
void InsertShipToAddress(db::Dataset& header, const db::Dataset& customer, TShipToSource source);

class TdgInsertShippingAddr : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgInsertShippingAddr)

public:
    TdgInsertShippingAddr(const db::Dataset& customer, db::Dataset& header,
                          QWidget* parent = nullptr);
    ~TdgInsertShippingAddr() override;

    // Modally on the customer's current row; true when the address was inserted.
    static bool Execute(const db::Dataset& customer, db::Dataset& header,
                        QWidget* parent = nullptr);

    TShipToSource Source() const;
    void SetSource(TShipToSource source);
    void btnOKClick() override;

private:
    std::unique_ptr<Ui::TdgInsertShippingAddr> ui_;
    const db::Dataset& customer_;
    db::Dataset& header_;
};
