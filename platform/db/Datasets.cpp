// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/Datasets.h"

#include <algorithm>

#include <QPointer>

#include "platform/db/Backend.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/SqlText.h"

namespace db {

namespace {

FieldType inferType(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Int:
    case QMetaType::LongLong:
        return FieldType::Integer;
    case QMetaType::Double:
        return FieldType::Float;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QDateTime:
        return FieldType::Timestamp;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return v.metaType().id() == qMetaTypeId<Currency>() ? FieldType::Money : FieldType::Memo;
    }
}

// Every row of a statement that has run.
void readRows(SqlStatement& st, std::vector<std::unique_ptr<Row>>& rows)
{
    const int n = st.columnCount();
    while (st.next()) {
        auto row = std::make_unique<Row>();
        row->values.resize(n);
        for (int i = 0; i < n; ++i)
            row->values[i] = st.value(i);
        rows.push_back(std::move(row));
    }
}

} // namespace

// --- writing through a dataset --------------------------------------------------------------

void Dataset::beginWrite()
{
    if (RowWriter* w = rowWriter())
        w->begin();
}

void Dataset::commitWrite()
{
    if (RowWriter* w = rowWriter())
        w->commit();
}

void Dataset::rollbackWrite()
{
    if (RowWriter* w = rowWriter())
        w->rollback();
}

bool Dataset::deferUntilCommit(std::function<void()> finish)
{
    RowWriter* w = rowWriter();
    if (!w || !w->joinedCallersTransaction())
        return false;
    w->session().onCommit([guard = QPointer<Dataset>(this), finish = std::move(finish)] {
        if (guard)
            finish();
    });
    return true;
}

// --- Query -------------------------------------------------------------------------------------

Query::Query(Session& session, QObject* parent)
    : Dataset(parent)
    , session_(session)
{}

Query::~Query() = default;

void Query::setSql(const QString& sql)
{
    close();
    sql_ = sql;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    params_.bind(name, value);
}

QVariant Query::param(const QString& name) const
{
    return params_.named().value(name.toLower());
}

qint64 Query::execSql()
{
    return session_.execute(sql_, params_);
}

QString Query::liveTableName() const
{
    return writer_ ? table_ : QString();
}

QStringList Query::liveKeyColumns() const
{
    return writer_ ? writer_->keyColumns() : QStringList();
}

void Query::loadRows(std::vector<Column>& columns, std::vector<std::unique_ptr<Row>>& rows)
{
    writer_.reset();
    SqlStatement st = session_.prepare(sql_);
    st.bindAll(params_).exec();
    const int n = st.columnCount();
    for (int i = 0; i < n; ++i) {
        const ResultColumn& c = st.column(i);
        columns.push_back({c.name, c.type, c.size, c.originTable, c.originColumn});
    }
    readRows(st, rows);
    for (int i = 0; i < n; ++i) {
        if (columns[i].type != FieldType::Unknown)
            continue;
        for (const auto& r : rows)
            if (r->values[i].isValid()) {
                columns[i].type = inferType(r->values[i]);
                break;
            }
    }
    // Live when every column comes straight from one table whose key is among them.
    QString table;
    bool single = n > 0;
    for (const Column& c : columns) {
        if (c.originTable.isEmpty() ||
            (!table.isEmpty() && c.originTable.compare(table, Qt::CaseInsensitive) != 0)) {
            single = false;
            break;
        }
        table = c.originTable;
    }
    const TableDef* def = single ? session_.tableDef(table) : nullptr;
    if (def && !def->primaryKey.isEmpty()) {
        QStringList cols;
        for (const Column& c : columns)
            cols << c.originColumn;
        auto writer = std::make_unique<RowWriter>(session_, *def, cols);
        if (writer->hasAllKeys()) {
            writer_ = std::move(writer);
            table_ = def->name;
        }
    }
}

std::optional<std::vector<QVariant>> Query::writeRow(const Row* original,
                                                     const std::vector<QVariant>* values)
{
    if (!writer_)
        throw EngineError(
            err::General,
            QStringLiteral("%1: Cannot modify a read-only dataset").arg(componentName()));
    return writer_->write(original, values);
}

QVariant Query::defaultValue(const Field& f) const
{
    if (!writer_)
        return {};
    const TableDef* def = session_.tableDef(table_);
    const ColumnDef* c = def ? def->column(f.originColumn()) : nullptr;
    return c ? c->defaultValue : QVariant();
}

