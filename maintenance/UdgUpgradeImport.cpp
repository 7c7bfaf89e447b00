// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "maintenance/UdgUpgradeImport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTabWidget>

#include "company/UDBUtilities.h"
#include "company/UServices.h"
#include "company/UdmodClient.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "maintenance/UdmodUgradeDB.h"
#include "platform/core/Error.h"
#include "platform/db/Session.h"
#include "platform/shell/Desktop.h"
#include "platform/shell/FileHelpers.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "ui_UdgUpgradeImport.h"

namespace {

// Brings an older database into this program through a source, a destination and an upgrade page.
// The chosen entry's ThisProduct decides the way: checkSource picks the folder test and the kind
// of destination by it, and runUpgrade calls either upgradeThisProduct, which copies the database
// to a new folder and adds it as a connection, or importEarlierProduct, which reads foreign tables
// into an existing database. Checks throw core::Error; btnOKClick shows the message and keeps the
// page. Entries of the combo boxes are looked up by index in listed_ and destinations_, so box and
// list must be filled together.
const QString kInvalidPath =
    QStringLiteral("The path specfied is invalid or does not contain database files");

// A full path with no ".." in it, so that the folder named is the folder used.
bool isPlainFullPath(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return false;
    // Compared part by part, so "/data/../other" is refused while "/data/a..b" passes, where the
    // dots are merely part of a name.
    for (const QString& part : QDir::fromNativeSeparators(path).split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

} // namespace

const std::vector<TUpgradeProduct>& UpgradeProducts()
{
    // The order is binding: the position here is the index in the product box and the case number
    // in ListFolderOf, so an entry added or moved must be changed in both places. The flag tells
    // whether the database is upgraded as a whole or only has its records imported.
    static const std::vector<TUpgradeProduct> products = {
        {QStringLiteral("Zolvo 10"), true},
        {QStringLiteral("Zolvo 7"), true},
        {QStringLiteral("Zolvo 3000"), true},
        {QStringLiteral("Trevalle n Sumbrook 10"), false},
        {QStringLiteral("Trevalle n Sumbrook 2007"), false},
        {QStringLiteral("Trevalle 3"), false}};
    return products;
}

TdgUpgradeImport::TdgUpgradeImport(TdModMain& main, TdmodMain2& main2, TdmodClient& client,
                                   TdmodUgradeDB& upgrade, ui::Prompt& prompt,
                                   IMainServices& services, TDbase& currentConnection,
                                   QWidget* parent)
    : TdlgWizard(parent)
    , ui(std::make_unique<Ui::TdgUpgradeImport>())
    , main_(main)
    , main2_(main2)
    , client_(client)
    , upgrade_(upgrade)
    , prompt_(prompt)
    , services_(services)
    , currentConnection_(currentConnection)
{
    setObjectName(QStringLiteral("TdgUpgradeImport"));
    setWindowTitle(tr("Upgrade Import Wizard"));
    // The form is set up in a hidden holder, since only the pages of its tab widget are used.
    auto* holder = new QWidget(this);
    holder->hide();
    ui->setupUi(holder);
    // The pages of the designer's tab widget become the wizard's own.
    while (ui->pages->count() > 0) {
        // Page 0 is taken each time because the rest move down as it leaves. The title is read
        // first, as it goes with the tab; removeTab does not delete the page, and addTab gives it
        // its new parent.
        QWidget* page = ui->pages->widget(0);
        const QString title = ui->pages->tabText(0);
        ui->pages->removeTab(0);
        pgctrlNewCoy->addTab(page, title);
    }
    HelpBtn->hide();

    // Gives the folder where a product keeps its list of databases, by the product's index in
    // UpgradeProducts(). The last entry is served by the default case.
    ListFolderOf = [this](int product) {
        const QString shared = main_.ProgramFolders().sharedDocumentsFolder();
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // Installed programs live under /opt on this system.
        const QString programs = QStringLiteral("/opt");
        switch (product) {
        case 0:
            return shared + QStringLiteral("/Quorvane/Zolvo10/Connections");
        case 1:
            return shared + QStringLiteral("/Quorvane/Zolvo7/Connections");
        case 2:
            return programs + QStringLiteral("/Quorvane/Zolvo3000");
        case 3:
            return config + QStringLiteral("/Quorvane/TrevalleSumbrook10/Recent");
        case 4:
            return config + QStringLiteral("/Quorvane/TrevalleSumbrook/Recent");
        default:
            return programs + QStringLiteral("/Quorvane/Trevalle");
        }
    };
    SelectFolder = [](QString& path) { return shell::SelectFolderDialog(path); };

    for (const TUpgradeProduct& p : UpgradeProducts())
        ui->cbProduct->addItem(p.Entry);
    // A filled combo box selects its first entry by itself. Clearing that makes the user choose,
    // and chosenProduct() reports the missing choice until then.
    ui->cbProduct->setCurrentIndex(-1);
    ui->cbProduct->setPlaceholderText(tr("(choose a product)"));
    ui->lblSelectDB->hide();
    ui->cbDatabase->hide();
    // activated is sent for the user's choices only, so the setCurrentIndex calls in this code do
    // not start the handlers, and the index they receive is that of a real entry.
    connect(ui->cbProduct, &QComboBox::activated, this, [this](int i) { cbProductChange(i); });
    connect(ui->cbDatabase, &QComboBox::activated, this, [this](int i) { cbDatabaseChange(i); });
    connect(ui->btnBrowseSource, &QToolButton::clicked, this, [this] {
        // SelectFolder takes the path by reference: it goes in as the text of the field and comes
        // back as the chosen folder, used only when the call returns true.
        QString path = ui->edtPath->text();
        if (SelectFolder(path))
            ui->edtPath->setText(path);
    });
    connect(ui->btnBrowseDest, &QToolButton::clicked, this, [this] {
        QString path = ui->edtNewDBPath->text();
        if (SelectFolder(path))
            ui->edtNewDBPath->setText(path);
    });
    connect(ui->rbCreateNew, &QRadioButton::toggled, this, [this] { showKind(); });
    ui->rbCreateNew->setChecked(true);
    // Called outright because toggled is not sent if the button was already checked in the form.
    showKind();
    resize(720, 380);
    FormCreate();
}

TdgUpgradeImport::~TdgUpgradeImport() = default;

std::optional<TUpgradeProduct> TdgUpgradeImport::chosenProduct() const
{
    // No selection is index -1 and gives nullopt, which checkSource turns into a message.
    const int i = ui->cbProduct->currentIndex();
    if (i < 0 || i >= int(UpgradeProducts().size()))
        return std::nullopt;
    return UpgradeProducts()[i];
}

void TdgUpgradeImport::showKind()
{
    // A new database needs a folder and an import needs an existing connection, so only the fields
    // of the checked kind are shown.
    const bool create = ui->rbCreateNew->isChecked();
    ui->lblNewDBPath->setVisible(create);
    ui->edtNewDBPath->setVisible(create);
    ui->btnBrowseDest->setVisible(create);
    ui->lblImportTo->setVisible(!create);
    ui->cbImportTo->setVisible(!create);
}

// Needs an index within UpgradeProducts(), as it is used there without a test. The path and the
// list of the product chosen before are cleared first, so that neither can be taken for the new
// product's. Without a readable list the database box stays hidden and the user enters the path.
void TdgUpgradeImport::cbProductChange(int index)
{
    ui->edtPath->clear();
    listed_.clear();
    ui->cbDatabase->clear();
    bool found = false;
    const QString folder = ListFolderOf(index);
    // Earlier versions of this program keep their list in a database of this program's format;
    // it is read from a copy, so that their own file is never opened for writing.
    if (UpgradeProducts()[index].ThisProduct &&
        db::LocalDatabaseTables(folder).contains(QStringLiteral("Connections"))) {
        try {
            const QString copy = QDir(main_.TempFolder()).filePath(QStringLiteral("Upgrade"));
            QDir().mkpath(copy);
            // QFile::copy does not overwrite, so a copy left by an earlier choice would make the
            // next one fail.
            QFile::remove(QDir(copy).filePath(db::kLocalDatabaseFile));
            if (QFile::copy(QDir(folder).filePath(db::kLocalDatabaseFile),
                            QDir(copy).filePath(db::kLocalDatabaseFile))) {
                db::Session list(QStringLiteral("sesUpgrade"));
                list.open(db::ConnectionParams::local(copy));
                const db::Result r = list.select(QStringLiteral(
                    "SELECT \"ConnectionName\", \"DataPath\" FROM \"Connections\" ORDER BY "
                    "\"ConnectionName\", \"ConnectionID\""));
                for (std::size_t i = 0; i < r.size(); ++i)
                    listed_.push_back({r.value(i, QStringLiteral("ConnectionName")).toString(),
                                       r.value(i, QStringLiteral("DataPath")).toString()});
                // Set only after the whole list has been read. A failed copy or an exception
                // leaves the box hidden, and the user can still go on by hand.
                found = true;
            }
        } catch (const std::exception& e) {
            prompt_.error(core::userMessage(e));
        }
    }
    for (const ListedDatabase& d : listed_)
        ui->cbDatabase->addItem(d.Name);
    // Adding to an empty box selects the first entry. That would show a database whose path is not
    // in the path field, and checkSource would name the new folder after it.
    ui->cbDatabase->setCurrentIndex(-1);
    ui->lblSelectDB->setVisible(found);
    ui->cbDatabase->setVisible(found);
}

void TdgUpgradeImport::cbDatabaseChange(int index)
{
    // The box was filled from listed_ in the same order, so the index serves both.
    if (index >= 0 && index < int(listed_.size()))
        ui->edtPath->setText(listed_[index].Path);
}

void TdgUpgradeImport::fillConnections()
{
    // List and box are emptied and filled together, so an index in one holds in the other. Two
    // connections of the same name are thereby still told apart.
    destinations_.clear();
    ui->cbImportTo->clear();
    const db::Result r = client_.AdministorSession().select(
        QStringLiteral("SELECT \"ConnectionName\", \"DataPath\" FROM \"Connections\" ORDER BY "
                       "\"ConnectionName\", \"ConnectionID\""));
    for (std::size_t i = 0; i < r.size(); ++i) {
        destinations_.push_back({r.value(i, QStringLiteral("ConnectionName")).toString(),
                                 r.value(i, QStringLiteral("DataPath")).toString()});
        ui->cbImportTo->addItem(destinations_.back().Name);
    }
    // Nothing is preselected, so that an import goes only into a database the user has picked;
    // checkDestination refuses -1.
    ui->cbImportTo->setCurrentIndex(-1);
}

void TdgUpgradeImport::checkSource()
{
    const std::optional<TUpgradeProduct> product = chosenProduct();
    // Without a product there is nothing the wizard knows how to do with the folder.
    if (!product)
        throw core::Error(QStringLiteral("Select the product to upgrade or import from"));
    const QString path = ui->edtPath->text().trimmed();
    if (path.isEmpty())
        throw core::Error(QStringLiteral("You have not selected a database or specified the "
                                         "path to your database folder"));
    // The two kinds of product have different database files, so each has its own test; a folder
    // of the other kind is refused like a missing one.
    if (!QDir(path).exists() ||
        (product->ThisProduct ? !TdmodUgradeDB::IsValidDatabaseFolder(path)
                              : !TdmodUgradeDB::IsTrevalleDatabaseFolder(path)))
        throw core::Error(kInvalidPath);
    // Refused here, before a destination is chosen, because importEarlierProduct calls the reader
    // without a test of its own.
    if (!product->ThisProduct && !TrevalleReader)
        throw core::Error(QStringLiteral("The tables of %1 cannot be read by this installation, so "
                                         "its customers, vendors and "
                                         "items cannot be imported")
                              .arg(product->Entry));
    const int chosen = ui->cbDatabase->currentIndex();
    // The new folder is proposed after the database picked from the list, or as NewCompany01 when
    // the path was entered by hand. This runs at every Next from the source page and replaces a
    // proposal made before.
    const QString name = chosen >= 0 && chosen < int(listed_.size())
                             ? listed_[chosen].Name
                             : QStringLiteral("NewCompany01");
    ui->edtNewDBPath->setText(QDir(main_.DataFolder()).filePath(shell::FolderNameFor(name)));
    // The product leaves only one kind of destination: its own databases are upgraded into a new
    // folder, others are imported into an existing connection. The other button is disabled so
    // that checkDestination and runUpgrade cannot disagree.
    ui->rbCreateNew->setEnabled(product->ThisProduct);
    ui->rbImportTo->setEnabled(!product->ThisProduct);
    (product->ThisProduct ? ui->rbCreateNew : ui->rbImportTo)->setChecked(true);
    if (!product->ThisProduct)
        fillConnections();
    // Needed when the checked button was the right one already, as no toggled signal comes then.
    showKind();
}

// There are two ways to say no: false means the user declined a question and needs no message, an
// exception carries a message for btnOKClick to show. True lets the page turn.
bool TdgUpgradeImport::checkDestination()
{
    if (ui->rbCreateNew->isChecked()) {
        const QString path = ui->edtNewDBPath->text().trimmed();
        if (path.isEmpty())
            throw core::Error(QStringLiteral("You must specify a destination folder"));
        if (!isPlainFullPath(path))
            throw core::Error(
                QStringLiteral("The destination folder must be a full path without \"..\""));
        // An existing folder must be empty, as the database files are copied into it and are
        // deleted from it again if the upgrade fails.
        if (QDir(path).exists()) {
            if (!shell::IsFolderEmpty(path))
                throw core::Error(QStringLiteral(
                    "Destination folder is not empty. You must specify a folder that does not "
                    "contain any files or sub folders"));
            return true;
        }
        if (!prompt_.confirm(
                QStringLiteral("Destination folder does not exists. Do you wish to create it ?")))
            return false;
        // The folder is made now, not at the upgrade. If the user goes back and returns, it is
        // found existing and empty and passes without the question.
        if (!shell::MakeDataFolder(path, main_.TerminalServerMode()))
            throw core::Error(
                QStringLiteral("Unable to create folder. Check that you specified a valid path"));
        return true;
    }
    // Reached only for an import. The index is checked here because importEarlierProduct relies on
    // it.
    const int i = ui->cbImportTo->currentIndex();
    if (i < 0 || i >= int(destinations_.size()))
        throw core::Error(
            QStringLiteral("You must select an existing database from the drop down list"));
    return prompt_.confirm(QStringLiteral(
        "Warning you are about to import data to one of your existing databases. This operation "
        "cannot be easily undone. If you have not done so, you should first backup your selected "
        "database. Do you want still want to proceed ?"));
}

void TdgUpgradeImport::btnOKClick()
{
    try {
        switch (GetActivePageIndex()) {
        case SourcePage:
            checkSource();
            break;
        case DestinationPage:
            if (!checkDestination())
                return;
            break;
        case UpgradePage:
            // False means that the failure has already been shown, so the page stays and the user
            // can try again.
            if (!runUpgrade())
                return;
            TdlgWizard::btnOKClick();
            // After a successful run there is no way back to the earlier pages, where the same
            // upgrade could be started a second time.
            btnBack->hide();
            return;
        default:
            break;
        }
    } catch (const std::exception& e) {
        prompt_.error(core::userMessage(e));
        return;
    }
    TdlgWizard::btnOKClick();
}

void TdgUpgradeImport::btnBackClick()
{
    TdlgWizard::btnBackClick();
}

bool TdgUpgradeImport::runUpgrade()
{
    // Used below without a test: the user gets to this page only after checkSource has refused a
    // missing product.
    const std::optional<TUpgradeProduct> product = chosenProduct();
    // upgradeThisProduct lets events through while it works, so an enabled button could start a
    // second run or close the wizard in the middle of this one.
    btnBack->setEnabled(false);
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
    const QString title = ui->lblUpgradeTitle->text();
    const QString text = ui->lblUpgradeText->text();
    // Runs on every way out, so the buttons work again after a failure as well.
    const auto restore = qScopeGuard([this] {
        btnBack->setEnabled(true);
        btnOK->setEnabled(true);
        btnCancel->setEnabled(true);
    });
    try {
        if (product->ThisProduct)
            upgradeThisProduct();
        else
            importEarlierProduct();
    } catch (const std::exception& e) {
        // A failed upgrade gets its first texts back, which makes the page ready for another try.
        // A failed import says so in its title.
        if (product->ThisProduct) {
            ui->lblUpgradeTitle->setText(title);
            ui->lblUpgradeText->setText(text);
        } else {
            ui->lblUpgradeTitle->setText(tr("Import Failed"));
        }
        prompt_.error(core::userMessage(e));
        return false;
    }
    ui->memNotes->setVisible(product->ThisProduct);
    if (product->ThisProduct)
        ui->memNotes->setPlainText(QStringLiteral(
            "IMPORTANT : CHANGES FROM EARLIER VERSIONS\n\n"
            "1. User permissions have not been upgraded. Click Go To | User Account | Permissions "
            "\n"
            "page and check your user Accounts and permissions again\n\n"
            "2. Stock Movement In and Stock Adjustment is now done through a \"Stock Receipt\" \n"
            "document. \"Stock Receipts\" are another document (like Invoices & quotes). It is \n"
            "available from the [Documents] button on the main tool bar"));
    return true;
}

void TdgUpgradeImport::upgradeThisProduct()
{
    ui->lblUpgradeTitle->setText(tr("Upgrading In Progress. Please Wait ..."));
    ui->lblUpgradeText->setText(
        tr("This operation can take from a few seconds to several minutes depending on the size "
           "of your source data. Please do not interupt."));
    // Paints the new texts now, since the work below holds up the event loop.
    QApplication::processEvents();
    ui::WaitCursor wait;
    if (ProgressBarShow)
        ProgressBarShow(QStringLiteral("Upgrading Now"), 100);
    // Hides the progress bar also when a step below throws. The three progress functions are
    // optional and tested one by one.
    const auto hide = qScopeGuard([this] {
        if (ProgressBarHide)
            ProgressBarHide();
    });
    if (ProgressBarInc)
        ProgressBarInc(10);
    const QString source = ui->edtPath->text().trimmed();
    // cleanPath drops doubled and trailing separators, so "/data//New/" is stored in the
    // connection as "/data/New".
    const QString destination = QDir::cleanPath(ui->edtNewDBPath->text().trimmed());
    TdmodUgradeDB::CopyDatabaseFiles(source, destination);
    // The copy is a connection of its own: nothing of the connection in use carries over.
    TDbase connection;
    connection.DataPath = destination;
    currentConnection_ = connection;
    // Takes a failed copy away. The database is closed first, as its files may be open. Only the
    // lock file and files whose names begin with the database file's name are removed, so
    // companion files with a suffix go too, while other files and the folder itself stay.
    const auto dropCopy = [&] {
        main2_.CloseDatabase();
        QDir dir(destination);
        for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden))
            if (f.startsWith(db::kLocalDatabaseFile) || f == db::kLocalLockFile)
                dir.remove(f);
    };
    bool usable = false;
    try {
        // The session is configured for the new connection before it is opened. From here on only
        // the copy is worked on; the source folder is not opened.
        main2_.ConfigureSession(connection);
        main2_.dbMainSession().open(SessionParams(connection));
        usable = main2_.CheckDatabaseVersion(false);
        if (usable) {
            // The connection is named after the company stored in the database, which can be read
            // only while the session is open. If this fails, the copy is dropped as well.
            connection.Name = main2_.dbMainSession()
                                  .selectValue(QStringLiteral("SELECT \"Name\" FROM \"Company\""))
                                  .toString()
                                  .trimmed();
        }
    } catch (...) {
        dropCopy();
        // Passed on to runUpgrade, which shows the message and restores the page.
        throw;
    }
    if (!usable) {
        // A copy that cannot be used is not offered as a connection.
        dropCopy();
        throw core::Error(QStringLiteral("The database could not be upgraded. It was not added "
                                         "to your connections"));
    }
    main2_.CloseDatabase();
    // Assigned again because the name was not yet known the first time. The connection is added
    // last, so a copy that failed on the way never gets into the list.
    currentConnection_ = connection;
    client_.AddConnection(connection);
}

