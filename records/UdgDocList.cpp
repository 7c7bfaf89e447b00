// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgDocList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "company/UDBWindowParts.h"
#include "company/UServices.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/SearchComboBox.h"
#include "records/UDocOperations.h"
#include "records/URecordListParts.h"
#include "records/UdgDocument.h"
#include "records/UdgGetDocument.h"
#include "records/UdgRcptsPymtsBase.h"
#include "records/UdmodDocData.h"
#include "records/UdmodDocuments.h"
#include "ui_UdgDocList.h"

namespace {

// Runs the document list in two layers. TdgDocListBase owns the query and the find bar: a changed
// criterion just marks a search as pending, aFindExecute turns the controls into a TDocSearch and
// runs it, and SetDocType drops the old rows and resets level, captions and columns.
// TdgDocumentList adds the commands on the chosen row and the output bar. Both write to
// docs_.CurrentDocument, since calls such as DeleteDocument are not told which document is meant.
// Changes of type, rows or level end in refreshCommands, which lets the derived window follow
// through ListChanged.
constexpr int kThisWeek = 2;
const QString kDocList = QStringLiteral("DocList");
const QString kPeriodSetting = QStringLiteral("DocListPeriod");
const QString kExpandedSetting = QStringLiteral("DocListSearchBarExpanded");
const QString kID = QStringLiteral("ID");

// A refusal leaves the command as an exception, so nothing after the call runs.
[[noreturn]] void fail(const QString& message)
{
    throw db::EngineError(db::err::General, message);
}

bool hasBalances(int type)
{
    return type == doctype::Invoice || type == doctype::CreditNote || type == doctype::DebitNote ||
           type == doctype::PurchaseOrder;
}

// Narrower than hasBalances by the purchase order, which has a balance too but is settled by
// payments; the receipts command therefore tests for that type separately.
bool hasReceipts(int type)
{
    return type == doctype::Invoice || type == doctype::CreditNote || type == doctype::DebitNote;
}

} // namespace

// --- find bar -----------------------------------------------------------------------------------

TdgDocListBase::TdgDocListBase(TdmodDocData& docs, settings::RegistrySettings* registry,
                               QWidget* parent)
    : TdgDBListBase(docs.main2(), parent)
    , qDocList(docs.main2().dbMainSession(), this)
    , ui(std::make_unique<Ui::TdgDocumentList>())
    , docs_(docs)
    , registry_(registry)
{
    setObjectName(QStringLiteral("dgDocumentList"));
    setWindowTitle(tr("Document List"));
    qDocList.setObjectName(QStringLiteral("qDocMain"));
    dsrcList->setDataset(&qDocList);

    auto* body = new QWidget(this);
    ui->setupUi(body);
    // The cast is unchecked: the base must have laid the window out in a QVBoxLayout.
    auto* main = static_cast<QVBoxLayout*>(layout());
    // The tool bar on top, then the find bar, the folders beside the grid and the output bar.
    pnlFindBar->hide();
    // Taking a widget out of a layout neither deletes nor reparents it, so the bar can go straight
    // back in at the top.
    main->removeWidget(ToolBar1);
    main->insertWidget(0, ToolBar1);
    main->removeWidget(grdListing);
    ui->layGrid->addWidget(grdListing);
    // The index is looked up after the moves above, which shift it. The stretch of 1 gives the
    // body the spare height.
    main->insertWidget(main->indexOf(Statusbar), body, 1);

    ui->btnSearch->setDefaultAction(aFind);
    ui->btnSearch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    aFind->setCaption(tr("&Search"));
    aFind->setHint(tr("Find by period and by customer"));
    ui->btnShowAll->setIcon(ui::themeIcon(QStringLiteral("edit-select-all")));
    ui->btnMoreOptions->setIcon(ui::themeIcon(QStringLiteral("go-down")));
    // The position in this box is the period number: SetPeriod takes it, Criteria compares it with
    // kPeriodAnyDate and done() stores it, so the order of the periods matters.
    ui->cbxFind->addItems(DocumentPeriods());
    ui->cbxDateType->addItem(tr("Doc. Date"));
    // Criteria copies the chosen text itself into the search, so these words stay untranslated;
    // position 0 means no status filter.
    ui->cbxStatus->addItems({QStringLiteral("Any"), QStringLiteral("Pending"),
                             QStringLiteral("Converted"), QStringLiteral("Closed")});
    ui->pnlRow2->hide();

    folders_ = new QButtonGroup(this);
    // The position here becomes the button's id, which Criteria uses as an index into
    // kFolderStatus. The buttons, the icons below and that table must keep one order.
    const QList<QToolButton*> folderButtons = {ui->btnAll,     ui->btnDrafts,
                                               ui->btnOutbox,  ui->btnPrinted,
                                               ui->btnEmailed, ui->btnPrintedEmailed};
    const char* const folderIcons[] = {"folder",       "accessories-text-editor",
                                       "mail-forward", "document-print",
                                       "mail-send",    "mail-mark-read"};
    for (int i = 0; i < folderButtons.size(); ++i) {
        QToolButton* b = folderButtons.at(i);
        folders_->addButton(b, i);
        b->setIcon(ui::themeIcon(QLatin1String(folderIcons[i])));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The key codes of the digits are consecutive, so folder 0 gets Ctrl+1 and folder 5 gets
        // Ctrl+6.
        b->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        b->setToolTip(tr("Ctrl+%1").arg(i + 1));
    }
    folders_->setExclusive(true);
    // idClicked comes from clicks, not from setChecked, so SetFolder and btnShowAllClick can check
    // a button without starting a second search.
    connect(folders_, &QButtonGroup::idClicked, this,
            [this](int folder) { runCommand([&] { SetFolder(folder); }); });

    // activated is raised by the user's choice alone; when SetDocType sets the index from code,
    // the handler does not run again.
    connect(ui->lkupDocType, &QComboBox::activated, this,
            [this] { runCommand([this] { SetDocType(ui->lkupDocType->currentData().toInt()); }); });
    connect(ui->cbxFind, &QComboBox::activated, this,
            [this](int period) { runCommand([&] { SetPeriod(period); }); });
    // Unlike activated, dateChanged also fires for changes made by code. That costs nothing, as
    // criteriaChanged sets a flag and enables Search but queries nothing.
    for (QDateEdit* d : {ui->dtpStart, ui->dtpEnd})
        connect(d, &QDateEdit::dateChanged, this, [this] { criteriaChanged(); });
    ShowCompanyDates(docs_.main2(), {ui->dtpStart, ui->dtpEnd});
    // toggled also fires for setChecked, which SetRecipient relies on to enable the recipient box.
    connect(ui->chkRecipient, &QCheckBox::toggled, this, [this](bool on) {
        ui->lkupRecipient->setEnabled(on && Permissions > dpmNoAccess);
        criteriaChanged();
    });
    // The recipients are searched as their names are typed, never all listed.
    SearchRecipients(*ui->lkupRecipient, docs_.main2().dbMainSession(),
                     [this] { return VendorType() ? 2 : 1; });
    connect(ui->lkupRecipient, &QComboBox::activated, this, [this] { criteriaChanged(); });
    connect(ui->lkupRecipient->lineEdit(), &QLineEdit::textEdited, this,
            [this] { criteriaChanged(); });
    connect(ui->cbxStatus, &QComboBox::activated, this, [this] { criteriaChanged(); });
    connect(ui->chkBalancesOnly, &QCheckBox::toggled, this, [this] { criteriaChanged(); });
    connect(ui->edtSearchText, &QLineEdit::textEdited, this, [this] { criteriaChanged(); });
    // Return goes by the state of the Search action, so it does nothing while no search is
    // pending.
    connect(ui->edtSearchText, &QLineEdit::returnPressed, this, [this] {
        if (aFind->isEnabled())
            aFind->trigger();
    });
    connect(ui->btnShowAll, &QPushButton::clicked, this,
            [this] { runCommand([this] { btnShowAllClick(); }); });
    connect(ui->btnMoreOptions, &QToolButton::clicked, this, [this] { btnMoreOptionsClick(); });
    grdListing->setFocusPolicy(Qt::StrongFocus);
    ui->lkupRecipient->installEventFilter(this);
}

