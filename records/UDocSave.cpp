// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UDocSave.h"

#include "company/UDBUtilities.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/db/Session.h"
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

void TDocSave::restoreAfterFailure()
{
    InventoryChanged = false;
    db::Table& header = docs_.tDocMain;
    db::Table& lines = docs_.tDocDet;
    if (lines.isEditing())
        lines.cancel();
    if (header.isEditing())
        header.cancel();
    // Rows written through at once were rolled back with the rest: show what is stored, so that
    // nothing looks saved that is not. Cached changes stay cached for another try.
    for (db::Table* t : {&header, &lines})
        if (t->isActive() && !t->cachedUpdates())
            t->refresh();
}

bool TDocSave::RenewTakenLineIDs()
{
    db::Table& lines = docs_.tDocDet;
    if (!lines.isActive() || !lines.cachedUpdates() || lines.isEmpty())
        return false;
    const db::Field& idField = lines.fieldByName(QStringLiteral("ID"));
    const QString mainID = docs_.tDocMain.value(QStringLiteral("ID")).toString();
    db::Params params;
    params.add(mainID);
    QStringList marks;
    for (int i = 0; i < lines.recordCount(); ++i) {
        params.add(lines.valueAt(i, idField));
        marks << QStringLiteral("?");
    }
    const db::Result taken = docs_.main2().dbMainSession().select(
        QStringLiteral("SELECT \"ID\" FROM \"DocDet\" WHERE \"MainID\" <> ? AND \"ID\" IN (%1)")
            .arg(marks.join(QStringLiteral(", "))),
        params);
    if (taken.size() == 0)
        return false;
    for (std::size_t r = 0; r < taken.size(); ++r) {
        if (!lines.locate({QStringLiteral("ID")}, {taken.value(r, QStringLiteral("ID"))}))
            continue;
        lines.edit();
        lines.setValue(QStringLiteral("ID"), NewRecordID());
        lines.post();
    }
    return true;
}

void TDocSave::SaveDocument(bool closing)
{
    ui::WaitCursor wait;
    db::Table& header = docs_.tDocMain;
    db::Table& lines = docs_.tDocDet;
    TdmodMain2& main2 = docs_.main2();
    docs_.DocumentsChanged = true;
    stock::TStockLines saved;
    for (int attempt = 0;; ++attempt) {
        InventoryChanged = false;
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
            break;
        } catch (const db::EngineError& e) {
            restoreAfterFailure();
            // A new line may have drawn the identifier of a line stored the same day; it gets
            // another one and the save runs once more, instead of failing at every try.
            if (attempt == 0 && e.errorNumber() == db::err::KeyViolation && RenewTakenLineIDs())
                continue;
            throw;
        } catch (...) {
            restoreAfterFailure();
            throw;
        }
    }
    // What is stored has now moved its stock, also for a document made from another one. Inside
    // a caller's transaction that holds only once the caller commits; a rollback there leaves
    // the baseline as it was, so that the next save moves the same quantities again.
    // The item list of the document rules is not read again: it serves the items' prices,
    // units and taxes, which a save does not change, and reading all items again would make
    // every save cost as much as the inventory is large.
    main2.dbMainSession().onCommit(
        [this, &main2, alive = std::weak_ptr<int>(alive_), saved = std::move(saved)]() mutable {
            // The backup offered when the database closes knows a day of documents by this.
            main2.DatabaseModified = true;
            if (alive.expired())
                return;
            baseline_ = std::move(saved);
            docs_.CopyingToNewDocument = false;
        });
}
