// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A sales list grouped by customer on small pages, so that paging shows with a few rows.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "platform/report/DataSource.h"

namespace fixtures {

// 80 mm high pages with 5 mm margins: 58 mm between page header and footer, room for a group
// header and ten rows on a group's first page and eleven rows on the next ones.
inline const QByteArray kSalesLayout = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<zolvoReport version="1" name="Sales By Customer">
  <page paper="custom" orientation="portrait" width="100" height="80"
        marginLeft="5" marginTop="5" marginRight="5" marginBottom="5"/>
  <band kind="pageHeader" name="PageHeader" height="6">
    <text name="txtHeading" left="0" top="0" width="90" height="6" font="Arial" size="9"
          bold="true">Sales of [ReportData."ProductName"]</text>
  </band>
  <group name="grpCustomer" condition='Sales."Customer"' startNewPage="true"
         resetPageNumber="true">
    <band kind="groupHeader" name="CustomerHeader" height="6">
      <text name="txtCustomer" left="0" top="0" width="90" height="6">Customer [Sales."Customer"]</text>
    </band>
    <band kind="masterData" name="SalesRow" dataset="Sales" height="5">
      <text name="txtDocNo" left="0" top="0" width="30" height="5">[Sales."Doc No"]</text>
      <text name="txtAmount" left="60" top="0" width="30" height="5" hAlign="right"
            display="number" mask="#,##0.00;(#,##0.00)">[Sales."Amount"]</text>
    </band>
    <band kind="groupFooter" name="CustomerFooter" height="6">
      <text name="txtCustomerTotal" left="0" top="0" width="90" height="6"
            hAlign="right">Total [Sales."Customer"]: [FormatFloat('#,##0.00', Sum(Sales."Amount"))] in [Count()] rows</text>
    </band>
  </group>
  <band kind="reportSummary" name="Summary" height="6">
    <text name="txtGrandTotal" left="0" top="0" width="90" height="6">Grand total [Sum(Sales."Amount", SalesRow)] up to [Sales."Doc No"]</text>
  </band>
  <band kind="pageFooter" name="PageFooter" height="6">
    <text name="txtPage" left="0" top="0" width="45" height="6">Page [Page] of [TotalPages]</text>
    <text name="txtPageSum" left="45" top="0" width="45" height="6" hAlign="right">[Sum(Sales."Amount")] on this page</text>
  </band>
</zolvoReport>
)xml";

// Acme buys 25 times (amounts 1 to 25) and fills three pages; Best buys 3 times (10, 20, 30).
inline std::unique_ptr<report::MemoryDataSource> makeSales()
{
    auto sales = std::make_unique<report::MemoryDataSource>(
        QStringLiteral("Sales"),
        QStringList{QStringLiteral("Customer"), QStringLiteral("DocNo"), QStringLiteral("Amount")});
    sales->setAliases(
        report::FieldAliases::fromText(QStringLiteral("Customer\nDocNo=Doc No\nAmount")));
    for (int i = 1; i <= 25; ++i)
        sales->appendRow({QStringLiteral("Acme"),
                          QStringLiteral("INV-%1").arg(i, 3, 10, QLatin1Char('0')), double(i)});
    for (int i = 1; i <= 3; ++i)
        sales->appendRow({QStringLiteral("Best"), QStringLiteral("INV-B%1").arg(i), 10.0 * i});
    sales->open();
    return sales;
}

inline std::unique_ptr<report::MemoryDataSource> makeReportData()
{
    auto data = std::make_unique<report::MemoryDataSource>(
        QStringLiteral("ReportData"), QStringList{QStringLiteral("ProductName")});
    data->appendRow({QStringLiteral("Zolvo 13")});
    data->open();
    return data;
}

} // namespace fixtures
