// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdmodDocData.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QScopeGuard>

#include "company/UServices.h"
#include "company/UdmodMain2.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "records/UDocArithmetic.h"

namespace {

// Refusals by the rules of this module travel as db::EngineError with the General number, so code
// that catches database errors handles both alike. The number also sets them apart from a
// KeyViolation, which drawDocumentNumber recovers from.
[[noreturn]] void fail(const QString& message)
{
    throw db::EngineError(db::err::General, message);
}

QVariant money(db::Currency c)
{
    return QVariant::fromValue(c);
}

// Decides whether a tax or item ID counts as given. A null value and an empty string do not; a
// stored 0 does, so it is looked up like other IDs instead of being skipped.
bool isEmptyValue(const QVariant& v)
{
    return !v.isValid() || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty());
}

const QString kID = QStringLiteral("ID");

} // namespace

// Runs inside the constructor's member initializers, so main2_ and owned_ have to be constructed
// before the dataset references that call it. The returned reference is valid for as long as the
// dataset lives, while owned_ keeps a guarded pointer for the destructor.
template <class T> T& TdmodDocData::make(const QString& name)
{
    // Parented by the central data module: closing the database posts and closes them.
    auto* d = new T(main2_.dbMainSession(), &main2_);
    d->setObjectName(name);
    owned_.emplace_back(d);
    return *d;
}

TdmodDocData::TdmodDocData(TdmodMain2& main2, ui::Prompt& prompt, IMainServices& services,
                           QObject* parent)
    : QObject(parent)
    , main2_(main2)
    , prompt_(prompt)
    , services_(services)
    , tDocMain(make<db::Table>(QStringLiteral("tDocMain")))
    , tDocDet(make<db::Table>(QStringLiteral("tDocDet")))
    , tDocDet2(make<db::Table>(QStringLiteral("tDocDet2")))
    , qDocMain(make<db::Query>(QStringLiteral("qDocMain")))
    , qDocMain2(make<db::Query>(QStringLiteral("qDocMain2")))
    , qDocDet(make<db::Query>(QStringLiteral("qDocDet")))
    , qDocDet3(make<db::Query>(QStringLiteral("qDocDet3")))
    , qDocTypes(make<db::Query>(QStringLiteral("qDocTypes")))
    , qDocTypes2(make<db::Query>(QStringLiteral("qDocTypes2")))
    , qDocTypesJobs(make<db::Query>(QStringLiteral("qDocTypesJobs")))
    , qCustomDocs(make<db::Query>(QStringLiteral("qCustomDocs")))
    , qGetCustomDocs(make<db::Query>(QStringLiteral("qGetCustomDocs")))
    , tDocSNoCounter(make<db::Table>(QStringLiteral("tDocSNoCounter")))
    , qDocTemplates(make<db::Query>(QStringLiteral("qDocTemplates")))
    , qDocTemplates2(make<db::Query>(QStringLiteral("qDocTemplates2")))
    , qDocHdrFtrSpec(make<db::Query>(QStringLiteral("qDocHdrFtrSpec")))
    , qDocBodySpec(make<db::Query>(QStringLiteral("qDocBodySpec")))
    , qInvtList(make<db::Query>(QStringLiteral("qInvtList")))
    , qCustomers(make<db::Query>(QStringLiteral("qCustomers")))
    , qVendors(make<db::Query>(QStringLiteral("qVendors")))
    , qTax1(make<db::Query>(QStringLiteral("qTax1")))
    , qTax2(make<db::Query>(QStringLiteral("qTax2")))
    , Tax1SLkupcds(make<db::Query>(QStringLiteral("Tax1SLkupcds")))
    , Tax1PLkupcds(make<db::Query>(QStringLiteral("Tax1PLkupcds")))
    , Tax2SLkupcds(make<db::Query>(QStringLiteral("Tax2SLkupcds")))
    , Tax2PLkupcds(make<db::Query>(QStringLiteral("Tax2PLkupcds")))
{
    // The constructor sets up names, SQL and handlers but opens no dataset. Methods that need one
    // test isActive() first and open it on demand, so this object can be built before a database
    // is open.
    tDocMain.setTableName(QStringLiteral("DocMain"));
    tDocMain.setIndexName(QStringLiteral("ByDocTypeDocDate"));
    for (db::Table* t : {&tDocDet, &tDocDet2}) {
        t->setTableName(QStringLiteral("DocDet"));
        // Inside a range on one MainID this index leaves the lines in DetailID order, so last()
        // lands on the highest DetailID. tDocDetBeforeInsert depends on that to number the next
        // line; the ORDER BY of qDocDet serves the same purpose.
        t->setIndexName(QStringLiteral("ByMainDetailID"));
    }
    tDocSNoCounter.setTableName(QStringLiteral("DocSNoCounter"));

    qDocMain.setSql(QStringLiteral(
        "SELECT * FROM \"DocMain\" WHERE \"DocTypeID\" = :DocTypeID AND \"DocDate\" BETWEEN "
        ":StartDate AND :EndDate ORDER BY \"DocTypeID\", \"DocDate\""));
    qDocMain2.setSql(QStringLiteral("SELECT * FROM \"DocMain\" WHERE \"ID\" = :DocMainID"));
    qDocDet.setSql(QStringLiteral("SELECT * FROM \"DocDet\" WHERE \"MainID\" = :MainID "
                                  "ORDER BY \"MainID\", \"DetailID\""));
    qDocDet3.setSql(QStringLiteral("SELECT \"ID\", \"MainID\", \"InvtItemID\", \"DetailID\", "
                                   "\"Description\", \"Qty\", \"UnitPrice\", \"Amount\" FROM "
                                   "\"DocDet\" WHERE \"MainID\" = :MainID"));
    qDocTypes.setSql(
        QStringLiteral("SELECT * FROM \"DocTypes\" WHERE \"IsMemo\" = 0 ORDER BY \"ID\""));
    qDocTypes2.setSql(QStringLiteral("SELECT \"ID\", \"Name\", \"RecipType\" FROM \"DocTypes\" "
                                     "WHERE \"IsMemo\" = 0 ORDER BY \"ID\""));
    qDocTypesJobs.setSql(QStringLiteral("SELECT * FROM \"DocTypes\" WHERE \"ID\" = 11"));
    qCustomDocs.setSql(QStringLiteral(
        "SELECT * FROM \"DocTypes\" WHERE \"IsMemo\" = 0 AND \"ID\" >= 100 ORDER BY \"ID\""));
    qGetCustomDocs.setSql(QStringLiteral(
        "SELECT \"DocNo\", \"DocDate\" FROM \"DocMain\" WHERE \"DocTypeID\" = :DocTypeID"));
    // Both queries read the same rows but keep their own position and edit state, so moving in one
    // does not disturb the other. They also share handlers in bindHandlers.
    for (db::Query* q : {&qDocTemplates, &qDocTemplates2})
        q->setSql(
            QStringLiteral("SELECT * FROM \"DocTemplates\" ORDER BY \"MainID\", \"TemplateName\""));
    qDocHdrFtrSpec.setSql(QStringLiteral("SELECT * FROM \"DocHdrFtrSpec\""));
    qDocBodySpec.setSql(QStringLiteral("SELECT * FROM \"DocBodySpec\" ORDER BY \"ID\""));
    qInvtList.setSql(QStringLiteral("SELECT * FROM \"InvtList\" ORDER BY \"ProductID\""));
    qCustomers.setSql(
        QStringLiteral("SELECT * FROM \"Recipient\" WHERE \"Type\" = 1 ORDER BY \"Name\""));
    qVendors.setSql(
        QStringLiteral("SELECT * FROM \"Recipient\" WHERE \"Type\" = 2 ORDER BY \"Name\""));
    // Three queries over one table, because OpenTaxLists filters the two look-ups to tax type S or
    // P. qTax1 stays unfiltered so that Tax1Lookup finds a tax of either type; qTax2 does the same
    // for the second tax.
    for (db::Query* q : {&qTax1, &Tax1SLkupcds, &Tax1PLkupcds})
        q->setSql(QStringLiteral("SELECT * FROM \"Tax\" ORDER BY \"TaxCode\""));
    for (db::Query* q : {&qTax2, &Tax2SLkupcds, &Tax2PLkupcds})
        q->setSql(QStringLiteral("SELECT * FROM \"Tax2\" ORDER BY \"TaxCode\""));

    bindHandlers();
    // The unit price format follows every database that is opened.
    main2_.OnOpenDatabase.push_back([self = QPointer<TdmodDocData>(this)] {
        // The callback stays in the list of main2_ even when this object is destroyed first. The
        // guarded pointer is null by then and the call does nothing; a plain captured this would
        // be used after its deletion.
        if (self)
            self->DatabaseOpened();
    });

    // Clearing the flag makes the next NewDocument show its waiting message again, since the
    // initial data has to be loaded anew for the next database.
    main2_.OnCloseDatabase.push_back([self = QPointer<TdmodDocData>(this)] {
        if (self)
            self->DocumentWindowShown = false;
    });
}

