// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The rules behind the body tools of the document window, on the open document's lines
// (tDocDet) with no window needed: bar-code entry, inserting a line with renumbering, deleting
// every line, the discount row on the total, the lines written as comma-separated text, and
// the saved column layout of the lines grid.
#pragma once

#include <functional>

#include <QHash>
#include <QString>
#include <QStringList>

class TdmodDocData;
namespace db {
class Dataset;
}
namespace settings {
class IniFile;
}
namespace ui {
class DataGrid;
}

namespace doclines {

// --- bar-code entry ----------------------------------------------------------------------------
enum class TScanResult {
    Blank,          // nothing typed
    QuantityRaised, // the current line holds the item: one more of it
    Added,          // a new line for the item
    NotFound,       // no item has that product ID
    Ambiguous       // several items share it: nothing done
};
// One scanned (or typed) product ID, matched ignoring letter case.
TScanResult AddScannedItem(TdmodDocData& docs, const QString& productID);
// The message a result shows the user; empty when it shows none.
QString ScanMessage(TScanResult result, const QString& productID);

// --- rows --------------------------------------------------------------------------------------
// A new line in front of the current one: the lines from there on move one place down (and,
// with automatic serial numbers, get the next number); the new line takes the place and number
// of the current one. With no lines, simply a new line. The new line is current afterwards.
void InsertLineBeforeCurrent(TdmodDocData& docs, bool autoSerialNo);
// Every line of the document, with the totals worked out once at the end.
void DeleteAllLines(TdmodDocData& docs);
// A separator row and a row "<text>% Discount On Total" whose amount takes the percentage off
// the total before tax (after tax for one tax with tax-inclusive prices), neither numbered. The
// discount row is left in editing. Throws "Invalid discount value" for text that is no number.
void AddTotalDiscount(TdmodDocData& docs, const QString& percentText);

// --- comma-separated export --------------------------------------------------------------------
// The line fields that the export can write, in the table's order.
const QStringList& ExportableLineFields();
// The lines in their order as comma-separated text (CR LF, texts in double quotes, a title row
// of field names, "." as decimal point). Texts that a spreadsheet would run as a formula are
// made harmless as the report exports do. The current line stays current. The rows (from 1)
// holding a character that Windows-1252 lacks go to `unfitRows`.
QString LinesCsvText(db::Dataset& lines, const QStringList& fields,
                     QList<int>* unfitRows = nullptr);
// The same text into a file in the Windows-1252 character set; throws with the user's message
// when it cannot be written. Returns the rows in which a character became "?".
QList<int> WriteLinesCsv(db::Dataset& lines, const QStringList& fields, const QString& path);

// --- grid layout -------------------------------------------------------------------------------
// "DocType<n>": the section of a document type in the grid layout file.
QString GridLayoutSection(int docTypeID);
// Order, width and title of every column, one value per field ("position;;width;;title").
QHash<QString, QString> GridLayoutOf(const ui::DataGrid& grid);
// Applies such values; a column without one keeps its place after the column it follows by
// default. Visibility stays as the column switches set it.
void ApplyGridLayout(ui::DataGrid& grid, const QHash<QString, QString>& layout);
void SaveGridLayout(const ui::DataGrid& grid, settings::IniFile& file, const QString& section);
// Applies a saved layout; a column the layout does not know yet keeps its place after the
// column it follows by default. Visibility stays as the column switches set it. False when the
// file has no layout there.
bool RestoreGridLayout(ui::DataGrid& grid, const settings::IniFile& file, const QString& section);

} // namespace doclines
