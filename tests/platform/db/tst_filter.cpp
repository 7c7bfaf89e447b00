// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Filter texts as users type them: deep nesting refused with an error, long lists and long LIKE
// patterns matched.
#include <QTest>

#include "platform/db/EngineError.h"
#include "platform/db/FilterExpression.h"

using db::EngineError;
using db::FilterExpression;

namespace {

// The filter is parsed in the constructor and evaluated in matches(), so a malformed text throws
// before a value is asked for. The lookup ignores the field name, which means that every field in
// the filter reads as x.
bool matches(const QString& filter, const QVariant& x, bool caseInsensitive = false)
{
    const FilterExpression e(filter, caseInsensitive);
    return e.matches([&](const QString&) { return x; });
}

QString repeated(const QString& part, int times)
{
    QString s;
    s.reserve(part.size() * times);
    for (int i = 0; i < times; ++i)
        s += part;
    return s;
}

} // namespace

// Two limits are kept apart here: depth of nesting, which is refused with an error, and plain
// length, which has to work. A parser or evaluator that recursed once per level or term without a
// bound would exhaust the stack on these texts and end the whole program.
class TestFilter : public QObject {
    Q_OBJECT

private slots:
    // Each row nests by a different route through the grammar, because a depth check in one of
    // them does not cover the rest. The sums have no brackets at all, but a long chain of + counts
    // as nesting too.
    void deepNestingIsRefused_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("parentheses") << repeated("(", 10000) + "x = 1" + repeated(")", 10000);
        QTest::newRow("NOTs") << repeated("NOT ", 50000) + "x = 1";
        QTest::newRow("signs") << repeated("- ", 50000) + "1 = x";
        QTest::newRow("sums") << "x" + repeated(" + x", 50000) + " = 1";
        QTest::newRow("functions") << repeated("UPPER(", 5000) + "x" + repeated(")", 5000);
        QTest::newRow("lists in parentheses")
            << repeated("(x = 1 OR ", 5000) + "x = 2" + repeated(")", 5000);
    }
    void deepNestingIsRefused()
    {
        QFETCH(QString, filter);
        // Building the expression must already fail; matches() is not reached. Inputs this deep
        // have to be stopped while they are parsed.
        try {
            FilterExpression e(filter, false);
            QFAIL("a filter nested far too deeply was taken");
        } catch (const EngineError& e) {
            QCOMPARE(e.errorNumber(), db::err::SqlError);
            QVERIFY2(e.message().contains(QLatin1String("nested too deeply")),
                     qPrintable(e.message()));
            QVERIFY(e.message().size() < 400); // the text is not quoted in full
        }
    }

    void reasonableNestingAndLongListsWork()
    {
        QVERIFY(matches(repeated("(", 100) + "x = 1" + repeated(")", 100), 1));
        // This makes 100 NOTs, an even number, so they cancel out and x = 1 decides.
        QVERIFY(matches(repeated("NOT NOT ", 50) + "x = 1", 1));
        // The terms run from x = 0 to x = 49999. The value 49999 is met by the last term alone, so
        // the whole list has to be walked, and 50000 is met by none.
        QStringList terms;
        for (int i = 0; i < 50000; ++i)
            terms << QStringLiteral("x = %1").arg(i);
        const QString anyOf = terms.join(QLatin1String(" OR "));
        QVERIFY(matches(anyOf, 49999));
        QVERIFY(!matches(anyOf, 50000));
        QVERIFY(!matches(anyOf, QVariant())); // unknown, never true
        QVERIFY(matches(repeated("x > 0 AND ", 50000) + "x < 2", 1));
        // The last term is the false one here, so the result shows that the end of the chain is
        // evaluated too.
        QVERIFY(!matches(repeated("x > 0 AND ", 50000) + "x < 1", 1));
        // Three-valued logic over a list: a known true decides OR, a known false decides AND.
        QVERIFY(matches("y = 1 OR x = 1 OR y = 2", 1));
        // With a null x the two comparisons are unknown and IS NULL is true, so the AND is
        // unknown. NOT leaves unknown as it is, and the row does not match. Treating unknown as
        // false would turn this into a match.
        QVERIFY(!matches("NOT (x = 2 AND x IS NULL AND x = 1)", QVariant()));
    }

    void like_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<bool>("expected");
        QTest::newRow("prefix") << "abc"
                                << "a%" << false << true;
        QTest::newRow("one character") << "abc"
                                       << "a_c" << false << true;
        QTest::newRow("one too many") << "abbc"
                                      << "a_c" << false << false;
        QTest::newRow("inside") << "xxabyy"
                                << "%ab%" << false << true;
        // The first place where the pattern's last part could start is not the right one. The
        // matcher has to move on until "ab" falls on the end of the value.
        QTest::newRow("backtracking") << "aaaab"
                                      << "%a%ab" << false << true;
        // "bc" does occur, but the "d" after it is not covered, since the pattern must account for
        // the whole value.
        QTest::newRow("must end") << "abcd"
                                  << "%bc" << false << false;
        QTest::newRow("empty pattern") << ""
                                       << "" << false << true;
        QTest::newRow("only percent") << ""
                                      << "%%" << false << true;
        QTest::newRow("regex characters are plain") << "a.c"
                                                    << "a.c" << false << true;
        QTest::newRow("dot is no wildcard") << "abc"
                                            << "a.c" << false << false;
        QTest::newRow("case kept") << "Abc"
                                   << "a%" << false << false;
        QTest::newRow("case folded") << "JÜRGEN"
                                     << "jür%" << true << true;
        // The emoji is two UTF-16 units in a QString, yet one underscore has to take both.
        QTest::newRow("emoji is one character") << "a😀b"
                                                << "a_b" << false << true;
        QTest::newRow("long pattern")
            << QString(40000, 'x') + "tail" << QString(40000, 'x') + "%" << false << true;
        // The texts agree for 39999 characters and differ in the last one before the percent sign.
        QTest::newRow("long pattern, other text")
            << QString(40000, 'y') << QString(39999, 'y') + "x%" << false << false;
        QTest::newRow("long pattern with wildcards")
            << repeated("ab", 30000) << repeated("a_", 30000) << false << true;
    }
    void like()
    {
        QFETCH(QString, value);
        QFETCH(QString, pattern);
        QFETCH(bool, caseInsensitive);
        QFETCH(bool, expected);
        QString quoted = pattern;
        // Inside a filter a quote in a string is written twice; a single one would end the literal
        // early.
        quoted.replace(QLatin1String("'"), QLatin1String("''"));
        QCOMPARE(matches("x LIKE '" + quoted + "'", value, caseInsensitive), expected);
        // The value is never null here, so NOT LIKE has to be the exact opposite. With a null both
        // would be unknown.
        QCOMPARE(matches("x NOT LIKE '" + quoted + "'", value, caseInsensitive), !expected);
    }

    // The pattern comes from the row, so it cannot be prepared once when the filter is parsed: one
    // expression has to serve different patterns.
    void likePatternFromAField()
    {
        const FilterExpression e(QStringLiteral("a LIKE b"), false);
        auto row = [](QString a, QString b) {
            // The strings are captured by value, because the parameters are gone by the time the
            // returned function is called.
            return [a, b](const QString& f) { return f == QLatin1String("a") ? a : b; };
        };
        QVERIFY(e.matches(row("abc", "a%")));
        QVERIFY(!e.matches(row("abc", "b%")));
    }
};

QTEST_GUILESS_MAIN(TestFilter)
#include "tst_filter.moc"
