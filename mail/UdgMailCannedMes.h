// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Canned Email Messages": the reusable messages of one e-mail type, each a name, a subject and
// an HTML text with placeholders.
#pragma once

#include <functional>
#include <memory>

#include "company/UdgDBFormListBase.h"

class QMenu;
class QPushButton;
namespace db {
class Query;
}
namespace ui {
class HtmlEditor;
}

class TdgMailCannedMes : public TdgDBFormListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgMailCannedMes)

public:
    // `emailType`: 10 statement, 11 job sheet, 40 receipt voucher, 42 payment voucher.
    TdgMailCannedMes(TdmodMain2& data, int emailType, QWidget* parent = nullptr);
    ~TdgMailCannedMes() override;

    void FormCreate() override;
    void aAddExecute() override;
    void aDeleteExecute() override;
    // The message text in the full HTML editor; stored in the row when the user saved it.
    void btnFormatLinksClick();
    // A placeholder at the caret of the message text.
    void InsertField(const QString& placeholder);

    // The full HTML editor: the edited text, nothing when not saved. Without it "Format/ Links"
    // is disabled.
    std::function<std::optional<QString>(const QString& caption, const QString& html)> EditHtmlText;

    int EmailType() const { return emailType_; }
    db::Query& Messages() const { return *messages_; }
    ui::HtmlEditor* Editor() const { return editor_; }
    QMenu* InsertFieldMenu() const { return mnuInsertField_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showMessageText(bool force = false);
    void storeMessageText();

    int emailType_;
    std::unique_ptr<db::Query> messages_;
    ui::HtmlEditor* editor_ = nullptr;
    QPushButton* btnFormatLinks_ = nullptr;
    QPushButton* btnInsertField_ = nullptr;
    QMenu* mnuInsertField_ = nullptr;
    bool showingText_ = false;
    bool textTyped_ = false;
};
