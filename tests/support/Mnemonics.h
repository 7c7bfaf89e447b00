// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Finds keyboard accelerators (Alt with the letter after "&") that two controls of one window,
// or two commands of one menu, share: the second can then not be reached by its key.
#pragma once

#include <map>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>

namespace testsupport {

// The letter of a caption's accelerator, lower case; a null character when it has none.
inline QChar MnemonicOf(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].toLower();
    }
    return {};
}

// Clashes among the visible commands of one menu and of its submenus, each as
// "Menu: Alt+X: &First, Fi&xed".
inline QStringList MenuMnemonicClashes(const QMenu* menu)
{
    QStringList clashes;
    std::map<QChar, QStringList> owners;
    for (QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        const QChar c = MnemonicOf(a->text());
        if (!c.isNull())
            owners[c] << a->text();
        if (a->menu())
            clashes << MenuMnemonicClashes(a->menu());
    }
    for (const auto& [c, texts] : owners)
        if (texts.size() > 1)
            clashes << QStringLiteral("%1: Alt+%2: %3")
                           .arg(menu->title(), QString(c.toUpper()),
                                texts.join(QStringLiteral(", ")));
    return clashes;
}

// Clashes among the controls that a window shows at once (each page of its tab pages in turn),
// its menu bar and its menus, each as "Alt+X: &First (name), Fi&xed (name)".
inline QStringList MnemonicClashes(QWidget* window)
{
    QSet<QString> clashes;
    const auto visible = [window](const QWidget* w) {
        return w->window() == window && w->isVisibleTo(window);
    };
    const auto checkShown = [&] {
        std::map<QChar, QStringList> owners;
        const auto add = [&](const QString& caption, const QWidget* w) {
            const QChar c = MnemonicOf(caption);
            if (!c.isNull())
                owners[c] << QStringLiteral("%1 (%2)").arg(caption, w->objectName());
        };
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!visible(w))
                continue;
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                add(b->text(), w);
            else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
                add(l->text(), w);
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                add(g->title(), w);
            else if (auto* t = qobject_cast<QTabBar*>(w))
                for (int i = 0; i < t->count(); ++i)
                    if (t->isTabVisible(i))
                        add(t->tabText(i), w);
        }
        if (auto* bar = window->findChild<QMenuBar*>(); bar && visible(bar))
            for (QAction* a : bar->actions())
                if (a->isVisible())
                    add(a->text(), bar);
        for (const auto& [c, texts] : owners)
            if (texts.size() > 1)
                clashes << QStringLiteral("Alt+%1: %2")
                               .arg(QString(c.toUpper()), texts.join(QStringLiteral(", ")));
    };
    checkShown();
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!visible(tabs))
            continue;
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            checkShown();
        }
        tabs->setCurrentIndex(current);
    }
    if (auto* bar = window->findChild<QMenuBar*>())
        for (QAction* a : bar->actions())
            if (a->menu())
                for (const QString& c : MenuMnemonicClashes(a->menu()))
                    clashes << c;
    QStringList out(clashes.begin(), clashes.end());
    out.sort();
    return out;
}

} // namespace testsupport
