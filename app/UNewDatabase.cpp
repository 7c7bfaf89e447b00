// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UNewDatabase.h"

#include <optional>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

#include "company/UCredentials.h"
#include "company/UDBUtilities.h"
#include "company/USeedRows.h"
#include "company/UServices.h"
#include "forms/Forms.h"
#include "platform/db/EngineError.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"

namespace {

// Makes a new company database from the wizard's answers, and can first probe a server database to
// see whether it is empty. CreateDatabase opens the main session, refuses a database that has
// tables, then runs the schema script, the seed rows and InitNewDatabase in that order, since the
// later steps update rows that the earlier ones inserted. The structure version is written just
// before the commit. A failure after the session is opened goes through one clean-up path and is
// then thrown on. The tax rows come from a table of country presets, which CountryTaxRows turns
// into rows with the company's own names and rates.
[[noreturn]] void fail(const QString& message)
{
    throw db::EngineError(db::err::General, message);
}

// --- country presets ---------------------------------------------------------------------------

// A tax row of a preset. "{name}" in the description stands for the table's own tax name (the
// first in Tax, the second in Tax2); a missing rate is the table's own rate from the wizard.
struct TaxLine {
    // Stored as the row's ID. Each filled list has 1 for sales and 20 for purchases at the table's
    // own rate, because the Company row names 1 and 20 as its default taxes.
    int id;
    const char* type;
    const char* code;
    const char* description;
    // An explicit 0 is a rate like any other: with a wizard rate of 7, a zero-rated row still gets
    // 0, and only an empty value becomes 7.
    std::optional<double> rate;
};

struct CountryPreset {
    QStringList countries; // empty: every other country
    std::vector<TaxLine> tax;
    // Empty where the country has no second-tax rows of its own; CountryTaxRows then uses those of
    // the last preset.
    std::vector<TaxLine> tax2;
};

// Default-constructed and so empty, which taxRows reads as "use the rate passed in".
const std::optional<double> kOwnRate;

// The description pointer is kept in the static presets, not copied, so the argument must live as
// long as the program, as a string literal does.
std::vector<TaxLine> newZealandLike(const char* taxablePurchases)
{
    return {{1, "S", "O-TS", "Taxable Supplies", kOwnRate},
            {2, "S", "O-ZR", "Zero-Rated Supplies", 0},
            {3, "S", "O-EX", "Exempt Supplies", 0},
            {20, "P", "I-TP", taxablePurchases, kOwnRate},
            {21, "P", "I-ZR", "Zero-Rated Purchases", 0},
            {22, "P", "I-EX", "Exempt Purchases", 0}};
}

// Built at the first call and kept, so references into it stay valid. The general entry must
// remain last because CountryTaxRows finds it with back(); a new country goes in before it.
// Country names are compared exactly, including case.
const std::vector<CountryPreset>& countryPresets()
{
    static const std::vector<CountryPreset> presets = {
        {{QStringLiteral("Australia")},
         {{1, "S", "S-GST", "Taxable Sales (G6)", kOwnRate},
          {2, "S", "S-ES", "Export Sales (G2)", 0},
          {3, "S", "S-GFS", "GST-Free Sales (G3)", 0},
          {4, "S", "S-ITS", "Input Taxed Sales (G4)", 0},
          {20, "P", "P-TP", "Taxable Pur. (G17)", kOwnRate},
          {21, "P", "P-NT", "Pur.-No GST In Price (G14)", 0},
          {22, "P", "P-TNA", "Tax Not Applicable", 0}},
         {}},
        {{QStringLiteral("Canada")},
         {{1, "S", "S-TX", "{name}", kOwnRate},
          {2, "S", "S-EX", "Tax Exempt", 0},
          {20, "P", "P-TX", "{name} On Purchases", kOwnRate},
          {21, "P", "P-EX", "Tax Exempt", 0}},
         {{1, "S", "S-TX", "{name}", kOwnRate},
          {2, "S", "S-EX", "Tax Exempt", 0},
          {20, "P", "P-TX", "{name}  On Purchases", kOwnRate},
          {21, "P", "P-EX", "Tax Exempt", 0}}},
        {{QStringLiteral("USA")},
         {{1, "S", "ST", "Sales Tax", kOwnRate},
          {20, "P", "PT", "Tax On Purchases", kOwnRate},
          {3, "S", "EX", "Tax Exempt", 0}},
         {{1, "S", "ST", "Sales Tax", kOwnRate},
          {20, "P", "PT", "Tax On Purchases", kOwnRate},
          {3, "P", "EX", "Tax Exempt", 0}}},
        {{QStringLiteral("Singapore")},
         {{1, "S", "O-SR", "Standard-Rated", kOwnRate},
          {2, "S", "O-ZR", "Zero-Rated", 0},
          {3, "S", "O-EX", "Exempt", 0},
          {4, "S", "O-OS", "Out of Scope", 0},
          {20, "P", "I-SR", "Standard-Rated", kOwnRate},
          {21, "P", "I-ZR", "Zero-Rated", 0},
          {22, "P", "I-EX", "Tax Exempt", 0}},
         {}},
        {{QStringLiteral("New Zealand")}, newZealandLike("Tax On Purchases"), {}},
        {{QStringLiteral("South Africa")}, newZealandLike("Taxable Purchases"), {}},
        {{QStringLiteral("United Kingdom"), QStringLiteral("India")},
         {{1, "S", "S-SR", "Standard Rate (Sales)", kOwnRate},
          {2, "S", "S-RR", "Reduced Rate (Sales)", 5},
          {3, "S", "S-ZR", "Zero-Rate (Sales)", 0},
          {20, "P", "P-SR", "Standard Rate (Purc)", kOwnRate},
          {21, "P", "P-RR", "Reduced Rate (Purc)", 5},
          {22, "P", "P-ZR", "Zero-Rate (Purc)", 0}},
         {}},
        {{QStringLiteral("Malaysia")},
         {{1, "S", "S-SR", "Standard-rated supplies", kOwnRate},
          {2, "S", "S-ZRL", "Zero-rated local supplies", 0},
          {3, "S", "S-ZRE", "Zero-rated export supplies", 0},
          {4, "S", "S-OS", "Out-of-scope supplies", 0},
          {5, "S", "S-ES", "Exempt supplies", 0},
          {20, "P", "P-TX", "Taxable purchases with GST", kOwnRate},
          {21, "P", "P-IM", "Import of goods with GST", 6},
          {22, "P", "P-BL", "GST incurred but not claimable", 6},
          {23, "P", "P-NR", "Non GST-registered supplier", 0},
          {24, "P", "P-ZP", "Zero-rated purchases", 0},
          {25, "P", "P-EP", "Exempt purchases", 0},
          {26, "P", "P-OP", "Out-of-scope purchases", 0}},
         {}},
        {{QStringLiteral("Egypt")},
         {{1, "S", "O-SR", "Standard Rated", kOwnRate},
          {2, "S", "O-EX", "Exempt Supplies", 0},
          {20, "P", "I-SR", "Standard Rated (Purc)", kOwnRate},
          {21, "P", "I-EX", "Exempt (Purc)", 0}},
         {}},
        {{},
         {{1, "S", "ST", "{name}", kOwnRate},
          {20, "P", "PT", "{name} On Purchases", kOwnRate},
          {3, "E", "EX", "Tax Exempt", 0}},
         {{1, "S", "ST", "{name}", kOwnRate},
          {20, "P", "PT", "{name}  On Purchases", kOwnRate},
          {3, "E", "EX", "Tax Exempt", 0}}},
    };
    return presets;
}

// Keeps the order of the lines. For Canada with the name "GST" and rate 5, "{name} On Purchases"
// becomes "GST On Purchases" at 5, while "Tax Exempt" has no placeholder and stays at 0.
std::vector<TTaxRow> taxRows(const std::vector<TaxLine>& lines, const QString& name, double rate)
{
    std::vector<TTaxRow> rows;
    for (const TaxLine& l : lines) {
        QString description = QString::fromUtf8(l.description);
        description.replace(QLatin1String("{name}"), name);
        rows.push_back({l.id, QString::fromLatin1(l.type), QString::fromLatin1(l.code), description,
                        l.rate.value_or(rate)});
    }
    return rows;
}

// --- files ---------------------------------------------------------------------------------------

bool isLocalDatabaseFile(const QString& name)
{
    // The lock file must match by its whole name, the database file only by its beginning, so
    // files named after it with something appended count too. CreateDatabase deletes by this test,
    // so widening it widens what the clean-up removes.
    return name == db::kLocalLockFile || name.startsWith(db::kLocalDatabaseFile);
}

} // namespace

