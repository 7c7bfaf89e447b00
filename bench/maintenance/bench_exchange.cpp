// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The import and export of 100,000 customers. The import (the file read, every row staged by the
// records' rules, the rows stored in one transaction) is printed beside the same rows inserted
// through the SQLite C API in one transaction with one prepared statement; the export of the
// open list to a comma-separated file beside Python's csv module writing the same rows.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/support/RawSqlite.h"
#include "company/UdmodMain2.h"
#include "maintenance/UdgExportWizard.h"
#include "platform/db/Session.h"
#include "platform/text/Delimited.h"
#include "records/URecordImport.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecords.h"
#include "tests/support/CompanyFixture.h"

namespace {

// Measures the import and the export of kRows customers, each beside a simpler baseline. For the
// import, a generated file is read, staged and stored by the program; the stored rows are then
// copied out through a second SQLite connection, deleted and inserted again by insertRaw. The rows
// left by the last run are then opened as the customer list and exported, and Python writes the
// same rows again from the exported file. Medians of kRuns runs are printed, and the exit code
// reports failures, not slow results.
constexpr int kRows = 100000;
constexpr int kRuns = 3;

// The values are sorted in a copy, and there must be at least one. Three runs give element 1, the
// middle one.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msSince(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

QByteArray customersFile()
{
    text::DelimitedWriter w;
    // The order of the titles, and of the fields written for each row below, has to match
    // plan.Fields in main, which is matched by position.
    for (const char* title : {"Name", "Contact", "Email", "Tel", "Street", "City", "Remarks"})
        w.addText(QString::fromLatin1(title));
    w.endRecord();
    for (int i = 0; i < kRows; ++i) {
        // The number is padded to seven digits, so row 42 becomes Customer 0000042 Trading and
        // each name is distinct.
        w.addText(QStringLiteral("Customer %1 Trading").arg(i, 7, 10, QLatin1Char('0')));
        w.addText(QStringLiteral("Contact %1").arg(i));
        w.addText(QStringLiteral("c%1@example.com").arg(i));
        w.addText(QStringLiteral("555-%1").arg(i));
        w.addText(QStringLiteral("%1 High Street, Unit %2").arg(i).arg(i % 40));
        w.addText(QStringLiteral("Springfield"));
        // Each tenth row carries quotes and a line break inside one field, so the file can't be
        // read by simply splitting it at line ends and commas. The other rows leave the field
        // empty.
        w.addText(i % 10 == 0 ? QStringLiteral("Pays \"on time\"\r\nsecond line") : QString());
        w.endRecord();
    }
    return text::toWindows1252(w.text());
}

// The stored customers as the engine holds them, to be inserted again through the C API.
struct RawRows {
    std::vector<std::string> columns;
    // Each value is a copy owned by this struct and freed by its destructor. Pass the struct by
    // reference: a copied one would hold the same pointers and free them a second time.
    std::vector<std::vector<sqlite3_value*>> rows;
    ~RawRows()
    {
        for (auto& r : rows)
            for (sqlite3_value* v : r)
                sqlite3_value_free(v);
    }
};

void readRows(sqlite3* raw, RawRows& out)
{
    bench::Stmt st(raw, "SELECT * FROM \"Recipient\" WHERE \"Type\" = 1");
    for (int c = 0; c < sqlite3_column_count(st.st); ++c)
        out.columns.emplace_back(sqlite3_column_name(st.st, c));
    while (sqlite3_step(st.st) == SQLITE_ROW) {
        std::vector<sqlite3_value*> row;
        // A column value belongs to the statement and is good only until the next step, so it is
        // duplicated to outlive the loop. Duplicating also keeps its type, so a null stays null
        // when bound again.
        for (int c = 0; c < sqlite3_column_count(st.st); ++c)
            row.push_back(sqlite3_value_dup(sqlite3_column_value(st.st, c)));
        out.rows.push_back(std::move(row));
    }
}

double insertRaw(sqlite3* raw, const RawRows& data)
{
    std::string sql = "INSERT INTO \"Recipient\" (";
    std::string marks;
    // Names and marks grow together, the first without a comma: columns ID and Name give ("ID",
    // "Name") VALUES (?, ?). Naming the columns ties each value to the column it was read from.
    for (std::size_t c = 0; c < data.columns.size(); ++c) {
        sql += (c ? ", \"" : "\"") + data.columns[c] + "\"";
        marks += c ? ", ?" : "?";
    }
    sql += ") VALUES (" + marks + ")";
    // The SQL text is ready before the clock starts; preparing the statement, the inserts and the
    // commit are all timed.
    QElapsedTimer t;
    t.start();
    bench::check(sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr), raw);
    {
        // The inner block ends the statement's life before COMMIT is run.
        bench::Stmt st(raw, sql.c_str());
        for (const auto& row : data.rows) {
            // The C API numbers parameters from 1 while the row counts from 0, hence the added 1.
            for (std::size_t c = 0; c < row.size(); ++c)
                sqlite3_bind_value(st.st, static_cast<int>(c) + 1, row[c]);
            st.run();
        }
    }
    bench::check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw);
    return msSince(t);
}

