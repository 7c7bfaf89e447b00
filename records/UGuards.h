// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Scope guards of the document rules: the hourglass while a data operation runs, and a dataset's
// observers kept quiet while a routine moves through its rows.
#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include "platform/db/Dataset.h"

class WaitCursor {
public:
    // Only when there is a screen to show it on.
    WaitCursor()
        : on_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (on_)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (on_)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool on_;
};

class ControlsDisabled {
public:
    explicit ControlsDisabled(db::Dataset& d)
        : d_(d)
    {
        d_.disableControls();
    }
    ~ControlsDisabled() { d_.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    db::Dataset& d_;
};
