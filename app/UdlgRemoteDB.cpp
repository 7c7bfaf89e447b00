// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UdlgRemoteDB.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/UNewDatabase.h"
#include "company/URunGuarded.h"
#include "company/UdmodClient.h"
#include "platform/core/Error.h"
#include "platform/db/Datasets.h"
#include "platform/shell/FileHelpers.h"
#include "platform/ui/Action.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Prompt.h"
#include "ui_UdlgRemoteDB.h"

namespace {

// Edits the table of remote connections through a list, bound controls and a toolbar, and can test
// a row or carry it to and from a connection file. Control starts at a toolbar action or button,
// passes through guarded(), which reports errors and refreshes the actions, and ends in a handler
// working on the table's current row. Commands that leave the row post pending edits first, and a
// failed post stops them there. The password edit is not bound to the data source, so
// showPassword() and passwordEdited() keep it and the row in step by hand.
const QString kIniFilter = QStringLiteral("IniFiles (*.INI *.ini)");
const QColor kProgressColour(0, 0, 200);
const QColor kFailureColour(200, 0, 0);

const QString kNoConnections = QStringLiteral("There are no connections to save");

// The instructions quote captions of this dialog, such as [Add], "Add From File" and [Test], so a
// caption changed in createActions() or on the form has to be changed here too.
const QString kEmailBody = QStringLiteral(
    "<html><head></head><body><p> Attached is a connection file for you to add a new connection "
    "to a remote database. You can install this connection as follows : </p> <p> - Download or "
    "save this file to your computer. (Do not open it). Take note of where you saved it.</p><p> - "
    "Start Zolvo on your computer. At the &quot;Select A Database To Open&quot; dialog, click on "
    "the &quot;Remote (Client/ Server)&quot; tab. </p> <p> - Next, click on the [Add/ Edit] "
    "button. This will display the &quot;Remote Database Connections&quot; dialog.</p> <p> - "
    "Click on the [Add] button followed by &quot;Add From File&quot;. Select the connection file "
    "that you downloaded earlier. This will add the new connection. </p> <p> - You may need to "
    "enter a Login Username and password if it is not filled in. Once done, click [Test] to test "
    "your connection. </p> </body></html>");

// Adds the extension only when the name has none: "shop" becomes "shop.INI", while "shop.cfg"
// stays as the user typed it.
QString withIniExtension(const QString& fileName)
{
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + QStringLiteral(".INI") : fileName;
}

} // namespace

