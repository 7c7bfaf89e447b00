// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The letter-case folding that every SQLite connection of the program has, for a connection
// opened outside the session layer (benchmark baselines run the program's statements on one).
#pragma once

struct sqlite3;

namespace db {

// Adds the case-folding collation of case-insensitive indexes and look-ups, and the lower()
// and upper() that fold every letter, as the session layer does on each connection it opens.
void RegisterSqliteFolding(sqlite3* connection);

} // namespace db
