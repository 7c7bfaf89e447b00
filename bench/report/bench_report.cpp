// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A list grouped by customer with group and report totals (5,000 and 100,000 rows), prepared and
// written to PDF, beside drawing the same texts at the same places straight onto a QPdfWriter;
// and the cost of a row at 100,000 rows beside its cost at 1,000.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include "platform/report/Engine.h"
#include "platform/report/Fonts.h"
#include "platform/report/Output.h"

using namespace report;

namespace {

// The xml delimiter is needed because the amount mask ends in a bracket followed by a quote, which
// would close a plain raw string. The dataset name Sales and its field names must match the source
// built in listTiming, and the grand total names the band Row, so renaming that band means
// changing the expression too.
const char kLayout[] = R"xml(<zolvoReport version="1" name="Sales Listing">
  <page paper="A4" orientation="portrait"/>
  <band kind="reportTitle" name="Title" height="12">
    <text name="txtTitle" width="190" height="10" size="14" bold="true">Sales Listing</text>
  </band>
  <band kind="pageHeader" name="PageHeader" height="6">
    <text name="hDocNo" width="30" height="5" bold="true">Doc No</text>
    <text name="hDate" left="32" width="25" height="5" bold="true">Date</text>
    <text name="hDescription" left="60" width="80" height="5" bold="true">Description</text>
    <text name="hAmount" left="150" width="40" height="5" bold="true" hAlign="right">Amount</text>
    <line name="hLine" top="5.5" width="190" height="0"/>
  </band>
  <group name="grpCustomer" condition='Sales.Customer'>
    <band kind="groupHeader" name="CustomerHeader" height="7">
      <text name="txtCustomer" width="190" height="6" bold="true">[Sales.Customer]</text>
    </band>
    <band kind="masterData" name="Row" dataset="Sales" height="5">
      <text name="txtDocNo" width="30" height="5">[Sales.DocNo]</text>
      <text name="txtDate" left="32" width="25" height="5">[Sales.DocDate]</text>
      <text name="txtDescription" left="60" width="80" height="5" wordWrap="false">[Sales.Description]</text>
      <text name="txtAmount" left="150" width="40" height="5" hAlign="right" display="number" mask="#,##0.00;(#,##0.00)">[Sales.Amount]</text>
    </band>
    <band kind="groupFooter" name="CustomerFooter" height="7">
      <text name="txtCustomerTotal" left="60" width="130" height="6" hAlign="right" bold="true">Total [Sales.Customer]: [FormatFloat('#,##0.00;(#,##0.00)', Sum(Sales.Amount))] ([Count()] documents)</text>
    </band>
  </group>
  <band kind="reportSummary" name="Summary" height="8">
    <text name="txtGrandTotal" left="60" width="130" height="6" hAlign="right" bold="true">Grand total: [FormatFloat('#,##0.00', Sum(Sales.Amount, Row))]</text>
  </band>
  <band kind="pageFooter" name="PageFooter" height="6">
    <text name="txtPage" width="190" height="5" hAlign="center">Page [Page] of [TotalPages]</text>
  </band>
</zolvoReport>)xml";

// Works on a copy, so the caller's list keeps its order, and needs at least one time. Five runs
// give the third smallest, three runs the second.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Wraps the given bands in a minimal A4 report, so the growth measurements carry no titles,
// headers or footers. The text is inserted as it is and must be well-formed XML.
Layout bodyLayout(const char* bands)
{
    return Layout::loadFromData(
        QByteArray(R"(<zolvoReport version="1" name="growth"><page paper="A4"/>)") + bands +
        "</zolvoReport>");
}

