// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/URcptPymt.h"

#include <cstdlib>

#include <QDateTime>
#include <QLocale>

#include "company/UDBUtilities.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/db/Session.h"
#include "records/UDocument.h"

namespace rcptpymt {

namespace {

// Reports a problem the user can put right. Conflicts with another computer are thrown as
// RecordChanged instead. Because it never returns, code after a failed check may rely on the
// condition, as KnockOff does with TotRcvd.
[[noreturn]] void fail(const QString& message)
{
    throw db::EngineError(db::err::General, message);
}

// Binds an amount as a db::Currency rather than a double, the same type MoneyOf looks for when it
// reads a value back.
QVariant money(db::Currency c)
{
    return QVariant::fromValue(c);
}

db::Currency abs(db::Currency c)
{
    return c < db::Currency() ? -c : c;
}

// Adds quotes but does not double any inside the name, so pass only fixed table and column names
// such as those in Info.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

// The returned reference stays valid until the program ends, so callers may hold on to it. Any
// kind other than Payment gets the receipt entry.
const TKindInfo& Info(TKind kind)
{
    // The values are matched to TKindInfo's fields by position. Reordering the struct means
    // reordering both initialisers, and since every field is a string the compiler would not
    // notice a mix-up.
    static const TKindInfo receipt{QStringLiteral("Receipt"),  QStringLiteral("ReceiptRef"),
                                   QStringLiteral("RcptRef"),  QStringLiteral("R"),
                                   QStringLiteral("customer"), QStringLiteral("Total Received")};
    static const TKindInfo payment{QStringLiteral("Payment"), QStringLiteral("PaymentRef"),
                                   QStringLiteral("PymtRef"), QStringLiteral("P"),
                                   QStringLiteral("vendor"),  QStringLiteral("Total Paid")};
    return kind == TKind::Payment ? payment : receipt;
}

// KnockOff writes "Full Payment" and "Partial Payment" as literals of its own, so a change of
// wording here has to be made there too. Saves cut a description to 20 characters; the longest
// choice, "Progress Payment", has 16.
const QStringList& DescriptionChoices()
{
    static const QStringList choices = {
        QStringLiteral("Deposit"),          QStringLiteral("Retainer"),
        QStringLiteral("Progress Payment"), QStringLiteral("Partial Payment"),
        QStringLiteral("Final Payment"),    QStringLiteral("Full Payment")};
    return choices;
}

db::Currency MoneyOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    // A value that already is a Currency is returned untouched. Only other types take the detour
    // through double below, where text that is not a number counts as 0.
    if (v.metaType().id() == qMetaTypeId<db::Currency>())
        return v.value<db::Currency>();
    return db::Currency::fromDouble(v.toDouble());
}

std::vector<std::pair<QString, QVariant>> BankAccounts(db::Session& session)
{
    const db::Result rows = session.select(
        QStringLiteral("SELECT \"ID\", \"Name\" FROM \"GLAccounts\" ORDER BY \"Name\", \"ID\""));
    std::vector<std::pair<QString, QVariant>> accounts;
    // The two-argument arg() fills both places in one pass, so an account name that itself
    // contains "%2" is shown as it is. The ID is also returned in its stored type, since the text
    // is only for display.
    for (std::size_t i = 0; i < rows.size(); ++i)
        accounts.emplace_back(QStringLiteral("%1 (%2)").arg(
                                  rows.value(i, QStringLiteral("Name")).toString().trimmed(),
                                  rows.value(i, QStringLiteral("ID")).toString()),
                              rows.value(i, QStringLiteral("ID")));
    return accounts;
}

// Empty input gives no value, which differs from a typed 0: KnockOff refuses to work without a
// total but accepts a total of 0.
std::optional<db::Currency> ParseAmount(const QString& typed)
{
    QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QLocale locale;
    // Group separators must go before the decimal point is replaced. Where "." groups and "," is
    // the decimal point, "1.234,50" becomes "1234,50" and then "1234.50"; in the other order the
    // new "." would be removed as a separator.
    text.remove(locale.groupSeparator());
    text.replace(locale.decimalPoint(), QStringLiteral("."));
    text.remove(QLatin1Char('$'));
    // Trimmed a second time because removing the sign from "$ 12" leaves a leading space.
    const db::Currency amount = db::Currency::fromString(text.trimmed());
    amount.checkStorable(); // the entry's column must give back what is typed
    return amount;
}

// The result has the sign an applied amount must have. A credit note with a total of 100 and
// entries of -30 gives -(100 - 30) = -70; another document with a total of 100 and 30 received
// gives 70. SaveAllocation uses this to see whether a document went past settled.
db::Currency SignedBalanceDue(int docTypeID, const QVariant& totAftTax, const QVariant& totReceived)
{
    const db::Currency total = MoneyOf(totAftTax);
    const db::Currency received = MoneyOf(totReceived);
    if (docTypeID == doctype::CreditNote)
        return (-(total + received)).rounded(2);
    return (total - received).rounded(2);
}

// --- allocation ------------------------------------------------------------------------------

db::Currency TAllocation::UnAppAmt() const
{
    // Credit notes carry negative applied amounts, so applying one raises what is left: with a
    // total of 80 and -20 applied, 100 remains. The result is negative when too much is applied,
    // and a missing total counts as 0.
    db::Currency applied;
    for (const TOutsDoc& d : Docs)
        applied += d.Applied().rounded(2);
    return TotRcvd.value_or(db::Currency()) - applied;
}

// Leaves AppliedAmt out, unlike TOutsDoc::OutsAmt, so the figure stays the same while the user
// applies amounts. Credit notes lower it.
db::Currency TAllocation::TotalOutstanding() const
{
    db::Currency sum;
    for (const TOutsDoc& d : Docs)
        sum += (d.DocTotal - d.Received).rounded(2);
    return sum;
}

// Order of clicks matters with credit notes. With a total of 80, a document of 100 and a credit
// note of -20, taking the credit note first leaves 100, which settles the document in full. Taking
// the document first applies 80 to it in part, leaves 0, and a click on the credit note then does
// nothing.
void TAllocation::KnockOff(std::size_t row)
{
    const TKindInfo& info = Info(kind_);
    if (RecipientID.isEmpty())
        fail(QStringLiteral("You have not selected a %1").arg(info.RecipientWord));
    if (Docs.empty())
        fail(QStringLiteral("There are no outstanding documents"));
    if (!TotRcvd)
        fail(QStringLiteral("You must fill in the \"%1\" field first").arg(info.TotalCaption));
    // A row outside the list is ignored without a message, but only after the checks above have
    // had their chance to throw.
    if (row >= Docs.size())
        return;
    TOutsDoc& d = Docs[row];
    // An amount already applied is cleared, whether KnockOff set it or not; the description stays
    // as it was. An explicit 0 counts as not applied and goes on to be filled.
    if (d.AppliedAmt && *d.AppliedAmt != db::Currency()) {
        d.AppliedAmt.reset();
        return;
    }
    const db::Currency unapplied = UnAppAmt();
    // With nothing left, or too much applied already, the row stays as it is.
    if (unapplied <= db::Currency())
        return;
    const db::Currency outstanding = d.OutsAmt();
    // Nothing is applied to this row yet, so outstanding is its whole balance. A credit note's
    // negative balance is below any positive remainder, so it is taken in full.
    if (outstanding <= unapplied) {
        d.AppliedAmt = outstanding;
        d.Description = QStringLiteral("Full Payment");
    } else {
        d.AppliedAmt = unapplied;
        d.Description = QStringLiteral("Partial Payment");
    }
}

// SaveAllocation calls this before it opens a transaction, so an allocation refused here uses no
// reference number. The checks run from the general to the single document, and the first failure
// is the one reported.
void TAllocation::Validate() const
{
    const TKindInfo& info = Info(kind_);
    if (RecipientID.isEmpty())
        fail(QStringLiteral("You have not selected a %1").arg(info.RecipientWord));
    // An unset total counts as 0 here, so an untouched allocation passes this check and is stopped
    // by the last one instead.
    if (UnAppAmt() != db::Currency())
        fail(QStringLiteral("Un-applied Amount not zero. You must fully apply the %1 to its "
                            "respective documents. ")
                 .arg(info.TotalCaption));
    if (Docs.empty())
        fail(QStringLiteral("%1 does not have any outstanding balances")
                 .arg(kind_ == TKind::Payment ? QStringLiteral("Vendor")
                                              : QStringLiteral("Customer")));
    // Sums sizes, not signed amounts, so that 50 on a document and -50 on a credit note, with a
    // total of 0, still counts as filled in.
    db::Currency absolute;
    for (const TOutsDoc& d : Docs) {
        absolute += abs(d.Applied().rounded(2));
        // An amount may settle a document, never take it past settled or turn its sign.
        const db::Currency before = d.DocTotal - d.Received;
        const db::Currency applied = d.Applied();
        // The applied amount must have the sign of the balance: with 100 outstanding a negative
        // amount is refused, with -20 outstanding a positive one. Zero passes on either side, so
        // rows left alone do no harm.
        const bool wrongSide =
            before >= db::Currency() ? applied < db::Currency() : applied > db::Currency();
        // The size test catches the rest: 120 against 100, or -25 against -20. On a document with
        // no balance any amount but 0 fails.
        if (wrongSide || abs(applied) > abs(before))
            fail(QStringLiteral("Applied Amt. of %1 is more than its O/S Amount").arg(d.DocNo));
    }
    if (absolute == db::Currency())
        fail(QStringLiteral("Applied Amt. is not filled in"));
}

std::vector<TOutsDoc> LoadOutstandingDocuments(db::Session& session, TKind kind,
                                               const QString& recipientID)
{
    // SaveAllocation repeats these type lists in its UPDATE. A type added only here could be
    // chosen but not saved, because the UPDATE would match no row.
    const QString types =
        kind == TKind::Payment ? QStringLiteral("(8)") : QStringLiteral("(1, 2, 3)");
    // Multiplying by 100 before rounding drops balances under half a cent: 0.004 becomes 0.4 and
    // rounds to 0. Null totals count as 0.
    const db::Result rows = session.select(
        QStringLiteral("SELECT \"ID\", \"DocNo\", \"DocDate\", \"DocTypeID\", \"TotAftTax\", "
                       "\"TotReceived\", \"Description\" FROM \"DocMain\" "
                       "WHERE \"CustomerID\" = ? AND \"DocTypeID\" IN %1 AND "
                       "ROUND((COALESCE(\"TotAftTax\", 0) - COALESCE(\"TotReceived\", 0)) * 100) "
                       "<> 0 ORDER BY \"DocNo\", \"DocDate\", \"ID\"")
            .arg(types),
        {recipientID});
    std::vector<TOutsDoc> docs;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        TOutsDoc d;
        d.ID = rows.value(i, QStringLiteral("ID")).toString();
        d.DocNo = rows.value(i, QStringLiteral("DocNo")).toString();
        d.DocDate = rows.value(i, QStringLiteral("DocDate")).toDate();
        d.DocTypeID = rows.value(i, QStringLiteral("DocTypeID")).toInt();
        const db::Currency total = MoneyOf(rows.value(i, QStringLiteral("TotAftTax")));
        d.Received = MoneyOf(rows.value(i, QStringLiteral("TotReceived")));
        d.Description = rows.value(i, QStringLiteral("Description")).toString().left(30);
        // The query's test of total less received does not recognise a used-up credit note: with a
        // total of 50 and entries of -50 it sees 100. Such documents are therefore sorted out
        // here.
        if (d.DocTypeID == doctype::CreditNote) {
            // Used up when its negative entries match its total.
            if ((total + d.Received).rounded(2) == db::Currency())
                continue;
            // Negated so that DocTotal - Received gives the signed balance: a total of 100 with
            // entries of -30 gives -100 + 30 = -70, the same as SignedBalanceDue.
            d.DocTotal = -total;
        } else {
            if ((total - d.Received).rounded(2) == db::Currency())
                continue;
            d.DocTotal = total;
        }
        docs.push_back(std::move(d));
    }
    return docs;
}

