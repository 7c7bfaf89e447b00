// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Who may read the files that hold company data: the account that keeps them and, where an
// installation shares the folder with a group, that group; never every account of the computer.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace core {

// The mode of a data file kept in folder: 0600, or 0660 where the folder's group may enter and
// write the folder (a shared folder, 02770). The user's umask plays no part.
inline mode_t dataFileMode(const QString& folder)
{
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return 0600;
    return (st.st_mode & S_IRWXG) == S_IRWXG ? 0660 : 0600;
}

// Gives a file of this account the mode its folder calls for; files of other accounts, links
// and missing files are left alone. False when the mode could not be set.
inline bool restrictDataFile(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return true;
    const mode_t mode = dataFileMode(QFileInfo(file).absolutePath());
    if ((st.st_mode & 07777) == mode)
        return true;
    return ::chmod(name.constData(), mode) == 0;
}

} // namespace core
