// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <memory>

#include <QString>
#include <QStringList>

class QSettings;

namespace settings {

// The per-user settings store ("Quorvane"/"Zolvo13", ~/.config/Quorvane/Zolvo13.ini), a section
// per group. Every value is kept as text: integers in decimal, booleans as 0 or 1, and any
// non-zero integer reads as true. A missing or unreadable value gives the caller's default.
// Names are matched ignoring letter case, as in the registry. Every write reaches the disk at
// once.
class RegistrySettings {
public:
    RegistrySettings();
    // A store in the given file, for tests and tools.
    explicit RegistrySettings(const QString& fileName);
    ~RegistrySettings();
    RegistrySettings(const RegistrySettings&) = delete;
    RegistrySettings& operator=(const RegistrySettings&) = delete;

    QString fileName() const;

    QString readString(const QString& section, const QString& name,
                       const QString& defaultValue) const;
    int readInteger(const QString& section, const QString& name, int defaultValue) const;
    bool readBool(const QString& section, const QString& name, bool defaultValue) const;

    void writeString(const QString& section, const QString& name, const QString& value);
    void writeInteger(const QString& section, const QString& name, int value);
    void writeBool(const QString& section, const QString& name, bool value);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& name) const;
    QStringList names(const QString& section) const;
    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& name);

private:
    QString storedKey(const QString& section, const QString& name) const;
    QString storedSection(const QString& section) const;
    void sync();

    std::unique_ptr<QSettings> settings_;
};

} // namespace settings
