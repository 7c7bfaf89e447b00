// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The upgrade and import wizard, driven through its controls: a copy of an earlier version's
// local database upgraded and added, the earlier product's rows imported, and the checks of
// each page.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "company/UdmodClient.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "maintenance/UdgUpgradeImport.h"
#include "maintenance/UdmodUgradeDB.h"
#include "platform/db/Session.h"
#include "platform/settings/InstallationSettings.h"
#include "tests/maintenance/FakeTrevalle.h"
#include "tests/support/Mnemonics.h"
#include "tests/support/OldDatabase.h"
#include "ui_UdgUpgradeImport.h"

namespace {

// This computer: a company database (the source or the destination), the administrator
// database with its connections, the upgrade module and the wizard over them.
struct Computer {
    // Members are initialised in the order they are declared, so company has to stay above client
    // and upgrade: client takes its folder and prompt, and upgrade takes its module, prompt and
    // services.
    Computer()
        : client(company.main->AdminFolder(), settings::InstallationSettings(), company.prompt)
        , upgrade(*company.module, company.prompt, company.services)
    {
        // The callback captures this, as the wizard's callbacks do, so a Computer has to stay
        // where it was built; a copied or moved one would still call into the old object.
        company.module->UpgradeDatabase = [this](int major) { upgrade.UpgradeDatabase(major); };
        // A default-made answer is returned at once, so an upgrade that asks for the currency code
        // does not wait for a person.
        upgrade.AskCurrCode = [] { return TCurrCodeAnswer{}; };
        // What the main window held before: none of it may reach the new connection.
        current.Name = QStringLiteral("Previous");
        // These values differ from what a fresh connection holds, so a later check for false or
        // empty proves that the wizard overwrote them.
        current.IsRemote = true;
        current.RemoteUserName = QStringLiteral("someone");
        current.BackupPath = QStringLiteral("/somewhere");
    }
    // Each call builds a new wizard and frees the one before it, so a reference from an earlier
    // call is dead afterwards. The folder callbacks read listFolder and browsed when they are
    // called, which lets a test set browsed after the wizard is up.
    TdgUpgradeImport& wizard()
    {
        w = std::make_unique<TdgUpgradeImport>(*company.main, *company.module, client, upgrade,
                                               company.prompt, company.services, current);
        w->ListFolderOf = [this](int) { return listFolder.path(); };
        // An empty browsed plays the user who cancels the folder dialog: the callback returns
        // false, and path has been emptied too.
        w->SelectFolder = [this](QString& path) {
            path = browsed;
            return !browsed.isEmpty();
        };
        return *w;
    }
    // The same button moves from page to page, starts the upgrade and closes the dialog. It needs
    // wizard() to have run, since w is null until then.
    void next() { QTest::mouseClick(w->btnOK, Qt::LeftButton); }
    int page() const { return w->pgctrlNewCoy->currentIndex(); }
    // Qt sends activated only when a user picks an entry, not when code sets the index, so the
    // signal is emitted by hand to run the wizard's handler.
    void chooseProduct(int index)
    {
        w->ui->cbProduct->setCurrentIndex(index);
        emit w->ui->cbProduct->activated(index);
    }
    // Pictures are taken only when the environment variable names a folder. The result of save is
    // not looked at, so a picture that cannot be written does not fail a test.
    void snapshot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("ZOLVO_SNAPSHOTS");
        if (!dir.isEmpty())
            w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
    // The stored local connections as name = folder.
    QStringList connections()
    {
        // The query has no ORDER BY, so row order is up to the engine. The tests here expect no
        // more than one connection, which keeps the comparison exact.
        QStringList out;
        const db::Result r = client.AdministorSession().select(
            QStringLiteral("SELECT \"ConnectionName\", \"DataPath\" FROM \"Connections\""));
        for (std::size_t i = 0; i < r.size(); ++i)
            out << r.value(i, QStringLiteral("ConnectionName")).toString() + QStringLiteral(" = ") +
                       r.value(i, QStringLiteral("DataPath")).toString();
        return out;
    }

