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
    // An address goes into mail headers later: it must not be able to add a header or a
    // recipient there. Spaces around it are no part of it.
    for (const QChar c : address)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return {false, QStringLiteral("Email has a control character")};
    const QString trimmed = address.trimmed();
    bool quoted = false;
    int ats = 0;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c == QLatin1Char('\\') && quoted) {
            ++i; // a quoted pair
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && c.isSpace()) {
            return {false, QStringLiteral("Email has a space")};
        } else if (!quoted &&
                   (c == QLatin1Char('@') || c == QLatin1Char(',') || c == QLatin1Char(';'))) {
            if (c != QLatin1Char('@') || ++ats > 1)
                return {false, QStringLiteral("Email has more than one address")};
        }
    }
    if (quoted)
        return {false, QStringLiteral("Email has an unclosed quote")};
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
