// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgImportDocCSV.h"

#include <optional>

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

#include "company/UDBWindowParts.h"
#include "company/URunGuarded.h"
#include "company/UdmodMain2.h"
#include "platform/db/Currency.h"
#include "platform/db/EngineError.h"
#include "platform/db/SqlText.h"
#include "platform/text/Delimited.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "records/UdgInventoryList.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecords.h"
#include "ui_UdgImportDocCSV.h"

namespace {

// Reads a delimited text file into an in-memory staging table, checks its product IDs against the
// inventory and adds the rows to the open document. OpenFile fills OrderImport and then runs
// checkProductIDs; ImportLines walks the same rows later and writes each through fillLine into the
// document's detail table. Both passes use findItem, which leaves the shared qItem query standing
// on the matching item, so fillLine must run before the next lookup. After an import the staging
// table is emptied and the file's name is offered to the header's CustRef.
const QString kTable = QStringLiteral("OrderImport");
const QString kProductID = QStringLiteral("ProductID");

// The order of these columns matters as well as their names: OpenFile compares the names with the
// file's titles, and falls back on the order when no title matches. The field types decide how
// each value is parsed, so a column added here is read without further code but reaches the
// document only if fillLine copies it.
db::TableDef orderImportDefinition()
{
    using db::FieldType;
    db::TableDef def;
    def.name = kTable;
    def.columns = {{QStringLiteral("SerialNo"), FieldType::Integer, 0, {}},
                   {kProductID, FieldType::VarChar, 100, {}},
                   {QStringLiteral("Description"), FieldType::VarChar, 250, {}},
                   {QStringLiteral("Qty"), FieldType::Float, 0, {}},
                   {QStringLiteral("UI"), FieldType::VarChar, 15, {}},
                   {QStringLiteral("UnitPrice"), FieldType::Money, 0, {}},
                   {QStringLiteral("Amount"), FieldType::Money, 0, {}},
                   {QStringLiteral("Discount"), FieldType::Float, 0, {}},
                   {QStringLiteral("TextField1"), FieldType::VarChar, 100, {}},
                   {QStringLiteral("TextField2"), FieldType::VarChar, 100, {}},
                   {QStringLiteral("TextField3"), FieldType::VarChar, 100, {}}};
    return def;
}

// A number of the file ("." decimals, "," thousands, "$" sign); nothing for an empty value,
// an error for anything that is no number.
std::optional<double> numberOf(QString text, bool& bad)
{
    // Separators are removed before parsing, so "$1,250.50" becomes "1250.50" and gives 1250.5.
    text.remove(QLatin1Char(',')).remove(QLatin1Char('$'));
    text = text.trimmed();
    bad = false;
    // An empty value is not an error: bad stays false and the caller leaves the field unset, which
    // is different from storing 0.
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    bad = !ok;
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Strips white space at the end only; leading blanks stay part of the value, and a string of
// nothing but blanks becomes empty.
QString trimmedRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

} // namespace

const QStringList& TdgImportDocCSV::FileColumns()
{
    // Built once from the staging table's definition, so the positions used in OpenFile cannot
    // drift from the table's columns.
    static const QStringList columns = [] {
        QStringList c;
        for (const db::ColumnDef& d : orderImportDefinition().columns)
            c << d.name;
        return c;
    }();
    return columns;
}

TdgImportDocCSV::TdgImportDocCSV(TdmodRecords& records, QWidget* parent)
    : TdlgBase(parent)
    , ui(std::make_unique<Ui::TdgImportDocCSV>())
    , OrderImport(records.main2().memoryTables(), this)
    , records_(records)
    , docs_(records.docData())
    , qItem(records.main2().dbMainSession(), this)
{
    setObjectName(QStringLiteral("dgImportDocCSV"));
    setWindowTitle(tr("Import Document Item CSV"));
    ui->setupUi(Panel1);
    // There is nothing to confirm on closing, since the import buttons write to the document
    // themselves; only Close remains.
    btnOK->hide();
    btnCancel->setText(tr("&Close"));
    ui->btnOpenCSV->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
    ui->btnOpenInventory->setIcon(QIcon::fromTheme(QStringLiteral("x-office-spreadsheet")));
    ui->btnVerify->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    ui->btnImportAll->setIcon(QIcon::fromTheme(QStringLiteral("go-next")));
    ui->btnImportMatching->setIcon(QIcon::fromTheme(QStringLiteral("go-jump")));
    OrderImport.setObjectName(kTable);
    OrderImport.setTableName(kTable);
    OrderImport.createIfMissing(orderImportDefinition());
    OrderImport.open();
    // createIfMissing can meet a table that already exists under this name, so rows left in it are
    // cleared before the window shows them.
    OrderImport.emptyTable();
    dsrcOrderImport = ShowReadOnly(*ui->grdLines, records.main2(), this);
    dsrcOrderImport->setDataset(&OrderImport);
    ui->grdLines->setColumnFields(FileColumns());
    qItem.setObjectName(QStringLiteral("qItem"));
    ui->chkTakeItemText->setChecked(records.DocImportTakeItemText);
    // Kept for the next opening, however the window closes.
    connect(this, &QDialog::finished, this,
            [this] { records_.DocImportTakeItemText = ui->chkTakeItemText->isChecked(); });
    ui->lblNotFound->hide();
    ui->memLog->hide();
    setOptionsShown(false);
    // Held in a replaceable function so that a caller can supply a path without opening the file
    // dialog.
    AskOpenFileName = [](QWidget* p) {
        return QFileDialog::getOpenFileName(p, tr("Select CSV File To Open"), QString(),
                                            QStringLiteral("CSV (*.csv *.CSV)"));
    };
    ui::Prompt& prompt = records.main2().Prompt();
    // Wraps each button's action in RunGuarded with the main module's prompt. Calling the methods
    // directly, as btnOpenCSVClick does with OpenFile, adds no wrapper of its own.
    const auto guarded = [&prompt](std::function<void()> f) {
        return [&prompt, f = std::move(f)] { RunGuarded(prompt, f); };
    };
    connect(ui->btnOpenCSV, &QPushButton::clicked, this, guarded([this] { btnOpenCSVClick(); }));
    connect(ui->btnVerify, &QPushButton::clicked, this, guarded([this] { btnVerifyClick(); }));
    connect(ui->btnImportAll, &QPushButton::clicked, this, guarded([this] { ImportLines(false); }));
    connect(ui->btnImportMatching, &QPushButton::clicked, this,
            guarded([this] { ImportLines(true); }));
    connect(ui->btnOpenInventory, &QPushButton::clicked, this,
            guarded([this] { btnOpenInventoryClick(); }));
    resize(860, 560);
}

TdgImportDocCSV::~TdgImportDocCSV()
{
    // The grid and its source go after the staging table, which they must no longer show.
    ui->grdLines->setDataSource(nullptr);
    dsrcOrderImport->setDataset(nullptr);
    OrderImport.emptyTable();
    OrderImport.close();
}

void TdgImportDocCSV::Execute(TdmodRecords& records, QWidget* documentWindow)
{
    // The window lives on the stack, so its destructor has emptied and closed the staging table by
    // the time this returns.
    TdgImportDocCSV w(records, documentWindow);
    w.exec();
}

void TdgImportDocCSV::log(const QString& line)
{
    ui->memLog->appendPlainText(line);
}

void TdgImportDocCSV::setOptionsShown(bool on)
{
    ui->pnlOptions->setVisible(on);
}

void TdgImportDocCSV::btnOpenCSVClick()
{
    const QString path = AskOpenFileName ? AskOpenFileName(this) : QString();
    // Cancel gives an empty path and leaves the rows and log of the file opened before as they
    // were.
    if (!path.isEmpty())
        OpenFile(path);
}

void TdgImportDocCSV::OpenFile(const QString& path)
{
    ui->lblFile->setText(tr("CSV File : ") + path);
    ui->memLog->clear();
    ui->memLog->hide();
    ui->lblNotFound->hide();
    setOptionsShown(false);
    // Rows of the previous file go before the new one is read, so two files are never mixed in one
    // import.
    OrderImport.emptyTable();
    // Kept for ImportLines, which builds the customer reference from it.
    fileName_ = path;
    const QString content = text::ReadTextFile(path);
    text::DelimitedReader reader(content, text::DelimitedDialect{});
    QStringList fields;
    // The title row names the columns; a file whose titles name none of them is read by
    // position.
    std::vector<int> target(static_cast<std::size_t>(FileColumns().size()), -1);
    if (reader.next(fields)) {
        bool named = false;
        for (int i = 0; i < fields.size(); ++i) {
            int found = -1;
            for (int k = 0; k < FileColumns().size(); ++k)
                if (FileColumns().at(k).compare(fields.at(i).trimmed(), Qt::CaseInsensitive) == 0)
                    found = k;
            // target maps a staging column to its position in the file, with -1 for absent. Titles
            // "qty,PRODUCTID" set target[3] to 0 and target[1] to 1, and the other columns stay at
            // -1. When a title occurs twice, the first one counts.
            if (found >= 0 && target[found] < 0) {
                target[found] = i;
                named = true;
            }
        }
        if (!named)
            for (int k = 0; k < FileColumns().size(); ++k)
                target[k] = k;
    }
    // Keeps the grid from following each appended row; it lasts until the end of the method, so it
    // also covers the check of the product IDs.
    ui::ControlsDisabled quiet(OrderImport);
    int line = 1;
    while (reader.next(fields)) {
        line = reader.recordNumber();
        QString problem;
        OrderImport.append();
        for (int k = 0; k < FileColumns().size() && problem.isEmpty(); ++k) {
            // A column the file does not name is left unset in the row, and fillLine later skips
            // unset quantities and prices.
            if (target[k] < 0)
                continue;
            // A record shorter than the title row yields an empty string here: text fields become
            // empty and numeric ones stay unset.
            const QString v = fields.value(target[k]);
            db::Field& f = OrderImport.fieldByName(FileColumns().at(k));
            if (db::isTextType(f.type())) {
                f.setValue(trimmedRight(v));
                continue;
            }
            // Numeric columns: Money is stored as Currency, Integer drops any fraction (7.9
            // becomes 7), and other types keep the double. The first bad value ends the loop over
            // the columns.
            bool bad = false;
            const std::optional<double> n = numberOf(v, bad);
            if (bad)
                problem = tr("\"%1\" is not a number for %2").arg(v, f.name());
            else if (n && f.type() == db::FieldType::Money)
                f.setValue(QVariant::fromValue(db::Currency::fromDouble(*n)));
            else if (n && f.type() == db::FieldType::Integer)
                f.setValue(static_cast<qlonglong>(*n));
            else if (n)
                f.setValue(*n);
        }
        // Only the half-filled row is cancelled. Rows posted before it stay in the staging table
        // and can still be imported.
        if (!problem.isEmpty()) {
            OrderImport.cancel();
            ui->memLog->show();
            log(tr("Reading stopped at line %1 of the file: %2. The lines before it were read.")
                    .arg(line)
                    .arg(problem));
            break;
        }
        OrderImport.post();
    }
    OrderImport.first();
    ui->lblCount->setText(tr("Records Found : %1").arg(OrderImport.recordCount()));
    checkProductIDs();
    // The import options appear only when at least one row was read.
    setOptionsShown(!OrderImport.isEmpty());
}

// Looks the ID up without regard to case but prefers an exact match: with "AB-1" and "ab-1" both
// stored, "ab-1" finds the second. On success qItem stands on the item, and the next call replaces
// it. A blank ID is never found.
bool TdgImportDocCSV::findItem(const QString& productID)
{
    const QString wanted = trimmedRight(productID);
    if (wanted.isEmpty())
        return false;
    db::Session& s = records_.main2().dbMainSession();
    const db::Dialect& d = s.dialect();
    // Counts the leading ASCII characters. For "AB-é9" that is 3, so the query fetches what starts
    // with "AB-" and the loop below compares the full IDs; an ID that is ASCII throughout is
    // compared whole in the query.
    int ascii = 0;
    while (ascii < wanted.size() && wanted.at(ascii).unicode() < 0x80)
        ++ascii;
    // Found by the folded index; beyond ASCII the engines may fold differently, so the part
    // before is looked up and the rest compared here.
    const QString condition =
        ascii == wanted.size()
            ? QStringLiteral("%1 = %2").arg(d.caseInsensitive(QStringLiteral("\"ProductID\"")),
                                            d.caseInsensitive(QStringLiteral(":P")))
            : d.likeInsensitive(QStringLiteral("\"ProductID\""), QStringLiteral(":P"));
    qItem.close();
    qItem.setSql(QStringLiteral("SELECT * FROM \"InvtList\" WHERE ") + condition);
    // escapeLike keeps wildcard characters inside the ID literal, so that only the appended "%"
    // acts as one.
    qItem.setParam(
        QStringLiteral("P"),
        ascii == wanted.size() ? wanted : db::escapeLike(wanted.left(ascii)) + QStringLiteral("%"));
    qItem.open();
    // Record numbers serve as the marker here, with 0 meaning nothing found yet.
    int best = 0;
    for (qItem.first(); !qItem.eof(); qItem.next()) {
        const QString stored = trimmedRight(qItem.value(kProductID).toString());
        if (stored == wanted) {
            best = qItem.recNo();
            break;
        }
        // The first match that differs only in case is remembered, while the loop goes on in case
        // an exact one follows.
        if (best == 0 && stored.compare(wanted, Qt::CaseInsensitive) == 0)
            best = qItem.recNo();
    }
    if (best == 0)
        return false;
    // The loop may have moved past the remembered record, so the cursor is put back for callers
    // that read qItem.
    qItem.setRecNo(best);
    return true;
}

void TdgImportDocCSV::checkProductIDs()
{
    if (OrderImport.isEmpty())
        return;
    ui::WaitCursor wait;
    int missing = 0;
    ui::ControlsDisabled quiet(OrderImport);
    for (OrderImport.first(); !OrderImport.eof(); OrderImport.next()) {
        const QString id = OrderImport.value(kProductID).toString();
        // Rows without a product ID are not reported as missing; they may be plain text lines.
        if (id.trimmed().isEmpty() || findItem(id))
            continue;
        // The heading is written once, before the first missing ID. An unknown ID that stands in
        // two rows is logged twice and counted as 2.
        if (missing++ == 0)
            log(tr("IMPORTANT : The following ProductID's were not found in the inventory :"));
        log(id);
    }
    OrderImport.first();
    log(missing == 0 ? tr("No Issues found. All ProductID's in source CSV exists in the "
                          "Inventory database")
                     : tr("Number of ProductID's Not Found In Inventory : %1").arg(missing));
    ui->lblNotFound->setText(tr("ProductID's Not Found : %1").arg(missing));
    ui->lblNotFound->setStyleSheet(missing > 0 ? QStringLiteral("color: red;") : QString());
    ui->lblNotFound->show();
    ui->memLog->show();
}

void TdgImportDocCSV::btnVerifyClick()
{
    // The log is cleared first so that a repeated check does not append to the earlier result.
    ui->memLog->clear();
    checkProductIDs();
}

// Expects tDocDet to be in edit or append state, and qItem to stand on the matching item when
// found is true. Values from the file overwrite what AddInventoryLine set; the caller posts.
void TdgImportDocCSV::fillLine(bool found)
{
    db::Table& line = docs_.tDocDet;
    const auto file = [this](const QString& name) { return OrderImport.value(name); };
    line.setValue(QStringLiteral("SerialNo"), file(QStringLiteral("SerialNo")));
    line.setValue(kProductID, file(kProductID).toString());
    line.setValue(QStringLiteral("Description"), file(QStringLiteral("Description")).toString());
    // An empty or zero discount leaves the line's own discount untouched.
    if (const QVariant v = file(QStringLiteral("Discount")); v.isValid() && v.toDouble() != 0.0)
        line.setValue(QStringLiteral("Discount"), v);
    // With the negative option ticked, 3 is stored as -3; a missing quantity leaves the line's
    // value alone.
    if (const QVariant v = file(QStringLiteral("Qty")); v.isValid())
        line.setValue(QStringLiteral("Qty"),
                      ui->chkNegativeQty->isChecked() ? -v.toDouble() : v.toDouble());
    line.setValue(QStringLiteral("UI"), file(QStringLiteral("UI")).toString());
    for (const QString& name : {QStringLiteral("UnitPrice"), QStringLiteral("Amount")})
        if (const QVariant v = file(name); v.isValid())
            line.setValue(name, v);
    // The detail table need not have these text fields, so each is looked up before it is written.
    for (const QString& name :
         {QStringLiteral("TextField1"), QStringLiteral("TextField2"), QStringLiteral("TextField3")})
        if (line.findField(name))
            line.setValue(name, file(name).toString());
    // Must come after the file's values, because the inventory's text is meant to replace them.
    // The item's UM field supplies the line's UI.
    if (found && ui->chkTakeItemText->isChecked()) {
        line.setValue(QStringLiteral("Description"), qItem.value(QStringLiteral("Description")));
        line.setValue(QStringLiteral("UI"), qItem.value(QStringLiteral("UM")));
    }
}

// With matchingOnly, rows whose ID is not in the inventory are skipped; otherwise they are
// appended with just the file's values. The count reported at the end covers added lines only.
void TdgImportDocCSV::ImportLines(bool matchingOnly)
{
    ui::Prompt& prompt = records_.main2().Prompt();
    if (!prompt.confirm(tr("Do you want to import the contents from the source CSV file to the "
                           "current document ?")))
        return;
    if (OrderImport.isEmpty())
        return;
    db::Table& lines = docs_.tDocDet;
    int added = 0;
    {
        ui::WaitCursor wait;
        records_.CheckProductIDs = false;
        // The guard switches the product checks back on when the block ends, also when an
        // exception leaves it midway.
        const auto checksBack = qScopeGuard([this] { records_.CheckProductIDs = true; });
        ui::ControlsDisabled quiet(OrderImport);
        for (OrderImport.first(); !OrderImport.eof(); OrderImport.next()) {
            const bool found = findItem(OrderImport.value(kProductID).toString());
            if (!found && matchingOnly)
                continue;
            // Settles an edit still pending in the document's lines before a new line is started.
            lines.checkBrowseMode();
            if (found) {
                // The item's line is created first and then edited, which relies on the new line
                // being the current one afterwards.
                docs_.AddInventoryLine(qItem);
                lines.edit();
            } else {
                lines.append();
            }
            fillLine(found);
            lines.post();
            ++added;
        }
        lines.checkBrowseMode();
    }
    setOptionsShown(false);
    // Emptying the staging table keeps the same rows from being imported a second time.
    OrderImport.emptyTable();
    // The file's name goes into the customer's reference, as long as it fits there.
    db::Table& header = docs_.tDocMain;
    const QString name = QFileInfo(fileName_).completeBaseName();
    const QString ref = trimmedRight(header.value(QStringLiteral("CustRef")).toString());
    const QString wanted = ref.isEmpty() ? name : ref + QStringLiteral(", ") + name;
    const int size = header.fieldByName(QStringLiteral("CustRef")).size();
    ui->memLog->clear();
    // A reference "PO-7" and a file "order.csv" give "PO-7, order", 11 characters: it fits a field
    // of 20 but not one of 10, where the reference stays unchanged. A size of 0 counts as no
    // limit.
    if (size > 0 && wanted.size() > size) {
        log(tr("The file name was not added to the customer reference: it would not fit in "
               "its %1 characters")
                .arg(size));
    } else if (header.isActive()) {
        if (!header.isEditing())
            header.edit();
        header.setValue(QStringLiteral("CustRef"), wanted);
    }
    ui->lblNotFound->hide();
    ui->lblFile->setText(tr("No Files Open"));
    log(tr("Import Complete. Records Added : %1").arg(added));
    ui->memLog->show();
    ui->lblCount->setText(tr("Records Added : %1").arg(added));
}

void TdgImportDocCSV::btnOpenInventoryClick()
{
    TdgInventoryList::Execute(records_,
                              records_.main2().UserPermission(QStringLiteral("PidInventory")),
                              TInventoryMode::Normal);
}
