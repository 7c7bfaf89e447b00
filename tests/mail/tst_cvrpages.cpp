// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The cover page templates window: each document type's body in its HTML or plain-text form,
// the placeholders, the caption of the full editor and the PayPal placeholder.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "mail/UdgEmailCvrPageTemplates.h"
#include "platform/db/Datasets.h"
#include "platform/db/Session.h"
#include "platform/ui/Action.h"
#include "platform/ui/HtmlEditor.h"
#include "tests/mail/MailFixture.h"
#include "tests/support/CompanyFixture.h"

namespace {

// The tests open the cover page window on seeded document types, in plain-text form when its
// second argument is false and in HTML form when it is true. Each moves to a type through the
// window's own table, edits the body by its editor or a hook, and then reads the column for that
// form back from the database. The plain-text test stores its change with Save, the HTML test by
// moving between types and closing, so both ways out of an edit are covered.
QString stored(db::Session& s, const char* column, int id)
{
    return s
        .selectValue(QStringLiteral("SELECT \"%1\" FROM \"DocTypes\" WHERE \"ID\" = ?")
                         .arg(QLatin1String(column)),
                     {id})
        .toString();
}

// Moves the window to the type with this name, so that the editors show its body. The result is
// false when there is no such type, and callers check it.
bool gotoType(TdgEmailCvrPageTemplates& w, const QString& name)
{
    return w.Types().locate({QStringLiteral("Name")}, {name});
}

} // namespace

class TestCoverPages : public QObject {
    Q_OBJECT

private slots:
    void plainTextReplacesTheSelection()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        f.seedDocumentTypes();
        db::Session& s = f.module->dbMainSession();
        // The window lists only types with IsMemo = 0, so the type is picked from those; a memo
        // type could not be located in it.
        const int id = s.selectValue(QStringLiteral("SELECT MIN(\"ID\") FROM \"DocTypes\" WHERE "
                                                    "\"IsMemo\" = 0"))
                           .toInt();
        // Written before the window is created, so that the window loads this known text.
        s.execute(QStringLiteral("UPDATE \"DocTypes\" SET \"EmailBodyPlain\" = 'Number: XX.' "
                                 "WHERE \"ID\" = ?"),
                  {id});
        TdgEmailCvrPageTemplates w(*f.module, false);
        w.Permissions = dpmFull;
        w.show();
        QVERIFY(w.Types().locate({QStringLiteral("ID")}, {id}));
        // Links and PayPal buttons need HTML, so the plain-text form hides both.
        QVERIFY(w.findChild<QPushButton*>(QStringLiteral("btnFormatLinks"))->isHidden());
        QVERIFY(w.findChild<QPushButton*>(QStringLiteral("btnPaypal"))->isHidden());
        QCOMPARE(w.PlainEditor()->toPlainText(), QStringLiteral("Number: XX."));
        QTextCursor c = w.PlainEditor()->textCursor();
        // "Number: " takes positions 0 to 7, so 8 to 10 selects just the "XX".
        c.setPosition(8);
        c.setPosition(10, QTextCursor::KeepAnchor);
        w.PlainEditor()->setTextCursor(c);
        w.InsertField(QStringLiteral("%DocNumber%"));
        w.aSave->trigger();
        // The full stop is still there after the placeholder, so exactly the selection was
        // replaced.
        QCOMPARE(stored(s, "EmailBodyPlain", id), QStringLiteral("Number: %DocNumber%."));
        testsupport::saveShot(w, QStringLiteral("cvrpages-plain"));
    }

    // The full editor names the type it edits; the PayPal button inserts the placeholder.
    void htmlEditorAndPaypal()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        f.seedDocumentTypes();
        db::Session& s = f.module->dbMainSession();
        TdgEmailCvrPageTemplates w(*f.module, true);
        w.Permissions = dpmFull;
        QStringList captions;
        // Takes the place of the full editor. The body is numbered by the captions so far, "Body
        // of 1" and then "Body of 2", which tells later which edit ended up in which type.
        w.EditHtmlText = [&](const QString& caption, const QString&) -> std::optional<QString> {
            captions << caption;
            return QStringLiteral("<html><body><p>Body of %1</p></body></html>")
                .arg(captions.size());
        };
        bool paypalAsked = false;
        // Accepts the PayPal options unchanged; returning true lets the placeholder be inserted.
        w.EditPaypalLinkOptions = [&](TPaypalLinkOptions&) {
            paypalAsked = true;
            return true;
        };
        w.show();
        QVERIFY(!w.aDelete->isVisible());
        // Triggered although it is hidden. The list walked next must still have as many rows as
        // the table has non-memo types.
        w.aDelete->trigger();
        QStringList names;
        // The walk leaves the table past its last row, so the loop below has to locate a type
        // before it edits.
        for (w.Types().first(); !w.Types().eof(); w.Types().next())
            names << w.Types().value(QStringLiteral("Name")).toString();
        QCOMPARE(names.size(), s.selectValue(QStringLiteral("SELECT COUNT(*) FROM \"DocTypes\" "
                                                            "WHERE \"IsMemo\" = 0"))
                                   .toInt());
        // The steps below use names[0] and names[1].
        QVERIFY(names.size() >= 2);
        for (const QString& name : names.mid(0, 2)) {
            QVERIFY(gotoType(w, name));
            QCOMPARE(w.Head()->text(), QStringLiteral("Email Cover Page Template For : ") + name);
            // Each edit belongs to the type that is current at the click. Moving on to the second
            // name must not carry the first body along.
            w.btnFormatLinksClick();
        }
        QCOMPARE(captions, (QStringList{"Edit " + names[0] + " Email Cover Page Template",
                                        "Edit " + names[1] + " Email Cover Page Template"}));
        QVERIFY(w.Editor()->bodyHtml().contains(QStringLiteral("Body of 2")));
        // Puts the placeholder after the body, since it goes in at the cursor.
        w.Editor()->textEdit()->moveCursor(QTextCursor::End);
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnPaypal")), Qt::LeftButton);
        QVERIFY(paypalAsked);
        QVERIFY(w.Editor()->textEdit()->toPlainText().contains(QStringLiteral("%PaypalLink%")));
        testsupport::saveShot(w, QStringLiteral("cvrpages-html"));
        w.close();
        // Read by name after the close. Both the editor's text and the placeholder have to be in
        // the second type's row, though Save was never used.
        const QString second =
            s.selectValue(QStringLiteral("SELECT \"EmailBodyHTML\" FROM \"DocTypes\" WHERE "
                                         "\"Name\" = ?"),
                          {names[1]})
                .toString();
        QVERIFY(second.contains(QStringLiteral("Body of 2")));
        QVERIFY(second.contains(QStringLiteral("%PaypalLink%")));
    }
};

QTEST_MAIN(TestCoverPages)
#include "tst_cvrpages.moc"
