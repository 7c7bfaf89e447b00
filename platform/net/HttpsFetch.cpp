// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/net/HttpsFetch.h"

#include <mutex>

#include <curl/curl.h>

namespace net {

namespace {

// Fetches one small file over HTTPS and sorts the outcome into a status the caller can act on. An
// address that is not a valid https one with a host is refused before libcurl is used. Otherwise
// the transfer runs to its end in the calling thread, and each chunk goes to a callback that
// gathers the body up to the size limit. The body reaches the result just for HTTP 200.
struct Sink {
    QByteArray body;
    qint64 max = 0;
    bool tooLarge = false;
};

size_t write(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // The limit is tested before appending, so the buffer stays within it: with max 100 and 90
    // bytes held, a chunk of 10 is taken and one of 11 ends the transfer with CURLE_WRITE_ERROR,
    // which httpsGet() reports as Lost.
    if (sink->body.size() + qint64(n) > sink->max) {
        sink->tooLarge = true;
        return 0; // stops the transfer
    }
    sink->body.append(data, qsizetype(n));
    return n;
}

} // namespace

FetchResult httpsGet(const QUrl& url, const FetchOptions& options)
{
    FetchResult result;
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        result.status = FetchResult::Status::Refused;
        return result;
    }
    // The global set-up has to be finished before a handle is made, also when several threads
    // fetch at the same time.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.detail = QStringLiteral("cannot start a transfer");
        return result;
    }
    Sink sink;
    sink.max = options.maxBytes;
    const QByteArray address = url.toEncoded();
    const QByteArray ca = options.caFile.toLocal8Bit();
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    // Only https, also after a redirect; the peer and its name are always checked.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(options.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(options.timeoutMs));
    // Without this, a time-out during the name lookup may raise a signal, which does not suit
    // worker threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    result.httpStatus = int(status);
    result.detail = QString::fromUtf8(error[0] ? error : curl_easy_strerror(rc));
    if (rc == CURLE_OK) {
        // libcurl ends with CURLE_OK for error pages too, so the HTTP status has to be looked at.
        if (status == 200) {
            result.status = FetchResult::Status::Ok;
            result.body = std::move(sink.body);
        } else if (status == 404 || status == 410) {
            result.status = FetchResult::Status::NotFound;
        } else {
            result.status = FetchResult::Status::ServerError;
        }
        return result;
    }
    switch (rc) {
    case CURLE_WRITE_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        result.status = FetchResult::Status::Lost;
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        result.status = FetchResult::Status::Refused;
        break;
    default:
        result.status = FetchResult::Status::Unreachable;
    }
    return result;
}

} // namespace net