// The datasets are children of main2_, which may have deleted them already. The guarded pointers
// are null in that case and deleting null has no effect; otherwise the datasets go here, before
// the handlers that captured this object can run on a dead one.
TdmodDocData::~TdmodDocData()
{
    for (const QPointer<db::Dataset>& d : owned_)
        delete d.data();
}

void TdmodDocData::bindHandlers()
{
    // Tables and queries share their handlers and pass themselves as the argument. Handlers that
    // must treat the document window (tDocMain, tDocDet) differently from the list (qDocMain,
    // qDocDet) compare the address of that argument, so a further dataset bound here takes the
    // branch meant for the other ones.
    const auto stamp = [this](db::Dataset& d) { tDocMainBeforePost(d); };

    for (db::Dataset* h :
         {static_cast<db::Dataset*>(&tDocMain), static_cast<db::Dataset*>(&qDocMain)}) {
        h->onNewRecord = [this](db::Dataset& d) { tDocMainNewRecord(d); };
        h->beforePost = stamp;
        h->addCalculatedField(QStringLiteral("DeliveryStatus"), db::FieldType::VarChar, 20);
        h->addCalculatedField(QStringLiteral("BalanceDue"), db::FieldType::Money);
        h->onCalcFields = [this](db::Dataset& d) { tDocMainCalcFields(d); };
        h->defineField(QStringLiteral("Status")).onValidate = [this](db::Field& f) {
            tDocMainStatusValidate(f);
        };
        h->defineField(QStringLiteral("CurrXRate")).onValidate = [](db::Field& f) {
            if (!f.isNull())
                docarith::CheckNumber(f.asFloat());
        };
    }
    // Sits on the row write, not on beforePost, because the test needs the values about to be
    // stored and a lock taken close to the write. A write that brings no values has no recipient
    // to test and passes.
    tDocMain.beforeWriteRow = [this](db::Dataset& d, const std::vector<QVariant>* values) {
        if (values)
            CheckRecipientExists(d, *values);
    };
    // Assigning either tax total recomputes the total after tax, though just while ManualTaxEdit
    // is on. RecalcDocumentTotals assigns these fields too, which is why it sets TotAftTax after
    // them.
    for (const char* total : {"TotTax", "TotTax2"})
        tDocMain.defineField(QLatin1String(total)).onValidate = [this](db::Field& f) {
            tDocMainTotTaxValidate(f);
        };
    qDocMain2.beforePost = stamp;

    for (db::Query* q : {&qDocTemplates, &qDocTemplates2}) {
        q->onNewRecord = [this](db::Dataset& d) { qDocTemplatesNewRecord(d); };
        q->beforePost = stamp;
        // The flag is raised after the post or delete has succeeded, so a refused or cancelled
        // edit does not report a change. The other Changed flags below follow the same rule for
        // posts.
        q->afterPost = q->afterDelete = [this](db::Dataset&) { qDocTemplatesChanged = true; };
    }
    for (db::Query* q : {&qDocTypes, &qDocTypes2, &qCustomDocs})
        q->afterPost = [this](db::Dataset&) { qDocTypesChanged = true; };
    qDocTypesJobs.afterPost = [this](db::Dataset&) { qDocTypesJobsChanged = true; };
    qDocHdrFtrSpec.afterPost = [this](db::Dataset&) { qDocHdrFtrSpecChanged = true; };
    qDocBodySpec.afterPost = [this](db::Dataset&) { qDocBodySpecChanged = true; };
    qDocBodySpec.defineField(QStringLiteral("Enable")).onValidate = [this](db::Field& f) {
        qDocBodySpecEnableValidate(f);
    };

    for (db::Dataset* l :
         {static_cast<db::Dataset*>(&tDocDet), static_cast<db::Dataset*>(&qDocDet)}) {
        l->beforeInsert = [this](db::Dataset& d) { tDocDetBeforeInsert(d); };
        l->onNewRecord = [this](db::Dataset& d) { tDocDetNewRecord(d); };
        l->beforePost = [this](db::Dataset& d) { tDocDetBeforePost(d); };
        l->afterPost = l->afterDelete = [this](db::Dataset& d) { tDocDetAfterPost(d); };
        // A delete changes the totals just as a post does. It therefore opens the shared
        // transaction here and ends in tDocDetAfterPost, where the totals are recomputed and both
        // are committed.
        l->beforeDelete = [this](db::Dataset& d) { beginLineWrite(d); };
        // When the engine refuses the line, the after handler does not run, so the transaction
        // opened before the write has to be rolled back here. Otherwise it would stay open and
        // hold its locks.
        l->onPostError =
            l->onDeleteError = [this](db::Dataset&, const db::EngineError&) { abandonLineWrite(); };
        // Starts a chain: a new quantity, price or discount sets Amount, whose handler fills
        // missing tax IDs, whose handlers set rate and code and compute the taxes. The links run
        // nested inside one another, so an error deep in the chain passes through the restore of
        // ValidateLineChange at each level.
        for (const char* column : {"Qty", "UnitPrice", "Discount"})
            l->defineField(QLatin1String(column)).onValidate = [this](db::Field& f) {
                ValidateLineChange(f, [&] {
                    if (!f.isNull())
                        docarith::CheckNumber(f.asFloat());
                    CalcLineAmount(f.dataset());
                });
            };
        // The rate handlers check the number and compute nothing. tDocDetTaxIDValidate writes rate
        // and code first and then calls CalcLineTax once, so the tax is worked out from the
        // finished pair.
        for (const char* column : {"TaxRate", "Tax2Rate"})
            l->defineField(QLatin1String(column)).onValidate = [](db::Field& f) {
                if (!f.isNull())
                    docarith::CheckNumber(f.asFloat());
            };
        l->defineField(QStringLiteral("Amount")).onValidate = [this](db::Field& f) {
            ValidateLineChange(f, [&] { tDocDetAmountValidate(f); });
        };
        l->defineField(QStringLiteral("TaxID")).onValidate = [this](db::Field& f) {
            ValidateLineChange(f, [&] { tDocDetTaxIDValidate(f); });
        };
        l->defineField(QStringLiteral("Tax2ID")).onValidate = [this](db::Field& f) {
            ValidateLineChange(f, [&] { tDocDetTax2IDValidate(f); });
        };
        l->addCalculatedField(QStringLiteral("DiscountAmt"), db::FieldType::Money);
        l->onCalcFields = [this](db::Dataset& d) { tDocDetCalcFields(d); };
    }
}

