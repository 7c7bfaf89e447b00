// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/UdgDBListBase.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "company/UDBWindowParts.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/ui/DataGrid.h"

// Builds and runs a modal list window: a find bar, a toolbar, a read-only grid fed by one data
// source, and a status bar. ShowListWithPermission stores the caller's level and runs the dialog;
// the first show event then calls FormShow, which sets the commands out for that level. Signals of
// the grid and the data source keep the record count, the move commands, Save and Cancel in step
// with the dataset. Double click, Enter and the Delete key trigger the same actions as the
// toolbar. Derived windows supply the dataset and override the virtual command methods.
TdgDBListBase::TdgDBListBase(TdmodMain2& data, QWidget* parent)
    : QDialog(parent)
    , data_(data)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dsrcList = new ui::DataSource(this);
    dsrcList->setObjectName(QStringLiteral("dsrcList"));
    dsrcList->setAutoEdit(false);
    ConnectToProgram(*dsrcList, data);

    auto* layout = new QVBoxLayout(this);
    pnlFindBar = new QWidget(this);
    pnlFindBar->setObjectName(QStringLiteral("pnlFindBar"));
    auto* find = new QHBoxLayout(pnlFindBar);
    find->setContentsMargins(0, 0, 0, 0);
    find->addWidget(new QLabel(tr("Find"), pnlFindBar));
    cbxFind = new QComboBox(pnlFindBar);
    cbxFind->setObjectName(QStringLiteral("cbxFind"));
    find->addWidget(cbxFind, 1);
    layout->addWidget(pnlFindBar);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(ToolBar1);

    grdListing = new ui::DataGrid(this);
    grdListing->setObjectName(QStringLiteral("grdListing"));
    grdListing->setReadOnly(true);
    grdListing->setRowSelect(true);
    grdListing->setToolTip(tr("Double click a record to edit it"));
    grdListing->setDataSource(dsrcList);
    layout->addWidget(grdListing, 1);

    Statusbar = new QStatusBar(this);
    // Fills panels_ with the labels that the other methods write to, so it has to run before any
    // signal or FormShow can reach them.
    MakeStatusPanels(Statusbar, panels_);
    layout->addWidget(Statusbar);

    const auto action = [this](const char* name, const QString& caption, const QString& hint,
                               void (TdgDBListBase::*handler)()) {
        // Each handler is a pointer to a virtual member, so calling it on this window reaches the
        // override of a derived class.
        return MakeWindowAction(this, name, caption, hint, handler);
    };
    aAdd = action("aAdd", tr("&Add"), tr("Add a new record"), &TdgDBListBase::aAddExecute);
    aEdit =
        action("aEdit", tr("&Edit"), tr("Edit the selected record"), &TdgDBListBase::aEditExecute);
    aDelete = action("aDelete", tr("&Delete"), tr("Delete the selected record"),
                     &TdgDBListBase::aDeleteExecute);
    aRefresh = action("aRefresh", tr("Refresh"), tr("Get the latest updates from the database"),
                      &TdgDBListBase::aRefreshExecute);
    aFirst =
        action("aFirst", tr("First"), tr("Go to the first  record"), &TdgDBListBase::aFirstExecute);
    aPrior = action("aPrior", tr("Previous"), tr("Go to the previous record"),
                    &TdgDBListBase::aPriorExecute);
    aNext = action("aNext", tr("Next"), tr("Go to the next record"), &TdgDBListBase::aNextExecute);
    aLast = action("aLast", tr("Last"), tr("Go to the last record"), &TdgDBListBase::aLastExecute);
    aSave = action("aSave", tr("&Save"), tr("Save all updates to database"),
                   &TdgDBListBase::aSaveExecute);
    aCancel =
        action("aCancel", tr("Cancel"), tr("Cancel all updates"), &TdgDBListBase::aCancelExecute);
    aClose = action("aClose", tr("&Close"), tr("Close this form"), &TdgDBListBase::aCloseExecute);
    aFind = action("aFind", tr("Search"), tr("Find records matching criteria"),
                   &TdgDBListBase::aFindExecute);
    // Save and Cancel start hidden, and updateSaveCancel changes only their enabled state. A
    // derived window that edits in place has to make them visible itself.
    aSave->setVisible(false);
    aSave->setEnabled(false);
    aCancel->setVisible(false);
    aCancel->setEnabled(false);
    auto* btnFind = new QToolButton(pnlFindBar);
    btnFind->setDefaultAction(aFind);
    btnFind->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    find->addWidget(btnFind);
    // aFind is not in the list given to SetUpRecordCommands below, so its icon is set here.
    aFind->setThemeIcon(QStringLiteral("edit-find"));
    SetUpRecordCommands(
        {aAdd, aEdit, aDelete, aRefresh, aFirst, aPrior, aNext, aLast, aSave, aCancel, aClose});
    // Ctrl+F goes to the search kinds.
    auto* findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this,
            [this] { cbxFind->setFocus(Qt::ShortcutFocusReason); });

    ToolBar1->addActions({aAdd, aEdit, aDelete, aRefresh});
    ToolBar1->addSeparator();
    ToolBar1->addActions({aFirst, aPrior});
    ToolBar1->addSeparator();
    ToolBar1->addActions({aNext, aLast});
    ToolBar1->addSeparator();
    btnReceiptsPayments = new QToolButton(ToolBar1);
    btnReceiptsPayments->setText(tr("Receipts"));
    ToolBar1->addActions({aSave, aCancel});
    ToolBar1->addWidget(btnReceiptsPayments);
    ToolBar1->addAction(aClose);

    // The call goes through runCommand because an exception must not escape from a slot into Qt's
    // event loop.
    connect(grdListing, &ui::DataGrid::recordDoubleClicked, this,
            [this] { runCommand([this] { grdListingDblClick(); }); });
    connect(grdListing, &ui::DataGrid::rowChanged, this, [this] { UpdateNavigation(); });
    // Enter on a row opens it as a double click does; Delete asks the Delete command.
    connect(grdListing, &ui::DataGrid::enterPressed, this,
            [this] { runCommand([this] { grdListingDblClick(); }); });
    connect(grdListing, &ui::DataGrid::deleteRequested, this, [this] {
        // ApplyPermissions takes Delete away by hiding it, not by disabling it, so the key has to
        // test both states.
        if (aDelete->isVisible() && aDelete->isEnabled())
            aDelete->trigger();
    });
    // updateSaveCancel stands outside the virtual call, so Save and Cancel still follow the
    // dataset when an override does not call the base.
    connect(dsrcList, &ui::DataSource::stateChanged, this, [this] {
        dsrcListStateChange();
        updateSaveCancel();
    });
    connect(dsrcList, &ui::DataSource::rowsAppended, this, [this] {
        ShowRecordCount();
        UpdateNavigation();
    });
}

