// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The user accounts window: the users of the open company and their permission level per
// module, and the rules of the users query that hold wherever it is changed (owner protection,
// no level granted above one's own, the delete rules, the duplicate-name message).
#pragma once

#include <memory>

#include <QList>
#include <QString>

#include "app/UdgDBFormListBase.h"
#include "platform/ui/BoundControls.h"

class QLabel;
class TdmodMain2;
namespace db {
class Dataset;
}
namespace Ui {
class TdgUserAccounts;
}

// One drop-down of the Permissions page: the permission column, its label and its choices.
struct TPermissionChoice {
    QString Column;
    QString Label;
    QList<ui::ValueItem> Items;
    bool RightColumn = false;
};
const QList<TPermissionChoice>& UserPermissionChoices();

// Installs the rules on TdmodMain2::qUsers (once; later calls do nothing).
void InstallUserAccountRules(TdmodMain2& data);
// Whether the logged-in user's own row, as stored now, marks the database owner.
bool LoggedOnUserIsOwner(TdmodMain2& data);
// Refuses (throws with the user's message) the deletion of the current row of the users query.
void CheckUserCanBeDeleted(TdmodMain2& data, db::Dataset& users);
// Refuses a post of the current row that raises a level above the logged-in user's own, that
// changes an owner's row as somebody else, or that leaves nobody with Full on user accounts.
void CheckUserChanges(TdmodMain2& data, db::Dataset& users);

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
