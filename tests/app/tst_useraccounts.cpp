// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// User accounts on each backend: the add-user dialog's checks and presets, passwords stored as
// hashes whatever their length, the grant rule, the owner known by its mark and not by its
// number, and the delete rules of the accounts window.
#include <algorithm>
#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "app/UdgUserAccounts.h"
#include "app/UdgUserType.h"
#include "company/UCredentials.h"
#include "company/UdmodMain2.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/RecordView.h"
#include "tests/support/CompanyFixture.h"
#include "tests/support/Mnemonics.h"

namespace {

using testsupport::CompanyFixture;

const QString kDuplicate = QStringLiteral(
    "Cannot Save. This user name already exists. Edit the user name or click Cancel");

// Adds a user row straight to the database: a name, a password, and levels by column.
int addUserRow(CompanyFixture& f, const QString& name, const QString& password,
               const QVariantMap& levels = {})
{
    // Writes through a session of its own, past the module's query and the account rules, so a
    // test can set up levels that the rules would refuse. Callers add their rows before the
    // company is opened by a login.
    auto s = f.database.openSession(QStringLiteral("users"));
    // The password goes in as a hash, so the same plain text can later be given to loginAs.
    // Administrator is false: a row added here is not the owner.
    s->execute(QStringLiteral("INSERT INTO \"User\" (\"UserName\", \"Password\", "
                              "\"Administrator\") VALUES (?, ?, ?)"),
               {name, credentials::HashPassword(password), false});
    // The insert names no ID, so the number is read back by user name; the name therefore has to
    // be unique in the table.
    const int id =
        s->selectValue(QStringLiteral("SELECT \"ID\" FROM \"User\" WHERE \"UserName\" = ?"), {name})
            .toInt();
    // One update per column. The column name is pasted into the SQL because a placeholder can bind
    // a value but not an identifier. With {"PidUsers", 20} the statement sets "PidUsers" to 20 on
    // the new row; columns that are not listed stay as the insert left them.
    for (auto it = levels.begin(); it != levels.end(); ++it)
        s->execute(QStringLiteral("UPDATE \"User\" SET \"%1\" = ? WHERE \"ID\" = ?").arg(it.key()),
                   {it.value(), id});
    return id;
}

// Hands over the name and password first, then opens the database, which is when they are used.
// The order matters: OpenDatabase has to find the login waiting.
void loginAs(CompanyFixture& f, const QString& name, const QString& password)
{
    f.services.login(name, password);
    f.module->OpenDatabase(f.connection());
}

// Reads one column of a user from the table through a new session, so a change still cached in the
// module's query does not count as stored. The name is matched without regard to case. Tests ask
// for "ID" and expect an invalid QVariant when the user has no row.
QVariant stored(CompanyFixture& f, const QString& name, const QString& column)
{
    return f.database.openSession()->selectValue(
        QStringLiteral("SELECT \"%1\" FROM \"User\" WHERE UPPER(\"UserName\") = UPPER(?)")
            .arg(column),
        {name});
}

// What the dialog looked like right after OK was pressed, before Cancel could change it.
struct DialogRun {
    // -1 is neither QDialog::Rejected (0) nor QDialog::Accepted (1), so a run through the accounts
    // window in which no dialog came up cannot pass for either.
    int result = -1;
    bool stayedOpen = false;
    // True when the users query still held the unposted new row after OK, meaning that a refused
    // save kept what had been typed.
    bool stillInserting = false;
};

// Shows the add-user dialog (from the accounts window's Add when one is given), types into it,
// presses OK and, when it stays open, Cancel.
DialogRun addThroughDialog(CompanyFixture& f, const QString& name, const QString& password,
                           const QString& confirm, bool full = false,
                           TdgUserAccounts* window = nullptr)
{
    DialogRun run;
    // Queued before the dialog opens, because the modal dialog blocks this function in its own
    // event loop. The zero timer fires inside that loop and works the dialog from there.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TdgUserType*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        dlg->edtUserName->setText(name);
        dlg->edtPassword->setText(password);
        dlg->edtConfirm->setText(confirm);
        (full ? dlg->rbFull : dlg->rbStandard)->setChecked(true);
        // click() runs the OK handler before it returns, so the lines below already see the
        // outcome of the checks.
        dlg->btnOK->click();
        // Matters for the run through the window, where the Add action returns no result. In the
        // direct run the return value of AddUser replaces it.
        run.result = dlg->result();
        run.stayedOpen = dlg->isVisible();
        run.stillInserting = f.module->qUsers.state() == db::DatasetState::Insert;
        // A refused dialog has to be closed here, or the modal loop would not end and the test
        // would hang.
        if (dlg->isVisible())
            dlg->btnCancel->click();
    });
    // trigger() returns once the dialog has closed, so run is filled in by then.
    if (window)
        window->aAdd->trigger();
    else
        run.result = TdgUserType::AddUser(*f.module);
    return run;
}

