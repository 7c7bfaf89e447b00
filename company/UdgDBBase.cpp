// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/UdgDBBase.h"

#include <algorithm>

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "company/UDBWindowParts.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/ui/BoundControls.h"

// Builds and runs a dialog around one dataset: a toolbar of record commands, a Main page left
// empty for descendants, a Notes page and a status bar. Signals from the data source drive the
// state of Save, Cancel, the navigation and the record count. Opening stores the permission level,
// runs FormCreate once, then FormShow on the first show event, which fills the status bar and
// applies the permissions. Closing goes through closeEvent, which calls FormClose and lets a
// failed save keep the window open. The handlers are virtual, so descendants extend these steps.
TdgDBBase::TdgDBBase(TdmodMain2& data, QWidget* parent)
    : QDialog(parent)
    , data_(data)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dsrcForm = new ui::DataSource(this);
    dsrcForm->setObjectName(QStringLiteral("dsrcForm"));
    ConnectToProgram(*dsrcForm, data);

    auto* layout = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(ToolBar1);
    pnlFind = new QWidget(this);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    layout->addWidget(pnlFind);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tshtMain = new QWidget(PageControl1);
    tshtMain->setObjectName(QStringLiteral("tshtMain"));
    tshtNotes = new QWidget(PageControl1);
    tshtNotes->setObjectName(QStringLiteral("tshtNotes"));
    PageControl1->addTab(tshtMain, tr("Main"));
    PageControl1->addTab(tshtNotes, tr("Notes"));
    buildNotesPage();
    // The pages are item 2 of the layout, after the toolbar (0) and the find panel (1).
    // TdgDBFormListBase takes them out and inserts its splitter at index 2, so the order of these
    // items matters.
    layout->addWidget(PageControl1, 1);
    Statusbar = new QStatusBar(this);
    Statusbar->setObjectName(QStringLiteral("Statusbar"));
    MakeStatusPanels(Statusbar, panels_);
    layout->addWidget(Statusbar);

    // The handlers are passed as pointers to virtual members, so a call through them reaches a
    // descendant's override although the actions are made here in the base constructor.
    const auto action = [this](const char* name, const QString& caption, const QString& hint,
                               void (TdgDBBase::*handler)()) {
        return MakeWindowAction(this, name, caption, hint, handler);
    };
    aAdd = action("aAdd", tr("&Add"), tr("Add a new record"), &TdgDBBase::aAddExecute);
    aEdit = action("aEdit", tr("&Edit"), tr("Edit the selected record"), &TdgDBBase::aEditExecute);
    aDelete = action("aDelete", tr("&Delete"), tr("Delete the selected record"),
                     &TdgDBBase::aDeleteExecute);
    aRefresh = action("aRefresh", tr("Refresh"), tr("Get the latest updates from the database"),
                      &TdgDBBase::aRefreshExecute);
    aFirst =
        action("aFirst", tr("First"), tr("Go to the first  record"), &TdgDBBase::aFirstExecute);
    aPrior = action("aPrior", tr("Previous"), tr("Go to the previous record"),
                    &TdgDBBase::aPriorExecute);
    aNext = action("aNext", tr("Next"), tr("Go to the next record"), &TdgDBBase::aNextExecute);
    aLast = action("aLast", tr("Last"), tr("Go to the last record"), &TdgDBBase::aLastExecute);
    aSave = action("aSave", tr("&Save"), tr("Save all updates and continue editing"),
                   &TdgDBBase::aSaveExecute);
    aCancel = action("aCancel", tr("Cancel"), tr("Cancel updates to the current record"),
                     &TdgDBBase::aCancelExecute);
    aClose = action("aClose", tr("&Close"), tr("Save all updates and close this form"),
                    &TdgDBBase::aCloseExecute);
    // Both stay disabled until an edit begins or the dataset holds pending changes.
    aSave->setEnabled(false);
    aCancel->setEnabled(false);
    ToolBar1->addActions({aAdd, aEdit, aDelete, aRefresh});
    ToolBar1->addSeparator();
    ToolBar1->addActions({aFirst, aPrior, aNext, aLast});
    ToolBar1->addSeparator();
    ToolBar1->addActions({aSave, aCancel, aClose});
    SetUpRecordCommands(
        {aAdd, aEdit, aDelete, aRefresh, aFirst, aPrior, aNext, aLast, aSave, aCancel, aClose});

    // The virtual handler runs first and covers a row being edited; showPendingChanges then covers
    // changes that remain pending after the row has left the edit state.
    connect(dsrcForm, &ui::DataSource::stateChanged, this, [this] {
        dsrcFormStateChange();
        showPendingChanges();
    });
    connect(dsrcForm, &ui::DataSource::rowsAppended, this, [this] {
        ShowRecordCount();
        UpdateNavigation();
    });
    connect(dsrcForm, &ui::DataSource::recordCountChanged, this, [this] { ShowRecordCount(); });
    // A row deleted or posted into the cache is a change that Save must store.
    connect(dsrcForm, &ui::DataSource::dataChanged, this, [this](const db::Field* field) {
        if (!field)
            showPendingChanges();
    });
}

