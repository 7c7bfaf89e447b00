// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/db/EngineError.h"

#include <sqlite3.h>

namespace db {

// Translates SQLite result codes and PostgreSQL SQLSTATEs into the program's own error numbers, so
// that rules can test one number whichever engine is in use. Each mapping picks a number, asks one
// shared function for the user's wording and keeps the engine's own text as detail. Conditions
// that the layer detects itself get ready-made errors with no detail. The functions return the
// error object and leave throwing it to the caller.
bool isCorruption(int n)
{
    switch (n) {
    case 8711:
    case 8961:
    case 8962:
    case 8963:
    case 8965:
    case 9217:
    case 9218:
    case 10023:
    case 10029:
        return true;
    default:
        return false;
    }
}

// The base class receives the message for the user, while the engine's text is kept apart in
// detail_.
EngineError::EngineError(int errorNumber, const QString& message, const QString& detail)
    : core::Error(message)
    , number_(errorNumber)
    , detail_(detail)
{}

namespace {

// Numbers without a case show the engine's text as it is, so a number added to err needs a case
// here if users should see other wording. The three kinds of damage share one sentence and differ
// only in the detail.
QString readable(int number, const QString& detail)
{
    switch (number) {
    case err::RecordChanged:
        return QStringLiteral("The record was changed or deleted by another user");
    case err::KeyViolation:
        return QStringLiteral("Duplicate key: a record with this key already exists");
    case err::RecordLocked:
        return QStringLiteral("The record is locked by another user");
    case err::TableLocked:
        return QStringLiteral("The database is in use by another user");
    case err::TableCorrupt:
    case err::HeaderCorrupt:
    case err::IndexCorrupt:
        return QStringLiteral("The database file is damaged (%1)").arg(detail);
    case err::CannotConnect:
        return QStringLiteral("Cannot connect to the database server (%1)").arg(detail);
    case err::LoginRefused:
        return QStringLiteral("The database server refused the login (%1)").arg(detail);
    case err::DatabaseNotFound:
        return QStringLiteral("The database does not exist on the server (%1)").arg(detail);
    case err::ConnectionLost:
        return QStringLiteral("The connection to the database server was lost (%1)").arg(detail);
    default:
        return detail;
    }
}

} // namespace

EngineError nulInText()
{
    return EngineError(err::InvalidValue,
                       QStringLiteral("Text with a NUL character (code 0) cannot be stored"));
}

EngineError closedConnection()
{
    return EngineError(err::ConnectionLost,
                       QStringLiteral("The statement belongs to a database connection that is "
                                      "closed"));
}

// Expects the extended result code; with only the primary code, the constraint cases could not be
// told apart.
EngineError sqliteError(int code, const QString& detail)
{
    int n = err::General;
    switch (code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_ROWID:
        n = err::KeyViolation;
        break;
    case SQLITE_CONSTRAINT_NOTNULL:
        n = err::RequiredField;
        break;
    case SQLITE_CONSTRAINT_TRIGGER: // the layer's own checks: the detail is the whole message
        n = err::InvalidValue;
        break;
    default:
        // The low byte of an extended code is its primary code, so variants share a case:
        // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff gives 5, which is SQLITE_BUSY.
        switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            n = err::RecordLocked;
            break;
        case SQLITE_CORRUPT:
            n = err::TableCorrupt;
            break;
        case SQLITE_NOTADB:
            n = err::HeaderCorrupt;
            break;
        case SQLITE_CANTOPEN:
            n = err::TableNotFound;
            break;
        case SQLITE_CONSTRAINT:
            n = err::KeyViolation;
            break;
        case SQLITE_ERROR:
            // SQLite reports a missing table under its general error code, so only the start of
            // the message tells it from other SQL errors.
            n = detail.startsWith(QLatin1String("no such table")) ? err::TableNotFound
                                                                  : err::SqlError;
            break;
        default:
            break;
        }
    }
    return EngineError(n, readable(n, detail), detail);
}

// A SQLSTATE has five characters, of which the first two name its class. Exact codes are tested
// before classes, and the order matters: 42P01 must become TableNotFound before the test for 42
// turns the rest of that class into SqlError. A deadlock, 40P01, counts as a refused lock, and a
// serialization failure, 40001, as a changed record.
EngineError postgresError(const QString& state, const QString& detail)
{
    // Stays General for a state that no test matches, and the user then sees the server's own
    // message.
    int n = err::General;
    if (state == QLatin1String("23505"))
        n = err::KeyViolation;
    else if (state == QLatin1String("23502"))
        n = err::RequiredField;
    else if (state == QLatin1String("55P03") || state == QLatin1String("40P01"))
        n = err::RecordLocked;
    else if (state == QLatin1String("40001"))
        n = err::RecordChanged;
    else if (state == QLatin1String("28P01") || state == QLatin1String("28000"))
        n = err::LoginRefused;
    else if (state == QLatin1String("3D000"))
        n = err::DatabaseNotFound;
    else if (state == QLatin1String("42P01"))
        n = err::TableNotFound;
    else if (state == QLatin1String("XX001"))
        n = err::TableCorrupt;
    else if (state == QLatin1String("XX002"))
        n = err::IndexCorrupt;
    else if (state.startsWith(QLatin1String("08")))
        n = err::ConnectionLost;
    else if (state.startsWith(QLatin1String("22")))
        n = err::InvalidValue;
    else if (state.startsWith(QLatin1String("42")))
        n = err::SqlError;
    return EngineError(n, readable(n, detail), detail);
}

} // namespace db
