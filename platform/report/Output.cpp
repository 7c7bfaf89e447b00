// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/Output.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

#include "platform/report/Error.h"
#include "platform/report/Painter.h"

namespace report {

namespace {

// Sends the pages of a prepared report to a PDF writer or a printer through one shared page loop.
// Each output sets the paper of the report's first page, begins the painter, and passes the loop a
// pixels-per-millimetre factor, which is the device's resolution divided by 25.4. The loop changes
// the paper between pages when the size differs from the page before. The path overload of
// writePdf wraps the device overload in a save file, and a failed open, begin or commit is thrown
// as Error.
QPageLayout pageLayout(const QSizeF& mm)
{
    return QPageLayout(QPageSize(mm, QPageSize::Millimeter), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Paints pages first..last (0-based, inclusive) on a paged device whose origin is the paper's
// top-left corner.
void paintPages(const PreparedReport& report, QPagedPaintDevice& device, QPainter& painter,
                double pxPerMm, int first, int last)
{
    // One painter object serves the whole run, so a font made for one page is found again on the
    // next.
    PagePainter pagePainter;
    for (int i = first; i <= last; ++i) {
        const PreparedPage& page = report.pages[std::size_t(i)];
        if (i > first) {
            // The new layout has to be in place before newPage(), since it applies to the page
            // started after it.
            if (page.size != report.pages[std::size_t(i - 1)].size)
                device.setPageLayout(pageLayout(page.size));
            device.newPage();
        }
        pagePainter.paint(painter, page, pxPerMm);
    }
}

} // namespace

void writePdf(const PreparedReport& report, QIODevice& out, const PdfOptions& options)
{
    QPdfWriter writer(&out);
    writer.setCreator(options.creator);
    writer.setTitle(options.title.isEmpty() ? report.name : options.title);
    writer.setResolution(options.resolution);
    // A report without pages still gives a document, with one blank portrait page of 210 x 297 mm.
    const QSizeF firstSize = report.pages.empty() ? QSizeF(210, 297) : report.pages.front().size;
    writer.setPageLayout(pageLayout(firstSize));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("Cannot start the PDF document"));
    if (!report.pages.empty())
        paintPages(report, writer, painter, options.resolution / 25.4, 0, report.pageCount() - 1);
    painter.end();
}

void writePdf(const PreparedReport& report, const QString& path, const PdfOptions& options)
{
    // The target is replaced only by commit(), so an Error thrown on the way leaves an existing
    // file at this path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(
            QStringLiteral("Cannot write the PDF file \"%1\": %2").arg(path, file.errorString()));
    writePdf(report, file, options);
    if (!file.commit())
        throw Error(
            QStringLiteral("Cannot write the PDF file \"%1\": %2").arg(path, file.errorString()));
}

bool print(const PreparedReport& report, QPrinter& printer, bool showDialog, QWidget* parent)
{
    if (report.pages.empty())
        return false;
    printer.setDocName(report.name);
    // Moves the origin to the paper's corner, which paintPages relies on.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(report.pages.front().size));
    if (showDialog) {
        printer.setFromTo(1, report.pageCount());
        QPrintDialog dialog(&printer, parent);
        dialog.setMinMax(1, report.pageCount());
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    int first = 0;
    int last = report.pageCount() - 1;
    // Printer pages count from 1: a range of 2 to 4 becomes first 1 and last 3. Clamping keeps
    // both inside the report, and last never falls below first.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::clamp(printer.fromPage() - 1, 0, last);
        last = std::clamp(printer.toPage() - 1, first, last);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("Cannot start printing on \"%1\"").arg(printer.printerName()));
    paintPages(report, printer, painter, printer.resolution() / 25.4, first, last);
    painter.end();
    return true;
}

} // namespace report
