// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Datasets over the company database on both engines: live and canned queries, tables in index
// order with ranges, cached updates and optimistic concurrency.
#include <QTest>

#include "platform/db/Datasets.h"
#include "tests/support/TestDatabase.h"

using db::EngineError;

namespace {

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

} // namespace

class TestDatasets : public QObject {
    Q_OBJECT

private slots:
    void liveAndCannedQueries()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kSchema));

        db::Query live(*s);
        live.setSql("SELECT * FROM \"Recipient\" WHERE \"Balance\" > :Min ORDER BY \"ID\"");
        live.setParam("Min", 15);
        live.open();
        QVERIFY(live.isLive());
        QCOMPARE(live.recordCount(), 3);
        QCOMPARE(live.fieldByName("Name").size(), 10);

        db::Query joined(*s);
        joined.setSql("SELECT r.\"Name\", t.\"TaxCode\" FROM \"Recipient\" r, \"Tax\" t");
        joined.open();
        QVERIFY(!joined.isLive());
        QVERIFY_THROWS_EXCEPTION(EngineError, joined.append());

        db::Query noKey(*s);
        noKey.setSql("SELECT \"Name\" FROM \"Recipient\"");
        noKey.open();
        QVERIFY(!noKey.isLive());

        // Edits of a live query reach the table; text is cut to the column size.
        live.edit();
        live.setValue("Name", "A name far too long");
        live.post();
        QCOMPARE(s->selectValue("SELECT \"Name\" FROM \"Recipient\" WHERE \"ID\" = '2'").toString(),
                 QStringLiteral("A name far"));

        // A new row takes the column defaults, and the engine's autoinc comes back.
        live.append();
        QCOMPARE(live.value("City").toString(), QStringLiteral("Nowhere"));
        live.setValue("ID", "9");
        live.post();
        db::Table tax(*s);
        tax.setTableName("Tax");
        tax.open();
        tax.append();
        tax.setValue("TaxCode", "GST");
        QVERIFY(tax.fieldByName("ID").isNull());
        tax.post();
        QCOMPARE(tax.value("ID").toInt(), 4);
        QVERIFY_THROWS_EXCEPTION(EngineError, (tax.edit(), tax.setValue("ID", 7)));
        tax.cancel();
    }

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
        t.setRange({"Alpha"}, {"ALPHA"});
        QCOMPARE(t.recordCount(), 2);
        QVERIFY(t.findKey({"aLpHa"}));
        QVERIFY(!t.findKey({"bravo"}));
        t.cancelRange();
        QVERIFY(t.findKey({"BRAVO"}));
        QCOMPARE(t.value("ID").toString(), QStringLiteral("2"));
        t.findNearest({"c"});
        QCOMPARE(t.value("ID").toString(), QStringLiteral("4"));
    }

    void secondSessionsEditOfAChangedRowFails()
    {
        ZOLVO_TEST_DATABASE(database);
        auto a = database.openSession("a");
        auto b = database.openSession("b");
        a->runSchemaScript(QString::fromLatin1(kSchema));
        db::Table ta(*a), tb(*b);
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
        QVERIFY(tb.hasPendingUpdates());
        QCOMPARE(tb.value("City").toString(), QStringLiteral("Btown"));
        QCOMPARE(a->selectValue("SELECT \"City\" FROM \"Recipient\" WHERE \"ID\" = '1'").toString(),
                 QStringLiteral("Aville"));

        // A row deleted by the other session fails the same way, at once without caching.
        db::Table tc(*b);
        tc.setTableName("Recipient");
        tc.open();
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
        QCOMPARE(tc.state(), db::DatasetState::Edit);
    }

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
        QVERIFY(!q.hasPendingUpdates());
        QVERIFY(!q.cachedUpdates());
        QCOMPARE(s->selectValue("SELECT count(*) FROM \"Recipient\"").toInt(), 5);
    }
};

QTEST_GUILESS_MAIN(TestDatasets)
#include "tst_datasets.moc"
