// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgInventoryList.h"

#include <algorithm>

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "company/UDBWindowParts.h"
#include "company/UdmodMain2.h"
#include "platform/db/Dialect.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guards.h"
#include "platform/ui/LookupComboBox.h"
#include "platform/ui/RecordView.h"
#include "records/UdgInvtSubGrp.h"
#include "records/UdgUnitMeasure.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecords.h"
#include "ui_UdgInventoryList.h"

namespace {

// Key column shared by the item, vendor, tax and sub group lists; the locates and most look-ups of
// this window go by it.
const QString kID = QStringLiteral("ID");
// Data of the "***All***" entry of the sub group box. SelectedSubGroup turns it into an empty
// string, which stands for no sub group.
const QString kAll = QStringLiteral("All");

void label(db::Dataset& d, const char* field, const QString& text)
{
    FieldOf(d, QLatin1String(field)).setLabel(text);
}

// Each window keeps its history choice in a memory table of its own.
int nextCriteriaTable = 0;

} // namespace

// Builds the widgets and their wiring on the shared qInvtList; the list's criteria, the panel
// fields and the sub groups follow in FormCreate. setupPages has to run before the connections
// below, because cbxSubGroup is null until then.
TdgInventoryList::TdgInventoryList(TdmodRecords& records, TInventoryMode mode, QWidget* parent)
    : TdgDBFormListBase(records.main2(), parent)
    , ui_(std::make_unique<Ui::TdgInventoryList>())
    , records_(records)
    , mode_(mode)
{
    setObjectName(QStringLiteral("dgInventoryList"));
    setWindowTitle(tr("Inventory List"));
    db::Query& items = records.qInvtList;
    label(items, "SubGrpID", tr("Sub Group"));
    label(items, "ProductID", tr("Product ID"));
    label(items, "Description", tr("Description"));
    label(items, "UM", tr("UM"));
    label(items, "CatalogueNo", tr("Catalogue No#"));
    label(items, "VendorNo", tr("Vendor No#"));
    label(items, "Location", tr("Location"));
    label(items, "QtyOnHand", tr("Qty On Hand"));
    label(items, "MinStock", tr("Min Stock"));
    label(items, "CostPrice", tr("Cost Price"));
    label(items, "SellingPrice", tr("Selling Price"));
    label(items, "NonStockItem", tr("Non-Stock Item"));
    label(items, "TaxID", tr("Sales Tax"));
    label(items, "Tax2ID", tr("Sales Tax2"));
    label(items, "PTaxID", tr("Purc Tax"));
    label(items, "PTax2ID", tr("Purc Tax2"));
    label(items, "Weight", tr("Item Weight"));
    label(items, "Volume", tr("Item Volume"));
    label(items, "VendorID", tr("Prefered Vendor"));
    dsrcForm->setDataset(&items);
    // Stock on hand is kept by the documents, never typed.
    dsrcForm->setReadOnlyFields(AuditFields() + QStringList{QStringLiteral("QtyOnHand")});

    grdList->setColumnFields(
        {QStringLiteral("ProductID"), QStringLiteral("Description"), QStringLiteral("QtyOnHand")});
    SetColumnChars(*grdList, {{QStringLiteral("ProductID"), 14},
                              {QStringLiteral("Description"), 28},
                              {QStringLiteral("QtyOnHand"), 9}});
    // SubGrpID stores the ID of a group and shows its name. UM stores the unit's own text, so its
    // key and its shown column are the same field.
    rvpMain->setLookup(QStringLiteral("SubGrpID"), &records.qSubGroupList, kID,
                       {QStringLiteral("Name")});
    rvpMain->setLookup(QStringLiteral("UM"), &records.qUM, QStringLiteral("UnitMeasure"),
                       {QStringLiteral("UnitMeasure")});

    // The order is tied to the columns array in aFindExecute: entries 0 to 2 search the start of a
    // field, entry 3 searches inside the description. A new entry needs its column there and a
    // wider clamp, both there and in FormCreate.
    cbxFind->addItems({tr("ProductID begins with"), tr("Catalague No# begins with"),
                       tr("Vendor No# begins with"), tr("Description contains the word")});
    cbxFind->setCurrentIndex(3);
    setupPages();
    // ReloadSubGroups and aShowAllExecute also move this box. They raise loadingSubGroups_
    // meanwhile, so that filling or resetting it does not start a find.
    connect(cbxSubGroup, &QComboBox::currentIndexChanged, this, [this] {
        if (!loadingSubGroups_)
            runCommand([this] { subGroupChosen(); });
    });

    // The vendor and tax lists are needed by the Details page alone, so they are opened when that
    // page comes up rather than with the window.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() == tshtDetails)
            runCommand([this] { detailsPageShown(); });
    });

    // Defaults for two public members that a caller may replace. The "..." buttons read them at
    // the click, so a replacement made after construction still counts.
    GoToInvtGrp = [this] { TdgInvtSubGrp::Execute(records_, Permissions, this); };
    GoToUnitMeasure = [this] { TdgUnitMeasure::Execute(records_, Permissions, this); };

    if (mode_ == TInventoryMode::Picker) {
        grdList->setToolTip(tr("Double click or hit [Enter] key to add item to the document"));
        // Enter adds the item rather than going to the record panel.
        disconnect(grdList, &ui::DataGrid::enterPressed, this, nullptr);
        // Has to come after the disconnect above, which removes all the enterPressed connections
        // to this window and would take this one with it. The double click is not cleared, so its
        // other handlers stay.
        connect(grdList, &ui::DataGrid::enterPressed, this,
                [this] { runCommand([this] { AddItemToDocument(); }); });
        connect(grdList, &ui::DataGrid::recordDoubleClicked, this,
                [this] { runCommand([this] { AddItemToDocument(); }); });
    }
}

