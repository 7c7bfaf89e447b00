// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/Currency.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "platform/db/EngineError.h"

namespace db {

// Kept out of line so that the constexpr operators in the header can call it on overflow: at run
// time it throws, and in a constant expression the call stops the build, because it is not
// constexpr.
void Currency::tooLarge()
{
    throw EngineError(err::InvalidValue, decimal::tooLargeMessage());
}

// The limit here is much narrower than the 64-bit range: sums may pass 500,000,000,000 and still
// be right in memory. Code that is about to hand an amount to a column has to call this itself, as
// Dataset::assign does for money fields.
void Currency::checkStorable() const
{
    if (!isStorable())
        throw EngineError(err::InvalidValue,
                          QStringLiteral("%1: amounts from -500,000,000,000 to 500,000,000,000 "
                                         "can be stored")
                              .arg(decimal::tooLargeMessage()));
}

Currency Currency::fromDouble(double value, decimal::Rounding mode)
{
    // Most amounts read back have at most four decimals in their shortest text: those are exact
    // and need no rounding, so their digits are taken as they stand.
    if (std::isfinite(value)) {
        char buf[32];
        const auto res = std::to_chars(buf, buf + sizeof buf, value);
        if (res.ec == std::errc()) {
            const char* p = buf;
            const bool negative = *p == '-';
            p += negative ? 1 : 0;
            std::int64_t m = 0;
            // The point is left out of m, and decimals stays at -1 until the point is seen, so
            // only digits after it are counted.
            int digits = 0, decimals = -1;
            for (; p < res.ptr; ++p) {
                if (*p == '.' && decimals < 0) {
                    decimals = 0;
                    continue;
                }
                if (*p < '0' || *p > '9')
                    break; // an exponent: the long way
                m = m * 10 + (*p - '0');
                ++digits;
                decimals += decimals >= 0 ? 1 : 0;
            }
            decimals = std::max(decimals, 0);
            // Stopping at an exponent leaves p short of the end, so such text fails this test.
            // Fourteen digits with up to four zeros added stay below 10^18, which fits in 64 bits.
            if (p == res.ptr && digits <= 14 && decimals <= 4) {
                // Scales to ten-thousandths: 12.5 gives m = 125 with one decimal, and three more
                // zeros make 125000.
                for (int i = decimals; i < 4; ++i)
                    m *= 10;
                return fromRaw(negative ? -m : m);
            }
        }
    }
    return Decimal::fromDouble(value).toCurrency(mode);
}

Currency Currency::fromString(const QString& text)
{
    const QString t = text.trimmed();
    const auto refuse = [&text] {
        throw EngineError(err::InvalidValue,
                          QStringLiteral("'%1' is not a valid amount").arg(text.trimmed()));
    };
    // Plain text only: a sign, digits and at most one point; no exponent, no separators.
    qsizetype i = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
    bool seenDot = false, seenDigit = false;
    int fractionDigits = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.' && !seenDot) {
            seenDot = true;
        } else if (c.unicode() >= '0' && c.unicode() <= '9') {
            seenDigit = true;
            fractionDigits += seenDot ? 1 : 0;
        } else {
            refuse();
        }
    }
    // A lone sign or point gets through the loop, as does empty text, so at least one digit is
    // demanded here.
    if (!seenDigit)
        refuse();
    // Digits are counted as written, trailing zeros too: "1.00000" is refused although its value
    // would fit.
    if (fractionDigits > 4)
        throw EngineError(err::InvalidValue,
                          QStringLiteral("An amount has at most four decimals: '%1'").arg(t));
    return Decimal::fromString(t).toCurrency();
}

Currency Currency::rounded(int decimals) const
{
    if (decimals < 0 || decimals > 4)
        throw std::invalid_argument("decimals out of range");
    return Decimal::fromCurrency(*this)
        .rounded(decimals, decimal::Rounding::HalfAwayFromZero)
        .toCurrency();
}

double Currency::toDouble() const
{
    // Below 2^53, about 900,719,925,474 units, the count converts to double exactly and only the
    // division rounds. Above that the conversion could round as well, so the decimal text is
    // parsed instead, which rounds once.
    constexpr std::int64_t kExact = std::int64_t(1) << 53;
    if (raw_ > -kExact && raw_ < kExact)
        return static_cast<double>(raw_) / kScale; // one rounding of an exact quotient
    return toString().toDouble();
}

QString Currency::toString(int decimals) const
{
    if (decimals < 0 || decimals > 4)
        throw std::invalid_argument("decimals out of range");
    // With two places, 1.2350 gives 1.24 and -1.2350 gives -1.24.
    return Decimal::fromCurrency(*this)
        .rounded(decimals, decimal::Rounding::HalfAwayFromZero)
        .toString();
}

} // namespace db
