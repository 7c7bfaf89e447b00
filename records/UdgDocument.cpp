// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgDocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/UDBWindowParts.h"
#include "app/UServices.h"
#include "app/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guards.h"
#include "platform/ui/LookupComboBox.h"
#include "platform/ui/Prompt.h"
#include "records/UDocTools.h"
#include "records/UDocument.h"
#include "records/UStock.h"
#include "records/UdmodDocData.h"

namespace {

const QString kID = QStringLiteral("ID");
const QString kCustomerID = QStringLiteral("CustomerID");

template <class T> T* bound(QWidget* parent, ui::DataSource* source, const char* field)
{
    auto* control = new T(parent);
    control->setObjectName(QStringLiteral("dbe") + QLatin1String(field));
    control->setDataSource(source);
    control->setDataField(QLatin1String(field));
    return control;
}

QToolButton* ellipsis(QWidget* parent, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    b->setEnabled(false); // the windows it opens are not part of this one
    return b;
}

bool isEmptyText(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

TdgDocument::TdgDocument(TdmodDocData& docs, QWidget* parent)
    : TdgDBBase(docs.main2(), parent)
    , docs_(docs)
    , save_(docs)
{
    setObjectName(QStringLiteral("dgDocument"));
    dsrcForm->setDataset(&docs_.tDocMain);
    dsrcLines = new ui::DataSource(this);
    dsrcLines->setObjectName(QStringLiteral("dsrcLines"));
    ConnectToProgram(*dsrcLines, docs_.main2());
    dsrcLines->setDataset(&docs_.tDocDet);
    connect(dsrcLines, &ui::DataSource::stateChanged, this, [this] {
        if (dsrcLines->isEditing()) {
            aSave->setEnabled(true);
            aCancel->setEnabled(true);
        }
    });
    connect(dsrcLines, &ui::DataSource::dataChanged, this, [this](const db::Field* field) {
        if (!field && HasPendingChanges(&docs_.tDocDet)) {
            aSave->setEnabled(true);
            aCancel->setEnabled(true);
        }
    });

    for (ui::Action* a : {aEdit, aDelete, aFirst, aPrior, aNext, aLast})
        a->setVisible(false);
    aAdd->setToolTip(tr("Save updates and add a new document"));

    // The output bar sits between the toolbar and the pages.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlOutput"));
    buildOutputBar(bar);
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, bar);

    buildMainPage();
    buildMorePage();
    Tools = new TDocumentTools(*this, docs_);
}

TdgDocument::~TdgDocument() = default;

void TdgDocument::buildOutputBar(QWidget* bar)
{
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    cbxdocLayout = new QComboBox(bar);
    cbxdocLayout->setObjectName(QStringLiteral("cbxdocLayout"));
    cbxdocLayout->addItem(tr("Standard (Basic)"));
    cbxdocLayout->setEnabled(false);
    row->addWidget(cbxdocLayout);
    const auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, bar);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        return b;
    };
    btnPreview = button("btnPreview", tr("&Preview"));
    btnPrint = button("btnPrint", tr("Print"));
    btnEmail = button("btnEmail", tr("Email"));
    btnOptionsLayouts = button("btnOptionsLayouts", tr("Options && Layouts"));
    btnOptionsLayouts->setEnabled(false); // the layouts window comes with its own command
    auto* keepSize = new QCheckBox(tr("Save form && column size"), bar);
    keepSize->setObjectName(QStringLiteral("chkSaveFormSize"));
    row->addWidget(keepSize);
    row->addStretch(1);
    connect(btnPreview, &QPushButton::clicked, this,
            [this] { runOutput(Output.PreviewDocument, QStringLiteral("preview")); });
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { runOutput(Output.PrintDocument, QStringLiteral("print")); });
    connect(btnEmail, &QPushButton::clicked, this,
            [this] { runOutput(Output.EmailDocument, QStringLiteral("email")); });
}