// The child widgets are destroyed by the base classes, after this class's members are gone. A tab
// or combo box signal sent during that would run a lambda on a half-destroyed window, so both are
// disconnected first.
TdgInventoryList::~TdgInventoryList()
{
    disconnect(PageControl1, nullptr, this, nullptr);
    disconnect(cbxSubGroup, nullptr, this, nullptr);
    // The table lives in the store held by data_, not in this window, so it is dropped by name
    // here; otherwise each window opened would leave one behind. It is closed before the drop.
    if (historyCriteria_) {
        historyCriteria_->close();
        data_.memoryTables().dropTable(historyCriteria_->tableName());
    }
}

// Moves the designed pages from a temporary holder into the tab control of the base window.
// Details, Notes and Item History end up in that order after the pages already there.
void TdgInventoryList::setupPages()
{
    auto* layoutHolder = new QWidget(this);
    ui_->setupUi(layoutHolder);
    tshtDetails = ui_->tshtDetails;
    tshtHistory = ui_->tshtHistory;
    // Taken out only to be put back after Details; removeTab does not delete the page.
    PageControl1->removeTab(PageControl1->indexOf(tshtNotes));
    for (QWidget* page : {tshtDetails, tshtHistory}) {
        // The title is read before removeTab, since the tab and its text are gone afterwards and
        // the later tabs are renumbered.
        const int at = ui_->pgcPages->indexOf(page);
        const QString title = ui_->pgcPages->tabText(at);
        ui_->pgcPages->removeTab(at);
        // addTab gives the page a new parent, which is what keeps it alive when the holder is
        // deleted below.
        PageControl1->addTab(page, title);
        // Notes comes between Details and Item History.
        if (page == tshtDetails)
            PageControl1->addTab(tshtNotes, tr("Notes"));
    }
    // The sub group goes after the search text, before the buttons of the find bar.
    static_cast<QHBoxLayout*>(pnlFind->layout())->insertWidget(2, ui_->pnlSubGroup);
    // Comes last among the moves: whatever still belongs to the holder dies with it, including
    // ui_->pgcPages. After this line use ui_ only for the moved pages, the sub group panel and the
    // widgets inside them.
    delete layoutHolder;
    cbxSubGroup = ui_->cbxSubGroup;
    setupDetailsPage();
    setupHistoryPage();
}

