// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdmodRecords.h"

#include <algorithm>

#include <QHeaderView>
#include <QScopeGuard>
#include <QSplitter>

#include "company/UDBUtilities.h"
#include "company/UdgDBFormListBase.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/Dialect.h"
#include "platform/db/EngineError.h"
#include "platform/db/SqlText.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/ui/DataGrid.h"
#include "records/UdmodDocData.h"

namespace {

// Key of the lock under which recipient names are tested and stored (plus the type).
constexpr int kNameLock = 100;

const QString kID = QStringLiteral("ID");

[[noreturn]] void fail(const QString& message)
{
    throw db::EngineError(db::err::General, message);
}

QString q(const QString& name)
{
    return db::quoteIdentifier(name);
}

// The part of a text before its first letter outside ASCII: both engines compare that part
// ignoring case by themselves; the rest is compared here.
QString asciiPrefix(const QString& s)
{
    int n = 0;
    while (n < s.size() && s.at(n).unicode() < 0x80)
        ++n;
    return s.left(n);
}

QString trimmedRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

} // namespace

db::Field& FieldOf(db::Dataset& dataset, const QString& name)
{
    db::Field* f = dataset.findField(name);
    return f ? *f : dataset.defineField(name);
}

void SetColumnChars(ui::DataGrid& grid, const QList<std::pair<QString, int>>& columns)
{
    const int ch = grid.fontMetrics().averageCharWidth();
    for (const auto& [field, chars] : columns) {
        // Never narrower than the column's title.
        const int column = grid.datasetModel()->columnOf(field);
        const int title = column >= 0 ? grid.horizontalHeader()->sectionSizeHint(column) : 0;
        grid.setFieldWidth(field, std::max(chars * ch + 12, title));
    }
}

TdmodRecords::TdmodRecords(TdmodMain2& main2, TdmodDocData& docData, QObject* parent)
    : QObject(parent)
    , main2_(main2)
    , docData_(docData)
    , qCustomers(main2.dbMainSession(), this)
    , qVendors(main2.dbMainSession(), this)
    , tContacts(main2.dbMainSession(), this)
    , qInvtList(main2.dbMainSession(), this)
    , qInvtSubGrp(main2.dbMainSession(), this)
    , qUM(main2.dbMainSession(), this)
    , qCustomersImport(main2.dbMainSession(), this)
    , qVendorsImport(main2.dbMainSession(), this)
    , qInvtListImport(main2.dbMainSession(), this)
    , qAccounts(main2.dbMainSession(), this)
    , qSalesPersons(main2.dbMainSession(), this)
    , qCurrencies(main2.dbMainSession(), this)
    , qSubGroupList(main2.dbMainSession(), this)
    , qVendorList(main2.dbMainSession(), this)
    , qHistory(main2.dbMainSession(), this)
{
    const std::pair<db::Dataset*, const char*> names[] = {{&qCustomers, "qCustomers"},
                                                          {&qVendors, "qVendors"},
                                                          {&tContacts, "tContacts"},
                                                          {&qInvtList, "qInvtList"},
                                                          {&qInvtSubGrp, "qInvtSubGrp"},
                                                          {&qUM, "qUM"},
                                                          {&qCustomersImport, "qCustomersImport"},
                                                          {&qVendorsImport, "qVendorsImport"},
                                                          {&qInvtListImport, "qInvtListImport"},
                                                          {&qAccounts, "qAccounts"},
                                                          {&qSalesPersons, "qSalesPersons"},
                                                          {&qCurrencies, "qCurrencies"},
                                                          {&qSubGroupList, "qSubGroupList"},
                                                          {&qVendorList, "qVendorList"},
                                                          {&qHistory, "qHistory"}};
    for (const auto& [d, name] : names)
        d->setObjectName(QLatin1String(name));
    tContacts.setTableName(QStringLiteral("Contact"));
    qCustomersImport.setSql(QStringLiteral("SELECT * FROM \"Recipient\" WHERE \"Type\" = 1"));
    qVendorsImport.setSql(QStringLiteral("SELECT * FROM \"Recipient\" WHERE \"Type\" = 2"));
    qInvtListImport.setSql(QStringLiteral("SELECT * FROM \"InvtList\""));
    qAccounts.setSql(QStringLiteral("SELECT \"ID\", \"Name\" FROM \"GLAccounts\" ORDER BY \"ID\""));
    qSalesPersons.setSql(QStringLiteral("SELECT \"ID\", \"Name\" FROM \"Salesman\""));
    qCurrencies.setSql(QStringLiteral(
        "SELECT \"ID\", \"Code\", \"CurrName\", \"Symbol\" FROM \"Currency\" ORDER BY \"Code\""));
    qSubGroupList.setSql(QStringLiteral("SELECT \"ID\", \"Name\" FROM \"InvSGrp\""));
    qVendorList.setSql(
        QStringLiteral("SELECT \"ID\", \"Name\" FROM \"Recipient\" WHERE \"Type\" = 2"));
    qUM.setSql(QStringLiteral("SELECT * FROM \"UnitMeasure\" ORDER BY \"UnitMeasure\""));
    bindHandlers();

    main2_.OnCloseDatabase.push_back([self = QPointer<TdmodRecords>(this)] {
        if (!self)
            return;
        for (QObject* c : self->children())
            if (auto* d = qobject_cast<db::Dataset*>(c))
                d->close();
    });
}

