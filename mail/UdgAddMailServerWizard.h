// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Add A New Mail Server Connection": a new row of the outgoing mail servers, filled from a
// ready-made choice, reviewed, given its login and tried with a test mail.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QUrl>

#include "company/UdlgWizard.h"

class TdmodClient;
namespace ui {
class DataSource;
class Prompt;
} // namespace ui
namespace Ui {
class TdgAddMailServerWizard;
}

// One ready-made choice of the wizard and the row it fills.
struct TMailServerPreset {
    QString Choice;
    QString DisplayName;
    QString HostName;
    int Port = 25;
    int AuthType = 0;
    int UseTLS = 0;
};

// The choices offered for a company based in `basedIn` ('' with no database open).
std::vector<TMailServerPreset> MailServerPresets(const QString& basedIn);
// The sign-up pages of the two services the servers window and the wizard offer.
QUrl GmailSignUpPage();
QUrl Smtp2goSignUpPage();
// The known addresses of the Gmail and relay services that the test checks compare with.
QString GmailSmtpHost();
QString Smtp2goSmtpHost();

class TdgAddMailServerWizard : public TdlgWizard {
    Q_OBJECT
    Q_DISABLE_COPY(TdgAddMailServerWizard)

public:
    TdgAddMailServerWizard(TdmodClient& client, ui::Prompt& prompt, const QString& basedIn,
                           QWidget* parent = nullptr);
    ~TdgAddMailServerWizard() override;

    // The test window on the wizard's row; true when the test mail went out. Replaced by tests.
    std::function<bool()> RunSendTest;
    // Opens a web page in the user's browser; replaced by tests.
    std::function<bool(const QUrl&)> OpenUrl;

    void FormShow();
    void cbServersChange();
    void btnOKClick() override;
    void btnBackClick() override;
    void btnCancelClick();
    void btnSendTestClick();

    // The row the wizard started ('' before the first step).
    QString RowID() const { return rowID_; }
    bool Tested() const { return tested_; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void stepSelect();
    void stepSettings();
    void stepFinished();
    void showAuthFields();
    void showPassword();
    void checkForTest();
    const TMailServerPreset& chosen() const;
    bool rowStarted() const;
    void discardRow();
    bool guarded(const std::function<void()>& step);

    TdmodClient& client_;
    ui::Prompt& prompt_;
    std::unique_ptr<Ui::TdgAddMailServerWizard> ui_;
    ui::DataSource* dsrc_ = nullptr;
    std::vector<TMailServerPreset> presets_;
    QString rowID_;
    bool tested_ = false;
    bool shown_ = false;
    bool finished_ = false;
};

// Creates the wizard, shows it modally and frees it; callers see the result in the table.
void RunAddMailServerWizard(TdmodClient& client, ui::Prompt& prompt, const QString& basedIn,
                            QWidget* parent = nullptr);