// Binds the page to the same data source as the main panel, so both edit one row and are saved
// together. Only look-ups are set here; applyTaxType chooses the fields and detailsPageShown opens
// the lists.
void TdgInventoryList::setupDetailsPage()
{
    TdmodDocData& doc = records_.docData();
    rvpDetails = ui_->rvpDetails;
    rvpDetails->setDataSource(dsrcForm);
    const QStringList taxColumns{QStringLiteral("Description"), QStringLiteral("TaxCode"),
                                 QStringLiteral("TaxRate")};
    // The first two fields take the sales tax lists and the next two the purchase tax lists. All
    // four store the ID and show description, code and rate.
    rvpDetails->setLookup(QStringLiteral("TaxID"), &doc.Tax1SLkupcds, kID, taxColumns);
    rvpDetails->setLookup(QStringLiteral("Tax2ID"), &doc.Tax2SLkupcds, kID, taxColumns);
    rvpDetails->setLookup(QStringLiteral("PTaxID"), &doc.Tax1PLkupcds, kID, taxColumns);
    rvpDetails->setLookup(QStringLiteral("PTax2ID"), &doc.Tax2PLkupcds, kID, taxColumns);
    rvpDetails->setLookup(QStringLiteral("VendorID"), &records_.qVendorList, kID,
                          {QStringLiteral("Name")});
}

// Sets up the recipient choice and the result grid without reading any history; that waits for
// ViewHistory.
void TdgInventoryList::setupHistoryPage()
{
    lblHistoryItem = ui_->lblHistoryItem;

    // The recipient choice lives in a memory row of its own, so that the look-up can be bound.
    db::TableDef def;
    // The counter is raised before use, so the first window gets InvtHistoryCriteria1 and the
    // second InvtHistoryCriteria2. Two windows open at once therefore do not share a recipient
    // choice.
    def.name = QStringLiteral("InvtHistoryCriteria%1").arg(++nextCriteriaTable);
    def.columns = {{QStringLiteral("Key"), db::FieldType::Integer, 0, {}},
                   {QStringLiteral("RecipientID"), db::FieldType::VarChar, 12, {}}};
    def.primaryKey = {QStringLiteral("Key")};
    historyCriteria_ = new db::MemoryTable(data_.memoryTables(), this);
    historyCriteria_->setTableName(def.name);
    historyCriteria_->createTable(def);
    historyCriteria_->open();
    // The table gets this single row and no other. Later changes edit it, so it has to exist
    // before the look-up is used.
    historyCriteria_->append();
    historyCriteria_->setValue(QStringLiteral("Key"), 1);
    historyCriteria_->post();
    dsrcHistoryCriteria_ = new ui::DataSource(this);
    dsrcHistoryCriteria_->setDataset(historyCriteria_);
    // Has no SQL yet; historyRecipientKindChanged supplies it once Customer or Vendor is clicked.
    historyRecipients_ = new db::Query(data_.dbMainSession(), this);
    historyRecipients_->setObjectName(QStringLiteral("qHistoryRecipients"));
    FieldOf(*historyRecipients_, QStringLiteral("Name")).setLabel(tr("Business Name"));
    FieldOf(*historyRecipients_, QStringLiteral("ContactName")).setLabel(tr("Contact Name"));

    rbtnAnyRecipient = ui_->rbtnAnyRecipient;
    rbtnCustomer = ui_->rbtnCustomer;
    rbtnVendor = ui_->rbtnVendor;
    // The group makes the three buttons exclude one another and gives them one common signal.
    auto* group = new QButtonGroup(tshtHistory);
    for (QRadioButton* b : {rbtnAnyRecipient, rbtnCustomer, rbtnVendor})
        group->addButton(b);
    lkupHistoryRecipient = ui_->lkupHistoryRecipient;
    lkupHistoryRecipient->setDataSource(dsrcHistoryCriteria_);
    lkupHistoryRecipient->setDataField(QStringLiteral("RecipientID"));
    lkupHistoryRecipient->setListDataset(historyRecipients_);
    lkupHistoryRecipient->setListFields(kID,
                                        {QStringLiteral("Name"), QStringLiteral("ContactName")},
                                        {tr("Business Name"), tr("Contact Name")});
    // buttonClicked comes from clicks and not from setChecked, so code that checks a button has to
    // call historyRecipientKindChanged itself. A click on the button already checked also clears
    // the chosen recipient.
    connect(group, &QButtonGroup::buttonClicked, this,
            [this] { runCommand([this] { historyRecipientKindChanged(); }); });

    btnViewHistory = ui_->btnViewHistory;
    connect(btnViewHistory, &QPushButton::clicked, this,
            [this] { runCommand([this] { ViewHistory(); }); });
    lblHistoryCount = ui_->lblHistoryCount;

    db::Query& h = records_.qHistory;
    label(h, "RecipientName", tr("Customer/Vendor"));
    label(h, "DocDate", tr("Doc Date"));
    label(h, "DocNo", tr("Doc. No#"));
    label(h, "Qty", tr("Qty"));
    label(h, "UI", tr("UI"));
    label(h, "UnitPrice", tr("Unit Price"));
    label(h, "Amount", tr("Amount"));
    // The history has a data source of its own, apart from dsrcForm, so looking through it never
    // puts the item into editing.
    dsrcHistory = new ui::DataSource(this);
    ConnectToProgram(*dsrcHistory, data_);
    dsrcHistory->setAutoEdit(false);
    dsrcHistory->setDataset(&h);
    grdHistory = ui_->grdHistory;
    grdHistory->setReadOnly(true);
    grdHistory->setRowSelect(true);
    grdHistory->setDataSource(dsrcHistory);
    grdHistory->setColumnFields({QStringLiteral("RecipientName"), QStringLiteral("DocDate"),
                                 QStringLiteral("DocNo"), QStringLiteral("Qty"),
                                 QStringLiteral("UI"), QStringLiteral("UnitPrice"),
                                 QStringLiteral("Amount")});
}

