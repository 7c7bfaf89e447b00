// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <QString>
#include <QtGlobal>

namespace shell {

// The text with the characters that file names may not hold removed: " < > : ? | / \ * and
// control characters. A name of dots only ("." or "..") comes back empty, so that a result never
// names a folder above the one it is put in.
QString MakeSafeFileName(const QString& text);

// Makes folder with its missing parents for company data. The folders made, and folder itself
// when this account owns it, are closed to every other account (0700); shared gives them to the
// group of the folder above instead (02770, so what is made inside keeps that group), as a
// terminal server shares its data among the accounts of that group. False when it failed.
bool MakeDataFolder(const QString& folder, bool shared);

// The folder name for a company or connection: MakeSafeFileName of the text, or "Company" when
// nothing of it is left (".."), so that the folder is never the one it is put in.
QString FolderNameFor(const QString& text);

// True for an existing folder with no entries at all (hidden ones count); false for a missing one.
bool IsFolderEmpty(const QString& folder);

// Copies every file of source matching mask ("*.dat", "*.*") into target under the same name.
// An existing target file is replaced only when overwrite is set, otherwise it is kept and the
// other files are still copied. True when at least one entry of source matched. Masks match
// ignoring letter case. A file that cannot be copied keeps its old copy in target; once every
// file was tried, shell::Error names each that failed. A copy of a folder onto itself is
// refused with shell::Error.
bool CopyFilesByMask(const QString& source, const QString& target, const QString& mask,
                     bool overwrite);

// Size in bytes of a file (relative names from the current folder); -1 when there is no such file.
qint64 FileSize64(const QString& fileName);

// Deletes every file of folder whose extension is extension ("tmp" or ".tmp", any letter case).
// Files that cannot be deleted are left in place: this is clean-up.
void DeleteFilesByExtension(const QString& folder, const QString& extension);

} // namespace shell
