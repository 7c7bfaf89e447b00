// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgDocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "company/UDBWindowParts.h"
#include "company/UServices.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guards.h"
#include "platform/ui/LookupComboBox.h"
#include "platform/ui/Prompt.h"
#include "records/UDocOperations.h"
#include "records/UDocTools.h"
#include "records/UDocument.h"
#include "records/UStock.h"
#include "records/UdgAccounts.h"
#include "records/UdgComments.h"
#include "records/UdgCustomers.h"
#include "records/UdgInventoryList.h"
#include "records/UdgJobs.h"
#include "records/UdgRcptsPymtsBase.h"
#include "records/UdgRecipientsBase.h"
#include "records/UdgSalesPerson.h"
#include "records/UdgUnitMeasure.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecordLists.h"
#include "records/UdmodRecords.h"
#include "ui_UdgDocument.h"

namespace {

const QString kID = QStringLiteral("ID");
const QString kCustomerID = QStringLiteral("CustomerID");

// Treats a value as blank when it is invalid, null or made of spaces alone, so a customer ID of "
// " counts as not chosen. A number 0 turns into the text "0" and is not blank. SaveAction,
// FormClose and the discard path use this one test, so they agree on when a recipient is absent.
bool isEmptyText(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

// Builds the window in a fixed order: the base controls are tied to the header table, the form's
// panels are moved into the window, fields are bound, member pointers are filled and then the
// controls are wired. prepareControls uses the pointers that takeControls sets, so these two
// cannot change places, and the tools come after both. Nothing here depends on the document type
// or the user's rights; FormShow handles those.
TdgDocument::TdgDocument(TdmodDocData& docs, QWidget* parent)
    : TdgDBBase(docs.main2(), parent)
    , docs_(docs)
    , save_(docs)
    , ui_(std::make_unique<Ui::TdgDocument>())
{
    setObjectName(QStringLiteral("dgDocument"));
    dsrcForm->setDataset(&docs_.tDocMain);
    dsrcLines = new ui::DataSource(this);
    dsrcLines->setObjectName(QStringLiteral("dsrcLines"));
    ConnectToProgram(*dsrcLines, docs_.main2());
    dsrcLines->setDataset(&docs_.tDocDet);
    // A line going into edit state turns Save and Cancel on. This handler does not turn them off
    // again: that is left to a successful save, a refresh or a discard, so leaving one line cannot
    // hide unsaved work in another.
    connect(dsrcLines, &ui::DataSource::stateChanged, this, [this] {
        if (dsrcLines->isEditing()) {
            aSave->setEnabled(true);
            aCancel->setEnabled(true);
        }
    });
    // A notification without a field concerns the rows rather than one value. Changes waiting in
    // the lines cache then mean there is something to save although no line is being edited at
    // that moment.
    connect(dsrcLines, &ui::DataSource::dataChanged, this, [this](const db::Field* field) {
        if (!field && HasPendingChanges(&docs_.tDocDet)) {
            aSave->setEnabled(true);
            aCancel->setEnabled(true);
        }
    });

    for (ui::Action* a : {aEdit, aDelete, aFirst, aPrior, aNext, aLast})
        a->setVisible(false);
    aAdd->setToolTip(tr("Save updates and add a new document"));

    // The form holds three panels: the output bar goes between the toolbar and the pages, the
    // main panel fills the Main page and the last one is the page "More".
    auto* form = new QWidget(this);
    ui_->setupUi(form);
    form->hide();
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, ui_->pnlOutput);
    auto* mainPage = new QVBoxLayout(tshtMain);
    mainPage->setContentsMargins(0, 0, 0, 0);
    mainPage->addWidget(ui_->pnlMainPage);
    tshtMore = ui_->tshtMore;
    PageControl1->insertTab(1, tshtMore, tr("&More"));
    // Adding the panels to the window's layouts and tabs gave them new parents, so deleting the
    // form takes away just the empty shell. Deleting it before the panels have moved would destroy
    // the controls that the member pointers refer to.
    form->deleteLater();
    bindControls();
    takeControls();
    prepareControls();
    Tools = new TDocumentTools(*this, docs_);
    // Room for a dozen lines under the header, within the screen; a saved size comes later.
    QSize size = sizeHint().expandedTo(QSize(980, 720));
    // The limit is 95 percent of the usable screen. With 1024 by 768 pixels available it is 973 by
    // 730, so the minimum width of 980 is cut to 973 while a height of 720 still fits.
    if (const QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.95);
    resize(size);
}

TdgDocument::~TdgDocument()
{
    // The tools watch this window's events, and the dialog's own destructor still sends some
    // (it hides the window) after this part of it is gone.
    delete Tools;
    // Other methods test Tools before calling it, so it is cleared as well as deleted.
    Tools = nullptr;
}

// Walks the two panels and reads the "dataField" property that the form gives its controls. A
// control without the property is skipped, and so is one whose class is not among the five tried
// here. To bind a new control, set the property in the form; a new kind of bound control also
// needs its own branch here.
void TdgDocument::bindControls()
{
    // Every control of the form that names a field shows that field of the header.
    for (QWidget* w : {ui_->pnlMainPage, ui_->tshtMore}) {
        for (QWidget* c : w->findChildren<QWidget*>()) {
            const QString field = c->property("dataField").toString();
            if (field.isEmpty())
                continue;
            if (auto* e = qobject_cast<ui::BoundEdit*>(c)) {
                e->setDataSource(dsrcForm);
                e->setDataField(field);
            } else if (auto* m = qobject_cast<ui::BoundMemo*>(c)) {
                m->setDataSource(dsrcForm);
                m->setDataField(field);
            } else if (auto* b = qobject_cast<ui::BoundComboBox*>(c)) {
                b->setDataSource(dsrcForm);
                b->setDataField(field);
            } else if (auto* d = qobject_cast<ui::BoundDateEdit*>(c)) {
                d->setDataSource(dsrcForm);
                d->setDataField(field);
            } else if (auto* l = qobject_cast<ui::LookupComboBox*>(c)) {
                l->setDataSource(dsrcForm);
                l->setDataField(field);
            }
        }
    }
}

// Copies the form's control pointers into members, which do not own them: the controls belong to
// their parent widgets. Controls without a member, such as lblContacts, are reached through ui_. A
// control that is added as a member must be assigned here before prepareControls runs.
void TdgDocument::takeControls()
{
    Ui::TdgDocument& f = *ui_;
    cbxdocLayout = f.cbxdocLayout;
    btnPreview = f.btnPreview;
    btnPrint = f.btnPrint;
    btnEmail = f.btnEmail;
    btnOptionsLayouts = f.btnOptionsLayouts;
    chkSaveFormSize = f.chkSaveFormSize;
    lblRecipient = f.lblRecipient;
    lkupRecipients = f.lkupRecipients;
    dbeAttnTo = f.dbeAttnTo;
    btnAttnTo = f.btnAttnTo;
    lkupContacts = f.lkupContacts;
    dbeDescription = f.dbeDescription;
    pnlCurrency = f.pnlCurrency;
    dbeCurrCode = f.dbeCurrCode;
    dbeCurrXRate = f.dbeCurrXRate;
    pnlShipTo = f.pnlShipTo;
    dbeShipToName = f.dbeShipToName;
    dbmShipToAddress = f.dbmShipToAddress;
    dbeShipToAttnTo = f.dbeShipToAttnTo;
    dbeShipToTel = f.dbeShipToTel;
    btnShipTo = f.btnShipTo;
    dbeDocNo = f.dbeDocNo;
    btnDocNo = f.btnDocNo;
    dbdDocDate = f.dbdDocDate;
    dbeCustRef = f.dbeCustRef;
    dbeOwnRef = f.dbeOwnRef;
    lblCustRef = f.lblCustRef;
    lblDocDate = f.lblDocDate;
    lblOwnRef = f.lblOwnRef;
    lblSalesPerson = f.lblSalesPerson;
    lkupSalesPerson = f.lkupSalesPerson;
    lblJobCode = f.lblJobCode;
    lkupJobs = f.lkupJobs;
    pnlBodyTools = f.pnlBodyTools;
    chkAutoSerialNo = f.chkAutoSerialNo;
    grdLines = f.grdLines;
    lblComments = f.lblComments;
    lkupComments = f.lkupComments;
    dbmSummaryText = f.dbmSummaryText;
    lblStatus = f.lblStatus;
    cbxStatus = f.cbxStatus;
    cbxDeliveryStatus = f.cbxDeliveryStatus;
    lblTotBefTax = f.lblTotBefTax;
    lblTotTax = f.lblTotTax;
    lblTotTax2 = f.lblTotTax2;
    lblTotAftTax = f.lblTotAftTax;
    lblTotReceived = f.lblTotReceived;
    lblBalanceDue = f.lblBalanceDue;
    dbeTotBefTax = f.dbeTotBefTax;
    dbeTotTax = f.dbeTotTax;
    dbeTotTax2 = f.dbeTotTax2;
    dbeTotAftTax = f.dbeTotAftTax;
    dbeTotReceived = f.dbeTotReceived;
    dbeBalanceDue = f.dbeBalanceDue;
    btnAmountPaid = f.btnAmountPaid;
    lblAccount = f.lblAccount;
    lkupAccounts = f.lkupAccounts;
    lblHMemo1 = f.lblHMemo1;
    dbmHMemo1 = f.dbmHMemo1;
    lblHMemo2 = f.lblHMemo2;
    dbmHMemo2 = f.dbmHMemo2;
    lblFMemo1 = f.lblFMemo1;
    dbmFMemo1 = f.dbmFMemo1;
    lblFMemo2 = f.lblFMemo2;
    dbmFMemo2 = f.dbmFMemo2;
    dbmRemarksMore = f.dbmRemarksMore;
    dbmDeliveryLog = f.dbmDeliveryLog;
}

// Does the wiring that is needed once per window. What varies with the document type, the rights
// or the company is set in FormShow and the Apply methods, because one window can go on to a
// further document through Add.
void TdgDocument::prepareControls()
{
    // Output bar.
    cbxdocLayout->addItem(tr("Standard (Basic)"));
    cbxdocLayout->setEnabled(false);
    btnPreview->setIcon(QIcon::fromTheme(QStringLiteral("document-print-preview")));
    btnPrint->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    btnEmail->setIcon(QIcon::fromTheme(QStringLiteral("mail-send")));
    btnOptionsLayouts->setIcon(QIcon::fromTheme(QStringLiteral("preferences-other")));
    // The handler is read from Output at the moment of the click, not now, so a caller may assign
    // it after the window is constructed. The same holds for the commands wired further down
    // inside lambdas.
    connect(btnPreview, &QPushButton::clicked, this,
            [this] { runOutput(Output.PreviewDocument, QStringLiteral("preview")); });
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { runOutput(Output.PrintDocument, QStringLiteral("print")); });
    connect(btnEmail, &QPushButton::clicked, this,
            [this] { runOutput(Output.EmailDocument, QStringLiteral("email")); });
    connect(btnOptionsLayouts, &QPushButton::clicked, this,
            [this] { runCommand([this] { OptionsLayoutsClick(); }); });

