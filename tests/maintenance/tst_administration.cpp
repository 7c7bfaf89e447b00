// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The terminal-server administrator dialog and its login, through their controls, on an
// administrator database of the test's own: exact user names, three wrong logins a run, the
// guard while users are edited, Log Off, "Change" of a connection's folder, the mail server
// chosen before read back, and commands this installation has no window for shown disabled.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "company/UCredentials.h"
#include "company/UdmodClient.h"
#include "maintenance/UdlgAdministration.h"
#include "maintenance/UdlgGetUsrNamePassword.h"
#include "platform/db/Session.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/InstallationSettings.h"
#include "tests/support/Mnemonics.h"
#include "tests/support/ScriptedPrompt.h"
#include "ui_UdlgAdministration.h"
#include "ui_UdlgGetUsrNamePassword.h"

namespace {

// The capital S matters: the row "password in another case" logs in with kPassword.toLower(),
// which has to be a different string, "str0ng pass".
const QString kPassword = QStringLiteral("Str0ng pass");

// One installation in a temporary folder, with its own administrator database and scripted
// answers. Members are destroyed in reverse order, so client goes first, while the prompt it was
// given and the folder of its files still exist. A dialog is built from them, so declare it after
// its Computer.
struct Computer {
    Computer()
    {
        const QString ini = dir.filePath("installation.ini");
        settings::IniFile(ini).writeString("Secrets", "TablePassword", "a setting");
        client = std::make_unique<TdmodClient>(
            dir.filePath("Admin"), settings::InstallationSettings(QString(), ini), prompt);
    }
    db::Session& session() { return client->AdministorSession(); }
    // Puts the user straight into the table, past the dialog, and stores the hash of kPassword
    // instead of the text; CheckAdminUser is then asked with kPassword itself. Every user added
    // here has that same password.
    void addUser(const QString& name)
    {
        session().execute("INSERT INTO \"AUsers\" (\"UserName\", \"Password\") VALUES (?, ?)",
                          {name, credentials::HashPassword(kPassword)});
    }
    QString adminIni() const { return dir.filePath("Admin/Admin.ini"); }
    // Opens a new dialog on the same client and ini file, so a second call shows what an earlier
    // dialog saved. With users false it opens as it does outside terminal-server mode. Answers to
    // questions asked on opening must be queued in prompt before the call, because show() runs in
    // here.
    std::unique_ptr<TdlgAdministration> dialog(TAdministrationCommands commands = {},
                                               bool users = true)
    {
        auto d = std::make_unique<TdlgAdministration>(*client, prompt, adminIni(), users,
                                                      std::move(commands));
        d->show();
        return d;
    }
    QTemporaryDir dir;
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<TdmodClient> client;
};

// Saves a picture only when ZOLVO_SCREENSHOTS names a folder. The result of save() is ignored, so
// a folder that cannot be written does not fail a test.
void shot(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZOLVO_SCREENSHOTS");
    if (!folder.isEmpty())
        w.grab().save(folder + "/" + name + ".png");
}

// Types both fields and clicks OK, and leaves it to the caller to look at the outcome. A click on
// a disabled OK does nothing, which threeFailuresDisableOK relies on for its last attempt.
void login(TdlgGetUsrNamePassword& d, const QString& user, const QString& password)
{
    d.ui->edtUserName->setText(user);
    d.ui->edtPassword->setText(password);
    QTest::mouseClick(d.ui->btnOK, Qt::LeftButton);
}

} // namespace

