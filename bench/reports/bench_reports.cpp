// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The list reports' datasets on an embedded company database: each opened and read to its end
// as a layout reads it, beside SQLite's C API running the same statement with the same values
// on the same file, in a company of 100,000 documents and 500,000 lines; and the reports of one
// month in that company beside the same month, with the same rows, in a company of 1,000
// documents.
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>

#include <sqlite3.h>

#include "bench/support/RawSqlite.h"
#include "company/UCriteria.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/Dialect.h"
#include "platform/db/Session.h"
#include "platform/db/SqlText.h"
#include "reports/UReportSalesSql.h"
#include "reports/UReportSql.h"
#include "reports/UdmodReports.h"
#include "tests/support/CompanyFixture.h"

namespace {

using bench::check;
using bench::print;

// Times report datasets against hand-run SQLite statements and stops with an exception when row
// counts are not as expected. main stores 1,000 documents in March 2023 and times the period
// reports, then fills up to 100,000 with documents outside that month and times every report in
// kReports through both throughModule and throughSqlite. statementOf builds the raw side's
// statement from the ReportCriteria the module side holds, so that the two ask for the same rows.
// chartAndAgeing runs last because it moves the end of that period. Both timing functions return
// microseconds, which the callers divide by 1000 before printing milliseconds.
constexpr int kRuns = 7;
constexpr int kCustomers = 2000;
constexpr int kVendors = 100;
constexpr int kItems = 5000;
// 100,000 documents of 5 lines give the 500,000 lines that the printed labels quote as fixed text,
// so a change here has to be carried into those labels.
constexpr int kLinesPerDocument = 5;
const QDate kMonth(2023, 3, 1); // the report period: March 2023

// Takes its own copy to sort, leaving the caller's order alone. With kRuns = 7 the result is
// element 7 / 2 = 3, the fourth smallest, so one slow first run does not move the figure. The list
// must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Pads the number to 11 digits behind the prefix, so key('C', 42) is C00000000042. The fixed width
// makes text order equal number order, and since fillMasters and fillTo both build their keys
// here, the references between rows match.
QString key(char prefix, int n)
{
    return QStringLiteral("%1%2").arg(QLatin1Char(prefix)).arg(n, 11, 10, QLatin1Char('0'));
}

// Stores the rows that fillTo refers to, so it has to run first. One transaction around all the
// inserts spares a commit, with its disk sync, for each row.
void fillMasters(db::Session& s)
{
    db::Transaction tx(s);
    db::SqlStatement r = s.prepare(QStringLiteral(
        "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", \"Address\") VALUES (?, ?, ?, ?)"));
    // Customers and vendors share one running number: customers are C…0 to C…1999 and vendors
    // V…2000 to V…2099. fillTo adds kCustomers to reach a vendor key for that reason.
    for (int i = 0; i < kCustomers + kVendors; ++i)
        r.bind(0, key(i < kCustomers ? 'C' : 'V', i))
            .bind(1, i < kCustomers ? 1 : 2)
            .bind(2, QStringLiteral("Recipient %1 Trading").arg(i, 5, 10, QLatin1Char('0')))
            .bind(3, QStringLiteral("%1 Main Street").arg(i))
            .exec();
    db::SqlStatement g =
        s.prepare(QStringLiteral("INSERT INTO \"InvSGrp\" (\"ID\", \"Name\") VALUES (?, ?)"));
    for (int i = 0; i < 20; ++i)
        g.bind(0, key('G', i)).bind(1, QStringLiteral("Group %1").arg(i)).exec();
    db::SqlStatement it = s.prepare(QStringLiteral(
        "INSERT INTO \"InvtList\" (\"ID\", \"ProductID\", \"Description\", \"SubGrpID\", "
        "\"CostPrice\", \"SellingPrice\", \"QtyOnHand\") VALUES (?, ?, ?, ?, ?, ?, ?)"));
    // Items are dealt over the 20 groups in turn, which gives each group 5000 / 20 = 250 items.
    // The chart later picks groups 1 to 4 from these.
    for (int i = 0; i < kItems; ++i)
        it.bind(0, key('I', i))
            .bind(1, QStringLiteral("P-%1").arg(i, 5, 10, QLatin1Char('0')))
            .bind(2, QStringLiteral("Item number %1").arg(i))
            .bind(3, key('G', i % 20))
            .bind(4, 1.0 + i % 50)
            .bind(5, 2.0 + i % 70)
            .bind(6, i % 30)
            .exec();
    tx.commit();
}

// Documents up to `total`, each with its lines; `inMonth` puts them in the report month, the
// others fall in the other months of 2019 to 2024.
void fillTo(db::Session& s, int& stored, int total, bool inMonth)
{
    // Indexed by the last digit of the document number: of every ten documents five are of type 1,
    // and one each of types 2, 3, 5, 8 and 50. The first 1,000 documents thus hold 500 of type 1
    // and 100 of each other type.
    static const int kTypes[] = {1, 1, 1, 1, 2, 3, 5, 8, 50, 1};
    db::Transaction tx(s);
    db::SqlStatement head = s.prepare(QStringLiteral(
        "INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", \"DocDate\", \"CustomerID\", "
        "\"Description\", \"TotBefTax\", \"TotAftTax\", \"TotReceived\") "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    db::SqlStatement line = s.prepare(QStringLiteral(
        "INSERT INTO \"DocDet\" (\"ID\", \"MainID\", \"DetailID\", \"InvtItemID\", \"Qty\", "
        "\"UnitPrice\", \"Amount\") VALUES (?, ?, ?, ?, ?, ?, ?)"));
    const QDate start(2019, 1, 1);
    // The caller's counter goes on from where the last call stopped, so keys stay unique across
    // calls: the first call stores documents 0 to 999, the second 1000 to 99,999. A total that is
    // already reached adds nothing.
    for (; stored < total; ++stored) {
        const int type = kTypes[stored % 10];
        // In the month, stored % 31 covers 1 to 31 March. Otherwise the 2190 days from 1 January
        // 2019 end on 29 December 2024.
        QDate date = inMonth ? kMonth.addDays(stored % 31) : start.addDays(stored % 2190);
        // Keeps later documents out of the report month, so that its rows stay the same while the
        // company grows. Document 1520 would fall on 1 March 2023 and is moved to 1 April; 31
        // March becomes 30 April, as QDate shortens to the end of the month.
        if (!inMonth && date.year() == kMonth.year() && date.month() == kMonth.month())
            date = date.addMonths(1);
        const QString id = key('D', stored);
        // Types 8 and 50 take a vendor's key in CustomerID; the other types take a customer's.
        const bool vendor = type == 8 || type == 50;
        // The total after tax is at least 110 and the amount received at most 50, so every
        // document keeps a balance of at least 60.
        head.bind(0, id)
            .bind(1, type)
            .bind(2, QStringLiteral("N-%1").arg(stored, 7, 10, QLatin1Char('0')))
            .bind(3, date)
            .bind(4,
                  vendor ? key('V', kCustomers + stored % kVendors) : key('C', stored % kCustomers))
            .bind(5, QStringLiteral("Goods delivered, order %1").arg(stored))
            .bind(6, 100.0 + stored % 900)
            .bind(7, 110.0 + stored % 900)
            .bind(8, stored % 3 == 0 ? 0.0 : 50.0)
            .exec();
        for (int l = 0; l < kLinesPerDocument; ++l)
            line.bind(0, key('L', stored * kLinesPerDocument + l))
                .bind(1, id)
                .bind(2, l + 1)
                .bind(3, key('I', (stored * 7 + l * 13) % kItems))
                .bind(4, 1 + l)
                .bind(5, 2.5)
                .bind(6, 2.5 * (1 + l))
                .exec();
    }
    tx.commit();
}

struct Report {
    const char* userName;
    // True for reports bounded by the month's dates. Only these are also timed in the company of
    // 1,000 documents and must give the same number of rows in both sizes.
    bool ofThePeriod;
};
// A new name needs its own branch in statementOf, which answers an unlisted name with the
// inventory list. main keeps its results for the small company in this order and finds them again
// by index.
const Report kReports[] = {
    {"DL-Invoices", true},       {"DL-CreditNotes", true}, {"DL-Quotations", true},
    {"DL-PurchaseOrders", true}, {"StkMvt-ByItem", true},  {"StkMvt-ByCustVend", true},
    {"L-Customers", false},      {"L-Vendors", false},     {"Invt-List", false},
};

// Microseconds to open the dataset as a layout does and read every field of every row.
double throughModule(TdmodReports& reports, const char* userName, int& rows)
{
    std::vector<double> times;
    report::DataSource* s = reports.DataSource(QLatin1String(userName));
    for (int n = 0; n < kRuns; ++n) {
        // Stands before the timer, so that each run starts with the queries closed and pays for
        // opening its dataset.
        reports.CloseAllQueries();
        QElapsedTimer t;
        t.start();
        s->openForReport();
        const int fields = static_cast<int>(s->fieldNames().size());
        // Reset in each run, so the caller gets the count of the last run and not the sum of
        // seven.
        rows = 0;
        qsizetype chars = 0;
        for (s->first(); !s->eof(); s->next()) {
            // Texts are read as texts and numbers as numbers, as the raw side reads them.
            for (int f = 0; f < fields; ++f) {
                const QVariant v = s->value(f);
                if (v.metaType().id() == QMetaType::QString)
                    chars += v.toString().size();
                else if (!v.isNull())
                    ++chars;
            }
            ++rows;
        }
        // The time is taken before close(), which leaves closing out of the figure.
        times.push_back(t.nsecsElapsed() / 1e3);
        s->close();
        // Summing what was read gives the loop a result that is used, and rows without a single
        // character or number show that the fields were not really read. An empty dataset passes
        // here; the callers that compare row counts would notice it.
        if (rows > 0 && chars == 0)
            throw std::runtime_error("the report read no values");
    }
    return median(times);
}

// The type numbers 1, 2, 5 and 8 are those that fillTo stores. The dates come from the module's
// current criteria, so this has to be called while they still hold the period that throughModule
// was timed with.
reportsql::Statement statementOf(const db::Dialect& d, const TdmodReports& reports,
                                 const char* userName)
{
    const TReportCriteria& c = reports.main2().ReportCriteria;
    const QString name = QLatin1String(userName);
    if (name == QLatin1String("DL-Invoices"))
        return reportsql::DocumentList(d, reportsql::ListKind::Invoices, 1, c.StartDate.date(),
                                       c.EndDate.date());
    if (name == QLatin1String("DL-CreditNotes"))
        return reportsql::DocumentList(d, reportsql::ListKind::WithBalance, 2, c.StartDate.date(),
                                       c.EndDate.date());
    if (name == QLatin1String("DL-Quotations"))
        return reportsql::DocumentList(d, reportsql::ListKind::Quotations, 5, c.StartDate.date(),
                                       c.EndDate.date());
    if (name == QLatin1String("DL-PurchaseOrders"))
        return reportsql::DocumentList(d, reportsql::ListKind::Plain, 8, c.StartDate.date(),
                                       c.EndDate.date());
    if (name == QLatin1String("StkMvt-ByItem"))
        return reportsql::StockByItem(d, c, true);
    if (name == QLatin1String("StkMvt-ByCustVend"))
        return reportsql::StockByRecipient(d, c, true);
    if (name == QLatin1String("L-Customers"))
        return reportsql::MasterListStatement(d, reportsql::MasterList::Customers, {}, {});
    if (name == QLatin1String("L-Vendors"))
        return reportsql::MasterListStatement(d, reportsql::MasterList::Vendors, {}, {});
    return reportsql::InventoryList(d, c, true);
}

// The same statement and values through SQLite's C API, every column of every row read; with
// `held`, each row is kept as QVariants (texts, integers, doubles) and the rows are read again
// as the layout reads them, as a dataset must hold them.
double throughSqlite(sqlite3* db, const reportsql::Statement& st, int& rows, bool held = false)
{
    // Done once, outside the timed part; preparing, binding, stepping and finalizing the SQLite
    // statement are timed in every run.
    const db::PreparedText text = db::prepareText(st.Sql, db::PlaceholderStyle::Sqlite);
    std::vector<double> times;
    for (int n = 0; n < kRuns; ++n) {
        QElapsedTimer t;
        t.start();
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = text.sql.toUtf8();
        check(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), db);
        // A name may fill several slots, so the values are looked up for each slot by name,
        // ignoring case. Slots count from 0 and SQLite's parameters from 1, hence i + 1.
        for (int i = 0; i < text.slotNames.size(); ++i) {
            QVariant v;
            for (const auto& [name, value] : st.Params)
                if (name.compare(text.slotNames.at(i), Qt::CaseInsensitive) == 0)
                    v = value;
            if (v.metaType().id() == QMetaType::Int)
                sqlite3_bind_int(stmt, i + 1, v.toInt());
            else if (v.metaType().id() == QMetaType::QDate)
                sqlite3_bind_text(stmt, i + 1,
                                  v.toDate().toString(Qt::ISODate).toUtf8().constData(), -1,
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_text(stmt, i + 1, v.toString().toUtf8().constData(), -1,
                                  SQLITE_TRANSIENT);
        }
        rows = 0;
        qsizetype chars = 0;
        if (held) {
            std::vector<std::vector<QVariant>> kept;
            const int n = sqlite3_column_count(stmt);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                // The row starts as n invalid QVariants. A NULL column falls to the default case
                // and stays that way, so the second pass does not count it.
                std::vector<QVariant>& row = kept.emplace_back(static_cast<std::size_t>(n));
                for (int c = 0; c < n; ++c)
                    switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_TEXT:
                        row[c] = QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                            sqlite3_column_bytes(stmt, c));
                        break;
                    case SQLITE_INTEGER:
                        row[c] = sqlite3_column_int64(stmt, c);
                        break;
                    case SQLITE_FLOAT:
                        row[c] = sqlite3_column_double(stmt, c);
                        break;
                    default:
                        break;
                    }
            }
            // Reads the rows again only after all have been fetched. The kept rows are freed at
            // the end of this block, before the timer is read, so both holding and freeing them
            // are in the figure.
            for (const auto& row : kept) {
                for (const QVariant& v : row)
                    if (v.metaType().id() == QMetaType::QString)
                        chars += v.toString().size();
                    else if (!v.isNull())
                        ++chars;
                ++rows;
            }
        }
        // The test of held comes first so that a statement already read to its end is not stepped
        // again: SQLite would start it over and the rows would be counted twice.
        while (!held && sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                    chars += QString::fromUtf8(
                                 reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)))
                                 .size();
                else if (sqlite3_column_type(stmt, c) != SQLITE_NULL)
                    chars += sqlite3_column_double(stmt, c) != 0.5 ? 1 : 0;
            ++rows;
        }
        sqlite3_finalize(stmt);
        times.push_back(t.nsecsElapsed() / 1e3);
        if (rows > 0 && chars == 0)
            throw std::runtime_error("the raw read gave no values");
    }
    return median(times);
}

