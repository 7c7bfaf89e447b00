// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// How datasets hold their rows: the values of a row packed into one allocation, and ordered
// lists of rows that insert, remove and find by position without touching the other rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <QVariant>

namespace db {

// The values of one row, packed: a tag and an offset for each value, then the bytes of the
// values (texts as UTF-8). Types the layer does not know are kept as QVariant on the side.
class PackedRow {
public:
    PackedRow() = default;
    // Packs the first `count` values.
    PackedRow(const std::vector<QVariant>& values, int count);
    PackedRow(const PackedRow& other);
    PackedRow& operator=(const PackedRow& other);
    PackedRow(PackedRow&& other) noexcept
        : data_(other.data_)
    {
        other.data_ = nullptr;
    }
    PackedRow& operator=(PackedRow&& other) noexcept;
    ~PackedRow();

    int size() const;
    QVariant value(int index) const;
    bool isNull(int index) const;
    // Values 0..size()-1 into `out`, which keeps at least its own size.
    void unpackInto(std::vector<QVariant>& out) const;
    // Bytes held for this row, its own allocation included.
    std::size_t memoryUsed() const;

    // Orders two values as compareValues does (NULL first), without unpacking the common
    // types; texts compare by code point, or with letter case folded.
    static int compare(const PackedRow& a, int ai, const PackedRow& b, int bi,
                       bool caseInsensitive);

    // The same with `prefix` as the start of a text: a text that begins with it compares equal.
    static int comparePrefix(const PackedRow& a, int ai, const PackedRow& prefix, int pi,
                             bool caseInsensitive);

private:
    friend class PackedRowBuilder;
    void release();
    char* data_ = nullptr;
};

// Packs rows one value at a time, straight from an engine's columns, into buffers kept from row
// to row: a row read costs one allocation and no QVariant for the common types.
class PackedRowBuilder {
public:
    void start(int count);
    void addNull();
    void addBool(bool v);
    void addInt32(qint32 v);
    void addInt64(qint64 v);
    void addDouble(double v);
    void addMoney(qint64 raw);
    void addDate(qint64 julianDay);
    // UTF-8 text as QString::toUtf8 would give it (bytes that are not UTF-8 are mended).
    void addText(const char* utf8, std::size_t bytes);
    void addVariant(const QVariant& v);
    PackedRow finish();

private:
    void put(std::uint8_t tag, const void* p, std::size_t len);
    std::vector<std::uint8_t> tags_;
    std::vector<std::uint32_t> offsets_;
    std::vector<char> payload_;
    std::uint32_t others_ = 0;
};

struct Row;

// Rows in an order that the owner keeps, held in chunks so that inserting or removing one row
// costs the same at 500,000 rows as at 1,000, and a row is found by position or by a binary
// search over the order.
class RowList {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Row* at(std::size_t index) const;
    void insert(std::size_t index, Row* row);
    void erase(std::size_t index);
    void clear();
    // Takes rows that are already in order.
    void assign(const std::vector<Row*>& rows);
    // The first position whose row is not `before` the sought place (the list is ordered so
    // that `before` is true for a leading run of rows).
    template <class Before> std::size_t partitionPoint(Before before) const
    {
        std::size_t lo = 0, hi = chunks_.size();
        while (lo < hi) { // first chunk whose last row is not before
            const std::size_t mid = (lo + hi) / 2;
            if (before(chunks_[mid].back()))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == chunks_.size())
            return size_;
        const auto& c = chunks_[lo];
        std::size_t a = 0, b = c.size();
        while (a < b) {
            const std::size_t mid = (a + b) / 2;
            if (before(c[mid]))
                a = mid + 1;
            else
                b = mid;
        }
        return starts_[lo] + a;
    }
    template <class F> void forEach(F f) const
    {
        for (const auto& c : chunks_)
            for (Row* r : c)
                f(r);
    }
    std::vector<Row*> toVector() const;
    std::size_t memoryUsed() const;

private:
    static constexpr std::size_t kChunk = 512; // a chunk splits at twice this
    std::size_t chunkOf(std::size_t index) const;
    void renumberFrom(std::size_t chunk);

    std::vector<std::vector<Row*>> chunks_;
    std::vector<std::size_t> starts_; // position of each chunk's first row
    std::size_t size_ = 0;
    mutable std::size_t lastChunk_ = 0; // walks through the rows find their chunk at once
};

} // namespace db
