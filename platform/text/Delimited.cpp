// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/text/Delimited.h"

#include <array>

#include <QFile>
#include <QStringDecoder>

#include "platform/core/Error.h"

namespace text {

namespace {

// The characters of bytes 0x80 to 0x9F; 0 where the set has none.
constexpr std::array<char16_t, 32> kHigh{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of a character in Windows-1252; 0 when it has none (NUL itself aside).
char byteOf(char16_t u)
{
    // Outside 0x80 to 0x9F the character and its byte have the same number. Others are looked up
    // in kHigh, where the position gives the byte: 0x20AC is entry 0 and becomes 0x80.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] != 0 && kHigh[i] == u)
            return static_cast<char>(0x80 + i);
    return 0;
}

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

// Runs before each value is appended. The first value of a record only notes where the record
// starts; later ones get the separator in front, so none trails at the end. A null separator joins
// the values directly.
void DelimitedWriter::separate()
{
    if (recordStarted_) {
        if (!dialect_.separator.isNull())
            text_ += dialect_.separator;
    } else {
        recordStart_ = text_.size();
    }
    recordStarted_ = true;
}

void DelimitedWriter::addText(const QString& value)
{
    separate();
    // Without a qualifier nothing can protect a separator or line break inside a value, so each
    // becomes a space and the record keeps its shape.
    if (dialect_.qualifier.isNull()) {
        text_.reserve(text_.size() + value.size());
        for (qsizetype i = 0; i < value.size(); ++i) {
            const QChar c = value.at(i);
            if (c == QLatin1Char('\r') && i + 1 < value.size() && value.at(i + 1) == u'\n')
                continue; // CR LF gives one space
            text_ += (isLineBreak(c) || c == dialect_.separator) ? QLatin1Char(' ') : c;
        }
        return;
    }
    const QChar q = dialect_.qualifier;
    text_ += q;
    // A qualifier inside the value is doubled, which next() turns back into one: with a double
    // quote as qualifier, a"b is written as "a""b".
    for (const QChar c : value) {
        if (c == q)
            text_ += q;
        text_ += c;
    }
    text_ += q;
}

// The value goes in as it is, without qualifier or replacement, so it must not hold a separator or
// line break.
void DelimitedWriter::addBare(const QString& value)
{
    separate();
    text_ += value;
}

// Clears recordStarted_, so the next value begins a new record without a separator. A record
// without values consists of recordEnd alone.
void DelimitedWriter::endRecord()
{
    if (!recordStarted_)
        recordStart_ = text_.size();
    text_ += dialect_.recordEnd;
    recordStarted_ = false;
    recordStart_ = text_.size();
}

DelimitedReader::DelimitedReader(QStringView text, DelimitedDialect dialect)
    : text_(text)
    , dialect_(std::move(dialect))
{}

// Reads one record from pos_ and leaves pos_ behind its line break, so repeated calls walk through
// the text. At the end it returns false with fields empty.
bool DelimitedReader::next(QStringList& fields)
{
    fields.clear();
    const qsizetype n = text_.size();
    const QChar sep = dialect_.separator;
    const QChar q = dialect_.qualifier;
    // Blank lines are skipped.
    while (pos_ < n && isLineBreak(text_[pos_]))
        ++pos_;
    if (pos_ >= n)
        return false;
    QString field;
    bool quotedField = false;
    for (;;) {
        // The end of the text closes the last field too, even an empty one: "a," gives "a" and "".
        if (pos_ >= n) {
            fields << field;
            break;
        }
        const QChar c = text_[pos_];
        // A qualifier counts as one only at the start of a field; in 5"x it is ordinary text.
        if (!q.isNull() && c == q && field.isEmpty() && !quotedField) {
            // A qualified value: up to the qualifier that is not doubled.
            quotedField = true;
            ++pos_;
            // Separators and line breaks in here belong to the value, so a record can span several
            // lines. If the closing qualifier is missing, the value runs to the end of the text.
            while (pos_ < n) {
                const QChar d = text_[pos_++];
                if (d == q) {
                    if (pos_ < n && text_[pos_] == q) {
                        field += q;
                        ++pos_;
                        continue;
                    }
                    break;
                }
                field += d;
            }
            continue;
        }
        if (!sep.isNull() && c == sep) {
            fields << field;
            field.clear();
            quotedField = false;
            ++pos_;
            continue;
        }
        if (isLineBreak(c)) {
            fields << field;
            ++pos_;
            if (c == QLatin1Char('\r') && pos_ < n && text_[pos_] == QLatin1Char('\n'))
                ++pos_;
            break;
        }
        field += c; // text after a closing qualifier is kept, as spreadsheets do
        ++pos_;
    }
    // Counts records, not lines: skipped blank lines do not add to it, and a value with line
    // breaks counts once with its record.
    ++record_;
    return true;
}

std::vector<QStringList> ReadDelimited(QStringView text, const DelimitedDialect& dialect,
                                       int firstRow, int lastRow)
{
    std::vector<QStringList> rows;
    DelimitedReader reader(text, dialect);
    QStringList fields;
    // The limit is tested before reading, so nothing past lastRow is parsed; zero or less means no
    // limit. Rows 2 to 3 keep the records numbered 2 and 3.
    while ((lastRow <= 0 || reader.recordNumber() < lastRow) && reader.next(fields))
        if (reader.recordNumber() >= firstRow)
            rows.push_back(fields);
    return rows;
}

QString DecodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    bool ascii = true;
    for (const char b : bytes)
        if (static_cast<unsigned char>(b) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);
    // Stateless makes a sequence cut off at the end of the bytes an error instead of keeping it
    // for a further call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts only when its result becomes a QString, so the type must be spelled
    // out: with auto, hasError() would be asked before any decoding.
    QString decoded = utf8(bytes);
    if (!utf8.hasError())
        return decoded;
    return fromWindows1252(bytes);
}

QString ReadTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw core::Error(
            QStringLiteral("Cannot read the file \"%1\": %2").arg(path, file.errorString()));
    return DecodeText(file.readAll());
}

QByteArray toWindows1252(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char b = byteOf(c.unicode());
        out += (b != 0 || c.unicode() == 0) ? b : '?';
    }
    return out;
}

bool fitsWindows1252(QStringView text)
{
    // Uses the same lookup as toWindows1252(), so true means that no character would be replaced
    // by "?" there.
    for (const QChar c : text)
        if (c.unicode() >= 0x80 && byteOf(c.unicode()) == 0)
            return false;
    return true;
}

QString fromWindows1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        // char may be signed, and a negative value would miss the range test and the table index.
        // Bytes without an entry in kHigh keep their number as the character, so no input fails.
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0x80 && u < 0xA0)
            out += kHigh[u - 0x80] ? QChar(kHigh[u - 0x80]) : QChar(u);
        else
            out += QChar(u);
    }
    return out;
}

} // namespace text