TCountryTaxes CountryTaxRows(const TDbase& c)
{
    const auto& presets = countryPresets();
    const CountryPreset& others = presets.back();
    const CountryPreset* preset = &others;
    // The general preset's empty list matches nothing, so a country that is not listed keeps the
    // default set above. No country stands in two presets, so running on after a match changes
    // nothing.
    for (const CountryPreset& p : presets)
        if (p.countries.contains(c.Country))
            preset = &p;
    TCountryTaxes out;
    out.Tax = taxRows(preset->tax, c.Tax1Acronym, c.TaxRate);
    // A Singapore company with two taxes gets its seven own rows in Tax and the general rows 1, 20
    // and 3 in Tax2. With another tax type Tax2 stays empty.
    if (c.TaxTypeID == 2) {
        // The company's default second taxes are rows 1 and 20 whatever the country, so a
        // country without second-tax rows of its own gets the general ones.
        const auto& lines = preset->tax2.empty() ? others.tax2 : preset->tax2;
        out.Tax2 = taxRows(lines, c.Tax2Acronym, c.Tax2Rate);
    }
    return out;
}

// --- TNewDatabase ------------------------------------------------------------------------------

TNewDatabase::TNewDatabase(TdmodMain2& module, ui::Prompt& prompt, IMainServices& services)
    : module_(module)
    , prompt_(prompt)
    , services_(services)
{}