// --- company and look-ups ------------------------------------------------------------------------

QVariant TdmodDocData::companyValue(const QString& column)
{
    // Opens the company query on first use and returns an invalid value when it has no row.
    // Callers then read false from companyFlag and 0 from lineTaxType, which means a company
    // without taxes.
    db::Query& c = main2_.qCompany;
    if (!c.isActive())
        c.open();
    if (c.isEmpty())
        return {};
    return c.value(column);
}

bool TdmodDocData::companyFlag(const QString& column)
{
    return companyValue(column).toBool();
}

// Selects the tax scheme of the lines: 0 or less charges none, 1 charges one tax, and 2 adds a
// second one. CalcLineTax, DefaultLineTaxes and the tax ID handlers branch on it.
int TdmodDocData::lineTaxType()
{
    return companyValue(QStringLiteral("TaxTypeID")).toInt();
}

QVariant TdmodDocData::itemValue(const QVariant& itemID, const QString& column)
{
    if (!qInvtList.isActive())
        main2_.OpenDataSet(qInvtList);
    return qInvtList.lookupValue({kID}, {itemID}, column);
}

// An empty ID yields an empty result without opening the table, so clearing the tax of a line
// gives it no code. Tax2Lookup does the same on the second tax table.
TdmodDocData::TTaxInfo TdmodDocData::Tax1Lookup(const QVariant& taxID)
{
    if (isEmptyValue(taxID))
        return {};
    if (!qTax1.isActive())
        qTax1.open();
    return {qTax1.lookupValue({kID}, {taxID}, QStringLiteral("TaxRate")).toDouble(),
            qTax1.lookupValue({kID}, {taxID}, QStringLiteral("TaxCode")).toString()};
}

TdmodDocData::TTaxInfo TdmodDocData::Tax2Lookup(const QVariant& taxID)
{
    if (isEmptyValue(taxID))
        return {};
    if (!qTax2.isActive())
        qTax2.open();
    return {qTax2.lookupValue({kID}, {taxID}, QStringLiteral("TaxRate")).toDouble(),
            qTax2.lookupValue({kID}, {taxID}, QStringLiteral("TaxCode")).toString()};
}

void TdmodDocData::OpenTaxLists()
{
    ui::WaitCursor wait;
    for (db::Query* q : {&qTax1, &qTax2}) {
        TdmodMain2::OpenOrRefresh(*q, true);
        if (!q->isLive())
            prompt_.information(
                q == &qTax1 ? QStringLiteral("Tax1 result is not live. Edits cannot be saved")
                            : QStringLiteral("Tax2 Result is not live. Edits cannot be saved"));
        // Edits of the tax lists are collected in memory until they are applied. The test keeps a
        // second call from starting the mode again on a query that is already in it.
        if (!q->cachedUpdates())
            q->beginCachedUpdates();
    }
    // The filter is set after the query has been opened or refreshed, so both sales lists show the
    // rows of type S and both purchase lists those of type P, whatever state they were in before.
    const auto filterBy = [](db::Query& q, const QString& filter) {
        TdmodMain2::OpenOrRefresh(q, true);
        q.setFilterText(filter);
        q.setFiltered(true);
    };
    filterBy(Tax1SLkupcds, QStringLiteral("TaxType = 'S'"));
    filterBy(Tax2SLkupcds, QStringLiteral("TaxType = 'S'"));
    filterBy(Tax1PLkupcds, QStringLiteral("TaxType = 'P'"));
    filterBy(Tax2PLkupcds, QStringLiteral("TaxType = 'P'"));
}

// Turns the UPDecPlaces setting into a display format. The values 3 and 4 give that many decimals,
// with negatives in brackets: with 3, -1234.5 shows as (1,234.500). Other whole numbers, including
// the default 2, return an empty format. Text that is no number, such as abc, is refused with an
// error, while blanks around a number are accepted.
QString TdmodDocData::UnitPriceDisplayFormat()
{
    const QString text = main2_.ReadSetting(QStringLiteral("UPDecPlaces"), QStringLiteral("2"));
    bool ok = false;
    const int decimals = text.trimmed().toInt(&ok);
    if (!ok)
        fail(QStringLiteral("'%1' is not a valid integer value").arg(text));
    if (decimals == 3)
        return QStringLiteral("#,##0.000;(#,##0.000)");
    if (decimals == 4)
        return QStringLiteral("#,##0.0000;(#,##0.0000)");
    return {};
}

void TdmodDocData::ApplyUnitPriceFormat()
{
    CurrentDocument.UnitPriceFormat = UnitPriceDisplayFormat();
    main2_.UnitPriceFormat = CurrentDocument.UnitPriceFormat;
    const auto apply = [this](db::Dataset& d, const QString& name) {
        // If the dataset has no such field object yet, it is defined here so that the format has
        // something to attach to. This lets the format be applied before the dataset has been
        // opened.
        db::Field* f = d.findField(name);
        (f ? *f : d.defineField(name)).setDisplayFormat(CurrentDocument.UnitPriceFormat);
    };
    apply(tDocDet, QStringLiteral("UnitPrice"));
    apply(qDocDet, QStringLiteral("UnitPrice"));
    apply(qInvtList, QStringLiteral("CostPrice"));
    apply(qInvtList, QStringLiteral("SellingPrice"));
}

bool TdmodDocData::BodyColumnEnabled(const QString& columnName)
{
    if (!qDocBodySpec.isActive())
        qDocBodySpec.open();
    // The ID is looked up first to tell a missing row from a disabled one. A column without a row
    // in the specification counts as enabled; reading Enable directly would turn the missing value
    // into false.
    if (!qDocBodySpec.lookupValue({QStringLiteral("ColumnName")}, {columnName}, kID).isValid())
        return true;
    return qDocBodySpec
        .lookupValue({QStringLiteral("ColumnName")}, {columnName}, QStringLiteral("Enable"))
        .toBool();
}

QString TdmodDocData::BodyColumnLabel(int id)
{
    if (!qDocBodySpec.isActive())
        qDocBodySpec.open();
    return qDocBodySpec.lookupValue({kID}, {id}, QStringLiteral("DisplayName")).toString();
}

// --- documents -----------------------------------------------------------------------------------

TDBPerm TdmodDocData::DocTypePermission(int docTypeID)
{
    return main2_.UserPermission(DocTypePermissionColumn(docTypeID));
}

int TdmodDocData::DocumentCountOfType(int docTypeID)
{
    // The query is closed before the parameter changes and then opened again, so the count comes
    // from a fresh read for this type and not from the rows of the previous call.
    qGetCustomDocs.close();
    qGetCustomDocs.setParam(QStringLiteral("DocTypeID"), docTypeID);
    qGetCustomDocs.open();
    return qGetCustomDocs.recordCount();
}

QString TdmodDocData::documentNumberText(int docTypeID, int number)
{
    // Prefix and suffix of the type's own row, never of another type that happens to be current.
    if (!qDocTypes.isActive())
        main2_.OpenDataSet(qDocTypes);
    QString prefix;
    QString suffix;
    // The current row is tried first, so the shared cursor of qDocTypes does not move when it
    // already stands on the right type; otherwise locate moves it and leaves it there. Without a
    // matching row the bare number is returned. With prefix INV- and suffix /A, number 1000
    // becomes INV-1000/A.
    if ((!qDocTypes.isEmpty() && qDocTypes.value(kID).toInt() == docTypeID) ||
        qDocTypes.locate({kID}, {docTypeID})) {
        prefix = qDocTypes.value(QStringLiteral("Prefix")).toString();
        suffix = qDocTypes.value(QStringLiteral("Subfix")).toString();
    }
    return prefix + QString::number(number) + suffix;
}

