// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/Decimal.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace db::decimal {

namespace {

constexpr std::int64_t kPow10[] = {1LL,
                                   10LL,
                                   100LL,
                                   1000LL,
                                   10000LL,
                                   100000LL,
                                   1000000LL,
                                   10000000LL,
                                   100000000LL,
                                   1000000000LL,
                                   10000000000LL,
                                   100000000000LL,
                                   1000000000000LL,
                                   10000000000000LL,
                                   100000000000000LL,
                                   1000000000000000LL};

} // namespace

std::int64_t roundScaled(double value, int decimals, Rounding mode)
{
    if (!std::isfinite(value))
        throw std::domain_error("not a finite number");
    if (decimals < 0 || decimals > 15)
        throw std::invalid_argument("decimals out of range");

    // Shortest round-trip scientific form: d.ddddde[+-]x
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    *res.ptr = '\0';
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            digits.push_back(*p);
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;

    // value = 0.digits * 10^(exponent + 1); the integer part ends after (exponent + 1 + decimals)
    // digits of `digits`.
    const int keep = exponent + 1 + decimals;
    if (keep > 19)
        throw std::overflow_error("number too large");
    std::uint64_t scaled = 0; // 19 digits always fit
    for (int i = 0; i < keep; ++i)
        scaled = scaled * 10 + (i < static_cast<int>(digits.size()) ? digits[i] - '0' : 0);

    // Decide on the discarded digits.
    bool roundUp = false;
    if (keep >= 0 && keep < static_cast<int>(digits.size())) {
        const int first = digits[keep] - '0';
        bool restNonZero = false;
        for (std::size_t i = keep + 1; i < digits.size(); ++i)
            restNonZero = restNonZero || digits[i] != '0';
        if (first > 5 || (first == 5 && restNonZero))
            roundUp = true;
        else if (first == 5)
            roundUp = mode == Rounding::HalfAwayFromZero || (scaled % 2) != 0;
    } else if (keep == -1 || keep < -1) {
        // Every digit lies below the last kept place: only 0.5 units or more can round up,
        // which needs keep == 0 (handled above); anything smaller is zero.
        roundUp = false;
    }
    if (roundUp)
        ++scaled;
    if (scaled > static_cast<std::uint64_t>(INT64_MAX))
        throw std::overflow_error("number too large");
    const auto result = static_cast<std::int64_t>(scaled);
    return negative ? -result : result;
}

double round(double value, int decimals, Rounding mode)
{
    return static_cast<double>(roundScaled(value, decimals, mode)) /
           static_cast<double>(kPow10[decimals]);
}

} // namespace db::decimal
