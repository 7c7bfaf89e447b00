// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UUserAccountRules.h"

#include <stdexcept>

#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"

namespace {

// Enforces who may change, delete or add user accounts, and supplies the permission levels offered
// for each module. InstallUserAccountRules hangs the checks on the events of the qUsers query; a
// check refuses by throwing EngineError from the event. The checks combine three sources: the old
// and new values of the current row, the other rows in the users dataset, and the logged-in user's
// own row, read from the database each time.
const QString kUsers = QStringLiteral("PidUsers");
const QString kAdministrator = QStringLiteral("Administrator");
const QString kID = QStringLiteral("ID");

[[noreturn]] void refuse(const QString& message)
{
    throw db::EngineError(db::err::General, message);
}

QList<ui::ValueItem> standardItems()
{
    return {{QStringLiteral("No Access"), 0},        {QStringLiteral("Read Only"), 10},
            {QStringLiteral("Add Only"), 20},        {QStringLiteral("Add+Edit Only"), 30},
            {QStringLiteral("Add+Edit+Delete"), 40}, {QStringLiteral("Full"), 50}};
}

QList<TPermissionChoice> makeChoices()
{
    const QList<ui::ValueItem> standard = standardItems();
    const QList<ui::ValueItem> noneOrFull = {{QStringLiteral("No Access"), 0},
                                             {QStringLiteral("Full"), 50}};
    // Some modules offer fewer steps, or other captions for the same number: 40 reads
    // "Add+Edit+Delete" in the standard list but "+ Save" for the report preview.
    QList<TPermissionChoice> c = {
        {kUsers, QStringLiteral("User Accounts"), standard},
        {QStringLiteral("PidSettings"), QStringLiteral("Company Info && Options"), noneOrFull},
        {QStringLiteral("PidReportsPrvw"),
         QStringLiteral("Report Preview"),
         {{QStringLiteral("No Access"), 0},
          {QStringLiteral("Read Only"), 10},
          {QStringLiteral("+ Print"), 20},
          {QStringLiteral("+ Email"), 30},
          {QStringLiteral("+ Save"), 40},
          {QStringLiteral("Full (+ Export)"), 50}}},
        {QStringLiteral("PidReports"),
         QStringLiteral("Report Customization"),
         {{QStringLiteral("No Access"), 0},
          {QStringLiteral("Add+Edit Reports"), 30},
          {QStringLiteral("Add+Edit+Delete"), 40},
          {QStringLiteral("Full"), 50}}},
        {QStringLiteral("PidCustomers"), QStringLiteral("Customers"), standard},
        {QStringLiteral("PidVendors"), QStringLiteral("Vendors"), standard},
        {QStringLiteral("PidReceipts"), QStringLiteral("Inv && PO Receipts/ Payments"), standard},
        {QStringLiteral("PidAccounts"), QStringLiteral("Accounts"), standard},
        {QStringLiteral("PidSalesPersons"), QStringLiteral("Sales Persons"), standard},
        {QStringLiteral("PidJobs"), QStringLiteral("Jobs"), standard},
        {QStringLiteral("PidInventory"), QStringLiteral("Inventory"), standard},
        {QStringLiteral("PidInventoryCost"), QStringLiteral("Inventory Item Cost Price"),
         noneOrFull},
        {QStringLiteral("PidToDoList"), QStringLiteral("To Do List"), standard},
    };
    // These eleven all take the standard list and set the last member to true, which the entries
    // above leave at its default.
    const char* const right[][2] = {{"PidInvoices", "Invoices"},
                                    {"PidQuotations", "Quotations"},
                                    {"PidCreditNotes", "Credit Notes"},
                                    {"PidDebitNotes", "Debit Notes"},
                                    {"PidDeliveryOrds", "Delivery Orders"},
                                    {"PidPackLists", "Packing Lists"},
                                    {"PidProformaInv", "Proforma Invoices"},
                                    {"PidPurchaseOrd", "Purchase Orders"},
                                    {"PidStockMvt", "Stock Receipts"},
                                    {"PidCustStatements", "Customer Statements"},
                                    {"PidCustomDocs", "Custom Docs"}};
    for (const auto& r : right)
        c.push_back({QLatin1String(r[0]), QLatin1String(r[1]), standard, true});
    return c;
}

// The label of a permission column as the user knows it ("&&" is a single "&" in a message).
QString moduleName(const QString& column)
{
    for (const TPermissionChoice& c : UserPermissionChoices())
        if (c.Column.compare(column, Qt::CaseInsensitive) == 0)
            return QString(c.Label).replace(QStringLiteral("&&"), QStringLiteral("&"));
    // A column without an entry in the choices is named as it is, so the message still says which
    // one was refused.
    return column;
}

bool isPermissionColumn(const QString& name)
{
    return name.startsWith(QLatin1String("pid"), Qt::CaseInsensitive);
}

// The logged-in user's row as stored now (nothing when there is none).
db::Result ownRow(TdmodMain2& data)
{
    return data.dbMainSession().select(QStringLiteral("SELECT * FROM \"User\" WHERE \"ID\" = ?"),
                                       {data.CurrentUser.UserID});
}

// Whether another row of the users dataset than the current one has Full on user accounts.
bool anotherFullUserAdmin(db::Dataset& users)
{
    // The current row is left out because it is the one about to be deleted or lowered; what
    // counts is whether Full remains somewhere else.
    const db::Field& level = users.fieldByName(kUsers);
    const int current = users.currentRow();
    for (int row = 0; row < users.recordCount(); ++row)
        if (row != current && PermissionLevel(users.valueAt(row, level)) == dpmFull)
            return true;
    return false;
}

QString postErrorMessage(int errorNumber)
{
    if (errorNumber == db::err::KeyViolation)
        return QStringLiteral(
            "Cannot Save. This user name already exists. Edit the user name or click Cancel");
    return SaveErrorMessage(errorNumber);
}

} // namespace

