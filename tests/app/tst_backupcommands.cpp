// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/UBackupCommands.h"
#include "app/UfrmMain.h"
#include "company/UdmodClient.h"
#include "company/UdmodMain.h"
#include "maintenance/UdgDBISamRepair.h"
#include "maintenance/UfrmBackup.h"
#include "maintenance/UfrmRestore.h"
#include "platform/settings/InstallationSettings.h"
#include "tests/support/CompanyFixture.h"
#include "ui_UdgDBISamRepair.h"
#include "ui_UfrmBackup.h"
#include "ui_UfrmRestore.h"

namespace {

// Runs the command and, once its window is up, hands the window to `look` and closes it.
template <typename Window>
bool runAndLook(TfrmMain& main, const QString& command, const std::function<void(Window&)>& look)
{
    // Stays false when no modal window is up or it is of another type than Window, so the caller's
    // QVERIFY fails.
    bool seen = false;
    // Queued before the command because RunCommand does not return while its modal window is open;
    // the window's own event loop fires the timer.
    QTimer::singleShot(0, [&] {
        if (auto* w = qobject_cast<Window*>(QApplication::activeModalWidget())) {
            seen = true;
            look(*w);
            // The click ends the modal loop and lets RunCommand return. A failed QCOMPARE inside
            // `look` returns from `look` alone, so the click still follows and the test does not
            // hang.
            QTest::mouseClick(w->btnCancel, Qt::LeftButton); // "Close"
        }
    });
    main.RunCommand(command);
    return seen;
}

} // namespace

class TestBackupCommands : public QObject {
    Q_OBJECT

private slots:
    // The three windows are run one after another on the same stored connections, one with a
    // folder and one without, to check what each fills in by itself from the list and the backups
    // folder.
    void commandsOpenTheirWindowsOverLocalFolders()
    {
        testsupport::CompanyFixture company(false);
        TdmodClient client(company.main->AdminFolder(), settings::InstallationSettings(),
                           company.prompt);
        TfrmMain window(false, company.prompt);
        window.SetDataModules(client, *company.main, *company.module);
        // Connects the commands once the window has its data modules; the loop below then expects
        // all three to be enabled.
        WireBackupCommands(window, client, *company.main, company.prompt);
        for (const char* name : {"actBackup", "actRestore", "actPackRepair"})
            QVERIFY2(window.Command(QLatin1String(name))->isEnabled(), name);

        const QString folder = company.home.path(QStringLiteral("data/Shop"));
        QVERIFY(QDir().mkpath(folder));
        TDbase shop;
        shop.Name = QStringLiteral("Shop");
        shop.DataPath = folder;
        client.AddConnection(shop);
        // Has no DataPath. The counts of 1 below show that such a connection is left out of the
        // repair and backup lists, although two are stored.
        TDbase noFolder;
        noFolder.Name = QStringLiteral("Nowhere");
        client.AddConnection(noFolder);

        QVERIFY(runAndLook<TdgDBISamRepair>(window, QStringLiteral("actPackRepair"),
                                            [&](TdgDBISamRepair& d) {
                                                QCOMPARE(d.ui->cboxPath->count(), 1);
                                                QCOMPARE(d.ui->cboxPath->currentText(), folder);
                                            }));
        // With one usable source the window has it chosen already, so its path is filled in
        // without a click. The target is compared by its beginning only; what follows the backups
        // folder is left open.
        QVERIFY(runAndLook<TfrmBackup>(window, QStringLiteral("actBackup"), [&](TfrmBackup& w) {
            QCOMPARE(w.ui->cboxSource->count(), 1);
            QCOMPARE(w.ui->edtSourcePath->text(), folder);
            QVERIFY(w.ui->edtTarget->text().startsWith(company.main->BackupsFolder(false)));
        }));
        // The restore window starts at the backups folder itself, with no file name after it.
        QVERIFY(runAndLook<TfrmRestore>(window, QStringLiteral("actRestore"), [&](TfrmRestore& w) {
            QCOMPARE(w.ui->edtSource->text(), company.main->BackupsFolder(false));
        }));
        // Closing the restore window restored nothing: no offer to open a database.
        QVERIFY(!company.prompt.shown.contains(
            QStringLiteral("Restore Complete. Do you want to open it now ?")));
    }
};

QTEST_MAIN(TestBackupCommands)
#include "tst_backupcommands.moc"