// The stock movement chart over 24 months of four sub groups beside the one grouped query that
// gives the same series, and the debtor ageing of every outstanding document beside its SQL.
void chartAndAgeing(TdmodReports& reports, const db::Dialect& dialect, sqlite3* raw)
{
    TChartCriteria& k = reports.main2().ChartCriteria;
    k.Yearly = false;
    k.IsSales = true;
    // January 2022 to December 2023 is 24 months, the number of periods checked below.
    k.StartDate = QDateTime(QDate(2022, 1, 1), QTime(0, 0));
    k.EndDate = QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999));
    k.SubGroupID1 = key('G', 1);
    k.SubGroupID2 = key('G', 2);
    k.SubGroupID3 = key('G', 3);
    k.SubGroupID4 = key('G', 4);
    k.Series2Enabled = k.Series3Enabled = k.Series4Enabled = true;
    std::vector<double> times;
    int periods = 0;
    for (int n = 0; n < kRuns; ++n) {
        reports.tblStkMvtChart.close();
        QElapsedTimer t;
        t.start();
        reports.tblStkMvtChart.open();
        periods = reports.tblStkMvtChart.recordCount();
        times.push_back(t.nsecsElapsed() / 1e3);
    }
    // A wrong number of periods would make the time meaningless, so it ends the run before
    // anything is printed.
    if (periods != 24)
        throw std::runtime_error("the chart has not 24 periods");
    int groups = 0;
    const double grouped = throughSqlite(
        raw,
        reportsql::StockChartSums(dialect, true, k.StartDate.date(), k.EndDate.date(),
                                  {k.SubGroupID1, k.SubGroupID2, k.SubGroupID3, k.SubGroupID4}),
        groups);
    // One sum for each sub group and month: 4 x 24 = 96. Fewer would mean that a group had no
    // movement in some month and the two sides did unequal work.
    if (groups != 96)
        throw std::runtime_error("the grouped query gives not 4 x 24 sums");
    print("stock movement chart, 24 months x 4 series of 500,000 lines, beside one GROUP BY "
          "(target ratio <= 2)",
          median(times) / 1000, grouped / 1000, "ms", 2);

    TReportCriteria& c = reports.main2().ReportCriteria;
    // Lies after the last document date that fillTo gives, 29 December 2024, so no document is
    // later than the end date. From here on the criteria no longer describe March 2023.
    c.EndDate = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999));
    c.SelectedID.clear();
    reports.CriteriaPreset = true;
    int rows = 0;
    const double module = throughModule(reports, "Debtors-Sel", rows);
    reportsql::AnalysisOptions all;
    int rawRows = 0;
    const double direct = throughSqlite(
        raw, reportsql::AnalysisStatement(dialect, reportsql::Analysis::DebtorsSel, c, all),
        rawRows);
    if (rows != rawRows)
        throw std::runtime_error("Debtors-Sel: the module and the raw read differ");
    print("Debtors-Sel with ageing, " + std::to_string(rows) +
              " outstanding of 100,000 documents (target ratio <= 2)",
          module / 1000, direct / 1000, "ms", 2);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this has to come before
    // it; the benchmark then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::CompanyFixture f;
    f.openAsOwner();
    f.seedDocumentTypes();
    db::Session& s = f.module->dbMainSession();
    fillMasters(s);
    TdmodReports& reports = TdmodReports::Create(*f.module, *f.main);
    // Accepts a dialog without showing it and returns the accepted result, so nothing waits for a
    // user during a timed run.
    reports.ExecDialog = [](QDialog& d) {
        d.accept();
        return d.result();
    };
    TReportCriteria& c = f.module->ReportCriteria;
    c.StartDate = QDateTime(kMonth, QTime(0, 0));
    // The last millisecond of 31 March, so that the whole day lies within the period.
    c.EndDate = QDateTime(QDate(2023, 3, 31), QTime(23, 59, 59, 999));
    c.InvtSelection = 0;
    c.RecipSelection = 0;

    std::fprintf(stderr, "1,000 documents\n");
    int stored = 0;
    fillTo(s, stored, 1000, true);
    std::vector<double> small;
    std::vector<int> smallRows;
    for (const Report& r : kReports) {
        int rows = 0;
        // The master lists get a 0 as a place holder, which keeps small and smallRows in step with
        // kReports.
        small.push_back(r.ofThePeriod ? throughModule(reports, r.userName, rows) : 0);
        smallRows.push_back(rows);
    }

    std::fprintf(stderr, "100,000 documents, 500,000 lines\n");
    fillTo(s, stored, 100000, false);
    // Gathers the planner's statistics on the full company. The raw connection is opened
    // afterwards and so reads the same statistics with the schema.
    s.execute(QStringLiteral("ANALYZE"));

    sqlite3* raw = nullptr;
    const std::string file =
        (f.database.params().folder + QLatin1Char('/') + db::kLocalDatabaseFile).toStdString();
    // SQLite hands back a connection even when most opens fail, which lets check read the message
    // from raw. The connection is read-only, so the raw side cannot change the file.
    check(sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), raw);
    bench::foldLikeTheProgram(raw);

    // ZOLVO_BENCH_REPEAT=<user name> reads that dataset many times, for a profiler.
    if (const QString only = qEnvironmentVariable("ZOLVO_BENCH_REPEAT"); !only.isEmpty()) {
        int rows = 0;
        const QByteArray name = only.toUtf8();
        std::fprintf(stderr, "repeating %s\n", name.constData());
        // Each call makes kRuns reads, so this comes to 1500 x 7 = 10,500, and the program then
        // ends without the comparisons.
        for (int n = 0; n < 1500; ++n)
            throughModule(reports, name.constData(), rows);
        return 0;
    }
    for (std::size_t i = 0; i < std::size(kReports); ++i) {
        const Report& r = kReports[i];
        int rows = 0;
        const double module = throughModule(reports, r.userName, rows);
        int rawRows = 0;
        const double direct =
            throughSqlite(raw, statementOf(s.dialect(), reports, r.userName), rawRows);
        // Times are comparable only if both sides read the same rows. The target ratios are merely
        // part of the printed text; a count that differs is what stops the run.
        if (rows != rawRows)
            throw std::runtime_error(std::string(r.userName) +
                                     ": the module and the raw read differ");
        print(std::string(r.userName) + ", " + std::to_string(rows) +
                  " rows of 100,000 documents (target ratio <= 2)",
              module / 1000, direct / 1000, "ms", 2);
        int heldRows = 0;
        const double kept =
            throughSqlite(raw, statementOf(s.dialect(), reports, r.userName), heldRows, true);
        print(std::string(r.userName) + ", the same beside raw rows held as QVariants",
              module / 1000, kept / 1000, "ms", 2);
        if (r.ofThePeriod) {
            // Holds fillTo to its promise that the later 99,000 documents stay out of March 2023;
            // otherwise the two company sizes would be timed on different work.
            if (rows != smallRows[i])
                throw std::runtime_error(std::string(r.userName) + ": the month's rows changed");
            print(std::string(r.userName) +
                      ", one month, 100,000 documents beside 1,000 (target ratio <= 1.5)",
                  module / 1000, small[i] / 1000, "ms", 2);
        }
    }
    chartAndAgeing(reports, s.dialect(), raw);
    sqlite3_close(raw);
    TdmodReports::Free();
    return 0;
}
