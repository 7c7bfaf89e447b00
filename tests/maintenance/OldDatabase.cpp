// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "tests/maintenance/OldDatabase.h"

#include <QDate>

#include "company/USeedRows.h"
#include "platform/db/Currency.h"
#include "platform/db/Session.h"

namespace testsupport {

namespace {

// Takes a company database back to an earlier structure version, and lists where one database's
// structure falls short of another's. MakeOldDatabase calls InsertSeedRows, then strips structure
// from the newest layer to the oldest, as far as the requested version needs, then writes sample
// rows and the version value, all in one transaction. The layers must run in that order, because
// later ones drop tables and columns that earlier ones still alter. MissingStructure stands apart
// and only reads the two sessions it is given.
void drop(db::Session& s, const QString& table, const QStringList& columns)
{
    // The definition is fetched again for each column, since the drop before it has changed the
    // table. Columns already gone are passed over, but the table itself must exist.
    for (const QString& c : columns)
        if (s.tableDef(table)->column(c))
            s.dropColumn(table, c);
}

void dropTables(db::Session& s, const QStringList& tables)
{
    for (const QString& t : tables)
        if (s.tableExists(t))
            s.dropTable(t);
}

// The pair leaves Created and LastEdited in place where a table has them; kFullAudit takes all
// four.
const QStringList kAudit = {QStringLiteral("CreatedBy"), QStringLiteral("LastEditedBy")};
const QStringList kFullAudit = {QStringLiteral("CreatedBy"), QStringLiteral("Created"),
                                QStringLiteral("LastEditedBy"), QStringLiteral("LastEdited")};

// What the version-10 script adds, taken away.
void beforeVersion10Script(db::Session& s)
{
    dropTables(s, {"ZolvoDBInfo", "Tax2", "DocTemplates", "DocSNoCounter", "Currency", "MailBox",
                   "MailBoxCannedMes"});
    // Neither table may exist yet, as a plain CREATE TABLE fails on a name already in use.
    s.execute(QStringLiteral("CREATE TABLE \"New\" (\"A\" INTEGER)"));
    s.execute(QStringLiteral("CREATE TABLE \"StateLayout\" (\"A\" INTEGER)"));
    // Names are gathered first and dropped after the loop, because dropping a column changes the
    // list being walked. PidReports is held back since it is renamed below, not dropped.
    QStringList permissions;
    for (const db::ColumnDef& c : s.tableDef(QStringLiteral("User"))->columns)
        if (c.name.startsWith(QLatin1String("Pid"), Qt::CaseInsensitive) &&
            c.name != QLatin1String("PidReports"))
            permissions << c.name;
    drop(s, "User", permissions + kAudit);
    s.dropIndex(QStringLiteral("User"), QStringLiteral("ByUserName"));
    s.renameColumn(QStringLiteral("User"), QStringLiteral("PidReports"),
                   QStringLiteral("RptPermID"));
    drop(s, "Company",
         {"TaxTypeID", "DefaultSalesTax2ID", "DefaultPurcTax2ID", "Tax1Acronym", "Tax2Acronym",
          "TaxOnFirst", "State", "DateFormat", "DefaultPymtAC", "CompanyID", "MultiCurrEnabled",
          "BaseCurrCode", "BaseCurrSym"});
    drop(s, "Recipient",
         {"CreatedBy", "LastEditedBy", "ContactName", "Email", "Mobile", "Tax2ID", "UseFCurr"});
    // oldRows writes to this column and the next for each version, so no later layer may drop
    // them.
    s.addColumn(QStringLiteral("Recipient"),
                {QStringLiteral("MainContactName"), db::FieldType::Char, 40, {}});
    s.addColumn(QStringLiteral("Recipient"),
                {QStringLiteral("MainContactEmail"), db::FieldType::Char, 100, {}});
    for (const char* t : {"Salesman", "DocMain", "InvtList", "Job", "RptMain", "ToDoList",
                          "RptDetail", "GLAccounts"})
        drop(s, QLatin1String(t), kAudit);
    drop(s, "DocDet",
         {"Tax2ID", "Tax2Code", "Tax2Rate", "Tax2Amt", "Weight", "Volume", "Integer1", "Float1",
          "Float2"});
    drop(s, "DocMain",
         {"TotTax2", "Tax2TypeID", "DeliveryStatusID", "UseFCurr", "CurrCode", "CurrSym"});
    drop(s, "InvtList", {"Tax2ID", "PTax2ID", "NonStockItem", "Volume", "Weight"});
    drop(s, "InvSGrp", kFullAudit);
    s.dropIndex(QStringLiteral("InvSGrp"), QStringLiteral("ByName"));
    s.redefineColumn(QStringLiteral("InvSGrp"),
                     {QStringLiteral("Name"), db::FieldType::Char, 30, {}});
    drop(s, "DocTypes", {"DefaultTemplateID", "EmailSubject", "LayoutType"});
    drop(s, "DocHdrFtrSpec", {"FTotTax2", "HShowShipToAddr", "LayoutType"});
    // Both tables are cut alike here; below version 6 Payment is then dropped whole, while Receipt
    // stays.
    for (const char* t : {"Receipt", "Payment"}) {
        s.dropIndex(QLatin1String(t), QStringLiteral("ByDateRef"));
        drop(s, QLatin1String(t), kFullAudit + QStringList{"DeliveryStatusID", "DeliveryLog"});
    }
    drop(s, "ToDoList", {"UEnteredBy", "UForActionBy"});
    s.execute(QStringLiteral("DELETE FROM \"DocTypes\" WHERE \"ID\" = 50"));
    s.execute(QStringLiteral("DELETE FROM \"RptMain\" WHERE \"ID\" = 902"));
    // The match on Name also removes a line of that name that belongs to a report other than 902.
    s.execute(QStringLiteral("DELETE FROM \"RptDetail\" WHERE \"MainID\" = 902 OR \"Name\" = "
                             "'Statements - With Receipts'"));
}

// What the step to version 6 adds, taken away.
void beforeVersion6(db::Session& s)
{
    // The version-10 layer drops columns from RptMain, RptDetail and DocHdrFtrSpec and an index
    // from Payment, so these tables can go only after it has run.
    dropTables(s, {"RptDetail", "RptMain", "DocBodySpec", "DocHdrFtrSpec", "Payment"});
    s.execute(QStringLiteral("DELETE FROM \"DocTypes\" WHERE \"ID\" = 11"));
    // With LayoutData1 gone, oldRows skips its stored layouts, so a database made for a version
    // below 6 has none of them.
    drop(s, "DocTypes",
         {"LayoutName1", "LayoutData1", "LayoutName2", "LayoutData2", "LayoutName3", "LayoutData3",
          "LayoutName4", "LayoutData4", "LayoutPreview", "LayoutPrint", "LayoutEmail",
          "TermsNConditions"});
    drop(s, "Company", {"Address", "Letterhead", "Logo"});
    drop(s, "Recipient", {"Address", "ShipToAddress", "ShipToTel", "ShipToFax"});
    drop(s, "DocMain", {"ShipToAddress", "HMemo1", "HMemo2", "FMemo1", "FMemo2"});
    // This column exists only because beforeVersion10Script renamed PidReports to it; the drop is
    // made without a check.
    s.dropColumn(QStringLiteral("User"), QStringLiteral("RptPermID"));
}

// Runs only after beforeVersion6, as a version below 5 is also below 6. ShipToTel and ShipToFax
// leave DocMain here, whereas Recipient lost its own pair one layer earlier.
void beforeVersion5(db::Session& s)
{
    dropTables(s, {"EmailBody", "UnitMeasure"});
    drop(s, "DocMain", {"DeliveryLog", "ShipToTel", "ShipToFax"});
    drop(s, "DocTypes", {"EmailBodyPlain", "EmailBodyHTML"});
    drop(s, "Recipient", {"TaxRegNo"});
    s.redefineColumn(QStringLiteral("Recipient"),
                     {QStringLiteral("Name"), db::FieldType::Char, 40, {}});
}

// The oldest layer, run on top of all the others. Envelope goes here, while MakeOldDatabase makes
// sure that versions from 3.005 up have it.
void beforeVersion3005(db::Session& s)
{
    dropTables(s, {"Envelope"});
    drop(s, "DocTypes", {"IsMemo", "RecipType"});
    drop(s, "Recipient", {"ContactID", "ExcMailList"});
    drop(s, "DocMain", {"MessageID", "Status", "StatusChanged", "Remarks"});
    s.dropIndex(QStringLiteral("Contact"), QStringLiteral("ByName"));
    drop(s, "Contact", {"Mobile"});
}

// The same rows serve each version, so a table or column named here outside the layout check must
// survive all the layers above. It has to run after them, since MainContactName and
// MainContactEmail exist only once the version-10 layer has added them.
void oldRows(db::Session& s)
{
    const OldRows rows;
    s.execute(QStringLiteral("UPDATE \"Company\" SET \"Taxable\" = ?"), {true});
    // Each document type gets a counter of its own: type 1 has 2001, the number used in IN2001
    // below, and type 5 has 2005.
    s.execute(QStringLiteral("UPDATE \"DocTypes\" SET \"Counter\" = 2000 + \"ID\""));
    // Three stored layouts: two of the invoice (the second without a name), one of the quote.
    if (s.tableDef(QStringLiteral("DocTypes"))->column(QStringLiteral("LayoutData1"))) {
        s.execute(
            QStringLiteral("UPDATE \"DocTypes\" SET \"LayoutName1\" = 'Plain', \"LayoutData1\" "
                           "= ?, \"LayoutName2\" = '', \"LayoutData2\" = ? WHERE \"ID\" = 1"),
            {QByteArray("<layout a/>"), QByteArray("<layout b/>")});
        s.execute(QStringLiteral("UPDATE \"DocTypes\" SET \"LayoutData1\" = ? WHERE \"ID\" = 5"),
                  {QByteArray("<layout q/>")});
    }
    s.execute(QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", "
                             "\"Address1\", \"City\", \"Country\", \"MainContactName\", "
                             "\"MainContactEmail\") VALUES ('R1', 1, 'Acme', '1 Main St', 'Perth', "
                             "'Australia', ?, ?)"),
              {rows.longContact, rows.longEmail});
    s.execute(QStringLiteral("INSERT INTO \"InvMGrp\" (\"ID\", \"Name\") VALUES ('M1', "
                             "'Hardware')"));
    // S2 points to main group M9, though M1 is the only main group written here, which gives a
    // subgroup without its parent.
    s.execute(QStringLiteral("INSERT INTO \"InvSGrp\" (\"MainID\", \"ID\", \"Name\") VALUES "
                             "('M1', 'S1', 'Bolts'), ('M9', 'S2', 'Loose')"));
    s.execute(QStringLiteral("INSERT INTO \"InvtList\" (\"ID\", \"SubGrpID\", \"ProductID\", "
                             "\"Description\", \"UM\") VALUES ('I1', 'S1', 'B-10', 'Bolt 10mm', "
                             "'ea')"));
    s.execute(QStringLiteral("INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", "
                             "\"DocDate\") VALUES ('D1', 1, 'IN2001', ?)"),
              {QDate(2019, 3, 4)});
    // Three cases of the link to a document: SM1 has an empty DocMainID, SM2 belongs to D1 and
    // shares its date and number, and SM3 has NULL and gets no lines.
    s.execute(QStringLiteral("INSERT INTO \"StockMvtMain\" (\"ID\", \"DocMainID\", \"DocDate\", "
                             "\"RefNo\", \"RecipientID\", \"Description\") VALUES ('SM1', '', ?, "
                             "'COUNT-1', 'R1', 'Stock count'), ('SM2', 'D1', ?, 'IN2001', 'R1', "
                             "'Invoice'), ('SM3', NULL, ?, 'EMPTY', 'R1', 'No lines')"),
              {QDate(2020, 5, 1), QDate(2019, 3, 4), QDate(2020, 6, 1)});
    // L1 has both quantities, 5 in and 2 out for a net 3; L2 has neither; L3 has only 1 out, with
    // NULL for the quantity in.
    s.execute(QStringLiteral("INSERT INTO \"StockMvtDet\" (\"MainID\", \"ID\", \"ItemID\", "
                             "\"QtyIn\", \"QtyOut\", \"UnitPrice\") VALUES ('SM1', 'L1', 'I1', "
                             "5, 2, ?), ('SM1', 'L2', 'I1', NULL, NULL, ?), ('SM2', 'L3', 'I1', "
                             "NULL, 1, ?)"),
              {QVariant::fromValue(db::Currency::fromString(QStringLiteral("3.50"))),
               QVariant::fromValue(db::Currency::fromString(QStringLiteral("9.99"))),
               QVariant::fromValue(db::Currency::fromString(QStringLiteral("3.50")))});
}

} // namespace

