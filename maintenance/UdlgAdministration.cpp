// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "maintenance/UdlgAdministration.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>

#include "company/UCredentials.h"
#include "company/UdmodClient.h"
#include "platform/core/Error.h"
#include "platform/db/Datasets.h"
#include "platform/db/EngineError.h"
#include "platform/db/Session.h"
#include "platform/ui/Prompt.h"
#include "ui_UdlgAdministration.h"

namespace {

const QString kEditingUsers =
    QStringLiteral("You are editing users. You must save or cancel changes");
const QString kNotAvailable = QStringLiteral("Not available in this installation");
// QSettings reads the part before the slash as the ini section and the rest as the key, so this
// one string addresses a single value in the administration ini file.
const QString kIniSection = QStringLiteral("SMTPServer/ActiveSMTPServerID");
// The item data role that carries a connection's ID next to the name the list shows.
constexpr int kIdRole = Qt::UserRole;

// Switches a group of fields between typing and display: editable with a pale background when on,
// read-only with the style sheet removed when off.
void highlight(const std::initializer_list<QLineEdit*>& edits, bool on)
{
    for (QLineEdit* e : edits) {
        e->setReadOnly(!on);
        e->setStyleSheet(on ? QStringLiteral("background-color: #fffbe0") : QString());
    }
}

} // namespace

