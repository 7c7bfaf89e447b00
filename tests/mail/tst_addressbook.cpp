// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The e-mail address book: list normalizing, adding customers, vendors and contacts within the
// list limit, finding with the user's text, and its openers' OK and Cancel.
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "company/UdmodMain2.h"
#include "mail/UdgMailAddressBook.h"
#include "platform/db/Datasets.h"
#include "platform/db/Session.h"
#include "tests/mail/MailFixture.h"
#include "tests/support/CompanyFixture.h"
#include "ui_UdgMailAddressBook.h"

using testsupport::CompanyFixture;

namespace {

// The tests drive the address book window against a company database that each of them opens and
// seeds afresh. A test that builds the window itself hands over its lists, calls FormShow, moves
// to a recipient and presses a button or calls the same slot directly. The outcome is read from
// the window's lists, its record count label and the errors the scripted prompt collected. The
// openers at the end run the window modally and return only when it closes, so the steps for it
// have to be queued before the opener is called.
void addRecipient(db::Session& s, const QString& id, int type, const QString& name,
                  const QString& contact, const QString& email)
{
    s.execute(QStringLiteral("INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"Name\", "
                             "\"ContactName\", \"Email\") VALUES (?, ?, ?, ?, ?)"),
              {id, type, name, contact, email});
}

// The contact belongs to the recipient whose ID is given as `mainID`, so its own `id` can be as
// plain as "1".
void addContact(db::Session& s, const QString& mainID, const QString& id, const QString& name,
                const QString& email)
{
    s.execute(QStringLiteral("INSERT INTO \"Contact\" (\"MainID\", \"ID\", \"Name\", \"Email\") "
                             "VALUES (?, ?, ?, ?)"),
              {mainID, id, name, email});
}

// Customers Ann (one contact), O'Brien (no contact name), Zoë (non-ASCII, a quote in the
// contact name) and one without an e-mail; one vendor.
void seed(db::Session& s)
{
    addRecipient(s, QStringLiteral("C1"), 1, QStringLiteral("Ann Shop"), QStringLiteral("Ann Lee"),
                 QStringLiteral("ann@x.com"));
    addRecipient(s, QStringLiteral("C2"), 1, QStringLiteral("O'Brien Ltd"), QString(),
                 QStringLiteral("ob@x.com"));
    // The quotes inside the contact name have to come out escaped with a backslash, because the
    // name itself is put between quotes in the address.
    addRecipient(s, QStringLiteral("C3"), 1, QStringLiteral("Zoë's Café"),
                 QStringLiteral("Zoë \"Z\" Ångström"), QStringLiteral("zoe@x.com"));
    // This customer gives the "no e-mail" error, yet it is still listed: it is the fourth in
    // "Records Found : 4".
    addRecipient(s, QStringLiteral("C4"), 1, QStringLiteral("Quiet Co"), QStringLiteral("Q"),
                 QString());
    // Type 2 keeps this row out of the customers' count of 4 and makes it the single record on the
    // vendors page.
    addRecipient(s, QStringLiteral("V1"), 2, QStringLiteral("Parts Inc"), QStringLiteral("Pat"),
                 QStringLiteral("pat@v.com"));
    addContact(s, QStringLiteral("C1"), QStringLiteral("1"), QStringLiteral("Ben Lee"),
               QStringLiteral("ben@x.com"));
}

void gotoCustomer(TdgMailAddressBook& book, const QString& id)
{
    // QVERIFY leaves only this helper when it fails. The test is then marked as failed, but the
    // caller's next steps still run.
    QVERIFY(book.Recipients().locate({QStringLiteral("ID")}, {id}));
    // The contacts follow the recipient that was just located: one row for C1, none for C2.
    book.FilterContacts();
}

// Presses a button of the modal dialog that is showing once the event loop runs.
void whenShown(const std::function<void(TdgMailAddressBook&)>& act)
{
    // The timer fires only once an event loop runs, which here is the loop of the modal dialog. So
    // this has to be called before the opener, and `act` is captured by copy because whenShown has
    // returned by then.
    QTimer::singleShot(0, [act] {
        auto* book = qobject_cast<TdgMailAddressBook*>(QApplication::activeModalWidget());
        // Ends the whole run at once. Merely returning could leave a modal window open with
        // nothing left to close it, and the test would hang.
        if (!book)
            qFatal("no address book showing");
        act(*book);
    });
}

} // namespace

