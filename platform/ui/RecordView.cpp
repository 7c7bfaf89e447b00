// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/ui/RecordView.h"

#include <QFormLayout>
#include <QLabel>
#include <QScopeGuard>

#include "platform/ui/BoundControls.h"
#include "platform/ui/LookupComboBox.h"

namespace ui {

namespace {

// Lays out a form in a scroll area from the fields of a bound dataset. The setters store what they
// are given and end in rebuild(), which makes a new panel, gets a bound widget for each shown
// field from makeEditor() and files it by lower-case field name, so look-ups by name ignore letter
// case. Signals of the data source lead to a rebuild only when the list of field names differs
// from the one last built. Editor and label pointers handed out are good only until the next
// rebuild, which deletes the old panel.
QString key(const QString& name)
{
    return name.toLower();
}

} // namespace

RecordView::RecordView(QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
}

RecordView::~RecordView() = default;

void RecordView::setDataSource(DataSource* source)
{
    // Without this the previous source would go on triggering rebuilds of a panel that no longer
    // belongs to it.
    for (const auto& c : connections_)
        disconnect(c);
    connections_.clear();
    source_ = source;
    if (source_) {
        // Queries make their fields when they open: lay out again when the set changed.
        auto check = [this] {
            // The list stays empty while the dataset is closed, so closing it empties the panel.
            // If the panel was built from ID and NAME, reopening with the same two keeps the
            // editors and their focus, while an added CITY rebuilds. Only names and their order
            // count: a changed label or visibility needs a call of rebuild().
            QStringList names;
            if (source_ && source_->isActive())
                for (const auto& f : source_->dataset()->fields())
                    names << f->name();
            if (names != builtFrom_)
                rebuild();
        };
        connections_ << connect(source_, &DataSource::datasetChanged, this, check);
        connections_ << connect(source_, &DataSource::stateChanged, this, check);
    }
    // Done even if the field names are the same, since the existing editors are still bound to the
    // previous source.
    rebuild();
}

void RecordView::setFields(const QStringList& fieldNames)
{
    fields_ = fieldNames;
    rebuild();
}

void RecordView::setLookup(const QString& fieldName, db::Dataset* list, const QString& keyField,
                           const QStringList& shownFields)
{
    // Replaces an earlier setting for the field. The view does not own the list dataset, and each
    // later rebuild uses the pointer again.
    lookups_[key(fieldName)] = Lookup{list, keyField, shownFields};
    rebuild();
}

void RecordView::setPickList(const QString& fieldName, const QStringList& values, bool freeText)
{
    pickLists_[key(fieldName)] = PickList{values, freeText};
    rebuild();
}

QWidget* RecordView::editor(const QString& fieldName) const
{
    return editors_.value(key(fieldName));
}

QLabel* RecordView::label(const QString& fieldName) const
{
    return labels_.value(key(fieldName));
}

QWidget* RecordView::firstEditor() const
{
    // Goes by the order shown and passes over editors that are disabled or take no focus.
    for (const QString& n : shown_)
        if (QWidget* w = editor(n); w && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
            return w;
    return nullptr;
}

void RecordView::focusFirstEditor()
{
    if (QWidget* w = firstEditor())
        w->setFocus(Qt::OtherFocusReason);
}

// The first case that fits wins: a look-up set on the view, a look-up defined by the field itself,
// a pick list, then the field's type. The widget has no parent yet; the form layout in rebuild()
// adopts it.
QWidget* RecordView::makeEditor(const db::Field& field)
{
    using db::FieldType;
    const QString name = field.name();
    if (lookups_.contains(key(name))) {
        const Lookup& l = lookups_[key(name)];
        auto* w = new LookupComboBox;
        w->setListFields(l.keyField, l.shownFields);
        w->setListDataset(l.list);
        w->setDataSource(source_);
        w->setDataField(name);
        return w;
    }
    if (field.kind() == db::FieldKind::Lookup && field.lookup().dataset &&
        !field.lookup().keyFields.isEmpty()) {
        // Choosing a row stores the key; the look-up field then shows the result.
        auto* w = new LookupComboBox;
        w->setListFields(field.lookup().lookupKeyFields.value(0), {field.lookup().resultField});
        w->setListDataset(field.lookup().dataset);
        w->setDataSource(source_);
        // The box is bound to the key field, not to the field asked for, yet rebuild() files it
        // under the look-up field's name.
        w->setDataField(field.lookup().keyFields.first());
        return w;
    }
    if (pickLists_.contains(key(name))) {
        const PickList& p = pickLists_[key(name)];
        auto* w = new BoundComboBox;
        w->setTextItems(p.values);
        w->setFreeText(p.freeText);
        w->setDataSource(source_);
        w->setDataField(name);
        return w;
    }
    // Returns the concrete widget type, so that the memo and blob cases can go on to set what only
    // those classes have.
    auto bind = [&](auto* w) {
        w->setDataSource(source_);
        w->setDataField(name);
        return w;
    };
    switch (field.type()) {
    case FieldType::Boolean:
        return bind(new BoundCheckBox);
    case FieldType::Date:
        return bind(new BoundDateEdit);
    case FieldType::Memo: {
        // An address or a remark: a few lines, not all the height that the panel has.
        auto* w = bind(new BoundMemo);
        w->setVisibleLines(4);
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return w;
    }
    case FieldType::Graphic:
        return bind(new BoundImage);
    case FieldType::Blob: {
        // Raw bytes are shown as such, never typed over.
        auto* w = bind(new BoundEdit);
        w->link().setReadOnly(true);
        return w;
    }
    default:
        return bind(new BoundEdit);
    }
}

void RecordView::rebuild()
{
    // These point into the old panel, which is deleted when the new one is placed, so they are
    // emptied first.
    editors_.clear();
    labels_.clear();
    shown_.clear();
    builtFrom_.clear();
    panel_ = new QWidget;
    form_ = new QFormLayout(panel_);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The panel is filled before it goes into the scroll area (which deletes the previous
    // one): editors added to a panel already shown would only appear after the next round of
    // events, and could not take the focus before.
    const auto place = qScopeGuard([this] {
        setWidget(panel_);
        panel_->show();
    });
    if (!source_ || !source_->isActive())
        return;
    db::Dataset* ds = source_->dataset();
    // Takes every field, hidden ones too, because the check in setDataSource() compares against
    // the full list.
    for (const auto& f : ds->fields())
        builtFrom_ << f->name();
    QStringList names = fields_;
    if (names.isEmpty())
        for (const auto& f : ds->fields())
            if (f->isVisible())
                names << f->name();
    for (const QString& n : names) {
        const db::Field* f = ds->findField(n);
        // A chosen name that the dataset lacks is passed over, so the fields may be chosen before
        // the dataset has them.
        if (!f)
            continue;
        QWidget* editor = makeEditor(*f);
        auto* label = new QLabel(f->label());
        label->setBuddy(editor);
        form_->addRow(label, editor);
        editors_.insert(key(f->name()), editor);
        labels_.insert(key(f->name()), label);
        shown_ << f->name();
    }
}

} // namespace ui
