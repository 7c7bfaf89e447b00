// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "maintenance/UfrmRestore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "company/UdmodClient.h"
#include "company/UdmodMain.h"
#include "platform/db/LocalFolder.h"
#include "platform/shell/Desktop.h"
#include "platform/shell/FileHelpers.h"
#include "platform/ui/Prompt.h"
#include "platform/zip/Archive.h"
#include "ui_UfrmRestore.h"

namespace {

// Shown both when the chosen path is no regular file and, with the extractor's own message
// appended, when the file cannot be opened as an archive.
const QString kNotAnArchive =
    QStringLiteral("The Archive or Zip file specified does not contain a valid Archive file");
const QString kNothingRestored =
    QStringLiteral("Could not Restore. Check that backup file is not write protected or try "
                   "logging in to Windows with another user account");

// With flags 0 an existing file at the new name is replaced, RENAME_NOREPLACE fails instead, and
// RENAME_EXCHANGE swaps two existing paths. On failure errno still tells the caller why.
bool renamePath(const QString& from, const QString& to, unsigned flags)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                       QFile::encodeName(to).constData(), flags) == 0;
}

// Moves every entry of from into to, replacing files of the same name; folders of the same
// name are merged.
bool moveInto(const QString& from, const QString& to)
{
    const QDir source(from);
    const QDir target(to);
    // Hidden and System bring in dot files and special entries. An entry missed here would stay in
    // the staging folder and be deleted with it.
    for (const QFileInfo& e : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                   QDir::NoDotAndDotDot)) {
        const QString there = target.filePath(e.fileName());
        const QFileInfo other(there);
        // Only a real folder in the target is merged into. A link to a folder is not followed, so
        // restored files cannot land outside the target.
        if (e.isDir() && other.isDir() && !other.isSymLink()) {
            if (!moveInto(e.filePath(), there))
                return false;
            continue;
        }
        // A file never takes the place of a folder; the move stops here.
        if (other.isDir() && !other.isSymLink())
            return false;
        if (!renamePath(e.filePath(), there, 0))
            return false;
    }
    return true;
}

} // namespace

TfrmRestore::TfrmRestore(TdmodClient& client, TdModMain& main, ui::Prompt& prompt, QWidget* parent)
    : TdlgMaintenance(prompt, parent)
    , ui(std::make_unique<Ui::TfrmRestore>())
    , client_(client)
    , main_(main)
{
    setObjectName(QStringLiteral("frmRestore"));
    setWindowTitle(tr("Restore Archive"));
    HelpContext = 44;
    ui->setupUi(Panel1);
    MessageLine = ui->lblMessage;
    btnOK->setText(tr("&Start Restore"));
    btnOK->setIcon(QIcon::fromTheme(QStringLiteral("document-revert")));
    OpenFileDialog = [this](const QString& proposed) {
        return QFileDialog::getOpenFileName(this, tr("Restore Archive"), proposed,
                                            tr("Zip Archieve Files (*.zip)"));
    };
    // FormCreate
    restoreBase_ = main_.RestoredFolder();
    // Connected before Execute fills the field, so a preset, a typed path and a chosen file all
    // pass through the same handler.
    connect(ui->edtSource, &QLineEdit::textChanged, this, [this] { edtSourceChange(); });
    connect(ui->Button1, &QToolButton::clicked, this, [this] { Button1Click(); });
    connect(ui->Button2, &QToolButton::clicked, this, [this] { Button2Click(); });
}

// Defined here because the header only forward-declares Ui::TfrmRestore, and unique_ptr needs the
// complete type to delete it.
TfrmRestore::~TfrmRestore() = default;

bool TfrmRestore::Execute(TdmodClient& client, TdModMain& main, ui::Prompt& prompt, QWidget* parent)
{
    TfrmRestore window(client, main, prompt, parent);
    window.RestoreSucceeded = false;
    // A folder, not an archive, so no target is proposed yet; it gives the "..." dialog its
    // starting place.
    window.ui->edtSource->setText(QDir::toNativeSeparators(main.BackupsFolder(false)));
    window.exec();
    return window.RestoreSucceeded;
}

QString TfrmRestore::ArchiveBaseName(const QString& archive)
{
    QString name = QFileInfo(QDir::fromNativeSeparators(archive)).fileName();
    // Only a dot in fourth place from the end counts as the start of an extension: "Acme.Ltd.zip"
    // becomes "Acme.Ltd" and then "AcmeLtd", while "data.7z" keeps its ending and becomes
    // "data7z".
    if (name.size() >= 4 && name.at(name.size() - 4) == QLatin1Char('.'))
        name.chop(4);
    return name.remove(QLatin1Char('.'));
}

