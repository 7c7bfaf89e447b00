// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UBackupCommands.h"

#include <QStringList>

#include "app/UfrmMain.h"
#include "company/UdmodClient.h"
#include "maintenance/UdgDBISamRepair.h"
#include "maintenance/UfrmBackup.h"
#include "maintenance/UfrmRestore.h"
#include "platform/db/Datasets.h"
#include "platform/ui/Guards.h"

void WireBackupCommands(TfrmMain& window, TdmodClient& client, TdModMain& main, ui::Prompt& prompt)
{
    window.SetCommandHandler(QStringLiteral("actBackup"), [&window, &client, &main, &prompt] {
        TfrmBackup::Execute(client, main, prompt, &window, window.TempFolder());
    });
    window.SetCommandHandler(QStringLiteral("actRestore"), [&window, &client, &main, &prompt] {
        if (TfrmRestore::Execute(client, main, prompt, &window))
            window.RestoreCompleted();
    });
    window.SetCommandHandler(QStringLiteral("actPackRepair"), [&window, &client, &prompt] {
        std::optional<ui::WaitCursor> wait(std::in_place);
        TdgDBISamRepair dialog(prompt, &window);
        QObject::connect(&dialog, &TdlgBase::helpRequested, &window, &TfrmMain::ShowHelpContext);
        // Every local connection's folder, in the table's order; rows without one are skipped.
        db::Table& t = client.tConnections();
        client.OpenTableWithRepair(t);
        QStringList folders;
        for (t.first(); !t.eof(); t.next()) {
            const QString path = t.value(QStringLiteral("DataPath")).toString().trimmed();
            if (!path.isEmpty() && t.value(QStringLiteral("ConnectionType")).toInt() == 0)
                folders << path;
        }
        dialog.SetDatabasePaths(folders);
        wait.reset();
        dialog.exec();
    });
}
