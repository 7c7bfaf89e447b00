// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/Prepared.h"

namespace report {

// Copies the drawing style of a report object into a new prepared item, and looks up the items of
// a finished page by name. The copy goes by the object's kind, which must match its real class
// because the casts are unchecked; fields that a kind does not set keep their defaults. Lookups
// ignore case and follow the order of the items. The pointers they return lead into the page's own
// list, so they hold only while that list is unchanged.
PreparedItem styledItem(const ReportObject& object)
{
    PreparedItem item;
    item.kind = object.kind();
    item.name = object.name();
    switch (object.kind()) {
    case ObjectKind::Text: {
        const auto& t = static_cast<const TextObject&>(object);
        item.font = t.font;
        item.color = t.color;
        item.fill = t.fill;
        item.hAlign = t.hAlign;
        item.vAlign = t.vAlign;
        item.wordWrap = t.wordWrap;
        item.padding = t.padding;
        item.frame = t.frame;
        break;
    }
    case ObjectKind::Image: {
        const auto& img = static_cast<const ImageObject&>(object);
        item.fit = img.fit;
        item.frame = img.frame;
        break;
    }
    case ObjectKind::Line: {
        const auto& line = static_cast<const LineObject&>(object);
        item.color = line.color;
        item.penWidth = line.penWidth;
        item.lineStyle = line.style;
        break;
    }
    case ObjectKind::Rectangle: {
        const auto& rect = static_cast<const RectangleObject&>(object);
        item.color = rect.color;
        item.fill = rect.fill;
        item.penWidth = rect.penWidth;
        item.cornerRadius = rect.cornerRadius;
        break;
    }
    // No style to copy; the chart pointer stays null, and the painter skips such an item.
    case ObjectKind::Chart:
        break;
    }
    return item;
}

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
    // The count goes down only on a matching name, so occurrence 1 passes over the first match and
    // returns the second.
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