void TdgDocument::buildMainPage()
{
    ui::DataSource* h = dsrcForm;
    auto* page = new QVBoxLayout(tshtMain);
    auto* top = new QHBoxLayout;
    page->addLayout(top);

    // Recipient area.
    auto* recipient = new QGridLayout;
    top->addLayout(recipient, 3);
    lblRecipient = new QLabel(tr("Customer"), tshtMain);
    lkupRecipients = new ui::LookupComboBox(tshtMain);
    lkupRecipients->setObjectName(QStringLiteral("lkupRecipients"));
    lkupRecipients->setDataSource(h);
    lkupRecipients->setDataField(kCustomerID);
    lkupRecipients->button()->setEnabled(false);
    lblRecipient->setBuddy(lkupRecipients->comboBox());
    recipient->addWidget(lblRecipient, 0, 0);
    recipient->addWidget(lkupRecipients, 0, 1);
    dbeAttnTo = bound<ui::BoundEdit>(tshtMain, h, "AttnTo");
    auto* attn = new QLabel(tr("Attn To"), tshtMain);
    attn->setBuddy(dbeAttnTo);
    recipient->addWidget(attn, 1, 0);
    recipient->addWidget(dbeAttnTo, 1, 1);
    dbeDescription = bound<ui::BoundEdit>(tshtMain, h, "Description");
    auto* desc = new QLabel(tr("Description"), tshtMain);
    desc->setBuddy(dbeDescription);
    recipient->addWidget(desc, 2, 0);
    recipient->addWidget(dbeDescription, 2, 1);
    pnlCurrency = new QWidget(tshtMain);
    auto* curr = new QHBoxLayout(pnlCurrency);
    curr->setContentsMargins(0, 0, 0, 0);
    curr->addWidget(new QLabel(tr("Currency"), pnlCurrency));
    dbeCurrCode = bound<ui::BoundEdit>(pnlCurrency, h, "CurrCode");
    dbeCurrCode->link().setReadOnly(true);
    curr->addWidget(dbeCurrCode);
    curr->addWidget(new QLabel(tr("Ex. Rate"), pnlCurrency));
    dbeCurrXRate = bound<ui::BoundEdit>(pnlCurrency, h, "CurrXRate");
    curr->addWidget(dbeCurrXRate);
    recipient->addWidget(pnlCurrency, 3, 0, 1, 2);
    recipient->setRowStretch(4, 1);

    // Ship-to panel.
    pnlShipTo = new QWidget(tshtMain);
    auto* ship = new QGridLayout(pnlShipTo);
    ship->setContentsMargins(0, 0, 0, 0);
    top->addWidget(pnlShipTo, 3);
    dbeShipToName = bound<ui::BoundEdit>(pnlShipTo, h, "ShipToName");
    dbmShipToAddress = bound<ui::BoundMemo>(pnlShipTo, h, "ShipToAddress");
    dbmShipToAddress->setFixedHeight(dbeShipToName->sizeHint().height() * 2);
    dbeShipToAttnTo = bound<ui::BoundEdit>(pnlShipTo, h, "ShipToAttnTo");
    dbeShipToTel = bound<ui::BoundEdit>(pnlShipTo, h, "ShipToTel");
    btnShipTo = ellipsis(pnlShipTo, tr("Insert address from customer list"));
    ship->addWidget(new QLabel(tr("ShipTo"), pnlShipTo), 0, 0);
    ship->addWidget(dbeShipToName, 0, 1);
    ship->addWidget(btnShipTo, 0, 2);
    ship->addWidget(new QLabel(tr("Address"), pnlShipTo), 1, 0);
    ship->addWidget(dbmShipToAddress, 1, 1, 1, 2);
    ship->addWidget(new QLabel(tr("Attn To"), pnlShipTo), 2, 0);
    ship->addWidget(dbeShipToAttnTo, 2, 1, 1, 2);
    ship->addWidget(new QLabel(tr("Tel"), pnlShipTo), 3, 0);
    ship->addWidget(dbeShipToTel, 3, 1, 1, 2);
    ship->setRowStretch(4, 1);

    // Number, date and references.
    auto* other = new QGridLayout;
    top->addLayout(other, 2);
    dbeDocNo = bound<ui::BoundEdit>(tshtMain, h, "DocNo");
    dbeDocNo->link().setReadOnly(true);
    btnDocNo = new QToolButton(tshtMain);
    btnDocNo->setText(QStringLiteral("..."));
    btnDocNo->setToolTip(tr("Edit document number"));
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
    dbdDocDate = bound<ui::BoundDateEdit>(tshtMain, h, "DocDate");
    dbeCustRef = bound<ui::BoundEdit>(tshtMain, h, "CustRef");
    dbeOwnRef = bound<ui::BoundEdit>(tshtMain, h, "OwnRef");
    lblCustRef = new QLabel(tr("Cust Ref#"), tshtMain);
    const auto labelled = [&](int row, QLabel* label, QWidget* w) {
        label->setBuddy(w);
        other->addWidget(label, row, 0);
        other->addWidget(w, row, 1);
    };
    labelled(0, new QLabel(tr("Doc No#"), tshtMain), dbeDocNo);
    other->addWidget(btnDocNo, 0, 2);
    labelled(1, new QLabel(tr("Date"), tshtMain), dbdDocDate);
    labelled(2, lblCustRef, dbeCustRef);
    labelled(3, new QLabel(tr("Our Ref#"), tshtMain), dbeOwnRef);
    other->setRowStretch(4, 1);

    // Lines.
    auto* serial = new QHBoxLayout;
    chkAutoSerialNo = new QCheckBox(tr("  Auto Serial No"), tshtMain);
    chkAutoSerialNo->setObjectName(QStringLiteral("chkAutoSerialNo"));
    chkAutoSerialNo->setChecked(docs_.AutoSerialNo);
    connect(chkAutoSerialNo, &QCheckBox::toggled, this,
            [this](bool on) { docs_.AutoSerialNo = on; });
    serial->addWidget(chkAutoSerialNo);
    serial->addStretch(1);
    page->addLayout(serial);
    grdLines = new ui::DataGrid(tshtMain);
    grdLines->setObjectName(QStringLiteral("grdLines"));
    grdLines->setRowSelect(false);
    grdLines->setColumnResizing(true);
    grdLines->setConfirmDelete(true);
    grdLines->setCancelOnExit(true);
    grdLines->setDataSource(dsrcLines);
    grdLines->installEventFilter(this);
    page->addWidget(grdLines, 1);

    // Footer: comment text, status and totals.
    auto* footer = new QHBoxLayout;
    page->addLayout(footer);
    auto* notes = new QGridLayout;
    footer->addLayout(notes, 3);
    dbmSummaryText = bound<ui::BoundMemo>(tshtMain, h, "SummaryText");
    dbmSummaryText->setFixedHeight(dbeShipToName->sizeHint().height() * 3);
    auto* comments = new QLabel(tr("Comments"), tshtMain);
    comments->setBuddy(dbmSummaryText);
    notes->addWidget(comments, 0, 0);
    notes->addWidget(dbmSummaryText, 0, 1, 1, 3);
    lblStatus = new QLabel(tr("Status"), tshtMain);
    cbxStatus = bound<ui::BoundComboBox>(tshtMain, h, "Status");
    cbxStatus->setTextItems(
        {QStringLiteral("Pending"), QStringLiteral("Converted"), QStringLiteral("Closed")});
    cbxDeliveryStatus = bound<ui::BoundComboBox>(tshtMain, h, "DeliveryStatusID");
    cbxDeliveryStatus->setItems({{tr("Draft"), 0},
                                 {tr("Outbox"), 5},
                                 {tr("Printed"), 10},
                                 {tr("Emailed"), 20},
                                 {tr("Printed & Emailed"), 30}});
    notes->addWidget(lblStatus, 1, 0);
    notes->addWidget(cbxStatus, 1, 1);
    notes->addWidget(new QLabel(tr("Del. Status"), tshtMain), 1, 2);
    notes->addWidget(cbxDeliveryStatus, 1, 3);

    auto* totals = new QGridLayout;
    footer->addLayout(totals, 2);
    const auto total = [&](int row, QLabel*& label, ui::BoundEdit*& edit, const char* field,
                           const QString& caption, bool readOnly) {
        label = new QLabel(caption, tshtMain);
        edit = bound<ui::BoundEdit>(tshtMain, h, field);
        edit->setAlignment(Qt::AlignRight);
        edit->link().setReadOnly(readOnly);
        label->setBuddy(edit);
        totals->addWidget(label, row, 0);
        totals->addWidget(edit, row, 1);
    };
    total(0, lblTotBefTax, dbeTotBefTax, "TotBefTax", tr("Total Before Tax"), true);
    total(1, lblTotTax, dbeTotTax, "TotTax", tr("Total Tax"), false);
    total(2, lblTotTax2, dbeTotTax2, "TotTax2", tr("Total Tax2"), false);
    total(3, lblTotAftTax, dbeTotAftTax, "TotAftTax", tr("Total After Tax"), true);
    total(4, lblTotReceived, dbeTotReceived, "TotReceived", tr("Received"), true);
    total(5, lblBalanceDue, dbeBalanceDue, "BalanceDue", tr("Balance Due"), true);
    btnAmountPaid = new QPushButton(tr("Amount Paid"), tshtMain);
    btnAmountPaid->setEnabled(false); // the receipts window comes with its own issue
    totals->addWidget(btnAmountPaid, 4, 2);
    // A typed tax total sets the total after tax.
    for (ui::BoundEdit* e : {dbeTotTax, dbeTotTax2})
        e->installEventFilter(this);
    connect(dsrcForm, &ui::DataSource::dataChanged, this, [this](const db::Field* field) {
        if (docs_.ManualTaxEdit && field &&
            (field->name().compare(QStringLiteral("TotTax"), Qt::CaseInsensitive) == 0 ||
             field->name().compare(QStringLiteral("TotTax2"), Qt::CaseInsensitive) == 0))
            runCommand([this] { docs_.RecalcTotalAfterManualTax(); });
    });

    connect(lkupRecipients, &ui::LookupComboBox::chosen, this,
            [this] { runCommand([this] { RecipientChosen(); }); });
    lkupRecipients->setBeforeDropDown([this] {
        db::Dataset* list = lkupRecipients->listDataset();
        if (list && list->isActive() && list->isEmpty())
            dsrcForm->prompt().confirm(
                vendorDocument()
                    ? QStringLiteral("You have not defined any vendors yet. Do you want to add "
                                     "a new vendor now ?")
                    : QStringLiteral("You have not defined any customers yet. Do you want to "
                                     "add a new customer now ?"));
        return true;
    });
}

