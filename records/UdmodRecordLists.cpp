// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdmodRecordLists.h"

#include <QDate>
#include <QDateTime>

#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "records/UDocOperations.h"
#include "records/UDocument.h"
#include "records/UdmodDocData.h"

namespace {

// The key column that the new-record handlers, the deletes and the job numbering all read or write
// by this one name.
const QString kID = QStringLiteral("ID");
// Shared by field validation, the check before a post and StoreCustomDocType, so a nameless type
// is refused in the same words on each path.
const QString kNeedsAName = QStringLiteral("The document type needs a name");

// A null value converts to an empty string, so null, "" and a value of spaces alone all count as
// blank.
bool isBlank(const QVariant& v)
{
    return v.toString().trimmed().isEmpty();
}

} // namespace

// Stops the running operation by throwing, so callers need no return after it. The General number
// marks the message as a rule's own, which WithListMessages passes on without rewording.
void RefuseWith(const QString& message)
{
    throw db::EngineError(db::err::General, message);
}

// Creates a dataset on the main session and returns a reference, which the class keeps as its
// member. The parent may delete the dataset before this object goes, so owned_ holds a QPointer
// that then turns null instead of keeping a stale address.
template <class T> T& TdmodRecordLists::make(const QString& name)
{
    // Children of the central data module: closing the database posts and closes them.
    auto* d = new T(main2_.dbMainSession(), &main2_);
    // The name is more than a label: PostErrorMessage picks its text by it. A dataset renamed here
    // but not there falls back to the general save message.
    d->setObjectName(name);
    owned_.emplace_back(d);
    return *d;
}

// The initialisers call make, which uses main2_ and owned_, so both must be declared before the
// dataset members in the class. C++ initialises members in the order of declaration, whatever the
// order written here.
TdmodRecordLists::TdmodRecordLists(TdmodMain2& main2, TdmodDocData& docs, TDocOperations& ops,
                                   QObject* parent)
    : QObject(parent)
    , main2_(main2)
    , docs_(docs)
    , ops_(ops)
    , qSalesPerson(make<db::Query>(QStringLiteral("qSalesPerson")))
    , qJobs(make<db::Query>(QStringLiteral("qJobs")))
    , qAccounts(make<db::Query>(QStringLiteral("qAccounts")))
    , qComments(make<db::Query>(QStringLiteral("qComments")))
    , qToDoList(make<db::Query>(QStringLiteral("qToDoList")))
    , qJobSheetLayouts(make<db::Query>(QStringLiteral("qJobSheetLayouts")))
    , qUserNames(make<db::Query>(QStringLiteral("qUserNames")))
{
    // Sorting on lower() keeps names that differ only in case together, so "adams" comes before
    // "Baker" instead of after all the capitals.
    qSalesPerson.setSql(QStringLiteral("SELECT * FROM \"Salesman\" ORDER BY lower(\"Name\")"));
    qJobs.setSql(QStringLiteral("SELECT * FROM \"Job\" ORDER BY lower(\"JobNo\")"));
    qAccounts.setSql(QStringLiteral("SELECT * FROM \"GLAccounts\""));
    qComments.setSql(QStringLiteral("SELECT * FROM \"MessageBank\" ORDER BY lower(\"Name\")"));
    qToDoList.setSql(QStringLiteral("SELECT * FROM \"ToDoList\" ORDER BY \"ID\""));
    // PrepareJobSheets takes an empty result here as the sign that a default layout has to be
    // created, so this filter must match the rows that AddDocTemplate adds for job sheets.
    qJobSheetLayouts.setSql(QStringLiteral("SELECT \"ID\", \"TemplateName\" FROM \"DocTemplates\" "
                                           "WHERE \"MainID\" = 11 ORDER BY \"TemplateName\""));
    qUserNames.setSql(
        QStringLiteral("SELECT \"UserName\" FROM \"User\" ORDER BY lower(\"UserName\")"));
    bindHandlers();
}

