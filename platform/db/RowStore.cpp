// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/RowStore.h"

#include <algorithm>
#include <cstring>

#include <QDate>
#include <QDateTime>

#include "platform/db/Currency.h"
#include "platform/db/FilterExpression.h"

namespace db {

namespace {

// Packs the values of a row into one malloc block, reads, compares, copies and frees them there,
// and keeps ordered lists of row pointers in chunks. A row is built with PackedRowBuilder: start,
// one add call per value, then finish, which copies the gathered tags, offsets and payload into a
// block the PackedRow owns. Readers go through cellOf, which turns an index into a tag, a pointer
// and a length, and then decode to a QVariant or compare the bytes directly. Values tagged Other
// live in heap QVariants whose pointers sit in the payload, so copying and releasing treat them
// apart from plain bytes. RowList stores the pointers it is given without owning the rows, and
// keeps chunks_, starts_ and size_ in step.
enum Tag : std::uint8_t {
    Null,
    Bool,
    Int32,
    Int64,
    Double,
    Money,
    Date,
    LocalDateTime,
    Text,
    NullText, // a null QString in a valid value
    Bytes,
    NullBytes,
    Other, // a QVariant of its own, held by pointer
};

// Layout: count, count + 1 offsets into the payload, count tags, payload.
struct Header {
    // Sizes the offsets and tags that follow, so every position in the block is worked out from
    // it.
    std::uint32_t count;
    std::uint32_t others; // values held as QVariant of their own
};

// For three values this is 8 + 4 * 4 + 3 = 27 bytes. The payload can therefore begin at an odd
// address, which is why its numbers are read with memcpy and not through a cast pointer.
std::size_t headerBytes(std::uint32_t n)
{
    return sizeof(Header) + (n + 1) * sizeof(std::uint32_t) + n;
}

std::uint32_t countOf(const char* d)
{
    Header h;
    std::memcpy(&h, d, sizeof h);
    return h.count;
}

// Lets copying, releasing and measuring skip the walk over the values when no pointer is held.
bool holdsOthers(const char* d)
{
    Header h;
    std::memcpy(&h, d, sizeof h);
    return h.others != 0;
}

// i may equal the count: that last offset is the length of the whole payload.
std::uint32_t offsetAt(const char* d, std::uint32_t i)
{
    std::uint32_t o;
    std::memcpy(&o, d + sizeof(Header) + i * sizeof(std::uint32_t), sizeof o);
    return o;
}

const std::uint8_t* tagsOf(const char* d, std::uint32_t n)
{
    return reinterpret_cast<const std::uint8_t*>(d + sizeof(Header) +
                                                 (n + 1) * sizeof(std::uint32_t));
}

// A view into a row's block, good only while that block lives. The defaults double as the answer
// for a missing value.
struct Cell {
    Tag tag = Null;
    const char* p = nullptr;
    std::uint32_t len = 0;
};

// A row without a block and an index outside the row both read as NULL, so callers need no range
// check of their own.
Cell cellOf(const char* d, int index)
{
    if (!d)
        return {};
    const std::uint32_t n = countOf(d);
    if (index < 0 || static_cast<std::uint32_t>(index) >= n)
        return {};
    const std::uint32_t i = static_cast<std::uint32_t>(index);
    // The length is the distance to the next offset; the extra offset at the end makes this hold
    // for the last value too.
    const std::uint32_t a = offsetAt(d, i), b = offsetAt(d, i + 1);
    return {static_cast<Tag>(tagsOf(d, n)[i]), d + headerBytes(n) + a, b - a};
}

template <class T> T read(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Picks the packed form of a value. addVariant writes by this tag and decode reads by it, so a new
// tag needs a case in both.
Tag tagFor(const QVariant& v)
{
    if (!v.isValid())
        return Null;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return Bool;
    case QMetaType::Int:
        return Int32;
    case QMetaType::LongLong:
        return Int64;
    case QMetaType::Double:
        return Double;
    case QMetaType::QDate:
        return Date;
    // The packed form keeps only a day and a time of day. A time in UTC or another zone, or an
    // invalid one, would lose that on the way, so it is held whole as Other.
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() && dt.timeSpec() == Qt::LocalTime ? LocalDateTime : Other;
    }
    case QMetaType::QString:
        // Null and empty strings get different tags because both have zero bytes and could not be
        // told apart afterwards.
        return static_cast<const QString*>(v.constData())->isNull() ? NullText : Text;
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull() ? NullBytes : Bytes;
    default:
        // The id of a registered type is not a constant known to the compiler, so it is compared
        // here instead of being a case label.
        return v.metaType().id() == qMetaTypeId<Currency>() ? Money : Other;
    }
}

// Null gives an invalid QVariant, while NullText and NullBytes give valid ones that hold a null
// string or array.
QVariant decode(const Cell& c)
{
    switch (c.tag) {
    case Null:
        return {};
    case Bool:
        return *c.p != 0;
    case Int32:
        return read<qint32>(c.p);
    case Int64:
        return read<qint64>(c.p);
    case Double:
        return read<double>(c.p);
    case Money:
        return QVariant::fromValue(Currency::fromRaw(read<qint64>(c.p)));
    case Date:
        return QDate::fromJulianDay(read<qint64>(c.p));
    case LocalDateTime:
        return QDateTime(QDate::fromJulianDay(read<qint64>(c.p)),
                         QTime::fromMSecsSinceStartOfDay(read<qint32>(c.p + 8)));
    case Text:
        return QString::fromUtf8(c.p, static_cast<qsizetype>(c.len));
    case NullText:
        return QString();
    case Bytes:
        return QByteArray(c.p, static_cast<qsizetype>(c.len));
    case NullBytes:
        return QByteArray();
    case Other:
        // Returns a copy; the row goes on owning the QVariant behind the pointer.
        return *read<const QVariant*>(c.p);
    }
    return {};
}

bool isInteger(Tag t)
{
    return t == Bool || t == Int32 || t == Int64;
}

bool isNumber(Tag t)
{
    return isInteger(t) || t == Double || t == Money;
}

// Call only after isInteger has said yes: the default branch reads eight bytes whatever the tag
// is.
qint64 integerOf(const Cell& c)
{
    switch (c.tag) {
    case Bool:
        return *c.p != 0 ? 1 : 0;
    case Int32:
        return read<qint32>(c.p);
    default:
        return read<qint64>(c.p);
    }
}

double doubleOf(const Cell& c)
{
    if (c.tag == Double)
        return read<double>(c.p);
    // Scaled down so that money can be measured against plain numbers: a raw value of 2 * kScale
    // equals the integer 2.
    if (c.tag == Money)
        return static_cast<double>(read<qint64>(c.p)) / Currency::kScale;
    return static_cast<double>(integerOf(c));
}

// Compares instead of subtracting, which could overflow for 64-bit values.
template <class T> int order(T x, T y)
{
    return x < y ? -1 : (y < x ? 1 : 0);
}

char foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int compareText(const char* a, std::uint32_t na, const char* b, std::uint32_t nb, bool ci)
{
    const std::uint32_t n = std::min(na, nb);
    if (!ci) {
        // UTF-8 bytes order by code point, as the engines' binary collations do.
        const int c = n ? std::memcmp(a, b, n) : 0;
        // When the shared bytes are equal the shorter text comes first, so "ab" sorts before
        // "abc".
        return c != 0 ? (c < 0 ? -1 : 1) : order(na, nb);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        // Letters outside ASCII cannot be folded byte by byte, so the first such byte in either
        // text hands both whole texts to QString. A difference found earlier has already decided
        // the order without any conversion.
        if ((a[i] | b[i]) & 0x80) {
            const int c =
                QString::fromUtf8(a, na).compare(QString::fromUtf8(b, nb), Qt::CaseInsensitive);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        const char x = foldAscii(a[i]), y = foldAscii(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    return order(na, nb);
}

} // namespace

// `values` must hold at least `count` elements; a negative count packs none. Even an empty result
// gets a block, unlike a default-constructed row, but size() is 0 for both.
PackedRow::PackedRow(const std::vector<QVariant>& values, int count)
{
    PackedRowBuilder b;
    const int n = std::max(count, 0);
    b.start(n);
    for (int i = 0; i < n; ++i)
        b.addVariant(values[static_cast<std::size_t>(i)]);
    *this = b.finish();
}

// --- PackedRowBuilder --------------------------------------------------------------------------

void PackedRowBuilder::start(int count)
{
    // Values of a row left unfinished (a read that failed half-way) are let go.
    if (others_ != 0)
        for (std::size_t i = 0; i < tags_.size(); ++i)
            if (tags_[i] == Other)
                delete read<const QVariant*>(payload_.data() + offsets_[i]);
    // The count only reserves room. finish takes the real number of values from the tags that were
    // added.
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    // The buffers may be cleared only after the loop above, which finds the held pointers through
    // them. Their capacity stays for the next row.
    tags_.clear();
    offsets_.clear();
    payload_.clear();
    tags_.reserve(n);
    offsets_.reserve(n + 1);
    others_ = 0;
}

// The add methods all end here, which keeps tags_ and offsets_ the same length. The offset is
// noted before the bytes are appended, so it marks where the value begins; being 32 bits wide, it
// limits a row's payload to under 4 GiB.
void PackedRowBuilder::put(std::uint8_t tag, const void* p, std::size_t len)
{
    tags_.push_back(tag);
    offsets_.push_back(static_cast<std::uint32_t>(payload_.size()));
    if (len)
        payload_.insert(payload_.end(), static_cast<const char*>(p),
                        static_cast<const char*>(p) + len);
}

void PackedRowBuilder::addNull()
{
    put(Null, nullptr, 0);
}

void PackedRowBuilder::addBool(bool v)
{
    const char b = v ? 1 : 0;
    put(Bool, &b, 1);
}

void PackedRowBuilder::addInt32(qint32 v)
{
    put(Int32, &v, sizeof v);
}

void PackedRowBuilder::addInt64(qint64 v)
{
    put(Int64, &v, sizeof v);
}

void PackedRowBuilder::addDouble(double v)
{
    put(Double, &v, sizeof v);
}

// `raw` is the scaled integer that Currency::fromRaw takes, not an amount in whole units.
void PackedRowBuilder::addMoney(qint64 raw)
{
    put(Money, &raw, sizeof raw);
}

void PackedRowBuilder::addDate(qint64 julianDay)
{
    put(Date, &julianDay, sizeof julianDay);
}

// Pure ASCII is copied as it stands; the first byte of 0x80 or above sends the whole text through
// QString. Zero bytes are stored as an empty text, not as NullText.
void PackedRowBuilder::addText(const char* utf8, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
        if (static_cast<unsigned char>(utf8[i]) >= 0x80) {
            // Through QString, so that malformed bytes come out as they would from a QString.
            const QByteArray mended =
                QString::fromUtf8(utf8, static_cast<qsizetype>(bytes)).toUtf8();
            put(Text, mended.constData(), static_cast<std::size_t>(mended.size()));
            return;
        }
    put(Text, utf8, bytes);
}

void PackedRowBuilder::addVariant(const QVariant& v)
{
    switch (tagFor(v)) {
    case Null:
        return addNull();
    case Bool:
        return addBool(v.toBool());
    case Int32:
        return addInt32(v.toInt());
    case Int64:
        return addInt64(v.toLongLong());
    case Double:
        return addDouble(v.toDouble());
    case Money:
        return addMoney(v.value<Currency>().raw());
    case Date:
        return addDate(v.toDate().toJulianDay());
    case LocalDateTime: {
        const QDateTime dt = v.toDateTime();
        // The Julian day takes bytes 0 to 7 and the milliseconds of the day bytes 8 to 11; decode
        // and compare read them at the same places.
        char bytes[12];
        const qint64 jd = dt.date().toJulianDay();
        const qint32 ms = dt.time().msecsSinceStartOfDay();
        std::memcpy(bytes, &jd, 8);
        std::memcpy(bytes + 8, &ms, 4);
        return put(LocalDateTime, bytes, sizeof bytes);
    }
    case Text: {
        const QByteArray t = static_cast<const QString*>(v.constData())->toUtf8();
        return put(Text, t.constData(), static_cast<std::size_t>(t.size()));
    }
    case NullText:
        return put(NullText, nullptr, 0);
    case Bytes: {
        const QByteArray b = v.toByteArray();
        return put(Bytes, b.constData(), static_cast<std::size_t>(b.size()));
    }
    case NullBytes:
        return put(NullBytes, nullptr, 0);
    case Other: {
        // Only the pointer goes into the payload. The count in others_ tells start, and later the
        // row, that there is something to delete.
        const QVariant* copy = new QVariant(v);
        put(Other, &copy, sizeof copy);
        ++others_;
        return;
    }
    }
}

PackedRow PackedRowBuilder::finish()
{
    const auto n = static_cast<std::uint32_t>(tags_.size());
    const std::size_t head = headerBytes(n);
    PackedRow row;
    // The block is asked for before the buffers change, so if this fails they still describe the
    // row and the next start can free its held values.
    row.data_ = static_cast<char*>(std::malloc(head + payload_.size()));
    if (!row.data_)
        throw std::bad_alloc();
    const Header h{n, others_};
    std::memcpy(row.data_, &h, sizeof h);
    // Closes the list with the payload's length: an Int32 followed by the text "abc" gives offsets
    // 0, 4, 7.
    offsets_.push_back(static_cast<std::uint32_t>(payload_.size()));
    std::memcpy(row.data_ + sizeof(Header), offsets_.data(),
                offsets_.size() * sizeof(std::uint32_t));
    if (n)
        std::memcpy(row.data_ + sizeof(Header) + (n + 1) * sizeof(std::uint32_t), tags_.data(), n);
    if (!payload_.empty())
        std::memcpy(row.data_ + head, payload_.data(), payload_.size());
    // The row owns the values held on the side now.
    tags_.clear();
    offsets_.clear();
    payload_.clear();
    others_ = 0;
    return row;
}

// data_ is already null from its initializer, so the release inside the assignment finds nothing
// to free.
PackedRow::PackedRow(const PackedRow& other)
{
    *this = other;
}

PackedRow& PackedRow::operator=(const PackedRow& other)
{
    // Without this test, release would free the very block that is about to be copied.
    if (this == &other)
        return *this;
    release();
    if (!other.data_)
        return *this;
    const std::uint32_t n = countOf(other.data_);
    // The header part plus the closing offset is the full size of the block.
    const std::size_t bytes = headerBytes(n) + offsetAt(other.data_, n);
    data_ = static_cast<char*>(std::malloc(bytes));
    if (!data_)
        throw std::bad_alloc();
    std::memcpy(data_, other.data_, bytes);
    // The byte copy duplicated the pointers as well. Each is replaced by one to a QVariant of this
    // row's own, or both rows would delete the same object.
    for (std::uint32_t i = 0; i < n && holdsOthers(data_); ++i) {
        const Cell c = cellOf(data_, static_cast<int>(i));
        if (c.tag == Other) {
            const QVariant* copy = new QVariant(*read<const QVariant*>(c.p));
            std::memcpy(const_cast<char*>(c.p), &copy, sizeof copy);
        }
    }
    return *this;
}

PackedRow& PackedRow::operator=(PackedRow&& other) noexcept
{
    if (this != &other) {
        release();
        data_ = other.data_;
        // The source becomes an empty row, so its destructor frees nothing.
        other.data_ = nullptr;
    }
    return *this;
}

PackedRow::~PackedRow()
{
    release();
}

void PackedRow::release()
{
    if (!data_)
        return;
    // The held QVariants go first, because their pointers are stored in the block that is freed
    // afterwards.
    const std::uint32_t n = holdsOthers(data_) ? countOf(data_) : 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Cell c = cellOf(data_, static_cast<int>(i));
        if (c.tag == Other)
            delete read<const QVariant*>(c.p);
    }
    std::free(data_);
    data_ = nullptr;
}

int PackedRow::size() const
{
    return data_ ? static_cast<int>(countOf(data_)) : 0;
}

QVariant PackedRow::value(int index) const
{
    return decode(cellOf(data_, index));
}

// True for an invalid QVariant and for an index outside the row. A null QString or QByteArray
// counts as a value here.
bool PackedRow::isNull(int index) const
{
    return cellOf(data_, index).tag == Null;
}

void PackedRow::unpackInto(std::vector<QVariant>& out) const
{
    const int n = size();
    // Grows `out` but does not shrink it; entries beyond the row's size keep what they held.
    if (static_cast<int>(out.size()) < n)
        out.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out[static_cast<std::size_t>(i)] = value(i);
}

std::size_t PackedRow::memoryUsed() const
{
    if (!data_)
        return 0;
    const std::uint32_t n = countOf(data_);
    std::size_t bytes = headerBytes(n) + offsetAt(data_, n);
    // A block of 33 bytes counts as 48 + 16 = 64.
    bytes = (bytes + 15) / 16 * 16 + 16; // what the allocator rounds to and keeps for itself
    for (std::uint32_t i = 0; i < n && holdsOthers(data_); ++i)
        if (cellOf(data_, static_cast<int>(i)).tag == Other)
            bytes += sizeof(QVariant) + 16;
    return bytes;
}

// The typed cases run on the packed bytes; a pair that fits none of them, such as a date against a
// text, is decoded and left to compareValues.
int PackedRow::compare(const PackedRow& a, int ai, const PackedRow& b, int bi, bool caseInsensitive)
{
    const Cell x = cellOf(a.data_, ai), y = cellOf(b.data_, bi);
    // Two NULLs are equal, and NULL comes before any value.
    if (x.tag == Null || y.tag == Null)
        return x.tag == y.tag ? 0 : (x.tag == Null ? -1 : 1);
    // NullText has length zero, so it compares equal to an empty text.
    const bool xText = x.tag == Text || x.tag == NullText;
    const bool yText = y.tag == Text || y.tag == NullText;
    if (xText && yText)
        return compareText(x.p, x.len, y.p, y.len, caseInsensitive);
    if (isInteger(x.tag) && isInteger(y.tag))
        return order(integerOf(x), integerOf(y));
    // Two amounts compare by their raw integers, which is exact. This has to come before the
    // general number case, which goes through double.
    if (x.tag == Money && y.tag == Money)
        return order(read<qint64>(x.p), read<qint64>(y.p));
    if (isNumber(x.tag) && isNumber(y.tag))
        return order(doubleOf(x), doubleOf(y));
    if (x.tag == Date && y.tag == Date)
        return order(read<qint64>(x.p), read<qint64>(y.p));
    if (x.tag == LocalDateTime && y.tag == LocalDateTime) {
        // The day decides, and the time of day only breaks a tie.
        const int d = order(read<qint64>(x.p), read<qint64>(y.p));
        return d != 0 ? d : order(read<qint32>(x.p + 8), read<qint32>(y.p + 8));
    }
    if ((x.tag == Bytes || x.tag == NullBytes) && (y.tag == Bytes || y.tag == NullBytes)) {
        const std::uint32_t n = std::min(x.len, y.len);
        const int c = n ? std::memcmp(x.p, y.p, n) : 0;
        return c != 0 ? (c < 0 ? -1 : 1) : order(x.len, y.len);
    }
    return compareValues(decode(x), decode(y), caseInsensitive);
}

int PackedRow::comparePrefix(const PackedRow& a, int ai, const PackedRow& prefix, int pi,
                             bool caseInsensitive)
{
    // With case folded, "Abcd" against the prefix "ab" gives 0, while "a" gives -1 because it is
    // shorter than the prefix. If either side is not a text, the whole values are compared.
    const Cell x = cellOf(a.data_, ai), p = cellOf(prefix.data_, pi);
    const bool xText = x.tag == Text || x.tag == NullText;
    const bool pText = p.tag == Text || p.tag == NullText;
    if (!xText || !pText)
        return compare(a, ai, prefix, pi, caseInsensitive);
    bool ascii = true;
    for (std::uint32_t i = 0; i < x.len && ascii; ++i)
        ascii = !(x.p[i] & 0x80);
    for (std::uint32_t i = 0; i < p.len && ascii; ++i)
        ascii = !(p.p[i] & 0x80);
    // The two cases of a letter can take different numbers of UTF-8 bytes, so here the text is cut
    // by QString length and not by bytes.
    if (caseInsensitive && !ascii) {
        const QString s = QString::fromUtf8(x.p, x.len), t = QString::fromUtf8(p.p, p.len);
        const int c = s.left(t.size()).compare(t, Qt::CaseInsensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // A UTF-8 prefix in bytes is a prefix in characters.
    return compareText(x.p, std::min(x.len, p.len), p.p, p.len, caseInsensitive);
}

// --- RowList -----------------------------------------------------------------------------------

std::size_t RowList::chunkOf(std::size_t index) const
{
    // The remembered chunk is checked against the present chunks first, since rows and chunks may
    // have come and gone after it was set.
    if (lastChunk_ < chunks_.size() && starts_[lastChunk_] <= index &&
        index < starts_[lastChunk_] + chunks_[lastChunk_].size())
        return lastChunk_;
    // Finds the first chunk that starts beyond index and steps back one. With starts 0, 512, 1024
    // and index 600 it finds 1024, so the row is in chunk 1. The index must be below size_.
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), index);
    lastChunk_ = static_cast<std::size_t>(it - starts_.begin()) - 1;
    return lastChunk_;
}

Row* RowList::at(std::size_t index) const
{
    if (index >= size_)
        return nullptr;
    const std::size_t c = chunkOf(index);
    return chunks_[c][index - starts_[c]];
}

// Trusts the start of the chunk before `chunk` and recomputes the rest. Passing the number of
// chunks changes nothing.
void RowList::renumberFrom(std::size_t chunk)
{
    std::size_t at = chunk == 0 ? 0 : starts_[chunk - 1] + chunks_[chunk - 1].size();
    for (std::size_t c = chunk; c < chunks_.size(); ++c) {
        starts_[c] = at;
        at += chunks_[c].size();
    }
}

// `index` may be at most size(), which appends.
void RowList::insert(std::size_t index, Row* row)
{
    if (chunks_.empty()) {
        chunks_.emplace_back();
        starts_.push_back(0);
    }
    // chunkOf answers only for positions in use, so an append takes the last chunk directly.
    std::size_t c = index >= size_ ? chunks_.size() - 1 : chunkOf(index);
    auto& chunk = chunks_[c];
    chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(index - starts_[c]), row);
    ++size_;
    // A chunk that reaches 1024 rows is cut into two of 512.
    if (chunk.size() >= 2 * kChunk) {
        std::vector<Row*> tail(chunk.begin() + kChunk, chunk.end());
        chunk.resize(kChunk);
        // This may move the chunks in memory, after which the reference `chunk` must not be used;
        // the tail was taken before.
        chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::move(tail));
        // The 0 only holds the place until renumberFrom fills in the real start.
        starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(c) + 1, 0);
    }
    renumberFrom(c + 1);
}

