// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A small HTTPS download over libcurl: one GET of a small file, with the peer's certificate and
// host name checked, a size limit and a time-out. Safe to call from a worker thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace net {

struct FetchOptions {
    // Certificates trusted in place of the system's (a file of PEM certificates); empty: the
    // system's store.
    QString caFile;
    int timeoutMs = 15000;
    qint64 maxBytes = 1 << 20;
};

struct FetchResult {
    enum class Status {
        Ok,          // body holds the file
        Unreachable, // no connection: host not found, refused, timed out, TLS failed
        Lost,        // the connection broke during the transfer, or the file is too large
        NotFound,    // the server has no such file (404 or 410)
        ServerError, // any other HTTP status
        Refused,     // not an https address
    };
    Status status = Status::Unreachable;
    int httpStatus = 0;
    QByteArray body;
    QString detail; // libcurl's text of the failure
};

FetchResult httpsGet(const QUrl& url, const FetchOptions& options = {});

} // namespace net
