// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/Decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/db/Currency.h"
#include "platform/db/EngineError.h"

namespace db {

using Wide = Decimal::Wide;

namespace {

constexpr int kMaxDigits = 38; // 10^38 still fits in 127 bits
constexpr int kMaxScale = 400; // below the smallest double's last digit
// The largest mantissa, 2^127 - 1. The arithmetic here also refuses -2^127, the one value with no
// positive counterpart, so that a mantissa can be negated freely.
constexpr Wide kWideMax = ~(Wide(1) << 127);

// Has no overflow check of its own: n must not exceed kMaxDigits, which callers test first. For n
// = 0 the result is 1.
Wide pow10(int n)
{
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

[[noreturn]] void tooLarge()
{
    throw EngineError(err::InvalidValue, decimal::tooLargeMessage());
}

[[noreturn]] void notANumber(const QString& text)
{
    throw EngineError(err::InvalidValue, decimal::notANumberMessage(),
                      QStringLiteral("'%1'").arg(text));
}

// Returns true when the product does not fit, counting -2^127 as not fitting. `*out` is written
// even then, so it must not be used after a true result.
bool mulOverflows(Wide a, Wide b, Wide* out)
{
    return __builtin_mul_overflow(a, b, out) || *out == -kWideMax - 1;
}

// Zero counts as one digit. Negating m relies on -2^127 never being a mantissa.
int digitCount(Wide m)
{
    if (m < 0)
        m = -m;
    int n = 1;
    while (m >= 10) {
        m /= 10;
        ++n;
    }
    return n;
}

// q = m / 10^places rounded by `mode`; places > 0.
Wide divideRounded(Wide m, Wide divisor, decimal::Rounding mode)
{
    const Wide q = m / divisor; // truncates toward zero
    const Wide r = m % divisor;
    if (r == 0 || mode == decimal::Rounding::TowardZero)
        return q;
    const Wide absR = r < 0 ? -r : r;
    const Wide absD = divisor < 0 ? -divisor : divisor;
    // Comparing the remainder with what is missing to the next unit finds the half without
    // doubling the remainder, which could overflow.
    const Wide rest = absD - absR; // no overflow: both lie in [0, absD]
    // The sign comes from the operands because q may already be 0: -7 / 10 gives q = 0 and r = -7,
    // and must round to -1.
    const bool negative = (m < 0) != (divisor < 0);
    bool up = absR > rest;
    // An exact half. Under HalfEven only an odd q moves: -25 / 10 has q = -2 and stays, -35 / 10
    // has q = -3 and becomes -4.
    if (absR == rest)
        up = mode == decimal::Rounding::HalfAwayFromZero || (q % 2) != 0;
    return up ? (negative ? q - 1 : q + 1) : q;
}

QString wideToText(Wide m)
{
    if (m == 0)
        return QStringLiteral("0");
    std::string s;
    const bool negative = m < 0;
    while (m != 0) {
        // The remainder has the sign of m, so the sign is dropped digit by digit and m itself is
        // never negated. Digits come out last first, hence the reverse at the end.
        const int d = static_cast<int>(m % 10);
        s.push_back(static_cast<char>('0' + (d < 0 ? -d : d)));
        m /= 10;
    }
    if (negative)
        s.push_back('-');
    std::reverse(s.begin(), s.end());
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

namespace decimal {

QString tooLargeMessage()
{
    return QStringLiteral("The amount is too large");
}

QString notANumberMessage()
{
    return QStringLiteral("The value is not a number");
}

// With 1.005 and two places, the decimal is 1005 at scale 3, a true half: HalfAwayFromZero gives
// 101 and HalfEven gives 100. Binary arithmetic on the double would not see the half.
std::int64_t roundScaled(double value, int decimals, Rounding mode)
{
    if (decimals < 0 || decimals > 15)
        throw std::invalid_argument("decimals out of range");
    return Decimal::fromDouble(value).scaledTo(decimals, mode);
}

double round(double value, int decimals, Rounding mode)
{
    if (decimals < 0 || decimals > 15)
        throw std::invalid_argument("decimals out of range");
    if (!std::isfinite(value))
        notANumber(QString::number(value));
    // From 2^53 on a double holds whole numbers only: there is nothing below the point.
    if (std::fabs(value) >= 9007199254740992.0)
        return value;
    return Decimal::fromDouble(value).rounded(decimals, mode).toDouble();
}

} // namespace decimal

// std::to_chars without a precision writes the shortest text that reads back as the same double,
// whatever the locale. It may use an exponent, which fromString accepts.
Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        notANumber(QString::number(value));
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return fromString(QString::fromLatin1(buf, res.ptr - buf));
}

Decimal Decimal::fromCurrency(Currency value)
{
    return Decimal(value.raw(), 4);
}

// Collects all digits into one integer and counts those after the point, then lets the exponent
// move the scale: "1.5e-3" gives mantissa 15 and scale 1 + 3 = 4, which is 0.0015.
Decimal Decimal::fromString(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    Wide m = 0;
    int scale = 0;
    bool point = false, digit = false, full = false, roundUp = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c.unicode() < '0' || c.unicode() > '9')
            break;
        digit = true;
        const int d = c.unicode() - '0';
        if (full) {
            // Past 38 digits: only a fraction may lose its last places, rounded on the first.
            if (!point)
                tooLarge();
            continue;
        }
        // The next digit is tried in a separate variable, so m keeps its last good value when the
        // digit does not fit.
        Wide next = 0;
        if (mulOverflows(m, 10, &next) || __builtin_add_overflow(next, d, &next)) {
            if (!point)
                tooLarge();
            full = true;
            // The first lost digit alone decides, since 5 or more is at least half a unit. The
            // sign is applied later, so halves move away from zero.
            roundUp = d >= 5;
            continue;
        }
        m = next;
        if (point)
            ++scale;
    }
    if (!digit)
        notANumber(text);
    if (i < t.size()) {
        // Whatever stopped the digit loop must be an exponent mark; a second point or a stray
        // letter ends here.
        if (t[i] != u'e' && t[i] != u'E')
            notANumber(text);
        bool ok = false;
        const int exponent = t.mid(i + 1).toInt(&ok);
        if (!ok || exponent > 1000 || exponent < -1000)
            notANumber(text);
        scale -= exponent;
    }
    if (roundUp)
        ++m;
    // A scale is never negative, so the missing zeros go into the mantissa: "1e5" becomes 100000
    // at scale 0.
    if (scale < 0) {
        if (-scale > kMaxDigits)
            tooLarge();
        if (mulOverflows(m, pow10(-scale), &m))
            tooLarge();
        scale = 0;
    }
    Decimal d(negative ? -m : m, scale);
    if (scale > kMaxScale)
        d = d.rounded(kMaxScale, decimal::Rounding::HalfEven);
    return d;
}

// Only zeros after the point go: 12.50 becomes 12.5, but 100 stays 100. Zero ends at scale 0.
Decimal Decimal::normalized() const
{
    Decimal d = *this;
    while (d.scale_ > 0 && d.mantissa_ % 10 == 0) {
        d.mantissa_ /= 10;
        --d.scale_;
    }
    return d;
}

Decimal operator+(const Decimal& a, const Decimal& b)
{
    // Dropping trailing zeros first leaves the most room for bringing both to one scale.
    Decimal x = a.normalized(), y = b.normalized();
    if (x.scale_ < y.scale_)
        std::swap(x, y);
    // y has the fewer places: give it x's. Should that not fit, x keeps as many places as fit,
    // which only happens some 20 places below anything the program rounds to.
    Wide raised = 0;
    while (x.scale_ > y.scale_ &&
           (x.scale_ - y.scale_ > kMaxDigits ||
            mulOverflows(y.mantissa_, pow10(x.scale_ - y.scale_), &raised))) {
        // For 10^30 + 10^-20, y has 31 digits and room is 7, so x is rounded to 7 places and 10^30
        // x 10^7 fits. Taking at most x.scale_ - 1 makes each pass drop a place, so the loop ends.
        const int room = kMaxDigits - digitCount(y.mantissa_);
        x = x.rounded(std::max(y.scale_, std::min(x.scale_ - 1, y.scale_ + room)),
                      decimal::Rounding::HalfEven);
    }
    // With equal scales the loop condition does not compute `raised`, or leaves an overflowed
    // value from an earlier pass.
    if (x.scale_ == y.scale_)
        raised = y.mantissa_;
    Wide sum = 0;
    if (__builtin_add_overflow(x.mantissa_, raised, &sum) || sum == -kWideMax - 1)
        tooLarge();
    return Decimal(sum, x.scale_);
}

Decimal operator*(const Decimal& a, const Decimal& b)
{
    Decimal x = a.normalized(), y = b.normalized();
    Wide product = 0;
    while (mulOverflows(x.mantissa_, y.mantissa_, &product)) {
        // More than 38 digits: the operand with more places gives up its last ones. When
        // neither has places left the product itself is too large.
        Decimal& longer = x.scale_ >= y.scale_ ? x : y;
        if (longer.scale_ == 0)
            tooLarge();
        // Factors of p and q digits give at most p + q digits, so the surplus over 38 is dropped
        // in one go. At least one place goes each time, so the loop ends or throws.
        const int excess = digitCount(x.mantissa_) + digitCount(y.mantissa_) - kMaxDigits;
        longer = longer
                     .rounded(std::max(0, longer.scale_ - std::max(1, excess)),
                              decimal::Rounding::HalfEven)
                     .normalized();
    }
    // The scales add up: 1.5 x 0.25 is 15 x 25 = 375 at scale 3, or 0.375.
    Decimal r(product, x.scale_ + y.scale_);
    if (r.scale_ > kMaxScale)
        r = r.rounded(kMaxScale, decimal::Rounding::HalfEven);
    return r;
}

// Only the scale changes unless it would fall below 0; then the mantissa takes the zeros: 5
// shifted by 2 becomes 500 at scale 0.
Decimal Decimal::shifted(int places) const
{
    Decimal d = *this;
    d.scale_ -= places;
    if (d.scale_ < 0) {
        if (-d.scale_ > kMaxDigits || mulOverflows(d.mantissa_, pow10(-d.scale_), &d.mantissa_))
            tooLarge();
        d.scale_ = 0;
    }
    return d;
}

Decimal Decimal::divide(const Decimal& a, const Decimal& b, int scale, decimal::Rounding mode)
{
    if (b.isZero())
        throw EngineError(err::InvalidValue, QStringLiteral("Division by zero"));
    const Decimal x = a.normalized(), y = b.normalized();
    // a / b at `scale` places = x.m * 10^(scale + y.s - x.s) / y.m
    const int shift = scale + y.scale_ - x.scale_;
    Wide num = x.mantissa_, den = y.mantissa_;
    if (shift > 0) {
        if (shift > kMaxDigits || mulOverflows(num, pow10(shift), &num))
            tooLarge();
    } else if (shift < 0) {
        if (-shift > kMaxDigits || mulOverflows(den, pow10(-shift), &den))
            return Decimal(0, scale); // the divisor is beyond every digit of the result
    }
    return Decimal(divideRounded(num, den, mode), scale);
}

Decimal Decimal::rounded(int places, decimal::Rounding mode) const
{
    if (places < 0)
        throw std::invalid_argument("negative number of places");
    // The value is not padded, so the result may have fewer than `places` decimals; scaledTo() and
    // digits() make up the difference themselves.
    if (places >= scale_)
        return *this;
    const int drop = scale_ - places;
    if (drop > kMaxDigits) // |mantissa| < 10^39: below half a unit of the last kept place
        return Decimal(0, places);
    return Decimal(divideRounded(mantissa_, pow10(drop), mode), places);
}

// 12.5 at four places stays at scale 1 after rounding and is then raised to 125 x 1000 = 125000.
// The 64-bit limits are tested on the wide value, before the cast could cut it.
std::int64_t Decimal::scaledTo(int places, decimal::Rounding mode) const
{
    const Decimal r = rounded(places, mode);
    Wide m = r.mantissa_;
    if (r.scale_ < places &&
        (places - r.scale_ > kMaxDigits || mulOverflows(m, pow10(places - r.scale_), &m)))
        tooLarge();
    if (m > Wide(INT64_MAX) || m < Wide(INT64_MIN))
        tooLarge();
    return static_cast<std::int64_t>(m);
}

Currency Decimal::toCurrency(decimal::Rounding mode) const
{
    return Currency::fromRaw(scaledTo(4, mode));
}

// Goes through text such as "1005e-3" because std::from_chars rounds once to the nearest double.
// Converting the mantissa and dividing by a power of ten would round more than once.
double Decimal::toDouble() const
{
    const std::string text =
        (wideToText(mantissa_) + QStringLiteral("e-") + QString::number(scale_)).toStdString();
    double result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (error == std::errc::result_out_of_range)
        return mantissa_ == 0 ? 0.0 : result; // underflow reads as zero
    if (error != std::errc())
        throw std::logic_error("decimal text cannot be read back");
    return result;
}

QString Decimal::toString() const
{
    QString s = wideToText(mantissa_ < 0 ? -mantissa_ : mantissa_);
    if (scale_ > 0) {
        // Zeros are added until one digit stands before the point: mantissa 5 at scale 3 becomes
        // "0005" and then "0.005". The sign comes last so that it is not counted as a digit.
        if (s.size() <= scale_)
            s = QString(scale_ - s.size() + 1, u'0') + s;
        s.insert(s.size() - scale_, u'.');
    }
    return mantissa_ < 0 ? QLatin1Char('-') + s : s;
}

QString Decimal::digits(int places, decimal::Rounding mode) const
{
    const Decimal r = rounded(places, mode);
    Wide m = r.mantissa_ < 0 ? -r.mantissa_ : r.mantissa_;
    QString s = wideToText(m);
    // Zeros are appended as text, so the result is not bound by the mantissa's size: 12.5 at three
    // places gives "12500". Zero stays "0", and 0.05 at two places gives "5" without leading
    // zeros.
    if (m != 0 && r.scale_ < places)
        s += QString(places - r.scale_, u'0');
    return s;
}

// Compares values, not representations, so 1.50 equals 1.5. For 1.5 and 1.25 the operands are
// swapped, 15 is raised to 150, 125 < 150 gives -1, and the swap turns it into 1.
int Decimal::compare(const Decimal& a, const Decimal& b)
{
    if (a.sign() != b.sign())
        return a.sign() < b.sign() ? -1 : 1;
    Decimal x = a, y = b;
    const bool swapped = x.scale_ < y.scale_;
    if (swapped)
        std::swap(x, y);
    Wide raised = 0;
    int result = 0;
    if (x.scale_ - y.scale_ > kMaxDigits ||
        mulOverflows(y.mantissa_, pow10(x.scale_ - y.scale_), &raised))
        result = y.sign() > 0 ? -1 : 1; // |y| is beyond anything x can hold
    else
        result = x.mantissa_ < raised ? -1 : x.mantissa_ > raised ? 1 : 0;
    return swapped ? -result : result;
}

} // namespace db
