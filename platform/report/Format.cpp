// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/Format.h"

#include <cmath>

#include <QLocale>
#include <QStringList>

namespace report {

namespace {

QStringList splitSections(const QString& mask)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

struct NumberPattern {
    QString prefix;
    QString suffix;
    int minIntDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    bool hasDigits = false;
};

bool isPatternChar(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') ||
           c == QLatin1Char('.');
}

NumberPattern parsePattern(const QString& section)
{
    NumberPattern p;
    enum { Prefix, Digits, Suffix } state = Prefix;
    bool afterPoint = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = section.indexOf(c, i + 1);
            const QString literal = section.mid(i + 1, end < 0 ? -1 : end - i - 1);
            (state == Prefix ? p.prefix : p.suffix) += literal;
            if (state == Digits)
                state = Suffix;
            i = end < 0 ? section.size() : end;
            continue;
        }
        if (state != Suffix && isPatternChar(c) &&
            (state == Digits || c == QLatin1Char('0') || c == QLatin1Char('#'))) {
            state = Digits;
            p.hasDigits = true;
            if (c == QLatin1Char('.')) {
                afterPoint = true;
            } else if (c == QLatin1Char(',')) {
                p.grouping = p.grouping || !afterPoint;
            } else if (afterPoint) {
                ++p.maxDecimals;
                if (c == QLatin1Char('0'))
                    p.minDecimals = p.maxDecimals;
            } else if (c == QLatin1Char('0')) {
                ++p.minIntDigits;
            }
            continue;
        }
        if (state == Digits)
            state = Suffix;
        (state == Prefix ? p.prefix : p.suffix) += c;
    }
    return p;
}

QString applyPattern(const NumberPattern& p, double absValue, const FormatSettings& s,
                     const QString& symbol)
{
    if (!p.hasDigits)
        return p.prefix + p.suffix;
    const double rounded = roundHalfAway(absValue, p.maxDecimals);
    QString digits = QString::number(rounded, 'f', p.maxDecimals);
    QString intPart = digits;
    QString decPart;
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = digits.left(dot);
        decPart = digits.mid(dot + 1);
    }
    while (decPart.size() > p.minDecimals && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    if (intPart == QLatin1String("0") && p.minIntDigits == 0)
        intPart.clear();
    while (intPart.size() < p.minIntDigits)
        intPart.prepend(QLatin1Char('0'));
    if (p.grouping && intPart.size() > 3) {
        QString grouped;
        const qsizetype n = intPart.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                grouped += s.thousandSeparator;
            grouped += intPart[i];
        }
        intPart = grouped;
    }
    QString out = p.prefix + symbol + intPart;
    if (!decPart.isEmpty())
        out += s.decimalSeparator + decPart;
    if (intPart.isEmpty() && decPart.isEmpty())
        out += QLatin1Char('0');
    return out + p.suffix;
}

const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

double roundHalfAway(double value, int decimals)
{
    const double factor = std::pow(10.0, decimals);
    // Nudge by a relative epsilon so 1.005 stored as 1.00499999 still rounds up.
    const double scaled = std::fabs(value) * factor * (1.0 + 1e-12);
    return std::copysign(std::floor(scaled + 0.5) / factor, value);
}

QString formatFloat(const QString& mask, double value, const FormatSettings& settings,
                    const QString& symbol)
{
    const QStringList sections = splitSections(mask);
    const NumberPattern positive = parsePattern(sections.value(0));
    const double shown = roundHalfAway(value, positive.maxDecimals);
    if (shown == 0.0 && sections.size() > 2 && !sections[2].isEmpty())
        return applyPattern(parsePattern(sections[2]), 0.0, settings, symbol);
    if (value < 0 && shown != 0.0) {
        if (sections.size() > 1 && !sections[1].isEmpty())
            return applyPattern(parsePattern(sections[1]), -value, settings, symbol);
        return QLatin1Char('-') + applyPattern(positive, -value, settings, symbol);
    }
    return applyPattern(positive, std::fabs(value), settings, symbol);
}

QString formatDateTime(const QString& mask, const QDateTime& value, const FormatSettings& settings)
{
    if (!value.isValid())
        return {};
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool lastWasHour = false;
    const QString m = mask;
    qsizetype i = 0;
    auto run = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < m.size() && m[i + n].toLower() == c)
            ++n;
        return n;
    };
    while (i < m.size()) {
        const QChar c = m[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = m.indexOf(c, i + 1);
            out += m.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? m.size() : end + 1;
            continue;
        }
        if (m.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 5;
            continue;
        }
        const qsizetype n = run(lc);
        if (lc == QLatin1Char('d')) {
            if (n >= 5)
                out += formatDateTime(settings.dateFormat, QDateTime(d, QTime()), settings);
            else if (n == 4)
                out += QLocale::c().dayName(d.dayOfWeek(), QLocale::LongFormat);
            else if (n == 3)
                out += QLocale::c().dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += QString::number(d.day()).rightJustified(int(n), QLatin1Char('0'));
        } else if (lc == QLatin1Char('m') && !(lastWasHour && n <= 2)) {
            if (n >= 4)
                out += QLocale::c().monthName(d.month(), QLocale::LongFormat);
            else if (n == 3)
                out += QLatin1String(kShortMonths[d.month() - 1]);
            else
                out += QString::number(d.month()).rightJustified(int(n), QLatin1Char('0'));
        } else if (lc == QLatin1Char('y')) {
            out += n <= 2 ? QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0'))
                          : QString::number(d.year());
        } else if (lc == QLatin1Char('h')) {
            const bool twelve = m.indexOf(QLatin1String("am/pm"), i, Qt::CaseInsensitive) >= 0;
            int hour = t.hour();
            if (twelve)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            out +=
                QString::number(hour).rightJustified(int(qMin<qsizetype>(n, 2)), QLatin1Char('0'));
        } else if (lc == QLatin1Char('n') || lc == QLatin1Char('m')) {
            out += QString::number(t.minute())
                       .rightJustified(int(qMin<qsizetype>(n, 2)), QLatin1Char('0'));
        } else if (lc == QLatin1Char('s')) {
            out += QString::number(t.second())
                       .rightJustified(int(qMin<qsizetype>(n, 2)), QLatin1Char('0'));
        } else if (lc == QLatin1Char('z')) {
            out += QString::number(t.msec()).rightJustified(n >= 3 ? 3 : 1, QLatin1Char('0'));
        } else {
            out += c;
            i += 1;
            continue;
        }
        if (lc != QLatin1Char('m') || !lastWasHour)
            lastWasHour = lc == QLatin1Char('h');
        i += n;
    }
    return out;
}

QString valueToText(const QVariant& value, const FormatSettings& settings)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
            return QString::number(qint64(v));
        QString text = QString::number(v, 'g', 15);
        if (settings.decimalSeparator != QLatin1Char('.'))
            text.replace(QLatin1Char('.'), settings.decimalSeparator);
        return text;
    }
    case QMetaType::QDate:
        return formatDateTime(settings.dateFormat, QDateTime(value.toDate(), QTime(0, 0)),
                              settings);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return formatDateTime(settings.dateFormat, dt, settings);
        return formatDateTime(settings.dateFormat + QLatin1Char(' ') + settings.timeFormat, dt,
                              settings);
    }
    case QMetaType::QByteArray:
    case QMetaType::QImage:
        return {};
    default:
        return value.toString();
    }
}

} // namespace report
