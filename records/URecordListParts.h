// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Small pieces that the windows of the master lists share: the find filter and memo heights.
#pragma once

#include <functional>

#include <QString>

namespace db {
class Dataset;
}
namespace ui {
class RecordView;
}

// Keeps the rows whose field, upper-cased, begins with or contains the text taken literally
// (upper-cased too); an empty text keeps every row.
void FilterListBy(db::Dataset& dataset, const QString& field, const QString& text, bool beginsWith);

// A memo of the record panel shows this many lines.
void SetMemoLines(ui::RecordView& view, const QString& field, int lines);
