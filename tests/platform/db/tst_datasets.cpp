// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Datasets over the company database on both engines: live and canned queries, tables in index
// order with ranges, cached updates and optimistic concurrency.
#include <QCoreApplication>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include "platform/db/Datasets.h"
#include "tests/support/TestDatabase.h"

using db::EngineError;

namespace {

// The tests count on these exact rows. Names 1 and 3 differ only in letter case, so a
// case-insensitive index puts them side by side. Balance 10.123456 has more than four decimals.
// Only row 1 has a Stamp. No insert names City, so each row gets 'Nowhere'. "Tax" has used numbers
// up to 3, so its next row gets 4. A row added here changes the record counts expected below.
const char* kSchema = R"(
CREATE TABLE "Recipient" (
  "ID" VARCHAR(12),
  "Name" VARCHAR(10),
  "City" VARCHAR(20) DEFAULT 'Nowhere',
  "Balance" MONEY,
  "Stamp" TIMESTAMP,
  PRIMARY KEY ("ID")
);
CREATE NOCASE INDEX "ByName" ON "Recipient" ("Name");
CREATE TABLE "Tax" (
  "ID" AUTOINC,
  "TaxCode" VARCHAR(8),
  PRIMARY KEY ("ID")
) LAST AUTOINC 3;
CREATE TABLE "Log" ("Text" VARCHAR(20));
INSERT INTO "Recipient" ("ID", "Name", "Balance", "Stamp") VALUES ('1', 'alpha', 10.123456, '2024-01-02 03:04:05');
INSERT INTO "Recipient" ("ID", "Name", "Balance") VALUES ('2', 'Bravo', 20);
INSERT INTO "Recipient" ("ID", "Name", "Balance") VALUES ('3', 'ALPHA', 30);
INSERT INTO "Recipient" ("ID", "Name", "Balance") VALUES ('4', 'charlie', 40);
)";

// Lines of documents under a case-insensitive index, some document numbers alike but for
// letter case (ASCII and not), as ranges on one document see them.
const char* kLines = R"(
CREATE TABLE "Line" (
  "ID" INTEGER,
  "MainID" VARCHAR(12),
  "DetailID" INTEGER,
  "Name" VARCHAR(20),
  PRIMARY KEY ("ID")
);
CREATE NOCASE INDEX "ByMainDetail" ON "Line" ("MainID", "DetailID");
CREATE INDEX "ByName" ON "Line" ("Name");
)";

// Walks the whole dataset in its own order and returns the "ID" values as text. The walk moves the
// current row and leaves the dataset at its end, so a caller that needs a certain row must find it
// again afterwards. On a partly read dataset it also causes the remaining rows to be read.
QStringList ids(db::Dataset& d)
{
    QStringList out;
    for (d.first(); !d.eof(); d.next())
        out << d.value("ID").toString();
    return out;
}

} // namespace

