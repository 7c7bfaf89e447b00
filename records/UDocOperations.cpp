// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UDocOperations.h"

#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>

#include "company/UDBUtilities.h"
#include "company/UServices.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/Decimal.h"
#include "platform/mail/MailMessage.h"
#include "platform/report/Layout.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "records/UDocArithmetic.h"
#include "records/UStock.h"
#include "records/UdmodDocData.h"

namespace {

const QString kID = QStringLiteral("ID");

// An empty text is an empty column.
QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A no-op when the dataset is not in editing, so scope guards and catch blocks can call it whether
// or not the row was already posted.
void cancelEdit(db::Dataset& d)
{
    if (d.isEditing())
        d.cancel();
}

// Table and column names of the use tests come from the program's code; anything else is a
// programming fault, refused before it could reach a statement.
void requireIdentifier(const QString& name)
{
    // Compiled once and shared by later calls. An empty name fails too, since the first character
    // class needs one character.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw db::EngineError(db::err::SqlError,
                              QStringLiteral("'%1' is not a table or column name").arg(name));
}

// The time format with its time zone taken out (the log shows the machine's local time).
QString withoutTimeZone(const QString& format)
{
    // In Qt time formats single quotes enclose literal text, so a "t" between quotes stays and
    // only a bare one is dropped: "h:mm:ss AP t" becomes "h:mm:ss AP". A doubled quote flips the
    // flag twice and so leaves it as it was.
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    // Removes the blank that the dropped zone leaves at the end or between two parts.
    return out.simplified();
}

} // namespace

// Creates a dataset on the main session and remembers it in owned_ for the destructor. The
// constructor calls this from its initializer list, so docs_ and owned_ must be declared before
// the query references in the class.
template <class T> T& TDocOperations::make(const QString& name)
{
    // Children of the central data module, so that closing the database closes them too.
    TdmodMain2& main2 = docs_.main2();
    auto* d = new T(main2.dbMainSession(), &main2);
    d->setObjectName(name);
    owned_.emplace_back(d);
    return *d;
}

TDocOperations::TDocOperations(TdmodDocData& docs, TdModMain& main, ui::Prompt& prompt,
                               IMainServices& services, QObject* parent)
    : QObject(parent)
    , docs_(docs)
    , main_(main)
    , prompt_(prompt)
    , services_(services)
    , qReceipts(make<db::Query>(QStringLiteral("qReceipts")))
    , qPayments(make<db::Query>(QStringLiteral("qPayments")))
    , qCurrencies(make<db::Query>(QStringLiteral("qCurrencies")))
{
    // Only the statements are set here; nothing is opened. CurMainID must hold the ID of a
    // document before either entry query can show its receipts or payments.
    qReceipts.setSql(QStringLiteral("SELECT * FROM \"Receipt\" WHERE \"MainID\" = :CurMainID "
                                    "ORDER BY \"MainID\", \"Date\", \"ReceiptRef\""));
    qPayments.setSql(QStringLiteral("SELECT * FROM \"Payment\" WHERE \"MainID\" = :CurMainID "
                                    "ORDER BY \"MainID\", \"Date\", \"PaymentRef\""));
    qCurrencies.setSql(QStringLiteral("SELECT * FROM \"Currency\" ORDER BY \"Code\""));
    // Both entry queries get the same hook, so a receipt or payment is stamped on its way into the
    // table whichever code posts it.
    for (db::Query* q : {&qReceipts, &qPayments})
        q->beforePost = [this](db::Dataset& d) { docs_.main2().StampAudit(d); };

    // What was copied belongs to the database it came from.
    docs_.main2().OnCloseDatabase.push_back([self = QPointer<TDocOperations>(this)] {
        // The callback stays in the list of the central module after this object is gone. The
        // QPointer turns null then, so a later close of the database does not touch freed memory.
        if (self)
            self->LineClipboard = TDocDetail();
    });
}

TDocOperations::~TDocOperations()
{
    // The datasets are children of the central module, which may have been destroyed first. Its
    // children go with it, their QPointers read null, and deleting null does nothing.
    for (const QPointer<db::Dataset>& d : owned_)
        delete d.data();
}

// --- line clipboard ------------------------------------------------------------------------------

