// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The one exception type of the database layer. It carries the engine error number that the
// program's rules test for, mapped in one place from SQLite result codes and PostgreSQL SQLSTATEs.
#pragma once

#include <QString>

#include "platform/core/Error.h"

namespace db {

namespace err {
// Numbers the program's rules compare against.
inline constexpr int RecordChanged = 8708;     // changed or deleted by another user
inline constexpr int TableCorrupt = 8961;      // damaged table
inline constexpr int HeaderCorrupt = 8962;     // not a database / damaged header
inline constexpr int IndexCorrupt = 8965;      // damaged index
inline constexpr int KeyViolation = 9729;      // duplicate key
inline constexpr int RequiredField = 9732;     // a required value is missing
inline constexpr int RecordLocked = 10258;     // a record lock could not be had
inline constexpr int TableLocked = 10253;      // exclusive use could not be had
inline constexpr int TableNotFound = 11010;    // no such table or file
inline constexpr int CannotConnect = 11280;    // server cannot be reached
inline constexpr int LoginRefused = 11287;     // server refused the login
inline constexpr int DatabaseNotFound = 11294; // no such database on the server
inline constexpr int SqlError = 11949;         // statement could not be parsed or run
inline constexpr int InvalidValue = 10030;     // value out of range for its field
inline constexpr int ConnectionLost = 11276;   // server connection lost
inline constexpr int General = 10000;          // anything else
} // namespace err

// True for the numbers that mean a damaged table or index (repair may help).
bool isCorruption(int errorNumber);

class EngineError : public core::Error {
public:
    EngineError(int errorNumber, const QString& message, const QString& detail = {});

    int errorNumber() const { return number_; }
    // What the engine itself said, for logs and support.
    QString detail() const { return detail_; }

private:
    int number_;
    QString detail_;
};

// Mapping of the engines' own codes; `detail` is the engine's message.
EngineError sqliteError(int extendedCode, const QString& detail);
EngineError postgresError(const QString& sqlState, const QString& detail);
// Text that holds a NUL character: one engine would cut it there, so neither stores it.
EngineError nulInText();
// A statement run after the connection it was prepared on was closed.
EngineError closedConnection();

} // namespace db
