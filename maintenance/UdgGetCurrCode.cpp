// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "maintenance/UdgGetCurrCode.h"

#include <QPushButton>

#include "ui_UdgGetCurrCode.h"

// Asks for a currency code and a date format in two combo boxes filled here, and hands both back
// through Answer(), which reads the boxes when it is called, so it must run while the dialog
// object still exists.
TdgGetCurrCode::TdgGetCurrCode(QWidget* parent)
    : TdlgBase(parent)
    , ui(std::make_unique<Ui::TdgGetCurrCode>())
{
    ui->setupUi(Panel1);
    setWindowTitle(tr("Enter Currency Code & Date Format"));
    ui->cbCurrCode->addItems({"ANG", "AUD", "BRL", "CAD", "CNY", "EGP", "EUR", "FJD",
                              "GBP", "HKD", "JPY", "KRW", "LKR", "MUR", "MYR", "NZD",
                              "PHP", "QAR", "SAR", "SGD", "SYP", "THD", "TWD", "USD"});
    ui->cbCurrCode->setCurrentText(QStringLiteral("USD"));
    ui->cbDateFormat->addItems({"mm/dd/yyyy", "mmm/dd/yyyy", "mm-dd-yyyy", "mmm-dd-yyyy",
                                "dd/mm/yyyy", "dd/mmm/yyyy", "dd-mm-yyyy", "dd-mmm-yyyy",
                                "yyyy/mm/dd", "yyyy/mmm/dd", "yyyy-mm-dd", "yyyy-mmm-dd"});
    ui->cbDateFormat->setCurrentIndex(0);
    btnCancel->hide();
}

TdgGetCurrCode::~TdgGetCurrCode() = default;

TCurrCodeAnswer TdgGetCurrCode::Answer() const
{
    TCurrCodeAnswer a;
    const QString code = ui->cbCurrCode->currentText().trimmed().toUpper();
    // An empty box leaves the default USD of TCurrCodeAnswer in place; a text such as " eur " has
    // become "EUR" by now.
    if (!code.isEmpty())
        a.CurrencyCode = code;
    a.DateFormat = ui->cbDateFormat->currentText();
    return a;
}
