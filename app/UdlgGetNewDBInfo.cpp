// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UdlgGetNewDBInfo.h"

#include <algorithm>
#include <optional>

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/UNewDatabase.h"
#include "company/URunGuarded.h"
#include "company/UdmodMain.h"
#include "platform/core/Error.h"
#include "platform/db/Session.h"
#include "platform/shell/FileHelpers.h"
#include "platform/shell/Folders.h"
#include "platform/ui/Action.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"

namespace {

// Collects everything needed to create a company database, page by page, and checks it. The free
// functions hold the presets per country and state; CountryChange, StateChange and PrepareTaxPage
// copy them into the boxes, where the user can change them. btnOKClick checks the page in front
// before the base wizard goes on, and leaving the region page fills the tax page afresh. The
// widgets are the only store of the answers: Connection() and Owner() read them into records on
// request, and the summary is made from those same records. A remote target must have passed a
// test since its last change, a local one gets its folder made at the end.
const QString kAustralia = QStringLiteral("Australia");
const QString kCanada = QStringLiteral("Canada");
const QString kUSA = QStringLiteral("USA");
const QString kIndia = QStringLiteral("India");
const QString kNoTax = QStringLiteral("Do Not Bill or Invoice Tax");

// Enlarges the label's own font by 1.3, so a 10 point default becomes 13 points.
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    label->setFont(f);
    return label;
}

// A maxLength of 0 sets no limit of its own and keeps the default of QLineEdit. The object name is
// the fallback that controlCharacterIn shows when no label belongs to the box.
QLineEdit* lineEdit(const char* name, int maxLength, QWidget* parent, bool masked = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

// The label is made here rather than by QFormLayout so that it can be the field's buddy: the &
// shortcut then works, and controlCharacterIn finds the caption of a box through the same link.
// The field must already have its parent, which the label shares.
void addRow(QFormLayout* form, const QString& caption, QWidget* field)
{
    auto* label = new QLabel(caption, field->parentWidget());
    label->setBuddy(field);
    form->addRow(label, field);
}

// The items are added before the caller connects any signal, so filling the box runs no handler.
// Qt selects the first item of a list that is not empty.
QComboBox* comboBox(const char* name, const QStringList& items, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

QDoubleSpinBox* rateBox(const char* name, QWidget* parent)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    // Four decimals are needed for preset rates such as 8.5625; with fewer, the box would round
    // them. Values outside 0 to 100 are forced into that range.
    s->setDecimals(4);
    s->setRange(0.0, 100.0);
    s->setSuffix(QStringLiteral(" %"));
    return s;
}

} // namespace

// --- presets ------------------------------------------------------------------------------------

const std::vector<TCountry>& Countries()
{
    // Built once, on the first call. The order here is the order of the country box. The names
    // double as keys: StatesOf, RegionPreset and TaxPreset compare them letter by letter, so a
    // name changed here alone loses its presets. The number is the tax 1 rate that TaxPreset gives
    // to countries with a single registration choice, such as 15 for New Zealand.
    static const std::vector<TCountry> countries = {
        {kAustralia, 10},
        {kCanada, 0},
        {QStringLiteral("Egypt"), 10},
        {QStringLiteral("Hong Kong"), 0},
        {kIndia, 12.5},
        {QStringLiteral("Malaysia"), 6},
        {QStringLiteral("New Zealand"), 15},
        {QStringLiteral("Saudi Arabia"), 0},
        {QStringLiteral("Singapore"), 7},
        {QStringLiteral("South Africa"), 14},
        {QStringLiteral("UAE"), 0},
        {QStringLiteral("United Kingdom"), 20},
        {kUSA, 0},
        {QStringLiteral("Others"), 0},
    };
    return countries;
}

// Gives the states with their default tax rates, the caption and the state to preselect. Only the
// USA, Canada and Australia have a list; for other countries the result stays empty, and
// CountryChange hides the box. Canada and Australia carry 0.0 because their rates come from
// TaxPreset instead.
TStateList StatesOf(const QString& country)
{
    TStateList l;
    if (country == kAustralia) {
        l.Label = QStringLiteral("State");
        for (const char* s :
             {"Australian Capital Territory", "New South Wales", "Northern Territory", "Queensland",
              "South Australia", "Tasmania", "Victoria", "Western Australia"})
            l.States.emplace_back(QString::fromUtf8(s), 0.0);
        l.Preset = QStringLiteral("Victoria");
    } else if (country == kCanada) {
        l.Label = QStringLiteral("Province");
        // "Québec" is not plain ASCII, so the names go through fromUtf8. TaxPreset decodes its own
        // table in the same way, which keeps the two spellings equal.
        for (const char* s :
             {"Alberta", "British Columbia", "Manitoba", "New Brunswick",
              "Newfoundland and Labrador", "Northwest Territories", "Nova Scotia", "Nunavut",
              "Ontario", "Prince Edward Island", "Québec", "Saskatchewan", "Yukon"})
            l.States.emplace_back(QString::fromUtf8(s), 0.0);
        l.Preset = QStringLiteral("Alberta");
    } else if (country == kUSA) {
        l.Label = QStringLiteral("State");
        // The names are matched exactly, upper case included, by stateRate and TaxPreset. Changing
        // one rate here changes it for both.
        l.States = {{QStringLiteral("ALABAMA"), 10.5},
                    {QStringLiteral("ALASKA"), 7},
                    {QStringLiteral("ARIZONA"), 9.3},
                    {QStringLiteral("ARKANSAS"), 9.25},
                    {QStringLiteral("CALIFORNIA"), 9.75},
                    {QStringLiteral("COLORADO"), 8},
                    {QStringLiteral("CONNECTICUT"), 6.35},
                    {QStringLiteral("DELAWARE"), 0},
                    {QStringLiteral("FLORIDA"), 6},
                    {QStringLiteral("GEORGIA"), 8},
                    {QStringLiteral("HAWAII"), 4.712},
                    {QStringLiteral("IDAHO"), 6},
                    {QStringLiteral("ILLINOIS"), 11.5},
                    {QStringLiteral("INDIANA"), 9},
                    {QStringLiteral("IOWA"), 7},
                    {QStringLiteral("KANSAS"), 8.65},
                    {QStringLiteral("KENTUCKY"), 6},
                    {QStringLiteral("LOUISIANA"), 10},
                    {QStringLiteral("MAINE"), 5},
                    {QStringLiteral("MARYLAND"), 6},
                    {QStringLiteral("MASSACHUSETTS"), 6.25},
                    {QStringLiteral("MICHIGAN"), 6},
                    {QStringLiteral("MINNESOTA"), 7.875},
                    {QStringLiteral("MISSISSIPPI"), 9},
                    {QStringLiteral("MISSOURI"), 10.491},
                    {QStringLiteral("MONTANA"), 3},
                    {QStringLiteral("NEBRASKA"), 7},
                    {QStringLiteral("NEVADA"), 8.1},
                    {QStringLiteral("NEW HAMPSHIRE"), 0},
                    {QStringLiteral("NEW JERSEY"), 7},
                    {QStringLiteral("NEW MEXICO"), 8.5625},
                    {QStringLiteral("NEW YORK"), 8.875},
                    {QStringLiteral("NORTH CAROLINA"), 7.25},
                    {QStringLiteral("NORTH DAKOTA"), 7},
                    {QStringLiteral("OHIO"), 7.75},
                    {QStringLiteral("OKLAHOMA"), 8.5},
                    {QStringLiteral("OREGON"), 5},
                    {QStringLiteral("PENNSYLVANIA"), 8},
                    {QStringLiteral("RHODE ISLAND"), 7},
                    {QStringLiteral("SOUTH CAROLINA"), 9},
                    {QStringLiteral("SOUTH DAKOTA"), 6},
                    {QStringLiteral("TENNESSEE"), 9.75},
                    {QStringLiteral("TEXAS"), 8.25},
                    {QStringLiteral("UTAH"), 8.35},
                    {QStringLiteral("VERMONT"), 7},
                    {QStringLiteral("VIRGINIA"), 5},
                    {QStringLiteral("WASHINGTON"), 9.5},
                    {QStringLiteral("WEST VIRGINIA"), 6},
                    {QStringLiteral("WISCONSIN"), 5.6},
                    {QStringLiteral("WYOMING"), 7},
                    {QStringLiteral("DIST. OF COLUMBIA"), 6}};
        l.Preset = QStringLiteral("NEW YORK");
    }
    return l;
}

