// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Enter Currency Code & Date Format": what an upgraded company's base currency and date format
// are. It has no Cancel: the upgrade needs both.
#pragma once

#include <memory>

#include <QString>

#include "company/UdlgBase.h"

// The answers of TdgGetCurrCode.
struct TCurrCodeAnswer {
    QString CurrencyCode = QStringLiteral("USD");
    QString DateFormat = QStringLiteral("mm/dd/yyyy");
};

namespace Ui {
class TdgGetCurrCode;
}

class TdgGetCurrCode : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgGetCurrCode)

public:
    explicit TdgGetCurrCode(QWidget* parent = nullptr);
    ~TdgGetCurrCode() override;

    TCurrCodeAnswer Answer() const;
    std::unique_ptr<Ui::TdgGetCurrCode> ui;

protected:
    void reject() override {} // no Cancel, not even by Escape
};