// Builds the panel and connects the buttons, but reads no rows: the lists are filled by FormShow
// at the first showing. A command left empty in `commands` means its button is disabled here,
// which is why the handlers can call most commands without testing them first.
TdlgAdministration::TdlgAdministration(TdmodClient& client, ui::Prompt& prompt,
                                       QString adminIniFile, bool showUsers,
                                       TAdministrationCommands commands, QWidget* parent)
    : TdlgBase(parent)
    , ui(std::make_unique<Ui::TdlgAdministration>())
    , client_(client)
    , prompt_(prompt)
    , adminIniFile_(std::move(adminIniFile))
    , showUsers_(showUsers)
    , commands_(std::move(commands))
{
    setObjectName(QStringLiteral("dlgAdministration"));
    ui->setupUi(Panel1);
    btnHelp->hide();
    // Created in code on the button panel inherited from the base dialog, whose layout has to be a
    // QHBoxLayout for the cast below; position 0 puts it before the other buttons.
    btnLogOff = new QPushButton(tr("Close and Lo&g Off"), pnlBase);
    btnLogOff->setObjectName(QStringLiteral("btnLogOff"));
    btnLogOff->setToolTip(tr("Log-off. You will be asked for credentials again to come back to "
                             "the Administrator"));
    static_cast<QHBoxLayout*>(pnlBase->layout())->insertWidget(0, btnLogOff);
    btnLogOff->setVisible(showUsers_);
    connect(btnLogOff, &QPushButton::clicked, this, [this] { btnLogOffClick(); });
    if (!showUsers_)
        ui->tabPages->removeTab(ui->tabPages->indexOf(ui->tabUsers));

    // Wraps a member handler for use as a slot. An exception must not travel through Qt's signal
    // delivery, so it ends here as an error prompt. Whatever the handler had not yet changed stays
    // as it was: a failed connection UPDATE, for instance, leaves the fields open for another try.
    const auto guarded = [this](void (TdlgAdministration::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const std::exception& e) {
                prompt_.error(core::userMessage(e));
            }
        };
    };
    connect(ui->btnAddUser, &QPushButton::clicked, this,
            guarded(&TdlgAdministration::btnAddUserClick));
    connect(ui->btnEditUser, &QPushButton::clicked, this,
            guarded(&TdlgAdministration::btnEditUserClick));
    connect(ui->btnDeleteUser, &QPushButton::clicked, this,
            guarded(&TdlgAdministration::btnDeleteUserClick));
    connect(ui->btnEditConnection, &QPushButton::clicked, this,
            guarded(&TdlgAdministration::btnEditConnectionClick));
    connect(ui->btnDeleteConnection, &QPushButton::clicked, this,
            guarded(&TdlgAdministration::btnDeleteConnectionClick));
    connect(ui->btnChange, &QPushButton::clicked, this,
            guarded(&TdlgAdministration::btnChangeClick));
    connect(ui->btnOpenFolder, &QPushButton::clicked, this,
            guarded(&TdlgAdministration::btnOpenFolderClick));
    connect(ui->btnVerifyInventory, &QPushButton::clicked, this,
            guarded(&TdlgAdministration::btnVerifyInventoryClick));
    // An empty std::function throws when called, so the button is usable only if the command was
    // supplied. btnVerifyInventoryClick relies on this and tests only whether a database is open.
    ui->btnVerifyInventory->setEnabled(bool(commands_.VerifyInventory));
    if (!commands_.VerifyInventory)
        ui->btnVerifyInventory->setToolTip(kNotAvailable);
    ui->btnOpenFolder->setEnabled(bool(commands_.ExploreFolder));
    connect(ui->lstUsers, &QListWidget::currentRowChanged, this, [this] { showUser(); });
    connect(ui->lstConnections, &QListWidget::currentRowChanged, this,
            [this] { showConnection(); });
    // Fires after the page has already changed, so usersGuard has to turn back to the users page
    // instead of preventing the move.
    connect(ui->tabPages, &QTabWidget::currentChanged, this, [this] { usersGuard(); });

    // Commands of other windows: run, then show what they changed.
    wire(ui->btnNewDatabase, [this] {
        // This may add connections, hence the list is read again afterwards. If the command
        // throws, the refresh is skipped and wire() shows the error.
        commands_.NewDatabase();
        refreshConnections();
    });
    wire(ui->btnAddConnection, [this] {
        commands_.AddConnection();
        refreshConnections();
    });
    wire(ui->btnRemoteAddEdit, [this] {
        commands_.RemoteConnections();
        refreshRemote();
    });
    wire(ui->btnBackup, [this] { commands_.Backup(); });
    wire(ui->btnRestore, [this] {
        commands_.Restore();
        refreshConnections();
    });
    wire(ui->btnPackRepair, [this] { commands_.PackRepair(); });
    wire(ui->btnEditMailServers, [this] {
        commands_.MailServers();
        refreshMailServers(commands_.DefaultMailServerID ? commands_.DefaultMailServerID()
                                                         : QString());
    });
    wire(ui->btnAddMailServer, [this] {
        commands_.AddMailServer();
        refreshMailServers(commands_.DefaultMailServerID ? commands_.DefaultMailServerID()
                                                         : QString());
    });
    wire(ui->btnPaypalSettings, [this] { commands_.PaypalSettings(); });
    wire(ui->btnUpgradeWizard, [this] { commands_.UpgradeImport(); });
    // The buttons whose command this installation has no window for yet.
    const std::pair<QPushButton*, bool> available[] = {
        {ui->btnNewDatabase, bool(commands_.NewDatabase)},
        {ui->btnAddConnection, bool(commands_.AddConnection)},
        {ui->btnRemoteAddEdit, bool(commands_.RemoteConnections)},
        {ui->btnBackup, bool(commands_.Backup)},
        {ui->btnRestore, bool(commands_.Restore)},
        {ui->btnPackRepair, bool(commands_.PackRepair)},
        {ui->btnEditMailServers, bool(commands_.MailServers)},
        {ui->btnAddMailServer, bool(commands_.AddMailServer)},
        {ui->btnPaypalSettings, bool(commands_.PaypalSettings)},
        {ui->btnUpgradeWizard, bool(commands_.UpgradeImport)},
    };
    // Disables the buttons wired above whose command is empty. For the new database and add
    // connection buttons, setConnectionEditing must repeat the test each time it enables them, or
    // an edit followed by Cancel would bring a dead button to life.
    for (const auto& [button, there] : available)
        if (!there) {
            button->setEnabled(false);
            button->setToolTip(kNotAvailable);
        }

    for (QPushButton* b : {ui->btnBackup, ui->btnRestore, ui->btnPackRepair, ui->btnVerifyInventory,
                           ui->btnUpgradeWizard}) {
        b->setMinimumWidth(200);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Both lists are still empty here, so these two calls only set captions, visibility and
    // read-only state and blank the fields; no query is run.
    setUsersEditing(false);
    setConnectionEditing(false);
}

TdlgAdministration::~TdlgAdministration() = default;