// Lays out the page as three columns: labels in 0, who in 1 and when in 2, with the remarks
// spanning 1 and 2. The boxes read their fields through dsrcForm, so they follow whichever dataset
// it holds.
void TdgDBBase::buildNotesPage()
{
    auto* notes = notesLayout_ = new QGridLayout(tshtNotes);
    const auto edit = [this](const char* name, const char* field) {
        auto* e = new ui::BoundEdit(tshtNotes);
        e->setObjectName(QLatin1String(name));
        e->setDataSource(dsrcForm);
        e->setDataField(QLatin1String(field));
        return e;
    };
    auto* remarks = notesLabels_[0] = new QLabel(tr("Remarks"), tshtNotes);
    dbmRemarks = new ui::BoundMemo(tshtNotes);
    dbmRemarks->setObjectName(QStringLiteral("dbmRemarks"));
    dbmRemarks->setDataSource(dsrcForm);
    dbmRemarks->setDataField(QStringLiteral("Remarks"));
    remarks->setBuddy(dbmRemarks);
    dbeCreatedBy = edit("dbeCreatedBy", "CreatedBy");
    dbeCreated = edit("dbeCreated", "Created");
    dbeLastEditedBy = edit("dbeLastEditedBy", "LastEditedBy");
    dbeLastEdited = edit("dbeLastEdited", "LastEdited");
    notes->addWidget(remarks, 0, 0, Qt::AlignTop);
    notes->addWidget(dbmRemarks, 0, 1, 1, 2);
    notes->addWidget(notesLabels_[1] = new QLabel(tr("Created By"), tshtNotes), 1, 0);
    notes->addWidget(dbeCreatedBy, 1, 1);
    notes->addWidget(dbeCreated, 1, 2);
    notes->addWidget(notesLabels_[2] = new QLabel(tr("Last Edited By"), tshtNotes), 2, 0);
    notes->addWidget(dbeLastEditedBy, 2, 1);
    notes->addWidget(dbeLastEdited, 2, 2);
    notes->setColumnStretch(1, 1);
    notes->setColumnStretch(2, 1);
    showNotesOfTheDataset();
    // The fields can be looked up only while the dataset is active, so the choice is made again
    // both when another dataset is attached and when the state changes.
    connect(dsrcForm, &ui::DataSource::datasetChanged, this, [this] { showNotesOfTheDataset(); });
    connect(dsrcForm, &ui::DataSource::stateChanged, this, [this] { showNotesOfTheDataset(); });
}

