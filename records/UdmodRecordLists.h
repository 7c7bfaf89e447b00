// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The rules of the small master lists beside the central data module: sales persons, jobs with
// their numbering and job sheet layouts, accounts, canned comments, the to-do list, and the
// custom document types. The windows over them only gather input and call these.
#pragma once

#include <vector>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include "company/UDBUtilities.h"
#include "platform/db/Datasets.h"

class TdmodMain2;
class TdmodDocData;
class TDocOperations;

// What "Create A New Document Type" hands back.
struct TCustomDocType {
    QString Code;
    QString Name;
    qint16 RecipType = 0; // 0 customers, 1 vendors
    QString Prefix;
    int Counter = 1000; // number of the first document
    QString Subfix;
};

class TdmodRecordLists : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(TdmodRecordLists)

    TdmodMain2& main2_;
    TdmodDocData& docs_;
    TDocOperations& ops_;
    std::vector<QPointer<db::Dataset>> owned_;

public:
    TdmodRecordLists(TdmodMain2& main2, TdmodDocData& docs, TDocOperations& ops,
                     QObject* parent = nullptr);
    ~TdmodRecordLists() override;

    TdmodMain2& main2() const { return main2_; }
    TdmodDocData& docs() const { return docs_; }
    TDocOperations& operations() const { return ops_; }

    // --- dataset handlers ----------------------------------------------------------------------
    void qSalesPersonNewRecord(db::Dataset& d);
    void qSalesPersonNameValidate(db::Field& f);
    void qSalesPersonBeforePost(db::Dataset& d);
    void qJobsNewRecord(db::Dataset& d);
    void qJobsBeforePost(db::Dataset& d);
    void qAccountsBeforePost(db::Dataset& d);
    void qCommentsNewRecord(db::Dataset& d);
    void qToDoListNewRecord(db::Dataset& d);
    void qToDoListBeforePost(db::Dataset& d);

    // The message of a failed save of one of the lists: the list's own words for a duplicate
    // key, the program's for the others.
    static QString PostErrorMessage(const db::Dataset& d, int errorNumber);
    // Runs a save of the list; an engine error comes back with the list's own message.
    static void WithListMessages(db::Dataset& d, const std::function<void()>& save);

    // --- deletes: each asks, checks what uses the row, and deletes it (false on No) ----------
    bool DeleteSalesPerson();
    bool DeleteJob();
    bool DeleteAccount();
    // Comments are part of the documents of a type: deleting one needs Full on that type.
    bool DeleteComment(int docTypeID);
    bool DeleteToDoItem();

    // --- jobs ------------------------------------------------------------------------------------
    // Whether the current job's number is the program's (drawn from the counter) and so cannot
    // be typed over. Decided per job.
    bool JobNoReadOnly() const;
    // Makes the job sheet the current type, lists its layouts (adding "Default Job Sheet" when
    // there are none) and gives the default layout's ID (empty when none is set).
    QString PrepareJobSheets();

    // --- custom document types ---------------------------------------------------------------
    // The level needed to manage them is Full; below it this throws the program's message.
    void RequireCustomDocsPermission();
    // Stores a new type and its counter row in one transaction; gives the new type's ID.
    int StoreCustomDocType(const TCustomDocType& type);
    // Throws "Cannot <verb>. Number of documents of this type found : n" while any exists.
    void RequireTypeUnused(int docTypeID, const QString& verb);
    // "Send To" of the current row of qCustomDocs may become editable (true) after the question.
    bool EditCustomDocSendTo();
    // Deletes the current row of `types` (qCustomDocs or the picker's list) with its counter
    // row, after the question, the right and the in-use test; false on No.
    bool DeleteCustomDocType(db::Dataset& types, bool picker);

    db::Query& qSalesPerson;
    db::Query& qJobs;
    db::Query& qAccounts;
    db::Query& qComments;
    db::Query& qToDoList;
    db::Query& qJobSheetLayouts;
    db::Query& qUserNames;

private:
    template <class T> T& make(const QString& name);
    void bindHandlers();
    bool isUsed(const QString& table, const QString& column, const QVariant& value);
    bool confirm(const QString& question);
    // Deletes the current row and stores the deletion when the list keeps its changes cached.
    void deleteCurrent(db::Dataset& d);
    QSet<QString> numberedJobs_;
};

// Refuses with the user's message.
[[noreturn]] void RefuseWith(const QString& message);
