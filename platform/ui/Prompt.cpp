// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

// Puts messages and questions to the user through modal Qt boxes and turns the button pressed into
// a plain answer. Prompt::choose() is a fallback built on the virtual confirm() and
// confirmOrCancel(), while MessageBoxPrompt overrides it with a box that shows the given labels.
// In both, the result is an index into the button list, and backing out counts as the last button,
// so callers should put the harmless choice there.
QWidget* owner(QWidget* parent)
{
    return parent ? parent : QApplication::activeWindow();
}

QString title()
{
    return QApplication::applicationDisplayName();
}

} // namespace

int Prompt::choose(const QString& text, const QStringList& buttons)
{
    const int last = static_cast<int>(buttons.size()) - 1;
    // The labels are not shown here: Yes stands for the first button and No for the last.
    if (buttons.size() <= 2)
        return confirm(text) ? 0 : last;
    // For "Save", "Discard", "Stay" the answers Yes, No and Cancel give 0, 1 and 2. With more
    // buttons, those between the second and the last are never returned.
    switch (confirmOrCancel(text)) {
    case Answer::Yes:
        return 0;
    case Answer::No:
        return 1;
    default:
        return last;
    }
}

void MessageBoxPrompt::information(const QString& text)
{
    QMessageBox::information(owner(parent_), title(), text);
}

void MessageBoxPrompt::warning(const QString& text)
{
    QMessageBox::warning(owner(parent_), title(), text);
}

void MessageBoxPrompt::error(const QString& text)
{
    QMessageBox::critical(owner(parent_), title(), text);
}

bool MessageBoxPrompt::confirm(const QString& text)
{
    // Closing the box is not Yes and so counts as a refusal.
    return QMessageBox::question(owner(parent_), title(), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

Answer MessageBoxPrompt::confirmOrCancel(const QString& text)
{
    switch (QMessageBox::question(owner(parent_), title(), text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> MessageBoxPrompt::input(const QString& caption, const QString& label,
                                               const QString& initial, bool secret)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(owner(parent_), caption, label,
                              secret ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    // ok tells a cancelled dialog from an empty text that was accepted; the latter is returned as
    // an empty string.
    if (!ok)
        return std::nullopt;
    return text;
}

} // namespace ui

namespace ui {

int MessageBoxPrompt::choose(const QString& text, const QStringList& buttons)
{
    QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::NoButton, owner(parent_));
    QList<QAbstractButton*> added;
    for (int i = 0; i < buttons.size(); ++i) {
        const bool last = i == buttons.size() - 1;
        // The first test wins, so a single button gets the accept role. Roles let the platform
        // arrange the buttons, which is why the answer is looked up in added and not by position
        // on screen.
        added << box.addButton(buttons[i], i == 0 ? QMessageBox::AcceptRole
                                           : last ? QMessageBox::RejectRole
                                                  : QMessageBox::DestructiveRole);
    }
    // Enter takes the first button, Escape or closing the box the last. front() and back() need a
    // list that is not empty.
    if (!added.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(added.front()));
        box.setEscapeButton(added.back());
    }
    box.exec();
    const int at = static_cast<int>(added.indexOf(box.clickedButton()));
    // A button that is not in the list counts as the last one; with an empty list the result is
    // -1.
    return at < 0 ? static_cast<int>(buttons.size()) - 1 : at;
}

} // namespace ui
