// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The statements of the report data module, written once for both engines through the dialect:
// the fixed column lists and joins, and the period, selection and order of each report. Every
// value the user typed or chose is a parameter.
#pragma once

#include <utility>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/report/DataSource.h"

struct TReportCriteria;
namespace db {
class Dialect;
}

namespace reportsql {

struct Statement {
    QString Sql;
    std::vector<std::pair<QString, QVariant>> Params;
};

// The column lists of the document lists.
enum class ListKind {
    Invoices,    // with the second tax and the balance
    WithBalance, // credit and debit notes: the balance
    Plain,       // no balance
    Quotations,  // the balance under its own name, and the status
    Letters,     // quick letters and faxes
    Custom,      // the balance and the custom document's texts
};
QStringList DocumentListFields(ListKind kind);
// Documents of one type in the period (both days included), by number then date.
Statement DocumentList(const db::Dialect& dialect, ListKind kind, int docType, const QDate& start,
                       const QDate& end);

enum class MasterList { Customers, Vendors, Accounts, SalesPersons, Jobs, Users };
QStringList MasterListFields(MasterList list);
// Jobs take the period (contract date); the others every row.
Statement MasterListStatement(const db::Dialect& dialect, MasterList list, const QDate& start,
                              const QDate& end);

QStringList InventoryListFields();
QStringList StockByItemFields();
QStringList StockByRecipientFields();
// Without the cost right, cost prices and the stock value at cost are empty.
Statement InventoryList(const db::Dialect& dialect, const TReportCriteria& criteria, bool withCost);
Statement StockByItem(const db::Dialect& dialect, const TReportCriteria& criteria, bool withCost);
Statement StockByRecipient(const db::Dialect& dialect, const TReportCriteria& criteria,
                           bool withCost);

// The pick lists of the criteria dialogs, by component name ("qInvtSubGrp").
QString PickList(const db::Dialect& dialect, const QString& componentName);

// The names that layouts see of the company record.
report::FieldAliases CompanyAliases();

} // namespace reportsql
