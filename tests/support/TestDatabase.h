// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A throw-away database on the backend that the test runs against: a temporary folder for
// SQLite, a freshly created database on the test server for PostgreSQL.
#pragma once

#include <memory>

#include <QTemporaryDir>

#include "platform/db/Session.h"
#include "tests/support/TestBackend.h"

namespace testsupport {

class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // False when the backend cannot be had (no server configured); the caller fails or skips.
    bool isValid() const { return valid_; }
    const db::ConnectionParams& params() const { return params_; }
    // A new session opened on the database.
    std::unique_ptr<db::Session> openSession(const QString& name = QStringLiteral("test")) const;
    // Encoded connection parameters for a child process (see decodeParams).
    QString encodedParams() const;
    static db::ConnectionParams decodeParams(const QString& text);

private:
    bool valid_ = false;
    db::ConnectionParams params_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString serverDatabase_;
};

} // namespace testsupport

// Opens a TestDatabase named `var`, failing or skipping as ZOLVO_REQUIRE_SERVER does.
#define ZOLVO_TEST_DATABASE(var)                                                                   \
    if (testsupport::backend() == testsupport::Backend::Postgres)                                  \
        ZOLVO_REQUIRE_SERVER();                                                                    \
    testsupport::TestDatabase var;                                                                 \
    QVERIFY2(var.isValid(), "cannot create the test database")
