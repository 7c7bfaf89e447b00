// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/text/Format.h"

#include <cmath>
#include <vector>

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include "platform/db/EngineError.h"

namespace text {

namespace {

using db::decimal::Rounding;

// --- number masks ------------------------------------------------------------------------------

struct Token {
    // Writes numbers and dates through masks and reads typed dates back. A number mask is split
    // into sections, the one that fits the sign is parsed into placeholders and literals, the
    // value is rounded once to that section's decimals, and its digits are laid into the
    // placeholders from right to left. The double and currency overloads convert to Decimal, so
    // one path does the rounding. Date masks are walked in runs of equal letters instead.
    enum Kind { Digit, OptionalDigit, Literal } kind;
    QString text; // literals
};

// One parsed section. For "#,##0.00" the integer tokens are three # and one 0, grouping is on,
// minInteger is 1 and both decimal counts are 2; for "0.0#" minDecimals is 1 and maxDecimals 2.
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

// Cuts the mask at each ; outside quotes. The quotes stay in the pieces, because parseSection()
// still has to tell literals from placeholders. The result has at least one piece, even for an
// empty mask, so its first element can be read without a check.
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

// Two passes: the first strips the quotes and marks what they held as literal, the second finds
// the first and last placeholder and the point, and sorts what lies between into integer and
// fraction tokens. The rest becomes prefix and suffix.
Section parseSection(const QString& text)
{
    // First pass: plain tokens in order, quotes resolved.
    struct Raw {
        QChar c;
        bool literal;
    };
    std::vector<Raw> raw;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = text.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the section as literal text.
            const qsizetype stop = end < 0 ? text.size() : end;
            for (qsizetype j = i + 1; j < stop; ++j)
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
        // The first unquoted point is the decimal point; a later one is an ordinary literal.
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
    // A point before the first digit starts the number (".00").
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
        // The comma is a switch, not a position: "#,##0" and "#,#0" both group by threes. Quoted
        // commas, and commas in the fraction, stay literal.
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
                // The last 0 decides how many decimals must show, so the # in "0.#0" shows as
                // well: minDecimals is 2.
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

// `digits` is the rounded absolute value scaled by 10^maxDecimals.
QString render(const Section& s, bool minus, const QString& digits, const FormatSettings& fs,
               const QString& symbol)
{
    // The sign is kept apart, so that it ends up before both prefix and symbol.
    const QString sign = minus ? QStringLiteral("-") : QString();
    if (s.integer.empty() && s.fraction.empty() && !s.hasPoint)
        return sign + s.prefix;
    const int dec = s.maxDecimals;
    // The last `dec` digits are the decimals. With two decimals "123450" splits into "1234" and
    // "50"; "5" is too short and becomes "" and "05", that is 0.05.
    QString intDigits = digits.left(std::max<int>(0, int(digits.size()) - dec));
    QString fracDigits = digits.right(std::min<int>(dec, int(digits.size())));
    fracDigits = QString(dec - fracDigits.size(), QLatin1Char('0')) + fracDigits;
    // Leading zeros go first and those the mask demands are put back after: 0.5 through "#.##"
    // gives ".5", and 7 through "000" gives "007".
    while (intDigits.startsWith(QLatin1Char('0')))
        intDigits.remove(0, 1);
    if (intDigits.size() < s.minInteger)
        intDigits = QString(s.minInteger - intDigits.size(), QLatin1Char('0')) + intDigits;
    // Trailing zeros beyond the mandatory decimals go: "0.0#" shows 1.50 as "1.5", and "0.##"
    // shows 1.00 as "1", without a decimal separator.
    while (fracDigits.size() > s.minDecimals && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);

    // Integer part, filled from the right; digits beyond the placeholders go in front.
    QString out;
    qsizetype remaining = intDigits.size();
    int placed = 0;
    auto placeDigit = [&]() {
        // The separator goes to the right of the fourth, seventh and so on digit counted from the
        // end: 567 becomes 4,567. A null separator in the settings turns grouping off.
        if (fs.thousandSeparator.isNull() || !s.grouping || placed == 0 || placed % 3 != 0)
            out.prepend(intDigits[remaining - 1]);
        else
            out.prepend(QString(intDigits[remaining - 1]) + fs.thousandSeparator);
        --remaining;
        ++placed;
    };
    // The leftmost placeholder takes all digits still left, so a number longer than its mask loses
    // none: 12345 through "0-00" gives "123-45".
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
    return sign + s.prefix + symbol + out + s.suffix;
}

bool allZero(const QString& digits)
{
    for (const QChar c : digits)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

// --- dates -------------------------------------------------------------------------------------

const QLocale& english()
{
    // Day and month names are English whatever the system's language, and parseDate() reads the
    // same names.
    static const QLocale l(QLocale::English, QLocale::UnitedStates);
    return l;
}

// Writes one date by its mask. `depth` is 0 for the caller's mask and 1 for the date format that
// "ddddd" pulls in; at 1 a "ddddd" is just the day name, so a date format that contains it does
// not call itself forever.
QString dateText(const QDateTime& dt, const QString& f, const FormatSettings& settings, int depth)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Looked up before the walk, because the hour usually stands ahead of the am/pm that changes
    // it.
    const bool twelveHour = f.contains(QLatin1String("am/pm"), Qt::CaseInsensitive);
    QString out;
    bool lastWasHour = false;
    const auto num = [](int v, int width) {
        return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
    };
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = f.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? f.size() : end;
            out += f.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // Tested before the letter runs, otherwise the m's would be read as months. The case of
        // the first letter decides the case of the word.
        if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            const QString word = t.hour() >= 12 ? QStringLiteral("pm") : QStringLiteral("am");
            out += c.isUpper() ? word.toUpper() : word;
            i += 5;
            continue;
        }
        int run = 1;
        while (i + run < f.size() && f[i + run].toLower() == lc)
            ++run;
        bool hour = false;
        if (lc == QLatin1Char('d')) {
            if (run >= 5 && depth == 0)
                out += dateText(dt, settings.dateFormat, settings, 1);
            else if (run >= 4)
                out += english().dayName(d.dayOfWeek(), QLocale::LongFormat);
            else if (run == 3)
                out += english().dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += num(d.day(), run);
        } else if (lc == QLatin1Char('m')) {
            // One or two m after an hour are minutes: "hh:mm" at 14:05 gives "14:05". Another
            // field in between ends that, so the mm in "hh:nn mm" is the month.
            if (lastWasHour && run <= 2)
                out += num(t.minute(), run);
            else if (run >= 4)
                out += english().monthName(d.month(), QLocale::LongFormat);
            else if (run == 3)
                out += english().monthName(d.month(), QLocale::ShortFormat);
            else
                out += num(d.month(), run);
        } else if (lc == QLatin1Char('y')) {
            out += run <= 2 ? num(d.year() % 100, 2) : num(d.year(), 4);
        } else if (lc == QLatin1Char('h')) {
            // On the 12-hour clock 0 and 12 both show as 12, and 13 as 1.
            int h = t.hour();
            if (twelveHour)
                h = h % 12 == 0 ? 12 : h % 12;
            out += num(h, std::min(run, 2));
            hour = true;
        } else if (lc == QLatin1Char('n')) {
            out += num(t.minute(), std::min(run, 2));
        } else if (lc == QLatin1Char('s')) {
            out += num(t.second(), std::min(run, 2));
        } else if (lc == QLatin1Char('z')) {
            out += num(t.msec(), run >= 3 ? 3 : 1);
        } else {
            out += f.mid(i, run);
            i += run;
            continue; // separators keep an hour's claim on the next m ("hh:mm")
        }
        lastWasHour = hour;
        i += run;
    }
    return out;
}

} // namespace

