// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "maintenance/UdlgGetUsrNamePassword.h"

#include <QLineEdit>
#include <QPushButton>

#include "ui_UdlgGetUsrNamePassword.h"

// Asks for an administrator's user name and password and leaves the verdict to the caller's check
// function. The wrong answers are counted in the caller's variable through a reference, so that
// variable must outlive the dialog. The count also carries over from one dialog to the next:
// opened with 3 already counted, the dialog starts with OK disabled.
TdlgGetUsrNamePassword::TdlgGetUsrNamePassword(
    std::function<bool(const QString&, const QString&)> check, int& failures, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TdlgGetUsrNamePassword>())
    , check_(std::move(check))
    , failures_(failures)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("dlgGetUsrNamePassword"));
    setWindowTitle(QStringLiteral("Zolvo RDS/ Terminal Server Admin Login"));
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ui->edtUserName->setFocus();
    showAttempts();
}

TdlgGetUsrNamePassword::~TdlgGetUsrNamePassword() = default;

void TdlgGetUsrNamePassword::showAttempts()
{
    if (failures_ >= kMaxAttempts) {
        ui->lblMessage->setText(QStringLiteral("Unable to login. No more attempts left"));
        ui->btnOK->setEnabled(false);
        ui->btnCancel->setDefault(true);
    } else if (failures_ > 0) {
        ui->lblMessage->setText(QStringLiteral("Incorrect Username/ password (Attempt : %1 of %2)")
                                    .arg(failures_)
                                    .arg(kMaxAttempts));
    }
}

void TdlgGetUsrNamePassword::btnOKClick()
{
    // This method is public and can be called while the button is disabled, so the limit is tested
    // here too.
    if (failures_ >= kMaxAttempts)
        return;
    if (check_(ui->edtUserName->text(), ui->edtPassword->text())) {
        accept();
        return;
    }
    ++failures_;
    ui->edtPassword->clear();
    ui->edtPassword->setFocus();
    showAttempts();
}
