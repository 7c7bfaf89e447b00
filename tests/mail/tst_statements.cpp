// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Customer statements on both engines: the ageing of open documents, the statement messages
// made from it and the filling of their placeholders.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

#include "company/UStatementAgeing.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "mail/UStatementSender.h"
#include "mail/UdgMailMes.h"
#include "mail/UdgMailMessages.h"
#include "mail/UdgNewCustStatements.h"
#include "platform/mail/Transport.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/HtmlEditor.h"
#include "tests/mail/MailFixture.h"
#include "tests/support/CompanyFixture.h"
#include "tests/support/SmtpPeer.h"
#include "ui_UdgMailMes.h"
#include "ui_UdgMailMessages.h"
#include "ui_UdgNewCustStatements.h"

namespace {

// A fixed date instead of today's, so that ages and formatted dates are the same on every run.
const QDate kStatementDate(2026, 12, 31);

// Terms are days of credit: a document becomes overdue once its age is greater than this number.
// Contact and email may be left out, for customers without an address.
void addCustomer(db::Session& s, const QString& id, const QString& name, int terms,
                 const QString& contact = {}, const QString& email = {})
{
    s.execute(
        QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", "
                       "\"CreditTerms\", \"ContactName\", \"Email\") VALUES (?, 1, ?, ?, ?, ?)"),
        {id, name, terms, contact, email});
}

// One document a customer; `spec` is "type:age in days:total[:received]", received "-" NULL.
void addDocument(db::Session& s, const QString& customerID, const QString& spec, int n)
{
    // "1:45:100:30" is a document of type 1, 45 days old, for 100 with 30 received. A missing
    // fourth part or "-" stores NULL, which is not the same as a received amount of 0.
    const QStringList p = spec.split(QLatin1Char(':'));
    const QVariant received =
        p.size() < 4 || p[3] == QLatin1String("-") ? QVariant() : QVariant(p[3].toDouble());
    // The age is subtracted from the statement date, so an age of -1 gives a document dated one
    // day after it. The ID joins customer and n, as in DC1-2, so n must not repeat for the same
    // customer.
    s.execute(QStringLiteral("INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", "
                             "\"DocDate\", \"CustomerID\", \"TotAftTax\", \"TotReceived\") "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {QStringLiteral("D%1-%2").arg(customerID).arg(n), p[0].toInt(),
               QStringLiteral("N%1").arg(n), kStatementDate.addDays(-p[1].toInt()), customerID,
               p[2].toDouble(), received});
}
// An outbox statement message; its ID.
QString addMessage(db::Session& s, int n, const QString& toEmail, int status = 5)
{
    // The number is padded to three digits, M001 for 1, so that ordering by ID gives the order of
    // n.
    const QString id = QStringLiteral("M%1").arg(n, 3, 10, QLatin1Char('0'));
    // The body keeps its placeholder, which is filled when the message is sent. No RecipientID is
    // set, so a test that needs a customer's balance has to add it.
    s.execute(QStringLiteral("INSERT INTO \"MailBox\" (\"ID\", \"EmailTypeID\", \"Created\", "
                             "\"Date\", \"FromName\", \"FromEmail\", \"ToName\", \"ToEmail\", "
                             "\"Subject\", \"Body\", \"DeliveryStatusID\") VALUES "
                             "(?, 10, ?, ?, 'Accounts', 'accounts@acme.test', ?, ?, ?, "
                             "'<p>Dear %CustomerName%</p>', ?)"),
              {id, kStatementDate, kStatementDate, QStringLiteral("Customer %1").arg(n), toEmail,
               QStringLiteral("Statement %1").arg(n), status});
    return id;
}

mail::SmtpSettings peerSettings(const SmtpPeer& peer)
{
    // Only host and port are set; everything else keeps its default. The port chosen decides how
    // the peer behaves.
    mail::SmtpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = peer.port(QStringLiteral("plain"));
    return settings;
}

bool waitIdle(const TStatementSender& sender)
{
    // qWait runs the event loop, which the sender needs to make progress; a plain sleep would
    // block it. After 20 seconds the wait gives up, and the result is false if the sender is still
    // busy.
    QElapsedTimer t;
    t.start();
    while (sender.Busy() && t.elapsed() < 20000)
        QTest::qWait(10);
    return !sender.Busy();
}

} // namespace