// At most 15 significant digits hide the noise of binary fractions: 0.1 + 0.2 gives "0.3".
// Thousands are not grouped, and very large or small values come out with an exponent.
QString shortestNumber(double value, const FormatSettings& settings)
{
    QString t = QString::number(value, 'g', 15);
    if (settings.decimalSeparator != QLatin1Char('.'))
        t.replace(QLatin1Char('.'), settings.decimalSeparator);
    return t;
}

QString formatNumber(const db::Decimal& value, const QString& mask, const FormatSettings& settings,
                     const QString& symbol)
{
    const QStringList sections = splitSections(mask.isEmpty() ? QStringLiteral("0.##") : mask);
    if (value.isZero() && sections.size() > 2 && !sections[2].isEmpty())
        return render(parseSection(sections[2]), false, QStringLiteral("0"), settings, symbol);
    const bool negative = value.sign() < 0;
    // -5 through "0.00;(0.00)" gives "(5.00)"; with an empty or absent second section the first
    // one is used and render() adds the minus.
    const int index = negative && sections.size() > 1 && !sections[1].isEmpty() ? 1 : 0;
    const Section s = parseSection(sections[index]);
    const QString digits = value.digits(s.maxDecimals, Rounding::HalfAwayFromZero);
    // -0.004 through "0.00" rounds to zero: formatting zero anew takes the zero section, if there
    // is one, and drops the minus. The test for a zero value keeps this from repeating.
    if (allZero(digits) && !value.isZero())
        return formatNumber(db::Decimal(), mask, settings, symbol); // rounds to zero
    return render(s, negative && index == 0, digits, settings, symbol);
}

