// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The sales, receipt, purchase, payment, tax, summary, debtor, creditor and job datasets, the
// sales chart, the stock chart and the debtor statement table on both engines, over a company
// whose figures are worked out by hand (AnalysisFixture.h).
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "company/UdlgBase.h"
#include "platform/report/Engine.h"
#include "platform/report/Error.h"
#include "platform/report/Layout.h"
#include "platform/report/Painter.h"
#include "platform/ui/Formatter.h"
#include "tests/reports/AnalysisFixture.h"
#include "tests/reports/ReportsFixture.h"

using reporttest::Company;

// Each series' values, as a chart draws them.
Q_DECLARE_METATYPE(std::vector<std::vector<double>>)

#define BOOKS(var)                                                                                 \
    if (testsupport::backend() == testsupport::Backend::Postgres)                                  \
        ZOLVO_REQUIRE_SERVER();                                                                    \
    Company var;                                                                                   \
    QVERIFY2(var.ready(analysistest::seed), "cannot create the test database")

namespace {

// Answers each criteria dialog through its controls: the radio button (if any), the pick
// list entry (if any), then OK.
void answer(Company& c, const QString& radio, const QString& combo = {}, const QString& id = {})
{
    // The strings are captured by value because the handler runs later, when a dataset opens and
    // answer() has long returned. The dialog is not executed here: the clicks run its slots
    // directly, and the handler's return value stands for the user's choice.
    c.reports->ExecDialog = [radio, combo, id](QDialog& d) {
        if (!radio.isEmpty()) {
            auto* button = d.findChild<QRadioButton*>(radio);
            // A misspelt or renamed button stops the test here. Otherwise the dialog would be
            // accepted with its default choice and the figures might match by chance.
            if (!button)
                throw std::logic_error("no such radio button");
            button->click();
        }
        if (!combo.isEmpty()) {
            auto* box = d.findChild<QComboBox*>(combo);
            // The entry is found by the ID in its user data and not by its text, since C1 and C2
            // are both shown as Acme.
            box->setCurrentIndex(box->findData(id, Qt::UserRole));
        }
        static_cast<TdlgBase&>(d).btnOK->click();
        // If the OK handler refused the input, the dialog is rejected, so the report sees a
        // cancel.
        if (d.result() != QDialog::Accepted)
            d.reject();
        return d.result();
    };
}

// Adds up a column, with a null counting as 0. Rounding to four decimals removes binary noise,
// which matters most when the expected total is 0, as a relative comparison allows no error there.
// Four places still keep the smallest seeded figure: 5 x 1.2345 = 6.1725.
double sum(const QVariantList& values)
{
    double total = 0;
    for (const QVariant& v : values)
        total += v.toDouble();
    return std::round(total * 10000) / 10000;
}

// Builds the expected list inside parentheses, because the commas of a bare braced list would
// split the arguments of QCOMPARE.
QVariantList money(std::initializer_list<QVariant> values)
{
    return QVariantList(values);
}

// Values as doubles, an empty value as an invalid QVariant.
QVariantList amounts(const QVariantList& values)
{
    // Each filled value becomes a double, so the comparison with money() does not depend on the
    // field's own type. Null stays apart from 0, which the ageing and chart tests rely on.
    QVariantList out;
    for (const QVariant& v : values)
        out << (v.isNull() ? QVariant() : QVariant(v.toDouble()));
    return out;
}

// The stock chart as bars of its four series, the sales of each month as bars and the sales of
// each customer as slices.
const char kChartsLayout[] = R"xml(<zolvoReport version="1" name="Charts">
  <page paper="A4" orientation="portrait"/>
  <band kind="reportSummary" name="Summary" height="250">
    <chart name="stock" kind="verticalBar" width="180" height="80" dataset="StkMvt-Chart"
           labels='"StkMvt-Chart".XAxis' title="Stock out">
      <series title="Hardware" values='"StkMvt-Chart".Y1'/>
      <series title="Paints" values='"StkMvt-Chart".Y2'/>
      <series title="Timber" values='"StkMvt-Chart".Y3'/>
      <series title="Off" values='"StkMvt-Chart".Y4'/>
    </chart>
    <chart name="months" kind="verticalBar" top="85" width="180" height="70"
           dataset="SalesSumm-ByPeriod" labels='"SalesSumm-ByPeriod".Period' title="Sales">
      <series title="Sales" values='"SalesSumm-ByPeriod".TotalSales'/>
    </chart>
    <chart name="customers" kind="pie" top="160" width="180" height="80"
           dataset="SalesSumm-ByCustomer" labels='"SalesSumm-ByCustomer".Customer'
           title="Sales by customer">
      <series title="Sales" values='"SalesSumm-ByCustomer".TotalSales'/>
    </chart>
  </band>
</zolvoReport>)xml";

