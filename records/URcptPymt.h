// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The rules of receipts from customers and payments to vendors: the allocation of one amount
// over a recipient's outstanding documents, and the saves and deletes that keep every
// document's received total equal to the sum of its entries, in the same transaction.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/db/Currency.h"

class TdmodMain2;
namespace db {
class Session;
}

namespace rcptpymt {

enum class TKind { Receipt, Payment };

// Table, reference column, counter and reference prefix of a kind of entry.
struct TKindInfo {
    QString Table;
    QString RefColumn;
    QString CounterName;
    QString Prefix;
    QString RecipientWord; // "customer" or "vendor"
    QString TotalCaption;  // "Total Received" or "Total Paid"
};
const TKindInfo& Info(TKind kind);

constexpr int kFirstReference = 10000;

// What the description of an entry offers: "Deposit", "Retainer", ... "Full Payment".
const QStringList& DescriptionChoices();

// A stored money value; empty is 0.
db::Currency MoneyOf(const QVariant& value);
// The bank accounts (GLAccounts) by name: the text to show ("Name (ID)") and the ID.
std::vector<std::pair<QString, QVariant>> BankAccounts(db::Session& session);

// An amount as typed: an optional sign, digits with thousands separators, "." or the locale's
// decimal point; empty is no amount. Throws with the user's message for anything else.
std::optional<db::Currency> ParseAmount(const QString& typed);

// One outstanding document of the allocation. A credit note is shown with its total negated,
// so that its outstanding amount is negative.
struct TOutsDoc {
    QString ID;
    QString DocNo;
    QDate DocDate;
    int DocTypeID = 0;
    db::Currency DocTotal;
    db::Currency Received;
    std::optional<db::Currency> AppliedAmt;
    QString Description;
    db::Currency Applied() const { return AppliedAmt.value_or(db::Currency()); }
    // Doc. Total - Received - Applied Amt.
    db::Currency OutsAmt() const { return DocTotal - Received - Applied(); }
};

// Balance due of a stored document as an entry applied to it should carry it: a credit note's
// entries are negative, so its balance is -(TotAftTax + TotReceived).
db::Currency SignedBalanceDue(int docTypeID, const QVariant& totAftTax,
                              const QVariant& totReceived);

// The amount received from (paid to) one recipient, spread over its outstanding documents.
class TAllocation {
public:
    explicit TAllocation(TKind kind)
        : kind_(kind)
    {}
    TKind Kind() const { return kind_; }

    QString RecipientID;
    std::optional<db::Currency> TotRcvd;
    std::vector<TOutsDoc> Docs;

    // Total less the applied amounts (each rounded to 2 decimals).
    db::Currency UnAppAmt() const;
    // Sum of the outstanding amounts before anything is applied.
    db::Currency TotalOutstanding() const;
    // The double click on a row: knocks the document off in full or in part, or clears what is
    // applied to it. Throws with the user's message when there is nothing to work with.
    void KnockOff(std::size_t row);
    // Throws with the first problem that stops a save.
    void Validate() const;

private:
    TKind kind_;
};

// The recipient's documents with a balance (types 1 to 3 for receipts, 8 for payments), ordered
// by number and date, used-up credit notes left out.
std::vector<TOutsDoc> LoadOutstandingDocuments(db::Session& session, TKind kind,
                                               const QString& recipientID);

// What the entries of one save share.
struct TEntryHeader {
    QDate Date;
    QString PymtMode;
    QString ChqNo;
    QVariant ACCode; // the bank account's GLAccounts ID
};

// The company's default bank account of the kind (DefaultRcptAc, DefaultPymtAC).
QVariant DefaultAccount(TdmodMain2& main2, TKind kind);

// Validates, then in one transaction draws the reference, writes one entry per applied
// document and adds the applied amounts to the documents' received totals. Returns the
// reference. A failure anywhere changes nothing and gives the reference number back.
// `afterRow` is called after each written entry (tests make a save fail there).
QString SaveAllocation(TdmodMain2& main2, const TAllocation& allocation, const TEntryHeader& header,
                       const std::function<void(int row)>& afterRow = {});

// The next reference of the kind, drawn under the counter lock; inside the caller's transaction
// a rollback gives it back.
QString DrawReference(TdmodMain2& main2, TKind kind);

// Sum of the stored entries of a document (each rounded to 2 decimals).
db::Currency StoredEntriesTotal(db::Session& session, TKind kind, const QString& mainID);
// Writes the sum of a document's stored entries into its TotReceived; inside the caller's
// transaction when there is one. False when the document no longer exists. `beforeWrite` runs
// between adding up and writing (tests let another computer in there).
bool StoreDocumentTotal(db::Session& session, TKind kind, const QString& mainID,
                        const std::function<void()>& beforeWrite = {});
// Deletes one stored entry and brings its document's received total up to date, together.
// False when the entry no longer exists.
bool DeleteEntry(TdmodMain2& main2, TKind kind, const QString& mainID, const QString& id,
                 const std::function<void()>& beforeTotal = {});

// One entry of a document in the per-document windows. A new entry has no reference until it
// is saved.
struct TEntry {
    QString ID;
    QDate Date;
    QString Ref;
    QString PymtMode;
    QString Description;
    QString ChqNo;
    QVariant ACCode;
    db::Currency Amount;
    bool IsNew = false;
    bool Changed = false;
};
// The stored entries of a document, by date and reference.
std::vector<TEntry> LoadEntries(db::Session& session, TKind kind, const QString& mainID);
// In one transaction: deletes the entries named, writes the changed ones, gives each new entry
// the next reference and stores the document's received total as the sum of its entries. A
// failure changes nothing, gives the references back and leaves `entries` as they were; on
// success the new entries carry their references and nothing is marked changed.
void SaveDocumentEntries(TdmodMain2& main2, TKind kind, const QString& mainID,
                         std::vector<TEntry>& entries, const QStringList& deletedIDs,
                         const std::function<void(int row)>& afterRow = {});

// --- vouchers ---------------------------------------------------------------------------------

// The layout type of the vouchers of a kind: 40 receipt vouchers, 42 payment vouchers.
int VoucherType(TKind kind);
// The company setting that holds the DocTemplates ID of the kind's default voucher layout.
QString DefaultVoucherSetting(TKind kind);

struct TVoucherLayouts {
    std::vector<std::pair<QString, QString>> Layouts; // DocTemplates ID, name; by name
    QString Chosen;                                   // the default when it is one of them
};
// The stored voucher layouts of the kind and the one to choose. A kind without any gets one
// from `addLayout` (given the layout type and the name "Official Receipt" or "Payment
// Voucher", returning the new row's ID), which becomes the company's default; without
// `addLayout` it stays without.
TVoucherLayouts PrepareVoucherLayouts(
    TdmodMain2& main2, TKind kind,
    const std::function<QString(int voucherType, const QString& name)>& addLayout);

} // namespace rcptpymt
