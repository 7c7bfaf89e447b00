// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgOptions.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "company/UDBWindowParts.h"
#include "company/UHelp.h"
#include "company/UdmodClient.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guards.h"
#include "platform/ui/LookupComboBox.h"
#include "records/UdmodDocData.h"
#include "ui_UdgOptions.h"

namespace {

// Throws, so control doesn't come back: the code after a call to it can rely on the value having
// passed the check. The field validators, the currencies' beforePost and LoadLogo all refuse input
// through it, and the message is worded for the user.
[[noreturn]] void refuse(const QString& message)
{
    throw db::EngineError(db::err::General, message);
}

const QString kEmail = QStringLiteral("Email");
// The company dataset's tag: 1 after a post of the company row, until the layout windows have
// taken the change.
const char* const kTag = "Tag";
// The order is a contract: letterheadParts reads the fields in this sequence and
// letterheadPartChanged passes entries 0 to 5 on as the parameters of CompanyLetterhead. Adding or
// moving a name means changing both the index list and the size test there. The destructor uses
// the same list to clear the handlers.
const QStringList kLetterheadFields = {
    QStringLiteral("Address"), QStringLiteral("Tel"),     QStringLiteral("Fax"),
    QStringLiteral("Email"),   QStringLiteral("WebSite"), QStringLiteral("TaxRegistrationNo")};

const QStringList kBaseCodes = {"ANG", "AUD", "BRL", "CAD", "CNY", "EGP", "EUR", "FJD", "GBP",
                                "HKD", "INR", "JPY", "KRW", "LKR", "MUR", "MYR", "NZD", "PHP",
                                "QAR", "SAR", "SGD", "SYP", "THB", "TWD", "USD", "ZAR"};
const QStringList kSymbols = {" ", "$", "£", "¥", "€", "Lm", "R", "R$", "Rp", "Rs"};
const QStringList kDateFormats = {"mm/dd/yyyy", "mmm/dd/yyyy", "mm-dd-yyyy", "mmm-dd-yyyy",
                                  "dd/mm/yyyy", "dd/mmm/yyyy", "dd-mm-yyyy", "dd-mmm-yyyy",
                                  "yyyy/mm/dd", "yyyy/mmm/dd", "yyyy-mm-dd", "yyyy-mmm-dd"};

// Derives the foreign list from the base list: 26 codes, less INR, plus RMB, gives 26 again. The
// sort is needed because RMB is appended at the end; it then stands between QAR and SAR.
QStringList foreignCodes()
{
    QStringList codes = kBaseCodes;
    codes.removeAll(QStringLiteral("INR"));
    codes << QStringLiteral("RMB");
    codes.sort();
    return codes;
}

// Defines the field when the dataset does not have it yet. The constructor needs this, because it
// sets labels and handlers on qCurrencies before the query is opened; pageChanged opens it when
// its page is first shown.
db::Field& fieldOf(db::Dataset& d, const QString& name)
{
    if (db::Field* f = d.findField(name))
        return *f;
    return d.defineField(name);
}

// Saves one dataset of the window: its pending row, then what its cache holds.
void saveDataset(TdmodMain2& data, db::Dataset& d)
{
    // A dataset whose page was not visited may still be closed, and then there is nothing to save.
    if (!d.isActive())
        return;
    // The row being typed has to be posted before the cache is handed over, or the cache would be
    // saved without it.
    PostIfEditing(d, true);
    if (d.cachedUpdates())
        data.SaveDataSet(d, true, true);
}

// The counterpart of saveDataset, in the same order: the row being edited is cancelled first, then
// the rows already posted to the cache are dropped. A closed dataset, or one with nothing pending,
// is left as it is.
void discard(db::Dataset& d)
{
    if (!d.isActive())
        return;
    if (d.isEditing())
        d.cancel();
    if (d.cachedUpdates() && d.hasPendingUpdates())
        d.cancelUpdates();
}

} // namespace

// Builds up to three lines: address, contact details, registration details. With Tel "123", a
// blank Fax and Email "x", the second line is "Tel : 123, Email : x"; with six blank boxes the
// result is an empty string. letterheadPartChanged compares stored letterheads with this output
// character by character, so a change of label or separator makes letterheads already stored count
// as typed by hand.
QString CompanyLetterhead(const QString& address, const QString& tel, const QString& fax,
                          const QString& email, const QString& website, const QString& taxRegNo)
{
    // A label whose box is empty is left out, and so is a line that keeps none.
    const auto joined = [](std::initializer_list<std::pair<const char*, QString>> parts) {
        QStringList shown;
        for (const auto& [label, value] : parts)
            if (!value.trimmed().isEmpty())
                shown << QLatin1String(label) + QStringLiteral(" : ") + value.trimmed();
        return shown.join(QStringLiteral(", "));
    };
    QStringList lines;
    for (const QString& line : {TdmodMain2::LineBreaksToSpaces(address),
                                joined({{"Tel", tel}, {"Fax", fax}, {"Email", email}}),
                                joined({{"Website", website}, {"Tax Reg No#", taxRegNo}})})
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines.join(QLatin1Char('\n'));
}