void TDocOperations::CopyLine(TDocDetail& d)
{
    // Fills the clipboard record from the current line. With no open table or no line it returns
    // early and d keeps what it held before.
    const db::Table& l = docs_.tDocDet;
    if (!l.isActive() || l.isEmpty())
        return;
    // Texts turn a null column into an empty string, and PasteLine turns that back into null
    // through textOrNull. Numbers stay variants, so that an empty quantity is not mistaken for 0.
    const auto text = [&l](const char* c) { return l.value(QLatin1String(c)).toString(); };
    const auto number = [&l](const char* c) { return l.value(QLatin1String(c)); };
    d.MainID = text("MainID");
    d.SerialNo = number("SerialNo");
    d.ProductID = text("ProductID");
    d.Description = text("Description");
    d.Qty = number("Qty");
    d.UI = text("UI");
    d.UnitPrice = number("UnitPrice");
    d.Amount = number("Amount");
    d.Classification = text("Classification");
    d.Discount = number("Discount");
    d.TextField1 = text("TextField1");
    d.TextField2 = text("TextField2");
    d.TextField3 = text("TextField3");
    d.InvtItemID = text("InvtItemID");
    d.TaxCode = text("TaxCode");
    d.TaxRate = number("TaxRate");
    d.TaxAmt = number("TaxAmt");
}

// Empties the current line but keeps the row and leaves it in editing; posting or cancelling is up
// to the caller. SerialNo is emptied as well, so a PasteLine that follows takes the number from
// the clipboard.
void TDocOperations::ClearLine()
{
    db::Table& l = docs_.tDocDet;
    if (!l.isActive() || l.isEmpty())
        return;
    if (!l.isEditing())
        l.edit();
    for (const char* c :
         {"SerialNo",   "ProductID",      "Description", "Qty",        "UI",         "UnitPrice",
          "Amount",     "Classification", "Discount",    "TextField1", "TextField2", "TextField3",
          "InvtItemID", "CustomerID",     "DocNo",       "DocDate",    "TaxID",      "TaxCode",
          "TaxRate",    "TaxAmt",         "Tax2ID",      "Tax2Code",   "Tax2Rate",   "Tax2Amt"})
        l.fieldByName(QLatin1String(c)).clear();
}

// Writes the clipboard over the current line, or into a new one when the document has none, and
// leaves the row in editing. MainID and the tax values held in d are not written: the line belongs
// to the target document, and its taxes come from the line handlers.
void TDocOperations::PasteLine(const TDocDetail& d)
{
    db::Table& l = docs_.tDocDet;
    if (!d.InvtItemID.isEmpty() && !docs_.qInvtList.isActive())
        docs_.main2().OpenDataSet(docs_.qInvtList);
    if (!l.isActive())
        return;
    if (l.isEmpty())
        l.append(); // nothing to paste over: the pasted line is a new one
    else if (!l.isEditing())
        l.edit();
    // The target keeps its own place in the numbering.
    if (l.value(QStringLiteral("SerialNo")).isNull() && d.SerialNo.isValid())
        l.setValue(QStringLiteral("SerialNo"), d.SerialNo);
    // In this order, so that the line handlers work the amount and taxes out as values arrive.
    l.setValue(QStringLiteral("InvtItemID"), textOrNull(d.InvtItemID));
    // Quantity and unit price go in before Amount, so that the copied amount is written after
    // whatever the handlers worked out from those two.
    l.setValue(QStringLiteral("ProductID"), textOrNull(d.ProductID));
    l.setValue(QStringLiteral("Description"), textOrNull(d.Description));
    l.setValue(QStringLiteral("Qty"), d.Qty);
    l.setValue(QStringLiteral("UI"), textOrNull(d.UI));
    l.setValue(QStringLiteral("UnitPrice"), d.UnitPrice);
    l.setValue(QStringLiteral("Amount"), d.Amount);
    l.setValue(QStringLiteral("Classification"), textOrNull(d.Classification));
    l.setValue(QStringLiteral("Discount"), d.Discount);
    l.setValue(QStringLiteral("TextField1"), textOrNull(d.TextField1));
    l.setValue(QStringLiteral("TextField2"), textOrNull(d.TextField2));
    l.setValue(QStringLiteral("TextField3"), textOrNull(d.TextField3));
}

// --- documents from documents -----------------------------------------------------------------

