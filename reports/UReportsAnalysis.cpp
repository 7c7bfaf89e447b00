// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The sales, receipt, purchase, payment, tax, summary, debtor, creditor and job datasets of the
// report data module, their criteria flow, and the debtor statement table built from them.
#include <QScopeGuard>

#include "company/UCriteria.h"
#include "company/UDBUtilities.h"
#include "company/UdmodMain2.h"
#include "platform/db/Dialect.h"
#include "platform/ui/Guards.h"
#include "reports/UReportSalesSql.h"
#include "reports/UdmodReports.h"

// Registers a query for each entry of AnalysisDatasets and publishes it to layouts, leaving its
// statement until the source opens: the handler first asks for the criteria the entry needs, then
// applies the statement built from them. The debtor table works one step later: its handler asks,
// the table opens, and afterOpen runs BuildDebtorsWithReceipts, which fills it from two queries.
// Both paths share the criteria record and CriteriaPreset, which says that a caller has already
// chosen. prepareAnalysisReports has to run before the debtor table opens, because the build looks
// up one of its queries.
void TdmodReports::prepareAnalysisReports()
{
    using reportsql::AskFor;
    for (const reportsql::AnalysisDataset& ds : reportsql::AnalysisDatasets()) {
        db::Query& q = addQuery(QLatin1String(ds.component));
        auto& source = publish(QLatin1String(ds.userName), q, reportsql::AnalysisFields(ds.id));
        const reportsql::Analysis id = ds.id;
        const AskFor ask = ds.askFor;
        // The handler outlives the loop, so id and ask are copied, while q is held by reference
        // and must live as long as the source. A cancelled dialog returns false before the query's
        // statement is touched.
        source.setBeforeOpen([this, &q, id, ask](report::DataSource&) {
            TReportCriteria& c = criteria();
            reportsql::AnalysisOptions options;
            switch (ask) {
            case AskFor::Period:
            case AskFor::EndDate:
                break;
            case AskFor::Customers:
                if (!SelectCustomers())
                    return false;
                break;
            case AskFor::SalesPerson:
                if (!SelectSalesPersonCriteria())
                    return false;
                break;
            case AskFor::Vendors:
                if (!SelectVendors())
                    return false;
                break;
            case AskFor::Debtors:
                // A caller that set the criteria (statements, the debtor statement table)
                // names the customer itself; an empty ID is every customer.
                if (!CriteriaPreset) {
                    if (!SelectCustomers())
                        return false;
                    // SelectedID may still hold a customer from an earlier choice, so it counts
                    // only with selection 3; the other selections pass an empty ID.
                    options.debtorCustomerID = c.RecipSelection == 3 ? c.SelectedID : QString();
                } else {
                    options.debtorCustomerID = c.SelectedID;
                }
                break;
            case AskFor::Job:
                if (!SelectJobCriteria())
                    return false;
                WriteReportData(
                    [&c](db::Dataset& d) { d.setValue(QStringLiteral("PageBreak"), c.PageBreak); });
                break;
            case AskFor::SalesChart:
                if (!SelectSalesChartCriteria())
                    return false;
                options.yearly = main2_.ChartCriteria.Yearly;
                break;
            }
            ui::WaitCursor wait;
            // The dialogs settle the extraction text, so the copy has to follow the switch. The
            // two kinds left out here have asked nothing.
            if (ask != AskFor::Period && ask != AskFor::EndDate)
                CopyExtractionText();
            applyStatement(
                q, reportsql::AnalysisStatement(main2_.dbMainSession().dialect(), id, c, options));
            return true;
        });
    }
    qDebtorReceipts.setObjectName(QStringLiteral("qDebtorReceipts"));
}

void TdmodReports::prepareDebtorTable()
{
    auto& table = publish(QStringLiteral("Debtors-WithReceipts"), tblDebtorWithReceipts, {});
    // A column added to the definition reaches layouts under its own name without a change here.
    for (const db::ColumnDef& col : DebtorWithReceiptsDefinition().columns)
        if (col.name != QLatin1String("ID"))
            table.aliases().add(col.name, col.name);
    table.aliases().hide(QStringLiteral("ID"));
    table.setCloseAfterReport(true);
    // The table must exist before it can open, so it is created at this point if needed. With
    // CriteriaPreset set, the customer dialog is skipped.
    table.setBeforeOpen([this](report::DataSource&) {
        tblDebtorWithReceipts.createIfMissing(DebtorWithReceiptsDefinition());
        return CriteriaPreset || SelectCustomers();
    });
    tblDebtorWithReceipts.afterOpen = [this](db::Dataset&) { BuildDebtorsWithReceipts(); };
}

