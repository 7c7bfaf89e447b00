// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Every shipped report layout, on an empty company and on a filled one: it loads, reads only
// what the report data module publishes, and prints its title and, where it totals, the total
// of the company's rows.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "ReportsFixture.h"
#include "platform/report/Engine.h"
#include "platform/report/Output.h"
#include "platform/ui/Formatter.h"

namespace {

// ZOLVO_SOURCE_DIR is a string literal supplied by the build and joined to the path at compile
// time, so the tests read the layouts from the source tree and do not depend on the working
// directory.
const QString kLayouts = QStringLiteral(ZOLVO_SOURCE_DIR "/templates/Reports");

// Stands in for running a dialog: it accepts at once, without an event loop or a user. The result
// is read back from the dialog rather than assumed, so a dialog whose own accept() declines would
// still report that it was not accepted.
int acceptAll(QDialog& d)
{
    d.accept();
    return d.result();
}

// Rows that the listings of receipts, payments, accounts, jobs, sales persons and taxes read,
// over the shared report company of March 2023.
void seedLedger(db::Session& s)
{
    // The updates below change documents and lines that reporttest::seed has already inserted, so
    // this must run after it. On a company without those rows the updates would match nothing and
    // the expected totals would not come out.
    const auto run = [&s](const char* sql, db::Params p = {}) {
        s.execute(QString::fromUtf8(sql), p);
    };
    run(R"(INSERT INTO "GLAccounts" ("ID", "Name") VALUES (500, 'Sales'))");
    run(R"(INSERT INTO "GLAccounts" ("ID", "Name") VALUES (600, 'Bank'))");
    run(R"(UPDATE "DocMain" SET "TotReceived" = 50 WHERE "ID" = 'D1')");
    // One account, job and sales person are shared by the three documents, so the reports by
    // account, by job and by sales person all draw on the same rows. Account 500 was inserted
    // above; the job and the sales person are not created here.
    run(R"(UPDATE "DocMain" SET "AccountID" = 500, "JobID" = 'J1', "SalesmanID" = 'S1'
           WHERE "ID" IN ('D1', 'D6', 'D8'))");
    // Takes the highest tax ID present instead of fixing one here. The same value is bound to both
    // lines below, whose amounts after tax, 10 + 1 = 11 and 3 + 0.3 = 3.3, are the totals expected
    // of the sales and the purchase tax reports.
    const QVariant tax = s.selectValue(QStringLiteral("SELECT MAX(\"ID\") FROM \"Tax\""));
    run(R"(UPDATE "DocDet" SET "TaxID" = ?, "AmtBefTax" = 10, "TaxAmt" = 1, "AmtAftTax" = 11
           WHERE "ID" = 'L1')",
        {tax});
    run(R"(UPDATE "DocDet" SET "TaxID" = ?, "AmtBefTax" = 3, "TaxAmt" = 0.3, "AmtAftTax" = 3.3
           WHERE "ID" = 'L7')",
        {tax});
    // The two receipts, 40 here and 150 below, make the 190.00 expected of the receipt listings.
    // Both are dated in March 2023, inside the period the tests ask for, and both are booked to
    // account 600.
    run(R"(INSERT INTO "Receipt" ("MainID", "ID", "Date", "ReceiptRef", "PymtMode", "Description",
           "ChqNo", "ACCode", "Amount") VALUES ('D1', 'R1', ?, 'OR001', 'Cash', 'Part', '', 600, 40))",
        {QDate(2023, 3, 5)});
    run(R"(INSERT INTO "Receipt" ("MainID", "ID", "Date", "ReceiptRef", "PymtMode", "Description",
           "ChqNo", "ACCode", "Amount")
           VALUES ('D2', 'R2', ?, 'OR002', 'Cheque', 'Payment', 'CHQ55', 600, 150))",
        {QDate(2023, 3, 20)});
    run(R"(INSERT INTO "Payment" ("MainID", "ID", "Date", "PaymentRef", "PymtMode", "Description",
           "ChqNo", "ACCode", "Amount")
           VALUES ('D8', 'P1', ?, 'PV001', 'Cheque', 'Supplies', 'CHQ9', 600, 25))",
        {QDate(2023, 3, 9)});
}

