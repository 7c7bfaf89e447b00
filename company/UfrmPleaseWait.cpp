// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/UfrmPleaseWait.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

// Shows one bold, word-wrapped message in a borderless window that stays above the others;
// ShowCentred fits it to its text, places it and paints it before returning to the caller's work.
TfrmPleaseWait::TfrmPleaseWait(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmPleaseWait"));
    setWindowTitle(tr("Please Wait"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(2);
    layout->addWidget(frame);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(24, 18, 24, 18);
    pnlMessage_ = new QLabel(tr("Loading Data. PleaseWait..."), frame);
    pnlMessage_->setObjectName(QStringLiteral("pnlMessage"));
    pnlMessage_->setAlignment(Qt::AlignCenter);
    pnlMessage_->setWordWrap(true);
    QFont bold = pnlMessage_->font();
    bold.setBold(true);
    pnlMessage_->setFont(bold);
    inner->addWidget(pnlMessage_);
    setMinimumWidth(320);
}

TfrmPleaseWait::~TfrmPleaseWait() = default;

void TfrmPleaseWait::SetMessage(const QString& text)
{
    pnlMessage_->setText(text);
}

QString TfrmPleaseWait::Message() const
{
    return pnlMessage_->text();
}

void TfrmPleaseWait::ShowCentred(QWidget* owner)
{
    // The size must be settled first, because the centring below subtracts half of it.
    adjustSize();
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // A 1000 x 800 area at the origin has its centre at (499, 399); a 320 x 100 window has its own
    // at (159, 49), so it moves to (340, 350).
    if (area.isValid())
        move(area.center() - rect().center());
    show();
    raise();
    // Paints now, since a caller that goes on to block this thread gives the event loop no turn.
    // Clicks and keys stay queued meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
