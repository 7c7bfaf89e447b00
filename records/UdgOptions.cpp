// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgOptions.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/UDBWindowParts.h"
#include "app/UdmodClient.h"
#include "app/UdmodMain.h"
#include "app/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guards.h"
#include "platform/ui/LookupComboBox.h"
#include "records/UdmodDocData.h"

namespace {

[[noreturn]] void refuse(const QString& message)
{
    throw db::EngineError(db::err::General, message);
}

const QString kEmail = QStringLiteral("Email");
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

QStringList foreignCodes()
{
    QStringList codes = kBaseCodes;
    codes.removeAll(QStringLiteral("INR"));
    codes << QStringLiteral("RMB");
    codes.sort();
    return codes;
}

QLabel* note(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    return l;
}

template <class Control>
Control* bound(QWidget* parent, ui::DataSource* source, const QString& field, const char* name)
{
    auto* c = new Control(parent);
    c->setObjectName(QLatin1String(name));
    c->setDataSource(source);
    c->setDataField(field);
    return c;
}

db::Field& fieldOf(db::Dataset& d, const QString& name)
{
    if (db::Field* f = d.findField(name))
        return *f;
    return d.defineField(name);
}

// Saves one dataset of the window: its pending row, then what its cache holds.
void saveDataset(TdmodMain2& data, db::Dataset& d)
{
    if (!d.isActive())
        return;
    PostIfEditing(d, true);
    if (d.cachedUpdates())
        data.SaveDataSet(d, true, true);
}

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

QString CompanyLetterhead(const QString& address, const QString& tel, const QString& fax,
                          const QString& email, const QString& website, const QString& taxRegNo)
{
    return TdmodMain2::LineBreaksToSpaces(address) + QLatin1Char('\n') +
           QStringLiteral("Tel : %1, ").arg(tel) + QStringLiteral("Fax : %1, ").arg(fax) +
           QStringLiteral("Email : %1").arg(email) + QLatin1Char('\n') +
           QStringLiteral("Website : %1, ").arg(website) +
           QStringLiteral("Tax Reg No# : %1").arg(taxRegNo);
}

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

bool EmailMethodIsMAPI(TdModMain& main)
{
    if (main.TerminalServerMode())
        return false;
    return main.RegSettings().readInteger(kEmail, QStringLiteral("Method"), 0) == 1;
}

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
        CheckExchangeRate(d.value(QStringLiteral("XRate")));
    };
    qAccounts.setObjectName(QStringLiteral("qAccounts"));
    qAccounts.setSql(
        QStringLiteral("SELECT \"ID\", \"Name\" FROM \"GLAccounts\" ORDER BY \"Name\""));

    tTaxTypes.setObjectName(QStringLiteral("tTaxTypes"));
    tTaxTypes.setTableName(QStringLiteral("OptionsTaxTypes"));
    {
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

    // The pages take the place of the Main and Notes pages.
    PageControl1->removeTab(PageControl1->indexOf(tshtNotes));
    PageControl1->removeTab(PageControl1->indexOf(tshtMain));
    tshtMain->hide();
    tshtNotes->hide();
    buildCompanyPage();
    buildLogoPage();
    buildTaxPage();
    buildCurrencyPage();
    buildDateFormatPage();
    buildAccountsPage();
    buildEmailPage();
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { runCommand([this, index] { pageChanged(index); }); });

    auto* buttons = new QHBoxLayout;
    btnBack = new QPushButton(tr("<< &Back"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext = new QPushButton(tr("&Next >>"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setDefault(true);
    btnSaveClose = new QPushButton(tr("Save && &Close"), this);
    btnSaveClose->setObjectName(QStringLiteral("btnSaveClose"));
    btnSaveClose->setToolTip(tr("Save all updates and close this form"));
    auto* btnHelp = new QPushButton(tr("&Help"), this);
    buttons->addStretch(1);
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnSaveClose);
    buttons->addWidget(btnHelp);
    static_cast<QVBoxLayout*>(layout())->insertLayout(layout()->count() - 1, buttons);
    connect(btnNext, &QPushButton::clicked, this,
            [this] { runCommand([this] { btnNextClick(); }); });
    connect(btnBack, &QPushButton::clicked, this,
            [this] { runCommand([this] { btnBackClick(); }); });
    connect(btnSaveClose, &QPushButton::clicked, this, [this] { close(); });
    resize(820, 640);
}

TdgOptions::~TdgOptions()
{
    // The company row outlives the window; its handlers must not reach it any more.
    for (const QString& name : kLetterheadFields + QStringList{QStringLiteral("TaxTypeID")})
        if (db::Field* f = data_.qCompany.findField(name))
            f->onChange = nullptr;
    data_.qCompany.afterPost = nullptr;
    disconnect(PageControl1, nullptr, this, nullptr);
    for (ui::DataSource* s : {dsrcTax1, dsrcTax2, dsrcCurrencies})
        disconnect(s, nullptr, this, nullptr);
}

int TdgOptions::Execute(TdmodDocData& docData, TdModMain& main, TdmodClient* client,
                        QWidget* parent, const std::function<void(TdgOptions&)>& prepare)
{
    const TDBPerm level = docData.main2().UserPermission(QStringLiteral("PidSettings"));
    TdgOptions w(docData, main, client, parent);
    if (prepare)
        prepare(w);
    return w.ShowWithPermission(level);
}

void TdgOptions::buildCompanyPage()
{
    tshtCompany = new QWidget(PageControl1);
    tshtCompany->setObjectName(QStringLiteral("tshtCompany"));
    PageControl1->addTab(tshtCompany, tr("Company Info"));
    auto* form = new QFormLayout(tshtCompany);
    form->addRow(tr("Name"), bound<ui::BoundEdit>(tshtCompany, dsrcForm, "Name", "dbeName"));
    auto* address = bound<ui::BoundMemo>(tshtCompany, dsrcForm, "Address", "dbmAddress");
    address->setVisibleLines(3);
    form->addRow(tr("Address"), address);
    form->addRow(tr("Tel "), bound<ui::BoundEdit>(tshtCompany, dsrcForm, "Tel", "dbeTel"));
    form->addRow(tr("Fax"), bound<ui::BoundEdit>(tshtCompany, dsrcForm, "Fax", "dbeFax"));
    form->addRow(tr("Email"), bound<ui::BoundEdit>(tshtCompany, dsrcForm, "Email", "dbeEmail"));
    form->addRow(tr("Website"),
                 bound<ui::BoundEdit>(tshtCompany, dsrcForm, "WebSite", "dbeWebSite"));
    form->addRow(tr("Tax Reg No#"),
                 bound<ui::BoundEdit>(tshtCompany, dsrcForm, "TaxRegistrationNo", "dbeTaxRegNo"));
    dbmLetterhead = bound<ui::BoundMemo>(tshtCompany, dsrcForm, "Letterhead", "dbmLetterhead");
    dbmLetterhead->setVisibleLines(5);
    form->addRow(tr("Letterhead"), dbmLetterhead);
    form->addRow(QString(),
                 note(tr("Format your letterhead as you would like it to appear in your invoices "
                         "and documents. Include your address, phone, fax email, web address and "
                         "Tax Reg. No#. Best displayed when no more than 5 lines."),
                      tshtCompany));
}

void TdgOptions::buildLogoPage()
{
    tshtLogo = new QWidget(PageControl1);
    tshtLogo->setObjectName(QStringLiteral("tshtLogo"));
    PageControl1->addTab(tshtLogo, tr("Logo"));
    auto* page = new QVBoxLayout(tshtLogo);
    dbiLogo = bound<ui::BoundImage>(tshtLogo, dsrcForm, "Logo", "dbiLogo");
    dbiLogo->setMinimumSize(320, 200);
    dbiLogo->setFrameShape(QFrame::StyledPanel);
    page->addWidget(dbiLogo, 1);
    auto* buttons = new QHBoxLayout;
    auto* load = new QPushButton(tr("&Load"), tshtLogo);
    load->setToolTip(tr("Load image from a file on disk"));
    auto* clear = new QPushButton(tr("C&lear"), tshtLogo);
    clear->setToolTip(tr("Clear the current image"));
    buttons->addWidget(load);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    page->addLayout(buttons);
    page->addWidget(note(tr("Tip : For best performance over a network, ensure the image size is "
                            "as small as possible. Recommended less than 300kb. Recommend image "
                            "types : PNG or JPG. (GIF not supported)"),
                         tshtLogo));
    connect(load, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, tr("Load Logo"), QString(), tr("Pictures (*.png *.jpg *.jpeg *.bmp)"));
        if (!file.isEmpty())
            runCommand([this, file] { LoadLogo(file); });
    });
    connect(clear, &QPushButton::clicked, this,
            [this] { runCommand([this] { btnClearLogoClick(); }); });
}

