// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UdlgGetUserNamePword.h"

#include <QPushButton>

#include "platform/ui/Action.h"
#include "ui_UdlgGetUserNamePword.h"

// Asks for a user name and password on the base dialog's panel; the caller sets the message and
// any known name before showing it, and afterwards reads both texts back exactly as typed.
TdlgGetUserNamePword::TdlgGetUserNamePword(QWidget* parent)
    : TdlgBase(parent)
    , ui_(std::make_unique<Ui::TdlgGetUserNamePword>())
{
    setObjectName(QStringLiteral("dlgGetUserNamePword"));
    ui_->setupUi(Panel1);
    setWindowTitle(tr("Database Login"));
    setWindowIcon(ui::themeIcon(QStringLiteral("dialog-password")));
    btnHelp->hide();
    btnOK->setDefault(true);
}

// Defaulted here because the unique_ptr can only delete the Ui class where its full definition is
// included.
TdlgGetUserNamePword::~TdlgGetUserNamePword() = default;

void TdlgGetUserNamePword::SetMessage(const QString& text)
{
    ui_->lblMessage->setText(text);
}

QString TdlgGetUserNamePword::UserName() const
{
    return ui_->edtUserName->text();
}

QString TdlgGetUserNamePword::Password() const
{
    return ui_->edtPassword->text();
}

void TdlgGetUserNamePword::SetUserName(const QString& name)
{
    ui_->edtUserName->setText(name);
}

void TdlgGetUserNamePword::showEvent(QShowEvent* event)
{
    TdlgBase::showEvent(event);
    // A remembered user name leaves only the password to type.
    QLineEdit* first = ui_->edtUserName->text().isEmpty() ? ui_->edtUserName : ui_->edtPassword;
    first->setFocus();
    // With the text selected, typing replaces what an earlier showing left.
    first->selectAll();
}
