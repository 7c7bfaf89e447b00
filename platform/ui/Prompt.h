// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The prompt service: every message box and question of the program goes through it, so that
// the program shows real dialogs and tests answer from a script.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

enum class Answer { Yes, No, Cancel };

class Prompt {
public:
    Prompt() = default;
    virtual ~Prompt() = default;
    Prompt(const Prompt&) = delete;
    Prompt& operator=(const Prompt&) = delete;

    virtual void information(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    // Yes/No question: true for Yes.
    virtual bool confirm(const QString& text) = 0;
    // Yes/No/Cancel question.
    virtual Answer confirmOrCancel(const QString& text) = 0;
    // A line of text; nothing when the user cancels.
    virtual std::optional<QString> input(const QString& caption, const QString& label,
                                         const QString& initial = {}, bool secret = false) = 0;
    // A question with buttons of its own ("Retry", "Discard", "Keep open"); the index of the
    // button chosen, the last one when the box is closed. Up to three buttons, which prompts
    // without buttons of their own take as Yes, No and Cancel.
    virtual int choose(const QString& text, const QStringList& buttons);
};

// Message boxes over the active window.
class MessageBoxPrompt final : public Prompt {
public:
    explicit MessageBoxPrompt(QWidget* parent = nullptr)
        : parent_(parent)
    {}
    void information(const QString& text) override;
    void warning(const QString& text) override;
    void error(const QString& text) override;
    bool confirm(const QString& text) override;
    Answer confirmOrCancel(const QString& text) override;
    std::optional<QString> input(const QString& caption, const QString& label,
                                 const QString& initial, bool secret) override;
    int choose(const QString& text, const QStringList& buttons) override;

private:
    QWidget* parent_;
};

} // namespace ui
