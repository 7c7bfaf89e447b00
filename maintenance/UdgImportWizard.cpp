// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "maintenance/UdgImportWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>

#include "company/UDBWindowParts.h"
#include "company/URunGuarded.h"
#include "company/UdmodMain2.h"
#include "maintenance/UTextSettings.h"
#include "maintenance/UdgExportWizard.h"
#include "platform/core/Error.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "ui_UTextSettings.h"
#include "ui_UdgImportErrorLog.h"
#include "ui_UdgImportWizard.h"

namespace {

// Leads the user from a delimited file to stored records, one wizard page at a time. btnOKClick
// checks or runs the step of the current page before the base class turns it; a thrown refusal
// keeps the page. The headings of the preview grid are themselves the mapping: MapColumn writes
// them, Plan reads them back as destination fields, and discardPreview drops them when the file,
// text settings or destination change. runImport reads the file again and holds the result in
// staged_ until saveImport stores it or Back or Cancel drops it. The review's data source must
// release that dataset before staged_ is freed.
constexpr int kPreviewRows = 30;
const QString kNone = QStringLiteral("None");

// Columns count from 0, so the first one is "Field0". The name doubles as the mark of an unmapped
// column: MapColumn restores it and ReadySummary recognises it by its prefix.
QString fieldName(int column)
{
    return QStringLiteral("Field%1").arg(column);
}

// Refusals travel as exceptions to the RunGuarded call around the button's step, so the code after
// a refuse() in btnOKClick, including the page turn, does not run.
[[noreturn]] void refuse(const QString& message)
{
    throw core::Error(message);
}

const QString kBusinessName = QStringLiteral("Business Name");

} // namespace

TdgImportWizard::TdgImportWizard(TdmodMain2& main2, TRecordExchange exchange, QWidget* parent)
    : TdlgWizard(parent)
    , ui(std::make_unique<Ui::TdgImportWizard>())
    , main2_(main2)
    , exchange_(std::move(exchange))
{
    setObjectName(QStringLiteral("dgImportWizard"));
    setWindowTitle(tr("Data Import Wizard"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("document-import")));
    // The designed form is set up in a throwaway holder, because only its pages are wanted; they
    // move into the wizard's own tabs and the holder stays hidden. The widgets remain reachable
    // through ui.
    auto* holder = new QWidget(this);
    ui->setupUi(holder);
    // The designer's pages become the wizard's.
    AddDesignedPages(*ui->pages);
    holder->hide();
    ui->TextSettings->SetFileTypeCaption(tr("Source File Type"));
    ui->btnBrowse->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
    ui->btnViewLog->setIcon(QIcon::fromTheme(QStringLiteral("dialog-warning")));
    ui->grdPreview->horizontalHeader()->setSectionsClickable(true);
    // A click on a heading maps its column; it selects nothing.
    ui->grdPreview->setSelectionMode(QAbstractItemView::NoSelection);
    ui->grdPreview->horizontalHeader()->setHighlightSections(false);
    ui->grdPreview->verticalHeader()->setDefaultSectionSize(ui->grdPreview->fontMetrics().height() +
                                                            6);
    dsrcReview_ = ShowReadOnly(*ui->grdReview, main2, this);

    // The default asks with a file dialog that starts in the folder of the current file. It sits
    // in a public member so that a caller can put another source of file names in its place.
    AskFileName = [this](const QString& current) {
        QString name = current;
        return ShowFileDialog(tr("Import From"), QFileInfo(current).absolutePath(), {},
                              QStringLiteral("CSV, TXT|*.CSV;*.TXT;*.csv;*.txt|Text|*.TXT;*.txt|"
                                             "CSV|*.CSV;*.csv"),
                              name, true, true, false, true)
                   ? name
                   : QString();
    };
    ui::Prompt& prompt = main2.Prompt();
    connect(ui->btnBrowse, &QPushButton::clicked, this, [this] {
        const QString name = AskFileName ? AskFileName(ui->edtFileName->text()) : QString();
        if (!name.isEmpty())
            ui->edtFileName->setText(name);
    });
    // Both the browse button and typing end in this signal, so a preview never outlives the file
    // name it was built from.
    connect(ui->edtFileName, &QLineEdit::textChanged, this, [this] { discardPreview(); });
    connect(ui->TextSettings, &TTextSettings::changed, this, [this] { discardPreview(); });
    for (QRadioButton* b : {ui->rbCustomers, ui->rbVendors, ui->rbInventory})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // Switching the choice toggles two radio buttons, one off and one on. Acting only on
            // the one that goes on runs the change once, when Destination() already gives the new
            // list.
            if (on)
                destinationChanged();
        });
    connect(ui->cbxKey, &QComboBox::currentIndexChanged, this, [this] { showKey(); });
    connect(ui->grdPreview->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { headingClicked(column); });
    connect(ui->btnViewLog, &QPushButton::clicked, this, [this] { showErrorLog(); });
    connect(ui->btnSubGroups, &QPushButton::clicked, this, [this, &prompt] {
        RunGuarded(prompt, [this] {
            if (exchange_.ManageSubGroups)
                exchange_.ManageSubGroups();
            // The box is filled again because the subgroups may have been changed in the window
            // just closed; loadSubGroups keeps the selected one if it is still there.
            loadSubGroups();
        });
    });
    // Next and Back run their page's step guarded: a refused step keeps the page.
    disconnect(btnOK, nullptr, this, nullptr);
    // The existing connections from these buttons to this dialog are dropped before the guarded
    // ones are made, so that one click runs its step once.
    disconnect(btnBack, nullptr, this, nullptr);
    connect(btnOK, &QPushButton::clicked, this,
            [this, &prompt] { RunGuarded(prompt, [this] { btnOKClick(); }); });
    connect(btnBack, &QPushButton::clicked, this,
            [this, &prompt] { RunGuarded(prompt, [this] { btnBackClick(); }); });
    // Brings the subgroup panel, key box and key label in line with the radio button the form
    // starts with, since no toggled signal has told about it.
    destinationChanged();
    FormCreate();
    resize(820, 600);
}

