// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// 100 messages with a 100 KB attachment sent over one connection, each message written and
// sent by the program, beside Python's smtplib sending the same bytes to the same loopback
// server in the same run.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "platform/mail/Transport.h"
#include "tests/support/SmtpPeer.h"

namespace {

// Times kMessages sends of one message over one SMTP connection, first through mail::CurlTransport
// and then through Python's smtplib, against the same local peer. main writes a random attachment,
// builds the message around it and saves its MIME form to a file, which is what Python sends. Each
// of the kRuns runs times both sides in turn, and the medians are compared. The exit code is 0 up
// to a ratio of 1.5, 2 above it, and 1 when the setup or Python fails.
constexpr int kMessages = 100;
constexpr int kRuns = 5;

// smtplib over one connection: the same envelope and the same bytes, timed inside Python so
// that the interpreter's start is left out.
const char* kSmtplib = R"(
import smtplib, sys, time
port, path, count = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
data = open(path, "rb").read()
start = time.perf_counter()
with smtplib.SMTP("127.0.0.1", port) as s:
    for _ in range(count):
        s.sendmail("shop@example.com", ["alice@example.com"], data)
print((time.perf_counter() - start) * 1000.0)
)";

// The vector is taken by value, so sorting leaves the caller's order alone. It must not be empty.
// With five runs the result is element 2, the third smallest; an even count would give the upper
// of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SmtpPeer peer;
    if (!peer.isRunning()) {
        std::fprintf(stderr, "%s\n", qPrintable(peer.error()));
        return 1;
    }
    QTemporaryDir dir;
    const QString attachment = dir.filePath(QStringLiteral("Invoice 1001.pdf"));
    {
        QByteArray data(100 * 1024, Qt::Uninitialized);
        // The fixed seed gives the same attachment bytes each time the benchmark is run, and the
        // loop fills the whole uninitialized buffer.
        QRandomGenerator generator(7);
        for (char& c : data)
            c = static_cast<char>(generator.bounded(256));
        // The enclosing block closes the file, so all its bytes are written before the message
        // reads the attachment.
        QFile file(attachment);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return 1;
    }
    mail::MailMessage message;
    message.from = {QStringLiteral("Shop"), QStringLiteral("shop@example.com")};
    message.to = {{QStringLiteral("Alice"), QStringLiteral("alice@example.com")}};
    message.subject = QStringLiteral("Invoice 1001");
    message.htmlBody = QStringLiteral("<html><body><p>Please find your invoice attached.</p>"
                                      "</body></html>");
    message.attachments = {attachment};
    const QString bytesFile = dir.filePath(QStringLiteral("message.eml"));
    {
        QFile file(bytesFile);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        // This block too closes its file before Python opens it by name.
        file.write(message.writeMime());
    }

    mail::SmtpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = peer.port(QStringLiteral("sink"));
    std::vector<double> ours;
    std::vector<double> theirs;
    mail::CurlTransport transport;
    int connections = 0;
    mail::SessionOptions options;
    // The callback counts connections over all runs, so the figure printed at the end would rise
    // above 1.0 if the transport reconnected between messages.
    options.status = [&](const QString& line) {
        if (line.startsWith(QStringLiteral("Connected to")))
            ++connections;
    };
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        // Opening and closing the session are inside the clock, because the Python time also spans
        // connecting and leaving the with block.
        auto session = transport.open(settings, options);
        for (int i = 0; i < kMessages; ++i)
            session->send(message);
        session->close();
        ours.push_back(clock.nsecsElapsed() / 1e6);

        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(kSmtplib),
                      QString::number(settings.port), bytesFile, QString::number(kMessages)});
        // waitForFinished is false both when Python could not be started and when it runs past two
        // minutes; the exit code covers errors raised by the script.
        if (!python.waitForFinished(120000) || python.exitCode() != 0) {
            std::fprintf(stderr, "smtplib failed: %s\n", python.readAllStandardError().constData());
            return 1;
        }
        // The script's only output is its own time in milliseconds, so the interpreter's start,
        // which this process does see, is not counted.
        theirs.push_back(python.readAllStandardOutput().trimmed().toDouble());
    }
    const double a = median(ours);
    const double b = median(theirs);
    std::printf("mail_100_messages_100KB_one_connection: %.1f ms; smtplib %.1f ms; ratio %.2f "
                "(limit 1.50); connections per run %.1f\n",
                a, b, a / b, double(connections) / kRuns);
    return a / b <= 1.5 ? 0 : 2;
}
