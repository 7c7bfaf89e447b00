// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Handing a message to the default mail program: the arguments it gets (recorded by a stand-in
// program on the PATH) and the dialog's behaviour when the hand-over fails.
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "mail/AFQuickMail.h"
#include "mail/UdlgEmail.h"
#include "platform/core/Error.h"
#include "tests/mail/MailFixture.h"
#include "tests/support/ScriptedPrompt.h"
#include "ui_UdlgEmail.h"

// Checks what reaches the mail program by letting a small Python script take its place and record
// its arguments. initTestCase writes the script and puts its directory first on the PATH, init
// removes the previous recording before each test, and recorded() reads the new one after a click.
// One test calls QuickMailArguments directly and starts no program; the others work TdlgEmail
// through its buttons, with a ScriptedPrompt collecting errors and answering questions. The script
// takes its exit code from the environment, so that has to be set before the click.
class TestQuickEmail : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString record_;

    // The arguments the stand-in was run with, in order.
    QStringList recorded() const
    {
        // init deletes the file, so failing to open it means the script hasn't run in this test.
        // The marker text keeps that apart from a run without arguments.
        QFile f(record_);
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("(not run)")};
        QStringList args;
        // A JSON array keeps the argument boundaries, so spaces, quotes and line breaks inside an
        // argument come back exactly.
        for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).array())
            args << v.toString();
        return args;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        record_ = dir_.filePath(QStringLiteral("args.json"));
        // Stands in for xdg-email: writes its arguments as JSON and exits with QUICKMAIL_EXIT.
        const QString program = dir_.filePath(QStringLiteral("xdg-email"));
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/usr/bin/env python3\n"
                "import json, os, sys\n"
                "with open(os.environ['QUICKMAIL_RECORD'], 'w', encoding='utf-8') as f:\n"
                "    json.dump(sys.argv[1:], f)\n"
                "sys.exit(int(os.environ.get('QUICKMAIL_EXIT', '0')))\n");
        // Closing flushes the script to disk, and Linux refuses to execute a file that is still
        // open for writing.
        f.close();
        // Without the execute permission the script could not be started by name from the PATH.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", (dir_.path() + QLatin1Char(':')).toUtf8() + qgetenv("PATH"));
        qputenv("QUICKMAIL_RECORD", record_.toUtf8());
    }
    // Runs before every test function and every data row. Resetting the exit code matters when a
    // failure row stops early and leaves it at 3.
    void init()
    {
        QFile::remove(record_);
        qputenv("QUICKMAIL_EXIT", "0");
    }

    void arguments_data()
    {
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QStringList>("cc");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("expected"); // empty: refused
        // The comma inside the quoted name must not split the address, blank lines are dropped,
        // and only the bare addresses are passed. Cc goes behind its own option, while the To
        // addresses come last without one.
        QTest::newRow("blank lines and display names")
            << QStringList{"\"Lee, \\\"Ann\\\"\" <ann@x.com>", "", "  ", "bob@y.com"}
            << QStringList{"", "Cy <cy@z.com>"} << "Hi"
            << "Text" << QStringList{"--utf8", "--cc", "cy@z.com",  "--subject", "Hi",
                                     "--body", "Text", "ann@x.com", "bob@y.com"};
        // Empty texts leave their options out altogether instead of passing "--subject" with an
        // empty value.
        QTest::newRow("no subject or body, nothing for them")
            << QStringList{"a@b.com"} << QStringList{} << ""
            << "" << QStringList{"--utf8", "a@b.com"};
        // To addresses are passed without an option in front, so one starting with "--" would be
        // taken for an option by the mail program.
        QTest::newRow("an address that would read as an option")
            << QStringList{"--attach@x.com"} << QStringList{} << ""
            << "" << QStringList{};
        QTest::newRow("not an address") << QStringList{"Ann Lee"} << QStringList{} << ""
                                        << "" << QStringList{};
    }
    void arguments()
    {
        QFETCH(QStringList, to);
        QFETCH(QStringList, cc);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QStringList, expected);
        // An empty list can mark a refusal because an accepted message has at least "--utf8" among
        // its arguments.
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(core::Error,
                                     QuickMailArguments(subject, body, {}, to, cc, {}));
            return;
        }
        QCOMPARE(QuickMailArguments(subject, body, {}, to, cc, {}), expected);
    }

    // The request as the dialog shows it and the mail program gets it: a list of two formatted
    // addresses becomes two lines, several attachment lines several attachments, and quotes and
    // non-ASCII text pass untouched.
    void sendNowHandsTheMessageOver()
    {
        // The services hold only a pointer to the prompt, so it is declared before the dialog and
        // outlives it.
        testsupport::ScriptedPrompt prompt;
        TQuickEmailServices services;
        services.Prompt = &prompt;
        TEmailProperties email;
        email.ToAddress = QStringLiteral("\"Zoë \\\"Z\\\" Ångström\" <zoe@x.com>, <bob@y.com>");
        // The trailing line break must not produce a third, empty attachment.
        email.Attachments = QStringLiteral("/tmp/a b.pdf\n/tmp/it's \"q\".txt\n");
        // A shell would expand "$(id)" and the backquotes in the body, so getting them back
        // unchanged shows that each text arrives as one plain argument.
        email.Subject = QStringLiteral("Invoice \"INV-1\" & 'more' $(id) €");
        email.Body = QStringLiteral("Dear Zoë,\n\nline; `two`\n");
        TdlgEmail dialog(services);
        dialog.LoadEmail(email);
        QCOMPARE(dialog.ToLines(),
                 (QStringList{"\"Zoë \\\"Z\\\" Ångström\" <zoe@x.com>", "bob@y.com"}));
        QCOMPARE(dialog.Attachments(), (QStringList{"/tmp/a b.pdf", "/tmp/it's \"q\".txt"}));
        dialog.show();
        testsupport::saveShot(dialog, QStringLiteral("quickemail"));
        QTest::mouseClick(dialog.Form().btnSendNow, Qt::LeftButton);
        QCOMPARE(recorded(),
                 (QStringList{"--utf8", "--subject", email.Subject, "--body",
                              "Dear Zoë,\n\nline; `two`\n", "--attach", "/tmp/a b.pdf", "--attach",
                              "/tmp/it's \"q\".txt", "zoe@x.com", "bob@y.com"}));
        QVERIFY(prompt.errors.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }

    void aFailureKeepsTheDialogAndItsEdits_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::newRow("the mail program fails")
            << "" << QByteArray("3") << "Error sending mail (3).";
        // The exit code is 0 here, so the error can only come from the program not starting, which
        // is reported as -1.
        QTest::newRow("no mail program")
            << "/nonexistent/xdg-email" << QByteArray("0") << "Error sending mail (-1).";
    }
    void aFailureKeepsTheDialogAndItsEdits()
    {
        QFETCH(QString, program);
        QFETCH(QByteArray, exitCode);
        QFETCH(QString, error);
        qputenv("QUICKMAIL_EXIT", exitCode);
        testsupport::ScriptedPrompt prompt;
        TQuickEmailServices services;
        services.Prompt = &prompt;
        services.Program = program;
        TdlgEmail dialog(services);
        // The fields are filled by position: the first is the To address and the fourth the
        // subject.
        dialog.LoadEmail({QStringLiteral("a@b.com"), {}, {}, QStringLiteral("S"), {}});
        dialog.show();
        QTest::keyClicks(dialog.Form().edtSubject, QStringLiteral(" edited"));
        // The first attempt uses Compose and the second Send Now, so both buttons are shown to
        // reach the mail program.
        QTest::mouseClick(dialog.Form().btnCompose, Qt::LeftButton);
        QCOMPARE(prompt.errors, QStringList{error});
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.Form().edtSubject->text(), QStringLiteral("S edited"));
        // Mended, the same dialog hands the message over.
        qputenv("QUICKMAIL_EXIT", "0");
        dialog.Mailer().Program.clear();
        QTest::mouseClick(dialog.Form().btnSendNow, Qt::LeftButton);
        QCOMPARE(recorded(), (QStringList{"--utf8", "--subject", "S edited", "a@b.com"}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void closeAsksFirst()
    {
        testsupport::ScriptedPrompt prompt;
        TQuickEmailServices services;
        services.Prompt = &prompt;
        QStringList bookGot;
        // The callback gets both lists by reference and replaces them, returning true so that the
        // dialog takes the result. It also notes what it was given, To before Cc.
        services.AddressBook = [&bookGot](QStringList& to, QStringList& cc) {
            bookGot = to + cc;
            to = QStringList{QStringLiteral("new@x.com")};
            cc.clear();
            return true;
        };
        TdlgEmail dialog(services);
        dialog.LoadEmail({QStringLiteral("a@b.com"), QStringLiteral("c@d.com"), {}, {}, {}});
        dialog.show();
        QTest::mouseClick(dialog.Form().btnCC, Qt::LeftButton);
        QCOMPARE(bookGot, (QStringList{"a@b.com", "c@d.com"}));
        QCOMPARE(dialog.Form().memTo->toPlainText(), QStringLiteral("new@x.com"));
        QCOMPARE(dialog.Form().memCC->toPlainText(), QString());
        // The answer is queued before the click because the question is asked and answered while
        // the click is being handled.
        prompt.answer(ui::Answer::No);
        QTest::mouseClick(dialog.Form().btnClose, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        prompt.answer(ui::Answer::Yes);
        QTest::mouseClick(dialog.Form().btnClose, Qt::LeftButton);
        // Two entries show that answering No does not stop the dialog from asking again at the
        // next Close.
        QCOMPARE(prompt.shown, (QStringList{"Cancel this email ?", "Cancel this email ?"}));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(recorded(), QStringList{QStringLiteral("(not run)")});
    }
};

QTEST_MAIN(TestQuickEmail)
#include "tst_quickemail.moc"