// Qt Test runs the private slots in their order of declaration. A slot whose name ends in _data
// fills the table for the slot named without it, which then runs once for each row; the others run
// once.
class TestAddressBook : public QObject {
    Q_OBJECT

private slots:
    // The rows fix the form that adding relies on: outer blanks go, a blank list stays empty, and
    // any other list ends in exactly one ", " so that the next address can simply be appended.
    void normalizeList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks") << "  \t "
                                << "";
        QTest::newRow("one word") << "a"
                                  << "a, ";
        QTest::newRow("ends with a comma") << " a@x.com,"
                                           << "a@x.com, ";
        QTest::newRow("ends with a comma and blank") << "a@x.com, "
                                                     << "a@x.com, ";
        // The comma inside the quoted name is part of the name and stays as it is.
        QTest::newRow("quoted name with a comma") << "\"Lee, Ann\" <a@x.com>"
                                                  << "\"Lee, Ann\" <a@x.com>, ";
        QTest::newRow("non-ASCII") << "\"Zoë\" <z@x.com>  "
                                   << "\"Zoë\" <z@x.com>, ";
    }
    void normalizeList()
    {
        QFETCH(QString, list);
        QFETCH(QString, expected);
        // Called on the class itself, so this test needs neither a company nor a window.
        QCOMPARE(TdgMailAddressBook::NormalizeList(list), expected);
    }

    // The opener's list, the customer, and the list after (as the opening normalized it when
    // an error was shown).
    void addRecipient_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error");
        const QString ann = QStringLiteral("\"Ann Lee\" <ann@x.com>"); // 21 characters
        const QString tooLong = QStringLiteral("Recipient List cannot be more than 150 Characters");
        QTest::newRow("empty list") << ""
                                    << "C1" << ann << "";
        QTest::newRow("a single word") << "a"
                                       << "C1"
                                       << "a, " + ann << "";
        QTest::newRow("ends with a comma") << "b@y.com,"
                                           << "C1"
                                           << "b@y.com, " + ann << "";
        QTest::newRow("no contact name") << ""
                                         << "C2"
                                         << "<ob@x.com>"
                                         << "";
        QTest::newRow("quote and non-ASCII in the name") << ""
                                                         << "C3"
                                                         << "\"Zoë \\\"Z\\\" Ångström\" <zoe@x.com>"
                                                         << "";
        QTest::newRow("no e-mail") << "b@y.com"
                                   << "C4"
                                   << "b@y.com, "
                                   << "Recipient does not have an email addressed specified";
        // 127 characters, ", " and the address: 150 in all.
        const QString at150 = QString(127, QLatin1Char('x'));
        QTest::newRow("150 characters") << at150 << "C1" << at150 + ", " + ann << "";
        const QString at151 = QString(128, QLatin1Char('x'));
        // One character more than the row before: 128 + 2 + 21 = 151. The address is refused as a
        // whole, never cut, and the list keeps only its normalized form of 130 characters.
        QTest::newRow("151 characters") << at151 << "C1" << at151 + ", " << tooLong;
    }
    void addRecipient()
    {
        QFETCH(QString, list);
        QFETCH(QString, customer);
        QFETCH(QString, expected);
        QFETCH(QString, error);
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        seed(f.module->dbMainSession());
        TdgMailAddressBook book(f.module->dbMainSession(), f.prompt);
        book.SetLists(list, {}, {});
        book.FormShow();
        gotoCustomer(book, customer);
        QTest::mouseClick(book.Form().btnTo, Qt::LeftButton);
        QCOMPARE(book.To(), expected);
        // The whole error list is compared, so an unexpected message in a good row fails the test
        // as much as a missing one in a bad row.
        QCOMPARE(f.prompt.errors, error.isEmpty() ? QStringList() : QStringList{error});
    }

    // "To -->" follows the list the user was in; "CC -->" and "BCC -->" always add the customer.
    void contactsAndButtons()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        seed(f.module->dbMainSession());
        TdgMailAddressBook book(f.module->dbMainSession(), f.prompt);
        book.SetLists({}, {}, {});
        book.FormShow();
        gotoCustomer(book, QStringLiteral("C1"));
        QCOMPARE(book.Contacts().recordCount(), 1);
        QFocusEvent in(QEvent::FocusIn);
        // The focus event is sent straight to the contacts grid, which tells the window that the
        // user is in that list without needing real keyboard focus.
        QApplication::sendEvent(book.Form().dbgContacts, &in);
        QTest::mouseClick(book.Form().btnTo, Qt::LeftButton);
        // The contacts grid is still the list last entered, so these two clicks show that CC and
        // BCC take Ann Lee, the customer, where "To" took her contact Ben Lee.
        QTest::mouseClick(book.Form().btnCC, Qt::LeftButton);
        QTest::mouseClick(book.Form().btnBCC, Qt::LeftButton);
        QCOMPARE(book.To(), QStringLiteral("\"Ben Lee\" <ben@x.com>"));
        QCOMPARE(book.CC(), QStringLiteral("\"Ann Lee\" <ann@x.com>"));
        QCOMPARE(book.BCC(), QStringLiteral("\"Ann Lee\" <ann@x.com>"));
        // Another customer has none of Ann's contacts.
        gotoCustomer(book, QStringLiteral("C2"));
        QCOMPARE(book.Contacts().recordCount(), 0);
        // The contact list is empty at this point, so there is no row to take an address from and
        // the error is shown.
        book.AddContact(book.Form().edtTo);
        QCOMPARE(f.prompt.errors,
                 QStringList{QStringLiteral("Contact does not have an email addressed defined")});
        // The vendors page lists vendors only.
        book.Form().pgcMain->setCurrentWidget(book.Form().tsVendors);
        QCOMPARE(book.Form().lblRecordCount->text(), QStringLiteral("Records Found : 1"));
        // The same call that added a customer before now takes the vendor, since it follows the
        // page in front. The list already held Ann, so ", " is put between the two.
        book.AddRecipient(book.Form().edtCC);
        QCOMPARE(book.CC(), QStringLiteral("\"Ann Lee\" <ann@x.com>, \"Pat\" <pat@v.com>"));
        testsupport::saveShot(book, QStringLiteral("addressbook"));
    }

    // The kind is stored as an int because the test uses it as the index in the combo box. The
    // enumerators therefore have to keep the order of the box's entries.
    void find_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("found");
        QTest::newRow("quote, name or contact")
            << int(TdgMailAddressBook::NameOrContact) << "o'brien" << 1;
        QTest::newRow("quote, begins with")
            << int(TdgMailAddressBook::NameBeginsWith) << "O'B" << 1;
        // Pasted into the SQL as it is, this text would close the literal and make the condition
        // true for every customer. Taken as plain text, it matches no name.
        QTest::newRow("quote injected")
            << int(TdgMailAddressBook::NameContains) << "' OR '1'='1" << 0;
        QTest::newRow("contact only") << int(TdgMailAddressBook::ContactContains) << "lee" << 1;
        // The capitals have to match "Ångström", so ignoring case must also work for letters
        // outside ASCII.
        QTest::newRow("name or contact, by contact")
            << int(TdgMailAddressBook::NameOrContact) << "ÅNGSTRÖM" << 1;
        // As a LIKE pattern, "%" would match all four customers. No name contains the character
        // itself, hence 0.
        QTest::newRow("wildcard taken literally")
            << int(TdgMailAddressBook::NameContains) << "%" << 0;
    }
    void find()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, found);
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        seed(f.module->dbMainSession());
        TdgMailAddressBook book(f.module->dbMainSession(), f.prompt);
        book.FormShow();
        QCOMPARE(book.Form().lblRecordCount->text(), QStringLiteral("Records Found : 4"));
        book.Form().cbxFindKind->setCurrentIndex(kind);
        QTest::keyClicks(book.Form().edtFind, text);
        // The search starts with Return, after the text is complete.
        QTest::keyClick(book.Form().edtFind, Qt::Key_Return);
        QCOMPARE(book.Form().lblRecordCount->text(),
                 QStringLiteral("Records Found : %1").arg(found));
        // Showing all has to lift the filter again, even after a search that found nothing.
        QTest::mouseClick(book.Form().btnShowAll, Qt::LeftButton);
        QCOMPARE(book.Form().lblRecordCount->text(), QStringLiteral("Records Found : 4"));
    }

    void openersOkAndCancel()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        seed(f.module->dbMainSession());
        db::Session& s = f.module->dbMainSession();
        QString to = QStringLiteral("a@b.com"), cc, bcc = QStringLiteral("keep@b.com");
        whenShown([](TdgMailAddressBook& book) {
            // Adds to CC before cancelling, so that an edit exists which Cancel has to throw away.
            book.AddRecipient(book.Form().edtCC);
            book.btnCancelClick();
        });
        QVERIFY(!EditAddressLists(s, f.prompt, to, cc, bcc));
        QCOMPARE(to, QStringLiteral("a@b.com"));
        QVERIFY(cc.isEmpty());
        whenShown([](TdgMailAddressBook& book) {
            book.AddRecipient(book.Form().edtCC);
            QTest::mouseClick(book.btnOK, Qt::LeftButton);
        });
        QVERIFY(EditAddressLists(s, f.prompt, to, cc, bcc));
        QCOMPARE(to, QStringLiteral("a@b.com, "));
        QCOMPARE(cc, QStringLiteral("\"Ann Lee\" <ann@x.com>"));
        QCOMPARE(bcc, QStringLiteral("keep@b.com, "));

        // One address a line: read back per line, unchanged on Cancel, kept open on a bad one.
        QStringList toLines{QStringLiteral("x@y.com"), QString()}, ccLines;
        whenShown([](TdgMailAddressBook& book) {
            // This opener edits two lists only, so the BCC field is hidden.
            QVERIFY(book.Form().edtBCC->isHidden());
            book.AddRecipient(book.Form().edtTo);
            book.btnCancelClick();
        });
        QVERIFY(!ShowAddressBook(s, f.prompt, toLines, ccLines));
        QCOMPARE(toLines, (QStringList{QStringLiteral("x@y.com"), QString()}));
        whenShown([&f](TdgMailAddressBook& book) {
            // The lines were joined into one list for editing, and the empty second line left no
            // trace in it.
            QCOMPARE(book.To(), QStringLiteral("x@y.com, "));
            gotoCustomer(book, QStringLiteral("C3"));
            book.AddRecipient(book.Form().edtTo);
            book.Form().edtCC->setText(QStringLiteral("not an address"));
            // The text in CC cannot be read as an address, so OK shows one error and leaves the
            // window open. The edits survive, and the second OK succeeds once CC is empty.
            book.btnOKClick();
            QVERIFY(book.isVisible());
            QCOMPARE(f.prompt.errors.size(), 1);
            book.Form().edtCC->clear();
            book.btnOKClick();
        });
        QVERIFY(ShowAddressBook(s, f.prompt, toLines, ccLines));
        // Unlike Cancel, which left the empty line in place, OK rebuilds the lines from the list:
        // one address a line, blank ones gone.
        QCOMPARE(toLines, (QStringList{QStringLiteral("x@y.com"),
                                       QStringLiteral("\"Zoë \\\"Z\\\" Ångström\" <zoe@x.com>")}));
        QVERIFY(ccLines.isEmpty());
    }
};

QTEST_MAIN(TestAddressBook)
#include "tst_addressbook.moc"