// Looks the country up in a fixed table and gives the label, first tax rate, currency and date
// format. Only the USA uses stateRate. PrepareTaxPage later replaces the rate with the one from
// TaxPreset, when the region page is left.
TRegionPreset RegionPreset(const QString& country, double stateRate)
{
    struct Row {
        const char* country;
        const char* label;
        double rate;
        const char* symbol; // nullptr: as is
        const char* code;
        const char* date;
    };
    // A rate below 0 is a marker, not a rate: the caller's stateRate is used in its place. The
    // texts are UTF-8 because of the pound sign.
    static const Row rows[] = {
        {"Australia", "ABN No", 10, "$", "AUD", "dd/mm/yyyy"},
        {"Singapore", "GST Reg No", 7, "$", "SGD", "dd/mm/yyyy"},
        {"USA", "Tax Registration No", -1, "$", "USD", "mm/dd/yyyy"},
        {"Canada", "Tax Registration No", 7, "$", "CAD", "dd/mm/yyyy"},
        {"India", "VAT Registration No", 12.5, "Rs", "INR", "dd/mm/yyyy"},
        {"United Kingdom", "VAT Registration No", 20, "£", "GBP", "dd/mm/yyyy"},
        {"New Zealand", "GST Registration No", 15, "$", "NZD", "dd/mm/yyyy"},
        {"South Africa", "VAT Registration No", 14, "R", "ZAR", "yyyy/mm/dd"},
        {"Hong Kong", "Tax Registration No", 0, "$", "HKD", "dd/mm/yyyy"},
        {"Malaysia", "GST Registration No", 6, "RM", "MYR", "dd/mm/yyyy"},
        {"Saudi Arabia", "Tax Registration No", 0, " ", "SAR", "dd/mm/yyyy"},
        {"Egypt", "Tax Registration No", 0, "£", "EGP", "dd/mm/yyyy"},
        {"UAE", "Tax Registration No", 0, "", "AED", "dd/mm/yyyy"},
    };
    TRegionPreset p;
    for (const Row& r : rows) {
        if (country != QString::fromUtf8(r.country))
            continue;
        p.TaxRegLabel = QString::fromUtf8(r.label);
        // For the USA with NEW YORK the row holds -1, so FirstRate becomes the 8.875 passed in.
        // For New Zealand the row's own 15 is used and stateRate is ignored.
        p.FirstRate = r.rate < 0 ? stateRate : r.rate;
        p.CurrencySymbol = QString::fromUtf8(r.symbol);
        p.CurrencyCode = QString::fromUtf8(r.code);
        p.DateFormat = QString::fromUtf8(r.date);
        return p;
    }
    // Reached by "Others", which has no row. Currency and date format stay unset, so CountryChange
    // leaves those boxes as they are.
    p.TaxRegLabel = QStringLiteral("Tax Registration No");
    p.FirstRate = 10;
    return p;
}

