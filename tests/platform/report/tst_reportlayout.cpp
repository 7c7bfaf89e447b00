// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QTemporaryDir>
#include <QTest>

#include "Fixtures.h"
#include "platform/report/Error.h"
#include "platform/report/Layout.h"
#include "platform/report/ObjectProperties.h"
#include "platform/report/PreparedFile.h"

using namespace report;

// Reads, writes and compares report layouts without running a report. The accepting tests load a
// layout, partly change it through its objects, save it, and compare the bytes or properties after
// loading it again. The refusing tests feed in broken, foreign or oversized input and check the
// exception's text and, for layout errors, the position. Every test builds its own layouts and
// temporary files, so they share no state and can run in any order.
class TestReportLayout : public QObject {
    Q_OBJECT

private slots:
    void savedLayoutReadsBackTheSame()
    {
        Layout layout = Layout::loadFromData(fixtures::kSalesLayout);
        auto image = std::make_unique<ImageObject>();
        image->setName(QStringLiteral("imgLogo"));
        image->setGeometry(QRectF(1, 2, 30, 15));
        image->source = ImageSource::Embedded;
        // The 14 bytes are the eight up to the second line feed, the five of " fake" and the
        // literal's closing zero byte. Embedded data thus has to survive zero and control bytes,
        // which XML text cannot hold as they are.
        image->data = QByteArray("\x89PNG\r\n\x1a\n fake", 14);
        image->fit = ImageFit::Stretch;
        // The band owns its objects: the pointer is moved in, and image is null from here on.
        layout.pageHeader->objects.push_back(std::move(image));
        auto chart = std::make_unique<ChartObject>();
        chart->setName(QStringLiteral("chSales"));
        chart->chartKind = ChartKind::Pie;
        chart->dataset = QStringLiteral("Sales");
        // The title is text with the expression in brackets, while the values are a bare
        // expression without them.
        chart->series.push_back({QStringLiteral("[ReportData.\"Series1Title\"]"),
                                 QStringLiteral("Sales.Amount"), QColor(Qt::red)});
        layout.reportSummary->objects.push_back(std::move(chart));
        layout.page.landscape = true;
        layout.reportSummary->printAtBottom = true;
        // Pasted text keeps its control characters and Windows line ends.
        const QString pasted = QStringLiteral("Two\r\nlines\u000Bwith\u0007bell \\u{7}");
        static_cast<TextObject*>(layout.findObject(QStringLiteral("txtCustomer")))->text = pasted;

        const QByteArray saved = layout.saveToData();
        const Layout again = Layout::loadFromData(saved);
        // Equal bytes show that reader and writer agree, but a property that the writer drops
        // would pass this too. The checks below therefore look at single properties of the layout
        // read back.
        QCOMPARE(again.saveToData(), saved);
        // The fixture's page is 100 x 80 mm upright, and landscape swaps the sides.
        QCOMPARE(again.page.size(), QSizeF(80, 100));
        QCOMPARE(again.body.front().group->condition, QStringLiteral("Sales.\"Customer\""));
        QVERIFY(again.body.front().group->resetPageNumber);
        QVERIFY(again.reportSummary->printAtBottom);
        auto* amount = static_cast<TextObject*>(again.findObject(QStringLiteral("txtAmount")));
        QCOMPARE(amount->hAlign, HAlign::Right);
        QCOMPARE(amount->displayMask, QStringLiteral("#,##0.00;(#,##0.00)"));
        QCOMPARE(static_cast<TextObject*>(again.findObject(QStringLiteral("txtCustomer")))->text,
                 pasted);
        auto* logo = static_cast<ImageObject*>(again.findObject(QStringLiteral("imgLogo")));
        QCOMPARE(logo->data, QByteArray("\x89PNG\r\n\x1a\n fake", 14));
        QCOMPARE(static_cast<ChartObject*>(again.findObject(QStringLiteral("chSales")))
                     ->series.front()
                     .color,
                 QColor(Qt::red));
        // Enumerations are stored as words, not as numbers, so reordering their values does not
        // change what a saved file means.
        QVERIFY(saved.contains("orientation=\"landscape\""));
        QVERIFY(saved.contains("kind=\"pie\""));

        // The same layout also goes through a real file, since the steps above only used data in
        // memory.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sales.zrl"));
        again.saveToFile(path);
        QCOMPARE(Layout::loadFromFile(path).saveToData(), saved);
    }

