// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UDocSearch.h"

#include <QScopeGuard>

#include "platform/db/Dialect.h"
#include "platform/db/SqlText.h"
#include "records/UDocArithmetic.h"
#include "records/UDocument.h"
#include "records/URcptPymt.h"

namespace {

// The part of a text before its first letter outside ASCII: both engines compare that part
// ignoring case by themselves; the rest is compared in the process.
QString asciiPrefix(const QString& s)
{
    // For "Müller" the count stops at 1 and the result is "M". A text wholly in ASCII comes back
    // whole, and one that starts with a letter outside ASCII gives an empty prefix.
    qsizetype n = 0;
    while (n < s.size() && s.at(n).unicode() < 0x80)
        ++n;
    return s.left(n);
}

// The statement and the exact test both walk this list, so they search the same columns. A column
// added here must also be in the SELECT list, because the exact test reads it from the result row.
const QStringList kTextColumns = {QStringLiteral("DocNo"), QStringLiteral("Description"),
                                  QStringLiteral("CustRef"), QStringLiteral("OwnRef")};

} // namespace

// The calculated BalanceDue comes from here, while the BalancesOnly condition states the same rule
// in SQL; the two have to change together.
db::Currency ListBalanceDue(int docTypeID, const QVariant& totAftTax, const QVariant& totReceived)
{
    return docarith::Round2(rcptpymt::SignedBalanceDue(docTypeID, totAftTax, totReceived));
}

// Each criterion that is set adds its condition and its bound value side by side, and the
// conditions are joined with AND. Only the document type is always part of the search.
TDocSearchStatement DocSearchStatement(const db::Dialect& dialect, const TDocSearch& s)
{
    TDocSearchStatement st;
    QStringList where{QStringLiteral("D.\"DocTypeID\" = :DocTypeID")};
    st.Params.bind(QStringLiteral("DocTypeID"), s.DocTypeID);
    if (s.Period) {
        where << QStringLiteral("D.\"DocDate\" BETWEEN :StartDate AND :EndDate");
        st.Params.bind(QStringLiteral("StartDate"), s.Period->first);
        st.Params.bind(QStringLiteral("EndDate"), s.Period->second);
    }
    if (!s.RecipientID.isEmpty()) {
        where << QStringLiteral("D.\"CustomerID\" = :RecipientID");
        st.Params.bind(QStringLiteral("RecipientID"), s.RecipientID);
    }
    // These tests run while rows are read, after the criteria may have gone, so they hold their
    // own copies of the texts.
    std::vector<std::function<bool(db::Dataset&)>> exact;
    if (!s.RecipientName.isEmpty()) {
        const QString prefix = asciiPrefix(s.RecipientName);
        const bool contains = s.NameKind == TFindKind::Contains;
        where << dialect.likeInsensitive(QStringLiteral("R.\"Name\""), QStringLiteral(":Name"));
        // "Müller" becomes "M%" for a name that begins with it and "%M%" for one that contains it.
        // The pattern may let too many rows through but never too few, so the exact test only has
        // to drop rows.
        st.Params.bind(QStringLiteral("Name"), (contains ? QStringLiteral("%") : QString()) +
                                                   db::escapeLike(prefix) + QStringLiteral("%"));
        // When nothing was cut off, the engine's comparison is already the full one and no second
        // test is needed.
        if (prefix.size() != s.RecipientName.size())
            exact.push_back([name = s.RecipientName, contains](db::Dataset& d) {
                const QString value = d.value(QStringLiteral("RecipientName")).toString();
                return contains ? value.contains(name, Qt::CaseInsensitive)
                                : value.startsWith(name, Qt::CaseInsensitive);
            });
    }
    if (!s.Status.isEmpty()) {
        where << QStringLiteral("D.\"Status\" = :Status");
        st.Params.bind(QStringLiteral("Status"), s.Status);
    }
    // An empty amount counts as 0. A total of 100 with 99.995 received leaves 0.005 and is listed;
    // a difference of 0.0049 is not. A credit note of 50 with -50 received adds up to 0 and is
    // left out.
    if (s.BalancesOnly) {
        // A credit note's balance is the negative of its total less what was received. Amounts
        // hold 4 decimals, so a balance that rounds to 0.01 or more lies beyond 0.00495.
        const QString sign =
            s.DocTypeID == doctype::CreditNote ? QStringLiteral("+") : QStringLiteral("-");
        where << QStringLiteral("ABS(COALESCE(D.\"TotAftTax\", 0) %1 COALESCE(D.\"TotReceived\", "
                                "0)) >= 0.00495")
                     .arg(sign);
    }
    if (!s.Text.isEmpty()) {
        const QString prefix = asciiPrefix(s.Text);
        // The alternatives need their parentheses, since AND binds tighter than OR and the other
        // conditions would otherwise apply to one column only. All of them share the one value
        // :Text.
        QStringList any;
        for (const QString& c : kTextColumns)
            any << dialect.likeInsensitive(QStringLiteral("D.") + db::quoteIdentifier(c),
                                           QStringLiteral(":Text"));
        where << QStringLiteral("(") + any.join(QStringLiteral(" OR ")) + QStringLiteral(")");
        st.Params.bind(QStringLiteral("Text"),
                       QStringLiteral("%") + db::escapeLike(prefix) + QStringLiteral("%"));
        if (prefix.size() != s.Text.size())
            exact.push_back([text = s.Text](db::Dataset& d) {
                // One column must hold the whole text. Searching "Aé" sends "%A%" to the engine,
                // which also returns a number such as "A1"; that row is dropped here.
                for (const QString& c : kTextColumns)
                    if (d.value(c).toString().contains(text, Qt::CaseInsensitive))
                        return true;
                return false;
            });
    }
    // 0 is a status that can be searched for, so only negative values mean any.
    if (s.DeliveryStatusID >= 0) {
        where << QStringLiteral("D.\"DeliveryStatusID\" = :DeliveryStatusID");
        st.Params.bind(QStringLiteral("DeliveryStatusID"), s.DeliveryStatusID);
    }
    // Both orders follow the index on type, date and number, so that the first rows come
    // without the engine sorting the whole type first.
    const QString number = dialect.caseInsensitive(QStringLiteral("D.\"DocNo\""));
    // The type is fixed by the first condition, so both orders give the same sequence of rows.
    const QString order = s.ByDateAndNumber
                              ? QStringLiteral("D.\"DocDate\", ") + number
                              : QStringLiteral("D.\"DocTypeID\", D.\"DocDate\", ") + number;
    // The outer join keeps documents without a stored recipient; their RecipientName is empty. The
    // calculated fields and the exact tests read their columns from this list.
    st.Sql = QStringLiteral(
                 "SELECT D.\"ID\", D.\"DocTypeID\", D.\"DocNo\", D.\"DocDate\", D.\"CustomerID\", "
                 "R.\"Name\" AS \"RecipientName\", R.\"ContactName\", D.\"Description\", "
                 "D.\"CustRef\", D.\"OwnRef\", D.\"TotAftTax\", D.\"TotReceived\", D.\"Status\", "
                 "D.\"DeliveryStatusID\" FROM \"DocMain\" D LEFT OUTER JOIN \"Recipient\" R ON "
                 "R.\"ID\" = D.\"CustomerID\" WHERE ") +
             where.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY ") + order;
    if (!exact.empty())
        st.ExactFilter = [exact = std::move(exact)](db::Dataset& d) {
            for (const auto& test : exact)
                if (!test(d))
                    return false;
            return true;
        };
    return st;
}