TdgDBListBase::~TdgDBListBase()
{
    // The grid and the data source go after this object; their last signals must not reach it.
    disconnect(grdListing, nullptr, this, nullptr);
    disconnect(dsrcList, nullptr, this, nullptr);
}

void TdgDBListBase::runCommand(const std::function<void()>& command)
{
    // Catches what derives from std::exception and reports it through the data source; anything
    // else passes on to the caller.
    try {
        command();
    } catch (const std::exception& e) {
        dsrcList->reportError(e);
    }
}

int TdgDBListBase::ShowListWithPermission(TDBPerm level)
{
    // Refuses before anything is shown. The level must be stored before exec(), because the show
    // event that exec() causes already reads it through FormShow and ApplyPermissions.
    if (level == dpmNoAccess)
        throw db::EngineError(db::err::General,
                              QStringLiteral("You do not have permissions to access this data"));
    Permissions = level;
    return exec();
}

void TdgDBListBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showing_ is never reset, so FormShow runs once per window object; later show events, such as
    // after minimising, stop here. It is set before FormShow so that a nested show event cannot
    // start it again.
    if (showing_)
        return;
    showing_ = true;
    runCommand([this] { FormShow(); });
    // Every command that the permissions show stays on the toolbar, none behind its overflow
    // button, where neither the mouse nor its accelerator would find it.
    FitWindowToScreen(*this, ToolBar1);
}