// Draws a number without a check on its text. The number is used up by the call itself, so this is
// no preview: a second call returns the next one.
int TdmodDocData::NextDocumentNumber(int docTypeID)
{
    return drawDocumentNumber(docTypeID, {});
}

int TdmodDocData::drawDocumentNumber(int docTypeID, const std::function<void(int)>& check)
{
    db::Table& c = tDocSNoCounter;
    // When the check or the post throws, the counter row may still be in append or edit mode.
    // Cancelling it on every way out keeps the half-made change from being posted by a later use
    // of the table. After a successful post there is nothing left to cancel.
    const auto undo = qScopeGuard([&c] {
        if (c.isEditing())
            c.cancel();
    });
    // The counter table stays open between calls, so it is refreshed to let findKey see a row that
    // another session added in the meantime.
    if (!c.isActive())
        c.open();
    else
        c.refresh();
    const QString serial = QStringLiteral("SerialNo");
    if (!c.findKey({docTypeID})) {
        // A type without a counter row starts at 1000. Two sessions may add the row at the same
        // moment: the one that loses takes the next number under the lock like any other.
        c.append();
        c.setValue(QStringLiteral("DocTypeID"), docTypeID);
        c.setValue(serial, 1000);
        if (check)
            check(1000);
        // On success the first number of a type is stored at once and no lock is kept, so
        // heldNumber_ stays empty on this path. A key violation means another session added the
        // row first; the own row is then dropped, the table reread, and the code goes on below
        // with the other session's row. Other errors are passed on.
        try {
            c.post();
            return 1000;
        } catch (const db::EngineError& e) {
            if (e.errorNumber() != db::err::KeyViolation)
                throw;
            c.cancel();
            c.refresh();
            if (!c.findKey({docTypeID}))
                throw;
        }
    }
    // The serial is read after the lock is taken and written before it is released, so two
    // sessions cannot draw the same number. A stored 1041 gives 1042; a row whose serial is null
    // starts at 1000.
    auto lock = main2_.LockRecord(c);
    const QVariant last = c.value(serial);
    const int next = last.isValid() ? last.toInt() + 1 : 1000;
    if (check)
        check(next); // refused before anything is stored, so the number is not lost
    c.setValue(serial, next);
    c.post();
    // Moving the lock into the member keeps its transaction open beyond this call. NewDocument has
    // to commit or reset it; until then other sessions wait for the number of this type.
    if (holdNumber_)
        heldNumber_ = std::move(lock); // committed with the new header
    else
        lock->commit();
    return next;
}

void TdmodDocData::NewDocument(int docTypeID)
{
    if (!DocumentWindowShown)
        services_.ShowPleaseWait(QStringLiteral("Loading initial data. This may take a moment..."));
    ui::WaitCursor wait;
    // Controls stay detached from both tables while ranges, indexes and positions change, so the
    // window does not follow the steps in between. The guards release them on return and also when
    // an exception leaves the method.
    ui::ControlsDisabled header(tDocMain);
    ui::ControlsDisabled lines(tDocDet);
    // What is still being edited belongs to the document before.
    PostIfEditing(tDocDet);
    // The line is posted before the header because its afterPost handler recomputes the totals and
    // posts the header itself. In the other order the header would be put back into edit mode by
    // the line.
    PostIfEditing(tDocMain);

    main2_.OpenDataSet(qDocTypes);
    // An unknown type is refused before a number is drawn or the header table is touched, so a
    // failure here costs nothing but the posts made above.
    if (!qDocTypes.locate({kID}, {docTypeID}))
        fail(
            QStringLiteral("Documents of type %1 cannot be created: there is no such document type")
                .arg(docTypeID));
    const QString typeName = qDocTypes.value(QStringLiteral("Name")).toString();
    const bool vendorSide = qDocTypes.value(QStringLiteral("RecipType")).toInt() == 1;
    // Must be set before the insert: tDocMainNewRecord takes the type, and with it the number and
    // the default account, from CurrentDocument, and CheckRecipientExists words its message by the
    // vendor flag.
    CurrentDocument.DocTypeID = static_cast<qint16>(docTypeID);
    CurrentDocument.DocTypeName = typeName;
    CurrentDocument.RecipientIsVendor = vendorSide;

    if (!tDocMain.isActive())
        tDocMain.open();
    if (tDocMain.cachedUpdates())
        tDocMain.cancelUpdates();
    // The range below is on the record ID, while the index chosen in the constructor starts with
    // the document type. Clearing the index name has to come before setRange so that the key
    // values match the index.
    tDocMain.setIndexName(QString());
    const QString id = NewRecordID();
    // No stored row has the new ID yet, so the range starts out empty and afterwards holds the new
    // header alone. That makes it the current record for the totals and for the lines.
    tDocMain.setRange({id}, {id});
    // The number stays locked, its transaction open, until the header that carries it is
    // stored: both go in with one commit, and a header that cannot be stored gives the number
    // back.
    holdNumber_ = true;
    bool posted = false;
    try {
        tDocMain.insert();
        // The number is drawn inside insert() by tDocMainNewRecord. The flag is dropped straight
        // after it, so that draws from elsewhere commit their number at once.
        holdNumber_ = false;
        // The new-record handler has put an ID of its own into the row. It is replaced by the ID
        // of the range; with the other one the header would fall outside the range once posted.
        tDocMain.setValue(kID, id);
        tDocMain.post();
        posted = true;
        // Stores the counter and the header together. The lock is missing when the type had no
        // counter row before, because that number was committed on its own, hence the test.
        if (heldNumber_)
            heldNumber_->commit();
        heldNumber_.reset();
    } catch (...) {
        holdNumber_ = false;
        heldNumber_.reset(); // rolls back
        // Two kinds of failure end here. If the insert or post failed, the header is still being
        // edited and is cancelled. If the commit failed, the post had already succeeded on screen,
        // so the table is reread to drop the row that was rolled back. The rollback comes first so
        // that the refresh reads the stored state.
        if (tDocMain.isEditing())
            tDocMain.cancel();
        else if (posted)
            try {
                tDocMain.refresh(); // the header shown was not stored after all
            } catch (const db::EngineError&) {
                // the commit's own error is the one to report
            }
        throw;
    }

    tDocDet.close();
    tDocDet.open();
    // Limits the lines to the new document, which has none yet. Reopening the table first discards
    // the range and position of the document before.
    tDocDet.setRange({id}, {id});

    // Corrects the ID that tDocMainNewRecord noted during the insert, since the header was given
    // the range's ID after that handler ran.
    CurrentDocument.DocID = id;
    CurrentDocument.DocNo = tDocMain.value(QStringLiteral("DocNo")).toString();
    CurrentDocument.DocTypeName = typeName;
    CurrentDocument.RecipientIsVendor = vendorSide;
}

// --- header handlers -----------------------------------------------------------------------------

