// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Hands a message to the user's default mail program (through xdg-email), which opens its own
// compose window with the message filled in. Whether the message is finally sent is not known.
#pragma once

#include <QObject>
#include <QStringList>

namespace ui {
class Prompt;
}

// The xdg-email arguments of one message: options for the copies, subject, body and each
// attachment, then the To addresses. Only the address of a line is passed, never its display
// name, and blank lines are skipped. Throws core::Error naming a line that is not an address.
QStringList QuickMailArguments(const QString& subject, const QString& body,
                               const QStringList& attachments, const QStringList& to,
                               const QStringList& cc, const QStringList& bcc);

class TAFQuickMail : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(TAFQuickMail)

public:
    explicit TAFQuickMail(ui::Prompt& prompt, QObject* parent = nullptr);
    ~TAFQuickMail() override;

    // The mail program chooses the sending account itself; the sender is kept for callers
    // that fill it, but it does not reach the mail program.
    QString FromEmail;
    QStringList TextToSend;
    QStringList ToEmail;
    QString Subject;
    QStringList ToCCEmail;
    QStringList ToBCCEmail;
    QStringList FileNames;
    // The compose window is always shown: nothing is sent silently.
    bool ShowDialog = true;

    QString ErrorMessage() const { return errorMessage_; }
    // An empty text restores "Error sending mail".
    void SetErrorMessage(const QString& text);

    // The program run; "xdg-email" found on the PATH unless set.
    QString Program;

    // True when the mail program took the message; otherwise the error box
    // "<ErrorMessage> (<code>)." and false. -1: the program cannot be started.
    bool SendMail();
    // The result code of one hand-over: the program's exit code, -1 when it cannot be run.
    int SendMessage(const QStringList& arguments);

private:
    ui::Prompt& prompt_;
    QString errorMessage_;
};