// Gives the choices of the tax type box, the one to select, and names and rates for both taxes.
// The position in TaxTypes is the number of tax levels (0 none, 1 one, 2 two); TaxTypeChange and
// Connection() rely on that, so new choices must keep the order.
TTaxPreset TaxPreset(const QString& country, const QString& state)
{
    const QStringList general = {kNoTax, QStringLiteral("1 Tax Level (State / Local)"),
                                 QStringLiteral("2 Tax Levels (State + Federal)")};
    TTaxPreset p;
    // The starting point for every country. Those without a branch below, such as Hong Kong or
    // "Others", keep this general list and the acronyms Tax1 and Tax2.
    p.TaxTypes = general;
    p.Tax1Acronym = QStringLiteral("Tax1");
    p.Tax2Acronym = QStringLiteral("Tax2");
    double listValue = 0.0;
    for (const TCountry& c : Countries())
        if (c.Name == country)
            listValue = c.ListValue;
    // Serves the countries with a single registration choice: "no tax" at 0 and the registration
    // at 1, which is selected, with the rate from Countries(). Singapore, for example, gets
    // "Registered For GST", GST and 7.
    const auto one = [&](const QString& choice, const QString& name1, const QString& name2) {
        p.TaxTypes = {kNoTax, choice};
        p.Chosen = 1;
        p.Tax1Acronym = name1;
        p.Tax2Acronym = name2;
        p.TaxRate = listValue;
    };
    const QString gst = QStringLiteral("Registered For GST");
    const QString vat = QStringLiteral("Registered For VAT");
    if (QStringList{kAustralia, QStringLiteral("Singapore"), QStringLiteral("New Zealand"),
                    QStringLiteral("Egypt")}
            .contains(country)) {
        one(gst, QStringLiteral("GST"), QStringLiteral("Tax2"));
    } else if (country == QLatin1String("United Kingdom") ||
               country == QLatin1String("South Africa")) {
        one(vat, QStringLiteral("VAT"), QStringLiteral("Tax2"));
    } else if (country == QLatin1String("Malaysia")) {
        one(gst, QStringLiteral("GST"), QStringLiteral("TAX2"));
    } else if (country == kIndia) {
        // India begins like a country with one tax at 12.5 and then gets a second level appended
        // as choice 2. Choice 1 stays selected, so the CST rate of 2 is filled in but its panel is
        // hidden until the user picks two levels.
        one(vat, QStringLiteral("VAT"), QStringLiteral("CST"));
        p.TaxTypes << QStringLiteral("2 Tax Levels (State + Goverment)");
        p.Tax2Rate = 2;
    } else if (country == kUSA) {
        // The general list stays, with one level selected. The rate is that of the state:
        // CALIFORNIA gives 9.75. A state that is not in the list leaves TaxRate at its default.
        p.Chosen = 1;
        p.Tax1Acronym = QStringLiteral("Tax");
        for (const auto& [name, rate] : StatesOf(kUSA).States)
            if (name == state)
                p.TaxRate = rate;
    } else if (country == kCanada) {
        // Replaces the general choices with the Canadian wording, still in the order none, one,
        // two. Names and rates then follow from the province.
        p.TaxTypes = {kNoTax, QStringLiteral("1 Tax Level (Federal or Harmonized)"),
                      QStringLiteral("2 Tax Levels (Federal + Provincial)")};
        struct Province {
            const char* name;
            int chosen;
            const char* tax1;
            const char* tax2;
            double rate1;
            double rate2;
            bool onFirst;
        };
        // `chosen` is the number of tax levels and so the index to select. `onFirst` means that
        // the second tax is worked out on the total plus the first tax. On 100.00 in Prince Edward
        // Island the first tax is 5.00 and the second 10 % of 105.00, which is 10.50.
        static const Province provinces[] = {
            {"Alberta", 1, "GST", "PST", 5, 0, false},
            {"Northwest Territories", 1, "GST", "PST", 5, 0, false},
            {"Nunavut", 1, "GST", "PST", 5, 0, false},
            {"Yukon", 1, "GST", "PST", 5, 0, false},
            {"British Columbia", 2, "GST", "PST", 5, 7, false},
            {"Manitoba", 2, "GST", "PST", 5, 7, false},
            {"New Brunswick", 1, "HST", "PST", 13, 0, false},
            {"Newfoundland and Labrador", 1, "HST", "PST", 13, 0, false},
            {"Ontario", 1, "HST", "PST", 13, 0, false},
            {"Nova Scotia", 1, "HST", "PST", 15, 0, false},
            {"Prince Edward Island", 2, "GST", "PST", 5, 10, true},
            {"Québec", 2, "GST", "QST", 5, 9.975, false},
            {"Saskatchewan", 2, "GST", "PST", 5, 5, false},
        };
        // Québec, for example, selects choice 2 with GST at 5 and QST at 9.975. A name that
        // matches no row keeps the defaults set above.
        for (const Province& pr : provinces) {
            if (state != QString::fromUtf8(pr.name))
                continue;
            p.Chosen = pr.chosen;
            p.Tax1Acronym = QString::fromUtf8(pr.tax1);
            p.Tax2Acronym = QString::fromUtf8(pr.tax2);
            p.TaxRate = pr.rate1;
            p.Tax2Rate = pr.rate2;
            p.TaxOnFirst = pr.onFirst;
        }
    }
    return p;
}

// Returns the first complaint in the order of the boxes, or nullopt when the page is in order. It
// touches no widget. The passwords are compared as typed, without trimming, just as Owner() passes
// the password on.
std::optional<QString> CheckCompanyPage(const QString& companyName, const QString& userName,
                                        const QString& password, const QString& confirmation)
{
    if (companyName.trimmed().isEmpty())
        return QStringLiteral("Company name cannot be left blank");
    if (userName.trimmed().isEmpty())
        return QStringLiteral("User Name cannot be left blank");
    // Counts the text as typed, before trimming. The box itself has no such limit, so this is
    // where a longer name is stopped.
    if (userName.size() > 12)
        return QStringLiteral("User Name cannot have more than 12 characters");
    if (password.isEmpty())
        return QStringLiteral("Password cannot be left blank");
    if (password.size() < kMinimumPasswordLength)
        return QStringLiteral("Password must have at least %1 characters")
            .arg(kMinimumPasswordLength);
    if (password != confirmation)
        return QStringLiteral("Passwords don't match");
    return std::nullopt;
}

// --- the wizard ---------------------------------------------------------------------------------

TdlgGetNewDBInfo::TdlgGetNewDBInfo(TdModMain& main, ui::Prompt& prompt, QWidget* parent)
    : TdlgWizard(parent)
    , TestConnection(&TestRemoteConnection)
    , main_(main)
    , prompt_(prompt)
{
    setObjectName(QStringLiteral("dlgGetNewDBInfo"));
    setWindowTitle(tr("New Database Wizard"));
    setWindowIcon(ui::themeIcon(QStringLiteral("document-new")));
    // addTab numbers the pages in the order of these calls, and the page constants used in
    // btnOKClick and below refer to those numbers. A page moved here needs its constant moved too.
    buildCompanyPage();
    buildConnectionPage();
    buildRegionPage();
    buildTaxPage();
    buildBusinessPage();
    buildSummaryPage();
    connect(HelpBtn, &QPushButton::clicked, this, [this] { emit helpRequested(HelpContext); });
    // The summary is made again on each arrival at its page, so it shows edits made after going
    // back.
    connect(pgctrlNewCoy, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == SummaryPage)
            ShowSummary();
    });
    // Presets are applied only now that all pages exist: CountryChange writes to the tax number
    // label and the rate box, which belong to the tax page.
    cbxCountry->setCurrentText(kUSA);
    CountryChange();
    // Fills the tax page once at the start, so it holds a full set of values before the region
    // page is first left. With the USA and NEW YORK that is one level, named Tax, at 8.875.
    PrepareTaxPage();
    resize(640, 480);
    FormCreate();
    edtCompanyName->setFocus();
}

TdlgGetNewDBInfo::~TdlgGetNewDBInfo() = default;

