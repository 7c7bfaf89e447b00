// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Operations on whole documents on both engines: the delivery log, deleting with payments and
// stock (also when a step fails), documents made from other documents, the line clipboard, the
// stock rule, stored layouts and the look-ups that take typed values.
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include "company/UCurr.h"
#include "company/UDBUtilities.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/report/Error.h"
#include "platform/report/Layout.h"
#include "records/UDocOperations.h"
#include "records/UDocSave.h"
#include "records/UStock.h"
#include "records/UdmodDocData.h"
#include "tests/support/CompanyFixture.h"

using testsupport::CompanyFixture;

namespace {

using Lines = std::vector<std::pair<const char*, double>>; // item (nullptr: none), quantity

// Tests that inject a fault compare the caught message with this text, so an error raised
// elsewhere cannot pass for the planned one.
const QString kInjected = QStringLiteral("injected fault");

db::Currency moneyOf(const QVariant& v)
{
    if (v.metaType().id() == qMetaTypeId<db::Currency>())
        return v.value<db::Currency>();
    return db::Currency::fromDouble(v.toDouble());
}

} // namespace

// All tests share one company database, one data module and one operations object, built in
// initTestCase and kept until cleanupTestCase. Documents added by one test stay for the next, so
// checks go by the document's own ID or by counts taken just before the step under test. Tests
// about quantities start with setOnHand, and settings changed on the shared module are put back.
// Most checks read the tables through the session rather than the datasets, so they see what was
// really stored.
class TestDocOperations : public QObject {
    Q_OBJECT

    std::unique_ptr<CompanyFixture> f_;
    // Built on the module inside f_, so it is declared after f_ and released before it.
    std::unique_ptr<TdmodDocData> d_;
    // Built on *d_, so it has to go before d_ does.
    std::unique_ptr<TDocOperations> ops_;
    // Counts up over the whole run and is not reset between tests, which keeps the IDs and numbers
    // from addDocument unique in the shared database.
    int serial_ = 0;

    db::Session& session() { return f_->module->dbMainSession(); }

    QVariant scalar(const QString& sql, const db::Params& params = {})
    {
        return session().selectValue(sql, params);
    }
    // The table name is put into the SQL text because an identifier cannot be bound as a
    // parameter, so pass only fixed names here. The document ID is bound.
    int count(const char* table, const QString& mainID)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"MainID\" = ?")
                          .arg(QLatin1String(table)),
                      {mainID})
            .toInt();
    }
    int headers(const QString& id)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM \"DocMain\" WHERE \"ID\" = ?"), {id})
            .toInt();
    }
    // Quantity on hand of one item as stored. A test with a fetched variable of the same name has
    // to call it through this->.
    double onHand(const char* item)
    {
        return scalar(QStringLiteral("SELECT \"QtyOnHand\" FROM \"InvtList\" WHERE \"ID\" = ?"),
                      {QLatin1String(item)})
            .toDouble();
    }
    // There is no WHERE clause: every item gets the quantity, the non-stock one included. That
    // gives a test a known start whatever earlier tests moved, and lets it check that NSI stayed
    // at the same figure.
    void setOnHand(double stockQty)
    {
        session().execute(QStringLiteral("UPDATE \"InvtList\" SET \"QtyOnHand\" = ?"), {stockQty});
    }

    // A stored document with its lines and, when `received` is not 0, one receipt or payment.
    QString addDocument(int type, const Lines& lines, double received = 0, int status = 0,
                        const char* customer = "C1")
    {
        // "T" and the serial padded to 11 digits, so serial 7 gives T00000000007, 12 characters.
        const QString id = QStringLiteral("T%1").arg(++serial_, 11, 10, QLatin1Char('0'));
        // Written with plain SQL and not through the save code, so adding a document moves no
        // stock; the quantities on hand stay as setOnHand left them. Only quotations get a Status,
        // "Pending", which the conversion tests later look for.
        session().execute(
            QStringLiteral(
                "INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", \"DocDate\", "
                "\"CustomerID\", \"TotReceived\", \"DeliveryStatusID\", \"Status\") "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, type, QStringLiteral("D%1").arg(serial_), QDate::currentDate(),
             QLatin1String(customer), received, status,
             type == doctype::Quotation ? QVariant(QStringLiteral("Pending")) : QVariant()});
        int detail = 0;
        for (const auto& [item, qty] : lines) {
            ++detail;
            session().execute(
                QStringLiteral("INSERT INTO \"DocDet\" (\"ID\", \"MainID\", \"DetailID\", "
                               "\"SerialNo\", \"ProductID\", \"InvtItemID\", \"Qty\", "
                               "\"UnitPrice\", \"Amount\") VALUES (?, ?, ?, ?, ?, ?, ?, 10, ?)"),
                {QStringLiteral("L%1%2")
                     .arg(serial_, 8, 10, QLatin1Char('0'))
                     .arg(detail, 3, 10, QLatin1Char('0')),
                 id, detail, detail, item ? QVariant(QLatin1String(item)) : QVariant(),
                 item ? QVariant(QLatin1String(item)) : QVariant(), qty, qty * 10});
        }
        // Money on a purchase order is a row in Payment, on other types a row in Receipt. The
        // header's TotReceived was given the same figure above, so header and entry agree.
        if (received != 0) {
            const bool vendor = type == doctype::PurchaseOrder;
            session().execute(
                QStringLiteral("INSERT INTO \"%1\" (\"MainID\", \"ID\", \"Amount\") "
                               "VALUES (?, 'R1', ?)")
                    .arg(vendor ? QLatin1String("Payment") : QLatin1String("Receipt")),
                {id, received});
        }
        return id;
    }

    // The document list showing the documents of the type, on the given one.
    void showInList(int type, const QString& id)
    {
        // DeleteDocument takes no ID; the deletion tests choose their document by placing this
        // list on it.
        db::Query& q = d_->qDocMain;
        q.close();
        q.setParam(QStringLiteral("DocTypeID"), type);
        // One day on either side of today holds the documents dated today by addDocument, also
        // when midnight passes between adding and listing.
        q.setParam(QStringLiteral("StartDate"), QDate::currentDate().addDays(-1));
        q.setParam(QStringLiteral("EndDate"), QDate::currentDate().addDays(1));
        q.open();
        // A failed QVERIFY returns from this helper only. The calling test is marked as failed but
        // still runs on.
        QVERIFY(q.locate({QStringLiteral("ID")}, {id}));
    }

    // Fills only ID, type and number, which is how the copy tests name their source; the other
    // members keep their defaults. The number is read from the database because the copy is
    // expected to carry it as a reference.
    TDocument documentOf(const QString& id, int type)
    {
        TDocument doc;
        doc.DocID = id;
        doc.DocTypeID = static_cast<qint16>(type);
        doc.DocNo =
            scalar(QStringLiteral("SELECT \"DocNo\" FROM \"DocMain\" WHERE \"ID\" = ?"), {id})
                .toString();
        return doc;
    }

