// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UDocLineTools.h"

#include <algorithm>

#include <QSaveFile>
#include <QScopeGuard>

#include "company/UdmodMain2.h"
#include "platform/db/Decimal.h"
#include "platform/db/EngineError.h"
#include "platform/db/Field.h"
#include "platform/report/Export.h"
#include "platform/settings/IniFile.h"
#include "platform/text/Delimited.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guards.h"
#include "records/UDocArithmetic.h"
#include "records/UdmodDocData.h"

namespace doclines {

namespace {

const QString kDetailID = QStringLiteral("DetailID");
const QString kSerialNo = QStringLiteral("SerialNo");
const QString kInvtItemID = QStringLiteral("InvtItemID");
const QString kQty = QStringLiteral("Qty");
// Parts position, width and title in a stored grid column. A title may hold it too, since
// ApplyGridLayout joins everything after the second part again.
const QString kItemDelimiter = QStringLiteral(";;");

[[noreturn]] void fail(const QString& message)
{
    throw db::EngineError(db::err::General, message);
}

// Money with at least two decimals and no more than it holds: 25.00, 12.3456.
QString moneyText(db::Currency value)
{
    // Starting from four decimals, 25.0000 loses two zeros and stops at 25.00, where the point is
    // third from the end; 12.3450 stops at 12.345.
    QString s = value.toString(4);
    while (s.endsWith(QLatin1Char('0')) && s.indexOf(QLatin1Char('.')) < s.size() - 3)
        s.chop(1);
    return s;
}

QString numberText(const db::Field& field)
{
    switch (field.type()) {
    case db::FieldType::Money:
        return moneyText(field.asCurrency());
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::AutoInc:
        return QString::number(field.value().toLongLong());
    default:
        // The shortest text that reads back as the value, never an exponent.
        return db::Decimal::fromDouble(field.asFloat()).normalized().toString();
    }
}

} // namespace

// --- bar-code entry ----------------------------------------------------------------------------

TScanResult AddScannedItem(TdmodDocData& docs, const QString& productID)
{
    if (productID.trimmed().isEmpty())
        return TScanResult::Blank;
    db::Query& items = docs.qInvtList;
    if (!items.isActive())
        docs.main2().OpenDataSet(items);
    // Through the list's look-up index, not a filter over every item: a scan costs the same in
    // a large inventory as in a small one. The text is a key value, never filter syntax.
    const int matches =
        items.locateCount({QStringLiteral("ProductID")}, {productID}, {.caseInsensitive = true});
    if (matches == 0)
        return TScanResult::NotFound;
    // The look-up ignores case, so product IDs that differ only in case count as several matches.
    // No line is touched then.
    if (matches > 1)
        return TScanResult::Ambiguous;
    db::Table& lines = docs.tDocDet;
    const QString itemID = items.value(QStringLiteral("ID")).toString();
    // Only the current line is compared. The same item on another line is not searched for and
    // gets a new line, and a line without an item never matches, even when the item's ID is empty.
    if (lines.isActive() && !lines.isEmpty() && !lines.value(kInvtItemID).toString().isEmpty() &&
        lines.value(kInvtItemID).toString() == itemID) {
        if (!lines.isEditing())
            lines.edit();
        lines.setValue(kQty, lines.fieldByName(kQty).asFloat() + 1.0);
        return TScanResult::QuantityRaised;
    }
    docs.AddInventoryLine();
    return TScanResult::Added;
}

QString ScanMessage(TScanResult result, const QString& productID)
{
    switch (result) {
    case TScanResult::Blank:
        return QStringLiteral("ProductID cannot be left blank");
    case TScanResult::NotFound:
        return QStringLiteral("ItemID \"%1\" not found in inventory").arg(productID);
    // Ambiguous ends here too, so an empty text does not mean that a line was added or raised.
    default:
        return {};
    }
}

// --- rows --------------------------------------------------------------------------------------

void InsertLineBeforeCurrent(TdmodDocData& docs, bool autoSerialNo)
{
    db::Table& lines = docs.tDocDet;
    lines.checkBrowseMode();
    // With no line to take numbers from, the new row stays open without a DetailID set here; the
    // path below posts its row.
    if (lines.isEmpty()) {
        lines.insert();
        return;
    }
    const int detail = lines.value(kDetailID).toInt();
    const QVariant serial = lines.value(kSerialNo);
    ui::ControlsDisabled quiet(lines);
    // Moving numbers changes no amount: the totals stay as they are meanwhile.
    const bool recalc = docs.RecalcEnabled;
    docs.RecalcEnabled = false;
    const auto restore = qScopeGuard([&docs, recalc] { docs.RecalcEnabled = recalc; });
    // From the end, so that a line never takes the number of one not yet moved.
    lines.last();
    // Needs the rows in rising DetailID order. With 1, 2, 3 and the cursor on 2, the loop turns 3
    // into 4 and 2 into 3, stops at 1, and leaves 2 free for the new line.
    for (;;) {
        if (lines.value(kDetailID).toInt() < detail)
            break;
        lines.edit();
        lines.setValue(kDetailID, lines.value(kDetailID).toInt() + 1);
        if (autoSerialNo && !lines.value(kSerialNo).isNull())
            lines.setValue(kSerialNo, lines.value(kSerialNo).toInt() + 1);
        lines.post();
        // When the new line goes first, there is no smaller DetailID to end the loop, so the
        // record number does.
        if (lines.recNo() <= 1)
            break;
        lines.prior();
    }
    lines.insert();
    lines.setValue(kDetailID, detail);
    lines.setValue(kSerialNo, autoSerialNo ? serial : QVariant());
    lines.post();
    lines.locate({kDetailID}, {detail});
}

void DeleteAllLines(TdmodDocData& docs)
{
    db::Table& lines = docs.tDocDet;
    lines.checkBrowseMode();
    {
        // The block matters: its guards end before the totals are worked out, so
        // RecalcDocumentTotals runs once, with RecalcEnabled on again.
        ui::ControlsDisabled quiet(lines);
        docs.RecalcEnabled = false;
        const auto restore = qScopeGuard([&docs] { docs.RecalcEnabled = true; });
        lines.first();
        while (!lines.isEmpty())
            lines.remove();
    }
    docs.RecalcDocumentTotals();
}

void AddTotalDiscount(TdmodDocData& docs, const QString& percentText)
{
    db::Table& lines = docs.tDocDet;
    db::Table& header = docs.tDocMain;
    const bool autoSerial = docs.AutoSerialNo;
    // The setting returns to its earlier value on every way out, while the discount line itself is
    // still unposted.
    const auto restore = qScopeGuard([&docs, autoSerial] { docs.AutoSerialNo = autoSerial; });
    try {
        // Parsed before anything is appended, so a text that is no number leaves the lines as they
        // were.
        const db::Decimal percent = db::Decimal::fromString(percentText.trimmed());
        docs.AutoSerialNo = false;
        lines.checkBrowseMode();
        // An empty line is posted first and separates the discount from the lines above.
        lines.append();
        lines.post();
        lines.append();
        lines.setValue(QStringLiteral("Description"),
                       percentText + QStringLiteral("% Discount On Total"));
        db::Query& company = docs.main2().qCompany;
        // The discount is taken from the total after tax only when the tax type is 1 and the
        // company's TaxInclusive is set; a company query that is not open counts as exclusive.
        const bool inclusive = docs.main2().CurrentCompany.TaxTypeID == 1 && company.isActive() &&
                               company.value(QStringLiteral("TaxInclusive")).toBool();
        const db::Currency base = docarith::MoneyOf(
            header.value(inclusive ? QStringLiteral("TotAftTax") : QStringLiteral("TotBefTax")));
        // The product is exact and only the quotient is rounded: 10 percent of 100.25 is 10.025,
        // which goes to the even 10.02, and the line gets -10.02.
        const db::Currency discount =
            db::Decimal::divide(db::Decimal::fromCurrency(base) * percent,
                                db::Decimal::fromInteger(100), 2, db::decimal::Rounding::HalfEven)
                .toCurrency();
        lines.setValue(QStringLiteral("Amount"), QVariant::fromValue(-discount));
    } catch (const std::exception&) {
        fail(QStringLiteral("Invalid discount value"));
    }
}

// --- comma-separated export --------------------------------------------------------------------

const QStringList& ExportableLineFields()
{
    static const QStringList fields{
        QStringLiteral("SerialNo"),  QStringLiteral("ProductID"),   QStringLiteral("Description"),
        QStringLiteral("Qty"),       QStringLiteral("UI"),          QStringLiteral("UnitPrice"),
        QStringLiteral("Discount"),  QStringLiteral("DiscountAmt"), QStringLiteral("Amount"),
        QStringLiteral("TaxID"),     QStringLiteral("TaxRate"),     QStringLiteral("Tax2ID"),
        QStringLiteral("Tax2Rate"),  QStringLiteral("TextField1"),  QStringLiteral("TextField2"),
        QStringLiteral("TextField3")};
    return fields;
}

QString LinesCsvText(db::Dataset& lines, const QStringList& fields, QList<int>* unfitRows)
{
    text::DelimitedWriter out;
    for (const QString& f : fields)
        out.addText(f);
    out.endRecord();
    if (!lines.isActive())
        return out.text();
    lines.checkBrowseMode();
    ui::ControlsDisabled quiet(lines);
    const int current = lines.recNo();
    // Declared after the controls guard and so run before it: the cursor is back on its row when
    // the controls come on again. A record number of 0 or less has no row to return to.
    const auto back = qScopeGuard([&lines, current] {
        if (current > 0)
            lines.setRecNo(current);
    });
    int row = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
        ++row;
        const qsizetype start = out.text().size();
        for (const QString& name : fields) {
            // Text is tested before null, so an empty text field is still written as text, while a
            // null number leaves a bare empty cell. Numbers skip spreadsheetSafe, so the minus of
            // a discount stays as it is.
            const db::Field& c = lines.fieldByName(name);
            if (db::isTextType(c.type()))
                out.addText(report::spreadsheetSafe(c.asString()));
            else if (c.isNull())
                out.addBare(QString());
            else
                out.addBare(numberText(c));
        }
        out.endRecord();
        // Only the part added for this row is tested. Rows count from 1 without the heading, and
        // an unfit row is reported but stays in the text.
        if (unfitRows && !text::fitsWindows1252(QStringView(out.text()).mid(start)))
            *unfitRows << row;
    }
    return out.text();
}

