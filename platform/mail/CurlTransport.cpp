// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <atomic>
#include <cmath>
#include <mutex>

#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/mail/Transport.h"

namespace mail {

namespace {

#ifdef CURLOPT_MAIL_RCPT_ALLOWFAILS
// Sends mail over SMTP with libcurl, keeping one connection for several messages. Settings are
// checked before a session exists; the session then sets up a curl handle once and runs one
// blocking transfer per message. What the server says is learned from libcurl's debug callback,
// which feeds commands and replies into a small state machine. That state gives each recipient's
// result, the status lines and the wording of errors. Another thread may abort a transfer or ask
// for the last reply, so the socket and that reply each have a lock.
constexpr CURLoption kAllowRecipientFailures = CURLOPT_MAIL_RCPT_ALLOWFAILS;
#else
constexpr CURLoption kAllowRecipientFailures = CURLOPT_MAIL_RCPT_ALLLOWFAILS;
#endif

// libcurl's process-wide set-up, once, before the first handle.
void initCurl()
{
    // A function-local static is initialised once even when several threads open their first
    // session together.
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

// Gives the mechanism name for libcurl's AUTH= login option and for error texts. The "*" of the
// default case lets libcurl choose among the mechanisms the server offers.
const char* saslName(AuthType type)
{
    switch (type) {
    case AuthType::Plain:
        return "PLAIN";
    case AuthType::Login:
        return "LOGIN";
    case AuthType::CramMD5:
        return "CRAM-MD5";
    case AuthType::NTLM:
        return "NTLM";
    default:
        return "*";
    }
}

// The name the client gives in EHLO: this computer's, when it is a usable host name.
QByteArray heloName()
{
    static const QRegularExpression hostName(QStringLiteral(R"(^[A-Za-z0-9]([A-Za-z0-9.-]*)$)"));
    QString name = QSysInfo::machineHostName();
    // A name with an underscore, for example, does not match and becomes "localhost". The result
    // also goes into the URL path, so it must hold no character with a meaning there.
    return hostName.match(name).hasMatch() ? name.toLatin1() : QByteArray("localhost");
}

// A reply line: three digits, then '-' on all lines but the last.
bool isFinalLine(const QString& line)
{
    // A bare "250" with no text counts as final, while "250-SIZE" does not.
    return line.size() >= 3 && line.at(0).isDigit() && line.at(1).isDigit() &&
           line.at(2).isDigit() && (line.size() == 3 || line.at(3) != QLatin1Char('-'));
}

} // namespace

QStringList SendResult::refused() const
{
    QStringList result;
    for (const RecipientResult& r : recipients)
        if (!r.accepted())
            result.append(r.address);
    return result;
}

void appendStatusLine(QStringList& log, const QString& line, int limit)
{
    if (log.size() > limit)
        log.remove(0, log.size() - limit);
    log.append(line);
}

// Throws a MailError of kind Settings at the first problem found. The checks after the port
// concern authentication and are skipped for a server used without it.
void checkSettings(const SmtpSettings& settings)
{
    auto refuse = [](const QString& text) { throw MailError(MailError::Kind::Settings, text); };
    QString host = settings.host.trimmed();
    if (host.isEmpty())
        refuse(QStringLiteral("Mail Server Host not defined. "));
    // The host becomes part of a URL: nothing in it may name a user, a path or another port.
    static const QRegularExpression plainHost(QStringLiteral(R"(^[A-Za-z0-9._:\[\]-]+$)"));
    if (!plainHost.match(host).hasMatch())
        refuse(QStringLiteral("\"%1\" is not a valid mail server address").arg(host));
    if (settings.port < 1 || settings.port > 65535)
        refuse(QStringLiteral("Mail Server Port not defined."));
    if (!settings.authenticates())
        return;
    if (settings.tlsMode() == TlsMode::None)
        refuse(QStringLiteral(
            "The mail server is set to authenticate without TLS, which would send the user name "
            "and password in clear text. Set its TLS to \"Implicit\", \"Explicit\" or "
            "\"Required\", or its Auth Type to \"None\"."));
    if (settings.auth() == AuthType::CramSHA1)
        refuse(QStringLiteral("CramSHA1 authentication is not available. Choose another Auth "
                              "Type, such as \"AutoSelect\"."));
    if (settings.userName.trimmed().isEmpty())
        refuse(QStringLiteral("The mail server needs a user name for authentication"));
}

// One handle and the connection it caches, used by one sending thread at a time. Other threads may
// call abort() and lastReply(); the remaining state has no lock and belongs to the sending thread,
// on which libcurl runs the callbacks. An abort is final: aborted_ is not reset, so later sends on
// the same session throw.
class CurlSession : public SmtpSession {
public:
    CurlSession(const SmtpSettings& settings, const SessionOptions& options)
        : settings_(settings)
        , options_(options)
    {
        initCurl();
        curl_ = curl_easy_init();
        if (!curl_)
            throw MailError(MailError::Kind::Connection,
                            QStringLiteral("The mail library could not start"));
        configure();
    }

