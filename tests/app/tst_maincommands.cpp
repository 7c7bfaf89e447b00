// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/UExchangeCommands.h"
#include "app/UMailCommands.h"
#include "app/UMainCommands.h"
#include "app/UReportCommands.h"
#include "app/UUpgradeCommands.h"
#include "app/UfrmMain.h"
#include "company/UdgDBBase.h"
#include "company/UdgDBListBase.h"
#include "company/UdmodClient.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "company/UfrmPleaseWait.h"
#include "mail/UdlgEmail.h"
#include "mail/UdlgEmailSMTP.h"
#include "maintenance/UdmodUgradeDB.h"
#include "platform/db/Currency.h"
#include "platform/db/Session.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/ui/LookupComboBox.h"
#include "records/UDocOperations.h"
#include "records/URcptPymt.h"
#include "records/UdgDocument.h"
#include "records/UdgJobs.h"
#include "records/UdgManageDocLayout.h"
#include "records/UdgRcptPymtsList.h"
#include "records/UdgRecipientsBase.h"
#include "records/UdlgCreateNewDoc.h"
#include "records/UdmodDocData.h"
#include "records/UdmodDocuments.h"
#include "records/UdmodRecordLists.h"
#include "records/UdmodRecords.h"
#include "tests/support/CompanyFixture.h"
#include "tests/support/Mnemonics.h"

namespace {

// The document output module of a test company with the main window's e-mails, and what
// reached the send route.
struct EmailFixture {
    // The members exist before this body runs. The two route functions stand in for the dialogs:
    // they note which one was asked for and with what, so no window opens and a test reads dialog
    // and email. They hold this, so the fixture must stay where it was built.
    explicit EmailFixture(testsupport::CompanyFixture& c)
        : company(c)
        , window(false, c.prompt)
    {
        window.SetDataModules(client(), *c.main, *c.module);
        // The company is already open when docs is built, so docs has to be told of the open
        // database here.
        docs.DatabaseOpened();
        TEmailRoute route;
        route.ShowQuickEmailDialog = [this](const TEmailProperties& e) {
            dialog = QStringLiteral("quick");
            email = e;
        };
        // The two flags are not recorded, so a test can't check them through this fixture.
        route.ShowSendEmailDialog = [this](const TEmailProperties& e, bool, bool) {
            dialog = QStringLiteral("send");
            email = e;
        };
        window.SetEmailRoute(route);
        WireDocumentEmails(window, output, docs, operations, *c.main);
    }
    // Made at the first call, which is the constructor's. Later calls return the same module.
    TdmodClient& client()
    {
        if (!client_)
            client_ = std::make_unique<TdmodClient>(
                company.main->AdminFolder(), settings::InstallationSettings(), company.prompt);
        return *client_;
    }
    db::Session& session() { return company.module->dbMainSession(); }

    testsupport::CompanyFixture& company;
    // Declared before window, so it is destroyed after the window that was given a reference to
    // it.
    std::unique_ptr<TdmodClient> client_;
    TfrmMain window;
    // Takes the company's services where CommandsFixture passes the window itself, because the
    // tests of that fixture look at the window's own please-wait panel.
    TdmodDocData docs{*company.module, company.prompt, company.services};
    TDocOperations operations{docs, *company.main, company.prompt, company.services};
    TdmodDocuments output{docs, operations, *company.main};
    // "quick" or "send" once an e-mail was asked for, and empty until then.
    QString dialog;
    TEmailProperties email;
};

// The main window with every command wired as the program wires it, over a test company.
struct CommandsFixture {
    // Needs a company that is already open, since the connection and the user are taken from it
    // here. The window's state is updated last, when the commands are wired and the user is set.
    explicit CommandsFixture(testsupport::CompanyFixture& c)
        : company(c)
        , client(c.main->AdminFolder(), settings::InstallationSettings(), c.prompt)
        , window(false, c.prompt)
    {
        window.SetDataModules(client, *c.main, *c.module);
        c.main->SetApplicationFolder(QStringLiteral(ZOLVO_PROGRAM_FOLDER));
        WireRecordCommands(window, records);
        WireExchangeCommands(window, records);
        // The last entry of the list is the document picker and stays empty here. A test that
        // needs one wires the window commands again with its own, as invoiceFromAQuotation does.
        WireWindowCommands(window, {records, lists, operations, *c.main, &client, {}});
        WireMailCommands(window, client, *c.main, *c.module, operations, c.prompt);
        WireUpgradeCommands(window, *c.main, *c.module, client, upgrade, c.prompt);
        WireReportCommands(window, *c.module, *c.main);
        window.CurrentConnection = c.connection();
        window.CurrentUser = c.module->CurrentUser;
        window.UpdateMainWindowState();
    }
    testsupport::CompanyFixture& company;
    TdmodClient client;
    TfrmMain window;
    // The window's own please-wait panel and status bar, as the program has them.
    TdmodDocData docs{*company.module, company.prompt, window};
    // These members are built in the order in which they are declared: docs needs window,
    // operations needs docs, and lists needs both. Moving one above what it is built from would
    // use an object that doesn't exist yet.
    TDocOperations operations{docs, *company.main, company.prompt, window};
    TdmodRecords records{*company.module, docs};
    TdmodRecordLists lists{*company.module, docs, operations};
    TdmodUgradeDB upgrade{*company.module, company.prompt, window};
};

// What a command opened: the window's class and the level it was shown with (-1 for a window
// that takes none).
struct Opened {
    // Stays empty when nothing opened, which is how a refused command shows.
    QString window;
    int level = -1;
};

// Runs `trigger` and ends the first modal window that it opens with `result`; `inspect` sees it
// first.
Opened runModal(const std::function<void()>& trigger,
                const std::function<void(QWidget*)>& inspect = {}, int result = QDialog::Rejected)
{
    // trigger blocks for as long as its window is modal, so the poll has to be running before it
    // is called and ticks in that window's event loop. If nothing opens, trigger comes straight
    // back and the result is an empty name with level -1. The poll ends with this function.
    Opened opened;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QDialog*>(w);
        // Only the first dialog is handled. A second modal window opened by the same trigger after
        // it would have to be closed by someone else.
        if (!dialog || !opened.window.isEmpty())
            return;
        // Set before inspect runs, so that inspect may call runModal itself: the outer poll then
        // leaves the inner window alone.
        opened.window = QString::fromLatin1(w->metaObject()->className());
        // Two base classes carry Permissions. A dialog derived from neither keeps level -1, as
        // TdgMailServers does in the table below.
        if (auto* record = qobject_cast<TdgDBBase*>(w))
            opened.level = int(record->Permissions);
        else if (auto* list = qobject_cast<TdgDBListBase*>(w))
            opened.level = int(list->Permissions);
        if (inspect)
            inspect(w);
        // Straight out, past the windows' own close rules: only the opening is looked at.
        dialog->QDialog::done(result);
    });
    poll.start();
    trigger();
    return opened;
}

} // namespace

