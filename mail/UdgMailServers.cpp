// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "mail/UdgMailServers.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "company/UDBUtilities.h"
#include "company/URunGuarded.h"
#include "company/UdmodClient.h"
#include "mail/UdgAddMailServerWizard.h"
#include "platform/db/Datasets.h"
#include "platform/db/Session.h"
#include "platform/mail/SmtpSettings.h"
#include "platform/shell/Desktop.h"
#include "platform/ui/Action.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Prompt.h"
#include "ui_UdgMailServers.h"

// Edits the outgoing mail servers held in a table of TdmodClient and records which one is the
// default. A data source ties that table to a read-only grid and to the detail controls, while the
// password box and the list of defaults are not bound and are filled by showPassword and
// loadDefaultList. Toolbar commands run through guarded, which brings the actions' enabled state
// up to date afterwards. Pending edits are posted by postPending before a move, refresh, addition
// or close, and the chosen default is written only on closing.
QStringList BatchSizeChoices()
{
    // These are offers, not limits: the Batch Size box also takes free text, so a stored value
    // such as 30 need not be among them.
    return {QStringLiteral("5"),   QStringLiteral("10"),  QStringLiteral("25"),
            QStringLiteral("50"),  QStringLiteral("100"), QStringLiteral("200"),
            QStringLiteral("300"), QStringLiteral("500")};
}

namespace {

// A caption's position becomes its stored value: the third caption is saved as 2. Reordering a
// list passed in here would change the meaning of rows already stored.
QList<ui::ValueItem> numbered(const QStringList& captions)
{
    QList<ui::ValueItem> items;
    for (int i = 0; i < captions.size(); ++i)
        items.push_back({captions[i], i});
    return items;
}

} // namespace