void TDocOperations::CopyDocumentHeader(bool sameSide)
{
    // Reads the current row of qDocMain2 and writes it into the current row of tDocMain, then
    // posts. CopyFromDocument must have opened the source and created the new document first.
    db::Table& h = docs_.tDocMain;
    const db::Query& s = docs_.qDocMain2;
    const auto src = [&s](const char* c) { return s.value(QLatin1String(c)); };
    const auto copy = [&h, &src](std::initializer_list<const char*> columns) {
        for (const char* c : columns)
            h.setValue(QLatin1String(c), src(c));
    };
    if (!h.isEditing())
        h.edit();
    copy({"Description"});
    // A customer's ID means nothing in the vendor list and the other way round, so the recipient
    // is carried over only between documents that address the same kind.
    if (sameSide)
        copy({"CustomerID"});
    copy({"JobID", "SalesmanID", "CurrencyID"});
    // A source without a rate gives 0.0 instead of null.
    const QVariant rate = src("CurrXRate");
    h.setValue(QStringLiteral("CurrXRate"), rate.isValid() ? rate : QVariant(0.0));
    copy({"AttnTo", "Dear"});
    if (docs_.CopyCustRefNo)
        copy({"CustRef"});
    // The source's own reference wins; if it is empty or only blanks, the source's document number
    // stands in. With OwnRef "  " and DocNo "1007" the new document gets "1007".
    if (docs_.CopyOwnRefNo) {
        const QString own = src("OwnRef").toString();
        h.setValue(QStringLiteral("OwnRef"), own.trimmed().isEmpty() ? src("DocNo") : own);
    }
    // The copied totals are provisional: CopyFromDocument works them out again once the lines are
    // in.
    copy({"DONo", "ShipToName", "TotBefTax", "TotTax", "TotTax2", "TotAftTax", "HeaderText",
          "SummaryText", "FormatedText", "MessageID", "Remarks", "ShipToTel", "ShipToFax",
          "ShipToAddress", "ShipToAttnTo", "HMemo1", "HMemo2", "FMemo1", "FMemo2"});

    // The account is looked up from the recipient now in the header, not copied from the source
    // document. Types outside these four get no account here.
    const int type = docs_.CurrentDocument.DocTypeID;
    db::Query* recipients = nullptr;
    if (type == doctype::PurchaseOrder)
        recipients = &docs_.qVendors;
    else if (type == doctype::Invoice || type == doctype::CreditNote || type == doctype::DebitNote)
        recipients = &docs_.qCustomers;
    if (recipients) {
        TdmodMain2::OpenOrRefresh(*recipients, false);
        // The result is invalid when there is no value to take, and the header then keeps the
        // account it already has.
        const QVariant account = recipients->lookupValue(
            {kID}, {h.value(QStringLiteral("CustomerID"))}, QStringLiteral("AccountID"));
        if (account.isValid())
            h.setValue(QStringLiteral("AccountID"), account);
    }
    copy({"UseFCurr", "CurrSym", "CurrCode"});
    h.post();
}

// Appends one line to tDocDet from the current row of tDocDet2 and posts it. The order of the
// assignments matters, because the line handlers react to values as they arrive and later
// assignments replace what they worked out.
void TDocOperations::CopyDocDetFieldValues(bool sameRecipient)
{
    const db::Table& s = docs_.tDocDet2;
    db::Table& l = docs_.tDocDet;
    const auto src = [&s](const char* c) { return s.value(QLatin1String(c)); };
    const auto copy = [&l, &src](std::initializer_list<const char*> columns) {
        for (const char* c : columns)
            l.setValue(QLatin1String(c), src(c));
    };
    // Skips null source columns, so the line keeps what the append or the handlers gave it there.
    // The plain copy above writes the null.
    const auto copyGiven = [&l, &src](std::initializer_list<const char*> columns) {
        for (const char* c : columns)
            if (src(c).isValid())
                l.setValue(QLatin1String(c), src(c));
    };
    l.append();
    // Takes the half-filled line away if an assignment or the post throws. After a successful post
    // the line is no longer in editing and the guard does nothing.
    const auto undo = qScopeGuard([&l] { cancelEdit(l); });
    copy({"SerialNo", "ProductID", "Description"});
    copyGiven({"Qty"});
    copy({"UI"});
    copyGiven({"UnitPrice", "Discount", "Amount"});
    copy({"Classification", "TextField1", "TextField2", "TextField3", "InvtItemID"});
    // The handlers above gave the line this recipient's taxes; the same recipient gets back what
    // the source line had.
    if (sameRecipient) {
        copy({"AmtBefTax"});
        // Each tax is copied as a group, and only if the source line had that tax; otherwise the
        // line keeps what the handlers set.
        if (src("TaxID").isValid())
            copy({"TaxID", "TaxCode", "TaxRate", "TaxAmt"});
        if (src("Tax2ID").isValid())
            copy({"Tax2ID", "Tax2Code", "Tax2Rate", "Tax2Amt", "AmtAftTax"});
    }
    // These columns get 0 where the source has null, unlike the columns above.
    for (const char* c : {"Weight", "Volume", "Integer1", "Float1", "Float2"}) {
        const QVariant v = src(c);
        l.setValue(QLatin1String(c), v.isValid() ? v : QVariant(0));
    }
    l.post();
}

