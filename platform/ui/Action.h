// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A command of a window with the program's caption ("&Save": S is the accelerator, "&&" one
// ampersand) and hint: "Short|Long" gives the tool tip before the bar and the status bar text
// after it; a hint without a bar is both.
#pragma once

#include <QAction>

namespace ui {

class Action : public QAction {
    Q_OBJECT

public:
    explicit Action(const QString& caption, const QString& hint = {}, QObject* parent = nullptr);

    void setCaption(const QString& caption) { setText(caption); }
    QString caption() const { return text(); }
    void setHint(const QString& hint);
    const QString& hint() const { return hint_; }

    // The caption as shown, accelerators taken out ("Options && &Layouts" -> "Options & Layouts").
    static QString plainCaption(const QString& caption);
    static QString shortHint(const QString& hint);
    static QString longHint(const QString& hint);

private:
    QString hint_;
};

} // namespace ui
