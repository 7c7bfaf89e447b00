// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UReportCommands.h"

#include "app/UfrmMain.h"
#include "reports/UdgReports.h"

// Registers the actReports handler, which builds a new reports window on each call and lends it
// two main-window functions; the captured references must outlive the handler.
void WireReportCommands(TfrmMain& window, TdmodMain2& main2, TdModMain& main)
{
    window.SetCommandHandler(QStringLiteral("actReports"), [&window, &main2, &main](TDBPerm level) {
        TdgReports w(main2, main, &window);
        w.ComposeReportEmail = [&window](const QString& pdf) { window.ComposeReportEmail(pdf); };
        w.SelectCustomDocType = [&window] { return window.SelectCustomDocType(); };
        w.ShowWithPermission(level);
    });
}
