// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The central data module: the session on the open company database, its version check and
// login, the company settings and named counters, permissions, audit stamps, and opening and
// saving the datasets that every window works on.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

#include "company/UCriteria.h"
#include "company/UDBUtilities.h"
#include "company/UTypes.h"
#include "platform/db/Currency.h"
#include "platform/db/Datasets.h"
#include "platform/ui/Formatter.h"

class TdModMain;
class IMainServices;
namespace ui {
class Prompt;
}

// The logged-in user. The password is kept only until it has been checked or stored.
struct TUser {
    int UserID = 0;
    QString UserName;
    QString Password;
    QString FirstName;
    QString LastName;
};

struct TCompany {
    QString CompanyName;
    QString CompanyID;
    qint16 TaxTypeID = 0; // 0 none, 1 one tax, 2 two taxes
};

struct TRegionalTerms {
    QString QuoteWord = QStringLiteral("Quote");
    QString ChequeWord = QStringLiteral("Cheque");
};

// The remote settings a connection asks for, brought within their limits.
struct TRemoteSettings {
    int Timeout = 300;
    bool EnablePing = true;
    int PingInterval = 60;
    int Compression = 0;
};
TRemoteSettings EffectiveRemoteSettings(const TDbase& connection);

// How a session reaches the database of a connection: the local folder, or the server with the
// connection's own login (the program has none of its own) and its remote settings brought
// within their limits.
db::ConnectionParams SessionParams(const TDbase& connection);

// What a user sees of a failed save, by engine error number.
QString SaveErrorMessage(int errorNumber);

class TdmodMain2 : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(TdmodMain2)

    // First, so that the datasets below can be made on them.
    db::Session session_{QStringLiteral("dbMainSession")};
    db::MemoryCatalog memory_;