TdlgRemoteDB::TdlgRemoteDB(TdmodClient& client, ui::Prompt& prompt, QWidget* parent)
    : TdlgBase(parent)
    , client_(client)
    , prompt_(prompt)
    , ui_(std::make_unique<Ui::TdlgRemoteDB>())
{
    setObjectName(QStringLiteral("dlgRemoteDB"));
    ui_->setupUi(Panel1);
    setWindowTitle(tr("Remote Database Connections"));
    setWindowIcon(ui::themeIcon(QStringLiteral("network-server")));
    // Exit on the toolbar and the close button end the editor; it has no OK or Cancel.
    pnlBase->hide();

    OpenFileDialog = [this](const QString& caption) {
        return QFileDialog::getOpenFileName(this, caption, QString(), kIniFilter);
    };
    SaveFileDialog = [this](const QString& caption, const QString& proposed) {
        return QFileDialog::getSaveFileName(this, caption, proposed, kIniFilter);
    };
    // The three functions set here are defaults that a caller can replace after construction.
    // SendEmail and EmailFolder get none, so the owner has to supply them before Email can be
    // used.
    TestConnection = [](const TDbase& c) { TestRemoteConnection(c); };

    db::Table& t = client_.tRemoteDatabases();
    client_.OpenTable(t);
    const std::pair<const char*, const char*> labels[] = {{"ServerName", "Friendly Server Name"},
                                                          {"IPAddress", "IP Address"},
                                                          {"Port", "Port"},
                                                          {"UserName", "Login Username"},
                                                          {"Password", "Login Password"},
                                                          {"DesktopType", "Server is Located"},
                                                          {"DatabaseName", "Database Name"},
                                                          {"DatabaseDescription", "Display Name"},
                                                          {"Timeout", "Timeout"},
                                                          {"EnablePing", "Enable Pinging"},
                                                          {"PingInterval", "Ping Interval"},
                                                          {"Compression", "Compression"}};
    for (const auto& [field, label] : labels)
        t.fieldByName(QLatin1String(field)).setLabel(tr(label));

    // One data source links the table to the list and the bound controls, and its signals drive
    // the parts that are not bound: the password edit, the test result and the actions.
    dsrcRemote_ = new ui::DataSource(this);
    dsrcRemote_->setPrompt(&prompt_);
    dsrcRemote_->setDataset(&t);

    ui_->dbgConnections->setDataSource(dsrcRemote_);
    ui_->dbgConnections->setReadOnly(true);
    ui_->dbgConnections->setRowSelect(true);
    // The new row is typed into on the pages beside the list, not in it.
    ui_->dbgConnections->setCancelOnExit(false);
    ui_->dbgConnections->verticalHeader()->hide();
    ui_->dbgConnections->setColumnFields({QStringLiteral("DatabaseDescription")});
    ui_->dbgConnections->setColumnTitle(QStringLiteral("DatabaseDescription"), tr("Display Name"));

    // A generic lambda, since the controls are of different classes that merely share these two
    // setters.
    const auto bind = [this](auto* control, const char* field) {
        control->setDataSource(dsrcRemote_);
        control->setDataField(QLatin1String(field));
    };
    bind(ui_->dbeServerName, "ServerName");
    bind(ui_->dbeIPAddress, "IPAddress");
    bind(ui_->dbsPort, "Port");
    bind(ui_->dbeUserName, "UserName");
    // Each choice pairs a caption with the number kept in DesktopType, 0 or 10, so neither the
    // order nor the wording of the captions affects stored rows.
    ui_->dbcbDesktopType->setItems(
        {{tr("Within My Local Area Network (LAN)"), 0}, {tr("Across The Internet (WAN)"), 10}});
    bind(ui_->dbcbDesktopType, "DesktopType");
    bind(ui_->dbeDatabaseName, "DatabaseName");
    bind(ui_->dbeDatabaseDescription, "DatabaseDescription");
    bind(ui_->dbsTimeout, "Timeout");
    bind(ui_->dbchkEnablePing, "EnablePing");
    bind(ui_->dbsPingInterval, "PingInterval");
    bind(ui_->dbsCompression, "Compression");
    // The stored password is encrypted: the edit shows and takes it in clear.
    connect(ui_->edtPassword, &QLineEdit::textEdited, this,
            [this](const QString& text) { passwordEdited(text); });

    connect(dsrcRemote_, &ui::DataSource::stateChanged, this, [this] {
        // A new row is another connection: the last test said nothing about it.
        if (client_.tRemoteDatabases().state() == db::DatasetState::Insert)
            setTestResult(QString(), kProgressColour);
        updateActions();
    });
    // Moving to another row makes the test result stale and leaves the password of the previous
    // row in the unbound edit, so both are renewed here.
    connect(dsrcRemote_, &ui::DataSource::scrolled, this, [this] {
        setTestResult(QString(), kProgressColour);
        showPassword();
        updateActions();
    });
    // Only a change that names no single field reloads the password; a change to one named field
    // leaves that edit alone.
    connect(dsrcRemote_, &ui::DataSource::dataChanged, this, [this](const db::Field* field) {
        if (!field)
            showPassword();
        updateActions();
    });
    ui_->btnTest->setIcon(ui::themeIcon(QStringLiteral("network-transmit-receive")));
    connect(ui_->btnTest, &QPushButton::clicked, this,
            [this] { guarded([this] { btnTestClick(); }); });

    // The handlers connected above call updateActions(), which uses the action pointers unchecked,
    // so the actions must exist before the table signals its next change.
    createActions();
    resize(900, 520);
}

