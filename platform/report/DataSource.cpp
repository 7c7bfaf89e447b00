// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/DataSource.h"

#include "platform/report/Error.h"

namespace report {

FieldAliases FieldAliases::fromText(const QString& text)
{
    FieldAliases aliases;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('-'))) {
            aliases.hide(line.mid(1).trimmed());
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            aliases.add(line, line);
        else
            aliases.add(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return aliases;
}

void FieldAliases::add(const QString& field, const QString& alias)
{
    m_entries.push_back({field, alias, false});
}

void FieldAliases::hide(const QString& field)
{
    m_entries.push_back({field, field, true});
}

DataSource::DataSource(const QString& userName)
    : m_userName(userName)
{}

DataSource::~DataSource() = default;

void DataSource::openForReport()
{
    if (isOpen())
        return;
    if (m_beforeOpen && !m_beforeOpen(*this))
        throw Cancelled();
    open();
}

QStringList DataSource::displayNames() const
{
    if (m_aliases.isEmpty())
        return fieldNames();
    QStringList names;
    for (const auto& e : m_aliases.entries())
        if (!e.hidden)
            names << e.alias;
    return names;
}

namespace {

int indexIgnoringCase(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

int DataSource::fieldIndex(const QString& displayName) const
{
    const QStringList fields = fieldNames();
    if (m_aliases.isEmpty())
        return indexIgnoringCase(fields, displayName);
    for (const auto& e : m_aliases.entries())
        if (!e.hidden && e.alias.compare(displayName, Qt::CaseInsensitive) == 0)
            return indexIgnoringCase(fields, e.field);
    return -1;
}

QVariant DataSource::displayValue(const QString& displayName) const
{
    const int i = fieldIndex(displayName);
    return i < 0 ? QVariant() : value(i);
}

MemoryDataSource::MemoryDataSource(const QString& userName, const QStringList& fields)
    : DataSource(userName)
    , m_fields(fields)
{}

void MemoryDataSource::appendRow(Row row)
{
    row.resize(std::size_t(m_fields.size()));
    m_rows.push_back(std::move(row));
}

void MemoryDataSource::clearRows()
{
    m_rows.clear();
    m_pos = 0;
}

void MemoryDataSource::setFilter(Filter filter)
{
    m_filter = std::move(filter);
    if (m_open)
        first();
}

void MemoryDataSource::open()
{
    m_open = true;
    ++m_openCount;
    first();
}

void MemoryDataSource::close()
{
    m_open = false;
}

void MemoryDataSource::first()
{
    m_pos = 0;
    skipFiltered();
}

void MemoryDataSource::next()
{
    if (m_pos < m_rows.size())
        ++m_pos;
    skipFiltered();
}

bool MemoryDataSource::eof() const
{
    return !m_open || m_pos >= m_rows.size();
}

QVariant MemoryDataSource::value(int field) const
{
    if (eof() || field < 0 || std::size_t(field) >= m_rows[m_pos].size())
        return {};
    return m_rows[m_pos][std::size_t(field)];
}

int MemoryDataSource::recordCount() const
{
    if (!m_filter)
        return int(m_rows.size());
    int n = 0;
    for (const Row& row : m_rows)
        n += m_filter(row) ? 1 : 0;
    return n;
}

void MemoryDataSource::skipFiltered()
{
    if (!m_filter)
        return;
    while (m_pos < m_rows.size() && !m_filter(m_rows[m_pos]))
        ++m_pos;
}

} // namespace report