// Milliseconds to prepare one memo of `kilobytes` of words that goes on over many pages.
double memoMs(int kilobytes)
{
    MemoryDataSource notes(QStringLiteral("Notes"), {QStringLiteral("Text")});
    // The phrase has 34 characters and is repeated in whole copies, rounded down: 200 kilobytes
    // give 204800 / 34 = 6023 copies, or 204782 characters. The closing space keeps the copies
    // apart as words.
    const QString words = QStringLiteral("many words to wrap over the pages ");
    notes.appendRow({words.repeated(kilobytes * 1024 / words.size())});
    notes.open();
    Engine engine;
    // Both the band and the text are allowed to grow; they start at 6 and 5 mm, and the whole memo
    // is a single row of the source.
    engine.setLayout(bodyLayout(R"(<band kind="masterData" name="Row" dataset="Notes" height="6"
        stretch="true"><text name="memo" width="190" height="5" stretch="grow">[Notes.Text]</text>
        </band>)"));
    engine.addDataSource(notes);
    // Started only after the source is filled and the layout loaded, so the time covers prepare()
    // alone.
    QElapsedTimer timer;
    timer.start();
    engine.prepare();
    return timer.nsecsElapsed() / 1e6;
}

// Milliseconds to prepare a register of `masters` invoices with ten lines each, joined by key.
double registerMs(int masters)
{
    MemoryDataSource invoices(QStringLiteral("Invoices"),
                              {QStringLiteral("ID"), QStringLiteral("DocNo")});
    MemoryDataSource lines(QStringLiteral("Lines"),
                           {QStringLiteral("MainID"), QStringLiteral("Item")});
    for (int i = 0; i < masters; ++i) {
        invoices.appendRow({i, QStringLiteral("IN-%1").arg(1000 + i)});
        // The factor 7 scatters the lines, so those of one invoice do not lie together. With 500
        // invoices, invoice 0 gets a line from i = 0, j = 0 and its next from i = 357, j = 1, as
        // 2500 % 500 is 0. Each invoice still gets exactly ten lines as long as the number of
        // invoices is not a multiple of 7, which holds for 500 and 2000.
        for (int j = 0; j < 10; ++j)
            lines.appendRow({(i * 7 + j) % masters, QStringLiteral("Item %1").arg(j)});
    }
    invoices.open();
    lines.open();
    Engine engine;
    // The detail band sits inside the master band and is tied to it by ID and MainID, the field
    // names given to the two sources above. With ten lines to an invoice, 500 invoices make 5500
    // printed rows and 2000 make 22000.
    engine.setLayout(bodyLayout(R"(<band kind="masterData" name="Inv" dataset="Invoices"
        height="5"><text name="t" width="50" height="5">[Invoices.DocNo]</text>
        <band kind="detailData" name="Line" dataset="Lines" height="5" masterField="ID"
        detailField="MainID"><text name="l" width="50" height="5">[Lines.Item]</text></band>
        </band>)"));
    engine.addDataSource(invoices);
    engine.addDataSource(lines);
    QElapsedTimer timer;
    timer.start();
    engine.prepare();
    return timer.nsecsElapsed() / 1e6;
}

// The baseline: every prepared text drawn with one drawText call, fonts switched only on change.
void drawDirect(const PreparedReport& report, QIODevice& out)
{
    // The device must already be open for writing and must outlive this call. Painter and writer
    // are both destroyed on return, painter first, so the caller can then read the finished size.
    QPdfWriter writer(&out);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    // Turns the millimetres of the prepared items into dots at 1200 to the inch, about 47.24 to
    // the millimetre. It must follow the resolution set above.
    const double pxPerMm = 1200 / 25.4;
    QPainter painter(&writer);
    QString lastFont;
    for (std::size_t p = 0; p < report.pages.size(); ++p) {
        // Beginning to paint opened the first page, so a new one is asked for only from the second
        // on.
        if (p > 0)
            writer.newPage();
        for (const PreparedItem& item : report.pages[p].items) {
            // Lines and other shapes are left out, so the baseline is the cost of the texts alone.
            if (item.kind != ObjectKind::Text)
                continue;
            const QString key = item.font.family + QString::number(item.font.bold);
            if (key != lastFont) {
                painter.setFont(makeFont(item.font, item.font.size));
                lastFont = key;
            }
            const QRectF r(item.rect.x() * pxPerMm, item.rect.y() * pxPerMm,
                           item.rect.width() * pxPerMm, item.rect.height() * pxPerMm);
            const int align = item.hAlign == HAlign::Right ? Qt::AlignRight : Qt::AlignLeft;
            painter.drawText(r, align | Qt::AlignTop, item.text);
        }
    }
}

// The times are medians over the runs, while the page count, the byte counts and the report come
// from the last run. engineMs includes the preparing that prepareMs shows apart.
struct ListTiming {
    double engineMs = 0;  // prepared and written to PDF
    double prepareMs = 0; // prepared only
    double directMs = 0;  // the same texts drawn straight onto a QPdfWriter
    int pages = 0;
    qint64 engineBytes = 0;
    qint64 directBytes = 0;
    PreparedReport report;
};

// The grouped sales list over `rows` rows: the median of `runs` runs of each.
ListTiming listTiming(int rows, int runs)
{
    MemoryDataSource sales(QStringLiteral("Sales"),
                           {QStringLiteral("Customer"), QStringLiteral("DocNo"),
                            QStringLiteral("DocDate"), QStringLiteral("Description"),
                            QStringLiteral("Amount")});
    // Rows come in customer order, 100 to a customer, so each group is one unbroken stretch: 5,000
    // rows make 50 customers. Amounts are quarters from 25.00 to 249.75, and every seventeenth is
    // negative, which brings the mask's bracketed form into use: row 0 is -25.00 and row 1 is
    // 34.25.
    for (int i = 0; i < rows; ++i)
        sales.appendRow({QStringLiteral("Customer %1").arg(i / 100 + 1, 4, 10, QLatin1Char('0')),
                         QStringLiteral("INV-%1").arg(100000 + i),
                         QDate(2024, 1, 1).addDays(i % 365),
                         QStringLiteral("Goods and services, order %1").arg(i * 7 % 1000),
                         (i % 17 == 0 ? -1.0 : 1.0) * (100 + (i * 37) % 900) / 4.0});
    sales.open();
    // One engine with its layout and source serves all runs, so loading the layout and filling the
    // rows are not timed.
    Engine engine;
    engine.loadFromData(kLayout);
    engine.addDataSource(sales);

    std::vector<double> engineRuns, prepareRuns, directRuns;
    ListTiming t;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        // A new memory buffer for each run keeps the disk out of the figures and makes its size
        // that of one PDF.
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        timer.start();
        t.report = engine.prepare();
        // The timer is read here but not restarted, so the reading after writePdf covers preparing
        // and writing together.
        prepareRuns.push_back(timer.nsecsElapsed() / 1e6);
        writePdf(t.report, pdf);
        engineRuns.push_back(timer.nsecsElapsed() / 1e6);
        t.engineBytes = pdf.size();

        QBuffer direct;
        direct.open(QIODevice::WriteOnly);
        // The baseline draws the report just prepared, so its time holds no preparing at all;
        // comparing it with engineMs sets the engine's whole work against bare drawing.
        timer.restart();
        drawDirect(t.report, direct);
        directRuns.push_back(timer.nsecsElapsed() / 1e6);
        t.directBytes = direct.size();
    }
    t.engineMs = median(engineRuns);
    t.prepareMs = median(prepareRuns);
    t.directMs = median(directRuns);
    t.pages = t.report.pageCount();
    return t;
}

} // namespace