QVariant DefaultAccount(TdmodMain2& main2, TKind kind)
{
    // The two column names end differently, "AC" and "Ac", and are sent quoted, so keep the
    // spelling of each.
    const QString column =
        kind == TKind::Payment ? QStringLiteral("DefaultPymtAC") : QStringLiteral("DefaultRcptAc");
    return main2.dbMainSession().selectValue(
        QStringLiteral("SELECT %1 FROM \"Company\"").arg(quoted(column)));
}

// Receipts and payments count separately, each with its own counter and prefix: the number 10000
// reads R10000 for a receipt and P10000 for a payment. Call it inside the transaction that stores
// the reference, or a failed save leaves a gap.
QString DrawReference(TdmodMain2& main2, TKind kind)
{
    const TKindInfo& info = Info(kind);
    return info.Prefix + QString::number(main2.NextCounterValue(info.CounterName, kFirstReference));
}

QString SaveAllocation(TdmodMain2& main2, const TAllocation& a, const TEntryHeader& header,
                       const std::function<void(int row)>& afterRow)
{
    a.Validate();
    bool isNumber = false;
    // An account is required here: an empty one fails the conversion and is refused.
    // SaveDocumentEntries, by contrast, accepts an entry without an account.
    const int account = header.ACCode.toString().trimmed().toInt(&isNumber);
    if (!isNumber)
        fail(QStringLiteral("Choose the bank account the amount was %1")
                 .arg(a.Kind() == TKind::Payment ? QStringLiteral("paid from")
                                                 : QStringLiteral("paid into")));
    const TKindInfo& info = Info(a.Kind());
    db::Session& session = main2.dbMainSession();
    const QString types =
        a.Kind() == TKind::Payment ? QStringLiteral("(8)") : QStringLiteral("(1, 2, 3)");
    // Taken once, so all entries of the save carry the same time, both as created and as last
    // edited.
    const QDateTime now = QDateTime::currentDateTime();
    const QString user = main2.CurrentUser.UserName;

    db::Transaction tx(session);
    // Drawn inside the transaction: a save that fails gives the number back.
    const QString reference = DrawReference(main2, a.Kind());
    int row = 0;
    // All entries of one save share the reference; each has its own record ID and points to its
    // document through MainID.
    for (const TOutsDoc& d : a.Docs) {
        // Skipped documents do not advance row, so afterRow receives the position among the
        // written entries, not the index in Docs.
        if (d.Applied() == db::Currency())
            continue;
        // Each value is bound by position, so the list must follow the column list. User and time
        // appear twice, for created and last edited.
        session.execute(
            QStringLiteral("INSERT INTO %1 (\"MainID\", \"ID\", \"Date\", %2, \"PymtMode\", "
                           "\"Description\", \"ChqNo\", \"ACCode\", \"Amount\", \"CreatedBy\", "
                           "\"Created\", \"LastEditedBy\", \"LastEdited\", \"DeliveryStatusID\") "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)")
                .arg(quoted(info.Table), quoted(info.RefColumn)),
            {d.ID, NewRecordID(), header.Date, reference, header.PymtMode.left(15),
             d.Description.left(20), header.ChqNo.left(12), account, money(d.Applied()), user, now,
             user, now});
        // Added to what is stored, not to what was read: another computer may have recorded
        // an entry against the same document since.
        const qint64 changed = session.execute(
            QStringLiteral("UPDATE \"DocMain\" SET \"TotReceived\" = COALESCE(\"TotReceived\", 0) "
                           "+ ? WHERE \"ID\" = ? AND \"DocTypeID\" IN %1")
                .arg(types),
            {money(d.Applied()), d.ID});
        // No row matches when the document was deleted or its type is no longer one of the kind's.
        // Throwing here also abandons the entries already written for earlier documents.
        if (changed != 1)
            throw db::EngineError(db::err::RecordChanged,
                                  QStringLiteral("Document #%1 no longer exists").arg(d.DocNo));
        // What was outstanding may have been paid meanwhile on another computer: an amount may
        // settle the document, never take it past settled.
        const db::Result now = session.select(
            QStringLiteral("SELECT \"DocTypeID\", \"TotAftTax\", \"TotReceived\" FROM \"DocMain\" "
                           "WHERE \"ID\" = ?"),
            {d.ID});
        // Read after the UPDATE, so this is the balance with the new amount included. From here to
        // the end of the loop body, now means the row just read and hides the time of the same
        // name.
        const db::Currency left = SignedBalanceDue(
            now.value(0, QStringLiteral("DocTypeID")).toInt(),
            now.value(0, QStringLiteral("TotAftTax")), now.value(0, QStringLiteral("TotReceived")));
        // Say 100 was due with 60 received and 40 is applied. If another computer added 30
        // meanwhile, the stored total becomes 130 and left is -30, so the save is refused. Exactly
        // 0 is allowed. For credit notes the signs are reversed.
        if (d.Applied() > db::Currency() ? left < db::Currency() : left > db::Currency())
            throw db::EngineError(
                db::err::RecordChanged,
                QStringLiteral("Applied Amt. of %1 is more than its O/S Amount. Another computer "
                               "has recorded an amount against it meanwhile: choose the %2 again "
                               "to see what is outstanding")
                    .arg(d.DocNo.trimmed(), info.RecipientWord));
        // Runs before the commit, so an exception from it undoes the whole save.
        if (afterRow)
            afterRow(row);
        ++row;
    }
    tx.commit();
    // Set only after the commit, so a failed save does not mark the day as changed.
    main2.DatabaseModified = true; // the backup offer at close knows the day by this
    return reference;
}