// Copies another document either into a new one of type docTypeID or, with createNew false, adds
// its lines to the open document, whose header fields are not copied. The source is read through
// qDocMain2 and tDocDet2, the target written through tDocMain and tDocDet. A failure puts the
// target back and is thrown on to the caller.
void TDocOperations::CopyFromDocument(bool createNew, int docTypeID, const TDocument& source)
{
    TdmodMain2& main2 = docs_.main2();
    db::Table& header = docs_.tDocMain;
    db::Table& lines = docs_.tDocDet;
    if (!createNew) {
        // Reading and appending the same lines at once would never end.
        if (source.DocID == docs_.CurrentDocument.DocID)
            throw db::EngineError(db::err::General,
                                  QStringLiteral("Cannot import contents from the same document"));
        // An open document without lines is a valid target, so only the header has to hold a row.
        if (!header.isActive() || header.isEmpty() || !lines.isActive())
            throw db::EngineError(db::err::General,
                                  QStringLiteral("There is no open document to import into"));
    }
    const QString waitText =
        docs_.DocumentWindowShown
            ? QStringLiteral("Loading data ...")
            : QStringLiteral("Loading initial data. This may take a moment...");
    services_.ShowPleaseWait(waitText);
    // Runs on every way out, exceptions included, so a failed copy cannot leave recalculation
    // switched off or the wait message on the screen.
    const auto restore = qScopeGuard([this] {
        docs_.RecalcEnabled = true;
        services_.HidePleaseWait();
    });
    ui::WaitCursor wait;
    for (db::Query* q : {&docs_.qTax1, &docs_.qTax2})
        if (!q->isActive())
            q->open();

    db::Query& srcHeader = docs_.qDocMain2;
    // Closed first, so that the query runs again with the new parameter instead of keeping the
    // rows of an earlier source.
    srcHeader.close();
    srcHeader.setParam(QStringLiteral("DocMainID"), source.DocID);
    srcHeader.open();
    if (srcHeader.isEmpty())
        throw db::EngineError(db::err::RecordChanged,
                              QStringLiteral("Document #%1 no longer exists").arg(source.DocNo));
    db::Table& srcLines = docs_.tDocDet2;
    if (!srcLines.isActive())
        srcLines.open();
    else
        srcLines.refresh();
    // Equal lower and upper bounds limit the table to the lines of the one source document, which
    // is what the copying loop below relies on.
    srcLines.setRange({source.DocID}, {source.DocID});
    const int sourceType = srcHeader.value(QStringLiteral("DocTypeID")).toInt();
    main2.OpenDataSet(docs_.qDocTypes);
    // RecipType 1 marks a vendor document. A type that is not found converts to 0 and so counts as
    // addressed to customers.
    const bool sourceIsVendor =
        docs_.qDocTypes.lookupValue({kID}, {sourceType}, QStringLiteral("RecipType")).toInt() == 1;

    // Without this the totals could be worked out again for each appended line. They are worked
    // out once, after the loop.
    docs_.RecalcEnabled = false;
    // Creating a new document changes CurrentDocument, so the old one is kept for the catch block
    // to put back.
    const TDocument before = docs_.CurrentDocument;
    std::vector<QVariant> added;
    // The new document, or the lines added to the open one, are stored together or not at all.
    db::Transaction tx(main2.dbMainSession());
    try {
        if (createNew)
            docs_.NewDocument(docTypeID);
        // Both guards live inside the try block, so on an exception the controls are enabled again
        // before the catch block starts to refresh the tables.
        ui::ControlsDisabled quietHeader(header);
        ui::ControlsDisabled quietLines(lines);
        docs_.CopyingToNewDocument = createNew;
        if (createNew) {
            // The comparison has to come after NewDocument, because CurrentDocument describes the
            // target only from then on.
            CopyDocumentHeader(docs_.CurrentDocument.RecipientIsVendor == sourceIsVendor);
            step(QStringLiteral("header"));
        }
        // Taken from the header, not from the source: an import keeps the recipient of the open
        // document. It is selected before the lines are appended, since the line handlers use this
        // recipient's taxes.
        docs_.CurrentDocument.RecipientID = header.value(QStringLiteral("CustomerID")).toString();
        docs_.SelectRecipient(docs_.CurrentDocument.RecipientID);
        const bool sameRecipient = docs_.CurrentDocument.RecipientID ==
                                   srcHeader.value(QStringLiteral("CustomerID")).toString();
        for (srcLines.first(); !srcLines.eof(); srcLines.next()) {
            CopyDocDetFieldValues(sameRecipient);
            // The line has been posted and is still current, so this is its final ID. The catch
            // block needs it to tell imported lines from those that were there before.
            added.push_back(lines.value(kID));
            step(QStringLiteral("line"));
        }
        // Must be switched on before the call below, so that the totals are worked out with
        // recalculation enabled.
        docs_.RecalcEnabled = true;
        docs_.RecalcDocumentTotals();
        // A new document is written as it is posted; an open one keeps its edits cached until
        // the document window saves it.
        if (createNew)
            for (db::Dataset* d :
                 {static_cast<db::Dataset*>(&header), static_cast<db::Dataset*>(&lines)})
                if (d->cachedUpdates() && d->hasPendingUpdates())
                    d->applyUpdates({.restartCaching = true});
        step(QStringLiteral("saved"));
        tx.commit();
    } catch (...) {
        // Open edits are dropped before the rollback, so that no half-filled row is left to be
        // posted by the refreshes or moves that follow.
        cancelEdit(lines);
        cancelEdit(header);
        tx.rollback();
        // A new document has nothing worth keeping, so all cached changes of both tables go. An
        // import into an open document must not do that, as the user's own unsaved edits may be in
        // the same cache.
        if (createNew) {
            for (db::Dataset* d :
                 {static_cast<db::Dataset*>(&header), static_cast<db::Dataset*>(&lines)})
                if (d->cachedUpdates())
                    d->cancelUpdates();
            header.refresh();
            lines.refresh();
            docs_.CurrentDocument = before;
            docs_.CopyingToNewDocument = false;
        } else if (lines.cachedUpdates()) {
            // Lines still only cached: take out the ones this import added.
            for (const QVariant& id : added)
                if (lines.locate({kID}, {id}))
                    lines.remove();
        } else {
            // These lines went straight to the database and the rollback took them out there; the
            // refresh brings the table into line with it.
            lines.refresh();
            if (!header.cachedUpdates())
                header.refresh();
        }
        throw;
    }

    // Runs after the commit, so a failure while marking the quotation does not undo the copied
    // document. It applies to a new invoice and to an import into an open one alike.
    if (sourceType == doctype::Quotation && docs_.CurrentDocument.DocTypeID == doctype::Invoice) {
        // Hidden while the question is open and shown again afterwards, so that the guard above
        // still has a message to hide.
        services_.HidePleaseWait();
        if (prompt_.confirm(
                QStringLiteral("Do you wish to mark the source quotation as \"Converted\" ?"))) {
            srcHeader.edit();
            srcHeader.setValue(QStringLiteral("Status"), QStringLiteral("Converted"));
            srcHeader.post();
            if (srcHeader.cachedUpdates())
                srcHeader.applyUpdates({.restartCaching = true});
        }
        services_.ShowPleaseWait(waitText);
    }
}

