// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <QString>

#include "platform/core/Error.h"

namespace shell {

// A folder of the program that cannot be made, or files that cannot be copied. The caller shows
// message() and then notice() as two error boxes; when fatal() is set the program cannot run
// without the folder and ends.
class Error : public core::Error {
public:
    Error(const QString& message, const QString& notice, bool fatal)
        : core::Error(message)
        , notice_(notice)
        , fatal_(fatal)
    {}

    QString notice() const { return notice_; }
    bool fatal() const { return fatal_; }

private:
    QString notice_;
    bool fatal_;
};

} // namespace shell
