// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UfrmMain.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/UMainServices.h"
#include "app/UNewDatabase.h"
#include "app/UdgAddNewConnection.h"
#include "app/UdlgGetDBToOpen.h"
#include "app/UdlgGetNewDBInfo.h"
#include "app/UdlgGetUserNamePword.h"
#include "app/UdlgRemoteDB.h"
#include "app/UdlgWhatToDo.h"
#include "company/UDBUtilities.h"
#include "company/UHelp.h"
#include "company/URunGuarded.h"
#include "company/URunTempFolder.h"
#include "company/UdmodClient.h"
#include "company/UdmodMain.h"
#include "company/UfrmPleaseWait.h"
#include "maintenance/UdlgGetUsrNamePassword.h"
#include "platform/core/Error.h"
#include "platform/db/Datasets.h"
#include "platform/db/Session.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/shell/Desktop.h"
#include "platform/shell/FileHelpers.h"
#include "platform/ui/Action.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"

namespace {

// Runs the main window: it builds the commands, menus, tool bar and task links, and opens, creates
// and closes the database behind them. Menu, button and link clicks reach runCommand() by name,
// which runs the window's own commands itself and passes others to handlers set through
// SetCommandHandler(), after a permission check. UpdateMainWindowState() derives captions,
// visibility and enabling from DatabaseOpen(), so flows that open or close a database end by
// calling it. SetDataModules() has to come before the first show, because the start-up flow works
// on those modules.
const QString kScreen = QStringLiteral("Screen");
const QString kNoDatabase = QStringLiteral("No databases open");

// The part of a hint that the status bar shows: after "|" when it has one.
QString statusPart(const QString& hint)
{
    // For "New|Create a new database" the bar is at 3, so this gives "Create a new database" and
    // tipPart() gives "New". A hint without a bar, such as "Add, edit or delete Jobs", goes to
    // both places whole.
    const int bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

QString tipPart(const QString& hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

// The commands that the window runs itself; every other one waits for its window.
const QStringList kOwnCommands = {
    QStringLiteral("actDBNew"),
    QStringLiteral("actDBOpen"),
    QStringLiteral("actDBClose"),
    QStringLiteral("actExit"),
    QStringLiteral("actHelpContents"),
    QStringLiteral("actAbout"),
    QStringLiteral("actWhatToDo"),
    QStringLiteral("btnOpenClose"),
    QStringLiteral("btnHelp"),
    QStringLiteral("actVideoTutorials"),
    QStringLiteral("actSupportHelpDesk"),
    QStringLiteral("btnExit"),
};

const QString kNotAvailable = QStringLiteral("Not available yet");
const QString kBaseRefusal = QStringLiteral("You do not have permissions to access this data");
const QString kDocRefusal =
    QStringLiteral("You do not have sufficient permissions for this operation.");

// What a command needs of the user's permission levels: a module's column at a least level, or
// (docType > 0) the level of a document type.
struct TCommandGate {
    const char* command;
    // Null in the rows that name a document type, so it may be read only when docType is 0.
    const char* column;
    // Levels are compared by order, so the TDBPerm values have to rise from no access up to full.
    TDBPerm minimum;
    QString message;
    int docType = 0;
};

// The table is built at the first call and kept. CommandPermission() stops at the first row with
// the name, so a second row for the same command would have no effect.
const std::vector<TCommandGate>& commandGates()
{
    static const std::vector<TCommandGate> gates = {
        {"actVerify", "PidSettings", dpmFull,
         QStringLiteral("You need full permissions to \"Settings\" to access this operation")},
        {"actNewQuotation", nullptr, dpmAdd, kDocRefusal, 5},
        {"actNewInvoice", nullptr, dpmAdd, kDocRefusal, 1},
        {"actNewInvoiceFromQuote", nullptr, dpmAdd, kDocRefusal, 1},
        {"actNewCreditNote", nullptr, dpmAdd, kDocRefusal, 2},
        {"actNewPurchaseOrder", nullptr, dpmAdd, kDocRefusal, 8},
        {"actNewStockReceipt", nullptr, dpmAdd, kDocRefusal, 50},
        {"actCustomDocTypes", "PidCustomDocs", dpmFull,
         QStringLiteral("You must have full permissions to Custom Documents to access this "
                        "feature")},
        {"actCreateCustomDoc", "PidCustomDocs", dpmFull,
         QStringLiteral("You must have full permissions to Custom Documents to access this "
                        "feature")},
        {"actNewStatements", "PidCustStatements", dpmReadOnly,
         QStringLiteral("You do not have permissions for this operation")},
        {"actFindStatements", "PidCustStatements", dpmReadOnly, kBaseRefusal},
        {"actNewReceipt", "PidReceipts", dpmAdd,
         QStringLiteral("Unable to proceed. You need miminimum Add permissions to Receipts and "
                        "Payments")},
        {"actNewPayment", "PidReceipts", dpmAdd,
         QStringLiteral("Unable to proceed. You need miminimum Add permissions to Receipts and "
                        "Payments")},
        {"actRcptsPymts", "PidReceipts", dpmReadOnly, kBaseRefusal},
        {"actCustomers", "PidCustomers", dpmReadOnly, kBaseRefusal},
        {"actVendors", "PidVendors", dpmReadOnly, kBaseRefusal},
        {"actInventoryList", "PidInventory", dpmReadOnly, kBaseRefusal},
        {"actHistory", "PidInventory", dpmReadOnly, kBaseRefusal},
        {"actInvtSubGroups", "PidInventory", dpmReadOnly, kBaseRefusal},
        {"actUnitMeasure", "PidInventory", dpmReadOnly, kBaseRefusal},
        {"actAccounts", "PidAccounts", dpmReadOnly, kBaseRefusal},
        {"actSalesPerson", "PidSalesPersons", dpmReadOnly, kBaseRefusal},
        {"actJobs", "PidJobs", dpmReadOnly, kBaseRefusal},
        {"actToDoList", "PidToDoList", dpmReadOnly, kBaseRefusal},
        // A missing stored value reads as Full, so only a stored 0 refuses.
        {"actReports", "PidReportsPrvw", dpmReadOnly,
         QStringLiteral("You do not have permissions to the report preview")},
        {"actUserAccounts", "PidUsers", dpmReadOnly, kBaseRefusal},
        {"actCompanyInfo", "PidSettings", dpmReadOnly, kBaseRefusal},
    };
    return gates;
}

// The import and export wizards need Full on all three master-record modules.
const QStringList kWizardModules = {QStringLiteral("PidCustomers"), QStringLiteral("PidVendors"),
                                    QStringLiteral("PidInventory")};
const QString kWizardRefusal =
    QStringLiteral("Insufficient permissions. You need full permissions to Customers, Vendors and "
                   "Inventory for this operation ");

// Commands that close the open database first, with their question.
const std::map<QString, QString> kCloseFirst = {
    {QStringLiteral("actBackup"),
     QStringLiteral("You must close any open databases first before you can perform a backup. Do "
                    "you wish to close the current database ?")},
    {QStringLiteral("actUpgradeImport"),
     QStringLiteral("To access this operation, you must close the database. Do you want to close "
                    "the database ?")},
    {QStringLiteral("actPackRepair"),
     QStringLiteral("You need to close the current database before you can perform this "
                    "operation. Do you want to close the currently active database ?")},
};

// Commands whose windows take a moment to open.
const QStringList kHourglassCommands = {
    QStringLiteral("actDocumentList"), QStringLiteral("actNewStatements"),
    QStringLiteral("actFindStatements"), QStringLiteral("actRcptsPymts")};

// Toolbar buttons that run another command, and so are there when it is.
const std::pair<const char*, const char*> kForwardingButtons[] = {
    {"btnInvoice", "actDocumentList"},
    {"btnEmails", "actFindStatements"},
    {"btnInventoryDrop", "actInventoryList"},
};

} // namespace

// The order of the steps matters. Menus, tool bar and task links look their actions up in
// actions_, so createActions() comes first, and UpdateMainWindowState() comes last because it
// writes to widgets made in all the earlier steps.
TfrmMain::TfrmMain(bool terminalServerMode, ui::Prompt& prompt, QWidget* parent)
    : QMainWindow(parent)
    , TerminalServerMode(terminalServerMode)
    , StartupDate(QDate::currentDate())
    , prompt_(prompt)
    , pleaseWait_(std::make_unique<TfrmPleaseWait>(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QApplication::applicationDisplayName());
    setWindowIcon(ui::themeIcon(QStringLiteral("x-office-document")));
    resize(1024, 700);

    createActions();
    createMenus();
    createToolBar();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    createTaskPanel(central);
    body->addWidget(pnlCommonTasks_);
    body->addStretch(1);
    layout->addLayout(body, 1);

    pnlProgressBar_ = new QWidget(central);
    pnlProgressBar_->setObjectName(QStringLiteral("pnlProgressBar"));
    auto* progress = new QHBoxLayout(pnlProgressBar_);
    lblProgress_ = new QLabel(pnlProgressBar_);
    lblProgress_->setObjectName(QStringLiteral("lblProgress"));
    ProgressBar_ = new QProgressBar(pnlProgressBar_);
    ProgressBar_->setObjectName(QStringLiteral("ProgressBar"));
    progress->addWidget(lblProgress_);
    progress->addWidget(ProgressBar_, 1);
    auto* cancel = new QPushButton(tr("Cancel"), pnlProgressBar_);
    cancel->setObjectName(QStringLiteral("btnProgressCancel"));
    // Cancel just sets a flag. The click is delivered while ProgressBarInc() processes events, and
    // the running flow has to look at the flag between its steps and stop itself.
    // ProgressBarShow() clears it for the next flow.
    connect(cancel, &QPushButton::clicked, this, [this] { progressCancelled_ = true; });
    progress->addWidget(cancel);
    btnProgressCancel_ = cancel;
    pnlProgressBar_->hide();
    layout->addWidget(pnlProgressBar_);
    setCentralWidget(central);

    statusPanel0_ = new QLabel(tr("Hint"), this);
    statusPanel0_->setObjectName(QStringLiteral("StatusPanel0"));
    statusPanel1_ = new QLabel(kNoDatabase, this);
    statusPanel1_->setObjectName(QStringLiteral("StatusPanel1"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusPanel2_ = new QLabel(this);
    statusPanel2_->setObjectName(QStringLiteral("StatusPanel2"));
    // Permanent panels: the hint panel is ours to fill, never hidden by a passing message.
    for (QLabel* panel : {statusPanel0_, statusPanel1_, statusPanel2_}) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
    }
    // The hints keep a third of the bar; the database and company panels give way first (their
    // whole text is in their tool tips).
    statusPanel0_->setMinimumWidth(std::max(120, width() / 3));
    // An explicit minimum replaces the label's own, which is as wide as its text. Without it a
    // long data path would force the whole window wider.
    for (QLabel* panel : {statusPanel1_, statusPanel2_})
        panel->setMinimumWidth(40);
    statusBar()->addPermanentWidget(statusPanel0_, 1);
    statusBar()->addPermanentWidget(statusPanel1_);
    statusBar()->addPermanentWidget(statusPanel2_);

    // Coming back to the program reads the company's formats again through AppOnActivate(); other
    // changes of state, such as going inactive, are ignored.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    AppOnActivate();
            });
    UpdateMainWindowState();
}

TfrmMain::~TfrmMain() = default;

// Keeps pointers without taking ownership, so the modules must outlive the window's use of them.
// Until this call the open and new flows return at once and TempFolder() is empty, because this
// run's folder is made from the main module's.
void TfrmMain::SetDataModules(TdmodClient& client, TdModMain& main, TdmodMain2& main2)
{
    client_ = &client;
    main_ = &main;
    main2_ = &main2;
    runTemp_ = std::make_unique<TRunTempFolder>(main.TempFolder());
}

// --- commands ----------------------------------------------------------------------------------

QAction* TfrmMain::addCommand(const QString& name, const QString& caption, const QString& hint,
                              const QString& icon)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    // A command without a hint, such as actAbout, gets its caption with the ampersands taken out:
    // "&About..." gives "About...".
    a->setToolTip(tipPart(hint).isEmpty() ? QString(caption).remove(QLatin1Char('&'))
                                          : tipPart(hint));
    a->setStatusTip(statusPart(hint));
    // Kept apart from the action because UpdateMainWindowState() overwrites the tool tip while the
    // command is unavailable and needs the original to put it back.
    tips_[name] = a->toolTip();
    if (!icon.isEmpty())
        a->setIcon(ui::themeIcon(icon));
    actions_[name] = a;
    // The name is captured, not the handler, so a handler set or replaced after start-up is found
    // at the next trigger.
    connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
    return a;
}

