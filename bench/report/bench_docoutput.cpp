// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// One stored 50-line invoice turned into a PDF file the way the document window's e-mail does it
// (standard layout loaded and adapted, the document read, pages prepared and written), beside
// drawing the same texts at the same places straight onto a QPdfWriter file in the same run.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/core/TimeZone.h"
#include "platform/report/Fonts.h"
#include "records/UDocOperations.h"
#include "records/UdmodDocData.h"
#include "records/UdmodDocuments.h"
#include "tests/support/CompanyFixture.h"

using namespace report;

namespace {

// The totals stored with the invoice are worked out for this count: 50 lines of 25.50 give 1275
// before tax and 50 times 2.55 gives 127.50 tax, together 1402.50. Another count needs new totals
// in storeInvoice, or the invoice no longer adds up.
constexpr int kLines = 50;
constexpr int kRuns = 9;

// Works on a copy, so the caller's list stays in run order. The list must not be empty; with nine
// runs the result is the fifth smallest time.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The baseline: every prepared text drawn with one drawText call, fonts set only on change.
void drawDirect(const PreparedReport& report, const QString& path)
{
    QPdfWriter writer(path);
    // Resolution and page layout are set before the painter begins, because beginning opens the
    // first page with them. Without margins the origin is the corner of the paper.
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    // Prepared positions are in millimetres and the writer counts 1200 dots to the inch, so a
    // width of 190 mm becomes about 8976 dots.
    const double pxPerMm = 1200 / 25.4;
    // Declared after the writer and so destroyed before it: the drawing ends while the writer
    // still exists, and the caller's timing includes finishing the file.
    QPainter painter(&writer);
    QString lastFont;
    for (std::size_t p = 0; p < report.pages.size(); ++p) {
        // The painter has already opened the first page, so three prepared pages need only two
        // calls of newPage.
        if (p > 0)
            writer.newPage();
        for (const PreparedItem& item : report.pages[p].items) {
            if (item.kind != ObjectKind::Text)
                continue;
            // The size belongs in the key: the same bold family at 10 and at 14 must not share one
            // font. The key starts empty, so the first text sets its font.
            const QString key = item.font.family + QString::number(item.font.bold) +
                                QString::number(item.font.size);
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

// A stored invoice with its lines, a customer and the captions of a new company.
QString storeInvoice(db::Session& s)
{
    s.execute(QStringLiteral(
        "UPDATE \"Company\" SET \"Name\" = 'Harbour Supplies Pty Ltd', \"Letterhead\" = "
        "'12 Wharf Street, Sydney NSW 2000', \"TaxTypeID\" = 1, \"Tax1Acronym\" = 'GST'"));
    s.execute(QStringLiteral(
        "INSERT INTO \"DocHdrFtrSpec\" (\"HDate\", \"HYourRef\", \"FTotBefTax\", \"FTotTax\", "
        "\"FTotAftTax\", \"FAmountPaid\", \"FBalanceDue\", \"ShowPymtAdv\") VALUES ('Date', "
        "'Your Ref#', 'Total Before Tax', 'Tax', 'Total After Tax', 'Amount Paid', "
        "'Balance Due', TRUE)"));
    s.execute(QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", \"Address\", "
                             "\"CreditTerms\") VALUES ('C1', 1, 'Northwind Traders', "
                             "'4 Market Lane\nParramatta NSW 2150', 30)"));
    const QString id = QStringLiteral("BENCH0000001");
    // The type, number and ID given here are repeated in main when the current document is chosen,
    // so both places must change together.
    s.execute(QStringLiteral("INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", "
                             "\"DocDate\", \"CustomerID\", \"TotBefTax\", \"TotTax\", "
                             "\"TotAftTax\") VALUES (?, 1, 'IN1001', '2026-12-01', 'C1', "
                             "1275, 127.5, 1402.5)"),
              {id});
    for (int i = 1; i <= kLines; ++i)
        s.execute(QStringLiteral("INSERT INTO \"DocDet\" (\"ID\", \"MainID\", \"DetailID\", "
                                 "\"SerialNo\", \"ProductID\", \"Description\", \"Qty\", \"UI\", "
                                 "\"UnitPrice\", \"Amount\", \"TaxCode\", \"TaxRate\", "
                                 "\"TaxAmt\") VALUES (?, ?, ?, ?, ?, ?, 1, 'EA', 25.5, 25.5, "
                                 "'G10', 10, 2.55)"),
                  {QStringLiteral("L%1").arg(i, 11, 10, QLatin1Char('0')), id, i, i,
                   QStringLiteral("P-%1").arg(i, 3, 10, QLatin1Char('0')),
                   QStringLiteral("Shelf bracket, galvanised steel, size %1").arg(i)});
    return id;
}

} // namespace

int main(int argc, char* argv[])
{
    core::useLocalTimeZoneOnce(); // as the program does
    // The platform is chosen while the application object is built, so this must come before it. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    testsupport::CompanyFixture company;
    // Exit code 2 tells a missing database apart from 1, which means the engine was too slow.
    if (!company.isValid()) {
        std::fprintf(stderr, "cannot create the company database\n");
        return 2;
    }
    company.openAsOwner();
    company.seedDocumentTypes();
    QTemporaryDir program;
    // A link puts the source tree's templates under the temporary program folder without copying
    // them. ZOLVO_SOURCE_DIR must be a string literal, as it is joined to the path at compile
    // time.
    QFile::link(QStringLiteral(ZOLVO_SOURCE_DIR "/templates"),
                program.filePath(QStringLiteral("Templates")));
    company.main->SetApplicationFolder(program.path());
    const QString id = storeInvoice(company.module->dbMainSession());
    // storeInvoice changed the company row with plain SQL, so the dataset is read again, and the
    // tax type held in memory is set to the stored value, 1.
    company.module->qCompany.refresh();
    company.module->CurrentCompany.TaxTypeID = 1;

    TdmodDocData docs(*company.module, company.prompt, company.services);
    docs.DatabaseOpened();
    TDocOperations operations(docs, *company.main, company.prompt, company.services);
    TdmodDocuments output(docs, operations, *company.main);
    docs.CurrentDocument.DocID = id;
    docs.CurrentDocument.DocTypeID = 1;
    docs.CurrentDocument.DocNo = QStringLiteral("IN1001");
    docs.CurrentDocument.DocTypeName = QStringLiteral("Invoice");

    QTemporaryDir out;
    std::vector<double> engineRuns, directRuns;
    int pages = 0;
    for (int run = 0; run < kRuns; ++run) {
        // Each run writes its own file, and the name of run 0 is used again below for the copy.
        const QString engineFile = out.filePath(QStringLiteral("engine%1.pdf").arg(run));
        QElapsedTimer timer;
        timer.start();
        pages = output.WriteDocumentPdf(QString(), false, engineFile);
        engineRuns.push_back(timer.nsecsElapsed() / 1e6);

        // The same texts, prepared outside the timing, drawn straight onto the writer.
        const PreparedReport prepared = output.PrepareReport();
        const QString directFile = out.filePath(QStringLiteral("direct%1.pdf").arg(run));
        // Restarting here leaves the preparation of the baseline's texts out of its time.
        timer.restart();
        drawDirect(prepared, directFile);
        directRuns.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double engineMs = median(engineRuns);
    const double directMs = median(directRuns);
    std::printf("lines: %d; pages: %d\n", kLines, pages);
    std::printf("docoutput_invoice_50_lines_to_pdf: %.1f ms; baseline %.1f ms; ratio %.2f\n",
                engineMs, directMs, engineMs / directMs);
    // The copy is made before the temporary folder is deleted at the end of main. QFile::copy does
    // not overwrite a file that already exists.
    if (argc > 1)
        QFile::copy(out.filePath(QStringLiteral("engine0.pdf")), QString::fromLocal8Bit(argv[1]));
    // The limit is three times the baseline: against 20 ms of direct drawing, 60 ms still passes
    // and 61 ms gives exit code 1.
    return engineMs <= 3 * directMs ? 0 : 1;
}