    // Header.
    lblRecipient->setBuddy(lkupRecipients->comboBox());
    ui_->lblContacts->setBuddy(lkupContacts->comboBox());
    lblSalesPerson->setBuddy(lkupSalesPerson->comboBox());
    lblJobCode->setBuddy(lkupJobs->comboBox());
    lblComments->setBuddy(lkupComments->comboBox());
    lblAccount->setBuddy(lkupAccounts->comboBox());
    lkupContacts->setButtonVisible(false);
    for (ui::LookupComboBox* l :
         {lkupRecipients, lkupSalesPerson, lkupJobs, lkupComments, lkupAccounts})
        l->setButtonVisible(true);
    for (ui::BoundEdit* e : {dbeCurrCode, ui_->dbeCurrSym, dbeDocNo, ui_->dbeDocCreatedBy,
                             ui_->dbeDocCreated, ui_->dbeDocLastEditedBy, ui_->dbeDocLastEdited})
        e->link().setReadOnly(true);
    ui_->dbeCurrSym->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("MMMM")) + 12);
    dbeCurrCode->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("MMMMM")) + 12);
    dbmDeliveryLog->link().setReadOnly(true);
    // The buttons are enabled once their windows and the user's rights are known.
    for (QToolButton* b : {lkupRecipients->button(), lkupSalesPerson->button(), lkupJobs->button(),
                           lkupComments->button(), lkupAccounts->button(), btnShipTo, btnAttnTo})
        b->setEnabled(false);
    btnAmountPaid->setEnabled(false);
    lkupComments->button()->setToolTip(tr("Edit comments list"));
    lkupSalesPerson->button()->setToolTip(tr("Add or edit sales persons"));
    lkupJobs->button()->setToolTip(tr("Add or edit jobs"));
    lkupAccounts->button()->setToolTip(tr("Add or edit accounts"));
    connect(lkupRecipients, &ui::LookupComboBox::buttonClicked, this,
            [this] { runCommand([this] { EditRecipients(); }); });
    connect(btnShipTo, &QToolButton::clicked, this, [this] {
        runCommand([this] {
            runListWindow(
                [this] {
                    Commands.InsertShipToAddress(docs_.tDocMain.value(kCustomerID).toString());
                },
                nullptr);
        });
    });
    connect(btnAttnTo, &QToolButton::clicked, this, [this] {
        runCommand([this] {
            TdmodMain2& main2 = docs_.main2();
            // The present text, or "Attention : " when none is stored, is offered for editing. An
            // empty optional means that no new text was given and the setting stays as it is; a
            // returned text is written even when it is an empty string.
            const std::optional<QString> text = Commands.CustomizeAttnTo(
                main2.ReadSetting(QStringLiteral("AttnTo"), QStringLiteral("Attention : ")));
            if (text)
                main2.WriteSetting(QStringLiteral("AttnTo"), *text);
        });
    });
    connect(lkupSalesPerson, &ui::LookupComboBox::buttonClicked, this, [this] {
        runCommand(
            [this] { runListWindow(Commands.EditSalesPersons, lkupSalesPerson->listDataset()); });
    });
    connect(lkupJobs, &ui::LookupComboBox::buttonClicked, this, [this] {
        runCommand([this] {
            // The refresh that runListWindow makes must come before the type is put back and the
            // layouts are prepared again, because PrepareLayoutChoice picks its rows by
            // CurrentDocument.DocTypeID. The header row still holds the document's real type, so
            // it is the source for the repair.
            runListWindow(Commands.EditJobs, lkupJobs->listDataset());
            // The job sheet layouts make the job sheet the current type for a while.
            docs_.CurrentDocument.DocTypeID =
                static_cast<qint16>(docs_.tDocMain.value(QStringLiteral("DocTypeID")).toInt());
            PrepareLayoutChoice();
        });
    });
    connect(lkupComments, &ui::LookupComboBox::buttonClicked, this, [this] {
        runCommand([this] {
            runListWindow([this] { Commands.EditComments(docs_.CurrentDocument.DocTypeID); },
                          lkupComments->listDataset());
        });
    });
    connect(lkupAccounts, &ui::LookupComboBox::buttonClicked, this, [this] {
        runCommand([this] { runListWindow(Commands.EditAccounts, lkupAccounts->listDataset()); });
    });
    connect(btnAmountPaid, &QPushButton::clicked, this,
            [this] { runCommand([this] { AmountPaidClick(); }); });
    connect(lkupContacts, &ui::LookupComboBox::chosen, this,
            [this] { runCommand([this] { ContactChosen(); }); });
    connect(lkupComments, &ui::LookupComboBox::chosen, this,
            [this] { runCommand([this] { CommentChosen(); }); });
    // Makes sure the accounts list is open by the time the page with its look-up is seen.
    // OpenLookupLists normally has opened it already, and then nothing happens; without the record
    // list module there is no list to open.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() == tshtMore && lists_)
            runCommand([this] {
                // Opened as every list is: with its changes cached on a remote session.
                if (!lists_->qAccounts.isActive())
                    docs_.main2().OpenDataSet(lists_->qAccounts);
            });
    });

    btnDocNo->setIcon(QIcon::fromTheme(QStringLiteral("document-edit")));
    // The document number starts read-only and is unlocked on request. The test uses the level the
    // window was shown with, and anything below full rights raises the error inside runCommand
    // before the box is touched.
    connect(btnDocNo, &QToolButton::clicked, this, [this] {
        runCommand([this] {
            if (Permissions < dpmFull)
                throw db::EngineError(
                    db::err::General,
                    QStringLiteral("You need \"Full\" permissions for this operation"));
            dbeDocNo->link().setReadOnly(false);
            dbeDocNo->setFocus();
        });
    });

    // Lines.
    chkAutoSerialNo->setChecked(docs_.AutoSerialNo);
    connect(chkAutoSerialNo, &QCheckBox::toggled, this,
            [this](bool on) { docs_.AutoSerialNo = on; });
    grdLines->setRowSelect(false);
    grdLines->setColumnResizing(true);
    grdLines->setConfirmDelete(true);
    grdLines->setCancelOnExit(true);
    grdLines->setWordWrap(true);
    grdLines->setDataSource(dsrcLines);
    grdLines->installEventFilter(this);

    // Footer.
    cbxStatus->setTextItems(
        {QStringLiteral("Pending"), QStringLiteral("Converted"), QStringLiteral("Closed")});
    cbxDeliveryStatus->setItems({{tr("Draft"), 0},
                                 {tr("Outbox"), 5},
                                 {tr("Printed"), 10},
                                 {tr("Emailed"), 20},
                                 {tr("Printed & Emailed"), 30}});
    for (ui::BoundEdit* e : {dbeTotBefTax, dbeTotAftTax, dbeTotReceived, dbeBalanceDue})
        e->link().setReadOnly(true);
    // A typed tax total sets the total after tax.
    for (ui::BoundEdit* e : {dbeTotTax, dbeTotTax2})
        e->installEventFilter(this);
    // ManualTaxEdit is on while one of the two tax boxes has the focus; see eventFilter. Tax
    // totals that the program itself writes at other times therefore do not come back through
    // here, and a notification without a field is ignored.
    connect(dsrcForm, &ui::DataSource::dataChanged, this, [this](const db::Field* field) {
        if (docs_.ManualTaxEdit && field &&
            (field->name().compare(QStringLiteral("TotTax"), Qt::CaseInsensitive) == 0 ||
             field->name().compare(QStringLiteral("TotTax2"), Qt::CaseInsensitive) == 0))
            runCommand([this] { docs_.RecalcTotalAfterManualTax(); });
    });

    connect(lkupRecipients, &ui::LookupComboBox::chosen, this,
            [this] { runCommand([this] { RecipientChosen(); }); });
    // Offers to add the first customer or vendor when the opened list has no rows. The tests run
    // from left to right, so the question does not appear for a list that is closed or that has
    // rows. The callback returns true whatever the answer was.
    lkupRecipients->setBeforeDropDown([this] {
        db::Dataset* list = lkupRecipients->listDataset();
        if (list && list->isActive() && list->isEmpty() &&
            dsrcForm->prompt().confirm(
                vendorDocument()
                    ? QStringLiteral("You have not defined any vendors yet. Do you want to add "
                                     "a new vendor now ?")
                    : QStringLiteral("You have not defined any customers yet. Do you want to "
                                     "add a new customer now ?")) &&
            lkupRecipients->button()->isEnabled())
            runCommand([this] { EditRecipients(); });
        return true;
    });
}

