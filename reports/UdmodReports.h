// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The report data module: the datasets that report layouts read, published under the user
// names and field names that stored layouts rely on, and the criteria flow that asks for a
// report's criteria when a layout opens a dataset.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QObject>
#include <QString>

#include "platform/db/Currency.h"
#include "platform/db/Datasets.h"
#include "platform/report/DatasetSource.h"

class QDialog;
class QWidget;
class TdModMain;
class TdmodMain2;
struct TReportCriteria;
namespace report {
class Engine;
}
namespace reportsql {
struct Statement;
}

class TdmodReports : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(TdmodReports)

public:
    // --- the one instance ------------------------------------------------------------------------
    // The module, made by the first window that needs it; the program owns it, so any window
    // may free it and the others find it gone rather than dangling.
    static TdmodReports* Instance();
    static TdmodReports& Create(TdmodMain2& main2, TdModMain& main);
    static void Free();
    ~TdmodReports() override;

    TdmodMain2& main2() const { return main2_; }

    // --- publishing -----------------------------------------------------------------------------
    // Every dataset of the module under its user name, in the order of the contract.
    const std::vector<report::DataSource*>& DataSources() const { return published_; }
    report::DataSource* DataSource(const QString& userName) const;
    void PublishTo(report::Engine& engine) const;

    // --- the criteria flow ----------------------------------------------------------------------
    // True when the caller has set the criteria (statements), so that the debtor datasets ask
    // nothing.
    bool CriteriaPreset = false;
    // Closes every query and the stock chart table, so that each dataset a layout uses opens
    // afresh and asks for its criteria again; the extraction text of the last report goes too.
    void CloseAllQueries();
    void CacheIfRemote(db::Dataset& dataset);
    // The report header row: the first write to the empty table adds it, later ones overwrite.
    void WriteReportData(const std::function<void(db::Dataset&)>& write);
    // `RecordsExtracted` of the header becomes the criteria's extraction text.
    void CopyExtractionText();
    // The header's `StartDate` and `EndDate` become the period a dataset reads (either may be
    // empty), so that a report prints the period of its rows whoever asked for them.
    void WritePeriod(const QDate& start, const QDate& end);

    // The criteria dialogs on the shared report criteria; true on OK.
    bool SelectInventoryRecords();
    bool SelectAnyRecipient();
    bool SelectCustomers();
    bool SelectVendors();
    bool SelectStockChartCriteria();
    bool SelectSalesChartCriteria();
    bool SelectSalesPersonCriteria();
    bool SelectJobCriteria();

    // Stores the designed layout into LayoutData of the current row of the report list.
    void SaveDesignedLayout(db::Dataset& reports, const report::Engine& engine);
    QString DesignerTemplatePath;

    // --- what the windows around it fill --------------------------------------------------------
    // The main window's custom type picker: the chosen type's ID (its name written into the
    // extraction text), -1 on Cancel; it throws its own message when there is no custom type.
    std::function<int()> SelectCustomDocType;
    // The reports window's two dates while it is open, and how a dialog sets them.
    std::function<std::optional<std::pair<QDateTime, QDateTime>>()> ReportWindowPeriod;
    std::function<void(const QDateTime& start, const QDateTime& end)> SetReportWindowPeriod;
    // Shows a criteria dialog; modally unless a test answers it.
    std::function<int(QDialog& dialog)> ExecDialog;
    QWidget* DialogParent = nullptr;
    int RunDialog(QDialog& dialog) const;

    // --- datasets -------------------------------------------------------------------------------
    // A query of the module by component name ("qryDLInvoices"), or nullptr.
    db::Query* FindQuery(const QString& componentName) const;
    db::MemoryTable tblReportData;
    db::MemoryTable tblStkMvtChart;
    db::MemoryTable tblDebtorWithReceipts;
    // Source of the stock movement chart, not published.
    db::Query qStkMvtChart;
    // The receipts of the debtor statement table, not published.
    db::Query qDebtorReceipts;
    // The pick lists of the criteria dialogs.
    db::Query qInvtSubGrp;
    db::Query qCustomers;
    db::Query qVendors;
    db::Query qRecipients;
    db::Query qSalesPerson;
    db::Query qJobs;

    static db::TableDef ReportDataDefinition();
    static db::TableDef StkMvtChartDefinition();
    static db::TableDef DebtorWithReceiptsDefinition();

    // --- the stock movement chart ---------------------------------------------------------------
    // Fills StkMvtChart with one row per month (or year) of the chart criteria.
    void BuildStockMovementChart();
    // The stock movement value of one sub group from start to end, both days included: stock
    // out at the lines' unit prices for sales, stock in otherwise.
    db::Currency StockMovementValue(bool isSales, const QString& subGroupID, const QDate& start,
                                    const QDate& end);
    // Fills DebtorWithReceipts with the outstanding documents of the debtor report and the
    // receipts of the report period, of the selected customer or all.
    void BuildDebtorsWithReceipts();

    // Whether the logged-in user may see cost prices, as the inventory window decides.
    bool CanSeeCostPrice() const;
    // Whether the logged-in user may see the user accounts.
    bool CanSeeUsers() const;

private:
    TdmodReports(TdmodMain2& main2, TdModMain& main);

    db::Query& addQuery(const QString& componentName);
    report::DatasetSource& publish(const QString& userName, db::Dataset& dataset,
                                   const QStringList& fields);
    void prepareDocumentLists();
    void prepareMasterLists();
    void prepareStockLists();
    void prepareListQueries();
    void prepareAnalysisReports();
    void prepareDebtorTable();
    void openReportData();
    // The query reads the statement, and the header its period.
    void applyStatement(db::Query& q, const reportsql::Statement& st);
    TReportCriteria& criteria() const;

    TdmodMain2& main2_;
    TdModMain& main_;
    std::vector<std::unique_ptr<db::Query>> queries_;
    std::vector<std::unique_ptr<report::DatasetSource>> sources_;
    std::vector<report::DataSource*> published_;
};
