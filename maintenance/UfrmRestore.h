// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Restore Archive": extracts a backup archive into a data folder and registers it as a local
// connection. The archive is extracted into a new folder beside the target first and takes the
// target's place only when every entry was written; a database some session has open is never
// replaced.
#pragma once

#include <functional>
#include <memory>

#include "maintenance/UdlgMaintenance.h"

class TdmodClient;
class TdModMain;
namespace Ui {
class TfrmRestore;
}

class TfrmRestore : public TdlgMaintenance {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmRestore)

public:
    TfrmRestore(TdmodClient& client, TdModMain& main, ui::Prompt& prompt,
                QWidget* parent = nullptr);
    ~TfrmRestore() override;

    // The window, shown modally; true when a database was restored and registered.
    static bool Execute(TdmodClient& client, TdModMain& main, ui::Prompt& prompt,
                        QWidget* parent = nullptr);

    // The archive's name without its three-letter extension and without dots.
    static QString ArchiveBaseName(const QString& archive);
    // restoreBase + base name, or with 1 to 100 appended while that folder holds a database.
    static QString ProposeTargetFolder(const QString& restoreBase, const QString& archive);
    QString RestoreBase() const { return restoreBase_; }

    void btnOKClick() override; // "Start Restore"
    void btnStartRestoreClick();
    bool RestoreSucceeded = false;

    // The file dialog of the archive's "..."; replaced by tests. Empty when cancelled.
    std::function<QString(const QString& proposed)> OpenFileDialog;

    std::unique_ptr<Ui::TfrmRestore> ui;

private:
    void edtSourceChange();
    void Button1Click();
    void Button2Click();
    void restore(const QString& archive, const QString& target);

    TdmodClient& client_;
    TdModMain& main_;
    QString restoreBase_;
};