TdmodRecordLists::~TdmodRecordLists()
{
    // Datasets already destroyed with their parent read as null here, and deleting null does
    // nothing, so neither order of destruction deletes one twice.
    for (const QPointer<db::Dataset>& d : owned_)
        delete d.data();
}

// Attaches the rules to the datasets. Handlers that capture this depend on the object being alive;
// those put on docs_.qCustomDocs, which belongs to another module, capture nothing of it and so
// can outlive it.
void TdmodRecordLists::bindHandlers()
{
    qSalesPerson.onNewRecord = [this](db::Dataset& d) { qSalesPersonNewRecord(d); };
    qSalesPerson.defineField(QStringLiteral("Name")).onValidate = [this](db::Field& f) {
        qSalesPersonNameValidate(f);
    };
    qSalesPerson.beforePost = [this](db::Dataset& d) { qSalesPersonBeforePost(d); };
    qJobs.onNewRecord = [this](db::Dataset& d) { qJobsNewRecord(d); };
    qJobs.beforePost = [this](db::Dataset& d) { qJobsBeforePost(d); };
    qAccounts.beforePost = [this](db::Dataset& d) { qAccountsBeforePost(d); };
    qComments.onNewRecord = [this](db::Dataset& d) { qCommentsNewRecord(d); };
    qToDoList.onNewRecord = [this](db::Dataset& d) { qToDoListNewRecord(d); };
    qToDoList.beforePost = [this](db::Dataset& d) { qToDoListBeforePost(d); };
    qToDoList.defineField(QStringLiteral("Priority")).onValidate = [](db::Field& f) {
        // An empty priority is accepted; a filled one must lie in 1 to 5, so 0 and 6 are refused.
        // New items start at 3.
        if (!f.isNull() && (f.asInteger() < 1 || f.asInteger() > 5))
            RefuseWith(QStringLiteral("Priority must be from 1 to 5"));
    };
    // A custom type is known by its name in every list of types: it cannot be renamed to
    // nothing.
    docs_.qCustomDocs.defineField(QStringLiteral("Name")).onValidate = [](db::Field& f) {
        if (isBlank(f.value()))
            RefuseWith(kNeedsAName);
    };
    // Whatever the document module runs before a post still runs after this check.
    docs_.qCustomDocs.beforePost = [earlier = docs_.qCustomDocs.beforePost](db::Dataset& d) {
        // Repeats the field's check for the whole record, so a type whose name was never entered
        // is refused as well as one whose name was cleared.
        if (isBlank(d.value(QStringLiteral("Name"))))
            RefuseWith(kNeedsAName);
        // The previous handler was copied into the lambda before the assignment replaced it. It
        // may be empty, and calling an empty std::function throws. Because the name check comes
        // first, a refused record never reaches it.
        if (earlier)
            earlier(d);
    };
    // These four lists reword a failed post. Error number and detail are carried over, so code
    // further up can still tell a key violation from other failures. The to-do list is left out
    // and keeps the engine's own error.
    for (db::Query* q : {&qSalesPerson, &qJobs, &qAccounts, &qComments})
        q->onPostError = [](db::Dataset& d, const db::EngineError& e) {
            throw db::EngineError(e.errorNumber(), PostErrorMessage(d, e.errorNumber()),
                                  e.detail());
        };

    // Labels of the grids and record panels.
    const auto label = [](db::Query& q, const char* field, const QString& text) {
        q.defineField(QLatin1String(field)).setLabel(text);
    };
    label(qSalesPerson, "Name", QStringLiteral("Name"));
    label(qSalesPerson, "JobTitle", QStringLiteral("Job Title"));
    label(qSalesPerson, "TelExt", QStringLiteral("Tel  Ext"));
    label(qSalesPerson, "TelHome", QStringLiteral("Tel Home"));
    label(qSalesPerson, "TelMobile", QStringLiteral("Mobile"));
    label(qSalesPerson, "Pager", QStringLiteral("Tel Others"));
    label(qJobs, "JobNo", QStringLiteral("Job No#"));
    label(qJobs, "CustomerID", QStringLiteral("Customer"));
    label(qJobs, "ContractDate", QStringLiteral("Contract Date"));
    label(qJobs, "DueDate", QStringLiteral("Due Date"));
    label(qJobs, "ContractPrice", QStringLiteral("Contract Price"));
    label(qJobs, "CompletedOn", QStringLiteral("Completed On"));
    label(qComments, "Name", QStringLiteral("Name"));
    label(qComments, "MessageText", QStringLiteral("Message Text"));
    label(qToDoList, "UEnteredBy", QStringLiteral("Entered By"));
    label(qToDoList, "UForActionBy", QStringLiteral("For Action By"));
    label(qToDoList, "StartDate", QStringLiteral("Start Date"));
    label(qToDoList, "DueDate", QStringLiteral("Due Date"));
    label(qToDoList, "CompletedOn", QStringLiteral("Completed On"));
}

