// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/UHelp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "platform/shell/Desktop.h"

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
    default:
        return QStringLiteral("index.html");
    }
}

QString HelpFolder()
{
    const QString configured = qEnvironmentVariable("ZOLVO_HELP_FOLDER");
    if (!configured.isEmpty())
        return configured;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help"));
}

bool OpenHelpPage(int context)
{
    const QString page = QDir(HelpFolder()).filePath(HelpPageOf(context));
    if (!QFileInfo::exists(page))
        return false;
    return shell::OpenUrl(QUrl::fromLocalFile(page));
}
