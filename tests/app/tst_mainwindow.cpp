// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QApplication>
#include <QTest>

#include "app/UfrmMain.h"
#include "tests/support/ScriptedPrompt.h"

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setApplicationName(QStringLiteral("Zolvo13"));
        QApplication::setApplicationDisplayName(QStringLiteral("Zolvo 13"));
    }

    void opensWithTheProgramTitle()
    {
        testsupport::ScriptedPrompt prompt;
        TfrmMain window(false, prompt);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Zolvo 13 : No databases open"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
