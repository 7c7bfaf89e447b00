// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The receipts and payments windows driven as a user would: the allocation window's modes,
// defaults, knock-off, save and close question.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/SearchComboBox.h"
#include "records/UDocOperations.h"
#include "records/UdgNewRcptPymt.h"
#include "records/UdgRcptPymtsList.h"
#include "records/UdgRcptsPymtsBase.h"
#include "records/UdmodDocData.h"
#include "records/UdmodDocuments.h"
#include "tests/support/CompanyFixture.h"

using rcptpymt::TKind;
using testsupport::CompanyFixture;

// Drives the allocation window, the per-document receipts and payments windows and the entries
// list against a real company database, then checks controls, stored rows and recorded prompts.
// One fixture, built in initTestCase, serves the whole run and the tables are not reset between
// tests. Qt Test runs the slots in declaration order, so rows saved by an early test are counted
// by later ones, and moving or inserting a test can change expected counts and references. Answers
// to questions are queued on the fixture's prompt before the action that asks, and cleanup checks
// that none is left over. Output, editing and new-entry steps are replaced by lambdas that record
// what they were given.
class TestRcptPymtWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<CompanyFixture> f_;
    // Plays the program's application folder for the run. initTestCase puts a link named Templates
    // in it, and the folder must outlive the tests that make voucher layouts from those designs.
    QTemporaryDir program_;

    // Usable once initTestCase has built the fixture, since it goes through f_ without a check.
    // The windows are built on the same module, so the SQL here reads what they have stored.
    db::Session& session() { return f_->module->dbMainSession(); }
    QVariant scalar(const QString& sql, const db::Params& params = {})
    {
        return session().selectValue(sql, params);
    }
    // The id doubles as the document number, and vendors go into CustomerID as customers do. The
    // total is given as a positive figure even for a credit note (type 2); the windows under test
    // turn it negative, so CN1 stored with 100 is offered as -100. TotReceived starts at 0, which
    // leaves the whole total outstanding.
    void addDocument(const char* id, int type, double total, const char* recipient)
    {
        session().execute(
            QStringLiteral("INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", "
                           "\"DocDate\", \"CustomerID\", \"TotAftTax\", \"TotReceived\") "
                           "VALUES (?, ?, ?, ?, ?, ?, 0)"),
            {QLatin1String(id), type, QLatin1String(id), QDate(2026, 3, 4),
             QLatin1String(recipient), total});
    }
    double received(const char* sql)
    {
        const QVariant v = scalar(QLatin1String(sql));
        return v.metaType().id() == qMetaTypeId<db::Currency>() ? v.value<db::Currency>().toDouble()
                                                                : v.toDouble();
    }
    // Looks through the whole widget tree by object name and by class, so a control that was
    // renamed or changed to another class counts as missing. qFatal then ends the run at once,
    // which spares callers a null check. Ask for QWidget where the exact class does not matter.
    template <class T> static T* child(QWidget& w, const char* name)
    {
        T* c = w.findChild<T*>(QLatin1String(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // Where the screenshots go when ZOLVO_SCREENSHOTS names a folder.
    void screenshot(QWidget& w, const QString& name)
    {
        const QString folder = qEnvironmentVariable("ZOLVO_SCREENSHOTS");
        // Returns before adjustSize(), so a normal run leaves the window's size as the test set
        // it.
        if (folder.isEmpty())
            return;
        w.adjustSize();
        w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private slots:
    void initTestCase()
    {
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        // Built after the server check, so a Postgres run without a server ends before a company
        // database is asked for.
        f_ = std::make_unique<CompanyFixture>();
        QVERIFY(f_->isValid());
        f_->openAsOwner();
        // The shipped voucher layouts, where the program looks for them.
        QVERIFY(QFile::link(QStringLiteral(ZOLVO_SOURCE_DIR "/templates"),
                            program_.filePath(QStringLiteral("Templates"))));
        f_->main->SetApplicationFolder(program_.path());
        // The company row is replaced so that the default accounts are known: 11 for receipts and
        // 22 for payments. Later tests look for exactly these two codes.
        session().execute(QStringLiteral("DELETE FROM \"Company\""));
        session().execute(QStringLiteral(
            "INSERT INTO \"Company\" (\"DefaultRcptAc\", \"DefaultPymtAC\") VALUES (11, 22)"));
        session().execute(QStringLiteral("DELETE FROM \"GLAccounts\""));
        session().execute(QStringLiteral("INSERT INTO \"GLAccounts\" (\"ID\", \"Name\") VALUES "
                                         "(11, 'Receipts Bank'), (22, 'Payments Bank')"));
        // Type 1 is a customer and type 2 a vendor. The two customers and one vendor are the
        // recipient counts that modesShowTheirWordsAndAccounts expects.
        session().execute(QStringLiteral(
            "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\") VALUES "
            "('C1', 1, 'Acme Traders'), ('C2', 1, 'Brook Ltd'), ('V1', 2, 'Office Supplies')"));
        // INV1 and CN1 net to 50 (150 less 100), the total that receiptKnockedOffAndSaved enters.
        // PO1 is the vendor document that the payment test settles with 80.
        addDocument("INV1", 1, 150, "C1");
        addDocument("CN1", 2, 100, "C1");
        addDocument("PO1", 8, 80, "V1");
    }
    // Runs after each test function, and after each row of a data-driven one. A reply still queued
    // means a question the test expected was never asked; it would otherwise answer a question in
    // a later test. The recorded errors and questions are cleared because tests compare the whole
    // list.
    void cleanup()
    {
        QCOMPARE(f_->prompt.replies.size(), std::size_t(0));
        f_->prompt.errors.clear();
        f_->prompt.asked.clear();
    }

    // The account and recipient columns come from the rows inserted in initTestCase. The counts 2
    // and 1 hold only while no earlier test adds recipients, so this test has to stay ahead of
    // recipientListsSearch and vouchersThroughTheDocumentOutput.
    void modesShowTheirWordsAndAccounts_data()
    {
        QTest::addColumn<bool>("payment");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("account");
        QTest::addColumn<int>("recipients");
        QTest::newRow("receipt") << false << "New Receipt From Customer"
                                 << "NEW RECEIPT"
                                 << "Total &Received ($)" << 11 << 2;
        QTest::newRow("payment") << true << "New Payment To Vendor"
                                 << "NEW PAYMENT"
                                 << "Total &Paid ($)" << 22 << 1;
    }
    // Builds the window in the row's mode and reads its controls without touching them, so the
    // values checked are the ones a user first sees.
    void modesShowTheirWordsAndAccounts()
    {
        QFETCH(bool, payment);
        QFETCH(QString, caption);
        QFETCH(QString, title);
        QFETCH(QString, total);
        QFETCH(int, account);
        QFETCH(int, recipients);
        TdgNewRcptPymt w(*f_->module, payment ? TKind::Payment : TKind::Receipt);
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(child<QLabel>(w, "lblTitle")->text(), title);
        QCOMPARE(child<QLabel>(w, "lblTotal")->text(), total);
        QCOMPARE(child<QLabel>(w, "lblRefNo")->text(), QStringLiteral("Cheque or R&ef No#"));
        QCOMPARE(child<QComboBox>(w, "cmbAccount")->currentData().toInt(), account);
        QCOMPARE(child<QComboBox>(w, "cmbPymtMode")->currentText(), QStringLiteral("Cheque"));
        QCOMPARE(child<QComboBox>(w, "cmbRecipient")->count(), recipients);
        // The list is filled but nothing is chosen. A preselected first name would let a receipt
        // be entered against the wrong customer unnoticed.
        QCOMPARE(child<QComboBox>(w, "cmbRecipient")->currentIndex(), -1);
    }

    // Every field has a label that Alt with a letter of its own reaches, in both modes, and
    // Tab goes on from the date to the total instead of walking the date's parts.
    void keyboardReachesEveryField()
    {
        for (const TKind kind : {TKind::Receipt, TKind::Payment}) {
            TdgNewRcptPymt w(*f_->module, kind);
            QSet<QChar> letters;
            // The buttons' letters go into the set first, so a label that shares one with a button
            // fails below just as two labels sharing one would. The mnemonic of a text such as
            // "R&ef" reads "Alt+E", and its last character in lower case is the letter kept.
            for (const char* name : {"btnSaveClose", "btnSaveNew", "btnClose"})
                letters << QKeySequence::mnemonic(child<QPushButton>(w, name)->text())
                               .toString()
                               .back()
                               .toLower();
            for (const char* name :
                 {"lblRecipient", "lblDate", "lblTotal", "lblPymtMode", "lblAccount", "lblRefNo"}) {
                const QLabel* label = child<QLabel>(w, name);
                // Without a buddy the label's mnemonic has no control to move the focus to, even
                // though the letter is still underlined.
                QVERIFY2(label->buddy(), name);
                const QString key = QKeySequence::mnemonic(label->text()).toString();
                QVERIFY2(!key.isEmpty(), qPrintable(label->text()));
                QVERIFY2(!letters.contains(key.back().toLower()), qPrintable(label->text()));
                letters << key.back().toLower();
            }
            w.show();
            // Focus is given to a child only in the active window, so the window is shown and
            // activated before setFocus().
            QApplication::setActiveWindow(&w);
            child<QWidget>(w, "dtpDate")->setFocus();
            // The key goes to the widget that really holds the focus, which need not be the date
            // control itself if it passes its focus on.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), child<QWidget>(w, "edtTotal"));
            w.hide();
        }
    }

    // Knocks a credit note and an invoice off against one receipt. The total of 50 is matched
    // exactly by -100 and 150, so nothing stays unapplied and the save is accepted.
    // listSearchesRefreshesAfterAddAndDeletes later relies on the two entries stored here.
    void receiptKnockedOffAndSaved()
    {
        TdgNewRcptPymt w(*f_->module, TKind::Receipt);
        w.SelectRecipient(QStringLiteral("C1"));
        QCOMPARE(child<QTableWidget>(w, "grdOutsDocs")->rowCount(), 2);
        QCOMPARE(child<QLabel>(w, "lblDocCount")->text(), QStringLiteral("2"));
        QVERIFY(child<QLabel>(w, "lblTotalOutstanding")->text().startsWith("Total Outstanding : "));
        // Before a total is entered a double click only says what is missing.
        QVERIFY_THROWS_EXCEPTION(std::exception, w.grdOutsDocsDblClick(0));
        // The refused double click must leave the applied amount unset, not zero, so the row still
        // counts as untouched.
        QVERIFY(!w.Allocation().Docs[0].AppliedAmt);
        w.SetTotal(QStringLiteral("50"));
        // After this click 150 is unapplied (50 less -100), which is exactly what the invoice then
        // takes. The 0.00 checked below is the result of both.
        w.grdOutsDocsDblClick(0); // the credit note (listed first): -100
        w.grdOutsDocsDblClick(1); // the invoice: 150
        QCOMPARE(child<QTableWidget>(w, "grdOutsDocs")->item(0, 4)->text(),
                 QStringLiteral("-100.00"));
        QCOMPARE(child<QLabel>(w, "lblUnAppAmt")->text(), QStringLiteral("0.00"));
        screenshot(w, QStringLiteral("new-receipt"));
        w.btnSaveCloseClick();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(w.LastRcptPymt);
        QCOMPARE(w.LastRcptPymt->RecipientID, QStringLiteral("C1"));
        QVERIFY(!w.LastRcptPymt->IsPayment);
        // Two documents are settled under one reference, while the Receipt table gets a row for
        // each of them, hence the count of 2 below. R10000 is the first number given out in a new
        // company, so no earlier test may save a receipt.
        QCOMPARE(w.SavedReferences, QStringList{QStringLiteral("R10000")});
        QCOMPARE(scalar("SELECT count(*) FROM \"Receipt\" WHERE \"ACCode\" = 11").toInt(), 2);
        QCOMPARE(received("SELECT \"TotReceived\" FROM \"DocMain\" WHERE \"ID\" = 'CN1'"), -100.0);
    }

    // A total beyond what the entries' column gives back exactly is refused as it is typed,
    // with the limit, and nothing is stored.
    void totalBeyondTheStoredRangeIsRefused()
    {
        // Counted beforehand instead of being written as a fixed number, because earlier tests
        // have already stored receipts.
        const int stored = scalar("SELECT count(*) FROM \"Receipt\"").toInt();
        TdgNewRcptPymt w(*f_->module, TKind::Receipt);
        w.SelectRecipient(QStringLiteral("C1"));
        // A try block is used because the message is checked as well as the type. QFAIL returns
        // from the test, so reaching it cannot be mistaken for success.
        try {
            w.SetTotal(QStringLiteral("922337203685477.58"));
            QFAIL("a total beyond the stored range was taken");
        } catch (const db::EngineError& e) {
            QCOMPARE(e.message(), QStringLiteral("The amount is too large: amounts from "
                                                 "-500,000,000,000 to 500,000,000,000 can be "
                                                 "stored"));
        }
        // The refused amount is not kept in the allocation either. That is why the save below
        // throws: there is still no total to store.
        QVERIFY(!w.Allocation().TotRcvd);
        QVERIFY_THROWS_EXCEPTION(std::exception, w.btnSaveCloseClick());
        QCOMPARE(scalar("SELECT count(*) FROM \"Receipt\"").toInt(), stored);
    }

    // Enters 100 against a document of 80, so 20 is left unapplied and the save is refused. The
    // test then follows the same window through a declined close, a corrected total and a
    // successful save that clears it for the next entry.
    void refusedSaveKeepsTheEntriesAndCloseAsks()
    {
        TdgNewRcptPymt w(*f_->module, TKind::Payment);
        w.SelectRecipient(QStringLiteral("V1"));
        w.SetTotal(QStringLiteral("100"));
        // The total shows as the amount it is, not as typed.
        QCOMPARE(child<QLineEdit>(w, "edtTotal")->text(), QStringLiteral("100.00"));
        w.grdOutsDocsDblClick(0); // 80 in full, 20 unapplied
        screenshot(w, QStringLiteral("new-payment"));
        QVERIFY_THROWS_EXCEPTION(std::exception, w.btnSaveNewClick());
        // The refusal must cost the user nothing: the 80 already applied is still there and no
        // payment row was written. The count of 0 also means that no earlier test may store a
        // payment.
        QCOMPARE(w.Allocation().Docs[0].Applied(), db::Currency::fromUnits(80));
        QCOMPARE(scalar("SELECT count(*) FROM \"Payment\"").toInt(), 0);
        // The reply has to be queued before the click, since the close question is asked and
        // answered inside btnCloseClick().
        f_->prompt.answer(ui::Answer::No);
        w.btnCloseClick();
        QCOMPARE(f_->prompt.asked, QStringList{"Discard updates done on this form ?"});
        QCOMPARE(w.result(), 0); // still open
        // With the total down to 80, the 80 already applied covers it and nothing is unapplied.
        // The row does not have to be knocked off again.
        w.SetTotal(QStringLiteral("80"));
        w.btnSaveNewClick();
        QCOMPARE(w.SavedReferences, QStringList{QStringLiteral("P10000")});
        // Reset for the next entry: nothing chosen, no changes to ask about.
        QCOMPARE(child<QTableWidget>(w, "grdOutsDocs")->rowCount(), 0);
        QVERIFY(!w.Changed());
        // The reset goes back to the default payments account instead of leaving the box empty.
        QCOMPARE(child<QComboBox>(w, "cmbAccount")->currentData().toInt(), 22);
        QCOMPARE(received("SELECT \"TotReceived\" FROM \"DocMain\" WHERE \"ID\" = 'PO1'"), 80.0);
    }

    // --- per-document windows ---------------------------------------------------------------

    void receivedTotalPutRightOnShow()
    {
        // The document claims 999 received while its entries add up to 20 + 10 = 30. The window
        // must trust the entries, giving a balance of 150 - 30 = 120.
        addDocument("INV2", 1, 150, "C2");
        session().execute(QStringLiteral("UPDATE \"DocMain\" SET \"TotReceived\" = 999 WHERE "
                                         "\"ID\" = 'INV2'"));
        session().execute(QStringLiteral("INSERT INTO \"Receipt\" (\"MainID\", \"ID\", "
                                         "\"ReceiptRef\", \"Amount\", \"Date\") VALUES "
                                         "('INV2', 'E1', 'R1', 20, '2026-03-05'), "
                                         "('INV2', 'E2', 'R2', 10, '2026-03-06')"));
        TdgReceipts w(*f_->module);
        w.OpenDocument(QStringLiteral("INV2"), QStringLiteral("Brook Ltd"));
        w.SetPermissions(dpmFull);
        // The correction counts as a change before the user has edited anything, so it can be
        // saved. Saving writes the 30 back to the document, as the last check reads.
        QVERIFY(w.HasChanges());
        QCOMPARE(w.EntriesTotal(), db::Currency::fromUnits(30));
        QCOMPARE(w.BalanceDue(), db::Currency::fromUnits(120));
        screenshot(w, QStringLiteral("receipts"));
        w.aSaveExecute();
        QVERIFY(!w.HasChanges());
        QVERIFY(w.ReceiptsSaved);
        QCOMPARE(received("SELECT \"TotReceived\" FROM \"DocMain\" WHERE \"ID\" = 'INV2'"), 30.0);
    }

    // Adds an entry to a credit note twice: once cancelled, once saved. The counter is read around
    // the cancelled one to show that a number is taken at save time, so abandoned entries leave no
    // gaps in the references.
    void newEntryTakesTheSignedBalanceAndNoNumberUntilSaved()
    {
        addDocument("CN2", 2, 100, "C2");
        const int before = f_->module->ReadCounter(QStringLiteral("RcptRef"), 0);
        {
            TdgReceipts w(*f_->module);
            w.OpenDocument(QStringLiteral("CN2"), QStringLiteral("Brook Ltd"));
            w.SetPermissions(dpmFull);
            QVERIFY(!w.HasChanges());
            w.aAddExecute();
            // The proposed amount is the outstanding balance with its sign. CN2 is a credit note
            // of 100, so the entry starts at -100 and, once saved, settles the document in full.
            QCOMPARE(w.Entries().back().Amount, db::Currency::fromUnits(-100));
            QCOMPARE(w.Entries().back().ACCode.toInt(), 11);
            w.aCancelExecute();
            QVERIFY(w.Entries().empty());
            QVERIFY(!w.HasChanges());
        }
        QCOMPARE(f_->module->ReadCounter(QStringLiteral("RcptRef"), 0), before);
        TdgReceipts w(*f_->module);
        w.OpenDocument(QStringLiteral("CN2"), QStringLiteral("Brook Ltd"));
        w.SetPermissions(dpmFull);
        w.aAddExecute();
        w.aSaveExecute();
        // With the counter at 10000 before, for example, the saved entry becomes R10001. The
        // expected text is worked out from the counter because earlier tests also use up numbers.
        QCOMPARE(w.Entries().front().Ref, QStringLiteral("R%1").arg(before + 1));
        QCOMPARE(received("SELECT \"TotReceived\" FROM \"DocMain\" WHERE \"ID\" = 'CN2'"), -100.0);
    }

    // Answers the delete question with No and then with Yes on the same window. The window is
    // really shown, since its visibility is what tells whether the delete closed it.
    void paymentDeleteClosesOnlyOnYes()
    {
        addDocument("PO2", 8, 60, "V1");
        session().execute(QStringLiteral("INSERT INTO \"Payment\" (\"MainID\", \"ID\", "
                                         "\"PaymentRef\", \"Amount\") VALUES "
                                         "('PO2', 'P1', 'P1', 25), ('PO2', 'P2', 'P2', 15)"));
        TdgPayments w(*f_->module);
        w.OpenDocument(QStringLiteral("PO2"), QStringLiteral("Office Supplies"));
        w.SetPermissions(dpmFull);
        w.show();
        screenshot(w, QStringLiteral("payments"));
        f_->prompt.answer(ui::Answer::No);
        w.aDeleteExecute();
        QCOMPARE(f_->prompt.asked, QStringList{"Delete the selected Payment Entry ?"});
        QVERIFY(w.isVisible());
        QCOMPARE(w.Entries().size(), std::size_t(2));
        // Entries stored without a date keep none when another field is changed.
        child<QLineEdit>(w, "edtChqNo")->setText(QStringLiteral("CHQ9"));
        // setText() does not emit textEdited, which Qt keeps for typing by the user. The signal is
        // sent by hand so that the window takes the new text into the entry.
        emit child<QLineEdit>(w, "edtChqNo")->textEdited(QStringLiteral("CHQ9"));
        QCOMPARE(w.Entries()[0].ChqNo, QStringLiteral("CHQ9"));
        QVERIFY(w.Entries()[0].Date.isNull());
        f_->prompt.answer(ui::Answer::Yes);
        w.aDeleteExecute();
        QVERIFY(!w.isVisible());
        QCOMPARE(scalar("SELECT count(*) FROM \"Payment\" WHERE \"MainID\" = 'PO2'").toInt(), 1);
        // The 15 that remains shows that the entry of 25 was the one deleted, and that the
        // document's total was brought down from both entries to the one left.
        QCOMPARE(received("SELECT \"TotReceived\" FROM \"DocMain\" WHERE \"ID\" = 'PO2'"), 15.0);
    }

    // The recipient lists search rather than hold every recipient: the allocation window
    // lists the first names, typing lists those that begin with the text (the whole name
    // becomes current), and a recipient chosen by its ID shows though it was not listed; the
    // receipts list's "And Customer Is" shows the contact beside the name.
    void recipientListsSearch()
    {
        {
            db::Transaction tx(session());
            // Numbers are padded to two digits so that names sort in number order and a prefix
            // picks a known group. "Shop 7" begins ten names, 70 to 79; without padding, a plain
            // "Shop 7" would make it eleven.
            for (int n = 1; n <= 80; ++n)
                session().execute(
                    QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", "
                                   "\"ContactName\") VALUES (?, 1, ?, 'Ann')"),
                    {QStringLiteral("S%1").arg(n, 2, 10, QLatin1Char('0')),
                     QStringLiteral("Shop %1").arg(n, 2, 10, QLatin1Char('0'))});
            tx.commit();
        }
        TdgNewRcptPymt w(*f_->module, TKind::Receipt);
        auto* box = child<ui::SearchComboBox>(w, "cmbRecipient");
        // There are more customers than the box lists at once, so its count stops at kMost instead
        // of growing with the table.
        QCOMPARE(box->count(), ui::SearchComboBox::kMost);
        QCOMPARE(box->itemText(0), QStringLiteral("Acme Traders"));
        // Typed in capitals to show that the match ignores case. Ten names fit, so none becomes
        // current; the 3 that follows completes "Shop 73", and that single full match is selected
        // without Enter.
        QTest::keyClicks(box->lineEdit(), QStringLiteral("SHOP 7"));
        QCOMPARE(box->count(), 10);
        QCOMPARE(box->itemText(0), QStringLiteral("Shop 70"));
        QCOMPARE(box->currentIndex(), -1);
        QTest::keyClicks(box->lineEdit(), QStringLiteral("3"));
        QCOMPARE(box->count(), 1);
        QCOMPARE(box->currentData().toString(), QStringLiteral("S73"));
        // The start of a name, completed in place, is chosen by Enter (or by leaving the
        // box): the recipient's documents load.
        box->lineEdit()->clear();
        QTest::keyClicks(box, QStringLiteral("shop 4"));
        QTest::keyClick(box, Qt::Key_Return);
        // "shop 4" begins ten names, and the completion offers the first of them, Shop 40. The
        // allocation is checked too, because the choice must reach the data behind the box and not
        // just its text.
        QCOMPARE(box->currentData().toString(), QStringLiteral("S40"));
        QCOMPARE(w.Allocation().RecipientID, QStringLiteral("S40"));
        w.SelectRecipient(QStringLiteral("S80"));
        QCOMPARE(box->currentText(), QStringLiteral("Shop 80"));

        TdgRcptPymtsList list(*f_->module);
        list.Permissions = dpmFull;
        list.FormShow();
        list.SetRecipient(QStringLiteral("S05"));
        auto* recipient = child<ui::SearchComboBox>(list, "cmbRecipient");
        QCOMPARE(recipient->currentText(), QStringLiteral("Shop 05 (Ann)"));
        QCOMPARE(recipient->currentData().toString(), QStringLiteral("S05"));
    }

    // --- list -------------------------------------------------------------------------------

    void newEntryBelongsInTheList_data()
    {
        QTest::addColumn<bool>("anyDate");
        QTest::addColumn<QString>("filterRecipient");
        QTest::addColumn<bool>("payment");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<bool>("matches");
        // The criteria used with these rows run from 1 to 31 March 2026. 1 March must match, while
        // 28 February and 1 April fall just outside.
        const QDate in(2026, 3, 4);
        QTest::newRow("inside the period") << false << "" << false << in << "C1" << true;
        QTest::newRow("first day") << false << "" << false << QDate(2026, 3, 1) << "C1" << true;
        QTest::newRow("before") << false << "" << false << QDate(2026, 2, 28) << "C1" << false;
        QTest::newRow("after") << false << "" << false << QDate(2026, 4, 1) << "C1" << false;
        QTest::newRow("any date ignores the hidden dates")
            << true << "" << false << QDate(2019, 1, 1) << "C1" << true;
        // An empty filter recipient, as in the rows above, accepts any customer. The next two rows
        // set it to C1, so the entry's recipient decides.
        QTest::newRow("same customer") << false << "C1" << false << in << "C1" << true;
        QTest::newRow("another customer") << false << "C1" << false << in << "C2" << false;
        // Any date is on and no recipient is set, so the kind is the one thing left that can
        // reject the entry.
        QTest::newRow("a payment in a receipts list") << true << "" << true << in << "C1" << false;
    }
    // Calls FilterMatches directly, without a window. The first criterion is the kind, false for a
    // receipts list.
    void newEntryBelongsInTheList()
    {
        QFETCH(bool, anyDate);
        QFETCH(QString, filterRecipient);
        QFETCH(bool, payment);
        QFETCH(QDate, date);
        QFETCH(QString, recipient);
        QFETCH(bool, matches);
        const TFilterCriteria f{false, anyDate, QDate(2026, 3, 1), QDate(2026, 3, 31),
                                filterRecipient};
        QCOMPARE(FilterMatches(f, TRcptPymt{payment, date, recipient}), matches);
    }

    // Follows one list window through a search, two additions and a delete. It shows when the list
    // refreshes itself and when it offers the search again because its rows no longer tell the
    // whole story.
    void listSearchesRefreshesAfterAddAndDeletes()
    {
        TdgRcptPymtsList w(*f_->module);
        w.Permissions = dpmFull;
        w.FormShow();
        QVERIFY(!w.qRcptPymtList.isActive());
        w.SetRecipient(QStringLiteral("C1"));
        w.SetPeriod(9); // Any Date
        w.aFindExecute();
        QCOMPARE(w.qRcptPymtList.recordCount(), 2); // the credit note and the invoice
        // Once the rows match the chosen criteria there is nothing to search for, so the command
        // is off. It comes back when they may differ.
        QVERIFY(!w.SearchEnabled());
        QCOMPARE(w.CurrentVoucher().DocTypeName, QStringLiteral("Receipt Ref#"));
        screenshot(w, QStringLiteral("list"));
        // A receipt dated long ago for the same customer belongs in an "Any Date" list.
        addDocument("INV3", 1, 40, "C1");
        addDocument("INV4", 1, 40, "C2");
        // Stands in for the allocation window: saves a receipt of 40 against one document and
        // hands back its kind, date and recipient. The list uses that description to decide
        // whether the new entry belongs in it. Total and applied amount are equal, so nothing is
        // left unapplied.
        const auto record = [this](const char* recipient, const char* doc) {
            rcptpymt::TAllocation a(TKind::Receipt);
            a.RecipientID = QLatin1String(recipient);
            a.Docs = rcptpymt::LoadOutstandingDocuments(session(), TKind::Receipt, a.RecipientID);
            a.TotRcvd = db::Currency::fromUnits(40);
            for (auto& d : a.Docs)
                if (d.ID == QLatin1String(doc))
                    d.AppliedAmt = db::Currency::fromUnits(40);
            const QDate date(2019, 1, 1);
            rcptpymt::SaveAllocation(*f_->module, a, {date, QStringLiteral("Cash"), {}, 11});
            return std::optional<TRcptPymt>(TRcptPymt{false, date, a.RecipientID});
        };
        w.NewEntry = [&](TKind) { return record("C1", "INV3"); };
        w.aAddExecute();
        QCOMPARE(w.qRcptPymtList.recordCount(), 3);
        QVERIFY(!w.SearchEnabled());
        w.NewEntry = [&](TKind) { return record("C2", "INV4"); };
        w.aAddExecute();
        // The entry for C2 was saved but does not fit a list of C1's receipts. The rows stay at 3,
        // and the search is offered again as the way to find it.
        QCOMPARE(w.qRcptPymtList.recordCount(), 3);
        QVERIFY(w.SearchEnabled());
        // Delete goes through the entry rules: the document's total follows.
        QVERIFY(w.qRcptPymtList.locate({QStringLiteral("MainID")}, {QStringLiteral("INV3")}));
        const QString ref = w.qRcptPymtList.value(QStringLiteral("RefNo")).toString().trimmed();
        f_->prompt.answer(ui::Answer::Yes);
        w.aDeleteExecute();
        QCOMPARE(f_->prompt.asked,
                 QStringList{QStringLiteral("Delete Receipt Ref# %1 applied to INV3 ?").arg(ref)});
        QCOMPARE(w.qRcptPymtList.recordCount(), 2);
        QCOMPARE(received("SELECT \"TotReceived\" FROM \"DocMain\" WHERE \"ID\" = 'INV3'"), 0.0);
        // Another kind empties the list until the next search.
        w.SetKind(true);
        QVERIFY(!w.qRcptPymtList.isActive());
        QVERIFY(w.SearchEnabled());
    }

    // Show All through its key: every entry of the kind, whatever the period and recipient
    // chosen before. Its letter is its own, so the key is not lost to another command.
    void showAllByItsKeyListsEveryEntry()
    {
        // Long ago, and for customers other than the one chosen.
        session().execute(QStringLiteral(
            "INSERT INTO \"Receipt\" (\"MainID\", \"ID\", \"ReceiptRef\", \"Amount\", \"Date\") "
            "VALUES ('INV1', 'SA1', 'R90001', 10, '2001-02-03'), "
            "('CN1', 'SA2', 'R90002', -5, '2002-02-03')"));
        session().execute(QStringLiteral(
            "INSERT INTO \"Payment\" (\"MainID\", \"ID\", \"PaymentRef\", \"Amount\", \"Date\") "
            "VALUES ('PO1', 'SA3', 'P90001', 10, '2001-02-03')"));
        TdgRcptPymtsList w(*f_->module);
        w.Permissions = dpmFull;
        w.resize(900, 500);
        w.show();
        // The key below reaches the button as a window shortcut, which Qt delivers only in an
        // active window. Hence the wait for activation before a key is sent.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.SetRecipient(QStringLiteral("C2"));
        for (const bool payments : {false, true}) {
            w.SetKind(payments);
            QVERIFY(!w.qRcptPymtList.isActive());
            child<QWidget>(w, "cmbPeriod")->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::AltModifier);
            // A button pressed by its accelerator is released a moment later.
            QTRY_VERIFY(w.qRcptPymtList.isActive());
            // The expected count comes from the whole table of that kind, so rows left by earlier
            // tests are included. The check that it is above 0 keeps an empty list from passing
            // against an empty table.
            const int entries = scalar(QStringLiteral("SELECT count(*) FROM \"%1\"")
                                           .arg(payments ? "Payment" : "Receipt"))
                                    .toInt();
            QVERIFY(entries > 0);
            QCOMPARE(w.qRcptPymtList.recordCount(), entries);
            QVERIFY(!child<QPushButton>(w, "btnShowAll")->isEnabled());
            if (!payments)
                screenshot(w, QStringLiteral("list-all"));
        }
        w.hide();
    }

    // Edits the chosen entry twice, once with nothing saved and once with a save. The lambda's
    // return value tells the list whether the document window saved, and the second time the list
    // must show the new amount.
    void editOpensTheDocumentAndRefreshesWhenItSaved()
    {
        addDocument("INV5", 1, 90, "C2");
        session().execute(QStringLiteral(
            "INSERT INTO \"Receipt\" (\"MainID\", \"ID\", \"ReceiptRef\", \"Amount\", \"Date\") "
            "VALUES ('INV5', 'E5A', 'R95001', 30, '2026-03-05'), "
            "('INV5', 'E5B', 'R95002', 20, '2026-03-06')"));
        TdgRcptPymtsList w(*f_->module);
        w.Permissions = dpmFull;
        w.FormShow();
        w.SetRecipient(QStringLiteral("C2"));
        w.SetPeriod(9);
        w.aFindExecute();
        // E5B is chosen, not the first entry of the document, so that coming back to it after the
        // refresh cannot be put down to the list simply starting at the top.
        QVERIFY(w.qRcptPymtList.locate({QStringLiteral("ID")}, {QStringLiteral("E5B")}));
        QStringList opened;
        bool saves = false;
        w.EditDocument = [&](const QString& docID, const QString& name, bool payments) {
            opened << QStringLiteral("%1 %2 %3").arg(docID, name).arg(payments);
            if (saves)
                session().execute(
                    QStringLiteral("UPDATE \"Receipt\" SET \"Amount\" = 25 WHERE \"ID\" = 'E5B'"));
            return saves;
        };
        w.aEditExecute();
        saves = true;
        w.grdListingDblClick();
        // The command and the double click pass the same document, name and kind. The flag is
        // formatted as a number, so a receipt shows as 0.
        QCOMPARE(opened, (QStringList{"INV5 Brook Ltd 0", "INV5 Brook Ltd 0"}));
        // Refreshed, and back on the entry that was chosen.
        QCOMPARE(w.qRcptPymtList.value(QStringLiteral("ID")).toString(), QStringLiteral("E5B"));
        QCOMPARE(rcptpymt::MoneyOf(w.qRcptPymtList.value(QStringLiteral("Amount"))),
                 db::Currency::fromUnits(25));
    }

    // The output bar through the document output module: the first search of each kind makes
    // its voucher layout the default, and the entry is previewed, printed and e-mailed as a
    // voucher of its reference.
    void vouchersThroughTheDocumentOutput()
    {
        // Layouts are counted further down, so the table is emptied first. A count of 1 can then
        // only mean the layout that the search made.
        session().execute(QStringLiteral("DELETE FROM \"DocTemplates\""));
        session().execute(
            QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\") VALUES "
                           "('C3', 1, 'Cedar Homes'), ('V3', 2, 'Timber Mill')"));
        addDocument("INV6", 1, 500, "C3");
        addDocument("PO6", 8, 300, "V3");
        session().execute(QStringLiteral(
            "INSERT INTO \"Receipt\" (\"MainID\", \"ID\", \"ReceiptRef\", \"PymtMode\", "
            "\"Amount\", \"Date\") VALUES ('INV6', 'E6', 'R96001', 'Cheque', 123.45, "
            "'2026-03-05')"));
        session().execute(QStringLiteral(
            "INSERT INTO \"Payment\" (\"MainID\", \"ID\", \"PaymentRef\", \"PymtMode\", "
            "\"Amount\", \"Date\") VALUES ('PO6', 'P6', 'P96001', 'Cash', 67.89, '2026-03-05')"));
        // Each object is built on the ones before it, so this order must stay. Being locals, they
        // are destroyed in reverse, after the list windows that call them.
        TdmodDocData docs(*f_->module, f_->prompt, f_->services);
        TDocOperations operations(docs, *f_->main, f_->prompt, f_->services);
        TdmodDocuments documents(docs, operations, *f_->main);
        QStringList previews;
        int prints = 0;
        QStringList mails;
        // Joins the text of the items on each page behind the title and a bar, so one string can
        // be searched for the title, the reference, the amount and the customer.
        documents.ShowPreview = [&](report::PreparedReport pages, const QString& title) {
            QStringList texts;
            for (const auto& page : pages.pages)
                for (const auto& item : page.items)
                    texts << item.text;
            previews << title + QLatin1Char('|') + texts.join(QLatin1Char(' '));
        };
        documents.PrintPages = [&](const report::PreparedReport& pages) {
            prints += int(pages.pages.size());
            return true;
        };
        documents.ComposeVoucherEmail = [&](const QString& file, bool payment) {
            mails << QStringLiteral("%1 %2").arg(QFileInfo(file).fileName()).arg(payment);
        };

        // The kind is set first because changing it empties the list; the recipient and period
        // then apply to the search that follows.
        const auto search = [](TdgRcptPymtsList& w, bool payments, const char* recipient) {
            w.SetKind(payments);
            w.SetRecipient(QLatin1String(recipient));
            w.SetPeriod(9);
            w.aFindExecute();
        };
        const auto templates = [this](int type) {
            return scalar(QStringLiteral("SELECT count(*) FROM \"DocTemplates\" WHERE "
                                         "\"MainID\" = ?"),
                          {type})
                .toInt();
        };
        {
            TdgRcptPymtsList w(*f_->module);
            w.VoucherOutput = VoucherOutputFor(documents, docs, operations);
            w.Permissions = dpmFull;
            w.FormShow();
            QVERIFY(!child<QPushButton>(w, "btnPreview")->isEnabled()); // nothing listed yet
            search(w, false, "C3");
            QCOMPARE(child<QComboBox>(w, "cmbLayout")->currentText(),
                     QStringLiteral("Official Receipt"));
            QCOMPARE(f_->module->ReadSetting(QStringLiteral("DefRcptVouID"), {}), w.ChosenLayout());
            QCOMPARE(templates(40), 1);
            screenshot(w, QStringLiteral("list-vouchers"));
            // The entry stands for the current document only while it is output.
            docs.CurrentDocument.DocID = QStringLiteral("D1");
            docs.CurrentDocument.DocTypeID = 1;
            child<QPushButton>(w, "btnPreview")->click();
            child<QPushButton>(w, "btnPrint")->click();
            child<QPushButton>(w, "btnEmail")->click();
            QCOMPARE(docs.CurrentDocument.DocID, QStringLiteral("D1"));
            QCOMPARE(int(docs.CurrentDocument.DocTypeID), 1);

            search(w, true, "V3");
            QCOMPARE(child<QComboBox>(w, "cmbLayout")->currentText(),
                     QStringLiteral("Payment Voucher"));
            QCOMPARE(f_->module->ReadSetting(QStringLiteral("DefPymtVouID"), {}), w.ChosenLayout());
            child<QPushButton>(w, "btnEmail")->click();
        }
        // A click returns nothing, so the errors recorded by the prompt are the place where a
        // failed output would show.
        QCOMPARE(f_->prompt.errors, QStringList());
        QCOMPARE(previews.size(), 1);
        QVERIFY2(previews[0].startsWith(QStringLiteral("Receipt Ref# (R96001)|")),
                 qPrintable(previews[0]));
        QVERIFY2(previews[0].contains(QStringLiteral("RECEIPT VOUCHER")) &&
                     previews[0].contains(QStringLiteral("R96001")) &&
                     previews[0].contains(QStringLiteral("123.45")) &&
                     previews[0].contains(QStringLiteral("Cedar Homes")),
                 qPrintable(previews[0]));
        // One click on Print produced one page: the receipt's voucher fits on a single sheet.
        QCOMPARE(prints, 1);
        QCOMPARE(mails, (QStringList{"R96001.pdf 0", "P96001.pdf 1"}));

        // A second window finds the defaults and makes no more layouts.
        TdgRcptPymtsList again(*f_->module);
        again.VoucherOutput = VoucherOutputFor(documents, docs, operations);
        again.Permissions = dpmFull;
        again.FormShow();
        search(again, false, "C3");
        QCOMPARE(again.ChosenLayout(), f_->module->ReadSetting(QStringLiteral("DefRcptVouID"), {}));
        // Type 40 holds the receipt layouts and 42 the payment ones. Both still stand at 1, so the
        // new window took the layout named in the settings and did not make another.
        QCOMPARE(templates(40), 1);
        QCOMPARE(templates(42), 1);
    }

    // The layouts deleted meanwhile and the shipped design missing: nothing is left to output
    // with, so the bar's commands go off.
    void voucherBarOffWhenNoLayoutCanBeMade()
    {
        addDocument("INV7", 1, 70, "C1");
        session().execute(QStringLiteral(
            "INSERT INTO \"Receipt\" (\"MainID\", \"ID\", \"ReceiptRef\", \"Amount\", \"Date\") "
            "VALUES ('INV7', 'E7', 'R97001', 70, '2026-03-05')"));
        session().execute(QStringLiteral("DELETE FROM \"DocTemplates\""));
        TdmodDocData docs(*f_->module, f_->prompt, f_->services);
        TDocOperations operations(docs, *f_->main, f_->prompt, f_->services);
        TdmodDocuments documents(docs, operations, *f_->main);
        TdgRcptPymtsList w(*f_->module);
        w.VoucherOutput = VoucherOutputFor(documents, docs, operations);
        w.Permissions = dpmFull;
        w.FormShow();
        w.SetPeriod(9);
        w.aFindExecute();
        // Starts from a working state: the search has made a layout from the linked designs and
        // the bar is on. The later check for disabled buttons then shows a change.
        QVERIFY(child<QPushButton>(w, "btnPreview")->isEnabled());
        session().execute(QStringLiteral("DELETE FROM \"DocTemplates\""));
        QTemporaryDir empty;
        f_->main->SetApplicationFolder(empty.path());
        // The guard puts the application folder back even when a check below returns early, so
        // later windows find the designs again. It is declared after the temporary folder and
        // therefore runs before that folder is removed.
        const auto restore = qScopeGuard([&] { f_->main->SetApplicationFolder(program_.path()); });
        // The refresh finds no layout and has no design to make one from, so it throws. The
        // buttons must be off all the same, which means the bar is updated on the failing path
        // too.
        QVERIFY_THROWS_EXCEPTION(std::exception, w.aRefreshExecute());
        for (const char* name : {"btnPreview", "btnPrint", "btnEmail"})
            QVERIFY2(!child<QPushButton>(w, name)->isEnabled(), name);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM \"DocTemplates\"")).toInt(), 0);
    }

    // Changes a column's width and hides another, searches again, closes the window and opens a
    // second one on the same layout folder. A temporary folder keeps the run from reading or
    // writing a user's own layout.
    void gridLayoutKeptBetweenWindows()
    {
        QTemporaryDir folder;
        const auto open = [&](TdgRcptPymtsList& w) {
            w.GridLayoutFolder = folder.path();
            w.Permissions = dpmFull;
            w.FormShow();
            w.SetPeriod(9);
            w.aFindExecute();
        };
        {
            TdgRcptPymtsList w(*f_->module);
            open(w);
            w.grdListing->setColumnWidth(3, 321); // Recipient, as the user drags it
            w.grdListing->setColumnVisible(QStringLiteral("ChqNo"), false);
            w.aFindExecute(); // a new search keeps them
            QCOMPARE(w.grdListing->columnWidth(3), 321);
            // Closes the first window the way a dialog is closed before it is destroyed, so the
            // second one opens on what a finished session left behind.
            w.done(QDialog::Rejected);
        }
        TdgRcptPymtsList w(*f_->module);
        open(w);
        QCOMPARE(w.grdListing->columnWidth(3), 321);
        QVERIFY(!w.grdListing->isColumnVisible(QStringLiteral("ChqNo")));
        // A column nobody hid is checked as well, so a layout that hides too much would not pass.
        QVERIFY(w.grdListing->isColumnVisible(QStringLiteral("Amount")));
    }
};

// Supplies main() with a QApplication, which the widgets need. The class uses Q_OBJECT inside a
// .cpp, so its moc file is included after the class definition.
QTEST_MAIN(TestRcptPymtWindows)
#include "tst_rcptpymtwindows.moc"
