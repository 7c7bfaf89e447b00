// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UdgDBBase.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/UdmodMain2.h"
#include "platform/db/EngineError.h"

// Builds the frame that the data windows share: a toolbar of record commands, a strip for
// searching, the Main and Notes pages and a status bar, all around one data source. A window is
// opened with a permission level; FormCreate then runs once, FormShow on the first show, and
// FormClose before each close, which it can stop by throwing. Toolbar commands run through
// runCommand, which hands their exceptions to dsrcForm. The dataset comes from dataset(), which
// may be null, and together with the level it decides which commands are visible and enabled.
TdgDBBase::TdgDBBase(TdmodMain2& data, QWidget* parent)
    : QDialog(parent)
    , data_(data)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dsrcForm = new ui::DataSource(this);
    dsrcForm->setObjectName(QStringLiteral("dsrcForm"));

    auto* layout = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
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
    layout->addWidget(PageControl1, 1);
    Statusbar = new QStatusBar(this);
    Statusbar->setObjectName(QStringLiteral("Statusbar"));
    Statusbar->setSizeGripEnabled(false);
    // Bound by reference to the pointer, so that the new label lands in panels_ itself; a copy
    // would leave the array unset.
    for (QLabel*& p : panels_) {
        p = new QLabel(Statusbar);
        Statusbar->addWidget(p, 1);
    }
    layout->addWidget(Statusbar);

    // Every command gets the same guarded connection. The handler is a member pointer, and a call
    // through a pointer to a virtual member reaches the derived window's override.
    const auto action = [this](const char* name, const QString& caption, const QString& hint,
                               void (TdgDBBase::*handler)()) {
        auto* a = new ui::Action(caption, hint, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
        return a;
    };
    aAdd = action("aAdd", tr("&Add"), tr("Add a new record"), &TdgDBBase::aAddExecute);
    aEdit = action("aEdit", tr("&Edit"), tr("Edit the selected record"), &TdgDBBase::aEditExecute);
    aDelete = action("aDelete", tr("&Delete"), tr("Delete the selected record"), &TdgDBBase::aDeleteExecute);
    aRefresh = action("aRefresh", tr("Refresh"), tr("Get the latest updates from the database"),
                      &TdgDBBase::aRefreshExecute);
    aFirst = action("aFirst", tr("First"), tr("Go to the first  record"), &TdgDBBase::aFirstExecute);
    aPrior = action("aPrior", tr("Previous"), tr("Go to the previous record"), &TdgDBBase::aPriorExecute);
    aNext = action("aNext", tr("Next"), tr("Go to the next record"), &TdgDBBase::aNextExecute);
    aLast = action("aLast", tr("Last"), tr("Go to the last record"), &TdgDBBase::aLastExecute);
    aSave = action("aSave", tr("&Save"), tr("Save all updates and continue editing"), &TdgDBBase::aSaveExecute);
    aCancel = action("aCancel", tr("Cancel"), tr("Cancel updates to the current record"),
                     &TdgDBBase::aCancelExecute);
    aClose = action("aClose", tr("&Close"), tr("Save all updates and close this form"),
                    &TdgDBBase::aCloseExecute);
    // Nothing is pending yet. dsrcFormStateChange turns both on when an edit begins.
    aSave->setEnabled(false);
    aCancel->setEnabled(false);
    ToolBar1->addActions({aAdd, aEdit, aDelete, aRefresh});
    ToolBar1->addSeparator();
    ToolBar1->addActions({aFirst, aPrior, aNext, aLast});
    ToolBar1->addSeparator();
    ToolBar1->addActions({aSave, aCancel, aClose});

    connect(dsrcForm, &ui::DataSource::stateChanged, this, [this] { dsrcFormStateChange(); });
}

TdgDBBase::~TdgDBBase() = default;

// FormCreate cannot be called from the constructor, where a virtual call would not reach the
// derived class. The flag is set first, so a nested call, or one after a FormCreate that threw,
// does not run it again.
void TdgDBBase::ensureCreated()
{
    if (!created_) {
        created_ = true;
        FormCreate();
    }
}

// Exceptions must not escape into Qt's event loop, so those derived from std::exception end here
// as a message.
void TdgDBBase::runCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& e) {
        dsrcForm->reportError(e);
    }
}