// The counterpart of `guarded` for commands given as function objects: runs the command on a click
// and shows an exception as an error prompt.
void TdlgAdministration::wire(QPushButton* button, const std::function<void()>& command)
{
    // The command is captured by value. The parameter refers to a temporary made from the caller's
    // lambda, which is gone long before the first click.
    connect(button, &QPushButton::clicked, this, [this, command] {
        try {
            command();
        } catch (const std::exception& e) {
            prompt_.error(core::userMessage(e));
        }
    });
}

// A dialog gets a show event each time it becomes visible again, so shown_ limits the loading to
// the first one. Running FormShow again would end a user edit in progress and drop what was typed.
void TdlgAdministration::showEvent(QShowEvent* event)
{
    TdlgBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Counts in the table and not in the list widget, so the answer holds even if the list has not
// been filled. FormShow uses it for the opening warning and done() for the question on closing.
int TdlgAdministration::userCount() const
{
    return client_.AdministorSession()
        .selectValue(QStringLiteral("SELECT count(*) FROM \"AUsers\""))
        .toInt();
}

// Loads every page once. When the users page was removed, neither the user list nor the user count
// is read, and the dialog opens on the databases page.
void TdlgAdministration::FormShow()
{
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" Administration"));
    setUsersEditing(false);
    if (showUsers_) {
        refreshUsers();
        if (userCount() == 0)
            prompt_.warning(
                QStringLiteral("It is STRONGLY recommended that you add your user account here. "
                               "This will prevent un-authorised users from accessing the database "
                               "files"));
        ui->tabPages->setCurrentWidget(ui->tabUsers);
    } else {
        ui->tabPages->setCurrentWidget(ui->tabDatabases);
    }
    ui->tabDatabaseKinds->setCurrentWidget(ui->tabLocal);
    refreshConnections();
    refreshRemote();
    // The server chosen here before wins over the computer's default.
    QString server = storedMailServer();
    if (server.isEmpty() && commands_.DefaultMailServerID)
        server = commands_.DefaultMailServerID();
    refreshMailServers(server);
}

// --- users -------------------------------------------------------------------------------------

