// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The search of stored documents shared by the document list and the document picker: the
// criteria of their find bars turned into one statement whose values are all bound, and the
// read-only result they show, read a block at a time so that a long list opens at once.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <QDate>
#include <QString>

#include "platform/db/Datasets.h"
#include "records/UdmodRecords.h"

namespace db {
class Dialect;
}

struct TDocSearch {
    int DocTypeID = 1;
    // Documents dated within the period, both days included; none: any date.
    std::optional<std::pair<QDate, QDate>> Period;
    // The recipient by its ID (the list) ...
    QString RecipientID;
    // ... or by its name, ignoring letter case (the picker); empty: any recipient.
    QString RecipientName;
    TFindKind NameKind = TFindKind::BeginsWith;
    QString Status; // empty: any status
    // Only documents whose signed balance due, to 2 decimals, is not 0.
    bool BalancesOnly = false;
    // DocNo, Description, CustRef or OwnRef contains it, ignoring letter case.
    QString Text;
    int DeliveryStatusID = -1; // -1: any
    // The picker's order (date, then number) instead of the list's (type, then date).
    bool ByDateAndNumber = false;
};

struct TDocSearchStatement {
    QString Sql;
    db::Params Params;
    // The exact test that rows read through the statement must pass where the engines cannot
    // fold the letter case of the text themselves (letters outside ASCII); empty when none.
    std::function<bool(db::Dataset&)> ExactFilter;
};

TDocSearchStatement DocSearchStatement(const db::Dialect& dialect, const TDocSearch& search);

// A balance due as the list shows it: negative for a credit note, to 2 decimals.
db::Currency ListBalanceDue(int docTypeID, const QVariant& totAftTax, const QVariant& totReceived);

// The read-only result of a search: the header columns that the list and the picker show, the
// recipient's name and contact, and the calculated BalanceDue and DeliveryStatus.
class TDocSearchQuery : public db::Query {
    Q_OBJECT
public:
    explicit TDocSearchQuery(db::Session& session, QObject* parent = nullptr);
    // Closes the result, runs the search and opens it again.
    void Search(const TDocSearch& search);
    const std::optional<TDocSearch>& LastSearch() const { return last_; }

private:
    std::optional<TDocSearch> last_;
};
