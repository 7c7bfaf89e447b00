// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/ui/DataGrid.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "platform/settings/IniFile.h"
#include "platform/ui/BoundControls.h"

namespace ui {

namespace {

// Shows a dataset as a table with in-place editors and keeps the current row and the dataset's
// cursor in step. A move in the view passes through the selection model, which commits the open
// editor and moves the dataset first; a move of the dataset comes back through followDataset, with
// following_ set so that it is not sent out again. The delegate builds the editors and remembers
// whether the last write failed, which commitEditor reports. Widths and visibility live in the
// model's columns and reach the view after each model reset, with sizing_ marking the grid's own
// resizes.
bool isWholeNumber(db::FieldType t)
{
    return t == db::FieldType::SmallInt || t == db::FieldType::Integer ||
           t == db::FieldType::AutoInc;
}

} // namespace

// Keeps the grid's current row and the dataset's cursor one: a move of the grid first moves
// the dataset (which posts or cancels the row left); when the dataset refuses, the grid stays.
// The selection is always the current row.
class DataGrid::SelectionModel : public QItemSelectionModel {
public:
    SelectionModel(DataGrid* grid, QAbstractItemModel* model)
        : QItemSelectionModel(model, grid)
        , grid_(grid)
    {}

    // Moves within the dataset's current row, and those made by followDataset, go straight to the
    // base class. Any other row is a request to the dataset, which may refuse it.
    void setCurrentIndex(const QModelIndex& index,
                         QItemSelectionModel::SelectionFlags command) override
    {
        db::Dataset* ds = grid_->model_->dataset();
        if (grid_->following_ || !index.isValid() || !ds || !ds->isActive() ||
            index.row() == ds->currentRow()) {
            QItemSelectionModel::setCurrentIndex(index, command);
            return;
        }
        // The column is taken before the move, since a reset of the model during it would leave
        // the index stale.
        const int column = index.column();
        if (!grid_->moveDatasetTo(index.row()))
            return;
        // The target is built from the dataset's row, not from the row asked for, because leaving
        // a row can renumber the others. If a dropped new row stood at 3, the record asked for at
        // 5 is now at 4.
        const QModelIndex target = model()->index(ds->currentRow(), column);
        QItemSelectionModel::setCurrentIndex(target, command);
    }

    // Replaces whatever the view wants to select with the dataset's current row, so dragging or
    // clicking elsewhere cannot select a row the dataset did not move to. Commands that only clear
    // or deselect pass through unchanged, as do calls made while the dataset has no row the model
    // shows.
    void select(const QItemSelection& selection,
                QItemSelectionModel::SelectionFlags command) override
    {
        db::Dataset* ds = grid_->model_->dataset();
        if (!ds || !ds->isActive() || ds->currentRow() < 0 ||
            ds->currentRow() >= model()->rowCount() || !(command & (Select | Toggle))) {
            QItemSelectionModel::select(selection, command);
            return;
        }
        const int row = ds->currentRow();
        const int last = model()->columnCount() - 1;
        // With no columns, last is -1; std::max keeps the column asked for at 0 or above.
        if (grid_->selectionBehavior() == QAbstractItemView::SelectRows || last < 0) {
            QItemSelectionModel::select(
                QItemSelection(model()->index(row, 0), model()->index(row, std::max(last, 0))),
                ClearAndSelect);
        } else {
            // For single cells only the column comes from the request; the row is still the
            // dataset's. Without a usable index the first column is taken.
            const QModelIndex c =
                selection.isEmpty() ? currentIndex() : selection.indexes().value(0);
            const QModelIndex cell = model()->index(row, c.isValid() ? c.column() : 0);
            QItemSelectionModel::select(QItemSelection(cell, cell), ClearAndSelect);
        }
    }
    using QItemSelectionModel::select;

private:
    DataGrid* grid_;
};

// Creates, fills and reads the cell editors. It tracks the open editor so that the grid can commit
// it at any moment, not only when the view closes it.
class DataGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(DataGrid* grid)
        : QStyledItemDelegate(grid)
        , grid_(grid)
    {}

