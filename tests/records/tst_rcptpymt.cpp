// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Receipts and payments: the allocation of one amount over outstanding documents, and saves
// and deletes that keep the documents' received totals right on both engines, also when a save
// fails half-way and when two computers record receipts against one invoice at once.
#include <iostream>
#include <string>

#include <QProcess>
#include <QSet>
#include <QTest>
#include <QThread>

#include "company/UDBUtilities.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "records/URcptPymt.h"
#include "tests/support/CompanyFixture.h"

using rcptpymt::TAllocation;
using rcptpymt::TKind;
using rcptpymt::TOutsDoc;
using testsupport::CompanyFixture;

namespace {

// The tests' inputs and expected amounts go through this one conversion, so a QCOMPARE sets two
// db::Currency values made the same way against each other.
db::Currency money(double v)
{
    return db::Currency::fromDouble(v);
}

db::Currency moneyOf(const QVariant& v)
{
    if (v.metaType().id() == qMetaTypeId<db::Currency>())
        return v.value<db::Currency>();
    return db::Currency::fromDouble(v.toDouble());
}

// "1:150/0" is an invoice of 150 with nothing received, "2:100/-40" a credit note of 100 of
// which 40 is used; documents are D1, D2, ... in list order.
std::vector<TOutsDoc> docsOf(const QString& spec)
{
    std::vector<TOutsDoc> docs;
    // SkipEmptyParts makes an empty spec an empty list, which the "no documents" row relies on;
    // without it typeRest[1] would be read from a part that has no colon.
    for (const QString& item : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList typeRest = item.split(QLatin1Char(':'));
        const QStringList totals = typeRest[1].split(QLatin1Char('/'));
        TOutsDoc d;
        d.DocTypeID = typeRest[0].toInt();
        // The size is taken before the push, so the first document is D1. The number also shows up
        // in Validate's messages, such as "Applied Amt. of D1".
        d.ID = d.DocNo = QStringLiteral("D%1").arg(docs.size() + 1);
        const db::Currency total = money(totals[0].toDouble());
        // Only the total gets its sign here; the received part is written signed in the spec.
        // "2:100/-40" becomes a total of -100 with -40 received, which leaves the -60 that the
        // part-used credit note row expects.
        d.DocTotal = d.DocTypeID == 2 ? -total : total;
        d.Received = money(totals[1].toDouble());
        docs.push_back(d);
    }
    return docs;
}

// "k1" double-clicks row 1, "t0=100" types 100 as row 0's applied amount.
void play(TAllocation& a, const QString& script)
{
    // Steps run from left to right on the same allocation, and their order matters: a click
    // applies what is still unapplied at that moment, and a second click on the same row takes the
    // amount off again.
    for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step.startsWith(QLatin1Char('k'))) {
            a.KnockOff(step.mid(1).toUInt());
        } else {
            const QStringList rowAmount = step.mid(1).split(QLatin1Char('='));
            // A typed amount is written straight into the row, past KnockOff, so none of its
            // checks run and no description is set. That lets the tests hand Validate amounts a
            // click would not produce.
            a.Docs[rowAmount[0].toUInt()].AppliedAmt = money(rowAmount[1].toDouble());
        }
    }
}

// Turns a thrown std::exception into its message, so a test can compare outcomes as plain strings.
// An empty string means the action ended normally; an exception of another type is not caught
// here.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Records one receipt of `amount` against the document the way the receipts window of the
// document does; returns its reference.
QString addDocumentEntry(TdmodMain2& main2, const QString& docID, double amount)
{
    // The entries already stored are loaded and passed back along with the new one, as the window
    // holds the document's whole list. They carry no new or changed mark from here.
    std::vector<rcptpymt::TEntry> entries =
        rcptpymt::LoadEntries(main2.dbMainSession(), TKind::Receipt, docID);
    rcptpymt::TEntry e;
    e.ID = NewRecordID();
    e.Date = QDate::currentDate();
    e.Amount = money(amount);
    e.ACCode = 1;
    e.IsNew = true;
    entries.push_back(e);
    // The empty last argument is the list of entry IDs to delete. The save writes the drawn
    // reference into the vector's own element, so it is read from entries.back() and not from e,
    // which was copied in.
    rcptpymt::SaveDocumentEntries(main2, TKind::Receipt, docID, entries, {});
    return entries.back().Ref;
}

