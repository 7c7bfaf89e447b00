// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Decimal rounding of floating-point values. A double such as 1.005 is really 1.00499999...;
// the program's rules round the decimal value the user sees, so rounding works on the shortest
// decimal text that reads back as the same double.
#pragma once

#include <cstdint>

namespace db::decimal {

enum class Rounding {
    HalfEven,        // banker's rounding: 2.5 -> 2, 3.5 -> 4
    HalfAwayFromZero // 2.5 -> 3, -2.5 -> -3
};

// Rounds `value` to `decimals` places (0 to 15) and returns it scaled by 10^decimals as an
// integer. Throws std::overflow_error when the result does not fit in 64 bits, and
// std::domain_error for NaN or infinity.
std::int64_t roundScaled(double value, int decimals, Rounding mode);

// Rounds `value` to `decimals` places and returns the nearest double.
double round(double value, int decimals, Rounding mode);

} // namespace db::decimal
