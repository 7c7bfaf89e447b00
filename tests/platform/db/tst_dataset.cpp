// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Dataset behaviour that needs no database: states, events, field assignment, filters,
// bookmarks and memory tables.
#include <algorithm>
#include <random>

#include <QTest>

#include "platform/db/Datasets.h"

using db::DatasetState;
using db::EngineError;
using db::FieldType;

namespace {

// The columns are chosen for their limits: Code holds six characters, Qty is a 16-bit number and
// Name has a default. Tests rely on these sizes, so changing one changes their expected values.
db::TableDef itemsDef()
{
    db::TableDef t;
    t.name = QStringLiteral("Items");
    t.columns = {{"Code", FieldType::VarChar, 6, {}},
                 {"Name", FieldType::VarChar, 20, QStringLiteral("none")},
                 {"Qty", FieldType::SmallInt, 0, {}},
                 {"Price", FieldType::Money, 0, {}},
                 {"Day", FieldType::Date, 0, {}}};
    t.primaryKey = {"Code"};
    // Orders by Name without regard to case, then by Qty. It has to accept equal keys, because the
    // random test adds many rows with the same name and quantity.
    t.indexes = {{"ByNameQty", {"Name", "Qty"}, false, true}};
    return t;
}

struct Fixture {
    // The catalog holds the table's rows and is declared first, so it is built before the table
    // that refers to it and destroyed after it.
    db::MemoryCatalog catalog;
    db::MemoryTable table{catalog};
    Fixture()
    {
        table.setObjectName(QStringLiteral("tItems"));
        table.createTable(itemsDef());
        table.open();
    }
    // Leaves the table in browse state on the row just added. A null name replaces the column's
    // default of "none", while Price and Day are left as append made them.
    void add(const QString& code, const QVariant& name, const QVariant& qty)
    {
        table.append();
        table.setValue("Code", code);
        table.setValue("Name", name);
        table.setValue("Qty", qty);
        table.post();
    }
};

} // namespace

