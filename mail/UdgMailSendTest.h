// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Send Test Email": a test message through the current row of the outgoing mail servers, with
// the conversation with the server in a log.
#pragma once

#include <memory>

#include "company/UdlgBase.h"

class QPlainTextEdit;
class TSmtpTransfer;
class TdmodClient;
namespace mail {
class Transport;
}
namespace ui {
class Prompt;
}
namespace Ui {
class TdgMailSendTest;
}

// The lines the logs of the e-mail windows keep; the oldest go first.
inline constexpr int kMailLogLines = 200;
// Appends a line to a log of the e-mail windows after taking the oldest lines away until at
// most kMailLogLines remain, and scrolls to it.
void AddMailLogLine(QPlainTextEdit* log, const QString& line);

// The transport the e-mail windows send through: libcurl's unless a test set another. The
// transport must outlive every window that sends.
mail::Transport& MailTransport();
void SetMailTransport(mail::Transport* transport);

class TdgMailSendTest : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgMailSendTest)

public:
    TdgMailSendTest(TdmodClient& client, ui::Prompt& prompt, QWidget* parent = nullptr);
    ~TdgMailSendTest() override;

    void FormShow();
    void btnSendTestClick();
    void btnAbortClick();
    void btnCloseClick();

    // True once a test mail went out in this window.
    bool Succeeded() const { return succeeded_; }
    bool Busy() const;
    QStringList LogLines() const;
    QString ServerLine() const;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void transferEnded();
    void storeAddresses();
    void setBusy(bool on);
    void log(const QString& line);

    TdmodClient& client_;
    ui::Prompt& prompt_;
    std::unique_ptr<Ui::TdgMailSendTest> ui_;
    TSmtpTransfer* transfer_;
    QString serverID_;
    bool succeeded_ = false;
    bool shown_ = false;
};

// The test window on the current row of the servers table; true when the test mail went out.
bool RunMailSendTest(TdmodClient& client, ui::Prompt& prompt, QWidget* parent = nullptr);
