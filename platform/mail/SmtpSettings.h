// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// What the program knows of one outgoing mail server, in the values it stores.
#pragma once

#include <QString>
#include <QStringList>

namespace mail {

// How the connection is protected.
enum class TlsMode {
    Implicit,          // TLS from the first byte (usually port 465)
    StartTlsIfOffered, // STARTTLS when the server offers it, otherwise plain (never with AUTH)
    StartTlsRequired,  // STARTTLS, and the connection fails when the server lacks it
    None,              // plain text
};

// The stored authentication choices, in their stored numbers.
enum class AuthType {
    None = 0,
    Plain = 1,
    Login = 2,
    CramMD5 = 3,
    CramSHA1 = 4,
    NTLM = 5,
    AutoSelect = 6,
};

struct SmtpSettings {
    QString host;
    int port = 25;
    // Stored TLS value: 1 implicit TLS, 2 STARTTLS when offered, 3 STARTTLS required, anything
    // else none (see tlsMode()).
    int useTls = 0;
    // Stored protocol choice, kept only for display: the connection always demands TLS 1.2 or
    // later whatever it says.
    int sslMethod = 3;
    int authType = 0; // AuthType's stored number; out-of-range values mean AutoSelect
    QString userName;
    QString password;
    int connectTimeoutMs = 30000;  // to open the TCP connection (and the TLS handshake)
    int responseTimeoutMs = 60000; // for each reply of the server, the greeting included
    // A certificate authority file trusted instead of the system's; for tests, never stored.
    QString caFile;

    TlsMode tlsMode() const { return tlsModeFromStored(useTls); }
    AuthType auth() const;
    bool authenticates() const { return auth() != AuthType::None; }

    static TlsMode tlsModeFromStored(int useTls);
};

// Display texts of the stored choices, indexed by the stored number.
QStringList
authTypeTexts();           // "None", "Plain", "Login", "CramMD5", "CramSHA1", "NTLM", "AutoSelect"
QStringList useTlsTexts(); // "Do Not Use TLS", "Implicit", "Explicit", "Required"
QStringList sslMethodTexts(); // "SSL v2", "SSL v2.3", "SSL v3", "TSL v1"

} // namespace mail
