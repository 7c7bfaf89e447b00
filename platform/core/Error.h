// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The base of every error the program reports: a message meant for the user. Windows show any
// error of this family the same way, through the prompt service.
#pragma once

#include <stdexcept>

#include <QString>

namespace core {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {}
    // The text shown to the user.
    QString message() const { return message_; }

private:
    QString message_;
};

// The text to show for any exception: the user message of the program's own errors, the
// library's text for anything else.
inline QString userMessage(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const Error*>(&error))
        return e->message();
    return QString::fromUtf8(error.what());
}

} // namespace core
