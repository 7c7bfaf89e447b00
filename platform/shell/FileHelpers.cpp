// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/shell/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace shell {

namespace {

// Windows reads "*.*" as every name, with or without a dot.
QString nameFilter(const QString& mask)
{
    return mask == QStringLiteral("*.*") ? QStringLiteral("*") : mask;
}

constexpr QDir::Filters AnyEntry =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
constexpr QDir::Filters AnyFile = QDir::Files | QDir::Hidden | QDir::System;

} // namespace

QString MakeSafeFileName(const QString& text)
{
    static const QString forbidden = QStringLiteral("\"<>:?|/\\*");
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!forbidden.contains(c) && c.unicode() >= 0x20 && c.unicode() != 0x7f)
            result.append(c);
    }
    if (result == QStringLiteral(".") || result == QStringLiteral(".."))
        return {};
    return result;
}

bool IsFolderEmpty(const QString& folder)
{
    // A folder that cannot be listed is not known to be empty.
    const QFileInfo info(folder);
    return info.isDir() && info.isReadable() && info.isExecutable() &&
           QDir(folder).isEmpty(AnyEntry);
}

bool CopyFilesByMask(const QString& source, const QString& target, const QString& mask,
                     bool overwrite)
{
    // An empty name would mean the current folder.
    if (source.isEmpty() || target.isEmpty())
        return false;
    const QDir from(source);
    const QDir to(target);
    if (!from.exists())
        return false;
    const QStringList matched = from.entryList({nameFilter(mask)}, AnyEntry);
    for (const QString& name : matched) {
        const QString sourceFile = from.filePath(name);
        if (!QFileInfo(sourceFile).isFile())
            continue;
        const QString targetFile = to.filePath(name);
        if (QFileInfo::exists(targetFile)) {
            if (!overwrite)
                continue;
            QFile::remove(targetFile);
        }
        QFile::copy(sourceFile, targetFile);
    }
    return !matched.isEmpty();
}

qint64 FileSize64(const QString& fileName)
{
    if (fileName.isEmpty())
        return -1;
    const QFileInfo info(QFileInfo(fileName).absoluteFilePath());
    return info.isFile() ? info.size() : -1;
}

void DeleteFilesByExtension(const QString& folder, const QString& extension)
{
    if (folder.isEmpty())
        return;
    QString suffix = extension;
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.") + suffix}, AnyFile);
    for (const QString& name : files)
        QFile::remove(dir.filePath(name));
}

} // namespace shell