// Rounds each amount before adding, as UnAppAmt does: 10.004 twice gives 20.00, not 20.008. A
// document without entries gives 0, which is what its total becomes once the last entry is
// deleted.
db::Currency StoredEntriesTotal(db::Session& session, TKind kind, const QString& mainID)
{
    const db::Result rows =
        session.select(QStringLiteral("SELECT \"Amount\" FROM %1 WHERE \"MainID\" = ?")
                           .arg(quoted(Info(kind).Table)),
                       {mainID});
    db::Currency sum;
    for (std::size_t i = 0; i < rows.size(); ++i)
        sum += MoneyOf(rows.value(i, QStringLiteral("Amount"))).rounded(2);
    return sum;
}

// DeleteEntry and SaveDocumentEntries call this inside their own transaction, after changing the
// entries, so that the sum includes those changes.
bool StoreDocumentTotal(db::Session& session, TKind kind, const QString& mainID,
                        const std::function<void()>& beforeWrite)
{
    db::Transaction tx(session);
    // The document's row is locked before its entries are added up: another computer saving
    // entries of the same document waits here, and then counts what this one wrote.
    session.execute(QStringLiteral("UPDATE \"DocMain\" SET \"TotReceived\" = \"TotReceived\" "
                                   "WHERE \"ID\" = ?"),
                    {mainID});
    const db::Currency total = StoredEntriesTotal(session, kind, mainID);
    if (beforeWrite)
        beforeWrite();
    // Replaces the total, where SaveAllocation adds to it. That works because the row has been
    // locked since before the entries were read; without the lock, an amount saved in between
    // would be overwritten.
    const qint64 changed = session.execute(
        QStringLiteral("UPDATE \"DocMain\" SET \"TotReceived\" = ? WHERE \"ID\" = ?"),
        {money(total), mainID});
    tx.commit();
    return changed == 1;
}

