// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "New Database Wizard": what a new company database needs (company and owner, where it lives,
// country, currency, date format, taxes and kind of business). It writes nothing itself; its
// Test button only connects to the server.
#pragma once

#include <functional>
#include <optional>

#include <QStringList>

#include "app/UNewDatabase.h"
#include "company/UTypes.h"
#include "company/UdlgWizard.h"
#include "company/UdmodMain2.h"

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class TdModMain;
namespace ui {
class Prompt;
}

// --- country presets ----------------------------------------------------------------------------

struct TCountry {
    QString Name;
    double ListValue = 0.0; // the rate the tax page starts from
};
const std::vector<TCountry>& Countries();
// The states or provinces of a country with the sales tax rate of each (US states only), and the
// one chosen first; empty for a country without a list.
struct TStateList {
    QString Label; // "State" or "Province"
    std::vector<std::pair<QString, double>> States;
    QString Preset;
};
TStateList StatesOf(const QString& country);

// What choosing a country sets on the Region page; an empty optional leaves the control as it is.
struct TRegionPreset {
    QString TaxRegLabel;
    double FirstRate = 0.0;
    std::optional<QString> CurrencySymbol;
    std::optional<QString> CurrencyCode;
    std::optional<QString> DateFormat;
};
TRegionPreset RegionPreset(const QString& country, double stateRate);

// What the Tax page starts with for a country (and its state or province).
struct TTaxPreset {
    QStringList TaxTypes;
    int Chosen = 0;
    QString Tax1Acronym;
    QString Tax2Acronym;
    double TaxRate = 0.0;
    double Tax2Rate = 0.0;
    bool TaxOnFirst = false;
};
TTaxPreset TaxPreset(const QString& country, const QString& state);

// Checks of the Company page, in order; the first failure's message, nothing when all is well.
std::optional<QString> CheckCompanyPage(const QString& companyName, const QString& userName,
                                        const QString& password, const QString& confirmation);
// Passwords are stored as hashes, so any length from this one up is accepted.
constexpr int kMinimumPasswordLength = 8;

class TdlgGetNewDBInfo : public TdlgWizard {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgGetNewDBInfo)

public:
    enum Page { CompanyPage, ConnectionPage, RegionPage, TaxPage, BusinessPage, SummaryPage };
    enum TestState { NotTested, TestFailed, TestPassed };
    static constexpr int HelpContext = 14;

    TdlgGetNewDBInfo(TdModMain& main, ui::Prompt& prompt, QWidget* parent = nullptr);
    ~TdlgGetNewDBInfo() override;

    void btnOKClick() override;
    void btnTestClick();
    void btnBrowseClick();
    void CompanyNameExit();
    void CountryChange();
    void StateChange();
    void PrepareTaxPage();
    void TaxTypeChange();
    void ShowSummary();
    // The folder check of Finished for a local database; false keeps the wizard open.
    bool CheckLocalFolder();

    bool IsRemote() const;
    TestState RemoteTestState() const { return testState_; }
    QString SummaryText() const;
    // The answers as the main window's New command copies them.
    TDbase Connection() const;
    TUser Owner() const;

    // How Test reaches the server; tests may put their own here.
    std::function<TRemoteTestResult(const TDbase&)> TestConnection;

    // Controls, by their role.
    QLineEdit *edtCompanyName = nullptr, *edtFirstName = nullptr, *edtLastName = nullptr,
              *edtUserName = nullptr, *edtPassword = nullptr, *edtConfirm = nullptr;
    QTabWidget* pgConnection = nullptr;
    QLineEdit *edtDataPath = nullptr, *edtServerName = nullptr, *edtIPAddress = nullptr,
              *edtRemoteUser = nullptr, *edtRemotePassword = nullptr, *edtRemoteDatabase = nullptr;
    QSpinBox* spnPort = nullptr;
    QComboBox *cbxCountry = nullptr, *cbxState = nullptr, *cbxCurrencySymbol = nullptr,
              *cbxCurrencyCode = nullptr, *cbxDateFormat = nullptr, *cbxTaxType = nullptr;
    QLabel *lblState = nullptr, *lblTaxRegNo = nullptr, *lblTax1Acronym = nullptr;
    QLineEdit *edtTaxRegNo = nullptr, *edtTax1Acronym = nullptr, *edtTax2Acronym = nullptr;
    QDoubleSpinBox *spnTaxRate = nullptr, *spnTax2Rate = nullptr;
    QGroupBox *pnlTax1 = nullptr, *pnlTax2 = nullptr;
    QRadioButton *rbTax2OnTotal = nullptr, *rbTax2OnTotalPlusTax1 = nullptr;
    QRadioButton *rbService = nullptr, *rbTrading = nullptr, *rbBoth = nullptr;
    QPlainTextEdit* memSummary = nullptr;

signals:
    void helpRequested(int context);

private:
    void buildCompanyPage();
    void buildConnectionPage();
    void buildRegionPage();
    void buildTaxPage();
    void buildBusinessPage();
    void buildSummaryPage();
    void setCurrencyCode(const QString& code);
    double stateRate() const;

    TdModMain& main_;
    ui::Prompt& prompt_;
    TestState testState_ = NotTested;
};