QString TfrmRestore::ProposeTargetFolder(const QString& restoreBase, const QString& archive)
{
    const QDir base(restoreBase);
    const QString name = shell::FolderNameFor(ArchiveBaseName(archive));
    QString candidate = base.filePath(name);
    // If Acme and Acme1 hold databases, the result is Acme2. The hundredth candidate is returned
    // without being checked; the overwrite question in restore() covers the case that it is taken.
    for (int i = 1; i <= 100 && db::FolderHasDatabase(candidate); ++i)
        candidate = base.filePath(name + QString::number(i));
    return candidate;
}

void TfrmRestore::edtSourceChange()
{
    const QString archive = QDir::fromNativeSeparators(ui->edtSource->text().trimmed());
    // While a path is being typed it mostly names no file, and the target stays as it is. Once it
    // does, the proposal replaces whatever stood in the target field.
    if (QFileInfo(archive).isFile())
        ui->edtTarget->setText(
            QDir::toNativeSeparators(ProposeTargetFolder(restoreBase_, archive)));
}

void TfrmRestore::Button2Click()
{
    const QString chosen = OpenFileDialog(QDir::fromNativeSeparators(ui->edtSource->text()));
    // Setting the text fires edtSourceChange, which proposes the matching target. A cancelled
    // dialog leaves both fields alone.
    if (!chosen.isEmpty())
        ui->edtSource->setText(QDir::toNativeSeparators(chosen));
}

void TfrmRestore::Button1Click()
{
    const QString typed = QDir::fromNativeSeparators(ui->edtTarget->text().trimmed());
    // The dialog starts in the typed folder if it exists, otherwise in the restore base, and path
    // then carries the choice back.
    QString path = QFileInfo(typed).isDir() ? typed : restoreBase_;
    if (shell::SelectFolderDialog(path))
        ui->edtTarget->setText(QDir::toNativeSeparators(path));
}

void TfrmRestore::btnOKClick()
{
    btnStartRestoreClick();
}

void TfrmRestore::btnStartRestoreClick()
{
    if (Working())
        return;
    const QString archive = QDir::fromNativeSeparators(ui->edtSource->text().trimmed());
    const QString typed = QDir::fromNativeSeparators(ui->edtTarget->text().trimmed());
    if (!QFileInfo(archive).isFile()) {
        prompt_.warning(kNotAnArchive);
        return;
    }
    if (typed.isEmpty()) {
        prompt_.information(tr("Enter the Data Path to restore into"));
        return;
    }
    // restore() derives the parent and the staging name from this path, so it must be absolute and
    // without a trailing slash: "/data/Acme/" becomes "/data/Acme", whose file name is "Acme"
    // rather than empty.
    restore(archive, QDir::cleanPath(QFileInfo(typed).absoluteFilePath()));
}

