// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The record window of customers or vendors: the list beside the pages Main, Contacts,
// Shipping (customers), Accounts and Notes, and a find bar by name or remarks.
#pragma once

#include <functional>
#include <memory>

#include "company/UdgDBFormListBase.h"
#include "records/UdmodRecords.h"

class QLabel;
class QSplitter;
class TdmodRecords;
namespace Ui {
class TdgRecipientsBase;
}
namespace ui {
class BoundCheckBox;
class BoundComboBox;
class BoundEdit;
class BoundRadioGroup;
class LookupComboBox;
} // namespace ui

class TdgRecipientsBase;
// Sets a customers or vendors window's commands before it is shown.
using TRecipientsPrepare = std::function<void(TdgRecipientsBase&)>;

class TdgRecipientsBase : public TdgDBFormListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgRecipientsBase)

public:
    TdgRecipientsBase(TdmodRecords& records, bool vendors, QWidget* parent = nullptr);
    ~TdgRecipientsBase() override;

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void aAddExecute() override;
    void aCancelExecute() override;
    void aSaveExecute() override;
    void aDeleteExecute() override;
    void aRefreshExecute() override;
    void aFindExecute() override;
    void aShowAllExecute() override;

    // For the document window's "..." button: the customers (vendors) window modally at the
    // level with the recipient preselected; the recipient that is current when it closes (the
    // one given when the list is empty).
    static QString EditRecipients(TdmodRecords& records, bool vendors, TDBPerm level,
                                  const QString& recipientID, QWidget* parent = nullptr,
                                  const std::function<void(TdgRecipientsBase&)>& prepare = {});

    bool isVendors() const { return vendors_; }
    // The recipient to be current when the window is shown.
    QString SelectID;

    // Commands of the main window that the window runs: the accounts and sales persons
    // windows, and a quick e-mail to a contact. Read when the window is shown; the button of a
    // command that is not set is disabled, its hint "Not available yet".
    std::function<void()> GoToAccounts;
    std::function<void()> GoToSalesPerson;
    std::function<void(const QString& name, const QString& email)> ComposeEmailTo;

    QWidget* tshtContacts = nullptr;
    QWidget* tshtShipping = nullptr; // customers only
    QWidget* tshtAccounts = nullptr;
    ui::RecordView* rvpShipping = nullptr;

    ui::DataSource* dsrcContacts = nullptr;
    ui::DataGrid* grdContacts = nullptr;
    ui::RecordView* rvpContact = nullptr;
    ui::Action* aAddContact = nullptr;
    ui::Action* aDeleteContact = nullptr;
    ui::Action* aReloadContacts = nullptr;
    ui::Action* aEmailContact = nullptr;

    ui::BoundRadioGroup* rgrpDebtorType = nullptr;
    ui::LookupComboBox* lkupAccount = nullptr;
    ui::BoundComboBox* cbxCreditTerms = nullptr;
    ui::BoundEdit* edtCreditLimit = nullptr;
    ui::LookupComboBox* lkupSalesPerson = nullptr; // customers only
    ui::BoundEdit* edtDiscount = nullptr;
    ui::LookupComboBox* lkupTax = nullptr;
    ui::LookupComboBox* lkupTax2 = nullptr;
    ui::BoundCheckBox* chkTaxOverrides = nullptr;
    QWidget* pnlCurrency = nullptr;
    ui::BoundCheckBox* chkUseFCurr = nullptr;
    ui::LookupComboBox* lkupCurrency = nullptr;

protected:
    // Pending contact edits and cached contacts go with the recipients.
    void discardPendingChanges() override;
    TdmodRecords& records_;

private:
    TListLayout listLayout() const;
    void setupPages();
    void setupContactsPage();
    void setupAccountsPage();
    void contactsPageShown();
    void accountsPageShown();
    void filterContacts();
    void saveContacts(bool restartCaching);
    void applyTaxType();
    void showCommandsState();
    // Pending edits go to the database before the rows are read again.
    void savePending();

    std::unique_ptr<Ui::TdgRecipientsBase> ui_;
    QSplitter* splitContacts_ = nullptr;
    bool vendors_;
    bool contactsChanged_ = false;
    bool contactsShown_ = false;
    QString contactsOf_;
};
