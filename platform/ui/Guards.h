// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Scope guards of long operations: the hourglass cursor, a dataset's controls held still, and
// a progress bar; each is put back when the scope ends, also by an exception.
#pragma once

#include <QPointer>
#include <QProgressBar>

namespace db {
class Dataset;
}

namespace ui {

// The hourglass cursor for the life of the guard; guards may nest.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The dataset's controls do not follow it until the guard ends; then they catch up once.
class ControlsDisabled {
public:
    explicit ControlsDisabled(db::Dataset& dataset);
    ~ControlsDisabled();
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    QPointer<db::Dataset> dataset_;
};

// Shows a progress bar from 0 to `steps` and hides and resets it at the end.
class ProgressGuard {
public:
    ProgressGuard(QProgressBar* bar, int steps);
    ~ProgressGuard();
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;

    // Moves on by one step (or to `position`) and lets the window repaint.
    void step();
    void setPosition(int position);
    int position() const { return position_; }

private:
    QPointer<QProgressBar> bar_;
    bool wasVisible_ = false;
    int position_ = 0;
};

} // namespace ui
