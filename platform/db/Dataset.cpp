// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/Dataset.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include <QScopeGuard>
#include <QSet>
#include <QTimer>

#include "platform/db/FilterExpression.h"

namespace db {

namespace {

// Puts the component's name before the message, so that an error tells which dataset refused. It
// does not return, so callers use it as a plain guard with no return after it.
[[noreturn]] void stateError(const Dataset& d, const char* what)
{
    throw EngineError(err::General,
                      QStringLiteral("%1: %2").arg(d.componentName(), QLatin1String(what)));
}

// Rows of a result read in blocks: the first block when it opens, then blocks as they are
// needed or in the idle time of the event loop.
constexpr std::size_t kFirstBlock = 200;
constexpr std::size_t kBlock = 2000;

} // namespace

// Orders two values for sorting and comparing: nulls come first and equal each other. The tests
// run from the most demanding type to the least: if either side is text both are compared as text,
// then money with money, dates, bytes and at last numbers. Moving a test changes how mixed types
// compare.
int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    const bool an = !a.isValid(), bn = !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const int ta = a.metaType().id(), tb = b.metaType().id();
    if (ta == QMetaType::QString || tb == QMetaType::QString)
        return a.toString().compare(b.toString(),
                                    caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    const int cur = qMetaTypeId<Currency>();
    // Two amounts are compared by their exact 64-bit counts. Money against another number goes
    // through double further down.
    if (ta == cur && tb == cur) {
        const auto x = a.value<Currency>(), y = b.value<Currency>();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (ta == QMetaType::QDate || ta == QMetaType::QDateTime || tb == QMetaType::QDate ||
        tb == QMetaType::QDateTime) {
        // A plain date counts as midnight of that day, so it equals a date-time at 00:00 and sorts
        // before any later time on the same day.
        const QDateTime x =
            ta == QMetaType::QDate ? QDateTime(a.toDate(), QTime(0, 0)) : a.toDateTime();
        const QDateTime y =
            tb == QMetaType::QDate ? QDateTime(b.toDate(), QTime(0, 0)) : b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (ta == QMetaType::QByteArray)
        return a.toByteArray().compare(b.toByteArray());
    const double x = ta == cur ? a.value<Currency>().toDouble() : a.toDouble();
    const double y = tb == cur ? b.value<Currency>().toDouble() : b.toDouble();
    // Whole numbers are compared as 64-bit integers, because a double cannot tell neighbours apart
    // beyond 2^53: 9007199254740993 would equal 9007199254740992.
    if (ta != QMetaType::Double && tb != QMetaType::Double && ta != cur && tb != cur) {
        const qint64 i = a.toLongLong(), j = b.toLongLong();
        return i < j ? -1 : (j < i ? 1 : 0);
    }
    return x < y ? -1 : (y < x ? 1 : 0);
}

// A sorted index over the rows of view_, kept in lookups_ for one set of columns and one case
// rule. It holds plain pointers to rows owned by slots_, so it has to be updated or thrown away
// whenever view_ changes.
struct Dataset::Lookup {
    std::vector<int> columns;
    bool caseInsensitive = false;
    RowList rows; // visible rows by the columns, then in the dataset's order
};

Dataset::Dataset(QObject* parent)
    : QObject(parent)
{}

Dataset::~Dataset() = default;

void Dataset::requireActive() const
{
    if (state_ == DatasetState::Inactive)
        stateError(*this, "Cannot perform this operation on a closed dataset");
}

// Announces real changes only. Code that has to put the cursor right between the change and the
// announcement, such as open() and post(), sets state_ itself and calls announceState()
// afterwards.
void Dataset::setState(DatasetState s)
{
    if (state_ == s)
        return;
    state_ = s;
    announceState();
}

// The onStateChange handler runs even while controls are disabled; only the signal is held back,
// to be made up for in enableControls().
void Dataset::announceState()
{
    if (onStateChange)
        onStateChange(*this);
    if (disabled_ == 0)
        emit stateChanged();
    else
        pendingNotify_ = true;
}

// A null field means that the whole record or the whole set of rows may have changed, not one
// value.
void Dataset::notifyData(const Field* field)
{
    if (disabled_ == 0)
        emit dataChanged(field);
    else
        pendingNotify_ = true;
}

// Calls to disable and enable nest through a counter. Only the last enable sends anything, and
// then one of each signal, however many changes were held back; if nothing happened in between,
// nothing is sent.
void Dataset::enableControls()
{
    if (disabled_ > 0 && --disabled_ == 0 && pendingNotify_) {
        pendingNotify_ = false;
        emit stateChanged();
        emit dataChanged(nullptr);
        emit scrolled();
    }
}

// --- fields ------------------------------------------------------------------------------------

Field* Dataset::findField(const QString& name) const
{
    // Rules look fields up by name at every change of a value: each spelling asked for is
    // remembered, so that a look-up costs one hash instead of a walk over all the names.
    if (Field* known = fieldIndex_.value(name))
        return known;
    // A name that is not found is not remembered, so a field added later under that name can still
    // be found.
    for (const auto& f : fields_)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0) {
            fieldIndex_.insert(name, f.get());
            return f.get();
        }
    return nullptr;
}

// Has to follow every change to fields_: the index holds plain pointers to fields, and defaults_
// is laid out by field position, so both would be stale.
void Dataset::fieldsChanged()
{
    fieldIndex_.clear();
    defaults_.clear();
    defaultsKnown_ = false;
}

Field& Dataset::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f)
        throw EngineError(err::General,
                          QStringLiteral("%1: Field '%2' not found").arg(componentName(), name));
    return *f;
}

// A name that is already defined gives back the existing field as it is; the type and size passed
// in are then ignored. The field is persistent, so it outlives close() and is matched to its
// column by name in the next open().
Field& Dataset::defineField(const QString& name, FieldType type, int size)
{
    if (isActive())
        stateError(*this, "Cannot define fields of an open dataset");
    if (Field* f = findField(name))
        return *f;
    fields_.push_back(std::make_unique<Field>(*this, name, type, size, FieldKind::Data));
    fields_.back()->persistent_ = true;
    fieldsChanged();
    return *fields_.back();
}

Field& Dataset::addCalculatedField(const QString& name, FieldType type, int size)
{
    if (isActive())
        stateError(*this, "Cannot define fields of an open dataset");
    fields_.push_back(std::make_unique<Field>(*this, name, type, size, FieldKind::Calculated));
    fields_.back()->persistent_ = true;
    fieldsChanged();
    return *fields_.back();
}

// Built as a calculated field and then turned into a look-up, so it sits after the data fields and
// gets its value in calculate().
Field& Dataset::addLookupField(const QString& name, FieldType type, int size, const LookupDef& def)
{
    Field& f = addCalculatedField(name, type, size);
    f.kind_ = FieldKind::Lookup;
    f.lookup_ = def;
    f.readOnly_ = true;
    return f;
}

// --- rows held ---------------------------------------------------------------------------------

Row* Dataset::newRow(PackedRow values)
{
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    auto row = std::make_unique<Row>();
    row->values = std::move(values);
    // The id joins a rising serial number with the slot: serial 7 in slot 3 gives 7 * 2^32 + 3 =
    // 30064771075. When the slot is used again the serial differs, so an old bookmark does not
    // match the new row.
    row->id = (++serial_ << 32) | slot;
    // The sequence number is the row's place in the order the rows arrived, which is what
    // compareOrder() sorts by.
    row->seq = nextSeq_++;
    slots_[slot] = std::move(row);
    return slots_[slot].get();
}

// Destroys the row but does not take it out of order_, view_ or the indexes. Call unplace() first
// or clear those lists, or they keep pointers to a row that is gone.
void Dataset::freeRow(Row* row)
{
    const std::uint32_t slot = static_cast<std::uint32_t>(row->id & 0xffffffffu);
    slots_[slot].reset();
    freeSlots_.push_back(slot);
}

