// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <stdexcept>

#include <QString>

namespace settings {

// A settings store that cannot be read or written; the message is meant for the user.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace settings