// The lookup ignores case and outer spaces: " usd " gives "$" and "United States Dollar". An
// unknown code gives two empty strings, not an error. Some codes offered in the lists, such as
// JPY, are not in this table and give empty strings too.
std::pair<QString, QString> KnownCurrency(const QString& code)
{
    static const std::map<QString, std::pair<QString, QString>> known = {
        {"USD", {"$", "United States Dollar"}},
        {"AUD", {"$", "Australian Dollar"}},
        {"CAD", {"$", "Canadian Dollar"}},
        {"SGD", {"$", "Singapore Dollar"}},
        {"NZD", {"$", "New Zealand Dollar"}},
        {"HKD", {"$", "Hong Kong Dollar"}},
        {"EUR", {"€", "Euro"}},
        {"GBP", {"£", "British Pound"}},
        {"EGP", {"£", "Egypt Pound"}},
        {"CNY", {"¥", "China Yuan Renminbi"}},
        {"RMB", {"¥", "China Yuan Renminbi"}},
        {"ZAR", {"R", "South Africa Rand"}},
        {"MYR", {"RM", "Malaysia Ringgit"}}};
    const auto it = known.find(code.trimmed().toUpper());
    return it == known.end() ? std::pair<QString, QString>{} : it->second;
}

void CheckExchangeRate(const QVariant& rate)
{
    const QString text = rate.toString().trimmed();
    if (text.isEmpty())
        refuse(QStringLiteral("Exchange rate cannot be left blank"));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        refuse(QStringLiteral("Exchange rate must be a number, such as 1.35"));
    if (value == 0.0)
        refuse(QStringLiteral("Exchange rate cannot be zero"));
    if (value < 0.0)
        refuse(QStringLiteral("Exchange rate must be above zero"));
}

// A dataset whose tag was not set yet has an invalid property, which reads as 0, so it counts as
// unchanged.
bool CompanyChanged(const db::Dataset& company)
{
    return company.property(kTag).toInt() == 1;
}

void SetCompanyChanged(db::Dataset& company, bool changed)
{
    company.setProperty(kTag, changed ? 1 : 0);
}

// In terminal server mode the stored choice is ignored and the answer is SMTP. Elsewhere a missing
// setting reads as 0, and just the value 1 means MAPI.
bool EmailMethodIsMAPI(TdModMain& main)
{
    if (main.TerminalServerMode())
        return false;
    return main.RegSettings().readInteger(kEmail, QStringLiteral("Method"), 0) == 1;
}

// Writes without looking at terminal server mode; FormClose makes that test before it calls this.
void SetEmailMethod(TdModMain& main, bool mapi)
{
    main.RegSettings().writeInteger(kEmail, QStringLiteral("Method"), mapi ? 1 : 0);
}

// --- window ------------------------------------------------------------------------------------

