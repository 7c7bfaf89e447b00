// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A company database made by the schema script: its tables, columns, keys, indexes, table
// versions and automatic numbers, on both engines.
#include <iterator>
#include <map>
#include <memory>
#include <tuple>

#include <QJsonDocument>
#include <QTest>

#include "forms/Forms.h"
#include "platform/db/Backend.h"
#include "platform/db/Dialect.h"
#include "platform/db/EngineError.h"
#include "platform/db/Session.h"
#include "tests/support/TestDatabase.h"

using db::EngineError;
using db::Params;
using db::TableVersion;

namespace {

// In the order of the script.
const QStringList kTables{
    "Company",       "Contact",      "Counter",    "Currency",      "Data",
    "Dates",         "DocBodySpec",  "DocDet",     "DocHdrFtrSpec", "DocMain",
    "DocSNoCounter", "DocTemplates", "DocTypes",   "EGroupDet",     "EGroupMain",
    "EmailBody",     "ZolvoDBInfo",  "GLAccounts", "GroupMail",     "InvMGrp",
    "InvSGrp",       "InvtList",     "Job",        "MailBox",       "MailBoxCannedMes",
    "MessageBank",   "Payment",      "Receipt",    "Recipient",     "RptDetail",
    "RptMain",       "Salesman",     "SentLog",    "SmtpHost",      "StockMvtDet",
    "StockMvtMain",  "Tax",          "Tax2",       "ToDoList",      "UnitMeasure",
    "User"};

// The kinds stand for two flags, unique and case-insensitive. A plain unique index has no kind
// here; adding one also means changing indexes_data(), which takes everything except Plain to be
// case-insensitive.
enum class Kind { Plain, NoCase, UniqueNoCase };
using enum Kind;

// What one index must look like. The order of the columns counts, because the lists are compared
// element by element.
struct IndexCase {
    const char* table;
    const char* name;
    QStringList columns;
    Kind kind;
};

// An index is identified by table and name together, since names such as ByName and ByMainDate
// recur across tables. The name does not reliably tell the columns: DocMain.ByRecipientID is on
// CustomerID. everyIndexIsListed() compares the length of this array with the catalog, so an index
// added to the script needs exactly one entry here.
const IndexCase kIndexes[] = {
    {"Contact", "ByName", {"Name"}, NoCase},
    {"Currency", "ByCode", {"Code"}, NoCase},
    {"DocBodySpec", "ByTypeID", {"Type", "ID"}, Plain},
    {"DocDet", "ByInvtItemID", {"InvtItemID", "ProductID"}, Plain},
    {"DocDet", "ByItemCustID", {"InvtItemID", "CustomerID", "DocDate", "DocNo"}, Plain},
    {"DocDet", "ByMainDetailID", {"MainID", "DetailID"}, NoCase},
    {"DocMain", "FindIndex", {"CustomerID", "DocTypeID", "DocDate", "DocNo"}, NoCase},
    {"DocMain", "ByDocType", {"DocTypeID", "DocNo", "DocDate"}, NoCase},
    {"DocMain", "ByAccountID", {"AccountID"}, Plain},
    {"DocMain", "ByDocTypeDocDate", {"DocTypeID", "DocDate", "DocNo"}, NoCase},
    {"DocMain", "FindIndex2", {"VendorID", "DocTypeID", "DocDate", "DocNo"}, NoCase},
    {"DocMain", "ByRecipientID", {"CustomerID"}, Plain},
    {"DocMain", "ByJobID", {"JobID"}, Plain},
    {"DocMain", "BySalesManID", {"SalesmanID"}, Plain},
    {"DocTemplates", "ByMainIDName", {"MainID", "TemplateName"}, NoCase},
    {"EGroupDet", "ByMainBizName", {"MainID", "BusinessName", "Name"}, NoCase},
    {"EGroupMain", "ByName", {"Name"}, NoCase},
    {"GLAccounts", "ByFinRepID", {"FinRepID", "ID"}, Plain},
    {"GLAccounts", "ByName", {"Name", "ID"}, NoCase},
    {"GroupMail", "BySubject", {"Subject"}, NoCase},
    {"InvMGrp", "ByName", {"Name"}, NoCase},
    {"InvSGrp", "ByName", {"Name"}, NoCase},
    {"InvtList", "ByClass", {"MainGrpID", "SubGrpID", "ProductID"}, Plain},
    {"InvtList", "ByDescripProdID", {"Description", "ProductID"}, NoCase},
    {"InvtList", "ByProdIDDescrip", {"ProductID", "Description"}, NoCase},
    {"InvtList", "ByVendorNo", {"VendorNo", "ProductID"}, NoCase},
    {"InvtList", "ByCatNoProdID", {"CatalogueNo", "ProductID"}, NoCase},
    {"InvtList", "BySubGroupID", {"SubGrpID"}, Plain},
    {"Job", "ByName", {"Name", "ContractDate"}, NoCase},
    {"Job", "ByContractDate", {"ContractDate", "Name"}, Plain},
    {"Job", "ByCompleted", {"Completed", "ContractDate"}, Plain},
    {"Job", "ByJobNo", {"JobNo", "Name"}, NoCase},
    {"MailBox", "ByTypeIDCreated", {"EmailTypeID", "Created"}, Plain},
    {"MailBox", "ByDateRecipientID", {"Date", "RecipientID"}, Plain},
    {"MailBox", "ByTypeDateName", {"EmailTypeID", "Date", "ToName"}, NoCase},
    {"MailBox", "ByTypeCDateName", {"EmailTypeID", "Created", "ToName"}, NoCase},
    {"MailBoxCannedMes", "ByTypeIDSubject", {"EmailTypeID", "MessageName"}, NoCase},
    {"MessageBank", "ByName", {"Name"}, NoCase},
    {"Payment", "ByMainDate", {"MainID", "Date", "PaymentRef"}, NoCase},
    {"Payment", "ByDateRef", {"Date", "PaymentRef"}, NoCase},
    {"Receipt", "ByMainDate", {"MainID", "Date", "ReceiptRef"}, NoCase},
    {"Receipt", "ByDateRef", {"Date", "ReceiptRef"}, NoCase},
    {"Recipient", "ByCustomerName", {"Type", "Name"}, NoCase},
    {"Recipient", "ByLastEdit", {"LastEditedID", "LastEdited"}, Plain},
    {"Recipient", "ByAccountID", {"AccountID"}, Plain},
    {"Recipient", "ByNameType", {"Name", "Type"}, NoCase},
    {"RptDetail", "ByName", {"MainID", "Name"}, Plain},
    {"RptDetail", "ByFileName", {"FileName"}, Plain},
    {"Salesman", "ByName", {"Name"}, NoCase},
    {"SentLog", "ByDate", {"MainID", "SentOn", "EmailTo"}, NoCase},
    {"StockMvtDet", "ByRecipientDate", {"RecipientID", "DocDate", "ItemID"}, Plain},
    {"StockMvtDet", "ByRecipientItem", {"RecipientID", "ItemID", "DocDate"}, Plain},
    {"StockMvtDet", "ByDateItemID", {"DocDate", "ItemID", "RefNo"}, Plain},
    {"StockMvtDet", "ByMainIDDocDetID", {"MainID", "DocDetID"}, Plain},
    {"StockMvtDet", "ByItemIDDate", {"ItemID", "DocDate", "RefNo"}, Plain},
    {"StockMvtMain", "ByDocMainID", {"DocMainID"}, Plain},
    {"StockMvtMain", "ByDateRefNo", {"DocDate", "RefNo"}, NoCase},
    {"StockMvtMain", "ByRecipientID", {"RecipientID"}, Plain},
    {"Tax", "ByTaxCode", {"TaxCode"}, NoCase},
    {"Tax2", "ByTaxCode", {"TaxCode"}, NoCase},
    {"ToDoList", "ByDate", {"Completed", "DueDate", "Priority"}, Plain},
    {"UnitMeasure", "ByName", {"UnitMeasure"}, Plain},
    {"User", "ByUserName", {"UserName"}, UniqueNoCase},
};

// Names must be quoted in hand-written SQL: PostgreSQL folds unquoted names to lower case, and
// some names, such as User and To, are SQL keywords.
QString quoted(const QString& name)
{
    return db::quoteIdentifier(name);
}

// The DDL that the engine keeps for an index; empty when there is no such index.
QString storedIndexDdl(db::Session& s, const QString& table, const QString& index)
{
    // The engine knows the index by a name derived from both table and index. SQLite keeps index
    // names unique within a database and PostgreSQL within a schema, so the many ByName indexes
    // could not coexist under their short names.
    const QString name = db::Dialect::physicalIndexName(table, index);
    // Both queries take the physical name as their only parameter and give the DDL as text. The
    // PostgreSQL one is limited to the current schema, so an index of the same name in another
    // schema cannot answer for this one.
    const QString sql =
        testsupport::backend() == testsupport::Backend::Sqlite
            ? QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?")
            : QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                             "AND indexname = ?");
    return s.selectValue(sql, {name}).toString();
}