// --- handlers -----------------------------------------------------------------------------------

void TdmodRecordLists::qSalesPersonNewRecord(db::Dataset& d)
{
    d.setValue(kID, NewRecordID());
}

void TdmodRecordLists::qSalesPersonNameValidate(db::Field& f)
{
    if (isBlank(f.value()))
        RefuseWith(QStringLiteral("Salesperson name cannot be left blank"));
}

// Runs the name check again at post time, so a new record whose name was never touched is refused
// too. The audit stamp comes after it and is set only on a record that passed.
void TdmodRecordLists::qSalesPersonBeforePost(db::Dataset& d)
{
    qSalesPersonNameValidate(d.fieldByName(QStringLiteral("Name")));
    main2_.StampAudit(d);
}

void TdmodRecordLists::qJobsNewRecord(db::Dataset& d)
{
    // Kept in a variable because the same ID is needed again below to remember that this job was
    // numbered automatically.
    const QString id = NewRecordID();
    d.setValue(kID, id);
    d.setValue(QStringLiteral("Completed"), false);
    d.setValue(QStringLiteral("ContractDate"), QDate::currentDate());
    // Numbering is on unless the setting holds something other than exactly "TRUE"; the comparison
    // is case-sensitive, so "true" turns it off. When it is off, JobNo stays unset for the user to
    // type.
    if (main2_.ReadSetting(QStringLiteral("JobNoEnabled"), QStringLiteral("TRUE")) ==
        QLatin1String("TRUE")) {
        const QString prefix =
            main2_.ReadSetting(QStringLiteral("JobNoPrefix"), QStringLiteral("JB"));
        const QString suffix = main2_.ReadSetting(QStringLiteral("JobNoSuffix"), QString());
        const int number = main2_.NextCounterValue(QStringLiteral("JobNoCount"), 1000);
        // The number is joined without padding or separator: prefix "JB", number 1001 and an empty
        // suffix give "JB1001".
        d.setValue(QStringLiteral("JobNo"), prefix + QString::number(number) + suffix);
        // JobNoReadOnly looks the ID up in this set. A job that was typed in by hand is not in it
        // and stays editable.
        numberedJobs_.insert(id);
    }
}

void TdmodRecordLists::qJobsBeforePost(db::Dataset& d)
{
    main2_.StampAudit(d);
}

void TdmodRecordLists::qAccountsBeforePost(db::Dataset& d)
{
    // The user types the key; an account without one could never be chosen or told apart.
    if (d.fieldByName(kID).isNull())
        RefuseWith(QStringLiteral("Account ID cannot be left blank"));
    main2_.StampAudit(d);
}

void TdmodRecordLists::qCommentsNewRecord(db::Dataset& d)
{
    d.setValue(kID, NewRecordID());
}

