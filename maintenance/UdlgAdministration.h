// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "<title> Administration": the administrator users of a terminal server, the stored database
// connections, and the maintenance commands gathered in one dialog.
#pragma once

#include <memory>

#include <QVariant>

#include "company/UAdministrationHooks.h"
#include "company/UdlgBase.h"

class QPushButton;
class TdmodClient;
namespace ui {
class Prompt;
}
namespace Ui {
class TdlgAdministration;
}

class TdlgAdministration : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgAdministration)

public:
    // `showUsers`: the "Admin Users" page (terminal-server mode). `adminIniFile` keeps the
    // mail server chosen here.
    TdlgAdministration(TdmodClient& client, ui::Prompt& prompt, QString adminIniFile,
                       bool showUsers, TAdministrationCommands commands, QWidget* parent = nullptr);
    ~TdlgAdministration() override;

    // Set by "Close and Log Off": the next Administration command asks for the login again.
    bool LoggedOff = false;
    bool EditingUsers() const { return editingUsers_; }
    bool EditingConnection() const { return editingConnection_; }

    void FormShow();
    void btnAddUserClick();
    void btnEditUserClick();
    void btnDeleteUserClick();
    void btnEditConnectionClick();
    void btnDeleteConnectionClick();
    void btnChangeClick();
    void btnOpenFolderClick();
    void btnVerifyInventoryClick();
    void btnLogOffClick();
    void btnOKClick() override;
    void done(int result) override;

    QPushButton* btnLogOff = nullptr;
    std::unique_ptr<Ui::TdlgAdministration> ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshUsers(const QString& select = {});
    void showUser();
    void setUsersEditing(bool on, bool adding = false);
    bool saveUser();
    void refreshConnections(const QVariant& select = {});
    void showConnection();
    void setConnectionEditing(bool on);
    bool saveConnection();
    void refreshRemote();
    void refreshMailServers(const QString& select);
    QString storedMailServer() const;
    // Stops a page change, OK or Cancel while users are edited.
    bool usersGuard();
    void wire(QPushButton* button, const std::function<void()>& command);
    int userCount() const;

    TdmodClient& client_;
    ui::Prompt& prompt_;
    QString adminIniFile_;
    bool showUsers_;
    TAdministrationCommands commands_;
    bool editingUsers_ = false;
    bool addingUser_ = false;
    QString editedUser_;
    bool editingConnection_ = false;
    bool shown_ = false;
};
