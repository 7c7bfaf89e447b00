// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgRecipientsBase.h"

#include <algorithm>

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include "company/UDBWindowParts.h"
#include "company/UdmodMain2.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guards.h"
#include "platform/ui/LookupComboBox.h"
#include "platform/ui/RecordView.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecords.h"
#include "ui_UdgRecipientsBase.h"

namespace {

// Widths of the list's name and contact columns, in characters.
constexpr int kNameChars = 20;
constexpr int kContactChars = 18;

// Key of the recipients and of the lookup lists; a contact points to its recipient's value through
// MainID.
const QString kID = QStringLiteral("ID");

// Sets the caption on the dataset's field rather than on a control. The datasets belong to
// records_, so the caption outlasts this window.
void label(db::Dataset& d, const char* field, const QString& text)
{
    FieldOf(d, QLatin1String(field)).setLabel(text);
}

} // namespace

// One window serves vendors and customers: vendors_ picks the dataset, captions and lookup lists.
// The constructor only builds and connects; the recipients are queried in FormCreate, and contacts
// and accounts wait until their page is shown. Recipients and contacts are two datasets with one
// Save and one Cancel, and contactsChanged_ tells whether the contacts have a part in it.
TdgRecipientsBase::TdgRecipientsBase(TdmodRecords& records, bool vendors, QWidget* parent)
    : TdgDBFormListBase(records.main2(), parent)
    , records_(records)
    , ui_(std::make_unique<Ui::TdgRecipientsBase>())
    , vendors_(vendors)
{
    setObjectName(vendors ? QStringLiteral("dgVendors") : QStringLiteral("dgCustomers"));
    setWindowTitle(vendors ? tr("Vendors") : tr("Customers"));
    db::Query& set = vendors ? records.qVendors : records.qCustomers;
    label(set, "Name", tr("Name"));
    label(set, "Address", tr("Address"));
    label(set, "ContactName", tr("Main Contact Name"));
    label(set, "Email", tr("Main Email"));
    label(set, "Mobile", tr("Mobile"));
    label(set, "Tel", tr("Tel"));
    label(set, "Fax", tr("Fax"));
    label(set, "TaxRegNo", tr("Tax Reg. No#"));
    label(set, "WebSite", tr("WebSite"));
    label(set, "ShipToName", tr("ShipTo Name"));
    label(set, "ShipToAddress", tr("ShipTo Address"));
    label(set, "ShipToTel", tr("ShipTo Tel"));
    label(set, "ShipToFax", tr("ShipTo Fax"));
    dsrcForm->setDataset(&set);

    grdList->setColumnFields({QStringLiteral("Name"), QStringLiteral("ContactName"),
                              QStringLiteral("Email"), QStringLiteral("Mobile"),
                              QStringLiteral("Tel")});
    // The list has shorter titles than the field labels above: "Contact Name" here, "Main Contact
    // Name" in the record panel.
    grdList->setColumnTitle(QStringLiteral("ContactName"), tr("Contact Name"));
    grdList->setColumnTitle(QStringLiteral("Email"), tr("Email"));
    SetColumnChars(*grdList, {{QStringLiteral("Name"), kNameChars},
                              {QStringLiteral("ContactName"), kContactChars},
                              {QStringLiteral("Email"), 20},
                              {QStringLiteral("Mobile"), 11},
                              {QStringLiteral("Tel"), 11}});
    rvpMain->setFields({QStringLiteral("Name"), QStringLiteral("Address"),
                        QStringLiteral("ContactName"), QStringLiteral("Email"),
                        QStringLiteral("Mobile"), QStringLiteral("Tel"), QStringLiteral("Fax"),
                        QStringLiteral("TaxRegNo"), QStringLiteral("WebSite")});

    // aFindExecute picks its column and kind of search by the position in this list, so a change
    // of order here needs the same change there.
    cbxFind->addItems(
        {tr("Name begins with"), tr("Name contains the word"), tr("Remarks contains the word")});
    cbxFind->setCurrentIndex(0);

    // The pages must be in place before currentChanged is connected, because moving tabs emits it
    // and the handler compares against the page pointers set here.
    setupPages();
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        runCommand([this] {
            if (PageControl1->currentWidget() == tshtContacts)
                contactsPageShown();
            else if (PageControl1->currentWidget() == tshtAccounts)
                accountsPageShown();
        });
    });
    // The contacts follow the current recipient while their page is shown.
    connect(dsrcForm, &ui::DataSource::scrolled, this, [this] {
        if (PageControl1->currentWidget() == tshtContacts)
            runCommand([this] { filterContacts(); });
    });
    // A signal that names a field is passed over: an edit of one field does not change which
    // recipient is current.
    connect(dsrcForm, &ui::DataSource::dataChanged, this, [this](const db::Field* f) {
        if (!f && PageControl1->currentWidget() == tshtContacts)
            runCommand([this] { filterContacts(); });
    });
}