TdmodRecords::~TdmodRecords() = default;

void TdmodRecords::bindHandlers()
{
    for (int type : {kCustomer, kVendor}) {
        db::Query& window = type == kCustomer ? qCustomers : qVendors;
        db::Query& import = type == kCustomer ? qCustomersImport : qVendorsImport;
        window.onNewRecord = [this, type](db::Dataset& d) { RecipientNewRecord(d, type); };
        import.onNewRecord = window.onNewRecord;
        window.beforePost = [this, type](db::Dataset& d) { RecipientBeforePost(d, type); };
        // Imported rows keep the windows' rules: a name, and no name twice.
        import.beforePost = window.beforePost;
        for (db::Query* d : {&window, &import})
            d->defineField(QStringLiteral("Name")).onValidate = [this, type](db::Field& f) {
                RecipientNameValidate(f, type);
            };
        // The same test again where the row is stored, under a lock that lets one session at a
        // time make it, so that two users adding one name at once cannot both succeed.
        const auto writeCheck = [this, type](db::Dataset& d, const std::vector<QVariant>* values) {
            if (!values)
                return;
            const auto at = [&](const QString& name) {
                return (*values)[static_cast<std::size_t>(d.fieldByName(name).index())];
            };
            const QString name = at(QStringLiteral("Name")).toString();
            if (name.trimmed().isEmpty())
                return;
            db::Session& s = main2_.dbMainSession();
            LockRecipientNames(type);
            // A row keeping the name it has stored is left alone, as the window's own test does.
            const QVariant stored = s.selectValue(
                QStringLiteral("SELECT \"Name\" FROM \"Recipient\" WHERE \"ID\" = ?"), {at(kID)});
            if (stored.isValid() && stored.toString() == name)
                return;
            if (duplicateExists(QStringLiteral("Recipient"), QStringLiteral("Name"), name,
                                at(kID).toString(), QStringLiteral("\"Type\" = ?"),
                                db::Params{type}))
                fail(DuplicateNameMessage(type, trimmedRight(name)));
        };
        window.beforeWriteRow = writeCheck;
        import.beforeWriteRow = writeCheck;
        for (db::Query* d : {&window, &import})
            d->onPostError = [this](db::Dataset& set, const db::EngineError& e) {
                postError(set, e, {});
            };
    }
    tContacts.onNewRecord = [this](db::Dataset& d) { tContactsNewRecord(d); };

    qInvtList.onNewRecord = [this](db::Dataset& d) { qInvtListNewRecord(d); };
    qInvtListImport.onNewRecord = [this](db::Dataset& d) { qInvtListImportNewRecord(d); };
    for (db::Query* d : {&qInvtList, &qInvtListImport, &qInvtSubGrp}) {
        d->beforePost = [this](db::Dataset& set) { main2_.StampAudit(set); };
    }
    for (db::Query* d : {&qInvtList, &qInvtListImport})
        d->defineField(QStringLiteral("ProductID")).onValidate = [this](db::Field& f) {
            qInvtListProductIDValidate(f);
        };
    const auto keyError = [this](const QString& text) {
        return
            [this, text](db::Dataset& set, const db::EngineError& e) { postError(set, e, text); };
    };
    qInvtList.onPostError = keyError(QStringLiteral(
        "Cannot Save. This InventoryID already exists. Edit the InventoryID or click Cancel"));
    qInvtListImport.onPostError = qInvtList.onPostError;
    qInvtSubGrp.onNewRecord = [](db::Dataset& d) { d.setValue(kID, NewRecordID()); };
    qInvtSubGrp.onPostError = keyError(QStringLiteral(
        "Cannot Save. This SubGroup ID already exists. Edit the Sub Group ID or click Cancel"));
    qUM.onNewRecord = [](db::Dataset& d) { d.setValue(kID, NewRecordID()); };
    qUM.onPostError = keyError(
        QStringLiteral("Cannot Save. This UM ID already exists. Edit the UM ID or click Cancel"));
}