// The table belongs to the client module and is still used here, so the client must outlive the
// dialog.
TdlgRemoteDB::~TdlgRemoteDB()
{
    // A row left in edit by a failed post is not kept when the editor goes.
    db::Table& t = client_.tRemoteDatabases();
    if (t.isEditing())
        t.cancel();
}

void TdlgRemoteDB::createActions()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Index 0 puts the toolbar above everything else in the dialog. The cast is unchecked and
    // relies on the base dialog having a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, ToolBar1);

    // Creates one action and routes its trigger through guarded(), so a handler may simply throw
    // to stop and have its message shown. The object name is "a" plus the plain caption without
    // spaces, and Command() finds the action by it: "Sa&ve As" gives "aSaveAs", although the
    // member is called aSaveAsFile.
    const auto make = [this](ui::Action*& action, const QString& caption, const QString& hint,
                             const QString& icon, void (TdlgRemoteDB::*handler)()) {
        action = new ui::Action(caption, hint, this);
        action->setThemeIcon(icon);
        action->setObjectName(QStringLiteral("a") +
                              ui::Action::plainCaption(caption).remove(QLatin1Char(' ')));
        connect(action, &QAction::triggered, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    make(aAddRemoteConnection, tr("Add &Remote Connection"),
         tr("Add a new connection to a remote database server"), QStringLiteral("network-server"),
         &TdlgRemoteDB::aAddRemoteConnectionExecute);
    make(aAddFromFile, tr("Add From &File"), tr("Add a remote connection from a connection file"),
         QStringLiteral("document-open"), &TdlgRemoteDB::aAddFromFileExecute);
    // Runs the same handler as Add Remote Connection, so a plain click on the toolbar button
    // starts an empty row without opening the menu.
    make(aAdd, tr("&Add"), tr("Add a new connection to a remote database server"),
         QStringLiteral("list-add"), &TdlgRemoteDB::aAddRemoteConnectionExecute);
    make(aDelete, tr("&Delete"), tr("Delete the selected connection"),
         QStringLiteral("edit-delete"), &TdlgRemoteDB::aDeleteExecute);
    make(aSave, tr("&Save"), tr("Save Changes"), QStringLiteral("document-save"),
         &TdlgRemoteDB::aSaveExecute);
    aSave->setKeys({QKeySequence::Save});
    // The New key is given to this action and not to aAdd as well, because Qt treats a key shared
    // by two active actions as ambiguous and triggers neither.
    aAddRemoteConnection->setKeys({QKeySequence::New});
    aAddFromFile->setKeys({QKeySequence::Open});
    make(aSaveAsFile, tr("Sa&ve As"),
         tr("Save the current connection settings to a connection file that can be opened on "
            "another computer"),
         QStringLiteral("document-save-as"), &TdlgRemoteDB::aSaveAsFileExecute);
    make(aCancel, tr("&Cancel"), tr("Cancel any changes made"), QStringLiteral("edit-undo"),
         &TdlgRemoteDB::aCancelExecute);
    make(aEmail, tr("E&mail"), tr("Email connection file to another computer"),
         QStringLiteral("mail-send"), &TdlgRemoteDB::aEmailExecute);
    make(aExit, tr("E&xit"), tr("Exit"), QStringLiteral("application-exit"),
         &TdlgRemoteDB::ExitClick);

    auto* addMenu = new QMenu(this);
    addMenu->addAction(aAddRemoteConnection);
    addMenu->addAction(aAddFromFile);
    aAdd->setMenu(addMenu);
    ToolBar1->addAction(aAdd);
    // The toolbar creates the button itself, so it has to be fetched back to set its popup mode.
    // MenuButtonPopup splits it: the main part triggers aAdd and the arrow opens the menu.
    btnAdd_ = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(aAdd));
    if (btnAdd_)
        btnAdd_->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar1->addAction(aDelete);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aSave);
    ToolBar1->addAction(aSaveAsFile);
    ToolBar1->addAction(aCancel);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aEmail);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aExit);
    // The drop-down's own entries work from the keyboard too, while the editor is active.
    for (ui::Action* a : {aAddRemoteConnection, aAddFromFile})
        addAction(a);
    updateActions();
}