// Shows the window and gives back the ID of the row current at the end, so the caller can take
// over the user's choice. With no open or filled list it returns the ID it was given.
QString TdgRecipientsBase::EditRecipients(TdmodRecords& records, bool vendors, TDBPerm level,
                                          const QString& recipientID, QWidget* parent,
                                          const std::function<void(TdgRecipientsBase&)>& prepare)
{
    TdgRecipientsBase w(records, vendors, parent);
    w.SelectID = recipientID;
    // Runs before the window is shown, so callbacks such as GoToAccounts are set by the time
    // FormShow enables their buttons.
    if (prepare)
        prepare(w);
    w.ShowWithPermission(level);
    const db::Dataset& d = *w.dsrcForm->dataset();
    return d.isActive() && !d.isEmpty() ? d.value(kID).toString() : recipientID;
}

// Child widgets are deleted by the base destructor, after the members of this class are gone.
// Signals sent during that would run handlers that use those members, so they are cut off first.
TdgRecipientsBase::~TdgRecipientsBase()
{
    disconnect(dsrcContacts, nullptr, this, nullptr);
    disconnect(PageControl1, nullptr, this, nullptr);
}

void TdgRecipientsBase::setupPages()
{
    // The form is built in a temporary holder, and its pages are then moved into the tab control
    // inherited from the base.
    auto* layoutHolder = new QWidget(this);
    ui_->setupUi(layoutHolder);
    tshtContacts = ui_->tshtContacts;
    tshtAccounts = ui_->tshtAccounts;
    // For vendors both pointers stay unset, and later code tests them before use.
    if (!vendors_) {
        tshtShipping = ui_->tshtShipping;
        rvpShipping = ui_->rvpShipping;
    }
    // Pages in their order: Main, Contacts, Shipping (customers), Accounts, Notes.
    PageControl1->removeTab(PageControl1->indexOf(tshtNotes));
    for (QWidget* page : {tshtContacts, tshtShipping, tshtAccounts}) {
        if (!page)
            continue;
        // The title has to be read while the page is still in its old tab control.
        const QString title = ui_->pgcPages->tabText(ui_->pgcPages->indexOf(page));
        ui_->pgcPages->removeTab(ui_->pgcPages->indexOf(page));
        PageControl1->addTab(page, title);
    }
    // Notes was taken out above so that it can be added again as the last page.
    PageControl1->addTab(tshtNotes, tr("Notes"));
    // What is left of the layout (the vendors' shipping page) goes with its holder.
    delete layoutHolder;
    // From here on ui_ may be used only for widgets on the moved pages: pgcPages and, for vendors,
    // the shipping page were deleted with the holder.
    ui::BindControls(tshtAccounts, dsrcForm);
    setupContactsPage();
    if (rvpShipping) {
        rvpShipping->setDataSource(dsrcForm);
        rvpShipping->setFields({QStringLiteral("ShipToName"), QStringLiteral("ShipToAddress"),
                                QStringLiteral("ShipToTel"), QStringLiteral("ShipToFax")});
    }
    setupAccountsPage();
}