void TdlgAdministration::refreshUsers(const QString& select)
{
    // Chooses the name to select after the reload: the one asked for, else the one selected now.
    // After a rename from ann to bob, saveUser passes bob and the selection follows. After a
    // delete the kept name is no longer found, and the first row is taken.
    const QString keep = select.isEmpty() && ui->lstUsers->currentItem()
                             ? ui->lstUsers->currentItem()->text()
                             : select;
    // Clearing and refilling would emit currentRowChanged and run showUser, with its query, for
    // passing selections. Signals stay blocked until the method ends, and showUser is called once
    // by hand.
    const QSignalBlocker block(ui->lstUsers);
    ui->lstUsers->clear();
    const db::Result r = client_.AdministorSession().select(
        QStringLiteral("SELECT \"UserName\" FROM \"AUsers\" ORDER BY \"UserName\""));
    for (std::size_t i = 0; i < r.size(); ++i)
        ui->lstUsers->addItem(r.value(i, QStringLiteral("UserName")).toString());
    const auto found = ui->lstUsers->findItems(keep, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ui->lstUsers->setCurrentRow(found.isEmpty() ? 0 : ui->lstUsers->row(found.first()));
    showUser();
}

// Copies the selected user into the fields. The password field is left empty, as the table holds
// only a hash. With nothing selected the fields are blanked without a query.
void TdlgAdministration::showUser()
{
    // During an edit the fields hold unsaved typing, which a reload must not overwrite. Callers
    // that want the stored values shown have to clear editingUsers_ first.
    if (editingUsers_)
        return;
    QListWidgetItem* current = ui->lstUsers->currentItem();
    ui->edtUserName->setText(current ? current->text() : QString());
    ui->edtPassword->clear();
    QString description;
    if (current)
        description = client_.AdministorSession()
                          .selectValue(QStringLiteral("SELECT \"Description\" FROM \"AUsers\" "
                                                      "WHERE \"UserName\" = ?"),
                                       {current->text()})
                          .toString();
    ui->edtDescription->setText(description);
}

// The one switch between viewing and editing a user. While on, the Edit button acts as Save and
// the Delete button as Cancel, and both click handlers choose their meaning by editingUsers_.
// Switching off puts the stored values back, which is how Cancel discards changes.
void TdlgAdministration::setUsersEditing(bool on, bool adding)
{
    // Set before anything else because showUser, called at the end when switching off, returns at
    // once while this is true.
    editingUsers_ = on;
    addingUser_ = on && adding;
    // The list is locked during an edit so that the selection stays on the user whose values are
    // in the fields.
    ui->lstUsers->setEnabled(!on);
    ui->lblConfirm->setVisible(on);
    ui->edtConfirm->setVisible(on);
    ui->edtConfirm->clear();
    ui->btnAddUser->setVisible(!on);
    ui->btnEditUser->setText(on ? tr("&Save") : tr("&Edit"));
    ui->btnEditUser->setToolTip(on ? tr("Save changes") : tr("Edit the selected User"));
    ui->btnDeleteUser->setText(on ? tr("Canc&el") : tr("&Delete"));
    ui->btnDeleteUser->setToolTip(on ? tr("Cance any changes") : tr("Delete the selected user"));
    highlight({ui->edtUserName, ui->edtPassword, ui->edtConfirm, ui->edtDescription}, on);
    if (on) {
        // A new password is typed for every save.
        ui->edtPassword->clear();
        // Remembers the name as it was before the edit. The name field itself can be changed, so
        // the UPDATE in saveUser needs the old name to find the row. For a new user it is empty
        // and not used.
        editedUser_ = adding || !ui->lstUsers->currentItem() ? QString()
                                                             : ui->lstUsers->currentItem()->text();
        if (adding) {
            ui->edtUserName->clear();
            ui->edtDescription->clear();
        }
        ui->edtUserName->setFocus();
    } else {
        showUser();
    }
}

void TdlgAdministration::btnAddUserClick()
{
    if (commands_.ShowTip)
        commands_.ShowTip(QStringLiteral("QUICK TIP"),
                          QStringLiteral("IMPORTANT : You MUST remember your username/ password as "
                                         "you will need this credentials to login to this Server "
                                         "Administrator from now on"),
                          QStringLiteral("Tip15"));
    setUsersEditing(true, true);
}

void TdlgAdministration::btnEditUserClick()
{
    if (!editingUsers_) {
        if (ui->lstUsers->count() == 0)
            return;
        setUsersEditing(true);
        return;
    }
    // On failure the form stays in edit mode with the typed values, so the user can correct them
    // or cancel.
    if (saveUser())
        setUsersEditing(false);
}

// Checks the fields, then inserts or updates the row, and returns false after a prompt if the edit
// has to go on. The name is trimmed, so " ann " is stored as "ann", while the password is taken
// exactly as typed, spaces included.
bool TdlgAdministration::saveUser()
{
    const QString name = ui->edtUserName->text().trimmed();
    const QString password = ui->edtPassword->text();
    if (name.isEmpty()) {
        prompt_.error(QStringLiteral("Cannot leave username blank"));
        return false;
    }
    if (password.isEmpty()) {
        prompt_.error(QStringLiteral("Cannot leave password blank"));
        return false;
    }
    if (password != ui->edtConfirm->text()) {
        prompt_.error(QStringLiteral("Passwords do not match"));
        return false;
    }
    db::Session& s = client_.AdministorSession();
    // An empty description is stored as NULL, not as an empty string.
    const QVariant description =
        ui->edtDescription->text().isEmpty() ? QVariant() : QVariant(ui->edtDescription->text());
    // Engine errors are handled here to give a taken name its own message. Other exceptions pass
    // on to the guarded slot, and the edit stays open in either case.
    try {
        if (addingUser_)
            s.execute(QStringLiteral("INSERT INTO \"AUsers\" (\"UserName\", \"Password\", "
                                     "\"Description\") VALUES (?, ?, ?)"),
                      {name, credentials::HashPassword(password), description});
        else
            s.execute(QStringLiteral("UPDATE \"AUsers\" SET \"UserName\" = ?, \"Password\" = ?, "
                                     "\"Description\" = ? WHERE \"UserName\" = ?"),
                      {name, credentials::HashPassword(password), description, editedUser_});
    } catch (const db::EngineError& e) {
        // A name that is taken: the user edits it or cancels.
        prompt_.error(e.errorNumber() == db::err::KeyViolation
                          ? QStringLiteral("The user name %1 is already in use. Enter another "
                                           "name or click Cancel")
                                .arg(name)
                          : e.message());
        return false;
    }
    // The row was written by a direct SQL statement, so the client's own dataset on this table is
    // read again if it is open.
    if (client_.tAUsers().isActive())
        client_.tAUsers().refresh();
    // Must come before refreshUsers, whose call to showUser would otherwise do nothing and leave
    // the typed password in its field.
    editingUsers_ = false;
    refreshUsers(name);
    return true;
}

void TdlgAdministration::btnDeleteUserClick()
{
    // During an edit this button is Cancel: nothing is deleted and the stored values return.
    if (editingUsers_) {
        setUsersEditing(false);
        return;
    }
    QListWidgetItem* current = ui->lstUsers->currentItem();
    if (!current || !prompt_.confirm(QStringLiteral("Delete the selected user")))
        return;
    client_.AdministorSession().execute(
        QStringLiteral("DELETE FROM \"AUsers\" WHERE \"UserName\" = ?"), {current->text()});
    if (client_.tAUsers().isActive())
        client_.tAUsers().refresh();
    refreshUsers();
}

// Returns true if no user edit is open. Otherwise it brings the users page to the front, warns and
// returns false, and the caller must then stop. Changing page, OK, logging off and closing all
// pass through it.
bool TdlgAdministration::usersGuard()
{
    if (!editingUsers_)
        return true;
    if (ui->tabPages->currentWidget() != ui->tabUsers) {
        // Turning the page back emits currentChanged, which would call this method again and show
        // the warning twice.
        const QSignalBlocker block(ui->tabPages);
        ui->tabPages->setCurrentWidget(ui->tabUsers);
    }
    prompt_.warning(kEditingUsers);
    return false;
}

// --- connections -------------------------------------------------------------------------------

void TdlgAdministration::refreshConnections(const QVariant& select)
{
    // Selection is kept by ID, so a connection that was renamed and sorted to another place stays
    // selected. If the ID is gone, as after a delete, row stays 0 and the first connection is
    // chosen; an empty list gets -1.
    QVariant keep = select;
    if (!keep.isValid() && ui->lstConnections->currentItem())
        keep = ui->lstConnections->currentItem()->data(kIdRole);
    // As with the users, showConnection must not run for each passing selection; it is called once
    // at the end.
    const QSignalBlocker block(ui->lstConnections);
    ui->lstConnections->clear();
    const db::Result r = client_.AdministorSession().select(
        QStringLiteral("SELECT \"ConnectionID\", \"ConnectionName\" FROM \"Connections\" ORDER BY "
                       "\"ConnectionName\", \"ConnectionID\""));
    int row = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
        auto* item = new QListWidgetItem(r.value(i, QStringLiteral("ConnectionName")).toString());
        // Showing, saving and deleting find the row by this ID and not by the visible name.
        item->setData(kIdRole, r.value(i, QStringLiteral("ConnectionID")));
        ui->lstConnections->addItem(item);
        if (keep.isValid() && item->data(kIdRole).toLongLong() == keep.toLongLong())
            row = int(i);
    }
    ui->lstConnections->setCurrentRow(r.size() ? row : -1);
    showConnection();
}

