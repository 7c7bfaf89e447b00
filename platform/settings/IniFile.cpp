// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/settings/IniFile.h"

#include <algorithm>

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include "platform/settings/Error.h"

namespace settings {

namespace {

// Parses INI text into a preamble and an ordered list of sections, answers look-ups from that
// memory, and rebuilds the whole text for a save. Look-ups go through findSection and findLine,
// which rest on this comparison. Writers change the lists in setValue and then call save. Values
// stay in their stored form, quotes included, so readValue and storedValue must remain inverse to
// each other. The file is read only by reload, so a save writes what the object holds, not what
// the file has gained since.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Files written on Windows may be in the ANSI code page rather than UTF-8.
QString decode(const QByteArray& bytes)
{
    // An invalid UTF-8 sequence sets the decoder's error flag, and the whole file is then read as
    // Latin-1, where each byte is one character and nothing can fail. A lone byte E9 between ASCII
    // letters becomes é. As save writes UTF-8, such a file changes encoding on its first write.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

bool enclosedInQuotes(const QString& text)
{
    // The size test comes first because front and back need a non-empty string, and it keeps a
    // single quote character from counting as both ends of a pair.
    return text.size() >= 2 &&
           (text.front() == QLatin1Char('"') || text.front() == QLatin1Char('\'')) &&
           text.back() == text.front();
}

// The value as it reads back: without surrounding spaces and one pair of enclosing quotes.
QString readValue(const QString& stored)
{
    const QString value = stored.trimmed();
    return enclosedInQuotes(value) ? value.mid(1, value.size() - 2) : value;
}

// The value as written, so that readValue gives it back unchanged.
QString storedValue(const QString& value)
{
    // Quotes are added only where readValue would take something away. The text 'x', with its own
    // quotes, is stored as "'x'", and reading strips just the outer pair; a b is stored bare.
    if (value != value.trimmed() || enclosedInQuotes(value))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

} // namespace

IniFile::IniFile(const QString& fileName)
    : fileName_(fileName)
{
    reload();
}

void IniFile::setFilePermissions(QFileDevice::Permissions permissions)
{
    permissions_ = permissions;
    setPermissions_ = true;
}

void IniFile::reload()
{
    // Memory is emptied before the file is opened, so a file that cannot be opened leaves no old
    // entries behind.
    preamble_.clear();
    sections_.clear();

    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = decode(file.readAll());

    // The list that receives the next row: the preamble until a header appears, then the newest
    // section. It is set again after each header because appending can move the sections in
    // memory.
    QVector<Line>* lines = &preamble_;
    const QStringList rows = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QString row = rows.at(i);
        // Rows ending in CR LF lose the CR here, and save ends lines with LF alone.
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        if (i == rows.size() - 1 && row.isEmpty())
            break; // the newline that ends the last line
        const QString trimmed = row.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // A repeated header makes a second section of the same name. Both are written back,
            // but findSection returns the first.
            sections_.append(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            lines = &sections_.last().lines;
            continue;
        }
        const qsizetype equals = row.indexOf(QLatin1Char('='));
        const bool comment =
            trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
        // The first equals sign splits the row, so Url=a=b gives the name Url and the value a=b. A
        // row with nothing before the sign is kept as text, because an empty name marks a line
        // that is written back verbatim.
        if (equals > 0 && !comment && !row.left(equals).trimmed().isEmpty())
            lines->append(Line{row.left(equals).trimmed(), row.mid(equals + 1).trimmed(), {}});
        else
            lines->append(Line{{}, {}, row});
    }
}

const IniFile::Section* IniFile::findSection(const QString& section) const
{
    const auto it = std::find_if(sections_.cbegin(), sections_.cend(),
                                 [&](const Section& s) { return sameName(s.name, section); });
    return it == sections_.cend() ? nullptr : &*it;
}

IniFile::Section* IniFile::findSection(const QString& section)
{
    // The pointer leads into sections_, so it holds only until a section is added or removed.
    const auto it = std::find_if(sections_.begin(), sections_.end(),
                                 [&](const Section& s) { return sameName(s.name, section); });
    return it == sections_.end() ? nullptr : &*it;
}

const IniFile::Line* IniFile::findLine(const QString& section, const QString& name) const
{
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    const auto it = std::find_if(s->lines.cbegin(), s->lines.cend(), [&](const Line& line) {
        // Comments and blank lines have empty names; without this test a look-up for an empty name
        // would match one of them.
        return !line.name.isEmpty() && sameName(line.name, name);
    });
    return it == s->lines.cend() ? nullptr : &*it;
}

QString IniFile::readString(const QString& section, const QString& name,
                            const QString& defaultValue) const
{
    const Line* line = findLine(section, name);
    // An entry that is present but empty gives an empty text, not the default.
    return line ? readValue(line->value) : defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& name, int defaultValue) const
{
    bool ok = false;
    // The empty default makes a missing entry fail the conversion, so missing, non-numeric and
    // out-of-range values all end in defaultValue.
    const int value = readString(section, name, QString()).toInt(&ok);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& name, bool defaultValue) const
{
    // Any non-zero number is true. A word such as yes is not a number and gives the default.
    return readInteger(section, name, defaultValue ? 1 : 0) != 0;
}

void IniFile::setValue(const QString& section, const QString& name, const QString& value)
{
    // Anything that would read back as another line, header or comment is refused.
    const auto breaksLine = [](const QString& text) {
        return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    };
    const QString key = name.trimmed();
    // Checked before the lists are touched, so a refused entry is not half added. A name a=b, for
    // instance, would read back as the name a.
    if (key.isEmpty() || key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char(';')) ||
        key.startsWith(QLatin1Char('#')) || key.startsWith(QLatin1Char('[')) || breaksLine(key) ||
        breaksLine(value) || breaksLine(section) || section.contains(QLatin1Char(']')))
        throw Error(QStringLiteral("Cannot write \"%1\" to %2").arg(name, fileName_));