void TdgDocument::buildMorePage()
{
    tshtMore = new QWidget(PageControl1);
    tshtMore->setObjectName(QStringLiteral("tshtMore"));
    PageControl1->insertTab(1, tshtMore, tr("More"));
    auto* g = new QGridLayout(tshtMore);
    ui::DataSource* h = dsrcForm;
    auto* createdBy = bound<ui::BoundEdit>(tshtMore, h, "CreatedBy");
    auto* created = bound<ui::BoundEdit>(tshtMore, h, "Created");
    auto* editedBy = bound<ui::BoundEdit>(tshtMore, h, "LastEditedBy");
    auto* edited = bound<ui::BoundEdit>(tshtMore, h, "LastEdited");
    for (ui::BoundEdit* e : {createdBy, created, editedBy, edited})
        e->link().setReadOnly(true);
    g->addWidget(new QLabel(tr("Created By"), tshtMore), 0, 0);
    g->addWidget(createdBy, 0, 1);
    g->addWidget(created, 0, 2);
    g->addWidget(new QLabel(tr("Last Edited By"), tshtMore), 1, 0);
    g->addWidget(editedBy, 1, 1);
    g->addWidget(edited, 1, 2);
    lblAccount = new QLabel(tr("Account"), tshtMore);
    dbeAccountID = bound<ui::BoundEdit>(tshtMore, h, "AccountID");
    g->addWidget(lblAccount, 2, 0);
    g->addWidget(dbeAccountID, 2, 1);
    dbmRemarksMore = bound<ui::BoundMemo>(tshtMore, h, "Remarks");
    g->addWidget(new QLabel(tr("Private Remarks"), tshtMore), 3, 0);
    g->addWidget(dbmRemarksMore, 3, 1, 1, 2);
    dbmDeliveryLog = bound<ui::BoundMemo>(tshtMore, h, "DeliveryLog");
    dbmDeliveryLog->link().setReadOnly(true);
    g->addWidget(new QLabel(tr("Delivery Log"), tshtMore), 4, 0);
    g->addWidget(dbmDeliveryLog, 4, 1, 1, 2);
    g->setRowStretch(5, 1);
}