void TdmodReports::BuildDebtorsWithReceipts()
{
    ui::WaitCursor wait;
    TReportCriteria& c = criteria();
    // The debtor report below asks nothing more; the reports window clears this before its
    // next report.
    const bool fromDialog = !CriteriaPreset;
    CriteriaPreset = true;
    // After the dialog, selection 3 keeps SelectedID and another selection gives an empty ID. With
    // preset criteria SelectedID is taken as it is, whatever RecipSelection says.
    const QString customerID = fromDialog && c.RecipSelection != 3 ? QString() : c.SelectedID;
    // The result is dereferenced unchecked, so a query of this component name must already be
    // registered.
    db::Query& debtors = *FindQuery(QStringLiteral("qryDebtorsSel"));
    const auto closeSources = qScopeGuard([this, &debtors] {
        debtors.close();
        qDebtorReceipts.close();
    });

    tblDebtorWithReceipts.afterOpen = nullptr;
    // The handler is off while the table is filled, so that a reopening below cannot start this
    // method again; the guard puts it back on an exception too.
    const auto restore = qScopeGuard([this] {
        tblDebtorWithReceipts.afterOpen = [this](db::Dataset&) { BuildDebtorsWithReceipts(); };
    });
    tblDebtorWithReceipts.emptyTable();
    tblDebtorWithReceipts.setIndexName(QStringLiteral("ByCustomerTypeDate"));

    const db::Dialect& dialect = main2_.dbMainSession().dialect();
    debtors.close();
    reportsql::AnalysisOptions options;
    options.debtorCustomerID = customerID;
    applyStatement(debtors, reportsql::AnalysisStatement(dialect, reportsql::Analysis::DebtorsSel,
                                                         c, options));
    debtors.open();
    const auto copy = [this](db::Dataset& from, const char* source, const char* target) {
        tblDebtorWithReceipts.setValue(QLatin1String(target), from.value(QLatin1String(source)));
    };
    // Field of the debtor query first, column of the table second: DocDate goes to Date,
    // TotReceived to AmtPaid.
    static const std::pair<const char*, const char*> outstanding[] = {
        {"CustomerID", "CustomerID"},
        {"CustomerName", "CustomerName"},
        {"Address", "Address"},
        {"CreditTerms", "CreditTerms"},
        {"DocDate", "Date"},
        {"DocNo", "DocNo"},
        {"Description", "Description"},
        {"TotAftTax", "AmtDocTotal"},
        {"TotReceived", "AmtPaid"},
        {"BalDue", "AmtBalDue"},
        {"OutsCurrent", "AmtCurrent"},
        {"Outs1_30", "Amt1_30"},
        {"Outs31_60", "Amt31_60"},
        {"Outs61_90", "Amt61_90"},
        {"Outs91", "Amt91"},
        {"SalesmanID", "SalesManID"},
        {"SalesPerson", "SalesPerson"}};
    for (debtors.first(); !debtors.eof(); debtors.next()) {
        tblDebtorWithReceipts.append();
        tblDebtorWithReceipts.setValue(QStringLiteral("Type"), QStringLiteral("I"));
        for (const auto& [source, target] : outstanding)
            copy(debtors, source, target);
        tblDebtorWithReceipts.post();
    }

    CopyExtractionText();
    qDebtorReceipts.close();
    // The same customerID goes into both statements, so that documents and receipts cover the same
    // customers.
    applyStatement(qDebtorReceipts, reportsql::DebtorReceipts(dialect, c, customerID));
    qDebtorReceipts.open();
    // A receipt is already netted in its document's balance: its own row shows what was paid
    // and leaves the balance empty, so that the balances of a customer add up.
    static const std::pair<const char*, const char*> receipt[] = {
        {"CustomerID", "CustomerID"}, {"CustomerName", "CustomerName"},
        {"Address", "Address"},       {"Date", "Date"},
        {"DocNo", "DocNo"},           {"Description", "Description"},
        {"ReceiptRef", "ReceiptRef"}, {"PymtMode", "PymtMode"},
        {"ChqNo", "ChqNo"},           {"Amount", "AmtPaid"},
        {"SalesmanID", "SalesManID"}};
    for (qDebtorReceipts.first(); !qDebtorReceipts.eof(); qDebtorReceipts.next()) {
        tblDebtorWithReceipts.append();
        tblDebtorWithReceipts.setValue(QStringLiteral("Type"), QStringLiteral("R"));
        for (const auto& [source, target] : receipt)
            copy(qDebtorReceipts, source, target);
        tblDebtorWithReceipts.post();
    }
    tblDebtorWithReceipts.flush();
    tblDebtorWithReceipts.refresh();
    // The report reads from the first row, and the appends above moved the cursor.
    tblDebtorWithReceipts.first();
}