// Saves what the users query holds (a server session keeps it cached until then).
void saveUsers(CompanyFixture& f)
{
    // Without cached updates a post has already reached the table and there is nothing to do.
    // Tests can therefore call this after a successful post on either kind of backend, before they
    // read with stored().
    db::Query& q = f.module->qUsers;
    if (q.cachedUpdates())
        f.module->SaveDataSet(q, true, true);
}

} // namespace

// Each test builds its own company fixture, so no rows, prompts or logins carry over from one data
// row to the next. A function ending in _data supplies the rows for the test of the same name.
// Rules are tried in two ways: through the dialog or window, and directly on the users query after
// InstallUserAccountRules.
class TestUserAccounts : public QObject {
    Q_OBJECT

private slots:
    void addUserChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message"); // empty: added
        // 1002 characters, the last two being a non-ASCII letter and a sign. If the hash ignored
        // the tail, the login with one more "?" tried in addUserChecks would be accepted as well.
        const QString longPassword = QString(1000, QLatin1Char('x')) + QStringLiteral("é!");
        QTest::newRow("blank name") << ""
                                    << "pw"
                                    << "pw"
                                    << "User Name cannot be left blank";
        QTest::newRow("spaces for a name") << "   "
                                           << "pw"
                                           << "pw"
                                           << "User Name cannot be left blank";
        QTest::newRow("blank password") << "clerk"
                                        << ""
                                        << ""
                                        << "Passwords cannot be left blank";
        // Passwords are compared with case, unlike user names: the next row expects "ADMIN" to
        // clash with the owner's name.
        QTest::newRow("confirmation in another case") << "clerk"
                                                      << "Secret"
                                                      << "secret"
                                                      << "Passwords do not match";
        QTest::newRow("owner's name in another case") << "ADMIN"
                                                      << "pw"
                                                      << "pw" << kDuplicate;
        QTest::newRow("new user") << "clerk"
                                  << "Secret"
                                  << "Secret"
                                  << "";
        QTest::newRow("one-character password") << "clerk"
                                                << "s"
                                                << "s"
                                                << "";
        QTest::newRow("long password") << "clerk" << longPassword << longPassword << "";
    }
    void addUserChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        const DialogRun run = addThroughDialog(f, name, password, confirm);
        if (!message.isEmpty()) {
            // The whole list is compared, so a second message after the first would fail the test
            // too.
            QCOMPARE(f.prompt.errors, QStringList{message});
            QVERIFY(run.stayedOpen);
            QVERIFY(run.stillInserting);
            // This is the result after Cancel, which the helper presses when OK was refused.
            QCOMPARE(run.result, int(QDialog::Rejected));
            // Cancel must also drop the pending row: the query is back to browsing and holds just
            // the owner.
            QCOMPARE(f.module->qUsers.state(), db::DatasetState::Browse);
            QCOMPARE(f.module->qUsers.recordCount(), 1);
            return;
        }
        QCOMPARE(f.prompt.errors, QStringList{});
        QCOMPARE(run.result, int(QDialog::Accepted));
        saveUsers(f);
        // Read from the table after saving, to prove that the hash and not the typed text was
        // stored.
        const QString hash = stored(f, name, QStringLiteral("Password")).toString();
        QVERIFY(credentials::IsPasswordHash(hash));
        QCOMPARE(credentials::CheckPassword(hash, password), credentials::PasswordMatch::Yes);
        QCOMPARE(stored(f, name, QStringLiteral("Administrator")).toBool(), false);
        QCOMPARE(stored(f, name, QStringLiteral("CreatedBy")).toString().trimmed(),
                 testsupport::kOwnerName);
        // The new user logs in with exactly that password, and with nothing else.
        auto other = std::make_unique<TdmodMain2>(*f.main, f.prompt, f.services);
        // Two logins are queued, the wrong password first. OpenDatabase has to refuse that one and
        // go on to the second.
        f.services.login(name, password + QStringLiteral("?"));
        f.services.login(name, password);
        QVERIFY(other->OpenDatabase(f.connection()));
        // mid(1) skips the entry left by openAsOwner. The remaining 1, 2 show that the wrong
        // password used up the first attempt and the right one was taken on the second; a lone 1
        // would mean the wrong password got in.
        QCOMPARE(f.services.attempts.mid(1), (QList<int>{1, 2}));
        QCOMPARE(other->CurrentUser.UserName.trimmed(), name);
    }

    // Every box of "Add New User" has its own Alt key: Confirm Password is reached, not Cancel.
    void addUserKeys()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        QStringList clashes;
        bool confirmReached = false;
        // The lambda only records what it sees, and the checks run after the dialog has closed. A
        // failing QVERIFY in here would leave just the lambda, before Cancel, and the dialog would
        // stay open.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<TdgUserType*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            clashes = testsupport::MnemonicClashes(dlg);
            // focusWidget() gives a widget only while the application has an active window, so the
            // dialog is made active before the key is sent.
            dlg->activateWindow();
            QApplication::setActiveWindow(dlg);
            QTest::keyClick(dlg, Qt::Key_W, Qt::AltModifier);
            confirmReached = QApplication::focusWidget() == dlg->edtConfirm;
            dlg->btnCancel->click();
        });
        QCOMPARE(TdgUserType::AddUser(*f.module), int(QDialog::Rejected));
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
        QVERIFY(confirmReached);
    }

    // Lists the level expected in each permission column for both presets: 7 columns without
    // access, 24 at level 30 and one at 50 for a standard user, and all 32 at 50 for a full user.
    // That makes 64 rows.
    void presets_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("level");
        const QStringList none = {"PidReports",       "PidReportsPrvw",   "PidUsers",
                                  "PidSettings",      "PidMailBroadcast", "PidAccounts",
                                  "PidCustStatements"};
        const QStringList addEdit = {
            "PidInvoices",     "pIDSalesOrd",  "PidQuotations",  "PidCreditNotes",  "PidDebitNotes",
            "PidDeliveryOrds", "PidPackLists", "PidProformaInv", "PidPurchaseOrd",  "PidCustomDocs",
            "PidInventory",    "PidStockMvt",  "PidCustomers",   "PidVendors",      "PidReceipts",
            "PidSalesPersons", "PidJobs",      "PidToDoList",    "PidLettersFaxes", "PidOthers1",
            "PidOthers2",      "PidOthers3",   "PidOthers4",     "PidOthers5"};
        for (const QString& c : none)
            QTest::addRow("standard %s", qPrintable(c)) << false << c << 0;
        for (const QString& c : addEdit)
            QTest::addRow("standard %s", qPrintable(c)) << false << c << 30;
        // Inventory cost stands apart: even a standard user gets 50 here, not 30.
        QTest::addRow("standard PidInventoryCost") << false << "PidInventoryCost" << 50;
        for (const QStringList& list : {none, addEdit, QStringList{"PidInventoryCost"}})
            for (const QString& c : list)
                QTest::addRow("full %s", qPrintable(c)) << true << c << 50;
    }
    void presets()
    {
        QFETCH(bool, full);
        QFETCH(QString, column);
        QFETCH(int, level);
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        QCOMPARE(addThroughDialog(f, "clerk", "pw", "pw", full).result, int(QDialog::Accepted));
        saveUsers(f);
        QCOMPARE(stored(f, "clerk", column), QVariant(level));
        // The preset covers every permission column of the table, and nothing else.
        const db::Result r = f.database.openSession()->select(
            QStringLiteral("SELECT * FROM \"User\" WHERE \"UserName\" = 'clerk'"));
        // Counts the columns whose name starts with "pid" in any case, since one of them is
        // spelled pIDSalesOrd.
        int set = 0;
        for (const db::ResultColumn& column : r.columns)
            if (const QString c = column.name;
                c.startsWith(QLatin1String("pid"), Qt::CaseInsensitive)) {
                // A preset that missed a column would leave it empty, and an empty level counts as
                // Full in the accounts window.
                QVERIFY2(r.value(0, c).isValid(), qPrintable(c));
                ++set;
            }
        // 7 + 24 + 1 columns from presets_data. A new permission column in the table fails here
        // until it is added to those lists and to this number.
        QCOMPARE(set, 32);
    }

    // The accounts window shows the owner's mark read-only; its Add still stores a standard
    // user with the mark cleared, and the mark stays out of reach of the window.
    void addFromTheAccountsWindow()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        TdgUserAccounts w(*f.module);
        // The window's level is set before show(), as in the other window tests, so the window
        // comes up with the actions that this level allows.
        w.Permissions = dpmFull;
        w.show();
        const DialogRun run = addThroughDialog(f, "Zoë Clerk", "pw", "pw", false, &w);
        QCOMPARE(f.prompt.errors, QStringList{});
        QCOMPARE(run.result, int(QDialog::Accepted));
        QCOMPARE(f.module->qUsers.state(), db::DatasetState::Browse);
        // Uses the window's own Save if the add left something to save; saveUsers then covers
        // whatever the query may still have cached.
        if (w.aSave->isEnabled())
            w.aSave->trigger();
        saveUsers(f);
        QCOMPARE(stored(f, "Zoë Clerk", "Administrator").toBool(), false);
        // 0 and 30 are the standard preset's levels for these columns, so adding from the window
        // gives the same row as adding directly.
        QCOMPARE(stored(f, "Zoë Clerk", "PidUsers"), QVariant(0));
        QCOMPARE(stored(f, "Zoë Clerk", "PidInvoices"), QVariant(30));
        QVERIFY(f.module->qUsers.locate({"UserName"}, {"Zoë Clerk"}));
        auto* owner = qobject_cast<ui::BoundCheckBox*>(w.rvpMain->editor("Administrator"));
        QVERIFY(owner);
        // The box stays read-only even though the owner is logged on and the window has Full.
        QVERIFY(!owner->link().canModify());
        // Pictures are written only when the variable names a folder. Pending events are handled
        // first so that the window is painted.
        if (!qEnvironmentVariableIsEmpty("ZOLVO_SCREENSHOTS")) {
            QCoreApplication::processEvents();
            w.grab().save(qEnvironmentVariable("ZOLVO_SCREENSHOTS") + "/useraccounts-main.png");
        }
        w.close();
    }

    void firstUserGetsFull()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        // Comes after the login, which needs the owner's row. The module stays logged on while the
        // table is now empty.
        f.database.openSession()->execute(QStringLiteral("DELETE FROM \"User\""));
        // The standard preset is asked for, yet the row must come out with 50: the first user in
        // an empty table gets Full whatever was chosen.
        QCOMPARE(addThroughDialog(f, "first", "pw", "pw", false).result, int(QDialog::Accepted));
        saveUsers(f);
        QCOMPARE(stored(f, "first", "PidUsers"), QVariant(50));
        QCOMPARE(stored(f, "first", "PidReports"), QVariant(50));
    }

    // Own level × asked level: a level is granted only up to one's own, to others and to
    // oneself; a level that the row already had may stay.
    void grantRule_data()
    {
        QTest::addColumn<int>("own");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("self");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("add only asks read only") << 20 << 0 << 10 << false << true;
        QTest::newRow("add only asks add only") << 20 << 0 << 20 << false << true;
        QTest::newRow("add only asks add+edit") << 20 << 0 << 30 << false << false;
        QTest::newRow("add only asks full") << 20 << 0 << 50 << false << false;
        QTest::newRow("add+edit asks add+edit+delete") << 30 << 0 << 40 << false << false;
        QTest::newRow("add+edit+delete asks the same") << 40 << 10 << 40 << false << true;
        QTest::newRow("full asks full") << 50 << 0 << 50 << false << true;
        QTest::newRow("no access asks read only") << 0 << 0 << 10 << false << false;
        QTest::newRow("lowering a level above one's own") << 20 << 50 << 40 << false << true;
        QTest::newRow("keeping a level above one's own") << 20 << 50 << 50 << false << true;
        QTest::newRow("raising oneself") << 30 << 30 << 50 << true << false;
        QTest::newRow("lowering oneself") << 30 << 30 << 20 << true << true;
    }
    void grantRule()
    {
        QFETCH(int, own);
        QFETCH(int, before);
        QFETCH(int, asked);
        QFETCH(bool, self);
        QFETCH(bool, allowed);
        ZOLVO_COMPANY_FIXTURE(f);
        // Level 30 on user accounts lets boss edit users, so a refusal comes from the invoice
        // level. In the rows about oneself boss's own row is the one changed, and it starts from
        // the "before" level.
        addUserRow(f, "boss", "pw", {{"PidUsers", 30}, {"PidInvoices", self ? before : own}});
        addUserRow(f, "other", "pw", {{"PidUsers", 0}, {"PidInvoices", before}});
        loginAs(f, "boss", "pw");
        // Puts the account rules on the users query without opening the accounts window, so the
        // edits below meet them directly.
        InstallUserAccountRules(*f.module);
        db::Query& q = f.module->qUsers;
        f.module->OpenDataSet(q);
        QVERIFY(q.locate({"UserName"}, {self ? "boss" : "other"}));
        q.edit();
        // Setting the value is accepted in any case; the level is judged when the row is posted.
        q.setValue("PidInvoices", asked);
        if (allowed) {
            q.post();
            saveUsers(f);
        } else {
            QVERIFY_THROWS_EXCEPTION(db::EngineError, q.post());
            // Drops the refused edit, so the query is not left with a row in edit state.
            q.cancel();
        }
        // After a refusal the table must still hold the earlier level.
        QCOMPARE(stored(f, self ? "boss" : "other", "PidInvoices"),
                 QVariant(allowed ? asked : before));
    }

    void addOnlyCannotAddAFullUser()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        // Level 20 is enough to reach the add dialog, but the full preset asks for 50, which is
        // more than boss may give.
        addUserRow(f, "boss", "pw", {{"PidUsers", 20}});
        loginAs(f, "boss", "pw");
        const DialogRun full = addThroughDialog(f, "clerk", "pw", "pw", true);
        QCOMPARE(full.result, int(QDialog::Rejected));
        QVERIFY(full.stayedOpen);
        QCOMPARE(f.prompt.errors.size(), 1);
        QVERIFY(f.prompt.errors[0].startsWith("Cannot Save. You cannot give a permission level"));
        // No ID means no row: the refused user was not stored.
        QVERIFY(!stored(f, "clerk", "ID").isValid());
    }

    // The owner is the row marked Administrator, here with ID 2; an ordinary user has ID 1.
    void ownerKnownByItsMark_data()
    {
        QTest::addColumn<bool>("asOwner");
        QTest::newRow("as another user with full levels") << false;
        QTest::newRow("as the owner") << true;
    }
    // Gives the number 1 to an ordinary user and 2 to the owner, so a rule that went by ID would
    // protect the wrong row. Both data rows then try to edit and delete the owner and to delete
    // the ordinary user.
    void ownerKnownByItsMark()
    {
        QFETCH(bool, asOwner);
        ZOLVO_COMPANY_FIXTURE(f);
        {
            auto s = f.database.openSession();
            // The owner is moved to 2 before the row with ID 1 is inserted.
            s->execute("UPDATE \"User\" SET \"ID\" = 2 WHERE \"UserName\" = ?",
                       {testsupport::kOwnerName});
            // 'x' is not a hash; this user is there to be deleted and does not log in.
            s->execute("INSERT INTO \"User\" (\"ID\", \"UserName\", \"Password\", "
                       "\"Administrator\") VALUES (1, 'plain', 'x', ?)",
                       {false});
        }
        // Full on user accounts rules out a lack of level as the reason when boss is turned away
        // from the owner's row.
        addUserRow(f, "boss", "pw", {{"PidUsers", 50}});
        if (asOwner)
            f.openAsOwner();
        else
            loginAs(f, "boss", "pw");
        QCOMPARE(LoggedOnUserIsOwner(*f.module), asOwner);
        InstallUserAccountRules(*f.module);
        db::Query& q = f.module->qUsers;
        f.module->OpenDataSet(q);

        QVERIFY(q.locate({"ID"}, {2}));
        if (asOwner) {
            q.edit();
            q.setValue("FirstName", "Still Me");
            q.post();
        } else {
            // The refusal must come from edit() itself, before any value can be changed, and must
            // name the reason.
            try {
                q.edit();
                QFAIL("a user who is not the owner edited the owner's row");
            } catch (const db::EngineError& e) {
                QCOMPARE(e.message(), QStringLiteral("Only the administrator or database owner "
                                                     "can edit this account"));
            }
        }
        // Applies to both data rows: not even the owner can delete the owner's account.
        try {
            q.remove();
            QFAIL("the owner's row was deleted");
        } catch (const db::EngineError& e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot delete the database owner's account"));
        }
        // The ordinary user can be deleted although its ID is 1.
        QVERIFY(q.locate({"ID"}, {1}));
        q.remove();
        saveUsers(f);
        QVERIFY(!stored(f, "plain", "ID").isValid());
        QVERIFY(stored(f, testsupport::kOwnerName, "ID").isValid());
        // The first name shows whether the edit got through: changed by the owner, otherwise still
        // the one from the fixture.
        QCOMPARE(stored(f, testsupport::kOwnerName, "FirstName").toString().trimmed(),
                 QString(asOwner ? "Still Me" : "Owner"));
    }

    // Even the owner cannot make another user an owner. The change is accepted in the row and
    // refused by post().
    void ownerMarkCannotBeGiven()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        addUserRow(f, "clerk", "pw");
        f.openAsOwner();
        InstallUserAccountRules(*f.module);
        db::Query& q = f.module->qUsers;
        f.module->OpenDataSet(q);
        QVERIFY(q.locate({"UserName"}, {"clerk"}));
        q.edit();
        q.setValue("Administrator", true);
        QVERIFY_THROWS_EXCEPTION(db::EngineError, q.post());
    }

    // The accounts window's Delete: the owner, oneself and the last user with Full on user
    // accounts are refused before the question; anyone else after a Yes.
    void deleteRules_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message"); // empty: deleted
        QTest::newRow("owner") << testsupport::kOwnerName
                               << "Cannot delete the database owner's account";
        QTest::newRow("oneself") << "boss"
                                 << "Cannot delete the account you are logged on with";
        QTest::newRow("last full user") << "keeper"
                                        << "Cannot delete the last user account with Full "
                                           "permissions to User Accounts";
        QTest::newRow("ordinary user") << "clerk"
                                       << "";
    }
    void deleteRules()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        ZOLVO_COMPANY_FIXTURE(f);
        // Takes the owner's level on user accounts away, leaving owner 0, boss 40, keeper 50 and
        // clerk 0. Each refused target then breaks one rule alone: keeper is the last with Full,
        // boss is logged on but has no Full, and the owner is neither.
        f.database.openSession()->execute("UPDATE \"User\" SET \"PidUsers\" = 0");
        addUserRow(f, "boss", "pw", {{"PidUsers", 40}});
        addUserRow(f, "keeper", "pw", {{"PidUsers", 50}});
        addUserRow(f, "clerk", "pw", {{"PidUsers", 0}});
        loginAs(f, "boss", "pw");
        TdgUserAccounts w(*f.module);
        w.Permissions = dpmChange;
        w.show();
        QVERIFY(w.aDelete->isVisible());
        db::Dataset& q = f.module->qUsers;
        QVERIFY(q.locate({"UserName"}, {target}));
        // The answer is prepared only where the question is expected; the refused rows check below
        // that nothing was asked.
        if (message.isEmpty())
            f.prompt.answer(ui::Answer::Yes);
        w.aDelete->trigger();
        if (message.isEmpty()) {
            QCOMPARE(f.prompt.asked, QStringList{"Delete the user clerk"});
            // Save being enabled shows that the delete is still waiting. The test does not trigger
            // Save, so it is close() that has to bring the change to the table.
            QVERIFY(w.aSave->isEnabled());
            w.close();
            QVERIFY(!stored(f, target, "ID").isValid());
        } else {
            QCOMPARE(f.prompt.errors, QStringList{message});
            QCOMPARE(f.prompt.asked, QStringList{});
            w.close();
            QVERIFY(stored(f, target, "ID").isValid());
        }
        // Four users to begin with: the owner, boss, keeper and clerk.
        QCOMPARE(q.recordCount(), message.isEmpty() ? 3 : 4);
    }

    // The owner is the only user here, so going from Full to 40 on user accounts would leave
    // nobody with Full. The rule holds for the owner as well and is applied on post().
    void lastFullUserKeepsFull()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        InstallUserAccountRules(*f.module);
        db::Query& q = f.module->qUsers;
        f.module->OpenDataSet(q);
        q.first();
        q.edit();
        q.setValue("PidUsers", 40);
        QVERIFY_THROWS_EXCEPTION(db::EngineError, q.post());
        q.cancel();
    }

    // What a drop-down shows for a stored value: an empty or unknown value counts as Full.
    void storedLevelsShown_data()
    {
        QTest::addColumn<QVariant>("level");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << QVariant() << "Full";
        // 15 lies between Read Only (10) and the next level (20); it is not rounded to either.
        QTest::newRow("unknown value") << QVariant(15) << "Full";
        QTest::newRow("above Full") << QVariant(60) << "Full";
        QTest::newRow("read only") << QVariant(10) << "Read Only";
        QTest::newRow("no access") << QVariant(0) << "No Access";
    }
    void storedLevelsShown()
    {
        QFETCH(QVariant, level);
        ZOLVO_COMPANY_FIXTURE(f);
        addUserRow(f, "clerk", "pw");
        // Written by SQL, because values such as 15 or 60 are not levels that a drop-down offers.
        f.database.openSession()->execute(
            "UPDATE \"User\" SET \"PidJobs\" = ? WHERE \"UserName\" = 'clerk'", {level});
        f.openAsOwner();
        TdgUserAccounts w(*f.module);
        w.Permissions = dpmFull;
        w.show();
        QVERIFY(f.module->qUsers.locate({"UserName"}, {"clerk"}));
        // Finds the drop-down by its object name, which is "dbcb" followed by the column name.
        const auto combo = std::find_if(
            w.PermissionCombos.begin(), w.PermissionCombos.end(),
            [](const ui::BoundComboBox* c) { return c->objectName() == "dbcbPidJobs"; });
        QVERIFY(combo != w.PermissionCombos.end());
        // QTEST compares with the data column "shown" directly, so it needs no QFETCH.
        QTEST((*combo)->currentText(), "shown");
        // Showing a level writes nothing.
        QVERIFY(!f.module->qUsers.isEditing());
        w.close();
        // After the window has closed, the odd value is still in the table: an empty level stays
        // empty and 15 stays 15, although both were shown as Full.
        QCOMPARE(stored(f, "clerk", "PidJobs"), level);
    }

    // The window's own level on user accounts: Read Only shows the users and their levels but
    // changes nothing; Add & Edit Only changes levels but deletes nobody.
    void windowLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("canChange");
        QTest::addColumn<bool>("canAdd");
        QTest::addColumn<bool>("canDelete");
        QTest::newRow("read only") << int(dpmReadOnly) << false << false << false;
        QTest::newRow("add & edit only") << int(dpmUpdate) << true << true << false;
        QTest::newRow("add, edit & delete") << int(dpmChange) << true << true << true;
    }
    // The owner is logged on in all rows, so the differences come from the window's Permissions
    // and not from the user's own levels.
    void windowLevel()
    {
        QFETCH(int, level);
        QFETCH(bool, canChange);
        ZOLVO_COMPANY_FIXTURE(f);
        addUserRow(f, "clerk", "pw");
        f.openAsOwner();
        TdgUserAccounts w(*f.module);
        w.Permissions = static_cast<TDBPerm>(level);
        w.show();
        QVERIFY(f.module->qUsers.locate({"UserName"}, {"clerk"}));
        // One drop-down per permission choice; without this check a missing one would go unnoticed
        // by the loop below.
        QCOMPARE(w.PermissionCombos.size(), UserPermissionChoices().size());
        for (const ui::BoundComboBox* c : w.PermissionCombos)
            QCOMPARE(c->link().canModify(), canChange);
        QTEST(w.aAdd->isVisible(), "canAdd");
        QTEST(w.aDelete->isVisible(), "canDelete");
        w.close();
    }

    void permissionsPage()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        // Two levels whose captions differ by column: 30 on PidReportsPrvw reads "+ Email", while
        // 50 on PidSettings reads "Full".
        addUserRow(f, "clerk", "pw", {{"PidReportsPrvw", 30}, {"PidSettings", 50}});
        f.openAsOwner();
        TdgUserAccounts w(*f.module);
        w.Permissions = dpmFull;
        w.resize(960, 680);
        w.show();
        QVERIFY(f.module->qUsers.locate({"UserName"}, {"clerk"}));
        // Called directly so that the page's heading follows the row just located.
        w.grdListRowChanged();
        w.PageControl1->setCurrentWidget(w.tshtPermissions);
        QCOMPARE(w.lblPermissionsFor->text(), QStringLiteral("Permissions For clerk"));
        const QList<TPermissionChoice>& choices = UserPermissionChoices();
        // Fewer than the 32 permission columns that presets counts, so not every column has a
        // drop-down on this page.
        QCOMPARE(w.PermissionCombos.size(), 24);
        // Drop-downs and choices are in the same order, so index i means the same permission in
        // both lists.
        for (int i = 0; i < choices.size(); ++i) {
            if (choices[i].Column == "PidReportsPrvw")
                QCOMPARE(w.PermissionCombos[i]->currentText(), QStringLiteral("+ Email"));
            if (choices[i].Column == "PidSettings")
                QCOMPARE(w.PermissionCombos[i]->currentText(), QStringLiteral("Full"));
        }
        if (!qEnvironmentVariableIsEmpty("ZOLVO_SCREENSHOTS")) {
            QCoreApplication::processEvents();
            w.grab().save(qEnvironmentVariable("ZOLVO_SCREENSHOTS") + "/useraccounts.png");
        }
        w.close();
    }
};

// Creates the QApplication that the dialogs and windows need, then runs the tests. The .moc file
// is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestUserAccounts)
#include "tst_useraccounts.moc"
