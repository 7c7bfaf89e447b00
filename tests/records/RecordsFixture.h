// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A company with the master-record rules over it, for the tests of the record windows: rows put
// straight into the database, counts read through a session of its own, and the windows shown
// offscreen (with ZOLVO_SCREENSHOTS set to a folder, pictures of them as the user sees them).
#pragma once

#include <functional>
#include <memory>

#include <QApplication>
#include <QTest>

#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecords.h"
#include "tests/support/CompanyFixture.h"

namespace recordstest {

using testsupport::CompanyFixture;

// Sets two data modules over a company that it refers to but does not own, and gives tests short
// calls to fill tables, open a list and read the outcome. Construction opens the company as its
// owner, then builds the document module and the records module that refers to it. Rows go in
// through the main session, so a test adds them first and calls open or openItems afterwards.
// Failures come back by two routes: errorOf returns the text of a thrown engine error, lastError
// the last one the prompt collected.
struct Records {
    CompanyFixture& company;
    std::unique_ptr<TdmodDocData> docs;
    // Declared after docs and so destroyed before it, which matters because it was built with a
    // reference to docs.
    std::unique_ptr<TdmodRecords> records;

    explicit Records(CompanyFixture& c)
        : company(c)
    {
        company.openAsOwner();
        docs = std::make_unique<TdmodDocData>(*c.module, c.prompt, c.services);
        records = std::make_unique<TdmodRecords>(*c.module, *docs);
    }
    db::Session& session() { return company.module->dbMainSession(); }
    // The tax type goes into both the table and the copy in CurrentCompany, so that readers of
    // either agree, and OpenCompany runs after both are set. The default tax IDs 1 to 4 are
    // written whether or not such taxes exist.
    void setTaxType(int taxType)
    {
        session().execute(
            QStringLiteral("UPDATE \"Company\" SET \"TaxTypeID\" = ?, \"DefaultSalesTaxID\" = 1, "
                           "\"DefaultSalesTax2ID\" = 2, \"DefaultPurcTaxID\" = 3, "
                           "\"DefaultPurcTax2ID\" = 4, \"DefaultSalesAC\" = 400, "
                           "\"DefaultPurcAC\" = 500"),
            {taxType});
        company.module->CurrentCompany.TaxTypeID = static_cast<qint16>(taxType);
        records->OpenCompany();
    }
    // Empty remarks are stored as NULL, not as an empty text.
    void addRecipient(const QString& id, int type, const QString& name, const QString& remarks = {})
    {
        session().execute(QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", "
                                         "\"Remarks\") VALUES (?, ?, ?, ?)"),
                          {id, type, name, remarks.isEmpty() ? QVariant() : QVariant(remarks)});
    }
    void addContact(const QString& mainID, const QString& id, const QString& name)
    {
        session().execute(
            QStringLiteral(
                "INSERT INTO \"Contact\" (\"MainID\", \"ID\", \"Name\") VALUES (?, ?, ?)"),
            {mainID, id, name});
    }
    // A second session sees what has been committed, so rows that exist only in a dataset's cache
    // are not counted.
    int count(const QString& sql, const db::Params& params = {})
    {
        return company.database.openSession()->selectValue(sql, params).toInt();
    }
    // Any type other than kCustomer selects the vendors.
    db::Query& set(int type)
    {
        return type == TdmodRecords::kCustomer ? records->qCustomers : records->qVendors;
    }
    // The criteria are set before the dataset is opened, and empty ones leave the list unfiltered
    // by text.
    void open(int type)
    {
        records->SetRecipientCriteria(set(type), {}, TFindKind::BeginsWith, {});
        company.module->OpenDataSet(set(type));
    }
    // Product P1 gets the description "Item P1"; an empty group is stored as NULL.
    void addItem(const QString& id, const QString& productID, const QString& group = {})
    {
        session().execute(QStringLiteral("INSERT INTO \"InvtList\" (\"ID\", \"ProductID\", "
                                         "\"Description\", \"SubGrpID\", \"UM\", \"SellingPrice\") "
                                         "VALUES (?, ?, ?, ?, 'Ea', 20)"),
                          {id, productID, QStringLiteral("Item ") + productID,
                           group.isEmpty() ? QVariant() : QVariant(group)});
    }
    void addGroup(const QString& id, const QString& name)
    {
        session().execute(
            QStringLiteral("INSERT INTO \"InvSGrp\" (\"ID\", \"Name\") VALUES (?, ?)"), {id, name});
    }
    void openItems()
    {
        records->SetInventoryCriteria({}, TFindKind::BeginsWith, {}, {});
        company.module->OpenDataSet(records->qInvtList);
    }
    // What the user is told when the last command failed.
    QString lastError() const
    {
        return company.prompt.errors.isEmpty() ? QString() : company.prompt.errors.last();
    }
};

// An empty result means that the work went through. Exceptions other than db::EngineError pass on
// to the caller.
inline QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const db::EngineError& e) {
        return e.message();
    }
    return {};
}

inline void showOffscreen(QWidget& w)
{
    w.resize(1100, 700);
    w.show();
    QApplication::setActiveWindow(&w);
}

inline void screenshot(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZOLVO_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    // Running the event loop briefly lets pending layout and painting finish before the picture is
    // taken.
    QTest::qWait(50);
    w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace recordstest

// Declares two variables: ZOLVO_RECORDS(r) gives rCompany and r. The company comes first, so it
// outlives the object that refers to it.
#define ZOLVO_RECORDS(var)                                                                         \
    ZOLVO_COMPANY_FIXTURE(var##Company);                                                           \
    recordstest::Records var(var##Company)
