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

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/db/EngineError.h"
#include "platform/db/Field.h"
#include "platform/db/RowStore.h"
#include "platform/db/Schema.h"

namespace db {

class Session;
class FilterExpression;
class RowWriter;

enum class DatasetState { Inactive, Browse, Edit, Insert };

enum class RowStatus { Unchanged, Modified, Inserted };

struct Row {
    PackedRow values; // the data fields, in field order
    // Values as read from the database, kept from the first cached change until it is stored.
    std::unique_ptr<PackedRow> original;
    RowStatus status = RowStatus::Unchanged;
    quint64 id = 0;  // the row's bookmark: a serial number and the row's slot
    quint64 seq = 0; // order in which the dataset came to hold the row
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
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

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
    bool bof() const;
    bool eof() const;
    bool isEmpty() const;
    int recordCount() const; // rows under the range and filter
    int recNo() const;       // 1-based; 0 when empty
    void setRecNo(int recNo);
    Bookmark bookmark() const;
    Bookmark bookmarkAt(int row) const; // of a visible row, 0 when out of range
    bool bookmarkValid(Bookmark b) const;
    void gotoBookmark(Bookmark b); // throws when the row is gone

    // Moves to the first row (under the filter) whose fields equal the values.
    bool locate(const QStringList& fields, const QVariantList& values, LocateOptions options = {});
    // As locate, and the number of rows that match (0: the cursor stays), found through the
    // same look-up index, so that it costs no more in a large result than in a small one.
    int locateCount(const QStringList& fields, const QVariantList& values,
                    LocateOptions options = {});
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
    // Called inside the transaction that stores a row, just before it is written (values null
    // for a deleted row), whether posted at once or applied from the cache: a check that must
    // hold against other sessions' changes refuses the row by throwing.
    std::function<void(Dataset&, const std::vector<QVariant>* values)> beforeWriteRow;
    // Called when deleting a row from the database fails; the error is thrown on.
    std::function<void(Dataset&, const EngineError&)> onDeleteError;