bool TdgDocument::vendorDocument() const
{
    return docs_.CurrentDocument.RecipientIsVendor;
}

QString TdgDocument::blankRecipientText() const
{
    return vendorDocument() ? QStringLiteral("Vendor name cannot be left blank")
                            : QStringLiteral("Customer name cannot be left blank");
}

bool TdgDocument::hasChanges() const
{
    return HasPendingChanges(&docs_.tDocMain) || HasPendingChanges(&docs_.tDocDet);
}

void TdgDocument::ShowDocument(TDBPerm level, bool isNewDocument)
{
    IsNewDocument = isNewDocument;
    ShowWithPermission(level);
}

void TdgDocument::StartCaching()
{
    // Header and lines are held in the cache until Save, so that what the user types is written
    // inside the save's transaction and stays for another try when that transaction fails.
    for (db::Table* t : {&docs_.tDocMain, &docs_.tDocDet})
        if (t->isActive() && !t->cachedUpdates())
            t->beginCachedUpdates();
}

void TdgDocument::FormShow()
{
    TdgDBBase::FormShow();
    IMainServices& services = docs_.main2().Services();
    services.ShowPleaseWait(
        docs_.DocumentWindowShown
            ? QStringLiteral("Loading data ...")
            : QStringLiteral("Loading initial data. This may take a moment..."));
    const auto hideWait = qScopeGuard([&services] { services.HidePleaseWait(); });
    ui::WaitCursor wait;
    TdmodMain2& main2 = docs_.main2();
    const int type = docs_.CurrentDocument.DocTypeID;
    const bool vendor = vendorDocument();
    PageControl1->setTabVisible(PageControl1->indexOf(tshtNotes), false);

    lblRecipient->setText(vendor ? tr("Vendor") : tr("Customer"));
    lkupRecipients->button()->setToolTip(vendor ? tr("Add or edit Vendors")
                                                : tr("Add or edit Customers"));
    const bool account = vendor ? type == doctype::PurchaseOrder
                                : (type == doctype::Invoice || type == doctype::CreditNote ||
                                   type == doctype::DebitNote);
    lblAccount->setVisible(account);
    dbeAccountID->setVisible(account);
    multiCurrency_ = main2.qCompany.isActive() &&
                     main2.qCompany.value(QStringLiteral("MultiCurrEnabled")).toBool();

    docs_.OpenTaxLists();
    main2.OpenDataSet(docs_.qCustomers);
    main2.OpenDataSet(docs_.qVendors);
    docs_.DocumentWindowShown = true;

    lblCustRef->setText(vendor ? tr("Vend Ref#") : tr("Cust Ref#"));
    lblTotTax->setText(main2.CurrentCompany.TaxTypeID == 2 ? tr("Total Tax1") : tr("Total Tax"));
    lkupRecipients->setListDataset(vendor ? &docs_.qVendors : &docs_.qCustomers);
    lkupRecipients->setListFields(kID, {QStringLiteral("Name"), QStringLiteral("ContactName")},
                                  {tr("Name"), tr("Contact Name")});
    docs_.SelectRecipient(docs_.tDocMain.value(kCustomerID).toString());

    TaxWarningShown = false;
    PageControl1->setCurrentIndex(0);
    docs_.RecalcEnabled = true;

    lblStatus->setVisible(type == doctype::Quotation);
    cbxStatus->setVisible(type == doctype::Quotation);
    docs_.MovesStock = main2.StockLinked && stock::MovesStock(type);
    if (docs_.MovesStock)
        save_.SnapshotQtyBeforeEdit();
    StartCaching();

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
    if (IsNewDocument) {
        aSave->setEnabled(true);
        aCancel->setEnabled(true);
    }
    docs_.DocumentWindowOpen = true;
    lkupRecipients->comboBox()->setFocus();
    setStatusPanel(0, QString());
    Tools->WindowShown();
}