    // Every property the table lists survives the file with a value other than its default,
    // so the reader and the writer cannot drift apart from the table.
    void everyPropertyOfTheTableRoundTrips_data()
    {
        QTest::addColumn<int>("kind");
        // The rows come from the list of kinds itself, so a kind added there is tested without
        // touching this file.
        for (const auto& [kind, word] : kObjectKinds)
            QTest::newRow(word) << int(kind);
    }
    void everyPropertyOfTheTableRoundTrips()
    {
        QFETCH(int, kind);
        Layout layout = Layout::loadFromData(fixtures::kSalesLayout);
        const auto kinds = ObjectKind(kind);
        std::unique_ptr<ReportObject> o = makeObject(kinds);
        o->setName(QStringLiteral("probe"));
        // Works through the table alone: every entry's set() puts a chosen value on a new object,
        // and after saving and loading the same entry's get() has to return it.
        const auto& table = objectProperties(kinds);
        // With an empty or nearly empty table the loops below would pass without proving anything.
        QVERIFY(table.size() > 7);
        std::vector<QVariant> values;
        for (const auto& p : table) {
            QVariant v;
            switch (p.type) {
            case PropertyType::Length:
                v = p.defaultValue.toDouble() + 3.25;
                break;
            case PropertyType::Points:
                v = 12.5;
                break;
            case PropertyType::Bool:
                // The opposite of the default, so a flag that is left out of the file reads back
                // wrong and is noticed.
                v = !p.defaultValue.toBool();
                break;
            case PropertyType::Text:
                // Where a text allows only certain words, the last of them is used; any other gets
                // a value with spaces, an equals sign and quotes, which the file has to preserve.
                v = p.choices.isEmpty() ? QStringLiteral("x = 'y'") : p.choices.last();
                break;
            case PropertyType::Color:
                v = QVariant::fromValue(QColor(0x12, 0x34, 0x56));
                break;
            case PropertyType::Choice:
                // The next choice after the default, wrapping round at the end: with three words,
                // default 0 gives 1 and default 2 gives 0. It differs from the default as long as
                // there are two words or more.
                v = (p.defaultValue.toInt() + 1) % int(p.words.size());
                break;
            case PropertyType::Frame: {
                Frame f;
                // Only two sides are set, so sides mixed up on the way through the file show in
                // the comparison.
                f.left = f.bottom = true;
                f.width = 0.7;
                f.color = Qt::red;
                v = QVariant::fromValue(f);
                break;
            }
            }
            p.set(*o, v);
            // Kept in table order: values[i] belongs to table[i] when the results are compared.
            values.push_back(v);
        }
        layout.reportSummary->objects.push_back(std::move(o));
        const Layout again = Layout::loadFromData(layout.saveToData());
        const ReportObject* back = again.findObject(QStringLiteral("probe"));
        QVERIFY(back);
        for (std::size_t i = 0; i < table.size(); ++i) {
            const QVariant got = table[i].get(*back);
            // A frame is compared part by part, which also shows which part was lost.
            if (table[i].type == PropertyType::Frame) {
                const Frame f = got.value<Frame>(), e = values[i].value<Frame>();
                QVERIFY(f.left && !f.top && !f.right && f.bottom);
                QCOMPARE(f.width, e.width);
                QCOMPARE(f.color, e.color);
            } else {
                // The label in the message tells which property failed, as one row covers the
                // whole table of a kind.
                QVERIFY2(got == values[i], table[i].label);
            }
        }
    }