bool TdgDocListBase::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on the chosen recipient searches, as it does in the search text.
    if (watched == ui->lkupRecipient && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && aFind->isEnabled()) {
            // Criteria reads the recipient from the box's current data, so the typed name is
            // committed before the search starts.
            ui->lkupRecipient->commitTyped();
            aFind->trigger();
            // The key is consumed; passed on, Enter could also press a default button of the
            // dialog.
            return true;
        }
    }
    return TdgDBListBase::eventFilter(watched, event);
}

TdgDocListBase::~TdgDocListBase()
{
    // done() closes the query too; this covers a window that is destroyed without having been
    // ended.
    qDocList.close();
}

int TdgDocListBase::DocTypeID() const
{
    // Gives 0 while the box is still empty, because an invalid QVariant converts to 0.
    return ui->lkupDocType->currentData().toInt();
}

QString TdgDocListBase::DocTypeName() const
{
    return ui->lkupDocType->currentText();
}

bool TdgDocListBase::VendorType() const
{
    // Answers false until FormShow has opened the types. RecipType 1 is the value that the custom
    // documents window stores for vendors.
    return docs_.qDocTypes.isActive() &&
           docs_.qDocTypes.lookupValue({kID}, {DocTypeID()}, QStringLiteral("RecipType")).toInt() ==
               1;
}

bool TdgDocListBase::HasRows() const
{
    return qDocList.isActive() && !qDocList.isEmpty();
}

bool TdgDocListBase::SearchBarExpanded() const
{
    // isVisible would also be false while the window itself is not on the screen; isHidden tells
    // whether the row was collapsed.
    return !ui->pnlRow2->isHidden();
}

// Opens the types, fills the type box, restores the saved period and row state, and chooses the
// first type last. SetDocType needs the filled box, and the level it sets for the type has to
// replace the one the window was opened with.
void TdgDocListBase::FormShow()
{
    ui::WaitCursor wait;
    TdmodMain2& main2 = docs_.main2();
    main2.Services().ShowPleaseWait(QStringLiteral("Loading Data ..."));
    const auto hide = qScopeGuard([&main2] { main2.Services().HidePleaseWait(); });
    main2.OpenDataSet(docs_.qDocTypes);
    // The query is shared through docs_; a filter left on it would keep types out of the box, and
    // SetDocType would then refuse them.
    docs_.qDocTypes.setFiltered(false);
    if (ui->lkupDocType->count() == 0) {
        db::Query& types = docs_.qDocTypes;
        // The walk moves the cursor of the shared query, so its row is remembered and put back.
        const db::Bookmark at = types.bookmark();
        for (types.first(); !types.eof(); types.next())
            ui->lkupDocType->addItem(types.value(QStringLiteral("Name")).toString().trimmed(),
                                     types.value(kID));
        if (at && types.bookmarkValid(at))
            types.gotoBookmark(at);
    }
    const int period =
        registry_ ? registry_->readInteger(kDocList, kPeriodSetting, kThisWeek) : kThisWeek;
    // A stored number that fits no period, such as -1 from an empty choice or one past the end,
    // falls back to kThisWeek.
    SetPeriod(period >= 0 && period < DocumentPeriods().size() ? period : kThisWeek);
    const bool expanded = registry_ && registry_->readBool(kDocList, kExpandedSetting, false);
    // The click handler toggles, so it is called just when the stored state differs from the
    // present one.
    if (expanded != SearchBarExpanded())
        btnMoreOptionsClick();
    TdgDBListBase::FormShow();
    SetDocType(InitialDocType);
}

