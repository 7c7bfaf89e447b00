// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UDocTools.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>

#include "company/UdgDBBase.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/Decimal.h"
#include "platform/db/EngineError.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/shell/FileHelpers.h"
#include "platform/ui/Action.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "records/UDocLineTools.h"
#include "records/UDocOperations.h"
#include "records/UdgAttnToText.h"
#include "records/UdgCustomers.h"
#include "records/UdgInsertShippingAddr.h"
#include "records/UdgInventoryList.h"
#include "records/UdlgBodyDescription.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecords.h"

namespace {

// Section names in the stored settings, used for reading and writing alike. With another name the
// values that users have already stored would no longer be found.
const QString kScreen = QStringLiteral("Screen");
const QString kBarCode = QStringLiteral("BarCode");

// Stops a command with a message. Because it throws, the steps after the call are not run, so
// whatever must happen in any case has to come before it.
[[noreturn]] void fail(const QString& message)
{
    throw db::EngineError(db::err::General, message);
}

// The layout that holds `widget` among the layouts under `root`, and its place there.
QBoxLayout* boxLayoutOf(QLayout* root, QWidget* widget, int& index)
{
    // The recursion passes on the nested layout of each item, which is null for widgets and
    // spacers; this test ends those branches.
    if (!root)
        return nullptr;
    for (int i = 0; i < root->count(); ++i) {
        QLayoutItem* item = root->itemAt(i);
        if (item->widget() == widget) {
            index = i;
            // The cast gives null when the widget sits in a grid or another kind of layout,
            // although the index is already set. Callers therefore have to test the returned
            // pointer, not the index.
            return qobject_cast<QBoxLayout*>(root);
        }
        // Only layouts nested in one another are searched; the layout of a child widget is not
        // entered.
        if (QBoxLayout* inner = boxLayoutOf(item->layout(), widget, index))
            return inner;
    }
    return nullptr;
}

QString defaultSaveFileName(QWidget* parent, const QString& suggested)
{
    QString path = QFileDialog::getSaveFileName(parent, QObject::tr("Export contents to CSV file"),
                                                suggested + QStringLiteral(".csv"),
                                                QStringLiteral("CSV (*.csv)"));
    // "Lines" becomes "Lines.csv" and "Lines.txt" stays as typed. An empty path means that the
    // dialog was cancelled and must stay empty, because the export stops on it.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    return path;
}

} // namespace

// The window is the parent and destroys this object with itself. The bar, the bar-code entry and
// the header buttons are built before anything else, because the last call here sets the state of
// all of them. The tools start read-only until the window reports the user's rights.
TDocumentTools::TDocumentTools(TDocumentToolsHost& window, TdmodDocData& docs)
    : QObject(&window.ToolsWindow())
    , w_(window)
    , window_(window.ToolsWindow())
    , docs_(docs)
{
    setObjectName(QStringLiteral("DocumentTools"));
    Services.AskSaveFileName = defaultSaveFileName;
    // Null when the window has no such check box; the code that uses it tests for that.
    chkSaveFormSize = window_.findChild<QCheckBox*>(QStringLiteral("chkSaveFormSize"));
    buildToolBar();
    buildBarcodeEntry();
    attachHeaderButtons();
    window_.installEventFilter(this);
    // Item views receive mouse and resize events on their viewport, so the filter has to sit there
    // and not on the grid itself.
    w_.grdLines->viewport()->installEventFilter(this);
    // The columns are about to be set again: what the user made of them is kept for after.
    connect(w_.grdLines->model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Nothing is kept while a layout is being restored, since the grid is then between two
        // states, nor from a grid without columns, which would replace the user's layout with an
        // empty one.
        if (layoutPersistent_ && !restoringLayout_ && !w_.grdLines->columns().empty()) {
            // LineColumnsApplied puts this layout back once the new columns are there. Each value
            // is cut after its second part, so "A;;B;;C" becomes "A;;B;;" and carries no title.
            liveLayout_ = doclines::GridLayoutOf(*w_.grdLines);
            // Titles follow the column switches, which may just have been changed.
            for (QString& value : liveLayout_)
                value = value.section(QStringLiteral(";;"), 0, 1) + QStringLiteral(";;");
            hasLiveLayout_ = true;
        }
    });
    EditRightsApplied(true);
}

TDocumentTools::~TDocumentTools()
{
    // The flag is still set only when the window goes without WindowClosing having been called.
    if (keyPreview_)
        qApp->removeEventFilter(this);
}

// The toolbar, the Add Item button, double clicks and the Enter key start their commands through
// here, so that the window has one place from which it runs them.
void TDocumentTools::run(const std::function<void()>& command)
{
    window_.runCommand(command);
}

// --- building --------------------------------------------------------------------------------