// --- deleting ----------------------------------------------------------------------------------

bool TDocOperations::DeleteDocument()
{
    // Deletes the current document of the list with its payment entries and lines, and reverses
    // its stock moves, all in one transaction. Returns false when there is no document or the user
    // declines; a database failure is thrown after the list has been read again.
    TdmodMain2& main2 = docs_.main2();
    db::Query& list = docs_.qDocMain;
    if (!list.isActive() || list.isEmpty())
        return false;
    cancelEdit(list);
    // Read up front, because the row is gone from the list by the time the refreshes at the end
    // need the ID.
    const QString id = list.value(kID).toString();
    const QString docNo = list.value(QStringLiteral("DocNo")).toString().trimmed();
    const int type = list.value(QStringLiteral("DocTypeID")).toInt();
    const int status = list.value(QStringLiteral("DeliveryStatusID")).toInt();
    // Payment entries outrank delivery: a document that is both paid and emailed gets the payment
    // question. Index 3 and above means status 20, 30 or a value unknown to DeliveryStatusIndex.
    QString question;
    if (docarith::MoneyOf(list.value(QStringLiteral("TotReceived"))) != db::Currency())
        question = QStringLiteral("#%1 has payment entries. Are you sure you want to delete this "
                                  "document and all corresponding payment entries ?");
    else if (DeliveryStatusIndex(status) < 3)
        question = QStringLiteral("Are you sure you want to delete #%1 ?");
    else
        question =
            QStringLiteral("#%1 has already been emailed. Are you sure you want to delete it ?");
    if (!prompt_.confirm(question.arg(docNo)))
        return false;

    ui::WaitCursor wait;
    ui::ControlsDisabled quietList(list);
    ui::ControlsDisabled quietLines(docs_.qDocDet);
    const bool reverseStock = main2.StockLinked && stock::MovesStock(type);
    // Describes this deletion only, so a result left from an earlier one is cleared first.
    InventoryChanged = false;
    db::Session& session = main2.dbMainSession();
    const db::Params key{id};
    try {
        // Declared inside the try block, so that the transaction object is gone before the catch
        // block reads the list again.
        db::Transaction tx(session);
        if (type == doctype::Invoice || type == doctype::CreditNote || type == doctype::DebitNote)
            session.execute(QStringLiteral("DELETE FROM \"Receipt\" WHERE \"MainID\" = ?"), key);
        else if (type == doctype::PurchaseOrder)
            session.execute(QStringLiteral("DELETE FROM \"Payment\" WHERE \"MainID\" = ?"), key);
        step(QStringLiteral("payments"));

        if (reverseStock) {
            // The old lines come from the database, not from a dataset that may hold other rows or
            // unsaved edits, and must be read before the statement below deletes them. Passing
            // them as the old state with an empty new state takes back what they moved.
            stock::TStockLines was;
            const db::Result rows = session.select(
                QStringLiteral(
                    "SELECT \"InvtItemID\", \"Qty\" FROM \"DocDet\" WHERE \"MainID\" = ? "
                    "ORDER BY \"DetailID\""),
                key);
            for (std::size_t i = 0; i < rows.size(); ++i)
                was.push_back({rows.value(i, QStringLiteral("InvtItemID")).toString(),
                               rows.value(i, QStringLiteral("Qty")).toDouble()});
            InventoryChanged = !stock::ApplyStockMoves(session, type, was, {}).empty();
            step(QStringLiteral("stock"));
        }
        session.execute(QStringLiteral("DELETE FROM \"DocDet\" WHERE \"MainID\" = ?"), key);
        step(QStringLiteral("lines"));

        // Through the list, so that a header changed or deleted by another user since it was
        // read stops the deletion (8708).
        list.remove();
        if (list.cachedUpdates())
            list.applyUpdates({.restartCaching = true});
        step(QStringLiteral("header"));
        tx.commit();
    } catch (...) {
        // The list shows the row again, as it still is in the database.
        if (list.cachedUpdates())
            list.cancelUpdates();
        list.refresh();
        // The stock moves were undone together with the deletion, so nothing has changed for the
        // caller.
        InventoryChanged = false;
        throw;
    }
    if (InventoryChanged && docs_.qInvtList.isActive())
        docs_.qInvtList.refresh();
    // Only a query that is showing the deleted document is read again; one that has moved to
    // another document is left alone. The receipts and payments below follow the same rule.
    if (docs_.qDocDet.isActive() && docs_.qDocDet.param(QStringLiteral("MainID")).toString() == id)
        docs_.qDocDet.refresh();
    for (db::Query* q : {&qReceipts, &qPayments})
        if (q->isActive() && q->param(QStringLiteral("CurMainID")).toString() == id)
            q->refresh();
    docs_.DocumentsChanged = true;
    return true;
}