int main(int argc, char* argv[])
{
    // Must come before the application object, which picks its platform when built. Offscreen lets
    // the program run without a display, and a value already set is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // The list at 5,000 rows, then 1,000 and 100,000 for the cost of a row as the list grows.
    const ListTiming small = listTiming(5000, 5);
    std::printf("rows: %d; pages: %d; pdf %lld bytes, direct %lld bytes\n", 5000, small.pages,
                static_cast<long long>(small.engineBytes),
                static_cast<long long>(small.directBytes));
    std::printf("report_prepare_and_pdf_5000_rows: %.1f ms; baseline %.1f ms; ratio %.2f\n",
                small.engineMs, small.directMs, small.engineMs / small.directMs);
    std::printf("report_prepare_5000_rows: %.1f ms; baseline %.1f ms; ratio %.2f\n",
                small.prepareMs, small.directMs, small.prepareMs / small.directMs);
    // Used only for the cost per row below, as the base against which 100,000 rows are judged.
    const ListTiming thousand = listTiming(1000, 5);
    const ListTiming large = listTiming(100000, 3);
    std::printf("rows: %d; pages: %d; pdf %lld bytes, direct %lld bytes\n", 100000, large.pages,
                static_cast<long long>(large.engineBytes),
                static_cast<long long>(large.directBytes));
    std::printf("report_prepare_and_pdf_100000_rows: %.1f ms; baseline %.1f ms; ratio %.2f\n",
                large.engineMs, large.directMs, large.engineMs / large.directMs);
    // The divisors repeat the row counts passed to listTiming and must change with them. For
    // example, 3000 ms for 100,000 rows is 0.03 ms a row, and 25 ms for 1,000 rows is 0.025, a
    // ratio of 1.2.
    const double perRowLarge = large.engineMs / 100000, perRowSmall = thousand.engineMs / 1000;
    std::printf("report_pdf_100000_rows_per_row: %.4f ms; baseline (1000 rows) %.4f ms; "
                "ratio %.2f\n",
                perRowLarge, perRowSmall, perRowLarge / perRowSmall);
    // Growth: the cost per kilobyte of memo and per invoice of a register stays the same when
    // the work grows fourfold (a ratio near 1 is linear, near 4 quadratic).
    const double memoSmall = memoMs(200) / 200, memoLarge = memoMs(800) / 800;
    std::printf("report_memo_split_800kb_per_kb: %.3f ms; baseline %.3f ms; ratio %.2f\n",
                memoLarge, memoSmall, memoLarge / memoSmall);
    // Dividing by the number of invoices makes the two sizes comparable: if 500 take 50 ms and
    // 2000 take 200 ms, both cost 0.1 ms an invoice and the ratio is 1.
    const double registerSmall = registerMs(500) / 500, registerLarge = registerMs(2000) / 2000;
    std::printf("report_master_detail_2000_invoices_per_invoice: %.3f ms; baseline %.3f ms; "
                "ratio %.2f\n",
                registerLarge, registerSmall, registerLarge / registerSmall);
    // A path on the command line keeps the engine's PDF for a look at the pages.
    if (argc > 1)
        writePdf(small.report, QString::fromLocal8Bit(argv[1]));
    // The exit code rests on preparing and writing together: at most three times the baseline at
    // both sizes, and a row at 100,000 at most half as dear again as at 1,000. The memo and
    // register ratios are printed but do not affect it.
    const bool fast = small.engineMs <= 3 * small.directMs && large.engineMs <= 3 * large.directMs;
    return fast && perRowLarge <= 1.5 * perRowSmall ? 0 : 1;
}
