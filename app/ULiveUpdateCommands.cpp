// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/ULiveUpdateCommands.h"

#include "app/UfrmMain.h"
#include "maintenance/ULiveUpdate.h"
#include "maintenance/UdlgLiveUpdate.h"
#include "platform/settings/InstallationSettings.h"

void WireLiveUpdateCommands(TfrmMain& window, TLiveUpdate& update,
                            const settings::InstallationSettings& installation,
                            settings::RegistrySettings& regSettings)
{
    QString server = installation.updateServer();
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    if (!server.isEmpty())
        update.InfoAddress = QUrl(server + QStringLiteral("/update/zolvo13/zolvo13.inf"));
    if (const QString key = installation.updatePublicKey(); !key.isEmpty())
        update.PublicKey = QByteArray::fromBase64(key.toLatin1());
    update.TerminalServerMode = window.TerminalServerMode;
    update.AskUpgrade = [&regSettings, &window](const TUpdateInfo& info) {
        TdlgLiveUpdate dlg(info, regSettings, &window);
        return dlg.exec() == QDialog::Accepted;
    };
    window.SetCommandHandler(QStringLiteral("actLiveUpdateCheck"),
                             [&update] { update.CheckNow(); });
    window.SetCommandHandler(QStringLiteral("actLiveUpdateOptions"), [&regSettings, &window] {
        TdlgLiveUpdtOption dlg(regSettings, &window);
        dlg.exec();
    });
    window.StartupUpdateCheck = [&update] { update.CheckAtStartup(); };
}
