// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A table model over the visible rows of a data source's dataset, for grids and look-up lists:
// one column per chosen field, text through the formatter, edits written to the fields.
#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QStringList>

#include "platform/ui/DataSource.h"

namespace ui {

// The in-place editor of a grid column. Auto: check box for Boolean fields, date editor for
// dates, look-up list for look-up fields, text otherwise.
enum class CellEditor { Auto, Text, PickList, LookupList, CheckBox, SpinBox, Date };

struct GridColumn {
    static GridColumn of(const QString& fieldName)
    {
        GridColumn c;
        c.fieldName = fieldName;
        return c;
    }

    QString fieldName;
    QString title; // empty: the field's label
    int width = 0; // pixels; 0: the grid decides
    bool visible = true;
    bool readOnly = false;
    bool shaded = false; // a tinted background, for columns the program works out
    CellEditor editor = CellEditor::Auto;
    // PickList: the values offered; freeText lets the user type others.
    QStringList pickList;
    bool freeText = false;
    // LookupList: rows of another dataset; choosing one stores its key field in this column.
    // The first list field is what the cell shows for the key.
    db::Dataset* lookupDataset = nullptr;
    QString lookupKeyField;
    QStringList lookupListFields;
    // SpinBox range.
    double minimum = -1e9;
    double maximum = 1e9;
};

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit DatasetModel(QObject* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    db::Dataset* dataset() const { return source_ ? source_->dataset() : nullptr; }

    // Empty: every visible field of the dataset, taken again each time it opens.
    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return columns_; }
    GridColumn* column(const QString& fieldName);
    int columnOf(const QString& fieldName) const; // -1 when not shown
    void setColumnTitle(int column, const QString& title);
    // The column's field; nullptr while the dataset is closed or lacks it.
    db::Field* field(int column) const;
    // The editor a column really gets (Auto resolved).
    CellEditor editorOf(int column) const;

    void setReadOnly(bool on);
    bool isReadOnly() const { return readOnly_; }
    void setShadeColor(const QColor& color) { shade_ = color; }

    // A long read-only result shows the rows read so far and reads on as the grid scrolls.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes to the dataset's current row only; an error is reported and gives false.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // The model has caught up with the dataset and its current row is `row` (-1: none).
    void currentRowChanged(int row);

private:
    void rebuild();
    void syncRows(bool wholeSet);
    void syncOnce(bool wholeSet);
    void takeAutoColumns();
    QVariant lookupText(const GridColumn& c, const QVariant& key) const;
    QVariant cellData(const QModelIndex& index, int role) const;

    QPointer<DataSource> source_;
    QList<QMetaObject::Connection> connections_;
    bool syncing_ = false;
    bool resync_ = false; // news that came while the view was being told
    std::vector<GridColumn> columns_;
    bool autoColumns_ = true;
    bool readOnly_ = false;
    bool wasActive_ = false;
    int rows_ = 0;
    int current_ = -1;
    QColor shade_ = QColor(0xEE, 0xEE, 0xE4);
};

} // namespace ui
