// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A transport without a server, for window tests: it records what would have been sent, can
// fail on request and can hold a send until it is released or aborted.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/mail/Transport.h"

namespace mail {

class FakeTransport : public Transport {
public:
    struct Sent {
        SmtpSettings settings;
        QString envelopeFrom;
        QStringList envelopeRecipients;
        QByteArray bytes; // as writeMime() wrote them
    };

    std::unique_ptr<SmtpSession> open(const SmtpSettings& settings,
                                      const SessionOptions& options = {}) override;

    // The next send() throws MailError(kind, message + reply, reply) after writing the message.
    void failNext(MailError::Kind kind, const QString& message, const QString& lastReply = {});
    // While held, send() waits (after its status lines) until release() or its abort().
    void hold(bool on);
    void release();
    // True once a send() is waiting in hold.
    bool waiting() const;

    QList<Sent> sent() const;
    int sessionsOpened() const;

private:
    friend class FakeSession;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    QList<Sent> sent_;
    bool failPending_ = false;
    MailError::Kind failKind_ = MailError::Kind::Connection;
    QString failMessage_;
    QString failReply_;
    bool hold_ = false;
    int waiting_ = 0;
    int sessions_ = 0;
};

} // namespace mail