void TDocumentTools::buildToolBar()
{
    tbarBody = new QToolBar(window_.tshtMain);
    tbarBody->setObjectName(QStringLiteral("tbarBody"));
    tbarBody->setIconSize(QSize(16, 16));
    tbarBody->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Makes one action, wires it to its member function and adds it to the bar, so the order of
    // the calls below is the order of the buttons.
    const auto make = [this](const char* name, const QString& caption, const char* icon,
                             const QString& hint, QKeySequence key,
                             void (TDocumentTools::*slot)()) {
        auto* a = new ui::Action(caption, hint, this);
        a->setObjectName(QLatin1String(name));
        a->setThemeIcon(QLatin1String(icon));
        a->setKeys({key});
        // The shortcut works wherever the focus is in the window, for example in a header field,
        // and not only on the bar.
        a->setShortcutContext(Qt::WindowShortcut);
        // The member pointer is captured by value, because this helper is gone long before the
        // action is triggered.
        connect(a, &QAction::triggered, this,
                [this, slot] { run([this, slot] { (this->*slot)(); }); });
        tbarBody->addAction(a);
        return a;
    };
    using K = QKeySequence;
    const auto ctrlShift = [](Qt::Key k) { return K(Qt::CTRL | Qt::SHIFT | k); };
    aAppendRow =
        make("aAppendRow", tr("Append Row"), "list-add", tr("Insert a new row after the last row"),
             ctrlShift(Qt::Key_A), &TDocumentTools::AppendRow);
    aInsertRow = make("aInsertRow", tr("Insert Row"), "insert-text",
                      tr("Insert a new row at the current location"), ctrlShift(Qt::Key_I),
                      &TDocumentTools::InsertRow);
    aInventory = make("aInventory", tr("Inventory"), "system-search",
                      tr("Add from Inventory (double click ProductID)"), K(Qt::CTRL | Qt::Key_I),
                      &TDocumentTools::ShowInventory);
    tbarBody->addSeparator();
    aDeleteRow = make("aDeleteRow", tr("Delete Row"), "list-remove", tr("Delete the current row"),
                      ctrlShift(Qt::Key_D), &TDocumentTools::DeleteRow);
    aDeleteAll = make("aDeleteAll", tr("Delete All Rows"), "edit-clear-all",
                      tr("Delete the entire body contents"), ctrlShift(Qt::Key_Delete),
                      &TDocumentTools::DeleteAllRows);
    tbarBody->addSeparator();
    aCutRow = make("aCutRow", tr("Cut Row"), "edit-cut", tr("Cut current row to memory"),
                   ctrlShift(Qt::Key_X), &TDocumentTools::CutRow);
    aCopyRow = make("aCopyRow", tr("Copy Row"), "edit-copy", tr("Copy current row to memory"),
                    ctrlShift(Qt::Key_C), &TDocumentTools::CopyRow);
    aPasteRow = make("aPasteRow", tr("Paste Row"), "edit-paste",
                     tr("Paste contents in memory to the current row"), ctrlShift(Qt::Key_V),
                     &TDocumentTools::PasteRow);
    // There is nothing to paste yet; CutRow and CopyRow turn the action on.
    aPasteRow->setEnabled(false);
    tbarBody->addSeparator();
    aImportBody = make("aImportBody", tr("Import Body"), "x-office-document",
                       tr("Import body contents from another document"), ctrlShift(Qt::Key_B),
                       &TDocumentTools::ImportBody);
    aDiscount = make("aDiscount", tr("Total Discount"), "accessories-calculator",
                     tr("Insert a discount on the document total"), ctrlShift(Qt::Key_T),
                     &TDocumentTools::InsertTotalDiscount);
    aEditDescription = make("aEditDescription", tr("Description"), "accessories-text-editor",
                            tr("Edit Description Column (double click description column)"),
                            ctrlShift(Qt::Key_E), &TDocumentTools::EditLineDescription);
    tbarBody->addSeparator();
    aExport = make("aExport", tr("Export"), "document-save-as", tr("Export contents to CSV file"),
                   K(Qt::CTRL | Qt::Key_E), &TDocumentTools::ExportToCSV);
    aImport = make("aImport", tr("Import"), "document-open", tr("Import contents from CSV file"),
                   ctrlShift(Qt::Key_O), &TDocumentTools::ImportFromCSV);
    // Export and Import are read best as words beside their icons.
    for (ui::Action* a : {aExport, aImport})
        if (auto* b = qobject_cast<QToolButton*>(tbarBody->widgetForAction(a)))
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbarBody->addSeparator();

    // The automatic serial numbers switch closes the bar; the window made it.
    QCheckBox* serial = w_.chkAutoSerialNo;
    serial->setToolTip(tr("Enable or disable Auto Serial Number for each row"));
    serial->setShortcut(ctrlShift(Qt::Key_R));
    // Reads the shortcut back in the platform's own notation, so it has to come after the shortcut
    // is set. The hint then ends in text like "(Ctrl+Shift+R)".
    serial->setToolTip(serial->toolTip() + QStringLiteral(" (%1)").arg(serial->shortcut().toString(
                                               QKeySequence::NativeText)));

    // The window keeps a row above the lines for the bar, the switch already in it.
    if (auto* bodyRow =
            w_.pnlBodyTools ? qobject_cast<QBoxLayout*>(w_.pnlBodyTools->layout()) : nullptr) {
        // Position 0 puts the bar before the switch that is already in the row. The rest of the
        // method serves windows without such a row.
        bodyRow->insertWidget(0, tbarBody);
        return;
    }
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(tbarBody);
    int index = 0;
    // The switch has to leave its old layout before it joins the new row, as a widget belongs to
    // one layout at a time.
    if (QBoxLayout* old = boxLayoutOf(window_.tshtMain->layout(), serial, index))
        old->removeWidget(serial);
    row->addWidget(serial);
    row->addStretch(1);
    int gridIndex = 0;
    // Inserting at the grid's own index moves the grid one place down, so the row ends up directly
    // above the lines.
    if (QBoxLayout* page = boxLayoutOf(window_.tshtMain->layout(), w_.grdLines, gridIndex))
        page->insertLayout(gridIndex, row);
}

