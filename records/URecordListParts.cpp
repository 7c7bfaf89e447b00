// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/URecordListParts.h"

#include "platform/db/Dataset.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/Guards.h"
#include "platform/ui/RecordView.h"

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
    dataset.setFiltered(false);
    dataset.setFiltered(true);
}

void SetMemoLines(ui::RecordView& view, const QString& field, int lines)
{
    if (auto* memo = qobject_cast<ui::BoundMemo*>(view.editor(field)))
        memo->setVisibleLines(lines);
}
