// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The data-aware grid over a memory table: rows and cursor, in-place editing, keyboard append,
// column layouts and held-back notifications.
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/settings/IniFile.h"
#include "platform/ui/DataGrid.h"
#include "tests/platform/ui/UiFixture.h"

using db::DatasetState;

namespace {

// Opens the in-place editor of a cell and types a whole new text into it.
void typeInto(ui::DataGrid& grid, int row, int column, const QString& text) {
    const QModelIndex idx = grid.model()->index(row, column);
    // Leaving the previous cell is what hands over the text typed there, so two calls in a row
    // also test the step between cells.
    grid.setCurrentIndex(idx);
    grid.edit(idx);
    // An editor closed by the move is only deleted later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // findChild returns the first match, so an old editor still waiting for deletion could be
    // picked instead of the new one.
    auto* line = grid.findChild<QLineEdit*>();
    // A failing QVERIFY returns from this helper alone. The test is marked failed, but its caller
    // goes on.
    QVERIFY(line);
    line->setText(text);
}

// Lists the column fields in grid order and marks a hidden one with a minus, so that order and
// visibility fit one comparison.
QStringList shownFields(const ui::DataGrid& grid) {
    QStringList out;
    for (std::size_t i = 0; i < grid.columns().size(); ++i)
        out << grid.columns()[i].fieldName + (grid.isColumnHidden(static_cast<int>(i)) ? "-" : "");
    return out;
}

} // namespace

// Drives the grid over the three-row fixture table and compares both sides after each step: what
// the grid's model shows and what state and row the dataset is in. Reported errors are read from
// the scripted prompt.
class TestDataGrid : public QObject {
    Q_OBJECT

private slots:
    void showsRowsAndFollowsCursorBothWays() {
        uitest::Items items;
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.setColumnFields({"Code", "Name", "Price"});
        grid.show();
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.model()->index(1, 1).data().toString(), QStringLiteral("Item 2"));
        QCOMPARE(grid.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Price"));
        QCOMPARE(grid.currentIndex().row(), 0);

        QSignalSpy moved(&grid, &ui::DataGrid::rowChanged);
        // Record numbers start at 1 while grid rows and currentRow start at 0, so record 3 is row
        // 2.
        items.table.setRecNo(3);
        QCOMPARE(grid.currentIndex().row(), 2);
        QCOMPARE(moved.count(), 1);

        grid.setCurrentIndex(grid.model()->index(1, 0));
        QCOMPARE(items.table.currentRow(), 1);
        QCOMPARE(items.table.value("Code").toString(), QStringLiteral("A2"));
        // One more signal for this move: the dataset's answer to the grid's own change of row must
        // not be counted as a second one.
        QCOMPARE(moved.count(), 2);
        QCOMPARE(grid.selectionModel()->selectedRows().value(0).row(), 1);
    }

    void editedCellPostsWhenRowIsLeft() {
        uitest::Items items;
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.setColumnFields({"Code", "Name", "Price"});
        grid.show();
        typeInto(grid, 0, 1, "Renamed");
        // The text carries the currency symbol and a thousands separator, which must be understood
        // on the way in and shown again on the way out.
        typeInto(grid, 0, 2, "$1,250.50");
        // Moving to another row closes the editor, writes the price and posts the record, in that
        // order. The Browse state below shows that the post happened.
        grid.setCurrentIndex(grid.model()->index(1, 1));
        QCOMPARE(items.table.state(), DatasetState::Browse);
        QCOMPARE(items.table.currentRow(), 1);
        items.table.first();
        QCOMPARE(items.table.value("Name").toString(), QStringLiteral("Renamed"));
        QCOMPARE(items.table.fieldByName("Price").asCurrency(), db::Currency::fromString("1250.5"));
        QCOMPARE(grid.model()->index(0, 2).data().toString(), QStringLiteral("$1,250.50"));
        QVERIFY(items.prompt.errors.isEmpty());
    }