// Calling an empty std::function would throw, hence the test. The hook runs synchronously between
// the writes, while the transaction is still open.
void TNewDatabase::step(const QString& name)
{
    if (AfterStep)
        AfterStep(name);
}

// Success is the only way to a return value, which is true; a failure leaves as an exception, so
// callers have to catch rather than test the result.
bool TNewDatabase::CreateDatabase(const TDbase& connection, const TUser& owner)
{
    const ui::WaitCursor cursor;
    services_.ShowPleaseWait(QStringLiteral("Creating new database. This may take a moment..."));
    const auto hide = qScopeGuard([this] { services_.HidePleaseWait(); });

    module_.ConfigureSession(connection);
    db::Session& s = module_.dbMainSession();
    // Files of the local database that were there before; the others go again on failure.
    QStringList before;
    // Listed before the session is opened, because opening may already create files. Taken later,
    // the list would contain the new files and the clean-up would leave them behind.
    if (!connection.IsRemote)
        before = QDir(connection.DataPath).entryList(QDir::Files | QDir::Hidden);
    try {
        s.open(SessionParams(connection));
        // Checked before anything is written. If the folder already held a database, its files are
        // listed in `before`, so the clean-up after this refusal leaves them in place.
        if (!s.tableNames().isEmpty())
            fail(connection.IsRemote
                     ? QStringLiteral("Remote Database is not empty. Check that there are no data "
                                      "files in the remote database")
                     : QStringLiteral("Cannot create. Folder %1 is not empty.")
                           .arg(connection.DataPath));
        // Declared inside the try block, so on an exception it is destroyed before the catch block
        // starts to close the session.
        db::Transaction tx(s);
        s.runSchemaScript(companySchemaScript());
        step(QStringLiteral("schema"));
        insertSeedRows();
        step(QStringLiteral("seed"));
        InitNewDatabase(connection, owner);
        // The structure version goes last: a database without it is not taken for a finished one.
        s.setUserVersion(QStringLiteral("ZolvoDBInfo"),
                         {TdmodMain2::kDatabaseMajor, TdmodMain2::kDatabaseMinor});
        tx.commit();
        // Still inside the try: an error while closing counts as a failed creation as well, and
        // the new local files are removed.
        module_.CloseDatabase();
    } catch (...) {
        // Nothing of the new database is worth keeping; the original error is the one to report.
        try {
            // An exception escaping from here would replace the one being handled and skip the
            // rest of the clean-up, so it is swallowed.
            module_.CloseDatabase();
        } catch (...) {
        }
        // Done even when CloseDatabase threw, and before the files are deleted, since Windows
        // generally refuses to delete a file that is still open.
        s.close();
        if (!connection.IsRemote) {
            QDir dir(connection.DataPath);
            // A file must pass both tests to be deleted: it belongs to the database and was not
            // there before. A notes.txt in the folder fails the first test, an older database file
            // the second. The listing is complete before the first removal, so deleting does not
            // disturb the loop.
            for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden))
                if (isLocalDatabaseFile(f) && !before.contains(f))
                    dir.remove(f);
        }
        prompt_.error(kCreateDatabaseFailed);
        throw;
    }
    return true;
}

