// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/mail/FakeTransport.h"

#include <atomic>

namespace mail {

// Plays the mail server in memory: open() hands out a session that refers back to its transport,
// and send() writes the message, may wait while the transport is held, then either throws or
// records what it wrote. Hold, failure and record live in the transport under one mutex, which
// sessions share with the calling threads. A session keeps a plain reference, so the transport
// must outlive it.
class FakeSession : public SmtpSession {
public:
    FakeSession(FakeTransport& owner, const SmtpSettings& settings, const SessionOptions& options)
        : owner_(owner)
        , settings_(settings)
        , options_(options)
    {}

    SendResult send(const MailMessage& message) override
    {
        // Written before anything else, so a message that check() refuses throws here without a
        // status line and leaves a pending failNext() in place.
        FakeTransport::Sent sent{settings_, message.envelopeFrom(), message.envelopeRecipients(),
                                 message.writeMime()};
        if (aborted_)
            throw MailError(MailError::Kind::Aborted, QStringLiteral("Operation aborted"));
        say(QStringLiteral("Connecting to %1:%2").arg(settings_.host).arg(settings_.port));
        std::unique_lock lock(owner_.mutex_);
        if (owner_.hold_) {
            ++owner_.waiting_;
            // The wait gives up the mutex, so hold(), abort() and waiting() can get in meanwhile.
            owner_.changed_.wait(lock, [&] { return !owner_.hold_ || aborted_; });
            --owner_.waiting_;
        }
        if (aborted_)
            throw MailError(MailError::Kind::Aborted, QStringLiteral("Operation aborted"));
        // A requested failure serves one send and is then cleared; an abort found above leaves it
        // pending. "Refused" with the reply "550 No" reads "Refused (server: 550 No)".
        if (owner_.failPending_) {
            owner_.failPending_ = false;
            QString text = owner_.failMessage_;
            if (!owner_.failReply_.isEmpty())
                text += QStringLiteral(" (server: %1)").arg(owner_.failReply_);
            lastReply_ = owner_.failReply_;
            throw MailError(owner_.failKind_, text, owner_.failReply_);
        }
        SendResult result;
        for (const QString& rcpt : sent.envelopeRecipients)
            result.recipients.append({rcpt, 250, QStringLiteral("250 OK")});
        result.lastReply = lastReply_ = QStringLiteral("250 OK queued");
        if (options_.progress)
            options_.progress(sent.bytes.size(), sent.bytes.size());
        owner_.sent_.append(std::move(sent));
        // Unlocked first so that the status callback may call the transport, for example sent(),
        // which takes the same mutex.
        lock.unlock();
        say(result.lastReply);
        return result;
    }

    void close() override {}

    void abort() override
    {
        // Setting the flag under the mutex keeps it from falling between the waiter's test and its
        // sleep, where the wake-up would be lost.
        std::lock_guard lock(owner_.mutex_);
        aborted_ = true;
        owner_.changed_.notify_all();
    }

    QString lastReply() const override
    {
        std::lock_guard lock(owner_.mutex_);
        return lastReply_;
    }

private:
    void say(const QString& line)
    {
        if (options_.status)
            options_.status(line);
    }

    FakeTransport& owner_;
    SmtpSettings settings_;
    SessionOptions options_;
    std::atomic<bool> aborted_ = false;
    QString lastReply_;
};

std::unique_ptr<SmtpSession> FakeTransport::open(const SmtpSettings& settings,
                                                 const SessionOptions& options)
{
    checkSettings(settings);
    std::lock_guard lock(mutex_);
    ++sessions_;
    return std::make_unique<FakeSession>(*this, settings, options);
}

void FakeTransport::failNext(MailError::Kind kind, const QString& message, const QString& lastReply)
{
    std::lock_guard lock(mutex_);
    failPending_ = true;
    failKind_ = kind;
    failMessage_ = message;
    failReply_ = lastReply;
}

void FakeTransport::hold(bool on)
{
    std::lock_guard lock(mutex_);
    hold_ = on;
    changed_.notify_all();
}

void FakeTransport::release()
{
    hold(false);
}

bool FakeTransport::waiting() const
{
    std::lock_guard lock(mutex_);
    return waiting_ > 0;
}

QList<FakeTransport::Sent> FakeTransport::sent() const
{
    std::lock_guard lock(mutex_);
    return sent_;
}

int FakeTransport::sessionsOpened() const
{
    std::lock_guard lock(mutex_);
    return sessions_;
}

} // namespace mail