// Gives 0 when there is no current row, when the cursor is on a new row not yet posted, or when
// the rows are still to be read. It does not start that reading.
quint64 Dataset::currentId() const
{
    const Row* r = rowsRead_ ? shownRow(cursor_) : nullptr;
    return r ? r->id : 0;
}

Row* Dataset::rowById(quint64 id) const
{
    // The low half of the id leads straight to the slot, and comparing the whole id then proves
    // that the slot still holds the same row.
    const std::size_t slot = static_cast<std::size_t>(id & 0xffffffffu);
    if (id == 0 || slot >= slots_.size() || !slots_[slot] || slots_[slot]->id != id)
        return nullptr;
    return slots_[slot].get();
}

int Dataset::compareOrder(const Row& a, const Row& b) const
{
    return a.seq < b.seq ? -1 : (b.seq < a.seq ? 1 : 0);
}

// Ties on the columns are broken by the dataset's own order. That makes the place of each row in
// the index exact, which unplace() needs to find it again, and makes the first match of a search
// the first in the dataset.
int Dataset::compareLookup(const Lookup& l, const Row& a, const Row& b) const
{
    for (int c : l.columns) {
        const int r = PackedRow::compare(a.values, c, b.values, c, l.caseInsensitive);
        if (r != 0)
            return r;
    }
    return compareOrder(a, b);
}

// A binary search, so it costs little even in a large view. A row that is held but hidden by the
// filter or the range gives npos, as does a null row.
std::size_t Dataset::viewPosition(const Row* row) const
{
    if (!row)
        return npos;
    const std::size_t p =
        view_.partitionPoint([&](const Row* x) { return compareOrder(*x, *row) < 0; });
    return p < view_.size() && view_.at(p) == row ? p : npos;
}

// Puts a row into each list at its sorted place. order_ takes every row held, while view_ and the
// indexes take only rows within the range that pass the filter. The row's values, and its seq if
// that is being restored, must be final before this call.
void Dataset::place(Row* row)
{
    order_.insert(order_.partitionPoint([&](const Row* x) { return compareOrder(*x, *row) < 0; }),
                  row);
    if (!inRange(row->values) || !passesFilter(row->values))
        return;
    view_.insert(view_.partitionPoint([&](const Row* x) { return compareOrder(*x, *row) < 0; }),
                 row);
    for (auto& [name, l] : lookups_)
        l->rows.insert(
            l->rows.partitionPoint([&](const Row* x) { return compareLookup(*l, *x, *row) < 0; }),
            row);
}

// The reverse of place(). The row is found by binary search on its present values, so this has to
// run before they change; afterwards the search would look in the wrong place and leave the row
// behind in an index.
void Dataset::unplace(Row* row)
{
    const auto before = [&](const Row* x) { return compareOrder(*x, *row) < 0; };
    const std::size_t o = order_.partitionPoint(before);
    if (o < order_.size() && order_.at(o) == row)
        order_.erase(o);
    const std::size_t v = view_.partitionPoint(before);
    // A row missing from view_ is not in any index either, so there is nothing more to take out.
    if (v >= view_.size() || view_.at(v) != row)
        return;
    view_.erase(v);
    for (auto& [name, l] : lookups_) {
        const std::size_t i =
            l->rows.partitionPoint([&](const Row* x) { return compareLookup(*l, *x, *row) < 0; });
        if (i < l->rows.size() && l->rows.at(i) == row)
            l->rows.erase(i);
    }
}

// The only order that works is out, change, in again. The row keeps its id and sequence number, so
// bookmarks to it hold, but it may vanish from or appear in the view if the new values change what
// the filter says.
void Dataset::replaceValues(Row* row, PackedRow values)
{
    unplace(row);
    row->values = std::move(values);
    place(row);
}

void Dataset::markPending(Row* row)
{
    pending_[row->id] = row;
}

void Dataset::clearRows()
{
    order_.clear();
    view_.clear();
    lookups_.clear();
    pending_.clear();
    deleted_.clear();
    slots_.clear();
    freeSlots_.clear();
}

std::size_t Dataset::memoryUsed() const
{
    std::size_t bytes = order_.memoryUsed() + view_.memoryUsed() +
                        slots_.capacity() * sizeof(std::unique_ptr<Row>) +
                        freeSlots_.capacity() * sizeof(std::uint32_t);
    for (const auto& r : slots_)
        if (r)
            bytes += sizeof(Row) + 16 + r->values.memoryUsed() +
                     (r->original ? r->original->memoryUsed() + sizeof(PackedRow) : 0);
    for (const auto& [name, l] : lookups_)
        bytes += l->rows.memoryUsed();
    return bytes;
}

// Makes sure a first read has happened, but with a result read in blocks the list may still end
// before the result does.
const RowList& Dataset::view() const
{
    needRows();
    return view_;
}

// While a new row is being entered it counts as one more than view_ holds, since it lives in
// buffer_ and not yet in a Row. Cursor positions are counted this way too.
int Dataset::shownCount() const
{
    return static_cast<int>(view_.size()) + (state_ == DatasetState::Insert ? 1 : 0);
}

// Translates a shown position into view_. With a new row at 2, position 1 is view_ 1, position 2
// gives null and position 3 is view_ 2. Apart from negative ones, positions must lie below
// shownCount().
Row* Dataset::shownRow(int index) const
{
    if (index < 0)
        return nullptr;
    if (state_ == DatasetState::Insert) {
        if (index == insertAt_)
            return nullptr;
        if (index > insertAt_)
            --index;
    }
    return view_.at(static_cast<std::size_t>(index));
}

// --- open / close ------------------------------------------------------------------------------

void Dataset::open()
{
    if (isActive())
        return;
    if (beforeOpen)
        beforeOpen(*this);
    std::vector<Column> columns;
    describeColumns(columns);

    // Data fields in column order (persistent ones keep their settings), then the others.
    std::vector<std::unique_ptr<Field>> data;
    std::vector<std::unique_ptr<Field>> others;
    for (auto& f : fields_)
        (f->kind_ == FieldKind::Data ? data : others).push_back(std::move(f));
    fields_.clear();
    fieldsChanged();
    for (const Column& c : columns) {
        auto it = std::find_if(data.begin(), data.end(), [&](const auto& f) {
            // Fields already taken have been moved out and are null, so two columns with the same
            // name cannot claim the same field.
            return f && f->name_.compare(c.name, Qt::CaseInsensitive) == 0;
        });
        std::unique_ptr<Field> f;
        if (it != data.end()) {
            f = std::move(*it);
            // A column of unknown type leaves the type given in defineField() in force.
            f->type_ = c.type == FieldType::Unknown ? f->type_ : c.type;
            if (c.size > 0)
                f->size_ = c.size;
        } else {
            f = std::make_unique<Field>(*this, c.name, c.type, c.size, FieldKind::Data);
        }
        f->originColumn_ = c.originColumn.isEmpty() ? c.name : c.originColumn;
        f->index_ = static_cast<int>(fields_.size());
        fields_.push_back(std::move(f));
    }
    const auto missing =
        std::find_if(data.begin(), data.end(), [](const auto& f) { return f != nullptr; });
    // Marks the border that much of this class relies on: positions below it are data fields and
    // match the columns of a row, positions from it on are calculated or look-up fields.
    dataFields_ = static_cast<int>(fields_.size());
    for (auto& f : others) {
        f->index_ = static_cast<int>(fields_.size());
        fields_.push_back(std::move(f));
    }
    if (missing != data.end()) {
        const QString name = (*missing)->name_;
        // The unmatched fields are put back before throwing, since callers may hold references to
        // them from defineField(). The index of -1 marks all fields as tied to no column, so
        // fieldValue() gives null for them.
        for (auto& f : data)
            if (f)
                fields_.push_back(std::move(f));
        for (auto& f : fields_)
            f->index_ = -1;
        dataFields_ = 0;
        throw EngineError(err::General,
                          QStringLiteral("%1: Field '%2' not found").arg(componentName(), name));
    }
    columns_ = std::move(columns);
    clearRows();
    cursor_ = -1;
    bof_ = eof_ = true;
    rowsRead_ = false;
    moreRows_ = false;
    if (!readsOnFirstUse()) {
        try {
            if (readsInBlocks()) {
                // Both flags have to be set first: fetch() returns at once unless there are more
                // rows to read, and with rowsRead_ unset needRows() would read the whole result.
                rowsRead_ = moreRows_ = true;
                fetch(kFirstBlock);
            } else {
                readAllRows();
            }
        } catch (...) {
            clearRows();
            std::erase_if(fields_, [](const auto& f) { return !f->persistent_; });
            fieldsChanged();
            for (auto& f : fields_)
                f->index_ = -1;
            dataFields_ = 0;
            throw;
        }
        cursor_ = view_.empty() ? -1 : 0;
        bof_ = true;
        eof_ = view_.empty();
    }
    state_ = DatasetState::Browse;
    announceState();
    notifyData(nullptr);
    if (afterOpen)
        afterOpen(*this);
}

