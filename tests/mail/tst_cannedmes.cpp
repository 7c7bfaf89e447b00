// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The canned messages window: the messages of one e-mail type, new rows of that type, deletions
// that reach the table only at Save or close, the full HTML editor and the placeholders.
#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "company/UdmodMain2.h"
#include "mail/UdgMailCannedMes.h"
#include "platform/db/Datasets.h"
#include "platform/db/Session.h"
#include "platform/ui/Action.h"
#include "platform/ui/HtmlEditor.h"
#include "platform/ui/RecordView.h"
#include "tests/mail/MailFixture.h"
#include "tests/support/CompanyFixture.h"

namespace {

// Two messages of different e-mail types are stored, and each test opens the window for one type,
// so the other row shows whether anything outside that type was touched. The window works on its
// own list of messages while `stored` counts rows in the table by SQL, and comparing the two is
// how a delete still waiting to be saved is told from one carried out. Permissions and hooks are
// set before the window is shown, and an answer is given to the prompt before the action that
// asks.
void seed(db::Session& s)
{
    s.execute(QStringLiteral("INSERT INTO \"MailBoxCannedMes\" (\"ID\", \"EmailTypeID\", "
                             "\"MessageName\", \"Subject\", \"MessageText\") VALUES "
                             "('M1', 10, 'Overdue', 'Your account', '<p>Pay</p>'), "
                             "('M2', 40, 'Thanks', 'Receipt', '<p>Thanks</p>')"));
}

// `where` is pasted in as SQL, so callers do their own quoting: double quotes around column names,
// single quotes around values.
int stored(db::Session& s, const QString& where)
{
    return s.selectValue(QStringLiteral("SELECT COUNT(*) FROM \"MailBoxCannedMes\" WHERE ") + where)
        .toInt();
}

} // namespace

class TestCannedMes : public QObject {
    Q_OBJECT

private slots:
    void messagesOfOneTypeAndDeletesAtSave()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        db::Session& s = f.module->dbMainSession();
        seed(s);
        // Type 10 selects M1 alone; M2 has type 40 and must not be listed.
        TdgMailCannedMes w(*f.module, 10);
        w.Permissions = dpmFull;
        w.show();
        QCOMPARE(w.Messages().recordCount(), 1);
        QCOMPARE(w.Editor()->bodyHtml().contains(QStringLiteral("Pay")), true);

        // A new message gets the window's type and a key of its own.
        w.aAdd->trigger();
        w.Messages().setValue(QStringLiteral("MessageName"), QStringLiteral("Reminder"));
        w.Messages().setValue(QStringLiteral("Subject"), QStringLiteral("Statement"));
        w.Editor()->textEdit()->setPlainText(QStringLiteral("Dear "));
        // Setting the text puts the cursor back at the start, and InsertField works at the cursor.
        // Without this move the placeholder would come before "Dear ".
        w.Editor()->textEdit()->moveCursor(QTextCursor::End);
        w.InsertField(QStringLiteral("%CustomerName%"));
        w.aSave->trigger();
        // One condition covers the new row's type, name and key, so a wrong type or an empty ID
        // would give 0 rather than 1.
        QCOMPARE(stored(s, QStringLiteral("\"EmailTypeID\" = 10 AND \"MessageName\" = 'Reminder' "
                                          "AND \"ID\" <> ''")),
                 1);
        QVERIFY(s.selectValue(QStringLiteral("SELECT \"MessageText\" FROM \"MailBoxCannedMes\" "
                                             "WHERE \"MessageName\" = 'Reminder'"))
                    .toString()
                    .contains(QStringLiteral("Dear %CustomerName%")));

