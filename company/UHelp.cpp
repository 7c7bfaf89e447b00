// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/UHelp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "platform/shell/Desktop.h"

// Finds the local HTML page for a numeric help context and opens it. HelpPageOf picks the file
// name, HelpFolder the directory, and both OpenHelpPage and the failure message join the two in
// the same way, so the message names the very file that was tried.
QString HelpPageOf(int context)
{
    switch (context) {
    case 14:
        return QStringLiteral("new-database-wizard.html");
    case 20:
        return QStringLiteral("open-database.html");
    case 25:
        return QStringLiteral("add-connection.html");
    case 30:
        return QStringLiteral("company-options.html");
    case 137:
        return QStringLiteral("custom-documents.html");
    case 43: // backup
    case 44: // restore
    case 48: // repair
        return QStringLiteral("backup-restore.html");
    // Any number without a page of its own, 0 included, lands on the contents page.
    default:
        return QStringLiteral("index.html");
    }
}

QString HelpFolder()
{
    const QString configured = qEnvironmentVariable("ZOLVO_HELP_FOLDER");
    // A variable that is set but empty counts as not set.
    if (!configured.isEmpty())
        return configured;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help"));
}

QString HelpPageMissingText(int context)
{
    return QCoreApplication::translate("Help",
                                       "The help page %1 cannot be opened. Check that the "
                                       "program's help folder is installed beside it and that a "
                                       "web browser is set up.")
        .arg(QDir(HelpFolder()).filePath(HelpPageOf(context)));
}

bool OpenHelpPage(int context)
{
    const QString page = QDir(HelpFolder()).filePath(HelpPageOf(context));
    // Checked first so that a missing page gives false without starting a browser.
    if (!QFileInfo::exists(page))
        return false;
    return shell::OpenUrl(QUrl::fromLocalFile(page));
}