void Dataset::close()
{
    if (!isActive())
        return;
    if (beforeClose)
        beforeClose(*this);
    // Drops everything held without saving: a row being edited and cached changes that were not
    // applied are lost. A caller that wants to keep them has to post and apply first.
    closing();
    buffer_.clear();
    editRow_ = nullptr;
    insertAt_ = -1;
    clearRows();
    // Nothing is left to read in a closed dataset, so the flag says the reading is done.
    rowsRead_ = true;
    moreRows_ = false;
    cursor_ = -1;
    bof_ = eof_ = true;
    caching_ = false;
    modified_ = false;
    // Fields made from the result go; persistent ones stay for the next open.
    std::erase_if(fields_, [](const auto& f) { return !f->persistent_; });
    fieldsChanged();
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->index_ = -1;
    dataFields_ = 0;
    setState(DatasetState::Inactive);
    notifyData(nullptr);
    if (afterClose)
        afterClose(*this);
}

// Reads the rows when they are first needed, or again after rereadRows(). It is const because
// plain questions such as bof() or recNo() can be what sets off the reading. If rows were held
// before, the cursor stays at its position as far as the new count allows.
void Dataset::needRows() const
{
    if (rowsRead_ || state_ == DatasetState::Inactive)
        return;
    auto* self = const_cast<Dataset*>(this);
    const bool first = order_.empty();
    self->readAllRows();
    if (first) {
        self->cursor_ = view_.empty() ? -1 : 0;
        self->bof_ = true;
        self->eof_ = view_.empty();
    } else {
        self->scrollTo(cursor_);
    }
}

// Reads on until the position exists or the result ends. With 200 rows shown, position 5000 asks
// for 4801 rows in one go, while position 210 still asks for a full block of 2000. It loops
// because the filter may hide rows that were read.
void Dataset::needRow(int index) const
{
    while (moreRows_ && index >= shownCount())
        const_cast<Dataset*>(this)->fetch(
            std::max<std::size_t>(kBlock, static_cast<std::size_t>(index - shownCount() + 1)));
}

void Dataset::needAll() const
{
    if (moreRows_)
        const_cast<Dataset*>(this)->fetch(std::numeric_limits<std::size_t>::max());
}

// The plain version ignores the count, delivers all rows at once and reports that none are left. A
// dataset that really reads in blocks has to give its own.
bool Dataset::readMoreRows(const RowSink& add, std::size_t)
{
    readRows(add);
    return false;
}

void Dataset::fetch(std::size_t count)
{
    if (!moreRows_)
        return;
    std::vector<Row*> added;
    bool more = false;
    const int firstShown = shownCount();
    // New rows have the highest sequence numbers so far, so they go at the end without a search.
    // The indexes are dropped rather than updated, and lookup() builds them again when asked.
    const auto placeAdded = [&] {
        for (Row* r : added) {
            order_.insert(order_.size(), r);
            if (inRange(r->values) && passesFilter(r->values))
                view_.insert(view_.size(), r);
        }
        if (!added.empty())
            lookups_.clear();
    };
    try {
        more = readMoreRows([&](PackedRow&& values) { added.push_back(newRow(std::move(values))); },
                            count);
    } catch (...) {
        // After a failure no more reading is tried, but the rows that did arrive are placed, so
        // that each row in slots_ can also be reached through order_.
        moreRows_ = false;
        placeAdded();
        throw;
    }
    moreRows_ = more;
    placeAdded();
    const int lastShown = shownCount() - 1;
    // During open() the dataset is still inactive, so the first block is not announced as
    // appended; open() announces the whole instead.
    if (state_ != DatasetState::Inactive && lastShown >= firstShown) {
        if (disabled_ == 0)
            emit rowsAppended(firstShown, lastShown);
        else
            pendingNotify_ = true;
    }
    fetchLater();
}

// Keeps one timer queued at a time. Each fetch() queues the next, so the result comes in block by
// block between other events until nothing is left. Passing this as context drops the timer if the
// dataset is destroyed.
void Dataset::fetchLater()
{
    if (fetchQueued_ || !moreRows_ || !readsAheadWhenIdle())
        return;
    fetchQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        fetchQueued_ = false;
        // The dataset may have been closed between queueing and firing.
        if (isActive())
            fetch(kBlock);
    });
}

int Dataset::rowsReadSoFar() const
{
    needRows();
    return shownCount();
}

void Dataset::readMore(int rows)
{
    if (rows > 0)
        fetch(static_cast<std::size_t>(rows));
}

namespace {

// Text that tells keys apart, for finding rows again by key.
QString keyText(const QVariantList& key)
{
    QString out;
    for (const QVariant& v : key) {
        out += QString::number(v.isValid() ? v.metaType().id() : 0);
        out += QLatin1Char(':');
        out += v.toString();
        out += QChar(0x1f);
    }
    return out;
}

} // namespace

// Builds the row list afresh: unchanged rows are dropped, rows with unsaved changes are kept, and
// the database's rows are added and sorted in. view_ is then filtered from the result.
void Dataset::readAllRows()
{
    // Rows with changes that are not stored yet stay as they are; the database's version of
    // such a row is not read over them.
    std::vector<Row*> rows;
    QSet<QString> keep;
    std::vector<Row*> unchanged;
    order_.forEach([&](Row* r) {
        if (r->status == RowStatus::Unchanged) {
            unchanged.push_back(r);
            return;
        }
        rows.push_back(r);
        // The key is taken from the values before the change, because the database still holds the
        // row in that form. Inserted rows need no entry, as the database does not know them yet.
        if (r->status == RowStatus::Modified)
            keep.insert(keyText(rowKey(r->original ? *r->original : r->values)));
    });
    // Rows deleted only in the cache are still in the database, and without their keys here they
    // would come back into view.
    for (const auto& d : deleted_)
        keep.insert(keyText(rowKey(d->original ? *d->original : d->values)));
    for (Row* r : unchanged)
        freeRow(r);
    order_.clear();
    view_.clear();
    lookups_.clear();
    const std::size_t kept = rows.size();
    try {
        readRows([&](PackedRow&& packed) {
            if (!keep.isEmpty() && keep.contains(keyText(rowKey(packed))))
                return;
            rows.push_back(newRow(std::move(packed)));
        });
    } catch (...) {
        // Rows from the broken read are freed and only the kept ones stay, so unsaved changes
        // survive the failure. rowsRead_ is set even so, which keeps the next question from
        // starting the read again.
        for (std::size_t i = kept; i < rows.size(); ++i)
            freeRow(rows[i]);
        rows.resize(kept);
        order_.assign(rows);
        rowsRead_ = true;
        rebuildView();
        throw;
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [this](const Row* a, const Row* b) { return compareOrder(*a, *b) < 0; });
    order_.assign(rows);
    rowsRead_ = true;
    rebuildView();
}

