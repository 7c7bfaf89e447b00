// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The rows that every company database starts with (forms/CompanySeed.json), written into the
// open session: all of them for a new database, chosen ones where an upgrade adds what a new
// database would have.
#pragma once

#include <QString>
#include <QVariantMap>

namespace db {
class Session;
}

// Inserts every seed row. Throws with the user's message on a broken seed file.
void InsertSeedRows(db::Session& session);
// The seed rows of one table, each by column name.
QList<QVariantMap> SeedRows(db::Session& session, const QString& table);