void TdgDBBase::showNotesOfTheDataset()
{
    // A table without remarks or audit stamps shows no boxes that could never be filled.
    const db::Dataset* d = dataset();
    // Without a dataset, or with one that is not active, every field counts as present, so all
    // boxes show until the real fields are known.
    const auto has = [d](const char* field) {
        return !d || !d->isActive() || d->findField(QLatin1String(field));
    };
    const bool remarks = has("Remarks");
    notesLabels_[0]->setVisible(remarks);
    dbmRemarks->setVisible(remarks);
    // One label serves two boxes, so it stays while either field exists; a table with Created but
    // no CreatedBy keeps the label and the date box only.
    const bool created = has("CreatedBy") || has("Created");
    notesLabels_[1]->setVisible(created);
    dbeCreatedBy->setVisible(has("CreatedBy"));
    dbeCreated->setVisible(has("Created"));
    const bool edited = has("LastEditedBy") || has("LastEdited");
    notesLabels_[2]->setVisible(edited);
    dbeLastEditedBy->setVisible(has("LastEditedBy"));
    dbeLastEdited->setVisible(has("LastEdited"));
    // The remarks take the free height; without them the stamps stay at the top.
    notesLayout_->setRowStretch(0, remarks ? 1 : 0);
    // Row 3 holds no widget. Given the stretch, it takes up the free height below the stamps in
    // rows 1 and 2.
    notesLayout_->setRowStretch(3, remarks ? 0 : 1);
}

TdgDBBase::~TdgDBBase()
{
    // The data source goes with the other children after this object; what it tells the
    // controls on its way must no longer reach the window's handlers.
    disconnect(dsrcForm, nullptr, this, nullptr);
}

// FormCreate is virtual and would not reach a descendant's override from the base constructor, so
// it is put off until the window is about to be shown.
void TdgDBBase::ensureCreated()
{
    if (!created_) {
        // Set before the call, so FormCreate runs at most once, even if it throws or leads back
        // here.
        created_ = true;
        FormCreate();
    }
}

void TdgDBBase::runCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& e) {
        dsrcForm->reportError(e);
    }
}

int TdgDBBase::ShowWithPermission(TDBPerm level)
{
    if (level == dpmNoAccess)
        throw db::EngineError(db::err::General,
                              QStringLiteral("You do not have permissions to access this data"));
    // Stored before ensureCreated, so that FormCreate can already rely on the level. An exception
    // from FormCreate goes to the caller and the window is not shown.
    Permissions = level;
    ensureCreated();
    return exec();
}

void TdgDBBase::ShowModelessWithPermission(TDBPerm level)
{
    if (level == dpmNoAccess)
        throw db::EngineError(db::err::General,
                              QStringLiteral("You do not have permissions to access this data"));
    Permissions = level;
    ensureCreated();
    // The window deletes itself once a close is accepted, so it must have been created with new
    // and the caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    show();
}

void TdgDBBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The flag is not reset, so later show events, such as restoring a minimised window, do not
    // run FormShow again.
    if (showing_)
        return;
    showing_ = true;
    // Does nothing after the two permission methods; it serves a window shown directly with show()
    // or exec().
    ensureCreated();
    runCommand([this] { FormShow(); });
    // Every command that the permissions show stays on the toolbar, none behind its overflow
    // button, where neither the mouse nor its accelerator would find it.
    FitWindowToScreen(*this, ToolBar1);
}

void TdgDBBase::closeEvent(QCloseEvent* event)
{
    // Each pass tries FormClose again. Retry (0) simply loops, Discard (1) drops the pending
    // changes first so that the next pass has none to save, and any other answer ignores the event
    // and leaves the window open.
    for (;;) {
        try {
            FormClose();
            break;
        } catch (const std::exception& e) {
            // Changes that cannot be saved must not make the window impossible to close, nor
            // be lost without the user's word.
            const int choice = dsrcForm->prompt().choose(
                ErrorText(e) + QStringLiteral("\n\nTry to save again, discard the changes and "
                                              "close, or keep the window open?"),
                {tr("&Retry"), tr("&Discard"), tr("&Keep open")});
            if (choice == 1) {
                runCommand([this] { discardPendingChanges(); });
            } else if (choice != 0) {
                event->ignore();
                return;
            }
        }
    }
    // QDialog::closeEvent calls reject() on a visible dialog. The flag makes reject() finish the
    // dialog there instead of calling close() again from within the close.
    closing_ = true;
    QDialog::closeEvent(event);
    closing_ = false;
}

void TdgDBBase::reject()
{
    if (closing_) {
        QDialog::reject();
        return;
    }
    // Escape cancels the edit of the current row; without one it closes the window, through
    // FormClose like the Close command and the window's close button.
    if (dataset() && dataset()->isEditing() && aCancel->isEnabled() && aCancel->isVisible())
        aCancel->trigger();
    else
        close();
}

