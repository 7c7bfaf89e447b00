// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UDocSave.h"

#include "app/UDBUtilities.h"
#include "app/UdmodMain2.h"
#include "platform/ui/Guards.h"
#include "records/UdmodDocData.h"

TDocSave::TDocSave(TdmodDocData& docs)
    : docs_(docs)
{}

void TDocSave::SnapshotQtyBeforeEdit()
{
    baseline_.clear();
    if (!docs_.CopyingToNewDocument)
        baseline_ = stock::StockLinesOf(docs_.tDocDet);
}

void TDocSave::SaveDocument(bool closing)
{
    ui::WaitCursor wait;
    db::Table& header = docs_.tDocMain;
    db::Table& lines = docs_.tDocDet;
    TdmodMain2& main2 = docs_.main2();
    docs_.DocumentsChanged = true;
    InventoryChanged = false;
    stock::TStockLines saved;
    try {
        db::Transaction tx(main2.dbMainSession());
        PostIfEditing(header);
        PostIfEditing(lines);
        saved = stock::StockLinesOf(lines);
        if (docs_.MovesStock)
            InventoryChanged =
                !stock::ApplyStockMoves(main2.dbMainSession(), docs_.CurrentDocument.DocTypeID,
                                        baseline_, saved)
                     .empty();
        if (header.cachedUpdates())
            header.applyUpdates({.restartCaching = true});
        if (lines.cachedUpdates())
            lines.applyUpdates({.restartCaching = !closing});
        if (BeforeCommit)
            BeforeCommit();
        tx.commit();
    } catch (...) {
        InventoryChanged = false;
        if (lines.isEditing())
            lines.cancel();
        if (header.isEditing())
            header.cancel();
        // Rows written through at once were rolled back with the rest: show what is stored, so
        // that nothing looks saved that is not. Cached changes stay cached for another try.
        for (db::Table* t : {&header, &lines})
            if (t->isActive() && !t->cachedUpdates())
                t->refresh();
        throw;
    }
    // What is stored has now moved its stock, also for a document made from another one. Inside
    // a caller's transaction that holds only once the caller commits; a rollback there leaves
    // the baseline as it was, so that the next save moves the same quantities again.
    // The item list of the document rules is not read again: it serves the items' prices,
    // units and taxes, which a save does not change, and reading all items again would make
    // every save cost as much as the inventory is large.
    main2.dbMainSession().onCommit(
        [this, alive = std::weak_ptr<int>(alive_), saved = std::move(saved)]() mutable {
            if (alive.expired())
                return;
            baseline_ = std::move(saved);
            docs_.CopyingToNewDocument = false;
        });
}
