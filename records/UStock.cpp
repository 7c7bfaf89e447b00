// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UStock.h"

#include <map>
#include <optional>

#include "company/UCurr.h"
#include "platform/db/Datasets.h"
#include "records/UDocument.h"

namespace stock {

// Turns the difference between two sets of document lines into changes of the quantity on hand.
// StockDirection gives the sign for a type, StockLinesOf reads a dataset into plain lines, and
// ApplyStockMoves nets the two sets per item and writes the result in one transaction. An empty
// `before` books all of `after`; an empty `after` takes all of `before` back.
int StockDirection(int docTypeID)
{
    switch (docTypeID) {
    case doctype::Invoice:
    case doctype::DebitNote:
        return -1;
    case doctype::CreditNote:
    case doctype::StockReceipt:
        return 1;
    default:
        return 0;
    }
}

bool MovesStock(int docTypeID)
{
    return StockDirection(docTypeID) != 0;
}

double RoundQty(double qty)
{
    return RoundToDecimals(6, qty);
}

TStockLines StockLinesOf(db::Dataset& lines)
{
    TStockLines result;
    if (!lines.isActive())
        return result;
    const db::Field& item = lines.fieldByName(QStringLiteral("InvtItemID"));
    const db::Field& qty = lines.fieldByName(QStringLiteral("Qty"));
    const int n = lines.recordCount();
    result.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        result.push_back(
            {lines.valueAt(i, item).toString().trimmed(), lines.valueAt(i, qty).toDouble()});
    return result;
}

std::vector<TStockMove> ApplyStockMoves(db::Session& session, int docTypeID,
                                        const TStockLines& before, const TStockLines& after)
{
    std::vector<TStockMove> moves;
    const int direction = StockDirection(docTypeID);
    if (direction == 0)
        return moves;

    // Two lines of one item count as one quantity.
    std::map<QString, double> change;
    for (const TStockLine& l : after)
        if (!l.InvtItemID.trimmed().isEmpty())
            change[l.InvtItemID.trimmed()] += l.Qty;
    // Subtracting leaves the net change: 5 before and 8 after give 3, which an invoice (-1) turns
    // into 3 less on hand; 5 before and nothing after give -5, which puts 5 back.
    for (const TStockLine& l : before)
        if (!l.InvtItemID.trimmed().isEmpty())
            change[l.InvtItemID.trimmed()] -= l.Qty;

    const QString select =
        QStringLiteral(
            "SELECT \"QtyOnHand\", \"NonStockItem\" FROM \"InvtList\" WHERE \"ID\" = ?") +
        session.dialect().lockRows(false);
    const QString update =
        QStringLiteral("UPDATE \"InvtList\" SET \"QtyOnHand\" = ? WHERE \"ID\" = ?");
    db::Transaction tx(session);
    // Prepared once for all the items of the document.
    std::optional<db::SqlStatement> read;
    std::optional<db::SqlStatement> write;
    // The map runs in item order, so two saves that share items lock their rows in the same
    // sequence.
    for (const auto& [item, delta] : change) {
        // Rounding drops the binary residue of sums such as 0.1 + 0.2 - 0.3, so an item with no
        // real change is neither read nor written.
        const double qty = RoundQty(delta);
        if (qty == 0.0)
            continue;
        if (!read) {
            read.emplace(session.prepare(select));
            write.emplace(session.prepare(update));
        }
        read->bind(0, item).exec();
        if (!read->next()) {
            read->reset();
            continue;
        }
        const bool nonStock = read->value(QStringLiteral("NonStockItem")).toBool();
        const double was = read->value(QStringLiteral("QtyOnHand")).toDouble();
        read->reset();
        if (nonStock)
            continue;
        const double now = RoundQty(was + direction * qty);
        write->bind(0, now).bind(1, item).exec();
        moves.push_back({item, was, now});
    }
    tx.commit();
    return moves;
}

} // namespace stock
