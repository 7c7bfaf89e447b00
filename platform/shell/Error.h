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
        , m_notice(notice)
        , m_fatal(fatal)
    {}

    QString notice() const { return m_notice; }
    bool fatal() const { return m_fatal; }

private:
    QString m_notice;
    bool m_fatal;
};

} // namespace shell