QString TdgDBListBase::StatusPanel(int index) const
{
    // The index runs from 0 to 2: the record count, the logged-on user, the permission level.
    return panels_[index]->text();
}

void TdgDBListBase::ShowRecordCount()
{
    // With no open dataset the panel keeps its previous text.
    if (dataset() && dataset()->isActive())
        panels_[0]->setText(RecordsFoundText(*dataset()));
}

void TdgDBListBase::UpdateNavigation()
{
    UpdateNavigationActions(dataset(), aFirst, aPrior, aNext, aLast);
}

void TdgDBListBase::ApplyPermissions()
{
    // The dataset's state is read once per call, so a window that opens or empties its dataset
    // later has to call this again; otherwise the grid stays hidden or the commands stay out of
    // date.
    const bool open = dataset() && dataset()->isActive();
    const bool records = open && !dataset()->isEmpty();
    aFind->setEnabled(Permissions > dpmNoAccess);
    aAdd->setVisible(Permissions > dpmReadOnly);
    // The levels are compared as a rising scale. At dpmAdd the Edit command is still only a
    // "View": such a user may add records but not change existing ones.
    if (Permissions <= dpmAdd) {
        aEdit->setCaption(tr("View"));
        aEdit->setHint(tr("View record details"));
        grdListing->setToolTip(tr("Double click a record to view details"));
    } else {
        aEdit->setCaption(tr("&Edit"));
        aEdit->setHint(tr("Edit the selected record"));
        grdListing->setToolTip(tr("Double click a record to edit it"));
    }
    aEdit->setEnabled(records && Permissions > dpmNoAccess);
    // An empty dataset hides Delete whatever the level, while Edit above is merely disabled.
    aDelete->setVisible(records && Permissions > dpmUpdate);
    aRefresh->setEnabled(open);
    grdListing->setVisible(open);
    UpdateNavigation();
}

void TdgDBListBase::updateSaveCancel()
{
    const bool editing = dataset() && dataset()->isEditing();
    aSave->setEnabled(editing);
    aCancel->setEnabled(editing);
}

void TdgDBListBase::FormShow()
{
    // The level is shown as it stands at the first show; changing Permissions afterwards updates
    // neither this text nor the commands by itself.
    panels_[1]->setText(QStringLiteral("Logged on as : ") + data_.CurrentUser.UserName);
    panels_[2]->setText(QStringLiteral("Permissions : ") + TdmodMain2::PermissionName(Permissions));
    ApplyPermissions();
}

void TdgDBListBase::aFirstExecute()
{
    // The four move commands need a dataset attached to dsrcList.
    dataset()->first();
}

void TdgDBListBase::aLastExecute()
{
    dataset()->last();
}

void TdgDBListBase::aPriorExecute()
{
    dataset()->prior();
    UpdateNavigation();
}

void TdgDBListBase::aNextExecute()
{
    dataset()->next();
    UpdateNavigation();
}

void TdgDBListBase::aCloseExecute()
{
    close();
}

void TdgDBListBase::grdListingDblClick()
{
    // Going through the action makes an empty list do nothing, and lets the same handler serve as
    // "View" for the lower levels.
    if (aEdit->isEnabled())
        aEdit->trigger();
}

void TdgDBListBase::dsrcListStateChange()
{
    // An override has to call this one if the record count is to follow state changes.
    ShowRecordCount();
}
