// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include <QLocale>
#include <QTest>

#include "company/UCurr.h"
#include "platform/db/EngineError.h"

using db::Currency;

namespace {

// Amounts are parsed from decimal text, so the expected values are exact and pass through no
// double. The tests then compare the raw integers, which count ten-thousandths: 0.125 is 1250.
Currency money(const char* text)
{
    return Currency::fromString(QString::fromLatin1(text));
}

// Exact text of a double, so that a result one unit in the last place off fails.
QString exact(double value)
{
    // Seventeen significant digits tell any two different doubles apart, and the text also
    // separates -0 from 0, which a plain comparison would not.
    return QString::number(value, 'g', 17);
}

} // namespace

class TestCurr : public QObject {
    Q_OBJECT

private slots:
    // Runs after each data row too. The default locale belongs to the whole process, so a German
    // row would otherwise carry over into the tests that follow.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Rounding goes to two places with halves away from zero on either side: raw 1250 becomes 1300
    // and raw -1250 becomes -1300, while 1.0049 stays below the half and gives 1.
    void floatToCurrency_data()
    {
        QTest::addColumn<Currency>("value");
        QTest::addColumn<Currency>("expected");
        QTest::newRow("half up") << money("0.125") << money("0.13");
        QTest::newRow("half down, negative") << money("-0.125") << money("-0.13");
        QTest::newRow("1.005") << money("1.005") << money("1.01");
        QTest::newRow("-1.005") << money("-1.005") << money("-1.01");
        QTest::newRow("just below half") << money("1.0049") << money("1");
        QTest::newRow("just below half, negative") << money("-1.0049") << money("-1");
        QTest::newRow("already two places") << money("2.5") << money("2.5");
        constexpr auto max = std::numeric_limits<std::int64_t>::max(); // ...5807
        constexpr auto min = std::numeric_limits<std::int64_t>::min(); // ...5808
        // The raw value ends in 5807, and its last two digits are below 50, so it goes down to
        // 5800. Adding half a unit before dividing would overflow 64 bits here.
        QTest::newRow("largest money value")
            << Currency::fromRaw(max) << Currency::fromRaw(9223372036854775800);
        // Ends in 5750, an exact half, and goes up to 5800, the highest multiple of 100 that still
        // fits.
        QTest::newRow("half below the largest")
            << Currency::fromRaw(max - 57) << Currency::fromRaw(9223372036854775800);
        QTest::newRow("smallest money value")
            << Currency::fromRaw(min) << Currency::fromRaw(-9223372036854775800);
    }

    void floatToCurrency()
    {
        QFETCH(Currency, value);
        QFETCH(Currency, expected);
        QCOMPARE(FloatToCurrency(value).raw(), expected.raw());
    }

    // A floating result becomes money at 0.0001, halves to even, and then 2 places, halves
    // away from zero, both on the decimal value the user sees.
    void floatingResultToTwoPlaces_data()
    {
        // asMoney holds the result of the first rounding, so a failure shows which of the two
        // steps went wrong.
        QTest::addColumn<double>("value");
        QTest::addColumn<Currency>("asMoney");
        QTest::addColumn<Currency>("expected");
        QTest::newRow("1.005") << 1.005 << money("1.005") << money("1.01");
        // The nearest double lies slightly below 2.675, so rounding the binary value would give
        // 2.67. The expected 2.68 needs the decimal digits.
        QTest::newRow("2.675") << 2.675 << money("2.675") << money("2.68");
        // Halfway between 0.1234 and 0.1235, the even 0.1234 wins. In the next row 0.12355 goes up
        // to 0.1236 for the same reason.
        QTest::newRow("half even at the fourth place, down")
            << 0.12345 << money("0.1234") << money("0.12");
        QTest::newRow("half even at the fourth place, up")
            << 0.12355 << money("0.1236") << money("0.12");
        // Halfway between -0.0001 and 0, and zero is the even neighbour.
        QTest::newRow("-0.00005") << -0.00005 << money("0") << money("0");
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << money("0.3") << money("0.3");
    }

    void floatingResultToTwoPlaces()
    {
        QFETCH(double, value);
        QFETCH(Currency, asMoney);
        QFETCH(Currency, expected);
        const Currency converted = Currency::fromDouble(value);
        QCOMPARE(converted.raw(), asMoney.raw());
        QCOMPARE(FloatToCurrency(converted).raw(), expected.raw());
    }

