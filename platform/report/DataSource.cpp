// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/DataSource.h"

#include "platform/report/Error.h"

namespace report {

// Maps dataset fields to the names layouts see, and keeps a table of rows in memory. Alias text is
// parsed into an ordered list of entries; a display name is looked up there and turned into a
// field index, or straight in the field names when there are no entries. The memory table moves a
// cursor over its rows, and first() and next() step past those the filter rejects, which leaves it
// on an accepted row or at the end. It must be open before rows can be read.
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
        // The first sign splits the line, so "A=B=C" shows field A as "B=C".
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
    entries_.push_back({field, alias, false});
}

void FieldAliases::hide(const QString& field)
{
    entries_.push_back({field, field, true});
}

DataSource::DataSource(const QString& userName)
    : userName_(userName)
{}

DataSource::~DataSource() = default;

void DataSource::openForReport()
{
    if (isOpen())
        return;
    if (beforeOpen_ && !beforeOpen_(*this))
        throw Cancelled();
    open();
}

QStringList DataSource::displayNames() const
{
    if (aliases_.isEmpty())
        return fieldNames();
    QStringList names;
    for (const auto& e : aliases_.entries())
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
    if (aliases_.isEmpty())
        return indexIgnoringCase(fields, displayName);
    // The first visible entry with this name decides, even when its field does not exist, which
    // gives -1.
    for (const auto& e : aliases_.entries())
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
    , fields_(fields)
{}

void MemoryDataSource::appendRow(Row row)
{
    // Short rows are padded with invalid values and long ones cut, so each row has one cell per
    // field.
    row.resize(std::size_t(fields_.size()));
    rows_.push_back(std::move(row));
}

void MemoryDataSource::clearRows()
{
    rows_.clear();
    pos_ = 0;
}

void MemoryDataSource::setFilter(Filter filter)
{
    filter_ = std::move(filter);
    // The old position may be on a row the new filter rejects, so an open table starts over.
    if (open_)
        first();
}

void MemoryDataSource::open()
{
    open_ = true;
    ++openCount_;
    first();
}

void MemoryDataSource::close()
{
    open_ = false;
}

void MemoryDataSource::first()
{
    pos_ = 0;
    skipFiltered();
}

void MemoryDataSource::next()
{
    if (pos_ < rows_.size())
        ++pos_;
    skipFiltered();
}

bool MemoryDataSource::eof() const
{
    return !open_ || pos_ >= rows_.size();
}

QVariant MemoryDataSource::value(int field) const
{
    if (eof() || field < 0 || std::size_t(field) >= rows_[pos_].size())
        return {};
    return rows_[pos_][std::size_t(field)];
}

int MemoryDataSource::recordCount() const
{
    if (!filter_)
        return int(rows_.size());
    // Counts by running the filter over all rows; the cursor stays where it is.
    int n = 0;
    for (const Row& row : rows_)
        n += filter_(row) ? 1 : 0;
    return n;
}

void MemoryDataSource::skipFiltered()
{
    if (!filter_)
        return;
    while (pos_ < rows_.size() && !filter_(rows_[pos_]))
        ++pos_;
}

} // namespace report