TdgMailServers::TdgMailServers(TdmodClient& client, ui::Prompt& prompt, QWidget* parent)
    : TdlgBase(parent)
    , client_(client)
    , prompt_(prompt)
    , ui_(std::make_unique<Ui::TdgMailServers>())
{
    setObjectName(QStringLiteral("dgMailServers"));
    ui_->setupUi(Panel1);
    setWindowTitle(tr("Outgoing Mail Servers For This Computer"));
    setWindowIcon(ui::themeIcon(QStringLiteral("mail-send")));
    // Close on the toolbar and the frame's close button end the window; it has no OK or Cancel.
    pnlBase->hide();

    // Both callbacks are plain members with a default, so the wizard and the browser can be
    // replaced without touching the commands that call them.
    RunWizard = [this] { RunAddMailServerWizard(client_, prompt_, CompanyBasedIn, this); };
    OpenUrl = [](const QUrl& url) { return shell::OpenUrl(url); };

    // The table belongs to the client and outlives this window, so its cursor position and any
    // open edit are shared with the client's other users.
    db::Table& t = client_.tMailServers();
    client_.OpenTable(t);
    const std::pair<const char*, const char*> labels[] = {
        {"DisplayName", "Display Name"}, {"HostName", "SMTP Server"}, {"Port", "SMTP Port"},
        {"AuthType", "Auth Type"},       {"UserName", "User Name"},   {"Password", "Password"},
        {"Reconnect", "Batch Size"},     {"Pause", "Pause (Secs)"},   {"UseTLS", "TLS"},
        {"SSLMethod", "SSL Method"}};
    for (const auto& [field, label] : labels)
        t.fieldByName(QLatin1String(field)).setLabel(tr(label));

    dsrcServers_ = new ui::DataSource(this);
    dsrcServers_->setPrompt(&prompt_);
    dsrcServers_->setDataset(&t);

    ui_->dbgServers->setDataSource(dsrcServers_);
    // The grid only selects the row; values are changed in the detail controls, which follow the
    // same data source.
    ui_->dbgServers->setReadOnly(true);
    ui_->dbgServers->setRowSelect(true);
    ui_->dbgServers->setCancelOnExit(false);
    ui_->dbgServers->verticalHeader()->hide();
    ui_->dbgServers->setColumnFields({QStringLiteral("DisplayName")});
    ui_->dbgServers->setColumnTitle(QStringLiteral("DisplayName"), tr("Display Name"));
    ui_->dbgServers->horizontalHeader()->setStretchLastSection(true);

    // A generic lambda, because the edits, spin boxes and combo boxes are of different types and
    // share just these two calls.
    const auto bind = [this](auto* control, const char* field) {
        control->setDataSource(dsrcServers_);
        control->setDataField(QLatin1String(field));
    };
    bind(ui_->dbeDisplayName, "DisplayName");
    bind(ui_->dbeHostName, "HostName");
    bind(ui_->dbsPort, "Port");
    ui_->dbcbAuthType->setItems(numbered(mail::authTypeTexts()));
    bind(ui_->dbcbAuthType, "AuthType");
    bind(ui_->dbeUserName, "UserName");
    ui_->dbcbReconnect->setTextItems(BatchSizeChoices());
    ui_->dbcbReconnect->setFreeText(true);
    bind(ui_->dbcbReconnect, "Reconnect");
    bind(ui_->dbsPause, "Pause");
    ui_->dbcbUseTLS->setItems(numbered(mail::useTlsTexts()));
    bind(ui_->dbcbUseTLS, "UseTLS");
    ui_->dbcbSSLMethod->setItems(numbered(mail::sslMethodTexts()));
    bind(ui_->dbcbSSLMethod, "SSLMethod");
    // The stored password is encrypted: the masked edit takes it in clear.
    connect(ui_->edtPassword, &QLineEdit::textEdited, this,
            [this](const QString& text) { passwordEdited(text); });

    connect(dsrcServers_, &ui::DataSource::stateChanged, this, [this] { updateActions(); });
    // The password box is not bound to the data source, so a change of row has to refill it here.
    connect(dsrcServers_, &ui::DataSource::scrolled, this, [this] {
        showPassword();
        updateActions();
    });
    // A null field stands for a change of the whole row. A change to a single field leaves the
    // password box alone, so typing in it, which sets the Password field, does not refill it under
    // the user's cursor.
    connect(dsrcServers_, &ui::DataSource::dataChanged, this, [this](const db::Field* field) {
        if (!field)
            showPassword();
        updateActions();
    });

    // updateActions uses the action pointers, so they must exist before the data source's signals
    // can reach it.
    createActions();

    // Opens the toolbar's own Add menu at the button's lower left corner, so both places offer the
    // same entries.
    connect(ui_->btnAddServer, &QPushButton::clicked, this, [this] {
        addMenu_->popup(ui_->btnAddServer->mapToGlobal(QPoint(0, ui_->btnAddServer->height())));
    });
    signUpMenu_ = new QMenu(this);
    signUpMenu_->setObjectName(QStringLiteral("mnuSignUp"));
    const auto signUp = [this](const QString& caption, const QUrl& page) {
        QAction* a = signUpMenu_->addAction(caption);
        // The page is captured by value because the click comes long after signUp's argument has
        // gone.
        connect(a, &QAction::triggered, this, [this, page] {
            if (!OpenUrl(page))
                prompt_.warning(tr("The page %1 cannot be opened. Check that a web browser is "
                                   "set up.")
                                    .arg(page.toString()));
        });
    };
    signUp(tr("&Gmail"), GmailSignUpPage());
    signUp(tr("&SMTP2Go"), Smtp2goSignUpPage());
    ui_->btnSignUp->setMenu(signUpMenu_);
    ui_->btnSignUp->setIcon(ui::themeIcon(QStringLiteral("web-browser")));
    ui_->btnAddServer->setIcon(ui::themeIcon(QStringLiteral("list-add")));
    resize(820, 460);
}

TdgMailServers::~TdgMailServers()
{
    // A row left in edit by a failed post is not kept when the window goes.
    db::Table& t = client_.tMailServers();
    // Done in the destructor's body, while the controls and actions still exist, since cancelling
    // can signal back into updateActions and showPassword.
    if (t.isEditing())
        t.cancel();
}

int TdgMailServers::Execute(TdmodClient& client, ui::Prompt& prompt, QWidget* parent)
{
    TdgMailServers w(client, prompt, parent);
    return w.exec();
}

