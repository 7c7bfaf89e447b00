// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UfrmMain.h"

#include <QApplication>

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QApplication::applicationDisplayName());
    resize(1024, 700);
}

TfrmMain::~TfrmMain() = default;