void TdmodDocData::tDocMainNewRecord(db::Dataset& header)
{
    const int type = CurrentDocument.DocTypeID;
    header.setValue(kID, NewRecordID());
    header.setValue(QStringLiteral("DocTypeID"), type);

    // The check runs on the finished text before the counter is stored. If the prefix, number and
    // suffix exceed kDocNoSize characters, the insert fails and the number remains free for the
    // next attempt.
    const int number = drawDocumentNumber(type, [this, type](int n) {
        const QString text = documentNumberText(type, n);
        if (text.size() > kDocNoSize)
            fail(
                QStringLiteral("The document number %1 is longer than the %2 characters a document "
                               "number can hold. Shorten the prefix or suffix of the document type")
                    .arg(text)
                    .arg(kDocNoSize));
    });
    header.setValue(QStringLiteral("DocNoAsInt"), number);
    header.setValue(QStringLiteral("DocNo"), documentNumberText(type, number));

    header.setValue(QStringLiteral("DocDate"), QDate::currentDate());
    header.setValue(QStringLiteral("DeliveryStatusID"), 0);
    // Nothing received yet: the footer shows a zero amount, not an empty box.
    header.setValue(QStringLiteral("TotReceived"), money(db::Currency()));
    // Assigning the status fires its validation, so StatusChanged is filled for a new quotation as
    // well. Other types start with no status.
    if (type == doctype::Quotation)
        header.setValue(QStringLiteral("Status"), QStringLiteral("Pending"));
    header.setValue(QStringLiteral("Created"), QDateTime::currentDateTime());

    CurrentDocument.DocID = header.value(kID).toString();
    CurrentDocument.DocNo = header.value(QStringLiteral("DocNo")).toString();

    // An empty company account becomes 0, as the account of a new document always was.
    if (type == doctype::PurchaseOrder)
        header.setValue(QStringLiteral("AccountID"),
                        companyValue(QStringLiteral("DefaultPurcAC")).toInt());
    else if (type == doctype::Invoice || type == doctype::CreditNote || type == doctype::DebitNote)
        header.setValue(QStringLiteral("AccountID"),
                        companyValue(QStringLiteral("DefaultSalesAC")).toInt());
}

void TdmodDocData::tDocMainBeforePost(db::Dataset& header)
{
    main2_.StampAudit(header); // which also marks the database as modified
}

void TdmodDocData::CheckRecipientExists(db::Dataset& header, const std::vector<QVariant>& values)
{
    // The values arrive by field position, so a column is found through the index of its field and
    // not by a fixed place in the list.
    const auto at = [&](const QString& name) {
        return values[static_cast<std::size_t>(header.fieldByName(name).index())];
    };
    const QString recipient = at(QStringLiteral("CustomerID")).toString().trimmed();
    if (recipient.isEmpty())
        return;
    db::Session& s = main2_.dbMainSession();
    // A recipient the stored document names already cannot be deleted; only a new one is tested.
    const QVariant stored = s.selectValue(
        QStringLiteral("SELECT \"CustomerID\" FROM \"DocMain\" WHERE \"ID\" = ?"), {at(kID)});
    // Both sides are trimmed, so padding around an ID does not look like a change of recipient.
    // For a document not stored yet there is nothing to match and the lock below does the test.
    if (stored.isValid() && stored.toString().trimmed() == recipient)
        return;
    // Held until the document is stored: a deletion of the recipient waits for it, and sees
    // the document when it tests whether the recipient is in use.
    db::RecordLock lock(s, QStringLiteral("Recipient"), {kID}, {recipient}, 5000);
    if (!lock.rowExists())
        fail(CurrentDocument.RecipientIsVendor
                 ? QStringLiteral("Cannot Save. The vendor of this document has been deleted by "
                                  "another user. Choose another vendor")
                 : QStringLiteral("Cannot Save. The customer of this document has been deleted by "
                                  "another user. Choose another customer"));
    lock.commit();
}

void TdmodDocData::tDocMainCalcFields(db::Dataset& header)
{
    header.setValue(QStringLiteral("DeliveryStatus"),
                    DeliveryStatusName(header.value(QStringLiteral("DeliveryStatusID")).toInt()));
    const db::Currency total = docarith::MoneyOf(header.value(QStringLiteral("TotAftTax")));
    const db::Currency received = docarith::MoneyOf(header.value(QStringLiteral("TotReceived")));
    db::Currency balance;
    // The window shows a credit note as negative, the list does not. With a total of 100 and
    // nothing received, tDocMain gives -100 and qDocMain 100. An invoice of 100 with 40 received
    // gives 60 in both.
    if (&header != &tDocMain)
        balance = docarith::Round2(total - received); // the list shows it unsigned
    else if (header.value(QStringLiteral("DocTypeID")).toInt() == doctype::CreditNote)
        balance = -total - received;
    else
        balance = total - received;
    header.setValue(QStringLiteral("BalanceDue"), money(balance));
}

void TdmodDocData::tDocMainStatusValidate(db::Field& field)
{
    // Runs whenever Status is assigned, by the user or by code, and stamps the row with the
    // StartupDate of the main module, not with the time of the change.
    field.dataset().setValue(QStringLiteral("StatusChanged"), main2_.StartupDate);
}

void TdmodDocData::tDocMainTotTaxValidate(db::Field&)
{
    RecalcTotalAfterManualTax();
}

// Keeps the total in step when the user overrides the computed taxes. The amount before tax stays
// as it is: 100.00 with taxes of 7.00 and 2.50 gives 109.50. With ManualTaxEdit off it does
// nothing, and RecalcDocumentTotals alone sets the totals.
void TdmodDocData::RecalcTotalAfterManualTax()
{
    if (!ManualTaxEdit || !tDocMain.isActive() || tDocMain.isEmpty())
        return;
    if (!tDocMain.isEditing())
        tDocMain.edit();
    const db::Currency before = tDocMain.fieldByName(QStringLiteral("TotBefTax")).asCurrency();
    const db::Currency tax = tDocMain.fieldByName(QStringLiteral("TotTax")).asCurrency();
    const db::Currency tax2 = tDocMain.fieldByName(QStringLiteral("TotTax2")).asCurrency();
    tDocMain.setValue(QStringLiteral("TotAftTax"), money(docarith::Round2(before + tax + tax2)));
}

void TdmodDocData::qDocTemplatesNewRecord(db::Dataset& templates)
{
    templates.setValue(kID, NewRecordID());
    // The template is attached to the document type that qDocTypes currently stands on, so a
    // caller has to position that query before adding a template. Without a current type MainID
    // stays empty.
    if (qDocTypes.isActive() && !qDocTypes.isEmpty())
        templates.setValue(QStringLiteral("MainID"), qDocTypes.value(kID));
    templates.setValue(QStringLiteral("IsDefault"), true);
    templates.setValue(QStringLiteral("TemplateName"), QStringLiteral("Default Layout"));
}

void TdmodDocData::qDocBodySpecEnableValidate(db::Field& field)
{
    // The IDs 30 and 80 are the rows of the description and amount columns. The exception refuses
    // the change before it reaches the row, so the dataset puts the old value back.
    const int id = field.dataset().value(kID).toInt();
    if (id == 30)
        fail(QStringLiteral("Description column is mandatory. Cannot disable"));
    if (id == 80)
        fail(QStringLiteral("Amount column is mandatory. Cannot disable"));
}

// --- line handlers -------------------------------------------------------------------------------

db::Dataset& TdmodDocData::headerOf(db::Dataset& lines)
{
    if (&lines == &qDocDet)
        return qDocMain;
    return tDocMain;
}

void TdmodDocData::tDocDetBeforeInsert(db::Dataset& lines)
{
    // Must happen before the insert, while the last stored line can still be read. Its DetailID
    // and SerialNo are kept for tDocDetNewRecord and tDocDetBeforePost; in a document without
    // lines both are 0, so the first line gets 1.
    lines.last();
    if (lines.isEmpty()) {
        LastDetailID = 0;
        LastSerialNo = 0;
        return;
    }
    LastDetailID = lines.value(QStringLiteral("DetailID")).toInt();
    LastSerialNo = lines.value(QStringLiteral("SerialNo")).toInt();
}

