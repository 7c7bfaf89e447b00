// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/Dataset.h"

#include <algorithm>

#include "platform/db/FilterExpression.h"

namespace db {

namespace {

[[noreturn]] void stateError(const Dataset& d, const char* what)
{
    throw EngineError(err::General,
                      QStringLiteral("%1: %2").arg(d.componentName(), QLatin1String(what)));
}

} // namespace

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
    if (ta == cur && tb == cur) {
        const auto x = a.value<Currency>(), y = b.value<Currency>();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (ta == QMetaType::QDate || ta == QMetaType::QDateTime || tb == QMetaType::QDate ||
        tb == QMetaType::QDateTime) {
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
    if (ta != QMetaType::Double && tb != QMetaType::Double && ta != cur && tb != cur) {
        const qint64 i = a.toLongLong(), j = b.toLongLong();
        return i < j ? -1 : (j < i ? 1 : 0);
    }
    return x < y ? -1 : (y < x ? 1 : 0);
}

Dataset::Dataset(QObject* parent)
    : QObject(parent)
{}

Dataset::~Dataset() = default;

void Dataset::requireActive() const
{
    if (state_ == DatasetState::Inactive)
        stateError(*this, "Cannot perform this operation on a closed dataset");
}

void Dataset::setState(DatasetState s)
{
    if (state_ == s)
        return;
    state_ = s;
    announceState();
}

void Dataset::announceState()
{
    if (onStateChange)
        onStateChange(*this);
    if (disabled_ == 0)
        emit stateChanged();
    else
        pendingNotify_ = true;
}

void Dataset::notifyData(const Field* field)
{
    if (disabled_ == 0)
        emit dataChanged(field);
    else
        pendingNotify_ = true;
}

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
    for (const auto& f : fields_)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field& Dataset::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f)
        throw EngineError(err::General,
                          QStringLiteral("%1: Field '%2' not found").arg(componentName(), name));
    return *f;
}

Field& Dataset::defineField(const QString& name, FieldType type, int size)
{
    if (isActive())
        stateError(*this, "Cannot define fields of an open dataset");
    if (Field* f = findField(name))
        return *f;
    fields_.push_back(std::make_unique<Field>(*this, name, type, size, FieldKind::Data));
    fields_.back()->persistent_ = true;
    return *fields_.back();
}

Field& Dataset::addCalculatedField(const QString& name, FieldType type, int size)
{
    if (isActive())
        stateError(*this, "Cannot define fields of an open dataset");
    fields_.push_back(std::make_unique<Field>(*this, name, type, size, FieldKind::Calculated));
    fields_.back()->persistent_ = true;
    return *fields_.back();
}

Field& Dataset::addLookupField(const QString& name, FieldType type, int size, const LookupDef& def)
{
    Field& f = addCalculatedField(name, type, size);
    f.kind_ = FieldKind::Lookup;
    f.lookup_ = def;
    f.readOnly_ = true;
    return f;
}

// --- open / close ------------------------------------------------------------------------------