TdgImportWizard::~TdgImportWizard()
{
    // staged_ owns the dataset the review grid may still be showing, and it is freed before the
    // child widgets are. Grid and data source are detached first so that neither is left with a
    // dangling dataset.
    ui->grdReview->setDataSource(nullptr);
    dsrcReview_->setDataset(nullptr);
}

TExchangeList TdgImportWizard::Destination() const
{
    // Customers is the fallback, so a list results even when no radio button is checked.
    return ui->rbInventory->isChecked() ? TExchangeList::Inventory
           : ui->rbVendors->isChecked() ? TExchangeList::Vendors
                                        : TExchangeList::Customers;
}

const std::vector<TdgImportWizard::Caption>& TdgImportWizard::captions() const
{
    // Customers and vendors share this table. Plan() finds a field by its heading, so headings
    // must be unique within a table, and none may begin with "Field", or ReadySummary would take
    // the column for unmapped.
    static const std::vector<Caption> recipients{
        {kBusinessName, kBusinessName, QStringLiteral("Name")},
        {QStringLiteral("Contact Name"), QStringLiteral("Contact Name"),
         QStringLiteral("ContactName")},
        {QStringLiteral("Street Address"), QStringLiteral("Street Address"), importfield::Street},
        {QStringLiteral("City/ Suburb"), QStringLiteral("City/ Suburb"), importfield::City},
        {QStringLiteral("State/ Province"), QStringLiteral("State/ Province"), importfield::State},
        {QStringLiteral("ZIP/ Post Code"), QStringLiteral("ZIP/ Post Code"), importfield::PostCode},
        {QStringLiteral("Country/ Region"), QStringLiteral("Country/ Region"),
         importfield::Country},
        {QStringLiteral("Email"), QStringLiteral("Email"), QStringLiteral("Email")},
        {QStringLiteral("Mobile"), QStringLiteral("Mobile"), QStringLiteral("Mobile")},
        {QStringLiteral("Tel"), QStringLiteral("Tel"), QStringLiteral("Tel")},
        {QStringLiteral("Fax"), QStringLiteral("Fax"), QStringLiteral("Fax")},
        {QStringLiteral("Website"), QStringLiteral("Website"), QStringLiteral("WebSite")},
        {QStringLiteral("Tax Reg No"), QStringLiteral("Tax Reg No"), QStringLiteral("TaxRegNo")},
        {QStringLiteral("Remarks"), QStringLiteral("Remarks"), QStringLiteral("Remarks")}};
    // Menu text and heading may differ: "Unit of Measure (UM)" in the menu becomes the short "UM"
    // over the column, and Plan() turns that heading into the field UM.
    static const std::vector<Caption> items{
        {QStringLiteral("ProductID"), QStringLiteral("ProductID"), QStringLiteral("ProductID")},
        {QStringLiteral("Description"), QStringLiteral("Description"),
         QStringLiteral("Description")},
        {QStringLiteral("Unit of Measure (UM)"), QStringLiteral("UM"), QStringLiteral("UM")},
        {QStringLiteral("Cost Price"), QStringLiteral("Cost Price"), QStringLiteral("CostPrice")},
        {QStringLiteral("Selling Price"), QStringLiteral("Selling Price"),
         QStringLiteral("SellingPrice")},
        {QStringLiteral("CatalogueNo"), QStringLiteral("CatalogueNo"),
         QStringLiteral("CatalogueNo")},
        {QStringLiteral("VendorNo"), QStringLiteral("VendorNo"), QStringLiteral("VendorNo")},
        {QStringLiteral("Location"), QStringLiteral("Location"), QStringLiteral("Location")},
        {QStringLiteral("MinStock"), QStringLiteral("MinStock"), QStringLiteral("MinStock")},
        {QStringLiteral("Volume"), QStringLiteral("Volume"), QStringLiteral("Volume")},
        {QStringLiteral("Weight"), QStringLiteral("Weight"), QStringLiteral("Weight")},
        {QStringLiteral("Remarks"), QStringLiteral("Remarks"), QStringLiteral("Remarks")}};
    return Destination() == TExchangeList::Inventory ? items : recipients;
}

