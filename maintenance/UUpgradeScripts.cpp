// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "maintenance/UUpgradeScripts.h"

#include <functional>

#include "company/USeedRows.h"
#include "forms/Forms.h"
#include "platform/db/EngineError.h"
#include "platform/db/SchemaScript.h"
#include "platform/db/Session.h"
#include "platform/db/SqlText.h"

namespace {

[[noreturn]] void fail(const QString& message)
{
    throw db::EngineError(db::err::SqlError, message);
}

// The company schema script as table definitions, parsed once on first use and kept for the life
// of the program, so references into it stay valid. Keys are lower case, which makes lookups by
// table name ignore case.
const std::map<QString, db::TableDef>& currentSchema()
{
    static const std::map<QString, db::TableDef> tables = [] {
        std::map<QString, db::TableDef> out;
        for (const db::ScriptStatement& st : db::parseSchemaScript(companySchemaScript())) {
            // An index is attached to the table entry read before it. In the script a table must
            // come before its indexes, as a later CREATE TABLE would replace the entry and lose
            // them.
            if (const auto* ct = std::get_if<db::CreateTable>(&st))
                out[ct->table.name.toLower()] = ct->table;
            else if (const auto* ci = std::get_if<db::CreateIndex>(&st))
                out[ci->table.toLower()].indexes.append(ci->index);
        }
        return out;
    }();
    return tables;
}

bool sameColumn(const db::ColumnDef& a, const db::ColumnDef& b)
{
    return a.type == b.type && a.size == b.size && a.defaultValue == b.defaultValue;
}

// Seed rows of a table that `keep` takes, with the columns the table has now. With a key column
// a row goes in only when its key is not there yet; without one only into an empty table.
void addSeedRows(db::Session& s, const QString& table, const QString& keyColumn,
                 const std::function<bool(const QVariantMap&)>& keep = {})
{
    const db::TableDef* def = s.tableDef(table);
    if (!def)
        fail(QStringLiteral("Table %1 does not exist").arg(table));
    const QString name = db::quoteIdentifier(def->name);
    // Counted once, before the loop: inside it the first inserted row would make the table
    // non-empty and block the rest.
    if (keyColumn.isEmpty() &&
        s.selectValue(QStringLiteral("SELECT count(*) FROM %1").arg(name)).toInt() > 0)
        return;
    for (const QVariantMap& row : SeedRows(s, table)) {
        if (keep && !keep(row))
            continue;
        // Looked up row by row, so a second run, or a table filled by an earlier step, keeps its
        // rows and gets only the missing keys.
        if (!keyColumn.isEmpty() &&
            s.selectValue(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                              .arg(name, db::quoteIdentifier(keyColumn)),
                          {row.value(keyColumn)})
                    .toInt() > 0)
            continue;
        QStringList columns;
        db::Params values;
        for (auto it = row.begin(); it != row.end(); ++it) {
            // A seed row may carry columns that only a later step adds to the table; naming one in
            // the INSERT would make it fail, so such values are left out.
            if (!def->column(it.key()))
                continue;
            columns << db::quoteIdentifier(it.key());
            values.add(it.value());
        }
        s.execute(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(name, columns.join(QStringLiteral(", ")),
                     QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
            values);
    }
}

// Fetches one seed row for its values without inserting anything. Having no match is an error, so
// callers may use the result without a test.
QVariantMap seedRow(db::Session& s, const QString& table, const QString& key, const QVariant& v)
{
    for (const QVariantMap& row : SeedRows(s, table))
        if (row.value(key) == v)
            return row;
    fail(QStringLiteral("No seed row %1 in %2").arg(v.toString(), table));
}

const QStringList kAudit = {QStringLiteral("CreatedBy"), QStringLiteral("LastEditedBy")};
const QStringList kFullAudit = {QStringLiteral("CreatedBy"), QStringLiteral("Created"),
                                QStringLiteral("LastEditedBy"), QStringLiteral("LastEdited")};

// The reports that the version-10 script adds: the second-tax group and one statement.
bool addedInVersion10(const QVariantMap& report)
{
    // RunUpgToV6AddReports leaves out the detail rows that pass this test and RunUpgDBFromV10 puts
    // them in, so a change here moves rows between the two steps.
    return report.value(QStringLiteral("MainID")).toInt() == 902 ||
           report.value(QStringLiteral("Name")).toString() ==
               QLatin1String("Statements - With Receipts");
}

} // namespace

// --- TSchemaChanges ------------------------------------------------------------------------------

TSchemaChanges::TSchemaChanges(db::Session& session)
    : s_(session)
{}

// The returned reference points into the static map; a caller that wants to alter the definition
// must take a copy, as RunUpgToV6AddReports does for the captions table. An unknown name is an
// error in the calling step, not in the database.
const db::TableDef& TSchemaChanges::Current(const QString& table)
{
    const auto& all = currentSchema();
    const auto it = all.find(table.toLower());
    if (it == all.end())
        fail(QStringLiteral("The schema holds no table %1").arg(table));
    return it->second;
}

// What the open database has now, as opposed to Current(), which tells what it should end up with.
// The steps below compare the two, and a missing table throws TableNotFound.
const db::TableDef& TSchemaChanges::present(const QString& table)
{
    const db::TableDef* def = s_.tableDef(table);
    if (!def)
        throw db::EngineError(db::err::TableNotFound,
                              QStringLiteral("Table %1 does not exist").arg(table));
    return *def;
}

// Takes each definition from the current schema, so a column gets its present type, size and
// default even when an old step adds it. Columns already there are skipped, which lets a step run
// again. An unknown name throws, with the columns listed before it already added.
void TSchemaChanges::Add(const QString& table, const QStringList& columns)
{
    const db::TableDef& def = Current(table);
    for (const QString& c : columns) {
        const db::ColumnDef* col = def.column(c);
        if (!col)
            fail(QStringLiteral("The schema holds no column %1 in %2").arg(c, table));
        AddColumn(table, *col);
    }
}

void TSchemaChanges::AddColumn(const QString& table, const db::ColumnDef& column)
{
    if (!present(table).column(column.name))
        s_.addColumn(table, column);
}

// Changes a column only when its type, size or default differs from the current schema. A column
// that the table lacks is passed over silently, not added; a table that is absent throws if the
// schema knows the column.
void TSchemaChanges::Redefine(const QString& table, const QString& column)
{
    const db::ColumnDef* want = Current(table).column(column);
    if (!want)
        fail(QStringLiteral("The schema holds no column %1 in %2").arg(column, table));
    const db::ColumnDef* have = present(table).column(column);
    if (have && !sameColumn(*have, *want))
        s_.redefineColumn(table, *want);
}

bool TSchemaChanges::Create(const QString& table)
{
    return Create(Current(table));
}

// The result tells whether the table is new. Callers that seed do so on true only, so a table that
// was there keeps its rows and also its structure, even an outdated one.
bool TSchemaChanges::Create(const db::TableDef& table)
{
    if (s_.tableExists(table.name))
        return false;
    s_.createTable(table);
    return true;
}

void TSchemaChanges::Recreate(const QString& table)
{
    DropTable(table);
    Create(table);
}

void TSchemaChanges::DropTable(const QString& table)
{
    if (s_.tableExists(table))
        s_.dropTable(table);
}

void TSchemaChanges::DropColumn(const QString& table, const QString& column)
{
    if (present(table).column(column))
        s_.dropColumn(table, column);
}

// Needs the old name present and the new one free. With both there nothing happens and each keeps
// its data, so a rename must run before the new name is added.
void TSchemaChanges::Rename(const QString& table, const QString& from, const QString& to)
{
    const db::TableDef& def = present(table);
    if (def.column(from) && !def.column(to))
        s_.renameColumn(table, from, to);
}

// The wanted definition is looked up before the drop, so an unknown index name throws while the
// old index still stands. An index that is missing is simply created.
void TSchemaChanges::RebuildIndex(const QString& table, const QString& index)
{
    const db::IndexDef* want = Current(table).index(index);
    if (!want)
        fail(QStringLiteral("The schema holds no index %1 of %2").arg(index, table));
    if (present(table).index(index))
        s_.dropIndex(table, index);
    s_.createIndex(table, *want);
}

// Leaves an existing index alone, even one defined differently; RebuildIndex is the call that
// replaces it.
void TSchemaChanges::AddIndex(const QString& table, const QString& index)
{
    if (!present(table).index(index))
        RebuildIndex(table, index);
}

// --- the old step upgrade ------------------------------------------------------------------------

db::TableDef EnvelopeTable()
{
    db::TableDef t;
    t.name = QStringLiteral("Envelope");
    t.columns = {{QStringLiteral("ID"), db::FieldType::Char, 12, {}},
                 {QStringLiteral("Name"), db::FieldType::Char, 35, {}},
                 {QStringLiteral("Width"), db::FieldType::Integer, 0, {}},
                 {QStringLiteral("Height"), db::FieldType::Integer, 0, {}},
                 {QStringLiteral("Left"), db::FieldType::Integer, 0, {}},
                 {QStringLiteral("Top"), db::FieldType::Integer, 0, {}},
                 {QStringLiteral("FontSize"), db::FieldType::SmallInt, 0, {}},
                 {QStringLiteral("IsPortrait"), db::FieldType::Boolean, 0, {}}};
    t.primaryKey = {QStringLiteral("ID")};
    return t;
}

// Six tables are rebuilt empty and Envelope gets its three standard rows, so their earlier
// contents are lost on each run. The tables that gain columns must already exist, as Add() throws
// otherwise.
void RunUpgToV3005(db::Session& s)
{
    TSchemaChanges c(s);
    c.Add(QStringLiteral("DocTypes"), {QStringLiteral("IsMemo"), QStringLiteral("RecipType")});
    c.Add(QStringLiteral("Recipient"),
          {QStringLiteral("ContactID"), QStringLiteral("ExcMailList")});
    c.Add(QStringLiteral("DocMain"), {QStringLiteral("MessageID"), QStringLiteral("Status"),
                                      QStringLiteral("StatusChanged"), QStringLiteral("Remarks")});
    c.Add(QStringLiteral("Contact"), {QStringLiteral("Mobile")});
    c.RebuildIndex(QStringLiteral("Contact"), QStringLiteral("ByName"));
    for (const char* t :
         {"EGroupDet", "EGroupMain", "MessageBank", "GroupMail", "SentLog", "SmtpHost"})
        c.Recreate(QLatin1String(t));
    // Dropped first because Create() does nothing for an existing table, and because the fixed IDs
    // below would clash with rows left from before.
    c.DropTable(QStringLiteral("Envelope"));
    c.Create(EnvelopeTable());
    struct Envelope {
        const char* id;
        const char* name;
        int width, height, left, top, fontSize;
    };
    // Width and height are in millimetres, matching the sizes in the names: the first row, 229mm X
    // 102mm, stores 229 and 102.
    static const Envelope kEnvelopes[] = {
        {"030818JHASYU", "1. 9\" X 4\" (229mm X 102mm)", 229, 102, 89, 31, 10},
        {"030818UYDSKJ", "2. 10\" X 7\" (256mm X 178mm)", 256, 178, 100, 70, 12},
        {"030818SDOJEN", "3. A4 (297mm X 210mm)", 297, 210, 128, 85, 12}};
    for (const Envelope& e : kEnvelopes)
        s.execute(QStringLiteral("INSERT INTO \"Envelope\" (\"ID\", \"Name\", \"Width\", "
                                 "\"Height\", \"Left\", \"Top\", \"FontSize\", \"IsPortrait\") "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {QLatin1String(e.id), QString::fromUtf8(e.name), e.width, e.height, e.left, e.top,
                   e.fontSize, true});
}

void RunUpgToV5(db::Session& s)
{
    TSchemaChanges c(s);
    // Seeding hangs on Create() returning true: a table that existed before gets no rows here,
    // even if it is empty.
    if (c.Create(QStringLiteral("EmailBody")))
        addSeedRows(s, QStringLiteral("EmailBody"), {});
    if (c.Create(QStringLiteral("UnitMeasure")))
        addSeedRows(s, QStringLiteral("UnitMeasure"), {});
    c.Add(QStringLiteral("DocMain"), {QStringLiteral("DeliveryLog"), QStringLiteral("ShipToTel"),
                                      QStringLiteral("ShipToFax")});
    c.Add(QStringLiteral("DocTypes"),
          {QStringLiteral("EmailBodyPlain"), QStringLiteral("EmailBodyHTML")});
    // Taken from the seed, not from the database, whose own row 1 may have gained these columns
    // just now and hold no text in them yet.
    const QVariantMap invoice = seedRow(s, QStringLiteral("DocTypes"), QStringLiteral("ID"), 1);
    // Without a WHERE the invoice text goes to all document types, custom ones too. The Add above
    // must come first, or the columns named here might not exist.
    s.execute(
        QStringLiteral("UPDATE \"DocTypes\" SET \"EmailBodyPlain\" = ?, \"EmailBodyHTML\" = ?"),
        {invoice.value(QStringLiteral("EmailBodyPlain")),
         invoice.value(QStringLiteral("EmailBodyHTML"))});
    c.Add(QStringLiteral("Recipient"), {QStringLiteral("TaxRegNo")});
    c.Redefine(QStringLiteral("Recipient"), QStringLiteral("Name"));
    c.Redefine(QStringLiteral("InvtList"), QStringLiteral("Description"));
    c.Redefine(QStringLiteral("DocDet"), QStringLiteral("Description"));
}

// Adds the memo columns that a later step writes to: RunUpgToV6 fills Address and ShipToAddress
// from the old address lines, and its UPDATE fails when they are missing.
void RunAddedColumns(db::Session& s)
{
    TSchemaChanges c(s);
    c.Add(QStringLiteral("DocTypes"),
          {QStringLiteral("LayoutName1"), QStringLiteral("LayoutData1"),
           QStringLiteral("LayoutName2"), QStringLiteral("LayoutData2"),
           QStringLiteral("LayoutName3"), QStringLiteral("LayoutData3"),
           QStringLiteral("LayoutName4"), QStringLiteral("LayoutData4"),
           QStringLiteral("LayoutPreview"), QStringLiteral("LayoutPrint"),
           QStringLiteral("LayoutEmail"), QStringLiteral("TermsNConditions")});
    c.Redefine(QStringLiteral("Company"), QStringLiteral("Name"));
    c.Add(QStringLiteral("Company"),
          {QStringLiteral("Address"), QStringLiteral("Letterhead"), QStringLiteral("Logo")});
    c.Add(QStringLiteral("Recipient"), {QStringLiteral("Address"), QStringLiteral("ShipToAddress"),
                                        QStringLiteral("ShipToTel"), QStringLiteral("ShipToFax")});
    c.Redefine(QStringLiteral("Recipient"), QStringLiteral("ShipToName"));
    c.Add(QStringLiteral("DocMain"),
          {QStringLiteral("ShipToAddress"), QStringLiteral("HMemo1"), QStringLiteral("HMemo2"),
           QStringLiteral("FMemo1"), QStringLiteral("FMemo2")});
    c.Redefine(QStringLiteral("DocMain"), QStringLiteral("ShipToName"));
    // The test is needed because AddColumn throws for a missing table.
    if (s.tableExists(QStringLiteral("Envelope")))
        c.AddColumn(QStringLiteral("Envelope"),
                    {QStringLiteral("LayoutData"), db::FieldType::Blob, 0, {}});
    // The report permission of this step is named PidReports by the version-10 script.
    if (!s.tableDef(QStringLiteral("User"))->column(QStringLiteral("PidReports")))
        c.AddColumn(QStringLiteral("User"),
                    {QStringLiteral("RptPermID"), db::FieldType::SmallInt, 0, {}});
    c.Redefine(QStringLiteral("Salesman"), QStringLiteral("Email"));
}

// Builds the address memos in SQL and adds document type 11. It reads the old line columns, so
// these must still be there if their text is to be carried over, and it writes memo columns that
// RunAddedColumns adds.
void RunUpgToV6(db::Session& s)
{
    // Address memos from the old lines; a missing line, or a column the table does not have
    // yet, counts as empty.
    const auto address = [&s](const QString& table, const QString& prefix, bool withPostCode) {
        const db::TableDef* def = s.tableDef(table);
        const auto col = [&](const char* name) {
            // The prefix selects the address set: "ShipTo" with "City" reads ShipToCity, and an
            // empty prefix reads City. COALESCE is needed because joining text with NULL gives
            // NULL, so a single missing line would wipe out the whole address.
            const QString column = prefix + QLatin1String(name);
            return def && def->column(column)
                       ? QStringLiteral("COALESCE(%1, '')").arg(db::quoteIdentifier(column))
                       : QStringLiteral("''");
        };
        return col("Address1") + QStringLiteral(" || :crlf || ") + col("Address2") +
               QStringLiteral(" || ") + col("City") + QStringLiteral(" || ' ' || ") + col("State") +
               QStringLiteral(" || ' ' || ") +
               (withPostCode ? col("PostCode") + QStringLiteral(" || ") : QString()) +
               QStringLiteral(":crlf || ") + col("Country");
    };
    // Bound by name because :crlf occurs more than once in a statement; a single named value
    // serves all of them.
    const db::Params crlf = db::Params::named({{QStringLiteral("crlf"), QStringLiteral("\r\n")}});
    const QString recipient = QStringLiteral("Recipient");
    s.execute(
        QStringLiteral("UPDATE \"Recipient\" SET \"Address\" = %1, \"ShipToAddress\" = %2")
            .arg(address(recipient, {}, true), address(recipient, QStringLiteral("ShipTo"), true)),
        crlf);
    s.execute(QStringLiteral("UPDATE \"DocMain\" SET \"ShipToAddress\" = %1")
                  .arg(address(QStringLiteral("DocMain"), QStringLiteral("ShipTo"), true)),
              crlf);
    // The false leaves the post code out of the company's address; the other three addresses ask
    // for it.
    s.execute(QStringLiteral("UPDATE \"Company\" SET \"Address\" = %1")
                  .arg(address(QStringLiteral("Company"), {}, false)),
              crlf);
    // Type 11 is inserted only if no row has that ID, so an existing one keeps its name and
    // counter.
    if (s.selectValue(QStringLiteral("SELECT count(*) FROM \"DocTypes\" WHERE \"ID\" = 11"))
            .toInt() == 0) {
        const QVariantMap js = seedRow(s, QStringLiteral("DocTypes"), QStringLiteral("ID"), 11);
        const QVariantMap invoice = seedRow(s, QStringLiteral("DocTypes"), QStringLiteral("ID"), 1);
        // The six bound values are, in order, IsCustom (false), Name, LinkedToInvt and AutoSNo
        // (both true) and the two e-mail texts, which come from the invoice seed. The literals
        // between them set Counter 1000, DefFilter 50, IsMemo 1 and RecipType 0.
        s.execute(QStringLiteral("INSERT INTO \"DocTypes\" (\"ID\", \"IsCustom\", \"Code\", "
                                 "\"Name\", \"Prefix\", \"Counter\", \"LinkedToInvt\", "
                                 "\"AutoSNo\", \"DefFilter\", \"IsMemo\", \"RecipType\", "
                                 "\"EmailBodyPlain\", \"EmailBodyHTML\") VALUES (11, ?, 'JS', ?, "
                                 "'JS', 1000, ?, ?, 50, 1, 0, ?, ?)"),
                  {false, js.value(QStringLiteral("Name")), true, true,
                   invoice.value(QStringLiteral("EmailBodyPlain")),
                   invoice.value(QStringLiteral("EmailBodyHTML"))});
    }
}

// Tables are made from the current schema, but their contents stop short of version 10: report
// rows and caption columns that RunUpgDBFromV10 adds are held back here. A table that already
// exists is neither changed nor seeded.
void RunUpgToV6AddReports(db::Session& s)
{
    TSchemaChanges c(s);
    const auto notLater = [](const QVariantMap& r) { return !addedInVersion10(r); };
    if (c.Create(QStringLiteral("RptDetail")))
        addSeedRows(s, QStringLiteral("RptDetail"), QStringLiteral("ID"), notLater);
    if (c.Create(QStringLiteral("RptMain")))
        addSeedRows(s, QStringLiteral("RptMain"), QStringLiteral("ID"), [](const QVariantMap& r) {
            return r.value(QStringLiteral("ID")).toInt() != 902;
        });
    if (c.Create(QStringLiteral("DocBodySpec")))
        addSeedRows(s, QStringLiteral("DocBodySpec"), {});
    // A copy, since the definition in the static map must stay whole for later steps. With the
    // three columns removed, addSeedRows leaves their values out of the seed rows, and
    // RunUpgDBFromV10 adds the columns afterwards.
    db::TableDef captions = TSchemaChanges::Current(QStringLiteral("DocHdrFtrSpec"));
    captions.columns.removeIf([](const db::ColumnDef& col) {
        return col.name == QLatin1String("HShowShipToAddr") ||
               col.name == QLatin1String("FTotTax2") || col.name == QLatin1String("LayoutType");
    });
    if (c.Create(captions))
        addSeedRows(s, QStringLiteral("DocHdrFtrSpec"), {});
    c.Create(QStringLiteral("Payment"));
}

// --- version 10 ----------------------------------------------------------------------------------

void RunUpgDBFromV10(db::Session& s)
{
    TSchemaChanges c(s);
    const QString user = QStringLiteral("User");
    // 1. The structure version table, users and their permissions.
    if (c.Create(QStringLiteral("ZolvoDBInfo")))
        s.setUserVersion(QStringLiteral("ZolvoDBInfo"), {1, 0});
    // Must come before the Add below. If PidReports were added first, Rename would find the new
    // name taken and do nothing, and the users' report permission would stay behind in RptPermID.
    c.Rename(user, QStringLiteral("RptPermID"), QStringLiteral("PidReports"));
    c.Add(user, {QStringLiteral("PidReports"),       QStringLiteral("PidReportsPrvw"),
                 QStringLiteral("PidUsers"),         QStringLiteral("PidSettings"),
                 QStringLiteral("PidInvoices"),      QStringLiteral("pIDSalesOrd"),
                 QStringLiteral("PidQuotations"),    QStringLiteral("PidCreditNotes"),
                 QStringLiteral("PidDebitNotes"),    QStringLiteral("PidDeliveryOrds"),
                 QStringLiteral("PidPackLists"),     QStringLiteral("PidProformaInv"),
                 QStringLiteral("PidPurchaseOrd"),   QStringLiteral("PidCustomDocs"),
                 QStringLiteral("PidMailBroadcast"), QStringLiteral("PidInventory"),
                 QStringLiteral("PidInventoryCost"), QStringLiteral("PidStockMvt"),
                 QStringLiteral("PidCustomers"),     QStringLiteral("PidVendors"),
                 QStringLiteral("PidReceipts"),      QStringLiteral("PidAccounts"),
                 QStringLiteral("PidSalesPersons"),  QStringLiteral("PidJobs"),
                 QStringLiteral("PidToDoList"),      QStringLiteral("PidOthers1"),
                 QStringLiteral("PidOthers2"),       QStringLiteral("PidOthers3"),
                 QStringLiteral("PidOthers4"),       QStringLiteral("PidOthers5")});
    c.Redefine(user, QStringLiteral("ID"));
    c.Add(user, kAudit);
    c.RebuildIndex(user, QStringLiteral("ByUserName"));
    c.DropTable(QStringLiteral("New"));

    // 2. A second tax.
    c.Redefine(QStringLiteral("Tax"), QStringLiteral("ID"));
    c.RebuildIndex(QStringLiteral("Tax"), QStringLiteral("ByTaxCode"));
    c.Create(QStringLiteral("Tax2"));
    c.Add(QStringLiteral("Company"),
          {QStringLiteral("TaxTypeID"), QStringLiteral("DefaultSalesTax2ID"),
           QStringLiteral("DefaultPurcTax2ID"), QStringLiteral("Tax1Acronym"),
           QStringLiteral("Tax2Acronym"), QStringLiteral("TaxOnFirst"), QStringLiteral("State"),
           QStringLiteral("DateFormat")});
    c.Add(QStringLiteral("Recipient"), {QStringLiteral("CreatedBy"), QStringLiteral("LastEditedBy"),
                                        QStringLiteral("ContactName"), QStringLiteral("Email"),
                                        QStringLiteral("Mobile"), QStringLiteral("Tax2ID")});

    // 3. Audit names.
    for (const char* t : {"Salesman", "DocMain", "InvtList", "Job", "RptMain", "ToDoList"})
        c.Add(QLatin1String(t), kAudit);
    c.DropTable(QStringLiteral("StateLayout"));

    // 4. Second tax on lines, documents and items.
    c.Add(QStringLiteral("DocDet"),
          {QStringLiteral("Tax2ID"), QStringLiteral("Tax2Code"), QStringLiteral("Tax2Rate"),
           QStringLiteral("Tax2Amt"), QStringLiteral("Weight"), QStringLiteral("Volume"),
           QStringLiteral("Integer1"), QStringLiteral("Float1"), QStringLiteral("Float2")});
    c.Add(QStringLiteral("DocMain"), {QStringLiteral("TotTax2"), QStringLiteral("Tax2TypeID")});
    c.Add(QStringLiteral("InvtList"), {QStringLiteral("Tax2ID"), QStringLiteral("PTax2ID")});

    // 5. Items, sub groups and lines.
    c.Add(QStringLiteral("InvtList"),
          {QStringLiteral("NonStockItem"), QStringLiteral("Volume"), QStringLiteral("Weight")});
    c.Add(QStringLiteral("InvSGrp"), kFullAudit);
    // The column takes its current definition first, so that the index made on the next line is
    // built on the changed table.
    c.Redefine(QStringLiteral("InvSGrp"), QStringLiteral("Name"));
    c.RebuildIndex(QStringLiteral("InvSGrp"), QStringLiteral("ByName"));
    c.RebuildIndex(QStringLiteral("DocDet"), QStringLiteral("ByMainDetailID"));
    c.Add(QStringLiteral("Company"), {QStringLiteral("DefaultPymtAC")});

    // 6. Stored layouts and document numbers.
    c.Add(QStringLiteral("RptDetail"), kAudit);
    c.Create(QStringLiteral("DocTemplates"));
    c.Add(QStringLiteral("DocTypes"), {QStringLiteral("DefaultTemplateID")});
    c.Create(QStringLiteral("DocSNoCounter"));

    // 7. Captions, receipts and payments, the stock receipt.
    c.Add(QStringLiteral("DocHdrFtrSpec"),
          {QStringLiteral("FTotTax2"), QStringLiteral("HShowShipToAddr")});
    // AddIndex leaves a ByDateRef that is already there, as in a Payment table that
    // RunUpgToV6AddReports has just made from the current schema.
    for (const char* t : {"Receipt", "Payment"}) {
        c.Add(QLatin1String(t), kFullAudit);
        c.AddIndex(QLatin1String(t), QStringLiteral("ByDateRef"));
    }
    // Added only where ID 50 is free. The bound values are IsCustom false, then LinkedToInvt and
    // AutoSNo true; the literals give Counter 1000, IsMemo 0 and RecipType 1. The e-mail texts are
    // not named, unlike for type 11, so they get the column defaults.
    if (s.selectValue(QStringLiteral("SELECT count(*) FROM \"DocTypes\" WHERE \"ID\" = 50"))
            .toInt() == 0)
        s.execute(QStringLiteral("INSERT INTO \"DocTypes\" (\"ID\", \"IsCustom\", \"Code\", "
                                 "\"Name\", \"Prefix\", \"Counter\", \"LinkedToInvt\", "
                                 "\"AutoSNo\", \"IsMemo\", \"RecipType\") VALUES (50, ?, 'SR', "
                                 "'Stock Receipt', 'SR', 1000, ?, ?, 0, 1)"),
                  {false, true, true});
    c.Add(QStringLiteral("ToDoList"),
          {QStringLiteral("UEnteredBy"), QStringLiteral("UForActionBy")});

    // 8. Document delivery and several currencies.
    c.Add(user, {QStringLiteral("PidLettersFaxes")});
    c.Add(QStringLiteral("Company"), {QStringLiteral("CompanyID")});
    // Documents stored before it count as printed and e-mailed.
    c.Add(QStringLiteral("DocMain"), {QStringLiteral("DeliveryStatusID")});
    c.Add(QStringLiteral("GLAccounts"), kAudit);
    c.Add(QStringLiteral("Company"),
          {QStringLiteral("MultiCurrEnabled"), QStringLiteral("BaseCurrCode"),
           QStringLiteral("BaseCurrSym")});
    c.Add(QStringLiteral("DocMain"),
          {QStringLiteral("UseFCurr"), QStringLiteral("CurrCode"), QStringLiteral("CurrSym")});
    c.Add(QStringLiteral("Recipient"), {QStringLiteral("UseFCurr")});
    c.Create(QStringLiteral("Currency"));

    // 9. Statements and the company mailbox.
    c.Add(user, {QStringLiteral("PidCustStatements")});
    c.Create(QStringLiteral("MailBox"));
    c.Create(QStringLiteral("MailBoxCannedMes"));
    c.Add(QStringLiteral("MailBoxCannedMes"), {QStringLiteral("PlainText")});
    // Called whatever Create returned, so an existing table is topped up too. Seeds whose ID is
    // present are skipped, and only those of e-mail types 10, 40 and 42 are considered.
    addSeedRows(s, QStringLiteral("MailBoxCannedMes"), QStringLiteral("ID"),
                [](const QVariantMap& r) {
                    const int type = r.value(QStringLiteral("EmailTypeID")).toInt();
                    return type == 10 || type == 40 || type == 42;
                });

    // 10. Layout kinds, voucher delivery and the second-tax reports.
    c.Add(QStringLiteral("DocTypes"),
          {QStringLiteral("EmailSubject"), QStringLiteral("LayoutType")});
    // RunUpgToV6AddReports makes the table without this column, so it must be added before the
    // UPDATE can name it.
    c.Add(QStringLiteral("DocHdrFtrSpec"), {QStringLiteral("LayoutType")});
    s.execute(QStringLiteral("UPDATE \"DocHdrFtrSpec\" SET \"LayoutType\" = 1"));
    for (const char* t : {"Receipt", "Payment"})
        c.Add(QLatin1String(t),
              {QStringLiteral("DeliveryStatusID"), QStringLiteral("DeliveryLog")});
    // The other half of the split in RunUpgToV6AddReports: main row 902 goes in first, then the
    // detail rows that belong to it and the named statement. The check on ID keeps a repeat run
    // from adding them twice.
    addSeedRows(s, QStringLiteral("RptMain"), QStringLiteral("ID"),
                [](const QVariantMap& r) { return r.value(QStringLiteral("ID")).toInt() == 902; });
    addSeedRows(s, QStringLiteral("RptDetail"), QStringLiteral("ID"), addedInVersion10);

    // 11. Item images in the current format (old images are lost).
    c.DropColumn(QStringLiteral("InvtList"), QStringLiteral("Image"));
    c.Add(QStringLiteral("InvtList"), {QStringLiteral("Image")});
}
