// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/UNewDatabase.h"
#include "app/UdgAddNewConnection.h"
#include "app/UdlgGetDBToOpen.h"
#include "company/UdmodClient.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/core/Error.h"
#include "platform/db/Datasets.h"
#include "platform/settings/RegistrySettings.h"
#include "tests/support/CompanyFixture.h"

namespace {

// The administrator database and settings of a test home, beside a company on the backend.
struct Computer {
    // The client is built from `company.main`, so `company` must stay declared before `client`:
    // members are initialized in the order of their declaration, not of this list.
    Computer()
        : client(company.main->AdminFolder(), settings::InstallationSettings(), company.prompt)
    {}
    // Makes a fresh dialog and calls FormShow directly, so the list is filled without a modal
    // loop. Each call destroys the dialog before it, so a reference from an earlier call must not
    // be used afterwards. The last argument is false here; the terminal server test builds its own
    // dialog with true.
    TdlgGetDBToOpen& picker()
    {
        dialog = std::make_unique<TdlgGetDBToOpen>(client, company.main->RegSettings(),
                                                   company.prompt, false);
        dialog->FormShow();
        return *dialog;
    }
    void addLocal(const QString& name, const QString& folder)
    {
        TDbase c;
        c.Name = name;
        c.DataPath = folder;
        client.AddConnection(c);
    }
    // The values differ from one another, so that a field lost or swapped between the table and
    // the chosen connection shows up in a comparison.
    void addRemote()
    {
        TDbase c;
        c.IsRemote = true;
        c.HostAddress = QStringLiteral("db.example.org");
        c.Port = 5433;
        c.RemoteDatabase = QStringLiteral("harbour");
        c.RemoteUserName = QStringLiteral("zolvo");
        c.RemotePassword = QStringLiteral("server secret");
        c.Timeout = 45;
        c.EnablePing = true;
        c.PingInterval = 120;
        c.Compression = 6;
        client.AddConnection(c);
    }

    testsupport::CompanyFixture company;
    TdmodClient client;
    // Declared last and so destroyed first, while the client, settings and prompt it was given
    // still exist.
    std::unique_ptr<TdlgGetDBToOpen> dialog;
};

// A new local company made the way the New command makes one.
void createCompany(TdmodMain2& module, testsupport::CompanyFixture& company, const QString& folder)
{
    // IsRemote is not set, and the folder alone says where the company goes.
    TDbase c;
    c.Name = QStringLiteral("Harbour Supplies");
    c.DataPath = folder;
    c.Country = QStringLiteral("Others");
    TUser owner;
    owner.UserName = QStringLiteral("ada");
    owner.Password = QStringLiteral("a long passphrase");
    TNewDatabase(module, company.prompt, company.services).CreateDatabase(c, owner);
}

} // namespace

class TestConnectionDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QtTest runs this function before the first test, and a failure or skip here keeps the
        // others from running. The SQLite run needs no server and passes straight through.
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
    }

    // An empty list must not hand an empty connection to the open flow.
    void okNeedsAChosenConnection()
    {
        Computer pc;
        TdlgGetDBToOpen& p = pc.picker();
        QCOMPARE(p.LocalCount(), 0);
        QVERIFY(!p.btnOK->isEnabled());
        // Called directly, past the disabled button, so that the handler itself has to refuse when
        // no row is chosen.
        p.btnOKClick();
        QCOMPARE(p.result(), int(QDialog::Rejected));

        pc.addLocal(QStringLiteral("Harbour"), QStringLiteral("/srv/harbour"));
        // The list is read when the dialog is shown, so the new connection needs a new dialog; `p`
        // is no longer valid from here on.
        TdlgGetDBToOpen& again = pc.picker();
        // No row was selected by the test: with one connection stored, the dialog has chosen it by
        // itself.
        QVERIFY(again.btnOK->isEnabled());
        again.btnOKClick();
        QCOMPARE(again.result(), int(QDialog::Accepted));
        const TDbase c = again.ChosenConnection();
        QVERIFY(!c.IsRemote);
        QCOMPARE(c.Name, QStringLiteral("Harbour"));
        QCOMPARE(c.DataPath, QStringLiteral("/srv/harbour"));
    }

    // Each row of the list is the connection of the same row of the table, whatever the order.
    void rowsMapToTheirConnections()
    {
        Computer pc;
        pc.addLocal(QStringLiteral("Zeta"), QStringLiteral("/srv/zeta"));
        pc.addLocal(QStringLiteral("Alpha"), QStringLiteral("/srv/alpha"));
        pc.addLocal(QStringLiteral("Mid"), QStringLiteral("/srv/mid"));
        TdlgGetDBToOpen& p = pc.picker();
        QCOMPARE(p.LocalCount(), 3);
        QStringList chosen;
        for (int row = 0; row < 3; ++row) {
            p.SelectLocal(row);
            p.btnOKClick();
            const TDbase c = p.ChosenConnection();
            // The path follows from the name, as "Zeta" from "/srv/zeta", so a connection put
            // together from two different rows fails here.
            QCOMPARE(c.DataPath, QStringLiteral("/srv/") + c.Name.toLower());
            chosen << c.Name;
        }
        // The test does not fix the order of the rows, so the names are sorted before comparing. A
        // row that gave its neighbour's connection would leave one name twice and another missing.
        chosen.sort();
        QCOMPARE(chosen, (QStringList{"Alpha", "Mid", "Zeta"}));
    }

    // A remote connection carries its stored login and session settings.
    void remoteConnectionCarriesItsStoredSettings()
    {
        Computer pc;
        pc.addRemote();
        // Written before picker(), since the dialog takes its first page from this setting. The
        // value 1 is the remote page, as the next check shows.
        pc.company.main->RegSettings().writeInteger(QStringLiteral("Settings"),
                                                    QStringLiteral("ConnectionLastPage"), 1);
        TdlgGetDBToOpen& p = pc.picker();
        QCOMPARE(p.ActivePage(), int(TdlgGetDBToOpen::RemotePage));
        p.btnOKClick();
        const TDbase c = p.ChosenConnection();
        QVERIFY(c.IsRemote);
        QCOMPARE(c.RemoteDatabase, QStringLiteral("harbour"));
        QCOMPARE(c.HostAddress, QStringLiteral("db.example.org"));
        QCOMPARE(c.Port, 5433);
        QCOMPARE(c.RemoteUserName, QStringLiteral("zolvo"));
        QCOMPARE(c.RemotePassword, QStringLiteral("server secret"));
        QCOMPARE(c.Timeout, 45);
        QVERIFY(c.EnablePing);
        QCOMPARE(c.PingInterval, 120);
        QCOMPARE(c.Compression, 6);
        // The stored timeout must also reach the parameters that a session is opened with, not
        // just the connection record.
        QCOMPARE(SessionParams(c).connectTimeoutSeconds, 45);
    }

    // OK writes the page in use to the settings and the next dialog starts from it: the remote
    // page (1) is read, the local page is chosen, and OK stores 0.
    void lastPageIsRemembered()
    {
        Computer pc;
        pc.addLocal(QStringLiteral("Harbour"), QStringLiteral("/srv/harbour"));
        pc.addRemote();
        settings::RegistrySettings& r = pc.company.main->RegSettings();
        r.writeInteger(QStringLiteral("Settings"), QStringLiteral("ConnectionLastPage"), 1);
        TdlgGetDBToOpen& p = pc.picker();
        QCOMPARE(p.ActivePage(), int(TdlgGetDBToOpen::RemotePage));
        p.SetActivePage(TdlgGetDBToOpen::LocalPage);
        p.btnOKClick();
        // The default of -1 tells a missing value from a stored 0, the local page.
        QCOMPARE(
            r.readInteger(QStringLiteral("Settings"), QStringLiteral("ConnectionLastPage"), -1), 0);
        // No page has the number 7; the dialog must fall back to the local page instead of taking
        // the value as it is.
        r.writeInteger(QStringLiteral("Settings"), QStringLiteral("ConnectionLastPage"), 7);
        QCOMPARE(pc.picker().ActivePage(), int(TdlgGetDBToOpen::LocalPage));
    }

    // On a terminal server connections are managed in the administrator dialog only.
    void terminalServerPickerOnlyChooses_data()
    {
        QTest::addColumn<bool>("remoteStored");
        QTest::addRow("no remote connections") << false;
        QTest::addRow("remote connections") << true;
    }

    void terminalServerPickerOnlyChooses()
    {
        QFETCH(bool, remoteStored);
        Computer pc;
        pc.addLocal(QStringLiteral("Harbour"), QStringLiteral("/srv/harbour"));
        if (remoteStored)
            pc.addRemote();
        // Built here and not through picker(), which passes false for the terminal server
        // argument.
        TdlgGetDBToOpen p(pc.client, pc.company.main->RegSettings(), pc.company.prompt, true);
        // Even with a handler for editing remote connections set, btnRemoteDB must stay hidden.
        p.EditRemoteConnections = [] {};
        p.FormShow();
        // isHidden() tells a widget that was hidden itself; isVisible() would also be false while
        // the dialog is not on screen.
        for (const char* name : {"btnAdd", "btnEdit", "btnDelete", "btnRemoteDB", "lblDataPath"})
            QVERIFY2(p.findChild<QWidget*>(QLatin1String(name))->isHidden(), name);
        // The remote tab is there only when it has something to choose: hidden in the first data
        // row, shown in the second.
        QCOMPARE(p.findChild<QTabWidget*>(QStringLiteral("PageControl1"))
                     ->isTabVisible(TdlgGetDBToOpen::RemotePage),
                 remoteStored);
        QVERIFY(p.btnOK->isEnabled());
    }

    // The marker stands in for a company's database file. Deleting must empty the list and the
    // table, yet leave the file in the folder.
    void deleteRemovesOnlyTheConnection()
    {
        Computer pc;
        QTemporaryDir data;
        QFile marker(data.filePath(QStringLiteral("Zolvo13.db")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        pc.addLocal(QStringLiteral("Harbour"), data.path());
        TdlgGetDBToOpen& p = pc.picker();
        // The answer is laid ready first, because the question is asked and answered within
        // btnDeleteClick().
        pc.company.prompt.answer(ui::Answer::Yes);
        p.btnDeleteClick();
        QCOMPARE(p.LocalCount(), 0);
        QCOMPARE(pc.client.tConnections().recordCount(), 0);
        QVERIFY(marker.exists());
        QVERIFY(!p.btnOK->isEnabled());
    }

    // The folder check of the add-connection wizard runs on a session of its own: the database
    // that is open stays open, and a folder without a database is left as it was.
    void folderCheckLeavesTheOpenDatabaseAlone()
    {
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        Computer pc;
        QVERIFY(pc.company.isValid());
        pc.company.openAsOwner();
        QTemporaryDir empty;
        // CheckDatabaseFolder returns the company's name or throws. QFAIL records the failure and
        // returns from the test, so the catch below does not see it.
        try {
            TdgAddNewConnection::CheckDatabaseFolder(empty.path(), *pc.company.main,
                                                     pc.company.prompt, pc.company.services);
            QFAIL("an empty folder was taken for a database");
        } catch (const core::Error& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Data path specified is does not contain a valid database"));
        }
        QVERIFY(QDir(empty.path()).isEmpty());
        QVERIFY(pc.company.module->IsConnected());

        // A real company folder (a second one, local whatever the backend).
        QTemporaryDir other;
        {
            // The inner block destroys `maker` before the folder is checked, so the check does not
            // meet a module still at work on the same database.
            TdmodMain2 maker(*pc.company.main, pc.company.prompt, pc.company.services);
            createCompany(maker, pc.company, other.path());
        }
        QCOMPARE(TdgAddNewConnection::CheckDatabaseFolder(other.path(), *pc.company.main,
                                                          pc.company.prompt, pc.company.services),
                 QStringLiteral("Harbour Supplies"));
        QVERIFY(pc.company.module->IsConnected());
        // Still the fixture's company and not "Harbour Supplies", the one just read from the other
        // folder.
        QCOMPARE(pc.company.module->CurrentCompany.CompanyName, QStringLiteral("Test Co"));
    }

    void cancelledWizardStoresNoConnection()
    {
        Computer pc;
        db::Table& t = pc.client.tConnections();
        pc.client.OpenTable(t);
        // The wizard works on a record that its caller has already begun. Cancelling must
        // therefore end the append as well: the table is no longer editing and holds no row.
        t.append();
        TdgAddNewConnection wizard(t, *pc.company.main, pc.company.prompt, pc.company.services);
        // One click goes from the first page to LocalPath, where a folder is already proposed.
        wizard.btnOKClick(); // Welcome: on past the disabled Connection Type page
        QCOMPARE(wizard.GetActivePageIndex(), int(TdgAddNewConnection::LocalPath));
        QVERIFY(!wizard.DataPathEdit()->text().isEmpty());
        wizard.reject();
        QVERIFY(!t.isEditing());
        QCOMPARE(t.recordCount(), 0);
    }
};

// The application object must exist before any test creates a widget. qExec returns the number of
// failed tests, which becomes the exit code, so 0 means that all passed.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TestConnectionDialogs test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_connectiondialogs.moc"
