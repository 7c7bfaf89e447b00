// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A company database on the test's backend with the program's schema, an owner who can log in,
// and the data modules over it, with scripted prompts and main-window services.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "company/UServices.h"
#include "company/UTypes.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestHome.h"

class QObject;
class QProcess;
class TdModMain;
class TdmodMain2;

namespace testsupport {

class ScriptedServices final : public IMainServices {
public:
    std::optional<TLoginAnswer> AskLogin(int attempt) override
    {
        attempts << attempt;
        if (logins.empty())
            return std::nullopt;
        const Login next = logins.front();
        logins.pop_front();
        if (next.cancel)
            return std::nullopt;
        return next.answer;
    }
    void ShowPleaseWait(const QString& text) override { pleaseWait << text; }
    void HidePleaseWait() override { pleaseWait << QStringLiteral("(hidden)"); }
    void SetStatusText(int, const QString&) override {}

    void login(const QString& user, const QString& password)
    {
        logins.push_back({false, TLoginAnswer{user, password}});
    }
    void cancelLogin() { logins.push_back({true, {}}); }

    struct Login {
        bool cancel = false;
        TLoginAnswer answer;
    };
    std::deque<Login> logins;
    QList<int> attempts;
    QStringList pleaseWait;
};

// A connection record for a database, as the connection dialogs fill it.
TDbase connectionFor(const db::ConnectionParams& params);

inline const QString kOwnerName = QStringLiteral("Admin");
inline const QString kOwnerPassword = QStringLiteral("Owner's Secret");

class CompanyFixture;

// Another computer in a test: the test executable started again with ZOLVO_CHILD=<mode> and
// the database in ZOLVO_CHILD_PARAMS. Its main() hands such a run to ChildMain.
QProcess* StartChild(const QString& mode, const CompanyFixture& company, QObject* parent);
// The data modules of a child run, logged in as the owner on the parent's database.
struct ChildCompany {
    ChildCompany();
    TestHome home;
    ScriptedPrompt prompt;
    ScriptedServices services;
    std::unique_ptr<TdModMain> main;
    std::unique_ptr<TdmodMain2> module;
};
// Runs `child` when this process is a child (returns its exit code); nothing otherwise.
std::optional<int> ChildMain(const std::function<int(const QString& mode, ChildCompany&)>& child);

class CompanyFixture {
public:
    // `withSchema` false leaves the database empty.
    explicit CompanyFixture(bool withSchema = true);
    ~CompanyFixture();

    bool isValid() const { return database.isValid(); }
    // The connection of this database as the connection dialogs describe it.
    TDbase connection() const;
    // A second, independent data module on the same database (another user).
    std::unique_ptr<TdmodMain2> otherModule();
    // Logs the owner in through OpenDatabase.
    void openAsOwner();
    // The document types of a new database (1 to 11 and 50, prefixed with their codes) with
    // their counters at 1000.
    void seedDocumentTypes();

    TestHome home;
    TestDatabase database;
    ScriptedPrompt prompt;
    ScriptedServices services;
    std::unique_ptr<TdModMain> main;
    std::unique_ptr<TdmodMain2> module;
};

} // namespace testsupport

// A company fixture named `var` for a test function, failing or skipping as
// ZOLVO_REQUIRE_SERVER does when the test runs against the server.
#define ZOLVO_COMPANY_FIXTURE(var)                                                                 \
    if (testsupport::backend() == testsupport::Backend::Postgres)                                  \
        ZOLVO_REQUIRE_SERVER();                                                                    \
    testsupport::CompanyFixture var;                                                               \
    QVERIFY2(var.isValid(), "cannot create the test database")
