// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Reader of the program's schema scripts: CREATE TABLE and CREATE INDEX in the program's own
// column types and table options, with any other statement (seed rows) passed through as SQL.
#pragma once

#include <variant>
#include <vector>

#include <QString>

#include "platform/db/Schema.h"

namespace db {

struct CreateTable {
    TableDef table;
    bool ifNotExists = false;
};

struct CreateIndex {
    QString table;
    IndexDef index;
    bool ifNotExists = false;
};

struct PlainSql {
    QString sql;
};

using ScriptStatement = std::variant<CreateTable, CreateIndex, PlainSql>;

// Parses a script of statements separated by ";". Throws db::EngineError (SqlError) with the
// line and column of the first thing it does not understand.
std::vector<ScriptStatement> parseSchemaScript(const QString& script);

} // namespace db
