// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Pieces that the record and list window bases share: their commands, the three status panels
// and the navigation state.
#pragma once

#include <functional>

#include <QLabel>
#include <QStatusBar>

#include "platform/ui/Action.h"

namespace db {
class Dataset;
}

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

// First and Previous unless at the first row; Next and Last unless at the last.
void UpdateNavigationActions(const db::Dataset* dataset, ui::Action* first, ui::Action* prior,
                             ui::Action* next, ui::Action* last);
