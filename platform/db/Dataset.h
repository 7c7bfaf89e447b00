// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Datasets: rows held in memory with a current row, states, field objects, events, filters,
// bookmarks, ranges and cached updates. Query, Table and MemoryTable fill them from a SELECT,
// a table in the order of one of its indexes, or rows that live only in the process.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/db/EngineError.h"
#include "platform/db/Field.h"
#include "platform/db/Schema.h"

namespace db {

class Session;
class FilterExpression;
class RowWriter;

enum class DatasetState { Inactive, Browse, Edit, Insert };

enum class RowStatus { Unchanged, Modified, Inserted };

struct Row {
    std::vector<QVariant> values;
    // Values as read from the database, kept from the first change until the change is stored.
    std::unique_ptr<std::vector<QVariant>> original;
    RowStatus status = RowStatus::Unchanged;
    quint64 id = 0;
    int viewPos = -1; // place in the dataset's visible rows, when it is there
};

using Bookmark = quint64; // 0: none

struct ApplyOptions {
    bool restartCaching = false; // keep caching after the changes are stored
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // text keys match from their start
};

class Dataset : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(Dataset&)>;

    explicit Dataset(QObject* parent = nullptr);
    ~Dataset() override;

    QString componentName() const { return objectName(); }

    // --- state and opening ------------------------------------------------------------
    DatasetState state() const { return state_; }
    bool isActive() const { return state_ != DatasetState::Inactive; }
    bool isEditing() const
    {
        return state_ == DatasetState::Edit || state_ == DatasetState::Insert;
    }
    void open();
    void close();
    void setActive(bool on) { on ? open() : close(); }
    // Reads the rows again, keeping the current row where it still exists.
    void refresh();
    // Can edits of this dataset be saved (a table, or a query over one table with its key)?
    virtual bool isLive() const { return true; }
    // The stored table that edits go to, and its key columns (empty for memory tables and
    // queries that are not live).
    virtual QString liveTableName() const { return {}; }
    virtual QStringList liveKeyColumns() const { return {}; }
    // Key values of the current row, in the order of liveKeyColumns().
    QVariantList currentRowKey() const;

    // --- fields -------------------------------------------------------------------------
    const std::vector<std::unique_ptr<Field>>& fields() const { return fields_; }
    Field* findField(const QString& name) const;   // letter case ignored
    Field& fieldByName(const QString& name) const; // throws when missing
    // A field that exists before opening (labels, formats and handlers set on it stay).
    Field& defineField(const QString& name, FieldType type = FieldType::Unknown, int size = 0);
    Field& addCalculatedField(const QString& name, FieldType type, int size = 0);
    Field& addLookupField(const QString& name, FieldType type, int size, const LookupDef& def);
    QVariant value(const QString& field) const { return fieldByName(field).value(); }
    void setValue(const QString& field, const QVariant& v) { fieldByName(field).setValue(v); }

    // --- navigation ---------------------------------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    bool isEmpty() const { return view_.empty(); }
    int recordCount() const;                  // rows under the range and filter
    int recNo() const { return cursor_ + 1; } // 1-based; 0 when empty
    void setRecNo(int recNo);
    Bookmark bookmark() const;
    Bookmark bookmarkAt(int row) const; // of a visible row, 0 when out of range
    bool bookmarkValid(Bookmark b) const;
    void gotoBookmark(Bookmark b); // throws when the row is gone

    // Moves to the first row (under the filter) whose fields equal the values.
    bool locate(const QStringList& fields, const QVariantList& values, LocateOptions options = {});
    // The result field of the first matching row, without moving; invalid when none.
    QVariant lookupValue(const QStringList& fields, const QVariantList& values,
                         const QString& resultField);

    // --- editing ------------------------------------------------------------------------
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void remove(); // the program's Delete
    // Posts when editing with changes, cancels an untouched new row.
    void checkBrowseMode();
    bool isModified() const { return modified_; }

    // --- filter -------------------------------------------------------------------------
    void setFilterText(const QString& text); // throws EngineError on a bad expression
    const QString& filterText() const { return filterText_; }
    void setFiltered(bool on);
    bool isFiltered() const { return filtered_; }
    void setFilterCaseInsensitive(bool on);
    std::function<bool(Dataset&)> onFilterRecord; // true keeps the row

    // --- cached updates -----------------------------------------------------------------
    void beginCachedUpdates();
    bool cachedUpdates() const { return caching_; }
    bool hasPendingUpdates() const;
    // Stores every cached change in one transaction (joining one the caller holds); on
    // failure nothing stays in the database and the changes stay cached.
    void applyUpdates(ApplyOptions options = {});
    void cancelUpdates(); // drops the cached changes, back to the rows as read

    // --- observers ----------------------------------------------------------------------
    void disableControls() { ++disabled_; }
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

    // --- events -------------------------------------------------------------------------
    Handler beforeOpen, afterOpen, beforeClose, afterClose;
    Handler onNewRecord, beforeInsert, afterInsert, beforeEdit, afterEdit;
    Handler beforePost, afterPost, beforeDelete, afterDelete, beforeCancel, afterCancel;
    Handler afterScroll, onCalcFields, onStateChange;
    // Called when a post fails; may throw its own error in place of the engine's.
    std::function<void(Dataset&, const EngineError&)> onPostError;