// Inserts a row that gives only its key columns, so that every other column takes its default.
void insertKeyOnly(db::Session& s, const db::TableDef& def)
{
    QStringList cols;
    Params params;
    for (const QString& k : def.primaryKey) {
        // A key column is left out in two cases: it is not among the declared columns, as with a
        // key that is just the row number, or it is AutoInc and the engine has to number it.
        const db::ColumnDef* c = def.column(k);
        if (!c || c->type == db::FieldType::AutoInc)
            continue;
        cols << quoted(c->name);
        // Text keys get 'K1' and other keys get 1. The values are fixed, so a second call for the
        // same table would clash on such a key unless the first row has been rolled back.
        params.add(db::isTextType(c->type) ? QVariant(QStringLiteral("K1")) : QVariant(1));
    }
    // Nothing is left to name when the whole key was skipped, as for Currency, whose only key
    // column is an AUTOINC. Neither engine accepts an empty column list, hence DEFAULT VALUES.
    if (cols.isEmpty()) {
        s.execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(def.name)));
        return;
    }
    // One mark for each column, in step with params, which was filled in the same loop as cols.
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    // The three texts go to a single arg() call, which replaces all the places in one pass; a
    // percent sign inside a name is then not mistaken for a further place.
    s.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(def.name), cols.join(QStringLiteral(", ")),
                       marks.join(QStringLiteral(", "))),
              params);
}

