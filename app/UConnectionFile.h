// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The connection file: one remote connection as a small INI file, written on one computer and
// added on another. A login password travels only when the user asks, and then only in the
// program's encrypted form, which an installation with the same table password setting reads.
#pragma once

#include <QString>
#include <QStringList>

class TdmodClient;

// The values of one connection file, as the columns of RemoteDatabases hold them.
struct TConnectionFileValues {
    QString ConnectionName; // DatabaseDescription
    QString ServerName;
    QString HostAddress; // IPAddress
    int Port = 5432;
    int ServerLocated = 0; // DesktopType: 0 local network, 10 internet
    QString DatabaseName;
    int Timeout = 300; // seconds
    bool EnablePinging = false;
    int PingInterval = 60; // seconds
    int Compression = 0;
    QString UserName;
    QString Password; // clear
};

inline const QString kConnectionFileSection = QStringLiteral("RemoteConnection");

// Writes the file afresh, atomically: only the section and its names, in their order, remain of
// an older file of that name. The password is written sealed with the client's key; a file
// that holds one is readable by its owner only. Throws settings::Error when it cannot be saved.
void WriteConnectionFile(const QString& fileName, const TConnectionFileValues& values,
                         bool includeUserName, bool includePassword, const TdmodClient& client);

struct TConnectionFileContents {
    TConnectionFileValues Values;
    // Names whose value was not a number in its range and was replaced by the default.
    QStringList Replaced;
    // A sealed password that this installation's key does not open (another table password
    // setting); Values.Password is then empty.
    bool PasswordUnreadable = false;
};

// Reads the section; missing names, and numbers out of range, take their defaults. A missing or
// unreadable file, or one without the section, gives the defaults and empty texts.
TConnectionFileContents ReadConnectionFile(const QString& fileName, const TdmodClient& client);
