// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The messages that data modules show the user, behind an interface so that they can be shown
// as message boxes in the program and recorded by tests.
#pragma once

#include <QString>

class IPrompt {
public:
    IPrompt() = default;
    virtual ~IPrompt() = default;
    IPrompt(const IPrompt&) = delete;
    IPrompt& operator=(const IPrompt&) = delete;

    // An error box with an OK button; returns when the user has closed it.
    virtual void showError(const QString& text) = 0;
};
