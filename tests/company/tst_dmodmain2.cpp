// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The central data module on both engines: version check, login, settings, counters and their
// lock, permissions, audit stamps, saving and report periods.
#include <algorithm>
#include <functional>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QThread>

#include "company/UCredentials.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "tests/support/CompanyFixture.h"

using testsupport::CompanyFixture;

namespace {

// Child process: another computer drawing counter values or holding the counter row.
int runChild(const QString& mode, testsupport::ChildCompany& c)
{
    // The child has its own module, and so its own connection to the company. It talks to the test
    // that started it only through standard output and standard input, and its return value
    // becomes the exit code of the process.
    TdmodMain2& module = *c.module;
    if (mode.startsWith(QLatin1String("draw"))) {
        // The count follows a colon: "draw:150" draws 150 values, while a plain "draw" draws 20,
        // the number that twoProcessesDrawDistinctValues relies on.
        const int draws =
            mode.contains(QLatin1Char(':')) ? mode.section(QLatin1Char(':'), 1).toInt() : 20;
        // One value to a line, since the parent splits the output at line breaks; std::endl also
        // flushes each value at once.
        for (int i = 0; i < draws; ++i)
            std::cout << module.NextCounterValue(QStringLiteral("Shared"), 1) << std::endl;
        return 0;
    }
    if (mode == QLatin1String("add and give up")) {
        // Another computer adds the counter row, holds it past the lock wait, then rolls back.
        db::Session& s = module.dbMainSession();
        // No commit follows, so the row with 77 vanishes when tx goes out of scope. That is why
        // the parent's draw must give its own start value and not 78.
        db::Transaction tx(s);
        s.execute(QStringLiteral("INSERT INTO \"Counter\" (\"CounterName\", \"ID\") VALUES (?, ?)"),
                  {QStringLiteral("Fresh"), 77});
        // Printed only after the INSERT, so a parent that waits for this line knows that the row
        // is already held by the open transaction.
        std::cout << "ready" << std::endl;
        QThread::msleep(7000);
        return 0;
    }
    module.qCounter.open();
    module.qCounter.locate({QStringLiteral("CounterName")}, {QStringLiteral("Held")});
    // The result must stay in a variable: the record is held for as long as lock lives, which is
    // until this function returns.
    auto lock = module.LockRecord(module.qCounter);
    std::cout << "ready" << std::endl;
    std::string line;
    // Blocks until the parent writes a line or closes the pipe, so the parent decides how long the
    // record stays locked.
    std::getline(std::cin, line);
    return 0;
}

} // namespace

// Qt Test runs each private slot as a test, once for each row that the slot of the same name
// ending in _data adds. QVERIFY, QCOMPARE and QFAIL leave the slot at the first failure, so later
// steps may rely on the earlier ones. Tests that need a company build their own fixture and share
// no rows or counters.
class TestDmodMain2 : public QObject {
    Q_OBJECT

private slots:
    void opensAndReadsTheCompany_data()
    {
        // The two words vary separately: "usa" and "Canada" share "Estimate", but only "usa"
        // spells the other word "Check". A country that is neither of them gets "Quote" and
        // "Cheque".
        QTest::addColumn<QString>("basedIn");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("cheque");
        QTest::newRow("usa") << "usa"
                             << "Estimate"
                             << "Check";
        QTest::newRow("Canada") << "Canada"
                                << "Estimate"
                                << "Cheque";
        QTest::newRow("other") << "New Zealand"
                               << "Quote"
                               << "Cheque";
    }
    void opensAndReadsTheCompany()
    {
        QFETCH(QString, basedIn);
        QFETCH(QString, quote);
        QFETCH(QString, cheque);
        ZOLVO_COMPANY_FIXTURE(f);
        // Changed before the module opens, because the regional words compared below are those in
        // place once opening is done.
        f.database.openSession()->execute("UPDATE \"Company\" SET \"BasedIn\" = ?", {basedIn});
        f.openAsOwner();
        QCOMPARE(f.module->CurrentCompany.CompanyName, QStringLiteral("Test Co"));
        QCOMPARE(f.module->CurrentCompany.TaxTypeID, 1);
        QCOMPARE(f.module->RegionalTerms.QuoteWord, quote);
        QCOMPARE(f.module->RegionalTerms.ChequeWord, cheque);
        // Changes are held back for a later save on the Postgres engine only; on the other engine
        // the flag must be off after opening.
        QCOMPARE(f.module->CachedUpdates, testsupport::backend() == testsupport::Backend::Postgres);
        QVERIFY(f.services.pleaseWait.contains("Connecting To Database ..."));
        // The end of the report period is the last millisecond of its day, so that entries made at
        // any time on that day still fall within it.
        QCOMPARE(f.module->ReportCriteria.EndDate.time(), QTime(23, 59, 59, 999));
        f.module->CloseDatabase();
        QVERIFY(!f.module->IsConnected());
    }

