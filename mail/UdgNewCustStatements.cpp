// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "mail/UdgNewCustStatements.h"

#include <QScopeGuard>
#include <QVariant>

#include "company/UStatementAgeing.h"
#include "company/UdmodMain2.h"

namespace {

QVariant moneyOrNull(db::Currency value)
{
    return value == db::Currency() ? QVariant() : QVariant::fromValue(value);
}

} // namespace

void BuildAgeing(TdmodMain2& data, TSelCustomers& customers, const QDate& statementDate)
{
    // Read and aged first, so that a failed read leaves no rows of an earlier search behind.
    if (!customers.isActive())
        customers.open();
    customers.emptyTable();
    const std::vector<TCustomerAgeing> aged =
        AgeCustomers(ReadAgeingDocuments(data.dbMainSession()), statementDate);
    auto emptyOnError = qScopeGuard([&] {
        customers.cancel();
        customers.emptyTable();
    });
    customers.disableControls();
    auto enable = qScopeGuard([&] { customers.enableControls(); });
    for (const TCustomerAgeing& c : aged) {
        customers.append();
        customers.setValue(QStringLiteral("CustomerID"), c.CustomerID);
        customers.setValue(QStringLiteral("CustomerName"), c.CustomerName);
        customers.setValue(QStringLiteral("BalDue"), QVariant::fromValue(c.Sums.BalDue));
        customers.setValue(QStringLiteral("Overdue"), moneyOrNull(c.Sums.Overdue));
        customers.setValue(QStringLiteral("Overdue30"), moneyOrNull(c.Sums.Overdue30));
        customers.setValue(QStringLiteral("Overdue60"), moneyOrNull(c.Sums.Overdue60));
        customers.setValue(QStringLiteral("Overdue90"), moneyOrNull(c.Sums.Overdue90));
        customers.post();
    }
    emptyOnError.dismiss();
    customers.first();
}

int CreateStatementMails(TdmodMain2& data, TSelCustomers& customers, const TStatementSetup& setup)
{
    if (!customers.isActive())
        return 0;
    db::Query& box = data.qMailBox;
    box.setParam(QStringLiteral("EmailType"), TdmodMain2::kEmailTypeStatement);
    data.OpenDataSet(box);
    if (!box.cachedUpdates())
        box.beginCachedUpdates();
    // Messages made before an error are dropped with it: nothing half-written is sent later.
    auto dropOnError = qScopeGuard([&] {
        if (box.isEditing())
            box.cancel();
        box.cancelUpdates();
    });
    int made = 0;
    const QDate today = QDate::currentDate();
    customers.disableControls();
    auto enable = qScopeGuard([&] { customers.enableControls(); });
    for (customers.first(); !customers.eof(); customers.next()) {
        if (!customers.value(QStringLiteral("Sel")).toBool())
            continue;
        const QString customerID = customers.value(QStringLiteral("CustomerID")).toString();
        const TdmodMain2::TContact contact = data.GetCustomerContact(customerID);
        box.append();
        box.setValue(QStringLiteral("EmailTypeID"), TdmodMain2::kEmailTypeStatement);
        box.setValue(QStringLiteral("Created"), today);
        box.setValue(QStringLiteral("Date"), setup.StatementDate);
        box.setValue(QStringLiteral("FromName"), setup.FromName);
        box.setValue(QStringLiteral("FromEmail"), setup.FromEmail);
        box.setValue(QStringLiteral("BCC"), setup.BCC);
        box.setValue(QStringLiteral("Subject"), setup.Subject);
        box.setValue(QStringLiteral("Body"), setup.Body);
        box.setValue(QStringLiteral("RecipientID"), customerID);
        box.setValue(QStringLiteral("ToName"), customers.value(QStringLiteral("CustomerName")));
        box.setValue(QStringLiteral("ToContactName"), contact.ContactName);
        box.setValue(QStringLiteral("ToEmail"), contact.Address);
        box.setValue(QStringLiteral("LayoutID"), setup.LayoutID);
        box.setValue(QStringLiteral("DeliveryStatusID"), TdmodMain2::kStatusOutbox);
        box.setValue(QStringLiteral("DocAmount"), customers.value(QStringLiteral("BalDue")));
        box.post();
        ++made;
    }
    box.applyUpdates();
    dropOnError.dismiss();
    return made;
}