QStringList TdgImportWizard::MappingCaptions() const
{
    // "None" matches no caption in either table, and that is how MapColumn comes to unmap a
    // column.
    QStringList out{kNone};
    for (const Caption& c : captions())
        out << c.text;
    return out;
}

void TdgImportWizard::MapColumn(int column, const QString& caption)
{
    QTableWidget* grid = ui->grdPreview;
    if (column < 0 || column >= grid->columnCount())
        return;
    // Gives a column's heading item, creating it with the field name if the grid has none, so the
    // code below can read and set texts without testing for null.
    const auto heading = [grid](int c) {
        QTableWidgetItem* item = grid->horizontalHeaderItem(c);
        if (!item) {
            item = new QTableWidgetItem(fieldName(c));
            grid->setHorizontalHeaderItem(c, item);
        }
        return item;
    };
    // Starts from the field name, so "None" or a caption the current destination lacks unmaps the
    // column.
    QString wanted = fieldName(column);
    for (const Caption& c : captions())
        if (c.text == caption)
            wanted = c.heading;
    // A destination field takes at most one column. If column 2 is headed "Email" and column 0 is
    // now mapped to "Email", column 2 goes back to "Field2" before column 0 takes the heading.
    // Unmapping needs no such search, as field names differ by column.
    if (wanted != fieldName(column))
        for (int other = 0; other < grid->columnCount(); ++other)
            if (other != column && heading(other)->text() == wanted)
                heading(other)->setText(fieldName(other));
    heading(column)->setText(wanted);
    grid->resizeColumnToContents(column);
}

QStringList TdgImportWizard::ColumnHeadings() const
{
    QStringList out;
    for (int c = 0; c < ui->grdPreview->columnCount(); ++c) {
        const QTableWidgetItem* item = ui->grdPreview->horizontalHeaderItem(c);
        out << (item ? item->text() : fieldName(c));
    }
    return out;
}

void TdgImportWizard::headingClicked(int column)
{
    // The menu is built at each click, because the captions depend on the destination. Each action
    // carries its own copies of column and caption, and exec() does not return before the menu
    // closes, so the local menu outlives its use.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuMapping"));
    for (const QString& caption : MappingCaptions()) {
        QAction* a = menu.addAction(caption);
        connect(a, &QAction::triggered, this,
                [this, column, caption] { MapColumn(column, caption); });
    }
    menu.exec(QCursor::pos());
}

void TdgImportWizard::discardPreview()
{
    // Clearing the grid removes its headings, and with them the mapping. The flag makes the next
    // step from the separators page build the preview anew; if nothing has changed, going back and
    // forth keeps the mapping.
    previewBuilt_ = false;
    ui->grdPreview->clear();
    ui->grdPreview->setRowCount(0);
    ui->grdPreview->setColumnCount(0);
}

text::DelimitedDialect TdgImportWizard::dialect() const
{
    return ui->TextSettings->Dialect();
}

