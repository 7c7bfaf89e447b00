// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The small borderless window that says what a long operation is doing.
#pragma once

#include <QWidget>

class QLabel;

class TfrmPleaseWait : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmPleaseWait)

public:
    explicit TfrmPleaseWait(QWidget* parent = nullptr);
    ~TfrmPleaseWait() override;

    void SetMessage(const QString& text);
    QString Message() const;
    // Shown centred on the owner (or the screen without one) and painted at once.
    void ShowCentred(QWidget* owner);

private:
    QLabel* pnlMessage_ = nullptr;
};
