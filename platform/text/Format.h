// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Number and date formats for the windows and the report engine alike: number masks with
// sections, dates in the program's format letters, and the open company's settings. Every
// number is rounded once, on its exact decimal value, so the screen and the printout show the
// same text for the same value.
#pragma once

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QString>

#include "platform/db/Currency.h"
#include "platform/db/Decimal.h"

namespace text {

// What the open company decides about display and print; passed around, never global.
// Date formats use the program's letters: d dd ddd dddd (ddddd: the date format itself),
// m mm mmm mmmm (month; minutes right after an hour), yy yyyy, h hh, n nn (minutes), s ss, z,
// am/pm (12-hour clock, written in the letter case of the mask).
struct FormatSettings {
    QString currencySymbol = QStringLiteral("$");
    QString dateFormat = QStringLiteral("mm/dd/yyyy");
    QString timeFormat = QStringLiteral("hh:nn:ss");
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
    // The program's "today" (its start-up date); the system date when not set.
    QDate today;
};

// A number through a mask of up to three sections, "positive;negative;zero": 0 is a digit
// always shown, # a digit shown when significant, the first . the decimal point, a , in the
// integer part groups thousands, text in quotes and any other character is literal. A negative
// value shown by a negative section gets no minus sign; a value that rounds to zero shows as
// zero. Halves round away from zero. `symbol`, when given, goes in front of the digits. An
// empty mask gives the shortest text of the number.
QString formatNumber(const db::Decimal& value, const QString& mask, const FormatSettings& settings,
                     const QString& symbol = {});
// A double by its shortest decimal text (1.005 is 1.005); NaN, infinity and values beyond 38
// digits show as their shortest text.
QString formatNumber(double value, const QString& mask, const FormatSettings& settings,
                     const QString& symbol = {});
QString formatNumber(db::Currency value, const QString& mask, const FormatSettings& settings,
                     const QString& symbol = {});
// Money in the company's currency: the symbol, thousands and two decimals ("-$1,234.50"), or
// through `mask` with the symbol in front of the digits.
QString formatCurrency(db::Currency value, const FormatSettings& settings,
                       const QString& mask = {});
// The shortest text of a double with the company's decimal separator (15 significant digits).
QString shortestNumber(double value, const FormatSettings& settings);

QString formatDateTime(const QDateTime& value, const QString& mask, const FormatSettings& settings);
// Empty mask: the company's date format.
QString formatDate(const QDate& value, const QString& mask, const FormatSettings& settings);
// Reads a date typed in the order of `format` (empty: the company's); any non-alphanumeric
// character separates; months may be names; a two-digit year lies in 1950-2049; a missing
// year is this year; a first part of four digits is the year, then month and day.
std::optional<QDate> parseDate(const QString& text, const QString& format,
                               const FormatSettings& settings);
// The Qt pattern of a program date format ("dd/mmm/yyyy" -> "dd/MMM/yyyy"), for date editors.
QString qtDateFormat(const QString& format);

} // namespace text