void TdgImportWizard::buildPreview()
{
    ui::WaitCursor wait;
    // Dropped before the file is read: if reading throws, the grid is empty and previewBuilt_ is
    // false, so the next try starts afresh.
    discardPreview();
    const QString content = text::ReadTextFile(ui->edtFileName->text());
    // The preview begins at row 1 whatever the header box says, so the user sees a header row
    // while mapping. It is cut at kPreviewRows; runImport reads the rows for the import itself.
    const std::vector<QStringList> rows = text::ReadDelimited(content, dialect(), 1, kPreviewRows);
    // Rows may differ in length, and the widest one sets the column count: rows of 3, 5 and 4
    // values give 5 columns. Cells a short row lacks stay without an item.
    int columns = 0;
    for (const QStringList& r : rows)
        columns = std::max(columns, static_cast<int>(r.size()));
    QTableWidget* grid = ui->grdPreview;
    grid->setColumnCount(columns);
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int c = 0; c < columns; ++c)
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(fieldName(c)));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            QString v = rows[r].at(c);
            // Keeps a value with line breaks on one line of the grid: CR LF becomes a single
            // space, as the CR is removed and the LF replaced. Only the shown text is altered,
            // since the import does not read from the grid.
            v.replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QLatin1Char(' '));
            grid->setItem(r, c, new QTableWidgetItem(v));
        }
    grid->resizeColumnsToContents();
    // A long text would otherwise push the other columns, and the headings to click, out of sight.
    for (int c = 0; c < columns; ++c)
        grid->setColumnWidth(c, std::min(grid->columnWidth(c), 260));
    // Set last, so that a build broken off by an exception does not count as done.
    previewBuilt_ = true;
}

void TdgImportWizard::destinationChanged()
{
    const bool items = Destination() == TExchangeList::Inventory;
    ui->pnlSubGroup->setVisible(items);
    // Subgroups are fetched when inventory is first chosen and not again while the box has
    // entries. The call is guarded here because this method also runs from the constructor and
    // from a radio button, outside the guarded Next.
    if (items && ui->cbxSubGroup->count() == 0)
        RunGuarded(main2_.Prompt(), [this] { loadSubGroups(); });
    // The old headings belong to the other list's captions and would mean nothing, or another
    // field, for the new one.
    discardPreview();
    ui->cbxKey->setVisible(items);
    showKey();
}

void TdgImportWizard::loadSubGroups()
{
    if (!exchange_.SubGroups)
        return;
    // Remembered before clear() empties the box, so the selection can be found again by its ID
    // afterwards.
    const QVariant current = ui->cbxSubGroup->currentData();
    db::Dataset& groups = exchange_.SubGroups();
    ui->cbxSubGroup->clear();
    ui::ControlsDisabled quiet(groups);
    for (groups.first(); !groups.eof(); groups.next())
        ui->cbxSubGroup->addItem(groups.value(QStringLiteral("Name")).toString().trimmed(),
                                 groups.value(QStringLiteral("ID")));
    // If the remembered subgroup is gone the first one is taken, and with no subgroups at all
    // nothing is selected, which btnOKClick refuses for inventory.
    const int at = ui->cbxSubGroup->findData(current);
    ui->cbxSubGroup->setCurrentIndex(at >= 0 ? at : (ui->cbxSubGroup->count() > 0 ? 0 : -1));
}

void TdgImportWizard::showKey()
{
    // Customers and vendors are always matched by Name, so the label names the key outright. For
    // inventory it is only the caption of the key box, which destinationChanged shows beside it.
    switch (Destination()) {
    case TExchangeList::Customers:
        ui->lblKey->setText(tr("Key field : Customer Name"));
        break;
    case TExchangeList::Vendors:
        ui->lblKey->setText(tr("Key field : Vendor Name"));
        break;
    case TExchangeList::Inventory:
        ui->lblKey->setText(tr("&Key field : "));
        break;
    }
}