// Builds the page for the company and its first user. What is typed here is checked by
// CheckCompanyPage when OK is clicked, not while typing.
void TdlgGetNewDBInfo::buildCompanyPage()
{
    auto* page = new QWidget(pgctrlNewCoy);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(tr("New Database Wizard"), page));
    auto* form = new QFormLayout;
    edtCompanyName = lineEdit("edtCompanyName", 40, page);
    edtFirstName = lineEdit("edtFirstName", 20, page);
    edtLastName = lineEdit("edtLastName", 20, page);
    // The login and password boxes get no maximum length; CheckCompanyPage answers a wrong length
    // with a message instead of cutting the text off silently.
    edtUserName = lineEdit("edtUserName", 0, page);
    edtPassword = lineEdit("edtPassword", 0, page, true);
    edtConfirm = lineEdit("edtConfirm", 0, page, true);
    addRow(form, tr("New Co&mpany Name"), edtCompanyName);
    addRow(form, tr("&First Name"), edtFirstName);
    addRow(form, tr("&Last Name"), edtLastName);
    addRow(form, tr("&User Name (Login)"), edtUserName);
    addRow(form, tr("&Password"), edtPassword);
    addRow(form, tr("C&onfirm Password"), edtConfirm);
    layout->addLayout(form);
    auto* tip = new QLabel(tr("Tip : You must remember your user name & password or you  will "
                              "not be able to open your database"),
                           page);
    tip->setWordWrap(true);
    layout->addWidget(tip);
    layout->addStretch(1);
    pgctrlNewCoy->addTab(page, tr("Company"));
    // Sent when the box loses the focus or Enter is pressed. The handler proposes a data folder
    // named after the company.
    connect(edtCompanyName, &QLineEdit::editingFinished, this, [this] { CompanyNameExit(); });
}

// Builds an inner tab widget with the local folder on tab 0 and the remote server on tab 1. The
// tab in front is itself the answer to "local or remote": IsRemote reads it, so the order of the
// two addTab calls matters.
void TdlgGetNewDBInfo::buildConnectionPage()
{
    auto* page = new QWidget(pgctrlNewCoy);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(tr("Connection Details"), page));
    pgConnection = new QTabWidget(page);
    pgConnection->setObjectName(QStringLiteral("pgConnection"));

    auto* local = new QWidget(pgConnection);
    auto* ll = new QVBoxLayout(local);
    auto* row = new QHBoxLayout;
    edtDataPath = lineEdit("edtDataPath", 240, local);
    auto* lblPath = new QLabel(tr("Path &To Database"), local);
    lblPath->setBuddy(edtDataPath);
    auto* btnBrowse = new QPushButton(tr("..."), local);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setToolTip(tr("Select a path and name for your database"));
    row->addWidget(lblPath);
    row->addWidget(edtDataPath, 1);
    row->addWidget(btnBrowse);
    ll->addLayout(row);
    ll->addStretch(1);
    pgConnection->addTab(local, tr("Local (&Workgroup)"));
    connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseClick(); });

    auto* remote = new QWidget(pgConnection);
    auto* form = new QFormLayout(remote);
    edtServerName = lineEdit("edtServerName", 40, remote);
    edtServerName->setText(QStringLiteral("Localhost"));
    edtIPAddress = lineEdit("edtIPAddress", 28, remote);
    edtIPAddress->setText(QStringLiteral("127.0.0.1"));
    spnPort = new QSpinBox(remote);
    spnPort->setObjectName(QStringLiteral("spnPort"));
    // The range leaves out 0, so a port typed here can always be used as a TCP port number.
    spnPort->setRange(1, 65535);
    // The database server's own port.
    spnPort->setValue(5432);
    edtRemoteUser = lineEdit("edtRemoteUser", 20, remote);
    edtRemotePassword = lineEdit("edtRemotePassword", 26, remote, true);
    edtRemoteDatabase = lineEdit("edtRemoteDatabase", 50, remote);
    addRow(form, tr("Ser&ver Name"), edtServerName);
    addRow(form, tr("&IP Address"), edtIPAddress);
    addRow(form, tr("P&ort"), spnPort);
    addRow(form, tr("&UserName"), edtRemoteUser);
    addRow(form, tr("Pa&ssword"), edtRemotePassword);
    addRow(form, tr("&Database Name"), edtRemoteDatabase);
    auto* btnTest = new QPushButton(tr("T&est"), remote);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    btnTest->setIcon(ui::themeIcon(QStringLiteral("network-server")));
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(btnTest);
    testRow->addStretch(1);
    form->addRow(QString(), testRow);
    pgConnection->addTab(remote, tr("&Remote (Client/ Server)"));
    connect(btnTest, &QPushButton::clicked, this, [this] { btnTestClick(); });
    // Any change to a value that the test uses makes its result void, so that the user cannot pass
    // a test and then go on with other settings. The server name is not among them, since
    // btnTestClick does not read it. The connections are made after the default texts are set.
    for (QLineEdit* e : {edtIPAddress, edtRemoteUser, edtRemotePassword, edtRemoteDatabase})
        connect(e, &QLineEdit::textChanged, this, [this] { testState_ = NotTested; });
    connect(spnPort, &QSpinBox::valueChanged, this, [this] { testState_ = NotTested; });

    layout->addWidget(pgConnection, 1);
    pgConnection->setCurrentIndex(0);
    pgctrlNewCoy->addTab(page, tr("Connection"));
}

// Builds the country, state, currency and date format boxes. Both handlers are connected last,
// after the boxes are filled, because CountryChange needs widgets of the tax page, which does not
// exist yet.
void TdlgGetNewDBInfo::buildRegionPage()
{
    auto* page = new QWidget(pgctrlNewCoy);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(tr("Company Details"), page));
    auto* form = new QFormLayout;
    QStringList names;
    for (const TCountry& c : Countries())
        names << c.Name;
    cbxCountry = comboBox("cbxCountry", names, page);
    cbxState = comboBox("cbxState", {}, page);
    cbxCurrencySymbol = comboBox("cbxCurrencySymbol",
                                 {QStringLiteral(" "), QStringLiteral("$"), QStringLiteral("£"),
                                  QStringLiteral("¥"), QStringLiteral("€"), QStringLiteral("Lm"),
                                  QStringLiteral("R"), QStringLiteral("R$"), QStringLiteral("Rp"),
                                  QStringLiteral("Rs")},
                                 page);
    // Editable, so that presets missing from the list, such as "RM" for Malaysia, can still be
    // shown, and users can type a symbol of their own.
    cbxCurrencySymbol->setEditable(true);
    cbxCurrencySymbol->setCurrentText(QStringLiteral("$"));
    // Not editable: a code can only be selected if it is in the list. setCurrencyCode adds the
    // missing ones.
    cbxCurrencyCode = comboBox(
        "cbxCurrencyCode",
        QStringLiteral("ANG AUD BRL CAD CNY EGP EUR FJD GBP HKD INR JPY KRW LKR MUR MYR NZD PHP "
                       "QAR SAR SGD SYP THD TWD USD")
            .split(QLatin1Char(' ')),
        page);
    cbxCurrencyCode->setCurrentText(QStringLiteral("USD"));
    cbxDateFormat = comboBox(
        "cbxDateFormat",
        QStringLiteral("mm/dd/yyyy mmm/dd/yyyy mm-dd-yyyy mmm-dd-yyyy dd/mm/yyyy dd/mmm/yyyy "
                       "dd-mm-yyyy dd-mmm-yyyy yyyy/mm/dd yyyy/mmm/dd yyyy-mm-dd yyyy-mmm-dd")
            .split(QLatin1Char(' ')),
        page);
    auto* lblCountry = new QLabel(tr("Business Based &In #"), page);
    lblCountry->setStyleSheet(QStringLiteral("color: #c01c28;"));
    lblCountry->setBuddy(cbxCountry);
    form->addRow(lblCountry, cbxCountry);
    lblState = new QLabel(tr("&State"), page);
    lblState->setBuddy(cbxState);
    form->addRow(lblState, cbxState);
    addRow(form, tr("Currency S&ymbol"), cbxCurrencySymbol);
    addRow(form, tr("Currency C&ode"), cbxCurrencyCode);
    addRow(form, tr("&Date Format"), cbxDateFormat);
    layout->addLayout(form);
    layout->addWidget(
        new QLabel(tr("# Entries in red cannot be ammended after the database is created"), page));
    layout->addStretch(1);
    pgctrlNewCoy->addTab(page, tr("Region"));
    connect(cbxCountry, &QComboBox::currentTextChanged, this, [this] { CountryChange(); });
    connect(cbxState, &QComboBox::currentTextChanged, this, [this] { StateChange(); });
}

