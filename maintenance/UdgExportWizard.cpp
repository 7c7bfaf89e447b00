// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "maintenance/UdgExportWizard.h"

#include <cmath>

#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTabWidget>

#include "company/UDBWindowParts.h"
#include "company/URunGuarded.h"
#include "company/UdmodMain2.h"
#include "maintenance/UTextSettings.h"
#include "platform/core/Error.h"
#include "platform/db/Currency.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/report/Export.h"
#include "platform/shell/Desktop.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "ui_UTextSettings.h"
#include "ui_UdgExportWizard.h"
#include "ui_UdgImportErrorLog.h"

namespace {

// The shortest plain decimal text of a number: no exponent, no grouping.
QString plainNumber(double v)
{
    // Whole values are printed as integers, so 12.0 gives "12". The bound of 1e15 keeps the cast
    // well inside the range of qint64.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    // Six decimals are the limit, and the zeros after them are stripped: 2.5 becomes "2.500000",
    // then "2.5". The point stops the loop, so zeros of the whole part survive; 0.0000001 goes
    // from "0.000000" to "0." and ends as "0".
    QString s = QString::number(v, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

// Money with at least two decimals and no more than it holds: 25.00, 12.3456.
QString moneyText(const db::Currency& value)
{
    QString s = value.toString(4);
    // The second condition holds while more than two characters follow the point. "25.0000" has
    // its point at 2 and is cut while 2 is less than the size minus 3, which stops at "25.00";
    // "12.3450" ends as "12.345".
    while (s.endsWith(QLatin1Char('0')) && s.indexOf(QLatin1Char('.')) < s.size() - 3)
        s.chop(1);
    return s;
}

} // namespace

// The order here is the order of the fields in the file and of the columns in the review grid, as
// both take this list. Customers and vendors share the second set. Each name must be a field of
// the list exported, because ExportText looks every one up.
QStringList ExportColumns(TExchangeList list)
{
    if (list == TExchangeList::Inventory)
        return {"ProductID", "Description",  "QtyOnHand",    "CatalogueNo", "VendorNo",
                "Location",  "CostPrice",    "SellingPrice", "MinStock",    "Volume",
                "Weight",    "NonStockItem", "Remarks"};
    return {"Name", "Address", "ContactName", "Email",   "Mobile",
            "Tel",  "Fax",     "TaxRegNo",    "WebSite", "Remarks"};
}

void ShowExchangeColumns(ui::DataGrid& grid, const QStringList& fields)
{
    static const QHash<QString, QString> titles{{"ContactName", "Contact Name"},
                                                {"TaxRegNo", "Tax Reg No"},
                                                {"WebSite", "Website"},
                                                {"ProductID", "Product ID"},
                                                {"CostPrice", "Cost Price"},
                                                {"SellingPrice", "Selling Price"},
                                                {"CatalogueNo", "Catalogue No"},
                                                {"VendorNo", "Vendor No"},
                                                {"QtyOnHand", "Qty On Hand"},
                                                {"MinStock", "Min Stock"},
                                                {"NonStockItem", "Non-Stock Item"}};
    grid.setColumnFields(fields);
    // A field without an entry in the table above is shown under its own name, such as "Email".
    for (const QString& f : fields)
        grid.setColumnTitle(f, titles.value(f, f));
    // The columns are set anew on each call, but the double-click handler may be connected only
    // once per grid; the property remembers that. Without it, each further call would add another
    // memo window to a double-click.
    if (grid.property("showsMemos").toBool())
        return;
    grid.setProperty("showsMemos", true);
    QObject::connect(&grid, &ui::DataGrid::recordDoubleClicked, &grid, [&grid] {
        const int column = grid.currentIndex().column();
        const auto& columns = grid.columns();
        const db::Dataset* rows = grid.dataSource() ? grid.dataSource()->dataset() : nullptr;
        // The column is -1 when the grid has no current cell.
        if (!rows || column < 0 || column >= static_cast<int>(columns.size()))
            return;
        const db::Field* f = rows->findField(columns[static_cast<std::size_t>(column)].fieldName);
        if (!f || f->type() != db::FieldType::Memo)
            return;
        QDialog memo(grid.window());
        Ui::TdgImportErrorLog form;
        // The form of the import error log is borrowed as a plain text viewer, so its object name
        // and title are replaced.
        form.setupUi(&memo);
        memo.setObjectName(QStringLiteral("dgMemo"));
        memo.setWindowTitle(columns[static_cast<std::size_t>(column)].title);
        form.memLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        form.memLog->setPlainText(f->value().toString());
        memo.exec();
    });
}

// Writes every record of the dataset and leaves the cursor where it was. Counts and row numbers go
// into the caller's result, which has to come in fresh because they are added to what it holds. A
// closed dataset gives an empty text and leaves the result untouched.
QString ExportText(db::Dataset& rows, const QStringList& columns,
                   const text::DelimitedDialect& dialect, TExportResult& result)
{
    text::DelimitedWriter out(dialect);
    if (!rows.isActive())
        return {};
    std::vector<const db::Field*> fields;
    // The fields are looked up once; the pointers stay good for the whole loop, since value()
    // gives the value of the record the cursor stands on.
    for (const QString& c : columns)
        fields.push_back(&rows.fieldByName(c));
    // Declared before the guard that restores the cursor, so it is released after it: the bound
    // controls wake up only when the cursor is back on its record.
    ui::ControlsDisabled quiet(rows);
    // 0 stands for no position to return to, which is the case for an empty dataset.
    const db::Bookmark at = rows.isEmpty() ? 0 : rows.bookmark();
    const auto back = qScopeGuard([&rows, at] {
        if (at != 0 && rows.bookmarkValid(at))
            rows.gotoBookmark(at);
    });
    for (rows.first(); !rows.eof(); rows.next()) {
        ++result.Processed;
        // Marks where this record begins in the output, so that the character check below looks at
        // this record alone.
        const qsizetype start = out.text().size();
        for (const db::Field* f : fields) {
            const QVariant v = f->value();
            if (!v.isValid() || v.isNull()) {
                // An empty field is still written, otherwise the values after it would move one
                // column to the left.
                out.addBare(QString());
                continue;
            }
            switch (f->type()) {
            case db::FieldType::Money:
                out.addBare(moneyText(v.value<db::Currency>()));
                break;
            case db::FieldType::Float:
                out.addBare(plainNumber(v.toDouble()));
                break;
            case db::FieldType::SmallInt:
            case db::FieldType::Integer:
            case db::FieldType::AutoInc:
                out.addBare(QString::number(v.toLongLong()));
                break;
            case db::FieldType::Boolean:
                out.addBare(v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
                break;
            case db::FieldType::Date:
                // Day first and without leading zeros: 5 March 2024 is written as 5/3/2024.
                out.addBare(v.toDate().toString(QStringLiteral("d/M/yyyy")));
                break;
            case db::FieldType::Timestamp:
                out.addBare(v.toDateTime().toString(QStringLiteral("d/M/yyyy H:mm:ss")));
                break;
            default: {
                QString s = v.toString();
                // Only spaces at the end are dropped; those at the start are kept.
                while (s.endsWith(QLatin1Char(' ')))
                    s.chop(1);
                // Text alone passes through spreadsheetSafe. Numbers and dates are written bare by
                // the cases above, so a negative amount keeps its plain form.
                out.addText(report::spreadsheetSafe(s));
            }
            }
        }
        out.endRecord();
        // The row is noted by its place in the export, counted from 1, and is still exported.
        if (!text::fitsWindows1252(QStringView(out.text()).mid(start)))
            result.UnfitRows << result.Processed;
    }
    return out.text();
}

TExportResult ExportToFile(db::Dataset& rows, const QStringList& columns,
                           const text::DelimitedDialect& dialect, const QString& path)
{
    TExportResult result;
    // The whole text is built and encoded before the file is opened, so an error while reading the
    // records leaves the disk untouched.
    const QByteArray bytes = text::toWindows1252(ExportText(rows, columns, dialect, result));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), which is
    // reached only when every byte was written. On a failure an earlier file of that name stays as
    // it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw core::Error(
            QStringLiteral("Cannot write the file \"%1\": %2").arg(path, file.errorString()));
    return result;
}

TdgExportWizard::TdgExportWizard(TdmodMain2& main2, TRecordExchange exchange, QWidget* parent)
    : TdlgWizard(parent)
    , ui(std::make_unique<Ui::TdgExportWizard>())
    , main2_(main2)
    , exchange_(std::move(exchange))
{
    setObjectName(QStringLiteral("dgExportWizard"));
    setWindowTitle(tr("Data Export Wizard"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("document-export")));
    // The designed form is built on a widget of its own rather than on the wizard; its pages are
    // handed to AddDesignedPages and the holder remains as a hidden child.
    auto* holder = new QWidget(this);
    ui->setupUi(holder);
    AddDesignedPages(*ui->pages);
    holder->hide();
    ui->TextSettings->SetFileTypeCaption(tr("Destination File Type"));
    ui->btnBrowse->setIcon(QIcon::fromTheme(QStringLiteral("document-save-as")));
    ui->btnOpenFile->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
    dsrcList_ = ShowReadOnly(*ui->grdReview, main2, this);

    // Held as a replaceable function, like OpenExportedFile below. An empty result means that no
    // name was chosen, and the browse button then leaves the edit box alone.
    AskFileName = [this](const QString& proposed, const QString& extension) {
        QString name = proposed;
        return ShowFileDialog(tr("Save Exported File As"), {}, extension,
                              QStringLiteral("CSV, TXT|*.CSV;*.TXT;*.csv;*.txt|TXT|*.TXT;*.txt"),
                              name, false, false, true, true)
                   ? name
                   : QString();
    };
    OpenExportedFile = [](const QString& path) { shell::OpenFile(path); };
    ui::Prompt& prompt = main2.Prompt();
    connect(ui->btnBrowse, &QPushButton::clicked, this, [this] {
        static const QStringList names{QStringLiteral("CustomerList"), QStringLiteral("VendorList"),
                                       QStringLiteral("InventoryList")};
        const QString ext =
            ui->TextSettings->IsCSV() ? QStringLiteral("CSV") : QStringLiteral("TXT");
        const QString current = ui->edtFileName->text();
        // The names are picked by the number of the list, so they must stand in the order of
        // TExchangeList. For vendors and CSV the proposal is "VendorList.csv"; a name already in
        // the box is offered instead.
        const QString proposed = current.isEmpty() ? names.at(static_cast<int>(Source())) +
                                                         QLatin1Char('.') + ext.toLower()
                                                   : current;
        const QString name = AskFileName ? AskFileName(proposed, ext) : QString();
        if (!name.isEmpty())
            ui->edtFileName->setText(name);
    });
    connect(ui->btnOpenFile, &QPushButton::clicked, this, [this] {
        if (OpenExportedFile)
            OpenExportedFile(ui->edtFileName->text());
    });
    // Removes every connection from this button to the wizard, so it has to come before the new
    // one. Otherwise one click would also run the handler connected earlier.
    disconnect(btnOK, nullptr, this, nullptr);
    connect(btnOK, &QPushButton::clicked, this,
            [this, &prompt] { RunGuarded(prompt, [this] { btnOKClick(); }); });
    FormCreate();
    resize(820, 560);
}

TdgExportWizard::~TdgExportWizard()
{
    // The grid is a child widget and is destroyed only after the members, exchange_ among them.
    // Grid and source are therefore detached here, while the list they show still exists.
    ui->grdReview->setDataSource(nullptr);
    dsrcList_->setDataset(nullptr);
}

TExchangeList TdgExportWizard::Source() const
{
    // Customers is also the answer when no button is checked.
    return ui->rbInventory->isChecked() ? TExchangeList::Inventory
           : ui->rbVendors->isChecked() ? TExchangeList::Vendors
                                        : TExchangeList::Customers;
}

// Runs each time the source page is left with OK, so going back and choosing another list
// refreshes the grid, its columns and the count.
void TdgExportWizard::showList()
{
    ui::WaitCursor wait;
    db::Dataset& list = exchange_.List(Source());
    dsrcList_->setDataset(&list);
    ShowExchangeColumns(*ui->grdReview, ExportColumns(Source()));
    ui->lblCount->setText(tr("Records To Export : %1").arg(list.recordCount()));
}

void TdgExportWizard::runExport()
{
    db::Dataset& list = exchange_.List(Source());
    result_ = {};
    // Set before the work starts so that the summary is written on success and on failure alike.
    const auto summary = qScopeGuard([this] {
        ui->lblSummary->setText(tr("Export Summary : Records Processed : %1, Errors : %2")
                                    .arg(result_.Processed)
                                    .arg(result_.Errors));
    });
    ui::WaitCursor wait;
    try {
        result_ = ExportToFile(list, ExportColumns(Source()), ui->TextSettings->Dialect(),
                               ui->edtFileName->text());
    } catch (...) {
        // The assignment above did not take place, so Processed is still 0 and the summary reads 0
        // processed, 1 error. The error goes on to RunGuarded and keeps btnOKClick from reaching
        // the base's step.
        result_.Errors = 1;
        throw;
    }
}

// Does the work of the current page first and hands over to the wizard's own step last. An
// exception or an early return skips that last call.
void TdgExportWizard::btnOKClick()
{
    ui::Prompt& prompt = main2_.Prompt();
    switch (GetActivePageIndex()) {
    case pgSource:
        showList();
        break;
    case pgSeparators:
        // The result is dropped: the call only gives the settings a chance to raise an error on
        // this page. runExport reads them again.
        ui->TextSettings->Dialect();
        break;
    case pgFile: {
        if (ui->edtFileName->text().trimmed().isEmpty())
            throw core::Error(
                tr("You have not specified a valid file name to save your exported file"));
        if (!prompt.confirm(tr("Do you wish to start the Export operation ?")))
            return;
        runExport();
        // By now the file is written; the warning only tells which rows lost characters, and the
        // wizard goes on.
        if (!result_.UnfitRows.isEmpty()) {
            QStringList rows;
            for (int r : result_.UnfitRows)
                rows << QString::number(r);
            prompt.warning(tr("The file's character set (Windows-1252) lacks some characters of "
                              "rows %1; they were written as \"?\".")
                               .arg(rows.join(QStringLiteral(", "))));
        }
        break;
    }
    default:
        break;
    }
    TdlgWizard::btnOKClick();
}

void TdgExportWizard::reject()
{
    const int page = GetActivePageIndex();
    // Only the separator and file pages ask first; on the others the wizard closes at once.
    // QDialog routes the Escape key through here too.
    if ((page == pgSeparators || page == pgFile) &&
        !main2_.Prompt().confirm(tr("Cancel the Export operation ?")))
        return;
    TdlgWizard::reject();
}
