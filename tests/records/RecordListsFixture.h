// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A company database with its document types and the data modules of the master lists over it.
#pragma once

#include <functional>
#include <memory>

#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "records/UDocOperations.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecordLists.h"
#include "tests/support/CompanyFixture.h"

struct Lists {
    testsupport::CompanyFixture& company;
    std::unique_ptr<TdmodDocData> docs;
    std::unique_ptr<TDocOperations> ops;
    std::unique_ptr<TdmodRecordLists> lists;

    explicit Lists(testsupport::CompanyFixture& c)
        : company(c)
    {
        company.seedDocumentTypes();
        company.openAsOwner();
        docs = std::make_unique<TdmodDocData>(*c.module, c.prompt, c.services);
        ops = std::make_unique<TDocOperations>(*docs, *c.main, c.prompt, c.services);
        lists = std::make_unique<TdmodRecordLists>(*c.module, *docs, *ops);
    }
    ~Lists()
    {
        lists.reset();
        ops.reset();
        docs.reset();
    }
    db::Session& session() { return company.module->dbMainSession(); }
    void sql(const QString& statement, const db::Params& params = {})
    {
        session().execute(statement, params);
    }
    QVariant scalar(const QString& statement, const db::Params& params = {})
    {
        return session().selectValue(statement, params);
    }
    // Posts and, on the server, stores what the list holds in its cache.
    void store(db::Dataset& d)
    {
        PostIfEditing(d);
        if (d.cachedUpdates())
            company.module->SaveDataSet(d, true, true);
    }
    void setPermission(const char* column, int stored)
    {
        sql(QStringLiteral("UPDATE \"User\" SET \"%1\" = ?").arg(QLatin1String(column)), {stored});
        company.module->qCurUser.refresh();
    }
};

#define ZOLVO_LISTS_FIXTURE(var)                                                                   \
    ZOLVO_COMPANY_FIXTURE(var##Company);                                                           \
    Lists var(var##Company)

// The message that the work was refused with; empty when it went through.
inline QString refusal(const std::function<void()>& work)
{
    try {
        work();
    } catch (const db::EngineError& e) {
        return e.message();
    }
    return {};
}