// Builds one panel for each tax level. The tax type box stays empty here; PrepareTaxPage fills it,
// and TaxTypeChange shows as many panels as the chosen type has levels.
void TdlgGetNewDBInfo::buildTaxPage()
{
    auto* page = new QWidget(pgctrlNewCoy);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(tr("Tax Setup"), page));
    auto* form = new QFormLayout;
    cbxTaxType = comboBox("cbxTaxType", {}, page);
    edtTaxRegNo = lineEdit("edtTaxRegNo", 30, page);
    addRow(form, tr("&Tax Type"), cbxTaxType);
    lblTaxRegNo = new QLabel(tr("Tax Registration No#"), page);
    lblTaxRegNo->setBuddy(edtTaxRegNo);
    form->addRow(lblTaxRegNo, edtTaxRegNo);
    layout->addLayout(form);

    pnlTax1 = new QGroupBox(page);
    pnlTax1->setObjectName(QStringLiteral("pnlTax1"));
    auto* f1 = new QFormLayout(pnlTax1);
    edtTax1Acronym = lineEdit("edtTax1Acronym", 6, pnlTax1);
    spnTaxRate = rateBox("spnTaxRate", pnlTax1);
    // Kept as a member because TaxTypeChange gives it another caption, depending on whether there
    // are one or two taxes.
    lblTax1Acronym = new QLabel(tr("Tax1 : Acronym"), pnlTax1);
    lblTax1Acronym->setBuddy(edtTax1Acronym);
    f1->addRow(lblTax1Acronym, edtTax1Acronym);
    addRow(f1, tr("Default &Rate"), spnTaxRate);
    f1->addRow(new QLabel(tr("TIP : You can define addtional tax rates later if needed"), pnlTax1));
    layout->addWidget(pnlTax1);

    pnlTax2 = new QGroupBox(page);
    pnlTax2->setObjectName(QStringLiteral("pnlTax2"));
    auto* f2 = new QFormLayout(pnlTax2);
    edtTax2Acronym = lineEdit("edtTax2Acronym", 6, pnlTax2);
    spnTax2Rate = rateBox("spnTax2Rate", pnlTax2);
    addRow(f2, tr("Tax&2 : Acronym"), edtTax2Acronym);
    addRow(f2, tr("Default R&ate"), spnTax2Rate);
    auto* computation = new QGroupBox(tr("Computation"), pnlTax2);
    auto* cl = new QVBoxLayout(computation);
    // Radio buttons with the same parent exclude each other, so the two share a group box of their
    // own. Only the second is read later, as TaxOnFirst.
    rbTax2OnTotal = new QRadioButton(tr("Calculate Tax2 on Invoice Total Only"), computation);
    rbTax2OnTotalPlusTax1 =
        new QRadioButton(tr("Calculate Tax2 on Invoice Total + Tax1"), computation);
    rbTax2OnTotal->setChecked(true);
    cl->addWidget(rbTax2OnTotal);
    cl->addWidget(rbTax2OnTotalPlusTax1);
    f2->addRow(computation);
    layout->addWidget(pnlTax2);
    layout->addStretch(1);
    pgctrlNewCoy->addTab(page, tr("Tax"));
    connect(cbxTaxType, &QComboBox::currentIndexChanged, this, [this] { TaxTypeChange(); });
}

// The three choices become the numbers 0, 1 and 2 in Connection(). Trading is checked at the
// start, so one of them is always chosen.
void TdlgGetNewDBInfo::buildBusinessPage()
{
    auto* page = new QWidget(pgctrlNewCoy);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(tr("Business Type"), page));
    layout->addWidget(new QLabel(
        tr("This setting specifies how you want your default invoices and documents formatted  "),
        page));
    rbService =
        new QRadioButton(tr("Mostly &Service Oriented (Providing a Service to Customers)"), page);
    rbTrading = new QRadioButton(tr("Mostly &Trading Oriented (Buying && Selling of Goods)"), page);
    rbBoth = new QRadioButton(tr("B&oth Service and Trading Oriented"), page);
    rbTrading->setChecked(true);
    layout->addWidget(rbService);
    layout->addWidget(rbTrading);
    layout->addWidget(rbBoth);
    layout->addStretch(1);
    pgctrlNewCoy->addTab(page, tr("Business Type"));
}

void TdlgGetNewDBInfo::buildSummaryPage()
{
    auto* page = new QWidget(pgctrlNewCoy);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(tr("FINISHED : READY TO CREATE DATABASE"), page));
    auto* note = new QLabel(tr("Please review all data entered. If OK, click [Finished] or click "
                               "[Back] to edit your entries'"),
                            page);
    note->setWordWrap(true);
    layout->addWidget(note);
    // Read-only: the text is output from SummaryText, and nothing is read back from it.
    memSummary = new QPlainTextEdit(page);
    memSummary->setObjectName(QStringLiteral("memSummary"));
    memSummary->setReadOnly(true);
    layout->addWidget(memSummary, 1);
    pgctrlNewCoy->addTab(page, tr("Summary"));
}

// --- handlers -----------------------------------------------------------------------------------