    ~CurlSession() override
    {
        // The QUIT of the clean-up is not reported: whoever the status function reports to
        // may be gone by now.
        if (curl_) {
            curl_easy_setopt(curl_, CURLOPT_VERBOSE, 0L);
            curl_easy_setopt(curl_, CURLOPT_DEBUGFUNCTION, nullptr);
        }
        // Closing the cached connection still calls closeSocket() on this object, so the clean-up
        // has to run while the members exist. The recipient list goes after the handle, which
        // refers to it without a copy.
        curl_easy_cleanup(curl_);
        curl_slist_free_all(recipientList_);
    }

    SendResult send(const MailMessage& message) override;

    void close() override
    {
        // Cleaning up the handle says QUIT on the cached connection; a new handle is ready for
        // a later send.
        curl_easy_cleanup(curl_);
        // A fresh handle has none of the options, hence the second configure(). If none can be
        // made, curl_ stays null and the next send() reports it.
        curl_ = curl_easy_init();
        connection_ = {};
        if (curl_)
            configure();
    }

    void abort() override
    {
        // The flag is set before the socket is shut down, so that the woken transfer already finds
        // it and the failure is explained as an abort. With no socket open, the flag alone stops
        // the work at the next callback.
        aborted_ = true;
        // Shutting the socket down wakes the transfer from any wait at once; the socket itself
        // is closed only by the sending thread, under the same lock.
        std::lock_guard lock(socketMutex_);
        if (socket_ != CURL_SOCKET_BAD)
            ::shutdown(socket_, SHUT_RDWR);
    }

    QString lastReply() const override
    {
        std::lock_guard lock(replyMutex_);
        return lastReply_;
    }

private:
    // What is known of the current connection.
    struct Connection {
        bool startTlsOffered = false;
        QStringList authMechanisms;
        bool authStarted = false;
        bool authenticated = false;
    };
    // The last step seen in the dialogue. explain() chooses its text by it when the curl code
    // alone does not tell what was refused.
    enum class Phase { Connect, Greeting, Mail, Recipient, Data, EndOfData, Done };

    void configure();
    void say(const QString& line) const
    {
        if (options_.status)
            options_.status(line);
    }
    void onReply(const QString& reply, int code);
    void onCommand(const QString& command);
    void onLine(QString line);
    std::pair<MailError::Kind, QString> explain(CURLcode code, const char* detail) const;
    [[noreturn]] void fail(CURLcode code, const char* detail);
    QString withReply(const QString& text) const;

    static int debug(CURL*, curl_infotype type, char* data, size_t size, void* self);
    static size_t read(char* buffer, size_t size, size_t count, void* self);
    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t total, curl_off_t now);
    static curl_socket_t openSocket(void* self, curlsocktype, curl_sockaddr* address);
    static int closeSocket(void* self, curl_socket_t socket);

    SmtpSettings settings_;
    SessionOptions options_;
    CURL* curl_ = nullptr;
    // libcurl keeps the pointer and does not copy the list, so it must outlive the transfer.
    curl_slist* recipientList_ = nullptr;
    QByteArray mailFrom_;
    std::atomic<bool> aborted_ = false;
    std::mutex socketMutex_;
    curl_socket_t socket_ = CURL_SOCKET_BAD;
    mutable std::mutex replyMutex_;
    QString lastReply_;