void TdmodDocData::tDocDetNewRecord(db::Dataset& lines)
{
    // Lines of the list belong to the document the query was opened for, those of the window to
    // the current header. CurrentDocument.DocID serves as a fallback when no header row is loaded.
    QVariant mainID;
    if (&lines == &qDocDet)
        mainID = qDocDet.param(QStringLiteral("MainID"));
    else if (tDocMain.isActive() && !tDocMain.isEmpty())
        mainID = tDocMain.value(kID);
    else
        mainID = CurrentDocument.DocID;
    lines.setValue(QStringLiteral("MainID"), mainID);
    lines.setValue(kID, NewRecordID());
    if (AutoSerialNo)
        lines.setValue(QStringLiteral("SerialNo"), LastSerialNo + 1);
}

void TdmodDocData::tDocDetBeforePost(db::Dataset& lines)
{
    // A line that already has a DetailID keeps it when edited, so its place in the document does
    // not change. A new line follows the last one: after 7 it gets 8. Waiting until the post means
    // a cancelled line leaves no gap.
    if (lines.value(QStringLiteral("DetailID")).isNull())
        lines.setValue(QStringLiteral("DetailID"), LastDetailID + 1);
    // A line whose totals the header could not store is refused now, before it is stored: the
    // line and the totals go in together or not at all.
    if (&lines == &tDocDet && RecalcEnabled && tDocMain.isActive() && !tDocMain.isEmpty()) {
        // The conditions match those under which RecalcDocumentTotals will store these totals.
        // Lines of qDocDet are left out because the sums are taken over tDocDet.
        const TDocTotals t = documentTotals();
        for (const db::Currency& total : {t.Tax1, t.Tax2, t.BeforeTax, t.AfterTax})
            total.checkStorable();
    }
    // Comes last so that a line refused by the checks above opens no transaction.
    beginLineWrite(lines);
}

void TdmodDocData::tDocDetAfterPost(db::Dataset&)
{
    try {
        RecalcDocumentTotals();
    } catch (...) {
        // Without a shared transaction the line has been stored or cached on its own and there is
        // nothing to take back, so the error is just passed on. With one, the header edit is
        // cancelled after the rollback and before both tables are reread, so the unsaved totals do
        // not stay in the edit buffer.
        if (lineWrite_) {
            // The line went back out with the totals: show what is stored.
            abandonLineWrite();
            if (tDocMain.isEditing())
                tDocMain.cancel();
            tDocDet.refresh();
            tDocMain.refresh();
        }
        throw;
    }
    endLineWrite();
}

void TdmodDocData::beginLineWrite(db::Dataset& lines)
{
    // The transaction ties a line to the totals of its header, so it needs the window's line table
    // and a loaded header. With cached updates on either table the writes stay in memory until
    // applied, and a transaction around the post would protect nothing.
    if (&lines != &tDocDet || tDocDet.cachedUpdates() || tDocMain.cachedUpdates() ||
        !tDocMain.isActive() || tDocMain.isEmpty())
        return;
    abandonLineWrite(); // a write that never reached its end is not carried into this one
    // A post refused for a missing value never reaches the engine, nor its error handler.
    for (const auto& f : lines.fields())
        if (f->kind() == db::FieldKind::Data && f->isRequired() && f->isNull())
            return;
    lineWrite_.emplace(main2_.dbMainSession());
}

// Makes the line and its totals permanent together. It does nothing when beginLineWrite declined
// to open a transaction, as for lines of qDocDet.
void TdmodDocData::endLineWrite()
{
    if (!lineWrite_)
        return;
    lineWrite_->commit();
    lineWrite_.reset();
}

void TdmodDocData::abandonLineWrite()
{
    lineWrite_.reset(); // rolls back
}

void TdmodDocData::tDocDetCalcFields(db::Dataset& lines)
{
    const QVariant qty = lines.value(QStringLiteral("Qty"));
    const QVariant price = lines.value(QStringLiteral("UnitPrice"));
    const QVariant discount = lines.value(QStringLiteral("Discount"));
    QVariant amount;
    // Uses the same LineDiscount as CalcLineAmount, so the discount shown agrees with the one
    // taken off the amount. If quantity, price or discount is missing, the column stays empty
    // instead of showing zero.
    if (qty.isValid() && price.isValid() && discount.isValid())
        amount = money(
            docarith::LineDiscount(qty.toDouble(), docarith::MoneyOf(price), discount.toDouble()));
    lines.setValue(QStringLiteral("DiscountAmt"), amount);
}

// Wraps a rule that may change several fields of the line, so that it takes effect as a whole or
// not at all. Rules can nest: a quantity sets Amount, which has its own wrapper. The inner one
// undoes its part and rethrows, and the outer one restores the rest.
void TdmodDocData::ValidateLineChange(db::Field& field, const std::function<void()>& rule)
{
    // While a refused change is being undone the rules stay quiet: they would only recompute
    // what is about to be put back.
    if (restoringLine_)
        return;
    db::Dataset& lines = field.dataset();
    const auto& fields = lines.fields();
    // The snapshot keeps the field order, so that position i matches the same field in the restore
    // below. Fields of other kinds, such as calculated ones, get an empty placeholder and are not
    // written back.
    std::vector<QVariant> before;
    before.reserve(fields.size());
    for (const auto& f : fields)
        before.push_back(f->kind() == db::FieldKind::Data ? f->value() : QVariant());
    try {
        rule();
    } catch (...) {
        // A refused change leaves the whole line as it was, not only the field typed into
        // (the dataset puts that one back itself).
        restoringLine_ = true;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            db::Field& f = *fields[i];
            // Fields that still hold their old value are skipped, so the restore writes just what
            // the rule changed.
            if (&f == &field || f.kind() != db::FieldKind::Data || f.value() == before[i])
                continue;
            f.setValue(before[i]);
        }
        restoringLine_ = false;
        throw;
    }
}

void TdmodDocData::tDocDetAmountValidate(db::Field& field)
{
    if (lineTaxType() <= 0)
        return;
    if (field.isNull()) {
        // A line without an amount has no taxes: nothing it held before may reach the totals.
        db::Dataset& lines = field.dataset();
        for (const char* column : {"TaxAmt", "Tax2Amt", "AmtBefTax", "AmtAftTax"})
            lines.fieldByName(QLatin1String(column)).clear();
        return;
    }
    // The defaults come first because they supply the tax ID and, through its handler, the rate.
    // The tax is then computed here in any case, since a line whose tax IDs were already set gets
    // nothing from the defaults and still needs its tax on the new amount.
    DefaultLineTaxes(field.dataset());
    CalcLineTax(field.dataset());
}

void TdmodDocData::tDocDetTaxIDValidate(db::Field& field)
{
    db::Dataset& lines = field.dataset();
    // Copies rate and code onto the line, so later changes in the tax table do not alter documents
    // already written. An empty tax ID gives rate 0 and no code. CalcLineTax then runs in either
    // case; in a company without taxes it clears the tax columns.
    if (lines.isEditing() && lineTaxType() > 0) {
        const TTaxInfo tax = Tax1Lookup(field.value());
        lines.setValue(QStringLiteral("TaxRate"), tax.Rate);
        lines.setValue(QStringLiteral("TaxCode"), tax.Code);
    }
    CalcLineTax(lines);
}

void TdmodDocData::tDocDetTax2IDValidate(db::Field& field)
{
    db::Dataset& lines = field.dataset();
    // The second tax is copied when the company uses two taxes; under other schemes CalcLineTax
    // clears or ignores what the line holds.
    if (lines.isEditing() && lineTaxType() == 2) {
        const TTaxInfo tax = Tax2Lookup(field.value());
        lines.setValue(QStringLiteral("Tax2Rate"), tax.Rate);
        lines.setValue(QStringLiteral("Tax2Code"), tax.Code);
    }
    CalcLineTax(lines);
}

