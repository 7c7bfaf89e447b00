// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// An earlier product's database as its reader would give it, held in memory.
#pragma once

#include "maintenance/UTrevalleReader.h"

namespace testsupport {

struct TrevalleData {
    std::vector<TTrevalleRecipient> recipients;
    std::vector<TTrevalleItem> items;
    std::optional<std::vector<TTrevalleUser>> users;
    std::map<QString, ITrevalleReader::TSetting> settings;
};

class FakeTrevalle final : public ITrevalleReader {
public:
    explicit FakeTrevalle(TrevalleData data)
        : data_(std::move(data))
    {}
    void Open(const QString& folder) override
    {
        opened = folder;
        if (openedOut)
            *openedOut = folder;
    }
    std::vector<TTrevalleRecipient> Recipients() override { return data_.recipients; }
    std::vector<TTrevalleItem> Items() override { return data_.items; }
    std::optional<std::vector<TTrevalleUser>> Users() override { return data_.users; }
    std::optional<TSetting> Setting(const QString& name) override
    {
        const auto it = data_.settings.find(name);
        if (it == data_.settings.end())
            return std::nullopt;
        return it->second;
    }
    QString opened;
    // Where the folder is written too, for a test whose wizard frees the reader when done.
    QString* openedOut = nullptr;

private:
    TrevalleData data_;
};

// Two customers, a vendor, a row of another kind and two items; the contact and e-mail are as
// long as the earlier product keeps them.
inline TrevalleData SampleTrevalle()
{
    TrevalleData d;
    TTrevalleRecipient c;
    c.Type = 10;
    c.Name = QStringLiteral("Alpha Traders");
    c.ContactPerson = QString(40, QLatin1Char('C'));
    c.Email = QString(88, QLatin1Char('e')) + QStringLiteral("@example.com");
    c.ShipToName = QStringLiteral("Alpha Depot");
    d.recipients.push_back(c);
    c.Name = QStringLiteral("Beta Stores");
    c.Email = QStringLiteral("beta@example.com");
    d.recipients.push_back(c);
    TTrevalleRecipient v;
    v.Type = 30;
    v.Name = QStringLiteral("Gamma Supplies");
    v.ShipToName = QStringLiteral("never copied");
    d.recipients.push_back(v);
    TTrevalleRecipient other;
    other.Type = 99;
    other.Name = QStringLiteral("Neither");
    d.recipients.push_back(other);
    d.items.push_back({QStringLiteral("W-1"),
                       QStringLiteral("Widget"),
                       QStringLiteral("ea"),
                       db::Currency::fromString(QStringLiteral("1.25")),
                       db::Currency::fromString(QStringLiteral("2.50")),
                       {}});
    d.items.push_back({QStringLiteral("W-2"),
                       QStringLiteral("Gadget"),
                       QStringLiteral("box"),
                       db::Currency::fromString(QStringLiteral("4")),
                       db::Currency::fromString(QStringLiteral("9.95")),
                       {}});
    return d;
}

} // namespace testsupport