// Another computer: records `count` receipts of 1.00 against the document, through the
// allocation or the document's receipts window, printing each reference.
int runChild(const QString& mode, testsupport::ChildCompany& c)
{
    const QStringList parts = mode.split(QLatin1Char(':'));
    const int count = parts.value(1).toInt();
    // Both computers start together, once this one has its database open.
    std::cout << "ready" << std::endl;
    // The parent's startOther waits for the "ready" line and then sends "go". std::endl flushes
    // it; left in the buffer, both processes would wait for each other.
    std::string go;
    std::getline(std::cin, go);
    for (int i = 0; i < count; ++i) {
        if (parts.value(3) == QLatin1String("delete")) {
            // Deleting needs a further line for every round, after the starting "go". The parent
            // sends it from inside its own DeleteEntry, which sets the moment at which the two
            // deletes overlap.
            std::getline(std::cin, go);
            rcptpymt::DeleteEntry(*c.module, TKind::Receipt, parts.value(2),
                                  QStringLiteral("THEIRS"));
            continue;
        }
        if (parts.value(3) == QLatin1String("document")) {
            // One reference per line, flushed, is the protocol the parent counts on when it
            // collects the references after this process has ended.
            std::cout << addDocumentEntry(*c.module, parts.value(2), 1).toStdString() << std::endl;
            continue;
        }
        TAllocation a(TKind::Receipt);
        a.RecipientID = QStringLiteral("C1");
        // The documents are loaded afresh in each round, because both computers keep raising the
        // received total and the outstanding amount of an earlier round is out of date.
        a.Docs = rcptpymt::LoadOutstandingDocuments(c.module->dbMainSession(), TKind::Receipt,
                                                    a.RecipientID);
        // The total equals the single applied amount of 1.00, so nothing stays unapplied; Validate
        // refuses an allocation with a remainder.
        a.TotRcvd = money(1);
        for (TOutsDoc& d : a.Docs)
            if (d.ID == parts.value(2))
                d.AppliedAmt = money(1);
        std::cout << rcptpymt::SaveAllocation(*c.module, a,
                                              {QDate::currentDate(), QStringLiteral("Cash"), {}, 1})
                         .toStdString()
                  << std::endl;
    }
    return 0;
}

} // namespace

// The tests share one company, opened once as its owner, and the other computer is a second
// process on that same company. init() empties the document, entry and counter tables before every
// test function and data row, so a test builds its own documents and may expect numbering to start
// afresh. Checks read the stored rows back through SQL instead of trusting the objects in memory.
class TestRcptPymt : public QObject {
    Q_OBJECT

    std::unique_ptr<CompanyFixture> f_;
    // Counts on through the whole run and is not reset by init(), so a document ID is not used
    // twice even though the tables are emptied in between.
    int serial_ = 0;

