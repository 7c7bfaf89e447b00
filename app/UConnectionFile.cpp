// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UConnectionFile.h"

#include <climits>
#include <stdexcept>

#include "company/UCredentials.h"
#include "company/UdmodClient.h"
#include "platform/settings/IniFile.h"

namespace {

// A whole number of the file within its range, else the default; `replaced` names the values
// that were there but could not be taken.
int readNumber(const settings::IniFile& file, const QString& name, int defaultValue, int lowest,
               int highest, QStringList& replaced)
{
    if (!file.valueExists(kConnectionFileSection, name))
        return defaultValue;
    bool ok = false;
    const int value = file.readString(kConnectionFileSection, name, QString()).toInt(&ok);
    if (ok && value >= lowest && value <= highest)
        return value;
    replaced << name;
    return defaultValue;
}

} // namespace

void WriteConnectionFile(const QString& fileName, const TConnectionFileValues& v,
                         bool includeUserName, bool includePassword, const TdmodClient& client)
{
    const QString password =
        includePassword && !v.Password.isEmpty() ? client.SealSecret(v.Password) : QString();
    settings::IniFile file(fileName);
    file.clear();
    if (!password.isEmpty())
        file.setFilePermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.writeStrings(kConnectionFileSection,
                      {{QStringLiteral("ConnectionName"), v.ConnectionName},
                       {QStringLiteral("ServerName"), v.ServerName},
                       {QStringLiteral("HostAddress"), v.HostAddress},
                       {QStringLiteral("Port"), QString::number(v.Port)},
                       {QStringLiteral("ServerLocated"), QString::number(v.ServerLocated)},
                       {QStringLiteral("DatabaseName"), v.DatabaseName},
                       {QStringLiteral("Timeout"), QString::number(v.Timeout)},
                       {QStringLiteral("EnablePinging"),
                        v.EnablePinging ? QStringLiteral("1") : QStringLiteral("0")},
                       {QStringLiteral("PingInterval"), QString::number(v.PingInterval)},
                       {QStringLiteral("Compression"), QString::number(v.Compression)},
                       {QStringLiteral("UserName"), includeUserName ? v.UserName : QString()},
                       {QStringLiteral("Password"), password}});
}

TConnectionFileContents ReadConnectionFile(const QString& fileName, const TdmodClient& client)
{
    const settings::IniFile file(fileName);
    const QString& s = kConnectionFileSection;
    TConnectionFileContents r;
    TConnectionFileValues& v = r.Values;
    const auto text = [&](const char* name) {
        return file.readString(s, QLatin1String(name), QString());
    };
    v.ConnectionName = text("ConnectionName");
    v.ServerName = text("ServerName");
    v.HostAddress = text("HostAddress");
    v.Port = readNumber(file, QStringLiteral("Port"), 5432, 1, 65535, r.Replaced);
    v.ServerLocated = readNumber(file, QStringLiteral("ServerLocated"), 0, 0, 10, r.Replaced);
    if (v.ServerLocated != 0 && v.ServerLocated != 10) {
        v.ServerLocated = 0;
        r.Replaced << QStringLiteral("ServerLocated");
    }
    v.DatabaseName = text("DatabaseName");
    v.Timeout = readNumber(file, QStringLiteral("Timeout"), 300, 10, 600, r.Replaced);
    // As every boolean of the program's settings: any whole number but 0 is true.
    v.EnablePinging =
        readNumber(file, QStringLiteral("EnablePinging"), 0, INT_MIN, INT_MAX, r.Replaced) != 0;
    v.PingInterval = readNumber(file, QStringLiteral("PingInterval"), 60, 10, 600, r.Replaced);
    v.Compression = readNumber(file, QStringLiteral("Compression"), 0, 0, 9, r.Replaced);
    v.UserName = text("UserName");
    const QString password = text("Password");
    if (credentials::IsEncryptedSecret(password)) {
        try {
            v.Password = client.OpenSealedSecret(password);
        } catch (const std::exception&) {
            r.PasswordUnreadable = true;
        }
    } else {
        // A file of an earlier version carries the password as typed.
        v.Password = password;
    }
    return r;
}
