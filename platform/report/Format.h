// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace report {

// What the open company decides about printed values; handed to the engine, never global.
struct FormatSettings {
    QString currencySymbol = QStringLiteral("$");
    // FormatDateTime masks: d dd ddd dddd, m mm mmm mmmm, yy yyyy, h hh, n nn (or m after h), s ss
    QString dateFormat = QStringLiteral("dd/mm/yyyy");
    QString timeFormat = QStringLiteral("hh:nn:ss");
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
    // The program's "today" (its start-up date); the system date when not set.
    QDate today;
};

// Masks in sections "positive;negative;zero": 0 a digit always shown, # a digit when needed, ","
// thousands grouping, "." the decimal point; other text is copied, quoted text verbatim. Without a
// negative section negative numbers get a leading minus. A non-empty symbol goes before the digits.
QString formatFloat(const QString& mask, double value, const FormatSettings& settings,
                    const QString& symbol = {});
QString formatDateTime(const QString& mask, const QDateTime& value, const FormatSettings& settings);
// Text of a value as a layout prints it when no format is asked for.
QString valueToText(const QVariant& value, const FormatSettings& settings);
// Rounds halves away from zero, as printed money is rounded.
double roundHalfAway(double value, int decimals);

} // namespace report
