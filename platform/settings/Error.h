// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <QString>

#include "platform/core/Error.h"

namespace settings {

// A settings store that cannot be read or written; the message is meant for the user.
class Error : public core::Error {
public:
    explicit Error(const QString& message)
        : core::Error(message)
    {}
};

} // namespace settings