void TdmodRecords::postError(db::Dataset&, const db::EngineError& e, const QString& keyText)
{
    if (e.errorNumber() == db::err::RecordChanged)
        throw db::EngineError(e.errorNumber(), SaveErrorMessage(e.errorNumber()), e.detail());
    if (e.errorNumber() == db::err::KeyViolation && !keyText.isEmpty())
        throw db::EngineError(e.errorNumber(), keyText, e.detail());
    // A failing check of the program's own (a blank name) keeps its words.
    if (e.errorNumber() == db::err::General)
        return;
    throw db::EngineError(
        e.errorNumber(),
        QStringLiteral("Unknown or unexpected database engine error # %1").arg(e.errorNumber()),
        e.detail());
}

// --- list layouts -----------------------------------------------------------------------------

namespace {
const QString kForms = QStringLiteral("Forms");
const QString kLayoutSection = QStringLiteral("grdList");
} // namespace

int TdmodRecords::ReadFormSetting(const QString& name, int defaultValue)
{
    return Main ? Main->RegSettings().readInteger(kForms, name, defaultValue) : defaultValue;
}

void TdmodRecords::WriteFormSetting(const QString& name, int value)
{
    if (Main)
        Main->RegSettings().writeInteger(kForms, name, value);
}

void TdmodRecords::RestoreListLayout(TdgDBFormListBase& w, const TListLayout& layout)
{
    if (!Main)
        return;
    const int total = w.splitter->width() - w.splitter->handleWidth();
    const int width = std::clamp(ReadFormSetting(layout.widthName, layout.defaultWidth), 40,
                                 std::max(40, total - 40));
    w.splitter->setSizes({width, total - width});
    const settings::IniFile file(Main->AppDataFolder() + QLatin1Char('/') + layout.fileName);
    w.grdList->restoreLayout(file, kLayoutSection);
}

void TdmodRecords::SaveListLayout(TdgDBFormListBase& w, const TListLayout& layout)
{
    if (!Main)
        return;
    WriteFormSetting(layout.widthName, w.splitter->sizes().value(0, layout.defaultWidth));
    // A layout that cannot be written is not worth keeping the window open for.
    try {
        settings::IniFile file(Main->AppDataFolder() + QLatin1Char('/') + layout.fileName);
        w.grdList->saveLayout(file, kLayoutSection);
    } catch (const std::exception&) {
    }
}

