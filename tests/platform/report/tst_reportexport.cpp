// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Each export read back by a reader of its format: the texts come back whole, markup and
// formulas stay text, tables keep their rows and columns, a saved prepared report reopens.
#include <map>

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <zip.h>

#include "ExportFixture.h"
#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/PreparedFile.h"

using namespace report;

namespace {

// An unreadable file gives the same empty array as an empty one, so a failed export shows up in
// the caller's comparison or parser rather than here.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A missing archive, a missing entry and a short read all give an empty array, which the XML
// readers and contains() checks of the callers then turn into a test failure.
QByteArray zipEntry(const QString& archive, const char* entry)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QByteArray data;
    zip_stat_t st;
    if (zip_stat(zip, entry, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(zip, entry, 0)) {
            // The stat size is the uncompressed length, so the buffer must be sized from it before
            // the read. One read has to deliver all of it; a partial entry is cleared instead of
            // being parsed as if complete.
            data.resize(qsizetype(st.size));
            if (zip_fread(f, data.data(), st.size) != zip_int64_t(st.size))
                data.clear();
            zip_fclose(f);
        }
    }
    zip_close(zip);
    return data;
}

// Cells of the first sheet by reference ("B2"), strings resolved through the shared table;
// numbers come back prefixed with "#", formulas with "f:".
std::map<QString, QString> sheetCells(const QString& xlsx)
{
    // A cell refers to a shared string by its position, so each "si" adds an entry as soon as it
    // starts, even if it stays empty. The "t" runs inside it are joined, since one string may be
    // split into several.
    QStringList shared;
    QXmlStreamReader strings(zipEntry(xlsx, "xl/sharedStrings.xml"));
    while (!strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == QLatin1String("si"))
            shared << QString();
        else if (strings.isStartElement() && strings.name() == QLatin1String("t") &&
                 !shared.isEmpty())
            shared.last() += strings.readElementText();
    }
    std::map<QString, QString> cells;
    QXmlStreamReader sheet(zipEntry(xlsx, "xl/worksheets/sheet1.xml"));
    // These carry one cell's state from its start tag, through "f" and "v", to its end tag, where
    // the cell is stored.
    QString ref, type, value;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value(QLatin1String("r")).toString();
            type = sheet.attributes().value(QLatin1String("t")).toString();
            // Without this a cell that has no "v" would take over the value of the cell before it.
            value.clear();
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("f")) {
            // Replaces the type taken from the "t" attribute, so a formula is reported as "f:"
            // whatever kind of result it has. A text such as "=SUM(A1)" that was exported as a
            // live formula therefore can't pass for a string.
            type = QStringLiteral("f");
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("v")) {
            value = sheet.readElementText();
        } else if (sheet.isEndElement() && sheet.name() == QLatin1String("c")) {
            // A string cell's value is an index into the shared table; value() gives an empty
            // string when the index is out of range.
            if (type == QLatin1String("s"))
                cells[ref] = shared.value(value.toInt());
            else if (type == QLatin1String("f"))
                cells[ref] = QStringLiteral("f:") + value;
            else
                cells[ref] = QLatin1Char('#') + value;
        }
    }
    return cells;
}

// Texts of the text blocks of each page block of an XHTML export.
QList<QStringList> htmlPages(const QByteArray& html, QString* error)
{
    // A "page" block opens a new list and each later "t" block adds its whole text to it, with
    // entities decoded and child tags dropped. Other blocks are passed over but their contents are
    // still visited; a "t" before the first page is ignored.
    QList<QStringList> pages;
    QXmlStreamReader xml(html);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("div"))
            continue;
        const auto cls = xml.attributes().value(QLatin1String("class"));
        if (cls == QLatin1String("page"))
            pages << QStringList();
        else if (cls == QLatin1String("t") && !pages.isEmpty())
            pages.last() << xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    // The strict XML parser stops at badly escaped markup. The error string is written only on
    // failure, so the caller must pass it in empty.
    if (xml.hasError())
        *error = QStringLiteral("%1 at line %2").arg(xml.errorString()).arg(xml.lineNumber());
    return pages;
}

