// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/UCurr.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/db/Decimal.h"

// Rounding and text conversion of amounts and floating results are handed to the decimal routines,
// with the rule for halves chosen per function.
db::Currency FloatToCurrency(db::Currency value)
{
    return value.rounded(2);
}

double RoundToDecimals(int decimals, double value)
{
    return db::decimal::round(value, decimals, db::decimal::Rounding::HalfAwayFromZero);
}

int RoundToInteger(double value)
{
    constexpr double limit = 4294967296.0; // well past the 32-bit range
    // Keeps the value small enough for the 64-bit result of the rounding; the exact 32-bit limits
    // are checked afterwards.
    if (!std::isfinite(value) || std::fabs(value) >= limit)
        throw std::range_error("value outside the range of a 32-bit integer");
    const std::int64_t rounded =
        db::decimal::roundScaled(value, 0, db::decimal::Rounding::HalfEven);
    // Checked after rounding, as rounding can cross the limit: 2147483647.5 goes to the even
    // 2147483648 and throws, while 2147483647.4 gives 2147483647.
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        throw std::range_error("value outside the range of a 32-bit integer");
    return static_cast<int>(rounded);
}

QString CurrencyToPlainText(db::Currency value)
{
    return db::Decimal::fromCurrency(value).normalized().toString();
}
