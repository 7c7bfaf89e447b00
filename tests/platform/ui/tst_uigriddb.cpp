// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The grid over a table of a real database: edits reach the table, and a key the database
// refuses is reported while the new row stays for another try.
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include "platform/db/Datasets.h"
#include "platform/ui/DataGrid.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestDatabase.h"

namespace {

// Runs a ui::DataGrid against a real database through ui::DataSource, checking that filters,
// gradual reading and edits keep grid, dataset and database in step. Each test loads this schema,
// on whose rows A1 and A2 the row numbers and counts below rest, then links the dataset to the
// source and the source to the grid. Text typed through typeInto is written to the database only
// once the grid moves on to another row.
const char* const kSchema = R"(
CREATE TABLE "Items" (
  "Code" VARCHAR(6),
  "Name" VARCHAR(20),
  PRIMARY KEY ("Code")
);
INSERT INTO "Items" ("Code", "Name") VALUES ('A1', 'One');
INSERT INTO "Items" ("Code", "Name") VALUES ('A2', 'Two');
)";

void typeInto(ui::DataGrid& grid, int row, int column, const QString& text)
{
    const QModelIndex idx = grid.model()->index(row, column);
    grid.setCurrentIndex(idx);
    grid.edit(idx);
    // The editor of an earlier cell may still await its deferred deletion; deleting it now leaves
    // findChild only the new line edit to find.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* line = grid.findChild<QLineEdit*>();
    QVERIFY(line);
    // The editor is left open: the text is committed when the caller next moves the current cell.
    line->setText(text);
}

} // namespace

class TestUiGridDb : public QObject {
    Q_OBJECT

private slots:
    // A filter that takes away the current row and others: the grid, moving to another row while
    // it hears of the first, shows what its model holds.
    void gridShowsTheRowsOfANewFilter()
    {
        ZOLVO_TEST_DATABASE(database);
        auto session = database.openSession();
        session->runSchemaScript(QString::fromLatin1(kSchema));
        session->execute("INSERT INTO \"Items\" VALUES ('B1', 'One')");
        db::Table table(*session);
        table.setTableName("Items");
        table.open();
        ui::DataSource source;
        source.setDataset(&table);
        ui::DataGrid grid;
        grid.setDataSource(&source);
        grid.show();
        QCOMPARE(grid.model()->rowCount(), 3);
        for (const QString& name :
             {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("One")}) {
            table.onFilterRecord = [name](db::Dataset& d) { return d.value("Name") == name; };
            // Switching off first brings back all rows, so each pass filters afresh and can take
            // away the row that the previous pass left current.
            table.setFiltered(false);
            table.setFiltered(true);
            const int expected = name == QStringLiteral("One") ? 2 : 1;
            QCOMPARE(table.recordCount(), expected);
            QCOMPARE(grid.model()->rowCount(), expected);
            QCOMPARE(grid.verticalHeader()->count(), expected);
        }
    }

    void longListShowsItsFirstRowsAtOnce()
    {
        ZOLVO_TEST_DATABASE(database);
        auto session = database.openSession();
        session->runSchemaScript(QString::fromLatin1(kSchema));
        {
            db::Transaction tx(*session);
            // Padding to four digits makes text order follow number order; without it M10 would
            // sort before M2.
            for (int i = 0; i < 3000; ++i)
                session->execute("INSERT INTO \"Items\" VALUES (?, 'Many')",
                                 {QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0'))});
            tx.commit();
        }
        db::Query list(*session);
        list.setSql(
            "SELECT \"Code\", upper(\"Name\") AS \"Shown\" FROM \"Items\" ORDER BY \"Code\"");
        list.open();
        ui::DataSource source;
        source.setDataset(&list);
        ui::DataGrid grid;
        grid.setDataSource(&source);
        grid.resize(400, 300);
        grid.show();
        const int shown = grid.model()->rowCount();
        // Two schema rows and 3000 inserted ones make 3002; the grid must start with some of them
        // but not the whole list.
        QVERIFY2(shown > 0 && shown < 3002, qPrintable(QString::number(shown)));
        QVERIFY(!list.allRowsRead());

        // Scrolling to the end reads on; so does the event loop while nothing else happens.
        grid.scrollToBottom();
        QCoreApplication::processEvents();
        QVERIFY(grid.model()->rowCount() > shown);
        QTRY_VERIFY(list.allRowsRead());
        QCOMPARE(grid.model()->rowCount(), 3002);
        // A1 and A2 sort before the M codes, so index 3001 holds M2999.
        QCOMPARE(grid.model()->index(3001, 0).data().toString(), QStringLiteral("M2999"));
    }

    void editsReachTheTableAndKeyViolationsKeepTheRow()
    {
        ZOLVO_TEST_DATABASE(database);
        auto session = database.openSession();
        session->runSchemaScript(QString::fromLatin1(kSchema));
        db::Table table(*session);
        table.setTableName("Items");
        table.open();
        testsupport::ScriptedPrompt prompt;
        ui::DataSource source;
        source.setPrompt(&prompt);
        source.setDataset(&table);
        ui::DataGrid grid;
        grid.setDataSource(&source);
        grid.setColumnFields({"Code", "Name"});
        grid.show();

        typeInto(grid, 1, 1, "Second");
        // Leaving row 1 posts the edit; the query then asks the database itself, not the table's
        // own record.
        grid.setCurrentIndex(grid.model()->index(0, 0));
        QCOMPARE(
            session->selectValue("SELECT \"Name\" FROM \"Items\" WHERE \"Code\" = 'A2'").toString(),
            QStringLiteral("Second"));

        table.last();
        // Key_Down on the last row starts a new record, which takes row 2 after A1 and A2.
        QTest::keyClick(&grid, Qt::Key_Down);
        typeInto(grid, 2, 0, "A1");
        typeInto(grid, 2, 1, "Duplicate");
        // A1 is taken, so the post fails and the grid must return to row 2 with the record still
        // in Insert and its typed name intact.
        grid.setCurrentIndex(grid.model()->index(0, 0));
        QCOMPARE(prompt.errors.size(), 1);
        QCOMPARE(table.state(), db::DatasetState::Insert);
        QCOMPARE(grid.currentIndex().row(), 2);
        QCOMPARE(table.value("Name").toString(), QStringLiteral("Duplicate"));

        // Only the key is retyped; the name is still in the pending record, and the error count
        // staying at 1 shows that this post raised no new error.
        typeInto(grid, 2, 0, "A3");
        grid.setCurrentIndex(grid.model()->index(0, 0));
        QCOMPARE(prompt.errors.size(), 1);
        QCOMPARE(table.state(), db::DatasetState::Browse);
        QCOMPARE(session->selectValue("SELECT COUNT(*) FROM \"Items\"").toInt(), 3);
        QCOMPARE(grid.model()->rowCount(), 3);
    }
};

QTEST_MAIN(TestUiGridDb)
#include "tst_uigriddb.moc"
