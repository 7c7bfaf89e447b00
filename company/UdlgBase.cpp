// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/UdlgBase.h"

#include <QHBoxLayout>
#include <QMetaMethod>
#include <QPushButton>
#include <QVBoxLayout>

#include "company/UHelp.h"
#include "platform/ui/Prompt.h"

// Builds a dialog with an empty client panel above a row of OK, Cancel and Help buttons, and
// routes each click to a virtual handler. OK and Cancel close the dialog with the accepted or
// rejected result. Help is offered to a connected listener first and opened here only when there
// is none.
TdlgBase::TdlgBase(QWidget* parent)
    : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(Panel1, 1);
    pnlBase = new QWidget(this);
    pnlBase->setObjectName(QStringLiteral("pnlBase"));
    auto* buttons = new QHBoxLayout(pnlBase);
    buttons->addStretch(1);
    btnOK = new QPushButton(tr("&OK"), pnlBase);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("&Cancel"), pnlBase);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(tr("&Help"), pnlBase);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    layout->addWidget(pnlBase);
    // Handlers are reached through virtual calls, so a descendant's re-declared one runs.
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

TdlgBase::~TdlgBase() = default;

void TdlgBase::btnOKClick()
{
    // Closes at once without checking input, so an override calls this only after its own
    // validation has passed.
    accept();
}

void TdlgBase::btnCancelClick()
{
    reject();
}

void TdlgBase::btnHelpClick()
{
    // The main window shows help for the dialogs it opens; a dialog opened by another window
    // opens its page itself.
    if (isSignalConnected(QMetaMethod::fromSignal(&TdlgBase::helpRequested))) {
        // One connected receiver is enough to hand over the whole job; the dialog then neither
        // opens a page nor reports a missing one.
        emit helpRequested(HelpContext);
        return;
    }
    // A false result means that no page could be opened, and the user is told so.
    if (!OpenHelpPage(HelpContext)) {
        ui::MessageBoxPrompt prompt(this);
        prompt.warning(HelpPageMissingText(HelpContext));
    }
}
