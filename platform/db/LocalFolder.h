// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Work on a local database folder as a whole, outside any session: holding it in shared or
// exclusive use, a consistent snapshot of its database, a look at a database file nobody has
// open yet, and the repair of a closed database.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

struct sqlite3;

namespace db {

// True when the folder holds a database file.
bool FolderHasDatabase(const QString& folder);

// A hold on a local folder through the lock that every session of it keeps: while an exclusive
// hold lives no session of this or another process can open the folder, and none can be taken
// while a session has it open; a shared hold only keeps exclusive ones out.
class FolderLock {
public:
    enum class Mode { Shared, Exclusive };
    // nullptr when another use stands in the way. Throws EngineError when the folder has no
    // lock file and none can be made.
    static std::unique_ptr<FolderLock> tryTake(const QString& folder, Mode mode);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd)
        : fd_(fd)
    {}
    int fd_;
};

// Copies the folder's database into file (which is replaced) as one consistent state, also
// while other sessions write to it. progress(percent) returning false stops the copy: file is
// removed and false returned. Throws EngineError when the database cannot be read.
bool SnapshotDatabase(const QString& folder, const QString& file,
                      const std::function<bool(int percent)>& progress = {});

// The tables of the database file in folder, read without changing or creating anything there;
// throws EngineError when the file is damaged or no database.
QStringList InspectDatabase(const QString& folder);

// Repair of a local database in exclusive use for the object's whole life. A copy of the
// database file stays beside it until Finish has found the result sound; an object left
// before that puts the copy back, so the database is then exactly as it was.
class FolderRepair {
public:
    // Throws EngineError(TableLocked) while a session has the folder open. A folder without a
    // database is left untouched and lists no tables.
    explicit FolderRepair(const QString& folder);
    ~FolderRepair();
    FolderRepair(const FolderRepair&) = delete;
    FolderRepair& operator=(const FolderRepair&) = delete;

    const QStringList& Tables() const { return tables_; }
    // The engine's findings; empty when the database is sound.
    QStringList CheckIntegrity();
    // Rebuilds every index of the table from its rows.
    void Reindex(const QString& table);
    // Writes the database anew, which gives free pages back.
    void Vacuum();
    // Checks the result; when sound the copy goes, otherwise EngineError(TableCorrupt) is
    // thrown and the copy is put back.
    void Finish();

private:
    void exec(const QString& sql);
    void closeDatabase();
    void putBack();

    QString folder_;
    std::unique_ptr<FolderLock> lock_;
    sqlite3* db_ = nullptr;
    QStringList tables_;
    QStringList copies_; // files copied before the repair, as "<file>.repair"
    bool finished_ = true;
};

} // namespace db