        // No keeps the row; Yes deletes it from the list, but the table only at Save.
        QVERIFY(w.Messages().locate({QStringLiteral("ID")}, {QStringLiteral("M1")}));
        // The answer has to be there first, because the question is asked while trigger() runs.
        f.prompt.answer(ui::Answer::No);
        w.aDelete->trigger();
        // M1 and the new "Reminder" are both still listed.
        QCOMPARE(w.Messages().recordCount(), 2);
        f.prompt.answer(ui::Answer::Yes);
        w.aDelete->trigger();
        QCOMPARE(f.prompt.shown.last(), QStringLiteral("Delete the selected canned message ?"));
        QCOMPARE(w.Messages().recordCount(), 1);
        // A delete by itself counts as an unsaved change, so Save has to be available for it.
        QVERIFY(w.aSave->isEnabled());
        // The row has left the window's list but is still in the table until Save runs.
        QCOMPARE(stored(s, QStringLiteral("\"ID\" = 'M1'")), 1);
        w.aSave->trigger();
        QCOMPARE(stored(s, QStringLiteral("\"ID\" = 'M1'")), 0);
        // The other type's message was never touched.
        QCOMPARE(stored(s, QStringLiteral("\"ID\" = 'M2'")), 1);
        testsupport::saveShot(w, QStringLiteral("cannedmes"));
    }

    void deleteReachesTheTableOnClose()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        db::Session& s = f.module->dbMainSession();
        seed(s);
        {
            // The inner block destroys the window before the table is read, so the final counts
            // cannot depend on anything it still holds.
            TdgMailCannedMes w(*f.module, 40);
            w.Permissions = dpmFull;
            w.show();
            f.prompt.answer(ui::Answer::Yes);
            w.aDelete->trigger();
            QCOMPARE(stored(s, QStringLiteral("\"ID\" = 'M2'")), 1);
            // No Save here: closing alone carries out the waiting delete.
            w.close();
        }
        QCOMPARE(stored(s, QStringLiteral("\"ID\" = 'M2'")), 0);
        QCOMPARE(stored(s, QStringLiteral("\"ID\" = 'M1'")), 1);
    }

    void formatLinksAndPaypalFields()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        db::Session& s = f.module->dbMainSession();
        seed(s);
        // With this table emptied, the PayPal placeholder further down is refused.
        s.execute(QStringLiteral("DELETE FROM \"EmailBody\""));
        TdgMailCannedMes w(*f.module, 10);
        w.Permissions = dpmFull;
        QString caption, given;
        // Takes the place of the full HTML editor. It records what it was given, and the text it
        // returns becomes the message.
        w.EditHtmlText = [&](const QString& c, const QString& html) -> std::optional<QString> {
            caption = c;
            given = html;
            return QStringLiteral("<html><body><p>Edited</p></body></html>");
        };
        w.show();
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnFormatLinks")),
                          Qt::LeftButton);
        QCOMPARE(caption, QStringLiteral("Edit Canned Email Messages"));
        // The editor gets the HTML exactly as it was stored, not a version rewritten by the text
        // control.
        QCOMPARE(given, QStringLiteral("<p>Pay</p>"));
        QVERIFY(w.Editor()->bodyHtml().contains(QStringLiteral("Edited")));
        // A PayPal placeholder needs the company's PayPal account.
        const QString before = w.Editor()->textEdit()->toPlainText();
        w.InsertField(QStringLiteral("%PaypalLinkAmountDue%"));
        QCOMPARE(f.prompt.errors,
                 QStringList{QStringLiteral("You have not setup your Paypal account. At the main "
                                            "menu, click Go To | Company Info | Email page")});
        // The refused placeholder left no part of itself in the text.
        QCOMPARE(w.Editor()->textEdit()->toPlainText(), before);
        QCOMPARE(w.InsertFieldMenu()->actions().size(), 8);
        w.close();
        // The edited text has reached the table through close(), without Save.
        QVERIFY(s.selectValue(QStringLiteral("SELECT \"MessageText\" FROM \"MailBoxCannedMes\" "
                                             "WHERE \"ID\" = 'M1'"))
                    .toString()
                    .contains(QStringLiteral("Edited")));
    }
};

QTEST_MAIN(TestCannedMes)
#include "tst_cannedmes.moc"
