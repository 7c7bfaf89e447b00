// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "mail/UStatementSender.h"

#include <QDir>

#include "company/UdmodMain2.h"
#include "platform/db/Session.h"
#include "platform/mail/Error.h"
#include "platform/shell/FileHelpers.h"

namespace {

// Sends stored statement messages over SMTP, in batches with a pause between them, and records
// each outcome in the mailbox. A run is a chain of callbacks: runBatch opens a session,
// nextMessage hands one message to the worker, sent records it and calls nextMessage again, and
// endBatch closes the session and either starts the pause timer or calls finish. During a run only
// the sending and closing happen on the worker thread; database work, signals and the counters
// stay on the object's own thread. One session and one worker exist at a time.
const QString kStars66(66, QLatin1Char('*'));
const QString kStars55(55, QLatin1Char('*'));

// The mail and core errors carry their text as a QString, which is taken directly; what() is the
// fallback for other exceptions.
QString errorText(const std::exception& e)
{
    if (const auto* m = dynamic_cast<const mail::MailError*>(&e))
        return m->message();
    if (const auto* c = dynamic_cast<const core::Error*>(&e))
        return c->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

// A name left blank after cleaning becomes "Statement". An invalid date formats as empty text,
// which then gives "Statement-.pdf".
QString StatementPdfName(const QString& customerName, const QDate& date)
{
    QString name = shell::MakeSafeFileName(customerName).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Statement");
    return QStringLiteral("%1-%2.pdf").arg(name, date.toString(QStringLiteral("yyyyMMdd")));
}

TStatementSender::TStatementSender(TdmodMain2& data, mail::Transport& transport, QObject* parent)
    : QObject(parent)
    , data_(data)
    , transport_(transport)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Abort stops a timer that is already running, but a slot on logLine may call it just
        // before the timer is started. The flag is therefore checked again here.
        if (aborted_)
            finish();
        else
            runBatch();
    });
}

TStatementSender::~TStatementSender()
{
    // The abort releases a worker blocked in the session, and the join must come before the
    // session it uses is destroyed. Callbacks still queued are dropped with the object.
    if (session_)
        session_->abort();
    if (worker_.joinable())
        worker_.join();
}

// Builds the message from its stored row, with the placeholders filled in at this moment rather
// than when the row was written. It throws when the row is gone or an address cannot be parsed;
// within a run, nextMessage turns that into a failed message.
mail::MailMessage TStatementSender::BuildStatementMessage(const QString& id)
{
    const db::Result r = data_.dbMainSession().select(
        QStringLiteral("SELECT * FROM \"MailBox\" WHERE \"ID\" = ?"), {id});
    if (r.size() == 0)
        throw core::Error(tr("The message has been deleted"));
    const auto v = [&](const char* column) { return r.value(0, QLatin1String(column)); };
    mail::MailMessage m;
    m.from = {v("FromName").toString().trimmed(), v("FromEmail").toString().trimmed()};
    m.sender = m.from;
    m.to = mail::parseAddressList(v("ToEmail").toString());
    m.cc = mail::parseAddressList(v("CC").toString());
    m.bcc = mail::parseAddressList(v("BCC").toString());
    m.subject = v("Subject").toString();
    const QDate date = v("Date").toDate();
    const QString body = data_.FillStatementPlaceholders(
        v("Body").toString(), v("RecipientID").toString().trimmed(), v("ToContactName").toString(),
        v("ToName").toString(), date);
    m.htmlBody = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>%1</body></html>")
                     .arg(body);
    // Without a writer the message goes out with no attachment. The file is written before it is
    // attached, and an exception from the writer keeps the message from being sent.
    if (WriteStatementPdf) {
        const QString path =
            QDir(AttachmentsFolder).filePath(StatementPdfName(v("ToName").toString(), date));
        WriteStatementPdf(id, path);
        m.attachments << path;
    }
    return m;
}

void TStatementSender::SendOne(const QString& messageID, const mail::SmtpSettings& settings)
{
    // A batch of one without the outbox check, so a message is sent whatever its status, for
    // example again after a failure.
    start({messageID}, settings, 1, 0, false);
}

void TStatementSender::SendAll(const QStringList& messageIDs, const mail::SmtpSettings& settings,
                               int batchSize, int pauseSeconds)
{
    start(messageIDs, settings, batchSize, pauseSeconds, true);
}

