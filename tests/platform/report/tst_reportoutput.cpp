// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "EngineLayouts.h"
#include "Fixtures.h"
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Output.h"
#include "platform/report/Painter.h"

using namespace report;

namespace {

// Checks what a reader of a finished report gets to see. Data sources and a layout go into an
// Engine, whose prepared report is written as a PDF, printed through a QPrinter or painted on an
// image. PDFs are read back with the command line tools pdftotext, pdfinfo, pdffonts and
// pdfimages, which have to be installed; images are judged by counting dark or light pixels. A
// tool that fails returns its error output as text, so the check that follows fails and can show
// why.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // Waiting also returns false when the program could not be started or is still running after
    // 30 seconds, so one branch handles every failure.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Pages count from 1 in the PDF, whatever number is printed on them. The same page as first and
// last limits the output to it, "-layout" keeps columns side by side and "-" sends the text to
// standard output.
QString pageText(const QString& pdf, int page)
{
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
}

// The engine and both data sources end with this function, so the returned report has to stand on
// its own.
PreparedReport salesReport()
{
    auto sales = fixtures::makeSales();
    auto reportData = fixtures::makeReportData();
    Engine engine;
    engine.loadFromData(fixtures::kSalesLayout);
    engine.addDataSource(*sales);
    engine.addDataSource(*reportData);
    return engine.prepare();
}

// The chart alone on a page, painted at 4 px/mm, its box 100 x 60 mm at the page's corner.
QImage paintChart(const ChartData& chart)
{
    constexpr double pxPerMm = 4;
    PreparedPage page;
    page.size = QSizeF(100, 60);
    PreparedItem item;
    item.kind = ObjectKind::Chart;
    item.rect = QRectF(0, 0, 100, 60);
    item.chart = std::make_shared<ChartData>(chart);
    page.items.push_back(item);
    // 100 x 60 mm at 4 pixels per millimetre make 400 x 240 pixels. A new QImage holds undefined
    // pixels, hence the white fill before painting.
    QImage image(QSize(400, 240), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PagePainter().paint(painter, page, pxPerMm);
    return image;
}

} // namespace

class TestReportOutput : public QObject {
    Q_OBJECT

private slots:
    void pdfHoldsEachPageText_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The printed page number starts again with each customer, and its total counts that
        // customer's pages only: Acme takes pages 1 to 3, and Best on the fourth page is "Page 1
        // of 1".
        QTest::newRow("first") << 1
                               << QStringList{"Sales of Zolvo 13", "Customer Acme", "INV-001",
                                              "10.00", "Page 1 of 3"}
                               << QStringList{"INV-011", "Total Acme"};
        QTest::newRow("second") << 2 << QStringList{"INV-011", "INV-021", "Page 2 of 3"}
                                << QStringList{"Customer Acme", "INV-022"};
        QTest::newRow("third") << 3
                               << QStringList{"INV-025", "Total Acme: 325.00 in 25 rows",
                                              "Page 3 of 3"}
                               << QStringList{"Best"};
        // The grand total covers both customers: 325.00 + 60.00 = 385.
        QTest::newRow("fourth") << 4
                                << QStringList{"Customer Best", "Total Best: 60.00 in 3 rows",
                                               "Grand total 385", "Page 1 of 1"}
                                << QStringList{"Acme"};
    }

