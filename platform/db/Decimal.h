// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The program's one exact decimal type. A double such as 1.005 is really 1.00499999...; the
// program's rules work on the decimal value the user sees, so a double becomes the shortest
// decimal text that reads back as the same double, and every product, sum and rounding after
// that is exact. Money (db::Currency), the formats of platform/text, the rounding routines and
// the document arithmetic are thin names over this type.
#pragma once

#include <cstdint>

#include <QString>

namespace db {

class Currency;

namespace decimal {

enum class Rounding {
    HalfEven,         // banker's rounding: 2.5 -> 2, 3.5 -> 4
    HalfAwayFromZero, // 2.5 -> 3, -2.5 -> -3
    TowardZero        // 2.9 -> 2, -2.9 -> -2
};

// The program's own messages for values that cannot be worked with. Both are thrown as
// db::EngineError with err::InvalidValue.
QString tooLargeMessage();   // "The amount is too large"
QString notANumberMessage(); // "The value is not a number"

// Rounds `value` to `decimals` places (0 to 15) and returns it scaled by 10^decimals as an
// integer. Throws db::EngineError when the value is not finite or the result does not fit in
// 64 bits, std::invalid_argument for another number of places.
std::int64_t roundScaled(double value, int decimals, Rounding mode);

// `value` rounded to `decimals` places (0 to 15), as the double nearest to the rounded decimal
// value (rounded once: never divided by a power of ten afterwards). Values too large to have
// digits below that place are returned as they are.
double round(double value, int decimals, Rounding mode);

} // namespace decimal

// An exact decimal number: mantissa x 10^-scale with a 128-bit mantissa (some 38 digits) and a
// scale of 0 or more. Every operation is exact or throws; rounding happens only when asked for,
// by a named rule.
class Decimal {
public:
    __extension__ typedef __int128 Wide;

    constexpr Decimal() = default;

    // The shortest decimal text that reads back as `value`; NaN and infinity are refused.
    static Decimal fromDouble(double value);
    static Decimal fromCurrency(Currency value);
    static Decimal fromInteger(std::int64_t value) { return Decimal(value, 0); }
    // mantissa x 10^-scale
    static Decimal fromScaled(std::int64_t mantissa, int scale) { return Decimal(mantissa, scale); }
    // Plain decimal text: optional sign, digits with at most one ".", optional exponent ("1e5").
    // Throws db::EngineError for anything else ("nan", "inf" and empty text included).
    static Decimal fromString(const QString& text);

    Wide mantissa() const { return mantissa_; }
    int scale() const { return scale_; }
    int sign() const { return mantissa_ < 0 ? -1 : mantissa_ > 0 ? 1 : 0; }
    bool isZero() const { return mantissa_ == 0; }
    Decimal abs() const { return mantissa_ < 0 ? -*this : *this; }

    Decimal operator-() const { return Decimal(-mantissa_, scale_); }
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b) { return a + -b; }
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // Moves the decimal point: x.shifted(-2) is x / 100, exactly.
    Decimal shifted(int places) const;
    // a / b rounded to `scale` places by `mode`; b must not be zero.
    static Decimal divide(const Decimal& a, const Decimal& b, int scale, decimal::Rounding mode);

    // Rounded to `places` decimals (0 or more); a value with fewer places stays as it is.
    Decimal rounded(int places, decimal::Rounding mode) const;
    // The same value without trailing zeros in its fraction (12.50 -> 12.5).
    Decimal normalized() const;
    // The value rounded to `places` decimals and scaled by 10^places; throws when it does not
    // fit in 64 bits.
    std::int64_t scaledTo(int places, decimal::Rounding mode) const;
    // Into the money type: nearest 0.0001 by `mode`; throws "The amount is too large" beyond
    // its range.
    Currency toCurrency(decimal::Rounding mode = decimal::Rounding::HalfEven) const;
    // The double nearest to the exact value.
    double toDouble() const;
    // Plain text with "." and exactly scale() decimals ("-12.50").
    QString toString() const;
    // The digits of |value| rounded to `places` decimals, without a point ("1234" for 12.34 at
    // two places); the formats build their text from it.
    QString digits(int places, decimal::Rounding mode) const;

    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return compare(a, b) < 0; }
    friend bool operator>(const Decimal& a, const Decimal& b) { return compare(a, b) > 0; }
    friend bool operator<=(const Decimal& a, const Decimal& b) { return compare(a, b) <= 0; }
    friend bool operator>=(const Decimal& a, const Decimal& b) { return compare(a, b) >= 0; }

private:
    constexpr Decimal(Wide mantissa, int scale)
        : mantissa_(mantissa)
        , scale_(scale)
    {}
    static int compare(const Decimal& a, const Decimal& b);

    Wide mantissa_ = 0;
    int scale_ = 0;
};

} // namespace db
