// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The shared rounding routines of money and floating-point results. They round the decimal value
// the user sees (1.005 is 1.005, not the 1.00499999... the double holds) and never depend on the
// user's locale.
#pragma once

#include <QString>

#include "platform/db/Currency.h"

// The money value rounded to 2 decimals, halves away from zero (1.005 gives 1.01, -1.005 gives
// -1.01). A floating result becomes money first through db::Currency::fromDouble, which rounds to
// 0.0001, halves to even.
db::Currency FloatToCurrency(db::Currency value);

// The value rounded to `decimals` places (0 to 15), halves away from zero. Throws
// std::invalid_argument for another number of places and db::EngineError for NaN or infinity.
double RoundToDecimals(int decimals, double value);

// The nearest integer, halves to the even neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2).
// Throws std::range_error when the result does not fit in 32 bits or the value is not a number.
int RoundToInteger(double value);

// The shortest plain text of an amount: "." as separator, no thousands separators, trailing
// zeros dropped ("12.5", "-3", "0.0001"). For URLs, SQL text and files, whatever the locale.
QString CurrencyToPlainText(db::Currency value);