    void roundToDecimals_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("0.125") << 2 << 0.125 << 0.13;
        QTest::newRow("-0.125") << 2 << -0.125 << -0.13;
        QTest::newRow("1.005") << 2 << 1.005 << 1.01;
        QTest::newRow("1.015") << 2 << 1.015 << 1.02;
        QTest::newRow("-1.015") << 2 << -1.015 << -1.02;
        QTest::newRow("2.5") << 0 << 2.5 << 3.0;
        QTest::newRow("-2.5") << 0 << -2.5 << -3.0;
        QTest::newRow("stock quantity") << 6 << 0.1234565 << 0.123457;
        QTest::newRow("below the last place") << 2 << 0.004 << 0.0;
        QTest::newRow("0.1 + 0.2") << 2 << 0.1 + 0.2 << 0.3;
        QTest::newRow("sixteen digits") << 2 << 1234567890123.455 << 1234567890123.46;
        // Already a whole number, and beyond the range of a 64-bit integer, so it must come back
        // unchanged and not go through integer scaling.
        QTest::newRow("no place left to round") << 2 << 1e20 << 1e20;
        QTest::newRow("fifteen places") << 15 << 0.1234567890123456 << 0.123456789012346;
    }

    void roundToDecimals()
    {
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(exact(RoundToDecimals(decimals, value)), exact(expected));
    }

    void roundToDecimalsRefuses()
    {
        // Places from 0 to 15 are accepted, and the data rows use both ends; one step outside
        // either end is refused. NaN raises a different type, the database error.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, RoundToDecimals(-1, 1.5));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, RoundToDecimals(16, 1.5));
        QVERIFY_THROWS_EXCEPTION(db::EngineError,
                                 RoundToDecimals(2, std::numeric_limits<double>::quiet_NaN()));
    }

    // Halves go to the even neighbour here, unlike in RoundToDecimals: 2.5 gives 2 here but 3
    // there.
    void roundToInteger_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("3.5") << 3.5 << 4;
        QTest::newRow("-2.5") << -2.5 << -2;
        QTest::newRow("-3.5") << -3.5 << -4;
        QTest::newRow("0.5") << 0.5 << 0;
        // This value and the next are the doubles directly below and above 2.5, so only an exact
        // tie may take the even rule.
        QTest::newRow("below a half") << 2.4999999999999996 << 2;
        QTest::newRow("above a half") << 2.5000000000000004 << 3;
        QTest::newRow("largest") << 2147483647.4 << 2147483647;
        // A tie between -2147483648 and -2147483649. The even one is the smallest int, so the
        // value just fits.
        QTest::newRow("smallest") << -2147483648.5 << std::numeric_limits<int>::min();
    }

    void roundToInteger()
    {
        QFETCH(double, value);
        QFETCH(int, expected);
        QCOMPARE(RoundToInteger(value), expected);
    }

    void roundToIntegerOutOfRange_data()
    {
        QTest::addColumn<double>("value");
        // The tie goes to the even 2147483648, one more than an int can hold. The range therefore
        // has to be checked on the rounded value.
        QTest::newRow("half above the largest, to even") << 2147483647.5;
        QTest::newRow("below the smallest") << -2147483648.6;
        QTest::newRow("huge") << 1e300;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    }

    void roundToIntegerOutOfRange()
    {
        QFETCH(double, value);
        QVERIFY_THROWS_EXCEPTION(std::range_error, RoundToInteger(value));
    }

    void plainTextIgnoresTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<Currency>("value");
        QTest::addColumn<QString>("expected");
        // A German locale would write a decimal comma. The plain text keeps the point, has no
        // group separators and drops trailing zeros.
        QTest::newRow("German") << "de_DE" << money("1234.50") << "1234.5";
        QTest::newRow("French") << "fr_FR" << money("-1234567.8900") << "-1234567.89";
        QTest::newRow("whole") << "de_DE" << money("12") << "12";
        QTest::newRow("zero") << "de_DE" << money("0") << "0";
        QTest::newRow("smallest step") << "de_DE" << money("-0.0001") << "-0.0001";
        // All nineteen digits must appear, more than a double can carry, so the text has to come
        // from the integer.
        QTest::newRow("largest") << "de_DE"
                                 << Currency::fromRaw(std::numeric_limits<std::int64_t>::max())
                                 << "922337203685477.5807";
    }

    void plainTextIgnoresTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(Currency, value);
        QFETCH(QString, expected);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(CurrencyToPlainText(value), expected);
    }
};

QTEST_GUILESS_MAIN(TestCurr)
#include "tst_curr.moc"
