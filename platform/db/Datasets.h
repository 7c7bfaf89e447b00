// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The three kinds of dataset: a query (live when it reads one table with its key), a table in
// the order of one of its indexes, and a memory table.
#pragma once

#include <QSet>

#include "platform/db/Dataset.h"
#include "platform/db/RowWriter.h"
#include "platform/db/Session.h"

namespace db {

class Query : public Dataset {
    Q_OBJECT
public:
    explicit Query(Session& session, QObject* parent = nullptr);
    ~Query() override;

    Session& session() const { return session_; }
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    // Reads the result a page at a time, each page a statement of its own in the order of
    // `orderBy` (which ends with a unique key), and only as far as the rows are asked for; the
    // engine counts the rest. `sql` has no ORDER BY. A page that overlaps rows already held
    // (a change made meanwhile moved them) adds none of them twice.
    void setPagedSql(const QString& sql, const QString& orderBy);
    bool isPaged() const { return paged_; }
    // Runs the statement (one that returns no rows) and gives the number of rows it touched.
    qint64 execSql();
    bool isLive() const override { return writer_ != nullptr; }
    QString liveTableName() const override;
    QStringList liveKeyColumns() const override;

protected:
    void describeColumns(std::vector<Column>& columns) override;
    void readRows(const RowSink& add) override;
    // A query that cannot be edited reads its rows a block at a time; a paged one a page.
    bool readsInBlocks() const override { return !writer_ || paged_; }
    bool readsAheadWhenIdle() const override { return !paged_; }
    qint64 rowsLeftToRead(bool countNow) const override;
    bool readMoreRows(const RowSink& add, std::size_t count) override;
    void rewindRows() override;
    void closing() override { rewindRows(); }
    std::optional<std::vector<QVariant>> writeRow(const std::vector<QVariant>* original,
                                                  const std::vector<QVariant>* values) override;
    RowWriter* rowWriter() const override { return writer_.get(); }
    QVariant defaultValue(const Field& f) const override;
    QVariantList rowKey(const PackedRow& row) const override;

private:
    void run(); // the statement with the current parameters, its rows not read yet
    QString pageStatement(std::size_t rows) const;
    void runPage(std::size_t rows);
    void countRows() const;
    bool readMorePages(const RowSink& add, std::size_t count);
    QString keyOf(const std::vector<QVariant>* values) const;

    Session& session_;
    QString sql_;
    bool paged_ = false;
    QString pageSql_;
    QString orderBy_;
    std::vector<int> keyColumns_; // places of the key columns in a row
    qint64 offset_ = 0;           // place in the order of the next row to read
    std::size_t pageRows_ = 0;    // rows the running page was asked for (npos: the rest)
    std::size_t pageRead_ = 0;    // rows read of the running page
    bool lastPage_ = false;       // a page came back short: the result is read
    mutable qint64 count_ = -1;   // rows of the result as the engine counted them
    qint64 counted_ = 0;          // rows of the result handed to the dataset
    qint64 uncounted_ = 0;        // rows deleted less rows added before the count
    quint64 opening_ = 0;         // the opening that a count asked for belongs to
    QSet<QString> held_;          // keys of the rows handed over or written
    Params params_;
    std::unique_ptr<RowWriter> writer_;
    QString table_;
    std::unique_ptr<SqlStatement> running_;         // run by open(), its rows not read yet
    std::vector<std::vector<QVariant>> prefetched_; // read to learn the types of expressions
    std::size_t delivered_ = 0; // rows of the running statement handed to the dataset
};

// A dataset kept in the order of an index, with ranges on the index's leading columns and key
// look-up; the base of tables and memory tables.
class IndexedDataset : public Dataset {
    Q_OBJECT
public:
    using Dataset::Dataset;

    // Empty name: the primary key.
    void setIndexName(const QString& name);
    const QString& indexName() const { return indexName_; }
    QStringList indexFields() const;

