// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Small pieces that the windows of the master lists share: the find filter and memo heights.
#pragma once

#include <functional>

#include <QString>

namespace db {
class Dataset;
class Session;
} // namespace db
namespace ui {
class RecordView;
class SearchComboBox;
} // namespace ui

// Keeps the rows whose field, upper-cased, begins with or contains the text taken literally
// (upper-cased too); an empty text keeps every row.
void FilterListBy(db::Dataset& dataset, const QString& field, const QString& text, bool beginsWith);

// A memo of the record panel shows this many lines.
void SetMemoLines(ui::RecordView& view, const QString& field, int lines);

// A pick list of the customers (type 1) or vendors (type 2, `type` is asked at each search)
// that searches by the start of the name on the name index, never listing every one; with
// `withContact` the main contact follows the name.
void SearchRecipients(ui::SearchComboBox& box, db::Session& session, std::function<int()> type,
                      bool withContact = false);
// Makes the recipient with the ID current in such a list; none when there is no such row.
void ShowRecipient(ui::SearchComboBox& box, db::Session& session, const QString& recipientID,
                   bool withContact = false);
