// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The body tools of the document window on both engines: bar-code entry and its prefix key,
// inserting a row with renumbering, deleting every row, the discount row on the total, the
// lines' CSV file per tax type, the saved grid layout with a column it did not know, and the
// line description and ship-to dialogs.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/Currency.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/LookupComboBox.h"
#include "records/UDocLineTools.h"
#include "records/UDocOperations.h"
#include "records/UDocTools.h"
#include "records/UDocument.h"
#include "records/UdgAttnToText.h"
#include "records/UdgCustomers.h"
#include "records/UdgDocument.h"
#include "records/UdgImportDocCSV.h"
#include "records/UdgInsertShippingAddr.h"
#include "records/UdgInventoryList.h"
#include "records/UdlgBodyDescription.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecords.h"
#include "tests/support/CompanyFixture.h"
#include "ui_UdgImportDocCSV.h"

using testsupport::CompanyFixture;

namespace {

// Formats a money value with two decimals for comparison. An invalid variant gives "(empty)", so
// an amount that was never set cannot pass for "0.00".
QString money(const QVariant& v)
{
    return v.isValid() ? v.value<db::Currency>().toString(2) : QStringLiteral("(empty)");
}

} // namespace

// Each test drives a real document window over a seeded company database. newInvoice() starts a
// document and its window, addLine() fills the body through the dataset, a tool's action or a key
// press does the work, and column() turns the result into one string to compare. The company
// fixture, the document data and the operations live for the whole run, while the window is
// replaced by each newInvoice(). Answers to questions are queued in the fixture's prompt before
// the action that asks them, and cleanup() checks that none is left over and puts the shared
// settings back.
class TestDocTools : public QObject {
    Q_OBJECT

    std::unique_ptr<CompanyFixture> f_;
    // The document data is built on the fixture's module, and the operations and the window are
    // built on the document data. Members are destroyed in reverse order of declaration, so this
    // order keeps each one's foundation alive until it has gone.
    std::unique_ptr<TdmodDocData> d_;
    std::unique_ptr<TDocOperations> ops_;
    std::unique_ptr<TdgDocument> w_;

    db::Session& session() { return f_->module->dbMainSession(); }
    settings::RegistrySettings& registry() { return f_->main->RegSettings(); }
    db::Table& lines() { return d_->tDocDet; }

    // The tax type lives in two places, the company row and the CurrentCompany copy, so both are
    // set, and the open company dataset is refreshed to show the row. Leaving out inclusive also
    // switches tax-inclusive prices off. The tests that need another type call this before
    // newInvoice().
    void setTaxType(int taxType, bool inclusive = false)
    {
        session().execute(QStringLiteral("UPDATE \"Company\" SET \"TaxTypeID\" = ?, "
                                         "\"TaxInclusive\" = ?, \"Tax1Acronym\" = 'GST', "
                                         "\"Tax2Acronym\" = 'PST'"),
                          {taxType, inclusive});
        f_->module->qCompany.refresh();
        f_->module->CurrentCompany.TaxTypeID = static_cast<qint16>(taxType);
    }

