// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The dialog that adds a user account: a name, a password typed twice and a first set of
// permissions (the standard preset or full).
#pragma once

#include <memory>

#include "company/UdlgBase.h"

class QLineEdit;
class QRadioButton;
class TdmodMain2;
namespace Ui {
class TdgUserType;
}

class TdgUserType : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgUserType)

public:
    explicit TdgUserType(TdmodMain2& data, QWidget* parent = nullptr);
    ~TdgUserType() override;

    // Starts a new row of the users query and shows the dialog modally; OK leaves the row
    // posted, Cancel drops it.
    static int AddUser(TdmodMain2& data, QWidget* parent = nullptr);

    void btnOKClick() override;
    void btnCancelClick() override;

    QLineEdit* edtUserName = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtConfirm = nullptr;
    QRadioButton* rbStandard = nullptr;
    QRadioButton* rbFull = nullptr;

protected:
    void reject() override;

private:
    void addUser();
    std::unique_ptr<Ui::TdgUserType> ui_;
    TdmodMain2& data_;
    bool firstUser_ = false;
};
