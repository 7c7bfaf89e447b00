// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The column lists of the report statements: each column's expression beside the name that
// layouts see it under, so that a statement and the field list it publishes come from one list.
#pragma once

#include <initializer_list>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/db/SqlText.h"

namespace reportsql {

struct Col {
    QString expr;
    QString name;
};
using Cols = std::vector<Col>;

// Columns of one table alias that keep their own names.
inline void same(Cols& cols, const char* table, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        cols.push_back({QStringLiteral("%1.\"%2\"").arg(QLatin1String(table), QLatin1String(n)),
                        QLatin1String(n)});
}

inline void add(Cols& cols, const QString& expr, const char* name)
{
    cols.push_back({expr, QLatin1String(name)});
}

inline QString selectList(const Cols& cols)
{
    QStringList parts;
    for (const Col& c : cols)
        parts << QStringLiteral("%1 AS %2").arg(c.expr, db::quoteIdentifier(c.name));
    return parts.join(QStringLiteral(",\n "));
}

inline QStringList names(const Cols& cols)
{
    QStringList out;
    for (const Col& c : cols)
        out << c.name;
    return out;
}

} // namespace reportsql
