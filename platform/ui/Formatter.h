// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Where the windows turn field values into display text and typed text into values. The masks,
// dates and rounding are those of platform/text, which the report engine prints with too.
#pragma once

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include "platform/db/Currency.h"
#include "platform/text/Format.h"

namespace db {
class Field;
}

namespace ui {

// What the open company decides about display; the same settings object the reports print with.
using FormatSettings = text::FormatSettings;

class Formatter {
public:
    Formatter() = default;
    explicit Formatter(FormatSettings settings);

    const FormatSettings& settings() const { return settings_; }
    // When another company is opened or the program is activated again; the data sources
    // that use this formatter are then told to show their values again (setFormatter).
    void setSettings(FormatSettings settings) { settings_ = std::move(settings); }

    // A number through a mask (text::formatNumber). An empty mask gives the shortest text of a
    // double and up to two decimals of money.
    QString formatNumber(double value, const QString& mask) const;
    QString formatNumber(db::Currency value, const QString& mask) const;
    // Money in the company's currency: the symbol, thousands and two decimals ("-$1,234.50").
    QString formatCurrency(db::Currency value) const;

    // Empty format: the company's date format (with " hh:nn:ss" for date and time).
    QString formatDate(const QDate& date, const QString& format = {}) const;
    QString formatDateTime(const QDateTime& dateTime, const QString& format = {}) const;
    // Reads a date typed in the order of `format` (empty: the company's); any non-alphanumeric
    // character separates; months may be names; a two-digit year lies in 1950-2049; a missing
    // year is this year.
    std::optional<QDate> parseDate(const QString& text, const QString& format = {}) const;
    // The Qt pattern of a program date format ("dd/mmm/yyyy" -> "dd/MMM/yyyy"), for date editors.
    static QString qtDateFormat(const QString& format);

    // The text shown for a field's value: its display format when it has one, else by type.
    QString displayText(const db::Field& field, const QVariant& value) const;
    // The text an editor starts from: numbers without grouping, dates in the company format.
    QString editText(const db::Field& field, const QVariant& value) const;
    // Typed text as a value for the field (empty text is NULL); throws db::EngineError
    // (InvalidValue) when the text cannot be read.
    QVariant parse(const db::Field& field, const QString& text) const;

private:
    FormatSettings settings_;
};

} // namespace ui
