// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Email Cover Page Templates": the default e-mail body of every document type, as HTML (for the
// built-in sending) or as plain text (for the default mail client).
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "company/UdgDBFormListBase.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
struct TPaypalLinkOptions;
namespace db {
class Query;
}
namespace ui {
class HtmlEditor;
}

class TdgEmailCvrPageTemplates : public TdgDBFormListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgEmailCvrPageTemplates)

public:
    // `htmlMode`: the HTML bodies with "Format/ Links" and the PayPal button; else the plain ones.
    TdgEmailCvrPageTemplates(TdmodMain2& data, bool htmlMode, QWidget* parent = nullptr);
    ~TdgEmailCvrPageTemplates() override;

    void FormCreate() override;
    // Document types are kept in their own window: neither added nor deleted here.
    void aAddExecute() override;
    void aDeleteExecute() override;
    void btnFormatLinksClick();
    void btnPaypalClick();
    void InsertField(const QString& placeholder);
    // The caption of the full HTML editor for the current type.
    QString EditorCaption() const;

    std::function<std::optional<QString>(const QString& caption, const QString& html)> EditHtmlText;
    std::function<bool(TPaypalLinkOptions& options)> EditPaypalLinkOptions;

    db::Query& Types() const { return *types_; }
    ui::HtmlEditor* Editor() const { return editor_; }
    QPlainTextEdit* PlainEditor() const { return plain_; }
    QLabel* Head() const { return head_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showText(bool force = false);
    void storeText();
    QString column() const;

    bool html_;
    std::unique_ptr<db::Query> types_;
    QLabel* head_ = nullptr;
    ui::HtmlEditor* editor_ = nullptr;
    QPlainTextEdit* plain_ = nullptr;
    QPushButton* btnFormatLinks_ = nullptr;
    QPushButton* btnPaypal_ = nullptr;
    bool showing_ = false;
    bool typed_ = false;
};

// Modally with Full permission; `mode` 1 the HTML bodies, any other the plain-text bodies.
int ShowEmailCoverPageTemplates(TdmodMain2& data, int mode, QWidget* parent = nullptr,
                                const std::function<void(TdgEmailCvrPageTemplates&)>& prepare = {});