// An empty dbStrVer stops after the version-10 layer and stores version 6. Otherwise the number
// decides: "4" also runs the layers for 6 and 5 but keeps Envelope, and "3.00" runs them all. Text
// that is no number reads as 0 and so gives the oldest structure.
void MakeOldDatabase(CompanyFixture& company, const QString& dbStrVer)
{
    auto s = company.database.openSession(QStringLiteral("old"));
    db::Transaction tx(*s);
    InsertSeedRows(*s);
    beforeVersion10Script(*s);
    if (!dbStrVer.isEmpty()) {
        const double d = dbStrVer.toDouble();
        if (d < 6)
            beforeVersion6(*s);
        if (d < 5)
            beforeVersion5(*s);
        // "3.005" parses to the same double as this literal, so that version itself keeps the
        // layer and only lower ones lose it.
        if (d < 3.005)
            beforeVersion3005(*s);
        else if (!s->tableExists(QStringLiteral("Envelope"))) {
            db::TableDef envelope;
            envelope.name = QStringLiteral("Envelope");
            envelope.columns = {{QStringLiteral("ID"), db::FieldType::Char, 12, {}}};
            envelope.primaryKey = {QStringLiteral("ID")};
            s->createTable(envelope);
        }
    }
    oldRows(*s);
    s->execute(QStringLiteral("UPDATE \"Data\" SET \"StringValue\" = ? WHERE \"VarName\" = "
                              "'DB_STR_VER'"),
               {dbStrVer.isEmpty() ? QStringLiteral("6") : dbStrVer});
    // The UPDATE above changes nothing when the row is absent; counting after it means the INSERT
    // runs only then, and DB_STR_VER never gets a second row from here.
    if (s->selectValue(QStringLiteral("SELECT count(*) FROM \"Data\" WHERE \"VarName\" = "
                                      "'DB_STR_VER'"))
            .toInt() == 0)
        s->execute(QStringLiteral("INSERT INTO \"Data\" (\"VarName\", \"StringValue\") VALUES "
                                  "('DB_STR_VER', ?)"),
                   {dbStrVer.isEmpty() ? QStringLiteral("6") : dbStrVer});
    // Comes after all creating and dropping of tables, so the format is set on exactly those that
    // remain, New and StateLayout among them.
    if (!dbStrVer.isEmpty())
        for (const QString& t : s->tableNames())
            s->setTableFormat(t, QStringLiteral("3.00"));
    tx.commit();
}

