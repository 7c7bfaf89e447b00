// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/ui/DatasetModel.h"

#include <QScopeGuard>

#include "platform/db/EngineError.h"

namespace ui {

namespace {

// Presents a dataset's rows to Qt views and keeps the view's picture of them in step with the
// dataset. Signals from the data source lead to a full rebuild or to a sync, which compares the
// remembered row count, current row and open state with the dataset and announces the smallest
// change it can name. Painting goes through data(), which reads values from the dataset on demand,
// so no cell values are stored here. Edits pass through flags() and setData(), which write only to
// the dataset's current row.
bool isNumeric(db::FieldType t)
{
    using db::FieldType;
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::AutoInc ||
           t == FieldType::Float || t == FieldType::Money;
}

// The field that an edit of `f` really writes: a look-up field writes its key.
db::Field* target(db::Field* f)
{
    // Only the first key field is the target: for a look-up over several keys, permission checks
    // and writes concern that one alone. The result may be null when the dataset lacks the key
    // field.
    if (f && f->kind() == db::FieldKind::Lookup && !f->lookup().keyFields.isEmpty())
        return f->dataset().findField(f->lookup().keyFields.first());
    return f;
}

} // namespace

DatasetModel::DatasetModel(QObject* parent)
    : QAbstractTableModel(parent)
{}

void DatasetModel::setDataSource(DataSource* source)
{
    // Links to the former source go first; otherwise its signals would still move this model, and
    // setting the same source twice would handle each signal twice.
    for (const auto& c : connections_)
        disconnect(c);
    connections_.clear();
    source_ = source;
    if (source_) {
        connections_ << connect(source_, &DataSource::datasetChanged, this, &DatasetModel::rebuild);
        connections_ << connect(source_, &DataSource::stateChanged, this,
                                [this] { syncRows(false); });
        connections_ << connect(source_, &DataSource::scrolled, this, [this] { syncRows(false); });
        connections_ << connect(source_, &DataSource::rowsAppended, this, [this](int, int last) {
            // Rows already counted by a sync are not announced again. With rows_ at 500 and last
            // at 999, rows 500 to 999 are inserted and rows_ becomes 1000.
            if (last < rows_ || !wasActive_)
                return;
            beginInsertRows({}, rows_, last);
            rows_ = last + 1;
            endInsertRows();
        });
        connections_ << connect(
            source_, &DataSource::dataChanged, this, [this](const db::Field* f) {
                if (!f) {
                    syncRows(true);
                    return;
                }
                // The whole current row is repainted, not just the cell of f, because calculated
                // and look-up cells beside it may depend on the changed field.
                if (current_ >= 0 && current_ < rows_ && !columns_.empty())
                    emit dataChanged(index(current_, 0),
                                     index(current_, static_cast<int>(columns_.size()) - 1));
            });
        // When QObject emits destroyed, the QPointer already reads as null, so rebuild() finds no
        // dataset and leaves the model without rows.
        connections_ << connect(source_, &QObject::destroyed, this, [this] {
            connections_.clear();
            rebuild();
        });
    }
    rebuild();
}

// Starts afresh after a change of dataset or of its open state. Columns are taken again only in
// automatic mode; a list given to setColumns() stays. Everything a view can ask for changes
// between beginResetModel() and endResetModel(), and the current row is announced only afterwards,
// when listeners can use it as an index.
void DatasetModel::rebuild()
{
    beginResetModel();
    db::Dataset* ds = dataset();
    wasActive_ = ds && ds->isActive();
    if (autoColumns_)
        takeAutoColumns();
    rows_ = wasActive_ ? ds->rowsReadSoFar() : 0;
    current_ = wasActive_ ? ds->currentRow() : -1;
    endResetModel();
    emit currentRowChanged(current_);
}

void DatasetModel::takeAutoColumns()
{
    columns_.clear();
    db::Dataset* ds = dataset();
    if (!ds)
        return;
    for (const auto& f : ds->fields())
        if (f->isVisible())
            columns_.push_back(GridColumn::of(f->name()));
}

void DatasetModel::syncRows(bool wholeSet)
{
    // A view that hears of removed rows may move the dataset, which tells this model again
    // while it is still telling the view: that news is taken once the first is told.
    if (syncing_) {
        resync_ = true;
        return;
    }
    syncing_ = true;
    // The guard clears the flag even when a sync throws; if it stayed set, later calls would only
    // ask for a repeat and never sync.
    const auto done = qScopeGuard([this] { syncing_ = false; });
    do {
        // Cleared before the sync, not after, so that news arriving during syncOnce() causes
        // another round.
        resync_ = false;
        syncOnce(wholeSet);
    } while (resync_);
}

// Brings the view from the remembered rows_ and current_ to the dataset's present state. Those two
// must still hold the old values while the cases are told apart, since the difference decides
// between inserting, removing, resetting and repainting.
void DatasetModel::syncOnce(bool wholeSet)
{
    db::Dataset* ds = dataset();
    const bool active = ds && ds->isActive();
    if (active != wasActive_) {
        rebuild();
        return;
    }
    const int count = active ? ds->rowsReadSoFar() : 0;
    const int cur = active ? ds->currentRow() : -1;
    const int lastColumn = static_cast<int>(columns_.size()) - 1;
    // One more row in Insert state means that the new row is the current one. With 5 rows and a
    // new row at 2, count is 6 and row 2 is announced as inserted.
    if (count == rows_ + 1 && ds->state() == db::DatasetState::Insert && cur >= 0) {
        beginInsertRows({}, cur, cur);
        rows_ = count;
        endInsertRows();
    } else if (count == rows_ - 1 && current_ >= 0 && current_ < rows_) {
        // The row that was current went: deleted, or a new row cancelled. After a refresh or
        // a filter another row may have gone, so every row is shown again as well.
        beginRemoveRows({}, current_, current_);
        // The remembered current_ is used for the removal because cur already names the row that
        // took over. With 10 rows and row 4 gone, rows_ becomes 9 and, for a whole-set change,
        // rows 0 to 8 are repainted.
        rows_ = count;
        endRemoveRows();
        if (wholeSet && rows_ > 0 && lastColumn >= 0)
            emit dataChanged(index(0, 0), index(rows_ - 1, lastColumn));
    } else if (count != rows_) {
        // The counts do not tell which rows came or went, say from 10 to 7, so the view must
        // forget its indexes and ask again.
        beginResetModel();
        rows_ = count;
        endResetModel();
    } else if (wholeSet && rows_ > 0 && !columns_.empty()) {
        emit dataChanged(index(0, 0), index(rows_ - 1, static_cast<int>(columns_.size()) - 1));
    } else if (cur >= 0 && cur < rows_ && !columns_.empty()) {
        // Editing shows the buffer of the current row; a cancel shows the stored row again.
        emit dataChanged(index(cur, 0), index(cur, static_cast<int>(columns_.size()) - 1));
    }
    current_ = cur;
    // Sent after the row changes, so that a listener selecting cur finds a row the view already
    // knows.
    emit currentRowChanged(cur);
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    const db::Dataset* ds = dataset();
    return !parent.isValid() && ds && ds->isActive() && !ds->allRowsRead();
}

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    // The rows come through rowsAppended.
    if (db::Dataset* ds = dataset(); ds && !parent.isValid())
        ds->readMore(500);
}

