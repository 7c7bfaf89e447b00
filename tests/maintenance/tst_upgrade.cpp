// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The upgrade of older company databases through the open path, on databases made as the
// earlier versions left them.
#include <cstdio>

#include <QApplication>
#include <QLocale>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "forms/Forms.h"
#include "maintenance/UdmodUgradeDB.h"
#include "platform/db/EngineError.h"
#include "platform/db/Session.h"
#include "tests/maintenance/OldDatabase.h"

using testsupport::CompanyFixture;

namespace {

// Makes company databases as earlier versions left them, opens them through the company module as
// a user would, and checks what the upgrade made of them. Upgrading joins a fixture to the upgrade
// module and adds hooks that record every step, run a callback after it or throw at a chosen one.
// A finished upgrade is checked by checkDataSteps, called after the company has been closed. The
// program also has a second role: started as a child process, it stalls in the middle of an
// upgrade so that a test can kill it.
const QString kUpgraded = QStringLiteral("Database Successfully Upgraded");

// A company fixture with the upgrade module wired in as the program wires it.
struct Upgrading {
    // The hooks set here capture this, so an Upgrading must stay where it was built and may not be
    // copied or moved. ZOLVO_UPGRADING declares it as a local of the test for its whole run.
    Upgrading()
        : upgrade(*company.module, company.prompt, company.services)
    {
        company.module->UpgradeDatabase = [this](int major) { upgrade.UpgradeDatabase(major); };
        // Takes the place of the question to the user. checkDataSteps expects AUD and dd/mm/yyyy
        // again in the Company row.
        upgrade.AskCurrCode = [] {
            return TCurrCodeAnswer{QStringLiteral("AUD"), QStringLiteral("dd/mm/yyyy")};
        };
        // Runs as each step ends. The name is recorded first, so a step that is made to fail still
        // appears in steps, and onStep gets its turn before the throw. With failAt empty, no step
        // name matches and nothing is thrown.
        upgrade.AfterStep = [this](const QString& step) {
            steps << step;
            if (onStep)
                onStep(step);
            if (step == failAt)
                throw db::EngineError(db::err::General, QStringLiteral("Injected at ") + step);
        };
        // Show and Hide write to the same list, which lets a test check their order and number as
        // well as the text.
        upgrade.Progress.Show = [this](const QString& m, int) { progress << m; };
        upgrade.Progress.Hide = [this] { progress << QStringLiteral("(hidden)"); };
    }
    // Opens the database as the user does: yes to both questions, then the owner's login.
    void open()
    {
        // The answers and the login are scripted anew on every call, because some tests open the
        // same fixture twice.
        company.prompt.answer(ui::Answer::Yes);
        company.prompt.answer(ui::Answer::Yes);
        company.services.login(testsupport::kOwnerName, testsupport::kOwnerPassword);
        company.module->OpenDatabase(company.connection());
    }
    // Reads the stored version without OpenDatabase, which would start the upgrade. The session is
    // configured and then opened directly. Closing first lets it be called whatever state the
    // module is in; closing afterwards leaves no session that would stand in the way of the next
    // upgrade.
    TdmodMain2::TDatabaseVersion version()
    {
        TdmodMain2& m = *company.module;
        m.CloseDatabase();
        m.ConfigureSession(company.connection());
        m.dbMainSession().open(company.database.params());
        const auto v = m.ReadDatabaseVersion();
        m.CloseDatabase();
        return v;
    }
    // The session is a temporary that ends with the statement, so it is gone before the upgrade
    // asks for the database alone. One test also uses this to run an UPDATE and ignores the
    // result.
    QVariant value(const QString& sql, const db::Params& params = {})
    {
        return company.database.openSession()->selectValue(sql, params);
    }

    // company must stay declared above upgrade: members are built in this order, and upgrade is
    // constructed from company's module, prompt and services.
    CompanyFixture company;
    TdmodUgradeDB upgrade;
    QString failAt;
    std::function<void(const QString&)> onStep;
    QStringList steps;
    QStringList progress;
};

// This has to be a macro: the variable must live in the test's own scope, and a failed QVERIFY2
// must return from the test itself. The server is required only when the backend is Postgres.
#define ZOLVO_UPGRADING(var)                                                                       \
    if (testsupport::backend() == testsupport::Backend::Postgres)                                  \
        ZOLVO_REQUIRE_SERVER();                                                                    \
    Upgrading var;                                                                                 \
    QVERIFY2(var.company.isValid(), "cannot create the test database")

// The exact order expected for a version 10 database. The oldest databases pass through the same
// list after their own steps, and the failure test takes its rows from here, so a step added to
// the list is tested for failure too.
const QStringList kVersion10Steps = {QStringLiteral("qUpgDBFromV10"),
                                     QStringLiteral("MoveLayoutsToDocTemplates"),
                                     QStringLiteral("InitDocSNoCounters"),
                                     QStringLiteral("CopyMainContacts"),
                                     QStringLiteral("UpgradeCompanyTaxAndCurrency"),
                                     QStringLiteral("MergeMainGroupNames"),
                                     QStringLiteral("ConvertStockMovements")};

double number(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<db::Currency>())
        return v.value<db::Currency>().toDouble();
    return v.toDouble();
}