void TdgDocument::ApplyEditRights()
{
    const TDBPerm level = effectivePermissions();
    aAdd->setVisible(level >= dpmAdd);
    // The window offers no edit, delete or moving to another document.
    for (ui::Action* a : {aEdit, aDelete, aFirst, aPrior, aNext, aLast})
        a->setVisible(false);
    readOnly_ = level < dpmAdd || (level == dpmAdd && !IsNewDocument);
    dsrcForm->setAutoEdit(!readOnly_);
    dsrcLines->setAutoEdit(!readOnly_);
    lkupRecipients->setReadOnly(readOnly_);
    grdLines->setReadOnly(readOnly_);
    grdLines->setKeyboardInsert(!readOnly_);
    cbxStatus->setEnabled(!readOnly_);
    cbxDeliveryStatus->setEnabled(!readOnly_);
    chkAutoSerialNo->setEnabled(!readOnly_);
    Tools->EditRightsApplied(readOnly_);
}

void TdgDocument::UpdateCaption()
{
    setWindowTitle(
        QStringLiteral("%1 (%2)").arg(docs_.CurrentDocument.DocTypeName,
                                      docs_.tDocMain.value(QStringLiteral("DocNo")).toString()));
    aAdd->setToolTip(
        QStringLiteral("Save updates and add a new %1").arg(docs_.CurrentDocument.DocTypeName));
}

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
    const auto taxColumn = [](const char* field, db::Dataset& list) {
        ui::GridColumn c = ui::GridColumn::of(QLatin1String(field));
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
    ui::GridColumn discount = ui::GridColumn::of(QStringLiteral("Discount"));
    discount.editor = ui::CellEditor::PickList;
    for (int p = 5; p <= 50; p += 5)
        discount.pickList << QString::number(p);
    discount.freeText = true;
    std::vector<ui::GridColumn> columns{
        ui::GridColumn::of(QStringLiteral("SerialNo")),
        ui::GridColumn::of(QStringLiteral("ProductID")),
        ui::GridColumn::of(QStringLiteral("Description")),
        ui::GridColumn::of(QStringLiteral("Qty")),
        ui::GridColumn::of(QStringLiteral("UI")),
        ui::GridColumn::of(QStringLiteral("UnitPrice")),
        discount,
        shaded("DiscountAmt"),
        ui::GridColumn::of(QStringLiteral("Amount")),
        taxColumn("TaxID", vendor ? docs_.Tax1PLkupcds : docs_.Tax1SLkupcds),
        shaded("TaxRate"),
        taxColumn("Tax2ID", vendor ? docs_.Tax2PLkupcds : docs_.Tax2SLkupcds),
        shaded("Tax2Rate"),
    };
    columns[0].title = tr("S/No");
    columns[1].title = tr("Product ID");
    columns[3].title = tr("Qty");
    columns[5].title = tr("Unit Price");
    columns[7].title = tr("Disc. Amt");
    columns[9].title = tax1;
    columns[10].title = tax1 + QStringLiteral("%");
    columns[11].title = tax2;
    columns[12].title = tax2 + QStringLiteral("%");
    columns[6].visible = false; // shown again by its body column switch
    db::Query& spec = docs_.qDocBodySpec;
    docs_.main2().OpenDataSet(spec);
    for (ui::GridColumn& c : columns) {
        // The body column switches and titles of the layout captions.
        if (spec.locate({QStringLiteral("ColumnName")}, {c.fieldName}, {.caseInsensitive = true})) {
            c.visible = docs_.qDocBodySpec.value(QStringLiteral("Enable")).toBool();
            const QString title =
                docs_.qDocBodySpec.value(QStringLiteral("DisplayName")).toString();
            if (!title.isEmpty())
                c.title = title;
        }
    }
    if (taxType < 2)
        columns[11].visible = columns[12].visible = false;
    if (taxType < 1)
        columns[9].visible = columns[10].visible = false;
    grdLines->setColumns(std::move(columns));
    // No saved layout yet: the description takes the room that the numbers leave.
    grdLines->setFieldWidth(QStringLiteral("Description"), 320);
    Tools->LineColumnsApplied();
}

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

