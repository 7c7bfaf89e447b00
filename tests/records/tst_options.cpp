// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Company information and options on each backend: the logo's size limit and the clipboard,
// the letterhead made from the boxes and one typed by hand, two taxes and inclusive prices,
// the currency checks, the e-mail route stored only from its page, and failed tax saves shown.
#include <functional>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "company/UHelp.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/LookupComboBox.h"
#include "records/UdgOptions.h"
#include "records/UdmodDocData.h"
#include "tests/support/CompanyFixture.h"

namespace {

// A picture file of exactly `size` bytes: a small PNG with padding after its end, which
// picture readers pass over.
QString pictureOfSize(const QTemporaryDir& dir, qint64 size)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The padding length comes from the encoded PNG, so the total hits the requested size whatever
    // length the encoder produced. The size must be at least that encoded length, or there is
    // nothing to pad and the file comes out larger than asked.
    png.append(QByteArray(size - png.size(), '\0'));
    const QString name = dir.filePath(QStringLiteral("logo%1.png").arg(size));
    QFile file(name);
    file.open(QIODevice::WriteOnly);
    file.write(png);
    // The local QFile closes as the function returns, which flushes the bytes before the caller
    // opens the file by its name.
    return name;
}

// Opens the fixture's company with the data module and options window that a test needs. It keeps
// a reference to the fixture, so the fixture must be declared first and outlive it. Tests that
// need particular rows or settings write them before building this object, so that the window
// opens on them.
struct Options {
    // `prepare` runs before the window is shown, as the main window's does.
    explicit Options(testsupport::CompanyFixture& f,
                     const std::function<void(TdgOptions&)>& prepare = {})
        : company(f)
    {
        f.openAsOwner();
        docs = std::make_unique<TdmodDocData>(*f.module, f.prompt, f.services);
        window = std::make_unique<TdgOptions>(*docs, *f.main, nullptr);
        // The rights are in place before `prepare` and the first show, so code that runs at either
        // point already sees them.
        window->Permissions = dpmFull;
        if (prepare)
            prepare(*window);
        window->show();
    }
    ~Options()
    {
        // The window was built on a reference to the document data, so it has to go first. Freeing
        // the data first would leave the window with a dangling reference while it is being
        // destroyed.
        window.reset();
        docs.reset();
    }
    // The live company row that the window edits. Values set here but not yet posted are visible
    // through it, unlike through `stored`.
    db::Query& row() const { return company.module->qCompany; }
    QVariant stored(const QString& column) const
    {
        // Reads through a new session, so a test sees what reached the database and not what the
        // window's own row holds. The column name is pasted into the statement, so pass literal
        // names. There is no WHERE clause, because the table is expected to hold a single company
        // row.
        return company.database.openSession()->selectValue(
            QStringLiteral("SELECT \"%1\" FROM \"Company\"").arg(column));
    }
    testsupport::CompanyFixture& company;
    std::unique_ptr<TdmodDocData> docs;
    std::unique_ptr<TdgOptions> window;
};

} // namespace

