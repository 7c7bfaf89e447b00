// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Which database backend a test executable runs against, and where the test server is.
#pragma once

#include <QString>

namespace testsupport {

enum class Backend { Sqlite, Postgres };

// From ZOLVO_TEST_BACKEND ("sqlite" when unset).
Backend backend();
QString backendName();

struct ServerAddress {
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database;
};

// The PostgreSQL server started by the test command (ZOLVO_PG_*). Empty host when none is
// configured; requireServer() then fails the calling test when the test command asked for one.
ServerAddress serverAddress();
bool serverRequired();

} // namespace testsupport

// Use at the start of a test function that needs the PostgreSQL server: it fails the test when
// the test command promised a server and there is none, and skips it when run by hand.
#define ZOLVO_REQUIRE_SERVER()                                                                     \
    do {                                                                                           \
        if (testsupport::serverAddress().host.isEmpty()) {                                         \
            if (testsupport::serverRequired())                                                     \
                QFAIL("the PostgreSQL test server is missing (ZOLVO_PG_HOST is not set)");         \
            QSKIP("no PostgreSQL test server configured (set ZOLVO_PG_*)");                        \
        }                                                                                          \
    } while (false)
