// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Quick Email": a message the program composed, reviewed by the user and handed to the default
// mail program, which opens its own compose window with it.
#pragma once

#include <functional>
#include <memory>

#include "company/UEmailBuilders.h"
#include "company/UdlgBase.h"

class TAFQuickMail;
namespace ui {
class Prompt;
}
namespace Ui {
class TdlgEmail;
}

// What the dialog needs of the rest of the program; without a hook its button is disabled.
struct TQuickEmailServices {
    ui::Prompt* Prompt = nullptr;
    // The address book over the To and cc lines; false when cancelled.
    std::function<bool(QStringList& to, QStringList& cc)> AddressBook;
    // The file-open dialog of Attach; an empty name when cancelled.
    std::function<QString()> ChooseAttachment;
    // The mail program to run in place of xdg-email (empty: xdg-email on the PATH).
    QString Program;
};

class TdlgEmail : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgEmail)

public:
    explicit TdlgEmail(const TQuickEmailServices& services, QWidget* parent = nullptr);
    ~TdlgEmail() override;

    void LoadEmail(const TEmailProperties& email);
    void btnAddressClick();
    void btnAttachClick();
    void btnDeleteClick();
    // Send Now and Compose: the message goes to the mail program; the dialog closes only
    // when the mail program took it, so nothing the user wrote is lost to an error.
    void btnSendNowClick();
    void btnCloseClick();

    QStringList ToLines() const;
    QStringList CcLines() const;
    QStringList Attachments() const;
    TAFQuickMail& Mailer() const { return *mailer_; }
    Ui::TdlgEmail& Form() const { return *ui_; }

private:
    TQuickEmailServices services_;
    ui::Prompt& prompt_;
    std::unique_ptr<Ui::TdlgEmail> ui_;
    TAFQuickMail* mailer_;
};

// Shows "Quick Email" filled from the request; true when the message was handed over.
bool ShowQuickEmailDialog(const TQuickEmailServices& services, const TEmailProperties& email,
                          QWidget* parent = nullptr);
