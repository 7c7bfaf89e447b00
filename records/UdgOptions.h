// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Company information and options: the company row with its letterhead and logo, the two tax
// tables, the base and foreign currencies, the date format, the default accounts and this
// computer's e-mail route, as a page wizard over the record window base.
#pragma once

#include <functional>
#include <memory>

#include <QStringList>

#include "company/UdgDBBase.h"
#include "platform/db/Datasets.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;
class TdModMain;
class TdmodClient;
class TdmodDocData;
namespace Ui {
class TdgOptions;
}
namespace ui {
class BoundImage;
class BoundMemo;
class BoundRadioGroup;
class DataGrid;
class LookupComboBox;
} // namespace ui

// The letterhead made from the company's address and contact boxes.
QString CompanyLetterhead(const QString& address, const QString& tel, const QString& fax,
                          const QString& email, const QString& website, const QString& taxRegNo);
// The symbol and name of a well-known currency code; both empty for any other code.
std::pair<QString, QString> KnownCurrency(const QString& code);
// Refuses (throws with the user's message) an exchange rate that is blank, not a number, zero
// or below zero.
void CheckExchangeRate(const QVariant& rate);
// The largest logo file accepted, in bytes.
inline constexpr qint64 kMaxLogoFileSize = 400000;

// The company changed flag: set by every post of the company row in the options window, read
// and cleared by the layout windows, which show the company's details.
bool CompanyChanged(const db::Dataset& company);
void SetCompanyChanged(db::Dataset& company, bool changed);

// The help page of the options window.
inline constexpr int kOptionsHelpContext = 30;

// This computer's e-mail route: the default mail client (true) or the built-in SMTP sending.
bool EmailMethodIsMAPI(TdModMain& main);
void SetEmailMethod(TdModMain& main, bool mapi);

class TdgOptions : public TdgDBBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgOptions)

public:
    // `client` may be null (no mail servers are offered then).
    TdgOptions(TdmodDocData& docData, TdModMain& main, TdmodClient* client,
               QWidget* parent = nullptr);
    ~TdgOptions() override;

    // The main window's "Company Info && Options": modally with the logged-in user's settings
    // level; 0 refuses. The main window applies the company's formats again afterwards.
    static int Execute(TdmodDocData& docData, TdModMain& main, TdmodClient* client,
                       QWidget* parent = nullptr,
                       const std::function<void(TdgOptions&)>& prepare = {});

    // Commands of the main window and the e-mail subsystem that the pages offer; the button of
    // a command that is not set is disabled, its hint "Not available yet". They are read when
    // the window is shown.
    std::function<void()> GoToAccounts;
    std::function<void()> EditMailServers;
    std::function<void()> AddMailServer;
    std::function<void()> EditPaypalDefaults;

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void aRefreshExecute() override;
    void aSaveExecute() override;
    void aCancelExecute() override;
    void btnNextClick();
    void btnBackClick();
    // "Load" with the file already chosen: refused above kMaxLogoFileSize before the row is
    // touched.
    void LoadLogo(const QString& fileName);
    void btnClearLogoClick();
    void AddCurrency();
    // Opens the window's help page; a warning when it cannot.
    void btnHelpClick();
    int HelpContext = kOptionsHelpContext;

    // Pages and controls, for the main window and the tests.
    QWidget* tshtCompany = nullptr;
    QWidget* tshtLogo = nullptr;
    QWidget* tshtTax = nullptr;
    QWidget* tshtCurrency = nullptr;
    QWidget* tshtDateFormat = nullptr;
    QWidget* tshtAccounts = nullptr;
    QWidget* tshtEmail = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnSaveClose = nullptr;
    QPushButton* btnHelp = nullptr;
    ui::BoundMemo* dbmLetterhead = nullptr;
    ui::BoundImage* dbiLogo = nullptr;
    ui::BoundRadioGroup* rgTaxType = nullptr;
    ui::BoundRadioGroup* rgTaxInclusive = nullptr;
    QGroupBox* gbTax1 = nullptr;
    QGroupBox* gbTax2 = nullptr;
    ui::DataGrid* grdTax1 = nullptr;
    ui::DataGrid* grdTax2 = nullptr;
    QCheckBox* cbMultiCurr = nullptr;
    QGroupBox* gbForeign = nullptr;
    ui::DataGrid* grdCurrencies = nullptr;
    QLabel* lblRate = nullptr;
    QRadioButton* rbSmtp = nullptr;
    QRadioButton* rbMapi = nullptr;
    QComboBox* cbDefaultServer = nullptr;
    QLabel* lblDefaultServer = nullptr;
    QPushButton* btnPaypal = nullptr;
    QPushButton* btnEditServers = nullptr;
    QPushButton* btnAddServer = nullptr;

    db::Query qCurrencies;
    db::Query qAccounts;
    // The kinds of tax by their stored letter, for the grids' TaxType column.
    db::MemoryTable tTaxTypes;

protected:
    void discardPendingChanges() override;

private:
    void setupCompanyPage();
    void setupTaxPage();
    void setupCurrencyPage();
    void setupAccountsPage();
    void setupEmailPage();
    void showCommandsState();
    void pageChanged(int index);
    void setButtonsState();
    void showTaxGroups();
    void showRateLine();
    void loadMailServers();
    void letterheadPartChanged();
    QStringList letterheadParts() const;
    void saveAll(bool closing);
    void bindCompanyHandlers();

    std::unique_ptr<Ui::TdgOptions> ui_;
    TdmodDocData& docData_;
    TdModMain& main_;
    TdmodClient* client_;
    ui::DataSource* dsrcTax1 = nullptr;
    ui::DataSource* dsrcTax2 = nullptr;
    ui::DataSource* dsrcCurrencies = nullptr;
    // The six boxes as the letterhead was last made from them.
    QStringList parts_;
    bool emailPageShown_ = false;
    int lastPage_ = 0;
};
