// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The PayPal link options: the checks that keep the dialog open, the company defaults it
// stores, and the payment link made from what it returns.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "mail/UdlgPaypalOption.h"
#include "platform/db/Session.h"
#include "tests/mail/MailFixture.h"
#include "tests/support/CompanyFixture.h"
#include "ui_UdlgPaypalOption.h"

namespace {

// Reads the three columns back in the order account, currency, display text, so one comparison
// covers them all. The query has no WHERE clause and counts on the table holding the single row
// that seedDefaults leaves.
QStringList storedDefaults(db::Session& s)
{
    const QString sql = QStringLiteral("SELECT \"%1\" FROM \"EmailBody\"");
    return {s.selectValue(sql.arg(QStringLiteral("PaypalEmailAC"))).toString(),
            s.selectValue(sql.arg(QStringLiteral("PaypalCurrency"))).toString(),
            s.selectValue(sql.arg(QStringLiteral("PaypalDisplayText"))).toString()};
}

// Empties the table before inserting, so exactly one row exists whatever the fixture put there.
// The values match what the tests load into the dialog, so a later difference can only come from
// the dialog storing something.
void seedDefaults(db::Session& s)
{
    s.execute(QStringLiteral("DELETE FROM \"EmailBody\""));
    s.execute(QStringLiteral("INSERT INTO \"EmailBody\" (\"ID\", \"PaypalEmailAC\", "
                             "\"PaypalCurrency\", \"PaypalDisplayText\") VALUES ('1', "
                             "'pay@shop.com', 'AUD', 'Pay now')"));
}

} // namespace

