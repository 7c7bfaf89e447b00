// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The program's help: local HTML pages shipped in the help folder beside the program, opened in
// the user's browser.
#pragma once

#include <QString>

// The page of a help context (0: the contents), relative to the help folder.
QString HelpPageOf(int context);
// The help folder: "help" beside the program, or $ZOLVO_HELP_FOLDER.
QString HelpFolder();
// Opens the page of the context in the browser; false, with nothing opened, when the page is
// missing or no browser takes it.
bool OpenHelpPage(int context);
// The message shown when the page of a context cannot be opened.
QString HelpPageMissingText(int context);