void TdmodRecordLists::qToDoListNewRecord(db::Dataset& d)
{
    d.setValue(kID, NewRecordID());
    d.setValue(QStringLiteral("UEnteredBy"), main2_.CurrentUser.UserName);
    d.setValue(QStringLiteral("UForActionBy"), main2_.CurrentUser.UserName);
    // Start and due date both begin as midnight at the start of StartupDate, so a new item is due
    // on the day it starts until the user changes it. Jobs take the system date instead.
    const QDateTime start = main2_.StartupDate.startOfDay();
    d.setValue(QStringLiteral("StartDate"), start);
    d.setValue(QStringLiteral("DueDate"), start);
    d.setValue(QStringLiteral("Priority"), 3);
    d.setValue(QStringLiteral("Completed"), false);
}

void TdmodRecordLists::qToDoListBeforePost(db::Dataset& d)
{
    main2_.StampAudit(d);
}

// Chooses the text by error number first and dataset name second. Only a key violation has wording
// of its own for each list; other errors, and datasets not named below, get the general save
// message.
QString TdmodRecordLists::PostErrorMessage(const db::Dataset& d, int errorNumber)
{
    if (errorNumber != db::err::KeyViolation)
        return SaveErrorMessage(errorNumber);
    const QString name = d.objectName();
    if (name == QLatin1String("qSalesPerson"))
        return QStringLiteral(
            "Cannot Save. This Salesperson already exists. Edit the Salesperson or click Cancel");
    if (name == QLatin1String("qJobs"))
        return QStringLiteral(
            "Cannot Save. This JobID already exists. Edit the JobID or click Cancel");
    if (name == QLatin1String("qAccounts"))
        return QStringLiteral(
            "Cannot Save. This Account ID already exists. Edit the AccountID or click Cancel");
    if (name == QLatin1String("qComments"))
        return QStringLiteral(
            "Cannot Save. This MessageID already exists. Edit the MessageID or click Cancel");
    return SaveErrorMessage(errorNumber);
}

// Runs a save that may fail outside the dataset's own post handler and gives its error the same
// wording. If onPostError has already reworded the error, nothing changes, because the number was
// kept and leads to the same text.
void TdmodRecordLists::WithListMessages(db::Dataset& d, const std::function<void()>& save)
{
    try {
        save();
    } catch (const db::EngineError& e) {
        // Only the engine's refusals get the list's words; a rule's own message stays.
        if (e.errorNumber() == db::err::KeyViolation || e.errorNumber() == db::err::RecordChanged)
            throw db::EngineError(e.errorNumber(), PostErrorMessage(d, e.errorNumber()),
                                  e.detail());
        // A bare throw passes on the original exception object, with its type, number and detail
        // intact.
        throw;
    }
}

// --- deletes ----------------------------------------------------------------------------------

bool TdmodRecordLists::isUsed(const QString& table, const QString& column, const QVariant& value)
{
    ui::WaitCursor wait;
    // Identifiers cannot be bound as parameters, so table and column go into the text and must be
    // fixed names, as they are in the calls below; the value itself is bound. LIMIT 1 ends the
    // search at the first match, since only existence matters.
    const QString sql =
        QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" = ? LIMIT 1").arg(table, column);
    return main2_.dbMainSession().select(sql, {value}).size() > 0;
}

bool TdmodRecordLists::confirm(const QString& question)
{
    return main2_.Prompt().confirm(question);
}

// Removes the row without asking or checking. The Delete methods must have confirmed and looked
// for uses before they call it.
void TdmodRecordLists::deleteCurrent(db::Dataset& d)
{
    d.remove();
}