// --- company --------------------------------------------------------------------------------

void TdmodRecords::OpenCompany()
{
    TdmodMain2::OpenOrRefresh(main2_.qCompany, true);
}

QVariant TdmodRecords::CompanyValue(const QString& column)
{
    if (!main2_.qCompany.isActive())
        main2_.qCompany.open();
    return main2_.qCompany.isEmpty() ? QVariant() : main2_.qCompany.value(column);
}

// --- criteria ---------------------------------------------------------------------------------

bool TdmodRecords::isVendors(const db::Dataset& recipients)
{
    return recipients.objectName() == QLatin1String("qVendors");
}

void TdmodRecords::requery(db::Query& query, const QString& select, QStringList where,
                           const db::Params& params, const QString& orderBy, const QString& column,
                           TFindKind kind, const QString& text)
{
    const db::Dialect& dialect = main2_.dbMainSession().dialect();
    const bool criteria = !column.isEmpty() && !text.isEmpty();
    if (criteria) {
        // A start is a range of the column's case-insensitive index; a word anywhere is looked
        // for by the engine, page by page, rather than in rows read into memory.
        where << (kind == TFindKind::BeginsWith
                      ? dialect.beginsWithInsensitive(q(column), QStringLiteral(":Find"),
                                                      QStringLiteral(":FindBelow"))
                      : dialect.containsInsensitive(q(column), QStringLiteral(":Find")));
        narrowed_.insert(&query);
    } else {
        narrowed_.remove(&query);
    }
    QString sql = select;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    const bool wasOpen = query.isActive();
    // The controls see the new rows once, not a closed dataset first.
    query.disableControls();
    const auto enable = qScopeGuard([&] { query.enableControls(); });
    query.close();
    // The window shows the first rows and reads on as the user scrolls; the engine counts.
    query.setPagedSql(sql, orderBy);
    for (auto it = params.named().begin(); it != params.named().end(); ++it)
        query.setParam(it.key(), it.value());
    if (criteria && kind == TFindKind::BeginsWith) {
        query.setParam(QStringLiteral("Find"), text);
        query.setParam(QStringLiteral("FindBelow"), db::Dialect::BeginsWithBound(text));
    } else if (criteria) {
        query.setParam(QStringLiteral("Find"),
                       QStringLiteral("%") + db::escapeLike(text) + QStringLiteral("%"));
    }
    query.onFilterRecord = nullptr;
    query.setFiltered(false);
    if (wasOpen)
        main2_.OpenDataSet(query);
}

void TdmodRecords::SetRecipientCriteria(db::Query& recipients, const QString& column,
                                        TFindKind kind, const QString& text)
{
    const db::Dialect& dialect = main2_.dbMainSession().dialect();
    const int type = isVendors(recipients) ? kVendor : kCustomer;
    requery(recipients, QStringLiteral("SELECT * FROM \"Recipient\""),
            {QStringLiteral("\"Type\" = %1").arg(type)}, {},
            dialect.caseInsensitive(q("Name")) + QStringLiteral(", \"ID\""), column, kind, text);
}

void TdmodRecords::SetInventoryCriteria(const QString& column, TFindKind kind, const QString& text,
                                        const QString& subGroupID)
{
    const db::Dialect& dialect = main2_.dbMainSession().dialect();
    QStringList where;
    db::Params params;
    if (!subGroupID.isEmpty()) {
        where << QStringLiteral("\"SubGrpID\" = :SubGrpID");
        params.bind(QStringLiteral("SubGrpID"), subGroupID);
    }
    requery(qInvtList, QStringLiteral("SELECT * FROM \"InvtList\""), where, params,
            QStringLiteral("%1, %2, \"ID\"")
                .arg(dialect.caseInsensitive(q("ProductID")),
                     dialect.caseInsensitive(q("Description"))),
            column, kind, text);
    if (!subGroupID.isEmpty())
        narrowed_.insert(&qInvtList);
}