private slots:
    void initTestCase()
    {
        // Only the Postgres run depends on a server, so the other engine does not go through this
        // check.
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        f_ = std::make_unique<CompanyFixture>();
        QVERIFY(f_->isValid());
        f_->openAsOwner();
        f_->seedDocumentTypes();
        // STK is kept in stock, NSI is not; C1 sells on account 410, V1 buys on 510.
        session().execute(QStringLiteral(
            "INSERT INTO \"InvtList\" (\"ID\", \"ProductID\", \"Description\", \"QtyOnHand\", "
            "\"NonStockItem\") VALUES ('STK', 'STK', 'Stocked', 100, FALSE), "
            "('NSI', 'NSI', 'Labour', 100, TRUE), ('QUOTE', 'O''Brien-1', 'Quoted', 0, FALSE)"));
        // The recipients differ on purpose: C1 has a contact and an address, V1 an address without
        // a contact, C2 neither. C1 and V1 also have accounts of their own, 410 being the one
        // expected on an invoice made for C1.
        session().execute(QStringLiteral(
            "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", \"ContactName\", \"Email\", "
            "\"AccountID\") VALUES ('C1', 1, 'Cust', 'Ann Lee', 'ann@example.com', 410), "
            "('C2', 1, 'Other', NULL, NULL, NULL), "
            "('V1', 2, 'Vend', NULL, 'orders@example.com', 510)"));
        f_->module->qCompany.refresh();
        // The company was opened before this module existed, so DatabaseOpened is called by hand.
        // It comes before TDocOperations is created on the module.
        d_ = std::make_unique<TdmodDocData>(*f_->module, f_->prompt, f_->services);
        d_->DatabaseOpened();
        ops_ = std::make_unique<TDocOperations>(*d_, *f_->main, f_->prompt, f_->services);
    }

    // Releases in the reverse order of creation, since ops_ works on d_ and d_ on the module owned
    // by f_.
    void cleanupTestCase()
    {
        ops_.reset();
        d_.reset();
        f_.reset();
    }

    // Runs after each test function and each data row.
    void cleanup()
    {
        // The hooks set by tests capture local variables by reference. One left in place after a
        // test returned early would use variables that no longer exist.
        ops_->StepHook = nullptr;
        QCOMPARE(f_->prompt.replies.size(), std::size_t(0)); // every scripted answer was asked
        f_->prompt.replies.clear();
    }

    // --- delivery log ------------------------------------------------------------------------

    void deliveryStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("name");
        // Held as int because QTest requires a row's values to have exactly the type given to
        // addColumn.
        const int p = delivery::Printed;
        const int e = delivery::Emailed;
        // The expected codes combine: printed is 10, emailed 20, and a document that had both ends
        // at 30, whichever came first. A repeated delivery of the same kind leaves the code as it
        // is, and draft 0 and outbox 5 are simply replaced.
        QTest::newRow("draft printed") << 0 << p << 10 << "Printed";
        QTest::newRow("draft emailed") << 0 << e << 20 << "Emailed";
        QTest::newRow("outbox printed") << 5 << p << 10 << "Printed";
        QTest::newRow("outbox emailed") << 5 << e << 20 << "Emailed";
        QTest::newRow("printed printed") << 10 << p << 10 << "Printed";
        QTest::newRow("printed emailed") << 10 << e << 30 << "Printed & Emailed";
        QTest::newRow("emailed printed") << 20 << p << 30 << "Printed & Emailed";
        QTest::newRow("emailed emailed") << 20 << e << 20 << "Emailed";
        QTest::newRow("both printed") << 30 << p << 30 << "Printed & Emailed";
        QTest::newRow("both emailed") << 30 << e << 30 << "Printed & Emailed";
        // Kind 1 is neither printing nor emailing, so status and log must both stay as they were.
        QTest::newRow("other kind") << 10 << 1 << 10 << "Printed";
    }

    void deliveryStatus()
    {
        QFETCH(int, status);
        QFETCH(int, kind);
        QFETCH(int, expected);
        QFETCH(QString, name);
        d_->NewDocument(doctype::Invoice);
        const QString id = d_->CurrentDocument.DocID;
        // The text already in the log shows whether the new entry is appended or overwrites it.
        session().execute(QStringLiteral("UPDATE \"DocMain\" SET \"DeliveryStatusID\" = ?, "
                                         "\"DeliveryLog\" = 'earlier' WHERE \"ID\" = ?"),
                          {status, id});
        // The row was changed by SQL behind the table's back, so the table has to read it again.
        d_->tDocMain.refresh();
        // Another index and no range leave the table somewhere other than on the document. The
        // delivery must still be logged on the current document, not on whatever row the table
        // happens to show.
        d_->tDocMain.setIndexName(QStringLiteral("ByDocTypeDocDate")); // not on the document
        d_->tDocMain.cancelRange();

        ops_->LogDocumentDelivery(kind, QStringLiteral("a@example.com; b@example.com"));

        const db::Result row = session().select(
            QStringLiteral("SELECT \"DeliveryStatusID\", \"DeliveryLog\" FROM \"DocMain\" WHERE "
                           "\"ID\" = ?"),
            {id});
        // The status is checked as a code, and the name for that code along with it.
        QCOMPARE(row.value(0, QStringLiteral("DeliveryStatusID")).toInt(), expected);
        QCOMPARE(DeliveryStatusName(expected), name);
        const QStringList log =
            row.value(0, QStringLiteral("DeliveryLog")).toString().split(QStringLiteral("\r\n"));
        // For the other kind the log must hold the one earlier entry and nothing more.
        if (kind != delivery::Printed && kind != delivery::Emailed) {
            QCOMPARE(log, QStringList{QStringLiteral("earlier")});
            return;
        }
        QCOMPARE(log.size(), 2);
        QCOMPARE(log.first(), QStringLiteral("earlier"));
        // Only the start and end of the new entry are compared, since the time between them comes
        // from the clock. The full form is checked in deliveryLogLine with a fixed time.
        QVERIFY2(log.last().startsWith(kind == delivery::Printed ? "Printed : " : "Emailed : "),
                 qPrintable(log.last()));
        QVERIFY2(log.last().endsWith(kind == delivery::Printed
                                         ? " By Admin"
                                         : ", a@example.com; b@example.com By Admin"),
                 qPrintable(log.last()));
    }

    void deliveryStatusIndex_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("index");
        QTest::newRow("draft") << 0 << 0;
        QTest::newRow("outbox") << 5 << 1;
        QTest::newRow("printed") << 10 << 2;
        QTest::newRow("emailed") << 20 << 3;
        QTest::newRow("both") << 30 << 4;
        // A code outside the known ones, here 7, lands on the last index, the same as 30.
        QTest::newRow("unknown") << 7 << 4;
    }

    void deliveryStatusIndex()
    {
        QFETCH(int, status);
        QFETCH(int, index);
        QCOMPARE(TDocOperations::DeliveryStatusIndex(status), index);
    }

    // Checks the whole log entry with a fixed time. The date follows the default locale, so that
    // is set to German, where 4 March 2026 is written 04.03.26.
    void deliveryLogLine()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // A failed QCOMPARE leaves the function at once; the guard still puts the default locale
        // back, so the later tests do not run in German.
        const auto back = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
        const QDateTime when(QDate(2026, 3, 4), QTime(13, 2, 3));
        QCOMPARE(TDocOperations::DeliveryLogLine(delivery::Printed, when, {}, "Ann"),
                 QStringLiteral("Printed : 04.03.26 13:02:03 By Ann"));
        // With an address the entry has a comma and the address between time and user; the printed
        // entry above has neither.
        QCOMPARE(TDocOperations::DeliveryLogLine(delivery::Emailed, when, "x@example.com", "Ann"),
                 QStringLiteral("Emailed : 04.03.26 13:02:03, x@example.com By Ann"));
    }

    // --- deleting ------------------------------------------------------------------------------

    void deleteQuestion_data()
    {
        // Which of three questions is asked depends on the money received and the delivery status.
        // The %1 in each text is filled with the document number in the test.
        QTest::addColumn<double>("received");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("question");
        const QString paid = QStringLiteral("#%1 has payment entries. Are you sure you want to "
                                            "delete this document and all corresponding payment "
                                            "entries ?");
        const QString plain = QStringLiteral("Are you sure you want to delete #%1 ?");
        const QString mailed =
            QStringLiteral("#%1 has already been emailed. Are you sure you want to delete it ?");
        // This document meets both conditions, and the question about payments wins over the one
        // about the email.
        QTest::newRow("paid and emailed") << 5.0 << 20 << paid;
        QTest::newRow("draft") << 0.0 << 0 << plain;
        QTest::newRow("outbox") << 0.0 << 5 << plain;
        QTest::newRow("printed") << 0.0 << 10 << plain;
        QTest::newRow("emailed") << 0.0 << 20 << mailed;
        // Status 30 includes an emailing, so it asks the same as 20. Printed alone, 10, gets the
        // plain question.
        QTest::newRow("printed and emailed") << 0.0 << 30 << mailed;
    }

    // Answers No each time, so the row checks the wording and also that a refused deletion returns
    // false and keeps header and line.
    void deleteQuestion()
    {
        QFETCH(double, received);
        QFETCH(int, status);
        QFETCH(QString, question);
        const QString id = addDocument(doctype::Invoice, {{"STK", 1}}, received, status);
        showInList(doctype::Invoice, id);
        f_->prompt.answer(ui::Answer::No);
        QCOMPARE(ops_->DeleteDocument(), false);
        QCOMPARE(f_->prompt.asked.last(), question.arg(d_->qDocMain.value("DocNo").toString()));
        QCOMPARE(headers(id), 1);
        QCOMPARE(count("DocDet", id), 1);
    }

    void deleteReversesStock_data()
    {
        // The change column is what the deletion adds to the quantity on hand, the opposite of
        // what the document did. An invoice of 2.5 took 2.5 out, so deleting it gives +2.5; a
        // credit note of 5 brought 5 in, so deleting it gives -5.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("item"); // empty: a line without an item
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("change");
        QTest::newRow("invoice") << 1 << "STK" << 2.5 << 2.5;
        QTest::newRow("credit note") << 2 << "STK" << 5.0 << -5.0;
        QTest::newRow("debit note") << 3 << "STK" << 1.25 << 1.25;
        QTest::newRow("stock receipt") << 50 << "STK" << 4.0 << -4.0;
        // Quotations, delivery orders and purchase orders move no stock, so there is nothing to
        // give back.
        QTest::newRow("quotation") << 5 << "STK" << 3.0 << 0.0;
        QTest::newRow("delivery order") << 4 << "STK" << 3.0 << 0.0;
        QTest::newRow("purchase order") << 8 << "STK" << 3.0 << 0.0;
        QTest::newRow("non-stock item") << 1 << "NSI" << 3.0 << 0.0;
        QTest::newRow("no item") << 1 << "" << 3.0 << 0.0;
        // GONE has no row in InvtList. The line must not stop the deletion.
        QTest::newRow("item deleted since") << 1 << "GONE" << 3.0 << 0.0;
        // Quantities count at six decimals: 0.0000004 rounds to 0 and so is no move at all, not
        // even for the InventoryChanged flag.
        QTest::newRow("six decimals") << 1 << "STK" << 0.0000004 << 0.0;
        // Exactly half a unit of the sixth decimal rounds up to 0.000001. The credit note
        // direction subtracts it, so 100 becomes 99.999999.
        QTest::newRow("half at six decimals") << 2 << "STK" << 0.0000005 << -0.000001;
    }

    void deleteReversesStock()
    {
        QFETCH(int, type);
        QFETCH(QString, item);
        QFETCH(double, qty);
        QFETCH(double, change);
        setOnHand(100);
        // The bytes have to live in a named variable, because addDocument gets a bare pointer into
        // them.
        const QByteArray itemName = item.toLatin1();
        // An invoice gets a row in Receipt and a purchase order one in Payment, so the check that
        // no entries remain covers both tables.
        const bool paid = type == 1 || type == 8;
        const QString id = addDocument(
            type, {{item.isEmpty() ? nullptr : itemName.constData(), qty}}, paid ? 7 : 0);
        showInList(type, id);
        f_->prompt.answer(ui::Answer::Yes);
        QVERIFY(ops_->DeleteDocument());
        QCOMPARE(headers(id), 0);
        QCOMPARE(count("DocDet", id), 0);
        QCOMPARE(count("Receipt", id) + count("Payment", id), 0);
        // The expected sum is rounded the same way as the stored quantity; without that the tiny
        // quantities could differ in the last bits of the double.
        QCOMPARE(onHand("STK"), RoundToDecimals(6, 100 + change));
        QCOMPARE(onHand("NSI"), 100.0);
        // The flag must tell whether this deletion really moved stock, so it has to be false again
        // after a row that moved none.
        QCOMPARE(ops_->InventoryChanged, change != 0.0);
        // The deleted document must also be gone from the open list, not only from the table.
        QVERIFY(!d_->qDocMain.locate({QStringLiteral("ID")}, {id}));
    }

    void deleteFailureChangesNothing_data()
    {
        // The names are those the deletion reports to StepHook as it goes: payments, stock, lines,
        // header. Failing at the last one shows that even a nearly finished deletion is undone.
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<int>("type");
        QTest::newRow("after payments") << "payments" << 1;
        QTest::newRow("after stock") << "stock" << 1;
        QTest::newRow("after lines") << "lines" << 1;
        QTest::newRow("after header") << "header" << 1;
        // A purchase order has its entry in Payment and moves no stock, so this row checks the
        // other entry table.
        QTest::newRow("purchase order after header") << "header" << 8;
        QTest::newRow("stock receipt after stock") << "stock" << 50;
    }

    // Stops the deletion at one step and checks that header, lines, entries and stock are all as
    // before. It then deletes the same document again without the fault.
    void deleteFailureChangesNothing()
    {
        QFETCH(QString, failAt);
        QFETCH(int, type);
        setOnHand(100);
        // Two lines of STK make 5 together, and the non-stock line must not count. The 9 received
        // adds one receipt or payment.
        const QString id = addDocument(type, {{"STK", 2}, {"STK", 3}, {"NSI", 1}}, 9);
        const int entries = count("Receipt", id) + count("Payment", id);
        showInList(type, id);
        f_->prompt.answer(ui::Answer::Yes);
        QStringList steps;
        // Records each reported step before it may throw, so the list ends with the step that
        // failed.
        ops_->StepHook = [&](const QString& step) {
            steps << step;
            if (step == failAt)
                throw db::EngineError(db::err::General, kInjected);
        };
        try {
            ops_->DeleteDocument();
            QFAIL("the fault did not stop the deletion");
        } catch (const db::EngineError& e) {
            QCOMPARE(e.message(), kInjected);
        }
        // No step may follow the failed one.
        QCOMPARE(steps.last(), failAt);
        QCOMPARE(headers(id), 1);
        QCOMPARE(count("DocDet", id), 3);
        QCOMPARE(count("Receipt", id) + count("Payment", id), entries);
        QCOMPARE(onHand("STK"), 100.0);
        // The transaction must be closed as well; one left open would take in the work of the
        // tests that follow.
        QVERIFY(!session().inTransaction());
        // The list still shows the document, and deleting it again works.
        QVERIFY(d_->qDocMain.locate({QStringLiteral("ID")}, {id}));
        ops_->StepHook = nullptr;
        f_->prompt.answer(ui::Answer::Yes);
        QVERIFY(ops_->DeleteDocument());
        QCOMPARE(headers(id), 0);
        // The second attempt moves the stock once: 100 + 2 + 3 = 105 for the invoice and 100 - 5 =
        // 95 for the stock receipt. The purchase order leaves 100.
        QCOMPARE(onHand("STK"), type == 1 ? 105.0 : type == 50 ? 95.0 : 100.0);
    }

    // --- the stock rule ------------------------------------------------------------------------

    void stockMoves_data()
    {
        // Before and after are the quantities of one item on the document, starting with 100 on
        // hand. Only the difference moves stock: an invoice line going from 5 to 3 gives 2 back,
        // so 102, and a stock receipt going from 4 to 1 takes 3 away, so 97.
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("after");
        QTest::addColumn<double>("onHand");
        QTest::newRow("invoice saved once") << 1 << 0.0 << 5.0 << 95.0;
        QTest::newRow("invoice line lowered") << 1 << 5.0 << 3.0 << 102.0;
        QTest::newRow("credit note saved") << 2 << 0.0 << 5.0 << 105.0;
        QTest::newRow("stock receipt lowered") << 50 << 4.0 << 1.0 << 97.0;
        QTest::newRow("debit note unchanged") << 3 << 2.0 << 2.0 << 100.0;
        QTest::newRow("quotation") << 5 << 0.0 << 5.0 << 100.0;
        // A custom document type, here 100, moves no stock.
        QTest::newRow("custom type") << 100 << 0.0 << 5.0 << 100.0;
    }

    void stockMoves()
    {
        QFETCH(int, type);
        QFETCH(double, before);
        QFETCH(double, after);
        QFETCH(double, onHand);
        setOnHand(100);
        // Two lines of one item count together; other items and empty lines are left alone.
        const stock::TStockLines was{{"STK", before / 2}, {"STK", before / 2}, {"", 4}};
        // NSI appears only in the new lines and the nameless item changes from 4 to 1, so both
        // would show a move if they were not left out.
        const stock::TStockLines now{{"STK", after}, {"NSI", 8}, {"", 1}};
        // The returned list must hold one entry when STK changed and none when it did not, however
        // many lines were passed in.
        const auto moves = stock::ApplyStockMoves(session(), type, was, now);
        // The fetched variable onHand hides the method of that name, hence this->.
        QCOMPARE(this->onHand("STK"), onHand);
        QCOMPARE(this->onHand("NSI"), 100.0);
        QCOMPARE(moves.size(), onHand == 100.0 ? std::size_t(0) : std::size_t(1));
    }

    // --- saving a document with its stock ---------------------------------------------------

    void saveMovesStock_data()
    {
        // The first save is always for quantity 5, the second for the quantity in this column. An
        // invoice goes 100 - 5 = 95, then back up by 2 to 97. Taking the full 3 off again would
        // give 92.
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("second"); // the line's quantity at the second save
        QTest::addColumn<double>("afterFirst");
        QTest::addColumn<double>("afterSecond");
        QTest::newRow("invoice 5, then 3") << 1 << 3.0 << 95.0 << 97.0;
        QTest::newRow("credit note 5, then 3") << 2 << 3.0 << 105.0 << 103.0;
        QTest::newRow("stock receipt 5, then 8") << 50 << 8.0 << 105.0 << 108.0;
        QTest::newRow("debit note saved twice unchanged") << 3 << 5.0 << 95.0 << 95.0;
        QTest::newRow("quotation") << 5 << 3.0 << 100.0 << 100.0;
        QTest::newRow("delivery order") << 4 << 3.0 << 100.0 << 100.0;
    }

    // Enters lines in a new document, saves, changes the quantity and saves again with the same
    // TDocSave, so the second save has to measure from what the first one stored.
    void saveMovesStock()
    {
        QFETCH(int, type);
        QFETCH(double, second);
        QFETCH(double, afterFirst);
        QFETCH(double, afterSecond);
        setOnHand(100);
        d_->NewDocument(type);
        // NewDocument is followed by setting the flag by hand, with the answer of the stock rule
        // for the type.
        d_->MovesStock = stock::MovesStock(type);
        TDocSave save(*d_);
        // Taken while the document has no lines, so the first save counts the full quantities as
        // new.
        save.SnapshotQtyBeforeEdit();
        db::Table& l = d_->tDocDet;
        l.append();
        l.setValue("InvtItemID", "STK");
        l.setValue("Qty", 5);
        // This line is never posted by the test; SaveDocument has to do it.
        l.append(); // a second line of a non-stock item, still being edited at save time
        l.setValue("InvtItemID", "NSI");
        l.setValue("Qty", 2);
        save.SaveDocument(false);
        QCOMPARE(onHand("STK"), afterFirst);
        QCOMPARE(save.InventoryChanged, afterFirst != 100.0);
        l.first();
        l.edit();
        l.setValue("Qty", second);
        save.SaveDocument(false);
        QCOMPARE(onHand("STK"), afterSecond);
        QCOMPARE(onHand("NSI"), 100.0);
        // The module is shared, so the flag is switched off for the tests that follow.
        d_->MovesStock = false;
    }

    // A save that fails just before its commit must leave stock and lines as they were. Saving the
    // same line again afterwards must take the quantity off once.
    void failedSaveMovesStockOnce()
    {
        setOnHand(100);
        d_->NewDocument(doctype::Invoice);
        d_->MovesStock = true;
        TDocSave save(*d_);
        save.SnapshotQtyBeforeEdit();
        db::Table& l = d_->tDocDet;
        l.append();
        l.setValue("InvtItemID", "STK");
        l.setValue("Qty", 4);
        // Throws at the last moment before the commit, when the save has its work done but nothing
        // is final yet.
        save.BeforeCommit = [] { throw db::EngineError(db::err::General, kInjected); };
        QVERIFY_THROWS_EXCEPTION(db::EngineError, save.SaveDocument(false));
        QCOMPARE(onHand("STK"), 100.0);
        QVERIFY(!session().inTransaction());
        QCOMPARE(l.recordCount(), 0); // the line that was posted by the save is not stored
        save.BeforeCommit = nullptr;
        // The line was lost with the failed save, so it is entered afresh.
        l.append();
        l.setValue("InvtItemID", "STK");
        l.setValue("Qty", 4);
        save.SaveDocument(false);
        // 100 - 4 = 96. A result of 92 would mean that the failed attempt had left its move
        // behind.
        QCOMPARE(onHand("STK"), 96.0);
        d_->MovesStock = false;
    }

    void copiedDocumentMovesStockOnce()
    {
        setOnHand(100);
        // 2 + 1.5 = 3.5 of STK on a quotation, which itself moves nothing. The invoice made from
        // it has to take the whole 3.5.
        const QString source = addDocument(doctype::Quotation, {{"STK", 2}, {"STK", 1.5}});
        f_->prompt.answer(ui::Answer::No);
        ops_->CopyFromDocument(true, doctype::Invoice, documentOf(source, 5));
        d_->MovesStock = true;
        TDocSave save(*d_);
        save.SnapshotQtyBeforeEdit();
        QCOMPARE(save.Baseline().size(), std::size_t(0)); // the copied lines moved nothing yet
        save.SaveDocument(false);
        QCOMPARE(onHand("STK"), 96.5);
        // Saving again without a change must not move the 3.5 a second time, so the stock stays at
        // 96.5.
        save.SaveDocument(false);
        QCOMPARE(onHand("STK"), 96.5);
        d_->MovesStock = false;
    }

    // --- documents from documents --------------------------------------------------------------

    void quotationToInvoice_data()
    {
        QTest::addColumn<bool>("markConverted");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    // Makes an invoice from a quotation and checks the copied header, the lines, the state left
    // behind and the quotation's status for both answers.
    void quotationToInvoice()
    {
        QFETCH(bool, markConverted);
        // The second line has no item and must be copied too. At the fixed price of 10 the lines
        // add up to 30.
        const QString quote = addDocument(doctype::Quotation, {{"STK", 2}, {nullptr, 1}});
        session().execute(QStringLiteral("UPDATE \"DocMain\" SET \"Description\" = 'Roof', "
                                         "\"HeaderText\" = 'Dear Ann', \"CustRef\" = 'PO-77', "
                                         "\"TotAftTax\" = 30 WHERE \"ID\" = ?"),
                          {quote});
        const int before = scalar("SELECT count(*) FROM \"DocMain\"").toInt();
        f_->prompt.answer(markConverted ? ui::Answer::Yes : ui::Answer::No);
        ops_->CopyFromDocument(true, doctype::Invoice, documentOf(quote, doctype::Quotation));

        QCOMPARE(f_->prompt.asked.last(),
                 QStringLiteral("Do you wish to mark the source quotation as \"Converted\" ?"));
        QCOMPARE(scalar("SELECT count(*) FROM \"DocMain\"").toInt(), before + 1);
        const QString invoice = d_->CurrentDocument.DocID;
        QVERIFY(invoice != quote);
        const db::Result h = session().select(
            QStringLiteral("SELECT * FROM \"DocMain\" WHERE \"ID\" = ?"), {invoice});
        QCOMPARE(h.value(0, "DocTypeID").toInt(), 1);
        QCOMPARE(h.value(0, "CustomerID").toString().trimmed(), QStringLiteral("C1"));
        QCOMPARE(h.value(0, "Description").toString().trimmed(), QStringLiteral("Roof"));
        QCOMPARE(h.value(0, "HeaderText").toString(), QStringLiteral("Dear Ann"));
        QCOMPARE(h.value(0, "CustRef").toString().trimmed(), QStringLiteral("PO-77"));
        // No own reference on the quotation: its number takes the place.
        QCOMPARE(h.value(0, "OwnRef").toString().trimmed(), documentOf(quote, 5).DocNo.trimmed());
        // The test set no account on the quotation; 410 is the account of customer C1.
        QCOMPARE(h.value(0, "AccountID").toInt(), 410);
        QCOMPARE(moneyOf(h.value(0, "TotAftTax")),
                 db::Currency::fromDouble(30)); // the lines' total, recomputed
        QCOMPARE(d_->CurrentDocument.RecipientID, QStringLiteral("C1"));
        QCOMPARE(count("DocDet", invoice), 2);
        QCOMPARE(scalar(QStringLiteral("SELECT \"Qty\" FROM \"DocDet\" WHERE \"MainID\" = ? AND "
                                       "\"DetailID\" = 1"),
                        {invoice})
                     .toDouble(),
                 2.0);
        // The copy leaves this flag on for what comes next, while recalculation, checked below,
        // must be active again.
        QVERIFY(d_->CopyingToNewDocument);
        QVERIFY(d_->RecalcEnabled);
        // The last call on the wait message must have hidden it.
        QCOMPARE(f_->services.pleaseWait.last(), QStringLiteral("(hidden)"));
        QCOMPARE(
            scalar(QStringLiteral("SELECT \"Status\" FROM \"DocMain\" WHERE \"ID\" = ?"), {quote})
                .toString()
                .trimmed(),
            markConverted ? QStringLiteral("Converted") : QStringLiteral("Pending"));
    }

    void copiedReferences_data()
    {
        QTest::addColumn<bool>("copyOwn");
        QTest::addColumn<bool>("copyCust");
        QTest::addColumn<QString>("sourceOwnRef");
        QTest::addColumn<QString>("ownRef"); // "#": the source's number
        QTest::addColumn<QString>("custRef");
        QTest::newRow("both, own reference") << true << true << "JOB-4"
                                             << "JOB-4"
                                             << "PO-77";
        QTest::newRow("both, no own reference") << true << true << ""
                                                << "#"
                                                << "PO-77";
        // With both settings off neither reference is filled, and the source's number is not put
        // in as a replacement either.
        QTest::newRow("neither") << false << false << "JOB-4"
                                 << ""
                                 << "";
    }

    void copiedReferences()
    {
        QFETCH(bool, copyOwn);
        QFETCH(bool, copyCust);
        QFETCH(QString, sourceOwnRef);
        QFETCH(QString, ownRef);
        QFETCH(QString, custRef);
        const QString quote = addDocument(doctype::Quotation, {});
        session().execute(QStringLiteral("UPDATE \"DocMain\" SET \"CustRef\" = 'PO-77', "
                                         "\"OwnRef\" = ? WHERE \"ID\" = ?"),
                          {sourceOwnRef.isEmpty() ? QVariant() : sourceOwnRef, quote});
        // These settings sit on the shared module, so the guard below turns both on again even if
        // a check fails first.
        d_->CopyOwnRefNo = copyOwn;
        d_->CopyCustRefNo = copyCust;
        const auto back = qScopeGuard([this] { d_->CopyOwnRefNo = d_->CopyCustRefNo = true; });
        // Turning a quotation into a delivery order asks nothing about marking it as converted, so
        // no answer is scripted.
        ops_->CopyFromDocument(true, doctype::DeliveryOrder, documentOf(quote, 5));
        const db::Result h =
            session().select(QStringLiteral("SELECT \"OwnRef\", \"CustRef\" FROM \"DocMain\" "
                                            "WHERE \"ID\" = ?"),
                             {d_->CurrentDocument.DocID});
        QCOMPARE(h.value(0, "OwnRef").toString().trimmed(),
                 ownRef == "#" ? documentOf(quote, 5).DocNo.trimmed() : ownRef);
        QCOMPARE(h.value(0, "CustRef").toString().trimmed(), custRef);
    }

    // A purchase order made from a quotation takes over the lines but not the customer, who is no
    // vendor, and the quotation stays "Pending".
    void quotationToPurchaseOrder()
    {
        const QString quote = addDocument(doctype::Quotation, {{"STK", 2}, {"NSI", 1}});
        // No question is scripted: asking one fails the test.
        ops_->CopyFromDocument(true, doctype::PurchaseOrder, documentOf(quote, 5));
        const QString order = d_->CurrentDocument.DocID;
        QCOMPARE(d_->CurrentDocument.DocTypeID, doctype::PurchaseOrder);
        // The recipient must be null, not an empty text.
        QCOMPARE(scalar(QStringLiteral("SELECT \"CustomerID\" FROM \"DocMain\" WHERE \"ID\" = ?"),
                        {order}),
                 QVariant());
        QCOMPARE(count("DocDet", order), 2);
        QCOMPARE(
            scalar(QStringLiteral("SELECT \"Status\" FROM \"DocMain\" WHERE \"ID\" = ?"), {quote})
                .toString()
                .trimmed(),
            QStringLiteral("Pending"));
    }

    void importedLineTaxes_data()
    {
        // The source line carries tax G5 at 5 percent, while the company's default is G7 at 7
        // percent. On a net amount of 100 the tax is 5 when it is kept and 7 when it is replaced.
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("taxCode");
        QTest::addColumn<QString>("taxAmt");
        // The same customer keeps the source's tax; another gets the company's default tax.
        QTest::newRow("same customer") << "C1"
                                       << "G5"
                                       << "5";
        QTest::newRow("other customer") << "C2"
                                        << "G7"
                                        << "7";
    }

    void importedLineTaxes()
    {
        QFETCH(QString, customer);
        QFETCH(QString, taxCode);
        QFETCH(QString, taxAmt);
        session().execute("DELETE FROM \"Tax\"");
        session().execute("INSERT INTO \"Tax\" (\"TaxType\", \"TaxCode\", \"TaxRate\") "
                          "VALUES ('S', 'G7', 7), ('S', 'G5', 5)");
        // The IDs are given by the database, so they are looked up before the company and the line
        // can refer to them.
        const QVariant g7 = scalar("SELECT \"ID\" FROM \"Tax\" WHERE \"TaxCode\" = 'G7'");
        const QVariant g5 = scalar("SELECT \"ID\" FROM \"Tax\" WHERE \"TaxCode\" = 'G5'");
        session().execute("UPDATE \"Company\" SET \"TaxTypeID\" = 1, \"TaxInclusive\" = FALSE, "
                          "\"DefaultSalesTaxID\" = ?",
                          {g7});
        // The tax type is held in the company row and again in CurrentCompany, so both have to be
        // brought into line with the update.
        f_->module->qCompany.refresh();
        f_->module->CurrentCompany.TaxTypeID = 1;
        // Turns tax off in the table, the query and CurrentCompany once the test ends, also when
        // it ends on a failed check; the other tests expect untaxed totals.
        const auto untaxed = qScopeGuard([this] {
            session().execute("UPDATE \"Company\" SET \"TaxTypeID\" = 0");
            f_->module->qCompany.refresh();
            f_->module->CurrentCompany.TaxTypeID = 0;
        });
        // Closed so that the tax rows inserted above are read when the query is next opened.
        d_->qTax1.close();
        const QString source = addDocument(doctype::Invoice, {{nullptr, 1}});
        session().execute("UPDATE \"DocDet\" SET \"UnitPrice\" = 100, \"Amount\" = 100, "
                          "\"TaxID\" = ?, \"TaxCode\" = 'G5', \"TaxRate\" = 5, \"TaxAmt\" = 5 "
                          "WHERE \"MainID\" = ?",
                          {g5, source});

        // The customer has to be on the target before the import, because it decides between the
        // source's tax and the default one.
        d_->NewDocument(doctype::Invoice);
        d_->tDocMain.edit();
        d_->tDocMain.setValue("CustomerID", customer);
        d_->tDocMain.post();
        ops_->CopyFromDocument(false, doctype::Invoice, documentOf(source, 1));

        const db::Result line =
            session().select("SELECT \"TaxCode\", \"TaxAmt\" FROM \"DocDet\" WHERE \"MainID\" = ?",
                             {d_->CurrentDocument.DocID});
        QCOMPARE(line.size(), std::size_t(1));
        QCOMPARE(line.value(0, "TaxCode").toString().trimmed(), taxCode);
        QCOMPARE(moneyOf(line.value(0, "TaxAmt")), db::Currency::fromString(taxAmt));
        // The header's tax total must follow the imported line, not only the line itself.
        QCOMPARE(moneyOf(d_->tDocMain.value("TotTax")), db::Currency::fromString(taxAmt));
    }

    void copyFailureLeavesNothing_data()
    {
        // With createNew a header and lines are written; without it lines go into the open
        // document. Each way must be undone completely, wherever it stops.
        QTest::addColumn<bool>("createNew");
        QTest::addColumn<QString>("failAt");
        QTest::newRow("new, after header") << true << "header";
        QTest::newRow("new, after a line") << true << "line";
        QTest::newRow("new, before commit") << true << "saved";
        QTest::newRow("import, after a line") << false << "line";
    }

    void copyFailureLeavesNothing()
    {
        QFETCH(bool, createNew);
        QFETCH(QString, failAt);
        const QString source = addDocument(doctype::Invoice, {{"STK", 2}, {"NSI", 1}});
        // An open document of another type is set up first, so it shows if the failed copy leaves
        // the module on a different one.
        d_->NewDocument(doctype::DeliveryOrder);
        const TDocument open = d_->CurrentDocument;
        const int headersBefore = scalar("SELECT count(*) FROM \"DocMain\"").toInt();
        const int linesBefore = scalar("SELECT count(*) FROM \"DocDet\"").toInt();
        ops_->StepHook = [&](const QString& step) {
            if (step == failAt)
                throw db::EngineError(db::err::General, kInjected);
        };
        QVERIFY_THROWS_EXCEPTION(
            db::EngineError,
            ops_->CopyFromDocument(createNew, doctype::Invoice, documentOf(source, 1)));
        // Counting whole tables finds leftovers under any ID, which the test could not know in
        // advance.
        QCOMPARE(scalar("SELECT count(*) FROM \"DocMain\"").toInt(), headersBefore);
        QCOMPARE(scalar("SELECT count(*) FROM \"DocDet\"").toInt(), linesBefore);
        QCOMPARE(d_->CurrentDocument.DocID, open.DocID);
        // The open document had no lines, so imported ones must not linger in the dataset after
        // being undone in the database.
        QCOMPARE(d_->tDocDet.recordCount(), 0);
        // Left off, later edits to lines would no longer update the totals.
        QVERIFY(d_->RecalcEnabled);
        QVERIFY(!session().inTransaction());
        QCOMPARE(f_->services.pleaseWait.last(), QStringLiteral("(hidden)"));
    }

    // Importing into the document the lines come from is refused with a message.
    void importFromItself()
    {
        d_->NewDocument(doctype::Invoice);
        const TDocument open = d_->CurrentDocument;
        try {
            ops_->CopyFromDocument(false, doctype::Invoice, open);
            QFAIL("a document imported its own lines");
        } catch (const db::EngineError& e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot import contents from the same document"));
        }
    }

    // --- line clipboard
    // ----------------------------------------------------------------------------

    void pasteKeepsTargetSerialNo_data()
    {
        // A target line that has a number keeps it, here 7. An unnumbered one takes the number of
        // the copied line, here 3.
        QTest::addColumn<QVariant>("targetSerial");
        QTest::addColumn<int>("expected");
        QTest::newRow("numbered target") << QVariant(7) << 7;
        QTest::newRow("unnumbered target") << QVariant() << 3;
    }

    // Copies the first line over the second, then cuts the first, checking what each action
    // touches and what it leaves alone.
    void pasteKeepsTargetSerialNo()
    {
        QFETCH(QVariant, targetSerial);
        QFETCH(int, expected);
        d_->NewDocument(doctype::Invoice);
        db::Table& l = d_->tDocDet;
        l.append();
        l.setValue("SerialNo", 3);
        l.setValue("ProductID", "STK");
        l.setValue("InvtItemID", "STK");
        l.setValue("Qty", 2);
        l.setValue("UnitPrice", 15);
        l.setValue("Weight", 1.5);
        l.post();
        l.append();
        l.setValue("SerialNo", targetSerial);
        // The source line has no description, so a paste must empty this one instead of keeping
        // it.
        l.setValue("Description", "to be replaced");
        l.setValue("Weight", 9);
        l.post();

        l.first();
        ops_->CopyLine();
        QCOMPARE(ops_->LineClipboard.SerialNo, QVariant(3));
        QVERIFY(!ops_->LineClipboard.Discount.isValid()); // empty stays empty
        l.last();
        ops_->PasteLine();
        // PasteLine leaves the line in edit mode; posting is up to the caller. ClearLine further
        // down is followed by a post in the same way.
        QVERIFY(l.isEditing());
        l.post();
        QCOMPARE(l.value("SerialNo").toInt(), expected);
        QCOMPARE(l.value("ProductID").toString().trimmed(), QStringLiteral("STK"));
        QCOMPARE(l.value("Description"), QVariant());
        // Quantity 2 at a price of 15 gives 30.
        QCOMPARE(l.value("Amount").value<db::Currency>(), db::Currency::fromDouble(30));
        QCOMPARE(l.value("Weight").toDouble(), 9.0); // not part of a paste

        // Cut: the copied line is emptied but for its measures.
        l.first();
        ops_->CopyLine();
        // Clearing the line must not touch the clipboard, or the cut line could not be pasted
        // afterwards.
        ops_->ClearLine();
        l.post();
        QCOMPARE(l.value("ProductID"), QVariant());
        QCOMPARE(l.value("Amount"), QVariant());
        QCOMPARE(l.value("SerialNo"), QVariant());
        QCOMPARE(l.value("Weight").toDouble(), 1.5);
        QCOMPARE(ops_->LineClipboard.ProductID.trimmed(), QStringLiteral("STK"));
    }

    // Runs the close hooks by hand, so the database stays open for the tests that follow. A line
    // copied in one company must not be there to paste in the next.
    void clipboardEmptiedOnClose()
    {
        ops_->LineClipboard.ProductID = QStringLiteral("X");
        for (const auto& hook : f_->module->OnCloseDatabase)
            hook();
        QCOMPARE(ops_->LineClipboard.ProductID, QString());
    }

    // --- look-ups
    // ----------------------------------------------------------------------------------

    void formatAddress_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << "Ann Lee"
                              << "ann@example.com"
                              << "\"Ann Lee\" <ann@example.com>";
        QTest::newRow("no name") << ""
                                 << "ann@example.com"
                                 << "<ann@example.com>";
        // A name without an address gives an empty text, not a name alone, so nothing unusable
        // ends up as a recipient.
        QTest::newRow("no address") << "Ann Lee"
                                    << ""
                                    << "";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "";
    }

    void formatAddress()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QCOMPARE(TDocOperations::FormatAddress(name, address), expected);
    }

    // The vendor flag and the ID together choose the recipient. C1 exists but is a customer, so
    // asking for it as a vendor gives an empty text.
    void recipientEmailAddress()
    {
        d_->CurrentDocument.RecipientIsVendor = false;
        d_->CurrentDocument.RecipientID = QStringLiteral("C1");
        QCOMPARE(ops_->GetRecipientEmailAddress(), QStringLiteral("\"Ann Lee\" <ann@example.com>"));
        d_->CurrentDocument.RecipientIsVendor = true;
        d_->CurrentDocument.RecipientID = QStringLiteral("V1");
        QCOMPARE(ops_->GetRecipientEmailAddress(), QStringLiteral("<orders@example.com>"));
        d_->CurrentDocument.RecipientID = QStringLiteral("C1"); // not a vendor
        QCOMPARE(ops_->GetRecipientEmailAddress(), QString());
    }

    void productIDWithApostrophe_data()
    {
        // The typed text must be compared as it stands, whatever quotes it holds.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("found");
        QTest::newRow("as stored") << "O'Brien-1" << 1;
        // The filter ignores case. IsIDUsed does not, which is why the test expects it to accept
        // only the exact spelling.
        QTest::newRow("other case") << "o'brien-1" << 1;
        // If the apostrophe ended the literal, the condition after it would hold for every item;
        // the count must be 0.
        QTest::newRow("quote closing the literal") << "x' OR 'a' = 'a" << 0;
        QTest::newRow("doubled quote") << "O''Brien-1" << 0;
    }

    void productIDWithApostrophe()
    {
        QFETCH(QString, typed);
        QFETCH(int, found);
        QCOMPARE(ops_->FilterInventoryByProductID(typed), found);
        if (found)
            QCOMPARE(d_->qInvtList.value("ID").toString().trimmed(), QStringLiteral("QUOTE"));
        QCOMPARE(ops_->IsIDUsed("InvtList", "ProductID", typed), typed == "O'Brien-1");
        // The filter is on the shared item list and would hide rows from later tests.
        d_->qInvtList.setFiltered(false);
    }

    void useTests()
    {
        const QString id = addDocument(doctype::Invoice, {{"STK", 1}});
        QVERIFY(ops_->IsIDUsed("DocDet", "InvtItemID", "STK"));
        QVERIFY(!ops_->IsIDUsed("DocDet", "InvtItemID", "NOPE"));
        QVERIFY(ops_->IsNumberUsed("Recipient", "AccountID", 510));
        QVERIFY(!ops_->IsNumberUsed("Recipient", "AccountID", 999));
        // The table name becomes part of the SQL, so one with a quote in it is refused with an
        // error; the value passed does not matter here.
        QVERIFY_THROWS_EXCEPTION(db::EngineError, ops_->IsIDUsed("DocDet\" --", "InvtItemID", id));
    }

    void currencyRate_data()
    {
        QTest::addColumn<QString>("xrate"); // empty: no such currency
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("code");
        QTest::newRow("stored") << "1.25" << 1.25 << "EUR";
        QTest::newRow("missing") << "" << 1.0 << "";
    }

    void currencyRate()
    {
        QFETCH(QString, xrate);
        QFETCH(double, rate);
        QFETCH(QString, code);
        session().execute("DELETE FROM \"Currency\"");
        // No row can have this ID after the table was emptied, unless one is inserted below and
        // replaces it.
        QVariant id = 12345;
        if (!xrate.isEmpty()) {
            session().execute(QStringLiteral("INSERT INTO \"Currency\" (\"Code\", \"Symbol\", "
                                             "\"XRate\") VALUES ('EUR', 'E', ?)"),
                              {xrate});
            id = scalar("SELECT \"ID\" FROM \"Currency\"");
        }
        // Closed so that the rates are read again and not taken from the previous data row.
        ops_->qCurrencies.close();
        QString gotCode;
        QString symbol;
        // An unknown currency gives rate 1 and an empty code, so amounts stay as they are.
        QCOMPARE(ops_->CurrencyRate(id.toString(), gotCode, symbol), rate);
        QCOMPARE(gotCode, code);
    }

    // A rate that is no number is refused rather than converting every amount into NaN.
    void currencyRateThatIsNoNumber()
    {
        for (const char* xrate : {"nan", "inf", "-inf", "1,5", "abc"}) {
            session().execute("DELETE FROM \"Currency\"");
            session().execute(QStringLiteral("INSERT INTO \"Currency\" (\"Code\", \"Symbol\", "
                                             "\"XRate\") VALUES ('EUR', 'E', ?)"),
                              {QString::fromLatin1(xrate)});
            const QVariant id = scalar("SELECT \"ID\" FROM \"Currency\"");
            ops_->qCurrencies.close();
            QString code, symbol;
            QVERIFY_THROWS_EXCEPTION(db::EngineError,
                                     ops_->CurrencyRate(id.toString(), code, symbol));
        }
    }

    void attentionLine()
    {
        QCOMPARE(ops_->AttentionLine("Ann"), QStringLiteral("Attention : Ann"));
    }

    void paypalOptionsFromEmptyList()
    {
        // With no document window open, the options come from the list.
        d_->DocumentWindowOpen = false;
        showInList(doctype::Invoice, addDocument(doctype::Invoice, {}));
        // Removes every invoice header in the shared database, those of earlier tests included.
        // Later tests have to add their own.
        session().execute("DELETE FROM \"DocMain\" WHERE \"DocTypeID\" = 1");
        d_->qDocMain.refresh();
        TPaypalLinkOptions options;
        // Set to 5 beforehand, so the check shows that the amount is really reset when the list is
        // empty.
        options.Amount = db::Currency::fromDouble(5);
        ops_->GetPaypalLinkOptions(options);
        QCOMPARE(options.Amount, db::Currency());
        QCOMPARE(options.ItemName, QStringLiteral("Invoice No# : "));
    }

    void receiptsTotal_data()
    {
        QTest::addColumn<bool>("windowOpen");
        QTest::addColumn<QString>("stored");
        // The header starts at 9 while the receipts add up to 15.01. The total is written to the
        // header only when the receipts window is open; otherwise the 9 stays.
        QTest::newRow("receipts window open") << true << "15.01";
        QTest::newRow("receipts window closed") << false << "9";
    }

    void receiptsTotal()
    {
        QFETCH(bool, windowOpen);
        QFETCH(QString, stored);
        const QString id = addDocument(doctype::Invoice, {}, 9);
        // Changes the receipt but not the header. 10.005 counts as 10.01, and the second receipt
        // of 5 brings the total to 15.01.
        session().execute(QStringLiteral("UPDATE \"Receipt\" SET \"Amount\" = 10.005 WHERE "
                                         "\"MainID\" = ?"),
                          {id});
        session().execute(QStringLiteral("INSERT INTO \"Receipt\" (\"MainID\", \"ID\", "
                                         "\"Amount\") VALUES (?, 'R2', 5)"),
                          {id});
        showInList(doctype::Invoice, id);
        ops_->qReceipts.close();
        ops_->qReceipts.setParam(QStringLiteral("CurMainID"), id);
        ops_->qReceipts.open();
        ops_->ReceiptsWindowOpen = windowOpen;
        ops_->ReceiptsOfOpenDocument = false;
        // Each receipt counts at 2 decimals.
        QCOMPARE(ops_->ReceiptsTotal(), db::Currency::fromString(QStringLiteral("15.01")));
        ops_->StoreReceiptsTotal();
        ops_->ReceiptsWindowOpen = false;
        // The total is put into the list's row first; posting and SaveDataSet bring it to the
        // database, where the check reads it.
        PostIfEditing(d_->qDocMain);
        f_->module->SaveDataSet(d_->qDocMain, false, false);
        QCOMPARE(
            moneyOf(scalar(
                QStringLiteral("SELECT \"TotReceived\" FROM \"DocMain\" WHERE \"ID\" = ?"), {id})),
            db::Currency::fromString(stored));
    }

    // --- stored layouts ------------------------------------------------------------------------

    void addDocTemplate()
    {
        QTemporaryDir program;
        QVERIFY(program.isValid());
        // Points the program at a temporary folder, so the layouts found are the two written here.
        f_->main->SetApplicationFolder(program.path());
        const QString custom = program.filePath("Templates/Documents/Custom");
        QVERIFY(QDir().mkpath(custom));
        report::Layout layout;
        layout.name = QStringLiteral("Custom invoice");
        layout.saveToFile(custom + "/Invoice.fr3");
        {
            // Well-formed XML, but not a layout that can be loaded. The inner block closes the
            // file, so its content is on disk before it is read.
            QFile notLayout(custom + "/Quotation.fr3");
            QVERIFY(notLayout.open(QIODevice::WriteOnly));
            notLayout.write("<?xml version=\"1.0\"?><TfrxReport Version=\"4.0\"/>");
        }
        db::Query& t = d_->qDocTemplates;

        // A custom type prints with the custom invoice layout.
        ops_->AddDocTemplate(120, QStringLiteral("Default Layout"));
        // The new row must be posted and not left half entered.
        QCOMPARE(t.state(), db::DatasetState::Browse);
        f_->module->SaveDataSet(t, false, false); // as the caller does on a remote database
        const db::Result row = session().select(
            "SELECT \"IsDefault\", \"TemplateName\", \"LayoutData\" FROM \"DocTemplates\" WHERE "
            "\"MainID\" = 120");
        QCOMPARE(row.size(), std::size_t(1));
        QCOMPARE(row.value(0, "IsDefault").toBool(), false);
        QCOMPARE(row.value(0, "TemplateName").toString(), QStringLiteral("Default Layout"));
        // Loads the stored bytes again, which shows that they are a complete layout and not just
        // some data.
        QCOMPARE(report::Layout::loadFromData(row.value(0, "LayoutData").toByteArray()).name,
                 layout.name);

        // The unreadable file must stop the template before a row exists: the dataset is back in
        // browse state and nothing is stored for quotations.
        QVERIFY_THROWS_EXCEPTION(report::LayoutError,
                                 ops_->AddDocTemplate(doctype::Quotation, "Mine"));
        QCOMPARE(t.state(), db::DatasetState::Browse);
        QCOMPARE(scalar("SELECT count(*) FROM \"DocTemplates\" WHERE \"MainID\" = 5").toInt(), 0);
    }
};

// Runs without a GUI application, so no test may open a window; questions are answered by the
// fixture's prompt.
QTEST_GUILESS_MAIN(TestDocOperations)

#include "tst_docoperations.moc"