void TdlgAdministration::showConnection()
{
    if (editingConnection_)
        return;
    QListWidgetItem* current = ui->lstConnections->currentItem();
    // Stays empty if nothing is selected, and the lambda below then yields an empty text for each
    // field.
    db::Result r;
    if (current)
        r = client_.AdministorSession().select(
            QStringLiteral("SELECT \"ConnectionName\", \"CompanyName\", \"DataPath\" FROM "
                           "\"Connections\" WHERE \"ConnectionID\" = ?"),
            {current->data(kIdRole)});
    const auto text = [&r](const char* column) {
        return r.size() ? r.value(0, QLatin1String(column)).toString() : QString();
    };
    ui->edtConnectionName->setText(text("ConnectionName"));
    ui->edtCompanyName->setText(text("CompanyName"));
    ui->edtDataPath->setText(text("DataPath"));
}

// Switches the connection fields between viewing and editing, with the same double use of the two
// buttons as for users. Turning it off reloads the stored values, which also serves as Cancel.
void TdlgAdministration::setConnectionEditing(bool on)
{
    editingConnection_ = on;
    ui->lstConnections->setEnabled(!on);
    highlight({ui->edtConnectionName, ui->edtCompanyName, ui->edtDataPath}, on);
    ui->btnEditConnection->setText(on ? tr("&Save") : tr("&Edit"));
    ui->btnEditConnection->setToolTip(on ? tr("Save Changes") : tr("Edit the selected connection"));
    ui->btnDeleteConnection->setText(on ? tr("Canc&el") : tr("De&lete"));
    ui->btnDeleteConnection->setToolTip(on ? tr("Cancel changes")
                                           : tr("Delete the selected connection"));
    // A new or added connection would rebuild the list under the edit, so both commands wait until
    // it ends. Afterwards they return only if the command exists.
    ui->btnNewDatabase->setEnabled(!on && commands_.NewDatabase);
    ui->btnAddConnection->setEnabled(!on && commands_.AddConnection);
    ui->btnChange->setEnabled(on);
    if (!on)
        showConnection();
}