// The Delete methods share one contract: false means the list was empty or the user declined, an
// exception means a rule forbids the delete, and true means the row was removed.
bool TdmodRecordLists::DeleteSalesPerson()
{
    db::Query& d = qSalesPerson;
    // The emptiness test comes first, so the user is not asked about a record that does not exist
    // and no value is read from an empty list.
    if (d.isEmpty() || !confirm(QStringLiteral("Delete the selected Salesperson record ?")))
        return false;
    const QVariant id = d.value(kID);
    if (isUsed(QStringLiteral("Recipient"), QStringLiteral("SalesmanID"), id))
        RefuseWith(QStringLiteral(
            "Cannot delete. There are customers/ vendors with this salesperson in use"));
    if (isUsed(QStringLiteral("DocMain"), QStringLiteral("SalesmanID"), id))
        RefuseWith(
            QStringLiteral("Cannot delete. There are documents with this salesperson in use"));
    deleteCurrent(d);
    return true;
}

bool TdmodRecordLists::DeleteJob()
{
    db::Query& d = qJobs;
    if (d.isEmpty() || !confirm(QStringLiteral("Delete the selected Job record ?")))
        return false;
    if (isUsed(QStringLiteral("DocMain"), QStringLiteral("JobID"), d.value(kID)))
        RefuseWith(QStringLiteral("Cannot delete. There are documents with this job in use"));
    deleteCurrent(d);
    return true;
}

// Runs up to eight look-ups, one for each column that can hold an account, and stops at the first
// use found. A new column that refers to accounts needs a check here too, or its rows could be
// left pointing at a deleted account.
bool TdmodRecordLists::DeleteAccount()
{
    db::Query& d = qAccounts;
    if (d.isEmpty() || !confirm(QStringLiteral("Delete the selected Account record ?")))
        return false;
    const QVariant id = d.value(kID);
    if (isUsed(QStringLiteral("DocMain"), QStringLiteral("AccountID"), id))
        RefuseWith(QStringLiteral("Cannot delete. There are documents with this account in use"));
    if (isUsed(QStringLiteral("Receipt"), QStringLiteral("ACCode"), id))
        RefuseWith(
            QStringLiteral("Cannot delete. There are Invoice Receipts with this account in use"));
    if (isUsed(QStringLiteral("Payment"), QStringLiteral("ACCode"), id))
        RefuseWith(QStringLiteral("Cannot delete. There are PO Payments with this account in use"));
    // Recipients and the company keep default accounts that new documents and entries take.
    if (isUsed(QStringLiteral("Recipient"), QStringLiteral("AccountID"), id))
        RefuseWith(QStringLiteral(
            "Cannot delete. There are customers/ vendors with this account as their default "
            "account"));
    for (const char* column : {"DefaultSalesAC", "DefaultPurcAC", "DefaultRcptAc", "DefaultPymtAC"})
        if (isUsed(QStringLiteral("Company"), QLatin1String(column), id))
            RefuseWith(QStringLiteral(
                "Cannot delete. This account is one of the company's default accounts"));
    deleteCurrent(d);
    return true;
}

bool TdmodRecordLists::DeleteComment(int docTypeID)
{
    db::Query& d = qComments;
    if (d.isEmpty())
        return false;
    // Permission is checked before the question, unlike the use checks of the other deletes, so a
    // user without the right is never asked to confirm. Comments are not searched for uses.
    if (docs_.DocTypePermission(docTypeID) < dpmFull) {
        if (docTypeID == doctype::Invoice)
            RefuseWith(QStringLiteral("You need full permissions to Invoices to delete comments"));
        // The type's name is needed only for the refusal, so it is read only on this path.
        const QVariant name = main2_.dbMainSession().selectValue(
            QStringLiteral("SELECT \"Name\" FROM \"DocTypes\" WHERE \"ID\" = ?"), {docTypeID});
        RefuseWith(QStringLiteral("You need full permissions to %1 documents to delete comments")
                       .arg(name.toString().trimmed()));
    }
    if (!confirm(QStringLiteral("Delete the selected comment record ?")))
        return false;
    deleteCurrent(d);
    return true;
}

