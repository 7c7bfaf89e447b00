// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The text settings of the import and export wizards: each choice of its controls and the
// dialect it gives, the custom choices locked until "Custom" is chosen, and "Others" without a
// character refused.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "maintenance/UTextSettings.h"
#include "platform/core/Error.h"
#include "ui_UTextSettings.h"

// Drives the settings form through its own widgets and compares the dialect it gives. Each data
// row names a type, a separator button, a line end and a qualifier. One test body applies them in
// a fixed order and turns the resulting dialect into a single line of text for comparison. A
// separate case expects an error in place of a dialect. Each run builds its own TTextSettings, so
// no choice carries over from one row to the next.
class TestTextSettings : public QObject {
    Q_OBJECT

private slots:
    void dialect_data()
    {
        QTest::addColumn<QString>("type");      // CSV, Tab or Custom
        QTest::addColumn<QString>("separator"); // radio name, or "Others:<c>"
        QTest::addColumn<QString>("end");       // radio name
        QTest::addColumn<QString>("qualifier"); // the qualifier box's text
        // The two characters are written as decimal Unicode codes and the record end as raw text,
        // joined by bars: 44|\r\n|34 is a comma, CR LF and a double quote. A code of 0 means no
        // character.
        QTest::addColumn<QString>("expected");  // separator code, end, qualifier code
        // Semicolon, LF and apostrophe are set before CSV is chosen, so the row passes only if the
        // fixed type overrides all three.
        QTest::newRow("CSV") << "CSV"
                             << "rbSepSemicolon"
                             << "rbLF"
                             << "'"
                             << "44|\r\n|34";
        // Empty names leave the separator and line end buttons untouched. The qualifier box is
        // still emptied, and Tab must give a double quote all the same.
        QTest::newRow("Tab") << "Tab"
                             << ""
                             << ""
                             << ""
                             << "9|\r\n|34";
        QTest::newRow("semicolon, LF, apostrophe") << "Custom"
                                                   << "rbSepSemicolon"
                                                   << "rbLF"
                                                   << "'"
                                                   << "59|\n|39";
        QTest::newRow("space, CR, none") << "Custom"
                                         << "rbSepSpace"
                                         << "rbCR"
                                         << "None"
                                         << "32|\r|0";
        QTest::newRow("no separator") << "Custom"
                                      << "rbSepNone"
                                      << "rbCRLF"
                                      << "\""
                                      << "0|\r\n|34";
        // Two tildes are typed but the dialect holds one character, code 126. The 124 is the bar
        // typed beside Others.
        QTest::newRow("others, typed qualifier") << "Custom"
                                                 << "Others:|"
                                                 << "rbCRLF"
                                                 << "~~"
                                                 << "124|\r\n|126";
        QTest::newRow("an empty typed qualifier is none") << "Custom"
                                                          << "rbSepTab"
                                                          << "rbCRLF"
                                                          << ""
                                                          << "9|\r\n|0";
    }
    void dialect()
    {
        QFETCH(QString, type);
        QFETCH(QString, separator);
        QFETCH(QString, end);
        QFETCH(QString, qualifier);
        TTextSettings t;
        Ui::TTextSettings& u = *t.ui;
        // Custom first, then the choices, then the type: a fixed type sets its own.
        u.rbCustom->setChecked(true);
        if (separator.startsWith("Others:")) {
            u.rbSepOthers->setChecked(true);
            // Skips the seven characters of "Others:", so "Others:|" types a single bar.
            u.edtSepOther->setText(separator.mid(7));
        } else if (!separator.isEmpty()) {
            // The row's text must be the object name of a button on the form, as findChild returns
            // null for an unknown name.
            t.findChild<QRadioButton*>(separator)->setChecked(true);
        }
        if (!end.isEmpty())
            t.findChild<QRadioButton*>(end)->setChecked(true);
        // The text need not be in the box's list: "~~" and the empty qualifier arrive this way as
        // typed text.
        u.cbxQualifier->setCurrentText(qualifier);
        if (type == "CSV")
            u.rbCSV->setChecked(true);
        else if (type == "Tab")
            u.rbTab->setChecked(true);
        // The separator group shows the lock: enabled for Custom, disabled once CSV or Tab has
        // been chosen.
        QCOMPARE(u.grpFieldSeparator->isEnabled(), type == "Custom");
        const text::DelimitedDialect d = t.Dialect();
        QTEST(QStringLiteral("%1|%2|%3")
                  .arg(d.separator.unicode())
                  .arg(d.recordEnd)
                  .arg(d.qualifier.unicode()),
              "expected");
    }

    void othersNeedsACharacter()
    {
        TTextSettings t;
        t.ui->rbCustom->setChecked(true);
        t.ui->rbSepOthers->setChecked(true);
        QString refused;
        // The message is kept outside the try block. If Dialect returns normally, it stays empty
        // and the comparison below fails.
        try {
            t.Dialect();
        } catch (const core::Error& e) {
            refused = e.message();
        }
        QCOMPARE(refused,
                 QStringLiteral("Type the separator character in the box beside \"Others\""));
    }
};

QTEST_MAIN(TestTextSettings)
#include "tst_textsettings.moc"
