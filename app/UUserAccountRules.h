// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The rules of the users query that hold wherever it is changed: owner protection, no level
// granted above one's own, the delete rules and the duplicate-name message; and the permission
// choices that the user accounts window offers.
#pragma once

#include <QList>
#include <QString>

#include "platform/ui/BoundControls.h"

class TdmodMain2;
namespace db {
class Dataset;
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
