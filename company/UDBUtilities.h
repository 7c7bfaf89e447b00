// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Small database helpers used all over the program: permission levels, record identifiers and
// posting a dataset that is being edited.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace db {
class Dataset;
class Table;
} // namespace db
namespace ui {
class Prompt;
}

// A user's permission level for one module, compared numerically (at least Add: >= dpmAdd).
enum TDBPerm { dpmNoAccess = 0, dpmReadOnly, dpmAdd, dpmUpdate, dpmChange, dpmFull };

// The stored value of a permission column: 0, 10, 20, 30, 40; 50, NULL or anything else is Full.
TDBPerm PermissionLevel(const QVariant& stored);
int PermissionStoredValue(TDBPerm level);
// A command that the level hides still reaches its handler through a key, a double click or a
// direct call: the handler refuses it with "You do not have sufficient permissions for this
// operation." when the level is below what it needs.
void RequirePermission(TDBPerm level, TDBPerm needed);

// Today as "yymmdd".
QString DatePrefix(const QDate& today = QDate::currentDate());
// `count` characters drawn with equal chance from 0-9 and A-Z (none for a count of 0 or less),
// from a generator seeded by the system, so that two computers starting together draw apart.
QString RandomChars(int count);
// A 12-character record identifier: DatePrefix followed by six random characters.
QString NewRecordID();

// Posts the dataset when it is editing or inserting; anything else is left alone. Every post is
// written through at once, so `flush` asks for nothing more.
void PostIfEditing(db::Dataset& dataset, bool flush = false);

// Opens a table that is closed. When the engine finds it damaged, the user is asked whether to
// repair it; Yes repairs, optimizes and opens it again. Every other error is passed on.
void OpenTableWithRepair(db::Table& table, ui::Prompt& prompt);