// Only marks the rows as out of date. The reading happens at the next call that goes through
// needRows(), so several calls in a row cost one read.
void Dataset::rereadRows()
{
    lookups_.clear();
    rowsRead_ = false;
}

// Sorts the rows held once more by compareOrder(), without reading, and brings view_ into the same
// order. The binary searches rely on both lists being sorted, so this has to follow any change of
// the ordering rule.
void Dataset::reorder()
{
    if (!rowsRead_)
        return;
    std::vector<Row*> rows = order_.toVector();
    std::stable_sort(rows.begin(), rows.end(),
                     [this](const Row* a, const Row* b) { return compareOrder(*a, *b) < 0; });
    order_.assign(rows);
    rebuildView();
}

// As written here the key is all data columns together, so two rows with the same values
// throughout cannot be told apart and a search by key finds the first.
QVariantList Dataset::rowKey(const PackedRow& row) const
{
    QVariantList key;
    for (int i = 0; i < dataFields_; ++i)
        key << row.value(i);
    return key;
}

QVariantList Dataset::currentRowKey() const
{
    needRows();
    const Row* r = state_ == DatasetState::Edit ? editRow_ : shownRow(cursor_);
    return r ? rowKey(r->values) : QVariantList();
}

// Reads everything again and returns to the row that was current. That row is found by its key,
// not its id, since rows read again get new ids; bookmarks taken earlier no longer match. If it is
// gone, the old position is used, limited to the new count.
void Dataset::refresh()
{
    requireActive();
    checkBrowseMode();
    if (hasPendingUpdates())
        stateError(*this, "Cannot refresh a dataset with unsaved changes");
    rereading();
    const Row* current = rowById(currentId());
    const QVariantList key = current ? rowKey(current->values) : QVariantList();
    const int oldPos = cursor_;
    const QString wanted = key.isEmpty() ? QString() : keyText(key);
    const auto find = [&](std::size_t from) {
        for (std::size_t i = from; i < view_.size(); ++i)
            if (keyText(rowKey(view_.at(i)->values)) == wanted)
                return static_cast<int>(i);
        return -1;
    };
    int found = -1;
    if (readsInBlocks()) {
        // Read again from the start, as far as the row that was current.
        order_.forEach([this](Row* r) { freeRow(r); });
        order_.clear();
        view_.clear();
        lookups_.clear();
        rewindRows();
        moreRows_ = true;
        fetch(kFirstBlock);
        // Reads at least as far as the old position, both to search there and to have a row to
        // fall back on.
        needRow(oldPos);
        if (!wanted.isEmpty()) {
            found = find(0);
            // A result read only as far as it is shown is not read to its end for one row.
            if (found < 0 && moreRows_ && readsAheadWhenIdle()) {
                const std::size_t seen = view_.size();
                needAll();
                // Goes on from where the first search ended, so rows already compared are not
                // compared again.
                found = find(seen);
            }
        }
    } else {
        readAllRows();
        if (!wanted.isEmpty())
            found = find(0);
    }
    cursor_ = found;
    if (found < 0)
        scrollTo(oldPos);
    bof_ = eof_ = view_.empty();
    notifyData(nullptr);
    afterMove();
}

// --- view and navigation -----------------------------------------------------------------------

bool Dataset::passesFilter(const PackedRow& row) const
{
    if (!filtered_ || (!filter_ && !onFilterRecord))
        return true;
    auto* self = const_cast<Dataset*>(this);
    const PackedRow* savedRow = calcRow_;
    auto* savedValues = calcValues_;
    calcRow_ = &row;
    calcValues_ = nullptr;
    const auto restore = qScopeGuard([&] {
        calcRow_ = savedRow;
        calcValues_ = savedValues;
    });
    bool keep = true;
    if (filter_)
        keep = filter_->matches([&](const QString& name) -> QVariant {
            const Field* f = findField(name);
            if (!f)
                throw EngineError(err::General, QStringLiteral("Field '%1' not found").arg(name));
            return fieldValue(*f);
        });
    // The handler can only narrow the result further; it is not asked about rows that the filter
    // text has already refused.
    if (keep && onFilterRecord)
        keep = onFilterRecord(*self);
    return keep;
}

// Filters order_ into view_ anew. The current row is remembered by id, so it stays current if it
// is still visible, whatever its new position; if it is hidden now, the cursor stays near its old
// position.
void Dataset::rebuildView()
{
    const quint64 current = state_ == DatasetState::Insert ? 0 : currentId();
    view_.clear();
    lookups_.clear();
    if (rowsRead_) {
        std::vector<Row*> visible;
        order_.forEach([&](Row* r) {
            if (inRange(r->values) && passesFilter(r->values))
                visible.push_back(r);
        });
        view_.assign(visible);
    }
    const std::size_t p = viewPosition(rowById(current));
    if (p != npos)
        cursor_ = static_cast<int>(p);
    else
        scrollTo(cursor_);
    bof_ = eof_ = view_.empty();
}

void Dataset::moveToPosition(int position)
{
    checkBrowseMode();
    scrollTo(position);
    bof_ = eof_ = false;
    afterMove();
}

void Dataset::afterMove()
{
    if (disabled_ == 0)
        emit scrolled();
    else
        pendingNotify_ = true;
    if (afterScroll)
        afterScroll(*this);
}

// Limits the position to the rows shown and uses -1 when there are none. It neither touches bof_
// and eof_ nor announces anything; callers do that.
void Dataset::scrollTo(int index)
{
    const int n = shownCount();
    cursor_ = n == 0 ? -1 : std::clamp(index, 0, n - 1);
}

bool Dataset::bof() const
{
    needRows();
    return bof_;
}

bool Dataset::eof() const
{
    needRows();
    return eof_;
}

bool Dataset::isEmpty() const
{
    needRows();
    // Under a filter the first block may hold no visible row at all, so reading goes on until one
    // shows or the result ends.
    needRow(0);
    return shownCount() == 0;
}

int Dataset::recNo() const
{
    needRows();
    return cursor_ + 1;
}

int Dataset::currentRow() const
{
    needRows();
    return cursor_;
}

void Dataset::first()
{
    requireActive();
    checkBrowseMode();
    needRows();
    scrollTo(0);
    bof_ = true;
    eof_ = view_.empty();
    afterMove();
}

// Has to read the result to its end, which can take long for a large one.
void Dataset::last()
{
    requireActive();
    checkBrowseMode();
    needRows();
    needAll();
    scrollTo(static_cast<int>(view_.size()) - 1);
    eof_ = true;
    bof_ = view_.empty();
    afterMove();
}

// The end flags are set by trying to go past an end, not by standing on the last row. From
// position 7 of 10 rows, a move by 5 aims at 12, sets eof_ and stops at 9; a move by 2 reaches 9
// with eof_ still false. Loops that call next() until eof() depend on this.
void Dataset::moveBy(int distance)
{
    requireActive();
    checkBrowseMode();
    needRows();
    needRow(cursor_ + distance);
    const int n = static_cast<int>(view_.size());
    if (n == 0) {
        bof_ = eof_ = true;
        return;
    }
    const int target = cursor_ + distance;
    bof_ = target < 0;
    eof_ = target >= n;
    // Trying to leave from the first or last row changes the flag but not the row, so no scroll is
    // announced.
    if (distance != 0 && !(bof_ && cursor_ == 0) && !(eof_ && cursor_ == n - 1)) {
        scrollTo(target);
        afterMove();
    }
}