    void pdfHoldsEachPageText()
    {
        QFETCH(int, page);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("sales.pdf"));
        writePdf(salesReport(), pdf);
        const QString text = pageText(pdf, page);
        // The page's whole text goes into the message, as a missing string is otherwise hard to
        // trace in a PDF.
        for (const QString& s : present)
            QVERIFY2(
                text.contains(s),
                qPrintable(
                    QStringLiteral("\"%1\" missing from page %2:\n%3").arg(s).arg(page).arg(text)));
        for (const QString& s : absent)
            QVERIFY2(!text.contains(s),
                     qPrintable(QStringLiteral("\"%1\" on page %2").arg(s).arg(page)));
    }

    void pdfNamesItsCreatorAndEmbedsMetricFonts()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("sales.pdf"));
        writePdf(salesReport(), pdf);
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Zolvo 13"))),
                 qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Sales By Customer"))),
                 qPrintable(info));
        // The line end in the pattern keeps a count such as 40 from matching.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n"))),
                 qPrintable(info));
        // 100 x 80 mm are 283.5 x 226.8 points at 72 to the inch, shown here as whole points.
        QVERIFY2(info.contains(QStringLiteral("Page size:       283 x 227 pts")), qPrintable(info));
        const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
        QVERIFY2(fonts.contains(QStringLiteral("LiberationSans")), qPrintable(fonts));
        // DejaVu is a common fallback font with wider letters; finding it would mean that text is
        // measured and wrapped differently.
        QVERIFY2(!fonts.contains(QStringLiteral("DejaVu")), qPrintable(fonts));
    }

    void officeFontsPrintWithTheirMetricTwinsAndPicturesFromFields()
    {
        // Unequal sides, so that width and height swapped on the way would be noticed.
        QImage logo(64, 32, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buffer(&png);
        // The buffer has to be open for writing before the image can be saved into it as PNG
        // bytes, the form in which the field delivers the picture.
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        MemoryDataSource company(QStringLiteral("Own Company"), {QStringLiteral("Logo")});
        company.appendRow({png});
        company.open();
        Engine engine;
        engine.loadFromData(fixtures::kFontsAndImageLayout);
        engine.addDataSource(company);
        const PreparedReport report = engine.prepare();
        QCOMPARE(report.pages.front().find(QStringLiteral("logo"))->image.size(), QSize(64, 32));

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("fonts.pdf"));
        writePdf(report, pdf);
        const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
        // These families have the same character widths as Arial, Times New Roman and Courier New,
        // so lines keep their length.
        for (const char* family : {"LiberationSans", "LiberationSerif", "LiberationMono"})
            QVERIFY2(fonts.contains(QLatin1String(family)), qPrintable(fonts));
        const QString images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        // The tool lists width and height in pixels next to each other: the picture is stored at
        // its own 64 x 32 and not resampled to the printed size.
        QVERIFY2(images.contains(QRegularExpression(QStringLiteral("\\s64\\s+32\\s"))),
                 qPrintable(images));
        QVERIFY(pageText(pdf, 1).contains(QStringLiteral("Courier text")));
    }

    // A chart reads as one on paper: its titles, the value scale in whole steps, each bar's or
    // slice's figure in the company's separators, and a pie's legend with each share.
    void chartsPrintScaleValuesAndLegend_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The largest value, 1234.5, makes the scale run in steps of 500 up to 1.500. "Wood" has
        // no value in either row, so the series is left out altogether.
        QTest::newRow("vertical")
            << "verticalBar"
            << QStringList{"Sales by month", "Month", "Amount", "0",     "500", "1.000", "1.500",
                           "1.234,50",       "250",   "Tools",  "Paint", "Jan", "Feb"}
            << QStringList{"Wood"};
        QTest::newRow("horizontal")
            << "horizontalBar"
            << QStringList{"Sales by month", "1.500", "1.234,50", "Tools", "Paint"}
            << QStringList{"Wood"};
        // A pie shows the first series only: 1234.5 of 1484.5 is 83,2 % and 250 is 16,8 %. It has
        // no scale, so 1.500 must not appear.
        QTest::newRow("pie") << "pie"
                             << QStringList{"Sales by month", "Jan (83,2%)", "Feb (16,8%)",
                                            "1.234,50"}
                             << QStringList{"Tools", "1.500"};
    }
    void chartsPrintScaleValuesAndLegend()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        MemoryDataSource chart(QStringLiteral("Chart"),
                               {QStringLiteral("Period"), QStringLiteral("Y1"),
                                QStringLiteral("Y2"), QStringLiteral("Y3")});
        chart.appendRow({QStringLiteral("Jan"), 1234.5, 100.0, QVariant()});
        chart.appendRow({QStringLiteral("Feb"), 250.0, 700.0, QVariant()});
        chart.open();
        Engine engine;
        FormatSettings format;
        // In a mask the comma and the point only mark the places; the characters printed come from
        // here. "#,##0.00" therefore turns 1234.5 into "1.234,50".
        format.decimalSeparator = QLatin1Char(',');
        format.thousandSeparator = QLatin1Char('.');
        engine.setFormatSettings(format);
        engine.addDataSource(chart);
        engine.loadFromData(QStringLiteral(R"xml(<zolvoReport version="1" name="t">
          <page paper="A4" orientation="portrait"/>
          <band kind="reportSummary" name="Summary" height="120">
            <chart name="c" kind="%1" width="180" height="120" dataset="Chart"
                   labels="Chart.Period" title="Sales by month" labelsTitle="Month"
                   valuesTitle="Amount" showValues="true" valueMask="#,##0.00">
              <series title="Tools" values="Chart.Y1"/>
              <series title="Paint" values="Chart.Y2"/>
              <series title="Wood" values="Chart.Y3"/>
            </chart>
          </band></zolvoReport>)xml")
                                .arg(kind)
                                .toUtf8());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
        writePdf(engine.prepare(), pdf);
        const QString text = pageText(pdf, 1);
        for (const QString& s : present)
            QVERIFY2(text.contains(s),
                     qPrintable(QStringLiteral("\"%1\" missing:\n%2").arg(s, text)));
        for (const QString& s : absent)
            QVERIFY2(!text.contains(s), qPrintable(QStringLiteral("\"%1\" printed").arg(s)));
    }

    // The figure at the end of the longest bar ends inside the chart's margin, however much
    // wider than the scale's last figure it is.
    void barFiguresStayInsideTheChart_data()
    {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<QString>("mask");
        QTest::newRow("on a scale step") << std::vector<double>{150, 75} << "#,##0.00";
        // With four decimals the longest bar's figure reads 1,500,000.0000, much wider than a
        // scale figure without decimals.
        QTest::newRow("long figure") << std::vector<double>{1500000, 10} << "#,##0.0000";
    }
    void barFiguresStayInsideTheChart()
    {
        QFETCH(std::vector<double>, values);
        QFETCH(QString, mask);
        ChartData chart;
        chart.kind = ChartKind::HorizontalBar;
        // Without a legend nothing but the chart itself can leave dark pixels on the right.
        chart.legend = false;
        chart.showValues = true;
        chart.valueMask = mask;
        chart.labels = {QStringLiteral("Jan"), QStringLiteral("Feb")};
        chart.series.push_back({QStringLiteral("Sales"), QColor(Qt::blue), values});
        const QImage image = paintChart(chart);
        // Counts dark pixels in the right quarter of the image. From x = 392 on, the last 8 pixels
        // are the 2 mm margin, which has to stay empty; the rest is counted as the figure.
        int inMargin = 0, figure = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 300; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ++(x >= image.width() - 8 ? inMargin : figure);
        QVERIFY(figure > 20); // the figure printed
        QCOMPARE(inMargin, 0);
    }

    // A pie of one slice is a whole disc: neither that slice nor an empty one beside it draws
    // a radius from the centre.
    void pieOfOneSliceIsWhole_data()
    {
        QTest::addColumn<std::vector<double>>("values");
        QTest::newRow("one") << std::vector<double>{5};
        QTest::newRow("empty after") << std::vector<double>{5, 0};
        // The full slice stands between two empty ones, whose edges both fall on twelve o'clock,
        // at its start and at its end.
        QTest::newRow("empty before") << std::vector<double>{0, 5, 0};
    }
    void pieOfOneSliceIsWhole()
    {
        QFETCH(std::vector<double>, values);
        ChartData chart;
        chart.kind = ChartKind::Pie;
        chart.legend = false;
        for (std::size_t i = 0; i < values.size(); ++i)
            chart.labels << QStringLiteral("L%1").arg(i);
        // The series has no colour of its own here, so the slice's shade is measured in the image
        // below instead of assumed.
        chart.series.push_back({QStringLiteral("Sales"), QColor(), values});
        const QImage image = paintChart(chart);
        // The disc is 56 mm across, centred in the box less its 2 mm margin; slices start at
        // twelve o'clock. A hairline radius is blended into the slice, so any pixel lighter
        // than the slice beside it counts.
        const int slice = qGray(image.pixel(170, 70));
        int light = 0;
        // The disc's radius is 112 pixels around (200, 120), so its top edge lies at y = 8. Rows
        // 20 to 119 run from inside that edge down to the centre, and columns 198 to 202 lie on
        // both sides of the radius at x = 200.
        for (int y = 120 - 100; y < 120; ++y)
            for (int x = 198; x <= 202; ++x)
                light += qGray(image.pixel(x, y)) > slice + 20 ? 1 : 0;
        QCOMPARE(light, 0);
    }

    void unwritablePathFails()
    {
        // The directory does not exist, so no file can be created, and writePdf has to report that
        // by throwing.
        QVERIFY_THROWS_EXCEPTION(Error,
                                 writePdf(salesReport(), QStringLiteral("/nonexistent/dir/x.pdf")));
    }

    void printsWithoutDialog()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPrintRange(QPrinter::PageRange);
        // Counts the report's own pages from 1. Pages 2 and 3 become pages 1 and 2 of the output
        // but keep the numbers printed on them.
        printer.setFromTo(2, 3);
        QVERIFY(print(salesReport(), printer, false));
        QVERIFY(pageText(pdf, 1).contains(QStringLiteral("Page 2 of 3")));
        QVERIFY(pageText(pdf, 2).contains(QStringLiteral("Page 3 of 3")));
        QVERIFY(run(QStringLiteral("pdfinfo"), {pdf})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    }

    void previewPaintsTheSamePage()
    {
        const PreparedReport report = salesReport();
        const double pxPerMm = 4;
        // The sales page of 100 x 80 mm at 4 pixels per millimetre.
        QImage image(QSize(400, 320), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PagePainter().paint(painter, report.pages.front(), pxPerMm);
        painter.end();
        // The heading is bold black text at 5 mm from the left and top edges.
        int dark = 0;
        for (int y = 20; y < 44; ++y)
            for (int x = 20; x < 200; ++x)
                dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        QVERIFY2(dark > 100, qPrintable(QString::number(dark)));
        int stray = 0;
        // Above the heading the page must be blank. The limit of 200 is stricter than the 100 used
        // for the text, so even pale grey counts, and stopping at row 18 leaves two rows of
        // tolerance before the heading at row 20.
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 400; ++x)
                stray += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
        QCOMPARE(stray, 0);
    }
};

// Fonts and painting need a GUI application object, which this macro creates when the test is
// built with Qt's GUI modules; the variant without GUI would not do.
QTEST_MAIN(TestReportOutput)
#include "tst_reportoutput.moc"
