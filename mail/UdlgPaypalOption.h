// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Paypal Link Options": the account, currency and display text of a PayPal payment link (the
// company's defaults) and, for one payment, its amount and what it is for.
#pragma once

#include <functional>
#include <memory>

#include <QUrl>

#include "company/UdlgBase.h"

class TdmodMain2;
struct TPaypalLinkOptions;
namespace Ui {
class TdlgPaypalOption;
}

class TdlgPaypalOption : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgPaypalOption)

public:
    enum class Mode { Link, LinkWithAmount, Defaults };

    TdlgPaypalOption(TdmodMain2& main2, Mode mode, QWidget* parent = nullptr);
    ~TdlgPaypalOption() override;

    // Billing currencies as shown, each with the code that is stored.
    static const std::vector<std::pair<QString, QString>>& Currencies();

    void LoadOptions(const TPaypalLinkOptions& options);
    void ReadOptions(TPaypalLinkOptions& options) const;
    // The three defaults into the company's row after their checks; false (an error shown) when
    // a check fails.
    bool SaveDefaults();
    void btnOKClick() override;

    // Opens PayPal's home page; the desktop's browser unless set.
    std::function<bool(const QUrl&)> OpenUrl;
    Ui::TdlgPaypalOption& Form() const { return *ui_; }

private:
    bool checkDefaults();
    QString currencyCode() const;

    TdmodMain2& main2_;
    Mode mode_;
    std::unique_ptr<Ui::TdlgPaypalOption> ui_;
};

// The options of one link, filled in place on OK; without the amount, OK also stores the three
// defaults. Returns the dialog's result.
int EditPaypalLinkOptions(TdmodMain2& main2, TPaypalLinkOptions& options, bool showAmount,
                          QWidget* parent = nullptr);
// The company's PayPal defaults, stored on OK.
int EditPaypalDefaults(TdmodMain2& main2, QWidget* parent = nullptr);
