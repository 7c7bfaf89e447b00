// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Customers and vendors on both engines: the defaults of a new row by tax type, the name test
// (letter case in any script, the record itself excluded), deleting with contacts and refused
// while documents or jobs refer, the find bar with texts that SQL would take as wildcards, and
// the window's pages, contacts and address-insert mode offscreen.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/LookupComboBox.h"
#include "platform/ui/RecordView.h"
#include "records/UdgCustomers.h"
#include "records/UdgVendors.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecords.h"
#include "tests/records/RecordsFixture.h"

using namespace recordstest;

// Drives the customer and vendor windows, and the datasets beneath them, over a new fixture in
// each test body. Type 1 marks a customer and 2 a vendor throughout. Rows are seeded through the
// fixture, a window gets its permissions, commands or mode before it is shown, and its actions are
// then triggered as a user would. Answers to questions are queued before the action that asks.
// Results are read from the last error, the status panel, the dataset and counts in the database,
// so that what the window shows and what is stored are checked separately.
class TestRecipients : public QObject {
    Q_OBJECT

private slots:
    // The tax type is the number of taxes in use, and an invalid QVariant stands for a tax field
    // left null. With two taxes a customer gets 1 and 2 and a vendor 3 and 4; the account is 400
    // or 500 whatever the tax type.
    void newRecipientDefaults_data()
    {
        QTest::addColumn<int>("taxType");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("tax");
        QTest::addColumn<QVariant>("tax2");
        QTest::addColumn<int>("account");
        QTest::newRow("customer, no tax") << 0 << 1 << QVariant() << QVariant() << 400;
        QTest::newRow("customer, one tax") << 1 << 1 << QVariant(1) << QVariant() << 400;
        QTest::newRow("customer, two taxes") << 2 << 1 << QVariant(1) << QVariant(2) << 400;
        QTest::newRow("vendor, no tax") << 0 << 2 << QVariant() << QVariant() << 500;
        QTest::newRow("vendor, one tax") << 1 << 2 << QVariant(3) << QVariant() << 500;
        QTest::newRow("vendor, two taxes") << 2 << 2 << QVariant(3) << QVariant(4) << 500;
    }
    void newRecipientDefaults()
    {
        QFETCH(int, taxType);
        QFETCH(int, type);
        QFETCH(QVariant, tax);
        QFETCH(QVariant, tax2);
        ZOLVO_RECORDS(r);
        r.setTaxType(taxType);
        // The window's dataset and the import's give the same defaults.
        db::Query& import = type == 1 ? r.records->qCustomersImport : r.records->qVendorsImport;
        // Both are seen through the common base class, so one set of checks serves the window's
        // dataset and the import's.
        for (db::Dataset* d :
             {static_cast<db::Dataset*>(&r.set(type)), static_cast<db::Dataset*>(&import)}) {
            // The window's dataset is opened through the fixture, which is given the type; the
            // import query is opened directly.
            if (d == &r.set(type))
                r.open(type);
            else
                d->open();
            // The defaults must be there as soon as the row is appended, before anything is
            // posted. The cancel at the end of the loop drops the row, so nothing is stored.
            d->append();
            QCOMPARE(d->value("Type").toInt(), type);
            QCOMPARE(d->value("ID").toString().size(), 12);
            // Validity is compared first because an invalid variant also converts to 0, which
            // would hide the difference between no tax and a tax numbered 0.
            QCOMPARE(d->value("TaxID").isValid(), tax.isValid());
            if (tax.isValid())
                QCOMPARE(d->value("TaxID").toInt(), tax.toInt());
            QCOMPARE(d->value("Tax2ID").isValid(), tax2.isValid());
            if (tax2.isValid())
                QCOMPARE(d->value("Tax2ID").toInt(), tax2.toInt());
            // QTEST reads the expected value from the named column, which is why account is not
            // fetched above.
            QTEST(d->value("AccountID").toInt(), "account");
            QCOMPARE(d->value("DebtorType").toBool(), true);
            QCOMPARE(d->value("CreditTerms").toInt(), 0);
            QCOMPARE(d->value("TaxOverides").toBool(), false);
            d->cancel();
        }
    }

