// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The rules of the small master lists and of custom document types on both engines: job
// numbering and its per-job read-only number, what each delete refuses, to-do defaults, list
// messages for duplicate keys, the rights on comments, and custom types with their numbering.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/report/Layout.h"
#include "records/UdmodDocData.h"
#include "tests/records/RecordListsFixture.h"

// Drives the list module through its query objects, as the windows would, and then reads the
// tables back with plain SQL to see what was really stored. A test declares its own fixture f,
// seeds rows and settings, opens a query with OpenDataSet, changes it, and calls f.store before it
// counts rows. Prompts are scripted: an answer is set before the call that asks, and the question
// is compared afterwards. Refusals are caught by the free function refusal, whose result is empty
// when the call went through. Seeding comes before opening, and storing before counting.
class TestRecordLists : public QObject {
    Q_OBJECT

private slots:
    // An empty entry in numbers means the program leaves JobNo blank for that job; the test then
    // types its own number.
    void jobNumbering_data()
    {
        QTest::addColumn<QString>("enabled"); // empty: the setting is missing
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("numbers");
        // With no setting stored at all, numbering is on, the prefix is JB and there is no suffix.
        // Two expected numbers show that the counter moves on: JB1000, then JB1001.
        QTest::newRow("defaults") << QString() << QString() << QString()
                                  << QStringList{"JB1000", "JB1001"};
        QTest::newRow("own prefix and suffix") << "TRUE"
                                               << "J-"
                                               << "/26" << QStringList{"J-1000/26", "J-1001/26"};
        QTest::newRow("numbering off")
            << "FALSE" << QString() << QString() << QStringList{QString(), QString()};
        // Anything but TRUE exactly leaves the number to the user.
        QTest::newRow("lower case true")
            << "true" << QString() << QString() << QStringList{QString(), QString()};
    }
    void jobNumbering()
    {
        QFETCH(QString, enabled);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(QStringList, numbers);
        ZOLVO_LISTS_FIXTURE(f);
        TdmodMain2& m = *f.company.module;
        // A setting is written only when the row gives one, so the defaults row tests a missing
        // setting and not a blank one.
        if (!enabled.isEmpty())
            m.WriteSetting(QStringLiteral("JobNoEnabled"), enabled);
        if (!prefix.isEmpty())
            m.WriteSetting(QStringLiteral("JobNoPrefix"), prefix);
        if (!suffix.isEmpty())
            m.WriteSetting(QStringLiteral("JobNoSuffix"), suffix);
        db::Query& jobs = f.lists->qJobs;
        m.OpenDataSet(jobs);
        QStringList got;
        // The expected numbers also drive the loop: an empty entry tells it to expect an editable
        // number and to type one. With numbering off the two jobs become FREE-0 and FREE-1.
        for (int i = 0; i < numbers.size(); ++i) {
            jobs.append();
            QCOMPARE(jobs.value(QStringLiteral("Completed")).toBool(), false);
            QCOMPARE(jobs.value(QStringLiteral("ContractDate")).toDate(), QDate::currentDate());
            // A number the counter gave is the program's; a free one is the user's.
            QCOMPARE(f.lists->JobNoReadOnly(), !numbers[i].isEmpty());
            if (numbers[i].isEmpty())
                jobs.setValue(QStringLiteral("JobNo"), QStringLiteral("FREE-%1").arg(i));
            // Read before the store, so this is the number the new row holds while still being
            // edited. Trimming keeps padding out of the comparison.
            got << jobs.value(QStringLiteral("JobNo")).toString().trimmed();
            f.store(jobs);
        }
        // The blanks are replaced only now because the loop above needed them to tell free numbers
        // from counted ones. For the numbering off row the expected list turns from two blanks
        // into FREE-0 and FREE-1.
        for (int i = 0; i < numbers.size(); ++i)
            if (numbers[i].isEmpty())
                numbers[i] = QStringLiteral("FREE-%1").arg(i);
        QCOMPARE(got, numbers);
        // Counted in the database, so this also proves that both jobs were saved and carry the
        // owner's name.
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM \"Job\" WHERE \"CreatedBy\" = ?"),
                          {testsupport::kOwnerName})
                     .toInt(),
                 numbers.size());
    }

    // Turning numbering off for one new job leaves the numbered jobs read-only and the new one
    // free, whichever job is current.
    void jobNumberReadOnlyIsPerJob()
    {
        ZOLVO_LISTS_FIXTURE(f);
        TdmodMain2& m = *f.company.module;
        // Inserted by SQL before the query opens, so this job's number did not come from the
        // counter. It has to stay editable later, even with numbering on.
        f.sql(QStringLiteral("INSERT INTO \"Job\" (\"ID\", \"JobNo\", \"Name\") "
                             "VALUES ('OLD', 'A-OLD', 'Typed earlier')"));
        db::Query& jobs = f.lists->qJobs;
        m.OpenDataSet(jobs);
        jobs.append();
        const QString numbered = jobs.value(QStringLiteral("ID")).toString();
        f.store(jobs);
        // Changed while the query is open and between two appends, so the second job is created
        // without a number although the first one got one.
        m.WriteSetting(QStringLiteral("JobNoEnabled"), QStringLiteral("FALSE"));
        jobs.append();
        jobs.setValue(QStringLiteral("JobNo"), QStringLiteral("Z-FREE"));
        const QString free = jobs.value(QStringLiteral("ID")).toString();
        f.store(jobs);
        // Numbering is on again before the checks. If JobNoReadOnly looked at the setting alone,
        // Z-FREE and A-OLD would now come out read-only.
        m.WriteSetting(QStringLiteral("JobNoEnabled"), QStringLiteral("TRUE"));
        // The numbered job is visited first and last. Coming back to it after two free jobs shows
        // that the answer follows the current row in both directions and isn't kept from an
        // earlier one.
        for (const auto& [id, readOnly] :
             {std::pair{numbered, true}, std::pair{free, false}, std::pair{QString("OLD"), false},
              std::pair{numbered, true}}) {
            // JobNoReadOnly takes no job, so the row has to be made current first.
            QVERIFY(jobs.locate({QStringLiteral("ID")}, {id}));
            QCOMPARE(f.lists->JobNoReadOnly(), readOnly);
        }
    }

    // The job sheet type gets a default layout once, from the program's job sheet file.
    void jobSheetsGetADefaultLayout()
    {
        ZOLVO_LISTS_FIXTURE(f);
        QTemporaryDir program;
        QVERIFY(program.isValid());
        // Set before the path is asked for, so that the layout file belongs to the temporary
        // program folder and not to a real installation.
        f.company.main->SetApplicationFolder(program.path());
        const QString file = f.company.main->DocumentTemplateFile(11, true);
        // The temporary directory starts empty, so any subfolder in the path has to exist before
        // the layout is saved.
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        report::Layout layout;
        layout.name = QStringLiteral("Job sheet");
        layout.saveToFile(file);

        const QString id = f.lists->PrepareJobSheets();
        // Preparing the sheets also switches the document module to type 11, a side effect that
        // callers see.
        QCOMPARE(f.docs->CurrentDocument.DocTypeID, 11);
        QCOMPARE(id.size(), 12);
        // A second call must return the template made by the first. The single row checked below
        // shows that no copy was added.
        QCOMPARE(f.lists->PrepareJobSheets(), id);
        const db::Result rows = f.session().select(QStringLiteral(
            "SELECT \"ID\", \"TemplateName\" FROM \"DocTemplates\" WHERE \"MainID\" = 11"));
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows.value(0, QStringLiteral("ID")).toString(), id);
        QCOMPARE(rows.value(0, QStringLiteral("TemplateName")).toString(),
                 QStringLiteral("Default Job Sheet"));
        // The new template's ID has to be written back to the type row as well, which ties the
        // template to type 11 as its default.
        QCOMPARE(f.scalar(QStringLiteral(
                              "SELECT \"DefaultTemplateID\" FROM \"DocTypes\" WHERE \"ID\" = 11"))
                     .toString(),
                 id);

        // The template row is still there, so the refusal comes from the missing type row alone.
        // PrepareJobSheets reports the gap and does not recreate the type.
        f.sql(QStringLiteral("DELETE FROM \"DocTypes\" WHERE \"ID\" = 11"));
        QCOMPARE(refusal([&] { f.lists->PrepareJobSheets(); }),
                 QStringLiteral("Could not find Job Sheets in DocType tables"));
    }

    void deleteChecks_data()
    {
        // The key into the cases map of deleteChecks; it picks the query, the seeded row and the
        // delete method.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("usedBy"); // a statement that makes a row use 'X1' / 7
        // Empty means that the delete must succeed and the row must be gone after the store.
        QTest::addColumn<QString>("refusal");
        // %1 is the column and %2 its value as SQL text. SalesmanID and JobID are given 'X1' with
        // quotes, while AccountID is given a bare 7 because account IDs are numbers.
        const QString doc = QStringLiteral("INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", "
                                           "\"DocNo\", \"%1\") VALUES ('D1', 1, 'IN1000', %2)");
        QTest::newRow("sales person, unused") << "salesperson" << QString() << QString();
        // No document is inserted here, so the refusal can only come from the customer row.
        QTest::newRow("sales person of a customer only")
            << "salesperson"
            << "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", \"SalesmanID\") "
               "VALUES ('C1', 1, 'Cust', 'X1')"
            << "Cannot delete. There are customers/ vendors with this salesperson in use";
        QTest::newRow("sales person of a document")
            << "salesperson" << doc.arg("SalesmanID", "'X1'")
            << "Cannot delete. There are documents with this salesperson in use";
        QTest::newRow("job, unused") << "job" << QString() << QString();
        QTest::newRow("job of a document") << "job" << doc.arg("JobID", "'X1'")
                                           << "Cannot delete. There are documents with this job "
                                              "in use";
        QTest::newRow("account, unused") << "account" << QString() << QString();
        QTest::newRow("account of a document")
            << "account" << doc.arg("AccountID", "7")
            << "Cannot delete. There are documents with this account in use";
        // There is no document D1 behind this receipt; its ACCode of 7 is enough to refuse the
        // delete. The payment case works the same way.
        QTest::newRow("account of a receipt")
            << "account"
            << "INSERT INTO \"Receipt\" (\"MainID\", \"ID\", \"ACCode\") VALUES ('D1', 'R1', 7)"
            << "Cannot delete. There are Invoice Receipts with this account in use";
        QTest::newRow("account of a payment")
            << "account"
            << "INSERT INTO \"Payment\" (\"MainID\", \"ID\", \"ACCode\") VALUES ('D1', 'P1', 7)"
            << "Cannot delete. There are PO Payments with this account in use";
        QTest::newRow("default account of a customer")
            << "account"
            << "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", \"AccountID\") "
               "VALUES ('C1', 1, 'Cust', 7)"
            << "Cannot delete. There are customers/ vendors with this account as their default "
               "account";
        // One case for each default column. The test first sets all four to 1 and then runs this
        // update, so exactly one of them points to account 7 and a check that skipped that column
        // would fail.
        for (const char* column :
             {"DefaultSalesAC", "DefaultPurcAC", "DefaultRcptAc", "DefaultPymtAC"})
            QTest::newRow(qPrintable(QStringLiteral("company's %1").arg(QLatin1String(column))))
                << "account"
                << QStringLiteral("UPDATE \"Company\" SET \"%1\" = 7").arg(QLatin1String(column))
                << "Cannot delete. This account is one of the company's default accounts";
        QTest::newRow("to-do item") << "todo" << QString() << QString();
    }
    // Seeds one row of the chosen list and, where given, something that uses it. It then deletes
    // with No and with Yes, and compares the message, the question and the rows left in the table.
    void deleteChecks()
    {
        QFETCH(QString, list);
        QFETCH(QString, usedBy);
        QFETCH(QString, refusal);
        ZOLVO_LISTS_FIXTURE(f);
        TdmodRecordLists& l = *f.lists;
        // The company's own defaults point elsewhere unless the case says otherwise.
        f.sql(
            QStringLiteral("UPDATE \"Company\" SET \"DefaultSalesAC\" = 1, \"DefaultPurcAC\" = 1, "
                           "\"DefaultRcptAc\" = 1, \"DefaultPymtAC\" = 1"));
        // What differs between the lists. The queries and delete methods belong to the fixture's
        // module, so a Case must not outlive f.
        struct Case {
            db::Query* list;
            QString insert;
            std::function<bool()> remove;
            QString question;
        };
        const std::map<QString, Case> cases = {
            {"salesperson",
             {&l.qSalesPerson, "INSERT INTO \"Salesman\" (\"ID\", \"Name\") VALUES ('X1', 'Sam')",
              [&] { return l.DeleteSalesPerson(); }, "Delete the selected Salesperson record ?"}},
            {"job",
             {&l.qJobs, "INSERT INTO \"Job\" (\"ID\", \"JobNo\") VALUES ('X1', 'JB1')",
              [&] { return l.DeleteJob(); }, "Delete the selected Job record ?"}},
            {"account",
             {&l.qAccounts, "INSERT INTO \"GLAccounts\" (\"ID\", \"Name\") VALUES (7, 'Sales')",
              [&] { return l.DeleteAccount(); }, "Delete the selected Account record ?"}},
            {"todo",
             {&l.qToDoList, "INSERT INTO \"ToDoList\" (\"ID\", \"Priority\") VALUES ('X1', 3)",
              [&] { return l.DeleteToDoItem(); }, "Delete the selected To-Do item ?"}},
        };
        // A list name without a case throws here instead of quietly testing nothing.
        const Case& c = cases.at(list);
        f.sql(c.insert);
        if (!usedBy.isEmpty())
            f.sql(usedBy);
        // Opened after both inserts. The delete methods take no argument and work on the current
        // row, so the list must hold exactly the one seeded row.
        f.company.module->OpenDataSet(*c.list);
        QCOMPARE(c.list->recordCount(), 1);

        // No keeps the row whatever uses it.
        f.company.prompt.answer(ui::Answer::No);
        // A No returns false without a refusal even for a row in use, so the question comes before
        // the checks on use.
        QCOMPARE(c.remove(), false);
        f.company.prompt.answer(ui::Answer::Yes);
        // The local refusal is the expected text and hides the function of that name, hence the
        // leading colons.
        QCOMPARE(::refusal([&] { c.remove(); }), refusal);
        QCOMPARE(f.company.prompt.asked.last(), c.question);
        // The delete is made on the query's cached rows; storing sends it to the database, where
        // the count below looks.
        f.store(*c.list);
        const QString table = c.list->liveTableName();
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt(),
                 refusal.isEmpty() ? 0 : 1);
    }

    // Yesterday's start date keeps the two candidates apart: a default taken from today's date
    // would fail the StartDate and DueDate checks.
    void newToDoItemIsDatedOnTheStartUpDay()
    {
        ZOLVO_LISTS_FIXTURE(f);
        TdmodMain2& m = *f.company.module;
        // The program was started yesterday and is still running.
        m.StartupDate = QDate::currentDate().addDays(-1);
        db::Query& items = f.lists->qToDoList;
        m.OpenDataSet(items);
        items.append();
        items.setValue(QStringLiteral("Description"), QStringLiteral("Call the bank"));
        // Refused as soon as the value is set, not at the post. The refused 6 must not stick
        // either: the stored row below still has the default of 3.
        QCOMPARE(refusal([&] { items.setValue(QStringLiteral("Priority"), 6); }),
                 QStringLiteral("Priority must be from 1 to 5"));
        f.store(items);
        const db::Result r = f.session().select(
            QStringLiteral("SELECT \"UEnteredBy\", \"UForActionBy\", \"StartDate\", \"DueDate\", "
                           "\"Priority\", \"Completed\", \"CreatedBy\" FROM \"ToDoList\""));
        QCOMPARE(r.size(), std::size_t(1));
        // The stored dates are compared as date and time, so they must fall on the very start of
        // the day.
        const QDateTime startDay = m.StartupDate.startOfDay();
        QCOMPARE(r.value(0, QStringLiteral("UEnteredBy")).toString(), m.CurrentUser.UserName);
        QCOMPARE(r.value(0, QStringLiteral("UForActionBy")).toString(), m.CurrentUser.UserName);
        QCOMPARE(r.value(0, QStringLiteral("StartDate")).toDateTime(), startDay);
        QCOMPARE(r.value(0, QStringLiteral("DueDate")).toDateTime(), startDay);
        QCOMPARE(r.value(0, QStringLiteral("Priority")).toInt(), 3);
        QCOMPARE(r.value(0, QStringLiteral("Completed")).toBool(), false);
        QCOMPARE(r.value(0, QStringLiteral("CreatedBy")).toString(), testsupport::kOwnerName);
    }

    void salesPersonNeedsAName()
    {
        ZOLVO_LISTS_FIXTURE(f);
        db::Query& people = f.lists->qSalesPerson;
        f.company.module->OpenDataSet(people);
        people.append();
        // The ID is filled in by the append, before anything is typed.
        QCOMPARE(people.value(QStringLiteral("ID")).toString().size(), 12);
        const QString blank = QStringLiteral("Salesperson name cannot be left blank");
        // Two spaces count as blank, so the check has to look at the trimmed name.
        QCOMPARE(refusal([&] { people.setValue(QStringLiteral("Name"), QStringLiteral("  ")); }),
                 blank);
        // A name never typed is caught before the post.
        QCOMPARE(refusal([&] { people.post(); }), blank);
        // The refused post leaves the new row open for editing, so the user can type the name and
        // save without starting again.
        people.setValue(QStringLiteral("Name"), QStringLiteral("Sam"));
        f.store(people);
        QCOMPARE(f.scalar(QStringLiteral("SELECT \"Name\" FROM \"Salesman\"")).toString().trimmed(),
                 QStringLiteral("Sam"));
    }

    // A duplicate account ID is refused with the accounts' words, whether the engine refuses
    // the post or the save of the cached rows.
    void duplicateAccountID()
    {
        ZOLVO_LISTS_FIXTURE(f);
        f.sql(QStringLiteral("INSERT INTO \"GLAccounts\" (\"ID\", \"Name\") VALUES (7, 'Sales')"));
        db::Query& accounts = f.lists->qAccounts;
        f.company.module->OpenDataSet(accounts);
        accounts.append();
        accounts.setValue(QStringLiteral("Name"), QStringLiteral("Again"));
        // Unlike a salesperson, an account gets no ID from the append; the user has to type one.
        QCOMPARE(refusal([&] { accounts.post(); }),
                 QStringLiteral("Account ID cannot be left blank"));
        accounts.setValue(QStringLiteral("ID"), 7);
        accounts.setValue(QStringLiteral("Name"), QStringLiteral("Again"));
        // The whole store runs inside WithListMessages, so an error from either step is turned
        // into the list's words. The query passed in tells it which list's message to use.
        const QString message = refusal(
            [&] { TdmodRecordLists::WithListMessages(accounts, [&] { f.store(accounts); }); });
        QCOMPARE(message, QStringLiteral("Cannot Save. This Account ID already exists. Edit the "
                                         "AccountID or click Cancel"));
    }

    void deletingACommentNeedsFullOnTheDocumentsOwnType_data()
    {
        QTest::addColumn<int>("docType");
        QTest::addColumn<QString>("refusal");
        // Invoices are at Full and quotations one level below.
        QTest::newRow("invoice") << 1 << QString();
        // The refusal names the document type by its own word, Quote, and not by the name of the
        // right.
        QTest::newRow("quotation")
            << 5 << "You need full permissions to Quote documents to delete comments";
    }
    // The comment is shared, so the type of the document it is deleted from decides which right
    // counts. The two rights are set to opposite results, 50 for full and 40 for too little, so
    // looking at the wrong one fails both rows.
    void deletingACommentNeedsFullOnTheDocumentsOwnType()
    {
        QFETCH(int, docType);
        QFETCH(QString, refusal);
        ZOLVO_LISTS_FIXTURE(f);
        f.setPermission("PidInvoices", 50);
        f.setPermission("PidQuotations", 40);
        f.sql(QStringLiteral("INSERT INTO \"MessageBank\" (\"ID\", \"Name\", \"MessageText\") "
                             "VALUES ('M1', 'Thanks', 'Thank you')"));
        db::Query& comments = f.lists->qComments;
        f.company.module->OpenDataSet(comments);
        // Only the allowed case gets an answer, because the refusal is expected before the
        // question is asked.
        if (refusal.isEmpty())
            f.company.prompt.answer(ui::Answer::Yes);
        QCOMPARE(::refusal([&] { f.lists->DeleteComment(docType); }), refusal);
        // For the refused case there is nothing to save, and the count must still be 1.
        f.store(comments);
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM \"MessageBank\"")).toInt(),
                 refusal.isEmpty() ? 0 : 1);
    }

    // Follows two custom types through their life: stored, used by a document, refused while in
    // use, then deleted. The steps build on each other, since the in-use checks need the document
    // made here and the final delete needs it removed.
    void customDocumentTypes()
    {
        ZOLVO_LISTS_FIXTURE(f);
        TdmodRecordLists& l = *f.lists;
        TCustomDocType first; // "CD", 1000, no suffix
        first.Code = QStringLiteral("CD");
        first.Name = QStringLiteral("Custom Document");
        first.Prefix = QStringLiteral("CD");
        // A copy, so both types share the code and prefix CD. Storing must accept that, as only
        // the name and the recipient type differ.
        TCustomDocType second = first;
        second.Name = QStringLiteral("Work Order");
        second.RecipType = 1;
        // Custom types are numbered from 100 up, which is why the counts further down look for IDs
        // of 100 and more.
        QCOMPARE(l.StoreCustomDocType(first), 100);
        QCOMPARE(l.StoreCustomDocType(second), 101);
        // Of these columns the test chose only RecipType itself; the other values are what a
        // custom type gets when the caller leaves them alone.
        const db::Result row = f.session().select(QStringLiteral(
            "SELECT \"IsCustom\", \"LinkedToInvt\", \"AutoSNo\", \"IsMemo\", \"RecipType\", "
            "\"LayoutType\" FROM \"DocTypes\" WHERE \"ID\" = 101"));
        QCOMPARE(row.value(0, QStringLiteral("IsCustom")).toBool(), true);
        QCOMPARE(row.value(0, QStringLiteral("LinkedToInvt")).toBool(), true);
        QCOMPARE(row.value(0, QStringLiteral("AutoSNo")).toBool(), true);
        QCOMPARE(row.value(0, QStringLiteral("IsMemo")).toInt(), 0);
        QCOMPARE(row.value(0, QStringLiteral("RecipType")).toInt(), 1);
        QCOMPARE(row.value(0, QStringLiteral("LayoutType")).toInt(), 0);

        // The first document of the type takes the start number.
        f.docs->NewDocument(100);
        // Prefix CD, start number 1000 and an empty suffix give CD1000.
        QCOMPARE(f.docs->tDocMain.value(QStringLiteral("DocNo")).toString().trimmed(),
                 QStringLiteral("CD1000"));
        // Kept so that this document can be removed by SQL later. The test does not store it
        // itself, yet the refusals below already count it as 1.
        const QString docID = f.docs->tDocMain.value(QStringLiteral("ID")).toString();
        f.docs->tDocMain.close();

        db::Query& types = f.docs->qCustomDocs;
        f.company.module->OpenDataSet(types);
        QCOMPARE(types.recordCount(), 2);
        // Editing and deleting both work on the current row, so the type that has a document is
        // selected first.
        QVERIFY(types.locate({QStringLiteral("ID")}, {100}));
        const QString inUse = QStringLiteral("Cannot Delete. Number of documents of this type "
                                             "found : 1");
        f.company.prompt.answer(ui::Answer::Yes);
        QCOMPARE(refusal([&] { l.EditCustomDocSendTo(); }),
                 QStringLiteral("Cannot Edit. Number of documents of this type found : 1"));
        // With No the same type in use gives false and no refusal, so here too the question comes
        // before the count of documents.
        f.company.prompt.answer(ui::Answer::No);
        QCOMPARE(l.EditCustomDocSendTo(), false);
        f.company.prompt.answer(ui::Answer::Yes);
        // The second argument is true when the call comes from the picker. It changes the wording
        // of the question: this one names the type, the picker's does not.
        QCOMPARE(refusal([&] { l.DeleteCustomDocType(types, false); }), inUse);
        QCOMPARE(f.company.prompt.asked.last(),
                 QStringLiteral("Delete Custom Document Type \"Custom Document\" ?"));

        // The picker asks the same right as the other windows, and the same in-use test.
        f.setPermission("PidCustomDocs", 40);
        // No new answer is set for this call, because the right is tested before the question.
        QCOMPARE(refusal([&] { l.DeleteCustomDocType(types, true); }),
                 QStringLiteral("You must have full permissions to Custom Documents to access "
                                "this feature"));
        f.setPermission("PidCustomDocs", 50);
        f.company.prompt.answer(ui::Answer::Yes);
        QCOMPARE(refusal([&] { l.DeleteCustomDocType(types, true); }), inUse);

        // Without its document the type goes, with its counter row.
        f.sql(QStringLiteral("DELETE FROM \"DocMain\" WHERE \"ID\" = ?"), {docID});
        f.company.prompt.answer(ui::Answer::Yes);
        // The same type that was refused above can be edited once its document is gone, so the
        // documents are counted afresh on each call.
        QCOMPARE(l.EditCustomDocSendTo(), true);
        f.company.prompt.answer(ui::Answer::Yes);
        QCOMPARE(l.DeleteCustomDocType(types, true), true);
        QCOMPARE(f.company.prompt.asked.last(), QStringLiteral("Delete Custom Document type"));
        f.store(types);
        // The one left is Work Order with ID 101; deleting its neighbour must not touch it.
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM \"DocTypes\" WHERE \"ID\" >= 100"))
                     .toInt(),
                 1);
        // If the counter row stayed behind, a later type given the ID 100 would meet an old count.
        QCOMPARE(
            f.scalar(QStringLiteral("SELECT count(*) FROM \"DocSNoCounter\" WHERE \"DocTypeID\" = "
                                    "100"))
                .toInt(),
            0);
        // A standard type is never deleted.
        db::Query& all = f.docs->qDocTypes;
        // This query lists the standard types too, which lets the test put one of them, type 1, in
        // front of the delete method.
        f.company.module->OpenDataSet(all);
        QVERIFY(all.locate({QStringLiteral("ID")}, {1}));
        // The full right set above still applies, so the refusal is about the type itself and not
        // the user's rights.
        QCOMPARE(refusal([&] { l.DeleteCustomDocType(all, true); }),
                 QStringLiteral("Cannot delete any of the standard document types"));
    }

    void customTypeNeedsANameAndTheRight()
    {
        ZOLVO_LISTS_FIXTURE(f);
        TCustomDocType t;
        // Spaces alone do not make a name. The right has not been lowered yet, so the missing name
        // is the only reason to refuse.
        t.Name = QStringLiteral("   ");
        QCOMPARE(refusal([&] { f.lists->StoreCustomDocType(t); }),
                 QStringLiteral("The document type needs a name"));
        // Now the name is good and only the right is too low, so each refusal has a single cause.
        f.setPermission("PidCustomDocs", 40);
        t.Name = QStringLiteral("Named");
        // The start of the message is enough here; its full text is compared in
        // customDocumentTypes.
        QVERIFY(refusal([&] { f.lists->StoreCustomDocType(t); }).startsWith("You must have full"));
        // Neither refused call may leave a type behind, so the checks have to come before the
        // insert.
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM \"DocTypes\" WHERE \"ID\" >= 100"))
                     .toInt(),
                 0);
    }
};

// Supplies main and runs the private slots, calling a slot once for each row of its _data partner.
// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestRecordLists)
#include "tst_recordlists.moc"
