// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The document rules on both engines, through the real datasets and their handlers: numbering
// and its lock, the defaults of each type, permissions, line amounts and taxes, the totals and
// lines taken from inventory items.
#include <iostream>
#include <string>

#include <QProcess>
#include <QSet>
#include <QTest>

#include "company/UCurr.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "records/UDocArithmetic.h"
#include "records/UdmodDocData.h"
#include "tests/support/CompanyFixture.h"

using testsupport::CompanyFixture;

namespace {

// Taxes G7 (7 %) and G5 (5 %), second tax P8 (8 %), and a sales account.
void seedTaxes(db::Session& s)
{
    // The IDs are left to the database, and taxID looks them up by code. G7 is a sales tax and G5
    // a purchase tax, which decides the lookup list each appears in; the tests still put either on
    // a sales line.
    s.execute(QStringLiteral("INSERT INTO \"Tax\" (\"TaxType\", \"TaxCode\", \"TaxRate\") VALUES "
                             "('S', 'G7', 7), ('P', 'G5', 5)"));
    s.execute(QStringLiteral(
        "INSERT INTO \"Tax2\" (\"TaxType\", \"TaxCode\", \"TaxRate\") VALUES ('S', 'P8', 8)"));
    // No purchases account is set, which is why the purchase order in newDocumentDefaults expects
    // account 0.
    s.execute(QStringLiteral("UPDATE \"Company\" SET \"DefaultSalesAC\" = 400"));
}

// A table name cannot be bound as a parameter, so it is put into the text, while the code is
// bound. A code that is not found gives 0, which oneLine takes as no tax.
int taxID(db::Session& s, const char* table, const char* code)
{
    return s
        .selectValue(QStringLiteral("SELECT \"ID\" FROM \"%1\" WHERE \"TaxCode\" = ?")
                         .arg(QLatin1String(table)),
                     {QLatin1String(code)})
        .toInt();
}

// Item ITEM1 (cost 50, price 80, sales tax G7, purchase tax G5), ITEM2 without taxes; customers
// C1 (12.5 % discount), C2 (overrides taxes with G5), C3 (G5, no override); vendor V1.
void seedItems(db::Session& s)
{
    // The items and customers store tax IDs, so seedTaxes must have run before.
    const int g7 = taxID(s, "Tax", "G7");
    const int g5 = taxID(s, "Tax", "G5");
    s.execute(
        QStringLiteral("INSERT INTO \"InvtList\" (\"ID\", \"ProductID\", \"Description\", \"UM\", "
                       "\"CostPrice\", \"SellingPrice\", \"TaxID\", \"PTaxID\") VALUES "
                       "('ITEM1', 'P1', 'Widget', 'EA', 50, 80, ?, ?), "
                       "('ITEM2', 'P2', 'Service', 'HR', 10, 20, NULL, NULL)"),
        {g7, g5});
    s.execute(QStringLiteral(
                  "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", \"Discount\", "
                  "\"TaxOverides\", \"TaxID\") VALUES ('C1', 1, 'Cust', 12.5, FALSE, NULL), "
                  "('C2', 1, 'Own Tax', NULL, TRUE, ?), ('C3', 1, 'Usual Tax', NULL, FALSE, ?), "
                  "('V1', 2, 'Vend', NULL, FALSE, NULL)"),
              {g5, g5});
}

// Takes a value that already is money as it stands and converts any other through a double, so
// callers need not know which of the two a column delivers.
db::Currency moneyOf(const QVariant& v)
{
    if (v.metaType().id() == qMetaTypeId<db::Currency>())
        return v.value<db::Currency>();
    return db::Currency::fromDouble(v.toDouble());
}

// Money as short text, "" for NULL, so that failures show both figures.
QString textOf(const QVariant& v)
{
    return v.isValid() ? CurrencyToPlainText(moneyOf(v)) : QString();
}
// Expected figures pass through the same formatting as actual ones, so only the value counts and
// not how it is spelled. The empty text stands for NULL and stays different from "0".
QString norm(const char* s)
{
    return *s ? CurrencyToPlainText(db::Currency::fromString(QLatin1String(s))) : QString();
}

// Child process: another computer creating documents or holding the invoice counter row.
int runChild(const QString& mode, testsupport::ChildCompany& c)
{
    // The child builds a document module of its own over the same company, so it competes with the
    // parent as a second computer would.
    TdmodDocData docs(*c.module, c.prompt, c.services);
    if (mode == QLatin1String("create")) {
        for (int i = 0; i < 20; ++i) {
            docs.NewDocument(4);
            std::cout << docs.tDocMain.value(QStringLiteral("DocNoAsInt")).toInt() << std::endl;
        }
        return 0;
    }
    // Key 1 is the counter row of invoices. The lock object lives until the function returns, and
    // the row stays locked for that time.
    docs.tDocSNoCounter.open();
    docs.tDocSNoCounter.findKey({1});
    auto lock = c.module->LockRecord(docs.tDocSNoCounter);
    // endl flushes. Left in the buffer of the pipe, the word would not reach the parent, which
    // waits for it before it tries the locked row.
    std::cout << "ready" << std::endl;
    std::string line;
    // Blocks until the parent sends a line or closes the pipe, and so decides how long the lock is
    // held.
    std::getline(std::cin, line);
    return 0;
}

} // namespace

// All tests share one company and one document module, so documents, counters and settings left by
// one are there for the next. Tests therefore set the state they depend on first and compare
// counts before and after instead of expecting fixed totals.
class TestDocData : public QObject {
    Q_OBJECT

    std::unique_ptr<CompanyFixture> f_;
    // Refers to parts of f_, so it must be destroyed first; cleanupTestCase does that explicitly.
    std::unique_ptr<TdmodDocData> d_;

    db::Session& session() { return f_->module->dbMainSession(); }

    // The settings are written by SQL, so the company dataset has to be refreshed to see them. The
    // tax type is also kept in CurrentCompany, which is set by hand to match.
    void setCompany(int taxType, bool inclusive, bool taxOnFirst)
    {
        session().execute(
            QStringLiteral("UPDATE \"Company\" SET \"TaxTypeID\" = ?, \"TaxInclusive\" = ?, "
                           "\"TaxOnFirst\" = ?"),
            {taxType, inclusive, taxOnFirst});
        f_->module->qCompany.refresh();
        f_->module->CurrentCompany.TaxTypeID = static_cast<qint16>(taxType);
    }

    // A missing row and a NULL number both come back as 0.
    int counter(int type)
    {
        return session()
            .selectValue(QStringLiteral("SELECT \"SerialNo\" FROM \"DocSNoCounter\" WHERE "
                                        "\"DocTypeID\" = ?"),
                         {type})
            .toInt();
    }

    // Counts documents of all types, including those of earlier tests, so it is useful only as a
    // difference.
    int headerCount()
    {
        return session().selectValue(QStringLiteral("SELECT count(*) FROM \"DocMain\"")).toInt();
    }

