// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/URunGuarded.h"

#include "company/UdmodMain.h"
#include "platform/core/Error.h"
#include "platform/ui/Prompt.h"

// Maps the outcome of the work to a bool: EAbort gives false silently, while other standard
// exceptions are first shown as a user message.
bool RunGuarded(ui::Prompt& prompt, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        prompt.error(core::userMessage(e));
        return false;
    }
}
