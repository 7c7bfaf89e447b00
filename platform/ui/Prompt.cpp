// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace ui {

namespace {

QWidget* owner(QWidget* parent)
{
    return parent ? parent : QApplication::activeWindow();
}

QString title()
{
    return QApplication::applicationDisplayName();
}

} // namespace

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
    if (!ok)
        return std::nullopt;
    return text;
}

} // namespace ui