QString formatNumber(double value, const QString& mask, const FormatSettings& settings,
                     const QString& symbol)
{
    if (!std::isfinite(value) || mask.isEmpty())
        return shortestNumber(value, settings);
    try {
        return formatNumber(db::Decimal::fromDouble(value), mask, settings, symbol);
    } catch (const db::EngineError&) {
        return shortestNumber(value, settings); // beyond 38 digits
    }
}

QString formatNumber(db::Currency value, const QString& mask, const FormatSettings& settings,
                     const QString& symbol)
{
    return formatNumber(db::Decimal::fromCurrency(value), mask, settings, symbol);
}

// The symbol passes through render(), which puts it after the sign and any prefix; a section of
// text alone shows without it.
QString formatCurrency(db::Currency value, const FormatSettings& settings, const QString& mask)
{
    return formatNumber(value, mask.isEmpty() ? QStringLiteral("#,##0.00") : mask, settings,
                        settings.currencySymbol);
}

QString formatDateTime(const QDateTime& value, const QString& mask, const FormatSettings& settings)
{
    if (!value.isValid())
        return {};
    return dateText(
        value, mask.isEmpty() ? settings.dateFormat + QLatin1Char(' ') + settings.timeFormat : mask,
        settings, 0);
}

QString formatDate(const QDate& value, const QString& mask, const FormatSettings& settings)
{
    if (!value.isValid())
        return {};
    return dateText(QDateTime(value, QTime(0, 0)), mask.isEmpty() ? settings.dateFormat : mask,
                    settings, 0);
}

// Splits the text into parts, fixes the order of day, month and year, then reads the parts by that
// order. Anything that does not come to three parts and a real calendar date gives nullopt; what
// to tell the user is left to the caller.
std::optional<QDate> parseDate(const QString& text, const QString& format,
                               const FormatSettings& settings)
{
    // Lower case makes Qt's "MM" count as a month, so an editor's display format can be passed as
    // well.
    const QString f = (format.isEmpty() ? settings.dateFormat : format).toLower();
    // Order of day, month and year in the format.
    QString order;
    for (const QChar c : f)
        if ((c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) &&
            !order.contains(c))
            order += c;
    // A format that lacks one of the three letters falls back to month, day, year.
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
    if (parts.size() == 3 && parts[0].size() == 4) {
        // A year of four digits first: year, month, day, whatever the company's order.
        order = QStringLiteral("ymd");
    } else if (parts.size() == 2) {
        // Day and month only: this year.
        QString kept;
        // The year moves to the end, where this year is added as the third part: "ymd" becomes
        // "mdy", and "3/5" is 5 March.
        for (const QChar c : order)
            if (c != QLatin1Char('y'))
                kept += c;
        order = kept + QLatin1Char('y');
        const QDate today = settings.today.isValid() ? settings.today : QDate::currentDate();
        parts << QString::number(today.year());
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
                // The first three letters decide, in either case: "Mar" and "march" both give 3.
                // Shorter names leave month at 0 and are refused.
                for (int m = 1; m <= 12 && p.size() >= 3; ++m)
                    if (english()
                            .monthName(m, QLocale::ShortFormat)
                            .compare(p.left(3), Qt::CaseInsensitive) == 0)
                        month = m;
                if (month == 0)
                    return std::nullopt;
            }
            break;
        default:
            if (!ok)
                return std::nullopt;
            // The number of characters decides, not the value: "49" is 2049, "50" is 1950, but
            // "1950" is taken as it stands.
            year = p.size() <= 2 ? (n < 50 ? 2000 + n : 1900 + n) : n;
            break;
        }
    }
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Maps the letters run by run: m becomes M, because Qt reads a small m as minutes, and five or
// more d or m shrink to four. Other letters are put in single quotes, so that Qt shows them as
// they are.
QString qtDateFormat(const QString& format)
{
    QString out;
    for (qsizetype i = 0; i < format.size();) {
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

} // namespace text
