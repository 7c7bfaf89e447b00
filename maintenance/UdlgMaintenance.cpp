// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "maintenance/UdlgMaintenance.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/Prompt.h"

// Keeps a maintenance window responsive and cancellable while its work runs in the same thread.
// Creating a TRun marks the work as running, and the work then calls Step between its parts and
// stops when that returns false. Cancel, Escape and the close box only set a flag meanwhile, so
// the window is not closed under the running work.
TdlgMaintenance::TdlgMaintenance(ui::Prompt& prompt, QWidget* parent)
    : TdlgBase(parent)
    , prompt_(prompt)
{
    btnCancel->setText(tr("&Close"));
}

TdlgMaintenance::~TdlgMaintenance() = default;

void TdlgMaintenance::btnCancelClick()
{
    if (working_) {
        cancelled_ = true;
        return;
    }
    TdlgBase::btnCancelClick();
}

void TdlgMaintenance::reject()
{
    // Escape and the window's close box stop the work; the window closes once it has.
    if (working_) {
        cancelled_ = true;
        return;
    }
    TdlgBase::reject();
}

void TdlgMaintenance::closeEvent(QCloseEvent* event)
{
    if (working_) {
        cancelled_ = true;
        event->ignore();
        return;
    }
    TdlgBase::closeEvent(event);
}

void TdlgMaintenance::ShowFailure(const QString& text)
{
    if (MessageLine)
        MessageLine->setText(text);
    prompt_.warning(text);
}

bool TdlgMaintenance::Step()
{
    QApplication::processEvents();
    return !cancelled_;
}

// Clears the flag of an earlier cancelled run, so each run starts uncancelled.
TdlgMaintenance::TRun::TRun(TdlgMaintenance& dialog)
    : dialog_(dialog)
{
    dialog_.working_ = true;
    dialog_.cancelled_ = false;
    dialog_.closeText_ = dialog_.btnCancel->text();
    dialog_.btnCancel->setText(TdlgMaintenance::tr("&Cancel"));
    // The controls wait; the gauge and the message line stay as legible as ever.
    for (QWidget* w : dialog_.Panel1->findChildren<QWidget*>())
        if (w->isEnabled() && (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                               qobject_cast<QComboBox*>(w))) {
            // Only controls that were enabled are listed, so the destructor does not enable one
            // that was already disabled before the run.
            w->setEnabled(false);
            disabled_ << w;
        }
    for (QWidget* w :
         {static_cast<QWidget*>(dialog_.btnOK), static_cast<QWidget*>(dialog_.btnHelp)})
        if (w->isEnabled()) {
            w->setEnabled(false);
            disabled_ << w;
        }
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

// Runs on an exception as well, so a failed run also gives the controls, cursor and button text
// back.
TdlgMaintenance::TRun::~TRun()
{
    QApplication::restoreOverrideCursor();
    for (QWidget* w : std::as_const(disabled_))
        w->setEnabled(true);
    dialog_.btnCancel->setText(dialog_.closeText_);
    dialog_.working_ = false;
}