    QWidget* openEditor() const { return editor_; }
    // Tells about the latest setModelData call only, so it must be read right after a commit.
    bool lastCommitFailed() const { return failed_; }

    // Picks the editor from the column's CellEditor kind. A null result means that the cell opens
    // no editor, as for check boxes and for columns without a field.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        DatasetModel* model = grid_->model_;
        const db::Field* field = model->field(index.column());
        if (!field)
            return nullptr;
        const GridColumn& column = model->columns()[index.column()];
        QWidget* editor = nullptr;
        switch (model->editorOf(index.column())) {
        case CellEditor::CheckBox:
            return nullptr;
        case CellEditor::PickList: {
            auto* combo = new QComboBox(parent);
            // Only a free-text column accepts a value that is not in its list.
            combo->setEditable(column.freeText);
            combo->addItems(column.pickList);
            editor = combo;
            break;
        }
        case CellEditor::LookupList: {
            editor = lookupEditor(parent, *field, column);
            break;
        }
        case CellEditor::SpinBox: {
            auto* spin = new QDoubleSpinBox(parent);
            spin->setRange(column.minimum, column.maximum);
            // Whole-number fields get no decimals, so a fraction cannot be typed into them.
            spin->setDecimals(isWholeNumber(field->type()) ? 0 : 4);
            editor = spin;
            break;
        }
        case CellEditor::Date: {
            // A date typed whole is read as in the bound date boxes.
            auto* date = new DateEdit(parent);
            date->setPrompt(&model->dataSource()->prompt());
            date->setCalendarPopup(true);
            date->setDisplayFormat(
                Formatter::qtDateFormat(model->dataSource()->formatter().settings().dateFormat));
            // The lowest date stands for "no date".
            date->setMinimumDate(QDate(1752, 9, 14));
            // Qt shows the special text whenever the box stands at its minimum, so an empty date
            // appears blank. setEditorData and setModelData rely on the same minimum.
            date->setSpecialValueText(QStringLiteral(" "));
            editor = date;
            break;
        }
        default: {
            auto* line = new QLineEdit(parent);
            // A size of 0 sets no limit here; the line edit keeps its default length.
            if (db::isTextType(field->type()) && field->size() > 0)
                line->setMaxLength(field->size());
            // The guarded pointer lets the notice do nothing if the data source is gone while the
            // editor still exists.
            NoticeCutText(line, [source = QPointer<DataSource>(model->dataSource())](int limit) {
                if (source)
                    source->prompt().warning(CutTextMessage(limit));
            });
            editor = line;
            break;
        }
        }
        Q_UNUSED(option);
        editor_ = editor;
        return editor;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        // Clears the pointer only for the editor it names, so the late end of an older editor does
        // not lose track of a newer one.
        if (editor == editor_)
            editor_ = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    // Loads the raw value of the cell, not its display text. The combo box test comes first and
    // splits into look-up lists, matched by key, and pick lists, matched by text.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        DatasetModel* model = grid_->model_;
        const db::Field* field = model->field(index.column());
        if (!field)
            return;
        const QVariant value = model->data(index, Qt::EditRole);
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // The property is set only by lookupEditor on a combo box that has a list; it holds
            // the column of the key.
            if (combo->property("lookupKeyColumn").isValid()) {
                const int keyColumn = combo->property("lookupKeyColumn").toInt();
                auto* list = combo->model();
                // A look-up field shows its result; the list is matched on the key it reads.
                QVariant key = value;
                if (field->kind() == db::FieldKind::Lookup && !field->lookup().keyFields.isEmpty())
                    if (const db::Field* k =
                            field->dataset().findField(field->lookup().keyFields.first()))
                        key = k->value();
                // Cleared first so that a key missing from the list shows no choice instead of the
                // list's first row.
                combo->setCurrentIndex(-1);
                for (int r = 0; r < list->rowCount(); ++r)
                    if (key.isValid() && list->index(r, keyColumn).data(Qt::EditRole) == key) {
                        combo->setCurrentIndex(r);
                        break;
                    }
            } else {
                const QString text = model->dataSource()->formatter().editText(*field, value);
                // MatchFixedString ignores case, so a stored "open" selects the entry "Open". Text
                // not in the list is shown only if the box can be edited.
                const int at = combo->findText(text, Qt::MatchFixedString);
                if (at >= 0)
                    combo->setCurrentIndex(at);
                else if (combo->isEditable())
                    combo->setEditText(text);
            }
        } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
            // A null or invalid date becomes the minimum, which the box shows as blank.
            date->setDate(value.toDate().isValid() ? value.toDate() : date->minimumDate());
        } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) {
            spin->setValue(value.toDouble());
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(model->dataSource()->formatter().editText(*field, value));
        }
    }

    // Reads the editor back and writes only a changed value. The outcome goes to failed_, since
    // the delegate interface returns nothing here.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        QVariant value;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            if (combo->property("lookupKeyColumn").isValid()) {
                const int row = combo->currentIndex();
                // No choice in the list writes a null value; otherwise the key column's value is
                // written, not the text shown.
                value = row < 0 ? QVariant()
                                : combo->model()
                                      ->index(row, combo->property("lookupKeyColumn").toInt())
                                      .data(Qt::EditRole);
            } else {
                value = combo->currentText();
            }
        } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
            // Typed text has to be completed before date() is read below, or the box could still
            // give the earlier date.
            if (auto* typed = qobject_cast<DateEdit*>(date))
                typed->finishTyping();
            value = date->date() == date->minimumDate() ? QVariant() : QVariant(date->date());
        } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) {
            value = spin->value();
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            value = line->text();
        }
        // Nothing changed: leave the row as it is (no edit started).
        if (model->data(index, Qt::EditRole) == value &&
            value.metaType().id() != QMetaType::QString) {
            failed_ = false;
            return;
        }
        // Text from an editor is in the formatter's form, so it is compared with the edit text of
        // the stored value and not with the raw value, which may be of another type.
        if (value.metaType().id() == QMetaType::QString) {
            const DatasetModel* m = grid_->model_;
            const db::Field* field = m->field(index.column());
            if (field && value.toString() == m->dataSource()->formatter().editText(
                                                 *field, model->data(index, Qt::EditRole))) {
                failed_ = false;
                return;
            }
        }
        failed_ = !model->setData(index, value, Qt::EditRole);
    }