QVariantList Query::rowKey(const Row& row) const
{
    if (!writer_)
        return Dataset::rowKey(row);
    QVariantList key;
    for (const QString& k : writer_->keyColumns())
        for (const auto& f : fields())
            if (f->kind() == FieldKind::Data &&
                f->originColumn().compare(k, Qt::CaseInsensitive) == 0)
                key << row.values[f->index()];
    return key;
}

// --- IndexedDataset ----------------------------------------------------------------------------

void IndexedDataset::setIndexName(const QString& name)
{
    if (name.compare(indexName_, Qt::CaseInsensitive) == 0)
        return;
    const TableDef* def = definition();
    if (!name.isEmpty() && def && !def->index(name))
        throw EngineError(err::General,
                          QStringLiteral("%1: Index '%2' not found").arg(componentName(), name));
    indexName_ = name;
    ranged_ = false;
    if (isActive()) {
        checkBrowseMode();
        auto& r = const_cast<std::vector<std::unique_ptr<Row>>&>(rows());
        sortRows(r);
        rebuildView();
        notifyData(nullptr);
        first();
    }
}

QStringList IndexedDataset::indexFields() const
{
    const TableDef* def = definition();
    if (!def)
        return {};
    if (indexName_.isEmpty())
        return def->primaryKey;
    const IndexDef* i = def->index(indexName_);
    return i ? i->columns : QStringList();
}

IndexedDataset::Order IndexedDataset::order() const
{
    Order o;
    const TableDef* def = definition();
    if (!def)
        return o;
    if (!indexName_.isEmpty())
        if (const IndexDef* i = def->index(indexName_))
            o.caseInsensitive = i->caseInsensitive;
    for (const QString& c : indexFields())
        if (const Field* f = findField(c))
            o.columns.push_back(f->index());
    return o;
}

int IndexedDataset::compareKey(const Row& row, const QVariantList& key, const Order& o) const
{
    const int n = std::min(static_cast<int>(o.columns.size()), static_cast<int>(key.size()));
    for (int i = 0; i < n; ++i) {
        const Field& f = *fields()[o.columns[i]];
        const int c = compareValues(row.values[o.columns[i]], f.convert(key[i]), o.caseInsensitive);
        if (c != 0)
            return c;
    }
    return 0;
}

void IndexedDataset::sortRows(std::vector<std::unique_ptr<Row>>& rows)
{
    const Order o = order();
    if (o.columns.empty())
        return;
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        for (int c : o.columns) {
            const int r = compareValues(a->values[c], b->values[c], o.caseInsensitive);
            if (r != 0)
                return r < 0;
        }
        return false;
    });
}

bool IndexedDataset::inRange(const Row& row) const
{
    if (!ranged_)
        return true;
    const Order o = order();
    return compareKey(row, rangeStart_, o) >= 0 && compareKey(row, rangeEnd_, o) <= 0;
}

void IndexedDataset::setRange(const QVariantList& start, const QVariantList& end)
{
    requireActive();
    checkBrowseMode();
    rangeStart_ = start;
    rangeEnd_ = end;
    ranged_ = true;
    rebuildView();
    notifyData(nullptr);
    first();
}

void IndexedDataset::cancelRange()
{
    if (!ranged_)
        return;
    ranged_ = false;
    if (isActive()) {
        checkBrowseMode();
        rebuildView();
        notifyData(nullptr);
        first();
    }
}

bool IndexedDataset::findKey(const QVariantList& key)
{
    requireActive();
    checkBrowseMode();
    const Order o = order();
    const auto& v = view();
    auto it = std::lower_bound(v.begin(), v.end(), key, [&](const Row* r, const QVariantList& k) {
        return compareKey(*r, k, o) < 0;
    });
    if (it == v.end() || compareKey(**it, key, o) != 0)
        return false;
    moveToRow(*it);
    return true;
}

void IndexedDataset::findNearest(const QVariantList& key)
{
    requireActive();
    checkBrowseMode();
    const Order o = order();
    const auto& v = view();
    auto it = std::lower_bound(v.begin(), v.end(), key, [&](const Row* r, const QVariantList& k) {
        return compareKey(*r, k, o) < 0;
    });
    if (it == v.end()) {
        last();
        return;
    }
    moveToRow(*it);
}