void Dataset::next()
{
    moveBy(1);
}

void Dataset::prior()
{
    moveBy(-1);
}

// Without a filter, the rows still unread can be counted without fetching them: 200 shown and 1300
// left give 1500. With a filter, or if the number left comes back negative, everything has to be
// read to know.
int Dataset::recordCount() const
{
    needRows();
    if (moreRows_ && !filtered_)
        if (const qint64 left = rowsLeftToRead(true); left >= 0)
            return shownCount() + static_cast<int>(left);
    needAll();
    return shownCount();
}

bool Dataset::recordCountKnown() const
{
    return !moreRows_ || (!filtered_ && rowsLeftToRead(false) >= 0);
}

// Record numbers start at 1 and positions at 0. A number beyond the end leads to the last row
// instead of an error.
void Dataset::setRecNo(int recNo)
{
    requireActive();
    checkBrowseMode();
    needRows();
    needRow(recNo - 1);
    scrollTo(recNo - 1);
    bof_ = eof_ = false;
    afterMove();
}

Bookmark Dataset::bookmark() const
{
    needRows();
    const Row* r = shownRow(cursor_);
    return r ? r->id : 0;
}

// Gives 0 for a position outside the rows, and also for a new row that is not posted yet, as it
// has no id.
Bookmark Dataset::bookmarkAt(int row) const
{
    needRows();
    needRow(row);
    const Row* r = row < shownCount() ? shownRow(row) : nullptr;
    return r ? r->id : 0;
}

bool Dataset::bookmarkValid(Bookmark b) const
{
    needRows();
    return viewPosition(rowById(b)) != npos;
}

// Throws if the row is gone, hidden by the filter or not held. Any edit under way has already been
// posted or cancelled by then.
void Dataset::gotoBookmark(Bookmark b)
{
    requireActive();
    checkBrowseMode();
    needRows();
    const std::size_t p = viewPosition(rowById(b));
    if (p == npos)
        throw EngineError(err::General,
                          QStringLiteral("%1: Record not found").arg(componentName()));
    cursor_ = static_cast<int>(p);
    bof_ = eof_ = false;
    afterMove();
}

// --- locate and look-up ------------------------------------------------------------------------

Dataset::Lookup& Dataset::lookup(const QStringList& fields, bool ci)
{
    const QString name =
        fields.join(QLatin1Char(';')).toLower() + (ci ? QStringLiteral("|ci") : QString());
    auto it = lookups_.find(name);
    if (it != lookups_.end())
        return *it->second;
    auto l = std::make_unique<Lookup>();
    for (const QString& n : fields)
        l->columns.push_back(fieldByName(n).index());
    l->caseInsensitive = ci;
    std::vector<Row*> rows = view_.toVector();
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const Row* a, const Row* b) { return compareLookup(*l, *a, *b) < 0; });
    l->rows.assign(rows);
    return *lookups_.emplace(name, std::move(l)).first->second;
}

// Turns the values into the same packed form as a row, so both compare by the same rules. Missing
// values at the end count as null.
PackedRow Dataset::packKey(const std::vector<const Field*>& fields, const QVariantList& values,
                           bool* fits) const
{
    std::vector<QVariant> key(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QVariant v = values.value(static_cast<int>(i));
        const Field& f = *fields[i];
        // A text longer than the field cannot be in it: the field would cut it to size.
        if (fits && f.size() > 0 && isTextType(f.type()) &&
            v.metaType().id() == QMetaType::QString) {
            const QString t = v.toString();
            // size() counts UTF-16 units, so the costlier count of whole characters is made only
            // when that is over the limit. Two emoji are four units but two characters and still
            // fit a field of size 2.
            if (t.size() > f.size() && t.toUcs4().size() > f.size())
                *fits = false;
        }
        key[i] = f.convert(v);
    }
    return PackedRow(key, static_cast<int>(key.size()));
}

namespace {

// A row's columns against a key: below 0, 0 or above 0.
int compareKey(const Row* r, const std::vector<int>& columns, const PackedRow& key, bool ci,
               bool partial)
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int k = static_cast<int>(i);
        // Only the last column may match by its beginning; those before it have to be equal, as in
        // an ordinary sorted index.
        const int c = partial && i + 1 == columns.size()
                          ? PackedRow::comparePrefix(r->values, columns[i], key, k, ci)
                          : PackedRow::compare(r->values, columns[i], key, k, ci);
        if (c != 0)
            return c;
    }
    return 0;
}

// Position of the first row of `list` whose columns equal the key, or npos.
template <class List>
std::size_t findFirst(const List& list, const std::vector<int>& columns, const PackedRow& key,
                      bool ci, bool partial)
{
    const auto cmp = [&](const Row* r) { return compareKey(r, columns, key, ci, partial); };
    const std::size_t p = list.partitionPoint([&](const Row* r) { return cmp(r) < 0; });
    return p < list.size() && cmp(list.at(p)) == 0 ? p : Dataset::npos;
}

} // namespace

bool Dataset::locate(const QStringList& fields, const QVariantList& values, LocateOptions options)
{
    return locateUpTo(fields, values, options, 1) > 0;
}

int Dataset::locateCount(const QStringList& fields, const QVariantList& values,
                         LocateOptions options)
{
    return locateUpTo(fields, values, options, std::numeric_limits<int>::max());
}

// Moves to the first match and counts the matches up to most; locate() passes 1 and so stops at
// once. If nothing matches, the cursor stays where it is, though an edit under way has already
// been ended.
int Dataset::locateUpTo(const QStringList& fields, const QVariantList& values,
                        LocateOptions options, int most)
{
    requireActive();
    checkBrowseMode();
    needRows();
    needAll();
    std::vector<const Field*> fs;
    for (const QString& n : fields) {
        const Field& f = fieldByName(n);
        if (f.kind() != FieldKind::Data)
            throw EngineError(err::General, QStringLiteral("Cannot locate on field '%1'").arg(n));
        fs.push_back(&f);
    }
    bool fits = true;
    const PackedRow key = packKey(fs, values, &fits);
    if (!fits)
        return false;
    Lookup& l = lookup(fields, options.caseInsensitive);
    // All rows were read above, as a match could lie in a part of the result that has not arrived
    // yet.
    const std::size_t i =
        findFirst(l.rows, l.columns, key, options.caseInsensitive, options.partialKey);
    if (i == npos)
        return 0;
    const std::size_t p = viewPosition(l.rows.at(i));
    if (p == npos)
        return 0;
    // The matches follow one another in the index.
    int count = 1;
    for (std::size_t j = i + 1;
         count < most && j < l.rows.size() &&
         compareKey(l.rows.at(j), l.columns, key, options.caseInsensitive, options.partialKey) == 0;
         ++j)
        ++count;
    cursor_ = static_cast<int>(p);
    bof_ = eof_ = false;
    afterMove();
    return count;
}

// Finds a value without moving the cursor or ending an edit, so look-up fields of other datasets
// can use it at any time. The search respects case, takes the first match in the dataset's order
// and gives null if there is none.
QVariant Dataset::lookupValue(const QStringList& fields, const QVariantList& values,
                              const QString& resultField)
{
    requireActive();
    needRows();
    needAll();
    std::vector<const Field*> fs;
    for (const QString& n : fields)
        fs.push_back(&fieldByName(n));
    const Field& result = fieldByName(resultField);
    bool fits = true;
    const PackedRow key = packKey(fs, values, &fits);
    if (!fits)
        return {};
    Lookup& l = lookup(fields, false);
    const std::size_t i = findFirst(l.rows, l.columns, key, false, false);
    if (i == npos)
        return {};
    return rowValue(*l.rows.at(i), result);
}

