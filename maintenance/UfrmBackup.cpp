// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "maintenance/UfrmBackup.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryFile>

#include "company/UdmodClient.h"
#include "company/UdmodMain.h"
#include "platform/db/Datasets.h"
#include "platform/db/LocalFolder.h"
#include "platform/db/Session.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/shell/FileHelpers.h"
#include "platform/ui/Prompt.h"
#include "platform/zip/Archive.h"
#include "ui_UfrmBackup.h"

namespace {

const QString kSection = QStringLiteral("Options");
// The setting is read with a default of true and written back by FormClose, so the box starts
// checked until a user clears it.
const QString kAppendDateTime = QStringLiteral("BackupAppendDateTime");
// The deflate level of the zip command's default.
constexpr int kLevel = 6;

// The engine's companions of the database file: the snapshot holds what they hold.
bool isEngineFile(const QString& name)
{
    // The database file itself is not named here. It must stay in the list, because backup() looks
    // for its entry there to put the snapshot in the place of the live file.
    return name == db::kLocalLockFile || name == db::kLocalDatabaseFile + QLatin1String("-wal") ||
           name == db::kLocalDatabaseFile + QLatin1String("-shm") ||
           name == db::kLocalDatabaseFile + QLatin1String("-journal") ||
           name == db::kLocalDatabaseFile + QLatin1String(".repair") ||
           name == db::kLocalDatabaseFile + QLatin1String("-wal.repair");
}

// The closing slash lets a file name be appended directly and makes a prefix test stop at a whole
// folder name: "/data/acme2/" does not start with "/data/acme/", while "/data/acme2" does start
// with "/data/acme".
QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

// Walks the folder and its subfolders and gives each file a name relative to dataPath, which
// becomes its name in the archive. A file that cannot be opened goes into Unreadable instead of
// being dropped, so that the caller can refuse an incomplete backup.
TBackupFileList BackupFileList(const QString& dataPath)
{
    TBackupFileList out;
    const QDir root(dataPath);
    // Hidden entries and links are not followed: a link could lead outside the folder.
    QDirIterator it(dataPath, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // The System filter also lets broken links and, on Unix, pipes and sockets through, so
        // whatever is not a regular file is dropped here. Folders are dropped too: a folder with
        // no files in it leaves no trace in the archive.
        if (info.isDir() || info.isSymLink() || !info.isFile())
            continue;
        const QString name = root.relativeFilePath(info.filePath());
        // Only the first part of the relative path is tested for a dot. The engine's files are
        // left out at the top level alone: a copy of a database in a subfolder keeps its "-wal"
        // file, because backup() takes a snapshot of the top-level database only.
        if (name.split(QLatin1Char('/')).first().startsWith(QLatin1Char('.')) ||
            (!name.contains(QLatin1Char('/')) && isEngineFile(name)))
            continue;
        // Opening is the test of whether the file can be read. The handle closes at the end of
        // each pass, so nothing stays open while the archive is written later.
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly))
            out.Unreadable << QDir::toNativeSeparators(info.filePath());
        else
            out.Files << TBackupFile{name, info.filePath()};
    }
    // The disk gives the files in no fixed order; sorting makes the order of the archive and of
    // the progress messages repeatable.
    std::sort(out.Files.begin(), out.Files.end(),
              [](const TBackupFile& a, const TBackupFile& b) { return a.Name < b.Name; });
    return out;
}

