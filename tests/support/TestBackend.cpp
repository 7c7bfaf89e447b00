// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "tests/support/TestBackend.h"

#include <QtGlobal>

namespace testsupport {

// Reads the backend choice and the PostgreSQL address from the environment at each call, keeping
// nothing in between. Any value but "postgres", in whatever case, selects SQLite, so a misspelt
// name does too.
Backend backend()
{
    return qEnvironmentVariable("ZOLVO_TEST_BACKEND")
                       .compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0
               ? Backend::Postgres
               : Backend::Sqlite;
}

QString backendName()
{
    return backend() == Backend::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
}

ServerAddress serverAddress()
{
    ServerAddress a;
    a.host = qEnvironmentVariable("ZOLVO_PG_HOST");
    // Gives 0 when the variable is unset or not a number.
    a.port = qEnvironmentVariableIntValue("ZOLVO_PG_PORT");
    a.user = qEnvironmentVariable("ZOLVO_PG_USER");
    a.password = qEnvironmentVariable("ZOLVO_PG_PASSWORD");
    a.database = qEnvironmentVariable("ZOLVO_PG_DATABASE");
    return a;
}

bool serverRequired()
{
    return qEnvironmentVariableIntValue("ZOLVO_PG_REQUIRED") != 0;
}

} // namespace testsupport