void TdgOptions::buildTaxPage()
{
    tshtTax = new QWidget(PageControl1);
    tshtTax->setObjectName(QStringLiteral("tshtTax"));
    PageControl1->addTab(tshtTax, tr("Tax"));
    auto* page = new QVBoxLayout(tshtTax);
    rgTaxType = bound<ui::BoundRadioGroup>(tshtTax, dsrcForm, "TaxTypeID", "rgTaxType");
    rgTaxType->setTitle(tr("Tax Type"));
    rgTaxType->setItems({{tr("Do Not Bill or Invoice Tax"), 0},
                         {tr("1 Level of Tax"), 1},
                         {tr("2 Levels of Tax"), 2}});
    page->addWidget(rgTaxType);

    const auto group = [this, page](const QString& title, ui::DataSource* source,
                                    db::Query& salesList, db::Query& purchaseList, int level) {
        auto* box = new QGroupBox(title, tshtTax);
        auto* lay = new QGridLayout(box);
        auto* grid = new ui::DataGrid(box);
        grid->setObjectName(level == 1 ? QStringLiteral("grdTax1") : QStringLiteral("grdTax2"));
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
        lay->addWidget(grid, 0, 0, 4, 1);
        auto* add = new QPushButton(tr("Add Tax Item"), box);
        add->setToolTip(tr("Add a new tax item and rate"));
        connect(add, &QPushButton::clicked, this, [this, source, grid] {
            runCommand([source, grid] {
                source->dataset()->append();
                grid->setFocus();
            });
        });
        lay->addWidget(add, 4, 0, Qt::AlignLeft);
        auto* form = new QFormLayout;
        const QString n = QString::number(level);
        const QString suffix = level == 1 ? QString() : n;
        const auto lookup = [&](const QString& field, db::Query& list) {
            auto* l = new ui::LookupComboBox(box);
            l->setObjectName(QStringLiteral("dblc") + field);
            l->setDataSource(dsrcForm);
            l->setDataField(field);
            l->setListDataset(&list);
            l->setListFields(QStringLiteral("ID"),
                             {QStringLiteral("Description"), QStringLiteral("TaxCode"),
                              QStringLiteral("TaxRate")});
            l->setButtonVisible(false);
            return l;
        };
        form->addRow(
            tr("Default Sales Tax") + n,
            lookup(QStringLiteral("DefaultSalesTax") + suffix + QStringLiteral("ID"), salesList));
        form->addRow(
            tr("Default Purc  Tax") + n,
            lookup(QStringLiteral("DefaultPurcTax") + suffix + QStringLiteral("ID"), purchaseList));
        form->addRow(tr("Tax%1 Acronym").arg(n),
                     bound<ui::BoundEdit>(box, dsrcForm, QStringLiteral("Tax%1Acronym").arg(n),
                                          "dbeAcronym"));
        lay->addLayout(form, 0, 1);
        lay->setColumnStretch(0, 3);
        lay->setColumnStretch(1, 2);
        page->addWidget(box, 1);
        return std::pair{box, grid};
    };
    std::tie(gbTax1, grdTax1) = group(tr("Tax1 - Types && rates"), dsrcTax1, docData_.Tax1SLkupcds,
                                      docData_.Tax1PLkupcds, 1);
    rgTaxInclusive = bound<ui::BoundRadioGroup>(gbTax1, dsrcForm, "TaxInclusive", "rgTaxInclusive");
    rgTaxInclusive->setItems({{tr("Item prices are before Tax"), false},
                              {tr("Item prices include Tax component"), true}});
    rgTaxInclusive->setToolTip(tr("Whether items inserted in invoice body are before tax or "
                                  "inclusive of the tax component"));
    static_cast<QGridLayout*>(gbTax1->layout())->addWidget(rgTaxInclusive, 1, 1);
    std::tie(gbTax2, grdTax2) = group(tr("Tax2 - Types && rates"), dsrcTax2, docData_.Tax2SLkupcds,
                                      docData_.Tax2PLkupcds, 2);
    auto* onFirst = bound<ui::BoundRadioGroup>(gbTax2, dsrcForm, "TaxOnFirst", "rgTaxOnFirst");
    onFirst->setTitle(tr("Computation"));
    onFirst->setItems({{tr("Calculate Tax2 on Invoice Total Only"), false},
                       {tr("Calculate Tax2 on Invoice Total + Tax1"), true}});
    static_cast<QGridLayout*>(gbTax2->layout())->addWidget(onFirst, 1, 1);
    // Leaving a tax grid brings its default-tax look-ups up to date.
    for (auto [grid, lists] :
         {std::pair{grdTax1, std::pair{&docData_.Tax1SLkupcds, &docData_.Tax1PLkupcds}},
          std::pair{grdTax2, std::pair{&docData_.Tax2SLkupcds, &docData_.Tax2PLkupcds}}}) {
        connect(grid->datasetModel(), &QAbstractItemModel::dataChanged, this, [lists] {
            for (db::Query* q : {lists.first, lists.second})
                if (q->isActive() && !q->isEditing())
                    q->refresh();
        });
    }
}

