// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/DatasetSource.h"

#include "platform/db/Dataset.h"

namespace report {

DatasetSource::DatasetSource(const QString& userName, db::Dataset& dataset)
    : DataSource(userName)
    , m_dataset(dataset)
{}

QStringList DatasetSource::fieldNames() const
{
    QStringList names;
    names.reserve(qsizetype(m_dataset.fields().size()));
    for (const auto& field : m_dataset.fields())
        names << field->name();
    return names;
}

bool DatasetSource::isOpen() const
{
    return m_dataset.isActive();
}

void DatasetSource::open()
{
    m_dataset.open();
}

void DatasetSource::close()
{
    m_dataset.close();
}

void DatasetSource::first()
{
    m_dataset.first();
}

void DatasetSource::next()
{
    m_dataset.next();
}

bool DatasetSource::eof() const
{
    return m_dataset.eof();
}

QVariant DatasetSource::value(int field) const
{
    const auto& fields = m_dataset.fields();
    if (field < 0 || std::size_t(field) >= fields.size() || m_dataset.isEmpty())
        return {};
    const db::Field& f = *fields[std::size_t(field)];
    const QVariant v = f.value();
    if (!v.isValid())
        return v;
    switch (f.type()) {
    case db::FieldType::Money:
        return f.asCurrency().toDouble();
    case db::FieldType::Date:
        return f.asDate();
    default:
        return v;
    }
}

int DatasetSource::recordCount() const
{
    return m_dataset.isActive() ? m_dataset.recordCount() : -1;
}

} // namespace report