void TdmodRecords::SetSubGroupCriteria(TFindKind kind, const QString& text)
{
    const db::Dialect& dialect = main2_.dbMainSession().dialect();
    requery(qInvtSubGrp, QStringLiteral("SELECT * FROM \"InvSGrp\""), {}, {},
            dialect.caseInsensitive(q("Name")) + QStringLiteral(", \"ID\""), QStringLiteral("Name"),
            kind, text);
}

// --- customers and vendors --------------------------------------------------------------------

void TdmodRecords::RecipientNewRecord(db::Dataset& d, int type)
{
    const bool customer = type == kCustomer;
    d.setValue(kID, NewRecordID());
    d.setValue(QStringLiteral("Type"), type);
    d.setValue(QStringLiteral("DebtorType"), true);
    d.setValue(QStringLiteral("ExcMailList"), false);
    const int taxType = CompanyValue(QStringLiteral("TaxTypeID")).toInt();
    if (taxType > 0)
        d.setValue(QStringLiteral("TaxID"),
                   CompanyValue(customer ? QStringLiteral("DefaultSalesTaxID")
                                         : QStringLiteral("DefaultPurcTaxID")));
    if (taxType > 1)
        d.setValue(QStringLiteral("Tax2ID"),
                   CompanyValue(customer ? QStringLiteral("DefaultSalesTax2ID")
                                         : QStringLiteral("DefaultPurcTax2ID")));
    d.setValue(QStringLiteral("CreditTerms"), 0);
    d.setValue(QStringLiteral("TaxOverides"), false);
    d.setValue(QStringLiteral("AccountID"),
               CompanyValue(customer ? QStringLiteral("DefaultSalesAC")
                                     : QStringLiteral("DefaultPurcAC")));
    d.setValue(QStringLiteral("UseLastPrice"), false);
}

void TdmodRecords::RecipientBeforePost(db::Dataset& d, int type)
{
    if (d.value(QStringLiteral("Name")).toString().trimmed().isEmpty())
        fail(BlankNameMessage(type));
    main2_.StampAudit(d);
}

QString TdmodRecords::BlankNameMessage(int type)
{
    return type == kCustomer ? QStringLiteral("Customer name cannot be left blank. Either enter "
                                              "a Customer Name or click [Cancel]")
                             : QStringLiteral("Vendor name cannot be left blank. Either enter a "
                                              "Vendor Name or click [Cancel]");
}

QString TdmodRecords::DuplicateNameMessage(int type, const QString& name)
{
    return (type == kCustomer ? QStringLiteral("Customer Name (%1) already exists in the database")
                              : QStringLiteral("Vendor Name (%1) already exists in the database"))
        .arg(name);
}

QString TdmodRecords::DuplicateProductIDMessage(const QString& productID)
{
    return QStringLiteral("ProductID (%1) is already in use").arg(productID);
}

void TdmodRecords::LockRecipientNames(int type)
{
    db::Session& s = main2_.dbMainSession();
    if (const QString lock = s.dialect().transactionLock(kNameLock + type); !lock.isEmpty())
        s.execute(lock);
}