void TdgDocListBase::done(int result)
{
    qDocList.close();
    // The period number is kept, not its dates: at the next opening SetPeriod has ApplyPeriod set
    // them again.
    if (registry_) {
        registry_->writeInteger(kDocList, kPeriodSetting, ui->cbxFind->currentIndex());
        registry_->writeBool(kDocList, kExpandedSetting, SearchBarExpanded());
    }
    TdgDBListBase::done(result);
}

// Notes that the rows shown may no longer match the find bar; the rows stay until the search is
// run. The flag is kept apart from the action so that refreshCommands can work out the action's
// state again after a change of level.
void TdgDocListBase::criteriaChanged()
{
    searchPending_ = true;
    aFind->setEnabled(Permissions > dpmNoAccess);
}

// Works out again what depends on the level, the pending search and the rows. The qualified call
// runs the base's own FormShow and not the overrides, so the types are not loaded again and
// SetDocType is not entered a second time.
void TdgDocListBase::refreshCommands()
{
    // The status panels name the level of the type now chosen.
    TdgDBListBase::FormShow();
    aFind->setEnabled(searchPending_ && Permissions > dpmNoAccess);
    ui->lkupRecipient->setEnabled(Permissions > dpmNoAccess && ui->chkRecipient->isChecked());
    ListChanged();
}

// Turns the window to another type. Rows of the old type are closed and not searched again, so the
// list stays empty until the next search. A type that is not in the box is refused before anything
// has changed.
void TdgDocListBase::SetDocType(int docTypeID)
{
    const int index = ui->lkupDocType->findData(docTypeID);
    if (index < 0)
        fail(QStringLiteral("There is no document type %1").arg(docTypeID));
    // Comes before the calls below, because DocTypeName and VendorType both answer from this box.
    ui->lkupDocType->setCurrentIndex(index);
    docs_.qDocTypes.locate({kID}, {docTypeID});
    // Levels differ from type to type, so this one has to be in place before refreshCommands
    // enables anything.
    Permissions = docs_.DocTypePermission(docTypeID);
    TDocument& current = docs_.CurrentDocument;
    current.DocTypeID = static_cast<qint16>(docTypeID);
    current.DocTypeName = DocTypeName();
    const bool vendor = VendorType();
    current.RecipientIsVendor = vendor;
    ui->chkRecipient->setText(vendor ? tr("And Vendor &Is") : tr("And Customer &Is"));
    aFind->setHint(vendor ? tr("Find by period and by Vendor")
                          : tr("Find by period and by customer"));
    // Matches found for the old type may be customers where vendors are now wanted.
    ui->lkupRecipient->clearMatches();
    const bool quotation = docTypeID == doctype::Quotation;
    ui->lblStatus->setVisible(quotation);
    ui->cbxStatus->setVisible(quotation);
    // Reset even when the box is hidden, so that a status chosen earlier does not return with the
    // next quotation list.
    ui->cbxStatus->setCurrentIndex(0);
    ui->chkBalancesOnly->setVisible(hasBalances(docTypeID));
    if (!hasBalances(docTypeID))
        ui->chkBalancesOnly->setChecked(false);
    ui->btnShowAll->setEnabled(true);
    if (qDocList.isActive())
        closeList();
    // Has to be set before refreshCommands, which derives the state of Search from it.
    searchPending_ = true;
    refreshCommands();
    applyColumnRules();
}

void TdgDocListBase::SetPeriod(int period)
{
    if (ui->cbxFind->currentIndex() != period)
        ui->cbxFind->setCurrentIndex(period);
    ApplyPeriod(period, *ui->dtpStart, *ui->dtpEnd, *ui->lblTo);
    // Called outright because two periods may give the same dates, and then dateChanged does not
    // fire.
    criteriaChanged();
}

// Presets the recipient filter. An empty ID unticks it; an ID without a row leaves it ticked with
// nobody chosen, which aFindExecute refuses.
void TdgDocListBase::SetRecipient(const QString& recipientID)
{
    ui->chkRecipient->setChecked(!recipientID.isEmpty());
    if (!recipientID.isEmpty())
        ShowRecipient(*ui->lkupRecipient, docs_.main2().dbMainSession(), recipientID);
    criteriaChanged();
}

// Searches at once, while the other criteria wait for Search. A number without a button keeps the
// folder that is checked, and the search still runs.
void TdgDocListBase::SetFolder(int folder)
{
    if (QAbstractButton* b = folders_->button(folder))
        b->setChecked(true);
    aFindExecute();
}

