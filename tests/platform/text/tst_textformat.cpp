// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The format library on its own: the shared table through doubles and exact money, the
// company's settings, and dates read back.
#include <QTest>

#include "platform/text/Format.h"
#include "tests/platform/text/FormatCases.h"

using db::Currency;

// Runs the shared tables through the format library with default settings, then tries a company's
// own symbols, date parsing and values too large for exact money.
class TestTextFormat : public QObject {
    Q_OBJECT

private slots:
    void numbers_data() { formatcases::numberTable(); }
    void numbers()
    {
        QFETCH(QString, mask);
        QFETCH(double, value);
        // This local does not hide the namespace of the same name, since a name before :: is
        // looked up among namespaces and types alone.
        QFETCH(QString, text);
        const text::FormatSettings s;
        QCOMPARE(text::formatNumber(value, mask, s), text);
        // The same value held as money prints the same, wherever it has four places or fewer.
        const Currency money = Currency::fromDouble(value);
        // Money keeps four decimal places. 9999999.994999 has six, comes back as a different
        // double and is left out here.
        if (!mask.isEmpty() && money.toDouble() == value)
            QCOMPARE(text::formatNumber(money, mask, s), text);
    }

    void dates_data() { formatcases::dateTable(); }
    void dates()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(text::formatDateTime(formatcases::dateCaseMoment(), format, {}), text);
    }

    void companySettings()
    {
        text::FormatSettings s;
        s.currencySymbol = QStringLiteral("RM");
        s.decimalSeparator = QLatin1Char(',');
        s.thousandSeparator = QLatin1Char('.');
        s.dateFormat = QStringLiteral("dd-mmm-yyyy");
        // The minus sign goes in front of the currency symbol, while the brackets of the two-part
        // mask below enclose it.
        QCOMPARE(text::formatCurrency(Currency::fromString("-1234.5"), s),
                 QStringLiteral("-RM1.234,50"));
        QCOMPARE(text::formatCurrency(Currency::fromString("-5"), s, "#,##0.00;(#,##0.00)"),
                 QStringLiteral("(RM5,00)"));
        QCOMPARE(text::formatNumber(1234.5, "#,##0.00", s), QStringLiteral("1.234,50"));
        // An empty format means the company's date format, and so does "ddddd" in the next check.
        QCOMPARE(text::formatDate(QDate(2026, 12, 19), {}, s), QStringLiteral("19-Dec-2026"));
        QCOMPARE(
            text::formatDateTime(QDateTime(QDate(2026, 12, 19), QTime(9, 5)), "ddddd hh:nn", s),
            QStringLiteral("19-Dec-2026 09:05"));
        // Month names are read in any case, and the year 26 is taken as 2026.
        QCOMPARE(text::parseDate("19-dec-26", {}, s), std::optional<QDate>(QDate(2026, 12, 19)));
        // A date typed without a year takes it from the settings' today, not from the clock, which
        // keeps this check the same in any year.
        s.today = QDate(2030, 1, 1);
        QCOMPARE(text::parseDate("19/12", {}, s), std::optional<QDate>(QDate(2030, 12, 19)));
    }

    void beyondTheExactRange()
    {
        const text::FormatSettings s;
        // Too large for exact decimals, the value is printed in plain form and the mask is
        // ignored.
        QCOMPARE(text::formatNumber(1e300, "#,##0.00", s), QStringLiteral("1e+300"));
        QCOMPARE(text::formatNumber(std::nan(""), "0.00", s), QStringLiteral("nan"));
        // The smallest 64-bit value has no positive counterpart, so a formatter that simply
        // negated it would overflow.
        QCOMPARE(text::formatNumber(Currency::fromRaw(INT64_MIN), "#,##0.0000", s),
                 QStringLiteral("-922,337,203,685,477.5808"));
    }
};

QTEST_APPLESS_MAIN(TestTextFormat)
#include "tst_textformat.moc"
