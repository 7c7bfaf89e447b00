// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The table exports (CSV and XLSX) and the choice of a writer by format.
#include <algorithm>
#include <cmath>
#include <map>

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <xlsxwriter.h>

#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/Output.h"
#include "platform/report/PreparedFile.h"

namespace report {

namespace {

// Items whose edges lie closer than this belong to the same line or column.
constexpr double kTolerance = 1.0;

// Only text from master and detail data bands becomes table cells. Column captions are picked up
// separately in dataTable, and text from other bands is left out.
bool isDataText(const PreparedItem& item)
{
    return item.kind == ObjectKind::Text &&
           (item.bandKind == BandKind::MasterData || item.bandKind == BandKind::DetailData);
}

// A sign, digits and separators only: whatever a spreadsheet makes of it, it calls nothing.
bool isPlainNumber(const QString& text)
{
    // A digit must follow the optional sign, and only digits, dots and commas may come after it:
    // "-1,250.00" matches, while "-5+A1" and "-A1" do not.
    static const QRegularExpression number(QStringLiteral("^[-+]?\\d[\\d.,]*$"));
    return number.match(text).hasMatch();
}

// The spreadsheet's number format for a report mask, so that a cell shows what the report
// shows: the sections carry over, text the mask quotes stays quoted, and any letter that is not
// a digit placeholder is quoted, as the report prints it literally.
QByteArray excelNumberFormat(const QString& mask)
{
    // An empty mask gives empty bytes, which Workbook::format takes to mean that no number format
    // is set.
    if (mask.isEmpty())
        return {};
    QString out;
    QString literal;
    // Writes the literal text gathered so far as one quoted run. Double quotes inside it are
    // dropped, since they would end the run early.
    const auto flush = [&] {
        if (!literal.isEmpty()) {
            literal.replace(QLatin1Char('"'), QString());
            out += QLatin1Char('"') + literal + QLatin1Char('"');
            literal.clear();
        }
    };
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        // Either kind of quote opens literal text. i is left on the closing quote and the loop
        // steps past it; without a closing quote the rest of the mask is literal. The mask 0.00
        // 'kg' becomes 0.00 "kg".
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = mask.indexOf(c, i + 1);
            literal += mask.mid(i + 1, (end < 0 ? mask.size() : end) - i - 1);
            i = end < 0 ? mask.size() : end;
        } else if (QStringLiteral("0#,.;%()-+ ").contains(c)) {
            // Pending literal text has to go out before the placeholder that follows it, or the
            // two would change places.
            flush();
            out += c;
        } else {
            literal += c;
        }
    }
    // Literal text at the end of the mask has no placeholder after it to flush it.
    flush();
    return out.toUtf8();
}

// Quotes a field only when it holds the separator, a double quote or a line break. With ";" as the
// separator, =A1;B comes out as "'=A1;B" with the double quotes included.
QString csvField(const QString& value, QChar separator)
{
    // This must come before the quoting, because it looks at the first character, which would
    // otherwise be the added quote.
    QString v = spreadsheetSafe(value);
    if (v.contains(separator) || v.contains(QLatin1Char('"')) || v.contains(QLatin1Char('\n')) ||
        v.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer pair is added; the other way round the outer
        // pair would be doubled too.
        v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        v = QLatin1Char('"') + v + QLatin1Char('"');
    }
    return v;
}

// QSaveFile writes to a temporary file and puts it in place of the target here. A write error that
// occurred earlier also makes the commit fail.
void commit(QSaveFile& file, const QString& what)
{
    if (!file.commit())
        throw Error(QStringLiteral("Cannot write the %1 file \"%2\": %3")
                        .arg(what, file.fileName(), file.errorString()));
}

// Returns the file it was given, so that the call can stand where a device is expected.
QSaveFile& openForWriting(QSaveFile& file, const QString& what)
{
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot write the %1 file \"%2\": %3")
                        .arg(what, file.fileName(), file.errorString()));
    return file;
}

// Sheet names hold up to 31 characters and none of []:*?/\ .
QString sheetName(const QString& wanted)
{
    // The forbidden characters go first, then the outer spaces, and only then is the length cut,
    // so that removed characters do not use up the 31. "Q1/Q2: sales" becomes "Q1Q2 sales".
    QString name = wanted;
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\]"));
    name.remove(forbidden);
    name = name.trimmed().left(31);
    // A name made up of forbidden characters and spaces alone ends up empty here.
    return name.isEmpty() ? QStringLiteral("Report") : name;
}

