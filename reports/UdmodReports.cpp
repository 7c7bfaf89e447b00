// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "reports/UdmodReports.h"

#include <QDialog>
#include <QPointer>

#include "company/UCriteria.h"
#include "company/UDBUtilities.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/Dialect.h"
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/ui/Guards.h"
#include "reports/UReportSql.h"

namespace {

// Keeps the one report data module and the named sources through which report layouts read their
// data. Construction sets up the memory tables and gives the list sources before-open handlers,
// which do the work later: a handler asks for criteria or reads the shared ones, builds SQL for
// the session's dialect and hands it to applyStatement, which also records the period in the
// ReportData header row. CloseAllQueries resets queries and header between reports. This pointer
// turns null by itself when the module is destroyed, whether by Free or together with its parent.
QPointer<TdmodReports> gReports;

const QString kNoPermission = QStringLiteral("You do not have permissions to access this data");

// The document lists: user name, component, document type and the kind of column list.
struct DocumentList {
    const char* userName;
    const char* component;
    // Goes into the list's statement as the document type, except for the custom list, where the
    // picker's answer replaces it at opening.
    int docType;
    reportsql::ListKind kind;
};
// Each row becomes one query and one source, in this order: the first makes the query
// qryDLInvoices, publishes it as DL-Invoices and reads document type 1. The 0 of DL-Custom is only
// a placeholder and does not reach the SQL.
const DocumentList kDocumentLists[] = {
    {"DL-Invoices", "qryDLInvoices", 1, reportsql::ListKind::Invoices},
    {"DL-CreditNotes", "qryDLCreditNotes", 2, reportsql::ListKind::WithBalance},
    {"DL-DebitNotes", "qryDLDebitNotes", 3, reportsql::ListKind::WithBalance},
    {"DL-DeliveryOrder", "qryDLDO", 4, reportsql::ListKind::Plain},
    {"DL-Quotations", "qryDLQuotations", 5, reportsql::ListKind::Quotations},
    {"DL-PackingList", "qryDLPL", 6, reportsql::ListKind::Plain},
    {"DL-ProformaInvoices", "qryDLPI", 7, reportsql::ListKind::Plain},
    {"DL-PurchaseOrders", "qryDLPO", 8, reportsql::ListKind::Plain},
    {"DL-QuickLetters", "qryDLQL", 9, reportsql::ListKind::Letters},
    {"DL-QuickFaxes", "qryDLQF", 10, reportsql::ListKind::Letters},
    {"DL-Custom", "qryDLCustom", 0, reportsql::ListKind::Custom},
};

} // namespace

// --- the one instance ---------------------------------------------------------------------------

TdmodReports* TdmodReports::Instance()
{
    return gReports.data();
}

TdmodReports& TdmodReports::Create(TdmodMain2& main2, TdModMain& main)
{
    // The arguments count only when no module exists; otherwise the present one is returned with
    // the main2 and main it was made with.
    if (!gReports)
        // A child of the central data module, so that it never outlives the session it reads.
        gReports = new TdmodReports(main2, main);
    return *gReports;
}

void TdmodReports::Free()
{
    // Deleting null does nothing, so Free may be called without a module or twice. Afterwards
    // Instance returns null and the next Create builds a new module, so references to the old one
    // must not be kept.
    delete gReports.data();
}

