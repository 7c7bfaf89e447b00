// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// What the import and export wizards reach of the master records without depending on them:
// the lists they export, the sub groups imported items go to, and the staging of imported rows
// by the records' own rules. The main window fills it when it wires the wizards.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

namespace db {
class Dataset;
}

enum class TExchangeList { Customers = 0, Vendors = 1, Inventory = 2 };

enum class TImportMode { Append = 1, Update = 2, UpdateAppend = 3, AppendNewOnly = 4 };

// The parts of a customer's or vendor's address a column can fill; they are joined into
// `Address` as street, then city, state and post code on one line, then country.
namespace importfield {
inline const QString Street = QStringLiteral("Address.Street");
inline const QString City = QStringLiteral("Address.City");
inline const QString State = QStringLiteral("Address.State");
inline const QString PostCode = QStringLiteral("Address.PostCode");
inline const QString Country = QStringLiteral("Address.Country");
} // namespace importfield

struct TImportPlan {
    TExchangeList List = TExchangeList::Customers;
    TImportMode Mode = TImportMode::Append;
    // Name for customers and vendors, ProductID or Description for items; Append ignores it.
    QString KeyField;
    // The destination of each source column by position: a field name, an address part, or
    // empty for a column not imported.
    QStringList Fields;
    QString SubGroupID;     // the sub group new items get
    int FirstRowNumber = 1; // the file row of the first row given, for the error log
};

// An import run over the rows of a file and held in memory: nothing is written until Store().
class TStagedImport {
public:
    TStagedImport() = default;
    virtual ~TStagedImport() = default;
    TStagedImport(const TStagedImport&) = delete;
    TStagedImport& operator=(const TStagedImport&) = delete;

    int SourceRows = 0;
    int Added = 0;
    int Updated = 0;
    QStringList Errors; // one line per refused row
    int TotalAfter = 0; // records of the list once stored

    // The rows the import adds and changes, as they will be stored.
    virtual db::Dataset& Review() = 0;
    // Writes them in one transaction, checking again what another user may have stored since;
    // throws with the user's message and writes nothing when any row is refused.
    virtual void Store() = 0;
};

struct TRecordExchange {
    // The window list of customers, vendors or items (opened when closed).
    std::function<db::Dataset&(TExchangeList)> List;
    // The sub groups, open.
    std::function<db::Dataset&()> SubGroups;
    // The main window's sub groups command.
    std::function<void()> ManageSubGroups;
    std::function<std::unique_ptr<TStagedImport>(const TImportPlan&,
                                                 const std::vector<QStringList>& rows)>
        Stage;
    // Brings the window list up to date after an import was stored.
    std::function<void(TExchangeList)> Refresh;
};