bool DeleteEntry(TdmodMain2& main2, TKind kind, const QString& mainID, const QString& id,
                 const std::function<void()>& beforeTotal)
{
    db::Session& session = main2.dbMainSession();
    db::Transaction tx(session);
    const qint64 gone =
        session.execute(QStringLiteral("DELETE FROM %1 WHERE \"MainID\" = ? AND \"ID\" = ?")
                            .arg(quoted(Info(kind).Table)),
                        {mainID, id});
    // Leaves without a commit; nothing was deleted, so the document's total needs no update.
    if (gone == 0)
        return false;
    // Must come after the DELETE, or the removed amount would still be counted. The result is not
    // examined, so the entry's deletion is committed even if the document itself is gone.
    StoreDocumentTotal(session, kind, mainID, beforeTotal);
    tx.commit();
    return true;
}

std::vector<TEntry> LoadEntries(db::Session& session, TKind kind, const QString& mainID)
{
    const TKindInfo& info = Info(kind);
    // The reference column has a different name in each table; the alias "Ref" lets the loop below
    // read both kinds alike.
    const db::Result rows = session.select(
        QStringLiteral("SELECT \"ID\", \"Date\", %2 AS \"Ref\", \"PymtMode\", \"Description\", "
                       "\"ChqNo\", \"ACCode\", \"Amount\" FROM %1 WHERE \"MainID\" = ? "
                       "ORDER BY \"Date\", %2, \"ID\"")
            .arg(quoted(info.Table), quoted(info.RefColumn)),
        {mainID});
    std::vector<TEntry> entries;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto text = [&](const char* c) {
            return rows.value(i, QLatin1String(c)).toString().trimmed();
        };
        // IsNew and Changed keep their default of false, which SaveDocumentEntries takes as
        // nothing to write.
        TEntry e;
        e.ID = text("ID");
        e.Date = rows.value(i, QStringLiteral("Date")).toDate();
        e.Ref = text("Ref");
        e.PymtMode = text("PymtMode");
        e.Description = text("Description");
        e.ChqNo = text("ChqNo");
        // Kept as stored rather than turned into a number, so an entry without an account remains
        // distinguishable from one with an account.
        e.ACCode = rows.value(i, QStringLiteral("ACCode"));
        e.Amount = MoneyOf(rows.value(i, QStringLiteral("Amount")));
        entries.push_back(std::move(e));
    }
    return entries;
}

