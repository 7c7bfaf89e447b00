// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "app/UdlgGetNewDBInfo.h"
#include "company/UdmodMain.h"
#include "platform/db/Session.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestHome.h"

// Drives the new-company wizard through its widgets and button handlers and checks what it
// refuses, presets and creates. One TdModMain and one ScriptedPrompt serve the whole run, while
// each test that needs a wizard builds its own on them. The prompt collects messages, errors and
// questions, and hands out replies that a test must queue before the click that asks; init empties
// it between tests. A click on OK either moves to the next page or leaves an error in the prompt,
// so most tests click and then compare the active page index, the error texts and the TDbase
// returned by Connection().
class TestNewDbWizard : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> home_;
    // Declared between home_ and main_ because main_ is built from both. Members are destroyed in
    // reverse order, so main_ goes first while the prompt and the home still exist.
    testsupport::ScriptedPrompt prompt_;
    std::unique_ptr<TdModMain> main_;

    // Fills the first page with values that pass its checks: a user name of 3 characters and a
    // password of 31. The confirmation is copied from the password box, so the two match whatever
    // the password is changed to.
    void fillCompanyPage(TdlgGetNewDBInfo& w)
    {
        w.edtCompanyName->setText(QStringLiteral("Harbour Supplies"));
        w.edtUserName->setText(QStringLiteral("ada"));
        w.edtPassword->setText(QStringLiteral("a long passphrase of many words"));
        w.edtConfirm->setText(w.edtPassword->text());
    }

