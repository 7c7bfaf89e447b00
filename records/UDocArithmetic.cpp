// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UDocArithmetic.h"

#include <cmath>
#include <optional>
#include <stdexcept>

#include <QLocale>
#include <QString>

#include "app/UCurr.h"
#include "platform/db/Decimal.h"

namespace docarith {
namespace {

__extension__ typedef __int128 Wide;

// mantissa x 10^-scale, exactly.
struct Exact {
    Wide mantissa = 0;
    int scale = 0;
};

std::optional<Wide> pow10(int n)
{
    if (n < 0 || n > 37)
        return std::nullopt;
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

std::optional<Wide> mul(Wide a, Wide b)
{
    Wide r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        return std::nullopt;
    return r;
}

// The shortest decimal text that reads back as the same double, as an exact value.
std::optional<Exact> exactOf(double value)
{
    if (!std::isfinite(value))
        throw std::domain_error("not a number");
    const QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    Exact e;
    bool negative = false;
    int exponent = 0;
    int i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    bool fraction = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit()) {
            const auto m = mul(e.mantissa, 10);
            if (!m)
                return std::nullopt;
            e.mantissa = *m + (c.unicode() - u'0');
            if (fraction)
                ++e.scale;
        } else if (c == u'.') {
            fraction = true;
        } else if (c == u'e' || c == u'E') {
            exponent = text.mid(i + 1).toInt();
            break;
        }
    }
    e.scale -= exponent;
    if (e.scale < 0) {
        const auto p = pow10(-e.scale);
        const auto m = p ? mul(e.mantissa, *p) : std::nullopt;
        if (!m)
            return std::nullopt;
        e.mantissa = *m;
        e.scale = 0;
    }
    if (negative)
        e.mantissa = -e.mantissa;
    return e;
}

Exact exactOf(db::Currency value)
{
    return {value.raw(), 4};
}

std::optional<Exact> times(const std::optional<Exact>& a, const std::optional<Exact>& b)
{
    if (!a || !b)
        return std::nullopt;
    const auto m = mul(a->mantissa, b->mantissa);
    if (!m)
        return std::nullopt;
    return Exact{*m, a->scale + b->scale};
}

// num / den to the nearest whole number, halves to even.
Wide divideHalfEven(Wide num, Wide den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const bool negative = num < 0;
    const Wide n = negative ? -num : num;
    Wide q = n / den;
    const Wide r = n % den;
    const Wide twice = r * 2; // r < den, and den stays far below the limit here
    if (twice > den || (twice == den && (q % 2) != 0))
        ++q;
    return negative ? -q : q;
}

db::Currency toCurrency(Wide raw)
{
    if (raw > Wide(INT64_MAX) || raw < Wide(INT64_MIN))
        throw std::overflow_error("amount out of range");
    return db::Currency::fromRaw(static_cast<std::int64_t>(raw));
}

// Into the money type: to 4 decimals, halves to even.
std::optional<db::Currency> round4(const std::optional<Exact>& e)
{
    if (!e)
        return std::nullopt;
    if (e->scale <= 4) {
        const auto p = pow10(4 - e->scale);
        const auto m = p ? mul(e->mantissa, *p) : std::nullopt;
        if (!m)
            return std::nullopt;
        return toCurrency(*m);
    }
    const auto p = pow10(e->scale - 4);
    if (!p)
        return e->mantissa == 0 ? std::optional(db::Currency{}) : std::nullopt;
    return toCurrency(divideHalfEven(e->mantissa, *p));
}

// For values too long to work out exactly (some 38 digits): the floating product, rounded the
// same way.
db::Currency viaDouble(long double value)
{
    return db::Currency::fromDouble(static_cast<double>(value));
}

} // namespace

db::Currency LineGross(double qty, db::Currency price)
{
    if (const auto r = round4(times(exactOf(qty), exactOf(price))))
        return *r;
    return viaDouble(static_cast<long double>(qty) * price.toDouble());
}

db::Currency LineDiscount(double qty, db::Currency price, double discount)
{
    auto product = times(times(exactOf(qty), exactOf(price)), exactOf(discount));
    if (product)
        product->scale += 2;
    if (const auto r = round4(product))
        return FloatToCurrency(*r);
    return FloatToCurrency(
        viaDouble(static_cast<long double>(qty) * price.toDouble() * discount / 100));
}

db::Currency PercentOf(db::Currency amount, double rate)
{
    auto product = times(exactOf(amount), exactOf(rate));
    if (product)
        product->scale += 2;
    if (const auto r = round4(product))
        return *r;
    return viaDouble(static_cast<long double>(amount.toDouble()) * rate / 100);
}

db::Currency AmountBeforeTax(db::Currency amount, double rate)
{
    // amount / (rate / 100 + 1) = amount x 100 x 10^s / (m + 100 x 10^s) for a rate m x 10^-s;
    // in ten-thousandths that is raw x 100 x 10^s / (m + 100 x 10^s).
    const auto r = exactOf(rate);
    if (r) {
        const auto p = pow10(r->scale);
        const auto hundred = p ? mul(*p, 100) : std::nullopt;
        const auto num = hundred ? mul(amount.raw(), *hundred) : std::nullopt;
        if (num) {
            const Wide den = *hundred + r->mantissa;
            if (den == 0)
                return amount;
            return FloatToCurrency(toCurrency(divideHalfEven(*num, den)));
        }
    }
    const long double den = static_cast<long double>(rate) / 100 + 1;
    if (den == 0)
        return amount;
    return FloatToCurrency(viaDouble(amount.toDouble() / den));
}

db::Currency PriceAfterDiscount(db::Currency price, double discount)
{
    const db::Currency d = db::Currency::fromDouble(discount);
    if (d == db::Currency{})
        return price;
    return price - FloatToCurrency(PercentOf(price, d.toDouble()));
}

db::Currency TaxTotal(db::Currency lineTaxSum)
{
    return (lineTaxSum + db::Currency::fromRaw(1)).rounded(2);
}

db::Currency Round2(db::Currency value)
{
    return value.rounded(2);
}

} // namespace docarith