    db::Session& session() { return f_->module->dbMainSession(); }
    QVariant scalar(const QString& sql, const db::Params& params = {})
    {
        return session().selectValue(sql, params);
    }
    // Reads the stored TotReceived, the figure the saves and deletes must keep in step with the
    // entries. A row must exist for the ID, which is why the deleted-document case skips this
    // check.
    db::Currency received(const QString& id)
    {
        return moneyOf(scalar(
            QStringLiteral("SELECT \"TotReceived\" FROM \"DocMain\" WHERE \"ID\" = ?"), {id}));
    }
    // The table name is placed in the SQL text because an identifier cannot be bound as a
    // parameter; callers pass literals.
    int entries(const char* table)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table)))
            .toInt();
    }
    // Inserts a document directly, past the records code. `got` becomes the received total without
    // entries to back it, and a credit note's total is stored positive: 100 here is loaded as -100
    // outstanding. Vendors also go into CustomerID, as with "V1".
    QString addDocument(int type, double total, double got = 0, const char* recipient = "C1")
    {
        // Gives "T" and eleven digits, T00000000001 for the first. The document number, N0001,
        // comes from the same counter, so a refusal that names a stored document starts with
        // "Applied Amt. of N".
        const QString id = QStringLiteral("T%1").arg(++serial_, 11, 10, QLatin1Char('0'));
        session().execute(
            QStringLiteral("INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", "
                           "\"DocDate\", \"CustomerID\", \"TotAftTax\", \"TotReceived\") "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {id, type, QStringLiteral("N%1").arg(serial_, 4, 10, QLatin1Char('0')),
             QDate::currentDate(), QLatin1String(recipient), total, got});
        return id;
    }
    // The other computer, let go once it is ready to start.
    QProcess* startOther(const QString& mode)
    {
        QProcess* child = testsupport::StartChild(mode, *f_, this);
        // A chunk of output may end before the line does, so the wait is repeated until a full
        // line is there. After 60 seconds without output, or when the process ends, the loop gives
        // up and the check below stops the run with the child's error text.
        while (!child->canReadLine())
            if (!child->waitForReadyRead(60000))
                break;
        if (child->readLine().trimmed() != "ready")
            qFatal("the other computer did not start: %s", child->readAllStandardError().data());
        child->write("go\n");
        // No event loop runs here, so the bytes must be pushed out explicitly; otherwise the child
        // could stay at its gate while the test goes on.
        child->waitForBytesWritten();
        return child;
    }
    // The documents are a snapshot taken at this call. Tests that change DocMain afterwards use
    // this to play a window that was opened before another computer stepped in.
    TAllocation allocationFor(TKind kind, const char* recipient, double total)
    {
        TAllocation a(kind);
        a.RecipientID = QLatin1String(recipient);
        a.Docs = rcptpymt::LoadOutstandingDocuments(session(), kind, a.RecipientID);
        a.TotRcvd = money(total);
        return a;
    }
    // The cheque number has leading zeros on purpose of the check after saving: it must come back
    // as the text "000123". The last field is the account code.
    static rcptpymt::TEntryHeader header()
    {
        return {QDate::currentDate(), QStringLiteral("Cheque"), QStringLiteral("000123"), 1};
    }

private slots:
    void initTestCase()
    {
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        f_ = std::make_unique<CompanyFixture>();
        QVERIFY(f_->isValid());
        f_->openAsOwner();
    }
    // Emptying Counter restarts the references, which is why tests can expect R10000 and P10000
    // from their first save. Company and DocTemplates are not touched here, so the tests that use
    // them clear them themselves.
    void init()
    {
        for (const char* table : {"DocMain", "Receipt", "Payment", "Counter"})
            session().execute(QStringLiteral("DELETE FROM \"%1\"").arg(QLatin1String(table)));
    }

    // --- allocation, no database ----------------------------------------------------------

    void allocation_data()
    {
        // Each row is one allocation: docsOf builds the documents, play runs the script, and the
        // remaining columns hold the amounts, descriptions, remainder and Validate message
        // expected afterwards.
        QTest::addColumn<QString>("docs");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("applied");      // per row, "-" for none
        QTest::addColumn<QString>("descriptions"); // per row
        QTest::addColumn<double>("unapplied");
        QTest::addColumn<QString>("error"); // of Validate, empty when it passes

        // The click applies the smaller of the 100 at hand and the 150 outstanding: 100 - 100
        // leaves nothing unapplied, and 50 of the invoice stays open, hence a partial payment.
        QTest::newRow("partial") << "1:150/0" << 100.0 << "k0"
                                 << "100"
                                 << "Partial Payment" << 0.0 << "";
        // Only 80 is outstanding, so 80 of the 100 is applied and 20 remains, which Validate
        // refuses.
        QTest::newRow("full, rest unapplied refused")
            << "1:80/0" << 100.0 << "k0"
            << "80"
            << "Full Payment" << 20.0
            << "Un-applied Amount not zero. You must fully apply the Total Received to its "
               "respective documents. ";
        // With 50 received before, 150 - 50 = 100 is outstanding, so 100 counts as full payment
        // although it is less than the document's total.
        QTest::newRow("full after an earlier receipt") << "1:150/50" << 100.0 << "k0"
                                                       << "100"
                                                       << "Full Payment" << 0.0 << "";
        // Clearing removes the amount and makes the whole 100 unapplied again, while the
        // description set by the first click is expected to remain.
        QTest::newRow("second click clears")
            << "1:150/0" << 100.0 << "k0 k0"
            << "-"
            << "Partial Payment" << 100.0
            << "Un-applied Amount not zero. You must fully apply the Total Received to its "
               "respective documents. ";
        // Applying -100 first lifts the unapplied amount from 50 to 150, just enough for the
        // invoice. Clicked the other way round, the invoice would find only 50.
        QTest::newRow("credit note of -100 raises the unapplied amount")
            << "1:150/0 2:100/0" << 50.0 << "k1 k0"
            << "150 -100"
            << "Full Payment Full Payment" << 0.0 << "";
        // The credit note has -100 + 40 = -60 left; applying it raises 30 to 90, which covers the
        // second document in full.
        QTest::newRow("part-used credit note") << "2:100/-40 1:90/0" << 30.0 << "k0 k1"
                                               << "-60 90"
                                               << "Full Payment Full Payment" << 0.0 << "";
        // A total of zero is a filled-in total, so KnockOff does not throw as it does for an unset
        // one; it simply leaves the row without an amount.
        QTest::newRow("total 0: a click does nothing")
            << "1:150/0" << 0.0 << "k0"
            << "-"
            << "" << 0.0 << "Applied Amt. is not filled in";
        // The typed amounts offset each other: 100 - 100 = 0 matches the total, so an invoice can
        // be settled against a credit note with no money received.
        QTest::newRow("typed amounts with total 0") << "1:150/0 2:100/0" << 0.0 << "t0=100 t1=-100"
                                                    << "100 -100"
                                                    << " " << 0.0 << "";
        // The remainder is zero here, so the refusal comes from the row itself: 100 typed against
        // 80 outstanding.
        QTest::newRow("over-payment refused")
            << "1:80/0" << 100.0 << "t0=100"
            << "100"
            << "" << 0.0 << "Applied Amt. of D1 is more than its O/S Amount";
        // The sum of 200 matches the total, yet a credit note has -100 outstanding and cannot take
        // a positive amount.
        QTest::newRow("positive amount on a credit note refused")
            << "1:150/0 2:100/0" << 200.0 << "t0=100 t1=100"
            << "100 100"
            << " " << 0.0 << "Applied Amt. of D2 is more than its O/S Amount";
    }
    void allocation()
    {
        QFETCH(QString, docs);
        QFETCH(double, total);
        QFETCH(QString, script);
        QFETCH(QString, applied);
        QFETCH(QString, descriptions);
        QFETCH(double, unapplied);
        QFETCH(QString, error);
        TAllocation a(TKind::Receipt);
        a.RecipientID = QStringLiteral("C1");
        a.Docs = docsOf(docs);
        a.TotRcvd = money(total);
        // Not wrapped in errorOf: these scripts must run without KnockOff throwing, and the error
        // column is about Validate alone.
        play(a, script);
        const QStringList amounts = applied.split(QLatin1Char(' '));
        for (std::size_t i = 0; i < a.Docs.size(); ++i) {
            const QString want = amounts.value(int(i));
            // Whether a row has an amount at all is checked apart from its value, so a cleared row
            // is not mistaken for one with zero applied.
            QCOMPARE(a.Docs[i].AppliedAmt.has_value(), want != QLatin1String("-"));
            if (want != QLatin1String("-"))
                QCOMPARE(a.Docs[i].Applied(), money(want.toDouble()));
        }
        // Descriptions come from KnockOff, so they are compared only for scripts that start with a
        // click and rows that expect some text. The first two rows' texts are joined with a space.
        if (script.startsWith(QLatin1Char('k')) && !descriptions.isEmpty())
            QCOMPARE(a.Docs[0].Description +
                         (a.Docs.size() > 1 ? " " + a.Docs[1].Description : QString()),
                     descriptions);
        QCOMPARE(a.UnAppAmt(), money(unapplied));
        QCOMPARE(errorOf([&] { a.Validate(); }), error);
    }

    void knockOffNeedsRecipientDocumentsAndTotal_data()
    {
        QTest::addColumn<bool>("payment");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("docs");
        QTest::addColumn<bool>("withTotal");
        QTest::addColumn<QString>("error");
        // Every row leaves out a single requirement and meets the others, so the message shows
        // which check refused. The kind decides the wording: customer and "Total Received", or
        // vendor and "Total Paid".
        QTest::newRow("no customer") << false << ""
                                     << "1:10/0" << true << "You have not selected a customer";
        QTest::newRow("no vendor") << true << ""
                                   << "8:10/0" << true << "You have not selected a vendor";
        QTest::newRow("no documents") << false << "C1"
                                      << "" << true << "There are no outstanding documents";
        QTest::newRow("no total received")
            << false << "C1"
            << "1:10/0" << false << "You must fill in the \"Total Received\" field first";
        QTest::newRow("no total paid")
            << true << "V1"
            << "8:10/0" << false << "You must fill in the \"Total Paid\" field first";
    }
    void knockOffNeedsRecipientDocumentsAndTotal()
    {
        QFETCH(bool, payment);
        QFETCH(QString, recipient);
        QFETCH(QString, docs);
        QFETCH(bool, withTotal);
        QFETCH(QString, error);
        TAllocation a(payment ? TKind::Payment : TKind::Receipt);
        a.RecipientID = recipient;
        a.Docs = docsOf(docs);
        // Otherwise the total stays unset, which KnockOff refuses; a total of 0 would be accepted
        // and do nothing.
        if (withTotal)
            a.TotRcvd = money(10);
        QCOMPARE(errorOf([&] { a.KnockOff(0); }), error);
        // A refused click must leave the row as it was. The empty test comes first because the "no
        // documents" row has no element to look at.
        QVERIFY(a.Docs.empty() || !a.Docs[0].AppliedAmt);
    }

    void signedBalanceDue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("total");
        QTest::addColumn<QVariant>("got");
        QTest::addColumn<double>("balance");
        QTest::newRow("invoice") << 1 << QVariant(150.0) << QVariant(50.0) << 100.0;
        // A received total that is null counts as zero, so the whole 150 is due.
        QTest::newRow("empty received") << 1 << QVariant(150.0) << QVariant() << 150.0;
        QTest::newRow("credit note") << 2 << QVariant(100.0) << QVariant() << -100.0;
        // The positive stored total is turned negative before the received part is taken off: -100
        // - (-40) = -60.
        QTest::newRow("part-used credit note") << 2 << QVariant(100.0) << QVariant(-40.0) << -60.0;
        // The balance is rounded to two places with the half going up, so 10.005 gives 10.01.
        QTest::newRow("rounded") << 3 << QVariant(10.005) << QVariant(0.0) << 10.01;
    }
    void signedBalanceDue()
    {
        QFETCH(int, type);
        QFETCH(QVariant, total);
        QFETCH(QVariant, got);
        QFETCH(double, balance);
        QCOMPARE(rcptpymt::SignedBalanceDue(type, total, got), money(balance));
    }

    // --- stored, on both engines -----------------------------------------------------------

    void loadsOnlyOutstandingDocumentsOfTheRecipient()
    {
        const QString open = addDocument(1, 150);
        addDocument(1, 80, 80); // settled
        const QString credit = addDocument(2, 100);
        addDocument(2, 100, -100);   // used-up credit note
        addDocument(5, 100);         // a quotation is not owed
        addDocument(1, 60, 0, "C2"); // another customer
        // A type 8 document belongs to the payments. It must stay out of the receipts list
        // although its recipient matches, and be the single one in the payments list, with 70 - 20
        // = 50 outstanding.
        const QString order = addDocument(8, 70, 20, "C1");
        const auto docs = rcptpymt::LoadOutstandingDocuments(session(), TKind::Receipt, "C1");
        QCOMPARE(docs.size(), std::size_t(2));
        // The list comes in the order the documents were added; the row numbers given to KnockOff
        // in the tests below depend on that.
        QCOMPARE(docs[0].ID, open);
        QCOMPARE(docs[1].ID, credit);
        QCOMPARE(docs[1].OutsAmt(), money(-100));
        TAllocation a(TKind::Receipt);
        a.Docs = docs;
        // The credit note counts against the invoice: 150 - 100 = 50.
        QCOMPARE(a.TotalOutstanding(), money(50));
        // The same recipient is asked for again; the kind alone selects which document types are
        // listed.
        const auto orders = rcptpymt::LoadOutstandingDocuments(session(), TKind::Payment, "C1");
        QCOMPARE(orders.size(), std::size_t(1));
        QCOMPARE(orders[0].ID, order);
        QCOMPARE(orders[0].OutsAmt(), money(50));
    }

    void saveWritesEntriesAndTotalsUnderOneReference()
    {
        const QString invoice = addDocument(1, 150);
        const QString credit = addDocument(2, 100);
        TAllocation a = allocationFor(TKind::Receipt, "C1", 50);
        // The credit note, row 1, goes first: it raises the 50 received to 150, which then pays
        // the invoice in full.
        a.KnockOff(1);
        a.KnockOff(0);
        QCOMPARE(rcptpymt::SaveAllocation(*f_->module, a, header()), QStringLiteral("R10000"));
        QCOMPARE(received(invoice), money(150));
        // A used-up credit note has a received total of -100, with the same sign as its
        // outstanding amount, so that the difference comes to zero.
        QCOMPARE(received(credit), money(-100));
        // Ordering by amount puts the credit note's -100 in row 0 and the invoice's 150 in row 1.
        const db::Result rows = session().select(QStringLiteral(
            "SELECT \"MainID\", \"ReceiptRef\", \"Amount\", \"ACCode\", \"PymtMode\", \"ChqNo\", "
            "\"CreatedBy\" FROM \"Receipt\" ORDER BY \"Amount\""));
        QCOMPARE(rows.size(), std::size_t(2));
        QCOMPARE(rows.value(0, "MainID").toString(), credit);
        QCOMPARE(moneyOf(rows.value(0, "Amount")), money(-100));
        QCOMPARE(rows.value(1, "MainID").toString(), invoice);
        for (std::size_t i = 0; i < 2; ++i) {
            // Both rows carry the one reference of the save. Trimming ignores blanks from a column
            // that pads its text.
            QCOMPARE(rows.value(i, "ReceiptRef").toString().trimmed(), QStringLiteral("R10000"));
            QCOMPARE(rows.value(i, "ACCode").toInt(), 1);
            QCOMPARE(rows.value(i, "ChqNo").toString().trimmed(), QStringLiteral("000123"));
            QCOMPARE(rows.value(i, "CreatedBy").toString(), testsupport::kOwnerName);
        }
        // Both documents are settled now; the next receipt takes the next number.
        QVERIFY(rcptpymt::LoadOutstandingDocuments(session(), TKind::Receipt, "C1").empty());
        addDocument(3, 10);
        TAllocation next = allocationFor(TKind::Receipt, "C1", 10);
        next.KnockOff(0);
        // Two rows were written under R10000, yet the number moves on by one: it is drawn per
        // save, not per row.
        QCOMPARE(rcptpymt::SaveAllocation(*f_->module, next, header()), QStringLiteral("R10001"));
        // Payments have their own numbers.
        const QString order = addDocument(8, 40, 0, "V1");
        TAllocation pay = allocationFor(TKind::Payment, "V1", 40);
        pay.KnockOff(0);
        QCOMPARE(rcptpymt::SaveAllocation(*f_->module, pay, header()), QStringLiteral("P10000"));
        QCOMPARE(received(order), money(40));
        QCOMPARE(entries("Payment"), 1);
    }

    void failedSaveChangesNothingAndGivesTheNumberBack_data()
    {
        // The faults strike at different moments: one after a row has been written, one in the
        // header's data, and two because the stored documents no longer match the snapshot.
        QTest::addColumn<QString>("fault");
        QTest::newRow("after the first row") << "row";
        QTest::newRow("account not a number") << "account";
        QTest::newRow("document deleted meanwhile") << "deleted";
        QTest::newRow("document paid meanwhile") << "paid";
    }
    void failedSaveChangesNothingAndGivesTheNumberBack()
    {
        QFETCH(QString, fault);
        const QString first = addDocument(1, 150, 20);
        const QString second = addDocument(1, 90);
        // Loaded before the fault is set up, so for "deleted" and "paid" the allocation still
        // holds the second document as it was, with 90 outstanding.
        TAllocation a = allocationFor(TKind::Receipt, "C1", 200);
        a.KnockOff(0);
        a.KnockOff(1); // 130 in full, 70 of 90
        rcptpymt::TEntryHeader h = header();
        std::function<void(int)> afterRow;
        if (fault == QLatin1String("row"))
            afterRow = [](int row) {
                if (row == 0)
                    throw db::EngineError(db::err::General, QStringLiteral("injected fault"));
            };
        else if (fault == QLatin1String("account"))
            h.ACCode = QVariant();
        else if (fault == QLatin1String("paid")) // 50 of 90 by another computer: 70 is too much
            session().execute(
                QStringLiteral("UPDATE \"DocMain\" SET \"TotReceived\" = 50 WHERE \"ID\" = ?"),
                {second});
        else
            session().execute(QStringLiteral("DELETE FROM \"DocMain\" WHERE \"ID\" = ?"), {second});
        const QString error =
            errorOf([&] { rcptpymt::SaveAllocation(*f_->module, a, h, afterRow); });
        QVERIFY(!error.isEmpty());
        // The message must name the stored document, which shows that the save compares with the
        // current total. Trusting the snapshot would have brought it to 50 + 70 = 120 on a
        // document of 90.
        if (fault == QLatin1String("paid"))
            QVERIFY2(error.startsWith(QStringLiteral("Applied Amt. of N")), qPrintable(error));
        QCOMPARE(entries("Receipt"), 0);
        QCOMPARE(received(first), money(20));
        // A deleted document has no total to read. For "paid" the other computer's 50 must
        // survive, for the remaining faults the total is still 0.
        if (fault != QLatin1String("deleted"))
            QCOMPARE(received(second), money(fault == QLatin1String("paid") ? 50 : 0));
        // Nothing was used up: the next save gets the first number.
        TAllocation again = allocationFor(TKind::Receipt, "C1", 130);
        again.KnockOff(0);
        QCOMPARE(rcptpymt::SaveAllocation(*f_->module, again, header()), QStringLiteral("R10000"));
    }

    void paymentsUseThePaymentsAccount()
    {
        // init() does not clear Company, so the row is replaced here to leave one set of defaults.
        // The two account numbers differ, so a mix-up of the kinds would show.
        session().execute(QStringLiteral("DELETE FROM \"Company\""));
        session().execute(QStringLiteral(
            "INSERT INTO \"Company\" (\"DefaultRcptAc\", \"DefaultPymtAC\") VALUES (11, 22)"));
        QCOMPARE(rcptpymt::DefaultAccount(*f_->module, TKind::Receipt).toInt(), 11);
        QCOMPARE(rcptpymt::DefaultAccount(*f_->module, TKind::Payment).toInt(), 22);
    }

    void deleteEntryBringsTheTotalDown()
    {
        const QString invoice = addDocument(1, 150);
        TAllocation a = allocationFor(TKind::Receipt, "C1", 100);
        a.KnockOff(0);
        rcptpymt::SaveAllocation(*f_->module, a, header());
        // Loaded after the first save, so 50 is outstanding and 30 of it is applied, which brings
        // the total to 130.
        TAllocation b = allocationFor(TKind::Receipt, "C1", 30);
        b.KnockOff(0);
        rcptpymt::SaveAllocation(*f_->module, b, header());
        QCOMPARE(received(invoice), money(130));
        // The first save after init() has reference R10000, so this finds the entry of 100;
        // deleting it leaves the 30 of the second save.
        const QString id = scalar(QStringLiteral("SELECT \"ID\" FROM \"Receipt\" WHERE "
                                                 "\"ReceiptRef\" = 'R10000'"))
                               .toString();
        QVERIFY(rcptpymt::DeleteEntry(*f_->module, TKind::Receipt, invoice, id));
        QCOMPARE(received(invoice), money(30));
        // Deleting the same entry again reports false and leaves the other entry in place.
        QVERIFY(!rcptpymt::DeleteEntry(*f_->module, TKind::Receipt, invoice, id));
        QCOMPARE(entries("Receipt"), 1);
    }

    void storeDocumentTotalCorrectsADriftedTotal()
    {
        // The 999 has no entries behind it. The total must be worked out anew from the entries,
        // 10.004 + 5 = 15.004, rounded to 15.00, and not adjusted from the old figure.
        const QString invoice = addDocument(1, 150, 999);
        session().execute(QStringLiteral("INSERT INTO \"Receipt\" (\"MainID\", \"ID\", \"Amount\") "
                                         "VALUES (?, 'A', 10.004), (?, 'B', 5)"),
                          {invoice, invoice});
        QCOMPARE(rcptpymt::StoredEntriesTotal(session(), TKind::Receipt, invoice), money(15));
        rcptpymt::StoreDocumentTotal(session(), TKind::Receipt, invoice);
        QCOMPARE(received(invoice), money(15));
    }

    // The per-document windows' save: new, changed and deleted entries with the document's
    // total, together or not at all.
    void documentEntriesSaveTogether_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("saved") << false;
        QTest::newRow("fails after its first row") << true;
    }
    void documentEntriesSaveTogether()
    {
        QFETCH(bool, failing);
        const QString invoice = addDocument(1, 150);
        TAllocation a = allocationFor(TKind::Receipt, "C1", 100);
        a.KnockOff(0);
        rcptpymt::SaveAllocation(*f_->module, a, header()); // R10000
        std::vector<rcptpymt::TEntry> entries =
            rcptpymt::LoadEntries(session(), TKind::Receipt, invoice);
        QCOMPARE(entries.size(), std::size_t(1));
        // Kept before the list is cleared, as the save learns of the deletion through this ID and
        // not from the entry's absence in the list.
        const QString oldID = entries[0].ID;
        const auto fresh = [](const char* id, double amount) {
            rcptpymt::TEntry e;
            e.ID = QLatin1String(id);
            e.Date = QDate::currentDate();
            e.Amount = money(amount);
            e.ACCode = 1;
            e.IsNew = true;
            return e;
        };
        entries.clear();
        entries.push_back(fresh("NEW1", 20));
        entries.push_back(fresh("NEW2", 5));
        std::function<void(int)> afterRow;
        // The hook throws once the first row is written, so there is work to undo: the new row,
        // the deletion of the old entry and the drawn number.
        if (failing)
            afterRow = [](int row) {
                if (row == 0)
                    throw db::EngineError(db::err::General, QStringLiteral("injected fault"));
            };
        const QString error = errorOf([&] {
            rcptpymt::SaveDocumentEntries(*f_->module, TKind::Receipt, invoice, entries, {oldID},
                                          afterRow);
        });
        if (failing) {
            QCOMPARE(error, QStringLiteral("injected fault"));
            QCOMPARE(received(invoice), money(100));
            // The local vector `entries` hides the member function of that name, hence this->.
            QCOMPARE(this->entries("Receipt"), 1);
            // The entries in memory must also be as before, without a reference and still marked
            // new, so that the same list can be saved again.
            QVERIFY(entries[0].Ref.isEmpty() && entries[0].IsNew);
            // R10000 went to the allocation above; getting R10001 now shows that the failed save
            // kept no number.
            QCOMPARE(rcptpymt::DrawReference(*f_->module, TKind::Receipt), "R10001");
        } else {
            QCOMPARE(error, QString());
            // The old 100 is gone and the new entries count: 20 + 5 = 25.
            QCOMPARE(received(invoice), money(25));
            // In the document's window each new entry draws its own reference, unlike an
            // allocation, whose rows share one.
            QCOMPARE(entries[0].Ref, QStringLiteral("R10001"));
            QCOMPARE(entries[1].Ref, QStringLiteral("R10002"));
            QVERIFY(!entries[0].IsNew && !entries[1].IsNew);
            entries[1].Amount = money(7);
            // The mark tells the save that a stored entry was edited; the total then becomes 20 +
            // 7 = 27.
            entries[1].Changed = true;
            rcptpymt::SaveDocumentEntries(*f_->module, TKind::Receipt, invoice, entries, {});
            QCOMPARE(received(invoice), money(27));
            const auto stored = rcptpymt::LoadEntries(session(), TKind::Receipt, invoice);
            QCOMPARE(stored.size(), std::size_t(2));
            QCOMPARE(stored[1].Amount, money(7));
        }
    }

    void documentEntriesRefusedForADeletedDocument()
    {
        const QString invoice = addDocument(1, 150);
        rcptpymt::TEntry e;
        e.ID = QStringLiteral("NEW1");
        e.Date = QDate::currentDate();
        e.Amount = money(20);
        e.IsNew = true;
        std::vector<rcptpymt::TEntry> list{e};
        // The document goes away after the entry was filled in, as if deleted on another computer
        // while the window was open. The save must notice this instead of leaving an entry without
        // a document.
        session().execute(QStringLiteral("DELETE FROM \"DocMain\" WHERE \"ID\" = ?"), {invoice});
        QCOMPARE(errorOf([&] {
                     rcptpymt::SaveDocumentEntries(*f_->module, TKind::Receipt, invoice, list, {});
                 }),
                 QStringLiteral("The document no longer exists"));
        QCOMPARE(entries("Receipt"), 0);
        // Drawing R10000 here shows that the refused save used up no number.
        QCOMPARE(rcptpymt::DrawReference(*f_->module, TKind::Receipt), QStringLiteral("R10000"));
    }

    // The output bar's layouts: the company's default chosen when it is one of the type's, a
    // first layout made (and made the default) for a type without any.
    void voucherLayouts_data()
    {
        QTest::addColumn<bool>("payment");
        QTest::addColumn<QString>("stored");  // "ID=name" per layout row of the type
        QTest::addColumn<QString>("setting"); // the default setting's value
        QTest::addColumn<bool>("canAdd");
        QTest::addColumn<QString>("names");  // the layouts offered
        QTest::addColumn<QString>("chosen"); // "(added)" for the one made
        QTest::newRow("receipts, none: made and default") << false << ""
                                                          << "" << true << "Official Receipt"
                                                          << "(added)";
        QTest::newRow("payments, none: made and default") << true << ""
                                                          << "" << true << "Payment Voucher"
                                                          << "(added)";
        QTest::newRow("none, and nothing to make them with") << false << ""
                                                             << "" << false << ""
                                                             << "";
        // The layouts are offered by name, not in the order they were stored, so Fancy comes
        // before Plain.
        QTest::newRow("the default among two") << false << "L1=Plain L2=Fancy"
                                               << "L2" << true << "Fancy Plain"
                                               << "L2";
        // The setting names a layout that is not there. Nothing is chosen and, as the type has a
        // layout, none is made.
        QTest::newRow("a default since deleted") << true << "L1=Plain"
                                                 << "GONE" << true << "Plain"
                                                 << "";
        QTest::newRow("the other kind's layouts do not count") << true << "R1=ReceiptOnly"
                                                               << "" << true << "Payment Voucher"
                                                               << "(added)";
    }
    void voucherLayouts()
    {
        QFETCH(bool, payment);
        QFETCH(QString, stored);
        QFETCH(QString, setting);
        QFETCH(bool, canAdd);
        QFETCH(QString, names);
        QFETCH(QString, chosen);
        const TKind kind = payment ? TKind::Payment : TKind::Receipt;
        // init() leaves this table alone, so the layouts of the previous data row must go first.
        session().execute(QStringLiteral("DELETE FROM \"DocTemplates\""));
        for (const QString& row : stored.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList idName = row.split(QLatin1Char('='));
            // "R…" rows belong to the receipts when payments are asked for.
            const int type = idName[0].startsWith(QLatin1Char('R')) ? 40 : (payment ? 42 : 40);
            session().execute(QStringLiteral("INSERT INTO \"DocTemplates\" (\"MainID\", \"ID\", "
                                             "\"TemplateName\") VALUES (?, ?, ?)"),
                              {type, idName[0], idName[1]});
        }
        // Written even when empty, so that a default stored by an earlier row does not carry over
        // into this one.
        f_->module->WriteSetting(rcptpymt::DefaultVoucherSetting(kind), setting);
        QList<std::pair<int, QString>> added;
        // Left empty when canAdd is false; PrepareVoucherLayouts must then offer nothing instead
        // of calling it.
        std::function<QString(int, const QString&)> add;
        if (canAdd)
            add = [&](int type, const QString& name) {
                added << std::pair{type, name};
                session().execute(QStringLiteral("INSERT INTO \"DocTemplates\" (\"MainID\", "
                                                 "\"ID\", \"TemplateName\") VALUES (?, 'NEW', ?)"),
                                  {type, name});
                return QStringLiteral("NEW");
            };
        const rcptpymt::TVoucherLayouts got =
            rcptpymt::PrepareVoucherLayouts(*f_->module, kind, add);
        QStringList shown;
        for (const auto& [id, name] : got.Layouts)
            shown << name;
        QCOMPARE(shown.join(QLatin1Char(' ')), names);
        if (chosen == QLatin1String("(added)")) {
            // The layout must be made exactly once and under the type of the kind asked for, 42
            // for payments and 40 for receipts.
            QCOMPARE(added.size(), 1);
            QCOMPARE(added[0].first, payment ? 42 : 40);
            QCOMPARE(got.Chosen, QStringLiteral("NEW"));
            // The new layout's ID must also be stored as the default setting, not just returned as
            // the chosen one.
            QCOMPARE(f_->module->ReadSetting(rcptpymt::DefaultVoucherSetting(kind), {}),
                     QStringLiteral("NEW"));
        } else {
            QVERIFY(added.isEmpty());
            QCOMPARE(got.Chosen, chosen);
        }
    }

    // The other computer records 1.00 at a time, this one 2.00, each through the allocation
    // or through the document's receipts window.
    void twoComputersRecordReceiptsAgainstOneInvoice_data()
    {
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("theirs");
        QTest::newRow("both allocate") << "allocation"
                                       << "allocation";
        QTest::newRow("both in the document's window") << "document"
                                                       << "document";
        QTest::newRow("one each way") << "document"
                                      << "allocation";
    }
    void twoComputersRecordReceiptsAgainstOneInvoice()
    {
        QFETCH(QString, mine);
        QFETCH(QString, theirs);
        // The total of 1000 is far above the 45 recorded, so the invoice stays outstanding and is
        // found by every load on both sides.
        const QString invoice = addDocument(1, 1000);
        constexpr int kEach = 15;
        QProcess* child =
            startOther(QStringLiteral("receipts:%1:%2:%3").arg(kEach).arg(invoice, theirs));
        QStringList refs;
        for (int i = 0; i < kEach; ++i) {
            if (mine == QLatin1String("document")) {
                refs << addDocumentEntry(*f_->module, invoice, 2);
                continue;
            }
            // By the time of the save the other computer may have raised the received total again,
            // so the save has to add to the stored figure and not to the one loaded here.
            TAllocation a = allocationFor(TKind::Receipt, "C1", 2);
            a.Docs[0].AppliedAmt = money(2);
            refs << rcptpymt::SaveAllocation(*f_->module, a, header());
        }
        QVERIFY(child->waitForFinished(120000));
        QVERIFY2(child->exitCode() == 0, child->readAllStandardError().constData());
        // The "ready" line was read in startOther, so each line left with text in it is a
        // reference.
        for (const QByteArray& line : child->readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                refs << QString::fromUtf8(line.trimmed());
        QCOMPARE(refs.size(), 2 * kEach);
        // As a set the references must still number 30: a reference handed to both computers would
        // make it smaller.
        QCOMPARE(QSet<QString>(refs.begin(), refs.end()).size(), 2 * kEach);
        QCOMPARE(entries("Receipt"), 2 * kEach);
        // Fifteen receipts of 2.00 and fifteen of 1.00 make 45. If one computer overwrote the
        // other's total, the sum here would fall short while the entries were all present.
        QCOMPARE(received(invoice), money(3 * kEach));
        QCOMPARE(rcptpymt::StoredEntriesTotal(session(), TKind::Receipt, invoice),
                 money(3 * kEach));
    }

    // Two computers delete an entry each of one invoice at the same moment: the one that writes
    // the invoice's total last must have counted the other's delete.
    void twoComputersDeleteEntriesOfOneInvoice()
    {
        // The starting total of 2 agrees with the two entries of 1 inserted next, one for each
        // computer to delete.
        const QString invoice = addDocument(1, 1000, 2);
        session().execute(QStringLiteral("INSERT INTO \"Receipt\" (\"MainID\", \"ID\", \"Amount\") "
                                         "VALUES (?, 'MINE', 1), (?, 'THEIRS', 1)"),
                          {invoice, invoice});
        QProcess* child = startOther(QStringLiteral("receipts:1:%1:delete").arg(invoice));
        // The other computer is let go once this one has added up the entries and before it
        // writes the total.
        child->readAll();
        // The callback runs inside the delete, at the point where the two computers can get in
        // each other's way. If each counted the other's entry as still there, both would write a
        // total of 1 for an invoice with no entries left.
        QVERIFY(rcptpymt::DeleteEntry(*f_->module, TKind::Receipt, invoice, QStringLiteral("MINE"),
                                      [&] {
                                          child->write("go\n");
                                          child->waitForBytesWritten();
                                          // Gives the other process time to reach its own delete
                                          // while this one has yet to write its total.
                                          QThread::msleep(700);
                                      }));
        QVERIFY(child->waitForFinished(120000));
        QVERIFY2(child->exitCode() == 0, child->readAllStandardError().constData());
        QCOMPARE(entries("Receipt"), 0);
        QCOMPARE(received(invoice), money(0));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The same program plays the other computer: when it was started as a child, ChildMain runs
    // runChild and hands back an exit code, and the tests are not run.
    if (const auto code = testsupport::ChildMain(runChild))
        return *code;
    TestRcptPymt t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_rcptpymt.moc"
