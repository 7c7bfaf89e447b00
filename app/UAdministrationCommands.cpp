// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UAdministrationCommands.h"

#include "app/UfrmMain.h"
#include "company/UAdministrationHooks.h"
#include "mail/UdgAddMailServerWizard.h"
#include "maintenance/UdlgAdministration.h"
#include "platform/settings/RegistrySettings.h"

void WireAdministrationCommand(TfrmMain& window, TdmodClient& client, ui::Prompt& prompt,
                               settings::RegistrySettings& regSettings, const QString& adminIniFile)
{
    window.SetCommandHandler(QStringLiteral("actDBAdministration"), [&, adminIniFile] {
        TAdministrationCommands c;
        // A main-window command, when this installation has its window.
        const auto command = [&window](const char* name) -> std::function<void()> {
            const QString n = QLatin1String(name);
            if (!window.HasCommandHandler(n))
                return {};
            return [&window, n] { window.RunCommand(n); };
        };
        c.NewDatabase = [&window] { window.RunCommand(QStringLiteral("actDBNew")); };
        c.AddConnection = [&window] { window.RunAddConnectionWizard(); };
        c.RemoteConnections = [&window] { window.EditRemoteConnections(); };
        c.Backup = command("actBackup");
        c.Restore = command("actRestore");
        c.PackRepair = command("actPackRepair");
        c.VerifyInventory = command("actVerify");
        c.MailServers = command("aMailServers");
        // No company need be open here, so the presets are not narrowed to a country.
        c.AddMailServer = [&client, &prompt, &window] {
            RunAddMailServerWizard(client, prompt, QString(), &window);
        };
        c.UpgradeImport = command("actUpgradeImport");
        c.DatabaseOpen = [&window] { return window.DatabaseOpen(); };
        c.ExploreFolder = [&window](const QString& folder) { return window.ExploreFolder(folder); };
        c.ShowTip = [&window](const QString& caption, const QString& text, const QString& key) {
            window.ShowTip(caption, text, key, false);
        };
        c.DefaultMailServerID = [&regSettings] {
            return regSettings.readString(QStringLiteral("Email"), QStringLiteral("DefServerID"),
                                          {});
        };
        TdlgAdministration dlg(client, prompt, adminIniFile, window.TerminalServerMode,
                               std::move(c), &window);
        dlg.exec();
        if (dlg.LoggedOff)
            window.AdminLoggedOn = false;
    });
}
