// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "reports/UReportSalesSql.h"

#include "company/UCriteria.h"
#include "platform/db/Dialect.h"
#include "reports/USqlColumns.h"

namespace reportsql {

namespace {

// A document amount as sales reports count it: credit notes take it back.
QString sgn(const char* column)
{
    // One arg call fills both %1 places. A credit note of 107.00 comes out as -107.00, any other
    // document as 107.00, and a NULL amount stays NULL. The column goes into the text as an
    // identifier, which cannot be a bound parameter, so pass a fixed column name without quotes.
    return QStringLiteral("CASE WHEN m.\"DocTypeID\" = 2 THEN -m.\"%1\" ELSE m.\"%1\" END")
        .arg(QLatin1String(column));
}

// The line counterpart of sgn: the amount is the line's (d), but the sign still hangs on the
// document's type (m), so a query that uses it must join both aliases.
QString sgnLine(const char* column)
{
    return QStringLiteral("CASE WHEN m.\"DocTypeID\" = 2 THEN -d.\"%1\" ELSE d.\"%1\" END")
        .arg(QLatin1String(column));
}

// The document's total in its foreign currency, to the cent; signed.
QString foreignTotal()
{
    // The amount is rounded before the sign is applied, so an invoice and a credit note of equal
    // amount cancel exactly. A NULL rate counts as 1.
    const QString converted = db::Dialect::roundMoney(
        QStringLiteral("m.\"TotAftTax\" * COALESCE(m.\"CurrXRate\", 1)"), 2);
    // With UseFCurr true, 100.00 at a rate of 1.35 gives 135.00, or -135.00 on a credit note. With
    // the flag false or NULL the ELSE branch takes TotAftTax as it is stored, and the sign still
    // applies.
    return QStringLiteral("CASE WHEN m.\"UseFCurr\" THEN %1 ELSE m.\"TotAftTax\" END * "
                          "CASE WHEN m.\"DocTypeID\" = 2 THEN -1 ELSE 1 END")
        .arg(converted);
}

// The signed expressions go out under the names of the columns they come from, so a report reads
// TotAftTax without having to know that a credit note is already negative in it. Applying the sign
// again further on would turn it back.
void signedTotals(Cols& c, bool withTax2)
{
    add(c, sgn("TotBefTax"), "TotBefTax");
    add(c, sgn("TotTax"), "TotTax");
    if (withTax2)
        add(c, sgn("TotTax2"), "TotTax2");
    add(c, sgn("TotAftTax"), "TotAftTax");
}

// The amount in foreign currency is worked out by foreignTotal and already carries the sign, while
// the rate beside it is the stored value and may be NULL.
void foreignCurrency(Cols& c)
{
    same(c, "m", {"UseFCurr"});
    add(c, QStringLiteral("m.\"CurrCode\""), "FCurrCode");
    add(c, QStringLiteral("m.\"CurrSym\""), "FCurrSymbol");
    add(c, QStringLiteral("m.\"CurrXRate\""), "FCurrXRate");
    add(c, foreignTotal(), "FTotAftTaxFCurr");
}

// A NULL Completed falls to the ELSE branch and reads 'In-Progress'. This agrees with the job
// filter in AnalysisStatement, which also takes NULL as not completed.
QString jobStatus(const char* table)
{
    return QStringLiteral("CASE WHEN %1.\"Completed\" THEN 'Completed' ELSE 'In-Progress' END")
        .arg(QLatin1String(table));
}

// --- sales ------------------------------------------------------------------------------------

Cols salesByRefNo()
{
    Cols c;
    same(c, "m", {"DocTypeID", "DocNo", "DocDate", "Description", "CustomerID"});
    add(c, QStringLiteral("r.\"Name\""), "CustomerName");
    same(c, "m",
         {"JobID", "SalesmanID", "CurrencyID", "AccountID", "DocNoAsInt", "AttnTo", "Dear",
          "CustRef", "OwnRef", "DONo", "HMemo1", "HMemo2", "FMemo1", "FMemo2", "ShipToName",
          "ShipToAttnTo"});
    signedTotals(c, true);
    foreignCurrency(c);
    same(c, "m", {"HeaderText", "SummaryText", "TotReceived", "FormatedText", "Remarks"});
    same(c, "r", {"CreditLimit", "CreditTerms", "Fax", "WebSite", "Discount", "Status"});
    // The document's own Remarks already holds that name, so the recipient's goes out as
    // Remarks_1. Keep names unique within a list, or a reader that looks columns up by name cannot
    // tell the two apart.
    add(c, QStringLiteral("r.\"Remarks\""), "Remarks_1");
    same(c, "r", {"TaxRegNo", "Address"});
    add(c, QStringLiteral("t.\"Name\""), "DocumentName");
    same(c, "t", {"Prefix", "Subfix"});
    return c;
}

// Serves two reports from one list. The form by sales person reads alias s, which
// AnalysisStatement joins for SalesBySalesPerson and not for SalesByCustomer, so s columns must
// stay inside the bySalesPerson branch.
Cols salesByCustomer(bool bySalesPerson)
{
    Cols c;
    same(c, "m", {"ID", "DocTypeID", "DocNo", "DocDate", "Description", "TaxTypeID", "CustomerID"});
    add(c, QStringLiteral("r.\"Name\""), "CustomerName");
    same(c, "m", {"JobID"});
    // By sales person, the name SalesmanID is filled further down from s."ID" instead. A document
    // that points to a deleted sales person then shows a NULL key and falls in with those that
    // have none, rather than keeping its old number.
    if (!bySalesPerson)
        same(c, "m", {"SalesmanID"});
    same(c, "m",
         {"CurrencyID", "AccountID", "DocNoAsInt", "CurrXRate", "AttnTo", "Dear", "CustRef",
          "OwnRef", "DONo", "HMemo1", "HMemo2", "FMemo1", "FMemo2", "ShipToName", "ShipToAttnTo"});
    // The second tax and the foreign currency columns belong to the form by customer; the form by
    // sales person goes without both.
    signedTotals(c, !bySalesPerson);
    if (!bySalesPerson)
        foreignCurrency(c);
    same(c, "m",
         {"HeaderText", "SummaryText", "TotReceived", "FormatedText", "Remarks", "DeliveryLog",
          "ShipToTel", "ShipToFax", "ShipToAddress"});
    if (bySalesPerson)
        same(c, "r", {"DebtorType"});
    same(c, "r", {"CreditLimit", "CreditTerms", "Fax", "WebSite", "Discount", "Status"});
    add(c, QStringLiteral("r.\"Remarks\""), "Remarks_1");
    same(c, "r", {"TaxRegNo", "Address"});
    if (bySalesPerson) {
        add(c, QStringLiteral("t.\"Name\""), "DocType");
        same(c, "t", {"Prefix"});
        // Documents without a sales person (or with one since deleted) form one group.
        add(c, QStringLiteral("s.\"ID\""), "SalesmanID");
        add(c, QStringLiteral("COALESCE(s.\"Name\", 'No sales person')"), "SalespersonName");
        same(c, "s", {"JobTitle", "TelExt", "TelHome", "Pager", "TelMobile", "Email"});
    } else {
        add(c, QStringLiteral("t.\"Name\""), "Name_1");
        same(c, "t", {"Prefix", "Subfix"});
    }
    return c;
}

// The sales by job and by account share most columns.
Cols salesByJobOrAccount(bool byAccount)
{
    Cols c;
    same(c, "m", {"ID", "DocTypeID", "DocNo", "DocDate", "Description", "CustomerID"});
    // By job, the document's JobID is listed and alias j is read below; by account, alias a is
    // read instead. AnalysisStatement joins just one of the two for each report, so a column of j
    // or a outside its own branch would break the other report's query.
    if (!byAccount)
        same(c, "m", {"JobID"});
    same(c, "m", {"AccountID"});
    if (byAccount)
        same(c, "m", {"DocNoAsInt"});
    same(c, "m",
         {"AttnTo", "Dear", "CustRef", "OwnRef", "DONo", "HMemo1", "HMemo2", "FMemo1", "FMemo2",
          "ShipToName"});
    signedTotals(c, true);
    if (byAccount)
        foreignCurrency(c);
    same(c, "m",
         {"HeaderText", "SummaryText", "TotReceived", "FormatedText", "Status", "StatusChanged",
          "Remarks", "DeliveryLog", "ShipToTel", "ShipToFax", "ShipToAddress"});
    same(c, "r", {"Type"});
    if (byAccount)
        same(c, "r", {"DebtorType"});
    add(c, QStringLiteral("r.\"Name\""), "CustomerName");
    same(c, "r",
         {"CreditLimit", "CreditTerms", "Tel", "Fax", "WebSite", "TaxID", "TaxOverides", "Discount",
          "TaxRegNo", "Address"});
    same(c, "t", {"Code"});
    add(c, QStringLiteral("t.\"Name\""), "DocType");
    same(c, "t", {"Prefix", "Subfix"});
    if (byAccount) {
        // ID is already the document's key in this list, hence ID_1 for the account's.
        add(c, QStringLiteral("a.\"ID\""), "ID_1");
        add(c, QStringLiteral("a.\"Name\""), "AccountName");
        same(c, "a", {"FinRepID"});
    } else {
        same(c, "j", {"JobNo"});
        add(c, QStringLiteral("j.\"Name\""), "JobName");
        same(c, "j", {"ContractDate", "DueDate", "ContractPrice", "Completed", "CompletedOn"});
        add(c, QStringLiteral("j.\"Description\""), "JobDescription");
    }
    return c;
}

// --- receipts and payments --------------------------------------------------------------------

Cols receipts(Analysis id)
{
    // The columns of p are the receipt's own and come first in all three reports. Amount is what
    // the receipt itself holds, with no sign applied for the type of the document it belongs to.
    Cols c;
    same(c, "p", {"Date", "ReceiptRef", "PymtMode", "Description", "ChqNo", "ACCode", "Amount"});
    // The receipt has already taken the name Description, so each branch lists the document's text
    // as DocDescription.
    const QString docDescription = QStringLiteral("m.\"Description\"");
    switch (id) {
    case Analysis::ReceiptList:
        same(c, "m", {"DocNo", "DocDate"});
        add(c, docDescription, "DocDescription");
        same(c, "m", {"JobID", "SalesmanID", "CurrencyID", "AccountID", "CurrXRate"});
        add(c, QStringLiteral("r.\"Name\""), "CustomerName");
        same(c, "r",
             {"CreditLimit", "CreditTerms", "Tel", "Fax", "WebSite", "TaxRegNo", "Address"});
        add(c, QStringLiteral("r.\"ShipToAddress\""), "ShipToAddress_1");
        break;
    case Analysis::ReceiptJrnl:
        same(c, "m", {"DocTypeID", "DocNo", "DocDate"});
        add(c, docDescription, "DocDescription");
        same(c, "m",
             {"JobID", "SalesmanID", "CurrencyID", "CurrXRate", "AccountID", "DocNoAsInt",
              "AttnToID", "AttnToVID", "AttnTo", "ShipToName"});
        // These totals belong to the document, not to the receipt. A document with two receipts in
        // the period gives two rows that both carry the full totals, so summing them over rows
        // would count the document twice.
        signedTotals(c, false);
        add(c, QStringLiteral("r.\"Name\""), "CustomerName");
        same(c, "r", {"DebtorType", "CreditLimit", "CreditTerms", "Tel", "Fax"});
        add(c, QStringLiteral("r.\"WebSite\""), "Website");
        same(c, "r", {"TaxRegNo", "Address", "ShipToAddress"});
        // The journal groups by customer, and names are not unique.
        same(c, "m", {"CustomerID"});
        break;
    // Of the ids that columns() sends here, ReceiptByAC is the one left for this branch. It reads
    // alias a, which AnalysisStatement joins for that report alone among the receipts.
    default:
        same(c, "m", {"DocTypeID", "DocNo", "DocDate"});
        add(c, docDescription, "DocDescription");
        same(c, "m", {"CustRef", "OwnRef", "DONo", "ShipToName"});
        add(c, QStringLiteral("r.\"Name\""), "CustomerName");
        same(c, "r", {"DebtorType", "CreditLimit", "CreditTerms", "Tel", "Fax", "Discount"});
        add(c, QStringLiteral("r.\"WebSite\""), "Website");
        same(c, "r", {"TaxRegNo", "Address"});
        add(c, QStringLiteral("a.\"Name\""), "AccountName");
        same(c, "a", {"FinRepID"});
        break;
    }
    return c;
}

// Payment, document and vendor share column names such as Description, so the fields are renamed
// with the prefixes Pymt, PO and V. The PO totals repeat on each payment of the same document and
// must not be summed over rows.
Cols payments(Analysis id)
{
    Cols c;
    add(c, QStringLiteral("p.\"Date\""), "PymtDate");
    add(c, QStringLiteral("p.\"PaymentRef\""), "PymtRefNo");
    same(c, "p", {"PymtMode"});
    add(c, QStringLiteral("p.\"Description\""), "PymtDescription");
    add(c, QStringLiteral("p.\"ChqNo\""), "PymtChqNo");
    add(c, QStringLiteral("p.\"ACCode\""), "PymtAC");
    // Alias a is joined for PymtByAC alone, on the payment's ACCode, so this column has to stay
    // behind the test.
    if (id == Analysis::PymtByAC)
        add(c, QStringLiteral("a.\"Name\""), "PymtACName");
    add(c, QStringLiteral("p.\"Amount\""), "PymtAmount");
    add(c, QStringLiteral("m.\"DocNo\""), "PORefNo");
    add(c, QStringLiteral("m.\"DocDate\""), "PODate");
    add(c, QStringLiteral("m.\"TotBefTax\""), "POTotBefTax");
    add(c, QStringLiteral("m.\"TotTax\""), "POTotTax");
    add(c, QStringLiteral("m.\"TotAftTax\""), "POTotAftTax");
    add(c, QStringLiteral("r.\"Name\""), "VName");
    add(c, QStringLiteral("r.\"Address\""), "VAddress");
    add(c, QStringLiteral("r.\"CreditLimit\""), "VCreditLimit");
    add(c, QStringLiteral("r.\"CreditTerms\""), "VCreditTerms");
    add(c, QStringLiteral("r.\"Tel\""), "VTel");
    add(c, QStringLiteral("r.\"Fax\""), "VFax");
    add(c, QStringLiteral("r.\"WebSite\""), "VWebsite");
    add(c, QStringLiteral("r.\"TaxRegNo\""), "VTaxRegNo");
    // The journal groups by vendor, and names are not unique.
    if (id == Analysis::PymtJrnl)
        add(c, QStringLiteral("m.\"CustomerID\""), "VendorID");
    return c;
}

// --- purchases --------------------------------------------------------------------------------

Cols purchases(Analysis id)
{
    Cols c;
    same(c, "m", {"ID", "DocTypeID", "DocNo", "DocDate", "Description", "TaxTypeID"});
    // The same key goes out as VendorID in the list and the report by vendor, and as CustomerID in
    // those by job and by account. Changing the test renames a field that a report may be bound
    // to.
    const bool vendorNamed = id == Analysis::PurcList || id == Analysis::PurcByVendor;
    add(c, QStringLiteral("m.\"CustomerID\""), vendorNamed ? "VendorID" : "CustomerID");
    // The totals are taken as stored, without sgn: the purchase queries admit document type 8
    // alone, so the credit note case cannot arise.
    same(c, "m",
         {"AccountID", "DocNoAsInt", "CustRef", "OwnRef", "TotBefTax", "TotTax", "TotTax2",
          "TotAftTax"});
    add(c, QStringLiteral("r.\"Name\""), "VendorName");
    same(c, "r", {"Tel", "Fax", "CreditLimit", "CreditTerms", "TaxRegNo", "Address"});
    add(c, QStringLiteral("t.\"Name\""), "DocType");
    // Aliases j and a exist only in the queries of PurcByJob and PurcByAC, which is why their
    // columns are added by branch; the list and the report by vendor get neither.
    if (id == Analysis::PurcByJob) {
        same(c, "m", {"JobID"});
        same(c, "j", {"JobNo"});
        add(c, QStringLiteral("j.\"Name\""), "JobName");
        same(c, "j", {"ContractDate", "DueDate", "ContractPrice"});
        add(c, jobStatus("j"), "JobCompleted");
        same(c, "j", {"CompletedOn"});
        add(c, QStringLiteral("j.\"Description\""), "JobDescription");
    } else if (id == Analysis::PurcByAC) {
        add(c, QStringLiteral("a.\"Name\""), "AccountName");
    }
    return c;
}

// --- tax --------------------------------------------------------------------------------------

bool isSecondTax(Analysis id)
{
    return id == Analysis::Tax2Sales || id == Analysis::Tax2Purc;
}

// Together with isSecondTax this tells the four tax reports apart: Tax2Purc, for example, is
// second and not sales. taxLines and AnalysisStatement both ask these two functions, which keeps
// the columns, the joined tax table and the document types in step.
bool isSalesTax(Analysis id)
{
    return id == Analysis::TaxSales || id == Analysis::Tax2Sales;
}

// One row is one document line, so the document's columns repeat for each of its lines. Alias x is
// the tax table, which AnalysisStatement picks as Tax or Tax2 by the same isSecondTax test that
// picks the columns here.
Cols taxLines(Analysis id)
{
    Cols c;
    same(c, "m",
         {"ID", "DocTypeID", "DocNo", "DocDate", "Description", "CustomerID", "SalesmanID",
          "AccountID", "DocNoAsInt", "CustRef", "OwnRef"});
    add(c, QStringLiteral("r.\"Name\""), "CustomerName");
    same(c, "r", {"DebtorType", "Tel", "Fax", "CreditLimit", "CreditTerms", "TaxRegNo", "Address"});
    const bool sales = isSalesTax(id);
    // Sales lines are signed, so that credit notes lower the tax due; purchase lines are taken as
    // stored. Quantity and unit price bypass this and stay unsigned, so on a credit note quantity
    // times price does not carry the sign of the amounts.
    const auto amount = [sales](const char* column) {
        return sales ? sgnLine(column) : QStringLiteral("d.\"%1\"").arg(QLatin1String(column));
    };
    if (isSecondTax(id))
        same(c, "d", {"Tax2ID"});
    else
        same(c, "d", {"TaxID"});
    add(c, QStringLiteral("d.\"ProductID\""), "ItemProductID");
    add(c, QStringLiteral("d.\"Description\""), "ItemDescription");
    add(c, QStringLiteral("d.\"Qty\""), "ItemQty");
    add(c, QStringLiteral("d.\"UI\""), "ItemUI");
    add(c, QStringLiteral("d.\"UnitPrice\""), "ItemUnitPrice");
    add(c, amount("AmtBefTax"), "AmtBefTax");
    // The tax amount has a different name by report: AmtTax2 for both second tax reports, AmtTax
    // for TaxSales and TaxAmt for TaxPurc.
    if (isSecondTax(id))
        add(c, amount("Tax2Amt"), "AmtTax2");
    else
        add(c, amount("TaxAmt"), id == Analysis::TaxSales ? "AmtTax" : "TaxAmt");
    add(c, amount("AmtAftTax"), "AmtAftTax");
    add(c, QStringLiteral("x.\"TaxCode\""), "TaxCode");
    add(c, QStringLiteral("x.\"Description\""), "TaxName");
    return c;
}

// --- debtors and creditors --------------------------------------------------------------------

QString roundedTotal()
{
    return db::Dialect::roundMoney(sgn("TotAftTax"), 2);
}

// The figure is the one held on the document, not a sum of Receipt or Payment rows. COALESCE
// matters here: without it a document that never had a payment would have a NULL balance, and the
// test "<> 0" would drop it from the open items.
QString roundedReceived()
{
    return db::Dialect::roundMoney(QStringLiteral("COALESCE(m.\"TotReceived\", 0)"), 2);
}

// Both sides are rounded before the subtraction, so a leftover fraction of a cent does not keep a
// settled document open: 250.00 less 100.00 leaves 150.00, while 99.999 less 100.00 leaves 0. The
// outer brackets let the result stand inside a larger expression, as in the ageing buckets and the
// WHERE clause.
QString roundedBalance()
{
    return QStringLiteral("(%1 - %2)").arg(roundedTotal(), roundedReceived());
}

// The days a document is overdue at the end date, after the customer's credit terms.
QString overdueDays(const db::Dialect& d)
{
    return QStringLiteral("(%1 - COALESCE(r.\"CreditTerms\", 0))")
        .arg(d.daysBetween(QStringLiteral("m.\"DocDate\""), QStringLiteral(":EndDate")));
}

// Shared by the three debtor reports. Only DebtorsSel reads alias s and the ageing buckets;
// AnalysisStatement joins Salesman on the same condition. The total, the received amount and the
// balance are built from the same rounded expressions, so on each row the first two account for
// the third.
Cols debtors(const db::Dialect& d, Analysis id)
{
    const bool withAgeing = id == Analysis::DebtorsSel;
    Cols c;
    same(c, "m",
         {"ID", "DocTypeID", "DocNo", "DocDate", "Description", "TaxTypeID", "CustomerID",
          "SalesmanID"});
    if (withAgeing)
        add(c, QStringLiteral("s.\"Name\""), "SalesPerson");
    else
        same(c, "m", {"CurrencyID"});
    same(c, "m", {"AccountID", "DocNoAsInt", "CustRef", "OwnRef"});
    add(c, roundedTotal(), "TotAftTax");
    add(c, roundedReceived(), "TotReceived");
    add(c, roundedBalance(), "BalDue");
    add(c, QStringLiteral("r.\"Name\""), "CustomerName");
    same(c, "r", {"DebtorType", "Tel", "Fax", "CreditLimit", "CreditTerms", "TaxRegNo", "Address"});
    if (withAgeing) {
        // Each balance falls into exactly one bucket; the others stay empty.
        const QString days = overdueDays(d);
        // The condition takes the days expression in its own %1 first, and the finished condition
        // then goes into the CASE. There is no ELSE, so a bucket that does not apply is NULL,
        // which SUM skips.
        const auto bucket = [&](const QString& condition, const char* name) {
            add(c,
                QStringLiteral("CASE WHEN %1 THEN %2 END")
                    .arg(condition.arg(days), roundedBalance()),
                name);
        };
        // In whole days the five conditions neither overlap nor leave a gap: 0 is current, 1 and
        // 30 fall into Outs1_30, 31 into Outs31_60, 90 into Outs61_90 and 91 into Outs91. Moving
        // one limit means moving its neighbour too.
        bucket(QStringLiteral("%1 <= 0"), "OutsCurrent");
        bucket(QStringLiteral("%1 BETWEEN 1 AND 30"), "Outs1_30");
        bucket(QStringLiteral("%1 BETWEEN 31 AND 60"), "Outs31_60");
        bucket(QStringLiteral("%1 BETWEEN 61 AND 90"), "Outs61_90");
        bucket(QStringLiteral("%1 > 90"), "Outs91");
    }
    return c;
}

Cols creditors()
{
    Cols c;
    same(c, "m", {"ID", "DocTypeID"});
    add(c, QStringLiteral("m.\"DocNo\""), "PORefNo");
    add(c, QStringLiteral("m.\"DocDate\""), "PODate");
    add(c, QStringLiteral("m.\"Description\""), "PODescription");
    add(c, QStringLiteral("m.\"TaxTypeID\""), "POTaxTypeID");
    add(c, QStringLiteral("m.\"CustomerID\""), "VendorID");
    same(c, "m", {"JobID", "SalesmanID", "AccountID", "CustRef", "OwnRef"});
    // Purchases are not signed, so this uses the stored total where the debtors use roundedTotal.
    // The balance below and the filter in AnalysisStatement repeat the same rounding; the three
    // must change together, or a row could be listed with a balance of 0.
    add(c, db::Dialect::roundMoney(QStringLiteral("m.\"TotAftTax\""), 2), "sTotAftTax");
    add(c, roundedReceived(), "sTotPaid");
    add(c,
        QStringLiteral("(%1 - %2)")
            .arg(db::Dialect::roundMoney(QStringLiteral("m.\"TotAftTax\""), 2), roundedReceived()),
        "BalDue");
    add(c, QStringLiteral("r.\"Name\""), "VName");
    add(c, QStringLiteral("r.\"Tel\""), "VTel");
    add(c, QStringLiteral("r.\"Fax\""), "VFax");
    add(c, QStringLiteral("r.\"CreditLimit\""), "VCreditLimit");
    add(c, QStringLiteral("r.\"CreditTerms\""), "VCreditTerms");
    add(c, QStringLiteral("r.\"TaxRegNo\""), "VTaxRegNo");
    add(c, QStringLiteral("r.\"Address\""), "VAddress");
    return c;
}

// --- jobs -------------------------------------------------------------------------------------

Cols jobProfit(bool byAccount)
{
    Cols c;
    same(c, "j", {"ID", "JobNo"});
    add(c, QStringLiteral("j.\"Name\""), "JobName");
    same(c, "j", {"CustomerID"});
    add(c, QStringLiteral("j.\"ContractDate\""), "JobContractDate");
    add(c, QStringLiteral("j.\"DueDate\""), "JobDueDate");
    add(c, QStringLiteral("j.\"ContractPrice\""), "JobContractPrice");
    same(c, "j", {"Completed"});
    add(c, QStringLiteral("j.\"CompletedOn\""), "JobCompletedOn");
    add(c, QStringLiteral("j.\"Description\""), "JobDescription");
    add(c, jobStatus("j"), "JobStatus");
    add(c, QStringLiteral("jc.\"Name\""), "CustomerName");
    same(c, "jc", {"CreditLimit", "CreditTerms", "Tel", "Fax", "WebSite"});
    add(c, QStringLiteral("jc.\"Remarks\""), "CustomerRemarks");
    add(c, QStringLiteral("jc.\"TaxRegNo\""), "CustomerTaxRegNo");
    add(c, QStringLiteral("jc.\"Address\""), "CustomerAddress");
    same(c, "m", {"DocTypeID"});
    add(c, QStringLiteral("m.\"CustomerID\""), "DocCustomerID");
    same(c, "m", {"DocNo", "DocDate"});
    add(c, QStringLiteral("m.\"Description\""), "DocDescription");
    // Alias a is joined for JobPnLByAC alone. Apart from these two columns both job reports list
    // the same fields.
    if (byAccount) {
        same(c, "m", {"AccountID"});
        add(c, QStringLiteral("a.\"Name\""), "AccountName");
    }
    same(c, "m", {"CustRef", "OwnRef"});
    // Credit notes and purchases cost the job, so that its sum is its profit.
    add(c,
        QStringLiteral(
            "CASE WHEN m.\"DocTypeID\" IN (2, 8) THEN -m.\"TotBefTax\" ELSE m.\"TotBefTax\" END"),
        "sTotBefTax");
    same(c, "m",
         {"TotReceived", "DeliveryLog", "ShipToName", "ShipToTel", "ShipToFax", "ShipToAddress"});
    add(c, QStringLiteral("r.\"Name\""), "CustVendName");
    return c;
}

// --- summaries --------------------------------------------------------------------------------

Cols summary(const db::Dialect& d, Analysis id)
{
    Cols c;
    if (id == Analysis::SummByCustomer) {
        add(c, QStringLiteral("r.\"Name\""), "Customer");
    } else if (id == Analysis::SummBySalesperson) {
        add(c, QStringLiteral("COALESCE(s.\"Name\", 'No sales person')"), "Salesperson");
    } else {
        add(c, d.yearOf(QStringLiteral("m.\"DocDate\"")), "YearNo");
        add(c, d.monthOf(QStringLiteral("m.\"DocDate\"")), "MonthNo");
    }
    // The sign goes inside the sum: sales of 500.00 and 300.00 with a credit note of 50.00 give
    // 750.00.
    add(c, QStringLiteral("SUM(%1)").arg(sgn("TotBefTax")), "TotalSales");
    return c;
}

// Gives SQL text that builds the label in the query: a date in March 2024 reads "Mar 2024", or
// "2024" when yearly. It uses nothing but the year and month of DocDate, so it stays valid beside
// a GROUP BY on those two.
QString periodLabel(const db::Dialect& d, bool yearly)
{
    const QString year =
        QStringLiteral("CAST(%1 AS VARCHAR(4))").arg(d.yearOf(QStringLiteral("m.\"DocDate\"")));
    if (yearly)
        return year;
    QString months = QStringLiteral("CASE %1").arg(d.monthOf(QStringLiteral("m.\"DocDate\"")));
    // Writes twelve branches, from WHEN 1 THEN 'Jan' to WHEN 12 THEN 'Dec'. Because the names come
    // from MonthAbbreviation, labels made in SQL and in C++ agree.
    for (int m = 1; m <= 12; ++m)
        months += QStringLiteral(" WHEN %1 THEN '%2'").arg(m).arg(MonthAbbreviation(m));
    months += QStringLiteral(" ELSE 'Unknown' END");
    return QStringLiteral("%1 || ' ' || %2").arg(months, year);
}

// AnalysisFields and AnalysisStatement both take their columns from here, so the announced field
// names and the query cannot drift apart. A new Analysis value needs a case here, a case in
// AnalysisStatement that joins every alias its columns use, and an entry in AnalysisDatasets.
Cols columns(const db::Dialect& d, Analysis id)
{
    switch (id) {
    case Analysis::SalesByRefNo:
        return salesByRefNo();
    case Analysis::SalesByCustomer:
        return salesByCustomer(false);
    case Analysis::SalesBySalesPerson:
        return salesByCustomer(true);
    case Analysis::SalesByJob:
        return salesByJobOrAccount(false);
    case Analysis::SalesByAccount:
        return salesByJobOrAccount(true);
    case Analysis::ReceiptList:
    case Analysis::ReceiptJrnl:
    case Analysis::ReceiptByAC:
        return receipts(id);
    case Analysis::PurcList:
    case Analysis::PurcByVendor:
    case Analysis::PurcByJob:
    case Analysis::PurcByAC:
        return purchases(id);
    case Analysis::PymtList:
    case Analysis::PymtJrnl:
    case Analysis::PymtByAC:
        return payments(id);
    case Analysis::TaxSales:
    case Analysis::TaxPurc:
    case Analysis::Tax2Sales:
    case Analysis::Tax2Purc:
        return taxLines(id);
    case Analysis::SummByCustomer:
    case Analysis::SummBySalesperson:
        return summary(d, id);
    case Analysis::SummByPeriod: {
        Cols c = summary(d, id);
        // summary gives YearNo, MonthNo and TotalSales, and the label goes in before the sum:
        // YearNo 0, MonthNo 1, Period 2, TotalSales 3. The yearly form in AnalysisStatement
        // overwrites positions 1 and 2 by index, so this order is fixed.
        c.insert(c.begin() + 2, {periodLabel(d, false), QStringLiteral("Period")});
        return c;
    }
    case Analysis::DebtorsTrd:
    case Analysis::DebtorsOtrs:
    case Analysis::DebtorsSel:
        return debtors(d, id);
    case Analysis::Creditors:
        return creditors();
    case Analysis::JobPnL:
        return jobProfit(false);
    case Analysis::JobPnLByAC:
        return jobProfit(true);
    }
    return {};
}

// Text in order ignoring letter case, an empty value first on both engines.
QString byText(const db::Dialect& d, const char* column)
{
    return d.caseInsensitive(QStringLiteral("COALESCE(%1, '')").arg(QLatin1String(column)));
}

// Unlike byText it does not replace NULL, so where a document without a number sorts is left to
// the engine.
QString byDocNo(const db::Dialect& d)
{
    return d.caseInsensitive(QStringLiteral("m.\"DocNo\""));
}

// The line, receipt or payment joins its document through the document's folded key, which
// their indexes hold.
QString byMainID(const db::Dialect& d, const char* table)
{
    return QStringLiteral("%1 = %2").arg(
        d.caseInsensitive(QStringLiteral("%1.\"MainID\"").arg(QLatin1String(table))),
        d.caseInsensitive(QStringLiteral("m.\"ID\"")));
}

// Binds both ends of the period, so it belongs with a condition that names :StartDate and
// :EndDate, whether on the document, the payment or the contract date. Queries that look at an end
// date alone push EndDate themselves.
void period(Statement& st, const TReportCriteria& c)
{
    // Dates, never date-times: a date-time would leave out the documents of the first day.
    st.Params.push_back({QStringLiteral("StartDate"), c.StartDate.date()});
    st.Params.push_back({QStringLiteral("EndDate"), c.EndDate.date()});
}

// Both ends count as inside the period. A document without a date fails the comparison and is left
// out.
const QString kInPeriod =
    QStringLiteral("m.\"DocDate\" >= :StartDate AND m.\"DocDate\" <= :EndDate");
// Type 2 is in the list on purpose: credit notes belong to the sales reports, where sgn turns
// their amounts negative.
const QString kSales = QStringLiteral("m.\"DocTypeID\" IN (1, 2, 3)");
const QString kPurchases = QStringLiteral("m.\"DocTypeID\" = 8");

} // namespace

// Months count from 1, so 1 gives "Jan" and 12 gives "Dec"; 0, 13 or a negative number gives
// "Unknown" without touching the array.
QString MonthAbbreviation(int month)
{
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? QLatin1String(names[month - 1]) : QStringLiteral("Unknown");
}

// The list is built on the first call and shared from then on, so the reference stays valid.
// AskFor must suit what AnalysisStatement reads: the four reports that ask for customers, vendors
// or a sales person are those whose case calls onlySelected, and those asking for EndDate have no
// start date in their query.
const std::vector<AnalysisDataset>& AnalysisDatasets()
{
    static const std::vector<AnalysisDataset> list = {
        {Analysis::SalesByRefNo, "Sales-ByRefNo", "qrySalesByRefNo", AskFor::Period},
        {Analysis::SalesByCustomer, "Sales-ByCustomer", "qrySalesByCustomer", AskFor::Customers},
        {Analysis::SalesBySalesPerson, "Sales-BySalesPerson", "qrySalesBySlsPer",
         AskFor::SalesPerson},
        {Analysis::SalesByJob, "Sales-ByJob", "qrySalesByJob", AskFor::Period},
        {Analysis::SalesByAccount, "Sales-ByAccount", "qrySalesByAC", AskFor::Period},
        {Analysis::ReceiptList, "Receipt-List", "qryReceiptList", AskFor::Period},
        {Analysis::ReceiptJrnl, "Receipt-Jrnl", "qryReceiptJrnl", AskFor::Customers},
        {Analysis::ReceiptByAC, "Receipt-ByAC", "qryReceiptByAC", AskFor::Period},
        {Analysis::PurcList, "Purc-List", "qryPurcList", AskFor::Period},
        {Analysis::PurcByVendor, "Purc-ByVendor", "qryPurcByVend", AskFor::Vendors},
        {Analysis::PurcByJob, "Purc-ByJob", "qryPurcByJob", AskFor::Period},
        {Analysis::PurcByAC, "Purc-ByAC", "qryPurcByAC", AskFor::Period},
        {Analysis::PymtList, "Pymt-List", "qryPaymentList", AskFor::Period},
        {Analysis::PymtJrnl, "Pymt-Jrnl", "qryPaymentJrnl", AskFor::Period},
        {Analysis::PymtByAC, "Pymt-ByAC", "qryPaymentByAC", AskFor::Period},
        {Analysis::TaxSales, "Tax-Sales", "qryTaxSales", AskFor::Period},
        {Analysis::TaxPurc, "Tax-Purc", "qryTaxPurc", AskFor::Period},
        {Analysis::Tax2Sales, "Tax2-Sales", "qryTax2Sales", AskFor::Period},
        {Analysis::Tax2Purc, "Tax2-Purc", "qryTax2Purc", AskFor::Period},
        {Analysis::SummByCustomer, "SalesSumm-ByCustomer", "qrySalesSummByCustomer",
         AskFor::Period},
        {Analysis::SummBySalesperson, "SalesSumm-BySalesperson", "qrySalesSummBySalesPerson",
         AskFor::Period},
        {Analysis::DebtorsTrd, "Debtors-Trd", "qryDebtorsTrd", AskFor::EndDate},
        {Analysis::DebtorsOtrs, "Debtors-Otrs", "qryDebtorsOtrs", AskFor::EndDate},
        {Analysis::DebtorsSel, "Debtors-Sel", "qryDebtorsSel", AskFor::Debtors},
        {Analysis::Creditors, "Creditors", "qryCreditors", AskFor::EndDate},
        {Analysis::JobPnL, "Job-PnL", "qryJobPnL", AskFor::Job},
        {Analysis::JobPnLByAC, "Job-PnLByAC", "qryJobPnLByAC", AskFor::Job},
        {Analysis::SummByPeriod, "SalesSumm-ByPeriod", "qrySalesSummByPeriod", AskFor::SalesChart},
    };
    return list;
}

// Holds for the yearly period summary too, since AnalysisStatement replaces the expressions of its
// columns there and leaves their names alone.
QStringList AnalysisFields(Analysis id)
{
    // The names do not depend on the engine.
    return names(columns(db::Dialect(db::Engine::Sqlite), id));
}

// Each case fills in the FROM text, the conditions, the order and the bound values, and the end of
// the function puts them together. The aliases joined in a case must cover those its column list
// reads. Values from the criteria travel as named parameters and never as text, and their order in
// Params does not follow their order in the SQL, so they have to be bound by name.
Statement AnalysisStatement(const db::Dialect& d, Analysis id, const TReportCriteria& c,
                            const AnalysisOptions& options)
{
    Statement st;
    Cols cols = columns(d, id);
    QString from;
    QStringList where;
    QString order;
    QString groupBy;
    const QString docs = QStringLiteral("FROM \"DocMain\" m\n"
                                        " JOIN \"Recipient\" r ON r.\"ID\" = m.\"CustomerID\"\n"
                                        " JOIN \"DocTypes\" t ON t.\"ID\" = m.\"DocTypeID\"\n");
    const QString customer = byText(d, "r.\"Name\"");
    // Only the chosen record, when the criteria chose one.
    const auto onlySelected = [&](const char* column, const char* param) {
        // Returns whether the filter was added, so that PurcByVendor can fall back on a wider one.
        // With any selection other than 3, SelectedID is ignored and no parameter is pushed; a
        // value bound to a name that the SQL lacks could make the query fail.
        if (c.RecipSelection != 3)
            return false;
        where << QStringLiteral("m.\"%1\" = :%2").arg(QLatin1String(column), QLatin1String(param));
        st.Params.push_back({QLatin1String(param), c.SelectedID});
        return true;
    };
    // Job numbers need not be unique: the job's key keeps two of one number apart.
    const auto byJob = [&] {
        // Appends to the FROM text, so the case must have set it before calling this. The join is
        // an inner one: documents without a job do not appear in the reports by job.
        from += QStringLiteral(" JOIN \"Job\" j ON j.\"ID\" = m.\"JobID\"\n");
        order = QStringLiteral("%1, %2, j.\"ID\", %3, m.\"DocDate\"")
                    .arg(byText(d, "j.\"JobNo\""), byText(d, "j.\"Name\""), byDocNo(d));
    };
    // Receipts or payments with their document and its recipient, in the period.
    const auto entries = [&](const char* table) {
        // Sets the whole FROM text, so further joins come after this call. The period is tested on
        // the date of the receipt or payment, not on DocDate: a receipt in April for a March
        // invoice belongs to April. No condition is put on the document's type.
        from = QStringLiteral("FROM \"%1\" p\n"
                              " JOIN \"DocMain\" m ON %2\n"
                              " JOIN \"Recipient\" r ON r.\"ID\" = m.\"CustomerID\"\n")
                   .arg(QLatin1String(table), byMainID(d, "p"));
        where << QStringLiteral("p.\"Date\" >= :StartDate AND p.\"Date\" <= :EndDate");
        period(st, c);
    };
    switch (id) {
    case Analysis::SalesByRefNo:
    case Analysis::SalesByCustomer:
    case Analysis::SalesBySalesPerson:
    case Analysis::SalesByJob:
    case Analysis::SalesByAccount:
        from = docs;
        where << kSales << kInPeriod;
        period(st, c);
        if (id == Analysis::SalesByRefNo) {
            order = QStringLiteral("m.\"DocTypeID\", %1, m.\"DocDate\"").arg(byDocNo(d));
        } else if (id == Analysis::SalesByCustomer) {
            // Customers of one name stay apart: their key follows the name.
            order = QStringLiteral("%1, r.\"ID\", %2, m.\"DocDate\"").arg(customer, byDocNo(d));
            onlySelected("CustomerID", "SelectedID");
        } else if (id == Analysis::SalesBySalesPerson) {
            // A LEFT JOIN, so that documents without a known sales person stay in the report.
            // Their name and key are both NULL; byText turns the name into an empty text, which
            // puts them together ahead of the named ones.
            from += QStringLiteral(" LEFT JOIN \"Salesman\" s ON s.\"ID\" = m.\"SalesmanID\"\n");
            order = QStringLiteral("%1, s.\"ID\", %2, m.\"DocDate\"")
                        .arg(byText(d, "s.\"Name\""), byDocNo(d));
            onlySelected("SalesmanID", "SelectedID");
        } else if (id == Analysis::SalesByJob) {
            byJob();
        } else {
            from += QStringLiteral(" JOIN \"GLAccounts\" a ON a.\"ID\" = m.\"AccountID\"\n");
            order = QStringLiteral("m.\"AccountID\", %1, m.\"DocDate\"").arg(byDocNo(d));
        }
        break;
    case Analysis::ReceiptList:
    case Analysis::ReceiptJrnl:
    case Analysis::ReceiptByAC:
        entries("Receipt");
        if (id == Analysis::ReceiptList) {
            order =
                QStringLiteral("%1, p.\"Date\", %2").arg(byText(d, "p.\"ReceiptRef\""), byDocNo(d));
        } else if (id == Analysis::ReceiptJrnl) {
            order = QStringLiteral("%1, r.\"ID\", %2, p.\"Date\", %3")
                        .arg(customer, byText(d, "p.\"ReceiptRef\""), byDocNo(d));
            onlySelected("CustomerID", "SelectedID");
        } else {
            // The account is the receipt's own ACCode, not the document's AccountID. As an inner
            // join it leaves out receipts whose code has no account, and the order starts with the
            // code so that each account's receipts stand together.
            from += QStringLiteral(" JOIN \"GLAccounts\" a ON a.\"ID\" = p.\"ACCode\"\n");
            order = QStringLiteral("p.\"ACCode\", %1, p.\"Date\", %2")
                        .arg(byText(d, "p.\"ReceiptRef\""), byDocNo(d));
        }
        break;
    case Analysis::PurcList:
    case Analysis::PurcByVendor:
    case Analysis::PurcByJob:
    case Analysis::PurcByAC:
        from = docs;
        where << kPurchases << kInPeriod;
        period(st, c);
        if (id == Analysis::PurcList) {
            order = QStringLiteral("m.\"DocTypeID\", %1, m.\"DocDate\"").arg(byDocNo(d));
        } else if (id == Analysis::PurcByVendor) {
            order = QStringLiteral("%1, r.\"ID\", %2, m.\"DocDate\"").arg(customer, byDocNo(d));
            // A chosen vendor is found by key alone, whatever its type. Without a choice the
            // report narrows to recipients of type 2, so a purchase from a recipient of another
            // type shows up when that recipient is picked and not in the full run.
            if (!onlySelected("CustomerID", "SelVendID"))
                where << QStringLiteral("r.\"Type\" = 2");
        } else if (id == Analysis::PurcByJob) {
            byJob();
        } else {
            from += QStringLiteral(" JOIN \"GLAccounts\" a ON a.\"ID\" = m.\"AccountID\"\n");
            order = QStringLiteral("m.\"AccountID\", %1, m.\"DocDate\"").arg(byDocNo(d));
        }
        break;
    case Analysis::PymtList:
    case Analysis::PymtJrnl:
    case Analysis::PymtByAC:
        entries("Payment");
        if (id == Analysis::PymtList) {
            order =
                QStringLiteral("%1, p.\"Date\", %2").arg(byText(d, "p.\"PaymentRef\""), byDocNo(d));
        } else if (id == Analysis::PymtJrnl) {
            order = QStringLiteral("%1, r.\"ID\", p.\"Date\", %2, %3")
                        .arg(customer, byText(d, "p.\"PaymentRef\""), byDocNo(d));
        } else {
            from += QStringLiteral(" JOIN \"GLAccounts\" a ON a.\"ID\" = p.\"ACCode\"\n");
            order = QStringLiteral("p.\"ACCode\", %1, p.\"Date\", %2")
                        .arg(byText(d, "p.\"PaymentRef\""), byDocNo(d));
        }
        break;
    case Analysis::TaxSales:
    case Analysis::TaxPurc:
    case Analysis::Tax2Sales:
    case Analysis::Tax2Purc: {
        // One flag picks the tax table, the join column and, further down, the sort column. They
        // must move together, since a Tax2ID looked up in Tax would give the wrong code. The inner
        // join drops lines without a tax code. The last condition tests the amount after tax, not
        // the tax: a line of 50.00 with no tax stays, and one that rounds to 0.00 or is NULL goes.
        const bool second = isSecondTax(id);
        from = QStringLiteral("FROM \"DocMain\" m\n"
                              " JOIN \"Recipient\" r ON r.\"ID\" = m.\"CustomerID\"\n"
                              " JOIN \"DocTypes\" t ON t.\"ID\" = m.\"DocTypeID\"\n"
                              " JOIN \"DocDet\" d ON %1\n"
                              " JOIN %2 x ON x.\"ID\" = d.%3\n")
                   .arg(byMainID(d, "d"),
                        second ? QStringLiteral("\"Tax2\"") : QStringLiteral("\"Tax\""),
                        second ? QStringLiteral("\"Tax2ID\"") : QStringLiteral("\"TaxID\""));
        where << (isSalesTax(id) ? kSales : kPurchases) << kInPeriod
              << QStringLiteral("%1 <> 0").arg(
                     db::Dialect::roundMoney(QStringLiteral("COALESCE(d.\"AmtAftTax\", 0)"), 2));
        period(st, c);
        // The tax key leads, so that the lines of one tax form a group; DetailID comes last to
        // keep the lines of a document in a fixed order.
        order = QStringLiteral("d.%1, %2, m.\"DocDate\", d.\"DetailID\"")
                    .arg(second ? QStringLiteral("\"Tax2ID\"") : QStringLiteral("\"TaxID\""),
                         byDocNo(d));
        break;
    }
    case Analysis::SummByCustomer:
        from = QStringLiteral("FROM \"DocMain\" m\n"
                              " JOIN \"Recipient\" r ON r.\"ID\" = m.\"CustomerID\"\n");
        where << kSales << kInPeriod;
        period(st, c);
        // By the customer's key: two customers of one name are two rows.
        groupBy = QStringLiteral("r.\"ID\", r.\"Name\"");
        order = QStringLiteral("%1, r.\"ID\"").arg(customer);
        break;
    case Analysis::SummBySalesperson:
        from = QStringLiteral("FROM \"DocMain\" m\n"
                              " JOIN \"Recipient\" r ON r.\"ID\" = m.\"CustomerID\"\n"
                              " LEFT JOIN \"Salesman\" s ON s.\"ID\" = m.\"SalesmanID\"\n");
        where << kSales << kInPeriod;
        period(st, c);
        // Both columns are needed: the key keeps two people of one name apart, and the name is
        // read by the label and the sort. Documents without a known sales person have NULL in
        // both, which GROUP BY gathers into one row.
        groupBy = QStringLiteral("s.\"ID\", s.\"Name\"");
        order = QStringLiteral("%1, s.\"ID\"").arg(byText(d, "s.\"Name\""));
        break;
    case Analysis::SummByPeriod: {
        // No column of r is read, but the inner join still leaves out documents whose customer
        // does not exist, as in the other sales reports, so the totals rest on the same documents.
        from = QStringLiteral("FROM \"DocMain\" m\n"
                              " JOIN \"Recipient\" r ON r.\"ID\" = m.\"CustomerID\"\n");
        where << kSales << kInPeriod;
        period(st, c);
        const QString year = d.yearOf(QStringLiteral("m.\"DocDate\""));
        const QString month = d.monthOf(QStringLiteral("m.\"DocDate\""));
        // Yearly grouping allows no month in the select list, so MonthNo becomes a constant 0 and
        // Period just the year. Sales of 100 in January and 200 in May 2024 give one row: 2024, 0,
        // "2024", 300. The names stay, so a reader finds the same four fields in both forms.
        if (options.yearly) {
            cols[1].expr = QStringLiteral("0");
            cols[2].expr = periodLabel(d, true);
            groupBy = year;
            order = year;
        } else {
            // The year comes first, which keeps January 2024 apart from January 2025 and sorts the
            // rows by time rather than by the label's letters.
            groupBy = QStringLiteral("%1, %2").arg(year, month);
            order = groupBy;
        }
        break;
    }
    case Analysis::DebtorsTrd:
    case Analysis::DebtorsOtrs:
    case Analysis::DebtorsSel:
        from = QStringLiteral("FROM \"DocMain\" m\n"
                              " JOIN \"Recipient\" r ON r.\"ID\" = m.\"CustomerID\"\n");
        if (id == Analysis::DebtorsSel)
            from += QStringLiteral(" LEFT JOIN \"Salesman\" s ON s.\"ID\" = m.\"SalesmanID\"\n");
        where << kSales << QStringLiteral("m.\"DocDate\" <= :EndDate")
              << QStringLiteral("%1 <> 0").arg(roundedBalance());
        // DebtorsTrd and DebtorsOtrs split the open documents between them: a NULL DebtorType
        // counts as false and goes to the second, so no document is in both or in neither.
        // DebtorsSel ignores the flag and takes either the customer given in the options or, when
        // that is empty, the recipients of type 1.
        if (id == Analysis::DebtorsTrd)
            where << QStringLiteral("r.\"DebtorType\"");
        else if (id == Analysis::DebtorsOtrs)
            where << QStringLiteral("NOT COALESCE(r.\"DebtorType\", %1)")
                         .arg(db::Dialect::booleanLiteral(false));
        else if (options.debtorCustomerID.isEmpty())
            where << QStringLiteral("r.\"Type\" = 1");
        else {
            where << QStringLiteral("m.\"CustomerID\" = :SelCustID");
            st.Params.push_back({QStringLiteral("SelCustID"), options.debtorCustomerID});
        }
        // There is no start date: an open document counts however old it is. For DebtorsSel the
        // ageing columns name :EndDate as well, so the one value bound here sets both which
        // documents are listed and how overdue they are.
        st.Params.push_back({QStringLiteral("EndDate"), c.EndDate.date()});
        order = QStringLiteral("%1, r.\"ID\", m.\"DocDate\", %2").arg(customer, byDocNo(d));
        break;
    case Analysis::Creditors:
        from = QStringLiteral("FROM \"DocMain\" m\n"
                              " JOIN \"Recipient\" r ON r.\"ID\" = m.\"CustomerID\"\n");
        where << kPurchases << QStringLiteral("m.\"DocDate\" <= :EndDate")
              << QStringLiteral("%1 - %2 <> 0")
                     .arg(db::Dialect::roundMoney(QStringLiteral("m.\"TotAftTax\""), 2),
                          roundedReceived());
        // As with the debtors, open purchases count from any earlier date. In the condition above,
        // the subtraction binds tighter than "<>", so it is the balance that is compared with 0.
        st.Params.push_back({QStringLiteral("EndDate"), c.EndDate.date()});
        order = QStringLiteral("%1, r.\"ID\", m.\"DocDate\", %2").arg(customer, byDocNo(d));
        break;
    case Analysis::JobPnL:
    case Analysis::JobPnLByAC:
        // Starts from the job, but the inner join on DocMain means that a job without a sale or
        // purchase does not appear. The recipients are LEFT JOINs, so a missing customer or vendor
        // leaves its columns empty without taking an amount out of the job's profit.
        from = QStringLiteral("FROM \"Job\" j\n"
                              " LEFT JOIN \"Recipient\" jc ON jc.\"ID\" = j.\"CustomerID\"\n"
                              " JOIN \"DocMain\" m ON m.\"JobID\" = j.\"ID\"\n"
                              " LEFT JOIN \"Recipient\" r ON r.\"ID\" = m.\"CustomerID\"\n");
        // A LEFT JOIN here, unlike in the sales and purchases by account, so that documents
        // without an account still count and both job reports come to the same profit.
        if (id == Analysis::JobPnLByAC)
            from += QStringLiteral(" LEFT JOIN \"GLAccounts\" a ON a.\"ID\" = m.\"AccountID\"\n");
        where << QStringLiteral("m.\"DocTypeID\" IN (1, 2, 3, 8)");
        // Selection 3 takes one job by its key and ignores the period, so it also finds a job
        // without a contract date. Otherwise the period applies to the job's contract date, not to
        // its documents: a job of the period brings in all its documents, later ones too.
        // Selection 1 keeps completed jobs, 2 the others, with NULL as not completed, and any
        // other value keeps both.
        if (c.JobSelection == 3) {
            where << QStringLiteral("j.\"ID\" = :JobID");
            st.Params.push_back({QStringLiteral("JobID"), c.JobID});
        } else {
            where << QStringLiteral("j.\"ContractDate\" >= :StartDate AND "
                                    "j.\"ContractDate\" <= :EndDate");
            period(st, c);
            if (c.JobSelection == 1)
                where << QStringLiteral("j.\"Completed\"");
            else if (c.JobSelection == 2)
                where << QStringLiteral("NOT COALESCE(j.\"Completed\", %1)")
                             .arg(db::Dialect::booleanLiteral(false));
        }
        // The placeholder %2 carries its own trailing comma, so it can vanish without trace in
        // JobPnL. By account it sorts on the account ahead of the document number within each job.
        order =
            QStringLiteral("%1, j.\"ContractDate\", j.\"ID\", %2%3, m.\"DocDate\"")
                .arg(byText(d, "j.\"JobNo\""),
                     id == Analysis::JobPnLByAC ? QStringLiteral("m.\"AccountID\", ") : QString(),
                     byDocNo(d));
        break;
    }
    // The FROM text ends with a line break, so WHERE starts a new line, and each case adds at
    // least one condition, so WHERE is never left bare. The three texts go in through one arg
    // call, which does not look for placeholders inside the text it inserts.
    st.Sql = QStringLiteral("SELECT %1\n%2WHERE %3")
                 .arg(selectList(cols), from, where.join(QStringLiteral(" AND ")));
    // Only the summaries set a grouping; the other reports list single rows.
    if (!groupBy.isEmpty())
        st.Sql += QStringLiteral("\nGROUP BY ") + groupBy;
    st.Sql += QStringLiteral("\nORDER BY ") + order;
    return st;
}

// Lists the receipts of the period for one customer, or for all when customerID is empty. The date
// tested is the receipt's, and the customer is the one on the document it pays, since the customer
// is read from DocMain. The order by name, then key, keeps two customers of one name apart.
Statement DebtorReceipts(const db::Dialect& d, const TReportCriteria& c, const QString& customerID)
{
    Statement st;
    Cols cols;
    same(cols, "m", {"CustomerID", "DocNo", "SalesmanID"});
    add(cols, QStringLiteral("r.\"Name\""), "CustomerName");
    same(cols, "r", {"Address"});
    same(cols, "p", {"Date", "Description", "ReceiptRef", "PymtMode", "ChqNo", "Amount"});
    QString where = QStringLiteral("p.\"Date\" >= :StartDate AND p.\"Date\" <= :EndDate");
    if (!customerID.isEmpty()) {
        where += QStringLiteral(" AND m.\"CustomerID\" = :SelectedID");
        st.Params.push_back({QStringLiteral("SelectedID"), customerID});
    }
    st.Sql = QStringLiteral("SELECT %1\nFROM \"Receipt\" p\n"
                            " JOIN \"DocMain\" m ON %2\n"
                            " JOIN \"Recipient\" r ON r.\"ID\" = m.\"CustomerID\"\n"
                            "WHERE %3\nORDER BY %4, r.\"ID\", %5, p.\"Date\", %6")
                 .arg(selectList(cols), byMainID(d, "p"), where, byText(d, "r.\"Name\""),
                      byText(d, "p.\"ReceiptRef\""), byDocNo(d));
    // SelectedID may already be in the list here, although the SQL names it after the two dates;
    // this works because parameters are matched by name.
    period(st, c);
    return st;
}

// Sums amounts by sub-group, year and month for the stock charts. A month without documents yields
// no row rather than a zero, and there is no ORDER BY, so the caller must place each row by its
// keys. Lines without a matching inventory item are left out by the inner join.
Statement StockChartSums(const db::Dialect& d, bool sales, const QDate& start, const QDate& end,
                         const QStringList& subGroups)
{
    Statement st;
    QStringList groups;
    // Two sub-groups become "IN (:Group0, :Group1)", with the values bound beside them, so a key
    // holding a quote cannot break the SQL. The list must not be empty, since standard SQL has no
    // empty IN list.
    for (int i = 0; i < subGroups.size(); ++i) {
        const QString name = QStringLiteral("Group%1").arg(i);
        groups << u':' + name;
        st.Params.push_back({name, subGroups.at(i)});
    }
    const QString year = d.yearOf(QStringLiteral("m.\"DocDate\""));
    const QString month = d.monthOf(QStringLiteral("m.\"DocDate\""));
    // Units is an amount in ten-thousandths, not a quantity: 3 pieces at 2.50 give 75000, to be
    // divided by 10000 for 7.50. Each line is rounded to a whole number before the sum, so the sum
    // itself is exact integer arithmetic. The document types are not those of kSales: type 2
    // belongs to the other side here instead of being subtracted, so no sign is applied.
    st.Sql = QStringLiteral(
                 "SELECT i.\"SubGrpID\" AS \"SubGrpID\", %1 AS \"YearNo\", %2 AS \"MonthNo\",\n"
                 " SUM(CAST(floor(COALESCE(d.\"Qty\", 0) * COALESCE(d.\"UnitPrice\", 0) * 10000 "
                 "+ 0.5) AS BIGINT)) AS \"Units\"\n"
                 "FROM \"DocMain\" m\n"
                 " JOIN \"DocDet\" d ON %3\n"
                 " JOIN \"InvtList\" i ON i.\"ID\" = d.\"InvtItemID\"\n"
                 "WHERE m.\"DocTypeID\" IN %4 AND m.\"DocDate\" >= :StartDate AND "
                 "m.\"DocDate\" <= :EndDate AND i.\"SubGrpID\" IN (%5)\n"
                 "GROUP BY i.\"SubGrpID\", %1, %2")
                 .arg(year, month, byMainID(d, "d"),
                      sales ? QStringLiteral("(1, 3)") : QStringLiteral("(2, 50)"),
                      groups.join(QStringLiteral(", ")));
    st.Params.push_back({QStringLiteral("StartDate"), start});
    st.Params.push_back({QStringLiteral("EndDate"), end});
    return st;
}

} // namespace reportsql