    void versionMatrix_data()
    {
        QTest::addColumn<QString>("setup");
        // The answers are given in the order in which the questions come. In the last column, -1
        // means that the upgrade must not be called at all.
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("upgradedFrom");
        QTest::newRow("13.0") << "13.0" << QStringList{} << true << QStringList{} << -1;
        // A higher minor number alone is enough to refuse the database, and no question is asked.
        QTest::newRow("13.1") << "13.1" << QStringList{} << false
                              << QStringList{"Cannot Open, database is of a higher version"} << -1;
        QTest::newRow("14.0") << "14.0" << QStringList{} << false
                              << QStringList{"Cannot Open, database is of a higher version"} << -1;
        // "v6" stores the setting DB_STR_VER as "6", which the check takes for version 10, as the
        // value passed to the upgrade in the next row shows.
        QTest::newRow("version 10, upgrade declined")
            << "v6" << QStringList{"No"} << false
            << QStringList{"Database is of a lower version. Do you wish to upgrade your database."}
            << -1;
        // Both questions need a Yes. The third text only reports the result and uses up no answer.
        QTest::newRow("version 10, upgraded")
            << "v6" << QStringList{"Yes", "Yes"} << true
            << QStringList{"Database is of a lower version. Do you wish to upgrade your database.",
                           "If you have not done so, you should backup your database first and "
                           "ensure that no one else on a network has this database open. Once "
                           "upgraded, it cannot be opened by your earlier version. Continue with "
                           "the upgrade",
                           "Database Successfully Upgraded"}
            << 10;
        // The list of messages is empty because versionMatrix does not compare messages for this
        // row. The upgrade is called with 0 here.
        QTest::newRow("oldest kind")
            << "v3.00" << QStringList{"Yes", "Yes"} << true << QStringList{} << 0;
        QTest::newRow("setting 5")
            << "v5" << QStringList{} << false
            << QStringList{"Database is not the correct version. Cannot Upgrade"} << -1;
        QTest::newRow("no type table")
            << "nodoctypes" << QStringList{} << false
            << QStringList{"Could not find Data.DAT & DocTypes.DAT. Database does not contain "
                           "valid Zolvo or is incomplete"}
            << -1;
        // The version table stays in place in this row, so the version passes and it is the
        // missing "User" table that stops the opening.
        QTest::newRow("no user table")
            << "nouser" << QStringList{} << false
            << QStringList{"Some essential data files were not found in the database"} << -1;
    }
    void versionMatrix()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, answers);
        QFETCH(bool, opens);
        QFETCH(QStringList, messages);
        QFETCH(int, upgradedFrom);
        ZOLVO_COMPANY_FIXTURE(f);
        {
            auto s = f.database.openSession();
            if (setup == "13.1")
                s->setUserVersion("ZolvoDBInfo", {13, 1});
            else if (setup == "14.0")
                s->setUserVersion("ZolvoDBInfo", {14, 0});
            else if (setup == "nouser")
                s->dropTable("User");
            else if (setup != "13.0") {
                // Without this table the version has to be worked out from older signs: the
                // "DocTypes" table, the format of "Data" or the DB_STR_VER setting. The order of
                // the branches matters, as "v3.00" would otherwise be stored as the setting
                // "3.00"; of "v6", mid(1) leaves "6".
                s->dropTable("ZolvoDBInfo");
                if (setup == "nodoctypes")
                    s->dropTable("DocTypes");
                else if (setup == "v3.00")
                    s->setTableFormat("Data", "3.00");
                else
                    s->execute("INSERT INTO \"Data\" (\"VarName\", \"StringValue\") VALUES "
                               "('DB_STR_VER', ?)",
                               {setup.mid(1)});
            }
        }
        int upgraded = -1;
        // Takes the place of the real upgrade and only notes the version it was called with, so
        // the tables are not converted in this test.
        f.module->UpgradeDatabase = [&](int major) { upgraded = major; };
        // Questions come up in the middle of OpenDatabase, so the answers have to be queued
        // beforehand.
        for (const QString& a : answers)
            f.prompt.answer(a == "Yes" ? ui::Answer::Yes : ui::Answer::No);
        f.services.login(testsupport::kOwnerName, testsupport::kOwnerPassword);
        bool opened = false;
        try {
            // If this throws, opened keeps its false. The comparison after the block therefore
            // covers a plain refusal and an exception alike.
            opened = f.module->OpenDatabase(f.connection());
        } catch (const db::EngineError& e) {
            // A version that cannot be read ends the check; the others refuse the database.
            const bool unreadable =
                !messages.isEmpty() && (messages.back().contains("correct version") ||
                                        messages.back().contains("Data.DAT"));
            // Which text is due follows from the last expected message. "setting 5" ends with
            // "correct version" and gets the first text; "no user table" matches neither phrase
            // and gets the second.
            const QString expected =
                unreadable
                    ? QStringLiteral("Not an valid database. Cannot open")
                    : QStringLiteral("Cannot open. Specified database is invalid or incomplete");
            QCOMPARE(e.message(), expected);
        }
        QCOMPARE(opened, opens);
        if (setup != "v3.00")
            QCOMPARE(f.prompt.shown, messages);
        QCOMPARE(upgraded, upgradedFrom);
        // A refused database must not leave a connection open behind it.
        QCOMPARE(f.module->IsConnected(), opens);
    }

    void login_data()
    {
        QTest::addColumn<QStringList>("tries"); // user/password, or "cancel"
        QTest::addColumn<bool>("loggedIn");
        // The numbers of the tries as the login prompt received them. Three wrong tries end the
        // login, so a list never goes beyond 3.
        QTest::addColumn<QList<int>>("attempts");
        QTest::newRow("any letter case of the name")
            << QStringList{"admin/Owner's Secret"} << true << QList<int>{1};
        QTest::newRow("password case matters")
            << QStringList{"Admin/owner's secret", "Admin/OWNER'S SECRET", "nobody/x"} << false
            << QList<int>{1, 2, 3};
        QTest::newRow("third try") << QStringList{"x/y", "Admin/no", "ADMIN/Owner's Secret"} << true
                                   << QList<int>{1, 2, 3};
        // The cancelled prompt counts as try 2, and no third one follows it.
        QTest::newRow("cancel ends at once")
            << QStringList{"Admin/no", "cancel"} << false << QList<int>{1, 2};
    }
    void login()
    {
        QFETCH(QStringList, tries);
        QFETCH(bool, loggedIn);
        QFETCH(QList<int>, attempts);
        ZOLVO_COMPANY_FIXTURE(f);
        // Each try is queued for one prompt. Only the first slash divides name from password:
        // "Admin/no" gives "Admin" and "no", and further slashes would stay in the password.
        for (const QString& t : tries) {
            if (t == "cancel")
                f.services.cancelLogin();
            else
                f.services.login(t.section('/', 0, 0), t.section('/', 1));
        }
        try {
            f.module->OpenDatabase(f.connection());
            // Reached only if the opening succeeded, so a row that expects a refusal fails here.
            QVERIFY(loggedIn);
            // The name is the one stored in the table, even where "admin" or "ADMIN" was typed.
            QCOMPARE(f.module->CurrentUser.UserName, QStringLiteral("Admin"));
            // The password must not stay in memory with the current user once the login is done.
            QVERIFY(f.module->CurrentUser.Password.isEmpty());
        } catch (const db::EngineError& e) {
            QVERIFY(!loggedIn);
            QCOMPARE(e.message(),
                     QStringLiteral("Unable to logon to database. Invalid user name or password"));
            QVERIFY(!f.module->IsConnected());
        }
        // Stands after the try block so that it checks successful and refused logins alike.
        QCOMPARE(f.services.attempts, attempts);
    }

    // Three failed tries take as long whether the name exists or not, so the time of the answer
    // tells no one which user names there are; nor does a plain password of an earlier version.
    void loginTakesAsLongForAnUnknownName()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.database.openSession()->execute(
            "INSERT INTO \"User\" (\"UserName\", \"Password\") VALUES ('Old', 'OldPlain')");
        // Queues three wrong tries and gives the nanoseconds until OpenDatabase refuses. The queue
        // is used up by each call, so the function can be called again and again.
        const auto failedLogin = [&](const QString& user) {
            for (int t = 0; t < 3; ++t)
                f.services.login(user, QStringLiteral("wrong"));
            QElapsedTimer timer;
            timer.start();
            try {
                f.module->OpenDatabase(f.connection());
                // QFAIL would not compile here, as it contains a return without a value and this
                // lambda returns a double. qFail marks the test as failed and goes on.
                QTest::qFail("logged in with a wrong password", __FILE__, __LINE__);
            } catch (const db::EngineError&) {
            }
            return double(timer.nsecsElapsed());
        };
        // Taken in turns, the fastest of each: other work on the computer weighs on all alike.
        const QStringList users = {testsupport::kOwnerName, QStringLiteral("nobody"),
                                   QStringLiteral("Old")};
        // Starts at the largest double so that the first time measured replaces it. Entry 0, the
        // existing name, becomes the yardstick: if it takes 400 ms, each of the other two must
        // take more than 100 ms.
        std::vector<double> fastest(std::size_t(users.size()), std::numeric_limits<double>::max());
        for (int run = 0; run < 4; ++run)
            for (int u = 0; u < users.size(); ++u)
                fastest[u] = std::min(fastest[u], failedLogin(users[u]));
        // Without the check a missing name answers thousands of times faster.
        for (int u = 1; u < users.size(); ++u)
            QVERIFY2(fastest[u] > 0.25 * fastest[0],
                     qPrintable(QStringLiteral("%1: %2 ms, wrong password %3 ms")
                                    .arg(users[u])
                                    .arg(fastest[u] / 1e6)
                                    .arg(fastest[0] / 1e6)));
    }

    void plainPasswordIsReplacedByItsHashOnce()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        auto s = f.database.openSession();
        // Puts a plain password in the column, as an earlier version would have left it.
        s->execute("UPDATE \"User\" SET \"Password\" = 'OldPlain'");
        f.services.login("admin", "oldplain"); // not the same letters: refused
        f.services.login("admin", "OldPlain");
        f.module->OpenDatabase(f.connection());
        // Read through the separate session, so this is what was really stored and not what the
        // module holds in memory.
        const QString stored = s->selectValue("SELECT \"Password\" FROM \"User\"").toString();
        QVERIFY(credentials::IsPasswordHash(stored));
        // The hash must belong to the password that was accepted, or the user could not log in the
        // next time.
        QCOMPARE(credentials::CheckPassword(stored, "OldPlain"), credentials::PasswordMatch::Yes);
    }

    void settingsAcrossTwoSessions()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        auto other = f.otherModule();
        auto s = f.database.openSession();
        // Counts through a third session, so that only rows visible to other connections are
        // counted.
        const auto rows = [&] { return s->selectValue("SELECT count(*) FROM \"Data\"").toInt(); };
        const int before = rows();
        // The default is only handed back, not stored: the row count after the read is unchanged.
        QCOMPARE(f.module->ReadSetting("Missing", "dflt"), QStringLiteral("dflt"));
        QCOMPARE(rows(), before);
        f.module->WriteSetting("Missing", "one");
        // The other module asked for nothing before this, and must see the first module's value
        // straight away.
        QCOMPARE(other->ReadSetting("Missing", "dflt"), QStringLiteral("one"));
        // Values, unlike names, are cut and not refused: only the first 30 characters are kept,
        // which end in the middle of "thirty".
        other->WriteSetting("Missing", "two that is far longer than thirty characters");
        QCOMPARE(f.module->ReadSetting("Missing", "dflt"),
                 QStringLiteral("two that is far longer than th"));
        // Two writes from two sessions make one row, since the second write changes the row that
        // the first one added.
        QCOMPARE(rows(), before + 1);
        // The same name in another letter case is another setting, so its own default comes back.
        QCOMPARE(f.module->ReadSetting("missing", "case matters"), QStringLiteral("case matters"));
    }

    void countersAcrossTwoSessions()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        auto other = f.otherModule();
        // The first draw creates the counter and returns the start value itself, not the one after
        // it.
        QCOMPARE(f.module->NextCounterValue("Jobs", 500), 500);
        QCOMPARE(other->ReadCounter("Jobs", -1), 500);
        // Once the counter exists the start value no longer counts. The row holds the last value
        // drawn, so 500 is followed by 501 here and by 502 in the first module.
        QCOMPARE(other->NextCounterValue("Jobs", 500), 501);
        QCOMPARE(f.module->NextCounterValue("Jobs", 500), 502);
        // Sets the last value used, not the next one: after 10 the next draw gives 11, even though
        // that is lower than earlier draws.
        f.module->WriteCounter("Jobs", 10);
        QCOMPARE(other->NextCounterValue("Jobs", 500), 11);
        QCOMPARE(f.module->ReadCounter("Nothing", 7), 7);
    }

    // A name as long as its column works; one longer is refused by every operation, so that
    // nothing is stored under a cut name that its full name never finds again.
    void namesLongerThanTheirColumn()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        auto s = f.database.openSession();
        const auto rows = [&](const char* table) {
            return s->selectValue(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
        };
        // Exactly 15 characters, the longest setting name that is allowed; the counter name below
        // has exactly its 20.
        const QString setting(15, QLatin1Char('S'));
        f.module->WriteSetting(setting, "kept");
        QCOMPARE(f.module->ReadSetting(setting, "dflt"), QStringLiteral("kept"));
        const QString counter(20, QLatin1Char('C'));
        QCOMPARE(f.module->NextCounterValue(counter, 1), 1);
        QCOMPARE(f.module->NextCounterValue(counter, 1), 2);
        QCOMPARE(f.module->ReadCounter(counter, -1), 2);

        // Counted after the names that fit have been stored, so that any row added by a refused
        // call shows up as a difference.
        const int settings = rows("Data");
        const int counters = rows("Counter");
        // Cut back to its column, this name would be exactly the one stored above, and a write
        // would replace "kept" with "cut". The longer counter name is built the same way.
        const QString longSetting = setting + QLatin1Char('X');
        const QString longCounter = counter + QStringLiteral("XXXX");
        const QString settingMessage =
            QStringLiteral("The setting name \"%1\" is longer than the 15 characters that a "
                           "setting name can hold")
                .arg(longSetting);
        const QString counterMessage =
            QStringLiteral("The counter name \"%1\" is longer than the 20 characters that a "
                           "counter name can hold")
                .arg(longCounter);
        // Each entry pairs a call with the message it must raise. The lambdas hold references to
        // local variables, which is sound because they run within this function.
        const std::pair<std::function<void()>, QString> refused[] = {
            {[&] { f.module->WriteSetting(longSetting, "cut"); }, settingMessage},
            {[&] { f.module->ReadSetting(longSetting, "dflt"); }, settingMessage},
            {[&] { f.module->NextCounterValue(longCounter, 1); }, counterMessage},
            {[&] { f.module->WriteCounter(longCounter, 5); }, counterMessage},
            {[&] { f.module->ReadCounter(longCounter, -1); }, counterMessage}};
        for (const auto& [operation, message] : refused) {
            try {
                operation();
                // Reached only if the call came back without an exception. QFAIL does not throw,
                // so the catch below cannot swallow the failure.
                QFAIL(qPrintable(QStringLiteral("taken: ") + message));
            } catch (const db::EngineError& e) {
                QCOMPARE(e.message(), message);
            }
        }
        QCOMPARE(rows("Data"), settings);
        QCOMPARE(rows("Counter"), counters);
        // The row counts alone would miss a write that landed on an existing row under a cut name,
        // so the old values are checked too.
        QCOMPARE(f.module->ReadSetting(setting, "dflt"), QStringLiteral("kept"));
        QCOMPARE(f.module->ReadCounter(counter, -1), 2);
    }

    void twoProcessesDrawDistinctValues()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        // Started before the loop below, so that both processes can draw from the same counter at
        // the same time.
        QProcess* child = testsupport::StartChild("draw", f, this);
        QList<int> mine;
        for (int i = 0; i < 20; ++i)
            mine << f.module->NextCounterValue("Shared", 1);
        QVERIFY(child->waitForFinished(60000));
        QCOMPARE(child->exitCode(), 0);
        // A set drops repeats, so a value drawn by both processes makes it smaller than the 20 +
        // 20 expected.
        QSet<int> all(mine.begin(), mine.end());
        // The output ends with a line break, so the split leaves an empty last piece; toInt would
        // turn it into a 0 that nobody drew.
        for (const QByteArray& line : child->readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                all.insert(line.trimmed().toInt());
        QCOMPARE(all.size(), 40);
        // Together with the size this proves that the values are exactly 1 to 40, with no gap.
        for (int v = 1; v <= 40; ++v)
            QVERIFY2(all.contains(v), qPrintable(QString::number(v)));
    }

    // Document numbering: every process waits its turn and no draw is lost or repeated.
    void manyProcessesDrawGapFreeNumbers_data()
    {
        // The test process draws as well and is not counted here: one child with 400 draws makes
        // 800 values, three with 150 make 600.
        QTest::addColumn<int>("children");
        QTest::addColumn<int>("draws");
        QTest::newRow("two processes") << 1 << 400;
        QTest::newRow("four processes") << 3 << 150;
    }
    void manyProcessesDrawGapFreeNumbers()
    {
        QFETCH(int, children);
        QFETCH(int, draws);
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        std::vector<QProcess*> others;
        for (int i = 0; i < children; ++i)
            others.push_back(
                testsupport::StartChild(QStringLiteral("draw:%1").arg(draws), f, this));
        // A list and not a set, so that repeated values are kept and show up in the final check.
        QList<int> all;
        for (int i = 0; i < draws; ++i)
            all << f.module->NextCounterValue("Shared", 1);
        for (QProcess* child : others) {
            QVERIFY(child->waitForFinished(300000));
            // Shows what the child wrote to its error output, which is otherwise lost to whoever
            // reads the test result.
            QVERIFY2(child->exitCode() == 0, child->readAllStandardError().constData());
            for (const QByteArray& line : child->readAllStandardOutput().split('\n'))
                if (!line.trimmed().isEmpty())
                    all << line.trimmed().toInt();
        }
        // The values arrive grouped by process. Once sorted, place i must hold i + 1: 1, 2, 2, 4
        // fails at the second 2, and 1, 2, 4 fails at the 4.
        std::sort(all.begin(), all.end());
        QCOMPARE(all.size(), (children + 1) * draws);
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(all[i], i + 1);
    }

    void drawWaitsOutAnotherComputerAddingTheCounter()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        QProcess* child = testsupport::StartChild("add and give up", f, this);
        // Waits for the child's "ready"; a draw made earlier could add the row first and would not
        // have to wait.
        QVERIFY(child->waitForReadyRead(30000));
        // The row with 77 was never committed, so after the wait the counter counts as new and
        // starts at 500.
        QCOMPARE(f.module->NextCounterValue("Fresh", 500), 500);
        // The wait must not leave the counter's dataset in the middle of an edit or insert, or the
        // next draw would begin in the wrong state.
        QCOMPARE(f.module->qCounter.state(), db::DatasetState::Browse);
        QVERIFY(
            f.services.pleaseWait.contains("Waiting for another user's change. Please Wait ..."));
        // The notice has to be taken down again once the draw is through.
        QCOMPARE(f.services.pleaseWait.last(), QStringLiteral("(hidden)"));
        QCOMPARE(f.module->NextCounterValue("Fresh", 500), 501);
        QVERIFY(child->waitForFinished(30000));
    }

    void lockedCounterRowStopsWithTheLockMessage()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        // Stored before the child starts, because the child looks this row up in order to lock it.
        f.module->WriteCounter("Held", 5);
        QProcess* child = testsupport::StartChild("hold", f, this);
        // The child prints its line only once it has the lock, so the draw below is certain to
        // meet a locked row.
        QVERIFY(child->waitForReadyRead(30000));
        try {
            f.module->NextCounterValue("Held", 1);
            QFAIL("two sessions held the counter row");
        } catch (const db::EngineError& e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot get a record lock on table : qCounter"));
        }
        QCOMPARE(f.module->qCounter.state(), db::DatasetState::Browse);
        // Ends the child's getline; the child then returns and lets go of the record.
        child->write("done\n");
        // The lock lasts until the child has left its function, so the next draw waits for the end
        // of the process.
        QVERIFY(child->waitForFinished(30000));
        // The refused draw used up no value: the counter still holds 5 and the next draw gives 6.
        QCOMPARE(f.module->ReadCounter("Held", 0), 5);
        QCOMPARE(f.module->NextCounterValue("Held", 1), 6);
    }

    // A damaged table asks whether to repair it; No passes the damage on, Yes tries the repair
    // and reports damage that a repair cannot mend. Either way the table stays closed.
    void openTableWithRepairOnADamagedFile_data()
    {
        QTest::addColumn<bool>("repair");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void openTableWithRepairOnADamagedFile()
    {
        QFETCH(bool, repair);
        if (testsupport::backend() != testsupport::Backend::Sqlite)
            QSKIP("the server keeps its own files");
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        db::Session& s = f.module->dbMainSession();
        // A table of its own takes the damage, so that login, settings and counters still work
        // when the database is opened again.
        s.runSchemaScript(QStringLiteral(
            "CREATE TABLE \"Scratch\" (\"ID\" INTEGER, \"Notes\" MEMO, PRIMARY KEY (\"ID\"));"));
        {
            db::Transaction tx(s);
            // 300 rows of 300 characters make 90,000 characters, about 22 pages of 4096 bytes.
            // That is more than the nine pages overwritten below.
            for (int i = 0; i < 300; ++i)
                s.execute(QStringLiteral("INSERT INTO \"Scratch\" VALUES (?, ?)"),
                          {i, QString(300, QLatin1Char('x'))});
            tx.commit();
        }
        // The engine must have let go of the file before its pages are overwritten from outside;
        // pages it still held could hide the damage or be written over it.
        f.module->CloseDatabase();
        // The rows just added fill the last pages of the file: damage those only.
        QFile file(f.database.params().folder + "/" + db::kLocalDatabaseFile);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Nine pages from the end: in a file of 100 pages, those with the indexes 99 down to 91.
        for (qint64 page = file.size() / 4096 - 1; page > file.size() / 4096 - 10; --page) {
            // Leaves the first eight bytes of the page as they are and spoils the 600 after them.
            file.seek(page * 4096 + 8);
            file.write(QByteArray(600, '\x5a'));
        }
        // Brings the written bytes to the file before the engine opens it again.
        file.close();
        f.openAsOwner();

        db::Table table(f.module->dbMainSession());
        table.setTableName(QStringLiteral("Scratch"));
        f.prompt.answer(repair ? ui::Answer::Yes : ui::Answer::No);
        try {
            f.module->OpenTableWithRepair(table);
            QFAIL("a damaged table opened");
        } catch (const db::EngineError& e) {
            // Both answers must end in an error that still carries a damage number, so that
            // callers can tell it from other failures.
            QVERIFY2(db::isCorruption(e.errorNumber()), qPrintable(e.message()));
            if (repair)
                QCOMPARE(e.message(),
                         QStringLiteral("Table Scratch is damaged and cannot be repaired"));
        }
        // Compares the whole list, so a second question after a failed repair would fail the test
        // as well.
        QCOMPARE(f.prompt.asked, QStringList{"Cannot open. Table : Scratch is corrupt. Do you want "
                                             "to attempt to repair this table ?"});
        QVERIFY(!table.isActive());
        // The rest of the database still works.
        QCOMPARE(f.module->NextCounterValue("After", 1), 1);
    }

    // On the server a table is opened as it is; what is not damage passes on without a
    // question.
    void openTableWithRepairAsksOnlyForDamage()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        db::Table sound(f.module->dbMainSession());
        sound.setTableName(QStringLiteral("Counter"));
        // A sound table opens without a question; the empty list of questions checked at the end
        // covers this call and the failing one.
        f.module->OpenTableWithRepair(sound);
        QVERIFY(sound.isActive());
        db::Table missing(f.module->dbMainSession());
        missing.setTableName(QStringLiteral("NoSuchTable"));
        try {
            f.module->OpenTableWithRepair(missing);
            QFAIL("a missing table opened");
        } catch (const db::EngineError& e) {
            // The engine's own error number must come through unchanged.
            QCOMPARE(e.errorNumber(), db::err::TableNotFound);
        }
        QVERIFY(f.prompt.asked.isEmpty());
    }

    void saveMessages()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        // Switched on by hand because opening sets it on one engine only. With it, both engines
        // hold changes back until SaveDataSet, which is where the messages under test arise.
        f.module->CachedUpdates = true;
        db::Query a(f.module->dbMainSession());
        a.setObjectName("qUnits");
        a.setSql("SELECT * FROM \"Currency\"");
        f.module->OpenDataSet(a);
        QVERIFY(a.cachedUpdates());
        a.append();
        a.setValue("Code", "AUD");
        a.post();
        f.module->SaveDataSet(a, true, true);
        // The dataset must go on holding changes back after a save, or the next post would go
        // straight to the table.
        QVERIFY(a.cachedUpdates());

        auto other = f.otherModule();
        // Changes the row after the query has read it, which makes the query's copy out of date.
        other->dbMainSession().execute("UPDATE \"Currency\" SET \"Symbol\" = '$'");
        a.edit();
        // The other user changed "Symbol" and this edit changes "Code". The save is refused even
        // though the two columns differ.
        a.setValue("Code", "NZD");
        a.post();
        try {
            f.module->SaveDataSet(a, true, true);
            QFAIL("saved over another user's change");
        } catch (const db::EngineError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Cannot Save. Record was changed or deleted by "
                                    "another network user. Click Cancel to view changes"));
        }
        // A refused save keeps the pending edit, so the user loses nothing until the changes are
        // cancelled.
        QCOMPARE(a.value("Code").toString(), QStringLiteral("NZD"));
        // Drops the pending edit, so that nothing of the first conflict is left when the second
        // case begins.
        a.cancelUpdates();
        db::Query settings(f.module->dbMainSession());
        settings.setSql("SELECT * FROM \"Data\"");
        f.module->OpenDataSet(settings);
        // Added after the query was opened, so its rows do not include this key and the clash
        // comes to light only at the save.
        other->WriteSetting("Taken", "x");
        settings.append();
        settings.setValue("VarName", "Taken");
        settings.post();
        try {
            f.module->SaveDataSet(settings, false, false);
            QFAIL("a duplicate key was saved");
        } catch (const db::EngineError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Cannot Save. This ID or key field already exists. "
                                    "Edit the ID or Key or click Cancel"));
        }
        // A number without a text of its own still gives a message, with the number in it for
        // whoever has to look into it.
        QCOMPARE(SaveErrorMessage(4242),
                 QStringLiteral("Unknown or unexpected database engine error # 4242"));
    }

    void auditStamps()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        db::Query& u = f.module->qUsers;
        f.module->OpenDataSet(u);
        u.append();
        u.setValue("UserName", "Clerk");
        // Called while the new row is still being filled in and before the post, since it sets
        // fields of that row. With false the levels differ by area: 0 for users, 50 for inventory
        // cost, 30 for invoices.
        f.module->SetNewUserPermissions(false);
        QCOMPARE(u.value("PidUsers").toInt(), 0);
        QCOMPARE(u.value("PidInventoryCost").toInt(), 50);
        QCOMPARE(u.value("PidInvoices").toInt(), 30);
        QCOMPARE(u.value("Administrator").toBool(), false);
        u.post();
        // The stamp comes from the logged-in user at the post; the test sets no such field itself.
        QCOMPARE(u.value("CreatedBy").toString(), QStringLiteral("Admin"));
        QVERIFY(u.value("Created").toDateTime().isValid());
        u.edit();
        u.setValue("CreatedBy", "Someone");
        u.setValue("FirstName", "Changed");
        u.post();
        // The creation stamp is made for new rows only. On an edit the value set by hand stays,
        // and just the stamp of the last edit is filled in.
        QCOMPARE(u.value("CreatedBy").toString(), QStringLiteral("Someone"));
        QCOMPARE(u.value("LastEditedBy").toString(), QStringLiteral("Admin"));
    }

    void permissionLevels_data()
    {
        // A QVariant column, so that a null can be told from a stored 0: null gives full access
        // and 0 gives none.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("level");
        QTest::newRow("null") << QVariant() << int(dpmFull);
        QTest::newRow("50") << QVariant(50) << int(dpmFull);
        // Only 0, 10, 20, 30 and 40 restrict anything here. A value between or above them, such as
        // 15 or 60, gives full access and is not rounded to a neighbour.
        QTest::newRow("15") << QVariant(15) << int(dpmFull);
        QTest::newRow("60") << QVariant(60) << int(dpmFull);
        QTest::newRow("0") << QVariant(0) << int(dpmNoAccess);
        QTest::newRow("10") << QVariant(10) << int(dpmReadOnly);
        QTest::newRow("20") << QVariant(20) << int(dpmAdd);
        QTest::newRow("30") << QVariant(30) << int(dpmUpdate);
        QTest::newRow("40") << QVariant(40) << int(dpmChange);
    }
    void permissionLevels()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, level);
        QCOMPARE(int(PermissionLevel(stored)), level);
        QCOMPARE(TdmodMain2::PermissionName(dpmUpdate), QStringLiteral("Add & Edit Only"));
    }

    void periodRanges_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        const QDateTime mon(QDate(2024, 3, 4), QTime(10, 30));
        const QDateTime sun(QDate(2024, 3, 10), QTime(8, 0));
        // Whole periods run from midnight to the last millisecond of the last day; s and e build
        // these two ends.
        const auto s = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); };
        const auto e = [](int y, int m, int d) {
            return QDateTime(QDate(y, m, d), QTime(23, 59, 59, 999));
        };
        // Periods 0 and 1 are not widened to the whole day: start and end are both the very moment
        // given, or the same time one day earlier.
        QTest::newRow("day keeps the time") << 0 << mon << mon << mon;
        QTest::newRow("day before") << 1 << mon << mon.addDays(-1) << mon.addDays(-1);
        // Weeks begin on Monday, so Sunday 10 March closes the week that began on the 4th and does
        // not open a new one.
        QTest::newRow("this week from Sunday") << 2 << sun << s(2024, 3, 4) << e(2024, 3, 10);
        // The week before 4 March 2024 starts in February and, because of the leap day, begins on
        // the 26th.
        QTest::newRow("last week from Monday") << 3 << mon << s(2024, 2, 26) << e(2024, 3, 3);
        // The empty QTime becomes midnight when it is joined to a valid date.
        QTest::newRow("this month, leap")
            << 4 << QDateTime(QDate(2024, 2, 15), QTime()) << s(2024, 2, 1) << e(2024, 2, 29);
        // The month before January is December of the year before, so the year has to change too.
        QTest::newRow("last month over the year")
            << 5 << QDateTime(QDate(2024, 1, 20), QTime()) << s(2023, 12, 1) << e(2023, 12, 31);
        QTest::newRow("this year") << 6 << mon << s(2024, 1, 1) << e(2024, 12, 31);
        QTest::newRow("last year") << 7 << mon << s(2023, 1, 1) << e(2023, 12, 31);
    }
    void periodRanges()
    {
        QFETCH(int, period);
        QFETCH(QDateTime, at);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        const auto [a, b] = TdmodMain2::PeriodRange(period, at);
        QCOMPARE(a, start);
        QCOMPARE(b, end);
        // 8 is the first number after the last known period and must be refused, not given some
        // default range.
        QVERIFY_THROWS_EXCEPTION(db::EngineError, TdmodMain2::PeriodRange(8, at));
    }

    void remoteSettingsWithinLimits_data()
    {
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("wantTimeout");
        QTest::addColumn<int>("wantInterval");
        QTest::addColumn<int>("wantCompression");
        // A value out of range is replaced by the default and not moved to the nearest limit: 7201
        // seconds becomes 300, not 7200. The limits themselves still pass, as 30 and 7200 for the
        // timeout and 0 and 9 for the compression show.
        QTest::newRow("599") << 30 << 599 << 9 << 30 << 599 << 9;
        QTest::newRow("600") << 7200 << 600 << 0 << 7200 << 600 << 0;
        QTest::newRow("601") << 7201 << 601 << 10 << 300 << 60 << 0;
        QTest::newRow("5") << -1 << 5 << -1 << 300 << 60 << 0;
    }
    void remoteSettingsWithinLimits()
    {
        QFETCH(int, timeout);
        QFETCH(int, interval);
        QFETCH(int, compression);
        TDbase c;
        c.IsRemote = true;
        c.Timeout = timeout;
        c.PingInterval = interval;
        c.Compression = compression;
        c.EnablePing = false;
        const TRemoteSettings r = EffectiveRemoteSettings(c);
        // QTEST compares with the named column of the current row, so the wanted values need no
        // QFETCH.
        QTEST(r.Timeout, "wantTimeout");
        QTEST(r.PingInterval, "wantInterval");
        QTEST(r.Compression, "wantCompression");
        QCOMPARE(r.EnablePing, false);
    }

    void recordIdentifiers()
    {
        const QString id = NewRecordID();
        // Six characters of date and six more after them.
        QCOMPARE(id.size(), 12);
        QCOMPARE(id.left(6), QDate::currentDate().toString("yyMMdd"));
        // Month and day are padded to two digits, so the prefix keeps its length and sorts by date
        // within a century.
        QCOMPARE(DatePrefix(QDate(2023, 3, 5)), QStringLiteral("230305"));
        QCOMPARE(RandomChars(0), QString());
        QHash<QChar, int> counts;
        // 36 possible characters in 36,000 draws make about 1,000 of each.
        const QString many = RandomChars(36000);
        for (QChar c : many)
            ++counts[c];
        QCOMPARE(counts.size(), 36);
        // Chance alone moves a count by about 31 (the standard deviation), so a limit of 200
        // either way is more than six times that. It is hardly ever hit by luck, yet a character
        // that is clearly favoured fails.
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            QVERIFY2(it.value() > 800 && it.value() < 1200, qPrintable(QString(it.key())));
    }

    void helpers()
    {
        // Each of the two characters of "\r\n" becomes a space of its own, so the text keeps its
        // length.
        QCOMPARE(TdmodMain2::LineBreaksToSpaces("a\r\nb\nc"), QStringLiteral("a  b c"));
    }
};

int main(int argc, char** argv)
{
    // Must exist before any QProcess is started or waited for.
    QCoreApplication app(argc, argv);
    // Comes before the tests: a process started as a child does its task and leaves with that
    // code. Without this return it would run the whole test class itself and start children of its
    // own.
    if (const auto code = testsupport::ChildMain(runChild))
        return *code;
    TestDmodMain2 t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_dmodmain2.moc"