TdmodReports::TdmodReports(TdmodMain2& main2, TdModMain& main)
    : QObject(&main2)
    , tblReportData(main2.memoryTables(), this)
    , tblStkMvtChart(main2.memoryTables(), this)
    , tblDebtorWithReceipts(main2.memoryTables(), this)
    , qStkMvtChart(main2.dbMainSession(), this)
    , qDebtorReceipts(main2.dbMainSession(), this)
    , qInvtSubGrp(main2.dbMainSession(), this)
    , qCustomers(main2.dbMainSession(), this)
    , qVendors(main2.dbMainSession(), this)
    , qRecipients(main2.dbMainSession(), this)
    , qSalesPerson(main2.dbMainSession(), this)
    , qJobs(main2.dbMainSession(), this)
    , main2_(main2)
    , main_(main)
{
    setObjectName(QStringLiteral("dmodReports"));
    DesignerTemplatePath = main.ReportTemplatePath();
    ExecDialog = [](QDialog& dialog) { return dialog.exec(); };

    tblReportData.setObjectName(QStringLiteral("tblReportData"));
    tblReportData.setTableName(QStringLiteral("ReportData"));
    tblStkMvtChart.setObjectName(QStringLiteral("tblStkMvtChart"));
    tblStkMvtChart.setTableName(QStringLiteral("StkMvtChart"));
    tblDebtorWithReceipts.setObjectName(QStringLiteral("tblDebtorWithReceipts"));
    tblDebtorWithReceipts.setTableName(QStringLiteral("DebtorWithReceipts"));
    // The memory tables outlive the module: they live in the central data module's catalog.
    tblStkMvtChart.createIfMissing(StkMvtChartDefinition());
    tblDebtorWithReceipts.createIfMissing(DebtorWithReceiptsDefinition());
    // The name must match an index in DebtorWithReceiptsDefinition, so the two have to be renamed
    // together.
    tblDebtorWithReceipts.setIndexName(QStringLiteral("ByCustomerTypeDate"));
    tblDebtorWithReceipts.onNewRecord = [](db::Dataset& d) {
        // ID is the table's primary key, so a new row gets its value here and the code that
        // appends rows need not supply one.
        d.setValue(QStringLiteral("ID"), NewRecordID());
    };
    openReportData();

    prepareDocumentLists();
    prepareMasterLists();
    prepareStockLists();
    prepareAnalysisReports();
    prepareDebtorTable();
    prepareListQueries();

    auto& company = publish(QStringLiteral("Own Company"), main2.qCompany, {});
    company.setAliases(reportsql::CompanyAliases());
    publish(QStringLiteral("ReportData"), tblReportData, {});

    auto& chart = publish(QStringLiteral("StkMvt-Chart"), tblStkMvtChart, {});
    chart.aliases().hide(QStringLiteral("ID"));
    for (const char* f : {"XAxis", "Y1", "Y2", "Y3", "Y4"})
        chart.aliases().add(QLatin1String(f), QLatin1String(f));
    // The criteria are asked for before the table opens and the rows are built after it has
    // opened, by the afterOpen handler below, so the builder finds the answers in place. A
    // cancelled dialog returns false.
    chart.setBeforeOpen([this](report::DataSource&) {
        tblStkMvtChart.createIfMissing(StkMvtChartDefinition());
        return SelectStockChartCriteria();
    });
    // This hangs on the table and not on its source, so opening the table directly fills the chart
    // too, with whatever criteria are set at that moment.
    tblStkMvtChart.afterOpen = [this](db::Dataset&) { BuildStockMovementChart(); };
    CriteriaPreset = false;
}

TdmodReports::~TdmodReports()
{
    // The queries close while the session they read is still there.
    for (auto& q : queries_)
        q->close();
}

// --- publishing ---------------------------------------------------------------------------------

db::Query& TdmodReports::addQuery(const QString& componentName)
{
    auto q = std::make_unique<db::Query>(main2_.dbMainSession(), this);
    q->setObjectName(componentName);
    // Caching can start only on an open dataset, hence the after-open event; CacheIfRemote decides
    // whether it is wanted.
    q->afterOpen = [this](db::Dataset& d) { CacheIfRemote(d); };
    // Each query has its own heap object, so the returned reference, which the before-open
    // handlers capture, stays valid when the vector grows.
    queries_.push_back(std::move(q));
    return *queries_.back();
}

report::DatasetSource& TdmodReports::publish(const QString& userName, db::Dataset& dataset,
                                             const QStringList& fields)
{
    auto source = std::make_unique<report::DatasetSource>(userName, dataset);
    for (const QString& f : fields)
        source->aliases().add(f, f);
    // The plain pointer is taken before the move empties the local variable. It stays good because
    // sources_ keeps the object, and published_ keeps the order of the publish calls.
    published_.push_back(source.get());
    sources_.push_back(std::move(source));
    return *sources_.back();
}

