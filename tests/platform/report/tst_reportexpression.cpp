// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QTest>

#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "tests/platform/text/FormatCases.h"

using namespace report;

namespace {

// One invoice row, a variable and the company's settings, printed through one text object.
struct Bench {
    MemoryDataSource invoice{QStringLiteral("DL-Invoices"),
                             {QStringLiteral("DocNo"), QStringLiteral("Amount"),
                              QStringLiteral("DocDate"), QStringLiteral("Paid"),
                              QStringLiteral("Note")}};
    // Members are destroyed in reverse order, so the engine goes before the data source it was
    // given.
    Engine engine;

    Bench()
    {
        // One line per field, with "Field=Alias" where the printed name differs. Amount is
        // therefore addressed as "Tot.Aft.Tax", and the unknown field case further down relies on
        // its own name being refused.
        invoice.setAliases(FieldAliases::fromText(
            QStringLiteral("DocNo\nAmount=Tot.Aft.Tax\nDocDate\nPaid\nNote=Recipient Name")));
        // The empty QVariant leaves Note null, which the tests expect to print as no text at all.
        invoice.appendRow(
            {QStringLiteral("INV/7"), -1234.5, QDate(2023, 12, 5), false, QVariant()});
        invoice.open();
        engine.addDataSource(invoice);
        // A variable's value is itself an expression, so plain text needs its own quotes. "2 * 3"
        // in the next call prints as 6.
        engine.variables().set(QStringLiteral("Labels-Body"), QStringLiteral("lbDiscount%"),
                               QStringLiteral("'Disc %'"));
        engine.variables().set(QStringLiteral("Labels-Body"), QStringLiteral("Rate"),
                               QStringLiteral("2 * 3"));
        FormatSettings settings;
        settings.currencySymbol = QStringLiteral("R");
        settings.dateFormat = QStringLiteral("yyyy-mm-dd");
        // A fixed day makes Date() give the same result whenever the tests run.
        settings.today = QDate(2024, 2, 29);
        engine.setFormatSettings(settings);
    }

    // Runs the text through the whole engine: a layout with one text object is loaded, prepared,
    // and the printed text read back from the first page. An expression the engine refuses leaves
    // here as an ExpressionError.
    QString print(const QString& text)
    {
        Layout layout = Layout::loadFromData(
            "<zolvoReport version=\"1\" name=\"x\"><band kind=\"reportTitle\" name=\"Title\" "
            "height=\"10\"><text name=\"txtProbe\" width=\"190\" "
            "height=\"10\"/></band></zolvoReport>");
        // The text is set on the loaded object and not written into the XML, so quotes, "<" and
        // "&" in an expression need no escaping. It has to happen before the layout is moved into
        // the engine.
        static_cast<TextObject*>(layout.findObject(QStringLiteral("txtProbe")))->text = text;
        engine.setLayout(std::move(layout));
        return engine.prepare().pages.front().find(QStringLiteral("txtProbe"))->text;
    }
};

} // namespace

