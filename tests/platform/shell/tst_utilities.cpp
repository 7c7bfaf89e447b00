// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QLocale>
#include <QTest>

#include "platform/shell/Utilities.h"

// Runs table-driven checks of the shell's email address check and its SQL date text, without a GUI
// application. Qt Test calls a _data slot first and then runs the slot of the same name once per
// row, so the column names and types must match the QFETCH calls. The email rows compare the
// verdict and the exact message, which also fixes which fault is reported when an address has
// several. The date rows change the process-wide default locale and put it back.
class TestUtilities : public QObject {
    Q_OBJECT

private slots:
    void validateEmailAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("message");
        const QString blank = QStringLiteral("Email address cannot be left blank");
        const QString noAt = QStringLiteral("Email does not have @ character");
        QTest::newRow("empty") << "" << false << blank;
        QTest::newRow("spaces only") << "   " << false << blank;
        QTest::newRow("no @") << "sales.example.com" << false << noAt;
        // An @ in the first position counts as no @ at all, hence the same message as for a text
        // without one.
        QTest::newRow("begins with @") << "@example.com" << false << noAt;
        QTest::newRow("ends with @") << "sales@" << false << "Email does not have domain";
        QTest::newRow("no dot") << "sales@example" << false << "Email does not have dot";
        QTest::newRow("only dot at the end") << "sales@example." << false << "Dot is at the end";
        QTest::newRow("plain") << "sales@example.com" << true << "";
        // A dot before the @ is enough to satisfy the dot check, so these two addresses pass
        // although the domain has no dot or ends in one.
        QTest::newRow("only dot before @") << "j.smith@example" << true << "";
        QTest::newRow("dot before @ and at the end") << "j.smith@example." << true << "";
        // Positions count from the address as typed, so a leading space moves the "@".
        QTest::newRow("leading space before @") << " @example.com" << true << "";
        // Nothing that could add a header or a recipient once the address is in a message.
        const QString control = QStringLiteral("Email has a control character");
        const QString space = QStringLiteral("Email has a space");
        const QString several = QStringLiteral("Email has more than one address");
        // This text also holds a space and a second @, so the row fixes that the control character
        // is reported ahead of them.
        QTest::newRow("CR LF and a header") << "a@b.c\r\nBcc: x@y.z" << false << control;
        QTest::newRow("LF and a header") << "a@b.c\nX: y" << false << control;
        // The NUL is added as a QChar because text converted from a plain C string would stop at
        // it.
        QTest::newRow("NUL") << QStringLiteral("a@b.c") + QChar(0) + "x" << false << control;
        QTest::newRow("tab") << "a@b\t.c" << false << control;
        QTest::newRow("line separator")
            << QStringLiteral("a@b.c") + QChar(0x2028) << false << control;
        QTest::newRow("space inside") << "john doe@example.com" << false << space;
        QTest::newRow("trailing spaces") << "sales@example.com  " << true << "";
        // Quotes turn a space or an @ into part of the name before the real @.
        QTest::newRow("quoted space") << "\"john doe\"@example.com" << true << "";
        QTest::newRow("quoted @") << "\"a@b\"@example.com" << true << "";
        QTest::newRow("unclosed quote")
            << "\"john@example.com" << false << "Email has an unclosed quote";
        QTest::newRow("two @") << "a@b.c@d.e" << false << several;
        QTest::newRow("comma list") << "a@b.c,x@y.z" << false << several;
        QTest::newRow("semicolon list") << "a@b.c;x@y.z" << false << several;
    }

    void validateEmailAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QFETCH(QString, message);
        const shell::EmailCheck check = shell::ValidateEmailAddress(address);
        QCOMPARE(check.valid, valid);
        QCOMPARE(check.message, message);
    }

    // Report statements must read the same whatever language the desktop speaks.
    void dateToSqlIgnoresTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("English") << "en_US";
        QTest::newRow("Arabic digits") << "ar_EG";
        QTest::newRow("German") << "de_DE";
    }

    void dateToSqlIgnoresTheLocale()
    {
        QFETCH(QString, locale);
        // A default-constructed QLocale is a copy of the current default, so it must be taken
        // before setDefault.
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        const QString text = shell::DateToSQL(QDate(2026, 3, 5));
        // A year below 1000 shows that the year is padded to four digits.
        const QString early = shell::DateToSQL(QDate(987, 12, 31));
        // The default goes back before the comparisons, since a failing QCOMPARE returns at once
        // and would leave the row's locale to later tests.
        QLocale::setDefault(previous);
        QCOMPARE(text, QStringLiteral("2026-03-05"));
        QCOMPARE(early, QStringLiteral("0987-12-31"));
        QCOMPARE(shell::DateToSQL(QDate()), QString());
    }
};

QTEST_GUILESS_MAIN(TestUtilities)
#include "tst_utilities.moc"