private:
    // Builds a combo box over a second dataset. A dataset set on the column wins; otherwise a
    // look-up field supplies its own dataset, key and result field. Without either the box stays
    // empty and lacks the key property, so it is handled as plain text.
    QWidget* lookupEditor(QWidget* parent, const db::Field& field, const GridColumn& column) const
    {
        db::Dataset* list = column.lookupDataset;
        QString key = column.lookupKeyField;
        QStringList shown = column.lookupListFields;
        if (!list && field.kind() == db::FieldKind::Lookup) {
            list = field.lookup().dataset;
            key = field.lookup().lookupKeyFields.value(0);
            shown = {field.lookup().resultField};
        }
        auto* combo = new QComboBox(parent);
        if (!list)
            return combo;
        // The source, model and view are all children of the combo box and go away with the
        // editor.
        auto* source = new DataSource(combo);
        // The list shows its values as the grid does and reports to the same prompt.
        source->setFormatter(&grid_->model_->dataSource()->formatter());
        source->setPrompt(&grid_->model_->dataSource()->prompt());
        source->setDataset(list);
        auto* listModel = new DatasetModel(combo);
        std::vector<GridColumn> cols;
        for (const QString& f : shown)
            cols.push_back(GridColumn::of(f));
        // The key always comes last, after the fields shown. With one shown field it is column 1,
        // hidden, and lookupKeyColumn is 1; with none it is column 0 and stays visible, as there
        // is nothing else to show.
        cols.push_back(GridColumn::of(key));
        listModel->setColumns(std::move(cols));
        listModel->setDataSource(source);
        listModel->setReadOnly(true);
        auto* view = new QTableView(combo);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->verticalHeader()->hide();
        view->horizontalHeader()->setStretchLastSection(true);
        combo->setView(view);
        combo->setModel(listModel);
        // Done after setModel, because the header has no sections to hide before the view has the
        // model.
        view->setColumnHidden(static_cast<int>(shown.size()), shown.size() > 0);
        combo->setModelColumn(0);
        combo->setProperty("lookupKeyColumn", static_cast<int>(shown.size()));
        return combo;
    }

    DataGrid* grid_;
    // Mutable, like failed_, because Qt declares the delegate's editor methods const.
    mutable QWidget* editor_ = nullptr;
    mutable bool failed_ = false;
};

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent)
    , model_(new DatasetModel(this))
    , delegate_(new Delegate(this))
{
    setModel(model_);
    selection_ = new SelectionModel(this, model_);
    // setModel has already made a default selection model. The view does not delete it when
    // another is set, so it is deleted here, after the exchange.
    QItemSelectionModel* old = selectionModel();
    setSelectionModel(selection_);
    delete old;
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setWordWrap(true);
    setTabKeyNavigation(true);
    // Sections stay in model order, so the last visible column of the model is also the last on
    // screen, as stretchedColumn assumes.
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // Sets the edit triggers and the model's flag to match the initial state of readOnly_.
    setReadOnly(false);
    connect(model_, &DatasetModel::currentRowChanged, this, &DataGrid::followDataset);
    // A reset drops the view's current index. Columns are applied first because followDataset
    // skips hidden ones when it chooses the cell to make current.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        if (db::Dataset* ds = model_->dataset())
            followDataset(ds->isActive() ? ds->currentRow() : -1);
    });
    // A width the user gives a column is kept when the rows are read again.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int width) {
                const auto& cols = model_->columns();
                // Resizes made by the grid itself are not the user's choice, and the stretched
                // column's width is only the room left; storing either would turn an automatic
                // width into a fixed one.
                if (sizing_ || section < 0 || section >= static_cast<int>(cols.size()) ||
                    section == stretchedColumn())
                    return;
                if (GridColumn* c = model_->column(cols[section].fieldName))
                    c->width = width;
            });
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataSource(DataSource* source)
{
    // The previous source must no longer commit this grid's editor. On the first call the
    // connection is empty and nothing happens.
    disconnect(updateRecord_);
    model_->setDataSource(source);
    // A save or a post takes what is typed in an open cell editor.
    if (source)
        updateRecord_ = connect(source, &DataSource::updateRecord, this, [this] {
            if (delegate_->openEditor())
                commitEditor();
        });
}

