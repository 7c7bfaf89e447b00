// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Zolvo RDS/ Terminal Server Admin Login": the user name and password of a terminal-server
// administrator. Three wrong answers in a run disable OK for the rest of the run.
#pragma once

#include <functional>
#include <memory>

#include <QDialog>

namespace Ui {
class TdlgGetUsrNamePassword;
}

class TdlgGetUsrNamePassword : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgGetUsrNamePassword)

public:
    static constexpr int kMaxAttempts = 3;

    // `check` tells whether the user name (compared exactly) and password match a stored
    // administrator; `failures` counts the wrong answers of the whole run.
    TdlgGetUsrNamePassword(std::function<bool(const QString&, const QString&)> check, int& failures,
                           QWidget* parent = nullptr);
    ~TdlgGetUsrNamePassword() override;

    void btnOKClick();

    std::unique_ptr<Ui::TdlgGetUsrNamePassword> ui;

private:
    void showAttempts();

    std::function<bool(const QString&, const QString&)> check_;
    int& failures_;
};