// Decides customer or vendor for the whole window: list, captions, tax lists, ship-to source and
// permission column. The flag belongs to the current document of the data module, so that must be
// loaded before the window is shown.
bool TdgDocument::vendorDocument() const
{
    return docs_.CurrentDocument.RecipientIsVendor;
}

QString TdgDocument::blankRecipientText() const
{
    return vendorDocument() ? QStringLiteral("Vendor name cannot be left blank")
                            : QStringLiteral("Customer name cannot be left blank");
}

// Looks at the two tables alone. FormClose also considers whether Save is enabled, since a new
// document may need saving with nothing waiting in either table.
bool TdgDocument::hasChanges() const
{
    return HasPendingChanges(&docs_.tDocMain) || HasPendingChanges(&docs_.tDocDet);
}

// The flag is set before the window is shown because ApplyEditRights needs it: a user with add
// rights may fill in a new document but can just look at a stored one.
void TdgDocument::ShowDocument(TDBPerm level, bool isNewDocument)
{
    IsNewDocument = isNewDocument;
    ShowWithPermission(level);
}

// Closed tables and tables that are caching already are passed over, so the method can be called
// again, as aAddExecute does after it creates a further document.
void TdgDocument::StartCaching()
{
    // Header and lines are held in the cache until Save, so that what the user types is written
    // inside the save's transaction and stays for another try when that transaction fails.
    for (db::Table* t : {&docs_.tDocMain, &docs_.tDocDet})
        if (t->isActive() && !t->cachedUpdates())
            t->beginCachedUpdates();
}

// Prepares the window for the current document, which the caller has loaded or created beforehand.
// The lists are opened first, then captions and look-ups are set, then stock is recorded and
// caching begins, and last come rights, columns and totals. Later steps read what earlier ones
// set, such as multiCurrency_ for the currency panel.
void TdgDocument::FormShow()
{
    TdgDBBase::FormShow();
    IMainServices& services = docs_.main2().Services();
    services.ShowPleaseWait(
        docs_.DocumentWindowShown
            ? QStringLiteral("Loading data ...")
            : QStringLiteral("Loading initial data. This may take a moment..."));
    // Taken as a guard rather than a call at the end, so that the wait message also goes away when
    // opening one of the lists throws.
    const auto hideWait = qScopeGuard([&services] { services.HidePleaseWait(); });
    ui::WaitCursor wait;
    TdmodMain2& main2 = docs_.main2();
    const int type = docs_.CurrentDocument.DocTypeID;
    const bool vendor = vendorDocument();
    PageControl1->setTabVisible(PageControl1->indexOf(tshtNotes), false);

    lblRecipient->setText(vendor ? tr("Vendor") : tr("Customer"));
    lkupRecipients->button()->setToolTip(vendor ? tr("Add or edit Vendors")
                                                : tr("Add or edit Customers"));
    // The account look-up is shown for purchase orders on the vendor side and for invoices, credit
    // notes and debit notes on the customer side. RecipientChosen copies a default account for the
    // same types, so keep both conditions alike.
    const bool account = vendor ? type == doctype::PurchaseOrder
                                : (type == doctype::Invoice || type == doctype::CreditNote ||
                                   type == doctype::DebitNote);
    lblAccount->setVisible(account);
    lkupAccounts->setVisible(account);
    // Read once per showing and kept for UpdateCurrencyPanel and ApplyRecipientCurrency. With the
    // company query closed it is false, and documents then get the rate 1 without a currency.
    multiCurrency_ = main2.qCompany.isActive() &&
                     main2.qCompany.value(QStringLiteral("MultiCurrEnabled")).toBool();

    docs_.OpenTaxLists();
    main2.OpenDataSet(docs_.qCustomers);
    main2.OpenDataSet(docs_.qVendors);
    OpenLookupLists();
    // Set after the lists have been opened: if one of them throws, the next attempt still shows
    // the longer message for a first load.
    docs_.DocumentWindowShown = true;

    // Titles of the fields, for messages and exports; the labels come from the captions row.
    const int taxType = main2.CurrentCompany.TaxTypeID;
    FieldOf(docs_.tDocMain, kCustomerID).setLabel(vendor ? tr("Vendor") : tr("Customer"));
    FieldOf(docs_.tDocMain, QStringLiteral("CustRef"))
        .setLabel(vendor ? tr("Vend Ref#") : tr("Cust Ref#"));
    FieldOf(docs_.tDocMain, QStringLiteral("TotTax"))
        .setLabel(taxType == 2 ? tr("Total Tax1") : tr("Total Tax"));
    ApplyHeaderFooterSpec();
    lkupRecipients->setListDataset(vendor ? &docs_.qVendors : &docs_.qCustomers);
    lkupRecipients->setListFields(kID, {QStringLiteral("Name"), QStringLiteral("ContactName")},
                                  {tr("Name"), tr("Contact Name")});
    docs_.SelectRecipient(docs_.tDocMain.value(kCustomerID).toString());
    runCommand([this] { PrepareLayoutChoice(); });

    TaxWarningShown = false;
    PageControl1->setCurrentIndex(0);
    docs_.RecalcEnabled = true;

    lblStatus->setVisible(type == doctype::Quotation);
    cbxStatus->setVisible(type == doctype::Quotation);
    // The stored quantities are recorded before caching starts and before the user can change a
    // line. They are the baseline that discardPendingChanges hands to the stock code to take back
    // an earlier save, so recording them later would mix in edited quantities.
    docs_.MovesStock = main2.StockLinked && stock::MovesStock(type);
    if (docs_.MovesStock)
        save_.SnapshotQtyBeforeEdit();
    StartCaching();
    OpenContacts();

    ApplyEditRights();
    UpdateCaption();
    ApplyLineColumns();
    ArrangeTotals();
    UpdateCurrencyPanel();
    const bool output = static_cast<bool>(Output.PreviewDocument);
    btnPreview->setEnabled(output);
    btnPrint->setEnabled(static_cast<bool>(Output.PrintDocument));
    btnEmail->setEnabled(static_cast<bool>(Output.EmailDocument));
    btnOptionsLayouts->setVisible(Permissions >= dpmFull);
    ApplyCommandRights();
    // A new document can be saved from the start, before anything is typed. FormClose takes an
    // enabled Save as pending work, so closing an untouched new document still leads to its check
    // for a blank recipient.
    if (IsNewDocument) {
        aSave->setEnabled(true);
        aCancel->setEnabled(true);
    }
    docs_.DocumentWindowOpen = true;
    lkupRecipients->comboBox()->setFocus();
    setStatusPanel(0, QString());
    if (Tools)
        Tools->WindowShown();
}

// Translates the level into one flag, readOnly_, and passes it on to the controls, the buttons and
// the tools. It must run again whenever IsNewDocument changes, as aAddExecute does.
void TdgDocument::ApplyEditRights()
{
    const TDBPerm level = effectivePermissions();
    aAdd->setVisible(level >= dpmAdd);
    // The window offers no edit, delete or moving to another document.
    for (ui::Action* a : {aEdit, aDelete, aFirst, aPrior, aNext, aLast})
        a->setVisible(false);
    // Below add rights the document is read-only. With exactly add rights it depends on the
    // document: a new one is open for typing and a stored one is not. Higher levels may edit both.
    readOnly_ = level < dpmAdd || (level == dpmAdd && !IsNewDocument);
    dsrcForm->setAutoEdit(!readOnly_);
    dsrcLines->setAutoEdit(!readOnly_);
    for (ui::LookupComboBox* l : {lkupRecipients, lkupSalesPerson, lkupJobs, lkupComments})
        l->setReadOnly(readOnly_);
    lkupComments->setEnabled(!readOnly_);
    grdLines->setReadOnly(readOnly_);
    grdLines->setKeyboardInsert(!readOnly_);
    cbxStatus->setEnabled(!readOnly_);
    cbxDeliveryStatus->setEnabled(!readOnly_);
    chkAutoSerialNo->setEnabled(!readOnly_);
    pnlBodyTools->setEnabled(!readOnly_);
    ApplyCommandRights();
    if (Tools)
        Tools->EditRightsApplied(readOnly_);
}

// Builds a title such as "Invoice (1001)" from the type name and the number in the header.
// SaveAction calls it again after a successful save, so that a number changed in the window shows
// in the title.
void TdgDocument::UpdateCaption()
{
    setWindowTitle(
        QStringLiteral("%1 (%2)").arg(docs_.CurrentDocument.DocTypeName,
                                      docs_.tDocMain.value(QStringLiteral("DocNo")).toString()));
    aAdd->setToolTip(
        QStringLiteral("Save updates and add a new %1").arg(docs_.CurrentDocument.DocTypeName));
}

