// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Binds one control to one field of a data source: tells the control when to show the field
// again and whether it may edit, and writes the control's values to the field.
#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

#include "platform/ui/DataSource.h"

class QWidget;

namespace ui {

class FieldLink : public QObject {
    Q_OBJECT

public:
    explicit FieldLink(QWidget* control);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    void setFieldName(const QString& name);
    const QString& fieldName() const { return fieldName_; }
    // nullptr while the dataset is closed or lacks the field.
    db::Field* field() const;
    // The current row's value; invalid when there is none.
    QVariant value() const;
    const Formatter& formatter() const;

    // The control's own read-only switch, on top of what the dataset and field allow.
    void setReadOnly(bool on);
    bool isReadOnly() const { return readOnly_; }
    // May the control change the field now?
    bool canModify() const;
    // Puts the dataset into edit (auto edit); false when the control must not change the field.
    bool edit();
    // The user changed the control's value: edit and remember that the change is pending, or,
    // when the field must not change, show its value again. False in that case.
    bool userChanged();
    // Edit, then assign; a refused value is reported and gives false.
    bool write(const QVariant& value);
    // Typed text through the formatter, then write.
    bool writeText(const QString& text);

    // The control keeps a change not yet written (text being typed).
    void setModified(bool on) { modified_ = on; }
    bool isModified() const { return modified_; }

    std::function<void()> onRefresh;         // show the field's value
    std::function<void()> onEditableChanged; // read-only or not
    std::function<void()> onUpdateRecord;    // write what is still held

    // Runs the hooks now (after the control has set them).
    void refresh();

private:
    void editableChanged();

    QPointer<DataSource> source_;
    QList<QMetaObject::Connection> connections_;
    QString fieldName_;
    bool readOnly_ = false;
    bool modified_ = false;
};

} // namespace ui
