// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Zip archives: a writer that streams files into a new archive, a read-back check of every
// entry, and an extractor that writes an archive only below one folder and refuses entries that
// would leave it, links and archives larger than the room left on the disk.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "platform/core/Error.h"

namespace archive {

// An archive that cannot be written, read or extracted; the message names the file or entry.
class Error : public core::Error {
public:
    using core::Error::Error;
};

// The user stopped the work through the progress callback.
class Cancelled : public Error {
public:
    Cancelled()
        : Error(QStringLiteral("Cancelled"))
    {}
};

// Called as the work goes on: the entry at work (0-based), the number of entries, the percent
// done of that entry and of the whole. Returning false stops the work (Cancelled is thrown).
using Progress = std::function<bool(int entry, int entries, int entryPercent, int percent)>;

enum class Method { Store, Deflate };

// A new archive at path (an existing file there is replaced when close() succeeds). Files are
// read when close() runs, never held in memory whole.
class Writer {
public:
    // level: the deflate level, 1 (fastest) to 9 (smallest).
    explicit Writer(const QString& path, int level = 6);
    ~Writer(); // an archive not closed is discarded
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // name: the entry's path inside the archive, parts separated by "/".
    void addFile(const QString& name, const QString& source, Method method);
    int entryCount() const { return count_; }
    // Writes the archive and syncs it to the disk.
    void close(const Progress& progress = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    int level_;
    int count_ = 0;
};

// One entry as an archive lists it.
struct EntryInfo {
    QString name;
    qint64 size = 0;
    qint64 compressedSize = 0;
    Method method = Method::Deflate;
};

// Reads every entry of the archive back, checking its CRC; throws Error naming the first entry
// that fails. Returns the entries in archive order.
QList<EntryInfo> verify(const QString& path, const Progress& progress = {});

// Why an entry name may not be created below a folder (absolute, a drive letter, a backslash,
// a ".." or empty part); empty when it may.
QString unsafeNameReason(const QString& name);

// Extracts an archive below a folder of the caller's. Every entry is checked before anything
// is written: unsafe names, links and other special files, encrypted entries and an archive
// that needs more room than the folder's disk has left are refused with Error. An entry that
// holds more than it declares is refused while it is written.
class Extractor {
public:
    explicit Extractor(const QString& archive); // throws Error when it is no zip archive
    ~Extractor();
    Extractor(const Extractor&) = delete;
    Extractor& operator=(const Extractor&) = delete;

    int entryCount() const;
    QString entryName(int entry) const;
    qint64 totalSize() const; // uncompressed, as the entries declare it
    // folder must exist and be empty; on an error or a cancel what was written stays for the
    // caller to remove.
    void extractTo(const QString& folder, const Progress& progress = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Renames from over to (replacing it in one step) and syncs the folder, so that a crash leaves
// either the old file or the new one.
void replaceFile(const QString& from, const QString& to);

} // namespace archive
