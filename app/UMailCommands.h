// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The e-mail subsystem in the main window: the outgoing mail servers command, the send dialog
// as the built-in route of the e-mail builders, and the mail-server buttons of other windows.
#pragma once

#include <optional>

#include <QString>

class QWidget;

class TDocOperations;
class TdModMain;
class TdmodClient;
class TdmodMain2;
class TfrmMain;
struct TSendEmailServices;
namespace ui {
class Prompt;
}

// The services of the send dialog and the HTML text editor in this program.
TSendEmailServices SendEmailServices(TfrmMain& window, TdmodClient& client, TdModMain& main,
                                     TdmodMain2& main2, TDocOperations& operations,
                                     ui::Prompt& prompt);

// The HTML text editor of the program over a parent window: the edited text, nothing when the
// user did not save it. The layouts windows' e-mail pages use it.
std::optional<QString> EditHtmlTextOver(ui::Prompt& prompt, QWidget* parent, const QString& caption,
                                        const QString& html);

// The open company's country ('' with no database open), for the wizard's ready-made servers.
QString CompanyBasedIn(TdmodMain2& main2);

void WireMailCommands(TfrmMain& window, TdmodClient& client, TdModMain& main, TdmodMain2& main2,
                      TDocOperations& operations, ui::Prompt& prompt);
