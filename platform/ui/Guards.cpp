// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/ui/Guards.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCursor>

#include "platform/db/Dataset.h"

namespace ui {

namespace {

// Data modules also run without a screen (tests, tools): then there is no cursor to change.
bool hasScreen()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

WaitCursor::WaitCursor()
{
    if (hasScreen())
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    if (hasScreen())
        QApplication::restoreOverrideCursor();
}

ControlsDisabled::ControlsDisabled(db::Dataset& dataset)
    : dataset_(&dataset)
{
    dataset.disableControls();
}

ControlsDisabled::~ControlsDisabled()
{
    // The controls' handlers report their own errors, so catching up does not throw.
    if (dataset_)
        dataset_->enableControls();
}

ProgressGuard::ProgressGuard(QProgressBar* bar, int steps)
    : bar_(bar)
{
    if (!bar_)
        return;
    wasVisible_ = bar_->isVisible();
    bar_->setRange(0, std::max(steps, 0));
    bar_->setValue(0);
    bar_->show();
}

ProgressGuard::~ProgressGuard()
{
    if (!bar_)
        return;
    bar_->reset();
    bar_->setVisible(wasVisible_);
}

void ProgressGuard::step()
{
    setPosition(position_ + 1);
}

void ProgressGuard::setPosition(int position)
{
    position_ = position;
    if (!bar_)
        return;
    bar_->setValue(std::min(position, bar_->maximum()));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace ui
