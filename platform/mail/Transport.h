// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Sending e-mail through an SMTP server: a session over one connection, opened by a transport
// (libcurl for real servers, a fake one for window tests).
#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/mail/Error.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpSettings.h"

namespace mail {

// The server's answer to one RCPT TO.
struct RecipientResult {
    QString address;
    int code = 0;  // 250, 550...; 0 when the server was never asked
    QString reply; // the reply line(s) as the server sent them
    bool accepted() const { return code >= 200 && code < 300; }
};

// The outcome of one accepted message.
struct SendResult {
    QList<RecipientResult> recipients; // in envelope order
    QString lastReply;                 // the reply to the end of DATA ("250 OK queued as ...")
    QStringList refused() const;       // the addresses the server did not accept
};

struct SessionOptions {
    // Lines of the conversation and of the client's state ("Connecting to host:port",
    // "EHLO ...", "250 ...") as they come; credentials are never among them. Called on the
    // sending thread.
    std::function<void(const QString& line)> status;
    // Bytes of the current message sent so far and its total size. Called on the sending
    // thread.
    std::function<void(qint64 sent, qint64 total)> progress;
    // With false (the default) a refused recipient stops the message before DATA, so nobody
    // receives it; with true the message goes to the recipients the server accepted and the
    // refused ones are listed in SendResult (at least one must be accepted).
    bool allowRecipientFailures = false;
};

// One connection to one server, opened on first use and kept for the messages that follow.
// send() and close() block and belong to one thread (not the window's); abort() may be called
// from any thread. Not copyable.
class SmtpSession {
public:
    virtual ~SmtpSession() = default;

    // Writes the message (attachments read, recipients checked) before connecting, then
    // connects when not connected and sends it. Throws MailError; its text ends with the
    // server's last reply. After a failure the next send() connects again when needed.
    virtual SendResult send(const MailMessage& message) = 0;
    // Says QUIT and closes the connection, when open.
    virtual void close() = 0;
    // Stops the transfer in progress at once: the running send() throws MailError(Aborted),
    // and so does every later send() of this session (open a new one to send again). Safe
    // from any thread; the session itself must outlive the running send().
    virtual void abort() = 0;
    // The last complete reply of the server during the current or latest send(), empty when
    // none came.
    virtual QString lastReply() const = 0;
};

class Transport {
public:
    virtual ~Transport() = default;
    // Checks the settings (host, port, AUTH only under TLS; throws MailError(Settings)) and
    // returns a session that connects on its first send().
    virtual std::unique_ptr<SmtpSession> open(const SmtpSettings& settings,
                                              const SessionOptions& options = {}) = 0;
};

// The real transport: libcurl over OpenSSL. Certificate and host name are always verified,
// TLS 1.2 at least, AUTH as the settings ask and never without TLS.
class CurlTransport : public Transport {
public:
    std::unique_ptr<SmtpSession> open(const SmtpSettings& settings,
                                      const SessionOptions& options = {}) override;
};

// The most lines a status log keeps before a new line is added.
constexpr int kStatusLogLimit = 200;
// Appends a line to a status log after removing its oldest lines until at most `limit` remain.
void appendStatusLine(QStringList& log, const QString& line, int limit = kStatusLogLimit);

// Refuses settings that cannot or must not be used: no host, a port outside 1..65535,
// authentication with a TLS mode that may leave the credentials in clear text.
void checkSettings(const SmtpSettings& settings);

} // namespace mail
