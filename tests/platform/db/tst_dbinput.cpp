// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Writing rows back on both engines: money of every size found again by the optimistic check,
// statements prepared again after the session opened a new connection.
#include <optional>

#include <QTest>

#include "platform/db/Currency.h"
#include "platform/db/Datasets.h"
#include "platform/db/EngineError.h"
#include "platform/db/RowWriter.h"
#include "platform/db/Session.h"
#include "tests/support/TestDatabase.h"

using db::Currency;

namespace {

// One small table serves the whole class: "Amount" is the column that the optimistic check has to
// find again, and the 20 characters of "Note" are the limit that the text-cutting test works
// against.
const char* kLedger = R"(
CREATE TABLE "Ledger" (
  "ID" VARCHAR(12),
  "Amount" MONEY,
  "Note" VARCHAR(20),
  PRIMARY KEY ("ID")
);
)";

const QStringList kColumns{"ID", "Amount", "Note"};
const std::vector<QVariant>* const kInsert = nullptr; // no original: a new row

// The values stand in the order of kColumns, because the writer receives them as a bare vector and
// has no names to match them by.
std::vector<QVariant> row(const QString& id, const QVariant& amount, const QString& note)
{
    return {id, amount, note};
}

// The row as a dataset reads it back.
std::vector<QVariant> stored(db::Session& s, const QString& id)
{
    const db::Result r = s.select(
        QStringLiteral("SELECT \"ID\", \"Amount\", \"Note\" FROM \"Ledger\" WHERE \"ID\" = ?"),
        {id});
    // An empty vector stands for "no such row", which lets a caller test a deletion with empty().
    // Indexing the result needs a row that is known to exist.
    return r.rows.empty() ? std::vector<QVariant>{} : r.rows[0];
}

} // namespace