// --- delivery log ------------------------------------------------------------------------------

int TDocOperations::DeliveryStatusIndex(int status)
{
    // Turns the stored status into a position from 0 to 4. Status 30, printed and emailed, has no
    // case of its own and shares position 4 with unknown values.
    switch (status) {
    case 0:
        return 0;
    case 5:
        return 1;
    case 10:
        return 2;
    case 20:
        return 3;
    default:
        return 4;
    }
}

int TDocOperations::NextDeliveryStatus(int status, int kind)
{
    // Status 10 is printed, 20 emailed and 30 both. Printing an emailed document turns 20 into 30,
    // while printing a printed one again leaves it at 10. Any other kind returns the status
    // unchanged.
    if (kind == delivery::Printed)
        return status == 20 || status == 30 ? 30 : 10;
    if (kind == delivery::Emailed)
        return status == 10 || status == 30 ? 30 : 20;
    return status;
}

QString TDocOperations::DeliveryLogTimestamp(const QDateTime& when)
{
    // The default locale supplies both formats: the short date, and the long time for its seconds,
    // with the zone removed.
    const QLocale locale;
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), withoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
}

QString TDocOperations::DeliveryLogLine(int kind, const QDateTime& when, const QString& addresses,
                                        const QString& userName)
{
    // A printed entry has no use for the addresses, so they are ignored here.
    if (kind == delivery::Printed)
        return QStringLiteral("Printed : %1 By %2").arg(DeliveryLogTimestamp(when), userName);
    // The three texts go into one arg call, which replaces all places in a single pass. With
    // chained calls a "%2" inside an address would be taken for a place to fill.
    return QStringLiteral("Emailed : %1, %2 By %3")
        .arg(DeliveryLogTimestamp(when), addresses, userName);
}

// Adds a line to the delivery log of the current document and raises its status. Kinds other than
// printed and emailed are ignored, and so is a document whose row can no longer be found.
void TDocOperations::LogDocumentDelivery(int kind, const QString& addresses)
{
    if (kind != delivery::Printed && kind != delivery::Emailed)
        return;
    db::Table& h = docs_.tDocMain;
    const QString id = docs_.CurrentDocument.DocID;
    if (!h.isActive())
        h.open();
    // A filter left on could hide the document's row and make the count below come out as 0.
    h.setFiltered(false);
    // Only a range on the key holds the one row for certain; a table just opened would read
    // every document to find it.
    if (!h.hasRange() || !h.indexName().isEmpty() || h.recordCount() != 1 ||
        h.value(kID).toString() != id) {
        // Cached changes are given up before the table is moved to its key order and to the range
        // of the current document.
        if (h.cachedUpdates())
            h.cancelUpdates();
        h.setIndexName(QString());
        h.setRange({id}, {id});
        h.refresh();
    }
    if (h.recordCount() != 1)
        return;
    const int status = h.value(QStringLiteral("DeliveryStatusID")).toInt();
    // If the row is already being edited, the post below stores those edits along with the log
    // entry.
    if (!h.isEditing())
        h.edit();
    const QString line = DeliveryLogLine(kind, QDateTime::currentDateTime(), addresses,
                                         docs_.main2().CurrentUser.UserName);
    const QString log = h.value(QStringLiteral("DeliveryLog")).toString();
    h.setValue(QStringLiteral("DeliveryStatusID"), NextDeliveryStatus(status, kind));
    // Entries are separated by CR LF with the newest at the end; the first one gets no leading
    // line break.
    h.setValue(QStringLiteral("DeliveryLog"),
               log.isEmpty() ? line : log + QStringLiteral("\r\n") + line);
    h.post();
    docs_.DocumentsChanged = true;
    // Other users see the status at once.
    if (h.cachedUpdates())
        h.applyUpdates({.restartCaching = true});
}

