// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/UStatementAgeing.h"

#include "company/UDBUtilities.h"
#include "platform/db/Session.h"

namespace {

// Works out what customers owe at a statement date and how late it is. ReadAgeingDocuments fetches
// the documents with an open balance, sorted by customer; AgeCustomers relies on that order to add
// up each customer's run of documents through TAgeingSums. TSelCustomers is an in-memory table
// with columns for such sums and a selection mark. Amounts stay in db::Currency, and a null amount
// counts as zero.
db::Currency moneyOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType().id() == qMetaTypeId<db::Currency>())
        return value.value<db::Currency>();
    return db::Currency::fromDouble(value.toDouble());
}

// The DocTypeID whose total is turned negative, so that it reduces what the customer owes.
constexpr int kCreditNote = 2;

} // namespace

// A document of 1 March on a statement of 15 April is 45 days old; with terms of 30 days it is 15
// days overdue. The result is 0 on the due day and negative before it.
int StatementOverdueDays(const QDate& docDate, const QDate& statementDate, int creditTerms)
{
    return static_cast<int>(docDate.daysTo(statementDate)) - creditTerms;
}

void TAgeingSums::add(const TAgeingDoc& doc, const QDate& statementDate)
{
    // Documents without a date or dated after the statement count in none of the sums.
    if (!doc.DocDate.isValid() || doc.DocDate > statementDate)
        return;
    const int overdue = StatementOverdueDays(doc.DocDate, statementDate, doc.CreditTerms);
    BalDue += doc.BalanceDue;
    // The sums overlap: a document 75 days overdue is added to Overdue, Overdue30 and Overdue60
    // but not to Overdue90. The limits are exclusive, so exactly 30 days is not yet in Overdue30.
    // Do not add the columns together.
    if (overdue > 0)
        Overdue += doc.BalanceDue;
    if (overdue > 30)
        Overdue30 += doc.BalanceDue;
    if (overdue > 60)
        Overdue60 += doc.BalanceDue;
    if (overdue > 90)
        Overdue90 += doc.BalanceDue;
}

std::vector<TAgeingDoc> ReadAgeingDocuments(db::Session& session, const QString& customerID)
{
    QString sql = QStringLiteral(
        "SELECT d.\"CustomerID\", r.\"Name\", d.\"DocDate\", d.\"DocNo\", r.\"CreditTerms\", "
        "d.\"DocTypeID\", d.\"TotAftTax\", d.\"TotReceived\" FROM \"DocMain\" d "
        "JOIN \"Recipient\" r ON r.\"ID\" = d.\"CustomerID\" "
        "WHERE d.\"DocTypeID\" IN (1, 2, 3) AND r.\"Type\" = 1");
    db::Params params;
    // An empty ID means all customers. A given one is bound as a parameter, not written into the
    // SQL.
    if (!customerID.isEmpty()) {
        sql += QStringLiteral(" AND d.\"CustomerID\" = ?");
        params.add(customerID);
    }
    // AgeCustomers needs each customer's documents next to each other. Sorting by name alone would
    // mix two customers who share one, hence the ID as second key.
    sql += QStringLiteral(" ORDER BY r.\"Name\", d.\"CustomerID\", d.\"DocDate\", d.\"DocNo\"");
    const db::Result rows = session.select(sql, params);
    std::vector<TAgeingDoc> docs;
    docs.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        db::Currency total = moneyOf(rows.value(i, QStringLiteral("TotAftTax")));
        if (rows.value(i, QStringLiteral("DocTypeID")).toInt() == kCreditNote)
            total = -total;
        const db::Currency balance = total - moneyOf(rows.value(i, QStringLiteral("TotReceived")));
        // Settled documents are left out: a remainder of 0.004 rounds to zero and is skipped. The
        // balance that is kept is not rounded.
        if (balance.rounded(2) == db::Currency())
            continue;
        TAgeingDoc d;
        d.CustomerID = rows.value(i, QStringLiteral("CustomerID")).toString().trimmed();
        d.CustomerName = rows.value(i, QStringLiteral("Name")).toString();
        d.DocDate = rows.value(i, QStringLiteral("DocDate")).toDate();
        d.DocNo = rows.value(i, QStringLiteral("DocNo")).toString().trimmed();
        d.CreditTerms = rows.value(i, QStringLiteral("CreditTerms")).toInt();
        d.BalanceDue = balance;
        docs.push_back(std::move(d));
    }
    return docs;
}