// The grid and the record panel share dsrcContacts, so the panel shows the contact selected in the
// grid. The table itself is opened later, by contactsPageShown.
void TdgRecipientsBase::setupContactsPage()
{
    db::Table& contacts = records_.tContacts;
    label(contacts, "Salutation", tr("Sal"));
    label(contacts, "Name", tr("Name"));
    label(contacts, "Position", tr("Position"));
    label(contacts, "TelExt", tr("TelExt"));
    label(contacts, "Mobile", tr("Mobile"));
    label(contacts, "Email", tr("Email"));
    label(contacts, "Fax", tr("Fax"));
    label(contacts, "Notes", tr("Notes"));

    // The button takes its text, icon and enabled state from the action, so other code switches
    // only the action. The window owns the action.
    const auto contactAction = [this](QToolButton* button, const char* name, const QString& caption,
                                      const QString& hint, const char* icon) {
        auto* a = new ui::Action(caption, hint, this);
        a->setObjectName(QLatin1String(name));
        a->setThemeIcon(QLatin1String(icon));
        button->setDefaultAction(a);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        return a;
    };
    aAddContact = contactAction(ui_->btnAddContact, "aAddContact", tr("Add"),
                                tr("Add a new contact"), "list-add");
    connect(aAddContact, &QAction::triggered, this, [this] {
        runCommand([this] {
            // Opens the table if needed and filters it to the current recipient before the new row
            // is appended.
            contactsPageShown();
            records_.tContacts.append();
            rvpContact->focusFirstEditor();
        });
    });
    aDeleteContact = contactAction(ui_->btnDeleteContact, "aDeleteContact", tr("Delete"),
                                   tr("Delete the selected contact"), "list-remove");
    connect(aDeleteContact, &QAction::triggered, this, [this] {
        runCommand([this] {
            db::Table& c = records_.tContacts;
            if (!c.isActive() || c.isEmpty())
                return;
            if (!dsrcContacts->prompt().confirm(tr("Delete the selected contact")))
                return;
            c.remove();
            contactsChanged_ = true;
            // With cached updates the removal waits for Save, so Save and Cancel must become
            // available. Without them there is nothing left to save.
            if (c.cachedUpdates()) {
                aSave->setEnabled(true);
                aCancel->setEnabled(true);
            }
        });
    });
    aReloadContacts =
        contactAction(ui_->btnReloadContacts, "aReloadContacts", tr("Reload"),
                      tr("Reload the contact list from the database"), "view-refresh");
    connect(aReloadContacts, &QAction::triggered, this, [this] {
        runCommand([this] {
            db::Table& c = records_.tContacts;
            // Not done while cached changes wait, so a reload does not put them at risk.
            if (c.isActive() && !c.hasPendingUpdates()) {
                PostIfEditing(c);
                c.refresh();
            }
        });
    });
    aEmailContact = contactAction(ui_->btnEmailContact, "aEmailContact", tr("E-mail"),
                                  tr("Send a quick email to the selected contact"), "mail-send");
    connect(aEmailContact, &QAction::triggered, this, [this] {
        runCommand([this] {
            db::Table& c = records_.tContacts;
            // ComposeEmailTo is an optional callback; calling an empty std::function would throw.
            if (ComposeEmailTo && c.isActive() && !c.isEmpty())
                ComposeEmailTo(c.value(QStringLiteral("Name")).toString(),
                               c.value(QStringLiteral("Email")).toString());
        });
    });

    dsrcContacts = new ui::DataSource(this);
    dsrcContacts->setObjectName(QStringLiteral("dsrcContacts"));
    ConnectToProgram(*dsrcContacts, data_);
    dsrcContacts->setDataset(&contacts);
    splitContacts_ = ui_->splitContacts;
    grdContacts = ui_->grdContacts;
    // The grid is for choosing a row; editing is done in the panel.
    grdContacts->setReadOnly(true);
    grdContacts->setRowSelect(true);
    grdContacts->setDataSource(dsrcContacts);
    grdContacts->setColumnFields({QStringLiteral("Salutation"), QStringLiteral("Name"),
                                  QStringLiteral("Position"), QStringLiteral("Email"),
                                  QStringLiteral("Mobile"), QStringLiteral("TelExt")});
    rvpContact = ui_->rvpContact;
    rvpContact->setDataSource(dsrcContacts);
    rvpContact->setFields({QStringLiteral("Salutation"), QStringLiteral("Name"),
                           QStringLiteral("Position"), QStringLiteral("TelExt"),
                           QStringLiteral("Mobile"), QStringLiteral("Email"), QStringLiteral("Fax"),
                           QStringLiteral("Notes")});
    rvpContact->setPickList(QStringLiteral("Salutation"),
                            {QStringLiteral("Mr"), QStringLiteral("Ms"), QStringLiteral("Mrs"),
                             QStringLiteral("Miss"), QStringLiteral("Dr"), QStringLiteral("Master"),
                             QStringLiteral("Mdm"), QStringLiteral("Sir")},
                            true);
    // Extra width is shared 3 to 2 between list and panel; the first sizes come from
    // contactsPageShown.
    splitContacts_->setStretchFactor(0, 3);
    splitContacts_->setStretchFactor(1, 2);
    // Editing a contact is a change the window saves.
    connect(dsrcContacts, &ui::DataSource::stateChanged, this, [this] {
        if (!dsrcContacts->isEditing())
            return;
        // Set as soon as an edit begins, before a value differs. savePending and saveContacts go
        // by this flag.
        contactsChanged_ = true;
        aSave->setEnabled(true);
        aCancel->setEnabled(true);
    });
}

