// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Pieces that the record and list window bases share: their commands, the three status panels,
// the navigation state, the keys of the record commands, and what a window does when the
// server connection is lost or changes cannot be saved.
#pragma once

#include <exception>
#include <functional>
#include <initializer_list>

#include <QLabel>
#include <QStatusBar>
#include <QStringList>

#include "platform/ui/Action.h"

namespace db {
class Dataset;
class EngineError;
} // namespace db
namespace ui {
class DataGrid;
class DataSource;
} // namespace ui
class TdmodMain2;
class QDateEdit;
class QToolBar;

// A command of a window bound to one of its handlers; `run` reports the handler's errors.
template <class Window>
ui::Action* MakeWindowAction(Window* window, const char* name, const QString& caption,
                             const QString& hint, void (Window::*handler)())
{
    auto* a = new ui::Action(caption, hint, window);
    a->setObjectName(QLatin1String(name));
    QObject::connect(a, &QAction::triggered, window, [window, handler] {
        window->runCommand([window, handler] { (window->*handler)(); });
    });
    return a;
}

// Record count, user and permission level.
void MakeStatusPanels(QStatusBar* bar, QLabel* (&panels)[3]);

// "Records Found : " and the count; while a long result is still being read, the rows read so
// far followed by "...", so that the count does not hold up the first rows.
QString RecordsFoundText(const db::Dataset& dataset);

// First and Previous unless at the first row; Next and Last unless at the last.
void UpdateNavigationActions(const db::Dataset* dataset, ui::Action* first, ui::Action* prior,
                             ui::Action* next, ui::Action* last);

// The record commands of a window, for their icons and keys (the desktop's conventions where
// the captions give no accelerator: Ctrl+N add, F5 refresh, Ctrl+S save, Ctrl+Home / Ctrl+PgUp /
// Ctrl+PgDown / Ctrl+End to move, Ctrl+Delete delete). Any of them may be null.
struct RecordCommands {
    ui::Action* add = nullptr;
    ui::Action* edit = nullptr;
    ui::Action* remove = nullptr;
    ui::Action* refresh = nullptr;
    ui::Action* first = nullptr;
    ui::Action* prior = nullptr;
    ui::Action* next = nullptr;
    ui::Action* last = nullptr;
    ui::Action* save = nullptr;
    ui::Action* cancel = nullptr;
    ui::Action* close = nullptr;
};
void SetUpRecordCommands(const RecordCommands& commands);

// Keeps every command of a window's toolbar on it and the window on its screen: the window is
// at least as wide as the toolbar, whose captions go under the icons, then away (the hints
// still name them), when the screen is too narrow for them beside; then the window is made no
// larger than the screen's free area and moved inside it.
void FitWindowToScreen(QWidget& window, QToolBar* toolBar);
// Moves and sizes a top-level window so that its frame lies inside its screen's free area.
void KeepOnScreen(QWidget& window);

// Date boxes that are bound to no field show the company's date format.
void ShowCompanyDates(const TdmodMain2& data, std::initializer_list<QDateEdit*> boxes);

// The audit stamps: the program writes them, no control may.
const QStringList& AuditFields();

// A window's data source reports through the program's prompt and shows the company's formats.
void ConnectToProgram(ui::DataSource& source, TdmodMain2& data);
// A read-only grid over a new data source of the window, connected to the program; the
// source is returned for its dataset to be set.
ui::DataSource* ShowReadOnly(ui::DataGrid& grid, TdmodMain2& data, QObject* owner);

// The text of an error as the user is told it.
QString ErrorText(const std::exception& error);

// The server cannot be reached, or the connection to it was lost.
bool IsConnectionError(const db::EngineError& error);
// What the user is told when the server connection is gone: what happened, the server's own
// words and, after a failed save, that the changes are kept.
QString ConnectionLostMessage(const db::EngineError& error, bool changesKept);

// Opens the main session's server connection again, with a please-wait and a few tries; false
// when the session is not a server's or the server cannot be reached.
bool ReconnectSession(TdmodMain2& data);
inline constexpr int kReconnectTries = 3;

// Runs `work`; when it meets a lost server connection, `lost` runs, the session connects
// again and `work` runs once more. Throws the connection message when that cannot be done.
void RunReconnecting(TdmodMain2& data, const std::function<void()>& work,
                     const std::function<void()>& lost, bool changesKept);

// A dataset whose changes are held in its cache and not yet stored.
bool HasPendingChanges(const db::Dataset* dataset);
