// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A new company database on both engines: its seed rows, the country's taxes and captions, the
// owner's login, values stored exactly, nothing left after a failure, and the server probe.
#include <QDir>
#include <QLocale>
#include <QScopeGuard>
#include <QTest>

#include "app/UNewDatabase.h"
#include "company/UCredentials.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "tests/support/CompanyFixture.h"

using testsupport::CompanyFixture;

namespace {

// The space and the single quotes are deliberate test data: a password pasted unescaped into an
// SQL text literal would end that literal early. ownerLogsIn types the same constant at the login,
// so creation and login must agree on the exact text.
const QString kPassword = QStringLiteral("s3cret 'pw'");

// The account passed to CreateDatabase in this suite. ownerLogsIn reads the user name and first
// name back after a login, so changing a value here means changing the expectations there.
TUser owner()
{
    TUser u;
    u.UserName = QStringLiteral("Boss");
    u.Password = kPassword;
    u.FirstName = QStringLiteral("Ann");
    u.LastName = QStringLiteral("Owner");
    return u;
}

// The wizard's answers for a trading company in the USA with one tax.
TDbase answers(const CompanyFixture& f)
{
    // Starting from the fixture's connection keeps the new company pointed at the fixture's own
    // database; the lines below add the company answers on top. Tax2Rate is not set here, so a
    // test that wants a second tax has to fill it in.
    TDbase c = f.connection();
    c.Name = QStringLiteral("New Co");
    c.Country = QStringLiteral("USA");
    c.StateProvince = QStringLiteral("NEW YORK");
    c.BusinessType = 1;
    c.TaxTypeID = 1;
    c.TaxRate = 8.875;
    c.Tax1Acronym = QStringLiteral("Tax");
    c.Tax2Acronym = QStringLiteral("Tax2");
    c.CurrencySymbol = QStringLiteral("$");
    c.CurrencyCode = QStringLiteral("USD");
    c.DateFormat = QStringLiteral("mm/dd/yyyy");
    return c;
}

// Passing false gives a fixture whose database has no tables, which CreateDatabase requires. An
// invalid fixture comes back as a null pointer instead of a failed check, because QVERIFY returns
// only from the function it stands in. Callers therefore verify the pointer themselves before
// using it.
std::unique_ptr<CompanyFixture> emptyCompany()
{
    auto f = std::make_unique<CompanyFixture>(false);
    return f->isValid() ? std::move(f) : nullptr;
}

// Runs the whole creation with the standard owner. The maker object lives for this one call, so a
// test that needs its AfterStep hook or a second attempt has to build its own, as
// failureLeavesNothing does. An EngineError passes straight through to the caller.
void create(CompanyFixture& f, const TDbase& c)
{
    TNewDatabase(*f.module, f.prompt, f.services).CreateDatabase(c, owner());
}

// Flattens a tax table to one string per row, in the form ID|TaxType|TaxCode|Description|TaxRate,
// so that a whole table compares as one list. "1|S|ST|GST|5" is row 1 with a rate of 5. Sorting by
// ID makes the order the same on both engines.
QStringList taxRows(db::Session& s, const QString& table)
{
    QStringList out;
    const db::Result r =
        s.select(QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"ID\"").arg(table));
    // The rate goes through a double and QString::number, which ignores the default locale and
    // drops trailing zeros: 5.0 becomes "5" and 8.875 stays "8.875". The expected strings must be
    // written in that form. The five-argument arg() replaces its markers in one pass, so a percent
    // sign inside a description is left alone.
    for (std::size_t i = 0; i < r.size(); ++i)
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(r.value(i, "ID").toString(), r.value(i, "TaxType").toString(),
                        r.value(i, "TaxCode").toString(), r.value(i, "Description").toString(),
                        QString::number(r.value(i, "TaxRate").toDouble()));
    return out;
}

// Applies the server requirement only when the suite runs against Postgres; SQLite runs go
// straight on. It expands to a bare if, so write it as a statement of its own and never put an
// else after it. Tests that use made_ place it before the first access, because initTestCase
// leaves that pointer null when no server address is set.
#define REQUIRE_BACKEND()                                                                          \
    if (testsupport::backend() == testsupport::Backend::Postgres)                                  \
    ZOLVO_REQUIRE_SERVER()

} // namespace

// Qt Test runs initTestCase first and then the other private slots, feeding each test the rows of
// the slot with the same name plus "_data". The tests that only read share made_; those that vary
// the answers, break the creation or log in build a fixture of their own, so they can't disturb
// the shared one.
class TestNewDatabase : public QObject {
    Q_OBJECT

    std::unique_ptr<CompanyFixture> made_; // one standard new database, read by several tests

private slots:
    void initTestCase()
    {
        // Without a server address there is nothing to connect to. Returning early, instead of
        // failing, matters because a failure in initTestCase stops Qt Test from running the
        // remaining tests.
        if (testsupport::backend() == testsupport::Backend::Postgres &&
            testsupport::serverAddress().host.isEmpty())
            return;
        made_ = emptyCompany();
        QVERIFY(made_);
        // The shared database is made from the unchanged answers: USA, one tax, company name "New
        // Co". The expected values in seedRowCounts and seedValues depend on exactly these.
        create(*made_, answers(*made_));
    }

