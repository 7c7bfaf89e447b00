// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The delimited-text reader and writer: every dialect read, what the writer does with the
// characters that would break a record, and the character sets a file comes in.
#include <QTest>

#include "platform/text/Delimited.h"

using text::DelimitedDialect;

namespace {

// Takes the line end last so that callers can leave it at CR LF. The struct wants it between
// separator and qualifier, so the arguments change places here.
DelimitedDialect dialect(QChar separator, QChar qualifier, const QString& end = "\r\n")
{
    return DelimitedDialect{separator, end, qualifier};
}

// Flattens parsed records into one string, so that a table row can state a whole result: two
// records of two fields read "a|b / c|d". No records and one record with a single empty field both
// give an empty string, so this form can't tell them apart.
QString joined(const std::vector<QStringList>& rows)
{
    QStringList out;
    for (const QStringList& r : rows)
        out << r.join(QLatin1Char('|'));
    return out.join(QStringLiteral(" / "));
}

} // namespace

// Checks the reader against fixed texts, the writer by reading its output back, and the decoding
// of bytes into text. The round trip relies on the reader's behaviour, so a failure in read() is
// the one to look at first.
class TestDelimited : public QObject {
    Q_OBJECT

private slots:
    void read_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QChar>("qualifier");
        // Rows count from 1 and lastRow is included. A lastRow of 0 sets no limit.
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<QString>("rows"); // fields by "|", records by " / "
        const QChar dq('"');
        // A null QChar means that the dialect has no separator or no qualifier.
        const QChar none;
        QTest::newRow("comma, CR LF") << "a,b\r\nc,d\r\n"
                                      << QChar(',') << dq << 1 << 0 << "a|b / c|d";
        QTest::newRow("LF only") << "a,b\nc,d\n" << QChar(',') << dq << 1 << 0 << "a|b / c|d";
        QTest::newRow("CR only") << "a,b\rc,d" << QChar(',') << dq << 1 << 0 << "a|b / c|d";
        // CR LF counts as one line end and the blank line gives no record, so four line ends leave
        // three records.
        QTest::newRow("mixed ends, blank lines")
            << "a\r\n\r\nb\nc\r" << QChar(',') << dq << 1 << 0 << "a / b / c";
        QTest::newRow("tab") << "a\tb c\t\"d\te\"" << QChar('\t') << dq << 1 << 0 << "a|b c|d\te";
        QTest::newRow("semicolon") << "1,5;x" << QChar(';') << dq << 1 << 0 << "1,5|x";
        // Separators in a row are not merged: two spaces enclose an empty field.
        QTest::newRow("space") << "a b  c" << QChar(' ') << dq << 1 << 0 << "a|b||c";
        QTest::newRow("other separator") << "a#b" << QChar('#') << dq << 1 << 0 << "a|b";
        QTest::newRow("no separator") << "a,b\r\nc" << none << dq << 1 << 0 << "a,b / c";
        QTest::newRow("embedded separator")
            << "\"Smith, J\",2" << QChar(',') << dq << 1 << 0 << "Smith, J|2";
        QTest::newRow("doubled qualifier")
            << "\"say \"\"hi\"\"\",x" << QChar(',') << dq << 1 << 0 << "say \"hi\"|x";
        QTest::newRow("newline in quotes")
            << "\"l1\r\nl2\",b\r\nc" << QChar(',') << dq << 1 << 0 << "l1\r\nl2|b / c";
        // With the apostrophe as qualifier, double quotes are ordinary characters and stay in the
        // value.
        QTest::newRow("apostrophe qualifier")
            << "'a,b',\"c\"" << QChar(',') << QChar('\'') << 1 << 0 << "a,b|\"c\"";
        QTest::newRow("typed qualifier")
            << "~a,b~,c" << QChar(',') << QChar('~') << 1 << 0 << "a,b|c";
        QTest::newRow("no qualifier") << "\"a\",\"b" << QChar(',') << none << 1 << 0 << "\"a\"|\"b";
        // Without a closing qualifier the comma and the line end are data too, so the text becomes
        // one field.
        QTest::newRow("unclosed qualifier runs to the end")
            << "\"a,b\r\nc" << QChar(',') << dq << 1 << 0 << "a,b\r\nc";
        // Two commas make three empty fields. The second record is a pair of qualifiers, which
        // counts as one empty field and is not dropped like a blank line.
        QTest::newRow("empty fields") << ",,\r\n\"\"" << QChar(',') << dq << 1 << 0 << "|| / ";
        QTest::newRow("header skipped")
            << "Name,Tel\r\nA,1\r\nB,2" << QChar(',') << dq << 2 << 0 << "A|1 / B|2";
        // Of the records h, 1, 2, 3 the second and third remain.
        QTest::newRow("first and last row")
            << "h\r\n1\r\n2\r\n3" << QChar(',') << dq << 2 << 3 << "1 / 2";
    }
    void read()
    {
        QFETCH(QString, text);
        QFETCH(QChar, separator);
        QFETCH(QChar, qualifier);
        QFETCH(int, firstRow);
        QFETCH(int, lastRow);
        QTEST(joined(text::ReadDelimited(text, dialect(separator, qualifier), firstRow, lastRow)),
              "rows");
    }

    // What the writer makes is read back as the values it was given, in every dialect.
    void writeThenRead_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QChar>("qualifier");
        QTest::addColumn<QString>("end");
        QTest::newRow("CSV") << QChar(',') << QChar('"') << "\r\n";
        QTest::newRow("tab, LF") << QChar('\t') << QChar('"') << "\n";
        QTest::newRow("semicolon, CR, apostrophe") << QChar(';') << QChar('\'') << "\r";
    }
    void writeThenRead()
    {
        QFETCH(QChar, separator);
        QFETCH(QChar, qualifier);
        QFETCH(QString, end);
        // The values hold the three separators, both qualifiers, a line end and nothing at all, so
        // in each dialect some of them need quoting or doubling.
        const QStringList values{"plain", "with , ; \t", "quote \" and ' inside", "memo\r\nline 2",
                                 ""};
        text::DelimitedWriter w(dialect(separator, qualifier, end));
        // The second record shows that endRecord starts a fresh one, without a separator carried
        // over in front of its first field.
        for (int r = 0; r < 2; ++r) {
            for (const QString& v : values)
                w.addText(v);
            w.addBare(QStringLiteral("12.5"));
            w.endRecord();
        }
        // The reader gets the default CR LF even when the writer used LF or CR, because it accepts
        // any of the three as a line end.
        const auto rows = text::ReadDelimited(w.text(), dialect(separator, qualifier));
        QCOMPARE(rows.size(), std::size_t(2));
        QCOMPARE(rows[1], values + QStringList{"12.5"});
        // The bare value stands unquoted right before the line end.
        QVERIFY(w.text().endsWith(QStringLiteral("12.5") + end));
    }

    // With no qualifier to protect them, line ends and separators inside a text are replaced by a
    // space. CR LF becomes one space, not two, and double quotes pass unchanged.
    void writeWithoutQualifier()
    {
        text::DelimitedWriter w(dialect(QChar(','), QChar()));
        w.addText(QStringLiteral("memo\r\nline 2\nline 3"));
        w.addText(QStringLiteral("a,b \"c\""));
        w.addBare(QStringLiteral("3"));
        w.endRecord();
        QCOMPARE(w.text(), QStringLiteral("memo line 2 line 3,a b \"c\",3\r\n"));
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString accented = QStringLiteral("Caf\u00e9 \u20ac5");
        QTest::newRow("UTF-8 with BOM")
            << QByteArray("\xEF\xBB\xBF") + accented.toUtf8() << accented;
        QTest::newRow("UTF-8") << accented.toUtf8() << accented;
        // A lone E9 followed by a space is not valid UTF-8, which is what tells these bytes from
        // the row above. The literal is split because "\x805" would be read as one longer hex
        // escape.
        QTest::newRow("Windows-1252") << QByteArray("Caf\xE9 \x80"
                                                    "5")
                                      << accented;
        QTest::newRow("ASCII") << QByteArray("plain") << QStringLiteral("plain");
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QTEST(text::DecodeText(bytes), "text");
    }

    void windows1252()
    {
        const QString fits = QStringLiteral("\u00e9\u20ac\u201c\u0152 x");
        QVERIFY(text::fitsWindows1252(fits));
        QCOMPARE(text::fromWindows1252(text::toWindows1252(fits)), fits);
        // The Greek capital omega has no place in Windows-1252, so the conversion puts a question
        // mark there. Callers who must not lose characters have to ask fitsWindows1252 first.
        QVERIFY(!text::fitsWindows1252(QStringLiteral("\u03a9")));
        QCOMPARE(text::toWindows1252(QStringLiteral("a\u03a9")), QByteArray("a?"));
    }
};

QTEST_APPLESS_MAIN(TestDelimited)
#include "tst_delimited.moc"
