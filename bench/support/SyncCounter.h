// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Counts the file syncs SQLite asks of the operating system, on every connection of the
// process: the default file system layer is wrapped once, before any database is opened.
#pragma once

#include <atomic>
#include <cstring>

#include <sqlite3.h>

namespace bench {

// Puts a thin layer over SQLite's default file system that counts each xSync call and hands the
// work on to the real one. install() registers a copy of the default sqlite3_vfs whose open()
// places a File in front of the real file object; SQLite then calls the table from methods(), and
// each entry forwards to the real file behind it. The shared state sits in function-local statics,
// which are one object for the whole program although this is a header. Connections opened before
// install() keep the old layer and are not counted.
class SyncCounter {
public:
    // Makes the counting layer the default; call before any connection opens.
    static void install()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        // Must be fetched before the new layer is registered as the default; afterwards the same
        // call would return the counting layer and open() would call itself.
        base() = sqlite3_vfs_find(nullptr);
        sqlite3_vfs& v = vfs();
        // Copying the whole structure leaves deleting, path names, time and the rest with the real
        // layer's functions; only the name, file size and open are replaced.
        v = *base();
        v.zName = "zolvo-bench-counting";
        // SQLite allocates this many bytes for each file: the File header and, right behind it,
        // the room the real layer asks for. real() relies on that layout.
        v.szOsFile = static_cast<int>(sizeof(File)) + base()->szOsFile;
        v.xOpen = &open;
        sqlite3_vfs_register(&v, 1);
    }
    // A total since the start of the process that is never reset; the cost of one operation is the
    // difference between two readings.
    static long syncs() { return count().load(); }

private:
    struct File {
        sqlite3_file head; // our methods
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static sqlite3_vfs*& base()
    {
        static sqlite3_vfs* b = nullptr;
        return b;
    }
    static sqlite3_vfs& vfs()
    {
        // Static, because SQLite keeps the pointer after registration.
        static sqlite3_vfs v{};
        return v;
    }
    static std::atomic<long>& count()
    {
        // Atomic, because connections on different threads may sync at the same time.
        static std::atomic<long> c{0};
        return c;
    }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out)
    {
        File* file = of(f);
        // SQLite calls xClose after a failed open only if pMethods is set, so it stays null until
        // the real open has succeeded.
        file->head.pMethods = nullptr;
        const int rc = base()->xOpen(base(), name, file->real(), flags, out);
        // The table has the real file's version, so SQLite is offered shared memory or mapped
        // reads only where the real file has them.
        if (rc == SQLITE_OK && file->real()->pMethods)
            file->head.pMethods = &methods(file->real()->pMethods->iVersion);
        return rc;
    }

    static const sqlite3_io_methods& methods(int version)
    {
        // Indexed by version, with entry 0 unused. Being static it starts zeroed, so methods that
        // a version lacks stay null.
        static sqlite3_io_methods m[4];
        static bool made = false;
        if (!made) {
            made = true;
            for (int i = 1; i <= 3; ++i) {
                sqlite3_io_methods& x = m[i];
                x.iVersion = i;
                x.xClose = [](sqlite3_file* f) {
                    sqlite3_file* r = of(f)->real();
                    return r->pMethods->xClose(r);
                };
                x.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
                    return of(f)->real()->pMethods->xRead(of(f)->real(), p, n, o);
                };
                x.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
                    return of(f)->real()->pMethods->xWrite(of(f)->real(), p, n, o);
                };
                x.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
                    return of(f)->real()->pMethods->xTruncate(of(f)->real(), n);
                };
                x.xSync = [](sqlite3_file* f, int flags) {
                    // Counted before the real call, so a sync that fails is counted as well.
                    ++count();
                    return of(f)->real()->pMethods->xSync(of(f)->real(), flags);
                };
                x.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
                    return of(f)->real()->pMethods->xFileSize(of(f)->real(), n);
                };
                x.xLock = [](sqlite3_file* f, int l) {
                    return of(f)->real()->pMethods->xLock(of(f)->real(), l);
                };
                x.xUnlock = [](sqlite3_file* f, int l) {
                    return of(f)->real()->pMethods->xUnlock(of(f)->real(), l);
                };
                x.xCheckReservedLock = [](sqlite3_file* f, int* r) {
                    return of(f)->real()->pMethods->xCheckReservedLock(of(f)->real(), r);
                };
                x.xFileControl = [](sqlite3_file* f, int op, void* a) {
                    return of(f)->real()->pMethods->xFileControl(of(f)->real(), op, a);
                };
                x.xSectorSize = [](sqlite3_file* f) {
                    return of(f)->real()->pMethods->xSectorSize(of(f)->real());
                };
                x.xDeviceCharacteristics = [](sqlite3_file* f) {
                    return of(f)->real()->pMethods->xDeviceCharacteristics(of(f)->real());
                };
                // Write-ahead logging uses these shared memory calls, which exist from version 2
                // on; the mapped reads below need version 3.
                if (i >= 2) {
                    x.xShmMap = [](sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
                        return of(f)->real()->pMethods->xShmMap(of(f)->real(), pg, sz, ext, p);
                    };
                    x.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
                        return of(f)->real()->pMethods->xShmLock(of(f)->real(), o, n, fl);
                    };
                    x.xShmBarrier = [](sqlite3_file* f) {
                        of(f)->real()->pMethods->xShmBarrier(of(f)->real());
                    };
                    x.xShmUnmap = [](sqlite3_file* f, int del) {
                        return of(f)->real()->pMethods->xShmUnmap(of(f)->real(), del);
                    };
                }
                if (i >= 3) {
                    x.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
                        return of(f)->real()->pMethods->xFetch(of(f)->real(), o, n, p);
                    };
                    x.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
                        return of(f)->real()->pMethods->xUnfetch(of(f)->real(), o, p);
                    };
                }
            }
        }
        // Limits the version to the tables made: 0 gives table 1, 2 gives table 2, and 4 gives
        // table 3.
        return m[version < 1 ? 1 : (version > 3 ? 3 : version)];
    }
};

} // namespace bench