TDocSearchQuery::TDocSearchQuery(db::Session& session, QObject* parent)
    : db::Query(session, parent)
{
    addCalculatedField(QStringLiteral("BalanceDue"), db::FieldType::Money);
    addCalculatedField(QStringLiteral("DeliveryStatus"), db::FieldType::VarChar, 20);
    // Both values are worked out from columns of the same row. An empty DeliveryStatusID reads as
    // 0 here.
    onCalcFields = [](db::Dataset& d) {
        d.setValue(QStringLiteral("BalanceDue"),
                   QVariant::fromValue(ListBalanceDue(d.value(QStringLiteral("DocTypeID")).toInt(),
                                                      d.value(QStringLiteral("TotAftTax")),
                                                      d.value(QStringLiteral("TotReceived")))));
        d.setValue(QStringLiteral("DeliveryStatus"),
                   DeliveryStatusName(d.value(QStringLiteral("DeliveryStatusID")).toInt()));
    };
}

void TDocSearchQuery::Search(const TDocSearch& search)
{
    // Built before the result is closed, so that a failure while building leaves the shown rows
    // alone.
    TDocSearchStatement st = DocSearchStatement(session().dialect(), search);
    // The controls see the new rows once, not a closed dataset first.
    disableControls();
    const auto enable = qScopeGuard([this] { enableControls(); });
    close();
    setSql(st.Sql);
    for (auto it = st.Params.named().begin(); it != st.Params.named().end(); ++it)
        setParam(it.key(), it.value());
    // Replaced at every search: an empty function also removes the exact test of the search
    // before.
    onFilterRecord = std::move(st.ExactFilter);
    open();
    setFiltered(bool(onFilterRecord));
    // Reached only when the query has opened, so a failed search does not become the last one.
    last_ = search;
}
