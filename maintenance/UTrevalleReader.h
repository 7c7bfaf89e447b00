// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// What the import of an earlier product's database reads from it: customers and vendors, items,
// its users and its settings. The tables come in that product's own file format; a reader for
// it is given to the upgrade module where one exists.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "platform/db/Currency.h"

struct TTrevalleRecipient {
    int Type = 10; // 10 customer, 30 vendor; a table without the column reads 10
    QString Name;
    QString Address;
    QString ShipToAddress;
    QString ContactPerson;
    QString Tel;
    QString Fax;
    QString Mobile;
    QString Email;
    QString WebSite;
    QString ShipToName;
    QString Remarks;
    QString TaxRegNo;
};

struct TTrevalleItem {
    QString ProductID;
    QString Description;
    QString UM;
    db::Currency CostPrice;
    db::Currency SellingPrice;
    QString Remarks;
};

struct TTrevalleUser {
    QString UserName;
    QString Password;
};

class ITrevalleReader {
public:
    ITrevalleReader() = default;
    virtual ~ITrevalleReader() = default;
    ITrevalleReader(const ITrevalleReader&) = delete;
    ITrevalleReader& operator=(const ITrevalleReader&) = delete;

    // Reads the tables of the work copy in `folder`; throws with the user's message.
    virtual void Open(const QString& folder) = 0;
    virtual std::vector<TTrevalleRecipient> Recipients() = 0;
    virtual std::vector<TTrevalleItem> Items() = 0;
    // Nothing when the database has no Users table.
    virtual std::optional<std::vector<TTrevalleUser>> Users() = 0;
    // A row of the Data table: its text and its number; nothing when the row is missing.
    struct TSetting {
        QString StringValue;
        std::optional<int> IntegerValue;
    };
    virtual std::optional<TSetting> Setting(const QString& name) = 0;
};