// Refuses before ensureCreated, so a user without access never gets as far as FormCreate and the
// data it may open. The refusal, like an error from FormCreate, is thrown to the caller.
int TdgDBBase::ShowWithPermission(TDBPerm level)
{
    if (level == dpmNoAccess)
        throw db::EngineError(db::err::General,
                              QStringLiteral("You do not have permissions to access this data"));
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
    // From here on the window deletes itself when closed, so it must have been created with new
    // and the caller must not use its pointer afterwards. Set after ensureCreated: if that throws,
    // the window still belongs to the caller.
    setAttribute(Qt::WA_DeleteOnClose);
    show();
}

// A window can get several show events in its life, and showing_ lets only the first one run
// FormShow. ensureCreated is repeated here for a window opened with plain show() or exec().
void TdgDBBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (showing_)
        return;
    showing_ = true;
    ensureCreated();
    runCommand([this] { FormShow(); });
}

void TdgDBBase::closeEvent(QCloseEvent* event)
{
    try {
        FormClose();
    } catch (const std::exception& e) {
        // Changes that could not be saved keep the window open.
        dsrcForm->reportError(e);
        event->ignore();
        return;
    }
    // QDialog::closeEvent calls reject() on a visible dialog. The flag tells reject() that
    // FormClose has already succeeded; without it reject() would call close() again.
    closing_ = true;
    QDialog::closeEvent(event);
    closing_ = false;
}

// Escape therefore passes here twice: first it calls close(), which runs FormClose, and then the
// dialog's own close handling comes back with closing_ set and the window is really dismissed.
void TdgDBBase::reject()
{
    // Escape and the window's close button close through FormClose like the Close command.
    if (closing_)
        QDialog::reject();
    else
        close();
}

void TdgDBBase::setStatusPanel(int index, const QString& text)
{
    panels_[index]->setText(text);
}

QString TdgDBBase::StatusPanel(int index) const
{
    return panels_[index]->text();
}

// std::min relies on the order of TDBPerm, in which read only ranks below the levels that permit
// changes: dpmFull over a dataset that is not live comes out as dpmReadOnly. A closed dataset
// leaves the granted level as it is.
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
        setStatusPanel(0, QStringLiteral("Records Found : %1").arg(dataset()->recordCount()));
}

// Record numbers count from 1. With 5 records, record 1 disables First and Previous, record 5
// disables Next and Last, and record 3 leaves all four enabled. A missing, closed or empty dataset
// counts as both start and end, so all four go off.
void TdgDBBase::UpdateNavigation()
{
    const bool open = dataset() && dataset()->isActive() && !dataset()->isEmpty();
    const bool atStart = !open || dataset()->recNo() <= 1;
    const bool atEnd = !open || dataset()->recNo() >= dataset()->recordCount();
    aFirst->setEnabled(!atStart);
    aPrior->setEnabled(!atStart);
    aNext->setEnabled(!atEnd);
    aLast->setEnabled(!atEnd);
}

// The levels are ascending thresholds, so a higher level keeps what the lower ones allow.
// Automatic editing in the bound controls shares the threshold of Edit; otherwise typing could
// start an edit that the hidden button denies.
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

void TdgDBBase::FormShow()
{
    setStatusPanel(1, QStringLiteral("Logged on as : ") + data_.CurrentUser.UserName);
    // Names the level that was granted, whereas the buttons follow effectivePermissions, which can
    // be lower.
    setStatusPanel(2, QStringLiteral("Permissions : ") + TdmodMain2::PermissionName(Permissions));
    ShowRecordCount();
    ApplyPermissions();
}

// Nothing to save at this level. An override that throws keeps the window open, by way of
// closeEvent.
void TdgDBBase::FormClose() {}

void TdgDBBase::aAddExecute()
{
    PageControl1->setCurrentIndex(0);
}

// The four moves use dataset() without testing it. They rely on UpdateNavigation having disabled
// them when there is no open dataset with rows.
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

// Goes through closeEvent, so that FormClose can still save or refuse.
void TdgDBBase::aCloseExecute()
{
    close();
}

// Only ever turns the buttons on. When editing ends by a post, the change may still be waiting in
// the cache, so switching them off is left to the commands that save, cancel or refresh.
void TdgDBBase::dsrcFormStateChange()
{
    if (dataset() && dataset()->isEditing()) {
        aSave->setEnabled(true);
        aCancel->setEnabled(true);
    }
}