public:
    // The program's structure version of a company database.
    static constexpr int kDatabaseMajor = 13;
    static constexpr int kDatabaseMinor = 0;

    TdmodMain2(TdModMain& main, ui::Prompt& prompt, IMainServices& services,
               QObject* parent = nullptr);
    ~TdmodMain2() override;

    // --- session ------------------------------------------------------------------------
    db::Session& dbMainSession() { return session_; }
    void ConfigureSession(const TDbase& connection);
    // Opens the database, checks its version and logs the user in; throws with the user's
    // message when any of that fails.
    bool OpenDatabase(const TDbase& connection);
    bool CheckDatabaseVersion(bool interactive);
    struct TDatabaseVersion {
        bool Success = false;
        int Major = 0;
        int Minor = 0;
    };
    TDatabaseVersion ReadDatabaseVersion();
    bool LoginUser();
    void CloseDatabase();
    bool IsConnected() const { return session_.isOpen(); }
    void ResetCriteria();
    QString AttachmentsFolder();
    static QString LineBreaksToSpaces(const QString& text);

    // The upgrade of older databases (version 0 or 10) is done by the upgrade module; until it
    // is set, such a database cannot be opened.
    std::function<void(int major)> UpgradeDatabase;
    // Run when a database has been opened and the user logged in (formats of other modules).
    std::vector<std::function<void()>> OnOpenDatabase;
    // Run when a database closes, after its datasets have closed (clipboards and caches).
    std::vector<std::function<void()>> OnCloseDatabase;

    // --- settings and counters ----------------------------------------------------------
    QString ReadSetting(const QString& name, const QString& defaultValue);
    void WriteSetting(const QString& name, const QString& value);
    int NextCounterValue(const QString& counterName, int startValue);
    int ReadCounter(const QString& counterName, int defaultValue);
    void WriteCounter(const QString& counterName, int value);
    // Puts the current row of a live dataset into edit under a record lock that no other
    // session can hold at the same time (11 tries); the lock lasts until the returned object
    // is committed or dropped. Throws "Cannot get a record lock on table : <name>".
    std::unique_ptr<db::RecordLock> LockRecord(db::Dataset& dataset);

    // --- permissions and audit ----------------------------------------------------------
    static QString PermissionName(TDBPerm level);
    // The permission columns of table User, in their order.
    static const QStringList& PermissionColumns();
    // The level of a permission column of the logged-in user's row.
    TDBPerm UserPermission(const QString& column);
    void SetNewUserPermissions(bool full);
    void StampAudit(db::Dataset& dataset);

    // --- datasets -------------------------------------------------------------------------
    void SaveDataSet(db::Dataset& dataset, bool restartCaching, bool keepPosition);
    void SaveDocumentDataSet(db::Dataset& dataset, bool restartCaching, bool keepPosition)
    {
        SaveDataSet(dataset, restartCaching, keepPosition);
    }
    static void OpenOrRefresh(db::Dataset& dataset, bool refresh);
    void OpenDataSet(db::Dataset& dataset);
    void OpenTableWithRepair(db::Table& table);
    // Start and end of a report period (0 to 7) around a date-time.
    static std::pair<QDateTime, QDateTime> PeriodRange(int period, const QDateTime& date);

    // --- the report list ---------------------------------------------------------------------
    // A copy of the current report (layout and file name too) named "<name>-Copy", not a
    // default report; posted, or cancelled when the copy fails.
    void DuplicateReport();
    // "New Report" in the group of the current report, with the blank layout of the layout
    // folder when there is one.
    void NewBlankReport(const QString& templatePath);

    // --- e-mail helpers --------------------------------------------------------------------
    QString PaypalLinkForAmount(db::Currency amount);
    bool PaypalIsSetUp();
    QString FillJobSheetPlaceholders(const QString& text, const QString& recipientName,
                                     const QString& jobNumber);

    // --- customer statements ---------------------------------------------------------------
    // Balance due and amount overdue of one customer at a date, from its documents as they
    // are now (read by the customer's key).
    struct TBalance {
        db::Currency AmountDue;
        db::Currency AmountOverdue;
    };
    TBalance CustomerBalanceAt(const QString& customerID, const QDate& date);
    // The customer's main contact name and its formatted address (`"Name" <email>`); both
    // empty for an unknown customer.
    struct TContact {
        QString ContactName;
        QString Address;
    };
    TContact GetCustomerContact(const QString& customerID);
    // Fills the statement placeholders of an HTML text, any letter case; values are
    // HTML-escaped and the PayPal links go in as links. The balance is read only when the
    // text asks for an amount.
    QString FillStatementPlaceholders(const QString& text, const QString& customerID,
                                      const QString& contactName, const QString& customerName,
                                      const QDate& statementDate);
    // Records the outcome of sending the message whose ID is given, by its key, whatever row
    // the list shows: status, remarks, sent on (now) and by (the user). The list's row is
    // brought up to date when it holds the message.
    void SetStatementMessageStatus(const QString& messageID, int status, const QString& remarks);
    // "Draft", "Outbox", "Sent", "Failed" or "Undefined".
    static QString DeliveryStatusText(const QVariant& status);
    static constexpr int kEmailTypeStatement = 10;
    static constexpr int kStatusDraft = 0;
    static constexpr int kStatusOutbox = 5;
    static constexpr int kStatusSent = 10;
    static constexpr int kStatusFailed = 20;

    // --- state of the open database ---------------------------------------------------------
    TUser CurrentUser;
    TCompany CurrentCompany;
    TRegionalTerms RegionalTerms;
    TReportCriteria ReportCriteria;
    TChartCriteria ChartCriteria;
    bool CachedUpdates = false;
    bool DatabaseModified = false;
    bool StockLinked = true;
    bool BarCodeEnabled = false;
    QDate StartupDate = QDate::currentDate();
    // The unit price display format of the open database, set by the document data module.
    QString UnitPriceFormat;
    QString ConnectionName;

    // Datasets of the module.
    db::Query qSettings;
    db::Query qCounter;
    db::Query qCompany;
    db::Query qCurUser;
    db::Query qUsers;
    db::Query qEmailBody;
    // The report list (all columns, by group then name) and its groups (by ID).
    db::Query qReports;
    db::Query qReportGroup;
    // The company's mail messages of one e-mail type (`EmailType`), with the calculated
    // DeliveryStatus text.
    db::Query qMailBox;
    db::MemoryCatalog& memoryTables() { return memory_; }

    // The program's prompt and the main window's services; the windows over this module
    // use them too.
    ui::Prompt& Prompt() const { return prompt_; }
    IMainServices& Services() const { return services_; }
    // The open company's display formats (currency symbol, date format when it has one),
    // set when a database opens; every window's data source shows values through it.
    const ui::Formatter& CompanyFormatter() const { return companyFormatter_; }
    // The main window brings it up to date when the company's formats change while it is open.
    ui::Formatter& CompanyFormatter() { return companyFormatter_; }

private:
    std::vector<db::Dataset*> datasets() const;
    void prepareSettings();
    void prepareCounter(const QString& counterName);
    // LockRecord with a number of tries; nullptr when another session held the row throughout.
    std::unique_ptr<db::RecordLock> tryLockRecord(db::Dataset& dataset, int attempts);
    // Stores newValue(the stored value) in the counter row under its lock; returns it.
    int drawCounter(const QString& counterName,
                    const std::function<int(const QVariant& stored)>& newValue);

    TdModMain& main_;
    ui::Prompt& prompt_;
    IMainServices& services_;
    TDbase connection_;
    db::ConnectionParams params_;
    ui::Formatter companyFormatter_;
};
