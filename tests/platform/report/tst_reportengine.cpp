// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QTest>

#include "EngineLayouts.h"
#include "Fixtures.h"
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Fonts.h"

using namespace report;

namespace {

// Ready-made sales report shared by several tests. The sources are declared before the engine, so
// they are built first and destroyed last. The engine works with these very objects: a test may
// change rows, hooks or the open state through sales after construction, and the next prepare()
// sees it.
struct SalesReport {
    std::unique_ptr<MemoryDataSource> sales = fixtures::makeSales();
    std::unique_ptr<MemoryDataSource> reportData = fixtures::makeReportData();
    Engine engine;

    // Loads the layout and registers both sources but does not prepare, so a test can still alter
    // objects, bands or rows first.
    SalesReport()
    {
        engine.loadFromData(fixtures::kSalesLayout);
        engine.addDataSource(*sales);
        engine.addDataSource(*reportData);
    }
};

// Lists the bands of a page in printing order, with neighbouring items of one band folded into one
// entry. Three SalesRow bands in a row give a single SalesRow, while a band that comes back after
// another one is listed again. A page without items gives an empty list.
QStringList bandsOf(const PreparedPage& page)
{
    QStringList out;
    // The isEmpty() test has to come first, because last() must not be called on an empty list.
    for (const PreparedItem& item : page.items)
        if (out.isEmpty() || out.last() != item.band)
            out << item.band;
    return out;
}

// Wraps band markup in a minimal A4 portrait report, so that a test spells out just the bands it
// is about. The markup goes in unescaped and is read up to its first null character, so callers
// must escape special characters in texts themselves.
Layout layoutFrom(const char* bands)
{
    return Layout::loadFromData(
        QByteArray(
            "<zolvoReport version=\"1\" name=\"t\"><page paper=\"A4\" orientation=\"portrait\"/>") +
        bands + "</zolvoReport>");
}

} // namespace

// Qt Test runs the private slots one by one and calls a slot whose name ends in _data first, to
// fill the table for the slot of the same name; that slot then runs once per row. The class has no
// fields: each test builds its own engine and sources, so none depends on the order of the slots.
class TestReportEngine : public QObject {
    Q_OBJECT

private slots:
    void groupsBreakPagesAndRestartNumbering()
    {
        SalesReport r;
        const PreparedReport report = r.engine.prepare();
        // Acme's 25 rows split into 10, 11 and 4, and Best starts a page of its own with 3 rows,
        // which makes four pages.
        QCOMPARE(report.pageCount(), 4);
        QStringList pageTexts;
        QStringList pageSums;
        for (const PreparedPage& page : report.pages) {
            pageTexts << page.find(QStringLiteral("txtPage"))->text;
            pageSums << page.find(QStringLiteral("txtPageSum"))->text;
        }
        // The total restarts along with the number: Acme's run counts to 3 and Best's page is 1 of
        // 1, although the report has four pages.
        QCOMPARE(pageTexts,
                 (QStringList{QStringLiteral("Page 1 of 3"), QStringLiteral("Page 2 of 3"),
                              QStringLiteral("Page 3 of 3"), QStringLiteral("Page 1 of 1")}));
        // Acme's amounts run from 1 to 25, so the pages sum 1 to 10 = 55, 11 to 21 = 176 and 22 to
        // 25 = 94, together the 325 of the customer total. Best adds 60, which gives the grand
        // total of 385. A page sum that was not cleared at each page break would show 231 on the
        // second page.
        QCOMPARE(
            pageSums,
            (QStringList{QStringLiteral("55 on this page"), QStringLiteral("176 on this page"),
                         QStringLiteral("94 on this page"), QStringLiteral("60 on this page")}));
        // Ten rows fit under Acme's header on its first page, eleven on the next.
        QCOMPARE(report.pages[0].findAll(QStringLiteral("txtDocNo")).size(), std::size_t(10));
        QCOMPARE(report.pages[1].findAll(QStringLiteral("txtDocNo")).size(), std::size_t(11));
        QCOMPARE(report.pages[1].find(QStringLiteral("txtDocNo"))->text, QStringLiteral("INV-011"));
        QCOMPARE(report.pages[2].find(QStringLiteral("txtCustomerTotal"))->text,
                 QStringLiteral("Total Acme: 325.00 in 25 rows"));
        QCOMPARE(report.pages[3].find(QStringLiteral("txtCustomer"))->text,
                 QStringLiteral("Customer Best"));
        QCOMPARE(report.pages[3].find(QStringLiteral("txtCustomerTotal"))->text,
                 QStringLiteral("Total Best: 60.00 in 3 rows"));
        QCOMPARE(report.pages[3].find(QStringLiteral("txtGrandTotal"))->text,
                 QStringLiteral("Grand total 385 up to INV-B3"));
        QCOMPARE(report.pages[0].find(QStringLiteral("txtHeading"))->text,
                 QStringLiteral("Sales of Zolvo 13"));
    }

