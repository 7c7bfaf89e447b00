// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QTemporaryDir>
#include <QTest>

#include "Fixtures.h"
#include "platform/report/Error.h"
#include "platform/report/Layout.h"

using namespace report;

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
        image->data = QByteArray("\x89PNG\r\n\x1a\n fake", 14);
        image->fit = ImageFit::Stretch;
        layout.pageHeader->objects.push_back(std::move(image));
        auto chart = std::make_unique<ChartObject>();
        chart->setName(QStringLiteral("chSales"));
        chart->chartKind = ChartKind::Pie;
        chart->dataset = QStringLiteral("Sales");
        chart->series.push_back({QStringLiteral("[ReportData.\"Series1Title\"]"),
                                 QStringLiteral("Sales.Amount"), QColor(Qt::red)});
        layout.reportSummary->objects.push_back(std::move(chart));
        layout.page.landscape = true;
        // Pasted text keeps its control characters and Windows line ends.
        const QString pasted = QStringLiteral("Two\r\nlines\u000Bwith\u0007bell \\u{7}");
        static_cast<TextObject*>(layout.findObject(QStringLiteral("txtCustomer")))->text = pasted;

        const QByteArray saved = layout.saveToData();
        const Layout again = Layout::loadFromData(saved);
        QCOMPARE(again.saveToData(), saved);
        QCOMPARE(again.page.size(), QSizeF(80, 100));
        QCOMPARE(again.body.front().group->condition, QStringLiteral("Sales.\"Customer\""));
        QVERIFY(again.body.front().group->resetPageNumber);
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
        QVERIFY(saved.contains("orientation=\"landscape\""));
        QVERIFY(saved.contains("kind=\"pie\""));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sales.zrl"));
        again.saveToFile(path);
        QCOMPARE(Layout::loadFromFile(path).saveToData(), saved);
    }

    void listsTheDatasetsItReads()
    {
        const Layout layout = Layout::loadFromData(fixtures::kSalesLayout);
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
        QTest::newRow("picture from a file path")
            << head + "  <band kind=\"reportTitle\" name=\"b\">\n    <image name=\"i\" "
                      "source=\"file\"/>\n  </band>\n</zolvoReport>"
            << qint64(3) << "\"source\" must be one of none, field, embedded, not \"file\"";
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
        QTest::newRow("broken xml")
            << head + "  <band kind=\"reportTitle\" name=\"b\">\n</zolvoReport>" << qint64(3)
            << "Opening and ending tag mismatch.";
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
            QVERIFY(e.column() > 0);
            QVERIFY(e.message().startsWith(QStringLiteral("Line %1, column ").arg(line)));
        }
    }

    void otherFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("pdf") << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n");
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
};

QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