void TdlgGetNewDBInfo::CompanyNameExit()
{
    // Proposes a folder below the data folder, with a name made from the company name. It replaces
    // the path already in the box; a blank company name leaves the path alone.
    const QString name = edtCompanyName->text().trimmed();
    if (name.isEmpty())
        return;
    // Finding the data folder may fail; the path then stays as it was, and btnOKClick asks for one
    // on the connection page.
    RunGuarded(prompt_, [&] {
        edtDataPath->setText(QDir(main_.DataFolder()).filePath(shell::FolderNameFor(name)));
    });
}

void TdlgGetNewDBInfo::btnBrowseClick()
{
    QString folder;
    // Without a data folder there is no place for the dialog to start in, so nothing is opened.
    if (!RunGuarded(prompt_, [&] { folder = main_.DataFolder(); }))
        return;
    // Goes in as the suggested name and comes back as the chosen path. The path box changes only
    // if the dialog was accepted.
    QString fileName = edtCompanyName->text().trimmed();
    if (ShowFileDialog(tr("Select a path and name for your database"), folder, {}, {}, fileName,
                       false, false, false, true))
        edtDataPath->setText(QDir::cleanPath(fileName));
}

// Looks the selected state up in the list of the selected country. It gives 0.0 when nothing
// matches, and that includes the countries without states.
double TdlgGetNewDBInfo::stateRate() const
{
    for (const auto& [name, rate] : StatesOf(cbxCountry->currentText()).States)
        if (name == cbxState->currentText())
            return rate;
    return 0.0;
}

// The box is not editable, so setCurrentText does nothing for a code that is not in its list.
// "ZAR" and "AED" come from RegionPreset but are not in the starting list; each is added the first
// time it is needed and found after that.
void TdlgGetNewDBInfo::setCurrencyCode(const QString& code)
{
    if (cbxCurrencyCode->findText(code) < 0)
        cbxCurrencyCode->addItem(code);
    cbxCurrencyCode->setCurrentText(code);
}

// Fills the state box first and applies the region preset second. The order counts, because
// stateRate() reads the state that has just been selected: for the USA that is NEW YORK, and so
// the rate box gets 8.875.
void TdlgGetNewDBInfo::CountryChange()
{
    const QString country = cbxCountry->currentText();
    const TStateList states = StatesOf(country);
    // Clearing and filling change the current text, and each change would run StateChange on a
    // half-filled list.
    cbxState->blockSignals(true);
    cbxState->clear();
    for (const auto& s : states.States)
        cbxState->addItem(s.first);
    // Selects nothing new for a country without states: the preset is then empty and the list has
    // no items.
    cbxState->setCurrentText(states.Preset);
    cbxState->blockSignals(false);
    const bool hasStates = !states.States.empty();
    cbxState->setVisible(hasStates);
    lblState->setVisible(hasStates);
    lblState->setText(states.Label == QLatin1String("Province") ? tr("&Province") : tr("&State"));
    const TRegionPreset p = RegionPreset(country, stateRate());
    lblTaxRegNo->setText(p.TaxRegLabel);
    spnTaxRate->setValue(p.FirstRate);
    // An unset value means "no opinion" and keeps what the box shows. A set but empty symbol, as
    // for the UAE, does clear the box.
    if (p.CurrencySymbol)
        cbxCurrencySymbol->setCurrentText(*p.CurrencySymbol);
    if (p.CurrencyCode)
        setCurrencyCode(*p.CurrencyCode);
    if (p.DateFormat)
        cbxDateFormat->setCurrentText(*p.DateFormat);
}

// Only the USA has a rate for each state. For Canada the province takes effect when the region
// page is left, through PrepareTaxPage; for Australia the state changes no rate.
void TdlgGetNewDBInfo::StateChange()
{
    if (cbxCountry->currentText() == kUSA)
        spnTaxRate->setValue(stateRate());
}

// Overwrites all preset boxes of the tax page with the values for the current country and state.
// It runs each time the region page is left with OK, so values typed on the tax page before going
// back are replaced. The registration number is not touched.
void TdlgGetNewDBInfo::PrepareTaxPage()
{
    const TTaxPreset p = TaxPreset(cbxCountry->currentText(), cbxState->currentText());
    // Blocked so that TaxTypeChange does not run for the empty and the half-filled list; it is
    // called once at the end instead.
    cbxTaxType->blockSignals(true);
    cbxTaxType->clear();
    cbxTaxType->addItems(p.TaxTypes);
    cbxTaxType->setCurrentIndex(p.Chosen);
    cbxTaxType->blockSignals(false);
    edtTax1Acronym->setText(p.Tax1Acronym);
    edtTax2Acronym->setText(p.Tax2Acronym);
    spnTaxRate->setValue(p.TaxRate);
    spnTax2Rate->setValue(p.Tax2Rate);
    (p.TaxOnFirst ? rbTax2OnTotalPlusTax1 : rbTax2OnTotal)->setChecked(true);
    TaxTypeChange();
}

// Shows the panels for the chosen number of levels: 0 hides both, 1 shows the first, 2 shows both.
// An empty box has index -1 and also hides both. Hidden boxes keep their values, and Connection()
// still reads them.
void TdlgGetNewDBInfo::TaxTypeChange()
{
    const int type = cbxTaxType->currentIndex();
    pnlTax1->setVisible(type >= 1);
    pnlTax2->setVisible(type >= 2);
    lblTax1Acronym->setText(type == 1 ? tr("Ta&x : Acronym") : tr("Tax&1 : Acronym"));
}

bool TdlgGetNewDBInfo::IsRemote() const
{
    return pgConnection->currentIndex() == 1;
}

// Checks the boxes, tries the connection and records the outcome in testState_, which btnOKClick
// asks for before it lets a remote setup go on. The test passes only if the server could be
// reached and the database holds no tables yet.
void TdlgGetNewDBInfo::btnTestClick()
{
    const auto check = [this](bool ok, const QString& message) {
        if (!ok)
            prompt_.error(message);
        return ok;
    };
    // The chain stops at the first complaint, so the user sees one message at a time. testState_
    // is not changed by an incomplete entry.
    if (!check(!edtIPAddress->text().trimmed().isEmpty(),
               QStringLiteral("Server IP Address cannot be left blank")) ||
        !check(spnPort->value() > 0, QStringLiteral("Server Port is invalid")) ||
        !check(!edtRemoteUser->text().trimmed().isEmpty(),
               QStringLiteral("Remote Server Username cannot be left blank")) ||
        !check(!edtRemotePassword->text().isEmpty(),
               QStringLiteral("Remote Server password cannot be left blank")) ||
        !check(!edtRemoteDatabase->text().trimmed().isEmpty(),
               QStringLiteral("Remote Database Name cannot be left blank")))
        return;
    // Set before the attempt, so that each early return below leaves the test failed. Only the
    // last step turns it into passed.
    testState_ = TestFailed;
    TDbase c;
    c.IsRemote = true;
    c.HostAddress = edtIPAddress->text().trimmed();
    c.ServerIPAddress = c.HostAddress;
    c.Port = spnPort->value();
    c.RemoteUserName = edtRemoteUser->text().trimmed();
    c.RemotePassword = edtRemotePassword->text();
    c.RemoteDatabase = edtRemoteDatabase->text().trimmed();
    // The test has a shorter timeout than the connection that Connection() returns: 30 against
    // 300.
    c.Timeout = 30;
    TRemoteTestResult result;
    {
        // Lives only in this block, so the wait cursor is gone before the result message appears.
        const ui::WaitCursor wait;
        if (!RunGuarded(prompt_, [&] { result = TestConnection(c); }))
            return;
    }
    // A database with tables in it is already in use and no place for a new company. The
    // connection worked, but the test still counts as failed.
    if (result.TableCount > 0) {
        prompt_.error(RemoteTestMessage(result));
        return;
    }
    testState_ = TestPassed;
    prompt_.information(RemoteTestMessage(result));
}