// The tests share no state: they create a test company of their own, open it and build one of the
// two fixtures over it. Windows are reached through runModal or, where several come up in turn,
// through a poll in the test. Answers to questions are given to c.prompt beforehand, and its
// errors are compared afterwards.
class TestMainCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Zolvo 13")); }

    // Each wired command opens its own window with the user's level for it, or refuses with its
    // own words before anything opens.
    void commandsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("command");
        // Column=value pairs separated by spaces, which go into UPDATE statements as they stand,
        // so NULL here is the SQL null.
        QTest::addColumn<QString>("levels");
        QTest::addColumn<QString>("window"); // empty: refused
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("message");
        // The refusal of a new document. The jobs and company windows refuse with the next text,
        // while payments, custom types and reports have wordings of their own in their rows.
        const QString doc =
            QStringLiteral("You do not have sufficient permissions for this operation.");
        const QString base = QStringLiteral("You do not have permissions to access this data");
        // A refused row gives an empty window and level -1, just what runModal returns when
        // nothing opens. Without a message the row demands that no error is shown.
        const auto add = [](const char* name, const char* command, const char* levels,
                            const char* window, int level, const QString& message = {}) {
            QTest::newRow(name) << QString::fromLatin1(command) << QString::fromLatin1(levels)
                                << QString::fromLatin1(window) << level << message;
        };
        // The rows fix how a stored number becomes a level: 10 is dpmReadOnly, 20 dpmAdd, 30
        // dpmUpdate, 40 dpmChange and 50 dpmFull. A missing value counts as full, as the next row
        // shows.
        add("quotation add", "actNewQuotation", "PidQuotations=20", "TdgDocument", dpmAdd);
        add("invoice missing value", "actNewInvoice", "PidInvoices=NULL", "TdgDocument", dpmFull);
        // Making a document takes at least the add level: 20 opens the window for a quotation,
        // while 10 is refused here.
        add("invoice read only", "actNewInvoice", "PidInvoices=10", "", -1, doc);
        add("credit note edit", "actNewCreditNote", "PidCreditNotes=30", "TdgDocument", dpmUpdate);
        add("purchase order full", "actNewPurchaseOrder", "PidPurchaseOrd=50", "TdgDocument",
            dpmFull);
        add("stock receipt add", "actNewStockReceipt", "PidStockMvt=20", "TdgDocument", dpmAdd);
        add("stock receipt none", "actNewStockReceipt", "PidStockMvt=0", "", -1, doc);
        // The user has level 20, but the window for a new receipt has neither of the two
        // permission bases, so the level reads -1.
        add("receipt add", "actNewReceipt", "PidReceipts=20", "TdgNewRcptPymt", -1);
        // Payments are judged by the level for receipts: the row sets PidReceipts, and 10 is too
        // little to add one.
        add("payment read only", "actNewPayment", "PidReceipts=10", "", -1,
            QStringLiteral("Unable to proceed. You need miminimum Add permissions to Receipts "
                           "and Payments"));
        add("receipts list read only", "actRcptsPymts", "PidReceipts=10", "TdgRcptPymtsList",
            dpmReadOnly);
        add("accounts edit", "actAccounts", "PidAccounts=30", "TdgAccounts", dpmUpdate);
        add("sales persons read only", "actSalesPerson", "PidSalesPersons=10", "TdgSalesPerson",
            dpmReadOnly);
        add("jobs delete", "actJobs", "PidJobs=40", "TdgJobs", dpmChange);
        add("jobs none", "actJobs", "PidJobs=0", "", -1, base);
        add("to-do add", "actToDoList", "PidToDoList=20", "TdgToDoList", dpmAdd);
        add("users full", "actUserAccounts", "PidUsers=50", "TdgUserAccounts", dpmFull);
        add("company add", "actCompanyInfo", "PidSettings=20", "TdgOptions", dpmAdd);
        add("company none", "actCompanyInfo", "PidSettings=0", "", -1, base);
        add("custom types full", "actCustomDocTypes", "PidCustomDocs=50", "TdgCustomDocs", dpmFull);
        // Nothing below full will do for custom types. The 40 that opens the jobs window is
        // refused here.
        add("custom types below full", "actCustomDocTypes", "PidCustomDocs=40", "", -1,
            QStringLiteral("You must have full permissions to Custom Documents to access this "
                           "feature"));
        add("new custom type full", "actCreateCustomDoc", "PidCustomDocs=50", "TdlgCreateNewDoc",
            -1);
        // Opens even with PidSettings at 0, the level at which the company window is refused, so
        // this command doesn't depend on it.
        add("mail servers", "aMailServers", "PidSettings=0", "TdgMailServers", -1);
        // No levels, so no UPDATE is run. The test writes no e-mail method either, and the SMTP
        // dialog is expected, as it is for method 0 in emailsOpenTheDialogOfTheRoute.
        add("quick e-mail", "actQuickEmail", "", "TdlgEmailSMTP", -1);
        // The reports window works with the customisation level, whatever the preview level.
        add("reports customise edit", "actReports", "PidReportsPrvw=20 PidReports=30", "TdgReports",
            dpmUpdate);
        // Two levels play different parts: the missing preview level lets the window open, while
        // PidReports=0 makes it open with dpmNoAccess.
        add("reports preview missing value", "actReports", "PidReportsPrvw=NULL PidReports=0",
            "TdgReports", dpmNoAccess);
        add("reports preview none", "actReports", "PidReportsPrvw=0", "", -1,
            QStringLiteral("You do not have permissions to the report preview"));
    }

    void commandsOpenTheirWindows()
    {
        QFETCH(QString, command);
        QFETCH(QString, levels);
        QFETCH(QString, window);
        QFETCH(int, level);
        QFETCH(QString, message);
        ZOLVO_COMPANY_FIXTURE(c);
        // Skipping empty parts turns an empty string into no pairs at all. "PidReportsPrvw=20
        // PidReports=30" gives two updates.
        for (const QString& pair : levels.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList kv = pair.split(QLatin1Char('='));
            // Written through a session of its own before the company is opened, so the levels are
            // in place when the user signs in. There is no WHERE, so all rows of User get the
            // level, including the owner's.
            c.database.openSession()->execute(
                QStringLiteral("UPDATE \"User\" SET \"%1\" = %2").arg(kv[0], kv[1]));
        }
        c.openAsOwner();
        c.seedDocumentTypes();
        CommandsFixture f(c);
        // A refused command is run as another window runs it: the menu hides what the user
        // may not open.
        QAction* action = f.window.Command(command);
        // Where a window is expected, an action that exists must also be enabled; otherwise
        // RunCommand below would open the window and hide that the menu doesn't offer it. The
        // action's tool tip is printed on failure.
        if (action && !window.isEmpty())
            QVERIFY2(action->isEnabled(), qPrintable(action->toolTip()));
        const Opened opened = runModal([&] {
            if (action && action->isEnabled())
                action->trigger();
            else
                f.window.RunCommand(command);
        });
        QCOMPARE(opened.window, window);
        QCOMPARE(opened.level, level);
        // The errors are joined with "|", so a refusal must show its text exactly once: a second
        // error would make the strings differ. With an empty message no error may appear.
        QCOMPARE(c.prompt.errors.join(QLatin1Char('|')), message);
    }

    // The upgrade/import command closes the open database first, and the version check of the
    // next open reaches the upgrade.
    void upgradeImportOpensTheWizard()
    {
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        CommandsFixture f(c);
        // Checks only that the hook is filled once the commands are wired. The test doesn't call
        // it.
        QVERIFY(c.module->UpgradeDatabase);
        // Queued before the command runs, because the question about closing the database comes up
        // while the trigger is still at work.
        c.prompt.answer(ui::Answer::Yes);
        const Opened opened =
            runModal([&] { f.window.Command(QStringLiteral("actUpgradeImport"))->trigger(); },
                     [&](QWidget* w) {
                         QCOMPARE(w->windowTitle(), QStringLiteral("Upgrade Import Wizard"));
                         // Looked at while the wizard is open: the database has to be closed by
                         // then, not merely when the command ends.
                         QVERIFY(!c.module->IsConnected());
                         // The wizard is not among the commands of windowsShareNoAccelerator, so
                         // its accelerators are checked here. QFAIL marks the test as failed but
                         // leaves only this lambda, so runModal still closes the wizard.
                         for (const QString& clash : testsupport::MnemonicClashes(w))
                             QFAIL(qPrintable(clash));
                     });
        QCOMPARE(opened.window, QStringLiteral("TdgUpgradeImport"));
        QCOMPARE(c.prompt.shown.first(),
                 QStringLiteral("To access this operation, you must close the database. Do you "
                                "want to close the database ?"));
    }

    // No two controls of a window, nor two commands of a menu, share an accelerator: the main
    // window with its menus and every window its commands open, each page of them in turn.
    void windowsShareNoAccelerator()
    {
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        c.seedDocumentTypes();
        CommandsFixture f(c);
        // The main window is checked at once and stops the test if it has clashes. Those of the
        // dialogs are gathered with their window titles and reported together after the loop, so
        // one run names them all.
        const QStringList main = testsupport::MnemonicClashes(&f.window);
        QVERIFY2(main.isEmpty(), qPrintable(main.join(QLatin1Char('\n'))));
        QStringList clashes;
        QStringList opened;
        for (const char* command :
             {"actNewQuotation",    "actNewInvoice",    "actNewCreditNote",  "actNewPurchaseOrder",
              "actNewStockReceipt", "actDocumentList",  "actCustomDocTypes", "actCreateCustomDoc",
              "actNewReceipt",      "actNewPayment",    "actRcptsPymts",     "actCustomers",
              "actVendors",         "actInventoryList", "actInvtSubGroups",  "actUnitMeasure",
              "actAccounts",        "actSalesPerson",   "actJobs",           "actToDoList",
              "actUserAccounts",    "actCompanyInfo",   "aMailServers",      "actQuickEmail",
              "actReports",         "actImportWizard",  "actExportWizard"}) {
            const Opened o =
                runModal([&] { f.window.RunCommand(QString::fromLatin1(command)); },
                         [&](QWidget* w) {
                             for (const QString& clash : testsupport::MnemonicClashes(w))
                                 clashes << QStringLiteral("%1 %2").arg(w->windowTitle(), clash);
                         });
            if (!o.window.isEmpty())
                opened << o.window;
        }
        // Of the 27 commands at least 22 must have opened a window. Without this floor the test
        // would pass with no clashes simply because nothing had opened.
        QVERIFY2(opened.size() >= 22, qPrintable(opened.join(QLatin1Char(' '))));
        // The count would still hold with one of the wizards missing, so both are asked for by
        // name.
        QVERIFY(opened.contains(QStringLiteral("TdgImportWizard")));
        QVERIFY(opened.contains(QStringLiteral("TdgExportWizard")));
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    }

    // The main window's e-mails open the dialog of the route chosen for this computer with the
    // recipient, subject and attachment of the request.
    void emailsOpenTheDialogOfTheRoute_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("command"); // quick, contact or report
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("attached");
        // Method 0 leads to the SMTP dialog and 1 to the one for the mail client. With three
        // commands for each method this makes six rows.
        for (const auto& [method, window] : {std::pair{0, QStringLiteral("TdlgEmailSMTP")},
                                             std::pair{1, QStringLiteral("TdlgEmail")}}) {
            const QString route =
                method ? QStringLiteral("mail client, ") : QStringLiteral("SMTP, ");
            // The quote in the name arrives escaped, so the address reads back whole.
            const QString contactTo = QStringLiteral("\"Ann \\\"A\\\" Lee\" <ann@x.test>");
            // What the dialog starts with depends on the command: a quick e-mail has neither
            // address nor file, a contact brings only the address and a report only the file.
            QTest::newRow(qPrintable(route + "quick"))
                << method << "quick" << window << "" << false;
            QTest::newRow(qPrintable(route + "contact"))
                << method << "contact" << window << contactTo << false;
            QTest::newRow(qPrintable(route + "report"))
                << method << "report" << window << "" << true;
        }
    }
    void emailsOpenTheDialogOfTheRoute()
    {
        QFETCH(int, method);
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(QString, to);
        QFETCH(bool, attached);
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        // The route is a setting of this computer, so it is written before the window is wired and
        // the command run.
        c.main->RegSettings().writeInteger(QStringLiteral("Email"), QStringLiteral("Method"),
                                           method);
        CommandsFixture f(c);
        QTemporaryDir dir;
        // A real file with the first bytes of a PDF. Its name holds a space and must still arrive
        // as one attachment, not two.
        const QString report = dir.filePath(QStringLiteral("Sales Report.pdf"));
        QFile file(report);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4");
        file.close();
        QString shownTo, subject;
        QStringList attachments;
        const Opened opened = runModal(
            [&] {
                if (command == QLatin1String("quick"))
                    f.window.RunCommand(QStringLiteral("actQuickEmail"));
                else if (command == QLatin1String("contact"))
                    f.window.ComposeEmailTo(TDocOperations::FormatAddress(
                        QStringLiteral("Ann \"A\" Lee"), QStringLiteral("ann@x.test")));
                else
                    f.window.ComposeReportEmail(report);
            },
            [&](QWidget* w) {
                // One dialog holds its recipients as lines, the other as the text of a field. Both
                // are brought to a single string, so the same comparison serves the two routes.
                if (auto* quick = qobject_cast<TdlgEmail*>(w)) {
                    shownTo = quick->ToLines().join(QLatin1Char('\n'));
                    subject = quick->findChild<QLineEdit*>(QStringLiteral("edtSubject"))->text();
                    attachments = quick->Attachments();
                } else if (auto* send = qobject_cast<TdlgEmailSMTP*>(w)) {
                    shownTo = send->findChild<QLineEdit*>(QStringLiteral("edtTo"))->text();
                    subject = send->findChild<QLineEdit*>(QStringLiteral("edtSubject"))->text();
                    attachments = send->Attachments();
                }
            });
        QCOMPARE(opened.window, window);
        QCOMPARE(shownTo, to);
        if (command == QLatin1String("report"))
            QCOMPARE(subject,
                     QStringLiteral("Report From %1").arg(c.module->CurrentCompany.CompanyName));
        // The size is compared first, so front() below is never called on an empty list.
        QCOMPARE(attachments.size(), attached ? 1 : 0);
        if (attached)
            QVERIFY(attachments.front().endsWith(QStringLiteral("Sales Report.pdf")));
    }

    // A contact's E-mail in the customers window opens the send dialog addressed to the contact.
    void contactEmailOpensTheSendDialog()
    {
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        CommandsFixture f(c);
        db::Session& s = c.module->dbMainSession();
        // The contact belongs to the customer through MainID 'C1'. Both rows are added after the
        // wiring but before the customers window opens, which is when they are needed.
        s.execute(QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\") VALUES "
                                 "('C1', 1, 'Alpha')"));
        s.execute(QStringLiteral("INSERT INTO \"Contact\" (\"MainID\", \"ID\", \"Name\", "
                                 "\"Email\") VALUES ('C1', 'K1', 'Ann Lee', 'ann@alpha.test')"));
        QString to;
        bool asked = false;
        QTimer poll;
        poll.setInterval(10);
        // runModal would close the customers window before its E-mail could be used, so the test
        // has a poll of its own. The customers window starts the e-mail, the send dialog on top of
        // it is read and closed, and then the customers window is closed too.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* send = qobject_cast<TdlgEmailSMTP*>(w)) {
                to = send->findChild<QLineEdit*>(QStringLiteral("edtTo"))->text();
                send->QDialog::done(QDialog::Rejected);
            } else if (auto* customers = qobject_cast<TdgRecipientsBase*>(w)) {
                // The second time the customers window is on top, the e-mail has been dealt with.
                // Without this flag the poll would start another one and never finish.
                if (asked) {
                    customers->QDialog::done(QDialog::Rejected);
                    return;
                }
                asked = true;
                customers->PageControl1->setCurrentWidget(customers->tshtContacts);
                // Queued, because triggering the action here would hold this handler for as long
                // as the send dialog is open, and that same handler has to close the dialog.
                QTimer::singleShot(0, customers,
                                   [customers] { customers->aEmailContact->trigger(); });
            }
        });
        poll.start();
        f.window.RunCommand(QStringLiteral("actCustomers"));
        QCOMPARE(c.prompt.errors.join(QLatin1Char('|')), QString());
        QCOMPARE(to, QStringLiteral("\"Ann Lee\" <ann@alpha.test>"));
    }

    // The options window's mail-server buttons open the servers window and the wizard.
    void optionsReachTheMailServers()
    {
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        CommandsFixture f(c);
        QStringList opened;
        QTimer poll;
        poll.setInterval(10);
        // The length of opened is the state. With 0 entries the servers button is clicked and with
        // 1 the wizard button; with 2 the options window is closed. Any other dialog is noted by
        // its class and closed at once, which brings the options window back on top.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<QDialog*>(w);
            if (!dialog)
                return;
            const QString name = QString::fromLatin1(w->metaObject()->className());
            if (name != QLatin1String("TdgOptions")) {
                opened << name;
                dialog->QDialog::done(QDialog::Rejected);
                return;
            }
            auto* edit = w->findChild<QPushButton*>(QStringLiteral("btnEditServers"));
            auto* add = w->findChild<QPushButton*>(QStringLiteral("btnAddServer"));
            // A disabled button falls through to the last branch, so the options window closes and
            // the comparison below shows which step is missing, instead of the test hanging.
            if (opened.isEmpty() && edit->isEnabled())
                QTimer::singleShot(0, edit, [edit] { edit->click(); });
            else if (opened.size() == 1 && add->isEnabled())
                QTimer::singleShot(0, add, [add] { add->click(); });
            else
                dialog->QDialog::done(QDialog::Rejected);
        });
        poll.start();
        f.window.RunCommand(QStringLiteral("actCompanyInfo"));
        QCOMPARE(opened, (QStringList{"TdgMailServers", "TdgAddMailServerWizard"}));
    }

    // The customers and vendors windows reach the accounts and sales persons windows through
    // their "..." buttons.
    void recipientsReachTheirLists()
    {
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        CommandsFixture f(c);
        for (const char* command : {"actCustomers", "actVendors"}) {
            QStringList enabled;
            runModal([&] { f.window.RunCommand(QString::fromLatin1(command)); },
                     [&](QWidget* w) {
                         // A lookup that the window doesn't have is passed over, so a missing one
                         // and one with a disabled button look the same in the result.
                         for (const char* name : {"lkupAccount", "lkupSalesPerson"})
                             if (auto* l = w->findChild<ui::LookupComboBox*>(name))
                                 if (l->button()->isEnabled())
                                     enabled << QLatin1String(name);
                     });
            // Customers must offer both lists and vendors only the accounts. The order is that of
            // the names in the loop above.
            QCOMPARE(enabled, QString::fromLatin1(command) == QLatin1String("actCustomers")
                                  ? QStringList({"lkupAccount", "lkupSalesPerson"})
                                  : QStringList({"lkupAccount"}));
        }
    }

    // The jobs window of a document's "..." button prints job sheets, as the one of the Go To
    // menu does.
    void jobsOfADocumentPrintJobSheets()
    {
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        c.seedDocumentTypes();
        CommandsFixture f(c);
        QStringList outputs;
        runModal([&] { f.window.RunCommand(QStringLiteral("actNewInvoice")); },
                 [&](QWidget* w) {
                     auto* document = qobject_cast<TdgDocument*>(w);
                     // A failed QVERIFY leaves only this lambda, which is enough to keep the next
                     // line from calling an empty command or using a null document.
                     QVERIFY(document && document->Commands.EditJobs);
                     // The command is run while the invoice's window is still open, as its button
                     // would do. This inner runModal closes the jobs window, and then the outer
                     // one closes the document.
                     const Opened jobs = runModal(document->Commands.EditJobs, [&](QWidget* j) {
                         // Only enabled actions are noted, so an output that the jobs window shows
                         // but can't perform is missing from the list and fails the comparison.
                         if (auto* sheets = qobject_cast<TdgJobs*>(j))
                             for (ui::Action* a : {sheets->aPreview, sheets->aPrint, sheets->aEmail,
                                                   sheets->aOptions})
                                 if (a->isEnabled())
                                     outputs << a->objectName();
                     });
                     QCOMPARE(jobs.window, QStringLiteral("TdgJobs"));
                 });
        QCOMPARE(outputs, (QStringList{"aPreview", "aPrint", "aEmail", "aOptions"}));
    }

    // A new document is stored and current before its window shows, with no please-wait panel
    // left over it; the window prints through an output module of its own.
    void newDocumentIsCurrentInItsWindow()
    {
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        c.seedDocumentTypes();
        CommandsFixture f(c);
        QString docNo;
        bool canPreview = false;
        // Starts as true, and canPreview as false, so the test can't pass when the window never
        // opens and nothing is read.
        bool waiting = true;
        runModal([&] { f.window.RunCommand(QStringLiteral("actNewInvoice")); },
                 [&](QWidget* w) {
                     waiting = f.window.findChild<TfrmPleaseWait*>()->isVisible();
                     docNo = f.docs.CurrentDocument.DocNo;
                     auto* preview = w->findChild<QWidget*>(QStringLiteral("btnPreview"));
                     canPreview = preview && preview->isEnabled();
                 });
        QCOMPARE(f.docs.CurrentDocument.DocTypeID, qint16(1));
        QVERIFY(!docNo.isEmpty());
        QVERIFY(canPreview);
        QVERIFY(!waiting);
        // Counted in the table by type and number: exactly one row shows that the invoice is
        // stored and not merely held in docs.
        QCOMPARE(c.module->dbMainSession()
                     .selectValue(QStringLiteral("SELECT count(*) FROM \"DocMain\" WHERE "
                                                 "\"DocTypeID\" = 1 AND \"DocNo\" = ?"),
                                  {docNo})
                     .toInt(),
                 1);
    }

    // "From A Quotation": the picker is asked for a quotation; the invoice made from the one
    // chosen opens in the document window, and a cancelled picker ends it all silently.
    void invoiceFromAQuotation_data()
    {
        QTest::addColumn<bool>("picked");
        QTest::newRow("picked") << true;
        QTest::newRow("cancelled") << false;
    }

    void invoiceFromAQuotation()
    {
        QFETCH(bool, picked);
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        c.seedDocumentTypes();
        db::Session& s = c.module->dbMainSession();
        s.execute(QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\") VALUES "
                                 "('C1', 1, 'Bayside Cafe')"));
        // Type 5 is the quotation and type 1 the invoice to be made from it. The accented letter
        // in the attention line has to survive the copying.
        s.execute(QStringLiteral("INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", "
                                 "\"CustomerID\", \"ShipToAttnTo\") VALUES ('Q1', 5, 'QT1000', "
                                 "'C1', 'Attention : Zoë Ng')"));
        // A Canadian company with two taxes, and the quotation's line as its window stored it.
        s.execute(QStringLiteral("INSERT INTO \"Tax\" (\"TaxType\", \"TaxCode\", \"TaxRate\") "
                                 "VALUES ('S', 'GST', 5)"));
        s.execute(QStringLiteral("INSERT INTO \"Tax2\" (\"TaxType\", \"TaxCode\", \"TaxRate\") "
                                 "VALUES ('S', 'PST', 7)"));
        // The database gives these ids, so they are read back before the company and the
        // quotation's line refer to them.
        const QVariant gst = s.selectValue(QStringLiteral("SELECT \"ID\" FROM \"Tax\""));
        const QVariant pst = s.selectValue(QStringLiteral("SELECT \"ID\" FROM \"Tax2\""));
        s.execute(QStringLiteral("UPDATE \"Company\" SET \"TaxTypeID\" = 2, \"BasedIn\" = "
                                 "'Canada', \"DefaultSalesTaxID\" = ?, \"DefaultSalesTax2ID\" = ?"),
                  {gst, pst});
        // The company was opened before its row was changed. The loaded query and the tax type in
        // CurrentCompany are therefore brought up to date by hand, or the module would go on with
        // the old values.
        c.module->qCompany.refresh();
        c.module->CurrentCompany.TaxTypeID = 2;
        // The amounts agree with each other: 2 at 10 make 20, of which 5 percent is 1 and 7
        // percent is 1.4, so the amount after tax is 22.4.
        s.execute(QStringLiteral(
                      "INSERT INTO \"DocDet\" (\"ID\", \"MainID\", \"DetailID\", \"SerialNo\", "
                      "\"Description\", \"Qty\", \"UnitPrice\", \"Amount\", \"TaxID\", "
                      "\"TaxCode\", \"TaxRate\", \"TaxAmt\", \"Tax2ID\", \"Tax2Code\", "
                      "\"Tax2Rate\", \"Tax2Amt\", \"AmtBefTax\", \"AmtAftTax\") VALUES ('L1', "
                      "'Q1', 1, 1, 'Garden hose', 2, 10, 20, ?, 'GST', 5, 1, ?, 'PST', 7, 1.4, 20, "
                      "22.4)"),
                  {gst, pst});
        CommandsFixture f(c);
        QList<std::pair<int, QString>> asked;
        // Wired a second time over the fixture's wiring, with the same modules but now with a
        // picker. It records what it was asked for and gives either Q1 or nothing, which stands
        // for a cancelled choice.
        WireWindowCommands(f.window,
                           {f.records, f.lists, f.operations, *c.main, &f.client,
                            [&](int preset, const QString& caption) -> std::optional<TDocument> {
                                asked.append({preset, caption});
                                if (!picked)
                                    return std::nullopt;
                                TDocument source;
                                source.DocID = QStringLiteral("Q1");
                                source.DocNo = QStringLiteral("QT1000");
                                source.DocTypeID = 5;
                                return source;
                            }});
        // Given only when a quotation is picked. On a cancelled choice no question is due, so no
        // answer is left waiting.
        if (picked)
            c.prompt.answer(ui::Answer::No); // the quotation stays as it is
        QVariant shownPrice;
        QString shownAttention;
        const Opened opened = runModal(
            [&] {
                f.window.Command(QStringLiteral("actNewInvoiceFromQuote"))->trigger();
                // A cancelled picker opens nothing: the poll has nothing to close.
            },
            [&](QWidget* w) {
                // Read while the document window is open. The stored row is compared separately
                // below, so a price lost on either side shows up.
                shownPrice = f.docs.tDocDet.value(QStringLiteral("UnitPrice"));
                if (auto* attention = w->findChild<QLineEdit*>(QStringLiteral("dbeShipToAttnTo")))
                    shownAttention = attention->text();
            });
        // Asked exactly once in both cases, with 5 as the preset type and this caption.
        QCOMPARE(asked, (QList<std::pair<int, QString>>{
                            {5, QStringLiteral("Add A New Invoice From The Following :")}}));
        QCOMPARE(c.prompt.errors, QStringList());
        QCOMPARE(opened.window, picked ? QStringLiteral("TdgDocument") : QString());
        const auto count = [&](const char* sql) {
            return s.selectValue(QLatin1String(sql)).toInt();
        };
        QCOMPARE(count("SELECT count(*) FROM \"DocMain\" WHERE \"DocTypeID\" = 1"), picked ? 1 : 0);
        // The join goes through MainID, so the copied line counts only if it belongs to the new
        // invoice. The quotation's own line L1 is left out by the type.
        QCOMPARE(count("SELECT count(*) FROM \"DocDet\" l JOIN \"DocMain\" m ON m.\"ID\" = "
                       "l.\"MainID\" WHERE m.\"DocTypeID\" = 1"),
                 picked ? 1 : 0);
        QVERIFY(!f.window.findChild<TfrmPleaseWait*>()->isVisible());
        if (!picked)
            return;
        // The line without an item keeps its price, and the ship-to its attention line, in the
        // window and in the stored rows.
        QCOMPARE(shownPrice.value<db::Currency>(), db::Currency::fromUnits(10));
        QCOMPARE(shownAttention, QStringLiteral("Attention : Zoë Ng"));
        const db::Result line = s.select(QStringLiteral(
            "SELECT l.\"UnitPrice\", l.\"Amount\", m.\"ShipToAttnTo\" FROM \"DocDet\" l JOIN "
            "\"DocMain\" m ON m.\"ID\" = l.\"MainID\" WHERE m.\"DocTypeID\" = 1"));
        // A number may come back as db::Currency or as a plain numeric type. Both are turned into
        // a double, so the checks don't depend on how the column is delivered.
        const auto number = [&](const char* column) {
            const QVariant v = line.value(0, QLatin1String(column));
            return v.metaType().id() == qMetaTypeId<db::Currency>()
                       ? v.value<db::Currency>().toDouble()
                       : v.toDouble();
        };
        QCOMPARE(number("UnitPrice"), 10.0);
        QCOMPARE(number("Amount"), 20.0);
        QCOMPARE(line.value(0, QStringLiteral("ShipToAttnTo")).toString().trimmed(),
                 QStringLiteral("Attention : Zoë Ng"));
    }

    // Decimals of unit prices changed in the layouts window, opened over an open invoice,
    // hold for that invoice's printing at once; the rest of the invoice comes back as it was.
    void unitPriceDecimalsHoldAtOnce()
    {
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        c.seedDocumentTypes();
        CommandsFixture f(c);
        // CommandsFixture doesn't make this call itself, unlike EmailFixture, and here no command
        // does it either: the new document is made directly in docs.
        f.docs.DatabaseOpened();
        f.docs.NewDocument(doctype::Invoice);
        // A copy, not a reference, so it still holds the old values when the layouts window has
        // changed the current document.
        const TDocument before = f.docs.CurrentDocument;
        QCOMPARE(before.UnitPriceFormat, QString()); // two decimals: the money format
        TdmodDocuments documents{f.docs, f.operations, *c.main};
        runModal(
            [&] {
                // The window is opened for the quotation layouts while an invoice is current. The
                // new unit price format must reach the invoice all the same, and its id and type
                // must be unchanged afterwards.
                ManageDocumentLayouts({f.records, f.lists, f.operations, *c.main, &f.client, {}},
                                      documents, doctype::Quotation, &f.window);
            },
            [&](QWidget* w) {
                auto* pages = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
                pages->setCurrentWidget(w->findChild<QWidget*>(QStringLiteral("tshtBody")));
                w->findChild<QSpinBox*>(QStringLiteral("speDecimals"))->setValue(3);
                // The OK handler is called directly. runModal then ends the window with Rejected,
                // so the change can only come from the handler.
                qobject_cast<TdgManageDocLayout*>(w)->btnOKClick();
            });
        QCOMPARE(c.prompt.errors, QStringList());
        // Three decimals give three zeros in both halves of the format, the second being for
        // negative amounts: -1.5 is written as (1.500).
        QCOMPARE(f.docs.CurrentDocument.UnitPriceFormat, QStringLiteral("#,##0.000;(#,##0.000)"));
        QCOMPARE(c.module->UnitPriceFormat, f.docs.CurrentDocument.UnitPriceFormat);
        QCOMPARE(f.docs.CurrentDocument.DocID, before.DocID);
        QCOMPARE(f.docs.CurrentDocument.DocTypeID, before.DocTypeID);
    }

    // Custom types are numbered from 100 in the order they are made; the first document of a
    // type takes the start number typed in the dialog.
    void customTypesTakeTheirIDsAndStartNumbers()
    {
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        c.seedDocumentTypes();
        CommandsFixture f(c);
        // Fills the dialog and lets runModal end it with Accepted. The command then goes on to
        // make the type, although the OK button is never pressed.
        const auto create = [&](const QString& name, const QString& prefix, int start) {
            runModal([&] { f.window.RunCommand(QStringLiteral("actCreateCustomDoc")); },
                     [&](QWidget* w) {
                         auto* d = qobject_cast<TdlgCreateNewDoc*>(w);
                         QVERIFY(d);
                         d->edtName->setText(name);
                         d->edtPrefix->setText(prefix);
                         d->speCounter->setValue(start);
                         d->edtSubfix->setText(QStringLiteral("/A"));
                     },
                     QDialog::Accepted);
        };
        create(QStringLiteral("Work Order"), QStringLiteral("WO-"), 500);
        create(QStringLiteral("Site Report"), QStringLiteral("SR-"), 1000);
        QCOMPARE(c.prompt.errors, QStringList());
        const db::Result types = c.module->dbMainSession().select(QStringLiteral(
            "SELECT \"ID\", \"Name\" FROM \"DocTypes\" WHERE \"ID\" >= 100 ORDER BY \"ID\""));
        QCOMPARE(types.size(), 2);
        QCOMPARE(types.value(0, QStringLiteral("ID")).toInt(), 100);
        QCOMPARE(types.value(0, QStringLiteral("Name")).toString().trimmed(),
                 QStringLiteral("Work Order"));
        QCOMPARE(types.value(1, QStringLiteral("ID")).toInt(), 101);
        QString first;
        // AddNewDocument is called directly with type 100, the id the first custom type has just
        // received, and with full permissions.
        runModal(
            [&] {
                AddNewDocument(f.window, {f.records, f.lists, f.operations, *c.main, &f.client, {}},
                               100, dpmFull);
            },
            [&](QWidget*) { first = f.docs.CurrentDocument.DocNo.trimmed(); });
        // The number is put together from the prefix "WO-", the start number 500 and the ending
        // "/A" typed above.
        QCOMPARE(first, QStringLiteral("WO-500/A"));
    }

    // The first voucher output of a company without voucher layouts makes one and takes it as
    // the default; the voucher stands for the current document only while it is output.
    void voucherOutputMakesItsFirstLayout_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("title");
        // 40 is the receipt and 42 the payment. The setting is the name under which the id of the
        // default layout is kept.
        QTest::newRow("receipt") << 40 << "Official Receipt"
                                 << "DefRcptVouID"
                                 << "Receipt Ref# (RC-7)";
        QTest::newRow("payment") << 42 << "Payment Voucher"
                                 << "DefPymtVouID"
                                 << "Payment Ref# (RC-7)";
    }

    void voucherOutputMakesItsFirstLayout()
    {
        QFETCH(int, type);
        QFETCH(QString, layout);
        QFETCH(QString, setting);
        QFETCH(QString, title);
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        c.seedDocumentTypes();
        c.main->SetApplicationFolder(QStringLiteral(ZOLVO_PROGRAM_FOLDER));
        EmailFixture f(c);
        QString shown;
        // Takes the place of the preview window and keeps only its title, so nothing opens.
        f.output.ShowPreview = [&](report::PreparedReport, const QString& t) { shown = t; };
        const TVoucherOutput output = VoucherOutputFor(f.output, f.docs, f.operations);
        const rcptpymt::TKind kind =
            type == 42 ? rcptpymt::TKind::Payment : rcptpymt::TKind::Receipt;
        // No layout exists yet, so AddLayout is called on to make one. The second call further
        // down must find that one and add no other.
        const auto layouts = rcptpymt::PrepareVoucherLayouts(*c.module, kind, output.AddLayout);
        QCOMPARE(layouts.Layouts.size(), std::size_t(1));
        QCOMPARE(layouts.Layouts.front().second, layout);
        // A layout is a pair of id and name. The id must be both the stored default and the one
        // chosen for this output.
        QCOMPARE(c.module->ReadSetting(setting, QString()), layouts.Layouts.front().first);
        QCOMPARE(layouts.Chosen, layouts.Layouts.front().first);
        const auto again = rcptpymt::PrepareVoucherLayouts(*c.module, kind, output.AddLayout);
        QCOMPARE(again.Layouts, layouts.Layouts);

        // The current document is made to look like an invoice first, so the checks at the end can
        // tell whether it was given back after the preview.
        f.docs.CurrentDocument.DocNo = QStringLiteral("IN1001");
        f.docs.CurrentDocument.DocTypeID = 1;
        TVoucherDocument voucher;
        voucher.DocID = QStringLiteral("V1");
        voucher.DocNo = QStringLiteral("RC-7");
        voucher.DocTypeName =
            type == 42 ? QStringLiteral("Payment Ref#") : QStringLiteral("Receipt Ref#");
        voucher.DocTypeID = type;
        output.Preview(nullptr, voucher, layouts.Chosen);
        QCOMPARE(shown, title);
        // The reference stays in the output module after the preview, while the current document
        // is again the invoice.
        QCOMPARE(f.output.VoucherRefNo, QStringLiteral("RC-7"));
        QCOMPARE(f.docs.CurrentDocument.DocNo, QStringLiteral("IN1001"));
        QCOMPARE(f.docs.CurrentDocument.DocTypeID, qint16(1));
    }

    // The document type's body of the route, with the current document's values escaped in
    // HTML.
    void documentEmailFollowsTheRoute_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("body");
        // Method 0 takes the HTML body, where <Lee> has to become &lt;Lee&gt;. Method 1 takes the
        // plain body, where the name stays as it is.
        QTest::newRow("SMTP") << 0 << "send"
                              << "<p>Dear Ann &lt;Lee&gt;, IN1001</p>";
        QTest::newRow("mail client") << 1 << "quick"
                                     << "Dear Ann <Lee>, IN1001";
    }

    void documentEmailFollowsTheRoute()
    {
        QFETCH(int, method);
        QFETCH(QString, dialog);
        QFETCH(QString, body);
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        c.seedDocumentTypes();
        c.main->RegSettings().writeInteger(QStringLiteral("Email"), QStringLiteral("Method"),
                                           method);
        EmailFixture f(c);
        // The placeholders are written in different case in the two bodies, and both are expected
        // to be filled, so case must not matter.
        f.session().execute(QStringLiteral(
            "UPDATE \"DocTypes\" SET \"EmailBodyHTML\" = '<p>Dear %customername%, "
            "%DocNumber%</p>', \"EmailBodyPlain\" = 'Dear %CustomerName%, %docnumber%' WHERE "
            "\"ID\" = 1"));
        // A reference, so these assignments change the module's current document itself. The test
        // stores no row for it.
        TDocument& d = f.docs.CurrentDocument;
        d.DocTypeID = 1;
        d.DocTypeName = QStringLiteral("Invoice");
        d.DocNo = QStringLiteral("IN1001");
        d.RecipientName = QStringLiteral("Ann <Lee>");
        // No file is made at this path. The route only records the request, and the path must come
        // back unchanged in Attachments.
        f.output.ComposeDocumentEmail(QStringLiteral("/tmp/IN1001.pdf"));
        QCOMPARE(f.dialog, dialog);
        QCOMPARE(
            f.email.Subject,
            QStringLiteral("Invoice IN1001 From %1").arg(c.module->CurrentCompany.CompanyName));
        QCOMPARE(f.email.Body, body);
        QCOMPARE(f.email.Attachments, QStringLiteral("/tmp/IN1001.pdf"));
    }

    // The voucher's reference stands in for the document number only while its e-mail is built.
    void voucherEmailGivesTheDocumentNumberBack()
    {
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        c.seedDocumentTypes();
        EmailFixture f(c);
        // A stored message for type 40, the receipt. Its plain text differs from the HTML one, so
        // the check of the body shows which of the two was used.
        f.session().execute(QStringLiteral(
            "INSERT INTO \"MailBoxCannedMes\" (\"ID\", \"EmailTypeID\", \"MessageName\", "
            "\"Subject\", \"MessageText\", \"PlainText\") VALUES ('M1', 40, 'Receipt', "
            "'Receipt %RefNo%', '<p>%refno% from %OwnCompanyName%</p>', 'plain')"));
        f.docs.CurrentDocument.DocNo = QStringLiteral("IN1001");
        f.output.VoucherRefNo = QStringLiteral("R-7");
        f.output.ComposeVoucherEmail(QStringLiteral("/tmp/R-7.pdf"), false);
        QCOMPARE(f.email.Subject, QStringLiteral("Receipt R-7"));
        // The company's name is escaped because it goes into HTML. The subject above is compared
        // as plain text.
        QCOMPARE(f.email.Body, QStringLiteral("<p>R-7 from %1</p>")
                                   .arg(c.module->CurrentCompany.CompanyName.toHtmlEscaped()));
        QCOMPARE(f.docs.CurrentDocument.DocNo, QStringLiteral("IN1001"));
    }
};

QTEST_MAIN(TestMainCommands)
#include "tst_maincommands.moc"