    Connection connection_;
    QByteArray inbound_;     // reply text not yet ended by a line break
    QStringList replyLines_; // lines of a reply not yet complete
    // In upper case. Lines sent within an AUTH exchange do not replace it.
    QString lastCommand_;
    // True from the AUTH command until the first reply other than 334; what is sent meanwhile is
    // shown as asterisks.
    bool hidingAuth_ = false;
    bool refusedUnauthenticated_ = false;
    Phase phase_ = Phase::Connect;
    QList<RecipientResult> recipients_;
    // Counts the RCPT TO commands sent for this message, so the recipient now awaiting its reply
    // is at this number minus one; zero means none was sent yet.
    qsizetype pendingRecipient_ = 0;
    QString finalReply_;
    QByteArray data_;
    qsizetype offset_ = 0;
    // Starts at -1 so that a first progress value of 0 is still reported.
    curl_off_t reported_ = -1;
};

// Sets the options that stay the same for the life of a handle; send() adds those of each message.
// It must run again for each new handle.
void CurlSession::configure()
{
    const bool implicit = settings_.tlsMode() == TlsMode::Implicit;
    QString host = settings_.host.trimmed();
    // An IPv6 address needs brackets in a URL to keep its colons apart from the port: "::1" with
    // port 587 becomes "[::1]:587".
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    // libcurl takes the path of an SMTP URL as the name to give in EHLO, so the path here is no
    // mailbox or folder.
    QByteArray url = (implicit ? "smtps://" : "smtp://") + host.toLatin1() + ':' +
                     QByteArray::number(settings_.port) + '/' + heloName();
    curl_easy_setopt(curl_, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals for its time limits, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);

    long useSsl = CURLUSESSL_NONE;
    switch (settings_.tlsMode()) {
    case TlsMode::Implicit:
    case TlsMode::StartTlsRequired:
        useSsl = CURLUSESSL_ALL;
        break;
    case TlsMode::StartTlsIfOffered:
        // Credentials never travel in clear text: with authentication the optional STARTTLS
        // becomes a required one.
        useSsl = settings_.authenticates() ? CURLUSESSL_ALL : CURLUSESSL_TRY;
        break;
    case TlsMode::None:
        break;
    }
    curl_easy_setopt(curl_, CURLOPT_USE_SSL, useSsl);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    // Sets the lowest version accepted; newer ones are still negotiated.
    curl_easy_setopt(curl_, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!settings_.caFile.isEmpty()) {
        // The temporary byte array dies at the end of the statement. This works because libcurl
        // copies string options, as it does for the URL, the user name and the password.
        curl_easy_setopt(curl_, CURLOPT_CAINFO, settings_.caFile.toLocal8Bit().constData());
        // Drops libcurl's default certificate directory, so that the configured file decides which
        // authorities count.
        curl_easy_setopt(curl_, CURLOPT_CAPATH, nullptr);
    }

    if (settings_.authenticates()) {
        curl_easy_setopt(curl_, CURLOPT_USERNAME, settings_.userName.toUtf8().constData());
        curl_easy_setopt(curl_, CURLOPT_PASSWORD, settings_.password.toUtf8().constData());
        QByteArray login = QByteArray("AUTH=") + saslName(settings_.auth());
        curl_easy_setopt(curl_, CURLOPT_LOGIN_OPTIONS, login.constData());
    }

    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(settings_.connectTimeoutMs));
    // libcurl takes this limit in whole seconds, so it is rounded up: 1500 ms gives 2 and 200 ms
    // gives 1. The minimum of 1 matters because 0 would select libcurl's own default here and
    // switch off the low-speed check below.
    long responseSeconds =
        std::max(1L, std::lround(std::ceil(settings_.responseTimeoutMs / 1000.0)));
    curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, responseSeconds);
    // A server that stops reading the data is caught by the same limit.
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, responseSeconds);

    // More than logging: libcurl calls the debug function only in verbose mode, and replies,
    // recipient results, phases and the check for missing authentication all come from it.
    curl_easy_setopt(curl_, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl_, CURLOPT_DEBUGFUNCTION, &CurlSession::debug);
    curl_easy_setopt(curl_, CURLOPT_DEBUGDATA, this);
    // Makes the SMTP transfer a sending one, with the message text drawn from read().
    curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl_, CURLOPT_READFUNCTION, &CurlSession::read);
    curl_easy_setopt(curl_, CURLOPT_READDATA, this);
    // The progress function is not called unless this is off. It also notices an abort while no
    // data is moving.
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &CurlSession::progress);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl_, CURLOPT_OPENSOCKETFUNCTION, &CurlSession::openSocket);
    curl_easy_setopt(curl_, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(curl_, CURLOPT_CLOSESOCKETFUNCTION, &CurlSession::closeSocket);
    curl_easy_setopt(curl_, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(curl_, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
}

SendResult CurlSession::send(const MailMessage& message)
{
    // The message is complete, its attachments read and its recipients checked, before any
    // connection is made.
    data_ = message.writeMime();
    offset_ = 0;
    {
        // A reply to an earlier message would explain nothing about this one.
        std::lock_guard lock(replyMutex_);
        lastReply_.clear();
    }
    // Checked after the message is built, so an abort during a long build still prevents the
    // connection.
    if (aborted_)
        throw MailError(MailError::Kind::Aborted, QStringLiteral("The transfer was aborted"));
    if (!curl_)
        throw MailError(MailError::Kind::Connection,
                        QStringLiteral("The mail library could not start"));

    mailFrom_ = '<' + message.envelopeFrom().toUtf8() + '>';
    curl_easy_setopt(curl_, CURLOPT_MAIL_FROM, mailFrom_.constData());
    // The handle still points to the old list until the new one is set below; no transfer may run
    // in between.
    curl_slist_free_all(recipientList_);
    recipientList_ = nullptr;
    recipients_.clear();
    // Both lists are filled in the same order, which lets onReply() match a reply to its recipient
    // by counting commands. Code 0 marks a recipient without a reply.
    for (const QString& r : message.envelopeRecipients()) {
        recipientList_ = curl_slist_append(recipientList_, ('<' + r.toUtf8() + '>').constData());
        recipients_.append({r, 0, {}});
    }
    curl_easy_setopt(curl_, CURLOPT_MAIL_RCPT, recipientList_);
    curl_easy_setopt(curl_, kAllowRecipientFailures, options_.allowRecipientFailures ? 1L : 0L);
    // Tells libcurl the full length in advance; progress() needs it for a total above zero.
    curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data_.size()));

    pendingRecipient_ = 0;
    finalReply_.clear();
    refusedUnauthenticated_ = false;
    reported_ = -1;
    // On a reused connection there is no greeting, and the phase goes from here straight to Mail.
    phase_ = Phase::Connect;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorText);
    CURLcode code = curl_easy_perform(curl_);
    // The buffer is on this stack frame, so the handle must let go of it before the function is
    // left by return or by exception.
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, nullptr);
    // An abort that arrives as the transfer ends is reported as one even if curl returned success.
    if (code != CURLE_OK || aborted_)
        fail(code, errorText);

    SendResult result;
    result.recipients = recipients_;
    // Prefers the server's answer to the message text itself, which often holds its queue number;
    // the last reply stands in if none was recorded.
    result.lastReply = finalReply_.isEmpty() ? lastReply() : finalReply_;
    return result;
}