// Finds an action by the object name given in createActions(); an unknown name gives null, which
// the caller has to check.
ui::Action* TdlgRemoteDB::Command(const QString& name) const
{
    for (ui::Action* a : {aAdd, aAddRemoteConnection, aAddFromFile, aDelete, aSave, aSaveAsFile,
                          aCancel, aEmail, aExit})
        if (a->objectName() == name)
            return a;
    return nullptr;
}

db::Table& TdlgRemoteDB::Table() const
{
    return client_.tRemoteDatabases();
}

// Runs a command with its errors reported through the prompt. The actions are refreshed after a
// failure too, because a command can stop halfway, for instance with a new row still waiting to be
// posted.
void TdlgRemoteDB::guarded(const std::function<void()>& command)
{
    RunGuarded(prompt_, command);
    updateActions();
}

void TdlgRemoteDB::showEvent(QShowEvent* event)
{
    // Qt sends a show event each time the dialog reappears, also after being minimized. The flag
    // limits the setup to the first one, so the user's page, focus and test result survive later
    // ones.
    if (!shown_) {
        shown_ = true;
        guarded([this] { FormShow(); });
    }
    TdlgBase::showEvent(event);
}

void TdlgRemoteDB::FormShow()
{
    ui_->PageControl1->setCurrentWidget(ui_->tshtServer);
    setTestResult(QString(), kProgressColour);
    showPassword();
    updateActions();
    ui_->dbgConnections->setFocus();
}

// A row being inserted counts as a connection even when the table holds no posted row yet;
// otherwise the pages would stay disabled while the first connection is typed in.
bool TdlgRemoteDB::hasConnection() const
{
    const db::Table& t = client_.tRemoteDatabases();
    return t.isActive() && (!t.isEmpty() || t.state() == db::DatasetState::Insert);
}

// Save and Cancel need a row in edit, Delete and the pages need a row at all. Save As and Email
// stay enabled without one, as their handlers check for it and answer with a message.
void TdlgRemoteDB::updateActions()
{
    const bool editing = client_.tRemoteDatabases().isEditing();
    const bool any = hasConnection();
    aSave->setEnabled(editing);
    aCancel->setEnabled(editing);
    aDelete->setEnabled(any);
    ui_->PageControl1->setEnabled(any);
    ui_->edtPassword->setEnabled(any);
}

void TdlgRemoteDB::showPassword()
{
    QString text;
    // Cleared first, so that the hint about an unreadable password does not stay on when the next
    // row has a readable one.
    ui_->edtPassword->setPlaceholderText(QString());
    const db::Table& t = client_.tRemoteDatabases();
    if (hasConnection()) {
        // An unreadable password must not stop the rest of the row from being shown, so the error
        // becomes a hint in the empty edit instead of leaving this method.
        try {
            text = client_.PlainSecret(t.fieldByName(QStringLiteral("Password")));
        } catch (const std::exception&) {
            ui_->edtPassword->setPlaceholderText(
                tr("Stored under another table password setting: enter it again"));
        }
    }
    // setText() moves the cursor to the end and drops the selection and undo history, so it is
    // skipped when the text is already right.
    if (ui_->edtPassword->text() != text)
        ui_->edtPassword->setText(text);
}

