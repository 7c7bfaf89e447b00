// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Exports of prepared pages to the formats that the preview offers besides PDF. They read only
// the prepared items, so what a file holds is what the preview shows.
#pragma once

#include <vector>

#include <QChar>
#include <QString>
#include <QStringList>

#include "platform/report/Prepared.h"

class QIODevice;

namespace report {

enum class ExportFormat { Pdf, Html, Rtf, Csv, Xlsx, Prepared };

// Texts of the data bands as a table: one row per printed line (items sharing a page and a
// top), cells in columns found from the items' left edges, for the spreadsheet exports.
struct DataTable {
    struct Cell {
        int column = 0;
        const PreparedItem* item = nullptr;
    };
    std::vector<std::vector<Cell>> rows; // cells of a row ordered by column
    std::vector<double> columnWidths;    // millimetres, the widest item of each column
    // The captions of the first page's column header over the columns they stand above; empty
    // when the report prints none.
    QStringList header;
    int columnCount() const { return int(columnWidths.size()); }
};
DataTable dataTable(const PreparedReport& report);

struct CsvOptions {
    QChar separator = QLatin1Char(';');
    bool byteOrderMark = false;
};

struct XlsxOptions {
    QString sheetName; // the report's name (cut to what a sheet name may hold) when empty
};
// Texts that print one number go to cells as that number, with a number format made from the
// mask they printed with; every other text stays a text ("0012345" too).

// A value that a spreadsheet would take for a formula ("=", "+", "-", "@", tab, carriage return
// first) gets a leading apostrophe; plain numbers such as -12.50 stay numbers.
QString spreadsheetSafe(const QString& value);

// Each writer throws Error when the file cannot be written.
void writeCsv(const PreparedReport& report, QIODevice& device, const CsvOptions& options = {});
void writeCsv(const PreparedReport& report, const QString& path, const CsvOptions& options = {});
// One XHTML file: every page a block of its size with the items placed in millimetres.
void writeHtml(const PreparedReport& report, QIODevice& device);
void writeHtml(const PreparedReport& report, const QString& path);
// Texts in frames placed where they print, one RTF page per prepared page.
void writeRtf(const PreparedReport& report, QIODevice& device);
void writeRtf(const PreparedReport& report, const QString& path);
void writeXlsx(const PreparedReport& report, const QString& path, const XlsxOptions& options = {});

// Writes the report in the given format with default options (Prepared: the engine's own file).
void exportReport(const PreparedReport& report, ExportFormat format, const QString& path);
QString fileSuffix(ExportFormat format);
// "PDF File (*.pdf)" and the like, for file dialogs.
QString fileFilter(ExportFormat format);

} // namespace report
