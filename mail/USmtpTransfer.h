// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// One message sent through an SMTP session on a thread of its own, so that the window stays
// responsive: its status lines and its end come back on the window's thread, and Abort stops
// the transfer itself.
#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include <QObject>
#include <QString>

#include "platform/mail/Error.h"
#include "platform/mail/Transport.h"

class TSmtpTransfer : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(TSmtpTransfer)

public:
    explicit TSmtpTransfer(QObject* parent = nullptr);
    // Stops a transfer that is still running and waits for its end.
    ~TSmtpTransfer() override;

    // Opens a session with `settings` (a refused setting throws mail::MailError here, before
    // anything starts) and sends `message` on the transfer's thread. One transfer at a time.
    void start(mail::Transport& transport, const mail::SmtpSettings& settings,
               const mail::MailMessage& message);
    // Stops the transfer at once; `finished` still follows, with the abort as its error.
    void abort();
    bool busy() const { return busy_; }
    // The outcome of the last transfer, valid once `finished` came.
    bool succeeded() const { return succeeded_; }
    mail::MailError::Kind errorKind() const { return errorKind_; }
    QString errorText() const { return errorText_; }
    const mail::SendResult& result() const { return result_; }

signals:
    void status(const QString& line);
    void finished();

private:
    void done(bool ok, mail::MailError::Kind kind, const QString& error,
              const mail::SendResult& result);
    void join();

    std::unique_ptr<mail::SmtpSession> session_;
    std::thread thread_;
    bool busy_ = false;
    bool succeeded_ = false;
    mail::MailError::Kind errorKind_ = mail::MailError::Kind::Connection;
    QString errorText_;
    mail::SendResult result_;
};