void TdlgRemoteDB::passwordEdited(const QString& text)
{
    // The row has to be in edit before a value is set. If that is refused, the stored password is
    // shown again, so the edit does not display text that the row never received.
    if (!dsrcRemote_->edit()) {
        showPassword();
        return;
    }
    guarded([&] { client_.tRemoteDatabases().setValue(QStringLiteral("Password"), text); });
}

void TdlgRemoteDB::setTestResult(const QString& text, const QColor& colour)
{
    QPalette p = ui_->lblTestResult->palette();
    p.setColor(QPalette::WindowText, colour);
    ui_->lblTestResult->setPalette(p);
    ui_->lblTestResult->setText(text);
}

QString TdlgRemoteDB::TestResult() const
{
    return ui_->lblTestResult->text();
}

// Posts whatever is pending, or does nothing when the row is not in edit. A failed post throws,
// which keeps callers from appending a row, writing a file or closing the dialog on top of unsaved
// edits.
void TdlgRemoteDB::postPending()
{
    // A click on a toolbar button does not take the focus, so the last control may still hold text
    // the row has not received. Handing it over can also put the row in edit, hence the order of
    // these steps.
    dsrcRemote_->commitControls();
    db::Table& t = client_.tRemoteDatabases();
    if (t.isEditing())
        t.post();
}

// --- commands ----------------------------------------------------------------------------------

void TdlgRemoteDB::aAddRemoteConnectionExecute()
{
    ui_->PageControl1->setCurrentWidget(ui_->tshtServer);
    // Must come before append(): if the old row cannot be posted, it stays current with its edits
    // and no new row is started.
    postPending();
    client_.tRemoteDatabases().append();
    // In an empty table the pages were disabled until now, and Qt ignores setFocus() on a disabled
    // control, so they are enabled before the focus moves.
    updateActions();
    ui_->dbeServerName->setFocus();
    ui_->dbeServerName->selectAll();
}

void TdlgRemoteDB::aAddFromFileExecute()
{
    const QString fileName = OpenFileDialog(tr("Add From File"));
    if (fileName.isEmpty())
        return;
    // Read before anything in the table changes: an error here leaves the current row and its
    // pending edits as they were.
    const TConnectionFileContents file = ReadConnectionFile(fileName, client_);
    const TConnectionFileValues& v = file.Values;
    postPending();
    db::Table& t = client_.tRemoteDatabases();
    t.append();
    t.setValue(QStringLiteral("ServerName"), v.ServerName);
    t.setValue(QStringLiteral("IPAddress"), v.HostAddress);
    t.setValue(QStringLiteral("Port"), v.Port);
    t.setValue(QStringLiteral("DesktopType"), v.ServerLocated);
    t.setValue(QStringLiteral("DatabaseName"), v.DatabaseName);
    // After the two names, whose change describes the connection anew.
    t.setValue(QStringLiteral("DatabaseDescription"), v.ConnectionName);
    t.setValue(QStringLiteral("Timeout"), v.Timeout);
    t.setValue(QStringLiteral("EnablePing"), v.EnablePinging);
    t.setValue(QStringLiteral("PingInterval"), v.PingInterval);
    t.setValue(QStringLiteral("Compression"), v.Compression);
    t.setValue(QStringLiteral("UserName"), v.UserName);
    t.setValue(QStringLiteral("Password"), v.Password);
    // If this fails, the new row stays in insert with the values from the file, to be corrected
    // and saved or dropped with Cancel.
    t.post();
    showPassword();
    // Both warnings come after the post, so the connection is already stored when the user reads
    // what still needs attention.
    if (!file.Replaced.isEmpty())
        prompt_.warning(tr("These values of the connection file were not valid and were replaced "
                           "by their defaults: %1. Check them before you connect.")
                            .arg(file.Replaced.join(QStringLiteral(", "))));
    if (file.PasswordUnreadable)
        prompt_.warning(tr("The login password in the connection file was written by an "
                           "installation with another table password setting and cannot be read "
                           "here. Enter the Login Password, then click [Test]."));
}