    // A run of invoices, one per page run: each page footer names the invoice of its own rows,
    // and with TotalPages printed the title and the first header still read the first row.
    void pageFooterBelongsToItsRows()
    {
        MemoryDataSource inv(
            QStringLiteral("Inv"),
            {QStringLiteral("Customer"), QStringLiteral("DocNo"), QStringLiteral("Item")});
        // Row counts are chosen against the page height. Between the header ending at 11 mm and
        // the footer starting at 69 mm there are 58 mm, room for eleven 5 mm rows, so the 15 rows
        // of IN-1002 need a second page with 4 rows while the other two invoices fit on one.
        const std::pair<const char*, int> docs[] = {
            {"IN-1001", 3}, {"IN-1002", 15}, {"IN-1003", 2}};
        for (const auto& [doc, count] : docs)
            for (int i = 1; i <= count; ++i)
                inv.appendRow({QStringLiteral("Acme"), QString::fromLatin1(doc),
                               QStringLiteral("item %1").arg(i)});
        inv.open();
        Engine engine;
        engine.loadFromData(R"xml(<zolvoReport version="1" name="Invoices">
          <page paper="custom" width="100" height="80" marginLeft="5" marginTop="5"
                marginRight="5" marginBottom="5"/>
          <band kind="reportTitle" name="Title" height="6">
            <text name="txtTitle" width="90" height="6">Statement of [Inv.Customer]</text>
          </band>
          <band kind="pageHeader" name="Header" height="6">
            <text name="txtHeader" width="90" height="6">Invoice [Inv.DocNo]</text>
          </band>
          <group name="grpDoc" condition="Inv.DocNo" startNewPage="true" resetPageNumber="true">
            <band kind="masterData" name="Row" dataset="Inv" height="5">
              <text name="txtItem" width="90" height="5">[Inv.Item]</text>
            </band>
          </group>
          <band kind="pageFooter" name="Footer" height="6">
            <text name="txtFooter" width="90" height="6">[Inv.DocNo] Page [Page] of [TotalPages]</text>
          </band>
        </zolvoReport>)xml");
        engine.addDataSource(inv);
        const PreparedReport report = engine.prepare();
        QStringList headers, footers;
        for (const PreparedPage& page : report.pages) {
            headers << page.find(QStringLiteral("txtHeader"))->text;
            footers << page.find(QStringLiteral("txtFooter"))->text;
        }
        // Were the footer to read the first row of the following group, the first page would say
        // IN-1002. The two pages of IN-1002 also check that a break inside a group keeps both the
        // invoice number and the running page number.
        QCOMPARE(footers, (QStringList{"IN-1001 Page 1 of 1", "IN-1002 Page 1 of 2",
                                       "IN-1002 Page 2 of 2", "IN-1003 Page 1 of 1"}));
        QCOMPARE(headers, (QStringList{"Invoice IN-1001", "Invoice IN-1002", "Invoice IN-1002",
                                       "Invoice IN-1003"}));
        QCOMPARE(report.pages[0].find(QStringLiteral("txtTitle"))->text,
                 QStringLiteral("Statement of Acme"));
    }