// Only binds the lists to their controls; accountsPageShown opens most of them and FormCreate the
// currencies.
void TdgRecipientsBase::setupAccountsPage()
{
    TdmodDocData& doc = records_.docData();
    // Takes a pointer to the callback, not a copy, because the callback is normally assigned after
    // the constructor has run. It is therefore tested at each click.
    const auto withButton = [this](ui::LookupComboBox* lookup, std::function<void()>* command) {
        lookup->setButtonVisible(true);
        lookup->button()->setText(QStringLiteral("..."));
        connect(lookup, &ui::LookupComboBox::buttonClicked, this, [this, lookup, command] {
            runCommand([this, lookup, command] {
                if (*command)
                    (*command)();
                // The list may have changed meanwhile.
                if (lookup->listDataset() && lookup->listDataset()->isActive())
                    lookup->listDataset()->refresh();
            });
        });
    };
    rgrpDebtorType = ui_->rgrpDebtorType;
    // The stored value means the same for both kinds, true for trade and false for other; only the
    // wording differs.
    rgrpDebtorType->setItems({{vendors_ ? tr("Trade Creditor") : tr("Trade Debtor"), true},
                              {vendors_ ? tr("Other Creditor") : tr("Other Debtor"), false}});

    lkupAccount = ui_->lkupAccount;
    lkupAccount->setListDataset(&records_.qAccounts);
    lkupAccount->setListFields(kID, {QStringLiteral("Name"), kID});
    withButton(lkupAccount, &GoToAccounts);

    cbxCreditTerms = ui_->cbxCreditTerms;
    // The value kept is the number of days: "30 days" gives 30 and "Cash" gives 0.
    QList<ui::ValueItem> terms{{tr("Cash"), 0}};
    for (int days : {7, 10, 14, 30, 45, 60, 90, 120, 150, 180})
        terms.append({tr("%1 days").arg(days), days});
    cbxCreditTerms->setItems(terms);
    edtCreditLimit = ui_->edtCreditLimit;

    if (vendors_) {
        // removeRow deletes the control with its label, so ui_->lkupSalesPerson must not be used
        // for vendors after this; the member lkupSalesPerson stays unset.
        ui_->layAccounts->removeRow(ui_->lkupSalesPerson);
    } else {
        lkupSalesPerson = ui_->lkupSalesPerson;
        lkupSalesPerson->setListDataset(&records_.qSalesPersons);
        lkupSalesPerson->setListFields(kID, {QStringLiteral("Name")});
        withButton(lkupSalesPerson, &GoToSalesPerson);
    }
    edtDiscount = ui_->edtDiscount;

    const QStringList taxColumns{QStringLiteral("Description"), QStringLiteral("TaxCode"),
                                 QStringLiteral("TaxRate")};
    lkupTax = ui_->lkupTax;
    lkupTax->setListDataset(vendors_ ? &doc.Tax1PLkupcds : &doc.Tax1SLkupcds);
    lkupTax->setListFields(kID, taxColumns);
    lkupTax2 = ui_->lkupTax2;
    lkupTax2->setListDataset(vendors_ ? &doc.Tax2PLkupcds : &doc.Tax2SLkupcds);
    lkupTax2->setListFields(kID, taxColumns);
    chkTaxOverrides = ui_->chkTaxOverrides;
    chkTaxOverrides->setText(vendors_ ? tr("Tax Overirdes Inventory")
                                      : tr("Tax Overrides Inventory"));

    pnlCurrency = ui_->pnlCurrency;
    chkUseFCurr = ui_->chkUseFCurr;
    chkUseFCurr->setText(vendors_ ? tr("Purchase In Foreign Currency")
                                  : tr("Bill In Foreign Currency"));
    lkupCurrency = ui_->lkupCurrency;
    lkupCurrency->setListDataset(&records_.qCurrencies);
    lkupCurrency->setListFields(
        kID, {QStringLiteral("Code"), QStringLiteral("CurrName"), QStringLiteral("Symbol")},
        {tr("Code"), tr("Currency Name"), tr("Symbol")});
    // The currency is chosen only for a recipient billed in a foreign currency.
    lkupCurrency->setBeforeDropDown([this] {
        // Checked at each drop-down, so it follows the UseFCurr value of the record current at
        // that moment. With no open dataset or no row the answer is no.
        const bool foreign = dataset() && dataset()->isActive() && !dataset()->isEmpty() &&
                             dataset()->value(QStringLiteral("UseFCurr")).toBool();
        lkupCurrency->setReadOnly(!foreign);
        return foreign;
    });
}