// Handles three cases: with no row it does nothing, a new unposted row is dropped without a
// question since nothing is stored yet, and a stored row is removed after the user confirms.
void TdlgRemoteDB::aDeleteExecute()
{
    db::Table& t = client_.tRemoteDatabases();
    if (!hasConnection())
        return;
    if (t.state() == db::DatasetState::Insert) {
        t.cancel();
        return;
    }
    const QString name = t.value(QStringLiteral("DatabaseDescription")).toString();
    if (!prompt_.confirm(tr("This will delete the connection \"%1\". It does NOT delete the "
                            "database on the server. Do you wish to continue ?")
                             .arg(name)))
        return;
    // Pending edits are dropped, not posted, because a row with values that cannot be posted could
    // otherwise not be deleted. This waits for the confirmation, so answering No keeps them.
    if (t.isEditing())
        t.cancel();
    t.remove();
    showPassword();
}

void TdlgRemoteDB::aSaveExecute()
{
    postPending();
}

void TdlgRemoteDB::aCancelExecute()
{
    db::Table& t = client_.tRemoteDatabases();
    if (t.isEditing())
        t.cancel();
    // Cancelling restores the row, but the unbound password edit has to be reloaded separately.
    showPassword();
}

void TdlgRemoteDB::askCredentials(bool& includeUserName, bool& includePassword)
{
    // The two answers are independent, so a file can carry the user name without the password or
    // the reverse.
    includeUserName = prompt_.confirm(tr("Do you want to save the login Username as well"));
    includePassword = prompt_.confirm(tr("Do you want to save the login Password as well"));
}

QString TdlgRemoteDB::ConnectionFileName() const
{
    const QString name = shell::MakeSafeFileName(
        client_.tRemoteDatabases().value(QStringLiteral("DatabaseDescription")).toString());
    // Trimming only tests whether anything is left, so a name of nothing but spaces counts as
    // none; a real name is used untrimmed.
    return (name.trimmed().isEmpty() ? QStringLiteral("ConnectionFile") : name) +
           QStringLiteral(".INI");
}

void TdlgRemoteDB::aSaveAsFileExecute()
{
    // Save is enabled only while the row is in edit. Saving first means that the file matches the
    // stored row, and that a row which cannot be posted is not exported.
    if (aSave->isEnabled())
        aSaveExecute();
    if (!hasConnection())
        throw core::Error(kNoConnections);
    // The file is chosen before the questions about credentials, so cancelling here ends the
    // command without asking them.
    const QString chosen = SaveFileDialog(tr("Save As"), ConnectionFileName());
    if (chosen.isEmpty())
        return;
    bool userName = false;
    bool password = false;
    askCredentials(userName, password);
    WriteConnectionFile(withIniExtension(chosen), userName, password);
}

void TdlgRemoteDB::aEmailExecute()
{
    if (!hasConnection())
        throw core::Error(kNoConnections);
    // Nothing is written while there is no way to send it.
    if (!SendEmail)
        throw core::Error(tr("The send dialog is not available yet"));
    // Posted before the folder and file are made, so a row that cannot be saved leaves nothing on
    // disk.
    postPending();
    QDir().mkpath(EmailFolder);
    const QString fileName = QDir(EmailFolder).filePath(ConnectionFileName());
    bool userName = false;
    bool password = false;
    askCredentials(userName, password);
    WriteConnectionFile(fileName, userName, password);
    // The send dialog sends at once; the copy does not outlive it.
    const auto removeCopy = qScopeGuard([&] { QFile::remove(fileName); });
    TEmailProperties email;
    email.Subject = QStringLiteral("Connection File");
    email.Attachments = fileName;
    email.Body = kEmailBody;
    // The attachment is deleted as soon as this method ends, whether the call returns or throws,
    // so SendEmail must have finished with the file by the time it returns.
    SendEmail(email);
}