TDocSearch TdgDocListBase::Criteria() const
{
    TDocSearch s;
    s.DocTypeID = DocTypeID();
    // For "any date" the period stays unset, whatever the two date boxes still hold.
    if (ui->cbxFind->currentIndex() != kPeriodAnyDate)
        s.Period = std::pair{ui->dtpStart->date(), ui->dtpEnd->date()};
    if (ui->chkRecipient->isChecked())
        s.RecipientID = ui->lkupRecipient->currentData().toString();
    // isHidden looks at the box itself and not at the collapsed row around it, so this test is
    // about the type; btnMoreOptionsClick resets the box when it collapses the row.
    if (!ui->cbxStatus->isHidden() && ui->cbxStatus->currentIndex() > 0)
        s.Status = ui->cbxStatus->currentText();
    s.BalancesOnly = !ui->chkBalancesOnly->isHidden() && ui->chkBalancesOnly->isChecked();
    s.Text = ui->edtSearchText->text();
    const int folder = folders_->checkedId();
    // checkedId is -1 when no folder is checked, and that must not be used as an index into the
    // table.
    s.DeliveryStatusID = folder >= 0 ? kFolderStatus[folder] : -1;
    return s;
}

void TdgDocListBase::aFindExecute()
{
    // The folder buttons arrive here without passing the Search action, so its disabled state
    // alone would not keep a user without access out.
    if (Permissions == dpmNoAccess)
        fail(QStringLiteral("You do not have permissions to view this data"));
    const TDocSearch s = Criteria();
    if (ui->chkRecipient->isChecked() && s.RecipientID.isEmpty())
        fail(VendorType() ? QStringLiteral("You have not selected a vendor")
                          : QStringLiteral("You have not selected a customer"));
    runSearch(s);
    // Cleared after the search has succeeded; if it throws, Search stays enabled for another try.
    searchPending_ = false;
    refreshCommands();
    ui->btnShowAll->setEnabled(true);
}

void TdgDocListBase::runSearch(const TDocSearch& search)
{
    ui::WaitCursor wait;
    docs_.CurrentDocument.DocTypeID = static_cast<qint16>(search.DocTypeID);
    qDocList.Search(search);
    applyColumnRules();
    ShowRecordCount();
    grdListing->setFocus();
}

// Lists the whole type with a search that carries the type and nothing from the find bar. The bar
// is reset afterwards, so a search that fails leaves the user's criteria as they were.
void TdgDocListBase::btnShowAllClick()
{
    if (Permissions == dpmNoAccess)
        fail(QStringLiteral("You do not have permissions to view this data"));
    ui->btnAll->setChecked(true);
    TDocSearch s;
    s.DocTypeID = DocTypeID();
    runSearch(s);
    ui->cbxDateType->setCurrentIndex(0);
    SetPeriod(kPeriodAnyDate);
    ui->chkRecipient->setChecked(false);
    ui->lkupRecipient->setEnabled(false);
    ui->edtSearchText->clear();
    ui->cbxStatus->setCurrentIndex(0);
    ui->chkBalancesOnly->setChecked(false);
    // What is shown is every document of the type: Search stays on for a narrower one.
    searchPending_ = true;
    refreshCommands();
    // Stays off until aFindExecute or SetDocType turns it on again, as until then it would bring
    // the same rows.
    ui->btnShowAll->setEnabled(false);
}

void TdgDocListBase::btnMoreOptionsClick()
{
    if (SearchBarExpanded()) {
        ui->pnlRow2->hide();
        // The fields of this row are emptied as it closes; otherwise they would go on filtering
        // while out of sight.
        ui->edtSearchText->clear();
        ui->chkBalancesOnly->setChecked(false);
        ui->cbxStatus->setCurrentIndex(0);
        ui->btnMoreOptions->setToolTip(tr("Show more search options"));
        ui->btnMoreOptions->setIcon(ui::themeIcon(QStringLiteral("go-down")));
    } else {
        ui->pnlRow2->show();
        ui->btnMoreOptions->setToolTip(tr("Show less search options"));
        ui->btnMoreOptions->setIcon(ui::themeIcon(QStringLiteral("go-up")));
    }
}

void TdgDocListBase::closeList()
{
    qDocList.close();
    ShowRecordCount();
}

void TdgDocListBase::applyColumnRules()
{
    const int type = DocTypeID();
    const bool vendor = VendorType();
    const bool balances = hasBalances(type);
    // The name heading follows the kind of recipient, while the reference and paid headings follow
    // the purchase order alone.
    const bool orders = type == doctype::PurchaseOrder;
    // TotReceived and BalanceDue go by the same test as the balances-only box, and Status by the
    // one for the status box, so columns and filters agree.
    ShowDocumentColumns(
        *grdListing,
        {{QStringLiteral("DocNo"), tr("Doc. No#"), 11},
         {QStringLiteral("DocDate"), tr("Doc. Date"), 11},
         {QStringLiteral("RecipientName"), vendor ? tr("Vendor Name") : tr("Customer Name"), 22},
         {QStringLiteral("Description"), tr("Description"), 22},
         {QStringLiteral("CustRef"), orders ? tr("Vend. Ref#") : tr("Cust. Ref#"), 12},
         {QStringLiteral("OwnRef"), tr("Own Ref#"), 10},
         {QStringLiteral("TotAftTax"), tr("Document Total"), 14},
         {QStringLiteral("TotReceived"), orders ? tr("Paid") : tr("Received"), 11, balances},
         {QStringLiteral("BalanceDue"), tr("Balance Due"), 11, balances},
         {QStringLiteral("Status"), tr("Status"), 11, type == doctype::Quotation},
         {QStringLiteral("DeliveryStatus"), tr("Delivery Status"), 15}});
}