void TDocumentTools::buildBarcodeEntry()
{
    auto* bar = window_.findChild<QWidget*>(QStringLiteral("pnlOutput"));
    QWidget* parent = bar ? bar : window_.tshtMain;
    lblBarcode = new QLabel(parent);
    lblBarcode->setObjectName(QStringLiteral("lblBarcode"));
    edtBarcode = new QLineEdit(parent);
    edtBarcode->setObjectName(QStringLiteral("edtBarcode"));
    edtBarcode->setPlaceholderText(tr("ProductID"));
    edtBarcode->setMaxLength(100);
    // Room for about 18 average characters: at 7 pixels each that is 126 pixels. Longer texts of
    // up to 100 characters scroll within the field.
    edtBarcode->setMinimumWidth(edtBarcode->fontMetrics().averageCharWidth() * 18);
    btnAddItem = new QPushButton(tr("Add &Item"), parent);
    btnAddItem->setObjectName(QStringLiteral("btnAddItem"));
    btnAddItem->setIcon(ui::themeIcon(QStringLiteral("list-add")));
    // Inside a dialog an auto-default button would answer the Enter key. Enter in the entry field
    // is handled by eventFilter, so the button must stay out of it.
    btnAddItem->setAutoDefault(false);
    lblBarcode->setBuddy(edtBarcode);
    connect(btnAddItem, &QPushButton::clicked, this, [this] { run([this] { AddScannedItem(); }); });
    // The filter changes the label as the focus comes and goes, and adds the item on Enter.
    edtBarcode->installEventFilter(this);
    if (auto* row = bar ? qobject_cast<QBoxLayout*>(bar->layout()) : nullptr) {
        row->addWidget(lblBarcode);
        row->addWidget(edtBarcode);
        row->addWidget(btnAddItem);
    }
    // Hidden until WindowShown has learned whether bar codes are switched on.
    for (QWidget* wgt : {static_cast<QWidget*>(lblBarcode), static_cast<QWidget*>(edtBarcode),
                         static_cast<QWidget*>(btnAddItem)})
        wgt->setVisible(false);
}

void TDocumentTools::attachHeaderButtons()
{
    // "..." beside the attention line: the text put before contact names.
    btnAttnTo = window_.findChild<QToolButton*>(QStringLiteral("btnAttnTo"));
    // A button that the window already has is used as it is; only a missing one is made and
    // placed.
    if (!btnAttnTo) {
        btnAttnTo = new QToolButton(w_.dbeAttnTo->parentWidget());
        btnAttnTo->setObjectName(QStringLiteral("btnAttnTo"));
        btnAttnTo->setText(QStringLiteral("..."));
        // Looks for the layout that holds the attention field directly. Any result other than a
        // grid leaves the new button without a cell, because only a grid gives the row and column
        // needed below.
        if (auto* grid = qobject_cast<QGridLayout*>([this]() -> QLayout* {
                for (QLayout* l : window_.tshtMain->findChildren<QLayout*>())
                    if (l->indexOf(w_.dbeAttnTo) >= 0)
                        return l;
                return nullptr;
            }())) {
            int r = 0, c = 0, rs = 0, cs = 0;
            grid->getItemPosition(grid->indexOf(w_.dbeAttnTo), &r, &c, &rs, &cs);
            // The first column to the right of the field: a field in column 1 that spans 2 columns
            // puts the button in column 3.
            grid->addWidget(btnAttnTo, r, c + cs);
        }
    }
    btnAttnTo->setToolTip(tr("Customize attention to text"));
    btnAttnTo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
    // The window runs both buttons and enables them by the user's rights; the dialogs are ours.
    w_.Commands.CustomizeAttnTo = [this](const QString& current) {
        return TdgAttnToText::Execute(current, &window_);
    };
    if (w_.btnShipTo) {
        // A shortcut that the window has already given the button is kept.
        if (w_.btnShipTo->shortcut().isEmpty())
            w_.btnShipTo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
        // The current text is not needed, since the address dialog is handed the document header
        // itself.
        w_.Commands.InsertShipToAddress = [this](const QString&) { InsertShippingAddress(); };
    }
}

