// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The raw SQLite side of the benchmarks: statements run through the C API on a connection that
// folds letter case as the program's own do, and the figure printed beside its baseline.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

#include <sqlite3.h>

#include "platform/db/SqliteFolding.h"

namespace bench {

inline void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// A prepared statement, stepped to its end by run() and ready again afterwards.
struct Stmt {
    Stmt(sqlite3* db, const char* sql)
        : db_(db)
    {
        check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
    }
    ~Stmt() { sqlite3_finalize(st); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    void text(int i, const std::string& v)
    {
        sqlite3_bind_text(st, i, v.c_str(), -1, SQLITE_TRANSIENT);
    }
    void run()
    {
        for (;;) {
            const int rc = sqlite3_step(st);
            check(rc, db_);
            if (rc != SQLITE_ROW)
                break;
        }
        sqlite3_reset(st);
    }
    sqlite3* db_;
    sqlite3_stmt* st = nullptr;
};

// The program's case-insensitive indexes and look-ups need the program's folding to be read or
// written by a raw connection.
inline void foldLikeTheProgram(sqlite3* db)
{
    db::RegisterSqliteFolding(db);
}

// `name: value unit; baseline value unit; ratio r`
inline void print(const std::string& name, double value, double baseline, const char* unit,
                  int decimals = 1)
{
    std::printf("%s: %.*f %s; baseline %.*f %s; ratio %.2f\n", name.c_str(), decimals, value, unit,
                decimals, baseline, unit, baseline > 0 ? value / baseline : 0.0);
}

} // namespace bench
