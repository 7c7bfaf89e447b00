// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The statements of the sales, receipt, purchase, payment, tax, summary, debtor, creditor and
// job reports, and of the sales chart: their column lists, joins, selection and order, written
// once for both engines. Credit notes count negative in every sales figure.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "reports/UReportSql.h"

struct TReportCriteria;

namespace reportsql {

enum class Analysis {
    SalesByRefNo,
    SalesByCustomer,
    SalesBySalesPerson,
    SalesByJob,
    SalesByAccount,
    ReceiptList,
    ReceiptJrnl,
    ReceiptByAC,
    PurcList,
    PurcByVendor,
    PurcByJob,
    PurcByAC,
    PymtList,
    PymtJrnl,
    PymtByAC,
    TaxSales,
    TaxPurc,
    Tax2Sales,
    Tax2Purc,
    SummByCustomer,
    SummBySalesperson,
    DebtorsTrd,
    DebtorsOtrs,
    DebtorsSel,
    Creditors,
    JobPnL,
    JobPnLByAC,
    SummByPeriod,
};

// How a dataset takes its criteria when it opens.
enum class AskFor {
    Period,      // the report period, no dialog
    Customers,   // "Report Options" with the customers
    SalesPerson, // "Select Salesperson and Criteria"
    Vendors,     // "Report Options" with the vendors
    Debtors,     // the end date; the customers unless the caller set them
    EndDate,     // the end date only
    Job,         // "Job Profit / (Loss) Options"
    SalesChart,  // "Sales Analysis Chart Criteria"
};

struct AnalysisDataset {
    Analysis id;
    const char* userName;
    const char* component;
    AskFor askFor;
};
const std::vector<AnalysisDataset>& AnalysisDatasets();

QStringList AnalysisFields(Analysis id);

// What a statement selects beyond the report criteria.
struct AnalysisOptions {
    // The one customer of the debtor report with ageing; empty for every customer.
    QString debtorCustomerID;
    // Sales chart periods are years rather than months.
    bool yearly = false;
};
Statement AnalysisStatement(const db::Dialect& dialect, Analysis id,
                            const TReportCriteria& criteria, const AnalysisOptions& options = {});

// The receipts of the report period that the debtor statement table adds to the outstanding
// documents, of one customer or (an empty ID) all.
Statement DebtorReceipts(const db::Dialect& dialect, const TReportCriteria& criteria,
                         const QString& customerID);

// The stock movement of the chart's sub groups in each month from start to end, both days
// included: stock out of invoices and debit notes for sales, stock in of credit notes and stock
// receipts otherwise, valued at the lines' unit prices. Each line's value is rounded to
// ten-thousandths and the sums (column "Units") are whole ten-thousandths, per "SubGrpID",
// "YearNo" and "MonthNo".
Statement StockChartSums(const db::Dialect& dialect, bool sales, const QDate& start,
                         const QDate& end, const QStringList& subGroups);

// "Jan" ... "Dec"; "Unknown" for any other number.
QString MonthAbbreviation(int month);

} // namespace reportsql
