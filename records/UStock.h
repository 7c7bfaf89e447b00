// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The stock rule of documents, in one place: which types move stock and which way, and the
// quantity-on-hand changes that follow from a document's lines before and after a change. The
// document save, the deletion of a document and the upgrade's conversion all go through it.
#pragma once

#include <vector>

#include <QString>

namespace db {
class Dataset;
class Session;
} // namespace db

namespace stock {

// One document line as stock sees it.
struct TStockLine {
    QString InvtItemID;
    double Qty = 0.0;
};
using TStockLines = std::vector<TStockLine>;

// What one item's quantity on hand became.
struct TStockMove {
    QString InvtItemID;
    double QtyBefore = 0.0;
    double QtyAfter = 0.0;
};

// -1 for types whose lines take stock out (invoice, debit note), +1 for those that bring it in
// (credit note, stock receipt), 0 for every other type.
int StockDirection(int docTypeID);
bool MovesStock(int docTypeID);

// Quantities to 6 decimals, halves away from zero.
double RoundQty(double qty);

// The lines of a dataset (every visible row), for a baseline or a deletion.
TStockLines StockLinesOf(db::Dataset& lines);

// Moves the quantity on hand of every stock item whose summed line quantity differs between
// `before` and `after`, as documents of the type do. Lines without an item, items that no longer
// exist and non-stock items change nothing. The rows are locked and written in one unit of work
// (a savepoint inside the caller's transaction); on failure nothing of it stays. Returns the
// items that changed, in item order.
std::vector<TStockMove> ApplyStockMoves(db::Session& session, int docTypeID,
                                        const TStockLines& before, const TStockLines& after);

} // namespace stock