// The window lives on the stack and is destroyed when the modal run ends, together with its
// criteria table.
int TdgInventoryList::Execute(TdmodRecords& records, TDBPerm level, TInventoryMode mode)
{
    TdgInventoryList w(records, mode);
    return w.ShowWithPermission(level);
}

TdgInventoryList* TdgInventoryList::ShowPicker(TdmodRecords& records, QWidget* documentWindow,
                                               TDBPerm level, const QString& currentItemID)
{
    auto* w = new TdgInventoryList(records, TInventoryMode::Picker, documentWindow);
    w->setWindowFlag(Qt::Window);
    if (documentWindow) {
        const QRect frame = documentWindow->frameGeometry();
        // The frame geometry includes the title bar and borders. A document window framed at 100,
        // 50 puts the picker at 400, 50.
        w->move(frame.left() + 300, frame.top());
    }
    // Until this function returns, the caller has no pointer to the window. When showing it
    // throws, it is deleted here and the exception goes on to the caller.
    try {
        w->ShowModelessWithPermission(level);
    } catch (...) {
        delete w;
        throw;
    }
    // Done after showing, because opening the window may read the list again and lose the
    // position. The result is not tested: an item that is not in the list leaves the picker open
    // on another row.
    if (!currentItemID.isEmpty())
        records.qInvtList.locate({kID}, {currentItemID});
    return w;
}

// A box not filled yet has no current data, which also gives an empty string.
QString TdgInventoryList::SelectedSubGroup() const
{
    const QString id = cbxSubGroup->currentData().toString();
    return id == kAll ? QString() : id;
}

