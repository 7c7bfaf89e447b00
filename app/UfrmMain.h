// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The program's main window: the frame that carries the menus, the toolbar and the task panel.
#pragma once

#include <QMainWindow>

class TfrmMain : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmMain)

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;
};
