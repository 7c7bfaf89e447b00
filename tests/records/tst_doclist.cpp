// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The document search on both engines (criteria to rows, with wildcards, quotes and letter case
// taken as typed), signed balances, the document picker, and the list's type rules, Print All,
// a repeated Edit and Delete.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/Currency.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/ui/DataGrid.h"
#include "records/UDocOperations.h"
#include "records/UDocSearch.h"
#include "records/UdgDocList.h"
#include "records/UdgDocument.h"
#include "records/UdgGetDocument.h"
#include "records/UdmodDocData.h"
#include "records/UdmodDocuments.h"
#include "tests/support/CompanyFixture.h"
#include "ui_UdgDocList.h"
#include "ui_UdgGetDocument.h"

using testsupport::CompanyFixture;

namespace {

// ZOLVO_SOURCE_DIR must expand to a string literal, because it is joined to "/templates" at
// compile time. The path is the target of the link made in initTestCase().
const QString kTemplates = QStringLiteral(ZOLVO_SOURCE_DIR "/templates");

// One seeded DocMain row. An empty customer, description, custRef or status is stored as no value.
// daysAgo counts back from the day of the run, so period searches keep their meaning on any date.
// received may be negative, as for the used-up credit note CN-2.
struct Doc {
    const char* no;
    int type;
    const char* customer;
    int daysAgo;
    double total;
    double received;
    const char* description;
    const char* custRef;
    const char* status;
    int delivery;
};

// A small company's documents: each row shows one thing a search must tell apart.
const Doc kDocs[] = {
    {"IN-100", 1, "C1", 0, 100, 0, "Widgets 100%", "PO 1", "", 0},
    {"IN-101", 1, "C2", 1, 50, 50, "O'Brien's order", "", "", 10},
    {"IN-102", 1, "C3", 400, 80, 20, "Widgets 1000", "", "", 20},
    {"A_1", 1, "C1", 2, 10, 0, "", "", "", 30},
    {"AB1", 1, "", 3, 10, 10, "", "", "", 30},
    {"CN-1", 2, "C1", 0, 100, 0, "", "", "", 0},
    {"CN-2", 2, "C2", 0, 100, -100, "", "", "", 0},
    {"Q-1", 5, "C1", 0, 10, 0, "", "", "Pending", 0},
    {"Q-2", 5, "C2", 0, 10, 0, "", "", "Converted", 0},
    {"PO-1", 8, "V1", 0, 70, 0, "", "", "", 0},
};

// Collects the numbers in the dataset's own order, so comparing the result also checks the
// sorting. The walk moves the cursor to the end. Tests that go on to act on the current row, such
// as the picker's OK after finding Q-1, do so with a single row listed.
QStringList numbers(db::Dataset& d)
{
    QStringList out;
    for (d.first(); !d.eof(); d.next())
        out << d.value(QStringLiteral("DocNo")).toString().trimmed();
    return out;
}

const QString kIDField = QStringLiteral("ID");

} // namespace

// Qt Test runs the private slots in the order they are declared, and all of them share one
// database, one data module and one set of ten documents. A test that changes a row, a stored
// setting or the list of asked questions therefore puts it back before it ends, or the tests after
// it would start from other data.
class TestDocList : public QObject {
    Q_OBJECT

    QTemporaryDir program_;
    // These four build on each other: d_ refers to the fixture's module, ops_ to d_, and out_ to
    // both d_ and ops_. They must be created in this order and released in reverse, as
    // initTestCase() and cleanupTestCase() do.
    std::unique_ptr<CompanyFixture> f_;
    std::unique_ptr<TdmodDocData> d_;
    std::unique_ptr<TDocOperations> ops_;
    std::unique_ptr<TdmodDocuments> out_;
    QHash<QString, QString> ids_; // DocNo -> ID