// Puts the line columns together in three layers: the defaults here, then the switches and titles
// of the layout, then the company's tax type, which can only hide. It is run again after the
// layouts command and for each document added. The list for both taxes depends on whether the
// document goes to a vendor or a customer.
void TdgDocument::ApplyLineColumns()
{
    const bool vendor = vendorDocument();
    const int taxType = docs_.main2().CurrentCompany.TaxTypeID;
    const QString tax1 =
        docs_.main2().qCompany.isActive()
            ? docs_.main2().qCompany.value(QStringLiteral("Tax1Acronym")).toString()
            : QString();
    const QString tax2 =
        docs_.main2().qCompany.isActive()
            ? docs_.main2().qCompany.value(QStringLiteral("Tax2Acronym")).toString()
            : QString();
    // A tax column shows its code (up to five characters) in full.
    const int taxWidth = fontMetrics().horizontalAdvance(QStringLiteral("WWWWW")) + 16;
    // Describes a tax column: the line stores the key ID, and the list offers code, description
    // and rate. The lambda keeps the address of the given list, which is a member of the data
    // module and so outlives this call.
    const auto taxColumn = [taxWidth](const char* field, db::Dataset& list) {
        ui::GridColumn c = ui::GridColumn::of(QLatin1String(field));
        c.width = taxWidth;
        c.editor = ui::CellEditor::LookupList;
        c.lookupDataset = &list;
        c.lookupKeyField = QStringLiteral("ID");
        c.lookupListFields = {QStringLiteral("TaxCode"), QStringLiteral("Description"),
                              QStringLiteral("TaxRate")};
        return c;
    };
    const auto shaded = [](const char* field) {
        ui::GridColumn c = ui::GridColumn::of(QLatin1String(field));
        c.readOnly = true;
        c.shaded = true;
        return c;
    };
    // Without the record modules the unit stays an ordinary text column, because there is no list
    // of units to choose from.
    ui::GridColumn unit = ui::GridColumn::of(QStringLiteral("UI"));
    if (records_) {
        // The stored value is the unit's text.
        unit.editor = ui::CellEditor::LookupList;
        unit.lookupDataset = &records_->qUM;
        unit.lookupKeyField = QStringLiteral("UnitMeasure");
        unit.lookupListFields = {QStringLiteral("UnitMeasure")};
    }
    ui::GridColumn discount = ui::GridColumn::of(QStringLiteral("Discount"));
    discount.editor = ui::CellEditor::PickList;
    // Offers ten steps: 5, 10 and so on up to 50. Free text is allowed as well, so a discount such
    // as 7 can be typed although it is not in the list.
    for (int p = 5; p <= 50; p += 5)
        discount.pickList << QString::number(p);
    discount.freeText = true;
    std::vector<ui::GridColumn> columns{
        ui::GridColumn::of(QStringLiteral("SerialNo")),
        ui::GridColumn::of(QStringLiteral("ProductID")),
        ui::GridColumn::of(QStringLiteral("Description")),
        ui::GridColumn::of(QStringLiteral("Qty")),
        unit,
        ui::GridColumn::of(QStringLiteral("UnitPrice")),
        discount,
        shaded("DiscountAmt"),
        ui::GridColumn::of(QStringLiteral("Amount")),
        taxColumn("TaxID", vendor ? docs_.Tax1PLkupcds : docs_.Tax1SLkupcds),
        shaded("TaxRate"),
        taxColumn("Tax2ID", vendor ? docs_.Tax2PLkupcds : docs_.Tax2SLkupcds),
        shaded("Tax2Rate"),
    };
    // Titles are set by position in the vector above, and the visibility rules below use positions
    // too. Inserting or moving a column means renumbering these indexes. Positions 2, 4, 6 and 8
    // get no title here and keep what GridColumn::of gave them unless the layout names one.
    columns[0].title = tr("S/No");
    columns[1].title = tr("Product ID");
    columns[3].title = tr("Qty");
    columns[5].title = tr("Unit Price");
    columns[7].title = tr("Disc. Amt");
    columns[9].title = tax1;
    // The rate column takes the acronym with a percent sign: an acronym "VAT" gives "VAT" for the
    // code and "VAT%" for the rate. With the company query closed the titles are an empty string
    // and "%".
    columns[10].title = tax1 + QStringLiteral("%");
    columns[11].title = tax2;
    columns[12].title = tax2 + QStringLiteral("%");
    columns[6].visible = false; // shown again by its body column switch
    db::Query& spec = docs_.qDocBodySpec;
    docs_.main2().OpenDataSet(spec);
    for (ui::GridColumn& c : columns) {
        // The body column switches and titles of the layout captions.
        if (spec.locate({QStringLiteral("ColumnName")}, {c.fieldName}, {.caseInsensitive = true})) {
            // A row found for the column decides its visibility outright, while an empty
            // DisplayName leaves the title set above. A column without a row keeps both defaults,
            // which for Discount means hidden.
            c.visible = docs_.qDocBodySpec.value(QStringLiteral("Enable")).toBool();
            const QString title =
                docs_.qDocBodySpec.value(QStringLiteral("DisplayName")).toString();
            if (!title.isEmpty())
                c.title = title;
        }
    }
    // Comes after the layout switches so that a layout cannot bring back a tax the company does
    // not use. Type 0 hides both pairs of columns, type 1 hides the second pair, and type 2 leaves
    // both as the layout has them.
    if (taxType < 2)
        columns[11].visible = columns[12].visible = false;
    if (taxType < 1)
        columns[9].visible = columns[10].visible = false;
    grdLines->setColumns(std::move(columns));
    FitDescription();
    if (Tools)
        Tools->LineColumnsApplied();
}

// Measures the columns as the grid has them now, so it has to follow setColumns; a resize of the
// grid calls it again through eventFilter. It does nothing when the description column is absent
// or hidden.
void TdgDocument::FitDescription()
{
    // No saved layout: the description takes the room that the other columns leave, all of
    // them together 50 pixels narrower than the grid.
    if (!FitDescriptionColumn)
        return;
    ui::DatasetModel* model = grdLines->datasetModel();
    const int description = model->columnOf(QStringLiteral("Description"));
    if (description < 0 || grdLines->isColumnHidden(description))
        return;
    // Searches from the right for the last visible column. That one is counted below by its size
    // hint, not its present width, so extra width it may have been given is not taken for room it
    // needs.
    int last = -1;
    for (int c = model->columnCount() - 1; c >= 0 && last < 0; --c)
        if (!grdLines->isColumnHidden(c))
            last = c;
    int others = 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (c == description || grdLines->isColumnHidden(c))
            continue;
        others +=
            c == last ? grdLines->horizontalHeader()->sectionSizeHint(c) : grdLines->columnWidth(c);
    }
    // With a viewport of 900 pixels and other columns of 520 the description gets 330. With others
    // of 700 only 150 would be left, and the minimum of 30 average characters applies, which is
    // 210 at 7 pixels each.
    const int room = grdLines->viewport()->width() - others - 50;
    grdLines->setFieldWidth(QStringLiteral("Description"),
                            std::max(room, fontMetrics().averageCharWidth() * 30));
}

// Shows the totals that fit the company and the document type. The tax limits are those of
// ApplyLineColumns: type 0 hides the total before tax and both tax totals, and type 1 hides just
// the second tax. Received and balance appear for the types that take receipts or payments, so a
// quotation has neither.
void TdgDocument::ArrangeTotals()
{
    const int taxType = docs_.main2().CurrentCompany.TaxTypeID;
    for (QWidget* w : {static_cast<QWidget*>(lblTotTax2), static_cast<QWidget*>(dbeTotTax2)})
        w->setVisible(taxType >= 2);
    for (QWidget* w : {static_cast<QWidget*>(lblTotBefTax), static_cast<QWidget*>(dbeTotBefTax),
                       static_cast<QWidget*>(lblTotTax), static_cast<QWidget*>(dbeTotTax)})
        w->setVisible(taxType >= 1);
    const int type = docs_.CurrentDocument.DocTypeID;
    const bool paid = type == doctype::Invoice || type == doctype::CreditNote ||
                      type == doctype::DebitNote || type == doctype::PurchaseOrder;
    btnAmountPaid->setToolTip(type == doctype::PurchaseOrder
                                  ? tr("Add or edit payments to vendor for this document")
                                  : tr("Add or edit customer payments for this document"));
    for (QWidget* w : {static_cast<QWidget*>(btnAmountPaid), static_cast<QWidget*>(lblTotReceived),
                       static_cast<QWidget*>(dbeTotReceived), static_cast<QWidget*>(lblBalanceDue),
                       static_cast<QWidget*>(dbeBalanceDue)})
        w->setVisible(paid);
}

// The panel needs both the company's multi-currency switch and the document's own flag.
// ApplyRecipientCurrency calls it after writing that flag, because the panel does not follow the
// field by itself.
void TdgDocument::UpdateCurrencyPanel()
{
    pnlCurrency->setVisible(multiCurrency_ &&
                            docs_.tDocMain.value(QStringLiteral("UseFCurr")).toBool());
}