// Reads the groups again, sorted by name without regard to case and by ID among equal names, and
// refills the find bar's box. The choice falls back to "***All***" without a find, so the rows in
// the list stay as they were. The query also feeds the SubGrpID look-up, which is thus brought up
// to date as well.
void TdgInventoryList::ReloadSubGroups()
{
    db::Query& groups = records_.qSubGroupList;
    const db::Dialect& dialect = data_.dbMainSession().dialect();
    groups.close();
    groups.setSql(QStringLiteral("SELECT \"ID\", \"Name\" FROM \"InvSGrp\" ORDER BY %1, \"ID\"")
                      .arg(dialect.caseInsensitive(QStringLiteral("\"Name\""))));
    groups.open();
    // The earlier value is put back at the end instead of false, so a call made while the flag is
    // already up does not lower it too soon.
    const bool was = loadingSubGroups_;
    loadingSubGroups_ = true;
    cbxSubGroup->clear();
    cbxSubGroup->addItem(QStringLiteral("***All***"), kAll);
    for (groups.first(); !groups.eof(); groups.next())
        cbxSubGroup->addItem(groups.value(QStringLiteral("Name")).toString(),
                             groups.value(kID).toString());
    // The loop left the query past its last row; the look-up that shares it gets it back at the
    // first.
    groups.first();
    cbxSubGroup->setCurrentIndex(0);
    loadingSubGroups_ = was;
}

void TdgInventoryList::FormCreate()
{
    // A list left narrowed by a find in an earlier window shows all its rows again.
    if (!records_.qInvtList.isActive() || records_.HasCriteria(records_.qInvtList))
        records_.SetInventoryCriteria({}, TFindKind::BeginsWith, {}, {});
    TdgDBFormListBase::FormCreate();
    // The stored number is limited to the four entries: 7 becomes 3 and -1 becomes 0. With nothing
    // stored the description search is chosen.
    cbxFind->setCurrentIndex(
        std::clamp(records_.ReadFormSetting(QStringLiteral("InvtList_FindIndex"), 3), 0, 3));
    // applyTaxType below reads the tax type from CurrentCompany, so the company is opened first.
    if (!data_.qCompany.isActive())
        records_.OpenCompany();
    ReloadSubGroups();
    TdmodMain2::OpenOrRefresh(records_.qUM, false);
    // Both prices show as many decimals as unit prices do.
    for (const char* name : {"CostPrice", "SellingPrice"})
        FieldOf(records_.qInvtList, QLatin1String(name))
            .setDisplayFormat(records_.docData().CurrentDocument.UnitPriceFormat);
    QStringList fields{QStringLiteral("SubGrpID"),     QStringLiteral("ProductID"),
                       QStringLiteral("Description"),  QStringLiteral("UM"),
                       QStringLiteral("CatalogueNo"),  QStringLiteral("VendorNo"),
                       QStringLiteral("Location"),     QStringLiteral("QtyOnHand"),
                       QStringLiteral("MinStock"),     QStringLiteral("CostPrice"),
                       QStringLiteral("SellingPrice"), QStringLiteral("NonStockItem")};
    // The grid columns set in the constructor do not hold the cost price, so leaving it out of
    // this panel is enough to hide it in this window.
    if (!records_.CanSeeCostPrice())
        fields.removeOne(QStringLiteral("CostPrice"));
    rvpMain->setFields(fields);
    applyTaxType();
}

// Builds the Details fields from the company's tax type. Type 0 gives Weight, Volume and VendorID;
// type 1 puts TaxID and PTaxID before them; type 2 gives TaxID, Tax2ID, PTaxID and PTax2ID. The
// tests are repeated so that the sales taxes stay together ahead of the purchase taxes.
void TdgInventoryList::applyTaxType()
{
    const int taxType = data_.CurrentCompany.TaxTypeID;
    QStringList fields;
    if (taxType >= 1)
        fields << QStringLiteral("TaxID");
    if (taxType >= 2)
        fields << QStringLiteral("Tax2ID");
    if (taxType >= 1)
        fields << QStringLiteral("PTaxID");
    if (taxType >= 2)
        fields << QStringLiteral("PTax2ID");
    fields << QStringLiteral("Weight") << QStringLiteral("Volume") << QStringLiteral("VendorID");
    rvpDetails->setFields(fields);
}