// Keeps three things in line: the grid's own flag, which the key handling tests, the model's flag,
// and the triggers that open editors. AnyKeyPressed lets typing start an edit.
void DataGrid::setReadOnly(bool on)
{
    readOnly_ = on;
    model_->setReadOnly(on);
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

void DataGrid::setRowSelect(bool on)
{
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void DataGrid::setColumnResizing(bool on)
{
    horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void DataGrid::setColumns(std::vector<GridColumn> columns)
{
    model_->setColumns(std::move(columns));
}

void DataGrid::setColumnFields(const QStringList& fieldNames)
{
    std::vector<GridColumn> cols;
    for (const QString& n : fieldNames)
        cols.push_back(GridColumn::of(n));
    setColumns(std::move(cols));
}

// Brings the view in line with the model's columns, called after each model reset. A width above 0
// is fixed; the others are measured by sizeColumns.
void DataGrid::applyColumns()
{
    const auto& cols = model_->columns();
    sizing_ = true;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const int c = static_cast<int>(i);
        setColumnHidden(c, !cols[i].visible);
        if (cols[i].width > 0)
            QTableView::setColumnWidth(c, cols[i].width);
    }
    // Cleared before sizeColumns, which sets and clears the flag itself; the flag does not count
    // nested use.
    sizing_ = false;
    sizeColumns();
}

QSize DataGrid::sizeHint() const
{
    const QSize base = QTableView::sizeHint();
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width() +
                (verticalHeader()->isVisible() ? verticalHeader()->sizeHint().width() : 0);
    const int stretched = stretchedColumn();
    for (int c = 0; c < model_->columnCount(); ++c)
        if (!isColumnHidden(c))
            width += c == stretched
                         ? std::max(horizontalHeader()->sectionSizeHint(c), sizeHintForColumn(c))
                         : columnWidth(c);
    return {std::max(base.width(), width), base.height()};
}

// The last visible column, or -1 when all are hidden or there are none.
int DataGrid::stretchedColumn() const
{
    for (int c = model_->columnCount() - 1; c >= 0; --c)
        if (!isColumnHidden(c))
            return c;
    return -1;
}

void DataGrid::sizeColumns()
{
    const auto& cols = model_->columns();
    // Content wider than this wraps or is cut; a long memo must not push the others away.
    const int widest = std::max(120, fontMetrics().averageCharWidth() * 40);
    sizing_ = true;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const int c = static_cast<int>(i);
        if (cols[i].width > 0 || !cols[i].visible)
            continue;
        const int title = horizontalHeader()->sectionSizeHint(c);
        const int content = sizeHintForColumn(c);
        // With an average character width of 7 the limit is 280: a title of 60 and content of 900
        // give 280, while a title of 25 and content of 30 give 40.
        QTableView::setColumnWidth(c, std::clamp(std::max(title, content), 40, widest));
    }
    sizing_ = false;
}

void DataGrid::setColumnTitle(const QString& fieldName, const QString& title)
{
    model_->setColumnTitle(model_->columnOf(fieldName), title);
}

// Stores the choice in the column as well, so that the next applyColumns keeps it. Unknown field
// names are ignored.
void DataGrid::setColumnVisible(const QString& fieldName, bool visible)
{
    if (GridColumn* c = model_->column(fieldName)) {
        c->visible = visible;
        // Hiding or showing a section can make the header report a resize, which must not be
        // stored as a width from the user.
        sizing_ = true;
        setColumnHidden(model_->columnOf(fieldName), !visible);
        sizing_ = false;
    }
}

bool DataGrid::isColumnVisible(const QString& fieldName) const
{
    const int c = model_->columnOf(fieldName);
    return c >= 0 && !isColumnHidden(c);
}

void DataGrid::setFieldWidth(const QString& fieldName, int width)
{
    if (GridColumn* c = model_->column(fieldName)) {
        // Kept in the column too, so the width is put back after a reset and sizeColumns leaves
        // the column alone.
        c->width = width;
        QTableView::setColumnWidth(model_->columnOf(fieldName), width);
    }
}

int DataGrid::fieldWidth(const QString& fieldName) const
{
    const int c = model_->columnOf(fieldName);
    return c < 0 ? 0 : columnWidth(c);
}

void DataGrid::setColumnReadOnly(const QString& fieldName, bool readOnly, bool shaded)
{
    if (GridColumn* c = model_->column(fieldName)) {
        c->readOnly = readOnly;
        c->shaded = shaded;
        const int col = model_->columnOf(fieldName);
        // Tells the view to redraw the whole column. Without rows there is no valid index range to
        // report.
        if (model_->rowCount() > 0)
            emit model_->dataChanged(model_->index(0, col),
                                     model_->index(model_->rowCount() - 1, col));
    }
}

// Writes one entry per field as position, width and visibility: "2,150,1" is the third column, 150
// wide and shown.
void DataGrid::saveLayout(settings::IniFile& file, const QString& section) const
{
    // Erased first so that fields no longer among the columns leave no old entries behind.
    file.eraseSection(section);
    const auto& cols = model_->columns();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const int c = static_cast<int>(i);
        // The last column's width is the room left over, not a width of its own.
        const int width =
            isColumnHidden(c) || c == stretchedColumn() ? cols[i].width : columnWidth(c);
        file.writeString(
            section, cols[i].fieldName,
            QStringLiteral("%1,%2,%3").arg(c).arg(width).arg(isColumnHidden(c) ? 0 : 1));
    }
}