TfrmBackup::TfrmBackup(TdmodClient& client, TdModMain& main, ui::Prompt& prompt, QWidget* parent)
    : TdlgMaintenance(prompt, parent)
    , ui(std::make_unique<Ui::TfrmBackup>())
    , client_(client)
    , main_(main)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(tr("Backup/ Archive"));
    HelpContext = 43;
    // The controls are built inside the base window's panel. MessageLine can be set only after
    // this, as the label does not exist before.
    ui->setupUi(Panel1);
    MessageLine = ui->lblMessage;
    btnOK->setText(tr("&Start Backup"));
    btnOK->setIcon(QIcon::fromTheme(QStringLiteral("document-save")));
    SaveFileDialog = [this](const QString& proposed) {
        // Replacing an existing backup is asked once, when the backup starts.
        return QFileDialog::getSaveFileName(this, tr("Backup/ Archive"), proposed,
                                            tr("Zip Archieve Files (*.zip)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    // FormCreate
    client_.OpenTableWithRepair(client_.tConnections());
    // The connections table has to be open by now, because fillSources ends in cboxSourceChange,
    // which moves that table to the chosen row.
    fillSources();
    connect(ui->cboxSource, &QComboBox::activated, this, [this] {
        cboxSourceChange();
        ProposeTargetFile();
    });
    connect(ui->chkAppendDateTime, &QCheckBox::toggled, this, [this] { ProposeTargetFile(); });
    connect(ui->Button2, &QToolButton::clicked, this, [this] { Button2Click(); });
    ui->chkAppendDateTime->setChecked(
        main_.RegSettings().readBool(kSection, kAppendDateTime, true));
}

// Defined here and not in the header because the unique_ptr needs the complete Ui::TfrmBackup type
// to delete it.
TfrmBackup::~TfrmBackup() = default;

void TfrmBackup::Execute(TdmodClient& client, TdModMain& main, ui::Prompt& prompt, QWidget* parent,
                         const QString& tempFolder)
{
    TfrmBackup window(client, main, prompt, parent);
    window.SnapshotFolder = tempFolder;
    db::Table& t = client.tConnections();
    if (!t.isEmpty()) {
        const int at = window.ui->cboxSource->findData(t.value(QStringLiteral("ConnectionID")));
        if (at >= 0)
            window.ui->cboxSource->setCurrentIndex(at);
    }
    // QComboBox emits activated only when the user picks an entry, not on setCurrentIndex, so the
    // path and the proposed target have to be filled in by hand before the window opens.
    window.cboxSourceChange();
    window.ProposeTargetFile();
    window.exec();
}

// Lists the connections of type 0 by name, with the ID settling the order of equal names. Each
// entry carries its ConnectionID as data, and that ID, not the name, is what the other methods
// look up.
void TfrmBackup::fillSources()
{
    // Only connections with a folder: an empty path would back up whatever lies at the root.
    const auto rows = client_.AdministorSession().select(
        QStringLiteral("SELECT \"ConnectionID\", \"ConnectionName\", \"DataPath\" FROM "
                       "\"Connections\" WHERE \"ConnectionType\" = 0 ORDER BY \"ConnectionName\", "
                       "\"ConnectionID\""));
    ui->cboxSource->clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString path = rows.value(i, QStringLiteral("DataPath")).toString().trimmed();
        if (path.isEmpty())
            continue;
        ui->cboxSource->addItem(rows.value(i, QStringLiteral("ConnectionName")).toString(),
                                rows.value(i, QStringLiteral("ConnectionID")));
        // The folder is kept in the tooltip role, where it serves twice: the user sees it over the
        // entry, and cboxSourceChange reads it back as the source path.
        ui->cboxSource->setItemData(ui->cboxSource->count() - 1, path, Qt::ToolTipRole);
    }
    btnOK->setEnabled(ui->cboxSource->count() > 0);
    if (ui->cboxSource->count() == 0)
        ui->lblMessage->setText(
            tr("There is no database in a local folder to back up. A database on a server is "
               "backed up on the server."));
    cboxSourceChange();
}

void TfrmBackup::cboxSourceChange()
{
    const int i = ui->cboxSource->currentIndex();
    ui->edtSourcePath->setText(
        i < 0 ? QString()
              : QDir::toNativeSeparators(ui->cboxSource->itemData(i, Qt::ToolTipRole).toString()));
    // Connections follows the choice, as the window's source list stands on it.
    if (i >= 0)
        client_.tConnections().locate({QStringLiteral("ConnectionID")},
                                      {ui->cboxSource->itemData(i)});
}

// Gives the folder that the last complete backup of this connection stored in BackupPath. Without
// a row, or with a blank value, it falls back to the general backups folder. Both the query and
// BackupsFolder may throw, which ProposeTargetFile catches.
QString TfrmBackup::TargetFolder() const
{
    QString folder;
    if (ui->cboxSource->currentIndex() >= 0) {
        const auto rows = client_.AdministorSession().select(
            QStringLiteral("SELECT \"BackupPath\" FROM \"Connections\" WHERE \"ConnectionID\" = ?"),
            {ui->cboxSource->currentData()});
        if (rows.size() == 1)
            folder = rows.value(0, QStringLiteral("BackupPath")).toString().trimmed();
    }
    if (folder.isEmpty())
        folder = main_.BackupsFolder(false);
    return withSlash(folder);
}

// Year first and a 24-hour clock make the files of one connection sort by age. The suffix stops at
// minutes: 9:05 gives "_0905", so a second backup in the same minute gets the same name and leads
// to the overwrite question.
QString TfrmBackup::DateTimeSuffix(const QDateTime& at)
{
    return at.toString(QStringLiteral("_yyyy-MM-dd_HHmm"));
}

QString TfrmBackup::TargetFileName(const QString& connectionName, bool appendDateTime,
                                   const QDateTime& at)
{
    // remove() changes the string in place, so it works on a copy. "A.B. Trading" reaches
    // MakeSafeFileName as "AB Trading".
    QString name = shell::MakeSafeFileName(QString(connectionName).remove(QLatin1Char('.')));
    if (appendDateTime)
        name += DateTimeSuffix(at);
    return name + QStringLiteral(".zip");
}

// Tells which files go into the archive without deflating: formats such as zip or gz are already
// compressed, and a second pass costs time for little gain. Only the last extension counts, in any
// case: "x.tar.gz" is looked up as "gz" and "DATA.ZIP" as "zip". A name without a dot is deflated.
bool TfrmBackup::IsStoredExtension(const QString& fileName)
{
    static const QStringList stored = {
        QStringLiteral("ace"), QStringLiteral("arc"), QStringLiteral("arj"), QStringLiteral("bh"),
        QStringLiteral("bz"),  QStringLiteral("bz2"), QStringLiteral("cab"), QStringLiteral("enc"),
        QStringLiteral("gz"),  QStringLiteral("ha"),  QStringLiteral("jar"), QStringLiteral("lha"),
        QStringLiteral("lzh"), QStringLiteral("mbf"), QStringLiteral("mim"), QStringLiteral("pak"),
        QStringLiteral("pk3"), QStringLiteral("pk_"), QStringLiteral("rar"), QStringLiteral("sqx"),
        QStringLiteral("tar"), QStringLiteral("tbz"), QStringLiteral("tgz"), QStringLiteral("uue"),
        QStringLiteral("uu"),  QStringLiteral("war"), QStringLiteral("xxe"), QStringLiteral("z"),
        QStringLiteral("zap"), QStringLiteral("zip"), QStringLiteral("zoo"), QStringLiteral("ztv")};
    const QString base = QFileInfo(fileName).fileName();
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && stored.contains(base.mid(dot + 1).toLower());
}

// Overwrites whatever stands in the target box, including a path the user typed, each time the
// source or the date option changes. With no source chosen the box is left as it is.
void TfrmBackup::ProposeTargetFile()
{
    if (ui->cboxSource->currentIndex() < 0)
        return;
    try {
        ui->edtTarget->setText(QDir::toNativeSeparators(
            TargetFolder() + TargetFileName(ui->cboxSource->currentText(),
                                            ui->chkAppendDateTime->isChecked(), Now())));
    } catch (const std::exception&) {
        // The backups folder could not be made; the user was told and types a target.
    }
}

void TfrmBackup::Button2Click()
{
    const QString chosen = SaveFileDialog(QDir::fromNativeSeparators(ui->edtTarget->text()));
    if (chosen.isEmpty())
        return;
    // The extension is added only when there is none: "Acme" becomes "Acme.zip", while "Acme.bak"
    // stays as chosen.
    ui->edtTarget->setText(QDir::toNativeSeparators(
        QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".zip") : chosen));
}

