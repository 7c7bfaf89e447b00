// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Sessions on both engines: schema scripts, values, keys, transactions, locks and upkeep.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "platform/db/Backend.h"
#include "platform/db/Currency.h"
#include "platform/db/EngineError.h"
#include "platform/db/Session.h"
#include "tests/support/TestDatabase.h"

using db::Currency;
using db::EngineError;
using db::Params;

namespace {

// Shared schema for the tests. Three details carry expected numbers: LAST AUTOINC 1 makes the
// first generated "User" ID 2, "Company" is keyed by a "RecordID" that it never declares as a
// column, and only "Amount" and "Flag" in "Sample" have defaults. IF NOT EXISTS lets the script
// run again on the same database. Changing a size, a default or the counter here breaks assertions
// further down.
const char* kAllTypes = R"(
CREATE TABLE IF NOT EXISTS "Sample" (
  "ID" VARCHAR(12),
  "Code" CHAR(4),
  "Small" SMALLINT,
  "Whole" INTEGER,
  "Ratio" FLOAT,
  "Amount" MONEY DEFAULT 1.25,
  "Flag" BOOLEAN DEFAULT FALSE,
  "Day" DATE,
  "Stamp" TIMESTAMP,
  "Notes" MEMO,
  "Data" BLOB,
  "Picture" GRAPHIC,
  PRIMARY KEY ("ID")
) USER MAJOR VERSION 1 USER MINOR VERSION 1 DESCRIPTION 'Sample rows';
CREATE TABLE IF NOT EXISTS "User" (
  "ID" AUTOINC,
  "UserName" VARCHAR(20),
  "To" VARCHAR(10),
  PRIMARY KEY ("ID")
) LAST AUTOINC 1;
CREATE UNIQUE NOCASE INDEX IF NOT EXISTS "ByUserName" ON "User" ("UserName");
CREATE TABLE IF NOT EXISTS "Company" (
  "Name" VARCHAR(60),
  PRIMARY KEY ("RecordID")
);
)";

// Child process modes: the test executable started again with ZOLVO_CHILD set.
int runChild(const QString& mode, const QString& params)
{
    // The child opens its own session on the parent's database before it prints anything, so
    // "ready" tells the parent that the session is open and, in lock mode, that the lock is
    // already held.
    db::Session s(QStringLiteral("child"));
    s.open(testsupport::TestDatabase::decodeParams(params));
    if (mode == QLatin1String("lock")) {
        db::RecordLock lock(s, QStringLiteral("User"), {QStringLiteral("ID")}, {2});
        // std::endl matters here: standard output is a pipe and therefore buffered, and without
        // the flush the parent would wait for "ready" until its timeout.
        std::cout << "ready" << std::endl;
        std::string line;
        // Blocks until the parent writes a line or closes the channel. Both happen in ~Child, so
        // the lock lasts exactly as long as the parent's Child object.
        std::getline(std::cin, line);
        lock.commit();
    } else if (mode == QLatin1String("read")) {
        // A read left unfinished holds the database file shared (SQLite).
        db::SqlStatement st = s.prepare(QStringLiteral("SELECT * FROM \"User\""));
        st.exec();
        std::cout << "ready" << std::endl;
        std::string line;
        std::getline(std::cin, line);
    } else if (mode == QLatin1String("probe")) {
        // Each prober reports that it is open and then waits, so that no prober starts asking
        // while another has yet to open its session.
        std::cout << "ready" << std::endl;
        std::string line;
        std::getline(std::cin, line); // go
        // Counts the grants over 1.5 seconds of asking without a pause. With at least one other
        // prober's session open throughout, the right answer is 0. A prober that closed early
        // could leave the last one alone, and a grant to that one would be correct, which is why
        // the session is held after the count is printed.
        int granted = 0;
        QElapsedTimer probing;
        probing.start();
        while (probing.elapsed() < 1500)
            granted += s.tryExclusiveUse() ? 1 : 0;
        std::cout << "granted " << granted << std::endl;
        std::getline(std::cin, line); // stays open until every prober is done
    } else {
        // Any other mode, such as "idle", just keeps a session open without a transaction, a lock
        // or a pending read.
        std::cout << "ready" << std::endl;
        std::string line;
        std::getline(std::cin, line);
    }
    return 0;
}

// Owns one child process for the length of a scope. Parent and child talk in lines: the child
// answers on its standard output, and a line or the end of its standard input lets it go on.
// Leaving the scope ends the child, which tests use to release what it holds.
class Child {
public:
    Child(const QString& mode, const testsupport::TestDatabase& database)
    {
        // setProcessEnvironment replaces the whole environment, so the parent's own is copied
        // first and the two variables are added to it. Otherwise the child would lose settings it
        // may need to start at all.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZOLVO_CHILD"), mode);
        env.insert(QStringLiteral("ZOLVO_CHILD_PARAMS"), database.encodedParams());
        process_.setProcessEnvironment(env);
        // No arguments are passed: main looks at ZOLVO_CHILD before it hands over to Qt Test, so
        // the child goes to runChild and runs no tests.
        process_.start(QCoreApplication::applicationFilePath(), {});
    }
    // A child that fails to start or to open its session never prints "ready", and shows up here
    // as false.
    bool waitReady() { return waitFor("ready").has_value(); }
    // The rest of the first line of output that starts with `prefix`.
    std::optional<QByteArray> waitFor(const QByteArray& prefix)
    {
        // Lines that do not match are read and dropped, so calls must ask for the prefixes in the
        // order in which the child prints them. For "granted 0" and the prefix "granted" the
        // result is "0"; for "ready" it is an empty array, which still counts as a value.
        for (;;) {
            // Lines already buffered are used up first, because waitForReadyRead waits for new
            // data and would not return for a line that has already arrived.
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                if (line.startsWith(prefix))
                    return line.mid(prefix.size()).trimmed();
            }
            // The 20 seconds apply to each wait for new output, not to the whole call. The wait
            // also fails when the process has ended, so a crashed child does not hold up the test
            // for the full time.
            if (!process_.waitForReadyRead(20000))
                return std::nullopt;
        }
    }
    // QProcess buffers what is written and passes it on while the event loop runs or one of its
    // wait functions is called, so the caller has to do one or the other afterwards.
    void send(const QByteArray& line) { process_.write(line + '\n'); }
    // The line releases a child waiting in getline, and closing the channel gives end of file to
    // any later getline, so a prober that was never told to go gets through both of its reads.
    // Waiting for the exit means that the child's session and lock are gone when the scope ends;
    // after 10 seconds the child is killed.
    ~Child()
    {
        process_.write("done\n");
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000))
            process_.kill();
    }

