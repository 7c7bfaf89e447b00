// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <QFileDevice>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace settings {

// A standard INI file ("Admin.ini", "GridSettings.ini", connection files) kept as written: the
// letter case and order of sections and names, comments and blank lines survive a rewrite.
// Look-ups ignore letter case and values lose surrounding spaces and one pair of enclosing
// quotes, as with INI files on Windows; a value that needs them to read back as written (spaces
// at either end, enclosing quotes of its own) is written in double quotes. Every write is saved at
// once, atomically, so a crash never leaves half a file. A missing file reads as empty; a write
// that cannot be saved throws settings::Error.
class IniFile {
public:
    explicit IniFile(const QString& fileName);

    QString fileName() const { return fileName_; }

    // Permissions given to the file on every save (default: the user's umask decides).
    void setFilePermissions(QFileDevice::Permissions permissions);

    QString readString(const QString& section, const QString& name,
                       const QString& defaultValue) const;
    int readInteger(const QString& section, const QString& name, int defaultValue) const;
    bool readBool(const QString& section, const QString& name, bool defaultValue) const;

    void writeString(const QString& section, const QString& name, const QString& value);
    void writeInteger(const QString& section, const QString& name, int value);
    void writeBool(const QString& section, const QString& name, bool value);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& name) const;
    QStringList sections() const;
    QStringList names(const QString& section) const;

    // Several names of one section in one save, in the order given.
    void writeStrings(const QString& section, const QList<QPair<QString, QString>>& values);

    void eraseSection(const QString& section);
    // Forgets every section and name held in memory; the file changes on the next write.
    void clear();
    void deleteKey(const QString& section, const QString& name);

    // Reads the file again, dropping what is held in memory.
    void reload();

private:
    struct Line {
        QString name; // empty for a comment or blank line
        QString value;
        QString text; // the line as read, for comments and blank lines
    };
    struct Section {
        QString name;
        QVector<Line> lines;
    };

    const Section* findSection(const QString& section) const;
    Section* findSection(const QString& section);
    const Line* findLine(const QString& section, const QString& name) const;
    void setValue(const QString& section, const QString& name, const QString& value);
    void save() const;

    QString fileName_;
    QVector<Line> preamble_; // lines before the first section header
    QVector<Section> sections_;
    QFileDevice::Permissions permissions_;
    bool setPermissions_ = false;
};

} // namespace settings