void TdgOptions::buildCurrencyPage()
{
    tshtCurrency = new QWidget(PageControl1);
    tshtCurrency->setObjectName(QStringLiteral("tshtCurrency"));
    PageControl1->addTab(tshtCurrency, tr("Currency"));
    auto* page = new QVBoxLayout(tshtCurrency);
    auto* base = new QGroupBox(tr("Base or Home Currency"), tshtCurrency);
    auto* form = new QFormLayout(base);
    auto* code = bound<ui::BoundComboBox>(base, dsrcForm, "BaseCurrCode", "dbcbBaseCurrCode");
    code->setFreeText(true);
    code->setTextItems(kBaseCodes);
    auto* symbol = bound<ui::BoundComboBox>(base, dsrcForm, "BaseCurrSym", "dbcbBaseCurrSym");
    symbol->setFreeText(true);
    symbol->setTextItems(kSymbols);
    form->addRow(tr("Currency Code"), code);
    form->addRow(tr("Currency Symbol"), symbol);
    form->addRow(QString(),
                 note(tr("Tip: It is recommended that you keep your currency symbol as short as "
                         "possible to enable it to fit in your reports. Any currency not in the "
                         "drop down list can be simply typed in."),
                      base));
    page->addWidget(base);
    auto* multi =
        new ui::BoundCheckBox(tr("Enable Foreign Currency Billing and Documents"), tshtCurrency);
    multi->setObjectName(QStringLiteral("dbcbMultiCurrEnabled"));
    multi->setDataSource(dsrcForm);
    multi->setDataField(QStringLiteral("MultiCurrEnabled"));
    cbMultiCurr = multi;
    page->addWidget(cbMultiCurr);
    gbForeign = new QGroupBox(tr("Foreign Currency List"), tshtCurrency);
    auto* lay = new QVBoxLayout(gbForeign);
    grdCurrencies = new ui::DataGrid(gbForeign);
    grdCurrencies->setObjectName(QStringLiteral("grdCurrencies"));
    grdCurrencies->setRowSelect(false);
    grdCurrencies->setDataSource(dsrcCurrencies);
    ui::GridColumn codes = ui::GridColumn::of(QStringLiteral("Code"));
    codes.editor = ui::CellEditor::PickList;
    codes.pickList = foreignCodes();
    codes.freeText = true;
    ui::GridColumn symbols = ui::GridColumn::of(QStringLiteral("Symbol"));
    symbols.editor = ui::CellEditor::PickList;
    symbols.pickList = kSymbols;
    symbols.freeText = true;
    grdCurrencies->setColumns({codes, symbols, ui::GridColumn::of(QStringLiteral("CurrName")),
                               ui::GridColumn::of(QStringLiteral("XRate"))});
    lay->addWidget(grdCurrencies, 1);
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(tr("Add Currency"), gbForeign);
    connect(add, &QPushButton::clicked, this, [this] { runCommand([this] { AddCurrency(); }); });
    lblRate = new QLabel(gbForeign);
    lblRate->setObjectName(QStringLiteral("lblRate"));
    QFont bold = lblRate->font();
    bold.setBold(true);
    lblRate->setFont(bold);
    row->addWidget(add);
    row->addWidget(lblRate, 1);
    lay->addLayout(row);
    lay->addWidget(note(tr("Define your foreign currencies here with the current exchange rate. "
                           "You can update the latest exchange rates at the time you prepare "
                           "your invoices"),
                        gbForeign));
    lay->addWidget(note(tr("Foreign currency documents must also be enabled on the \"Accounts\" "
                           "page of each customer or vendor"),
                        gbForeign));
    page->addWidget(gbForeign, 1);
    page->addStretch(0);
    connect(cbMultiCurr, &QCheckBox::toggled, gbForeign, &QWidget::setVisible);
    connect(dsrcCurrencies, &ui::DataSource::scrolled, this, [this] { showRateLine(); });
    connect(dsrcCurrencies, &ui::DataSource::dataChanged, this, [this] { showRateLine(); });
}