    // --- rows, for grids and reports ------------------------------------------------------
    // Value of a field in a visible row without moving the cursor.
    QVariant valueAt(int row, const Field& field) const;
    // Index of the row being shown as current (edit buffer included).
    int currentRow() const;
    // Bytes that the rows held take (values, order and look-up lists).
    std::size_t memoryUsed() const;
    // A read-only query reads its first rows when it opens and the others as they are needed
    // (a walk, a grid scrolling, a count) or in the idle time of the event loop, so that a long
    // result shows at once and no read lasts longer than the result takes to read.
    bool allRowsRead() const { return !moreRows_; }
    int rowsReadSoFar() const; // the rows shown that have been read
    void readMore(int rows);   // at least this many more, when there are more
    // Whether recordCount() is known without reading the rest (all read, or counted by the
    // engine and no filter set).
    bool recordCountKnown() const;

signals:
    void stateChanged();
    // A field (or, with nullptr, the whole row set) changed.
    void dataChanged(const db::Field* field);
    void scrolled();
    // Rows read later than the others (see readMore) were added at the end.
    void rowsAppended(int first, int last);
    // The engine counted the rows not read yet: recordCount() is known from now on.
    void recordCountChanged();
    // The row being edited is about to be posted or left: controls write the text they still
    // hold to their fields.
    void updateRecord();

protected:
    struct Column {
        QString name;
        FieldType type = FieldType::Unknown;
        int size = 0;
        QString originTable;
        QString originColumn;
    };
    // Takes each row read, packed with the data fields' values.
    using RowSink = std::function<void(PackedRow&&)>;
    // Describes the columns of the result; called by open() before any row is read.
    virtual void describeColumns(std::vector<Column>& columns) = 0;
    // Reads the rows (of the range, for tables), values in column order.
    virtual void readRows(const RowSink& add) = 0;
    // Whether rows are read on first use rather than by open(): a range set right after
    // opening is then all that is read.
    virtual bool readsOnFirstUse() const { return false; }
    // Whether the rows are read a block at a time, in reading order (see readMore).
    virtual bool readsInBlocks() const { return false; }
    // Reads up to `count` further rows of such a result; returns whether any are left.
    virtual bool readMoreRows(const RowSink& add, std::size_t count);
    // Whether the rest of such a result is read in the idle time of the event loop; when not,
    // only the rows that are asked for are read.
    virtual bool readsAheadWhenIdle() const { return true; }
    // The rows of such a result not read yet, as the engine counts them (with `countNow`, at
    // once when not counted yet); -1 when unknown.
    virtual qint64 rowsLeftToRead(bool /*countNow*/) const { return -1; }
    // The next rows read come from the start of the result again.
    virtual void rewindRows() {}
    // Stores one change at once (not cached); `original` is null for a new row, `values` for a
    // deleted one. Returns the values the database gave the row (defaults, autoinc) or nothing.
    virtual std::optional<std::vector<QVariant>> writeRow(const std::vector<QVariant>* original,
                                                          const std::vector<QVariant>* values);
    // writeRow after the beforeWriteRow handler.
    std::optional<std::vector<QVariant>> storeRow(const std::vector<QVariant>* original,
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

    // Order of the rows: below zero when `a` comes first. The base keeps the order of reading.
    virtual int compareOrder(const Row& a, const Row& b) const;
    // Whether a row lies in the range (of a table, before the filter).
    virtual bool inRange(const PackedRow&) const { return true; }
    virtual QVariant defaultValue(const Field&) const { return {}; }
    // Called when the dataset is about to close, while its rows are still there.
    virtual void closing() {}
    // Called before refresh() reads the rows again.
    virtual void rereading() {}
    // Keys of a row for finding it again after a refresh.
    virtual QVariantList rowKey(const PackedRow& row) const;

    // For the kinds of dataset: the order or range changed, so every row takes its place again
    // (rows still held) or, with `reread`, the unchanged rows are read again when next needed.
    void reorder();
    void rereadRows();
    void rebuildView();
    // Moves the cursor to a visible row, as navigation does.
    void moveToPosition(int position);
    void notifyData(const Field* field);
    void requireActive() const;
    int dataFieldCount() const { return dataFields_; }
    const RowList& view() const;
    const RowList& allRows() const { return order_; }
    // Key values converted to the fields' types and packed, for comparing with rows.
    PackedRow packKey(const std::vector<const Field*>& fields, const QVariantList& values,
                      bool* fits = nullptr) const;
    std::size_t viewPosition(const Row* row) const; // npos when not visible

private:
    friend class Field;
    struct Lookup;

    void setState(DatasetState s);
    void fieldsChanged(); // forgets what was learnt of the fields
    void announceState(); // the state-change event and signal
    void scrollTo(int index);
    void afterMove();
    void needRows() const;         // reads the rows when that was left for first use
    void needRow(int index) const; // reads on until the shown row `index` is there, if it can be
    void needAll() const;          // reads every row that is left
    void fetch(std::size_t count);
    void fetchLater();
    void readAllRows();
    Row* newRow(PackedRow values);
    void freeRow(Row* row);
    Row* rowById(quint64 id) const;
    quint64 currentId() const;      // without reading rows left for first use
    Row* shownRow(int index) const; // nullptr for the row being inserted
    int shownCount() const;
    void place(Row* row);   // into the order, and the view and look-ups when visible
    void unplace(Row* row); // out of all of them
    void replaceValues(Row* row, PackedRow values);
    void markPending(Row* row);
    QVariant fieldValue(const Field& f) const;
    QVariant oldFieldValue(const Field& f) const;
    void dataValues(std::vector<QVariant>& out) const; // the current row's data fields
    void assign(Field& f, const QVariant& v);
    void calculate(std::vector<QVariant>& values) const;
    bool passesFilter(const PackedRow& row) const;
    void startInsert(bool atEnd);
    Row* storePost();
    QVariant rowValue(const Row& row, const Field& field) const;
    void clearRows();
    Lookup& lookup(const QStringList& fields, bool ci);
    // locate, counting up to `most` matches.
    int locateUpTo(const QStringList& fields, const QVariantList& values, LocateOptions options,
                   int most);
    int compareLookup(const Lookup& l, const Row& a, const Row& b) const;

    DatasetState state_ = DatasetState::Inactive;
    std::vector<std::unique_ptr<Field>> fields_;
    int dataFields_ = 0;                        // fields 0..dataFields_-1 map to row values
    mutable QHash<QString, Field*> fieldIndex_; // by each spelling looked up
    std::vector<QVariant> defaults_;            // of a new row, for the fields as opened
    bool defaultsKnown_ = false;
    std::vector<Column> columns_;

    // Rows: owned by their slot, bookmarked by id, in the dataset's order in `order_`, and
    // those under the range and filter in `view_`, in the same order.
    std::vector<std::unique_ptr<Row>> slots_;
    std::vector<std::uint32_t> freeSlots_;
    quint64 serial_ = 0;
    quint64 nextSeq_ = 1;
    RowList order_;
    RowList view_;
    std::map<quint64, Row*> pending_;           // rows with cached changes, by id
    std::vector<std::unique_ptr<Row>> deleted_; // cached deletes
    bool rowsRead_ = true;
    bool moreRows_ = false; // rows of a result read in blocks are still to come
    bool fetchQueued_ = false;
    int cursor_ = -1; // among the shown rows: the view, and the row being inserted
    bool bof_ = true;
    bool eof_ = true;

    // Editing
    std::vector<QVariant> buffer_;
    Row* editRow_ = nullptr; // the row being edited (Edit state)
    int insertAt_ = -1;      // where the row being inserted is shown (Insert state)
    bool modified_ = false;
    bool inNewRecord_ = false;
    mutable const PackedRow* calcRow_ = nullptr;
    mutable std::vector<QVariant>* calcValues_ = nullptr;

    QString filterText_;
    std::unique_ptr<FilterExpression> filter_;
    bool filtered_ = false;
    bool filterCaseInsensitive_ = false;

    bool caching_ = false;
    int disabled_ = 0;
    bool pendingNotify_ = false;
    std::map<QString, std::unique_ptr<Lookup>> lookups_;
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
