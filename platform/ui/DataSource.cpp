// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/ui/DataSource.h"

#include "platform/core/Error.h"

namespace ui {

// Stands between one dataset and the controls bound to it. Signals of the dataset are passed on as
// the source's own, so controls stay connected while setDataset exchanges the dataset beneath
// them. Changes go the other way through run, which turns exceptions into a message on the prompt
// and a false result.
DataSource::DataSource(QObject* parent)
    : QObject(parent)
{}

DataSource::~DataSource() = default;

void DataSource::setDataset(db::Dataset* dataset)
{
    if (dataset_ == dataset)
        return;
    // The old dataset is cut off before the new one is connected, so its later signals reach no
    // control.
    for (const auto& c : connections_)
        disconnect(c);
    connections_.clear();
    dataset_ = dataset;
    connectDataset();
    emit datasetChanged();
    emit stateChanged();
    // A null field means that any field may have changed.
    emit dataChanged(nullptr);
    emit editableChanged();
}

void DataSource::connectDataset()
{
    if (!dataset_)
        return;
    connections_ << connect(dataset_, &db::Dataset::stateChanged, this, [this] {
        emit stateChanged();
        emit editableChanged();
    });
    connections_ << connect(dataset_, &db::Dataset::dataChanged, this,
                            [this](const db::Field* f) { emit dataChanged(f); });
    connections_ << connect(dataset_, &db::Dataset::scrolled, this, &DataSource::scrolled);
    connections_ << connect(dataset_, &db::Dataset::rowsAppended, this, &DataSource::rowsAppended);
    connections_ << connect(dataset_, &db::Dataset::recordCountChanged, this,
                            &DataSource::recordCountChanged);
    connections_ << connect(dataset_, &db::Dataset::updateRecord, this, &DataSource::updateRecord);
    // The end of the dataset is announced with the same signals as an exchange, so controls
    // refresh.
    connections_ << connect(dataset_, &QObject::destroyed, this, [this] {
        connections_.clear();
        emit datasetChanged();
        emit stateChanged();
        emit dataChanged(nullptr);
        emit editableChanged();
    });
}

void DataSource::setAutoEdit(bool on)
{
    if (autoEdit_ == on)
        return;
    autoEdit_ = on;
    emit editableChanged();
}

void DataSource::setReadOnlyFields(const QStringList& names)
{
    readOnlyFields_.clear();
    // Stored in lower case, so names must be lowered before they are looked up.
    for (const QString& n : names)
        readOnlyFields_.insert(n.toLower());
    emit editableChanged();
}

void DataSource::setFormatter(const Formatter* formatter)
{
    formatter_ = formatter;
    emit dataChanged(nullptr);
}

Prompt& DataSource::prompt() const
{
    if (prompt_)
        return *prompt_;
    // Created on first use and then kept; a prompt that was set takes precedence.
    if (!defaultPrompt_)
        defaultPrompt_ = std::make_unique<MessageBoxPrompt>();
    return *defaultPrompt_;
}

db::DatasetState DataSource::state() const
{
    return dataset_ ? dataset_->state() : db::DatasetState::Inactive;
}

bool DataSource::canModify() const
{
    if (!isActive())
        return false;
    // An edit already under way may go on even with automatic editing off.
    if (dataset_->isEditing())
        return true;
    return autoEdit_ && dataset_->isLive();
}

bool DataSource::edit()
{
    if (!canModify())
        return false;
    if (dataset_->isEditing())
        return true;
    // The state is checked again, as a call that did not throw need not have started an edit.
    return run([this] { dataset_->edit(); }) && dataset_->isEditing();
}

// True means only that nothing was thrown. Exceptions not derived from std::exception pass through
// to the caller.
bool DataSource::run(const std::function<void()>& operation)
{
    try {
        operation();
        return true;
    } catch (const std::exception& e) {
        reportError(e);
        return false;
    }
}

void DataSource::reportError(const std::exception& error)
{
    prompt().error(core::userMessage(error));
}

} // namespace ui