QVariant IndexedDataset::defaultValue(const Field& f) const
{
    const TableDef* def = definition();
    const ColumnDef* c = def ? def->column(f.name()) : nullptr;
    return c ? c->defaultValue : QVariant();
}

QVariantList IndexedDataset::rowKey(const Row& row) const
{
    const TableDef* def = definition();
    if (!def || def->primaryKey.isEmpty())
        return Dataset::rowKey(row);
    QVariantList key;
    for (const QString& k : def->primaryKey)
        if (const Field* f = findField(k))
            key << row.values[f->index()];
    return key;
}

// --- Table -------------------------------------------------------------------------------------

Table::Table(Session& session, QObject* parent)
    : IndexedDataset(parent)
    , session_(session)
{}

Table::~Table() = default;

void Table::setTableName(const QString& name)
{
    close();
    tableName_ = name;
}

bool Table::exists() const
{
    return session_.tableExists(tableName_);
}

QString Table::liveTableName() const
{
    const TableDef* def = definition();
    return def ? def->name : tableName_;
}

QStringList Table::liveKeyColumns() const
{
    const TableDef* def = definition();
    return def ? def->primaryKey : QStringList();
}

const TableDef* Table::definition() const
{
    return session_.tableDef(tableName_);
}

void Table::loadRows(std::vector<Column>& columns, std::vector<std::unique_ptr<Row>>& rows)
{
    const TableDef* def = definition();
    if (!def && !session_.tableExists(tableName_))
        throw EngineError(err::TableNotFound,
                          QStringLiteral("Table %1 does not exist").arg(tableName_));
    const QString name = def ? def->name : tableName_;
    SqlStatement st =
        session_.prepare(QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(name)));
    st.exec();
    const int n = st.columnCount();
    QStringList cols;
    for (int i = 0; i < n; ++i) {
        const ResultColumn& c = st.column(i);
        columns.push_back({c.name, c.type, c.size, name, c.name});
        cols << c.name;
    }
    readRows(st, rows);
    writer_.reset();
    if (def)
        writer_ = std::make_unique<RowWriter>(session_, *def, cols);
}

std::optional<std::vector<QVariant>> Table::writeRow(const Row* original,
                                                     const std::vector<QVariant>* values)
{
    if (!writer_ || !writer_->hasAllKeys())
        throw EngineError(
            err::General,
            QStringLiteral("Table %1 has no key: its rows cannot be changed").arg(tableName_));
    return writer_->write(original, values);
}

// --- MemoryTable -------------------------------------------------------------------------------

MemoryTable::MemoryTable(MemoryCatalog& catalog, QObject* parent)
    : IndexedDataset(parent)
    , catalog_(catalog)
{}

void MemoryTable::createTable(const TableDef& def)
{
    close();
    TableDef d = def;
    if (d.name.isEmpty())
        d.name = tableName_;
    tableName_ = d.name;
    catalog_.createTable(d);
}

void MemoryTable::emptyTable()
{
    const bool wasOpen = isActive();
    if (wasOpen)
        close();
    catalog_.rows(tableName_).clear();
    if (wasOpen)
        open();
}

const TableDef* MemoryTable::definition() const
{
    return catalog_.definition(tableName_);
}

void MemoryTable::loadRows(std::vector<Column>& columns, std::vector<std::unique_ptr<Row>>& rows)
{
    const TableDef* def = definition();
    if (!def)
        throw EngineError(err::TableNotFound,
                          QStringLiteral("Memory table %1 does not exist").arg(tableName_));
    for (const ColumnDef& c : def->columns)
        columns.push_back({c.name, c.type, c.size, def->name, c.name});
    for (const auto& values : catalog_.rows(tableName_)) {
        auto row = std::make_unique<Row>();
        row->values = values;
        rows.push_back(std::move(row));
    }
}

std::optional<std::vector<QVariant>> MemoryTable::writeRow(const Row*, const std::vector<QVariant>*)
{
    // The dataset's own rows are the table while it is open; they go back to the catalog when
    // it closes.
    return std::nullopt;
}

void MemoryTable::save()
{
    auto& stored = catalog_.rows(tableName_);
    stored.clear();
    const int n = dataFieldCount();
    for (const auto& r : rows()) {
        if (r->status == RowStatus::Inserted && cachedUpdates())
            continue;
        const auto& v = r->original && cachedUpdates() ? *r->original : r->values;
        stored.emplace_back(v.begin(), v.begin() + n);
    }
}

} // namespace db
