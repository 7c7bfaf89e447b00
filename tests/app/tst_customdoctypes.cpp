// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/UCustomDocTypes.h"
#include "app/UdmodMain2.h"
#include "platform/core/Error.h"
#include "platform/db/Session.h"
#include "records/UdmodDocData.h"
#include "tests/support/CompanyFixture.h"

namespace {

// Takes the first value of the result as a number. A null or non-numeric value would also read as
// 0, so the queries given here are COUNT(*), which gives a number even when no row matches.
int count(testsupport::CompanyFixture& c, const QString& sql)
{
    return c.module->dbMainSession().selectValue(sql).toInt();
}

// The prefix, start number and suffix make up the document number: a start of 500 gives
// "WO-500/A". Only the start differs between calls, so the types made in a test share their code
// and name.
TNewDocType workOrder(int start)
{
    return {QStringLiteral("WO"), QStringLiteral("Work Order"), 0, QStringLiteral("WO-"), start,
            QStringLiteral("/A")};
}

} // namespace

class TestCustomDocTypes : public QObject {
    Q_OBJECT

private slots:
    // The first custom type is 100, the next 101; the start number is the first document's.
    void newTypesAreNumberedFromTheirStart()
    {
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        c.seedDocumentTypes();
        QCOMPARE(CreateCustomDocType(*c.module, workOrder(500)), 100);
        // The same code and name a second time are accepted; the two types are told apart by their
        // ID.
        QCOMPARE(CreateCustomDocType(*c.module, workOrder(1)), 101);
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM \"DocTypes\" WHERE \"IsCustom\" "
                                         "AND \"ID\" IN (100, 101)")),
                 2);
        TdmodDocData docs(*c.module, c.prompt, c.services);
        // The first document takes the start number itself, not the one after it.
        docs.NewDocument(100);
        QCOMPARE(docs.CurrentDocument.DocNo, QStringLiteral("WO-500/A"));
        // Each type counts for itself: the document of type 100 has not moved type 101, which
        // still begins at its own start. This is the bare number, without prefix and suffix.
        QCOMPARE(docs.NextDocumentNumber(101), 1);
    }

    // The type and its numbering are stored together: when the numbering row cannot be written
    // neither the type nor its drawn number is kept.
    void aFailedCreationStoresNothing()
    {
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        c.seedDocumentTypes();
        // Without its table the numbering row cannot be written, which makes the creation fail
        // partway.
        c.module->dbMainSession().execute(QStringLiteral("DROP TABLE \"DocSNoCounter\""));
        QVERIFY_THROWS_EXCEPTION(std::exception, CreateCustomDocType(*c.module, workOrder(500)));
        // Expecting 0 also relies on the seeded standard types having IDs below 100.
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM \"DocTypes\" WHERE \"ID\" >= 100")),
                 0);
        // The row for drawn numbers must be absent too: had it been kept, a later creation would
        // skip the number that the failed one drew.
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM \"Counter\" WHERE \"CounterName\" "
                                         "= 'CustDocID'")),
                 0);
    }

    // The seeded types are not custom ones, so they must not count as a choice. The error has to
    // come before any dialog opens, as nothing here would close one.
    void selectingWithoutCustomTypesIsRefused()
    {
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        c.seedDocumentTypes();
        try {
            SelectCustomDocType(*c.module, nullptr);
            QFAIL("no error");
        } catch (const core::Error& e) {
            QCOMPARE(e.message(), QStringLiteral("You do not have any custom document types. You "
                                                 "must create a custom document first ?"));
        }
    }

    // Every custom type is offered, also those numbered above 10000; the chosen one's name goes
    // to the report criteria.
    void everyCustomTypeIsOffered()
    {
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        c.seedDocumentTypes();
        CreateCustomDocType(*c.module, workOrder(500));
        // Inserted directly, because CreateCustomDocType draws its own numbers from 100 up and
        // would not reach 10001 here.
        c.module->dbMainSession().execute(
            QStringLiteral("INSERT INTO \"DocTypes\" (\"ID\", \"IsCustom\", \"Name\") VALUES "
                           "(10001, TRUE, 'Yard Ticket')"));
        QStringList offered;
        // Queued before the call, which returns only when its modal dialog closes; the dialog's
        // event loop runs this. The titles are collected here and compared after the call.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TdlgGetDocID*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Select Custome Document Type"));
            for (int i = 0; i < dialog->lstTypes()->count(); ++i)
                offered << dialog->lstTypes()->item(i)->text();
            // Index 1 is the second row, "Yard Ticket", so the call below must return 10001 and
            // not the first type's 100.
            dialog->SetCurrentIndex(1);
            dialog->btnOK->click();
        });
        QCOMPARE(SelectCustomDocType(*c.module, nullptr), 10001);
        QCOMPARE(offered, (QStringList{"Work Order", "Yard Ticket"}));
        QCOMPARE(c.module->ReportCriteria.ExtractionText, QStringLiteral("Yard Ticket"));

        // Cancel gives -1, which cannot be mistaken for a custom type, as their numbers start at
        // 100.
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<TdlgGetDocID*>(QApplication::activeModalWidget()))
                dialog->btnCancel->click();
        });
        QCOMPARE(SelectCustomDocType(*c.module, nullptr), -1);
    }
};

QTEST_MAIN(TestCustomDocTypes)
#include "tst_customdoctypes.moc"