// --- the list's commands ------------------------------------------------------------------------

TdgDocumentList::TdgDocumentList(TdmodDocData& docs, TDocOperations& operations,
                                 TdmodDocuments* output, settings::RegistrySettings* registry,
                                 QWidget* parent)
    : TdgDocListBase(docs, registry, parent)
    , operations_(operations)
    , output_(output)
{
    aAdd->setThemeIcon(QStringLiteral("document-new"));
    aEdit->setThemeIcon(QStringLiteral("document-open"));
    aDelete->setThemeIcon(QStringLiteral("edit-delete"));
    aRefresh->setThemeIcon(QStringLiteral("view-refresh"));
    aRefresh->setKeys({QKeySequence::Refresh});

    aAddFrom = MakeWindowAction(this, "aAddFrom", tr("Add a new Invoice from another &document"),
                                QString(), &TdgDocumentList::aAddFromExecute);
    aAddFrom->setKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)});
    aAddFrom->setThemeIcon(QStringLiteral("edit-copy"));
    auto* addMenu = new QMenu(this);
    aAddNew_ = addMenu->addAction(aAdd->icon(), aAdd->text());
    aAddNew_->setObjectName(QStringLiteral("aAddNew"));
    // The menu item has its own text, which updateAddCaptions changes with the type, but it works
    // by triggering aAdd, so both run one handler.
    connect(aAddNew_, &QAction::triggered, aAdd, &QAction::trigger);
    addMenu->addAction(aAddFrom);
    // The button belongs to the tool bar, which made it for the action. MenuButtonPopup leaves the
    // plain click to aAdd and opens the menu from the arrow.
    if (auto* b = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(aAdd))) {
        b->setMenu(addMenu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }

    // The base's receipts button gives way to an action with its own key.
    btnReceiptsPayments->hide();
    // A widget placed in a tool bar is shown and hidden through its action, so hiding the button
    // alone is not enough.
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == btnReceiptsPayments)
            a->setVisible(false);
    aReceipts = MakeWindowAction(this, "aReceipts", tr("Receipts"), QString(),
                                 &TdgDocumentList::aReceiptsExecute);
    aReceipts->setKeys({QKeySequence(Qt::CTRL | Qt::Key_R)});
    aReceipts->setThemeIcon(QStringLiteral("x-office-spreadsheet"));
    ToolBar1->insertAction(aClose, aReceipts);

    ProgressBar = new QProgressBar(Statusbar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setMaximumWidth(260);
    ProgressBar->setFormat(tr("Printing Documents %p%"));
    ProgressBar->hide();
    Statusbar->addPermanentWidget(ProgressBar);

    ui->btnPreview->setIcon(ui::themeIcon(QStringLiteral("document-print-preview")));
    ui->btnPrint->setIcon(ui::themeIcon(QStringLiteral("document-print")));
    ui->btnEmail->setIcon(ui::themeIcon(QStringLiteral("mail-send")));
    ui->btnOptionsLayouts->setIcon(ui::themeIcon(QStringLiteral("preferences-system")));
    ui->btnPrintAll->setIcon(ui::themeIcon(QStringLiteral("document-print")));
    ui->btnPrintAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    ui->btnPrintAll->setToolTip(tr("Print every document in the list as one batch (Ctrl+Shift+P)"));

    // The handler is captured by value, since the connection outlives this constructor.
    const auto click = [this](QPushButton* b, void (TdgDocumentList::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { runCommand([&] { (this->*handler)(); }); });
    };
    click(ui->btnPreview, &TdgDocumentList::btnPreviewClick);
    click(ui->btnPrint, &TdgDocumentList::btnPrintClick);
    click(ui->btnEmail, &TdgDocumentList::btnEmailClick);
    click(ui->btnPrintAll, &TdgDocumentList::btnPrintAllClick);
    click(ui->btnOptionsLayouts, &TdgDocumentList::btnOptionsLayoutsClick);

    // The grid's own menu offers what the bars do.
    grdListing->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The item presses the button instead of calling the handler. click() does nothing on a
    // disabled button, so the menu obeys the states that prepareOutputBar sets.
    const auto menuItem = [this](const QString& text, QPushButton* button) {
        auto* a = new QAction(text, grdListing);
        connect(a, &QAction::triggered, button, &QPushButton::click);
        grdListing->addAction(a);
    };
    grdListing->addAction(aEdit);
    menuItem(tr("Preview"), ui->btnPreview);
    menuItem(tr("Print"), ui->btnPrint);
    menuItem(tr("Email"), ui->btnEmail);

    // The steps that open other windows are kept as functions, so they can be replaced. The
    // commands call these four without testing them, so none may be left empty; ManageLayouts has
    // no default and is tested before use.
    PrepareDocumentWindow = [this](TdgDocument& w) { WireDocumentOutput(w, output_); };
    RunDocumentWindow = [](TdgDocument& w, TDBPerm level, bool isNew) {
        w.ShowDocument(level, isNew);
    };
    PickSourceDocument = [this](int preset, const QString& caption, TDocument& source) {
        return SelectSourceDocument(docs_, registry_, preset, caption, source, this);
    };
    ShowReceipts = [this](const QString& docID, const QString& name, bool vendor) {
        TdmodMain2& main2 = docs_.main2();
        return ShowDocumentRcptPymts(main2, docID, name, vendor,
                                     main2.UserPermission(QStringLiteral("PidReceipts")), this);
    };
}

TdgDocumentList::~TdgDocumentList() = default;