// --- line arithmetic
// -------------------------------------------------------------------------------

void TdmodDocData::CalcLineAmount(db::Dataset& lines)
{
    const db::Field& qty = lines.fieldByName(QStringLiteral("Qty"));
    const db::Field& price = lines.fieldByName(QStringLiteral("UnitPrice"));
    const db::Field& discount = lines.fieldByName(QStringLiteral("Discount"));
    db::Field& amount = lines.fieldByName(QStringLiteral("Amount"));
    // Without a quantity or price there is no amount, which is different from an amount of zero:
    // clearing it makes the Amount handler clear the taxes, and the line drops out of the tax
    // sums.
    if (qty.isNull() || price.isNull()) {
        amount.clear();
        return;
    }
    db::Currency a = docarith::LineGross(qty.asFloat(), price.asCurrency());
    if (!discount.isNull())
        a -= docarith::LineDiscount(qty.asFloat(), price.asCurrency(), discount.asFloat());
    // Writing Amount fires its validation, which brings the taxes up to date, so no tax call is
    // needed here. A gross of 30.00 with a line discount of 3.00 stores 27.00; an empty discount
    // takes nothing off.
    amount.setValue(money(a));
}

void TdmodDocData::CalcLineTax(db::Dataset& lines)
{
    const int type = lineTaxType();
    const auto clear = [&lines](std::initializer_list<const char*> columns) {
        for (const char* c : columns)
            lines.fieldByName(QLatin1String(c)).clear();
    };
    // Works from the amount, rates and company settings alone, so it can be called repeatedly with
    // the same result. In a company without taxes, codes and rates are removed too, so nothing is
    // left over from an earlier setting.
    if (type <= 0) {
        clear({"TaxCode", "TaxAmt", "TaxRate", "Tax2Code", "Tax2Amt", "Tax2Rate"});
        return;
    }
    const db::Field& amountField = lines.fieldByName(QStringLiteral("Amount"));
    // Codes and rates stay on a line without an amount, ready for when an amount is entered; the
    // computed figures are cleared.
    if (amountField.isNull()) {
        clear({"TaxAmt", "Tax2Amt", "AmtBefTax", "AmtAftTax"});
        return;
    }
    const db::Currency a = amountField.asCurrency();
    const double rate = lines.fieldByName(QStringLiteral("TaxRate")).asFloat();
    if (type == 1 && companyFlag(QStringLiteral("TaxInclusive"))) {
        // The entered amount already contains the tax. The tax is taken as the remainder and not
        // computed separately, so the two parts add up to the amount exactly: 107.00 at 7 percent
        // splits into 100.00 and 7.00.
        const db::Currency before = docarith::AmountBeforeTax(a, rate);
        lines.setValue(QStringLiteral("TaxAmt"), money(a - before));
        lines.setValue(QStringLiteral("AmtBefTax"), money(before));
        lines.setValue(QStringLiteral("AmtAftTax"), money(a));
        clear({"Tax2Code", "Tax2Amt", "Tax2Rate"});
        return;
    }
    const db::Currency t1 = docarith::PercentOf(a, rate);
    lines.setValue(QStringLiteral("TaxAmt"), money(t1));
    db::Currency t2;
    if (type >= 2) {
        const db::Field& rate2 = lines.fieldByName(QStringLiteral("Tax2Rate"));
        // An empty second rate leaves t2 at zero, so the second tax is not part of AmtAftTax.
        // SumLineTaxField tests the same rate, which keeps the header in step with the lines.
        if (!rate2.isNull()) {
            // With TaxOnFirst the second tax is charged on the amount plus the first tax. For
            // 100.00 at 10 and 5 percent that gives 10.00 and 5.50, together 115.50; without it
            // the second tax is 5.00 and the total 115.00.
            const db::Currency base = companyFlag(QStringLiteral("TaxOnFirst")) ? a + t1 : a;
            t2 = docarith::PercentOf(base, rate2.asFloat());
            lines.setValue(QStringLiteral("Tax2Amt"), money(t2));
        }
    } else {
        clear({"Tax2Code", "Tax2Amt", "Tax2Rate"});
    }
    lines.setValue(QStringLiteral("AmtBefTax"), money(a));
    lines.setValue(QStringLiteral("AmtAftTax"), money(a + t1 + t2));
}

void TdmodDocData::DefaultLineTaxes(db::Dataset& lines)
{
    const int type = lineTaxType();
    const bool vendor = CurrentDocument.RecipientIsVendor;
    const QVariant item = lines.value(QStringLiteral("InvtItemID"));
    const auto fill = [&](const QString& column, const QString& itemSales,
                          const QString& itemPurchase, qint16 recipientTax,
                          const QString& companySales, const QString& companyPurchase) {
        // A tax ID already on the line is kept, so a tax chosen by the user survives later changes
        // of quantity or price.
        if (!lines.value(column).isNull())
            return;
        // The item's own tax comes first, unless the recipient overrides it or the line has no
        // item. The return below ends the search for such lines even when the item is not in the
        // list, so neither the recipient nor the company default is used. An item found without a
        // tax ID gives 0.
        if (!RecipientTaxOverrides && !isEmptyValue(item)) {
            if (itemValue(item, kID).isValid())
                lines.setValue(column, itemValue(item, vendor ? itemPurchase : itemSales).toInt());
            return;
        }
        // SelectRecipient uses -1 for a recipient without a tax ID, so 0 is a valid choice and is
        // written. Only below zero does the company default for sales or purchases apply.
        if (recipientTax >= 0) {
            lines.setValue(column, recipientTax);
            return;
        }
        const QVariant fallback = companyValue(vendor ? companyPurchase : companySales);
        if (fallback.isValid())
            lines.setValue(column, fallback);
    };
    if (type > 0)
        fill(QStringLiteral("TaxID"), QStringLiteral("TaxID"), QStringLiteral("PTaxID"),
             RecipientTaxID, QStringLiteral("DefaultSalesTaxID"),
             QStringLiteral("DefaultPurcTaxID"));
    if (type == 2)
        fill(QStringLiteral("Tax2ID"), QStringLiteral("Tax2ID"), QStringLiteral("PTax2ID"),
             RecipientTax2ID, QStringLiteral("DefaultSalesTax2ID"),
             QStringLiteral("DefaultPurcTax2ID"));
}

// --- totals
// ----------------------------------------------------------------------------------------

db::Currency TdmodDocData::SumLineTaxField(const QString& field)
{
    db::Currency sum;
    if (!tDocDet.isActive())
        return sum;
    const db::Field& value = tDocDet.fieldByName(field);
    const db::Field& amount = tDocDet.fieldByName(QStringLiteral("Amount"));
    // A second tax kept on a line whose second rate was emptied is not charged on that line.
    const db::Field* rate = field.compare(QLatin1String("Tax2Amt"), Qt::CaseInsensitive) == 0
                                ? &tDocDet.fieldByName(QStringLiteral("Tax2Rate"))
                                : nullptr;
    // Reads the rows by position, so the cursor, an open edit and the screen are not disturbed
    // while a line is being posted. Lines without an amount are skipped even if they still carry a
    // tax.
    const int n = tDocDet.recordCount();
    for (int i = 0; i < n; ++i) {
        if (!tDocDet.valueAt(i, amount).isValid() || (rate && !tDocDet.valueAt(i, *rate).isValid()))
            continue;
        // Each line keeps four decimals here and the sum is brought to its final precision in
        // TaxTotal. Rounding to cents per line would let small differences add up over many lines.
        sum += docarith::MoneyOf(tDocDet.valueAt(i, value)).rounded(4);
    }
    return sum;
}