// What every finished upgrade of the fixture's rows must show, once and only once.
void checkDataSteps(Upgrading& u)
{
    // A failed QCOMPARE in here marks the test as failed but returns only from this function, so
    // the calling test still runs on.
    const auto session = u.company.database.openSession();
    db::Session& s = *session;
    // The structure version is stored with the table ZolvoDBInfo. It must be 13.0 now, against
    // 10.6 in an old version 10 database.
    QCOMPARE(s.userVersion(QStringLiteral("ZolvoDBInfo")), (db::TableVersion{13, 0}));
    QCOMPARE(
        s.selectValue(QStringLiteral("SELECT \"CompanyID\" FROM \"Company\"")).toString().size(),
        12);
    // One counter per type, from the type's own counter; the stock receipt drew one number.
    QCOMPARE(s.selectValue(QStringLiteral("SELECT count(*) FROM \"DocSNoCounter\"")).toInt(),
             s.selectValue(QStringLiteral("SELECT count(*) FROM \"DocTypes\"")).toInt());
    // Type 50 is left out because the receipt's number has moved its SerialNo away from Counter.
    QCOMPARE(s.selectValue(QStringLiteral("SELECT count(*) FROM \"DocSNoCounter\" c JOIN "
                                          "\"DocTypes\" t ON t.\"ID\" = c.\"DocTypeID\" WHERE "
                                          "c.\"SerialNo\" <> t.\"Counter\" AND t.\"ID\" <> 50"))
                 .toInt(),
             0);
    // Stock movement SM1 only: SM2 belongs to a document, SM3 has no lines.
    const db::Result docs = s.select(QStringLiteral(
        "SELECT \"ID\", \"DocNo\", \"DocNoAsInt\", \"OwnRef\", \"CustomerID\", \"TotBefTax\", "
        "\"TotAftTax\", \"TotTax\" FROM \"DocMain\" WHERE \"DocTypeID\" = 50"));
    QCOMPARE(int(docs.size()), 1);
    // The counter keeps the last number given, not the next one, so the receipt must carry exactly
    // this value. With a SerialNo of 7, for example, DocNoAsInt is 7 and DocNo is SR7.
    const int serial = s.selectValue(QStringLiteral("SELECT \"SerialNo\" FROM \"DocSNoCounter\" "
                                                    "WHERE \"DocTypeID\" = 50"))
                           .toInt();
    QCOMPARE(docs.value(0, QStringLiteral("DocNoAsInt")).toInt(), serial);
    QCOMPARE(docs.value(0, QStringLiteral("DocNo")).toString(),
             QStringLiteral("SR") + QString::number(serial));
    QCOMPARE(docs.value(0, QStringLiteral("OwnRef")).toString(), QStringLiteral("COUNT-1"));
    // Both totals equal the Amount of the single line below, where 3 units come to 10.5, or 3.5
    // each.
    QCOMPARE(number(docs.value(0, QStringLiteral("TotAftTax"))), 10.5);
    QCOMPARE(number(docs.value(0, QStringLiteral("TotBefTax"))), 10.5);
    const db::Result lines = s.select(
        QStringLiteral("SELECT \"Qty\", \"UnitPrice\", \"Amount\", \"ProductID\", \"UI\" FROM "
                       "\"DocDet\" WHERE \"MainID\" = ?"),
        {docs.value(0, QStringLiteral("ID"))});
    QCOMPARE(int(lines.size()), 1);
    QCOMPARE(number(lines.value(0, QStringLiteral("Qty"))), 3.0);
    QCOMPARE(number(lines.value(0, QStringLiteral("Amount"))), 10.5);
    QCOMPARE(lines.value(0, QStringLiteral("ProductID")).toString(), QStringLiteral("B-10"));
    QCOMPARE(lines.value(0, QStringLiteral("UI")).toString(), QStringLiteral("ea"));
    // S1 gets the name of its main group in front, with a bar between, while S2 keeps its bare
    // name. A merge done twice would put Hardware in front a second time.
    QCOMPARE(s.selectValue(QStringLiteral("SELECT \"Name\" FROM \"InvSGrp\" WHERE \"ID\" = 'S1'"))
                 .toString(),
             QStringLiteral("Hardware | Bolts"));
    QCOMPARE(s.selectValue(QStringLiteral("SELECT \"Name\" FROM \"InvSGrp\" WHERE \"ID\" = 'S2'"))
                 .toString(),
             QStringLiteral("Loose"));
    // Supplies the long texts for comparison, to show that contact and e-mail came through at full
    // length.
    const testsupport::OldRows old;
    const db::Result r = s.select(
        QStringLiteral("SELECT \"ContactName\", \"Email\" FROM \"Recipient\" WHERE \"ID\" = 'R1'"));
    QCOMPARE(r.value(0, QStringLiteral("ContactName")).toString(), old.longContact);
    QCOMPARE(r.value(0, QStringLiteral("Email")).toString(), old.longEmail);
    const db::Result company =
        s.select(QStringLiteral("SELECT \"TaxTypeID\", \"DateFormat\", \"BaseCurrCode\", "
                                "\"BaseCurrSym\" FROM \"Company\""));
    QCOMPARE(company.value(0, QStringLiteral("TaxTypeID")).toInt(), 1);
    QCOMPARE(company.value(0, QStringLiteral("DateFormat")).toString(),
             QStringLiteral("dd/mm/yyyy"));
    QCOMPARE(company.value(0, QStringLiteral("BaseCurrCode")).toString(), QStringLiteral("AUD"));
    QCOMPARE(company.value(0, QStringLiteral("BaseCurrSym")).toString(), QStringLiteral("$"));
}

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT

private slots:
    void version10EndsAtTheCurrentStructure()
    {
        ZOLVO_UPGRADING(u);
        testsupport::MakeOldDatabase(u.company);
        // Checks the starting point, so that the results below can be put down to the upgrade.
        QCOMPARE(u.version().Major, 10);
        u.open();
        QCOMPARE(u.steps, kVersion10Steps);
        QVERIFY(u.company.prompt.shown.contains(kUpgraded));
        // The list must hold exactly one message and one hide. A step that showed its own message,
        // or a hide left out, would change it.
        QCOMPARE(u.progress, (QStringList{QStringLiteral("Upgrading. Please wait ..."),
                                          QStringLiteral("(hidden)")}));
        QCOMPARE(u.company.services.pleaseWait.first(),
                 QStringLiteral("Upgrading DB. This may take a few minutes..."));
        // The same call that upgrades must go on to load the company, so its name is known without
        // a second open.
        QCOMPARE(u.company.module->CurrentCompany.CompanyName, QStringLiteral("Test Co"));
        u.company.module->CloseDatabase();
        checkDataSteps(u);

        auto s = u.company.database.openSession();
        // In SQL a null compared with <> 1 is neither true nor false, so rows without a layout
        // type would escape the count but for the second condition.
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"DocTypes\" WHERE "
                                               "\"LayoutType\" <> 1 OR \"LayoutType\" IS NULL"))
                     .toInt(),
                 0);
        // One stored layout per slot; the first slot's becomes the type's default.
        const db::Result t = s->select(QStringLiteral(
            "SELECT \"MainID\", \"ID\", \"TemplateName\", \"LayoutData\" FROM \"DocTemplates\" "
            "WHERE \"MainID\" IN (1, 5) ORDER BY \"MainID\", \"TemplateName\""));
        QCOMPARE(int(t.size()), 3);
        QCOMPARE(t.value(0, QStringLiteral("TemplateName")).toString(),
                 QStringLiteral("Default Layout"));
        QCOMPARE(t.value(1, QStringLiteral("TemplateName")).toString(), QStringLiteral("Plain"));
        QCOMPARE(t.value(2, QStringLiteral("LayoutData")).toByteArray(), QByteArray("<layout q/>"));
        // Row 1 of the query is Plain. The default therefore follows the order of the slots and
        // not that of the names, in which Default Layout comes first.
        QCOMPARE(s->selectValue(QStringLiteral("SELECT \"DefaultTemplateID\" FROM \"DocTypes\" "
                                               "WHERE \"ID\" = 1")),
                 t.value(1, QStringLiteral("ID")));
        QCOMPARE(s->selectValue(QStringLiteral("SELECT \"DeliveryStatusID\" FROM \"DocMain\" WHERE "
                                               "\"ID\" = 'D1'"))
                     .toInt(),
                 30);
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"RptDetail\" WHERE "
                                               "\"MainID\" = 902"))
                     .toInt(),
                 4);
        QCOMPARE(
            s->selectValue(QStringLiteral("SELECT count(*) FROM \"MailBoxCannedMes\"")).toInt(), 3);
        // These tables and the column must be gone. The structure comparison further down looks
        // for what a new database has and this one lacks, so it would not notice leftovers.
        QVERIFY(!s->tableExists(QStringLiteral("New")));
        QVERIFY(!s->tableExists(QStringLiteral("StateLayout")));
        QCOMPARE(s->tableDef(QStringLiteral("User"))->column(QStringLiteral("RptPermID")), nullptr);

        // Every table, column and index of a new database is there.
        testsupport::TestDatabase fresh;
        // The reference is an empty database filled by the present schema script, so a change to
        // that script is demanded of the upgrade as well, with no list to maintain here.
        auto f = fresh.openSession();
        f->runSchemaScript(companySchemaScript());
        QCOMPARE(testsupport::MissingStructure(*f, *s), QStringList());
    }

    // The stored DB_STR_VER decides where the old steps begin: those with a higher number are run.
    // From 3.004 that leaves 3.005, 5 and 6; from 5 only 6; from 0 all seven. The last column
    // counts the envelopes expected afterwards. A database already at 5 ends with none of them, as
    // it no longer runs the steps 3.005 and 5.
    void oldestKind_data()
    {
        QTest::addColumn<QString>("dbStrVer");
        QTest::addColumn<QStringList>("oldSteps");
        QTest::addColumn<int>("envelopes");
        QTest::newRow("from nothing")
            << QStringLiteral("0")
            << QStringList{"3.001", "3.002", "3.003", "3.004", "3.005", "5", "6"} << 3;
        QTest::newRow("from 3.004")
            << QStringLiteral("3.004") << QStringList{"3.005", "5", "6"} << 3;
        QTest::newRow("from 5") << QStringLiteral("5") << QStringList{"6"} << 0;
    }
    void oldestKind()
    {
        QFETCH(QString, dbStrVer);
        QFETCH(QStringList, oldSteps);
        QFETCH(int, envelopes);
        ZOLVO_UPGRADING(u);
        testsupport::MakeOldDatabase(u.company, dbStrVer);
        // The major version reads 0 in all three rows, so only the text in DB_STR_VER tells these
        // databases apart.
        QCOMPARE(u.version().Major, 0);
        u.open();
        // The table formats are brought up first, then come the old steps from the row, then the
        // whole version 10 list.
        QCOMPARE(u.steps,
                 QStringList{QStringLiteral("UpgradeTableFormats")} + oldSteps + kVersion10Steps);
        u.company.module->CloseDatabase();
        checkDataSteps(u);
        auto s = u.company.database.openSession();
        // The old marker is back at 0 whatever it held before. From here on the version of
        // ZolvoDBInfo counts, which checkDataSteps has already compared.
        QCOMPARE(s->selectValue(QStringLiteral("SELECT \"StringValue\" FROM \"Data\" WHERE "
                                               "\"VarName\" = 'DB_STR_VER'"))
                     .toString(),
                 QStringLiteral("0"));
        // Walks through every table the session lists, so one created by a later step must have
        // the same format as those that were converted.
        for (const QString& table : s->tableNames())
            QCOMPARE(s->tableFormat(table), QStringLiteral("4.00"));
        // The layout kind is left as the script adds it.
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"DocTypes\" WHERE "
                                               "\"LayoutType\" = 1"))
                     .toInt(),
                 0);
        QCOMPARE(s->selectValue(QStringLiteral("SELECT \"Code\" FROM \"DocTypes\" WHERE \"ID\" = "
                                               "11"))
                     .toString(),
                 QStringLiteral("JS"));
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"Envelope\" WHERE \"ID\" "
                                               "LIKE '0308%'"))
                     .toInt(),
                 envelopes);
        // The address memo is made from the old lines.
        QCOMPARE(s->selectValue(QStringLiteral("SELECT \"Address\" FROM \"Recipient\" WHERE "
                                               "\"ID\" = 'R1'"))
                     .toString(),
                 QStringLiteral("1 Main St\r\nPerth  \r\nAustralia"));
        testsupport::TestDatabase fresh;
        auto f = fresh.openSession();
        f->runSchemaScript(companySchemaScript());
        QCOMPARE(testsupport::MissingStructure(*f, *s), QStringList());
    }

    // The step numbers are decimal text with a point in any locale, and one written with a
    // comma by an earlier version is read as the same number.
    void versionNumbersIgnoreTheLocale()
    {
        ZOLVO_UPGRADING(u);
        testsupport::MakeOldDatabase(u.company, QStringLiteral("3.005"));
        // Puts the marker back to 3.003, written with a comma. Read correctly, it leaves 3.004 and
        // 3.005 to run among the 3.x steps.
        u.value(QStringLiteral("UPDATE \"Data\" SET \"StringValue\" = '3,003' WHERE "
                               "\"VarName\" = 'DB_STR_VER'"));
        // German uses a decimal comma, so any number formatted through the default locale would be
        // stored as "3,004". The default is shared by the whole process; the guard restores it
        // even when a failed comparison leaves the test early.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
        QStringList written;
        // Reads the marker after each 3.x step through the upgrade's own session, since another
        // session would be refused at this point. Steps 5 and 6 are passed over by the prefix
        // test.
        u.onStep = [&](const QString& step) {
            if (step.startsWith(QLatin1String("3.")))
                written << u.company.module->dbMainSession()
                               .selectValue(QStringLiteral("SELECT \"StringValue\" FROM \"Data\" "
                                                           "WHERE \"VarName\" = 'DB_STR_VER'"))
                               .toString();
        };
        // The fixture's database has what 3.005 adds: the step may run over it harmlessly.
        u.open();
        QCOMPARE(written, (QStringList{"3.004", "3.005"}));
    }

    // Makes one row per step, so the upgrade is broken off once after each of them, the last
    // included.
    void aFailureAtAnyStepKeepsTheOldDatabase_data()
    {
        QTest::addColumn<QString>("step");
        for (const QString& s : kVersion10Steps)
            QTest::newRow(s.toUtf8().constData()) << s;
    }
    // The error is thrown after the named step has done its work, so there is something to undo in
    // every row. The database must then still be version 10.6 with its old content, and a second
    // open must succeed as if the first had not happened.
    void aFailureAtAnyStepKeepsTheOldDatabase()
    {
        QFETCH(QString, step);
        ZOLVO_UPGRADING(u);
        testsupport::MakeOldDatabase(u.company);
        u.failAt = step;
        QVERIFY_THROWS_EXCEPTION(db::EngineError, u.open());
        QVERIFY(!u.company.prompt.shown.contains(kUpgraded));
        QCOMPARE(u.progress.last(), QStringLiteral("(hidden)"));
        QCOMPARE(u.company.services.pleaseWait.last(), QStringLiteral("(hidden)"));
        const auto v = u.version();
        QCOMPARE(v.Major, 10);
        QCOMPARE(v.Minor, 6);
        // The old database has one document. A receipt left over from ConvertStockMovements would
        // be a second.
        QCOMPARE(u.value(QStringLiteral("SELECT count(*) FROM \"DocMain\"")).toInt(), 1);

        // The next open upgrades it again, every step once.
        u.failAt.clear();
        // Without this the steps of the failed attempt would stand in front of those of the second
        // one and spoil the comparison.
        u.steps.clear();
        u.open();
        QCOMPARE(u.steps, kVersion10Steps);
        u.company.module->CloseDatabase();
        checkDataSteps(u);
    }

    void anotherSessionStopsTheUpgrade()
    {
        ZOLVO_UPGRADING(u);
        testsupport::MakeOldDatabase(u.company);
        {
            // The inner block sets the life of this session. While it is open the upgrade must
            // refuse to start; when the block ends the session closes, and the later open can go
            // ahead.
            auto other = u.company.database.openSession(QStringLiteral("other"));
            try {
                u.open();
                QFAIL("the upgrade ran beside another session");
            } catch (const db::EngineError& e) {
                QCOMPARE(e.message(), kExclusiveUseRefused);
            }
            // The refusal must come before the first step, not part of the way through.
            QVERIFY(u.steps.isEmpty());
        }
        QCOMPARE(u.version().Major, 10);
        // While the upgrade runs, nobody else gets in.
        db::ConnectionParams quick = u.company.database.params();
        // The late session is opened from within the upgrade, which cannot go on until the
        // callback returns. A longer wait for the lock would only delay the test.
        quick.busyTimeoutMs = 200;
        int refused = 0;
        // Tries one more connection in the middle of the upgrade. Only a lock error is counted. If
        // the session gets in, or fails for another reason, refused stays 0 and the comparison
        // below fails.
        u.onStep = [&](const QString& step) {
            if (step != QLatin1String("InitDocSNoCounters"))
                return;
            db::Session late;
            try {
                late.open(quick);
            } catch (const db::EngineError& e) {
                if (e.errorNumber() == db::err::TableLocked)
                    ++refused;
            }
        };
        u.open();
        QCOMPARE(refused, 1);
        u.company.module->CloseDatabase();
        // The upgrade must give up its exclusive hold when it is done, so an ordinary session can
        // open again.
        auto after = u.company.database.openSession(QStringLiteral("after"));
        QVERIFY(after->isOpen());
    }

    // An exception lets the upgrade roll back by itself, but a killed process gets no such chance.
    // This test needs a real second process to show that the database alone keeps the old state
    // and can be upgraded afterwards.
    void killedMidUpgradeStaysUpgradable()
    {
        ZOLVO_UPGRADING(u);
        testsupport::MakeOldDatabase(u.company);
        QProcess* child = testsupport::StartChild(QStringLiteral("stall"), u.company, this);
        QVERIFY(child->waitForStarted());
        QByteArray out;
        QElapsedTimer t;
        t.start();
        // Waits in slices of 200 ms until the marker arrives, 60 seconds have passed or the child
        // has ended by itself. The output is gathered in out because the marker may come in
        // pieces.
        while (!out.contains("STALLED") && t.elapsed() < 60000 &&
               child->state() != QProcess::NotRunning) {
            child->waitForReadyRead(200);
            out += child->readAllStandardOutput();
        }
        QVERIFY2(out.contains("STALLED"), child->readAllStandardError().constData());
        child->kill(); // SIGKILL: no clean-up of any kind
        // The child must be gone before version opens the same database from this process.
        QVERIFY(child->waitForFinished());
        const auto v = u.version();
        QCOMPARE(v.Major, 10);
        u.open();
        u.company.module->CloseDatabase();
        checkDataSteps(u);
    }
};