void TdgOptions::buildDateFormatPage()
{
    tshtDateFormat = new QWidget(PageControl1);
    tshtDateFormat->setObjectName(QStringLiteral("tshtDateFormat"));
    PageControl1->addTab(tshtDateFormat, tr("Date Format"));
    auto* form = new QFormLayout(tshtDateFormat);
    auto* format =
        bound<ui::BoundComboBox>(tshtDateFormat, dsrcForm, "DateFormat", "dbcbDateFormat");
    format->setFreeText(true);
    format->setTextItems(kDateFormats);
    form->addRow(tr("Date Format"), format);
}

void TdgOptions::buildAccountsPage()
{
    tshtAccounts = new QWidget(PageControl1);
    tshtAccounts->setObjectName(QStringLiteral("tshtAccounts"));
    PageControl1->addTab(tshtAccounts, tr("Accounts"));
    auto* form = new QFormLayout(tshtAccounts);
    const std::pair<const char*, QString> fields[] = {{"DefaultSalesAC", tr("Default Sales AC")},
                                                      {"DefaultPurcAC", tr("Default Purc. AC")},
                                                      {"DefaultRcptAc", tr("Default Receipt AC")},
                                                      {"DefaultPymtAC", tr("Default Payment AC")}};
    bool first = true;
    for (const auto& [field, label] : fields) {
        auto* l = new ui::LookupComboBox(tshtAccounts);
        l->setObjectName(QStringLiteral("dblc") + QLatin1String(field));
        l->setDataSource(dsrcForm);
        l->setDataField(QLatin1String(field));
        l->setListDataset(&qAccounts);
        l->setListFields(QStringLiteral("ID"), {QStringLiteral("Name"), QStringLiteral("ID")});
        l->setButtonVisible(first);
        if (first)
            connect(l, &ui::LookupComboBox::buttonClicked, this, [this] {
                if (GoToAccounts)
                    runCommand([this] {
                        GoToAccounts();
                        TdmodMain2::OpenOrRefresh(qAccounts, true);
                    });
            });
        first = false;
        form->addRow(label, l);
    }
}