db::Currency TdmodDocData::SumLineField(db::Dataset& dataset, const QString& field)
{
    db::Currency sum;
    if (!dataset.isActive())
        return sum;
    const db::Field& f = dataset.fieldByName(field);
    const int n = dataset.recordCount();
    // Unlike the tax sums, each value is rounded to two decimals before it is added, so the total
    // equals the sum of the amounts as printed on the lines.
    for (int i = 0; i < n; ++i)
        sum += docarith::MoneyOf(dataset.valueAt(i, f)).rounded(2);
    return sum;
}

TdmodDocData::TDocTotals TdmodDocData::documentTotals()
{
    TDocTotals t;
    // Computes the header figures without storing them, so tDocDetBeforePost can test them before
    // the line is written and RecalcDocumentTotals can store them afterwards. The tax type comes
    // from CurrentCompany here, whereas the line methods read it through lineTaxType.
    const int type = main2_.CurrentCompany.TaxTypeID;
    t.Tax1 =
        type < 1 ? db::Currency{} : docarith::TaxTotal(SumLineTaxField(QStringLiteral("TaxAmt")));
    t.Tax2 =
        type == 2 ? docarith::TaxTotal(SumLineTaxField(QStringLiteral("Tax2Amt"))) : db::Currency{};
    const db::Currency lines = docarith::Round2(SumLineField(tDocDet, QStringLiteral("Amount")));
    // Prices include the tax only with one tax level, as on the lines.
    if (type == 1 && companyFlag(QStringLiteral("TaxInclusive"))) {
        // Lines of 107.00 that contain 7.00 of tax give 100.00 before and 107.00 after tax. In the
        // other branch lines of 100.00 with taxes of 10.00 and 5.50 stay 100.00 before tax and
        // give 115.50 after it.
        t.BeforeTax = docarith::Round2(lines - t.Tax1);
        t.AfterTax = lines;
    } else {
        t.BeforeTax = lines;
        t.AfterTax = docarith::Round2(lines + t.Tax1 + t.Tax2);
    }
    return t;
}

void TdmodDocData::RecalcDocumentTotals()
{
    // With RecalcEnabled off, the stored totals stay untouched, so whoever switches it off has to
    // recompute once it is back on. The other tests cover a line table used without a loaded
    // header.
    if (!RecalcEnabled || !tDocMain.isActive() || tDocMain.isEmpty() || !tDocDet.isActive())
        return;
    const TDocTotals t = documentTotals();
    if (!tDocMain.isEditing())
        tDocMain.edit();
    // TotAftTax is assigned last on purpose: while ManualTaxEdit is on, setting the taxes makes
    // their handler compute it from a TotBefTax that is still the old one, and the last line
    // replaces that result.
    tDocMain.setValue(QStringLiteral("TotTax"), money(t.Tax1));
    tDocMain.setValue(QStringLiteral("TotTax2"), money(t.Tax2));
    tDocMain.setValue(QStringLiteral("TotBefTax"), money(t.BeforeTax));
    tDocMain.setValue(QStringLiteral("TotAftTax"), money(t.AfterTax));
    // Posts the header at once, along with other header edits that were pending. When called after
    // a line write this happens inside the open transaction, which endLineWrite then commits.
    tDocMain.post();
}

// --- recipients and items
// --------------------------------------------------------------------------

void TdmodDocData::SelectRecipient(const QString& recipientID)
{
    // The values are reset before the search, so an unknown recipient leaves no tax or discount of
    // the one chosen before. They are the defaults that AddInventoryLine and DefaultLineTaxes use
    // for new lines; existing lines are not changed here.
    RecipientTaxID = -1;
    RecipientTax2ID = -1;
    RecipientDiscount = 0.0;
    RecipientTaxOverrides = false;
    RecipientType = 0;
    db::Query& q = CurrentDocument.RecipientIsVendor ? qVendors : qCustomers;
    TdmodMain2::OpenOrRefresh(q, false);
    if (!q.locate({kID}, {recipientID})) {
        q.refresh(); // a recipient added since the list was read
        if (!q.locate({kID}, {recipientID}))
            return;
    }
    RecipientType = static_cast<qint16>(q.value(QStringLiteral("Type")).toInt());
    RecipientDiscount = q.value(QStringLiteral("Discount")).toDouble();
    RecipientTaxOverrides = q.value(QStringLiteral("TaxOverides")).toBool();
    const QVariant tax = q.value(QStringLiteral("TaxID"));
    const QVariant tax2 = q.value(QStringLiteral("Tax2ID"));
    // A missing tax ID becomes -1 and not 0, because DefaultLineTaxes takes values from 0 up as a
    // choice of the recipient and falls back to the company for negative ones.
    RecipientTaxID = tax.isValid() ? static_cast<qint16>(tax.toInt()) : qint16(-1);
    RecipientTax2ID = tax2.isValid() ? static_cast<qint16>(tax2.toInt()) : qint16(-1);
}

void TdmodDocData::AddInventoryLine(db::Dataset& items)
{
    if (!tDocDet.isActive() || !items.isActive() || items.isEmpty())
        return;
    const bool vendor = CurrentDocument.RecipientIsVendor;
    tDocDet.append();
    // If a field rule or the post throws, the half-filled line is cancelled, so it cannot be
    // posted by a later move in the table. After a successful post the guard finds nothing to
    // undo.
    const auto undo = qScopeGuard([this] {
        if (tDocDet.isEditing())
            tDocDet.cancel();
    });
    // The item goes in before the price. Setting the price computes the amount, whose handler
    // picks the default tax by InvtItemID; without the item the line would get the tax of the
    // recipient or company.
    tDocDet.setValue(QStringLiteral("InvtItemID"), items.value(kID));
    tDocDet.setValue(QStringLiteral("ProductID"), items.value(QStringLiteral("ProductID")));
    tDocDet.setValue(QStringLiteral("Description"), items.value(QStringLiteral("Description")));
    tDocDet.setValue(QStringLiteral("Qty"), 1.0);
    tDocDet.setValue(QStringLiteral("UI"), items.value(QStringLiteral("UM")));
    const db::Currency listPrice = docarith::MoneyOf(
        items.value(vendor ? QStringLiteral("CostPrice") : QStringLiteral("SellingPrice")));
    // The quantity of 1 is already set, so this assignment completes the line and starts the
    // amount and tax computation. The recipient's discount is worked into the price itself and the
    // Discount column is left alone, so it is not deducted twice.
    tDocDet.setValue(QStringLiteral("UnitPrice"),
                     money(docarith::PriceAfterDiscount(listPrice, RecipientDiscount)));
    if (lineTaxType() > 0)
        SetLineTaxFromItem(items);
    tDocDet.post();
}

void TdmodDocData::SetLineTaxFromItem(db::Dataset& items)
{
    // On sales documents the item's tax is written unless the recipient overrides it. Purchases
    // and overriding recipients keep the tax ID that DefaultLineTaxes chose when the price was
    // set.
    if (!CurrentDocument.RecipientIsVendor && !RecipientTaxOverrides) {
        const QVariant tax = items.value(QStringLiteral("TaxID"));
        if (tax.isValid())
            tDocDet.setValue(QStringLiteral("TaxID"), tax);
    }
    // Code and rate are read again from the tax ID the line ended up with, whichever way it got
    // there. If it has none, the code is emptied and the rate becomes 0.
    const TTaxInfo info = Tax1Lookup(tDocDet.value(QStringLiteral("TaxID")));
    tDocDet.setValue(QStringLiteral("TaxCode"), info.Code);
    tDocDet.setValue(QStringLiteral("TaxRate"), info.Rate);
}