TImportPlan TdgImportWizard::Plan() const
{
    TImportPlan plan;
    plan.List = Destination();
    // Append is what remains when none of the other three buttons is checked.
    plan.Mode = ui->rbUpdate->isChecked()          ? TImportMode::Update
                : ui->rbUpdateAppend->isChecked()  ? TImportMode::UpdateAppend
                : ui->rbAppendNewOnly->isChecked() ? TImportMode::AppendNewOnly
                                                   : TImportMode::Append;
    plan.KeyField =
        plan.List == TExchangeList::Inventory ? ui->cbxKey->currentText() : QStringLiteral("Name");
    // Fields gets one entry per column, empty for an unmapped one, so that an index in Fields is
    // also the index of the value in a source row. Headings "Field0", "Business Name", "Email"
    // give "", "Name", "Email".
    for (const QString& heading : ColumnHeadings()) {
        QString field;
        for (const Caption& c : captions())
            if (c.heading == heading)
                field = c.field;
        plan.Fields << field;
    }
    plan.SubGroupID = ui->cbxSubGroup->currentData().toString();
    // Rows count from 1, so a header row moves the start to row 2.
    plan.FirstRowNumber = ui->chkHeader->isChecked() ? 2 : 1;
    return plan;
}

QStringList TdgImportWizard::ReadySummary() const
{
    static const QStringList destinations{tr("Customer List"), tr("Vendor List"),
                                          tr("Inventory List")};
    // Indexed below with the value of Mode less one, so these texts must follow the order of
    // TImportMode, with Append at 1. The destinations are indexed by the value itself.
    static const QStringList modes{tr("Append"), tr("Update"), tr("Update & Append"),
                                   tr("Append New Only")};
    const TImportPlan plan = Plan();
    QStringList mapping;
    const QStringList headings = ColumnHeadings();
    // Lists the mapped columns only. With "Email" over the third column the line reads "Email =>
    // Field2".
    for (int c = 0; c < headings.size(); ++c)
        if (!headings.at(c).startsWith(QLatin1String("Field")))
            mapping << QStringLiteral("%1 => %2").arg(headings.at(c), fieldName(c));
    QStringList out{tr("Destination : %1").arg(destinations.at(static_cast<int>(plan.List))),
                    tr("Total Fields To Import :  %1").arg(mapping.size()),
                    tr("Start Import At Row : %1").arg(plan.FirstRowNumber),
                    tr("Import Mode : %1").arg(modes.at(static_cast<int>(plan.Mode) - 1)),
                    QString(),
                    tr("DESTINATION => SOURCE")};
    return out + mapping;
}

void TdgImportWizard::btnOKClick()
{
    ui::Prompt& prompt = main2_.Prompt();
    switch (GetActivePageIndex()) {
    case pgDestination:
        // A combo box with no selection gives empty data, so this also catches the case that no
        // subgroups could be loaded.
        if (Destination() == TExchangeList::Inventory &&
            ui->cbxSubGroup->currentData().toString().isEmpty())
            refuse(tr("You have not specified a valid inventory subgroup to insert the imported "
                      "records to"));
        break;
    case pgSource:
        if (ui->edtFileName->text().trimmed().isEmpty() ||
            !QFileInfo(ui->edtFileName->text()).isFile())
            refuse(tr("You have not specified a valid source file"));
        break;
    case pgSeparators:
        // Called even when the preview stands, so that an exception from reading the settings
        // keeps the user on this page.
        dialect();
        if (!previewBuilt_)
            buildPreview();
        break;
    case pgPreview:
        // Unmapped columns are empty strings, so the joined text is empty exactly when no column
        // is mapped.
        if (Plan().Fields.join(QString()).isEmpty())
            refuse(tr("You have not mapped any of the columns. Click on the column headings one "
                      "at a time to Map fields from the source to fields in the destination"));
        break;
    case pgMode: {
        // Without its key a row can match nothing and, unnamed, could be nothing the lists
        // hold: the key's column is needed before the import runs.
        const TImportPlan plan = Plan();
        const bool items = plan.List == TExchangeList::Inventory;
        const QString key = items ? plan.KeyField : QStringLiteral("Name");
        // Inventory may do without its key in Append mode, where no record is looked up by it.
        // Customers and vendors need Name in every mode: vendors with Append and no mapped Name
        // are refused, while inventory with Append and no mapped ProductID passes.
        if ((plan.Mode != TImportMode::Append || !items) && !plan.Fields.contains(key))
            refuse(items ? tr("The key field %1 is not mapped to a column of the source. Map it "
                              "on the preview page, or choose Append")
                               .arg(key)
                         : tr("No column of the source is mapped to \"%1\", which every record "
                              "needs. Map it on the preview page")
                               .arg(kBusinessName));
        ui->memReady->setPlainText(ReadySummary().join(QLatin1Char('\n')));
        break;
    }
    case pgReady:
        if (!prompt.confirm(tr("Start the import operation ?")))
            return;
        // If the run throws, the page does not turn and the ready page stays for another try.
        runImport();
        break;
    case pgReview:
        saveImport();
        // saveImport closes the wizard itself, or leaves the page as it is when the user declines,
        // so the base class must not turn the page.
        return;
    default:
        break;
    }
    TdlgWizard::btnOKClick();
}

