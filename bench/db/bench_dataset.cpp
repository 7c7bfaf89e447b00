// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Datasets on 100,000 rows of 30 columns: opening and walking a query, key look-ups and applying
// cached inserts, each beside SQLite's C API doing the same reads and writes on the same file.
// Then the work that must not grow with the table (a post, a locate, applying changes, opening a
// range of one group), at 100,000 and 500,000 rows beside the same work at 10,000 rows.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <unistd.h>

#include "platform/core/TimeZone.h"
#include "platform/db/Datasets.h"

namespace {

// Times the dataset layer against SQLite's C API through two connections to one temporary database
// file: a db::Session and a raw sqlite3 handle. The session creates the tables, and the raw handle
// fills those that are read. The first part of main times reading, look-ups and cached inserts on
// fixed row counts. The second part fills one table per size and hands it to measure, whose Growth
// results are compared with those of the smallest table. Both connections write to the same file,
// so each raw transaction is committed before the layer goes on.
constexpr int kRows = 100000;
constexpr int kLookups = 10000;
constexpr int kInserts = 10000;

// Builds the CREATE TABLE text for 30 columns: ID, 12 texts, 8 integers, 5 floats and the last
// four (1 + 12 + 8 + 5 + 4). The column order is a contract: bindRow, the 30 placeholders of the
// INSERT statements and the field loop of the cached inserts all go by position. The list ends in
// a comma, so that the primary key clause can follow it directly.
QString script(const QString& table, bool grouped = false)
{
    QString cols = QStringLiteral("\"ID\" INTEGER, ");
    for (int i = 0; i < 12; ++i)
        cols += QStringLiteral("\"T%1\" VARCHAR(40), ").arg(i);
    for (int i = 0; i < 8; ++i)
        cols += QStringLiteral("\"I%1\" INTEGER, ").arg(i);
    for (int i = 0; i < 5; ++i)
        cols += QStringLiteral("\"F%1\" FLOAT, ").arg(i);
    cols += QStringLiteral("\"M0\" MONEY, \"M1\" MONEY, \"D0\" DATE, \"B0\" BOOLEAN, ");
    QString sql = QStringLiteral("CREATE TABLE \"%1\" (%2 PRIMARY KEY (\"ID\"));").arg(table, cols);
    if (grouped) // groups of 50 rows, as the lines of one document
        sql += QStringLiteral("CREATE INDEX \"ByGroup\" ON \"%1\" (\"I0\");").arg(table);
    return sql;
}

constexpr int kGroup = 50;

// Binds the values of row r in the column order of script. They depend on r alone, so a table
// filled with the same count has the same content in each run. Parameters count from 1.
void bindRow(sqlite3_stmt* st, int r)
{
    int c = 1;
    sqlite3_bind_int(st, c++, r);
    for (int i = 0; i < 12; ++i) {
        const std::string t = "value " + std::to_string(r) + "/" + std::to_string(i);
        // The string dies at the end of each pass, so SQLite must take its own copy
        // (SQLITE_TRANSIENT). The date below is a literal and can be bound without one.
        sqlite3_bind_text(st, c++, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
    // I0 is the group number: rows 0 to 49 get 0, and row 120 gets 120 / 50 = 2. The index ByGroup
    // and the range test rely on this; the loop below therefore starts at I1.
    sqlite3_bind_int(st, c++, r / kGroup);
    for (int i = 1; i < 8; ++i)
        sqlite3_bind_int(st, c++, r + i);
    for (int i = 0; i < 5; ++i)
        sqlite3_bind_double(st, c++, r * 0.5 + i);
    sqlite3_bind_double(st, c++, r * 0.01);
    sqlite3_bind_double(st, c++, r * 0.02);
    sqlite3_bind_text(st, c++, "2024-06-30", 10, SQLITE_STATIC);
    sqlite3_bind_int(st, c++, r & 1);
}

// Works from nanoseconds to keep fractions: 1,500,000 ns gives 1.5 ms.
double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

// Resident memory of this process, from the Linux proc file. The figure there is in kB, so "VmRSS:
// 20480 kB" gives 20 MB. Without such a line the result is 0.
double rssMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// The ratio is value over baseline, so 30 ms beside 20 ms prints 1.50. Both must be in the same
// unit, as it is printed for each.
void report(const char* name, double value, const char* unit, double baseline)
{
    std::printf("%s: %.2f %s; baseline %.2f %s; ratio %.2f\n", name, value, unit, baseline, unit,
                value / baseline);
}

// Inserts rows with the IDs 0 to rows - 1, without gaps, so any key drawn with rng.bounded(rows)
// exists. One transaction around the loop avoids a commit for each row, and the reset lets the
// prepared statement run again.
void fill(sqlite3* raw, const QString& table, int rows)
{
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql =
        QStringLiteral("INSERT INTO \"%1\" VALUES "
                       "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                       "?,?)")
            .arg(table)
            .toUtf8();
    sqlite3_prepare_v2(raw, sql.constData(), -1, &st, nullptr);
    for (int r = 0; r < rows; ++r) {
        bindRow(st, r);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
}

// The work of one change, one look-up and one opened range at one table size.
struct Growth {
    double post = 0;      // ms: locate, edit and post one row
    double rawPost = 0;   // ms: SQLite's C API storing one edit of such a row
    double apply = 0;     // ms: apply 2,000 cached edits
    double rawApply = 0;  // ms: SQLite's C API storing 2,000 edits of the same rows
    double openAll = 0;   // ms: open the table in key order and go to its last row
    double openRange = 0; // ms: open the table on one group of 50 rows and walk it
    double memory = 0;    // MB: the open query, all rows walked
    double bare = 0;      // MB: the values themselves
};

constexpr int kPosts = 200;
constexpr int kApplied = 2000;
constexpr int kRanges = 40;

// Runs all growth measurements on one filled table. The query part comes first and sits in its own
// block, so its dataset is gone before the table is opened for the key-order and range timings.
// The seed is fixed, which makes the draws repeatable for a given table size.
Growth measure(db::Session& s, sqlite3* raw, const QString& table, int rows)
{
    Growth g;
    QRandomGenerator rng(7);
    QElapsedTimer t;
    {
        // Taken before the query exists, so the difference after the walk covers its rows and
        // whatever the walk itself made it allocate.
        const double before = rssMb();
        db::Query q(s);
        q.setSql(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        q.open();
        // Counts what the values alone would need: UTF-8 bytes for a text, 8 bytes for any other
        // valid value, nothing for an invalid one. "value 7/3" adds 9.
        double bare = 0;
        for (q.first(); !q.eof(); q.next())
            for (const auto& f : q.fields()) {
                const QVariant v = f->value();
                if (v.metaType().id() == QMetaType::QString)
                    bare += v.toString().toUtf8().size();
                else if (v.isValid())
                    bare += 8;
            }
        g.memory = rssMb() - before;
        g.bare = bare / (1024.0 * 1024.0);

        // The first look-up sorts the rows by its fields once, as opening does; what is timed is
        // each further one.
        q.locate({QStringLiteral("ID")}, {0});
        t.start();
        for (int i = 0; i < kPosts; ++i) {
            q.locate({QStringLiteral("ID")}, {static_cast<int>(rng.bounded(rows))});
            q.edit();
            q.setValue(QStringLiteral("T0"), QStringLiteral("posted %1").arg(i));
            q.post();
        }
        g.post = ms(t) / kPosts;

        // From here posts are collected until applyUpdates. Preparing the 2,000 edits is left out
        // of the time, because the timer starts just before they are applied.
        q.beginCachedUpdates();
        std::vector<int> edited;
        for (int i = 0; i < kApplied; ++i) {
            // The drawn IDs are kept so that the raw pass can update the same rows in the same
            // order, repeats included.
            edited.push_back(static_cast<int>(rng.bounded(rows)));
            q.locate({QStringLiteral("ID")}, {edited.back()});
            q.edit();
            q.setValue(QStringLiteral("T1"), QStringLiteral("cached %1").arg(i));
            q.post();
        }
        t.start();
        q.applyUpdates();
        g.apply = ms(t);

        t.start();
        // BEGIN IMMEDIATE takes the write lock at once instead of at the first update. All 2,000
        // updates share this one transaction, so a single commit is spread over them.
        sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        const QByteArray sql =
            QStringLiteral("UPDATE \"%1\" SET \"T2\" = ? WHERE \"ID\" = ?").arg(table).toUtf8();
        sqlite3_prepare_v2(raw, sql.constData(), -1, &st, nullptr);
        for (std::size_t i = 0; i < edited.size(); ++i) {
            const std::string text = "raw " + std::to_string(i);
            sqlite3_bind_text(st, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, edited[i]);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        g.rawApply = ms(t);

        // After the dataset's own edits, which would see these as another user's.
        sqlite3_stmt* one = nullptr;
        const QByteArray oneSql =
            QStringLiteral("UPDATE \"%1\" SET \"T3\" = ? WHERE \"ID\" = ?").arg(table).toUtf8();
        sqlite3_prepare_v2(raw, oneSql.constData(), -1, &one, nullptr);
        t.start();
        // Here every update has its own transaction, so the cost of a commit is part of each one,
        // unlike in the batch above.
        for (int i = 0; i < kPosts; ++i) {
            const std::string text = "raw post " + std::to_string(i);
            sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_bind_text(one, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(one, 2, static_cast<int>(rng.bounded(rows)));
            sqlite3_step(one);
            sqlite3_reset(one);
            sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(one);
        g.rawPost = ms(t) / kPosts;
    }
    {
        db::Table all(s);
        all.setTableName(table);
        t.start();
        all.open();
        all.last();
        g.openAll = ms(t);
    }
    // Opened on the index ByGroup, so the range values below are compared with I0. The table must
    // therefore have been created with grouped set.
    db::Table lines(s);
    lines.setTableName(table);
    lines.setIndexName(QStringLiteral("ByGroup"));
    int walked = 0;
    t.start();
    for (int i = 0; i < kRanges; ++i) {
        // Groups are numbered from 0: 10,000 rows make 200 groups, 0 to 199. The table sizes are
        // multiples of 50, so each group is full.
        const int group = static_cast<int>(rng.bounded(rows / kGroup));
        // Closing and reopening is part of the timed work; the figure is for opening a range
        // afresh, not for moving an open one.
        lines.close();
        lines.open();
        lines.setRange({group}, {group});
        for (lines.first(); !lines.eof(); lines.next())
            ++walked;
    }
    g.openRange = ms(t) / kRanges;
    // Checks that the ranges really selected their groups: 40 ranges of 50 rows must walk 2,000. A
    // mismatch is printed but does not change the exit code.
    if (walked != kRanges * kGroup)
        std::printf("ranges walked %d rows, not %d\n", walked, kRanges * kGroup);
    return g;
}

} // namespace

int main(int argc, char** argv)
{
    core::useLocalTimeZoneOnce(); // as the program does
    QCoreApplication app(argc, argv);
    // Declared before the session, so it is destroyed after it, and the folder is removed once the
    // session is gone.
    QTemporaryDir dir;
    db::Session s(QStringLiteral("bench"));
    s.open(db::ConnectionParams::local(dir.path()));
    // Three tables of the same shape: Big is read by both sides, while InsLayer takes the
    // dataset's inserts and InsRaw those of the C API, so neither side's new IDs collide with the
    // other's.
    s.runSchemaScript(script("Big") + script("InsLayer") + script("InsRaw"));

    sqlite3* raw = nullptr;
    sqlite3_open((dir.path() + "/" + db::kLocalDatabaseFile).toUtf8().constData(), &raw);
    // Lets the raw connection wait up to 5 seconds for a lock held by the session instead of
    // failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(raw, 5000);
    // Asks for a rollback journal deleted at each commit and for full syncing, so the raw commits
    // include the wait for the disk.
    sqlite3_exec(raw, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr,
                 nullptr);
    {
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw,
                           "INSERT INTO \"Big\" VALUES "
                           "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &st, nullptr);
        for (int r = 0; r < kRows; ++r) {
            bindRow(st, r);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    }

    // Raw read of every value, keeping texts as the dataset must.
    const double rawBefore = rssMb();
    QElapsedTimer t;
    t.start();
    std::vector<std::vector<std::string>> kept;
    kept.reserve(kRows);
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT * FROM \"Big\"", -1, &st, nullptr);
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < 30; ++i) {
                if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                    row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                     sqlite3_column_bytes(st, i));
                else
                    sum += sqlite3_column_double(st, i);
            }
            kept.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        // bindRow stores no negative number, so a negative sum means the values were not read back
        // as written; the run ends with code 2.
        if (sum < 0)
            return 2;
    }
    const double rawRead = ms(t);
    // Must be read while kept still holds the texts, as they are what is being measured. They are
    // released right after, before the dataset's own starting figure is taken.
    const double rawMemory = rssMb() - rawBefore;
    kept.clear();
    kept.shrink_to_fit();

    const double before = rssMb();
    db::Query q(s);
    q.setSql(QStringLiteral("SELECT * FROM \"Big\""));
    t.start();
    q.open();
    qint64 check = 0;
    // Fetched once after opening; the same field objects give the values of whichever row the
    // query stands on.
    const auto& fields = q.fields();
    for (q.first(); !q.eof(); q.next())
        for (const auto& f : fields)
            check += f->value().isValid() ? 1 : 0;
    const double layerRead = ms(t);
    const double memory = rssMb() - before;

    QRandomGenerator rng(42);
    // Both sides look up this same list, drawn with a fixed seed, so the two timings cover the
    // same keys.
    std::vector<int> keys(kLookups);
    for (int& k : keys)
        k = static_cast<int>(rng.bounded(kRows));
    t.start();
    // Goes up for each key the dataset finds and down for each the C API finds, so equal counts
    // end at 0. One key missed by the dataset alone leaves -1, which makes the exit code 1.
    int found = 0;
    for (int k : keys)
        found += q.locate({QStringLiteral("ID")}, {k}) ? 1 : 0;
    // Milliseconds for all look-ups become microseconds for one: 250 ms over 10,000 keys is 25 us.
    // No untimed look-up goes first as in measure, so the one-time sort is included.
    const double layerLookup = ms(t) * 1000.0 / kLookups;
    t.start();
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT * FROM \"Big\" WHERE \"ID\" = ?", -1, &st, nullptr);
        for (int k : keys) {
            sqlite3_bind_int(st, 1, k);
            found -= sqlite3_step(st) == SQLITE_ROW ? 1 : 0;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    const double rawLookup = ms(t) * 1000.0 / kLookups;

    db::Query ins(s);
    ins.setSql(QStringLiteral("SELECT * FROM \"InsLayer\""));
    ins.open();
    ins.beginCachedUpdates();
    for (int r = 0; r < kInserts; ++r) {
        ins.append();
        // Walks the fields by position, in the column order of script. The integers here are r + i
        // from I0 on, so I0 is not a group number in this table.
        int c = 0;
        ins.fields()[c++]->setValue(r);
        for (int i = 0; i < 12; ++i)
            ins.fields()[c++]->setValue(QStringLiteral("value %1/%2").arg(r).arg(i));
        for (int i = 0; i < 8; ++i)
            ins.fields()[c++]->setValue(r + i);
        for (int i = 0; i < 5; ++i)
            ins.fields()[c++]->setValue(r * 0.5 + i);
        ins.fields()[c++]->setValue(r * 0.01);
        ins.fields()[c++]->setValue(r * 0.02);
        ins.fields()[c++]->setValue(QDate(2024, 6, 30));
        ins.fields()[c++]->setValue((r & 1) != 0);
        ins.post();
    }
    // Times the writing alone; the rows were built above. The raw pass below also binds its values
    // within the timed part.
    t.start();
    ins.applyUpdates();
    const double layerApply = ms(t);
    t.start();
    {
        sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw,
                           "INSERT INTO \"InsRaw\" VALUES "
                           "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &st, nullptr);
        for (int r = 0; r < kInserts; ++r) {
            bindRow(st, r);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    }
    const double rawApply = ms(t);

    report("open and walk 100000 x 30 (target ratio <= 3)", layerRead, "ms", rawRead);
    report("key look-up at 100000 rows (target under 50 us)", layerLookup, "us", rawLookup);
    report("apply 10000 cached inserts (target ratio <= 2)", layerApply, "ms", rawApply);
    report("memory of the open dataset (target under 300 MB; baseline: raw texts kept)", memory,
           "MB", rawMemory);

    // Growth: the same work on tables of 10,000, 100,000 and 500,000 rows.
    const int sizes[] = {10000, 100000, 500000};
    std::vector<Growth> growth;
    for (int n : sizes) {
        const QString table = QStringLiteral("Grow%1").arg(n);
        s.runSchemaScript(script(table, true));
        fill(raw, table, n);
        ::sync(); // the filled table on disk first, so that no measurement waits behind it
        growth.push_back(measure(s, raw, table, n));
    }
    sqlite3_close(raw);
    const Growth& base = growth.front();
    // Starts at 1, because the first entry is the baseline itself.
    for (std::size_t i = 1; i < growth.size(); ++i) {
        const Growth& g = growth[i];
        const std::string at = " at " + std::to_string(sizes[i]) + " rows";
        report(("locate + edit + post one row" + at + " (target ratio <= 1.5)").c_str(), g.post,
               "ms", base.post);
        report(("SQLite's C API storing one such edit" + at + " (the engine's own growth)").c_str(),
               g.rawPost, "ms", base.rawPost);
        // Subtracts the engine's time from the layer's to show the layer's own growth. Noise can
        // make the difference zero or negative, so both sides are held at 0.001 ms or more: 0.40
        // against 0.45 counts as 0.001.
        report(("locate + edit + post one row, the layer's own part (beyond the engine's)" + at +
                " (target ratio <= 1.5)")
                   .c_str(),
               std::max(g.post - g.rawPost, 0.001), "ms",
               std::max(base.post - base.rawPost, 0.001));
        report(("apply 2000 cached changes" + at + " (target ratio <= 1.5)").c_str(), g.apply, "ms",
               base.apply);
        report(("SQLite's C API storing the same 2000 changes" + at + " (the engine's own growth)")
                   .c_str(),
               g.rawApply, "ms", base.rawApply);
        report(("apply 2000 cached changes, the layer's own part (beyond the engine's)" + at +
                " (target ratio <= 1.5)")
                   .c_str(),
               g.apply - g.rawApply, "ms", base.apply - base.rawApply);
        report(("open a range of 50 rows" + at + " (target ratio <= 1.5)").c_str(), g.openRange,
               "ms", base.openRange);
        report(("open the table in key order" + at + " (grows with the rows read)").c_str(),
               g.openAll, "ms", base.openAll);
        // Unlike the lines above, this compares with the bare values of the same table, not with
        // the smallest one, so the ratio is the overhead per stored byte.
        report(("memory of the open query" + at + " (target ratio <= 3; baseline: the bare values)")
                   .c_str(),
               g.memory, "MB", g.bare);
    }
    // Success means that both sides found equally many keys and that the walk met at least one
    // valid value. The target ratios are printed for the reader and do not affect the exit code.
    return found == 0 && check > 0 ? 0 : 1;
}
