// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The program's datasets published to layouts: rows in the dataset's order and under its filter,
// money as numbers, dates without time, the dataset closed again when asked.
#include <QTest>

#include "platform/db/Datasets.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Engine.h"

using namespace report;
using db::FieldType;

namespace {

// Checks that a database table wrapped in a DatasetSource feeds a report. Items builds an
// in-memory table of three rows and leaves it closed; one test lets the engine open, read and
// close it through the source, the other opens the source by hand and asks it for names and
// values. This layout refers to Stock Items and Item Name, so the source's name and its alias list
// must provide exactly those.
const QByteArray kItemsLayout = R"xml(<zolvoReport version="1" name="Items">
  <page paper="A4" orientation="portrait"/>
  <band kind="masterData" name="Row" dataset="Stock Items" height="5">
    <text name="txtRow" width="150" height="5">["Stock Items"."Code"]|["Stock Items"."Item Name"]|[FormatFloat('0.00', "Stock Items"."Price")]|[FormatDateTime('yyyy-mm-dd', "Stock Items"."Day")]</text>
  </band>
  <band kind="reportSummary" name="Summary" height="5">
    <text name="txtTotal" width="150" height="5">[FormatFloat('0.0000', Sum("Stock Items"."Price"))] in [Count()]</text>
  </band>
</zolvoReport>)xml";

struct Items {
    db::MemoryCatalog catalog;
    // The table is built on the catalog, so it is declared after it: members are destroyed in
    // reverse order, and the table goes first.
    db::MemoryTable table{catalog};

    Items()
    {
        db::TableDef def;
        def.name = QStringLiteral("Items");
        def.columns = {{"Code", FieldType::VarChar, 6, {}},
                       {"Name", FieldType::VarChar, 20, {}},
                       {"Price", FieldType::Money, 0, {}},
                       {"Day", FieldType::Date, 0, {}}};
        def.primaryKey = {"Code"};
        table.setTableName(def.name);
        table.createTable(def);
        table.open();
        // Appended out of key order: the report must read them in the table's order.
        add("C3", "Chisel", "0.3333", QDate(2024, 3, 1));
        add("A1", "Anvil", "12.5", QDate(2024, 1, 31));
        // The invalid date makes add skip the Day column, so this row prints nothing after its
        // last bar.
        add("B2", "Bolt", "0.1", {});
        // Closed again, so that the tests can see the source do the opening.
        table.close();
    }
    void add(const char* code, const char* name, const char* price, const QDate& day)
    {
        table.append();
        table.setValue("Code", QString::fromLatin1(code));
        table.setValue("Name", QString::fromLatin1(name));
        table.setValue("Price",
                       QVariant::fromValue(db::Currency::fromString(QString::fromLatin1(price))));
        if (day.isValid())
            table.setValue("Day", day);
        table.post();
    }
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table of rows for its
// namesake.
class TestReportDataset : public QObject {
    Q_OBJECT

private slots:
    void rowsReachTheLayout_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("total");
        // The total adds the stored prices, not the printed ones: 12.5 + 0.1 + 0.3333 = 12.9333,
        // although the last row shows 0.33. Without B2 it is 12.8333.
        QTest::newRow("whole table") << QString()
                                     << QStringList{"A1|Anvil|12.50|2024-01-31", "B2|Bolt|0.10|",
                                                    "C3|Chisel|0.33|2024-03-01"}
                                     << "12.9333 in 3";
        QTest::newRow("filtered") << "Code <> 'B2'"
                                  << QStringList{"A1|Anvil|12.50|2024-01-31",
                                                 "C3|Chisel|0.33|2024-03-01"}
                                  << "12.8333 in 2";
    }

    void rowsReachTheLayout()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, rows);
        QFETCH(QString, total);
        Items items;
        if (!filter.isEmpty()) {
            items.table.setFilterText(filter);
            items.table.setFiltered(true);
        }
        DatasetSource source(QStringLiteral("Stock Items"), items.table);
        source.setAliases(
            FieldAliases::fromText(QStringLiteral("Code\nName=Item Name\nPrice\nDay")));
        Engine engine;
        engine.loadFromData(kItemsLayout);
        engine.addDataSource(source);
        int opened = 0;
        // Counts the openings and returns true in one expression, as the count is at least 1 after
        // the increment.
        source.setBeforeOpen([&](DataSource&) { return ++opened > 0; });
        source.setCloseAfterReport(true);

        const PreparedReport report = engine.prepare();
        QCOMPARE(opened, 1);
        QVERIFY(!items.table.isActive());
        QStringList printed;
        for (const PreparedItem* item : report.pages.at(0).findAll(QStringLiteral("txtRow")))
            printed << item->text;
        QCOMPARE(printed, rows);
        QCOMPARE(report.pages.at(0).find(QStringLiteral("txtTotal"))->text, total);
    }

    void hiddenAndRenamedFields()
    {
        Items items;
        DatasetSource source(QStringLiteral("Items"), items.table);
        QCOMPARE(source.recordCount(), -1); // closed: nothing to count yet
        source.open();
        QCOMPARE(source.recordCount(), 3);
        QCOMPARE(source.displayNames(), (QStringList{"Code", "Name", "Price", "Day"}));
        // The alias list decides what is visible: Price is taken out by its minus, and Code and
        // Day vanish because they are not listed.
        source.setAliases(FieldAliases::fromText(QStringLiteral("Name=Item Name\n-Price")));
        QCOMPARE(source.displayNames(), (QStringList{"Item Name"}));
        QCOMPARE(source.fieldIndex(QStringLiteral("price")), -1);
        source.first();
        // Lookup ignores case and goes by the alias. The first row is Anvil because its key, A1,
        // sorts first.
        QCOMPARE(source.displayValue(QStringLiteral("item name")).toString(),
                 QStringLiteral("Anvil"));
    }
};

QTEST_MAIN(TestReportDataset)
#include "tst_reportdataset.moc"
