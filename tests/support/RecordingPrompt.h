// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A prompt that shows nothing and keeps every message, in order, for the test to check.
#pragma once

#include <QStringList>

#include "app/Prompt.h"

class RecordingPrompt : public IPrompt {
public:
    void showError(const QString& text) override { errors << text; }

    QStringList errors;
};