// Decides whether the local path may be used and makes the folder. It gives true only once an
// empty folder exists there. The refusals come before anything on disk is changed; each false has
// either shown its reason or follows a "no" from the user.
bool TdlgGetNewDBInfo::CheckLocalFolder()
{
    const QString path = QDir::cleanPath(edtDataPath->text().trimmed());
    const QFileInfo info(path);
    // The folder that holds every company's folder is no company's own, nor is a folder inside
    // another database: either would put one company's files into another's.
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    QString dataFolder;
    if (!RunGuarded(prompt_, [&] { dataFolder = main_.DataFolder(); }))
        return false;
    // Canonical paths resolve links and "..", so another spelling of the data folder is recognised
    // as well. They are empty for a path that does not exist, hence the test with exists() first.
    if (info.exists() && info.canonicalFilePath() == QFileInfo(dataFolder).canonicalFilePath()) {
        prompt_.error(QStringLiteral("Cannot create. Folder %1 holds the folders of all "
                                     "companies. Choose a folder of its own for this company.")
                          .arg(path));
        return false;
    }
    // Walks up from the parent folder and looks for a database file at each level. For
    // /data/acme/sub it looks in /data/acme and then in /data. It ends at the root, which is its
    // own parent. The chosen folder itself is left to the test for emptiness below.
    for (QString up = QFileInfo(absolute).path(); up != QFileInfo(up).path();
         up = QFileInfo(up).path()) {
        if (QFileInfo::exists(QDir(up).filePath(db::kLocalDatabaseFile))) {
            prompt_.error(
                QStringLiteral("Cannot create. Folder %1 lies inside the database folder %2.")
                    .arg(path, up));
            return false;
        }
    }
    const bool shared = main_.ProgramFolders().terminalServerMode();
    if (info.exists()) {
        QDir dir(path);
        // Hidden entries count too, so a folder that merely looks empty is refused. A plain file
        // at this path gets the same answer.
        if (!info.isDir() ||
            !dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty()) {
            prompt_.error(QStringLiteral("Cannot create. Folder %1 is not empty.").arg(path));
            return false;
        }
        // An empty folder is made again, so that it is known to be writable.
        if (!dir.rmdir(path) || !shell::MakeDataFolder(path, shared)) {
            prompt_.error(QStringLiteral("Unable to create folder"));
            return false;
        }
        return true;
    }
    // A new folder is made only with the user's consent. Saying no gives false without a further
    // message, and btnOKClick goes back to the connection page.
    if (!prompt_.confirm(
            QStringLiteral("The folder '%1' does not exist. Do you wish to create it ?").arg(path)))
        return false;
    if (!shell::MakeDataFolder(path, shared)) {
        prompt_.error(QStringLiteral("Unable to create folder"));
        return false;
    }
    return true;
}

namespace {

// A typed text with a control character (a NUL pasted from elsewhere) cannot be stored: it is
// refused with the name of its box, before anything is made.
std::optional<QString> controlCharacterIn(const QWidget* page)
{
    // findChildren also searches nested widgets, so the boxes inside tabs and group boxes are
    // covered, as is the edit line inside the currency symbol box.
    for (const QLineEdit* edit : page->findChildren<QLineEdit*>()) {
        const QString text = edit->text();
        // Boxes that the user cannot see on this page are skipped, such as the remote ones while
        // the local tab is in front: a complaint about them could not be acted on. isVisibleTo
        // asks about the page only, not about whether the window is shown. Characters below 0x20
        // include the tab.
        if (!edit->isVisibleTo(page) ||
            std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; }))
            continue;
        // The object name is the fallback. A label whose buddy is this box gives the better name,
        // without its & mark: "&First Name" becomes "First Name". text() returns a copy, so the
        // label on screen does not change.
        QString name = edit->objectName();
        for (const QLabel* label : page->findChildren<QLabel*>())
            if (label->buddy() == edit)
                name = label->text().remove(QLatin1Char('&')).trimmed();
        while (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        return QStringLiteral("\"%1\" holds a character that cannot be stored (a control "
                              "character such as NUL). Remove it and try again.")
            .arg(name.trimmed());
    }
    return std::nullopt;
}

} // namespace

// Gate for each step forward. The page in front is checked first for control characters and then
// by its own rules; a refusal returns before the base class is called, so the wizard stays where
// it is. The tax and business pages have no rules of their own.
void TdlgGetNewDBInfo::btnOKClick()
{
    if (const QWidget* page = pgctrlNewCoy->currentWidget()) {
        if (const auto error = controlCharacterIn(page)) {
            prompt_.error(*error);
            return;
        }
    }
    switch (GetActivePageIndex()) {
    case CompanyPage:
        if (const auto error = CheckCompanyPage(edtCompanyName->text(), edtUserName->text(),
                                                edtPassword->text(), edtConfirm->text())) {
            prompt_.error(*error);
            return;
        }
        // Fills in a folder only if none is there, so a path chosen earlier survives going back to
        // this page and on again.
        if (edtDataPath->text().trimmed().isEmpty())
            CompanyNameExit();
        break;
    case ConnectionPage:
        if (IsRemote()) {
            // An untested and a failed connection get different messages. Editing a tested value
            // brings back NotTested, so the user is asked to test again rather than told of an old
            // failure.
            if (testState_ == NotTested) {
                prompt_.error(
                    QStringLiteral("You must first test the connection before you can proceed"));
                return;
            }
            if (testState_ == TestFailed) {
                prompt_.error(QStringLiteral(
                    "Connection failed. Check your connection settings. Ensure that the remote "
                    "server is running on the specified IPAddress and port. Check that the "
                    "database name has been setup on the remote server"));
                return;
            }
        } else if (edtDataPath->text().trimmed().isEmpty()) {
            prompt_.error(QStringLiteral("Path to database cannot be left blank"));
            return;
        }
        break;
    case RegionPage:
        // The country and state are settled at this moment, so the tax page is prepared just
        // before it comes up.
        PrepareTaxPage();
        break;
    case SummaryPage:
        // Left to the last step because CheckLocalFolder really makes the folder; a wizard
        // abandoned earlier leaves nothing on disk. If it refuses, the user is taken back to the
        // page with the path, and the buttons are set to match that page.
        if (!IsRemote() && !CheckLocalFolder()) {
            pgctrlNewCoy->setCurrentIndex(ConnectionPage);
            SetButtonsState();
            return;
        }
        break;
    default:
        break;
    }
    TdlgWizard::btnOKClick();
}