// Each test builds its own Computer, so no users, answers or ini file pass from one to the next. A
// slot ending in _data fills the table for the slot of the same name, which then runs once per
// row.
class TestAdministration : public QObject {
    Q_OBJECT

private slots:
    void loginIsExact_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as stored") << "Admin" << kPassword << true;
        QTest::newRow("lower-case name") << "admin" << kPassword << false;
        QTest::newRow("upper-case name") << "ADMIN" << kPassword << false;
        QTest::newRow("password in another case") << "Admin" << kPassword.toLower() << false;
        QTest::newRow("no such user") << "Boss" << kPassword << false;
    }
    void loginIsExact()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        Computer c;
        c.addUser("Admin");
        int failures = 0;
        // The dialog is given its check as a function and the count as the caller's variable, so
        // the count outlives it and can be handed to the next dialog.
        TdlgGetUsrNamePassword d(
            [&c](const QString& u, const QString& p) { return c.client->CheckAdminUser(u, p); },
            failures);
        d.show();
        login(d, user, password);
        QCOMPARE(d.result() == QDialog::Accepted, accepted);
        QCOMPARE(failures, accepted ? 0 : 1);
        if (!accepted)
            QCOMPARE(d.ui->lblMessage->text(), "Incorrect Username/ password (Attempt : 1 of 3)");
    }

    // The count belongs to the run: a new dialog does not start it again.
    void threeFailuresDisableOK()
    {
        Computer c;
        c.addUser("Admin");
        int failures = 0;
        int checks = 0;
        // Counts how often the dialog really asks for a check, which is what tells a refused
        // password from a login that was not looked at.
        const auto check = [&](const QString& u, const QString& p) {
            ++checks;
            return c.client->CheckAdminUser(u, p);
        };
        {
            TdlgGetUsrNamePassword d(check, failures);
            d.show();
            QCOMPARE(d.windowTitle(), "Zolvo RDS/ Terminal Server Admin Login");
            login(d, "Admin", "guess 1");
            login(d, "Admin", "guess 2");
            QCOMPARE(d.ui->lblMessage->text(), "Incorrect Username/ password (Attempt : 2 of 3)");
            QVERIFY(d.ui->btnOK->isEnabled());
            // Cancelling does not count as an attempt: failures stays at 2, so the single wrong
            // guess in the next dialog is the third.
            QTest::mouseClick(d.ui->btnCancel, Qt::LeftButton);
            QCOMPARE(d.result(), int(QDialog::Rejected));
        }
        TdlgGetUsrNamePassword d(check, failures);
        d.show();
        login(d, "Admin", "guess 3");
        QCOMPARE(d.ui->lblMessage->text(), "Unable to login. No more attempts left");
        QVERIFY(!d.ui->btnOK->isEnabled());
        shot(d, "admin-login-locked");
        // Not even the right password is looked at now.
        login(d, "Admin", kPassword);
        QTest::keyClick(d.ui->edtPassword, Qt::Key_Return);
        QCOMPARE(checks, 3);
        QCOMPARE(d.result(), int(QDialog::Rejected)); // Return is Cancel now
        // Built with failures already at 3, the dialog is locked from its constructor on; it is
        // not shown here.
        TdlgGetUsrNamePassword later(check, failures);
        QVERIFY(!later.ui->btnOK->isEnabled());
        QCOMPARE(later.ui->lblMessage->text(), "Unable to login. No more attempts left");
    }

    // refusal is a part of the expected error message, and an empty one means that the user is to
    // be saved. "Admin" is the name taken, since the test adds that user first.
    void savingAUser_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no name") << ""
                                 << "pw"
                                 << "pw"
                                 << "Cannot leave username blank";
        QTest::newRow("no password") << "boss"
                                     << ""
                                     << ""
                                     << "Cannot leave password blank";
        QTest::newRow("no confirmation") << "boss"
                                         << "pw"
                                         << ""
                                         << "Passwords do not match";
        QTest::newRow("confirmation in another case") << "boss"
                                                      << "pw"
                                                      << "PW"
                                                      << "Passwords do not match";
        QTest::newRow("name taken") << "Admin"
                                    << "pw"
                                    << "pw"
                                    << "already in use";
        QTest::newRow("saved") << "boss"
                               << "pw"
                               << "pw"
                               << "";
    }
    void savingAUser()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, refusal);
        Computer c;
        c.addUser("Admin");
        auto d = c.dialog();
        QCOMPARE(d->windowTitle(), QApplication::applicationName() + " Administration");
        QCOMPARE(d->ui->tabPages->currentWidget(), d->ui->tabUsers);
        // Add User puts the page into its editing state: the confirmation field appears and the
        // list is locked, so the selection cannot change under the edit.
        QTest::mouseClick(d->ui->btnAddUser, Qt::LeftButton);
        QVERIFY(d->EditingUsers());
        QVERIFY(d->ui->edtConfirm->isVisible());
        QVERIFY(!d->ui->lstUsers->isEnabled());
        d->ui->edtUserName->setText(name);
        d->ui->edtPassword->setText(password);
        d->ui->edtConfirm->setText(confirmation);
        d->ui->edtDescription->setText("The owner");
        // There is no separate Save button: btnEditUser takes that caption during an edit, and
        // btnDeleteUser cancels it.
        QCOMPARE(d->ui->btnEditUser->text(), "&Save");
        QTest::mouseClick(d->ui->btnEditUser, Qt::LeftButton);
        // Read before the branch because both outcomes check it: 1 is Admin alone, 2 is Admin and
        // boss.
        const int users = c.session().selectValue("SELECT count(*) FROM \"AUsers\"").toInt();
        if (!refusal.isEmpty()) {
            // value(0) yields an empty string when no error was shown, so the check then fails
            // with an empty message instead of reading past the end of the list.
            QVERIFY2(c.prompt.errors.value(0).contains(refusal),
                     qPrintable(c.prompt.errors.value(0)));
            QVERIFY(d->EditingUsers());
            QCOMPARE(users, 1);
            return;
        }
        QVERIFY(c.prompt.errors.isEmpty());
        QVERIFY(!d->EditingUsers());
        QCOMPARE(users, 2);
        QCOMPARE(d->ui->lstUsers->currentItem()->text(), "boss");
        QVERIFY(c.client->CheckAdminUser("boss", "pw"));
        QVERIFY(credentials::IsPasswordHash(
            c.session()
                .selectValue("SELECT \"Password\" FROM \"AUsers\" WHERE \"UserName\" = 'boss'")
                .toString()));
    }

    // While users are edited neither another page, OK nor Cancel is taken.
    void editingGuard()
    {
        Computer c;
        c.addUser("Admin");
        auto d = c.dialog();
        QTest::mouseClick(d->ui->btnEditUser, Qt::LeftButton);
        QVERIFY(d->EditingUsers());
        QVERIFY(d->ui->edtPassword->text().isEmpty());
        shot(*d, "admin-users-editing");
        const QString guard = "You are editing users. You must save or cancel changes";
        // The guard also catches a switch made in code: the current page is tabUsers again right
        // after it.
        d->ui->tabPages->setCurrentWidget(d->ui->tabEmail);
        QCOMPARE(d->ui->tabPages->currentWidget(), d->ui->tabUsers);
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        QTest::keyClick(d.get(), Qt::Key_Escape);
        // Four attempts, four messages: the page switch, OK, Cancel and Escape. Fewer would mean
        // that one of them got through unnoticed, more that one asked twice.
        QCOMPARE(c.prompt.shown, QStringList(4, guard));
        QVERIFY(d->isVisible());
        // Cancel of the edit, then the dialog closes.
        QTest::mouseClick(d->ui->btnDeleteUser, Qt::LeftButton);
        QVERIFY(!d->EditingUsers());
        QCOMPARE(d->ui->btnDeleteUser->text(), "&Delete");
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QCOMPARE(c.session().selectValue("SELECT count(*) FROM \"AUsers\"").toInt(), 1);
    }

    // Every control keeps a key of its own, also while users or a connection are edited.
    void keyboardAccess()
    {
        Computer c;
        c.addUser("Admin");
        c.session().execute("INSERT INTO \"Connections\" (\"ConnectionName\") VALUES ('Shop')");
        auto d = c.dialog();
        // The clashes are looked for in each state because captions change with it: btnEditUser,
        // for one, reads "&Save" during an edit.
        QVERIFY2(testsupport::MnemonicClashes(d.get()).isEmpty(),
                 qPrintable(testsupport::MnemonicClashes(d.get()).join("; ")));
        QTest::mouseClick(d->ui->btnEditUser, Qt::LeftButton);
        QVERIFY2(testsupport::MnemonicClashes(d.get()).isEmpty(),
                 qPrintable(testsupport::MnemonicClashes(d.get()).join("; ")));
        // The edit of users is cancelled first, because the guard would otherwise keep the dialog
        // on tabUsers and the connection could not be edited.
        QTest::mouseClick(d->ui->btnDeleteUser, Qt::LeftButton);
        d->ui->tabPages->setCurrentWidget(d->ui->tabDatabases);
        QTest::mouseClick(d->ui->btnEditConnection, Qt::LeftButton);
        QVERIFY2(testsupport::MnemonicClashes(d.get()).isEmpty(),
                 qPrintable(testsupport::MnemonicClashes(d.get()).join("; ")));
        int failures = 0;
        TdlgGetUsrNamePassword login([](const QString&, const QString&) { return false; },
                                     failures);
        login.show();
        QVERIFY2(testsupport::MnemonicClashes(&login).isEmpty(),
                 qPrintable(testsupport::MnemonicClashes(&login).join("; ")));
    }

    void logOff()
    {
        Computer c;
        c.addUser("Admin");
        auto d = c.dialog();
        QVERIFY(d->btnLogOff->isVisible());
        QTest::mouseClick(d->btnLogOff, Qt::LeftButton);
        // Log Off ends the dialog with Rejected, so the result alone does not announce it;
        // LoggedOff is there for that.
        QVERIFY(d->LoggedOff);
        QCOMPARE(d->result(), int(QDialog::Rejected));
        // Outside terminal-server mode there are neither users nor a log off.
        auto plain = c.dialog({}, false);
        QVERIFY(!plain->btnLogOff->isVisible());
        // An index of -1 means that the page is taken out of the tab widget, not merely hidden,
        // which leaves tabDatabases as the page shown first.
        QCOMPARE(plain->ui->tabPages->indexOf(plain->ui->tabUsers), -1);
        QCOMPARE(plain->ui->tabPages->currentWidget(), plain->ui->tabDatabases);
    }

    // The server chosen here before is selected again, over the computer's default; OK writes
    // the choice for the computer's administrators only, and writes nothing without one.
    void mailServerReadBack()
    {
        Computer c;
        c.addUser("Admin");
        TAdministrationCommands none;
        {
            auto d = c.dialog(none);
            // With no servers in the table the box is empty, and OK must not even create the ini
            // file.
            QCOMPARE(d->ui->cbxMailServer->count(), 0);
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
            QVERIFY(!QFile::exists(c.adminIni()));
        }
        for (const char* id : {"S1", "S2"})
            c.session().execute(
                "INSERT INTO \"MailServers\" (\"ID\", \"DisplayName\") VALUES (?, ?)",
                {QLatin1String(id), QStringLiteral("Server ") + QLatin1String(id)});
        TAdministrationCommands commands;
        commands.DefaultMailServerID = [] { return QStringLiteral("S1"); };
        {
            auto d = c.dialog(commands);
            // No choice has been saved yet, so the default applies. The ID kept as item data is
            // compared, not the display name, because the ID is what goes into the ini file.
            QCOMPARE(d->ui->cbxMailServer->currentData().toString(), "S1");
            d->ui->tabPages->setCurrentWidget(d->ui->tabEmail);
            d->ui->cbxMailServer->setCurrentIndex(d->ui->cbxMailServer->findData("S2"));
            shot(*d, "admin-email");
            QTest::mouseClick(d->btnOK, Qt::LeftButton);
        }
        QCOMPARE(QSettings(c.adminIni(), QSettings::IniFormat)
                     .value("SMTPServer/ActiveSMTPServerID")
                     .toString(),
                 "S2");
        // The mask keeps the read and write bits of group and others, and none may be left. Mode
        // 0600 gives an empty result; 0640 would leave ReadGroup and fail.
        QCOMPARE(QFile::permissions(c.adminIni()) &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFileDevice::Permissions());
        // The default is still S1, so S2 can only come from the ini file.
        auto again = c.dialog(commands);
        QCOMPARE(again->ui->cbxMailServer->currentData().toString(), "S2");
    }

    // "Change" picks a connection's folder while it is edited; deleting a connection leaves its
    // database where it is.
    void connections()
    {
        Computer c;
        c.addUser("Admin");
        const QString folder = c.dir.filePath("Company");
        QDir().mkpath(folder);
        // An empty file is enough, since the test only looks at whether it exists; the temporary
        // QFile closes it at the end of the statement.
        QFile(folder + "/Zolvo13.db").open(QIODevice::WriteOnly);
        c.session().execute("INSERT INTO \"Connections\" (\"ConnectionName\", \"CompanyName\", "
                            "\"ConnectionType\", \"DataPath\") VALUES ('Shop', 'Shop Ltd', 0, ?)",
                            {folder});
        const QString moved = c.dir.filePath("Moved");
        TAdministrationCommands commands;
        QStringList asked;
        // Plays the folder chooser: it records the folder it is started from and returns the new
        // one. asked and moved are captured by reference, so both must outlive the dialog, which
        // is created after them.
        commands.SelectFolder = [&](const QString& from) {
            asked << from;
            return moved;
        };
        auto d = c.dialog(commands);
        d->ui->tabPages->setCurrentWidget(d->ui->tabDatabases);
        QCOMPARE(d->ui->edtConnectionName->text(), "Shop");
        QVERIFY(!d->ui->btnChange->isEnabled());
        QTest::mouseClick(d->ui->btnEditConnection, Qt::LeftButton);
        QVERIFY(d->ui->btnChange->isEnabled());
        QVERIFY(!d->ui->btnAddConnection->isEnabled());
        QTest::mouseClick(d->ui->btnChange, Qt::LeftButton);
        QCOMPARE(asked, QStringList{folder});
        QCOMPARE(d->ui->edtDataPath->text(), moved);
        shot(*d, "admin-databases");
        QTest::mouseClick(d->ui->btnEditConnection, Qt::LeftButton); // Save
        QCOMPARE(c.session().selectValue("SELECT \"DataPath\" FROM \"Connections\"").toString(),
                 moved);
        c.prompt.answer(ui::Answer::Yes);
        QTest::mouseClick(d->ui->btnDeleteConnection, Qt::LeftButton);
        QCOMPARE(c.session().selectValue("SELECT count(*) FROM \"Connections\"").toInt(), 0);
        QVERIFY(QFile::exists(folder + "/Zolvo13.db"));
    }

    // Each page's commands reach the windows the installation has; the others wait disabled.
    void commandsOfOtherWindows()
    {
        Computer c;
        c.addUser("Admin");
        QStringList ran;
        TAdministrationCommands commands;
        commands.Backup = [&] { ran << "backup"; };
        commands.UpgradeImport = [&] { ran << "upgrade"; };
        commands.VerifyInventory = [&] { ran << "verify"; };
        // Captured by reference, so that the same dialog can meet both cases: the state is asked
        // for again at the click and the change is noticed.
        bool open = false;
        commands.DatabaseOpen = [&] { return open; };
        auto d = c.dialog(commands);
        QTest::mouseClick(d->ui->btnBackup, Qt::LeftButton);
        QTest::mouseClick(d->ui->btnUpgradeWizard, Qt::LeftButton);
        QTest::mouseClick(d->ui->btnVerifyInventory, Qt::LeftButton);
        QCOMPARE(c.prompt.errors, QStringList{"You have not have any open databases"});
        open = true;
        QTest::mouseClick(d->ui->btnVerifyInventory, Qt::LeftButton);
        QCOMPARE(ran, (QStringList{"backup", "upgrade", "verify"}));
        for (QPushButton* b : {d->ui->btnRestore, d->ui->btnPackRepair, d->ui->btnEditMailServers,
                               d->ui->btnAddMailServer, d->ui->btnPaypalSettings}) {
            QVERIFY(!b->isEnabled());
            QVERIFY(!b->toolTip().isEmpty());
        }
        d->ui->tabPages->setCurrentWidget(d->ui->tabBackup);
        shot(*d, "admin-backup");
    }

    // With no administrator the dialog urges the user to add one when it opens and closes.
    void noUsersYet()
    {
        Computer c;
        c.prompt.answer(ui::Answer::Yes); // define one now: the dialog stays
        auto d = c.dialog();
        // 31 is the length of the phrase compared; the rest of the message is left open.
        QCOMPARE(c.prompt.shown.value(0).left(31), "It is STRONGLY recommended that");
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        QVERIFY(d->isVisible());
        shot(*d, "admin-users");
        c.prompt.answer(ui::Answer::No);
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        QVERIFY(!d->isVisible());
    }
};

// Supplies main() with a QApplication, which widgets need. The include after it brings in the moc
// output for the Q_OBJECT class, which is defined in this .cpp and not in a header.
QTEST_MAIN(TestAdministration)
#include "tst_administration.moc"