// --- values ------------------------------------------------------------------------------------

void Dataset::dataValues(std::vector<QVariant>& out) const
{
    if (calcRow_) {
        calcRow_->unpackInto(out);
        return;
    }
    if (isEditing()) {
        for (int i = 0; i < dataFields_ && i < static_cast<int>(buffer_.size()); ++i)
            out[static_cast<std::size_t>(i)] = buffer_[static_cast<std::size_t>(i)];
        return;
    }
    needRows();
    if (const Row* r = shownRow(cursor_))
        r->values.unpackInto(out);
}

// Fills in the look-up fields first and then calls onCalcFields, so the handler can use their
// results. While it runs, calcValues_ points at the vector: field reads come from there, and
// assign() writes calculated fields there.
void Dataset::calculate(std::vector<QVariant>& values) const
{
    if (static_cast<int>(fields_.size()) == dataFields_)
        return;
    auto* self = const_cast<Dataset*>(this);
    auto* savedValues = calcValues_;
    calcValues_ = &values;
    const auto restore = qScopeGuard([&] { calcValues_ = savedValues; });
    for (std::size_t i = static_cast<std::size_t>(dataFields_); i < fields_.size(); ++i) {
        const Field& f = *fields_[i];
        if (f.kind() == FieldKind::Lookup && f.lookup().dataset && f.lookup().dataset->isActive()) {
            QVariantList keys;
            for (const QString& k : f.lookup().keyFields)
                keys << values[static_cast<std::size_t>(fieldByName(k).index())];
            values[i] = f.lookup().dataset->lookupValue(f.lookup().lookupKeyFields, keys,
                                                        f.lookup().resultField);
        }
    }
    if (onCalcFields)
        onCalcFields(*self);
}

// Looks for a value in a fixed order: the vector being calculated, the row under evaluation, the
// edit buffer, the current row. The first has to win, or an onCalcFields handler that reads a
// calculated field would start the whole calculation again without end.
QVariant Dataset::fieldValue(const Field& f) const
{
    if (f.index_ < 0)
        return {};
    const auto idx = static_cast<std::size_t>(f.index_);
    if (calcValues_)
        return idx < calcValues_->size() ? (*calcValues_)[idx] : QVariant();
    if (f.index_ < dataFields_) {
        if (calcRow_)
            return calcRow_->value(f.index_);
        if (isEditing())
            return idx < buffer_.size() ? buffer_[idx] : QVariant();
        needRows();
        const Row* r = shownRow(cursor_);
        return r ? r->values.value(f.index_) : QVariant();
    }
    // Calculated and look-up values are worked out on request.
    std::vector<QVariant> all(fields_.size());
    dataValues(all);
    calculate(all);
    return all[idx];
}

QVariant Dataset::oldFieldValue(const Field& f) const
{
    if (f.kind() != FieldKind::Data || f.index_ < 0)
        return {};
    needRows();
    // During an edit the row itself still holds the values from before, since changes go to
    // buffer_. With cached updates, original goes back further, to the values before the first
    // unsaved change.
    const Row* r = state_ == DatasetState::Edit ? editRow_ : shownRow(cursor_);
    if (!r)
        return {};
    return (r->original ? *r->original : r->values).value(f.index_);
}

// Data fields come straight from the row. For calculated ones the row is made the one under
// evaluation for the time of the call, which leaves the cursor alone.
QVariant Dataset::rowValue(const Row& row, const Field& field) const
{
    if (field.index_ >= 0 && field.index_ < dataFields_)
        return row.values.value(field.index_);
    const PackedRow* savedRow = calcRow_;
    auto* savedValues = calcValues_;
    calcRow_ = &row.values;
    calcValues_ = nullptr;
    const auto restore = qScopeGuard([&] {
        calcRow_ = savedRow;
        calcValues_ = savedValues;
    });
    return fieldValue(field);
}

QVariant Dataset::valueAt(int row, const Field& field) const
{
    needRows();
    needRow(row);
    if (row < 0 || row >= shownCount() || field.index_ < 0)
        return {};
    if (row == cursor_ && isEditing()) {
        const PackedRow* savedRow = calcRow_;
        auto* savedValues = calcValues_;
        // The row being edited shows what is in buffer_, and fieldValue() only gets there with
        // both pointers empty.
        calcRow_ = nullptr;
        calcValues_ = nullptr;
        const auto restore = qScopeGuard([&] {
            calcRow_ = savedRow;
            calcValues_ = savedValues;
        });
        return fieldValue(field);
    }
    const Row* r = shownRow(row);
    return r ? rowValue(*r, field) : QVariant();
}

void Dataset::assign(Field& f, const QVariant& raw)
{
    // A value set by onCalcFields goes straight into the vector; it needs no edit mode, runs no
    // validation and sends no signal.
    if (calcValues_ && f.index_ >= dataFields_) {
        (*calcValues_)[static_cast<std::size_t>(f.index_)] = f.convert(raw);
        return;
    }
    if (!isEditing())
        throw EngineError(
            err::General,
            QStringLiteral("%1: Dataset not in edit or insert mode").arg(componentName()));
    // Handlers of onNewRecord may fill read-only fields too, as the row is only being set up then.
    if (f.isReadOnly() && !inNewRecord_)
        throw EngineError(err::General,
                          QStringLiteral("Field '%1' cannot be modified").arg(f.name()));
    if (f.kind() != FieldKind::Data)
        throw EngineError(err::General,
                          QStringLiteral("Field '%1' cannot be modified").arg(f.name()));
    const QVariant v = f.convert(raw);
    // What a table cannot give back exactly is refused as it is typed, not when it is read.
    if (f.type() == FieldType::Money && v.isValid() && rowWriter())
        v.value<Currency>().checkStorable();
    QVariant& slot = buffer_[static_cast<std::size_t>(f.index_)];
    const QVariant previous = slot;
    // The value is stored before onValidate runs, so that the handler sees it through the field.
    // If the handler throws, the previous value is put back and the error goes on to the caller.
    slot = v;
    if (f.onValidate) {
        try {
            f.onValidate(f);
        } catch (...) {
            buffer_[static_cast<std::size_t>(f.index_)] = previous;
            throw;
        }
    }
    // Values set by onNewRecord do not count as the user's changes, so a new row that nobody
    // touched is dropped by checkBrowseMode() and not posted.
    if (!inNewRecord_)
        modified_ = true;
    if (f.onChange)
        f.onChange(f);
    notifyData(&f);
}

// --- editing -----------------------------------------------------------------------------------

void Dataset::checkBrowseMode()
{
    if (!isEditing())
        return;
    emit updateRecord();
    // Receivers of updateRecord can hand in text still being typed, which sets modified_, or end
    // the edit themselves. Hence the second test.
    if (!isEditing())
        return;
    if (modified_)
        post();
    else
        cancel();
}

void Dataset::startInsert(bool atEnd)
{
    requireActive();
    if (!isLive())
        stateError(*this, "Cannot modify a read-only dataset");
    checkBrowseMode();
    needRows();
    if (beforeInsert)
        beforeInsert(*this);
    // The defaults of the columns are the same for every row until the dataset opens again.
    if (!defaultsKnown_) {
        defaults_.assign(fields_.size(), QVariant());
        for (int i = 0; i < dataFields_; ++i)
            defaults_[static_cast<std::size_t>(i)] =
                defaultValue(*fields_[static_cast<std::size_t>(i)]);
        defaultsKnown_ = true;
    }
    buffer_ = defaults_;
    // The new row shows at its place until it is posted or cancelled.
    insertAt_ = atEnd || cursor_ < 0 ? static_cast<int>(view_.size()) : cursor_;
    cursor_ = insertAt_;
    bof_ = eof_ = false;
    modified_ = false;
    setState(DatasetState::Insert);
    inNewRecord_ = true;
    try {
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        inNewRecord_ = false;
        // A failing onNewRecord leaves no half-made row behind; the dataset is back in browse mode
        // when the error reaches the caller.
        cancel();
        throw;
    }
    inNewRecord_ = false;
    notifyData(nullptr);
    if (afterInsert)
        afterInsert(*this);
}