// Qt Test runs each private slot as a test of its own; a slot whose name ends in _data fills the
// table of cases for the slot of the same name without that ending. Each test opens its own
// database and runs the schema script it needs, so none relies on rows left by another. Most do
// their edits through a Table or Query and then ask the session with plain SQL, which shows what
// was really stored and not just what the dataset holds.
class TestDatasets : public QObject {
    Q_OBJECT

private slots:
    void liveAndCannedQueries()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kSchema));

        db::Query live(*s);
        // Of the balances 10.12, 20, 30 and 40, three lie above 15. Row 1 drops out, so the first
        // row after opening is ID 2, the one edited further down.
        live.setSql("SELECT * FROM \"Recipient\" WHERE \"Balance\" > :Min ORDER BY \"ID\"");
        live.setParam("Min", 15);
        live.open();
        QVERIFY(live.isLive());
        QCOMPARE(live.recordCount(), 3);
        QCOMPARE(live.fieldByName("Name").size(), 10);

        // A result from two tables has no single table to write to, so it must be read-only and
        // refuse append.
        db::Query joined(*s);
        joined.setSql("SELECT r.\"Name\", t.\"TaxCode\" FROM \"Recipient\" r, \"Tax\" t");
        joined.open();
        QVERIFY(!joined.isLive());
        QVERIFY_THROWS_EXCEPTION(EngineError, joined.append());

        // Without the key column among the selected ones, a row could not be found again for an
        // update, so this query must not be live either.
        db::Query noKey(*s);
        noKey.setSql("SELECT \"Name\" FROM \"Recipient\"");
        noKey.open();
        QVERIFY(!noKey.isLive());

        // Edits of a live query reach the table; text is cut to the column size.
        live.edit();
        // No row is searched for first: the edit falls on the row that open left current, ID 2.
        // The column takes 10 characters, so "A name far" stays.
        live.setValue("Name", "A name far too long");
        live.post();
        QCOMPARE(s->selectValue("SELECT \"Name\" FROM \"Recipient\" WHERE \"ID\" = '2'").toString(),
                 QStringLiteral("A name far"));

        // A new row takes the column defaults, and the engine's autoinc comes back.
        live.append();
        // The default is visible before the post, so it is filled in by append and not first read
        // back from the table.
        QCOMPARE(live.value("City").toString(), QStringLiteral("Nowhere"));
        live.setValue("ID", "9");
        live.post();
        db::Table tax(*s);
        tax.setTableName("Tax");
        tax.open();
        tax.append();
        tax.setValue("TaxCode", "GST");
        // The number is given only when the row is stored: NULL before the post, 4 after it, one
        // above the LAST AUTOINC 3 of the schema.
        QVERIFY(tax.fieldByName("ID").isNull());
        tax.post();
        QCOMPARE(tax.value("ID").toInt(), 4);
        // The comma puts both calls into the one expression the macro checks. The edit is begun
        // before the key is set, so the cancel below is needed to leave the row as it was.
        QVERIFY_THROWS_EXCEPTION(EngineError, (tax.edit(), tax.setValue("ID", 7)));
        tax.cancel();
    }

    // Datasets read rows their own way; every value must come out as the statement's own
    // reading gives it, in value and type: empty text apart from NULL, letters beyond ASCII,
    // money, dates, and expressions typed by their values.
    void datasetsReadWhatTheStatementReads()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromUtf8(R"(
CREATE TABLE "Kinds" (
  "ID" INTEGER, "Code" CHAR(4), "Name" VARCHAR(20), "Notes" MEMO, "Small" SMALLINT,
  "Rate" FLOAT, "Price" MONEY, "Done" BOOLEAN, "Day" DATE, "Stamp" TIMESTAMP, "Data" BLOB,
  PRIMARY KEY ("ID")
);
INSERT INTO "Kinds" ("ID", "Code", "Name", "Notes", "Small", "Rate", "Price", "Done", "Day", "Stamp")
  VALUES (1, 'AB', 'Zoë Ærø', 'line one', 7, 0.1, 12.3456, TRUE, '2024-02-29', '2024-01-02 03:04:05.678');
INSERT INTO "Kinds" ("ID", "Code", "Name", "Notes", "Small", "Rate", "Price", "Done")
  VALUES (2, '', '', '', -3, -2.5, -0.005, FALSE);
INSERT INTO "Kinds" ("ID") VALUES (3);
)"));
        // The length 3 is given because the bytes start with a zero; taken as a C string the value
        // would be empty. It also shows that neither way of reading stops at a zero byte.
        s->execute("UPDATE \"Kinds\" SET \"Data\" = :D WHERE \"ID\" = 1",
                   db::Params::named({{"D", QByteArray("\0\x01\xff", 3)}}));
        // Every column is qualified with k because the first query joins the table to itself,
        // where a bare "ID" would be ambiguous. "Big" leaves the 32-bit range: row 3 gives 3 *
        // 3000000000 = 9000000000. "Joined" is NULL for row 3, whose name is NULL.
        const QString columns = "k.\"ID\", k.\"Code\", k.\"Name\", k.\"Notes\", k.\"Small\", "
                                "k.\"Rate\", k.\"Price\", k.\"Done\", k.\"Day\", k.\"Stamp\", "
                                "k.\"Data\", k.\"ID\" * 3000000000 AS \"Big\", "
                                "k.\"Name\" || 'ü' AS \"Joined\"";
        // Both texts give the same three rows but take different paths through the dataset. The
        // join on equal IDs pairs each row with itself, so it adds no rows and only makes the
        // result read-only.
        const QString sql[] = {
            // read-only, so read in blocks
            "SELECT " + columns +
                " FROM \"Kinds\" k, \"Kinds\" o WHERE o.\"ID\" = k.\"ID\" "
                "ORDER BY k.\"ID\"",
            "SELECT * FROM \"Kinds\" k ORDER BY \"ID\"", // live, read at once
        };
        // The statement and the query run side by side, one st.next() for each row of the query.
        // That is why both need the same ORDER BY, and why the statement must have no row left
        // when the query ends.
        for (const QString& text : sql) {
            db::SqlStatement st = s->prepare(text);
            st.exec();
            db::Query q(*s);
            q.setSql(text);
            q.open();
            int rows = 0;
            for (q.first(); !q.eof(); q.next(), ++rows) {
                QVERIFY(st.next());
                QCOMPARE(static_cast<int>(q.fields().size()), st.columnCount());
                for (int i = 0; i < st.columnCount(); ++i) {
                    // Equality alone is too weak here: QVariant calls an int 1 and a 64-bit 1
                    // equal. The type and the null flag are therefore compared separately, so that
                    // a column changing its type between the two ways of reading is noticed.
                    const QVariant want = st.value(i), got = q.fields()[i]->value();
                    QVERIFY2(
                        got == want && got.metaType() == want.metaType() &&
                            got.isNull() == want.isNull(),
                        qPrintable(QStringLiteral("row %1, %2: %3 for %4")
                                       .arg(rows)
                                       .arg(st.column(i).name, got.toString(), want.toString())));
                }
            }
            QVERIFY(!st.next());
            QCOMPARE(rows, 3);
        }
        // A table opened by name must keep the same distinctions. Its rows come in key order: row
        // 1 with full values, row 2 with an empty name that is not NULL, row 3 with a NULL name.
        db::Table t(*s);
        t.setTableName("Kinds");
        t.open();
        t.first();
        QCOMPARE(t.value("Name").toString(), QStringLiteral("Zoë Ærø"));
        QCOMPARE(t.value("Data").toByteArray(), QByteArray("\0\x01\xff", 3));
        t.next();
        QVERIFY(!t.fieldByName("Name").isNull());
        QVERIFY(t.value("Name").toString().isEmpty());
        t.next();
        QVERIFY(t.fieldByName("Name").isNull());
    }

    // After an insert the row shows what the engine stored: a column left out takes its default
    // there, the others are as written; a table opened again writes through the same writer.
    void moneyRoundsAlikeOnBothEngines_data()
    {
        // The names and types of these columns must match the QFETCH lines of the test, and each
        // row below gives its values in this order.
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        // Halves away from zero, also where the double lies just below the half.
        QTest::newRow("2.675") << 2.675 << 2 << 2.68;
        // Away from zero means down for a negative number: -2.68, where rounding halves upwards
        // would give -2.67.
        QTest::newRow("-2.675") << -2.675 << 2 << -2.68;
        // As a double, 1.005 is slightly less than 1.005, so rounding its exact binary value would
        // give 1.00.
        QTest::newRow("1.005") << 1.005 << 2 << 1.01;
        // 0.125 is exact in binary, a true half; rounding halves to even would give 0.12.
        QTest::newRow("0.125") << 0.125 << 2 << 0.13;
        QTest::newRow("0.0049") << 0.0049 << 2 << 0.0;
        // The subtraction leaves a binary remainder far below the second decimal, which the
        // rounding has to remove.
        QTest::newRow("difference") << (100.1 - 0.05) << 2 << 100.05;
        QTest::newRow("whole") << 12.5 << 0 << 13.0;
        QTest::newRow("four") << 1.23456 << 4 << 1.2346;
    }

    void moneyRoundsAlikeOnBothEngines()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kSchema));
        // The value goes in as a bound double, not as text in the SQL, so the column receives the
        // number with its binary error, as a calculated amount would.
        s->execute("UPDATE \"Recipient\" SET \"Balance\" = :V WHERE \"ID\" = '1'",
                   db::Params::named({{"V", value}}));
        const QVariant v =
            s->selectValue("SELECT " + db::Dialect::roundMoney("\"Balance\"", decimals) +
                           " FROM \"Recipient\" WHERE \"ID\" = '1'");
        // QCOMPARE compares doubles with a relative tolerance, so a tiny binary difference passes.
        // For the expected 0.0 that tolerance is nothing, and the result must be exactly zero.
        QCOMPARE(v.toDouble(), expected);
        // NULL has to stay NULL through the rounding expression and must not turn into 0.
        QVERIFY(s->selectValue("SELECT " + db::Dialect::roundMoney("NULL", 2)).isNull());
    }

    // Checks that after a post the dataset shows the row as the table has it, and that a second
    // edit of that row still works. The second edit matters because it starts from the values the
    // insert left in the dataset.
    void insertShowsWhatIsStored()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kSchema));
        db::Table t(*s);
        t.setTableName("Recipient");
        // The second pass runs on the same Table after a close and open, so inserting and updating
        // must work again with whatever the table object kept from the first.
        for (const char* id : {"7", "8"}) {
            t.open();
            t.append();
            t.setValue("ID", id);
            t.setValue("Name", "Delta name too long");
            // City is set to NULL on purpose, over the default that append filled in. The insert
            // still ends with 'Nowhere', in the dataset and in the table.
            t.setValue("City", QVariant());
            t.post();
            QCOMPARE(t.value("City").toString(), QStringLiteral("Nowhere"));
            QCOMPARE(t.value("Name").toString(), QStringLiteral("Delta name"));
            QVERIFY(t.value("Balance").isNull());
            t.edit();
            t.setValue("Balance", 5);
            t.post();
            QCOMPARE(s->selectValue("SELECT \"City\" FROM \"Recipient\" WHERE \"ID\" = ?", {id})
                         .toString(),
                     QStringLiteral("Nowhere"));
            t.close();
        }
        QCOMPARE(s->selectValue("SELECT count(*) FROM \"Recipient\" WHERE \"Balance\" = 5").toInt(),
                 2);
    }

    // The new key '0' sorts before all others, so row '3' moves from third to fourth place.
    // Refresh must therefore find the current row by its key; going back to the old position would
    // land on '2'.
    void refreshKeepsTheCurrentRow()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kSchema));
        db::Table t(*s);
        t.setTableName("Recipient");
        t.open();
        QVERIFY(t.findKey({"3"}));
        s->execute("INSERT INTO \"Recipient\" (\"ID\", \"Name\") VALUES ('0', 'zero')");
        t.refresh();
        QCOMPARE(t.recordCount(), 5);
        QCOMPARE(t.value("ID").toString(), QStringLiteral("3"));
    }

    // The index "ByName" ignores letter case, so 'alpha' (1) and 'ALPHA' (3) are equal keys and
    // come before 'Bravo' (2) and 'charlie' (4). Between the equal ones the expected order is by
    // ID.
    void rangeAndKeyOnCaseInsensitiveIndex()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kSchema));
        db::Table t(*s);
        t.setTableName("Recipient");
        t.setIndexName("ByName");
        t.open();
        QStringList names;
        for (t.first(); !t.eof(); t.next())
            names << t.value("ID").toString();
        QCOMPARE(names, (QStringList{"1", "3", "2", "4"}));
        // Both bounds are the same key to this index, so the range holds exactly rows 1 and 3,
        // although neither bound is spelled as 'alpha' is.
        t.setRange({"Alpha"}, {"ALPHA"});
        QCOMPARE(t.recordCount(), 2);
        QVERIFY(t.findKey({"aLpHa"}));
        // A key search stays inside the range: 'Bravo' is in the table but is found only after
        // cancelRange.
        QVERIFY(!t.findKey({"bravo"}));
        t.cancelRange();
        QVERIFY(t.findKey({"BRAVO"}));
        QCOMPARE(t.value("ID").toString(), QStringLiteral("2"));
        // No name equals "c", so the search stops at the first key not below it, 'charlie'.
        t.findNearest({"c"});
        QCOMPARE(t.value("ID").toString(), QStringLiteral("4"));
    }

    void rangesReadTheRowsOfTheirKeys_data()
    {
        QTest::addColumn<QString>("index");
        // A bound may name fewer columns than the index has. {"a1"} covers every DetailID of that
        // document, while {"a1", 2} starts at its second line.
        QTest::addColumn<QVariantList>("start");
        QTest::addColumn<QVariantList>("end");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("added"); // of the two rows another session adds
        const QString byMain = QStringLiteral("ByMainDetail");
        QTest::newRow("one document, either case")
            << byMain << QVariantList{"A1"} << QVariantList{"a1"} << QStringList{"1", "2", "3", "4"}
            << 1;
        QTest::newRow("one document, letters beyond ASCII")
            << byMain << QVariantList{"ü1"} << QVariantList{"Ü1"} << QStringList{"7", "8"} << 0;
        QTest::newRow("lines 2 to 9 of one document")
            << byMain << QVariantList{"a1", 2} << QVariantList{"A1", 9}
            << QStringList{"2", "3", "4"} << 1;
        QTest::newRow("from one document to the next")
            << byMain << QVariantList{"a1"} << QVariantList{"b2"}
            << QStringList{"1", "2", "3", "4", "5", "6"} << 1;
        // A NULL as start leaves the range open at the bottom. Row 9, whose MainID is NULL, sorts
        // before every document and is therefore included.
        QTest::newRow("open start") << byMain << QVariantList{QVariant()} << QVariantList{"a1"}
                                    << QStringList{"9", "1", "2", "3", "4"} << 1;
        // This index does respect letter case. Capitals sort before small letters, so between
        // "Nut" and "nut" lie Nut, Pin, Screw, Washer and Zinc, but not Bolt. Both added rows are
        // named 'Nut' and fall inside.
        QTest::newRow("texts by code point")
            << QStringLiteral("ByName") << QVariantList{"Nut"} << QVariantList{"nut"}
            << QStringList{"2", "9", "8", "5", "6"} << 2;
        QTest::newRow("nothing") << byMain << QVariantList{"c"} << QVariantList{"c"}
                                 << QStringList{} << 0;
    }

    void rangesReadTheRowsOfTheirKeys()
    {
        QFETCH(QString, index);
        QFETCH(QVariantList, start);
        QFETCH(QVariantList, end);
        QFETCH(QStringList, expected);
        QFETCH(int, added);
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kLines));
        // MainID is a QVariant so that row 9 can have a NULL there. The spellings change between
        // a1 and A1, b2 and B2, ü1 and Ü1, so a range that respected letter case would lose rows.
        const struct {
            int id;
            QVariant main;
            int detail;
            const char* name;
        } rows[] = {{1, "a1", 1, "Bolt"}, {2, "A1", 2, "Nut"},    {3, "a1", 3, "Bolt"},
                    {4, "a1", 4, "Bolt"}, {5, "b2", 1, "Washer"}, {6, "B2", 2, "Zinc"},
                    {7, "ü1", 1, "Bolt"}, {8, "Ü1", 2, "Screw"},  {9, QVariant(), 1, "Pin"}};
        for (const auto& r : rows)
            s->execute("INSERT INTO \"Line\" VALUES (?, ?, ?, ?)",
                       {r.id, r.main, r.detail, QString::fromLatin1(r.name)});
        db::Table t(*s);
        t.setTableName("Line");
        t.setIndexName(index);
        t.open();
        t.setRange(start, end);
        QCOMPARE(ids(t), expected);
        QCOMPARE(t.recordCount(), expected.size());

        // Read again, the range sees another session's new line of its document.
        auto other = database.openSession("other");
        // Row 10 belongs to document a1 in its other spelling. Row 11 sorts after every upper
        // bound used on "ByMainDetail", so there it must never appear.
        other->execute("INSERT INTO \"Line\" VALUES (10, 'A1', 5, 'Nut')");
        other->execute("INSERT INTO \"Line\" VALUES (11, 'zz', 5, 'Nut')");
        t.refresh();
        QCOMPARE(t.recordCount(), expected.size() + added);
        // Without the range all rows count: the nine inserted first and the two of the other
        // session.
        t.cancelRange();
        QCOMPARE(t.recordCount(), 11);
    }

    // Edits waiting in the cache must follow the range. A row is shown according to its cached
    // key, not the stored one, and a change of range neither loses an edit nor brings back a
    // deleted row.
    void cachedChangesOutliveARangeChange()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kLines));
        // Rows 1 to 3 belong to D1 and rows 4 to 6 to D2, each with its own ID as DetailID.
        for (int i = 1; i <= 6; ++i)
            s->execute("INSERT INTO \"Line\" VALUES (?, ?, ?, 'Bolt')",
                       {i, i <= 3 ? "D1" : "D2", i});
        db::Table t(*s);
        t.setTableName("Line");
        t.setIndexName("ByMainDetail");
        t.open();
        t.beginCachedUpdates();
        t.setRange({"D1"}, {"D1"});
        QVERIFY(t.findKey({"D1", 2}));
        t.edit();
        t.setValue("Name", "Nut");
        t.post();
        QVERIFY(t.findKey({"D1", 3}));
        t.remove();
        QVERIFY(t.findKey({"D1", 1}));
        t.edit();
        t.setValue("MainID", "D2"); // moves to the other document
        t.post();
        // Of D1 only row 2 is left: 3 is deleted and 1 now belongs to D2, though the table itself
        // has not been changed yet.
        QCOMPARE(ids(t), (QStringList{"2"}));

        t.setRange({"D2"}, {"D2"});
        // Row 1 appears among rows read from the table, sorted by its cached key (D2, 1) and so
        // ahead of 4, 5 and 6.
        QCOMPARE(ids(t), (QStringList{"1", "4", "5", "6"}));
        t.setRange({"D1"}, {"D1"});
        QCOMPARE(ids(t), (QStringList{"2"}));
        QCOMPARE(t.value("Name").toString(), QStringLiteral("Nut"));
        t.applyUpdates();
        // Now the table agrees: three rows of D2 plus the moved one make 4, and six rows less the
        // deleted one make 5.
        QCOMPARE(s->selectValue("SELECT count(*) FROM \"Line\" WHERE \"MainID\" = 'D2'").toInt(),
                 4);
        QCOMPARE(s->selectValue("SELECT \"Name\" FROM \"Line\" WHERE \"ID\" = 2").toString(),
                 QStringLiteral("Nut"));
        QCOMPARE(s->selectValue("SELECT count(*) FROM \"Line\"").toInt(), 5);
    }

    void longReadOnlyListsReadTheirRowsInBlocks()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kLines));
        {
            // One transaction holds all 5000 inserts. The commit is needed, because a Transaction
            // that goes out of scope without it rolls back.
            db::Transaction tx(*s);
            for (int i = 1; i <= 5000; ++i)
                s->execute("INSERT INTO \"Line\" VALUES (?, ?, ?, ?)",
                           {i, QStringLiteral("D%1").arg(i / 10), i % 10,
                            i % 2 ? QStringLiteral("odd") : QStringLiteral("even")});
            tx.commit();
        }
        db::Query q(*s);
        q.setSql("SELECT \"ID\", \"Name\", \"ID\" * 2 AS \"Twice\" FROM \"Line\" ORDER BY \"ID\"");
        q.open();
        QVERIFY(!q.isLive());
        QVERIFY(!q.allRowsRead());
        // The block size is not fixed by the test; it only requires that opening read some rows
        // but not all.
        const int first = q.rowsReadSoFar();
        QVERIFY2(first > 0 && first < 5000, qPrintable(QString::number(first)));
        // Row indexes start at 0 and IDs at 1, so index first + 10 holds ID first + 11. That row
        // lies beyond those read so far, so asking for it must fetch more.
        QCOMPARE(q.valueAt(first + 10, q.fieldByName("ID")).toInt(), first + 11);

        // A rollback on the session ends the engine's read under way; the walk goes on.
        {
            // There is no commit, so row 9999 is gone at the closing brace and the walk below must
            // still count 5000.
            db::Transaction tx(*s);
            s->execute("INSERT INTO \"Line\" VALUES (9999, 'X', 1, 'odd')");
        }
        int walked = 0, last = 0;
        bool ordered = true;
        for (q.first(); !q.eof(); q.next()) {
            ++walked;
            // Each ID must be one above the one before. This finds a row skipped or read twice
            // where one block ends and the next begins, which the count alone could miss if both
            // happened.
            ordered = ordered && q.value("ID").toInt() == last + 1;
            last = q.value("ID").toInt();
        }
        QCOMPARE(walked, 5000);
        QVERIFY(ordered);
        QVERIFY(q.allRowsRead());
        // At the end of the walk the last row stays current: ID 5000, twice that is 10000.
        QCOMPARE(q.fieldByName("Twice").value().toInt(), 10000);

        // Count, look-up and filter need every row: they read the rest first.
        q.close();
        // Each of the three checks starts from a fresh open, since the one before has left all
        // rows read and would hide a missing read.
        q.open();
        QVERIFY(q.locate({"ID"}, {4999}));
        q.close();
        q.open();
        QCOMPARE(q.recordCount(), 5000);
        q.close();
        q.open();
        q.setFilterText("Name = 'odd'");
        q.setFiltered(true);
        // Every second ID is odd, so 2500 of the 5000 rows pass the filter.
        QCOMPARE(q.recordCount(), 2500);
        q.setRecNo(2000);
        const int at = q.value("ID").toInt();
        q.refresh();
        QCOMPARE(q.value("ID").toInt(), at);
    }

    // A paged list holds the rows shown, not the rest: idle time reads nothing more, the
    // engine counts the rows left once the event loop runs, and changes made while the list is
    // partly read (one row deleted, one added, one moved ahead by a new key) leave each row
    // held exactly once.
    void pagedListsReadWhatIsShownAndCountInTheEngine()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kLines));
        {
            db::Transaction tx(*s);
            for (int i = 1; i <= 1000; ++i)
                s->execute("INSERT INTO \"Line\" VALUES (?, 'D', ?, ?)",
                           {i, i, QStringLiteral("n%1").arg(i)});
            tx.commit();
        }
        db::Query q(*s);
        // The order is passed apart from the SELECT and names the unique key, so each row has a
        // definite place in the sequence of pages.
        q.setPagedSql("SELECT * FROM \"Line\" WHERE \"MainID\" = :Main", "\"ID\"");
        q.setParam("Main", "D");
        // The spy has to exist before open, or a signal sent early would be missed.
        QSignalSpy counted(&q, &db::Dataset::recordCountChanged);
        q.open();
        QVERIFY(q.isLive());
        const int first = q.rowsReadSoFar();
        QVERIFY2(first > 0 && first < 1000, qPrintable(QString::number(first)));
        QVERIFY(!q.recordCountKnown());
        // Several turns of the event loop give the count time to arrive and would also give
        // reading in the background its chance. Afterwards there must be exactly one signal and no
        // more rows held than before.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(counted.count(), 1);
        QVERIFY(q.recordCountKnown());
        QCOMPARE(q.recordCount(), 1000);
        QCOMPARE(q.rowsReadSoFar(), first);

        QVERIFY(q.locate({"ID"}, {6}));
        q.remove();
        QVERIFY(q.locate({"ID"}, {20}));
        q.edit();
        // Key 1500 sorts behind the 1000 original rows. When the reading gets that far, the engine
        // returns this row again under its new key, and the list must not hold it twice.
        q.setValue("ID", 1500);
        q.post();
        q.append();
        q.setValue("ID", 2000);
        q.setValue("MainID", "D");
        q.post();
        // The count follows the edits: 1000 less the deleted row plus the appended one; the
        // changed key makes no difference.
        QCOMPARE(q.recordCount(), 1000);
        QStringList walked = ids(q);
        QCOMPARE(walked.size(), 1000);
        // As a set the IDs still number 1000, so none occurs twice.
        QCOMPARE(QSet<QString>(walked.begin(), walked.end()).size(), 1000);
        QVERIFY(walked.contains("1500") && walked.contains("2000") && !walked.contains("6"));
        QVERIFY(q.allRowsRead());

        // Read again from the start, the list counts again and keeps its current row.
        QVERIFY(q.locate({"ID"}, {150}));
        q.refresh();
        QCOMPARE(q.value("ID").toInt(), 150);
        // The count is asked for without letting the event loop run first, and must be right all
        // the same.
        QCOMPARE(q.recordCount(), 1000);
        QVERIFY(q.rowsReadSoFar() < 1000);
    }

    // A find by the start of a name, ignoring letter case, as the index range of the session
    // and, on the server, as the walk that a collation of another order needs.
    void beginsWithIgnoresLetterCase()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kSchema));
        std::vector<db::Dialect> dialects{s->dialect()};
        // On Postgres a second dialect is added that assumes a collation not in code point order.
        // It serves only to build the other form of the condition; both forms run on the same
        // session and must find the same rows.
        if (s->dialect().engine() == db::Engine::Postgres) {
            dialects.emplace_back(db::Engine::Postgres);
            dialects.back().setOrdersByCodePoint(false);
        }
        for (const db::Dialect& d : dialects) {
            const db::Result rows = s->select(
                QStringLiteral("SELECT \"ID\" FROM \"Recipient\" WHERE %1 ORDER BY \"ID\"")
                    .arg(d.beginsWithInsensitive("\"Name\"", "?", "?")),
                {"ALP", db::Dialect::BeginsWithBound("ALP")});
            // 'alpha' and 'ALPHA' both begin with "ALP" once case is ignored, hence IDs 1 and 3.
            QStringList found;
            for (std::size_t i = 0; i < rows.size(); ++i)
                found << rows.value(i, "ID").toString();
            QCOMPARE(found, QStringList({"1", "3"}));
        }
    }

    void secondSessionsEditOfAChangedRowFails()
    {
        ZOLVO_TEST_DATABASE(database);
        auto a = database.openSession("a");
        auto b = database.openSession("b");
        a->runSchemaScript(QString::fromLatin1(kSchema));
        db::Table ta(*a), tb(*b);
        // Both tables read row 1 and begin their edit before either one writes. This order makes
        // the conflict: tb still holds the values from before ta's change.
        for (db::Table* t : {&ta, &tb}) {
            t->setTableName("Recipient");
            t->open();
            t->beginCachedUpdates();
            QVERIFY(t->findKey({"1"}));
            t->edit();
        }
        ta.setValue("City", "Aville");
        ta.post();
        ta.applyUpdates();
        tb.setValue("City", "Btown");
        tb.post();
        try {
            tb.applyUpdates();
            QFAIL("the second edit overwrote the first");
        } catch (const EngineError& e) {
            QVERIFY2(e.errorNumber() == db::err::RecordChanged, qPrintable(e.message()));
        }
        // The failed apply must not throw away the user's work: the change stays cached with its
        // new value, while the table keeps what the first session stored.
        QVERIFY(tb.hasPendingUpdates());
        QCOMPARE(tb.value("City").toString(), QStringLiteral("Btown"));
        QCOMPARE(a->selectValue("SELECT \"City\" FROM \"Recipient\" WHERE \"ID\" = '1'").toString(),
                 QStringLiteral("Aville"));

        // A row deleted by the other session fails the same way, at once without caching.
        db::Table tc(*b);
        tc.setTableName("Recipient");
        tc.open();
        // Row 2 must be read before the other session deletes it; otherwise findKey would not find
        // it and there would be nothing to edit.
        QVERIFY(tc.findKey({"2"}));
        a->execute("DELETE FROM \"Recipient\" WHERE \"ID\" = '2'");
        tc.edit();
        tc.setValue("City", "Gone");
        try {
            tc.post();
            QFAIL("an edit of a deleted row was stored");
        } catch (const EngineError& e) {
            QCOMPARE(e.errorNumber(), db::err::RecordChanged);
        }
        // The dataset is still in edit state after the failed post, so the caller can choose
        // between cancelling and trying again.
        QCOMPARE(tc.state(), db::DatasetState::Edit);
    }

    // The dataset shows 10.123456 as 10.1235. If the check for changes by others compared that
    // rounded amount with the stored one, the row would look changed and even an edit of City
    // alone would fail.
    void unchangedRowWithUnroundedMoneyStillSaves()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kSchema));
        db::Table t(*s);
        t.setTableName("Recipient");
        t.open();
        QVERIFY(t.findKey({"1"}));
        QCOMPARE(t.fieldByName("Balance").asCurrency(), db::Currency::fromString("10.1235"));
        t.edit();
        t.setValue("City", "Kept");
        t.post();
        QCOMPARE(s->selectValue("SELECT \"City\" FROM \"Recipient\" WHERE \"ID\" = '1'").toString(),
                 QStringLiteral("Kept"));
    }

    void failedApplyLeavesTheDatabaseUnchanged()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kSchema));
        db::Query q(*s);
        q.setSql("SELECT * FROM \"Recipient\"");
        q.open();
        q.beginCachedUpdates();
        // Rows 7 and 8 are valid and come before the duplicate, so they may already have been
        // written when the third fails. The count of 4 below shows that they were taken back and
        // that row 4 was not deleted.
        for (const char* id : {"7", "8", "1"}) { // the third one exists already
            q.append();
            q.setValue("ID", QString::fromLatin1(id));
            q.setValue("Name", "new");
            q.post();
        }
        QVERIFY(q.locate({"ID"}, {"4"}));
        q.remove();
        try {
            q.applyUpdates();
            QFAIL("a duplicate key was stored");
        } catch (const EngineError& e) {
            QCOMPARE(e.errorNumber(), db::err::KeyViolation);
        }
        QCOMPARE(s->selectValue("SELECT count(*) FROM \"Recipient\"").toInt(), 4);
        QVERIFY(q.hasPendingUpdates());

        // The caller's own transaction is joined: its rollback takes the applied rows too.
        q.cancelUpdates();
        q.beginCachedUpdates();
        q.append();
        q.setValue("ID", "5");
        q.post();
        {
            db::Transaction tx(*s);
            s->execute("INSERT INTO \"Log\" (\"Text\") VALUES ('saved')");
            // Here applyUpdates runs inside the caller's transaction and must not commit it. With
            // restartCaching the dataset goes on caching afterwards. As no commit follows, the
            // block's end undoes both the Log row and row 5.
            q.applyUpdates({.restartCaching = true});
            QVERIFY(q.cachedUpdates());
        }
        QCOMPARE(s->selectValue("SELECT count(*) FROM \"Recipient\"").toInt(), 4);
        QCOMPARE(s->selectValue("SELECT count(*) FROM \"Log\"").toInt(), 0);
        // What the rolled-back transaction took along is still cached for another try...
        QVERIFY(q.hasPendingUpdates());
        {
            db::Transaction tx(*s);
            q.applyUpdates();
            QVERIFY(q.hasPendingUpdates()); // ...and counts as stored only once committed.
            tx.commit();
        }
        // Only the commit settles the changes. Called without restartCaching, the apply also ends
        // caching, and row 5 brings the table to five rows.
        QVERIFY(!q.hasPendingUpdates());
        QVERIFY(!q.cachedUpdates());
        QCOMPARE(s->selectValue("SELECT count(*) FROM \"Recipient\"").toInt(), 5);
    }
};

// This main creates a QCoreApplication and no GUI, which is enough for the event loop the paged
// test runs. The moc file is included below because the Q_OBJECT class is declared in a source
// file, not a header.
QTEST_GUILESS_MAIN(TestDatasets)
#include "tst_datasets.moc"
