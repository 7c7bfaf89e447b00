// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UDocArithmetic.h"

#include "platform/db/Decimal.h"

namespace docarith {
namespace {

using db::Decimal;
using db::decimal::Rounding;

Decimal exact(double value)
{
    return Decimal::fromDouble(value);
}

Decimal exact(db::Currency value)
{
    return Decimal::fromCurrency(value);
}

// A percentage as the fraction it stands for: 7.5 -> 0.075.
Decimal percent(double rate)
{
    return exact(rate).shifted(-2);
}

} // namespace

db::Currency LineGross(double qty, db::Currency price)
{
    return (exact(qty) * exact(price)).toCurrency();
}

db::Currency LineDiscount(double qty, db::Currency price, double discount)
{
    // The product is rounded twice: 1 x 0.0998 at 5 percent is 0.00499, which becomes 0.0050 in
    // the money type and then 0.01, where a single rounding would give 0.00.
    return Round2((exact(qty) * exact(price) * percent(discount)).toCurrency());
}

db::Currency PercentOf(db::Currency amount, double rate)
{
    return (exact(amount) * percent(rate)).toCurrency();
}

db::Currency AmountBeforeTax(db::Currency amount, double rate)
{
    const Decimal divisor = percent(rate) + Decimal::fromInteger(1);
    if (divisor.isZero())
        return amount;
    return Round2(Decimal::divide(exact(amount), divisor, 4, Rounding::HalfEven).toCurrency());
}

db::Currency PriceAfterDiscount(db::Currency price, double discount)
{
    // The money type keeps 4 decimals, so a discount of 0.00004 counts as none and the price comes
    // back unrounded.
    const db::Currency d = db::Currency::fromDouble(discount);
    if (d == db::Currency{})
        return price;
    return price - Round2((exact(price) * exact(d).shifted(-2)).toCurrency());
}

db::Currency TaxTotal(db::Currency lineTaxSum)
{
    // The added step is the smallest money amount; it pulls a negative sum towards zero, so
    // -1.2350 gives -1.23.
    return (lineTaxSum + db::Currency::fromRaw(1)).rounded(2);
}

db::Currency Round2(db::Currency value)
{
    return value.rounded(2);
}

void CheckNumber(double value)
{
    exact(value);
}

db::Currency MoneyOf(const QVariant& value)
{
    if (!value.isValid())
        return {};
    // A stored Currency is taken as it is, ahead of the double conversion below, so it loses no
    // digits on the way.
    if (value.metaType().id() == qMetaTypeId<db::Currency>())
        return value.value<db::Currency>();
    return db::Currency::fromDouble(value.toDouble());
}

} // namespace docarith