// Merges the saved entries into copies of the present columns, sorts them and sets them as a
// whole. Saved names that match no present column are not looked at.
bool DataGrid::restoreLayout(const settings::IniFile& file, const QString& section)
{
    if (!file.sectionExists(section))
        return false;
    struct Placed {
        GridColumn column;
        int position;
        int order;
    };
    std::vector<Placed> placed;
    const auto& cols = model_->columns();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        GridColumn c = cols[i];
        // What the view shows now decides the visibility of a field that has no saved entry.
        if (isColumnHidden(static_cast<int>(i)) == c.visible)
            c.visible = !isColumnHidden(static_cast<int>(i));
        // A missing entry reads as an empty string and splits into one part, so it fails the test
        // for three parts and goes to the end.
        const QStringList parts =
            file.readString(section, c.fieldName, QString()).split(QLatin1Char(','));
        bool okPos = false, okWidth = false;
        const int position = parts.value(0).toInt(&okPos);
        const int width = parts.value(1).toInt(&okWidth);
        if (parts.size() == 3 && okPos && okWidth && position >= 0) {
            // A negative width becomes 0, which means automatic; 9000 becomes 4000.
            c.width = std::clamp(width, 0, 4000);
            c.visible = parts[2].trimmed() != QLatin1String("0");
            placed.push_back({c, position, static_cast<int>(i)});
        } else {
            // A field the layout does not know yet: after the saved ones.
            placed.push_back({c, INT_MAX, static_cast<int>(i)});
        }
    }
    // Equal positions keep their present order. With A, B and C shown, B saved at 0, A at 1 and C
    // not saved, the result is B, A, C.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.position != b.position ? a.position < b.position : a.order < b.order;
    });
    std::vector<GridColumn> ordered;
    for (auto& p : placed)
        ordered.push_back(std::move(p.column));
    setColumns(std::move(ordered));
    return true;
}