QList<int> WriteLinesCsv(db::Dataset& lines, const QStringList& fields, const QString& path)
{
    QList<int> unfit;
    const QByteArray bytes = text::toWindows1252(LinesCsvText(lines, fields, &unfit));
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an earlier file at the path whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("Cannot write the file \"%1\": %2").arg(path, file.errorString()));
    return unfit;
}

// --- grid layout -------------------------------------------------------------------------------

QString GridLayoutSection(int docTypeID)
{
    return QStringLiteral("DocType%1").arg(docTypeID);
}

QHash<QString, QString> GridLayoutOf(const ui::DataGrid& grid)
{
    QHash<QString, QString> layout;
    const auto& columns = grid.columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int c = static_cast<int>(i);
        // The grid's own width is not used for a hidden column; the one in its definition is
        // stored instead.
        const int width = grid.isColumnHidden(c) ? columns[i].width : grid.columnWidth(c);
        layout.insert(
            columns[i].fieldName,
            QStringList{QString::number(c), QString::number(width), columns[i].title}.join(
                kItemDelimiter));
    }
    return layout;
}

void ApplyGridLayout(ui::DataGrid& grid, const QHash<QString, QString>& layout)
{
    struct Placed {
        ui::GridColumn column;
        int position;
    };
    std::vector<Placed> stored;
    std::vector<std::pair<std::size_t, ui::GridColumn>> fresh; // default index, column
    const auto& columns = grid.columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        ui::GridColumn c = columns[i];
        const QStringList parts = layout.value(c.fieldName).split(kItemDelimiter);
        bool okPosition = false;
        bool okWidth = false;
        const int position = parts.value(0).toInt(&okPosition);
        const int width = parts.value(1).toInt(&okWidth);
        if (parts.size() < 3 || !okPosition || !okWidth || position < 0) {
            fresh.emplace_back(i, std::move(c));
            continue;
        }
        // A width of 0 or less keeps the column's present one, and nothing wider than 4000 is
        // taken.
        if (width > 0)
            c.width = std::min(width, 4000);
        // 1;;80;;A;;B splits into four parts, and joining from the third gives the title A;;B
        // back. An empty title keeps the present one.
        if (!parts[2].isEmpty())
            c.title = parts.mid(2).join(kItemDelimiter);
        stored.push_back({std::move(c), position});
    }
    std::stable_sort(stored.begin(), stored.end(),
                     [](const Placed& a, const Placed& b) { return a.position < b.position; });
    std::vector<ui::GridColumn> ordered;
    for (Placed& p : stored)
        ordered.push_back(std::move(p.column));
    // A new column goes after the one it follows by default, or first when it leads.
    for (auto& [index, column] : fresh) {
        // The new columns come in rising index, so each finds its predecessor already placed: with
        // A, B, C, D by default and D, A stored, B goes after A and C after B, giving D, A, B, C.
        auto at = ordered.begin();
        if (index > 0) {
            const QString before = columns[index - 1].fieldName;
            const auto it =
                std::find_if(ordered.begin(), ordered.end(),
                             [&before](const ui::GridColumn& c) { return c.fieldName == before; });
            at = it == ordered.end() ? ordered.end() : it + 1;
        }
        ordered.insert(at, std::move(column));
    }
    grid.setColumns(std::move(ordered));
}

void SaveGridLayout(const ui::DataGrid& grid, settings::IniFile& file, const QString& section)
{
    // Cleared first, so that entries of columns the grid no longer has do not stay behind.
    file.eraseSection(section);
    const QHash<QString, QString> layout = GridLayoutOf(grid);
    // In the grid's order, so that the file reads as the grid looks.
    for (const ui::GridColumn& c : grid.columns())
        file.writeString(section, c.fieldName, layout.value(c.fieldName));
}

bool RestoreGridLayout(ui::DataGrid& grid, const settings::IniFile& file, const QString& section)
{
    if (!file.sectionExists(section))
        return false;
    // Keys are looked up by the grid's columns, so other keys in the section are ignored, and a
    // column without a key reaches ApplyGridLayout as new.
    QHash<QString, QString> layout;
    for (const ui::GridColumn& c : grid.columns())
        if (file.valueExists(section, c.fieldName))
            layout.insert(c.fieldName, file.readString(section, c.fieldName, QString()));
    ApplyGridLayout(grid, layout);
    return true;
}

} // namespace doclines
