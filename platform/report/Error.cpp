// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/Error.h"

namespace report {

// Composes the message texts of the report failures. Layout and expression errors pass the
// finished text to the base class and also keep its parts in fields, so a caller can read the bare
// reason without parsing the message.
Error::Error(const QString& message)
    : core::Error(message)
{}

namespace {

QString positioned(const QString& message, qint64 line, qint64 column, const QString& source)
{
    if (line <= 0)
        return source.isEmpty() ? message : QStringLiteral("%1: %2").arg(source, message);
    if (source.isEmpty())
        return QStringLiteral("Line %1, column %2: %3").arg(line).arg(column).arg(message);
    return QStringLiteral("%1, line %2, column %3: %4")
        .arg(source)
        .arg(line)
        .arg(column)
        .arg(message);
}

} // namespace

LayoutError::LayoutError(const QString& message, qint64 line, qint64 column, const QString& source)
    : Error(positioned(message, line, column, source))
    , reason_(message)
    , line_(line)
    , column_(column)
{}

ExpressionError::ExpressionError(const QString& objectName, const QString& expression,
                                 const QString& reason)
    : Error(QStringLiteral("Error in \"%1\": %2 in expression %3")
                .arg(objectName, reason, expression))
    , objectName_(objectName)
    , expression_(expression)
    , reason_(reason)
{}

Cancelled::Cancelled(const QString& message)
    : Error(message)
{}

} // namespace report
