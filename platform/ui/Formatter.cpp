// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/ui/Formatter.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <stdexcept>

#include "platform/db/Decimal.h"
#include "platform/db/EngineError.h"
#include "platform/db/Field.h"

namespace ui {

namespace {

// --- number masks ------------------------------------------------------------------------------

struct Token {
    enum Kind { Digit, OptionalDigit, Literal } kind;
    QString text; // literals
};

struct Section {
    QString prefix;              // literals before the first placeholder
    std::vector<Token> integer;  // placeholders and literals up to the decimal point
    std::vector<Token> fraction; // after the decimal point
    QString suffix;              // literals after the last placeholder
    bool grouping = false;
    bool hasPoint = false;
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
};

QStringList splitSections(const QString& mask)
{
    QStringList out;
    QString current;
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

Section parseSection(const QString& text)
{
    // First pass: plain tokens in order, quotes resolved.
    struct Raw {
        QChar c;
        bool literal;
    };
    std::vector<Raw> raw;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = text.indexOf(c, i + 1);
            const int stop = end < 0 ? text.size() : end;
            for (int j = i + 1; j < stop; ++j)
                raw.push_back({text[j], true});
            i = stop;
            continue;
        }
        raw.push_back({c, false});
    }
    auto isPlaceholder = [](const Raw& r) {
        return !r.literal && (r.c == QLatin1Char('0') || r.c == QLatin1Char('#'));
    };
    int first = -1, last = -1, point = -1;
    for (int i = 0; i < static_cast<int>(raw.size()); ++i) {
        if (isPlaceholder(raw[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
        if (!raw[i].literal && raw[i].c == QLatin1Char('.') && point < 0)
            point = i;
    }
    Section s;
    if (first < 0) {
        // No digits at all: the section is text only.
        for (const Raw& r : raw)
            s.prefix += r.c;
        return s;
    }
    // A point before the first digit ("#.##" style is handled below; ".00" starts the number).
    const int start = point >= 0 && point < first ? point : first;
    const int end = point > last ? point : last;
    for (int i = 0; i < start; ++i)
        s.prefix += raw[i].c;
    for (int i = end + 1; i < static_cast<int>(raw.size()); ++i)
        s.suffix += raw[i].c;
    s.hasPoint = point >= 0;
    for (int i = start; i <= end; ++i) {
        const Raw& r = raw[i];
        const bool inFraction = point >= 0 && i > point;
        if (i == point)
            continue;
        if (!r.literal && r.c == QLatin1Char(',') && !inFraction) {
            s.grouping = true;
            continue;
        }
        Token t{Token::Literal, {}};
        if (isPlaceholder(r))
            t.kind = r.c == QLatin1Char('0') ? Token::Digit : Token::OptionalDigit;
        else
            t.text = r.c;
        if (inFraction) {
            if (t.kind != Token::Literal) {
                ++s.maxDecimals;
                if (t.kind == Token::Digit)
                    s.minDecimals = s.maxDecimals;
            }
            s.fraction.push_back(t);
        } else {
            if (t.kind == Token::Digit)
                ++s.minInteger;
            s.integer.push_back(t);
        }
    }
    return s;
}

// `digits` is the rounded absolute value scaled by 10^decimals (decimals == maxDecimals).
QString render(const Section& s, bool minus, const QString& digits, const FormatSettings& fs)
{
    if (s.integer.empty() && s.fraction.empty() && !s.hasPoint)
        return (minus ? QStringLiteral("-") : QString()) + s.prefix;
    const int dec = s.maxDecimals;
    QString intDigits = digits.left(std::max<int>(0, digits.size() - dec));
    QString fracDigits = digits.right(std::min<int>(dec, digits.size()));
    fracDigits = QString(dec - fracDigits.size(), QLatin1Char('0')) + fracDigits;
    while (intDigits.startsWith(QLatin1Char('0')))
        intDigits.remove(0, 1);
    if (intDigits.size() < s.minInteger)
        intDigits = QString(s.minInteger - intDigits.size(), QLatin1Char('0')) + intDigits;
    while (fracDigits.size() > s.minDecimals && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);

    // Integer part, filled from the right; digits beyond the placeholders go in front.
    QString out;
    int remaining = intDigits.size();
    int placed = 0;
    auto placeDigit = [&]() {
        if (fs.thousandSeparator.isNull() || !s.grouping || placed == 0 || placed % 3 != 0)
            out.prepend(intDigits[remaining - 1]);
        else
            out.prepend(QString(intDigits[remaining - 1]) + fs.thousandSeparator);
        --remaining;
        ++placed;
    };
    int leftmost = -1;
    for (int i = 0; i < static_cast<int>(s.integer.size()); ++i)
        if (s.integer[i].kind != Token::Literal) {
            leftmost = i;
            break;
        }
    for (int i = static_cast<int>(s.integer.size()) - 1; i >= 0; --i) {
        const Token& t = s.integer[i];
        if (t.kind == Token::Literal) {
            out.prepend(t.text);
            continue;
        }
        if (i == leftmost) {
            while (remaining > 0)
                placeDigit();
        } else if (remaining > 0) {
            placeDigit();
        }
    }
    if (!fracDigits.isEmpty()) {
        out += fs.decimalSeparator;
        int next = 0;
        for (const Token& t : s.fraction) {
            if (t.kind == Token::Literal) {
                if (next < fracDigits.size())
                    out += t.text;
            } else if (next < fracDigits.size()) {
                out += fracDigits[next++];
            }
        }
    }
    return (minus ? QStringLiteral("-") : QString()) + s.prefix + out + s.suffix;
}

bool allZero(const QString& digits)
{
    for (const QChar c : digits)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

QString shortestNumber(double value, const FormatSettings& fs)
{
    QString t = QString::number(value, 'g', 15);
    if (fs.decimalSeparator != QLatin1Char('.'))
        t.replace(QLatin1Char('.'), fs.decimalSeparator);
    return t;
}

// Digits of |value| scaled by 10^decimals, rounded halves away from zero.
std::optional<QString> scaledDigits(double value, int decimals)
{
    try {
        const std::int64_t n = db::decimal::roundScaled(std::fabs(value), std::min(decimals, 15),
                                                        db::decimal::Rounding::HalfAwayFromZero);
        QString d = QString::number(n);
        if (decimals > 15)
            d += QString(decimals - 15, QLatin1Char('0'));
        return d;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString scaledDigits(db::Currency value, int decimals)
{
    // Unsigned, so that the ends of the range neither overflow nor negate INT64_MIN.
    const std::int64_t raw = value.raw();
    const std::uint64_t magnitude = raw < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(raw)
                                            : static_cast<std::uint64_t>(raw);
    if (decimals >= 4)
        return QString::number(magnitude) + QString(decimals - 4, QLatin1Char('0'));
    std::uint64_t step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    const std::uint64_t rest = magnitude % step;
    return QString::number(magnitude / step + (rest * 2 >= step ? 1 : 0));
}

// --- dates -------------------------------------------------------------------------------------

const QLocale& english()
{
    static const QLocale l(QLocale::English, QLocale::UnitedStates);
    return l;
}

QString dateText(const QDateTime& dt, const QString& format, bool hasTime)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    bool lastWasHour = false;
    const QString f = format;
    for (int i = 0; i < f.size();) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = f.indexOf(c, i + 1);
            const int stop = end < 0 ? f.size() : end;
            out += f.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            const bool pm = t.hour() >= 12;
            const QString word = pm ? QStringLiteral("pm") : QStringLiteral("am");
            out += c.isUpper() ? word.toUpper() : word;
            i += 5;
            continue;
        }
        int run = 1;
        while (i + run < f.size() && f[i + run].toLower() == lc)
            ++run;
        const auto num = [](int v, int width) {
            return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
        };
        if (lc == QLatin1Char('d')) {
            if (run >= 4)
                out += english().dayName(d.dayOfWeek(), QLocale::LongFormat);
            else if (run == 3)
                out += english().dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += num(d.day(), run);
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            if (lastWasHour && run <= 2) {
                out += num(t.minute(), run);
            } else if (run >= 4) {
                out += english().monthName(d.month(), QLocale::LongFormat);
            } else if (run == 3) {
                out += english().monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += num(d.month(), run);
            }
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            out += run <= 2 ? num(d.year() % 100, 2) : num(d.year(), 4);
            lastWasHour = false;
        } else if (lc == QLatin1Char('h') && hasTime) {
            out += num(t.hour(), std::min(run, 2));
            lastWasHour = true;
        } else if (lc == QLatin1Char('n') && hasTime) {
            out += num(t.minute(), std::min(run, 2));
            lastWasHour = false;
        } else if (lc == QLatin1Char('s') && hasTime) {
            out += num(t.second(), std::min(run, 2));
            lastWasHour = false;
        } else if (lc == QLatin1Char('z') && hasTime) {
            out += num(t.msec(), 3);
            lastWasHour = false;
        } else {
            out += f.mid(i, run);
        }
        i += run;
    }
    return out;
}

[[noreturn]] void invalidText(const db::Field& field, const QString& text)
{
    throw db::EngineError(
        db::err::InvalidValue,
        QStringLiteral("'%1' is not a valid value for field '%2'").arg(text, field.label()));
}

// A money value from whatever the field holds; nothing when a double lies beyond the range.
std::optional<db::Currency> toCurrency(const QVariant& v)
{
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
{
}

QString Formatter::formatNumber(double value, const QString& mask) const
{
    if (!std::isfinite(value) || mask.isEmpty())
        return shortestNumber(value, settings_);
    const QStringList sections = splitSections(mask);
    const bool negative = value < 0;
    const int index = negative && sections.size() > 1 && !sections[1].isEmpty() ? 1 : 0;
    if (value == 0.0 && sections.size() > 2 && !sections[2].isEmpty())
        return render(parseSection(sections[2]), false, QStringLiteral("0"), settings_);
    const Section s = parseSection(sections[index]);
    const auto digits = scaledDigits(value, s.maxDecimals);
    if (!digits)
        return shortestNumber(value, settings_);
    if (allZero(*digits) && value != 0.0)
        return formatNumber(0.0, mask); // a value that rounds to zero shows as zero
    return render(s, negative && index == 0, *digits, settings_);
}

QString Formatter::formatNumber(db::Currency value, const QString& mask) const
{
    if (mask.isEmpty())
        return formatNumber(value, QStringLiteral("0.##"));
    const QStringList sections = splitSections(mask);
    const bool negative = value.raw() < 0;
    const int index = negative && sections.size() > 1 && !sections[1].isEmpty() ? 1 : 0;
    const Section s = parseSection(sections[index]);
    const QString digits = scaledDigits(value, s.maxDecimals);
    if (allZero(digits))
        return formatNumber(0.0, mask); // the double overload ends there
    return render(s, negative && index == 0, digits, settings_);
}

QString Formatter::formatCurrency(db::Currency value) const
{
    QString symbol = settings_.currencySymbol;
    symbol.replace(QLatin1Char('"'), QString());
    return formatNumber(value, QLatin1Char('"') + symbol + QStringLiteral("\"#,##0.00"));
}

QString Formatter::formatDate(const QDate& date, const QString& format) const
{
    if (!date.isValid())
        return {};
    return dateText(QDateTime(date, QTime(0, 0)), format.isEmpty() ? settings_.dateFormat : format,
                    false);
}

QString Formatter::formatDateTime(const QDateTime& dateTime, const QString& format) const
{
    if (!dateTime.isValid())
        return {};
    return dateText(dateTime,
                    format.isEmpty() ? settings_.dateFormat + QStringLiteral(" hh:nn:ss") : format,
                    true);
}

std::optional<QDate> Formatter::parseDate(const QString& text, const QString& format) const
{
    const QString f = (format.isEmpty() ? settings_.dateFormat : format).toLower();
    // Order of day, month and year in the format.
    QString order;
    for (const QChar c : f)
        if ((c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) &&
            !order.contains(c))
            order += c;
    if (order.size() != 3)
        order = QStringLiteral("mdy");
    static const QRegularExpression separators(QStringLiteral("[^0-9A-Za-z]+"));
    QStringList parts = text.trimmed().split(separators, Qt::SkipEmptyParts);
    // Day names ("ddd", "dddd") tell nothing the number does not.
    parts.removeIf([](const QString& p) {
        for (int d = 1; d <= 7; ++d)
            if (p.size() >= 3 &&
                english().dayName(d, QLocale::LongFormat).startsWith(p, Qt::CaseInsensitive))
                return true;
        return false;
    });
    if (parts.size() == 2) {
        // Day and month only: this year.
        QString kept;
        for (const QChar c : order)
            if (c != QLatin1Char('y'))
                kept += c;
        order = kept + QLatin1Char('y');
        parts << QString::number(QDate::currentDate().year());
    }
    if (parts.size() != 3)
        return std::nullopt;
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString& p = parts[i];
        bool ok = false;
        const int n = p.toInt(&ok);
        switch (order[i].toLatin1()) {
        case 'd':
            if (!ok)
                return std::nullopt;
            day = n;
            break;
        case 'm':
            if (ok) {
                month = n;
            } else {
                for (int m = 1; m <= 12; ++m)
                    if (english()
                                .monthName(m, QLocale::ShortFormat)
                                .compare(p.left(3), Qt::CaseInsensitive) == 0 &&
                        p.size() >= 3)
                        month = m;
                if (month == 0)
                    return std::nullopt;
            }
            break;
        default:
            if (!ok)
                return std::nullopt;
            year = p.size() <= 2 ? (n < 50 ? 2000 + n : 1900 + n) : n;
            break;
        }
    }
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString Formatter::qtDateFormat(const QString& format)
{
    QString out;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        int run = 1;
        while (i + run < format.size() && format[i + run].toLower() == lc)
            ++run;
        if (lc == QLatin1Char('m'))
            out += QString(std::min(run, 4), QLatin1Char('M'));
        else if (lc == QLatin1Char('d'))
            out += QString(std::min(run, 4), QLatin1Char('d'));
        else if (lc == QLatin1Char('y'))
            out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        else if (c.isLetter())
            out += QLatin1Char('\'') + format.mid(i, run) + QLatin1Char('\'');
        else
            out += format.mid(i, run);
        i += run;
    }
    return out;
}

QString Formatter::displayText(const db::Field& field, const QVariant& value) const
{
    using db::FieldType;
    if (!value.isValid())
        return {};
    const QString& mask = field.displayFormat();
    switch (field.type()) {
    case FieldType::Money: {
        const auto c = toCurrency(value);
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
                 : shortestNumber(value.toDouble(), settings_);
    }
    case FieldType::Float:
        return shortestNumber(value.toDouble(), settings_);
    case FieldType::Date:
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
    if (t.isEmpty())
        return {};
    if (isNumeric(field.type())) {
        QString n = t;
        bool negative = false;
        if (n.startsWith(QLatin1Char('(')) && n.endsWith(QLatin1Char(')'))) {
            negative = true;
            n = n.mid(1, n.size() - 2);
        }
        if (!settings_.currencySymbol.isEmpty())
            n.remove(settings_.currencySymbol);
        if (!settings_.thousandSeparator.isNull())
            n.remove(settings_.thousandSeparator);
        n.remove(QLatin1Char(' '));
        if (settings_.decimalSeparator != QLatin1Char('.'))
            n.replace(settings_.decimalSeparator, QLatin1Char('.'));
        if (n.startsWith(QLatin1Char('-'))) {
            negative = !negative;
            n.remove(0, 1);
        }
        static const QRegularExpression plain(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
        if (!plain.match(n).hasMatch())
            invalidText(field, text);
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
        const auto d = parseDate(space < 0 ? t : t.left(space));
        if (!d)
            invalidText(field, text);
        QTime time(0, 0);
        if (space >= 0) {
            const QString rest = t.mid(space + 1).trimmed();
            time = QTime::fromString(rest, QStringLiteral("H:mm:ss"));
            if (!time.isValid())
                time = QTime::fromString(rest, QStringLiteral("H:mm"));
            if (!time.isValid())
                invalidText(field, text);
        }
        return QDateTime(*d, time);
    }
    return text;
}

} // namespace ui
