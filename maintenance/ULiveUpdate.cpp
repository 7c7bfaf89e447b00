// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "maintenance/ULiveUpdate.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QVersionNumber>

#include <sodium.h>

#include "ZolvoBuildDate.h" // ZOLVO_BUILD_DATE, yyyy-MM-dd, written by the build
#include "platform/net/HttpsFetch.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/shell/Desktop.h"
#include "platform/ui/Prompt.h"

namespace {

// The maker's release key (public half). Its secret half never leaves the maker's release
// tool; an installation may name another key in its settings.
constexpr const char* kMakerKey = "TPabglbvJv6nk8E3oRhctJlRx2b7wdrWg11/I/LSb4I=";

const QString kSection = QStringLiteral("Options");
const QString kName = QStringLiteral("LiveUpdate");

} // namespace

QString ThisVersion()
{
    return QStringLiteral("13.0");
}

QDate ThisBuildDate()
{
    return QDate::fromString(QStringLiteral(ZOLVO_BUILD_DATE), Qt::ISODate);
}

QByteArray BuiltInUpdateKey()
{
    return QByteArray::fromBase64(kMakerKey);
}

// Makes the counterpart of what ReadUpdateInfo accepts: the signature covers the raw payload
// bytes, before base64, and both go into one JSON object as text. An empty result means that the
// key has the wrong length or that libsodium could not start.
QByteArray SignUpdateInfo(const QByteArray& payload, const QByteArray& secretKey)
{
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    // The size is checked before signing because libsodium takes a bare pointer and would read
    // past the end of a shorter key.
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES || sodium_init() < 0)
        return {};
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(payload.constData()),
                         static_cast<unsigned long long>(payload.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    QJsonObject file;
    file.insert(QStringLiteral("payload"), QString::fromLatin1(payload.toBase64()));
    file.insert(QStringLiteral("signature"), QString::fromLatin1(signature.toBase64()));
    return QJsonDocument(file).toJson();
}