class TestDbInput : public QObject {
    Q_OBJECT

private slots:
    // Money counts in units of 0.0001, so the large amounts outgrow a double: 1000000000000.0001
    // is 10000000000000001 units, above 2^53 and odd, which no double holds exactly. The two
    // amounts near the ends come to about 9e18 units, close to the limit of a signed 64-bit
    // integer.
    void moneyOfEverySizeCanBeUpdated_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("zero") << "0";
        QTest::newRow("smallest unit") << "0.0001";
        QTest::newRow("negative") << "-1234.5678";
        QTest::newRow("2^39") << "549755813888";
        QTest::newRow("2^39 with decimals") << "549755813888.1234";
        QTest::newRow("a trillion") << "1000000000000.0001";
        QTest::newRow("near the top") << "900000000000000";
        QTest::newRow("near the bottom") << "-900000000000000.5";
    }
    void moneyOfEverySizeCanBeUpdated()
    {
        QFETCH(QString, amount);
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kLedger));
        db::RowWriter writer(*s, *s->tableDef("Ledger"), kColumns);
        // The amount goes in as Currency, not as a double, so that no binary rounding happens
        // before the writer sees it.
        const auto first = row("A", QVariant::fromValue(Currency::fromString(amount)), "first");
        writer.write(kInsert, &first);
        // The original for the update is the row as the engine returned it, not the one that was
        // inserted. The check therefore has to match an amount that has made the full trip to the
        // database and back.
        const auto read = stored(*s, "A");
        QCOMPARE(read.size(), std::size_t(3));
        auto changed = read;
        changed[2] = QStringLiteral("second");
        writer.write(&read, &changed); // 8708 when the check misses the stored amount
        QCOMPARE(stored(*s, "A")[2].toString(), QStringLiteral("second"));
        // A null new row means delete. The original is now the changed row, since the stored note
        // is already "second".
        writer.write(&changed, nullptr);
        QVERIFY(stored(*s, "A").empty());
    }

    // The counterpart of the test above: the check must find equal amounts, yet may not be so
    // loose that it misses one unit. At 549755813888.5 the other user's change gives
    // 549755813888.5001, which a comparison with a relative tolerance would take as equal.
    void moneyChangedByAnotherSessionIsStillSeen()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kLedger));
        db::RowWriter writer(*s, *s->tableDef("Ledger"), kColumns);
        for (const char* amount : {"10.0001", "549755813888.5"}) {
            const auto first = row("A", QVariant::fromValue(Currency::fromString(amount)), "x");
            writer.write(kInsert, &first);
            const auto read = stored(*s, "A");
            // Another user adds the smallest unit.
            s->execute(QStringLiteral("UPDATE \"Ledger\" SET \"Amount\" = ? WHERE \"ID\" = 'A'"),
                       {QVariant::fromValue(read[1].value<Currency>() + Currency::fromRaw(1))});
            // The copy still carries the old amount, and so does the original beside it. Only the
            // stored row has moved on, so the write has to be refused.
            auto changed = read;
            changed[2] = QStringLiteral("y");
            try {
                writer.write(&read, &changed);
                QFAIL("a change by another user was overwritten");
            } catch (const db::EngineError& e) {
                QCOMPARE(e.errorNumber(), db::err::RecordChanged);
            }
            // The next amount is inserted under the same key "A", which the primary key would
            // refuse if this row stayed.
            s->execute(QStringLiteral("DELETE FROM \"Ledger\""));
        }
    }

    // The limit counts characters, not the UTF-16 units of QString, in which this emoji takes two.
    // In the first case 19 letters and the emoji make 20 characters but 21 units, so "bc" goes and
    // the emoji stays whole. Cutting at 20 units would leave half of it.
    void textIsCutAtWholeCharacters_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        const QString emoji = QStringLiteral("😀");
        QTest::newRow("emoji at the end")
            << QString(19, 'a') + emoji + "bc" << QString(19, 'a') + emoji;
        QTest::newRow("emoji beyond the end") << QString(20, 'a') + emoji << QString(20, 'a');
        // 25 emoji are 50 units; the 20 that remain are 40 units.
        QTest::newRow("only emoji") << emoji.repeated(25) << emoji.repeated(20);
        QTest::newRow("fits") << QString(18, 'a') + emoji + emoji
                              << QString(18, 'a') + emoji + emoji;
    }
    void textIsCutAtWholeCharacters()
    {
        QFETCH(QString, value);
        QFETCH(QString, stored);
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kLedger));
        db::Table table(*s);
        table.setTableName(QStringLiteral("Ledger"));
        table.open();
        table.append();
        table.setValue("ID", QStringLiteral("A"));
        table.setValue("Note", value);
        // The cut shows as soon as the value is set, before the post, so the user sees what will
        // be stored.
        QCOMPARE(table.value("Note").toString(), stored);
        table.post();
        // The leading colons are needed because QFETCH has declared a local variable that hides
        // the function of the same name.
        QCOMPARE(::stored(*s, "A")[2].toString(), stored);
    }

    // A commit that the engine refuses (a deferred check: two rows with one note) leaves the
    // cached changes pending, and a second try stores them.
    void refusedCommitKeepsCachedChanges()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kLedger));
        const bool lite = s->dialect().engine() == db::Engine::Sqlite;
        // A second session sees committed rows only, so its count at the end shows that the second
        // try really reached a commit.
        auto reader = database.openSession(QStringLiteral("reader"));
        if (lite) {
            // A second row with a note already held leaves a reference that nothing answers,
            // which the engine checks only at COMMIT.
            s->execute(QStringLiteral("PRAGMA foreign_keys=ON"));
            // This table stays empty, so a row in once_check with the id 1 has no parent to refer
            // to.
            s->execute(QStringLiteral("CREATE TABLE once_parent (id integer PRIMARY KEY)"));
            s->execute(QStringLiteral("CREATE TABLE once_check (id integer REFERENCES "
                                      "once_parent DEFERRABLE INITIALLY DEFERRED)"));
            // Row A finds no other row with its note and passes. Row B finds A, and the trigger
            // then adds the dangling reference. The insert itself succeeds; the failure comes with
            // the COMMIT.
            s->execute(QStringLiteral(
                "CREATE TRIGGER once AFTER INSERT ON \"Ledger\" WHEN EXISTS (SELECT 1 FROM "
                "\"Ledger\" WHERE \"Note\" = NEW.\"Note\" AND \"ID\" <> NEW.\"ID\") BEGIN "
                "INSERT INTO once_check VALUES (1); END"));
        } else {
            s->execute(
                QStringLiteral("ALTER TABLE \"Ledger\" ADD CONSTRAINT once UNIQUE (\"Note\") "
                               "DEFERRABLE INITIALLY DEFERRED"));
        }
        db::Table table(*s);
        table.setTableName(QStringLiteral("Ledger"));
        table.open();
        table.beginCachedUpdates();
        for (const QString id : {"A", "B"}) {
            table.append();
            table.setValue("ID", id);
            table.setValue("Note", QStringLiteral("same"));
            table.post();
        }
        // Both inserts go through and the commit fails, which is the case wanted here: an error
        // after the last statement, not during one.
        QVERIFY_THROWS_EXCEPTION(db::EngineError, table.applyUpdates());
        QVERIFY(table.hasPendingUpdates());
        // The failed commit must not leave its transaction open, or the second try would start
        // inside it.
        QVERIFY(!s->inTransaction());
        // Giving B a note of its own removes the clash, so the same pending changes can now be
        // committed.
        table.locate({QStringLiteral("ID")}, {QStringLiteral("B")});
        table.edit();
        table.setValue("Note", QStringLiteral("other"));
        table.post();
        table.applyUpdates();
        QVERIFY(!table.hasPendingUpdates());
        QCOMPARE(reader
                     ->selectValue(QStringLiteral("SELECT count(*) FROM \"Ledger\" WHERE "
                                                  "\"ID\" IN ('A', 'B')"))
                     .toInt(),
                 2);
    }

    void writerFollowsTheSessionToANewConnection()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kLedger));
        db::RowWriter writer(*s, *s->tableDef("Ledger"), kColumns);
        const Currency one = Currency::fromUnits(1);
        // Twice each, so that the server keeps the statements prepared.
        for (const QString id : {"A", "B"}) {
            const auto r = row(id, QVariant::fromValue(one), "first");
            writer.write(kInsert, &r);
            auto changed = r;
            changed[2] = QStringLiteral("changed");
            writer.write(&r, &changed);
        }
        // The session object stays the same, and the writer still refers to it, but the statements
        // prepared on the old connection are gone with that connection.
        s->close();
        s->open(database.params());
        const auto r = row("C", QVariant::fromValue(one), "after");
        {
            // Written through the new connection, the row goes when its transaction does.
            db::Transaction tx(*s);
            // The transaction is never committed, so leaving the block rolls it back. A writer
            // still bound to anything but the session's current connection would not have its row
            // undone here.
            writer.write(kInsert, &r);
        }
        // Two rows are A and B: C went with its transaction. That also leaves the key free for the
        // next insert.
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"Ledger\"")).toInt(), 2);
        writer.write(kInsert, &r);
        // The update has a statement of its own, so it is tried on the new connection as well as
        // the insert.
        const auto before = stored(*s, "A");
        auto changed = before;
        changed[2] = QStringLiteral("again");
        writer.write(&before, &changed);
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"Ledger\"")).toInt(), 3);
        QCOMPARE(stored(*s, "A")[2].toString(), QStringLiteral("again"));
    }
};

QTEST_GUILESS_MAIN(TestDbInput)
#include "tst_dbinput.moc"