// Plain text of an RTF file: destinations of the header skipped, escapes and \uN resolved,
// one line per paragraph.
QString rtfPlainText(const QByteArray& rtf)
{
    QString out;
    // One flag per open group above a bottom entry for the text outside groups. A new group
    // inherits its parent's flag and a closing brace restores it, so a skipped header destination
    // also hides the groups nested in it.
    std::vector<bool> skip{false};
    int ucSkip = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            skip.push_back(skip.back());
            continue;
        }
        if (c == '}') {
            skip.pop_back();
            continue;
        }
        if (c == '\\') {
            // An escaped backslash or brace is literal text and must be handled before the control
            // words, or it would be taken for the start of a word or group.
            const char n = i + 1 < rtf.size() ? rtf[i + 1] : '\0';
            if (n == '\\' || n == '{' || n == '}') {
                if (!skip.back())
                    out += QLatin1Char(n);
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < rtf.size() && std::isalpha(uchar(rtf[j])))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            qsizetype k = j;
            if (k < rtf.size() && (rtf[k] == '-' || std::isdigit(uchar(rtf[k])))) {
                ++k;
                while (k < rtf.size() && std::isdigit(uchar(rtf[k])))
                    ++k;
            }
            const int arg = rtf.mid(j, k - j).toInt();
            if (k < rtf.size() && rtf[k] == ' ')
                ++k;
            // The loop's own increment then lands on the first character after the control word.
            i = k - 1;
            // The flag is set on the current group, so the skipping ends with that group's closing
            // brace.
            if (word == "fonttbl" || word == "colortbl" || word == "info")
                skip.back() = true;
            else if (skip.back())
                continue;
            else if (word == "par" || word == "line")
                out += QLatin1Char('\n');
            else if (word == "u") {
                // RTF writes the code unit as a signed 16-bit number, so units above 32767 arrive
                // negative: -10179 becomes 55357. A character outside the basic plane comes as two
                // such words, one per surrogate.
                out += QChar(ushort(qint16(arg)));
                // The one character after the number is the fallback for readers without Unicode,
                // and would otherwise appear in the text twice over.
                ucSkip = 1;
            }
            continue;
        }
        // Raw line breaks in the file are only layout; paragraphs come from "par" and "line". They
        // are dropped before the fallback count is looked at, so they don't use it up.
        if (skip.back() || c == '\n' || c == '\r')
            continue;
        if (ucSkip > 0) {
            --ucSkip;
            continue;
        }
        out += QLatin1Char(c);
    }
    return out;
}

// Runs the pdftotext tool on a single page, counted from 1, and takes the text from its standard
// output. If the tool can't start the result is empty, so a caller should check for a text that
// must be there before one that must not.
QString pdfText(const QString& pdf, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The data lines as CSV shows them, without captions. The second name gets the apostrophe that
// keeps a spreadsheet from running it as a formula; the plain rows follow as "Row 1" with "1.00"
// and so on.
QList<QStringList> expectedRows()
{
    QList<QStringList> rows = fixtures::kPriceRows;
    rows[1][0] = QStringLiteral("'=SUM(A1)");
    for (int i = 1; i <= fixtures::kPlainRows; ++i)
        rows << QStringList{QStringLiteral("Row %1").arg(i), QStringLiteral("%1.00").arg(i)};
    return rows;
}

} // namespace