// With no editor open there is nothing to refuse, so the result is true. Callers run this before
// they leave or add a row, so that typed text goes to the row it was typed in.
bool DataGrid::commitEditor()
{
    QWidget* editor = delegate_->openEditor();
    if (!editor)
        return true;
    commitData(editor);
    // commitData has run the delegate's setModelData by now, so the flag belongs to this editor.
    const bool ok = !delegate_->lastCommitFailed();
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return ok;
}

bool DataGrid::moveDatasetTo(int row)
{
    db::Dataset* ds = model_->dataset();
    DataSource* source = dataSource();
    if (!ds || !source)
        return false;
    if (!commitEditor())
        return false;
    // Row numbers can shift when the old row is posted or cancelled, so the target is remembered
    // by bookmark beforehand.
    const db::Bookmark target = ds->bookmarkAt(row);
    return source->run([&] {
        // An exception here skips the move; run reports it and returns false, and the selection
        // model then leaves the current cell alone.
        ds->checkBrowseMode();
        if (ds->bookmarkValid(target))
            ds->gotoBookmark(target);
    });
}

// Carries a move of the dataset into the view. A row of -1, or one the model does not have, leaves
// the view as it is but can still be announced.
void DataGrid::followDataset(int row)
{
    const QModelIndex now = currentIndex();
    if (row >= 0 && row < model_->rowCount() && now.row() != row) {
        // Makes the selection model accept the index without asking the dataset to move again.
        following_ = true;
        int column = now.isValid() ? now.column() : 0;
        // Starts at the present column and goes right past hidden ones: from column 0 with 0 and 1
        // hidden it ends at 2. It stops at the last column in any case.
        while (column < model_->columnCount() - 1 && isColumnHidden(column))
            ++column;
        selectionModel()->setCurrentIndex(model_->index(row, column),
                                          QItemSelectionModel::ClearAndSelect |
                                              (selectionBehavior() == SelectRows
                                                   ? QItemSelectionModel::Rows
                                                   : QItemSelectionModel::NoUpdate));
        following_ = false;
    }
    // Sent only when the row number differs from the last one sent, and after the view has moved,
    // so a receiver sees the new current cell.
    if (row != lastRow_) {
        lastRow_ = row;
        emit rowChanged(row);
    }
}

