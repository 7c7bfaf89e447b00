// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Database Login": the user name and password of the company database.
#pragma once

#include <memory>

#include "company/UdlgBase.h"

namespace Ui {
class TdlgGetUserNamePword;
}

class TdlgGetUserNamePword : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgGetUserNamePword)

public:
    explicit TdlgGetUserNamePword(QWidget* parent = nullptr);
    ~TdlgGetUserNamePword() override;

    void SetMessage(const QString& text);
    QString UserName() const;
    QString Password() const;
    void SetUserName(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TdlgGetUserNamePword> ui_;
};
