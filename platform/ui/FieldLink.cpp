// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/ui/FieldLink.h"

#include <QWidget>

namespace ui {

// Sits between a control and one dataset field, turning the data source's signals into calls of
// the control's hooks and the control's input into field writes. A flag marks input that is not
// yet written: userChanged() sets it, the source's request to update the record makes the control
// write it, and a write, a refresh or a move to another row clears it.
FieldLink::FieldLink(QWidget* control)
    : QObject(control)
{}

void FieldLink::setDataSource(DataSource* source)
{
    for (const auto& c : connections_)
        disconnect(c);
    connections_.clear();
    source_ = source;
    if (source_) {
        connections_ << connect(source_, &DataSource::datasetChanged, this, &FieldLink::refresh);
        connections_ << connect(source_, &DataSource::scrolled, this, [this] {
            // Pending text belonged to the row just left and must not be written to the new one.
            modified_ = false;
            if (onRefresh)
                onRefresh();
        });
        connections_ << connect(
            source_, &DataSource::dataChanged, this, [this](const db::Field* f) {
                const db::Field* mine = field();
                // Calculated and look-up fields follow any change of the row.
                if (!f || f == mine || (mine && mine->kind() != db::FieldKind::Data)) {
                    if (!f)
                        modified_ = false;
                    if (onRefresh)
                        onRefresh();
                }
            });
        connections_ << connect(source_, &DataSource::editableChanged, this,
                                &FieldLink::editableChanged);
        connections_ << connect(source_, &DataSource::updateRecord, this, [this] {
            // Controls without a pending change stay silent, so a post does not rewrite untouched
            // fields.
            if (modified_ && onUpdateRecord)
                onUpdateRecord();
        });
    }
    refresh();
}

void FieldLink::setFieldName(const QString& name)
{
    fieldName_ = name;
    refresh();
}

db::Field* FieldLink::field() const
{
    if (!source_ || !source_->isActive() || fieldName_.isEmpty())
        return nullptr;
    return source_->dataset()->findField(fieldName_);
}

QVariant FieldLink::value() const
{
    const db::Field* f = field();
    return f ? f->value() : QVariant();
}

const Formatter& FieldLink::formatter() const
{
    static const Formatter plain;
    return source_ ? source_->formatter() : plain;
}

void FieldLink::setReadOnly(bool on)
{
    readOnly_ = on;
    editableChanged();
}

bool FieldLink::canModify() const
{
    const db::Field* f = field();
    // The null test on the field comes before source_ is used, since field() is null without a
    // source.
    return !readOnly_ && f && !f->isReadOnly() && f->kind() == db::FieldKind::Data &&
           !source_->isFieldReadOnly(f->name()) && source_->canModify();
}

bool FieldLink::edit()
{
    return canModify() && source_->edit();
}

bool FieldLink::userChanged()
{
    if (edit()) {
        modified_ = true;
        return true;
    }
    // The control already shows the refused input, so the field's value is put back.
    if (onRefresh)
        onRefresh();
    return false;
}

bool FieldLink::write(const QVariant& value)
{
    if (!edit())
        return false;
    db::Field* f = field();
    const bool ok = source_->run([&] { f->setValue(value); });
    // Cleared after a refusal too, or the next update request would offer the same value again.
    modified_ = false;
    if (!ok && onRefresh)
        onRefresh(); // show what the field really holds
    return ok;
}

bool FieldLink::writeText(const QString& text)
{
    db::Field* f = field();
    if (!f || !edit())
        return false;
    QVariant v;
    // Text that cannot be parsed is reported by run(), and write() is not reached, so the field
    // keeps its value.
    if (!source_->run([&] { v = formatter().parse(*f, text); })) {
        modified_ = false;
        if (onRefresh)
            onRefresh();
        return false;
    }
    return write(v);
}

void FieldLink::refresh()
{
    modified_ = false;
    if (onRefresh)
        onRefresh();
    editableChanged();
}

void FieldLink::editableChanged()
{
    if (onEditableChanged)
        onEditableChanged();
}

} // namespace ui