QString CurlSession::withReply(const QString& text) const
{
    QString reply = lastReply();
    if (reply.isEmpty())
        return text + QStringLiteral(" (no reply from the server)");
    return text + QStringLiteral(" (last server reply: %1)").arg(reply);
}

// Goes from the most certain cause to the least: the session's own flags, then the curl code, then
// the phase reached. The flags come first because shutting down the socket makes curl report some
// unrelated send or receive error.
std::pair<MailError::Kind, QString> CurlSession::explain(CURLcode code, const char* detail) const
{
    using Kind = MailError::Kind;
    const QString server =
        QStringLiteral("%1:%2").arg(settings_.host.trimmed()).arg(settings_.port);
    // The error buffer can be empty even on failure; the general text for the code then takes its
    // place.
    QString why = QString::fromUtf8(detail).trimmed();
    if (why.isEmpty())
        why = QString::fromUtf8(curl_easy_strerror(code));
    if (aborted_)
        return std::pair(Kind::Aborted, QStringLiteral("The transfer was aborted"));
    if (refusedUnauthenticated_)
        return std::pair(
            Kind::Auth,
            QStringLiteral("The server %1 offers no authentication, so the message was not sent "
                           "(authentication is required by the mail server settings)")
                .arg(server));
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return std::pair(Kind::Connection,
                         QStringLiteral("Cannot connect to %1: %2").arg(server, why));
    case CURLE_OPERATION_TIMEDOUT:
        return std::pair(
            Kind::Connection,
            QStringLiteral("The server %1 did not answer in time: %2").arg(server, why));
    case CURLE_USE_SSL_FAILED:
        // In this mode the failure means that the user authenticates: configure() then demands
        // TLS, whereas without authentication libcurl would have gone on in clear text.
        if (settings_.tlsMode() == TlsMode::StartTlsIfOffered)
            return std::pair(Kind::Tls,
                             QStringLiteral("The server %1 does not offer STARTTLS, without which "
                                            "the user name and password are not sent")
                                 .arg(server));
        return std::pair(Kind::Tls, QStringLiteral("The server %1 does not offer STARTTLS, which "
                                                   "the mail server settings require")
                                        .arg(server));
    case CURLE_PEER_FAILED_VERIFICATION:
#if CURLE_SSL_CACERT != CURLE_PEER_FAILED_VERIFICATION
    case CURLE_SSL_CACERT:
#endif
    case CURLE_SSL_CACERT_BADFILE:
        return std::pair(
            Kind::Tls,
            QStringLiteral("The certificate of %1 could not be verified: %2").arg(server, why));
    case CURLE_SSL_CONNECT_ERROR:
        return std::pair(Kind::Tls, QStringLiteral("TLS with %1 failed: %2").arg(server, why));
    case CURLE_LOGIN_DENIED:
        // The same curl code covers two cases. If no AUTH command went out, no offered mechanism
        // suited; otherwise the server turned the credentials down.
        if (!connection_.authStarted)
            return std::pair(Kind::Auth,
                             QStringLiteral("The server %1 does not offer %2 authentication "
                                            "(it offers: %3)")
                                 .arg(server, QString::fromLatin1(saslName(settings_.auth())),
                                      connection_.authMechanisms.isEmpty()
                                          ? QStringLiteral("none")
                                          : connection_.authMechanisms.join(QLatin1Char(' '))));
        return std::pair(
            Kind::Auth,
            QStringLiteral("The server %1 refused the user name or password").arg(server));
    default:
        break;
    }
    switch (phase_) {
    case Phase::Connect:
        return std::pair(Kind::Connection,
                         QStringLiteral("Cannot connect to %1: %2").arg(server, why));
    case Phase::Greeting:
        return std::pair(
            Kind::Connection,
            QStringLiteral("The server %1 refused the connection: %2").arg(server, why));
    case Phase::Mail:
        return std::pair(
            Kind::Refused,
            QStringLiteral("The server refused the sender %1").arg(QString::fromUtf8(mailFrom_)));
    case Phase::Recipient:
        // pendingRecipient_ counts from one, hence the bounds and the minus one. The recipient is
        // named only if its own reply was an error; otherwise the general text below is used.
        if (pendingRecipient_ > 0 && pendingRecipient_ <= recipients_.size()) {
            const RecipientResult& r = recipients_.at(pendingRecipient_ - 1);
            if (r.code >= 400)
                return std::pair(
                    Kind::Refused,
                    QStringLiteral("The server refused the recipient %1").arg(r.address));
        }
        return std::pair(Kind::Refused, QStringLiteral("The server refused the recipients"));
    case Phase::Data:
    case Phase::EndOfData:
    case Phase::Done:
        return std::pair(Kind::Refused,
                         QStringLiteral("The server refused the message: %1").arg(why));
    }
    return std::pair(Kind::Connection, why);
}