    // Hostile layouts end in an error that names the fault, not in a stack overflow.
    void deepNestingIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bands");
        QTest::addColumn<QString>("reason");
        // Puts an expression between square brackets in a one-text title band, so that the rows
        // below differ just in the expression. The text is not escaped for XML, so it must not
        // contain markup characters.
        const auto title = [](const QString& text) {
            return QByteArray(R"(<band kind="reportTitle" name="T" height="5"><text name="x" )"
                              R"(width="50" height="5">[)") +
                   text.toUtf8() + "]</text></band>";
        };
        const QString tooDeep = QStringLiteral("nested more than 256 levels deep");
        QTest::newRow("5,000 brackets")
            << title(QString(5000, u'(') + u'1' + QString(5000, u')')) << tooDeep;
        // A flat sum has no brackets at all, yet it is expected to hit the same limit: a long
        // chain of operators counts as nesting too. The text is one term followed by 49,999 more.
        QTest::newRow("sum of 50,000 terms")
            << title(QStringLiteral("1") + QStringLiteral(" + 1").repeated(49999)) << tooDeep;
        QTest::newRow("100,000 NOTs")
            << title(QStringLiteral("NOT ").repeated(100000) + "True") << tooDeep;
        QTest::newRow("50,000 nested calls")
            << title(QStringLiteral("Abs(").repeated(50000) + u'1' + QString(50000, u')'))
            << tooDeep;
        QTest::newRow("totals nested 10,000 deep")
            << title(QStringLiteral("Sum(").repeated(10000) + u'1' + QString(10000, u')'))
            << tooDeep;
        // The %1 is filled with the loop index, so each child band gets a name of its own and the
        // error cannot be about duplicate names.
        const QByteArray child = R"(<band kind="child" name="c%1" height="1">)";
        QByteArray children = R"(<band kind="reportTitle" name="T" height="1">)";
        for (int i = 0; i < 30000; ++i)
            children += QString::fromLatin1(child).arg(i).toLatin1();
        // One closing tag more than there are child bands, because the title band around them has
        // to be closed as well.
        for (int i = 0; i < 30001; ++i)
            children += "</band>";
        // Bands and groups have a lower limit than expressions, 100 against 256, and a message of
        // their own.
        const QString nested = QStringLiteral("nested more than 100 deep");
        QTest::newRow("30,000 nested child bands") << children << nested;
        QByteArray groups;
        // The groups are never closed, so the markup is not well formed. The expected message is
        // still the one about nesting, which means the limit has to act while the opening tags are
        // being read, before the missing end tags matter.
        for (int i = 0; i < 100000; ++i)
            groups += QStringLiteral(R"(<group name="g%1" condition="1">)").arg(i).toLatin1();
        QTest::newRow("100,000 nested groups") << groups << nested;
    }
    void deepNestingIsRefused()
    {
        QFETCH(QByteArray, bands);
        QFETCH(QString, reason);
        // Building the layout, setting it and preparing all stand inside the try, so the test does
        // not care which of these steps reports the nesting. Reaching QFAIL means that none of
        // them did.
        try {
            Engine engine;
            engine.setLayout(layoutFrom(bands.constData()));
            engine.prepare();
            QFAIL("the layout was taken");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
        // Nesting that real layouts use still works.
        Engine engine;
        // Counterpart within the limit: 100 brackets and 50 NOTs stay under 256. The number of
        // NOTs is even, so True comes out as True again. The temporary UTF-8 buffer lives until
        // the end of the full statement, long enough for layoutFrom to read it.
        engine.setLayout(
            layoutFrom((R"(<band kind="reportTitle" name="T" height="5"><text name="x" width="50" )"
                        R"(height="5">[)" +
                        QString(100, u'(') + u'2' + QString(100, u')') + "] [" +
                        QStringLiteral("NOT ").repeated(50) + "True]</text></band>")
                           .toUtf8()
                           .constData()));
        QCOMPARE(engine.prepare().pages.front().find(QStringLiteral("x"))->text,
                 QStringLiteral("2 True"));
    }

    void groupHeaderKeepsWithItsFirstRow()
    {
        // Eight Acme rows leave 6 mm on the first page: room for Best's header but not its row.
        SalesReport r;
        // The engine already knows this source; replacing its rows here is enough for the next
        // prepare() to print the new ones.
        r.sales->clearRows();
        for (int i = 1; i <= 8; ++i)
            r.sales->appendRow({QStringLiteral("Acme"), QStringLiteral("A%1").arg(i), 1.0});
        r.sales->appendRow({QStringLiteral("Best"), QStringLiteral("B1"), 1.0});
        // With both flags off, Best may follow Acme on the same page and the page numbers run on.
        // Otherwise the group would break the page anyway and the test would not show that the
        // header waits for its row.
        r.engine.layout().body.front().group->startNewPage = false;
        r.engine.layout().body.front().group->resetPageNumber = false;
        const PreparedReport report = r.engine.prepare();
        QCOMPARE(report.pageCount(), 2);
        QVERIFY(report.pages[0].find(QStringLiteral("txtCustomerTotal")));
        // The second argument of find() is a zero-based index among items of the same name. Index
        // 0 is Acme's header, so index 1 would be Best's header left alone at the foot of the
        // page.
        QVERIFY(!report.pages[0].find(QStringLiteral("txtCustomer"), 1));
        QCOMPARE(report.pages[1].find(QStringLiteral("txtCustomer"))->text,
                 QStringLiteral("Customer Best"));
        QCOMPARE(report.pages[1].find(QStringLiteral("txtPage"))->text,
                 QStringLiteral("Page 2 of 2"));
    }

    void bandsPrintInOrderAtTheirPlaces()
    {
        SalesReport r;
        const PreparedReport report = r.engine.prepare();
        // Page 4 is the one page that has both a whole group and the summary, so it shows the full
        // order. Its three SalesRow bands count as one entry in bandsOf.
        QCOMPARE(bandsOf(report.pages[3]),
                 (QStringList{QStringLiteral("PageHeader"), QStringLiteral("CustomerHeader"),
                              QStringLiteral("SalesRow"), QStringLiteral("CustomerFooter"),
                              QStringLiteral("Summary"), QStringLiteral("PageFooter")}));
        const PreparedPage& first = report.pages[0];
        QCOMPARE(first.find(QStringLiteral("txtHeading"))->rect, QRectF(5, 5, 90, 6));
        // Positions include the page margin: the 5 mm top margin and the 6 mm page header put the
        // customer header at 11 mm.
        QCOMPARE(first.find(QStringLiteral("txtCustomer"))->rect.top(), 11.0);
        // Index 1 is the second row. The customer header and the first row take 11 mm together,
        // from 11 to 22.
        QCOMPARE(first.find(QStringLiteral("txtDocNo"), 1)->rect.top(), 22.0);
        // The page footer sits on the bottom margin whatever the page holds.
        QCOMPARE(report.pages[3].find(QStringLiteral("txtPage"))->rect.top(), 69.0);
        QCOMPARE(first.find(QStringLiteral("txtAmount"))->text, QStringLiteral("1.00"));
    }

    void objectsMovedAndHiddenByName()
    {
        SalesReport r;
        // Names are found regardless of case. The returned object belongs to the engine's layout,
        // so changes made through it before prepare() show in the printed items.
        ReportObject* amount = r.engine.findObject(QStringLiteral("TXTAMOUNT"));
        QVERIFY(amount);
        amount->setLeft(40);
        amount->setWidth(50);
        r.engine.findObject(QStringLiteral("txtDocNo"))->setVisible(false);
        QVERIFY(!r.engine.findObject(QStringLiteral("NoSuchObject")));
        const PreparedReport report = r.engine.prepare();
        const PreparedItem* item = report.pages[0].find(QStringLiteral("txtAmount"));
        // Objects are placed relative to the margin, prepared items relative to the page edge: 40
        // mm plus the 5 mm left margin gives 45. The width is carried over as it is.
        QCOMPARE(item->rect.left(), 45.0);
        QCOMPARE(item->rect.width(), 50.0);
        QVERIFY(!report.pages[0].find(QStringLiteral("txtDocNo")));
    }

    void memoStretchesItsBand()
    {
        auto notes = std::make_unique<MemoryDataSource>(QStringLiteral("Notes"),
                                                        QStringList{QStringLiteral("Text")});
        notes->appendRow({QStringLiteral("short")});
        notes->appendRow({QString(QStringLiteral("many words to wrap ")).repeated(40)});
        notes->appendRow({QStringLiteral("after")});
        notes->open();
        Engine engine;
        engine.setLayout(layoutFrom(fixtures::kStretchLayout));
        engine.addDataSource(*notes);
        // The page is copied out because the report returned by prepare() is a temporary; the item
        // pointers taken below must point into something that outlives this statement.
        const PreparedPage page = engine.prepare().pages.front();
        const auto memos = page.findAll(QStringLiteral("memo"));
        const auto belows = page.findAll(QStringLiteral("below"));
        const auto sides = page.findAll(QStringLiteral("side"));
        QCOMPARE(memos[0]->rect.height(), 5.0);
        QVERIFY2(memos[1]->rect.height() > 20,
                 qPrintable(QString::number(memos[1]->rect.height())));
        // The designed memo height is 5 mm, so this is how much the long text added. The checks
        // below are written in terms of it because the exact height depends on the font.
        const double grown = memos[1]->rect.height() - 5.0;
        // The object under the memo starts where the stretched memo ends: its designed offset of 5
        // mm moves down by the same growth.
        QCOMPARE(belows[1]->rect.top(), memos[1]->rect.top() + 5.0 + grown);
        // The object beside the memo grows with the band from its designed 6 mm, and the next row
        // starts lower by the same amount, so nothing overlaps.
        QCOMPARE(sides[1]->rect.height(), 6.0 + grown);
        QCOMPARE(memos[2]->rect.top(), memos[1]->rect.top() + 6.0 + grown);

        // A memo longer than a page goes on over the next pages, every word printed once.
        const QString terms =
            QString(QStringLiteral("many words to wrap ")).repeated(900).trimmed();
        notes->appendRow({terms});
        const PreparedReport report = engine.prepare();
        QVERIFY(report.pageCount() > 3);
        // A memo part on a full page takes the whole height between the 10 mm margins: 297 - 20 =
        // 277 mm.
        QCOMPARE(report.pages[1].find(QStringLiteral("memo"))->rect, QRectF(10, 10, 60, 277));
        QStringList parts;
        // Starts at the second page because the first one holds the three short rows, whose first
        // memo would be found instead. The comparison after the loop also proves that no part of
        // the long text was printed on the first page.
        for (std::size_t p = 1; p < report.pages.size(); ++p) {
            const PreparedItem* part = report.pages[p].find(QStringLiteral("memo"));
            // The bottom margin begins at 287 mm; the small tolerance absorbs rounding in the sum
            // of top and height.
            QVERIFY(part->rect.bottom() <= 287 + 1e-9);
            parts << part->text;
        }
        // Parts break between words, so one space between neighbours restores the text. A word
        // lost or repeated at a page break makes the strings differ.
        QCOMPARE(parts.join(QLatin1Char(' ')), terms);
        const PreparedPage& last = report.pages.back();
        QVERIFY(last.find(QStringLiteral("side"))->rect.bottom() >=
                last.find(QStringLiteral("memo"))->rect.bottom());
    }

    void bandShrinksToWhatPrints()
    {
        MemoryDataSource notes(QStringLiteral("Notes"),
                               {QStringLiteral("Title"), QStringLiteral("Text")});
        notes.appendRow({QStringLiteral("with note"), QStringLiteral("a note")});
        notes.appendRow({QStringLiteral("without"), QString()});
        // This row is there to measure by: the height of the second band is the distance from its
        // title to the title of this one.
        notes.appendRow({QStringLiteral("last"), QString()});
        notes.open();
        Engine engine;
        engine.setLayout(layoutFrom(fixtures::kShrinkLayout));
        engine.addDataSource(notes);
        const PreparedPage page = engine.prepare().pages.front();
        const auto titles = page.findAll(QStringLiteral("title"));
        const auto sides = page.findAll(QStringLiteral("side"));
        // The band with a note is 13 mm high. Without one it falls to 5 mm, the empty note is not
        // printed at all, and the side object shrinks along with its band.
        QCOMPARE(titles[1]->rect.top() - titles[0]->rect.top(), 13.0);
        QCOMPARE(titles[2]->rect.top() - titles[1]->rect.top(), 5.0);
        QCOMPARE(sides[0]->rect.height(), 13.0);
        QCOMPARE(sides[1]->rect.height(), 5.0);
        QCOMPARE(page.findAll(QStringLiteral("note")).size(), std::size_t(1));
    }

    void masterDetailByKeyAndChildBands_data()
    {
        // Both ways of tying details to their master must print the same page, so the two rows
        // differ just in this flag.
        QTest::addColumn<bool>("byHook");
        QTest::newRow("key field pair") << false;
        QTest::newRow("master-changed hook") << true;
    }

    void masterDetailByKeyAndChildBands()
    {
        QFETCH(bool, byHook);
        MemoryDataSource orders(QStringLiteral("Orders"),
                                {QStringLiteral("ID"), QStringLiteral("No")});
        orders.appendRow({1, QStringLiteral("A")});
        orders.appendRow({2, QStringLiteral("B")});
        MemoryDataSource lines(QStringLiteral("Order Lines"),
                               {QStringLiteral("OrderID"), QStringLiteral("Item")});
        // The order lines are mixed on purpose: each order must pick its own out of the whole
        // list, and keep them in source order.
        lines.appendRow({2, QStringLiteral("b1")});
        lines.appendRow({1, QStringLiteral("a1")});
        lines.appendRow({2, QStringLiteral("b2")});
        Engine engine;
        engine.setLayout(layoutFrom(fixtures::kMasterDetailLayout));
        // The field pair is removed first, so that the filter set in the hook is the sole link
        // between the two sources. If it stayed, the test would pass even when the hook was never
        // called.
        if (byHook) {
            Band* detail = engine.findBand(QStringLiteral("Line"));
            detail->masterField.clear();
            detail->detailField.clear();
            // Called when the master moves to another row. The filter captures the ID by value
            // because it is still used after the hook has returned; column 0 is ID in the orders
            // and OrderID in the lines.
            lines.setMasterChanged([&lines](DataSource&, const DataSource& master) {
                const QVariant id = master.value(0);
                lines.setFilter([id](const MemoryDataSource::Row& row) { return row[0] == id; });
            });
        }
        engine.addDataSource(orders);
        engine.addDataSource(lines);
        QCOMPARE(engine.usedDataSources().size(), std::size_t(2));
        // The test has not opened either source itself, unlike most others here.
        engine.openUsedDataSources();
        // The child band with the note follows its order and comes before the detail lines, and
        // the line numbers start again at 1 for order B.
        QCOMPARE(engine.prepare().pages.front().texts(),
                 (QStringList{QStringLiteral("order A"), QStringLiteral("note A"),
                              QStringLiteral("1. a1"), QStringLiteral("order B"),
                              QStringLiteral("note B"), QStringLiteral("1. b1"),
                              QStringLiteral("2. b2")}));
    }

    void beforeOpenHookMayCancel()
    {
        SalesReport r;
        // The hook is asked when a source is about to be opened, and the fixture's source has to
        // be closed for prepare() to try that.
        r.sales->close();
        int asked = 0;
        QStringList events;
        r.sales->setBeforeOpen([&](DataSource& source) {
            events << QStringLiteral("open ") + source.userName();
            // Declines the first time, as 1 > 1 is false, and agrees the second time, so one
            // engine goes through a cancelled run and then a full one.
            return ++asked > 1;
        });
        r.engine.setBeginReport([&](Engine&) { events << QStringLiteral("begin"); });
        r.engine.setEndReport([&](Engine&) { events << QStringLiteral("end"); });
        try {
            r.engine.prepare();
            QFAIL("the report ran although the hook declined");
        } catch (const Cancelled& e) {
            QCOMPARE(e.message(), QStringLiteral("Report Cancelled"));
        }
        QVERIFY(!r.sales->isOpen());
        // Set for this source alone; the checks at the end compare it with reportData, which has
        // to stay open.
        r.sales->setCloseAfterReport(true);
        QCOMPARE(r.engine.prepare().pageCount(), 4);
        QCOMPARE(asked, 2);
        // The begin hook runs before sources are opened, so the cancelled run has a begin but no
        // end. Code that undoes in the end hook what it did in the begin hook cannot count on
        // being called after a cancel.
        QCOMPARE(events, (QStringList{QStringLiteral("begin"), QStringLiteral("open Sales"),
                                      QStringLiteral("begin"), QStringLiteral("open Sales"),
                                      QStringLiteral("end")}));
        QVERIFY(!r.sales->isOpen());
        QVERIFY(r.reportData->isOpen());
    }

    void aliasesAndVariablesAreWhatLayoutsSee()
    {
        MemoryDataSource company(QStringLiteral("Own Company"),
                                 {QStringLiteral("Name"), QStringLiteral("TaxRegistrationNo"),
                                  QStringLiteral("CompanyID"), QStringLiteral("TotBefTax")});
        // One field per line: a bare name keeps the field as it is, name=alias shows it under the
        // alias, and a leading minus hides it. The alias may contain characters such as # and
        // dots, which layouts must be able to use.
        company.setAliases(FieldAliases::fromText(
            QStringLiteral("Name\nTaxRegistrationNo=Tax Reg#\n-CompanyID\nTotBefTax=Tot.Bef.Tax")));
        company.appendRow(
            {QStringLiteral("Quorvane"), QStringLiteral("TX-9"), QStringLiteral("secret"), 12.5});
        company.open();
        Engine engine;
        engine.addDataSource(company);
        // The apostrophe has to survive the quoting: the printed line below shows it once, just as
        // it was passed in.
        engine.variables().set(QStringLiteral("Labels-Header"), QStringLiteral("lhYourRef"),
                               Variables::quoted(QStringLiteral("Customer's Ref")));
        engine.variables().set(QStringLiteral("Labels-Footer"), QStringLiteral("ShowPymtAdvice"),
                               QStringLiteral("True"));
        engine.setLayout(layoutFrom(fixtures::kAliasLayout));
        QCOMPARE(engine.prepare().pages.front().texts(),
                 QStringList{QStringLiteral("Customer's Ref: TX-9 25")});
        // Lists what layouts may see, in source order: the aliases replace the field names and the
        // hidden CompanyID is missing.
        QCOMPARE(company.displayNames(),
                 (QStringList{QStringLiteral("Name"), QStringLiteral("Tax Reg#"),
                              QStringLiteral("Tot.Bef.Tax")}));
        // Names are listed by category, so ShowPymtAdvice from Labels-Footer does not appear.
        QCOMPARE(engine.variables().names(QStringLiteral("Labels-Header")),
                 QStringList{QStringLiteral("lhYourRef")});

        engine.setLayout(layoutFrom(fixtures::kHiddenFieldLayout));
        try {
            engine.prepare();
            QFAIL("a hidden field was printed");
        } catch (const ExpressionError& e) {
            // The error carries the name of the layout object whose expression failed, so a user
            // can find it in the layout.
            QCOMPARE(e.objectName(), QStringLiteral("hidden"));
        }
    }

    void visibilityByExpression()
    {
        SalesReport r;
        // The condition is evaluated anew for each row. Page 3 holds the amounts 22 to 25 and
        // prints four of them; page 2 holds 11 to 21, where 21 alone is above 20.
        r.engine.findObject(QStringLiteral("txtAmount"))
            ->setVisibleIf(QStringLiteral("Sales.Amount > 20"));
        // The footer's condition is judged by the group it closes: Acme's total on page 3
        // disappears, although Best comes next, and Best's total on page 4 stays.
        r.engine.findBand(QStringLiteral("CustomerFooter"))->visibleIf =
            QStringLiteral("Sales.Customer = 'Best'");
        const PreparedReport report = r.engine.prepare();
        QCOMPARE(report.pages[2].findAll(QStringLiteral("txtAmount")).size(), std::size_t(4));
        QCOMPARE(report.pages[1].findAll(QStringLiteral("txtAmount")).size(), std::size_t(1));
        QVERIFY(!report.pages[2].find(QStringLiteral("txtCustomerTotal")));
        QVERIFY(report.pages[3].find(QStringLiteral("txtCustomerTotal")));
    }

    // No text is cut at the edge of its box: a number or a one-word caption stays on one line
    // and prints smaller when its box is too narrow; a text that fits keeps its size, and words
    // that fit wrap as they always did.
    void textsFitTheirBoxes_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("attributes");
        // The expected outcome of each row: smaller means printed below the designed 9 points,
        // wraps means the prepared item still allows line breaks.
        QTest::addColumn<bool>("smaller");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("amount wider than its column")
            << "[104858.93]" << 14.8 << R"(display="number" mask="#,##0.00")" << true << false;
        QTest::newRow("amount that fits")
            << "[58.93]" << 14.8 << R"(display="number" mask="#,##0.00")" << false << false;
        QTest::newRow("one-word caption") << "Discount%" << 10.0 << "" << true << false;
        // No display attribute marks this as a number; the result of the expression has to be kept
        // on one line all the same.
        QTest::newRow("formatted number in a wrapping text")
            << "[FormatFloat('#,##0.00', 1224987.5)]" << 16.0 << "" << true << false;
        QTest::newRow("words that fit wrap")
            << "Stainless steel hinge with screws" << 30.0 << "" << false << true;
        // Both at once: the long word forces a smaller font, but the text has several words and
        // may still wrap.
        QTest::newRow("one long word among short ones")
            << "see Kühlschrankthermostatgehäuse now" << 20.0 << "" << true << true;
        QTest::newRow("caption kept on one line")
            << "Unit Price" << 12.0 << R"(wordWrap="false")" << true << false;
    }
    void textsFitTheirBoxes()
    {
        QFETCH(QString, content);
        QFETCH(double, width);
        QFETCH(QString, attributes);
        QFETCH(bool, smaller);
        QFETCH(bool, wraps);
        Engine engine;
        // The width is filled in first; the other two values are then put in together in one pass,
        // so a percent sign in the content, as in Discount%, is not taken for a placeholder of the
        // second.
        engine.setLayout(
            layoutFrom(QStringLiteral(R"(<band kind="reportTitle" name="Title" height="20">
                <text name="t" width="%1" height="20" size="9" padding="1.2" %2>%3</text>
              </band>)")
                           .arg(width)
                           .arg(attributes, content)
                           .toUtf8()
                           .constData()));
        const PreparedReport report = engine.prepare();
        const PreparedItem* item = report.pages.front().find(QStringLiteral("t"));
        QVERIFY(item);
        QCOMPARE(item->font.size < 9.0, smaller);
        QCOMPARE(item->wordWrap, wraps);
        // The padding counts on both sides: a box of 14.8 mm with 1.2 mm padding leaves 12.4 mm
        // for the text.
        const double room = item->rect.width() - 2 * item->padding;
        // Measured with the font the item ended up with, not the designed one, and with its own
        // wrapping flag, so the check applies to what is printed.
        const double widest = widestWordWidth(item->text, item->font, item->wordWrap);
        QVERIFY2(widest <= room,
                 qPrintable(QStringLiteral("%1 mm of text in %2 mm").arg(widest).arg(room)));
        if (smaller) // no smaller than it needs to be
            QVERIFY2(widest > room * 0.9, qPrintable(QString::number(widest)));
    }

    // 80 mm pages with 5 mm margins, 6 mm footer and 4 mm column footer: the flow ends at 65 mm,
    // a 5 mm caption row leaves room for eleven 5 mm rows on a page.
    void tableCaptionsAndSummaryPlacing_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("atBottom");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QList<bool>>("captions"); // per page: column header and footer printed
        QTest::addColumn<double>("summaryTop");    // on the last page
        // Rows start at 10 mm, under the top margin and the caption row, so three of them end at
        // 25 mm.
        QTest::newRow("summary under the rows") << 3 << false << 1 << QList<bool>{true} << 25.0;
        // Eleven rows fill the page to exactly 65 mm and the summary moves on. Its page has no
        // rows, so the captions are left out and the summary starts at the top margin.
        QTest::newRow("summary alone on the last page")
            << 11 << false << 2 << QList<bool>{true, false} << 5.0;
        // 25 rows split into 11, 11 and 3, which puts the summary at 25 mm again.
        QTest::newRow("three pages of rows")
            << 25 << false << 3 << QList<bool>{true, true, true} << 25.0;
        QTest::newRow("empty list keeps its captions")
            << 0 << false << 1 << QList<bool>{true} << 10.0;
        QTest::newRow("at the bottom of the page") << 3 << true << 1 << QList<bool>{true} << 55.0;
        // The bottom position is the same 55 mm even on a page where the column footer is not
        // printed: the flow still ends at 65 mm.
        QTest::newRow("at the bottom of a page of its own")
            << 11 << true << 2 << QList<bool>{true, false} << 55.0;
        QTest::newRow("at the bottom under an empty list")
            << 0 << true << 1 << QList<bool>{true} << 55.0;
    }

    void tableCaptionsAndSummaryPlacing()
    {
        QFETCH(int, rows);
        QFETCH(bool, atBottom);
        QFETCH(int, pages);
        QFETCH(QList<bool>, captions);
        QFETCH(double, summaryTop);
        MemoryDataSource data(QStringLiteral("Rows"), {QStringLiteral("N")});
        for (int i = 1; i <= rows; ++i)
            data.appendRow({i});
        data.open();
        Engine engine;
        engine.addDataSource(data);
        // The layout text has one placeholder, for whether the summary goes to the bottom of the
        // page.
        engine.setLayout(
            Layout::loadFromData(QString::fromLatin1(fixtures::kTableLayout)
                                     .arg(atBottom ? QLatin1String("true") : QLatin1String("false"))
                                     .toUtf8()));
        const PreparedReport report = engine.prepare();
        // Must stay ahead of the loop: a failed comparison leaves the test, so the page index
        // below cannot run past the pages there are.
        QCOMPARE(report.pageCount(), pages);
        for (int p = 0; p < pages; ++p) {
            const PreparedPage& page = report.pages[std::size_t(p)];
            QCOMPARE(page.find(QStringLiteral("caption")) != nullptr, captions[p]);
            QCOMPARE(page.find(QStringLiteral("continued")) != nullptr, captions[p]);
            QCOMPARE(page.find(QStringLiteral("total")) != nullptr, p == pages - 1);
            // An empty list prints its captions but no row, so the row has to be looked up before
            // its position is checked.
            if (captions[p] && page.find(QStringLiteral("n")))
                QCOMPARE(page.find(QStringLiteral("n"))->rect.top(), 10.0);
        }
        const PreparedItem* total = report.pages.back().find(QStringLiteral("total"));
        QCOMPARE(total->rect.top(), summaryTop);
        // The rows are numbered from 1, so their sum is n(n + 1) / 2: 66 for eleven rows, 325 for
        // 25 and 0 for an empty list.
        QCOMPARE(total->text, QStringLiteral("Total %1").arg(rows * (rows + 1) / 2));
        // Every row printed once.
        int printed = 0;
        for (const PreparedPage& page : report.pages)
            for (const PreparedItem& item : page.items)
                printed += item.name == QLatin1String("n") ? 1 : 0;
        QCOMPARE(printed, rows);
    }

    // Address labels: across the page, then down, a new row and page when the row is full; a
    // group header ends the row it interrupts. The columns survive a save.
    void labelsFillColumnsAcrossThenDown()
    {
        MemoryDataSource people(QStringLiteral("People"),
                                {QStringLiteral("Town"), QStringLiteral("Name")});
        for (int i = 1; i <= 9; ++i)
            people.appendRow({i <= 5 ? QStringLiteral("Ayr") : QStringLiteral("Bute"),
                              QStringLiteral("P%1").arg(i)});
        people.open();
        Engine engine;
        engine.addDataSource(people);
        // 60 mm to a row and 10 mm margins: three rows of labels on a page 200 mm high.
        Layout layout = Layout::loadFromData(R"xml(<zolvoReport version="1" name="t">
          <page paper="custom" width="210" height="200"/>
          <group name="g" condition="People.Town">
            <band kind="groupHeader" name="Town" height="0"/>
            <band kind="masterData" name="Label" dataset="People" height="60" columns="3"
                  columnWidth="60" columnGap="5">
              <text name="n" width="60" height="5">[People.Name]</text>
            </band>
            <band kind="groupFooter" name="End" height="0"/>
          </group></zolvoReport>)xml");
        // Prepares from a copy that was saved and loaded again, so a column setting lost on saving
        // would move the labels and fail the checks below.
        engine.setLayout(Layout::loadFromData(layout.saveToData()));
        const PreparedReport report = engine.prepare();
        // Where a label is expected: the zero-based page, and its position in millimetres from the
        // page edge, margins included.
        struct Place {
            int page;
            double left, top;
        };
        // Ayr: P1-P3 on a row, P4-P5 under them; Bute starts a row of its own; P9 on page 2.
        const Place expected[] = {{0, 10, 10},  {0, 75, 10},   {0, 140, 10},
                                  {0, 10, 70},  {0, 75, 70},   {0, 10, 130},
                                  {0, 75, 130}, {0, 140, 130}, {1, 10, 10}};
        QCOMPARE(report.pageCount(), 2);
        for (int i = 0; i < 9; ++i) {
            const Place& e = expected[i];
            const PreparedItem* item = nullptr;
            // All labels share one object name, so the wanted one is picked by its text; the check
            // does not depend on the order of items on the page.
            for (const PreparedItem* candidate : report.pages[std::size_t(e.page)].findAll("n"))
                if (candidate->text == QStringLiteral("P%1").arg(i + 1))
                    item = candidate;
            QVERIFY2(item, qPrintable(QStringLiteral("P%1 not on page %2").arg(i + 1).arg(e.page)));
            QCOMPARE(item->rect.left(), e.left);
            QCOMPARE(item->rect.top(), e.top);
        }
    }

    void chartsLeaveOutEmptySeries()
    {
        MemoryDataSource chart(QStringLiteral("StkMvt-Chart"),
                               {QStringLiteral("Period"), QStringLiteral("Y1"),
                                QStringLiteral("Y2"), QStringLiteral("Y3")});
        // Y2 has no value in either row and is to be left out. Y3 has a zero here and a value in
        // the next row, so it stays.
        chart.appendRow({QStringLiteral("Jan 2023"), 10.0, QVariant(), 0.0});
        chart.appendRow({QStringLiteral("Feb 2023"), 20.0, QVariant(), 5.0});
        chart.open();
        Engine engine;
        engine.addDataSource(chart);
        engine.setLayout(layoutFrom(fixtures::kChartLayout));
        const PreparedReport report = engine.prepare();
        const PreparedItem* item = report.pages.front().find(QStringLiteral("chart"));
        // Leaves the test before the chart data is read through a null pointer.
        QVERIFY(item && item->chart);
        QCOMPARE(item->chart->labels,
                 (QStringList{QStringLiteral("Jan 2023"), QStringLiteral("Feb 2023")}));
        QCOMPARE(item->chart->series.size(), std::size_t(2));
        // With Y2 gone, Y3 moves up to index 1 and must bring its own title and values along. Its
        // zero is kept, so that the values still line up with the two period labels.
        QCOMPARE(item->chart->series[1].title, QStringLiteral("Wood"));
        QCOMPARE(item->chart->series[1].values, (std::vector<double>{0.0, 5.0}));
    }
};

// Creates the application object before running the slots; measuring text with fonts relies on the
// GUI one. The generated moc file is included below because the Q_OBJECT class is declared in a
// source file, not in a header.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