bool TdmodRecords::duplicateExists(const QString& table, const QString& column, const QString& text,
                                   const QString& ownID, const QString& where,
                                   const db::Params& whereParams)
{
    db::Session& s = main2_.dbMainSession();
    const QString wanted = trimmedRight(text);
    db::Params params = whereParams;
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND \"ID\" <> ? AND ")
                      .arg(q(column), q(table), where);
    params.add(ownID);
    const QString prefix = asciiPrefix(wanted);
    if (prefix.size() == wanted.size()) {
        // Both engines fold ASCII letters themselves, by the column's folded index.
        sql += s.dialect().caseInsensitive(q(column)) + QStringLiteral(" = ") +
               s.dialect().caseInsensitive(QStringLiteral("?"));
        params.add(wanted);
    } else {
        sql += s.dialect().likeInsensitive(q(column), QStringLiteral("?"));
        params.add(db::escapeLike(prefix) + QStringLiteral("%"));
    }
    db::SqlStatement st = s.prepare(sql);
    st.bindAll(params).exec();
    while (st.next())
        if (trimmedRight(st.value(0).toString()).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TdmodRecords::RecipientNameValidate(db::Field& f, int type)
{
    const QString name = f.value().toString();
    if (name.isEmpty())
        return;
    const QString ownID = f.dataset().value(kID).toString();
    if (duplicateExists(QStringLiteral("Recipient"), QStringLiteral("Name"), name, ownID,
                        QStringLiteral("\"Type\" = ?"), db::Params{type}))
        fail(DuplicateNameMessage(type, name));
}

bool TdmodRecords::isReferenced(const QString& table, const QString& column, const QVariant& value)
{
    return main2_.dbMainSession()
        .selectValue(
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(q(table), q(column)),
            {value})
        .isValid();
}

void TdmodRecords::DeleteRecipient(db::Dataset& d)
{
    const bool vendor = isVendors(d);
    const QString kind = vendor ? QStringLiteral("vendor") : QStringLiteral("customer");
    if (d.isEditing())
        d.cancel();
    if (d.isEmpty())
        return;
    const QVariant id = d.value(kID);
    if (isReferenced(QStringLiteral("DocMain"), QStringLiteral("CustomerID"), id))
        fail(QStringLiteral("Cannot delete. There are documents with this %1 in use").arg(kind));
    if (isReferenced(QStringLiteral("Job"), QStringLiteral("CustomerID"), id))
        fail(QStringLiteral("Cannot delete. There are jobs with this %1 in use").arg(kind));
    db::Session& s = main2_.dbMainSession();
    s.startTransaction();
    auto rollback = qScopeGuard([&s] { s.rollback(); });
    // The recipient's row is held until the deletion commits: a document saved meanwhile waits
    // for it and then finds the recipient gone; one saved first is seen by the test below.
    db::RecordLock held(s, QStringLiteral("Recipient"), {kID}, {id}, 5000);
    held.commit(); // into this transaction, which keeps the lock
    // A document or job written by another user meanwhile still stops the deletion.
    if (isReferenced(QStringLiteral("DocMain"), QStringLiteral("CustomerID"), id) ||
        isReferenced(QStringLiteral("Job"), QStringLiteral("CustomerID"), id))
        fail(QStringLiteral("Cannot delete. There are documents with this %1 in use").arg(kind));
    s.execute(QStringLiteral("DELETE FROM \"Contact\" WHERE \"MainID\" = ?"), {id});
    d.remove();
    if (d.cachedUpdates())
        d.applyUpdates({true});
    rollback.dismiss();
    s.commit();
    if (tContacts.isActive() && !tContacts.hasPendingUpdates() && !tContacts.isEditing())
        tContacts.refresh();
}

void TdmodRecords::tContactsNewRecord(db::Dataset& contacts)
{
    contacts.setValue(kID, NewRecordID());
    if (CurrentRecipients && CurrentRecipients->isActive() && !CurrentRecipients->isEmpty())
        contacts.setValue(QStringLiteral("MainID"), CurrentRecipients->value(kID));
}

// --- inventory --------------------------------------------------------------------------------

void TdmodRecords::qInvtListNewRecord(db::Dataset& d)
{
    d.setValue(kID, NewRecordID());
    const auto tax = [this](const QString& column) {
        const QVariant v = CompanyValue(column);
        return v.isValid() ? v : QVariant(0);
    };
    d.setValue(QStringLiteral("TaxID"), tax(QStringLiteral("DefaultSalesTaxID")));
    d.setValue(QStringLiteral("Tax2ID"), tax(QStringLiteral("DefaultSalesTax2ID")));
    d.setValue(QStringLiteral("PTaxID"), tax(QStringLiteral("DefaultPurcTaxID")));
    d.setValue(QStringLiteral("PTax2ID"), tax(QStringLiteral("DefaultPurcTax2ID")));
    d.setValue(QStringLiteral("NonStockItem"), false);
}

void TdmodRecords::qInvtListImportNewRecord(db::Dataset& d)
{
    qInvtListNewRecord(d);
    if (!ImportSubGroupID.isEmpty())
        d.setValue(QStringLiteral("SubGrpID"), ImportSubGroupID);
}

void TdmodRecords::qInvtListProductIDValidate(db::Field& f)
{
    const QString id = f.value().toString();
    if (!CheckProductIDs || id.trimmed().isEmpty())
        return;
    if (duplicateExists(QStringLiteral("InvtList"), QStringLiteral("ProductID"), id,
                        f.dataset().value(kID).toString(), QStringLiteral("1 = 1"), {}))
        fail(DuplicateProductIDMessage(trimmedRight(id)));
}

void TdmodRecords::DeleteInventoryItem(db::Dataset& d)
{
    if (d.isEditing())
        d.cancel();
    if (d.isEmpty())
        return;
    if (isReferenced(QStringLiteral("DocDet"), QStringLiteral("InvtItemID"), d.value(kID)))
        fail(QStringLiteral("Cannot delete. There are documents with this inventory item in use"));
    d.remove();
}

bool TdmodRecords::DeleteSubGroup(db::Dataset& d, int level, const std::function<bool()>& confirm)
{
    if (d.isActive() && !d.isEmpty() && level < 5)
        fail(QStringLiteral(
            "You need full permissions to Inventory list to delete an Inventory Subgroup"));
    if (!d.isActive() || d.isEmpty() || !confirm())
        return false;
    if (d.isEditing())
        d.cancel();
    if (isReferenced(QStringLiteral("InvtList"), QStringLiteral("SubGrpID"), d.value(kID)))
        fail(QStringLiteral("Cannot delete. There are inventory items with this subgroup in use"));
    d.remove();
    return true;
}

bool TdmodRecords::DeleteUnitMeasure(db::Dataset& d, int level,
                                     const std::function<bool()>& confirm)
{
    if (d.isActive() && !d.isEmpty() && level < 5)
        fail(QStringLiteral(
            "You need full permissions to Inventory list to delete a Unit Of Measure item"));
    if (!d.isActive() || d.isEmpty() || !confirm())
        return false;
    if (d.isEditing())
        d.cancel();
    d.remove();
    return true;
}

void TdmodRecords::ViewItemHistory(const QString& itemID, bool byRecipient,
                                   const QString& recipientID)
{
    qHistory.close();
    QString sql = QStringLiteral(
        "SELECT r.\"Name\" AS \"RecipientName\", m.\"DocDate\", m.\"DocNo\", d.\"Qty\", "
        "d.\"UI\", d.\"UnitPrice\", d.\"Amount\" FROM \"DocDet\" d "
        "JOIN \"DocMain\" m ON d.\"MainID\" = m.\"ID\" "
        "LEFT JOIN \"Recipient\" r ON m.\"CustomerID\" = r.\"ID\" "
        "WHERE d.\"InvtItemID\" = :ItemID");
    if (byRecipient)
        sql += QStringLiteral(" AND m.\"CustomerID\" = :RecipientID");
    sql += QStringLiteral(" ORDER BY m.\"DocDate\" DESC, m.\"DocNo\" DESC");
    qHistory.setSql(sql);
    qHistory.setParam(QStringLiteral("ItemID"), itemID);
    if (byRecipient)
        qHistory.setParam(QStringLiteral("RecipientID"), recipientID);
    qHistory.open();
}

bool TdmodRecords::CanSeeCostPrice()
{
    db::Query& user = main2_.qCurUser;
    if (!user.isActive() || user.isEmpty())
        return true;
    const QVariant stored = user.value(QStringLiteral("PidInventoryCost"));
    return !stored.isValid() || stored.toInt() > 0;
}