bool TdmodRecordLists::DeleteToDoItem()
{
    db::Query& d = qToDoList;
    if (d.isEmpty() || !confirm(QStringLiteral("Delete the selected To-Do item ?")))
        return false;
    deleteCurrent(d);
    return true;
}

// --- jobs ---------------------------------------------------------------------------------------

bool TdmodRecordLists::JobNoReadOnly() const
{
    // The tests for an open, non-empty list guard the read of the current ID; without a current
    // job the answer is false.
    return qJobs.isActive() && !qJobs.isEmpty() &&
           numberedJobs_.contains(qJobs.value(kID).toString());
}

// Returns the default layout's ID, creating a layout first if there is none. It also leaves
// CurrentDocument on the job sheet type, a side effect callers must expect. If layouts exist but
// the type names no default, the result is an empty string.
QString TdmodRecordLists::PrepareJobSheets()
{
    docs_.CurrentDocument.DocTypeID = doctype::JobSheet;
    db::Query& type = docs_.qDocTypesJobs;
    TdmodMain2::OpenOrRefresh(type, true);
    if (type.isEmpty())
        RefuseWith(QStringLiteral("Could not find Job Sheets in DocType tables"));
    TdmodMain2::OpenOrRefresh(qJobSheetLayouts, true);
    if (qJobSheetLayouts.isEmpty()) {
        // The code below reads the new layout's ID from the current row of qDocTemplates, so it
        // relies on AddDocTemplate leaving that dataset on the row it added.
        ops_.AddDocTemplate(doctype::JobSheet, QStringLiteral("Default Job Sheet"));
        db::Query& templates = docs_.qDocTemplates;
        type.edit();
        type.setValue(QStringLiteral("DefaultTemplateID"), templates.value(kID));
        type.post();
        // Where updates are cached, post alone does not reach the database. The layout is saved
        // before the type, so that the stored type does not refer to a layout that is not yet
        // stored.
        if (templates.cachedUpdates())
            main2_.SaveDataSet(templates, true, true);
        if (type.cachedUpdates())
            main2_.SaveDataSet(type, true, true);
        // The list was read while it was still empty, so it is read again to show the new layout.
        qJobSheetLayouts.refresh();
    }
    return type.value(QStringLiteral("DefaultTemplateID")).toString();
}

// --- custom document types ---------------------------------------------------------------------

void TdmodRecordLists::RequireCustomDocsPermission()
{
    if (main2_.UserPermission(QStringLiteral("PidCustomDocs")) < dpmFull)
        RefuseWith(QStringLiteral(
            "You must have full permissions to Custom Documents to access this feature"));
}

// Writes the type and its serial counter in one transaction and returns the new ID. The counter
// holds the number before the next one: a start of 500 stores SerialNo 499. An existing counter
// row is updated, and one is inserted only when the update touched no row.
int TdmodRecordLists::StoreCustomDocType(const TCustomDocType& t)
{
    RequireCustomDocsPermission();
    if (t.Name.trimmed().isEmpty())
        RefuseWith(kNeedsAName);
    db::Session& s = main2_.dbMainSession();
    db::Transaction tx(s);
    const int id = main2_.NextCounterValue(QStringLiteral("CustDocID"), doctype::FirstCustom);
    // Code is cut to 6 characters, Name to 20, Prefix and Subfix to 10 each. The three bound true
    // values are IsCustom, LinkedToInvt and AutoSNo, in the order of the column list, so a column
    // added there must keep values and parameters in step.
    s.execute(QStringLiteral("INSERT INTO \"DocTypes\" (\"ID\", \"Code\", \"Name\", \"RecipType\", "
                             "\"Counter\", \"Prefix\", \"Subfix\", \"IsMemo\", \"IsCustom\", "
                             "\"LinkedToInvt\", \"AutoSNo\", \"LayoutType\") "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, 0)"),
              {id, t.Code.left(6), t.Name.left(20), t.RecipType, t.Counter, t.Prefix.left(10),
               t.Subfix.left(10), true, true, true});
    // The first document gets the start number.
    if (s.execute(QStringLiteral("UPDATE \"DocSNoCounter\" SET \"SerialNo\" = ? "
                                 "WHERE \"DocTypeID\" = ?"),
                  {t.Counter - 1, id}) == 0)
        s.execute(QStringLiteral("INSERT INTO \"DocSNoCounter\" (\"DocTypeID\", \"SerialNo\") "
                                 "VALUES (?, ?)"),
                  {id, t.Counter - 1});
    tx.commit();
    // Lists are refreshed only after the commit. One that is closed, being edited or holding
    // unsaved changes is skipped, so that a refresh does not disturb the user's work; it shows the
    // new type when it is next read.
    for (db::Query* q : {&docs_.qCustomDocs, &docs_.qDocTypes, &docs_.qDocTypes2})
        if (q->isActive() && !q->hasPendingUpdates() && !q->isEditing())
            q->refresh();
    return id;
}

