// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Email Message": edits one statement message of the company's list (the current row of the
// message list), saves it as a draft or into the outbox, or has it sent at once. A sent
// message and a preview open read-only and cannot be saved.
#pragma once

#include <functional>
#include <memory>

#include <QDialog>

class TdModMain;
class TdmodMain2;
namespace ui {
class HtmlEditor;
class Prompt;
} // namespace ui
namespace Ui {
class TdgMailMes;
}

class TdgMailMes : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TdgMailMes)

public:
    TdgMailMes(TdModMain& main, TdmodMain2& data, QWidget* parent = nullptr);
    ~TdgMailMes() override;

    // The messages window's Send for the current row.
    std::function<void()> SendNow;
    // The address book with To, CC and BCC preset; true when they were changed. The To and CC
    // buttons are offered only with it.
    std::function<bool(QString& to, QString& cc, QString& bcc)> AddressBook;

    // Shows `html` (the body with its placeholders filled) read-only; nothing can be saved.
    void SetPreview(const QString& html);
    void FormShow();
    bool ReadOnly() const { return readOnly_; }
    void SaveMessage(int status);
    // False, after the message, when the row cannot go to the outbox.
    bool ValidateForOutbox();
    void btnSaveOutboxClick();
    void btnSaveDraftClick();
    void btnSendNowClick();
    void btnCancelClick();

    Ui::TdgMailMes& form() const { return *ui_; }
    ui::HtmlEditor* editor() const { return editor_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetReadOnly();
    void StoreDefaults();

    TdModMain& main_;
    TdmodMain2& data_;
    ui::Prompt& prompt_;
    std::unique_ptr<Ui::TdgMailMes> ui_;
    ui::HtmlEditor* editor_ = nullptr;
    bool preview_ = false;
    bool readOnly_ = false;
};