void TdgDocument::UpdateCurrencyPanel()
{
    pnlCurrency->setVisible(multiCurrency_ &&
                            docs_.tDocMain.value(QStringLiteral("UseFCurr")).toBool());
}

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
    const auto either = [&](const char* first, const char* second) {
        const QString v = text(first);
        return v.isEmpty() ? text(second) : v;
    };
    const QString contact = text("ContactName");
    header.setValue(QStringLiteral("AttnTo"), contact);
    const int type = docs_.CurrentDocument.DocTypeID;
    if (vendorDocument()) {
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
        if (type == doctype::PurchaseOrder && !text("AccountID").isEmpty())
            header.setValue(QStringLiteral("AccountID"), r.value(QStringLiteral("AccountID")));
    } else {
        header.setValue(QStringLiteral("ShipToName"), either("ShipToName", "Name"));
        header.setValue(QStringLiteral("ShipToAddress"), either("ShipToAddress", "Address"));
        const QString tel = either("ShipToTel", "Tel");
        header.setValue(QStringLiteral("ShipToTel"),
                        tel.isEmpty() ? QString() : QStringLiteral("Tel : ") + tel);
        header.setValue(QStringLiteral("ShipToFax"), either("ShipToFax", "Fax"));
        header.setValue(QStringLiteral("ShipToAttnTo"), contact);
        if ((type == doctype::Invoice || type == doctype::CreditNote ||
             type == doctype::DebitNote) &&
            !text("AccountID").isEmpty())
            header.setValue(QStringLiteral("AccountID"), r.value(QStringLiteral("AccountID")));
    }
    if (r.findField(QStringLiteral("SalesmanID")))
        header.setValue(QStringLiteral("SalesmanID"), r.value(QStringLiteral("SalesmanID")));
}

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
        header.setValue(QStringLiteral("UseFCurr"), true);
        header.setValue(QStringLiteral("CurrencyID"),
                        recipient.value(QStringLiteral("CurrencyID")));
    }
    UpdateCurrencyPanel();
}

