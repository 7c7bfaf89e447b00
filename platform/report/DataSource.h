// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

// The names under which a dataset's fields are shown to layouts. Without entries every field is
// visible under its own name; with entries only the listed fields are, and a hidden one is not.
class FieldAliases {
public:
    struct Entry {
        QString field;
        QString alias;
        bool hidden = false;
    };

    // One entry per line: "Field=Display name", "Field" (same name) or "-Field" (hidden).
    static FieldAliases fromText(const QString& text);

    void add(const QString& field, const QString& alias);
    void hide(const QString& field);
    void clear() { entries_.clear(); }
    bool isEmpty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

// A forward-only table of rows that the program publishes to layouts under a user name. The
// database layer and computed tables implement the data calls; the engine never sees SQL.
class DataSource {
public:
    // Runs before the engine opens a closed dataset; returning false cancels the report.
    using BeforeOpen = std::function<bool(DataSource&)>;
    // Positions or filters a detail dataset on the current row of its master.
    using MasterChanged = std::function<void(DataSource& detail, const DataSource& master)>;

    explicit DataSource(const QString& userName);
    virtual ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    QString userName() const { return userName_; }
    void setUserName(const QString& name) { userName_ = name; }
    FieldAliases& aliases() { return aliases_; }
    const FieldAliases& aliases() const { return aliases_; }
    void setAliases(FieldAliases aliases) { aliases_ = std::move(aliases); }

    void setBeforeOpen(BeforeOpen hook) { beforeOpen_ = std::move(hook); }
    void setMasterChanged(MasterChanged hook) { masterChanged_ = std::move(hook); }
    const MasterChanged& masterChanged() const { return masterChanged_; }
    // The engine closes such a dataset once the report is prepared, so the next run reads afresh.
    void setCloseAfterReport(bool close) { closeAfterReport_ = close; }
    bool closeAfterReport() const { return closeAfterReport_; }

    // Opens a closed dataset through its before-open hook; throws report::Cancelled on refusal.
    void openForReport();

    // Field names as layouts see them, aliases applied and hidden fields left out.
    QStringList displayNames() const;
    // Index into fieldNames() of a display name (case-insensitive), or -1.
    int fieldIndex(const QString& displayName) const;
    QVariant displayValue(const QString& displayName) const;

    virtual QStringList fieldNames() const = 0;
    virtual bool isOpen() const = 0;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual QVariant value(int field) const = 0;
    // Number of rows, or -1 when the source cannot tell without reading them.
    virtual int recordCount() const = 0;

private:
    QString userName_;
    FieldAliases aliases_;
    BeforeOpen beforeOpen_;
    MasterChanged masterChanged_;
    bool closeAfterReport_ = false;
};

// Rows held in process: fixtures of tests and tables that the program computes before a report.
class MemoryDataSource : public DataSource {
public:
    using Row = std::vector<QVariant>;
    using Filter = std::function<bool(const Row&)>;

    MemoryDataSource(const QString& userName, const QStringList& fields);

    void appendRow(Row row);
    void clearRows();
    const std::vector<Row>& rows() const { return rows_; }
    // Only rows the filter accepts are visited; an empty filter shows every row.
    void setFilter(Filter filter);

    QStringList fieldNames() const override { return fields_; }
    bool isOpen() const override { return open_; }
    void open() override;
    void close() override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(int field) const override;
    int recordCount() const override;

    int openCount() const { return openCount_; }

private:
    void skipFiltered();

    QStringList fields_;
    std::vector<Row> rows_;
    Filter filter_;
    std::size_t pos_ = 0;
    bool open_ = false;
    int openCount_ = 0;
};

} // namespace report
