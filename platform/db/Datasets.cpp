// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/Datasets.h"

#include <algorithm>
#include <limits>

#include <QPointer>
#include <QTimer>

#include "platform/db/Backend.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/SqlText.h"

namespace db {

namespace {

// Maps the type a value holds to a field type. Currency is tested in the default branch by its
// registered type id, and whatever matches no case, text included, ends up as Memo.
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

} // namespace

// --- writing through a dataset --------------------------------------------------------------

void Dataset::beginWrite()
{
    // A dataset that has no row writer passes through begin, commit and rollback without effect,
    // so these calls need no check beforehand.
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

// True means finish was handed to the session and will run at the commit of the transaction the
// caller had already opened. False means nothing was queued, because there is no writer or the
// writer did not join such a transaction.
bool Dataset::deferUntilCommit(std::function<void()> finish)
{
    RowWriter* w = rowWriter();
    if (!w || !w->joinedCallersTransaction())
        return false;
    // The callback may outlive the dataset. The QPointer turns null when the dataset is destroyed,
    // and finish is then dropped rather than run on a dead object.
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
    paged_ = false;
}

// Keeps the statement twice: sql_ with its ORDER BY attached, and pageSql_ without it, because
// pageStatement() adds ordering and limits itself and countRows() wraps the bare select. The order
// should place every row definitely, as pages are cut by position.
void Query::setPagedSql(const QString& sql, const QString& orderBy)
{
    close();
    sql_ = sql + QStringLiteral(" ORDER BY ") + orderBy;
    paged_ = true;
    pageSql_ = sql;
    orderBy_ = orderBy;
}

namespace {
// The rows of a paged query read when it opens: about a window full.
constexpr std::size_t kFirstPage = 200;
} // namespace

// Builds the select for the next rows from offset_ on. With rows = 200 and offset_ = 0 it ends in
// LIMIT 200; once 200 rows are read it ends in LIMIT 200 OFFSET 200. Reading everything from the
// start adds neither clause.
QString Query::pageStatement(std::size_t rows) const
{
    QString sql = pageSql_ + QStringLiteral(" ORDER BY ") + orderBy_;
    // Both engines take LIMIT before OFFSET; SQLite wants a LIMIT for an OFFSET.
    if (rows != npos)
        sql += QStringLiteral(" LIMIT %1").arg(rows);
    else if (offset_ > 0)
        sql += QStringLiteral(" LIMIT %1").arg(std::numeric_limits<qint64>::max());
    if (offset_ > 0)
        sql += QStringLiteral(" OFFSET %1").arg(offset_);
    return sql;
}

// Counts the bare select as a subquery with the same parameters. The result goes into count_,
// where a negative number means "not counted yet" and 0 is a real answer.
void Query::countRows() const
{
    count_ = session_
                 .selectValue(QStringLiteral("SELECT COUNT(*) FROM (%1) AS counted").arg(pageSql_),
                              params_)
                 .toLongLong();
}

// Starts a statement for the next rows and resets the page counters. It leaves offset_ alone, so
// the caller must have that pointing at the first unread row.
void Query::runPage(std::size_t rows)
{
    // A negative count at offset 0 means the result is just being opened, so a count is scheduled.
    // The number taken from opening_ ties the timer to this opening: a later opening or a rewind
    // raises opening_, and the old timer then returns without counting.
    if (count_ < 0 && offset_ == 0) {
        // The first rows show at once; the engine counts the result once the window is up.
        QTimer::singleShot(0, this, [this, opening = ++opening_] {
            if (opening != opening_ || !isActive() || count_ >= 0 || allRowsRead())
                return;
            countRows();
            emit recordCountChanged();
        });
    }
    // The old statement is let go before the next is prepared, and running_ is set after exec()
    // has succeeded. If the engine throws in between, running_ stays empty rather than holding a
    // half-started page.
    running_.reset();
    auto st = std::make_unique<SqlStatement>(session_.prepare(pageStatement(rows)));
    st->bindAll(params_).exec();
    running_ = std::move(st);
    pageRows_ = rows;
    pageRead_ = 0;
}

// Joins the key values as text, ending each part with the separator 0x1F so that ("1", "23") and
// ("12", "3") give different keys. A null pointer or a missing column contributes an empty part.
QString Query::keyOf(const std::vector<QVariant>* values) const
{
    QString key;
    for (int c : keyColumns_) {
        if (values && c < static_cast<int>(values->size()))
            key += (*values)[static_cast<std::size_t>(c)].toString();
        key += QChar(0x1f);
    }
    return key;
}

// Returns -1 when the number is not known: not paged, not open, or not counted and countNow is
// false. With countNow a missing count is taken here, which runs a query.
qint64 Query::rowsLeftToRead(bool countNow) const
{
    if (!paged_ || !isActive() || (count_ < 0 && !countNow))
        return -1;
    if (count_ < 0)
        countRows();
    // uncounted_ corrects for rows written before the count was taken. With 1000 rows, 200 of them
    // read and one of those deleted, the count gives 999, and 999 - 200 + 1 = 800 are left. An
    // insert instead gives 1001 - 200 - 1 = 800.
    return std::max<qint64>(0, count_ - counted_ + uncounted_);
}

// Hands out rows until count new ones are given, opening pages as needed. True means the count was
// reached and more rows may follow; false means the result is exhausted. A page may stay open
// between calls and is then continued by the next one.
bool Query::readMorePages(const RowSink& add, std::size_t count)
{
    std::size_t given = 0;
    const auto hand = [&](const std::vector<QVariant>& values) {
        // With known key columns, a row whose key is already held is skipped and not counted as
        // given. The loop then reads on, so the caller still gets the number of new rows it asked
        // for.
        if (!keyColumns_.empty()) {
            const QString key = keyOf(&values);
            if (held_.contains(key))
                return;
            held_.insert(key);
        }
        add(PackedRow(values, static_cast<int>(values.size())));
        ++given;
        ++counted_;
    };
    // Rows read ahead by describeColumns() go first, to keep the order. They are handed over in
    // full even if there are more than count, and offset_ already includes them.
    for (const auto& values : prefetched_)
        hand(values);
    prefetched_.clear();
    bool retried = false;
    std::vector<QVariant> values;
    while (given < count) {
        if (running_ && pageRows_ != npos && pageRead_ >= pageRows_)
            running_.reset(); // the page is read: the next one follows it
        if (!running_) {
            // lastPage_ is set when a page ends before its limit. Without this check a further
            // call would query past the end again.
            if (lastPage_)
                return false;
            runPage(count == npos ? npos : count - given);
        }
        bool more = false;
        try {
            more = running_->next();
        } catch (const EngineError&) {
            // A rollback on the session ends a page under way: read it again from where it was.
            if (retried)
                throw;
            retried = true;
            // Asks for the rest of the broken page. If 120 of 200 rows were read, offset_ has
            // advanced by 120 and the new page asks for 80. A second failure in the same call is
            // passed on.
            runPage(pageRows_ == npos ? npos : pageRows_ - pageRead_);
            continue;
        }
        if (!more) {
            running_.reset();
            lastPage_ = true;
            return false;
        }
        const int n = running_->columnCount();
        values.assign(static_cast<std::size_t>(n), QVariant());
        for (int i = 0; i < n; ++i)
            values[static_cast<std::size_t>(i)] = running_->value(i);
        ++pageRead_;
        // Counts the row as read before hand() decides on it. A skipped duplicate still takes up a
        // place in the engine's result, so the next OFFSET must pass it too.
        ++offset_;
        hand(values);
    }
    // A page read to its end holds nothing open until the next one is asked for.
    if (running_ && pageRows_ != npos && pageRead_ >= pageRows_)
        running_.reset();
    return true;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    params_.bind(name, value);
}

// The name is lowered before the lookup, so its case does not matter here.
QVariant Query::param(const QString& name) const
{
    return params_.named().value(name.toLower());
}

qint64 Query::execSql()
{
    return session_.execute(sql_, params_);
}

// An empty name tells that the query is not live: describeColumns() found no single table with its
// key to write to.
QString Query::liveTableName() const
{
    return writer_ ? table_ : QString();
}

QStringList Query::liveKeyColumns() const
{
    return writer_ ? writer_->keyColumns() : QStringList();
}

// Executes the statement to learn the columns, then decides whether the result can be written to.
// The statement stays open in running_, so the first read goes on from it instead of running it
// again.
void Query::describeColumns(std::vector<Column>& columns)
{
    writer_.reset();
    running_.reset();
    prefetched_.clear();
    // All paging state must be cleared before runPage(), which builds its statement from offset_
    // and schedules the count when count_ is negative.
    if (paged_) {
        offset_ = 0;
        lastPage_ = false;
        count_ = -1;
        counted_ = uncounted_ = 0;
        held_.clear();
        keyColumns_.clear();
        runPage(kFirstPage);
    }
    auto st = paged_ ? std::move(running_) : std::make_unique<SqlStatement>(session_.prepare(sql_));
    if (!paged_)
        st->bindAll(params_).exec();
    const int n = st->columnCount();
    std::vector<int> unknown;
    for (int i = 0; i < n; ++i) {
        const ResultColumn& c = st->column(i);
        columns.push_back({c.name, c.type, c.size, c.originTable, c.originColumn});
        if (c.type == FieldType::Unknown)
            unknown.push_back(i);
    }
    // Expressions take the type of their first value: read on until each has one.
    while (!unknown.empty() && st->next()) {
        std::vector<QVariant> values(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            values[static_cast<std::size_t>(i)] = st->value(i);
        std::erase_if(unknown, [&](int i) {
            const QVariant& v = values[static_cast<std::size_t>(i)];
            if (!v.isValid())
                return false;
            columns[static_cast<std::size_t>(i)].type = inferType(v);
            return true;
        });
        prefetched_.push_back(std::move(values));
    }
    running_ = std::move(st);
    delivered_ = 0;
    if (paged_) {
        // The rows read ahead belong to the first page. After 3 of them, pageRead_ and offset_ are
        // both 3 and 197 rows of the page remain.
        pageRead_ = prefetched_.size();
        offset_ = static_cast<qint64>(prefetched_.size());
    }
    // Live when every column comes straight from one table whose key is among them.
    QString table;
    // One column without an origin table, such as an expression, or one from a second table makes
    // the whole result read-only. Table names are compared without regard to case.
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
        // The writer is kept if the selected columns include the whole key; otherwise a row could
        // not be found again, and writer_ stays empty.
        if (writer->hasAllKeys()) {
            writer_ = std::move(writer);
            table_ = def->name;
        }
    }
    // Finds where the key columns lie in the result, for keyOf(). When the query is not live,
    // keyColumns_ stays empty and readMorePages() hands over rows without looking for duplicates.
    if (paged_ && writer_)
        for (const QString& k : writer_->keyColumns())
            for (std::size_t i = 0; i < columns.size(); ++i)
                if (columns[i].originColumn.compare(k, Qt::CaseInsensitive) == 0)
                    keyColumns_.push_back(static_cast<int>(i));
}

// Starts an unpaged statement from its first row. delivered_ falls to 0 here, so a caller that
// wants to resume must save it first.
void Query::run()
{
    prefetched_.clear();
    delivered_ = 0;
    running_ = std::make_unique<SqlStatement>(session_.prepare(sql_));
    running_->bindAll(params_).exec();
}

// Puts reading back to before the first row without running anything; the next read starts the
// statement or the first page. Raising opening_ cancels a count still waiting on the timer, and
// held_ must be emptied or the rows read again would be taken for duplicates.
void Query::rewindRows()
{
    running_.reset();
    prefetched_.clear();
    delivered_ = 0;
    offset_ = 0;
    pageRows_ = pageRead_ = 0;
    lastPage_ = false;
    count_ = -1;
    counted_ = uncounted_ = 0;
    ++opening_;
    held_.clear();
}

void Query::readRows(const RowSink& add)
{
    readMoreRows(add, std::numeric_limits<std::size_t>::max());
}

// Returns true when count rows were given and false at the end of the result. After false no
// statement is open, so another call would run it again from the first row.
bool Query::readMoreRows(const RowSink& add, std::size_t count)
{
    if (paged_)
        return readMorePages(add, count);
    if (!running_)
        run();
    std::size_t given = 0;
    for (const auto& values : prefetched_) {
        add(PackedRow(values, static_cast<int>(values.size())));
        ++given;
    }
    delivered_ += prefetched_.size();
    prefetched_.clear();
    SqlStatement* st = running_.get();
    const int n = st->columnCount();
    PackedRowBuilder packer;
    bool retried = false;
    while (given < count) {
        bool more = false;
        try {
            more = st->next();
        } catch (const EngineError&) {
            // A rollback on the session ends a read that is under way: run it again and go on
            // after the rows already read.
            if (retried || delivered_ == 0)
                throw;
            retried = true;
            // run() sets delivered_ to 0 and replaces the statement, so the number is saved and st
            // fetched anew. After 50 delivered rows, 50 are stepped over and the caller next gets
            // row 51.
            const std::size_t skip = delivered_;
            run();
            st = running_.get();
            for (std::size_t i = 0; i < skip && st->next(); ++i)
                ;
            delivered_ = skip;
            continue;
        }
        if (!more) {
            running_.reset(); // done: the statement holds no lock any longer
            return false;
        }
        add(st->packRow(packer, n));
        ++given;
        ++delivered_;
    }
    return true;
}

// A null original means an insert, null values a delete, and both together an update. The result
// is what the writer returns as stored.
std::optional<std::vector<QVariant>> Query::writeRow(const std::vector<QVariant>* original,
                                                     const std::vector<QVariant>* values)
{
    if (!writer_)
        throw EngineError(
            err::General,
            QStringLiteral("%1: Cannot modify a read-only dataset").arg(componentName()));
    auto stored = writer_->write(original, values);
    if (paged_) {
        // A changed or deleted row was read, so it lay before the next page: that page starts
        // one place earlier (a row read twice is held once), and a new row is not read again.
        if (original && offset_ > 0)
            --offset_;
        // A count taken later sees the change, which the rows held show already.
        if (count_ < 0 && (!original || !values))
            uncounted_ += original ? 1 : -1;
        // Keeps held_ in step with the rows on show. For a written row the key comes from the
        // stored values when the writer returned them, since these may differ from the ones passed
        // in.
        if (!values)
            held_.remove(keyOf(original));
        else
            held_.insert(keyOf(stored ? &*stored : values));
    }
    return stored;
}

// The default is looked up by origin column, so a column renamed in the select still finds its
// definition.
QVariant Query::defaultValue(const Field& f) const
{
    if (!writer_)
        return {};
    const TableDef* def = session_.tableDef(table_);
    const ColumnDef* c = def ? def->column(f.originColumn()) : nullptr;
    return c ? c->defaultValue : QVariant();
}

// Builds the key in the order of the writer's key columns, not in field order, so the same row
// gives the same key wherever the select puts its columns.
QVariantList Query::rowKey(const PackedRow& row) const
{
    if (!writer_)
        return Dataset::rowKey(row);
    QVariantList key;
    for (const QString& k : writer_->keyColumns())
        for (const auto& f : fields())
            if (f->kind() == FieldKind::Data &&
                f->originColumn().compare(k, Qt::CaseInsensitive) == 0)
                key << row.value(f->index());
    return key;
}

// --- IndexedDataset ----------------------------------------------------------------------------

void IndexedDataset::setIndexName(const QString& name)
{
    if (name.compare(indexName_, Qt::CaseInsensitive) == 0)
        return;
    const TableDef* def = definition();
    // Checked before anything changes, so an unknown name throws with the current index and range
    // still in force. An empty name is accepted and means primary key order.
    if (!name.isEmpty() && def && !def->index(name))
        throw EngineError(err::General,
                          QStringLiteral("%1: Index '%2' not found").arg(componentName(), name));
    if (isActive())
        checkBrowseMode();
    indexName_ = name;
    // The cached order must go before reorder(), because compareOrder() takes its columns from
    // there.
    order_.reset();
    // A range is given as values for the old index's columns and means nothing under another, so
    // it ends with the index change.
    const bool wasRanged = ranged_;
    ranged_ = false;
    if (isActive()) {
        if (wasRanged)
            rangeChanged();
        reorder();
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

// While the dataset is closed the order is worked out again on every call. The reference points
// into order_, so it must not be kept past an index change.
const IndexedDataset::Order& IndexedDataset::order() const
{
    // Worked out once per opening: the fields' places are known from then on.
    if (order_ && isActive())
        return *order_;
    Order o;
    const TableDef* def = definition();
    if (def && !indexName_.isEmpty())
        if (const IndexDef* i = def->index(indexName_))
            o.caseInsensitive = i->caseInsensitive;
    for (const Field* f : orderFields())
        o.columns.push_back(f->index());
    order_ = std::move(o);
    return *order_;
}

// Columns without a data field are left out. order() and the key packing in setRange(), findKey()
// and findNearest() all start from this list, so part i of a key belongs to column i of the order.
std::vector<const Field*> IndexedDataset::orderFields() const
{
    std::vector<const Field*> out;
    for (const QString& c : indexFields())
        if (const Field* f = findField(c); f && f->index() >= 0 && f->index() < dataFieldCount())
            out.push_back(f);
    return out;
}

// Rows equal in every index column are told apart by the base class's comparison.
int IndexedDataset::compareOrder(const Row& a, const Row& b) const
{
    const Order& o = order();
    for (int c : o.columns) {
        const int r = PackedRow::compare(a.values, c, b.values, c, o.caseInsensitive);
        if (r != 0)
            return r;
    }
    return Dataset::compareOrder(a, b);
}

// Compares the leading parts of the key alone. Under an index on A and B, the key (5) with parts =
// 1 equals both rows (5, 1) and (5, 9). Zero parts equal every row.
int IndexedDataset::compareKey(const PackedRow& row, const PackedRow& key, int parts) const
{
    const Order& o = order();
    const int n = std::min(static_cast<int>(o.columns.size()), parts);
    for (int i = 0; i < n; ++i) {
        const int c = PackedRow::compare(row, o.columns[static_cast<std::size_t>(i)], key, i,
                                         o.caseInsensitive);
        if (c != 0)
            return c;
    }
    return 0;
}

// Both bounds are inclusive. A start and an end of (5) keep all rows whose first index column is
// 5, and an empty key leaves its side open.
bool IndexedDataset::inRange(const PackedRow& row) const
{
    if (!ranged_)
        return true;
    return compareKey(row, packedStart_, packedStart_.size()) >= 0 &&
           compareKey(row, packedEnd_, packedEnd_.size()) <= 0;
}

void IndexedDataset::setRange(const QVariantList& start, const QVariantList& end)
{
    requireActive();
    checkBrowseMode();
    const std::vector<const Field*> fs = orderFields();
    // Values beyond the number of order fields are ignored, and a shorter key makes a range on the
    // leading columns.
    const auto pack = [&](const QVariantList& key) {
        const std::vector<const Field*> parts(
            fs.begin(), fs.begin() + std::min<std::ptrdiff_t>(
                                         static_cast<std::ptrdiff_t>(fs.size()), key.size()));
        return packKey(parts, key);
    };
    // Both keys are packed before any member changes, so if packing throws, the former range stays
    // whole.
    PackedRow s = pack(start), e = pack(end);
    rangeStart_ = start;
    rangeEnd_ = end;
    packedStart_ = std::move(s);
    packedEnd_ = std::move(e);
    ranged_ = true;
    rangeChanged();
    notifyData(nullptr);
    first();
}

void IndexedDataset::cancelRange()
{
    if (!ranged_)
        return;
    // On a closed dataset clearing the flag is enough, as there are no rows in view to refresh.
    ranged_ = false;
    if (isActive()) {
        checkBrowseMode();
        rangeChanged();
        notifyData(nullptr);
        first();
    }
}

// Moves to the first row whose leading index columns equal the key. When there is none it returns
// false and the cursor stays on its row, though pending edits have already been dealt with by
// checkBrowseMode().
bool IndexedDataset::findKey(const QVariantList& key)
{
    requireActive();
    checkBrowseMode();
    const std::vector<const Field*> all = orderFields();
    const std::vector<const Field*> fs(
        all.begin(), all.begin() + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(all.size()),
                                                            key.size()));
    bool fits = true;
    const PackedRow k = packKey(fs, key, &fits);
    const RowList& v = view();
    if (!fits)
        return false;
    const int parts = static_cast<int>(fs.size());
    // A binary search for the first row not below the key, which needs the view sorted by order().
    // With 3, 5, 5, 8 the key 5 gives position 1; the key 6 gives position 3, where 8 does not
    // match, so the search fails.
    const std::size_t p =
        v.partitionPoint([&](const Row* r) { return compareKey(r->values, k, parts) < 0; });
    if (p >= v.size() || compareKey(v.at(p)->values, k, parts) != 0)
        return false;
    moveToPosition(static_cast<int>(p));
    return true;
}

// Goes to the first row at or above the key. With 3, 5, 5, 8 the key 6 lands on 8, and the key 9
// lies past the end and goes to the last row.
void IndexedDataset::findNearest(const QVariantList& key)
{
    requireActive();
    checkBrowseMode();
    const std::vector<const Field*> all = orderFields();
    const std::vector<const Field*> fs(
        all.begin(), all.begin() + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(all.size()),
                                                            key.size()));
    const PackedRow k = packKey(fs, key);
    const RowList& v = view();
    const int parts = static_cast<int>(fs.size());
    const std::size_t p =
        v.partitionPoint([&](const Row* r) { return compareKey(r->values, k, parts) < 0; });
    if (p >= v.size()) {
        last();
        return;
    }
    moveToPosition(static_cast<int>(p));
}

QVariant IndexedDataset::defaultValue(const Field& f) const
{
    const TableDef* def = definition();
    const ColumnDef* c = def ? def->column(f.name()) : nullptr;
    return c ? c->defaultValue : QVariant();
}

// Uses the primary key whichever index is chosen, so a row keeps its key when the index changes.
QVariantList IndexedDataset::rowKey(const PackedRow& row) const
{
    const TableDef* def = definition();
    if (!def || def->primaryKey.isEmpty())
        return Dataset::rowKey(row);
    QVariantList key;
    for (const QString& k : def->primaryKey)
        if (const Field* f = findField(k))
            key << row.value(f->index());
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

void Table::describeColumns(std::vector<Column>& columns)
{
    const TableDef* def = definition();
    // A table that exists but has no definition can still be opened. It gets no writer, so
    // writeRow() refuses changes to it.
    if (!def && !session_.tableExists(tableName_))
        throw EngineError(err::TableNotFound,
                          QStringLiteral("Table %1 does not exist").arg(tableName_));
    const QString name = def ? def->name : tableName_;
    // The columns as the engine gives them, the layer's own row number among them; the rows
    // are read when first needed, under the range set by then.
    SqlStatement st =
        session_.prepare(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(quoteIdentifier(name)));
    st.exec();
    const int n = st.columnCount();
    QStringList cols;
    for (int i = 0; i < n; ++i) {
        const ResultColumn& c = st.column(i);
        columns.push_back({c.name, c.type, c.size, name, c.name});
        cols << c.name;
    }
    // Opened again on the same table, the dataset keeps its writer and the statements it has
    // prepared.
    if (def && writer_ && writer_->writes(*def, cols))
        return;
    writer_.reset();
    if (def)
        writer_ = std::make_unique<RowWriter>(session_, *def, cols);
}

namespace {

bool isAscii(const QVariant& v)
{
    const QString s = v.toString();
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

// Turns the range into a WHERE condition that may let too many rows through but must not lose one.
// An empty result means the whole table is read. Values go into params in the order of their
// question marks.
QString Table::rangeCondition(Params& params) const
{
    const TableDef* def = definition();
    if (!hasRange() || !def)
        return {};
    const Dialect& dialect = session_.dialect();
    const bool postgres = dialect.engine() == Engine::Postgres;
    const bool folds = indexFoldsCase();
    const QStringList cols = indexFields();
    const QVariantList& start = rangeStart();
    const QVariantList& end = rangeEnd();
    QStringList parts;
    // Leading columns that the range holds to one value select by equality; the first column
    // after them by its bounds. The rows read are then checked against the whole range, so
    // what cannot be said to the engine exactly (folded non-ASCII text, dates, money) is left
    // to that check.
    for (int i = 0; i < cols.size(); ++i) {
        const ColumnDef* c = def->column(cols[i]);
        const Field* f = findField(cols[i]);
        // Stopping at a column that cannot be expressed is sound: the conditions already gathered
        // for the columns before it still hold for every row in the range.
        if (!c || !f)
            break;
        const bool text = c->type == FieldType::Char || c->type == FieldType::VarChar;
        const bool number = c->type == FieldType::SmallInt || c->type == FieldType::Integer ||
                            c->type == FieldType::AutoInc;
        if (!text && !number)
            break;
        const bool hasLow = i < start.size(), hasHigh = i < end.size();
        const QVariant low = hasLow ? f->convert(start[i]) : QVariant();
        const QVariant high = hasHigh ? f->convert(end[i]) : QVariant();
        const QString col = quoteIdentifier(c->name);
        const bool equal = hasLow && hasHigh && low.isValid() && high.isValid() &&
                           compareValues(low, high, text && folds) == 0;
        if (text && folds) {
            // Under a case-folding index, text is passed on solely as an equality between ASCII
            // values. Anything else ends the condition here.
            if (!equal || !isAscii(low) || !isAscii(high))
                break;
            // The engine's folding, as its index on the column folds.
            parts << dialect.caseInsensitive(col) + QStringLiteral(" = ") +
                         dialect.caseInsensitive(QStringLiteral("?"));
            params.add(low);
            continue;
        }
        if (equal) {
            parts << col + QStringLiteral(" = ?");
            params.add(low);
            continue;
        }
        // Texts order by code point, as the "C" collation does on the server.
        const QString ordered = text && postgres ? col + QStringLiteral(" COLLATE \"C\"") : col;
        if (low.isValid()) {
            parts << ordered + QStringLiteral(" >= ?");
            params.add(low);
        }
        if (high.isValid()) {
            parts << ordered + QStringLiteral(" <= ?");
            params.add(high);
        }
        // Columns after the first unequal one cannot be limited. From ("A", 10) to ("C", 20), a
        // row ("B", 99) is inside, so a condition on the second column would lose it. From ("N",
        // 10) to ("N", 20), the first selects by equality and the second by both bounds.
        break;
    }
    return parts.join(QStringLiteral(" AND "));
}

void Table::readRows(const RowSink& add)
{
    const TableDef* def = definition();
    const QString name = def ? def->name : tableName_;
    Params params;
    // Must run before the statement is bound, as it fills params along with the text.
    const QString where = rangeCondition(params);
    QString sql = QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(name));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    SqlStatement st = session_.prepare(sql);
    st.bindAll(params).exec();
    const int n = st.columnCount();
    PackedRowBuilder packer;
    while (st.next())
        add(st.packRow(packer, n));
}

std::optional<std::vector<QVariant>> Table::writeRow(const std::vector<QVariant>* original,
                                                     const std::vector<QVariant>* values)
{
    // Without the full key in the writer, a change could not be aimed at one row, so it is refused
    // before reaching the engine.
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
    // Works on a copy, so that a missing name can be filled in from tableName_ without touching
    // the caller's definition.
    TableDef d = def;
    if (d.name.isEmpty())
        d.name = tableName_;
    tableName_ = d.name;
    catalog_.createTable(d);
}

// When the table is already there, the dataset just takes on its name. The stored columns are not
// compared with def.
void MemoryTable::createIfMissing(const TableDef& def)
{
    if (!catalog_.exists(def.name.isEmpty() ? tableName_ : def.name))
        createTable(def);
    else if (!def.name.isEmpty())
        tableName_ = def.name;
}

void MemoryTable::emptyTable()
{
    const bool wasOpen = isActive();
    // Closing comes before the clearing, so that rows the close hands to the catalog are cleared
    // too.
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

void MemoryTable::describeColumns(std::vector<Column>& columns)
{
    const TableDef* def = definition();
    if (!def)
        throw EngineError(err::TableNotFound,
                          QStringLiteral("Memory table %1 does not exist").arg(tableName_));
    for (const ColumnDef& c : def->columns)
        columns.push_back({c.name, c.type, c.size, def->name, c.name});
}

void MemoryTable::readRows(const RowSink& add)
{
    const int n = dataFieldCount();
    // Extra values in a stored row are cut off at the number of data fields, and a shorter row is
    // packed with what it has.
    for (const auto& values : catalog_.rows(tableName_))
        add(PackedRow(values, std::min(n, static_cast<int>(values.size()))));
}

std::optional<std::vector<QVariant>> MemoryTable::writeRow(const std::vector<QVariant>*,
                                                           const std::vector<QVariant>*)
{
    // The catalog takes the rows once, when they are read again or the table closes, so that
    // filling a table row by row stays linear.
    unsaved_ = true;
    return std::nullopt;
}

// Brings the catalog up to date while the table stays open; without unsaved changes it costs
// nothing.
void MemoryTable::flush()
{
    if (isActive() && unsaved_)
        save();
}

// Replaces the catalog's rows with those held here. It walks allRows() rather than view(), so that
// a range in force does not drop the rows outside it.
void MemoryTable::save()
{
    unsaved_ = false;
    auto& stored = catalog_.rows(tableName_);
    stored.clear();
    const std::size_t n = static_cast<std::size_t>(dataFieldCount());
    allRows().forEach([&](const Row* r) {
        // With cached updates, pending changes must not reach the catalog: an inserted row is left
        // out, and a changed one is stored with its original values.
        if (r->status == RowStatus::Inserted && cachedUpdates())
            return;
        std::vector<QVariant> values(n);
        (r->original && cachedUpdates() ? *r->original : r->values).unpackInto(values);
        stored.push_back(std::move(values));
    });
}

} // namespace db