// --- window hooks -----------------------------------------------------------------------------

void TDocumentTools::applySavedFormSize()
{
    // Called when the window is shown. Without stored settings or the check box the window keeps
    // the size it has.
    if (!Services.Main || !chkSaveFormSize)
        return;
    settings::RegistrySettings& reg = Services.Main->RegSettings();
    const bool keep = reg.readBool(kScreen, QStringLiteral("DocFormSaveSetting"), false);
    chkSaveFormSize->setChecked(keep);
    // Each stored measure falls back to the present one, so a size that was never stored changes
    // nothing.
    if (keep)
        window_.resize(reg.readInteger(kScreen, QStringLiteral("DocFormHSize"), window_.width()),
                       reg.readInteger(kScreen, QStringLiteral("DocFormVSize"), window_.height()));
}

// Brings the tools in line with the settings and the open document each time the window is shown.
// It may run repeatedly: the key filter is installed only when it is not there yet.
void TDocumentTools::WindowShown()
{
    // Without stored settings the document module's present value stands; with them, a switch
    // never stored counts as on.
    const bool serial = Services.Main ? Services.Main->RegSettings().readBool(
                                            kScreen, QStringLiteral("DocAutoSerialNo"), true)
                                      : docs_.AutoSerialNo;
    // With the serial number column hidden the switch is left alone here, and LineColumnsApplied
    // clears and hides it.
    if (w_.grdLines->isColumnVisible(QStringLiteral("SerialNo"))) {
        w_.chkAutoSerialNo->setChecked(serial);
        docs_.AutoSerialNo = serial;
    }

    const bool barcodes = docs_.main2().BarCodeEnabled;
    for (QWidget* wgt : {static_cast<QWidget*>(lblBarcode), static_cast<QWidget*>(edtBarcode),
                         static_cast<QWidget*>(btnAddItem)})
        wgt->setVisible(barcodes);
    // The start key may be pressed in any field of the window, so the filter has to watch the
    // whole application. It sees every event of the program and is therefore installed only while
    // bar codes are on.
    if (barcodes && !keyPreview_)
        qApp->installEventFilter(this);
    else if (!barcodes && keyPreview_)
        qApp->removeEventFilter(this);
    keyPreview_ = barcodes;
    updateBarcodeLabel();

    restoreGridLayout();
    updateCommands();
}

// Stores what the next window is to start with and stops watching the application's keys.
void TDocumentTools::WindowClosing()
{
    if (keyPreview_) {
        qApp->removeEventFilter(this);
        // Cleared so that the destructor does not remove the filter again and a later WindowShown
        // installs it anew.
        keyPreview_ = false;
    }
    if (!Services.Main)
        return;
    settings::RegistrySettings& reg = Services.Main->RegSettings();
    const bool keep = chkSaveFormSize && chkSaveFormSize->isChecked();
    // Written also when it is off, so that the next window does not take the stored size. The size
    // itself is then left as it was last stored.
    reg.writeBool(kScreen, QStringLiteral("DocFormSaveSetting"), keep);
    if (keep) {
        reg.writeInteger(kScreen, QStringLiteral("DocFormHSize"), window_.width());
        reg.writeInteger(kScreen, QStringLiteral("DocFormVSize"), window_.height());
    }
    reg.writeBool(kScreen, QStringLiteral("DocAutoSerialNo"), w_.chkAutoSerialNo->isChecked());
    // The flag was settled when the layout was last restored, not by the check box as it stands
    // now.
    if (layoutPersistent_) {
        // A layout that cannot be written is not worth keeping the window open for.
        try {
            settings::IniFile file(GridSettingsFile());
            // Each document type has its own section, so that a layout made for one type does not
            // change the others.
            doclines::SaveGridLayout(*w_.grdLines, file,
                                     doclines::GridLayoutSection(docs_.CurrentDocument.DocTypeID));
        } catch (const std::exception&) {
        }
    }
}

