// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "mail/UdlgPaypalOption.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/core/Error.h"
#include "platform/db/Datasets.h"
#include "platform/shell/Desktop.h"
#include "platform/ui/Action.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "ui_UdlgPaypalOption.h"

namespace {

// Asks for the account, currency and display text of a PayPal link and, in LinkWithAmount mode,
// for the item and the amount. EditPaypalLinkOptions loads the caller's options into the dialog
// and reads them back after an accepted end. EditPaypalDefaults works on the stored defaults
// instead, which are kept in a row of main2's qEmailBody dataset and written by SaveDefaults. OK
// closes the dialog only after the checks of its mode have passed.
const QUrl kPaypalHome(QStringLiteral("https://www.paypal.com/"));

} // namespace

// Built at the first call and kept from then on, in the order the combo box shows. The first text
// of a pair is what the user sees, the second the code that is stored, as "Euros" and "EUR".
const std::vector<std::pair<QString, QString>>& TdlgPaypalOption::Currencies()
{
    static const std::vector<std::pair<QString, QString>> list = {
        {QStringLiteral("US Dollars"), QStringLiteral("USD")},
        {QStringLiteral("Australian Dollars"), QStringLiteral("AUD")},
        {QStringLiteral("Canadian Dollars"), QStringLiteral("CAD")},
        {QStringLiteral("Euros"), QStringLiteral("EUR")},
        {QStringLiteral("Pounds, Sterling"), QStringLiteral("GBP")},
        {QStringLiteral("New Zealand Dollars"), QStringLiteral("NZD")},
        {QStringLiteral("Swiss Francs"), QStringLiteral("CHF")},
        {QStringLiteral("Hong Kong Dollars"), QStringLiteral("HKD")},
        {QStringLiteral("Singapore Dollars"), QStringLiteral("SGD")},
        {QStringLiteral("Japanese Yen"), QStringLiteral("JPY")}};
    return list;
}

TdlgPaypalOption::TdlgPaypalOption(TdmodMain2& main2, Mode mode, QWidget* parent)
    : TdlgBase(parent)
    , main2_(main2)
    , mode_(mode)
    , ui_(std::make_unique<Ui::TdlgPaypalOption>())
{
    setObjectName(QStringLiteral("dlgPaypalOption"));
    ui_->setupUi(Panel1);
    setWindowTitle(tr("Paypal Link Options"));
    setWindowIcon(ui::themeIcon(QStringLiteral("insert-link")));
    HelpContext = 152;
    OpenUrl = [](const QUrl& url) { return shell::OpenUrl(url); };
    // The code travels as item data, which LoadOptions searches and currencyCode() returns.
    for (const auto& [shown, code] : Currencies())
        ui_->cbxCurrency->addItem(shown, code);
    ui_->pnlAmount->setVisible(mode == Mode::LinkWithAmount);
    // In Defaults mode OK does the saving itself, so a separate Save button has no use there.
    ui_->btnSave->setVisible(mode != Mode::Defaults);
    ui_->btnSave->setEnabled(false);
    ui_->btnSave->setIcon(ui::themeIcon(QStringLiteral("document-save")));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Return in a field
    // could then press this one.
    ui_->btnSave->setAutoDefault(false);
    ui_->btnGoToPaypal->setIcon(ui::themeIcon(QStringLiteral("applications-internet")));
    ui_->btnGoToPaypal->setAutoDefault(false);
    btnOK->setText(mode == Mode::Defaults ? tr("&OK") : tr("&Insert"));

    // textEdited and activated come only from the user's own input, so filling the fields by code
    // does not enable Save. Amount and item are not connected because they are not part of the
    // defaults.
    const auto changed = [this] { ui_->btnSave->setEnabled(true); };
    connect(ui_->edtPaypalAccount, &QLineEdit::textEdited, this, changed);
    connect(ui_->edtDisplayText, &QLineEdit::textEdited, this, changed);
    connect(ui_->cbxCurrency, &QComboBox::activated, this, changed);
    connect(ui_->btnSave, &QPushButton::clicked, this, [this] {
        // A failed save leaves the button enabled for another try.
        if (SaveDefaults())
            ui_->btnSave->setEnabled(false);
    });
    connect(ui_->btnGoToPaypal, &QPushButton::clicked, this, [this] {
        if (!OpenUrl || !OpenUrl(kPaypalHome))
            main2_.Prompt().warning(tr("The page %1 cannot be opened. Check that a web browser "
                                       "is set up.")
                                        .arg(kPaypalHome.toString()));
    });
    adjustSize();
}

TdlgPaypalOption::~TdlgPaypalOption() = default;

void TdlgPaypalOption::LoadOptions(const TPaypalLinkOptions& options)
{
    ui_->edtPaypalAccount->setText(options.PaypalEmailAccount);
    // A stored " usd " is found as "USD". An unknown or blank code gives -1, which leaves the box
    // without a choice and makes currencyCode() return an empty text.
    const int at = ui_->cbxCurrency->findData(options.CurrencyCode.trimmed().toUpper());
    ui_->cbxCurrency->setCurrentIndex(at);
    ui_->edtDisplayText->setText(options.DisplayText);
    ui_->edtPaymentFor->setText(options.ItemName);
    ui_->edtAmount->setValue(options.Amount.toDouble());
    ui_->btnSave->setEnabled(false);
}