// Qt Test runs the private slots as tests, and a slot with a matching `_data` slot once for each
// of its rows. Each run builds its own fixture and window, so a test must not count on what an
// earlier one stored.
class TestOptions : public QObject {
    Q_OBJECT

private slots:
    void logoSizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        // The two rows sit on either side of the limit: a file of exactly 400,000 bytes is still
        // taken, and one more byte is refused.
        QTest::newRow("400,000 bytes") << qint64(400000) << true;
        QTest::newRow("400,001 bytes") << qint64(400001) << false;
    }
    void logoSizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        ZOLVO_COMPANY_FIXTURE(f);
        Options o(f);
        QTemporaryDir dir;
        const QString file = pictureOfSize(dir, size);
        // This text is a marker. If loading or clearing the logo went through the clipboard, the
        // marker would be replaced and the comparisons below would fail.
        QApplication::clipboard()->setText(QStringLiteral("the user's own clipboard"));
        // Running the load through `runCommand` turns a refusal into an entry in
        // `f.prompt.errors`, which the checks below read.
        o.window->runCommand([&] { o.window->LoadLogo(file); });
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("the user's own clipboard"));
        if (!accepted) {
            QCOMPARE(f.prompt.errors.size(), 1);
            QVERIFY(f.prompt.errors[0].startsWith("Cannot load. File size is too big."));
            // A refused file must not put the row into edit mode, or closing the window would have
            // a change to save.
            QVERIFY(!o.row().isEditing());
            return;
        }
        QCOMPARE(f.prompt.errors, QStringList{});
        QVERIFY(o.window->dbiLogo->hasImage());
        o.window->close();
        // The stored size equals the whole file, padding included, so the file's own bytes are
        // kept. Encoding the picture again would drop the padding and give a much smaller value.
        QCOMPARE(o.stored("Logo").toByteArray().size(), int(size));
        // Clearing leaves the clipboard alone too.
        Options again(f);
        // The second window is opened on the same fixture, so the logo it clears is the one the
        // first window stored at close.
        again.window->btnClearLogoClick();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("the user's own clipboard"));
        again.window->close();
        QVERIFY(again.stored("Logo").toByteArray().isEmpty());
    }

    void letterhead_data()
    {
        QTest::addColumn<QString>("before"); // the letterhead before Tel changes
        QTest::addColumn<QString>("after");
        // The builder is checked directly here, before the rows that depend on it. The line break
        // inside the address becomes a space, so a two-line address takes one line of the
        // letterhead.
        const QString made = CompanyLetterhead("1 Main St\nSpringfield", "555 0100", "555 0101",
                                               "info@example.com", "example.com", "TR-9");
        QCOMPARE(made, QStringLiteral("1 Main St Springfield\nTel : 555 0100, Fax : 555 0101, "
                                      "Email : info@example.com\nWebsite : example.com, Tax Reg "
                                      "No# : TR-9"));
        // Empty boxes print no label, and a line without any value is left out.
        QCOMPARE(
            CompanyLetterhead("1 Main St", "555 0100", "", "info@example.com", " ", "TR-9"),
            QStringLiteral("1 Main St\nTel : 555 0100, Email : info@example.com\nTax Reg No# : "
                           "TR-9"));
        // With nothing but an address there is no trailing line break. In the call above, the
        // website of a single space counted as empty too, so it printed no label.
        QCOMPARE(CompanyLetterhead("1 Main St", "", "", "", "", ""), QStringLiteral("1 Main St"));
        // Differs from `made` in the telephone number alone, which is the one value the test
        // changes.
        const QString remade = CompanyLetterhead("1 Main St\nSpringfield", "555 0199", "555 0101",
                                                 "info@example.com", "example.com", "TR-9");
        // The rows cover the rule for a change in the boxes: a letterhead equal to what the old
        // boxes gave, or an empty one, is made again, and other text is kept as typed.
        QTest::newRow("made from the boxes") << made << remade;
        QTest::newRow("empty") << "" << remade;
        QTest::newRow("typed by hand") << "Our Own Letterhead\nSince 1901"
                                       << "Our Own Letterhead\nSince 1901";
    }
    void letterhead()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        ZOLVO_COMPANY_FIXTURE(f);
        // These values must match the arguments that built `made`. If one differed, the first
        // row's letterhead would no longer equal what the boxes give and would be kept as if typed
        // by hand. An empty `before` is stored as NULL.
        f.database.openSession()->execute(
            "UPDATE \"Company\" SET \"Address\" = ?, \"Tel\" = '555 0100', \"Fax\" = '555 0101', "
            "\"Email\" = 'info@example.com', \"WebSite\" = 'example.com', "
            "\"TaxRegistrationNo\" = 'TR-9', \"Letterhead\" = ?",
            {QStringLiteral("1 Main St\nSpringfield"), before.isEmpty() ? QVariant() : before});
        Options o(f);
        o.row().edit();
        o.row().setValue("Tel", "555 0199");
        // The letterhead is already remade when Tel is set, before the row is posted. The same
        // text is checked again in the database after closing.
        QCOMPARE(o.row().value("Letterhead").toString(), after);
        o.window->close();
        QCOMPARE(o.stored("Letterhead").toString(), after);
        // Trimmed so that trailing blanks in the stored value do not matter.
        QCOMPARE(o.stored("Tel").toString().trimmed(), QStringLiteral("555 0199"));
    }

    void taxTypes_data()
    {
        // Each row starts from one tax with inclusive prices on. Changing to type 2 clears the
        // flag, while type 0 leaves it set although both tax groups are hidden.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("inclusive");
        QTest::addColumn<bool>("tax1Shown");
        QTest::addColumn<bool>("tax2Shown");
        QTest::newRow("one tax keeps inclusive prices") << 1 << true << true << false;
        QTest::newRow("two taxes clear inclusive prices") << 2 << false << true << true;
        QTest::newRow("no tax hides both groups") << 0 << true << false << false;
    }
    void taxTypes()
    {
        QFETCH(int, type);
        ZOLVO_COMPANY_FIXTURE(f);
        f.database.openSession()->execute(
            "UPDATE \"Company\" SET \"TaxTypeID\" = 1, \"TaxInclusive\" = ?", {true});
        Options o(f);
        // The tax page has to be the current one, because `isVisible` is false for a widget whose
        // page is hidden, and the group checks below would then fail for the wrong reason.
        o.window->PageControl1->setCurrentWidget(o.window->tshtTax);
        // Counted before the change and compared with the table at the end: switching the tax
        // type, even to none, must not add or delete tax rates.
        const int taxRows = o.docs->qTax1.recordCount();
        o.row().edit();
        o.row().setValue("TaxTypeID", type);
        QTEST(o.row().value("TaxInclusive").toBool(), "inclusive");
        QTEST(o.window->gbTax1->isVisible(), "tax1Shown");
        QTEST(o.window->gbTax2->isVisible(), "tax2Shown");
        o.window->close();
        QTEST(o.stored("TaxInclusive").toBool(), "inclusive");
        QCOMPARE(o.stored("TaxTypeID").toInt(), type);
        QCOMPARE(f.database.openSession()->selectValue("SELECT count(*) FROM \"Tax\"").toInt(),
                 taxRows);
    }

    void taxGridShowsKindsByName()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        // Stores the kind as the letter P; the grid is expected to show it as a word.
        f.database.openSession()->execute(
            "INSERT INTO \"Tax\" (\"TaxType\", \"TaxCode\", \"Description\", \"TaxRate\") "
            "VALUES ('P', 'GST', 'Goods and services', 10)");
        Options o(f);
        o.window->PageControl1->setCurrentWidget(o.window->tshtTax);
        const QAbstractItemModel& grid = *o.window->grdTax1->model();
        QCOMPARE(grid.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Rate %"));
        QCOMPARE(grid.index(0, 0).data().toString(), QStringLiteral("Purchases"));
        // Pictures are taken when the variable names a folder. Pending events are handled first so
        // that the window has been laid out and painted.
        if (!qEnvironmentVariableIsEmpty("ZOLVO_SCREENSHOTS")) {
            QCoreApplication::processEvents();
            o.window->grab().save(qEnvironmentVariable("ZOLVO_SCREENSHOTS") + "/options-tax.png");
        }
        o.window->close();
    }

    void currencyChecks_data()
    {
        // The rate is passed as text, so that malformed input such as 1.2.3 can be given. Symbol
        // and name are what the program should fill in from the code when the row is stored.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message"); // empty: stored
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("name");
        QTest::newRow("euro") << "EUR"
                              << "0.92"
                              << ""
                              << "€"
                              << "Euro";
        QTest::newRow("yen fills nothing") << "JPY"
                                           << "151"
                                           << ""
                                           << ""
                                           << "";
        QTest::newRow("ringgit") << "MYR"
                                 << "4.7"
                                 << ""
                                 << "RM"
                                 << "Malaysia Ringgit";
        QTest::newRow("blank code") << ""
                                    << "1"
                                    << "Currency code cannot be left blank"
                                    << ""
                                    << "";
        QTest::newRow("blank rate") << "USD"
                                    << ""
                                    << "Exchange rate cannot be left blank"
                                    << ""
                                    << "";
        QTest::newRow("zero") << "USD"
                              << "0"
                              << "Exchange rate cannot be zero"
                              << ""
                              << "";
        // 0.0 gets the same message as 0, so the check goes by the value and not by the text.
        QTest::newRow("zero with decimals") << "USD"
                                            << "0.0"
                                            << "Exchange rate cannot be zero"
                                            << ""
                                            << "";
        QTest::newRow("not a number") << "USD"
                                      << "1.2.3"
                                      << "Exchange rate must be a number, such as 1.35"
                                      << ""
                                      << "";
        QTest::newRow("below zero") << "USD"
                                    << "-1.5"
                                    << "Exchange rate must be above zero"
                                    << ""
                                    << "";
    }
    void currencyChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, rate);
        QFETCH(QString, message);
        ZOLVO_COMPANY_FIXTURE(f);
        Options o(f);
        o.window->PageControl1->setCurrentWidget(o.window->tshtCurrency);
        o.window->AddCurrency();
        db::Query& c = o.window->qCurrencies;
        // Stays empty when nothing is thrown, so one comparison with `message` covers both
        // accepted and refused rows. Setting the values and posting share the try block, since a
        // refusal may come from either.
        QString error;
        try {
            if (!code.isEmpty())
                c.setValue("Code", code);
            c.setValue("XRate", rate);
            c.post();
        } catch (const db::EngineError& e) {
            error = e.message();
        }
        QCOMPARE(error, message);
        if (!message.isEmpty()) {
            // A refused row is still being edited. Cancelling drops it, so that closing does not
            // try to post it again, and the table must then be empty.
            c.cancel();
            o.window->close();
            QCOMPARE(
                f.database.openSession()->selectValue("SELECT count(*) FROM \"Currency\"").toInt(),
                0);
            return;
        }
        o.window->close();
        const db::Result r = f.database.openSession()->select(
            "SELECT * FROM \"Currency\" WHERE \"Code\" = ?", {code});
        QCOMPARE(r.size(), std::size_t(1));
        QTEST(r.value(0, "Symbol").toString(), "symbol");
        QTEST(r.value(0, "CurrName").toString(), "name");
        // The rate must come back as the same text, so 4.7 stays 4.7 without added zeros or
        // rounding.
        QCOMPARE(r.value(0, "XRate").toString(), rate);
    }

    void leavingTheCurrencyPageWithABadRowStays()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        Options o(f);
        o.window->PageControl1->setCurrentWidget(o.window->tshtCurrency);
        o.window->AddCurrency();
        // Going on to the next page has to post the new row first. The blank code makes that fail,
        // so the message is shown and the page stays.
        o.window->btnNextClick();
        QCOMPARE(o.window->PageControl1->currentWidget(), o.window->tshtCurrency);
        QCOMPARE(f.prompt.errors, QStringList{"Currency code cannot be left blank"});
        // Once the bad row is dropped nothing holds the page, and the same click moves on.
        o.window->qCurrencies.cancel();
        o.window->btnNextClick();
        QCOMPARE(o.window->PageControl1->currentWidget(), o.window->tshtDateFormat);
    }

    // The route is stored at close only when its page was shown; otherwise the stored one stays.
    void emailRoute_data()
    {
        // Method 1 stands for the mail client, `rbMapi`, and 0 for SMTP, `rbSmtp`. `chooseMapi`
        // has no effect in rows where the page is not visited.
        QTest::addColumn<int>("storedBefore");
        QTest::addColumn<bool>("visit");
        QTest::addColumn<bool>("chooseMapi");
        QTest::addColumn<int>("storedAfter");
        QTest::newRow("page never shown keeps the mail client") << 1 << false << false << 1;
        QTest::newRow("page never shown keeps SMTP") << 0 << false << true << 0;
        QTest::newRow("page shows the stored route") << 1 << true << true << 1;
        QTest::newRow("mail client chosen") << 0 << true << true << 1;
        QTest::newRow("SMTP chosen") << 1 << true << false << 0;
    }
    void emailRoute()
    {
        QFETCH(int, storedBefore);
        QFETCH(bool, visit);
        QFETCH(bool, chooseMapi);
        ZOLVO_COMPANY_FIXTURE(f);
        // Written before the window is built, so that the e-mail page finds this route when it is
        // shown.
        f.main->RegSettings().writeInteger("Email", "Method", storedBefore);
        Options o(f);
        if (visit) {
            o.window->PageControl1->setCurrentWidget(o.window->tshtEmail);
            QCOMPARE(o.window->rbMapi->isChecked(), storedBefore == 1);
            (chooseMapi ? o.window->rbMapi : o.window->rbSmtp)->setChecked(true);
        }
        // Choosing a route does not enable Save, because the route is a setting stored at close
        // and not part of the company row.
        QVERIFY(!o.window->aSave->isEnabled());
        o.window->close();
        // The default of -1 matches neither route, so a missing setting cannot pass for a stored
        // one.
        QTEST(f.main->RegSettings().readInteger("Email", "Method", -1), "storedAfter");
    }

    void wizardButtons()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        Options o(f);
        QTabWidget& pages = *o.window->PageControl1;
        QCOMPARE(pages.count(), 7);
        QVERIFY(!o.window->btnBack->isEnabled());
        QStringList seen;
        // Eight rounds for seven pages. The page is noted before each click, so the last entry is
        // the page after seven clicks: it must still be Email, with no wrap to the first page. The
        // handler is called directly, so the disabled button does not stop the call.
        for (int i = 0; i < 8; ++i) {
            seen << pages.tabText(pages.currentIndex());
            o.window->btnNextClick();
        }
        QCOMPARE(seen.mid(0, 7), (QStringList{"Company Info", "Logo", "Tax", "Currency",
                                              "Date Format", "Accounts", "Email"}));
        QCOMPARE(seen.last(), QStringLiteral("Email"));
        QVERIFY(!o.window->btnNext->isEnabled());
        QVERIFY(o.window->btnBack->isEnabled());
        if (!qEnvironmentVariableIsEmpty("ZOLVO_SCREENSHOTS"))
            for (int i = 0; i < pages.count(); ++i) {
                pages.setCurrentIndex(i);
                QCoreApplication::processEvents();
                o.window->grab().save(qEnvironmentVariable("ZOLVO_SCREENSHOTS") +
                                      QStringLiteral("/options%1.png").arg(i));
            }
        o.window->close();
    }

    // The commands of other windows that the pages offer: a button whose command is not set
    // is disabled with the hint "Not available yet"; once set, it runs the command.
    void commandSeams_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("hint");
        // Pairs a command with the hint its button shows once the command is set. The first has an
        // empty hint, so its button should show none.
        const std::pair<const char*, const char*> commands[] = {
            {"EditPaypalDefaults", ""},
            {"EditMailServers", "Add or edit mail server connections for this computer"},
            {"AddMailServer", "Add a new connection to an SMTP or Outgoing Email Server"},
            {"GoToAccounts", "Add or edit accounts"}};
        for (const auto& [command, hint] : commands) {
            // Two rows for each of the four commands make eight, named for example "AddMailServer
            // not set" and "AddMailServer set".
            QTest::addRow("%s not set", command) << command << false << "Not available yet";
            QTest::addRow("%s set", command) << command << true << hint;
        }
    }
    void commandSeams()
    {
        QFETCH(QString, command);
        QFETCH(bool, set);
        ZOLVO_COMPANY_FIXTURE(f);
        int runs = 0;
        // Returns a reference to the window's own member, so the assignment below sets the command
        // in the window. Without the explicit return type the lambda would return a copy and the
        // assignment would be lost.
        const auto hook = [&](TdgOptions& w) -> std::function<void()>& {
            if (command == "EditPaypalDefaults")
                return w.EditPaypalDefaults;
            if (command == "EditMailServers")
                return w.EditMailServers;
            if (command == "AddMailServer")
                return w.AddMailServer;
            return w.GoToAccounts;
        };
        Options o(f, [&](TdgOptions& w) {
            if (set)
                hook(w) = [&runs] { ++runs; };
        });
        TdgOptions& w = *o.window;
        // `GoToAccounts` is offered by the button inside an account lookup, found here by its
        // object name. It is the default, and the other three commands replace it with their own
        // buttons.
        QAbstractButton* button = w.findChild<ui::LookupComboBox*>("dblcDefaultSalesAC")->button();
        if (command == "EditPaypalDefaults")
            button = w.btnPaypal;
        else if (command == "EditMailServers")
            button = w.btnEditServers;
        else if (command == "AddMailServer")
            button = w.btnAddServer;
        QCOMPARE(button->isEnabled(), set);
        QTEST(button->toolTip(), "hint");
        // Qt ignores `click` on a disabled button, so a command that is not set gives no run and
        // no error.
        button->click();
        QCOMPARE(runs, set ? 1 : 0);
        QCOMPARE(f.prompt.errors, QStringList{});
        w.close();
    }

    // Every post of the company row flags the company as changed, for the layout windows.
    void companyChangedFlag_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("row changed") << true;
        QTest::newRow("nothing changed") << false;
    }
    void companyChangedFlag()
    {
        QFETCH(bool, edit);
        ZOLVO_COMPANY_FIXTURE(f);
        Options o(f);
        // Cleared after the window has opened, so the check below reflects what happens from here
        // on and not what opening did.
        SetCompanyChanged(o.row(), false);
        if (edit) {
            o.row().edit();
            o.row().setValue("Name", "Another Name Ltd");
        }
        o.window->close();
        // With an edit, closing posts the row and the flag is set. Without one nothing is posted,
        // and the flag must stay clear.
        QCOMPARE(CompanyChanged(o.row()), edit);
        SetCompanyChanged(o.row(), false);
        QVERIFY(!CompanyChanged(o.row()));
    }

    void helpWithoutItsPageWarns()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        // An empty folder, so the help page cannot be found there.
        QTemporaryDir empty;
        qputenv("ZOLVO_HELP_FOLDER", empty.path().toUtf8());
        Options o(f);
        o.window->btnHelp->click();
        // Removed before the checks, because a failed QCOMPARE returns at once and would leave the
        // variable set for the tests that follow.
        qunsetenv("ZOLVO_HELP_FOLDER");
        QCOMPARE(f.prompt.shown.size(), 1);
        // The warning has to name the full path of the page it looked for.
        QVERIFY(f.prompt.shown[0].contains(QDir(empty.path()).filePath("company-options.html")));
        o.window->close();
    }

    void secondTaxSaveErrorIsShown()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        {
            // The inner block releases this session before the window opens. Type 2 brings the
            // second tax into use.
            auto s = f.database.openSession();
            s->execute("UPDATE \"Company\" SET \"TaxTypeID\" = 2");
            s->execute("INSERT INTO \"Tax2\" (\"TaxType\", \"TaxCode\", \"TaxRate\") "
                       "VALUES ('S', 'PST', 7)");
        }
        Options o(f);
        o.window->PageControl1->setCurrentWidget(o.window->tshtTax);
        o.docs->qTax2.first();
        o.docs->qTax2.edit();
        o.docs->qTax2.setValue("TaxRate", 8.0);
        // Posting here keeps the new rate among the pending updates and does not write it to the
        // table, which is what lets another user's change come in between.
        o.docs->qTax2.post();
        // Another user changes the same rate in the meantime.
        f.database.openSession()->execute("UPDATE \"Tax2\" SET \"TaxRate\" = 9");
        // Save now sends the pending 8, but the row holds 9 where the window had read 7, so the
        // update is refused.
        o.window->aSave->trigger();
        QCOMPARE(f.prompt.errors,
                 QStringList{"Cannot Save. Record was changed or deleted by another network "
                             "user. Click Cancel to view changes"});
        // After the refusal Save stays enabled and the change stays pending, so the user's entry
        // is not lost. The table keeps the other user's 9.
        QVERIFY(o.window->aSave->isEnabled());
        QVERIFY(o.docs->qTax2.hasPendingUpdates());
        QCOMPARE(
            f.database.openSession()->selectValue("SELECT \"TaxRate\" FROM \"Tax2\"").toDouble(),
            9.0);
        // The window is not closed in this test. The pending change is dropped and both actions
        // are turned off, so there is nothing left to save when `Options` destroys it.
        o.docs->qTax2.cancelUpdates();
        o.window->aSave->setEnabled(false);
        o.window->aCancel->setEnabled(false);
    }
};

// Supplies a `main` with a QApplication, which the windows and the clipboard need. The moc file is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