    db::Session& session() { return f_->module->dbMainSession(); }
    QVariant scalar(const QString& sql, const db::Params& params = {})
    {
        return session().selectValue(sql, params);
    }
    int deliveryStatus(const char* docNo)
    {
        return scalar(QStringLiteral("SELECT \"DeliveryStatusID\" FROM \"DocMain\" WHERE "
                                     "\"DocNo\" = ?"),
                      {QLatin1String(docNo)})
            .toInt();
    }
    // Opens a list window the way most tests need it. The type and the permissions are set before
    // show(), so the window already opens as a list of that type with full rights. It has no
    // parent, so the returned pointer is its only owner and closes it at the end of the test.
    std::unique_ptr<TdgDocumentList> list(int type)
    {
        auto w = std::make_unique<TdgDocumentList>(*d_, *ops_, out_.get(), nullptr);
        w->InitialDocType = type;
        w->Permissions = dpmFull;
        w->resize(1200, 700);
        w->show();
        return w;
    }
    void showAll(TdgDocumentList& w) { w.btnShowAllClick(); }

private slots:
    void initTestCase()
    {
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        // The temporary folder plays the program folder and reaches the real templates through a
        // link, so nothing is copied. The link must exist before the folder is handed to
        // SetApplicationFolder() below.
        QVERIFY(QFile::link(kTemplates, program_.filePath(QStringLiteral("Templates"))));
        f_ = std::make_unique<CompanyFixture>();
        QVERIFY(f_->isValid());
        f_->openAsOwner();
        f_->seedDocumentTypes();
        f_->main->SetApplicationFolder(program_.path());
        // The names are chosen for the name searches: two begin with "nor" in different letter
        // case, one begins with a letter outside ASCII, and V1 is of type 2, the vendor that PO-1
        // refers to.
        session().execute(QStringLiteral(
            "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", \"ContactName\") VALUES "
            "('C1', 1, 'Northwind Traders', 'Ann'), ('C2', 1, 'northern lights', NULL), "
            "('C3', 1, 'Ärger GmbH', NULL), ('V1', 2, 'Harbour Supplies', NULL)"));
        const QDate today = QDate::currentDate();
        int n = 0;
        for (const Doc& doc : kDocs) {
            // Builds a twelve-character key from the row's position: IN-100 becomes L00000000001
            // and PO-1, the tenth row, L00000000010. Tests look keys up through ids_ and so do not
            // depend on the order of kDocs.
            const QString id = QStringLiteral("L%1").arg(++n, 11, 10, QLatin1Char('0'));
            ids_.insert(QLatin1String(doc.no), id);
            // Turns an empty string into an invalid QVariant, so that AB1 is stored without a
            // customer instead of with a blank key. fromUtf8 keeps text outside ASCII intact.
            const auto text = [](const char* s) {
                return *s ? QVariant(QString::fromUtf8(s)) : QVariant();
            };
            session().execute(
                QStringLiteral("INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", "
                               "\"DocDate\", \"CustomerID\", \"TotAftTax\", \"TotReceived\", "
                               "\"Description\", \"CustRef\", \"Status\", \"DeliveryStatusID\") "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, doc.type, QLatin1String(doc.no), today.addDays(-doc.daysAgo),
                 text(doc.customer), doc.total, doc.received, text(doc.description),
                 text(doc.custRef), text(doc.status), doc.delivery});
        }
        // DatabaseOpened() runs on the data module before the operations and the output module are
        // built on it.
        d_ = std::make_unique<TdmodDocData>(*f_->module, f_->prompt, f_->services);
        d_->DatabaseOpened();
        ops_ = std::make_unique<TDocOperations>(*d_, *f_->main, f_->prompt, f_->services);
        out_ = std::make_unique<TdmodDocuments>(*d_, *ops_, *f_->main);
    }

    void cleanupTestCase()
    {
        // Released in reverse order of creation, since each object holds references to the ones
        // made before it.
        out_.reset();
        ops_.reset();
        d_.reset();
        f_.reset();
    }

    // Empties the shown messages and the queued replies, so a test can read its first message at
    // index 0 and never meets an answer left by another test. The asked questions are not cleared
    // here; tests that read them clear them at their end.
    void init()
    {
        f_->prompt.shown.clear();
        f_->prompt.replies.clear();
    }

    // --- the search ------------------------------------------------------------------------------