void SaveDocumentEntries(TdmodMain2& main2, TKind kind, const QString& mainID,
                         std::vector<TEntry>& entries, const QStringList& deletedIDs,
                         const std::function<void(int row)>& afterRow)
{
    const TKindInfo& info = Info(kind);
    db::Session& session = main2.dbMainSession();
    const QDateTime now = QDateTime::currentDateTime();
    const QString user = main2.CurrentUser.UserName;
    // All work is done on a copy, so references and cleared flags reach the caller only after the
    // commit. After a failure the window still holds its new and changed entries and can try
    // again.
    std::vector<TEntry> saved = entries;

    db::Transaction tx(session);
    // The number of deleted rows is not checked: an entry another computer has already removed
    // counts as deleted.
    for (const QString& id : deletedIDs)
        session.execute(QStringLiteral("DELETE FROM %1 WHERE \"MainID\" = ? AND \"ID\" = ?")
                            .arg(quoted(info.Table)),
                        {mainID, id});
    int row = 0;
    for (TEntry& e : saved) {
        // Untouched entries are neither written nor counted in row, but their stored amounts still
        // enter the document's total below.
        if (!e.IsNew && !e.Changed)
            continue;
        // Stays empty when the entry has no account. Text that is not a number is refused, which
        // also undoes the deletes and entries written so far.
        QVariant account;
        if (!e.ACCode.isNull() && !e.ACCode.toString().trimmed().isEmpty()) {
            bool isNumber = false;
            account = e.ACCode.toString().trimmed().toInt(&isNumber);
            if (!isNumber)
                fail(QStringLiteral("'%1' is not a bank account").arg(e.ACCode.toString()));
        }
        // Both statements below use this order: the UPDATE in its SET list, the INSERT in the
        // columns after the reference. Change all three together.
        const QVariantList values = {e.Date,
                                     e.PymtMode.left(15),
                                     e.Description.left(20),
                                     e.ChqNo.left(12),
                                     account,
                                     money(e.Amount),
                                     user,
                                     now};
        if (e.IsNew) {
            // Drawn inside the transaction: a save that fails gives the number back.
            e.Ref = DrawReference(main2, kind);
            db::Params params = {mainID, e.ID, e.Ref};
            for (const QVariant& v : values)
                params.add(v);
            // The INSERT has 13 placeholders: three for document, entry and reference, the eight
            // shared values, and these two for who created the entry and when.
            params.add(user).add(now);
            session.execute(
                QStringLiteral("INSERT INTO %1 (\"MainID\", \"ID\", %2, \"Date\", \"PymtMode\", "
                               "\"Description\", \"ChqNo\", \"ACCode\", \"Amount\", "
                               "\"LastEditedBy\", \"LastEdited\", \"CreatedBy\", \"Created\", "
                               "\"DeliveryStatusID\") "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)")
                    .arg(quoted(info.Table), quoted(info.RefColumn)),
                params);
        } else {
            // The reference and the created columns are left out, so an edited entry keeps the
            // number and origin it was first saved with.
            db::Params params;
            for (const QVariant& v : values)
                params.add(v);
            params.add(mainID).add(e.ID);
            const qint64 changed = session.execute(
                QStringLiteral("UPDATE %1 SET \"Date\" = ?, \"PymtMode\" = ?, \"Description\" = ?, "
                               "\"ChqNo\" = ?, \"ACCode\" = ?, \"Amount\" = ?, "
                               "\"LastEditedBy\" = ?, \"LastEdited\" = ? "
                               "WHERE \"MainID\" = ? AND \"ID\" = ?")
                    .arg(quoted(info.Table)),
                params);
            // A changed entry must still exist. If another computer deleted it, the whole save
            // stops rather than losing the edit without a word.
            if (changed != 1)
                throw db::EngineError(db::err::RecordChanged,
                                      QStringLiteral("Cannot Save. Record was changed or deleted "
                                                     "by another network user. Click Cancel to "
                                                     "view changes"));
        }
        e.IsNew = e.Changed = false;
        if (afterRow)
            afterRow(row);
        ++row;
    }
    // Runs even when no entry was written, since deletes alone also change the sum. False means
    // the document is gone, and throwing then keeps its entries from being stored without it.
    if (!StoreDocumentTotal(session, kind, mainID))
        throw db::EngineError(db::err::RecordChanged,
                              QStringLiteral("The document no longer exists"));
    tx.commit();
    // Only moved after the commit has succeeded; doing it earlier would show references that a
    // failed commit takes back.
    entries = std::move(saved);
}

