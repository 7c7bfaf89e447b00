// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Document output on both engines: invoices of each tax type printed to PDF and read back, a long
// invoice over several pages, the layout adaptation's placing of columns and footer rows, the
// layout choice and its refusals, and every shipped layout rendering for a document of its kind.
#include <climits>
#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/Currency.h"
#include "platform/db/EngineError.h"
#include "platform/report/Error.h"
#include "platform/report/Fonts.h"
#include "platform/report/Layout.h"
#include "platform/report/Output.h"
#include "platform/shell/Folders.h"
#include "records/UDocLayoutAdaptation.h"
#include "records/UDocOperations.h"
#include "records/UdmodDocData.h"
#include "records/UdmodDocuments.h"
#include "tests/support/CompanyFixture.h"

using testsupport::CompanyFixture;

namespace {

// ZOLVO_SOURCE_DIR has to be defined by the build as a string literal: the compiler joins it with
// the path that follows before QStringLiteral sees the two, so a variable would not do here.
const QString kTemplates = QStringLiteral(ZOLVO_SOURCE_DIR "/templates");

// The largest amount the program stores; the documents below print figures up to it.
constexpr db::Currency kLargestAmount = db::Currency::storableLimit();

// A printed amount ("-1,224,987.50") in hundredths, or nullopt for any other text.
std::optional<qint64> printedCents(const QString& text)
{
    // Static, so the expression is compiled on the first call and shared by the later ones. It is
    // anchored at both ends: a caption, an amount with a currency code beside it or a figure with
    // three decimals does not match, and neither does an empty text.
    static const QRegularExpression amount(QStringLiteral("^(-?)([\\d,]+)\\.(\\d\\d)$"));
    const QRegularExpressionMatch m = amount.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // The two parts are read as integers, so no rounding creeps into sums that are later compared
    // exactly. "-1,224,987.50" gives 1224987 * 100 + 50 = 122498750, and the sign is put back on
    // the way out. The commas are just dropped; their places are not checked.
    const qint64 cents =
        m.captured(2).remove(QLatin1Char(',')).toLongLong() * 100 + m.captured(3).toLongLong();
    return m.captured(1).isEmpty() ? cents : -cents;
}

// Texts of the page cut at the edge of their box, or broken where they must not be: a number
// split over two lines or a word wider than its column.
QStringList unfitTexts(const report::PreparedReport& r)
{
    // One line is collected for each misfit and the search goes on, so a failed test lists the
    // whole damage at once. An empty list means that the texts fit.
    QStringList out;
    for (const auto& page : r.pages)
        for (const auto& item : page.items) {
            // Lines, boxes and blank texts have nothing that could be cut off.
            if (item.kind != report::ObjectKind::Text || item.text.trimmed().isEmpty())
                continue;
            // Padding is taken off on both sides: a box 24 wide with a padding of 1 leaves 22 for
            // the text. Widths are compared with a tolerance of 1e-6, so a text that fills its box
            // exactly still passes.
            const double room = item.rect.width() - 2 * item.padding;
            const double widest = report::widestWordWidth(item.text, item.font, item.wordWrap);
            // With word wrap on, the measure is the widest single word, because the text may break
            // between words. A number is held to a stricter rule: if it is set to wrap it is
            // reported even where it fits, since it must stay on one line.
            if (widest > room + 1e-6 || (item.number && item.wordWrap))
                out << QStringLiteral("%1 \"%2\": %3 mm in %4 mm")
                           .arg(item.name, item.text)
                           .arg(widest, 0, 'f', 2)
                           .arg(room, 0, 'f', 2);
        }
    return out;
}

// Adds, in hundredths, the items of that name over all the pages, so a column that runs over a
// page break is summed whole. A text that is not an amount counts as 0, and so does a name that
// was not printed; use printed() to tell whether the name is there.
qint64 sumOf(const report::PreparedReport& r, const QString& name)
{
    qint64 sum = 0;
    for (const auto& page : r.pages)
        for (const report::PreparedItem* item : page.findAll(name))
            sum += printedCents(item->text).value_or(0);
    return sum;
}

// Takes the item from the first page that holds the name and stops there, even if its text is not
// an amount. A nullopt therefore means either that the name is on no page or that its text cannot
// be read as an amount. largestFiguresPrintWhole uses that to recognise documents without prices.
std::optional<qint64> printed(const report::PreparedReport& r, const QString& name)
{
    for (const auto& page : r.pages)
        if (const report::PreparedItem* item = page.find(name))
            return printedCents(item->text);
    return std::nullopt;
}

// The text of a PDF file as pdftotext lays it out, pages separated by form feeds.
QString pdfText(const QString& file)
{
    // The final "-" sends the text to standard output, so no second file is needed. A missing
    // program, a run over 30 seconds or a non-zero exit code comes back as a message in place of
    // the text; a caller that prints the text with its failed check then shows the cause.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("(pdftotext failed: %1)")
            .arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every text printed on the prepared pages, in page order.
QString preparedText(const report::PreparedReport& r)
{
    // The line break between items keeps a search from matching across the end of one text and the
    // start of the next. invoiceWithAdviceOnOnePage also splits the result at these breaks to pick
    // out single texts.
    QStringList texts;
    for (const auto& page : r.pages)
        for (const auto& item : page.items)
            texts << item.text;
    return texts.join(QLatin1Char('\n'));
}

// Writes a stored figure the way the layouts print it, with English grouping and two decimals:
// 1234.5 becomes "1,234.50". The locale is fixed so that the expected text does not depend on the
// machine. A null value converts to 0 and gives "0.00".
QString moneyText(const QVariant& v)
{
    return QLocale(QLocale::English).toString(v.toDouble(), 'f', 2);
}

// A layout with the standard line columns, in a band as wide as the page allows.
report::Layout columnLayout(double pageWidth, bool withSecondTax)
{
    // Builds in memory the named objects that AdaptStandardLayout looks for, so the adaptation can
    // be tested without a layout file. With margins of 10 on each side, the band is pageWidth - 20
    // wide.
    report::Layout l;
    l.page.paper = report::PageSetup::Paper::Custom;
    l.page.customSize = QSizeF(pageWidth, 297);
    l.page.marginLeft = l.page.marginRight = 10;
    auto band = std::make_unique<report::Band>(report::BandKind::MasterData);
    band->name = QStringLiteral("Lines");
    band->dataset = QStringLiteral("Document");
    struct C {
        const char* caption;
        const char* value;
        double width;
    };
    // The eight widths add up to 162. The second tax column brings them to 180, which fills the
    // band of a page 200 wide exactly; adaptation_data derives its expected widths from these
    // figures, so a change here has to be carried over there.
    std::vector<C> columns = {{"lblSNo", "DocBodySerialNo", 9},
                              {"lblProductID", "DocBodyProductID", 26},
                              {"lblDescription", "DocBodyDescription", 37},
                              {"lblQty", "DocBodyQty", 14},
                              {"UM", "DocBodyUM", 12},
                              {"lblUnitPrice", "DocBodyUnitPrice", 22},
                              {"lblAmount", "DocBodyAmount", 24},
                              {"lblTax1", "DocBodyTax1", 18}};
    if (withSecondTax)
        columns.push_back({"lblTax2", "DocBodyTax2", 18});
    double x = 0;
    for (const C& c : columns) {
        // Each column becomes two objects, the caption and the value under it, with the same left
        // edge and width. The adaptation has to move such a pair together.
        for (const char* name : {c.caption, c.value}) {
            auto t = std::make_unique<report::TextObject>();
            t->setName(QLatin1String(name));
            // This compares pointers, not texts. It works because name is a copy of one of the two
            // pointers in the list, so the caption lands at 0 and the value at 6.
            t->setGeometry(QRectF(x, name == c.caption ? 0 : 6, c.width, 5));
            band->objects.push_back(std::move(t));
        }
        x += c.width;
    }
    // The footer objects start at one and the same place, so a test that finds them at different
    // heights afterwards knows that the adaptation put them there. They sit in the line band for
    // convenience, as the tests find them by name through the layout.
    for (const char* name : {"lblAmountAfterTax", "DocMainAmountAfterTax", "lblAmountDue",
                             "lblBalDueFCurr", "lblAmountTax2", "lblAmountTax"}) {
        auto t = std::make_unique<report::TextObject>();
        t->setName(QLatin1String(name));
        t->setGeometry(QRectF(100, 0, 30, 5));
        band->objects.push_back(std::move(t));
    }
    report::Section s;
    // The section takes over the band, and with it the objects. After this the band is reached
    // through l.body.front().data, as adaptation() does.
    s.data = std::move(band);
    l.body.push_back(std::move(s));
    return l;
}

} // namespace

// One company database serves the whole run. initTestCase seeds it; most tests then set the tax
// type, add a document, which becomes CurrentDocument, and print that. Documents, vouchers and
// jobs stay in the database after a test, so new fixed IDs must not clash with those used
// elsewhere here. Shared switches such as columns, captions and the letterhead are put back by
// scope guards in the test that changes them; the tax type is not, so a test that depends on it
// sets it first.
class TestDocOutput : public QObject {
    Q_OBJECT

    std::unique_ptr<CompanyFixture> f_;
    // Built in this order, as ops_ is constructed from d_, and out_ from both of them.
    std::unique_ptr<TdmodDocData> d_;
    std::unique_ptr<TDocOperations> ops_;
    std::unique_ptr<TdmodDocuments> out_;
    // program_ stands in for the folder the program is installed in and holds a link to the
    // shipped templates. files_ receives the PDFs. Both directories are removed when the test
    // object is destroyed.
    QTemporaryDir program_;
    QTemporaryDir files_;

    db::Session& session() { return f_->module->dbMainSession(); }
    QVariant scalar(const QString& sql, const db::Params& params = {})
    {
        return session().selectValue(sql, params);
    }

    // The tax type lives in three places: the table row, the open qCompany dataset and the
    // CurrentCompany record in memory. All three are set, or one part of the program would work
    // with the new type while another still used the old one. The value stays until the next call.
    void setTaxType(int taxType)
    {
        session().execute(QStringLiteral("UPDATE \"Company\" SET \"TaxTypeID\" = ?"), {taxType});
        f_->module->qCompany.refresh();
        f_->module->CurrentCompany.TaxTypeID = static_cast<qint16>(taxType);
    }

    // The dataset is closed because the UPDATE goes past it and its rows would still show the old
    // switch. Nothing here opens it again; the output does that when it next needs the columns,
    // and so reads the new value.
    void enableColumn(const QString& column, bool on)
    {
        session().execute(
            QStringLiteral("UPDATE \"DocBodySpec\" SET \"Enable\" = ? WHERE \"ColumnName\" = ?"),
            {on, column});
        d_->qDocBodySpec.close();
    }

