// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QApplication>

#include "app/UfrmMain.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zolvo13"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zolvo 13"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));

    TfrmMain mainWindow;
    mainWindow.show();
    return QApplication::exec();
}