// Reading and parsing the source comes before the clock, so only the writing is timed. The time is
// printed after the with block, so closing the file is included.
const char* kPythonWriter = R"(
import csv, sys, time
src, dst = sys.argv[1], sys.argv[2]
with open(src, newline='', encoding='cp1252') as f:
    rows = list(csv.reader(f))
start = time.perf_counter()
with open(dst, 'w', newline='', encoding='cp1252') as f:
    w = csv.writer(f, quoting=csv.QUOTE_ALL, lineterminator='\r\n')
    for r in rows:
        w.writerow(r)
print((time.perf_counter() - start) * 1000.0)
)";

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testsupport::CompanyFixture f;
    f.openAsOwner();
    TdmodDocData docs(*f.module, f.prompt, f.services);
    TdmodRecords records(*f.module, docs);
    db::Session& s = f.module->dbMainSession();
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("customers.csv"));
    {
        QFile out(source);
        if (!out.open(QIODevice::WriteOnly) || out.write(customersFile()) < 0)
            return 1;
    }
    sqlite3* raw = nullptr;
    // This second connection opens the same database file as the session, so rows stored by the
    // import can be read and replaced through the C API.
    const std::string file =
        (f.database.params().folder + QLatin1Char('/') + db::kLocalDatabaseFile).toStdString();
    bench::check(sqlite3_open(file.c_str(), &raw), raw);
    sqlite3_busy_timeout(raw, 5000);
    bench::foldLikeTheProgram(raw);

    TImportPlan plan;
    plan.Fields = {QStringLiteral("Name"),   QStringLiteral("ContactName"), QStringLiteral("Email"),
                   QStringLiteral("Tel"),    importfield::Street,           importfield::City,
                   QStringLiteral("Remarks")};
    // The titles are row 1 of the file, so the customers begin at row 2, the same number that is
    // passed to ReadDelimited below.
    plan.FirstRowNumber = 2;
    std::vector<double> program;
    std::vector<double> baseline;
    for (int run = 0; run < kRuns; ++run) {
        // Each run starts from an empty table, and the emptying is left out of the time.
        s.execute(QStringLiteral("DELETE FROM \"Recipient\""));
        QElapsedTimer t;
        t.start();
        const std::vector<QStringList> rows =
            text::ReadDelimited(text::ReadTextFile(source), {}, 2, 0);
        // Reading the file, staging the rows and storing them are all within the clock; the count
        // is checked only after it has been read.
        auto staged = StageRecordImport(records, plan, rows);
        staged->Store();
        program.push_back(msSince(t));
        // A run that stored fewer or more rows than the file holds would not be comparable, so the
        // benchmark stops.
        if (staged->Added != kRows) {
            std::fprintf(stderr, "imported %d rows\n", staged->Added);
            return 1;
        }
        RawRows stored;
        readRows(raw, stored);
        // The rows are removed before being inserted again, since their original keys would
        // otherwise clash. This is not timed. insertRaw puts them all back, which leaves the table
        // full for the export after the last run.
        bench::check(sqlite3_exec(raw, "DELETE FROM \"Recipient\"", nullptr, nullptr, nullptr),
                     raw);
        baseline.push_back(insertRaw(raw, stored));
    }
    bench::print("import of 100,000 customers", median(program), median(baseline), "ms");

    // The export of the list as its window holds it, open with every row.
    records.SetRecipientCriteria(records.qCustomers, {}, TFindKind::BeginsWith, {});
    f.module->OpenDataSet(records.qCustomers);
    // Moving to the last record before the clock starts keeps that walk through the list out of
    // the export time.
    records.qCustomers.last();
    const QString exported = dir.filePath(QStringLiteral("CustomerList.csv"));
    std::vector<double> exports;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        // Every run writes to the same file name, and what the last one leaves is the source for
        // Python below.
        ExportToFile(records.qCustomers, ExportColumns(TExchangeList::Customers), {}, exported);
        exports.push_back(msSince(t));
    }
    std::vector<double> python;
    for (int run = 0; run < kRuns; ++run) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QString::fromLatin1(kPythonWriter), exported,
                 dir.filePath(QStringLiteral("python.csv"))});
        // Python gets five minutes; a failed start, a timeout or an error in the script all end
        // the benchmark with 1.
        if (!p.waitForFinished(300000) || p.exitCode() != 0) {
            std::fprintf(stderr, "%s\n", p.readAllStandardError().constData());
            return 1;
        }
        python.push_back(p.readAllStandardOutput().trimmed().toDouble());
    }
    bench::print("export of 100,000 customers", median(exports), median(python), "ms");
    sqlite3_close(raw);
    return 0;
}