// Follows a statement through its stages: BuildAgeing fills a list of customers,
// CreateStatementMails stores a message for each selected one, and TStatementSender fills the
// placeholders and sends. The wizard and the two message windows are driven through their
// controls. Each test except pdfNameIsPadded opens its own company, so rows from one test are not
// seen by another.
class TestStatements : public QObject {
    Q_OBJECT

private slots:
    void ageing_data()
    {
        // Days overdue are the document's age less the customer's terms. The buckets overlap: an
        // amount 95 days overdue is counted in all of them, not just in the last.
        QTest::addColumn<QString>("documents");
        QTest::addColumn<int>("terms");
        // Empty: no row for the customer; otherwise BalDue, Overdue, > 30, > 60, > 90.
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("dated on the statement date")
            << "1:0:100" << 0 << QStringList{"100", "", "", "", ""};
        // With this row and the next the limit is fixed exactly: at terms of 10, an age of 10
        // gives 0 days overdue and an age of 11 gives 1.
        QTest::newRow("at its terms, not yet overdue")
            << "1:10:100" << 10 << QStringList{"100", "", "", "", ""};
        QTest::newRow("one day past its terms")
            << "1:11:100" << 10 << QStringList{"100", "100", "", "", ""};
        QTest::newRow("95 days overdue in every bucket")
            << "1:95:100" << 0 << QStringList{"100", "100", "100", "100", "100"};
        // The 500 is dated the day after the statement and is left out. The other document, 45
        // days overdue, counts in Overdue and > 30 but not in > 60.
        QTest::newRow("a later document is skipped")
            << "1:-1:500;3:45:40" << 0 << QStringList{"40", "40", "40", "", ""};
        // 50 - 50 leaves 0, and a customer whose balance is zero gets no row at all.
        QTest::newRow("credit note nets the invoice to zero")
            << "1:5:50;2:5:50" << 0 << QStringList{};
        // A credit larger than the invoices gives a negative balance, which is kept and aged like
        // any other: 40 days puts -70 in Overdue and > 30.
        QTest::newRow("credit balance counts")
            << "2:40:70" << 0 << QStringList{"-70", "-70", "-70", "", ""};
        // 100 - 30 leaves 70 at 45 days, and 20 at 2 days is all open. Both are overdue, so the
        // sum is 90, but only the 70 is past 30 days. If NULL were not read as 0 the 20 would be
        // lost from the sum.
        QTest::newRow("part paid, NULL received read as 0")
            << "1:45:100:30;3:2:20:-" << 0 << QStringList{"90", "90", "70", "", ""};
        QTest::newRow("paid in full") << "1:5:100:100" << 0 << QStringList{};
    }
    void ageing()
    {
        QFETCH(QString, documents);
        QFETCH(int, terms);
        QFETCH(QStringList, expected);
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        db::Session& s = f.module->dbMainSession();
        addCustomer(s, QStringLiteral("C1"), QStringLiteral("Case"), terms);
        // A neighbour with an open invoice shows that each customer is aged on its own.
        addCustomer(s, QStringLiteral("C2"), QStringLiteral("Neighbour"), 0);
        // This document is 100 days old for 9, so any mixing of the two customers would change
        // amounts in both rows.
        addDocument(s, QStringLiteral("C2"), QStringLiteral("1:100:9"), 0);
        int n = 0;
        // The number goes up with each document to keep the IDs of one customer distinct.
        for (const QString& d : documents.split(QLatin1Char(';')))
            addDocument(s, QStringLiteral("C1"), d, ++n);

        TSelCustomers sel(f.module->memoryTables());
        BuildAgeing(*f.module, sel, kStatementDate);
        // The neighbour's row must be there in every case, also when the customer under test has
        // none.
        QVERIFY(sel.locate({QStringLiteral("CustomerID")}, {QStringLiteral("C2")}));
        QCOMPARE(sel.value(QStringLiteral("BalDue")).value<db::Currency>(),
                 db::Currency::fromUnits(9));
        // Counting the rows shows that a customer with nothing open is really left out: only the
        // neighbour remains.
        QCOMPARE(sel.recordCount(), expected.isEmpty() ? 1 : 2);
        // The balance worked out again when a message is sent comes from a different call than the
        // list, so both are compared with the same expected amounts.
        const TdmodMain2::TBalance atSend =
            f.module->CustomerBalanceAt(QStringLiteral("C1"), kStatementDate);
        // With no row for C1 there is nothing to locate; the balance must be zero and the test
        // ends here.
        if (expected.isEmpty()) {
            QCOMPARE(atSend.AmountDue, db::Currency());
            return;
        }
        QVERIFY(sel.locate({QStringLiteral("CustomerID")}, {QStringLiteral("C1")}));
        const char* columns[] = {"BalDue", "Overdue", "Overdue30", "Overdue60", "Overdue90"};
        for (int i = 0; i < 5; ++i) {
            const QVariant v = sel.value(QLatin1String(columns[i]));
            // An amount that does not apply is NULL in the list and not 0, so an empty expected
            // text is matched against isNull().
            QVERIFY2(v.isNull() == expected[i].isEmpty(), columns[i]);
            if (!v.isNull())
                QCOMPARE(v.value<db::Currency>(), db::Currency::fromString(expected[i]));
        }
        // The message sent later shows the same amounts as the wizard did.
        QCOMPARE(atSend.AmountDue, db::Currency::fromString(expected[0]));
        // The balance uses a zero amount where the list has NULL, so an empty expected text stands
        // for zero here.
        QCOMPARE(atSend.AmountOverdue,
                 expected[1].isEmpty() ? db::Currency() : db::Currency::fromString(expected[1]));
    }