    // A new invoice with one line filled in the order a window fills it.
    void oneLine(const QVariant& qty, const char* price, const QVariant& discount, int tax1,
                 int tax2)
    {
        d_->NewDocument(1);
        // Posting a line updates the header totals only while this is on; recalculationSwitchedOff
        // shows the other case.
        d_->RecalcEnabled = true;
        d_->tDocDet.append();
        if (tax1 > 0)
            d_->tDocDet.setValue("TaxID", tax1);
        if (tax2 > 0)
            d_->tDocDet.setValue("Tax2ID", tax2);
        d_->tDocDet.setValue("Qty", qty);
        // The price is given as text so that a figure such as 10.0043 is not first bent by a
        // double.
        d_->tDocDet.setValue("UnitPrice", QString::fromLatin1(price));
        d_->tDocDet.setValue("Discount", discount);
        d_->tDocDet.post();
    }

    // Reads the current document's header from the database and not from the dataset, so a total
    // that was computed but not stored fails. A NULL column gives an empty text.
    QString stored(const char* column)
    {
        return textOf(
            session().selectValue(QStringLiteral("SELECT \"%1\" FROM \"DocMain\" WHERE \"ID\" = ?")
                                      .arg(QLatin1String(column)),
                                  {d_->CurrentDocument.DocID}));
    }

private slots:
    // The order matters: the types and taxes are seeded in an open company, the items need the tax
    // IDs, and the refresh picks up the sales account that seedTaxes wrote by SQL. The document
    // module is built last, over finished data.
    void initTestCase()
    {
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        f_ = std::make_unique<CompanyFixture>();
        QVERIFY(f_->isValid());
        f_->openAsOwner();
        f_->seedDocumentTypes();
        seedTaxes(session());
        seedItems(session());
        f_->module->qCompany.refresh();
        d_ = std::make_unique<TdmodDocData>(*f_->module, f_->prompt, f_->services);
        d_->DatabaseOpened();
    }

    void cleanupTestCase()
    {
        // The module holds references into the fixture, so it goes first.
        d_.reset();
        f_.reset();
    }

    // A counter holds the last number used, so 1000 gives 1001. With no row, or a row whose number
    // is NULL, numbering starts at 1000.
    void numbering_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QVariant>("counter"); // "missing" for no counter row
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("docNo");
        QTest::addColumn<QString>("error");

