// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UdgUserType.h"

#include <QPushButton>

#include "app/UUserAccountRules.h"
#include "company/UCredentials.h"
#include "company/UDBWindowParts.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/ui/Prompt.h"
#include "ui_UdgUserType.h"

namespace {

// Adds one user account as a new row of the shared query `data.qUsers`. AddUser puts the query
// into Insert state and runs the dialog; btnOKClick then has addUser check the input, fill that
// row and post it. Refusals travel as EngineError exceptions from addUser to btnOKClick, which
// shows them and leaves the dialog open. Closing without OK cancels the row, so the Insert state
// is what tells a pending account from a finished one.
[[noreturn]] void refuse(const QString& message)
{
    throw db::EngineError(db::err::General, message);
}

} // namespace

TdgUserType::TdgUserType(TdmodMain2& data, QWidget* parent)
    : TdlgBase(parent)
    , ui_(std::make_unique<Ui::TdgUserType>())
    , data_(data)
{
    setObjectName(QStringLiteral("dgUserType"));
    ui_->setupUi(Panel1);
    // The public pointers are only aliases of widgets that setupUi created inside Panel1; Qt's
    // parent chain owns them.
    edtUserName = ui_->edtUserName;
    edtPassword = ui_->edtPassword;
    edtConfirm = ui_->edtConfirm;
    rbStandard = ui_->rbStandard;
    rbFull = ui_->rbFull;
    setWindowTitle(tr("Add a New User Account"));
    btnHelp->hide();
}

TdgUserType::~TdgUserType() = default;

int TdgUserType::AddUser(TdmodMain2& data, QWidget* parent)
{
    InstallUserAccountRules(data);
    db::Query& users = data.qUsers;
    if (!users.isActive())
        data.OpenDataSet(users);
    PostIfEditing(users);
    TdgUserType dlg(data, parent);
    // Asked before append() begins the new row. The answer gives the first account full
    // permissions in addUser, whichever radio button is chosen.
    dlg.firstUser_ = users.isEmpty();
    users.setFiltered(false);
    users.append();
    dlg.setWindowTitle(tr("Add New User"));
    dlg.edtConfirm->clear();
    const int result = dlg.exec();
    // However the dialog went away, no half-made account is left behind.
    if (result != QDialog::Accepted && users.state() == db::DatasetState::Insert)
        users.cancel();
    return result;
}

// Every check comes before the first setValue, so a refused entry leaves the pending row unfilled.
// The name is trimmed, the password is taken exactly as typed.
void TdgUserType::addUser()
{
    db::Query& users = data_.qUsers;
    const QString name = ui_->edtUserName->text().trimmed();
    const QString password = ui_->edtPassword->text();
    if (name.isEmpty())
        refuse(QStringLiteral("User Name cannot be left blank"));
    if (password.isEmpty())
        refuse(QStringLiteral("Passwords cannot be left blank"));
    if (ui_->edtConfirm->text() != password)
        refuse(QStringLiteral("Passwords do not match"));
    // The database refuses the same name in another letter case too; said before the post,
    // so that a server session caching its changes tells it here as well.
    if (data_.dbMainSession()
            .selectValue(QStringLiteral("SELECT count(*) FROM \"User\" WHERE "
                                        "UPPER(\"UserName\") = UPPER(?)"),
                         {name})
            .toInt() > 0)
        refuse(QStringLiteral(
            "Cannot Save. This user name already exists. Edit the user name or click Cancel"));
    users.setValue(QStringLiteral("UserName"), name);
    data_.SetNewUserPermissions(firstUser_ || ui_->rbFull->isChecked());
    // Only the hash goes into the row; the typed password is not written to it.
    users.setValue(QStringLiteral("Password"), credentials::HashPassword(password));
    users.post();
}

void TdgUserType::btnOKClick()
{
    try {
        addUser();
    } catch (const std::exception& e) {
        // The dialog stays open on the row being inserted, for the user to mend.
        data_.Prompt().error(ErrorText(e));
        return;
    }
    // Reached only after the post succeeded.
    TdlgBase::btnOKClick();
}

void TdgUserType::btnCancelClick()
{
    if (data_.qUsers.state() == db::DatasetState::Insert)
        data_.qUsers.cancel();
    TdlgBase::btnCancelClick();
}

// QDialog sends Escape here without a button click, so the row is cancelled here too. The state
// test makes a second call harmless.
void TdgUserType::reject()
{
    if (data_.qUsers.state() == db::DatasetState::Insert)
        data_.qUsers.cancel();
    TdlgBase::reject();
}
