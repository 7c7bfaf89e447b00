// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Fixed-point money value: a 64-bit count of ten-thousandths, as MONEY columns are read. Sums
// and differences are checked: beyond the range they throw "The amount is too large" rather
// than wrap round. Rounding goes through db::Decimal.
#pragma once

#include <climits>
#include <compare>
#include <cstdint>

#include <QMetaType>
#include <QString>

#include "platform/db/Decimal.h"

namespace db {

class Currency {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Currency() = default;

    static constexpr Currency fromRaw(std::int64_t raw)
    {
        Currency c;
        c.raw_ = raw;
        return c;
    }
    static constexpr Currency fromUnits(std::int64_t units) { return fromRaw(units * kScale); }

    // Floating point into the money type: nearest 0.0001, halves to even (on the decimal value).
    static Currency fromDouble(double value, decimal::Rounding mode = decimal::Rounding::HalfEven);

    // Plain decimal text with "." as separator ("-12.5", "1234.5678"); throws db::EngineError
    // (err::InvalidValue, with a message for the user) for anything else, more than four
    // decimals or an amount beyond the range.
    static Currency fromString(const QString& text);

    constexpr std::int64_t raw() const { return raw_; }
    // The nearest double, also beyond 2^53 ten-thousandths where a division would round twice.
    double toDouble() const;

    // Locale-independent text with exactly `decimals` places (0 to 4), rounding halves away from
    // zero when places are dropped: for SQL, URLs and files.
    QString toString(int decimals = 4) const;

    // Rounded to `decimals` places (0 to 4), halves away from zero.
    Currency rounded(int decimals) const;

    // The largest amount, either side of zero, that a MONEY column gives back to the last of
    // its four decimals: the column keeps a double, whose steps stay below 0.0001 only up to
    // 2^39. Beyond it a stored amount reads back as another one, or as none at all.
    static constexpr std::int64_t kStorableUnits = 500'000'000'000LL;
    static constexpr Currency storableLimit() { return fromUnits(kStorableUnits); }
    bool isStorable() const
    {
        return raw_ >= -kStorableUnits * kScale && raw_ <= kStorableUnits * kScale;
    }
    // Throws "The amount is too large ..." with the limit for an amount a column cannot keep.
    void checkStorable() const;

    constexpr Currency operator-() const
    {
        if (raw_ == INT64_MIN)
            tooLarge();
        return fromRaw(-raw_);
    }
    constexpr Currency& operator+=(Currency o)
    {
        if (__builtin_add_overflow(raw_, o.raw_, &raw_))
            tooLarge();
        return *this;
    }
    constexpr Currency& operator-=(Currency o)
    {
        if (__builtin_sub_overflow(raw_, o.raw_, &raw_))
            tooLarge();
        return *this;
    }
    friend constexpr Currency operator+(Currency a, Currency b) { return a += b; }
    friend constexpr Currency operator-(Currency a, Currency b) { return a -= b; }
    friend constexpr bool operator==(Currency a, Currency b) = default;
    friend constexpr auto operator<=>(Currency a, Currency b) = default;

private:
    [[noreturn]] static void tooLarge();

    std::int64_t raw_ = 0;
};

} // namespace db

Q_DECLARE_METATYPE(db::Currency)