// Copies the defaults of the chosen customer or vendor into the header: currency, attention line,
// ship-to details, account and salesperson. It relies on the look-up having written the customer
// ID first. A header that is not being edited is left alone, and so is one whose ID is not found
// in the list.
void TdgDocument::RecipientChosen()
{
    db::Table& header = docs_.tDocMain;
    const QString id = header.value(kCustomerID).toString();
    if (id.isEmpty() || !header.isEditing())
        return;
    docs_.SelectRecipient(id);
    db::Dataset& r = vendorDocument() ? static_cast<db::Dataset&>(docs_.qVendors)
                                      : static_cast<db::Dataset&>(docs_.qCustomers);
    if (!r.locate({kID}, {id}))
        return;
    ApplyRecipientCurrency(r);
    const auto text = [&r](const char* field) { return r.value(QLatin1String(field)).toString(); };
    // Falls back field by field: a customer with a ShipToAddress but no ShipToName gets that
    // address under the ordinary Name.
    const auto either = [&](const char* first, const char* second) {
        const QString v = text(first);
        return v.isEmpty() ? text(second) : v;
    };
    const QString contact = text("ContactName");
    const QString attention = contact.isEmpty() ? QString() : attentionLine(contact);
    header.setValue(QStringLiteral("AttnTo"), attention);
    const int type = docs_.CurrentDocument.DocTypeID;
    if (vendorDocument()) {
        // Goods ordered from a vendor are delivered to the user's own company, so the ship-to
        // details come from the company row and not from the vendor.
        db::Query& company = docs_.main2().qCompany;
        if (company.isActive()) {
            header.setValue(QStringLiteral("ShipToName"), company.value(QStringLiteral("Name")));
            header.setValue(QStringLiteral("ShipToAddress"),
                            company.value(QStringLiteral("Address")));
            const QString tel = company.value(QStringLiteral("Tel")).toString();
            if (!tel.isEmpty())
                header.setValue(QStringLiteral("ShipToTel"), QStringLiteral("Tel : ") + tel);
        }
        header.setValue(QStringLiteral("ShipToAttnTo"), QString());
        // The account is overwritten when the recipient has one of its own. A recipient without an
        // account leaves the one already in the header.
        if (type == doctype::PurchaseOrder && !text("AccountID").isEmpty())
            header.setValue(QStringLiteral("AccountID"), r.value(QStringLiteral("AccountID")));
    } else {
        header.setValue(QStringLiteral("ShipToName"), either("ShipToName", "Name"));
        header.setValue(QStringLiteral("ShipToAddress"), either("ShipToAddress", "Address"));
        const QString tel = either("ShipToTel", "Tel");
        header.setValue(QStringLiteral("ShipToTel"),
                        tel.isEmpty() ? QString() : QStringLiteral("Tel : ") + tel);
        header.setValue(QStringLiteral("ShipToFax"), either("ShipToFax", "Fax"));
        header.setValue(QStringLiteral("ShipToAttnTo"), attention);
        if ((type == doctype::Invoice || type == doctype::CreditNote ||
             type == doctype::DebitNote) &&
            !text("AccountID").isEmpty())
            header.setValue(QStringLiteral("AccountID"), r.value(QStringLiteral("AccountID")));
    }
    if (r.findField(QStringLiteral("SalesmanID")))
        header.setValue(QStringLiteral("SalesmanID"), r.value(QStringLiteral("SalesmanID")));
    // The contacts are narrowed by the customer ID in the header, so this has to follow the change
    // of recipient, or the look-up would go on offering the previous recipient's contacts.
    RestrictContacts();
}

// Writes the five currency fields as a set in both cases. When the recipient has no foreign
// currency they are reset to no currency and rate 1, so that nothing remains of a foreign
// recipient chosen earlier.
void TdgDocument::ApplyRecipientCurrency(db::Dataset& recipient)
{
    db::Table& header = docs_.tDocMain;
    const bool foreign = multiCurrency_ && recipient.findField(QStringLiteral("UseFCurr")) &&
                         recipient.value(QStringLiteral("UseFCurr")).toBool();
    if (!foreign) {
        header.setValue(QStringLiteral("UseFCurr"), false);
        header.setValue(QStringLiteral("CurrSym"), QString());
        header.setValue(QStringLiteral("CurrCode"), QString());
        header.setValue(QStringLiteral("CurrXRate"), 1);
        header.setValue(QStringLiteral("CurrencyID"), QVariant());
    } else {
        const QVariant currency = recipient.value(QStringLiteral("CurrencyID"));
        QString code;
        QString symbol;
        // These values stand when there is no record list module to ask: rate 1 with empty code
        // and symbol. Otherwise CurrencyRate returns the rate and fills code and symbol through
        // its reference arguments.
        double rate = 1.0;
        if (lists_)
            rate = lists_->operations().CurrencyRate(currency, code, symbol);
        header.setValue(QStringLiteral("UseFCurr"), true);
        header.setValue(QStringLiteral("CurrencyID"), currency);
        header.setValue(QStringLiteral("CurrCode"), code);
        header.setValue(QStringLiteral("CurrSym"), symbol);
        header.setValue(QStringLiteral("CurrXRate"), rate);
    }
    UpdateCurrencyPanel();
}

void TdgDocument::WarnNoRecipientTax()
{
    if (TaxWarningShown || readOnly_ || docs_.main2().CurrentCompany.TaxTypeID <= 0 ||
        !isEmptyText(docs_.tDocMain.value(kCustomerID)))
        return;
    // Set before the message opens. Closing the message can give the grid the focus again, and
    // that event leads back here; with the flag already set the warning appears once. FormShow and
    // aAddExecute clear it for the next document.
    TaxWarningShown = true;
    dsrcForm->prompt().warning(
        vendorDocument()
            ? QStringLiteral("Warning! You have not selected a vendor yet. Vendor tax will be "
                             "ignored when inserting default tax in document body")
            : QStringLiteral("Warning! You have not selected a customer yet. Customer tax will "
                             "be ignored when inserting default tax in document body"));
}

// Watches the grid and the two tax boxes without consuming their events; the base class decides
// the result. Focus entering a tax box opens the period in which typed tax recalculates the total,
// and focus leaving it ends that period. Entering the grid triggers the warning about a missing
// recipient.
bool TdgDocument::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport takes its new size after the grid's own resize.
    if (watched == grdLines && event->type() == QEvent::Resize && FitDescriptionColumn)
        QTimer::singleShot(0, this, [this] { FitDescription(); });
    if (event->type() == QEvent::FocusIn) {
        if (watched == grdLines)
            WarnNoRecipientTax();
        else if (watched == dbeTotTax || watched == dbeTotTax2)
            docs_.ManualTaxEdit = true;
    } else if (event->type() == QEvent::FocusOut &&
               (watched == dbeTotTax || watched == dbeTotTax2)) {
        docs_.ManualTaxEdit = false;
    }
    return TdgDBBase::eventFilter(watched, event);
}

// Saves header and lines and returns true when they are stored. Add, output and the receipts
// command call it first and stop on false, so they do not go on with unsaved data. Errors are
// shown here and not thrown, unlike in FormClose.
bool TdgDocument::SaveAction()
{
    // Text still sitting in an open cell or an edit box is not in the tables yet. It is committed
    // first, so that the blank-recipient check and the save both see what was typed last.
    grdLines->commitEditor();
    dsrcForm->commitControls();
    dsrcLines->commitControls();
    if (isEmptyText(docs_.tDocMain.value(kCustomerID))) {
        dsrcForm->prompt().error(blankRecipientText());
        return false;
    }
    setStatusPanel(0, tr("Saving To Database..."));
    const auto clear = qScopeGuard([this] { setStatusPanel(0, QString()); });
    try {
        save_.SaveDocument(false);
    } catch (const db::EngineError& e) {
        // What was typed stays, and so does Save, for another try or for Cancel.
        aSave->setEnabled(true);
        aCancel->setEnabled(true);
        // A conflict with another user gets its own message. For other engine errors
        // SaveErrorMessage may know a text for the number; if it returns an empty one, the text of
        // the exception itself is shown.
        if (e.errorNumber() == db::err::RecordChanged)
            dsrcForm->prompt().error(QStringLiteral(
                "Cannot Save. This document was edited or deleted by another network user."));
        else
            dsrcForm->prompt().error(SaveErrorMessage(e.errorNumber()).isEmpty()
                                         ? ErrorText(e)
                                         : SaveErrorMessage(e.errorNumber()));
        return false;
    } catch (const std::exception& e) {
        aSave->setEnabled(true);
        aCancel->setEnabled(true);
        dsrcForm->prompt().error(ErrorText(e));
        return false;
    }
    // Reached after success alone, since each failure returns earlier with both buttons switched
    // on.
    aSave->setEnabled(false);
    aCancel->setEnabled(false);
    UpdateCaption();
    return true;
}

void TdgDocument::aSaveExecute()
{
    SaveAction();
}

// Drops the rows being edited at this moment, the line before the header. Changes already posted
// to the cache are not touched, which is why Save is left as it is.
void TdgDocument::aCancelExecute()
{
    for (db::Table* t : {&docs_.tDocDet, &docs_.tDocMain})
        if (t->isEditing())
            t->cancel();
    aCancel->setEnabled(false);
}

void TdgDocument::reject()
{
    // Escape while the header is being filled in (a new document's customer, its references)
    // would throw all of it away without a word: it keeps it. The toolbar's Cancel drops it.
    if (docs_.tDocMain.isEditing() && !closing())
        return;
    TdgDBBase::reject();
}

// Throws away unsaved work and reads the stored document again. For each table the edit is
// cancelled first, then the cached changes, and then the rows are read, so that no old edit is
// left lying over the fresh data.
void TdgDocument::aRefreshExecute()
{
    for (db::Table* t : {&docs_.tDocDet, &docs_.tDocMain}) {
        if (t->isEditing())
            t->cancel();
        if (t->cachedUpdates() && t->hasPendingUpdates())
            t->cancelUpdates();
        t->refresh();
    }
    // The lines may now hold quantities stored by someone else, so the stock baseline is taken
    // again from what was just read.
    if (docs_.MovesStock)
        save_.SnapshotQtyBeforeEdit();
    aSave->setEnabled(false);
    aCancel->setEnabled(false);
}

// Saves the present document and goes on with a new one of the same type in the same window. A
// save that fails ends the command with the old document still on screen.
void TdgDocument::aAddExecute()
{
    RequirePermission(effectivePermissions(), dpmAdd);
    if (aSave->isEnabled() && !SaveAction())
        return;
    TdgDBBase::aAddExecute();
    runCommand([this] {
        docs_.NewDocument(docs_.CurrentDocument.DocTypeID);
        // Has to be set before ApplyEditRights below: a user with add rights who was looking at a
        // stored document would otherwise find the new one read-only.
        IsNewDocument = true;
        StartCaching();
        if (docs_.MovesStock)
            save_.SnapshotQtyBeforeEdit();
        ApplyLineColumns();
        UpdateCaption();
        ApplyEditRights();
        RestrictContacts();
        aSave->setEnabled(true);
        aCancel->setEnabled(true);
        TaxWarningShown = false;
    });
}

