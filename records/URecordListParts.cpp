// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/URecordListParts.h"

#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"
#include "platform/db/Session.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/Guards.h"
#include "platform/ui/RecordView.h"
#include "platform/ui/SearchComboBox.h"

// Helpers for record lists: they narrow a dataset by text, size memo editors, and feed recipient
// combo boxes. The combo functions share one query that turns recipients into display text and ID,
// used by the type-ahead search as well as for showing a known recipient. Filtering ignores letter
// case and runs in a callback that stays on the dataset after the call, so it keeps its own copies
// of field and text.
void FilterListBy(db::Dataset& dataset, const QString& field, const QString& text, bool beginsWith)
{
    ui::WaitCursor wait;
    const QString wanted = text.toUpper();
    // Compared in the program, so that no character of the text means more than itself.
    dataset.onFilterRecord = [field, wanted, beginsWith](db::Dataset& d) {
        const QString value = d.value(field).toString().toUpper();
        return beginsWith ? value.startsWith(wanted) : value.contains(wanted);
    };
    dataset.setFilterText(QString());
    // Switched off first so that a filter already on is applied anew with the new callback.
    dataset.setFiltered(false);
    dataset.setFiltered(true);
}

void SetMemoLines(ui::RecordView& view, const QString& field, int lines)
{
    // A field without an editor, or with one of another kind, gives null and is left alone.
    if (auto* memo = qobject_cast<ui::BoundMemo*>(view.editor(field)))
        memo->setVisibleLines(lines);
}

namespace {

// The condition goes into the SQL as text, so values belong in params. Equal names are ordered by
// ID, which keeps the order stable when the limit cuts the list. With contacts, a row reads "Abc
// (Jo)".
QList<ui::SearchMatch> recipientRows(db::Session& s, const QString& where, db::Params params,
                                     int most, bool withContact)
{
    const db::Dialect& dialect = s.dialect();
    const db::Result rows = s.select(
        QStringLiteral("SELECT \"ID\", \"Name\", \"ContactName\" FROM \"Recipient\" WHERE %1 "
                       "ORDER BY %2, \"ID\" LIMIT %3")
            .arg(where, dialect.caseInsensitive(QStringLiteral("\"Name\"")))
            .arg(most),
        params);
    QList<ui::SearchMatch> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QString text = rows.value(i, QStringLiteral("Name")).toString().trimmed();
        const QString contact = rows.value(i, QStringLiteral("ContactName")).toString().trimmed();
        if (withContact && !contact.isEmpty())
            text += QStringLiteral(" (%1)").arg(contact);
        out.push_back({text, rows.value(i, QStringLiteral("ID"))});
    }
    return out;
}

} // namespace

// The search stays with the box, so the session must outlive it. The type is asked for at each
// search, so a change of it takes effect without setting the search again.
void SearchRecipients(ui::SearchComboBox& box, db::Session& session, std::function<int()> type,
                      bool withContact)
{
    box.setSearch([&session, type = std::move(type), withContact](const QString& text, int most) {
        QString where = QStringLiteral("\"Type\" = ?");
        db::Params params{type()};
        const QString wanted = text.trimmed();
        // Without text, the first recipients of the type by name are offered.
        if (!wanted.isEmpty()) {
            where += QStringLiteral(" AND ") +
                     session.dialect().beginsWithInsensitive(
                         QStringLiteral("\"Name\""), QStringLiteral("?"), QStringLiteral("?"));
            // Added in the order of the placeholders: the type, the text, then its bound.
            params.add(wanted);
            params.add(db::Dialect::BeginsWithBound(wanted));
        }
        return recipientRows(session, where, params, most, withContact);
    });
}

// Looks up by ID alone, whatever the type. An empty ID runs no query, and like an unknown one it
// clears the box.
void ShowRecipient(ui::SearchComboBox& box, db::Session& session, const QString& recipientID,
                   bool withContact)
{
    const QList<ui::SearchMatch> rows =
        recipientID.isEmpty() ? QList<ui::SearchMatch>()
                              : recipientRows(session, QStringLiteral("\"ID\" = ?"),
                                              db::Params{recipientID}, 1, withContact);
    if (rows.isEmpty())
        box.clearMatches();
    else
        box.setCurrentMatch(rows.first());
}