// --- vouchers ----------------------------------------------------------------------------------

int VoucherType(TKind kind)
{
    // These numbers select the layouts through the MainID column of DocTemplates, and are also
    // passed to addLayout, so the new layout must be stored under the same number to be found.
    return kind == TKind::Payment ? 42 : 40;
}

QString DefaultVoucherSetting(TKind kind)
{
    return kind == TKind::Payment ? QStringLiteral("DefPymtVouID") : QStringLiteral("DefRcptVouID");
}

TVoucherLayouts
PrepareVoucherLayouts(TdmodMain2& main2, TKind kind,
                      const std::function<QString(int voucherType, const QString& name)>& addLayout)
{
    // A lambda because the list is read again once a layout has been added.
    const auto read = [&] {
        TVoucherLayouts found;
        const db::Result rows = main2.dbMainSession().select(
            QStringLiteral("SELECT \"ID\", \"TemplateName\" FROM \"DocTemplates\" "
                           "WHERE \"MainID\" = ? ORDER BY \"TemplateName\", \"ID\""),
            {VoucherType(kind)});
        for (std::size_t i = 0; i < rows.size(); ++i)
            found.Layouts.emplace_back(
                rows.value(i, QStringLiteral("ID")).toString().trimmed(),
                rows.value(i, QStringLiteral("TemplateName")).toString().trimmed());
        return found;
    };
    TVoucherLayouts result = read();
    const QString setting = DefaultVoucherSetting(kind);
    if (result.Layouts.empty()) {
        // Without a way to add a layout, the caller gets an empty list and no choice.
        if (!addLayout)
            return result;
        const QString id = addLayout(VoucherType(kind), kind == TKind::Payment
                                                            ? QStringLiteral("Payment Voucher")
                                                            : QStringLiteral("Official Receipt"));
        // The new layout becomes the default even if the setting named another one before. The
        // list is then read again so that it contains the new row.
        main2.WriteSetting(setting, id);
        result = read();
        result.Chosen = id;
        return result;
    }
    // Both sides are trimmed so that padding cannot prevent a match. If the setting names a layout
    // that is no longer in the list, Chosen stays empty and the caller has no default.
    const QString wanted = main2.ReadSetting(setting, QString()).trimmed();
    for (const auto& [id, name] : result.Layouts)
        if (id == wanted)
            result.Chosen = id;
    return result;
}

} // namespace rcptpymt