// The schema as one session reports it, reduced to plain text and bytes so that two states can be
// compared with ==. It holds no rows; runningAgainChangesNothing() checks those separately.
struct Snapshot {
    QStringList tables;
    std::map<QString, QByteArray> definitions;
    std::map<QString, QString> versions;

    static Snapshot of(db::Session& s)
    {
        Snapshot out;
        out.tables = s.tableNames();
        // Sorted, so that two sessions listing the same tables in a different order still compare
        // equal.
        out.tables.sort();
        for (const QString& t : out.tables) {
            // The whole definition is turned into JSON bytes, so a change in whatever toJson()
            // writes shows up as a difference without each property being compared by hand.
            out.definitions[t] = QJsonDocument(s.tableDef(t)->toJson()).toJson();
            const TableVersion v = s.userVersion(t);
            // Version and description share one string: version 1.0 with description "Tax" gives
            // "1.0 Tax". The description is filled in last, so a percent sign in it is not taken
            // for a place to fill.
            out.versions[t] =
                QStringLiteral("%1.%2 %3").arg(v.major).arg(v.minor).arg(s.tableDescription(t));
        }
        return out;
    }
};

} // namespace

// The tests fall into two groups. Those that only read, and defaultsFillNewRows(), which rolls its
// insert back, share the database made in initTestCase(). Those that leave rows behind, use up
// automatic numbers or change a version make a database of their own, so that the order of the
// tests has no effect on the results.
class TestCompanySchema : public QObject {
    Q_OBJECT

private slots:
    // One database made by the script for the read-only checks; they read it through a second
    // session, so what counts is what the database keeps, not what the first session cached.
    void initTestCase()
    {
        // The server is needed for PostgreSQL only, and the check has to come before the test
        // database is made.
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        database_ = std::make_unique<testsupport::TestDatabase>();
        QVERIFY2(database_->isValid(), "cannot create the test database");
        writer_ = database_->openSession(QStringLiteral("writer"));
        // The engine's message goes into the test report this way. QFAIL also returns, so reader_
        // stays empty, and Qt Test runs no test function after a failed initTestCase().
        try {
            writer_->runSchemaScript(companySchemaScript());
        } catch (const EngineError& e) {
            QFAIL(qPrintable(e.message()));
        }
        // Opened only after the script has finished, so nothing this session loads can predate the
        // tables.
        reader_ = database_->openSession(QStringLiteral("reader"));
    }

