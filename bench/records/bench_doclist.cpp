// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The document list on an embedded company database: the time until the first rows of a type
// show, and a search by number and by recipient name, beside SQLite's C API running the same
// statement with the same values on the same file; and the first rows of a company of 100,000
// documents beside one of 10,000 (pass --large for 500,000).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include "bench/support/RawSqlite.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/core/TimeZone.h"
#include "platform/db/Dialect.h"
#include "platform/db/Session.h"
#include "platform/ui/DataGrid.h"
#include "records/UDocOperations.h"
#include "records/UDocSearch.h"
#include "records/UDocument.h"
#include "records/UdgDocList.h"
#include "records/UdmodDocData.h"
#include "tests/support/CompanyFixture.h"

namespace {

using bench::check;
using bench::print;

// An odd count gives the median a true middle: the eighth of the 15 sorted times.
constexpr int kRuns = 15;
constexpr int kShown = 200; // the rows a list shows and reads first
// fillTo spreads the documents over this many customers, and main must have stored recipients
// under the same keys, C00000 to C01999, for the names to be found.
constexpr int kCustomers = 2000;

// Works on its own copy, so sorting leaves the caller's order alone. The list must not be empty,
// and for an even count the upper of the two middle values is returned.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Documents added to the company up to `total`, in one transaction: invoices mostly, a few
// other types, spread over five years and over the customers.
void fillTo(db::Session& s, int& stored, int total)
{
    // Continues from `stored`, which the caller keeps between calls, so one company grows in steps
    // and no key is used twice. When `total` is already reached nothing is inserted.
    db::Transaction tx(s);
    db::SqlStatement head = s.prepare(QStringLiteral(
        "INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", \"DocDate\", \"CustomerID\", "
        "\"Description\", \"CustRef\", \"TotAftTax\", \"TotReceived\", \"DeliveryStatusID\") "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QDate start(2021, 1, 1);
    for (; stored < total; ++stored) {
        // Numbers ending in 9 become quotations, so one document in ten is no invoice: of 100,000
        // documents the invoice list has 90,000.
        const int type = stored % 10 == 9 ? doctype::Quotation : doctype::Invoice;
        // The values derive from the running number, so main can predict what a search finds.
        // Number 54321 becomes invoice IN-054321 of customer C00321. Dates repeat after 1,800
        // days, and at 100,000 documents each customer has 50.
        head.bind(0, QStringLiteral("D%1").arg(stored, 11, 10, QLatin1Char('0')))
            .bind(1, type)
            .bind(2, QStringLiteral("IN-%1").arg(stored, 6, 10, QLatin1Char('0')))
            .bind(3, start.addDays(stored % 1800))
            .bind(4, QStringLiteral("C%1").arg(stored % kCustomers, 5, 10, QLatin1Char('0')))
            .bind(5, QStringLiteral("Goods delivered, order %1").arg(stored))
            .bind(6, QStringLiteral("PO %1").arg(stored * 7 % 100000))
            .bind(7, 100.0 + stored % 900)
            .bind(8, stored % 3 == 0 ? 0.0 : 100.0)
            .bind(9, (stored % 4) * 10)
            .exec();
    }
    tx.commit();
}

// Microseconds until the list's query shows its first rows with their values read.
double throughList(TDocSearchQuery& q, const TDocSearch& search, int& rows)
{
    std::vector<double> times;
    for (int n = 0; n < kRuns; ++n) {
        // The clock takes in the search itself and the reading of the rows, and is read before the
        // query is closed.
        QElapsedTimer t;
        t.start();
        q.Search(search);
        rows = 0;
        // Counting the characters forces the two values to be fetched for each row. A total of
        // zero despite rows means that nothing was really read, and the run is abandoned.
        qsizetype chars = 0;
        // Stopping at the last row shown: a step beyond it would read the next block.
        for (q.first(); !q.eof(); q.next()) {
            chars += q.value(QStringLiteral("DocNo")).toString().size() +
                     q.value(QStringLiteral("RecipientName")).toString().size();
            if (++rows == kShown)
                break;
        }
        times.push_back(t.nsecsElapsed() / 1e3);
        q.close();
        if (rows > 0 && chars == 0)
            throw std::runtime_error("the list read no values");
    }
    return median(times);
}

// The same statement and values through SQLite's C API, the same first rows read.
double throughSqlite(sqlite3* db, const db::Dialect& dialect, const TDocSearch& search, int& rows)
{
    // The text and values are built once, outside the clock. Preparing, binding and finalizing
    // happen in every run and are timed.
    const TDocSearchStatement st = DocSearchStatement(dialect, search);
    std::vector<double> times;
    for (int n = 0; n < kRuns; ++n) {
        QElapsedTimer t;
        t.start();
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = st.Sql.toUtf8();
        check(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), db);
        for (auto it = st.Params.named().begin(); it != st.Params.named().end(); ++it) {
            // SQLite reports a parameter's name with its leading mark, which mid(1) drops before
            // the comparison. If no name matches, the index stays 0, which is no valid slot: the
            // bind then fails and changes nothing.
            int index = 0;
            for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i)
                if (QString::fromUtf8(sqlite3_bind_parameter_name(stmt, i))
                        .mid(1)
                        .compare(it.key(), Qt::CaseInsensitive) == 0)
                    index = i;
            const QVariant& v = it.value();
            // Whole numbers are bound as integers, dates as ISO text such as 2021-01-01, and
            // everything else as text. The byte arrays are temporaries that end with the
            // statement, so SQLite has to copy them.
            if (v.metaType().id() == QMetaType::Int)
                sqlite3_bind_int(stmt, index, v.toInt());
            else if (v.metaType().id() == QMetaType::QDate)
                sqlite3_bind_text(stmt, index,
                                  v.toDate().toString(Qt::ISODate).toUtf8().constData(), -1,
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_text(stmt, index, v.toString().toUtf8().constData(), -1,
                                  SQLITE_TRANSIENT);
        }
        rows = 0;
        qsizetype chars = 0;
        // The row count is tested before the step, so the loop ends after 200 rows without
        // fetching the next one, as throughList does.
        while (rows < kShown && sqlite3_step(stmt) == SQLITE_ROW) {
            // Text columns are converted to QString, so the baseline pays for that conversion too.
            // The others, NULL included, are read as doubles.
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                    chars += QString::fromUtf8(
                                 reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)))
                                 .size();
                else
                    (void)sqlite3_column_double(stmt, c);
            ++rows;
        }
        sqlite3_finalize(stmt);
        times.push_back(t.nsecsElapsed() / 1e3);
        if (rows > 0 && chars == 0)
            throw std::runtime_error("the raw read gave no values");
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv)
{
    core::useLocalTimeZoneOnce(); // as the program does
    // The list window is measured too, on no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt chooses its platform plugin when the application object is built, so the variable has to
    // be set before this line.
    QApplication app(argc, argv);
    const bool large = app.arguments().contains(QStringLiteral("--large"));
    testsupport::CompanyFixture f;
    f.openAsOwner();
    f.seedDocumentTypes();
    db::Session& s = f.module->dbMainSession();
    {
        // The block ends this transaction before fillTo opens its own on the same session.
        db::Transaction tx(s);
        db::SqlStatement add = s.prepare(QStringLiteral(
            "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\") VALUES (?, 1, ?)"));
        for (int i = 0; i < kCustomers; ++i)
            add.bind(0, QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')))
                .bind(1, QStringLiteral("Customer %1 Trading").arg(i, 5, 10, QLatin1Char('0')))
                .exec();
        tx.commit();
    }
    TDocSearchQuery q(s);
    TDocSearch invoices; // every invoice, any date: the longest list of the company
    // Only the type is set here. The later searches start as copies of this one and add their own
    // condition.
    invoices.DocTypeID = doctype::Invoice;
    int stored = 0;
    int rows = 0;

    std::fprintf(stderr, "10,000 documents\n");
    fillTo(s, stored, 10000);
    // Has to be measured now, since the same database grows from here on. It is the baseline for
    // the larger companies as well.
    const double small = throughList(q, invoices, rows);

    std::fprintf(stderr, "100,000 documents\n");
    fillTo(s, stored, 100000);

    const double first = throughList(q, invoices, rows);
    print("first rows of the invoice list, 100,000 documents beside 10,000 (target ratio <= 1.5)",
          first, small, "us");

    sqlite3* raw = nullptr;
    const std::string file =
        (f.database.params().folder + QLatin1Char('/') + db::kLocalDatabaseFile).toStdString();
    // Opened for reading only, after the 100,000 documents are committed, so the raw side sees the
    // same rows as the list and cannot change them.
    check(sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), raw);
    bench::foldLikeTheProgram(raw);
    const db::Dialect& dialect = s.dialect();

    int rawRows = 0;
    // Here `rows` still has the count from the last list run. The two must agree, or the times
    // would compare different amounts of work.
    const double firstRaw = throughSqlite(raw, dialect, invoices, rawRows);
    if (rawRows != rows)
        throw std::runtime_error("the list and the raw read found different rows");
    print("first 200 rows of the invoice list, 100,000 documents (target ratio <= 3)", first,
          firstRaw, "us");

    {
        TdmodDocData docs(*f.module, f.prompt, f.services);
        TDocOperations operations(docs, *f.main, f.prompt, f.services);
        // The window is built on the two objects above it. Locals are destroyed in reverse order,
        // so it goes before they do.
        TdgDocumentList list(docs, operations, nullptr, nullptr);
        list.Permissions = dpmFull;
        list.resize(1200, 700);
        list.show();
        std::vector<double> times;
        for (int n = 0; n < kRuns; ++n) {
            QElapsedTimer t;
            t.start();
            list.btnShowAllClick();
            // repaint draws at once, within the measured time. A mere update would only queue the
            // painting for an event loop that does not run here.
            list.grdListing->viewport()->repaint();
            times.push_back(t.nsecsElapsed() / 1e3);
        }
        print("the list window's Show All of 100,000 documents, grid painted (target ratio <= 3)",
              median(times), firstRaw, "us");
    }

    TDocSearch byNumber = invoices;
    // The document is stored as IN-054321, so this also depends on the search ignoring case.
    // Exactly one document has the number, and 54321 does not end in 9, so it is an invoice.
    byNumber.Text = QStringLiteral("in-054321");
    const double number = throughList(q, byNumber, rows);
    const double numberRaw = throughSqlite(raw, dialect, byNumber, rawRows);
    if (rows != 1 || rawRows != 1)
        throw std::runtime_error("the search by number did not find its document");
    print("search by number, 100,000 documents (target ratio <= 3)", number, numberRaw, "us");

    TDocSearch byName = invoices;
    // Matches the recipient stored as "Customer 01234 Trading". Its 50 documents are all invoices,
    // since their numbers end in 4, and being fewer than kShown they are all read.
    byName.RecipientName = QStringLiteral("customer 01234");
    byName.ByDateAndNumber = true;
    const double name = throughList(q, byName, rows);
    const double nameRaw = throughSqlite(raw, dialect, byName, rawRows);
    if (rows == 0 || rows != rawRows)
        throw std::runtime_error("the search by name found different rows");
    print("search by recipient name, 100,000 documents (target ratio <= 3)", name, nameRaw, "us");

    if (large) {
        std::fprintf(stderr, "500,000 documents\n");
        // Adds the 400,000 missing documents to the same company. Then only the list is timed,
        // against the first figure for 10,000 documents.
        fillTo(s, stored, 500000);
        const double largest = throughList(q, invoices, rows);
        print("first rows of the invoice list, 500,000 documents beside 10,000 (target ratio <= "
              "1.5)",
              largest, small, "us");
    }
    sqlite3_close(raw);
    return 0;
}