void TfrmBackup::showEvent(QShowEvent* event)
{
    TdlgMaintenance::showEvent(event);
    // A window can get more than one show event, for example when it is hidden and shown again.
    // The flag keeps FormShow to the first, so a later one does not reset the user's choice.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmBackup::FormShow()
{
    // Without the blocker a change of the box would run ProposeTargetFile and replace the target
    // already shown.
    const QSignalBlocker quiet(ui->chkAppendDateTime);
    ui->chkAppendDateTime->setChecked(
        main_.RegSettings().readBool(kSection, kAppendDateTime, true));
}

// QDialog's accept and reject both end here, so the date option is saved however the window is
// left, even when no backup was made.
void TfrmBackup::done(int result)
{
    FormClose();
    TdlgMaintenance::done(result);
}

void TfrmBackup::FormClose()
{
    main_.RegSettings().writeBool(kSection, kAppendDateTime, ui->chkAppendDateTime->isChecked());
}

void TfrmBackup::btnOKClick()
{
    btnStartBackupClick();
}

// Shows the progress of one file at a time, so the gauge starts again with each entry. Entries
// count from 0: entry 0 of 12 reads "1 of 12". The bound check guards the index into files, and
// the result of Step() tells the writer whether to go on.
bool TfrmBackup::ZipProgress(int entry, int entries, int entryPercent,
                             const QList<TBackupFile>& files)
{
    ui->Gauge1->setValue(entryPercent);
    if (entry < files.size())
        ui->lblMessage->setText(tr("Backup In Progress: %1 (%2 of %3)")
                                    .arg(QDir::toNativeSeparators(files[entry].Name))
                                    .arg(entry + 1)
                                    .arg(entries));
    return Step();
}

// Checks the user's input before anything is written to disk; backup() does the work.
void TfrmBackup::btnStartBackupClick()
{
    if (Working())
        return;
    if (ui->cboxSource->currentIndex() < 0) {
        prompt_.information(tr("Choose the database to back up"));
        return;
    }
    const QString source = QDir::fromNativeSeparators(ui->edtSourcePath->text());
    QString target = QDir::fromNativeSeparators(ui->edtTarget->text().trimmed());
    if (target.isEmpty()) {
        prompt_.information(tr("Enter the path and name of the backup file"));
        return;
    }
    target = QFileInfo(target).absoluteFilePath();
    // This has to come before the canonicalFilePath call below, which gives an empty string for a
    // path that does not exist.
    if (!QFileInfo(source).isDir()) {
        prompt_.warning(
            tr("The database folder %1 does not exist").arg(QDir::toNativeSeparators(source)));
        return;
    }
    const QString sourceRoot = withSlash(QFileInfo(source).canonicalFilePath());
    const QString targetFolder = QFileInfo(target).absolutePath();
    if (withSlash(targetFolder).startsWith(sourceRoot)) {
        prompt_.warning(tr("The backup cannot be written into the folder it backs up. Choose "
                           "another folder"));
        return;
    }
    backup(source, target);
}

// Gathers the files, takes a snapshot of the database if there is one, writes everything to a
// ".part" file, reads that back, and only then puts it in the place of the target. A failure or a
// cancel on the way leaves through the cleanup guard, with the target not yet touched.
void TfrmBackup::backup(const QString& source, const QString& target)
{
    const QString targetFolder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(targetFolder)) {
        prompt_.warning(QStringLiteral("Unable to create folder at %1")
                            .arg(QDir::toNativeSeparators(targetFolder)));
        return;
    }
    // The earlier backup stays until the new one is complete and read back.
    if (QFileInfo::exists(target) &&
        !prompt_.confirm(
            QStringLiteral("A backup up by this name already exist. Ovewrite the backup ?")))
        return;

    TRun run(*this);
    ui->lblMessage->setText(QStringLiteral("Backup In Progress"));
    ui->Gauge1->setValue(1);
    // The part lies beside the target, so the final replacement stays within one folder and needs
    // no copy between drives.
    const QString part = target + QStringLiteral(".part");
    QString snapshot;
    bool complete = false;
    // Runs on every way out, after the catch blocks have set their message. The snapshot is always
    // removed; the part and the gauge are reset only when the backup did not complete.
    const auto cleanup = qScopeGuard([&] {
        if (!snapshot.isEmpty())
            QFile::remove(snapshot);
        if (!complete) {
            QFile::remove(part);
            ui->Gauge1->setValue(0);
        }
    });
    try {
        TBackupFileList list = BackupFileList(source);
        // One unreadable file stops the whole backup, so that an archive with gaps never replaces
        // a full one.
        if (!list.Unreadable.isEmpty()) {
            ShowFailure(tr("Could not Backup. These files cannot be read:\n%1")
                            .arg(list.Unreadable.join(QLatin1Char('\n'))));
            return;
        }
        if (db::FolderHasDatabase(source)) {
            // The database as one consistent state, in this user's own temporary folder.
            QTemporaryFile file(
                QDir(main_.TempFolder()).filePath(QStringLiteral("backup-XXXXXX.db")));
            if (!file.open())
                throw core::Error(tr("Cannot make a file in the temporary folder %1")
                                      .arg(QDir::toNativeSeparators(main_.TempFolder())));
            // The temporary file serves to reserve a unique name. With automatic removal left on,
            // it would be deleted at the end of this block, before the archive writer reads it;
            // from here the cleanup guard owns it through snapshot.
            file.setAutoRemove(false);
            snapshot = file.fileName();
            file.close();
            ui->lblMessage->setText(tr("Backup In Progress: %1").arg(db::kLocalDatabaseFile));
            const bool copied = db::SnapshotDatabase(source, snapshot, [this](int percent) {
                ui->Gauge1->setValue(percent);
                return Step();
            });
            if (!copied)
                throw archive::Cancelled();
            // The snapshot goes into the archive in the place of the live file.
            for (TBackupFile& file : list.Files)
                if (file.Name == db::kLocalDatabaseFile)
                    file.Source = snapshot;
        }
        if (list.Files.isEmpty()) {
            ShowFailure(
                QStringLiteral("Could not Backup. Check that disk is not write protected or full"));
            return;
        }
        // A part left by a backup that was killed goes now.
        QFile::remove(part);
        for (const QString& stale :
             QDir(targetFolder)
                 .entryList({QFileInfo(part).fileName() + QStringLiteral(".*")},
                            QDir::Files | QDir::Hidden))
            QFile::remove(QDir(targetFolder).filePath(stale));
        {
            // The inner block ends the writer's life before verify opens the same file.
            archive::Writer writer(part, kLevel);
            for (const TBackupFile& f : std::as_const(list.Files))
                writer.addFile(f.Name, f.Source,
                               IsStoredExtension(f.Name) ? archive::Method::Store
                                                         : archive::Method::Deflate);
            writer.close([&](int entry, int entries, int entryPercent, int) {
                return ZipProgress(entry, entries, entryPercent, list.Files);
            });
        }
        ui->lblMessage->setText(tr("Checking the backup"));
        const QList<archive::EntryInfo> written =
            archive::verify(part, [this](int, int, int, int percent) {
                ui->Gauge1->setValue(percent);
                return Step();
            });
        // A readable archive may still be short: with 42 files listed and 41 read back, this
        // throws, the part is deleted and the target is not replaced.
        if (written.size() != list.Files.size())
            throw archive::Error(tr("The backup holds %1 files instead of %2")
                                     .arg(written.size())
                                     .arg(list.Files.size()));
        try {
            archive::replaceFile(part, target);
        } catch (const archive::Error& e) {
            // A failed replacement gets its own message, as the archive itself was good. The
            // return leaves complete false, so the part is deleted.
            ShowFailure(QStringLiteral("Could not copy. Check that target location is not write "
                                       "protected or full") +
                        QStringLiteral("\n\n") + e.message());
            return;
        }
        // From here on the guard removes only the snapshot and leaves the gauge at 100.
        complete = true;
        ui->Gauge1->setValue(100);
        // The next backup of this connection proposes the same folder.
        db::Table& t = client_.tConnections();
        // The table is moved to the chosen connection before the edit, so that the folder is not
        // written to another row. TargetFolder reads this value the next time.
        if (t.locate({QStringLiteral("ConnectionID")}, {ui->cboxSource->currentData()})) {
            t.edit();
            t.setValue(QStringLiteral("BackupPath"), withSlash(targetFolder));
            t.post();
        }
        const QString done =
            QStringLiteral("Backup Complete. Files Backed Up : %1").arg(written.size());
        ui->lblMessage->setText(done);
        prompt_.information(done);
    } catch (const archive::Cancelled&) {
        // Caught ahead of the general handler, so that a cancel chosen by the user is not reported
        // through ShowFailure.
        ui->lblMessage->setText(tr("Backup cancelled. The earlier backup, if any, is unchanged"));
    } catch (const std::exception& e) {
        ShowFailure(QStringLiteral("Could not Backup. %1").arg(core::userMessage(e)));
    }
}
