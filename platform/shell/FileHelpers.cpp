// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/shell/FileHelpers.h"

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/Error.h"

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

// Writes the copy under a temporary name in the target folder and renames it over the old file
// only once complete, so a failed copy leaves the old file as it was. Empty when it worked.
QString copyReplacing(const QString& sourceFile, const QString& targetFile)
{
    QFile in(sourceFile);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QSaveFile out(targetFile);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            return in.errorString();
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            const QString error = out.errorString();
            out.cancelWriting();
            return error;
        }
    }
    if (!out.commit())
        return out.errorString();
    QFile::setPermissions(targetFile, in.permissions());
    return {};
}

// Gives a folder of this account the access of a data folder.
bool closeFolder(const QByteArray& name, bool shared, bool made)
{
    // A link the user put in place of the folder is followed, as every other use of it is.
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (st.st_uid != ::geteuid())
        return true;
    if (shared && made) {
        // The group of the folder above; one this account is no member of stays its own.
        const QByteArray parent = QFile::encodeName(QFileInfo(QFile::decodeName(name)).path());
        struct stat up {};
        if (::stat(parent.constData(), &up) == 0 && up.st_gid != st.st_gid)
            (void)::chown(name.constData(), uid_t(-1), up.st_gid);
    }
    const mode_t mode = shared ? (S_ISGID | S_IRWXU | S_IRWXG) : S_IRWXU;
    return (st.st_mode & 07777) == mode || ::chmod(name.constData(), mode) == 0;
}

} // namespace

bool MakeDataFolder(const QString& folder, bool shared)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The missing folders, outermost first.
    QStringList missing;
    for (QString p = path; !QFileInfo::exists(p); p = QFileInfo(p).path()) {
        missing.prepend(p);
        if (QFileInfo(p).path() == p)
            break;
    }
    for (const QString& p : missing) {
        const QByteArray name = QFile::encodeName(p);
        if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
        if (!closeFolder(name, shared, true))
            return false;
    }
    return missing.contains(path) || closeFolder(QFile::encodeName(path), shared, false);
}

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

QString FolderNameFor(const QString& text)
{
    const QString name = MakeSafeFileName(text);
    return name.isEmpty() ? QStringLiteral("Company") : name;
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
    // The same folder written another way ("dir" and "dir/."): replacing a file by itself
    // would lose it.
    if (!matched.isEmpty() && QFileInfo(target).exists() &&
        QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        throw Error(QStringLiteral("Cannot copy the files of a folder onto themselves"),
                    QDir::toNativeSeparators(source), false);
    QStringList failures;
    for (const QString& name : matched) {
        const QString sourceFile = from.filePath(name);
        if (!QFileInfo(sourceFile).isFile())
            continue;
        const QString targetFile = to.filePath(name);
        if (QFileInfo::exists(targetFile) && !overwrite)
            continue;
        const QString error = copyReplacing(sourceFile, targetFile);
        if (!error.isEmpty())
            failures << QStringLiteral("%1: %2").arg(name, error);
    }
    if (!failures.isEmpty())
        throw Error(
            QStringLiteral("Cannot copy every file to %1").arg(QDir::toNativeSeparators(target)),
            failures.join(QLatin1Char('\n')), false);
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