// Owns the library's workbook and the formats made for it. On the normal path close() must be
// called, since it reports failures; the destructor closes the book when an exception leaves the
// writer early.
class Workbook {
public:
    explicit Workbook(const QString& path)
        : path_(path)
        , file_(QFile::encodeName(path))
        , book_(workbook_new(file_.constData()))
    {
        if (!book_)
            throw Error(QStringLiteral("Cannot write the Excel file \"%1\"").arg(path));
    }
    // book_ is null once close() has run, so the book is not closed twice. An error at this point
    // is not reported.
    ~Workbook()
    {
        if (book_)
            workbook_close(book_);
    }
    // A copy would hold the same book_ and close it a second time.
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return book_; }

    // Returns one shared format for each pair of weight and number format, so that a long sheet
    // does not create a format per cell. Bold with "0.00" is kept under the key "b:0.00".
    lxw_format* format(bool bold, const QByteArray& numberFormat)
    {
        const QByteArray key = (bold ? "b:" : "n:") + numberFormat;
        auto it = formats_.find(key);
        if (it != formats_.end())
            return it->second;
        // A null format means the library's default cell format, so plain cells need no entry.
        if (!bold && numberFormat.isEmpty())
            return nullptr;
        lxw_format* f = workbook_add_format(book_);
        if (bold)
            format_set_bold(f);
        if (!numberFormat.isEmpty())
            format_set_num_format(f, numberFormat.constData());
        formats_.emplace(key, f);
        return f;
    }

    void close()
    {
        // The library writes the file at this call and frees the book whether or not it succeeds.
        // book_ is therefore cleared before the throw, or the destructor would close freed memory.
        const lxw_error error = workbook_close(book_);
        book_ = nullptr;
        if (error != LXW_NO_ERROR)
            throw Error(QStringLiteral("Cannot write the Excel file \"%1\": %2")
                            .arg(path_, QString::fromUtf8(lxw_strerror(error))));
    }

private:
    QString path_;
    // Declared before book_, because members are initialised in order of declaration and
    // workbook_new is given these bytes.
    QByteArray file_;
    lxw_workbook* book_;
    // The formats belong to the workbook and are freed with it; the map does not own them.
    std::map<QByteArray, lxw_format*> formats_;
};

} // namespace

// Puts an apostrophe before text that a spreadsheet could read as a formula: "=SUM(A1)" becomes
// "'=SUM(A1)". Signed figures such as "-12.50" stay as they are, so that they can still be read as
// numbers.
QString spreadsheetSafe(const QString& value)
{
    if (value.isEmpty())
        return value;
    const QChar c = value.front();
    const bool risky = c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') ||
                       c == QLatin1Char('@') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
    if (!risky || isPlainNumber(value))
        return value;
    return QLatin1Char('\'') + value;
}

// Rebuilds rows and columns from where the items stand on the pages: left edges from the whole
// report give the columns, and top edges within a page give the rows. The cells point at the
// report's own items, so the report must outlive the table.
DataTable dataTable(const PreparedReport& report)
{
    // The page is kept because the same top edge occurs again on other pages.
    struct Placed {
        int page;
        const PreparedItem* item;
    };
    std::vector<Placed> placed;
    std::vector<double> lefts;
    for (std::size_t p = 0; p < report.pages.size(); ++p)
        for (const PreparedItem& item : report.pages[p].items)
            if (isDataText(item)) {
                placed.push_back({int(p), &item});
                lefts.push_back(item.rect.left());
            }

    // Columns: left edges gathered into clusters no wider than the tolerance.
    std::sort(lefts.begin(), lefts.end());
    // Each edge is measured against the start of its cluster, not against the edge before it, so
    // small steps cannot stretch a column. Edges at 10.0, 10.6 and 11.2 give columns starting at
    // 10.0 and 11.2.
    std::vector<double> columnStarts;
    for (double left : lefts)
        if (columnStarts.empty() || left - columnStarts.back() > kTolerance)
            columnStarts.push_back(left);
    // Finds the last column that starts at or left of the given edge, the small addend absorbing
    // rounding. With starts at 10.0 and 50.0, 10.6 gives 0; an edge left of every start gives -1.
    auto columnOf = [&](double left) {
        auto it = std::upper_bound(columnStarts.begin(), columnStarts.end(), left + 1e-9);
        return int(std::distance(columnStarts.begin(), it)) - 1;
    };

    // Puts the items in reading order: page, line, then left edge. Tops up to half the tolerance
    // apart count as one line, and items that tie keep their order in the report.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.page != b.page)
            return a.page < b.page;
        if (std::abs(a.item->rect.top() - b.item->rect.top()) > kTolerance / 2)
            return a.item->rect.top() < b.item->rect.top();
        return a.item->rect.left() < b.item->rect.left();
    });

    DataTable table;
    table.columnWidths.assign(columnStarts.size(), 0.0);
    // Captions stand over their column: the one whose start is nearest at or left of theirs,
    // or the first, for a right-aligned caption set a little left of its figures.
    if (!report.pages.empty() && !columnStarts.empty())
        for (const PreparedItem& item : report.pages.front().items)
            if (item.kind == ObjectKind::Text && item.bandKind == BandKind::ColumnHeader &&
                !item.text.trimmed().isEmpty()) {
                // A caption at 9.4 over a column starting at 10.0 is looked up as 10.4 and finds
                // that column. The -1 for a caption further left is raised to the first column.
                const int column = std::max(0, columnOf(item.rect.left() + kTolerance));
                // The header grows only as far as its rightmost caption, so it can be shorter than
                // the number of columns, with empty strings in the gaps.
                if (table.header.size() <= column)
                    table.header.resize(column + 1);
                QString& caption = table.header[column];
                // Captions that fall into one column are joined in item order, so "Unit" and
                // "price" give "Unit price".
                caption += (caption.isEmpty() ? QString() : QStringLiteral(" ")) + item.text;
            }
    int rowPage = -1;
    double rowTop = 0;
    for (const Placed& p : placed) {
        // A row is measured from the top of its first item, and rowTop stays there until the next
        // row begins. A new page starts a new row even at the same height.
        if (table.rows.empty() || p.page != rowPage ||
            std::abs(p.item->rect.top() - rowTop) > kTolerance / 2) {
            table.rows.emplace_back();
            rowPage = p.page;
            rowTop = p.item->rect.top();
        }
        const int column = columnOf(p.item->rect.left());
        // Both writers walk a row from left to right and expect its column numbers not to fall.
        table.rows.back().push_back({column, p.item});
        double& width = table.columnWidths[std::size_t(column)];
        width = std::max(width, p.item->rect.width());
    }
    return table;
}