// Type 0 hides all three controls, type 1 shows the first tax and the override box, and type 2 or
// more shows the second tax as well.
void TdgRecipientsBase::applyTaxType()
{
    const int taxType = data_.CurrentCompany.TaxTypeID;
    const auto show = [this](QWidget* w, bool on) {
        w->setVisible(on);
        // The caption is a separate widget and would stay behind if only the control were hidden;
        // a row may have none.
        if (QWidget* l = ui_->layAccounts->labelForField(w))
            l->setVisible(on);
    };
    show(lkupTax, taxType >= 1);
    show(chkTaxOverrides, taxType >= 1);
    show(lkupTax2, taxType >= 2);
}

void TdgRecipientsBase::FormCreate()
{
    db::Query& set = vendors_ ? records_.qVendors : records_.qCustomers;
    // A list left narrowed by a find in an earlier window shows all its rows again.
    if (!set.isActive() || records_.HasCriteria(set))
        records_.SetRecipientCriteria(set, {}, TFindKind::BeginsWith, {});
    // Set before the base call, so code that runs in it already finds the right recipients.
    records_.CurrentRecipients = &set;
    TdgDBFormListBase::FormCreate();
    // The company record must be open before MultiCurrEnabled is read from it.
    if (!data_.qCompany.isActive())
        records_.OpenCompany();
    const bool multiCurrency = records_.CompanyValue(QStringLiteral("MultiCurrEnabled")).toBool();
    // The currency list is loaded only when the panel that uses it is visible.
    pnlCurrency->setVisible(multiCurrency);
    if (multiCurrency)
        TdmodMain2::OpenOrRefresh(records_.qCurrencies, false);
    applyTaxType();
}