    void searchCriteria_data()
    {
        // The values streamed into each row below must follow this order and these types, as Qt
        // Test matches them to the columns by position.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("days"); // the last n days; -1: any date
        QTest::addColumn<QString>("recipientID");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("contains");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("balances");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("delivery");
        QTest::addColumn<QStringList>("found");

        const QString none;
        // The return type is spelled out because plain auto would drop the reference and try to
        // copy the QTestData, which Qt Test owns and which cannot be copied.
        const auto row = [](const char* tag) -> QTestData& { return QTest::newRow(tag); };
        row("every invoice, oldest first")
            << 1 << -1 << none << none << false << none << false << none << -1
            << QStringList{"IN-102", "AB1", "A_1", "IN-101", "IN-100"};
        // IN-102 is 400 days old and falls outside the seven days; the other four invoices are at
        // most three days old.
        row("this week leaves last year out")
            << 1 << 7 << none << none << false << none << false << none << -1
            << QStringList{"AB1", "A_1", "IN-101", "IN-100"};
        // As a wildcard, the percent sign would let "100%" match "Widgets 1000" of IN-102 as well.
        // Taken as text it matches only "Widgets 100%".
        row("percent sign is text") << 1 << -1 << none << none << false << none << false << "100%"
                                    << -1 << QStringList{"IN-100"};
        // An unescaped quote would end the SQL string early. The lower-case text also has to match
        // "O'Brien's order".
        row("quote is text") << 1 << -1 << none << none << false << none << false << "o'brien" << -1
                             << QStringList{"IN-101"};
        // As a wildcard, the underscore would stand for any one character, and "A_" would also
        // find AB1.
        row("underscore is text") << 1 << -1 << none << none << false << none << false << "A_" << -1
                                  << QStringList{"A_1"};
        row("mixed case over number and description")
            << 1 << -1 << none << none << false << none << false << "wIdGeTs" << -1
            << QStringList{"IN-102", "IN-100"};
        row("customer reference") << 1 << -1 << none << none << false << none << false << "po 1"
                                  << -1 << QStringList{"IN-100"};
        // CN-1 and Q-1 belong to C1 too, but the document type still applies, so only the invoices
        // are listed.
        row("one customer") << 1 << -1 << "C1" << none << false << none << false << none << -1
                            << QStringList{"A_1", "IN-100"};
        // "NOR" matches both "Northwind Traders" (A_1, IN-100) and "northern lights" (IN-101). AB1
        // has no recipient and stays out.
        row("name begins with, any case") << 1 << -1 << none << "NOR" << false << none << false
                                          << none << -1 << QStringList{"A_1", "IN-101", "IN-100"};
        // The text sits in the middle of "northern lights", so a search for names beginning with
        // it would find nothing.
        row("name contains") << 1 << -1 << none << "ern L" << true << none << false << none << -1
                             << QStringList{"IN-101"};
        row("name begins with a percent sign")
            << 1 << -1 << none << "%" << true << none << false << none << -1 << QStringList{};
        // "äRGER" must match "Ärger GmbH". Case folding that covers only ASCII would leave ä and Ä
        // different and find no row.
        row("name outside ASCII, any case") << 1 << -1 << none << "äRGER" << false << none << false
                                            << none << -1 << QStringList{"IN-102"};
        // The open amounts are 80 - 20 = 60 for IN-102, 10 for A_1 and 100 for IN-100. IN-101 and
        // AB1 are fully paid, so their balance is 0 and they drop out.
        row("invoices with balances") << 1 << -1 << none << none << false << none << true << none
                                      << -1 << QStringList{"IN-102", "A_1", "IN-100"};
        // CN-1 stands at -100 and CN-2 at -100 - (-100) = 0. The filter must therefore keep
        // balances other than 0; one that kept only amounts above 0 would lose CN-1 too.
        row("credit notes with balances: the used-up one is left out")
            << 2 << -1 << none << none << false << none << true << none << -1
            << QStringList{"CN-1"};
        row("pending quotations") << 5 << -1 << none << none << false << "Pending" << false << none
                                  << -1 << QStringList{"Q-1"};
        // Delivery status 0 is a real criterion, unlike -1, which asks for any status. Treating 0
        // as "not given" would list all five invoices.
        row("drafts") << 1 << -1 << none << none << false << none << false << none << 0
                      << QStringList{"IN-100"};
        // The status is compared as a whole value: 10 finds IN-101 but not A_1 and AB1, which hold
        // 30.
        row("printed only") << 1 << -1 << none << none << false << none << false << none << 10
                            << QStringList{"IN-101"};
        row("printed and emailed") << 1 << -1 << none << none << false << none << false << none
                                   << 30 << QStringList{"AB1", "A_1"};
        row("purchase orders") << 8 << -1 << none << none << false << none << true << none << -1
                               << QStringList{"PO-1"};
    }

    // Runs one data row through TDocSearchQuery without any window, so a failure here lies in the
    // search itself and not in the list or the picker.
    void searchCriteria()
    {
        QFETCH(int, type);
        QFETCH(int, days);
        QFETCH(QString, recipientID);
        QFETCH(QString, name);
        QFETCH(bool, contains);
        QFETCH(QString, status);
        QFETCH(bool, balances);
        QFETCH(QString, text);
        QFETCH(int, delivery);
        QFETCH(QStringList, found);
        TDocSearch s;
        s.DocTypeID = type;
        // A negative number of days leaves Period unset, which means any date. Otherwise the last
        // day must count as inside the period, because IN-100 is dated today and is expected in
        // the seven-day search.
        if (days >= 0)
            s.Period = std::pair{QDate::currentDate().addDays(-days), QDate::currentDate()};
        s.RecipientID = recipientID;
        s.RecipientName = name;
        s.NameKind = contains ? TFindKind::Contains : TFindKind::BeginsWith;
        s.Status = status;
        s.BalancesOnly = balances;
        s.Text = text;
        s.DeliveryStatusID = delivery;
        TDocSearchQuery q(session());
        q.Search(s);
        // QStringList compares element by element, so the right documents in the wrong order fail
        // as well.
        QCOMPARE(numbers(q), found);
    }