// --- receipts and payments ---------------------------------------------------------------------

void TDocOperations::storeTotal(db::Query& entries)
{
    // The total is carried to a header only while the receipts window is open, since
    // ReceiptsOfOpenDocument picks the header: the document being edited or the current row of the
    // list.
    if (!ReceiptsWindowOpen)
        return;
    const db::Currency sum = docs_.SumLineField(entries, QStringLiteral("Amount"));
    db::Dataset& h = ReceiptsOfOpenDocument ? static_cast<db::Dataset&>(docs_.tDocMain)
                                            : static_cast<db::Dataset&>(docs_.qDocMain);
    if (!h.isActive() || h.isEmpty())
        return;
    if (!h.isEditing())
        h.edit();
    // Receipts and payments share this column, which DeleteDocument checks for its warning. The
    // header is left in editing for the caller to post.
    h.setValue(QStringLiteral("TotReceived"), QVariant::fromValue(sum));
}

void TDocOperations::StoreReceiptsTotal()
{
    storeTotal(qReceipts);
}

void TDocOperations::StorePaymentsTotal()
{
    storeTotal(qPayments);
}

// Adds up whatever qReceipts holds now, without touching a header and without regard to the
// receipts window.
db::Currency TDocOperations::ReceiptsTotal()
{
    return docs_.SumLineField(qReceipts, QStringLiteral("Amount"));
}

db::Currency TDocOperations::PaymentsTotal()
{
    return docs_.SumLineField(qPayments, QStringLiteral("Amount"));
}

// --- layouts -----------------------------------------------------------------------------------

void TDocOperations::AddDocTemplate(int docTypeID, const QString& templateName)
{
    // Found before the append, so that a failure here leaves no unfinished row behind.
    const QString file = main_.DocumentTemplateFile(docTypeID, true);
    db::Query& t = docs_.qDocTemplates;
    if (!t.isActive())
        docs_.main2().OpenDataSet(t);
    t.append();
    // Reading the layout below can throw; the guard then cancels the appended row, so no template
    // without a layout is stored.
    const auto undo = qScopeGuard([&t] { cancelEdit(t); });
    t.setValue(QStringLiteral("MainID"), docTypeID);
    t.setValue(QStringLiteral("IsDefault"), false);
    t.setValue(QStringLiteral("TemplateName"), templateName);
    // Read through the engine, so that only a layout it can print is stored.
    const report::Layout layout = report::Layout::loadFromFile(file);
    t.setValue(QStringLiteral("LayoutData"), layout.saveToData());
    t.post();
}

// --- look-ups ----------------------------------------------------------------------------------

QString TDocOperations::FormatAddress(const QString& name, const QString& address)
{
    return mail::formatAddress(name, address);
}

QString TDocOperations::GetRecipientEmailAddress()
{
    // Customers and vendors are separate lists, so the side of the document decides where the ID
    // is looked up.
    db::Query& q = docs_.CurrentDocument.RecipientIsVendor ? docs_.qVendors : docs_.qCustomers;
    TdmodMain2::OpenOrRefresh(q, false);
    const QString id = docs_.CurrentDocument.RecipientID;
    // Looking up the ID by itself tells a missing recipient from one whose contact name or email
    // is empty. After one refresh a recipient still not found gives an empty result.
    if (!q.lookupValue({kID}, {id}, kID).isValid()) {
        q.refresh(); // a recipient added since the list was read
        if (!q.lookupValue({kID}, {id}, kID).isValid())
            return {};
    }
    return FormatAddress(q.lookupValue({kID}, {id}, QStringLiteral("ContactName")).toString(),
                         q.lookupValue({kID}, {id}, QStringLiteral("Email")).toString());
}

