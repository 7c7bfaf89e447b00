// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The loopback SMTP peer of the mail tests (smtp_peer.py beside this file): its ports by kind of
// server, the CA its certificates come from, and the messages it accepted as Python's email
// package read them. Header only; the script's path comes from ZOLVO_SMTP_PEER.
#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

class SmtpPeer {
public:
    // Starts the peer; isRunning() tells whether it came up, error() why not.
    SmtpPeer()
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(ZOLVO_SMTP_PEER), folder_.path()});
        if (!process_.waitForStarted(10000)) {
            error_ = process_.errorString();
            return;
        }
        QByteArray line;
        while (!line.endsWith('\n') && process_.waitForReadyRead(20000))
            line += process_.readLine();
        if (!line.startsWith("READY ")) {
            error_ = QStringLiteral("the SMTP peer did not start: ") + QString::fromUtf8(line);
            return;
        }
        info_ = QJsonDocument::fromJson(line.mid(6)).object();
    }
    ~SmtpPeer()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

    bool isRunning() const { return !info_.isEmpty(); }
    QString error() const { return error_; }
    int port(const QString& kind) const { return info_[QStringLiteral("ports")][kind].toInt(); }
    QString caFile() const { return info_[QStringLiteral("ca")].toString(); }
    QString user() const { return info_[QStringLiteral("user")].toString(); }
    QString password() const { return info_[QStringLiteral("password")].toString(); }

    // The messages accepted so far, oldest first.
    QList<QJsonObject> messages() const
    {
        QList<QJsonObject> result;
        QDir dir(folder_.filePath(QStringLiteral("messages")));
        for (int n = 1;; ++n) {
            QFile file(dir.filePath(QStringLiteral("%1.json").arg(n)));
            if (!file.open(QIODevice::ReadOnly))
                break;
            result.append(QJsonDocument::fromJson(file.readAll()).object());
        }
        return result;
    }
    int messageCount() const { return static_cast<int>(messages().size()); }
    // The connections (client ports) that ended with QUIT, in order.
    QList<int> quits() const
    {
        QList<int> result;
        QFile file(
            QDir(folder_.filePath(QStringLiteral("messages"))).filePath(QStringLiteral("quits")));
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    result.append(line.toInt());
        return result;
    }

private:
    QTemporaryDir folder_;
    QProcess process_;
    QJsonObject info_;
    QString error_;
};
