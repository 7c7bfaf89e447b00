// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The rules of the master records beside the central data module: customers and vendors with
// their contacts, inventory items, sub groups and units of measure. The datasets live here and
// their handlers hold for every window and routine that edits these rows (the import datasets
// included), so that each produces the same defaults, checks and messages.
#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include "company/UStatementAgeing.h"
#include "platform/db/Datasets.h"

class TdModMain;
class TdmodMain2;
class TdmodDocData;
class TdgDBFormListBase;

// A field of a dataset, open or not, to give it a label, format or handler.
db::Field& FieldOf(db::Dataset& dataset, const QString& name);

namespace ui {
class DataGrid;
}
// Columns of a record window's list set to widths in characters, so that a long result does
// not have its rows measured each time it is read.
void SetColumnChars(ui::DataGrid& grid, const QList<std::pair<QString, int>>& columns);

// Where a record window keeps, per user, the width of its list (registry section "Forms") and
// the layout of the list's columns (a file in the user's application-data folder).
struct TListLayout {
    QString widthName;
    int defaultWidth = 0;
    QString fileName;
};

// What a find bar of a record window selects by.
enum class TFindKind { BeginsWith, Contains };

class TdmodRecords : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(TdmodRecords)

    TdmodMain2& main2_;
    TdmodDocData& docData_;

public:
    TdmodRecords(TdmodMain2& main2, TdmodDocData& docData, QObject* parent = nullptr);
    ~TdmodRecords() override;

    TdmodMain2& main2() const { return main2_; }
    TdmodDocData& docData() const { return docData_; }

    static constexpr int kCustomer = 1;
    static constexpr int kVendor = 2;

    // --- criteria of the window datasets ----------------------------------------------------
    // The customers (vendors) whose column begins with or contains the text, ignoring letter
    // case; an empty column selects all of them. The text is taken literally. Reopens the
    // dataset when it is open.
    void SetRecipientCriteria(db::Query& recipients, const QString& column, TFindKind kind,
                              const QString& text);
    // Items by one column and a sub group (empty: any).
    void SetInventoryCriteria(const QString& column, TFindKind kind, const QString& text,
                              const QString& subGroupID);
    void SetSubGroupCriteria(TFindKind kind, const QString& text);
    static bool isVendors(const db::Dataset& recipients);
    // Whether the query holds only the rows of a find.
    bool HasCriteria(const db::Query& query) const { return narrowed_.contains(&query); }

    // --- customers and vendors ------------------------------------------------------------
    void RecipientNewRecord(db::Dataset& recipients, int type);
    void RecipientBeforePost(db::Dataset& recipients, int type);
    // A name already held by another customer (vendor), ignoring letter case, is refused.
    void RecipientNameValidate(db::Field& name, int type);
    // The words of the name and product ID rules, which the import applies too.
    static QString BlankNameMessage(int type);
    static QString DuplicateNameMessage(int type, const QString& name);
    static QString DuplicateProductIDMessage(const QString& productID);
    // Inside the caller's transaction: one session at a time tests and stores names of the type.
    void LockRecipientNames(int type);
    // Refused while documents or jobs name the recipient; otherwise the row and its contacts
    // go in one transaction.
    void DeleteRecipient(db::Dataset& recipients);
    void tContactsNewRecord(db::Dataset& contacts);
    // The recipients dataset whose current row new contacts belong to.
    QPointer<db::Dataset> CurrentRecipients;

    // --- inventory ------------------------------------------------------------------------
    void qInvtListNewRecord(db::Dataset& items);
    void qInvtListImportNewRecord(db::Dataset& items);
    void qInvtListProductIDValidate(db::Field& productID);
    void DeleteInventoryItem(db::Dataset& items);
    // Below Full the deletion is refused with the error, before `confirm` asks the user;
    // true when the row went.
    bool DeleteSubGroup(db::Dataset& groups, int level, const std::function<bool()>& confirm);
    bool DeleteUnitMeasure(db::Dataset& units, int level, const std::function<bool()>& confirm);
    // The history of an item: every document line of it, newest first; an empty recipient
    // with `byRecipient` set lists nothing.
    void ViewItemHistory(const QString& itemID, bool byRecipient, const QString& recipientID);
    // Whether the logged-in user may see cost prices: a stored PidInventoryCost above 0, or
    // none stored.
    bool CanSeeCostPrice();

    // The user's settings and folders; without them the windows keep no layouts.
    TdModMain* Main = nullptr;
    void RestoreListLayout(TdgDBFormListBase& window, const TListLayout& layout);
    void SaveListLayout(TdgDBFormListBase& window, const TListLayout& layout);
    int ReadFormSetting(const QString& name, int defaultValue);
    void WriteFormSetting(const QString& name, int value);

    bool CheckProductIDs = false;
    // "Insert Description && UM from own inventory list" of the lines import, kept for the run.
    bool DocImportTakeItemText = false;
    QString ImportSubGroupID;

    // Opens (or refreshes) the company row that the defaults come from.
    void OpenCompany();
    QVariant CompanyValue(const QString& column);

    // Window datasets, each in its order ignoring letter case.
    db::Query qCustomers;
    db::Query qVendors;
    db::Table tContacts;
    db::Query qInvtList;
    db::Query qInvtSubGrp;
    db::Query qUM;
    // Datasets through which the import adds rows: defaults and stamps, no name checks.
    db::Query qCustomersImport;
    db::Query qVendorsImport;
    db::Query qInvtListImport;
    // Look-up lists of the windows.
    db::Query qAccounts;
    db::Query qSalesPersons;
    db::Query qCurrencies;
    db::Query qSubGroupList; // the find bar's sub groups
    db::Query qVendorList;   // preferred vendor of an item
    db::Query qHistory;

private:
    void bindHandlers();
    QSet<const db::Query*> narrowed_;
    void postError(db::Dataset& dataset, const db::EngineError& error, const QString& keyText);
    bool isReferenced(const QString& table, const QString& column, const QVariant& value);
    // Another row of the table (not `ownID`) whose column equals `text`, letter case ignored
    // in every script; `where` narrows the rows looked at.
    bool duplicateExists(const QString& table, const QString& column, const QString& text,
                         const QString& ownID, const QString& where, const db::Params& whereParams);
    // Reads the query again with its conditions and, when the text is given, the rows whose
    // column begins with or contains it.
    void requery(db::Query& query, const QString& select, QStringList where,
                 const db::Params& params, const QString& orderBy, const QString& column,
                 TFindKind kind, const QString& text);
};
