// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Delimited text files (comma-separated and the like): a reader and a writer with the dialect's
// separator, record end and text qualifier, and the character sets such files come in. Files
// exchanged with other programs are written in Windows-1252 ("ANSI"); files read may also be
// UTF-8, with or without a byte-order mark.
#pragma once

#include <vector>

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace text {

struct DelimitedDialect {
    QChar separator = QLatin1Char(',');         // a null QChar: one field per record
    QString recordEnd = QStringLiteral("\r\n"); // written; CR LF, CR and LF are all read
    QChar qualifier = QLatin1Char('"');         // a null QChar: no qualifier
};

// Builds the text of a file record by record. Texts are enclosed in the qualifier (a qualifier
// inside is doubled); numbers and empty values are written bare. Without a qualifier a line
// break or a separator inside a text would split the record, so each becomes a space.
class DelimitedWriter {
public:
    explicit DelimitedWriter(DelimitedDialect dialect = {})
        : dialect_(std::move(dialect))
    {}

    void addText(const QString& value);
    // A number already in its text form ("12.50", "-3"), or an empty field.
    void addBare(const QString& value);
    void endRecord();
    const QString& text() const { return text_; }
    // Where the record being written (or the next one) starts in text().
    qsizetype recordStart() const { return recordStart_; }

private:
    void separate();
    DelimitedDialect dialect_;
    QString text_;
    bool recordStarted_ = false;
    qsizetype recordStart_ = 0;
};

// Reads records one at a time. Outside a qualified value CR LF, CR and LF each end a record; a
// qualified value may hold separators, line breaks and doubled qualifiers. A qualifier that is
// never closed runs to the end of the text. Lines with nothing on them are no records.
class DelimitedReader {
public:
    DelimitedReader(QStringView text, DelimitedDialect dialect);
    // The next record's fields; false at the end.
    bool next(QStringList& fields);
    // 1-based number of the record last read.
    int recordNumber() const { return record_; }

private:
    QStringView text_;
    DelimitedDialect dialect_;
    qsizetype pos_ = 0;
    int record_ = 0;
};

// Records `firstRow` to `lastRow` (1-based, both included; lastRow 0 reads to the end).
std::vector<QStringList> ReadDelimited(QStringView text, const DelimitedDialect& dialect,
                                       int firstRow = 1, int lastRow = 0);

// The text of a file's bytes: UTF-8 after a byte-order mark or when the bytes are valid UTF-8,
// else Windows-1252.
QString DecodeText(const QByteArray& bytes);
// The decoded text of a file; throws core::Error with the user's message when it cannot be read.
QString ReadTextFile(const QString& path);

// Windows-1252: Latin-1 with the printable characters of 0x80-0x9F (euro sign, typographic
// quotes, dashes...). A character the set lacks becomes "?".
QByteArray toWindows1252(QStringView text);
QString fromWindows1252(const QByteArray& bytes);
// Whether every character of the text has a byte in Windows-1252.
bool fitsWindows1252(QStringView text);

} // namespace text
