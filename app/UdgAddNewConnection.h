// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Add New Connection": registers an existing local company database folder as a connection of
// this computer. The folder is checked on a session of its own, so that a database that is open
// stays open.
#pragma once

#include "company/UdlgWizard.h"

class IMainServices;
class QLabel;
class QLineEdit;
class TdModMain;
namespace db {
class Dataset;
}
namespace ui {
class Prompt;
}

class TdgAddNewConnection : public TdlgWizard {
    Q_OBJECT
    Q_DISABLE_COPY(TdgAddNewConnection)

public:
    enum Page { Welcome, ConnectionType, LocalPath, RemoteHosts, Databases, Finished };

    // Works on the row of `connections` that the caller has just inserted: Finished posts it,
    // Cancel drops it.
    TdgAddNewConnection(db::Dataset& connections, TdModMain& main, ui::Prompt& prompt,
                        IMainServices& services, QWidget* parent = nullptr);
    ~TdgAddNewConnection() override;

    void TabSheet3Show();
    void TabSheet6Show();
    void btnBrowseClick();
    void btnOKClick() override;
    void reject() override;
    static constexpr int HelpContext = 25;

    QLineEdit* DataPathEdit() const { return edtDataPath_; }
    QLineEdit* ConnectionNameEdit() const { return edtConnectionName_; }

    // The company name of the database in `folder`; throws with the wizard's message when the
    // folder holds no valid company database (the version check's own messages come first).
    static QString CheckDatabaseFolder(const QString& folder, TdModMain& main, ui::Prompt& prompt,
                                       IMainServices& services);

signals:
    void helpRequested(int context);

private:
    db::Dataset& connections_;
    TdModMain& main_;
    ui::Prompt& prompt_;
    IMainServices& services_;
    QLineEdit* edtDataPath_ = nullptr;
    QLineEdit* edtConnectionName_ = nullptr;
    QLabel* lblCompanyName_ = nullptr;
    QString companyName_;
};