    void seedRowCounts_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");
        // Counts for the standard answers. Tax has 3 rows from the USA preset, and Tax2 has none
        // because TaxTypeID is 1. The 0 entries prove that the table exists and is empty, since
        // counting a missing table would be an error.
        const std::pair<const char*, int> counts[] = {
            {"Counter", 3},        {"Data", 7},
            {"DocSNoCounter", 12}, {"UnitMeasure", 5},
            {"EmailBody", 1},      {"DocHdrFtrSpec", 1},
            {"DocBodySpec", 12},   {"DocTypes", 12},
            {"DocTemplates", 11},  {"MailBoxCannedMes", 4},
            {"RptMain", 14},       {"RptDetail", 71},
            {"Company", 1},        {"User", 1},
            {"GLAccounts", 12},    {"Tax", 3},
            {"Tax2", 0},           {"DocMain", 0},
            {"Recipient", 0},      {"InvtList", 0},
            {"ZolvoDBInfo", 0}};
        for (const auto& [table, rows] : counts)
            QTest::newRow(table) << QString::fromLatin1(table) << rows;
    }
    void seedRowCounts()
    {
        QFETCH(QString, table);
        QFETCH(int, rows);
        REQUIRE_BACKEND();
        // The session comes from the fixture's database and not from the module, because the
        // module is not connected after a creation.
        auto s = made_->database.openSession();
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt(),
                 rows);
    }

    void structureVersion()
    {
        REQUIRE_BACKEND();
        auto s = made_->database.openSession();
        // The same total is expected after the retry in failureLeavesNothing, so a table added to
        // the schema changes both places.
        QCOMPARE(s->tableNames().size(), 41);
        // The version is read under the name of ZolvoDBInfo although seedRowCounts expects that
        // table to hold no rows, so it can't be found by counting or selecting there. The extra
        // parentheses keep the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(s->userVersion(QStringLiteral("ZolvoDBInfo")), (db::TableVersion{13, 0}));
        // Creating a database does not open it: the module must end up disconnected, and
        // ownerLogsIn has to call OpenDatabase itself.
        QVERIFY(!made_->module->IsConnected());
    }

    // Values of the kinds that the engines store differently: booleans, nulls, time stamps,
    // line breaks, numbers in text and integer columns.
    void seedValues_data()
    {
        QTest::addColumn<QString>("sql");
        // The type held by the variant selects the comparison in seedValues, so an integer, a bool
        // and a text are not interchangeable here. An empty QVariant() stands for an SQL NULL.
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("bool true")
            << "SELECT \"HShowShipToAddr\" FROM \"DocHdrFtrSpec\"" << QVariant(true);
        QTest::newRow("bool false")
            << "SELECT \"Enable\" FROM \"DocBodySpec\" WHERE \"ID\" = 72" << QVariant(false);
        QTest::newRow("null flag")
            << "SELECT \"LinkedToInvt\" FROM \"DocTypes\" WHERE \"ID\" = 11" << QVariant();
        // Double quotes mark identifiers, so the last condition compares the Code column with the
        // Prefix column. DocTypes has 12 rows in total, and a count of 12 therefore means that no
        // row breaks any of the conditions.
        QTest::newRow("fixed column") << "SELECT count(*) FROM \"DocTypes\" WHERE \"Counter\" = "
                                         "1000 AND \"IsCustom\" = FALSE "
                                         "AND \"LayoutType\" = 0 AND \"Code\" = \"Prefix\""
                                      << QVariant(12);
        QTest::newRow("text setting") << "SELECT \"StringValue\" FROM \"Data\" WHERE \"VarName\" = "
                                         "'DB_STR_VER'"
                                      << QVariant("6");
        QTest::newRow("integer setting")
            << "SELECT \"IntegerValue\" FROM \"Data\" WHERE \"VarName\" = 'DB_RPT_VER'"
            << QVariant(3);
        QTest::newRow("null setting")
            << "SELECT \"StringValue\" FROM \"Data\" WHERE \"VarName\" = 'NoDocsUpgrd'"
            << QVariant();
        // A QDateTime built from a date and a time is local time. The stored stamp must come back
        // as local midnight; a value read as UTC would differ by the zone's offset.
        QTest::newRow("template time")
            << "SELECT \"Created\" FROM \"DocTemplates\" WHERE \"MainID\" = 7"
            << QVariant(QDateTime(QDate(2013, 1, 4), QTime(0, 0)));
        QTest::newRow("template id") << "SELECT \"ID\" FROM \"DocTemplates\" WHERE \"MainID\" = 10"
                                     << QVariant("1301043C1JTE");
        // The %...% markers must still be in the stored text, because creation does not fill them
        // in. The line breaks have to survive as \r\n pairs on both engines.
        QTest::newRow("mail body")
            << "SELECT \"EmailBodyPlain\" FROM \"DocTypes\" WHERE \"ID\" = 3"
            << QVariant("To : %CustomerName%,\r\n\r\nWe attach our %DocName% : %DocNumber% for "
                        "your kind attention. Please feel free to contact us should you have any "
                        "queries or concerns.\r\n\r\nThank you.");
        QTest::newRow("no mail body")
            << "SELECT \"EmailBodyHTML\" FROM \"DocTypes\" WHERE \"ID\" = 50" << QVariant();
        QTest::newRow("job sheet plain")
            << "SELECT \"PlainText\" FROM \"MailBoxCannedMes\" WHERE \"ID\" = '130125HSAHAK'"
            << QVariant("To : %RecipientName% ,\r\n\r\nWe attach our Job Sheet %JobNo% for your "
                        "records.\r\n\r\nPlease feel free to contact us should you have any "
                        "questions . \r\n\r\nWith Regards\r\n%OwnCompanyName%");
        QTest::newRow("quote terms")
            << "SELECT \"TermsNConditions\" FROM \"DocTypes\" WHERE \"ID\" = 5"
            << QVariant("TERMS & CONDITIONS\r\n1. This Quote is valid for 30 days only from the "
                        "quotation date above");
        // Here creation does put in the company's name, and in two forms: as entered inside the
        // quotation marks ("New Co") and in capitals for the cheque payee ("NEW CO").
        QTest::newRow("sales terms name the company")
            << "SELECT \"TermsNConditions\" FROM \"DocTypes\" WHERE \"ID\" = 2"
            << QVariant("TERMS & CONDITIONS\r\n1. Unpaid accounts beyond the agreed credit terms "
                        "may incur interest charges at the prevailing lending rates.\r\n\r\n2. "
                        "Any goods delivered remain the property of \"New Co\" until full "
                        "payment has been received.\r\n\r\n3. Please make cheque payments "
                        "payable to : NEW CO .");
        // RptDetail has 71 rows, so a count of 71 makes this a rule for the whole table: a default
        // report, an existing RptMain parent, a .zrl file and a description of 20 to 240
        // characters. A new report has to meet it and raises the number here, in the next row and
        // in seedRowCounts.
        QTest::newRow("default reports")
            << "SELECT count(*) FROM \"RptDetail\" WHERE \"IsDefaultRpt\" = TRUE AND \"MainID\" IN "
               "(SELECT \"ID\" FROM \"RptMain\") AND \"FileName\" LIKE '%.zrl' AND "
               "length(\"Description\") BETWEEN 20 AND 240"
            << QVariant(71);
        QTest::newRow("report files are distinct")
            << "SELECT count(DISTINCT \"FileName\") FROM \"RptDetail\"" << QVariant(71);
        QTest::newRow("statement group")
            << "SELECT \"ReportGroupName\" FROM \"RptMain\" WHERE \"ID\" = 720"
            << QVariant("Customer Statements");
        QTest::newRow("invoice listing")
            << "SELECT \"FileName\" FROM \"RptDetail\" WHERE \"MainID\" = 100 AND \"Name\" = "
               "'01. Invoice Listing'"
            << QVariant("DL-Invoices.zrl");
        QTest::newRow("pie chart file keeps its name")
            << "SELECT \"MainID\" FROM \"RptDetail\" WHERE \"FileName\" = "
               "'SlsChart-ByPeriodBarPie.zrl'"
            << QVariant(500);
        QTest::newRow("drill-down inventory list")
            << "SELECT \"MainID\" FROM \"RptDetail\" WHERE \"Name\" = 'Invt List - Detailed, "
               "Drilldown' AND \"FileName\" = 'InvtList-Detailed-dd.zrl'"
            << QVariant(1100);
        QTest::newRow("no stored layouts")
            << "SELECT count(*) FROM \"RptDetail\" WHERE \"LayoutData\" IS NOT NULL" << QVariant(0);
        // These four reports are seeded even though this company has one tax and its Tax2 table is
        // empty.
        QTest::newRow("tax2 reports")
            << "SELECT count(*) FROM \"RptDetail\" WHERE \"MainID\" = 902" << QVariant(4);
        QTest::newRow("account") << "SELECT \"Name\" FROM \"GLAccounts\" WHERE \"ID\" = 3600"
                                 << QVariant("Proprietor/ Partners/ Directors Account");
        // Each underscore in the pattern stands for one character, so the test sets a minimum
        // length for the ID without knowing its value. The default purchase entry for the second
        // tax is 20 even here, where Tax2 has no rows.
        QTest::newRow("company id")
            << "SELECT count(*) FROM \"Company\" WHERE \"CompanyID\" LIKE '______%' AND "
               "\"DefaultPurcTax2ID\" = 20 AND \"DefaultSalesAC\" = 5500"
            << QVariant(1);
    }
    void seedValues()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, expected);
        REQUIRE_BACKEND();
        auto s = made_->database.openSession();
        const QVariant v = s->selectValue(sql);
        // NULL is checked first and ends the test, because the conversions below would turn a NULL
        // into 0, false or an empty text and hide the difference.
        if (!expected.isValid()) {
            QVERIFY2(v.isNull(), qPrintable(v.toString()));
            return;
        }
        // The value is converted to the expected type before comparing, since the engines return
        // different types for the same column: SQLite, for one, has no boolean type of its own.
        // What no branch names, such as "6" or a mail text, is compared as a string.
        if (expected.typeId() == QMetaType::Int)
            QCOMPARE(v.toInt(), expected.toInt());
        else if (expected.typeId() == QMetaType::Bool)
            QCOMPARE(v.toBool(), expected.toBool());
        else if (expected.typeId() == QMetaType::QDateTime)
            QCOMPARE(v.toDateTime(), expected.toDateTime());
        else
            QCOMPARE(v.toString(), expected.toString());
    }

    // Each row is one set of wizard answers followed by the content expected in Tax, in Tax2 and
    // in the captions. An empty tax2 list means that the table must have no rows.
    void countryPresets_data()
    {
        QTest::addColumn<QString>("country");
        // In these rows 0 stands for no tax, 1 for one tax and 2 for two. The value decides
        // whether Tax2 is filled and whether the invoice is called "Invoice" or "Tax Invoice".
        QTest::addColumn<int>("taxType");
        QTest::addColumn<QStringList>("names"); // first and second tax names
        QTest::addColumn<QList<double>>("rates");
        QTest::addColumn<int>("business");
        QTest::addColumn<QStringList>("tax");
        QTest::addColumn<QStringList>("tax2");
        // Invoice and quote names; tax, second tax and after-tax captions; ship-to shown,
        // Product ID column on.
        QTest::addColumn<QStringList>("captions");

        // The entered rates go to the sales row 1 and the purchase row 20, 5 in Tax and 7 in Tax2,
        // while the exempt row 3 stays at 0. The two spaces in "PST  On Purchases" are part of the
        // expected text.
        QTest::newRow("Others, two taxes")
            << "Others" << 2 << QStringList{"GST", "PST"} << QList<double>{5, 7} << 1
            << QStringList{"1|S|ST|GST|5", "3|E|EX|Tax Exempt|0", "20|P|PT|GST On Purchases|5"}
            << QStringList{"1|S|ST|PST|7", "3|E|EX|Tax Exempt|0", "20|P|PT|PST  On Purchases|7"}
            << QStringList{"Tax Invoice",     "Quote", "Total GST", "Total PST",
                           "Total After Tax", "1",     "1"};
        // The USA rows describe the tax as "Sales Tax" instead of by its entered name, which shows
        // up in the captions only. Business type 2 leaves the ship-to address and the Product ID
        // column on, as type 1 does.
        QTest::newRow("USA, two taxes")
            << "USA" << 2 << QStringList{"Tax", "Tax2"} << QList<double>{8.875, 1.5} << 2
            << QStringList{"1|S|ST|Sales Tax|8.875", "3|S|EX|Tax Exempt|0",
                           "20|P|PT|Tax On Purchases|8.875"}
            << QStringList{"1|S|ST|Sales Tax|1.5", "3|P|EX|Tax Exempt|0",
                           "20|P|PT|Tax On Purchases|1.5"}
            << QStringList{"Tax Invoice",     "Estimate", "Total Tax", "Total Tax2",
                           "Total After Tax", "1",        "1"};
        // An untaxed company still gets its four Tax rows, at rate 0, so the default entries have
        // something to refer to. The captions change to "Invoice" and plain "Total", yet the tax
        // names still appear in "Total Tax1" and "Total Tax2".
        QTest::newRow("Canada untaxed")
            << "Canada" << 0 << QStringList{"Tax1", "Tax2"} << QList<double>{0, 0} << 1
            << QStringList{"1|S|S-TX|Tax1|0", "2|S|S-EX|Tax Exempt|0",
                           "20|P|P-TX|Tax1 On Purchases|0", "21|P|P-EX|Tax Exempt|0"}
            << QStringList{}
            << QStringList{"Invoice", "Estimate", "Total Tax1", "Total Tax2", "Total", "1", "1"};
        // Both tables get the same IDs and codes and differ in name and rate: 5 in Tax, 9.975 in
        // Tax2.
        QTest::newRow("Canada, Quebec")
            << "Canada" << 2 << QStringList{"GST", "QST"} << QList<double>{5, 9.975} << 1
            << QStringList{"1|S|S-TX|GST|5", "2|S|S-EX|Tax Exempt|0",
                           "20|P|P-TX|GST On Purchases|5", "21|P|P-EX|Tax Exempt|0"}
            << QStringList{"1|S|S-TX|QST|9.975", "2|S|S-EX|Tax Exempt|0",
                           "20|P|P-TX|QST  On Purchases|9.975", "21|P|P-EX|Tax Exempt|0"}
            << QStringList{"Tax Invoice",     "Estimate", "Total GST", "Total QST",
                           "Total After Tax", "1",        "1"};
        // India's second tax level gets the general second-tax rows that its defaults name.
        QTest::newRow("India, two taxes")
            << "India" << 2 << QStringList{"VAT", "CST"} << QList<double>{12.5, 2} << 1
            << QStringList{"1|S|S-SR|Standard Rate (Sales)|12.5",
                           "2|S|S-RR|Reduced Rate (Sales)|5",
                           "3|S|S-ZR|Zero-Rate (Sales)|0",
                           "20|P|P-SR|Standard Rate (Purc)|12.5",
                           "21|P|P-RR|Reduced Rate (Purc)|5",
                           "22|P|P-ZR|Zero-Rate (Purc)|0"}
            << QStringList{"1|S|ST|CST|2", "3|E|EX|Tax Exempt|0", "20|P|PT|CST  On Purchases|2"}
            << QStringList{"Tax Invoice",     "Quote", "Total VAT", "Total CST",
                           "Total After Tax", "1",     "1"};
        // Business type 0 turns off both the ship-to address and the Product ID column, hence the
        // two "0" entries at the end. Of the seven rows, 1 and 20 take the entered rate of 10 and
        // the others are 0.
        QTest::newRow("Australia, service")
            << "Australia" << 1 << QStringList{"GST", "Tax2"} << QList<double>{10, 0} << 0
            << QStringList{"1|S|S-GST|Taxable Sales (G6)|10",
                           "2|S|S-ES|Export Sales (G2)|0",
                           "3|S|S-GFS|GST-Free Sales (G3)|0",
                           "4|S|S-ITS|Input Taxed Sales (G4)|0",
                           "20|P|P-TP|Taxable Pur. (G17)|10",
                           "21|P|P-NT|Pur.-No GST In Price (G14)|0",
                           "22|P|P-TNA|Tax Not Applicable|0"}
            << QStringList{} << QStringList{"Tax Invoice",     "Quote", "Total GST", "Total Tax2",
                                            "Total After Tax", "0",     "0"};
        QTest::newRow("South Africa")
            << "South Africa" << 1 << QStringList{"VAT", "Tax2"} << QList<double>{14, 0} << 2
            << QStringList{"1|S|O-TS|Taxable Supplies|14",     "2|S|O-ZR|Zero-Rated Supplies|0",
                           "3|S|O-EX|Exempt Supplies|0",       "20|P|I-TP|Taxable Purchases|14",
                           "21|P|I-ZR|Zero-Rated Purchases|0", "22|P|I-EX|Exempt Purchases|0"}
            << QStringList{} << QStringList{"Tax Invoice",     "Quote", "Total VAT", "Total Tax2",
                                            "Total After Tax", "1",     "1"};
        // The entered rate can reach more than one purchase row: 6 appears in row 1 and in rows
        // 20, 21 and 22. The second name is used as typed, so the caption reads "Total TAX2"
        // although Tax2 stays empty.
        QTest::newRow("Malaysia") << "Malaysia" << 1 << QStringList{"GST", "TAX2"}
                                  << QList<double>{6, 0} << 1
                                  << QStringList{"1|S|S-SR|Standard-rated supplies|6",
                                                 "2|S|S-ZRL|Zero-rated local supplies|0",
                                                 "3|S|S-ZRE|Zero-rated export supplies|0",
                                                 "4|S|S-OS|Out-of-scope supplies|0",
                                                 "5|S|S-ES|Exempt supplies|0",
                                                 "20|P|P-TX|Taxable purchases with GST|6",
                                                 "21|P|P-IM|Import of goods with GST|6",
                                                 "22|P|P-BL|GST incurred but not claimable|6",
                                                 "23|P|P-NR|Non GST-registered supplier|0",
                                                 "24|P|P-ZP|Zero-rated purchases|0",
                                                 "25|P|P-EP|Exempt purchases|0",
                                                 "26|P|P-OP|Out-of-scope purchases|0"}
                                  << QStringList{}
                                  << QStringList{
                                         "Tax Invoice",     "Quote", "Total GST", "Total TAX2",
                                         "Total After Tax", "1",     "1"};
        // With empty names the tax captions keep the seeded "Tax" and "Tax 2" instead of becoming
        // "Total" plus a name. The invoice's own name still follows the tax kind: "Tax Invoice"
        // here, "Invoice" in the untaxed row below.
        QTest::newRow("no tax names")
            << "Egypt" << 1 << QStringList{"", ""} << QList<double>{10, 0} << 1
            << QStringList{"1|S|O-SR|Standard Rated|10", "2|S|O-EX|Exempt Supplies|0",
                           "20|P|I-SR|Standard Rated (Purc)|10", "21|P|I-EX|Exempt (Purc)|0"}
            << QStringList{}
            << QStringList{"Tax Invoice", "Quote", "Tax", "Tax 2", "Total After Tax", "1", "1"};
        // Without tax names the seed captions stay, whatever the business and tax kind.
        QTest::newRow("no tax names, untaxed service")
            << "Egypt" << 0 << QStringList{"", ""} << QList<double>{0, 0} << 0
            << QStringList{"1|S|O-SR|Standard Rated|0", "2|S|O-EX|Exempt Supplies|0",
                           "20|P|I-SR|Standard Rated (Purc)|0", "21|P|I-EX|Exempt (Purc)|0"}
            << QStringList{}
            << QStringList{"Invoice", "Quote", "Tax", "Tax 2", "Total After Tax", "1", "1"};
        // The names are compared exactly: another spelling is any other country.
        QTest::newRow("usa in small letters")
            << "usa" << 1 << QStringList{"Tax", "Tax2"} << QList<double>{7, 0} << 1
            << QStringList{"1|S|ST|Tax|7", "3|E|EX|Tax Exempt|0", "20|P|PT|Tax On Purchases|7"}
            << QStringList{}
            << QStringList{"Tax Invoice",     "Estimate", "Total Tax", "Total Tax2",
                           "Total After Tax", "1",        "1"};
    }
    void countryPresets()
    {
        QFETCH(QString, country);
        QFETCH(int, taxType);
        QFETCH(QStringList, names);
        QFETCH(QList<double>, rates);
        QFETCH(int, business);
        QFETCH(QStringList, tax);
        QFETCH(QStringList, tax2);
        QFETCH(QStringList, captions);
        REQUIRE_BACKEND();
        // Each data row needs a new database, because CreateDatabase refuses one that already has
        // tables.
        auto f = emptyCompany();
        QVERIFY(f);
        // The state, currency and date format stay those of the USA answers in each row, so the
        // differences between the results come from the fields set below.
        TDbase c = answers(*f);
        c.Country = country;
        c.TaxTypeID = static_cast<qint16>(taxType);
        c.Tax1Acronym = names.at(0);
        c.Tax2Acronym = names.at(1);
        c.TaxRate = rates.at(0);
        c.Tax2Rate = rates.at(1);
        c.BusinessType = static_cast<quint8>(business);
        create(*f, c);

        auto s = f->database.openSession();
        // Whole lists are compared, so an extra, missing or altered row fails as well as a wrong
        // rate.
        QCOMPARE(taxRows(*s, QStringLiteral("Tax")), tax);
        QCOMPARE(taxRows(*s, QStringLiteral("Tax2")), tax2);
        const auto text = [&](const char* sql) { return s->selectValue(sql).toString(); };
        // Turns a flag into "1" or "0" so that it fits in the same string list as the captions and
        // reads alike on both engines.
        const auto flag = [&](const char* sql) {
            return s->selectValue(sql).toBool() ? QStringLiteral("1") : QStringLiteral("0");
        };
        // The order must match the captions column: invoice name (document type 1), quote name
        // (5), the two tax totals, the total after tax, then the ship-to flag and the column with
        // ID 20.
        const QStringList actual = {
            text("SELECT \"Name\" FROM \"DocTypes\" WHERE \"ID\" = 1"),
            text("SELECT \"Name\" FROM \"DocTypes\" WHERE \"ID\" = 5"),
            text("SELECT \"FTotTax\" FROM \"DocHdrFtrSpec\""),
            text("SELECT \"FTotTax2\" FROM \"DocHdrFtrSpec\""),
            text("SELECT \"FTotAftTax\" FROM \"DocHdrFtrSpec\""),
            flag("SELECT \"HShowShipToAddr\" FROM \"DocHdrFtrSpec\""),
            flag("SELECT \"Enable\" FROM \"DocBodySpec\" WHERE \"ID\" = 20")};
        // The quote's name does not follow the exact spelling as the tax rows do: "usa" gets the
        // general tax rows, as "Others" does, but still "Estimate" as in the USA.
        QCOMPARE(actual, captions);
        QCOMPARE(s->selectValue("SELECT \"TaxTypeID\" FROM \"Company\"").toInt(), taxType);
    }

    void valuesStoredExactly()
    {
        REQUIRE_BACKEND();
        // A default-constructed QLocale is a copy of the current default, so it has to be taken
        // before the next line replaces it.
        const QLocale before;
        // German writes 7.5 as "7,5". A rate formatted with the default locale on its way into an
        // SQL statement would be malformed or become two values.
        QLocale::setDefault(QLocale::German);
        // A failed check returns from the middle of the function. The guard restores the locale
        // even then, so later tests do not run under the German one.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        auto f = emptyCompany();
        QVERIFY(f);
        TDbase c = answers(*f);
        // Combines a single quote, double quotes, a semicolon, a comment mark and a letter outside
        // ASCII. At 25 characters it is still short enough for the 30-character setting, so it can
        // be expected there unshortened.
        c.Name = QStringLiteral("O'Brien & Söhne; \"Ltd\" --");
        c.Country = QStringLiteral("Others");
        c.TaxRate = 7.5;
        // As part of a statement this text would close the literal and drop the table; as a value
        // it must come back unchanged, which the reads below check.
        c.TaxRegNo = QStringLiteral("'); DROP TABLE \"Company\"; --");
        create(*f, c);

        // Confirms that the German locale was still in force after the creation; otherwise the
        // rate checks below would prove nothing.
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
        auto s = f->database.openSession();
        QCOMPARE(s->selectValue("SELECT \"Name\" FROM \"Company\"").toString(), c.Name);
        QCOMPARE(s->selectValue("SELECT \"TaxRegistrationNo\" FROM \"Company\"").toString(),
                 c.TaxRegNo);
        QCOMPARE(s->selectValue("SELECT \"StringValue\" FROM \"Data\" WHERE \"VarName\" = "
                                "'CompanyName'")
                     .toString(),
                 c.Name);
        // The name also gets into the seeded terms by text replacement, where its own quotation
        // marks must neither end the text nor be doubled.
        QVERIFY(s->selectValue("SELECT \"TermsNConditions\" FROM \"DocTypes\" WHERE \"ID\" = 1")
                    .toString()
                    .contains(QStringLiteral("property of \"%1\" until").arg(c.Name)));
        QCOMPARE(s->selectValue("SELECT \"TaxRate\" FROM \"Tax\" WHERE \"ID\" = 1").toDouble(),
                 7.5);
        // The comparison is made by the engine, so the rate must be stored as a number equal to
        // 7.5. Two rows match, sales row 1 and purchase row 20; the exempt row has 0.
        QCOMPARE(s->selectValue("SELECT count(*) FROM \"Tax\" WHERE \"TaxRate\" = 7.5").toInt(), 2);
    }

    // The company row holds 60 characters, the settings 30: the whole name makes the database
    // and the setting keeps as much of it as fits, whole characters only.
    void longCompanyNameCreatesTheDatabase()
    {
        REQUIRE_BACKEND();
        auto f = emptyCompany();
        QVERIFY(f);
        TDbase c = answers(*f);
        // 29 + 1 + 30 makes 60 characters, the limit of the company row, but 61 QString units,
        // because the emoji takes two. It stands as the 30th character, so cutting the setting at
        // 30 units would keep half of it; the expected result has 29 letters and the whole emoji.
        c.Name = QString(29, 'N') + QStringLiteral("😀") + QString(30, 'm');
        create(*f, c);
        auto s = f->database.openSession();
        QCOMPARE(s->selectValue("SELECT \"Name\" FROM \"Company\"").toString(), c.Name);
        QCOMPARE(s->selectValue("SELECT \"StringValue\" FROM \"Data\" WHERE \"VarName\" = "
                                "'CompanyName'")
                     .toString(),
                 QString(29, 'N') + QStringLiteral("😀"));
    }

    void ownerLogsIn()
    {
        REQUIRE_BACKEND();
        auto f = emptyCompany();
        QVERIFY(f);
        const TDbase c = answers(*f);
        create(*f, c);

        // Both answers are given before OpenDatabase asks for them: first a wrong password, then
        // the right one. The attempts list below shows that the login was asked twice, numbered 1
        // and 2.
        f->services.login(QStringLiteral("boss"), QStringLiteral("wrong"));
        f->services.login(QStringLiteral("Boss"), kPassword);
        QVERIFY(f->module->OpenDatabase(c));
        // The owner's ID is 2, although the check below finds that this is the only row in the
        // User table.
        QCOMPARE(f->module->CurrentUser.UserID, 2);
        QCOMPARE(f->module->CurrentUser.FirstName, QStringLiteral("Ann"));
        QCOMPARE(f->services.attempts, (QList<int>{1, 2}));
        QCOMPARE(f->module->CurrentCompany.CompanyName, QStringLiteral("New Co"));
        QCOMPARE(f->module->RegionalTerms.QuoteWord, QStringLiteral("Estimate"));

        const db::Result r = f->module->dbMainSession().select("SELECT * FROM \"User\"");
        QCOMPARE(r.size(), std::size_t(1));
        QVERIFY(r.value(0, "Administrator").toBool());
        // The stored password must be in hashed form, so it can't be compared with kPassword
        // directly; the successful login above is what proves that it matches.
        QVERIFY(credentials::IsPasswordHash(r.value(0, "Password").toString()));
        QCOMPARE(r.value(0, "CreatedBy").toString(), QStringLiteral("Boss"));
        int permissions = 0;
        // The permission columns are found by their name prefix, without regard to case, instead
        // of being listed. The count after the loop guards against the prefix matching nothing,
        // which would let the loop pass without checking a value.
        for (const db::ResultColumn& col : r.columns)
            if (col.name.startsWith(QLatin1String("pid"), Qt::CaseInsensitive)) {
                ++permissions;
                QCOMPARE(r.value(0, col.name).toInt(), 50);
            }
        QCOMPARE(permissions, 32);
        QCOMPARE(f->module->UserPermission(QStringLiteral("PidUsers")), dpmFull);
    }

    void failureLeavesNothing_data()
    {
        QTest::addColumn<QString>("failingStep");
        // The names must equal those that CreateDatabase passes to AfterStep. A name that is never
        // reported would throw nothing, and the test would fail at the expected exception.
        for (const char* step : {"schema", "seed", "taxes", "owner", "company", "settings"})
            QTest::newRow(step) << QString::fromLatin1(step);
    }
    void failureLeavesNothing()
    {
        QFETCH(QString, failingStep);
        REQUIRE_BACKEND();
        auto f = emptyCompany();
        QVERIFY(f);
        // Built here instead of through create(), because the hook has to be set first and the
        // same object is used again for the second attempt.
        TNewDatabase maker(*f->module, f->prompt, f->services);
        // The exception is thrown from inside the creation, at the named step, so the later the
        // step, the more work there is to undo. It stands in for an engine error that can't be
        // provoked reliably.
        maker.AfterStep = [&](const QString& step) {
            if (step == failingStep)
                throw db::EngineError(db::err::General, QStringLiteral("disk full"));
        };
        QVERIFY_THROWS_EXCEPTION(db::EngineError, maker.CreateDatabase(answers(*f), owner()));
        // The user sees exactly one message, the general one, while the caller still receives the
        // original EngineError.
        QCOMPARE(f->prompt.errors, QStringList{kCreateDatabaseFailed});
        QVERIFY(!f->module->IsConnected());
        // The wait notice must be taken down on the failure path too, so its last recorded state
        // has to be the hidden one.
        QCOMPARE(f->services.pleaseWait.last(), QStringLiteral("(hidden)"));
        // For SQLite the folder itself must be empty, hidden files included. This comes before the
        // next check because opening a session there could create a database file again.
        if (testsupport::backend() == testsupport::Backend::Sqlite)
            QCOMPARE(QDir(f->database.params().folder).entryList(QDir::Files | QDir::Hidden),
                     QStringList{});
        QCOMPARE(f->database.openSession()->tableNames(), QStringList{});

        // The user can try again at once.
        maker.AfterStep = {};
        // Uses the same maker and the same fixture, so it succeeds only if the failed attempt left
        // neither tables nor a half-finished state behind.
        QVERIFY(maker.CreateDatabase(answers(*f), owner()));
        QCOMPARE(f->database.openSession()->tableNames().size(), 41);
    }

    void refusesADatabaseWithTables()
    {
        REQUIRE_BACKEND();
        // Without the false argument the fixture comes with its tables and a company named "Test
        // Co", which is what CreateDatabase must refuse.
        CompanyFixture f;
        QVERIFY(f.isValid());
        // Written as try and catch because the message is checked as well, not just the
        // exception's type.
        try {
            create(f, answers(f));
            QFAIL("a database with tables was written over");
        } catch (const db::EngineError& e) {
            QVERIFY2(e.message().contains(QLatin1String("not empty")), qPrintable(e.message()));
        }
        QCOMPARE(f.prompt.errors, QStringList{kCreateDatabaseFailed});
        auto s = f.database.openSession();
        // The old name and the empty Tax table show that the refusal came before any writing: a
        // creation would have left "New Co" and three tax rows.
        QCOMPARE(s->selectValue("SELECT \"Name\" FROM \"Company\"").toString(),
                 QStringLiteral("Test Co"));
        QCOMPARE(s->selectValue("SELECT count(*) FROM \"Tax\"").toInt(), 0);
    }

    void testRemoteConnection_data()
    {
        // Names the one thing that testRemoteConnection spoils before the probe. An empty value or
        // "table" must still connect; the other three must raise the given error number and
        // message.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("errorNumber"); // 0: connects
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << 0 << "Successfully connected to the Database";
        QTest::newRow("not empty")
            << "table" << 0
            << "Remote Database is not empty. Check that there are no data files in the remote "
               "database";
        QTest::newRow("wrong port")
            << "port" << int(db::err::CannotConnect)
            << "Cannot connect to remote server at \"127.0.0.1\". Check your IP Adress and Port. "
               "Or check that the server is running at this specified IP Address and Port";
        QTest::newRow("wrong password")
            << "password" << int(db::err::LoginRefused)
            << "Cannot connect to remote server at \"127.0.0.1\". Invalid username or password";
        QTest::newRow("missing database")
            << "database" << int(db::err::DatabaseNotFound)
            << "The database \"zolvo_no_such_db\" does not exist on the database server at "
               "\"127.0.0.1\"";
    }
    void testRemoteConnection()
    {
        QFETCH(QString, change);
        QFETCH(int, errorNumber);
        QFETCH(QString, message);
        if (testsupport::backend() != testsupport::Backend::Postgres)
            QSKIP("a server connection");
        ZOLVO_REQUIRE_SERVER();
        // A company opened beforehand in a database of its own. It takes no part in the probe and
        // is there to show, at the end, that probing did not disturb it.
        CompanyFixture opened;
        QVERIFY(opened.isValid());
        opened.openAsOwner();
        auto f = emptyCompany();
        QVERIFY(f);
        TDbase c = f->connection();
        // The expected messages contain this address literally, so a server at another address is
        // reported here instead of as a puzzling text mismatch.
        QCOMPARE(c.HostAddress, QStringLiteral("127.0.0.1"));
        c.Timeout = 0;
        // Each branch changes one thing, so the error can be traced to it. The leftover table is
        // created with the valid settings and makes the expected table count 1.
        if (change == QLatin1String("table"))
            f->database.openSession()->execute("CREATE TABLE \"Leftover\" (\"ID\" integer)");
        else if (change == QLatin1String("port"))
            c.Port = 1;
        else if (change == QLatin1String("password"))
            c.RemotePassword += QStringLiteral("x");
        else if (change == QLatin1String("database"))
            c.RemoteDatabase = QStringLiteral("zolvo_no_such_db");

        try {
            const TRemoteTestResult r = TestRemoteConnection(c);
            // This point is reached only if the probe did not throw, so a row that expects an
            // error fails here. In the other direction, an unexpected error fails on its number in
            // the catch block.
            QCOMPARE(errorNumber, 0);
            QVERIFY(r.Connected);
            QCOMPARE(r.TableCount, change == QLatin1String("table") ? 1 : 0);
            // A database with tables is not an error for the probe: it connects, and the warning
            // comes from the message built from the result.
            QCOMPARE(RemoteTestMessage(r), message);
        } catch (const db::EngineError& e) {
            QCOMPARE(e.errorNumber(), errorNumber);
            QCOMPARE(e.message(), message);
        }
        // The probe has a session of its own: the open company stays open.
        QVERIFY(opened.module->IsConnected());
        // Being connected is not enough: the main session must also still refer to its own
        // database and not to the one that was probed.
        QCOMPARE(opened.module->dbMainSession().params().database,
                 opened.database.params().database);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file included below is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestNewDatabase)
#include "tst_newdatabase.moc"