void TdgOptions::buildEmailPage()
{
    tshtEmail = new QWidget(PageControl1);
    tshtEmail->setObjectName(QStringLiteral("tshtEmail"));
    PageControl1->addTab(tshtEmail, tr("Email"));
    auto* page = new QVBoxLayout(tshtEmail);
    auto* route = new QGroupBox(tr("Email Invoices And Documents Using Your "), tshtEmail);
    auto* routeLay = new QVBoxLayout(route);
    rbSmtp = new QRadioButton(tr("ISP Email or SMTP Server (Recommended)"), route);
    rbMapi = new QRadioButton(tr("MAPI Compliant Email Software"), route);
    rbSmtp->setChecked(true);
    routeLay->addWidget(rbSmtp);
    routeLay->addWidget(rbMapi);
    page->addWidget(route);
    auto* smtp = new QGroupBox(tshtEmail);
    auto* smtpLay = new QFormLayout(smtp);
    cbDefaultServer = new QComboBox(smtp);
    cbDefaultServer->setObjectName(QStringLiteral("cbDefaultServer"));
    lblDefaultServer = new QLabel(tr("Default Mail Server"), smtp);
    smtpLay->addRow(lblDefaultServer, cbDefaultServer);
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& caption, const QString& hint,
                            std::function<void()> TdgOptions::*hook, bool reload) {
        auto* b = new QPushButton(caption, smtp);
        b->setToolTip(hint);
        connect(b, &QPushButton::clicked, this, [this, hook, reload] {
            runCommand([this, hook, reload] {
                if (!(this->*hook))
                    return;
                (this->*hook)();
                if (reload)
                    loadMailServers();
            });
        });
        buttons->addWidget(b);
        return b;
    };
    btnPaypal = button(tr("Paypal Settings"), QString(), &TdgOptions::EditPaypalDefaults, false);
    btnEditServers =
        button(tr("Edit Mail Servers"), tr("Add or edit mail server connections for this computer"),
               &TdgOptions::EditMailServers, true);
    btnAddServer = button(tr("Add Email Server"),
                          tr("Add a new connection to an SMTP or Outgoing Email Server"),
                          &TdgOptions::AddMailServer, true);
    buttons->addStretch(1);
    smtpLay->addRow(buttons);
    page->addWidget(smtp);
    auto* mapi = note(tr("Documents are handed to the e-mail program of your desktop, where you "
                         "can check them and send them."),
                      tshtEmail);
    page->addWidget(mapi);
    page->addStretch(1);
    smtp->setVisible(true);
    mapi->setVisible(false);
    connect(rbMapi, &QRadioButton::toggled, this, [smtp, mapi](bool on) {
        smtp->setVisible(!on);
        mapi->setVisible(on);
    });
}

