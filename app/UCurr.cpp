// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UCurr.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/db/Decimal.h"

db::Currency FloatToCurrency(db::Currency value)
{
    // Quotient and remainder rather than adding half a step first, so that values at the ends of
    // the money range cannot overflow: the last two digits of the int64 limits are below 50.
    constexpr std::int64_t step = db::Currency::kScale / 100;
    std::int64_t units = value.raw() / step;
    const std::int64_t rest = value.raw() % step;
    if (rest >= step / 2)
        ++units;
    else if (rest <= -step / 2)
        --units;
    return db::Currency::fromRaw(units * step);
}

double RoundToDecimals(int decimals, double value)
{
    std::int64_t scaled = 0;
    try {
        scaled = db::decimal::roundScaled(value, decimals, db::decimal::Rounding::HalfAwayFromZero);
    } catch (const std::overflow_error&) {
        // Past 18 digits before the cut: a double has at most 17 significant digits, so none of
        // them lies below the last kept place and there is nothing to round.
        return value;
    }
    // Read "<scaled>e-<decimals>" back so that the result is the double nearest to the rounded
    // decimal value; dividing by a power of ten would round a second time.
    const std::string text = std::to_string(scaled) + "e-" + std::to_string(decimals);
    double result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::domain_error("rounded value cannot be read back");
    return result;
}

int RoundToInteger(double value)
{
    constexpr double limit = 4294967296.0; // well past the 32-bit range, well inside roundScaled's
    if (!std::isfinite(value) || std::fabs(value) >= limit)
        throw std::range_error("value outside the range of a 32-bit integer");
    const std::int64_t rounded =
        db::decimal::roundScaled(value, 0, db::decimal::Rounding::HalfEven);
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        throw std::range_error("value outside the range of a 32-bit integer");
    return static_cast<int>(rounded);
}

QString CurrencyToPlainText(db::Currency value)
{
    QString text = value.toString(4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}