// Saves pending work as the window closes. A blank recipient or a failed save leaves by an
// exception, before the flags at the end are reset, so a window that stays open still counts as
// open and still moves stock.
void TdgDocument::FormClose()
{
    TdgDBBase::FormClose();
    if (Tools)
        Tools->WindowClosing();
    docs_.ManualTaxEdit = false;
    grdLines->commitEditor();
    dsrcForm->commitControls();
    dsrcLines->commitControls();
    // The editors were committed just above, so this also sees the last typed value. The state of
    // Save covers a new document that has no cached change yet.
    const bool pending = aSave->isEnabled() || hasChanges();
    if (pending && !readOnly_) {
        if (isEmptyText(docs_.tDocMain.value(kCustomerID)))
            // The base window offers to save again, to discard or to keep the window open.
            throw db::EngineError(db::err::General,
                                  vendorDocument()
                                      ? QStringLiteral("New document number taken, vendor name "
                                                       "cannot be left blank")
                                      : QStringLiteral("New document number taken, customer "
                                                       "name cannot be left blank"));
        save_.SaveDocument(true);
    }
    docs_.MovesStock = false;
    docs_.DocumentWindowOpen = false;
    docs_.CopyingToNewDocument = false;
}

// Undoes what is not saved, lines before header, and removes a new document that has no recipient.
// A stored document, or a new one saved earlier with its recipient, just returns to its stored
// state.
void TdgDocument::discardPendingChanges()
{
    db::Table& header = docs_.tDocMain;
    db::Table& lines = docs_.tDocDet;
    for (db::Table* t : {&lines, &header}) {
        if (t->isEditing())
            t->cancel();
        if (t->cachedUpdates() && t->hasPendingUpdates())
            t->cancelUpdates();
    }
    // The recipient is read after the cached changes are gone, so this tests the stored header and
    // not what was typed: a customer picked but not saved does not keep the document.
    if (IsNewDocument && isEmptyText(header.value(kCustomerID))) {
        // A new document nobody finished: its header goes, with any line and stock that an
        // earlier save of it stored. Its number stays taken.
        db::Session& s = docs_.main2().dbMainSession();
        const QString id = header.value(kID).toString();
        // Stock, lines and header are changed in one transaction and commit together. The empty
        // list passed as the new quantities means that nothing of the baseline remains in the
        // document.
        db::Transaction tx(s);
        if (docs_.MovesStock)
            stock::ApplyStockMoves(s, docs_.CurrentDocument.DocTypeID, save_.Baseline(), {});
        s.execute(QStringLiteral("DELETE FROM \"DocDet\" WHERE \"MainID\" = ?"), {id});
        s.execute(QStringLiteral("DELETE FROM \"DocMain\" WHERE \"ID\" = ?"), {id});
        tx.commit();
        lines.refresh();
        header.refresh();
    }
    aSave->setEnabled(false);
    aCancel->setEnabled(false);
}

// Shared path of preview, print and e-mail: save if needed, check that the same document is still
// current, refresh the shared document state and call the handler. Without a handler it returns at
// once and does not even save.
void TdgDocument::runOutput(const std::function<void(const QVariant&)>& output, const QString& verb)
{
    if (!output)
        return;
    const QString id = docs_.tDocMain.value(kID).toString();
    if (aSave->isEnabled() && !SaveAction())
        return;
    // The ID was taken before the save. If the header table stands on another row afterwards,
    // going on would output the wrong document, so the user is told and the window closes. The
    // verb completes the sentence, as in "Cannot print."
    if (docs_.tDocMain.value(kID).toString() != id) {
        dsrcForm->prompt().information(
            QStringLiteral("Cannot %1. Edits that you have made has caused this document to be "
                           "moved out of the current filter criteria when saved")
                .arg(verb));
        close();
        return;
    }
    LoadCurrentDocumentState();
    // The item's data is the ID of the chosen layout. The "Standard (Basic)" entry is added
    // without data, so for it the handler receives an invalid QVariant.
    runCommand([&] { output(cbxdocLayout->currentData()); });
}

// Copies what the header shows now into the shared CurrentDocument for output and receipts. The
// names are not in the header fields used here, so they are looked up by ID in the vendor or
// customer list. The type's name and the vendor flag are not set here; vendorDocument relies on
// the flag being right already.
void TdgDocument::LoadCurrentDocumentState()
{
    db::Table& header = docs_.tDocMain;
    TDocument& doc = docs_.CurrentDocument;
    doc.DocID = header.value(kID).toString();
    doc.DocTypeID = static_cast<qint16>(header.value(QStringLiteral("DocTypeID")).toInt());
    doc.DocNo = header.value(QStringLiteral("DocNo")).toString();
    doc.RecipientID = header.value(kCustomerID).toString();
    db::Query& list = vendorDocument() ? docs_.qVendors : docs_.qCustomers;
    doc.RecipientName =
        list.lookupValue({kID}, {doc.RecipientID}, QStringLiteral("Name")).toString();
    doc.ContactName =
        list.lookupValue({kID}, {doc.RecipientID}, QStringLiteral("ContactName")).toString();
}

// Positions both tables on one stored document and describes it in CurrentDocument. It throws when
// the document or its type is gone, and CurrentDocument is filled in after both checks, so a
// failed load does not leave a half-written description.
void LoadStoredDocument(TdmodDocData& docs, const QString& docID)
{
    db::Table& header = docs.tDocMain;
    if (!header.isActive())
        header.open();
    // Changes still cached in the shared header table are dropped before it is moved to another
    // document.
    if (header.cachedUpdates())
        header.cancelUpdates();
    // An empty index name selects the primary key, and a range that starts and ends at docID
    // leaves that one header. An empty result therefore means that the document does not exist.
    header.setIndexName(QString());
    header.setRange({docID}, {docID});
    if (header.isEmpty())
        throw db::EngineError(db::err::General, QStringLiteral("This document no longer exists"));
    docs.tDocDet.close();
    docs.tDocDet.open();
    docs.tDocDet.setRange({docID}, {docID});
    const int type = header.value(QStringLiteral("DocTypeID")).toInt();
    docs.main2().OpenDataSet(docs.qDocTypes);
    if (!docs.qDocTypes.locate({kID}, {type}))
        throw db::EngineError(db::err::General,
                              QStringLiteral("This document's type no longer exists"));
    docs.CurrentDocument.DocID = docID;
    docs.CurrentDocument.DocTypeID = static_cast<qint16>(type);
    docs.CurrentDocument.DocTypeName = docs.qDocTypes.value(QStringLiteral("Name")).toString();
    // A recipient type of 1 marks the document as one for a vendor; other values mean a customer.
    docs.CurrentDocument.RecipientIsVendor =
        docs.qDocTypes.value(QStringLiteral("RecipType")).toInt() == 1;
    docs.CurrentDocument.DocNo = header.value(QStringLiteral("DocNo")).toString();
    docs.CurrentDocument.RecipientID = header.value(kCustomerID).toString();
    docs.CopyingToNewDocument = false;
}

// Rights are checked before NewDocument, because creating a document already takes a number that
// would stay used. The window is a local object, so ShowDocument has to last until the user closes
// it.
void OpenNewDocument(TdmodDocData& docs, int docTypeID, QWidget* parent)
{
    const TDBPerm level = docs.DocTypePermission(docTypeID);
    if (level < dpmAdd)
        throw db::EngineError(db::err::General,
                              QStringLiteral("You do not have permissions to access this data"));
    docs.NewDocument(docTypeID);
    TdgDocument w(docs, parent);
    w.ShowDocument(level, true);
}

// The document is loaded first because its type, on which the permission depends, is known only
// from the stored row. Add rights suffice to view but not to edit here; ApplyEditRights sees to
// that.
void OpenStoredDocument(TdmodDocData& docs, const QString& docID, QWidget* parent)
{
    LoadStoredDocument(docs, docID);
    const TDBPerm level = docs.DocTypePermission(docs.CurrentDocument.DocTypeID);
    TdgDocument w(docs, parent);
    w.ShowDocument(level, false);
}

// --- record modules, look-ups and the windows of the "..." buttons ---------------------------

void TdgDocument::SetRecordModules(TdmodRecords& records, TdmodRecordLists& lists)
{
    // Both modules are kept by address and are not owned, so they must outlive the window. Call
    // this before ShowDocument: FormShow opens the look-up lists, the contacts and the unit column
    // through these pointers and skips them while they are null.
    records_ = &records;
    lists_ = &lists;
    QWidget* owner = this;
    TdmodMain2& main2 = docs_.main2();
    TDocumentCommands& c = Commands;
    // A command that is already set is kept, here and in the blocks below, so a caller can supply
    // its own beforehand. The lambdas hold references to the modules themselves, not to this
    // method's parameters, and so remain usable after it returns.
    if (!c.EditRecipients)
        c.EditRecipients = [&records, &lists, &main2, owner](bool vendors, const QString& id) {
            return TdgRecipientsBase::EditRecipients(
                records, vendors,
                main2.UserPermission(vendors ? QStringLiteral("PidVendors")
                                             : QStringLiteral("PidCustomers")),
                id, owner, [&lists](TdgRecipientsBase& w) {
                    w.GoToAccounts = [&lists, &w] { TdgAccounts::Execute(lists, &w); };
                    w.GoToSalesPerson = [&lists, &w] { TdgSalesPerson::Execute(lists, &w); };
                });
        };
    if (!c.EditSalesPersons)
        c.EditSalesPersons = [&lists, owner] { TdgSalesPerson::Execute(lists, owner); };
    if (!c.EditJobs)
        c.EditJobs = [&lists, owner] { TdgJobs::Execute(lists, {}, owner); };
    if (!c.EditComments)
        c.EditComments = [&lists, owner](int type) { TdgComments::Execute(lists, type, owner); };
    if (!c.EditUnits)
        c.EditUnits = [&records, &main2, owner] {
            TdgUnitMeasure::Execute(records, main2.UserPermission(QStringLiteral("PidInventory")),
                                    owner);
        };
    if (!c.EditAccounts)
        c.EditAccounts = [&lists, owner] { TdgAccounts::Execute(lists, owner); };
    if (!c.AmountPaid)
        c.AmountPaid = [&main2, owner](const QString& docID, const QString& name, bool vendor) {
            return ShowDocumentRcptPymts(main2, docID, name, vendor,
                                         main2.UserPermission(QStringLiteral("PidReceipts")),
                                         owner);
        };
    if (!c.ShowInventory)
        c.ShowInventory = [this, &records, &main2, owner](const QString& itemID) {
            ReturnToLinesWhenClosed(
                TdgInventoryList::ShowPicker(
                    records, owner, main2.UserPermission(QStringLiteral("PidInventory")), itemID),
                *this, grdLines);
        };
}