const QList<TPermissionChoice>& UserPermissionChoices()
{
    // Built at the first call and kept for the life of the program, so callers may hold on to the
    // reference.
    static const QList<TPermissionChoice> choices = makeChoices();
    return choices;
}

bool LoggedOnUserIsOwner(TdmodMain2& data)
{
    // Reads the stored row rather than the data kept since login, so a changed mark counts at
    // once. A user without a row is not the owner.
    const db::Result r = ownRow(data);
    return !r.rows.empty() && r.value(0, kAdministrator).toBool();
}

// The tests run in order and the first that applies gives the message. An empty dataset passes, as
// there is no row to protect.
void CheckUserCanBeDeleted(TdmodMain2& data, db::Dataset& users)
{
    if (users.isEmpty())
        return;
    if (users.value(kAdministrator).toBool())
        refuse(QStringLiteral("Cannot delete the database owner's account"));
    if (users.recordCount() == 1)
        refuse(QStringLiteral("Cannot delete the last remaining user account"));
    if (users.value(kID).toInt() == data.CurrentUser.UserID)
        refuse(QStringLiteral("Cannot delete the account you are logged on with"));
    // With one user at Full and another at Read Only, the first cannot be deleted by this test,
    // while the second can.
    if (PermissionLevel(users.value(kUsers)) == dpmFull && !anotherFullUserAdmin(users))
        refuse(QStringLiteral("Cannot delete the last user account with Full permissions to "
                              "User Accounts"));
}

void CheckUserChanges(TdmodMain2& data, db::Dataset& users)
{
    const bool inserting = users.state() == db::DatasetState::Insert;
    const db::Result own = ownRow(data);
    const bool owner = !own.rows.empty() && own.value(0, kAdministrator).toBool();
    const db::Field& admin = users.fieldByName(kAdministrator);
    // Looks at the mark as stored, not as edited; otherwise clearing it in the same edit would get
    // round this test.
    if (!inserting && admin.oldValue().toBool() && !owner)
        refuse(QStringLiteral("Only the administrator or database owner can edit this account"));
    // Who owns the database is settled when it is created; no window hands it on.
    if (inserting ? admin.value().toBool() : admin.value().toBool() != admin.oldValue().toBool())
        refuse(QStringLiteral("The database owner's mark cannot be changed"));

    // The very first account of a database without users gets Full: nobody is there to grant.
    const bool firstAccount =
        own.rows.empty() &&
        data.dbMainSession().selectValue(QStringLiteral("SELECT count(*) FROM \"User\"")).toInt() ==
            0;
    for (const auto& f : users.fields()) {
        if (!isPermissionColumn(f->name()) || f->kind() != db::FieldKind::Data)
            continue;
        // Someone with Add Only can raise another user from No Access to Add Only but not to Full.
        // A row already at Full may stay there or be lowered, since neither grants anything new.
        const TDBPerm asked = PermissionLevel(f->value());
        // A level that the row already had is not being granted now.
        if (!inserting && asked <= PermissionLevel(f->oldValue()))
            continue;
        // Without a row of one's own the level is No Access, so anything above that is refused
        // unless this is the first account.
        const TDBPerm mine =
            own.rows.empty() ? dpmNoAccess : PermissionLevel(own.value(0, f->name()));
        if (asked > mine && !firstAccount)
            refuse(QStringLiteral("Cannot Save. You cannot give a permission level above your "
                                  "own (%1: %2)")
                       .arg(moduleName(f->name()), TdmodMain2::PermissionName(mine)));
    }
    // Somebody must always be able to look after the accounts.
    const db::Field& usersLevel = users.fieldByName(kUsers);
    // Applies only when this edit takes Full away from the row; a new row cannot reduce the number
    // of such users, so inserting is exempt.
    if (!inserting && PermissionLevel(usersLevel.oldValue()) == dpmFull &&
        PermissionLevel(usersLevel.value()) != dpmFull && !anotherFullUserAdmin(users))
        refuse(QStringLiteral("Cannot Save. At least one user must keep Full permissions to "
                              "User Accounts"));
}

void InstallUserAccountRules(TdmodMain2& data)
{
    db::Query& q = data.qUsers;
    // The mark on the query makes a second call do nothing, so the handlers are set once per
    // query.
    if (q.property("zolvoUserRules").toBool())
        return;
    q.setProperty("zolvoUserRules", true);
    // Refuses as soon as editing starts, before anything is typed; CheckUserChanges repeats the
    // test when the row is posted.
    q.beforeEdit = [&data](db::Dataset& d) {
        if (d.value(kAdministrator).toBool() && !LoggedOnUserIsOwner(data))
            refuse(
                QStringLiteral("Only the administrator or database owner can edit this account"));
    };
    q.beforeDelete = [&data](db::Dataset& d) { CheckUserCanBeDeleted(data, d); };
    // The rules come first, so a refused row is not stamped.
    q.beforePost = [&data](db::Dataset& d) {
        CheckUserChanges(data, d);
        data.StampAudit(d);
    };
    // Replaces only the text; the number and detail go on, so a duplicate user name is still
    // recognisable as a key violation.
    q.onPostError = [](db::Dataset&, const db::EngineError& e) {
        throw db::EngineError(e.errorNumber(), postErrorMessage(e.errorNumber()), e.detail());
    };
}
