// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/Currency.h"

#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace db {

Currency Currency::fromDouble(double value, decimal::Rounding mode)
{
    return fromRaw(decimal::roundScaled(value, 4, mode));
}

Currency Currency::fromString(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        throw std::invalid_argument("empty amount");
    int i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    std::int64_t units = 0;
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    bool seenDot = false;
    bool seenDigit = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.') && !seenDot) {
            seenDot = true;
        } else if (c.isDigit() && c.unicode() < 128) {
            seenDigit = true;
            const int d = c.unicode() - '0';
            if (seenDot) {
                if (++fractionDigits > 4)
                    throw std::invalid_argument("more than four decimals");
                fraction = fraction * 10 + d;
            } else {
                if (units > (INT64_MAX / kScale - 9) / 10)
                    throw std::overflow_error("amount too large");
                units = units * 10 + d;
            }
        } else {
            throw std::invalid_argument("not a decimal number");
        }
    }
    if (!seenDigit)
        throw std::invalid_argument("not a decimal number");
    for (; fractionDigits < 4; ++fractionDigits)
        fraction *= 10;
    const std::int64_t raw = units * kScale + fraction;
    return fromRaw(negative ? -raw : raw);
}

Currency Currency::rounded(int decimals) const
{
    if (decimals < 0 || decimals > 4)
        throw std::invalid_argument("decimals out of range");
    std::uint64_t step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    // Unsigned, so that the ends of the range neither overflow nor negate INT64_MIN.
    const std::uint64_t magnitude = raw_ < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(raw_)
                                             : static_cast<std::uint64_t>(raw_);
    const std::uint64_t rest = magnitude % step;
    std::uint64_t r = magnitude - rest;
    if (rest * 2 >= step)
        r += step;
    const std::uint64_t limit = raw_ < 0 ? static_cast<std::uint64_t>(INT64_MAX) + 1
                                         : static_cast<std::uint64_t>(INT64_MAX);
    if (r > limit)
        throw std::overflow_error("amount out of range");
    return fromRaw(raw_ < 0 ? static_cast<std::int64_t>(std::uint64_t(0) - r)
                            : static_cast<std::int64_t>(r));
}

double Currency::toDouble() const
{
    constexpr std::int64_t kExact = std::int64_t(1) << 53;
    if (raw_ > -kExact && raw_ < kExact)
        return static_cast<double>(raw_) / kScale; // one rounding of an exact quotient
    return toString().toDouble();
}

QString Currency::toString(int decimals) const
{
    const Currency r = rounded(decimals);
    const std::uint64_t magnitude = r.raw_ < 0
                                        ? std::uint64_t(0) - static_cast<std::uint64_t>(r.raw_)
                                        : static_cast<std::uint64_t>(r.raw_);
    QString s = QString::number(magnitude / kScale);
    if (decimals > 0) {
        QString frac = QString::number(magnitude % kScale).rightJustified(4, QLatin1Char('0'));
        s += QLatin1Char('.') + frac.left(decimals);
    }
    if (r.raw_ < 0)
        s.prepend(QLatin1Char('-'));
    return s;
}

} // namespace db
