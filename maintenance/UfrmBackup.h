// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Backup/ Archive": writes every file of a local connection's data folder into a zip archive.
// The database goes in as one consistent state; the archive is written beside its target, read
// back and only then put in the place of an earlier backup.
#pragma once

#include <functional>
#include <memory>

#include <QDateTime>
#include <QStringList>

#include "maintenance/UdlgMaintenance.h"

class TdmodClient;
class TdModMain;
namespace Ui {
class TfrmBackup;
}

// One file of a backup: its name in the archive and the file that is read for it.
struct TBackupFile {
    QString Name;
    QString Source;
};

// The files of a data folder that a backup takes, subfolders too; hidden files, links and
// special files are left out, and so are the engine's own companions of the database (its log
// and lock files), whose content the snapshot of the database holds.
struct TBackupFileList {
    QList<TBackupFile> Files;
    QStringList Unreadable; // files that cannot be read
};
TBackupFileList BackupFileList(const QString& dataPath);

class TfrmBackup : public TdlgMaintenance {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmBackup)

public:
    TfrmBackup(TdmodClient& client, TdModMain& main, ui::Prompt& prompt, QWidget* parent = nullptr);
    ~TfrmBackup() override;

    // The window, shown modally with the connection on which Connections stands preselected.
    // tempFolder: where the snapshot of the database is made (the program's temporary folder
    // when empty).
    static void Execute(TdmodClient& client, TdModMain& main, ui::Prompt& prompt,
                        QWidget* parent = nullptr, const QString& tempFolder = {});

    // Folder, name and suffix of the proposed archive of the chosen connection.
    void ProposeTargetFile();
    QString TargetFolder() const;
    static QString DateTimeSuffix(const QDateTime& at);
    static QString TargetFileName(const QString& connectionName, bool appendDateTime,
                                  const QDateTime& at);
    // Files with these extensions are compressed already: they are stored as they are.
    static bool IsStoredExtension(const QString& fileName);

    void btnOKClick() override; // "Start Backup"
    void btnStartBackupClick();
    // The save dialog of "..."; replaced by tests. Empty when cancelled.
    std::function<QString(const QString& proposed)> SaveFileDialog;
    // The time the proposed names carry; replaced by tests.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // The folder of the database's snapshot; the program's temporary folder when empty. The
    // temporary folder of the running program is cleaned when a killed run left a snapshot.
    QString SnapshotFolder;

    std::unique_ptr<Ui::TfrmBackup> ui;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormShow();
    void FormClose();
    void fillSources();
    void cboxSourceChange();
    void Button2Click();
    bool ZipProgress(int entry, int entries, int entryPercent, const QList<TBackupFile>& files);
    void backup(const QString& source, const QString& target);

    TdmodClient& client_;
    TdModMain& main_;
    bool shown_ = false;
};