void CurlSession::fail(CURLcode code, const char* detail)
{
    auto [kind, text] = explain(code, detail);
    // The reply is given twice: within the text for people to read, and alone for callers that
    // want it apart.
    throw MailError(kind, withReply(text), lastReply());
}

// Gathers the lines of a reply until the final one, then joins them. "250-host", "250-STARTTLS"
// and "250 AUTH PLAIN LOGIN" become code 250 and the reply "250 host STARTTLS AUTH PLAIN LOGIN".
void CurlSession::onLine(QString line)
{
    replyLines_.append(line);
    if (!isFinalLine(line))
        return;
    int code = line.left(3).toInt();
    QStringList texts;
    for (const QString& l : std::as_const(replyLines_))
        texts.append(l.mid(4).trimmed());
    QString reply = QString::number(code);
    QString joined = texts.join(QLatin1Char(' ')).trimmed();
    if (!joined.isEmpty())
        reply += QLatin1Char(' ') + joined;
    if (lastCommand_.startsWith(QStringLiteral("EHLO"))) {
        // EHLO is sent again after STARTTLS, and the new answer replaces the old one, since a
        // server may offer other mechanisms once TLS is on.
        connection_.startTlsOffered = false;
        connection_.authMechanisms.clear();
        for (const QString& text : std::as_const(texts)) {
            QString upper = text.toUpper();
            if (upper == QStringLiteral("STARTTLS"))
                connection_.startTlsOffered = true;
            else if (upper.startsWith(QStringLiteral("AUTH ")) ||
                     upper.startsWith(QStringLiteral("AUTH=")))
                connection_.authMechanisms =
                    upper.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
    }
    replyLines_.clear();
    onReply(reply, code);
}

void CurlSession::onReply(const QString& reply, int code)
{
    // The answer to QUIT after a failure would hide the reply that explains it.
    if (lastCommand_ != QStringLiteral("QUIT")) {
        std::lock_guard lock(replyMutex_);
        lastReply_ = reply;
    }
    if (hidingAuth_) {
        // 334 is a challenge within the exchange, so the hiding goes on. Another code ends it, and
        // 235 means that the login succeeded.
        if (code == 334) {
            say(QStringLiteral("334 ****"));
            return;
        }
        hidingAuth_ = false;
        if (code == 235)
            connection_.authenticated = true;
    }
    say(reply);
    if (phase_ == Phase::Connect)
        phase_ = Phase::Greeting;
    if (phase_ == Phase::Recipient && pendingRecipient_ > 0 &&
        pendingRecipient_ <= recipients_.size()) {
        RecipientResult& r = recipients_[pendingRecipient_ - 1];
        // The first reply stands. After a refusal the phase is still Recipient when QUIT is
        // answered, and that 221 must not replace, say, a 550.
        if (r.code == 0) {
            r.code = code;
            r.reply = reply;
        }
    }
    // read() sets this phase once it has handed over the last byte, so the reply arriving now
    // judges the whole message.
    if (phase_ == Phase::EndOfData && code >= 200) {
        finalReply_ = reply;
        phase_ = Phase::Done;
    }
}

void CurlSession::onCommand(const QString& command)
{
    QString upper = command.toUpper();
    // Lines sent while the exchange lasts are answers to challenges and may hold the user name or
    // password.
    if (hidingAuth_) {
        say(QStringLiteral("****"));
        return;
    }
    lastCommand_ = upper;
    if (upper.startsWith(QStringLiteral("AUTH"))) {
        // Only the mechanism is shown; an initial response holds the credentials.
        connection_.authStarted = true;
        hidingAuth_ = true;
        // "AUTH PLAIN" followed by an initial response is shown as "AUTH PLAIN ****".
        say(QStringLiteral("AUTH %1 ****").arg(upper.section(QLatin1Char(' '), 1, 1)));
        return;
    }
    say(command);
    if (upper.startsWith(QStringLiteral("MAIL FROM"))) {
        phase_ = Phase::Mail;
        if (settings_.authenticates() && !connection_.authenticated) {
            // The library goes on unauthenticated when the server lists no AUTH at all; the
            // settings ask for authentication, so the connection is cut before any recipient.
            refusedUnauthenticated_ = true;
            // The lock keeps the descriptor from being closed, and its number reused, between the
            // test and the shutdown. read() checks the flag as well.
            std::lock_guard lock(socketMutex_);
            if (socket_ != CURL_SOCKET_BAD)
                ::shutdown(socket_, SHUT_RDWR);
        }
    } else if (upper.startsWith(QStringLiteral("RCPT TO"))) {
        phase_ = Phase::Recipient;
        ++pendingRecipient_;
    } else if (upper == QStringLiteral("DATA")) {
        phase_ = Phase::Data;
    }
}

// Sorts what libcurl reports: its own messages go to the status function, replies to onLine() and
// commands to onCommand(). The message data falls under the default case and is not logged. The
// data has no closing zero, so its size is always passed along.
int CurlSession::debug(CURL*, curl_infotype type, char* data, size_t size, void* self)
{
    auto* s = static_cast<CurlSession*>(self);
    switch (type) {
    case CURLINFO_TEXT: {
        QString text = QString::fromUtf8(data, static_cast<qsizetype>(size)).trimmed();
        if (!text.isEmpty())
            s->say(text);
        break;
    }
    case CURLINFO_HEADER_IN: {
        s->inbound_.append(data, static_cast<qsizetype>(size));
        qsizetype end;
        // A piece may end in the middle of a line: "25" stays in inbound_ until "0 OK" and the
        // line break arrive.
        while ((end = s->inbound_.indexOf('\n')) >= 0) {
            QByteArray line = s->inbound_.left(end);
            s->inbound_.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            s->onLine(QString::fromUtf8(line));
        }
        break;
    }
    case CURLINFO_HEADER_OUT: {
        const QList<QByteArray> lines = QByteArray(data, static_cast<qsizetype>(size)).split('\n');
        for (QByteArray line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
            // Splitting at the line break leaves an empty piece after the last command, which is
            // no command.
            if (!line.isEmpty())
                s->onCommand(QString::fromUtf8(line));
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

// Hands out the message piece by piece. With 1000 bytes and a buffer of 600 it returns 600, then
// 400, then 0, which libcurl takes as the end.
size_t CurlSession::read(char* buffer, size_t size, size_t count, void* self)
{
    auto* s = static_cast<CurlSession*>(self);
    if (s->aborted_ || s->refusedUnauthenticated_)
        return CURL_READFUNC_ABORT;
    qsizetype n =
        std::min<qsizetype>(static_cast<qsizetype>(size * count), s->data_.size() - s->offset_);
    memcpy(buffer, s->data_.constData() + s->offset_, static_cast<size_t>(n));
    s->offset_ += n;
    if (s->offset_ == s->data_.size())
        s->phase_ = Phase::EndOfData;
    return static_cast<size_t>(n);
}

int CurlSession::progress(void* self, curl_off_t, curl_off_t, curl_off_t total, curl_off_t now)
{
    auto* s = static_cast<CurlSession*>(self);
    // A result other than 0 makes libcurl end the transfer.
    if (s->aborted_)
        return 1;
    // libcurl calls this repeatedly even when nothing has moved, so an unchanged value is not
    // passed on.
    if (s->options_.progress && now != s->reported_ && total > 0) {
        s->reported_ = now;
        s->options_.progress(now, total);
    }
    return 0;
}

curl_socket_t CurlSession::openSocket(void* self, curlsocktype, curl_sockaddr* address)
{
    auto* s = static_cast<CurlSession*>(self);
    // Stops an aborted session from connecting. An abort that comes just after this test is
    // noticed by progress().
    if (s->aborted_)
        return CURL_SOCKET_BAD;
    curl_socket_t fd =
        ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd == CURL_SOCKET_BAD)
        return fd;
    std::lock_guard lock(s->socketMutex_);
    s->socket_ = fd;
    // A new connection: nothing is known of it yet.
    s->connection_ = {};
    s->hidingAuth_ = false;
    s->inbound_.clear();
    s->replyLines_.clear();
    return fd;
}

int CurlSession::closeSocket(void* self, curl_socket_t socket)
{
    auto* s = static_cast<CurlSession*>(self);
    std::lock_guard lock(s->socketMutex_);
    // libcurl may try several addresses; closing an earlier socket must not erase the record of a
    // newer one.
    if (s->socket_ == socket)
        s->socket_ = CURL_SOCKET_BAD;
    // Still under the lock: once closed, the number may go to another file, which abort() would
    // then shut down.
    return ::close(socket);
}

std::unique_ptr<SmtpSession> CurlTransport::open(const SmtpSettings& settings,
                                                 const SessionOptions& options)
{
    // Bad settings throw here, before a handle exists. Opening makes no contact with the server;
    // the first send() does.
    checkSettings(settings);
    return std::make_unique<CurlSession>(settings, options);
}

} // namespace mail