// The slots share one prepared report, built once before the tests. Tests that need a different
// report copy it or build their own, so the order of the tests doesn't matter.
class TestReportExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        report_ = fixtures::priceReport();
        // Later tests index the second page and read the third from the PDF. A failure here makes
        // Qt Test skip all the test functions.
        QCOMPARE(report_.pageCount(), 3);
    }

    void spreadsheetSafety_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("safe");
        // A text that starts like a formula gets a leading apostrophe unless the whole of it is a
        // number: "-12.50" stays, while "-1+cmd..." starts with a number but is still prefixed. A
        // leading tab counts as a formula start too.
        const struct {
            const char *name, *value, *safe;
        } cases[] = {
            {"formula", "=SUM(A1)", "'=SUM(A1)"},
            {"plus call", "+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
            {"minus sum", "-2+3", "'-2+3"},
            {"number then call", "-1+cmd|' /C calc'!A0", "'-1+cmd|' /C calc'!A0"},
            {"at", "@SUM(1)", "'@SUM(1)"},
            {"tab", "\t=1", "'\t=1"},
            {"negative number", "-12.50", "-12.50"},
            {"grouped number", "-1,234.50", "-1,234.50"},
            {"comma decimals", "-1.234,50", "-1.234,50"},
            {"signed number", "+7", "+7"},
            {"inner equals", "a=b", "a=b"},
            {"empty", "", ""},
        };
        for (const auto& c : cases)
            QTest::newRow(c.name) << QString::fromUtf8(c.value) << QString::fromUtf8(c.safe);
    }
    void spreadsheetSafety()
    {
        QFETCH(QString, value);
        QFETCH(QString, safe);
        QCOMPARE(spreadsheetSafe(value), safe);
    }

    void csvHasOneRecordPerDataLine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prices.csv"));
        exportReport(report_, ExportFormat::Csv, path);
        bool ok = false;
        // The price names include one with a semicolon and quotes, so the records match only if
        // the writer quotes such fields. No caption record is expected.
        const QList<QStringList> records = fixtures::readCsv(readFile(path), QLatin1Char(';'), &ok);
        QVERIFY(ok);
        QCOMPARE(records, expectedRows());
    }

    void xlsxCellsInRowsAndColumns()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prices.xlsx"));
        exportReport(report_, ExportFormat::Xlsx, path);
        // Two cells for each data line plus two captions: the exact count also catches captions
        // repeated for later pages and stray cells.
        const auto cells = sheetCells(path);
        // The column captions head the sheet; the lines follow.
        QCOMPARE(cells.size(), std::size_t(2 * expectedRows().size() + 2));
        // Row 1 holds the captions and rows 2 to 6 the five special names, so "Row 18" lands in
        // row 24. A3 has no apostrophe, unlike in CSV, because a string cell is never evaluated.
        // Prices must be numbers, not their printed text.
        const std::pair<const char*, const char*> expected[] = {
            {"A1", "Name"},
            {"B1", "Price"},
            {"A2", "Alpha"},
            {"B2", "#1234.5"},
            {"A3", "=SUM(A1)"},
            {"B3", "#-12.5"},
            {"A4", "<b>Tom & Jerry</b>"},
            {"A5", "M\u00fcller {x} \\ y"},
            {"A6", "a;b \"q\""},
            {"A24", "Row 18"},
            {"B24", "#18"},
        };
        for (const auto& [ref, value] : expected) {
            const auto it = cells.find(QString::fromLatin1(ref));
            QVERIFY2(it != cells.end(), ref);
            QCOMPARE(it->second, QString::fromUtf8(value));
        }
    }

    // Dates printed in the company's format become date cells in that format, so that they
    // sort as dates; other texts that look alike stay texts.
    void xlsxDatesAreDates()
    {
        PreparedReport report;
        report.name = QStringLiteral("Dates");
        report.dateFormat = QStringLiteral("dd/mm/yyyy");
        PreparedPage page;
        const auto add = [&](BandKind band, double top, const QString& text) {
            PreparedItem item;
            item.bandKind = band;
            item.rect = QRectF(0, top, 30, 5);
            item.text = text;
            page.items.push_back(item);
        };
        add(BandKind::ColumnHeader, 0, QStringLiteral("Date"));
        // Day and month can be swapped here without an invalid date, so this line shows that the
        // report's format decides: 3 December, not 12 March.
        add(BandKind::MasterData, 6, QStringLiteral("03/12/2026"));
        add(BandKind::MasterData, 11, QStringLiteral("31/01/2027"));
        add(BandKind::MasterData, 16, QStringLiteral("31/02/2027")); // no such day
        report.pages.push_back(page);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dates.xlsx"));
        exportReport(report, ExportFormat::Xlsx, path);
        const auto cells = sheetCells(path);
        // Day 0 of spreadsheet serial dates. 3 December 2026 becomes 46359 and 31 January 2027
        // becomes 46418.
        const QDate epoch(1899, 12, 30);
        QCOMPARE(cells.at(QStringLiteral("A1")), QStringLiteral("Date"));
        QCOMPARE(cells.at(QStringLiteral("A2")),
                 QStringLiteral("#%1").arg(epoch.daysTo(QDate(2026, 12, 3))));
        QCOMPARE(cells.at(QStringLiteral("A3")),
                 QStringLiteral("#%1").arg(epoch.daysTo(QDate(2027, 1, 31))));
        QCOMPARE(cells.at(QStringLiteral("A4")), QStringLiteral("31/02/2027"));
        // The cell holds only a serial number, so the style has to carry the format for the date
        // to look as printed.
        QVERIFY(zipEntry(path, "xl/styles.xml").contains("formatCode=\"dd/mm/yyyy\""));
        // A saved report opened again exports its dates as dates too.
        QBuffer saved;
        saved.open(QIODevice::WriteOnly);
        savePrepared(report, saved);
        QCOMPARE(loadPrepared(saved.data()).dateFormat, report.dateFormat);
    }

    void htmlKeepsPagesAndEscapesText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prices.html"));
        exportReport(report_, ExportFormat::Html, path);
        QString error;
        const QList<QStringList> pages = htmlPages(readFile(path), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Must come before the loop, which uses the exported page index on the report's own pages.
        QCOMPARE(pages.size(), report_.pageCount());
        for (int p = 0; p < pages.size(); ++p)
            QCOMPARE(pages[p], report_.pages[std::size_t(p)].texts());
        QVERIFY(pages[0].contains(QStringLiteral("<b>Tom & Jerry</b>")));
    }

    void rtfHoldsEveryText()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        writeRtf(report_, buffer);
        // Empty paragraphs are dropped, so the comparison needs texts that are not empty and have
        // no line break inside. The order of the texts is checked as well.
        const QStringList lines =
            rtfPlainText(buffer.data()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList texts;
        for (const PreparedPage& page : report_.pages)
            texts << page.texts();
        QCOMPARE(lines, texts);
        // One section for each report page.
        QCOMPARE(buffer.data().count("\\sectd"), report_.pageCount());
    }

    void pdfHoldsTheLaterPages()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prices.pdf"));
        exportReport(report_, ExportFormat::Pdf, path);
        // The last page is read because it shows that the export went past the first. "Row 18" is
        // checked first, since an empty result would satisfy the check for the absent "Alpha".
        const QString third = pdfText(path, 3);
        QVERIFY2(third.contains(QStringLiteral("Row 18")), qPrintable(third));
        QVERIFY(!third.contains(QStringLiteral("Alpha")));
    }

    void preparedReportReopens()
    {
        // A copy, because the items added below would otherwise reach the other tests through the
        // shared report.
        PreparedReport report = report_;
        auto chart = std::make_shared<ChartData>();
        chart->title = QStringLiteral("Sales");
        chart->showValues = true;
        chart->gridLines = false;
        chart->valuesTitle = QStringLiteral("Amount");
        chart->valueMask = QStringLiteral("#,##0.00");
        chart->format.decimalSeparator = QLatin1Char(',');
        chart->labels = {QStringLiteral("Jan"), QStringLiteral("Feb")};
        chart->series.push_back({QStringLiteral("2024"), QColor(Qt::red), {1.5, 2}});
        PreparedItem chartItem;
        chartItem.kind = ObjectKind::Chart;
        chartItem.name = QStringLiteral("chtSales");
        chartItem.rect = QRectF(5, 10, 40, 30);
        chartItem.chart = chart;
        report.pages[0].items.push_back(chartItem);
        PreparedItem picture;
        picture.kind = ObjectKind::Image;
        picture.rect = QRectF(1, 2, 3, 4);
        picture.image = QImage(4, 3, QImage::Format_ARGB32);
        picture.image.fill(QColor(10, 20, 30));
        report.pages[1].items.push_back(picture);

        QBuffer first;
        first.open(QIODevice::WriteOnly);
        savePrepared(report, first);
        const PreparedReport loaded = loadPrepared(first.data());
        QCOMPARE(loaded.pageCount(), report.pageCount());
        QCOMPARE(loaded.pages[0].texts(), report.pages[0].texts());
        // The picture was added last to this page. Pixel (3, 2) is the far corner of the 4 by 3
        // image, so a cropped or shifted image fails.
        QCOMPARE(loaded.pages[1].items.back().image.pixelColor(3, 2), QColor(10, 20, 30));
        const PreparedItem* price = loaded.pages[0].find(QStringLiteral("txtPrice"), 1);
        QVERIFY(price);
        QCOMPARE(price->rect, report.pages[0].find(QStringLiteral("txtPrice"), 1)->rect);
        QCOMPARE(price->hAlign, HAlign::Right);
        // Everything else is compared by writing the loaded report again.
        QBuffer second;
        second.open(QIODevice::WriteOnly);
        savePrepared(loaded, second);
        // Whatever the reader loses or alters, such as a chart setting, shows up as a difference
        // in bytes without a check per field. This needs a writer that gives the same bytes for
        // the same report.
        QCOMPARE(second.data(), first.data());
    }

    // Codes that look like numbers, control characters pasted into a text and Windows line
    // ends: each format keeps what the report printed, and numbers stay numbers.
    void awkwardTextsSurviveEveryFormat()
    {
        MemoryDataSource prices(QStringLiteral("Prices"),
                                {QStringLiteral("Name"), QStringLiteral("Price")});
        // Vertical tab, bell and form feed are not allowed in XML 1.0, so written as they are they
        // would break the HTML, sheet and saved-report files.
        const QString control = QStringLiteral("a\u000Bb\u0007c\u000Cd");
        prices.appendRow({QStringLiteral("0012345"), -12.5});
        prices.appendRow({QStringLiteral("12345678901234567890"), 1234.5});
        prices.appendRow({control, 0.1});
        prices.appendRow({QStringLiteral("Two\r\nlines \\u{d} \\"), 2.0});
        prices.open();
        Engine engine;
        // The second mask section prints negatives in parentheses, so the printed "(12.50)" no
        // longer reads as -12.5. The sheet and the saved report must keep the number beside the
        // text.
        engine.loadFromData(QByteArray(fixtures::kPriceLayout)
                                .replace("mask=\"#,##0.00\"", "mask=\"#,##0.00;(#,##0.00)\""));
        engine.addDataSource(prices);
        const PreparedReport report = engine.prepare();
        QCOMPARE(report.pages[0].find(QStringLiteral("txtPrice"))->text, QStringLiteral("(12.50)"));

        QTemporaryDir dir;
        const QString xlsx = dir.filePath(QStringLiteral("codes.xlsx"));
        exportReport(report, ExportFormat::Xlsx, xlsx);
        const auto cells = sheetCells(xlsx);
        // As a number this code would lose its leading zeros, and the 20-digit one below has more
        // digits than a double can hold.
        QCOMPARE(cells.at(QStringLiteral("A2")), QStringLiteral("0012345")); // under the captions
        QCOMPARE(cells.at(QStringLiteral("B2")), QStringLiteral("#-12.5"));
        QCOMPARE(cells.at(QStringLiteral("A3")), QStringLiteral("12345678901234567890"));
        QCOMPARE(cells.at(QStringLiteral("B3")), QStringLiteral("#1234.5"));
        QVERIFY(zipEntry(xlsx, "xl/styles.xml").contains("formatCode=\"#,##0.00;(#,##0.00)\""));

        QBuffer saved;
        saved.open(QIODevice::WriteOnly);
        savePrepared(report, saved);
        const PreparedReport loaded = loadPrepared(saved.data());
        QCOMPARE(loaded.pages[0].texts(), report.pages[0].texts());
        QCOMPARE(loaded.pages[0].find(QStringLiteral("txtPrice"))->number, std::optional(-12.5));

        const QString html = dir.filePath(QStringLiteral("codes.html"));
        exportReport(report, ExportFormat::Html, html);
        QString error;
        const QList<QStringList> pages = htmlPages(readFile(html), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The vertical tab and form feed come back as line breaks and the bell is dropped.
        QVERIFY(pages[0].contains(QStringLiteral("a\nbc\nd")));
    }

    void preparedReportOfANewerVersionIsRefused()
    {
        try {
            // The root element stands on the second line, after the declaration, which is the line
            // the error must report. If nothing is thrown, the next statement fails the test.
            loadPrepared("<?xml version=\"1.0\"?>\n<zolvoPrepared version=\"99\" name=\"x\"/>");
            QFAIL("a newer format was read");
        } catch (const LayoutError& e) {
            QCOMPARE(e.line(), 2);
            QVERIFY2(e.message().contains(QStringLiteral("version 99")), qPrintable(e.message()));
        }
    }

private:
    // Filled by initTestCase() and only read afterwards.
    PreparedReport report_;
};

// Supplies main() with the application object. The class is declared in a .cpp file, so its moc
// output has to be included below.
QTEST_MAIN(TestReportExport)
#include "tst_reportexport.moc"