QString pdfText(const QString& pdf)
{
    // The final "-" makes pdftotext write to standard output, and -layout keeps text that shares a
    // printed line together, so captions and amounts come out much as they stand on the page.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // waitForFinished is false both when the program could not start and when it runs past 30
    // seconds. The marker returned then holds no report title, so the caller's title check fails
    // and prints the marker as the reason.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The total each report prints for the filled company; reports that do not total have none.
const QHash<QString, QString>& fixtureTotals()
{
    // Keys are layout names without the extension; values are the text as printed, not numbers.
    // The figures can be cross-checked: Sls-Listing's 293.00 is 310.00 of invoices less 20.00 of
    // credit notes plus 3.00 of debit notes, and Job-PLSummary's 50.00 is the 90.00 of Sls-ByJob
    // less the 40.00 of Purc-ByJob. A change to either seed function means working these out
    // again.
    static const QHash<QString, QString> totals = {
        {"DL-Invoices", "310.00"},
        {"DL-CreditNotes", "20.00"},
        {"DL-DebitNotes", "3.00"},
        {"DL-Quotations", "30.00"},
        {"DL-PurchaseOrders", "40.00"},
        {"DL-ProformaInvoices", "0.00"},
        {"Sls-Listing", "293.00"},
        {"Sls-Journal", "293.00"},
        {"Sls-Journal-Summ", "293.00"},
        {"SlsChart-BySlsPersonPie", "293.00"},
        {"SlsChart-ByPeriodBarH", "293.00"},
        {"SlsChart-ByPeriodBarV", "293.00"},
        {"SlsChart-ByPeriodBarPie", "293.00"},
        {"StkMvtChart-ByGroup", "13.00"},
        {"Sls-ByAccount", "90.00"},
        {"Sls-SummOfAC", "90.00"},
        {"Sls-ByJob", "90.00"},
        {"Sls-BySlsPerson", "90.00"},
        {"Receipt-Listing", "190.00"},
        {"Receipt-Journal", "190.00"},
        {"Receipt-ByAccount", "190.00"},
        {"Receipt-SummOfAC", "190.00"},
        {"Receipt-OffReceipt", "150.00"},
        {"Purc-Listing", "40.00"},
        {"Purc-Journal", "40.00"},
        {"Purc-ByAccount", "40.00"},
        {"Purc-ByJob", "40.00"},
        {"Pymt-Listing", "25.00"},
        {"Pymt-Journal", "25.00"},
        {"Creditor-Detailed", "40.00"},
        {"Creditor-Summary", "40.00"},
        {"Dbtr-Sel-Detailed", "303.00"},
        {"Dbtr-Ageing-Detailed", "303.00"},
        {"Dbtr-Ageing-Summary", "303.00"},
        {"C-Statement-Simple", "203.00"},
        {"C-Statement-Ageing", "203.00"},
        {"C-Statement-Receipts", "203.00"},
        {"Tax-SlsDetailed", "11.00"},
        {"Tax-SlsSummary", "11.00"},
        {"Tax-PurcDetailed", "3.30"},
        {"Tax-PurcSummary", "3.30"},
        {"Job-PLDetailed", "50.00"},
        {"Job-PLByAC", "50.00"},
        {"Job-PLSummary", "50.00"},
        {"InvtList-StockVal", "15.00"},
        {"InvtList-Detailed", "15.00"},
        {"StkMvt-ByItem", "6.00"},
        {"StkMvt-ByRecipient", "-19.00"}, // the dialog chooses all customers
    };
    return totals;
}

QStringList shippedLayouts()
{
    // Dropping the four characters of ".zrl" gives the names used as keys in fixtureTotals and as
    // test rows. The case-insensitive sort must stay the same as the one applied to the seeded
    // names, because the two lists are compared element by element.
    QStringList names = QDir(kLayouts).entryList({QStringLiteral("*.zrl")}, QDir::Files);
    for (QString& n : names)
        n.chop(4);
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace

// Qt Test runs each private slot as a test and, where a slot with the same name plus "_data"
// exists, once for each row that slot adds. Most of the tests follow one path: open a fixture
// company, create the report data module on it, publish its data to an engine, load a layout,
// prepare it, then check the prepared items or the text of the PDF.
class TestShippedReports : public QObject {
    Q_OBJECT

private slots:
    // The seeded report list names exactly the shipped files.
    void everySeededReportHasItsLayout()
    {
        // The seed is not parsed as JSON. Splitting at the quotes turns each string value into a
        // piece of its own, and the pieces ending in ".zrl" are the report files. Duplicates are
        // kept, so a layout seeded twice fails the comparison.
        QFile seed(QStringLiteral(ZOLVO_SOURCE_DIR "/forms/CompanySeed.json"));
        QVERIFY(seed.open(QIODevice::ReadOnly));
        const QByteArray json = seed.readAll();
        QStringList seeded;
        for (const QString& word : QString::fromUtf8(json).split(QLatin1Char('"')))
            if (word.endsWith(QLatin1String(".zrl")))
                seeded << word.chopped(4);
        seeded.sort(Qt::CaseInsensitive);
        // Adding or removing a report means changing this count along with the seed and the layout
        // folder. It also catches a report dropped from both places at once, which the comparison
        // of the two lists would let through.
        QCOMPARE(seeded.size(), 71);
        QCOMPARE(seeded, shippedLayouts());
        // A misspelt key in the totals table would never be looked up, and layoutPrints would then
        // skip the total of that report without a word. This makes such a key fail here.
        for (const QString& name : fixtureTotals().keys())
            QVERIFY2(seeded.contains(name), qPrintable(name));
    }

    // A listing over several pages: each page after the first names the company and the
    // report, every page has the column captions, the pages are numbered "N of M", and the
    // grand total closes the last page only.
    void longListingsRepeatTheirHeadings()
    {
        testsupport::CompanyFixture f;
        if (!f.isValid())
            QSKIP("no database for this backend");
        f.openAsOwner();
        f.seedDocumentTypes();
        db::Session& s = f.module->dbMainSession();
        s.execute(QStringLiteral(
            R"(INSERT INTO "Recipient" ("ID", "Type", "Name") VALUES ('C1', 1, 'Acme Trading'))"));
        const int invoices = 120;
        // Numbers run from IN1000 to IN1119. The day is 1 + i % 28, so it cycles through 1 to 28
        // March and stays inside the period set below; i = 30, for example, gives 3 March.
        for (int i = 0; i < invoices; ++i)
            s.execute(
                QStringLiteral(R"(INSERT INTO "DocMain" ("ID", "DocTypeID", "DocNo", "DocDate",
                       "CustomerID", "TotBefTax", "TotTax", "TotAftTax", "TotReceived")
                       VALUES (?, 1, ?, ?, 'C1', 10, 0, 10, 0))"),
                {QStringLiteral("D%1").arg(i), QStringLiteral("IN%1").arg(1000 + i),
                 QDate(2023, 3, 1 + i % 28)});
        TdmodReports& reports = TdmodReports::Create(*f.module, *f.main);
        // A failed QVERIFY or QCOMPARE returns from the function, so the module is released by a
        // guard rather than by a last statement. The guard is declared after the fixture and
        // therefore runs before the fixture, whose module and main objects were handed to Create,
        // is destroyed.
        const auto free = qScopeGuard([] { TdmodReports::Free(); });
        f.module->ReportCriteria.StartDate = QDateTime(QDate(2023, 3, 1), QTime(0, 0));
        f.module->ReportCriteria.EndDate = QDateTime(QDate(2023, 3, 31), QTime(23, 59));
        report::Engine engine;
        engine.setFormatSettings(f.module->CompanyFormatter().settings());
        reports.PublishTo(engine);
        engine.loadFromFile(kLayouts + QStringLiteral("/DL-Invoices.zrl"));
        const report::PreparedReport prepared = engine.prepare();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
        report::writePdf(prepared, pdf);
        const int pages = prepared.pageCount();
        // Three pages are the least that give a first, a middle and a last page, so a heading that
        // goes missing only in the middle can be noticed.
        QVERIFY(pages >= 3);
        for (int page = 1; page <= pages; ++page) {
            // Each page is extracted alone, with -f and -l set to the same number. Text taken from
            // the whole file would let a heading on one page hide its absence on another.
            QProcess p;
            p.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                     QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
            QVERIFY(p.waitForFinished(30000));
            const QString text = QString::fromUtf8(p.readAllStandardOutput());
            QVERIFY2(text.contains(QStringLiteral("Invoice Listing")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Balance Due")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages)),
                     qPrintable(text));
            // Comparing with page == pages checks both directions: the total must be on the last
            // page and must not be on an earlier one. The amount is 120 invoices of 10 each,
            // printed with a thousands separator as 1,200.00.
            QCOMPARE(text.contains(QStringLiteral("Total of 120 document(s)")), page == pages);
            QCOMPARE(text.contains(QStringLiteral("1,200.00")), page == pages);
        }
    }

    void layoutPrints_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("filled");
        // Each layout gives two rows, one for each company. The row name carries the layout and
        // the state, so a single case can be picked out on the command line.
        for (const QString& name : shippedLayouts()) {
            QTest::newRow(qPrintable(name + QStringLiteral(" empty"))) << name << false;
            QTest::newRow(qPrintable(name + QStringLiteral(" filled"))) << name << true;
        }
    }

    void layoutPrints()
    {
        QFETCH(QString, file);
        QFETCH(bool, filled);
        // The reports only read, so each of the two companies serves every layout.
        std::unique_ptr<testsupport::CompanyFixture>& company = filled ? filled_ : empty_;
        // The reference is bound to the member itself, so the company made for the first row that
        // needs it is kept for later rows. A fixture that turns out invalid is kept too, and the
        // rows after it skip without trying to build another.
        if (!company) {
            company = std::make_unique<testsupport::CompanyFixture>();
            if (company->isValid()) {
                company->openAsOwner();
                company->seedDocumentTypes();
                // The order matters, because seedLedger updates documents that the shared seed
                // inserts. The empty company still gets its document types, but no documents.
                if (filled) {
                    reporttest::seed(company->module->dbMainSession());
                    seedLedger(company->module->dbMainSession());
                }
            }
        }
        if (!company->isValid())
            QSKIP("no database for this backend");
        testsupport::CompanyFixture& f = *company;
        TdmodReports& reports = TdmodReports::Create(*f.module, *f.main);
        // The company outlives this row but the report module does not: each row creates its own
        // and releases it here, also when a check fails halfway.
        const auto free = qScopeGuard([] { TdmodReports::Free(); });
        // The criteria belong to the shared company's module, so values left by an earlier row
        // would still be there. Each row therefore sets them afresh.
        TReportCriteria& criteria = f.module->ReportCriteria;
        criteria.StartDate = QDateTime(QDate(2023, 3, 1), QTime(0, 0));
        criteria.EndDate = QDateTime(QDate(2023, 3, 31), QTime(23, 59, 59, 999));
        criteria.InvtSelection = 0;
        criteria.RecipSelection = 0;
        // The chart dialogs take their own period: the first quarter, two sub groups.
        TChartCriteria& chart = f.module->ChartCriteria;
        chart.StartDate = QDateTime(QDate(2023, 1, 1), QTime(0, 0));
        chart.EndDate = criteria.EndDate;
        chart.SubGroupID1 = QStringLiteral("G1");
        chart.SeriesTitle1 = QStringLiteral("Hardware");
        chart.Series2Enabled = true;
        chart.SubGroupID2 = QStringLiteral("G2");
        chart.SeriesTitle2 = QStringLiteral("Paints");
        // Reports that would ask the user something go through this hook, so no window waits for
        // input during the run.
        reports.ExecDialog = acceptAll;
        reports.SelectCustomDocType = [] { return 9999; }; // a type without documents
        reports.WriteReportData([&](db::Dataset& d) {
            d.setValue(QStringLiteral("ProductName"), QStringLiteral("Zolvo 13"));
        });

        const report::Layout layout = report::Layout::loadFromFile(kLayouts + QLatin1Char('/') +
                                                                   file + QStringLiteral(".zrl"));
        const QString title = layout.name;
        // An empty title would make the later search meaningless, since any text contains the
        // empty string.
        QVERIFY(!title.isEmpty());
        report::Engine engine;
        engine.setFormatSettings(f.module->CompanyFormatter().settings());
        reports.PublishTo(engine);
        // Checked before preparing, so that a data set the layout uses but the module does not
        // publish is reported by its name.
        for (const QString& ds : layout.usedDatasets())
            QVERIFY2(reports.DataSource(ds), qPrintable(ds + QStringLiteral(" is not published")));
        // The engine gets the layout after a trip through saveToData and loadFromData, not the one
        // read from the file. Anything printing depends on that saving loses therefore shows up as
        // a failure here.
        engine.setLayout(report::Layout::loadFromData(layout.saveToData()));
        // An unpublished field stops the report with the field's name.
        report::PreparedReport prepared;
        // Turns an exception into a failure of this row, with its message. QFAIL returns from the
        // function, so the guard still releases the module.
        try {
            prepared = engine.prepare();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QVERIFY(prepared.pageCount() >= 1);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        report::writePdf(prepared, pdf);
        // With the variable set to an existing directory, the PDFs are kept for viewing after the
        // temporary directory is gone. The copy is made before the text is checked, so the PDF of
        // a report that fails those checks is kept as well. QFile::copy does not overwrite, hence
        // the removal first.
        if (qEnvironmentVariableIsSet("ZOLVO_REPORT_PDFS")) {
            const QString out = qEnvironmentVariable("ZOLVO_REPORT_PDFS") + QLatin1Char('/') +
                                file + (filled ? QStringLiteral("-filled") : QString()) +
                                QStringLiteral(".pdf");
            QFile::remove(out);
            QFile::copy(pdf, out);
        }
        const QString text = pdfText(pdf);
        // Runs of spaces and line breaks are reduced to single spaces, so a title that -layout
        // spaced out or that wrapped onto a second line is still found. The total is searched in
        // the unreduced text.
        const QString plain = QString(text).simplified();
        QVERIFY2(plain.contains(title), qPrintable(title + QStringLiteral(" missing:\n") + text));
        QVERIFY2(text.contains(QStringLiteral("Page 1 of ")), qPrintable(text));
        // A report without an entry gives an empty string, and its total is then not checked.
        // Where there is one, it must stand between white space or the ends of the text: "3.00" is
        // not found inside "293.00", and escaping keeps the dot from matching any other character.
        const QString total = fixtureTotals().value(file);
        if (filled && !total.isEmpty())
            QVERIFY2(
                text.contains(QRegularExpression(
                    QStringLiteral("(^|\\s)%1(\\s|$)").arg(QRegularExpression::escape(total)))),
                qPrintable(total + QStringLiteral(" missing:\n") + text));
    }

    // Customers, vendors and jobs that share a name (or a job number) are still two groups,
    // each with its own total.
    void namesakesGroupApart_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QStringList>("totals");
        // The expected totals come from the documents in the test: C1 has 10 + 40 = 50 and C2 has
        // 20, while V1 has 2 + 3 = 5 and V2 has 7. Groups merged by name would show 70.00 and
        // 12.00 instead.
        QTest::newRow("receipts") << "Receipt-Journal"
                                  << "Total for Acme" << QStringList{"50.00", "20.00"};
        QTest::newRow("payments") << "Pymt-Journal"
                                  << "Total for Supply Co" << QStringList{"5.00", "7.00"};
        QTest::newRow("sales by job") << "Sls-ByJob"
                                      << "Total for job JB1" << QStringList{"50.00", "20.00"};
        QTest::newRow("purchases by job") << "Purc-ByJob"
                                          << "Total for job JB1" << QStringList{"5.00", "7.00"};
        QTest::newRow("sales by customer") << "Sls-Journal"
                                           << "Total for Acme" << QStringList{"50.00", "20.00"};
    }
    void namesakesGroupApart()
    {
        QFETCH(QString, file);
        QFETCH(QString, footer);
        QFETCH(QStringList, totals);
        testsupport::CompanyFixture f;
        if (!f.isValid())
            QSKIP("no database for this backend");
        f.openAsOwner();
        f.seedDocumentTypes();
        db::Session& s = f.module->dbMainSession();
        const auto run = [&s](const char* sql, db::Params p = {}) {
            s.execute(QString::fromUtf8(sql), p);
        };
        run(R"(INSERT INTO "Recipient" ("ID", "Type", "Name") VALUES ('C1', 1, 'Acme'))");
        run(R"(INSERT INTO "Recipient" ("ID", "Type", "Name") VALUES ('C2', 1, 'Acme'))");
        run(R"(INSERT INTO "Recipient" ("ID", "Type", "Name") VALUES ('V1', 2, 'Supply Co'))");
        run(R"(INSERT INTO "Recipient" ("ID", "Type", "Name") VALUES ('V2', 2, 'Supply Co'))");
        run(R"(INSERT INTO "Job" ("ID", "JobNo", "Name") VALUES ('J1', 'JB1', 'Fit out'))");
        run(R"(INSERT INTO "Job" ("ID", "JobNo", "Name") VALUES ('J2', 'JB1', 'Fit out'))");
        // The second customer's (and job's) document numbers fall between the first's.
        struct Doc {
            const char *id, *no, *recipient, *job;
            int type;
            double total;
        };
        // Because of the interleaving, rows sorted by document number alone would break the first
        // customer into two groups, 10 and 40, around the second's 20. The test thus catches
        // groups that are split as well as groups that are merged.
        const Doc docs[] = {{"D1", "IN1", "C1", "J1", 1, 10}, {"D2", "IN2", "C2", "J2", 1, 20},
                            {"D3", "IN3", "C1", "J1", 1, 40}, {"P1", "PO1", "V1", "J1", 8, 2},
                            {"P2", "PO2", "V2", "J2", 8, 7},  {"P3", "PO3", "V1", "J1", 8, 3}};
        for (const Doc& d : docs) {
            // The total is bound twice, before and after tax, with both taxes at zero, so a report
            // shows the same figure whichever of the two it adds up.
            run(R"(INSERT INTO "DocMain" ("ID", "DocTypeID", "DocNo", "DocDate", "CustomerID",
                   "JobID", "TotBefTax", "TotTax", "TotTax2", "TotAftTax", "TotReceived")
                   VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, ?, 0))",
                {QLatin1String(d.id), d.type, QLatin1String(d.no), QDate(2023, 3, 10),
                 QLatin1String(d.recipient), QLatin1String(d.job), d.total, d.total});
            // Each document is settled in full by one entry, a receipt for type 1 and a payment
            // for the others. The receipt and payment journals therefore expect the same totals as
            // the reports on the documents.
            run(d.type == 1 ? R"(INSERT INTO "Receipt" ("MainID", "ID", "Date", "ReceiptRef",
                                 "Amount") VALUES (?, ?, ?, ?, ?))"
                            : R"(INSERT INTO "Payment" ("MainID", "ID", "Date", "PaymentRef",
                                 "Amount") VALUES (?, ?, ?, ?, ?))",
                {QLatin1String(d.id), QStringLiteral("R") + QLatin1String(d.id), QDate(2023, 3, 12),
                 QStringLiteral("REF") + QLatin1String(d.no), d.total});
        }
        TdmodReports& reports = TdmodReports::Create(*f.module, *f.main);
        const auto free = qScopeGuard([] { TdmodReports::Free(); });
        TReportCriteria& criteria = f.module->ReportCriteria;
        criteria.StartDate = QDateTime(QDate(2023, 3, 1), QTime(0, 0));
        criteria.EndDate = QDateTime(QDate(2023, 3, 31), QTime(23, 59, 59, 999));
        criteria.RecipSelection = 0;
        reports.ExecDialog = acceptAll;
        report::Engine engine;
        engine.setFormatSettings(f.module->CompanyFormatter().settings());
        reports.PublishTo(engine);
        engine.loadFromFile(kLayouts + QLatin1Char('/') + file + QStringLiteral(".zrl"));
        const report::PreparedReport prepared = engine.prepare();
        // Reads the prepared items instead of a PDF, since only they tell which band a text
        // belongs to. Limiting the list to group footers keeps amounts in detail rows and grand
        // totals from matching.
        QStringList shown;
        for (const report::PreparedPage& page : prepared.pages)
            for (const report::PreparedItem& item : page.items)
                if (item.bandKind == report::BandKind::GroupFooter && !item.text.isEmpty())
                    shown << item.text;
        // Both groups print the same caption, so it must occur exactly twice: once would mean that
        // the namesakes were merged, three times that one of them was split.
        QCOMPARE(shown.count(footer), 2);
        // The list is searched for whole items, so "5.00" is not satisfied by an item reading
        // "25.00".
        for (const QString& total : totals)
            QVERIFY2(shown.contains(total), qPrintable(shown.join(QLatin1Char('|'))));
    }

    // The period line prints the period the rows were read for, whatever the report header
    // held before (another report's dates, or none when no window wrote them).
    void periodIsTheRowsPeriod_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("absent");
        QTest::newRow("period") << "Sls-Listing"
                                << "Period: %1 to %2"
                                << "As at";
        QTest::newRow("as at") << "Dbtr-Ageing-Summary"
                               << "As at %2"
                               << "Period:";
    }
    void periodIsTheRowsPeriod()
    {
        QFETCH(QString, file);
        QFETCH(QString, line);
        QFETCH(QString, absent);
        reporttest::Company c;
        if (!c.ready())
            QSKIP("no database for this backend");
        const auto free = qScopeGuard([] { TdmodReports::Free(); });
        c.reports->ExecDialog = acceptAll;
        // Puts dates from January 2020 into the report header on purpose. If a report printed them
        // instead of the period of its rows, the comparison with March 2023 below would fail.
        c.reports->WriteReportData([](db::Dataset& d) {
            d.setValue(QStringLiteral("StartDate"), QDate(2020, 1, 1));
            d.setValue(QStringLiteral("EndDate"), QDate(2020, 1, 31));
        });
        report::Engine engine;
        engine.setFormatSettings(c.f.module->CompanyFormatter().settings());
        c.reports->PublishTo(engine);
        engine.loadFromFile(kLayouts + QLatin1Char('/') + file + QStringLiteral(".zrl"));
        const QStringList texts = engine.prepare().pages.front().texts();
        const ui::Formatter& format = c.f.module->CompanyFormatter();
        // The placeholders are filled with replace() because QString::arg() fills the lowest
        // number present: in "As at %2" the first arg() would put the start date where the end
        // date belongs. Dates go through the company's formatter, so the test does not fix a date
        // format.
        const QString expected =
            QString(line)
                .replace(QStringLiteral("%1"), format.formatDate(QDate(2023, 3, 1)))
                .replace(QStringLiteral("%2"), format.formatDate(QDate(2023, 3, 31)));
        QVERIFY2(texts.contains(expected), qPrintable(texts.join(QLatin1Char('|'))));
        // A report must show only its own kind of line: no "As at" beside a period, and no
        // "Period:" on a report drawn up as at a date.
        for (const QString& t : texts)
            QVERIFY2(!t.startsWith(absent), qPrintable(t));
    }

private:
    // Filled on first use by layoutPrints and kept until the test object is destroyed, so the
    // costly setup is done at most once for each company and not once for each layout.
    std::unique_ptr<testsupport::CompanyFixture> empty_, filled_;
};

// Supplies main() and the application object, which must exist before any dialog is created. The
// include after it is needed because a class with Q_OBJECT defined in a .cpp file has its
// generated code compiled into that same file.
QTEST_MAIN(TestShippedReports)
#include "tst_shippedreports.moc"
