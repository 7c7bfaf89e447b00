// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The link between a dataset and the controls that show it: passes on its state, data and
// cursor changes, decides whether typing may start an edit (auto edit), and reports errors.
#pragma once

#include <exception>
#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QSet>

#include "platform/db/Dataset.h"
#include "platform/ui/Formatter.h"
#include "platform/ui/Prompt.h"

namespace ui {

class DataSource : public QObject {
    Q_OBJECT

public:
    explicit DataSource(QObject* parent = nullptr);
    ~DataSource() override;

    void setDataset(db::Dataset* dataset);
    db::Dataset* dataset() const { return dataset_; }

    // On: typing into a control puts the dataset into edit. Off: controls are read-only
    // unless the dataset is already editing or inserting.
    void setAutoEdit(bool on);
    bool autoEdit() const { return autoEdit_; }

    // Not owned; the company's formatter and the program's prompt. Defaults when unset.
    void setFormatter(const Formatter* formatter);
    const Formatter& formatter() const { return formatter_ ? *formatter_ : defaultFormatter_; }
    void setPrompt(Prompt* prompt) { prompt_ = prompt; }
    Prompt& prompt() const;

    // Fields that no control may change, whatever the dataset allows (audit stamps that the
    // program writes itself). Letter case ignored.
    void setReadOnlyFields(const QStringList& names);
    bool isFieldReadOnly(const QString& name) const
    {
        return readOnlyFields_.contains(name.toLower());
    }

    // Asks every control to write what it still holds (an open cell editor, typed text) to
    // its field, as a post does; a save calls it before it looks at the dataset's state.
    void commitControls() { emit updateRecord(); }

    db::DatasetState state() const;
    bool isActive() const { return dataset_ && dataset_->isActive(); }
    bool isEditing() const { return dataset_ && dataset_->isEditing(); }
    // May a control change fields of the current row now?
    bool canModify() const;
    // Puts the dataset into edit for a control that is about to change a field; false when it
    // may not (read-only, auto edit off) or when the dataset refused (the error is reported).
    bool edit();
    // Runs an operation for a control; an error is reported and gives false.
    bool run(const std::function<void()>& operation);
    void reportError(const std::exception& error);

signals:
    void datasetChanged();
    void stateChanged();
    // nullptr: the whole row set changed (opened, posted, cancelled, rows added or deleted).
    void dataChanged(const db::Field* field);
    void scrolled();
    // Rows of a long result, read after the others, were added at its end.
    void rowsAppended(int first, int last);
    // The engine counted the rows of a long result that are not read yet.
    void recordCountChanged();
    // Controls write the text they still hold to their fields: before every post, and before
    // the row is left (a post or a cancel follows).
    void updateRecord();
    // Auto edit or the dataset's state changed what controls may do.
    void editableChanged();

private:
    void connectDataset();

    QPointer<db::Dataset> dataset_;
    bool autoEdit_ = true;
    const Formatter* formatter_ = nullptr;
    Formatter defaultFormatter_;
    Prompt* prompt_ = nullptr;
    mutable std::unique_ptr<Prompt> defaultPrompt_;
    QList<QMetaObject::Connection> connections_;
    QSet<QString> readOnlyFields_;
};

} // namespace ui
