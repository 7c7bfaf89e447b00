// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A command of a window with the program's caption ("&Save": S is the accelerator, "&&" one
// ampersand) and hint: "Short|Long" gives the tool tip before the bar and the status bar text
// after it; a hint without a bar is both. Tool buttons show the caption with its accelerator
// underlined, and Alt with that letter presses them.
#pragma once

#include <QAction>
#include <QIcon>
#include <QKeySequence>

namespace ui {

class Action : public QAction {
    Q_OBJECT

public:
    explicit Action(const QString& caption, const QString& hint = {}, QObject* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return text(); }
    void setHint(const QString& hint);
    const QString& hint() const { return hint_; }
    // Keys besides the accelerator (Ctrl+S, F5); the tool tip names the first.
    void setKeys(const QList<QKeySequence>& keys);
    // An icon of the program's icon theme (see themeIcon).
    void setThemeIcon(const QString& name);

    // The caption as shown, accelerators taken out ("Options && &Layouts" -> "Options & Layouts").
    static QString plainCaption(const QString& caption);
    static QString shortHint(const QString& hint);
    static QString longHint(const QString& hint);

private:
    void updateToolTip();
    QString hint_;
};

// An icon of the desktop's theme, or of the freedesktop theme that the program ships with
// (Adwaita) when the desktop has none or lacks the icon, so the look does not depend on it.
QIcon themeIcon(const QString& name);

} // namespace ui