// Copies the current row into a plain structure that the connection file and the test both start
// from. With the password wanted it throws when that cannot be decrypted; without it the Password
// member keeps its initial value.
TConnectionFileValues TdlgRemoteDB::CurrentValues(bool withPassword) const
{
    const db::Table& t = client_.tRemoteDatabases();
    const auto text = [&t](const char* name) { return t.value(QLatin1String(name)).toString(); };
    const auto number = [&t](const char* name) { return t.value(QLatin1String(name)).toInt(); };
    TConnectionFileValues v;
    v.ConnectionName = text("DatabaseDescription");
    v.ServerName = text("ServerName");
    v.HostAddress = text("IPAddress");
    v.Port = number("Port");
    v.ServerLocated = number("DesktopType");
    v.DatabaseName = text("DatabaseName");
    v.Timeout = number("Timeout");
    v.EnablePinging = t.value(QStringLiteral("EnablePing")).toBool();
    v.PingInterval = number("PingInterval");
    v.Compression = number("Compression");
    v.UserName = text("UserName");
    // A password stored under another table password setting stops only what needs it.
    if (withPassword)
        v.Password = client_.PlainSecret(t.fieldByName(QStringLiteral("Password")));
    return v;
}

// The row's password is decrypted only when it is to be included. The leading :: in the call
// selects the free function, since the plain name would find this three-argument member instead.
void TdlgRemoteDB::WriteConnectionFile(const QString& fileName, bool includeUserName,
                                       bool includePassword)
{
    ::WriteConnectionFile(fileName, CurrentValues(includePassword), includeUserName,
                          includePassword, client_);
}

TDbase TdlgRemoteDB::TestedConnection() const
{
    // Takes the password as well, so one that cannot be read ends the test here, before any
    // attempt to connect.
    const TConnectionFileValues v = CurrentValues();
    TDbase c;
    c.IsRemote = true;
    // The database name and the host address each fill two members of the connection, and each
    // pair has to stay equal.
    c.Name = v.DatabaseName;
    c.HostAddress = v.HostAddress;
    c.ServerIPAddress = v.HostAddress;
    c.Port = v.Port;
    c.RemoteUserName = v.UserName;
    c.RemotePassword = v.Password;
    c.RemoteDatabase = v.DatabaseName;
    // The connection's own time-out, so that a server that does not answer is given up as the
    // connection itself would be.
    c.Timeout = v.Timeout;
    return c;
}

void TdlgRemoteDB::btnTestClick()
{
    // Typed values are handed to the row but not posted, so a connection can be tried before it is
    // saved.
    dsrcRemote_->commitControls();
    const TDbase c = TestedConnection();
    setTestResult(tr("Connecting, please wait ..."), kProgressColour);
    // The test holds up the event loop, so the message is painted now. User input is left out, so
    // that a second click or a close cannot run in the middle of this handler.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        TestConnection(c);
    } catch (...) {
        setTestResult(QStringLiteral("Failed to connect to \"%1\" on \"%2\"")
                          .arg(c.RemoteDatabase, c.HostAddress),
                      kFailureColour);
        // The label only says which connection failed; passing the error on lets guarded() report
        // the reason.
        throw;
    }
    // Both names are filled in by one arg() call, so a "%2" inside the database name is shown as
    // it is and not replaced by the host.
    setTestResult(QStringLiteral("Successfully connected to \"%1\" on \"%2\"")
                      .arg(c.RemoteDatabase, c.HostAddress),
                  kProgressColour);
}

void TdlgRemoteDB::ExitClick()
{
    // A failed post throws, so the dialog does not close over unsaved edits.
    postPending();
    // done() is called directly because reject() leads back to this method.
    done(QDialog::Accepted);
}

// Escape and the close button end the editor as Exit does; a pending edit that cannot be
// posted keeps it open with the error.
void TdlgRemoteDB::reject()
{
    // The result is Accepted on this path too, so a caller cannot tell Escape from Exit by it.
    guarded([this] { ExitClick(); });
}