void TdgMailServers::createActions()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The cast is unchecked: the base dialog's layout has to be a QVBoxLayout. Index 0 puts the
    // toolbar above everything else in it.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, ToolBar1);

    // Creates an action and runs its handler under guarded. A null handler leaves the click
    // unconnected: aAdd only opens a menu, and the four moves are connected by the move lambda
    // below.
    const auto make = [this](ui::Action*& action, const QString& name, const QString& caption,
                             const QString& hint, const QString& icon,
                             void (TdgMailServers::*handler)()) {
        action = new ui::Action(caption, hint, this);
        action->setThemeIcon(icon);
        action->setObjectName(name);
        if (handler)
            connect(action, &QAction::triggered, this,
                    [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    make(aAdd, QStringLiteral("aAdd"), tr("&Add"), tr("Add a new mail server"),
         QStringLiteral("list-add"), nullptr);
    make(aAddFromWizard, QStringLiteral("aAddFromWizard"), tr("Add From &Wizard"),
         tr("Add a mail server with the wizard"), QStringLiteral("tools-wizard"),
         &TdgMailServers::aAddFromWizardExecute);
    make(aAddManual, QStringLiteral("aAddManual"), tr("&Custom (Manual Entry)"),
         tr("Enter the server's settings yourself"), QStringLiteral("document-new"),
         &TdgMailServers::aAddManualExecute);
    make(aDelete, QStringLiteral("aDelete"), tr("De&lete"), tr("Delete the selected mail server"),
         QStringLiteral("edit-delete"), &TdgMailServers::aDeleteExecute);
    make(aRefresh, QStringLiteral("aRefresh"), tr("&Refresh"), tr("Read the servers again"),
         QStringLiteral("view-refresh"), &TdgMailServers::aRefreshExecute);
    make(aFirst, QStringLiteral("aFirst"), tr("First"), tr("First server"),
         QStringLiteral("go-first"), nullptr);
    make(aPrior, QStringLiteral("aPrior"), tr("Previous"), tr("Previous server"),
         QStringLiteral("go-previous"), nullptr);
    make(aNext, QStringLiteral("aNext"), tr("Next"), tr("Next server"), QStringLiteral("go-next"),
         nullptr);
    make(aLast, QStringLiteral("aLast"), tr("Last"), tr("Last server"), QStringLiteral("go-last"),
         nullptr);
    make(aSave, QStringLiteral("aSave"), tr("&Save"), tr("Save Changes"),
         QStringLiteral("document-save"), &TdgMailServers::aSaveExecute);
    make(aCancel, QStringLiteral("aCancel"), tr("Ca&ncel"), tr("Cancel any changes made"),
         QStringLiteral("edit-undo"), &TdgMailServers::aCancelExecute);
    make(aClose, QStringLiteral("aClose"), tr("Cl&ose"), tr("Close"),
         QStringLiteral("window-close"), &TdgMailServers::aCloseExecute);
    aSave->setKeys({QKeySequence::Save});
    aRefresh->setKeys({QKeySequence::Refresh});
    aFirst->setKeys({QKeySequence(Qt::CTRL | Qt::Key_Home)});
    aPrior->setKeys({QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    aNext->setKeys({QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    aLast->setKeys({QKeySequence(Qt::CTRL | Qt::Key_End)});
    // The row is posted before the cursor leaves it. If posting throws, the step is not taken and
    // the cursor stays on the row at fault.
    const auto move = [this](ui::Action* a, void (db::Dataset::*step)()) {
        connect(a, &QAction::triggered, this, [this, step] {
            guarded([this, step] {
                postPending();
                (client_.tMailServers().*step)();
            });
        });
    };
    move(aFirst, &db::Dataset::first);
    move(aPrior, &db::Dataset::prior);
    move(aNext, &db::Dataset::next);
    move(aLast, &db::Dataset::last);

    addMenu_ = new QMenu(this);
    addMenu_->setObjectName(QStringLiteral("mnuAdd"));
    addMenu_->addAction(aAddFromWizard);
    addMenu_->addAction(aAddManual);
    aAdd->setMenu(addMenu_);
    ToolBar1->addAction(aAdd);
    // The tool button exists only after addAction has put aAdd on the toolbar, so the popup mode
    // is set after it. A click then opens the menu at once, as aAdd has no handler of its own.
    if (auto* b = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(aAdd)))
        b->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addAction(aDelete);
    ToolBar1->addAction(aRefresh);
    ToolBar1->addSeparator();
    ToolBar1->addActions({aFirst, aPrior, aNext, aLast});
    // The moves are known by their arrows; their names are in the tool tips.
    for (ui::Action* a : {aFirst, aPrior, aNext, aLast})
        if (auto* b = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(a)))
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->addSeparator();
    ToolBar1->addActions({aSave, aCancel});
    ToolBar1->addSeparator();
    ToolBar1->addAction(aClose);
    // The drop-down's entries and the moves work from the keyboard while the window is active.
    for (ui::Action* a : {aAddFromWizard, aAddManual, aFirst, aPrior, aNext, aLast})
        addAction(a);
    updateActions();
}

// Finds an action by its object name, with case respected; an unknown name gives null, which the
// caller has to check.
ui::Action* TdgMailServers::Command(const QString& name) const
{
    for (ui::Action* a : {aAdd, aAddFromWizard, aAddManual, aDelete, aRefresh, aFirst, aPrior,
                          aNext, aLast, aSave, aCancel, aClose})
        if (a->objectName() == name)
            return a;
    return nullptr;
}

QComboBox* TdgMailServers::DefaultServerList() const
{
    return ui_->cbDefaultServer;
}

db::Table& TdgMailServers::Table() const
{
    return client_.tMailServers();
}

// The refresh follows RunGuarded, so a command that changes the dataset's state without a signal
// still leaves the right buttons enabled.
void TdgMailServers::guarded(const std::function<void()>& command)
{
    RunGuarded(prompt_, command);
    updateActions();
}

void TdgMailServers::showEvent(QShowEvent* event)
{
    // Only the first show loads the window, and before the base class handles the event, so the
    // data is in place when the window appears.
    if (!shown_) {
        shown_ = true;
        guarded([this] { FormShow(); });
    }
    TdlgBase::showEvent(event);
}

void TdgMailServers::FormShow()
{
    ui_->PageControl1->setCurrentWidget(ui_->tshtDetails);
    db::Table& t = client_.tMailServers();
    client_.OpenTable(t);
    // The default is read first: it leaves the cursor on the default row.
    const QString id = client_.DefaultMailServerID();
    loadDefaultList(id);
    showPassword();
    ui_->dbgServers->setFocus();
}

// Rebuilds the list of possible defaults. A null argument keeps the present choice, while FormShow
// passes the stored ID. If the wanted server is gone, nothing is selected: deleting the default
// among three servers leaves two and an index of -1, which FormCloseQuery then refuses.
void TdgMailServers::loadDefaultList(const QString& select)
{
    QComboBox* list = ui_->cbDefaultServer;
    // Must be read before clear(), which drops the current item and its ID.
    const QString keep = select.isNull() ? list->currentData().toString() : select;
    list->clear();
    // Read by a separate query, so the table's cursor does not move. A row still being edited is
    // not in the result, which is why posting comes first. The ID in the ordering keeps servers of
    // equal name in a fixed order.
    const db::Result rows = client_.AdministorSession().select(QStringLiteral(
        "SELECT \"ID\", \"DisplayName\" FROM \"MailServers\" ORDER BY \"DisplayName\", \"ID\""));
    for (const auto& row : rows.rows)
        list->addItem(row[1].toString(), row[0]);
    // Needed even when nothing matches: Qt selects the first item added to an empty combo box, and
    // -1 takes that selection back.
    list->setCurrentIndex(list->findData(keep));
    // Shows every name whole.
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void TdgMailServers::updateActions()
{
    const db::Table& t = client_.tMailServers();
    const bool editing = t.isEditing();
    // A row being inserted counts as present, so the details page is usable while the very first
    // server is entered.
    const bool any = t.isActive() && (!t.isEmpty() || t.state() == db::DatasetState::Insert);
    aSave->setEnabled(editing);
    aCancel->setEnabled(editing);
    aDelete->setEnabled(any);
    // With nothing but a new row in an empty table the moves stay off, though Delete is on and
    // drops that row.
    for (ui::Action* a : {aFirst, aPrior, aNext, aLast})
        a->setEnabled(any && !t.isEmpty());
    ui_->PageControl1->setEnabled(any);
}

// Puts the current row's password into the box in clear, or empties the box when there is no row.
// The hint is cleared first, so a message from an unreadable password does not linger on the next
// row.
void TdgMailServers::showPassword()
{
    QString text;
    ui_->edtPassword->setPlaceholderText(QString());
    const db::Table& t = client_.tMailServers();
    if (t.isActive() && (!t.isEmpty() || t.state() == db::DatasetState::Insert)) {
        // A password that cannot be decrypted must not stop the window from showing the row: the
        // box stays empty and its hint asks for a new entry.
        try {
            text = client_.PlainSecret(t.fieldByName(QStringLiteral("Password")));
        } catch (const std::exception&) {
            ui_->edtPassword->setPlaceholderText(
                tr("Stored under another table password setting: enter it again"));
        }
    }
    // Setting equal text would still move the cursor to the end. setText does not emit textEdited,
    // so filling the box does not come back as an edit.
    if (ui_->edtPassword->text() != text)
        ui_->edtPassword->setText(text);
}

void TdgMailServers::passwordEdited(const QString& text)
{
    // When the row cannot be put into edit, the typed text is replaced by the stored password, so
    // the box does not show a value that will not be saved.
    if (!dsrcServers_->edit()) {
        showPassword();
        return;
    }
    guarded([&] { client_.tMailServers().setValue(QStringLiteral("Password"), text); });
}

// Saves the row in edit, if there is one. An exception from post passes to the caller, so the
// command stops before its next step and the row stays as typed.
void TdgMailServers::postPending()
{
    // Comes before the isEditing test, because text still held in a control may be what puts the
    // table into edit.
    dsrcServers_->commitControls();
    db::Table& t = client_.tMailServers();
    if (t.isEditing()) {
        t.post();
        // A post can add a server or change a display name, so the list is read again; the null
        // string keeps the current choice.
        loadDefaultList(QString());
    }
}

// --- commands ----------------------------------------------------------------------------------

void TdgMailServers::aAddFromWizardExecute()
{
    // An open edit is posted first, as the refresh below reads the rows afresh.
    postPending();
    RunWizard();
    client_.tMailServers().refresh();
    loadDefaultList(QString());
    showPassword();
}

void TdgMailServers::aAddManualExecute()
{
    // Posting first keeps a half-edited row from being mixed up with the new one; if it fails, no
    // row is appended.
    postPending();
    ui_->PageControl1->setCurrentWidget(ui_->tshtDetails);
    client_.tMailServers().append();
    showPassword();
    ui_->dbeDisplayName->setFocus();
    // Any text already in the name is selected, so typing replaces it.
    ui_->dbeDisplayName->selectAll();
}

void TdgMailServers::aDeleteExecute()
{
    db::Table& t = client_.tMailServers();
    // Tested before isEmpty, which would otherwise end the command when the new row is the only
    // one. A row not yet posted is dropped without a question.
    if (t.state() == db::DatasetState::Insert) {
        t.cancel();
        showPassword();
        return;
    }
    if (t.isEmpty())
        return;
    if (!prompt_.confirm(tr("Delete the selected Mail Server ?")))
        return;
    // Edits are dropped only after the user has agreed; answering no leaves them open.
    if (t.isEditing())
        t.cancel();
    t.remove();
    loadDefaultList(QString());
    showPassword();
}

void TdgMailServers::aRefreshExecute()
{
    // Typed changes are saved, not discarded, by a refresh; aCancel is the command that throws
    // them away.
    postPending();
    client_.tMailServers().refresh();
    loadDefaultList(QString());
    showPassword();
}

void TdgMailServers::aSaveExecute()
{
    postPending();
}

void TdgMailServers::aCancelExecute()
{
    db::Table& t = client_.tMailServers();
    if (t.isEditing())
        t.cancel();
    // The bound controls follow the table, but the password box has to be put back by hand.
    showPassword();
}

// Saves the pending row and then the default, and returns whether the window may close. With no
// server the default is cleared, with one it is that server, and with two or more the user must
// have chosen.
bool TdgMailServers::FormCloseQuery()
{
    postPending();
    db::Table& t = client_.tMailServers();
    PostIfEditing(t, true);
    const int count = ui_->cbDefaultServer->count();
    if (count == 0) {
        client_.SetDefaultMailServerID(QString());
        return true;
    }
    // A single server is taken without looking at the selection, so it becomes the default even if
    // the list shows none.
    if (count == 1) {
        client_.SetDefaultMailServerID(ui_->cbDefaultServer->itemData(0).toString());
        return true;
    }
    if (ui_->cbDefaultServer->currentIndex() < 0) {
        // The edits are already posted at this point; only the closing and the writing of the
        // default are held back.
        prompt_.error(tr("You must select a default mail server"));
        ui_->cbDefaultServer->setFocus();
        return false;
    }
    client_.SetDefaultMailServerID(ui_->cbDefaultServer->currentData().toString());
    return true;
}

void TdgMailServers::aCloseExecute()
{
    // If posting throws, done() is not reached, so the window stays open with the row still in
    // edit.
    if (FormCloseQuery())
        done(QDialog::Accepted);
}

// Escape and the frame's close button close as Close does; a refused close keeps the window.
void TdgMailServers::reject()
{
    // Escape does not pass through an action, so the guard is added here. The base reject is not
    // called, as it would close the window without the checks.
    guarded([this] { aCloseExecute(); });
}
