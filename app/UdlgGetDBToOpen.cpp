// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UdlgGetDBToOpen.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/UdlgLocalConnections.h"
#include "company/URunGuarded.h"
#include "company/UdmodClient.h"
#include "platform/db/Datasets.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/ui/Action.h"
#include "platform/ui/Prompt.h"
#include "ui_UdlgGetDBToOpen.h"

namespace {

// Lets the user pick a stored connection and turns the chosen table row into a TDbase. Two lists
// mirror two client tables, Connections and RemoteDatabases: list row n stands for record n + 1,
// and selectionToRow keeps each table's current record on the selected row. fillLists rebuilds
// both lists after any command that may have changed the tables. OK copies the current record into
// `chosen_`, which ChooseConnection hands to its caller. The tables must be open before the lists
// are filled, which FormShow does on the first show.
const QString kSettings = QStringLiteral("Settings");
const QString kLastPage = QStringLiteral("ConnectionLastPage");

QString text(const db::Dataset& d, const char* field)
{
    return d.value(QLatin1String(field)).toString();
}

// QVariant gives 0 for a null value or for text that is no number, so an unset column reads as 0.
int integer(const db::Dataset& d, const char* field)
{
    return d.value(QLatin1String(field)).toInt();
}

} // namespace

// Reads whatever record is current, so the caller must have positioned the table. Name comes from
// CompanyName, whereas the list on screen shows ConnectionName.
TDbase LocalConnectionOfRow(const db::Dataset& t)
{
    TDbase c;
    c.Name = text(t, "CompanyName");
    c.IsRemote = false;
    c.ServerIPAddress = text(t, "ServerIPAddress");
    c.DataPath = text(t, "DataPath");
    c.BackupPath = text(t, "BackupPath");
    c.DesktopTypeIs10 = false;
    return c;
}

// Reads the current record. DatabaseName serves both as the display name and as the database to
// open, and IPAddress fills both address fields. The client is needed only to turn the stored
// password into the one used for the login.
TDbase RemoteConnectionOfRow(const db::Dataset& t, const TdmodClient& client)
{
    TDbase c;
    c.IsRemote = true;
    c.Name = text(t, "DatabaseName");
    c.RemoteDatabase = c.Name;
    c.ServerIPAddress = text(t, "IPAddress");
    c.HostAddress = c.ServerIPAddress;
    c.Port = integer(t, "Port");
    c.AdminPort = integer(t, "AdminPort");
    c.RemoteUserName = text(t, "UserName");
    c.RemotePassword = client.PlainSecret(t.fieldByName(QStringLiteral("Password")));
    // True for the value 10 alone; a null column reads as 0 and gives false.
    c.DesktopTypeIs10 = integer(t, "DesktopType") == 10;
    // The connection's own session settings take effect when it is opened.
    c.Timeout = integer(t, "Timeout");
    c.EnablePing = t.value(QStringLiteral("EnablePing")).toBool();
    c.PingInterval = integer(t, "PingInterval");
    c.Compression = integer(t, "Compression");
    c.EnableTrace = t.value(QStringLiteral("EnableTracing")).toBool();
    return c;
}