void Dataset::append()
{
    startInsert(true);
}

void Dataset::insert()
{
    startInsert(false);
}

void Dataset::edit()
{
    requireActive();
    if (isEditing())
        return;
    if (!isLive())
        stateError(*this, "Cannot modify a read-only dataset");
    needRows();
    // With no row to edit, a new one is started instead.
    if (view_.empty()) {
        append();
        return;
    }
    if (beforeEdit)
        beforeEdit(*this);
    editRow_ = view_.at(static_cast<std::size_t>(cursor_));
    buffer_.assign(fields_.size(), QVariant());
    // The edit works on a copy in buffer_. The row stays as it is until the post succeeds, so
    // cancel() has nothing to undo.
    editRow_->values.unpackInto(buffer_);
    modified_ = false;
    setState(DatasetState::Edit);
    if (afterEdit)
        afterEdit(*this);
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    if (beforeCancel)
        beforeCancel(*this);
    if (state_ == DatasetState::Insert) {
        const int at = insertAt_;
        // scrollTo() must count without the new row. With three rows and a new one at position 3,
        // the count falls to 3 and the cursor goes to 2. The state is then set back to Insert so
        // that setState() sees a change and announces it.
        state_ = DatasetState::Browse; // quietly: announced below
        insertAt_ = -1;
        scrollTo(at);
        bof_ = eof_ = view_.empty();
        state_ = DatasetState::Insert;
    }
    buffer_.clear();
    editRow_ = nullptr;
    modified_ = false;
    setState(DatasetState::Browse);
    notifyData(nullptr);
    if (afterCancel)
        afterCancel(*this);
}

std::optional<std::vector<QVariant>> Dataset::writeRow(const std::vector<QVariant>*,
                                                       const std::vector<QVariant>*)
{
    return std::nullopt;
}

// The arguments tell what is done: no original means an insert, no values a deletion, both an
// update. The result is either the values as stored or nothing, and in that case those sent stand.
std::optional<std::vector<QVariant>> Dataset::storeRow(const std::vector<QVariant>* original,
                                                       const std::vector<QVariant>* values)
{
    if (beforeWriteRow)
        beforeWriteRow(*this, values);
    return writeRow(original, values);
}

Row* Dataset::storePost()
{
    const bool inserting = state_ == DatasetState::Insert;
    Row* row = inserting ? nullptr : editRow_;
    // With cached updates nothing is written: the row is changed in memory and noted in pending_
    // for applyUpdates().
    if (caching_) {
        PackedRow packed(buffer_, dataFields_);
        if (inserting) {
            row = newRow(std::move(packed));
            row->status = RowStatus::Inserted;
            place(row);
        } else {
            // Only the first change saves the original, so after several edits it still shows what
            // the database holds. An inserted row has no stored version and keeps none.
            if (!row->original && row->status != RowStatus::Inserted)
                row->original = std::make_unique<PackedRow>(row->values);
            replaceValues(row, std::move(packed));
            if (row->status == RowStatus::Unchanged)
                row->status = RowStatus::Modified;
        }
        markPending(row);
        return row;
    }
    std::vector<QVariant> original;
    if (!inserting)
        row->values.unpackInto(original);
    std::optional<std::vector<QVariant>> stored;
    beginWrite();
    try {
        // The rows in memory are touched only after the commit, so a failed write leaves them as
        // they were and the edit can go on.
        stored = storeRow(inserting ? nullptr : &original, &buffer_);
        commitWrite();
    } catch (...) {
        rollbackWrite();
        throw;
    }
    // Columns given back by the write replace those typed, so the row in memory matches what was
    // stored.
    std::vector<QVariant> values = buffer_;
    if (stored)
        for (int i = 0; i < dataFields_ && i < static_cast<int>(stored->size()); ++i)
            values[static_cast<std::size_t>(i)] = (*stored)[static_cast<std::size_t>(i)];
    PackedRow packed(values, dataFields_);
    if (inserting) {
        row = newRow(std::move(packed));
        place(row);
    } else {
        replaceValues(row, std::move(packed));
        if (row->status == RowStatus::Modified) // stored at once: nothing left to apply
            row->status = RowStatus::Unchanged;
        row->original.reset();
        pending_.erase(row->id);
    }
    return row;
}

// Checks the row, stores it through storePost() and returns to browse mode. On an error the state
// and buffer_ stay as they are, so the user can correct the row and post again.
void Dataset::post()
{
    requireActive();
    if (!isEditing())
        return;
    emit updateRecord();
    if (!isEditing())
        return;
    if (beforePost)
        beforePost(*this);
    for (int i = 0; i < dataFields_; ++i) {
        const Field& f = *fields_[static_cast<std::size_t>(i)];
        // Thrown before the try block, so a missing value does not reach onPostError, unlike
        // errors from storing. beforePost has run by now and may have filled the field in.
        if (f.isRequired() && !buffer_[static_cast<std::size_t>(i)].isValid())
            throw EngineError(err::RequiredField,
                              QStringLiteral("Field '%1' must have a value").arg(f.label()));
    }
    Row* posted = nullptr;
    try {
        // Refused here on every engine, also when the row only goes to the cache: a cached row
        // that no engine can store would make every later save fail.
        for (int i = 0; i < dataFields_; ++i) {
            const FieldType t = fields_[static_cast<std::size_t>(i)]->type();
            const QVariant& v = buffer_[static_cast<std::size_t>(i)];
            if ((t == FieldType::Char || t == FieldType::VarChar || t == FieldType::Memo) &&
                v.metaType().id() == QMetaType::QString && v.toString().contains(QChar(0)))
                throw nulInText();
        }
        posted = storePost();
    } catch (const EngineError& e) {
        if (onPostError)
            onPostError(*this, e);
        throw;
    }
    const int oldCursor = cursor_;
    buffer_.clear();
    editRow_ = nullptr;
    insertAt_ = -1;
    modified_ = false;
    // The state changes first, since counting rows for the cursor depends on it, and is announced
    // only when the cursor is right. If the filter hides the posted row, the cursor stays near its
    // old position.
    state_ = DatasetState::Browse;
    const std::size_t p = viewPosition(posted);
    if (p != npos)
        cursor_ = static_cast<int>(p);
    else
        scrollTo(oldCursor);
    bof_ = eof_ = view_.empty();
    announceState();
    notifyData(nullptr);
    if (afterPost)
        afterPost(*this);
}

// In insert mode this just gives up the new row, and no delete handlers run. An edit is cancelled
// first, then its row is deleted.
void Dataset::remove()
{
    requireActive();
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    if (state_ == DatasetState::Edit)
        cancel();
    needRows();
    if (view_.empty())
        stateError(*this, "Cannot delete from an empty dataset");
    if (!isLive())
        stateError(*this, "Cannot modify a read-only dataset");
    if (beforeDelete)
        beforeDelete(*this);
    Row* row = view_.at(static_cast<std::size_t>(cursor_));
    // A row that was inserted only in the cache is unknown to the database, so it simply
    // disappears. Any other row has to be remembered for applyUpdates().
    const bool keep = caching_ && row->status != RowStatus::Inserted;
    if (keep) {
        if (!row->original)
            row->original = std::make_unique<PackedRow>(row->values);
    } else if (!caching_) {
        std::vector<QVariant> original;
        (row->original ? *row->original : row->values).unpackInto(original);
        beginWrite();
        try {
            storeRow(&original, nullptr);
            commitWrite();
        } catch (const EngineError& e) {
            rollbackWrite();
            if (onDeleteError)
                onDeleteError(*this, e);
            throw;
        } catch (...) {
            rollbackWrite();
            throw;
        }
    }
    const int pos = cursor_;
    unplace(row);
    pending_.erase(row->id);
    if (keep) {
        // The row moves to deleted_ with its values and id, and its slot becomes free. freeRow()
        // would destroy it, and neither applyUpdates() nor cancelUpdates() could use it then.
        const std::uint32_t slot = static_cast<std::uint32_t>(row->id & 0xffffffffu);
        deleted_.push_back(std::move(slots_[slot]));
        freeSlots_.push_back(slot);
    } else {
        freeRow(row);
    }
    scrollTo(pos);
    bof_ = eof_ = view_.empty();
    notifyData(nullptr);
    if (afterDelete)
        afterDelete(*this);
}