    // A saved layout holds what was set: an attribute at the value the reader assumes anyway is
    // left out, so that saving a shipped layout does not double its size.
    void savedLayoutLeavesOutDefaults()
    {
        const QByteArray file = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<zolvoReport version="1" name="Plain">
  <page paper="A4" orientation="portrait" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10"/>
  <band kind="reportTitle" name="Title" height="10">
    <text name="t" left="0" top="0" width="50" height="5" bold="true">Hello</text>
  </band>
  <band kind="pageFooter" name="Footer" height="6"/>
</zolvoReport>)xml";
        const Layout layout = Layout::loadFromData(file);
        const QByteArray saved = layout.saveToData();
        // None of these attributes stands in the file above, so one found in the saved data was
        // written only to repeat a default.
        for (const char* attribute : {"italic=", "underline=", "wordWrap=", "visible=", "stretch=",
                                      "shrink=", "padding=", "printOnFirstPage=", "hAlign="})
            QVERIFY2(!saved.contains(attribute), attribute);
        // The position is expected in the file even at 0, unlike the attributes above.
        for (const char* kept : {"bold=\"true\"", "width=\"50\"", "left=\"0\""})
            QVERIFY2(saved.contains(kept), kept);
        // Allows a fifth more than the input: 500 bytes may become just under 600. The
        // multiplication has to come first, as 6 / 5 alone is 1 in whole numbers.
        QVERIFY2(saved.size() < file.size() * 6 / 5, saved.constData());
        QCOMPARE(Layout::loadFromData(saved).saveToData(), saved);
    }

    void listsTheDatasetsItReads()
    {
        const Layout layout = Layout::loadFromData(fixtures::kSalesLayout);
        // The list must hold each dataset once and in this order. The extra parentheses keep the
        // commas inside the braces from splitting the macro's arguments.
        QCOMPARE(layout.usedDatasets(),
                 (QStringList{QStringLiteral("Sales"), QStringLiteral("ReportData")}));
    }

    void errorsNameLineAndColumn_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<qint64>("line");
        QTest::addColumn<QString>("reason");
        const QByteArray head = "<zolvoReport version=\"1\" name=\"x\">\n";
        QTest::newRow("unknown band kind")
            << head + "  <band kind=\"header\" name=\"b\"/>\n</zolvoReport>" << qint64(2)
            << "\"kind\" must be one of reportTitle, pageHeader, columnHeader, masterData, "
               "detailData, "
               "groupHeader, groupFooter, child, columnFooter, reportSummary, pageFooter, not "
               "\"header\"";
        QTest::newRow("bad millimetres")
            << head + "  <band kind=\"reportTitle\" name=\"b\">\n    <text name=\"t\" "
                      "left=\"1cm\"/>\n  </band>\n</zolvoReport>"
            << qint64(3) << "\"left\" must be a number of millimetres, not \"1cm\"";
        QTest::newRow("duplicate name") << head + "  <band kind=\"reportTitle\" name=\"b\">\n    "
                                                  "<line name=\"B\"/>\n  </band>\n</zolvoReport>"
                                        << qint64(3) << "the name \"B\" is used twice";
        QTest::newRow("unknown attribute")
            << head + "  <band kind=\"reportTitle\" name=\"b\" script=\"x\"/>\n</zolvoReport>"
            << qint64(2) << "unknown attribute \"script\" of <band>";
        QTest::newRow("unknown element")
            << head + "  <script>ShowMessage(1)</script>\n</zolvoReport>" << qint64(2)
            << "unexpected element <script>";
        // A picture can come from a field or be stored in the layout, but a layout cannot name a
        // file to load.
        QTest::newRow("picture from a file path")
            << head + "  <band kind=\"reportTitle\" name=\"b\">\n    <image name=\"i\" "
                      "source=\"file\"/>\n  </band>\n</zolvoReport>"
            << qint64(3) << "\"source\" must be one of none, field, embedded, not \"file\"";
        QTest::newRow("page bottom for a list band")
            << head + "  <band kind=\"masterData\" name=\"m\" dataset=\"d\" "
                      "printAtBottom=\"true\"/>\n</zolvoReport>"
            << qint64(2) << "only the report summary prints at the bottom of the page";
        QTest::newRow("data band without dataset")
            << head + "  <band kind=\"masterData\" name=\"m\"/>\n</zolvoReport>" << qint64(2)
            << "data band \"m\" needs a dataset";
        QTest::newRow("too many series")
            << head + "  <band kind=\"reportSummary\" name=\"s\">\n    <chart name=\"c\" "
                      "dataset=\"d\">\n"
                      "      <series values=\"1\"/><series values=\"2\"/><series values=\"3\"/>\n"
                      "      <series values=\"4\"/><series values=\"5\"/>\n    </chart>\n  "
                      "</band>\n</zolvoReport>"
            << qint64(5) << "a chart has at most 4 series";
        QTest::newRow("columns outside a list band")
            << head + "  <band kind=\"reportTitle\" name=\"b\" columns=\"3\"/>\n</zolvoReport>"
            << qint64(2) << "only a masterData band prints in columns";
        QTest::newRow("band inside labels")
            << head + "  <band kind=\"masterData\" name=\"m\" dataset=\"d\" columns=\"2\">\n"
                      "    <band kind=\"child\" name=\"c\"/>\n  </band>\n</zolvoReport>"
            << qint64(3) << "a band printed in columns holds no other band";
        QTest::newRow("broken xml")
            << head + "  <band kind=\"reportTitle\" name=\"b\">\n</zolvoReport>" << qint64(3)
            << "Opening and ending tag mismatch.";
        // The version is refused at the root element, and the message names both the file's
        // version and the one that can be read.
        QTest::newRow("newer format")
            << QByteArray("<zolvoReport version=\"7\" name=\"x\"/>") << qint64(1)
            << "the layout was written in format version 7; this program reads version 1 and older";
    }

    void errorsNameLineAndColumn()
    {
        QFETCH(QByteArray, xml);
        QFETCH(qint64, line);
        QFETCH(QString, reason);
        try {
            Layout::loadFromData(xml);
            QFAIL("the layout was accepted");
        } catch (const LayoutError& e) {
            QCOMPARE(e.reason(), reason);
            QCOMPARE(e.line(), line);
            // Only the presence of a column is checked; the exact number is left open.
            QVERIFY(e.column() > 0);
            QVERIFY(e.message().startsWith(QStringLiteral("Line %1, column ").arg(line)));
        }
    }

    void otherFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("pdf") << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n");
        // Well-formed XML with a foreign root element has to get the same answer as a file that is
        // no XML at all.
        QTest::newRow("other xml")
            << QByteArray("<?xml version=\"1.0\"?><TfrxReport Version=\"4\"/>");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("plain text") << QByteArray("Invoice layout\n");
    }

    void otherFilesAreRefused()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("layout.fr3"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes out what is still buffered; before that the loader could find the file
        // empty.
        file.close();
        try {
            Layout::loadFromFile(path);
            QFAIL("a file of another kind was accepted");
        } catch (const LayoutError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("is not a Zolvo 13 report layout")),
                     qPrintable(e.message()));
            QVERIFY(e.message().contains(path));
        }
    }

    // Layout, prepared report and picture files are read whole (and layouts stored in the
    // database): past the stated size they are refused before anything is read, and a device
    // that tells no size is held to the same limit.
    void filesPastTheSizeLimitAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        // A negative size means that no file is created and the path stays at the endless device.
        QTest::addColumn<qint64>("size"); // -1: /dev/zero
        QTest::addColumn<QString>("message");
        // The first arg() call fills %1 with the kind of file and leaves %2 for the path, which is
        // known only in the test itself.
        const QString tooLarge = QStringLiteral("The %1 %2 is larger than 32 MB");
        QTest::newRow("layout") << "layout" << report::kMaxFileSize + 1
                                << tooLarge.arg(QStringLiteral("layout file"));
        // Exactly the limit is still accepted. The empty message says that no size error is
        // expected.
        QTest::newRow("layout at the limit") << "layout" << report::kMaxFileSize << QString();
        // The device never ends, so a reader that trusted the missing size would go on reading for
        // ever.
        QTest::newRow("layout without a size")
            << "layout" << qint64(-1) << tooLarge.arg(QStringLiteral("layout file"));
        QTest::newRow("prepared report") << "prepared" << report::kMaxFileSize + 1
                                         << tooLarge.arg(QStringLiteral("report file"));
        QTest::newRow("picture") << "picture" << report::kMaxFileSize + 1
                                 << tooLarge.arg(QStringLiteral("picture"));
    }
    void filesPastTheSizeLimitAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString path = QStringLiteral("/dev/zero");
        if (size >= 0) {
            path = dir.filePath(QStringLiteral("big"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size)); // sparse: nothing written
        }
        QString error;
        try {
            if (kind == QLatin1String("layout"))
                Layout::loadFromFile(path);
            else if (kind == QLatin1String("prepared"))
                report::loadPreparedFile(path);
            else
                QVERIFY(report::ImageObject().embedFile(path));
        } catch (const LayoutError&) {
            // Not a layout, but read as one: the size let it through.
        } catch (const report::Error& e) {
            // A size refusal has to arrive as a plain Error. As a LayoutError it would be
            // swallowed above, the text would stay empty and the comparison would fail.
            error = e.message();
        }
        // Calling arg() on the empty message would find no place marker, so it is compared as it
        // is.
        QCOMPARE(error, message.isEmpty() ? message : message.arg(path));
    }
};

QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