void TdgDBBase::discardPendingChanges()
{
    if (db::Dataset* d = dataset(); d && d->isActive()) {
        // The edit of the current row is cancelled first, then the rows already posted to the
        // cache.
        if (d->isEditing())
            d->cancel();
        if (d->cachedUpdates() && d->hasPendingUpdates())
            d->cancelUpdates();
    }
    aSave->setEnabled(false);
    aCancel->setEnabled(false);
}

// Only enables the two commands. Disabling them is left to the code that stores or drops the
// changes.
void TdgDBBase::showPendingChanges()
{
    if (!aSave->isEnabled() && HasPendingChanges(dataset())) {
        aSave->setEnabled(true);
        aCancel->setEnabled(true);
    }
}

// The index must be 0 to 2: 0 is the record count, 1 the user and 2 the permission level.
void TdgDBBase::setStatusPanel(int index, const QString& text)
{
    panels_[index]->setText(text);
}

QString TdgDBBase::StatusPanel(int index) const
{
    return panels_[index]->text();
}

TDBPerm TdgDBBase::effectivePermissions() const
{
    // A dataset whose edits cannot be saved is shown read only.
    if (dataset() && dataset()->isActive() && !dataset()->isLive())
        return std::min(Permissions, dpmReadOnly);
    return Permissions;
}

void TdgDBBase::ShowRecordCount()
{
    if (dataset() && dataset()->isActive())
        setStatusPanel(0, RecordsFoundText(*dataset()));
}

void TdgDBBase::UpdateNavigation()
{
    UpdateNavigationActions(dataset(), aFirst, aPrior, aNext, aLast);
}

// Commands above the level are hidden, not disabled. Auto edit follows the same limit as Edit, so
// typing in a bound control cannot start an edit that the Edit command would not allow.
void TdgDBBase::ApplyPermissions()
{
    const TDBPerm level = effectivePermissions();
    aAdd->setVisible(level >= dpmAdd);
    aEdit->setVisible(level >= dpmUpdate);
    aDelete->setVisible(level >= dpmChange);
    dsrcForm->setAutoEdit(level >= dpmUpdate);
    UpdateNavigation();
}

void TdgDBBase::FormCreate()
{
    PageControl1->setCurrentIndex(0);
}

// Runs after FormCreate, where TdgDBFormListBase opens its dataset, so the record count and the
// live check see it open. Panel 2 shows the granted level, not the effective one.
void TdgDBBase::FormShow()
{
    setStatusPanel(1, QStringLiteral("Logged on as : ") + data_.CurrentUser.UserName);
    setStatusPanel(2, QStringLiteral("Permissions : ") + TdmodMain2::PermissionName(Permissions));
    ShowRecordCount();
    ApplyPermissions();
}

void TdgDBBase::FormClose() {}

void TdgDBBase::aAddExecute()
{
    // The level is checked here as well as by hiding the action; TdgDBFormListBase calls this
    // before it inserts a row.
    RequirePermission(effectivePermissions(), dpmAdd);
    // Brings the Main page forward, so that a descendant can put the focus in an editor on it.
    PageControl1->setCurrentIndex(0);
}

// Checks the level only; deleting the row is left to the descendant.
void TdgDBBase::aDeleteExecute()
{
    RequirePermission(effectivePermissions(), dpmChange);
}

// The four navigation handlers need a dataset behind dsrcForm. Each updates the navigation actions
// after the move, as the row may now be the first or the last.
void TdgDBBase::aFirstExecute()
{
    dataset()->first();
    UpdateNavigation();
}

void TdgDBBase::aPriorExecute()
{
    dataset()->prior();
    UpdateNavigation();
}

void TdgDBBase::aNextExecute()
{
    dataset()->next();
    UpdateNavigation();
}

void TdgDBBase::aLastExecute()
{
    dataset()->last();
    UpdateNavigation();
}

void TdgDBBase::aCloseExecute()
{
    // Leads to closeEvent, so the command saves and asks just as the window's close button does.
    close();
}

void TdgDBBase::dsrcFormStateChange()
{
    if (dataset() && dataset()->isEditing()) {
        aSave->setEnabled(true);
        aCancel->setEnabled(true);
    }
}