// Built from Connection() and Owner(), the same records that callers get, so the text cannot
// differ from the result. Neither the user's password nor the remote one is listed.
QString TdlgGetNewDBInfo::SummaryText() const
{
    const TDbase c = Connection();
    const TUser u = Owner();
    QStringList l;
    l << QStringLiteral("COMPANY NAME  :  ") + c.Name
      << QStringLiteral("FIRST NAME  :  ") + u.FirstName
      << QStringLiteral("LAST NAME  :  ") + u.LastName
      << QStringLiteral("USER NAME (LOGIN)  :  ") + u.UserName << QString();
    if (c.IsRemote) {
        l << QStringLiteral("CONNECTION TYPE  :  Remote (Client/ Server)")
          << QStringLiteral("SERVER IP ADDRESS  :  ") + c.HostAddress
          << QStringLiteral("SERVER PORT  :  ") + QString::number(c.Port)
          << QStringLiteral("REMOTE LOGIN USERNAME  :  ") + c.RemoteUserName
          << QStringLiteral("REMOTE DATABASE NAME  :  ") + c.RemoteDatabase;
    } else {
        l << QStringLiteral("CONNECTION TYPE  :  Local (Workgroup)")
          << QStringLiteral("PATH TO DATA  :  ") + c.DataPath;
    }
    l << QString() << QStringLiteral("BUSINESS BASED IN :  ") + c.Country;
    // The state line appears for the same three countries for which Connection() fills
    // StateProvince.
    if (c.Country == kUSA || c.Country == kAustralia)
        l << QStringLiteral("STATE :  ") + c.StateProvince;
    else if (c.Country == kCanada)
        l << QStringLiteral("PROVINCE :  ") + c.StateProvince;
    l << QStringLiteral("CURRENCY SYMBOL :  ") + c.CurrencySymbol
      << QStringLiteral("CURRENCY CODE :  ") + c.CurrencyCode
      << QStringLiteral("DATE FORMAT :  ") + c.DateFormat
      << QStringLiteral("TAX REGISTRATION NO :  ") + c.TaxRegNo;
    static const char* const kTaxTypes[] = {"TAX TYPE : NONE ", "TAX TYPE : 1 TAX LEVEL ",
                                            "TAX TYPE : 2 TAX LEVEL "};
    // Clamped so that the index stays inside the three texts whatever the box holds: a type of 3
    // would be shown as two levels.
    l << QLatin1String(kTaxTypes[std::clamp<int>(c.TaxTypeID, 0, 2)]);
    return l.join(QLatin1Char('\n'));
}

void TdlgGetNewDBInfo::ShowSummary()
{
    memSummary->setPlainText(SummaryText());
}

// Reads the widgets afresh on each call and keeps no copy, so the result is as current as the
// boxes. It checks nothing; the values are only known to be complete after btnOKClick has passed
// the pages. Names and addresses are trimmed, the remote password is not.
TDbase TdlgGetNewDBInfo::Connection() const
{
    TDbase c;
    c.Name = edtCompanyName->text().trimmed();
    c.IsRemote = IsRemote();
    // Only the fields of the chosen kind are filled. Text typed on the other tab is ignored, so
    // switching between local and remote leaves nothing behind in the record.
    if (c.IsRemote) {
        c.ServerIPAddress = edtIPAddress->text().trimmed();
        c.HostAddress = c.ServerIPAddress;
        c.Port = spnPort->value();
        c.RemoteUserName = edtRemoteUser->text().trimmed();
        c.RemotePassword = edtRemotePassword->text();
        c.RemoteDatabase = edtRemoteDatabase->text().trimmed();
        // These session settings have no boxes in the wizard, so each new remote connection starts
        // with the same fixed values.
        c.Timeout = 300;
        c.EnablePing = false;
        c.PingInterval = 60;
        c.Compression = 0;
        c.EnableTrace = false;
        c.DesktopTypeIs10 = false;
    } else {
        c.DataPath = QDir::cleanPath(edtDataPath->text().trimmed());
    }
    c.Country = cbxCountry->currentText();
    // Other countries have no state list, so StateProvince keeps its default for them.
    if (c.Country == kUSA || c.Country == kCanada || c.Country == kAustralia)
        c.StateProvince = cbxState->currentText();
    c.CurrencySymbol = cbxCurrencySymbol->currentText();
    c.CurrencyCode = cbxCurrencyCode->currentText();
    c.DateFormat = cbxDateFormat->currentText();
    // 0 is service, 1 trading and 2 both; the last is what remains when neither of the first two
    // is checked.
    c.BusinessType = rbService->isChecked() ? 0 : rbTrading->isChecked() ? 1 : 2;
    c.TaxRate = spnTaxRate->value();
    c.Tax2Rate = spnTax2Rate->value();
    // The position in the list is the number of tax levels. A box without a selection gives -1,
    // which is raised to 0, no tax.
    c.TaxTypeID = static_cast<qint16>(std::max(0, cbxTaxType->currentIndex()));
    c.TaxRegNo = edtTaxRegNo->text().trimmed();
    c.Tax1Acronym = edtTax1Acronym->text().trimmed();
    c.Tax2Acronym = edtTax2Acronym->text().trimmed();
    c.TaxOnFirst = rbTax2OnTotalPlusTax1->isChecked();
    return c;
}

// The first user of the new database. The password is passed on in plain form and untrimmed,
// exactly as CheckCompanyPage compared it with its confirmation.
TUser TdlgGetNewDBInfo::Owner() const
{
    TUser u;
    u.FirstName = edtFirstName->text().trimmed();
    u.LastName = edtLastName->text().trimmed();
    u.UserName = edtUserName->text().trimmed();
    u.Password = edtPassword->text();
    return u;
}