void TdgImportWizard::btnBackClick()
{
    if (GetActivePageIndex() == pgReview) {
        if (!main2_.Prompt().confirm(tr("Are you sure you want to discard the imported data and "
                                        "undo the import operation ?")))
            return;
        // The data source lets go first, because the dataset it points to dies with staged_.
        dsrcReview_->setDataset(nullptr);
        staged_.reset();
    }
    TdlgWizard::btnBackClick();
}

void TdgImportWizard::reject()
{
    // The first two pages close without a question, as nothing but the list has been chosen there.
    if (GetActivePageIndex() > pgDestination &&
        !main2_.Prompt().confirm(tr("Cancel the Import operation ?")))
        return;
    dsrcReview_->setDataset(nullptr);
    staged_.reset();
    TdlgWizard::reject();
}

void TdgImportWizard::runImport()
{
    if (!exchange_.Stage)
        refuse(tr("The import is not available"));
    ui::WaitCursor wait;
    // A result of an earlier run is released before the new one, so staged_ is null if anything
    // below throws and the summary then shows zeros.
    dsrcReview_->setDataset(nullptr);
    staged_.reset();
    // The labels tell what the run did, also when it failed.
    const auto summary = qScopeGuard([this] { fillSummary(); });
    const TImportPlan plan = Plan();
    // The file is read again, so the import sees its content as of now, not as of the preview.
    const QString content = text::ReadTextFile(ui->edtFileName->text());
    const std::vector<QStringList> rows =
        text::ReadDelimited(content, dialect(), plan.FirstRowNumber, 0);
    staged_ = exchange_.Stage(plan, rows);
    db::Dataset& review = staged_->Review();
    dsrcReview_->setDataset(&review);
    // The mapping has separate captions for street, city and the other address parts, but the
    // review has one Address column for them.
    ShowExchangeColumns(*ui->grdReview,
                        plan.List == TExchangeList::Inventory
                            ? QStringList{"ProductID", "Description", "UM", "CostPrice",
                                          "SellingPrice", "CatalogueNo", "VendorNo", "Location",
                                          "MinStock", "Volume", "Weight", "Remarks"}
                            : QStringList{"Name", "Address", "ContactName", "Email", "Mobile",
                                          "Tel", "Fax", "TaxRegNo", "WebSite", "Remarks"});
}

void TdgImportWizard::fillSummary()
{
    // Null after a failed run: the counts show 0 and the log button is hidden.
    const TStagedImport* s = staged_.get();
    ui->lblTotal->setText(tr("Total Records After Import : %1").arg(s ? s->TotalAfter : 0));
    ui->lblSummary->setText(tr("Import Summary : Total Records In Source : %1, Records Added : "
                               "%2, Records Updated : %3, Errors : %4")
                                .arg(s ? s->SourceRows : 0)
                                .arg(s ? s->Added : 0)
                                .arg(s ? s->Updated : 0)
                                .arg(s ? s->Errors.size() : 0));
    ui->btnViewLog->setVisible(s && !s->Errors.isEmpty());
}

void TdgImportWizard::showErrorLog()
{
    QDialog log(this);
    Ui::TdgImportErrorLog form;
    form.setupUi(&log);
    log.setObjectName(QStringLiteral("dgImportErrorLog"));
    form.memLog->setPlainText(staged_ ? staged_->Errors.join(QLatin1Char('\n')) : QString());
    log.exec();
}

void TdgImportWizard::saveImport()
{
    if (!staged_)
        return;
    if (!main2_.Prompt().confirm(tr("This action cannot be reversed without a backup. Are you "
                                    "sure you want to save the imported data and close this "
                                    "wizard ? ")))
        return;
    {
        // The inner block ends the wait cursor before the windows are refreshed. If Store()
        // throws, staged_ and the review are untouched, so the user can try again or go back.
        ui::WaitCursor wait;
        staged_->Store();
    }
    const TExchangeList list = Destination();
    dsrcReview_->setDataset(nullptr);
    // The held import is released before Refresh runs, so the refreshed windows are not loaded
    // while it is still around.
    staged_.reset();
    if (exchange_.Refresh)
        exchange_.Refresh(list);
    accept();
}
