// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/shell/Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace shell {

// Passes files, addresses and folders to the desktop through QDesktopServices and lets the user
// pick a folder in a modal dialog. Local names are made absolute before they become file URLs.
// True from the opening calls means that the desktop took the request, not that a program showed
// the result.
bool OpenFile(const QString& fileName)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
}

bool OpenUrl(const QUrl& url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool ExploreFolder(const QString& folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(folder).absolutePath()));
}

bool SelectFolderDialog(QString& path)
{
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Select the directory"), path);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || !QFileInfo(chosen.constFirst()).isDir())
        return false;
    // The caller's path is written only here, after the choice proved to be a folder.
    path = QDir::cleanPath(chosen.constFirst());
    return true;
}

} // namespace shell