// --- filter ------------------------------------------------------------------------------------

void Dataset::setFilterText(const QString& text)
{
    std::unique_ptr<FilterExpression> parsed;
    // The new expression is built before the old one is replaced, so if that throws the former
    // filter stays in force.
    if (!text.trimmed().isEmpty())
        parsed = std::make_unique<FilterExpression>(text, filterCaseInsensitive_);
    filter_ = std::move(parsed);
    filterText_ = text;
    if (isActive() && filtered_) {
        checkBrowseMode();
        rebuildView();
        notifyData(nullptr);
        afterMove();
    }
}

void Dataset::setFiltered(bool on)
{
    if (filtered_ == on)
        return;
    filtered_ = on;
    if (isActive()) {
        checkBrowseMode();
        rebuildView();
        notifyData(nullptr);
        afterMove();
    }
}

void Dataset::setFilterCaseInsensitive(bool on)
{
    filterCaseInsensitive_ = on;
    // The case rule is built into the parsed expression, so the text has to be parsed again.
    if (!filterText_.isEmpty())
        setFilterText(filterText_);
}

// --- cached updates ----------------------------------------------------------------------------

void Dataset::beginCachedUpdates()
{
    requireActive();
    caching_ = true;
}

bool Dataset::hasPendingUpdates() const
{
    return !deleted_.empty() || !pending_.empty();
}

// Writes all cached changes in one transaction. The cache itself is cleared only in finish, so if
// any row fails, everything is rolled back and every change is still there for another try.
void Dataset::applyUpdates(ApplyOptions options)
{
    requireActive();
    if (!caching_)
        return;
    checkBrowseMode();
    std::vector<std::pair<quint64, std::vector<QVariant>>> stored;
    std::vector<quint64> applied;
    applied.reserve(deleted_.size() + pending_.size());
    beginWrite();
    try {
        std::vector<QVariant> original, values;
        // Deletions go first, so that a new or changed row can take over a key that a deleted row
        // still holds in the database.
        for (const auto& d : deleted_) {
            (d->original ? *d->original : d->values).unpackInto(original);
            storeRow(&original, nullptr);
            applied.push_back(d->id);
        }
        for (const auto& [id, r] : pending_) {
            r->values.unpackInto(values);
            std::optional<std::vector<QVariant>> back;
            if (r->status == RowStatus::Inserted) {
                back = storeRow(nullptr, &values);
            } else {
                (r->original ? *r->original : r->values).unpackInto(original);
                back = storeRow(&original, &values);
            }
            if (back)
                stored.emplace_back(id, std::move(*back));
            applied.push_back(id);
        }
        commitWrite();
    } catch (...) {
        rollbackWrite();
        throw;
    }
    const bool restart = options.restartCaching;
    // The changes count as stored only once they are: inside the caller's transaction that is
    // when it commits; should it roll back instead, they stay cached for another try.
    auto finish = [this, stored = std::move(stored), applied = std::move(applied), restart] {
        const std::unordered_set<quint64> done(applied.begin(), applied.end());
        std::erase_if(deleted_, [&done](const auto& d) { return done.count(d->id) > 0; });
        const quint64 current = state_ == DatasetState::Browse ? currentId() : 0;
        for (quint64 id : applied) {
            const auto it = pending_.find(id);
            if (it == pending_.end())
                continue;
            it->second->status = RowStatus::Unchanged;
            it->second->original.reset();
            pending_.erase(it);
        }
        std::vector<QVariant> values;
        for (const auto& [id, back] : stored)
            if (Row* r = rowById(id)) {
                r->values.unpackInto(values);
                for (int i = 0; i < dataFields_ && i < static_cast<int>(back.size()); ++i)
                    values[static_cast<std::size_t>(i)] = back[static_cast<std::size_t>(i)];
                replaceValues(r, PackedRow(values, dataFields_));
            }
        if (current) {
            // Values given back by the write may move a row, so the cursor is set again by id.
            const std::size_t p = viewPosition(rowById(current));
            if (p != npos)
                cursor_ = static_cast<int>(p);
        }
        // Caching stays on if changes remain that were not part of this run, or they would be
        // stranded with no way to apply them.
        caching_ = restart || hasPendingUpdates();
        notifyData(nullptr);
    };
    // If there is no outer transaction to wait for, the changes are settled at once.
    if (!deferUntilCommit(finish))
        finish();
}

void Dataset::cancelUpdates()
{
    requireActive();
    if (isEditing())
        cancel();
    const quint64 current = currentId();
    const int oldPos = cursor_;
    // The rows are copied out and pending_ is emptied before any row is freed, so it does not hold
    // pointers to freed rows.
    const std::vector<Row*> changed = [this] {
        std::vector<Row*> rows;
        for (const auto& [id, r] : pending_)
            rows.push_back(r);
        return rows;
    }();
    pending_.clear();
    for (Row* r : changed) {
        if (r->status == RowStatus::Inserted) {
            unplace(r);
            freeRow(r);
            continue;
        }
        r->status = RowStatus::Unchanged;
        if (r->original) {
            PackedRow original = std::move(*r->original);
            r->original.reset();
            replaceValues(r, std::move(original));
        }
    }
    for (auto& d : deleted_) {
        PackedRow values = d->original ? std::move(*d->original) : std::move(d->values);
        Row* r = newRow(std::move(values));
        // newRow() gave the row a new id and the highest sequence number. The old number puts it
        // back between its neighbours, but bookmarks from before the deletion no longer match. It
        // has to be set before place(), which sorts by it.
        r->seq = d->seq; // back at its place
        place(r);
    }
    deleted_.clear();
    caching_ = false;
    const std::size_t p = viewPosition(rowById(current));
    if (p != npos)
        cursor_ = static_cast<int>(p);
    else
        scrollTo(oldPos);
    bof_ = eof_ = view_.empty();
    notifyData(nullptr);
    afterMove();
}

// --- memory catalog ----------------------------------------------------------------------------

void MemoryCatalog::createTable(const TableDef& def)
{
    tables_[def.name.toLower()] = Entry{def, {}};
}

void MemoryCatalog::dropTable(const QString& name)
{
    tables_.erase(name.toLower());
}

bool MemoryCatalog::exists(const QString& name) const
{
    return tables_.count(name.toLower()) > 0;
}

// An unknown table gives null here, while rows() throws for it.
const TableDef* MemoryCatalog::definition(const QString& name) const
{
    const auto it = tables_.find(name.toLower());
    return it == tables_.end() ? nullptr : &it->second.def;
}

// Gives the table's own rows, not a copy, so what the caller changes is changed in the table.
std::vector<std::vector<QVariant>>& MemoryCatalog::rows(const QString& name)
{
    const auto it = tables_.find(name.toLower());
    if (it == tables_.end())
        throw EngineError(err::TableNotFound,
                          QStringLiteral("Memory table %1 does not exist").arg(name));
    return it->second.rows;
}

} // namespace db