void TdgDocument::WarnNoRecipientTax()
{
    if (TaxWarningShown || readOnly_ || docs_.main2().CurrentCompany.TaxTypeID <= 0 ||
        !isEmptyText(docs_.tDocMain.value(kCustomerID)))
        return;
    TaxWarningShown = true;
    dsrcForm->prompt().warning(
        vendorDocument()
            ? QStringLiteral("Warning! You have not selected a vendor yet. Vendor tax will be "
                             "ignored when inserting default tax in document body")
            : QStringLiteral("Warning! You have not selected a customer yet. Customer tax will "
                             "be ignored when inserting default tax in document body"));
}

bool TdgDocument::eventFilter(QObject* watched, QEvent* event)
{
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

bool TdgDocument::SaveAction()
{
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
    aSave->setEnabled(false);
    aCancel->setEnabled(false);
    UpdateCaption();
    return true;
}

void TdgDocument::aSaveExecute()
{
    SaveAction();
}

void TdgDocument::aCancelExecute()
{
    for (db::Table* t : {&docs_.tDocDet, &docs_.tDocMain})
        if (t->isEditing())
            t->cancel();
    aCancel->setEnabled(false);
}

void TdgDocument::aRefreshExecute()
{
    for (db::Table* t : {&docs_.tDocDet, &docs_.tDocMain}) {
        if (t->isEditing())
            t->cancel();
        if (t->cachedUpdates() && t->hasPendingUpdates())
            t->cancelUpdates();
        t->refresh();
    }
    if (docs_.MovesStock)
        save_.SnapshotQtyBeforeEdit();
    aSave->setEnabled(false);
    aCancel->setEnabled(false);
}

void TdgDocument::aAddExecute()
{
    if (aSave->isEnabled() && !SaveAction())
        return;
    TdgDBBase::aAddExecute();
    runCommand([this] {
        docs_.NewDocument(docs_.CurrentDocument.DocTypeID);
        IsNewDocument = true;
        StartCaching();
        if (docs_.MovesStock)
            save_.SnapshotQtyBeforeEdit();
        ApplyLineColumns();
        UpdateCaption();
        ApplyEditRights();
        aSave->setEnabled(true);
        aCancel->setEnabled(true);
        TaxWarningShown = false;
    });
}

void TdgDocument::FormClose()
{
    TdgDBBase::FormClose();
    Tools->WindowClosing();
    docs_.ManualTaxEdit = false;
    grdLines->commitEditor();
    dsrcForm->commitControls();
    dsrcLines->commitControls();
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
    if (IsNewDocument && isEmptyText(header.value(kCustomerID))) {
        // A new document nobody finished: its header goes, with any line and stock that an
        // earlier save of it stored. Its number stays taken.
        db::Session& s = docs_.main2().dbMainSession();
        const QString id = header.value(kID).toString();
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

void TdgDocument::runOutput(const std::function<void(const QVariant&)>& output, const QString& verb)
{
    if (!output)
        return;
    const QString id = docs_.tDocMain.value(kID).toString();
    if (aSave->isEnabled() && !SaveAction())
        return;
    if (docs_.tDocMain.value(kID).toString() != id) {
        dsrcForm->prompt().information(
            QStringLiteral("Cannot %1. Edits that you have made has caused this document to be "
                           "moved out of the current filter criteria when saved")
                .arg(verb));
        close();
        return;
    }
    LoadCurrentDocumentState();
    runCommand([&] { output(cbxdocLayout->currentData()); });
}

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

void LoadStoredDocument(TdmodDocData& docs, const QString& docID)
{
    db::Table& header = docs.tDocMain;
    if (!header.isActive())
        header.open();
    if (header.cachedUpdates())
        header.cancelUpdates();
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
    docs.CurrentDocument.RecipientIsVendor =
        docs.qDocTypes.value(QStringLiteral("RecipType")).toInt() == 1;
    docs.CurrentDocument.DocNo = header.value(QStringLiteral("DocNo")).toString();
    docs.CurrentDocument.RecipientID = header.value(kCustomerID).toString();
    docs.CopyingToNewDocument = false;
}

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

void OpenStoredDocument(TdmodDocData& docs, const QString& docID, QWidget* parent)
{
    LoadStoredDocument(docs, docID);
    const TDBPerm level = docs.DocTypePermission(docs.CurrentDocument.DocTypeID);
    TdgDocument w(docs, parent);
    w.ShowDocument(level, false);
}
