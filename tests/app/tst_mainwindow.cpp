// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <deque>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "app/UdlgGetUserNamePword.h"
#include "app/UfrmMain.h"
#include "company/UCredentials.h"
#include "company/UHelp.h"
#include "company/UdmodClient.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "company/UfrmPleaseWait.h"
#include "platform/core/Error.h"
#include "platform/db/Datasets.h"
#include "platform/settings/RegistrySettings.h"
#include "records/UDocument.h"
#include "tests/support/CompanyFixture.h"

namespace {

// The main window over a test company, as the program wires it.
struct MainWindowFixture {
    // With `withSchema` false the test company starts as a database without tables, which the
    // new-database test needs for its creation step. The members are built in the order they are
    // declared below, so `client` can already use `company.main` and `company.prompt`, and the
    // window comes last.
    explicit MainWindowFixture(bool terminalServer, bool withSchema = true)
        : company(withSchema)
        , client(company.main->AdminFolder(), settings::InstallationSettings(), company.prompt)
        , window(terminalServer, company.prompt)
    {
        window.SetDataModules(client, *company.main, *company.module);
        // The level is looked up when the window asks, not when the hook is set, so a user who
        // logs in later is taken into account. The lambda holds `this`, so the fixture must stay
        // where it was built and must not be copied or moved.
        window.DocTypePermission = [this](int type) {
            return company.module->UserPermission(DocTypePermissionColumn(type));
        };
    }
    // Opens the company as the owner, as the Open command leaves it.
    void open()
    {
        // The login has to come first, because the connection and user copied into the window are
        // those of the opened company. `UpdateMainWindowState` runs last since it works from both.
        // Tests that change permission columns do so before calling `open()`.
        company.openAsOwner();
        window.CurrentConnection = company.connection();
        window.CurrentUser = company.module->CurrentUser;
        window.UpdateMainWindowState();
    }
    // Tries the name as a command, then a separator, then a menu, then the task panel. An unknown
    // name aborts the run instead of returning false, since otherwise a misspelt name in a
    // "hidden" list would pass unnoticed.
    bool shown(const QString& name) const
    {
        if (QAction* a = window.Command(name))
            return a->isVisible();
        if (QAction* s = window.Separator(name))
            return s->isVisible();
        // A `QMenu` is visible only while it is popped up, so the entry it has in its parent menu
        // is asked instead.
        if (auto* m = window.findChild<QMenu*>(name))
            return m->menuAction()->isVisible();
        // These tests do not show the main window, and a child of an unshown window reports itself
        // as not visible. `isHidden()` tells whether the panel itself was hidden, whatever the
        // state of its parent.
        if (name == QLatin1String("pnlCommonTasks"))
            return !window.pnlCommonTasks()->isHidden();
        qFatal("no command named %s", qPrintable(name));
    }

    // The order of these three members matters. Construction runs downwards, so `client` can use
    // the company, and destruction runs upwards, so the window is gone before the modules and the
    // prompt it was given.
    testsupport::CompanyFixture company;
    TdmodClient client;
    TfrmMain window;
};

} // namespace

