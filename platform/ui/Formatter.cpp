// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/ui/Formatter.h"

#include <cmath>
#include <stdexcept>

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include "platform/db/Decimal.h"
#include "platform/db/EngineError.h"
#include "platform/db/Field.h"

namespace ui {

namespace {

// Turns field values into text for display or editing, and typed text back into values, following
// one set of format settings. Display text obeys the field's own mask, whereas edit text for
// money, floating-point numbers and dates ignores it. Parsing raises an EngineError with the
// field's message for text it cannot read, so callers must be ready to catch it.
[[noreturn]] void invalidText(const db::Field& field, const QString& text)
{
    throw db::EngineError(db::err::InvalidValue, field.invalidValueMessage(text.trimmed()));
}

// A money value from whatever the field holds; nothing when a double lies beyond the range.
std::optional<db::Currency> toCurrency(const QVariant& v)
{
    // A value already held as Currency is passed on as it is, without a detour through double.
    if (v.metaType().id() == qMetaTypeId<db::Currency>())
        return v.value<db::Currency>();
    try {
        return db::Currency::fromDouble(v.toDouble());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool isNumeric(db::FieldType t)
{
    using db::FieldType;
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::AutoInc ||
           t == FieldType::Float || t == FieldType::Money;
}

} // namespace

Formatter::Formatter(FormatSettings settings)
    : settings_(std::move(settings))
{}

QString Formatter::formatNumber(double value, const QString& mask) const
{
    return text::formatNumber(value, mask, settings_);
}

QString Formatter::formatNumber(db::Currency value, const QString& mask) const
{
    return text::formatNumber(value, mask, settings_);
}

QString Formatter::formatCurrency(db::Currency value) const
{
    return text::formatCurrency(value, settings_);
}

QString Formatter::formatDate(const QDate& date, const QString& format) const
{
    return text::formatDate(date, format, settings_);
}

QString Formatter::formatDateTime(const QDateTime& dateTime, const QString& format) const
{
    return text::formatDateTime(dateTime, format, settings_);
}

std::optional<QDate> Formatter::parseDate(const QString& text, const QString& format) const
{
    return text::parseDate(text, format, settings_);
}

QString Formatter::qtDateFormat(const QString& format)
{
    return text::qtDateFormat(format);
}

QString Formatter::displayText(const db::Field& field, const QVariant& value) const
{
    using db::FieldType;
    // A missing value shows as empty text, not as 0 or False.
    if (!value.isValid())
        return {};
    const QString& mask = field.displayFormat();
    switch (field.type()) {
    case FieldType::Money: {
        const auto c = toCurrency(value);
        // An amount too large for Currency is still shown, as a plain number without the currency
        // format.
        if (!c)
            return formatNumber(value.toDouble(), mask);
        return mask.isEmpty() ? formatCurrency(*c) : formatNumber(*c, mask);
    }
    case FieldType::Float:
        return formatNumber(value.toDouble(), mask);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return mask.isEmpty() ? QString::number(value.toLongLong())
                              : formatNumber(static_cast<double>(value.toLongLong()), mask);
    case FieldType::Boolean: {
        // A mask of two words gives the texts for true and false: "Yes;No" shows Yes or No. Any
        // other number of parts falls back to True and False.
        const QStringList words = mask.split(QLatin1Char(';'));
        if (words.size() == 2)
            return value.toBool() ? words[0] : words[1];
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    case FieldType::Date:
        return formatDate(value.toDate(), mask);
    case FieldType::Timestamp:
        return formatDateTime(value.toDateTime(), mask);
    case FieldType::Blob:
        return QStringLiteral("(Blob)");
    case FieldType::Graphic:
        return QStringLiteral("(Graphic)");
    case FieldType::Unknown:
        // With no known field type, the value's own type decides; anything but a double or a date
        // is shown as its plain string.
        if (value.metaType().id() == QMetaType::Double)
            return formatNumber(value.toDouble(), mask);
        if (value.metaType().id() == QMetaType::QDate)
            return formatDate(value.toDate(), mask);
        break;
    default:
        break;
    }
    return value.toString();
}

QString Formatter::editText(const db::Field& field, const QVariant& value) const
{
    using db::FieldType;
    if (!value.isValid())
        return {};
    switch (field.type()) {
    case FieldType::Money: {
        const auto c = toCurrency(value);
        return c ? formatNumber(*c, QStringLiteral("0.00##"))
                 : text::shortestNumber(value.toDouble(), settings_);
    }
    case FieldType::Float:
        return text::shortestNumber(value.toDouble(), settings_);
    case FieldType::Date:
        // No mask is passed, because parse() reads dates with the default format as well; a mask
        // here could produce text that cannot be read back.
        return formatDate(value.toDate());
    case FieldType::Timestamp:
        return formatDateTime(value.toDateTime());
    default:
        return displayText(field, value);
    }
}

QVariant Formatter::parse(const db::Field& field, const QString& text) const
{
    using db::FieldType;
    const QString t = text.trimmed();
    // Empty or blank text means no value for every field type, including text fields.
    if (t.isEmpty())
        return {};
    if (isNumeric(field.type())) {
        QString n = t;
        bool negative = false;
        // Parentheses mark a negative amount, as in bookkeeping. With "." for thousands, "," for
        // decimals and "€" as symbol, "(1.234,50 €)" ends as "-1234.50".
        if (n.startsWith(QLatin1Char('(')) && n.endsWith(QLatin1Char(')'))) {
            negative = true;
            n = n.mid(1, n.size() - 2);
        }
        if (!settings_.currencySymbol.isEmpty())
            n.remove(settings_.currencySymbol);
        // Must come before the decimal separator is replaced: where "." groups thousands, the
        // later order would delete the new decimal point and turn 1234.50 into 123450.
        if (!settings_.thousandSeparator.isNull())
            n.remove(settings_.thousandSeparator);
        n.remove(QLatin1Char(' '));
        if (settings_.decimalSeparator != QLatin1Char('.'))
            n.replace(settings_.decimalSeparator, QLatin1Char('.'));
        if (n.startsWith(QLatin1Char('-'))) {
            // Flips the sign instead of setting it, so "(-5)" gives 5.
            negative = !negative;
            n.remove(0, 1);
        }
        static const QRegularExpression plain(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
        // Digits are needed on at least one side of the point: "12.", ".5" and "12.5" pass, while
        // a lone sign, "1e5" and "+5" are refused.
        if (!plain.match(n).hasMatch())
            invalidText(field, text);
        // The number stays decimal text, so this step adds no rounding through a double.
        return negative ? QLatin1Char('-') + n : n;
    }
    if (field.type() == FieldType::Date) {
        const auto d = parseDate(t);
        if (!d)
            invalidText(field, text);
        return *d;
    }
    if (field.type() == FieldType::Timestamp) {
        // The date in the company's format, then an optional time of day.
        const int space = t.indexOf(QLatin1Char(' '));
        // Everything up to the first space is the date; without a space the whole text is, and the
        // time stays at midnight.
        const auto d = parseDate(space < 0 ? t : t.left(space));
        if (!d)
            invalidText(field, text);
        QTime time(0, 0);
        if (space >= 0) {
            const QString rest = t.mid(space + 1).trimmed();
            // Seconds are tried first, then hours and minutes: "9:05" fails the first pattern and
            // is read by the second as 9:05:00.
            time = QTime::fromString(rest, QStringLiteral("H:mm:ss"));
            if (!time.isValid())
                time = QTime::fromString(rest, QStringLiteral("H:mm"));
            if (!time.isValid())
                invalidText(field, text);
        }
        return QDateTime(*d, time);
    }
    // Other types get the text as typed, with its leading and trailing spaces; the trimmed copy
    // served only for the checks above.
    return text;
}

} // namespace ui