void DatasetModel::setColumns(std::vector<GridColumn> columns)
{
    beginResetModel();
    // An empty list switches to automatic columns, which rebuild() then renews; any other list
    // stays until the next call.
    autoColumns_ = columns.empty();
    columns_ = std::move(columns);
    if (autoColumns_)
        takeAutoColumns();
    endResetModel();
}

GridColumn* DatasetModel::column(const QString& fieldName)
{
    const int c = columnOf(fieldName);
    // The pointer leads into columns_, so it must not be kept past setColumns() or, with automatic
    // columns, a rebuild().
    return c < 0 ? nullptr : &columns_[c];
}

int DatasetModel::columnOf(const QString& fieldName) const
{
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void DatasetModel::setColumnTitle(int column, const QString& title)
{
    if (column < 0 || column >= static_cast<int>(columns_.size()))
        return;
    columns_[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

db::Field* DatasetModel::field(int column) const
{
    db::Dataset* ds = dataset();
    if (!ds || !ds->isActive() || column < 0 || column >= static_cast<int>(columns_.size()))
        return nullptr;
    // Looked up by name on each call, so no field pointer outlives a closed or replaced dataset.
    return ds->findField(columns_[column].fieldName);
}

CellEditor DatasetModel::editorOf(int column) const
{
    const GridColumn& c = columns_.at(column);
    // An explicit editor wins without a look at the field, so it holds while the dataset is closed
    // too. A column out of range throws here.
    if (c.editor != CellEditor::Auto)
        return c.editor;
    const db::Field* f = field(column);
    if (!f)
        return CellEditor::Text;
    if (f->kind() == db::FieldKind::Lookup)
        return CellEditor::LookupList;
    if (f->type() == db::FieldType::Boolean)
        return CellEditor::CheckBox;
    if (f->type() == db::FieldType::Date)
        return CellEditor::Date;
    return CellEditor::Text;
}

void DatasetModel::setReadOnly(bool on)
{
    readOnly_ = on;
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DatasetModel::lookupText(const GridColumn& c, const QVariant& key) const
{
    // Without a usable look-up, the key itself comes back, which cellData() takes as a sign to
    // format it as an ordinary value.
    if (!c.lookupDataset || !c.lookupDataset->isActive() || c.lookupListFields.isEmpty() ||
        !key.isValid())
        return key;
    try {
        const QString keyField = c.lookupKeyField.isEmpty() ? c.fieldName : c.lookupKeyField;
        return c.lookupDataset->lookupValue({keyField}, {key}, c.lookupListFields.first());
    } catch (const std::exception&) {
        return key;
    }
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    // A calculated field's handler may fail; the cell says so rather than breaking the paint.
    try {
        return cellData(index, role);
    } catch (const std::exception& e) {
        if (role == Qt::DisplayRole)
            return QStringLiteral("#Error");
        if (role == Qt::ToolTipRole) {
            const auto* engine = dynamic_cast<const db::EngineError*>(&e);
            return engine ? engine->message() : QString::fromUtf8(e.what());
        }
        return {};
    }
}

QVariant DatasetModel::cellData(const QModelIndex& index, int role) const
{
    db::Field* f = field(index.column());
    // A non-null field implies an open dataset and a valid column, so ds, source_ and columns_
    // need no further checks below.
    if (!f || index.row() >= rows_)
        return {};
    const GridColumn& c = columns_[index.column()];
    db::Dataset* ds = dataset();
    switch (role) {
    case Qt::DisplayRole: {
        if (editorOf(index.column()) == CellEditor::CheckBox)
            return {};
        const QVariant v = ds->valueAt(index.row(), *f);
        if (c.lookupDataset) {
            const QVariant shown = lookupText(c, v);
            // The types are compared as well because QVariant can call an int 5 and a double 5
            // equal. Only a result identical to the key falls through to the formatter.
            if (shown.metaType() != v.metaType() || shown != v)
                return shown.toString();
        }
        return source_->formatter().displayText(*f, v);
    }
    case Qt::EditRole:
        return ds->valueAt(index.row(), *f);
    case Qt::CheckStateRole:
        if (editorOf(index.column()) != CellEditor::CheckBox)
            return {};
        return ds->valueAt(index.row(), *f).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
        // Only a cell whose value cannot be worked out has a tip: the reason.
        ds->valueAt(index.row(), *f);
        return {};
    case Qt::BackgroundRole:
        if (c.shaded)
            return shade_;
        return {};
    case Qt::TextAlignmentRole:
        // A look-up column shows text in place of its numeric key, so it is aligned left like
        // text.
        if (isNumeric(f->type()) && !c.lookupDataset)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(columns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& c = columns_[section];
    // The title set for the column comes first, then the field's label, and the bare field name
    // when the dataset is closed or lacks the field.
    if (!c.title.isEmpty())
        return c.title;
    if (const db::Field* f = field(section))
        return f->label();
    return c.fieldName;
}

// Decides whether a cell can be edited. The checks concern the field that would really be written,
// so a look-up cell follows the rules of its key field. The test for a null field must stay ahead
// of the others, as it also covers an invalid column and a missing source.
Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    db::Field* f = target(field(index.column()));
    if (readOnly_ || !f || columns_[index.column()].readOnly || f->isReadOnly() ||
        f->kind() != db::FieldKind::Data || source_->isFieldReadOnly(f->name()) ||
        !source_->canModify())
        return fl;
    // Memos, blobs and pictures are edited in their own controls, not in a one-line cell.
    const bool bulky = f->type() == db::FieldType::Memo || f->type() == db::FieldType::Blob ||
                       f->type() == db::FieldType::Graphic;
    // A column that names its editor explicitly gets past this limit.
    if (bulky && columns_[index.column()].editor == CellEditor::Auto)
        return fl;
    if (editorOf(index.column()) == CellEditor::CheckBox)
        return fl | Qt::ItemIsUserCheckable;
    return fl | Qt::ItemIsEditable;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    db::Dataset* ds = dataset();
    db::Field* f = target(field(index.column()));
    // The field writes to the dataset's current row, so an index of another row would change the
    // wrong record.
    if (!f || !ds || index.row() != ds->currentRow() ||
        !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole)
        return false;
    if (!source_->edit())
        return false;
    // A refused value is told by the column's title, which the user sees, not by the column's
    // name in the database.
    if (const QString& title = columns_[index.column()].title;
        !title.isEmpty() && f->label() == f->name())
        f->setLabel(QString(title).remove(QLatin1Char('&')));
    // Parsing and assignment both run inside run(), so bad text and a value refused by the field
    // are reported alike and give false.
    return source_->run([&] {
        QVariant v = value;
        // Only Checked counts as true; a partially checked state is stored as false.
        if (role == Qt::CheckStateRole)
            v = value.toInt() == Qt::Checked;
        else if (v.metaType().id() == QMetaType::QString && !db::isTextType(f->type()) &&
                 f->type() != db::FieldType::Memo)
            v = source_->formatter().parse(*f, v.toString());
        // An emptied number or date cell arrives here as an invalid QVariant, while text and memo
        // fields receive the string as typed.
        f->setValue(v);
    });
}

} // namespace ui