// The check runs one way: tables, columns or indexes found only in have are not reported, nor are
// differences in primary keys. An empty list means that nothing compared here is missing or
// different.
QStringList MissingStructure(db::Session& wanted, db::Session& have)
{
    QStringList out;
    for (const QString& t : wanted.tableNames()) {
        const db::TableDef* w = wanted.tableDef(t);
        const db::TableDef* h = have.tableDef(t);
        if (!w)
            continue;
        if (!h) {
            out << QStringLiteral("table %1").arg(t);
            continue;
        }
        for (const db::ColumnDef& c : w->columns) {
            // A missing column is listed as table.column; one of another type or size shows what
            // have holds first, so size 30 where 50 is wanted ends in (30) for the first type and
            // (50) for the second.
            const db::ColumnDef* hc = h->column(c.name);
            if (!hc)
                out << QStringLiteral("%1.%2").arg(t, c.name);
            else if (hc->type != c.type || hc->size != c.size)
                out << QStringLiteral("%1.%2 %3(%4) for %5(%6)")
                           .arg(t, c.name, db::fieldTypeName(hc->type))
                           .arg(hc->size)
                           .arg(db::fieldTypeName(c.type))
                           .arg(c.size);
        }
        for (const db::IndexDef& i : w->indexes) {
            // Indexes are looked up by name, so an equal one under another name counts as missing.
            // A missing index and a differing one give the same line.
            const db::IndexDef* hi = h->index(i.name);
            if (!hi || hi->columns != i.columns || hi->unique != i.unique ||
                hi->caseInsensitive != i.caseInsensitive)
                out << QStringLiteral("index %1.%2").arg(t, i.name);
        }
    }
    return out;
}

} // namespace testsupport