// The whole output is built in memory and handed over in one write. Only the data rows go in.
void writeCsv(const PreparedReport& report, QIODevice& device, const CsvOptions& options)
{
    const DataTable table = dataTable(report);
    QByteArray out;
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding.
    if (options.byteOrderMark)
        out += "\xEF\xBB\xBF";
    for (const auto& row : table.rows) {
        QStringList fields;
        for (const DataTable::Cell& cell : row) {
            // Columns without an item get empty fields: after a cell in column 0, a cell in column
            // 3 is preceded by two of them. Nothing is added after a row's last cell, so rows can
            // differ in length.
            while (fields.size() < cell.column)
                fields << QString();
            // Two items in one column of a line share the cell.
            if (fields.size() > cell.column)
                fields.last() += QLatin1Char(' ') + cell.item->text;
            else
                fields << cell.item->text;
        }
        // Escaping waits until shared cells have been joined, so that the quotes enclose the
        // complete field.
        for (QString& f : fields)
            f = csvField(f, options.separator);
        out += fields.join(options.separator).toUtf8();
        out += "\r\n";
    }
    // A short count and the -1 of a failed write both end up here.
    if (device.write(out) != out.size())
        throw Error(QStringLiteral("Cannot write the CSV file: %1").arg(device.errorString()));
}

void writeCsv(const PreparedReport& report, const QString& path, const CsvOptions& options)
{
    QSaveFile file(path);
    // If this throws, the commit is never reached and a file already at the path keeps its
    // contents.
    writeCsv(report, openForWriting(file, QStringLiteral("CSV")), options);
    commit(file, QStringLiteral("CSV"));
}