void TdgDocumentList::Execute(TdmodDocData& docs, TDocOperations& operations,
                              TdmodDocuments* output, settings::RegistrySettings* registry,
                              TDBPerm level, int docTypeID, QWidget* parent)
{
    TdgDocumentList list(docs, operations, output, registry, parent);
    // Must be set before the window shows, because FormShow ends by choosing this type.
    list.InitialDocType = docTypeID;
    list.ShowListWithPermission(level);
}

void TdgDocumentList::FormShow()
{
    TdgDocListBase::FormShow();
    updateAddCaptions();
}

// Reached from refreshCommands, so after a search, a refresh or a change of type. It is not free:
// prepareOutputBar may query the layouts, and even store one.
void TdgDocumentList::ListChanged()
{
    updateAddCaptions();
    prepareOutputBar();
    updateReceiptsAction();
}

void TdgDocumentList::updateAddCaptions()
{
    const QString name = DocTypeName();
    aAdd->setHint(tr("Add a new %1").arg(name));
    aAddNew_->setText(tr("Add a new %1").arg(name));
    aAddFrom->setCaption(tr("Add a new %1 from another &document").arg(name));
    aAddFrom->setVisible(aAdd->isVisible());
}

void TdgDocumentList::updateReceiptsAction()
{
    const int type = DocTypeID();
    const bool payments = type == doctype::PurchaseOrder;
    aReceipts->setCaption(payments ? tr("Payments") : tr("Receipts"));
    aReceipts->setHint(payments ? tr("Show or edit selected %1 payments").arg(DocTypeName())
                                : tr("Show or edit selected %1 receipts").arg(DocTypeName()));
    aReceipts->setEnabled(HasRows() && (payments || hasReceipts(type)));
}

QString TdgDocumentList::LayoutID() const
{
    // Empty for the "Standard (Basic)" entry, which is added without data.
    return ui->cbxdocLayout->currentData().toString();
}

// Fills the layout box and sets the output buttons, with three outcomes. Without rows or an output
// module everything is disabled; a type whose LayoutType is 0 gets the standard entry, with the
// box locked but the buttons usable; any other type gets its stored layouts with its default
// chosen.
void TdgDocumentList::prepareOutputBar()
{
    const bool rows = HasRows() && output_;
    const bool full = Permissions == dpmFull && bool(ManageLayouts);
    ui->btnOptionsLayouts->setVisible(full);
    ui->cbxdocLayout->clear();
    for (QWidget* w :
         {static_cast<QWidget*>(ui->cbxdocLayout), static_cast<QWidget*>(ui->btnPreview),
          static_cast<QWidget*>(ui->btnPrint), static_cast<QWidget*>(ui->btnEmail),
          static_cast<QWidget*>(ui->btnPrintAll), static_cast<QWidget*>(ui->btnOptionsLayouts)})
        w->setEnabled(rows);
    if (!rows) {
        ui->cbxdocLayout->addItem(tr("Standard (Basic)"));
        return;
    }
    const int type = DocTypeID();
    db::Session& session = docs_.main2().dbMainSession();
    const auto layouts = [&] {
        return session.select(QStringLiteral("SELECT \"ID\", \"TemplateName\" FROM "
                                             "\"DocTemplates\" WHERE \"MainID\" = ? ORDER BY "
                                             "\"TemplateName\", \"ID\""),
                              {type});
    };
    db::Result stored = layouts();
    if (stored.size() == 0) {
        // Every type has at least its default layout to choose.
        const QString id = NewRecordID();
        // The layout and the type's reference to it are written together, so a failure between the
        // two leaves neither.
        db::Transaction tx(session);
        session.execute(QStringLiteral("INSERT INTO \"DocTemplates\" (\"MainID\", \"ID\", "
                                       "\"IsDefault\", \"TemplateName\", \"CreatedBy\", "
                                       "\"Created\") VALUES (?, ?, ?, ?, ?, ?)"),
                        {type, id, true, QStringLiteral("Default Layout"),
                         docs_.main2().CurrentUser.UserName, QDateTime::currentDateTime()});
        session.execute(
            QStringLiteral("UPDATE \"DocTypes\" SET \"DefaultTemplateID\" = ? WHERE \"ID\" = ?"),
            {id, type});
        tx.commit();
        // The open types still hold the old default layout. Reading them again may move the
        // cursor, so the row is located once more.
        docs_.qDocTypes.refresh();
        docs_.qDocTypes.locate({kID}, {type});
        stored = layouts();
    }
    const db::Result kind = session.select(
        QStringLiteral("SELECT \"LayoutType\", \"DefaultTemplateID\" FROM \"DocTypes\" WHERE "
                       "\"ID\" = ?"),
        {type});
    // A type whose row is gone is treated like LayoutType 0.
    const bool storedLayouts =
        kind.size() > 0 && kind.value(0, QStringLiteral("LayoutType")).toInt() != 0;
    if (!storedLayouts) {
        ui->cbxdocLayout->addItem(tr("Standard (Basic)"));
        ui->cbxdocLayout->setEnabled(false);
        return;
    }
    for (std::size_t i = 0; i < stored.size(); ++i)
        ui->cbxdocLayout->addItem(stored.value(i, QStringLiteral("TemplateName")).toString(),
                                  stored.value(i, kID));
    const int chosen =
        ui->cbxdocLayout->findData(kind.value(0, QStringLiteral("DefaultTemplateID")).toString());
    // A default that is no longer among the layouts gives -1, and the first by name is taken;
    // there is a first one, since an empty result was filled above.
    ui->cbxdocLayout->setCurrentIndex(chosen >= 0 ? chosen : 0);
}

