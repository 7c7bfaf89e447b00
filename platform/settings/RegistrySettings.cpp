// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/settings/RegistrySettings.h"

#include <QSettings>

#include "platform/settings/Error.h"

namespace settings {

namespace {

// Keeps settings as text in a QSettings INI store and adds look-ups that ignore letter case.
// storedSection and storedKey use this search to turn the caller's names into the spelling already
// stored, so a write updates an existing entry instead of adding one in another case. The integer
// and boolean methods convert to and from the string ones. Writes and removals end in sync, which
// turns a failure into an exception. An empty result here means no match.
QString findIgnoringCase(const QStringList& list, const QString& name)
{
    for (const QString& entry : list) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

} // namespace

RegistrySettings::RegistrySettings()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Quorvane"), QStringLiteral("Zolvo13")))
{}

RegistrySettings::RegistrySettings(const QString& fileName)
    : settings_(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{}

// Defined here because the header only declares QSettings, and unique_ptr needs the full type to
// delete it.
RegistrySettings::~RegistrySettings() = default;

QString RegistrySettings::fileName() const
{
    return settings_->fileName();
}

QString RegistrySettings::storedSection(const QString& section) const
{
    // childGroups lists the groups below the current one, so this needs no group to be open. An
    // unknown section comes back as given, which lets a write create it.
    const QString found = findIgnoringCase(settings_->childGroups(), section);
    return found.isEmpty() ? section : found;
}

// The key as stored when one exists in another letter case, else the caller's spelling.
QString RegistrySettings::storedKey(const QString& section, const QString& name) const
{
    // Resolved before beginGroup, since inside the group the search would see only its subgroups.
    // With Grid/Width stored, grid and WIDTH give Grid/Width, while grid and Height give
    // Grid/Height.
    const QString group = storedSection(section);
    settings_->beginGroup(group);
    const QString found = findIgnoringCase(settings_->childKeys(), name);
    settings_->endGroup();
    return group + QLatin1Char('/') + (found.isEmpty() ? name : found);
}

QString RegistrySettings::readString(const QString& section, const QString& name,
                                     const QString& defaultValue) const
{
    const QVariant value = settings_->value(storedKey(section, name));
    // An invalid variant means that the key is absent; an entry stored empty is valid and is
    // returned as empty text.
    if (!value.isValid())
        return defaultValue;
    // An unquoted "a, b" edited into the file reads back as a list; it is still one text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

int RegistrySettings::readInteger(const QString& section, const QString& name,
                                  int defaultValue) const
{
    bool ok = false;
    // The empty default fails the conversion, so missing and non-numeric entries both give
    // defaultValue.
    const int value = readString(section, name, QString()).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

bool RegistrySettings::readBool(const QString& section, const QString& name,
                                bool defaultValue) const
{
    return readInteger(section, name, defaultValue ? 1 : 0) != 0;
}

void RegistrySettings::writeString(const QString& section, const QString& name,
                                   const QString& value)
{
    settings_->setValue(storedKey(section, name), value);
    sync();
}

void RegistrySettings::writeInteger(const QString& section, const QString& name, int value)
{
    writeString(section, name, QString::number(value));
}

void RegistrySettings::writeBool(const QString& section, const QString& name, bool value)
{
    writeString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool RegistrySettings::sectionExists(const QString& section) const
{
    // Asks the list directly, because storedSection returns a name even when nothing matches.
    return !findIgnoringCase(settings_->childGroups(), section).isEmpty();
}

bool RegistrySettings::valueExists(const QString& section, const QString& name) const
{
    return settings_->contains(storedKey(section, name));
}

QStringList RegistrySettings::names(const QString& section) const
{
    // The argument is worked out before the group opens, so the section search still runs at the
    // top level. endGroup must follow, or later keys would be resolved inside this group.
    settings_->beginGroup(storedSection(section));
    const QStringList keys = settings_->childKeys();
    settings_->endGroup();
    return keys;
}

void RegistrySettings::eraseSection(const QString& section)
{
    // Removing a group's name removes all the keys below it.
    settings_->remove(storedSection(section));
    sync();
}

void RegistrySettings::deleteKey(const QString& section, const QString& name)
{
    settings_->remove(storedKey(section, name));
    sync();
}

void RegistrySettings::sync()
{
    // QSettings delays its writes and sync returns nothing, so the outcome has to be read from
    // status afterwards.
    settings_->sync();
    if (settings_->status() != QSettings::NoError)
        throw Error(
            QStringLiteral("Unable to save the settings file %1").arg(settings_->fileName()));
}

} // namespace settings
