// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The temporary folder of this running copy of the program: a subfolder of the program's
// temporary folder named after the process, so that a copy that ends cleans only its own files
// and never those of another copy running beside it.
#pragma once

#include <QString>

class TRunTempFolder {
public:
    // Makes a new subfolder of `tempFolder`, and cleans the subfolders that copies no longer
    // running left behind.
    explicit TRunTempFolder(const QString& tempFolder);
    ~TRunTempFolder();
    TRunTempFolder(const TRunTempFolder&) = delete;
    TRunTempFolder& operator=(const TRunTempFolder&) = delete;

    QString path() const { return path_; }
    // Deletes this copy's files with the extensions Dat and tmp (letter case ignored); the
    // folder goes too when nothing else is left in it.
    void DeleteTempFiles();

    // "run-<process id>-<random>"
    static bool IsRunFolderOf(const QString& name, qint64* pid);

private:
    static void clean(const QString& folder);
    QString path_;
};
