// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The rounding steps of document lines and totals. Products and quotients of quantities, prices
// and percentages are worked out exactly on the decimal values the user sees (3 x 19.99 is
// 59.97, not the 59.9699999... a double gives) with db::Decimal and rounded once, where the
// rule says. A result beyond the money range throws "The amount is too large".
#pragma once

#include <QVariant>

#include "platform/db/Currency.h"

namespace docarith {

// round4(qty x price): into the money type, halves to even.
db::Currency LineGross(double qty, db::Currency price);
// round2(round4(qty x price x discount / 100)): the discount of a line.
db::Currency LineDiscount(double qty, db::Currency price, double discount);
// round4(amount x rate / 100): a tax charged on an amount.
db::Currency PercentOf(db::Currency amount, double rate);
// round2(round4(amount / (rate / 100 + 1))): the part of a tax-inclusive amount before tax.
// A rate of -100 has no such part; the amount is returned whole.
db::Currency AmountBeforeTax(db::Currency amount, double rate);
// price - round2(round4(price x discount / 100)), the discount first taken to 4 decimals.
db::Currency PriceAfterDiscount(db::Currency price, double discount);
// A document's tax total: the sum of its line taxes plus 0.0001, to 2 decimals, halves away
// from zero (1.2349 gives 1.24, 1.2348 gives 1.23).
db::Currency TaxTotal(db::Currency lineTaxSum);
// To 2 decimals, halves away from zero.
db::Currency Round2(db::Currency value);
// A stored money value: a Currency as read, a double from an expression, NULL as zero.
db::Currency MoneyOf(const QVariant& value);
// Refuses NaN and infinity, which no quantity, percentage or rate may be.
void CheckNumber(double value);

} // namespace docarith