    // Covers refusals at two stages. A value refused by the field is dropped and the old name
    // stays. When the post is refused, the field already holds the new text, so the record keeps
    // "Fine" for the user to correct.
    void refusedValueShownWithoutLosingTheRow_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("nameAfter");
        QTest::newRow("refused by the field") << 1 << "bad"
                                              << "No bad names"
                                              << "Item 1";
        QTest::newRow("not a number") << 2 << "12x"
                                      << "'12x' is not a valid value for field 'Qty'"
                                      << "Item 1";
        QTest::newRow("refused at post") << 1 << "Fine"
                                         << "Name taken"
                                         << "Fine";
    }
    void refusedValueShownWithoutLosingTheRow() {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(QString, nameAfter);
        uitest::Items items;
        // Throwing from these hooks is how a field or a record is refused. The grid has to catch
        // the error and report it through the prompt.
        items.table.fieldByName("Name").onValidate = [](db::Field& f) {
            if (f.asString() == "bad")
                throw db::EngineError(db::err::InvalidValue, "No bad names");
        };
        items.table.beforePost = [](db::Dataset& d) {
            if (d.value("Name").toString() == "Fine")
                throw db::EngineError(db::err::KeyViolation, "Name taken");
        };
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.setColumnFields({"Code", "Name", "Qty"});
        grid.show();
        typeInto(grid, 0, column, text);
        // The move to row 2 triggers the write and the post. When either fails, the grid has to
        // return to row 0, or it would show one row while the dataset is still editing another.
        grid.setCurrentIndex(grid.model()->index(2, 1));
        // Comparing the whole list also shows that the refusal is reported once.
        QCOMPARE(items.prompt.errors, QStringList{error});
        QCOMPARE(grid.currentIndex().row(), 0);
        QCOMPARE(items.table.currentRow(), 0);
        QCOMPARE(items.table.value("Name").toString(), nameAfter);
        QCOMPARE(items.table.recordCount(), 3);
    }

    // Down on the last row appends a record, and leaving that record untouched cancels it again,
    // so walking past the end leaves no blank rows behind.
    void keyboardAppendAndUntouchedRowCancelled() {
        uitest::Items items;
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.setColumnFields({"Code", "Name"});
        grid.show();
        items.table.last();
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(items.table.state(), DatasetState::Insert);
        QCOMPARE(grid.model()->rowCount(), 4);
        QCOMPARE(grid.currentIndex().row(), 3);
        QTest::keyClick(&grid, Qt::Key_Down); // still on the untouched row: no second one
        QCOMPARE(grid.model()->rowCount(), 4);

        QTest::keyClick(&grid, Qt::Key_Up);
        QCOMPARE(items.table.state(), DatasetState::Browse);
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(items.table.recordCount(), 3);
        // With the blank row gone, the cursor has to land on the last real one, index 2.
        QCOMPARE(grid.currentIndex().row(), 2);
        QCOMPARE(items.table.currentRow(), 2);

        // Insert adds a row above the current one; typed into, it is posted on leaving.
        QTest::keyClick(&grid, Qt::Key_Insert);
        QCOMPARE(items.table.state(), DatasetState::Insert);
        QCOMPARE(grid.model()->rowCount(), 4);
        QCOMPARE(grid.currentIndex().row(), 2);
        typeInto(grid, 2, 0, "B1");
        // Going from Code to Name stays within the row, so the new record must not be posted
        // between the two.
        typeInto(grid, 2, 1, "Inserted");
        grid.setCurrentIndex(grid.model()->index(0, 0));
        QCOMPARE(items.table.state(), DatasetState::Browse);
        QCOMPARE(items.table.recordCount(), 4);
        // The record is looked up by its key, because the cursor is on row 0 by now.
        QVERIFY(items.table.locate({"Code"}, {"B1"}));
        QCOMPARE(items.table.value("Name").toString(), QStringLiteral("Inserted"));
    }

    // Appending by keyboard needs both a grid that is not read-only and a source with auto edit.
    // The same condition decides whether a cell is editable.
    void readOnlyGridAppendsNothing_data() {
        QTest::addColumn<bool>("readOnlyGrid");
        QTest::addColumn<bool>("autoEdit");
        QTest::addColumn<int>("rows");
        QTest::newRow("editable") << false << true << 4;
        QTest::newRow("read-only grid") << true << true << 3;
        QTest::newRow("auto edit off") << false << false << 3;
    }
    void readOnlyGridAppendsNothing() {
        QFETCH(bool, readOnlyGrid);
        QFETCH(bool, autoEdit);
        QFETCH(int, rows);
        uitest::Items items;
        items.source.setAutoEdit(autoEdit);
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.setReadOnly(readOnlyGrid);
        // Without chosen columns the grid shows the table's fields in order, so column 1 below is
        // Name.
        grid.show();
        items.table.last();
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(grid.model()->rowCount(), rows);
        const Qt::ItemFlags flags = grid.model()->flags(grid.model()->index(0, 1));
        QCOMPARE(bool(flags & Qt::ItemIsEditable), !readOnlyGrid && autoEdit);
    }

    void layoutRoundTripTakesInLaterFields() {
        QTemporaryDir dir;
        settings::IniFile ini(dir.filePath("GridSettings.ini"));
        uitest::Items items;
        {
            // The grid lives in an inner block so that the layout is restored into a new one that
            // remembers nothing.
            ui::DataGrid grid;
            grid.setDataSource(&items.source);
            grid.setColumnFields({"Qty", "Code", "Name"});
            grid.setFieldWidth("Code", 77);
            grid.setFieldWidth("Name", 150);
            grid.setColumnVisible("Qty", false);
            grid.saveLayout(ini, "DocType1");
        }
        // A second object on the same path reads the file itself, so the layout must have been
        // written out by now, although the first object still exists.
        settings::IniFile again(dir.filePath("GridSettings.ini"));
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.setColumnFields({"Code", "Name", "Price", "Qty"});
        // A section without a saved layout returns false.
        QVERIFY(!grid.restoreLayout(again, "DocType2"));
        QVERIFY(grid.restoreLayout(again, "DocType1"));
        // The saved order wins over the order just given. Price was unknown when the layout was
        // saved, so it goes to the end and is visible.
        QCOMPARE(shownFields(grid), (QStringList{"Qty-", "Code", "Name", "Price"}));
        QCOMPARE(grid.fieldWidth("Code"), 77);
        QCOMPARE(grid.fieldWidth("Name"), 150);
        QVERIFY(grid.isColumnVisible("Price"));
    }

    void heldBackWhileControlsDisabled() {
        uitest::Items items;
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.show();
        QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);
        QSignalSpy moved(&grid, &ui::DataGrid::rowChanged);
        // From here the grid must stay as it was, whatever happens to the table.
        items.table.disableControls();
        for (items.table.first(); !items.table.eof(); items.table.next()) {
            items.table.edit();
            items.table.setValue("Qty", 5);
            items.table.post();
        }
        items.add("Z9", "Added", 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(moved.count(), 0);
        // The model still answers with its old count of 3 although the table holds four records. A
        // changed count without a reset would break the view.
        QCOMPARE(grid.model()->rowCount(), 3);
        items.table.enableControls();
        QCOMPARE(grid.model()->rowCount(), 4);
        // Enabling the controls makes the grid catch up in one go, on the row where the table's
        // cursor ended.
        QCOMPARE(grid.currentIndex().row(), items.table.currentRow());
        QCOMPARE(grid.model()->index(0, 2).data().toString(), QStringLiteral("5"));
    }
};

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