void TNewDatabase::insertSeedRows()
{
    InsertSeedRows(module_.dbMainSession());
}

// Expects the schema and the seed rows to be in place. Rows of DocTypes, DocHdrFtrSpec and
// DocBodySpec are only updated here, so a missing one is not created, while those of Tax, User,
// Company and GLAccounts are inserted.
void TNewDatabase::InitNewDatabase(const TDbase& c, const TUser& owner)
{
    db::Session& s = module_.dbMainSession();
    services_.ShowPleaseWait(QStringLiteral("Initializing New DB. Please Wait..."));
    const auto hide = qScopeGuard([this] { services_.HidePleaseWait(); });
    db::Transaction tx(s);

    // Taxes. The identifiers are given, so the tables' own counters are not drawn on.
    const TCountryTaxes taxes = CountryTaxRows(c);
    // A table name cannot be bound as a parameter, so it goes into the text as a quoted
    // identifier, while the values are bound. An empty list, as Tax2 has with a single tax,
    // inserts nothing.
    const auto insertTaxes = [&s](const QString& table, const std::vector<TTaxRow>& rows) {
        for (const TTaxRow& r : rows)
            s.execute(QStringLiteral("INSERT INTO %1 (\"ID\", \"TaxType\", \"TaxCode\", "
                                     "\"Description\", \"TaxRate\") VALUES (?, ?, ?, ?, ?)")
                          .arg(db::quoteIdentifier(table)),
                      {r.ID, r.TaxType, r.TaxCode, r.Description, r.TaxRate});
    };
    insertTaxes(QStringLiteral("Tax"), taxes.Tax);
    insertTaxes(QStringLiteral("Tax2"), taxes.Tax2);
    step(QStringLiteral("taxes"));

    // The owner, with every permission at Full; the engine numbers the row.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    // Names and values are built side by side and must agree in order and number: nine fixed
    // columns here, nine values below, then one of each for every permission column.
    QStringList columns = {QStringLiteral("UserName"),      QStringLiteral("FirstName"),
                           QStringLiteral("LastName"),      QStringLiteral("Password"),
                           QStringLiteral("Administrator"), QStringLiteral("CreatedBy"),
                           QStringLiteral("LastEditedBy"),  QStringLiteral("Created"),
                           QStringLiteral("LastEdited")};
    db::Params values{
        owner.UserName, owner.FirstName, owner.LastName, credentials::HashPassword(owner.Password),
        true,           owner.UserName,  owner.UserName, today,
        today};
    // Permission columns are found by their prefix in the table definition, so one added to the
    // schema gets Full for the owner without a change here.
    for (const db::ColumnDef& col : s.tableDef(QStringLiteral("User"))->columns)
        if (col.name.startsWith(QLatin1String("pid"), Qt::CaseInsensitive)) {
            columns << col.name;
            values.add(PermissionStoredValue(dpmFull));
        }
    QStringList quoted;
    for (const QString& col : columns)
        quoted << db::quoteIdentifier(col);
    // One question mark per column: nine fixed and two permission columns would give eleven. Both
    // texts go into a single arg call, which replaces the markers in one pass, so a percent sign
    // in a column name is not taken for a marker.
    s.execute(QStringLiteral("INSERT INTO \"User\" (%1) VALUES (%2)")
                  .arg(quoted.join(QStringLiteral(", ")),
                       QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
              values);
    step(QStringLiteral("owner"));

    // The fixed numbers point at rows made in this function: taxes 1 and 20, and the accounts
    // 5500, 6010 and 3500 that are inserted further down. Renumbering a preset or an account means
    // changing them here too. The second-tax defaults are written even when CountryTaxRows
    // returned no Tax2 rows.
    s.execute(
        QStringLiteral(
            "INSERT INTO \"Company\" (\"Name\", \"BasedIn\", \"State\", \"TaxRegistrationNo\", "
            "\"TaxInclusive\", \"DefaultSalesTaxID\", \"DefaultPurcTaxID\", \"DefaultSalesAC\", "
            "\"DefaultPurcAC\", \"DefaultRcptAc\", \"DefaultPymtAC\", \"TaxTypeID\", "
            "\"DefaultSalesTax2ID\", \"DefaultPurcTax2ID\", \"Tax1Acronym\", \"Tax2Acronym\", "
            "\"TaxOnFirst\", \"BaseCurrCode\", \"BaseCurrSym\", \"CompanyID\", \"DateFormat\") "
            "VALUES (?, ?, ?, ?, ?, 1, 20, 5500, 6010, 3500, 3500, ?, 1, 20, ?, ?, ?, ?, ?, ?, ?)"),
        {c.Name, c.Country, c.StateProvince, c.TaxRegNo, false, c.TaxTypeID, c.Tax1Acronym,
         c.Tax2Acronym, c.TaxOnFirst, c.CurrencyCode, c.CurrencySymbol, NewRecordID(),
         c.DateFormat});
    step(QStringLiteral("company"));

    struct Account {
        int id;
        const char* name;
        int finRep;
    };
    // The same twelve accounts go into each new company, whatever its country or business type.
    // The Company row above refers to 3500, 5500 and 6010, so these must stay.
    static const Account accounts[] = {
        {3200, "Trade Debtors", 430},
        {3300, "Other Debtors", 440},
        {3420, "Contra Account", 440},
        {3450, "Cash On Hand", 450},
        {3500, "Bank - 1", 460},
        {3600, "Proprietor/ Partners/ Directors Account", 470},
        {4500, "Goods & Services Tax", 480},
        {5500, "Revenue - Sales", 710},
        {5600, "Revenue - Others", 710},
        {6010, "Cost-Purchases", 720},
        {7100, "Bad Debts Written-off", 740},
        {7200, "Bank Charges", 740},
    };
    // Taken once, so that all accounts carry the same time; the owner's row has midnight of the
    // day instead.
    const QDateTime now = QDateTime::currentDateTime();
    for (const Account& a : accounts)
        s.execute(
            QStringLiteral("INSERT INTO \"GLAccounts\" (\"ID\", \"Name\", \"FinRepID\", "
                           "\"CreatedBy\", \"LastEditedBy\", \"Created\", \"LastEdited\") "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {a.id, QString::fromUtf8(a.name), a.finRep, owner.UserName, owner.UserName, now, now});
    step(QStringLiteral("accounts"));

    // An ID that is not in DocTypes changes nothing and raises no error, as the number of updated
    // rows is not looked at.
    const auto renameType = [&s](int id, const QString& name) {
        s.execute(QStringLiteral("UPDATE \"DocTypes\" SET \"Name\" = ? WHERE \"ID\" = ?"),
                  {name, id});
    };
    if (c.TaxTypeID > 0)
        renameType(1, QStringLiteral("Tax Invoice"));
    // Trimmed and upper-cased, so "Canada" and " canada" both count here, whereas CountryTaxRows
    // compares the text as it is.
    const QString country = c.Country.trimmed().toUpper();
    if (country == QLatin1String("USA") || country == QLatin1String("CANADA"))
        renameType(5, QStringLiteral("Estimate"));
    step(QStringLiteral("documents"));

    // Without tax names the layouts keep every caption of the seed rows.
    if (!c.Tax1Acronym.isEmpty() || !c.Tax2Acronym.isEmpty()) {
        // Has no WHERE, so all layouts get the same captions. With "GST" as the first name and an
        // empty second one they become "Total GST" and "Total ".
        s.execute(
            QStringLiteral("UPDATE \"DocHdrFtrSpec\" SET \"FTotTax\" = ?, \"FTotTax2\" = ?"),
            {QStringLiteral("Total ") + c.Tax1Acronym, QStringLiteral("Total ") + c.Tax2Acronym});
        if (c.TaxTypeID == 0)
            s.execute(QStringLiteral("UPDATE \"DocHdrFtrSpec\" SET \"FTotAftTax\" = ?"),
                      {QStringLiteral("Total")});
        if (c.BusinessType == 0) {
            // A service business ships nothing and sells no stock items.
            s.execute(QStringLiteral("UPDATE \"DocHdrFtrSpec\" SET \"HShowShipToAddr\" = ?"),
                      {false});
            s.execute(QStringLiteral("UPDATE \"DocBodySpec\" SET \"Enable\" = ? WHERE \"ID\" = ?"),
                      {false, 20});
        }
    }
    step(QStringLiteral("captions"));

    // The seeded terms name the company by a placeholder; the sales documents' terms say whose
    // the goods stay and to whom cheques are written, so they get the name the wizard took.
    const db::Result terms = s.select(
        QStringLiteral("SELECT \"ID\", \"TermsNConditions\" FROM \"DocTypes\" ORDER BY \"ID\""));
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const QString before = terms.value(i, QStringLiteral("TermsNConditions")).toString();
        QString after = before;
        // For a company "Corner Shop" the capital placeholder becomes "CORNER SHOP" and the mixed
        // one "Corner Shop". Both searches are case-sensitive, and the second has small letters,
        // so it cannot match inside the upper-cased name just put in.
        after.replace(QStringLiteral("NEW COMPANY NAME"), c.Name.toUpper());
        after.replace(QStringLiteral("New Company Name"), c.Name);
        if (after != before)
            s.execute(
                QStringLiteral("UPDATE \"DocTypes\" SET \"TermsNConditions\" = ? WHERE \"ID\" = ?"),
                {after, terms.value(i, QStringLiteral("ID"))});
    }

    // Settings hold shorter texts than the company row (a name of 60 characters, a setting
    // of 30): cut as the settings' own field objects do.
    const qsizetype settingSize =
        s.tableDef(QStringLiteral("Data"))->column(QStringLiteral("StringValue"))->size;
    // Tries the update first and inserts only when no row had that name, so a seeded setting is
    // overwritten rather than doubled. A column size of 0 or less means no limit, and the text is
    // stored whole.
    const auto writeSetting = [&s, settingSize](const QString& name, const QString& text) {
        const QString value = settingSize > 0 ? db::leftCharacters(text, settingSize) : text;
        if (s.execute(
                QStringLiteral("UPDATE \"Data\" SET \"StringValue\" = ? WHERE \"VarName\" = ?"),
                {value, name}) == 0)
            s.execute(QStringLiteral("INSERT INTO \"Data\" (\"VarName\", \"StringValue\") "
                                     "VALUES (?, ?)"),
                      {name, value});
    };
    writeSetting(QStringLiteral("CompanyName"), c.Name);
    writeSetting(QStringLiteral("App_Curr_Str"), c.CurrencySymbol);
    step(QStringLiteral("settings"));
    // The last step's hook has already run, so an exception from it still prevents this commit.
    // Under CreateDatabase the rows also need the outer commit, which follows the version mark.
    tx.commit();
}

// --- remote test -------------------------------------------------------------------------------

TRemoteTestResult TestRemoteConnection(const TDbase& connection)
{
    const ui::WaitCursor cursor;
    db::Session probe(QStringLiteral("dbTestSession"));
    TRemoteTestResult result;
    try {
        probe.open(SessionParams(connection));
        result.Connected = probe.isOpen();
        // Inside the try as well, so an engine error while listing the tables gets the same
        // translation as one while connecting.
        result.TableCount = static_cast<int>(probe.tableNames().size());
    } catch (const db::EngineError& e) {
        const QString address = connection.HostAddress;
        // The three translated errors keep their number and detail and change only the text, so a
        // caller can still tell the causes apart.
        switch (e.errorNumber()) {
        case db::err::CannotConnect:
            throw db::EngineError(
                e.errorNumber(),
                QStringLiteral("Cannot connect to remote server at \"%1\". Check your IP Adress "
                               "and Port. Or check that the server is running at this specified "
                               "IP Address and Port")
                    .arg(address),
                e.detail());
        case db::err::LoginRefused:
            throw db::EngineError(
                e.errorNumber(),
                QStringLiteral("Cannot connect to remote server at \"%1\". Invalid username or "
                               "password")
                    .arg(address),
                e.detail());
        case db::err::DatabaseNotFound:
            throw db::EngineError(
                e.errorNumber(),
                QStringLiteral("The database \"%1\" does not exist on the database server at "
                               "\"%2\"")
                    .arg(connection.RemoteDatabase, address),
                e.detail());
        default:
            throw;
        }
    }
    // Reached only on success; after an exception the local session is closed out by its
    // destruction instead.
    probe.close();
    return result;
}

// Decides on the table count alone, by the same rule as CreateDatabase: a single table is enough
// to make the database unusable for a new company.
QString RemoteTestMessage(const TRemoteTestResult& result)
{
    if (result.TableCount > 0)
        return QStringLiteral("Remote Database is not empty. Check that there are no data files in "
                              "the remote database");
    return QStringLiteral("Successfully connected to the Database");
}