void Dataset::open()
{
    if (isActive())
        return;
    if (beforeOpen)
        beforeOpen(*this);
    std::vector<Column> columns;
    std::vector<std::unique_ptr<Row>> rows;
    loadRows(columns, rows);

    // Data fields in column order (persistent ones keep their settings), then the others.
    std::vector<std::unique_ptr<Field>> data;
    std::vector<std::unique_ptr<Field>> others;
    for (auto& f : fields_)
        (f->kind_ == FieldKind::Data ? data : others).push_back(std::move(f));
    fields_.clear();
    for (const Column& c : columns) {
        auto it = std::find_if(data.begin(), data.end(), [&](const auto& f) {
            return f && f->name_.compare(c.name, Qt::CaseInsensitive) == 0;
        });
        std::unique_ptr<Field> f;
        if (it != data.end()) {
            f = std::move(*it);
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
    for (auto& f : data)
        if (f)
            throw EngineError(
                err::General,
                QStringLiteral("%1: Field '%2' not found").arg(componentName(), f->name_));
    dataFields_ = static_cast<int>(fields_.size());
    for (auto& f : others) {
        f->index_ = static_cast<int>(fields_.size());
        fields_.push_back(std::move(f));
    }
    for (auto& r : rows) {
        r->id = nextRowId_++;
        r->values.resize(fields_.size());
    }
    rows_ = std::move(rows);
    deleted_.clear();
    sortRows(rows_);
    state_ = DatasetState::Browse;
    rebuildView();
    scrollTo(view_.empty() ? -1 : 0);
    bof_ = true;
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
    closing();
    if (isEditing()) {
        newRow_.reset();
        buffer_.clear();
    }
    rows_.clear();
    deleted_.clear();
    view_.clear();
    cursor_ = -1;
    bof_ = eof_ = true;
    caching_ = false;
    modified_ = false;
    invalidateLookups();
    // Fields made from the result go; persistent ones stay for the next open.
    std::erase_if(fields_, [](const auto& f) { return !f->persistent_; });
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->index_ = -1;
    dataFields_ = 0;
    setState(DatasetState::Inactive);
    notifyData(nullptr);
    if (afterClose)
        afterClose(*this);
}

QVariantList Dataset::rowKey(const Row& row) const
{
    QVariantList key;
    for (int i = 0; i < dataFields_; ++i)
        key << row.values[i];
    return key;
}

QVariantList Dataset::currentRowKey() const
{
    if (cursor_ < 0 || cursor_ >= static_cast<int>(view_.size()))
        return {};
    return rowKey(*view_[cursor_]);
}

Row* Dataset::findRowByKey(const QVariantList& key) const
{
    for (const auto& r : rows_)
        if (rowKey(*r) == key)
            return r.get();
    return nullptr;
}

void Dataset::refresh()
{
    requireActive();
    checkBrowseMode();
    if (hasPendingUpdates())
        stateError(*this, "Cannot refresh a dataset with unsaved changes");
    QVariantList key;
    const int oldPos = cursor_;
    if (cursor_ >= 0)
        key = rowKey(*view_[cursor_]);
    std::vector<Column> columns;
    std::vector<std::unique_ptr<Row>> rows;
    loadRows(columns, rows);
    for (auto& r : rows) {
        r->id = nextRowId_++;
        r->values.resize(fields_.size());
    }
    rows_ = std::move(rows);
    sortRows(rows_);
    invalidateLookups();
    const Row* keep = key.isEmpty() ? nullptr : findRowByKey(key);
    rebuildView(keep);
    if (!keep && !view_.empty())
        cursor_ = std::clamp(oldPos, 0, static_cast<int>(view_.size()) - 1);
    bof_ = eof_ = view_.empty();
    notifyData(nullptr);
    afterMove();
}

// --- view and navigation -----------------------------------------------------------------------

bool Dataset::passesFilter(const Row& row) const
{
    if (!filtered_)
        return true;
    if (filter_ || onFilterRecord) {
        auto* self = const_cast<Dataset*>(this);
        const Row* saved = calcRow_;
        calcRow_ = &row;
        bool keep = true;
        try {
            if (filter_)
                keep = filter_->matches([&](const QString& name) -> QVariant {
                    const Field* f = findField(name);
                    if (!f)
                        throw EngineError(err::General,
                                          QStringLiteral("Field '%1' not found").arg(name));
                    return fieldValue(*f);
                });
            if (keep && onFilterRecord)
                keep = onFilterRecord(*self);
        } catch (...) {
            calcRow_ = saved;
            throw;
        }
        calcRow_ = saved;
        return keep;
    }
    return true;
}

void Dataset::rebuildView(const Row* keep)
{
    const Row* current = keep;
    if (!current && cursor_ >= 0 && cursor_ < static_cast<int>(view_.size()))
        current = view_[cursor_];
    view_.clear();
    view_.reserve(rows_.size());
    for (const auto& r : rows_) {
        r->viewPos = -1;
        if (inRange(*r) && passesFilter(*r)) {
            r->viewPos = static_cast<int>(view_.size());
            view_.push_back(r.get());
        }
    }
    cursor_ = viewIndex(current);
    if (cursor_ < 0 && !view_.empty())
        cursor_ = 0;
    bof_ = eof_ = view_.empty();
    invalidateLookups();
}

int Dataset::viewIndex(const Row* row) const
{
    if (row && row->viewPos >= 0 && row->viewPos < static_cast<int>(view_.size()) &&
        view_[row->viewPos] == row)
        return row->viewPos;
    return -1;
}

void Dataset::renumberView(std::size_t from)
{
    for (std::size_t i = from; i < view_.size(); ++i)
        view_[i]->viewPos = static_cast<int>(i);
}

void Dataset::positionOn(const Row* row)
{
    const int i = viewIndex(row);
    if (i >= 0)
        cursor_ = i;
}

void Dataset::moveToRow(const Row* row)
{
    checkBrowseMode();
    positionOn(row);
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

void Dataset::scrollTo(int index)
{
    cursor_ = view_.empty() ? -1 : std::clamp(index, 0, static_cast<int>(view_.size()) - 1);
}

void Dataset::first()
{
    requireActive();
    checkBrowseMode();
    scrollTo(0);
    bof_ = true;
    eof_ = view_.empty();
    afterMove();
}

void Dataset::last()
{
    requireActive();
    checkBrowseMode();
    scrollTo(static_cast<int>(view_.size()) - 1);
    eof_ = true;
    bof_ = view_.empty();
    afterMove();
}

void Dataset::moveBy(int distance)
{
    requireActive();
    checkBrowseMode();
    if (view_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    const int target = cursor_ + distance;
    bof_ = target < 0;
    eof_ = target >= static_cast<int>(view_.size());
    if (distance != 0 && !(bof_ && cursor_ == 0) &&
        !(eof_ && cursor_ == static_cast<int>(view_.size()) - 1)) {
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

int Dataset::recordCount() const
{
    return static_cast<int>(view_.size());
}

void Dataset::setRecNo(int recNo)
{
    requireActive();
    checkBrowseMode();
    scrollTo(recNo - 1);
    bof_ = eof_ = false;
    afterMove();
}

Bookmark Dataset::bookmark() const
{
    return cursor_ >= 0 && cursor_ < static_cast<int>(view_.size()) ? view_[cursor_]->id : 0;
}

Bookmark Dataset::bookmarkAt(int row) const
{
    return row >= 0 && row < static_cast<int>(view_.size()) ? view_[row]->id : 0;
}

bool Dataset::bookmarkValid(Bookmark b) const
{
    return b != 0 &&
           std::any_of(view_.begin(), view_.end(), [b](const Row* r) { return r->id == b; });
}

void Dataset::gotoBookmark(Bookmark b)
{
    requireActive();
    checkBrowseMode();
    for (std::size_t i = 0; i < view_.size(); ++i)
        if (view_[i]->id == b) {
            cursor_ = static_cast<int>(i);
            bof_ = eof_ = false;
            afterMove();
            return;
        }
    throw EngineError(err::General, QStringLiteral("%1: Record not found").arg(componentName()));
}

std::vector<const Row*>& Dataset::lookupIndex(const QStringList& fields, bool ci)
{
    const QString key =
        fields.join(QLatin1Char(';')).toLower() + (ci ? QStringLiteral("|ci") : QString());
    auto it = lookupIndexes_.find(key);
    if (it != lookupIndexes_.end())
        return it->second;
    std::vector<const Field*> fs;
    for (const QString& n : fields)
        fs.push_back(&fieldByName(n));
    std::vector<const Row*> index(view_.begin(), view_.end());
    std::stable_sort(index.begin(), index.end(), [&](const Row* a, const Row* b) {
        for (const Field* f : fs) {
            const int c = compareValues(a->values[f->index()], b->values[f->index()], ci);
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    return lookupIndexes_.emplace(key, std::move(index)).first->second;
}

namespace {

int compareKey(const Row* row, const std::vector<const Field*>& fs, const QVariantList& values,
               const LocateOptions& o)
{
    for (std::size_t i = 0; i < fs.size(); ++i) {
        const QVariant& a = row->values[fs[i]->index()];
        const QVariant& b = values.value(static_cast<int>(i));
        if (o.partialKey && i + 1 == fs.size() && b.metaType().id() == QMetaType::QString &&
            a.isValid()) {
            const QString s = a.toString();
            const QString p = b.toString();
            const int c = s.left(p.size()).compare(p, o.caseInsensitive ? Qt::CaseInsensitive
                                                                        : Qt::CaseSensitive);
            if (c != 0)
                return c;
            continue;
        }
        const int c = compareValues(a, b, o.caseInsensitive);
        if (c != 0)
            return c;
    }
    return 0;
}

} // namespace

bool Dataset::locate(const QStringList& fields, const QVariantList& values, LocateOptions options)
{
    requireActive();
    checkBrowseMode();
    std::vector<const Field*> fs;
    for (const QString& n : fields) {
        const Field& f = fieldByName(n);
        if (f.kind() != FieldKind::Data)
            throw EngineError(err::General, QStringLiteral("Cannot locate on field '%1'").arg(n));
        fs.push_back(&f);
    }
    QVariantList keys;
    for (std::size_t i = 0; i < fs.size(); ++i)
        keys << fs[i]->convert(values.value(static_cast<int>(i)));
    auto& index = lookupIndex(fields, options.caseInsensitive);
    auto it = std::lower_bound(
        index.begin(), index.end(), keys,
        [&](const Row* r, const QVariantList& k) { return compareKey(r, fs, k, options) < 0; });
    if (it == index.end() || compareKey(*it, fs, keys, options) != 0)
        return false;
    // The first match in row order among equal keys.
    const Row* best = *it;
    std::ptrdiff_t bestPos = -1;
    for (auto j = it; j != index.end() && compareKey(*j, fs, keys, options) == 0; ++j) {
        const std::ptrdiff_t pos = viewIndex(*j);
        if (bestPos < 0 || pos < bestPos) {
            bestPos = pos;
            best = *j;
        }
        if (options.partialKey || bestPos == 0)
            break;
    }
    positionOn(best);
    bof_ = eof_ = false;
    afterMove();
    return true;
}

QVariant Dataset::lookupValue(const QStringList& fields, const QVariantList& values,
                              const QString& resultField)
{
    requireActive();
    std::vector<const Field*> fs;
    for (const QString& n : fields)
        fs.push_back(&fieldByName(n));
    QVariantList keys;
    for (std::size_t i = 0; i < fs.size(); ++i)
        keys << fs[i]->convert(values.value(static_cast<int>(i)));
    const LocateOptions o;
    auto& index = lookupIndex(fields, false);
    auto it = std::lower_bound(
        index.begin(), index.end(), keys,
        [&](const Row* r, const QVariantList& k) { return compareKey(r, fs, k, o) < 0; });
    if (it == index.end() || compareKey(*it, fs, keys, o) != 0)
        return {};
    return valueAt(viewIndex(*it), fieldByName(resultField));
}

// --- values ------------------------------------------------------------------------------------

const std::vector<QVariant>& Dataset::activeValues() const
{
    if (calcValues_)
        return *calcValues_;
    if (calcRow_)
        return calcRow_->values;
    if (isEditing())
        return buffer_;
    static const std::vector<QVariant> empty;
    if (cursor_ < 0 || cursor_ >= static_cast<int>(view_.size()))
        return empty;
    return view_[cursor_]->values;
}

void Dataset::calculate(const Row* row, std::vector<QVariant>& values) const
{
    if (static_cast<int>(fields_.size()) == dataFields_)
        return;
    auto* self = const_cast<Dataset*>(this);
    const Row* savedRow = calcRow_;
    auto* savedValues = calcValues_;
    calcRow_ = row;
    calcValues_ = &values;
    try {
        for (std::size_t i = dataFields_; i < fields_.size(); ++i) {
            const Field& f = *fields_[i];
            if (f.kind() == FieldKind::Lookup && f.lookup().dataset &&
                f.lookup().dataset->isActive()) {
                QVariantList keys;
                for (const QString& k : f.lookup().keyFields)
                    keys << values[fieldByName(k).index()];
                values[i] = f.lookup().dataset->lookupValue(f.lookup().lookupKeyFields, keys,
                                                            f.lookup().resultField);
            }
        }
        if (onCalcFields)
            onCalcFields(*self);
    } catch (...) {
        calcRow_ = savedRow;
        calcValues_ = savedValues;
        throw;
    }
    calcRow_ = savedRow;
    calcValues_ = savedValues;
}

QVariant Dataset::fieldValue(const Field& f) const
{
    if (f.index_ < 0)
        return {};
    const auto& values = activeValues();
    if (f.index_ >= static_cast<int>(values.size()))
        return {};
    if (f.index_ >= dataFields_ && !calcValues_) {
        // Calculated and look-up values are worked out on request.
        std::vector<QVariant> copy = values;
        calculate(calcRow_, copy);
        return copy[f.index_];
    }
    return values[f.index_];
}

QVariant Dataset::valueAt(int row, const Field& field) const
{
    if (row < 0 || row >= static_cast<int>(view_.size()) || field.index_ < 0)
        return {};
    if (row == cursor_ && isEditing())
        return fieldValue(field);
    const Row* saved = calcRow_;
    calcRow_ = view_[row];
    QVariant v;
    try {
        v = fieldValue(field);
    } catch (...) {
        calcRow_ = saved;
        throw;
    }
    calcRow_ = saved;
    return v;
}

void Dataset::assign(Field& f, const QVariant& raw)
{
    if (calcValues_ && f.index_ >= dataFields_) {
        (*calcValues_)[f.index_] = f.convert(raw);
        return;
    }
    if (!isEditing())
        throw EngineError(
            err::General,
            QStringLiteral("%1: Dataset not in edit or insert mode").arg(componentName()));
    if (f.isReadOnly() && !inNewRecord_)
        throw EngineError(err::General,
                          QStringLiteral("Field '%1' cannot be modified").arg(f.name()));
    if (f.kind() != FieldKind::Data)
        throw EngineError(err::General,
                          QStringLiteral("Field '%1' cannot be modified").arg(f.name()));
    const QVariant v = f.convert(raw);
    QVariant& slot = buffer_[f.index_];
    const QVariant previous = slot;
    slot = v;
    if (f.onValidate) {
        try {
            f.onValidate(f);
        } catch (...) {
            buffer_[f.index_] = previous;
            throw;
        }
    }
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
    if (beforeInsert)
        beforeInsert(*this);
    newRow_ = std::make_unique<Row>();
    newRow_->id = nextRowId_++;
    newRow_->status = RowStatus::Inserted;
    newRow_->values.resize(fields_.size());
    buffer_.assign(fields_.size(), QVariant());
    for (int i = 0; i < dataFields_; ++i)
        buffer_[i] = defaultValue(*fields_[i]);
    newRow_->values = buffer_;
    // The new row shows in the view at its place until it is posted or cancelled.
    const int at = atEnd || cursor_ < 0 ? static_cast<int>(view_.size()) : cursor_;
    view_.insert(view_.begin() + at, newRow_.get());
    renumberView(at);
    cursor_ = at;
    bof_ = eof_ = false;
    modified_ = false;
    setState(DatasetState::Insert);
    inNewRecord_ = true;
    try {
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        inNewRecord_ = false;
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
    if (view_.empty()) {
        append();
        return;
    }
    if (beforeEdit)
        beforeEdit(*this);
    buffer_ = view_[cursor_]->values;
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
    if (state_ == DatasetState::Insert && newRow_) {
        const int at = viewIndex(newRow_.get());
        if (at >= 0) {
            view_.erase(view_.begin() + at);
            renumberView(at);
        }
        newRow_.reset();
        scrollTo(cursor_);
        bof_ = eof_ = view_.empty();
    }
    buffer_.clear();
    modified_ = false;
    setState(DatasetState::Browse);
    notifyData(nullptr);
    if (afterCancel)
        afterCancel(*this);
}

std::optional<std::vector<QVariant>> Dataset::writeRow(const Row*, const std::vector<QVariant>*)
{
    return std::nullopt;
}

void Dataset::sortRows(std::vector<std::unique_ptr<Row>>&) {}

void Dataset::storePost()
{
    const bool inserting = state_ == DatasetState::Insert;
    Row* row = inserting ? newRow_.get() : view_[cursor_];
    if (caching_) {
        if (!row->original && !inserting)
            row->original = std::make_unique<std::vector<QVariant>>(row->values);
        row->values = buffer_;
        if (inserting)
            row->status = RowStatus::Inserted;
        else if (row->status == RowStatus::Unchanged)
            row->status = RowStatus::Modified;
    } else {
        std::optional<std::vector<QVariant>> stored;
        beginWrite();
        try {
            stored = writeRow(inserting ? nullptr : row, &buffer_);
            commitWrite();
        } catch (...) {
            rollbackWrite();
            throw;
        }
        row->values = buffer_;
        if (stored)
            for (int i = 0; i < dataFields_ && i < static_cast<int>(stored->size()); ++i)
                row->values[i] = (*stored)[i];
        row->status = RowStatus::Unchanged;
        row->original.reset();
    }
    if (inserting)
        rows_.push_back(std::move(newRow_));
}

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
        const Field& f = *fields_[i];
        if (f.isRequired() && !buffer_[i].isValid())
            throw EngineError(err::RequiredField,
                              QStringLiteral("Field '%1' must have a value").arg(f.label()));
    }
    try {
        storePost();
    } catch (const EngineError& e) {
        if (onPostError)
            onPostError(*this, e);
        throw;
    }
    Row* posted = rows_.back().get();
    if (state_ == DatasetState::Edit)
        posted = view_[cursor_];
    buffer_.clear();
    modified_ = false;
    state_ = DatasetState::Browse;
    sortRows(rows_);
    rebuildView(posted);
    bof_ = eof_ = false;
    announceState();
    notifyData(nullptr);
    if (afterPost)
        afterPost(*this);
}

void Dataset::remove()
{
    requireActive();
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    if (state_ == DatasetState::Edit)
        cancel();
    if (view_.empty())
        stateError(*this, "Cannot delete from an empty dataset");
    if (!isLive())
        stateError(*this, "Cannot modify a read-only dataset");
    if (beforeDelete)
        beforeDelete(*this);
    Row* row = view_[cursor_];
    if (caching_) {
        if (row->status != RowStatus::Inserted) {
            if (!row->original)
                row->original = std::make_unique<std::vector<QVariant>>(row->values);
        }
    } else {
        beginWrite();
        try {
            writeRow(row, nullptr);
            commitWrite();
        } catch (...) {
            rollbackWrite();
            throw;
        }
    }
    const int pos = cursor_;
    auto it =
        std::find_if(rows_.begin(), rows_.end(), [row](const auto& r) { return r.get() == row; });
    if (caching_ && row->status != RowStatus::Inserted)
        deleted_.push_back(std::move(*it));
    rows_.erase(it);
    view_.erase(view_.begin() + pos);
    renumberView(pos);
    invalidateLookups();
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
    if (!deleted_.empty())
        return true;
    return std::any_of(rows_.begin(), rows_.end(),
                       [](const auto& r) { return r->status != RowStatus::Unchanged; });
}

void Dataset::applyUpdates(ApplyOptions options)
{
    requireActive();
    if (!caching_)
        return;
    checkBrowseMode();
    std::vector<std::pair<quint64, std::vector<QVariant>>> stored;
    std::vector<quint64> applied;
    beginWrite();
    try {
        for (const auto& d : deleted_) {
            writeRow(d.get(), nullptr);
            applied.push_back(d->id);
        }
        for (const auto& r : rows_) {
            if (r->status == RowStatus::Unchanged)
                continue;
            auto back = writeRow(r->status == RowStatus::Inserted ? nullptr : r.get(), &r->values);
            if (back)
                stored.emplace_back(r->id, std::move(*back));
            applied.push_back(r->id);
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
        for (quint64 id : applied) {
            std::erase_if(deleted_, [id](const auto& d) { return d->id == id; });
            if (Row* r = rowById(id)) {
                r->status = RowStatus::Unchanged;
                r->original.reset();
            }
        }
        for (const auto& [id, values] : stored)
            if (Row* r = rowById(id))
                for (int i = 0; i < dataFields_ && i < static_cast<int>(values.size()); ++i)
                    r->values[i] = values[i];
        caching_ = restart || hasPendingUpdates();
        invalidateLookups();
        notifyData(nullptr);
    };
    if (!deferUntilCommit(finish))
        finish();
}

Row* Dataset::rowById(quint64 id) const
{
    for (const auto& r : rows_)
        if (r->id == id)
            return r.get();
    return nullptr;
}

void Dataset::cancelUpdates()
{
    requireActive();
    if (isEditing())
        cancel();
    std::erase_if(rows_, [](const auto& r) { return r->status == RowStatus::Inserted; });
    for (auto& r : rows_) {
        if (r->original) {
            r->values = *r->original;
            r->original.reset();
        }
        r->status = RowStatus::Unchanged;
    }
    for (auto& d : deleted_) {
        if (d->original) {
            d->values = *d->original;
            d->original.reset();
        }
        d->status = RowStatus::Unchanged;
        rows_.push_back(std::move(d));
    }
    deleted_.clear();
    sortRows(rows_);
    rebuildView();
    caching_ = false;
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

const TableDef* MemoryCatalog::definition(const QString& name) const
{
    const auto it = tables_.find(name.toLower());
    return it == tables_.end() ? nullptr : &it->second.def;
}

std::vector<std::vector<QVariant>>& MemoryCatalog::rows(const QString& name)
{
    const auto it = tables_.find(name.toLower());
    if (it == tables_.end())
        throw EngineError(err::TableNotFound,
                          QStringLiteral("Memory table %1 does not exist").arg(name));
    return it->second.rows;
}

} // namespace db