void writeXlsx(const PreparedReport& report, const QString& path, const XlsxOptions& options)
{
    const DataTable table = dataTable(report);

    Workbook book(path);
    // The bytes need a variable of their own, because properties holds a bare pointer to them.
    const QByteArray title = report.name.toUtf8();
    lxw_doc_properties properties{};
    properties.title = const_cast<char*>(title.constData());
    workbook_set_properties(book.get(), &properties);
    const QByteArray name =
        sheetName(options.sheetName.isEmpty() ? report.name : options.sheetName).toUtf8();
    // The library returns null when it refuses the name, for example because it breaks a sheet
    // name rule.
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), name.constData());
    if (!sheet)
        throw Error(QStringLiteral("Cannot write the Excel file \"%1\"").arg(path));

    // A character of the default font is a little under 2 mm wide.
    for (int c = 0; c < table.columnCount(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                             std::max(4.0, table.columnWidths[std::size_t(c)] / 1.9), nullptr);

    // The captions head the sheet, and the rows follow them.
    const std::size_t first = table.header.isEmpty() ? 0 : 1;
    for (int c = 0; c < table.header.size(); ++c)
        if (!table.header[c].isEmpty())
            worksheet_write_string(sheet, 0, lxw_col_t(c), table.header[c].toUtf8().constData(),
                                   book.format(true, {}));
    // Dates printed in the company's format go in as dates shown in that format, so that they
    // sort as dates.
    QString qtDateFormat = report.dateFormat;
    // Qt reads "m" as minutes and "M" as months, so "dd.mm.yyyy" must become "dd.MM.yyyy" for
    // parsing. The spreadsheet gets the format unchanged.
    qtDateFormat.replace(QLatin1Char('m'), QLatin1Char('M'));
    const QByteArray excelDateFormat = report.dateFormat.toUtf8();
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const auto row = lxw_row_t(r + first);
        QString joined;
        for (std::size_t i = 0; i < table.rows[r].size(); ++i) {
            const DataTable::Cell& cell = table.rows[r][i];
            joined = cell.item->text;
            // Two items in one column of a line share the cell, as in the CSV file.
            while (i + 1 < table.rows[r].size() && table.rows[r][i + 1].column == cell.column)
                joined += QLatin1Char(' ') + table.rows[r][++i].item->text;
            const auto col = lxw_col_t(cell.column);
            const bool bold = cell.item->font.bold;
            const QString text = joined.trimmed();
            // The item's number is used only if no second item was joined to it; otherwise the
            // cell would lose the other item's text.
            if (cell.item->number &&
                (i + 1 == table.rows[r].size() || table.rows[r][i + 1].column != cell.column) &&
                joined == cell.item->text) {
                // The value goes in as the report holds it, and the mask only governs how it is
                // displayed.
                worksheet_write_number(sheet, row, col, *cell.item->number,
                                       book.format(bold, excelNumberFormat(cell.item->numberMask)));
            } else if (const QDate date =
                           qtDateFormat.isEmpty() ? QDate() : QDate::fromString(text, qtDateFormat);
                       date.isValid()) {
                // This point is reached only when the whole trimmed text matches the date format;
                // a date within a longer text stays text.
                lxw_datetime when{date.year(), date.month(), date.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, row, col, &when,
                                         book.format(bold, excelDateFormat));
            } else if (!text.isEmpty()) {
                // The text keeps its outer spaces, though a cell of nothing but spaces is left
                // out. No apostrophe is needed here, since the library stores a string cell as
                // text and not as a formula.
                worksheet_write_string(sheet, row, col, joined.toUtf8().constData(),
                                       book.format(bold, {}));
            }
        }
    }
    // Closed explicitly so that a failed write throws; the destructor would drop the error.
    book.close();
}

// A new format needs a case here as well as in fileSuffix and fileFilter.
void exportReport(const PreparedReport& report, ExportFormat format, const QString& path)
{
    switch (format) {
    case ExportFormat::Pdf:
        writePdf(report, path);
        break;
    case ExportFormat::Html:
        writeHtml(report, path);
        break;
    case ExportFormat::Rtf:
        writeRtf(report, path);
        break;
    case ExportFormat::Csv:
        writeCsv(report, path);
        break;
    case ExportFormat::Xlsx:
        writeXlsx(report, path);
        break;
    case ExportFormat::Prepared:
        savePrepared(report, path);
        break;
    }
}

// The suffix has no dot; fileFilter puts it into its pattern.
QString fileSuffix(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Pdf:
        return QStringLiteral("pdf");
    case ExportFormat::Html:
        return QStringLiteral("html");
    case ExportFormat::Rtf:
        return QStringLiteral("rtf");
    case ExportFormat::Csv:
        return QStringLiteral("csv");
    case ExportFormat::Xlsx:
        return QStringLiteral("xlsx");
    case ExportFormat::Prepared:
        return QStringLiteral("zpr");
    }
    return {};
}

// Builds a filter in the form Qt's file dialogs take, such as "CSV File (*.csv)".
QString fileFilter(ExportFormat format)
{
    const QString pattern = QStringLiteral(" (*.%1)").arg(fileSuffix(format));
    switch (format) {
    case ExportFormat::Pdf:
        return QStringLiteral("PDF File") + pattern;
    case ExportFormat::Html:
        return QStringLiteral("HTML File") + pattern;
    case ExportFormat::Rtf:
        return QStringLiteral("Rich Text File") + pattern;
    case ExportFormat::Csv:
        return QStringLiteral("CSV File") + pattern;
    case ExportFormat::Xlsx:
        return QStringLiteral("Excel Workbook") + pattern;
    case ExportFormat::Prepared:
        return QStringLiteral("Prepared Report") + pattern;
    }
    return {};
}

} // namespace report