    // A document of the type with `lines` lines entered through the document rules (Item 001,
    // Item 002 ..., quantities 1, 2, 3 ... at 10.25 each), taxed G7 and, for two taxes, P8.
    QString addDocument(int type, int lines, int taxType)
    {
        // NewDocument makes the new document CurrentDocument, which the printing calls and
        // header() rely on. Recalculation is on just while the lines are entered: no amount is
        // written here, yet the tests find line amounts and totals stored, four lines for instance
        // giving 102.50.
        d_->NewDocument(type);
        d_->RecalcEnabled = true;
        // The tax rows were inserted without an ID, so the ID the database gave them is looked up
        // by code.
        const int g7 =
            scalar(QStringLiteral("SELECT \"ID\" FROM \"Tax\" WHERE \"TaxCode\" = 'G7'")).toInt();
        const int p8 =
            scalar(QStringLiteral("SELECT \"ID\" FROM \"Tax2\" WHERE \"TaxCode\" = 'P8'")).toInt();
        for (int i = 1; i <= lines; ++i) {
            d_->tDocDet.append();
            // Numbers are padded to three digits, so no product or description is the beginning of
            // another. Unpadded, a search for "Item 1" would also hit "Item 10", and
            // longInvoiceRunsOverPages could not count each line exactly once. This holds up to
            // 999 lines.
            d_->tDocDet.setValue(QStringLiteral("ProductID"),
                                 QStringLiteral("P-%1").arg(i, 3, 10, QLatin1Char('0')));
            d_->tDocDet.setValue(QStringLiteral("Description"),
                                 QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')));
            d_->tDocDet.setValue(QStringLiteral("UI"), QStringLiteral("EA"));
            // The tax type decides how many taxes a line carries: none for 0, G7 for 1, G7 and P8
            // for 2.
            if (taxType > 0)
                d_->tDocDet.setValue(QStringLiteral("TaxID"), g7);
            if (taxType > 1)
                d_->tDocDet.setValue(QStringLiteral("Tax2ID"), p8);
            d_->tDocDet.setValue(QStringLiteral("Qty"), double((i - 1) % 9 + 1));
            d_->tDocDet.setValue(QStringLiteral("UnitPrice"), QStringLiteral("10.25"));
            d_->tDocDet.post();
        }
        d_->RecalcEnabled = false;
        const QString id = d_->CurrentDocument.DocID;
        // Written by SQL once the lines are posted, past the tDocMain dataset. A test that needs
        // these fields in the dataset itself has to refresh it, as previewPrintAndEmail does. The
        // tests look for the reference's caption and the ship-to name on the page.
        session().execute(QStringLiteral("UPDATE \"DocMain\" SET \"CustomerID\" = 'C1', "
                                         "\"CustRef\" = 'PO-77', \"ShipToName\" = 'Warehouse 4' "
                                         "WHERE \"ID\" = ?"),
                          {id});
        return id;
    }

    // The lines of a document in their order.
    QVariantList detailIDs(const QString& id)
    {
        // Tests that give each line its own figures or description walk this list, so the order
        // has to be fixed by the query; without ORDER BY the engine may return the rows in any
        // order.
        const db::Result r = session().select(
            QStringLiteral("SELECT \"DetailID\" FROM \"DocDet\" WHERE \"MainID\" = ? ORDER BY "
                           "\"DetailID\""),
            {id});
        QVariantList out;
        for (const auto& row : r.rows)
            out << row.front();
        return out;
    }

    // Reads a total of the current document back from the table and writes it as it should appear
    // on paper. The column goes into the statement as text, because a name cannot be bound as a
    // parameter; pass fixed column names only.
    QString header(const char* column)
    {
        return moneyText(scalar(QStringLiteral("SELECT \"%1\" FROM \"DocMain\" WHERE \"ID\" = ?")
                                    .arg(QLatin1String(column)),
                                {d_->CurrentDocument.DocID}));
    }

    // Prints CurrentDocument to a PDF and returns the text read from that file, so a check covers
    // the whole way from the database to the paper. The empty layout ID and false ask for the
    // standard layout. A name used twice overwrites the earlier file; pages, if given, receives
    // the page count.
    QString renderCurrent(const QString& name, int* pages = nullptr)
    {
        const QString file = files_.filePath(name + QStringLiteral(".pdf"));
        const int n = out_->WriteDocumentPdf(QString(), false, file);
        if (pages)
            *pages = n;
        // If the variable names a directory, a copy of the PDF is left there for looking at, since
        // files_ disappears with the run.
        const QString keep = qEnvironmentVariable("ZOLVO_KEEP_PDF");
        if (!keep.isEmpty()) {
            // QFile::copy does not overwrite, so a copy from an earlier run has to go first. On a
            // first run there is none, and the failed removal does not matter.
            QFile::remove(keep + QLatin1Char('/') + name + QStringLiteral(".pdf"));
            QFile::copy(file, keep + QLatin1Char('/') + name + QStringLiteral(".pdf"));
        }
        return pdfText(file);
    }

private slots:
    void initTestCase()
    {
        // Just the Postgres run depends on a server, so the other engine is tested without asking
        // for one.
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        // The application folder gets a link named Templates to the shipped layouts, so the tests
        // print with the very files in the source tree. A separate folder also lets
        // missingStandardFile switch to one that has no templates.
        QVERIFY(QFile::link(kTemplates, program_.filePath(QStringLiteral("Templates"))));
        f_ = std::make_unique<CompanyFixture>();
        QVERIFY(f_->isValid());
        f_->openAsOwner();
        f_->seedDocumentTypes();
        f_->main->SetApplicationFolder(program_.path());
        db::Session& s = session();
        // The rates, 7 for the first tax and 8 for the second, differ so that the two tax columns
        // and totals cannot be mistaken for each other.
        s.execute(QStringLiteral("INSERT INTO \"Tax\" (\"TaxType\", \"TaxCode\", \"TaxRate\") "
                                 "VALUES ('S', 'G7', 7)"));
        s.execute(QStringLiteral("INSERT INTO \"Tax2\" (\"TaxType\", \"TaxCode\", \"TaxRate\") "
                                 "VALUES ('S', 'P8', 8)"));
        // The letterhead has two lines and leaves out the tax registration number, so the layout
        // has to print its own "Tax Reg#" line, which invoiceByTaxType checks. The acronyms GST
        // and PST are what the tests search for to see whether a tax is printed, and AUD is the
        // base of the exchange rate line.
        s.execute(QStringLiteral(
            "UPDATE \"Company\" SET \"Name\" = 'Harbour Supplies Pty Ltd', \"Letterhead\" = "
            "'12 Wharf Street, Sydney NSW 2000\nTel 02 9000 1234  accounts@harbour.example', "
            "\"TaxRegistrationNo\" = '51 824 753 556', \"Tax1Acronym\" = 'GST', "
            "\"Tax2Acronym\" = 'PST', \"BaseCurrCode\" = 'AUD'"));
        // The four switches for the memo fields are not named and so stay NULL, which
        // ownFieldsAndTotalsAtBottom restores at its end. The payment advice is on and the totals
        // are not aligned to the bottom; reportVariables expects just that as True and False. The
        // doubled apostrophe in the reference caption is SQL quoting for one.
        s.execute(QStringLiteral(
            "INSERT INTO \"DocHdrFtrSpec\" (\"HDate\", \"HYourRef\", \"HOurRef\", \"HTerms\", "
            "\"HSalesperson\", \"HJobCode\", \"HMemo1\", \"HMemo2\", \"HShowShipToAddr\", "
            "\"FTotBefTax\", \"FTotTax\", \"FTotTax2\", \"FTotAftTax\", \"FAmountPaid\", "
            "\"FBalanceDue\", \"FComments\", \"FMemo1\", \"FMemo2\", \"AlignTotToBtm\", "
            "\"ShowPymtAdv\", \"LayoutType\") VALUES ('Date', 'Customer''s Ref', 'Our Ref#', "
            "'Credit Terms', 'Salesperson', 'Job Code', 'Memo1', 'Memo2', TRUE, "
            "'Total Before Tax', 'Tax', 'Tax 2', 'Total After Tax', 'Amount Paid', "
            "'Balance Due', 'Comments', 'Memo1', 'Memo2', FALSE, TRUE, 1)"));
        // Each row gives ID, column name and caption. The IDs matter: they decide below which
        // columns start enabled, and reportVariables picks rows 30 and 60 by them.
        const char* const body[][3] = {{"10", "SerialNo", "SN#"},
                                       {"20", "ProductID", "Product ID"},
                                       {"30", "Description", "Description"},
                                       {"40", "Qty", "Qty"},
                                       {"50", "UI", "UM"},
                                       {"60", "UnitPrice", "Unit Price"},
                                       {"70", "Discount", "Discount%"},
                                       {"72", "DiscountAmt", "Discount$"},
                                       {"80", "Amount", "Amount"},
                                       {"90", "TextField1", "Remarks1"},
                                       {"100", "TextField2", "Remarks2"},
                                       {"110", "TextField3", "Remarks3"}};
        // Enabled are the IDs below 70 and 80 itself, that is serial number to unit price and the
        // amount. Both discounts (70 and 72) and the three remarks (90 to 110) start switched off,
        // and tests that want them call enableColumn.
        for (const auto& row : body)
            s.execute(QStringLiteral("INSERT INTO \"DocBodySpec\" (\"ID\", \"Type\", "
                                     "\"ColumnName\", \"DisplayName\", \"Enable\") "
                                     "VALUES (?, 1, ?, ?, ?)"),
                      {QString::fromLatin1(row[0]).toInt(), QLatin1String(row[1]),
                       QLatin1String(row[2]),
                       QString::fromLatin1(row[0]).toInt() < 70 ||
                           QString::fromLatin1(row[0]).toInt() == 80});
        // C1 has 30 days of credit and a two-line address; C2 has terms of 0, which print as
        // "Cash", and no address at all, so the address block has to cope with NULL.
        s.execute(QStringLiteral(
            "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", \"Address\", "
            "\"CreditTerms\") VALUES ('C1', 1, 'Northwind Traders', "
            "'4 Market Lane\nParramatta NSW 2150', 30), ('C2', 1, 'Cash Buyer', NULL, 0)"));
        // The company row was changed by SQL, so the open dataset is read again before the
        // document modules are built on it. DatabaseOpened then has to run before the operations
        // and the output are created from d_.
        f_->module->qCompany.refresh();
        d_ = std::make_unique<TdmodDocData>(*f_->module, f_->prompt, f_->services);
        d_->DatabaseOpened();
        ops_ = std::make_unique<TDocOperations>(*d_, *f_->main, f_->prompt, f_->services);
        out_ = std::make_unique<TdmodDocuments>(*d_, *ops_, *f_->main);
    }

    // Released in the reverse of the order of building, so that none of these objects outlives one
    // it was constructed from; the fixture with the database goes last.
    void cleanupTestCase()
    {
        out_.reset();
        ops_.reset();
        d_.reset();
        f_.reset();
    }

    // --- invoices read back from the PDF -------------------------------------------------------

    void invoiceByTaxType_data()
    {
        // An empty string means that there is nothing to switch off or to look for. Each taxed row
        // turns off one column and turns on others, so both directions are tried. The third row
        // names no absent value, as a bare quantity such as "2" would be found elsewhere on the
        // page.
        QTest::addColumn<int>("taxType");
        QTest::addColumn<QString>("disabled"); // a DocBodySpec column switched off
        QTest::addColumn<QString>("absentCaption");
        QTest::addColumn<QString>("absentValue");
        QTest::addColumn<QStringList>("switchedOn"); // DocBodySpec columns switched on
        QTest::addColumn<QStringList>("shown");      // and what they print
        QTest::newRow("no tax") << 0 << ""
                                << ""
                                << "" << QStringList{} << QStringList{};
        QTest::newRow("one tax, no product IDs, discount rate")
            << 1 << "ProductID"
            << "Product ID"
            << "P-002" << QStringList{"Discount"} << QStringList{"Discount%", "12.5"};
        // The discount on the second line is 12.5 % of 2 x 10.25 = 20.50, which is 2.5625 and
        // prints as 2.56.
        QTest::newRow("two taxes, no quantities, both discounts")
            << 2 << "Qty"
            << "Qty"
            << "" << QStringList{"Discount", "DiscountAmt"}
            << QStringList{"Discount%", "Discount$", "12.5", "2.56"};
    }

    void invoiceByTaxType()
    {
        QFETCH(int, taxType);
        QFETCH(QString, disabled);
        QFETCH(QString, absentCaption);
        QFETCH(QString, absentValue);
        QFETCH(QStringList, switchedOn);
        QFETCH(QStringList, shown);
        setTaxType(taxType);
        if (!disabled.isEmpty())
            enableColumn(disabled, false);
        for (const QString& column : switchedOn)
            enableColumn(column, true);
        // A failed QVERIFY or QCOMPARE returns from the test at once. The guard runs on that way
        // out too, so one failing row does not leave its columns switched for the tests that
        // follow.
        const auto restore = qScopeGuard([&] {
            if (!disabled.isEmpty())
                enableColumn(disabled, true);
            for (const QString& column : switchedOn)
                enableColumn(column, false);
        });
        // The columns are switched before the document is made and printed, since the output reads
        // them when it builds the layout.
        const QString id = addDocument(doctype::Invoice, 3, taxType);
        // 12.5 % off the second line: 2 x 10.25 less 2.5625.
        session().execute(QStringLiteral("UPDATE \"DocDet\" SET \"Discount\" = 12.5 WHERE "
                                         "\"MainID\" = ? AND \"Description\" = 'Item 002'"),
                          {id});

        // The expected totals come from the table through header() and the printed ones from the
        // PDF, so a figure lost or altered between the two shows up.
        const QString text = renderCurrent(QStringLiteral("invoice-tax%1").arg(taxType));
        QVERIFY2(text.contains(d_->CurrentDocument.DocNo), qPrintable(text));
        for (const char* line : {"Item 001", "Item 002", "Item 003"})
            QVERIFY2(text.contains(QLatin1String(line)), line);
        QVERIFY(text.contains(QStringLiteral("Northwind Traders")));
        QVERIFY(text.contains(QStringLiteral("Harbour Supplies Pty Ltd")));
        QVERIFY(text.contains(QStringLiteral("Tax Reg# 51 824 753 556")));
        QVERIFY(text.contains(QStringLiteral("Customer's Ref")));
        QVERIFY(text.contains(QStringLiteral("30 Days")));
        QVERIFY(text.contains(QStringLiteral("Warehouse 4")));
        QVERIFY(text.contains(QStringLiteral("Page 1 of 1")));
        // The totals as the document's own arithmetic stored them.
        QVERIFY2(text.contains(QStringLiteral("Total After Tax")), qPrintable(text));
        QVERIFY2(text.contains(header("TotAftTax")), qPrintable(header("TotAftTax")));
        // Comparing with the condition checks both sides: the text must be there when the company
        // has that tax and must be gone when it does not. Without tax the totals shrink to the one
        // after tax.
        QCOMPARE(text.contains(QStringLiteral("Total Before Tax")), taxType > 0);
        QCOMPARE(text.contains(QStringLiteral("GST")), taxType > 0);
        QCOMPARE(text.contains(QStringLiteral("PST")), taxType > 1);
        QCOMPARE(text.contains(QStringLiteral("Tax 2")), taxType > 1);
        if (taxType > 0)
            QVERIFY2(text.contains(header("TotTax")), qPrintable(header("TotTax")));
        if (taxType > 1)
            QVERIFY2(text.contains(header("TotTax2")), qPrintable(header("TotTax2")));
        if (!absentCaption.isEmpty())
            QVERIFY2(!text.contains(absentCaption), qPrintable(text));
        if (!absentValue.isEmpty())
            QVERIFY2(!text.contains(absentValue), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("PAYMENT ADVICE")));
        // The captions and figures of the columns that were switched on; with none switched on,
        // the check below makes sure that no discount caption slipped in.
        for (const QString& s : shown)
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" in\n") + text));
        if (shown.isEmpty()) // the discount columns are off unless switched on
            QVERIFY2(!text.contains(QStringLiteral("Discount")), qPrintable(text));
    }

    void longInvoiceRunsOverPages()
    {
        setTaxType(1);
        addDocument(doctype::Invoice, 150, 1);
        int pages = 0;
        const QString text = renderCurrent(QStringLiteral("invoice-150"), &pages);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        // pdftotext puts a form feed after each page, so splitting three pages gives four pieces,
        // the last one empty. The empty tail is dropped before the number of pieces is compared
        // with the page count that the writer returned.
        QStringList pageTexts = text.split(QLatin1Char('\f'));
        while (!pageTexts.isEmpty() && pageTexts.last().trimmed().isEmpty())
            pageTexts.removeLast();
        QCOMPARE(pageTexts.size(), pages);
        for (int p = 0; p < pages; ++p) {
            const QString& page = pageTexts[p];
            // The line captions head every page that holds lines, and only those.
            const bool lines = page.contains(QStringLiteral("Item "));
            // The last page may hold the totals alone when they no longer fit under the final
            // lines, but it must hold one or the other.
            QVERIFY2(p < pages - 1 || lines || page.contains(QStringLiteral("Total After Tax")),
                     qPrintable(QStringLiteral("page %1 holds nothing").arg(p + 1)));
            QCOMPARE(page.contains(QStringLiteral("Description")) &&
                         page.contains(QStringLiteral("Unit Price")),
                     lines);
            QVERIFY(page.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages)));
            // The totals stand on the last page and on no earlier one.
            QCOMPARE(page.contains(QStringLiteral("Total After Tax")), p == pages - 1);
        }
        // The text is searched as a whole here: each of the 150 lines must come exactly once, so
        // none is lost and none is printed again where a page breaks.
        QCOMPARE(text.count(QStringLiteral("Total After Tax")), 1);
        for (int i = 1; i <= 150; ++i)
            QCOMPARE(text.count(QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0'))), 1);
        QVERIFY(text.contains(header("TotAftTax")));
    }

    void footerValues_data()
    {
        // Four lines make 10 x 10.25 = 102.50, and at a rate of 1.5 that is 153.75. The credit
        // note shows both with a minus sign and carries no payment advice. The second row checks
        // the reverse, that no foreign currency appears where none is used.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<double>("rate"); // 0: no foreign currency
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("credit note in a foreign currency")
            << doctype::CreditNote << "C1" << 1.5
            << QStringList{"-102.50", "-153.75", "Balance Due (NZD)",
                           "Exchange rate: 1 AUD = 1.5 NZD"}
            << QStringList{"PAYMENT ADVICE"};
        QTest::newRow("cash customer")
            << doctype::Invoice << "C2" << 0.0 << QStringList{"Cash", "102.50"}
            << QStringList{"NZD", "Exchange rate"};
    }

    void footerValues()
    {
        QFETCH(int, type);
        QFETCH(QString, customer);
        QFETCH(double, rate);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        setTaxType(0);
        const QString id = addDocument(type, 4, 0); // 1+2+3+4 at 10.25
        // The currency code is written in both rows, but the flag and the rate depend on the row.
        // The cash customer's document thus has a code in the table that must not be printed. A
        // rate of 0 is stored as NULL.
        session().execute(QStringLiteral("UPDATE \"DocMain\" SET \"CustomerID\" = ?, "
                                         "\"UseFCurr\" = ?, \"CurrXRate\" = ?, "
                                         "\"CurrCode\" = 'NZD' WHERE \"ID\" = ?"),
                          {customer, rate > 0, rate > 0 ? QVariant(rate) : QVariant(), id});
        // The row's name becomes the file name with hyphens for the spaces, as in
        // "footer-cash-customer", so rows do not overwrite each other's PDF.
        const QString text = renderCurrent(QStringLiteral("footer-%1")
                                               .arg(QTest::currentDataTag())
                                               .replace(QLatin1Char(' '), QLatin1Char('-')));
        for (const QString& e : expected)
            QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" in\n") + text));
        for (const QString& a : absent)
            QVERIFY2(!text.contains(a), qPrintable(a));
    }

    // The company's own header and footer fields print where it has switched them on, and the
    // totals move to the foot of the page when it asks for that.
    void ownFieldsAndTotalsAtBottom()
    {
        setTaxType(1);
        // Changes the header and footer settings and closes the dataset, so the next layout is
        // built from the new row and not from the rows already fetched. The guard below uses it as
        // well to restore the seeded values.
        const auto spec = [&](const QString& sets) {
            session().execute(QStringLiteral("UPDATE \"DocHdrFtrSpec\" SET ") + sets);
            d_->qDocHdrFtrSpec.close();
        };
        // In the header and in the footer one memo field is switched on and the other off. The
        // document gets a value for all four, so a hidden field is missing because of its switch
        // and not because it is empty.
        spec(QStringLiteral("\"HMemo1\" = 'Delivery Date', \"HMemo1E\" = TRUE, "
                            "\"HMemo2\" = 'Vehicle', \"HMemo2E\" = FALSE, "
                            "\"FMemo1\" = 'Bank Details', \"FMemo1E\" = TRUE, "
                            "\"FMemo2\" = 'Warranty', \"FMemo2E\" = FALSE, "
                            "\"AlignTotToBtm\" = TRUE"));
        const auto restore = qScopeGuard([&] {
            spec(QStringLiteral("\"HMemo1\" = 'Memo1', \"HMemo1E\" = NULL, \"HMemo2\" = 'Memo2', "
                                "\"HMemo2E\" = NULL, \"FMemo1\" = 'Memo1', \"FMemo1E\" = NULL, "
                                "\"FMemo2\" = 'Memo2', \"FMemo2E\" = NULL, "
                                "\"AlignTotToBtm\" = FALSE"));
        });
        const QString id = addDocument(doctype::Invoice, 2, 1);
        session().execute(QStringLiteral("UPDATE \"DocMain\" SET \"HMemo1\" = '24 December', "
                                         "\"HMemo2\" = 'Truck 7', \"FMemo1\" = 'BSB 062-000', "
                                         "\"FMemo2\" = 'Twelve months' WHERE \"ID\" = ?"),
                          {id});
        const QString text = renderCurrent(QStringLiteral("own-fields"));
        for (const char* shown : {"Delivery Date", "24 December", "Bank Details", "BSB 062-000"})
            QVERIFY2(text.contains(QLatin1String(shown)), shown);
        for (const char* hidden : {"Vehicle", "Truck 7", "Warranty", "Twelve months"})
            QVERIFY2(!text.contains(QLatin1String(hidden)), hidden);
        // The details box ends under its last row that prints.
        const report::ReportObject* box = out_->frxDoc().findObject(QStringLiteral("rctDetails"));
        const report::ReportObject* lastRow =
            out_->frxDoc().findObject(QStringLiteral("txtHMemo1"));
        // HMemo2 is off, so HMemo1 is the last row printed, and the box has to end 1 below it. Had
        // the box kept its full height, an empty row would show at its foot.
        QCOMPARE(box->top() + box->height(), lastRow->top() + lastRow->height() + 1);

        // The totals and the payment advice under them end on the page footer.
        out_->LoadDocumentLayout(QString(), false);
        const report::PreparedReport pages = out_->PrepareReport();
        QCOMPARE(pages.pageCount(), 1);
        const report::Layout& layout = out_->frxDoc().layout();
        // The page footer begins at the page height less the bottom margin and the footer band's
        // own height; the rest of the content has to end above this line.
        const double footerTop =
            layout.page.size().height() - layout.page.marginBottom - layout.pageFooter->height;
        // Looks for the lowest edge among the items that do not belong to the page footer. Those
        // have to be left out, as they lie below footerTop by nature.
        double bottom = 0;
        for (const report::PreparedItem& item : pages.pages.front().items)
            if (item.band != layout.pageFooter->name)
                bottom = std::max(bottom, item.rect.bottom());
        // The lower limit proves that the totals really moved down, the upper one that they do not
        // run into the page footer. A gap of less than 5 is accepted.
        QVERIFY2(bottom > footerTop - 5 && bottom <= footerTop + 1e-6,
                 qPrintable(QStringLiteral("%1 above %2").arg(bottom).arg(footerTop)));
        // A letter's body is a summary too, and stays under its letterhead.
        d_->CurrentDocument.DocTypeID = doctype::QuickLetter;
        // AlignTotToBtm is still on here, so the letter is loaded under the very setting that
        // moves an invoice's totals. The type is changed in memory alone; the stored document
        // stays an invoice.
        out_->LoadDocumentLayout(QString(), false);
        QVERIFY(!out_->frxDoc().layout().reportSummary->printAtBottom);
    }

    void unitPriceDecimals()
    {
        setTaxType(1);
        // Storing the setting is one step and applying it to the unit price format another; both
        // are needed here, and again in the guard that goes back to two places.
        f_->module->WriteSetting(QStringLiteral("UPDecPlaces"), QStringLiteral("3"));
        d_->ApplyUnitPriceFormat();
        const auto restore = qScopeGuard([&] {
            f_->module->WriteSetting(QStringLiteral("UPDecPlaces"), QStringLiteral("2"));
            d_->ApplyUnitPriceFormat();
        });
        addDocument(doctype::Invoice, 1, 1);
        const QString text = renderCurrent(QStringLiteral("unit-price-3"));
        // The unit price must show three decimals. The check for the amount looks for "10.25" with
        // a space after it, because without the space it would also match the start of "10.250"
        // and prove nothing.
        QVERIFY2(text.contains(QStringLiteral("10.250")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("10.25 "))); // the amount keeps two places
    }

    // --- figures on paper ------------------------------------------------------------------------

    // Every priced and quantity document in each tax setting, in both layout sets, with every
    // line column on and the largest figures the money range holds: no text is cut or split,
    // and the printed lines add up to the printed totals.
    void largestFiguresPrintWhole_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("taxType");
        QTest::addColumn<bool>("custom");
        // Nine types, three tax settings and two layout sets make 54 rows. The name of each row is
        // put together from all three, so a failure points to its combination.
        for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 50})
            for (int taxType : {0, 1, 2})
                for (bool custom : {false, true})
                    QTest::addRow("%s, %d taxes, %s",
                                  qPrintable(shell::Folders::documentTemplateName(type)), taxType,
                                  custom ? "custom" : "standard")
                        << type << taxType << custom;
    }

    void largestFiguresPrintWhole()
    {
        QFETCH(int, type);
        QFETCH(int, taxType);
        QFETCH(bool, custom);
        setTaxType(taxType);
        // Columns that start switched off are turned on to leave as little room as possible for
        // the large figures.
        const QStringList optional = {"Discount", "DiscountAmt", "TextField1"};
        for (const QString& c : optional)
            enableColumn(c, true);
        const auto restore = qScopeGuard([&] {
            for (const QString& c : optional)
                enableColumn(c, false);
        });
        const QString id = addDocument(type, 2, taxType);
        // Halves, which a double keeps, and prints, exactly however large: the stored figures
        // add up.
        const qint64 halves = kLargestAmount.raw() / 5000;
        // The total after tax must not pass the limit, so the amount before tax is worked back
        // from it. With taxes of 1/4 and 1/8 the total is 11/8 of the amount, hence 8/11; with 1/4
        // alone it is 5/4, hence 4/5. For 1100 halves and two taxes this gives 800. Dividing by
        // 5000 first also leaves room for the multiplication by 8.
        const qint64 before = taxType == 2   ? halves * 8 / 11
                              : taxType == 1 ? halves * 4 / 5
                                             : halves;
        // Two unequal lines that add up to before again: 800 becomes 401 and 399. The second is
        // formed by subtraction, so the sum holds for odd amounts too.
        const qint64 lines[] = {before / 2 + 1, before - before / 2 - 1};
        // Turns a count of halves back into a stored amount: 5000 raw units are one half.
        const auto money = [](qint64 h) {
            return QVariant::fromValue(db::Currency::fromRaw(h * 5000));
        };
        qint64 tax = 0, tax2 = 0;
        // Picks the amount for each line, so the document must have exactly the two lines
        // requested above; a third would read past the array.
        int n = 0;
        for (const QVariant& detail : detailIDs(id)) {
            const qint64 amount = lines[n++];
            // Integer division rounds each line's tax down to a whole half. Lines of 401 and 399
            // give 100 and 99 for the first tax, 50 and 49 for the second, so 800 + 199 + 99 =
            // 1098 stays within the 1100. The totals are summed from the lines, not computed anew,
            // so that they match to the cent.
            const qint64 t1 = taxType > 0 ? amount / 4 : 0, t2 = taxType > 1 ? amount / 8 : 0;
            tax += t1;
            tax2 += t2;
            // A quantity of 1 makes the unit price as large as the amount, so both columns face
            // the widest figure. The seeded tax rates play no part here, as the tax amounts are
            // written directly.
            session().execute(
                QStringLiteral("UPDATE \"DocDet\" SET \"Qty\" = 1, \"UnitPrice\" = ?, "
                               "\"Amount\" = ?, \"TaxAmt\" = ?, \"Tax2Amt\" = ?, "
                               "\"Discount\" = 0 WHERE \"MainID\" = ? AND \"DetailID\" = ?"),
                {money(amount), money(amount), money(t1), money(t2), id, detail});
        }
        session().execute(
            QStringLiteral("UPDATE \"DocMain\" SET \"TotBefTax\" = ?, \"TotTax\" = ?, "
                           "\"TotTax2\" = ?, \"TotAftTax\" = ?, \"TotReceived\" = 0 "
                           "WHERE \"ID\" = ?"),
            {money(before), money(tax), money(tax2), money(before + tax + tax2), id});

        // The custom layout is read straight from its file, because the call with false gives the
        // adapted standard layout. Both sets are thus tried without a row in DocTemplates.
        if (custom)
            out_->frxDoc().loadFromFile(f_->main->DocumentTemplateFile(type, true));
        else
            out_->LoadDocumentLayout(QString(), false);
        // Reading a layout through frxDoc() goes round LoadDocumentLayout, so the report variables
        // are set by a call of their own, after the layout is in place and before the pages are
        // prepared.
        out_->SetReportVariables();
        const report::PreparedReport pages = out_->PrepareReport();
        const QStringList unfit = unfitTexts(pages);
        QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join(QLatin1Char('\n'))));
        const QString text = preparedText(pages);
        if (!custom) { // the description keeps a readable width among all the columns
            const auto* description =
                pages.pages.front().find(QStringLiteral("DocBodyDescription"));
            QVERIFY(description);
            QVERIFY2(description->rect.width() >= kMinDescriptionWidth - 1e-6,
                     qPrintable(QString::number(description->rect.width())));
        }
        // Documents that print no line amount end here: the fit of their texts has been checked,
        // and there are no sums to compare.
        if (!printed(pages, QStringLiteral("DocBodyAmount")))
            return; // a document of quantities
        // The lines add up to the total before tax. A company without tax prints no such total,
        // and then the one after tax is the same figure.
        const QString total = taxType > 0 ? QStringLiteral("DocMainAmountBeforeTax")
                                          : QStringLiteral("DocMainAmountAfterTax");
        QCOMPARE(sumOf(pages, QStringLiteral("DocBodyAmount")), *printed(pages, total));
        // Checks against the amount written above as well, so that lines and totals which agree
        // but are both wrong do not pass. One half is 50 hundredths.
        QCOMPARE(*printed(pages, QStringLiteral("DocMainAmountAfterTax")),
                 (before + tax + tax2) * 50);
        if (taxType > 0)
            QCOMPARE(sumOf(pages, QStringLiteral("DocBodyTax1")),
                     *printed(pages, QStringLiteral("DocMainAmountTax")));
        if (taxType > 1)
            QCOMPARE(sumOf(pages, QStringLiteral("DocBodyTax2")),
                     *printed(pages, QStringLiteral("DocMainAmountTax2")));
        // Printed, the figures stay whole on their line.
        const QString file = files_.filePath(QStringLiteral("largest.pdf"));
        report::writePdf(pages, file);
        const QString pdf = pdfText(file);
        if (const QString keep = qEnvironmentVariable("ZOLVO_KEEP_PDF"); !keep.isEmpty())
            QFile::copy(file, keep + QStringLiteral("/largest-%1-%2-%3.pdf")
                                         .arg(type)
                                         .arg(taxType)
                                         .arg(custom ? "custom" : "standard"));
        // The prepared text is looked up in the PDF as it stands. A figure that the writer broke
        // over two lines or cut short would not be found in one piece.
        for (const auto& page : pages.pages)
            for (const report::PreparedItem* item : page.findAll(QStringLiteral("DocBodyAmount")))
                QVERIFY2(pdf.contains(item->text),
                         qPrintable(item->text + QStringLiteral(" in\n") + pdf));
        // The custom set prints no tax the company does not have.
        if (custom) {
            QCOMPARE(text.contains(QStringLiteral("GST")), taxType > 0);
            QCOMPARE(text.contains(QStringLiteral("PST")), taxType > 1);
            // The memo fields are switched off in the seeded settings, so their captions must not
            // show in the custom set either.
            QVERIFY(!text.contains(QStringLiteral("Memo1")));
        }
    }

    // Twelve lines of two taxes with the payment advice fit one page in both sets, and so do
    // four lines with one long description; the seeded terms print one heading, the letterhead
    // the tax number once, and a tax that rounds on the total says so.
    void invoiceWithAdviceOnOnePage_data()
    {
        QTest::addColumn<bool>("custom");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("longDescription"); // characters of the first line's description
        // Both sets are tried with many short lines and with few lines of which one wraps, as
        // either can push the payment advice to a second page.
        QTest::newRow("standard, 12 lines") << false << 12 << 0;
        QTest::newRow("custom, 12 lines") << true << 12 << 0;
        QTest::newRow("standard, 4 lines, one long") << false << 4 << 230;
        QTest::newRow("custom, 4 lines, one long") << true << 4 << 230;
    }

    void invoiceWithAdviceOnOnePage()
    {
        QFETCH(bool, custom);
        QFETCH(int, lines);
        QFETCH(int, longDescription);
        setTaxType(2);
        // The terms bring their own heading, so the layout must not add its "Terms and Conditions"
        // above it. The line breaks are bound as parameters and joined in by the statement, with
        // carriage return and line feed as separators.
        session().execute(
            QStringLiteral(
                "UPDATE \"DocTypes\" SET \"TermsNConditions\" = 'TERMS & CONDITIONS' || ? || "
                "'1. Unpaid accounts beyond the agreed credit terms may be charged interest.' || ? "
                "|| "
                "'2. Goods remain our property until paid for in full.' WHERE \"ID\" = 1"),
            {QStringLiteral("\r\n"), QStringLiteral("\r\n")});
        // This letterhead already names the registration number, in a spelling that differs from
        // the layout's own line. The checks below expect the letterhead's text and no "Tax Reg#"
        // line beside it.
        session().execute(
            QStringLiteral("UPDATE \"Company\" SET \"Letterhead\" = '12 Wharf Street, Sydney NSW "
                           "2000' || ? || "
                           "'Tel : 02 9000 1234' || ? || 'Tax Reg No# : 51 824 753 556'"),
            {QStringLiteral("\n"), QStringLiteral("\n")});
        f_->module->qCompany.refresh();
        // Puts back the letterhead and clears the terms, then refreshes qCompany again, since
        // other tests expect the seeded letterhead and the layout's own registration line.
        const auto restore = qScopeGuard([&] {
            session().execute(
                QStringLiteral("UPDATE \"DocTypes\" SET \"TermsNConditions\" = NULL"));
            session().execute(QStringLiteral("UPDATE \"Company\" SET \"Letterhead\" = '12 Wharf "
                                             "Street, Sydney NSW 2000' || ? "
                                             "|| 'Tel 02 9000 1234  accounts@harbour.example'"),
                              {QStringLiteral("\n")});
            f_->module->qCompany.refresh();
        });
        const QString id = addDocument(doctype::Invoice, lines, 2);
        // Twelve texts of ordinary length, one for each line of the longest document here; the
        // remainder below starts over if a row should ever ask for more lines.
        const char* const descriptions[] = {
            "Stainless steel hinge, 40 mm", "Brass cabinet handle, satin",
            "Drawer runner pair 450",       "Timber dowels, 8 mm, bag of 50",
            "Wood glue, 500 ml bottle",     "Countersunk screws 8g",
            "Soft-close lid stay",          "Shelf support pins, nickel",
            "Magnetic door catch, white",   "Edge banding, oak, 20 m",
            "Sanding sheets P120, 10",      "Corner brace, zinc plated"};
        int n = 0;
        for (const QVariant& detail : detailIDs(id)) {
            QString description = QLatin1String(descriptions[n % 12]);
            if (n == 0 && longDescription > 0)
                description =
                    QStringLiteral("Made to measure: ")
                        .append(QStringLiteral(
                                    "kitchen cabinet carcass in white melamine with two doors, ")
                                    .repeated(5)
                                    .left(longDescription));
            ++n;
            session().execute(QStringLiteral("UPDATE \"DocDet\" SET \"Description\" = ? WHERE "
                                             "\"MainID\" = ? AND \"DetailID\" = ?"),
                              {description, id, detail});
        }
        // The lines' GST adds to a cent more than the GST worked out on the total.
        session().execute(
            QStringLiteral("UPDATE \"DocMain\" SET \"TotTax\" = (SELECT SUM(\"TaxAmt\") "
                           "FROM \"DocDet\" WHERE \"MainID\" = ?) - 0.01 WHERE "
                           "\"ID\" = ?"),
            {id, id});

        if (custom)
            out_->frxDoc().loadFromFile(f_->main->DocumentTemplateFile(doctype::Invoice, true));
        else
            out_->LoadDocumentLayout(QString(), false);
        out_->SetReportVariables();
        const report::PreparedReport pages = out_->PrepareReport();
        const QString text = preparedText(pages);
        // The first page must take it all; the payment advice is looked for as well, so a layout
        // that dropped it to save room would fail.
        QCOMPARE(pages.pageCount(), 1);
        QVERIFY(text.contains(QStringLiteral("PAYMENT ADVICE")));
        QCOMPARE(text.count(QStringLiteral("TERMS & CONDITIONS")), 1);
        QVERIFY2(!text.contains(QStringLiteral("Terms and Conditions")), qPrintable(text));
        // The letterhead holds the number already: the layout adds no line of its own.
        QVERIFY(text.contains(QStringLiteral("Tax Reg No# : 51 824 753 556")));
        QVERIFY(!text.contains(QStringLiteral("Tax Reg# 51 824 753 556")));
        // The stored tax total was lowered by 0.01, so the note must name the sum of the printed
        // line taxes. sumOf returns hundredths, hence the division by 100. On failure the message
        // gives that sum and the texts that do contain "on the lines".
        QVERIFY2(text.contains(
                     QStringLiteral("GST on the lines adds to %1")
                         .arg(QLocale(QLocale::English)
                                  .toString(sumOf(pages, QStringLiteral("DocBodyTax1")) / 100.0,
                                            'f', 2))),
                 qPrintable(QStringLiteral("GST of the lines %1, printed: %2")
                                .arg(sumOf(pages, QStringLiteral("DocBodyTax1")))
                                .arg(text.split(QLatin1Char('\n'))
                                         .filter(QStringLiteral("on the lines"))
                                         .join(QLatin1Char('|')))));
        // The second tax was left as the document rules stored it, so its lines and total must
        // agree and no note may appear.
        QVERIFY(!text.contains(QStringLiteral("PST on the lines")));
        const QStringList unfit = unfitTexts(pages);
        QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join(QLatin1Char('\n'))));
        const QString keep = qEnvironmentVariable("ZOLVO_KEEP_PDF");
        if (!keep.isEmpty())
            report::writePdf(pages, keep + QStringLiteral("/advice-%1-%2.pdf")
                                               .arg(custom ? "custom" : "standard")
                                               .arg(lines));
    }

    // --- the adaptation of the named objects ---------------------------------------------------

    void adaptation_data()
    {
        QTest::addColumn<double>("pageWidth");
        QTest::addColumn<bool>("secondTaxObject");
        QTest::addColumn<int>("taxType");
        QTest::addColumn<bool>("qtyOn");
        QTest::addColumn<double>("descriptionWidth"); // -1: at least the readable minimum
        QTest::addColumn<double>("tax1Right");        // -1: not checked
        // 180 mm band: 9 + 26 on the left; 14 + 12 + 22 + 24 + 18 (+ 18) on the right.
        QTest::newRow("two taxes") << 200.0 << true << 2 << true << 37.0 << 162.0;
        // The second tax column leaves 18 free: the description grows from 37 to 55, and the first
        // tax moves right to end at 180.
        QTest::newRow("one tax takes the second's edge")
            << 200.0 << true << 1 << true << 55.0 << 180.0;
        // Both tax columns go, so the description gains 36 and reaches 73.
        QTest::newRow("no tax") << 200.0 << true << 0 << true << 73.0 << -1.0;
        // On top of the 18 from the second tax come the 14 of the quantity: 37 + 18 + 14 = 69.
        QTest::newRow("qty off widens the description")
            << 200.0 << true << 1 << false << 69.0 << 180.0;
        // A layout without the second tax object has columns that end at 162, not at the band's
        // edge. With one tax nothing is freed, so the widths and that edge must stay as they are;
        // without tax the description takes over the 18.
        QTest::newRow("no second-tax object") << 200.0 << false << 1 << true << 37.0 << 162.0;
        QTest::newRow("no second-tax object, no tax")
            << 200.0 << false << 0 << true << 55.0 << -1.0;
        // Bands of 100 and 20 cannot hold columns built for 180 or 162. No exact widths are
        // expected here, just that the visible columns stay inside the band and apart from each
        // other.
        QTest::newRow("narrow page") << 120.0 << true << 2 << true << -1.0 << -1.0;
        QTest::newRow("very narrow page") << 40.0 << false << 1 << true << -1.0 << -1.0;
    }

    void adaptation()
    {
        QFETCH(double, pageWidth);
        QFETCH(bool, secondTaxObject);
        QFETCH(int, taxType);
        QFETCH(bool, qtyOn);
        QFETCH(double, descriptionWidth);
        QFETCH(double, tax1Right);
        report::Layout l = columnLayout(pageWidth, secondTaxObject);
        // TaxType and the column switch are set, the other settings keep their defaults. The
        // function captures qtyOn by reference, so it may be called only while this test runs.
        TDocLayoutSettings s;
        s.TaxType = taxType;
        s.ColumnEnabled = [&](const QString& c) { return qtyOn || c != QLatin1String("Qty"); };
        AdaptStandardLayout(l, s);

        const double band = pageWidth - 20;
        const report::Band& lines = *l.body.front().data;
        std::vector<QRectF> placed;
        // Looks at the visible value objects. Captions and footer objects have other name prefixes
        // and are passed over; hidden columns may lie anywhere.
        for (const auto& o : lines.objects) {
            if (!o->isVisible() || !o->name().startsWith(QLatin1String("DocBody")))
                continue;
            QVERIFY2(
                o->left() >= -1e-9 && o->left() + o->width() <= band + 1e-9,
                qPrintable(
                    QStringLiteral("%1 at %2 + %3").arg(o->name()).arg(o->left()).arg(o->width())));
            // Two columns are apart if one ends before the other begins, on either side, since the
            // objects need not come in order from left to right. Touching edges are allowed, with
            // 1e-9 for rounding.
            for (const QRectF& r : placed)
                QVERIFY2(r.right() <= o->left() + 1e-9 || o->left() + o->width() <= r.left() + 1e-9,
                         qPrintable(o->name() + QStringLiteral(" overlaps")));
            placed.push_back(o->geometry());
        }
        const report::ReportObject* description =
            l.findObject(QStringLiteral("DocBodyDescription"));
        // On a very narrow page the readable minimum cannot be asked for, so half the band is
        // enough: with a band of 20, no more than 10 is demanded.
        if (descriptionWidth < 0)
            QVERIFY(description->width() >= std::min(kMinDescriptionWidth, band / 2) - 1e-9);
        else
            QCOMPARE(description->width(), descriptionWidth);
        // The caption has to follow its value's new width, or it would no longer stand over its
        // column.
        QCOMPARE(l.findObject(QStringLiteral("lblDescription"))->width(), description->width());
        const report::ReportObject* tax1 = l.findObject(QStringLiteral("DocBodyTax1"));
        QCOMPARE(tax1->isVisible(), taxType > 0);
        if (tax1Right >= 0)
            QCOMPARE(tax1->left() + tax1->width(), tax1Right);
        QCOMPARE(l.findObject(QStringLiteral("DocBodyQty"))->isVisible(), qtyOn);
        QCOMPARE(l.findObject(QStringLiteral("lblAmountTax2"))->isVisible(), taxType == 2);
        QCOMPARE(l.findObject(QStringLiteral("lblAmountTax"))->isVisible(), taxType > 0);
        // Footer rows 22 designer units apart: after tax at 10, 54 or 80.
        const double unit = 25.4 / 96;
        // Indexed by the tax type, 0 to 2. A designer unit is 1/96 inch, so 10 units are about
        // 2.65 mm and 54 about 14.29 mm. The foreign balance lies 110 units below the total after
        // tax in all three cases, so the rows between keep their distance.
        const double afterTax[] = {10 * unit, 54 * unit, 80 * unit};
        const double balanceFCurr[] = {120 * unit, 164 * unit, 190 * unit};
        QCOMPARE(l.findObject(QStringLiteral("DocMainAmountAfterTax"))->top(), afterTax[taxType]);
        QCOMPARE(l.findObject(QStringLiteral("lblBalDueFCurr"))->top(), balanceFCurr[taxType]);
    }

    // --- layout choice ---------------------------------------------------------------------------

    void documentIsReadAfreshEachTime()
    {
        setTaxType(1);
        const QString first = addDocument(doctype::Invoice, 1, 1);
        // A copy of the record, taken before the second document replaces CurrentDocument.
        // Assigning it back later is all it takes to make the first document current again.
        const TDocument firstDoc = d_->CurrentDocument;
        QVERIFY(renderCurrent(QStringLiteral("afresh-1")).contains(firstDoc.DocNo));
        addDocument(doctype::Invoice, 1, 1);
        const QString second = renderCurrent(QStringLiteral("afresh-2"));
        QVERIFY(second.contains(d_->CurrentDocument.DocNo));
        // Output that kept rows from the previous print would still show the first number here.
        QVERIFY(!second.contains(firstDoc.DocNo));
        // The same document again after its line was changed and saved.
        d_->CurrentDocument = firstDoc;
        // Changed by SQL, behind the open datasets, so the new text can reach the paper only if
        // the lines are read from the database again. The old description has to be gone as well.
        session().execute(QStringLiteral("UPDATE \"DocDet\" SET \"Description\" = 'Changed line' "
                                         "WHERE \"MainID\" = ?"),
                          {first});
        const QString again = renderCurrent(QStringLiteral("afresh-3"));
        QVERIFY(again.contains(firstDoc.DocNo));
        QVERIFY(again.contains(QStringLiteral("Changed line")));
        QVERIFY(!again.contains(QStringLiteral("Item 001")));
    }

    void storedLayouts()
    {
        setTaxType(1);
        addDocument(doctype::Quotation, 2, 1);
        // The dataset is shared by several tests, so it may be open already; it is opened only if
        // it is not.
        db::Query& t = d_->qDocTemplates;
        if (!t.isActive())
            t.open();
        t.append();
        t.setValue(QStringLiteral("MainID"), int(doctype::Quotation));
        t.setValue(QStringLiteral("TemplateName"), QStringLiteral("Default Layout"));
        t.post();
        // The ID is not set here, so it is read back once the row is posted. The new row has no
        // LayoutData yet, which the case after the next one depends on.
        const QString id = t.value(QStringLiteral("ID")).toString();
        t.first(); // another row may be current; the ID decides

        // An unknown ID is refused rather than printing whichever row is current.
        try {
            out_->LoadDocumentLayout(QStringLiteral("NOSUCHLAYOUT"), true);
            QFAIL("an unknown layout was used");
        } catch (const db::EngineError& e) {
            // The message must name the ID that was asked for; a different EngineError, from some
            // other step, does not count as the refusal.
            QVERIFY2(e.message().contains(QStringLiteral("NOSUCHLAYOUT")), qPrintable(e.message()));
        }

        // A row without layout data takes the type's custom file and keeps it.
        out_->LoadDocumentLayout(id, true);
        // Read by a query of its own and not from the dataset, which shows that the layout was
        // saved and not just held in memory.
        const QByteArray stored =
            scalar(QStringLiteral("SELECT \"LayoutData\" FROM \"DocTemplates\" WHERE \"ID\" = ?"),
                   {id})
                .toByteArray();
        QVERIFY(!stored.isEmpty());
        QCOMPARE(report::Layout::loadFromData(stored).name, QStringLiteral("Quotation"));
        QVERIFY(preparedText(out_->PrepareReport()).contains(d_->CurrentDocument.DocNo));

        // A type whose layouts are stored prints the chosen row, not the adapted standard file.
        report::Layout storedLayout = report::Layout::loadFromData(stored);
        // The layout name serves as a marker. The stored copy is otherwise the same as the file it
        // came from, so without the new name one could not tell which of the two was loaded.
        storedLayout.name = QStringLiteral("Stored");
        QVERIFY(t.locate({QStringLiteral("ID")}, {id}));
        t.edit();
        t.setValue(QStringLiteral("LayoutData"), storedLayout.saveToData());
        t.post();
        // LayoutType 1 must give the stored row and 0 the standard file, though the same ID is
        // passed both times. The loop ends on 0, which leaves quotations on the standard file.
        for (int layoutType : {1, 0}) {
            session().execute(
                QStringLiteral("UPDATE \"DocTypes\" SET \"LayoutType\" = ? WHERE \"ID\" = ?"),
                {layoutType, int(doctype::Quotation)});
            d_->qDocTypes.close();
            out_->LoadDocumentLayout(id, false);
            QCOMPARE(out_->frxDoc().layout().name,
                     layoutType ? QStringLiteral("Stored") : QStringLiteral("Quotation"));
        }
        // What the row holds at this point; after the failed import it has to be the same, byte
        // for byte.
        const QByteArray restored = storedLayout.saveToData();

        // A file that is not a layout leaves the row as it was.
        const QString junk = files_.filePath(QStringLiteral("junk.fr3"));
        {
            // The inner block closes the file, and so writes it out, before the import opens it.
            QFile f(junk);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<html/>");
        }
        // The import call names no row, so the row under test is made the current one first.
        QVERIFY(t.locate({QStringLiteral("ID")}, {id}));
        QVERIFY_THROWS_EXCEPTION(report::LayoutError, out_->ImportLayoutFile(junk));
        QCOMPARE(
            scalar(QStringLiteral("SELECT \"LayoutData\" FROM \"DocTemplates\" WHERE \"ID\" = ?"),
                   {id})
                .toByteArray(),
            restored);
    }

    void missingStandardFile()
    {
        // Declared before the guard, so it is destroyed after it: the program is pointed back to
        // its real folder before this empty one is deleted.
        QTemporaryDir empty;
        f_->main->SetApplicationFolder(empty.path());
        const auto restore = qScopeGuard([&] { f_->main->SetApplicationFolder(program_.path()); });
        // The type in memory is enough, since the missing file is noticed before any document is
        // printed. The message is compared in full, because it is what the user gets to read.
        d_->CurrentDocument.DocTypeID = doctype::Invoice;
        try {
            out_->LoadDocumentLayout(QString(), false);
            QFAIL("a missing layout file was not reported");
        } catch (const db::EngineError& e) {
            QCOMPARE(e.message(), QStringLiteral("Template file \"Invoice.fr3\" does not exist. "
                                                 "Try reinstalling the program"));
        }
    }

    // --- entry points --------------------------------------------------------------------------

    void previewPrintAndEmail()
    {
        setTaxType(1);
        const QString id = addDocument(doctype::Invoice, 2, 1);
        // The number contains a slash and a colon, which cannot stand in file names everywhere. It
        // is set in the table, in CurrentDocument and, through the refresh, in the dataset, so
        // that the title, the file name and the printed text agree.
        session().execute(QStringLiteral("UPDATE \"DocMain\" SET \"DocNo\" = 'IN/2001:A', "
                                         "\"DeliveryStatusID\" = 0 WHERE \"ID\" = ?"),
                          {id});
        d_->CurrentDocument.DocNo = QStringLiteral("IN/2001:A");
        d_->tDocMain.refresh();

        QString title;
        int previewPages = 0;
        // Replaces the preview window by a function that notes what it was given. It refers to
        // local variables of this test, so any other test that previews has to install its own
        // function first; the same goes for the print and e-mail functions.
        out_->ShowPreview = [&](report::PreparedReport pages, const QString& t) {
            title = t;
            previewPages = int(pages.pages.size());
        };
        out_->PreviewDocument(QString(), false);
        QCOMPARE(title, QStringLiteral("Invoice (IN/2001:A)"));
        QCOMPARE(previewPages, 1);

        bool answer = false;
        // The printer's answer is read from the variable at the time of the call, so one function
        // plays both the cancelled and the finished print. Cancelled, the delivery status stays 0;
        // printed, it becomes 10.
        out_->PrintPages = [&](const report::PreparedReport&) { return answer; };
        QVERIFY(!out_->PrintDocument(QString(), true, false)); // cancelled: nothing logged
        QCOMPARE(
            scalar(QStringLiteral("SELECT \"DeliveryStatusID\" FROM \"DocMain\" WHERE \"ID\" = ?"),
                   {id})
                .toInt(),
            0);
        answer = true;
        QVERIFY(out_->PrintDocument(QString(), true, false));
        QCOMPARE(
            scalar(QStringLiteral("SELECT \"DeliveryStatusID\" FROM \"DocMain\" WHERE \"ID\" = ?"),
                   {id})
                .toInt(),
            10);

        QStringList composed;
        out_->ComposeDocumentEmail = [&](const QString& file) { composed << file; };
        out_->EmailDocument(QString(), false);
        QCOMPARE(composed.size(), 1);
        // The slash and the colon are dropped from the file name, while the document inside and
        // the preview title keep the number as it is.
        QCOMPARE(QFileInfo(composed.first()).fileName(), QStringLiteral("IN2001A.pdf"));
        QCOMPARE(QFileInfo(composed.first()).absolutePath(),
                 QFileInfo(f_->module->AttachmentsFolder()).absoluteFilePath());
        QVERIFY(pdfText(composed.first()).contains(QStringLiteral("IN/2001:A")));
        QFile pdf(composed.first());
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF file begins with these five characters, so this tells a real PDF from an empty or
        // foreign file.
        QVERIFY(pdf.read(5) == "%PDF-");
    }

    void voucherAndJobSheetEmail()
    {
        const QString docID = addDocument(doctype::Invoice, 1, 0);
        session().execute(
            QStringLiteral("INSERT INTO \"Receipt\" (\"MainID\", \"ID\", \"Date\", "
                           "\"ReceiptRef\", \"Amount\") VALUES (?, 'E1', ?, 'OR/77', 10.25)"),
            {docID, QDate(2026, 12, 2)});
        session().execute(
            QStringLiteral("INSERT INTO \"Job\" (\"ID\", \"JobNo\", \"Name\", \"CustomerID\") "
                           "VALUES ('J9', 'JB/9', 'Repairs', 'C1')"));
        db::Query& t = d_->qDocTemplates;
        if (!t.isActive())
            t.open();
        QStringList ids;
        // One layout row for the receipt voucher (40) and one for the job sheet (11), both without
        // layout data. The order fixes the use below: ids[0] is the voucher's row, ids[1] the job
        // sheet's.
        for (int type : {40, 11}) {
            t.append();
            t.setValue(QStringLiteral("MainID"), type);
            t.setValue(QStringLiteral("TemplateName"), QStringLiteral("Default Layout"));
            t.post();
            ids << t.value(QStringLiteral("ID")).toString();
        }

        QStringList files;
        QList<bool> flags;
        // Both functions add to the same list, so files[0] is the voucher and files[1] the job
        // sheet, in the order of the calls. Just the voucher function is told whether it is a
        // payment, hence the single entry in flags.
        out_->ComposeVoucherEmail = [&](const QString& file, bool payment) {
            files << file;
            flags << payment;
        };
        out_->ComposeJobSheetEmail = [&](const QString& file) { files << file; };
        d_->CurrentDocument.DocTypeID = 40;
        // The voucher is found by its reference, not by a document, just as the job sheet is found
        // by JobID. Each has to be set before its call.
        out_->VoucherRefNo = QStringLiteral("OR/77");
        out_->EmailVoucher(ids[0], false);
        d_->CurrentDocument.DocTypeID = doctype::JobSheet;
        out_->JobID = QStringLiteral("J9");
        out_->EmailJobSheet(ids[1]);

        QCOMPARE(files.size(), 2);
        QCOMPARE(flags, QList<bool>{false});
        QCOMPARE(QFileInfo(files[0]).fileName(), QStringLiteral("OR77.pdf"));
        QCOMPARE(QFileInfo(files[1]).fileName(), QStringLiteral("JB9.pdf"));
        const QString voucher = pdfText(files[0]);
        QVERIFY2(voucher.contains(QStringLiteral("RECEIPT VOUCHER")) &&
                     voucher.contains(QStringLiteral("OR/77")) &&
                     voucher.contains(QStringLiteral("10.25")),
                 qPrintable(voucher));
        const QString job = pdfText(files[1]);
        QVERIFY2(job.contains(QStringLiteral("JB/9")) && job.contains(QStringLiteral("Repairs")),
                 qPrintable(job));
        // After the e-mail the current document describes the job sheet, with its type name and
        // the job's number.
        QCOMPARE(d_->CurrentDocument.DocTypeName, QStringLiteral("Job Sheet"));
        QCOMPARE(d_->CurrentDocument.DocNo, QStringLiteral("JB/9"));
    }

    // Vouchers and job sheets through the preview and the printer, each with the layout of its
    // row, and the PDF read back; the document that was current stays current.
    void voucherAndJobSheetOutput_data()
    {
        QTest::addColumn<int>("layoutID");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("expected");
        // The voucher settles two documents under one reference, 10.25 and 50.50, and has to print
        // their sum, 60.75.
        QTest::newRow("receipt voucher")
            << 40 << "Receipt Voucher (OR-5)"
            << QStringList{
                   "RECEIPT VOUCHER", "RECEIVED FROM", "Northwind Traders",    "OR-5", "Cheque",
                   "000123",          "Deposit",       "Received with thanks", "60.75"};
        QTest::newRow("payment voucher")
            << 42 << "Payment Voucher (PV-5)"
            << QStringList{"PAYMENT VOUCHER", "PAID TO", "Northwind Traders", "PV-5", "60.75"};
        QTest::newRow("job sheet")
            << 11 << "Job Sheet (JB1002)"
            << QStringList{"JOB SHEET",         "JB1002",    "Kitchen refit",
                           "Northwind Traders", "30 Days",   "12,500.00",
                           "In Progress",       "Back Dock", "Cabinets and benches"};
    }

    void voucherAndJobSheetOutput()
    {
        QFETCH(int, layoutID);
        QFETCH(QString, title);
        QFETCH(QStringList, expected);
        setTaxType(0);
        const bool job = layoutID == doctype::JobSheet;
        const bool payment = layoutID == TdmodDocuments::kPaymentVoucherLayout;
        // Two documents settled under one reference.
        const QString first = addDocument(doctype::Invoice, 1, 0);
        // Noted now, as the next addDocument call makes the second document current.
        const QString firstNo = d_->CurrentDocument.DocNo;
        const QString second = addDocument(doctype::Invoice, 2, 0);
        // Kept for the comparison at the end: printing a voucher or a job sheet switches the
        // document data for a while and must switch them back.
        const TDocument current = d_->CurrentDocument;
        const QString ref = payment ? QStringLiteral("PV-5") : QStringLiteral("OR-5");
        // One payment row for each document, with the same ID and reference but different MainID.
        // Table and reference column depend on the kind of voucher and are put into the text; the
        // values are bound.
        for (const auto& [doc, amount] : {std::pair{first, 10.25}, std::pair{second, 50.5}})
            session().execute(
                QStringLiteral("INSERT INTO \"%1\" (\"MainID\", \"ID\", \"Date\", \"%2\", "
                               "\"PymtMode\", \"ChqNo\", \"Description\", \"Amount\") VALUES "
                               "(?, 'V5', ?, ?, 'Cheque', '000123', 'Deposit', ?)")
                    .arg(payment ? QLatin1String("Payment") : QLatin1String("Receipt"),
                         payment ? QLatin1String("PaymentRef") : QLatin1String("ReceiptRef")),
                {doc, QDate(2026, 12, 3), ref, amount});
        if (job)
            session().execute(QStringLiteral(
                "INSERT INTO \"Job\" (\"ID\", \"JobNo\", \"Name\", \"CustomerID\", "
                "\"ContractPrice\", \"Description\") VALUES ('J2', 'JB1002', 'Kitchen refit', "
                "'C1', 12500, 'Cabinets and benches')"));
        // The job sheet takes its ship-to name from the customer, as it has no document to take it
        // from. The name stays with C1 after this test.
        session().execute(QStringLiteral("UPDATE \"Recipient\" SET \"ShipToName\" = 'Back Dock' "
                                         "WHERE \"ID\" = 'C1'"));
        out_->VoucherRefNo = ref;
        out_->JobID = QStringLiteral("J2");
        db::Query& t = d_->qDocTemplates;
        if (!t.isActive())
            t.open();
        t.append();
        t.setValue(QStringLiteral("MainID"), layoutID);
        t.setValue(QStringLiteral("TemplateName"), QStringLiteral("Default Layout"));
        t.post();
        const QString row = t.value(QStringLiteral("ID")).toString();

        QString shownTitle;
        QString previewed;
        // The parameter t is the title here and hides the dataset of the same name outside.
        out_->ShowPreview = [&](report::PreparedReport pages, const QString& t) {
            shownTitle = t;
            previewed = preparedText(pages);
        };
        QString printed;
        // Stands in for the printer by writing the pages to a PDF and reading that back. Returning
        // true reports the print as done.
        out_->PrintPages = [&](const report::PreparedReport& pages) {
            const QString file = files_.filePath(QStringLiteral("printed.pdf"));
            report::writePdf(pages, file);
            printed = pdfText(file);
            return true;
        };
        if (job) {
            out_->PreviewJobSheet(row);
            QVERIFY(out_->PrintJobSheet(row));
        } else {
            out_->PreviewVoucher(row, payment);
            QVERIFY(out_->PrintVoucher(row, payment));
        }
        QCOMPARE(shownTitle, title);
        // A layout row without data took the output's own custom file.
        QVERIFY(!scalar(QStringLiteral("SELECT \"LayoutData\" FROM \"DocTemplates\" WHERE "
                                       "\"ID\" = ?"),
                        {row})
                     .toByteArray()
                     .isEmpty());
        // The name tells which file the empty row was filled from, so a receipt voucher cannot
        // pass with the payment voucher's layout.
        QCOMPARE(out_->frxDoc().layout().name, job ? QStringLiteral("Job Sheet")
                                                   : (payment ? QStringLiteral("Payment Voucher")
                                                              : QStringLiteral("Receipt Voucher")));
        for (const QString& e : expected) {
            // Preview and print prepare their pages in separate calls, so each is checked against
            // the full list.
            QVERIFY2(previewed.contains(e), qPrintable(e + QStringLiteral(" in\n") + previewed));
            QVERIFY2(printed.contains(e), qPrintable(e + QStringLiteral(" in\n") + printed));
        }
        if (!job) // both documents paid, each on its line
            for (const QString& no : {firstNo, current.DocNo})
                QVERIFY2(printed.contains(no), qPrintable(no));
        QCOMPARE(d_->CurrentDocument.DocNo, current.DocNo);
        QCOMPARE(d_->CurrentDocument.DocTypeID, current.DocTypeID);
        QCOMPARE(d_->CurrentDocument.DocTypeName, current.DocTypeName);
    }

    // --- the shipped layouts ---------------------------------------------------------------------

    void everyLayoutRenders_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        // The two arrays are read in step, so a new type needs its text at the same position. Most
        // texts are the title of the form; the letter has none, so its salutation is expected,
        // which comes from the contact added in the test.
        const int types[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 40, 42, 50};
        const char* const expected[] = {
            "INVOICE",      "CREDIT NOTE",      "DEBIT NOTE",      "DELIVERY ORDER", "QUOTE",
            "PACKING LIST", "PROFORMA INVOICE", "PURCHASE ORDER",  "Dear Ann Lee",   "QUICK FAX",
            "JOB SHEET",    "RECEIPT VOUCHER",  "PAYMENT VOUCHER", "STOCK RECEIPT"};
        for (std::size_t i = 0; i < std::size(types); ++i)
            QTest::newRow(qPrintable(shell::Folders::documentTemplateName(types[i])))
                << types[i] << QString::fromLatin1(expected[i]);
    }

    void everyLayoutRenders()
    {
        QFETCH(int, type);
        QFETCH(QString, expected);
        setTaxType(2);
        const QString standard = f_->main->DocumentTemplateFile(type, false);
        const QString custom = f_->main->DocumentTemplateFile(type, true);
        QVERIFY2(QFileInfo::exists(standard), qPrintable(standard));
        QVERIFY2(QFileInfo::exists(custom), qPrintable(custom));
        report::Layout::loadFromFile(custom); // the custom copy loads too

        // Each branch makes a suitable document, loads the standard layout and notes the number
        // that has to appear. The checks after the branches are the same for all of the types.
        QString mustShow;
        if (type == 40 || type == 42) {
            const bool payment = type == 42;
            // A payment is made against a purchase order, a receipt against an invoice.
            const QString docID =
                addDocument(payment ? doctype::PurchaseOrder : doctype::Invoice, 1, 0);
            const QString docNo = d_->CurrentDocument.DocNo;
            // The first arg call fills the table and column names, the second puts the type into
            // the reference, so type 40 gets 'RV-40'. VoucherRefNo has to be built the same way or
            // the voucher finds no rows.
            session().execute(
                QStringLiteral("INSERT INTO \"%1\" (\"MainID\", \"ID\", \"Date\", \"%2\", "
                               "\"PymtMode\", \"Amount\") VALUES (?, 'V1', ?, 'RV-%3', "
                               "'Cheque', 10.25)")
                    .arg(payment ? QLatin1String("Payment") : QLatin1String("Receipt"),
                         payment ? QLatin1String("PaymentRef") : QLatin1String("ReceiptRef"))
                    .arg(type),
                {docID, QDate(2026, 12, 1)});
            out_->VoucherRefNo = QStringLiteral("RV-%1").arg(type);
            d_->CurrentDocument.DocTypeID = static_cast<qint16>(type);
            out_->frxDoc().loadFromFile(standard);
            out_->SetReportVariables();
            // The voucher has to name the document it settles, which proves that its lines were
            // read and not just its heading printed.
            mustShow = docNo;
        } else if (type == doctype::JobSheet) {
            session().execute(
                QStringLiteral("INSERT INTO \"Job\" (\"ID\", \"JobNo\", \"Name\", "
                               "\"CustomerID\", \"Description\") VALUES ('J1', "
                               "'JB1001', 'Shop fit-out', 'C1', 'Shelving and counters')"));
            out_->JobID = QStringLiteral("J1");
            d_->CurrentDocument.DocTypeID = doctype::JobSheet;
            out_->frxDoc().loadFromFile(standard);
            out_->SetReportVariables();
            mustShow = QStringLiteral("JB1001");
        } else if (type != doctype::QuickLetter && type != doctype::QuickFax) {
            addDocument(type, 2, 2);
            out_->LoadDocumentLayout(QString(), false);
            mustShow = d_->CurrentDocument.DocNo;
        } else {
            // Letters and faxes are not numbered by the document rules; a stored one will do.
            const QString id = QStringLiteral("LETTER%1").arg(type);
            session().execute(
                QStringLiteral("INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", "
                               "\"DocNo\", \"DocDate\", \"CustomerID\", "
                               "\"Description\", \"SummaryText\") VALUES (?, ?, ?, ?, "
                               "'C1', 'Your order of last week', "
                               "'Thank you for your order. It leaves us on Monday.')"),
                {id, type, QStringLiteral("QL-%1").arg(type), QDate(2026, 12, 1)});
            // NewDocument was not called, so the current document is pointed at the inserted row
            // by hand: ID, type and number.
            d_->CurrentDocument.DocID = id;
            d_->CurrentDocument.DocTypeID = static_cast<qint16>(type);
            d_->CurrentDocument.DocNo = QStringLiteral("QL-%1").arg(type);
            if (type == doctype::QuickLetter) {
                session().execute(QStringLiteral("INSERT INTO \"Contact\" (\"MainID\", \"ID\", "
                                                 "\"Name\") VALUES ('C1', 'K1', 'Ann Lee')"));
                // Links the letter to the contact, whose name the expected salutation contains.
                session().execute(
                    QStringLiteral("UPDATE \"DocMain\" SET \"AttnToID\" = 'K1' WHERE \"ID\" = ?"),
                    {d_->CurrentDocument.DocID});
            }
            out_->LoadDocumentLayout(QString(), false);
            mustShow = d_->CurrentDocument.DocNo;
        }
        const report::PreparedReport pages = out_->PrepareReport();
        QVERIFY(!pages.pages.empty());
        const QString text = preparedText(pages);
        QVERIFY2(text.contains(expected), qPrintable(text));
        QVERIFY2(text.contains(mustShow), qPrintable(mustShow + QStringLiteral(" in\n") + text));
        QVERIFY(text.contains(QStringLiteral("Harbour Supplies Pty Ltd")));
        const QString keep = qEnvironmentVariable("ZOLVO_KEEP_PDF");
        if (!keep.isEmpty())
            report::writePdf(pages, keep + QLatin1Char('/') + QFileInfo(standard).baseName() +
                                        QStringLiteral(".pdf"));
    }

    // Runs last: it changes the captions the other tests print.
    void reportVariables()
    {
        // Qt runs the private slots in the order of their declaration, so this one has to stay at
        // the end of the class: neither change is undone. One caption is renamed and the
        // description's row is deleted, to see a changed caption and a missing one.
        session().execute(QStringLiteral(
            "UPDATE \"DocBodySpec\" SET \"DisplayName\" = 'Rate' WHERE \"ID\" = 60"));
        session().execute(QStringLiteral("DELETE FROM \"DocBodySpec\" WHERE \"ID\" = 30"));
        // Both datasets are closed so that the variables are filled from the changed rows.
        d_->qDocBodySpec.close();
        d_->qDocHdrFtrSpec.close();
        out_->SetReportVariables();
        const report::Variables& v = out_->frxDoc().variables();
        QCOMPARE(v.categories(),
                 (QStringList{QStringLiteral("Labels-Header"), QStringLiteral("Labels-Body"),
                              QStringLiteral("Labels-Footer")}));
        QCOMPARE(v.names(QStringLiteral("Labels-Header")).size(), 8);
        // Still twelve names although one row is gone: the set of variables does not shrink with
        // the table.
        QCOMPARE(v.names(QStringLiteral("Labels-Body")).size(), 12);
        QCOMPARE(v.names(QStringLiteral("Labels-Footer")).size(), 11);
        // A value is an expression, so a caption is stored as a quoted text, and an apostrophe
        // inside it is doubled.
        QCOMPARE(v.expression(QStringLiteral("lhYourRef")), QStringLiteral("'Customer''s Ref'"));
        QCOMPARE(v.expression(QStringLiteral("lbUnitPrice")), QStringLiteral("'Rate'"));
        // The deleted row falls back to a built-in caption, where a missing variable would break
        // the layouts that use it.
        QCOMPARE(v.expression(QStringLiteral("lbDescription")), QStringLiteral("'Description'"));
        QCOMPARE(v.expression(QStringLiteral("lbDiscount%")), QStringLiteral("'Discount%'"));
        QCOMPARE(v.expression(QStringLiteral("ShowPymtAdvice")), QStringLiteral("True"));
        QCOMPARE(v.expression(QStringLiteral("AlignTotalsToBtm")), QStringLiteral("False"));
    }
};

int main(int argc, char** argv)
{
    // Measuring fonts and writing PDFs need a running Qt GUI application, so it is created before
    // the test object and outlives it. The exit code is the result of qExec, which is 0 when no
    // test failed.
    QGuiApplication app(argc, argv);
    TestDocOutput t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_docoutput.moc"