void TStatementSender::start(const QStringList& ids, const mail::SmtpSettings& settings,
                             int batchSize, int pauseSeconds, bool outboxOnly)
{
    if (busy_)
        return;
    // Checked before any state changes, so an exception here leaves the sender idle.
    mail::checkSettings(settings);
    settings_ = settings;
    pending_ = ids;
    outboxOnly_ = outboxOnly;
    // A batch of none would never end the run; a pause below nothing is none.
    batchSize_ = std::max(1, batchSize);
    pause_ = std::max(0, pauseSeconds);
    batch_ = tried_ = sent_ = failed_ = 0;
    aborted_ = false;
    busy_ = true;
    if (outboxOnly_) {
        emit logLine(QStringLiteral("-------------STARTING MAIL SEND -------------"), true);
        // The short delay lets SendAll return before the first batch starts. A single message
        // starts at once, so if the session cannot be opened, finished is emitted before SendOne
        // returns.
        timer_.start(100);
    } else {
        runBatch();
    }
}

// While a message is being sent, the session is interrupted and the run ends through sent,
// nextMessage and endBatch. While the timer is waiting no callback is due, so the run is finished
// here.
void TStatementSender::Abort()
{
    if (!busy_)
        return;
    aborted_ = true;
    if (session_)
        session_->abort();
    if (timer_.isActive()) {
        timer_.stop();
        finish();
    }
}

void TStatementSender::runBatch()
{
    ++batch_;
    tried_ = 0;
    if (outboxOnly_) {
        emit logLine(kStars66, false);
        emit logLine(tr("Starting Mail Batch : %1").arg(batch_), true);
    }
    emit logLine(tr("Mail Server : %1:%2").arg(settings_.host).arg(settings_.port), false);
    try {
        // A session that cannot be opened ends the whole run; the messages still pending keep
        // their status and are not counted as failed.
        session_ = transport_.open(settings_);
    } catch (const std::exception& e) {
        emit logLine(tr("Failed : ") + errorText(e), false);
        aborted_ = true;
        finish();
        return;
    }
    nextMessage();
}

// Works through the pending messages until one is handed to the worker, then returns; sent calls
// it again for the next. Rows skipped or lacking an address do not use up the batch, but a message
// that could not be built does. With a batch size of 2 and a deleted row, a row without address
// and two good ones, both good ones go in the same batch.
void TStatementSender::nextMessage()
{
    while (!aborted_ && !pending_.isEmpty() && tried_ < batchSize_) {
        const QString id = pending_.takeFirst();
        // The row is read again just before sending because the list of IDs may be old by now,
        // above all after pauses.
        const db::Result r = data_.dbMainSession().select(
            QStringLiteral("SELECT \"ToEmail\", \"DeliveryStatusID\" FROM \"MailBox\" "
                           "WHERE \"ID\" = ?"),
            {id});
        // Sent meanwhile (or deleted) by another run: nothing to do.
        if (r.size() == 0 ||
            (outboxOnly_ &&
             r.value(0, QStringLiteral("DeliveryStatusID")).toInt() != TdmodMain2::kStatusOutbox))
            continue;
        if (r.value(0, QStringLiteral("ToEmail")).toString().trimmed().isEmpty()) {
            const QString error = tr("\"To Email\" address not specified");
            emit logLine(tr("Failed : ") + error, false);
            ++failed_;
            record(id, TdmodMain2::kStatusFailed, error);
            emit messageDone(id, false, error);
            continue;
        }
        mail::MailMessage message;
        try {
            message = BuildStatementMessage(id);
        } catch (const std::exception& e) {
            // A message that cannot be made is failed with the reason; the run goes on.
            const QString error = errorText(e);
            emit logLine(tr("Failed : ") + error, false);
            ++failed_;
            ++tried_;
            record(id, TdmodMain2::kStatusFailed, error);
            emit messageDone(id, false, error);
            continue;
        }
        // Shared by the two functions below: the worker fills it in, and the callback reads it
        // only after the worker has been joined, so no lock is needed.
        auto result = std::make_shared<std::pair<bool, QString>>(true, QString());
        auto wasAborted = std::make_shared<bool>(false);
        mail::SmtpSession* session = session_.get();
        onWorker(
            [session, message, result, wasAborted] {
                try {
                    session->send(message);
                } catch (const mail::MailError& e) {
                    *result = {false, e.message()};
                    *wasAborted = e.kind() == mail::MailError::Kind::Aborted;
                } catch (const std::exception& e) {
                    *result = {false, QString::fromLocal8Bit(e.what())};
                }
            },
            [this, id, result, wasAborted](const QString&) {
                sent(id, result->first, result->second, *wasAborted);
            });
        return;
    }
    endBatch();
}