TListLayout TdgRecipientsBase::listLayout() const
{
    // Until the user sets its width, the list shows the name and the contact in full.
    const int both = grdList->columnWidth(0) + grdList->columnWidth(1) +
                     grdList->verticalHeader()->sizeHint().width() + 2 * grdList->frameWidth() +
                     grdList->verticalScrollBar()->sizeHint().width();
    // The sum takes in the row header, the frame on both sides and the scroll bar. Columns of 150
    // and 130 with 20, 2 and 16 for the rest give 318; a sum of 180 is raised to 208.
    const int width = std::max(208, both);
    // Vendors and customers have their own keys, so a width set in one window does not alter the
    // other. FormShow and FormClose both use this result, so the same keys are read and written.
    return vendors_ ? TListLayout{QStringLiteral("Vendor_LPanelWidth"), width,
                                  QStringLiteral("VendorForm")}
                    : TListLayout{QStringLiteral("Customer_LPanelWidth"), width,
                                  QStringLiteral("CustomerForm")};
}

void TdgRecipientsBase::FormShow()
{
    TdgDBFormListBase::FormShow();
    records_.RestoreListLayout(*this, listLayout());
    // The new showing starts with no contact changes of its own.
    contactsChanged_ = false;
    records_.CurrentRecipients = dataset();
    // Contacts may be changed by those who may change the recipient.
    dsrcContacts->setAutoEdit(dsrcForm->autoEdit());
    for (ui::Action* a : {aAddContact, aDeleteContact})
        a->setEnabled(dsrcForm->autoEdit());
    // Goes to the requested recipient before the navigation state is worked out from the current
    // row. The result of the search is not used, so an ID that is not found gives no message.
    if (!SelectID.isEmpty() && dataset()->isActive())
        dataset()->locate({kID}, {SelectID});
    showCommandsState();
    UpdateNavigation();
}

// A command is available only if its callback was set; otherwise its button is disabled with a
// hint that says so.
void TdgRecipientsBase::showCommandsState()
{
    const QString notYet = tr("Not available yet");
    const auto show = [&](ui::LookupComboBox* lookup, bool available, const QString& hint) {
        // Vendors have no sales person lookup.
        if (!lookup)
            return;
        lookup->button()->setEnabled(available);
        lookup->button()->setToolTip(available ? hint : notYet);
    };
    show(lkupAccount, bool(GoToAccounts), tr("Add or edit accounts"));
    show(lkupSalesPerson, bool(GoToSalesPerson), tr("Add or edit sales persons"));
    aEmailContact->setEnabled(bool(ComposeEmailTo));
    aEmailContact->setHint(ComposeEmailTo ? tr("Send a quick email to the selected contact")
                                          : notYet);
}

void TdgRecipientsBase::contactsPageShown()
{
    db::Table& c = records_.tContacts;
    // Done once per showing of the window; FormClose resets the flag.
    if (!contactsShown_) {
        contactsShown_ = true;
        // The splitter has its real width only once the page is on screen, so the sizes are set
        // here and not in the constructor.
        const int total = splitContacts_->width();
        // The list gets 11/20 and the panel the remainder, so nothing is lost to integer division:
        // 1000 gives 550 and 450, 333 gives 183 and 150.
        splitContacts_->setSizes({total * 11 / 20, total - total * 11 / 20});
        if (!c.isActive())
            data_.OpenDataSet(c);
        // On a server, contact edits wait in the cache for Save as the recipients' do.
        if (data_.CachedUpdates && !c.cachedUpdates())
            c.beginCachedUpdates();
    }
    // Needed at each visit, since the recipient may have changed while another page was in front.
    filterContacts();
}

