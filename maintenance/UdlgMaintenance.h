// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The dialog of the backup, restore and repair windows: while its work runs, Close becomes
// Cancel, the other controls wait, and the window is redrawn between the steps.
#pragma once

#include <QList>

#include "company/UdlgBase.h"

class QLabel;
namespace ui {
class Prompt;
}

class TdlgMaintenance : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgMaintenance)

public:
    TdlgMaintenance(ui::Prompt& prompt, QWidget* parent);
    ~TdlgMaintenance() override;

    void btnCancelClick() override;
    bool Working() const { return working_; }

protected:
    // Marks the work running for as long as it lives.
    class TRun {
    public:
        explicit TRun(TdlgMaintenance& dialog);
        ~TRun();
        TRun(const TRun&) = delete;
        TRun& operator=(const TRun&) = delete;

    private:
        TdlgMaintenance& dialog_;
        QList<QWidget*> disabled_;
    };

    // Lets the window redraw and take a click on Cancel; false once the user cancelled.
    bool Step();
    // A failure in the window's message line and in a message box.
    void ShowFailure(const QString& text);
    QLabel* MessageLine = nullptr; // the window's message line
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    ui::Prompt& prompt_;

private:
    bool working_ = false;
    bool cancelled_ = false;
    QString closeText_;
};
