// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The document window on both engines: the stock its saves move (also after a failed save and
// inside a caller's transaction), edit rights per level, the columns and totals of each tax
// type, closing a new document without a recipient, an invoice typed with the keyboard, and a
// quotation line typed into its window that keeps its price in the invoice made from it.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "company/UDBWindowParts.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/Currency.h"
#include "platform/db/EngineError.h"
#include "platform/report/Layout.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/LookupComboBox.h"
#include "records/UDocOperations.h"
#include "records/UDocTools.h"
#include "records/UDocument.h"
#include "records/UdgDocument.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecordLists.h"
#include "records/UdmodRecords.h"
#include "tests/support/CompanyFixture.h"

using testsupport::CompanyFixture;

namespace {

// Money columns read as the fixed-point type, other numbers as they are.
double numberOf(const QVariant& v)
{
    if (v.metaType().id() == qMetaTypeId<db::Currency>())
        return v.value<db::Currency>().toDouble();
    return v.toDouble();
}

using Lines = std::vector<std::pair<const char*, double>>; // item, quantity

// The look-ups whose "..." buttons open the window that keeps their list.
enum ListButton { Recipients, SalesPersons, Jobs, Comments, Accounts };

} // namespace

// One company database and one set of data modules serve the whole run; initTestCase() builds them
// and cleanupTestCase() takes them down. A test loads a document into d_, puts a window over it
// with show(), edits through the window or the datasets, saves, and then reads the database with
// scalar(), onHand() or storedLines() to see what really arrived. init() and cleanup() run around
// each data row as well, so a row starts with fresh stock and no window.
class TestDocWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<CompanyFixture> f_;
    // The open document lives here, not in the window: tDocMain is its header and tDocDet its
    // lines. Tests edit these datasets directly, and the window on top of them reacts.
    std::unique_ptr<TdmodDocData> d_;
    std::unique_ptr<TdmodRecords> records_;
    std::unique_ptr<TDocOperations> ops_;
    std::unique_ptr<TdmodRecordLists> lists_;
    // The window under test, built on *d_. show() replaces it and cleanup() destroys it, so a
    // reference that show() returned is dead after the next show().
    std::unique_ptr<TdgDocument> w_;
    // Counts the documents that addDocument() has made, and gives them their identifiers and
    // numbers. Directly after addDocument() the number of that document is "S" followed by this
    // value, which tests use to fill a TDocument; newDocument() does not change it.
    int serial_ = 0;

    db::Session& session() { return f_->module->dbMainSession(); }
    // Asks the database itself and not a dataset, so edits that are still cached in the window do
    // not show up here.
    QVariant scalar(const QString& sql, const db::Params& params = {})
    {
        return session().selectValue(sql, params);
    }
    // The stock as stored. init() sets it to 100 for the whole list, so a test can expect absolute
    // figures, such as 93 after 7 have gone out.
    double onHand(const char* item)
    {
        return scalar(QStringLiteral("SELECT \"QtyOnHand\" FROM \"InvtList\" WHERE \"ID\" = ?"),
                      {QLatin1String(item)})
            .toDouble();
    }
    // Counts the rows that reached the database. Comparing it with tDocDet.recordCount(), which
    // includes unsaved lines, shows whether a save was written or undone.
    int storedLines(const QString& mainID)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM \"DocDet\" WHERE \"MainID\" = ?"),
                      {mainID})
            .toInt();
    }
    // The tax type is held in three places that must agree: the stored company row, the open
    // qCompany dataset and the CurrentCompany copy in memory. Call it before the window is made,
    // as taxTypes() does. Both acronyms are written whatever the type is.
    void setTaxType(int taxType)
    {
        session().execute(QStringLiteral("UPDATE \"Company\" SET \"TaxTypeID\" = ?, "
                                         "\"Tax1Acronym\" = 'GST', \"Tax2Acronym\" = 'PST'"),
                          {taxType});
        f_->module->qCompany.refresh();
        f_->module->CurrentCompany.TaxTypeID = static_cast<qint16>(taxType);
    }

    // A stored document whose lines have moved their stock already.
    QString addDocument(int type, const Lines& lines)
    {
        // A letter and eleven digits padded with zeros: the seventh document gets W00000000007.
        const QString id = QStringLiteral("W%1").arg(++serial_, 11, 10, QLatin1Char('0'));
        // Plain SQL goes past the window and its saver, so no stock is moved by this. With onHand
        // at 100 the lines count as already delivered, and a later save has to move just the
        // difference.
        session().execute(
            QStringLiteral("INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", "
                           "\"DocDate\", \"CustomerID\") VALUES (?, ?, ?, ?, 'C1')"),
            {id, type, QStringLiteral("S%1").arg(serial_), QDate::currentDate()});
        // Numbers the lines from 1; the value goes into both DetailID and SerialNo, and into the
        // line's identifier.
        int detail = 0;
        for (const auto& [item, qty] : lines) {
            ++detail;
            session().execute(
                QStringLiteral("INSERT INTO \"DocDet\" (\"ID\", \"MainID\", \"DetailID\", "
                               "\"SerialNo\", \"InvtItemID\", \"Qty\", \"UnitPrice\", "
                               "\"Amount\") VALUES (?, ?, ?, ?, ?, ?, 10, ?)"),
                {QStringLiteral("M%1%2")
                     .arg(serial_, 8, 10, QLatin1Char('0'))
                     .arg(detail, 3, 10, QLatin1Char('0')),
                 id, detail, detail, QLatin1String(item), qty, qty * 10});
        }
        return id;
    }

    // The window shown (not modally) on the current document; `prepare` sets its commands.
    TdgDocument& show(TDBPerm level, bool isNew,
                      const std::function<void(TdgDocument&)>& prepare = {})
    {
        // The old window goes before the new one is built. Assigning the new one directly would
        // construct it first, and two windows would hang on the same datasets for a moment.
        w_.reset();
        w_ = std::make_unique<TdgDocument>(*d_);
        // The record modules are handed over only when a prepare function is given, and after it
        // has set the commands. A test that needs the modules but no commands passes an empty
        // lambda, which still counts as a function here; leaving the argument out gives a window
        // without them.
        if (prepare) {
            prepare(*w_);
            w_->SetRecordModules(*records_, *lists_);
        }
        // Both settings must be in place before show(), because the edit rights that the tests
        // check follow from the level together with whether the document is new.
        w_->IsNewDocument = isNew;
        w_->Permissions = level;
        w_->show();
        return *w_;
    }
    // The data module starts the document first, then the window opens on it. Without a level the
    // user has Full rights.
    TdgDocument& newDocument(int type, TDBPerm level = dpmFull)
    {
        d_->NewDocument(type);
        return show(level, true);
    }
    // Loads the document into the shared datasets and opens it as a stored one, so level 2 makes
    // it read-only while the same level may edit a new document.
    TdgDocument& storedDocument(const QString& id, TDBPerm level = dpmFull)
    {
        LoadStoredDocument(*d_, id);
        return show(level, false);
    }
    // Picks a recipient as a user would, through the look-up, so that the header fields that
    // follow from the choice are filled too. Setting CustomerID in the dataset would not exercise
    // that path. A failed check in here returns from this helper and the calling test runs on,
    // with the failure recorded.
    void chooseRecipient(TdgDocument& w, const char* id)
    {
        ui::LookupComboBox& r = *w.lkupRecipients;
        QVERIFY(r.listDataset()->locate({"ID"}, {QLatin1String(id)}));
        // recNo() counts from 1 and choose() takes a row counted from 0, hence the subtraction:
        // the first record is row 0.
        QVERIFY(r.choose(r.listDataset()->recNo() - 1));
    }
    // Adds a line through the dataset the grid shows. It is posted to the cache and reaches DocDet
    // in the database with the next save. No Amount is set, unlike in addDocument(), where plain
    // SQL has to supply it.
    void addLine(const char* item, double qty)
    {
        db::Table& l = d_->tDocDet;
        l.append();
        l.setValue("InvtItemID", QLatin1String(item));
        l.setValue("ProductID", QLatin1String(item));
        l.setValue("Qty", qty);
        l.setValue("UnitPrice", 10);
        l.post();
    }
    // Rows count from 1. The call moves the dataset's cursor to that row and leaves it there.
    void setQty(int row, double qty)
    {
        db::Table& l = d_->tDocDet;
        l.setRecNo(row);
        l.edit();
        l.setValue("Qty", qty);
        l.post();
    }

    // Builds everything the tests share. The order is fixed by what each object needs: the company
    // is opened and seeded before the data module opens its datasets, and the modules follow in
    // the order in which their constructors take one another.
    void prepareCompany()
    {
        f_ = std::make_unique<CompanyFixture>();
        QVERIFY(f_->isValid());
        f_->openAsOwner();
        f_->seedDocumentTypes();
        // STK and STK2 are kept in stock, NSI is not.
        session().execute(QStringLiteral(
            "INSERT INTO \"InvtList\" (\"ID\", \"ProductID\", \"Description\", \"QtyOnHand\", "
            "\"NonStockItem\", \"SellingPrice\") VALUES ('STK', 'STK', 'Stocked', 100, FALSE, 10), "
            "('STK2', 'STK2', 'Also stocked', 100, FALSE, 10), "
            "('NSI', 'NSI', 'Labour', 100, TRUE, 10)"));
        // C1 is a customer (type 1) and V1 a vendor (type 2). V1 has no address and no telephone,
        // so a ship-to address on a vendor document can only have come from the company.
        session().execute(QStringLiteral(
            "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", \"ContactName\", \"Address\", "
            "\"Tel\") VALUES ('C1', 1, 'Cust', 'Ann Lee', '1 High St', '555'), "
            "('V1', 2, 'Vend', 'Bob Vance', NULL, NULL)"));
        // One sales tax at 10 %, one purchase tax at 5 % and, in the second table, one sales tax
        // at 8 %. The different rates and codes let a test tell which list a line was taxed from.
        // Their identifiers are not set here, so tests look them up by code.
        session().execute(QStringLiteral("INSERT INTO \"Tax\" (\"TaxType\", \"TaxCode\", "
                                         "\"TaxRate\") VALUES ('S', 'G10', 10), ('P', 'G5', 5)"));
        session().execute(QStringLiteral(
            "INSERT INTO \"Tax2\" (\"TaxType\", \"TaxCode\", \"TaxRate\") VALUES ('S', 'P8', 8)"));
        // One tax is the state the tests share; a test that changes the type sets it back to 1.
        setTaxType(1);
        // The modules hold references to those made before them, so each is built after what it is
        // given: ops_ takes d_, and lists_ takes both d_ and ops_.
        d_ = std::make_unique<TdmodDocData>(*f_->module, f_->prompt, f_->services);
        d_->DatabaseOpened();
        records_ = std::make_unique<TdmodRecords>(*f_->module, *d_);
        ops_ = std::make_unique<TDocOperations>(*d_, *f_->main, f_->prompt, f_->services);
        lists_ = std::make_unique<TdmodRecordLists>(*f_->module, *d_, *ops_);
        // Every listed type has a stored layout, so that showing the window adds none.
        for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 50})
            session().execute(QStringLiteral("INSERT INTO \"DocTemplates\" (\"MainID\", \"ID\", "
                                             "\"TemplateName\") VALUES (?, ?, 'Plain')"),
                              {type, QStringLiteral("TPL%1").arg(type)});
    }