// Qt Test runs the private slots by name. A slot ending in `_data` fills a table, and the slot of
// the same name without the suffix then runs once for each row. Fixtures are locals of the test
// slots, so every row starts with a new company and a new window and depends on no earlier row.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. The expected window titles begin with this application name, for
    // example "Zolvo 13 : Test Co", so it must be set before a window is built.
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Zolvo 13")); }

    void opensWithTheProgramTitle()
    {
        // This window gets no data modules, so the title must be right before `SetDataModules` is
        // called.
        testsupport::ScriptedPrompt prompt;
        TfrmMain window(false, prompt);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Zolvo 13 : No databases open"));
    }

    // What the window shows by the state of the database, the user's level of one module (set
    // to No Access; every other module is Full) and the terminal-server mode.
    void commandsFollowStateLevelAndMode_data()
    {
        QTest::addColumn<bool>("open");
        // Holds permission column names separated by spaces; an empty string leaves the stored
        // levels untouched.
        QTest::addColumn<QString>("noAccess");
        QTest::addColumn<bool>("terminalServer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // Everything that depends on an open company. The "closed" row expects the whole list
        // hidden and the "open, full" row expects it shown, so a new module command added here is
        // checked in both states.
        const QStringList moduleCommands = {"actCustomers",
                                            "actVendors",
                                            "actInventoryList",
                                            "actHistory",
                                            "actReports",
                                            "actRcptsPymts",
                                            "actNewReceipt",
                                            "actFindStatements",
                                            "btnInvoice",
                                            "btnEmails",
                                            "btnInventoryDrop",
                                            "sep2",
                                            "sep3",
                                            "sep4",
                                            "sep5",
                                            "sep6",
                                            "mnuGoTo",
                                            "mnuDocuments",
                                            "mnuReceipts",
                                            "mnuImportExport",
                                            "pnlCommonTasks"};
        QTest::addRow("closed") << false << QString() << false
                                << QStringList{"actDBNew", "actDBOpen", "mnuRepair",
                                               "mnuBackupRestore", "actUpgradeImport"}
                                << (moduleCommands + QStringList{"actDBAdministration"});
        // The administration command stays hidden here although the user has full levels, because
        // it depends on the terminal-server mode and not on permissions.
        QTest::addRow("open, full")
            << true << QString() << false
            << (moduleCommands +
                QStringList{"actUserAccounts", "actCompanyInfo", "actNewStatements"})
            << QStringList{"actDBAdministration"};
        // Separators follow the commands around them. `sep3` survives the loss of the customers
        // command here, yet the next row expects it to go with the vendors command.
        QTest::addRow("no customers")
            << true << "PidCustomers" << false << QStringList{"actVendors", "sep3"}
            << QStringList{"actCustomers"};
        QTest::addRow("no vendors") << true << "PidVendors" << false << QStringList{"actCustomers"}
                                    << QStringList{"actVendors", "sep3"};
        QTest::addRow("no receipts") << true << "PidReceipts" << false << QStringList{"sep3"}
                                     << QStringList{"actRcptsPymts", "mnuReceipts", "sep2"};
        // One column governs several entries: the stock button, the inventory menu and the history
        // command all go, and `sep4` with them. `sep5` stays, because it belongs to a group that
        // still has something to show.
        QTest::addRow("no inventory")
            << true << "PidInventory" << false << QStringList{"actCustomers", "sep5"}
            << QStringList{"btnInventoryDrop", "mnuInventory", "actHistory", "sep4"};
        // The counterpart of the row above: without reports `sep5` goes, while its neighbours
        // `sep4` and `sep6` stay.
        QTest::addRow("no report preview")
            << true << "PidReportsPrvw" << false << QStringList{"sep4", "sep6"}
            << QStringList{"actReports", "sep5"};
        // Only creating and e-mailing statements disappears. The command for finding them stays
        // visible even at level 0; running it is then refused, as the permission test below checks
        // in its "find statements none" row.
        QTest::addRow("no statements")
            << true << "PidCustStatements" << false << QStringList{"actFindStatements", "sep5"}
            << QStringList{"actNewStatements", "btnEmails", "sep6"};
        QTest::addRow("no users") << true << "PidUsers" << false << QStringList{"actCompanyInfo"}
                                  << QStringList{"actUserAccounts"};
        QTest::addRow("no settings")
            << true << "PidSettings" << false << QStringList{"actUserAccounts"}
            << QStringList{"actCompanyInfo"};
        // Three columns are lowered in one run, and the jobs command must stay because its own
        // column is not among them.
        QTest::addRow("no accounts, sales persons, to-do")
            << true << "PidAccounts PidSalesPersons PidToDoList" << false << QStringList{"actJobs"}
            << QStringList{"actAccounts", "actSalesPerson", "actToDoList"};
        // Terminal-server mode swaps the maintenance commands for the administration command:
        // creating, repairing, backing up and upgrading are hidden, while opening a database is
        // still offered.
        QTest::addRow("terminal server, closed")
            << false << QString() << true << QStringList{"actDBAdministration", "actDBOpen"}
            << QStringList{"actDBNew",         "mnuRepair",     "mnuBackupRestore",
                           "actBackup",        "actRestore",    "mnuImportExport",
                           "actUpgradeImport", "mnuLiveUpdate", "actCustomers"};
        // Opening a company brings back the module commands but not the maintenance ones.
        // `mnuImportExport` stays hidden here although the desktop row "open, full" shows it.
        QTest::addRow("terminal server, open")
            << true << QString() << true
            << QStringList{"actDBAdministration", "actCustomers", "pnlCommonTasks"}
            << QStringList{"actDBNew",        "mnuRepair",        "mnuBackupRestore",
                           "mnuImportExport", "actUpgradeImport", "mnuLiveUpdate"};
    }

    void commandsFollowStateLevelAndMode()
    {
        QFETCH(bool, open);
        QFETCH(QString, noAccess);
        QFETCH(bool, terminalServer);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        // On the Postgres backend the server requirement is checked first, before the fixture
        // builds a company on it.
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        MainWindowFixture f(terminalServer);
        QVERIFY(f.company.isValid());
        // `SkipEmptyParts` makes an empty string give no columns at all; without it one empty name
        // would reach the SQL. The UPDATE has no WHERE clause, so it covers the owner who logs in
        // afterwards.
        for (const QString& column : noAccess.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            f.company.database.openSession()->execute(
                QStringLiteral("UPDATE \"User\" SET \"%1\" = 0").arg(column));
        // `open()` refreshes the window itself. In the closed case nothing else would do so, hence
        // the direct call.
        if (open)
            f.open();
        else
            f.window.UpdateMainWindowState();
        for (const QString& name : shown)
            QVERIFY2(f.shown(name), qPrintable(name + QStringLiteral(" is hidden")));
        for (const QString& name : hidden)
            QVERIFY2(!f.shown(name), qPrintable(name + QStringLiteral(" is shown")));
        // Open and Close exclude each other: with a company open only Close is enabled, and with
        // none open only Open is. They are greyed, not hidden, so the enabled state is compared
        // here and not `shown()`.
        QCOMPARE(f.window.Command(QStringLiteral("actDBClose"))->isEnabled(), open);
        QCOMPARE(f.window.Command(QStringLiteral("actDBOpen"))->isEnabled(), !open);
    }

    void captionAndStatusNameTheCompanyAndUser()
    {
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        MainWindowFixture f(false);
        QVERIFY(f.company.isValid());
        f.open();
        QCOMPARE(f.window.windowTitle(), QStringLiteral("Zolvo 13 : Test Co"));
        const TDbase c = f.company.connection();
        // The expected text depends on where the test company lives: a remote connection is named
        // by database and host, a local one by its data path. Passing both values to one `arg()`
        // call fills the places in a single pass, so a percent sign in the database name is not
        // taken for a placeholder.
        QCOMPARE(f.window.StatusText(1),
                 c.IsRemote
                     ? QStringLiteral("Remote DB : %1 @ %2 | Logged on as : Admin")
                           .arg(c.RemoteDatabase, c.HostAddress)
                     : QStringLiteral("Local DB : %1 | Logged on as : Admin").arg(c.DataPath));
        QCOMPARE(f.window.StatusText(2), QStringLiteral("Test Co | Permission level : Full"));
        // However long the database's path, the hints keep a third of a narrow window's bar, and
        // the panels that give way keep their whole text in their tool tips.
        const auto* hints = f.window.findChild<QLabel*>(QStringLiteral("StatusPanel0"));
        // A minimum width below the size hint means the layout may squeeze this panel to less than
        // its text needs. The tool tip must then carry the full text, or a long path could not be
        // read anywhere in the bar.
        const auto* where = f.window.findChild<QLabel*>(QStringLiteral("StatusPanel1"));
        QVERIFY(hints->minimumWidth() >= f.window.width() / 3);
        QVERIFY(where->minimumWidth() < where->sizeHint().width());
        QCOMPARE(where->toolTip(), f.window.StatusText(1));
        QCOMPARE(f.window.lblCurDB()->text(),
                 QStringLiteral("Database : Test Co,  Logged on as : Admin"));
        // The test company is in Australia: a quotation is a "Quote".
        QCOMPARE(f.window.findChild<QLabel*>(QStringLiteral("lblAddNewQT"))->toolTip(),
                 QStringLiteral("Add a new blank Quote"));
        // Closing must succeed without a question and bring the title and the status text back to
        // what they were before a company was opened.
        QVERIFY(f.window.CloseConnections());
        QCOMPARE(f.window.windowTitle(), QStringLiteral("Zolvo 13 : No databases open"));
        QCOMPARE(f.window.StatusText(1), QStringLiteral("No databases open"));
    }

    // Each activation brings the company's formats into the formatting service; a company
    // without a date format leaves the one in force.
    void companyFormatsFollowTheCompany()
    {
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        MainWindowFixture f(false);
        QVERIFY(f.company.isValid());
        f.open();
        // The changes go straight to the table through a separate session, so the window can learn
        // of them only by reading the company again in `ApplyCompanyFormats`.
        auto s = f.company.database.openSession();
        s->execute(QStringLiteral(
            "UPDATE \"Company\" SET \"BaseCurrSym\" = 'R', \"DateFormat\" = 'dd-mmm-yyyy'"));
        f.window.ApplyCompanyFormats();
        // Held by reference, so each later check sees what the latest `ApplyCompanyFormats` call
        // left in the same formatter.
        const ui::Formatter& formatter = f.company.module->CompanyFormatter();
        QCOMPARE(formatter.settings().currencySymbol, QStringLiteral("R"));
        QCOMPARE(formatter.formatDate(QDate(2026, 12, 19)), QStringLiteral("19-Dec-2026"));
        // Changes the symbol and clears the date format in one statement. Afterwards the symbol
        // must be "Rs" while the format is still "dd-mmm-yyyy", which shows that the two settings
        // are taken over independently.
        s->execute(
            QStringLiteral("UPDATE \"Company\" SET \"BaseCurrSym\" = 'Rs', \"DateFormat\" = NULL"));
        f.window.ApplyCompanyFormats();
        QCOMPARE(formatter.settings().currencySymbol, QStringLiteral("Rs"));
        QCOMPARE(formatter.settings().dateFormat, QStringLiteral("dd-mmm-yyyy"));
        // The session opened above outlives the window's connection and can still write "$" to the
        // table. The formatter must keep "Rs", which proves that the next call read nothing.
        f.window.CloseConnections();
        s->execute(QStringLiteral("UPDATE \"Company\" SET \"BaseCurrSym\" = '$'"));
        f.window.ApplyCompanyFormats(); // nothing while no database is open
        QCOMPARE(formatter.settings().currencySymbol, QStringLiteral("Rs"));
    }

    // Windows built elsewhere give commands their work; until then a command and its task link
    // are greyed, and an error of the work is shown, not passed to the event loop.
    void commandsRunTheirHandlers()
    {
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        MainWindowFixture f(false);
        QVERIFY(f.company.isValid());
        f.open();
        // The menu action and the task link are two ways into the same command, so both must be
        // greyed before a handler is set and both enabled after it.
        QAction* invoice = f.window.Command(QStringLiteral("actNewInvoice"));
        auto* link = f.window.findChild<QLabel*>(QStringLiteral("lblAddNewIN"));
        QVERIFY(!invoice->isEnabled());
        QVERIFY(!link->isEnabled());
        int runs = 0;
        // Only the second run throws. The first comes from the action and the second from the
        // link, so a count of 2 shows that both routes reach the handler, and the single recorded
        // error shows that the exception was caught inside the window.
        f.window.SetCommandHandler(QStringLiteral("actNewInvoice"), [&] {
            if (++runs == 2)
                throw core::Error(QStringLiteral("You do not have sufficient permissions for this "
                                                 "operation."));
        });
        QVERIFY(invoice->isEnabled());
        QVERIFY(link->isEnabled());
        invoice->trigger();
        // Emits the label's signal directly, as a click on the link would. The link text carries
        // the name of the command to run.
        emit link->linkActivated(QStringLiteral("actNewInvoice"));
        QCOMPARE(runs, 2);
        QCOMPARE(f.company.prompt.errors,
                 QStringList{"You do not have sufficient permissions for this operation."});
        // The Documents button follows the document list's command.
        QVERIFY(!f.window.Command(QStringLiteral("btnInvoice"))->isEnabled());
        // An empty handler is enough, since the button's state depends on whether the document
        // list has a handler and not on what that handler does.
        f.window.SetCommandHandler(QStringLiteral("actDocumentList"), [] {});
        QVERIFY(f.window.Command(QStringLiteral("btnInvoice"))->isEnabled());
    }

    // Each command with the user's stored levels (NULL reads as Full): the handler gets the level
    // to show its window with, or the command's own refusal stops it before anything opens.
    void commandsCheckTheirPermissions_data()
    {
        // `levels` holds "Column=value" pairs separated by spaces. `level` is the value the
        // handler must receive, and `message` is compared only for the refused rows.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("levels");
        QTest::addColumn<QString>("link"); // run from this task link instead of the menu
        QTest::addColumn<int>("level");    // -1: refused
        QTest::addColumn<QString>("message");
        const QString base = QStringLiteral("You do not have permissions to access this data");
        const QString doc =
            QStringLiteral("You do not have sufficient permissions for this operation.");
        // The messages are compared character for character, so the space at the end of this text
        // is part of the expectation.
        const QString wizard =
            QStringLiteral("Insufficient permissions. You need full permissions to Customers, "
                           "Vendors and Inventory for this operation ");
        const QString custom = QStringLiteral(
            "You must have full permissions to Custom Documents to access this feature");
        const QString receipts = QStringLiteral(
            "Unable to proceed. You need miminimum Add permissions to Receipts and Payments");
        // Takes plain literals and converts them once, so that a row fits on a line. A `{}` as
        // message gives an empty string, used by the rows that are allowed.
        const auto add = [](const char* name, const char* command, const char* levels,
                            const char* link, int level, const QString& message) {
            QTest::newRow(name) << QString::fromLatin1(command) << QString::fromLatin1(levels)
                                << QString::fromLatin1(link) << level << message;
        };
        add("customers none", "actCustomers", "PidCustomers=0", "", -1, base);
        // Stored levels go up in tens, and the rows show how they reach the handler: 10 arrives as
        // `dpmReadOnly`, 20 as `dpmAdd`, 30 as `dpmUpdate` and 50 as `dpmFull`. A viewing command
        // accepts 10 and passes it on, so its window can open read-only.
        add("customers read only", "actCustomers", "PidCustomers=10", "", dpmReadOnly, {});
        add("vendors none", "actVendors", "PidVendors=0", "", -1, base);
        add("inventory edit", "actInventoryList", "PidInventory=30", "", dpmUpdate, {});
        add("history none", "actHistory", "PidInventory=0", "", -1, base);
        add("sub groups none", "actInvtSubGroups", "PidInventory=0", "", -1, base);
        add("units read only", "actUnitMeasure", "PidInventory=10", "", dpmReadOnly, {});
        // Creating a document needs at least the add level: 10 is refused here, while 20 passes in
        // the "invoice add" row. The row with `lblAddNewIN` repeats the refusal through the task
        // link, which must not get round the check.
        add("invoice read only", "actNewInvoice", "PidInvoices=10", "", -1, doc);
        add("invoice link read only", "actNewInvoice", "PidInvoices=10", "lblAddNewIN", -1, doc);
        add("invoice add", "actNewInvoice", "PidInvoices=20", "", dpmAdd, {});
        add("invoice from quotation", "actNewInvoiceFromQuote", "PidInvoices=10", "", -1, doc);
        add("quotation read only", "actNewQuotation", "PidQuotations=10", "lblAddNewQT", -1, doc);
        add("credit note read only", "actNewCreditNote", "PidCreditNotes=10", "", -1, doc);
        add("purchase order add", "actNewPurchaseOrder", "PidPurchaseOrd=20", "", dpmAdd, {});
        add("stock receipt none", "actNewStockReceipt", "PidStockMvt=0", "", -1, doc);
        // The list covers several document types, so losing one of them does not refuse it, and
        // the handler still receives the full level.
        add("document list, no invoices", "actDocumentList", "PidInvoices=0", "", dpmFull, {});
        // Some commands accept nothing below full. Level 40 is refused and 50 passes, and these
        // two rows pin that border from both sides.
        add("verification below full", "actVerify", "PidSettings=40", "", -1,
            QStringLiteral("You need full permissions to \"Settings\" to access this operation"));
        add("verification full", "actVerify", "PidSettings=50", "", dpmFull, {});
        // Customers and vendors are full and only inventory is one step short, so the refusal
        // shows that the third module is checked as well. The export row does the same with
        // vendors.
        add("import, inventory below full", "actImportWizard",
            "PidCustomers=50 PidVendors=50 PidInventory=40", "", -1, wizard);
        add("export, vendors below full", "actExportWizard", "PidVendors=40", "", -1, wizard);
        // A missing value must count as full here. The "reports missing value" row checks the same
        // for the report preview, next to a row where a stored 0 is refused.
        add("import, all full", "actImportWizard", "PidCustomers=NULL", "", dpmFull, {});
        add("custom types below full", "actCustomDocTypes", "PidCustomDocs=40", "", -1, custom);
        add("create custom type below full", "actCreateCustomDoc", "PidCustomDocs=40", "", -1,
            custom);
        add("new statements none", "actNewStatements", "PidCustStatements=0", "", -1,
            QStringLiteral("You do not have permissions for this operation"));
        add("find statements none", "actFindStatements", "PidCustStatements=0", "", -1, base);
        add("find statements read only", "actFindStatements", "PidCustStatements=10",
            "lblStatements", dpmReadOnly, {});
        // Receipts have a refusal text of their own, but the border is the same as for documents:
        // 10 is refused, and the payment row passes with 20.
        add("receipt read only", "actNewReceipt", "PidReceipts=10", "lblNewReceipt", -1, receipts);
        add("payment add", "actNewPayment", "PidReceipts=20", "", dpmAdd, {});
        add("receipts list none", "actRcptsPymts", "PidReceipts=0", "", -1, base);
        add("reports stored 0", "actReports", "PidReportsPrvw=0", "", -1,
            QStringLiteral("You do not have permissions to the report preview"));
        add("reports missing value", "actReports", "PidReportsPrvw=NULL", "", dpmFull, {});
        add("accounts none", "actAccounts", "PidAccounts=0", "", -1, base);
        add("sales persons none", "actSalesPerson", "PidSalesPersons=0", "", -1, base);
        add("jobs none", "actJobs", "PidJobs=0", "", -1, base);
        add("to-do none", "actToDoList", "PidToDoList=0", "", -1, base);
        add("users none", "actUserAccounts", "PidUsers=0", "", -1, base);
        add("company none", "actCompanyInfo", "PidSettings=0", "", -1, base);
        add("company add", "actCompanyInfo", "PidSettings=20", "", dpmAdd, {});
    }

    void commandsCheckTheirPermissions()
    {
        QFETCH(QString, command);
        QFETCH(QString, levels);
        QFETCH(QString, link);
        QFETCH(int, level);
        QFETCH(QString, message);
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        MainWindowFixture f(false);
        QVERIFY(f.company.isValid());
        for (const QString& pair : levels.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList kv = pair.split(QLatin1Char('='));
            // The value goes into the statement without quotes, so `NULL` becomes an SQL null and
            // not a text. This must happen before `f.open()`, which logs the user in.
            f.company.database.openSession()->execute(
                QStringLiteral("UPDATE \"User\" SET \"%1\" = %2").arg(kv[0], kv[1]));
        }
        f.open();
        // Collects the level of every call, so the comparisons below check both the value and that
        // the handler ran exactly once or not at all.
        QList<int> opened;
        f.window.SetCommandHandler(command, [&](TDBPerm l) { opened << int(l); });
        // Three ways to start a command: its task link if the row names one, else its menu action,
        // else `RunCommand` for a name that has no action. The permission check has to hold for
        // all of them.
        if (!link.isEmpty())
            emit f.window.findChild<QLabel*>(link)->linkActivated(command);
        else if (QAction* a = f.window.Command(command))
            a->trigger();
        else
            f.window.RunCommand(command);
        // A refusal means two things together: the handler did not run, and exactly one error with
        // the expected text appeared. An allowed command must show no error at all.
        if (level < 0) {
            QCOMPARE(opened, QList<int>());
            QCOMPARE(f.company.prompt.errors, QStringList{message});
        } else {
            QCOMPARE(opened, QList<int>{level});
            QCOMPARE(f.company.prompt.errors, QStringList());
        }
    }

    // The new-database flow stores the connection only once the database has been created.
    void newDatabaseStopsAtEachFailure_data()
    {
        // `emptyDatabase` decides whether the fixture leaves out the schema, and `stored` is the
        // number of connections expected in the list afterwards.
        QTest::addColumn<bool>("wizardOK");
        QTest::addColumn<bool>("emptyDatabase");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("shown"); // the first messages
        QTest::newRow("wizard cancelled") << false << true << 0 << QStringList();
        QTest::newRow("database not empty")
            << true << false << 0 << QStringList{"Error #1003. Unable to create database"};
        // The connection is stored although the login then fails, because the database already
        // exists and the user must be able to find it again.
        QTest::newRow("created, login cancelled")
            << true << true << 1
            << QStringList{"New Database created successfully. You can login now ?",
                           "Unable to logon to database. Invalid user name or password"};
    }

    void newDatabaseStopsAtEachFailure()
    {
        QFETCH(bool, wizardOK);
        QFETCH(bool, emptyDatabase);
        QFETCH(int, stored);
        QFETCH(QStringList, shown);
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        // The flag is turned round: an empty database is one built without the schema. With the
        // schema in place creation has to fail, which is the "database not empty" row.
        MainWindowFixture f(false, !emptyDatabase);
        QVERIFY(f.company.isValid());
        // Stands in for the wizard and hands its results back through the two references. It fills
        // them even when it returns false, so the cancelled row also shows that values from a
        // cancelled wizard are not stored.
        f.window.NewDatabaseWizard = [&](TDbase& connection, TUser& owner) {
            connection = f.company.connection();
            connection.Name = QStringLiteral("New Co");
            connection.Country = QStringLiteral("United Kingdom");
            owner.UserName = QStringLiteral("owner");
            owner.Password = QStringLiteral("pass word");
            owner.FirstName = QStringLiteral("Olive");
            return wizardOK;
        };
        f.window.actDBNewExecute();
        // The test company may be local or remote depending on the backend, and its connection
        // then lands in one table or the other, so both are counted. The refresh makes the count
        // include rows written since the tables were last read.
        const auto count = [&] {
            f.client.OpenTable(f.client.tConnections());
            f.client.OpenTable(f.client.tRemoteDatabases());
            f.client.tConnections().refresh();
            f.client.tRemoteDatabases().refresh();
            return f.client.tConnections().recordCount() +
                   f.client.tRemoteDatabases().recordCount();
        };
        QCOMPARE(count(), stored);
        // Compares only as many leading messages as the row lists, so later ones are not checked.
        // For the cancelled row both sides are empty lists and the connection count carries the
        // test.
        QCOMPARE(f.company.prompt.shown.mid(0, shown.size()), shown);
        QVERIFY(!f.window.DatabaseOpen());
    }

    // Backup, upgrade and repair work on a closed database: No keeps it open and stops.
    void maintenanceClosesTheDatabaseFirst_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        const QString backup =
            QStringLiteral("You must close any open databases first before you can perform a "
                           "backup. Do you wish to close the current database ?");
        const QString upgrade = QStringLiteral("To access this operation, you must close the "
                                               "database. Do you want to close the database ?");
        const QString repair = QStringLiteral(
            "You need to close the current database before you can perform this operation. Do "
            "you want to close the currently active database ?");
        QTest::newRow("backup, no") << "actBackup" << false << backup;
        QTest::newRow("backup, yes") << "actBackup" << true << backup;
        QTest::newRow("upgrade, yes") << "actUpgradeImport" << true << upgrade;
        QTest::newRow("repair, no") << "actPackRepair" << false << repair;
    }

    void maintenanceClosesTheDatabaseFirst()
    {
        QFETCH(QString, command);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        MainWindowFixture f(false);
        QVERIFY(f.company.isValid());
        f.open();
        // Cleared before the command runs; the check below expects the question about closing to
        // be the only one asked.
        f.company.module->DatabaseModified = false;
        // Starts as true so that only a handler that really ran on a closed database can turn it
        // to false. If the handler were skipped, the last check would fail in the "yes" rows.
        bool openWhenRun = true;
        int runs = 0;
        f.window.SetCommandHandler(command, [&] {
            ++runs;
            openWhenRun = f.window.DatabaseOpen();
        });
        // The answer has to be given to the prompt beforehand, because the command asks and goes
        // on within the same call.
        f.company.prompt.answer(yes ? ui::Answer::Yes : ui::Answer::No);
        f.window.RunCommand(command);
        QCOMPARE(f.company.prompt.asked, QStringList{question});
        QCOMPARE(runs, yes ? 1 : 0);
        // After No the database is still open and the handler has not run. After Yes it is closed
        // and stays closed once the handler returns.
        QCOMPARE(f.window.DatabaseOpen(), !yes);
        if (yes)
            QVERIFY(!openWhenRun);
    }

    // A restored database is offered for opening, except in terminal-server mode where the
    // administrator is told where it went.
    void restoreOffersToOpenTheDatabase()
    {
        // Both windows share one prompt, so its list shows the two messages in the order of the
        // calls: the desktop's question first, then the server's notice.
        testsupport::ScriptedPrompt prompt;
        TfrmMain desktop(false, prompt);
        // Only the desktop window asks, so one answer is enough. With No the flow ends at the
        // question and nothing has to be opened.
        prompt.answer(ui::Answer::No);
        desktop.RestoreCompleted();
        TfrmMain server(true, prompt);
        server.RestoreCompleted();
        QCOMPARE(prompt.shown,
                 (QStringList{"Restore Complete. Do you want to open it now ?",
                              "Restore Complete. A new connection was added to this database. "
                              "Close the Administrator and you can open it as usual"}));
    }

    // Commands whose windows are still to come are greyed and say so; a handler brings back
    // the command's own tip.
    void waitingCommandsSaySo()
    {
        testsupport::ScriptedPrompt prompt;
        TfrmMain window(false, prompt);
        // No company is open and no data modules are set, so the grey state and its tip come from
        // the missing handler alone.
        QAction* jobs = window.Command(QStringLiteral("actJobs"));
        QCOMPARE(jobs->toolTip(), QStringLiteral("Not available yet"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblNewReceipt"))->toolTip(),
                 QStringLiteral("Not available yet"));
        window.SetCommandHandler(QStringLiteral("actJobs"), [] {});
        QVERIFY(jobs->isEnabled());
        QCOMPARE(jobs->toolTip(), QStringLiteral("Add, edit or delete Jobs"));
    }

    // Work inside work: the inner switch-off leaves the panel up for the outer one, and the
    // first message stays.
    void pleaseWaitNests()
    {
        testsupport::ScriptedPrompt prompt;
        TfrmMain window(false, prompt);
        window.show();
        auto* panel = window.findChild<TfrmPleaseWait*>();
        QVERIFY(panel);
        // Depth by step: this call makes it 1, the progress bar adds none, and "Loading" makes it
        // 2. The first `HidePleaseWait` goes back to 1 and leaves the panel and the bar up; the
        // second reaches 0 and takes both away.
        window.ShowPleaseWait(QStringLiteral("Opening"));
        window.ProgressBarShow(QStringLiteral("Reading"), 10);
        window.ShowPleaseWait(QStringLiteral("Loading"));
        QCOMPARE(panel->Message(), QStringLiteral("Opening"));
        window.HidePleaseWait();
        QVERIFY(panel->isVisible());
        QVERIFY(!window.findChild<QWidget*>(QStringLiteral("pnlProgressBar"))->isHidden());
        window.HidePleaseWait();
        QVERIFY(!panel->isVisible());
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("pnlProgressBar"))->isHidden());
        // The main toolbar must be usable again once the outermost work has ended.
        QVERIFY(window.findChild<QToolBar*>(QStringLiteral("tbarMain"))->isEnabled());
        // One switch-off too many changes nothing.
        window.HidePleaseWait();
        // If the extra switch-off had pushed the depth below zero, this call would only bring it
        // back to zero and the panel would stay hidden. The new text also shows that "Opening" was
        // dropped when the earlier work ended.
        window.ShowPleaseWait(QStringLiteral("Again"));
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->Message(), QStringLiteral("Again"));
        window.HidePleaseWait();
    }

    // Work that can stop shows Cancel; a click is seen by the next step and forgotten by the
    // next run.
    void progressCanBeCancelled()
    {
        testsupport::ScriptedPrompt prompt;
        TfrmMain window(false, prompt);
        window.show();
        auto* cancel = window.findChild<QPushButton*>(QStringLiteral("btnProgressCancel"));
        // Without the third argument the work cannot be stopped, so Cancel stays hidden. The next
        // call shows it by passing true.
        window.ProgressBarShow(QStringLiteral("Copying"), 3);
        QVERIFY(cancel->isHidden());
        window.ProgressBarShow(QStringLiteral("Copying"), 3, true);
        QVERIFY(!cancel->isHidden());
        window.ProgressBarInc(1);
        QVERIFY(!window.ProgressCancelled());
        // The click is followed by another `ProgressBarInc` before the flag is read, the way a
        // working loop would notice it between two steps.
        QTest::mouseClick(cancel, Qt::LeftButton);
        window.ProgressBarInc(1);
        QVERIFY(window.ProgressCancelled());
        // A new run has to clear the flag and set the bar back to 0 after the two steps made
        // above. Otherwise one cancelled run would stop the next one at its first step.
        window.ProgressBarShow(QStringLiteral("Copying"), 3, true);
        QVERIFY(!window.ProgressCancelled());
        QCOMPARE(window.findChild<QProgressBar*>(QStringLiteral("ProgressBar"))->value(), 0);
    }

    // Administration in terminal-server mode: the first use names the first administrator,
    // whose password is stored hashed; later runs ask once for a stored administrator.
    void administrationNeedsAnAdministrator()
    {
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        MainWindowFixture f(true);
        QVERIFY(f.company.isValid());
        int shown = 0;
        QStringList asked;
        // The replies of the login dialog in order; `std::nullopt` stands for Cancel. There is one
        // entry for each dialog expected, because `front()` on an empty deque is undefined.
        std::deque<std::optional<TLoginAnswer>> answers = {
            std::nullopt, TLoginAnswer{QStringLiteral("boss"), QStringLiteral("s3cret")}};
        // Copies the first answer before removing it, since `pop_front` would leave a reference
        // dangling. `answers` and `asked` are captured by reference, so refilling the deque
        // further down also works for the copy of this lambda held by the second window.
        const auto script = [&](const QString& caption, const QString&) {
            asked << caption;
            auto a = answers.front();
            answers.pop_front();
            return a;
        };
        f.window.AdminLoginDialog = script;
        f.window.SetCommandHandler(QStringLiteral("actDBAdministration"), [&] { ++shown; });
        // Cancelling the first dialog must neither open the administration nor leave an
        // administrator behind.
        f.window.RunCommand(QStringLiteral("actDBAdministration")); // cancelled
        QCOMPARE(shown, 0);
        QCOMPARE(f.client.tAUsers().recordCount(), 0);
        f.window.RunCommand(QStringLiteral("actDBAdministration"));
        QCOMPARE(shown, 1);
        // Reads the stored row with plain SQL, so the check sees what is in the table itself and
        // confirms that the password "s3cret" was not kept as typed.
        const db::Result stored = f.client.AdministorSession().select(
            QStringLiteral("SELECT \"UserName\", \"Password\" FROM \"AUsers\""));
        QCOMPARE(stored.size(), std::size_t(1));
        QCOMPARE(stored.value(0, QStringLiteral("UserName")).toString(), QStringLiteral("boss"));
        QVERIFY(
            credentials::IsPasswordHash(stored.value(0, QStringLiteral("Password")).toString()));
        // The deque is empty by now, so this run must not ask again: the window remembers that the
        // administrator has logged in. `shown` goes to 3 runs minus the cancelled one, which is 2,
        // and `asked` stays at 2.
        f.window.RunCommand(QStringLiteral("actDBAdministration"));
        QCOMPARE(shown, 2);
        QCOMPARE(asked.size(), 2);

        // A later run with an administrator stored: a wrong password shows nothing.
        TfrmMain later(true, f.company.prompt);
        // A second window over the same modules has no login of its own yet, but it finds "boss"
        // already stored, so it has to check the password instead of creating an administrator.
        later.SetDataModules(f.client, *f.company.main, *f.company.module);
        answers = {TLoginAnswer{QStringLiteral("boss"), QStringLiteral("guess")},
                   TLoginAnswer{QStringLiteral("boss"), QStringLiteral("s3cret")}};
        later.AdminLoginDialog = script;
        later.SetCommandHandler(QStringLiteral("actDBAdministration"), [&] { ++shown; });
        // The wrong password "guess" leaves `shown` at 2 and gives one error. The window asks once
        // and does not repeat the dialog by itself; the next command takes the second answer and
        // brings `shown` to 3.
        later.RunCommand(QStringLiteral("actDBAdministration"));
        QCOMPARE(shown, 2);
        QCOMPARE(f.company.prompt.errors, QStringList{"Invalid username or password"});
        later.RunCommand(QStringLiteral("actDBAdministration"));
        QCOMPARE(shown, 3);
        QCOMPARE(asked.last(), QStringLiteral("Zolvo RDS/ Terminal Server Admin Login"));
    }

    // A pending edit that cannot be saved keeps the database open until the user says what to
    // do with it: save again, discard it, or keep the database open.
    void closeAsksAboutAnEditThatCannotBeSaved_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        // The answer travels through the table as an `int` and is cast back to `ui::Answer` in the
        // test.
        QTest::addRow("keep open") << int(ui::Answer::Cancel) << false;
        QTest::addRow("discard") << int(ui::Answer::No) << true;
    }

    void closeAsksAboutAnEditThatCannotBeSaved()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        MainWindowFixture f(false);
        QVERIFY(f.company.isValid());
        f.open();
        TdmodMain2& m = *f.company.module;
        m.OpenDataSet(m.qUsers);
        // The new row is left unposted on purpose. It is `CloseConnections` that has to save it,
        // and there it meets the refusal set up by the duplicate name.
        m.qUsers.append();
        // The owner's name again: the unique index refuses the row.
        m.qUsers.setValue(QStringLiteral("UserName"), testsupport::kOwnerName);
        f.company.prompt.answer(static_cast<ui::Answer>(answer));
        // The return value tells the caller whether it may go on. On Cancel it is false, the
        // module stays connected and the row is kept; on No the row is given up and the connection
        // closes.
        QCOMPARE(f.window.CloseConnections(), closed);
        QCOMPARE(f.company.prompt.asked.size(), 1);
        QVERIFY(f.company.prompt.asked.front().contains(QStringLiteral("could not be saved")));
        QCOMPARE(m.IsConnected(), !closed);
        // Kept for another try: in edit, or posted and held back for the server.
        if (!closed)
            QVERIFY(m.qUsers.isEditing() || m.qUsers.hasPendingUpdates());
    }

    // The login dialog: its message by attempt, the typed values on OK, nothing on Cancel.
    void loginAsksByAttempt_data()
    {
        // The first attempt gets a neutral message. From the second on the text says that the
        // previous entry was wrong, and the third row checks this together with Cancel.
        QTest::addColumn<int>("attempt");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::addRow("first") << 1 << true << "Enter your username and password";
        QTest::addRow("second") << 2 << true << "Invalid username or password. Try again";
        QTest::addRow("cancelled") << 3 << false << "Invalid username or password. Try again";
    }

    void loginAsksByAttempt()
    {
        QFETCH(int, attempt);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        testsupport::ScriptedPrompt prompt;
        TfrmMain window(false, prompt);
        // A name kept from before must appear in the dialog as the starting value.
        window.CurrentUser.UserName = QStringLiteral("remembered");
        QString shownMessage;
        QString presetName;
        // Must be set up before `AskLogin`, which returns only when its dialog closes. The timer
        // fires inside the dialog's own event loop, where it reads the message and the preset name
        // before typing over them and then clicks a button.
        QTimer::singleShot(0, &window, [&] {
            auto* dialog = qobject_cast<TdlgGetUserNamePword*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shownMessage = dialog->findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
            presetName = dialog->UserName();
            dialog->findChild<QLineEdit*>(QStringLiteral("edtUserName"))
                ->setText(QStringLiteral("ada"));
            dialog->findChild<QLineEdit*>(QStringLiteral("edtPassword"))
                ->setText(QStringLiteral("typed secret"));
            (ok ? dialog->btnOK : dialog->btnCancel)->click();
        });
        const std::optional<TLoginAnswer> answer = window.AskLogin(attempt);
        QCOMPARE(shownMessage, message);
        QCOMPARE(presetName, QStringLiteral("remembered"));
        QCOMPARE(answer.has_value(), ok);
        if (ok) {
            QCOMPARE(answer->UserName, QStringLiteral("ada"));
            QCOMPARE(answer->Password, QStringLiteral("typed secret"));
        }
        // Only OK replaces the name in `CurrentUser`. After Cancel it is still "remembered",
        // although "ada" had already been typed.
        QCOMPARE(window.CurrentUser.UserName,
                 ok ? QStringLiteral("ada") : QStringLiteral("remembered"));
    }

    void placementStaysOnAScreen_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("placed");
        // The first screen is 1280 by 800 at the origin. The second one adjoins it on the right,
        // beginning at x 1280, and is larger.
        const QList<QRect> one{QRect(0, 0, 1280, 800)};
        const QList<QRect> two{QRect(0, 0, 1280, 800), QRect(1280, 0, 1920, 1080)};
        QTest::addRow("fits") << QRect(100, 50, 1024, 700) << one << QRect(100, 50, 1024, 700);
        // A window off to the right is moved back until its right edge meets the screen's: 1280 -
        // 1024 = 256. Its top already fits and is left alone.
        QTest::addRow("left beyond the screen")
            << QRect(1500, 50, 1024, 700) << one << QRect(256, 50, 1024, 700);
        // The same for the height: 800 - 700 = 100, with the left position unchanged.
        QTest::addRow("top below the screen")
            << QRect(100, 900, 1024, 700) << one << QRect(100, 100, 1024, 700);
        // Negative positions are raised to the screen's origin. The size fits and is kept.
        QTest::addRow("above and left of the screen")
            << QRect(-2000, -500, 800, 600) << one << QRect(0, 0, 800, 600);
        // A window too large for the screen is cut down to 1280 by 800, which leaves 0, 0 as the
        // only position that fits.
        QTest::addRow("larger than the screen")
            << QRect(0, 0, 2560, 1600) << one << QRect(0, 0, 1280, 800);
        QTest::addRow("on the second screen")
            << QRect(1400, 100, 1024, 700) << two << QRect(1400, 100, 1024, 700);
        // The stored position was valid while the second screen was attached. With one screen
        // left, x 1400 is pulled back to 256, while y 100 still fits and stays.
        QTest::addRow("second screen gone")
            << QRect(1400, 100, 1024, 700) << one << QRect(256, 100, 1024, 700);
        // The window spans x 700 to 1500, so 580 pixels lie on the first screen and 220 on the
        // second. The larger share decides, and the window moves wholly onto the first: 1280 - 800
        // = 480.
        QTest::addRow("across two screens, mostly the first")
            << QRect(700, 100, 800, 600) << two << QRect(480, 100, 800, 600);
    }

    void placementStaysOnAScreen()
    {
        QFETCH(QRect, stored);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, placed);
        QCOMPARE(TfrmMain::PlacementOnScreens(stored, screens), placed);
    }

    // Every window with a help context has a page in the shipped help folder, linked from the
    // contents.
    void helpContextsHavePages()
    {
        const QDir help(QStringLiteral(ZOLVO_HELP_SOURCE));
        // Context 0 gives the contents page, which has to link to all the other pages tested here.
        QFile contents(help.filePath(HelpPageOf(0)));
        QVERIFY(contents.open(QIODevice::ReadOnly));
        const QString index = QString::fromUtf8(contents.readAll());
        // The list is kept by hand, so a window that gets a new help context needs its number
        // added here to be covered.
        for (int context : {14, 20, 25, 30, 43, 44, 48, 137}) {
            const QString page = HelpPageOf(context);
            // A context that resolves to the contents page counts as having no page of its own.
            // The two checks after it then require that the page exists on disk and is linked
            // under exactly that name.
            QVERIFY2(page != HelpPageOf(0), qPrintable(QString::number(context)));
            QVERIFY2(help.exists(page), qPrintable(page));
            QVERIFY2(index.contains(QStringLiteral("href=\"%1\"").arg(page)), qPrintable(page));
        }
    }

    void placementIsSavedAndRestored()
    {
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        MainWindowFixture f(false);
        QVERIFY(f.company.isValid());
        // The window reads and writes the same settings object, so values written here are what
        // `RestorePlacement` finds, and `SavePlacement` can be checked through it.
        settings::RegistrySettings& r = f.company.main->RegSettings();
        // Nothing kept: the design size, centred on the screen.
        f.window.RestorePlacement();
        const QRect area = f.window.screen()->availableGeometry();
        // On a screen smaller than 1024 by 700 the design size is limited to the available area,
        // so the test also holds on small displays.
        QCOMPARE(f.window.size(), QSize(1024, 700).boundedTo(area.size()));
        QCOMPARE(f.window.geometry().center(), area.center());
        r.writeInteger(QStringLiteral("Screen"), QStringLiteral("SCR_HSize"), 640);
        r.writeInteger(QStringLiteral("Screen"), QStringLiteral("SCR_VSize"), 480);
        r.writeInteger(QStringLiteral("Screen"), QStringLiteral("SCR_Left"), 20);
        r.writeInteger(QStringLiteral("Screen"), QStringLiteral("SCR_Top"), 30);
        f.window.RestorePlacement();
        QCOMPARE(f.window.size(), QSize(640, 480));
        f.window.resize(700, 500);
        f.window.SavePlacement();
        // The default of 0 is returned when nothing is stored, so a value that was not saved fails
        // the comparison. The new size must also have replaced the 640 by 480 written above.
        QCOMPARE(r.readInteger(QStringLiteral("Screen"), QStringLiteral("SCR_HSize"), 0), 700);
        QCOMPARE(r.readInteger(QStringLiteral("Screen"), QStringLiteral("SCR_VSize"), 0), 500);
    }
};

int main(int argc, char* argv[])
{
    // Widgets need a `QApplication`, so it is created before the tests build their windows. It
    // also takes out the arguments meant for Qt itself before the rest go to Qt Test.
    QApplication app(argc, argv);
    TestMainWindow test;
    // Returns 0 when all tests pass and a non-zero value otherwise, which becomes the exit code
    // that a test runner looks at.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
