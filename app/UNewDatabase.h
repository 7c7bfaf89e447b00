// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Making a new company database from the new-database wizard's answers (tables, seed rows, the
// company, its owner, taxes, accounts and captions), and the Test button's probe of a server
// database.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "company/UTypes.h"
#include "company/UdmodMain2.h"
#include "platform/db/Session.h"

class IMainServices;
namespace ui {
class Prompt;
}

// One row of the Tax or Tax2 table.
struct TTaxRow {
    int ID = 0;
    QString TaxType; // "S" sales, "P" purchases, "E" exempt
    QString TaxCode;
    QString Description;
    double TaxRate = 0.0;
    friend bool operator==(const TTaxRow&, const TTaxRow&) = default;
};

struct TCountryTaxes {
    std::vector<TTaxRow> Tax;
    std::vector<TTaxRow> Tax2; // only for two tax levels
};

// The tax rows that a new company of the connection's country and tax type starts with. With two
// tax levels, Tax2 always holds the rows 1 and 20 that the company's default second taxes name.
TCountryTaxes CountryTaxRows(const TDbase& connection);

inline const QString kCreateDatabaseFailed =
    QStringLiteral("Error #1003. Unable to create database");

// Writes a new company database on the main session of the data module.
class TNewDatabase {
public:
    TNewDatabase(TdmodMain2& module, ui::Prompt& prompt, IMainServices& services);

    // Creates the tables with their seed rows and runs InitNewDatabase, all in one transaction,
    // then closes the session. The database must hold no table yet. On failure nothing is left
    // (a new local folder is empty again), the error box kCreateDatabaseFailed is shown and the
    // error is passed on.
    bool CreateDatabase(const TDbase& connection, const TUser& owner);

    // The rows that follow from the wizard's answers: taxes, the owner, the company, the ledger
    // accounts, document names, captions and settings. Runs on the open main session, inside the
    // caller's transaction.
    void InitNewDatabase(const TDbase& connection, const TUser& owner);

    // Called after each step of the creation with the step's name ("schema", "seed", "taxes",
    // "owner", "company", "accounts", "documents", "captions", "settings"); an exception thrown
    // here stops the creation like any other failure.
    std::function<void(const QString& step)> AfterStep;

private:
    void step(const QString& name);
    void insertSeedRows();

    TdmodMain2& module_;
    ui::Prompt& prompt_;
    IMainServices& services_;
};

// What the Test button learns of a server database.
struct TRemoteTestResult {
    bool Connected = false;
    int TableCount = 0; // 0: the database is empty and a new company can be made in it
};

// Connects to the connection's server database on a session of its own (the main session is left
// alone), counts its tables and disconnects. Cannot connect, login refused and no such database
// are thrown as EngineError with the user's message; any other error is passed on unchanged.
TRemoteTestResult TestRemoteConnection(const TDbase& connection);

// What the Test button says of a connected result: successfully connected, or not empty.
QString RemoteTestMessage(const TRemoteTestResult& result);
