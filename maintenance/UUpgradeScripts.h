// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The structure changes that bring an older company database to the current structure, one
// script per earlier version. Each addition is made only where it is missing and each change
// only where the column differs, so a script finds its work done in a database that has it.
// Columns and tables take their definitions from the current schema script.
#pragma once

#include <map>

#include <QString>
#include <QStringList>

#include "platform/db/Schema.h"

namespace db {
class Session;
}

class TSchemaChanges {
public:
    explicit TSchemaChanges(db::Session& session);

    // The current definition of a table (schema script); throws for a table it does not hold.
    static const db::TableDef& Current(const QString& table);

    void Add(const QString& table, const QStringList& columns);
    void AddColumn(const QString& table, const db::ColumnDef& column);
    // The column takes its current type, size and default where it differs.
    void Redefine(const QString& table, const QString& column);
    // Creates a table of the current schema with its indexes; false when it was there.
    bool Create(const QString& table);
    bool Create(const db::TableDef& table);
    void Recreate(const QString& table);
    void DropTable(const QString& table);
    void DropColumn(const QString& table, const QString& column);
    void Rename(const QString& table, const QString& from, const QString& to);
    // The index dropped where it is and made again as the current schema has it.
    void RebuildIndex(const QString& table, const QString& index);
    // The index of the current schema made where it is missing.
    void AddIndex(const QString& table, const QString& index);

private:
    const db::TableDef& present(const QString& table);

    db::Session& s_;
};

// The old step upgrade of the oldest kind of database, script by script.
void RunUpgToV3005(db::Session& session);
void RunUpgToV5(db::Session& session);
void RunAddedColumns(db::Session& session);
void RunUpgToV6(db::Session& session);
void RunUpgToV6AddReports(db::Session& session);
// The version-10 script, up to and without the structure version stamp.
void RunUpgDBFromV10(db::Session& session);

// The envelope sizes of the oldest databases: no current database has the table.
db::TableDef EnvelopeTable();
