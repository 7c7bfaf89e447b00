// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <QString>

#include "platform/core/Error.h"

namespace mail {

// A message that cannot be written or sent. The message is meant for the user and, when a
// server took part, ends with the server's last reply.
class MailError : public core::Error {
public:
    enum class Kind {
        Message,    // the message itself is unusable (no recipient, unreadable attachment...)
        Settings,   // the server settings are unusable or unsafe (no host, AUTH without TLS...)
        Connection, // the server could not be reached, or stopped answering
        Tls,        // TLS refused: no STARTTLS, unknown certificate authority, wrong host name
        Auth,       // authentication refused or impossible
        Refused,    // the server refused the sender, a recipient or the message
        Aborted,    // the user stopped the transfer
    };

    MailError(Kind kind, const QString& message, const QString& lastReply = {})
        : core::Error(message)
        , kind_(kind)
        , lastReply_(lastReply)
    {}
    Kind kind() const { return kind_; }
    // The last complete reply of the server ("550 5.1.1 No such user"), empty when none came.
    QString lastReply() const { return lastReply_; }

private:
    Kind kind_;
    QString lastReply_;
};

} // namespace mail
