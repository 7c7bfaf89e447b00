// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A WYSIWYG editor of an HTML text with its formatting bar: font and size, bold, italic,
// underline, colour, the clipboard, alignment and undo. Every e-mail text of the program is
// edited in it: message bodies, canned messages, cover pages, statement and layout texts.
#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QWidget>

class QAction;
class QComboBox;
class QFontComboBox;
class QTextEdit;
class QTextCharFormat;
class QToolBar;

namespace ui {

class HtmlEditor : public QWidget {
    Q_OBJECT

public:
    explicit HtmlEditor(QWidget* parent = nullptr);

    // The whole HTML document, as sent and stored.
    void setHtml(const QString& html);
    QString html() const;
    // The content of the body without the document head, as statement messages keep it.
    QString bodyHtml() const;
    // No text and no picture: only blanks, or nothing at all.
    bool isBlank() const;

    bool hasSelection() const;
    // Each applies to the selection, or at the caret for the text typed next.
    void applyFontFamily(const QString& family);
    // A size as the size list offers it: "10pt" or "10px".
    void applyFontSize(const QString& size);
    void applyColour(const QColor& colour);
    // The selection becomes a link to `url`; nothing without a selection.
    void linkSelection(const QString& url);
    // Inserts `text` at the caret and selects it.
    void insertAndSelect(const QString& text);

    // The sizes of the size list, in order.
    static QStringList FontSizes();

    // The colour dialog of the colour command; nothing when cancelled. Replaced by tests.
    std::function<std::optional<QColor>(const QColor& current)> ChooseColour;

    QTextEdit* textEdit() const { return edit_; }
    QToolBar* toolBar() const { return bar_; }
    QFontComboBox* fontList() const { return fonts_; }
    QComboBox* sizeList() const { return sizes_; }
    // The commands of the bar by object name (actBold, actColour, actAlignLeft...).
    QAction* command(const QString& name) const;

signals:
    void changed();

private:
    void merge(const QTextCharFormat& format);
    void showFormat();
    void chooseColour();

    QToolBar* bar_;
    QFontComboBox* fonts_;
    QComboBox* sizes_;
    QTextEdit* edit_;
    bool showing_ = false;
};

} // namespace ui
