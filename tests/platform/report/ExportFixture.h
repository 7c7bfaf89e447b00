// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A price list whose names hold what exports must not take as markup or formulas, long enough
// for three small pages, and a strict reader of the CSV files the exports write.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/report/DataSource.h"
#include "platform/report/Engine.h"

namespace fixtures {

inline const QByteArray kPriceLayout = R"xml(<zolvoReport version="1" name="Price List">
  <page paper="custom" orientation="portrait" width="100" height="60"
        marginLeft="5" marginTop="5" marginRight="5" marginBottom="5"/>
  <band kind="columnHeader" name="Header" height="6">
    <text name="lblName" width="50" height="6" bold="true">Name</text>
    <text name="lblPrice" left="60" width="30" height="6" bold="true" hAlign="right">Price</text>
  </band>
  <band kind="masterData" name="Row" dataset="Prices" height="5">
    <text name="txtName" width="50" height="5">[Prices."Name"]</text>
    <text name="txtPrice" left="60" width="30" height="5" hAlign="right"
          display="number" mask="#,##0.00">[Prices."Price"]</text>
  </band>
</zolvoReport>)xml";

// The first rows with their printed texts; eighteen plain rows follow.
inline const QList<QStringList> kPriceRows = {
    {"Alpha", "1,234.50"},          {"=SUM(A1)", "-12.50"},
    {"<b>Tom & Jerry</b>", "0.10"}, {"M\u00fcller {x} \\ y", "2.00"},
    {"a;b \"q\"", "3.00"},
};
constexpr int kPlainRows = 18;

inline std::unique_ptr<report::MemoryDataSource> makePrices()
{
    auto prices = std::make_unique<report::MemoryDataSource>(
        QStringLiteral("Prices"), QStringList{QStringLiteral("Name"), QStringLiteral("Price")});
    const double values[] = {1234.5, -12.5, 0.1, 2, 3};
    for (int i = 0; i < kPriceRows.size(); ++i)
        prices->appendRow({kPriceRows[i][0], values[i]});
    for (int i = 1; i <= kPlainRows; ++i)
        prices->appendRow({QStringLiteral("Row %1").arg(i), double(i)});
    prices->open();
    return prices;
}

inline report::PreparedReport priceReport()
{
    auto prices = makePrices();
    report::Engine engine;
    engine.loadFromData(kPriceLayout);
    engine.addDataSource(*prices);
    return engine.prepare();
}

// Fields separated by the separator, quoted fields with doubled quotes inside, CRLF or LF
// between records; returns the records, or fails on a quote out of place.
inline QList<QStringList> readCsv(const QByteArray& data, QChar separator, bool* ok)
{
    *ok = true;
    const QString text = QString::fromUtf8(data);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            if (!field.isEmpty() || wasQuoted)
                *ok = false;
            quoted = wasQuoted = true;
        } else if (c == separator) {
            record << field;
            field.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            record << field;
            records << record;
            record.clear();
            field.clear();
            wasQuoted = false;
        } else {
            if (wasQuoted)
                *ok = false;
            field += c;
        }
    }
    if (quoted)
        *ok = false;
    if (!field.isEmpty() || !record.isEmpty())
        records << (record << field);
    return records;
}

} // namespace fixtures