    Section* s = findSection(section);
    if (!s) {
        sections_.append(Section{section, {}});
        // Stays valid below, since no further section is added in this call.
        s = &sections_.last();
    }
    auto it = std::find_if(s->lines.begin(), s->lines.end(), [&](const Line& line) {
        return !line.name.isEmpty() && sameName(line.name, name);
    });
    if (it != s->lines.end()) {
        // Only the value changes; the name keeps the spelling it has in the file.
        it->value = storedValue(value);
    } else {
        // New names go after the section's last value, ahead of trailing blank lines.
        auto last = s->lines.end();
        // With the lines A=1, blank, blank, the walk stops after A=1 and the new name lands there.
        // A comment also stops it, so a name added after a closing comment follows that comment.
        while (last != s->lines.begin() && (last - 1)->name.isEmpty() &&
               (last - 1)->text.trimmed().isEmpty())
            --last;
        s->lines.insert(last, Line{name.trimmed(), storedValue(value), {}});
    }
}

void IniFile::writeString(const QString& section, const QString& name, const QString& value)
{
    setValue(section, name, value);
    save();
}

void IniFile::writeStrings(const QString& section, const QList<QPair<QString, QString>>& values)
{
    // A refused entry throws before save is reached, so the file keeps its former content.
    for (const auto& [name, value] : values)
        setValue(section, name, value);
    save();
}

void IniFile::writeInteger(const QString& section, const QString& name, int value)
{
    writeString(section, name, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& name, bool value)
{
    writeString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& name) const
{
    return findLine(section, name) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList result;
    for (const Section& s : sections_)
        result.append(s.name);
    return result;
}

QStringList IniFile::names(const QString& section) const
{
    QStringList result;
    if (const Section* s = findSection(section)) {
        for (const Line& line : s->lines) {
            if (!line.name.isEmpty())
                result.append(line.name);
        }
    }
    return result;
}

void IniFile::eraseSection(const QString& section)
{
    // Removes each section of this name, repeated headers included; otherwise a later one would
    // surface in look-ups. The file is left alone when nothing matched.
    const auto removed =
        sections_.removeIf([&](const Section& s) { return sameName(s.name, section); });
    if (removed > 0)
        save();
}

void IniFile::clear()
{
    preamble_.clear();
    sections_.clear();
}

void IniFile::deleteKey(const QString& section, const QString& name)
{
    Section* s = findSection(section);
    if (!s)
        return;
    // Repeated names within the section go together, so no earlier duplicate hides a value that
    // would then reappear.
    const auto removed = s->lines.removeIf(
        [&](const Line& line) { return !line.name.isEmpty() && sameName(line.name, name); });
    if (removed > 0)
        save();
}

void IniFile::save() const
{
    QString text;
    // Named lines are rebuilt without spaces around the sign: a = 1 is saved as a=1.
    const auto writeLines = [&text](const QVector<Line>& lines) {
        for (const Line& line : lines) {
            if (line.name.isEmpty())
                text += line.text;
            else
                text += line.name + QLatin1Char('=') + line.value;
            text += QLatin1Char('\n');
        }
    };
    writeLines(preamble_);
    for (const Section& s : sections_) {
        text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        writeLines(s.lines);
    }

    // QSaveFile writes to a temporary file and replaces the target in commit, so leaving by an
    // exception before that keeps the old file.
    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Unable to write the settings file %1: %2")
                        .arg(fileName_, file.errorString()));
    // Narrow the permissions before any content reaches the disk.
    if (setPermissions_)
        file.setPermissions(permissions_);
    file.write(text.toUtf8());
    // Also covers the write above: QSaveFile remembers a failed write and then refuses to commit.
    if (!file.commit())
        throw Error(QStringLiteral("Unable to write the settings file %1: %2")
                        .arg(fileName_, file.errorString()));
}

} // namespace settings