    void balancesKeepTheirSign_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("received");
        QTest::addColumn<QString>("balance");
        // A credit note's total counts as negative before the received amount is taken off: -100 -
        // 0 = -100.
        QTest::newRow("credit note, nothing refunded") << 2 << 100.0 << 0.0 << "-100.0000";
        // A refund is stored as a negative receipt, so -100 - (-100) = 0.
        QTest::newRow("credit note used up") << 2 << 100.0 << -100.0 << "0.0000";
        QTest::newRow("invoice part paid") << 1 << 100.0 << 40.0 << "60.0000";
        // The result is rounded to whole cents but written with four decimals: 10.005 becomes
        // 10.01 and prints as "10.0100". Without the rounding it would print as "10.0050".
        QTest::newRow("half a cent rounds away from zero") << 1 << 10.005 << 0.0 << "10.0100";
        QTest::newRow("empty values count as 0") << 3 << 0.0 << 0.0 << "0.0000";
    }

    // Calls the balance rule directly with plain numbers; the database is not involved. Comparing
    // the text instead of a double keeps the check exact to the last decimal.
    void balancesKeepTheirSign()
    {
        QFETCH(int, type);
        QFETCH(double, total);
        QFETCH(double, received);
        QFETCH(QString, balance);
        QCOMPARE(ListBalanceDue(type, total, received).toString(), balance);
    }

    // Checks that the search hands on the same signed balance as the rule tested above, and that
    // the recipient's name is joined in. The row is located by number because the search returns
    // two credit notes.
    void listShowsCreditNoteBalanceNegative()
    {
        TDocSearch s;
        s.DocTypeID = doctype::CreditNote;
        TDocSearchQuery q(session());
        q.Search(s);
        QVERIFY(q.locate({QStringLiteral("DocNo")}, {QStringLiteral("CN-1")}));
        QCOMPARE(q.value(QStringLiteral("BalanceDue")).value<db::Currency>().toString(),
                 QStringLiteral("-100.0000"));
        QCOMPARE(q.value(QStringLiteral("RecipientName")).toString(),
                 QStringLiteral("Northwind Traders"));
    }

    // --- the picker ----------------------------------------------------------------------------

    void pickerSearchesAndRemembers()
    {
        settings::RegistrySettings& reg = f_->main->RegSettings();
        // Stored as true first, so that unticking the box in the picker below is a real change
        // that can be seen afterwards.
        reg.writeBool(QStringLiteral("Settings"), QStringLiteral("CopyOwnRefNo"), true);
        TDocument doc;
        // This number is set to show that choosing a source document leaves the caller's DocNo
        // alone while filling in the key and the recipient.
        doc.DocNo = QStringLiteral("kept");
        // The last argument drives the picker in place of a user, and its return value becomes the
        // result. The checks sit in an inner lambda returning void because QVERIFY and QCOMPARE
        // leave with a plain return, which a lambda returning int cannot contain. A failed check
        // ends only the inner lambda; p.result() is still returned.
        const int result = SelectSourceDocument(
            *d_, &reg, doctype::Quotation, QStringLiteral("Add A New Invoice From The Following :"),
            doc, nullptr, [&](TdgGetDocument& p) {
                // Nothing is listed before a search; quotations start at "Pending".
                [&] {
                    QVERIFY(!p.qDocMainLkup.isActive());
                    // Before a search the grid already names its columns as after one, and the
                    // period shows in the company's date format.
                    QStringList titles;
                    // Hidden columns are skipped, since only the titles a user sees matter. A raw
                    // field name such as BalanceDue among them would show that the columns had not
                    // been set up before the search.
                    for (int c = 0; c < p.grdDocuments->model()->columnCount(); ++c)
                        if (!p.grdDocuments->isColumnHidden(c))
                            titles << p.grdDocuments->model()
                                          ->headerData(c, Qt::Horizontal)
                                          .toString();
                    QCOMPARE(titles.value(0), QStringLiteral("Doc. No#"));
                    QVERIFY2(!titles.contains(QStringLiteral("BalanceDue")),
                             qPrintable(titles.join(QLatin1Char(','))));
                    QCOMPARE(p.ui->dtpFrom->displayFormat(),
                             ui::Formatter::qtDateFormat(
                                 f_->module->CompanyFormatter().settings().dateFormat));
                    QCOMPARE(p.windowTitle(),
                             QStringLiteral("Add A New Invoice From The Following :"));
                    QVERIFY(!p.ui->cmbStatus->isHidden());
                    QCOMPARE(p.ui->cmbStatus->currentText(), QStringLiteral("Pending"));
                    // OK without a chosen row must only show the message; the picker stays usable
                    // and the search below goes on in the same window.
                    p.btnOKClick();
                    QCOMPARE(f_->prompt.shown.value(0),
                             QStringLiteral("You have not selected a document"));
                    p.SetPeriod(kPeriodAnyDate);
                    p.btnSearchClick();
                    // Q-2 is of the same type and date, but its status is "Converted", so the
                    // preset "Pending" leaves it out.
                    QCOMPARE(numbers(p.qDocMainLkup), QStringList{"Q-1"});
                    QCOMPARE(p.ui->lblFound->text(), QStringLiteral("Documents Found : 1"));
                    p.ui->chkCopyOwnRef->setChecked(false);
                    p.btnOKClick();
                }();
                return p.result();
            });
        QCOMPARE(result, 1);
        QCOMPARE(doc.DocID, ids_.value(QStringLiteral("Q-1")));
        QCOMPARE(doc.RecipientID, QStringLiteral("C1"));
        QVERIFY(!doc.RecipientIsVendor);
        QCOMPARE(doc.DocNo, QStringLiteral("kept"));
        // The unticked box must reach the data module as well as the stored settings; the option
        // for the customer's reference was not touched and stays on.
        QVERIFY(!d_->CopyOwnRefNo);
        QVERIFY(d_->CopyCustRefNo);
        // The next picker starts as this one was left.
        TdgGetDocument next(*d_, &reg);
        QVERIFY(!next.ui->chkCopyOwnRef->isChecked());
        // A vendor type relabels the name and leaves the status out.
        next.SetDocType(doctype::PurchaseOrder);
        QCOMPARE(next.ui->lblRecipient->text(), QStringLiteral("Vendor &Name"));
        QVERIFY(next.ui->cmbStatus->isHidden());
        next.SetPeriod(kPeriodAnyDate);
        // "harb" matches "Harbour Supplies" without regard to case, which leads to PO-1 through
        // its vendor V1.
        next.ui->edtName->setText(QStringLiteral("harb"));
        next.btnSearchClick();
        QCOMPARE(numbers(next.qDocMainLkup), QStringList{"PO-1"});
        TDocument vendorDoc;
        // Reads the current row straight into the document without pressing OK, so this picker
        // needs no driver function.
        next.FillResult(vendorDoc);
        QVERIFY(vendorDoc.RecipientIsVendor);
        // Both the stored setting and the data module's copy go back to true, since later tests
        // use the same objects.
        reg.writeBool(QStringLiteral("Settings"), QStringLiteral("CopyOwnRefNo"), true);
        d_->CopyOwnRefNo = true;
    }

    // --- the list window ----------------------------------------------------------------------

    // The list keeps every toolbar command in reach and its frame on the screen, whatever its
    // size asks for.
    void listFitsTheScreen()
    {
        // Built by hand because list() would set its own size of 1200 by 700 before showing the
        // window.
        auto w = std::make_unique<TdgDocumentList>(*d_, *ops_, out_.get(), nullptr);
        w->InitialDocType = doctype::Invoice;
        w->Permissions = dpmFull;
        w->resize(3000, 2000); // more than any screen
        w->show();
        // Lets the pending show and resize events run, so that the geometry read next is the final
        // one.
        QCoreApplication::processEvents();
        // The available area leaves out space taken by panels or a taskbar, and frameGeometry()
        // includes the title bar and borders. Checking the inner size alone could miss a frame
        // that runs off the screen.
        const QRect area = w->screen()->availableGeometry();
        QVERIFY2(area.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(w->x())
                                                                   .arg(w->y())
                                                                   .arg(w->width())
                                                                   .arg(w->height())));
        // A toolbar wider than its window would move its last commands into an overflow menu.
        QVERIFY(w->ToolBar1->sizeHint().width() <= w->width());
        QCOMPARE(w->ui->dtpStart->displayFormat(),
                 ui::Formatter::qtDateFormat(f_->module->CompanyFormatter().settings().dateFormat));
    }

    // A picture of the list as it opens on this screen; written only when asked for.
    void screenshot()
    {
        // With the variable unset or empty the test is skipped, so a normal run writes no files.
        const QString dir = qEnvironmentVariable("ZOLVO_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("ZOLVO_SCREENSHOT_DIR names no folder");
        auto w = list(doctype::Invoice);
        // Gives the window time to paint before it is grabbed.
        QTest::qWait(300);
        const QSize screen = w->screen()->size();
        QVERIFY(w->grab().save(QDir(dir).filePath(
            QStringLiteral("doclist-%1x%2.png").arg(screen.width()).arg(screen.height()))));
        TdgGetDocument picker(*d_, nullptr);
        picker.show();
        QTest::qWait(300);
        QVERIFY(picker.grab().save(QDir(dir).filePath(
            QStringLiteral("picker-%1x%2.png").arg(screen.width()).arg(screen.height()))));
    }

    // Takes one window through invoice, purchase order and quotation, so each step also checks
    // that nothing of the previous type is left behind, such as its captions, hidden controls or
    // rows.
    void typeRulesOfTheList()
    {
        auto w = list(doctype::Invoice);
        QCOMPARE(w->ui->chkRecipient->text(), QStringLiteral("And Customer &Is"));
        showAll(*w);
        QCOMPARE(w->qDocList.recordCount(), 5);
        QVERIFY(w->aReceipts->isEnabled());
        QCOMPARE(w->aReceipts->caption(), QStringLiteral("Receipts"));
        QVERIFY(!w->ui->chkBalancesOnly->isHidden());
        // With the whole type already listed there is nothing more to show, so the button is off.
        QVERIFY(!w->ui->btnShowAll->isEnabled());
        // "Any Date" with nothing else lists the type; the folder "Drafts" keeps status 0.
        w->SetFolder(1);
        QCOMPARE(numbers(w->qDocList), QStringList{"IN-100"});

        w->SetDocType(doctype::PurchaseOrder);
        // Changing the type closes the old result; rows appear again only after the next search.
        QVERIFY(!w->qDocList.isActive());
        QCOMPARE(w->ui->chkRecipient->text(), QStringLiteral("And Vendor &Is"));
        QVERIFY(w->ui->cbxStatus->isHidden());
        QVERIFY(!w->ui->chkBalancesOnly->isHidden());
        showAll(*w);
        QCOMPARE(w->aReceipts->caption(), QStringLiteral("Payments"));
        QVERIFY(w->aReceipts->isEnabled());
        QVERIFY(w->grdListing->isColumnVisible(QStringLiteral("BalanceDue")));
        QCOMPARE(w->grdListing->model()->headerData(4, Qt::Horizontal).toString(),
                 QStringLiteral("Vend. Ref#"));
        QStringList receipts;
        // Replaces the receipts window and records what it would be opened with: the document's
        // key, the recipient's name and whether that is a vendor.
        w->ShowReceipts = [&](const QString& docID, const QString& name, bool vendor) {
            receipts << docID << name << (vendor ? "vendor" : "customer");
            return false;
        };
        // Set to true beforehand so that the check after the command proves that opening receipts
        // from the list resets it.
        ops_->ReceiptsOfOpenDocument = true;
        w->aReceipts->trigger();
        QCOMPARE(receipts,
                 QStringList({ids_.value(QStringLiteral("PO-1")), "Harbour Supplies", "vendor"}));
        QVERIFY(!ops_->ReceiptsOfOpenDocument);

        w->SetDocType(doctype::Quotation);
        QVERIFY(!w->ui->cbxStatus->isHidden());
        QVERIFY(w->ui->chkBalancesOnly->isHidden());
        showAll(*w);
        QVERIFY(!w->aReceipts->isEnabled());
        QVERIFY(!w->grdListing->isColumnVisible(QStringLiteral("BalanceDue")));
        QVERIFY(w->grdListing->isColumnVisible(QStringLiteral("Status")));
        QTest::qWait(50);
        // Optional pictures under a different variable from the one screenshot() reads; nothing
        // after this block depends on them.
        const QString shots = qEnvironmentVariable("ZOLVO_SCREENSHOTS");
        if (!shots.isEmpty()) {
            w->SetDocType(doctype::Invoice);
            w->btnMoreOptionsClick();
            showAll(*w);
            QTest::qWait(50);
            w->grab().save(shots + QStringLiteral("/doclist.png"));
            TdgGetDocument p(*d_, nullptr);
            p.SetDocType(doctype::Quotation);
            p.SetPeriod(kPeriodAnyDate);
            p.ui->cmbStatus->setCurrentIndex(0);
            p.resize(900, 500);
            p.show();
            p.btnSearchClick();
            QTest::qWait(50);
            p.grab().save(shots + QStringLiteral("/picker.png"));
        }
    }

    void levelsOfTheList()
    {
        // The owner has every right, so the levels are set as a type's would give them.
        auto w = list(doctype::Invoice);
        showAll(*w);
        QCOMPARE(w->StatusPanel(2), QStringLiteral("Permissions : Full"));
        // Changing Permissions does not update the toolbar by itself; ApplyPermissions() does. At
        // this level Edit turns into View, Add stays and Delete disappears.
        w->Permissions = dpmAdd;
        w->ApplyPermissions();
        QCOMPARE(w->aEdit->caption(), QStringLiteral("View"));
        QVERIFY(w->aAdd->isVisible());
        QVERIFY(!w->aDelete->isVisible());
        w->Permissions = dpmNoAccess;
        // ApplyPermissions() is left out on purpose here: the command itself must check the level.
        // It goes through runCommand(), and the refusal is then read from the shown messages.
        w->runCommand([&] { w->aFindExecute(); });
        QCOMPARE(f_->prompt.shown.value(0),
                 QStringLiteral("You do not have permissions to view this data"));
    }

    void printAll_data()
    {
        // The answers are given in the order of the questions: first whether to print the list,
        // then the final confirmation. A single 0 means that the second question must not come up.
        QTest::addColumn<QList<int>>("answers"); // 1 Yes, 0 No
        QTest::addColumn<bool>("printerTakesIt");
        QTest::addColumn<int>("batches");
        QTest::addColumn<int>("logged");
        QTest::newRow("printed") << QList<int>{1, 1} << true << 1 << 3;
        // The batch reaches the print step once, but that step reports false, so no document may
        // be logged as printed.
        QTest::newRow("print dialog cancelled") << QList<int>{1, 1} << false << 1 << 0;
        QTest::newRow("no at the final confirmation") << QList<int>{1, 0} << true << 0 << 0;
        QTest::newRow("no at once") << QList<int>{0} << true << 0 << 0;
    }

    void printAll()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, printerTakesIt);
        QFETCH(int, batches);
        QFETCH(int, logged);
        const char* const docs[] = {"IN-102", "A_1", "IN-100"};
        // The rows of this test share the same documents, so log entries from an earlier row would
        // otherwise be counted again.
        session().execute(QStringLiteral("UPDATE \"DocMain\" SET \"DeliveryLog\" = NULL"));
        auto w = list(doctype::Invoice);
        // IN-102 is 400 days old and is only listed when the period is open.
        w->SetPeriod(kPeriodAnyDate);
        w->ui->btnMoreOptions->click();
        w->ui->chkBalancesOnly->setChecked(true);
        w->aFindExecute();
        QCOMPARE(numbers(w->qDocList), QStringList({"IN-102", "A_1", "IN-100"}));
        // The three statuses start as 20, 30 and 0. They are kept to work out the expected values
        // and to restore the rows at the end.
        QList<int> before;
        for (const char* no : docs)
            before << deliveryStatus(no);
        // The answers must be queued before the button is pressed, because the whole dialogue runs
        // inside that one call.
        for (int a : answers)
            f_->prompt.answer(a ? ui::Answer::Yes : ui::Answer::No);
        int printCalls = 0;
        int pages = 0;
        QString batchName;
        // Stands in for the printer and its dialog. The return value says whether the pages were
        // printed, and the call count shows that the documents go out as one batch and not one by
        // one.
        out_->PrintPages = [&](const report::PreparedReport& batch) {
            ++printCalls;
            pages = batch.pageCount();
            batchName = batch.name;
            return printerTakesIt;
        };
        w->btnPrintAllClick();
        QCOMPARE(f_->prompt.asked.value(0),
                 QStringLiteral("Print all document in the current list. Number of documents to "
                                "print : 3"));
        QCOMPARE(printCalls, batches);
        if (batches) {
            QCOMPARE(pages, 3);
            QCOMPARE(batchName, QStringLiteral("Document Batch"));
        }
        int loggedNow = 0;
        // contains() yields a bool that is added as 0 or 1, so the sum is the number of documents
        // with a "Printed : " entry.
        for (const char* no : docs)
            loggedNow += scalar(QStringLiteral("SELECT \"DeliveryLog\" FROM \"DocMain\" WHERE "
                                               "\"DocNo\" = ?"),
                                {QLatin1String(no)})
                             .toString()
                             .contains(QStringLiteral("Printed : "));
        QCOMPARE(loggedNow, logged);
        // The expected status comes from NextDeliveryStatus() applied to the earlier value, as the
        // result of printing depends on where the document stood. Without a log entry the status
        // must not move.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(deliveryStatus(docs[i]),
                     logged ? TDocOperations::NextDeliveryStatus(before.at(i), delivery::Printed)
                            : before.at(i));
        // Put the statuses back for the other cases.
        for (int i = 0; i < 3; ++i)
            session().execute(QStringLiteral("UPDATE \"DocMain\" SET \"DeliveryStatusID\" = ? "
                                             "WHERE \"DocNo\" = ?"),
                              {before.at(i), QLatin1String(docs[i])});
        f_->prompt.asked.clear();
    }

    void addFromAQuotation()
    {
        auto w = list(doctype::Invoice);
        QCOMPARE(w->aAddFrom->caption(),
                 QStringLiteral("Add a new Invoice from another &document"));
        QString caption;
        // Stands in for the picker: it fills only the key and the recipient and returns 1, the
        // value the real picker gives for OK. The check has its own lambda because this one
        // returns an int.
        w->PickSourceDocument = [&](int preset, const QString& c, TDocument& source) {
            [&] { QCOMPARE(preset, int(doctype::Quotation)); }();
            caption = c;
            source.DocID = ids_.value(QStringLiteral("Q-1"));
            source.RecipientID = QStringLiteral("C1");
            return 1;
        };
        int shownType = 0;
        bool shownNew = false;
        QString header;
        // Called where the document window would open. The new document is the current row of
        // tDocMain at that moment, so its type and key are read here and not after the command.
        w->RunDocumentWindow = [&](TdgDocument&, TDBPerm, bool isNew) {
            shownNew = isNew;
            shownType = d_->tDocMain.value(QStringLiteral("DocTypeID")).toInt();
            header = d_->tDocMain.value(kIDField).toString();
        };
        f_->prompt.answer(ui::Answer::No); // leave the quotation as it is
        w->aAddFromExecute();
        QCOMPARE(caption, QStringLiteral("Add A New Invoice From The Following :"));
        QVERIFY(shownNew);
        QCOMPARE(shownType, int(doctype::Invoice));
        // Reads the row back through SQL to show that the new invoice was really stored and took
        // over the quotation's customer.
        QCOMPARE(scalar(QStringLiteral("SELECT \"CustomerID\" FROM \"DocMain\" WHERE \"ID\" = ?"),
                        {header})
                     .toString(),
                 QStringLiteral("C1"));
        // Removes the new invoice so that later tests find the invoices as seeded.
        session().execute(QStringLiteral("DELETE FROM \"DocMain\" WHERE \"ID\" = ?"), {header});
        f_->prompt.asked.clear();
        f_->prompt.replies.clear();
    }

    void repeatedEditReadsAgain()
    {
        auto w = list(doctype::Invoice);
        showAll(*w);
        QVERIFY(w->qDocList.locate({QStringLiteral("DocNo")}, {QStringLiteral("IN-101")}));
        QStringList seen;
        w->RunDocumentWindow = [&](TdgDocument&, TDBPerm, bool isNew) {
            QVERIFY(!isNew);
            seen << d_->tDocMain.value(QStringLiteral("Description")).toString();
        };
        w->aEditExecute();
        // Another user changes the document between two Edits of it.
        f_->otherModule()->dbMainSession().execute(
            QStringLiteral("UPDATE \"DocMain\" SET \"Description\" = 'Changed meanwhile' WHERE "
                           "\"ID\" = ?"),
            {ids_.value(QStringLiteral("IN-101"))});
        w->aEditExecute();
        // The second value must be the other user's text. A command that reused the row still
        // loaded from the first Edit would give the old description twice.
        QCOMPARE(seen, QStringList({"O'Brien's order", "Changed meanwhile"}));
        session().execute(
            QStringLiteral("UPDATE \"DocMain\" SET \"Description\" = ? WHERE "
                           "\"ID\" = ?"),
            {QStringLiteral("O'Brien's order"), ids_.value(QStringLiteral("IN-101"))});
    }

    void editOfADocumentDeletedMeanwhile()
    {
        auto w = list(doctype::Quotation);
        showAll(*w);
        QVERIFY(w->qDocList.locate({QStringLiteral("DocNo")}, {QStringLiteral("Q-2")}));
        const QString id = ids_.value(QStringLiteral("Q-2"));
        // Changing the key has the same effect as a deletion for the open list, which still holds
        // the old one, and it can be undone by a single UPDATE at the end.
        session().execute(QStringLiteral("UPDATE \"DocMain\" SET \"ID\" = 'GONE' WHERE \"ID\" = ?"),
                          {id});
        bool shown = false;
        w->RunDocumentWindow = [&](TdgDocument&, TDBPerm, bool) { shown = true; };
        w->runCommand([&] { w->aEditExecute(); });
        // The failure must be noticed before the document window opens, not inside it.
        QVERIFY(!shown);
        QCOMPARE(f_->prompt.shown.value(0),
                 QStringLiteral("Cannot find or open this document. It may have been deleted by "
                                "another network user. Click Refresh to view updated list"));
        session().execute(QStringLiteral("UPDATE \"DocMain\" SET \"ID\" = ? WHERE \"ID\" = 'GONE'"),
                          {id});
    }

    void deleteFromTheList()
    {
        const QString id = QStringLiteral("DELME0000001");
        // No seeded document is of type 4, so DO-9 is the only row in this list and the current
        // one when Delete runs.
        session().execute(QStringLiteral("INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", "
                                         "\"DocNo\", \"DocDate\", \"DeliveryStatusID\") VALUES "
                                         "(?, 4, 'DO-9', ?, 0)"),
                          {id, QDate::currentDate()});
        auto w = list(doctype::DeliveryOrder);
        showAll(*w);
        QCOMPARE(numbers(w->qDocList), QStringList{"DO-9"});
        QVERIFY(w->aDelete->isVisible());
        f_->prompt.answer(ui::Answer::Yes);
        w->aDeleteExecute();
        QCOMPARE(f_->prompt.asked.value(0),
                 QStringLiteral("Are you sure you want to delete #DO-9 ?"));
        // The database is asked as well as the list: the row must be gone from the table, and the
        // check below shows that the list has dropped it too.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM \"DocMain\" WHERE \"ID\" = ?"), {id})
                     .toInt(),
                 0);
        QVERIFY(w->qDocList.isEmpty());
        f_->prompt.asked.clear();
    }
};

// The application object must exist before any widget and outlive the test object, hence the order
// of the two declarations. qExec() returns the number of failed tests, which becomes the exit
// code, so 0 means success.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestDocList t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_doclist.moc"
