// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "reports/UReportSql.h"

#include "company/UCriteria.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlText.h"
#include "reports/USqlColumns.h"

namespace reportsql {

namespace {

// What is still owed on a document, to the cent; nothing received counts as 0.
QString balance()
{
    // Without COALESCE a NULL TotReceived would make the whole difference NULL. A document of
    // 107.00 with nothing received gives 107.00, and one with 50.00 received gives 57.00.
    return db::Dialect::roundMoney(
        QStringLiteral("m.\"TotAftTax\" - COALESCE(m.\"TotReceived\", 0)"), 2);
}

// DocumentList selects this list and DocumentListFields takes its names from it, so the fields
// offered and the columns returned stay in step. The expressions rely on the aliases m, r and t
// that DocumentList gives its tables; a new alias here needs a join there.
Cols documentColumns(ListKind kind)
{
    Cols c;
    same(c, "m", {"DocTypeID"});
    add(c, QStringLiteral("t.\"Name\""), "DocType");
    same(c, "m", {"DocNo", "DocDate", "Description"});
    add(c, QStringLiteral("r.\"Name\""), "Recipient Name");
    add(c, QStringLiteral("r.\"Address\""), "Recipient Address");
    // Letters leave here with their own texts and no amounts, so the money, shipping and credit
    // columns below never apply to them.
    if (kind == ListKind::Letters) {
        same(c, "r", {"ContactName"});
        same(c, "m", {"AttnTo", "Dear", "CustRef", "OwnRef"});
        add(c, QStringLiteral("m.\"HeaderText\""), "Subject");
        add(c, QStringLiteral("m.\"SummaryText\""), "BodyText");
        same(c, "m", {"Remarks", "DeliveryLog"});
        same(c, "r", {"Tel", "Fax", "WebSite", "Discount", "TaxRegNo"});
        return c;
    }
    add(c, QStringLiteral("m.\"TotBefTax\""), "Tot.Bef.Tax");
    add(c, QStringLiteral("m.\"TotTax\""), "Tot.Tax");
    // The second tax is listed for invoices alone; the other kinds that reach this point show just
    // Tot.Tax.
    if (kind == ListKind::Invoices)
        add(c, QStringLiteral("m.\"TotTax2\""), "Tot.Tax2");
    add(c, QStringLiteral("m.\"TotAftTax\""), "Tot.Aft.Tax");
    // Selected as stored, so it can be NULL in a row whose balance is still worked out, since
    // balance() counts a missing receipt as 0.
    add(c, QStringLiteral("m.\"TotReceived\""), "Tot.Received");
    // The same balance goes under two names, TotBalDue for quotations and Tot.Bal.Due for the
    // other kinds, while Plain gets none. A layout finds a field by its name, so neither spelling
    // can be changed to match the other without breaking layouts that use it.
    if (kind == ListKind::Quotations)
        add(c, balance(), "TotBalDue");
    else if (kind != ListKind::Plain)
        add(c, balance(), "Tot.Bal.Due");
    same(c, "m",
         {"SalesmanID", "AccountID", "AttnTo", "Dear", "CustRef", "OwnRef", "DONo", "ShipToName",
          "ShipToAttnTo", "Remarks", "DeliveryLog", "ShipToTel", "ShipToFax", "ShipToAddress"});
    same(c, "r", {"CreditLimit", "CreditTerms", "Tel", "Fax", "WebSite", "Discount", "TaxRegNo"});
    if (kind == ListKind::Quotations)
        same(c, "m", {"Status"});
    if (kind == ListKind::Custom) {
        add(c, QStringLiteral("m.\"HeaderText\""), "Subject");
        add(c, QStringLiteral("m.\"SummaryText\""), "BodyText");
        same(c, "m", {"HMemo1", "HMemo2", "FMemo1", "FMemo2"});
    }
    return c;
}

// Each case uses the table aliases of the matching case in MasterListStatement, and
// MasterListFields takes the field names from here. Change a case together with its FROM clause
// there.
Cols masterColumns(MasterList list)
{
    Cols c;
    switch (list) {
    case MasterList::Customers:
        same(c, "r",
             {"ID",           "Type",       "Created",     "LastEdited",  "No",         "Name",
              "DebtorType",   "AccountID",  "CreditLimit", "CreditTerms", "Tel",        "Fax",
              "WebSite",      "ShipToName", "TaxID",       "TaxOverides", "SalesmanID", "Discount",
              "UseLastPrice", "Status",     "Remarks",     "ExcMailList", "TaxRegNo",   "Address"});
        // The customer's contact and e-mail take the Main names because the salesman's own Email
        // is added further down under its plain name.
        add(c, QStringLiteral("r.\"ContactName\""), "MainContactName");
        add(c, QStringLiteral("r.\"Email\""), "MainEmail");
        same(c, "r", {"ShipToAddress", "ShipToTel", "ShipToFax"});
        // The customer row already supplies ID, so the salesman's key needs another name. The s
        // columns come through a LEFT JOIN and are NULL for a customer without a salesman.
        add(c, QStringLiteral("s.\"ID\""), "ID_1");
        add(c, QStringLiteral("s.\"Name\""), "Salesman");
        same(c, "s", {"JobTitle", "TelExt", "TelHome", "Pager", "TelMobile", "Email"});
        break;
    case MasterList::Vendors:
        // Everything comes from the recipient row itself, which is why the vendor statement needs
        // no join.
        same(c, "r", {"ID",           "Type",          "Created",    "LastEdited",  "No",
                      "Name",         "Address",       "DebtorType", "CurrencyID",  "AccountID",
                      "CreditLimit",  "CreditTerms",   "Tel",        "Fax",         "WebSite",
                      "ShipToName",   "ShipToAddress", "TaxID",      "TaxOverides", "Discount",
                      "UseLastPrice", "Status",        "Remarks",    "ContactID",   "TaxRegNo",
                      "ShipToTel",    "ShipToFax"});
        break;
    case MasterList::Accounts:
        same(c, "a", {"ID", "Created", "LastEdited", "Name"});
        break;
    case MasterList::SalesPersons:
        same(c, "s",
             {"ID", "CreatedBy", "CreatedID", "Created", "LastEditedBy", "LastEditedID",
              "LastEdited", "Name", "JobTitle", "TelExt", "TelHome", "Pager", "TelMobile",
              "Email"});
        break;
    case MasterList::Jobs:
        same(c, "j",
             {"ID", "Created", "LastEdited", "JobNo", "Name", "CustomerID", "ContractDate",
              "DueDate", "ContractPrice", "Completed", "CompletedOn", "Description"});
        // Name is already the job's own name. This column and the customer details after it are
        // NULL when the job has no matching customer, as the join is a LEFT JOIN.
        add(c, QStringLiteral("r.\"Name\""), "CustomerName");
        same(c, "r",
             {"CreditTerms", "Tel", "Fax", "WebSite", "ShipToName", "Remarks", "TaxRegNo",
              "Address", "ShipToAddress", "ShipToTel", "ShipToFax"});
        break;
    case MasterList::Users:
        // The password is never offered to layouts.
        same(c, "u",
             {"ID", "UserName", "Administrator", "LastEdited", "Created", "FirstName", "LastName",
              "Email", "Tel"});
        break;
    }
    return c;
}

QString costOr(bool withCost, const QString& expr)
{
    // The column stays in the result and only its value becomes NULL, so a layout that uses a cost
    // field still finds it when costs are withheld.
    return withCost ? expr : QStringLiteral("NULL");
}

// The movement of a stock-moving line: in for credit notes and stock receipts, out for
// invoices and debit notes.
void movementColumns(Cols& c, bool withName)
{
    // The expressions need the aliases m, d and i of stockLinesFrom, and r as well when withName
    // is set. A caller that passes false has to add RecipientName itself if it wants the field.
    same(c, "m", {"DocDate"});
    add(c, QStringLiteral("m.\"DocNo\""), "RefNo");
    add(c, QStringLiteral("m.\"CustomerID\""), "RecipientID");
    if (withName)
        add(c, QStringLiteral("r.\"Name\""), "RecipientName");
    same(c, "m", {"Description"});
    // This is the total of the whole document, repeated on each of its lines. Adding it up over
    // the rows would count a document with three item lines three times; Amount is the figure of
    // the single line.
    add(c, QStringLiteral("m.\"TotBefTax\""), "Total");
    // A CASE without ELSE yields NULL, so a line fills one of the two quantity columns. Five
    // pieces on a document of type 2 give QtyIn 5 and QtyOut NULL; on type 1 it is the other way
    // round.
    add(c, QStringLiteral("CASE WHEN m.\"DocTypeID\" IN (2, 50) THEN d.\"Qty\" END"), "QtyIn");
    add(c, QStringLiteral("CASE WHEN m.\"DocTypeID\" IN (1, 3) THEN d.\"Qty\" END"), "QtyOut");
    same(c, "d", {"UnitPrice"});
    // Incoming lines keep their sign and outgoing ones are negated, so a line of 40.00 on a
    // document of type 1 shows as -40.00. The ELSE relies on stockLinesFrom letting through types
    // 1, 2, 3 and 50 alone; a further type added there would count as outgoing here.
    add(c,
        QStringLiteral(
            "CASE WHEN m.\"DocTypeID\" IN (2, 50) THEN d.\"Amount\" ELSE -d.\"Amount\" END"),
        "Amount");
    add(c, QStringLiteral("i.\"SubGrpID\""), "MainGrpID");
    add(c, QStringLiteral("i.\"SubGrpID\""), "SubGrpID");
    add(c, QStringLiteral("'No Image'"), "Image");
}

// Uses the aliases i, g, v, t and t2 of InventoryList. Without withCost both CostPrice and
// StockValueCost are blanked, because the stock value divided by the quantity would give the cost
// price away.
Cols inventoryColumns(bool withCost)
{
    Cols c;
    same(
        c, "i",
        {"ID", "MainGrpID", "SubGrpID", "Created", "LastEdited", "ProductID", "Description", "UM"});
    add(c, costOr(withCost, QStringLiteral("i.\"CostPrice\"")), "CostPrice");
    same(c, "i",
         {"SellingPrice", "NonStockItem", "Volume", "Weight", "TaxID", "Tax2ID", "PTaxID",
          "PTax2ID", "CatalogueNo", "VendorNo", "VendorID", "Location", "QtyOnHand", "MinStock",
          "Remarks"});
    add(c, QStringLiteral("g.\"Name\""), "MainGrpName");
    add(c, QStringLiteral("g.\"Name\""), "SubGrpName");
    add(c, QStringLiteral("v.\"Name\""), "VendorName");
    // An item with no matching tax row gets a rate of 0 here rather than NULL, and the price with
    // tax below treats it the same way.
    add(c, QStringLiteral("COALESCE(t.\"TaxRate\", 0)"), "TaxRateLUP");
    add(c, QStringLiteral("COALESCE(t2.\"TaxRate\", 0)"), "Tax2RateLUP");
    // Stock at or below zero is valued at 0 rather than as a negative amount: -3 on hand at a cost
    // of 10.00 gives 0, not -30.00. A NULL quantity also falls to the ELSE.
    add(c,
        costOr(withCost, QStringLiteral("CASE WHEN i.\"QtyOnHand\" > 0 THEN i.\"QtyOnHand\" * "
                                        "i.\"CostPrice\" ELSE 0 END")),
        "StockValueCost");
    add(c,
        QStringLiteral(
            "CASE WHEN i.\"QtyOnHand\" > 0 THEN i.\"QtyOnHand\" * i.\"SellingPrice\" ELSE 0 END"),
        "StockValueSales");
    // Both taxes are taken on the bare selling price and rounded to the cent one by one before
    // they are added. At 10.05 with rates of 7 and 5 they are 0.70 and 0.50, which makes 11.25;
    // rounding their sum of 1.206 once would give 11.26. COALESCE keeps a missing rate from
    // turning the whole price into NULL.
    add(c,
        QStringLiteral("i.\"SellingPrice\" + %1 + %2")
            .arg(db::Dialect::roundMoney(
                     QStringLiteral("i.\"SellingPrice\" * COALESCE(t.\"TaxRate\", 0) / 100"), 2),
                 db::Dialect::roundMoney(
                     QStringLiteral("i.\"SellingPrice\" * COALESCE(t2.\"TaxRate\", 0) / 100"), 2)),
        "PriceIncTax");
    return c;
}

Cols byItemColumns(bool withCost)
{
    Cols c;
    // The recipient's name is added further down with the other recipient fields, so it is left
    // out here to avoid having RecipientName twice.
    movementColumns(c, false);
    add(c, QStringLiteral("g.\"Name\""), "MainGrpName");
    add(c, QStringLiteral("g.\"Name\""), "SubGrpName");
    add(c, QStringLiteral("i.\"ID\""), "ItemID");
    same(c, "i", {"ProductID"});
    add(c, QStringLiteral("i.\"Description\""), "ItemDescription");
    same(c, "i", {"UM"});
    add(c, costOr(withCost, QStringLiteral("i.\"CostPrice\"")), "CostPrice");
    same(c, "i",
         {"SellingPrice", "TaxID", "Tax2ID", "CatalogueNo", "VendorNo", "VendorID", "Location",
          "QtyOnHand", "MinStock", "Remarks"});
    same(c, "r", {"No"});
    add(c, QStringLiteral("r.\"Name\""), "RecipientName");
    same(c, "r",
         {"Tel", "Fax", "WebSite", "ShipToName", "TaxRegNo", "Address", "ShipToAddress",
          "ShipToTel", "ShipToFax"});
    return c;
}

Cols byRecipientColumns(bool withCost)
{
    Cols c;
    same(c, "m", {"CreatedID", "LastEdited"});
    add(c, QStringLiteral("m.\"ID\""), "DocMainID");
    movementColumns(c, true);
    same(c, "i", {"ProductID"});
    add(c, QStringLiteral("i.\"Description\""), "ItemDescription");
    same(c, "i", {"UM"});
    add(c, costOr(withCost, QStringLiteral("i.\"CostPrice\"")), "CostPrice");
    same(c, "i",
         {"SellingPrice", "TaxID", "Tax2ID", "PTaxID", "CatalogueNo", "VendorNo", "VendorID",
          "Location", "QtyOnHand", "MinStock", "Remarks"});
    same(c, "r",
         {"Type", "CurrencyID", "CreditLimit", "CreditTerms", "Tel", "Fax", "WebSite", "ShipToName",
          "RecipientTypeID", "SalesmanID", "Discount", "UseLastPrice", "Status"});
    // Remarks already holds the item's remarks, so the recipient's go under a second name.
    add(c, QStringLiteral("r.\"Remarks\""), "Remarks_1");
    same(c, "r", {"TaxRegNo", "Address", "ShipToAddress", "ShipToTel", "ShipToFax"});
    return c;
}

// Lines of the stock-moving documents of the period with an inventory item. The line joins
// its document through the document's folded key, which the line index holds.
QString stockLinesFrom(const db::Dialect& d)
{
    // The text ends inside the WHERE clause so that callers can append further conditions starting
    // with AND. They must also bind StartDate and EndDate through period(). A line without a known
    // item drops out with the inner join, while one whose group or recipient is missing stays,
    // with NULL in those columns.
    return QStringLiteral(
               "FROM \"DocMain\" m\n"
               " JOIN \"DocDet\" d ON %1 = %2\n"
               " JOIN \"InvtList\" i ON i.\"ID\" = d.\"InvtItemID\"\n"
               " LEFT JOIN \"InvSGrp\" g ON g.\"ID\" = i.\"SubGrpID\"\n"
               " LEFT JOIN \"Recipient\" r ON r.\"ID\" = m.\"CustomerID\"\n"
               "WHERE m.\"DocTypeID\" IN (1, 2, 3, 50) AND m.\"DocDate\" >= :StartDate AND "
               "m.\"DocDate\" <= :EndDate")
        .arg(d.caseInsensitive(QStringLiteral("d.\"MainID\"")),
             d.caseInsensitive(QStringLiteral("m.\"ID\"")));
}

// The item selection of the inventory dialog, the same for the inventory list and the stock
// movements by item: letter case ignored, and an empty text asks for nothing.
void itemSelection(const db::Dialect& d, const TReportCriteria& c, QString& where, Statement& st)
{
    // Selection 1 asks for one sub group and 2 for the texts, which must both match when both are
    // given. Any other value adds no condition and so takes in all items. The caller's text must
    // already contain a WHERE clause, since each condition starts with AND.
    if (c.InvtSelection == 1) {
        where += QStringLiteral(" AND i.\"SubGrpID\" = :SubGroupID");
        st.Params.push_back({QStringLiteral("SubGroupID"), c.SubGroupID});
    } else if (c.InvtSelection == 2) {
        // The typed text is escaped before the wildcard is added, so that a % or _ in it is
        // matched as an ordinary character. The product ID has to match from its start, AB
        // becoming AB%, whereas the description below may match anywhere, as in %AB%.
        if (!c.ProductIDPrefix.isEmpty()) {
            where +=
                QStringLiteral(" AND ") + d.likeInsensitive(QStringLiteral("i.\"ProductID\""),
                                                            QStringLiteral(":ProductIDPrefix"));
            st.Params.push_back(
                {QStringLiteral("ProductIDPrefix"), db::escapeLike(c.ProductIDPrefix) + u'%'});
        }
        if (!c.DescriptionText.isEmpty()) {
            where +=
                QStringLiteral(" AND ") + d.likeInsensitive(QStringLiteral("i.\"Description\""),
                                                            QStringLiteral(":DescriptionText"));
            st.Params.push_back({QStringLiteral("DescriptionText"),
                                 u'%' + db::escapeLike(c.DescriptionText) + u'%'});
        }
    }
}

// Text in order ignoring letter case, an empty value first on both engines (the server puts
// NULL last, SQLite first).
QString textOrder(const db::Dialect& d, const char* column)
{
    return d.caseInsensitive(QStringLiteral("COALESCE(%1, '')").arg(QLatin1String(column)));
}

// Items are ordered by group first. SortOrder 1 then puts the description before the product ID
// and any other value the reverse, with the remaining column settling ties.
QString itemOrder(const db::Dialect& d, const TReportCriteria& c)
{
    const QString group = textOrder(d, "g.\"Name\"");
    const QString product = textOrder(d, "i.\"ProductID\"");
    const QString description = textOrder(d, "i.\"Description\"");
    return c.SortOrder == 1 ? QStringLiteral("%1, %2, %3").arg(group, description, product)
                            : QStringLiteral("%1, %2, %3").arg(group, product, description);
}

void period(Statement& st, const QDate& start, const QDate& end)
{
    // Dates, never date-times: a date-time would leave out the documents of the first day.
    st.Params.push_back({QStringLiteral("StartDate"), start});
    // The names must match the placeholders :StartDate and :EndDate, which the statements compare
    // with >= and <=, so both days belong to the period.
    st.Params.push_back({QStringLiteral("EndDate"), end});
}

} // namespace

QStringList DocumentListFields(ListKind kind)
{
    return names(documentColumns(kind));
}

// Both joins are inner, so a document whose recipient or document type row is missing does not
// appear. The number sorts ahead of the date, which just orders documents that share a number.
Statement DocumentList(const db::Dialect& d, ListKind kind, int docType, const QDate& start,
                       const QDate& end)
{
    Statement st;
    st.Sql = QStringLiteral("SELECT %1\nFROM \"DocMain\" m\n"
                            " JOIN \"Recipient\" r ON r.\"ID\" = m.\"CustomerID\"\n"
                            " JOIN \"DocTypes\" t ON t.\"ID\" = m.\"DocTypeID\"\n"
                            "WHERE m.\"DocTypeID\" = :SelectedID AND m.\"DocDate\" >= :StartDate "
                            "AND m.\"DocDate\" <= :EndDate\n"
                            "ORDER BY %2, m.\"DocDate\"")
                 .arg(selectList(documentColumns(kind)),
                      d.caseInsensitive(QStringLiteral("m.\"DocNo\"")));
    st.Params.push_back({QStringLiteral("SelectedID"), docType});
    period(st, start, end);
    return st;
}

QStringList MasterListFields(MasterList list)
{
    return names(masterColumns(list));
}

// The dates limit the job list alone. The other lists ignore them and bind no period, as their
// text has no such placeholders.
Statement MasterListStatement(const db::Dialect& d, MasterList list, const QDate& start,
                              const QDate& end)
{
    Statement st;
    const QString cols = selectList(masterColumns(list));
    switch (list) {
    case MasterList::Customers:
    case MasterList::Vendors:
        // Customers and vendors share one table and differ by Type, 1 for customers and 2 for
        // vendors. Salesman is joined for customers alone, because just their column list reads
        // from s; it is a LEFT JOIN so that customers without a salesman stay in the list.
        st.Sql = QStringLiteral("SELECT %1\nFROM \"Recipient\" r%2\nWHERE r.\"Type\" = :TypeID\n"
                                "ORDER BY %3")
                     .arg(cols,
                          list == MasterList::Customers
                              ? QStringLiteral(
                                    "\n LEFT JOIN \"Salesman\" s ON s.\"ID\" = r.\"SalesmanID\"")
                              : QString(),
                          d.caseInsensitive(QStringLiteral("r.\"Name\"")));
        st.Params.push_back({QStringLiteral("TypeID"), list == MasterList::Customers ? 1 : 2});
        break;
    case MasterList::Accounts:
        st.Sql = QStringLiteral("SELECT %1\nFROM \"GLAccounts\" a\nORDER BY a.\"ID\"").arg(cols);
        break;
    case MasterList::SalesPersons:
        st.Sql = QStringLiteral("SELECT %1\nFROM \"Salesman\" s\nORDER BY %2")
                     .arg(cols, d.caseInsensitive(QStringLiteral("s.\"Name\"")));
        break;
    case MasterList::Jobs:
        // A job without a contract date is left out, since a comparison with NULL is never true. A
        // job without a known customer is kept.
        st.Sql = QStringLiteral("SELECT %1\nFROM \"Job\" j\n"
                                " LEFT JOIN \"Recipient\" r ON r.\"ID\" = j.\"CustomerID\"\n"
                                "WHERE j.\"ContractDate\" >= :StartDate AND "
                                "j.\"ContractDate\" <= :EndDate\nORDER BY %2")
                     .arg(cols, d.caseInsensitive(QStringLiteral("j.\"JobNo\"")));
        period(st, start, end);
        break;
    case MasterList::Users:
        st.Sql = QStringLiteral("SELECT %1\nFROM \"User\" u\nORDER BY %2")
                     .arg(cols, d.caseInsensitive(QStringLiteral("u.\"UserName\"")));
        break;
    }
    return st;
}

QStringList InventoryListFields()
{
    // Passing true or false makes no difference to the names, as costOr replaces just the
    // expression. The same holds for the two stock field lists below.
    return names(inventoryColumns(true));
}

QStringList StockByItemFields()
{
    return names(byItemColumns(true));
}

QStringList StockByRecipientFields()
{
    return names(byRecipientColumns(true));
}

Statement InventoryList(const db::Dialect& d, const TReportCriteria& c, bool withCost)
{
    Statement st;
    // A condition that is always true, so that itemSelection can append its AND parts without
    // knowing whether one is the first. With nothing selected the clause stands as it is.
    QString where = QStringLiteral("WHERE 1 = 1");
    itemSelection(d, c, where, st);
    // The joins are all LEFT JOINs, so an item without a group, vendor or tax is still listed.
    st.Sql = QStringLiteral("SELECT %1\nFROM \"InvtList\" i\n"
                            " LEFT JOIN \"InvSGrp\" g ON g.\"ID\" = i.\"SubGrpID\"\n"
                            " LEFT JOIN \"Recipient\" v ON v.\"ID\" = i.\"VendorID\"\n"
                            " LEFT JOIN \"Tax\" t ON t.\"ID\" = i.\"TaxID\"\n"
                            " LEFT JOIN \"Tax2\" t2 ON t2.\"ID\" = i.\"Tax2ID\"\n"
                            "%2\nORDER BY %3")
                 .arg(selectList(inventoryColumns(withCost)), where, itemOrder(d, c));
    return st;
}

Statement StockByItem(const db::Dialect& d, const TReportCriteria& c, bool withCost)
{
    Statement st;
    // Despite its name, where holds the whole FROM part with its joins as well as the conditions,
    // which is why the SELECT below adds no FROM of its own.
    QString where = stockLinesFrom(d);
    itemSelection(d, c, where, st);
    st.Sql = QStringLiteral("SELECT %1\n%2\nORDER BY %3, m.\"DocDate\", %4")
                 .arg(selectList(byItemColumns(withCost)), where, itemOrder(d, c),
                      d.caseInsensitive(QStringLiteral("m.\"DocNo\"")));
    period(st, c.StartDate.date(), c.EndDate.date());
    return st;
}

Statement StockByRecipient(const db::Dialect& d, const TReportCriteria& c, bool withCost)
{
    Statement st;
    QString where = stockLinesFrom(d);
    // Selections 1 and 2 test the recipient's type and thereby drop lines whose recipient row is
    // missing. Selection 3 tests the ID on the document itself, and any other value keeps the
    // lines of all recipients.
    switch (c.RecipSelection) {
    case 1:
        where += QStringLiteral(" AND r.\"Type\" = 1");
        break;
    case 2:
        where += QStringLiteral(" AND r.\"Type\" = 2");
        break;
    case 3:
        where += QStringLiteral(" AND m.\"CustomerID\" = :SelectedID");
        st.Params.push_back({QStringLiteral("SelectedID"), c.SelectedID});
        break;
    default:
        break;
    }
    st.Sql = QStringLiteral("SELECT %1\n%2\nORDER BY %3, m.\"DocDate\", %4")
                 .arg(selectList(byRecipientColumns(withCost)), where, textOrder(d, "r.\"Name\""),
                      d.caseInsensitive(QStringLiteral("m.\"DocNo\"")));
    period(st, c.StartDate.date(), c.EndDate.date());
    return st;
}

QString PickList(const db::Dialect& d, const QString& component)
{
    // The column goes in without a table alias, which works because each of these lists reads a
    // single table.
    const auto byName = [&d](const char* column) {
        return d.caseInsensitive(QStringLiteral("\"%1\"").arg(QLatin1String(column)));
    };
    if (component == QLatin1String("qInvtSubGrp"))
        return QStringLiteral("SELECT \"ID\", \"Name\" FROM \"InvSGrp\" ORDER BY %1")
            .arg(byName("Name"));
    if (component == QLatin1String("qCustomers") || component == QLatin1String("qVendors"))
        return QStringLiteral("SELECT \"ID\", \"Name\", \"ContactName\" FROM \"Recipient\" "
                              "WHERE \"Type\" = %1 ORDER BY %2")
            .arg(component == QLatin1String("qCustomers") ? 1 : 2)
            .arg(byName("Name"));
    if (component == QLatin1String("qRecipients"))
        return QStringLiteral("SELECT \"ID\", \"Name\", \"ContactName\" FROM \"Recipient\" "
                              "WHERE \"Type\" IN (1, 2) ORDER BY %1")
            .arg(byName("Name"));
    if (component == QLatin1String("qSalesPerson"))
        return QStringLiteral("SELECT \"ID\", \"Name\" FROM \"Salesman\" ORDER BY %1")
            .arg(byName("Name"));
    // Reached for any component not named above, so a new pick list needs its own branch before
    // this point or it will silently get the jobs.
    return QStringLiteral("SELECT \"ID\", \"JobNo\", \"Name\", \"ContractDate\" FROM \"Job\" "
                          "ORDER BY %1")
        .arg(byName("JobNo"));
}

// Most fields go by the same name on both sides. TaxRegistrationNo and Letterhead are the two that
// are paired with a different spelling, and they are added between the loops to keep their place
// in the sequence.
report::FieldAliases CompanyAliases()
{
    report::FieldAliases a;
    for (const char* f :
         {"Name", "BasedIn", "State", "Tel", "Fax", "Email", "WebSite", "Taxable", "BizRegNo"})
        a.add(QLatin1String(f), QLatin1String(f));
    a.add(QStringLiteral("TaxRegistrationNo"), QStringLiteral("Tax Reg#"));
    for (const char* f : {"TaxInclusive", "DefaultSalesTaxID", "DefaultPurcTaxID", "DefaultSalesAC",
                          "DefaultPurcAC", "DefaultRcptAc", "DefaultPymtAC", "Address"})
        a.add(QLatin1String(f), QLatin1String(f));
    a.add(QStringLiteral("Letterhead"), QStringLiteral("Letter head"));
    for (const char* f : {"Logo", "TaxTypeID", "DefaultSalesTax2ID", "DefaultPurcTax2ID",
                          "Tax1Acronym", "Tax2Acronym", "TaxOnFirst", "MultiCurrEnabled",
                          "BaseCurrCode", "BaseCurrSym", "DateFormat"})
        a.add(QLatin1String(f), QLatin1String(f));
    for (const char* f : {"Address1", "Address2", "City", "Country", "CompanyID"})
        a.hide(QLatin1String(f));
    return a;
}

} // namespace reportsql