        // A text marks the missing row because a NULL variant already stands for a row that exists
        // without a number.
        const QVariant missing = QStringLiteral("missing");
        QTest::newRow("first invoice") << 1 << "IN"
                                       << "" << QVariant(1000) << 1001 << "IN1001"
                                       << "";
        QTest::newRow("missing counter row") << 4 << "DO"
                                             << "" << missing << 1000 << "DO1000"
                                             << "";
        QTest::newRow("empty counter") << 6 << "PL"
                                       << "" << QVariant() << 1000 << "PL1000"
                                       << "";
        QTest::newRow("prefix and suffix") << 7 << "INV-"
                                           << "/A" << QVariant(1041) << 1042 << "INV-1042/A"
                                           << "";
        QTest::newRow("no prefix") << 3 << ""
                                   << "" << QVariant(99) << 100 << "100"
                                   << "";
        // 10 letters, 4 digits and the slash make exactly 15 characters and pass. The next row has
        // one character more and is refused.
        QTest::newRow("exactly 15 characters") << 2 << "ABCDEFGHIJ"
                                               << "/" << QVariant(1000) << 1001 << "ABCDEFGHIJ1001/"
                                               << "";
        QTest::newRow("too long")
            << 2 << "ABCDEFGHIJ"
            << "/B" << QVariant(1000) << 1000 << ""
            << "The document number ABCDEFGHIJ1001/B is longer than the 15 characters "
               "a document number can hold. Shorten the prefix or suffix of the "
               "document type";
    }

    void numbering()
    {
        QFETCH(int, type);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(QVariant, counter);
        QFETCH(int, number);
        QFETCH(QString, docNo);
        QFETCH(QString, error);
        db::Session& s = session();
        // An empty prefix or suffix is stored as NULL.
        s.execute(
            QStringLiteral(
                "UPDATE \"DocTypes\" SET \"Prefix\" = ?, \"Subfix\" = ? WHERE \"ID\" = ?"),
            {prefix.isEmpty() ? QVariant() : prefix, suffix.isEmpty() ? QVariant() : suffix, type});
        // The old row goes first, so the one inserted below is the only one of this type; for
        // "missing" none is inserted.
        s.execute(QStringLiteral("DELETE FROM \"DocSNoCounter\" WHERE \"DocTypeID\" = ?"), {type});
        if (counter != QVariant(QStringLiteral("missing")))
            s.execute(
                QStringLiteral(
                    "INSERT INTO \"DocSNoCounter\" (\"DocTypeID\", \"SerialNo\") VALUES (?, ?)"),
                {type, counter});
        d_->qDocTypes.close(); // the type list is read again with the new prefix
        const int before = headerCount();

        if (!error.isEmpty()) {
            // A refused number must leave no trace: no header, an unchanged counter, and a dataset
            // that is not stuck in an unfinished insert.
            try {
                d_->NewDocument(type);
                QFAIL("the number was cut");
            } catch (const db::EngineError& e) {
                QCOMPARE(e.message(), error);
            }
            QCOMPARE(headerCount(), before);
            QCOMPARE(this->counter(type), counter.toInt()); // the number was not used up
            QCOMPARE(d_->tDocMain.state(), db::DatasetState::Browse);
            return;
        }
        d_->NewDocument(type);
        QCOMPARE(headerCount(), before + 1);
        // The number must agree in each place that keeps it: as an integer and as text in the
        // header dataset, in CurrentDocument, in the counter table and in the stored row.
        QCOMPARE(d_->tDocMain.value("DocNoAsInt").toInt(), number);
        QCOMPARE(d_->tDocMain.value("DocNo").toString(), docNo);
        QCOMPARE(d_->CurrentDocument.DocNo, docNo);
        QCOMPARE(this->counter(type), number);
        QCOMPARE(s.selectValue(QStringLiteral("SELECT \"DocNo\" FROM \"DocMain\" WHERE \"ID\" = ?"),
                               {d_->CurrentDocument.DocID})
                     .toString(),
                 docNo);
    }

    // A null status or account means that the field stays NULL. The purchase order expects a real
    // 0 instead, because its type takes an account but the company has none for purchases.
    void newDocumentDefaults_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("vendor");
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QVariant>("account");

        QTest::newRow("invoice") << 1 << "Invoice" << false << QVariant() << QVariant(400);
        QTest::newRow("credit note") << 2 << "Credit Note" << false << QVariant() << QVariant(400);
        QTest::newRow("debit note") << 3 << "Debit Note" << false << QVariant() << QVariant(400);
        QTest::newRow("delivery order")
            << 4 << "Delivery Order" << false << QVariant() << QVariant();
        QTest::newRow("quotation") << 5 << "Quote" << false << QVariant("Pending") << QVariant();
        QTest::newRow("purchase order, no purchases account")
            << 8 << "Purchase Order" << true << QVariant() << QVariant(0);
        QTest::newRow("stock receipt") << 50 << "Stock Receipt" << true << QVariant() << QVariant();
    }

    void newDocumentDefaults()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(bool, vendor);
        QFETCH(QVariant, status);
        QFETCH(QVariant, account);
        // The last numbering row leaves type 2 with a prefix and suffix that are too long, so a
        // credit note would be refused here. Resetting them gives each type a short number again.
        session().execute("UPDATE \"DocTypes\" SET \"Prefix\" = \"Code\", \"Subfix\" = NULL");
        // An open list would still hold the old prefixes; closing it makes the next use read them
        // again.
        d_->qDocTypes.close();
        // A start date other than today tells the two sources apart: DocDate follows the calendar,
        // StatusChanged the start date of the program.
        f_->module->StartupDate = QDate(2020, 1, 2);
        d_->NewDocument(type);
        const db::Table& h = d_->tDocMain;
        QCOMPARE(h.value("DocTypeID").toInt(), type);
        QCOMPARE(h.value("ID").toString(), d_->CurrentDocument.DocID);
        QCOMPARE(h.value("DocDate").toDate(), QDate::currentDate());
        QCOMPARE(h.value("DeliveryStatusID").toInt(), 0);
        QCOMPARE(h.value("DeliveryStatus").toString(), QStringLiteral("Draft"));
        // Nothing received is a zero amount, shown and stored as one.
        QVERIFY(!h.value("TotReceived").isNull());
        QCOMPARE(docarith::MoneyOf(h.value("TotReceived")), db::Currency());
        QCOMPARE(h.value("Status"), status);
        QCOMPARE(h.value("StatusChanged"),
                 status.isValid() ? QVariant(QDate(2020, 1, 2)) : QVariant());
        // toInt gives 0 for NULL as well, so validity is compared first to keep NULL and 0 apart.
        QCOMPARE(h.value("AccountID").isValid(), account.isValid());
        QCOMPARE(h.value("AccountID").toInt(), account.toInt());
        QCOMPARE(h.value("CreatedBy").toString(), testsupport::kOwnerName);
        QCOMPARE(d_->CurrentDocument.DocTypeID, type);
        QCOMPARE(d_->CurrentDocument.DocTypeName, name);
        QCOMPARE(d_->CurrentDocument.RecipientIsVendor, vendor);
        // The line table is opened along with the new header and is empty, and the header table
        // holds this one document only.
        QVERIFY(d_->tDocDet.isActive());
        QCOMPARE(d_->tDocDet.recordCount(), 0);
        QCOMPARE(h.recordCount(), 1);
    }

    // Type 11 has a place in the permission map but is not among the document types, so no header
    // may be stored for it.
    void unlistedTypeIsRefused()
    {
        const int before = headerCount();
        QVERIFY_THROWS_EXCEPTION(db::EngineError, d_->NewDocument(11));
        QCOMPARE(headerCount(), before);
    }

    // Types 1 to 8 and 50 have a column of their own, while 9 and 10 share one. The other numbers
    // tried, even 0 and those between the known ranges, fall to the column of custom documents.
    void permissionMap_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("column");
        const std::pair<int, const char*> map[] = {
            {1, "PidInvoices"},      {2, "PidCreditNotes"},  {3, "PidDebitNotes"},
            {4, "PidDeliveryOrds"},  {5, "PidQuotations"},   {6, "PidPackLists"},
            {7, "PidProformaInv"},   {8, "PidPurchaseOrd"},  {9, "PidLettersFaxes"},
            {10, "PidLettersFaxes"}, {11, "PidCustomDocs"},  {50, "PidStockMvt"},
            {100, "PidCustomDocs"},  {150, "PidCustomDocs"}, {0, "PidCustomDocs"},
            {12, "PidCustomDocs"},   {49, "PidCustomDocs"},  {51, "PidCustomDocs"},
            {99, "PidCustomDocs"},
        };
        for (const auto& [type, column] : map)
            QTest::newRow(qPrintable(QString::number(type))) << type << QString::fromLatin1(column);
    }

    void permissionMap()
    {
        QFETCH(int, type);
        QFETCH(QString, column);
        db::Session& s = session();
        const QStringList all = {"PidInvoices",     "PidCreditNotes", "PidDebitNotes",
                                 "PidDeliveryOrds", "PidQuotations",  "PidPackLists",
                                 "PidProformaInv",  "PidPurchaseOrd", "PidLettersFaxes",
                                 "PidCustomDocs",   "PidStockMvt"};
        // The expected column alone gets 10 and the others get 40, so a lookup in the wrong column
        // would read the other value.
        for (const QString& c : all)
            s.execute(QStringLiteral("UPDATE \"User\" SET \"%1\" = ?").arg(c),
                      {c == column ? 10 : 40});
        // The rights were changed by SQL, so the user record has to be read again before they
        // count.
        f_->module->qCurUser.refresh();
        QCOMPARE(d_->DocTypePermission(type), dpmReadOnly);
        // A permission that was not set counts as full access.
        s.execute(QStringLiteral("UPDATE \"User\" SET \"%1\" = NULL").arg(column));
        f_->module->qCurUser.refresh();
        QCOMPARE(d_->DocTypePermission(type), dpmFull);
    }

    // Each row gives the company's tax settings, one line as typed, then the figures expected on
    // the line and in the header. An empty text means NULL, which is not the same as "0": without
    // a tax type the tax columns of the line stay NULL while the header totals are 0.
    void lineArithmetic_data()
    {
        QTest::addColumn<int>("taxType");
        QTest::addColumn<bool>("inclusive");
        QTest::addColumn<bool>("taxOnFirst");
        QTest::addColumn<QVariant>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QVariant>("discount");
        QTest::addColumn<QString>("taxes"); // "G7", "G5+P8", ""
        // Line: Amount, DiscountAmt, TaxAmt, Tax2Amt, AmtBefTax, AmtAftTax; header: TotBefTax,
        // TotTax, TotTax2, TotAftTax.
        QTest::addColumn<QStringList>("line");
        QTest::addColumn<QStringList>("totals");

        const QVariant none;
        // 3 x 19.99 is 59.97 and 10 % of it 5.997, which becomes 6, leaving 53.97 and not 53.973.
        // The line names G7, but tax type 0 keeps it out.
        QTest::newRow("3 x 19.99 less 10%")
            << 0 << false << false << QVariant(3.0) << "19.99" << QVariant(10.0) << "G7"
            << QStringList{"53.97", "6", "", "", "", ""} << QStringList{"53.97", "0", "0", "53.97"};
        // The line keeps 10.005 with its third decimal. The header rounds to cents, and the half
        // goes up to 10.01, where rounding to even would give 10.00.
        QTest::newRow("4 decimals kept, total to cents")
            << 0 << false << false << QVariant(1.0) << "10.005" << none << ""
            << QStringList{"10.005", "", "", "", "", ""} << QStringList{"10.01", "0", "0", "10.01"};
        // The product is 5.00005, exactly between 5.0000 and 5.0001, and the even last digit wins.
        // Lines round halves differently from the header totals.
        QTest::newRow("half at the 5th decimal goes to even")
            << 0 << false << false << QVariant(0.5) << "10.0001" << none << ""
            << QStringList{"5", "", "", "", "", ""} << QStringList{"5", "0", "0", "5"};
        // 1.5 x 10.0043 is exactly 15.00645, a tie that goes to the even 15.0064. A double cannot
        // hold the product exactly, so rounding one could end at 15.0065.
        QTest::newRow("exact product, not the double's")
            << 0 << false << false << QVariant(1.5) << "10.0043" << none << ""
            << QStringList{"15.0064", "", "", "", "", ""}
            << QStringList{"15.01", "0", "0", "15.01"};
        QTest::newRow("7% exclusive") << 1 << false << false << QVariant(1.0) << "10" << none
                                      << "G7" << QStringList{"10", "", "0.7", "", "10", "10.7"}
                                      << QStringList{"10", "0.7", "0", "10.7"};
        // The price already contains the tax: 10 / 1.07 is 9.3458, giving 9.35 before tax and 0.65
        // as the rest. Here the line's figures are in cents, unlike the four decimals of exclusive
        // tax.
        QTest::newRow("7% inclusive") << 1 << true << false << QVariant(1.0) << "10" << none << "G7"
                                      << QStringList{"10", "", "0.65", "", "9.35", "10"}
                                      << QStringList{"9.35", "0.65", "0", "10"};
        // The same figures as above with the sign turned, so rounding must treat both sides of
        // zero alike.
        QTest::newRow("inclusive, negative")
            << 1 << true << false << QVariant(-1.0) << "10" << none << "G7"
            << QStringList{"-10", "", "-0.65", "", "-9.35", "-10"}
            << QStringList{"-9.35", "-0.65", "0", "-10"};
        // With a tax level but no tax chosen, the tax is 0 and not NULL, and the amounts before
        // and after tax are still filled.
        QTest::newRow("one tax, no rate")
            << 1 << false << false << QVariant(2.0) << "4.5" << none << ""
            << QStringList{"9", "", "0", "", "9", "9"} << QStringList{"9", "0", "0", "9"};
        // The second tax is charged on the amount with the first included: 8 % of 105 is 8.4. In
        // the next row both are charged on 100, so it is 8.
        QTest::newRow("5% and 8% on the first")
            << 2 << false << true << QVariant(1.0) << "100" << none << "G5+P8"
            << QStringList{"100", "", "5", "8.4", "100", "113.4"}
            << QStringList{"100", "5", "8.4", "113.4"};
        QTest::newRow("5% and 8% apart")
            << 2 << false << false << QVariant(1.0) << "100" << none << "G5+P8"
            << QStringList{"100", "", "5", "8", "100", "113"}
            << QStringList{"100", "5", "8", "113"};
        // A company with one tax level ignores the second tax even when the line names one: its
        // amount stays NULL and its header total is 0.
        QTest::newRow("second tax with one level")
            << 1 << false << false << QVariant(1.0) << "100" << none << "G5+P8"
            << QStringList{"100", "", "5", "", "100", "105"} << QStringList{"100", "5", "0", "105"};
        // 7 % of 17.6414 is 1.2349 at four decimals, and the header makes it 1.24; the next row
        // shows 1.2348 becoming 1.23. The boundary lies between these two and not at 1.235, so
        // plain rounding to cents would break this row.
        QTest::newRow("line taxes 1.2349 give 1.24")
            << 1 << false << false << QVariant(1.0) << "17.6414" << none << "G7"
            << QStringList{"17.6414", "", "1.2349", "", "17.6414", "18.8763"}
            << QStringList{"17.64", "1.24", "0", "18.88"};
        QTest::newRow("line taxes 1.2348 give 1.23")
            << 1 << false << false << QVariant(1.0) << "17.64" << none << "G7"
            << QStringList{"17.64", "", "1.2348", "", "17.64", "18.8748"}
            << QStringList{"17.64", "1.23", "0", "18.87"};
        // The header adds figures that are already rounded: -0.13 and -0.01 give -0.14, although
        // the line's own -0.1338 would round to -0.13. The half in -0.125 goes away from zero.
        QTest::newRow("negative quantity")
            << 1 << false << false << QVariant(-1.0) << "0.125" << none << "G7"
            << QStringList{"-0.125", "", "-0.0088", "", "-0.125", "-0.1338"}
            << QStringList{"-0.13", "-0.01", "0", "-0.14"};
        QTest::newRow("negative quantity less 10%")
            << 0 << false << false << QVariant(-3.0) << "19.99" << QVariant(10.0) << ""
            << QStringList{"-53.97", "-6", "", "", "", ""}
            << QStringList{"-53.97", "0", "0", "-53.97"};
        // Without a quantity there is nothing to compute, so the line's amounts stay NULL, while
        // the header shows zeros.
        QTest::newRow("no quantity")
            << 1 << false << false << none << "19.99" << none << "G7"
            << QStringList{"", "", "", "", "", ""} << QStringList{"0", "0", "0", "0"};
    }

    void lineArithmetic()
    {
        QFETCH(int, taxType);
        QFETCH(bool, inclusive);
        QFETCH(bool, taxOnFirst);
        QFETCH(QVariant, qty);
        QFETCH(QString, price);
        QFETCH(QVariant, discount);
        QFETCH(QString, taxes);
        QFETCH(QStringList, line);
        QFETCH(QStringList, totals);
        setCompany(taxType, inclusive, taxOnFirst);
        // Only the start of the text picks the first tax, so "G5+P8" gives G5 here and P8 in the
        // next statement. An ID of 0 leaves the tax field of the line untouched.
        const int tax1 =
            taxes.isEmpty() ? 0 : taxID(session(), "Tax", taxes.startsWith("G7") ? "G7" : "G5");
        const int tax2 = taxes.contains("P8") ? taxID(session(), "Tax2", "P8") : 0;
        oneLine(qty, qPrintable(price), discount, tax1, tax2);

        const db::Table& l = d_->tDocDet;
        // The order must match that of the expected figures in the data rows, since both are read
        // by the same index.
        const char* lineColumns[] = {"Amount",  "DiscountAmt", "TaxAmt",
                                     "Tax2Amt", "AmtBefTax",   "AmtAftTax"};
        for (int i = 0; i < 6; ++i) {
            QVERIFY2(
                textOf(l.value(lineColumns[i])) == norm(qPrintable(line[i])),
                qPrintable(QStringLiteral("%1: %2, expected %3")
                               .arg(lineColumns[i], textOf(l.value(lineColumns[i])), line[i])));
        }
        // Line figures are read from the dataset, but the totals come from the database, so they
        // must have been stored when the line was posted.
        const char* totalColumns[] = {"TotBefTax", "TotTax", "TotTax2", "TotAftTax"};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(stored(totalColumns[i]) == norm(qPrintable(totals[i])),
                     qPrintable(QStringLiteral("%1: %2, expected %3")
                                    .arg(totalColumns[i], stored(totalColumns[i]), totals[i])));
    }

    // The line starts with taxes of 5 and 8 on 100. When the second rate is removed and the
    // quantity doubled, the first tax becomes 10, but the old 8 stays on the line without being
    // counted: 200 + 10 gives 210, and the header's second tax total falls to 0.
    void secondTaxKeptWithoutRateStaysOutOfTheTotal()
    {
        setCompany(2, false, false);
        oneLine(1.0, "100", {}, taxID(session(), "Tax", "G5"), taxID(session(), "Tax2", "P8"));
        QCOMPARE(stored("TotTax2"), QStringLiteral("8"));
        d_->tDocDet.edit();
        d_->tDocDet.fieldByName("Tax2Rate").clear();
        d_->tDocDet.setValue("Qty", 2.0);
        QCOMPARE(textOf(d_->tDocDet.value("Tax2Amt")), QStringLiteral("8")); // kept on the line
        QCOMPARE(textOf(d_->tDocDet.value("AmtAftTax")), QStringLiteral("210"));
        d_->tDocDet.post();
        QCOMPARE(stored("TotTax"), QStringLiteral("10"));
        QCOMPARE(stored("TotTax2"), QStringLiteral("0"));
        QCOMPARE(stored("TotAftTax"), QStringLiteral("210"));
    }

    // Clearing the quantity empties the amount and its tax, and posting must bring the totals down
    // to 0 instead of leaving the earlier 0.7.
    void clearedAmountLeavesNoTax()
    {
        setCompany(1, false, false);
        oneLine(1.0, "10", {}, taxID(session(), "Tax", "G7"), 0);
        QCOMPARE(stored("TotTax"), QStringLiteral("0.7"));
        d_->tDocDet.edit();
        d_->tDocDet.fieldByName("Qty").clear();
        d_->tDocDet.post();
        QCOMPARE(d_->tDocDet.value("Amount"), QVariant());
        QCOMPARE(d_->tDocDet.value("TaxAmt"), QVariant());
        QCOMPARE(stored("TotTax"), QStringLiteral("0"));
        QCOMPARE(stored("TotAftTax"), QStringLiteral("0"));
    }

    void companyWithoutTaxClearsLineTaxes()
    {
        setCompany(1, false, false);
        oneLine(1.0, "10", {}, taxID(session(), "Tax", "G7"), 0);
        // The company loses its taxes while the line still carries G7, as happens when the setting
        // changes after a document was written.
        setCompany(0, false, false);
        d_->tDocDet.edit();
        // Choosing a tax now does not look up G5 but empties the code, rate and amount of both
        // taxes.
        d_->tDocDet.setValue("TaxID", taxID(session(), "Tax", "G5"));
        for (const char* c : {"TaxCode", "TaxAmt", "TaxRate", "Tax2Code", "Tax2Amt", "Tax2Rate"})
            QVERIFY2(d_->tDocDet.value(c).isNull(), c);
        QCOMPARE(textOf(d_->tDocDet.value("AmtAftTax")), QStringLiteral("10.7")); // left as it was
        d_->tDocDet.post();
        QCOMPARE(stored("TotTax"), QStringLiteral("0"));
        // The line still says 10.7 after tax, so the header total cannot have been added up from
        // that column.
        QCOMPARE(stored("TotAftTax"), stored("TotBefTax"));
    }

    // Amounts beyond what a stored column gives back exactly (half a million millions) are
    // refused with a message that gives the limit, and nothing of them reaches the line or the
    // totals: a price beyond it, or a tax that takes the line beyond it.
    void moneyBeyondItsRangeIsRefused()
    {
        setCompany(1, false, false);
        d_->NewDocument(1);
        d_->RecalcEnabled = true;
        d_->tDocDet.append();
        d_->tDocDet.setValue("TaxID", taxID(session(), "Tax", "G7"));
        d_->tDocDet.setValue("Qty", 1.0);
        try {
            // The price alone is beyond the limit, so the refusal must come before the line is
            // computed. The fields checked below were empty before and have to be empty still.
            d_->tDocDet.setValue("UnitPrice", QStringLiteral("600000000000"));
            QFAIL("an amount beyond the range was taken");
        } catch (const db::EngineError& e) {
            QCOMPARE(e.message(), QStringLiteral("The amount is too large: amounts from "
                                                 "-500,000,000,000 to 500,000,000,000 can be "
                                                 "stored"));
        }
        for (const char* c : {"UnitPrice", "Amount", "TaxAmt", "AmtAftTax"})
            QVERIFY2(d_->tDocDet.value(c).isNull(), c);

        // A refused change of tax leaves every field of the line as it was.
        d_->tDocDet.setValue("TaxID", taxID(session(), "Tax", "G5"));
        // 5 % of 470,000,000,000 is 23,500,000,000, and the sum of 493,500,000,000 stays within
        // the limit.
        d_->tDocDet.setValue("UnitPrice", QStringLiteral("470000000000"));
        QCOMPARE(textOf(d_->tDocDet.value("TaxAmt")), QStringLiteral("23500000000"));
        QVERIFY_THROWS_EXCEPTION(db::EngineError,
                                 d_->tDocDet.setValue("TaxID", taxID(session(), "Tax", "G7")));
        QCOMPARE(d_->tDocDet.value("TaxID").toInt(), taxID(session(), "Tax", "G5"));
        QCOMPARE(d_->tDocDet.value("TaxCode").toString(), QStringLiteral("G5"));
        QCOMPARE(d_->tDocDet.value("TaxRate").toDouble(), 5.0);
        QCOMPARE(textOf(d_->tDocDet.value("TaxAmt")), QStringLiteral("23500000000"));
        QCOMPARE(textOf(d_->tDocDet.value("AmtAftTax")), QStringLiteral("493500000000"));
        d_->tDocDet.post();
        QCOMPARE(stored("TotAftTax"), QStringLiteral("493500000000"));
    }

    // Three columns with three texts each make nine rows, named like "Qty nan".
    void notANumberIsRefused_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        for (const char* column : {"Qty", "Discount", "TaxRate"})
            for (const char* typed : {"nan", "inf", "-inf"})
                QTest::addRow("%s %s", column, typed)
                    << QString::fromLatin1(column) << QString::fromLatin1(typed);
    }
    void notANumberIsRefused()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        setCompany(1, false, false);
        d_->NewDocument(1);
        d_->tDocDet.append();
        // Typed before the price, when there is nothing to compute yet.
        QVERIFY_THROWS_EXCEPTION(db::EngineError, d_->tDocDet.setValue(column, typed));
        QVERIFY(d_->tDocDet.value(column).isNull());
        // The refused value leaves the new line in its insert state, so it is dropped before the
        // header is edited.
        d_->tDocDet.cancel();
        d_->tDocMain.edit();
        // The header's exchange rate follows the same rule, and is tried again with each row's
        // text.
        QVERIFY_THROWS_EXCEPTION(db::EngineError, d_->tDocMain.setValue("CurrXRate", typed));
        QVERIFY(d_->tDocMain.value("CurrXRate").isNull());
        d_->tDocMain.cancel();
    }

    // The switch concerns the header only: the line still computes 2 x 5 = 10, while the stored
    // total stays NULL.
    void recalculationSwitchedOff()
    {
        setCompany(1, false, false);
        d_->NewDocument(1);
        d_->RecalcEnabled = false;
        d_->tDocDet.append();
        d_->tDocDet.setValue("Qty", 2.0);
        d_->tDocDet.setValue("UnitPrice", "5");
        d_->tDocDet.post();
        QCOMPARE(textOf(d_->tDocDet.value("Amount")), QStringLiteral("10"));
        QCOMPARE(stored("TotAftTax"), QString());
        // The module is shared, so the switch is put back for the tests that follow.
        d_->RecalcEnabled = true;
    }

    // DetailID and SerialNo both count up from 1, following the order in which lines are created
    // and not where they stand.
    void lineNumbers()
    {
        setCompany(0, false, false);
        d_->NewDocument(1);
        d_->AutoSerialNo = true;
        db::Table& l = d_->tDocDet;
        for (int i = 0; i < 3; ++i) {
            l.append();
            l.setValue("Description", QStringLiteral("line %1").arg(i));
            l.post();
        }
        l.first();
        QCOMPARE(l.value("DetailID").toInt(), 1);
        QCOMPARE(l.value("SerialNo").toInt(), 1);
        QCOMPARE(l.value("MainID").toString(), d_->CurrentDocument.DocID);
        l.first();
        l.next();
        l.insert(); // between the first two
        l.setValue("Description", QStringLiteral("inserted"));
        l.post();
        QVERIFY(l.locate({"Description"}, {QStringLiteral("inserted")}));
        QCOMPARE(l.value("DetailID").toInt(), 4);
        QCOMPARE(l.value("SerialNo").toInt(), 4);
        // Without automatic numbering SerialNo stays NULL, but DetailID goes on to 5, since it
        // does not depend on the setting.
        d_->AutoSerialNo = false;
        l.append();
        l.post();
        l.last();
        QCOMPARE(l.value("DetailID").toInt(), 5);
        QCOMPARE(l.value("SerialNo"), QVariant());
        d_->AutoSerialNo = true;
    }

    // C1 gets 12.5 % off 80, which is 70, plus 7 % or 4.9. C2 pays the full 80 but has G5 in place
    // of the item's G7, so 4 is added. The purchase order takes the cost price of 50 and the
    // item's purchase tax, 2.5.
    void inventoryLines_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("unitPrice");
        QTest::addColumn<QString>("taxCode");
        QTest::addColumn<QString>("taxAmt");
        QTest::addColumn<QString>("total");

        QTest::newRow("customer with 12.5% discount") << 1 << "C1"
                                                      << "70"
                                                      << "G7"
                                                      << "4.9"
                                                      << "74.9";
        QTest::newRow("customer who overrides taxes") << 1 << "C2"
                                                      << "80"
                                                      << "G5"
                                                      << "4"
                                                      << "84";
        QTest::newRow("purchase order") << 8 << "V1"
                                        << "50"
                                        << "G5"
                                        << "2.5"
                                        << "52.5";
    }

    void inventoryLines()
    {
        QFETCH(int, type);
        QFETCH(QString, recipient);
        QFETCH(QString, unitPrice);
        QFETCH(QString, taxCode);
        QFETCH(QString, taxAmt);
        QFETCH(QString, total);
        setCompany(1, false, false);
        d_->NewDocument(type);
        d_->RecalcEnabled = true;
        // The recipient comes before the line, because its discount and its tax override shape the
        // price and the tax that the line gets.
        d_->SelectRecipient(recipient);
        d_->qInvtList.close();
        d_->qInvtList.open();
        // AddInventoryLine takes the item that the list stands on, so the list is moved to it
        // first.
        QVERIFY(d_->qInvtList.locate({"ID"}, {QStringLiteral("ITEM1")}));
        d_->AddInventoryLine();
        const db::Table& l = d_->tDocDet;
        // The line is already posted when the call returns, so the total can be read from the
        // database at once.
        QCOMPARE(l.state(), db::DatasetState::Browse);
        QCOMPARE(l.recordCount(), 1);
        QCOMPARE(l.value("InvtItemID").toString(), QStringLiteral("ITEM1"));
        QCOMPARE(l.value("ProductID").toString(), QStringLiteral("P1"));
        QCOMPARE(l.value("UI").toString(), QStringLiteral("EA"));
        QCOMPARE(l.value("Qty").toDouble(), 1.0);
        // The customer's discount is worked into the unit price; shown in this field as well, it
        // would be taken off twice.
        QCOMPARE(l.value("Discount"), QVariant());
        QCOMPARE(textOf(l.value("UnitPrice")), unitPrice);
        QCOMPARE(textOf(l.value("Amount")), unitPrice);
        QCOMPARE(l.value("TaxCode").toString(), taxCode);
        QCOMPARE(textOf(l.value("TaxAmt")), taxAmt);
        QCOMPARE(stored("TotAftTax"), total);
    }

    // The rows fix an order of precedence. A recipient who overrides taxes wins over the item, and
    // otherwise an item decides alone. A line without an item takes the recipient's tax even
    // without the override, then the company's default for sales or purchases, and stays without a
    // tax if there is none.
    void defaultLineTaxes_data()
    {
        QTest::addColumn<int>("taxType");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("companyDefault"); // of the document's side
        QTest::addColumn<QVariant>("taxCode");       // NULL: TaxID stays empty
        QTest::addColumn<QVariant>("tax2Code");

        const QVariant none;
        QTest::newRow("item's sales tax") << 1 << 1 << "C1"
                                          << "ITEM1"
                                          << "G5" << QVariant("G7") << none;
        QTest::newRow("item's purchase tax") << 1 << 8 << "V1"
                                             << "ITEM1"
                                             << "G7" << QVariant("G5") << none;
        // The expected code is empty but valid: TaxID does get a value, one without a code, and
        // the company's G5 does not step in for it. The unknown item in the next row leaves TaxID
        // NULL.
        QTest::newRow("item without the tax") << 1 << 1 << "C1"
                                              << "ITEM2"
                                              << "G5" << QVariant("") << none;
        QTest::newRow("unknown item") << 1 << 1 << "C1"
                                      << "GHOST"
                                      << "G5" << none << none;
        QTest::newRow("recipient overrides the item") << 1 << 1 << "C2"
                                                      << "ITEM1"
                                                      << "G7" << QVariant("G5") << none;
        QTest::newRow("free line, recipient's tax") << 1 << 1 << "C3"
                                                    << ""
                                                    << "G7" << QVariant("G5") << none;
        QTest::newRow("free line, company sales tax") << 1 << 1 << "C1"
                                                      << ""
                                                      << "G7" << QVariant("G7") << none;
        QTest::newRow("free line, company purchase tax") << 1 << 8 << "V1"
                                                         << ""
                                                         << "G5" << QVariant("G5") << none;
        QTest::newRow("free line, no default") << 1 << 1 << "C1"
                                               << ""
                                               << "" << none << none;
        QTest::newRow("second tax from the company") << 2 << 1 << "C1"
                                                     << ""
                                                     << "G7" << QVariant("G7") << QVariant("P8");
    }

    void defaultLineTaxes()
    {
        QFETCH(int, taxType);
        QFETCH(int, type);
        QFETCH(QString, recipient);
        QFETCH(QString, item);
        QFETCH(QString, companyDefault);
        QFETCH(QVariant, taxCode);
        QFETCH(QVariant, tax2Code);
        db::Session& s = session();
        const QVariant tax = companyDefault.isEmpty()
                                 ? QVariant()
                                 : QVariant(taxID(s, "Tax", qPrintable(companyDefault)));
        // P8 becomes the second default for most rows, yet only the row with tax type 2 expects it
        // on the line.
        const QVariant tax2 =
            companyDefault.isEmpty() ? QVariant() : QVariant(taxID(s, "Tax2", "P8"));
        // Both sides get the same default, so a row need not say whether its document is a sale or
        // a purchase.
        s.execute(QStringLiteral(
                      "UPDATE \"Company\" SET \"DefaultSalesTaxID\" = ?, \"DefaultPurcTaxID\" = ?, "
                      "\"DefaultSalesTax2ID\" = ?, \"DefaultPurcTax2ID\" = ?"),
                  {tax, tax, tax2, tax2});
        // Called after the update because it also refreshes the company dataset, which brings in
        // the new defaults.
        setCompany(taxType, false, false);
        d_->NewDocument(type);
        d_->SelectRecipient(recipient);
        d_->tDocDet.append();
        if (!item.isEmpty())
            d_->tDocDet.setValue("InvtItemID", item);
        d_->tDocDet.setValue("Qty", 1.0);
        d_->tDocDet.setValue("UnitPrice", "10");
        // Validity and code are compared separately, since a NULL code and an empty one both read
        // as an empty text.
        QCOMPARE(d_->tDocDet.value("TaxID").isValid(), taxCode.isValid());
        QCOMPARE(d_->tDocDet.value("TaxCode").toString(), taxCode.toString());
        QCOMPARE(d_->tDocDet.value("Tax2ID").isValid(), tax2Code.isValid());
        QCOMPARE(d_->tDocDet.value("Tax2Code").toString(), tax2Code.toString());
        d_->tDocDet.cancel();
        s.execute(QStringLiteral(
            "UPDATE \"Company\" SET \"DefaultSalesTaxID\" = NULL, \"DefaultPurcTaxID\" = NULL, "
            "\"DefaultSalesTax2ID\" = NULL, \"DefaultPurcTax2ID\" = NULL"));
    }

    // The seeds hold one sales and one purchase tax but only a sales tax in the second table,
    // which explains the counts of 1, 1, 1 and 0. An unknown ID gives an empty code and a rate of
    // 0, not an error.
    void taxLists()
    {
        d_->OpenTaxLists();
        QVERIFY(d_->qTax1.cachedUpdates());
        QVERIFY(d_->qTax2.cachedUpdates());
        QCOMPARE(d_->Tax1SLkupcds.recordCount(), 1);
        QCOMPARE(d_->Tax1SLkupcds.value("TaxCode").toString(), QStringLiteral("G7"));
        QCOMPARE(d_->Tax1PLkupcds.recordCount(), 1);
        QCOMPARE(d_->Tax1PLkupcds.value("TaxCode").toString(), QStringLiteral("G5"));
        QCOMPARE(d_->Tax2SLkupcds.recordCount(), 1);
        QCOMPARE(d_->Tax2PLkupcds.recordCount(), 0);
        QCOMPARE(d_->Tax2Lookup(taxID(session(), "Tax2", "P8")).Rate, 8.0);
        QCOMPARE(d_->Tax1Lookup(999).Code, QString());
        QCOMPARE(d_->Tax1Lookup(999).Rate, 0.0);
    }

    void selectRecipientResets()
    {
        d_->NewDocument(1);
        d_->SelectRecipient("C2");
        QCOMPARE(d_->RecipientTaxOverrides, true);
        QCOMPARE(d_->RecipientType, qint16(1));
        // A recipient that is not found must wipe what the last one left, or its tax and discount
        // would reach the next lines. -1 stands for no tax.
        d_->SelectRecipient("nobody");
        QCOMPARE(d_->RecipientTaxOverrides, false);
        QCOMPARE(d_->RecipientTaxID, qint16(-1));
        QCOMPARE(d_->RecipientTax2ID, qint16(-1));
        QCOMPARE(d_->RecipientDiscount, 0.0);
        QCOMPARE(d_->RecipientType, qint16(0));
    }

    void headerRules()
    {
        setCompany(1, false, false);
        f_->module->StartupDate = QDate(2021, 3, 4);
        d_->NewDocument(2);
        db::Table& h = d_->tDocMain;
        h.edit();
        h.setValue("TotBefTax", "100");
        h.setValue("TotAftTax", "100");
        h.setValue("Status", "Sent");
        QCOMPARE(h.value("StatusChanged").toDate(), QDate(2021, 3, 4));
        h.post();
        // Nothing has been received, so the full 100 is open, and a credit note shows it as
        // negative here. The document list below gives the same balance as positive.
        QCOMPARE(textOf(h.value("BalanceDue")), QStringLiteral("-100"));
        d_->qDocMain.close();
        d_->qDocMain.setParam("DocTypeID", 2);
        // New documents carry today's date, so one day on either side is sure to include it.
        d_->qDocMain.setParam("StartDate", QDate::currentDate().addDays(-1));
        d_->qDocMain.setParam("EndDate", QDate::currentDate().addDays(1));
        d_->qDocMain.open();
        QVERIFY(d_->qDocMain.locate({"ID"}, {d_->CurrentDocument.DocID}));
        QCOMPARE(textOf(d_->qDocMain.value("BalanceDue")), QStringLiteral("100"));

        // A typed tax total moves the after-tax total only while the tax box is being edited.
        h.edit();
        h.setValue("TotTax", "7.5");
        QCOMPARE(textOf(h.value("TotAftTax")), QStringLiteral("100"));
        d_->ManualTaxEdit = true;
        // 100 + 7.555 + 1 is 108.555, which is rounded to 108.56. Before the flag was set, the
        // typed 7.5 left the total at 100.
        h.setValue("TotTax", "7.555");
        h.setValue("TotTax2", "1");
        QCOMPARE(textOf(h.value("TotAftTax")), QStringLiteral("108.56"));
        d_->ManualTaxEdit = false;
        h.post();
    }

    void deliveryStatusText_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "Draft";
        QTest::newRow("5") << 5 << "Outbox";
        QTest::newRow("10") << 10 << "Printed";
        QTest::newRow("20") << 20 << "Emailed";
        QTest::newRow("30") << 30 << "Printed & Emailed";
        // 7 is not one of the known states; it shows that any such number gets the same text as
        // 30.
        QTest::newRow("7") << 7 << "Printed & Emailed";
    }

    void deliveryStatusText()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        QCOMPARE(DeliveryStatusName(id), name);
    }

    // Only 3 and 4 decimals have a format of their own, with negative amounts in brackets. No
    // setting, 2 and 5 give an empty format.
    void unitPriceFormat_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QString>("format");
        QTest::newRow("not set") << QVariant() << "";
        QTest::newRow("2") << QVariant("2") << "";
        QTest::newRow("3") << QVariant("3") << "#,##0.000;(#,##0.000)";
        QTest::newRow("4") << QVariant("4") << "#,##0.0000;(#,##0.0000)";
        QTest::newRow("5") << QVariant("5") << "";
    }

    void unitPriceFormat()
    {
        QFETCH(QVariant, setting);
        QFETCH(QString, format);
        // The row from the last run is removed, so that "not set" really means a missing setting.
        session().execute("DELETE FROM \"Data\" WHERE \"VarName\" = 'UPDecPlaces'");
        if (setting.isValid())
            f_->module->WriteSetting("UPDecPlaces", setting.toString());
        d_->ApplyUnitPriceFormat();
        QCOMPARE(d_->CurrentDocument.UnitPriceFormat, format);
        // One setting drives the line's unit price and both prices of the item list, so the three
        // cannot show different decimals.
        QCOMPARE(d_->tDocDet.fieldByName("UnitPrice").displayFormat(), format);
        QCOMPARE(d_->qInvtList.fieldByName("SellingPrice").displayFormat(), format);
        QCOMPARE(d_->qInvtList.fieldByName("CostPrice").displayFormat(), format);
    }

    // A setting that is not a number raises an error and does not fall back to a default. It is
    // set to 2 afterwards, so later calls can read it.
    void unitPriceSettingNotANumber()
    {
        f_->module->WriteSetting("UPDecPlaces", "three");
        QVERIFY_THROWS_EXCEPTION(db::EngineError, d_->UnitPriceDisplayFormat());
        f_->module->WriteSetting("UPDecPlaces", "2");
    }

    void bodyColumns()
    {
        db::Session& s = session();
        s.execute("INSERT INTO \"DocBodySpec\" (\"ID\", \"Type\", \"ColumnName\", \"DisplayName\", "
                  "\"Enable\") "
                  "VALUES (30, 0, 'Description', 'Item Description', TRUE), (80, 0, 'Amount', "
                  "'Total', TRUE), "
                  "(40, 0, 'Qty', 'Quantity', FALSE)");
        QCOMPARE(d_->BodyColumnEnabled("Qty"), false);
        QCOMPARE(d_->BodyColumnEnabled("Amount"), true);
        // A column that is not listed counts as enabled, and an unknown ID has an empty label.
        QCOMPARE(d_->BodyColumnEnabled("NoSuchColumn"), true);
        QCOMPARE(d_->BodyColumnLabel(80), QStringLiteral("Total"));
        QCOMPARE(d_->BodyColumnLabel(999), QString());
        db::Query& q = d_->qDocBodySpec;
        for (const auto& [id, message] :
             {std::pair{30, "Description column is mandatory. Cannot disable"},
              std::pair{80, "Amount column is mandatory. Cannot disable"}}) {
            QVERIFY(q.locate({"ID"}, {id}));
            q.edit();
            try {
                // The refusal comes when the value is set and not when the row is posted, so the
                // field keeps true. The row is still being edited, which the cancel below ends.
                q.setValue("Enable", false);
                QFAIL("a mandatory column was disabled");
            } catch (const db::EngineError& e) {
                QCOMPARE(e.message(), QString::fromLatin1(message));
            }
            QCOMPARE(q.value("Enable").toBool(), true);
            q.cancel();
        }
        QVERIFY(q.locate({"ID"}, {40}));
        q.edit();
        q.setValue("Enable", true);
        q.post();
        // Posting an allowed change raises this flag.
        QVERIFY(d_->qDocBodySpecChanged);
    }

    // Counted as a difference because earlier tests have stored quotations too; a type without
    // documents gives 0.
    void documentCountOfType()
    {
        const int stored =
            session()
                .selectValue("SELECT count(*) FROM \"DocMain\" WHERE \"DocTypeID\" = 5")
                .toInt();
        QCOMPARE(d_->DocumentCountOfType(5), stored);
        d_->NewDocument(5);
        QCOMPARE(d_->DocumentCountOfType(5), stored + 1);
        QCOMPARE(d_->DocumentCountOfType(150), 0);
    }

    void twoProcessesDrawDistinctNumbers()
    {
        // Without a counter row numbering starts at 1000, and without older documents the count at
        // the end covers this test alone.
        session().execute("DELETE FROM \"DocSNoCounter\" WHERE \"DocTypeID\" = 4");
        session().execute("DELETE FROM \"DocMain\" WHERE \"DocTypeID\" = 4");
        // The child draws its 20 numbers while the loop below draws another 20 from the same
        // counter.
        QProcess* child = testsupport::StartChild("create", *f_, this);
        QList<int> mine;
        for (int i = 0; i < 20; ++i) {
            d_->NewDocument(4);
            mine << d_->tDocMain.value("DocNoAsInt").toInt();
        }
        QVERIFY(child->waitForFinished(60000));
        QCOMPARE(child->exitCode(), 0);
        QSet<int> all(mine.begin(), mine.end());
        for (const QByteArray& line : child->readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                all.insert(line.trimmed().toInt());
        // 40 different values mean that no number was given twice. The loop then shows that 1000
        // to 1039 were used without a gap.
        QCOMPARE(all.size(), 40);
        for (int v = 1000; v < 1040; ++v)
            QVERIFY2(all.contains(v), qPrintable(QString::number(v)));
        QCOMPARE(
            session()
                .selectValue(
                    "SELECT count(DISTINCT \"DocNo\") FROM \"DocMain\" WHERE \"DocTypeID\" = 4")
                .toInt(),
            40);
    }

    void lockedCounterStoresNoHeader()
    {
        session().execute(
            "UPDATE \"DocTypes\" SET \"Prefix\" = 'IN', \"Subfix\" = NULL WHERE \"ID\" = 1");
        session().execute(
            "UPDATE \"DocSNoCounter\" SET \"SerialNo\" = 2000 WHERE \"DocTypeID\" = 1");
        d_->qDocTypes.close();
        const int before = headerCount();
        QProcess* child = testsupport::StartChild("hold", *f_, this);
        // The child writes only once it holds the lock, so the attempt below is certain to meet a
        // locked row.
        QVERIFY(child->waitForReadyRead(30000));
        try {
            d_->NewDocument(1);
            QFAIL("two sessions held the counter row");
        } catch (const db::EngineError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Cannot get a record lock on table : tDocSNoCounter"));
        }
        // The header must not be stored before the number is secured, and the dataset has to be
        // back in its browse state.
        QCOMPARE(headerCount(), before);
        QCOMPARE(d_->tDocMain.state(), db::DatasetState::Browse);
        // The line break completes the line the child waits for; it then ends and gives up the
        // lock.
        child->write("done\n");
        QVERIFY(child->waitForFinished(30000));
        d_->NewDocument(1);
        // The counter stood at 2000, so 2001 proves that the refused attempt used up no number.
        QCOMPARE(d_->CurrentDocument.DocNo, QStringLiteral("IN2001"));
    }
};

// The program also serves as its own child process. When it was started as one, ChildMain returns
// an exit code and the tests are not run; a ready-made Qt Test main would leave no room for that
// step.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const auto code = testsupport::ChildMain(runChild))
        return *code;
    TestDocData t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_docdata.moc"