TdlgGetDBToOpen::TdlgGetDBToOpen(TdmodClient& client, settings::RegistrySettings& registry,
                                 ui::Prompt& prompt, bool terminalServerMode, QWidget* parent)
    : TdlgBase(parent)
    , client_(client)
    , registry_(registry)
    , prompt_(prompt)
    , terminalServerMode_(terminalServerMode)
    , ui_(std::make_unique<Ui::TdlgGetDBToOpen>())
{
    setObjectName(QStringLiteral("dlgGetDBToOpen"));
    ui_->setupUi(Panel1);
    setWindowTitle(tr("Select A  Database To Open"));
    setWindowIcon(ui::themeIcon(QStringLiteral("document-open")));
    HelpContext = 20;
    ui_->btnAdd->setIcon(ui::themeIcon(QStringLiteral("list-add")));
    ui_->btnEdit->setIcon(ui::themeIcon(QStringLiteral("document-properties")));
    ui_->btnDelete->setIcon(ui::themeIcon(QStringLiteral("edit-delete")));
    connect(ui_->btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(ui_->btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });
    connect(ui_->btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(ui_->btnRemoteDB, &QPushButton::clicked, this, [this] {
        // An empty std::function throws when it is called, hence the test. The lists are filled
        // again even if the editor failed, since it may have stored something first.
        if (EditRemoteConnections)
            RunGuarded(prompt_, EditRemoteConnections);
        fillLists();
    });
    connect(ui_->DBGrid1, &QListWidget::currentRowChanged, this, [this] { selectionToRow(); });
    connect(ui_->DBGrid2, &QTreeWidget::currentItemChanged, this, [this] { selectionToRow(); });
    connect(ui_->DBGrid1, &QListWidget::itemDoubleClicked, this, [this] { btnOKClick(); });
    connect(ui_->DBGrid2, &QTreeWidget::itemDoubleClicked, this, [this] { btnOKClick(); });
    connect(ui_->PageControl1, &QTabWidget::currentChanged, this, [this] { updateButtons(); });
}

TdlgGetDBToOpen::~TdlgGetDBToOpen() = default;

// FormShow runs on the first show only, so showing the window again keeps the page and selection.
// The flag is set before the call, so a failed FormShow is not repeated either.
void TdlgGetDBToOpen::showEvent(QShowEvent* event)
{
    if (!shown_) {
        shown_ = true;
        RunGuarded(prompt_, [this] { FormShow(); });
    }
    TdlgBase::showEvent(event);
}

// Opens both tables, fills the lists from them and then chooses the starting page. The counts used
// below come from the lists, so fillLists must run first. EditRemoteConnections has to be assigned
// before the first show, because its button is hidden here when it is empty.
void TdlgGetDBToOpen::FormShow()
{
    client_.OpenTableWithRepair(client_.tConnections());
    client_.OpenTable(client_.tRemoteDatabases());
    fillLists();
    if (terminalServerMode_) {
        for (QWidget* w :
             {static_cast<QWidget*>(ui_->btnAdd), static_cast<QWidget*>(ui_->btnEdit),
              static_cast<QWidget*>(ui_->btnDelete), static_cast<QWidget*>(ui_->btnRemoteDB),
              static_cast<QWidget*>(ui_->lblDataPath)})
            w->hide();
        if (RemoteCount() == 0)
            ui_->PageControl1->setTabVisible(RemotePage, false);
    }
    if (!EditRemoteConnections)
        ui_->btnRemoteDB->hide();
    // The stored number may not fit this window: 5 with two pages, or the number of a page hidden
    // above, falls back to LocalPage.
    int page = registry_.readInteger(kSettings, kLastPage, LocalPage);
    if (page < 0 || page >= ui_->PageControl1->count() || !ui_->PageControl1->isTabVisible(page))
        page = LocalPage;
    // An empty page is no place to start when the other one holds the connections.
    if (page == LocalPage && LocalCount() == 0 && RemoteCount() > 0 &&
        ui_->PageControl1->isTabVisible(RemotePage))
        page = RemotePage;
    else if (page == RemotePage && RemoteCount() == 0 && LocalCount() > 0)
        page = LocalPage;
    SetActivePage(page);
    (page == LocalPage ? static_cast<QWidget*>(ui_->DBGrid1) : ui_->DBGrid2)->setFocus();
}

// Rebuilding walks each table with setRecNo and so moves its current record. The old position is
// remembered first and selected again afterwards. Signals are blocked meanwhile, or each list
// change would run selectionToRow and move the table in the middle of the walk.
void TdlgGetDBToOpen::fillLists()
{
    db::Table& local = client_.tConnections();
    // Records count from 1 and list rows from 0: record 3 is row 2. If that row is gone after a
    // delete (row 2 with two records left), the first row is selected instead.
    const int localRow = local.isActive() ? local.recNo() - 1 : -1;
    ui_->DBGrid1->blockSignals(true);
    ui_->DBGrid1->clear();
    if (local.isActive()) {
        for (int i = 0; i < local.recordCount(); ++i) {
            local.setRecNo(i + 1);
            ui_->DBGrid1->addItem(text(local, "ConnectionName"));
        }
    }
    ui_->DBGrid1->blockSignals(false);
    if (local.isActive() && local.recordCount() > 0)
        SelectLocal(localRow >= 0 && localRow < local.recordCount() ? localRow : 0);

    db::Table& remote = client_.tRemoteDatabases();
    const int remoteRow = remote.isActive() ? remote.recNo() - 1 : -1;
    ui_->DBGrid2->blockSignals(true);
    ui_->DBGrid2->clear();
    if (remote.isActive()) {
        for (int i = 0; i < remote.recordCount(); ++i) {
            remote.setRecNo(i + 1);
            ui_->DBGrid2->addTopLevelItem(
                new QTreeWidgetItem(QStringList{text(remote, "DatabaseDescription")}));
        }
    }
    ui_->DBGrid2->blockSignals(false);
    if (remote.isActive() && remote.recordCount() > 0)
        SelectRemote(remoteRow >= 0 && remoteRow < remote.recordCount() ? remoteRow : 0);
    updateButtons();
}

// Carries the list selections over to the tables' current records. A table with an edit in
// progress is left where it is, so that its unsaved row stays current.
void TdlgGetDBToOpen::selectionToRow()
{
    const int l = ui_->DBGrid1->currentRow();
    db::Table& local = client_.tConnections();
    if (l >= 0 && local.isActive() && l < local.recordCount() && !local.isEditing())
        local.setRecNo(l + 1);
    const QModelIndex r = ui_->DBGrid2->currentIndex();
    db::Table& remote = client_.tRemoteDatabases();
    if (r.isValid() && remote.isActive() && r.row() < remote.recordCount() && !remote.isEditing())
        remote.setRecNo(r.row() + 1);
    updateButtons();
}

void TdlgGetDBToOpen::updateButtons()
{
    const bool local = ActivePage() == LocalPage;
    const int count = local ? LocalCount() : RemoteCount();
    const bool chosen =
        local ? ui_->DBGrid1->currentRow() >= 0 : ui_->DBGrid2->currentIndex().isValid();
    // OK on an empty list would hand an empty connection to the open flow.
    btnOK->setEnabled(count > 0 && chosen);
    // Edit and Delete work on local connections only, so they follow the local count whichever
    // page is in front.
    ui_->btnEdit->setEnabled(LocalCount() > 0);
    ui_->btnDelete->setEnabled(LocalCount() > 0);
    const db::Table& t = client_.tConnections();
    ui_->lblDataPath->setText(LocalCount() > 0 && t.isActive() && !t.isEmpty() ? text(t, "DataPath")
                                                                               : QString());
}

int TdlgGetDBToOpen::ActivePage() const
{
    return ui_->PageControl1->currentIndex();
}

void TdlgGetDBToOpen::SetActivePage(int page)
{
    ui_->PageControl1->setCurrentIndex(page);
    // The tab widget sends no signal when the page is already the current one, so the buttons are
    // updated directly.
    updateButtons();
}

int TdlgGetDBToOpen::LocalCount() const
{
    return ui_->DBGrid1->count();
}

int TdlgGetDBToOpen::RemoteCount() const
{
    return ui_->DBGrid2->topLevelItemCount();
}

void TdlgGetDBToOpen::SelectLocal(int row)
{
    ui_->DBGrid1->setCurrentRow(row);
    // Called directly because choosing the row that is already current sends no signal, while the
    // table may stand on another record, as it does after fillLists.
    selectionToRow();
}

void TdlgGetDBToOpen::SelectRemote(int row)
{
    // topLevelItem gives null for a row out of range; the selection then stays as it was.
    if (QTreeWidgetItem* item = ui_->DBGrid2->topLevelItem(row))
        ui_->DBGrid2->setCurrentItem(item);
    selectionToRow();
}

void TdlgGetDBToOpen::btnAddClick()
{
    RunGuarded(prompt_, [this] {
        db::Table& t = client_.tConnections();
        t.checkBrowseMode();
        t.append();
        t.setValue(QStringLiteral("ConnectionType"), 0);
        t.setValue(QStringLiteral("ConnectionSpeed"), 0);
        // Without an AddConnection callback nothing counts as added, and the row begun above is
        // cancelled below.
        const bool added = AddConnection && AddConnection();
        if (t.isEditing())
            t.cancel();
        const int count = t.recordCount();
        fillLists();
        if (added && count > 0) {
            // The new row is the current one of the table; show it chosen.
            SelectLocal(t.recNo() - 1);
        }
    });
}

// The dialog edits the table's current record, so the selection is carried over first. The list is
// filled again because the names may have changed.
void TdlgGetDBToOpen::btnEditClick()
{
    if (LocalCount() == 0)
        return;
    selectionToRow();
    TdlgLocalConnections dialog(client_.tConnections(), prompt_, this);
    dialog.exec();
    fillLists();
}

void TdlgGetDBToOpen::btnDeleteClick()
{
    if (LocalCount() == 0)
        return;
    if (!prompt_.confirm(QStringLiteral("This will delete the selected connection. It does NOT "
                                        "delete the database. Do you wish to continue ?")))
        return;
    RunGuarded(prompt_, [this] {
        // Makes sure that the record removed is the one selected on screen.
        selectionToRow();
        client_.tConnections().remove();
    });
    fillLists();
}

// A double-click on a list arrives here as well, even while the button is disabled, hence the
// first test. If posting or reading the record fails, `done` is false and the dialog stays open.
void TdlgGetDBToOpen::btnOKClick()
{
    if (!btnOK->isEnabled())
        return;
    const bool done = RunGuarded(prompt_, [this] {
        selectionToRow();
        db::Table& local = client_.tConnections();
        if (local.isEditing())
            local.post();
        registry_.writeInteger(kSettings, kLastPage, ActivePage());
        // A copy, so the result no longer depends on where the tables stand once the dialog has
        // closed.
        chosen_ = ActivePage() == RemotePage
                      ? RemoteConnectionOfRow(client_.tRemoteDatabases(), client_)
                      : LocalConnectionOfRow(local);
    });
    if (done)
        TdlgBase::btnOKClick();
}

void TdlgGetDBToOpen::btnCancelClick()
{
    if (client_.tConnections().isEditing())
        client_.tConnections().cancel();
    TdlgBase::btnCancelClick();
}

TDbase TdlgGetDBToOpen::ChosenConnection() const
{
    return chosen_;
}

// Any result other than Accepted leaves `connection` untouched.
bool ChooseConnection(TDbase& connection, TdlgGetDBToOpen& picker)
{
    if (picker.exec() != QDialog::Accepted)
        return false;
    connection = picker.ChosenConnection();
    return true;
}