// To be called after the window has set the grid's columns again. It brings the switch and the
// hint in line with the columns now visible, then gives the columns back the user's layout or fits
// the description.
void TDocumentTools::LineColumnsApplied()
{
    ui::DataGrid& grid = *w_.grdLines;
    const bool serial = grid.isColumnVisible(QStringLiteral("SerialNo"));
    // Without the column there is no place to show the numbers, so automatic numbering goes off
    // with it.
    if (!serial)
        w_.chkAutoSerialNo->setChecked(false);
    w_.chkAutoSerialNo->setVisible(serial);
    grid.setToolTip(grid.isColumnVisible(QStringLiteral("ProductID"))
                        ? tr("Double click ProductID column to add from Inventory. Double click "
                             "the Description column to edit the Description in a memo box")
                        : tr("Double click the Description column to edit the Description in a "
                             "memo box"));
    // A layout is being applied further up the call chain; starting another one here could go
    // round in circles.
    if (restoringLayout_)
        return;
    if (layoutPersistent_) {
        // The user has not changed a layout in this window yet, so the stored one is read from the
        // file.
        if (!hasLiveLayout_) {
            restoreGridLayout();
            return;
        }
        restoringLayout_ = true;
        // The guard clears the flag even when applying the layout throws; a flag left set would
        // block every later restore.
        const auto done = qScopeGuard([this] { restoringLayout_ = false; });
        doclines::ApplyGridLayout(grid, liveLayout_);
        return;
    }
    if (w_.FitDescriptionColumn)
        w_.FitDescription();
}

void TDocumentTools::EditRightsApplied(bool readOnly)
{
    // Kept as a member because the commands test it themselves before they change lines, besides
    // the disabled bar.
    readOnly_ = readOnly;
    updateCommands();
}

void TDocumentTools::restoreGridLayout()
{
    // Starts from the state without a stored layout, so that nothing of the previous document's
    // layout remains when the check box is off or the file has none.
    w_.FitDescriptionColumn = true;
    layoutPersistent_ = false;
    hasLiveLayout_ = false;
    if (Services.Main && chkSaveFormSize && chkSaveFormSize->isChecked()) {
        restoringLayout_ = true;
        const auto done = qScopeGuard([this] { restoringLayout_ = false; });
        const settings::IniFile file(GridSettingsFile());
        // Set even when the file turns out to have no layout for this type, so that WindowClosing
        // writes the first one.
        layoutPersistent_ = true;
        // A restored layout brings its own column widths, and fitting the description afterwards
        // would overwrite them.
        if (doclines::RestoreGridLayout(
                *w_.grdLines, file, doclines::GridLayoutSection(docs_.CurrentDocument.DocTypeID)))
            w_.FitDescriptionColumn = false;
    }
    if (w_.FitDescriptionColumn)
        w_.FitDescription();
}

QString TDocumentTools::GridSettingsFolder() const
{
    // Without the main services the layouts go to the temporary folder.
    const QString appData = Services.Main ? Services.Main->AppDataFolder() : QDir::tempPath();
    // The connection's name is the user's text: it names one folder, never a path.
    const QString name = shell::MakeSafeFileName(docs_.main2().ConnectionName);
    // A name of which nothing usable remains would otherwise lead to a path ending in a slash.
    if (name.isEmpty())
        return appData;
    const QString folder = appData + QLatin1Char('/') + name;
    // mkpath also succeeds when the folder exists already. If it cannot be made, the layout goes
    // to the common folder instead of being lost.
    return QDir().mkpath(folder) ? folder : appData;
}

QString TDocumentTools::GridSettingsFile() const
{
    return GridSettingsFolder() + QStringLiteral("/GridSettings.ini");
}

QString TDocumentTools::BarcodePrefix() const
{
    return Services.Main ? Services.Main->RegSettings().readString(
                               kBarCode, QStringLiteral("Prefix"), QStringLiteral("F7"))
                         : QStringLiteral("F7");
}

void TDocumentTools::updateBarcodeLabel()
{
    // Qt moves the focus before it sends the focus events, so this already gives the new state
    // when eventFilter calls it.
    if (edtBarcode->hasFocus()) {
        lblBarcode->setText(tr("Ready To Scan"));
        lblBarcode->setStyleSheet(QStringLiteral("color: blue;"));
    } else {
        lblBarcode->setText(tr("Press [%1] To Start Scan").arg(BarcodePrefix()));
        lblBarcode->setStyleSheet(QString());
    }
}

bool TDocumentTools::linesUsable() const
{
    return docs_.tDocDet.isActive();
}