// Any level above no access will do, since a list can also be opened just for looking.
bool TdgDocument::mayOpen(const char* permissionColumn) const
{
    return docs_.main2().UserPermission(QLatin1String(permissionColumn)) > dpmNoAccess;
}

// A button works when its command exists and the user may open the window behind it; most also
// need an editable document. Runs from ApplyEditRights and again at the end of FormShow, so
// commands must be in place before the window is shown.
void TdgDocument::ApplyCommandRights()
{
    const bool vendor = vendorDocument();
    const bool edit = !readOnly_;
    lkupRecipients->button()->setEnabled(edit && Commands.EditRecipients &&
                                         mayOpen(vendor ? "PidVendors" : "PidCustomers"));
    // Not offered for vendors, whose documents take the ship-to details from the company.
    btnShipTo->setEnabled(edit && !vendor && Commands.InsertShipToAddress &&
                          mayOpen("PidCustomers"));
    btnAttnTo->setEnabled(edit && static_cast<bool>(Commands.CustomizeAttnTo));
    lkupSalesPerson->button()->setEnabled(edit && Commands.EditSalesPersons &&
                                          mayOpen("PidSalesPersons"));
    lkupJobs->button()->setEnabled(edit && Commands.EditJobs && mayOpen("PidJobs"));
    lkupComments->button()->setEnabled(edit && static_cast<bool>(Commands.EditComments));
    // Keeping the accounts list changes nothing of the document.
    lkupAccounts->button()->setEnabled(Commands.EditAccounts && mayOpen("PidAccounts"));
    btnAmountPaid->setEnabled(Commands.AmountPaid && mayOpen("PidReceipts"));
    btnOptionsLayouts->setEnabled(static_cast<bool>(Commands.OptionsLayouts));
}

// Runs a window that edits a list and then reads the list again, so that the look-up shows what
// was added or changed. A list that is closed, being edited or holding unsaved changes is not
// refreshed, so those changes are left alone. A null list means there is nothing to refresh.
void TdgDocument::runListWindow(const std::function<void()>& window, db::Dataset* list)
{
    if (!window)
        return;
    window();
    if (list && list->isActive() && !list->isEditing() &&
        !(list->cachedUpdates() && list->hasPendingUpdates()))
        list->refresh();
}

// Opens the customers or vendors window and puts right what it may have disturbed: the list's
// contents, its caching, the selected recipient and the range on the contacts. The closing steps
// run whether or not a recipient was chosen.
void TdgDocument::EditRecipients()
{
    if (!Commands.EditRecipients)
        return;
    const bool vendor = vendorDocument();
    db::Table& header = docs_.tDocMain;
    // The customers window narrows the contacts its own way.
    if (records_)
        records_->tContacts.cancelRange();
    const QString chosen = Commands.EditRecipients(vendor, header.value(kCustomerID).toString());
    db::Query& list = vendor ? docs_.qVendors : docs_.qCustomers;
    // The window has already run above because its result was needed, so an empty function is
    // passed and just the refresh with its conditions is used.
    runListWindow([] {}, &list);
    if (list.isActive() && !list.cachedUpdates() && docs_.main2().CachedUpdates)
        list.beginCachedUpdates();
    // A recipient chosen there while the document is still open for editing becomes its own.
    if (!readOnly_ && !chosen.isEmpty() && chosen != header.value(kCustomerID).toString() &&
        isEmptyText(header.value(kCustomerID)) && list.locate({kID}, {chosen})) {
        if (!header.isEditing())
            header.edit();
        header.setValue(kCustomerID, chosen);
        RecipientChosen();
    }
    // Refreshing and searching can leave the list on another row, so the header's recipient is
    // selected again. The range on the contacts was cancelled at the start and is put back last.
    docs_.SelectRecipient(header.value(kCustomerID).toString());
    lkupRecipients->setListDataset(&list);
    RestrictContacts();
}

void TdgDocument::OpenContacts()
{
    if (!records_)
        return;
    db::Table& contacts = records_->tContacts;
    if (!contacts.isActive())
        contacts.open();
    // When the program caches updates the contacts do so too, like the other lists. The filter is
    // switched off before caching begins.
    if (docs_.main2().CachedUpdates) {
        contacts.setFiltered(false);
        if (!contacts.cachedUpdates())
            contacts.beginCachedUpdates();
    }
    lkupContacts->setListDataset(&contacts);
    lkupContacts->setListFields(
        kID, {QStringLiteral("Name"), QStringLiteral("Salutation"), QStringLiteral("Position")},
        {tr("Name"), tr("Sal"), tr("Position")});
    RestrictContacts();
}

void TdgDocument::RestrictContacts()
{
    if (!records_)
        return;
    db::Table& contacts = records_->tContacts;
    if (!contacts.isActive())
        return;
    // By the primary key's range, so that a recipient's contacts are found by key.
    contacts.setFiltered(false);
    contacts.setIndexName(QString());
    const QString id = docs_.tDocMain.value(kCustomerID).toString();
    // Equal start and end leave the contacts of the header's recipient. Because the range follows
    // the header, it is set again after each change of recipient or document.
    contacts.setRange({id}, {id});
}

// Writes the attention line from the contact row that the look-up has made current. A salutation
// "Dr" and a name "Lee" give "Dr Lee"; without a salutation the name stands alone, with no leading
// space. The header is put into edit state if it is not there yet, since a value cannot be set
// otherwise.
void TdgDocument::ContactChosen()
{
    if (!records_ || readOnly_)
        return;
    db::Table& contacts = records_->tContacts;
    if (!contacts.isActive() || contacts.isEmpty())
        return;
    const QString salutation = contacts.value(QStringLiteral("Salutation")).toString().trimmed();
    const QString name = contacts.value(QStringLiteral("Name")).toString();
    db::Table& header = docs_.tDocMain;
    if (!header.isEditing())
        header.edit();
    header.setValue(
        QStringLiteral("AttnTo"),
        attentionLine(salutation.isEmpty() ? name : salutation + QLatin1Char(' ') + name));
}

// Replaces the summary text with the message of the chosen comment; whatever stood there is
// overwritten. A comment row with a blank name is ignored.
void TdgDocument::CommentChosen()
{
    if (!lists_ || readOnly_)
        return;
    db::Query& comments = lists_->qComments;
    if (!comments.isActive() || comments.isEmpty() ||
        isEmptyText(comments.value(QStringLiteral("Name"))))
        return;
    db::Table& header = docs_.tDocMain;
    if (!header.isEditing())
        header.edit();
    header.setValue(QStringLiteral("SummaryText"), comments.value(QStringLiteral("MessageText")));
}

// With the record lists the wording is left to the document operations; without them the bare name
// is used.
QString TdgDocument::attentionLine(const QString& name) const
{
    if (lists_)
        return lists_->operations().AttentionLine(name);
    return name;
}

// The warning comes first because items picked there lead to lines with default tax. The picker
// starts at the current line's item, or gets an empty ID when the document has no lines.
void TdgDocument::ShowInventory()
{
    WarnNoRecipientTax();
    if (!Commands.ShowInventory)
        return;
    db::Table& lines = docs_.tDocDet;
    const QString item = lines.isActive() && !lines.isEmpty()
                             ? lines.value(QStringLiteral("InvtItemID")).toString()
                             : QString();
    Commands.ShowInventory(item);
}

// Stores the document before its receipts or payments are edited, because those belong to a stored
// document ID. If the save moved the table to another document the window closes, as in runOutput.
void TdgDocument::AmountPaidClick()
{
    if (!Commands.AmountPaid)
        return;
    const QString id = docs_.tDocMain.value(kID).toString();
    if (aSave->isEnabled() && !SaveAction())
        return;
    if (docs_.tDocMain.value(kID).toString() != id) {
        close();
        return;
    }
    LoadCurrentDocumentState();
    TDocOperations* ops = lists_ ? &lists_->operations() : nullptr;
    if (ops)
        ops->ReceiptsOfOpenDocument = true;
    // The flag marks receipts entered from the open document. The guard clears it on an exception
    // too; left on, it would affect receipts entered later from elsewhere.
    const auto reset = qScopeGuard([ops] {
        if (ops)
            ops->ReceiptsOfOpenDocument = false;
    });
    const TDocument& doc = docs_.CurrentDocument;
    if (Commands.AmountPaid(doc.DocID, doc.RecipientName, doc.RecipientIsVendor)) {
        // The entries window stored the received total; show what is stored now.
        db::Table& header = docs_.tDocMain;
        // Cached header changes are dropped before the refresh so that the stored total received
        // is what appears.
        if (header.cachedUpdates() && header.hasPendingUpdates())
            header.cancelUpdates();
        header.refresh();
        aSave->setEnabled(false);
        aCancel->setEnabled(false);
    }
}