bool DataGrid::event(QEvent* event)
{
    // Ctrl+Delete deletes a row of an editable grid before the window's Delete command sees it.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const db::Dataset* ds = model_->dataset();
        if (key->key() == Qt::Key_Delete &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && !readOnly_ && ds &&
            ds->isActive() && ds->isLive() && !ds->isEmpty()) {
            // An accepted ShortcutOverride makes Qt deliver the key as a normal press, which
            // keyPressEvent then handles.
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

// Handles the row commands before the view sees the key. Each dataset call goes through run, so a
// failure is shown to the user and does not escape from the event handler.
void DataGrid::keyPressEvent(QKeyEvent* event)
{
    db::Dataset* ds = model_->dataset();
    DataSource* source = dataSource();
    const bool usable = ds && source && ds->isActive();
    // With automatic editing off, keys add rows only while the dataset is already being edited.
    const bool canInsert = usable && !readOnly_ && keyboardInsert_ && ds->isLive() &&
                           (source->autoEdit() || ds->isEditing());
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    // Ctrl+Tab belongs to the pages around the grid, not to its cells.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        (mods & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    if (usable && event->key() == Qt::Key_Down && mods == Qt::NoModifier && canInsert &&
        ds->currentRow() == ds->recordCount() - 1) {
        // Down on the last row appends, unless that row is a new one nobody typed into.
        if (!(ds->state() == db::DatasetState::Insert && !ds->isModified()) && commitEditor())
            source->run([ds] { ds->append(); });
        return;
    }
    if (usable && event->key() == Qt::Key_Insert && mods == Qt::NoModifier && canInsert) {
        // A refused value stops the insert, so the user stays on the row that holds it.
        if (commitEditor())
            source->run([ds] { ds->insert(); });
        return;
    }
    if (usable && event->key() == Qt::Key_Delete && mods == Qt::ControlModifier && !readOnly_ &&
        ds->isLive() && !ds->isEmpty()) {
        // The question is asked only while confirmDelete_ is on; otherwise the row goes at once.
        if (!confirmDelete_ || source->prompt().confirm(QStringLiteral("Delete record?")))
            source->run([ds] { ds->remove(); });
        return;
    }
    // Escape cancels the row's changes only when no cell editor is open; with one open the key is
    // left to the base class.
    if (usable && event->key() == Qt::Key_Escape && ds->isEditing() && !delegate_->openEditor()) {
        source->run([ds] { ds->cancel(); });
        return;
    }
    // A read-only grid turns Enter and plain Delete into signals and changes no data itself.
    if (usable && readOnly_ && mods == Qt::NoModifier &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit enterPressed();
        return;
    }
    if (usable && readOnly_ && mods == Qt::NoModifier && event->key() == Qt::Key_Delete &&
        !ds->isEmpty()) {
        emit deleteRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Drops an untouched new row when the focus really leaves. A popup, a child widget with the focus
// or an open cell editor still counts as being in the grid.
void DataGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    db::Dataset* ds = model_->dataset();
    if (!cancelOnExit_ || !ds || ds->state() != db::DatasetState::Insert || ds->isModified() ||
        event->reason() == Qt::PopupFocusReason)
        return;
    QWidget* next = QApplication::focusWidget();
    if (next && isAncestorOf(next))
        return;
    if (delegate_->openEditor())
        return;
    dataSource()->run([ds] { ds->cancel(); });
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    // A grid without a current cell, such as an empty one, sends nothing.
    if (currentIndex().isValid())
        emit recordDoubleClicked();
}

} // namespace ui
