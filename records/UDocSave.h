// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Saving the open document (header, lines and the stock they move) in one transaction, and the
// stock baseline that tells a save which quantities have already moved stock.
#pragma once

#include <functional>
#include <memory>

#include "records/UStock.h"

class TdmodDocData;

class TDocSave {
public:
    explicit TDocSave(TdmodDocData& docs);
    TDocSave(const TDocSave&) = delete;
    TDocSave& operator=(const TDocSave&) = delete;

    // The lines whose stock has moved: those shown, or none for a document just made from
    // another one (its copied lines have moved nothing yet).
    void SnapshotQtyBeforeEdit();
    // Posts what is pending, moves the stock of the change since the baseline when the document
    // moves stock, stores cached header and lines, and commits, all in one transaction. On
    // failure nothing of the save stays: pending edits are cancelled, tables that write through
    // show what is stored again, and the baseline is left as it was, so that the next save
    // moves the same quantities again.
    void SaveDocument(bool closing);

    const stock::TStockLines& Baseline() const { return baseline_; }
    // The last save changed at least one item's quantity on hand.
    bool InventoryChanged = false;
    // Called before the commit; a test throws from it to see a failed save.
    std::function<void()> BeforeCommit;

private:
    void restoreAfterFailure();
    // Gives the cached lines whose identifiers another document's lines hold new ones; false
    // when there are none.
    bool RenewTakenLineIDs();

    TdmodDocData& docs_;
    stock::TStockLines baseline_;
    // Lets a commit that comes after this object has gone know it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