void RowList::erase(std::size_t index)
{
    if (index >= size_)
        return;
    const std::size_t c = chunkOf(index);
    auto& chunk = chunks_[c];
    chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(index - starts_[c]));
    --size_;
    // An empty chunk must not stay: partitionPoint calls back() on the chunks it probes.
    if (chunk.empty()) {
        chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c));
        starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(c));
        lastChunk_ = 0;
        renumberFrom(c);
    } else {
        renumberFrom(c + 1);
    }
}

void RowList::clear()
{
    chunks_.clear();
    starts_.clear();
    size_ = 0;
    lastChunk_ = 0;
}

void RowList::assign(const std::vector<Row*>& rows)
{
    clear();
    // 1300 rows become chunks of 512, 512 and 276. They are filled to half the splitting size,
    // which leaves room for later inserts.
    for (std::size_t i = 0; i < rows.size(); i += kChunk) {
        const std::size_t end = std::min(rows.size(), i + kChunk);
        chunks_.emplace_back(rows.begin() + static_cast<std::ptrdiff_t>(i),
                             rows.begin() + static_cast<std::ptrdiff_t>(end));
        starts_.push_back(i);
    }
    size_ = rows.size();
}

std::vector<Row*> RowList::toVector() const
{
    std::vector<Row*> out;
    out.reserve(size_);
    forEach([&out](Row* r) { out.push_back(r); });
    return out;
}

// Counts the room reserved for pointers and starts, not the rows themselves.
std::size_t RowList::memoryUsed() const
{
    std::size_t bytes = starts_.capacity() * sizeof(std::size_t);
    for (const auto& c : chunks_)
        bytes += c.capacity() * sizeof(Row*) + sizeof c;
    return bytes;
}

} // namespace db