    void placeholders_data()
    {
        // The braces mark values that are known only when the test runs, since money and date
        // texts come from the company's formatter and the company name from the database.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // {due}, {overdue}: the money texts
        // The name holds & and < to show that values are escaped for HTML, and it is long enough
        // to show that it is not cut short.
        QTest::newRow("any letter case, values escaped")
            << "%customername% of %OWNCOMPANYNAME% for %ContactName%"
            << "Tom &amp; &lt;Jerry&gt; Trading Company Limited of {company} for Ann";
        // The only amount is in lower case, so a test for whether amounts are needed must ignore
        // case as well, or the placeholder would stay unfilled.
        QTest::newRow("a lone amount in lower case") << "Due: %amountdue%"
                                                     << "Due: {due}";
        QTest::newRow("both amounts") << "%AmountDue%/%AmountOverDue%"
                                      << "{due}/{overdue}";
        QTest::newRow("statement date") << "At %StatementDate%"
                                        << "At {date}";
        // A single percent sign is ordinary text and has to come through untouched.
        QTest::newRow("no placeholder") << "100% sure"
                                        << "100% sure";
    }
    void placeholders()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        db::Session& s = f.module->dbMainSession();
        const QString name = QStringLiteral("Tom & <Jerry> Trading Company Limited");
        addCustomer(s, QStringLiteral("C1"), name, 10, QStringLiteral("Ann"),
                    QStringLiteral("ann@example.com"));
        // With terms of 10 days the first document is one day overdue and the second is not due
        // yet. So the amount due is 100 + 25.5 = 125.5 and the overdue part is 100, two different
        // numbers that cannot be confused.
        addDocument(s, QStringLiteral("C1"), QStringLiteral("1:11:100"), 1);
        addDocument(s, QStringLiteral("C1"), QStringLiteral("1:1:25.5"), 2);
        const ui::Formatter& fmt = f.module->CompanyFormatter();
        expected.replace(QStringLiteral("{due}"),
                         fmt.formatCurrency(db::Currency::fromString(QStringLiteral("125.5"))));
        expected.replace(QStringLiteral("{overdue}"),
                         fmt.formatCurrency(db::Currency::fromUnits(100)));
        expected.replace(QStringLiteral("{date}"), fmt.formatDate(kStatementDate));
        // The name is escaped here too, because the filled text is HTML and the company's name may
        // itself hold special characters.
        expected.replace(QStringLiteral("{company}"),
                         s.selectValue(QStringLiteral("SELECT \"Name\" FROM \"Company\""))
                             .toString()
                             .toHtmlEscaped());
        QCOMPARE(f.module->FillStatementPlaceholders(text, QStringLiteral("C1"),
                                                     QStringLiteral("Ann"), name, kStatementDate),
                 expected);
    }

    void paypalLinkAndReceiptBetweenSends()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        db::Session& s = f.module->dbMainSession();
        // The table is emptied first so that the row inserted next is the only one holding the
        // payment settings.
        s.execute(QStringLiteral("DELETE FROM \"EmailBody\""));
        s.execute(QStringLiteral("INSERT INTO \"EmailBody\" (\"PaypalEmailAC\", "
                                 "\"PaypalCurrency\", \"PaypalDisplayText\") VALUES "
                                 "('pay@acme.test', 'USD', 'Pay <now>')"));
        addCustomer(s, QStringLiteral("C1"), QStringLiteral("Tom"), 0);
        // At 40 days with no terms the document is both due and overdue, so both links have an
        // amount to show.
        addDocument(s, QStringLiteral("C1"), QStringLiteral("1:40:100"), 1);
        const QString text = QStringLiteral("%paypallinkamountdue% | %PaypalLinkAmountOverDue%");
        // Each call works out the whole text again, which is what lets the test see a change made
        // between two calls.
        auto fill = [&] {
            return f.module->FillStatementPlaceholders(text, QStringLiteral("C1"), {},
                                                       QStringLiteral("Tom"), kStatementDate);
        };
        const QString first = fill();
        QVERIFY2(first.startsWith(QLatin1String("<a href=\"https://")), qPrintable(first));
        // The & that follows is matched too, which pins the end of the number: neither 1000 nor
        // 100.50 would pass. It appears as &amp; because the address stands inside an HTML
        // attribute.
        QVERIFY2(first.contains(QLatin1String("amount=100&amp;")), qPrintable(first));
        // Covers the escaped link text and, in one go, that the second placeholder became a link
        // of its own after the separator.
        QVERIFY2(first.contains(QLatin1String(">Pay &lt;now&gt;</a> | <a href=")),
                 qPrintable(first));
        // A receipt recorded between two sends shows in the next one.
        s.execute(QStringLiteral("UPDATE \"DocMain\" SET \"TotReceived\" = 60"));
        // The open amount is now 100 - 60 = 40. A balance kept from the first call would still
        // show 100.
        QVERIFY2(fill().contains(QLatin1String("amount=40&amp;")), qPrintable(fill()));
    }

    void statementMessages()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        db::Session& s = f.module->dbMainSession();
        // The name is 42 characters long, and the check on ToName expects all of them.
        const QString longName = QStringLiteral("A Name Well Past Thirty Characters Limited");
        addCustomer(s, QStringLiteral("C1"), longName, 0, QStringLiteral("Ann"),
                    QStringLiteral("ann@example.com"));
        addCustomer(s, QStringLiteral("C2"), QStringLiteral("Bert"), 0);
        addCustomer(s, QStringLiteral("C3"), QStringLiteral("Cleo"), 0);
        for (const char* id : {"C1", "C2", "C3"})
            addDocument(s, QLatin1String(id), QStringLiteral("1:3:10"), 1);
        TSelCustomers sel(f.module->memoryTables());
        BuildAgeing(*f.module, sel, kStatementDate);
        QVERIFY(sel.locate({QStringLiteral("CustomerID")}, {QStringLiteral("C3")}));
        // Only C3 is switched off and two messages are expected, so the rows of C1 and C2 must
        // come from BuildAgeing already selected.
        sel.edit();
        sel.setValue(QStringLiteral("Sel"), false);
        sel.post();
        // The values are set by position, and six of the seven are strings. Changing the order of
        // the members would still compile and put texts in the wrong columns.
        TStatementSetup setup{kStatementDate,
                              QStringLiteral("Me"),
                              QStringLiteral("me@acme.test"),
                              QStringLiteral("bcc@acme.test"),
                              QStringLiteral("Statement"),
                              QStringLiteral("<p>Dear %ContactName%</p>"),
                              QStringLiteral("L1")};
        QCOMPARE(CreateStatementMails(*f.module, sel, setup), 2);
        // Ordered by customer, so row 0 is C1, which has a contact and an address, and row 1 is
        // C2, which has neither.
        const db::Result rows =
            s.select(QStringLiteral("SELECT * FROM \"MailBox\" ORDER BY \"RecipientID\""));
        QCOMPARE(rows.size(), std::size_t(2));
        QCOMPARE(rows.value(0, "ToName").toString(), longName);
        QCOMPARE(rows.value(0, "ToEmail").toString(), QStringLiteral("\"Ann\" <ann@example.com>"));
        // The body is stored with its placeholder still in it; filling is left to the moment of
        // sending, so the amounts are those of that moment.
        QCOMPARE(rows.value(0, "Body").toString(), setup.Body);
        QCOMPARE(rows.value(0, "DeliveryStatusID").toInt(), TdmodMain2::kStatusOutbox);
        QCOMPARE(rows.value(0, "Date").toDate(), kStatementDate);
        QCOMPARE(rows.value(0, "LayoutID").toString(), QStringLiteral("L1"));
        // A customer without an address still gets a message, with an empty ToEmail, so that the
        // user can find it and complete it.
        QCOMPARE(rows.value(1, "ToEmail").toString(), QString());
        QCOMPARE(rows.value(1, "ID").toString().size(), 12);

        // A failure part way stores none of the run and leaves nothing pending in the list.
        int posts = 0;
        // The hook lets the first row through and throws on the second, so there is already one
        // row of this run to undo when the failure comes.
        f.module->qMailBox.beforeWriteRow = [&](db::Dataset&, const std::vector<QVariant>*) {
            if (++posts == 2)
                throw std::runtime_error("disk full");
        };
        QVERIFY_THROWS_EXCEPTION(std::exception, CreateStatementMails(*f.module, sel, setup));
        // The hook refers to the local counter and would throw again on a later count of two, so
        // it is removed before the module is used further.
        f.module->qMailBox.beforeWriteRow = nullptr;
        QVERIFY(!f.module->qMailBox.hasPendingUpdates());
        // The two rows are those of the first run; a left-over row from the failed run would make
        // three.
        QCOMPARE(s.select(QStringLiteral("SELECT \"ID\" FROM \"MailBox\"")).size(), std::size_t(2));
    }

    void wizardThroughItsPages()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        db::Session& s = f.module->dbMainSession();
        addCustomer(s, QStringLiteral("C1"), QStringLiteral("Alpha & Co"), 0, QStringLiteral("Ann"),
                    QStringLiteral("ann@example.com"));
        addCustomer(s, QStringLiteral("C2"), QStringLiteral("Beta"), 0);
        addCustomer(s, QStringLiteral("C3"), QStringLiteral("Gamma"), 0);
        addDocument(s, QStringLiteral("C1"), QStringLiteral("1:95:100"), 1);
        addDocument(s, QStringLiteral("C2"), QStringLiteral("1:5:20"), 1);
        addDocument(s, QStringLiteral("C3"), QStringLiteral("1:45:30"), 1);
        // The wizard takes its subject and body from this stored message; both are checked on the
        // second page.
        s.execute(
            QStringLiteral("INSERT INTO \"MailBoxCannedMes\" (\"ID\", \"EmailTypeID\", "
                           "\"MessageName\", \"Subject\", \"MessageText\") VALUES "
                           "('M1', 10, 'Monthly', 'Your statement', '<p>Dear %ContactName%</p>')"));
        // The layout is offered by name on the last page, and its ID is what the stored messages
        // must hold.
        s.execute(QStringLiteral("INSERT INTO \"RptDetail\" (\"ID\", \"MainID\", \"Name\") "
                                 "VALUES ('L1', 720, 'Statement')"));

        // Everything the wizard reads has been inserted before it is built.
        TdgNewCustStatements w(*f.main, *f.module);
        auto& ui = w.form();
        w.show();
        QCOMPARE(w.pgctrlNewCoy->currentIndex(), 0);
        QVERIFY(!w.btnBack->isVisible());
        ui.dtpStatementDate->setDate(kStatementDate);
        QTest::mouseClick(ui.btnSearch, Qt::LeftButton);
        QCOMPARE(ui.lblRecordsFound->text(), QStringLiteral("Records Found: 3"));
        // Search is switched off once its result is shown; narrowing that result is done with the
        // Show button.
        QVERIFY(!ui.btnSearch->isEnabled());
        // Only balances more than 30 days overdue and above 50: Alpha.
        ui.cbBalanceKind->setCurrentIndex(2);
        // Alpha has 100 at 95 days, Gamma 30 at 45 days, and Beta is only 5 days overdue. The kind
        // leaves Alpha and Gamma, and the amount then removes Gamma.
        ui.edtAmount->setText(QStringLiteral("50"));
        QTest::mouseClick(ui.btnShow, Qt::LeftButton);
        QCOMPARE(ui.lblRecordsFound->text(), QStringLiteral("Records Found: 1"));
        // Kind and amount are set back, and all three customers return without a new search.
        ui.cbBalanceKind->setCurrentIndex(0);
        ui.edtAmount->setText(QStringLiteral("0"));
        QTest::mouseClick(ui.btnShow, Qt::LeftButton);
        QCOMPARE(ui.lblRecordsFound->text(), QStringLiteral("Records Found: 3"));
        // Select All off: nothing chosen, the wizard stays.
        QTest::mouseClick(ui.chkSelectAll, Qt::LeftButton);
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        // value() gives an empty text when no such prompt exists, so a missing prompt fails the
        // comparison and does not crash the test. The index counts the prompts of the whole test,
        // so another prompt earlier on would shift all that follow.
        QCOMPARE(f.prompt.shown.value(0), QStringLiteral("You have not selected any customers"));
        QCOMPARE(w.pgctrlNewCoy->currentIndex(), 0);
        QTest::mouseClick(ui.chkSelectAll, Qt::LeftButton);
        testsupport::saveShot(w, QStringLiteral("statements-wizard-customers"));
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        QCOMPARE(w.pgctrlNewCoy->currentIndex(), 1);
        QCOMPARE(ui.edtSubject->text(), QStringLiteral("Your statement"));
        QVERIFY(w.editor()->textEdit()->toPlainText().contains(QLatin1String("%ContactName%")));

        // Each wrong entry is tried on its own and put right before the next, so that every
        // refusal has one cause.
        ui.edtFromName->clear();
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        QCOMPARE(f.prompt.shown.value(1),
                 QStringLiteral("\"From Name\" or \"Email Subject\" cannot be left blank"));
        ui.edtFromName->setText(QStringLiteral("Accounts"));
        ui.edtFromEmail->setText(QStringLiteral("accounts"));
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        // Only the start of the message is compared, so the explanation after it may be worded
        // freely.
        QVERIFY(f.prompt.shown.value(2).startsWith(QLatin1String("\"From Email\" is invalid. ")));
        QCOMPARE(w.pgctrlNewCoy->currentIndex(), 1);
        ui.edtFromEmail->setText(QStringLiteral("accounts@acme.test"));
        testsupport::saveShot(w, QStringLiteral("statements-wizard-email"));
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        QCOMPARE(w.pgctrlNewCoy->currentIndex(), 2);
        // The count is of selected customers and has to match the number of rows found after the
        // last click.
        QCOMPARE(ui.lblCount->text(), QStringLiteral("Number of Statements To Create : 3"));
        // The same button that moved between pages now creates the messages, so one more click
        // ends the wizard.
        QCOMPARE(w.btnOK->text(), QStringLiteral("C&reate Statements"));
        QCOMPARE(ui.cbLayout->currentText(), QStringLiteral("Statement"));
        testsupport::saveShot(w, QStringLiteral("statements-wizard-finalize"));
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        const db::Result rows =
            s.select(QStringLiteral("SELECT * FROM \"MailBox\" ORDER BY \"ToName\""));
        QCOMPARE(rows.size(), std::size_t(3));
        // The & is stored as it is: ToName is plain text, and escaping belongs to the filling of
        // the HTML body.
        QCOMPARE(rows.value(0, "ToName").toString(), QStringLiteral("Alpha & Co"));
        QCOMPARE(rows.value(0, "FromEmail").toString(), QStringLiteral("accounts@acme.test"));
        QCOMPARE(rows.value(0, "LayoutID").toString(), QStringLiteral("L1"));
        // Only the inner part of the editor's document is stored, without the head that a
        // QTextEdit writes around it.
        QVERIFY(!rows.value(0, "Body").toString().contains(QLatin1String("<head")));
        QVERIFY(rows.value(0, "Body").toString().contains(QLatin1String("%ContactName%")));
    }

    void batchesReconnectAndEndWithQuit()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        SmtpPeer peer;
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        db::Session& s = f.module->dbMainSession();
        QStringList ids;
        // Seven messages in batches of three leave an incomplete last batch, which has to be sent
        // and closed like the full ones.
        for (int n = 1; n <= 7; ++n)
            ids << addMessage(s, n, QStringLiteral("c%1@example.com").arg(n));
        // Already sent: listed before the run started, but never sent twice.
        ids << addMessage(s, 8, QStringLiteral("c8@example.com"), TdmodMain2::kStatusSent);
        mail::CurlTransport curl;
        TStatementSender sender(*f.module, curl);
        QStringList log;
        // The lines are collected as they are emitted; the flag that comes with each is ignored.
        connect(&sender, &TStatementSender::logLine, [&](const QString& l, bool) { log << l; });
        // The last two arguments are the batch size, 3, and the pause between batches in seconds,
        // 0, which keeps the test quick.
        sender.SendAll(ids, peerSettings(peer), 3, 0);
        QVERIFY(waitIdle(sender));
        QCOMPARE(sender.SentCount(), 7);
        const QList<QJsonObject> got = peer.messages();
        QCOMPARE(got.size(), 7);
        QList<int> connections;
        QList<int> perConnection;
        // Groups the messages by connection. A new group starts whenever the number differs from
        // the last one seen, so a connection used again later would show up as an extra group.
        for (const QJsonObject& m : got) {
            const int c = m[QStringLiteral("connection")].toInt();
            if (connections.isEmpty() || connections.last() != c) {
                connections << c;
                perConnection << 0;
            }
            ++perConnection.last();
        }
        // 7 = 3 + 3 + 1: a new connection is opened after every third message.
        QCOMPARE(perConnection, (QList<int>{3, 3, 1}));
        // The peer lists the connections that ended with QUIT. Comparing the lists shows that each
        // was closed properly, in the order in which they were opened.
        QCOMPARE(peer.quits(), connections);
        // The text received has the name in place of the placeholder, so the filling was done on
        // the way out.
        QCOMPARE(got[0][QStringLiteral("parts")]
                     .toArray()[0]
                     .toObject()[QStringLiteral("text")]
                     .toString()
                     .contains(QLatin1String("Dear Customer 1")),
                 true);
        // Sending has to set both the status and the time. Message 8 was inserted without a
        // SentOn, so it is not among the seven.
        QCOMPARE(s.select(QStringLiteral("SELECT \"ID\" FROM \"MailBox\" WHERE "
                                         "\"DeliveryStatusID\" = 10 AND \"SentOn\" IS NOT NULL"))
                     .size(),
                 std::size_t(7));
        // The pause is announced even when it lasts no time, so the text is there with a 0.
        QVERIFY(log.contains(QStringLiteral("Pausing 0secs before starting next batch")));
        QCOMPARE(log.last(), QStringLiteral("Number of messages sent : 7"));
    }

    void failuresStayOnTheirOwnRows()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        SmtpPeer peer;
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        db::Session& s = f.module->dbMainSession();
        // Two good messages surround two bad ones. The second has no address and fails before the
        // peer is involved; the third is refused by the peer. The fourth shows that the run goes
        // on after both.
        const QStringList ids{addMessage(s, 1, QStringLiteral("one@example.com")),
                              addMessage(s, 2, QString()),
                              addMessage(s, 3, QStringLiteral("nobody@example.com")),
                              addMessage(s, 4, QStringLiteral("four@example.com"))};
        mail::CurlTransport curl;
        TStatementSender sender(*f.module, curl);
        // Batch size 0 is taken as 1.
        sender.SendAll(ids, peerSettings(peer), 0, 0);
        QVERIFY(waitIdle(sender));
        QCOMPARE(peer.messageCount(), 2);
        // Messages 1, 3 and 4 each had a connection of their own at batch size 1, the refused one
        // included, which makes three.
        QCOMPARE(peer.quits().size(), 3); // the empty address took no place in a batch
        // Ordering by ID puts message n in row n - 1.
        const db::Result rows = s.select(QStringLiteral(
            "SELECT \"DeliveryStatusID\", \"Remarks\" FROM \"MailBox\" ORDER BY \"ID\""));
        QCOMPARE(rows.value(0, "DeliveryStatusID").toInt(), TdmodMain2::kStatusSent);
        QCOMPARE(rows.value(1, "DeliveryStatusID").toInt(), TdmodMain2::kStatusFailed);
        QCOMPARE(rows.value(1, "Remarks").toString(),
                 QStringLiteral("\"To Email\" address not specified"));
        QCOMPARE(rows.value(2, "DeliveryStatusID").toInt(), TdmodMain2::kStatusFailed);
        // The server's own reply is kept in the remarks, so that the user can see why this one
        // address failed.
        QVERIFY2(
            rows.value(2, "Remarks").toString().contains(QLatin1String("550 5.1.1 No such user")),
            qPrintable(rows.value(2, "Remarks").toString()));
        QCOMPARE(rows.value(3, "DeliveryStatusID").toInt(), TdmodMain2::kStatusSent);
        QCOMPARE(sender.FailedCount(), 2);
    }

    void abortLeavesTheMessageInTheOutbox()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        SmtpPeer peer;
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        db::Session& s = f.module->dbMainSession();
        const QString id = addMessage(s, 1, QStringLiteral("one@example.com"));
        mail::CurlTransport curl;
        TStatementSender sender(*f.module, curl);
        mail::SmtpSettings settings = peerSettings(peer);
        // The same host at the port where the peer stops answering, so the transfer cannot finish
        // by itself.
        settings.port = peer.port(QStringLiteral("stall"));
        sender.SendAll({id}, settings, 5, 0);
        // Long enough for the transfer to start and hang. If it had ended by now, the next check
        // would fail and the abort would prove nothing.
        QTest::qWait(700);
        QVERIFY(sender.Busy());
        sender.Abort();
        QVERIFY(sender.Busy()); // idle only once the transfer has really stopped
        QVERIFY(waitIdle(sender));
        // An aborted message is neither sent nor failed: it stays in the outbox and can be sent in
        // a later run. There is only one row, so no condition is needed.
        QCOMPARE(
            s.selectValue(QStringLiteral("SELECT \"DeliveryStatusID\" FROM \"MailBox\"")).toInt(),
            TdmodMain2::kStatusOutbox);
        QCOMPARE(sender.SentCount() + sender.FailedCount(), 0);
    }

    void messagesWindowSearchesAndSends()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        SmtpPeer peer;
        QVERIFY2(peer.isRunning(), qPrintable(peer.error()));
        testsupport::MailComputer pc;
        const QString server = pc.addServer(QStringLiteral("Peer"), QStringLiteral("127.0.0.1"),
                                            peer.port(QStringLiteral("plain")));
        db::Table& t = pc.client->tMailServers();
        t.edit();
        // Two messages a connection and no pause. With three messages in the outbox this makes two
        // connections, which the count of QUITs below confirms.
        t.setValue(QStringLiteral("Reconnect"), 2);
        t.setValue(QStringLiteral("Pause"), 0);
        t.post();
        // The window is given no server by the test and sends through the default one, so it has
        // to be set before sending.
        pc.client->SetDefaultMailServerID(server);
        mail::CurlTransport curl;
        SetMailTransport(&curl);
        db::Session& s = f.module->dbMainSession();
        const QDate today = QDate::currentDate();
        int n = 0;
        for (const char* name : {"O'Brien Ltd", "100% Pure", "Plain Co"}) {
            ++n;
            const QString id = addMessage(s, n, QStringLiteral("c%1@example.com").arg(n));
            // Created is moved from the fixed statement date to today, since the test enters no
            // dates and expects all three messages when the window opens.
            s.execute(QStringLiteral("UPDATE \"MailBox\" SET \"ToName\" = ?, \"Created\" = ? "
                                     "WHERE \"ID\" = ?"),
                      {QLatin1String(name), today, id});
        }
        TdgMailMessages w(*f.main, *f.module, *pc.client, dpmFull);
        auto& ui = w.form();
        w.show();
        QCOMPARE(ui.lblCount->text(), QStringLiteral("Records Found: 3"));
        QVERIFY(ui.btnOutbox->isChecked());
        QVERIFY(ui.btnSendAll->isEnabled());
        // Each text is hard in its own way. An apostrophe would end an SQL string, and a percent
        // sign taken as a wildcard would find all three rows. The lower case "plain" has to find
        // "Plain Co".
        const std::pair<const char*, const char*> searches[] = {
            {"'", "O'Brien Ltd"}, {"%", "100% Pure"}, {"plain", "Plain Co"}};
        for (const auto& [text, found] : searches) {
            ui.edtSearch->setText(QLatin1String(text));
            QTest::keyClick(ui.edtSearch, Qt::Key_Return);
            QCOMPARE(ui.lblCount->text(), QStringLiteral("Records Found: 1"));
            // The count alone could hide a wrong match, so the current row of the shared query is
            // compared too.
            QCOMPARE(f.module->qMailBox.value(QStringLiteral("ToName")).toString(),
                     QLatin1String(found));
        }
        // Clearing the field does not search by itself; the click on the sent box does, so its
        // count of 0 is not caused by the old search text.
        ui.edtSearch->clear();
        QTest::mouseClick(ui.btnSentBox, Qt::LeftButton);
        QCOMPARE(ui.lblCount->text(), QStringLiteral("Records Found: 0"));
        QVERIFY(!ui.btnSendAll->isEnabled());
        QVERIFY(!ui.btnSend->isEnabled());
        QTest::mouseClick(ui.btnOutbox, Qt::LeftButton);
        testsupport::saveShot(w, QStringLiteral("statements-messages"));

        // The answer is queued first because the question is asked within the click.
        f.prompt.answer(ui::Answer::Yes);
        QTest::mouseClick(ui.btnSendAll, Qt::LeftButton);
        QCOMPARE(f.prompt.shown.value(0), QStringLiteral("Send all 3 messages in the outbox ?"));
        // The click returns while the messages are still going out, so the busy state can be
        // checked here before the event loop runs again.
        QVERIFY(w.Busy());
        // The Send button serves as Abort during the run and gets its caption back at the end.
        QCOMPARE(ui.btnSend->text(), QStringLiteral("&Abort"));
        QVERIFY(!w.grid()->isEnabled());
        QVERIFY(testsupport::waitFor([&] { return !w.Busy(); }));
        testsupport::saveShot(w, QStringLiteral("statements-messages-sent"));
        QCOMPARE(peer.messageCount(), 3);
        QCOMPARE(peer.quits().size(), 2);
        // The list is read again after the run: the messages are no longer in the outbox, so it is
        // empty.
        QCOMPARE(ui.lblCount->text(), QStringLiteral("Records Found: 0"));
        QVERIFY(w.grid()->isEnabled());
        QCOMPARE(ui.btnSend->text(), QStringLiteral("&Send"));
        QVERIFY(w.LogLines().contains(QStringLiteral("Number of messages sent : 3")));
    }

    void messageEditor()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        db::Session& s = f.module->dbMainSession();
        addCustomer(s, QStringLiteral("C1"), QStringLiteral("Tom"), 0);
        addDocument(s, QStringLiteral("C1"), QStringLiteral("1:3:10"), 1);
        // One message without an address, which may be a draft but not go to the outbox, and one
        // already sent, which must not change any more.
        addMessage(s, 1, QString());
        addMessage(s, 2, QStringLiteral("two@example.com"), TdmodMain2::kStatusSent);
        s.execute(QStringLiteral("UPDATE \"MailBox\" SET \"RecipientID\" = 'C1', "
                                 "\"Body\" = '<p>Due %AmountDue%</p>'"));
        // The editor is given no ID: it works on the current row of this shared query, so each
        // block below first locates its message and then builds the window.
        db::Query& q = f.module->qMailBox;
        q.setParam(QStringLiteral("EmailType"), TdmodMain2::kEmailTypeStatement);
        f.module->OpenDataSet(q);
        // Reads the stored status from the table and not from the query, so that an edit not yet
        // saved is not taken for a result.
        const auto status = [&](const char* id) {
            return s
                .selectValue(QStringLiteral("SELECT \"DeliveryStatusID\" FROM \"MailBox\" "
                                            "WHERE \"ID\" = ?"),
                             {QLatin1String(id)})
                .toInt();
        };
        {
            QVERIFY(q.locate({QStringLiteral("ID")}, {QStringLiteral("M001")}));
            TdgMailMes m(*f.main, *f.module);
            m.show();
            QTest::mouseClick(m.form().btnSaveOutbox, Qt::LeftButton);
            QCOMPARE(f.prompt.shown.value(0),
                     QStringLiteral("Cannot save to outbox. Invalid \"To Email\""));
            QVERIFY(m.isVisible());
            // To is made valid together with this, so that the refusal that follows can only be
            // about the CC address.
            m.form().edtCC->setText(QStringLiteral("no-at-sign"));
            m.form().edtTo->setText(QStringLiteral("one@example.com"));
            QTest::mouseClick(m.form().btnSaveOutbox, Qt::LeftButton);
            QCOMPARE(f.prompt.shown.value(1),
                     QStringLiteral("Cannot save to outbox. Invalid \"CC Email\""));
            // Both addresses are emptied again: a draft is accepted with fields missing that the
            // outbox insists on.
            m.form().edtCC->clear();
            m.form().edtTo->clear();
            QTest::mouseClick(m.form().btnSaveDraft, Qt::LeftButton);
            QCOMPARE(m.result(), int(QDialog::Accepted));
            QCOMPARE(status("M001"), TdmodMain2::kStatusDraft);
            const QString body =
                s.selectValue(
                     QStringLiteral("SELECT \"Body\" FROM \"MailBox\" WHERE \"ID\" = 'M001'"))
                    .toString();
            // The placeholder has to survive the way through the editor and back, or the amount
            // could not be filled at sending. The head that the editor adds must not be stored.
            QVERIFY2(body.contains(QLatin1String("%AmountDue%")) &&
                         !body.contains(QLatin1String("<head")),
                     qPrintable(body));
        }
        {
            // A sent message opens read-only and cannot be queued again.
            QVERIFY(q.locate({QStringLiteral("ID")}, {QStringLiteral("M002")}));
            TdgMailMes m(*f.main, *f.module);
            m.show();
            QVERIFY(m.ReadOnly());
            QCOMPARE(m.form().btnCancel->text(), QStringLiteral("&Close"));
            QVERIFY(!m.form().btnSendNow->isEnabled());
            QVERIFY(!m.form().btnSaveOutbox->isEnabled());
            QVERIFY(!m.form().btnSaveDraft->isEnabled());
            QVERIFY(!m.editor()->toolBar()->isVisible());
            // Called directly, past the disabled buttons, to show that SaveMessage itself leaves a
            // read-only message alone.
            m.SaveMessage(TdmodMain2::kStatusOutbox);
            QCOMPARE(status("M002"), TdmodMain2::kStatusSent);
        }
        {
            // A preview shows the filled cover and stores nothing of it.
            QVERIFY(q.locate({QStringLiteral("ID")}, {QStringLiteral("M001")}));
            TdgMailMes m(*f.main, *f.module);
            // The preview text is set before the window is shown and makes it read-only, although
            // the message itself is a draft that could be edited.
            m.SetPreview(QStringLiteral("<p>Due $10.00</p>"));
            m.show();
            testsupport::saveShot(m, QStringLiteral("statements-message-preview"));
            QVERIFY(m.ReadOnly());
            // If this stored anything, the status would become outbox and the filled amount would
            // replace the placeholder; the two checks below look for exactly that.
            m.SaveMessage(TdmodMain2::kStatusOutbox);
            QTest::mouseClick(m.form().btnCancel, Qt::LeftButton);
            QVERIFY(s.selectValue(QStringLiteral("SELECT \"Body\" FROM \"MailBox\" WHERE "
                                                 "\"ID\" = 'M001'"))
                        .toString()
                        .contains(QLatin1String("%AmountDue%")));
            QCOMPARE(status("M001"), TdmodMain2::kStatusDraft);
        }
    }

    void pdfNameIsPadded()
    {
        // The slash is dropped because it would act as a folder separator in a path. The day 5 is
        // written as 05, so the date always has eight digits and names sort by date.
        QCOMPARE(StatementPdfName(QStringLiteral("Tom/Jerry"), QDate(2026, 12, 5)),
                 QStringLiteral("TomJerry-20261205.pdf"));
    }
};

QTEST_MAIN(TestStatements)
#include "tst_statements.moc"
