// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Records handed between the program's windows and data modules.
#pragma once

#include <QString>
#include <QtGlobal>

// The description of one connection, filled by the connection dialogs and the new-database
// wizard and stored by the administrator database.
struct TDbase {
    QString Name;            // company name of a local database, description of a remote one
    QString ServerIPAddress; // address stored with the connection
    QString DataPath;        // folder of a local database
    QString BackupPath;
    QString Country;
    QString StateProvince;
    quint8 BusinessType = 0; // 0 service, 1 trading, 2 both
    qint16 TaxTypeID = 0;    // 0 no tax, 1 one tax, 2 two taxes
    QString TaxRegNo;
    double TaxRate = 0.0; // percent
    double Tax2Rate = 0.0;
    QString Tax1Acronym;
    QString Tax2Acronym;
    bool TaxOnFirst = false; // the second tax is computed on the amount plus the first
    QString CurrencySymbol;
    QString CurrencyCode;
    QString DateFormat;

    bool IsRemote = false;
    QString HostAddress;
    QString RemoteDatabase;
    qint32 Port = 0;
    qint32 AdminPort = 0;
    QString RemoteUserName;
    QString RemotePassword;
    qint32 Timeout = 0; // seconds
    bool EnablePing = false;
    qint32 PingInterval = 0; // seconds
    qint32 Compression = 0;  // 0 none to 9 full
    bool EnableTrace = false;
    bool DesktopTypeIs10 = false; // the stored remote server is on the internet
};
