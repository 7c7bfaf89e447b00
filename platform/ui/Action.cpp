// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/ui/Action.h"

#include "platform/core/IconTheme.h"

namespace ui {

// Keeps the texts of a command in step: the setters for caption, hint and keys all rebuild the
// tool tip through updateToolTip(). Code that changes the text or the shortcuts through QAction
// itself leaves the tip as it was.
Action::Action(const QString& caption, const QString& hint, QObject* parent)
    : QAction(caption, parent)
{
    setCaption(caption);
    setHint(hint);
}

void Action::setCaption(const QString& caption)
{
    setText(caption);
    // An icon text of its own keeps the "&", so that buttons underline the accelerator and
    // take Alt with its letter; one made from the text would have it taken out.
    setIconText(caption);
    updateToolTip();
}

void Action::setHint(const QString& hint)
{
    hint_ = hint;
    setStatusTip(longHint(hint));
    updateToolTip();
}

void Action::setKeys(const QList<QKeySequence>& keys)
{
    setShortcuts(keys);
    updateToolTip();
}

void Action::setThemeIcon(const QString& name)
{
    setIcon(themeIcon(name));
}

void Action::updateToolTip()
{
    // A hint without a short part, such as "|Saves the record", falls back to the caption without
    // its accelerator: "&Save" gives "Save".
    QString tip = shortHint(hint_).isEmpty() ? plainCaption(text()) : shortHint(hint_);
    if (!shortcut().isEmpty())
        tip += QStringLiteral(" (%1)").arg(shortcut().toString(QKeySequence::NativeText));
    setToolTip(tip);
}

QString Action::plainCaption(const QString& caption)
{
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            // The second & is skipped too, so "&&" writes one; a single & at the end is dropped.
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

QString Action::shortHint(const QString& hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString Action::longHint(const QString& hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

QIcon themeIcon(const QString& name)
{
    // Called before each lookup, so that no caller has to set up the theme first.
    core::PrepareIconTheme();
    return QIcon::fromTheme(name);
}

} // namespace ui