// The names given here are joined by text alone to the menus, the gates, the handlers and
// kOwnCommands. Rename one in all those places: a gate whose name no longer matches leaves its
// command without a permission check.
void TfrmMain::createActions()
{
    addCommand(QStringLiteral("actDBAdministration"), tr("A&dministration"),
               tr("Create or delete databases. Backup/ Restore. Optimization/ Repair and other "
                  "administrative task"),
               QStringLiteral("preferences-system"));
    addCommand(QStringLiteral("actDBNew"), tr("&New"), tr("New|Create a new database"),
               QStringLiteral("document-new"))
        ->setShortcut(QKeySequence::New);
    addCommand(QStringLiteral("actDBOpen"), tr("&Open"), tr("Open|Open a database"),
               QStringLiteral("document-open"))
        ->setShortcut(QKeySequence::Open);
    addCommand(QStringLiteral("actDBClose"), tr("&Close"), tr("Close the current database"),
               QStringLiteral("window-close"));
    addCommand(QStringLiteral("actPackRepair"), tr("&Pack/ Repair"),
               tr("Optimize or repair a damaged database"));
    addCommand(QStringLiteral("actVerify"), tr("&Debtor && Inventory Verification"),
               tr("Checks inventory quantity on hand againts stock movement and fix "
                  "descrepancies"));
    addCommand(QStringLiteral("actBackup"), tr("&Backup"), tr("Backup up or archive a database"),
               QStringLiteral("document-save-as"));
    addCommand(QStringLiteral("actRestore"), tr("&Restore"), tr("Restore a backup or archive"),
               QStringLiteral("document-revert"));
    addCommand(QStringLiteral("actImportWizard"), tr("&Import Wizard"),
               tr("Import data from an external data source to the customers, vendors or "
                  "inventory list"));
    addCommand(QStringLiteral("actExportWizard"), tr("&Export Wizard"),
               tr("Export customers, vendors or inventory list to a CSV or delimited text file"));
    addCommand(QStringLiteral("actUpgradeImport"), tr("&Upgrade/ Import"),
               tr("Upgrade or import data from earlier versions of Zolvo or other products"));
    addCommand(QStringLiteral("actExit"), tr("E&xit"), tr("Exit|Exit application"),
               QStringLiteral("application-exit"))
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

    addCommand(QStringLiteral("actNewQuotation"), tr("Add a New &Quotation"),
               tr("Add a new blank quotation"));
    addCommand(QStringLiteral("actNewInvoice"), tr("Add a New &Invoice"),
               tr("Add a new blank invoice"), QStringLiteral("x-office-document"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    addCommand(QStringLiteral("actNewInvoiceFromQuote"), tr("Add a New Invoice &From A Quotation"),
               tr("Create a new invoice from a quotation"));
    addCommand(QStringLiteral("actNewCreditNote"), tr("Add a New &Credit Note"),
               tr("Add a new blank credit note"));
    addCommand(QStringLiteral("actNewPurchaseOrder"), tr("Add a New &Purchase Order"),
               tr("Add a new blank purchase order"));
    addCommand(QStringLiteral("actNewStockReceipt"), tr("Add New &Stock Receipt"),
               tr("Update stock receipts from Vendors or suppliers and update stock Qty balance"));
    addCommand(QStringLiteral("actDocumentList"), tr("Find/ &Edit Documents. Other Documents"),
               tr("Find or edit past documents. Add other documents. Edit receipts & payments"),
               QStringLiteral("edit-find"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    addCommand(QStringLiteral("actCustomDocTypes"), tr("Create/ &Manage Custom Document Types"),
               tr("Create, edit or delete custom document types"));
    addCommand(QStringLiteral("actQuickEmail"), tr("Send a Quic&k Email"),
               tr("Compose and send a quick email"), QStringLiteral("mail-message-new"));
    addCommand(QStringLiteral("actNewStatements"), tr("Send &New Customer Statements"),
               tr("Create and send new customer statement of accounts"));
    addCommand(QStringLiteral("actFindStatements"), tr("Find/ Edit Customer S&tatements"),
               tr("Find, edit, view or send customer statements already in mail boxes"),
               QStringLiteral("mail-send"));

    addCommand(QStringLiteral("actNewReceipt"), tr("New &Receipt From Customer"),
               tr("Enter new customer receipts to pay invoices, credit or debit notes"));
    addCommand(QStringLiteral("actNewPayment"), tr("New &Payment To Vendor"),
               tr("Enter new vendor payment to pay purchase orders"));
    addCommand(QStringLiteral("actRcptsPymts"), tr("Rcpts/ P&ymts"),
               tr("Find, add, edit customer receipts & vendor payments. Email or print them"),
               QStringLiteral("accessories-calculator"));

    addCommand(QStringLiteral("actCustomers"), tr("&Customers"),
               tr("Add, edit & delete customer records"), QStringLiteral("system-users"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    addCommand(QStringLiteral("actVendors"), tr("&Vendors"), tr("Add, edit or delete vendors"),
               QStringLiteral("contact-new"));
    addCommand(QStringLiteral("actInventoryList"), tr("Inventory &List"),
               tr("Add, edit or delete inventory lists"), QStringLiteral("package-x-generic"));
    addCommand(QStringLiteral("actInvtSubGroups"), tr("Inventory Sub &Groups"),
               tr("Add, edit or delete Inventory Groups"));
    addCommand(QStringLiteral("actUnitMeasure"), tr("&Unit Measure"),
               tr("Add or edit unit of measure items"));
    addCommand(QStringLiteral("actHistory"), tr("&History"),
               tr("View purchase history of an inventory item for a particular customer or "
                  "vendor"),
               QStringLiteral("document-open-recent"));
    addCommand(QStringLiteral("actAccounts"), tr("&Accounts"), tr("Add, edit or delete Accounts"));
    addCommand(QStringLiteral("actSalesPerson"), tr("&Sales Person"),
               tr("Add, edit or delete sales persons"));
    addCommand(QStringLiteral("actJobs"), tr("&Jobs"), tr("Add, edit or delete Jobs"));
    addCommand(QStringLiteral("actToDoList"), tr("&To-Do List"),
               tr("Add, edit or delete task, jobs, actions or schedules"));
    addCommand(QStringLiteral("actReports"), tr("&Reports"),
               tr("Preview, print, design and manage reports"),
               QStringLiteral("x-office-spreadsheet"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    addCommand(QStringLiteral("actUserAccounts"), tr("User Acc&ounts"),
               tr("Add, edit & delete users. Modify user permissions"));
    addCommand(QStringLiteral("actCompanyInfo"), tr("Company In&fo && Options"),
               tr("Edit company profile, default accounts and tax, email and other options"));

    addCommand(QStringLiteral("actHelpContents"), tr("&Contents"), tr("Browse Help Contents"),
               QStringLiteral("help-contents"))
        ->setShortcut(QKeySequence::HelpContents);
    addCommand(QStringLiteral("actVideoTutorials"), tr("&Video Tutorials"),
               tr("Go online to view video tutorials"));
    addCommand(QStringLiteral("actSupportHelpDesk"), tr("&Support Help Desk"),
               tr("Access our on-line Help Desk. Internet connection is required"));
    addCommand(QStringLiteral("actLiveUpdateCheck"), tr("Check &Now"),
               tr("Check the internet for newer versions and latest  news"),
               QStringLiteral("system-software-update"));
    addCommand(QStringLiteral("actLiveUpdateOptions"), tr("&Options"),
               tr("Enable or disable live update check at program start"));
    addCommand(QStringLiteral("actAbout"), tr("&About..."), {}, QStringLiteral("help-about"));
    addCommand(QStringLiteral("actWhatToDo"), tr("WhatToDo"), {});
    // Run by the send dialog, the options window and the mail-server check; it has no menu entry.
    addCommand(QStringLiteral("aMailServers"), tr("Outgoing Mail Servers"),
               tr("Add or edit mail server connections for this computer"),
               QStringLiteral("network-server"));

    // Toolbar buttons with captions of their own.
    addCommand(QStringLiteral("btnOpenClose"), tr("&Open"), tr("Open|Open a database"),
               QStringLiteral("document-open"));
    // This button and btnEmails have captions of their own but run actDocumentList and
    // actFindStatements. runCommand() forwards them, and UpdateMainWindowState() enables them
    // together with those commands.
    addCommand(QStringLiteral("btnInvoice"), tr("Documents"),
               tr("Open document list. Search or edit past documents. Add other documents like "
                  "Debit Notes, Delivery Orders, Packing List etc"),
               QStringLiteral("x-office-document"));
    addCommand(QStringLiteral("btnEmails"), tr("Statements"),
               tr("Find, edit or view customer statements in mail boxes"),
               QStringLiteral("mail-send"));
    addCommand(QStringLiteral("btnHelp"), tr("Help"), tr("Show help topics"),
               QStringLiteral("help-browser"));
    addCommand(QStringLiteral("btnExit"), tr("Exit"), tr("Exit|Exit application"),
               QStringLiteral("application-exit"));
}

// Lays out the menu bar from actions that already exist. Menus that come and go with the database,
// the user's permissions or the server mode are kept in members, because their menuAction() is
// hidden later; the database and help menus stay, so locals are enough.
void TfrmMain::createMenus()
{
    // at() throws std::out_of_range for an unknown name, so a typing error shows as soon as the
    // window is built and not as a null entry in a menu.
    const auto a = [this](const char* name) { return actions_.at(QLatin1String(name)); };
    QMenu* database = menuBar()->addMenu(tr("Data&base"));
    database->addAction(a("actDBAdministration"));
    database->addAction(a("actDBNew"));
    database->addAction(a("actDBOpen"));
    database->addAction(a("actDBClose"));
    database->addSeparator();
    mnuRepair_ = database->addMenu(tr("Optimization && &Repair"));
    mnuRepair_->setObjectName(QStringLiteral("mnuRepair"));
    mnuRepair_->addAction(a("actPackRepair"));
    mnuRepair_->addAction(a("actVerify"));
    mnuBackupRestore_ = database->addMenu(tr("Backup/ Re&store"));
    mnuBackupRestore_->setObjectName(QStringLiteral("mnuBackupRestore"));
    mnuBackupRestore_->addAction(a("actBackup"));
    mnuBackupRestore_->addAction(a("actRestore"));
    mnuImportExport_ = database->addMenu(tr("&Import/ Export"));
    mnuImportExport_->setObjectName(QStringLiteral("mnuImportExport"));
    mnuImportExport_->addAction(a("actImportWizard"));
    mnuImportExport_->addAction(a("actExportWizard"));
    database->addAction(a("actUpgradeImport"));
    database->addSeparator();
    database->addAction(a("actExit"));

    mnuDocuments_ = menuBar()->addMenu(tr("&Documents"));
    mnuDocuments_->setObjectName(QStringLiteral("mnuDocuments"));
    for (const char* n : {"actNewQuotation", "actNewInvoice", "actNewInvoiceFromQuote",
                          "actNewCreditNote", "actNewPurchaseOrder", "actNewStockReceipt"})
        mnuDocuments_->addAction(a(n));
    mnuDocuments_->addSeparator();
    mnuDocuments_->addAction(a("actDocumentList"));
    mnuDocuments_->addAction(a("actCustomDocTypes"));
    mnuDocuments_->addSeparator();
    for (const char* n : {"actQuickEmail", "actNewStatements", "actFindStatements"})
        mnuDocuments_->addAction(a(n));

    mnuReceipts_ = menuBar()->addMenu(tr("&Receipts/ Payments"));
    mnuReceipts_->setObjectName(QStringLiteral("mnuReceipts"));
    mnuReceipts_->addAction(a("actNewReceipt"));
    mnuReceipts_->addAction(a("actNewPayment"));
    // The list is otherwise only on the toolbar and the task panel, out of the keyboard's reach.
    mnuReceipts_->addSeparator();
    mnuReceipts_->addAction(a("actRcptsPymts"));

    mnuGoTo_ = menuBar()->addMenu(tr("&Go To"));
    mnuGoTo_->setObjectName(QStringLiteral("mnuGoTo"));
    mnuGoTo_->addAction(a("actCustomers"));
    mnuGoTo_->addAction(a("actVendors"));
    mnuInventory_ =
        mnuGoTo_->addMenu(ui::themeIcon(QStringLiteral("package-x-generic")), tr("&Inventory"));
    mnuInventory_->setObjectName(QStringLiteral("mnuInventory"));
    // The tool bar's drop-down holds these same QAction objects, and the documents menu shares
    // actNewStockReceipt, so enabling or hiding one changes it in each place.
    for (const char* n : {"actInventoryList", "actInvtSubGroups", "actNewStockReceipt",
                          "actUnitMeasure", "actHistory"})
        mnuInventory_->addAction(a(n));
    mnuGoTo_->addSeparator();
    for (const char* n : {"actAccounts", "actSalesPerson", "actJobs", "actToDoList"})
        mnuGoTo_->addAction(a(n));
    mnuGoTo_->addSeparator();
    mnuGoTo_->addAction(a("actReports"));
    mnuGoTo_->addSeparator();
    mnuGoTo_->addAction(a("actUserAccounts"));
    mnuGoTo_->addAction(a("actCompanyInfo"));

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(a("actHelpContents"));
    help->addAction(a("actVideoTutorials"));
    help->addAction(a("actSupportHelpDesk"));
    mnuLiveUpdate_ = help->addMenu(tr("&Live Update"));
    mnuLiveUpdate_->setObjectName(QStringLiteral("mnuLiveUpdate"));
    mnuLiveUpdate_->addAction(a("actLiveUpdateCheck"));
    mnuLiveUpdate_->addAction(a("actLiveUpdateOptions"));
    help->addSeparator();
    help->addAction(a("actAbout"));
}

void TfrmMain::createToolBar()
{
    tbarMain_ = addToolBar(tr("Main"));
    tbarMain_->setObjectName(QStringLiteral("tbarMain"));
    tbarMain_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbarMain_->setIconSize(QSize(32, 32));
    tbarMain_->setMovable(false);
    // The button's name and its action's name can differ: btnCustomers is the button of
    // actCustomers. The tool bar creates the QToolButton itself, so it is looked up after
    // addAction() and filed under the button's name for ToolButton().
    const auto button = [this](const QString& name, const QString& actionName) {
        QAction* action = actions_.at(actionName);
        tbarMain_->addAction(action);
        if (auto* b = qobject_cast<QToolButton*>(tbarMain_->widgetForAction(action)))
            toolButtons_[name] = b;
    };
    // Separators are filed by name so that they can be hidden along with the buttons beside them;
    // otherwise hidden buttons would leave a row of bare lines.
    const auto separator = [this](const QString& name) {
        QAction* s = tbarMain_->addSeparator();
        s->setObjectName(name);
        separators_[name] = s;
    };
    button(QStringLiteral("btnOpenClose"), QStringLiteral("btnOpenClose"));
    separator(QStringLiteral("sep1"));
    button(QStringLiteral("btnInvoice"), QStringLiteral("btnInvoice"));
    separator(QStringLiteral("sep2"));
    button(QStringLiteral("btnRcptsPymts"), QStringLiteral("actRcptsPymts"));
    button(QStringLiteral("btnCustomers"), QStringLiteral("actCustomers"));
    separator(QStringLiteral("sep3"));
    button(QStringLiteral("btnVendors"), QStringLiteral("actVendors"));
    separator(QStringLiteral("sep4"));

    // Inventory runs Inventory List and drops down the other inventory commands.
    mnuInventoryDrop_ = new QMenu(this);
    for (const char* n : {"actInventoryList", "actInvtSubGroups", "actNewStockReceipt",
                          "actUnitMeasure", "actHistory"})
        mnuInventoryDrop_->addAction(actions_.at(QLatin1String(n)));
    // Made by hand and not with button(), because it is a split button: with MenuButtonPopup the
    // main part runs Inventory List and the arrow opens the menu.
    auto* inventory = new QToolButton(tbarMain_);
    inventory->setObjectName(QStringLiteral("btnInventory"));
    inventory->setText(tr("&Inventory"));
    inventory->setIcon(ui::themeIcon(QStringLiteral("package-x-generic")));
    inventory->setToolTip(tr("Add, edit or delete inventory lists"));
    inventory->setStatusTip(tr("Add, edit or delete inventory lists"));
    inventory->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    inventory->setPopupMode(QToolButton::MenuButtonPopup);
    inventory->setMenu(mnuInventoryDrop_);
    connect(inventory, &QToolButton::clicked, this,
            [this] { runCommand(QStringLiteral("actInventoryList")); });
    // Qt changes the visibility of a widget in a tool bar through the action that addWidget()
    // returns, not through the widget. That action is filed in actions_ and tips_ by hand, so
    // setVisible() and the forwarding table can treat it like the commands made by addCommand().
    QAction* inventoryAction = tbarMain_->addWidget(inventory);
    inventoryAction->setObjectName(QStringLiteral("btnInventoryDrop"));
    actions_[QStringLiteral("btnInventoryDrop")] = inventoryAction;
    tips_[QStringLiteral("btnInventoryDrop")] = inventory->toolTip();
    toolButtons_[QStringLiteral("btnInventory")] = inventory;

    button(QStringLiteral("btnHistory"), QStringLiteral("actHistory"));
    separator(QStringLiteral("sep5"));
    button(QStringLiteral("btnReports"), QStringLiteral("actReports"));
    separator(QStringLiteral("sep6"));
    button(QStringLiteral("btnEmails"), QStringLiteral("btnEmails"));
    separator(QStringLiteral("sep7"));
    button(QStringLiteral("btnHelp"), QStringLiteral("btnHelp"));
    button(QStringLiteral("btnExit"), QStringLiteral("btnExit"));
}

QLabel* TfrmMain::addTaskLink(QWidget* parent, const QString& name, const QString& caption,
                              const QString& command)
{
    auto* link = new QLabel(parent);
    link->setObjectName(name);
    // The link target is the command's name, so linkActivated passes runCommand() its key
    // directly. The caption is escaped because the label is rich text, where the ampersand in
    // "Invoices & Other Documents" has a meaning of its own.
    link->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(command, caption.toHtmlEscaped()));
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setCursor(Qt::PointingHandCursor);
    if (QAction* a = Command(command)) {
        link->setToolTip(a->toolTip());
        link->setStatusTip(a->statusTip());
    }
    connect(link, &QLabel::linkActivated, this, [this](const QString& c) { runCommand(c); });
    // UpdateMainWindowState() walks this list to grey the links and uses each command's action
    // directly, so a link's command must have been registered with addCommand().
    taskLinks_.emplace_back(link, command);
    return link;
}

// Needs the actions to exist already, as addTaskLink() copies their tips. The panel is seen while
// a database is open; UpdateMainWindowState() fills in its database line and shows or hides it as
// a whole.
void TfrmMain::createTaskPanel(QWidget* parent)
{
    pnlCommonTasks_ = new QWidget(parent);
    pnlCommonTasks_->setObjectName(QStringLiteral("pnlCommonTasks"));
    auto* grid = new QGridLayout(pnlCommonTasks_);
    grid->setHorizontalSpacing(48);
    grid->setVerticalSpacing(6);
    const auto headingLabel = [this](const QString& text) {
        auto* l = new QLabel(text, pnlCommonTasks_);
        QFont f = l->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.2);
        l->setFont(f);
        return l;
    };
    lblCurDB_ = new QLabel(tr("Database : "), pnlCommonTasks_);
    lblCurDB_->setObjectName(QStringLiteral("lblCurDB"));
    QFont f = lblCurDB_->font();
    f.setBold(true);
    lblCurDB_->setFont(f);
    grid->addWidget(lblCurDB_, 0, 0, 1, 2);

    grid->addWidget(headingLabel(tr("Documents")), 1, 0);
    lblAddNewQT_ = addTaskLink(pnlCommonTasks_, QStringLiteral("lblAddNewQT"),
                               tr("Add New Quotation"), QStringLiteral("actNewQuotation"));
    lblAddNewINFromDoc_ = addTaskLink(pnlCommonTasks_, QStringLiteral("lblAddNewINFromDoc"),
                                      tr("Add A New Invoice From Another Document"),
                                      QStringLiteral("actNewInvoiceFromQuote"));
    auto* left = new QVBoxLayout;
    left->addWidget(lblAddNewQT_);
    left->addWidget(addTaskLink(pnlCommonTasks_, QStringLiteral("lblAddNewIN"),
                                tr("Add New Invoice"), QStringLiteral("actNewInvoice")));
    left->addWidget(lblAddNewINFromDoc_);
    left->addWidget(addTaskLink(pnlCommonTasks_, QStringLiteral("lblAddNewCN"),
                                tr("Add A New Credit Note"), QStringLiteral("actNewCreditNote")));
    left->addWidget(addTaskLink(pnlCommonTasks_, QStringLiteral("lblAddNewPO"),
                                tr("Add A New Purchase Order"),
                                QStringLiteral("actNewPurchaseOrder")));
    left->addWidget(addTaskLink(pnlCommonTasks_, QStringLiteral("lblDocList"),
                                tr("Search, Add, Edit Invoices & Other Documents"),
                                QStringLiteral("actDocumentList")));
    left->addStretch(1);
    // Starts at row 2, column 0 and is three rows high, so the document links stand beside rows 2
    // to 4 of the right column: the receipt links, the Email heading and the email links.
    grid->addLayout(left, 2, 0, 3, 1);

    grid->addWidget(headingLabel(tr("Receipts/ Payments")), 1, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(addTaskLink(pnlCommonTasks_, QStringLiteral("lblNewReceipt"),
                                 tr("New Receipt From Customer"), QStringLiteral("actNewReceipt")));
    right->addWidget(addTaskLink(pnlCommonTasks_, QStringLiteral("lblNewPayment"),
                                 tr("New Payment To Vendor"), QStringLiteral("actNewPayment")));
    right->addWidget(addTaskLink(pnlCommonTasks_, QStringLiteral("lblRcptsPymts"),
                                 tr("Search, Edit or Email Receipts & Payments"),
                                 QStringLiteral("actRcptsPymts")));
    grid->addLayout(right, 2, 1);
    grid->addWidget(headingLabel(tr("Email")), 3, 1);
    auto* email = new QVBoxLayout;
    email->addWidget(addTaskLink(pnlCommonTasks_, QStringLiteral("lblQuickEmail"),
                                 tr("Send a Quick Email"), QStringLiteral("actQuickEmail")));
    email->addWidget(addTaskLink(pnlCommonTasks_, QStringLiteral("lblStatements"),
                                 tr("Send Customer Statements"),
                                 QStringLiteral("actFindStatements")));
    email->addStretch(1);
    grid->addLayout(email, 4, 1);
}

// Null for an unknown name. Code here that passes a name registered in createActions() uses the
// result directly; with a name from elsewhere, test it first.
QAction* TfrmMain::Command(const QString& name) const
{
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

QToolButton* TfrmMain::ToolButton(const QString& name) const
{
    const auto it = toolButtons_.find(name);
    return it == toolButtons_.end() ? nullptr : it->second;
}

QAction* TfrmMain::Separator(const QString& name) const
{
    const auto it = separators_.find(name);
    return it == separators_.end() ? nullptr : it->second;
}

void TfrmMain::SetCommandHandler(const QString& name, std::function<void()> handler)
{
    // Wrapped in the lambda below, an empty function would look like a real handler, enable the
    // command and throw std::bad_function_call when run. It is passed on as an empty handler of
    // the other kind instead, which removes the entry.
    if (!handler) {
        SetCommandHandler(name, std::function<void(TDBPerm)>());
        return;
    }
    SetCommandHandler(name, [h = std::move(handler)](TDBPerm) { h(); });
}

// An entry in handlers_ is what enables a command, so an empty handler has to be erased and not
// stored. The window is refreshed at once, without waiting for the next change of database.
void TfrmMain::SetCommandHandler(const QString& name, std::function<void(TDBPerm)> handler)
{
    if (handler)
        handlers_[name] = std::move(handler);
    else
        handlers_.erase(name);
    UpdateMainWindowState();
}

// Gives the user's level for a command, or throws core::Error with that command's refusal, so a
// caller that gets a value may go on. For actNewInvoice the row has docType 1: if
// DocTypePermission(1) gives read-only, that is below dpmAdd and throws kDocRefusal, while dpmAdd
// itself is returned. The handler receives the level and can adapt to it.
TDBPerm TfrmMain::CommandPermission(const QString& name)
{
    if (name == QLatin1String("actImportWizard") || name == QLatin1String("actExportWizard")) {
        for (const QString& column : kWizardModules)
            if (!main2_ || main2_->UserPermission(column) != dpmFull)
                throw core::Error(kWizardRefusal);
        return dpmFull;
    }
    for (const TCommandGate& gate : commandGates()) {
        if (name != QLatin1String(gate.command))
            continue;
        // Starting from no access means that a missing data module, or a missing
        // DocTypePermission, refuses the command, because each gate asks for at least read-only.
        TDBPerm level = dpmNoAccess;
        if (gate.docType > 0)
            level = DocTypePermission ? DocTypePermission(gate.docType) : dpmNoAccess;
        else if (main2_)
            level = main2_->UserPermission(QLatin1String(gate.column));
        if (level < gate.minimum)
            throw core::Error(gate.message);
        return level;
    }
    // No gate, no restriction: a new command that needs a permission has to be given a row in
    // commandGates().
    return dpmFull;
}

void TfrmMain::guarded(const std::function<void()>& flow)
{
    // The result is dropped here. Callers that need the outcome start a local at false and set it
    // inside the flow, so an error leaves it false.
    RunGuarded(prompt_, flow);
}

// Names are tried from the top: the window's own commands first, then the two forwarding buttons,
// then handlers_. A handler registered under one of the earlier names is therefore not reached,
// and a name that matches nothing is ignored.
void TfrmMain::runCommand(const QString& name)
{
    if (name == QLatin1String("actDBNew"))
        actDBNewExecute();
    else if (name == QLatin1String("actDBOpen"))
        actDBOpenExecute();
    else if (name == QLatin1String("actDBClose"))
        guarded([this] { CloseConnections(); });
    else if (name == QLatin1String("btnOpenClose"))
        DatabaseOpen() ? runCommand(QStringLiteral("actDBClose")) : actDBOpenExecute();
    else if (name == QLatin1String("actExit") || name == QLatin1String("btnExit"))
        close();
    else if (name == QLatin1String("actHelpContents") || name == QLatin1String("btnHelp"))
        ShowHelpContents();
    else if (name == QLatin1String("actWhatToDo"))
        actWhatToDoExecute();
    else if (name == QLatin1String("actAbout"))
        ShowAboutBox();
    else if (name == QLatin1String("actVideoTutorials") ||
             name == QLatin1String("actSupportHelpDesk")) {
        if (!shell::OpenUrl(QUrl(SupportPage)))
            prompt_.warning(tr("The page %1 cannot be opened. Check that a web browser is set up.")
                                .arg(SupportPage));
    } else if (name == QLatin1String("btnInvoice"))
        runCommand(QStringLiteral("actDocumentList"));
    else if (name == QLatin1String("btnEmails"))
        runCommand(QStringLiteral("actFindStatements"));
    else if (const auto it = handlers_.find(name); it != handlers_.end() && it->second) {
        // The login comes before the handler and the permission check. An error inside
        // AskAdminLogin() leaves loggedOn false, so the command ends there just as it does when
        // the login is cancelled.
        if (name == QLatin1String("actDBAdministration")) {
            bool loggedOn = false;
            guarded([&] { loggedOn = AskAdminLogin(); });
            if (!loggedOn)
                return;
        }
        // The maintenance windows work on a closed database.
        const auto closeQuestion = kCloseFirst.find(name);
        // With no database open there is no question. A refusal, or an unsaved edit that the user
        // chose to keep in CloseConnections(), stops the command before its window appears.
        if (closeQuestion != kCloseFirst.end() && DatabaseOpen()) {
            if (!prompt_.confirm(closeQuestion->second))
                return;
            bool closed = false;
            guarded([&] { closed = CloseConnections(); });
            if (!closed)
                return;
        }
        // A copy: the handler may replace itself.
        const std::function<void(TDBPerm)> handler = it->second;
        // The permission check is part of the guarded flow, so its core::Error is caught there and
        // the handler is not called.
        guarded([this, name, handler] {
            const TDBPerm level = CommandPermission(name);
            std::optional<ui::WaitCursor> wait;
            if (kHourglassCommands.contains(name))
                wait.emplace();
            handler(level);
        });
        // The formats come from the company record, so they are read again once its window has
        // returned, whether or not the flow failed.
        if (name == QLatin1String("actCompanyInfo"))
            ApplyCompanyFormats();
    }
}

// --- window state ------------------------------------------------------------------------------

bool TfrmMain::DatabaseOpen() const
{
    return main2_ && main2_->IsConnected();
}

void TfrmMain::setVisible(const QStringList& names, bool visible)
{
    // A name may be that of an action or of a separator, and actions are tried first. One that is
    // neither is passed over without a message, so mind the spelling when adding to a list.
    for (const QString& n : names) {
        if (QAction* a = Command(n))
            a->setVisible(visible);
        else if (const auto s = separators_.find(n); s != separators_.end())
            s->second->setVisible(visible);
    }
}

// New and Open are enabled while no database is open, Close while one is. The methods behind New
// and Open still ask before closing a database, since RestoreCompleted() and the welcome dialog
// call them without going through the actions.
void TfrmMain::ControlsVisible(bool open)
{
    mnuGoTo_->menuAction()->setVisible(open);
    Command(QStringLiteral("actDBClose"))->setEnabled(open);
    Command(QStringLiteral("actDBNew"))->setEnabled(!open);
    Command(QStringLiteral("actDBOpen"))->setEnabled(!open);
    mnuImportExport_->menuAction()->setVisible(open);
}

// Works the whole state out afresh, so it can be called at any time and twice in a row. Later
// steps override earlier ones: first the open or closed state, then the terminal server mode, then
// the user's permissions, and then the greying of the links, which reads the enabled states just
// set. Keep that order when adding a step.
void TfrmMain::UpdateMainWindowState()
{
    const bool open = DatabaseOpen();
    const QString title = QApplication::applicationDisplayName();
    // Commands whose windows are not part of this program yet stay disabled.
    const auto available = [this](QAction* action, const QString& name, bool on) {
        action->setEnabled(on);
        action->setToolTip(on ? tips_[name] : kNotAvailable);
    };
    // The window's own commands are left out because they need no handler; ControlsVisible() below
    // sets New, Open and Close. For the others, having a handler means being enabled.
    for (const auto& [name, action] : actions_)
        if (!kOwnCommands.contains(name) && tips_.count(name))
            available(action, name, handlers_.count(name) > 0);
    // Has to run after the loop above, which judged these buttons by their own names. Here
    // btnInvoice takes its state from the handler of actDocumentList, and so on for the other two.
    for (const auto& [button, command] : kForwardingButtons)
        available(Command(QLatin1String(button)), QLatin1String(button),
                  handlers_.count(QLatin1String(command)) > 0);
    ControlsVisible(open);
    QAction* openClose = Command(QStringLiteral("btnOpenClose"));
    if (open) {
        setWindowTitle(title + QStringLiteral(" : ") + CurrentConnection.Name);
        // The values go in through one arg() call, which fills all the markers in a single pass.
        // Chained calls would take a percent sign and digit inside a path or user name for another
        // marker.
        if (CurrentConnection.IsRemote)
            statusPanel1_->setText(QStringLiteral("Remote DB : %1 @ %2 | Logged on as : %3")
                                       .arg(CurrentConnection.RemoteDatabase,
                                            CurrentConnection.HostAddress, CurrentUser.UserName));
        else
            statusPanel1_->setText(QStringLiteral("Local DB : %1 | Logged on as : %2")
                                       .arg(QDir::toNativeSeparators(CurrentConnection.DataPath),
                                            CurrentUser.UserName));
        lblCurDB_->setText(QStringLiteral("Database : %1,  Logged on as : %2")
                               .arg(main2_->CurrentCompany.CompanyName, CurrentUser.UserName));
        openClose->setText(tr("&Close"));
        openClose->setIcon(ui::themeIcon(QStringLiteral("window-close")));
        openClose->setToolTip(tr("Close the current database"));
        openClose->setStatusTip(tr("Close the current database"));
        statusPanel2_->setText(QStringLiteral("%1 | Permission level : %2")
                                   .arg(main2_->CurrentCompany.CompanyName,
                                        TdmodMain2::PermissionName(main2_->UserPermission(
                                            QStringLiteral("PidSettings")))));
        statusPanel1_->setToolTip(statusPanel1_->text());
        statusPanel2_->setToolTip(statusPanel2_->text());
        ApplyCompanyFormats();
        // The company's own word for a quotation: with "Estimate" the link reads "Add New
        // Estimate". The anchor is written without a style here, and the loop near the end greys
        // it again if its command is disabled.
        const QString quote = main2_->RegionalTerms.QuoteWord;
        lblAddNewQT_->setText(QStringLiteral("<a href=\"actNewQuotation\">%1</a>")
                                  .arg(tr("Add New %1").arg(quote).toHtmlEscaped()));
        lblAddNewQT_->setToolTip(tr("Add a new blank %1").arg(quote));
        lblAddNewINFromDoc_->setToolTip(
            tr("Create a new invoice and fill with contents from a %1 or another document")
                .arg(quote));
    } else {
        for (const auto& [name, b] : toolButtons_)
            b->setDown(false);
        setWindowTitle(title + QStringLiteral(" : ") + kNoDatabase);
        statusPanel1_->setText(kNoDatabase);
        statusPanel2_->clear();
        statusPanel1_->setToolTip({});
        statusPanel2_->setToolTip({});
        lblCurDB_->setText(tr("Database : "));
        openClose->setText(tr("&Open"));
        openClose->setIcon(ui::themeIcon(QStringLiteral("document-open")));
        openClose->setToolTip(tr("Open"));
        openClose->setStatusTip(tr("Open a database"));
    }
    // With a database open this shows the whole list, and ApplyPermissionVisibility() further down
    // takes away what the user has no access to. That call must therefore stay behind this one.
    setVisible({QStringLiteral("actCustomers"), QStringLiteral("actInventoryList"),
                QStringLiteral("actVendors"), QStringLiteral("actHistory"),
                QStringLiteral("actNewReceipt"), QStringLiteral("actNewPayment"),
                QStringLiteral("actReports"), QStringLiteral("actVerify"),
                QStringLiteral("actFindStatements"), QStringLiteral("actRcptsPymts"),
                QStringLiteral("btnInvoice"), QStringLiteral("btnInventoryDrop"),
                QStringLiteral("btnEmails"), QStringLiteral("sep2"), QStringLiteral("sep3"),
                QStringLiteral("sep4"), QStringLiteral("sep5"), QStringLiteral("sep6")},
               open);
    pnlCommonTasks_->setVisible(open);
    mnuDocuments_->menuAction()->setVisible(open);
    mnuReceipts_->menuAction()->setVisible(open);
    Command(QStringLiteral("actDBAdministration"))->setVisible(false);
    // Comes after the general rules because it has to win over them: ControlsVisible() has just
    // shown the import and export menu for an open database, and here it is hidden again. The
    // administration command, hidden one line earlier, comes back.
    if (TerminalServerMode) {
        setVisible({QStringLiteral("actDBNew"), QStringLiteral("actBackup"),
                    QStringLiteral("actRestore"), QStringLiteral("actUpgradeImport")},
                   false);
        for (QMenu* m : {mnuRepair_, mnuBackupRestore_, mnuImportExport_, mnuLiveUpdate_})
            m->menuAction()->setVisible(false);
        Command(QStringLiteral("actDBAdministration"))->setVisible(true);
        statusPanel1_->setText(
            open ? QStringLiteral("Remote Database Open : %1").arg(CurrentConnection.Name)
                 : kNoDatabase);
    }
    mnuInventory_->menuAction()->setVisible(open);
    if (open)
        ApplyPermissionVisibility();
    // A link is greyed while its command is.
    for (const auto& [link, command] : taskLinks_) {
        link->setEnabled(Command(command)->isEnabled());
        // The anchor carries its own colour: a link that cannot run is greyed like any other
        // disabled text, not left in link blue.
        static const QRegularExpression anchor(QStringLiteral("<a href=\"([^\"]*)\"[^>]*>"));
        // The pattern also takes in a style left by an earlier run, so the opening tag is swapped
        // and styles do not pile up. Group 1 carries the command's name over, which runCommand()
        // needs once the link can be used again.
        const QString anchorOpen =
            link->isEnabled()
                ? QStringLiteral("<a href=\"\\1\">")
                : QStringLiteral("<a href=\"\\1\" style=\"color: %1; text-decoration: none\">")
                      .arg(link->palette().color(QPalette::Disabled, QPalette::WindowText).name());
        link->setText(link->text().replace(anchor, anchorOpen));
        // The quotation links name the company's word for a quotation, whatever their state.
        if (link != lblAddNewQT_ && link != lblAddNewINFromDoc_)
            link->setToolTip(link->isEnabled() ? tips_[command] : kNotAvailable);
    }
    statusPanel2_->setVisible(!statusPanel2_->text().isEmpty());
    writeStateFile();
}

void TfrmMain::writeStateFile() const
{
    // For automation and support: the window's caption and status panels, as the user sees them.
    const QString file = qEnvironmentVariable("ZOLVO_STATE_FILE");
    if (file.isEmpty())
        return;
    // QSaveFile writes to a temporary file and commit() renames it over the old one, so a reader
    // finds either the previous state or the whole new one. A file that cannot be opened is
    // skipped without a message.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    // With no database open the second line reads "Status1=No databases open" and the third has
    // nothing after its equals sign. All three lines are written each time.
    const QString text = QStringLiteral("Caption=%1\nStatus1=%2\nStatus2=%3\n")
                             .arg(windowTitle(), statusPanel1_->text(), statusPanel2_->text());
    out.write(text.toUtf8());
    out.commit();
}

// Hides what the user has no access to at all; refusing is the work of CommandPermission().
// Read-only on PidReceipts, for example, keeps the receipts menu in sight, yet New Receipt is
// refused when run because its gate asks for dpmAdd.
void TfrmMain::ApplyPermissionVisibility()
{
    if (!DatabaseOpen())
        return;
    const auto allowed = [this](const char* column) {
        return main2_->UserPermission(QLatin1String(column)) > dpmNoAccess;
    };
    setVisible({QStringLiteral("actUserAccounts")}, allowed("PidUsers"));
    setVisible({QStringLiteral("actCompanyInfo")}, allowed("PidSettings"));
    // Each separator is tied to the button that follows it on the tool bar, so sep5 goes with
    // Reports, sep3 with Vendors and sep2 with the receipts button.
    setVisible({QStringLiteral("actReports"), QStringLiteral("sep5")}, allowed("PidReportsPrvw"));
    setVisible({QStringLiteral("actCustomers")}, allowed("PidCustomers"));
    setVisible({QStringLiteral("actVendors"), QStringLiteral("sep3")}, allowed("PidVendors"));
    const bool receipts = allowed("PidReceipts");
    setVisible({QStringLiteral("actRcptsPymts"), QStringLiteral("sep2")}, receipts);
    mnuReceipts_->menuAction()->setVisible(receipts);
    setVisible(
        {QStringLiteral("actNewStatements"), QStringLiteral("btnEmails"), QStringLiteral("sep6")},
        allowed("PidCustStatements"));
    const bool inventory = allowed("PidInventory");
    setVisible(
        {QStringLiteral("btnInventoryDrop"), QStringLiteral("actHistory"), QStringLiteral("sep4")},
        inventory);
    mnuInventory_->menuAction()->setVisible(inventory);
    setVisible({QStringLiteral("actAccounts")}, allowed("PidAccounts"));
    setVisible({QStringLiteral("actSalesPerson")}, allowed("PidSalesPersons"));
    setVisible({QStringLiteral("actToDoList")}, allowed("PidToDoList"));
}

// Runs after opening, after the company window and each time the program comes to the front, so a
// change saved meanwhile by another session shows without reopening the database.
void TfrmMain::ApplyCompanyFormats()
{
    if (!DatabaseOpen())
        return;
    try {
        const db::Result r = main2_->dbMainSession().select(
            QStringLiteral("SELECT \"BaseCurrSym\", \"DateFormat\" FROM \"Company\""));
        if (r.rows.empty())
            return;
        // Starts from the settings in force, so that fields other than these two keep their
        // values. The currency symbol is taken over even when blank, unlike the date format.
        ui::FormatSettings formats = main2_->CompanyFormatter().settings();
        formats.currencySymbol = r.value(0, QStringLiteral("BaseCurrSym")).toString().trimmed();
        const QString date = r.value(0, QStringLiteral("DateFormat")).toString().trimmed();
        // A company without a date format leaves the one in force.
        if (!date.isEmpty())
            formats.dateFormat = date;
        main2_->CompanyFormatter().setSettings(formats);
    } catch (const std::exception&) {
        // A lost connection shows itself at the next command; activation must not fail.
    }
}

void TfrmMain::AppOnActivate()
{
    ApplyCompanyFormats();
}

// --- first activation and start-up -------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent* event)
{
    // firstActivation_ lets the start-up steps below run once, so hiding and showing the window
    // again does not bring the connection picker back.
    QMainWindow::showEvent(event);
    if (!firstActivation_)
        return;
    FormShow();
    firstActivation_ = false;
    if (StartupUpdateCheck)
        StartupUpdateCheck();
    // After the window has been painted, so that the dialogs open over it.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TfrmMain::FormShow()
{
    UpdateMainWindowState();
    repaint();
}

// The modules have to be set before the window is first shown: without them this returns, and
// showEvent() does not queue it a second time.
void TfrmMain::FormActivate()
{
    if (!client_ || !main_)
        return;
    RestorePlacement();
    bool stored = false;
    // A connection may be stored in either table, so both are opened before they are counted. If
    // opening fails, start-up ends here with the main window idle and no further dialog.
    if (!RunGuarded(prompt_, [&] {
            client_->OpenTableWithRepair(client_->tConnections());
            client_->OpenTable(client_->tRemoteDatabases());
            stored = client_->tConnections().recordCount() > 0 ||
                     client_->tRemoteDatabases().recordCount() > 0;
        }))
        return;
    // Three ways on. With a stored connection the picker opens. Without one, the terminal server
    // mode just points to the administration menu, since New is hidden there, and otherwise the
    // welcome dialog offers the two first steps.
    if (stored)
        actDBOpenExecute();
    else if (TerminalServerMode)
        prompt_.information(QStringLiteral(
            "There are no databases setup on this server. Click the menu option Database | "
            "Administration to create a new database or make a connection to an existing "
            "database folder"));
    else
        actWhatToDoExecute();
}

void TfrmMain::actWhatToDoExecute()
{
    TdlgWhatToDo dialog(this);
    // Both members must be set before exec(). The second opens the picker even when the wizard was
    // cancelled, so the user can still choose or add a connection there.
    dialog.NewDatabase = [this] { actDBNewExecute(); };
    dialog.ConnectToExisting = [this] {
        RunAddConnectionWizard();
        actDBOpenExecute();
    };
    dialog.exec();
}

// --- placement ---------------------------------------------------------------------------------

QRect TfrmMain::PlacementOnScreens(const QRect& stored, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return stored;
    QRect screen = screens.front();
    // Starts at -1 so that the first screen is taken even without any overlap. best is then 0,
    // which sends the search on to the nearest screen below.
    qint64 best = -1;
    for (const QRect& s : screens) {
        // The screen that holds most of the window wins. A window of 1024 by 700 at (1800, 100),
        // across two screens of 1920 by 1080 side by side, has 120 x 700 = 84000 pixels on the
        // left one and 904 x 700 = 632800 on the right one, so the right one is taken.
        const QRect common = s.intersected(stored);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > best) {
            best = area;
            screen = s;
        }
    }
    if (best <= 0) {
        // Nothing of it on any screen: the screen nearest to it.
        qint64 nearest = -1;
        for (const QRect& s : screens) {
            // The squared distance between the centres is enough for comparing. The conversion to
            // qint64 comes before the multiplication, so that far-off coordinates do not overflow
            // an int.
            const QPoint d = s.center() - stored.center();
            const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
            if (nearest < 0 || distance < nearest) {
                nearest = distance;
                screen = s;
            }
        }
    }
    // The size is cut to the screen first. Otherwise the upper bound of the position could fall
    // below the lower one, which std::clamp does not allow. For the window above, left must lie
    // between 1920 and 3839 - 1024 + 1 = 2816, so 1800 becomes 1920, while top stays at 100.
    const int width = std::clamp(stored.width(), 1, screen.width());
    const int height = std::clamp(stored.height(), 1, screen.height());
    const int left = std::clamp(stored.left(), screen.left(), screen.right() - width + 1);
    const int top = std::clamp(stored.top(), screen.top(), screen.bottom() - height + 1);
    return QRect(left, top, width, height);
}

void TfrmMain::RestorePlacement()
{
    if (!main_)
        return;
    settings::RegistrySettings& r = main_->RegSettings();
    // The stored width doubles as the sign that a placement was kept: a missing value reads as -1,
    // and 0 or more counts as kept.
    if (r.readInteger(kScreen, QStringLiteral("SCR_HSize"), -1) < 0) {
        // Nothing kept yet: the design size, in the middle of the screen.
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        if (s) {
            const QRect area = s->availableGeometry();
            // boundedTo() cuts the design size to a small screen: 1024 by 700 on a free area of
            // 800 by 560 becomes 800 by 560.
            QRect placed(QPoint(), size().boundedTo(area.size()));
            placed.moveCenter(area.center());
            resize(placed.size());
            move(placed.topLeft());
        }
        return;
    }
    const QRect stored(r.readInteger(kScreen, QStringLiteral("SCR_Left"), x()),
                       r.readInteger(kScreen, QStringLiteral("SCR_Top"), y()),
                       r.readInteger(kScreen, QStringLiteral("SCR_HSize"), width()),
                       r.readInteger(kScreen, QStringLiteral("SCR_VSize"), height()));
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens << s->availableGeometry();
    const QRect placed = PlacementOnScreens(stored, screens);
    resize(placed.size());
    move(placed.topLeft());
}

void TfrmMain::SavePlacement()
{
    if (!main_)
        return;
    settings::RegistrySettings& r = main_->RegSettings();
    // x() and y() include the window frame while width() and height() do not, which matches move()
    // and resize() in RestorePlacement(). Storing the position from geometry() instead would shift
    // the window by the frame's size at each start.
    r.writeInteger(kScreen, QStringLiteral("SCR_HSize"), width());
    r.writeInteger(kScreen, QStringLiteral("SCR_VSize"), height());
    r.writeInteger(kScreen, QStringLiteral("SCR_Top"), y());
    r.writeInteger(kScreen, QStringLiteral("SCR_Left"), x());
}

// --- open, new, close ----------------------------------------------------------------------------

bool TfrmMain::OpenConnection(const TDbase& connection)
{
    bool opened = false;
    {
        // The inner block makes this guard run before the signal is sent. By then each level of
        // please-wait is gone and the window shows the real state, also after an error.
        const auto after = qScopeGuard([this] {
            while (pleaseWaitDepth_ > 0)
                HidePleaseWait();
            UpdateMainWindowState();
        });
        opened = RunGuarded(prompt_, [&] {
            // CurrentConnection changes after OpenDatabase() has returned, so an exception leaves
            // the earlier one in place. The user is then taken from the module.
            main2_->OpenDatabase(connection);
            CurrentConnection = connection;
            CurrentUser = main2_->CurrentUser;
        });
    }
    emit databaseStateChanged(DatabaseOpen());
    // Both conditions count: a flow that ended without an error but left no database open is a
    // failure too.
    return opened && DatabaseOpen();
}

void TfrmMain::actDBOpenExecute()
{
    if (!client_ || !main2_)
        return;
    if (DatabaseOpen()) {
        if (!prompt_.confirm(
                QStringLiteral("This will close your current database. Do you wish to continue")))
            return;
        // False means that the user kept the database open after a failed save, and another must
        // not be opened over it.
        if (!CloseConnections())
            return;
    }
    TdlgGetDBToOpen picker(*client_, main_->RegSettings(), prompt_, TerminalServerMode, this);
    // The picker reaches the wizard and the editor through these hooks, so they have to be set
    // before ChooseConnection() runs it.
    picker.AddConnection = [this] { return RunAddConnectionWizard(); };
    picker.EditRemoteConnections = [this] { EditRemoteConnections(); };
    connect(&picker, &TdlgBase::helpRequested, this, &TfrmMain::ShowHelpContext);
    TDbase chosen = CurrentConnection;
    if (!ChooseConnection(chosen, picker)) {
        // A cancelled choice also resets the user, so that AskLogin() does not offer the last name
        // at the next login.
        CurrentUser = TUser{};
        return;
    }
    OpenConnection(chosen);
}

bool TfrmMain::RunAddConnectionWizard()
{
    bool added = false;
    RunGuarded(prompt_, [&] {
        db::Table& t = client_->tConnections();
        client_->OpenTableWithRepair(t);
        // True when the table is already in an edit, in which case the wizard goes on with that
        // row. Otherwise a fresh row is appended, with both settings at 0.
        const bool inserted = t.isEditing();
        if (!inserted) {
            t.append();
            t.setValue(QStringLiteral("ConnectionType"), 0);
            t.setValue(QStringLiteral("ConnectionSpeed"), 0);
        }
        TdgAddNewConnection wizard(t, *main_, prompt_, *this, this);
        connect(&wizard, &TdgAddNewConnection::helpRequested, this, &TfrmMain::ShowHelpContext);
        added = wizard.exec() == QDialog::Accepted;
        // A row still in edit here was not posted by the wizard, so it is dropped and a cancelled
        // wizard leaves no half-filled connection. For a new connection to last, the wizard has to
        // post the row itself.
        if (t.isEditing())
            t.cancel();
    });
    return added;
}

void TfrmMain::EditRemoteConnections()
{
    if (!client_)
        return;
    TdlgRemoteDB editor(*client_, prompt_, this);
    connect(&editor, &TdlgBase::helpRequested, this, &TfrmMain::ShowHelpContext);
    // A connection file always goes through the built-in send dialog, whatever this computer's
    // route, and is written into this run's own folder rather than a shared one.
    if (emailRoute_.ShowSendEmailDialog)
        editor.SendEmail = [this](const TEmailProperties& email) {
            emailRoute_.ShowSendEmailDialog(email, false, false);
        };
    editor.EmailFolder = TempFolder();
    editor.exec();
}

bool TfrmMain::RunNewDatabaseWizard()
{
    // The hook, when set, stands in for the dialog. It has to fill both records before it returns
    // true, since actDBNewExecute() reads them straight afterwards.
    if (NewDatabaseWizard)
        return NewDatabaseWizard(CurrentConnection, CurrentUser);
    TdlgGetNewDBInfo wizard(*main_, prompt_, this);
    connect(&wizard, &TdlgGetNewDBInfo::helpRequested, this, &TfrmMain::ShowHelpContext);
    if (wizard.exec() != QDialog::Accepted)
        return false;
    CurrentConnection = wizard.Connection();
    CurrentUser = wizard.Owner();
    return true;
}

// Goes through steps that can each end the flow: close the open database, ask for the details,
// create the database, store the connection, log in. The connection is stored after the creation,
// so a failed creation leaves no entry for a database that does not exist.
void TfrmMain::actDBNewExecute()
{
    if (!client_ || !main2_)
        return;
    if (DatabaseOpen()) {
        if (!prompt_.confirm(QStringLiteral("Close existing database ?")))
            return;
        if (!CloseConnections())
            return;
    }
    if (!RunNewDatabaseWizard())
        return;
    const TUser owner = CurrentUser;
    const bool created = RunGuarded(prompt_, [&] {
        TNewDatabase creator(*main2_, prompt_, *this);
        creator.CreateDatabase(CurrentConnection, owner);
    });
    if (!created) {
        UpdateMainWindowState();
        return;
    }
    // A local database gets a backup folder named after the connection. The result is not tested:
    // if this fails, the database is still registered and opened.
    if (!CurrentConnection.IsRemote)
        RunGuarded(prompt_, [this] {
            CurrentConnection.BackupPath =
                QDir(main_->BackupsFolder(true))
                    .filePath(shell::FolderNameFor(CurrentConnection.Name));
        });
    if (!RunGuarded(prompt_, [this] { client_->AddConnection(CurrentConnection); }))
        return;
    prompt_.information(QStringLiteral("New Database created successfully. You can login now ?"));
    // The password is not kept for the login; the user types it as on every later start.
    CurrentUser.Password.clear();
    if (!OpenConnection(CurrentConnection))
        return;
    // Without a handler for the company window runCommand() would do nothing, so the message
    // announcing that window is left out as well.
    if (handlers_.count(QStringLiteral("actCompanyInfo"))) {
        prompt_.information(
            QStringLiteral("The next dialog will help you set up your company database"));
        runCommand(QStringLiteral("actCompanyInfo"));
    }
}

void TfrmMain::CloseChildWindows()
{
    // The direct children include plain widgets such as the status bar, hence the isWindow() test.
    // The list is walked from its end, so the last child goes first, and the please-wait window is
    // spared because CloseConnections() has just put it up.
    const QList<QWidget*> children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QWidget* w = *it;
        if (w->isWindow() && w->isVisible() && w != pleaseWait_.get())
            w->close();
    }
}

// True means that no database stands in the way, also when there was none. False means that the
// user chose to keep it open after a save failed, so callers must give up what they were about to
// do.
bool TfrmMain::CloseConnections()
{
    if (!main2_)
        return true;
    // Read before closing, because DatabaseOpen() is false afterwards and the backup offer depends
    // on what was closed.
    const bool wasOpen = DatabaseOpen();
    const bool wasLocal = !CurrentConnection.IsRemote;
    bool closed = true;
    {
        ShowPleaseWait(QStringLiteral("Closing Connections"));
        // Takes down all levels of please-wait and not just the one above, so the hourglass and
        // the disabled tool bar do not outlast this block, whichever way it is left.
        const auto after = qScopeGuard([this] {
            while (pleaseWaitDepth_ > 0)
                HidePleaseWait();
            UpdateMainWindowState();
        });
        CloseChildWindows();
        for (;;) {
            try {
                // Changes held back for a remote session are written too, not dropped with the
                // datasets.
                for (db::Dataset* d : main2_->findChildren<db::Dataset*>()) {
                    // The row in edit is posted first, so that applyUpdates() can take it along
                    // with the other pending changes.
                    PostIfEditing(*d);
                    if (d->isActive() && d->cachedUpdates() && d->hasPendingUpdates())
                        d->applyUpdates();
                }
                main2_->CloseDatabase();
                break;
            } catch (const std::exception& e) {
                // An edit that cannot be saved is never dropped without the user's word.
                while (pleaseWaitDepth_ > 0)
                    HidePleaseWait();
                // The wait window and its hourglass are gone by now, so they do not cover the
                // question. Answer 0 goes round the loop again and 1 discards; any other value
                // keeps the database open.
                const int choice = prompt_.choose(
                    QStringLiteral("%1\n\nA change could not be saved. Save it again, discard it, "
                                   "or keep the database open?")
                        .arg(core::userMessage(e)),
                    {tr("&Save Again"), tr("&Discard"), tr("&Keep Open")});
                if (choice == 0)
                    continue;
                if (choice == 1) {
                    // Discarding cancels both the row in edit and the cached changes of each
                    // dataset, then goes round again. The next pass should find nothing left to
                    // save and go straight to CloseDatabase(); if that fails as well, the question
                    // comes back.
                    for (db::Dataset* d : main2_->findChildren<db::Dataset*>()) {
                        if (d->isEditing())
                            d->cancel();
                        if (d->isActive() && d->cachedUpdates())
                            d->cancelUpdates();
                    }
                    continue;
                }
                closed = false;
                break;
            }
        }
    }
    emit databaseStateChanged(DatabaseOpen());
    // The offer waits until the database is closed, as runCommand() would otherwise ask to close
    // it before the backup.
    if (wasOpen && closed)
        OfferBackupOnClose(wasLocal);
    return closed;
}

void TfrmMain::OfferBackupOnClose(bool wasLocal)
{
    if (TerminalServerMode || !wasLocal || !main2_->DatabaseModified)
        return;
    // Without the backup window there is nothing to offer.
    const auto backup = handlers_.find(QStringLiteral("actBackup"));
    if (backup != handlers_.end() && prompt_.confirm(QStringLiteral("Backup database ?")))
        runCommand(QStringLiteral("actBackup"));
    // Cleared whatever the answer was, so that the next close does not ask again about the same
    // changes.
    main2_->DatabaseModified = false;
}

// --- shut-down ---------------------------------------------------------------------------------

bool TfrmMain::FormCloseQuery()
{
    return prompt_.confirm(QStringLiteral("Close Zolvo ?"));
}

void TfrmMain::FormClose()
{
    SavePlacement();
    DeleteTempFiles();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // The questions asked below let events run, so a second close request can arrive in the
    // middle. It is refused, and the first one carries on.
    if (closing_) {
        event->ignore();
        return;
    }
    closing_ = true;
    const auto done = qScopeGuard([this] { closing_ = false; });
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    bool closed = false;
    // closed stays false if the flow throws, so an error keeps the window open just as the user's
    // own choice does.
    RunGuarded(prompt_, [&] { closed = CloseConnections(); });
    if (!closed) {
        event->ignore();
        return;
    }
    // From here the window closes in any case. An error while storing the placement or clearing
    // the temporary files is caught and does not hold it back.
    RunGuarded(prompt_, [this] { FormClose(); });
    event->accept();
}

QString TfrmMain::TempFolder() const
{
    // Empty until SetDataModules() has run, which a caller must allow for before building a file
    // name from it.
    return runTemp_ ? runTemp_->path() : QString();
}

void TfrmMain::DeleteTempFiles()
{
    if (runTemp_)
        runTemp_->DeleteTempFiles();
}

// --- services ----------------------------------------------------------------------------------

std::optional<TLoginAnswer> TfrmMain::AskLogin(int attempt)
{
    TdlgGetUserNamePword dialog(this);
    // Attempts count from 1; from the second on, the text says that the last answer was wrong.
    dialog.SetMessage(attempt <= 1 ? QStringLiteral("Enter your username and password")
                                   : QStringLiteral("Invalid username or password. Try again"));
    // The name typed at the last attempt is kept in CurrentUser below, so a retry needs just the
    // password. Cancelling leaves CurrentUser as it was.
    dialog.SetUserName(CurrentUser.UserName);
    // The login is typed while a flow may hold the hourglass.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // Qt keeps override cursors on a stack, so this takes the arrow off and uncovers the hourglass
    // of the flow beneath.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    CurrentUser.UserName = dialog.UserName();
    CurrentUser.Password = dialog.Password();
    return TLoginAnswer{dialog.UserName(), dialog.Password()};
}

// Calls nest, and each must be matched by a HidePleaseWait(). The first shows the window and
// disables the tool bar; a nested one adds a cursor and a level, but its text is not shown while
// the window is up. After two calls and one hide the depth is 1 and the window still stands.
void TfrmMain::ShowPleaseWait(const QString& text)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++pleaseWaitDepth_;
    if (!pleaseWait_->isVisible()) {
        pleaseWait_->SetMessage(text);
        tbarMain_->setEnabled(false);
        pleaseWait_->ShowCentred(this);
    }
}

void TfrmMain::HidePleaseWait()
{
    // An unmatched call must stop here, or it would take the count below zero and remove a cursor
    // that another part of the program has set.
    if (pleaseWaitDepth_ == 0)
        return;
    --pleaseWaitDepth_;
    QApplication::restoreOverrideCursor();
    if (pleaseWaitDepth_ > 0)
        return;
    tbarMain_->setEnabled(true);
    // The outermost hide also clears the progress panel, so a flow that broke off with an error
    // does not leave it on the screen.
    ProgressBarHide();
    pleaseWait_->hide();
    // Lets the windows repaint now. User input is held back, so that a click made during the wait
    // does not start a command in the middle of the caller's work.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Panel 0 is the hint panel and any other number writes to the database panel. The text is
// passing: the next status tip or UpdateMainWindowState() replaces it.
void TfrmMain::SetStatusText(int panel, const QString& text)
{
    (panel == 0 ? statusPanel0_ : statusPanel1_)->setText(text);
}

QString TfrmMain::StatusText(int panel) const
{
    return (panel == 0 ? statusPanel0_ : panel == 1 ? statusPanel1_ : statusPanel2_)->text();
}

void TfrmMain::ProgressBarShow(const QString& message, int maximum, bool cancellable)
{
    // Cleared at the start, so that a Cancel from an earlier flow does not stop this one. With a
    // maximum of 0 Qt shows a busy bar without a percentage.
    progressCancelled_ = false;
    btnProgressCancel_->setVisible(cancellable);
    lblProgress_->setText(message);
    ProgressBar_->setMaximum(maximum);
    ProgressBar_->setValue(0);
    pnlProgressBar_->show();
    repaint();
}

void TfrmMain::ProgressBarInc(int step)
{
    // QProgressBar ignores a value beyond its maximum: at 95 of 100 a step of 10 leaves the bar at
    // 95. Choose steps that add up to the maximum.
    ProgressBar_->setValue(ProgressBar_->value() + step);
    ProgressBar_->repaint();
    // This is what lets the Cancel click through, but it lets other input through too, so a flow
    // must be ready for other handlers to run between its steps.
    QApplication::processEvents();
}

void TfrmMain::ProgressBarHide()
{
    pnlProgressBar_->hide();
    repaint();
}

// Has three paths: with an empty table the first administrator is created, normally the login
// dialog does the asking, and a hook in AdminLoginDialog replaces both dialogs. Cancelling returns
// false, while an incomplete first account or a wrong answer through the hook throws core::Error.
bool TfrmMain::AskAdminLogin()
{
    if (AdminLoggedOn)
        return true;
    db::Table& users = client_->tAUsers();
    client_->OpenTableWithRepair(users);
    // A lambda without a stated return type must return one type throughout, so the cancelled case
    // spells out an empty optional instead of std::nullopt.
    const auto ask = [this](const QString& caption, const QString& message) {
        if (AdminLoginDialog)
            return AdminLoginDialog(caption, message);
        TdlgGetUserNamePword dialog(this);
        dialog.setWindowTitle(caption);
        dialog.SetMessage(message);
        if (dialog.exec() != QDialog::Accepted)
            return std::optional<TLoginAnswer>();
        return std::optional<TLoginAnswer>(TLoginAnswer{dialog.UserName(), dialog.Password()});
    };
    const QString caption = QStringLiteral("Zolvo RDS/ Terminal Server Admin Login");
    if (users.recordCount() == 0) {
        const auto first = ask(caption, tr("There is no administrator yet. Enter the name and "
                                           "password of the first administrator"));
        if (!first)
            return false;
        // The name is trimmed, so spaces alone do not count as one. The password is taken as
        // typed, spaces included.
        if (first->UserName.trimmed().isEmpty() || first->Password.isEmpty())
            throw core::Error(tr("The administrator needs a name and a password"));
        users.append();
        users.setValue(QStringLiteral("UserName"), first->UserName.trimmed());
        // Hashed by the table before it is written.
        users.setValue(QStringLiteral("Password"), first->Password);
        // A failed post can leave the new row in edit. It is cancelled before the error goes on,
        // or it would still be open at the next try.
        try {
            users.post();
        } catch (...) {
            if (users.isEditing())
                users.cancel();
            throw;
        }
        AdminLoggedOn = true;
        return true;
    }
    const auto check = [this](const QString& user, const QString& password) {
        return client_->CheckAdminUser(user, password);
    };
    if (!AdminLoginDialog) {
        // The dialog counts the wrong answers of the run and disables OK at the third.
        TdlgGetUsrNamePassword dialog(check, AdminLoginFailures, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        AdminLoggedOn = true;
        return true;
    }
    // The hook has no OK button to disable, so the limit is applied here before asking. The count
    // is the one the dialog uses, and nothing in this method resets it.
    if (AdminLoginFailures >= TdlgGetUsrNamePassword::kMaxAttempts)
        throw core::Error(QStringLiteral("Unable to login. No more attempts left"));
    const auto answer = ask(caption, QStringLiteral("Enter your username and password"));
    if (!answer)
        return false;
    // A wrong answer is counted and thrown, so each call through the hook is worth one attempt.
    if (!check(answer->UserName, answer->Password)) {
        ++AdminLoginFailures;
        throw core::Error(QStringLiteral("Invalid username or password"));
    }
    AdminLoggedOn = true;
    return true;
}

int TfrmMain::ShowTip(const QString& caption, const QString& text, const QString& key, bool withOK)
{
    // The leading colons pick the free function; the bare name would find this method, whose
    // parameters do not fit.
    return ::ShowTip(main_->RegSettings(), caption, text, key, withOK, this);
}

void TfrmMain::ShowAboutBox()
{
    TdgAboutBox about(HomePage, TerminalServerMode, this);
    about.exec();
}

int TfrmMain::ScaleForDPI(int pixels) const
{
    return ::ScaleForDPI(pixels, logicalDpiX());
}

bool TfrmMain::ExploreFolder(const QString& folder)
{
    return shell::ExploreFolder(folder);
}

void TfrmMain::RestoreCompleted()
{
    if (TerminalServerMode) {
        prompt_.information(QStringLiteral(
            "Restore Complete. A new connection was added to this database. Close the "
            "Administrator and you can open it as usual"));
        return;
    }
    // A yes leads to the usual open flow, so the user still picks the connection there.
    if (prompt_.confirm(QStringLiteral("Restore Complete. Do you want to open it now ?")))
        actDBOpenExecute();
}

void TfrmMain::ComposeReportEmail(const QString& attachment)
{
    emailBuilders_.ComposeReportEmail(attachment, main2_->CurrentCompany.CompanyName,
                                      EmailMethodIsMAPI());
}

void TfrmMain::ComposeEmailTo(const QString& to)
{
    emailBuilders_.ComposeEmailTo(to, EmailMethodIsMAPI());
}

int TfrmMain::SelectCustomDocType()
{
    // Gives -1 while no chooser is set, so a caller must test for it before using the number as a
    // document type.
    return CustomDocTypeChooser ? CustomDocTypeChooser(this) : -1;
}

// Setting the route is also what enables actQuickEmail, as SetCommandHandler() stores its handler
// and refreshes the window. Before that, EditRemoteConnections() has no send dialog to pass on
// either.
void TfrmMain::SetEmailRoute(TEmailRoute route)
{
    emailRoute_ = std::move(route);
    SetCommandHandler(QStringLiteral("actQuickEmail"),
                      [this] { emailBuilders_.QuickEmail(EmailMethodIsMAPI()); });
}

bool TfrmMain::EmailMethodIsMAPI() const
{
    // The stored method is not looked at in terminal server mode. Elsewhere 1 means MAPI, and a
    // missing value reads as 0 and so does not.
    if (TerminalServerMode || !main_)
        return false;
    return main_->RegSettings().readInteger(QStringLiteral("Email"), QStringLiteral("Method"), 0) ==
           1;
}

void TfrmMain::ShowHelpContents()
{
    ShowHelpContext(0);
}

// The dialogs' helpRequested signals end here as well, so a missing page gives the same warning
// wherever help was asked for.
void TfrmMain::ShowHelpContext(int context)
{
    if (!OpenHelpPage(context))
        prompt_.warning(HelpPageMissingText(context));
}

bool TfrmMain::event(QEvent* event)
{
    // Keeps the minimum at a third of the width: 341 of 1024 pixels, with 120 as the floor for
    // windows narrower than 360.
    if (event->type() == QEvent::Resize && statusPanel0_)
        statusPanel0_->setMinimumWidth(std::max(120, width() / 3));
    // QMainWindow would show the tip as a passing message in the status bar. It goes to the hint
    // panel instead, and returning true ends the event here. An empty tip brings back the resting
    // text "Hint".
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        statusPanel0_->setText(tip.isEmpty() ? tr("Hint") : statusPart(tip));
        return true;
    }
    return QMainWindow::event(event);
}