// Expressions are checked by what they print. Each data row gets a fresh Bench, so settings or
// variables changed by one case never reach the next.
class TestReportExpression : public QObject {
    Q_OBJECT

private slots:
    void evaluates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        auto row = [](const char* name, const char* text, const char* expected) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(expected);
        };
        row("literal text and brackets", "a [[b]] c", "a [b] c");
        row("field with dotted alias", "[\"DL-Invoices\".\"Tot.Aft.Tax\"]", "-1234.5");
        row("field with spaced alias is null", "<[\"DL-Invoices\".\"Recipient Name\"]>", "<>");
        row("arithmetic precedence", "[1 + 2 * 3 - 4 / 2]", "5");
        row("unary minus and mod", "[-(7 mod 4)]", "-3");
        row("comparison and logic", "[IIF((1 < 2) AND NOT (3 <= 2) OR False, 'yes', 'no')]", "yes");
        // "+" binds tighter than "&": 1 + 1 gives 2 first, and only then are the three parts
        // joined.
        row("string join", "['a' & 1 + 1 & \"DL-Invoices\".DocNo]", "a2INV/7");
        row("quote doubled inside text", "['Customer''s Ref']", "Customer's Ref");
        row("variable with symbol in its name", "[\"lbDiscount%\"] [Rate]", "Disc % 6");
        // The mask's second section is for negative values and brings its own sign, here the
        // parentheses, so no minus is printed as well.
        row("negative section",
            "[FormatFloat('#,##0.00;(#,##0.00)', \"DL-Invoices\".\"Tot.Aft.Tax\")]", "(1,234.50)");
        row("positive section", "[FormatFloat('#,##0.00;(#,##0.00)', 1234567.891)]",
            "1,234,567.89");
        // The section is chosen after rounding: 0.001 becomes 0.00 at two decimals and so takes
        // the zero section, though the value is not zero.
        row("zero section", "[FormatFloat('#,##0.00;(#,##0.00);Nil', 0.001)]", "Nil");
        row("minus only when shown", "[FormatFloat('0.00', -0.001)]", "0.00");
        // The double nearest to 1.005 lies slightly below it, yet the result must be 1.01, because
        // the decimal digits decide.
        row("halves away from zero", "[FormatFloat('0.00', 1.005)] [FormatFloat('0', -2.5)]",
            "1.01 -3");
        row("optional decimals", "[FormatFloat('0.##', 2.5)] [FormatFloat('#,##0.##', 1000)]",
            "2.5 1,000");
        row("literal in mask", "[FormatFloat('0.0\" %\"', 12.34)]", "12.3 %");
        row("company currency",
            "[FormatCurrency(\"DL-Invoices\".\"Tot.Aft.Tax\")] [CurrencySymbol()]", "-R1,234.50 R");
        row("currency in parentheses", "[FormatCurrency(-5, '#,##0.00;(#,##0.00)')]", "(R5.00)");
        // A bare date field and DateToStr both follow the dateFormat of the settings. The second
        // date is the "today" set in Bench.
        row("company date format", "[\"DL-Invoices\".DocDate] [DateToStr(Date())]",
            "2023-12-05 2024-02-29");
        row("date mask", "[FormatDateTime('dddd d mmm yy', \"DL-Invoices\".DocDate)]",
            "Tuesday 5 Dec 23");
        // Directly after hours "mm" means minutes. Half a day is 12:00, while reading it as the
        // month would print 12:01.
        row("minutes after hours", "[FormatDateTime('hh:mm', EncodeDate(2024, 1, 1) + 0.5)]",
            "12:00");
        // Positions count from 1: Copy takes "olv" from position 2, the trimmed text has 2
        // characters and "v" is the 4th letter.
        row("text functions",
            "[UpperCase(Copy('zolvo', 2, 3))][Length(Trim('  ab '))][Pos('v', 'zolvo')]", "OLV24");
        row("rounding", "[Round(2.345, 2)] [Trunc(-2.7)] [Abs(-3)]", "2.35 -2 3");
        // The decimal value decides, not a nudged double: no cent is added to large amounts.
        row("rounding large amounts", "[Round(123456789.0049, 2)] [Round(-1.005, 2)]",
            "123456789 -1.01");
        row("dates subtract to days", "[EncodeDate(2024, 3, 1) - EncodeDate(2024, 2, 1)]", "29");
        row("boolean field", "[\"DL-Invoices\".Paid] [NOT \"DL-Invoices\".Paid]", "False True");
        row("page numbers", "[Page]/[TotalPages]", "1/1");
    }

    void evaluates()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Bench bench;
        QCOMPARE(bench.print(text), expected);
    }

    // The table the windows' formatter passes too: a printed amount reads as it does on screen.
    void sharedNumberTable_data() { formatcases::numberTable(); }
    void sharedNumberTable()
    {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QFETCH(QString, text);
        Bench bench;
        // Default settings replace the ones Bench chose, so the shared table is not read with this
        // bench's currency and date format.
        bench.engine.setFormatSettings({});
        // Layout expressions write numbers without an exponent.
        QString number = QString::number(value, 'g', QLocale::FloatingPointShortest);
        // The shortest form of 0.0000001 is "1e-07", so such a value is written again in fixed
        // notation with 20 decimals.
        if (number.contains(QLatin1Char('e')))
            number = QString::number(value, 'f', 20);
        // Both values go into one arg() call, so a "%1" inside a mask would not be replaced in a
        // second pass.
        QCOMPARE(bench.print(QStringLiteral("[FormatFloat('%1', %2)]").arg(mask, number)), text);
    }

    void sharedDateTable_data() { formatcases::dateTable(); }
    void sharedDateTable()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        Bench bench;
        // 14:05:09 is 50,709 seconds into the day.
        QCOMPARE(bench.print(QStringLiteral("[FormatDateTime('%1', EncodeDate(2026, 3, 7) + "
                                            "50709 / 86400)]")
                                 .arg(format)),
                 text);
    }

    void errorsNameTheObject_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown field") << "[\"DL-Invoices\".Amount]"
                                       << "unknown field \"Amount\" of dataset \"DL-Invoices\"";
        QTest::newRow("unknown dataset") << "[Customers.Name]"
                                         << "unknown dataset \"Customers\"";
        QTest::newRow("unknown function") << "[Exec('rm')]"
                                          << "unknown function \"Exec\"";
        QTest::newRow("unknown variable") << "[lhNothing]"
                                          << "unknown variable \"lhNothing\"";
        QTest::newRow("syntax") << "[1 +]"
                                << "unexpected end";
        QTest::newRow("missing bracket") << "Total [1 + 2"
                                         << "\"]\" missing";
        QTest::newRow("wrong argument count") << "[FormatFloat(1)]"
                                              << "FormatFloat takes 2 argument(s)";
        // The divisor becomes zero only when the field is read and multiplied, so the check has to
        // happen during evaluation.
        QTest::newRow("division by zero") << "[10 / (\"DL-Invoices\".\"Tot.Aft.Tax\" * 0)]"
                                          << "division by zero";
        QTest::newRow("not a number") << "['abc' * 2]"
                                      << "'abc' is not a number";
        // "Title" does exist in the layout that print() builds, but as a report title, and Sum
        // accepts data bands only.
        QTest::newRow("total outside a data band") << "[Sum(1, Title)]"
                                                   << "unknown data band \"Title\"";
    }

    void errorsNameTheObject()
    {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        Bench bench;
        try {
            bench.print(text);
            QFAIL("the expression was accepted");
        } catch (const ExpressionError& e) {
            QCOMPARE(e.objectName(), QStringLiteral("txtProbe"));
            QCOMPARE(e.reason(), reason);
            QVERIFY(e.message().contains(QStringLiteral("txtProbe")));
        }
    }

    void variableCycleIsRefused()
    {
        Bench bench;
        // Both variables are accepted when set, as an expression may name a variable defined
        // later. The refusal comes when [a] is printed: a needs b, b needs a, and without the
        // check evaluation would never end.
        bench.engine.variables().set(QStringLiteral("c"), QStringLiteral("a"),
                                     QStringLiteral("b + 1"));
        bench.engine.variables().set(QStringLiteral("c"), QStringLiteral("b"),
                                     QStringLiteral("a + 1"));
        QVERIFY_THROWS_EXCEPTION(ExpressionError, bench.print(QStringLiteral("[a]")));
    }
};

// The class is defined in a .cpp file, so its moc output is included below, or the Q_OBJECT
// members would have no definition.
QTEST_MAIN(TestReportExpression)
#include "tst_reportexpression.moc"
