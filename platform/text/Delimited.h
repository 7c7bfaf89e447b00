// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Delimited text files (comma-separated and the like): a writer with the dialect's separator,
// record end and text qualifier, and the Windows-1252 ("ANSI") character set that such files
// exchanged with other programs are written and read in.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace text {

struct DelimitedDialect {
    QChar separator = QLatin1Char(',');
    QString recordEnd = QStringLiteral("\r\n");
    QChar qualifier = QLatin1Char('"');
};

// Builds the text of a file record by record. Texts are enclosed in the qualifier (a qualifier
// inside is doubled); numbers and empty values are written bare.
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

private:
    void separate();
    DelimitedDialect dialect_;
    QString text_;
    bool recordStarted_ = false;
};

// Windows-1252: Latin-1 with the printable characters of 0x80-0x9F (euro sign, typographic
// quotes, dashes...). A character the set lacks becomes "?".
QByteArray toWindows1252(const QString& text);
QString fromWindows1252(const QByteArray& bytes);

} // namespace text