std::vector<TCustomerAgeing> AgeCustomers(const std::vector<TAgeingDoc>& docs,
                                          const QDate& statementDate)
{
    std::vector<TCustomerAgeing> out;
    // The header has no step because the inner loop moves `i`. It advances at least once, since
    // the first document always matches its own customer, so the outer loop ends.
    for (std::size_t i = 0; i < docs.size();) {
        TCustomerAgeing c;
        c.CustomerID = docs[i].CustomerID;
        c.CustomerName = docs[i].CustomerName;
        for (; i < docs.size() && docs[i].CustomerID == c.CustomerID; ++i)
            c.Sums.add(docs[i], statementDate);
        // Drops customers whose documents cancel out, such as 100 against a credit of 100, and
        // those with nothing dated up to the statement date.
        if (c.Sums.BalDue != db::Currency())
            out.push_back(std::move(c));
    }
    return out;
}

// --- statements' customers --------------------------------------------------------------------

TSelCustomers::TSelCustomers(db::MemoryCatalog& catalog, QObject* parent)
    : db::MemoryTable(catalog, parent)
{
    setObjectName(QStringLiteral("tblSelCustomers"));
    setTableName(QStringLiteral("SelCustomers"));
    // The table is created on first opening; later openings find it and keep its rows.
    beforeOpen = [this](db::Dataset&) {
        if (!exists())
            createTable(Definition());
    };
    // New rows start out selected and get a fresh ID, which the primary key needs.
    onNewRecord = [](db::Dataset& d) {
        d.setValue(QStringLiteral("Sel"), true);
        d.setValue(QStringLiteral("ID"), NewRecordID());
    };
    const std::pair<const char*, const char*> labels[] = {{"Sel", "Selected"},
                                                          {"CustomerName", "Customer Name"},
                                                          {"BalDue", "Total Due"},
                                                          {"Overdue30", "> 30Days O/due"},
                                                          {"Overdue60", "> 60Days O/due"},
                                                          {"Overdue90", "> 90Days O/due"}};
    for (const auto& [name, label] : labels)
        defineField(QLatin1String(name)).setLabel(QLatin1String(label));
}

db::TableDef TSelCustomers::Definition()
{
    db::TableDef def;
    def.name = QStringLiteral("SelCustomers");
    using db::FieldType;
    def.columns = {{QStringLiteral("Sel"), FieldType::Boolean, 0, {}},
                   {QStringLiteral("CustomerName"), FieldType::VarChar, 50, {}},
                   {QStringLiteral("BalDue"), FieldType::Money, 0, {}},
                   {QStringLiteral("Overdue"), FieldType::Money, 0, {}},
                   {QStringLiteral("Overdue30"), FieldType::Money, 0, {}},
                   {QStringLiteral("Overdue60"), FieldType::Money, 0, {}},
                   {QStringLiteral("Overdue90"), FieldType::Money, 0, {}},
                   {QStringLiteral("ID"), FieldType::VarChar, 12, {}},
                   {QStringLiteral("CustomerID"), FieldType::VarChar, 12, {}}};
    // The key is the row's own ID, not CustomerID, so the key itself does not stop a customer from
    // appearing twice.
    def.primaryKey = {QStringLiteral("ID")};
    // ID follows the name so that customers with equal names still have a definite order.
    def.indexes = {{QStringLiteral("ByName"),
                    {QStringLiteral("CustomerName"), QStringLiteral("ID")},
                    false,
                    true}};
    return def;
}