    testsupport::CompanyFixture company;
    TdmodClient client;
    TdmodUgradeDB upgrade;
    TDbase current;
    // Without writeList this folder holds no list, and the wizard then keeps its database
    // drop-down hidden.
    QTemporaryDir listFolder;
    QTemporaryDir target;
    QString browsed;
    // Declared last so that it is destroyed first, while the company, client, upgrade and current
    // objects it was given still exist.
    std::unique_ptr<TdgUpgradeImport> w;
};

// An earlier version's list of its databases, in the folder the wizard looks in.
void writeList(const QString& folder, const QString& name, const QString& path)
{
    // The name and the path are bound as parameters, so a quote or backslash in a temporary path
    // needs no escaping.
    db::Session s;
    s.open(db::ConnectionParams::local(folder));
    s.runSchemaScript(
        QStringLiteral("CREATE TABLE \"Connections\" (\"ConnectionID\" INTEGER, \"ConnectionName\" "
                       "VARCHAR(40), \"DataPath\" VARCHAR(240), PRIMARY KEY (\"ConnectionID\"))"));
    s.execute(QStringLiteral("INSERT INTO \"Connections\" VALUES (1, ?, ?)"), {name, path});
}

// The files that mark an earlier product's database folder, each with a little content.
void writeTrevalleFolder(const QString& folder, const QStringList& files)
{
    // QVERIFY returns from this helper only, not from the calling test: the failure is recorded,
    // but the caller goes on. Each file closes at the end of its turn in the loop, so its bytes
    // are written before the wizard looks. The content is no real table; imported rows come from
    // the fake reader.
    for (const QString& f : files) {
        QFile file(QDir(folder).filePath(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old table");
    }
}

// This set is enough for the source page to accept the folder. The page checks also use the first
// four alone, without InventList.DAT and Customer.DAT, and expect a refusal.
const QStringList kTrevalleFiles = {"Data.DAT",   "Company.DAT",    "DocMain.DAT",
                                    "DocDet.DAT", "InventList.DAT", "Customer.DAT"};

} // namespace

class TestUpgradeWizard : public QObject {
    Q_OBJECT

private slots:
    // Walks all five pages in order. The source is a real database made old, so the upgrade itself
    // runs, and the source is looked at again afterwards to prove that only the copy changed.
    void upgradesACopyAndAddsItsConnection()
    {
        Computer c;
        testsupport::MakeOldDatabase(c.company);
        const QString source = c.company.database.params().folder;
        writeList(c.listFolder.path(), QStringLiteral("Old Co"), source);
        TdgUpgradeImport& w = c.wizard();
        w.show();
        QCOMPARE(testsupport::MnemonicClashes(&w), QStringList());
        c.snapshot(QStringLiteral("1-info"));
        // Leaves the information page, which asks for nothing.
        c.next();
        QCOMPARE(c.page(), int(TdgUpgradeImport::SourcePage));
        // With no product chosen the wizard does not go on.
        c.next();
        QCOMPARE(c.company.prompt.errors.last(),
                 QStringLiteral("Select the product to upgrade or import from"));
        QCOMPARE(c.page(), int(TdgUpgradeImport::SourcePage));
        c.chooseProduct(0);
        QVERIFY(w.ui->cbDatabase->isVisible());
        // Picking the entry copies its stored DataPath into the path box, so the path is never
        // typed in this test.
        w.ui->cbDatabase->setCurrentIndex(0);
        emit w.ui->cbDatabase->activated(0);
        QCOMPARE(w.ui->edtPath->text(), source);
        c.snapshot(QStringLiteral("2-source"));
        c.next();
        QCOMPARE(c.page(), int(TdgUpgradeImport::DestinationPage));
        // The proposed folder is the list's name under the data folder, here the data folder
        // followed by "Old Co".
        QCOMPARE(w.ui->edtNewDBPath->text(),
                 QDir(c.company.main->DataFolder()).filePath(QStringLiteral("Old Co")));
        // With a database as the source, creating a new one is the only choice; an import source
        // turns this round, as the import test shows.
        QVERIFY(w.ui->rbCreateNew->isChecked());
        QVERIFY(!w.ui->rbImportTo->isEnabled());
        c.snapshot(QStringLiteral("3-destination"));
        // Neither "Upgraded" nor "Old Co" exists yet, so the wizard has to create the parent
        // folder as well.
        const QString destination = c.target.filePath(QStringLiteral("Upgraded/Old Co"));
        c.browsed = destination;
        QTest::mouseClick(w.ui->btnBrowseDest, Qt::LeftButton);
        QCOMPARE(w.ui->edtNewDBPath->text(), destination);
        // The answer is queued before the click, because the question comes up while the click is
        // being handled.
        c.company.prompt.answer(ui::Answer::Yes); // create the missing folder
        c.next();
        QCOMPARE(c.page(), int(TdgUpgradeImport::UpgradePage));
        QVERIFY(QDir(destination).exists());
        c.next();
        // The prompt keeps every error it was given, so finding just the one from the source page
        // shows that the upgrade raised none.
        QCOMPARE(c.company.prompt.errors,
                 QStringList{"Select the product to upgrade or import from"});
        QCOMPARE(c.page(), int(TdgUpgradeImport::FinishedPage));
        QVERIFY(!w.btnBack->isVisible());
        QVERIFY(w.ui->memNotes->isVisible());
        QCOMPARE(w.btnOK->text(), QStringLiteral("Finished"));
        c.snapshot(QStringLiteral("5-finished"));

        // The new connection is called "Test Co", neither the list's "Old Co" nor a name taken
        // from the destination folder.
        QCOMPARE(c.connections(), QStringList{QStringLiteral("Test Co = ") + destination});
        QCOMPARE(c.current.Name, QStringLiteral("Test Co"));
        QCOMPARE(c.current.DataPath, destination);
        QVERIFY(!c.current.IsRemote);
        QVERIFY(c.current.RemoteUserName.isEmpty());
        QVERIFY(c.current.BackupPath.isEmpty());
        // The wizard leaves the module disconnected, although the upgrade has worked on the copy.
        QVERIFY(!c.company.module->IsConnected());
        // The copy is current; the source is left as it was.
        QVERIFY(db::LocalDatabaseTables(destination).contains(QStringLiteral("ZolvoDBInfo")));
        QVERIFY(!db::LocalDatabaseTables(source).contains(QStringLiteral("ZolvoDBInfo")));
        c.next();
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void aCopyTheCheckRefusesIsNotAdded()
    {
        Computer c;
        {
            // The version is set far enough ahead for the check to refuse the database as newer
            // than the program. The block lets the session go before the wizard copies the files.
            auto s = c.company.database.openSession();
            s->setUserVersion(QStringLiteral("ZolvoDBInfo"), {14, 0});
        }
        TdgUpgradeImport& w = c.wizard();
        c.next();
        c.chooseProduct(1);
        QVERIFY(!w.ui->cbDatabase->isVisible()); // no list in that folder
        w.ui->edtPath->setText(c.company.database.params().folder);
        c.next();
        // This folder exists and is empty, so the destination page accepts it and no answer about
        // creating a folder is queued.
        w.ui->edtNewDBPath->setText(c.target.path());
        c.next();
        c.next();
        // A refused upgrade stays on its page and reports twice, in this order: first the reason
        // from the check, then the wizard's own message that nothing was added.
        QCOMPARE(c.page(), int(TdgUpgradeImport::UpgradePage));
        QCOMPARE(c.company.prompt.errors,
                 (QStringList{QStringLiteral("Cannot Open, database is of a higher version"),
                              QStringLiteral("The database could not be upgraded. It was not "
                                             "added to your connections")}));
        QVERIFY(!c.company.prompt.shown.contains(
            QStringLiteral("Upgrade completed successfully. Click [Finish] to close this wizard "
                           "then click [Open] at the main toolbar to open it.")));
        QCOMPARE(c.connections(), QStringList());
        // The files copied before the check are removed again, which leaves the folder empty and
        // fit for another attempt.
        QVERIFY(QDir(c.target.path()).isEmpty());
        QVERIFY(w.btnOK->isEnabled());
    }

    // Each row gives one bad input and the page that has to stop it. For "destination not empty",
    // product 0 with a good database passes the source page, the non-empty folder is refused, and
    // the wizard stays on the destination page.
    void pageChecks_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("source");      // database, notables, trevalle, trevalle-noinvent
        QTest::addColumn<QString>("destination"); // "", nonempty, dotdot, fresh
        QTest::addColumn<bool>("withReader");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("page");
        const QString invalid =
            QStringLiteral("The path specfied is invalid or does not contain database files");
        QTest::newRow("no path") << 0 << QString() << QString() << true
                                 << QStringLiteral("You have not selected a database or specified "
                                                   "the path to your database folder")
                                 << int(TdgUpgradeImport::SourcePage);
        QTest::newRow("no document types") << 0 << QStringLiteral("notables") << QString() << true
                                           << invalid << int(TdgUpgradeImport::SourcePage);
        QTest::newRow("earlier product without items")
            << 3 << QStringLiteral("trevalle-noinvent") << QString() << true << invalid
            << int(TdgUpgradeImport::SourcePage);
        // All the marker files are there, yet the source page already refuses: without a reader
        // nothing could be imported, so the user does not get as far as choosing a destination.
        QTest::newRow("earlier product, no reader")
            << 4 << QStringLiteral("trevalle") << QString() << false
            << QStringLiteral("The tables of Trevalle n Sumbrook 2007 cannot be read by this "
                              "installation, so its customers, vendors and items cannot be "
                              "imported")
            << int(TdgUpgradeImport::SourcePage);
        QTest::newRow("destination not empty")
            << 0 << QStringLiteral("database") << QStringLiteral("nonempty") << true
            << QStringLiteral("Destination folder is not empty. You must specify a folder that "
                              "does not contain any files or sub folders")
            << int(TdgUpgradeImport::DestinationPage);
        QTest::newRow("destination above its folder")
            << 0 << QStringLiteral("database") << QStringLiteral("dotdot") << true
            << QStringLiteral("The destination folder must be a full path without \"..\"")
            << int(TdgUpgradeImport::DestinationPage);
        // No connection has been added in this Computer, so the drop-down of existing databases
        // has nothing to select.
        QTest::newRow("no destination chosen")
            << 5 << QStringLiteral("trevalle") << QString() << true
            << QStringLiteral("You must select an existing database from the drop down list")
            << int(TdgUpgradeImport::DestinationPage);
    }
    void pageChecks()
    {
        QFETCH(int, product);
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(bool, withReader);
        QFETCH(QString, error);
        QFETCH(int, page);
        Computer c;
        QTemporaryDir folder;
        QString path = folder.path();
        // Turns the row's word into a folder. "notables" is the good database after its DocTypes
        // table is dropped, and an empty word reaches the last branch, which clears the path to
        // play a user who chose nothing.
        if (source == QLatin1String("database"))
            path = c.company.database.params().folder;
        else if (source == QLatin1String("notables"))
            c.company.database.openSession()->dropTable(QStringLiteral("DocTypes")),
                path = c.company.database.params().folder;
        else if (source == QLatin1String("trevalle"))
            writeTrevalleFolder(path, kTrevalleFiles);
        else if (source == QLatin1String("trevalle-noinvent"))
            writeTrevalleFolder(path, {"Data.DAT", "Company.DAT", "DocMain.DAT", "DocDet.DAT"});
        else
            path.clear();
        TdgUpgradeImport& w = c.wizard();
        // Rows without a reader leave TrevalleReader as the wizard's constructor left it.
        if (withReader)
            w.TrevalleReader = [] {
                return std::make_unique<testsupport::FakeTrevalle>(testsupport::TrevalleData{});
            };
        c.next();
        c.chooseProduct(product);
        w.ui->edtPath->setText(path);
        c.next();
        // The source in this row is the database, so the temporary folder is otherwise empty and
        // the single file x is what makes it unacceptable. Rows with no destination word keep what
        // the wizard filled in.
        if (destination == QLatin1String("nonempty")) {
            w.ui->edtNewDBPath->setText(folder.path());
            QFile f(folder.filePath(QStringLiteral("x")));
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (destination == QLatin1String("dotdot")) {
            // With a target of /tmp/T this path resolves to /tmp/elsewhere, outside the folder it
            // seems to start in.
            w.ui->edtNewDBPath->setText(c.target.filePath(QStringLiteral("a/../../elsewhere")));
        }
        // Rows stopped on the source page skip this click. A second one there would report the
        // same error again and break the check for exactly one.
        if (c.page() == int(TdgUpgradeImport::DestinationPage))
            c.next();
        QCOMPARE(c.company.prompt.errors, QStringList{error});
        QCOMPARE(c.page(), page);
    }

    // Only the files of the named table go, and a name that is not a plain table name is
    // refused before anything is deleted.
    void deletesOneTablesFilesOnly()
    {
        QTemporaryDir folder;
        // The name and the extension are matched without regard to case, so the first three go.
        // Users.txt stays because of its extension and Users2.DAT because of its longer name.
        writeTrevalleFolder(folder.path(), {"Users.DAT", "users.idx", "USERS.blb", "Users.txt",
                                            "Users2.DAT", "Data.DAT"});
        QTemporaryDir outside;
        writeTrevalleFolder(outside.path(), {"Data.DAT"});
        // QDir::filePath returns an absolute name unchanged, so a full path would leave the folder
        // just as "../Data" does. The empty name is refused too. That Data.DAT is still in the
        // final listing shows that the refused calls deleted nothing there either.
        for (const QString& bad :
             {QStringLiteral("../Data"), QStringLiteral(".."),
              QDir(outside.path()).filePath(QStringLiteral("Data")), QString()})
            QVERIFY_THROWS_EXCEPTION(std::exception,
                                     TdmodUgradeDB::DeleteTableFiles(folder.path(), bad));
        QVERIFY(QFile::exists(QDir(outside.path()).filePath(QStringLiteral("Data.DAT"))));
        TdmodUgradeDB::DeleteTableFiles(folder.path(), QStringLiteral("Users"));
        QDir dir(folder.path());
        QCOMPARE(dir.entryList(QDir::Files, QDir::Name),
                 (QStringList{"Data.DAT", "Users.txt", "Users2.DAT"}));
    }

    void importsAnEarlierProductsRows()
    {
        Computer c;
        QTemporaryDir source;
        writeTrevalleFolder(source.path(), kTrevalleFiles);
        // A table of an earlier import that this source does not have.
        const QString work =
            QDir(c.company.main->TempFolder()).filePath(QStringLiteral("UpgradeTempDB"));
        // The work folder is filled before the wizard runs, so the import meets leftovers and has
        // to clear them.
        QDir().mkpath(work);
        writeTrevalleFolder(work, {"Users.DAT", "Users.IDX"});
        TDbase destination;
        destination.Name = QStringLiteral("Test Co");
        destination.DataPath = c.company.database.params().folder;
        // The connection has to be stored before the destination page is reached, since cbImportTo
        // offers the stored ones. It is the only one, so entry 0 is "Test Co".
        c.client.AddConnection(destination);
        TdgUpgradeImport& w = c.wizard();
        // The wizard frees its reader when the import is done.
        QString opened;
        w.TrevalleReader = [&opened] {
            auto r = std::make_unique<testsupport::FakeTrevalle>(testsupport::SampleTrevalle());
            r->openedOut = &opened;
            return r;
        };
        c.next();
        c.chooseProduct(3);
        QVERIFY(!w.ui->cbDatabase->isVisible());
        c.browsed = source.path();
        QTest::mouseClick(w.ui->btnBrowseSource, Qt::LeftButton);
        c.next();
        QVERIFY(w.ui->rbImportTo->isChecked());
        QVERIFY(!w.ui->rbCreateNew->isEnabled());
        w.ui->cbImportTo->setCurrentIndex(0);
        c.snapshot(QStringLiteral("3-import-destination"));
        // Importing changes an existing database, so the wizard asks first. The answer has to be
        // waiting before the click.
        c.company.prompt.answer(ui::Answer::Yes); // the warning
        c.next();
        QCOMPARE(c.page(), int(TdgUpgradeImport::UpgradePage));
        // The owner logs in after the destination is accepted and before the click that runs the
        // import.
        c.company.services.login(testsupport::kOwnerName, testsupport::kOwnerPassword);
        c.next();
        QCOMPARE(c.company.prompt.errors, QStringList());
        QCOMPARE(c.page(), int(TdgUpgradeImport::FinishedPage));
        // The notes appear after an upgrade but not after an import.
        QVERIFY(!w.ui->memNotes->isVisible());
        // The reader was opened on the work folder, not on the source: the wizard copies the
        // tables and reads the copy. Customer.DAT has arrived there, and the leftover Users.DAT is
        // gone.
        QCOMPARE(opened, work);
        QVERIFY(QFile::exists(QDir(work).filePath(QStringLiteral("Customer.DAT"))));
        QVERIFY(!QFile::exists(QDir(work).filePath(QStringLiteral("Users.DAT"))));
        QVERIFY(!c.company.module->IsConnected());
        QCOMPARE(c.current.Name, QStringLiteral("Test Co"));
        QVERIFY(c.current.RemoteUserName.isEmpty());
        // The rows are counted through a separate session, so what is checked is the database
        // itself and not anything the wizard holds.
        auto s = c.company.database.openSession();
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"Recipient\"")).toInt(), 3);
        QCOMPARE(s->selectValue(QStringLiteral("SELECT count(*) FROM \"InvtList\"")).toInt(), 2);
    }
};

// Widgets need a QApplication, which this macro creates. The moc include below is needed because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestUpgradeWizard)
#include "tst_upgradewizard.moc"