// Limits the contacts table to those whose MainID is the current recipient's ID. contactsOf_
// remembers for whom the filter was last set.
void TdgRecipientsBase::filterContacts()
{
    db::Table& c = records_.tContacts;
    if (!c.isActive())
        return;
    // A first recipient still being entered can leave the dataset empty but editing; its ID
    // already counts.
    const bool hasRow = dataset()->isActive() && (!dataset()->isEmpty() || dataset()->isEditing());
    const QString id = hasRow ? dataset()->value(kID).toString() : QString();
    // Several signals can arrive for one recipient; this spares the grid a needless rebuild.
    if (id == contactsOf_ && c.isFiltered())
        return;
    contactsOf_ = id;
    // The ID is captured by value, so the filter does not depend on the recipients dataset while
    // it runs through the contacts.
    c.onFilterRecord = [id](db::Dataset& d) {
        return d.value(QStringLiteral("MainID")).toString() == id;
    };
    // Switched off and on again so that a table already filtered goes through its rows with the
    // new function.
    c.setFiltered(false);
    c.setFiltered(true);
    // The grid and the panel take the new set of rows as a whole.
    dsrcContacts->setDataset(nullptr);
    dsrcContacts->setDataset(&c);
}

// Runs at each visit to the page, which brings in accounts or sales persons edited elsewhere.
void TdgRecipientsBase::accountsPageShown()
{
    ui::WaitCursor wait;
    TdmodMain2::OpenOrRefresh(records_.qAccounts, false);
    // With tax type 0 applyTaxType hides the tax controls, so their lists are not needed.
    if (data_.CurrentCompany.TaxTypeID > 0)
        records_.docData().OpenTaxLists();
    if (!vendors_)
        TdmodMain2::OpenOrRefresh(records_.qSalesPersons, false);
}

// Save passes true to go on caching with the filter back in place; FormClose passes false because
// the table is about to be let go.
void TdgRecipientsBase::saveContacts(bool restartCaching)
{
    db::Table& c = records_.tContacts;
    if (!c.isActive())
        return;
    // The order matters: text still in an editor goes to the row, the row is posted, and only then
    // is the cache saved. Otherwise the last edit would be left out.
    dsrcContacts->commitControls();
    PostIfEditing(c, true);
    // Without cached updates the post above was already the save.
    if (contactsChanged_ && c.cachedUpdates()) {
        // The cache may hold changes to contacts of several recipients while the filter shows
        // those of one, so the filter is lifted for the save.
        c.setFiltered(false);
        data_.SaveDataSet(c, restartCaching, true);
        if (restartCaching)
            c.setFiltered(true);
    }
}

void TdgRecipientsBase::aAddExecute()
{
    RequirePermission(effectivePermissions(), dpmAdd);
    // Adding moves to another recipient and so changes the contact filter; an open contact edit is
    // finished first.
    PostIfEditing(records_.tContacts);
    TdgDBFormListBase::aAddExecute();
}

void TdgRecipientsBase::aSaveExecute()
{
    // The recipient is saved before the contacts, so a new one is stored ahead of the contacts
    // that refer to its ID.
    TdgDBFormListBase::aSaveExecute();
    saveContacts(true);
    // Reached only if both saves succeed; after an exception the flag still marks the contacts as
    // unsaved.
    contactsChanged_ = false;
    aSave->setEnabled(false);
    aCancel->setEnabled(false);
}

void TdgRecipientsBase::aCancelExecute()
{
    db::Table& c = records_.tContacts;
    // Cancel works in two steps: an open contact edit is dropped first, and the recipient's
    // changes are left for another Cancel.
    if (c.isActive() && c.isEditing()) {
        c.cancel();
        // Stays available only while the recipient or the contact cache still has something to
        // cancel.
        aCancel->setEnabled(dataset()->isEditing() || HasPendingChanges(dataset()) ||
                            c.hasPendingUpdates());
        return;
    }
    TdgDBFormListBase::aCancelExecute();
}

void TdgRecipientsBase::discardPendingChanges()
{
    db::Table& c = records_.tContacts;
    if (c.isActive()) {
        // An edit in progress is not in the cache yet, so it is cancelled separately before the
        // cached changes.
        if (c.isEditing())
            c.cancel();
        if (c.cachedUpdates())
            c.cancelUpdates();
    }
    contactsChanged_ = false;
    TdgDBFormListBase::discardPendingChanges();
}

