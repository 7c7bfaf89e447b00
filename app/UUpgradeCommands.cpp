// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UUpgradeCommands.h"

#include "app/UfrmMain.h"
#include "company/UdmodMain2.h"
#include "maintenance/UdgUpgradeImport.h"
#include "maintenance/UdmodUgradeDB.h"

// Joins the version check, the upgrade module and the main window through callbacks. When main2
// asks for an upgrade, the upgrade module runs it and reports back to the window's progress bar
// and wait message. The callbacks capture references, so the objects passed in must outlive them.
void WireUpgradeCommands(TfrmMain& window, TdModMain& main, TdmodMain2& main2, TdmodClient& client,
                         TdmodUgradeDB& upgrade, ui::Prompt& prompt)
{
    main2.UpgradeDatabase = [&upgrade](int major) { upgrade.UpgradeDatabase(major); };
    upgrade.Progress.Show = [&window](const QString& message, int maximum) {
        window.ProgressBarShow(message, maximum);
    };
    upgrade.Progress.Inc = [&window](int step) { window.ProgressBarInc(step); };
    upgrade.Progress.Label = [&window](const QString& text) { window.ShowPleaseWait(text); };
    upgrade.Progress.Hide = [&window] { window.ProgressBarHide(); };
    window.SetCommandHandler(
        QStringLiteral("actUpgradeImport"), [&window, &main, &main2, &client, &upgrade, &prompt] {
            // Built anew for each command, so it gets the connection current at that moment. Its
            // progress callbacks have to be set before exec(), which blocks until the wizard
            // closes.
            TdgUpgradeImport wizard(main, main2, client, upgrade, prompt, window,
                                    window.CurrentConnection, &window);
            wizard.ProgressBarShow = [&window](const QString& m, int max) {
                window.ProgressBarShow(m, max);
            };
            wizard.ProgressBarInc = [&window](int s) { window.ProgressBarInc(s); };
            wizard.ProgressBarHide = [&window] { window.ProgressBarHide(); };
            wizard.exec();
        });
}