// Adds the "..." buttons to the sub group and unit look-ups. It may be called any number of times,
// and is called again after each step that may give the panel new editors: showing, adding,
// finding and showing all.
void TdgInventoryList::attachButtons()
{
    // The command is passed as a pointer to the member, not as a copy, so the click runs whatever
    // the member holds at that moment.
    const auto attach = [this](const QString& field, const QString& hint,
                               std::function<void()>* command, bool reloadGroups) {
        auto* lookup = qobject_cast<ui::LookupComboBox*>(rvpMain->editor(field));
        // The property marks an editor that already has its button. Without it each further call
        // would connect the click once more, and one click would open the window several times.
        if (!lookup || lookup->property("zolvoButton").toBool())
            return;
        lookup->setProperty("zolvoButton", true);
        lookup->setButtonVisible(true);
        lookup->button()->setText(QStringLiteral("..."));
        lookup->button()->setToolTip(hint);
        connect(lookup, &ui::LookupComboBox::buttonClicked, this,
                [this, lookup, command, reloadGroups] {
                    runCommand([this, lookup, command, reloadGroups] {
                        // An empty command opens nothing, yet the list is still read again below.
                        if (*command)
                            (*command)();
                        // The sub groups are also shown in the find bar, so both places are
                        // reloaded together, which sets the bar back to "***All***". For the units
                        // a refresh of the look-up's own list is enough.
                        if (reloadGroups)
                            ReloadSubGroups();
                        else if (lookup->listDataset() && lookup->listDataset()->isActive())
                            lookup->listDataset()->refresh();
                    });
                });
    };
    attach(QStringLiteral("SubGrpID"), tr("Add or Edit Item Group"), &GoToInvtGrp, true);
    attach(QStringLiteral("UM"), tr("Add or Edit Unit Of Measure List"), &GoToUnitMeasure, false);
}

// Used by both FormShow and FormClose, so the layout is read back under the names it was saved
// with.
const TListLayout kInventoryLayout{QStringLiteral("InvtList_LPanelWidth"), 315,
                                   QStringLiteral("InventorytListForm")};

void TdgInventoryList::FormShow()
{
    TdgDBFormListBase::FormShow();
    records_.RestoreListLayout(*this, kInventoryLayout);
    records_.CheckProductIDs = true;
    attachButtons();
    // The page is chosen after the layout has been restored, so history mode opens on Item
    // History.
    if (mode_ == TInventoryMode::History)
        PageControl1->setCurrentWidget(tshtHistory);
    showHistoryItem();
}

// Runs each time the page comes to the front, not only the first time. The tax lists are skipped
// at tax type 0, where applyTaxType shows no tax fields.
void TdgInventoryList::detailsPageShown()
{
    ui::WaitCursor wait;
    TdmodMain2::OpenOrRefresh(records_.qVendorList, false);
    if (data_.CurrentCompany.TaxTypeID > 0)
        records_.docData().OpenTaxLists();
}

// Stores unfinished work before a find or Show All replaces the rows. The controls are committed
// first, because text still being typed is not in the dataset yet and the test below would miss
// it.
void TdgInventoryList::savePending()
{
    dsrcForm->commitControls();
    if (dataset()->isEditing() || HasPendingChanges(dataset()))
        aSaveExecute();
}

void TdgInventoryList::aAddExecute()
{
    TdgDBFormListBase::aAddExecute();
    // A new item starts in the group chosen in the find bar. With "***All***" chosen the field is
    // left alone.
    const QString group = SelectedSubGroup();
    if (!group.isEmpty())
        dataset()->setValue(QStringLiteral("SubGrpID"), group);
    attachButtons();
}