void TdgRecipientsBase::aDeleteExecute()
{
    TdgDBFormListBase::aDeleteExecute();
    db::Dataset& d = *dataset();
    if (!d.isActive() || d.isEmpty())
        return;
    if (!dsrcForm->prompt().confirm(vendors_ ? tr("Delete the selected Vendor record ?")
                                             : tr("Delete the selected Customer record ?")))
        return;
    records_.DeleteRecipient(d);
    // Forgetting the last ID lets filterContacts set the filter anew for the recipient that is now
    // current. If another page is in front, this happens at the next visit to the contacts.
    contactsOf_.clear();
    if (PageControl1->currentWidget() == tshtContacts)
        filterContacts();
    ShowRecordCount();
    UpdateNavigation();
}

void TdgRecipientsBase::aRefreshExecute()
{
    TdgDBFormListBase::aRefreshExecute();
    db::Table& c = records_.tContacts;
    // Contacts with unsaved changes are left as they are, whatever the recipients do.
    if (c.isActive() && !c.hasPendingUpdates() && !c.isEditing())
        c.refresh();
    for (db::Dataset* list : {static_cast<db::Dataset*>(&records_.qAccounts),
                              static_cast<db::Dataset*>(&records_.qSalesPersons)})
        if (list->isActive())
            list->refresh();
}

// Called before the criteria change, because a new query replaces the rows. The controls are
// committed first so that the test sees text still in an editor.
void TdgRecipientsBase::savePending()
{
    dsrcForm->commitControls();
    if (dataset()->isEditing() || HasPendingChanges(dataset()) || contactsChanged_)
        aSaveExecute();
}

void TdgRecipientsBase::aFindExecute()
{
    savePending();
    // One column for each item of cbxFind, in the same order: item 2 searches Remarks for the
    // word, and only item 0 matches the beginning.
    static const QString columns[] = {QStringLiteral("Name"), QStringLiteral("Name"),
                                      QStringLiteral("Remarks")};
    // A box with no selection gives -1, which becomes 0, a search by the beginning of the name.
    const int choice = std::clamp(cbxFind->currentIndex(), 0, 2);
    {
        ui::WaitCursor wait;
        // The cast holds because the constructor attaches either qVendors or qCustomers, both of
        // type db::Query.
        records_.SetRecipientCriteria(*static_cast<db::Query*>(dataset()), columns[choice],
                                      choice == 0 ? TFindKind::BeginsWith : TFindKind::Contains,
                                      edtFind->text());
    }
    TdgDBFormListBase::aFindExecute();
    ShowRecordCount();
    UpdateNavigation();
}

void TdgRecipientsBase::aShowAllExecute()
{
    savePending();
    {
        ui::WaitCursor wait;
        // Empty column and text lift the find, the same call FormCreate makes for a list left
        // narrowed.
        records_.SetRecipientCriteria(*static_cast<db::Query*>(dataset()), {},
                                      TFindKind::BeginsWith, {});
    }
    TdgDBFormListBase::aShowAllExecute();
    UpdateNavigation();
}

void TdgRecipientsBase::FormClose()
{
    TdgDBFormListBase::FormClose();
    records_.SaveListLayout(*this, listLayout());
    // Must come before the clean-up below, which closes the table only when no changes are left in
    // it.
    saveContacts(false);
    db::Table& c = records_.tContacts;
    if (c.isActive()) {
        // The table belongs to records_ and outlives this window; a filter left on would hide
        // contacts from whatever uses it next.
        c.setFiltered(false);
        c.onFilterRecord = nullptr;
        // Changes still waiting keep the table open, since closing it would drop the cache that
        // holds them.
        if (c.cachedUpdates() && !c.hasPendingUpdates())
            c.close();
    }
    // With both reset, a window shown again opens and filters the contacts afresh.
    contactsShown_ = false;
    contactsOf_.clear();
}