void TdgUpgradeImport::importEarlierProduct()
{
    const Destination& d = destinations_.at(ui->cbImportTo->currentIndex());
    TDbase connection;
    connection.Name = d.Name;
    connection.DataPath = d.Path;
    currentConnection_ = connection;
    // Set before the database is opened, so it is closed after a refused login, missing
    // permissions or a failed import as well as after success.
    const auto close = qScopeGuard([this] { main2_.CloseDatabase(); });
    main2_.ConfigureSession(connection);
    main2_.dbMainSession().open(SessionParams(connection));
    if (!main2_.LoginUser())
        throw core::Error(QStringLiteral("You need to first open the database"));
    // The import writes to all three modules, so full permission to two of them is not enough.
    // Login and permissions are checked before any table is copied.
    for (const char* module : {"PidVendors", "PidCustomers", "PidInventory"})
        if (main2_.UserPermission(QLatin1String(module)) != dpmFull)
            throw core::Error(QStringLiteral(
                "Insufficient permissions. You need full permissions to Customers, Vendors and "
                "Inventory for this operation"));
    ui->lblUpgradeTitle->setText(tr("Upgrading. Please Wait ..."));
    ui::WaitCursor wait;
    const QString work = QDir(main_.TempFolder()).filePath(QStringLiteral("UpgradeTempDB"));
    // The work folder has a fixed name and may be left from an earlier run; mkpath also succeeds
    // when the folder exists.
    if (!QDir().mkpath(work))
        throw core::Error(QStringLiteral("Unable to create folder at %1").arg(work));
    // The foreign tables are copied first and the import is given the copy's folder, not the
    // user's own. The reader is created last and destroyed first, before the guard above closes
    // the database.
    TdmodUgradeDB::CopyTrevalleTables(ui->edtPath->text().trimmed(), work);
    const std::unique_ptr<ITrevalleReader> reader = TrevalleReader();
    upgrade_.ImportTrevalleData(*reader, work);
}