void TdgInventoryList::aDeleteExecute()
{
    TdgDBFormListBase::aDeleteExecute();
    db::Dataset& d = *dataset();
    if (!d.isActive() || d.isEmpty())
        return;
    if (!dsrcForm->prompt().confirm(tr("Delete the selected Inventory item ?")))
        return;
    // Reached only with a current row and a confirmed prompt.
    records_.DeleteInventoryItem(d);
    // With cached updates the deletion is still waiting to be written, so Save has to be available
    // for it.
    if (d.cachedUpdates())
        aSave->setEnabled(true);
    ShowRecordCount();
    UpdateNavigation();
}

void TdgInventoryList::aRefreshExecute()
{
    TdgDBFormListBase::aRefreshExecute();
    // The casts give the two queries one common pointer type for the loop. The vendor list may
    // still be closed, since the Details page opens it, and a closed list is passed over.
    for (db::Dataset* list : {static_cast<db::Dataset*>(&records_.qUM),
                              static_cast<db::Dataset*>(&records_.qVendorList)})
        if (list->isActive())
            list->refresh();
}

void TdgInventoryList::aFindExecute()
{
    savePending();
    static const QString columns[] = {QStringLiteral("ProductID"), QStringLiteral("CatalogueNo"),
                                      QStringLiteral("VendorNo"), QStringLiteral("Description")};
    // Without a current entry the box gives -1, which becomes 0, the product ID, and keeps the
    // array index in range.
    const int choice = std::clamp(cbxFind->currentIndex(), 0, 3);
    {
        ui::WaitCursor wait;
        // With entry 1 chosen, the text AB and a sub group selected, this asks for items of that
        // group whose CatalogueNo begins with AB. Entry 3 would look for AB inside the description
        // instead.
        records_.SetInventoryCriteria(columns[choice],
                                      choice == 3 ? TFindKind::Contains : TFindKind::BeginsWith,
                                      edtFind->text(), SelectedSubGroup());
    }
    attachButtons();
    TdgDBFormListBase::aFindExecute();
    ShowRecordCount();
    UpdateNavigation();
    // Picking for a document: what was found is taken from the list with Enter.
    if (mode_ == TInventoryMode::Picker && dataset() && dataset()->isActive() &&
        !dataset()->isEmpty())
        grdList->setFocus(Qt::OtherFocusReason);
}

// Combines the new group with the text already in the find bar. A group and the text "bolt" narrow
// by both; "***All***" and "bolt" search all groups; "***All***" without text is the same as Show
// All.
void TdgInventoryList::subGroupChosen()
{
    if (SelectedSubGroup().isEmpty() && edtFind->text().isEmpty()) {
        aShowAllExecute();
        return;
    }
    aFindExecute();
}

void TdgInventoryList::aShowAllExecute()
{
    savePending();
    {
        ui::WaitCursor wait;
        records_.SetInventoryCriteria({}, TFindKind::BeginsWith, {}, {});
    }
    // Held up while the box is reset. The old search text is cleared only afterwards, so an
    // unguarded change would start a find for that text and narrow the list again.
    const bool was = loadingSubGroups_;
    loadingSubGroups_ = true;
    cbxSubGroup->setCurrentIndex(0);
    loadingSubGroups_ = was;
    edtFind->clear();
    attachButtons();
    TdgDBFormListBase::aShowAllExecute();
    UpdateNavigation();
}

// The base class handles the move first; then the history page is brought into line with the new
// row.
void TdgInventoryList::grdListRowChanged()
{
    TdgDBFormListBase::grdListRowChanged();
    showHistoryItem();
}

// Names the current item on the history page and discards the history on show. Product A10 with
// description Bolt gives "A10 | Bolt"; a product ID of blanks alone gives just "Bolt"; without a
// row the neutral heading stays.
void TdgInventoryList::showHistoryItem()
{
    // The list's rows may move while the window is still being built.
    if (!lblHistoryItem)
        return;
    db::Dataset* d = dataset();
    QString caption = tr("ProductID / Description");
    if (d && d->isActive() && !d->isEmpty()) {
        const QString product = d->value(QStringLiteral("ProductID")).toString().trimmed();
        const QString description = d->value(QStringLiteral("Description")).toString();
        caption = product.isEmpty() ? description : product + QStringLiteral(" | ") + description;
    }
    lblHistoryItem->setText(caption);
    // Another item: the history shown was of the one before.
    if (records_.qHistory.isActive())
        records_.qHistory.close();
    lblHistoryCount->setText(tr("Records Found : 0"));
}