// Copies the row into the shared current document. The type, its name and the kind of recipient
// come from the find bar, as the list holds one type at a time.
void TdgDocumentList::setCurrentDocument(const db::Dataset& row)
{
    TDocument& d = docs_.CurrentDocument;
    d.DocID = row.value(kID).toString();
    d.DocNo = row.value(QStringLiteral("DocNo")).toString().trimmed();
    d.DocTypeID = static_cast<qint16>(DocTypeID());
    d.DocTypeName = DocTypeName();
    d.RecipientIsVendor = VendorType();
    d.RecipientID = row.value(QStringLiteral("CustomerID")).toString();
    d.RecipientName = row.value(QStringLiteral("RecipientName")).toString().trimmed();
    d.ContactName = row.value(QStringLiteral("ContactName")).toString().trimmed();
}

void TdgDocumentList::mirrorCurrentRow()
{
    // The rules that work on "the list's row" (deleting, the payment link of an e-mail) find
    // it in the document query, read afresh so that they see it as it is stored.
    db::Query& q = docs_.qDocMain;
    q.close();
    q.setSql(QStringLiteral("SELECT * FROM \"DocMain\" WHERE \"ID\" = :ID"));
    // If the document has been deleted meanwhile, the query opens without rows, which
    // aDeleteExecute tests for.
    q.setParam(kID, qDocList.value(kID));
    q.open();
}

void TdgDocumentList::CurrentRowAsCurrentDocument()
{
    if (!HasRows())
        fail(QStringLiteral("There is no document in the list"));
    setCurrentDocument(qDocList);
    mirrorCurrentRow();
}

// Gives a document window its output commands. Without an output module they stay unset. The
// functions keep the bare pointer, so the module must outlive the window. The id they pass on is
// that of a layout, as in btnPreviewClick.
void WireDocumentOutput(TdgDocument& w, TdmodDocuments* out)
{
    if (!out)
        return;
    w.Output.PreviewDocument = [out](const QVariant& id) {
        out->PreviewDocument(id.toString(), false);
    };
    w.Output.PrintDocument = [out](const QVariant& id) {
        out->PrintDocument(id.toString(), true, false);
    };
    // Tested once, while wiring: a composer set later does not give this window its e-mail
    // command.
    if (out->ComposeDocumentEmail)
        w.Output.EmailDocument = [out](const QVariant& id) {
            out->EmailDocument(id.toString(), false);
        };
}

void TdgDocumentList::afterDocumentWindow()
{
    // Reads the list again when the user wants that and something changed. aRefreshExecute ends in
    // refreshCommands as well, so the bars are brought up to date either way.
    if (ui->chkAutoRefresh->isChecked() && docs_.DocumentsChanged && qDocList.isActive())
        aRefreshExecute();
    else
        refreshCommands();
}

void TdgDocumentList::aAddExecute()
{
    if (Permissions < dpmAdd)
        fail(QStringLiteral("You do not have sufficient permissions for this operation."));
    docs_.NewDocument(DocTypeID());
    showNewDocument();
}

// Expects docs_ to hold the new document already, from NewDocument or CopyFromDocument.
void TdgDocumentList::showNewDocument()
{
    TdgDocument w(docs_, this);
    PrepareDocumentWindow(w);
    // Lets a new document be saved before any field has been touched.
    w.aSave->setEnabled(true);
    RunDocumentWindow(w, Permissions, true);
    afterDocumentWindow();
}

void TdgDocumentList::aAddFromExecute()
{
    const int type = DocTypeID();
    if (Permissions < dpmAdd)
        fail(QStringLiteral("You do not have sufficient permissions for this operation."));
    // The picker writes its choice into this copy, so giving up leaves the current document as it
    // was.
    TDocument source = docs_.CurrentDocument;
    if (PickSourceDocument(doctype::Quotation,
                           QStringLiteral("Add A New %1 From The Following :").arg(DocTypeName()),
                           source) != 1)
        return;
    operations_.CopyFromDocument(true, type, source);
    showNewDocument();
}

void TdgDocumentList::aEditExecute()
{
    if (!HasRows())
        return;
    ui::WaitCursor wait;
    IMainServices& services = docs_.main2().Services();
    services.ShowPleaseWait(
        docs_.DocumentWindowShown
            ? QStringLiteral("Loading data ...")
            : QStringLiteral("Loading initial data. This may take a moment..."));
    // Takes the notice down if loading throws. On success it is dismissed and the notice hidden by
    // hand, since the modal window would otherwise open with the notice still up.
    auto hide = qScopeGuard([&services] { services.HidePleaseWait(); });
    const QString id = qDocList.value(kID).toString();
    // Always read afresh: the header and lines kept from an earlier Edit may have been changed
    // since, here or by another user.
    try {
        LoadStoredDocument(docs_, id);
    } catch (const db::EngineError&) {
        fail(QStringLiteral("Cannot find or open this document. It may have been deleted by "
                            "another network user. Click Refresh to view updated list"));
    }
    TdgDocument w(docs_, this);
    PrepareDocumentWindow(w);
    // Cleared after loading, so that afterDocumentWindow reacts to changes made from here on.
    docs_.DocumentsChanged = false;
    hide.dismiss();
    services.HidePleaseWait();
    RunDocumentWindow(w, Permissions, false);
    afterDocumentWindow();
}

