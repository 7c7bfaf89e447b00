// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A prompt that shows nothing: it keeps every message in order and answers questions from a
// script the test gives it. A question with no scripted answer fails loudly.
#pragma once

#include <deque>
#include <stdexcept>
#include <variant>

#include <QStringList>

#include "platform/ui/Prompt.h"

namespace testsupport {

class ScriptedPrompt final : public ui::Prompt {
public:
    using Reply = std::variant<ui::Answer, QString, std::monostate>; // monostate: cancel input

    void answer(ui::Answer a) { replies.push_back(a); }
    void answerText(const QString& text) { replies.push_back(text); }
    void cancelInput() { replies.push_back(std::monostate{}); }

    void information(const QString& text) override { shown << text; }
    void warning(const QString& text) override { shown << text; }
    void error(const QString& text) override
    {
        shown << text;
        errors << text;
    }
    bool confirm(const QString& text) override { return next(text) == ui::Answer::Yes; }
    ui::Answer confirmOrCancel(const QString& text) override { return next(text); }
    std::optional<QString> input(const QString&, const QString& label, const QString&,
                                 bool) override
    {
        asked << label;
        if (replies.empty())
            throw std::logic_error("unexpected input request: " + label.toStdString());
        const Reply r = replies.front();
        replies.pop_front();
        if (const auto* s = std::get_if<QString>(&r))
            return *s;
        return std::nullopt;
    }

    QStringList shown;  // every message and question, in order
    QStringList errors; // error boxes only
    QStringList asked;  // questions and input labels
    std::deque<Reply> replies;

private:
    ui::Answer next(const QString& text)
    {
        shown << text;
        asked << text;
        if (replies.empty())
            throw std::logic_error("unexpected question: " + text.toStdString());
        const Reply r = replies.front();
        replies.pop_front();
        if (const auto* a = std::get_if<ui::Answer>(&r))
            return *a;
        throw std::logic_error("a text answer was scripted for a question");
    }
};

} // namespace testsupport
