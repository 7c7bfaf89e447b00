// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Runs a command of a window and shows its error, so that no exception reaches the event loop.
#pragma once

#include <functional>

namespace ui {
class Prompt;
}

// True when the work ended normally. An error is shown through the prompt (one that says the
// user has already been told, EAbort, is not shown again) and false is returned.
bool RunGuarded(ui::Prompt& prompt, const std::function<void()>& work);