// Throws when documents of the type exist and otherwise just returns. With verb "Delete" and three
// documents the message reads "Cannot Delete. Number of documents of this type found : 3".
void TdmodRecordLists::RequireTypeUnused(int docTypeID, const QString& verb)
{
    if (const int n = docs_.DocumentCountOfType(docTypeID); n > 0)
        RefuseWith(QStringLiteral("Cannot %1. Number of documents of this type found : %2")
                       .arg(verb)
                       .arg(n));
}

// Changes nothing itself: true tells the caller that the user agreed and no document uses the
// type, so editing may begin. False means the user declined.
bool TdmodRecordLists::EditCustomDocSendTo()
{
    db::Query& d = docs_.qCustomDocs;
    if (!d.isActive() || d.isEmpty())
        RefuseWith(QStringLiteral("There are no custom documents to edit"));
    if (!confirm(QStringLiteral("Edit \"Send To\" for Custom Document Type \"%1\" ?")
                     .arg(d.value(QStringLiteral("Name")).toString().trimmed())))
        return false;
    RequireTypeUnused(d.value(kID).toInt(), QStringLiteral("Edit"));
    return true;
}

bool TdmodRecordLists::DeleteCustomDocType(db::Dataset& types, bool picker)
{
    if (!types.isActive() || types.isEmpty())
        RefuseWith(QStringLiteral("There are no custom documents to delete"));
    // ID and name are read before the removal, because afterwards the current row is no longer
    // this type. The ID is still needed for the counter row.
    const int id = types.value(kID).toInt();
    const QString name = types.value(QStringLiteral("Name")).toString().trimmed();
    // Custom types are numbered from FirstCustom upwards, so a lower ID marks a standard type.
    // This matters because the caller chooses the dataset, which may list both kinds.
    if (id < doctype::FirstCustom)
        RefuseWith(QStringLiteral("Cannot delete any of the standard document types"));
    RequireCustomDocsPermission();
    // The picker flag affects only the wording of the question; the checks and the delete are the
    // same.
    const QString question = picker
                                 ? QStringLiteral("Delete %1 type").arg(name)
                                 : QStringLiteral("Delete Custom Document Type \"%1\" ?").arg(name);
    if (!confirm(question))
        return false;
    RequireTypeUnused(id, QStringLiteral("Delete"));
    // The type and its counter row go together and at once, so that no counter row is left
    // that no type owns, and no type without the number it was set to start from.
    db::Session& s = main2_.dbMainSession();
    db::Transaction tx(s);
    types.remove();
    // A cached removal has to be written now, inside the transaction. Otherwise the counter row
    // would be deleted at once while the type stayed in the table until some later save.
    if (types.cachedUpdates())
        main2_.SaveDataSet(types, true, true);
    s.execute(QStringLiteral("DELETE FROM \"DocSNoCounter\" WHERE \"DocTypeID\" = ?"), {id});
    tx.commit();
    return true;
}
