// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/shell/Utilities.h"

namespace shell {

EmailCheck ValidateEmailAddress(const QString& address)
{
    if (address.trimmed().isEmpty())
        return {false, QStringLiteral("Email address cannot be left blank")};
    // Positions are those of the address as typed, leading spaces included.
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at <= 0)
        return {false, QStringLiteral("Email does not have @ character")};
    if (at == address.size() - 1)
        return {false, QStringLiteral("Email does not have domain")};
    const qsizetype dot = address.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {false, QStringLiteral("Email does not have dot")};
    if (dot == address.size() - 1)
        return {false, QStringLiteral("Dot is at the end")};
    return {true, {}};
}

QString DateToSQL(const QDate& date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace shell