    void duplicateNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("editOwn");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        // Stored: customer "Acme Trading" (C1), customer "Ärztehaus Süd" (C2), vendor "Acme
        // Trading" (V1).
        QTest::newRow("new customer, other case") << 1 << false << "ACME trading" << true;
        // Folding only ASCII letters would leave Ä and ä different and let this name through.
        QTest::newRow("new customer, other case beyond ASCII")
            << 1 << false << "äRZTEHAUS SÜD" << true;
        QTest::newRow("new customer, other letters beyond ASCII")
            << 1 << false << "Ärztehaus Nord" << false;
        // Names are unique within a type only: customer C2 has this name, yet a vendor may take
        // it.
        QTest::newRow("new vendor, a customer's name") << 2 << false << "ärztehaus süd" << false;
        QTest::newRow("new vendor, a vendor's name") << 2 << false << "acme TRADING" << true;
        QTest::newRow("own name again") << 1 << true << "Acme Trading" << false;
        // The record being edited is left out of the test; otherwise its own stored name would
        // block a change of letter case.
        QTest::newRow("own name, case mended") << 1 << true << "ACME TRADING" << false;
        QTest::newRow("another customer's name in edit") << 1 << true << "ärztehaus süd" << true;
        // As a LIKE pattern the underscore would match the space in "Acme Trading" and the name
        // would be refused. Compared as text the two differ.
        QTest::newRow("wildcards are letters") << 1 << false << "Acme_Trading" << false;
    }
    // Either appends a row or edits C1, sets the name, and then checks the refusal text or the
    // stored row.
    void duplicateNames()
    {
        QFETCH(int, type);
        QFETCH(bool, editOwn);
        QFETCH(QString, name);
        QFETCH(bool, refused);
        ZOLVO_RECORDS(r);
        r.addRecipient("C1", 1, "Acme Trading");
        r.addRecipient("C2", 1, QStringLiteral("Ärztehaus Süd"));
        r.addRecipient("V1", 2, "Acme Trading");
        r.open(type);
        db::Query& d = r.set(type);
        if (editOwn) {
            // C1 is a customer, so the rows that edit their own record must use type 1.
            QVERIFY(d.locate({"ID"}, {"C1"}));
            d.edit();
        } else {
            d.append();
        }
        // The name is tested when the field is set, not when the row is posted, so the user hears
        // of it while still in the field.
        const QString error = errorOf([&] { d.setValue("Name", name); });
        // The message quotes the name as typed, not as stored: "ACME trading" is refused under
        // that spelling although the row holds "Acme Trading".
        const QString message =
            (type == 1 ? QStringLiteral("Customer") : QStringLiteral("Vendor")) +
            QStringLiteral(" Name (%1) already exists in the database").arg(name);
        QCOMPARE(error, refused ? message : QString());
        if (!refused) {
            d.post();
            // With cached updates a post only keeps the row in the dataset; without this step the
            // count below would not find it in the database.
            if (d.cachedUpdates())
                d.applyUpdates();
            // Counting by type as well as name keeps the seeded rows of the other kind out of the
            // result.
            QCOMPARE(
                r.count("SELECT count(*) FROM \"Recipient\" WHERE \"Name\" = ? AND \"Type\" = ?",
                        {name, type}),
                1);
        }
    }

    // The import's dataset keeps the window's rules: neither stores a blank or a taken name.
    void importDatasetKeepsTheWindowsRules()
    {
        ZOLVO_RECORDS(r);
        r.open(1);
        r.set(1).append();
        // A new row has no name yet, so posting it untouched is the blank case. The refused post
        // leaves the row in edit, hence the cancel that follows.
        QCOMPARE(errorOf([&] { r.set(1).post(); }),
                 QStringLiteral("Customer name cannot be left blank. Either enter a Customer Name "
                                "or click [Cancel]"));
        r.set(1).cancel();
        r.addRecipient(QStringLiteral("V1"), 2, QStringLiteral("Acme"));
        db::Query& import = r.records->qVendorsImport;
        import.open();
        import.append();
        QCOMPARE(errorOf([&] { import.post(); }),
                 QStringLiteral("Vendor name cannot be left blank. Either enter a Vendor Name "
                                "or click [Cancel]"));
        // The refused post above left the import still on its new row, so the taken name can be
        // tried on the same row. "ACME" clashes with the stored "Acme" by letter case alone.
        QCOMPARE(errorOf([&] { import.setValue("Name", QStringLiteral("ACME")); }),
                 QStringLiteral("Vendor Name (ACME) already exists in the database"));
        import.cancel();
        // Only the seeded V1 remains: neither the blank row nor the taken name was stored.
        QCOMPARE(r.count("SELECT count(*) FROM \"Recipient\" WHERE \"Type\" = 2"), 1);
    }

    // An empty table name means nothing refers to the vendor, and an empty message means the
    // deletion goes through.
    void deleteRecipient_data()
    {
        QTest::addColumn<QString>("refersBy");
        QTest::addColumn<QString>("message");
        QTest::newRow("contacts only") << ""
                                       << "";
        QTest::newRow("a document") << "DocMain"
                                    << "Cannot delete. There are documents with this vendor in use";
        QTest::newRow("a job") << "Job"
                               << "Cannot delete. There are jobs with this vendor in use";
    }
    // V1 is the vendor to delete; V2 and its contact are there to show that the deletion touches
    // nothing else.
    void deleteRecipient()
    {
        QFETCH(QString, refersBy);
        QFETCH(QString, message);
        ZOLVO_RECORDS(r);
        r.addRecipient("V1", 2, "Supplier");
        r.addRecipient("V2", 2, "Other Supplier");
        r.addContact("V1", "K1", "Ann");
        r.addContact("V1", "K2", "Bob");
        r.addContact("V2", "K3", "Cid");
        if (!refersBy.isEmpty())
            r.session().execute(
                QStringLiteral("INSERT INTO \"%1\" (\"ID\", \"CustomerID\") VALUES ('X1', 'V1')")
                    .arg(refersBy));
        TdgVendors w(*r.records);
        w.Permissions = dpmFull;
        showOffscreen(w);
        // Delete acts on the current row, so the dataset has to stand on V1 first.
        QVERIFY(w.dsrcForm->dataset()->locate({"ID"}, {"V1"}));
        r.company.prompt.answer(ui::Answer::Yes);
        w.aDelete->trigger();
        // The question is asked in the refused cases too, so the queued answer is needed in all
        // three rows.
        QCOMPARE(r.company.prompt.asked.last(),
                 QStringLiteral("Delete the selected Vendor record ?"));
        QCOMPARE(r.lastError(), message);
        // The number of V1 rows expected afterwards, from which the other counts follow. Deleted,
        // it is 0, with 0 contacts and 1 vendor listed; refused, it is 1, with both contacts and 2
        // vendors.
        const int left = message.isEmpty() ? 0 : 1;
        QCOMPARE(r.count("SELECT count(*) FROM \"Recipient\" WHERE \"ID\" = 'V1'"), left);
        QCOMPARE(r.count("SELECT count(*) FROM \"Contact\" WHERE \"MainID\" = 'V1'"), 2 * left);
        QCOMPARE(r.count("SELECT count(*) FROM \"Contact\" WHERE \"MainID\" = 'V2'"), 1);
        QCOMPARE(w.StatusPanel(0), QStringLiteral("Records Found : %1").arg(1 + left));
        w.close();
    }

    // The choice is the index in the find box: 0 matches the beginning of the name, 1 any part of
    // it, 2 the remarks. The texts contain characters that SQL treats specially.
    void findTakesTextLiterally_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("quote") << 0 << "o'b" << QStringList{"O'Brien & Sons"};
        QTest::newRow("percent") << 0 << "100%" << QStringList{"100% Cotton"};
        // As a wildcard the underscore would also find "AxB Ltd", which is stored for that
        // purpose.
        QTest::newRow("underscore") << 0 << "a_b" << QStringList{"A_B Ltd"};
        // The text typed is a backslash and an x. Taken as an escape, the backslash would vanish
        // and "Backxing" would be found instead.
        QTest::newRow("backslash") << 1 << "\\x" << QStringList{"Back\\Xing"};
        // "Cafe Muller" is stored as well and must not be found: letter case is ignored, accents
        // are not.
        QTest::newRow("contains, any case beyond ASCII")
            << 1 << QStringLiteral("MÜLLER") << QStringList{QStringLiteral("Café Müller")};
        QTest::newRow("begins with, beyond ASCII")
            << 0 << QStringLiteral("CAFÉ") << QStringList{QStringLiteral("Café Müller")};
        // Nine of the ten rows have "pays 500 now" in their remarks. If the percent sign were a
        // wildcard, 50 followed by anything would find them too.
        QTest::newRow("remarks") << 2 << "50%" << QStringList{"AxB Ltd"};
    }
    void findTakesTextLiterally()
    {
        QFETCH(int, choice);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        ZOLVO_RECORDS(r);
        int n = 0;
        for (const QString& name : {QStringLiteral("O'Brien & Sons"), QStringLiteral("Obelix"),
                                    QStringLiteral("100% Cotton"), QStringLiteral("100 Cottons"),
                                    QStringLiteral("A_B Ltd"), QStringLiteral("AxB Ltd"),
                                    QStringLiteral("Back\\Xing"), QStringLiteral("Backxing"),
                                    QStringLiteral("Café Müller"), QStringLiteral("Cafe Muller")})
            r.addRecipient(QStringLiteral("C%1").arg(++n), 1, name,
                           name == QLatin1String("AxB Ltd") ? QStringLiteral("pays 50% now")
                                                            : QStringLiteral("pays 500 now"));
        TdgCustomers w(*r.records);
        w.Permissions = dpmFull;
        showOffscreen(w);
        w.cbxFind->setCurrentIndex(choice);
        // The text is typed key by key, and the find action must have become enabled by it.
        QTest::keyClicks(w.edtFind, text);
        QVERIFY(w.aFind->isEnabled());
        QTest::keyClick(w.edtFind, Qt::Key_Return);
        QCOMPARE(r.lastError(), QString());
        db::Dataset& d = *w.dsrcForm->dataset();
        QStringList names;
        // Walks the dataset itself, so the names compared are those of the filtered rows and not
        // just the figure in the status panel.
        for (d.first(); !d.eof(); d.next())
            names << d.value("Name").toString();
        QCOMPARE(names, found);
        QCOMPARE(w.StatusPanel(0), QStringLiteral("Records Found : %1").arg(found.size()));
        QVERIFY(w.aShowAll->isEnabled());
        w.aShowAll->trigger();
        // Ten is the number of names stored above, so Show All has removed the find completely.
        QCOMPARE(d.recordCount(), 10);
        w.close();
    }

    void pagesFollowKindAndTaxType_data()
    {
        QTest::addColumn<bool>("vendors");
        QTest::addColumn<int>("taxType");
        QTest::newRow("customers, no tax") << false << 0;
        QTest::newRow("customers, one tax") << false << 1;
        QTest::newRow("vendors, two taxes") << true << 2;
    }
    void pagesFollowKindAndTaxType()
    {
        QFETCH(bool, vendors);
        QFETCH(int, taxType);
        ZOLVO_RECORDS(r);
        r.setTaxType(taxType);
        r.addRecipient("R1", vendors ? 2 : 1, "Someone");
        // The base class pointer lets the same checks run on either window.
        std::unique_ptr<TdgRecipientsBase> w;
        if (vendors)
            w = std::make_unique<TdgVendors>(*r.records);
        else
            w = std::make_unique<TdgCustomers>(*r.records);
        w->Permissions = dpmFull;
        showOffscreen(*w);
        QCOMPARE(w->windowTitle(),
                 vendors ? QStringLiteral("Vendors") : QStringLiteral("Customers"));
        // The list's columns, none narrower than its title.
        QStringList titles;
        const QHeaderView* header = w->grdList->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            titles << w->grdList->model()->headerData(c, Qt::Horizontal).toString();
            // The size hint is the width the header needs for its title, so a smaller column would
            // cut the title off.
            QVERIFY2(w->grdList->columnWidth(c) >= header->sectionSizeHint(c),
                     qPrintable(titles.back()));
        }
        QCOMPARE(titles, (QStringList{"Name", "Contact Name", "Email", "Mobile", "Tel"}));
        // Until the user sets its width, the list shows the name and the contact in full.
        QVERIFY(w->grdList->viewport()->width() >=
                w->grdList->columnWidth(0) + w->grdList->columnWidth(1));
        QStringList tabs;
        for (int i = 0; i < w->PageControl1->count(); ++i)
            tabs << w->PageControl1->tabText(i);
        // The Shipping page is for customers only.
        const QStringList expected =
            vendors ? QStringList{"Main", "Contacts", "Accounts", "Notes"}
                    : QStringList{"Main", "Contacts", "Shipping", "Accounts", "Notes"};
        QCOMPARE(tabs, expected);
        // Controls on a tab page that is not current count as not visible, so the Accounts page
        // must be in front before visibility says anything about the tax type.
        w->PageControl1->setCurrentWidget(w->tshtAccounts);
        QCOMPARE(r.lastError(), QString());
        // Tax type 0 shows none of the tax controls, 1 shows the first tax and the override box,
        // and 2 adds the second tax.
        QCOMPARE(w->lkupTax->isVisible(), taxType >= 1);
        QCOMPARE(w->chkTaxOverrides->isVisible(), taxType >= 1);
        QCOMPARE(w->lkupTax2->isVisible(), taxType >= 2);
        // The vendors window has no sales person lookup and leaves this pointer null, so code that
        // works through the base class must test it before use.
        QCOMPARE(w->lkupSalesPerson != nullptr, !vendors);
        QCOMPARE(w->chkTaxOverrides->text(), vendors ? QStringLiteral("Tax Overirdes Inventory")
                                                     : QStringLiteral("Tax Overrides Inventory"));
        QVERIFY(!w->pnlCurrency->isVisible());
        screenshot(*w, QStringLiteral("recipients-accounts-%1").arg(QTest::currentDataTag()));
        w->PageControl1->setCurrentIndex(0);
        screenshot(*w, QStringLiteral("recipients-main-%1").arg(QTest::currentDataTag()));
        w->close();
    }

    // Moves between two customers with one and two contacts, then adds, saves and cancels contacts
    // through the window's own actions.
    void contactsFollowTheRecipientAndAreSaved()
    {
        ZOLVO_RECORDS(r);
        r.addRecipient("C1", 1, "Alpha");
        r.addRecipient("C2", 1, "Beta");
        r.addContact("C1", "K1", "Ann");
        r.addContact("C2", "K2", "Bob");
        r.addContact("C2", "K3", "Cid");
        TdgCustomers w(*r.records);
        w.Permissions = dpmUpdate;
        showOffscreen(w);
        db::Dataset& d = *w.dsrcForm->dataset();
        // C2 is chosen before the Contacts page is opened, so the page must start with the two
        // contacts of C2.
        QVERIFY(d.locate({"ID"}, {"C2"}));
        w.PageControl1->setCurrentWidget(w.tshtContacts);
        QCOMPARE(r.records->tContacts.recordCount(), 2);
        // The grid shows the rows of the recipient, not the rows it showed before.
        QCOMPARE(w.grdContacts->verticalHeader()->count(), 2);
        screenshot(w, QStringLiteral("recipients-contacts"));
        // Moving the recipient while the Contacts page is open must reload the contacts: from two
        // for C2 to one for C1.
        d.first();
        QCOMPARE(r.records->tContacts.recordCount(), 1);
        QCOMPARE(r.records->tContacts.value("Name").toString(), QStringLiteral("Ann"));
        // A new contact belongs to the current recipient; Save stores it on either engine.
        w.aAddContact->trigger();
        // Only the name is set here. The link to C1 must come from the window, and the count below
        // looks for it in MainID.
        r.records->tContacts.setValue("Name", "Dee");
        QVERIFY(w.aSave->isEnabled());
        w.aSave->trigger();
        QCOMPARE(r.lastError(), QString());
        QCOMPARE(r.count("SELECT count(*) FROM \"Contact\" WHERE \"MainID\" = 'C1' AND \"Name\" = "
                         "'Dee'"),
                 1);
        // Save is disabled again once nothing is pending, which shows that the contact counts as
        // saved.
        QVERIFY(!w.aSave->isEnabled());
        // Cancel drops a contact edit before the recipient's.
        r.records->tContacts.edit();
        r.records->tContacts.setValue("Name", "Eve");
        w.aCancel->trigger();
        QVERIFY(!r.records->tContacts.isEditing());
        w.close();
        // Counted after closing, so an edit written while the window closes would be found too.
        QCOMPARE(r.count("SELECT count(*) FROM \"Contact\" WHERE \"Name\" = 'Eve'"), 0);
        // Three seeded contacts and Dee make four.
        QCOMPARE(r.count("SELECT count(*) FROM \"Contact\""), 4);
    }

    // The commands of the main window that the window offers: a button whose command is not
    // set is disabled with the hint "Not available yet"; once set, it runs the command.
    void mainWindowCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("hint");
        // The hint given here is the one expected once the command is set; the loop makes a row
        // with and a row without the command from each entry.
        const std::pair<const char*, const char*> commands[] = {
            {"GoToAccounts", "Add or edit accounts"},
            {"GoToSalesPerson", "Add or edit sales persons"},
            {"ComposeEmailTo", "Send a quick email to the selected contact"}};
        for (const auto& [command, hint] : commands) {
            QTest::addRow("%s not set", command) << command << false << "Not available yet";
            QTest::addRow("%s set", command) << command << true << hint;
        }
    }
    void mainWindowCommands()
    {
        QFETCH(QString, command);
        QFETCH(bool, set);
        ZOLVO_RECORDS(r);
        r.addRecipient("C1", 1, "Alpha");
        r.addContact("C1", "K1", "Ann");
        QStringList runs;
        TdgCustomers w(*r.records);
        // The commands are given to the window before it is shown, and the one under test is the
        // only one set.
        if (set && command == "GoToAccounts")
            w.GoToAccounts = [&] { runs << "accounts"; };
        if (set && command == "GoToSalesPerson")
            w.GoToSalesPerson = [&] { runs << "sales persons"; };
        if (set && command == "ComposeEmailTo")
            w.ComposeEmailTo = [&](const QString& name, const QString&) { runs << name; };
        w.Permissions = dpmFull;
        showOffscreen(w);
        // Composing an email is an action on the Contacts page, whereas the other two commands sit
        // on buttons beside the lookups of the Accounts page.
        if (command == "ComposeEmailTo") {
            w.PageControl1->setCurrentWidget(w.tshtContacts);
            QCOMPARE(w.aEmailContact->isEnabled(), set);
            QTEST(w.aEmailContact->toolTip(), "hint");
            w.aEmailContact->trigger();
        } else {
            w.PageControl1->setCurrentWidget(w.tshtAccounts);
            QToolButton* button =
                command == "GoToAccounts" ? w.lkupAccount->button() : w.lkupSalesPerson->button();
            QCOMPARE(button->isEnabled(), set);
            QTEST(button->toolTip(), "hint");
            // A disabled button ignores a click, so the command that is not set must leave the
            // list of runs empty.
            button->click();
        }
        QCOMPARE(runs.size(), set ? 1 : 0);
        QCOMPARE(r.lastError(), QString());
        w.close();
    }

    void readOnlyUserCannotTouchContacts()
    {
        ZOLVO_RECORDS(r);
        r.addRecipient("C1", 1, "Alpha");
        TdgCustomers w(*r.records);
        w.Permissions = dpmReadOnly;
        showOffscreen(w);
        // Without automatic editing, typing into a bound contact control does not put the contacts
        // into edit.
        QVERIFY(!w.dsrcContacts->autoEdit());
        QVERIFY(!w.aAddContact->isEnabled());
        QVERIFY(!w.aDeleteContact->isEnabled());
        w.close();
    }

    // Insert and double click both go through the callback, and its answer decides whether the
    // window closes.
    void addressInsertMode()
    {
        ZOLVO_RECORDS(r);
        r.addRecipient("C1", 1, "Alpha");
        r.addRecipient("C2", 1, "Beta");
        TdgCustomers w(*r.records);
        // Set before the window is shown: the list must open on C2 rather than on its first row.
        w.SelectID = "C2";
        QStringList asked;
        bool accept = false;
        // The callback captures accept by reference, so changing the variable later changes the
        // answer of the callback already installed.
        w.SetAddressInsertMode([&] {
            asked << w.dsrcForm->dataset()->value("ID").toString();
            return accept;
        });
        w.Permissions = dpmFull;
        showOffscreen(w);
        QVERIFY(w.aInsert->isVisible());
        QCOMPARE(w.grdList->toolTip(),
                 QStringLiteral("Double click to insert the selected customer address"));
        w.aInsert->trigger();
        // The callback returned false, so the window must stay open for another choice.
        QVERIFY(w.isVisible());
        accept = true;
        emit w.grdList->recordDoubleClicked();
        // Two entries show that both ways asked once each, and both on the preselected C2.
        QCOMPARE(asked, (QStringList{"C2", "C2"}));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.isVisible());
    }

    // A long list shows its first rows and reads on as the grid scrolls; "Records Found" is
    // the engine's count, and it follows a deletion and a saved new row without the rest read.
    void longListReadsAsItScrolls()
    {
        ZOLVO_RECORDS(r);
        {
            // A single transaction spares a commit for each of the 1500 rows.
            db::Transaction tx(r.session());
            // The numbers are padded to four digits so that sorting as text follows the count:
            // 0002 comes before 0010.
            for (int n = 1; n <= 1500; ++n)
                r.addRecipient(QStringLiteral("C%1").arg(n, 4, 10, QLatin1Char('0')), 1,
                               QStringLiteral("Customer %1").arg(n, 4, 10, QLatin1Char('0')));
            tx.commit();
        }
        TdgCustomers w(*r.records);
        w.Permissions = dpmFull;
        showOffscreen(w);
        QCoreApplication::processEvents();
        db::Dataset& d = *w.dsrcForm->dataset();
        // How many rows the first screen reads is left open; the test only needs it to be below
        // 1500, so that there is something left to read on scrolling.
        const int first = d.rowsReadSoFar();
        QVERIFY2(first < 1500, qPrintable(QString::number(first)));
        QCOMPARE(w.StatusPanel(0), QStringLiteral("Records Found : 1500"));
        // The grid has exactly the rows read so far, while the status panel above already gives
        // the full 1500.
        QCOMPARE(w.grdList->model()->rowCount(), first);
        w.grdList->scrollToBottom();
        QCoreApplication::processEvents();
        QVERIFY(d.rowsReadSoFar() > first);

        // Scrolling may have moved the view far down; the deletion is made on the first row.
        d.first();
        r.company.prompt.answer(ui::Answer::Yes);
        w.aDelete->trigger();
        QCOMPARE(r.lastError(), QString());
        // 1500 less the deleted row, and back to 1500 after the new one is saved.
        QCOMPARE(w.StatusPanel(0), QStringLiteral("Records Found : 1499"));
        w.aAdd->trigger();
        d.setValue("Name", QStringLiteral("Aardvark Ltd"));
        w.aSave->trigger();
        QCOMPARE(r.lastError(), QString());
        QCOMPARE(w.StatusPanel(0), QStringLiteral("Records Found : 1500"));
        // Rows are still unread at this point, so the figures in the panel cannot have come from
        // reading the list to its end.
        QVERIFY(!d.allRowsRead());
        w.close();
        QCOMPARE(r.session().selectValue("SELECT COUNT(*) FROM \"Recipient\"").toInt(), 1500);
    }

    // The datasets belong to the records module and outlast a window, so the next window may find
    // them open and must not depend on a fresh start.
    void windowsOpenAgainOverTheirOpenDatasets()
    {
        ZOLVO_RECORDS(r);
        r.addRecipient("C1", 1, "Alpha");
        for (int i = 0; i < 2; ++i) {
            // The window is local to the loop body and is destroyed before the next one is built.
            TdgCustomers w(*r.records);
            w.Permissions = dpmFull;
            showOffscreen(w);
            w.PageControl1->setCurrentWidget(w.tshtContacts);
            QCOMPARE(w.StatusPanel(0), QStringLiteral("Records Found : 1"));
            w.close();
        }
        QCOMPARE(r.lastError(), QString());
        // A window closed after a find leaves the next one the whole list.
        {
            r.addRecipient("C2", 1, "Beta");
            TdgCustomers w(*r.records);
            w.Permissions = dpmFull;
            showOffscreen(w);
            w.edtFind->setText("Beta");
            // The text is set by program and not typed, so the test enables the find action
            // itself.
            w.aFind->setEnabled(true);
            w.aFind->trigger();
            QCOMPARE(w.StatusPanel(0), QStringLiteral("Records Found : 1"));
            w.close();
        }
        TdgCustomers w(*r.records);
        w.Permissions = dpmFull;
        showOffscreen(w);
        // Both customers are listed, though the last window closed while showing only Beta.
        QCOMPARE(w.StatusPanel(0), QStringLiteral("Records Found : 2"));
        w.close();
    }

    void recipientPickerOfTheDocumentWindow()
    {
        ZOLVO_RECORDS(r);
        r.addRecipient("V1", 2, "Alpha Supplies");
        r.addRecipient("V2", 2, "Beta Supplies");
        r.addRecipient("V3", 2, "Gamma Supplies");
        // The user opens the list on the document's vendor, moves on one row and closes.
        QTimer::singleShot(0, [] {
            auto* w = qobject_cast<TdgRecipientsBase*>(QApplication::activeModalWidget());
            QVERIFY(w);
            QCOMPARE(w->dsrcForm->dataset()->value("ID").toString(), QStringLiteral("V2"));
            w->aNext->trigger();
            w->aClose->trigger();
        });
        // The window opens on the ID passed in and the ID of the row it was closed on comes back:
        // from V2, one step on gives V3.
        QCOMPARE(TdgRecipientsBase::EditRecipients(*r.records, true, dpmFull, "V2"),
                 QStringLiteral("V3"));
    }

    void recordChangedByAnotherUser()
    {
        ZOLVO_RECORDS(r);
        r.addRecipient("C1", 1, "Alpha");
        TdgCustomers w(*r.records);
        w.Permissions = dpmFull;
        showOffscreen(w);
        db::Dataset& d = *w.dsrcForm->dataset();
        d.edit();
        d.setValue("ContactName", "Mine");
        // The second session stands for the other user and changes the row between this window's
        // edit and its save.
        r.company.database.openSession()->execute(QStringLiteral(
            "UPDATE \"Recipient\" SET \"ContactName\" = 'Theirs' WHERE \"ID\" = 'C1'"));
        w.aSave->trigger();
        QCOMPARE(r.lastError(),
                 QStringLiteral("Cannot Save. Record was changed or deleted by "
                                "another network user. Click Cancel to view changes"));
        // The other user's value is still stored, so the refused save did not overwrite it.
        QCOMPARE(r.count("SELECT count(*) FROM \"Recipient\" WHERE \"ContactName\" = 'Theirs'"), 1);
        // Cancel drops the edit (on a server, after asking about the cached change).
        r.company.prompt.answer(ui::Answer::Yes);
        w.aCancel->trigger();
        w.close();
        QVERIFY(!w.isVisible());
    }

    // The refusal comes as an exception from Execute itself, before there is a window to work in.
    void noAccessIsRefused()
    {
        ZOLVO_RECORDS(r);
        QCOMPARE(errorOf([&] { TdgVendors::Execute(*r.records, dpmNoAccess); }),
                 QStringLiteral("You do not have permissions to access this data"));
    }

    void statementCustomersTable()
    {
        ZOLVO_RECORDS(r);
        TSelCustomers t(r.company.module->memoryTables());
        t.open();
        t.append();
        // Sel and the 12-character ID are set by the append; only the name is filled in by the
        // test.
        QCOMPARE(t.value("Sel").toBool(), true);
        QCOMPARE(t.value("ID").toString().size(), 12);
        t.setValue("CustomerName", "Alpha");
        t.post();
        // Closing must not empty this table in memory: after it is opened again the posted row is
        // still counted.
        t.close();
        t.open();
        QCOMPARE(t.recordCount(), 1);
        // The heading comes from the field's label, which differs from the name used to look the
        // field up.
        QCOMPARE(t.fieldByName("Overdue30").label(), QStringLiteral("> 30Days O/due"));
    }
};

// QTEST_MAIN provides the application object that the widgets need, then runs the private slots,
// pairing a test with the _data slot of the same name.
QTEST_MAIN(TestRecipients)
#include "tst_recipients.moc"