// Checks for full rights again although the button is hidden without them. Afterwards the layout
// choice, the captions and the line columns are built anew, since each is read from the layout
// data that the command may have changed.
void TdgDocument::OptionsLayoutsClick()
{
    RequirePermission(Permissions, dpmFull);
    if (!Commands.OptionsLayouts)
        return;
    Commands.OptionsLayouts();
    PrepareLayoutChoice();
    ApplyHeaderFooterSpec();
    ApplyLineColumns();
}

// --- layouts and captions ---------------------------------------------------------------------

void TdgDocument::PrepareLayoutChoice()
{
    TdmodMain2& main2 = docs_.main2();
    const int type = docs_.CurrentDocument.DocTypeID;
    db::Query& types = docs_.qDocTypes;
    db::Query& templates = docs_.qDocTemplates;
    // Clearing and refilling the box changes its current index several times; its signals are
    // blocked so that this does not look like choices made by the user.
    const QSignalBlocker block(cbxdocLayout);
    cbxdocLayout->clear();
    // The fallback for a type that is not found, has the standard layout or has no layouts: one
    // entry without data in a disabled box.
    const auto standard = [this] {
        cbxdocLayout->clear();
        cbxdocLayout->addItem(tr("Standard (Basic)"));
        cbxdocLayout->setEnabled(false);
    };
    if (!types.isActive() || !types.locate({kID}, {type})) {
        standard();
        return;
    }
    if (!templates.isActive())
        main2.OpenDataSet(templates);
    // The filter keeps the type by value, because the function stays with the templates query
    // after this method has returned. Switching the filter off and on makes the query apply the
    // new condition.
    templates.onFilterRecord = [type](db::Dataset& d) {
        return d.value(QStringLiteral("MainID")).toInt() == type;
    };
    templates.setFiltered(false);
    templates.setFiltered(true);
    // A type without layouts gets a "Default Layout", which is also entered as the type's default.
    // The new ID is read while the added row is current, before saving and filtering can move the
    // query.
    if (templates.isEmpty() && lists_ && !readOnly_) {
        lists_->operations().AddDocTemplate(type, QStringLiteral("Default Layout"));
        const QVariant added = templates.value(kID);
        main2.SaveDataSet(templates, false, false);
        if (!types.isEditing())
            types.edit();
        types.setValue(QStringLiteral("DefaultTemplateID"), added);
        types.post();
        main2.SaveDataSet(types, true, true);
        templates.setFiltered(false);
        templates.setFiltered(true);
    }
    if (types.value(QStringLiteral("LayoutType")).toInt() == 0) {
        standard();
        return;
    }
    for (templates.first(); !templates.eof(); templates.next())
        cbxdocLayout->addItem(templates.value(QStringLiteral("TemplateName")).toString(),
                              templates.value(kID));
    if (cbxdocLayout->count() == 0) {
        standard();
        return;
    }
    cbxdocLayout->setEnabled(true);
    // If the type's default layout is not in the list, findData gives -1 and the first layout is
    // taken, so the box does not end up without a choice.
    const int chosen = cbxdocLayout->findData(types.value(QStringLiteral("DefaultTemplateID")));
    cbxdocLayout->setCurrentIndex(qMax(chosen, 0));
}

// Applies the layout's captions and switches to the header and footer. A caption falls back to the
// standard text when the row or column is missing or the text is blank. A switch falls back just
// for a missing row or column, so a stored "off" is respected.
void TdgDocument::ApplyHeaderFooterSpec()
{
    db::Query& spec = docs_.qDocHdrFtrSpec;
    docs_.main2().OpenDataSet(spec);
    const bool row = spec.isActive() && !spec.isEmpty();
    const auto caption = [&](const char* column, const QString& standard) {
        if (!row || !spec.findField(QLatin1String(column)))
            return standard;
        const QString text = spec.value(QLatin1String(column)).toString().trimmed();
        return text.isEmpty() ? standard : text;
    };
    const auto flag = [&](const char* column, bool standard) {
        return row && spec.findField(QLatin1String(column))
                   ? spec.value(QLatin1String(column)).toBool()
                   : standard;
    };
    pnlShipTo->setVisible(flag("HShowShipToAddr", true));
    const bool vendor = vendorDocument();
    const int taxType = docs_.main2().CurrentCompany.TaxTypeID;
    lblDocDate->setText(caption("HDate", tr("Date")));
    lblCustRef->setText(caption("HYourRef", vendor ? tr("Vend Ref#") : tr("Cust Ref#")));
    lblOwnRef->setText(caption("HOurRef", tr("Our Ref#")));
    lblSalesPerson->setText(caption("HSalesperson", tr("Salesperson")));
    lblJobCode->setText(caption("HJobCode", tr("Job Code")));
    lblComments->setText(caption("FComments", tr("Comments")));
    lblTotBefTax->setText(caption("FTotBefTax", tr("Total Before Tax")));
    lblTotTax->setText(caption("FTotTax", taxType == 2 ? tr("Total Tax1") : tr("Total Tax")));
    lblTotTax2->setText(caption("FTotTax2", tr("Total Tax2")));
    lblTotAftTax->setText(caption("FTotAftTax", tr("Total After Tax")));
    lblBalanceDue->setText(caption("FBalanceDue", tr("Balance Due")));
    // Pairs each memo with the columns for its caption and its switch. The column name doubles as
    // the standard caption, so a memo switched on without a title is labelled "HMemo1", for
    // example. Memos are hidden unless the layout turns them on.
    const struct {
        QLabel* label;
        ui::BoundMemo* memo;
        const char* caption;
        const char* enabled;
    } memos[] = {{lblHMemo1, dbmHMemo1, "HMemo1", "HMemo1E"},
                 {lblHMemo2, dbmHMemo2, "HMemo2", "HMemo2E"},
                 {lblFMemo1, dbmFMemo1, "FMemo1", "FMemo1E"},
                 {lblFMemo2, dbmFMemo2, "FMemo2", "FMemo2E"}};
    for (const auto& m : memos) {
        const bool on = flag(m.enabled, false);
        m.label->setText(caption(m.caption, QLatin1String(m.caption)));
        m.label->setVisible(on);
        m.memo->setVisible(on);
    }
}

// Connects the look-ups to their lists, each keyed by ID. A list is opened before it is given to
// its look-up. Without the record modules the look-ups stay without lists and the window still
// opens.
void TdgDocument::OpenLookupLists()
{
    TdmodMain2& main2 = docs_.main2();
    if (records_)
        main2.OpenDataSet(records_->qUM);
    if (!lists_)
        return;
    const struct {
        ui::LookupComboBox* lookup;
        db::Query& list;
        QStringList fields;
        QStringList titles;
    } lookups[] = {
        {lkupSalesPerson,
         lists_->qSalesPerson,
         {QStringLiteral("Name"), QStringLiteral("JobTitle")},
         {tr("Name"), tr("Job Title")}},
        {lkupJobs,
         lists_->qJobs,
         {QStringLiteral("JobNo"), QStringLiteral("Name"), QStringLiteral("ContractDate")},
         {tr("Job No#"), tr("Job/ Project Name"), tr("Contract Date")}},
        {lkupComments, lists_->qComments, {QStringLiteral("Name")}, {tr("Title")}},
        {lkupAccounts, lists_->qAccounts, {QStringLiteral("Name"), kID}, {tr("Name"), tr("ID")}},
    };
    for (const auto& l : lookups) {
        main2.OpenDataSet(l.list);
        l.lookup->setListDataset(&l.list);
        l.lookup->setListFields(kID, l.fields, l.titles);
    }
}

// Works like the shorter overload but with record modules. The caller's prepare step runs before
// SetRecordModules, which fills in just the commands still empty, so the caller's own commands
// win.
void OpenNewDocument(TdmodRecords& records, TdmodRecordLists& lists, int docTypeID,
                     const std::function<void(TdgDocument&)>& prepare, QWidget* parent)
{
    TdmodDocData& docs = records.docData();
    const TDBPerm level = docs.DocTypePermission(docTypeID);
    if (level < dpmAdd)
        throw db::EngineError(db::err::General,
                              QStringLiteral("You do not have permissions to access this data"));
    docs.NewDocument(docTypeID);
    TdgDocument w(docs, parent);
    if (prepare)
        prepare(w);
    w.SetRecordModules(records, lists);
    w.ShowDocument(level, true);
}

// The document is loaded before the window is built, because the constructor ties the controls to
// the shared tables and the level depends on the loaded type. Preparation keeps the same order as
// for a new document.
void OpenStoredDocument(TdmodRecords& records, TdmodRecordLists& lists, const QString& docID,
                        const std::function<void(TdgDocument&)>& prepare, QWidget* parent)
{
    TdmodDocData& docs = records.docData();
    LoadStoredDocument(docs, docID);
    const TDBPerm level = docs.DocTypePermission(docs.CurrentDocument.DocTypeID);
    TdgDocument w(docs, parent);
    if (prepare)
        prepare(w);
    w.SetRecordModules(records, lists);
    w.ShowDocument(level, false);
}

// The refresh lets the unit column offer new units at once. Without the record module there is no
// list to refresh, and an unset command makes the call do nothing.
void TdgDocument::EditUnitsList()
{
    runListWindow(Commands.EditUnits, records_ ? &records_->qUM : nullptr);
}