void TdgOptions::bindCompanyHandlers()
{
    db::Query& c = data_.qCompany;
    for (const QString& name : kLetterheadFields)
        c.fieldByName(name).onChange = [this](db::Field&) { letterheadPartChanged(); };
    c.fieldByName(QStringLiteral("TaxTypeID")).onChange = [this](db::Field& f) {
        // Two taxes are computed on prices before tax.
        if (f.asInteger() == 2 && f.dataset().value(QStringLiteral("TaxInclusive")).toBool())
            f.dataset().setValue(QStringLiteral("TaxInclusive"), false);
        showTaxGroups();
    };
    c.afterPost = [this](db::Dataset&) { data_.DatabaseModified = true; };
}

QStringList TdgOptions::letterheadParts() const
{
    QStringList parts;
    for (const QString& name : kLetterheadFields)
        parts << data_.qCompany.value(name).toString();
    return parts;
}

void TdgOptions::letterheadPartChanged()
{
    db::Query& c = data_.qCompany;
    const QStringList before = parts_;
    parts_ = letterheadParts();
    if (!c.isEditing() || parts_ == before)
        return;
    // A letterhead typed by hand is the user's own; only the one made from the boxes follows
    // them.
    const QString current = c.value(QStringLiteral("Letterhead")).toString();
    const bool made =
        before.size() == 6 && current == CompanyLetterhead(before[0], before[1], before[2],
                                                           before[3], before[4], before[5]);
    if (!current.trimmed().isEmpty() && !made)
        return;
    c.setValue(QStringLiteral("Letterhead"),
               CompanyLetterhead(parts_[0], parts_[1], parts_[2], parts_[3], parts_[4], parts_[5]));
}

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
    if (main_.TerminalServerMode())
        PageControl1->removeTab(PageControl1->indexOf(tshtEmail));
    loadMailServers();
    btnPaypal->setVisible(bool(EditPaypalDefaults));
    btnEditServers->setVisible(bool(EditMailServers));
    btnAddServer->setVisible(bool(AddMailServer));
    cbMultiCurr->setChecked(data_.qCompany.value(QStringLiteral("MultiCurrEnabled")).toBool());
    gbForeign->setVisible(cbMultiCurr->isChecked());
    PageControl1->setCurrentIndex(0);
    setButtonsState();
}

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
    cbDefaultServer->setCurrentIndex(index >= 0 ? index : 0);
    const bool any = cbDefaultServer->count() > 0;
    cbDefaultServer->setVisible(any);
    lblDefaultServer->setVisible(any);
}

