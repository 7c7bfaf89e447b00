// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/USeedRows.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "forms/Forms.h"
#include "platform/db/EngineError.h"
#include "platform/db/Session.h"
#include "platform/db/SqlText.h"

namespace {

// Reads the built-in JSON seed data and turns it into typed rows for the tables of a company
// database. forEachSeedTable parses the data, checks each table against the session's definitions,
// converts the cells with seedValue and passes the finished rows to a callback. InsertSeedRows
// uses that callback to write them, SeedRows to collect them. Any mismatch ends the run with an
// EngineError raised here.
[[noreturn]] void fail(const QString& message)
{
    throw db::EngineError(db::err::General, message);
}

QVariant seedValue(const QJsonValue& v, const QJsonObject& texts, const db::ColumnDef* column,
                   const QString& table)
{
    if (v.isNull())
        return {};
    // An object such as {"text": "intro"} refers to an entry of the shared "texts" section. An
    // unknown name is an error, not an empty string.
    if (v.isObject()) {
        const QString name = v.toObject().value(QStringLiteral("text")).toString();
        if (!texts.contains(name))
            fail(QStringLiteral("Seed rows of %1 name the missing text %2").arg(table, name));
        return texts.value(name).toString();
    }
    if (v.isBool())
        return v.toBool();
    if (v.isDouble()) {
        // JSON has a single number type, so the column decides: Float and Money keep the fraction,
        // while other columns, and names the table does not know, get a 64-bit integer.
        const double d = v.toDouble();
        if (column &&
            (column->type == db::FieldType::Float || column->type == db::FieldType::Money))
            return d;
        return static_cast<qint64>(d);
    }
    // Timestamps are written as ISO text in the seed, for example "2020-01-31T00:00:00".
    if (column && column->type == db::FieldType::Timestamp)
        return QDateTime::fromString(v.toString(), Qt::ISODate);
    return v.toString();
}

// Every seed table in order, with its rows by column name.
template <typename Each> void forEachSeedTable(db::Session& s, const QString& only, Each each)
{
    QJsonParseError error;
    const QJsonObject seed = QJsonDocument::fromJson(companySeedData(), &error).object();
    if (error.error != QJsonParseError::NoError)
        fail(QStringLiteral("The built-in seed rows cannot be read: ") + error.errorString());
    const QJsonObject texts = seed.value(QStringLiteral("texts")).toObject();
    for (const QJsonValue& t : seed.value(QStringLiteral("tables")).toArray()) {
        const QJsonObject table = t.toObject();
        const QString name = table.value(QStringLiteral("table")).toString();
        // Skipped before the definition is looked up, so a request for one table does not depend
        // on the others being known to the session.
        if (!only.isEmpty() && name.compare(only, Qt::CaseInsensitive) != 0)
            continue;
        const db::TableDef* def = s.tableDef(name);
        if (!def)
            fail(QStringLiteral("Seed rows for the unknown table %1").arg(name));
        // Columns with the same value in every row are written once under "fixed". With fixed Type
        // = 1, columns ID and Name, and a row of "A" and "Cash", the columns become Type, ID, Name
        // and the values 1, "A", "Cash".
        const QJsonObject fixed = table.value(QStringLiteral("fixed")).toObject();
        QStringList columns = fixed.keys();
        for (const QJsonValue& c : table.value(QStringLiteral("columns")).toArray())
            columns << c.toString();
        QList<QVariantMap> rows;
        for (const QJsonValue& r : table.value(QStringLiteral("rows")).toArray()) {
            QJsonArray values;
            // Fixed values go first, in the same key order as the column list above, because names
            // and values are paired by position.
            for (const QString& f : fixed.keys())
                values.append(fixed.value(f));
            for (const QJsonValue& v : r.toArray())
                values.append(v);
            // Guards the loop below, which reads one value for each column.
            if (values.size() != columns.size())
                fail(QStringLiteral("A seed row of %1 does not match its columns").arg(name));
            QVariantMap row;
            for (int i = 0; i < columns.size(); ++i)
                row.insert(columns.at(i),
                           seedValue(values.at(i), texts, def->column(columns.at(i)), name));
            rows << row;
        }
        // Called once per table after all its rows have been converted, so a bad row stops the run
        // before anything of that table is handed over.
        each(*def, columns, rows);
    }
}

} // namespace

void InsertSeedRows(db::Session& s)
{
    // The empty name switches the filter off. Tables are written in the order of the seed data.
    forEachSeedTable(
        s, {},
        [&](const db::TableDef& def, const QStringList& columns, const QList<QVariantMap>& rows) {
            QStringList quoted;
            for (const QString& c : columns)
                quoted << db::quoteIdentifier(c);
            // Two columns give "(?, ?)" after VALUES, one marker for each name and in the same
            // order as the binding below.
            const QString sql =
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(db::quoteIdentifier(def.name), quoted.join(QStringLiteral(", ")),
                         QStringList(columns.size(), QStringLiteral("?"))
                             .join(QStringLiteral(", ")));
            std::optional<db::SqlStatement> insert;
            for (const QVariantMap& row : rows) {
                // Prepared at the first row and reused for the rest, so a table without rows
                // prepares nothing.
                if (!insert)
                    insert.emplace(s.prepare(sql));
                for (int i = 0; i < columns.size(); ++i)
                    insert->bind(i, row.value(columns.at(i)));
                insert->exec();
                // Makes the statement ready for the next row's values.
                insert->reset();
            }
        });
}

// A name that is not in the seed data gives an empty list, not an error.
QList<QVariantMap> SeedRows(db::Session& s, const QString& table)
{
    QList<QVariantMap> out;
    forEachSeedTable(s, table,
                     [&](const db::TableDef&, const QStringList&, const QList<QVariantMap>& rows) {
                         out << rows;
                     });
    return out;
}
