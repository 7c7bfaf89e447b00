// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UdgAddNewConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "company/URunGuarded.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/Dataset.h"
#include "platform/db/EngineError.h"
#include "platform/db/Session.h"
#include "platform/shell/Desktop.h"
#include "platform/ui/Action.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"

namespace {

// One text serves a blank path, a folder without the database file and a failed version check, so
// the user reads the same refusal whichever test failed.
const QString kInvalidFolder =
    QStringLiteral("Data path specified is does not contain a valid database");

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    // Scaled from the label's own font, so that headings keep their proportion to the rest of the
    // window: 10 points become 13.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    label->setFont(f);
    return label;
}

// Fills the tab of a page this wizard does not use. The tabs must stand in the order of the Page
// enum, because tab indexes are compared with it: without the three empty pages Finished would be
// tab 2 instead of 5, and would be handled as LocalPath.
QWidget* placeholderPage(QWidget* parent)
{
    return new QWidget(parent);
}

} // namespace

// Keeps references to the row's dataset, the main module, the prompt and the services, so all four
// must outlive the wizard. Each page is added in Page order, and the page-change handler is
// connected after the last one, when the edits and labels it touches exist. The path flows from
// edtDataPath_ through the check on LocalPath to the post on Finished; companyName_ carries the
// name found by that check between the two pages.
TdgAddNewConnection::TdgAddNewConnection(db::Dataset& connections, TdModMain& main,
                                         ui::Prompt& prompt, IMainServices& services,
                                         QWidget* parent)
    : TdlgWizard(parent)
    , connections_(connections)
    , main_(main)
    , prompt_(prompt)
    , services_(services)
{
    setObjectName(QStringLiteral("dgAddNewConnection"));
    setWindowTitle(tr("Add New Connection"));
    setWindowIcon(ui::themeIcon(QStringLiteral("network-server")));

    auto* welcome = new QWidget(pgctrlNewCoy);
    auto* wl = new QVBoxLayout(welcome);
    wl->addWidget(heading(tr("Welcome To The New Connection Wizard"), welcome));
    auto* memo = new QPlainTextEdit(welcome);
    memo->setReadOnly(true);
    memo->setPlainText(
        QStringLiteral("This wizard will help you add a new connection to an existing \n"
                       "company database. You can connect to a existing company \n"
                       "database that resides  either on your own computer or on a network \n"
                       "server. \n\n"
                       "Note : It does not create a new company database. If you wish to \n"
                       "create a new database, you must select Database | New from the \n"
                       "main menu.\n\n"
                       "Click [Next] to continue."));
    wl->addWidget(memo);
    pgctrlNewCoy->addTab(welcome, tr("Welcome"));

    pgctrlNewCoy->addTab(placeholderPage(pgctrlNewCoy), tr("Connection Type"));

    auto* local = new QWidget(pgctrlNewCoy);
    auto* ll = new QVBoxLayout(local);
    ll->addWidget(heading(tr("Path To Databases"), local));
    auto* pathRow = new QHBoxLayout;
    auto* lblPath = new QLabel(tr("Path To &Data"), local);
    edtDataPath_ = new QLineEdit(local);
    edtDataPath_->setObjectName(QStringLiteral("edtDataPath"));
    edtDataPath_->setMaxLength(240);
    // The buddy is what makes the & in the label work: its shortcut moves the focus to the edit.
    lblPath->setBuddy(edtDataPath_);
    auto* btnBrowse = new QPushButton(tr("..."), local);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setToolTip(tr("Choose the folder of the database"));
    pathRow->addWidget(lblPath);
    pathRow->addWidget(edtDataPath_, 1);
    pathRow->addWidget(btnBrowse);
    ll->addLayout(pathRow);
    ll->addStretch(1);
    pgctrlNewCoy->addTab(local, tr("Local Path"));
    connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseClick(); });

    pgctrlNewCoy->addTab(placeholderPage(pgctrlNewCoy), tr("Remote Hosts"));
    pgctrlNewCoy->addTab(placeholderPage(pgctrlNewCoy), tr("Databases"));

    auto* finished = new QWidget(pgctrlNewCoy);
    auto* fl = new QVBoxLayout(finished);
    fl->addWidget(heading(tr("Finished"), finished));
    lblCompanyName_ = new QLabel(finished);
    lblCompanyName_->setObjectName(QStringLiteral("lblCompanyName"));
    fl->addWidget(lblCompanyName_);
    auto* form = new QFormLayout;
    edtConnectionName_ = new QLineEdit(finished);
    edtConnectionName_->setObjectName(QStringLiteral("edtConnectionName"));
    edtConnectionName_->setMaxLength(40);
    auto* lblName = new QLabel(tr("Co&nnection Name"), finished);
    lblName->setBuddy(edtConnectionName_);
    form->addRow(lblName, edtConnectionName_);
    fl->addLayout(form);
    auto* note = new QLabel(tr("Enter a name for the new connection. Usually it is the same as "
                               "the company name."),
                            finished);
    note->setWordWrap(true);
    fl->addWidget(note);
    fl->addStretch(1);
    pgctrlNewCoy->addTab(finished, tr("Finished"));

    // This wizard adds local connections only; remote ones have an editor of their own.
    SetPageEnabled(ConnectionType, false);
    SetPageEnabled(RemoteHosts, false);
    SetPageEnabled(Databases, false);

    connect(HelpBtn, &QPushButton::clicked, this, [this] { emit helpRequested(HelpContext); });
    // These two pages fill themselves on every visit, not once at creation, because what they show
    // depends on earlier steps: the company name is known only after the folder check has passed.
    connect(pgctrlNewCoy, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == LocalPath)
            TabSheet3Show();
        else if (page == Finished)
            TabSheet6Show();
    });
    resize(560, 360);
    FormCreate();
}

