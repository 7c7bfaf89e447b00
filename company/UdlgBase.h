// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The base of the program's dialogs: a client panel for the descendant's controls and a bottom
// panel with OK, Cancel and Help.
#pragma once

#include <QDialog>

class QPushButton;
class QWidget;

class TdlgBase : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgBase)

public:
    explicit TdlgBase(QWidget* parent = nullptr);
    ~TdlgBase() override;

    QWidget* Panel1 = nullptr; // the descendant's controls go here
    QWidget* pnlBase = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    int HelpContext = 0;

    // Descendants that validate re-declare btnOKClick and call this one when all is well.
    virtual void btnOKClick();
    virtual void btnCancelClick();
    virtual void btnHelpClick();

signals:
    // Help for a context (0: the contents).
    void helpRequested(int context);
};