private:
    QProcess process_;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. A failed QCOMPARE or QVERIFY returns from the function it stands in, so
// clean-up is left to destructors. Where SQLite and PostgreSQL behave differently, a test branches
// on the engine or skips.
class TestSession : public QObject {
    Q_OBJECT

private slots:
    void everyColumnTypeRoundTrips()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kAllTypes));

        // A leap day just before midnight, with milliseconds: lost fractions, rounding or a shift
        // of time zone would all change the value.
        const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
        // The length is given because the first byte is NUL: built from the bare literal, the
        // array would be empty. The quote characters and the percent sign would show any pasting
        // of the value into the SQL text.
        const QByteArray blob("\x00\x01\xff'%\"", 6);
        // Values sit at the edges of their types: -32768 is the smallest 16-bit integer,
        // 2147483647 the largest 32-bit one, and the amount uses all four decimals. "ÄbC" is one
        // character short of CHAR(4), which shows whether padding comes back. QByteArray("") is
        // empty but not null.
        s->execute(
            QStringLiteral("INSERT INTO \"Sample\" (\"ID\", \"Code\", \"Small\", \"Whole\", "
                           "\"Ratio\", \"Amount\", \"Flag\", \"Day\", \"Stamp\", \"Notes\", "
                           "\"Data\", \"Picture\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("240229ABCDEF"), QStringLiteral("ÄbC"), -32768, 2147483647, 0.1 + 0.2,
             QVariant::fromValue(Currency::fromString("-1234.5678")), true, QDate(1999, 12, 31),
             stamp, QStringLiteral("line 1\nline 2 – ü"), blob, QByteArray("")});
        // Names only the key, so every other column has to fall back on its default or on NULL.
        s->execute(QStringLiteral("INSERT INTO \"Sample\" (\"ID\") VALUES ('NULLS')"));

        // The order fixes which row is which: "240229ABCDEF" starts with a digit and sorts before
        // "NULLS", so row 0 is the full row and row 1 the sparse one.
        const db::Result r = s->select(QStringLiteral("SELECT * FROM \"Sample\" ORDER BY \"ID\""));
        QCOMPARE(r.size(), 2u);
        // The lower-case "code" also checks that columns of a result are found regardless of
        // letter case.
        QCOMPARE(r.value(0, "code").toString(), QStringLiteral("ÄbC"));
        QCOMPARE(r.value(0, "Small").toInt(), -32768);
        QCOMPARE(r.value(0, "Whole").toInt(), 2147483647);
        // QCOMPARE allows doubles a small relative difference, so this checks the value to about
        // twelve digits rather than bit for bit.
        QCOMPARE(r.value(0, "Ratio").toDouble(), 0.1 + 0.2);
        QCOMPARE(r.value(0, "Amount").value<Currency>(), Currency::fromString("-1234.5678"));
        // toBool alone would also accept the integer 1, and SQLite has no boolean storage of its
        // own, so the type of the returned value is checked separately.
        QCOMPARE(r.value(0, "Flag").metaType().id(), QMetaType::Bool);
        QCOMPARE(r.value(0, "Flag").toBool(), true);
        QCOMPARE(r.value(0, "Day").toDate(), QDate(1999, 12, 31));
        QCOMPARE(r.value(0, "Stamp").toDateTime(), stamp);
        QCOMPARE(r.value(0, "Notes").toString(), QStringLiteral("line 1\nline 2 – ü"));
        QCOMPARE(r.value(0, "Data").toByteArray(), blob);
        // An empty value must stay distinct from NULL. toByteArray gives an empty array for both,
        // so the null check is what tells them apart.
        QVERIFY(!r.value(0, "Picture").isNull());
        QCOMPARE(r.value(0, "Picture").toByteArray(), QByteArray());

        // The second row: defaults where declared, NULL (not empty) elsewhere.
        QCOMPARE(r.value(1, "Amount").value<Currency>(), Currency::fromString("1.25"));
        QCOMPARE(r.value(1, "Flag").toBool(), false);
        // NULL arrives as an invalid QVariant, which is a stricter demand than isNull: a null
        // value that still had a type would fail here.
        QVERIFY(!r.value(1, "Code").isValid());
        QVERIFY(!r.value(1, "Day").isValid());

        QCOMPARE(s->tableDef("sample")->column("Code")->size, 4);
        QCOMPARE(s->userVersion("Sample"), (db::TableVersion{1, 1}));
        QCOMPARE(s->tableDescription("Sample"), QStringLiteral("Sample rows"));
    }

    void tableListsLeaveOutTheCatalog()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kAllTypes));
        QStringList names = s->tableNames();
        // Sorted here so that the test does not depend on the order in which the session lists its
        // tables.
        names.sort(Qt::CaseInsensitive);
        QCOMPARE(names, (QStringList{"Company", "Sample", "User"}));
        QVERIFY(s->tableExists("user"));
        // The catalog table is reported as absent even when asked for by name, so code that walks
        // or checks tables does not take it for user data.
        QVERIFY(!s->tableExists(db::kCatalogTable));

        // The script declares no format for this table, so "4.00" is what a new table gets.
        QCOMPARE(s->tableFormat("Sample"), QStringLiteral("4.00"));
        s->setTableFormat("Sample", QStringLiteral("3.00"));
        s->setUserVersion("Company", {13, 0});
        // A second session has nothing remembered from the first, so the changed format and
        // version can only have come from the database.
        auto again = database.openSession(QStringLiteral("second"));
        QCOMPARE(again->tableFormat("Sample"), QStringLiteral("3.00"));
        QCOMPARE(again->userVersion("company"), (db::TableVersion{13, 0}));
        QCOMPARE(again->tableDef("Sample")->columns.size(), 12);
    }

    void caseInsensitiveUniqueIndexRefusesSecondSpelling()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kAllTypes));
        s->execute(QStringLiteral("INSERT INTO \"User\" (\"UserName\") VALUES (?)"), {"Admin"});
        // Written as try and catch, not as a check that something was thrown, because the error
        // number matters: callers must be able to tell a duplicate key from other failures. QFAIL
        // returns from the test if nothing is thrown.
        try {
            s->execute(QStringLiteral("INSERT INTO \"User\" (\"UserName\") VALUES (?)"), {"ADMIN"});
            QFAIL("the second spelling was stored");
        } catch (const EngineError& e) {
            QCOMPARE(e.errorNumber(), db::err::KeyViolation);
        }
        // Also shows that the session still works after the refused statement.
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"User\"")).toInt(), 1);
    }

    // Letter case folds the same way on both engines, beyond ASCII too.
    void caseFoldsEveryLetterAlike()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kAllTypes));
        const QString insert = QStringLiteral("INSERT INTO \"User\" (\"UserName\") VALUES (?)");
        for (const char* name : {"zed", "Jürgen", "apple", "Émile"})
            s->execute(insert, {QString::fromUtf8(name)});
        // "Jürgen" is already stored, so this collides only if the unique index folds Ü and ü
        // together. Folding limited to ASCII would let it in.
        QVERIFY_THROWS_EXCEPTION(EngineError, s->execute(insert, {QStringLiteral("JÜRGEN")}));
        // The dialect's wrapper has to go round both the column and the placeholder; wrapping one
        // side would compare folded text with unfolded text.
        const db::Dialect& d = s->dialect();
        QCOMPARE(s->selectValue(QStringLiteral("SELECT \"UserName\" FROM \"User\" WHERE %1 = %2")
                                    .arg(d.caseInsensitive("\"UserName\""), d.caseInsensitive("?")),
                                {QStringLiteral("jÜrgen")})
                     .toString(),
                 QStringLiteral("Jürgen"));
        // The login's look-up.
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"User\" WHERE "
                                               "UPPER(\"UserName\") = UPPER(?)"),
                                {QStringLiteral("ÉMILE")})
                     .toInt(),
                 1);
        QStringList order;
        const db::Result r =
            s->select(QStringLiteral("SELECT \"UserName\" FROM \"User\" ORDER BY %1")
                          .arg(d.caseInsensitive("\"UserName\"")));
        for (const auto& row : r.rows)
            order << row[0].toString();
        // Folding puts "apple" before "Jürgen", which plain code order would not, since capital J
        // comes before small a. "Émile" comes last because É lies beyond z in either case: the
        // order goes by character code and not by the rules of a language.
        QCOMPARE(order, (QStringList{"apple", "Jürgen", "zed", "Émile"}));
    }

    // Raw statements: text longer than its column is refused on both engines, naming table and
    // column; the size counts characters, and follows the column when it changes.
    void rawTextLongerThanItsColumnIsRefused()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kAllTypes));
        // Returns "stored" when the statement succeeds, the message when the value was refused as
        // invalid, and the engine's detail for any other error, so that a mismatch in QCOMPARE
        // prints the real cause.
        const auto refused = [&](const QString& sql, const db::Params& params) {
            try {
                s->execute(sql, params);
                return QStringLiteral("stored");
            } catch (const EngineError& e) {
                return e.errorNumber() == db::err::InvalidValue ? e.message() : e.detail();
            }
        };
        const QString insert =
            QStringLiteral("INSERT INTO \"User\" (\"UserName\", \"To\") VALUES (?, ?)");
        QCOMPARE(refused(insert, {QString(21, 'u'), "x"}), db::textTooLong("User", "UserName", 20));
        QCOMPARE(refused(insert, {"a", QString(11, 't')}), db::textTooLong("User", "To", 10));
        // Ten emoji are ten characters but 20 UTF-16 units and 40 bytes of UTF-8. They fit a
        // VARCHAR(10) only if the limit counts characters, so QString::size() would be the wrong
        // measure.
        QCOMPARE(refused(insert, {QString(10, 'e'), QStringLiteral("😀").repeated(10)}),
                 QStringLiteral("stored"));
        // The limit holds for UPDATE as well as INSERT. The row inserted just above is the one
        // addressed.
        QCOMPARE(refused(QStringLiteral("UPDATE \"User\" SET \"To\" = ? WHERE \"UserName\" = ?"),
                         {QString(11, 't'), QString(10, 'e')}),
                 db::textTooLong("User", "To", 10));
        // Of the three inserts so far only the emoji row was accepted.
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"User\"")).toInt(), 1);

        db::ColumnDef wider{"To", db::FieldType::VarChar, 30, {}};
        // After widening, exactly 30 characters must pass, which fails if the old limit of 10 is
        // still being enforced somewhere.
        s->redefineColumn("User", wider);
        QCOMPARE(refused(insert, {"b", QString(30, 't')}), QStringLiteral("stored"));
        // The limit has to move with the column, and the message has to give the new name, not the
        // one from before the change.
        s->renameColumn("User", "To", "Recipient");
        QCOMPARE(
            refused(QStringLiteral("UPDATE \"User\" SET \"Recipient\" = ?"), {QString(31, 'r')}),
            db::textTooLong("User", "Recipient", 30));
        s->addColumn("User", {"Code", db::FieldType::Char, 4, {}});
        QCOMPARE(refused(QStringLiteral("UPDATE \"User\" SET \"Code\" = ?"), {"12345"}),
                 db::textTooLong("User", "Code", 4));
        // A length check left behind for the dropped column would make the next insert fail, even
        // though that insert does not mention "Code".
        s->dropColumn("User", "Code");
        // replace changes the string in place, so it works on a copy and leaves the shared
        // statement alone.
        QCOMPARE(refused(QString(insert).replace("\"To\"", "\"Recipient\""), {"c", "fits"}),
                 QStringLiteral("stored"));
    }

    void autoIncStartsAfterLastValueAndFollowsExplicitIds()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kAllTypes));
        // Inserts a row and reads its generated ID back through the user name. The names must be
        // unique for this, which the index on "UserName" guarantees.
        const auto insert = [&](const QString& name) {
            s->execute(QStringLiteral("INSERT INTO \"User\" (\"UserName\") VALUES (?)"), {name});
            return s
                ->selectValue(QStringLiteral("SELECT \"ID\" FROM \"User\" WHERE \"UserName\" = ?"),
                              {name})
                .toInt();
        };
        QCOMPARE(insert("first"), 2); // declared last value 1
        // An explicit ID above the counter pulls the counter up with it: after 40 the next
        // generated ID is 41.
        s->execute(QStringLiteral("INSERT INTO \"User\" (\"ID\", \"UserName\") VALUES (40, 'x')"));
        QCOMPARE(insert("after explicit"), 41);
        // An explicit ID below the counter leaves it alone. After 41 the next is 42, not 11, so
        // generated IDs do not run into rows that already exist.
        s->execute(QStringLiteral("INSERT INTO \"User\" (\"ID\", \"UserName\") VALUES (10, 'y')"));
        QCOMPARE(insert("below explicit"), 42);

        // Tables keyed by the engine's row number get one.
        s->execute(QStringLiteral("INSERT INTO \"Company\" (\"Name\") VALUES ('A'), ('B')"));
        QCOMPARE(
            s->selectValue(QStringLiteral("SELECT max(\"RecordID\") FROM \"Company\"")).toInt(), 2);
    }

    void failedScriptLeavesNothing()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        // The third statement names a column that does not exist, so the script fails after a
        // table and a row have already been made. Both must be undone with it.
        const QString script =
            QStringLiteral("CREATE TABLE \"Good\" (\"A\" INTEGER, PRIMARY KEY (\"A\"));\n"
                           "INSERT INTO \"Good\" (\"A\") VALUES (1);\n"
                           "CREATE INDEX \"Bad\" ON \"Good\" (\"Missing\");\n");
        QVERIFY_THROWS_EXCEPTION(EngineError, s->runSchemaScript(script));
        QVERIFY(!s->tableExists("Good"));
        // The definition held by the session must go as well as the table itself, or later calls
        // would work from a table that is not there.
        QVERIFY(s->tableDef("Good") == nullptr);
        // and the same script without its fault runs afterwards
        s->runSchemaScript(script.section('\n', 0, 1));
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"Good\"")).toInt(), 1);
    }

    void nestedTransactionsAreSavepoints()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kAllTypes));
        // Declared outside the transaction's block because the hooks write to it through a
        // reference when the outer commit runs them.
        QStringList ran;
        {
            db::Transaction outer(*s);
            s->execute(QStringLiteral("INSERT INTO \"User\" (\"UserName\") VALUES ('kept')"));
            s->onCommit([&] { ran << "outer"; });
            try {
                // The throw destroys this transaction without a commit. That undoes its insert and
                // drops its hook, while the outer transaction and the row "kept" live on.
                db::Transaction inner(*s);
                s->execute(QStringLiteral("INSERT INTO \"User\" (\"UserName\") VALUES ('gone')"));
                s->onCommit([&] { ran << "rolled back"; });
                throw std::runtime_error("fault");
            } catch (const std::runtime_error&) {
            }
            {
                // Committing an inner transaction stores nothing for good: its hook is handed on
                // and waits for the outer commit.
                db::Transaction released(*s);
                s->onCommit([&] { ran << "released"; });
                released.commit();
            }
            QVERIFY(s->inTransaction());
            QVERIFY(ran.isEmpty()); // nothing runs before the outermost commit
            outer.commit();
        }
        // The surviving hooks run in the order in which they were registered, and the one from the
        // undone transaction is missing.
        QCOMPARE(ran, (QStringList{"outer", "released"}));
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"User\"")).toInt(), 1);
        QCOMPARE(s->selectValue(QStringLiteral("SELECT \"UserName\" FROM \"User\"")).toString(),
                 QStringLiteral("kept"));
    }

    void boundValuesStayValues()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kAllTypes));
        // Each name holds something that SQL text or a LIKE pattern would read as syntax, apart
        // from "plain", which must not match by accident. The last name is exactly 20 characters,
        // the limit of the column.
        for (const char* n : {"O'Brien", "100% sure", "a_b", "plain", "x\"; DROP TABLE \"User"})
            s->execute(
                QStringLiteral("INSERT INTO \"User\" (\"UserName\", \"To\") VALUES (?, 'x')"),
                {QString::fromUtf8(n)});
        QCOMPARE(
            s->selectValue(QStringLiteral("SELECT count(*) FROM \"User\" WHERE \"UserName\" = :n"),
                           Params::named({{"n", "O'Brien"}}))
                .toInt(),
            1);
        // The same fragment serves all the patterns; only the bound value changes.
        const QString like =
            s->dialect().likeInsensitive(QStringLiteral("\"UserName\""), QStringLiteral("?"));
        const auto count = [&](const QString& pattern) {
            return s
                ->selectValue(QStringLiteral("SELECT count(*) FROM \"User\" WHERE ") + like,
                              {pattern})
                .toInt();
        };
        QCOMPARE(count(db::escapeLike("100%") + "%"), 1);
        // Unescaped, the underscore would stand for any single character and all five names would
        // match; escaped, only "a_b" does.
        QCOMPARE(count("%" + db::escapeLike("_") + "%"), 1);
        // Lower-case "o'b" finds "O'Brien", so the comparison ignores case and the quote needs no
        // treatment by the caller.
        QCOMPARE(count("%" + db::escapeLike("o'b") + "%"), 1);
        QCOMPARE(count("%"), 5);
        QVERIFY(s->tableExists("User"));
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"User\" WHERE \"To\" = 'x'"))
                     .toInt(),
                 5);
    }

    void dialectHelpersAgree()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kAllTypes));
        s->execute(
            QStringLiteral("INSERT INTO \"Sample\" (\"ID\", \"Day\", \"Flag\") VALUES ('a', ?, ?)"),
            {QDate(2023, 3, 5), true});
        const auto& d = s->dialect();
        // The form of arg that takes several strings replaces the markers in one pass, so a
        // percent sign inside one of the dialect's fragments is not mistaken for a marker.
        const db::Result r = s->select(
            QStringLiteral("SELECT %1 AS y, %2 AS m, 1 AS n FROM \"Sample\" WHERE \"Day\" = %3 "
                           "AND \"Flag\" = %4")
                .arg(d.yearOf("\"Day\""), d.monthOf("\"Day\""), d.dateLiteral(QDate(2023, 3, 5)),
                     db::Dialect::booleanLiteral(true)));
        QCOMPARE(r.value(0, "y").toInt(), 2023);
        QCOMPARE(r.value(0, "m").toInt(), 3);
        QCOMPARE(r.value(0, "n").toInt(), 1);
        // "Code" was not set for the only row, so the second argument is chosen; the third is for
        // values that are not NULL.
        QCOMPARE(s->selectValue(QStringLiteral("SELECT ") +
                                db::Dialect::ifNull("\"Code\"", "'none'", "'some'") +
                                QStringLiteral(" FROM \"Sample\""))
                     .toString(),
                 QStringLiteral("none"));
    }

    void recordLockIsRefusedToAnotherProcess()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kAllTypes));
        // The rows get the IDs 2 and 3, because the counter was declared with a last value of 1.
        // The locks below rely on those numbers.
        s->execute(QStringLiteral("INSERT INTO \"User\" (\"UserName\") VALUES ('a'), ('b')"));
        const bool lite = s->dialect().engine() == db::Engine::Sqlite;
        {
            Child child(QStringLiteral("lock"), database);
            QVERIFY(child.waitReady());
            try {
                // The child already holds ID 2, so the constructor itself must throw. The message
                // differs by engine because SQLite locks the whole database and cannot say that
                // this row is the one in use.
                db::RecordLock lock(*s, QStringLiteral("User"), {QStringLiteral("ID")}, {2});
                QFAIL("two sessions held the same record lock");
            } catch (const EngineError& e) {
                QCOMPARE(e.errorNumber(), db::err::RecordLocked);
                QCOMPARE(e.message(), lite
                                          ? QStringLiteral("The database is busy with another "
                                                           "user's change")
                                          : QStringLiteral("The record is locked by another user"));
            }
            // A lock that was refused must not leave a transaction open, or the session's next
            // work would silently become part of it.
            QVERIFY(!s->inTransaction());
            // Another row: free on the server; locally the whole database is taken, and the
            // message says so rather than blame a row that nobody holds.
            try {
                db::RecordLock other(*s, QStringLiteral("User"), {QStringLiteral("ID")}, {3});
                QVERIFY(!lite);
                other.commit();
            } catch (const EngineError& e) {
                QVERIFY(lite);
                QCOMPARE(e.message(),
                         QStringLiteral("The database is busy with another user's change"));
            }
        }
        // ~Child has waited for the other process to end, so the same record can now be locked at
        // once.
        db::RecordLock lock(*s, QStringLiteral("User"), {QStringLiteral("ID")}, {2});
        QVERIFY(lock.rowExists());
        s->execute(QStringLiteral("UPDATE \"User\" SET \"To\" = 'me' WHERE \"ID\" = 2"));
        // The update was made while the lock was held, and committing the lock is what stores it.
        lock.commit();
        QCOMPARE(s->selectValue(QStringLiteral("SELECT \"To\" FROM \"User\" WHERE \"ID\" = 2"))
                     .toString(),
                 QStringLiteral("me"));
    }

    void exclusiveUseSeesIdleSessionOfAnotherProcess()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kAllTypes));
        // With no other session open, exclusive use is granted, so the refusal below can only come
        // from the child.
        QVERIFY(s->tryExclusiveUse());
        {
            Child child(QStringLiteral("idle"), database);
            QVERIFY(child.waitReady());
            QVERIFY(!s->tryExclusiveUse());
        }
        // Retries for up to ten seconds, since an engine may take a moment to notice that the
        // other process's session has gone.
        QTRY_VERIFY_WITH_TIMEOUT(s->tryExclusiveUse(), 10000);
    }

    void refusedCommitEndsTheTransaction()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kAllTypes));
        const bool lite = s->dialect().engine() == db::Engine::Sqlite;
        const QString insert =
            QStringLiteral("INSERT INTO \"User\" (\"ID\", \"UserName\") VALUES (?, ?)");
        // A deferred check fails at COMMIT; SQLite then stays inside the transaction, as it
        // does when a commit is refused for a lock.
        if (lite) {
            // SQLite leaves foreign keys unchecked unless each connection turns them on; without
            // this the commit below would go through.
            s->execute(QStringLiteral("PRAGMA foreign_keys=ON"));
            // This table stays empty on purpose, so the value 1 inserted into deferred_check has
            // no parent when the commit checks it.
            s->execute(QStringLiteral("CREATE TABLE deferred_parent (id integer PRIMARY KEY)"));
            s->execute(QStringLiteral("CREATE TABLE deferred_check (id integer REFERENCES "
                                      "deferred_parent DEFERRABLE INITIALLY DEFERRED)"));
        } else {
            // On the server a deferred unique constraint does the same job: two equal values are
            // accepted by the INSERT and refused at COMMIT.
            s->execute(QStringLiteral("CREATE TABLE deferred_check (id integer UNIQUE DEFERRABLE "
                                      "INITIALLY DEFERRED)"));
        }
        bool hookRan = false;
        try {
            db::Transaction tx(*s);
            s->execute(insert, {2, "refused"});
            s->execute(lite ? QStringLiteral("INSERT INTO deferred_check VALUES (1)")
                            : QStringLiteral("INSERT INTO deferred_check VALUES (1), (1)"));
            s->onCommit([&] { hookRan = true; });
            tx.commit();
            QFAIL("the commit was not refused");
        } catch (const EngineError&) {
        }
        // The session has to end the transaction itself after the refusal. If it stayed open, the
        // next Transaction would only be a savepoint inside it and its commit would store nothing.
        QVERIFY(!s->inTransaction());
        QVERIFY(!hookRan);

        // The next unit of work is a transaction of its own and is stored; a failing action
        // after the commit does not turn it into a failure.
        {
            db::Transaction tx(*s);
            s->execute(insert, {3, "stored"});
            // The hook that throws is registered first, so the second one shows that a fault
            // neither stops the remaining hooks nor reaches the caller of commit, whose data is
            // already stored.
            s->onCommit([] { throw std::runtime_error("hook fault"); });
            s->onCommit([&] { hookRan = true; });
            tx.commit();
        }
        QVERIFY(hookRan);
        QVERIFY(!s->inTransaction());
        // Closing the session first discards anything still uncommitted, so the fresh session sees
        // only what really reached the database.
        s.reset();
        auto fresh = database.openSession(QStringLiteral("fresh"));
        QCOMPARE(
            fresh->selectValue(QStringLiteral("SELECT count(*) FROM \"User\" WHERE \"ID\" = 3"))
                .toInt(),
            1);
        QCOMPARE(
            fresh->selectValue(QStringLiteral("SELECT count(*) FROM \"User\" WHERE \"ID\" = 2"))
                .toInt(),
            0);
    }

    void failedRollbackClosesTheSessionAndSaysSo()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        if (s->dialect().engine() == db::Engine::Sqlite)
            QSKIP("a local rollback cannot be made to fail from outside");
        s->runSchemaScript(QString::fromLatin1(kAllTypes));
        // A second connection is needed to end the first one's server process from outside while
        // its transaction is open.
        auto other = database.openSession(QStringLiteral("other"));
        {
            db::Transaction tx(*s);
            s->execute(QStringLiteral("INSERT INTO \"User\" (\"UserName\") VALUES ('lost')"));
            const QVariant pid = s->selectValue(QStringLiteral("SELECT pg_backend_pid()"));
            other->selectValue(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        } // the rollback fails: the connection is gone
        QVERIFY(!s->inTransaction());
        // The failure happened in a destructor, which cannot report it by throwing, so the session
        // keeps it and raises it at the next use.
        try {
            s->selectValue(QStringLiteral("SELECT 1"));
            QFAIL("a session whose rollback failed went on working");
        } catch (const EngineError& e) {
            QCOMPARE(e.errorNumber(), db::err::ConnectionLost);
            QVERIFY2(e.message().contains(QLatin1String("could not be undone")),
                     qPrintable(e.message()));
        }
        // The same Session object can be opened again after the loss. The row is absent because
        // the server drops the open transaction of a connection that ends.
        s->open(database.params());
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"User\"")).toInt(), 0);
    }

    void textThatEnginesWouldMangleIsRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("error");
        const QString insert = QStringLiteral("INSERT INTO \"User\" (\"UserName\") VALUES (?)");
        // Handled as a C string, this text would end at the NUL and be stored as "a" without any
        // error.
        QTest::newRow("NUL in text")
            << insert << QVariant(QStringLiteral("a") + QChar(0) + "b") << db::err::InvalidValue;
        // An engine that runs only the first statement would store "x" and ignore the rest, and
        // one that runs both would empty the table. The expected outcome is an error before either
        // takes effect.
        QTest::newRow("two statements") << insert + "; DELETE FROM \"User\""
                                        << QVariant(QStringLiteral("x")) << db::err::SqlError;
    }
    void textThatEnginesWouldMangleIsRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, value);
        QFETCH(int, error);
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kAllTypes));
        s->execute(QStringLiteral("INSERT INTO \"User\" (\"UserName\") VALUES ('kept')"));
        try {
            s->execute(sql, {value});
            QFAIL("the engine was handed what it would mangle");
        } catch (const EngineError& e) {
            QCOMPARE(e.errorNumber(), error);
        }
        // Together with the count, this shows that the refused call neither added a row nor
        // deleted the existing one.
        QCOMPARE(s->selectValue(QStringLiteral("SELECT \"UserName\" FROM \"User\"")).toString(),
                 QStringLiteral("kept"));
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"User\"")).toInt(), 1);
        // One statement with a closing semicolon and a comment still runs.
        s->execute(QStringLiteral("DELETE FROM \"User\"; -- all of them"));
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"User\"")).toInt(), 0);
    }

    void exclusiveUseIsNeverGrantedWhileOthersProbe_data()
    {
        QTest::addColumn<int>("probers");
        QTest::newRow("two") << 2;
        QTest::newRow("three") << 3;
    }
    void exclusiveUseIsNeverGrantedWhileOthersProbe()
    {
        QFETCH(int, probers);
        ZOLVO_TEST_DATABASE(database);
        // The session is a temporary and closes at the end of this statement, so during the
        // probing the parent holds none of its own until it starts opening them.
        database.openSession()->runSchemaScript(QString::fromLatin1(kAllTypes));
        // Held by pointer because a Child contains a QProcess, which can be neither copied nor
        // moved.
        std::vector<std::unique_ptr<Child>> children;
        for (int i = 0; i < probers; ++i) {
            children.push_back(std::make_unique<Child>(QStringLiteral("probe"), database));
            QVERIFY(children.back()->waitReady());
        }
        // Sent only after every child has reported "ready", so all sessions are open before the
        // first probe.
        for (auto& c : children)
            c->send("go");
        // Half-way through their probing this process opens the database again and again:
        // never refused.
        QTest::qWait(500);
        int refused = 0;
        QElapsedTimer opening;
        opening.start();
        while (opening.elapsed() < 500) {
            try {
                // The session is dropped at once, so each round is a new opening that may meet a
                // probe in progress.
                database.openSession(QStringLiteral("opener"));
            } catch (const EngineError& e) {
                QCOMPARE(e.errorNumber(), db::err::TableLocked);
                // Refusals are counted and judged at the end, so the probers' results are checked
                // first; an error other than TableLocked fails straight away.
                ++refused;
            }
        }
        for (auto& c : children) {
            const auto granted = c->waitFor("granted");
            QVERIFY(granted.has_value());
            QCOMPARE(granted->toInt(), 0);
        }
        QCOMPARE(refused, 0);
    }

    void repairAndOptimize()
    {
        ZOLVO_TEST_DATABASE(database);
        auto s = database.openSession();
        s->runSchemaScript(QString::fromLatin1(kAllTypes));
        s->execute(QStringLiteral("INSERT INTO \"User\" (\"UserName\") VALUES ('a')"));
        QList<int> steps;
        // Progress is reported as a percentage that must begin at 0 and end at 100; the values
        // between are left open.
        s->repairTable(QStringLiteral("User"), [&](int p) { steps << p; });
        QCOMPARE(steps.front(), 0);
        QCOMPARE(steps.back(), 100);
        s->optimizeTable(QStringLiteral("User"));
        // checkIntegrity returns a list of problems, so empty means that nothing was found.
        QVERIFY(s->checkIntegrity().isEmpty());
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"User\"")).toInt(), 1);
    }

    void damagedFileIsReportedAsCorruption()
    {
        if (testsupport::backend() != testsupport::Backend::Sqlite)
            QSKIP("the server keeps its own files");
        ZOLVO_TEST_DATABASE(database);
        {
            auto s = database.openSession();
            s->runSchemaScript(QString::fromLatin1(kAllTypes));
            // 200 notes of 300 characters come to about 60 KB, enough to spread the table over
            // many 4096-byte blocks so that the damage is sure to hit some of its rows.
            for (int i = 0; i < 200; ++i)
                s->execute(
                    QStringLiteral("INSERT INTO \"Sample\" (\"ID\", \"Notes\") VALUES (?, ?)"),
                    {QString::number(i), QString(300, QLatin1Char('x'))});
        }
        // The block above has closed the session by now, so the file is complete and nobody writes
        // to it while its bytes are replaced.
        QFile f(database.params().folder + "/" + db::kLocalDatabaseFile);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        // The first 4096 bytes are spared so that the file header stays readable. Every later
        // block loses bytes 100 to 499, and the bound of 512 keeps each write inside the file, so
        // its size does not change. With 12288 bytes the blocks at 4096 and 8192 are hit.
        for (qint64 at = 4096; at + 512 < size; at += 4096) {
            f.seek(at + 100);
            f.write(QByteArray(400, '\x5a'));
        }
        f.close();
        // The damage may surface at any of these steps, depending on which block is read first, so
        // any corruption error will do. Only a run that gets through the repair as well counts as
        // unnoticed.
        try {
            auto s = database.openSession();
            s->select(QStringLiteral("SELECT * FROM \"Sample\""));
            const QStringList problems = s->checkIntegrity();
            QVERIFY(!problems.isEmpty());
            s->repairTable(QStringLiteral("Sample"));
            QFAIL("the damage went unnoticed");
        } catch (const EngineError& e) {
            QVERIFY2(db::isCorruption(e.errorNumber()), qPrintable(e.message()));
        }

        QFile junk(database.params().folder + "/" + db::kLocalDatabaseFile);
        QVERIFY(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Nothing of the former file is left, not even a header, so opening has to fail with the
        // more exact error HeaderCorrupt.
        junk.write(QByteArray(8192, 'j'));
        junk.close();
        try {
            database.openSession();
            QFAIL("a file that is not a database was opened");
        } catch (const EngineError& e) {
            QCOMPARE(e.errorNumber(), db::err::HeaderCorrupt);
        }
    }

    // A local database, its lock and its write-ahead log take the access of their folder whatever
    // the umask: this account only, or the group of a shared folder; never every account. A file
    // left open to all by an earlier version is closed when it is opened again.
    void localFilesTakeTheAccessOfTheirFolder_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("leftOpen");
        QTest::addColumn<int>("fileMode");
        QTest::newRow("private folder") << 0700 << false << 0600;
        // Others may enter this folder, yet the files are closed to them: read access for everyone
        // on the folder is not passed on.
        QTest::newRow("folder open to all") << 0755 << false << 0600;
        // Full access for the group, with the set-group-ID bit that gives new files the folder's
        // group, marks a shared folder, so the group may read and write the files too.
        QTest::newRow("shared folder") << 02770 << false << 0660;
        QTest::newRow("database left open") << 0755 << true << 0600;
        QTest::newRow("database left open, shared folder") << 02770 << true << 0660;
    }
    void localFilesTakeTheAccessOfTheirFolder()
    {
        if (testsupport::backend() != testsupport::Backend::Sqlite)
            QSKIP("the server keeps its own files");
        QFETCH(int, folderMode);
        QFETCH(bool, leftOpen);
        QFETCH(int, fileMode);
        // Under this mask a new file would normally get at most 0644 or 0640, so neither 0600 nor
        // 0660 can come about by chance. The mask belongs to the whole process, and the guard puts
        // it back even when a check returns early.
        const mode_t oldMask = ::umask(022);
        const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("Company"));
        QVERIFY(QDir().mkdir(folder));
        // The mode is set in a separate step because the mode of a newly made folder is subject to
        // the umask.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
        const QString database = folder + "/" + db::kLocalDatabaseFile;
        const QString lock = folder + "/" + db::kLocalLockFile;
        const auto modeOf = [](const QString& file) {
            // Masking with 07777 keeps the permission and special bits and drops the file type. A
            // missing file gives -1, which equals none of the expected modes.
            struct stat st {};
            return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 07777)
                                                                         : -1;
        };
        if (leftOpen) {
            // The temporary session creates the files and closes at the end of the statement. Both
            // are then opened up to 0644, and the next open has to tighten them again.
            db::Session(QStringLiteral("earlier")).open(db::ConnectionParams::local(folder));
            for (const QString& f : {database, lock})
                QVERIFY(::chmod(QFile::encodeName(f).constData(), 0644) == 0);
        }
        db::Session s(QStringLiteral("files"));
        s.open(db::ConnectionParams::local(folder));
        s.runSchemaScript(QString::fromLatin1(kAllTypes));
        QCOMPARE(modeOf(database), fileMode);
        QCOMPARE(modeOf(lock), fileMode);
        {
            // The two log files exist only while the database is in use, so their modes are read
            // in the middle of a transaction.
            db::Transaction tx(s);
            s.execute(QStringLiteral("INSERT INTO \"Sample\" (\"ID\") VALUES ('1')"));
            for (const char* log : {"-wal", "-shm"})
                QCOMPARE(modeOf(database + QLatin1String(log)), fileMode);
            tx.commit();
        }
        s.close();
        QCOMPARE(modeOf(database), fileMode);
    }

    // Every commit is synced to the disk before it returns; the log kept beside the database
    // while it is open is folded back when it closes, so that a closed folder holds only the
    // database and its lock (what backups and copies of the folder take).
    void commitsAreSyncedAndAClosedFolderHoldsOnlyTheDatabase()
    {
        if (testsupport::backend() != testsupport::Backend::Sqlite)
            QSKIP("the server keeps its own files");
        QTemporaryDir root;
        const QString folder = root.path();
        {
            db::Session s(QStringLiteral("log"));
            s.open(db::ConnectionParams::local(folder));
            s.runSchemaScript(QString::fromLatin1(kAllTypes));
            QCOMPARE(s.selectValue(QStringLiteral("PRAGMA journal_mode")).toString(),
                     QStringLiteral("wal"));
            QCOMPARE(s.selectValue(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
            // A second open session must see the row as soon as the first has stored it, while the
            // row may still be only in the log.
            db::Session other(QStringLiteral("other"));
            other.open(db::ConnectionParams::local(folder));
            s.execute(QStringLiteral("INSERT INTO \"Sample\" (\"ID\") VALUES ('1')"));
            QCOMPARE(other.selectValue(QStringLiteral("SELECT count(*) FROM \"Sample\"")).toInt(),
                     1);
        }
        // Both sessions have closed at the end of the block, so neither a "-wal" nor a "-shm" file
        // may be left. Hidden files are listed too, and the order by name has to match the
        // expected list.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({db::kLocalDatabaseFile, db::kLocalLockFile}));
        // The log is gone, so finding the row now proves that it was moved into the database file
        // itself.
        db::Session again(QStringLiteral("again"));
        again.open(db::ConnectionParams::local(folder));
        QCOMPARE(again.selectValue(QStringLiteral("SELECT count(*) FROM \"Sample\"")).toInt(), 1);
    }

    void connectionFailuresCarryTheirNumbers()
    {
        if (testsupport::backend() != testsupport::Backend::Postgres)
            QSKIP("server connections only");
        ZOLVO_TEST_DATABASE(database);
        // The parameters are taken by value so that each case can alter its own copy. A failed
        // check returns only from this lambda, so the remaining cases still run.
        const auto expect = [](db::ConnectionParams p, int number) {
            db::Session s;
            try {
                s.open(p);
                QFAIL("the connection was made");
            } catch (const EngineError& e) {
                QCOMPARE(e.errorNumber(), number);
            }
        };
        db::ConnectionParams p = database.params();
        p.password = QStringLiteral("wrong");
        expect(p, db::err::LoginRefused);
        // Starts again from the working parameters, so that each case has a single fault and the
        // error number can be put down to it.
        p = database.params();
        p.database = QStringLiteral("no_such_database");
        expect(p, db::err::DatabaseNotFound);
        p = database.params();
        p.port = 1;
        // In libpq a connect timeout of zero means no limit.
        p.connectTimeoutSeconds = 0; // must not wait for ever
        expect(p, db::err::CannotConnect);
    }
};

int main(int argc, char** argv)
{
    // Created before the branch because the child needs it as well, and because Child asks it for
    // the path of the executable.
    QCoreApplication app(argc, argv);
    // Decides the role of the process: unset or empty means the test run, anything else is a mode
    // for runChild.
    const QString child = qEnvironmentVariable("ZOLVO_CHILD");
    if (!child.isEmpty())
        return runChild(child, qEnvironmentVariable("ZOLVO_CHILD_PARAMS"));
    TestSession t;
    // qExec returns the number of failed tests, so the exit code is zero only when none failed.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_session.moc"