void TdlgAdministration::btnEditConnectionClick()
{
    if (!editingConnection_) {
        if (ui->lstConnections->currentItem())
            setConnectionEditing(true);
        return;
    }
    // Editing is ended before the list is rebuilt, because showConnection leaves the fields alone
    // while an edit is open. The rebuild is needed as a new name can change the sort order.
    if (saveConnection()) {
        setConnectionEditing(false);
        refreshConnections();
    }
}

// Writes the three fields to the selected connection; only the name is checked, and the path is
// stored as typed. Returns false if the edit has to go on. With no connection selected there is
// nothing to write, and true lets the edit end.
bool TdlgAdministration::saveConnection()
{
    QListWidgetItem* current = ui->lstConnections->currentItem();
    if (!current)
        return true;
    const QString name = ui->edtConnectionName->text().trimmed();
    if (name.isEmpty()) {
        prompt_.error(tr("Cannot leave the connection name blank"));
        return false;
    }
    client_.AdministorSession().execute(
        QStringLiteral("UPDATE \"Connections\" SET \"ConnectionName\" = ?, \"CompanyName\" = ?, "
                       "\"DataPath\" = ? WHERE \"ConnectionID\" = ?"),
        {name, ui->edtCompanyName->text(), ui->edtDataPath->text(), current->data(kIdRole)});
    if (client_.tConnections().isActive())
        client_.tConnections().refresh();
    editingConnection_ = false;
    return true;
}

void TdlgAdministration::btnDeleteConnectionClick()
{
    // During an edit this button is Cancel, and no connection is deleted.
    if (editingConnection_) {
        setConnectionEditing(false);
        return;
    }
    QListWidgetItem* current = ui->lstConnections->currentItem();
    if (!current ||
        !prompt_.confirm(QStringLiteral("This will delete the selected connection. It does NOT "
                                        "delete the database. Do you wish to continue ?")))
        return;
    // The connection only: its database folder stays as it is.
    client_.AdministorSession().execute(
        QStringLiteral("DELETE FROM \"Connections\" WHERE \"ConnectionID\" = ?"),
        {current->data(kIdRole)});
    if (client_.tConnections().isActive())
        client_.tConnections().refresh();
    refreshConnections();
}

void TdlgAdministration::btnChangeClick()
{
    if (!editingConnection_)
        return;
    // The supplied folder chooser is preferred to Qt's own dialog. An empty result means that none
    // was chosen and keeps the present path. The choice goes only into the field and reaches the
    // table with Save.
    const QString folder = commands_.SelectFolder
                               ? commands_.SelectFolder(ui->edtDataPath->text())
                               : QFileDialog::getExistingDirectory(
                                     this, tr("Path On Remote Server"), ui->edtDataPath->text());
    if (!folder.isEmpty())
        ui->edtDataPath->setText(folder);
}

