// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The adaptation of a standard document layout to the open company: the ship-to block, the line
// columns that the company has switched on and its taxes, and the footer rows of its tax type.
// Works on the named objects of the layout only; a layout without one of them skips it.
#pragma once

#include <functional>

#include <QString>

namespace report {
class Layout;
}

struct TDocLayoutSettings {
    int TaxType = 0; // 0 none, 1 one tax, 2 two taxes
    bool ShowShipTo = true;
    // The company's own header and footer fields (HMemo1, HMemo2, FMemo1, FMemo2) in use.
    bool HeaderMemo1 = true;
    bool HeaderMemo2 = true;
    bool FooterMemo1 = true;
    bool FooterMemo2 = true;
    // Whether a line column (by its DocBodySpec column name) is switched on; unset: every one.
    std::function<bool(const QString& columnName)> ColumnEnabled;
};

// The narrowest the description column is made, in millimetres, however many columns are on:
// room for about twenty characters; the other columns share what is left.
inline constexpr double kMinDescriptionWidth = 36.0;

// Top of a footer row (after-tax total, amount paid, amount due, exchange rate, foreign total,
// foreign balance: rows 0 to 5) for a tax type, in millimetres from the top of its band.
double FooterRowTop(int row, int taxType);

void AdaptStandardLayout(report::Layout& layout, const TDocLayoutSettings& settings);
