// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <stdexcept>

#include <QString>

namespace shell {

// A folder of the program that cannot be made, or files that cannot be copied. The caller shows
// message() and then notice() as two error boxes; when fatal() is set the program cannot run
// without the folder and ends.
class Error : public std::runtime_error {
public:
    Error(const QString& message, const QString& notice, bool fatal)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_notice(notice)
        , m_fatal(fatal)
    {}

    QString message() const { return m_message; }
    QString notice() const { return m_notice; }
    bool fatal() const { return m_fatal; }

private:
    QString m_message;
    QString m_notice;
    bool m_fatal;
};

} // namespace shell
