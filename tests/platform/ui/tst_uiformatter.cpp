// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Display formats: number masks, money, program date formats and reading typed text back.
#include <QTest>

#include "platform/db/Datasets.h"
#include "platform/settings/Error.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Formatter.h"
#include "tests/platform/text/FormatCases.h"
#include "tests/support/ScriptedPrompt.h"

using db::Currency;
using db::FieldType;

// Checks ui::Formatter in both directions: values turned into text by a mask, a field or the
// settings, and typed text read back into values. Qt Test runs a slot ending in _data first and
// then the slot it is named for, once for each row, so column names and types must match the
// QFETCH lines. One test goes through ui::DataSource instead, to check how errors reach the
// prompt.
class TestUiFormatter : public QObject {
    Q_OBJECT

private slots:
    void numberMasks_data() { formatcases::numberTable(); }
    void numberMasks()
    {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QFETCH(QString, text);
        const ui::Formatter f;
        QCOMPARE(f.formatNumber(value, mask), text);
    }

    void moneyMasks_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        // A tie rounds away from zero: 0.125 becomes 0.13, where rounding to the even digit would
        // give 0.12.
        QTest::newRow("exact half") << "#,##0.00"
                                    << "0.125"
                                    << "0.13";
        // The part after the semicolon formats negatives and supplies the brackets in place of a
        // minus sign; the tie again goes away from zero, from 2.345 to 2.35.
        QTest::newRow("negative half") << "#,##0.00;(#,##0.00)"
                                       << "-2.345"
                                       << "(2.35)";
        // Eighteen significant digits are more than a double holds for certain, so the amount has
        // to stay in Currency all the way.
        QTest::newRow("large") << "#,##0.00"
                               << "92233720368547.5807"
                               << "92,233,720,368,547.58";
        QTest::newRow("more places") << "0.000000"
                                     << "1.5"
                                     << "1.500000";
    }
    void moneyMasks()
    {
        QFETCH(QString, mask);
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(ui::Formatter().formatNumber(Currency::fromString(value), mask), text);
    }

    void moneyAtTheEndsOfItsRange()
    {
        const ui::Formatter f;
        QCOMPARE(f.formatNumber(Currency::fromRaw(INT64_MAX), "#,##0.00"),
                 QStringLiteral("922,337,203,685,477.58"));
        // The magnitude of INT64_MIN has no positive int64 counterpart, so formatting cannot
        // simply negate the raw value and print it.
        QCOMPARE(f.formatNumber(Currency::fromRaw(INT64_MIN), "0.0000"),
                 QStringLiteral("-922337203685477.5808"));
    }

    void companyCurrencyAndSeparators()
    {
        ui::FormatSettings s;
        s.currencySymbol = QStringLiteral("RM");
        s.decimalSeparator = QLatin1Char(',');
        s.thousandSeparator = QLatin1Char('.');
        const ui::Formatter f(s);
        QCOMPARE(f.formatCurrency(Currency::fromString("-1234.5")), QStringLiteral("-RM1.234,50"));
        // In a mask the comma and the point are fixed signs for grouping and decimals; the
        // settings decide which characters are printed for them.
        QCOMPARE(f.formatNumber(1234.5, "#,##0.00"), QStringLiteral("1.234,50"));
    }

    void dateFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        const struct {
            const char *format, *text;
        } cases[] = {
            {"mm/dd/yyyy", "03/07/2026"}, {"mmm/dd/yyyy", "Mar/07/2026"},
            {"mm-dd-yyyy", "03-07-2026"}, {"mmm-dd-yyyy", "Mar-07-2026"},
            {"dd/mm/yyyy", "07/03/2026"}, {"dd/mmm/yyyy", "07/Mar/2026"},
            {"dd-mm-yyyy", "07-03-2026"}, {"dd-mmm-yyyy", "07-Mar-2026"},
            {"yyyy/mm/dd", "2026/03/07"}, {"yyyy/mmm/dd", "2026/Mar/07"},
            {"yyyy-mm-dd", "2026-03-07"}, {"yyyy-mmm-dd", "2026-Mar-07"},
            {"d/m/yy", "7/3/26"},         {"dddd, d mmmm yyyy", "Saturday, 7 March 2026"},
        };
        for (const auto& c : cases)
            QTest::newRow(c.format) << QString::fromUtf8(c.format) << QString::fromUtf8(c.text);
    }
    void dateFormats()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        ui::FormatSettings s;
        s.dateFormat = format;
        const ui::Formatter f(s);
        // Day 7 and month 3 differ and both are below ten, so a swapped order or a lost leading
        // zero shows in the text.
        const QDate day(2026, 3, 7);
        QCOMPARE(f.formatDate(day), text);
        // Each format must also read its own output, so the two-digit year 26 has to come back as
        // 2026 and the weekday name has to be accepted.
        QCOMPARE(f.parseDate(text), std::optional<QDate>(day));
    }

    void sharedDateTable_data() { formatcases::dateTable(); }
    void sharedDateTable()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(ui::Formatter().formatDateTime(formatcases::dateCaseMoment(), format), text);
    }

    void minutesAfterHours()
    {
        const ui::Formatter f;
        const QDateTime t(QDate(2026, 1, 2), QTime(14, 5, 9));
        // mm means the month in the date part but the minutes after hh: the same two letters give
        // 01 and then 05 here.
        QCOMPARE(f.formatDateTime(t, "dd/mm/yyyy hh:mm:ss"), QStringLiteral("02/01/2026 14:05:09"));
        QCOMPARE(f.formatDateTime(t, "hh:nn am/pm"), QStringLiteral("02:05 pm"));
        QCOMPARE(f.formatDateTime(t), QStringLiteral("01/02/2026 14:05:09"));
    }

    void badDatesRefused_data()
    {
        QTest::addColumn<QString>("text");
        // The default settings put the month first, so 13 fails as a month here and 30 fails as a
        // day of February in the next row.
        QTest::newRow("no month 13") << "13/13/2026";
        QTest::newRow("no 30 February") << "02/30/2026";
        QTest::newRow("words") << "soon";
        QTest::newRow("unknown month") << "Foo/01/2026";
    }
    void badDatesRefused()
    {
        QFETCH(QString, text);
        QCOMPARE(ui::Formatter().parseDate(text), std::nullopt);
    }

    void fieldsShownAndRead()
    {
        db::MemoryCatalog catalog;
        db::MemoryTable t(catalog);
        t.setTableName("T");
        db::TableDef def;
        def.name = "T";
        def.columns = {{"Price", FieldType::Money, 0, {}},
                       {"Qty", FieldType::Float, 0, {}},
                       {"Day", FieldType::Date, 0, {}},
                       {"Done", FieldType::Boolean, 0, {}}};
        def.primaryKey = {"RecordID"};
        t.createTable(def);
        t.open();
        ui::FormatSettings s;
        s.dateFormat = "dd-mmm-yyyy";
        s.currencySymbol = "£";
        const ui::Formatter f(s);
        const db::Field& price = t.fieldByName("Price");
        const QVariant money = QVariant::fromValue(Currency::fromString("1234.5"));
        QCOMPARE(f.displayText(price, money), QStringLiteral("£1,234.50"));
        QCOMPARE(f.editText(price, money), QStringLiteral("1234.50"));
        t.fieldByName("Qty").setDisplayFormat("#,##0.000;(#,##0.000)");
        QCOMPARE(f.displayText(t.fieldByName("Qty"), -2.5), QStringLiteral("(2.500)"));
        QCOMPARE(f.displayText(t.fieldByName("Day"), QDate(2026, 12, 19)),
                 QStringLiteral("19-Dec-2026"));
        t.fieldByName("Done").setDisplayFormat("Yes;No");
        QCOMPARE(f.displayText(t.fieldByName("Done"), false), QStringLiteral("No"));

        // The symbol and the grouping are dropped but the typed decimals stay: 1234.50 keeps its
        // zero, while (12.5) becomes -12.5 with none added.
        QCOMPARE(f.parse(price, "£1,234.50").toString(), QStringLiteral("1234.50"));
        QCOMPARE(f.parse(price, "(12.5)").toString(), QStringLiteral("-12.5"));
        QCOMPARE(f.parse(t.fieldByName("Day"), "19-dec-2026").toDate(), QDate(2026, 12, 19));
        // Blank input means no value, not zero, hence the invalid QVariant.
        QVERIFY(!f.parse(price, "  ").isValid());
        QVERIFY_THROWS_EXCEPTION(db::EngineError, f.parse(price, "12abc"));
        // Where parseDate answers nullopt, parse throws, since an invalid QVariant already stands
        // for blank input.
        QVERIFY_THROWS_EXCEPTION(db::EngineError, f.parse(t.fieldByName("Day"), "31-Feb-2026"));
    }

    // Any error of the program's family reaches the user as its own message through the data
    // source's prompt, not as a library's text.
    void programErrorsShowTheirMessage()
    {
        ui::DataSource source;
        testsupport::ScriptedPrompt prompt;
        source.setPrompt(&prompt);
        // run catches what the callable throws, hands its message to the prompt and returns false.
        QVERIFY(!source.run([] { (void)Currency::fromString("1.23456"); }));
        QVERIFY(!source.run([] { (void)(Currency::fromRaw(INT64_MAX) + Currency::fromRaw(1)); }));
        QVERIFY(
            !source.run([] { throw settings::Error(QStringLiteral("Cannot write Admin.ini")); }));
        QCOMPARE(prompt.errors, (QStringList{"An amount has at most four decimals: '1.23456'",
                                             "The amount is too large", "Cannot write Admin.ini"}));
    }

    void qtPatterns()
    {
        // Qt reads mm as minutes and MM as the month, so the month letters must be raised while dd
        // and yyyy stay as they are.
        QCOMPARE(ui::Formatter::qtDateFormat("mmm-dd-yyyy"), QStringLiteral("MMM-dd-yyyy"));
        QCOMPARE(ui::Formatter::qtDateFormat("dd/mm/yy"), QStringLiteral("dd/MM/yy"));
    }
};

// No application object is created, so tests added here cannot use widgets; those need QTEST_MAIN.
QTEST_APPLESS_MAIN(TestUiFormatter)
#include "tst_uiformatter.moc"
