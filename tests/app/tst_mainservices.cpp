// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/UMainServices.h"
#include "platform/settings/RegistrySettings.h"
#include "tests/support/TestHome.h"

// Checks the tip dialog, the about box and the DPI scaling through their public functions and
// widgets. Each test is a pair: the _data slot fills a table, and Qt Test runs the slot of the
// same name once per row, with QFETCH reading the columns by name. Column names and types must
// therefore match on both sides. Rows share no registry state through the fixture, since the tip
// test builds its home and settings afresh inside the slot.
class TestMainServices : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Zolvo 13")); }

    // A tip switched off (by itself or with all tips) is not shown and gives Cancel; a shown one
    // keeps its check box for next time; without OK its one button reads "OK" and cancels.
    void tipsFollowTheirSettings_data()
    {
        QTest::addColumn<QString>("stored"); // Tips\<name> set true before
        QTest::addColumn<bool>("withOK");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("result");
        QTest::newRow("shown with OK") << "" << true << true << int(QDialog::Accepted);
        QTest::newRow("shown without OK") << "" << false << true << int(QDialog::Rejected);
        QTest::newRow("this tip off") << "Backup" << true << false << int(QDialog::Rejected);
        QTest::newRow("all tips off") << "SupressTips" << true << false << int(QDialog::Rejected);
    }

    void tipsFollowTheirSettings()
    {
        QFETCH(QString, stored);
        QFETCH(bool, withOK);
        QFETCH(bool, shown);
        QFETCH(int, result);
        // Declared before the registry, which takes its file path from it, and so destroyed after
        // it.
        testsupport::TestHome home;
        settings::RegistrySettings registry(home.registryFile());
        if (!stored.isEmpty())
            registry.writeBool(QStringLiteral("Tips"), stored, true);
        bool seen = false;
        // Queued before ShowTip because a modal dialog blocks the caller; the zero timer fires
        // inside the dialog's event loop and closes it from there.
        QTimer::singleShot(0, [&] {
            auto* tip = qobject_cast<TdlgTip*>(QApplication::activeModalWidget());
            if (!tip)
                return;
            seen = true;
            QCOMPARE(tip->windowTitle(), QStringLiteral("Back up now"));
            QCOMPARE(tip->btnOK->isHidden(), !withOK);
            tip->cbDontShow->setChecked(true);
            if (withOK)
                tip->btnOK->click();
            else {
                QCOMPARE(tip->btnCancel->text(), QStringLiteral("OK"));
                tip->btnCancel->click();
            }
        });
        QCOMPARE(ShowTip(registry, QStringLiteral("Back up now"), QStringLiteral("Text"),
                         QStringLiteral("Backup"), withOK, nullptr),
                 result);
        QCOMPARE(seen, shown);
        // With "SupressTips" stored, nothing is shown and "Backup" was never written, so the
        // default false comes back. A shown tip leaves true whichever button closed it.
        QCOMPARE(registry.readBool(QStringLiteral("Tips"), QStringLiteral("Backup"), false),
                 shown || stored == QLatin1String("Backup"));
    }

    void aboutBoxNamesTheVersion_data()
    {
        QTest::addColumn<bool>("terminalServer");
        QTest::newRow("desktop") << false;
        QTest::newRow("terminal server") << true;
    }

    void aboutBoxNamesTheVersion()
    {
        QFETCH(bool, terminalServer);
        TdgAboutBox about(QStringLiteral("https://www.example.com"), terminalServer);
        QCOMPARE(about.windowTitle(), QStringLiteral("About"));
        const QStringList lines = about.lblInfo->text().split(QLatin1Char('\n'));
        // value() gives an empty string past the end, so a text with too few lines fails the
        // comparison instead of indexing out of range.
        QCOMPARE(lines.value(0), QStringLiteral("Zolvo 13"));
        QCOMPARE(lines.value(1), QStringLiteral("Version : 13.0.0.18"));
        QVERIFY(lines.value(2).startsWith(QStringLiteral("Engine Version : ")));
        QCOMPARE(lines.value(3), QStringLiteral("Session Types : Workgroup & Client/ Server"));
        QCOMPARE(lines.value(4), QStringLiteral("User Permissions : Enabled"));
        QCOMPARE(lines.value(5), QStringLiteral("https://www.example.com"));
        // The box is never shown here, so isVisible() would be false in both rows; isHidden()
        // still tells them apart.
        QCOMPARE(about.btnWebsite->isHidden(), terminalServer);
    }

    void pixelsFollowTheScreen_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("expected");
        QTest::newRow("96 unchanged") << 25 << 96 << 25;
        QTest::newRow("144") << 25 << 144 << 38; // 37.5, halves to even
        // 37.5 going up rules out truncation, and 12.5 going down rules out rounding halves up.
        QTest::newRow("120") << 10 << 120 << 12; // 12.5, halves to even
        QTest::newRow("192") << 7 << 192 << 14;
    }

    void pixelsFollowTheScreen()
    {
        QFETCH(int, pixels);
        QFETCH(int, dpi);
        QFETCH(int, expected);
        QCOMPARE(ScaleForDPI(pixels, dpi), expected);
    }
};

// Supplies main() with the QApplication that widgets need; the moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMainServices)
#include "tst_mainservices.moc"