void TdgOptions::pageChanged(int index)
{
    QWidget* left = lastPage_ >= 0 ? PageControl1->widget(lastPage_) : nullptr;
    lastPage_ = index;
    // Leaving the currencies stores the row being typed; a refused row keeps the page.
    if (left == tshtCurrency && qCurrencies.isActive() && qCurrencies.isEditing()) {
        try {
            grdCurrencies->commitEditor();
            qCurrencies.post();
        } catch (...) {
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
        if (!qCurrencies.cachedUpdates())
            qCurrencies.beginCachedUpdates();
        showRateLine();
    } else if (page == tshtAccounts) {
        TdmodMain2::OpenOrRefresh(qAccounts, false);
    } else if (page == tshtEmail) {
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
    btnNext->setEnabled(index < PageControl1->count() - 1);
    btnBack->setEnabled(index > 0);
}

void TdgOptions::btnNextClick()
{
    if (PageControl1->currentIndex() < PageControl1->count() - 1)
        PageControl1->setCurrentIndex(PageControl1->currentIndex() + 1);
}

void TdgOptions::btnBackClick()
{
    if (PageControl1->currentIndex() > 0)
        PageControl1->setCurrentIndex(PageControl1->currentIndex() - 1);
}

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
    lblRate->setText(QStringLiteral("1 %1 = %2 %3")
                         .arg(data_.qCompany.value(QStringLiteral("BaseCurrCode")).toString(),
                              qCurrencies.value(QStringLiteral("XRate")).toString(),
                              qCurrencies.value(QStringLiteral("Code")).toString()));
}

void TdgOptions::LoadLogo(const QString& fileName)
{
    const QFileInfo file(fileName);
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

void TdgOptions::saveAll(bool closing)
{
    dsrcForm->commitControls();
    for (ui::DataGrid* g : {grdTax1, grdTax2, grdCurrencies})
        g->commitEditor();
    ui::WaitCursor wait;
    saveDataset(data_, data_.qCompany);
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
    aSave->setEnabled(false);
    aCancel->setEnabled(false);
}

void TdgOptions::aCancelExecute()
{
    TdgDBBase::aCancelExecute();
    if (!dsrcForm->prompt().confirm(tr("Cancel all updates ?")))
        return;
    discardPendingChanges();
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
    const auto pending = [](db::Dataset& d) {
        return d.isActive() && (d.isEditing() || (d.cachedUpdates() && d.hasPendingUpdates()));
    };
    if (aSave->isEnabled() || pending(data_.qCompany) || pending(docData_.qTax1) ||
        pending(docData_.qTax2) || pending(qCurrencies))
        saveAll(true);
    aSave->setEnabled(false);
    aCancel->setEnabled(false);
    if (data_.qCompany.isActive() && !data_.qCompany.isEmpty()) {
        data_.CurrentCompany.CompanyName = data_.qCompany.value(QStringLiteral("Name")).toString();
        data_.CurrentCompany.TaxTypeID =
            static_cast<qint16>(data_.qCompany.value(QStringLiteral("TaxTypeID")).toInt());
    }
    if (client_ && cbDefaultServer->count() == 1)
        main_.RegSettings().writeString(kEmail, QStringLiteral("DefServerID"),
                                        cbDefaultServer->itemData(0).toString());
    else if (client_ && cbDefaultServer->count() > 1 && cbDefaultServer->currentIndex() >= 0)
        main_.RegSettings().writeString(kEmail, QStringLiteral("DefServerID"),
                                        cbDefaultServer->currentData().toString());
}