    // Rows whose leading index columns lie between the two keys (both included).
    void setRange(const QVariantList& start, const QVariantList& end);
    void cancelRange();
    bool hasRange() const { return ranged_; }
    // Exact match on the whole or the leading part of the index.
    bool findKey(const QVariantList& key);
    // The first row at or after the key.
    void findNearest(const QVariantList& key);

protected:
    virtual const TableDef* definition() const = 0;
    int compareOrder(const Row& a, const Row& b) const override;
    bool inRange(const PackedRow& row) const override;
    QVariant defaultValue(const Field& f) const override;
    QVariantList rowKey(const PackedRow& row) const override;
    void closing() override
    {
        ranged_ = false;
        order_.reset();
    }
    // The range changed: memory tables show the rows they hold under it, tables read it.
    virtual void rangeChanged() { rebuildView(); }
    const QVariantList& rangeStart() const { return rangeStart_; }
    const QVariantList& rangeEnd() const { return rangeEnd_; }
    bool indexFoldsCase() const { return order().caseInsensitive; }

private:
    struct Order {
        std::vector<int> columns;
        bool caseInsensitive = false;
    };
    const Order& order() const;
    int compareKey(const PackedRow& row, const PackedRow& key, int parts) const;
    std::vector<const Field*> orderFields() const;

    QString indexName_;
    bool ranged_ = false;
    QVariantList rangeStart_;
    QVariantList rangeEnd_;
    PackedRow packedStart_;
    PackedRow packedEnd_;
    mutable std::optional<Order> order_;
};

class Table : public IndexedDataset {
    Q_OBJECT
public:
    explicit Table(Session& session, QObject* parent = nullptr);
    ~Table() override;

    Session& session() const { return session_; }
    void setTableName(const QString& name);
    const QString& tableName() const { return tableName_; }
    bool exists() const;
    bool isLive() const override { return true; }
    QString liveTableName() const override;
    QStringList liveKeyColumns() const override;

protected:
    const TableDef* definition() const override;
    void describeColumns(std::vector<Column>& columns) override;
    void readRows(const RowSink& add) override;
    bool readsOnFirstUse() const override { return true; }
    void rangeChanged() override { rereadRows(); }
    std::optional<std::vector<QVariant>> writeRow(const std::vector<QVariant>* original,
                                                  const std::vector<QVariant>* values) override;
    RowWriter* rowWriter() const override { return writer_.get(); }

private:
    // The part of the range that the engine can select by the index, as a WHERE condition.
    QString rangeCondition(Params& params) const;

    Session& session_;
    QString tableName_;
    std::unique_ptr<RowWriter> writer_;
};

class MemoryTable : public IndexedDataset {
    Q_OBJECT
public:
    explicit MemoryTable(MemoryCatalog& catalog, QObject* parent = nullptr);

    void setTableName(const QString& name) { tableName_ = name; }
    const QString& tableName() const { return tableName_; }
    // Creates (or replaces) the table in the catalog from field and index definitions.
    void createTable(const TableDef& def);
    // Creates the table from the definition unless the catalog holds it already.
    void createIfMissing(const TableDef& def);
    void emptyTable();
    bool exists() const { return catalog_.exists(tableName_); }
    // Writes the rows posted since the table opened into the catalog, where a refresh and
    // other tables over the same name read them; closing and refresh() do it too.
    void flush();

protected:
    const TableDef* definition() const override;
    void describeColumns(std::vector<Column>& columns) override;
    void readRows(const RowSink& add) override;
    std::optional<std::vector<QVariant>> writeRow(const std::vector<QVariant>* original,
                                                  const std::vector<QVariant>* values) override;
    void rereading() override { flush(); }

    void closing() override
    {
        IndexedDataset::closing();
        if (exists())
            save();
    }

private:
    void save();
    MemoryCatalog& catalog_;
    QString tableName_;
    bool unsaved_ = false; // rows posted since the catalog last took them
};

} // namespace db
