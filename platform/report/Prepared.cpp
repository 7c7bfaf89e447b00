// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/Prepared.h"

namespace report {

QStringList PreparedPage::texts() const
{
    QStringList out;
    for (const PreparedItem& item : items)
        if (item.kind == ObjectKind::Text)
            out << item.text;
    return out;
}

const PreparedItem* PreparedPage::find(const QString& name, int occurrence) const
{
    for (const PreparedItem& item : items)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0 && occurrence-- == 0)
            return &item;
    return nullptr;
}

std::vector<const PreparedItem*> PreparedPage::findAll(const QString& name) const
{
    std::vector<const PreparedItem*> out;
    for (const PreparedItem& item : items)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            out.push_back(&item);
    return out;
}

} // namespace report