// The child of killedMidUpgradeStaysUpgradable: upgrades until the last data step and waits
// there to be killed.
int stalledUpgrade()
{
    // Built by hand and not with Upgrading, because it must open the parent's database and not one
    // of its own. The connection parameters come in through the environment variable
    // ZOLVO_CHILD_PARAMS.
    testsupport::TestHome home;
    testsupport::ScriptedPrompt prompt;
    testsupport::ScriptedServices services;
    TdModMain main(settings::InstallationSettings(), home.registryFile(), prompt);
    TdmodMain2 module(main, prompt, services);
    TdmodUgradeDB upgrade(module, prompt, services);
    module.UpgradeDatabase = [&](int major) { upgrade.UpgradeDatabase(major); };
    // An empty answer is enough, since the parent kills this process before the upgrade is
    // finished.
    upgrade.AskCurrCode = [] { return TCurrCodeAnswer{}; };
    // Stops after the sixth of the seven steps. By then nearly all changes have been made, and
    // ConvertStockMovements is still to come.
    upgrade.AfterStep = [](const QString& step) {
        if (step != QLatin1String("MergeMainGroupNames"))
            return;
        std::fputs("STALLED\n", stdout);
        // Output to a pipe is buffered. Without the flush the marker would stay in this process
        // and the parent would wait in vain.
        std::fflush(stdout);
        // Two minutes is longer than the parent's 60 seconds of waiting, so the child is still
        // stalled here when it is killed.
        QThread::sleep(120);
    };
    prompt.answer(ui::Answer::Yes);
    prompt.answer(ui::Answer::Yes);
    services.login(testsupport::kOwnerName, testsupport::kOwnerPassword);
    module.OpenDatabase(testsupport::connectionFor(
        testsupport::TestDatabase::decodeParams(qEnvironmentVariable("ZOLVO_CHILD_PARAMS"))));
    // Reached only if the child was not killed while it slept, or never came to the step; the exit
    // code then reports a failure.
    return 1;
}

// Written out in place of QTEST_MAIN because the role has to be chosen before any test starts. The
// child branch returns without running the tests, or each child would run the whole suite again.
// Both roles need the QApplication, so it is made first.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariable("ZOLVO_CHILD") == QLatin1String("stall"))
        return stalledUpgrade();
    TestUpgrade t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_upgrade.moc"