TdgAddNewConnection::~TdgAddNewConnection() = default;

// Suggests the data folder only when both the row and the edit are empty, so a path typed before
// leaving the page is still there on return. The suggestion goes to the edit alone and reaches the
// row on Finished, after it has been checked.
void TdgAddNewConnection::TabSheet3Show()
{
    RunGuarded(prompt_, [this] {
        if (connections_.value(QStringLiteral("DataPath")).toString().isEmpty() &&
            edtDataPath_->text().isEmpty())
            edtDataPath_->setText(main_.DataFolder());
        // The backup folder has no edit in this wizard, so its default goes straight into the row,
        // which must still be in its insert state. A value that is already there is kept.
        if (connections_.value(QStringLiteral("BackupPath")).toString().isEmpty())
            connections_.setValue(QStringLiteral("BackupPath"), main_.BackupsFolder(true));
    });
    edtDataPath_->setFocus();
}

// Every visit puts the company name back as the suggested connection name, replacing a name typed
// on an earlier visit. It is selected so that typing replaces it at once.
void TdgAddNewConnection::TabSheet6Show()
{
    lblCompanyName_->setText(tr("Company : %1").arg(companyName_));
    edtConnectionName_->setText(companyName_);
    edtConnectionName_->setFocus();
    edtConnectionName_->selectAll();
}

void TdgAddNewConnection::btnBrowseClick()
{
    QString path = edtDataPath_->text();
    // The path goes in as the starting folder and comes back changed; the edit is touched only
    // when the dialog reports a choice.
    if (shell::SelectFolderDialog(path))
        edtDataPath_->setText(path);
}

// Works from the cheapest test to the dearest: the database file must exist, then the folder is
// opened in a temporary module, its version checked and the company name read. Errors of the
// opening itself pass through to the caller unchanged.
QString TdgAddNewConnection::CheckDatabaseFolder(const QString& folder, TdModMain& main,
                                                 ui::Prompt& prompt, IMainServices& services)
{
    // Opening a folder without a database would leave an empty one behind.
    if (folder.trimmed().isEmpty() ||
        !QFileInfo::exists(QDir(folder).filePath(db::kLocalDatabaseFile)))
        throw db::EngineError(db::err::General, kInvalidFolder);
    TDbase probe;
    probe.DataPath = folder;
    // A module of its own: the main session and whatever it has open are left alone.
    TdmodMain2 module(main, prompt, services);
    // The session takes its settings from the probe, of which only the folder is filled in, and
    // must have them before it is opened.
    module.ConfigureSession(probe);
    module.dbMainSession().open(SessionParams(probe));
    if (!module.CheckDatabaseVersion(true)) {
        // Closed before the throw, so that a refused folder is not left open.
        module.dbMainSession().close();
        throw db::EngineError(db::err::General, kInvalidFolder);
    }
    // Has to be read while the database is still open, hence before CloseDatabase.
    const QString company =
        module.ReadSetting(QStringLiteral("CompanyName"), QStringLiteral("Unknown Company"));
    module.CloseDatabase();
    // A stored name of blanks alone also gives the fallback. Any other name is returned as stored,
    // with its outer blanks.
    return company.trimmed().isEmpty() ? QStringLiteral("Unknown Company") : company;
}

// Checks the page that is being left. An early return skips the base class step, so the wizard
// stays where it is and the user can correct the entry; pages without a check of their own go
// straight on.
void TdgAddNewConnection::btnOKClick()
{
    switch (GetActivePageIndex()) {
    case LocalPath: {
        const ui::WaitCursor wait;
        QString company;
        // Trimmed and normalised before the check: "C:/Data//Acme/" becomes "C:/Data/Acme". An
        // empty edit stays empty and is refused by CheckDatabaseFolder.
        const QString folder = QDir::cleanPath(edtDataPath_->text().trimmed());
        if (!RunGuarded(prompt_,
                        [&] { company = CheckDatabaseFolder(folder, main_, prompt_, services_); }))
            return;
        // Written back only after the check has passed, since Finished stores the text of this
        // edit as DataPath: what was checked is what gets stored.
        edtDataPath_->setText(folder);
        companyName_ = company;
        break;
    }
    case Finished: {
        const QString name = edtConnectionName_->text().trimmed();
        if (name.isEmpty()) {
            prompt_.error(QStringLiteral("Connection name cannot be left blank"));
            return;
        }
        const bool posted = RunGuarded(prompt_, [&] {
            // The row normally still is in the insert state the caller left it in; edit() is for a
            // row that has dropped out of it.
            if (!connections_.isEditing())
                connections_.edit();
            connections_.setValue(QStringLiteral("DataPath"), edtDataPath_->text());
            connections_.setValue(QStringLiteral("CompanyName"), companyName_);
            connections_.setValue(QStringLiteral("ConnectionName"), name);
            connections_.post();
        });
        // After a failed post the wizard stays on Finished, where the user can change the name and
        // try again or cancel.
        if (!posted)
            return;
        break;
    }
    default:
        break;
    }
    TdlgWizard::btnOKClick();
}

// Once Finished has posted the row it is no longer being edited, so a later reject leaves the
// stored connection alone.
void TdgAddNewConnection::reject()
{
    // The caller's inserted row goes with the wizard; nothing half-made is stored.
    if (connections_.isEditing())
        connections_.cancel();
    TdlgWizard::reject();
}