TdgOptions::TdgOptions(TdmodDocData& docData, TdModMain& main, TdmodClient* client, QWidget* parent)
    : TdgDBBase(docData.main2(), parent)
    , qCurrencies(docData.main2().dbMainSession(), this)
    , qAccounts(docData.main2().dbMainSession(), this)
    , tTaxTypes(docData.main2().memoryTables(), this)
    , ui_(std::make_unique<Ui::TdgOptions>())
    , docData_(docData)
    , main_(main)
    , client_(client)
{
    setObjectName(QStringLiteral("dgOptions"));
    setWindowTitle(tr("Company Info & Options"));
    dsrcForm->setDataset(&data_.qCompany);

    qCurrencies.setObjectName(QStringLiteral("qCurrencies"));
    qCurrencies.setSql(QStringLiteral("SELECT * FROM \"Currency\" ORDER BY \"Code\""));
    fieldOf(qCurrencies, QStringLiteral("Code")).setLabel(tr("Code"));
    fieldOf(qCurrencies, QStringLiteral("Symbol")).setLabel(tr("Symbol"));
    fieldOf(qCurrencies, QStringLiteral("CurrName")).setLabel(tr("Currency Name"));
    fieldOf(qCurrencies, QStringLiteral("XRate")).setLabel(tr("Exchange Rate"));
    fieldOf(qCurrencies, QStringLiteral("Code")).onValidate = [](db::Field& f) {
        if (f.asString().trimmed().isEmpty())
            refuse(QStringLiteral("Currency code cannot be left blank"));
    };
    // A new code replaces both the symbol and the name, including ones typed by hand. Going from
    // USD to JPY sets both to null, as KnownCurrency has no entry for JPY, and the user types
    // them.
    fieldOf(qCurrencies, QStringLiteral("Code")).onChange = [](db::Field& f) {
        const auto [symbol, name] = KnownCurrency(f.asString());
        f.dataset().setValue(QStringLiteral("Symbol"), symbol.isEmpty() ? QVariant() : symbol);
        f.dataset().setValue(QStringLiteral("CurrName"), name.isEmpty() ? QVariant() : name);
    };
    fieldOf(qCurrencies, QStringLiteral("XRate")).onValidate = [](db::Field& f) {
        CheckExchangeRate(f.value());
    };
    // A row is checked as a whole too: a new row whose code was never typed.
    qCurrencies.beforePost = [](db::Dataset& d) {
        if (d.value(QStringLiteral("Code")).toString().trimmed().isEmpty())
            refuse(QStringLiteral("Currency code cannot be left blank"));
        // A new row whose rate was not typed holds null here, which CheckExchangeRate refuses as
        // blank.
        CheckExchangeRate(d.value(QStringLiteral("XRate")));
    };
    qAccounts.setObjectName(QStringLiteral("qAccounts"));
    qAccounts.setSql(
        QStringLiteral("SELECT \"ID\", \"Name\" FROM \"GLAccounts\" ORDER BY \"Name\""));

    tTaxTypes.setObjectName(QStringLiteral("tTaxTypes"));
    tTaxTypes.setTableName(QStringLiteral("OptionsTaxTypes"));
    {
        // The list behind the TaxType column of both tax grids is filled in code, not read from
        // the database. The column stores the one-letter key and shows the name: "S" is shown as
        // "Sales". The table must be created before it is opened, and opened before rows are
        // appended.
        db::TableDef def;
        def.name = tTaxTypes.tableName();
        def.columns = {{QStringLiteral("TaxType"), db::FieldType::VarChar, 2, {}},
                       {QStringLiteral("Name"), db::FieldType::VarChar, 12, {}}};
        def.primaryKey = {QStringLiteral("TaxType")};
        tTaxTypes.createTable(def);
        tTaxTypes.open();
        for (const auto& [type, name] :
             {std::pair{"S", "Sales"}, std::pair{"P", "Purchases"}, std::pair{"E", "Exempt"}}) {
            tTaxTypes.append();
            tTaxTypes.setValue(QStringLiteral("TaxType"), QLatin1String(type));
            tTaxTypes.setValue(QStringLiteral("Name"), tr(name));
            tTaxTypes.post();
        }
    }
    dsrcTax1 = new ui::DataSource(this);
    dsrcTax2 = new ui::DataSource(this);
    dsrcCurrencies = new ui::DataSource(this);
    for (ui::DataSource* s : {dsrcTax1, dsrcTax2, dsrcCurrencies}) {
        ConnectToProgram(*s, data_);
        // An edit begun in one of these three datasets enables Save and Cancel, as they are not
        // the form's own data source. FormClose reads the enabled state of aSave as one of its
        // signs that there is something to save.
        connect(s, &ui::DataSource::stateChanged, this, [this, s] {
            if (s->isEditing()) {
                aSave->setEnabled(true);
                aCancel->setEnabled(true);
            }
        });
    }
    dsrcTax1->setDataset(&docData_.qTax1);
    dsrcTax2->setDataset(&docData_.qTax2);
    dsrcCurrencies->setDataset(&qCurrencies);

    // The toolbar keeps Refresh, Save, Cancel and Close.
    for (ui::Action* a : {aAdd, aEdit, aDelete, aFirst, aPrior, aNext, aLast})
        a->setVisible(false);
    for (QAction* a : ToolBar1->actions())
        if (a->isSeparator())
            a->setVisible(false);
    pnlFind->hide();
    // Alt+C is "Save && Close", which closes the window as well.
    aClose->setCaption(tr("Close"));

    // The pages of the layout take the place of the Main and Notes pages.
    PageControl1->removeTab(PageControl1->indexOf(tshtNotes));
    PageControl1->removeTab(PageControl1->indexOf(tshtMain));
    // removeTab takes a page out of the tabs but does not delete it, so both widgets live on and
    // are hidden here.
    tshtMain->hide();
    tshtNotes->hide();
    auto* layoutHolder = new QWidget(this);
    ui_->setupUi(layoutHolder);
    // Page 0 is taken each time, since removing it moves the next one up to 0. The title has to be
    // read before removeTab, after which the index stands for another page.
    while (ui_->pgcPages->count() > 0) {
        QWidget* page = ui_->pgcPages->widget(0);
        const QString title = ui_->pgcPages->tabText(0);
        ui_->pgcPages->removeTab(0);
        PageControl1->addTab(page, title);
    }
    // Puts the button panel just before the last item of the window's layout. The cast relies on
    // the base window having a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->count() - 1, ui_->pnlWizardButtons);
    // The holder goes last. addTab and insertWidget have given the pages and the button panel new
    // parents by now; a widget still belonging to the holder would be destroyed with it, leaving
    // its pointer in ui_ dangling.
    delete layoutHolder;
    ui::BindControls(PageControl1, dsrcForm);
    tshtCompany = ui_->tshtCompany;
    tshtLogo = ui_->tshtLogo;
    tshtTax = ui_->tshtTax;
    tshtCurrency = ui_->tshtCurrency;
    tshtDateFormat = ui_->tshtDateFormat;
    tshtAccounts = ui_->tshtAccounts;
    tshtEmail = ui_->tshtEmail;
    btnBack = ui_->btnBack;
    btnNext = ui_->btnNext;
    btnSaveClose = ui_->btnSaveClose;
    btnHelp = ui_->btnHelp;
    setupCompanyPage();
    setupTaxPage();
    setupCurrencyPage();
    setupAccountsPage();
    setupEmailPage();
    // Connected after the tabs have been exchanged, so that the page changes caused by building
    // the window do not run pageChanged.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { runCommand([this, index] { pageChanged(index); }); });
    connect(btnNext, &QPushButton::clicked, this,
            [this] { runCommand([this] { btnNextClick(); }); });
    connect(btnBack, &QPushButton::clicked, this,
            [this] { runCommand([this] { btnBackClick(); }); });
    // Nothing is saved at this point: the button just closes the window, and FormClose does the
    // saving through saveAll(true).
    connect(btnSaveClose, &QPushButton::clicked, this, [this] { close(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    resize(820, 640);
}

TdgOptions::~TdgOptions()
{
    // The company row outlives the window; its handlers must not reach it any more.
    for (const QString& name : kLetterheadFields + QStringList{QStringLiteral("TaxTypeID")})
        if (db::Field* f = data_.qCompany.findField(name))
            f->onChange = nullptr;
    data_.qCompany.afterPost = nullptr;
    // Child widgets and member datasets can still send signals while they are being destroyed. The
    // connected lambdas would then use members that are already gone, so the connections are cut
    // first.
    disconnect(PageControl1, nullptr, this, nullptr);
    for (ui::DataSource* s : {dsrcTax1, dsrcTax2, dsrcCurrencies})
        disconnect(s, nullptr, this, nullptr);
}

// prepare runs before the window is shown. That is the time to set hooks such as GoToAccounts or
// EditMailServers, because showCommandsState, called from FormShow, enables each hook's button by
// whether the hook is set.
int TdgOptions::Execute(TdmodDocData& docData, TdModMain& main, TdmodClient* client,
                        QWidget* parent, const std::function<void(TdgOptions&)>& prepare)
{
    const TDBPerm level = docData.main2().UserPermission(QStringLiteral("PidSettings"));
    TdgOptions w(docData, main, client, parent);
    if (prepare)
        prepare(w);
    return w.ShowWithPermission(level);
}

void TdgOptions::setupCompanyPage()
{
    ui_->dbmAddress->setVisibleLines(3);
    dbmLetterhead = ui_->dbmLetterhead;
    dbmLetterhead->setVisibleLines(5);
    dbiLogo = ui_->dbiLogo;
    connect(ui_->btnLoadLogo, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, tr("Load Logo"), QString(), tr("Pictures (*.png *.jpg *.jpeg *.bmp)"));
        if (!file.isEmpty())
            runCommand([this, file] { LoadLogo(file); });
    });
    connect(ui_->btnClearLogo, &QPushButton::clicked, this,
            [this] { runCommand([this] { btnClearLogoClick(); }); });
}

void TdgOptions::setupTaxPage()
{
    rgTaxType = ui_->rgTaxType;
    // The values 0, 1 and 2 are those that showTaxGroups, aRefreshExecute and the TaxTypeID
    // handler test for; changing them here means changing them there.
    rgTaxType->setItems({{tr("Do Not Bill or Invoice Tax"), 0},
                         {tr("1 Level of Tax"), 1},
                         {tr("2 Levels of Tax"), 2}});
    gbTax1 = ui_->gbTax1;
    gbTax2 = ui_->gbTax2;
    grdTax1 = ui_->grdTax1;
    grdTax2 = ui_->grdTax2;
    rgTaxInclusive = ui_->rgTaxInclusive;
    rgTaxInclusive->setItems({{tr("Item prices are before Tax"), false},
                              {tr("Item prices include Tax component"), true}});
    ui_->rgTaxOnFirst->setItems({{tr("Calculate Tax2 on Invoice Total Only"), false},
                                 {tr("Calculate Tax2 on Invoice Total + Tax1"), true}});

    // Wires one tax level: its grid, its add button and its two default-tax look-ups. The queries
    // are taken by reference and kept as pointers by the look-ups and the refresh handler; they
    // belong to docData_, not to this window.
    const auto group = [this](ui::DataGrid* grid, ui::DataSource* source, QPushButton* add,
                              ui::LookupComboBox* sales, db::Query& salesList,
                              ui::LookupComboBox* purchase, db::Query& purchaseList) {
        grid->setRowSelect(false);
        grid->setDataSource(source);
        ui::GridColumn type = ui::GridColumn::of(QStringLiteral("TaxType"));
        type.editor = ui::CellEditor::LookupList;
        type.lookupDataset = &tTaxTypes;
        type.lookupKeyField = QStringLiteral("TaxType");
        type.lookupListFields = {QStringLiteral("Name")};
        ui::GridColumn rate = ui::GridColumn::of(QStringLiteral("TaxRate"));
        rate.title = tr("Rate %");
        grid->setColumns({type, ui::GridColumn::of(QStringLiteral("TaxCode")),
                          ui::GridColumn::of(QStringLiteral("Description")), rate});
        connect(add, &QPushButton::clicked, this, [this, source, grid] {
            runCommand([source, grid] {
                source->dataset()->append();
                grid->setFocus();
            });
        });
        for (auto [lookup, list] :
             {std::pair{sales, &salesList}, std::pair{purchase, &purchaseList}}) {
            lookup->setListDataset(list);
            lookup->setListFields(QStringLiteral("ID"),
                                  {QStringLiteral("Description"), QStringLiteral("TaxCode"),
                                   QStringLiteral("TaxRate")});
            lookup->setButtonVisible(false);
        }
        // Leaving a tax grid brings its default-tax look-ups up to date.
        connect(grid->datasetModel(), &QAbstractItemModel::dataChanged, this,
                [lists = std::pair{&salesList, &purchaseList}] {
                    // Lists not opened yet are skipped, and so is one in edit state. saveAll
                    // refreshes the same four lists after the taxes have been saved.
                    for (db::Query* q : {lists.first, lists.second})
                        if (q->isActive() && !q->isEditing())
                            q->refresh();
                });
    };
    group(grdTax1, dsrcTax1, ui_->btnAddTax1, ui_->dblcDefaultSalesTaxID, docData_.Tax1SLkupcds,
          ui_->dblcDefaultPurcTaxID, docData_.Tax1PLkupcds);
    group(grdTax2, dsrcTax2, ui_->btnAddTax2, ui_->dblcDefaultSalesTax2ID, docData_.Tax2SLkupcds,
          ui_->dblcDefaultPurcTax2ID, docData_.Tax2PLkupcds);
}

void TdgOptions::setupCurrencyPage()
{
    ui_->dbcbBaseCurrCode->setFreeText(true);
    ui_->dbcbBaseCurrCode->setTextItems(kBaseCodes);
    ui_->dbcbBaseCurrSym->setFreeText(true);
    ui_->dbcbBaseCurrSym->setTextItems(kSymbols);
    cbMultiCurr = ui_->dbcbMultiCurrEnabled;
    gbForeign = ui_->gbForeign;
    grdCurrencies = ui_->grdCurrencies;
    grdCurrencies->setRowSelect(false);
    grdCurrencies->setDataSource(dsrcCurrencies);
    ui::GridColumn codes = ui::GridColumn::of(QStringLiteral("Code"));
    codes.editor = ui::CellEditor::PickList;
    codes.pickList = foreignCodes();
    // Free text lets the user type a code that is not in the pick list. Such a code still passes
    // the Code handlers, which refuse a blank and look up the symbol and name.
    codes.freeText = true;
    ui::GridColumn symbols = ui::GridColumn::of(QStringLiteral("Symbol"));
    symbols.editor = ui::CellEditor::PickList;
    symbols.pickList = kSymbols;
    symbols.freeText = true;
    grdCurrencies->setColumns({codes, symbols, ui::GridColumn::of(QStringLiteral("CurrName")),
                               ui::GridColumn::of(QStringLiteral("XRate"))});
    lblRate = ui_->lblRate;
    connect(ui_->btnAddCurrency, &QPushButton::clicked, this,
            [this] { runCommand([this] { AddCurrency(); }); });
    connect(cbMultiCurr, &QCheckBox::toggled, gbForeign, &QWidget::setVisible);
    // The example line belongs to the current row, so it is renewed both when the row changes and
    // when a value in it does.
    connect(dsrcCurrencies, &ui::DataSource::scrolled, this, [this] { showRateLine(); });
    connect(dsrcCurrencies, &ui::DataSource::dataChanged, this, [this] { showRateLine(); });

    ui_->dbcbDateFormat->setFreeText(true);
    ui_->dbcbDateFormat->setTextItems(kDateFormats);
}

void TdgOptions::setupAccountsPage()
{
    // The four look-ups share qAccounts as their list, so one refresh of that query serves them
    // all.
    for (ui::LookupComboBox* l : {ui_->dblcDefaultSalesAC, ui_->dblcDefaultPurcAC,
                                  ui_->dblcDefaultRcptAc, ui_->dblcDefaultPymtAC}) {
        l->setListDataset(&qAccounts);
        l->setListFields(QStringLiteral("ID"), {QStringLiteral("Name"), QStringLiteral("ID")});
        l->setButtonVisible(false);
    }
    ui::LookupComboBox* sales = ui_->dblcDefaultSalesAC;
    sales->setButtonVisible(true);
    sales->button()->setText(QStringLiteral("..."));
    // The sales look-up alone shows a button, which leads to the accounts through the hook. The
    // list is refreshed when the hook returns, so that accounts added meanwhile can be chosen.
    connect(sales, &ui::LookupComboBox::buttonClicked, this, [this] {
        if (GoToAccounts)
            runCommand([this] {
                GoToAccounts();
                TdmodMain2::OpenOrRefresh(qAccounts, true);
            });
    });
}

void TdgOptions::setupEmailPage()
{
    rbSmtp = ui_->rbSmtp;
    rbMapi = ui_->rbMapi;
    cbDefaultServer = ui_->cbDefaultServer;
    lblDefaultServer = ui_->lblDefaultServer;
    btnPaypal = ui_->btnPaypal;
    btnEditServers = ui_->btnEditServers;
    btnAddServer = ui_->btnAddServer;
    // Takes a pointer to the member and not the function itself. The hooks are set after
    // construction, so each one has to be read at the click; a copy made here would stay empty.
    const auto command = [this](QPushButton* b, std::function<void()> TdgOptions::*hook,
                                bool reload) {
        // The tool tip of the layout is the hint while the command is there.
        b->setProperty("zolvoHint", b->toolTip());
        connect(b, &QPushButton::clicked, this, [this, hook, reload] {
            runCommand([this, hook, reload] {
                if (!(this->*hook))
                    return;
                (this->*hook)();
                // The two mail server commands can change the list of servers, so the combo box is
                // filled again after them; the Paypal command passes false.
                if (reload)
                    loadMailServers();
            });
        });
    };
    command(btnPaypal, &TdgOptions::EditPaypalDefaults, false);
    command(btnEditServers, &TdgOptions::EditMailServers, true);
    command(btnAddServer, &TdgOptions::AddMailServer, true);
    connect(rbMapi, &QRadioButton::toggled, this, [this](bool on) {
        ui_->pgcEmailRoute->setCurrentWidget(on ? ui_->tshtMapi : ui_->tshtSmtp);
    });
    // toggled is sent just when the state changes, so the starting page has to be set by hand.
    ui_->pgcEmailRoute->setCurrentWidget(ui_->tshtSmtp);
}

// Shows for each hook whether it is set. The hint comes from the property saved by setupEmailPage,
// since the "Not available yet" text overwrites the tool tip itself.
void TdgOptions::showCommandsState()
{
    const auto show = [](QAbstractButton* b, bool available) {
        b->setEnabled(available);
        b->setToolTip(available ? b->property("zolvoHint").toString() : tr("Not available yet"));
    };
    show(btnPaypal, bool(EditPaypalDefaults));
    show(btnEditServers, bool(EditMailServers));
    show(btnAddServer, bool(AddMailServer));
    QToolButton* accounts = ui_->dblcDefaultSalesAC->button();
    accounts->setEnabled(bool(GoToAccounts));
    accounts->setToolTip(GoToAccounts ? tr("Add or edit accounts") : tr("Not available yet"));
}

void TdgOptions::btnHelpClick()
{
    if (!OpenHelpPage(HelpContext))
        data_.Prompt().warning(HelpPageMissingText(HelpContext));
}

// Needs the company dataset open, as fieldByName is used on its fields. The handlers sit on a
// dataset this window does not own, so a handler added here must also be cleared in the
// destructor.
void TdgOptions::bindCompanyHandlers()
{
    db::Query& c = data_.qCompany;
    for (const QString& name : kLetterheadFields)
        c.fieldByName(name).onChange = [this](db::Field&) { letterheadPartChanged(); };
    // Moving from one tax to two with tax-inclusive prices switches TaxInclusive off. Moving back
    // to one tax does not switch it on again; showTaxGroups just enables the choice once more.
    c.fieldByName(QStringLiteral("TaxTypeID")).onChange = [this](db::Field& f) {
        // Two taxes are computed on prices before tax.
        if (f.asInteger() == 2 && f.dataset().value(QStringLiteral("TaxInclusive")).toBool())
            f.dataset().setValue(QStringLiteral("TaxInclusive"), false);
        showTaxGroups();
    };
    c.afterPost = [this](db::Dataset& d) {
        data_.DatabaseModified = true;
        SetCompanyChanged(d, true);
    };
}

QStringList TdgOptions::letterheadParts() const
{
    QStringList parts;
    for (const QString& name : kLetterheadFields)
        parts << data_.qCompany.value(name).toString();
    return parts;
}

// onChange comes after the new value is in place, so parts_ supplies the values from before. Take
// address "A" and Tel "1" with the letterhead "A", line break, "Tel : 1": it matches the old
// parts, so changing Tel to "2" rebuilds it with "Tel : 2". Had the user added a word to it, it
// would not match and would stay as typed.
void TdgOptions::letterheadPartChanged()
{
    db::Query& c = data_.qCompany;
    const QStringList before = parts_;
    // Taken before the early returns, so that the next change is compared with the present values
    // even when this one rebuilds nothing.
    parts_ = letterheadParts();
    if (!c.isEditing() || parts_ == before)
        return;
    // A letterhead typed by hand is the user's own; only the one made from the boxes follows
    // them.
    const QString current = c.value(QStringLiteral("Letterhead")).toString();
    // The size test covers parts_ not having been filled yet, when the indexes 0 to 5 would be out
    // of range.
    const bool made =
        before.size() == 6 && current == CompanyLetterhead(before[0], before[1], before[2],
                                                           before[3], before[4], before[5]);
    if (!current.trimmed().isEmpty() && !made)
        return;
    // Letterhead is not among kLetterheadFields, so setting it does not call this method again.
    c.setValue(QStringLiteral("Letterhead"),
               CompanyLetterhead(parts_[0], parts_[1], parts_[2], parts_[3], parts_[4], parts_[5]));
}

// The order counts: the handlers need the fields of the open dataset, and parts_ must hold the
// values of the current row before the first edit, as letterheadPartChanged compares against it.
void TdgOptions::FormCreate()
{
    TdgDBBase::FormCreate();
    data_.OpenDataSet(data_.qCompany);
    data_.qCompany.first();
    bindCompanyHandlers();
    parts_ = letterheadParts();
    if (data_.qCompany.isEmpty()) // no company row yet: the window makes it
        data_.qCompany.append();
}

void TdgOptions::FormShow()
{
    TdgDBBase::FormShow();
    aAdd->setVisible(false);
    aEdit->setVisible(false);
    aDelete->setVisible(false);
    for (ui::Action* a : {aFirst, aPrior, aNext, aLast})
        a->setVisible(false);
    // This hides the choice that terminal server mode rules out; EmailMethodIsMAPI and FormClose
    // make the matching tests.
    if (main_.TerminalServerMode())
        PageControl1->removeTab(PageControl1->indexOf(tshtEmail));
    loadMailServers();
    showCommandsState();
    cbMultiCurr->setChecked(data_.qCompany.value(QStringLiteral("MultiCurrEnabled")).toBool());
    // setChecked sends toggled just when the state changes. If the box already had the right
    // state, the connected setVisible has not run, so the group is set here explicitly.
    gbForeign->setVisible(cbMultiCurr->isChecked());
    PageControl1->setCurrentIndex(0);
    // If page 0 was already current, setCurrentIndex sends no signal and pageChanged does not run,
    // so Back and Next are set directly.
    setButtonsState();
}

// Starts by emptying and hiding the combo box, so that without a client, or without servers,
// neither box nor label is shown. It also runs after the mail server commands, which is why an
// open table is refreshed as well.
void TdgOptions::loadMailServers()
{
    cbDefaultServer->clear();
    cbDefaultServer->setVisible(false);
    lblDefaultServer->setVisible(false);
    if (!client_)
        return;
    db::Table& t = client_->tMailServers();
    client_->OpenTable(t);
    t.refresh();
    for (t.first(); !t.eof(); t.next())
        cbDefaultServer->addItem(t.value(QStringLiteral("DisplayName")).toString(),
                                 t.value(QStringLiteral("ID")));
    // The default server: the stored one while it exists, else the first.
    const QString stored =
        main_.RegSettings().readString(kEmail, QStringLiteral("DefServerID"), QString());
    const int index = cbDefaultServer->findData(stored);
    // findData gives -1 when the stored server is gone, and the first one is chosen instead.
    // FormClose then stores that choice in place of the old ID.
    cbDefaultServer->setCurrentIndex(index >= 0 ? index : 0);
    const bool any = cbDefaultServer->count() > 0;
    cbDefaultServer->setVisible(any);
    lblDefaultServer->setVisible(any);
}

void TdgOptions::pageChanged(int index)
{
    // currentChanged arrives after the switch, so the page just left is known through lastPage_
    // alone.
    QWidget* left = lastPage_ >= 0 ? PageControl1->widget(lastPage_) : nullptr;
    lastPage_ = index;
    // Leaving the currencies stores the row being typed; a refused row keeps the page.
    if (left == tshtCurrency && qCurrencies.isActive() && qCurrencies.isEditing()) {
        try {
            // The cell being typed has to reach the row before the row is posted, or its text
            // would be missing from the checks and from the stored row.
            grdCurrencies->commitEditor();
            qCurrencies.post();
        } catch (...) {
            // This calls pageChanged again before the throw. Say the currencies are page 3 and the
            // user went to 4: lastPage_ is already 4, so the inner call sees page 4 as the one
            // left, does not post again and sets lastPage_ back to 3. The exception then goes on
            // to runCommand.
            PageControl1->setCurrentWidget(tshtCurrency);
            throw;
        }
    }
    QWidget* page = PageControl1->widget(index);
    if (page == tshtTax) {
        docData_.OpenTaxLists();
        showTaxGroups();
    } else if (page == tshtCurrency) {
        if (!qCurrencies.isActive())
            data_.OpenDataSet(qCurrencies);
        // From here on posted rows stay in the cache until saveAll writes them or
        // discardPendingChanges drops them.
        if (!qCurrencies.cachedUpdates())
            qCurrencies.beginCachedUpdates();
        showRateLine();
    } else if (page == tshtAccounts) {
        TdmodMain2::OpenOrRefresh(qAccounts, false);
    } else if (page == tshtEmail) {
        // The stored route is read on the first visit; later visits keep what the user has picked
        // since. The flag also tells FormClose that there is a choice to store.
        if (!emailPageShown_) {
            (EmailMethodIsMAPI(main_) ? rbMapi : rbSmtp)->setChecked(true);
            emailPageShown_ = true;
        }
    }
    setButtonsState();
}

void TdgOptions::setButtonsState()
{
    const int index = PageControl1->currentIndex();
    // With seven tabs Next goes grey at index 6 and Back at index 0. The count is read each time,
    // as FormShow may have removed the e-mail page.
    btnNext->setEnabled(index < PageControl1->count() - 1);
    btnBack->setEnabled(index > 0);
}

void TdgOptions::btnNextClick()
{
    // Moving through setCurrentIndex makes the button run pageChanged just as a click on a tab
    // does, including the check of a currency row being typed.
    if (PageControl1->currentIndex() < PageControl1->count() - 1)
        PageControl1->setCurrentIndex(PageControl1->currentIndex() + 1);
}

void TdgOptions::btnBackClick()
{
    if (PageControl1->currentIndex() > 0)
        PageControl1->setCurrentIndex(PageControl1->currentIndex() - 1);
}

// Type 1 shows the first group, type 2 both, and other values neither. The inclusive choice is
// open for type 1 alone, in line with the TaxTypeID handler, which switches it off for type 2.
void TdgOptions::showTaxGroups()
{
    const int type = data_.qCompany.value(QStringLiteral("TaxTypeID")).toInt();
    gbTax1->setVisible(type == 1 || type == 2);
    gbTax2->setVisible(type == 2);
    rgTaxInclusive->setEnabled(type == 1);
}

void TdgOptions::showRateLine()
{
    if (!qCurrencies.isActive() || qCurrencies.isEmpty()) {
        lblRate->clear();
        return;
    }
    // The rate counts foreign units for one unit of the base currency: base USD, rate 1.35 and
    // code SGD give "1 USD = 1.35 SGD".
    lblRate->setText(QStringLiteral("1 %1 = %2 %3")
                         .arg(data_.qCompany.value(QStringLiteral("BaseCurrCode")).toString(),
                              qCurrencies.value(QStringLiteral("XRate")).toString(),
                              qCurrencies.value(QStringLiteral("Code")).toString()));
}

void TdgOptions::LoadLogo(const QString& fileName)
{
    const QFileInfo file(fileName);
    // Tested before the row is put into edit state, so a refused file leaves the company row
    // untouched.
    if (file.size() > kMaxLogoFileSize)
        refuse(QStringLiteral(
            "Cannot load. File size is too big. For best performance, logo file size should be "
            "400kb or less (png or jpg). Try using your graphic software to resize or scale down "
            "your logo first"));
    if (!data_.qCompany.isEditing())
        data_.qCompany.edit();
    dbiLogo->loadFromFile(fileName);
}

void TdgOptions::btnClearLogoClick()
{
    if (!data_.qCompany.isEditing())
        data_.qCompany.edit();
    dbiLogo->clearImage();
}

void TdgOptions::AddCurrency()
{
    if (!qCurrencies.isActive())
        data_.OpenDataSet(qCurrencies);
    qCurrencies.append();
    grdCurrencies->setFocus();
}

// Text still in the controls and grid editors is committed first, since saveDataset sees just what
// has reached the rows. The datasets follow one by one: company, taxes, currencies. An exception
// from one of them ends the method, and those after it stay pending.
void TdgOptions::saveAll(bool closing)
{
    dsrcForm->commitControls();
    for (ui::DataGrid* g : {grdTax1, grdTax2, grdCurrencies})
        g->commitEditor();
    ui::WaitCursor wait;
    saveDataset(data_, data_.qCompany);
    // FormClose reads the company's name and tax type from the current row afterwards, so the
    // dataset is put back on its first row.
    if (closing && data_.qCompany.isActive())
        data_.qCompany.first();
    // Every table's failure is the user's to see, the second taxes' as much as the first's.
    for (db::Query* tax : {&docData_.qTax1, &docData_.qTax2})
        saveDataset(data_, *tax);
    for (db::Query* list : {&docData_.Tax1SLkupcds, &docData_.Tax1PLkupcds, &docData_.Tax2SLkupcds,
                            &docData_.Tax2PLkupcds})
        if (list->isActive())
            list->refresh();
    saveDataset(data_, qCurrencies);
}

void TdgOptions::aSaveExecute()
{
    TdgDBBase::aSaveExecute();
    saveAll(false);
    // Reached when saveAll did not throw. After a failure both buttons stay enabled, so the user
    // can correct the row and save again, or cancel.
    aSave->setEnabled(false);
    aCancel->setEnabled(false);
}

void TdgOptions::aCancelExecute()
{
    TdgDBBase::aCancelExecute();
    if (!dsrcForm->prompt().confirm(tr("Cancel all updates ?")))
        return;
    discardPendingChanges();
    // The boxes may hold their earlier values again, so the comparison base is taken anew. With
    // the abandoned values left in parts_, the next change would not recognise a letterhead made
    // from the boxes and would leave it alone.
    parts_ = letterheadParts();
}

void TdgOptions::discardPendingChanges()
{
    TdgDBBase::discardPendingChanges();
    for (db::Dataset* d :
         {static_cast<db::Dataset*>(&docData_.qTax1), static_cast<db::Dataset*>(&docData_.qTax2),
          static_cast<db::Dataset*>(&qCurrencies)})
        discard(*d);
}

void TdgOptions::aRefreshExecute()
{
    TdgDBBase::aRefreshExecute();
    ui::WaitCursor wait;
    // The company comes first, because its fresh TaxTypeID and MultiCurrEnabled decide what else
    // is refreshed: type 1 the first taxes, type 2 both, type 0 neither.
    data_.qCompany.refresh();
    parts_ = letterheadParts();
    const int type = data_.qCompany.value(QStringLiteral("TaxTypeID")).toInt();
    if (type >= 1 && docData_.qTax1.isActive())
        docData_.qTax1.refresh();
    if (type == 2 && docData_.qTax2.isActive())
        docData_.qTax2.refresh();
    if (data_.qCompany.value(QStringLiteral("MultiCurrEnabled")).toBool() && qCurrencies.isActive())
        qCurrencies.refresh();
}

void TdgOptions::FormClose()
{
    TdgDBBase::FormClose();
    // The route is this computer's; it is stored only when the user saw its choice.
    if (emailPageShown_ && !main_.TerminalServerMode())
        SetEmailMethod(main_, rbMapi->isChecked());
    // A row in edit state counts as pending, and so do posted rows still waiting in the cache.
    const auto pending = [](db::Dataset& d) {
        return d.isActive() && (d.isEditing() || (d.cachedUpdates() && d.hasPendingUpdates()));
    };
    // If saveAll throws, the rest of this method is skipped: the buttons stay enabled, and
    // CurrentCompany and the default server keep their old values. The e-mail route has been
    // written by then.
    if (aSave->isEnabled() || pending(data_.qCompany) || pending(docData_.qTax1) ||
        pending(docData_.qTax2) || pending(qCurrencies))
        saveAll(true);
    aSave->setEnabled(false);
    aCancel->setEnabled(false);
    if (data_.qCompany.isActive() && !data_.qCompany.isEmpty()) {
        // Copied after the save, so that CurrentCompany takes the name and tax type as they were
        // stored.
        data_.CurrentCompany.CompanyName = data_.qCompany.value(QStringLiteral("Name")).toString();
        data_.CurrentCompany.TaxTypeID =
            static_cast<qint16>(data_.qCompany.value(QStringLiteral("TaxTypeID")).toInt());
    }
    // A single server is stored as the default whatever the selection; with several, the selected
    // one is. With no client or an empty list the stored ID is left as it was.
    if (client_ && cbDefaultServer->count() == 1)
        main_.RegSettings().writeString(kEmail, QStringLiteral("DefServerID"),
                                        cbDefaultServer->itemData(0).toString());
    else if (client_ && cbDefaultServer->count() > 1 && cbDefaultServer->currentIndex() >= 0)
        main_.RegSettings().writeString(kEmail, QStringLiteral("DefServerID"),
                                        cbDefaultServer->currentData().toString());
}
