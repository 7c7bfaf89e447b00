// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Company databases as earlier versions of the program left them: a current database with what
// each later version added taken away again, as the upgrade steps describe it, and the rows
// whose moves the data steps make.
#pragma once

#include <memory>

#include "tests/support/CompanyFixture.h"

namespace db {
class Session;
}

namespace testsupport {

// The three layouts, stock movements, groups and contacts that the data steps move.
struct OldRows {
    QString longContact = QStringLiteral("Bartholomew Fitzgerald-Worthington Jr.");
    QString longEmail = QStringLiteral("bartholomew.fitzgerald-worthington@accounts.example-"
                                       "company.com.au");
};

// Brings the fixture's database to version 10 (dbStrVer empty) or to the oldest kind with the
// given DB_STR_VER ("0", "3.004", "5"...). Version 10 keeps DB_STR_VER "6".
void MakeOldDatabase(CompanyFixture& company, const QString& dbStrVer = {});

// Columns, types, sizes and indexes of a table that differ between two databases, as text;
// empty when the second has everything the first has.
QStringList MissingStructure(db::Session& wanted, db::Session& have);

} // namespace testsupport
