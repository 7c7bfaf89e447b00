// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A record panel: one labelled editor per chosen field of a data source, laid out in a column,
// the editor chosen by the field's type (check box, date, memo, picture, look-up, edit).
#pragma once

#include <QHash>
#include <QPointer>
#include <QScrollArea>

#include "platform/ui/DataSource.h"

class QFormLayout;
class QLabel;

namespace ui {

class RecordView : public QScrollArea {
    Q_OBJECT

public:
    explicit RecordView(QWidget* parent = nullptr);
    ~RecordView() override;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    // The fields shown, in order; empty: every visible field.
    void setFields(const QStringList& fieldNames);
    // A look-up over another dataset for a key field, or a list of values (free text allowed
    // or not); taken when the panel is laid out again.
    void setLookup(const QString& fieldName, db::Dataset* list, const QString& keyField,
                   const QStringList& shownFields);
    void setPickList(const QString& fieldName, const QStringList& values, bool freeText);

    // The editor and label of a field; nullptr when it is not shown.
    QWidget* editor(const QString& fieldName) const;
    QLabel* label(const QString& fieldName) const;
    QStringList shownFields() const { return shown_; }
    QWidget* firstEditor() const;
    void focusFirstEditor();

    // Lays the panel out again (after the dataset's fields changed).
    void rebuild();

private:
    struct Lookup {
        db::Dataset* list = nullptr;
        QString keyField;
        QStringList shownFields;
    };
    struct PickList {
        QStringList values;
        bool freeText = false;
    };
    QWidget* makeEditor(const db::Field& field);

    QPointer<DataSource> source_;
    QList<QMetaObject::Connection> connections_;
    QStringList fields_;
    QStringList shown_;
    QHash<QString, Lookup> lookups_;
    QHash<QString, PickList> pickLists_;
    QHash<QString, QWidget*> editors_;
    QHash<QString, QLabel*> labels_;
    QWidget* panel_ = nullptr;
    QFormLayout* form_ = nullptr;
    QStringList builtFrom_;
};

} // namespace ui