    // A new invoice for customer C1 in a window shown (not modally) with the tools wired.
    TdgDocument& newInvoice()
    {
        // The old window works on the same document data, so it has to go before NewDocument()
        // replaces what that data holds. A reference returned by an earlier newInvoice() is dead
        // from here on.
        w_.reset();
        d_->NewDocument(doctype::Invoice);
        w_ = std::make_unique<TdgDocument>(*d_);
        // The services, permissions and flags are set before show(), so the window is complete
        // when it first appears.
        w_->Tools->Services.Main = f_->main.get();
        w_->Tools->Services.Operations = ops_.get();
        w_->IsNewDocument = true;
        w_->Permissions = dpmFull;
        w_->TaxWarningShown = true;
        w_->show();
        // The recipient is chosen through the combo box instead of being written to the field, so
        // the window's own handling of a chosen recipient runs; insertShipTo() counts on the
        // ship-to telephone this fills in. choose() takes a row counted from zero and recNo()
        // counts from one, hence the minus one.
        ui::LookupComboBox& r = *w_->lkupRecipients;
        r.listDataset()->locate({"ID"}, {QStringLiteral("C1")});
        r.choose(r.listDataset()->recNo() - 1);
        return *w_;
    }
    // Appends one line and posts it. An invalid item leaves both InvtItemID and ProductID null,
    // which makes a free text line. The same value goes into both fields, so this works only for
    // seeded items whose ID and ProductID are equal, such as STK and STK2, and not for DUP1.
    void addLine(const QVariant& item, const QVariant& serial, const QString& description,
                 double qty, double price)
    {
        lines().append();
        if (item.isValid()) {
            lines().setValue("InvtItemID", item);
            lines().setValue("ProductID", item);
        }
        // These come after the item, so the caller's text, quantity and price are what the line
        // ends up with, whatever setting the item may have filled in.
        lines().setValue("SerialNo", serial);
        lines().setValue("Description", description);
        lines().setValue("Qty", qty);
        lines().setValue("UnitPrice", price);
        lines().post();
    }
    // Joins one field of all lines with commas, in table order, with "-" for a null. Four lines of
    // which the first has no serial number give "-,1,2,3", and a body without lines gives an empty
    // string.
    QString column(const char* field)
    {
        QStringList out;
        // Reading walks the dataset's own cursor to the end, so the current record is noted here
        // and restored below. With no current record there is nothing to go back to, and the
        // cursor is left alone.
        const int at = lines().recNo();
        for (lines().first(); !lines().eof(); lines().next())
            out << (lines().value(QLatin1String(field)).isValid()
                        ? lines().value(QLatin1String(field)).toString()
                        : QStringLiteral("-"));
        if (at > 0)
            lines().setRecNo(at);
        return out.join(QLatin1Char(','));
    }

private slots:
    void initTestCase()
    {
        // On the Postgres backend the server requirement comes before anything tries to connect.
        if (testsupport::backend() == testsupport::Backend::Postgres)
            ZOLVO_REQUIRE_SERVER();
        // The set-up reports database failures as exceptions. Caught here they become a failed
        // initTestCase() with the message, after which Qt Test runs none of the test functions.
        try {
            f_ = std::make_unique<CompanyFixture>();
            QVERIFY(f_->isValid());
            f_->openAsOwner();
            f_->seedDocumentTypes();
            // DUP and Dup share a code once letter case is ignored.
            session().execute(QStringLiteral(
                "INSERT INTO \"InvtList\" (\"ID\", \"ProductID\", \"Description\", \"UM\", "
                "\"SellingPrice\", \"TaxID\", \"Tax2ID\") VALUES ('STK', 'STK', 'Stocked', 'ea', "
                "10, 1, 1), "
                "('STK2', 'STK2', 'Also stocked', 'box', 4.5, 1, 1), "
                "('DUP1', 'DUP', 'One', 'ea', 1, 1, 1), ('DUP2', 'Dup', 'Two', 'ea', 2, 1, 1)"));
            // C1's ship-to data differs from its billing data in every field, so a test can tell
            // which of the two was taken. C2 has no ship-to data and an empty telephone, for the
            // case where there is nothing to copy.
            session().execute(QStringLiteral(
                "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", \"ContactName\", "
                "\"Address\", \"Tel\", \"ShipToName\", \"ShipToAddress\", \"ShipToTel\") VALUES "
                "('C1', 1, 'Cust', 'Ann Lee', '1 High St', '555', 'Depot', '9 Dock Rd', "
                "'556'), ('C2', 1, 'Bare', 'Bo', '2 Low St', '', NULL, NULL, NULL)"));
            // The seeded items refer to tax 1 by ID, so at 10 % a line of 250.00 comes to 275.00
            // after tax. The 8 % row in Tax2 is there for the company type with two taxes.
            session().execute(
                QStringLiteral("INSERT INTO \"Tax\" (\"ID\", \"TaxType\", \"TaxCode\", "
                               "\"TaxRate\") VALUES (1, 'S', 'G10', 10)"));
            session().execute(
                QStringLiteral("INSERT INTO \"Tax2\" (\"ID\", \"TaxType\", \"TaxCode\", "
                               "\"TaxRate\") VALUES (1, 'S', 'P8', 8)"));
            setTaxType(1);
            d_ = std::make_unique<TdmodDocData>(*f_->module, f_->prompt, f_->services);
            // The session was opened by the fixture before this module existed, so the module is
            // told about it by hand.
            d_->DatabaseOpened();
            ops_ = std::make_unique<TDocOperations>(*d_, *f_->main, f_->prompt, f_->services);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    // Takes down the users before what they use: the window and the operations work on the
    // document data, and that works on the fixture's module and prompt.
    void cleanupTestCase()
    {
        w_.reset();
        ops_.reset();
        d_.reset();
        f_.reset();
    }

    // Runs after each test and after each data row, also when one has failed halfway, so a test
    // need not undo its document, bar-code switch or tax type itself.
    void cleanup()
    {
        if (w_) {
            // The save action is switched off and the pending changes are dropped, lines before
            // their document, while the window still exists. The window then goes with nothing
            // left to save, and the next test does not inherit half a document.
            w_->aSave->setEnabled(false);
            d_->tDocDet.cancelUpdates();
            d_->tDocMain.cancelUpdates();
            w_.reset();
        }
        f_->module->BarCodeEnabled = false;
        setTaxType(1);
        // A reply still in the queue means that a question the test expected was never asked. Left
        // there, it would also answer the wrong question in a later test.
        QCOMPARE(f_->prompt.replies.size(), std::size_t(0));
        f_->prompt.errors.clear();
        f_->prompt.shown.clear();
    }

    // --- bar codes ------------------------------------------------------------------------------

    void scanning_data()
    {
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<QString>("items");      // InvtItemID of each line
        QTest::addColumn<QString>("quantities"); // Qty of each line
        QTest::addColumn<QString>("boxAfter");
        QTest::addColumn<QString>("error");
        // The second scan differs from the first only in letter case and raises the quantity of
        // the existing line to 2 instead of adding a line.
        QTest::newRow("the same item twice") << QStringList{"STK", "stk"} << "STK"
                                             << "2"
                                             << ""
                                             << "";
        QTest::newRow("another item adds a line")
            << QStringList{"STK", "STK2", "STK2"} << "STK,STK2"
            << "1,2"
            << ""
            << "";
        // "dup" matches both DUP and Dup once case is ignored. Neither is picked: no line is
        // added, no error is raised, and the code stays in the box, whereas after an unknown code
        // the box is emptied.
        QTest::newRow("a code of two items adds nothing") << QStringList{"dup"} << ""
                                                          << ""
                                                          << "dup"
                                                          << "";
        QTest::newRow("unknown code") << QStringList{"NOPE"} << ""
                                      << ""
                                      << ""
                                      << "ItemID \"NOPE\" not found in inventory";
        // If the code were pasted into a condition as it stands, its quotes would end the value
        // and '1'='1' would match every item. Expected is the plain "not found" message with the
        // whole text in it.
        QTest::newRow("quote in the code stays a value")
            << QStringList{"S' OR '1'='1"} << ""
            << ""
            << ""
            << "ItemID \"S' OR '1'='1\" not found in inventory";
        QTest::newRow("empty box") << QStringList{""} << ""
                                   << ""
                                   << ""
                                   << "ProductID cannot be left blank";
    }

    // Types each code into the box and presses Return, as a scanner that ends with Return would.
    // The box is checked only after the last scan, so boxAfter speaks of that one.
    void scanning()
    {
        QFETCH(QStringList, scans);
        QFETCH(QString, items);
        QFETCH(QString, quantities);
        QFETCH(QString, boxAfter);
        QFETCH(QString, error);
        // The switch is set before the window is made, because the window is expected to show the
        // box from the start.
        f_->module->BarCodeEnabled = true;
        TdgDocument& w = newInvoice();
        QVERIFY(w.Tools->edtBarcode->isVisible());
        for (const QString& code : scans) {
            w.Tools->edtBarcode->setText(code);
            QTest::keyClick(w.Tools->edtBarcode, Qt::Key_Return);
        }
        // Nulls show as "-" in column(), and removing them makes a body with one blank line count
        // the same as a body with no line. None of the expected items or quantities contains a
        // dash of its own.
        QCOMPARE(column("InvtItemID").remove(QLatin1Char('-')), items);
        QCOMPARE(column("Qty").remove(QLatin1Char('-')), quantities);
        QCOMPARE(w.Tools->edtBarcode->text(), boxAfter);
        QCOMPARE(f_->prompt.errors.join(QLatin1Char('|')), error);
        // The whole inventory list is back for the line rules.
        QVERIFY(!d_->qInvtList.isActive() || !d_->qInvtList.isFiltered());
    }

    // The F7 row with prefix F9 makes sure that the default key stops working once another one is
    // set. An empty prefix stands for a setting that is absent, not for one stored as empty text.
    void prefixKey_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("toBox");
        QTest::newRow("F9 with prefix F9") << "F9" << int(Qt::Key_F9) << true;
        QTest::newRow("F7 with prefix F9") << "F9" << int(Qt::Key_F7) << false;
        QTest::newRow("F7 by default") << "" << int(Qt::Key_F7) << true;
        QTest::newRow("F10 with prefix F10") << "F10" << int(Qt::Key_F10) << true;
    }

    void prefixKey()
    {
        QFETCH(QString, prefix);
        QFETCH(int, key);
        QFETCH(bool, toBox);
        // The setting is deleted or written on each row, so a row never sees the prefix of the row
        // before it. This comes before newInvoice(), since the label of the new window already has
        // to name the key.
        if (prefix.isEmpty())
            registry().deleteKey(QStringLiteral("BarCode"), QStringLiteral("Prefix"));
        else
            registry().writeString(QStringLiteral("BarCode"), QStringLiteral("Prefix"), prefix);
        f_->module->BarCodeEnabled = true;
        TdgDocument& w = newInvoice();
        // hasFocus() is false for every widget of an inactive window, so the test waits for
        // activation first. The focus then starts in the grid, which proves that the key itself
        // moved it.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.grdLines->setFocus();
        QCOMPARE(w.Tools->lblBarcode->text(),
                 QStringLiteral("Press [%1] To Start Scan").arg(prefix.isEmpty() ? "F7" : prefix));
        QTest::keyClick(w.grdLines, Qt::Key(key));
        QCOMPARE(w.Tools->edtBarcode->hasFocus(), toBox);
        // The label reads "Ready To Scan" exactly when the box has the focus. Comparing the two
        // truth values covers both outcomes: after F7 with prefix F9 the text must still be
        // something else.
        QCOMPARE(w.Tools->lblBarcode->text() == QStringLiteral("Ready To Scan"), toBox);
    }

    // --- rows ----------------------------------------------------------------------------------

    void insertBeforeFirst_data()
    {
        // With auto serial on, all four lines are numbered again from 1. With it off, the new line
        // has no serial number and the others keep 1, 2 and 3.
        QTest::addColumn<bool>("autoSerial");
        QTest::addColumn<QString>("serials");
        QTest::newRow("auto serial on") << true << "1,2,3,4";
        QTest::newRow("auto serial off") << false << "-,1,2,3";
    }

    // The switch is set after the three lines are in, so they carry the numbers given here in both
    // rows. DetailID has to run from 1 to 4 whatever the switch says, since it is the position of
    // a line and not its printed number.
    void insertBeforeFirst()
    {
        QFETCH(bool, autoSerial);
        QFETCH(QString, serials);
        TdgDocument& w = newInvoice();
        for (int i = 1; i <= 3; ++i)
            addLine({}, i, QStringLiteral("L%1").arg(i), 1, 1);
        w.chkAutoSerialNo->setChecked(autoSerial);
        lines().first();
        w.Tools->aInsertRow->trigger();
        QCOMPARE(column("DetailID"), QStringLiteral("1,2,3,4"));
        // The null description in front shows that the new line went before the current one.
        // Inserted after it, the result would be "L1,-,L2,L3".
        QCOMPARE(column("Description"), QStringLiteral("-,L1,L2,L3"));
        QCOMPARE(column("SerialNo"), serials);
        QCOMPARE(lines().recNo(), 1); // on the new line
        QVERIFY(f_->prompt.errors.isEmpty());
    }

    // The lines come to 2 × 10 + 1 × 5 = 25.00 before tax. After the deletion both totals must be
    // a real 0.00; money() would show "(empty)" if they had only been cleared.
    void deleteAllRecalculatesOnce()
    {
        TdgDocument& w = newInvoice();
        addLine(QStringLiteral("STK"), 1, QStringLiteral("a"), 2, 10);
        addLine(QStringLiteral("STK2"), 2, QStringLiteral("b"), 1, 5);
        QCOMPARE(money(d_->tDocMain.value("TotBefTax")), QStringLiteral("25.00"));
        // The action asks while trigger() is still running, so the answer has to be waiting
        // beforehand. The prompt's list of questions is not cleared between tests, which is why
        // the last one is looked at.
        f_->prompt.answer(ui::Answer::Yes);
        w.Tools->aDeleteAll->trigger();
        QCOMPARE(f_->prompt.asked.last(), QStringLiteral("Delete ALL rows in the document body ?"));
        QCOMPARE(lines().recordCount(), 0);
        QCOMPARE(money(d_->tDocMain.value("TotBefTax")), QStringLiteral("0.00"));
        QCOMPARE(money(d_->tDocMain.value("TotAftTax")), QStringLiteral("0.00"));
        // Recalculation has to be switched on again after the tool has finished, or later edits
        // would leave the totals as they are.
        QVERIFY(d_->RecalcEnabled);
    }

    void totalDiscount_data()
    {
        QTest::addColumn<bool>("inclusive");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<int>("rowsAdded");
        QTest::addColumn<QString>("amount"); // of the last line
        QTest::addColumn<QString>("error");
        // 250.00 before tax, 275.00 after; with tax-inclusive prices 250.00 is the total.
        QTest::newRow("10 % on 250.00") << false << "10" << 2 << "-25.00"
                                        << "";
        QTest::newRow("halves to even") << false << "0.05" << 2 << "-0.12"
                                        << "";
        QTest::newRow("tax inclusive takes the total") << true << "10" << 2 << "-25.00"
                                                       << "";
        // Nothing is added for a text that is no number, so the last line is still the original
        // one with its 250.00.
        QTest::newRow("not a number") << false << "ten" << 0 << "250.00"
                                      << "Invalid discount value";
    }

    // A discount adds two rows, an empty one and the discount itself with a negative amount, 10 %
    // of 250.00 being 25.00. The base is the total before tax: taken from 275.00 it would be
    // 27.50.
    void totalDiscount()
    {
        QFETCH(bool, inclusive);
        QFETCH(QString, percent);
        QFETCH(int, rowsAdded);
        QFETCH(QString, amount);
        QFETCH(QString, error);
        setTaxType(1, inclusive);
        TdgDocument& w = newInvoice();
        w.chkAutoSerialNo->setChecked(true);
        addLine({}, 1, QStringLiteral("Work"), 1, 250);
        f_->prompt.answerText(percent);
        w.Tools->aDiscount->trigger();
        QCOMPARE(f_->prompt.errors.join(QLatin1Char('|')), error);
        QCOMPARE(lines().recordCount(), 1 + rowsAdded);
        lines().last();
        QCOMPARE(money(lines().value("Amount")), amount);
        // The tool adds its rows without serial numbers although auto serial is on. Both the check
        // box and the flag in the document data must be on again afterwards, as they are two
        // separate values.
        QVERIFY(w.chkAutoSerialNo->isChecked());
        QVERIFY(d_->AutoSerialNo);
        if (rowsAdded) {
            QCOMPARE(lines().value("Description").toString(), percent + "% Discount On Total");
            QCOMPARE(column("SerialNo"), QStringLiteral("1,-,-"));
            QCOMPARE(column("Description"),
                     QStringLiteral("Work,-,%1% Discount On Total").arg(percent));
            // The percentage entered is remembered for next time. The fallback here is "10" as
            // well, so a missing entry would go unnoticed in the rows with 10; the row with 0.05
            // is the one that proves the writing.
            QCOMPARE(registry().readString("Documents", "Discount", "10"), percent);
        }
    }

    // Copy and cut keep the line in memory; paste puts it on another line, which keeps its
    // own serial number.
    void lineClipboard()
    {
        // The first line is worth 2 × 10 = 20.00 and the second nothing. Pasting the first over
        // the second gives 40.00, and cutting the first takes it back to 20.00.
        TdgDocument& w = newInvoice();
        QVERIFY(!w.Tools->aPasteRow->isEnabled());
        addLine(QStringLiteral("STK"), 1, QStringLiteral("Stocked"), 2, 10);
        addLine({}, 2, QStringLiteral("Note"), 0, 0);
        lines().first();
        w.Tools->aCopyRow->trigger();
        QVERIFY(w.Tools->aPasteRow->isEnabled());
        lines().last();
        w.Tools->aPasteRow->trigger();
        // The test posts the pasted line itself before it reads the columns and the total, and
        // does the same after the cut.
        lines().post();
        QCOMPARE(column("ProductID"), QStringLiteral("STK,STK"));
        QCOMPARE(column("Description"), QStringLiteral("Stocked,Stocked"));
        QCOMPARE(column("SerialNo"), QStringLiteral("1,2"));
        QCOMPARE(money(d_->tDocMain.value("TotBefTax")), QStringLiteral("40.00"));
        lines().first();
        w.Tools->aCutRow->trigger();
        lines().post();
        QCOMPARE(lines().recordCount(), 2); // the row stays, emptied
        QCOMPARE(column("ProductID"), QStringLiteral("-,STK"));
        QCOMPARE(money(d_->tDocMain.value("TotBefTax")), QStringLiteral("20.00"));
        QVERIFY(f_->prompt.errors.isEmpty());
    }

    void importBody_data()
    {
        QTest::addColumn<int>("pickerResult");
        QTest::addColumn<bool>("sameDocument");
        QTest::addColumn<QString>("descriptions");
        QTest::addColumn<QString>("error");
        // In these rows 1 is the picker result that goes ahead and 2 the one for a cancelled
        // picker.
        QTest::newRow("picker cancelled") << 2 << false << "Own"
                                          << "";
        QTest::newRow("the same document") << 1 << true << "Own"
                                           << "Cannot import contents from the same document";
        QTest::newRow("another document") << 1 << false << "Own,First,Second"
                                          << "";
    }

    // The picker is replaced by a function that hands back either the seeded document SRC or the
    // open document's own ID. Imported lines go after the existing ones, so "Own" stays first.
    void importBody()
    {
        QFETCH(int, pickerResult);
        QFETCH(bool, sameDocument);
        QFETCH(QString, descriptions);
        QFETCH(QString, error);
        // SRC is saved in the database, which cleanup() does not undo, so each data row removes it
        // before seeding it again. The lines go before the document they belong to.
        session().execute(QStringLiteral("DELETE FROM \"DocDet\" WHERE \"MainID\" = 'SRC'"));
        session().execute(QStringLiteral("DELETE FROM \"DocMain\" WHERE \"ID\" = 'SRC'"));
        session().execute(QStringLiteral(
            "INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNo\", \"CustomerID\") "
            "VALUES ('SRC', 4, 'DO1', 'C1')"));
        session().execute(QStringLiteral(
            "INSERT INTO \"DocDet\" (\"ID\", \"MainID\", \"DetailID\", \"SerialNo\", "
            "\"Description\", \"Qty\", \"UnitPrice\", \"Amount\") VALUES "
            "('SRC1', 'SRC', 1, 1, 'First', 1, 3, 3), ('SRC2', 'SRC', 2, 2, 'Second', 2, 1, 2)"));
        TdgDocument& w = newInvoice();
        addLine({}, 1, QStringLiteral("Own"), 1, 1);
        // Saving first leaves the save action disabled, so at the end its state tells whether the
        // import changed anything.
        QVERIFY(w.SaveAction());
        int presetType = 0;
        QString caption;
        // The function holds references to local variables and stays in the window's services, so
        // it must not be called after this test has returned. The window is destroyed in cleanup()
        // without triggering it.
        w.Tools->Services.SelectSourceDocument = [&](int type, const QString& text,
                                                     TDocument& chosen) {
            presetType = type;
            caption = text;
            chosen.DocID =
                sameDocument ? d_->tDocMain.value("ID").toString() : QStringLiteral("SRC");
            chosen.DocNo = QStringLiteral("DO1");
            return pickerResult;
        };
        // The rights are applied again now that the picker service is set, before the import
        // action is expected to be enabled.
        w.Tools->EditRightsApplied(false);
        QVERIFY(w.Tools->aImportBody->isEnabled());
        w.Tools->aImportBody->trigger();
        // The picker starts on quotations although the open document is an invoice, and it still
        // accepts a source of another type, here 4.
        QCOMPARE(presetType, int(doctype::Quotation));
        QCOMPARE(caption, QStringLiteral("Select Source Document To Import Contents From"));
        QCOMPARE(f_->prompt.errors.join(QLatin1Char('|')), error);
        QCOMPARE(column("Description"), descriptions);
        QCOMPARE(w.aSave->isEnabled(), descriptions.contains(QLatin1String("First")));
    }

    // The switch comes from the user's settings and goes back there; a hidden serial number
    // column hides and clears it.
    void autoSerialSwitch()
    {
        // The setting is written before the window is made, since the window reads it on opening.
        // It is written back on close, and the fallback of false further down means that only a
        // stored true passes.
        registry().writeBool("Screen", "DocAutoSerialNo", false);
        {
            TdgDocument& w = newInvoice();
            QVERIFY(!w.chkAutoSerialNo->isChecked());
            QVERIFY(!d_->AutoSerialNo);
            w.chkAutoSerialNo->setChecked(true);
            QVERIFY(d_->AutoSerialNo);
            w.close();
            w_.reset();
        }
        QVERIFY(registry().readBool("Screen", "DocAutoSerialNo", false));
        // This row switches the serial number column off for document type 1, the invoices. The
        // stored setting is true by now, so the unchecked box below shows that the hidden column
        // outweighs it.
        session().execute(QStringLiteral(
            "INSERT INTO \"DocBodySpec\" (\"Type\", \"ColumnName\", \"DisplayName\", "
            "\"Enable\") VALUES (1, 'SerialNo', 'No.', FALSE)"));
        // A failing check returns at once, and the guard still removes the row then. Without it,
        // the documents of later tests would have no serial number column. The dataset is closed
        // as well, so the next window reads the table afresh.
        const auto drop = qScopeGuard([this] {
            session().execute(QStringLiteral("DELETE FROM \"DocBodySpec\""));
            d_->qDocBodySpec.close();
        });
        d_->qDocBodySpec.close();
        TdgDocument& w = newInvoice();
        QVERIFY(!w.grdLines->isColumnVisible(QStringLiteral("SerialNo")));
        QVERIFY(w.chkAutoSerialNo->isHidden());
        QVERIFY(!w.chkAutoSerialNo->isChecked());
        QVERIFY(!d_->AutoSerialNo);
    }

    // --- CSV -----------------------------------------------------------------------------------

    void csvPerTaxType_data()
    {
        QTest::addColumn<int>("taxType");
        QTest::newRow("no taxes") << 0;
        QTest::newRow("one tax") << 1;
        QTest::newRow("two taxes") << 2;
    }

    // The file as written, byte for byte: visible fields in table order, texts quoted, a text
    // that would run as a formula defused, Windows-1252 characters.
    void csvPerTaxType()
    {
        // The number of tax columns depends on the company's tax type, so each type has its own
        // golden file. The two lines carry the awkward content: quotes and a comma in one, a
        // leading "=", é and € and null fields in the other.
        QFETCH(int, taxType);
        setTaxType(taxType);
        TdgDocument& w = newInvoice();
        addLine(QStringLiteral("STK"), 1, QStringLiteral("Bolt \"M8\", zinc"), 2.5, 12.5);
        addLine({}, QVariant(), QString::fromUtf8("=SUM(A1) caf\u00e9 \u20ac"), 0, 0);
        QTemporaryDir dir;
        QString asked;
        // Stands in for the save dialog. It returns a path in the temporary folder and keeps the
        // suggested name, which has to be the document number.
        w.Tools->Services.AskSaveFileName = [&](QWidget*, const QString& suggested) {
            asked = suggested;
            return dir.filePath(QStringLiteral("out.csv"));
        };
        w.Tools->aExport->trigger();
        QVERIFY2(f_->prompt.errors.isEmpty(), qPrintable(f_->prompt.errors.join('|')));
        QCOMPARE(asked, d_->tDocMain.value("DocNo").toString());
        QFile written(dir.filePath(QStringLiteral("out.csv")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QFile golden(
            QStringLiteral(ZOLVO_SOURCE_DIR "/tests/records/data/lines_tax%1.csv").arg(taxType));
        const QByteArray bytes = written.readAll();
        // A golden file that cannot be opened fails just like one that differs, and the written
        // bytes are kept in both cases, so a new tax type can start from the .actual file.
        if (!golden.open(QIODevice::ReadOnly) || golden.readAll() != bytes) {
            // What was written, beside the test, to compare with the golden file.
            QFile actual(QFileInfo(golden.fileName()).fileName() + QStringLiteral(".actual"));
            if (actual.open(QIODevice::WriteOnly))
                actual.write(bytes);
            QFAIL(qPrintable(QStringLiteral("differs from %1; written to %2")
                                 .arg(golden.fileName(), actual.fileName())));
        }
    }

    // A character the file's Windows-1252 lacks is reported with its row, not lost silently.
    void csvNamesRowsThatLostCharacters()
    {
        // The Greek omega has no place in Windows-1252, while the first line is plain ASCII. The
        // message must therefore name row 2 alone, counted from one.
        TdgDocument& w = newInvoice();
        addLine({}, 1, QStringLiteral("plain"), 1, 1);
        addLine({}, 2, QString::fromUtf8("\u03a9 ohm"), 1, 1);
        QTemporaryDir dir;
        w.Tools->Services.AskSaveFileName = [&](QWidget*, const QString&) {
            return dir.filePath(QStringLiteral("out.csv"));
        };
        // Messages shown while the window opened are dropped, so the count below covers the export
        // only.
        f_->prompt.shown.clear();
        w.Tools->aExport->trigger();
        QCOMPARE(f_->prompt.shown.size(), 1);
        QVERIFY2(f_->prompt.shown.first().contains(QStringLiteral("rows 2;")),
                 qPrintable(f_->prompt.shown.first()));
    }

    // The lines export of a document read back by the lines import gives the same lines: the
    // columns are found by the title row, the item links come back, é and € survive.
    void linesExportReadBackByImport()
    {
        TdmodRecords records(*f_->module, *d_);
        TdgDocument& w = newInvoice();
        addLine(QStringLiteral("STK"), 1, QString::fromUtf8("Caf\u00e9 \u20ac"), 2.5, 12.5);
        addLine({}, 2, QStringLiteral("Free \"text\", two"), 3, 4);
        // Takes a picture of the seven fields that have to survive the trip. The amounts are part
        // of it, 2.5 × 12.5 = 31.25 and 3 × 4 = 12, as are the item links.
        const auto state = [this] {
            return QStringList{column("SerialNo"),  column("ProductID"), column("Description"),
                               column("Qty"),       column("UnitPrice"), column("Amount"),
                               column("InvtItemID")};
        };
        const QStringList before = state();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Order.csv"));
        w.Tools->Services.AskSaveFileName = [&](QWidget*, const QString&) { return path; };
        w.Tools->aExport->trigger();
        // This destroys the window that w refers to, so from here on only w_ may be used. The new
        // document has no lines, and whatever state() finds later came from the file.
        newInvoice();
        TdgImportDocCSV dlg(records, w_.get());
        dlg.AskOpenFileName = [&](QWidget*) { return path; };
        dlg.show();
        // Opening the file only reads it into the dialog's own table and counts it. The document
        // gets its lines from the import button, which asks first.
        QTest::mouseClick(dlg.ui->btnOpenCSV, Qt::LeftButton);
        QCOMPARE(dlg.ui->lblCount->text(), QStringLiteral("Records Found : 2"));
        if (!qEnvironmentVariable("ZOLVO_SCREENSHOTS").isEmpty())
            dlg.grab().save(qEnvironmentVariable("ZOLVO_SCREENSHOTS") + "/importdoccsv-read.png");
        f_->prompt.answer(ui::Answer::Yes);
        QTest::mouseClick(dlg.ui->btnImportAll, Qt::LeftButton);
        QVERIFY2(f_->prompt.errors.isEmpty(), qPrintable(f_->prompt.errors.join('|')));
        QCOMPARE(state(), before);
        // The file name without its ending becomes the customer's reference: "Order.csv" gives
        // "Order".
        QCOMPARE(d_->tDocMain.value("CustRef").toString(), QStringLiteral("Order"));
        QCOMPARE(dlg.ui->lblCount->text(), QStringLiteral("Records Added : 2"));
        if (!qEnvironmentVariable("ZOLVO_SCREENSHOTS").isEmpty())
            dlg.grab().save(qEnvironmentVariable("ZOLVO_SCREENSHOTS") + "/importdoccsv.png");
    }

    void linesImport_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("matchingOnly");
        QTest::addColumn<bool>("negative");
        QTest::addColumn<int>("found");
        QTest::addColumn<QString>("lines"); // ProductID;Qty;UnitPrice;InvtItemID of each line
        QTest::addColumn<QString>("log");   // a line the log holds
        // The product ID stays as the file spells it, "stk", while the link goes to STK. The file
        // has no price column, so the price is the item's 10.00.
        QTest::newRow("letter case of a product ID")
            << "SerialNo,ProductID,Qty\r\n1,stk,3\r\n"
            << false << false << 1 << "stk;3;10.00;STK"
            << "No Issues found. All ProductID's in source CSV exists in "
               "the Inventory database";
        // The amount is quoted because of its comma. The dollar sign and the thousands separator
        // are dropped, which leaves 1250.50.
        QTest::newRow("columns by title, LF ends")
            << "Qty,ProductID,UnitPrice\n2,STK2,\"$1,250.50\"\n"
            << false << false << 1 << "STK2;2;1250.50;STK2"
            << "Import Complete. Records Added : 1";
        // None of the titles is known, so the columns are taken as serial number, product ID,
        // description and quantity in that order. The first row still counts as titles: one line
        // is found, not two.
        QTest::newRow("no known titles: by position") << "No,Code,Text,Count\r\n1,STK,Thing,2\r\n"
                                                      << false << false << 1 << "STK;2;10.00;STK"
                                                      << "Import Complete. Records Added : 1";
        QTest::newRow("title row only") << "SerialNo,ProductID\r\n"
                                        << false << false << 0 << ""
                                        << "";
        QTest::newRow("a bad line stops the reading, said in the log")
            << "ProductID,Qty\r\nSTK,1\r\nSTK2,abc\r\nSTK,2\r\n"
            << false << false << 1 << "STK;1;10.00;STK"
            << "Reading stopped at line 3 of the file: \"abc\" is not a number for Qty. The lines "
               "before it were read.";
        // The sign is turned for a quantity that is present, 3 becoming -3. The empty one is not
        // treated as a number to negate, and the line ends up with a quantity of 1.
        QTest::newRow("negative quantities; an empty one stays")
            << "ProductID,Qty\r\nSTK,3\r\nSTK2,\r\n"
            << false << true << 2 << "STK;-3;10.00;STK STK2;1;4.50;STK2"
            << "Import Complete. Records Added : 2";
        QTest::newRow("matching only, none matches") << "ProductID,Qty\r\nNOPE,1\r\n"
                                                     << true << false << 1 << ""
                                                     << "Import Complete. Records Added : 0";
        // An item the inventory lacks keeps its text and its price from the file, and its missing
        // link shows as "-".
        QTest::newRow("unknown item imported as text") << "ProductID,Qty,UnitPrice\r\nNOPE,1,2\r\n"
                                                       << false << false << 1 << "NOPE;1;2.00;-"
                                                       << "Import Complete. Records Added : 1";
    }
    // Runs a file through the whole dialog, reading and then importing, and describes each
    // resulting line as ProductID;Qty;UnitPrice;InvtItemID. With nothing found the import is not
    // started, and the options stay hidden.
    void linesImport()
    {
        QFETCH(QString, file);
        QFETCH(bool, matchingOnly);
        QFETCH(bool, negative);
        QFETCH(int, found);
        TdmodRecords records(*f_->module, *d_);
        // Another window's find leaves the shared inventory list narrowed.
        records.SetInventoryCriteria(QStringLiteral("ProductID"), TFindKind::BeginsWith,
                                     QStringLiteral("ZZZ"), {});
        f_->module->OpenDataSet(records.qInvtList);
        newInvoice();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("OrderA.csv"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file.toUtf8());
        out.close();
        TdgImportDocCSV dlg(records, w_.get());
        dlg.AskOpenFileName = [&](QWidget*) { return path; };
        dlg.show();
        QTest::mouseClick(dlg.ui->btnOpenCSV, Qt::LeftButton);
        QCOMPARE(dlg.OrderImport.recordCount(), found);
        QCOMPARE(dlg.ui->pnlOptions->isVisible(), found > 0);
        dlg.ui->chkNegativeQty->setChecked(negative);
        // The log is taken once after reading and once more after the import, and the expected
        // text may be in either part. The message about a stopped reading belongs to the first,
        // "Import Complete" to the second.
        QString logged = dlg.ui->memLog->toPlainText();
        if (found > 0) {
            f_->prompt.answer(ui::Answer::Yes);
            QTest::mouseClick(matchingOnly ? dlg.ui->btnImportMatching : dlg.ui->btnImportAll,
                              Qt::LeftButton);
            QCOMPARE(d_->tDocMain.value("CustRef").toString(), QStringLiteral("OrderA"));
            // The product ID check has to be on once the import is over, since the same module
            // serves other windows too.
            QVERIFY(records.CheckProductIDs);
            logged += QLatin1Char('\n') + dlg.ui->memLog->toPlainText();
        }
        QVERIFY2(f_->prompt.errors.isEmpty(), qPrintable(f_->prompt.errors.join('|')));
        QStringList got;
        for (lines().first(); !lines().eof(); lines().next())
            got << QStringList{lines().value("ProductID").toString(),
                               lines().value("Qty").toString(), money(lines().value("UnitPrice")),
                               lines().value("InvtItemID").isValid()
                                   ? lines().value("InvtItemID").toString()
                                   : QStringLiteral("-")}
                       .join(';');
        // QTEST compares with the "lines" column of the current data row; the name has nothing to
        // do with the lines() method used above.
        QTEST(got.join(' '), "lines");
        QFETCH(QString, log);
        QVERIFY2(logged.contains(log), qPrintable(logged));
    }

    // "Insert Description & UM from own inventory list" gives a found line the item's texts,
    // and the window remembers it from one opening to the next, however it was closed.
    void linesImportTakesItemText()
    {
        // The first product ID is found in another letter case and takes "Also stocked" and "box"
        // from the item. NOPE is not in the inventory and keeps the file's own description and
        // unit.
        TdmodRecords records(*f_->module, *d_);
        newInvoice();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Order.csv"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("ProductID,Description,UI\r\nstk2,Their words,pcs\r\nNOPE,Kept,pcs\r\n");
        out.close();
        {
            TdgImportDocCSV dlg(records, w_.get());
            dlg.show();
            QVERIFY(!dlg.ui->chkTakeItemText->isChecked());
            dlg.ui->chkTakeItemText->setChecked(true);
            dlg.OpenFile(path);
            f_->prompt.answer(ui::Answer::Yes);
            QTest::mouseClick(dlg.ui->btnImportAll, Qt::LeftButton);
            // The window is left by Cancel after the import. The choice is kept in the records
            // module and not in the dialog, so it outlives this block and the next dialog made on
            // the same module starts with it.
            QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
        }
        QCOMPARE(column("Description"), QStringLiteral("Also stocked,Kept"));
        QCOMPARE(column("UI"), QStringLiteral("box,pcs"));
        QVERIFY(records.DocImportTakeItemText);
        TdgImportDocCSV again(records, w_.get());
        QVERIFY(again.ui->chkTakeItemText->isChecked());
    }

    // The file names join the customer's reference while they fit in it.
    void linesImportReference()
    {
        TdmodRecords records(*f_->module, *d_);
        newInvoice();
        QTemporaryDir dir;
        TdgImportDocCSV dlg(records, w_.get());
        // The third name is as long as the whole field, so it cannot follow "OrderA, OrderB"
        // whatever the size of the field is. The reference then stays as it was and the log says
        // so, but the line of that file is still imported, which makes three lines.
        const int size = d_->tDocMain.fieldByName("CustRef").size();
        for (const QString& name :
             {QStringLiteral("OrderA"), QStringLiteral("OrderB"), QString(size, QChar('x'))}) {
            const QString path = dir.filePath(name + QStringLiteral(".csv"));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("ProductID\r\nSTK\r\n");
            out.close();
            dlg.OpenFile(path);
            f_->prompt.answer(ui::Answer::Yes);
            dlg.ImportLines(false);
        }
        QCOMPARE(d_->tDocMain.value("CustRef").toString(), QStringLiteral("OrderA, OrderB"));
        QVERIFY(dlg.ui->memLog->toPlainText().contains(QStringLiteral("would not fit")));
        QCOMPARE(lines().recordCount(), 3);
    }

    // --- grid layout ---------------------------------------------------------------------------

    // Order, widths and titles come back per document type; a column the stored layout does
    // not know takes its place after the column it follows by default.
    void gridLayoutRoundTrip()
    {
        // Saving the layout is a stored user setting, so the guard switches it off again for the
        // tests that follow, also when a check fails here.
        registry().writeBool("Screen", "DocFormSaveSetting", true);
        const auto off =
            qScopeGuard([this] { registry().writeBool("Screen", "DocFormSaveSetting", false); });
        {
            // The first window only exists to leave a layout behind. Closing it is what writes the
            // size, widths and titles, so the stored values are looked at after that.
            TdgDocument& w = newInvoice();
            QVERIFY(w.Tools->chkSaveFormSize->isChecked());
            w.grdLines->setFieldWidth(QStringLiteral("Qty"), 77);
            w.grdLines->setColumnTitle(QStringLiteral("Qty"), QStringLiteral("Quantity"));
            w.resize(900, 640);
            w.close();
            w_.reset();
        }
        QCOMPARE(registry().readInteger("Screen", "DocFormHSize", 0), 900);
        const QString file = QDir(f_->main->AppDataFolder())
                                 .filePath(f_->module->ConnectionName + "/GridSettings.ini");
        {
            // As if the layout was stored before the unit column existed, and with the
            // description moved to the front.
            settings::IniFile ini(file);
            QVERIFY(ini.sectionExists(QStringLiteral("DocType1")));
            QVERIFY(ini.valueExists("DocType1", "UI"));
            ini.deleteKey("DocType1", "UI");
            // A stored entry is a list separated by ";;" whose first part is the position and the
            // second the width. Only the position is replaced: "3;;77;;..." moved to "0" would
            // become "0;;77;;...". The ini object goes out of scope before the next window reads
            // the file.
            const auto moveTo = [&ini](const char* field, const char* position) {
                const QStringList parts = ini.readString("DocType1", field, {}).split(";;");
                ini.writeString("DocType1", field,
                                QStringList{position}.join(";;") + ";;" + parts.mid(1).join(";;"));
            };
            moveTo("Description", "0");
            moveTo("SerialNo", "1");
        }
        TdgDocument& w = newInvoice();
        QCOMPARE(w.size(), QSize(900, 640));
        QStringList order;
        for (const ui::GridColumn& c : w.grdLines->columns())
            order << c.fieldName;
        // The unit column has no entry any more and still lands directly behind Qty, while the two
        // moved columns lead the grid.
        QCOMPARE(order.mid(0, 6).join(','),
                 QStringLiteral("Description,SerialNo,ProductID,Qty,UI,UnitPrice"));
        QCOMPARE(w.grdLines->fieldWidth(QStringLiteral("Qty")), 77);
        const auto& columns = w.grdLines->columns();
        const auto qty = std::find_if(columns.begin(), columns.end(),
                                      [](const ui::GridColumn& c) { return c.fieldName == "Qty"; });
        QCOMPARE(qty->title, QStringLiteral("Quantity"));

        // Add sets the columns again: the layout stays as the user has just left it.
        w.grdLines->setFieldWidth(QStringLiteral("Qty"), 88);
        w.aAddExecute();
        QVERIFY(f_->prompt.errors.isEmpty());
        order.clear();
        for (const ui::GridColumn& c : w.grdLines->columns())
            order << c.fieldName;
        QCOMPARE(order.mid(0, 3).join(','), QStringLiteral("Description,SerialNo,ProductID"));
        QCOMPARE(w.grdLines->fieldWidth(QStringLiteral("Qty")), 88);
        // Add has started another document, so a recipient is chosen again before the window is
        // closed.
        ui::LookupComboBox& r = *w.lkupRecipients;
        QVERIFY(r.listDataset()->locate({"ID"}, {QStringLiteral("C1")}));
        QVERIFY(r.choose(r.listDataset()->recNo() - 1));
        w.close();
        w_.reset();
        // Closing stores the layout as it stands. Behind Description, SerialNo and ProductID, Qty
        // is at position 3 counted from zero, and its width is the 88 set last.
        QVERIFY(settings::IniFile(file).readString("DocType1", "Qty", {}).startsWith("3;;88;;"));
    }

    // The inventory picker opens beside the window, without blocking it, from the tool bar or
    // a double click on a product ID; once open, it is brought forward instead of a second one.
    void inventoryPicker()
    {
        TdmodRecords records(*f_->module, *d_);
        TdgDocument& w = newInvoice();
        w.Tools->Services.Records = &records;
        addLine(QStringLiteral("STK2"), 1, QStringLiteral("Also stocked"), 1, 4.5);
        // The inventory action is expected to be enabled only now that the records service is set
        // and the rights have been applied again.
        w.Tools->EditRightsApplied(false);
        QVERIFY(w.Tools->aInventory->isEnabled());
        const int column = [&w] {
            const auto& c = w.grdLines->columns();
            for (std::size_t i = 0; i < c.size(); ++i)
                if (c[i].fieldName == QLatin1String("ProductID"))
                    return int(i);
            return -1;
        }();
        // visualRect() gives viewport coordinates, so the double click is sent to the viewport and
        // not to the grid itself.
        const QRect cell = w.grdLines->visualRect(w.grdLines->model()->index(0, column));
        QTest::mouseDClick(w.grdLines->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY2(w.Tools->Picker(), qPrintable(f_->prompt.errors.join('|')));
        TdgInventoryList* picker = w.Tools->Picker();
        QCOMPARE(picker->Mode(), TInventoryMode::Picker);
        QVERIFY(picker->isVisible());
        QVERIFY(!picker->isModal());
        // The picker opens on the product of the line that was double-clicked, not on the first
        // item of the list.
        QCOMPARE(records.qInvtList.value("ID").toString(), QStringLiteral("STK2"));
        w.Tools->aInventory->trigger();
        QCOMPARE(w.Tools->Picker(), picker);
        // An item added from the picker; once it closes the keyboard is in the lines again.
        w.dbeCustRef->setFocus();
        picker->AddItemToDocument();
        const int added = d_->tDocDet.currentRow();
        picker->close();
        // A deferred delete normally waits for the event loop, which does not run here. Sending it
        // by hand finishes the picker's removal before the focus is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.focusWidget(), w.grdLines);
        QCOMPARE(w.grdLines->currentIndex().row(), added);
        // The window's services point to the local records module, so the window is closed and
        // destroyed before that goes out of scope.
        w.close();
        w_.reset();
    }

    // --- dialogs -------------------------------------------------------------------------------

    void shipToTelephone_data()
    {
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number") << "555 1234"
                                << "Tel : 555 1234";
        QTest::newRow("none") << ""
                              << "";
        // Blanks alone count as no telephone, so no bare "Tel : " is written, and a number that
        // already has the prefix does not get it twice.
        QTest::newRow("blank") << "  "
                               << "";
        QTest::newRow("already prefixed") << "Tel : 555"
                                          << "Tel : 555";
    }

    void shipToTelephone()
    {
        QFETCH(QString, tel);
        QFETCH(QString, expected);
        QCOMPARE(ShipToTelText(tel), expected);
    }

    // The attention name is the customer's contact for both sources, as the last value of each
    // list shows. The posted column records a difference between the sources: billing leaves the
    // document record posted, shipping leaves it in editing.
    void insertShipTo_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<bool>("shipping");
        QTest::addColumn<QStringList>("expected"); // name, address, tel, attention
        QTest::addColumn<bool>("posted");
        QTest::newRow("billing") << "C1" << false
                                 << QStringList{"Cust", "1 High St", "Tel : 555", "Ann Lee"}
                                 << true;
        QTest::newRow("shipping") << "C1" << true
                                  << QStringList{"Depot", "9 Dock Rd", "Tel : 556", "Ann Lee"}
                                  << false;
        // C2's ship-to fields are null. They overwrite what the recipient C1 had filled in, so the
        // old address does not remain under another customer's name.
        QTest::newRow("shipping without ship-to data")
            << "C2" << true << QStringList{"", "", "", "Bo"} << false;
    }

    // The telephone has the form that choosing the recipient gives it.
    void insertShipTo()
    {
        QFETCH(QString, customer);
        QFETCH(bool, shipping);
        QFETCH(QStringList, expected);
        QFETCH(bool, posted);
        newInvoice();
        QCOMPARE(d_->tDocMain.value("ShipToTel").toString(), QStringLiteral("Tel : 556"));
        // The record is posted first, so its editing state at the end is the dialog's doing and
        // not a leftover from choosing the recipient.
        d_->tDocMain.post();
        QVERIFY(d_->qCustomers.locate({"ID"}, {customer}));
        TdgInsertShippingAddr dialog(d_->qCustomers, d_->tDocMain);
        dialog.SetSource(shipping ? TShipToSource::Shipping : TShipToSource::Billing);
        dialog.btnOK->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QStringList got;
        for (const char* f : {"ShipToName", "ShipToAddress", "ShipToTel", "ShipToAttnTo"})
            got << d_->tDocMain.value(QLatin1String(f)).toString();
        QCOMPARE(got, expected);
        QCOMPARE(!d_->tDocMain.isEditing(), posted);
    }

    // A double click on a description opens the memo on that line; OK posts what was typed.
    void descriptionByDoubleClick()
    {
        TdgDocument& w = newInvoice();
        addLine({}, 1, QStringLiteral("First"), 1, 1);
        addLine({}, 2, QStringLiteral("Second"), 1, 1);
        int description = -1;
        for (std::size_t i = 0; i < w.grdLines->columns().size(); ++i)
            if (w.grdLines->columns()[i].fieldName == QLatin1String("Description"))
                description = int(i);
        QString shown;
        // The memo is modal and the double click does not return until it closes, so the typing is
        // queued beforehand and runs inside the memo's own event loop. If no memo is active, shown
        // stays empty and the comparison below fails.
        QTimer::singleShot(0, this, [&shown] {
            auto* memo = qobject_cast<TdlgBodyDescription*>(QApplication::activeModalWidget());
            if (!memo)
                return;
            shown = memo->Text();
            memo->SetText(QStringLiteral("Typed in the memo"));
            memo->btnOK->click();
        });
        const QRect cell = w.grdLines->visualRect(w.grdLines->model()->index(0, description));
        // addLine() left the second line current. The single click moves to the first one, and the
        // memo then has to open with "First".
        QTest::mouseClick(w.grdLines->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w.grdLines->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(shown, QStringLiteral("First"));
        QVERIFY(!lines().isEditing());
        QCOMPARE(column("Description"), QStringLiteral("Typed in the memo,Second"));
    }

    void attentionText_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("index");
        QTest::newRow("an entry of the list") << "To : " << 2;
        QTest::newRow("the single blank") << " " << 3;
        // No entry of the list matches this text, so no position can be given, and -1 marks that.
        QTest::newRow("a text of the user's") << "Dear " << -1;
    }

    // The current setting is preset, spaces and all.
    void attentionText()
    {
        QFETCH(QString, current);
        QFETCH(int, index);
        TdgAttnToText dialog(current);
        QCOMPARE(dialog.Text(), current);
        // For a listed text the position must match. For -1 the comparison turns round: the
        // current index must not be -1, which means that the user's own text has an entry selected
        // too.
        QCOMPARE(dialog.findChild<QComboBox*>("cbxAttnTo")->currentIndex() == index, index >= 0);
        QVERIFY(dialog.btnHelp->isHidden());
    }

    // The ship-to "..." opens the customers on the document's customer; Insert there asks
    // which address, and the chosen one fills the ship-to fields.
    void shipToFromCustomers()
    {
        TdmodRecords records(*f_->module, *d_);
        TdgDocument& w = newInvoice();
        w.Tools->Services.Records = &records;
        w.Tools->EditRightsApplied(false);
        QVERIFY(w.btnShipTo->isEnabled());
        // Choosing C1 has already filled in the shipping telephone. Emptying the field makes sure
        // that the number found at the end was written by this round of dialogs.
        d_->tDocMain.setValue("ShipToTel", QString());
        QString customer;
        bool asked = false;
        // Two modal windows open one inside the other, so two timers are nested. The outer one
        // runs in the customer list, and it queues the inner one before triggering Insert, which
        // does not return until the address dialog has closed.
        QTimer::singleShot(0, this, [&] {
            auto* list = qobject_cast<TdgCustomers*>(QApplication::activeModalWidget());
            if (!list)
                return;
            customer = list->dsrcForm->dataset()->value("ID").toString();
            QTimer::singleShot(0, this, [&] {
                auto* dialog =
                    qobject_cast<TdgInsertShippingAddr*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                asked = true;
                dialog->SetSource(TShipToSource::Billing);
                dialog->btnOK->click();
            });
            list->aInsert->trigger();
            // The click on the ship-to button returns only when the list has gone, so the list is
            // closed here if Insert has left it open.
            if (list->isVisible())
                list->close();
        });
        w.btnShipTo->click();
        QVERIFY2(f_->prompt.errors.isEmpty(), qPrintable(f_->prompt.errors.join('|')));
        QCOMPARE(customer, QStringLiteral("C1"));
        QVERIFY(asked);
        QCOMPARE(d_->tDocMain.value("ShipToName").toString(), QStringLiteral("Cust"));
        // Billing was chosen, so the number is C1's 555 and not the 556 of its ship-to data.
        QCOMPARE(d_->tDocMain.value("ShipToTel").toString(), QStringLiteral("Tel : 555"));
    }

    // Every keystroke reaches the line; past 250 characters nothing more is taken; Cancel
    // leaves the change pending on the line.
    void descriptionMemo()
    {
        // The memo counts down from 250: "Short" has 5 characters and leaves 245, "Longer text"
        // has 11 and leaves 239. Of the 300 characters set afterwards 250 stay, in the memo and on
        // the line alike.
        newInvoice();
        addLine({}, 1, QStringLiteral("Short"), 1, 1);
        TdlgBodyDescription dialog(lines());
        QCOMPARE(dialog.CharactersLeftText(), QStringLiteral("245 characters left"));
        dialog.SetText(QStringLiteral("Longer text"));
        QCOMPARE(dialog.CharactersLeftText(), QStringLiteral("239 characters left"));
        QVERIFY(lines().isEditing());
        QCOMPARE(lines().value("Description").toString(), QStringLiteral("Longer text"));
        dialog.SetText(QString(300, QLatin1Char('x')));
        QCOMPARE(dialog.Text().size(), 250);
        QCOMPARE(dialog.CharactersLeftText(), QStringLiteral("0 characters left"));
        QCOMPARE(lines().value("Description").toString().size(), 250);
        // Cancel does not roll the text back. The line is still in editing, and whoever opened the
        // memo decides whether to post or cancel it.
        dialog.btnCancel->click();
        QVERIFY(lines().isEditing());
    }

    // With ZOLVO_SCREENSHOT_DIR set: the window with its tools and the dialogs, as PNG files.
    void screenshots()
    {
        // Skipped in an ordinary run. It compares no pictures; it only checks that each one could
        // be saved.
        const QString dir = qEnvironmentVariable("ZOLVO_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("ZOLVO_SCREENSHOT_DIR not set");
        f_->module->BarCodeEnabled = true;
        TdgDocument& w = newInvoice();
        w.resize(1280, 800);
        addLine(QStringLiteral("STK"), 1, QStringLiteral("Stocked"), 2, 10);
        addLine(QStringLiteral("STK2"), 2, QStringLiteral("Also stocked"), 1, 4.5);
        // Gives the window a moment to handle its pending layout and paint events before it is
        // grabbed.
        QTest::qWait(50);
        QVERIFY(w.grab().save(dir + QStringLiteral("/doctools_window.png")));
        // The dialogs are shown and not executed, since a modal loop would wait for a user. They
        // are local objects with the window as parent and go before it does.
        TdlgBodyDescription memo(lines(), &w);
        memo.show();
        QVERIFY(memo.grab().save(dir + QStringLiteral("/doctools_description.png")));
        QVERIFY(d_->qCustomers.locate({"ID"}, {QStringLiteral("C1")}));
        TdgInsertShippingAddr ship(d_->qCustomers, d_->tDocMain, &w);
        ship.show();
        QVERIFY(ship.grab().save(dir + QStringLiteral("/doctools_shipto.png")));
        TdgAttnToText attn(QStringLiteral("Attn. : "), &w);
        attn.show();
        QVERIFY(attn.grab().save(dir + QStringLiteral("/doctools_attention.png")));
    }
};

// Supplies main() with an application object and runs the private slots in the order they are
// declared, once per row where a slot with the same name and _data exists. The class is declared
// in a .cpp file, so its moc output has to be included at the end.
QTEST_MAIN(TestDocTools)

#include "tst_doctools.moc"