void TStatementSender::sent(const QString& id, bool ok, const QString& error, bool aborted)
{
    // An aborted message counts as tried but neither as sent nor as failed.
    ++tried_;
    if (ok) {
        ++sent_;
        emit logLine(outboxOnly_ ? tr("Message Sent") : tr("Message Sent Successfuly."), false);
        record(id, TdmodMain2::kStatusSent, QString());
    } else if (aborted) {
        // Cut off before the server took it: the message stays where it was, to go later.
        emit logLine(tr("Aborted : ") + error, false);
    } else {
        ++failed_;
        emit logLine((outboxOnly_ ? tr("Failed : ") : tr("Failed To Send Message : ")) + error,
                     false);
        record(id, TdmodMain2::kStatusFailed, error);
    }
    emit messageDone(id, ok, ok ? QString() : error);
    // Continues the chain; after an abort its loop does not run and it goes straight to endBatch.
    nextMessage();
}

void TStatementSender::record(const QString& id, int status, const QString& remarks)
{
    // An exception leaving this method would break the chain before the next message, and finished
    // would never come.
    try {
        data_.SetStatementMessageStatus(id, status, remarks);
    } catch (const std::exception& e) {
        // The message went (or failed) all the same; it is not tried again in this run.
        emit logLine(tr("The status of the message could not be recorded : ") + errorText(e),
                     false);
    }
}

// Closes the session on the worker, since the farewell may wait for the server, then decides how
// to go on. Five sendable messages with a batch size of 2 go as 2, 2 and 1, with two pauses
// between them.
void TStatementSender::endBatch()
{
    mail::SmtpSession* session = session_.get();
    onWorker(
        [session] {
            try {
                session->close();
            } catch (const std::exception&) {
                // The messages are through; a failed goodbye changes nothing.
            }
        },
        [this](const QString&) {
            session_.reset();
            if (!outboxOnly_ || aborted_ || pending_.isEmpty()) {
                finish();
                return;
            }
            emit logLine(tr("Batch : %1 Complete").arg(batch_), true);
            emit logLine(kStars55, false);
            emit logLine(tr("Disconnected from Mail Server"), true);
            emit logLine(tr("Pausing %1secs before starting next batch").arg(pause_), true);
            // The timer counts milliseconds, so a pause of 30 becomes 30000. No session is open
            // while it runs.
            timer_.start(pause_ * 1000);
        });
}

// Ends a run on each path, whether completed, aborted or without a connection. The summary is
// logged only for SendAll.
void TStatementSender::finish()
{
    timer_.stop();
    if (outboxOnly_) {
        emit logLine(tr("Batch : %1 Complete").arg(batch_), true);
        emit logLine(kStars66, false);
        emit logLine(tr("FINISHED MAIL SEND"), false);
        emit logLine(tr("Number of messages sent : %1").arg(sent_), false);
        if (failed_ > 0)
            emit logLine(tr("Number of messages failed : %1").arg(failed_), false);
    }
    // Cleared before the signal, so a slot on finished may start a new run.
    busy_ = false;
    emit finished();
}

// Runs work on a new thread, then done on this object's thread. The work must handle its own
// exceptions, because one that escapes a std::thread ends the program; it hands over its outcome
// through shared data, and the text given to done is always empty.
void TStatementSender::onWorker(std::function<void()> work,
                                std::function<void(const QString& error)> done)
{
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (worker_.joinable())
        worker_.join();
    worker_ = std::thread([this, work = std::move(work), done = std::move(done)] {
        work();
        QMetaObject::invokeMethod(
            this,
            [this, done] {
                // Posting this call was the thread's last step, so the join is brief. It comes
                // before done because done may start the next worker.
                if (worker_.joinable())
                    worker_.join();
                done(QString());
            },
            Qt::QueuedConnection);
    });
}
