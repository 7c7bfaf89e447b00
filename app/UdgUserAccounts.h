// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The user accounts window: the users of the open company and their permission level per
// module, with the rules of the users query installed.
#pragma once

#include <memory>

#include <QList>

#include "app/UUserAccountRules.h"
#include "company/UdgDBFormListBase.h"
#include "platform/ui/BoundControls.h"

class QLabel;
class TdmodMain2;
namespace Ui {
class TdgUserAccounts;
}

class TdgUserAccounts : public TdgDBFormListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgUserAccounts)

public:
    explicit TdgUserAccounts(TdmodMain2& data, QWidget* parent = nullptr);
    ~TdgUserAccounts() override;

    // The main window's "User Accounts": modally, with the logged-in user's level for user
    // accounts; level 0 refuses.
    static int Execute(TdmodMain2& data, QWidget* parent = nullptr);

    void FormCreate() override;
    void FormShow() override;
    void aAddExecute() override;
    void aDeleteExecute() override;
    void grdListRowChanged() override;

    QWidget* tshtPermissions = nullptr;
    QLabel* lblPermissionsFor = nullptr;
    // The drop-downs, in the order of UserPermissionChoices().
    QList<ui::BoundComboBox*> PermissionCombos;

private:
    void buildPermissionsPage();
    void showPermissionsHeading();
    std::unique_ptr<Ui::TdgUserAccounts> ui_;
};