// Clears the chosen recipient on every change of kind, so that a customer's ID is not kept when
// the choice turns to vendors. It then loads the names for the new kind, or stops there for any
// recipient.
void TdgInventoryList::historyRecipientKindChanged()
{
    const bool byRecipient = !rbtnAnyRecipient->isChecked();
    lkupHistoryRecipient->setEnabled(byRecipient);
    // A choice in the look-up may have left the row in editing; it is dropped, since the recipient
    // is cleared next anyway.
    if (historyCriteria_->isEditing())
        historyCriteria_->cancel();
    historyCriteria_->edit();
    historyCriteria_->setValue(QStringLiteral("RecipientID"), QVariant());
    historyCriteria_->post();
    if (!byRecipient)
        return;
    const int type = rbtnVendor->isChecked() ? TdmodRecords::kVendor : TdmodRecords::kCustomer;
    const db::Dialect& dialect = data_.dbMainSession().dialect();
    // Closed before its SQL is replaced, as it may still be open on the other kind.
    historyRecipients_->close();
    historyRecipients_->setSql(
        QStringLiteral("SELECT \"ID\", \"Name\", \"ContactName\" FROM \"Recipient\" WHERE "
                       "\"Type\" = %1 ORDER BY %2, \"ID\"")
            .arg(type)
            .arg(dialect.caseInsensitive(QStringLiteral("\"Name\""))));
    historyRecipients_->open();
}

void TdgInventoryList::ViewHistory()
{
    db::Dataset* d = dataset();
    if (!d || !d->isActive() || d->isEmpty())
        return;
    // Brings the choice on screen into the memory row and posts it, so that the value read below
    // is the one the user sees.
    dsrcHistoryCriteria_->commitControls();
    PostIfEditing(*historyCriteria_);
    ui::WaitCursor wait;
    // The flag is true as soon as Customer or Vendor is checked, even when no recipient was
    // picked; the ID passed is then empty.
    records_.ViewItemHistory(d->value(kID).toString(), !rbtnAnyRecipient->isChecked(),
                             historyCriteria_->value(QStringLiteral("RecipientID")).toString());
    lblHistoryCount->setText(tr("Records Found : %1").arg(records_.qHistory.recordCount()));
}

void TdgInventoryList::AddItemToDocument()
{
    if (mode_ != TInventoryMode::Picker)
        return;
    db::Dataset& items = *dataset();
    if (!items.isActive() || items.isEmpty())
        return;
    // Posted first, so that an item still being edited is stored before the document's list is
    // searched for it.
    PostIfEditing(items);
    TdmodDocData& doc = records_.docData();
    const QVariant id = items.value(kID);
    TdmodMain2::OpenOrRefresh(doc.qInvtList, false);
    // An item added since the document's list was read.
    if (!doc.qInvtList.locate({kID}, {id})) {
        // Refreshed only after a miss, which spares a reread for each item picked. When the item
        // is still not found, no line is added and no message is shown.
        doc.qInvtList.refresh();
        if (!doc.qInvtList.locate({kID}, {id}))
            return;
    }
    // Takes no argument: the item is the row that locate has just made current in doc.qInvtList,
    // so nothing may move that list in between.
    doc.AddInventoryLine();
}

void TdgInventoryList::FormClose()
{
    TdgDBFormListBase::FormClose();
    records_.SaveListLayout(*this, kInventoryLayout);
    // Read back in FormCreate under the same name, so the next window starts with this kind of
    // search.
    records_.WriteFormSetting(QStringLiteral("InvtList_FindIndex"), cbxFind->currentIndex());
    // The query belongs to the records module and outlives the window, so it is closed here rather
    // than left holding its rows.
    if (records_.qHistory.isActive())
        records_.qHistory.close();
}
