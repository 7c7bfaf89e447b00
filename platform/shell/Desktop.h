// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <QString>

class QUrl;

namespace shell {

// Opens a file with the program the desktop chooses for it (a PDF viewer, a spreadsheet...).
bool OpenFile(const QString& fileName);
// Opens an address (web page, mailto:) with the desktop's handler.
bool OpenUrl(const QUrl& url);
// Shows a folder in the desktop's file manager.
bool ExploreFolder(const QString& folder);

// The folder browser "Select the directory" over the active window, the given folder preselected;
// the program's other windows are blocked while it is open. True with the chosen folder in path;
// false, path unchanged, when the user cancels.
bool SelectFolderDialog(QString& path);

} // namespace shell
