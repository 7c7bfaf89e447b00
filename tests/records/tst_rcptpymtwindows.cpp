// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The receipts and payments windows driven as a user would: the allocation window's modes,
// defaults, knock-off, save and close question.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include "app/UdmodMain.h"
#include "app/UdmodMain2.h"
#include "records/UdgNewRcptPymt.h"
#include "records/UdgRcptsPymtsBase.h"
#include "tests/support/CompanyFixture.h"

using rcptpymt::TKind;
using testsupport::CompanyFixture;

class TestRcptPymtWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<CompanyFixture> f_;

    db::Session& session() { return f_->module->dbMainSession(); }
    QVariant scalar(const QString& sql, const db::Params& params = {})
    {
        return session().selectValue(sql, params);
    }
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
        f_ = std::make_unique<CompanyFixture>();
        QVERIFY(f_->isValid());
        f_->openAsOwner();
        session().execute(QStringLiteral("DELETE FROM \"Company\""));
        session().execute(QStringLiteral(
            "INSERT INTO \"Company\" (\"DefaultRcptAc\", \"DefaultPymtAC\") VALUES (11, 22)"));
        session().execute(QStringLiteral("DELETE FROM \"GLAccounts\""));
        session().execute(QStringLiteral("INSERT INTO \"GLAccounts\" (\"ID\", \"Name\") VALUES "
                                         "(11, 'Receipts Bank'), (22, 'Payments Bank')"));
        session().execute(QStringLiteral(
            "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\") VALUES "
            "('C1', 1, 'Acme Traders'), ('C2', 1, 'Brook Ltd'), ('V1', 2, 'Office Supplies')"));
        addDocument("INV1", 1, 150, "C1");
        addDocument("CN1", 2, 100, "C1");
        addDocument("PO1", 8, 80, "V1");
    }
    void cleanup()
    {
        QCOMPARE(f_->prompt.replies.size(), std::size_t(0));
        f_->prompt.errors.clear();
        f_->prompt.asked.clear();
    }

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
                                 << "Total Received ($)" << 11 << 2;
        QTest::newRow("payment") << true << "New Payment To Vendor"
                                 << "NEW PAYMENT"
                                 << "Total Paid ($)" << 22 << 1;
    }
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
        QCOMPARE(child<QLabel>(w, "lblRefNo")->text(), QStringLiteral("Cheque or Ref No#"));
        QCOMPARE(child<QComboBox>(w, "cmbAccount")->currentData().toInt(), account);
        QCOMPARE(child<QComboBox>(w, "cmbPymtMode")->currentText(), QStringLiteral("Cheque"));
        QCOMPARE(child<QComboBox>(w, "cmbRecipient")->count(), recipients);
        QCOMPARE(child<QComboBox>(w, "cmbRecipient")->currentIndex(), -1);
    }

    void receiptKnockedOffAndSaved()
    {
        TdgNewRcptPymt w(*f_->module, TKind::Receipt);
        w.SelectRecipient(QStringLiteral("C1"));
        QCOMPARE(child<QTableWidget>(w, "grdOutsDocs")->rowCount(), 2);
        QCOMPARE(child<QLabel>(w, "lblDocCount")->text(), QStringLiteral("2"));
        QVERIFY(child<QLabel>(w, "lblTotalOutstanding")->text().startsWith("Total Outstanding : "));
        // Before a total is entered a double click only says what is missing.
        QVERIFY_THROWS_EXCEPTION(std::exception, w.grdOutsDocsDblClick(0));
        QVERIFY(!w.Allocation().Docs[0].AppliedAmt);
        w.SetTotal(QStringLiteral("50"));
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
        QCOMPARE(w.SavedReferences, QStringList{QStringLiteral("R10000")});
        QCOMPARE(scalar("SELECT count(*) FROM \"Receipt\" WHERE \"ACCode\" = 11").toInt(), 2);
        QCOMPARE(received("SELECT \"TotReceived\" FROM \"DocMain\" WHERE \"ID\" = 'CN1'"), -100.0);
    }

    void refusedSaveKeepsTheEntriesAndCloseAsks()
    {
        TdgNewRcptPymt w(*f_->module, TKind::Payment);
        w.SelectRecipient(QStringLiteral("V1"));
        w.SetTotal(QStringLiteral("100"));
        w.grdOutsDocsDblClick(0); // 80 in full, 20 unapplied
        screenshot(w, QStringLiteral("new-payment"));
        QVERIFY_THROWS_EXCEPTION(std::exception, w.btnSaveNewClick());
        QCOMPARE(w.Allocation().Docs[0].Applied(), db::Currency::fromUnits(80));
        QCOMPARE(scalar("SELECT count(*) FROM \"Payment\"").toInt(), 0);
        f_->prompt.answer(ui::Answer::No);
        w.btnCloseClick();
        QCOMPARE(f_->prompt.asked, QStringList{"Discard updates done on this form ?"});
        QCOMPARE(w.result(), 0); // still open
        w.SetTotal(QStringLiteral("80"));
        w.btnSaveNewClick();
        QCOMPARE(w.SavedReferences, QStringList{QStringLiteral("P10000")});
        // Reset for the next entry: nothing chosen, no changes to ask about.
        QCOMPARE(child<QTableWidget>(w, "grdOutsDocs")->rowCount(), 0);
        QVERIFY(!w.Changed());
        QCOMPARE(child<QComboBox>(w, "cmbAccount")->currentData().toInt(), 22);
        QCOMPARE(received("SELECT \"TotReceived\" FROM \"DocMain\" WHERE \"ID\" = 'PO1'"), 80.0);
    }

    // --- per-document windows ---------------------------------------------------------------

    void receivedTotalPutRightOnShow()
    {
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
        QVERIFY(w.HasChanges());
        QCOMPARE(w.EntriesTotal(), db::Currency::fromUnits(30));
        QCOMPARE(w.BalanceDue(), db::Currency::fromUnits(120));
        screenshot(w, QStringLiteral("receipts"));
        w.aSaveExecute();
        QVERIFY(!w.HasChanges());
        QVERIFY(w.ReceiptsSaved);
        QCOMPARE(received("SELECT \"TotReceived\" FROM \"DocMain\" WHERE \"ID\" = 'INV2'"), 30.0);
    }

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
        QCOMPARE(w.Entries().front().Ref, QStringLiteral("R%1").arg(before + 1));
        QCOMPARE(received("SELECT \"TotReceived\" FROM \"DocMain\" WHERE \"ID\" = 'CN2'"), -100.0);
    }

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
        f_->prompt.answer(ui::Answer::No);
        w.aDeleteExecute();
        QCOMPARE(f_->prompt.asked, QStringList{"Delete the selected Payment Entry ?"});
        QVERIFY(w.isVisible());
        QCOMPARE(w.Entries().size(), std::size_t(2));
        f_->prompt.answer(ui::Answer::Yes);
        w.aDeleteExecute();
        QVERIFY(!w.isVisible());
        QCOMPARE(scalar("SELECT count(*) FROM \"Payment\" WHERE \"MainID\" = 'PO2'").toInt(), 1);
        QCOMPARE(received("SELECT \"TotReceived\" FROM \"DocMain\" WHERE \"ID\" = 'PO2'"), 15.0);
    }
};

QTEST_MAIN(TestRcptPymtWindows)
#include "tst_rcptpymtwindows.moc"