void TdgDocumentList::aDeleteExecute()
{
    if (!HasRows() || Permissions < dpmChange)
        return;
    // Also reads the stored document again, so the test below sees a deletion by someone else that
    // the list does not show yet.
    CurrentRowAsCurrentDocument();
    if (docs_.qDocMain.isEmpty())
        fail(QStringLiteral("Cannot find or open this document. It may have been deleted by "
                            "another network user. Click Refresh to view updated list"));
    if (operations_.DeleteDocument())
        aRefreshExecute();
}

void TdgDocumentList::aRefreshExecute()
{
    if (!qDocList.isActive())
        return;
    ui::WaitCursor wait;
    // No criteria are passed, so edits in the find bar wait for Search, and a pending search stays
    // pending.
    qDocList.refresh();
    ShowRecordCount();
    refreshCommands();
}

// The frame shared by preview, print and e-mail: it makes the row the current document, runs the
// action with the chosen layout's id and, where asked, reads the list again if the action reported
// a change. DocumentsChanged is cleared first, so an earlier change does not count.
void TdgDocumentList::output(const std::function<void(const QString&)>& action, bool refreshAfter)
{
    if (!output_ || !HasRows())
        return;
    CurrentRowAsCurrentDocument();
    docs_.DocumentsChanged = false;
    action(LayoutID());
    if (refreshAfter && ui->chkAutoRefresh->isChecked() && docs_.DocumentsChanged)
        aRefreshExecute();
    grdListing->setFocus();
}

void TdgDocumentList::btnPreviewClick()
{
    output([this](const QString& id) { output_->PreviewDocument(id, false); }, false);
}

void TdgDocumentList::btnPrintClick()
{
    output([this](const QString& id) { output_->PrintDocument(id, true, false); }, true);
}

void TdgDocumentList::btnEmailClick()
{
    output([this](const QString& id) { output_->EmailDocument(id, false); }, true);
}

void TdgDocumentList::btnPrintAllClick()
{
    if (!output_ || !HasRows())
        return;
    if (!output_->PrintPages)
        fail(QStringLiteral("Printing is not available in this window"));
    ui::Prompt& prompt = docs_.main2().Prompt();
    // Every row is to be printed: the count is of all of them, not of those read so far.
    const int count = qDocList.recordCount();
    if (!prompt.confirm(QStringLiteral("Print all document in the current list. Number of "
                                       "documents to print : %1")
                            .arg(count)))
        return;
    if (!prompt.confirm(QStringLiteral("Final confirmation. Print all %1 documents ?").arg(count)))
        return;

    // The loop below overwrites the current document row by row, so it is kept here and put back
    // once printing and logging are over.
    const TDocument before = docs_.CurrentDocument;
    report::PreparedReport batch;
    QStringList printed;
    {
        ui::ProgressGuard progress(ProgressBar, count);
        ui::WaitCursor wait;
        ui::ControlsDisabled still(qDocList);
        const db::Bookmark at = qDocList.bookmark();
        // Declared after `still`, so it runs first: the cursor is back on the user's row before
        // the controls are enabled again.
        const auto back = qScopeGuard([&] {
            if (at && qDocList.bookmarkValid(at))
                qDocList.gotoBookmark(at);
        });
        qDocList.first();
        setCurrentDocument(qDocList);
        // The layout is loaded once for the whole batch; the first row is made current beforehand,
        // so that the loading finds a document of this type.
        output_->LoadDocumentLayout(LayoutID(), false);
        for (; !qDocList.eof(); qDocList.next()) {
            setCurrentDocument(qDocList);
            report::PreparedReport pages = output_->PrepareReport();
            // The pages of all documents go into one report: three documents of two pages each
            // make one job of six pages.
            for (auto& page : pages.pages)
                batch.pages.push_back(std::move(page));
            printed << docs_.CurrentDocument.DocID;
            progress.step();
        }
    }
    batch.name = QStringLiteral("Document Batch");
    const auto restore = qScopeGuard([this, before] { docs_.CurrentDocument = before; });
    if (!output_->PrintPages(batch))
        return;
    // Only what reached the printer is logged as printed.
    for (const QString& id : printed) {
        // The log call is not given a document, so the ID is switched in the current document for
        // each entry.
        docs_.CurrentDocument.DocID = id;
        operations_.LogDocumentDelivery(delivery::Printed, {});
    }
    if (ui->chkAutoRefresh->isChecked())
        aRefreshExecute();
}

void TdgDocumentList::btnOptionsLayoutsClick()
{
    RequirePermission(Permissions, dpmFull);
    if (!ManageLayouts)
        return;
    ManageLayouts(DocTypeID());
    // Layouts may have been added, removed or made the default meanwhile, so the box is filled
    // again.
    prepareOutputBar();
}

void TdgDocumentList::aReceiptsExecute()
{
    const int type = DocTypeID();
    if (!HasRows() || !(hasReceipts(type) || type == doctype::PurchaseOrder))
        return;
    operations_.ReceiptsOfOpenDocument = false;
    // A purchase order counts as a vendor's document whatever its RecipType says.
    const bool vendor = type == doctype::PurchaseOrder || VendorType();
    const QString id = qDocList.value(kID).toString();
    const bool saved = ShowReceipts(
        id, qDocList.value(QStringLiteral("RecipientName")).toString().trimmed(), vendor);
    // Receipts change the balances shown in the list, so a saved change reads it again; otherwise
    // updating the command is enough.
    if (saved && ui->chkAutoRefresh->isChecked())
        aRefreshExecute();
    else
        updateReceiptsAction();
}
