// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The upgrade of older company databases in place, on the main session: the old step upgrade
// of the oldest kind, the version-10 script and the data steps after it, all in one
// transaction with the structure version written last and the database held in exclusive use
// throughout. Also the folder helpers of the upgrade and import wizard and the import of an
// earlier product's customers, vendors and items.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "maintenance/UTrevalleReader.h"
#include "maintenance/UdgGetCurrCode.h"

class TdmodMain2;
class IMainServices;
namespace db {
class Session;
}
namespace ui {
class Prompt;
}

// The main window's progress panel as the upgrade drives it.
struct TUpgradeProgress {
    std::function<void(const QString& message, int maximum)> Show;
    std::function<void(int step)> Inc;
    std::function<void(const QString& text)> Label;
    std::function<void()> Hide;
};

inline const QString kExclusiveUseRefused =
    QStringLiteral("Cannot upgrade, database is already opened by another user. Other network "
                   "users on the network must close the database first");

class TdmodUgradeDB : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(TdmodUgradeDB)

public:
    TdmodUgradeDB(TdmodMain2& main2, ui::Prompt& prompt, IMainServices& services,
                  QObject* parent = nullptr);
    ~TdmodUgradeDB() override;

    // --- version upgrade -------------------------------------------------------------------
    // Brings a database of major version 0 or 10 to the current structure. Any failure leaves
    // it as it was (nothing of the upgrade is kept) and is passed on.
    bool UpgradeDatabase(int major);
    bool CheckExclusiveUse();
    // The stock movements that belong to no document become stock receipts (also run by the
    // stock verification when it finds such movements).
    void ConvertStockMovements();

    // Run after each step by name ("UpgradeTableFormats", "3.001" ... "6", "qUpgDBFromV10" and
    // the data steps by their names); an exception thrown here fails the upgrade there.
    std::function<void(const QString& step)> AfterStep;
    // Asks the base currency and the date format; TdgGetCurrCode unless replaced.
    std::function<TCurrCodeAnswer()> AskCurrCode;
    TUpgradeProgress Progress;

    // --- folders ----------------------------------------------------------------------------
    // An older database of this program: its folder holds a database with the tables Data,
    // Company, DocMain, DocDet and DocTypes (read without touching the folder).
    static bool IsValidDatabaseFolder(const QString& folder);
    // A database of the earlier product: "Data.DAT", "Company.DAT", "DocMain.DAT", "DocDet.DAT"
    // and "InventList.DAT".
    static bool IsTrevalleDatabaseFolder(const QString& folder);
    // Deletes the earlier product's files of one table (dat, idx, blb, bbk, dbk, ibk). A table
    // name that is not a plain name (a path, "..") is refused.
    static void DeleteTableFiles(const QString& folder, const QString& tableName);
    // Copies the database files of a local folder into another, overwriting.
    static void CopyDatabaseFiles(const QString& source, const QString& destination);
    // The earlier product's tables that the import reads, copied into the work folder.
    static void CopyTrevalleTables(const QString& source, const QString& workFolder);

    // --- import of an earlier product -------------------------------------------------------
    // Reads the work copy through `reader` and adds its customers, vendors and items to the
    // database open on the main session, in one transaction: on failure nothing is added.
    // Rows already there (same name and kind, same product ID) are not added again.
    bool ImportTrevalleData(ITrevalleReader& reader, const QString& workFolder);
    inline static const QString ImportSubGroupName = QStringLiteral("Imported : Trevalle ");

private:
    void StepUpgrade();
    bool UpgradeTableFormats();
    void MoveLayoutsToDocTemplates();
    void InitDocSNoCounters();
    void CopyMainContacts();
    void UpgradeCompanyTaxAndCurrency(const TCurrCodeAnswer& answer);
    void MergeMainGroupNames();

    void step(const QString& name, int progress);
    void writeVersion(double version);
    bool sourceAccess(ITrevalleReader& reader);

    TdmodMain2& main2_;
    ui::Prompt& prompt_;
    IMainServices& services_;
    bool holdingExclusive_ = false;
};
