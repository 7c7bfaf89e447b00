// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The program's data-aware grid: a table view over a data source with in-place editors, rows
// appended from the keyboard, a current row that follows the dataset's both ways, and column
// layouts saved to an INI file by field name.
#pragma once

#include <QPointer>
#include <QTableView>

#include "platform/ui/DatasetModel.h"

namespace settings {
class IniFile;
}

namespace ui {

class DataGrid : public QTableView {
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return model_->dataSource(); }
    DatasetModel* datasetModel() const { return model_; }

    // Read-only grids start no editor and append no rows.
    void setReadOnly(bool on);
    bool isReadOnly() const { return readOnly_; }
    // Whole rows are selected (the default) or single cells.
    void setRowSelect(bool on);
    void setColumnResizing(bool on);
    // Down on the last row appends a row, Insert inserts one (editable grids only).
    void setKeyboardInsert(bool on) { keyboardInsert_ = on; }
    bool keyboardInsert() const { return keyboardInsert_; }
    // Ctrl+Delete deletes the current row after a Yes/No question.
    void setConfirmDelete(bool on) { confirmDelete_ = on; }
    // A new row nobody typed into is cancelled when the grid loses the focus.
    void setCancelOnExit(bool on) { cancelOnExit_ = on; }

    // The columns shown, in order; empty: every visible field of the dataset.
    void setColumns(std::vector<GridColumn> columns);
    void setColumnFields(const QStringList& fieldNames);
    const std::vector<GridColumn>& columns() const { return model_->columns(); }
    void setColumnTitle(const QString& fieldName, const QString& title);
    void setColumnVisible(const QString& fieldName, bool visible);
    bool isColumnVisible(const QString& fieldName) const;
    void setFieldWidth(const QString& fieldName, int width);
    int fieldWidth(const QString& fieldName) const;
    void setColumnReadOnly(const QString& fieldName, bool readOnly, bool shaded);
    void setShadeColor(const QColor& color) { model_->setShadeColor(color); }

    // Column order, widths and visibility under `section`, one name per field; throws
    // settings::Error when the file cannot be written.
    void saveLayout(settings::IniFile& file, const QString& section) const;
    // Applies a saved layout; fields it does not name follow at the end. False when the file
    // holds no layout there.
    bool restoreLayout(const settings::IniFile& file, const QString& section);

    // Writes what the open in-place editor holds to its field; false when it was refused.
    bool commitEditor();

    // Wide enough for every column shown at its own width.
    QSize sizeHint() const override;

signals:
    // The dataset's current row changed, whoever moved it.
    void rowChanged(int row);
    void recordDoubleClicked();
    // Enter in a read-only grid.
    void enterPressed();
    // Delete in a read-only grid: the window's own Delete command decides.
    void deleteRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    class SelectionModel;
    class Delegate;
    friend class SelectionModel;

    // Moves the dataset to a row of the grid (posting or cancelling the row left).
    bool moveDatasetTo(int row);
    void followDataset(int row);
    void applyColumns();
    // Columns that neither the program nor a saved layout gave a width take the width of
    // their title and content; the last one takes the room left.
    void sizeColumns();
    int stretchedColumn() const;
    QMetaObject::Connection updateRecord_;

    DatasetModel* model_;
    Delegate* delegate_;
    SelectionModel* selection_;
    bool readOnly_ = false;
    bool keyboardInsert_ = true;
    bool confirmDelete_ = true;
    bool cancelOnExit_ = true;
    bool following_ = false;
    bool sizing_ = false;
    int lastRow_ = -1;
};

} // namespace ui
