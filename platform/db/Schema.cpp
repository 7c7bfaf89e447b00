// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/Schema.h"

#include <array>
#include <utility>

#include <QDate>
#include <QDateTime>
#include <QJsonArray>

#include "platform/db/Currency.h"

namespace db {

namespace {

// Converts table definitions to and from JSON and looks up columns and indexes in them by name.
// kTypeNames serves both fieldTypeName and fieldTypeFromName, so the spelling stored in the JSON
// and the one accepted in scripts are the same. toJson writes each default by its column's type
// through defaultToJson and fromJson reads it back through defaultFromJson, so the two switches
// have to change together. Session keeps the resulting text in its catalog table and rebuilds its
// TableDefs from it.
constexpr std::array<std::pair<FieldType, const char*>, 13> kTypeNames{{
    {FieldType::Char, "CHAR"},
    {FieldType::VarChar, "VARCHAR"},
    {FieldType::SmallInt, "SMALLINT"},
    {FieldType::Integer, "INTEGER"},
    {FieldType::AutoInc, "AUTOINC"},
    {FieldType::Float, "FLOAT"},
    {FieldType::Money, "MONEY"},
    {FieldType::Boolean, "BOOLEAN"},
    {FieldType::Date, "DATE"},
    {FieldType::Timestamp, "TIMESTAMP"},
    {FieldType::Memo, "MEMO"},
    {FieldType::Blob, "BLOB"},
    {FieldType::Graphic, "GRAPHIC"},
}};

// Money goes out as text so that it does not pass through a binary double, and dates as ISO text
// because JSON has no date type. A missing default becomes JSON null.
QJsonValue defaultToJson(const ColumnDef& c)
{
    if (c.defaultValue.isNull())
        return QJsonValue::Null;
    switch (c.type) {
    case FieldType::Boolean:
        return c.defaultValue.toBool();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return c.defaultValue.toLongLong();
    case FieldType::Float:
        return c.defaultValue.toDouble();
    case FieldType::Money:
        return c.defaultValue.value<Currency>().toString();
    case FieldType::Date:
        return c.defaultValue.toDate().toString(Qt::ISODate);
    case FieldType::Timestamp:
        return c.defaultValue.toDateTime().toString(Qt::ISODateWithMs);
    default:
        return c.defaultValue.toString();
    }
}

// Reverses defaultToJson, so `type` has to be the type the value was written under. An absent key
// counts as no default, the same as null.
QVariant defaultFromJson(FieldType type, const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return {};
    switch (type) {
    case FieldType::Boolean:
        return v.toBool();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return static_cast<int>(v.toInteger());
    case FieldType::Float:
        return v.toDouble();
    case FieldType::Money:
        return QVariant::fromValue(Currency::fromString(v.toString()));
    case FieldType::Date:
        return QDate::fromString(v.toString(), Qt::ISODate);
    case FieldType::Timestamp:
        return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    default:
        return v.toString();
    }
}

} // namespace

QString fieldTypeName(FieldType type)
{
    for (const auto& [t, n] : kTypeNames)
        if (t == type)
            return QString::fromLatin1(n);
    // FieldType::Unknown has no entry in kTypeNames and ends here. fieldTypeFromName does not find
    // "UNKNOWN" either, and fromJson turns that back into FieldType::Unknown, so the round trip
    // holds.
    return QStringLiteral("UNKNOWN");
}

std::optional<FieldType> fieldTypeFromName(const QString& name)
{
    for (const auto& [t, n] : kTypeNames)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return t;
    return std::nullopt;
}

bool isTextType(FieldType type)
{
    return type == FieldType::Char || type == FieldType::VarChar || type == FieldType::Memo;
}

// The pointer leads into `columns`, so it is good until that list changes or the TableDef goes
// away.
const ColumnDef* TableDef::column(const QString& n) const
{
    for (const auto& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const IndexDef* TableDef::index(const QString& n) const
{
    for (const auto& i : indexes)
        if (i.name.compare(n, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

// A declared column named RecordID makes this false even when it is the key, because the table
// then holds the value itself instead of using the engine's row number.
bool TableDef::keyedByRecordId() const
{
    return primaryKey.size() == 1 && primaryKey.front() == kRecordIdColumn &&
           column(kRecordIdColumn) == nullptr;
}

// The description, user version and lastAutoInc are left out, so a definition read back has their
// default values. Session::writeCatalog puts the description and version in columns of their own.
QJsonObject TableDef::toJson() const
{
    QJsonArray cols;
    for (const auto& c : columns)
        cols.append(QJsonObject{{QStringLiteral("name"), c.name},
                                {QStringLiteral("type"), fieldTypeName(c.type)},
                                {QStringLiteral("size"), c.size},
                                {QStringLiteral("default"), defaultToJson(c)}});
    QJsonArray idx;
    for (const auto& i : indexes)
        idx.append(QJsonObject{{QStringLiteral("name"), i.name},
                               {QStringLiteral("columns"), QJsonArray::fromStringList(i.columns)},
                               {QStringLiteral("unique"), i.unique},
                               {QStringLiteral("nocase"), i.caseInsensitive}});
    QJsonObject o{{QStringLiteral("name"), name},
                  {QStringLiteral("columns"), cols},
                  {QStringLiteral("primaryKey"), QJsonArray::fromStringList(primaryKey)},
                  {QStringLiteral("indexes"), idx}};
    return o;
}

// Missing keys do not fail: texts come out empty, sizes 0, flags false and lists empty.
TableDef TableDef::fromJson(const QJsonObject& o)
{
    TableDef t;
    t.name = o.value(QStringLiteral("name")).toString();
    for (const auto& v : o.value(QStringLiteral("columns")).toArray()) {
        const auto c = v.toObject();
        ColumnDef col;
        col.name = c.value(QStringLiteral("name")).toString();
        col.type = fieldTypeFromName(c.value(QStringLiteral("type")).toString())
                       .value_or(FieldType::Unknown);
        col.size = c.value(QStringLiteral("size")).toInt();
        // Needs col.type first, since the same JSON text can be a Money amount, a date or plain
        // text.
        col.defaultValue = defaultFromJson(col.type, c.value(QStringLiteral("default")));
        t.columns.append(col);
    }
    for (const auto& v : o.value(QStringLiteral("primaryKey")).toArray())
        t.primaryKey.append(v.toString());
    for (const auto& v : o.value(QStringLiteral("indexes")).toArray()) {
        const auto i = v.toObject();
        IndexDef idx;
        idx.name = i.value(QStringLiteral("name")).toString();
        for (const auto& c : i.value(QStringLiteral("columns")).toArray())
            idx.columns.append(c.toString());
        idx.unique = i.value(QStringLiteral("unique")).toBool();
        idx.caseInsensitive = i.value(QStringLiteral("nocase")).toBool();
        t.indexes.append(idx);
    }
    return t;
}

} // namespace db
