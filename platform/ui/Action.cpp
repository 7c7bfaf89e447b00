// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/ui/Action.h"

namespace ui {

Action::Action(const QString& caption, const QString& hint, QObject* parent)
    : QAction(caption, parent)
{
    setHint(hint);
}

void Action::setHint(const QString& hint)
{
    hint_ = hint;
    setToolTip(shortHint(hint).isEmpty() ? plainCaption(text()) : shortHint(hint));
    setStatusTip(longHint(hint));
}

QString Action::plainCaption(const QString& caption)
{
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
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

} // namespace ui