// Looks a source up by user name regardless of case, so dl-invoices finds DL-Invoices. The first
// match wins and an unknown name gives nullptr, which the caller must check.
report::DataSource* TdmodReports::DataSource(const QString& userName) const
{
    for (report::DataSource* s : published_)
        if (s->userName().compare(userName, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

void TdmodReports::PublishTo(report::Engine& engine) const
{
    for (report::DataSource* s : published_) {
        // Removing the name first lets the module be published to the same engine again, with the
        // new entry replacing the earlier one.
        engine.removeDataSource(s->userName());
        engine.addDataSource(*s);
    }
}

db::Query* TdmodReports::FindQuery(const QString& componentName) const
{
    for (const auto& q : queries_)
        if (q->objectName().compare(componentName, Qt::CaseInsensitive) == 0)
            return q.get();
    return nullptr;
}

// Returns a reference to the criteria held by the central data module, so what a dialog writes
// there is what the next statement is built from.
TReportCriteria& TdmodReports::criteria() const
{
    return main2_.ReportCriteria;
}

// --- the datasets -------------------------------------------------------------------------------

void TdmodReports::prepareDocumentLists()
{
    for (const DocumentList& l : kDocumentLists) {
        db::Query& q = addQuery(QLatin1String(l.component));
        auto& source = publish(QLatin1String(l.userName), q, reportsql::DocumentListFields(l.kind));
        // The engine reads the custom list again only through its picker, so it stays open.
        source.setCloseAfterReport(l.kind != reportsql::ListKind::Custom);
        const reportsql::ListKind kind = l.kind;
        const int docType = l.docType;
        // The handler reads the criteria when the dataset opens, not when the module is built, so
        // the dates are those in force at that time. The kind and type are captured as copies.
        source.setBeforeOpen([this, &q, kind, docType](report::DataSource&) {
            const TReportCriteria& c = criteria();
            int type = docType;
            if (kind == reportsql::ListKind::Custom) {
                // Calling an empty std::function would throw std::bad_function_call, so a picker
                // that was not set is turned into a report error with a readable message.
                if (!SelectCustomDocType)
                    throw report::Error(QStringLiteral(
                        "You do not have any custom document types. You must create a custom "
                        "document first ?"));
                type = SelectCustomDocType();
                // Leaving here, before applyStatement, keeps the query's former SQL and the
                // header's period as they were.
                if (type < 0)
                    return false;
            }
            applyStatement(q, reportsql::DocumentList(main2_.dbMainSession().dialect(), kind, type,
                                                      c.StartDate.date(), c.EndDate.date()));
            return true;
        });
    }
}

void TdmodReports::prepareMasterLists()
{
    struct Master {
        const char* userName;
        const char* component;
        reportsql::MasterList list;
    };
    const Master masters[] = {
        {"L-Customers", "qryLCustomers", reportsql::MasterList::Customers},
        {"L-Vendors", "qryLVendors", reportsql::MasterList::Vendors},
        {"L-Accounts", "qryLAccounts", reportsql::MasterList::Accounts},
        {"L-SalesPerson", "qryLSalesPerson", reportsql::MasterList::SalesPersons},
        {"L-Jobs", "qryLJobs", reportsql::MasterList::Jobs},
        {"L-Users", "qryLUsers", reportsql::MasterList::Users},
    };
    for (const Master& m : masters) {
        db::Query& q = addQuery(QLatin1String(m.component));
        auto& source = publish(QLatin1String(m.userName), q, reportsql::MasterListFields(m.list));
        source.setCloseAfterReport(true);
        // The masters array is local and gone by the time the handler runs, so the handler must
        // capture this copy and not m.
        const reportsql::MasterList list = m.list;
        source.setBeforeOpen([this, &q, list](report::DataSource&) {
            // The user list shows what the user accounts window shows, to the same users.
            if (list == reportsql::MasterList::Users && !CanSeeUsers())
                throw report::Error(kNoPermission);
            const TReportCriteria& c = criteria();
            applyStatement(q, reportsql::MasterListStatement(main2_.dbMainSession().dialect(), list,
                                                             c.StartDate.date(), c.EndDate.date()));
            return true;
        });
    }
}

void TdmodReports::prepareStockLists()
{
    db::Query& invt = addQuery(QStringLiteral("qryInvtList"));
    auto& invtSource = publish(QStringLiteral("Invt-List"), invt, reportsql::InventoryListFields());
    // The three stock sources follow the same order: dialog, header text, statement. If the dialog
    // is cancelled, neither the header nor the SQL has been touched.
    invtSource.setBeforeOpen([this, &invt](report::DataSource&) {
        if (!SelectInventoryRecords())
            return false;
        // Made only after the dialog has closed, so that the user does not answer it under a wait
        // cursor; the object lasts until the handler returns.
        ui::WaitCursor wait;
        CopyExtractionText();
        // The cost permission is evaluated at each opening and built into the statement, so a
        // change of user takes effect the next time the list opens.
        applyStatement(invt, reportsql::InventoryList(main2_.dbMainSession().dialect(), criteria(),
                                                      CanSeeCostPrice()));
        return true;
    });

    db::Query& byItem = addQuery(QStringLiteral("qryStkMvtByItem"));
    auto& byItemSource =
        publish(QStringLiteral("StkMvt-ByItem"), byItem, reportsql::StockByItemFields());
    byItemSource.setBeforeOpen([this, &byItem](report::DataSource&) {
        if (!SelectInventoryRecords())
            return false;
        ui::WaitCursor wait;
        CopyExtractionText();
        applyStatement(byItem, reportsql::StockByItem(main2_.dbMainSession().dialect(), criteria(),
                                                      CanSeeCostPrice()));
        return true;
    });

    db::Query& byRecip = addQuery(QStringLiteral("qryStkMvtByRecip"));
    auto& byRecipSource =
        publish(QStringLiteral("StkMvt-ByCustVend"), byRecip, reportsql::StockByRecipientFields());
    byRecipSource.setBeforeOpen([this, &byRecip](report::DataSource&) {
        if (!SelectAnyRecipient())
            return false;
        ui::WaitCursor wait;
        CopyExtractionText();
        applyStatement(byRecip, reportsql::StockByRecipient(main2_.dbMainSession().dialect(),
                                                            criteria(), CanSeeCostPrice()));
        return true;
    });

    qStkMvtChart.setObjectName(QStringLiteral("qStkMvtChart"));
}

void TdmodReports::prepareListQueries()
{
    const std::pair<db::Query*, const char*> lists[] = {
        {&qInvtSubGrp, "qInvtSubGrp"}, {&qCustomers, "qCustomers"},     {&qVendors, "qVendors"},
        {&qRecipients, "qRecipients"}, {&qSalesPerson, "qSalesPerson"}, {&qJobs, "qJobs"}};
    // PickList selects the SQL by object name, so these names are keys and must be in place before
    // a list is opened.
    for (const auto& [q, name] : lists)
        q->setObjectName(QLatin1String(name));
    // The texts are set when a list first opens, for the session's engine.
    for (const auto& [q, name] : lists) {
        // A structured binding cannot be captured by a lambda before C++20, so the pointer is
        // copied into an ordinary variable first.
        db::Query* list = q;
        list->beforeOpen = [this, list](db::Dataset&) {
            list->setSql(reportsql::PickList(main2_.dbMainSession().dialect(), list->objectName()));
        };
    }
}

// --- the criteria flow --------------------------------------------------------------------------

void TdmodReports::CloseAllQueries()
{
    // queries_ holds just what addQuery made; the pick lists such as qCustomers are plain members
    // and are not closed here.
    for (auto& q : queries_)
        q->close();
    // The chart table is not in queries_ either. It must be closed as well, because its rows are
    // rebuilt only by the afterOpen handler of a new opening.
    tblStkMvtChart.close();
    // A report whose datasets ask nothing must not print what the last dialog extracted.
    criteria().ExtractionText.clear();
    CopyExtractionText();
    // Two invalid dates empty both period fields. Without this, a report whose datasets have no
    // period would print the dates of the one before, since applyStatement does not touch the
    // header for them.
    WritePeriod({}, {});
}

void TdmodReports::CacheIfRemote(db::Dataset& dataset)
{
    // The last test makes repeated calls harmless: a dataset that already caches its updates is
    // left alone, as is one that is closed.
    if (main2_.CachedUpdates && dataset.isActive() && !dataset.cachedUpdates())
        dataset.beginCachedUpdates();
}

void TdmodReports::openReportData()
{
    tblReportData.createIfMissing(ReportDataDefinition());
    tblReportData.open();
}

// Keeps the header at a single row and lets the callback set only the fields it cares about.
// WritePeriod thus leaves RecordsExtracted alone, and CopyExtractionText leaves the dates alone.
// The callback must not post, as that is done here.
void TdmodReports::WriteReportData(const std::function<void(db::Dataset&)>& write)
{
    if (!tblReportData.isActive())
        openReportData();
    // The first write appends the row; each later one goes back to that row and edits it, so a
    // second row does not arise.
    if (tblReportData.isEmpty())
        tblReportData.append();
    else {
        tblReportData.first();
        tblReportData.edit();
    }
    write(tblReportData);
    tblReportData.post();
    tblReportData.flush();
}

void TdmodReports::CopyExtractionText()
{
    const QString text = criteria().ExtractionText;
    WriteReportData(
        [&text](db::Dataset& d) { d.setValue(QStringLiteral("RecordsExtracted"), text); });
}

void TdmodReports::WritePeriod(const QDate& start, const QDate& end)
{
    WriteReportData([&](db::Dataset& d) {
        // An invalid QDate is stored as a null value, so a period open at one end keeps its other
        // date.
        d.setValue(QStringLiteral("StartDate"), start.isValid() ? QVariant(start) : QVariant());
        d.setValue(QStringLiteral("EndDate"), end.isValid() ? QVariant(end) : QVariant());
    });
}

void TdmodReports::applyStatement(db::Query& q, const reportsql::Statement& st)
{
    q.setSql(st.Sql);
    QDate start, end;
    // The period is recognised by the exact parameter names StartDate and EndDate. A statement
    // with both writes both; one with only a valid EndDate writes that and empties StartDate.
    // Under other names the dates would still reach the query but not the header.
    for (const auto& [name, value] : st.Params) {
        q.setParam(name, value);
        if (name == QLatin1String("StartDate"))
            start = value.toDate();
        else if (name == QLatin1String("EndDate"))
            end = value.toDate();
    }
    // A dataset without a period (a master list, one job) leaves the header as it is, since
    // another dataset of the report may have set it.
    if (start.isValid() || end.isValid())
        WritePeriod(start, end);
}

int TdmodReports::RunDialog(QDialog& dialog) const
{
    // Falls back to a modal exec when ExecDialog has been emptied. Callers compare the result with
    // QDialog::Accepted, so a replacement must return the same codes.
    return ExecDialog ? ExecDialog(dialog) : dialog.exec();
}

void TdmodReports::SaveDesignedLayout(db::Dataset& reports, const report::Engine& engine)
{
    // No row is looked up here: the caller must have the report list open and standing on the
    // report whose layout is to be replaced.
    reports.edit();
    reports.setValue(QStringLiteral("LayoutData"), engine.saveToData());
    reports.post();
}

bool TdmodReports::CanSeeCostPrice() const
{
    db::Query& user = main2_.qCurUser;
    if (!user.isActive() || user.isEmpty())
        return true;
    // Only dpmNoAccess hides the cost; every other level shows it.
    return PermissionLevel(user.value(QStringLiteral("PidInventoryCost"))) != dpmNoAccess;
}

bool TdmodReports::CanSeeUsers() const
{
    // The L-Users handler asks this at each opening and throws the permission message when it is
    // false, before any SQL is set.
    return main2_.UserPermission(QStringLiteral("PidUsers")) != dpmNoAccess;
}

// --- memory tables ------------------------------------------------------------------------------

db::TableDef TdmodReports::ReportDataDefinition()
{
    using db::FieldType;
    db::TableDef def;
    def.name = QStringLiteral("ReportData");
    // WritePeriod and CopyExtractionText set StartDate, EndDate and RecordsExtracted by name, so
    // renaming one of these columns means changing those methods too.
    def.columns = {{QStringLiteral("StartDate"), FieldType::Date, 0, {}},
                   {QStringLiteral("EndDate"), FieldType::Date, 0, {}},
                   {QStringLiteral("ProductName"), FieldType::VarChar, 50, {}},
                   {QStringLiteral("RecordsExtracted"), FieldType::VarChar, 200, {}},
                   {QStringLiteral("PageBreak"), FieldType::Boolean, 0, {}},
                   {QStringLiteral("Series1Title"), FieldType::VarChar, 100, {}},
                   {QStringLiteral("Series2Title"), FieldType::VarChar, 100, {}},
                   {QStringLiteral("Series3Title"), FieldType::VarChar, 100, {}},
                   {QStringLiteral("Series4Title"), FieldType::VarChar, 100, {}}};
    // None of the report fields identifies the header row, so the key is the database layer's
    // record ID column.
    def.primaryKey = {db::kRecordIdColumn};
    return def;
}

db::TableDef TdmodReports::StkMvtChartDefinition()
{
    using db::FieldType;
    db::TableDef def;
    def.name = QStringLiteral("StkMvtChart");
    // The constructor publishes XAxis and Y1 to Y4 under these same names and hides ID, so a
    // column added here needs an alias there before layouts can use it by name.
    def.columns = {{QStringLiteral("ID"), FieldType::VarChar, 20, {}},
                   {QStringLiteral("XAxis"), FieldType::VarChar, 25, {}},
                   {QStringLiteral("Y1"), FieldType::Money, 0, {}},
                   {QStringLiteral("Y2"), FieldType::Money, 0, {}},
                   {QStringLiteral("Y3"), FieldType::Money, 0, {}},
                   {QStringLiteral("Y4"), FieldType::Money, 0, {}}};
    def.primaryKey = {db::kRecordIdColumn};
    return def;
}

db::TableDef TdmodReports::DebtorWithReceiptsDefinition()
{
    using db::FieldType;
    db::TableDef def;
    def.name = QStringLiteral("DebtorWithReceipts");
    def.columns = {{QStringLiteral("ID"), FieldType::VarChar, 12, {}},
                   {QStringLiteral("CustomerID"), FieldType::VarChar, 12, {}},
                   {QStringLiteral("CustomerName"), FieldType::VarChar, 50, {}},
                   {QStringLiteral("Address"), FieldType::Memo, 0, {}},
                   {QStringLiteral("CreditTerms"), FieldType::Integer, 0, {}},
                   {QStringLiteral("Type"), FieldType::VarChar, 1, {}},
                   {QStringLiteral("Date"), FieldType::Timestamp, 0, {}},
                   {QStringLiteral("DocNo"), FieldType::VarChar, 15, {}},
                   {QStringLiteral("Description"), FieldType::VarChar, 35, {}},
                   {QStringLiteral("ReceiptRef"), FieldType::VarChar, 12, {}},
                   {QStringLiteral("PymtMode"), FieldType::VarChar, 15, {}},
                   {QStringLiteral("ChqNo"), FieldType::VarChar, 12, {}},
                   {QStringLiteral("AmtDocTotal"), FieldType::Money, 0, {}},
                   {QStringLiteral("AmtPaid"), FieldType::Money, 0, {}},
                   {QStringLiteral("AmtBalDue"), FieldType::Money, 0, {}},
                   {QStringLiteral("AmtCurrent"), FieldType::Money, 0, {}},
                   {QStringLiteral("Amt1_30"), FieldType::Money, 0, {}},
                   {QStringLiteral("Amt31_60"), FieldType::Money, 0, {}},
                   {QStringLiteral("Amt61_90"), FieldType::Money, 0, {}},
                   {QStringLiteral("Amt91"), FieldType::Money, 0, {}},
                   {QStringLiteral("SalesManID"), FieldType::VarChar, 12, {}},
                   {QStringLiteral("SalesPerson"), FieldType::VarChar, 30, {}}};
    def.primaryKey = {QStringLiteral("ID")};
    // ByCustomerTypeDate is the index the constructor selects. It keeps a customer's rows together
    // and sorts them by type before date, so a row's type counts for more than its date.
    def.indexes = {
        {QStringLiteral("ByID"), {QStringLiteral("ID")}, true, false},
        {QStringLiteral("ByCustomerTypeDate"),
         {QStringLiteral("CustomerName"), QStringLiteral("Type"), QStringLiteral("Date")},
         false,
         true}};
    return def;
}