private slots:
    // Qt Test runs this once before the first test and runs no test function when it fails, so a
    // company that could not be built shows up as one failure here.
    void initTestCase()
    {
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        // An exception must not leave a test slot, so an error of the engine during the set-up is
        // turned into a failure that carries its text.
        try {
            prepareCompany();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    // Takes the objects down in the opposite order of prepareCompany(), so nothing outlives a
    // module it refers to: the window first, the company last.
    void cleanupTestCase()
    {
        w_.reset();
        lists_.reset();
        ops_.reset();
        records_.reset();
        d_.reset();
        f_.reset();
    }

    // Sets the stock of the whole list, including the non-stock item, back to 100 before each test
    // and data row. Figures do not carry over from one row to the next, although documents stored
    // earlier stay in the database.
    void init()
    {
        session().execute(QStringLiteral("UPDATE \"InvtList\" SET \"QtyOnHand\" = 100"));
    }

    // Runs after a test whether it passed or not, so it must cope with a window left open with
    // unsaved edits.
    void cleanup()
    {
        if (w_) {
            // Save is switched off and the cached changes dropped before the window goes. In the
            // other order, closing could store the leftovers of a test or put a question for which
            // no answer is prepared.
            w_->aSave->setEnabled(false); // nothing left for a closing save
            d_->tDocMain.cancelUpdates();
            d_->tDocDet.cancelUpdates();
            w_.reset();
        }
        // A reply that is still queued means that a question the test expected was not asked,
        // which is a failure of that test and not just rubbish to clear.
        QCOMPARE(f_->prompt.replies.size(), std::size_t(0));
        f_->prompt.replies.clear();
        f_->prompt.errors.clear();
        // A save must end its transaction. One left open would swallow the work of the tests that
        // follow.
        QVERIFY(!session().inTransaction());
    }

    // --- stock ------------------------------------------------------------------------------

    void stockMovesWithSaves_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("afterFirst");  // STK after lines 5 (STK) + 2 (STK, summed)
        QTest::addColumn<double>("afterSecond"); // after the first line went from 5 to 1
        // Types that send goods out lower the stock: 100 - (5 + 2) = 93, and with the first line
        // at 1 it is 100 - (1 + 2) = 97.
        QTest::newRow("invoice") << 1 << 93.0 << 97.0;
        QTest::newRow("debit note") << 3 << 93.0 << 97.0;
        // Types that bring goods in raise it: 100 + 7 = 107, then 100 + 3 = 103.
        QTest::newRow("credit note") << 2 << 107.0 << 103.0;
        QTest::newRow("stock receipt") << 50 << 107.0 << 103.0;
        // These three types leave the stock alone on both saves, so the figure stays at 100
        // whatever the lines say.
        QTest::newRow("quotation") << 5 << 100.0 << 100.0;
        QTest::newRow("delivery order") << 4 << 100.0 << 100.0;
        QTest::newRow("purchase order") << 8 << 100.0 << 100.0;
    }

    // Lines of one item are summed; non-stock items and items that no longer exist move
    // nothing; a second save moves only the change since the first.
    void stockMovesWithSaves()
    {
        QFETCH(int, type);
        QFETCH(double, afterFirst);
        QFETCH(double, afterSecond);
        TdgDocument& w = newDocument(type);
        // Purchase orders (8) and stock receipts (50) belong to vendors and the rest to customers.
        // The recipient look-up holds one side only, so the wrong key would not be found.
        chooseRecipient(w, type == 8 || type == 50 ? "V1" : "C1");
        addLine("STK", 5);
        addLine("NSI", 3);
        // GONE has no row in InvtList. The line is still stored with the others, as the count of
        // four below shows; it just moves nothing.
        addLine("GONE", 4);
        addLine("STK", 2);
        QVERIFY(w.SaveAction());
        QCOMPARE(onHand("STK"), afterFirst);
        QCOMPARE(onHand("NSI"), 100.0);
        // A successful save switches Save off, and setQty() below has to switch it on again.
        // Several tests read this state to learn whether a save went through.
        QVERIFY(!w.aSave->isEnabled());
        QCOMPARE(storedLines(d_->CurrentDocument.DocID), 4);
        // Row 1 is the first STK line, so its quantity falls from 5 to 1. The save has to return
        // 4: an invoice goes from 93 to 97, not to 90, which is what taking out the full 3 again
        // would give.
        setQty(1, 1);
        QVERIFY(w.aSave->isEnabled());
        QVERIFY(w.SaveAction());
        QCOMPARE(onHand("STK"), afterSecond);
        QVERIFY(w.SaveAction()); // nothing changed: nothing moves
        QCOMPARE(onHand("STK"), afterSecond);
    }

    // The first save of a document made from another moves all of its copied quantities.
    void copiedDocumentMovesFullQuantities()
    {
        // Two lines of one item, one with a fractional quantity: 2 + 1.5 = 3.5 has to leave the
        // stock.
        const QString source = addDocument(doctype::Quotation, {{"STK", 2}, {"STK", 1.5}});
        TDocOperations ops(*d_, *f_->main, f_->prompt, f_->services);
        // The source is named by identifier, type and number. The number can be built from serial_
        // because the quotation is the last document that addDocument() made.
        TDocument from;
        from.DocID = source;
        from.DocTypeID = doctype::Quotation;
        from.DocNo = QStringLiteral("S%1").arg(serial_);
        f_->prompt.answer(ui::Answer::No); // do not mark the quotation converted
        try {
            ops.CopyFromDocument(true, doctype::Invoice, from);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        // The copy is already in d_, so the window is only put on top of it. It is opened as new
        // because the invoice has not been saved from a window yet.
        TdgDocument& w = show(dpmFull, true);
        QVERIFY(w.SaveAction());
        // 100 - 3.5. If the copied quantities were taken for ones moved before, the stock would
        // stay at 100; the second save checks the opposite mistake, moving them twice.
        QCOMPARE(onHand("STK"), 96.5);
        QVERIFY(w.SaveAction());
        QCOMPARE(onHand("STK"), 96.5);
    }

    void failedSaveKeepsEdits_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<QString>("message");
        const QString changed = QStringLiteral(
            "Cannot Save. This document was edited or deleted by another network user.");
        // For 8708 the text is spelled out and so checked word for word. For 9729 it is taken from
        // SaveErrorMessage(), so those rows check that the window shows what that function gives,
        // not its wording.
        QTest::newRow("new, changed by another user") << false << 8708 << changed;
        QTest::newRow("new, key violation") << false << 9729 << SaveErrorMessage(9729);
        QTest::newRow("stored, changed by another user") << true << 8708 << changed;
        QTest::newRow("stored, key violation") << true << 9729 << SaveErrorMessage(9729);
    }

    // A failed save keeps every edit and Save; the next save moves exactly the stock that the
    // failed one did not.
    void failedSaveKeepsEdits()
    {
        QFETCH(bool, stored);
        QFETCH(int, errorNumber);
        QFETCH(QString, message);
        // The stored case starts with 5 pieces already moved, the new one with nothing, so both
        // halves of the difference calculation are tried.
        TdgDocument& w = stored ? storedDocument(addDocument(doctype::Invoice, {{"STK", 5}}))
                                : newDocument(doctype::Invoice);
        if (!stored) {
            chooseRecipient(w, "C1");
            addLine("STK", 5);
        } else {
            setQty(1, 7);
        }
        // The stored line goes from 5 to 7, which takes 2 more: 98. The new line takes its full 5:
        // 95.
        const double expected = stored ? 98.0 : 95.0;
        const QString id = d_->CurrentDocument.DocID;
        // Makes the save fail at the last moment, after its work and before the commit, so the
        // test sees whether everything done until then is undone.
        w.Saver().BeforeCommit = [&] {
            throw db::EngineError(errorNumber, QStringLiteral("disk full"));
        };
        addLine("STK2", 1);
        QVERIFY(!w.SaveAction());
        // The message follows from the error number; the engine's own text, "disk full", is not
        // what the user gets.
        QCOMPARE(f_->prompt.errors.last(), message);
        // Both items are back at 100 in the database, which shows that the stock moves were rolled
        // back with the lines.
        QCOMPARE(onHand("STK"), 100.0);
        QCOMPARE(onHand("STK2"), 100.0);
        QVERIFY(w.aSave->isEnabled());
        QCOMPARE(d_->tDocDet.recordCount(), 2); // nothing typed is lost
        // The database has what it had before the save: the one original line of the stored
        // document, or none for the new one.
        QCOMPARE(storedLines(id), stored ? 1 : 0);
        // And a second failure after one more change, then the save that works.
        setQty(2, 3);
        QVERIFY(!w.SaveAction());
        // Without the hook the next save can commit. The edits made before and between the two
        // failures must be in it.
        w.Saver().BeforeCommit = nullptr;
        QVERIFY(w.SaveAction());
        QCOMPARE(onHand("STK"), expected);
        // Row 2 went from 1 to 3 between the failures, so 100 - 3 = 97. A result of 98 would mean
        // that the failed save was remembered as done and only the change of 2 was moved.
        QCOMPARE(onHand("STK2"), 97.0);
        QCOMPARE(storedLines(id), 2);
        // The stored quantities are those typed last: 7 + 3 = 10 for the stored document and 5 + 3
        // = 8 for the new one.
        QCOMPARE(
            scalar(QStringLiteral("SELECT sum(\"Qty\") FROM \"DocDet\" WHERE \"MainID\" = ?"), {id})
                .toDouble(),
            (stored ? 7.0 : 5.0) + 3.0);
        QVERIFY(w.SaveAction());
        QCOMPARE(onHand("STK"), expected);
    }

    // A new line whose random identifier another document's line drew the same day takes a new
    // one, and the save goes through with its stock, instead of failing at every try.
    void lineIdentifierTakenElsewhere()
    {
        const QString other = addDocument(doctype::Quotation, {{"STK", 1}});
        // The identifier of the other document's line is read back from the database, so the test
        // does not depend on how addDocument() builds it.
        const QString taken =
            scalar(QStringLiteral("SELECT \"ID\" FROM \"DocDet\" WHERE \"MainID\" = ?"), {other})
                .toString();
        const QString id = addDocument(doctype::Invoice, {{"STK", 5}});
        TdgDocument& w = storedDocument(id);
        db::Table& l = d_->tDocDet;
        l.append();
        // Forces the clash by hand: the new line carries an identifier that is already a key in
        // DocDet under another document.
        l.setValue("ID", taken);
        l.setValue("InvtItemID", QStringLiteral("STK2"));
        l.setValue("Qty", 2);
        l.post();
        QVERIFY2(w.SaveAction(), qPrintable(f_->prompt.errors.join('|')));
        QCOMPARE(storedLines(id), 2);
        // The other quotation must keep its line. A save that replaced the row with the same key
        // instead of renaming the new one would bring this to 0.
        QCOMPARE(storedLines(other), 1);
        // Only the new line moves stock, 100 - 2 = 98; the stored STK line is unchanged.
        QCOMPARE(onHand("STK2"), 98.0);
        QVERIFY(scalar(QStringLiteral("SELECT count(*) FROM \"DocDet\" WHERE \"MainID\" = ? AND "
                                      "\"ID\" = ?"),
                       {id, taken})
                    .toInt() == 0);
    }

    // A save inside a transaction the caller holds joins it: the caller commits or rolls
    // back, and after a rollback the next save moves the stock again.
    void saveJoinsCallersTransaction()
    {
        TdgDocument& w = newDocument(doctype::Invoice);
        chooseRecipient(w, "C1");
        addLine("STK", 4);
        const QString id = d_->CurrentDocument.DocID;
        {
            db::Transaction outer(session());
            QVERIFY(w.SaveAction());
            // The transaction is still open after the save, so the save has not committed what the
            // caller may want to undo.
            QVERIFY(session().inTransaction());
            outer.rollback();
        }
        QCOMPARE(onHand("STK"), 100.0);
        // The rollback has removed what the save wrote, while the window keeps its line, as the
        // next check shows. Database and window differ at this point, and the second save has to
        // close the gap.
        QCOMPARE(storedLines(id), 0);
        QCOMPARE(d_->tDocDet.recordCount(), 1);
        // The save had succeeded from the window's point of view and switched Save off. The caller
        // that rolled back has to switch it on, as otherwise there would seem to be nothing to
        // save.
        w.aSave->setEnabled(true);
        {
            db::Transaction outer(session());
            QVERIFY(w.SaveAction());
            outer.commit();
        }
        // The line's full 4 pieces leave once: 100 - 4 = 96. The first save's move does not count
        // because it was rolled back, and the third save below finds nothing new.
        QCOMPARE(onHand("STK"), 96.0);
        QCOMPARE(storedLines(id), 1);
        QVERIFY(w.SaveAction());
        QCOMPARE(onHand("STK"), 96.0);
    }

    // --- recipient ----------------------------------------------------------------------------

    void recipientFillsHeader_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shipToName");
        QTest::addColumn<QString>("shipToTel");
        QTest::addColumn<bool>("purchaseTaxes");
        QTest::addColumn<bool>("account");
        // The telephone tells where the ship-to data came from: 555 is the customer's and 777 the
        // company's, which the test sets itself.
        QTest::newRow("invoice") << 1 << "C1"
                                 << "Customer"
                                 << "Cust"
                                 << "Tel : 555" << false << true;
        QTest::newRow("delivery order") << 4 << "C1"
                                        << "Customer"
                                        << "Cust"
                                        << "Tel : 555" << false << false;
        QTest::newRow("purchase order") << 8 << "V1"
                                        << "Vendor"
                                        << "Own Company"
                                        << "Tel : 777" << true << true;
        QTest::newRow("stock receipt") << 50 << "V1"
                                       << "Vendor"
                                       << "Own Company"
                                       << "Tel : 777" << true << false;
    }

    // Customer documents ship to the customer with sales taxes, vendor documents to the own
    // company with purchase taxes; the account shows only where the type keeps one.
    void recipientFillsHeader()
    {
        QFETCH(int, type);
        QFETCH(QString, recipient);
        QFETCH(QString, label);
        QFETCH(QString, shipToName);
        QFETCH(QString, shipToTel);
        QFETCH(bool, purchaseTaxes);
        QFETCH(bool, account);
        session().execute(
            QStringLiteral("UPDATE \"Company\" SET \"Name\" = 'Own Company', \"Tel\" = '777'"));
        // The UPDATE goes past the open dataset, so it has to be read again before the window
        // takes the company's name and telephone from it.
        f_->module->qCompany.refresh();
        TdgDocument& w = newDocument(type);
        QCOMPARE(w.lblRecipient->text(), label);
        // isHidden() tells whether the control itself was hidden. isVisible() would also be false
        // when a parent is not showing, for example on a tab that is not in front.
        QCOMPARE(!w.lkupAccounts->isHidden(), account);
        chooseRecipient(w, recipient.toLatin1().constData());
        db::Table& h = d_->tDocMain;
        QCOMPARE(h.value("ShipToName").toString(), shipToName);
        QCOMPARE(h.value("ShipToTel").toString(), shipToTel);
        // This window has no record modules, and the contact's name stands alone. contacts() opens
        // one with them and expects the company's attention text in front of the name.
        QCOMPARE(h.value("AttnTo").toString(), recipient == QLatin1String("C1")
                                                   ? QStringLiteral("Ann Lee")
                                                   : QStringLiteral("Bob Vance"));
        // Finds the list a grid column picks from, by field name, or null if the grid has no such
        // column. The null is cast so that both returns of the lambda have the same type.
        const auto taxList = [&](const char* field) {
            for (const ui::GridColumn& c : w.grdLines->columns())
                if (c.fieldName == QLatin1String(field))
                    return c.lookupDataset;
            return static_cast<db::Dataset*>(nullptr);
        };
        // Compares the datasets themselves, not their rows, so two lists with equal contents would
        // not pass for each other. The casts give QCOMPARE two operands of one type.
        QCOMPARE(taxList("TaxID"), purchaseTaxes ? static_cast<db::Dataset*>(&d_->Tax1PLkupcds)
                                                 : static_cast<db::Dataset*>(&d_->Tax1SLkupcds));
        QCOMPARE(taxList("Tax2ID"), purchaseTaxes ? static_cast<db::Dataset*>(&d_->Tax2PLkupcds)
                                                  : static_cast<db::Dataset*>(&d_->Tax2SLkupcds));
        // Lines typed before a recipient is chosen warn once that its taxes are left out.
        h.cancel();
        // Clears what was shown and the window's own flag, so that the count below starts at zero
        // even if the steps above had already caused the warning.
        f_->prompt.shown.clear();
        w.TaxWarningShown = false;
        // Takes the recipient away again, since the warning is for a document that has none.
        h.edit();
        h.setValue("CustomerID", QVariant());
        h.post();
        // Widgets get focus events only in the active window. Without this the moves below might
        // not reach the grid's focus handling.
        QApplication::setActiveWindow(&w);
        // Into the grid, out to a header field and in again: the second entry must stay silent, so
        // exactly one message is counted.
        w.grdLines->setFocus();
        w.dbeDescription->setFocus();
        w.grdLines->setFocus(); // once only
        QCOMPARE(f_->prompt.shown.count(), 1);
        QVERIFY(f_->prompt.shown.first().startsWith(
            QStringLiteral("Warning! You have not selected a ")));
    }

    // --- closing ------------------------------------------------------------------------------

    void closingNewDocumentWithoutRecipient_data()
    {
        QTest::addColumn<int>(
            "answer"); // the base window's Retry (Yes), Discard (No), Keep (Cancel)
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("headerKept");
        // Discard closes the window and removes the header row from DocMain; Keep leaves the
        // window open and the row in place. The line typed into the document is stored in neither
        // case.
        QTest::newRow("discard") << int(ui::Answer::No) << true << false;
        QTest::newRow("keep open") << int(ui::Answer::Cancel) << false << true;
    }

    void closingNewDocumentWithoutRecipient()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, headerKept);
        TdgDocument& w = newDocument(doctype::Invoice);
        // Taken before the close, because the row of this document has to be looked up afterwards
        // even when the document was discarded.
        const QString id = d_->CurrentDocument.DocID;
        addLine("STK", 2);
        // The answer is queued before close(), which asks its question while it runs.
        f_->prompt.answer(ui::Answer(answer));
        w.close();
        QVERIFY(f_->prompt.asked.last().startsWith(
            QStringLiteral("New document number taken, customer name cannot be left blank")));
        // Asks for the window's state after the close: still visible for Keep, gone for Discard.
        QCOMPARE(w.isVisible(), !closed);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM \"DocMain\" WHERE \"ID\" = ?"), {id})
                     .toInt(),
                 headerKept ? 1 : 0);
        QCOMPARE(storedLines(id), 0);
        QCOMPARE(onHand("STK"), 100.0);
    }

    // Closing saves what is pending, cached lines of a stored document too.
    void closingSavesPendingLines()
    {
        const QString id = addDocument(doctype::Invoice, {{"STK", 5}});
        TdgDocument& w = storedDocument(id);
        // Two kinds of pending change at once: a stored line that goes from 5 to 2 and a line that
        // is new.
        setQty(1, 2);
        addLine("STK", 1);
        w.close();
        QVERIFY(!w.isVisible());
        QCOMPARE(storedLines(id), 2);
        // The stored line gives back 3 and the new one takes 1: 100 + 3 - 1 = 102.
        QCOMPARE(onHand("STK"), 102.0);
        w_.reset();
    }

    // --- edit rights and tax types ------------------------------------------------------------

    void editRights_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("addVisible");
        // Ten rows, five levels with a new and a stored document each. Level 1 may only look,
        // level 2 may edit a document while it is new, and levels 3 to 5 edit both kinds. Add
        // shows from level 2 up.
        for (int level = 1; level <= 5; ++level)
            for (bool isNew : {true, false})
                QTest::addRow("level %d, %s", level, isNew ? "new" : "stored")
                    << level << isNew << (level == 1 || (level == 2 && !isNew)) << (level >= 2);
    }

    void editRights()
    {
        QFETCH(int, level);
        QFETCH(bool, isNew);
        QFETCH(bool, readOnly);
        QFETCH(bool, addVisible);
        TdgDocument& w =
            isNew ? newDocument(doctype::Invoice, TDBPerm(level))
                  : storedDocument(addDocument(doctype::Invoice, {{"STK", 1}}), TDBPerm(level));
        QCOMPARE(w.IsReadOnly(), readOnly);
        // The rule has to reach the grid and the look-ups too, not just the window's own answer,
        // because they accept input by themselves.
        QCOMPARE(w.grdLines->isReadOnly(), readOnly);
        QCOMPARE(w.lkupRecipients->isReadOnly(), readOnly);
        QCOMPARE(w.aAdd->isVisible(), addVisible);
        // Delete is hidden at all five levels, unlike the layouts button below, which level 5
        // sees.
        QVERIFY(!w.aDelete->isVisible());
        QCOMPARE(w.btnOptionsLayouts->isVisible(), level == 5);
        // Typing into a header field starts an edit only where editing is allowed.
        w.dbeDescription->setFocus();
        // On a read-only window the key must leave the dataset in its browsing state. Otherwise
        // the edit stays open and is cancelled at the end of the test.
        QTest::keyClicks(w.dbeDescription, "x");
        QCOMPARE(d_->tDocMain.isEditing(), !readOnly);
        // The document number button asks for Full.
        w.btnDocNo->click();
        // At level 5 the click makes the number field writable. Below that it stays locked and the
        // refusal is reported as an error.
        QCOMPARE(w.dbeDocNo->link().isReadOnly(), level < 5);
        if (level < 5)
            QCOMPARE(f_->prompt.errors.last(),
                     QStringLiteral("You need \"Full\" permissions for this operation"));
        if (level == 2 && isNew) { // Add keeps a level 2 user able to edit the next one
            chooseRecipient(w, "C1");
            // Add goes on to a fresh document. Were the window to treat it as a stored one, level
            // 2 would make it read-only; the empty recipient shows that it is indeed another
            // document.
            w.aAdd->trigger();
            QVERIFY(!w.IsReadOnly());
            QVERIFY(d_->tDocMain.value("CustomerID").isNull());
        }
        // The "x" typed above may have left the header in edit state, which is given up here so
        // that nothing is posted when the window goes.
        if (d_->tDocMain.isEditing())
            d_->tDocMain.cancel();
    }

    void taxTypes_data()
    {
        QTest::addColumn<int>("taxType");
        QTest::addColumn<QString>("totTax");
        QTest::addColumn<QString>("totAftTax");
        QTest::newRow("no tax") << 0 << QString() << QStringLiteral("$100.00");
        QTest::newRow("one tax") << 1 << QStringLiteral("$10.00") << QStringLiteral("$110.00");
        // One line of 10 x 10 = 100. The first tax is 10 % of that, 10.00, and the second 8 %,
        // 8.00, so the total is 118.00. Both are reckoned on the net amount; a second tax on 110
        // would end at 118.80.
        QTest::newRow("two taxes") << 2 << QStringLiteral("$10.00") << QStringLiteral("$118.00");
    }

    void taxTypes()
    {
        QFETCH(int, taxType);
        QFETCH(QString, totTax);
        QFETCH(QString, totAftTax);
        // Set before the document and its window are made, because the grid's columns and the
        // totals shown depend on it.
        setTaxType(taxType);
        TdgDocument& w = newDocument(doctype::Invoice);
        chooseRecipient(w, "C1");
        const int tax =
            scalar(QStringLiteral("SELECT \"ID\" FROM \"Tax\" WHERE \"TaxCode\" = 'G10'")).toInt();
        const int tax2 =
            scalar(QStringLiteral("SELECT \"ID\" FROM \"Tax2\" WHERE \"TaxCode\" = 'P8'")).toInt();
        db::Table& l = d_->tDocDet;
        l.append();
        l.setValue("Qty", 10);
        l.setValue("UnitPrice", 10);
        // A line gets just the taxes that the company's type has, so with type 0 it carries none
        // and the total equals the amount.
        if (taxType >= 1)
            l.setValue("TaxID", tax);
        if (taxType >= 2)
            l.setValue("Tax2ID", tax2);
        l.post();
        ui::DataGrid& g = *w.grdLines;
        QCOMPARE(g.isColumnVisible("TaxID"), taxType >= 1);
        QCOMPARE(g.isColumnVisible("TaxRate"), taxType >= 1);
        QCOMPARE(g.isColumnVisible("Tax2ID"), taxType >= 2);
        QCOMPARE(g.isColumnVisible("Tax2Rate"), taxType >= 2);
        // isVisibleTo() asks whether the field would show if the window did, so the answer does
        // not depend on the window itself being on screen.
        QCOMPARE(w.dbeTotTax->isVisibleTo(&w), taxType >= 1);
        QCOMPARE(w.dbeTotBefTax->isVisibleTo(&w), taxType >= 1);
        QCOMPARE(w.dbeTotTax2->isVisibleTo(&w), taxType >= 2);
        QCOMPARE(w.lblTotTax->text(),
                 taxType == 2 ? QStringLiteral("Total Tax1") : QStringLiteral("Total Tax"));
        if (taxType >= 1) {
            QCOMPARE(w.dbeTotTax->text(), totTax);
            // Column 9 of the grid's model holds the first tax, and its heading is the acronym
            // that setTaxType() stored. Adding or moving a column before it changes this number.
            QCOMPARE(g.model()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("GST"));
        }
        QCOMPARE(w.dbeTotAftTax->text(), totAftTax);
        setTaxType(1);
    }

    // --- look-ups and the windows of the "..." buttons ------------------------------------------

    void listWindows_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("insert"); // what the window adds to its list
        QTest::addColumn<QString>("newKey");
        QTest::newRow("customers") << 1 << int(Recipients)
                                   << "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\") "
                                      "VALUES ('C9', 1, 'Zed Customer')"
                                   << "C9";
        QTest::newRow("vendors") << 8 << int(Recipients)
                                 << "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\") "
                                    "VALUES ('V9', 2, 'Zed Vendor')"
                                 << "V9";
        QTest::newRow("sales persons")
            << 1 << int(SalesPersons)
            << "INSERT INTO \"Salesman\" (\"ID\", \"Name\") VALUES ('S9', 'Sal')"
            << "S9";
        QTest::newRow("jobs") << 1 << int(Jobs)
                              << "INSERT INTO \"Job\" (\"ID\", \"JobNo\", \"Name\") VALUES "
                                 "('J9', 'J-9', 'Roof')"
                              << "J9";
        QTest::newRow("comments") << 5 << int(Comments)
                                  << "INSERT INTO \"MessageBank\" (\"ID\", \"Name\", "
                                     "\"MessageText\") VALUES ('M9', 'Thanks', 'Thank you')"
                                  << "M9";
        // The key is a number in the table but is passed as text like the others; locate() has to
        // find the account from "901".
        QTest::newRow("accounts") << 8 << int(Accounts)
                                  << "INSERT INTO \"GLAccounts\" (\"ID\", \"Name\") VALUES "
                                     "(901, 'Freight')"
                                  << "901";
    }

    // Each "..." opens its window for the document's side and type; what the window added is in
    // the look-up when it has closed. A recipient added to a document that has none becomes its
    // recipient. The buttons that change the document are off for a read-only one.
    void listWindows()
    {
        QFETCH(int, type);
        QFETCH(int, button);
        QFETCH(QString, insert);
        QFETCH(QString, newKey);
        // Runs when the function is left, also by a failed check, so the added rows cannot reach
        // the next row or test. In LIKE, the underscore stands for exactly one character: '_9'
        // removes C9 and V9 and spares C1 and V1.
        const auto removeRows = qScopeGuard([this] {
            session().execute(QStringLiteral("DELETE FROM \"Recipient\" WHERE \"ID\" LIKE '_9'"));
            for (const char* t : {"Salesman", "Job", "MessageBank"})
                session().execute(QStringLiteral("DELETE FROM \"%1\"").arg(QLatin1String(t)));
            session().execute(QStringLiteral("DELETE FROM \"GLAccounts\" WHERE \"ID\" = 901"));
        });
        QStringList calls;
        // Stands in for the list windows: it notes which one was asked for and adds a row as a
        // user would have done there. The look-up has to pick up the change by itself, since no
        // dataset is refreshed here.
        const auto window = [&](const QString& call) {
            calls << call;
            session().execute(insert);
        };
        const auto prepare = [&](TdgDocument& w) {
            // Gets the side (vendors or customers) and the current recipient's identifier, and
            // returns the key to choose. The other commands return nothing, because closing those
            // windows does not choose an entry.
            w.Commands.EditRecipients = [&](bool vendors, const QString& id) {
                window(QStringLiteral("recipients %1 '%2'").arg(vendors).arg(id));
                return newKey;
            };
            w.Commands.EditSalesPersons = [&] { window(QStringLiteral("sales persons")); };
            w.Commands.EditJobs = [&] { window(QStringLiteral("jobs")); };
            w.Commands.EditComments = [&](int t) { window(QStringLiteral("comments %1").arg(t)); };
            w.Commands.EditAccounts = [&] { window(QStringLiteral("accounts")); };
        };
        // A stored document seen at level 2 is read-only.
        const QString stored = addDocument(type, {});
        // Loads the document and opens a first window without commands. The next line replaces it
        // with one that has them, over the same loaded document.
        storedDocument(stored, dpmAdd);
        TdgDocument& ro = show(dpmAdd, false, prepare);
        const auto toolOf = [&](TdgDocument& w) {
            // Accounts leaves the switch and is answered by the last return, so the lambda gives a
            // control on every path.
            switch (ListButton(button)) {
            case Recipients:
                return w.lkupRecipients;
            case SalesPersons:
                return w.lkupSalesPerson;
            case Jobs:
                return w.lkupJobs;
            case Comments:
                return w.lkupComments;
            case Accounts:
                break;
            }
            return w.lkupAccounts;
        };
        // The account button alone stays usable on the read-only document; the other four are off.
        QCOMPARE(toolOf(ro)->button()->isEnabled(), button == Accounts);

        d_->NewDocument(type);
        TdgDocument& w = show(dpmFull, true, prepare);
        ui::LookupComboBox& lookup = *toolOf(w);
        QVERIFY(lookup.button()->isEnabled());
        QVERIFY(!lookup.button()->isHidden());
        QVERIFY(lookup.listDataset());
        // The key must be missing before the click. Finding it afterwards then proves that the
        // list was read again.
        QVERIFY(!lookup.listDataset()->locate({"ID"}, {newKey}));
        lookup.button()->click();
        QCOMPARE(calls.size(), 1);
        // The document has no recipient yet, so the identifier passed is empty. The flag is 1 for
        // the purchase order (type 8) and 0 for the invoice.
        if (button == Recipients)
            QCOMPARE(calls.first(), QStringLiteral("recipients %1 ''").arg(type == 8));
        if (button == Comments)
            QCOMPARE(calls.first(), QStringLiteral("comments 5"));
        QVERIFY2(lookup.listDataset()->locate({"ID"}, {newKey}), qPrintable(calls.first()));
        if (button == Recipients) {
            // The key that the command returned has gone through the same steps as a choice from
            // the list: the ship-to name is filled, with the customer's name or, on a purchase
            // order, the company's own.
            QCOMPARE(d_->tDocMain.value("CustomerID").toString(), newKey);
            QCOMPARE(d_->tDocMain.value("ShipToName").toString(),
                     type == 8 ? d_->main2().qCompany.value("Name").toString()
                               : QStringLiteral("Zed Customer"));
        }
        QVERIFY(f_->prompt.errors.isEmpty());
    }

    void contacts_data()
    {
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("attnTo");
        QTest::newRow("with salutation") << "K1"
                                         << "Attention : Mr John Smith";
        QTest::newRow("without salutation") << "K2"
                                            << "Attention : Jane Doe";
    }

    // The contact look-up lists the recipient's contacts only; choosing one writes the attention
    // line with the company's attention text, as choosing the recipient does for its contact.
    void contacts()
    {
        QFETCH(QString, contact);
        QFETCH(QString, attnTo);
        session().execute(QStringLiteral(
            "INSERT INTO \"Contact\" (\"MainID\", \"ID\", \"Salutation\", \"Name\") VALUES "
            "('C1', 'K1', 'Mr', 'John Smith'), ('C1', 'K2', NULL, 'Jane Doe'), "
            "('V1', 'K3', 'Ms', 'Other Person')"));
        const auto removeRows =
            qScopeGuard([this] { session().execute(QStringLiteral("DELETE FROM \"Contact\"")); });
        d_->NewDocument(doctype::Invoice);
        // The empty function is there so that show() hands over the record modules; with no
        // argument the window would do without them.
        TdgDocument& w = show(dpmFull, true, [](TdgDocument&) {});
        chooseRecipient(w, "C1");
        QCOMPARE(d_->tDocMain.value("AttnTo").toString(), QStringLiteral("Attention : Ann Lee"));
        ui::LookupComboBox& c = *w.lkupContacts;
        // Three contacts are stored, two of them for C1. K3 belongs to V1 and must not be listed.
        QCOMPARE(c.listDataset()->recordCount(), 2);
        QVERIFY(c.listDataset()->locate({"ID"}, {contact}));
        QVERIFY(c.choose(c.listDataset()->recNo() - 1));
        // K2 has no salutation, and the line must read "Attention : Jane Doe", without a gap where
        // the title would be.
        QCOMPARE(d_->tDocMain.value("AttnTo").toString(), attnTo);
        QCOMPARE(d_->tDocMain.value("AttnToID").toString(), contact);
    }

    void currency_data()
    {
        QTest::addColumn<bool>("multiCurrency");
        QTest::addColumn<bool>("foreign"); // the customer bills in a currency of its own
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("rate");
        QTest::newRow("foreign customer") << true << true << "EUR"
                                          << "E" << 1.25;
        QTest::newRow("home customer") << true << false << ""
                                       << "" << 1.0;
        // The customer is marked as billing in its own currency, but the company does not use
        // several, so the company's setting wins and the rate is 1.
        QTest::newRow("one currency company") << false << true << ""
                                              << "" << 1.0;
    }

    // The currency of a recipient that bills in its own one comes with its rate from the
    // currency table, and the panel shows; otherwise the document is in the home currency.
    void currency()
    {
        QFETCH(bool, multiCurrency);
        QFETCH(bool, foreign);
        QFETCH(QString, code);
        QFETCH(QString, symbol);
        QFETCH(double, rate);
        session().execute(QStringLiteral("UPDATE \"Company\" SET \"MultiCurrEnabled\" = ?"),
                          {multiCurrency});
        f_->module->qCompany.refresh();
        session().execute(QStringLiteral("INSERT INTO \"Currency\" (\"Code\", \"Symbol\", "
                                         "\"XRate\") VALUES ('EUR', 'E', '1.25')"));
        // The database gives the currency its identifier, so it is looked up for the recipient's
        // row.
        const int currency =
            scalar(QStringLiteral("SELECT \"ID\" FROM \"Currency\" WHERE \"Code\" = 'EUR'"))
                .toInt();
        session().execute(QStringLiteral("UPDATE \"Recipient\" SET \"UseFCurr\" = ?, "
                                         "\"CurrencyID\" = ? WHERE \"ID\" = 'C1'"),
                          {foreign, currency});
        // Puts the company and the recipients back and empties the currency table. The company
        // dataset is read again and the currency query closed, so that neither keeps rows that are
        // gone when the next data row inserts its currency.
        const auto restore = qScopeGuard([this] {
            session().execute(
                QStringLiteral("UPDATE \"Company\" SET \"MultiCurrEnabled\" = FALSE"));
            session().execute(QStringLiteral(
                "UPDATE \"Recipient\" SET \"UseFCurr\" = FALSE, \"CurrencyID\" = NULL"));
            session().execute(QStringLiteral("DELETE FROM \"Currency\""));
            f_->module->qCompany.refresh();
            ops_->qCurrencies.close();
        });
        d_->NewDocument(doctype::Invoice);
        TdgDocument& w = show(dpmFull, true, [](TdgDocument&) {});
        // The panel is hidden before a recipient is chosen, so its appearance below is the result
        // of the choice.
        QVERIFY(w.pnlCurrency->isHidden());
        chooseRecipient(w, "C1");
        db::Table& h = d_->tDocMain;
        // Both conditions are needed: the company works with several currencies and the customer
        // bills in its own. Of the three rows only the first has both.
        QCOMPARE(h.value("UseFCurr").toBool(), multiCurrency && foreign);
        QCOMPARE(h.value("CurrCode").toString(), code);
        QCOMPARE(h.value("CurrSym").toString(), symbol);
        QCOMPARE(h.value("CurrXRate").toDouble(), rate);
        QCOMPARE(h.value("CurrencyID").isNull(), !(multiCurrency && foreign));
        QCOMPARE(!w.pnlCurrency->isHidden(), multiCurrency && foreign);
    }

    void layoutChoice_data()
    {
        QTest::addColumn<int>("layoutType");
        QTest::addColumn<int>("storedLayouts");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("enabled");
        // DO2 is the default of the type, so "Second" is current although "First" heads the list.
        QTest::newRow("stored layouts")
            << 1 << 2 << QStringList{"First", "Second"} << "Second" << true;
        // Two layouts are stored here as well, yet with layout type 0 they are not offered, and
        // the box is disabled because there is nothing to choose.
        QTest::newRow("standard file")
            << 0 << 2 << QStringList{"Standard (Basic)"} << "Standard (Basic)" << false;
        QTest::newRow("none stored yet")
            << 1 << 0 << QStringList{"Default Layout"} << "Default Layout" << true;
    }

    // The layout choice lists the type's stored layouts on its default one, or reads "Standard
    // (Basic)" for a type that prints its layout file. A type without any gets "Default Layout"
    // from its custom file, which becomes its default.
    void layoutChoice()
    {
        QFETCH(int, layoutType);
        QFETCH(int, storedLayouts);
        QFETCH(QStringList, items);
        QFETCH(QString, current);
        QFETCH(bool, enabled);
        QTemporaryDir program;
        QVERIFY(program.isValid());
        // Points the program at an empty temporary folder, so the only layout file it can find
        // there is the one written below.
        f_->main->SetApplicationFolder(program.path());
        const QString custom = program.filePath(QStringLiteral("Templates/Documents/Custom"));
        QVERIFY(QDir().mkpath(custom));
        // The file's layout is called "Delivery", while the box is expected to read "Default
        // Layout": the entry is not named after the file's contents.
        report::Layout layout;
        layout.name = QStringLiteral("Delivery");
        layout.saveToFile(custom + QStringLiteral("/Delivery-Order.fr3"));
        session().execute(QStringLiteral("DELETE FROM \"DocTemplates\" WHERE \"MainID\" = 4"));
        for (int i = 1; i <= storedLayouts; ++i)
            session().execute(QStringLiteral("INSERT INTO \"DocTemplates\" (\"MainID\", \"ID\", "
                                             "\"TemplateName\") VALUES (4, ?, ?)"),
                              {QStringLiteral("DO%1").arg(i),
                               i == 1 ? QStringLiteral("First") : QStringLiteral("Second")});
        // The default is set to DO2 in each row, also when no layout is stored. In that case it
        // names nothing, and the added layout has to replace it.
        session().execute(QStringLiteral("UPDATE \"DocTypes\" SET \"LayoutType\" = ?, "
                                         "\"DefaultTemplateID\" = 'DO2' WHERE \"ID\" = 4"),
                          {layoutType});
        // Restores the type's settings and the "Plain" layout that prepareCompany() stored, then
        // has both datasets read again. Later tests count on a layout for this type, as without
        // one showing the window adds it.
        const auto restore = qScopeGuard([this] {
            session().execute(QStringLiteral("UPDATE \"DocTypes\" SET \"LayoutType\" = 0, "
                                             "\"DefaultTemplateID\" = NULL WHERE \"ID\" = 4"));
            session().execute(QStringLiteral("DELETE FROM \"DocTemplates\" WHERE \"MainID\" = 4"));
            session().execute(QStringLiteral("INSERT INTO \"DocTemplates\" (\"MainID\", \"ID\", "
                                             "\"TemplateName\") VALUES (4, 'TPL4', 'Plain')"));
            d_->qDocTemplates.refresh();
            d_->qDocTypes.refresh();
        });
        // Refreshed only if open; a closed dataset reads the current rows when it is opened.
        if (d_->qDocTemplates.isActive())
            d_->qDocTemplates.refresh();
        if (d_->qDocTypes.isActive())
            d_->qDocTypes.refresh();
        d_->NewDocument(doctype::DeliveryOrder);
        TdgDocument& w = show(dpmFull, true, [](TdgDocument&) {});
        QVERIFY2(f_->prompt.errors.isEmpty(), qPrintable(f_->prompt.errors.join('|')));
        QStringList shown;
        for (int i = 0; i < w.cbxdocLayout->count(); ++i)
            shown << w.cbxdocLayout->itemText(i);
        QCOMPARE(shown, items);
        QCOMPARE(w.cbxdocLayout->currentText(), current);
        QCOMPARE(w.cbxdocLayout->isEnabled(), enabled);
        // The row made from the file has to be the box's current entry and the type's stored
        // default, so the next window for this type starts on it.
        if (storedLayouts == 0) {
            const QString added = scalar(QStringLiteral("SELECT \"ID\" FROM \"DocTemplates\" "
                                                        "WHERE \"MainID\" = 4"))
                                      .toString();
            QCOMPARE(w.cbxdocLayout->currentData().toString(), added);
            QCOMPARE(scalar(QStringLiteral("SELECT \"DefaultTemplateID\" FROM \"DocTypes\" "
                                           "WHERE \"ID\" = 4"))
                         .toString(),
                     added);
        }
    }

    // The captions row names the header and footer fields, shows the memos that are switched on
    // and hides the ship-to panel; "Options && Layouts" applies a changed row at once.
    void captionsAndLayoutsWindow()
    {
        // One memo is on and one off in both the header and the footer. The second header memo
        // even has a name, "Unused", so a name alone must not make it show.
        session().execute(QStringLiteral(
            "INSERT INTO \"DocHdrFtrSpec\" (\"HDate\", \"HYourRef\", \"HOurRef\", "
            "\"HSalesperson\", \"HJobCode\", \"HMemo1\", \"HMemo1E\", \"HMemo2\", \"HMemo2E\", "
            "\"HShowShipToAddr\", \"FTotAftTax\", \"FComments\", \"FMemo1\", \"FMemo1E\", "
            "\"FMemo2E\") VALUES ('Invoice Date', 'PO No', 'Ours', 'Rep', 'Project', 'Terms', "
            "TRUE, 'Unused', FALSE, TRUE, 'Grand Total', 'Notes', 'Bank', TRUE, FALSE)"));
        const auto restore = qScopeGuard([this] {
            session().execute(QStringLiteral("DELETE FROM \"DocHdrFtrSpec\""));
            d_->qDocHdrFtrSpec.refresh();
        });
        if (d_->qDocHdrFtrSpec.isActive())
            d_->qDocHdrFtrSpec.refresh();
        int layoutsRun = 0;
        d_->NewDocument(doctype::Invoice);
        TdgDocument& w = show(dpmFull, true, [&](TdgDocument& w) {
            // Plays the options window: it changes the stored row and refreshes the dataset, as
            // the window would have when it closes. Applying the change to the open document is
            // left to the window under test.
            w.Commands.OptionsLayouts = [&] {
                ++layoutsRun;
                session().execute(
                    QStringLiteral("UPDATE \"DocHdrFtrSpec\" SET \"HShowShipToAddr\" = FALSE"));
                d_->qDocHdrFtrSpec.refresh();
            };
        });
        QCOMPARE(w.lblDocDate->text(), QStringLiteral("Invoice Date"));
        QCOMPARE(w.lblCustRef->text(), QStringLiteral("PO No"));
        QCOMPARE(w.lblOwnRef->text(), QStringLiteral("Ours"));
        QCOMPARE(w.lblSalesPerson->text(), QStringLiteral("Rep"));
        QCOMPARE(w.lblJobCode->text(), QStringLiteral("Project"));
        QCOMPARE(w.lblTotAftTax->text(), QStringLiteral("Grand Total"));
        QCOMPARE(w.lblComments->text(), QStringLiteral("Notes"));
        QCOMPARE(w.lblHMemo1->text(), QStringLiteral("Terms"));
        QCOMPARE(w.lblFMemo1->text(), QStringLiteral("Bank"));
        QCOMPARE(w.dbmHMemo1->isHidden(), false);
        QCOMPARE(w.dbmFMemo1->isHidden(), false);
        QCOMPARE(w.dbmHMemo2->isHidden(), true);
        QCOMPARE(w.dbmFMemo2->isHidden(), true);
        QCOMPARE(w.lblHMemo2->isHidden(), true);
        QCOMPARE(w.pnlShipTo->isHidden(), false);
        QVERIFY(w.btnOptionsLayouts->isEnabled());
        w.btnOptionsLayouts->click();
        QCOMPARE(layoutsRun, 1);
        // The panel was shown before the click. That it is hidden now means the changed row was
        // applied without opening the document again.
        QCOMPARE(w.pnlShipTo->isHidden(), true);
    }

    // With no vendors defined, opening the vendor list offers to add one; the vendor added in
    // the vendors window becomes the document's. The unit column picks from the units list,
    // which its window's changes reach.
    void emptyRecipientListAndUnits()
    {
        // Moves the vendors to a type that neither side lists instead of deleting them, so they
        // can be put back unchanged afterwards.
        session().execute(
            QStringLiteral("UPDATE \"Recipient\" SET \"Type\" = 3 WHERE \"Type\" = 2"));
        // V9 is deleted first, then the moved vendors get their type back. The vendor list is read
        // again because d_ is shared with the tests that follow.
        const auto restore = qScopeGuard([this] {
            session().execute(QStringLiteral("DELETE FROM \"Recipient\" WHERE \"ID\" = 'V9'"));
            session().execute(
                QStringLiteral("UPDATE \"Recipient\" SET \"Type\" = 2 WHERE \"Type\" = 3"));
            session().execute(QStringLiteral("DELETE FROM \"UnitMeasure\""));
            d_->qVendors.refresh();
        });
        if (d_->qVendors.isActive())
            d_->qVendors.refresh();
        int opened = 0;
        d_->NewDocument(doctype::PurchaseOrder);
        TdgDocument& w = show(dpmFull, true, [&](TdgDocument& w) {
            // Returns the key only when it was asked for vendors. A call for the wrong side would
            // give an empty key and fail the check of CustomerID below.
            w.Commands.EditRecipients = [&](bool vendors, const QString&) {
                ++opened;
                session().execute(QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", "
                                                 "\"Name\") VALUES ('V9', 2, 'New Vendor')"));
                return vendors ? QStringLiteral("V9") : QString();
            };
            w.Commands.EditUnits = [&] {
                session().execute(QStringLiteral(
                    "INSERT INTO \"UnitMeasure\" (\"ID\", \"UnitMeasure\") VALUES ('U1', 'Box')"));
            };
        });
        // The list must be empty, as the question is put only when there is nothing to pick from.
        QVERIFY(w.lkupRecipients->listDataset()->isEmpty());
        f_->prompt.answer(ui::Answer::Yes);
        // Opening the list is what asks the question; the Yes queued above leads on to the
        // EditRecipients command.
        w.lkupRecipients->showPopup();
        QCOMPARE(f_->prompt.asked.last(),
                 QStringLiteral("You have not defined any vendors yet. Do you want to add a new "
                                "vendor now ?"));
        QCOMPARE(opened, 1);
        QCOMPARE(d_->tDocMain.value("CustomerID").toString(), QStringLiteral("V9"));
        // Closes the list again, so that no popup is left over the window for the steps that
        // follow.
        w.lkupRecipients->comboBox()->hidePopup();

        const auto unitList = [&]() -> db::Dataset* {
            for (const ui::GridColumn& c : w.grdLines->columns())
                if (c.fieldName == QLatin1String("UI"))
                    return c.lookupDataset;
            return nullptr;
        };
        // The unit list comes from records_, so it is there only because show() handed over the
        // record modules.
        QCOMPARE(unitList(), static_cast<db::Dataset*>(&records_->qUM));
        // Runs the EditUnits command, which adds "Box" to the table. The test does not refresh
        // qUM, so finding the unit next means that EditUnitsList() did.
        w.EditUnitsList();
        QVERIFY(records_->qUM.locate({"UnitMeasure"}, {QStringLiteral("Box")}));
    }

    // "Amount Paid" stores what is pending first, opens the entries of this document with the
    // recipient's name, and then shows the received total that they stored.
    void amountPaid()
    {
        const QString id = addDocument(doctype::Invoice, {{"STK", 1}});
        storedDocument(id);
        QString seen;
        bool receiptsOfOpenDocument = false;
        TdgDocument& w = show(dpmFull, false, [&](TdgDocument& w) {
            // The description is read from the database while the command runs. It can contain
            // "Spring order" only if the window stored the pending header before it called.
            w.Commands.AmountPaid = [&](const QString& docID, const QString& name, bool vendor) {
                seen = QStringLiteral("%1 %2 %3 %4")
                           .arg(docID, name)
                           .arg(vendor)
                           .arg(scalar(QStringLiteral("SELECT \"Description\" FROM "
                                                      "\"DocMain\" WHERE \"ID\" = ?"),
                                       {docID})
                                    .toString());
                // The flag is caught during the call, since it is on for that time only; the
                // checks below expect it to be off again afterwards.
                receiptsOfOpenDocument = ops_->ReceiptsOfOpenDocument;
                // Writes the total behind the window's back, as the receipts window would. The
                // dataset does not know of it until the window reads the document again.
                session().execute(
                    QStringLiteral("UPDATE \"DocMain\" SET \"TotReceived\" = 30 WHERE \"ID\" = ?"),
                    {docID});
                return true;
            };
        });
        QVERIFY(w.btnAmountPaid->isVisible());
        db::Table& h = d_->tDocMain;
        h.edit();
        h.setValue("Description", QStringLiteral("Spring order"));
        h.post();
        w.btnAmountPaid->click();
        // The third part is the vendor flag, 0 for an invoice's customer.
        QCOMPARE(seen, QStringLiteral("%1 Cust 0 Spring order").arg(id));
        QVERIFY(receiptsOfOpenDocument);
        QVERIFY(!ops_->ReceiptsOfOpenDocument);
        QCOMPARE(numberOf(h.value("TotReceived")), 30.0);
        // Showing the new total must not count as an edit, so Save stays off.
        QVERIFY(!w.aSave->isEnabled());
    }

    // --- keyboard ---------------------------------------------------------------------------

    // An invoice typed with the keyboard alone: recipient, then a line with its description,
    // quantity, price, discount and tax. What is stored and the totals shown follow the rules.
    void invoiceTypedWithKeyboard()
    {
        // Switches the discount column on, which the cell typed below needs. It has to be stored
        // before the window is made and is taken out again at the end.
        session().execute(QStringLiteral("INSERT INTO \"DocBodySpec\" (\"ColumnName\", "
                                         "\"DisplayName\", \"Enable\") VALUES "
                                         "('Discount', 'Disc %', TRUE)"));
        if (d_->qDocBodySpec.isActive())
            d_->qDocBodySpec.refresh();
        const auto removeSpec = qScopeGuard([this] {
            session().execute(QStringLiteral("DELETE FROM \"DocBodySpec\""));
            d_->qDocBodySpec.refresh();
        });
        TdgDocument& w = newDocument(doctype::Invoice);
        // Keys go to the focus widget, and there is one only while the window is active.
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        const QString id = d_->CurrentDocument.DocID;
        // Asked again for each key, because a key may move the focus: the first character typed on
        // a grid cell opens an editor, and the next one must go to that editor.
        const auto focused = [] { return QApplication::focusWidget(); };
        // Each key goes where the focus is then: the first one opens a cell's editor.
        const auto type = [&](const QString& text) {
            for (const QChar c : text)
                QTest::keyClicks(focused(), QString(c));
        };
        const auto key = [&](Qt::Key k) { QTest::keyClick(focused(), k); };

        // A new document starts in the recipient box, so the user can type the name at once.
        QCOMPARE(focused(), w.lkupRecipients->comboBox());
        // Two letters in lower case are enough to find "Cust" and choose it.
        type(QStringLiteral("cu"));
        QCOMPARE(d_->tDocMain.value("CustomerID").toString(), QStringLiteral("C1"));
        // The date typed whole, year first: a separator moves nowhere. An impossible date is
        // refused with a message and the keyboard stays in the box.
        for (int i = 0; i < 40 && focused() != w.dbdDocDate; ++i)
            key(Qt::Key_Tab);
        QCOMPARE(focused(), w.dbdDocDate);
        // February has no 31st. The refusal must come when the box is left, and leaving it must
        // fail.
        type(QStringLiteral("31/02"));
        key(Qt::Key_Tab);
        QCOMPARE(f_->prompt.errors.size(), 1);
        QVERIFY2(f_->prompt.errors[0].contains(QStringLiteral("'31/02' is not a valid date")),
                 qPrintable(f_->prompt.errors[0]));
        QCOMPARE(focused(), w.dbdDocDate);
        f_->prompt.errors.clear();
        f_->prompt.shown.clear();
        type(QStringLiteral("2026-01-16"));
        key(Qt::Key_Tab);
        // One Tab leaves the date box for the next field. The empty text below shows that no digit
        // of the date spilled over into it.
        QCOMPARE(focused(), w.dbeCustRef);
        QVERIFY(w.dbeCustRef->text().isEmpty());
        QCOMPARE(w.dbdDocDate->date(), QDate(2026, 1, 16));
        // Escape in the header keeps what was chosen and typed there.
        key(Qt::Key_Escape);
        QVERIFY(w.isVisible());
        QCOMPARE(d_->tDocMain.value("CustomerID").toString(), QStringLiteral("C1"));
        // At most 40 Tabs, so a broken tab order ends in a failed comparison instead of an endless
        // loop.
        for (int i = 0; i < 40 && focused() != w.grdLines; ++i)
            key(Qt::Key_Tab);
        QCOMPARE(focused(), w.grdLines);
        // In the empty grid, Down starts the first line, and the dataset goes into insert state.
        // Home then brings the cursor to the left end, from where cell() counts on moving right.
        key(Qt::Key_Down); // the first line
        QCOMPARE(d_->tDocDet.state(), db::DatasetState::Insert);
        key(Qt::Key_Home);
        // Tabs to the column of the field, types the text and leaves the cell with one more Tab.
        // It moves only to the right, so the calls below have to follow the order of the columns;
        // a column already passed would fail the comparison.
        const auto cell = [&](const char* field, const QString& text) {
            const int column = w.grdLines->datasetModel()->columnOf(QLatin1String(field));
            while (w.grdLines->currentIndex().column() < column)
                key(Qt::Key_Tab);
            QCOMPARE(w.grdLines->currentIndex().column(), column);
            type(text);
            key(Qt::Key_Tab);
        };
        cell("Description", QStringLiteral("Garden hose"));
        cell("Qty", QStringLiteral("4"));
        cell("UnitPrice", QStringLiteral("12.50"));
        cell("Discount", QStringLiteral("10"));
        // The start of the code picks G10, the one sales tax whose code begins this way.
        cell("TaxID", QStringLiteral("G1"));
        key(Qt::Key_Down);   // posts the line, and a new one is started
        key(Qt::Key_Escape); // which nobody wants
        // The line that Down started and Escape dropped must not be counted or saved.
        QCOMPARE(d_->tDocDet.recordCount(), 1);
        QTest::keyClick(focused(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!w.aSave->isEnabled(), qPrintable(f_->prompt.shown.join(QLatin1Char('|'))));

        // 4 x 12.50 = 50.00, less 10 % = 45.00, tax 10 % = 4.50.
        const auto stored = [&](const char* table, const char* column, const char* key) {
            // The last argument names the column that holds the document's identifier: MainID for
            // a line, ID for the header.
            return numberOf(
                scalar(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"%3\" = ?")
                           .arg(QLatin1String(column), QLatin1String(table), QLatin1String(key)),
                       {id}));
        };
        QCOMPARE(stored("DocDet", "Qty", "MainID"), 4.0);
        QCOMPARE(stored("DocDet", "Discount", "MainID"), 10.0);
        QCOMPARE(stored("DocDet", "Amount", "MainID"), 45.0);
        QCOMPARE(stored("DocDet", "TaxAmt", "MainID"), 4.5);
        QCOMPARE(stored("DocMain", "TotBefTax", "ID"), 45.0);
        QCOMPARE(stored("DocMain", "TotTax", "ID"), 4.5);
        // 45.00 + 4.50 = 49.50, stored in the header by the save and shown by the window in the
        // checks below.
        QCOMPARE(stored("DocMain", "TotAftTax", "ID"), 49.5);
        QCOMPARE(
            scalar(QStringLiteral("SELECT \"DocDate\" FROM \"DocMain\" WHERE \"ID\" = ?"), {id})
                .toDate(),
            QDate(2026, 1, 16));
        QCOMPARE(w.dbeTotBefTax->text(), QStringLiteral("$45.00"));
        QCOMPARE(w.dbeTotTax->text(), QStringLiteral("$4.50"));
        QCOMPARE(w.dbeTotAftTax->text(), QStringLiteral("$49.50"));
        QCOMPARE(scalar(QStringLiteral("SELECT \"Description\" FROM \"DocDet\" WHERE "
                                       "\"MainID\" = ?"),
                        {id})
                     .toString(),
                 QStringLiteral("Garden hose"));
    }

    // Lines typed into the window of an invoice with a 10 % tax, then saved. A line the totals
    // could not hold is refused at its post and, cancelled, leaves nothing behind; an amount no
    // stored column gives back exactly, or a text no engine stores, is refused where it is
    // typed or posted, and the saved document reads back.
    void refusedLinesLeaveTheDocumentWhole_data()
    {
        QTest::addColumn<QString>("firstPrice");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString tooLarge =
            QStringLiteral("The amount is too large: amounts from "
                           "-500,000,000,000 to 500,000,000,000 can be stored");
        // Each price fits by itself under 500,000,000,000, but the two together come to
        // 600,000,000,000. The refusal therefore has to look at the document's totals, not just at
        // the line.
        QTest::newRow("second line beyond the totals") << "300000000000"
                                                       << "UnitPrice"
                                                       << "300000000000" << tooLarge;
        QTest::newRow("price beyond the stored range") << "10"
                                                       << "UnitPrice"
                                                       << "922337203685477.58" << tooLarge;
        // Over the limit by itself, so the first line is already refused, and the test goes on
        // with a first line of 10. Two of these prices would add up to the 922337203685477.58 of
        // the row above.
        QTest::newRow("half the range twice") << "461168601842738.79"
                                              << "UnitPrice"
                                              << "461168601842738.79" << tooLarge;
        // The NUL is joined in as a QChar, so it becomes part of the text. The price of 10 is
        // harmless here; the description alone is what gets refused.
        QTest::newRow("NUL in a description")
            << "10"
            << "Description" << QStringLiteral("Hose") + QChar(0) + QStringLiteral("reel")
            << "Text with a NUL character (code 0) cannot be stored";
    }
    void refusedLinesLeaveTheDocumentWhole()
    {
        QFETCH(QString, firstPrice);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const auto restoreTax = qScopeGuard([this] { setTaxType(1); });
        setTaxType(1);
        TdgDocument& w = newDocument(doctype::Invoice);
        const QString id = d_->CurrentDocument.DocID;
        chooseRecipient(w, "C1");
        db::Table& l = d_->tDocDet;
        // Starts a line and fills it but does not post it, so that the caller can change a column
        // first and catch the refusal at the post.
        const auto line = [&](const QString& price) {
            l.append();
            l.setValue("Description", QStringLiteral("Roof"));
            l.setValue("Qty", 1.0);
            l.setValue("UnitPrice", price);
            l.setValue("TaxID", scalar("SELECT \"ID\" FROM \"Tax\" WHERE \"TaxCode\" = 'G10'"));
        };
        QString first;
        try {
            line(firstPrice);
            l.post();
        } catch (const db::EngineError& e) {
            first = e.message();
            l.cancel();
        }
        // A first price that was refused is replaced by a line of 10. In all four rows the
        // document then holds one good line before the second one is tried.
        if (!first.isEmpty()) {
            // Beyond the range on its own: refused as typed, whatever comes after.
            QCOMPARE(first, message);
            line(QStringLiteral("10"));
            l.post();
        }
        QString refused;
        try {
            // The line starts out valid and then gets the one bad value. The refusal may come when
            // the value is set or at the post, so both are inside the try.
            line(QStringLiteral("10"));
            l.setValue(column, typed);
            l.post();
        } catch (const db::EngineError& e) {
            refused = e.message();
        }
        QCOMPARE(refused, message);
        // After a refusal the line may still be open for editing. Cancelling drops it, and the
        // count of one shows that nothing of it stays.
        if (l.isEditing())
            l.cancel(); // Escape in the grid
        QCOMPARE(l.recordCount(), 1);
        // Cleared first, so that finding it set afterwards is the work of this save.
        f_->module->DatabaseModified = false;
        QVERIFY2(w.SaveAction(), qPrintable(f_->prompt.errors.join(QLatin1Char('|'))));
        QVERIFY(f_->module->DatabaseModified); // the backup offer at close sees the save
        QCOMPARE(storedLines(id), 1);
        const double price = numberOf(
            scalar(QStringLiteral("SELECT \"Amount\" FROM \"DocDet\" WHERE \"MainID\" = ?"), {id}));
        const auto total = [&](const char* column) {
            return numberOf(scalar(
                QStringLiteral("SELECT \"%1\" FROM \"DocMain\" WHERE \"ID\" = ?").arg(column),
                {id}));
        };
        QCOMPARE(total("TotBefTax"), price);
        // Net amount plus 10 %: 10 gives 11, and 300,000,000,000 gives 330,000,000,000, still
        // within the limit. QCOMPARE compares doubles with a small relative tolerance, so the
        // rounding of the product by 1.1 does not matter.
        QCOMPARE(total("TotAftTax"), price * 1.1);
        // Every later read of the document works.
        w_.reset();
        // Loaded again from the database without a window, which shows that the stored amounts can
        // be read back and not just written.
        LoadStoredDocument(*d_, id);
        QCOMPARE(d_->tDocDet.recordCount(), 1);
        QCOMPARE(numberOf(d_->tDocMain.value("TotBefTax")), price);
    }

    // A quotation's line without an item, imported into the invoice open in the window, keeps
    // its price there and in the stored rows.
    void importedLineWithoutItemKeepsItsPrice()
    {
        const QString quote = addDocument(doctype::Quotation, {});
        // The line has a description, 2 x 10 = 20, and no InvtItemID, so there is no item whose
        // selling price could be taken over. The price on the line is the only one there is.
        session().execute(QStringLiteral("INSERT INTO \"DocDet\" (\"ID\", \"MainID\", "
                                         "\"DetailID\", \"Description\", \"Qty\", \"UnitPrice\", "
                                         "\"Amount\") VALUES ('QL1', ?, 1, 'Labour', 2, 10, 20)"),
                          {quote});
        TdgDocument& w = newDocument(doctype::Invoice);
        const QString id = d_->CurrentDocument.DocID;
        chooseRecipient(w, "C1");
        TDocument from;
        from.DocID = quote;
        from.DocTypeID = doctype::Quotation;
        from.DocNo = QStringLiteral("S%1").arg(serial_);
        f_->prompt.answer(ui::Answer::No); // the quotation stays as it is
        try {
            // False copies into the document that is open, where
            // copiedDocumentMovesFullQuantities() passes true to make a new one. The source's
            // number still matches serial_, as newDocument() does not use that counter.
            ops_->CopyFromDocument(false, doctype::Invoice, from);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QCOMPARE(d_->tDocDet.recordCount(), 1);
        QCOMPARE(numberOf(d_->tDocDet.value("UnitPrice")), 10.0);
        QCOMPARE(numberOf(d_->tDocDet.value("Amount")), 20.0);
        QVERIFY(w.SaveAction());
        QCOMPARE(
            numberOf(scalar(
                QStringLiteral("SELECT \"UnitPrice\" FROM \"DocDet\" WHERE \"MainID\" = ?"), {id})),
            10.0);
    }

    // A quotation's line without an item typed into its window (description, quantity, price,
    // the default taxes of a company with one or two), saved, then made into an invoice or
    // imported into an open one through the window: the line keeps its price, amount and taxes
    // in the window and in the stored rows.
    void typedQuotationLineKeepsItsPrice_data()
    {
        QTest::addColumn<int>("taxType");
        QTest::addColumn<bool>("createNew");
        // Four rows: one or two taxes, each with a new invoice and with an import into an open
        // one.
        for (const int tax : {1, 2}) {
            QTest::addRow("new invoice, %d tax", tax) << tax << true;
            QTest::addRow("imported into an invoice, %d tax", tax) << tax << false;
        }
    }
    void typedQuotationLineKeepsItsPrice()
    {
        QFETCH(int, taxType);
        QFETCH(bool, createNew);
        // New lines take these taxes by default, so the test does not type them. The second table
        // holds a single tax, hence no condition there.
        session().execute(QStringLiteral(
            "UPDATE \"Company\" SET \"DefaultSalesTaxID\" = (SELECT \"ID\" FROM \"Tax\" WHERE "
            "\"TaxCode\" = 'G10'), \"DefaultSalesTax2ID\" = (SELECT \"ID\" FROM \"Tax2\")"));
        const auto restore = qScopeGuard([this] {
            session().execute(QStringLiteral("UPDATE \"Company\" SET \"DefaultSalesTaxID\" = "
                                             "NULL, \"DefaultSalesTax2ID\" = NULL"));
            setTaxType(1);
        });
        // Comes after the UPDATE on purpose: it reads qCompany again, which brings in the default
        // taxes along with the tax type.
        setTaxType(taxType);

        d_->NewDocument(doctype::Quotation);
        TdgDocument& q = show(dpmFull, true, [](TdgDocument&) {});
        q.activateWindow();
        QApplication::setActiveWindow(&q);
        TDocument quote;
        // Noted while the quotation is open, because d_ moves on to the invoice later. The number
        // was given by NewDocument(), so it is read from the header and not built from serial_.
        quote.DocID = d_->CurrentDocument.DocID;
        quote.DocTypeID = doctype::Quotation;
        quote.DocNo = d_->tDocMain.value("DocNo").toString();
        const auto focused = [] { return QApplication::focusWidget(); };
        const auto type = [&](const QString& text) {
            for (const QChar c : text)
                QTest::keyClicks(focused(), QString(c));
        };
        const auto key = [&](Qt::Key k) { QTest::keyClick(focused(), k); };
        type(QStringLiteral("cu"));
        for (int i = 0; i < 40 && focused() != q.grdLines; ++i)
            key(Qt::Key_Tab);
        key(Qt::Key_Down);
        key(Qt::Key_Home);
        // The fields stand in the order of the grid's columns, as the loop only tabs to the right.
        for (const auto& [field, text] : {std::pair{"Description", "Labour"}, std::pair{"Qty", "2"},
                                          std::pair{"UnitPrice", "10.00"}}) {
            const int column = q.grdLines->datasetModel()->columnOf(QLatin1String(field));
            while (q.grdLines->currentIndex().column() < column)
                key(Qt::Key_Tab);
            type(QLatin1String(text));
            key(Qt::Key_Tab);
        }
        // Down posts the typed line and starts another, which Escape drops, so one line is saved.
        key(Qt::Key_Down);
        key(Qt::Key_Escape);
        QTest::keyClick(focused(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(!q.aSave->isEnabled(), qPrintable(f_->prompt.errors.join(QLatin1Char('|'))));
        QCOMPARE(storedLines(quote.DocID), 1);
        // The quotation's window has to go before the data module turns to the invoice, as both
        // use the same datasets.
        w_.reset();

        f_->prompt.answer(ui::Answer::No); // the quotation stays as it is
        // Both ways end with the invoice in d_ and its window in w_, so the checks below serve the
        // two.
        if (createNew) {
            ops_->CopyFromDocument(true, doctype::Invoice, quote);
            show(dpmFull, true, [](TdgDocument&) {});
        } else {
            d_->NewDocument(doctype::Invoice);
            TdgDocument& w = show(dpmFull, true, [](TdgDocument&) {});
            chooseRecipient(w, "C1");
            w.Tools->Services.Operations = ops_.get();
            // Takes the place of the dialog in which the user picks the source document, and hands
            // back the quotation saved above.
            w.Tools->Services.SelectSourceDocument = [&quote](int, const QString&,
                                                              TDocument& chosen) {
                chosen = quote;
                return 1;
            };
            w.Tools->ImportBody(); // saves the invoice first, then imports
        }
        QCOMPARE(f_->prompt.errors, QStringList());
        TdgDocument& w = *w_;
        const QString id = d_->CurrentDocument.DocID;
        QCOMPARE(d_->tDocDet.recordCount(), 1);
        ui::DatasetModel& model = *w.grdLines->datasetModel();
        // Reads the text the grid shows, through its model, so a price that is right in the
        // dataset but missing on screen would be noticed.
        QCOMPARE(
            model.data(model.index(0, model.columnOf(QStringLiteral("UnitPrice"))), Qt::DisplayRole)
                .toString(),
            QStringLiteral("$10.00"));
        QCOMPARE(numberOf(d_->tDocDet.value("Amount")), 20.0);
        QVERIFY2(w.SaveAction(), qPrintable(f_->prompt.errors.join(QLatin1Char('|'))));
        // The stored row is read in one query after the save, apart from the window's datasets.
        const db::Result stored = session().select(
            QStringLiteral("SELECT \"Description\", \"Qty\", \"UnitPrice\", \"Amount\", "
                           "\"TaxAmt\", \"Tax2Amt\" FROM \"DocDet\" WHERE \"MainID\" = ?"),
            {id});
        QCOMPARE(stored.size(), std::size_t(1));
        const auto number = [&](const char* column) {
            return numberOf(stored.value(0, QLatin1String(column)));
        };
        QCOMPARE(stored.value(0, QStringLiteral("Description")).toString(),
                 QStringLiteral("Labour"));
        QCOMPARE(number("Qty"), 2.0);
        QCOMPARE(number("UnitPrice"), 10.0);
        QCOMPARE(number("Amount"), 20.0);
        // 10 % of 20.00 is 2.00, and 8 % is 1.60. With one tax the second amount must be 0,
        // although the company has a default second tax set.
        QCOMPARE(number("TaxAmt"), 2.0);
        QCOMPARE(number("Tax2Amt"), taxType == 2 ? 1.6 : 0.0);
    }

    // A picture of a filled invoice, to look at as a user would; written only when asked for.
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("ZOLVO_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("ZOLVO_SCREENSHOT_DIR names no folder");
        setTaxType(2);
        d_->NewDocument(doctype::Invoice);
        TdgDocument& w = show(dpmFull, true, [](TdgDocument&) {});
        chooseRecipient(w, "C1");
        addLine("STK", 5);
        addLine("NSI", 1.5);
        addLine("STK2", 2);
        // The width goes into the file name, which gives docwindow-1280.png and
        // docwindow-1024.png.
        for (const QSize size : {QSize(1280, 800), QSize(1024, 768)}) {
            w.resize(size);
            // A resize takes full effect through events, so these are handled before the picture
            // is taken. The change of tab page below needs the same.
            QCoreApplication::processEvents();
            QVERIFY(w.grab().save(
                QDir(dir).filePath(QStringLiteral("docwindow-%1.png").arg(size.width()))));
        }
        w.PageControl1->setCurrentWidget(w.tshtMore);
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(QDir(dir).filePath(QStringLiteral("docwindow-more.png"))));
        setTaxType(1);
    }
};

// Makes the QApplication that widgets need and runs the private slots as tests, with each _data
// slot feeding the test it is named after. The include below is needed because a class with
// Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestDocWindow)

#include "tst_docwindow.moc"
