// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The data-aware grid over a memory table: rows and cursor, in-place editing, keyboard append,
// column layouts and held-back notifications.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "platform/settings/IniFile.h"
#include "platform/ui/DataGrid.h"
#include "tests/platform/ui/UiFixture.h"

using db::DatasetState;

namespace {

// Opens the in-place editor of a cell and types a whole new text into it.
void typeInto(ui::DataGrid& grid, int row, int column, const QString& text)
{
    const QModelIndex idx = grid.model()->index(row, column);
    // The cell is made current before it is opened because the grid takes edits on the dataset's
    // current row. If the previous current cell was in another row, this move also leaves that
    // row, and so may post or be refused.
    grid.setCurrentIndex(idx);
    grid.edit(idx);
    // An editor closed by the move is only deleted later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // findChild returns the first QLineEdit it meets below the grid. Without the flush above, the
    // closed editor of the previous cell could still be found here and would take the text in
    // place of the new one.
    auto* line = grid.findChild<QLineEdit*>();
    QVERIFY(line);
    // The text is only placed in the open editor. It reaches the field later, when the caller
    // moves to another cell, calls commitEditor() or posts the table.
    line->setText(text);
}

// Gives the columns in display order with "-" after a hidden one, as in "Qty-", so a single list
// comparison checks both order and visibility.
QStringList shownFields(const ui::DataGrid& grid)
{
    QStringList out;
    for (std::size_t i = 0; i < grid.columns().size(); ++i)
        out << grid.columns()[i].fieldName + (grid.isColumnHidden(static_cast<int>(i)) ? "-" : "");
    return out;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name. Each test builds its own tables and grid, so none depends on what another
// left behind.
class TestDataGrid : public QObject {
    Q_OBJECT

private slots:
    void showsRowsAndFollowsCursorBothWays()
    {
        uitest::Items items;
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.setColumnFields({"Code", "Name", "Price"});
        grid.show();
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.model()->index(1, 1).data().toString(), QStringLiteral("Item 2"));
        QCOMPARE(grid.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Price"));
        QCOMPARE(grid.currentIndex().row(), 0);

        // The spy is attached after the grid has settled on row 0, so the first positioning is not
        // counted.
        QSignalSpy moved(&grid, &ui::DataGrid::rowChanged);
        // Record numbers start at one while grid rows and currentRow() start at zero: record 3 is
        // grid row 2.
        items.table.setRecNo(3);
        QCOMPARE(grid.currentIndex().row(), 2);
        QCOMPARE(moved.count(), 1);

        grid.setCurrentIndex(grid.model()->index(1, 0));
        QCOMPARE(items.table.currentRow(), 1);
        QCOMPARE(items.table.value("Code").toString(), QStringLiteral("A2"));
        // One more signal for a move begun in the grid, as for one begun in the table. If the two
        // sides echoed each other's moves, the count would go past 2.
        QCOMPARE(moved.count(), 2);
        QCOMPARE(grid.selectionModel()->selectedRows().value(0).row(), 1);
    }

    void editedCellPostsWhenRowIsLeft()
    {
        uitest::Items items;
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.setColumnFields({"Code", "Name", "Price"});
        grid.show();
        typeInto(grid, 0, 1, "Renamed");
        // Moving to another cell of the same row closes the first editor without leaving the row,
        // so both changes go into one post. The amount is typed with currency sign and thousands
        // separator, is stored as 1250.5 and is shown again as $1,250.50.
        typeInto(grid, 0, 2, "$1,250.50");
        // Leaving row 0 is what posts. The move must then still arrive at row 1, so the table is
        // checked for both Browse state and the new row.
        grid.setCurrentIndex(grid.model()->index(1, 1));
        QCOMPARE(items.table.state(), DatasetState::Browse);
        QCOMPARE(items.table.currentRow(), 1);
        // value() reads the current record, so the cursor has to go back to the edited row first.
        items.table.first();
        QCOMPARE(items.table.value("Name").toString(), QStringLiteral("Renamed"));
        QCOMPARE(items.table.fieldByName("Price").asCurrency(), db::Currency::fromString("1250.5"));
        QCOMPARE(grid.model()->index(0, 2).data().toString(), QStringLiteral("$1,250.50"));
        QVERIFY(items.prompt.errors.isEmpty());
    }

    // Ctrl+Tab in a grid switches the pages around it, as it does from any other control.
    void ctrlTabLeavesTheGridForThePages()
    {
        uitest::Items items;
        QTabWidget pages;
        // The tab widget takes ownership of the grid in addTab(), hence no delete. Since pages is
        // declared after items, it is destroyed first, and the grid goes while its data source
        // still exists.
        auto* grid = new ui::DataGrid;
        grid->setDataSource(&items.source);
        grid->setColumnFields({"Code", "Name"});
        pages.addTab(grid, "Taxes");
        pages.addTab(new QWidget, "Other");
        pages.show();
        QApplication::setActiveWindow(&pages);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pages.currentIndex(), 1);
        // The column must not move either: the key turns the page and is not also used as a step
        // to the next cell.
        QCOMPARE(grid->currentIndex().column(), 0);
    }

    void refusedValueShownWithoutLosingTheRow_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("nameAfter");
        // The field's own check refuses "bad" before it is stored, so the name is still "Item 1"
        // afterwards.
        QTest::newRow("refused by the field") << 1 << "bad"
                                              << "No bad names"
                                              << "Item 1";
        // The message names the column by its title, "Quantity", not by the field name "Qty". The
        // limits quoted are those of a signed 32-bit integer.
        QTest::newRow("not a number")
            << 2 << "12x"
            << "'12x' is not a valid value for field 'Quantity'. Type a whole number from "
               "-2,147,483,648 to 2,147,483,647."
            << "Item 1";
        QTest::newRow("beyond an amount")
            << 3 << "1e20"
            << "'1e20' is not a valid value for field 'Unit Price'. Type an amount from "
               "-500,000,000,000 to 500,000,000,000."
            << "Item 1";
        // "Fine" passes the field check and is refused only when the record is posted. The value
        // is therefore already in the pending record and has to stay there for the user to
        // correct, which is why the name afterwards is "Fine" and not "Item 1".
        QTest::newRow("refused at post") << 1 << "Fine"
                                         << "Name taken"
                                         << "Fine";
    }
    void refusedValueShownWithoutLosingTheRow()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(QString, nameAfter);
        uitest::Items items;
        // Two hooks refuse at two stages: this one when a value is put in the field, beforePost
        // when the whole record is about to be written. The number and amount cases pass through
        // neither refusal, as their text fails to convert.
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
        // The column numbers in the test data follow this order: 1 is Name, 2 is Qty and 3 is
        // Price.
        grid.setColumnFields({"Code", "Name", "Qty", "Price"});
        grid.setColumnTitle("Qty", "Quantity");
        grid.setColumnTitle("Price", "Unit Price");
        grid.show();
        typeInto(grid, 0, column, text);
        // The move aims at row 2 but must be given up: the refusal keeps both the grid and the
        // table on row 0.
        grid.setCurrentIndex(grid.model()->index(2, 1));
        // The whole list is compared, so the error has to be reported exactly once; a second
        // report during the same move would fail here.
        QCOMPARE(items.prompt.errors, QStringList{error});
        QCOMPARE(grid.currentIndex().row(), 0);
        QCOMPARE(items.table.currentRow(), 0);
        QCOMPARE(items.table.value("Name").toString(), nameAfter);
        QCOMPARE(items.table.recordCount(), 3);
    }

    void keyboardAppendAndUntouchedRowCancelled()
    {
        uitest::Items items;
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.setColumnFields({"Code", "Name"});
        grid.show();
        items.table.last();
        // Down on the last row has nowhere to go and so appends. The new row is grid row 3, and
        // the table is in Insert state until the row is posted or cancelled.
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(items.table.state(), DatasetState::Insert);
        QCOMPARE(grid.model()->rowCount(), 4);
        QCOMPARE(grid.currentIndex().row(), 3);
        QTest::keyClick(&grid, Qt::Key_Down); // still on the untouched row: no second one
        QCOMPARE(grid.model()->rowCount(), 4);

        // Nothing was typed, so leaving the row cancels it rather than posting an empty record.
        // The cursor returns to the last real row, 2, and the record count is still 3.
        QTest::keyClick(&grid, Qt::Key_Up);
        QCOMPARE(items.table.state(), DatasetState::Browse);
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(items.table.recordCount(), 3);
        QCOMPARE(grid.currentIndex().row(), 2);
        QCOMPARE(items.table.currentRow(), 2);

        // Insert adds a row above the current one; typed into, it is posted on leaving.
        QTest::keyClick(&grid, Qt::Key_Insert);
        QCOMPARE(items.table.state(), DatasetState::Insert);
        QCOMPARE(grid.model()->rowCount(), 4);
        // The new row takes position 2 and pushes the old row 2 down to 3, so the current row
        // number does not change.
        QCOMPARE(grid.currentIndex().row(), 2);
        // Row 2 is already current, so opening its cells does not leave the new row. Both values
        // are gathered before the move to row 0 posts them.
        typeInto(grid, 2, 0, "B1");
        typeInto(grid, 2, 1, "Inserted");
        grid.setCurrentIndex(grid.model()->index(0, 0));
        QCOMPARE(items.table.state(), DatasetState::Browse);
        QCOMPARE(items.table.recordCount(), 4);
        // The posted record is looked up by its code, so the test does not rely on where the table
        // places it. A successful locate() also makes it the current record for the check that
        // follows.
        QVERIFY(items.table.locate({"Code"}, {"B1"}));
        QCOMPARE(items.table.value("Name").toString(), QStringLiteral("Inserted"));
    }

    void readOnlyGridAppendsNothing_data()
    {
        QTest::addColumn<bool>("readOnlyGrid");
        QTest::addColumn<bool>("autoEdit");
        QTest::addColumn<int>("rows");
        // Four rows means that Down on the last row appended one. Either switch, a read-only grid
        // or auto edit off, is enough to keep the count at three.
        QTest::newRow("editable") << false << true << 4;
        QTest::newRow("read-only grid") << true << true << 3;
        QTest::newRow("auto edit off") << false << false << 3;
    }
    void readOnlyGridAppendsNothing()
    {
        QFETCH(bool, readOnlyGrid);
        QFETCH(bool, autoEdit);
        QFETCH(int, rows);
        uitest::Items items;
        items.source.setAutoEdit(autoEdit);
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.setReadOnly(readOnlyGrid);
        // No columns are set here, so the grid makes them from the fields of its data source; the
        // flags check below uses the second of these.
        grid.show();
        items.table.last();
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(grid.model()->rowCount(), rows);
        const Qt::ItemFlags flags = grid.model()->flags(grid.model()->index(0, 1));
        QCOMPARE(bool(flags & Qt::ItemIsEditable), !readOnlyGrid && autoEdit);
    }

    void layoutRoundTripTakesInLaterFields()
    {
        QTemporaryDir dir;
        settings::IniFile ini(dir.filePath("GridSettings.ini"));
        uitest::Items items;
        {
            // The inner scope destroys the first grid before the layout is read, so the second
            // grid can get it only through the saved settings.
            ui::DataGrid grid;
            grid.setDataSource(&items.source);
            grid.setColumnFields({"Qty", "Code", "Name"});
            grid.setFieldWidth("Code", 77);
            grid.setFieldWidth("Name", 150);
            grid.setColumnVisible("Qty", false);
            grid.saveLayout(ini, "DocType1");
        }
        // A second object on the same path reads the layout back, so the test covers what was
        // written to the file and not values still held in ini.
        settings::IniFile again(dir.filePath("GridSettings.ini"));
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.setColumnFields({"Code", "Name", "Price", "Qty"});
        // A layout name that was never saved gives false, which lets a caller tell a restored grid
        // from one left on its defaults.
        QVERIFY(!grid.restoreLayout(again, "DocType2"));
        QVERIFY(grid.restoreLayout(again, "DocType1"));
        // The saved order Qty, Code, Name wins over the order set above, and Qty is hidden again.
        // Price was not in the saved layout, so it is added at the end and stays visible.
        QCOMPARE(shownFields(grid), (QStringList{"Qty-", "Code", "Name", "Price"}));
        QCOMPARE(grid.fieldWidth("Code"), 77);
        QCOMPARE(grid.fieldWidth("Name"), 150);
        QVERIFY(grid.isColumnVisible("Price"));
    }

    // A post takes what is still typed in an open cell editor.
    void openEditorTakenByAPost()
    {
        uitest::Items items;
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.setColumnFields({"Code", "Name"});
        grid.show();
        typeInto(grid, 0, 0, "Z1");
        QVERIFY(grid.commitEditor());
        // commitEditor() puts the text in the field but does not post, so the table is still in
        // Edit state and the next cell joins the same pending record.
        QCOMPARE(items.table.state(), DatasetState::Edit);
        typeInto(grid, 0, 1, "Still typing");
        // The post is called on the table itself, with the second editor still open. The grid has
        // to hand over its text before the record is written, or "Still typing" would be lost.
        items.table.post();
        QCOMPARE(items.table.value("Code").toString(), QStringLiteral("Z1"));
        QCOMPARE(items.table.value("Name").toString(), QStringLiteral("Still typing"));
        QVERIFY(items.prompt.errors.isEmpty());
    }

    // Columns take the width of their title and content, the last one the room left; a
    // width the user gives a column stays when the rows are read again.
    void columnsSizeToTheirContent()
    {
        uitest::Items items;
        items.add("A4", "A rather long item name", 40);
        // No column title is set in this test, so the header takes the field's label. It is made
        // longer than the content of the column so that the title decides the width.
        items.table.fieldByName("Qty").setLabel("Quantity in the store");
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.setColumnFields({"Code", "Qty", "Name"});
        grid.resize(900, 300);
        grid.show();
        const QFontMetrics fm = grid.fontMetrics();
        QVERIFY(grid.columnWidth(1) >= fm.horizontalAdvance("Quantity in the store"));
        QVERIFY(grid.columnWidth(0) < grid.columnWidth(1));
        const int last = grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2);
        // The three widths add up to exactly the viewport, so the last column fills what the
        // others leave, with no gap and no horizontal scrolling.
        QCOMPARE(last, grid.viewport()->width());
        grid.horizontalHeader()->resizeSection(0, 150);
        items.add("A5", "Another", 50);
        // Taking the dataset away and giving it back makes the grid read its rows afresh, the
        // point at which automatic sizing could overwrite the width of 150.
        items.source.setDataset(nullptr);
        items.source.setDataset(&items.table);
        QCOMPARE(grid.columnWidth(0), 150);
    }

    void inPlaceEditorsWriteTheirField_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("pick list")
            << int(ui::CellEditor::PickList) << "Name" << QVariant("Beta") << "Beta";
        // 12 is not among the listed choices, so this row passes only if the combo box accepts
        // typed text and the field receives it as a number.
        QTest::newRow("pick list, free text")
            << int(ui::CellEditor::PickList) << "Qty" << QVariant(12) << "12";
        // The field stores the key, 2, while the cell shows the matching tax code, VAT. The
        // look-up field row below has VAT as both its value and its text.
        QTest::newRow("look-up list")
            << int(ui::CellEditor::LookupList) << "TaxID" << QVariant(2) << "VAT";
        QTest::newRow("look-up field")
            << int(ui::CellEditor::Auto) << "TaxName" << QVariant("VAT") << "VAT";
        QTest::newRow("spin box") << int(ui::CellEditor::SpinBox) << "Qty" << QVariant(7) << "7";
        QTest::newRow("date") << int(ui::CellEditor::Date) << "Day" << QVariant(QDate(2026, 3, 7))
                              << "07-Mar-2026";
    }
    void inPlaceEditorsWriteTheirField()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        db::MemoryCatalog catalog;
        db::MemoryTable taxes(catalog);
        db::TableDef t;
        t.name = "Tax";
        t.columns = {{"ID", db::FieldType::Integer, 0, {}},
                     {"TaxCode", db::FieldType::VarChar, 10, {}}};
        t.primaryKey = {"ID"};
        taxes.setTableName("Tax");
        taxes.createTable(t);
        taxes.open();
        // The order matters: the editors later choose list index 1, which must be ID 2 with code
        // VAT.
        for (const auto& [id, code] : {std::pair{1, "GST"}, std::pair{2, "VAT"}}) {
            taxes.append();
            taxes.setValue("ID", id);
            taxes.setValue("TaxCode", code);
            taxes.post();
        }
        db::TableDef def = uitest::itemsDef();
        def.name = "Dated";
        db::MemoryTable table(catalog);
        table.setTableName("Dated");
        table.createTable(def);
        // TaxID in this table is matched with ID in the tax table, and TaxCode of the record found
        // becomes the value of TaxName: TaxID 2 gives VAT. The field is added before the table is
        // opened.
        table.addLookupField("TaxName", db::FieldType::VarChar, 10,
                             db::LookupDef{&taxes, {"TaxID"}, {"ID"}, "TaxCode"});
        table.open();
        table.append();
        table.setValue("Code", "A1");
        table.post();
        testsupport::ScriptedPrompt prompt;
        ui::FormatSettings settings;
        settings.dateFormat = "dd-mmm-yyyy";
        const ui::Formatter company(settings);
        // The source is given pointers to the prompt, formatter and table, so these are declared
        // before it and outlive it. The grid comes later still and is destroyed first.
        ui::DataSource source;
        source.setPrompt(&prompt);
        source.setFormatter(&company);
        source.setDataset(&table);

        ui::GridColumn c = ui::GridColumn::of(field);
        c.editor = ui::CellEditor(kind);
        c.pickList = {"Alpha", "Beta", "5", "10"};
        c.freeText = field == "Qty";
        c.lookupDataset = &taxes;
        if (c.editor == ui::CellEditor::Auto) // the look-up field brings its own list
            c.lookupDataset = nullptr;
        c.lookupKeyField = "ID";
        c.lookupListFields = {"TaxCode"};
        // The tax table stays set only for an explicit look-up list. For Auto the grid must find
        // the list from the definition of TaxName itself.
        if (c.editor != ui::CellEditor::LookupList)
            c.lookupDataset = nullptr;
        // The only record has no TaxID yet, so the look-up starts out null and a later VAT can
        // only come from the edit.
        QCOMPARE(table.fieldByName("TaxName").isNull(), true);
        ui::DataGrid grid;
        grid.setDataSource(&source);
        grid.setColumns({ui::GridColumn::of("Code"), c});
        grid.show();
        const QModelIndex cell = grid.model()->index(0, 1);
        grid.setCurrentIndex(cell);
        grid.edit(cell);
        // Auto on a look-up field is expected to open the same combo box as an explicit look-up
        // list, so both share one branch.
        switch (c.editor == ui::CellEditor::Auto ? ui::CellEditor::LookupList : c.editor) {
        case ui::CellEditor::PickList: {
            auto* combo = grid.findChild<QComboBox*>();
            QVERIFY(combo);
            QCOMPARE(combo->isEditable(), c.freeText);
            if (c.freeText)
                combo->setEditText("12");
            else
                combo->setCurrentIndex(1);
            break;
        }
        case ui::CellEditor::LookupList: {
            auto* combo = grid.findChild<QComboBox*>();
            QVERIFY(combo);
            // One entry for each tax and no blank one; an extra entry at the top would shift index
            // 1 to GST.
            QCOMPARE(combo->count(), 2);
            combo->setCurrentIndex(1);
            break;
        }
        case ui::CellEditor::SpinBox: {
            auto* spin = grid.findChild<QDoubleSpinBox*>();
            QVERIFY(spin);
            spin->setValue(7);
            break;
        }
        default: {
            auto* date = grid.findChild<QDateEdit*>();
            QVERIFY(date);
            // The lower-case mmm of the setting has to become MMM, since Qt reads M as month and m
            // as minutes.
            QCOMPARE(date->displayFormat(), QStringLiteral("dd-MMM-yyyy"));
            date->setDate(QDate(2026, 3, 7));
            break;
        }
        }
        QVERIFY(grid.commitEditor());
        table.post();
        // The stored value and the shown text are checked apart, because for a look-up list they
        // differ: 2 in the field, VAT in the cell.
        QCOMPARE(table.value(field), stored);
        QCOMPARE(grid.model()->index(0, 1).data().toString(), shown);
        QVERIFY(prompt.errors.isEmpty());
    }

    void checkBoxCellsToggle()
    {
        uitest::Items items;
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.setColumnFields({"Code", "Taxable"});
        const QModelIndex cell = grid.model()->index(0, 1);
        QVERIFY(grid.model()->flags(cell) & Qt::ItemIsUserCheckable);
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // A check box has no editor to open: the model's setData() changes the field directly. The
        // table stands on row 0 from the start, so this row may be changed.
        QVERIFY(grid.model()->setData(cell, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(items.table.value("Taxable").toBool(), true);
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // Only the dataset's current row takes edits.
        QVERIFY(!grid.model()->setData(grid.model()->index(1, 1), Qt::Checked, Qt::CheckStateRole));
    }

    void shadedColumnsTakeNoEdits()
    {
        uitest::Items items;
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.setColumnFields({"Code", "Qty", "Price"});
        grid.setShadeColor(QColor(Qt::lightGray));
        // The two flags make Price both read-only and shaded. Qty, left as it was, has no
        // background of its own and can still be edited.
        grid.setColumnReadOnly("Price", true, true);
        grid.setColumnTitle("Qty", "Quantity");
        const QModelIndex price = grid.model()->index(0, 2);
        QCOMPARE(price.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::lightGray));
        QVERIFY(!(grid.model()->flags(price) & Qt::ItemIsEditable));
        // Flags only tell a view what to offer, so the model has to refuse a direct setData() as
        // well. The Browse check at the end shows that the refusal did not even start an edit.
        QVERIFY(!grid.model()->setData(price, "5", Qt::EditRole));
        QVERIFY(!grid.model()->index(0, 1).data(Qt::BackgroundRole).isValid());
        QVERIFY(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Quantity"));
        QCOMPARE(items.table.state(), DatasetState::Browse);
    }

    void failingCalculationShownInItsCell()
    {
        uitest::Items items;
        // The table is closed while the calculated field is added, then opened again so that the
        // field takes part in its rows.
        items.table.close();
        items.table.addCalculatedField("Double", db::FieldType::Integer);
        items.table.onCalcFields = [](db::Dataset& d) {
            if (d.value("Code").toString() == "A2")
                throw db::EngineError(db::err::General, "No price list");
            d.setValue("Double", d.value("Qty").toInt() * 2);
        };
        items.table.open();
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.setColumnFields({"Code", "Double"});
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QStringLiteral("20"));
        // An exception for A2 stays within its cell: the text becomes #Error and the message goes
        // to the tooltip. The first row is still calculated, from a Qty of 10 to 20.
        QCOMPARE(grid.model()->index(1, 1).data().toString(), QStringLiteral("#Error"));
        QCOMPARE(grid.model()->index(1, 1).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("No price list"));
    }

    void deleteAsksFirst()
    {
        uitest::Items items;
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.show();
        // The answers are queued before the keys are pressed and used in order: the first
        // Ctrl+Delete gets No and keeps three records, the second gets Yes and leaves two.
        items.prompt.answer(ui::Answer::No);
        items.prompt.answer(ui::Answer::Yes);
        QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(items.table.recordCount(), 3);
        QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(items.table.recordCount(), 2);
        QCOMPARE(grid.model()->rowCount(), 2);
        QCOMPARE(items.prompt.asked, (QStringList{"Delete record?", "Delete record?"}));
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("A2"));
    }

    void doubleClickAndEnterSignals()
    {
        uitest::Items items;
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.setReadOnly(true);
        grid.show();
        QSignalSpy doubleClicked(&grid, &ui::DataGrid::recordDoubleClicked);
        QSignalSpy entered(&grid, &ui::DataGrid::enterPressed);
        const QRect second = grid.visualRect(grid.model()->index(1, 0));
        // visualRect() gives viewport coordinates, so the click is sent to the viewport and not to
        // the grid. The grid must be shown first for the cell to have a place.
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(doubleClicked.count(), 1);
        QCOMPARE(items.table.currentRow(), 1);
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(entered.count(), 1);
    }

    void untouchedNewRowCancelledWhenGridIsLeft()
    {
        uitest::Items items;
        QWidget window;
        auto* grid = new ui::DataGrid(&window);
        auto* other = new QLineEdit(&window);
        other->move(0, 300);
        grid->setDataSource(&items.source);
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus changes reach widgets only in an active window, and activation may come late, so
        // the test waits for it before giving the grid the focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        items.table.last();
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(items.table.state(), DatasetState::Insert);
        // Here no other row is chosen: losing the focus alone must cancel the untouched row, which
        // returns the table to Browse and the grid to three rows.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(items.table.state(), DatasetState::Browse);
        QCOMPARE(grid->model()->rowCount(), 3);
    }

    void filteredRowsShown_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("current row goes") << 0 << "Qty > 10" << QStringList{"A2", "A3"};
        QTest::newRow("another row goes") << 0 << "Qty <> 20" << QStringList{"A1", "A3"};
        QTest::newRow("two rows go") << 2 << "Qty = 20" << QStringList{"A2"};
        QTest::newRow("all go") << 1 << "Qty > 99" << QStringList{};
    }
    void filteredRowsShown()
    {
        QFETCH(int, start);
        QFETCH(QString, filter);
        QFETCH(QStringList, codes);
        uitest::Items items;
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.show();
        // start counts from zero and setRecNo() from one, so a start of 2 puts the cursor on the
        // third record, A3, before the filter removes it.
        items.table.setRecNo(start + 1);
        items.table.setFilterText(filter);
        items.table.setFiltered(true);
        QStringList shown;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            shown << grid.model()->index(r, 0).data().toString();
        QCOMPARE(shown, codes);
        // With no rows left the grid must have no current cell, and the row of an invalid index is
        // -1. Otherwise the grid has to agree with wherever the table put its cursor.
        QCOMPARE(grid.currentIndex().row(), codes.isEmpty() ? -1 : items.table.currentRow());
        items.table.setFiltered(false);
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.currentIndex().row(), items.table.currentRow());
    }

    void heldBackWhileControlsDisabled()
    {
        uitest::Items items;
        ui::DataGrid grid;
        grid.setDataSource(&items.source);
        grid.show();
        QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);
        QSignalSpy moved(&grid, &ui::DataGrid::rowChanged);
        // From here the table changes all three records, moves its cursor and gains a fourth
        // record, and none of it may reach the grid until the controls are enabled.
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
        // The model still reports three rows although the table now has four, so a repaint in
        // between would not run ahead of the notifications.
        QCOMPARE(grid.model()->rowCount(), 3);
        // Enabling brings the grid up to date at once: the added row appears, the cursor matches
        // and the first row shows its new Qty of 5.
        items.table.enableControls();
        QCOMPARE(grid.model()->rowCount(), 4);
        QCOMPARE(grid.currentIndex().row(), items.table.currentRow());
        QCOMPARE(grid.model()->index(0, 2).data().toString(), QStringLiteral("5"));
    }
};

// Makes a main() with a QApplication, which widgets need. The moc output is included below because
// the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TestDataGrid)
#include "tst_uidatagrid.moc"
