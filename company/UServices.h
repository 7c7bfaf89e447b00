// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// What the data modules ask of the main window: the login dialog, the please-wait panel and the
// status line. The main window implements it; tests script it.
#pragma once

#include <optional>

#include <QString>

struct TLoginAnswer {
    QString UserName;
    QString Password;
};

class IMainServices {
public:
    IMainServices() = default;
    virtual ~IMainServices() = default;
    IMainServices(const IMainServices&) = delete;
    IMainServices& operator=(const IMainServices&) = delete;

    // The login dialog for try `attempt` (1 to 3); nothing when the user cancels.
    virtual std::optional<TLoginAnswer> AskLogin(int attempt) = 0;
    virtual void ShowPleaseWait(const QString& text) = 0;
    virtual void HidePleaseWait() = 0;
    // Text of a panel of the main window's status bar.
    virtual void SetStatusText(int panel, const QString& text) = 0;
};
