// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Table definitions in the program's own column types, as the schema script declares them.
#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

enum class FieldType {
    Char,
    VarChar,
    SmallInt,
    Integer,
    AutoInc,
    Float,
    Money,
    Boolean,
    Date,
    Timestamp,
    Memo,
    Blob,
    Graphic,
    // Result columns of expressions whose type only the value tells.
    Unknown
};

QString fieldTypeName(FieldType type);
std::optional<FieldType> fieldTypeFromName(const QString& name);
bool isTextType(FieldType type);

// Name of the engine's own row number column of tables without a key of their own.
inline const QString kRecordIdColumn = QStringLiteral("RecordID");

struct ColumnDef {
    QString name;
    FieldType type = FieldType::VarChar;
    int size = 0;          // characters, for Char and VarChar
    QVariant defaultValue; // typed value, null when none
};

struct IndexDef {
    QString name; // the program's name (unique per table)
    QStringList columns;
    bool unique = false;
    bool caseInsensitive = false;
};

// A column of a query's result, with the table column it comes from when there is one.
struct ResultColumn {
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;
    QString originTable; // empty for expressions
    QString originColumn;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey; // {"RecordID"} for tables keyed by the engine's row number
    QList<IndexDef> indexes;
    QString description;
    int userMajor = 1;
    int userMinor = 0;
    std::optional<qint64> lastAutoInc;

    const ColumnDef* column(const QString& name) const; // letter case ignored
    const IndexDef* index(const QString& name) const;   // letter case ignored
    bool keyedByRecordId() const;

    QJsonObject toJson() const;
    static TableDef fromJson(const QJsonObject& o);
};

} // namespace db