void TDocOperations::GetPaypalLinkOptions(TPaypalLinkOptions& options)
{
    db::Query& body = docs_.main2().qEmailBody;
    if (!body.isActive())
        body.open();
    // With no row in the email settings, the account, currency and display text stay as the caller
    // set them.
    if (!body.isEmpty()) {
        body.first();
        options.PaypalEmailAccount = body.value(QStringLiteral("PaypalEmailAC")).toString();
        options.CurrencyCode = body.value(QStringLiteral("PaypalCurrency")).toString();
        options.DisplayText = body.value(QStringLiteral("PaypalDisplayText")).toString();
    }
    const QString item = QStringLiteral("Invoice No# : ");
    // The open document comes before the list. If the document window is open but its table has no
    // row, the list is not tried and the amount becomes zero.
    db::Dataset* h = nullptr;
    if (docs_.DocumentWindowOpen)
        h = &docs_.tDocMain;
    else if (docs_.qDocMain.isActive() && !docs_.qDocMain.isEmpty())
        h = &docs_.qDocMain;
    if (h && h->isActive() && !h->isEmpty()) {
        options.Amount = docarith::MoneyOf(h->value(QStringLiteral("TotAftTax")));
        options.ItemName = item + h->value(QStringLiteral("DocNo")).toString().trimmed();
    } else {
        options.Amount = db::Currency();
        options.ItemName = item;
    }
}

QString TDocOperations::AttentionLine(const QString& name)
{
    return docs_.main2().ReadSetting(QStringLiteral("AttnTo"), QStringLiteral("Attention : ")) +
           name;
}

// Returns the rate and fills in code and symbol. A null, non-numeric or unknown currency ID gives
// 1.0 with both texts empty, so amounts stay unconverted.
double TDocOperations::CurrencyRate(const QVariant& currencyID, QString& code, QString& symbol)
{
    code.clear();
    symbol.clear();
    if (!qCurrencies.isActive())
        qCurrencies.open();
    bool ok = false;
    // Goes through text, so that an ID stored as a number or as a string with blanks around it
    // works: " 3 " gives 3. Null becomes an empty text, which fails the conversion.
    const int id = currencyID.toString().trimmed().toInt(&ok);
    if (!ok || !qCurrencies.locate({kID}, {id}))
        return 1.0;
    code = qCurrencies.value(QStringLiteral("Code")).toString();
    symbol = qCurrencies.value(QStringLiteral("Symbol")).toString();
    // Through the exact decimal reader, which refuses "nan" and "inf" as well as words.
    const QString rate = qCurrencies.value(QStringLiteral("XRate")).toString().trimmed();
    // The reader's own error is replaced by one that quotes the stored text. Code and symbol are
    // already filled in when it is thrown.
    try {
        return db::Decimal::fromString(rate).toDouble();
    } catch (const db::EngineError&) {
        throw db::EngineError(db::err::InvalidValue,
                              QStringLiteral("'%1' is not a valid floating point value").arg(rate));
    }
}

bool TDocOperations::isUsed(const QString& table, const QString& column, const QVariant& value)
{
    // Names cannot be bound as parameters and are put into the statement text, so both are checked
    // first. The value is bound to the question mark and needs no check.
    requireIdentifier(table);
    requireIdentifier(column);
    ui::WaitCursor wait;
    // One matching row answers the question, so the search stops at the first.
    const QString sql =
        QStringLiteral("SELECT \"ID\" FROM \"%1\" WHERE \"%2\" = ? LIMIT 1").arg(table, column);
    return docs_.main2().dbMainSession().select(sql, {value}).size() > 0;
}

bool TDocOperations::IsIDUsed(const QString& table, const QString& column, const QString& value)
{
    return isUsed(table, column, value);
}

// Binds the value as an integer, where IsIDUsed binds it as text, so use the one that fits the
// column's type.
bool TDocOperations::IsNumberUsed(const QString& table, const QString& column, int value)
{
    return isUsed(table, column, value);
}

// Filters the inventory list to the items with this product ID, ignoring letter case, and returns
// how many there are: none, one or several. The filter stays on for the caller to read the items,
// and the caller has to switch it off.
int TDocOperations::FilterInventoryByProductID(const QString& productID)
{
    db::Query& q = docs_.qInvtList;
    if (!q.isActive())
        docs_.main2().OpenDataSet(q);
    // A literal with its quotes doubled: whatever was scanned stays a value.
    QString literal = productID.toUpper();
    // For example, 5'a is first raised to 5'A and then becomes 5''A, which the filter reads as one
    // quote inside the text and not as its end.
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    q.setFilterText(QStringLiteral("UPPER(ProductID) = '%1'").arg(literal));
    q.setFiltered(true);
    return q.recordCount();
}

bool TDocOperations::HasField(const db::Dataset& dataset, const QString& fieldName)
{
    // Tests for the column itself, so one that is present but null in the current row counts as
    // there.
    return dataset.findField(fieldName) != nullptr;
}