void TdlgAdministration::btnOpenFolderClick()
{
    // Takes the path from the field, so during an edit it opens the folder typed there even before
    // it is saved.
    const QString folder = ui->edtDataPath->text();
    if (!folder.isEmpty() && commands_.ExploreFolder && !commands_.ExploreFolder(folder))
        prompt_.warning(tr("The folder %1 cannot be opened").arg(folder));
}

// Fills a list of descriptions for display only; no ID is kept with the items, as the editing is
// done by the RemoteConnections command.
void TdlgAdministration::refreshRemote()
{
    ui->lstRemote->clear();
    const db::Result r = client_.AdministorSession().select(
        QStringLiteral("SELECT \"DatabaseDescription\" FROM \"RemoteDatabases\" ORDER BY "
                       "\"DatabaseDescription\""));
    for (std::size_t i = 0; i < r.size(); ++i)
        ui->lstRemote->addItem(r.value(i, QStringLiteral("DatabaseDescription")).toString());
}

// --- maintenance and mail ----------------------------------------------------------------------

void TdlgAdministration::btnVerifyInventoryClick()
{
    // Without a DatabaseOpen command it cannot be known that a database is open, which is treated
    // the same as none being open.
    if (!commands_.DatabaseOpen || !commands_.DatabaseOpen()) {
        prompt_.error(QStringLiteral("You have not have any open databases"));
        return;
    }
    commands_.VerifyInventory();
}

// The server ID kept in the ini file, or an empty string if there is no file name, file or value.
// FormShow then falls back to the computer's default.
QString TdlgAdministration::storedMailServer() const
{
    if (adminIniFile_.isEmpty() || !QFile::exists(adminIniFile_))
        return {};
    return QSettings(adminIniFile_, QSettings::IniFormat).value(kIniSection).toString();
}

void TdlgAdministration::refreshMailServers(const QString& select)
{
    ui->cbxMailServer->clear();
    const db::Result r = client_.AdministorSession().select(
        QStringLiteral("SELECT \"ID\", \"DisplayName\" FROM \"MailServers\" ORDER BY "
                       "\"DisplayName\", \"ID\""));
    for (std::size_t i = 0; i < r.size(); ++i)
        ui->cbxMailServer->addItem(r.value(i, QStringLiteral("DisplayName")).toString(),
                                   r.value(i, QStringLiteral("ID")));
    // An index of -1 leaves the box without a choice. This happens for an empty ID and also for
    // one no longer in the table, since findData returns -1 when it finds nothing.
    ui->cbxMailServer->setCurrentIndex(select.isEmpty() ? -1 : ui->cbxMailServer->findData(select));
}

// --- closing -----------------------------------------------------------------------------------

void TdlgAdministration::btnOKClick()
{
    if (!usersGuard())
        return;
    // Without a current item this is empty, and the ini file is left untouched: an earlier stored
    // choice is not erased by an empty box.
    const QString server = ui->cbxMailServer->currentData().toString();
    if (!server.isEmpty() && !adminIniFile_.isEmpty()) {
        {
            QSettings ini(adminIniFile_, QSettings::IniFormat);
            ini.setValue(kIniSection, server);
            ini.sync();
        }
        // The computer's administrators only.
        QFile::setPermissions(adminIniFile_, QFile::ReadOwner | QFile::WriteOwner);
    }
    TdlgBase::btnOKClick();
}

void TdlgAdministration::btnLogOffClick()
{
    if (!usersGuard())
        return;
    LoggedOff = true;
    reject();
}

// QDialog's accept() and reject() both end here, so this is where closing can be refused:
// returning without calling the base method keeps the dialog open.
void TdlgAdministration::done(int result)
{
    if (!usersGuard())
        return;
    // The tests run from left to right, so without the users page there is neither a count nor a
    // question. Answering yes returns to the users page; answering no closes the dialog with no
    // users defined.
    if (showUsers_ && userCount() == 0 &&
        prompt_.confirm(QStringLiteral(
            "IMPORTANT : There are no user acocunts defined. It is STRONGLY recommended that you "
            "define a user account to prevent unauthorised access to the Server Administration. "
            "Do you want to define a user account now ?"))) {
        ui->tabPages->setCurrentWidget(ui->tabUsers);
        return;
    }
    TdlgBase::done(result);
}