    // Sessions are released before the database they were opened from. Resetting an empty pointer
    // does nothing, so this also works when initTestCase() stopped half-way.
    void cleanupTestCase()
    {
        reader_.reset();
        writer_.reset();
        database_.reset();
    }

    void createsTheTablesAndNoOther()
    {
        QStringList names = reader_->tableNames();
        names.sort(Qt::CaseInsensitive);
        // kTables follows the script, which is not alphabetical (ZolvoDBInfo stands between
        // EmailBody and GLAccounts), so a copy is sorted by the same rule as the names from the
        // database.
        QStringList expected = kTables;
        expected.sort(Qt::CaseInsensitive);
        // The number is written out rather than taken from kTables, so a table added to both the
        // script and the list still has to be counted here on purpose.
        QCOMPARE(names.size(), 41);
        QCOMPARE(names, expected);
        // The script creates this table but puts no row in it.
        QCOMPARE(
            reader_->selectValue(QStringLiteral("SELECT count(*) FROM \"ZolvoDBInfo\"")).toInt(),
            0);
    }

    void tableShape_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("key");
        // The columns figure counts declared columns only. A row number used as key is not
        // included; tableShape() adds it when it looks at the stored table.
        const struct {
            const char* table;
            int columns;
            QStringList key;
        } rows[] = {
            {"Company", 35, {"RecordID"}},
            {"Contact", 10, {"MainID", "ID"}},
            {"Counter", 2, {"CounterName"}},
            {"Currency", 7, {"ID"}},
            {"Data", 3, {"VarName"}},
            {"Dates", 2, {"RecordID"}},
            {"DocBodySpec", 6, {"ID"}},
            {"DocDet", 34, {"ID"}},
            {"DocHdrFtrSpec", 25, {"RecordID"}},
            {"DocMain", 60, {"ID"}},
            {"DocSNoCounter", 2, {"DocTypeID"}},
            {"DocTemplates", 10, {"ID"}},
            {"DocTypes", 30, {"ID"}},
            {"EGroupDet", 8, {"MainID", "ID"}},
            {"EGroupMain", 7, {"ID"}},
            {"EmailBody", 14, {"RecordID"}},
            {"ZolvoDBInfo", 2, {"RecordID"}},
            {"GLAccounts", 9, {"ID"}},
            {"GroupMail", 16, {"RecordID"}},
            {"InvMGrp", 6, {"ID"}},
            {"InvSGrp", 7, {"ID"}},
            {"InvtList", 29, {"ID"}},
            {"Job", 16, {"ID"}},
            {"MailBox", 27, {"ID"}},
            {"MailBoxCannedMes", 6, {"ID"}},
            {"MessageBank", 3, {"ID"}},
            {"Payment", 15, {"MainID", "ID"}},
            {"Receipt", 15, {"MainID", "ID"}},
            {"Recipient", 51, {"ID"}},
            {"RptDetail", 15, {"ID"}},
            {"RptMain", 9, {"ID"}},
            {"Salesman", 14, {"ID"}},
            {"SentLog", 8, {"MainID", "ID"}},
            {"SmtpHost", 8, {"ID"}},
            {"StockMvtDet", 13, {"MainID", "ID"}},
            {"StockMvtMain", 11, {"ID"}},
            {"Tax", 5, {"ID"}},
            {"Tax2", 5, {"ID"}},
            {"ToDoList", 17, {"ID"}},
            {"UnitMeasure", 2, {"RecordID"}},
            {"User", 46, {"ID"}},
        };
        for (const auto& r : rows)
            QTest::newRow(r.table) << QString::fromLatin1(r.table) << r.columns << r.key;
    }

    void tableShape()
    {
        QFETCH(QString, table);
        QFETCH(int, columns);
        QFETCH(QStringList, key);
        const db::TableDef* def = reader_->tableDef(table);
        QVERIFY(def);
        // Compares the spelling too: the catalog must give the name back exactly as the script
        // writes it, capitals included.
        QCOMPARE(def->name, table);
        QCOMPARE(def->columns.size(), columns);
        QCOMPARE(def->primaryKey, key);
        // The stored table has the same columns, plus the row number where that is the key.
        const db::Result r =
            reader_->select(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(quoted(table)));
        // The condition 1 = 0 matches no row, but the result still carries its column list, which
        // is what gets counted. With 35 declared columns and a row number as key, the stored table
        // must show 36.
        QCOMPARE(static_cast<int>(r.columns.size()), columns + (def->keyedByRecordId() ? 1 : 0));
    }

    void columnTypes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("size");
        // A selection of columns, chosen by type and length, not the full list. Size is the
        // declared length for CHAR and VARCHAR and 0 for the other types. Equal names need not
        // mean equal types: Created is a TIMESTAMP in DocMain but a DATE in MailBox.
        const struct {
            const char* table;
            const char* column;
            const char* type;
            int size;
        } rows[] = {
            {"Company", "Name", "VARCHAR", 60},
            {"Company", "BasedIn", "CHAR", 40},
            {"Company", "Logo", "GRAPHIC", 0},
            {"Company", "DateFormat", "VARCHAR", 12},
            {"Contact", "Position", "VARCHAR", 30},
            {"Counter", "CounterName", "CHAR", 20},
            {"Currency", "ID", "AUTOINC", 0},
            {"Currency", "XRate", "VARCHAR", 10},
            {"Data", "VarName", "CHAR", 15},
            {"Data", "StringValue", "CHAR", 30},
            {"Dates", "Inventory", "DATE", 0},
            {"DocBodySpec", "Remarks", "VARCHAR", 200},
            {"DocDet", "ProductID", "CHAR", 100},
            {"DocDet", "Qty", "FLOAT", 0},
            {"DocDet", "UnitPrice", "MONEY", 0},
            {"DocDet", "Tax2Amt", "MONEY", 0},
            {"DocMain", "Created", "TIMESTAMP", 0},
            {"DocMain", "DocTypeID", "SMALLINT", 0},
            {"DocMain", "FormatedText", "BLOB", 0},
            {"DocMain", "FMemo2", "MEMO", 0},
            {"DocTypes", "EmailSubject", "VARCHAR", 150},
            {"EmailBody", "SmtpPassword", "VARCHAR", 30},
            {"ZolvoDBInfo", "MinorVersion", "VARCHAR", 10},
            {"GLAccounts", "ID", "SMALLINT", 0},
            {"GroupMail", "To", "CHAR", 60},
            {"InvtList", "Description", "VARCHAR", 250},
            {"MailBox", "Created", "DATE", 0},
            {"Recipient", "No", "CHAR", 10},
            {"Recipient", "TaxOverides", "BOOLEAN", 0},
            {"RptMain", "Description", "VARCHAR", 400},
            {"StockMvtDet", "UnitPriceF", "MONEY", 0},
            {"ToDoList", "CreatedID", "CHAR", 12},
            {"User", "UserName", "CHAR", 12},
            {"User", "Password", "VARCHAR", 128}, // wide enough for a password hash
            {"User", "pIDSalesOrd", "SMALLINT", 0},
        };
        for (const auto& r : rows)
            QTest::addRow("%s.%s", r.table, r.column)
                << QString::fromLatin1(r.table) << QString::fromLatin1(r.column)
                << QString::fromLatin1(r.type) << r.size;
    }

    // Checks the catalog's view of the column, as type name and length. The type the engine itself
    // uses for storage is not looked at here.
    void columnTypes()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, type);
        QFETCH(int, size);
        const db::TableDef* def = reader_->tableDef(table);
        QVERIFY(def);
        const db::ColumnDef* c = def->column(column);
        QVERIFY(c);
        QCOMPARE(c->name, column);
        QCOMPARE(db::fieldTypeName(c->type), type);
        QCOMPARE(c->size, size);
    }

    void defaultsFillNewRows_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("expected");
        // An empty QVariant means that the column has no default and must come out as NULL. That
        // differs from a default of false or 0: in Company, TaxOnFirst starts as false while
        // Taxable starts as NULL.
        const struct {
            const char* table;
            const char* column;
            QVariant expected;
        } rows[] = {
            {"Company", "TaxTypeID", 0},
            {"Company", "Tax1Acronym", QStringLiteral("Tax1")},
            {"Company", "Tax2Acronym", QStringLiteral("Tax2")},
            {"Company", "TaxOnFirst", false},
            {"Company", "MultiCurrEnabled", false},
            {"Company", "DateFormat", QStringLiteral("mm/dd/yyyy")},
            {"Company", "Taxable", QVariant()},
            {"Currency", "XRate", QStringLiteral("1")},
            {"Currency", "DigitsAftDec", 2},
            {"Currency", "SymbolIsAfter", false},
            {"DocHdrFtrSpec", "HShowShipToAddr", true},
            {"DocHdrFtrSpec", "FTotTax2", QStringLiteral("Tax 2")},
            {"DocHdrFtrSpec", "FTotTax", QVariant()},
            {"DocMain", "DeliveryStatusID", 30},
            {"MailBox", "DeliveryStatusID", QVariant()},
            {"Payment", "DeliveryStatusID", QVariant()},
            {"DocTypes", "LayoutType", 0},
            {"DocTypes", "IsCustom", QVariant()},
            {"InvtList", "NonStockItem", false},
            {"Recipient", "UseFCurr", false},
            {"Recipient", "DebtorType", QVariant()},
        };
        for (const auto& r : rows)
            QTest::addRow("%s.%s", r.table, r.column)
                << QString::fromLatin1(r.table) << QString::fromLatin1(r.column) << r.expected;
    }

    void defaultsFillNewRows()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, expected);
        // Taken from the writer, because the insert below runs in that session and inside its
        // transaction.
        const db::TableDef* def = writer_->tableDef(table);
        QVERIFY(def);
        // The default is checked twice: here as the catalog states it, and below as the engine
        // applies it to a real row. Either could be wrong while the other is right.
        QCOMPARE(def->column(column)->defaultValue, expected);

        // The rollback comes from the destructor, so it also happens when a failing QCOMPARE
        // returns early.
        db::Transaction tx(*writer_); // rolled back: the shared database keeps no rows
        insertKeyOnly(*writer_, *def);
        const db::Result r =
            writer_->select(QStringLiteral("SELECT %1 FROM %2").arg(quoted(column), quoted(table)));
        // Exactly one row proves that the table was empty before the insert, so row 0 is surely
        // the new one. A row left behind by another test would show up here.
        QCOMPARE(r.size(), 1u);
        const QVariant stored = r.rows[0][0];
        // NULL is settled first, because as text it would look the same as an empty string.
        QCOMPARE(stored.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(stored.toString(), expected.toString());
    }

    void indexes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<bool>("unique");
        QTest::addColumn<bool>("nocase");
        // Turns the kind into the two flags that indexes() compares: Plain gives false and false,
        // NoCase gives not unique but case-insensitive, and UniqueNoCase gives true for both.
        for (const IndexCase& i : kIndexes)
            QTest::addRow("%s.%s", i.table, i.name)
                << QString::fromLatin1(i.table) << QString::fromLatin1(i.name) << i.columns
                << (i.kind == Kind::UniqueNoCase) << (i.kind != Kind::Plain);
    }

    void indexes()
    {
        QFETCH(QString, table);
        QFETCH(QString, index);
        QFETCH(QStringList, columns);
        QFETCH(bool, unique);
        QFETCH(bool, nocase);
        // First half of the check: the definition in the catalog, read through the second session.
        // The DDL held by the engine follows.
        const db::IndexDef* i = reader_->tableDef(table)->index(index);
        QVERIFY(i);
        QCOMPARE(i->name, index);
        QCOMPARE(i->columns, columns);
        QCOMPARE(i->unique, unique);
        QCOMPARE(i->caseInsensitive, nocase);

        // The engine holds the index too, and enforces what the catalog says of it.
        const QString ddl = storedIndexDdl(*reader_, table, index);
        // Empty DDL means that the catalog lists an index which the engine does not have under its
        // physical name.
        QVERIFY2(!ddl.isEmpty(), qPrintable(ddl));
        // The search covers the whole statement, names included, so it relies on no table, index
        // or column name containing the word "unique". It works in both directions: a plain index
        // that turned out unique fails as well.
        QCOMPARE(ddl.contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive), unique);
        // SQLite folds case through the NOCASE collation, PostgreSQL through an index on
        // lower(column). Accepting either keeps the test the same for both engines. It shows that
        // folding occurs somewhere in the index, not which of its columns are folded.
        const bool foldsCase = ddl.contains(QLatin1String("NOCASE"), Qt::CaseInsensitive) ||
                               ddl.contains(QLatin1String("lower("), Qt::CaseInsensitive);
        QCOMPARE(foldsCase, nocase);
    }

    // The counterpart of indexes(), which proves that each listed index exists. Equal totals then
    // show that the catalog has no index missing from kIndexes. This holds only while kIndexes has
    // no duplicate entry, since a duplicate could hide an unlisted index.
    void everyIndexIsListed()
    {
        int named = 0;
        for (const QString& t : kTables)
            named += static_cast<int>(reader_->tableDef(t)->indexes.size());
        QCOMPARE(named, static_cast<int>(std::size(kIndexes)));
    }

    void tableVersionsAndDescriptions_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("description");
        // Only the exceptions are listed. A table not found here is expected at version 1.0
        // without a description, so a new table needs an entry only if it differs from that.
        const std::map<QString, std::tuple<int, int, QString>> special{
            {"ZolvoDBInfo", {13, 0, QString()}},     {"StockMvtMain", {1, 1, QString()}},
            {"StockMvtDet", {1, 1, QString()}},      {"Tax", {1, 0, QStringLiteral("Tax")}},
            {"Tax2", {1, 0, QStringLiteral("Tax")}}, {"User", {1, 0, QStringLiteral("User Table")}},
        };
        for (const QString& t : kTables) {
            const auto it = special.find(t);
            // Both branches have to be the same tuple type for the conditional to compile. The
            // result is a copy, so the three names do not refer into the map or to a temporary
            // that is gone.
            const auto [major, minor, description] =
                it == special.end() ? std::tuple<int, int, QString>{1, 0, QString()} : it->second;
            QTest::newRow(qPrintable(t)) << t << major << minor << description;
        }
    }

    void tableVersionsAndDescriptions()
    {
        QFETCH(QString, table);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(QString, description);
        // The extra parentheses are needed: the preprocessor would otherwise split the argument at
        // the comma inside the braces.
        QCOMPARE(reader_->userVersion(table), (TableVersion{major, minor}));
        // A null QString and an empty one compare equal, so it makes no difference which of them
        // stands for a missing description.
        QCOMPARE(reader_->tableDescription(table), description);
    }

    // An explicitId of 0 means that no row with a chosen number is inserted first; next is the
    // number the following automatic row must get.
    void autoIncStarts_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("explicitId");
        QTest::addColumn<int>("next");
        QTest::newRow("Tax") << "Tax"
                             << "TaxCode" << 0 << 4;
        // A chosen number below the start must not pull the counter back: after 1 the next number
        // is still 4. That 1 can be inserted at all shows that the script reserves the low numbers
        // without storing a row under this one.
        QTest::newRow("Tax after seeded 1") << "Tax"
                                            << "TaxCode" << 1 << 4;
        // A chosen number above the start pushes the counter on: after 7 comes 8, not 4.
        QTest::newRow("Tax after explicit 7") << "Tax"
                                              << "TaxCode" << 7 << 8;
        QTest::newRow("Tax2") << "Tax2"
                              << "TaxCode" << 0 << 1;
        QTest::newRow("User") << "User"
                              << "UserName" << 0 << 2;
        QTest::newRow("DocBodySpec") << "DocBodySpec"
                                     << "ColumnName" << 0 << 111;
        // The edge case: 110 is the last number below the start, so the automatic number is 111
        // with or without this row.
        QTest::newRow("DocBodySpec after seeded 110") << "DocBodySpec"
                                                      << "ColumnName" << 110 << 111;
        // No start number is set aside here, so counting begins at 1.
        QTest::newRow("Currency") << "Currency"
                                  << "Code" << 0 << 1;
    }

    void autoIncStarts()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, explicitId);
        QFETCH(int, next);
        // A new database for each data row, because numbers used up by one case would shift the
        // expected result of the next.
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(companySchemaScript());
        // The old row goes in before the automatic one, since the point is how a chosen number
        // affects the number that follows.
        if (explicitId > 0) {
            s->execute(QStringLiteral("INSERT INTO %1 (\"ID\", %2) VALUES (?, 'old')")
                           .arg(quoted(table), quoted(column)),
                       {explicitId});
        }
        s->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES ('new')")
                       .arg(quoted(table), quoted(column)));
        // The row is found by its text, so the check does not depend on how a session reports the
        // last number it gave out.
        QCOMPARE(s->selectValue(QStringLiteral("SELECT \"ID\" FROM %1 WHERE %2 = 'new'")
                                    .arg(quoted(table), quoted(column)))
                     .toInt(),
                 next);
        // The chosen number must also be stored as given, not replaced by an automatic one.
        if (explicitId > 0) {
            QCOMPARE(s->selectValue(QStringLiteral("SELECT \"ID\" FROM %1 WHERE %2 = 'old'")
                                        .arg(quoted(table), quoted(column)))
                         .toInt(),
                     explicitId);
        }
    }

    void userNamesDifferingOnlyInCaseClash()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(companySchemaScript());
        const QString insert = QStringLiteral("INSERT INTO \"User\" (\"UserName\") VALUES (?)");
        s->execute(insert, {"Admin"});
        // Reaching QFAIL means that the insert went through. The catch then checks the error
        // number, so a failure for some other reason does not pass as a name clash.
        try {
            s->execute(insert, {"ADMIN"});
            QFAIL("a second spelling of the user name was stored");
        } catch (const EngineError& e) {
            QCOMPARE(e.errorNumber(), db::err::KeyViolation);
        }
        // A name that differs by more than case is still accepted, and the session still works
        // after the refused insert. The count is 2, for Admin and Admin2; the refused ADMIN left
        // no row.
        s->execute(insert, {"Admin2"});
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"User\"")).toInt(), 2);
    }

    // The script must be repeatable on a database in use. The test puts in data and a version that
    // a fresh run would not produce, runs the script twice more and looks for any trace of a
    // reset.
    void runningAgainChangesNothing()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(companySchemaScript());
        // Takes number 2, the first one free in User, as autoIncStarts() shows. The last check of
        // this test builds on that.
        s->execute(QStringLiteral("INSERT INTO \"User\" (\"UserName\") VALUES ('owner')"));
        s->execute(QStringLiteral("INSERT INTO \"Counter\" (\"CounterName\", \"ID\") VALUES "
                                  "('Receipt', 41)"));
        // The script alone leaves Job at 1.0, so 1.7 reveals whether a second run sets versions
        // back. The snapshot has to come after this line in order to hold the changed version.
        s->setUserVersion(QStringLiteral("Job"), {1, 7});
        const Snapshot before = Snapshot::of(*s);

        // Run once in the session that made the tables and once in a new one, which did not create
        // them itself and has to find out from the database that they exist.
        s->runSchemaScript(companySchemaScript());
        auto other = database.openSession(QStringLiteral("other"));
        other->runSchemaScript(companySchemaScript());

        // Both sessions are compared with the state before, so a difference shows whether it sits
        // in the database or only in what one session believes.
        for (db::Session* session : {s.get(), other.get()}) {
            const Snapshot after = Snapshot::of(*session);
            // Compared before the loop, so that at() finds an entry for every table name used
            // below.
            QCOMPARE(after.tables, before.tables);
            for (const QString& t : before.tables) {
                QCOMPARE(after.definitions.at(t), before.definitions.at(t));
                QCOMPARE(after.versions.at(t), before.versions.at(t));
            }
        }
        // The query needs no condition because Counter holds just the one row. A table that had
        // been dropped and created again would have lost it.
        QCOMPARE(other->selectValue(QStringLiteral("SELECT \"ID\" FROM \"Counter\"")).toInt(), 41);
        other->execute(QStringLiteral("INSERT INTO \"User\" (\"UserName\") VALUES ('second')"));
        // The owner has 2, so the next user gets 3. A second run that restarted the numbering
        // would not lead to 3.
        QCOMPARE(other->selectValue(QStringLiteral("SELECT max(\"ID\") FROM \"User\"")).toInt(), 3);
    }

private:
    // Declared before the sessions so that it is destroyed after them, the same order that
    // cleanupTestCase() follows.
    std::unique_ptr<testsupport::TestDatabase> database_;
    std::unique_ptr<db::Session> writer_;
    std::unique_ptr<db::Session> reader_;
};

// Runs with a QCoreApplication, so no display is needed. The .moc file included below is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCompanySchema)
#include "tst_companyschema.moc"
