// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "mail/USmtpTransfer.h"

#include <QMetaObject>

// Runs one blocking send on a worker thread and brings its outcome back through a queued call to
// done. The outcome fields are written only by start and done, on the object's own thread; the
// worker keeps its results in locals and passes them by value. Abort only interrupts the session,
// and the normal path through done then ends the transfer.
TSmtpTransfer::TSmtpTransfer(QObject* parent)
    : QObject(parent)
{}

TSmtpTransfer::~TSmtpTransfer()
{
    // Aborting first makes the blocked send give up, so that the join need not wait for the whole
    // message.
    if (session_)
        session_->abort();
    join();
}

void TSmtpTransfer::join()
{
    if (thread_.joinable())
        thread_.join();
}

void TSmtpTransfer::start(mail::Transport& transport, const mail::SmtpSettings& settings,
                          const mail::MailMessage& message)
{
    if (busy_)
        throw std::logic_error("a transfer is already running");
    join();
    mail::SessionOptions options;
    // Emitted on the transfer's thread: the window receives the lines queued, in order.
    options.status = [this](const QString& line) { emit status(line); };
    // If this throws, busy_ is still false and another start is possible.
    session_ = transport.open(settings, options);
    busy_ = true;
    succeeded_ = false;
    errorText_.clear();
    result_ = {};
    // The bare pointer stays valid because session_ is released only after the thread has been
    // joined.
    mail::SmtpSession* session = session_.get();
    thread_ = std::thread([this, session, message] {
        bool ok = false;
        mail::MailError::Kind kind = mail::MailError::Kind::Connection;
        QString error;
        mail::SendResult result;
        try {
            result = session->send(message);
            ok = true;
        } catch (const mail::MailError& e) {
            kind = e.kind();
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        try {
            session->close();
        } catch (const std::exception&) {
            // The message is out or has failed already; a failed goodbye changes neither.
        }
        QMetaObject::invokeMethod(
            this, [this, ok, kind, error, result] { done(ok, kind, error, result); },
            Qt::QueuedConnection);
    });
}

void TSmtpTransfer::abort()
{
    if (busy_ && session_)
        session_->abort();
}

void TSmtpTransfer::done(bool ok, mail::MailError::Kind kind, const QString& error,
                         const mail::SendResult& result)
{
    join();
    session_.reset();
    // Cleared before the signal, so a slot on finished may start the next transfer.
    busy_ = false;
    succeeded_ = ok;
    errorKind_ = kind;
    errorText_ = error;
    result_ = result;
    emit finished();
}