// Drives the real dialog through its widgets against a company database. Each test opens its own
// fixture, and refused input shows up as text in the fixture's prompt instead of a message box.
class TestPaypalOption : public QObject {
    Q_OBJECT

private slots:
    // Each row spoils one field and leaves the other three valid, so the expected message can only
    // come from that field's check.
    void checks_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("display");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("paymentFor");
        QTest::addColumn<QString>("error");
        // The account is a single space, not an empty string: whitespace alone has to count as
        // blank.
        QTest::newRow("no account") << " "
                                    << "Pay" << 5.0 << "Inv 1"
                                    << "Paypal Email Account cannot be left blank";
        QTest::newRow("no display text") << "a@b.com"
                                         << "" << 5.0 << "Inv 1"
                                         << "Display text cannot be left blank";
        QTest::newRow("amount of 0") << "a@b.com"
                                     << "Pay" << 0.0 << "Inv 1"
                                     << "You must enter an amount greater than zero";
        QTest::newRow("nothing paid for") << "a@b.com"
                                          << "Pay" << 5.0 << ""
                                          << "Payment For field cannot be left blank";
    }
    // Uses the mode with the amount because the last two rows need the amount and payment-for
    // fields to be checked.
    void checks()
    {
        QFETCH(QString, account);
        QFETCH(QString, display);
        QFETCH(double, amount);
        QFETCH(QString, paymentFor);
        QFETCH(QString, error);
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        TdlgPaypalOption d(*f.module, TdlgPaypalOption::Mode::LinkWithAmount);
        d.show();
        d.Form().edtPaypalAccount->setText(account);
        d.Form().edtDisplayText->setText(display);
        d.Form().edtAmount->setValue(amount);
        d.Form().edtPaymentFor->setText(paymentFor);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        // Comparing with a one-entry list also proves that a refused OK reports one problem and no
        // second message follows.
        QCOMPARE(f.prompt.errors, QStringList{error});
        QVERIFY(d.isVisible());
    }

    // With the amount: nothing stored, the link made from the answer reads back exactly.
    void linkWithAmount()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        // The stored currency is AUD while the test later picks Pounds, so an unwanted write would
        // be visible in the table.
        seedDefaults(f.module->dbMainSession());
        TPaypalLinkOptions options;
        options.PaypalEmailAccount = QStringLiteral("pay@shop.com");
        options.CurrencyCode = QStringLiteral("AUD");
        options.DisplayText = QStringLiteral("Pay now");
        TdlgPaypalOption d(*f.module, TdlgPaypalOption::Mode::LinkWithAmount);
        d.LoadOptions(options);
        d.show();
        // Filling the fields through LoadOptions must leave Save disabled in this mode.
        QVERIFY(!d.Form().btnSave->isEnabled());
        QCOMPARE(d.btnOK->text(), QStringLiteral("&Insert"));
        // findText gives -1 for a text that isn't in the list, which would clear the selection and
        // make the GBP check below fail.
        d.Form().cbxCurrency->setCurrentIndex(d.Form().cbxCurrency->findText("Pounds, Sterling"));
        d.Form().edtAmount->setValue(12.5);
        // Unencoded, "&" would split the query, "#" would start a fragment and "+" could be read
        // as a space. The "ë" covers non-ASCII text.
        d.Form().edtPaymentFor->setText(QStringLiteral("Invoice #7 & 8 + tax=Zoë"));
        testsupport::saveShot(d, QStringLiteral("paypaloption"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The link is built from options, which still holds the loaded AUD until ReadOptions
        // copies the user's answers into it.
        d.ReadOptions(options);
        // The dialog was accepted with Pounds chosen, yet the table must still say AUD: the
        // answers are for this one link.
        QCOMPARE(storedDefaults(f.module->dbMainSession()),
                 (QStringList{"pay@shop.com", "AUD", "Pay now"}));
        const QUrlQuery q(
            TdModMain::PaypalPaymentURL(QStringLiteral("https://pay.example/cgi"), options));
        QCOMPARE(q.queryItemValue("business", QUrl::FullyDecoded), QStringLiteral("pay@shop.com"));
        QCOMPARE(q.queryItemValue("currency_code", QUrl::FullyDecoded), QStringLiteral("GBP"));
        // The amount goes out without padding, "12.5" and not "12.50".
        QCOMPARE(q.queryItemValue("amount", QUrl::FullyDecoded), QStringLiteral("12.5"));
        QCOMPARE(q.queryItemValue("item_name", QUrl::FullyDecoded),
                 QStringLiteral("Invoice #7 & 8 + tax=Zoë"));
    }

    // Without the amount, OK stores the defaults; "Save" waits for a change and stores too.
    void defaultsStored()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        seedDefaults(f.module->dbMainSession());
        db::Session& s = f.module->dbMainSession();
        {
            // The inner scope destroys this dialog before the second one is created, while both
            // work on the same fixture and table.
            TdlgPaypalOption d(*f.module, TdlgPaypalOption::Mode::Link);
            TPaypalLinkOptions options;
            options.PaypalEmailAccount = QStringLiteral("pay@shop.com");
            options.CurrencyCode = QStringLiteral("AUD");
            options.DisplayText = QStringLiteral("Pay now");
            d.LoadOptions(options);
            d.show();
            QVERIFY(d.Form().pnlAmount->isHidden());
            // Sends real key events, so the text counts as typed by the user. The cursor stands at
            // the end of "Pay now", which gives "Pay now please".
            QTest::keyClicks(d.Form().edtDisplayText, QStringLiteral(" please"));
            QVERIFY(d.Form().btnSave->isEnabled());
            QTest::mouseClick(d.Form().btnSave, Qt::LeftButton);
            // Storing uses up the change, so Save goes back to disabled until the next edit.
            QVERIFY(!d.Form().btnSave->isEnabled());
            QCOMPARE(storedDefaults(s), (QStringList{"pay@shop.com", "AUD", "Pay now please"}));
            // This edit is not saved with the button, so the new account can only reach the table
            // through OK.
            d.Form().edtPaypalAccount->setText(QStringLiteral("new@shop.com"));
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(storedDefaults(s), (QStringList{"new@shop.com", "AUD", "Pay now please"}));
        }
        // The defaults dialog: no Save, OK stores; a blank account is refused.
        TdlgPaypalOption d(*f.module, TdlgPaypalOption::Mode::Defaults);
        d.show();
        QVERIFY(d.Form().btnSave->isHidden());
        QCOMPARE(d.btnOK->text(), QStringLiteral("&OK"));
        d.Form().edtDisplayText->setText(QStringLiteral("Pay"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        // The prompt is shared with the first dialog, so a single entry also shows that its Save
        // and OK raised no errors.
        QCOMPARE(f.prompt.errors,
                 QStringList{QStringLiteral("Paypal Email Account cannot be left blank")});
        // A refused OK must write nothing at all, not even the valid display text "Pay".
        QCOMPARE(storedDefaults(s), (QStringList{"new@shop.com", "AUD", "Pay now please"}));
        d.Form().edtPaypalAccount->setText(QStringLiteral("x@y.com"));
        // Looks the currency up by the code kept as item data, not by the visible name.
        d.Form().cbxCurrency->setCurrentIndex(d.Form().cbxCurrency->findData("JPY"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        // The same dialog accepts the corrected input, and "Pay", typed before the refusal, is
        // still there to be stored.
        QCOMPARE(storedDefaults(s), (QStringList{"x@y.com", "JPY", "Pay"}));
        QVERIFY(f.module->PaypalIsSetUp());
    }
};

QTEST_MAIN(TestPaypalOption)
#include "tst_paypaloption.moc"