// Works from the outside in: the outer JSON, the base64 payload, the signature, then the payload's
// own JSON and fields. `info` is written only when all of it holds, so the caller's value survives
// a refusal. Newer here means just "valid"; finish() turns it into Current where IsNewerRelease
// says no.
TUpdateCheck ReadUpdateInfo(const QByteArray& file, const QByteArray& publicKey, TUpdateInfo& info)
{
    const QJsonDocument outer = QJsonDocument::fromJson(file);
    if (!outer.isObject())
        return TUpdateCheck::Invalid;
    const QJsonObject o = outer.object();
    const auto base64 = [](const QJsonValue& v, QByteArray& out) {
        if (!v.isString())
            return false;
        // Without this option Qt skips characters that are not base64, and a damaged text would
        // decode to other bytes instead of failing.
        const auto r = QByteArray::fromBase64Encoding(v.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        out = *r;
        return bool(r);
    };
    QByteArray payload;
    QByteArray signature;
    if (!base64(o.value(QStringLiteral("payload")), payload) || payload.isEmpty())
        return TUpdateCheck::Invalid;
    // Nothing of an unsigned or badly signed file is read.
    if (!base64(o.value(QStringLiteral("signature")), signature) ||
        signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES ||
        sodium_init() < 0 ||
        crypto_sign_verify_detached(
            reinterpret_cast<const unsigned char*>(signature.constData()),
            reinterpret_cast<const unsigned char*>(payload.constData()),
            static_cast<unsigned long long>(payload.size()),
            reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0)
        return TUpdateCheck::BadSignature;
    const QJsonDocument inner = QJsonDocument::fromJson(payload);
    if (!inner.isObject())
        return TUpdateCheck::Invalid;
    const QJsonObject p = inner.object();
    // Absent or mistyped fields come out as empty strings, which the checks below refuse for all
    // but the message; that one may be empty.
    TUpdateInfo read;
    read.Version = p.value(QStringLiteral("version")).toString();
    read.BuildDate =
        QDate::fromString(p.value(QStringLiteral("buildDate")).toString(), Qt::ISODate);
    read.Message = p.value(QStringLiteral("message")).toString();
    read.DownloadPage = QUrl(p.value(QStringLiteral("downloadPage")).toString(), QUrl::StrictMode);
    read.Sha256 = p.value(QStringLiteral("sha256")).toString().toLower();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    // QVersionNumber reads the leading numbers, so "13.1" passes while "beta" gives a null
    // version. The scheme and host tests matter because finish() later hands this address to
    // OpenPage.
    if (QVersionNumber::fromString(read.Version).isNull() || !read.BuildDate.isValid() ||
        !read.DownloadPage.isValid() || read.DownloadPage.scheme() != QLatin1String("https") ||
        read.DownloadPage.host().isEmpty() || !hex.match(read.Sha256).hasMatch())
        return TUpdateCheck::Invalid;
    info = read;
    return TUpdateCheck::Newer; // the caller compares it with this build
}

// The version decides first and the build date only breaks a tie: against 13.0, a 13.1 wins
// whatever its date, another 13.0 only when built at least a day later. Segments compare as
// numbers, so 13.10 is above 13.9.
bool IsNewerRelease(const TUpdateInfo& info, const QString& version, const QDate& buildDate)
{
    const int c = QVersionNumber::compare(QVersionNumber::fromString(info.Version),
                                          QVersionNumber::fromString(version));
    return c > 0 || (c == 0 && info.BuildDate > buildDate);
}

TLiveUpdate::TLiveUpdate(settings::RegistrySettings& regSettings, ui::Prompt& prompt,
                         QObject* parent)
    : QObject(parent)
    , regSettings_(regSettings)
    , prompt_(prompt)
{
    OpenPage = [](const QUrl& url) { return shell::OpenUrl(url); };
}

TLiveUpdate::~TLiveUpdate()
{
    // The transfer is bounded by its time-out; its result has nobody to go to.
    if (worker_) {
        // A QThread must not be deleted while it runs, so closing may block until the request
        // ends. A finish() call that the worker has queued by then is dropped with this object,
        // since Qt removes the pending events of a destroyed QObject.
        worker_->wait();
        delete worker_;
    }
}

bool TLiveUpdate::StartupCheckEnabled(const settings::RegistrySettings& regSettings)
{
    return regSettings.readBool(kSection, kName, false);
}

void TLiveUpdate::SetStartupCheckEnabled(settings::RegistrySettings& regSettings, bool enabled)
{
    regSettings.writeBool(kSection, kName, enabled);
}

void TLiveUpdate::CheckAtStartup()
{
    // Returns without a prompt and without emitting checked(), so a caller must not count on the
    // signal after this call.
    if (TerminalServerMode || !StartupCheckEnabled(regSettings_) || InfoAddress.isEmpty())
        return;
    start(false);
}

void TLiveUpdate::CheckNow()
{
    if (TerminalServerMode)
        return;
    if (InfoAddress.isEmpty()) {
        prompt_.information(tr("No update server is set up for this installation."));
        return;
    }
    start(true);
}

// Runs the blocking download and the signature check on a worker thread and brings the result back
// to finish() through a queued call. `interactive` travels along, as it decides there whether
// outcomes other than a newer release are shown.
void TLiveUpdate::start(bool interactive)
{
    if (worker_)
        return; // one check at a time
    // Copied before the thread starts, so the worker does not read members that the user-interface
    // thread may change meanwhile.
    const QUrl address = InfoAddress;
    const QByteArray key = PublicKey;
    const net::FetchOptions options{CaFile};
    QPointer<TLiveUpdate> self(this);
    worker_ = QThread::create([self, address, key, options, interactive] {
        const net::FetchResult fetched = net::httpsGet(address, options);
        TUpdateInfo info;
        TUpdateCheck result = TUpdateCheck::Invalid;
        using S = net::FetchResult::Status;
        switch (fetched.status) {
        case S::Ok:
            result = ReadUpdateInfo(fetched.body, key, info);
            break;
        case S::NotFound:
            result = TUpdateCheck::Missing;
            break;
        case S::Lost:
        case S::ServerError:
            result = TUpdateCheck::Lost;
            break;
        case S::Unreachable:
        case S::Refused:
            result = TUpdateCheck::Unreachable;
            break;
        }
        // The queued call moves finish() to this object's thread; the prompts and the deletion of
        // worker_ must not happen on the worker itself.
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self, interactive, result, info] {
                    if (self)
                        self->finish(interactive, result, info);
                },
                Qt::QueuedConnection);
    });
    worker_->start();
}

void TLiveUpdate::finish(bool interactive, TUpdateCheck result, const TUpdateInfo& info)
{
    // The queued call can arrive while the thread function is still returning, so the thread is
    // joined before the delete. worker_ is cleared ahead of the prompts, so Checking() is already
    // false while they show and in slots of checked().
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    if (result == TUpdateCheck::Newer && !IsNewerRelease(info, Version, BuildDate))
        result = TUpdateCheck::Current;
    // The start-up check keeps quiet unless there is something to install.
    if (result == TUpdateCheck::Newer) {
        // The page is opened only when AskUpgrade is set and answers true; the warning shows only
        // if opening then fails. Without AskUpgrade the result still goes out through checked().
        if (AskUpgrade && AskUpgrade(info) && !OpenPage(info.DownloadPage))
            prompt_.warning(tr("The page %1 cannot be opened. Check that a web browser is set up.")
                                .arg(info.DownloadPage.toString()));
    } else if (interactive) {
        switch (result) {
        case TUpdateCheck::Current:
            prompt_.information(tr("No newer version found. You have the latest version of "
                                   "Zolvo 13."));
            break;
        case TUpdateCheck::Unreachable:
            prompt_.error(tr("The update server cannot be reached. Check your internet "
                             "connection and try again later."));
            break;
        case TUpdateCheck::Lost:
            prompt_.error(tr("The connection to the update server was lost. Try again later."));
            break;
        case TUpdateCheck::Missing:
            prompt_.error(tr("The update information is missing on the server. Try again "
                             "later."));
            break;
        case TUpdateCheck::Invalid:
            prompt_.error(tr("The update information on the server cannot be read. Try again "
                             "later."));
            break;
        case TUpdateCheck::BadSignature:
            prompt_.error(tr("The update information on the server is not signed by Quorvane "
                             "and was refused."));
            break;
        case TUpdateCheck::Newer:
            break;
        }
    }
    emit checked(result);
}