// Runs in the order check, confirm, lock, extract into staging, verify, move into place, register.
// Failures up to the verification leave the target's files untouched, and the window stays open
// for another try.
void TfrmRestore::restore(const QString& archive, const QString& target)
{
    const auto fail = [this](const QString& text) {
        ui->Gauge1->setValue(0);
        ShowFailure(text);
    };
    std::unique_ptr<archive::Extractor> zip;
    try {
        zip = std::make_unique<archive::Extractor>(archive);
    } catch (const archive::Error& e) {
        // The two cases are told apart by the wording of the extractor's message, so this prefix
        // must stay in step with the text thrown there.
        const bool unsafe = e.message().startsWith(QLatin1String("The archive entry"));
        fail(unsafe ? tr("The archive cannot be restored. %1").arg(e.message())
                    : kNotAnArchive + QStringLiteral("\n\n") + e.message());
        return;
    }
    if (zip->entryCount() == 0) {
        fail(kNothingRestored);
        return;
    }
    const QFileInfo info(target);
    if (info.exists() && !info.isDir()) {
        fail(tr("%1 is a file. Choose a folder to restore into")
                 .arg(QDir::toNativeSeparators(target)));
        return;
    }
    // A database that some session has open is never replaced under it: the exclusive hold
    // keeps every session out until the restore is done.
    std::unique_ptr<db::FolderLock> hold;
    // Decided once, before extraction; it governs the question, the lock and later the whole swap.
    const bool replacing = db::FolderHasDatabase(target);
    if (replacing) {
        if (!prompt_.confirm(QStringLiteral("The specified \"Restore To Path\" already contains a "
                                            "database. Do you wish to overwrite this database ?")))
            return;
        hold = db::FolderLock::tryTake(target, db::FolderLock::Mode::Exclusive);
        if (!hold) {
            fail(tr("The database in %1 is open in this program or on another computer. Close it "
                    "everywhere, then restore again")
                     .arg(QDir::toNativeSeparators(target)));
            return;
        }
    }
    if (!info.exists() && !shell::MakeDataFolder(target, main_.TerminalServerMode())) {
        fail(QStringLiteral("Unable to create folder at ") + QDir::toNativeSeparators(target));
        return;
    }
    // A fresh folder beside the target, so that it takes the target's place in one step.
    QByteArray pattern = QFile::encodeName(
        QDir(info.absolutePath())
            .filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".restore-XXXXXX")));
    // mkdtemp writes the unique name into pattern itself, so for "/data/Acme" it becomes
    // "/data/.Acme.restore-" plus six characters. Lying in the same parent lets a rename put it in
    // place without copying.
    if (!::mkdtemp(pattern.data())) {
        fail(QStringLiteral("Unable to create folder at ") + QDir::toNativeSeparators(target));
        return;
    }
    const QString staging = QFile::decodeName(pattern);
    // Runs on every way out. After a failure it deletes the extracted files; after an exchange the
    // same path holds the old database, and that is what goes.
    const auto cleanup = qScopeGuard([&] { QDir(staging).removeRecursively(); });
    struct stat st {};
    // mkdtemp creates the folder for its owner only, which would shut out a group sharing the
    // data. The group is set before the mode because chown may clear the set-group-ID bit, which
    // the mask 07777 carries over, as in 02770.
    if (::stat(QFile::encodeName(target).constData(), &st) == 0) {
        // The restored folder keeps the access of the one it replaces.
        if (::chown(pattern.constData(), static_cast<uid_t>(-1), st.st_gid) != 0) {
            // Not this account's group to give: the folder stays its own.
        }
        ::chmod(pattern.constData(), st.st_mode & 07777);
    }

    TRun run(*this);
    ui->Gauge1->setValue(1);
    ui->lblMessage->setText(tr("Restore In Progress"));
    try {
        // The entry index counts from 0, so entry 0 of 12 reads "1 of 12". The result of Step()
        // goes back to the extractor, and a cancel arrives below as archive::Cancelled.
        zip->extractTo(staging, [&](int entry, int entries, int, int percent) {
            ui->Gauge1->setValue(std::max(1, percent));
            ui->lblMessage->setText(tr("Restore In Progress: %1 (%2 of %3)")
                                        .arg(zip->entryName(entry))
                                        .arg(entry + 1)
                                        .arg(entries));
            return Step();
        });
        // Checked while the files are still in staging, so an archive without a Company table is
        // turned down before the target is touched.
        const QStringList tables = db::InspectDatabase(staging);
        if (!tables.contains(QStringLiteral("Company"), Qt::CaseInsensitive))
            throw core::Error(tr("The archive holds no company database"));
    } catch (const archive::Cancelled&) {
        ui->Gauge1->setValue(0);
        ui->lblMessage->setText(tr("Restore cancelled. Nothing was changed"));
        return;
    } catch (const std::exception& e) {
        fail(tr("Could not Restore. %1\n\nNothing was changed.").arg(core::userMessage(e)));
        return;
    }

    // Into place: an empty folder or a database is swapped whole, so no file of the old
    // database stays beside the restored one; other files of a folder without a database stay.
    const bool swapWhole = replacing || shell::IsFolderEmpty(target);
    bool moved = false;
    if (swapWhole) {
        // Both folders change places in one step, so there is no moment at which the target is
        // missing.
        moved = renamePath(staging, target, RENAME_EXCHANGE);
        if (!moved && errno == EINVAL) { // a file system that cannot swap
            const QString old = staging + QStringLiteral(".old");
            // The fallback takes two renames: the target steps aside as staging plus ".old", then
            // staging takes its name. If the second fails, the old folder is moved back, and it is
            // deleted only after both succeed.
            moved = renamePath(target, old, RENAME_NOREPLACE);
            if (moved && !renamePath(staging, target, RENAME_NOREPLACE)) {
                renamePath(old, target, RENAME_NOREPLACE);
                moved = false;
            }
            if (moved)
                QDir(old).removeRecursively();
        }
    } else {
        moved = moveInto(staging, target);
    }
    if (!moved) {
        fail(tr("Could not Restore. The restored files cannot be moved into %1")
                 .arg(QDir::toNativeSeparators(target)));
        return;
    }
    // The hold has lasted through the swap and ends before registration; earlier returns release
    // it through the unique_ptr.
    hold.reset();
    // Registered first, then told: the connection exists when the user hears the restore is done.
    try {
        client_.RegisterRestoredDatabase(target);
    } catch (const std::exception& e) {
        // The restored files stay in the target here, but RestoreSucceeded remains false, so
        // Execute reports no success.
        fail(tr("The database was restored into %1 but could not be added to the connections. "
                "%2")
                 .arg(QDir::toNativeSeparators(target), core::userMessage(e)));
        return;
    }
    ui->Gauge1->setValue(100);
    ui->lblMessage->setText(QStringLiteral("Restore Complete"));
    // Set before accept() because Execute returns this flag, not the dialog's result.
    RestoreSucceeded = true;
    accept();
}