    // --- rows, for grids and reports ------------------------------------------------------
    // Value of a field in a visible row without moving the cursor.
    QVariant valueAt(int row, const Field& field) const;
    // Index of the row being shown as current (edit buffer included).
    int currentRow() const { return cursor_; }

signals:
    void stateChanged();
    // A field (or, with nullptr, the whole row set) changed.
    void dataChanged(const db::Field* field);
    void scrolled();
    // The row being edited is about to be posted or left: controls write the text they still
    // hold to their fields.
    void updateRecord();

protected:
    // Fills `rows` (values in the order of `columns`) and describes the columns.
    struct Column {
        QString name;
        FieldType type = FieldType::Unknown;
        int size = 0;
        QString originTable;
        QString originColumn;
    };
    virtual void loadRows(std::vector<Column>& columns,
                          std::vector<std::unique_ptr<Row>>& rows) = 0;
    // Stores one change at once (not cached); `original` is null for a new row. Return the
    // values the database gave the row (defaults, autoinc) or nothing.
    virtual std::optional<std::vector<QVariant>> writeRow(const Row* original,
                                                          const std::vector<QVariant>* values);
    // The writer of a dataset whose rows are stored in a table (none for memory tables).
    virtual RowWriter* rowWriter() const { return nullptr; }
    // One transaction around a post or an apply, through the writer.
    void beginWrite();
    void commitWrite();
    void rollbackWrite();
    // When the changes just stored are part of a transaction the caller holds, arranges for
    // `finish` (marking them stored) to run once that transaction commits, and says so.
    bool deferUntilCommit(std::function<void()> finish);
    // Row order; tables sort by their index.
    virtual void sortRows(std::vector<std::unique_ptr<Row>>& rows);
    // Rows visible under the range (before the filter).
    virtual bool inRange(const Row&) const { return true; }
    virtual QVariant defaultValue(const Field&) const { return {}; }
    void rebuildView(const Row* keep = nullptr);
    const std::vector<Row*>& view() const { return view_; }
    // Moves the cursor to a visible row, as navigation does.
    void moveToRow(const Row* row);
    // Called when the dataset is about to close, while its rows are still there.
    virtual void closing() {}
    void positionOn(const Row* row);
    int viewIndex(const Row* row) const; // -1 when the row is not visible
    void renumberView(std::size_t from);
    void notifyData(const Field* field);
    void requireActive() const;
    int dataFieldCount() const { return dataFields_; }
    const std::vector<std::unique_ptr<Row>>& rows() const { return rows_; }
    // Keys of a row for finding it again after a refresh.
    virtual QVariantList rowKey(const Row& row) const;
    Row* findRowByKey(const QVariantList& key) const;

private:
    friend class Field;

    void setState(DatasetState s);
    void announceState(); // the state-change event and signal
    void scrollTo(int index);
    void afterMove();
    const std::vector<QVariant>& activeValues() const;
    QVariant fieldValue(const Field& f) const;
    void assign(Field& f, const QVariant& v);
    void calculate(const Row* row, std::vector<QVariant>& values) const;
    bool passesFilter(const Row& row) const;
    void startInsert(bool atEnd);
    void storePost();
    void invalidateLookups() { lookupIndexes_.clear(); }
    std::vector<const Row*>& lookupIndex(const QStringList& fields, bool ci);
    Row* rowById(quint64 id) const;

    DatasetState state_ = DatasetState::Inactive;
    std::vector<std::unique_ptr<Field>> fields_;
    int dataFields_ = 0; // fields 0..dataFields_-1 map to row values
    std::vector<std::unique_ptr<Row>> rows_;
    std::vector<std::unique_ptr<Row>> deleted_; // cached deletes
    std::vector<Row*> view_;
    int cursor_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    quint64 nextRowId_ = 1;

    // Editing
    std::vector<QVariant> buffer_;
    std::unique_ptr<Row> newRow_; // the row being inserted
    bool modified_ = false;
    bool inNewRecord_ = false;
    mutable const Row* calcRow_ = nullptr;
    mutable std::vector<QVariant>* calcValues_ = nullptr;

    QString filterText_;
    std::unique_ptr<FilterExpression> filter_;
    bool filtered_ = false;
    bool filterCaseInsensitive_ = false;

    bool caching_ = false;
    int disabled_ = 0;
    bool pendingNotify_ = false;
    std::map<QString, std::vector<const Row*>> lookupIndexes_;
};

// Rows that live only in the process, created from field and index definitions. Each session
// (or other owner) keeps its own MemoryCatalog, so memory tables of one never meet another's.
class MemoryCatalog {
public:
    void createTable(const TableDef& def);
    void dropTable(const QString& name);
    bool exists(const QString& name) const;
    const TableDef* definition(const QString& name) const;
    std::vector<std::vector<QVariant>>& rows(const QString& name);

private:
    struct Entry {
        TableDef def;
        std::vector<std::vector<QVariant>> rows;
    };
    std::map<QString, Entry> tables_; // by lower-case name
};

} // namespace db