QString TdlgPaypalOption::currencyCode() const
{
    return ui_->cbxCurrency->currentData().toString();
}

void TdlgPaypalOption::ReadOptions(TPaypalLinkOptions& options) const
{
    options.PaypalEmailAccount = ui_->edtPaypalAccount->text().trimmed();
    options.CurrencyCode = currencyCode();
    options.DisplayText = ui_->edtDisplayText->text().trimmed();
    // In the other modes these fields are hidden, so the caller's item name and amount are left
    // untouched.
    if (mode_ == Mode::LinkWithAmount) {
        options.ItemName = ui_->edtPaymentFor->text().trimmed();
        options.Amount = db::Currency::fromDouble(ui_->edtAmount->value());
    }
}

// Shows the error and moves the focus to the field itself, so a caller only has to stop on false.
// The account is tested first, and one error is shown at a time.
bool TdlgPaypalOption::checkDefaults()
{
    if (ui_->edtPaypalAccount->text().trimmed().isEmpty()) {
        main2_.Prompt().error(QStringLiteral("Paypal Email Account cannot be left blank"));
        ui_->edtPaypalAccount->setFocus();
        return false;
    }
    if (ui_->edtDisplayText->text().trimmed().isEmpty()) {
        main2_.Prompt().error(QStringLiteral("Display text cannot be left blank"));
        ui_->edtDisplayText->setFocus();
        return false;
    }
    return true;
}

bool TdlgPaypalOption::SaveDefaults()
{
    if (!checkDefaults())
        return false;
    db::Query& body = main2_.qEmailBody;
    try {
        // Lives only inside the try block, so it is destroyed before the handler below shows its
        // error.
        ui::WaitCursor wait;
        if (!body.isActive())
            main2_.OpenDataSet(body);
        // The defaults take one row: it is created with ID 1 in an empty dataset, and otherwise
        // the first row is edited.
        if (body.isEmpty()) {
            body.append();
            body.setValue(QStringLiteral("ID"), QStringLiteral("1"));
        } else {
            body.first();
            body.edit();
        }
        body.setValue(QStringLiteral("PaypalEmailAC"), ui_->edtPaypalAccount->text().trimmed());
        body.setValue(QStringLiteral("PaypalCurrency"), currencyCode());
        body.setValue(QStringLiteral("PaypalDisplayText"), ui_->edtDisplayText->text().trimmed());
        body.post();
        // With cached updates, post() changes only the local copy, and a further save is needed to
        // reach the database.
        if (body.cachedUpdates())
            main2_.SaveDataSet(body, true, true);
    } catch (const std::exception& e) {
        // A failure before the end of post() can leave the row in edit state; cancelling drops the
        // half-made change so the shared dataset can be used again.
        if (body.isEditing())
            body.cancel();
        main2_.Prompt().error(core::userMessage(e));
        return false;
    }
    return true;
}

void TdlgPaypalOption::btnOKClick()
{
    // Link and Defaults store the three common fields on OK. LinkWithAmount only checks them here,
    // so a single payment changes the stored defaults only through the Save button.
    if (mode_ != Mode::LinkWithAmount) {
        if (!SaveDefaults())
            return;
    } else if (!checkDefaults()) {
        return;
    }
    if (mode_ == Mode::LinkWithAmount) {
        if (ui_->edtAmount->value() <= 0) {
            main2_.Prompt().error(QStringLiteral("You must enter an amount greater than zero"));
            ui_->edtAmount->setFocus();
            return;
        }
        if (ui_->edtPaymentFor->text().trimmed().isEmpty()) {
            main2_.Prompt().error(QStringLiteral("Payment For field cannot be left blank"));
            ui_->edtPaymentFor->setFocus();
            return;
        }
    }
    // Reached only when every check of the mode has passed; each earlier return keeps the dialog
    // open.
    TdlgBase::btnOKClick();
}

int EditPaypalLinkOptions(TdmodMain2& main2, TPaypalLinkOptions& options, bool showAmount,
                          QWidget* parent)
{
    TdlgPaypalOption dialog(
        main2, showAmount ? TdlgPaypalOption::Mode::LinkWithAmount : TdlgPaypalOption::Mode::Link,
        parent);
    dialog.LoadOptions(options);
    const int result = dialog.exec();
    // A cancelled dialog leaves the caller's options unchanged.
    if (result == QDialog::Accepted)
        dialog.ReadOptions(options);
    return result;
}

int EditPaypalDefaults(TdmodMain2& main2, QWidget* parent)
{
    TPaypalLinkOptions options;
    db::Query& body = main2.qEmailBody;
    if (!body.isActive())
        main2.OpenDataSet(body);
    // With no stored row the dialog starts from freshly constructed options.
    if (!body.isEmpty()) {
        body.first();
        options.PaypalEmailAccount = body.value(QStringLiteral("PaypalEmailAC")).toString();
        options.CurrencyCode = body.value(QStringLiteral("PaypalCurrency")).toString();
        options.DisplayText = body.value(QStringLiteral("PaypalDisplayText")).toString();
    }
    TdlgPaypalOption dialog(main2, TdlgPaypalOption::Mode::Defaults, parent);
    dialog.LoadOptions(options);
    // Nothing is read back here, because btnOKClick has already saved the row when the dialog is
    // accepted.
    return dialog.exec();
}
