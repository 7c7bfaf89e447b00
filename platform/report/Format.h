// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The report engine's names for the formats of platform/text, which the windows show values
// with too: a printed amount reads as it does on screen.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include "platform/text/Format.h"

namespace report {

// What the open company decides about printed values; handed to the engine, never global.
using FormatSettings = text::FormatSettings;

// FormatFloat: a number through a mask with sections (text::formatNumber); a non-empty symbol
// goes before the digits.
QString formatFloat(const QString& mask, double value, const FormatSettings& settings,
                    const QString& symbol = {});
QString formatDateTime(const QString& mask, const QDateTime& value, const FormatSettings& settings);
// Text of a value as a layout prints it when no format is asked for.
QString valueToText(const QVariant& value, const FormatSettings& settings);
// Rounds halves away from zero on the decimal value, as printed money is rounded; places
// beyond 15 leave the value as it is.
double roundHalfAway(double value, int decimals);

} // namespace report