// ZOLVO_SCREENSHOTS names a folder that gets a picture of the page as printed.
void savePage(const report::PreparedPage& page, const QString& name)
{
    // Without the variable nothing is drawn or written, so a normal run leaves no files behind.
    const QString folder = qEnvironmentVariable("ZOLVO_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    // The page size is in millimetres, so an A4 page of 210 x 297 becomes an image of 840 x 1188
    // pixels.
    const double pxPerMm = 4;
    QImage image((page.size * pxPerMm).toSize(), QImage::Format_RGB32);
    // A new QImage holds uninitialised memory, so the paper has to be painted before the page is.
    image.fill(Qt::white);
    QPainter painter(&image);
    report::PagePainter().paint(painter, page, pxPerMm);
    // Painting is ended before saving, so that everything drawn has reached the image.
    painter.end();
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Both chart dialogs as they open on 15 January to 10 March 2023: monthly, sales, the stock
// chart's series Hardware, Paints and Timber, the fourth off.
void answerChartDialogs(Company& c)
{
    // The window starts and ends inside a month on purpose. The tests still expect whole months:
    // the invoice of 10 January lies before the start and the one of 25 March after the end, yet
    // both are counted.
    c.reports->ReportWindowPeriod = [] {
        return std::optional(std::pair(QDateTime(QDate(2023, 1, 15), QTime(0, 0)),
                                       QDateTime(QDate(2023, 3, 10), QTime(0, 0))));
    };
    // One handler serves the period dialog and the stock chart dialog. Each control is looked up
    // and skipped when the dialog at hand lacks it, so a renamed control shows up only as wrong
    // figures later.
    c.reports->ExecDialog = [](QDialog& d) {
        if (auto* monthly = d.findChild<QRadioButton*>("rbMonthly"))
            monthly->click();
        if (auto* sales = d.findChild<QRadioButton*>("rbSales"))
            sales->click();
        for (const auto& [combo, id] :
             {std::pair("lkpSub1", "G1"), std::pair("lkpSub2", "G2"), std::pair("lkpSub3", "G3")})
            if (auto* box = d.findChild<QComboBox*>(combo))
                box->setCurrentIndex(box->findData(QString::fromLatin1(id), Qt::UserRole));
        // Only the second and third series are ticked, and the fourth is left as the dialog opens,
        // which the tests expect to be off.
        for (const char* tick : {"cb2", "cb3"})
            if (auto* box = d.findChild<QCheckBox*>(tick))
                box->setChecked(true);
        static_cast<TdlgBase&>(d).btnOK->click();
        return d.result();
    };
}

} // namespace

// Each test body, and each data row of it, builds its own company with BOOKS, so a test may add
// rows or change criteria without touching the next one. The usual course is to set the dialog
// answers or criteria first and then read columns by dataset name, since reading is what opens the
// dataset. The expected figures follow from AnalysisFixture.h, so a changed seed row usually
// shifts several tests at once.
class TestAnalysisReports : public QObject {
    Q_OBJECT

private slots:
    // Every dataset's rows and grand total; a detail report and its summary agree.
    void totals_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("total");
        // March sales: 250 - 100 (credit note) + 80 + 20 + 60.
        QTest::newRow("sales by number") << "Sales-ByRefNo"
                                         << "TotBefTax" << 5 << 310.0;
        QTest::newRow("sales by customer") << "Sales-ByCustomer"
                                           << "TotBefTax" << 5 << 310.0;
        // Three rows, one for each customer ID: C1 250 - 100, C2 80 and C3 20 + 60. The two
        // customers called Acme must not be merged.
        QTest::newRow("summary by customer") << "SalesSumm-ByCustomer"
                                             << "TotalSales" << 3 << 310.0;
        QTest::newRow("sales by sales person") << "Sales-BySalesPerson"
                                               << "TotBefTax" << 5 << 310.0;
        // The groups are S1 with 250 - 100, S2 with 20, and the rest with 80 + 60, where IN4 names
        // a deleted sales person.
        QTest::newRow("summary by sales person") << "SalesSumm-BySalesperson"
                                                 << "TotalSales" << 3 << 310.0;
        // Documents without a job are left out, so IN2 and IN4 are missing: 250 - 100 + 20.
        QTest::newRow("sales by job") << "Sales-ByJob"
                                      << "TotBefTax" << 3 << 170.0;
        // Only documents with an account count: 250 - 100 + 80.
        QTest::newRow("sales by account") << "Sales-ByAccount"
                                          << "TotBefTax" << 3 << 230.0;
        QTest::newRow("receipt list") << "Receipt-List"
                                      << "Amount" << 3 << 185.0;
        QTest::newRow("receipt journal") << "Receipt-Jrnl"
                                         << "Amount" << 3 << 185.0;
        // RC3 has no account and is left out: 100 + 80, against 185 in the full list.
        QTest::newRow("receipts by account") << "Receipt-ByAC"
                                             << "Amount" << 2 << 180.0;
        // Purchases are totalled after tax: 33 for PO1 and 15 for PO2.
        QTest::newRow("purchase list") << "Purc-List"
                                       << "TotAftTax" << 2 << 48.0;
        QTest::newRow("purchases of all vendors") << "Purc-ByVendor"
                                                  << "TotAftTax" << 2 << 48.0;
        // PO1 is the only order with a job, and also the only one with an account, so this case
        // and the next expect the same row.
        QTest::newRow("purchases by job") << "Purc-ByJob"
                                          << "TotAftTax" << 1 << 33.0;
        QTest::newRow("purchases by account") << "Purc-ByAC"
                                              << "TotAftTax" << 1 << 33.0;
        QTest::newRow("payment list") << "Pymt-List"
                                      << "PymtAmount" << 2 << 25.0;
        QTest::newRow("payment journal") << "Pymt-Jrnl"
                                         << "PymtAmount" << 2 << 25.0;
        // PY2 has no account, which leaves PY1's 10.
        QTest::newRow("payments by account") << "Pymt-ByAC"
                                             << "PymtAmount" << 1 << 10.0;
        // 25 - 10 + 2 + 6: the line under half a cent and the line without a code are out.
        QTest::newRow("sales tax") << "Tax-Sales"
                                   << "AmtTax" << 4 << 23.0;
        // The same four lines before tax, 250 - 100 + 20 + 60. IN2's 80 has no tax code and does
        // not count.
        QTest::newRow("sales before tax") << "Tax-Sales"
                                          << "AmtBefTax" << 4 << 230.0;
        QTest::newRow("purchase tax") << "Tax-Purc"
                                      << "TaxAmt" << 1 << 3.0;
        QTest::newRow("second sales tax") << "Tax2-Sales"
                                          << "AmtTax2" << 1 << 3.0;
        // No purchase line carries the second tax. This is the empty case: no rows, and a sum of
        // exactly 0.
        QTest::newRow("second purchase tax") << "Tax2-Purc"
                                             << "AmtTax2" << 0 << 0.0;
        // 175 - 110 + 10 + 17 + 69; the invoice paid after rounding and April's are out.
        QTest::newRow("debtors") << "Debtors-Sel"
                                 << "BalDue" << 5 << 161.0;
        // IN1 owes 275 - 100 = 175 and CN1 takes off 110. IN2 of the other trade customer has 80 -
        // 79.995 = 0.005 open and is not listed.
        QTest::newRow("trade debtors") << "Debtors-Trd"
                                       << "BalDue" << 2 << 65.0;
        // 10 for IN0, 22 - 5 = 17 for DN1 and 69 for IN4.
        QTest::newRow("other debtors") << "Debtors-Otrs"
                                       << "BalDue" << 3 << 96.0;
        // PO1 owes 33 - 10 = 23, and PO2 is paid in full and drops out.
        QTest::newRow("creditors") << "Creditors"
                                   << "BalDue" << 1 << 23.0;
        // JB1: 250 - 100 - 30 (its purchase order); JB2: 20; JB3 has only a quotation.
        QTest::newRow("job profit") << "Job-PnL"
                                    << "sTotBefTax" << 4 << 140.0;
        // Unlike the sales by account, this dataset keeps a document without an account, so DN1
        // still counts and both profit reports agree.
        QTest::newRow("job profit by account") << "Job-PnLByAC"
                                               << "sTotBefTax" << 4 << 140.0;
    }

    void totals()
    {
        QFETCH(QString, userName);
        QFETCH(QString, field);
        QFETCH(int, rows);
        QFETCH(double, total);
        BOOKS(c);
        answer(c, {}); // every dialog as it opens: all customers, vendors, sales persons, jobs
        const QVariantList values = c.column(userName, field);
        // The row count is compared first, because a wrong set of rows could still add up to the
        // right total.
        QCOMPARE(values.size(), rows);
        QCOMPARE(sum(values), total);
    }

    void summariesKeepEachCustomerAndSalesPerson()
    {
        BOOKS(c);
        answer(c, {});
        // Two customers of one name are two rows, each with its own sales.
        QCOMPARE(c.texts("SalesSumm-ByCustomer", "Customer"),
                 (QStringList{"Acme", "Acme", "Cole"}));
        // C1 has 250 - 100, C2 has 80 and C3 has 20 + 60. Swapped or merged Acme rows would show
        // here, as the names alone cannot tell them apart.
        QCOMPARE(amounts(c.column("SalesSumm-ByCustomer", "TotalSales")),
                 money({150.0, 80.0, 80.0}));
        // No sales person and a deleted one are one group, in the detail as in the summary.
        QCOMPARE(c.texts("SalesSumm-BySalesperson", "Salesperson"),
                 (QStringList{"No sales person", "Sam Seller", "Sue Seller"}));
        // The first group is IN2's 80 with no sales person plus IN4's 60 with one who no longer
        // exists.
        QCOMPARE(amounts(c.column("SalesSumm-BySalesperson", "TotalSales")),
                 money({140.0, 150.0, 20.0}));
        QCOMPARE(c.texts("Sales-BySalesPerson", "SalespersonName"),
                 (QStringList{"No sales person", "No sales person", "Sam Seller", "Sam Seller",
                              "Sue Seller"}));
        // Rows of one customer stay together even where another customer has the same name, so a
        // layout that groups by ID gets one group each.
        QCOMPARE(c.texts("Sales-ByCustomer", "CustomerID"),
                 (QStringList{"C1", "C1", "C2", "C3", "C3"}));
    }

    void selections_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("expected");
        // Each case picks an ID whose March documents are known. C2 shares its name with C1, so a
        // filter on the name would bring in IN1 and CN1 as well.
        QTest::newRow("one customer's sales") << "Sales-ByCustomer"
                                              << "dblkupRecipients"
                                              << "C2"
                                              << "DocNo" << QStringList{"IN2"};
        QTest::newRow("one customer's receipts") << "Receipt-Jrnl"
                                                 << "dblkupRecipients"
                                                 << "C3"
                                                 << "ReceiptRef" << QStringList{"RC3"};
        QTest::newRow("one vendor's purchases") << "Purc-ByVendor"
                                                << "dblkupRecipients"
                                                << "V2"
                                                << "DocNo" << QStringList{"PO2"};
        QTest::newRow("one sales person's sales") << "Sales-BySalesPerson"
                                                  << "dblkupSalesPerson"
                                                  << "S2"
                                                  << "DocNo" << QStringList{"DN1"};
        QTest::newRow("one customer's debts") << "Debtors-Sel"
                                              << "dblkupRecipients"
                                              << "C1"
                                              << "DocNo" << QStringList{"IN1", "CN1"};
    }

    void selections()
    {
        QFETCH(QString, userName);
        QFETCH(QString, combo);
        QFETCH(QString, id);
        QFETCH(QString, field);
        QFETCH(QStringList, expected);
        BOOKS(c);
        // The criteria dialogs of these datasets share the button name rbSelected and differ only
        // in the pick list, so a single body can serve them all.
        answer(c, "rbSelected", combo, id);
        QCOMPARE(c.texts(userName, field), expected);
        // value(0) gives an empty string when there is no row, so a missing criteria text fails
        // the check instead of reading past the end of the list.
        QVERIFY(!c.texts("ReportData", "RecordsExtracted").value(0).isEmpty());
    }

    void debtors()
    {
        BOOKS(c);
        answer(c, {});
        // By customer name, then date: a credit note with nothing received owes back.
        QCOMPARE(c.texts("Debtors-Sel", "DocNo"), (QStringList{"IN1", "CN1", "IN0", "DN1", "IN4"}));
        // The balance is the total after tax less what was received: 275 - 100, then 0 - 110 for
        // the credit note, 10 - 0, 22 - 5 and 69 - 0.
        QCOMPARE(amounts(c.column("Debtors-Sel", "BalDue")),
                 money({175.0, -110.0, 10.0, 17.0, 69.0}));
        // CN1's received amount is NULL in the table and must come out as 0 here. amounts() would
        // show a null as an empty value and the comparison would fail.
        QCOMPARE(amounts(c.column("Debtors-Sel", "TotReceived")),
                 money({100.0, 0.0, 0.0, 5.0, 0.0}));
        // Overdue days after the terms: 0, -9 (current), 44, 11, 6.
        const QVariant e;
        // IN1 of 1 March with 30 days falls due on 31 March, the end date itself, so it is still
        // current. The buckets of the other rows must be null and not 0.
        QCOMPARE(amounts(c.column("Debtors-Sel", "OutsCurrent")), money({175.0, -110.0, e, e, e}));
        QCOMPARE(amounts(c.column("Debtors-Sel", "Outs1_30")), money({e, e, e, 17.0, 69.0}));
        // IN0 is dated 15 February with no credit days: 13 days to the end of February and 31 in
        // March make 44.
        QCOMPARE(amounts(c.column("Debtors-Sel", "Outs31_60")), money({e, e, 10.0, e, e}));
        // IN4's sales person is deleted and gives an empty name here, whereas the sales reports
        // put such a document under "No sales person".
        QCOMPARE(c.texts("Debtors-Sel", "SalesPerson"),
                 (QStringList{"Sam Seller", "Sam Seller", "", "Sue Seller", ""}));
        // IN2 belongs to a trade customer but is missing, since its open 0.005 comes from
        // rounding.
        QCOMPARE(c.texts("Debtors-Trd", "DocNo"), (QStringList{"IN1", "CN1"}));
        QCOMPARE(c.texts("Debtors-Otrs", "DocNo"), (QStringList{"IN0", "DN1", "IN4"}));
        QCOMPARE(c.texts("Creditors", "PORefNo"), QStringList{"PO1"});
    }

    // The cases stand on both sides of each bucket's edge: 0 and 1, 30 and 31, 60 and 61, 90 and
    // 91 days. An off-by-one in the day count or in a comparison moves at least one of them into
    // the wrong column.
    void ageing_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("terms");
        QTest::addColumn<QString>("bucket");
        // The end date is 31 March 2023 at 23:59:59.999: days count on dates.
        QTest::newRow("due today") << QDate(2023, 3, 1) << 30 << "OutsCurrent";
        QTest::newRow("dated on the end date") << QDate(2023, 3, 31) << 0 << "OutsCurrent";
        QTest::newRow("1 day") << QDate(2023, 3, 30) << 0 << "Outs1_30";
        QTest::newRow("30 days") << QDate(2023, 3, 1) << 0 << "Outs1_30";
        // The terms are taken off first: 1 February plus 30 days is 3 March, which leaves 28 days
        // to 31 March. Counted from the document date it would be 58 days and fall in the next
        // bucket.
        QTest::newRow("28 days after terms") << QDate(2023, 2, 1) << 30 << "Outs1_30";
        QTest::newRow("31 days") << QDate(2023, 2, 28) << 0 << "Outs31_60";
        QTest::newRow("60 days") << QDate(2023, 1, 30) << 0 << "Outs31_60";
        QTest::newRow("61 days") << QDate(2023, 1, 29) << 0 << "Outs61_90";
        QTest::newRow("89 days") << QDate(2023, 1, 1) << 0 << "Outs61_90";
        // From 31 December to 31 March is 31 + 28 + 31 = 90 days, the last that belongs to this
        // bucket. One day earlier opens the next.
        QTest::newRow("90 days") << QDate(2022, 12, 31) << 0 << "Outs61_90";
        QTest::newRow("91 days") << QDate(2022, 12, 30) << 0 << "Outs91";
    }

    void ageing()
    {
        QFETCH(QDate, date);
        QFETCH(int, terms);
        QFETCH(QString, bucket);
        BOOKS(c);
        db::Session& s = c.f.module->dbMainSession();
        s.execute("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", \"CreditTerms\") "
                  "VALUES ('C9', 1, 'Aged', ?)",
                  {terms});
        // The received amount is not given, so the whole 12.34 is expected to be open.
        s.execute("INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", \"DocDate\", "
                  "\"CustomerID\", \"TotAftTax\") VALUES ('A1', 1, 'AG1', ?, 'C9', 12.34)",
                  {date});
        // With the criteria marked as preset and the new customer selected, no dialog has to be
        // answered, and A1 is the only row in each column read below.
        c.reports->CriteriaPreset = true;
        c.criteria().SelectedID = "C9";
        // All five buckets are read, so an amount that appears in two of them fails as surely as
        // one in the wrong place.
        for (const char* b : {"OutsCurrent", "Outs1_30", "Outs31_60", "Outs61_90", "Outs91"})
            QCOMPARE(amounts(c.column("Debtors-Sel", b)),
                     money({bucket == QLatin1String(b) ? QVariant(12.34) : QVariant()}));
    }

    void taxLines()
    {
        BOOKS(c);
        // IN1 appears once although two of its lines have a tax code, because the line of 0.004 is
        // left out. Rows come by document number, not by date.
        QCOMPARE(c.texts("Tax-Sales", "DocNo"), (QStringList{"CN1", "DN1", "IN1", "IN4"}));
        // The credit note counts as negative, the debit note as positive.
        QCOMPARE(amounts(c.column("Tax-Sales", "AmtAftTax")), money({-110.0, 22.0, 275.0, 69.0}));
        QCOMPARE(c.texts("Tax-Sales", "TaxCode"), (QStringList{"GST", "GST", "GST", "GST"}));
        QCOMPARE(c.texts("Tax2-Sales", "TaxName"), QStringList{"State tax"});
        // The value is I2 and not PAINT because the seed writes the item's ID into the line's own
        // product field, so this checks that the line's text is shown and not the item's.
        QCOMPARE(c.texts("Tax2-Sales", "ItemProductID"), QStringList{"I2"});
    }

    void jobs_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("job");
        QTest::addColumn<QStringList>("jobs");
        QTest::addColumn<double>("profit");
        // JB1 has three documents, IN1, CN1 and PO1, and the datasets give one row for each.
        const QStringList jb1 = {"JB1", "JB1", "JB1"};
        QTest::newRow("all") << "rbAllJobs"
                             << "" << (jb1 + QStringList{"JB2"}) << 140.0;
        QTest::newRow("completed") << "rbCompleted"
                                   << "" << QStringList{"JB2"} << 20.0;
        // 250 - 100 - 30 = 120. JB3 is in progress too but has only a quotation, and JB4's
        // contract date is in June, so neither adds a row.
        QTest::newRow("in progress") << "rbInProgress"
                                     << "" << jb1 << 120.0;
        // A selected job ignores the contract dates (June) and shows its June invoice.
        QTest::newRow("selected job") << "rbSelectedJob"
                                      << "J4" << QStringList{"JB4"} << 70.0;
        // A job without countable documents gives an empty list, and sum() of that is 0.
        QTest::newRow("only quotations") << "rbSelectedJob"
                                         << "J3" << QStringList{} << 0.0;
    }

    void jobs()
    {
        QFETCH(QString, radio);
        QFETCH(QString, job);
        QFETCH(QStringList, jobs);
        QFETCH(double, profit);
        BOOKS(c);
        // Without a job the pick list name is empty too, and answer() then leaves the list alone.
        answer(c, radio, job.isEmpty() ? QString() : QStringLiteral("dblkupJob"), job);
        QCOMPARE(c.texts("Job-PnL", "JobNo"), jobs);
        QCOMPARE(sum(c.column("Job-PnL", "sTotBefTax")), profit);
        QCOMPARE(c.texts("Job-PnLByAC", "JobNo"), jobs);
        // The order of the rows and their texts are checked only for all jobs, since the other
        // choices show parts of the same list.
        if (radio == QLatin1String("rbAllJobs")) {
            QCOMPARE(c.texts("Job-PnL", "DocNo"), (QStringList{"CN1", "IN1", "PO1", "DN1"}));
            QCOMPARE(c.texts("Job-PnL", "JobStatus"),
                     (QStringList{"In-Progress", "In-Progress", "In-Progress", "Completed"}));
            // DN1 has no account. It stays in the report with an empty account name.
            QCOMPARE(c.texts("Job-PnLByAC", "AccountName"),
                     (QStringList{"Sales", "Sales", "Purchases", ""}));
        }
    }

    void salesByPeriod_data()
    {
        QTest::addColumn<bool>("yearly");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("periods");
        QTest::addColumn<QVariantList>("totals");
        // Each month is counted whole although the window cuts into the first and last. January's
        // 12.5 is dated the 10th, before the start, and March has its full 310.
        QTest::newRow("months") << false << QDate(2023, 1, 15) << QDate(2023, 3, 10)
                                << QStringList{"Jan 2023", "Feb 2023", "Mar 2023"}
                                << money({12.5, 10.0, 310.0});
        // 2022 has no sales and no row.
        QTest::newRow("years") << true << QDate(2021, 5, 1) << QDate(2023, 2, 1)
                               << QStringList{"2021", "2023"} << money({5.0, 442.5});
    }

    void salesByPeriod()
    {
        QFETCH(bool, yearly);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, periods);
        QFETCH(QVariantList, totals);
        BOOKS(c);
        // The lambda captures by reference, which holds because the dates are declared before the
        // company and outlive it. It must be set before the first column is read.
        c.reports->ReportWindowPeriod = [&] {
            return std::optional(
                std::pair(QDateTime(start, QTime(0, 0)), QDateTime(end, QTime(0, 0))));
        };
        answer(c, yearly ? "rbYearly" : "rbMonthly");
        QCOMPARE(c.texts("SalesSumm-ByPeriod", "Period"), periods);
        // The yearly case widens to whole years as well: 2023 is 12.5 + 10 + 310 + 40 + 70 =
        // 442.5, with April and June included although the window ends on 1 February.
        QCOMPARE(amounts(c.column("SalesSumm-ByPeriod", "TotalSales")), totals);
        QCOMPARE(c.texts("ReportData", "RecordsExtracted"),
                 QStringList{yearly ? "Sales Summary By Year" : "Sales Summary By Month"});
    }

    void stockChart_data()
    {
        QTest::addColumn<bool>("sales");
        QTest::addColumn<QVariantList>("y1");
        QTest::addColumn<QVariantList>("y2");
        const QVariant none;
        // Out: G1 12.5 in January and 250 in March, G2 10 in February and 60 in March.
        QTest::newRow("sales") << true << money({12.5, 0.0, 250.0}) << money({0.0, 10.0, 60.0});
        // In: the stock receipt of January and the credit note of March; G2 never comes in.
        QTest::newRow("purchases")
            << false << money({6.1725, 0.0, 100.0}) << money({0.0, 0.0, 0.0});
    }

    void stockChart()
    {
        QFETCH(bool, sales);
        QFETCH(QVariantList, y1);
        QFETCH(QVariantList, y2);
        BOOKS(c);
        // A reference to the module's own criteria, so they can be filled in directly, and no
        // dialog answer is set in this test.
        TChartCriteria& k = c.f.module->ChartCriteria;
        k.Yearly = false;
        k.IsSales = sales;
        k.StartDate = QDateTime(QDate(2023, 1, 1), QTime(0, 0));
        k.EndDate = QDateTime(QDate(2023, 3, 31), QTime(23, 59, 59, 999));
        k.SubGroupID1 = "G1";
        k.SubGroupID2 = "G2";
        k.SubGroupID3 = "G3";
        // The fourth series gets a sub group that does have movement. If Y4 comes out empty, it is
        // because the series is off and not because there was nothing to show.
        k.SubGroupID4 = "G1";
        k.Series2Enabled = k.Series3Enabled = true;
        k.Series4Enabled = false;
        // Opened only after the criteria are complete, since the rows and months are worked out
        // from them.
        c.reports->tblStkMvtChart.open();
        QCOMPARE(c.texts("StkMvt-Chart", "XAxis"),
                 (QStringList{"Jan 2023", "Feb 2023", "Mar 2023"}));
        QCOMPARE(amounts(c.column("StkMvt-Chart", "Y1")), y1);
        QCOMPARE(amounts(c.column("StkMvt-Chart", "Y2")), y2);
        // A sub group without movement is 0 each month; a series turned off is empty.
        QCOMPARE(amounts(c.column("StkMvt-Chart", "Y3")), money({0.0, 0.0, 0.0}));
        // Each empty pair of braces is an invalid QVariant, the same as amounts() makes of a null.
        QCOMPARE(amounts(c.column("StkMvt-Chart", "Y4")), money({{}, {}, {}}));
        // One sub group over any stretch of days, both ends included.
        QCOMPARE(c.reports->StockMovementValue(sales, "G1", QDate(2023, 1, 1), QDate(2023, 3, 31))
                     .toDouble(),
                 sum(y1));
        // The shorter stretch tests both ends. For sales the 12.5 of 10 January is out and the 250
        // of 1 March, the last day, is in. For purchases the receipt of 20 January is in and the
        // credit note of 10 March is out.
        QCOMPARE(c.reports->StockMovementValue(sales, "G1", QDate(2023, 1, 11), QDate(2023, 3, 1))
                     .toDouble(),
                 sales ? 250.0 : 6.1725);
    }

    // Charts drawn from the tables: the bars and slices are the figures worked out above.
    void chartsOfTheTables()
    {
        BOOKS(c);
        TChartCriteria& k = c.f.module->ChartCriteria;
        k.SubGroupID1 = "G1";
        k.SubGroupID2 = "G2";
        k.SubGroupID3 = "G3";
        k.Series2Enabled = k.Series3Enabled = true;
        k.Series4Enabled = false;
        answerChartDialogs(c);
        // The customers' sales over the same three months, whichever dataset opens first.
        c.criteria().StartDate = QDateTime(QDate(2023, 1, 1), QTime(0, 0));
        report::Engine engine;
        // The layout refers to datasets by name, so they are handed to the engine before it
        // prepares the report. Preparing then opens them, which is when the dialog answers set
        // above are used.
        c.reports->PublishTo(engine);
        engine.setLayout(report::Layout::loadFromData(kChartsLayout));
        const report::PreparedReport prepared = engine.prepare();
        // The page is a reference into the prepared report, which must therefore stay alive to the
        // end of the test. The layout's single band is 250 mm high and fits on the first page.
        const report::PreparedPage& page = prepared.pages.front();
        savePage(page, "AnalysisCharts");

        const report::PreparedItem* stock = page.find("stock");
        // find() can give a null pointer, and an item need not hold a chart, so both are checked
        // before either is used.
        QVERIFY(stock && stock->chart);
        QCOMPARE(stock->chart->labels, (QStringList{"Jan 2023", "Feb 2023", "Mar 2023"}));
        // The series turned off draws nothing; the sub group without movement draws zeros.
        QCOMPARE(stock->chart->series.size(), std::size_t(3));
        // The extra parentheses keep the commas of the braced values from being read as further
        // macro arguments.
        QCOMPARE(stock->chart->series[0].values, (std::vector<double>{12.5, 0, 250}));
        QCOMPARE(stock->chart->series[1].values, (std::vector<double>{0, 10, 60}));
        QCOMPARE(stock->chart->series[2].values, (std::vector<double>{0, 0, 0}));

        const report::PreparedItem* months = page.find("months");
        QVERIFY(months && months->chart);
        QCOMPARE(months->chart->labels, (QStringList{"Jan 2023", "Feb 2023", "Mar 2023"}));
        QCOMPARE(months->chart->series[0].values, (std::vector<double>{12.5, 10, 310}));

        const report::PreparedItem* customers = page.find("customers");
        QVERIFY(customers && customers->chart);
        QCOMPARE(customers->chart->kind, report::ChartKind::Pie);
        QCOMPARE(customers->chart->labels, (QStringList{"Acme", "Acme", "Cole"}));
        // Cole's slice is 12.5 + 10 + 20 + 60 = 102.5, since the period now starts on 1 January.
        // With March alone it would be 80. The two Acme customers have no sales in the added
        // months.
        QCOMPARE(customers->chart->series[0].values, (std::vector<double>{150, 80, 102.5}));
    }

    // The charts of the shipped layouts draw the figures worked out above.
    void shippedCharts_data()
    {
        QTest::addColumn<QString>("layout");
        // The chart kind is passed and compared as an int, so the enum needs no metatype and a
        // failure prints plain numbers.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<std::vector<std::vector<double>>>("values");
        const QStringList months = {"Jan 2023", "Feb 2023", "Mar 2023"};
        // Shared by the three period layouts, which draw the same figures and differ only in the
        // kind of chart.
        const std::vector<std::vector<double>> monthly = {{12.5, 10, 310}};
        // This chart and the next keep the fixture's own period, March 2023, while the charts by
        // month take their window from the dialog.
        QTest::newRow("sales by customer")
            << "Sls-Journal-Summ" << int(report::ChartKind::HorizontalBar) << QStringList{"Sales"}
            << QStringList{"Acme", "Acme", "Cole"}
            << std::vector<std::vector<double>>{{150, 80, 80}};
        QTest::newRow("sales by sales person")
            << "SlsChart-BySlsPersonPie" << int(report::ChartKind::Pie) << QStringList{"Sales"}
            << QStringList{"No sales person", "Sam Seller", "Sue Seller"}
            << std::vector<std::vector<double>>{{140, 150, 20}};
        QTest::newRow("months as columns")
            << "SlsChart-ByPeriodBarV" << int(report::ChartKind::VerticalBar)
            << QStringList{"Sales"} << months << monthly;
        QTest::newRow("months as bars")
            << "SlsChart-ByPeriodBarH" << int(report::ChartKind::HorizontalBar)
            << QStringList{"Sales"} << months << monthly;
        QTest::newRow("months as slices")
            << "SlsChart-ByPeriodBarPie" << int(report::ChartKind::Pie) << QStringList{"Sales"}
            << months << monthly;
        // The fourth series is off and left out.
        QTest::newRow("stock out by sub group")
            << "StkMvtChart-ByGroup" << int(report::ChartKind::VerticalBar)
            << QStringList{"Hardware", "Paints", "Timber"} << months
            << std::vector<std::vector<double>>{{12.5, 0, 250}, {0, 10, 60}, {0, 0, 0}};
    }

    void shippedCharts()
    {
        QFETCH(QString, layout);
        QFETCH(int, kind);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, labels);
        QFETCH(std::vector<std::vector<double>>, values);
        BOOKS(c);
        answerChartDialogs(c);
        report::Engine engine;
        // The company's format settings are given to the engine before the report is prepared, so
        // that its texts are formatted with them.
        engine.setFormatSettings(c.f.module->CompanyFormatter().settings());
        c.reports->PublishTo(engine);
        // The layouts are read from the source tree by a path fixed at build time, so the test
        // needs that tree to be present when it runs.
        engine.setLayout(report::Layout::loadFromFile(
            QStringLiteral(ZOLVO_SOURCE_DIR "/templates/Reports/%1.zrl").arg(layout)));
        const report::PreparedReport prepared = engine.prepare();
        const report::PreparedPage& page = prepared.pages.front();
        savePage(page, layout);
        // Each layout listed above must name its chart chtReport; a renamed chart ends the test at
        // the next check.
        const report::PreparedItem* chart = page.find("chtReport");
        QVERIFY(chart && chart->chart);
        QCOMPARE(int(chart->chart->kind), kind);
        QCOMPARE(chart->chart->labels, labels);
        QStringList drawn;
        // Titles are collected from the series actually drawn, so a series that is off but still
        // present would show up as an extra title.
        for (const auto& series : chart->chart->series)
            drawn << series.title;
        QCOMPARE(drawn, titles);
        // Indexing is within bounds because the title check above has already fixed the number of
        // series, and each data row has as many value lists as titles.
        for (std::size_t i = 0; i < values.size(); ++i)
            QCOMPARE(chart->chart->series[i].values, values[i]);
    }

    void debtorsWithReceipts()
    {
        BOOKS(c);
        // All customers are chosen explicitly by their button, so the test does not depend on
        // which choice the dialog opens with.
        answer(c, "rbAllCustomers");
        QCOMPARE(c.texts("Debtors-WithReceipts", "Type"),
                 (QStringList{"I", "I", "R", "R", "I", "I", "I", "R"}));
        // Each customer's documents, then its receipts, by date; the second Acme (C2) owes
        // nothing but paid in the period.
        QCOMPARE(c.texts("Debtors-WithReceipts", "DocNo"),
                 (QStringList{"IN1", "CN1", "IN1", "IN2", "IN0", "DN1", "IN4", "DN1"}));
        QCOMPARE(c.texts("Debtors-WithReceipts", "CustomerID"),
                 (QStringList{"C1", "C1", "C1", "C2", "C3", "C3", "C3", "C3"}));
        // Only receipt rows have a reference. The one row of C2 is RC2, whose invoice IN2 is no
        // longer listed as a debt.
        QCOMPARE(c.texts("Debtors-WithReceipts", "ReceiptRef"),
                 (QStringList{"", "", "RC1", "RC2", "", "", "", "RC3"}));
        const QVariant e;
        // A document row shows all that was received on it and a receipt row its own amount, so
        // RC1's 100 appears twice and this column must not be added up. RC2 shows the 80 of the
        // receipt, not the 79.995 stored on the invoice.
        QCOMPARE(amounts(c.column("Debtors-WithReceipts", "AmtPaid")),
                 money({100.0, 0.0, 100.0, 80.0, 0.0, 5.0, 0.0, 5.0}));
        // The balances add up to what is owed: a receipt is already in its document's.
        QCOMPARE(amounts(c.column("Debtors-WithReceipts", "AmtBalDue")),
                 money({175.0, -110.0, e, e, 10.0, 17.0, 69.0, e}));
        // Receipt rows have empty ageing columns. IN0, 44 days old, is the only document in this
        // bucket.
        QCOMPARE(amounts(c.column("Debtors-WithReceipts", "Amt31_60")),
                 money({e, e, e, e, 10.0, e, e, e}));
        QCOMPARE(c.texts("Debtors-WithReceipts", "PymtMode"),
                 (QStringList{"", "", "Cash", "Transfer", "", "", "", "Cheque"}));
        // Once the dialog has been answered, the criteria count as preset, so later openings do
        // not ask again. The second half of this test depends on that flag still being set.
        QVERIFY(c.reports->CriteriaPreset);
        QVERIFY(c.reports->DataSource("Debtors-WithReceipts")->closeAfterReport());

        // A preset customer asks nothing.
        c.reports->CloseAllQueries();
        // The table is closed as well as the queries, so that the next read fills it again for C3
        // and does not return the rows of all customers.
        c.reports->tblDebtorWithReceipts.close();
        // From here on any dialog throws, so a question that should not be asked fails the test
        // instead of being answered silently.
        c.reports->ExecDialog = [](QDialog&) -> int { throw std::logic_error("asked"); };
        c.criteria().SelectedID = "C3";
        // Only C3's part of the earlier list remains: its three documents and then RC3's row,
        // which carries its document's number.
        QCOMPARE(c.texts("Debtors-WithReceipts", "DocNo"),
                 (QStringList{"IN0", "DN1", "IN4", "DN1"}));
    }

    void cancelStopsTheReport_data()
    {
        QTest::addColumn<QString>("userName");
        // The list covers the different criteria dialogs, the period dialog among them, and
        // datasets filled in different ways. A new dataset that asks for criteria belongs here
        // too.
        for (const char* name :
             {"Sales-ByCustomer", "Sales-BySalesPerson", "Receipt-Jrnl", "Purc-ByVendor",
              "Debtors-Sel", "Job-PnL", "SalesSumm-ByPeriod", "Debtors-WithReceipts"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void cancelStopsTheReport()
    {
        QFETCH(QString, userName);
        BOOKS(c);
        // Every dialog is turned down, as if the user had pressed Cancel.
        c.reports->ExecDialog = [](QDialog& d) {
            d.reject();
            return d.result();
        };
        // The dataset is taken directly and not through column(), so the exception can be tied to
        // the opening itself.
        report::DataSource* source = c.reports->DataSource(userName);
        QVERIFY(source);
        // A cancel has an exception type of its own, which lets a caller tell it from a failure;
        // another type would fail this check.
        QVERIFY_THROWS_EXCEPTION(report::Cancelled, source->openForReport());
        // After a cancel the dataset must be closed, or the next report could print rows left from
        // an opening that never finished.
        QVERIFY(!source->isOpen());
    }
};

// The tests create dialogs and widgets, so the main function generated here has to set up a full
// widget application. The class is declared in a source file, which is why its moc output is
// included below.
QTEST_MAIN(TestAnalysisReports)
#include "tst_analysisreports.moc"
