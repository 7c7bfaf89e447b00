// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Sends statement messages through one SMTP server: a single message at once, or every
// message of a list in batches of the server's size with its pause between them, each batch
// over one connection that ends with QUIT. Every outcome is recorded on the message's own row
// (by its key), and a message that was handed to the server is never tried again in the run,
// whatever fails afterwards. The transfer runs on a thread of its own, so the window stays
// responsive and Abort stops it at once.
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include <QDate>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpSettings.h"
#include "platform/mail/Transport.h"

class TdmodMain2;

// The statement PDF's file name: the customer's name without the characters that file names
// forbid, a hyphen and the statement date as yyyymmdd.
QString StatementPdfName(const QString& customerName, const QDate& date);

class TStatementSender : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(TStatementSender)

public:
    TStatementSender(TdmodMain2& data, mail::Transport& transport, QObject* parent = nullptr);
    ~TStatementSender() override;

    // Writes the statement of a message row (its ID) to the PDF file given; none attached
    // when not set.
    std::function<void(const QString& messageID, const QString& path)> WriteStatementPdf;
    // The folder the PDFs are written to.
    QString AttachmentsFolder;

    // Sends one message whatever its status.
    void SendOne(const QString& messageID, const mail::SmtpSettings& settings);
    // Sends the messages that are still in the outbox when their turn comes: `batchSize` per
    // connection (at least 1), `pauseSeconds` between batches.
    void SendAll(const QStringList& messageIDs, const mail::SmtpSettings& settings, int batchSize,
                 int pauseSeconds);
    // Stops the run: the transfer in progress is cut off and its message stays as it was.
    void Abort();
    bool Busy() const { return busy_; }
    bool Aborted() const { return aborted_; }
    int SentCount() const { return sent_; }
    int FailedCount() const { return failed_; }
    // The mail message of a row, its placeholders filled and its statement attached.
    mail::MailMessage BuildStatementMessage(const QString& messageID);

signals:
    void logLine(const QString& line, bool timed);
    // One message's outcome; `error` empty when it was sent.
    void messageDone(const QString& messageID, bool sent, const QString& error);
    void finished();

private:
    void start(const QStringList& ids, const mail::SmtpSettings& settings, int batchSize,
               int pauseSeconds, bool outboxOnly);
    void runBatch();
    void nextMessage();
    void sent(const QString& id, bool ok, const QString& error, bool aborted);
    void endBatch();
    void finish();
    void record(const QString& id, int status, const QString& remarks);
    void onWorker(std::function<void()> work, std::function<void(const QString& error)> done);

    TdmodMain2& data_;
    mail::Transport& transport_;
    mail::SmtpSettings settings_;
    std::unique_ptr<mail::SmtpSession> session_;
    std::thread worker_;
    QTimer timer_;
    QStringList pending_;
    bool outboxOnly_ = true;
    bool busy_ = false;
    bool aborted_ = false;
    int batchSize_ = 1;
    int pause_ = 0;
    int batch_ = 0;
    int tried_ = 0;
    int sent_ = 0;
    int failed_ = 0;
};