// Works out the state of the commands from the edit right and the services that are set, so it has
// to run again after either changes.
void TDocumentTools::updateCommands()
{
    const bool editable = !readOnly_;
    tbarBody->setEnabled(editable);
    const bool ops = Services.Operations != nullptr;
    aInventory->setEnabled(Services.Records != nullptr);
    for (ui::Action* a : {aCutRow, aCopyRow})
        a->setEnabled(ops);
    // Pasting is only ever turned off here. Turning it on needs a copied line as well, which this
    // method cannot tell.
    if (!ops)
        aPasteRow->setEnabled(false);
    // Needs both the window that picks the source document and the operations that copy its lines.
    aImportBody->setEnabled(ops && static_cast<bool>(Services.SelectSourceDocument));
    aImport->setEnabled(static_cast<bool>(Services.ImportLinesFromCSV));
    edtBarcode->setEnabled(editable);
    btnAddItem->setEnabled(editable);
    btnAttnTo->setEnabled(editable);
    if (w_.btnShipTo)
        w_.btnShipTo->setEnabled(editable && Services.Records != nullptr);
}

// --- events -----------------------------------------------------------------------------------

bool TDocumentTools::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == &window_ && type == QEvent::Show) {
        applySavedFormSize();
    } else if (watched == w_.grdLines->viewport() && type == QEvent::Resize) {
        // Without a saved layout the description keeps taking the room the grid has.
        if (w_.FitDescriptionColumn && !layoutPersistent_)
            w_.FitDescription();
    } else if (watched == w_.grdLines->viewport() && type == QEvent::MouseButtonDblClick) {
        // The double click goes on to the grid, which treats it in its own way.
        if (readOnly_)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = w_.grdLines->indexAt(mouse->position().toPoint());
        const auto& columns = w_.grdLines->columns();
        // A click beside the cells gives no valid index, and the column number must lie within the
        // list it is about to index.
        if (!index.isValid() || index.column() >= int(columns.size()))
            return false;
        const QString field = columns[std::size_t(index.column())].fieldName;
        if (field == QLatin1String("Description")) {
            run([this] { EditLineDescription(); });
            // Handled here, so the grid does not get the double click as well.
            return true;
        }
        if (field == QLatin1String("ProductID")) {
            run([this] { ShowInventory(); });
            return true;
        }
    } else if (watched == edtBarcode) {
        if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
            updateBarcodeLabel();
        } else if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return is the key of the main keyboard, Enter that of the number pad; scanners may
            // send either after the code.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                run([this] { AddScannedItem(); });
                return true;
            }
        }
    } else if (keyPreview_ && type == QEvent::KeyRelease) {
        // The application's filter also sees objects that are not widgets, such as the native
        // window, for which the cast gives null. Keys released in other windows are left to them.
        auto* target = qobject_cast<QWidget*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key must lie between F7 and F10 and also be the one in the settings, compared by
        // name: with "F8" stored, releasing F7 does nothing here.
        if (target && target->window() == &window_ && key >= Qt::Key_F7 && key <= Qt::Key_F10 &&
            QKeySequence(key).toString().compare(BarcodePrefix(), Qt::CaseInsensitive) == 0) {
            edtBarcode->setFocus(Qt::ShortcutFocusReason);
            // Text left over from the last entry is selected, so that the next scan replaces it.
            edtBarcode->selectAll();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// --- commands ---------------------------------------------------------------------------------

void TDocumentTools::AddScannedItem()
{
    if (readOnly_ || !linesUsable())
        return;
    // Taken before the field is cleared, because the message below still needs it.
    const QString text = edtBarcode->text();
    const doclines::TScanResult result = doclines::AddScannedItem(docs_, text);
    // An ambiguous text stays for the user to complete. The field is cleared before a message can
    // end the command, so it is ready for the next scan even after an error.
    if (result != doclines::TScanResult::Ambiguous && result != doclines::TScanResult::Blank)
        edtBarcode->clear();
    const QString message = doclines::ScanMessage(result, text);
    if (!message.isEmpty())
        fail(message);
}

void TDocumentTools::AppendRow()
{
    db::Table& lines = docs_.tDocDet;
    if (readOnly_ || !linesUsable())
        return;
    // What is still being typed in a cell has to reach the table before the current line changes.
    w_.grdLines->commitEditor();
    lines.checkBrowseMode();
    lines.append();
    w_.grdLines->setFocus();
}

void TDocumentTools::InsertRow()
{
    if (readOnly_ || !linesUsable())
        return;
    w_.grdLines->commitEditor();
    doclines::InsertLineBeforeCurrent(docs_, docs_.AutoSerialNo);
    w_.grdLines->setFocus();
}

void TDocumentTools::DeleteRow()
{
    db::Table& lines = docs_.tDocDet;
    if (readOnly_ || !linesUsable())
        return;
    if (lines.isEditing())
        lines.cancel();
    // Tested after the cancel, which can itself leave the table empty when its only line was new.
    if (!lines.isEmpty())
        lines.remove();
}

void TDocumentTools::DeleteAllRows()
{
    if (readOnly_ || !linesUsable())
        return;
    // Asked before the open cell is taken over, so that No leaves everything untouched, even text
    // still being typed.
    if (!docs_.main2().Prompt().confirm(QStringLiteral("Delete ALL rows in the document body ?")))
        return;
    w_.grdLines->commitEditor();
    doclines::DeleteAllLines(docs_);
}

void TDocumentTools::CutRow()
{
    if (readOnly_ || !Services.Operations)
        return;
    w_.grdLines->commitEditor();
    // Copying has to come first; after ClearLine there would be nothing left to keep. The row
    // itself stays, emptied and in edit.
    Services.Operations->CopyLine();
    Services.Operations->ClearLine();
    aPasteRow->setEnabled(true);
}

void TDocumentTools::CopyRow()
{
    // There is no test for read-only here, since copying does not change the line.
    if (!Services.Operations)
        return;
    w_.grdLines->commitEditor();
    Services.Operations->CopyLine();
    aPasteRow->setEnabled(true);
}

void TDocumentTools::PasteRow()
{
    if (readOnly_ || !Services.Operations)
        return;
    w_.grdLines->commitEditor();
    // Fills the current line instead of adding one, so whoever needs a new line appends or inserts
    // it first.
    Services.Operations->PasteLine();
}

void TDocumentTools::ImportBody()
{
    if (readOnly_ || !Services.Operations || !Services.SelectSourceDocument)
        return;
    TDocument chosen;
    // Any result other than 1 means that no document was chosen.
    if (Services.SelectSourceDocument(
            doctype::Quotation, QStringLiteral("Select Source Document To Import Contents From"),
            chosen) != 1)
        return;
    const QString current = docs_.tDocMain.value(QStringLiteral("ID")).toString();
    // The choice is checked against both the stored header and the open document's own record,
    // before anything is saved or copied.
    if (chosen.DocID == current || chosen.DocID == docs_.CurrentDocument.DocID)
        fail(QStringLiteral("Cannot import contents from the same document"));
    // An enabled Save action stands for unsaved changes. They are stored before the copy begins,
    // and the import ends if that does not succeed.
    if (window_.aSave->isEnabled() && !w_.SaveAction())
        return;
    Services.Operations->CopyFromDocument(false, docs_.CurrentDocument.DocTypeID, chosen);
    // The appended lines have changed the document, so the user must be able to save or cancel
    // again.
    window_.aSave->setEnabled(true);
    window_.aCancel->setEnabled(true);
}

void TDocumentTools::InsertTotalDiscount()
{
    if (readOnly_ || !linesUsable())
        return;
    w_.grdLines->commitEditor();
    // Offers the percentage entered last, or 10 the first time.
    const QString last = Services.Main
                             ? Services.Main->RegSettings().readString(QStringLiteral("Documents"),
                                                                       QStringLiteral("Discount"),
                                                                       QStringLiteral("10"))
                             : QStringLiteral("10");
    const std::optional<QString> text = docs_.main2().Prompt().input(
        QStringLiteral("Insert a total discount"),
        QStringLiteral("Enter a discount value as a percentage (%)"), last);
    if (!text)
        return;
    // Decides only whether the entry is remembered: "12.5" is offered again next time, a text that
    // is not a number is not. Either way AddTotalDiscount receives the text as typed and has to
    // deal with it.
    bool number = true;
    try {
        db::Decimal::fromString(text->trimmed());
    } catch (const std::exception&) {
        number = false;
    }
    if (number && Services.Main)
        Services.Main->RegSettings().writeString(QStringLiteral("Documents"),
                                                 QStringLiteral("Discount"), *text);
    doclines::AddTotalDiscount(docs_, *text);
}

void TDocumentTools::EditLineDescription()
{
    if (readOnly_ || !linesUsable())
        return;
    w_.grdLines->commitEditor();
    db::Table& lines = docs_.tDocDet;
    // An accepted dialog that left the line out of edit has nothing to post.
    if (TdlgBodyDescription::Execute(lines, &window_) == QDialog::Accepted && lines.isEditing())
        lines.post();
}

void ReturnToLinesWhenClosed(QWidget* picker, QWidget& window, ui::DataGrid* lines)
{
    if (!picker)
        return;
    // The window is the context of the connection, so the connection ends with it and the function
    // never runs on a window that has gone.
    QObject::connect(picker, &QObject::destroyed, &window, [&window, lines] {
        window.activateWindow();
        window.raise();
        if (!lines || !lines->isEnabled())
            return;
        lines->setFocus(Qt::OtherFocusReason);
        const QModelIndex at = lines->currentIndex();
        // Without a current cell the last line is chosen: with 5 lines that is row 4, counted from
        // 0. A cell that is already current stays so.
        if (!at.isValid() && lines->model() && lines->model()->rowCount() > 0)
            lines->setCurrentIndex(lines->model()->index(lines->model()->rowCount() - 1, 0));
    });
}

void TDocumentTools::ShowInventory()
{
    if (!Services.Records)
        return;
    w_.WarnNoRecipientTax();
    // One picker at a time: a second call brings the open one to the front instead of making
    // another.
    if (picker_) {
        picker_->raise();
        picker_->activateWindow();
        return;
    }
    const db::Table& lines = docs_.tDocDet;
    // The item of the current line is passed on to the picker; a closed or empty table gives an
    // empty ID.
    const QString item = lines.isActive() && !lines.isEmpty()
                             ? lines.value(QStringLiteral("InvtItemID")).toString()
                             : QString();
    picker_ = TdgInventoryList::ShowPicker(
        *Services.Records, &window_, docs_.main2().UserPermission(QStringLiteral("PidInventory")),
        item);
    ReturnToLinesWhenClosed(picker_, window_, w_.grdLines);
}

void TDocumentTools::ExportToCSV()
{
    if (!linesUsable() || !Services.AskSaveFileName)
        return;
    w_.grdLines->commitEditor();
    // A document number may contain characters that file names do not allow, such as a slash, so
    // it is converted before it is suggested.
    const QString path = Services.AskSaveFileName(
        &window_,
        shell::MakeSafeFileName(docs_.tDocMain.value(QStringLiteral("DocNo")).toString()));
    if (path.isEmpty())
        return;
    // Asked only after a file was named, so that cancelling the file dialog does not save the
    // document as a side effect. The export goes on only with the changes stored.
    if (window_.aSave->isEnabled() && !w_.SaveAction())
        return;
    QStringList fields;
    // Hidden columns are left out. The order is that of the exportable fields, not the one in
    // which the user has arranged the grid.
    for (const QString& f : doclines::ExportableLineFields())
        if (w_.grdLines->isColumnVisible(f))
            fields << f;
    QList<int> unfit;
    {
        // The block ends the wait cursor before a message is shown.
        ui::WaitCursor wait;
        unfit = doclines::WriteLinesCsv(docs_.tDocDet, fields, path);
    }
    const QString done =
        QStringLiteral("Export complete. Rows exported : %1").arg(docs_.tDocDet.recordCount());
    if (unfit.isEmpty()) {
        docs_.main2().Prompt().information(done);
        return;
    }
    QStringList rows;
    for (int r : unfit)
        rows << QString::number(r);
    // The file has been written in this case too; the warning names the rows to look at.
    docs_.main2().Prompt().warning(
        done + QStringLiteral("\n\nThe file's character set (Windows-1252) lacks some characters "
                              "of rows %1; they were written as \"?\".")
                   .arg(rows.join(QStringLiteral(", "))));
}

void TDocumentTools::ImportFromCSV()
{
    if (Services.ImportLinesFromCSV)
        Services.ImportLinesFromCSV(&window_);
}

void TDocumentTools::CustomizeAttentionText()
{
    TdmodMain2& main2 = docs_.main2();
    // Reads and stores the setting itself, unlike the dialog handed to the window's button, which
    // receives the current text and returns the new one. No returned text leaves the setting as it
    // is.
    const std::optional<QString> text = TdgAttnToText::Execute(
        main2.ReadSetting(QStringLiteral("AttnTo"), QStringLiteral("Attention : ")), &window_);
    if (text)
        main2.WriteSetting(QStringLiteral("AttnTo"), *text);
}

void TDocumentTools::InsertShippingAddress()
{
    if (!Services.Records)
        return;
    // Lives only for this call, so the reference captured below is good only until
    // ShowWithPermission returns.
    TdgCustomers customers(*Services.Records, &window_);
    // Set before the window is shown, so that it can start at the document's own customer.
    customers.SelectID = docs_.tDocMain.value(QStringLiteral("CustomerID")).toString();
    customers.SetAddressInsertMode([this, &customers] {
        // Takes the address from the row that is current in the customer window at that moment and
        // hands over the document header to receive it.
        return TdgInsertShippingAddr::Execute(*customers.dsrcForm->dataset(), docs_.tDocMain,
                                              &customers);
    });
    customers.ShowWithPermission(docs_.main2().UserPermission(QStringLiteral("PidCustomers")));
}

TdgInventoryList* TDocumentTools::Picker() const
{
    return picker_;
}