class TestDataset : public QObject {
    Q_OBJECT

private slots:
    void operationsPerState_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("after");
        // A refused operation has to leave the state as it was, so its after column repeats its
        // start. Less obvious cases: moving on from an edit posts it, deleting an unposted new row
        // just drops it, and edit on a new row keeps the insert state.
        const struct {
            const char *start, *op;
            bool ok;
            const char* after;
        } cases[] = {
            {"closed", "edit", false, "closed"},   {"closed", "append", false, "closed"},
            {"closed", "next", false, "closed"},   {"closed", "assign", false, "closed"},
            {"browse", "assign", false, "browse"}, {"browse", "edit", true, "edit"},
            {"browse", "append", true, "insert"},  {"browse", "post", true, "browse"},
            {"browse", "cancel", true, "browse"},  {"browse", "delete", true, "browse"},
            {"edit", "assign", true, "edit"},      {"edit", "post", true, "browse"},
            {"edit", "cancel", true, "browse"},    {"edit", "next", true, "browse"},
            {"insert", "assign", true, "insert"},  {"insert", "post", true, "browse"},
            {"insert", "cancel", true, "browse"},  {"insert", "delete", true, "browse"},
            {"insert", "edit", true, "insert"},
        };
        // QTest stores a const char* as a QString, which is what the columns were declared with
        // and what QFETCH asks for.
        for (const auto& c : cases)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(c.start, c.op)))
                << c.start << c.op << c.ok << c.after;
    }
    void operationsPerState()
    {
        QFETCH(QString, start);
        QFETCH(QString, operation);
        QFETCH(bool, allowed);
        QFETCH(QString, after);
        Fixture f;
        f.add("A1", "Apple", 1);
        f.add("B2", "Bolt", 2);
        // Adding rows leaves the table in browse, so that start needs no branch of its own.
        if (start == "closed")
            f.table.close();
        else if (start == "edit")
            f.table.edit();
        else if (start == "insert") {
            f.table.append();
            // The new row is given a key, so that "insert post" has a complete row to store.
            f.table.setValue("Code", "C3");
        }
        bool ok = true;
        // Only an EngineError counts as a refusal; any other exception escapes and fails the test.
        try {
            if (operation == "edit")
                f.table.edit();
            else if (operation == "append")
                f.table.append();
            else if (operation == "post")
                f.table.post();
            else if (operation == "cancel")
                f.table.cancel();
            else if (operation == "delete")
                f.table.remove();
            else if (operation == "next")
                f.table.next();
            else if (operation == "assign")
                f.table.setValue("Name", "Changed");
        } catch (const EngineError&) {
            ok = false;
        }
        QCOMPARE(ok, allowed);
        // The index is the numeric value of DatasetState, so these names have to stay in the order
        // of the enumeration: closed 0, browse 1, edit 2, insert 3.
        const QString states[] = {"closed", "browse", "edit", "insert"};
        QCOMPARE(states[static_cast<int>(f.table.state())], after);
    }

    // Each handler logs something that is true only at its moment, so the log proves both the
    // order of the events and which row they see.
    void eventsSeeTheRowTheyAreAbout()
    {
        Fixture f;
        QStringList log;
        f.table.beforeInsert = [&](db::Dataset&) { log << "beforeInsert"; };
        // The column default is already in place when this runs, hence "none" in the log. The 5
        // set here is then visible to afterInsert.
        f.table.onNewRecord = [&](db::Dataset& d) {
            log << "onNewRecord:" + d.value("Name").toString();
            d.setValue("Qty", 5);
        };
        f.table.afterInsert = [&](db::Dataset& d) {
            log << "afterInsert:" + d.value("Qty").toString();
        };
        f.table.beforePost = [&](db::Dataset& d) {
            log << "beforePost:" + d.value("Code").toString();
        };
        f.table.afterPost = [&](db::Dataset& d) {
            log << "afterPost:" + QString::number(d.recordCount());
        };
        // Runs while the row is still current, so its Code can be read; afterDelete runs when the
        // count has already dropped to 0.
        f.table.beforeDelete = [&](db::Dataset& d) {
            log << "beforeDelete:" + d.value("Code").toString();
        };
        f.table.afterDelete = [&](db::Dataset& d) {
            log << "afterDelete:" + QString::number(d.recordCount());
        };
        f.table.append();
        QVERIFY(!f.table.isModified()); // defaults and OnNewRecord do not count as changes
        f.table.setValue("Code", "Z9");
        f.table.post();
        f.table.remove();
        QCOMPARE(log,
                 (QStringList{"beforeInsert", "onNewRecord:none", "afterInsert:5", "beforePost:Z9",
                              "afterPost:1", "beforeDelete:Z9", "afterDelete:0"}));

        // A handler that throws aborts the operation and keeps the state.
        f.table.beforePost = [](db::Dataset&) { throw EngineError(db::err::General, "no"); };
        f.table.append();
        f.table.setValue("Code", "Y8");
        QVERIFY_THROWS_EXCEPTION(EngineError, f.table.post());
        // The row is still being inserted and keeps its values, so the user can correct it and
        // post again.
        QCOMPARE(f.table.state(), DatasetState::Insert);
        QCOMPARE(f.table.value("Code").toString(), QStringLiteral("Y8"));
    }

    void untouchedNewRowIsCancelledWhenLeft()
    {
        Fixture f;
        f.add("A1", "Apple", 1);
        f.table.append();
        // Moving away from an appended row that nobody changed cancels it, so the count stays at 1
        // and no blank row is stored.
        f.table.first();
        QCOMPARE(f.table.recordCount(), 1);
        f.table.append();
        f.table.setValue("Code", "B2");
        f.table.first(); // a changed one is posted
        QCOMPARE(f.table.recordCount(), 2);
    }

    void nestedValidateHandlers()
    {
        Fixture f;
        f.add("A1", "Apple", 1);
        QStringList log;
        db::Field& qty = f.table.fieldByName("Qty");
        db::Field& name = f.table.fieldByName("Name");
        // Validate runs before change, and an exception here stops the assignment, so onChange is
        // not called for a refused value.
        qty.onValidate = [&](db::Field& fld) {
            log << "validate qty " + fld.asString();
            if (fld.asInteger() < 0)
                throw EngineError(db::err::InvalidValue, "Quantity cannot be negative");
        };
        qty.onChange = [&](db::Field& fld) { log << "change qty " + fld.asString(); };
        name.onValidate = [&](db::Field& fld) {
            // The field already shows the new value while it is being validated; the old one comes
            // back if a handler throws.
            log << "validate name " + fld.asString();
            // Setting another field from inside a handler runs that field's handlers at once.
            fld.dataset().setValue("Qty", fld.asString() == "Bad" ? -1 : 10);
            log << "name sees qty " + fld.dataset().value("Qty").toString();
        };
        // Setting Name to "Good" enters its validate handler, which sets Qty to 10. Qty's validate
        // and change both finish before the name handler goes on, so it reads 10 in its last log
        // line.
        f.table.edit();
        f.table.setValue("Name", "Good");
        QCOMPARE(log, (QStringList{"validate name Good", "validate qty 10", "change qty 10",
                                   "name sees qty 10"}));
        log.clear();
        // "Bad" makes the name handler set Qty to -1. Qty's handler throws, the exception passes
        // up through the name handler, and both fields keep their old values, "Good" and 10.
        QVERIFY_THROWS_EXCEPTION(EngineError, f.table.setValue("Name", "Bad"));
        QCOMPARE(f.table.value("Name").toString(), QStringLiteral("Good"));
        QCOMPARE(f.table.value("Qty").toInt(), 10);
        // Clearing a value runs the handlers too.
        log.clear();
        // A null reads as an empty string, so both log entries end right after "qty ".
        qty.clear();
        QCOMPARE(log, (QStringList{"validate qty ", "change qty "}));
        QVERIFY(qty.isNull());
    }

    void assignmentsConvertAndCheck()
    {
        Fixture f;
        f.table.append();
        // Text too long for its column is cut without an error: ten characters become the first
        // six.
        f.table.setValue("Code", "ABCDEFGHIJ");
        QCOMPARE(f.table.value("Code").toString(), QStringLiteral("ABCDEF"));
        // Qty holds -32768 to 32767. 40000 is refused and not wrapped round, while the lowest
        // value on the next line is accepted.
        QVERIFY_THROWS_EXCEPTION(EngineError, f.table.setValue("Qty", 40000));
        f.table.setValue("Qty", -32768);
        // A date column keeps only the day: the time 13:14 is dropped and the value comes back as
        // a QDate.
        f.table.setValue("Day", QDateTime(QDate(2024, 5, 6), QTime(13, 14)));
        QCOMPARE(f.table.value("Day").metaType().id(), QMetaType::QDate);
        // 2.675 has no exact binary form, so the conversion from double has to give the same
        // amount as the decimal text does.
        f.table.setValue("Price", 2.675);
        QCOMPARE(f.table.fieldByName("Price").asCurrency(), db::Currency::fromString("2.675"));
        // An empty string is a value, distinct from null; only the invalid QVariant below makes
        // the field null.
        f.table.setValue("Name", QStringLiteral(""));
        QVERIFY(!f.table.fieldByName("Name").isNull());
        f.table.setValue("Name", QVariant());
        QVERIFY(f.table.fieldByName("Name").isNull());
    }

    // The expected codes are in the order of a case-sensitive sort, capitals before small letters,
    // because the test sorts what it finds that way.
    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("codes");
        // A doubled quote inside the text stands for one, so this finds O'Brien.
        QTest::newRow("quote") << "Name = 'O''Brien'" << QStringList{"Q"};
        // The trailing percent sign is a wildcard: "100" followed by anything, which "100% wool"
        // fits.
        QTest::newRow("percent literal") << "Name LIKE '100%'" << QStringList{"P"};
        // Both "Bolt" and "bolt nut" contain BOLT once they are in capitals.
        QTest::newRow("like") << "UPPER(Name) LIKE '%BOLT%'" << QStringList{"B", "b"};
        QTest::newRow("is null") << "Name IS NULL" << QStringList{"N"};
        // Row N has a null name. Comparing null gives neither true nor false, so the row is left
        // out even though its name is not 'x'.
        QTest::newRow("null never equals") << "Name <> 'x'" << QStringList{"B", "P", "Q", "b"};
        // The bracket keeps B with 2 and P with 4, and drops b because its quantity is 3. Q has
        // only 1 and comes in through the OR.
        QTest::newRow("and or not")
            << "(Qty > 1 AND NOT Qty = 3) OR Code = 'Q'" << QStringList{"B", "P", "Q"};
        // The comparison heeds case: 'b' finds the row b and not B.
        QTest::newRow("in") << "Code IN ('N', 'b')" << QStringList{"N", "b"};
        QTest::newRow("bracketed name") << "[Qty] >= 3" << QStringList{"P", "b"};
    }
    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, codes);
        Fixture f;
        f.add("B", "Bolt", 2);
        f.add("b", "bolt nut", 3);
        f.add("N", QVariant(), 0);
        f.add("P", "100% wool", 4);
        f.add("Q", "O'Brien", 1);
        // Setting the text does not yet hide any row; setFiltered turns the filter on.
        f.table.setFilterText(filter);
        f.table.setFiltered(true);
        QStringList seen;
        for (f.table.first(); !f.table.eof(); f.table.next())
            seen << f.table.value("Code").toString();
        seen.sort();
        QCOMPARE(seen, codes);
        // The count is that of the rows the filter lets through, not of all five.
        QCOMPARE(f.table.recordCount(), codes.size());
    }

    void badFilterIsRefused()
    {
        Fixture f;
        // The text is parsed as soon as it is set, so an unclosed quote or a bad operator is
        // reported here and not later, when the filter is turned on.
        QVERIFY_THROWS_EXCEPTION(EngineError, f.table.setFilterText("Name = 'open"));
        QVERIFY_THROWS_EXCEPTION(EngineError, f.table.setFilterText("Name == ; DROP"));
    }

    void bookmarksAndLocate()
    {
        Fixture f;
        for (int i = 0; i < 50; ++i)
            f.add(QString::number(i), QStringLiteral("Item %1").arg(i), i % 7);
        // The row number depends on the order of the text keys, so the test reads the code it
        // finds there and does not assume one.
        f.table.setRecNo(20);
        const db::Bookmark b = f.table.bookmark();
        const QString code = f.table.value("Code").toString();
        f.table.last();
        f.table.gotoBookmark(b);
        QCOMPARE(f.table.value("Code").toString(), code);
        QVERIFY(f.table.locate({"Name"}, {"item 33"}, {.caseInsensitive = true}));
        QCOMPARE(f.table.value("Code").toString(), QStringLiteral("33"));
        // The same text that was found while ignoring case is not found without that option, since
        // the stored name is "Item 33".
        QVERIFY(!f.table.locate({"Name"}, {"item 33"}));
        // "Item 4" begins the names of Item 4 and of Item 40 to 49, and any of them may be the one
        // found, so only the prefix is checked.
        QVERIFY(f.table.locate({"Name"}, {"Item 4"}, {.partialKey = true}));
        QVERIFY(f.table.value("Name").toString().startsWith("Item 4"));
        QCOMPARE(f.table.lookupValue({"Code"}, {"12"}, "Name").toString(),
                 QStringLiteral("Item 12"));
        f.table.remove();
        // Zero stands for no row, so it has to be invalid even while the table has rows.
        QVERIFY(!f.table.bookmarkValid(0));
    }

    void locateCountsMatches_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("count");
        // Bolt, BOLT and bolt all match, which gives 3; with case heeded only the first one does.
        QTest::newRow("ignoring case") << "bolt" << true << "" << 3;
        QTest::newRow("exact") << "Bolt" << false << "" << 1;
        QTest::newRow("none") << "Screw" << true << "" << 0;
        // The filter hides row 1, whose quantity is 1, so only BOLT and bolt are left to count.
        QTest::newRow("under a filter") << "BOLT" << true << "Qty > 1" << 2;
    }

    // The rows that share a key are counted, and the cursor goes to one of them or stays.
    void locateCountsMatches()
    {
        QFETCH(QString, name);
        QFETCH(bool, caseInsensitive);
        QFETCH(QString, filter);
        QFETCH(int, count);
        Fixture f;
        f.add("1", "Bolt", 1);
        f.add("2", "Nut", 2);
        f.add("3", "BOLT", 3);
        f.add("4", "bolt", 4);
        if (!filter.isEmpty()) {
            f.table.setFilterText(filter);
            f.table.setFiltered(true);
        }
        f.table.first();
        const QString before = f.table.value("Code").toString();
        QCOMPARE(f.table.locateCount({"Name"}, {name}, {.caseInsensitive = caseInsensitive}),
                 count);
        // With no match the cursor has to stay on the row it was on. Otherwise it may be on any of
        // the matching rows, so the name is checked and not the code.
        if (count == 0)
            QCOMPARE(f.table.value("Code").toString(), before);
        else
            QCOMPARE(f.table.value("Name").toString().compare(
                         name, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive),
                     0);
    }

    // Assignment cuts text to the column's size, but a search must not: cut to six characters,
    // "ABCDEFG" would find the row ABCDEF, which is a different key.
    void overlongKeysMatchNothing()
    {
        Fixture f;
        f.add("ABCDEF", "Six", 6);
        QVERIFY(f.table.locate({"Code"}, {"ABCDEF"}));
        QVERIFY(!f.table.locate({"Code"}, {"ABCDEFG"}));
        // A key of 1,048,576 letters, far beyond the column, has to give a plain "not found" in a
        // partial search as well.
        QVERIFY(!f.table.locate({"Code"}, {QString(1 << 20, 'A')}, {.partialKey = true}));
        // A lookup that finds nothing returns an invalid QVariant, which callers can tell from an
        // empty or null field.
        QVERIFY(!f.table.lookupValue({"Code"}, {"ABCDEFG"}, "Name").isValid());
        QVERIFY(!f.table.findKey({"ABCDEFG"}));
        QVERIFY(f.table.findKey({"ABCDEF"}));
    }

    void currentRowOutlivesTheRowsThatGo()
    {
        Fixture f;
        f.add("A", "Apple", 1);
        // A is posted before caching begins, so cancelUpdates takes away B and C and leaves A.
        f.table.beginCachedUpdates();
        f.add("B", "Bolt", 2);
        f.add("C", "Cog", 3);
        const db::Bookmark inserted = f.table.bookmark();
        f.table.cancelUpdates(); // the current row, just inserted, is gone
        QCOMPARE(f.table.recordCount(), 1);
        QCOMPARE(f.table.value("Code").toString(), QStringLiteral("A"));
        // The bookmark of a dropped row has to be recognised as dead, and going to it has to throw
        // and not land on some other row.
        QVERIFY(!f.table.bookmarkValid(inserted));
        QVERIFY_THROWS_EXCEPTION(EngineError, f.table.gotoBookmark(inserted));
        f.table.emptyTable();
        QVERIFY(f.table.isEmpty());
        // With no rows left, reading a field gives an invalid value and not one left over from the
        // last current row.
        QVERIFY(!f.table.value("Code").isValid());
    }

    // Random changes to a table large enough for its ordered lists to split, checked
    // against the order and contents that a plain sort of the same rows gives.
    void orderAndLookupsFollowEveryChange()
    {
        Fixture f;
        f.table.setIndexName("ByNameQty");
        struct Item {
            QString code, name;
            int qty;
        };
        // The model stays in the order in which rows were added, and changing a quantity does not
        // move its entry.
        std::vector<Item> model;
        // The seed is fixed, so a failure can be repeated. Pick uses a remainder and not a library
        // distribution, whose results may differ between standard libraries.
        std::mt19937 rng(20261219);
        const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        const QStringList names{"alpha", "Beta", "BETA", "gamma", "Delta", "epsilon"};
        int serial = 0;
        // The sort is stable, so rows with equal name and quantity stay in the order they were
        // added. The table has to do the same, even for a row whose new quantity makes it equal to
        // others.
        const auto expectedOrder = [&] {
            std::vector<Item> sorted = model;
            std::stable_sort(sorted.begin(), sorted.end(), [](const Item& a, const Item& b) {
                const int c = a.name.compare(b.name, Qt::CaseInsensitive);
                return c != 0 ? c < 0 : a.qty < b.qty;
            });
            QStringList codes;
            for (const Item& i : sorted)
                codes << i.code;
            return codes;
        };
        for (int step = 0; step < 4000; ++step) {
            // Below 1500 rows the operation is 0 or 1, so the table only grows. From then on about
            // half the steps add a row, a quarter change one and a quarter delete one.
            const int op = model.size() < 1500 ? pick(2) : pick(4);
            if (op <= 1 || model.empty()) {
                // The serial number is never reused, not even after a delete, so the primary key
                // stays unique.
                const QString code = QString::number(++serial);
                const QString name = names[pick(names.size())];
                const int qty = pick(40);
                f.add(code, name, qty);
                model.push_back({code, name, qty});
                // The posted row takes its place by name and quantity, perhaps far from where the
                // cursor was, and still has to be the current one.
                QCOMPARE(f.table.value("Code").toString(), code);
            } else {
                const int i = pick(static_cast<int>(model.size()));
                // The search is by Code while the table is ordered by another index, so it cannot
                // rely on the current order.
                QVERIFY(f.table.locate({"Code"}, {model[static_cast<std::size_t>(i)].code}));
                if (op == 2) {
                    const int qty = pick(40);
                    f.table.edit();
                    f.table.setValue("Qty", qty);
                    f.table.post();
                    model[static_cast<std::size_t>(i)].qty = qty;
                    // A new quantity can move the row within the index; the cursor has to go with
                    // it.
                    QCOMPARE(f.table.value("Code").toString(),
                             model[static_cast<std::size_t>(i)].code);
                } else {
                    f.table.remove();
                    model.erase(model.begin() + i);
                }
            }
            QCOMPARE(f.table.recordCount(), static_cast<int>(model.size()));
            // Walking the whole table at every step would be slow, so the full order is compared
            // every 500 steps, eight times in all. The row count is compared at each step.
            if (step % 500 == 499) {
                QStringList codes;
                for (f.table.first(); !f.table.eof(); f.table.next())
                    codes << f.table.value("Code").toString();
                QCOMPARE(codes, expectedOrder());
                const Item& any =
                    model[static_cast<std::size_t>(pick(static_cast<int>(model.size())))];
                QCOMPARE(f.table.lookupValue({"Code"}, {any.code}, "Qty").toInt(), any.qty);
            }
        }
        // Under a filter the view keeps order too, and lifting it shows every row again.
        f.table.setFilterText("Qty < 10");
        f.table.setFiltered(true);
        const int under = static_cast<int>(
            std::count_if(model.begin(), model.end(), [](const Item& i) { return i.qty < 10; }));
        QCOMPARE(f.table.recordCount(), under);
        f.table.setFiltered(false);
        QCOMPARE(f.table.recordCount(), static_cast<int>(model.size()));
    }

    void memoryTableSortedByCompoundCaseInsensitiveIndex()
    {
        Fixture f;
        f.add("1", "beta", 2);
        f.add("2", "Alpha", 9);
        f.add("3", "BETA", 1);
        f.add("4", "alpha", 3);
        f.table.setIndexName("ByNameQty");
        QStringList order;
        for (f.table.first(); !f.table.eof(); f.table.next())
            order << f.table.value("Code").toString();
        // Both alphas come first, with quantity 3 (row 4) before 9 (row 2). Then come the betas,
        // with 1 (row 3) before 2 (row 1).
        QCOMPARE(order, (QStringList{"4", "2", "3", "1"}));
        // The key is matched against the current index, both columns in order and ignoring case,
        // so BETA with 2 finds "beta", row 1.
        QVERIFY(f.table.findKey({"BETA", 2}));
        QCOMPARE(f.table.value("Code").toString(), QStringLiteral("1"));
        // The range gives only the first column of the index, so quantity does not matter. Both
        // ends are included, and the two spellings mean the same name.
        f.table.setRange({"ALPHA"}, {"alpha"});
        QCOMPARE(f.table.recordCount(), 2);

        // Rows outlive the dataset in their catalog, and a second catalog knows nothing of them.
        f.table.close();
        f.table.open();
        // All four rows are back, so the range does not survive closing and reopening the table.
        QCOMPARE(f.table.recordCount(), 4);
        // Tables are found by name within one catalog, so opening "Items" in a fresh one has to
        // throw.
        db::MemoryCatalog other;
        db::MemoryTable stranger(other);
        stranger.setTableName("Items");
        QVERIFY_THROWS_EXCEPTION(EngineError, stranger.open());
    }

    void memoryTableRefreshKeepsPostedRows()
    {
        // A table filled row by row and refreshed, as a report table is before it is read.
        Fixture f;
        f.add("1", "beta", 2);
        f.add("2", "Alpha", 9);
        // A refresh reads the rows again from the catalog; rows that had been posted but not kept
        // there would vanish at this point.
        f.table.refresh();
        QCOMPARE(f.table.recordCount(), 2);
        f.table.first();
        f.table.edit();
        f.table.setValue("Qty", 5);
        f.table.post();
        f.table.refresh();
        // The edit was made on the first row, which is row 1, and its new quantity has to survive
        // the refresh.
        QVERIFY(f.table.locate({"Code"}, {"1"}));
        QCOMPARE(f.table.value("Qty").toInt(), 5);

        // Another table of the same catalog reads what was posted once it is flushed.
        db::MemoryTable reader(f.catalog);
        // The second table is not told its columns; it finds the definition by name in the shared
        // catalog.
        reader.setTableName("Items");
        // Flushing comes before the reader opens, so that the posted rows are in the catalog for
        // it to read.
        f.table.flush();
        reader.open();
        QCOMPARE(reader.recordCount(), 2);
        reader.close();

        f.table.setIndexName("ByNameQty");
        f.table.first();
        QCOMPARE(f.table.value("Code").toString(), QStringLiteral("2"));
        f.table.emptyTable();
        // Emptying the table leaves it open, so the next row can be added without opening or
        // creating it again.
        QVERIFY(f.table.isActive());
        QCOMPARE(f.table.recordCount(), 0);
        f.add("3", "gamma", 1);
        f.table.refresh();
        QCOMPARE(f.table.recordCount(), 1);
    }

    void cachedChangesCanBeDropped()
    {
        Fixture f;
        f.add("A", "Apple", 1);
        // From here on changes can be taken back. The three kinds follow: A is renamed, B is added
        // and A is deleted.
        f.table.beginCachedUpdates();
        f.table.edit();
        f.table.setValue("Name", "Changed");
        f.table.post();
        f.add("B", "Bolt", 2);
        f.table.first();
        f.table.remove();
        QVERIFY(f.table.hasPendingUpdates());
        f.table.cancelUpdates();
        QCOMPARE(f.table.recordCount(), 1);
        // A is back under its first name, so both its deletion and the earlier rename were undone,
        // and B is gone.
        QCOMPARE(f.table.value("Name").toString(), QStringLiteral("Apple"));
        // Dropping the changes also ends caching, so a later change needs beginCachedUpdates again
        // before it can be dropped.
        QVERIFY(!f.table.cachedUpdates());
    }

    void observersAreHeldBackWhileDisabled()
    {
        Fixture f;
        int changes = 0;
        QObject::connect(&f.table, &db::Dataset::dataChanged, [&] { ++changes; });
        // Disabling is counted: after two calls the first enableControls still holds the signals
        // back, and only the second lets them out.
        f.table.disableControls();
        f.table.disableControls();
        f.add("A", "Apple", 1);
        f.table.enableControls();
        QCOMPARE(changes, 0);
        f.table.enableControls();
        // The append, the assignments and the post arrive as a single signal, so an observer reads
        // the table again just once.
        QCOMPARE(changes, 1);
    }

    void calculatedFields()
    {
        // The fixture is not used here because its table is already open, and this one gets its
        // calculated field before it is opened.
        db::MemoryCatalog catalog;
        db::MemoryTable t(catalog);
        t.createTable(itemsDef());
        t.addCalculatedField("Total", FieldType::Money);
        // The handler fills Total from the other fields of the same row, so no caller has to set
        // it.
        t.onCalcFields = [](db::Dataset& d) {
            d.setValue("Total",
                       QVariant::fromValue(db::Currency::fromDouble(
                           d.fieldByName("Price").asFloat() * d.fieldByName("Qty").asInteger())));
        };
        t.open();
        t.append();
        t.setValue("Code", "A");
        t.setValue("Qty", 3);
        t.setValue("Price", "1.25");
        // The total is right before the row is posted: 1.25 times 3 is 3.75. The price was given
        // as text and converted on assignment.
        QCOMPARE(t.fieldByName("Total").asCurrency(), db::Currency::fromString("3.75"));
        t.post();
        // This reads through a row number and not the current row, so the calculation has to work
        // for stored rows too.
        QCOMPARE(t.valueAt(0, t.fieldByName("Total")).value<db::Currency>(),
                 db::Currency::fromString("3.75"));
    }
};

// No widgets are used, so this macro creates only a QCoreApplication and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
