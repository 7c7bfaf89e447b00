// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "mail/AFQuickMail.h"

#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>

#include "platform/core/Error.h"
#include "platform/mail/Error.h"
#include "platform/mail/MailMessage.h"
#include "platform/ui/Prompt.h"

namespace {

// Turns the fields of a message into a command line for the mail program, runs that program and
// reports the outcome by its exit code. SendMail builds the arguments, passes them to SendMessage
// and shows the error box for any code but 0. A bad address throws while the arguments are being
// built, so in that case no program is started and no box is shown.
const QString kDefaultErrorMessage = QStringLiteral("Error sending mail");

// Flattens the lines into bare addresses in their order; one line may hold several. The parser's
// MailError is rethrown as core::Error, so callers have a single type to catch for a bad address.
QStringList addressesOf(const QStringList& lines)
{
    QStringList addresses;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        QList<mail::Address> list;
        try {
            list = mail::parseAddressList(line);
        } catch (const mail::MailError& e) {
            throw core::Error(e.message());
        }
        for (const mail::Address& a : list) {
            // The program reads options before addresses; an address never passes for one.
            if (a.address.startsWith(QLatin1Char('-')))
                throw core::Error(
                    QStringLiteral("\"%1\" is not a valid e-mail address").arg(a.address));
            addresses << a.address;
        }
    }
    return addresses;
}

} // namespace

QStringList QuickMailArguments(const QString& subject, const QString& body,
                               const QStringList& attachments, const QStringList& to,
                               const QStringList& cc, const QStringList& bcc)
{
    QStringList args{QStringLiteral("--utf8")};
    for (const QString& a : addressesOf(cc))
        args << QStringLiteral("--cc") << a;
    for (const QString& a : addressesOf(bcc))
        args << QStringLiteral("--bcc") << a;
    if (!subject.isEmpty())
        args << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    for (const QString& file : attachments)
        if (!file.trimmed().isEmpty())
            args << QStringLiteral("--attach") << file.trimmed();
    args << addressesOf(to);
    return args;
}

TAFQuickMail::TAFQuickMail(ui::Prompt& prompt, QObject* parent)
    : QObject(parent)
    , prompt_(prompt)
    , errorMessage_(kDefaultErrorMessage)
{}

TAFQuickMail::~TAFQuickMail() = default;

void TAFQuickMail::SetErrorMessage(const QString& text)
{
    errorMessage_ = text.isEmpty() ? kDefaultErrorMessage : text;
}

int TAFQuickMail::SendMessage(const QStringList& arguments)
{
    const QString program =
        Program.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("xdg-email")) : Program;
    // findExecutable gives an empty path when the PATH has no such program.
    if (program.isEmpty())
        return -1;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted())
        return -1;
    // Stays -1 when the program crashes, because only a normal exit has a meaningful code.
    int result = -1;
    // A program that has already ended emits no further finished signal, and the loop would then
    // wait for ever. The process is a local object, so the method must not return before the
    // program ends.
    if (process.state() != QProcess::NotRunning) {
        // The window keeps painting while the mail program takes the message.
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (process.exitStatus() == QProcess::NormalExit)
        result = process.exitCode();
    return result;
}

bool TAFQuickMail::SendMail()
{
    const QStringList args = QuickMailArguments(Subject, TextToSend.join(QLatin1Char('\n')),
                                                FileNames, ToEmail, ToCCEmail, ToBCCEmail);
    const int result = SendMessage(args);
    if (result == 0)
        return true;
    // With the default text and a program that could not be started, this reads "Error sending
    // mail (-1)."
    prompt_.error(QStringLiteral("%1 (%2).").arg(errorMessage_).arg(result));
    return false;
}