private slots:
    void initTestCase()
    {
        // The home comes first because its registry file is an argument of the TdModMain built
        // next.
        home_ = std::make_unique<testsupport::TestHome>();
        main_ = std::make_unique<TdModMain>(settings::InstallationSettings(), home_->registryFile(),
                                            prompt_);
    }
    // Qt Test calls this before each test function and each data row. Without it errors.value(0)
    // could return the first error of an earlier row, and a reply left unused could answer a later
    // question.
    void init()
    {
        prompt_.shown.clear();
        prompt_.errors.clear();
        prompt_.asked.clear();
        prompt_.replies.clear();
    }

    void companyPageChecks_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        // Exactly 8 characters, the shortest password accepted, so the rows that use it can fail
        // only on the company or the user name.
        const QString pw = QStringLiteral("8 chars!");
        // The company is a single space, not an empty string: a name of blanks has to count as
        // blank.
        QTest::addRow("no company") << " "
                                    << "ada" << pw << pw << "Company name cannot be left blank";
        QTest::addRow("no user") << "Co"
                                 << "" << pw << pw << "User Name cannot be left blank";
        // This row and the next stand on either side of the limit: 13 letters are refused, 12
        // pass.
        QTest::addRow("user of 13")
            << "Co"
            << "abcdefghijklm" << pw << pw << "User Name cannot have more than 12 characters";
        QTest::addRow("user of 12") << "Co"
                                    << "abcdefghijkl" << pw << pw << "";
        QTest::addRow("no password") << "Co"
                                     << "ada"
                                     << ""
                                     << ""
                                     << "Password cannot be left blank";
        QTest::addRow("password of 7") << "Co"
                                       << "ada"
                                       << "1234567"
                                       << "1234567"
                                       << "Password must have at least 8 characters";
        QTest::addRow("password of 8") << "Co"
                                       << "ada" << pw << pw << "";
        // Passwords are hashed, so the old limit of 10 characters is gone.
        const QString longPw = QString(64, QLatin1Char('x'));
        QTest::addRow("password of 64") << "Co"
                                        << "ada" << longPw << longPw << "";
        // Both texts have 12 characters, so the length rule passes and only a comparison that
        // respects letter case can refuse them.
        QTest::addRow("letter case differs") << "Co"
                                             << "ada"
                                             << "Secret-words"
                                             << "secret-words"
                                             << "Passwords don't match";
    }

    void companyPageChecks()
    {
        QFETCH(QString, company);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        // A page without faults gives no value, which value_or turns into the empty string that
        // the passing rows expect.
        QCOMPARE(CheckCompanyPage(company, user, password, confirmation).value_or(QString()),
                 message);
    }

    // A NUL pasted into a box is refused with the box's name, and the wizard stays on its page.
    void controlCharacterNamesItsBox()
    {
        TdlgGetNewDBInfo w(*main_, prompt_);
        fillCompanyPage(w);
        // A QString carries its own length, so the NUL does not end the text: the box is given
        // four characters, "ad", NUL and "a".
        w.edtUserName->setText(QStringLiteral("ad") + QChar(0) + QStringLiteral("a"));
        w.btnOKClick();
        QCOMPARE(prompt_.errors.size(), 1);
        // Only the start is compared, which ties the test to the caption of the box and leaves the
        // rest of the sentence free to change.
        QVERIFY2(prompt_.errors[0].startsWith(QStringLiteral("\"User Name (Login)\" holds")),
                 qPrintable(prompt_.errors[0]));
        QCOMPARE(w.GetActivePageIndex(), int(TdlgGetNewDBInfo::CompanyPage));
    }

    void taxPageByCountry_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("choices");
        QTest::addColumn<int>("chosen");
        // Both tax acronyms joined by one space, as the test joins Tax1Acronym and Tax2Acronym
        // before comparing.
        QTest::addColumn<QString>("names");
        QTest::addColumn<double>("rate1");
        QTest::addColumn<double>("rate2");
        QTest::addColumn<bool>("onFirst");
        QTest::addRow("Québec") << "Canada"
                                << "Québec" << 3 << 2 << "GST QST" << 5.0 << 9.975 << false;
        // The one row that expects TaxOnFirst to be true. Québec has the same number of choices
        // and the same chosen index but expects false, so the flag cannot be worked out from the
        // choice alone.
        QTest::addRow("Prince Edward Island")
            << "Canada"
            << "Prince Edward Island" << 3 << 2 << "GST PST" << 5.0 << 10.0 << true;
        QTest::addRow("Ontario") << "Canada"
                                 << "Ontario" << 3 << 1 << "HST PST" << 13.0 << 0.0 << false;
        QTest::addRow("Others") << "Others"
                                << "" << 3 << 0 << "Tax1 Tax2" << 0.0 << 0.0 << false;
        QTest::addRow("India") << "India"
                               << "" << 3 << 1 << "VAT CST" << 12.5 << 2.0 << false;
        // The state is compared letter for letter with StateProvince at the end, so the capitals
        // are part of the expected result.
        QTest::addRow("New York") << "USA"
                                  << "NEW YORK" << 3 << 1 << "Tax Tax2" << 8.875 << 0.0 << false;
        QTest::addRow("Australia") << "Australia"
                                   << "Victoria" << 2 << 1 << "GST Tax2" << 10.0 << 0.0 << false;
        QTest::addRow("Malaysia") << "Malaysia"
                                  << "" << 2 << 1 << "GST TAX2" << 6.0 << 0.0 << false;
        QTest::addRow("United Kingdom") << "United Kingdom"
                                        << "" << 2 << 1 << "VAT Tax2" << 20.0 << 0.0 << false;
    }

    // Through the wizard itself: the country and state chosen on the Region page, then Next.
    void taxPageByCountry()
    {
        QFETCH(QString, country);
        QFETCH(QString, state);
        QFETCH(int, choices);
        QFETCH(int, chosen);
        QFETCH(QString, names);
        QFETCH(double, rate1);
        QFETCH(double, rate2);
        QFETCH(bool, onFirst);
        TdlgGetNewDBInfo w(*main_, prompt_);
        // The country goes before the state because it governs the state box, which regionPresets
        // finds hidden for Others. Rows with an empty state leave the box alone and expect an
        // empty StateProvince.
        w.cbxCountry->setCurrentText(country);
        if (!state.isEmpty())
            w.cbxState->setCurrentText(state);
        // Jumping straight to the Region page skips the checks of the Company and Connection
        // pages, which are not filled in here. A single click then has to lead to the Tax page.
        w.pgctrlNewCoy->setCurrentIndex(TdlgGetNewDBInfo::RegionPage);
        w.btnOKClick();
        QCOMPARE(w.GetActivePageIndex(), int(TdlgGetNewDBInfo::TaxPage));
        QCOMPARE(w.cbxTaxType->count(), choices);
        const TDbase c = w.Connection();
        QCOMPARE(c.TaxTypeID, chosen);
        QCOMPARE(c.Tax1Acronym + QLatin1Char(' ') + c.Tax2Acronym, names);
        // QCOMPARE on doubles allows a tiny relative difference, so 9.975 need not agree to the
        // last bit. Against 0.0 that allowance shrinks to nothing, and the rate must be exactly
        // zero.
        QCOMPARE(c.TaxRate, rate1);
        QCOMPARE(c.Tax2Rate, rate2);
        QCOMPARE(c.TaxOnFirst, onFirst);
        QCOMPARE(c.StateProvince, state);
    }

    void regionPresets()
    {
        TdlgGetNewDBInfo w(*main_, prompt_);
        // No button is clicked in this test: the presets must reach Connection() from the change
        // of country alone.
        w.cbxCountry->setCurrentText(QStringLiteral("South Africa"));
        QCOMPARE(w.Connection().DateFormat, QStringLiteral("yyyy/mm/dd"));
        QCOMPARE(w.Connection().CurrencyCode, QStringLiteral("ZAR"));
        w.cbxCountry->setCurrentText(QStringLiteral("Malaysia"));
        QCOMPARE(w.Connection().CurrencySymbol, QStringLiteral("RM"));
        // Others leaves the currency and date as they were.
        w.cbxCountry->setCurrentText(QStringLiteral("Others"));
        QCOMPARE(w.Connection().CurrencySymbol, QStringLiteral("RM"));
        // The date format is Malaysia's, not the yyyy/mm/dd of South Africa, so this also shows
        // that the second country replaced the first one's preset.
        QCOMPARE(w.Connection().DateFormat, QStringLiteral("dd/mm/yyyy"));
        // The dialog is never shown, so isVisible() would be false for every box. isHidden() is
        // true only for a box that was hidden itself.
        QVERIFY(w.cbxState->isHidden());
    }

    // Walks the test state from NotTested to TestPassed, back to NotTested when the port changes,
    // then to TestFailed and to a pass again, trying Next in the states that must block it.
    void remoteNeedsAFreshTestAfterAChange()
    {
        TdlgGetNewDBInfo w(*main_, prompt_);
        int tests = 0;
        // Stands in for the server: it counts its calls and accepts port 5433 only. The exception
        // for other ports must end up as TestFailed and not leave btnTestClick.
        w.TestConnection = [&](const TDbase& c) {
            ++tests;
            if (c.Port != 5433)
                throw std::runtime_error("wrong port");
            // The second number says how much the database already holds. With 0 the test passes;
            // testOfANonEmptyServerDatabaseFails returns 3 and expects a failure.
            return TRemoteTestResult{true, 0};
        };
        fillCompanyPage(w);
        w.btnOKClick();
        QCOMPARE(w.GetActivePageIndex(), int(TdlgGetNewDBInfo::ConnectionPage));
        // Selects the remote tab, which is what makes IsRemote true in the Connection() read at
        // the end.
        w.pgConnection->setCurrentIndex(1);
        w.edtRemoteUser->setText(QStringLiteral("zolvo"));
        w.edtRemotePassword->setText(QStringLiteral("pw"));
        w.edtRemoteDatabase->setText(QStringLiteral("harbour"));
        w.spnPort->setValue(5433);
        w.btnOKClick();
        QCOMPARE(prompt_.errors.value(0),
                 QStringLiteral("You must first test the connection before you can proceed"));
        w.btnTestClick();
        QCOMPARE(tests, 1);
        QCOMPARE(w.RemoteTestState(), TdlgGetNewDBInfo::TestPassed);
        QCOMPARE(prompt_.shown.last(), QStringLiteral("Successfully connected to the Database"));
        // The state must fall back as soon as a value changes, before any click, so that a pass
        // for port 5433 cannot be used for 5434.
        w.spnPort->setValue(5434);
        QCOMPARE(w.RemoteTestState(), TdlgGetNewDBInfo::NotTested);
        w.btnTestClick(); // the stub refuses this port
        QCOMPARE(w.RemoteTestState(), TdlgGetNewDBInfo::TestFailed);
        // A failed test blocks Next with a message different from the one for a connection that
        // was never tested.
        w.btnOKClick();
        QVERIFY(prompt_.errors.last().startsWith(QStringLiteral("Connection failed.")));
        QCOMPARE(w.GetActivePageIndex(), int(TdlgGetNewDBInfo::ConnectionPage));
        // Returning to the port that passed earlier does not bring that pass back, so Test runs
        // once more before Next.
        w.spnPort->setValue(5433);
        w.btnTestClick();
        w.btnOKClick();
        QCOMPARE(w.GetActivePageIndex(), int(TdlgGetNewDBInfo::RegionPage));
        const TDbase c = w.Connection();
        QVERIFY(c.IsRemote);
        QCOMPARE(c.HostAddress, QStringLiteral("127.0.0.1"));
        QCOMPARE(c.RemoteDatabase, QStringLiteral("harbour"));
        // The host, the timeout and the ping settings were never touched here, so these
        // comparisons fix the defaults of the remote tab.
        QCOMPARE(c.Timeout, 300);
        QCOMPARE(c.PingInterval, 60);
        QVERIFY(!c.EnablePing);
    }

    void testOfANonEmptyServerDatabaseFails()
    {
        TdlgGetNewDBInfo w(*main_, prompt_);
        // The connection itself succeeds; the 3 alone has to turn the result into a failure.
        w.TestConnection = [](const TDbase&) { return TRemoteTestResult{true, 3}; };
        w.edtRemoteUser->setText(QStringLiteral("zolvo"));
        w.edtRemotePassword->setText(QStringLiteral("pw"));
        w.edtRemoteDatabase->setText(QStringLiteral("harbour"));
        w.btnTestClick();
        QCOMPARE(w.RemoteTestState(), TdlgGetNewDBInfo::TestFailed);
        QCOMPARE(prompt_.errors.value(0),
                 QStringLiteral("Remote Database is not empty. Check that there are no data files "
                                "in the remote database"));
    }

    // Finished checks the local folder; anything but a usable empty folder goes back to the
    // Connection page.
    void finishedChecksTheLocalFolder_data()
    {
        QTest::addColumn<QString>("kind");
        // -1 means that no reply is queued, for the rows in which the wizard has nothing to ask.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("not empty") << "file" << -1 << false;
        QTest::addRow("missing, not created") << "missing" << int(ui::Answer::No) << false;
        QTest::addRow("missing, created") << "missing" << int(ui::Answer::Yes) << true;
        QTest::addRow("empty") << "empty" << -1 << true;
    }

    void finishedChecksTheLocalFolder()
    {
        QFETCH(QString, kind);
        QFETCH(int, answer);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        // Two levels below the temporary folder, neither of them there yet, so the "missing,
        // created" row also needs the parent to be created.
        const QString folder = dir.filePath(QStringLiteral("company/data"));
        if (kind != QLatin1String("missing"))
            QVERIFY(QDir().mkpath(folder));
        if (kind == QLatin1String("file")) {
            QFile f(QDir(folder).filePath(QStringLiteral("notes.txt")));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        if (answer >= 0)
            prompt_.answer(static_cast<ui::Answer>(answer));
        TdlgGetNewDBInfo w(*main_, prompt_);
        fillCompanyPage(w);
        // One click per page up to the Summary page. The path is typed after the first click, when
        // the Connection page is open, because by then the wizard has put its own proposal in the
        // box.
        for (int page = 0; page < TdlgGetNewDBInfo::SummaryPage; ++page) {
            w.btnOKClick();
            if (page == 0)
                w.edtDataPath->setText(folder);
        }
        QCOMPARE(w.GetActivePageIndex(), int(TdlgGetNewDBInfo::SummaryPage));
        QVERIFY(w.SummaryText().contains(QStringLiteral("PATH TO DATA  :  ") + folder));
        w.btnOKClick();
        QCOMPARE(w.result() == QDialog::Accepted, accepted);
        // A missing folder may exist afterwards only if its creation was accepted; in the other
        // rows it was there from the start and must remain.
        QCOMPARE(QFileInfo(folder).isDir(), kind != QLatin1String("missing") || accepted);
        if (!accepted)
            QCOMPARE(w.GetActivePageIndex(), int(TdlgGetNewDBInfo::ConnectionPage));
        if (kind == QLatin1String("file"))
            QCOMPARE(prompt_.errors.value(0),
                     QStringLiteral("Cannot create. Folder %1 is not empty.").arg(folder));
    }

    // Every company gets a folder of its own, made for this account alone: a name that leaves
    // nothing for a folder name gets one, and neither the folder of all companies nor a folder
    // inside another database is taken.
    void everyCompanyGetsAFolderOfItsOwn_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("path");   // empty: the wizard's own; "all": the data folder
        QTest::addColumn<QString>("folder"); // under the data folder; empty when refused
        QTest::addColumn<QString>("message");
        QTest::addRow("two dots") << ".."
                                  << ""
                                  << "Company"
                                  << "";
        QTest::addRow("one dot") << "."
                                 << ""
                                 << "Company"
                                 << "";
        QTest::addRow("forbidden characters only") << "//?"
                                                   << ""
                                                   << "Company"
                                                   << "";
        QTest::addRow("a name") << "Harbour Supplies"
                                << ""
                                << "Harbour Supplies"
                                << "";
        QTest::addRow("the folder of all companies")
            << "Harbour"
            << "all"
            << ""
            << "Cannot create. Folder %1 holds the folders of all companies. Choose a folder of "
               "its own for this company.";
        QTest::addRow("inside another database")
            << "Harbour"
            << "Other/Sub"
            << ""
            << "Cannot create. Folder %1 lies inside the database folder %2.";
    }
    void everyCompanyGetsAFolderOfItsOwn()
    {
        QFETCH(QString, company);
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, message);
        // With this mask a plainly created folder would get 0755, so the 0700 checked at the end
        // can only come from the wizard. The guard puts the old mask back even when a QCOMPARE
        // returns early.
        const mode_t oldMask = ::umask(022);
        const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
        const QString data = main_->DataFolder();
        const QString other = QDir(data).filePath(QStringLiteral("Other"));
        QVERIFY(QDir().mkpath(other));
        // An empty file under the database's file name is enough to make Other count as a database
        // folder.
        QFile database(QDir(other).filePath(db::kLocalDatabaseFile));
        QVERIFY(database.open(QIODevice::WriteOnly));
        database.close();
        // The data folder is shared by all rows, and three of them expect the name Company, so
        // each row must leave it empty. Declared before the wizard, the guard runs after the
        // wizard is gone.
        const auto cleanUp = qScopeGuard([&] {
            for (const QString& f : QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                QDir(QDir(data).filePath(f)).removeRecursively();
        });

        TdlgGetNewDBInfo w(*main_, prompt_);
        fillCompanyPage(w);
        w.edtCompanyName->setText(company);
        w.btnOKClick();
        QCOMPARE(w.GetActivePageIndex(), int(TdlgGetNewDBInfo::ConnectionPage));
        QString typed = w.edtDataPath->text();
        if (path == QLatin1String("all"))
            typed = data;
        else if (!path.isEmpty())
            typed = QDir(data).filePath(path);
        w.edtDataPath->setText(typed);
        // Relies on the remaining pages accepting their presets, because a refused page would
        // leave the index where it is.
        while (w.GetActivePageIndex() < TdlgGetNewDBInfo::SummaryPage)
            w.btnOKClick();
        if (message.isEmpty())
            prompt_.answer(ui::Answer::Yes); // the folder does not exist: create it
        w.btnOKClick();
        // Fills in as many paths as the message has places. For "Other/Sub", %1 becomes the typed
        // path and %2 the Other folder above it; the empty message takes no argument.
        const QString expected = message.contains(QLatin1String("%2")) ? message.arg(typed, other)
                                 : message.isEmpty()                   ? message
                                                                       : message.arg(typed);
        QCOMPARE(prompt_.errors.value(0), expected);
        QCOMPARE(w.result() == QDialog::Accepted, message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(w.GetActivePageIndex(), int(TdlgGetNewDBInfo::ConnectionPage));
            // A refusal must come before anything is created. The row ends here, since the checks
            // below need a folder that was made.
            QVERIFY(!QFileInfo::exists(QDir(data).filePath(QStringLiteral("Other/Sub"))));
            return;
        }
        const QString made = QDir(data).filePath(folder);
        QCOMPARE(w.Connection().DataPath, made);
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(made).constData(), &st) == 0);
        // The mask 07777 keeps the setuid, setgid and sticky bits in the comparison, so the mode
        // must be exactly 0700.
        QCOMPARE(int(st.st_mode & 07777), 0700);
    }
};

QTEST_MAIN(TestNewDbWizard)
#include "tst_newdbwizard.moc"
