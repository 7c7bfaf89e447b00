// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Money values, decimal rounding, SQL text and schema script reading: no database needed.
#include <QTest>

#include "platform/db/Currency.h"
#include "platform/db/Decimal.h"
#include "platform/db/EngineError.h"
#include "platform/db/SchemaScript.h"
#include "platform/db/SqlText.h"

using db::Currency;
using db::decimal::Rounding;

// The cases build on each other: scaled rounding of doubles first, then exact decimals, then the
// money type with its limits, and last the reading of SQL text and schema scripts. Most are tables
// of rows with hand-written results, so a new edge case usually needs just one more row.
class TestDbValues : public QObject {
    Q_OBJECT

private slots:
    // Expected values are scaled integers, that is the value times ten to the power of the
    // decimals. For 0.125 to 2 places the scaled value is 12.5: half to even gives 12, half away
    // from zero gives 13.
    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<qint64>("halfEven");
        QTest::addColumn<qint64>("halfAway");
        QTest::newRow("2.5") << 2.5 << 0 << 2LL << 3LL;
        QTest::newRow("-2.5") << -2.5 << 0 << -2LL << -3LL;
        QTest::newRow("3.5") << 3.5 << 0 << 4LL << 4LL;
        QTest::newRow("0.125 to 2") << 0.125 << 2 << 12LL << 13LL;
        QTest::newRow("-0.125 to 2") << -0.125 << 2 << -12LL << -13LL;
        // Binary 1.005 is just below 1.005: the decimal value still rounds up away from zero.
        QTest::newRow("1.005 to 2") << 1.005 << 2 << 100LL << 101LL;
        // Here both rules agree, since 101.5 lies between 101 and 102 and the even neighbour is
        // also the one further from zero.
        QTest::newRow("1.015 to 2") << 1.015 << 2 << 102LL << 102LL;
        // In units of 0.0001 this is 0.5, and zero counts as even. The next row is 1.5 units,
        // where both rules give 2.
        QTest::newRow("0.00005 to 4") << 0.00005 << 4 << 0LL << 1LL;
        QTest::newRow("0.00015 to 4") << 0.00015 << 4 << 2LL << 2LL;
        QTest::newRow("tiny") << 1e-9 << 4 << 0LL << 0LL;
        QTest::newRow("large") << 12345678901.2345 << 4 << 123456789012345LL << 123456789012345LL;
        QTest::newRow("1e10 to 0") << 1e10 << 0 << 10000000000LL << 10000000000LL;
    }
    void rounding()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(qint64, halfEven);
        QFETCH(qint64, halfAway);
        QCOMPARE(db::decimal::roundScaled(value, decimals, Rounding::HalfEven), halfEven);
        QCOMPARE(db::decimal::roundScaled(value, decimals, Rounding::HalfAwayFromZero), halfAway);
    }

    // 1e20 with four decimals would be 1e24, far beyond the 9.22e18 or so that a 64-bit integer
    // holds. NaN has no decimal value at all. Both must throw, because a converted number would
    // look like a real amount.
    void roundingRefusesWhatCannotFit()
    {
        QVERIFY_THROWS_EXCEPTION(db::EngineError,
                                 db::decimal::roundScaled(1e20, 4, Rounding::HalfEven));
        QVERIFY_THROWS_EXCEPTION(db::EngineError,
                                 db::decimal::roundScaled(std::nan(""), 4, Rounding::HalfEven));
    }

    // Doubles enter by their shortest text; products, sums and quotients are exact and the
    // one rounding is the rule named. The large values are those that a relative nudge or a
    // second binary rounding gets a cent wrong.
    void decimalArithmetic_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<char>("op"); // * + / or r (round a)
        QTest::addColumn<double>("b");
        QTest::addColumn<int>("places");
        QTest::addColumn<bool>("halfEven");
        QTest::addColumn<QString>("result");
        // Results are compared as text, so the number of decimals counts too. A value shorter than
        // the places asked for is not padded (59.97, not 59.9700), while one that was cut keeps
        // its zeros, as in 123456789.00 further down.
        QTest::newRow("3 x 19.99") << 3.0 << '*' << 19.99 << 4 << true << "59.97";
        QTest::newRow("0.1 + 0.2") << 0.1 << '+' << 0.2 << 4 << true << "0.3";
        QTest::newRow("10 / 1.07") << 10.0 << '/' << 1.07 << 4 << true << "9.3458";
        // The third decimal is 4, so the amount goes down. Adding a small share of the value
        // before rounding, to help cases such as 1.005, could lift a number of this size over the
        // half.
        QTest::newRow("large, below the half")
            << 123456789.0049 << 'r' << 0.0 << 2 << false << "123456789.00";
        QTest::newRow("long tail below the half")
            << 9999999.994999 << 'r' << 0.0 << 2 << false << "9999999.99";
        QTest::newRow("1.005 away") << 1.005 << 'r' << 0.0 << 2 << false << "1.01";
        QTest::newRow("-0.125 away") << -0.125 << 'r' << 0.0 << 2 << false << "-0.13";
        QTest::newRow("0.125 even") << 0.125 << 'r' << 0.0 << 2 << true << "0.12";
        // The shortest text of this double is 0.3333333333333333, and times 9e14 that is exactly
        // 299999999999999.97. Taking the 17 digits as written here would end in .9790 instead.
        QTest::newRow("17 digits x 15 digits") << 0.33333333333333331 << '*' << 900000000000000.0
                                               << 4 << true << "299999999999999.9700";
    }
    void decimalArithmetic()
    {
        QFETCH(double, a);
        QFETCH(char, op);
        QFETCH(double, b);
        QFETCH(int, places);
        QFETCH(bool, halfEven);
        QFETCH(QString, result);
        const auto rule = halfEven ? Rounding::HalfEven : Rounding::HalfAwayFromZero;
        const db::Decimal x = db::Decimal::fromDouble(a), y = db::Decimal::fromDouble(b);
        db::Decimal r;
        switch (op) {
        case '*':
            // The product is exact, so this is the one place where digits are lost. Rounding the
            // factors first would round twice.
            r = (x * y).rounded(places, rule);
            break;
        case '+':
            r = (x + y).rounded(places, rule);
            break;
        case '/':
            // Division takes the places and the rule itself, because a quotient such as 10 / 1.07
            // never ends and cannot be held exactly for a later rounding.
            r = db::Decimal::divide(x, y, places, rule);
            break;
        default:
            r = x.rounded(places, rule);
        }
        QCOMPARE(r.toString(), result);
        // Back as the double nearest to the decimal result, not divided by a power of ten.
        QCOMPARE(r.toDouble(), result.toDouble());
        // Rounding a result that is already rounded must leave it alone, also after the trip
        // through a double. For 1.005 the first rounding gives 1.01, and the second has to give
        // the same 1.01.
        QCOMPARE(db::decimal::round(r.toDouble(), places, rule), result.toDouble());
    }

    void moneyBeyondItsRangeIsRefused()
    {
        const Currency big = Currency::fromString("900000000000000");
        // Moving the point one place gives 90000000000000. Added to big that makes
        // 990000000000000, above the largest amount of about 922337203685477.58.
        const Currency tenPercent = db::Decimal::fromCurrency(big).shifted(-1).toCurrency();
        try {
            (void)(big + tenPercent);
            QFAIL("the sum wrapped round");
        } catch (const db::EngineError& e) {
            QCOMPARE(e.message(), QStringLiteral("The amount is too large"));
        }
        QVERIFY_THROWS_EXCEPTION(db::EngineError, (void)(-big - tenPercent - tenPercent));
        // The lowest raw value has no positive partner: its negation is one more than INT64_MAX.
        QVERIFY_THROWS_EXCEPTION(db::EngineError, (void)(-Currency::fromRaw(INT64_MIN)));
        // The product, 9900000000000000, is fine as a Decimal. It is the step back to money that
        // must refuse it.
        QVERIFY_THROWS_EXCEPTION(
            db::EngineError,
            (db::Decimal::fromCurrency(big) * db::Decimal::fromInteger(11)).toCurrency());
        for (const char* text : {"nan", "inf", "-inf", "", "1e5x"})
            QVERIFY_THROWS_EXCEPTION(db::EngineError, db::Decimal::fromString(text));
        QVERIFY_THROWS_EXCEPTION(db::EngineError, db::Decimal::fromDouble(std::nan("")));
        // Too many decimals are refused, not rounded, when the amount comes as text. This differs
        // from fromDouble, which rounds.
        try {
            Currency::fromString("1.23456");
            QFAIL("five decimals were taken");
        } catch (const core::Error& e) {
            QCOMPARE(e.message(), QStringLiteral("An amount has at most four decimals: '1.23456'"));
        }
    }

    // The raw value is the amount times 10000, so 12.5 is 125000. The last column is the text with
    // two decimals, where halves go away from zero: -0.125 shows as -0.13, not -0.12.
    void currencyText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QString>("two");
        QTest::newRow("plain") << "12.5" << 125000LL << "12.50";
        QTest::newRow("negative") << "-0.125" << -1250LL << "-0.13";
        QTest::newRow("integer") << "7" << 70000LL << "7.00";
        QTest::newRow("four places") << "1234.5678" << 12345678LL << "1234.57";
    }
    void currencyText()
    {
        QFETCH(QString, text);
        QFETCH(qint64, raw);
        QFETCH(QString, two);
        const Currency c = Currency::fromString(text);
        QCOMPARE(c.raw(), raw);
        QCOMPARE(c.toString(2), two);
        // Without an argument the text must keep all the decimals that matter, so that reading it
        // again gives the same amount.
        QCOMPARE(Currency::fromString(c.toString()), c);
    }

    void currencyAtTheEndsOfItsRange()
    {
        const Currency top = Currency::fromRaw(INT64_MAX);
        const Currency bottom = Currency::fromRaw(INT64_MIN);
        QCOMPARE(top.toString(), QStringLiteral("922337203685477.5807"));
        QCOMPARE(bottom.toString(), QStringLiteral("-922337203685477.5808"));
        // Rounded to whole units the top would be 922337203685478, which is 4193 raw units past
        // the limit. The rounding has to notice this itself, although its input was valid. To two
        // places the same amount goes down and fits.
        QVERIFY_THROWS_EXCEPTION(db::EngineError, top.rounded(0));
        QCOMPARE(top.rounded(2).toString(2), QStringLiteral("922337203685477.58"));
        QCOMPARE(Currency::fromDouble(900000000000000.5).raw(), 9000000000000005000LL);
        // 1e15 would need a raw value of 1e19, while the limit is about 9.22e18.
        QVERIFY_THROWS_EXCEPTION(db::EngineError, Currency::fromDouble(1e15));
    }

    void currencyRefusesBadText()
    {
        // The list covers empty text, a decimal comma, a fifth decimal, letters, an exponent and a
        // doubled sign. The check takes std::exception because it is concerned with the refusal,
        // not with the kind of error.
        for (const char* bad : {"", "1,5", "1.23456", "abc", "1e5", "--1"})
            QVERIFY_THROWS_EXCEPTION(std::exception,
                                     Currency::fromString(QString::fromLatin1(bad)));
    }

    void currencyFromDoubleHalvesToEven()
    {
        QCOMPARE(Currency::fromDouble(0.00005).raw(), 0);
        QCOMPARE(Currency::fromDouble(0.00015).raw(), 2);
        // This is -105000.5 units, and the even neighbour is -105000. Half away from zero would
        // give -105001.
        QCOMPARE(Currency::fromDouble(-10.50005).raw(), -105000);
        // The sum is slightly more than 0.3 in binary, yet it must come out as exactly 3000 units.
        QCOMPARE(Currency::fromDouble(0.1 + 0.2).raw(), 3000);
        // Amounts of four decimals or fewer are taken as their digits stand; longer ones, and
        // those written with an exponent, are rounded.
        QCOMPARE(Currency::fromDouble(12.3456).raw(), 123456);
        QCOMPARE(Currency::fromDouble(-0.005).raw(), -50);
        QCOMPARE(Currency::fromDouble(-0.0).raw(), 0);
        QCOMPARE(Currency::fromDouble(250.0).raw(), 2500000);
        QCOMPARE(Currency::fromDouble(99999999999.9999).raw(), Q_INT64_C(999999999999999));
        QCOMPARE(Currency::fromDouble(1e-05).raw(), 0);
        QCOMPARE(Currency::fromDouble(3e-04).raw(), 3);
        QCOMPARE(Currency::fromDouble(1e6).raw(), Q_INT64_C(10000000000));
        QCOMPARE(Currency::fromDouble(123456789012345.0).raw(), Q_INT64_C(1234567890123450000));
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgres");
        QTest::addColumn<QStringList>("names");
        // Names are matched without regard to case, so both spellings share slot 1 and one bound
        // value. The slot keeps the spelling that came first.
        QTest::newRow("named shared")
            << "SELECT * FROM \"User\" WHERE UPPER(\"UserName\") = UPPER(:LoginName) OR x = "
               ":loginname"
            << "SELECT * FROM \"User\" WHERE UPPER(\"UserName\") = UPPER(?1) OR x = ?1"
            << "SELECT * FROM \"User\" WHERE UPPER(\"UserName\") = UPPER($1) OR x = $1"
            << QStringList{"LoginName"};
        // Each question mark gets a slot of its own with an empty name, so there are as many
        // values to bind as there are marks.
        QTest::newRow("positional") << "a = ? AND b = ?"
                                    << "a = ?1 AND b = ?2"
                                    << "a = $1 AND b = $2" << QStringList{"", ""};
        // A colon or question mark inside a string, a quoted identifier, a cast or a comment is
        // not a placeholder. The comment ends with its line, which is why :yes after the line
        // break counts and gets number 1.
        QTest::newRow("inside literals and casts")
            << "SELECT ':no', \":no?\", x::text -- :no\n, :yes"
            << "SELECT ':no', \":no?\", x::text -- :no\n, ?1"
            << "SELECT ':no', \":no?\", x::text -- :no\n, $1" << QStringList{"yes"};
    }
    void placeholders()
    {
        QFETCH(QString, sql);
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        QFETCH(QStringList, names);
        const auto a = db::prepareText(sql, db::PlaceholderStyle::Sqlite);
        QCOMPARE(a.sql, sqlite);
        QCOMPARE(a.slotNames, names);
        QCOMPARE(db::prepareText(sql, db::PlaceholderStyle::Postgres).sql, postgres);
    }

    void scriptSplitting()
    {
        // Semicolons inside a string, a comment or a quoted name do not split. The empty statement
        // between the two at the end and the trailing blanks yield no part, and a comment stays
        // with the statement after it.
        const auto parts = db::splitStatements(
            "INSERT INTO t VALUES ('a;b');\n-- c;d\nINSERT INTO \"x;y\" VALUES (1);;  ");
        QCOMPARE(parts, (QStringList{"INSERT INTO t VALUES ('a;b')",
                                     "-- c;d\nINSERT INTO \"x;y\" VALUES (1)"}));
        QCOMPARE(db::quoteIdentifier("To"), QStringLiteral("\"To\""));
        QCOMPARE(db::quoteString("O'Brien"), QStringLiteral("'O''Brien'"));
        // The backslash must be escaped as well as the two wildcards, since otherwise one in the
        // user's text would act on the character that follows it.
        QCOMPARE(db::escapeLike("50%_a\\b"), QStringLiteral("50\\%\\_a\\\\b"));
    }

    void schemaScript()
    {
        const auto statements = db::parseSchemaScript(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS \"Tax\" (\n"
            "  \"ID\" AUTOINC,\n"
            "  \"TaxCode\" VARCHAR(8),\n"
            "  \"Rate\" FLOAT DEFAULT 0,\n"
            "  \"Limit\" MONEY DEFAULT 10.5,\n"
            "  \"Active\" BOOLEAN DEFAULT TRUE,\n"
            "  \"Name\" CHAR(20) DEFAULT 'It''s',\n"
            "  PRIMARY KEY (\"ID\") COMPRESS NONE\n"
            ") DESCRIPTION 'Tax' USER MAJOR VERSION 1 USER MINOR VERSION 2 LAST AUTOINC 3 "
            "LOCALE CODE 0;\n"
            "CREATE UNIQUE NOCASE INDEX IF NOT EXISTS \"ByTaxCode\" ON \"Tax\" (\"TaxCode\");\n"
            "INSERT INTO \"Tax\" (\"TaxCode\") VALUES ('GST');"));
        QCOMPARE(statements.size(), 3u);
        // std::get throws if the statement was read as another kind, so this line also checks that
        // the first one became a table.
        const auto& t = std::get<db::CreateTable>(statements[0]).table;
        // Six columns: the PRIMARY KEY clause stands in the same list but is not one of them.
        QCOMPARE(t.columns.size(), 6);
        QCOMPARE(t.description, QStringLiteral("Tax"));
        QCOMPARE(t.userMinor, 2);
        QCOMPARE(t.lastAutoInc.value_or(-1), 3);
        // The column is found although the case of its name differs, and the default of a MONEY
        // column is already a Currency, with no double in between.
        QCOMPARE(t.column("limit")->defaultValue.value<Currency>(), Currency::fromString("10.5"));
        QCOMPARE(t.column("Name")->defaultValue.toString(), QStringLiteral("It's"));
        QCOMPARE(t.column("Name")->size, 20);
        const auto& i = std::get<db::CreateIndex>(statements[1]);
        QVERIFY(i.index.unique && i.index.caseInsensitive);
        QCOMPARE(i.index.columns, QStringList{"TaxCode"});
        // A statement that the schema reader does not model is handed on as plain SQL.
        QVERIFY(std::holds_alternative<db::PlainSql>(statements[2]));
    }

    void schemaScriptErrorsNameLineAndColumn()
    {
        try {
            db::parseSchemaScript(QStringLiteral("CREATE TABLE \"A\" (\"x\" INTEGER);\n"
                                                 "CREATE TABLE \"B\" (\n  \"y\" WIDGET)"));
            QFAIL("no error");
        } catch (const db::EngineError& e) {
            QCOMPARE(e.errorNumber(), db::err::SqlError);
            QVERIFY2(e.message().contains("WIDGET") && e.message().contains("line 3"),
                     qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestDbValues)
#include "tst_dbvalues.moc"
