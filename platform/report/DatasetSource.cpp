// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/DatasetSource.h"

#include "platform/db/Currency.h"
#include "platform/db/Dataset.h"

namespace report {

// Passes the report's cursor calls straight to a database dataset, held by reference, so that
// dataset must outlive this object. Values are converted on the way: money to a plain number and
// dates to a date without time.
DatasetSource::DatasetSource(const QString& userName, db::Dataset& dataset)
    : DataSource(userName)
    , dataset_(dataset)
{}

QStringList DatasetSource::fieldNames() const
{
    QStringList names;
    names.reserve(qsizetype(dataset_.fields().size()));
    for (const auto& field : dataset_.fields())
        names << field->name();
    return names;
}

bool DatasetSource::isOpen() const
{
    return dataset_.isActive();
}

void DatasetSource::open()
{
    dataset_.open();
}

void DatasetSource::close()
{
    dataset_.close();
}

void DatasetSource::first()
{
    dataset_.first();
}

void DatasetSource::next()
{
    dataset_.next();
}

bool DatasetSource::eof() const
{
    return dataset_.eof();
}

QVariant DatasetSource::value(int field) const
{
    const auto& fields = dataset_.fields();
    // No current record, or an index such as the -1 of an unknown name, gives an invalid value.
    if (field < 0 || std::size_t(field) >= fields.size() || dataset_.isEmpty())
        return {};
    const db::Field& f = *fields[std::size_t(field)];
    const QVariant v = f.value();
    if (!v.isValid())
        return v;
    // As asCurrency() and asDate() give them, from the value already read.
    switch (f.type()) {
    case db::FieldType::Money:
        // A cell may hold the currency type or another number; both pass through Currency before
        // they become a double.
        return (v.metaType().id() == qMetaTypeId<db::Currency>()
                    ? v.value<db::Currency>()
                    : db::Currency::fromDouble(v.toDouble()))
            .toDouble();
    case db::FieldType::Date:
        return v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    default:
        return v;
    }
}

int DatasetSource::recordCount() const
{
    // A closed dataset gives -1, the mark for a count that is not known.
    return dataset_.isActive() ? dataset_.recordCount() : -1;
}

} // namespace report
