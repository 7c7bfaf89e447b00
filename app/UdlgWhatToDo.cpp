// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UdlgWhatToDo.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>

#include "platform/ui/Action.h"
#include "ui_UdlgWhatToDo.h"

// Shows a dialog with two command buttons and a close button. The window that opens it must set
// the two std::function members before exec(), as a button whose member is empty just closes the
// dialog. Either command ends in accept(), the close button in reject().
TdlgWhatToDo::TdlgWhatToDo(QWidget* parent)
    : QDialog(parent)
    , ui_(std::make_unique<Ui::TdlgWhatToDo>())
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("dlgWhatToDo"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui_->BitBtn2->setIcon(ui::themeIcon(QStringLiteral("document-new")));
    ui_->BitBtn4->setIcon(ui::themeIcon(QStringLiteral("network-server")));
    ui_->BitBtn3->setIcon(ui::themeIcon(QStringLiteral("window-close")));
    for (QPushButton* b : {ui_->BitBtn2, ui_->BitBtn4, ui_->BitBtn3})
        b->setIconSize(QSize(24, 24));
    ui_->BitBtn2->setDefault(true);
    connect(ui_->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(ui_->BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    connect(ui_->BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TdlgWhatToDo::~TdlgWhatToDo() = default;

void TdlgWhatToDo::showEvent(QShowEvent* event)
{
    setWindowTitle(QApplication::applicationDisplayName());
    QDialog::showEvent(event);
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void TdlgWhatToDo::BitBtn2Click()
{
    // Hidden before the command runs, so that the command's windows do not open over this dialog.
    // The guard ends exec() with accept() even when the command throws.
    hide();
    const auto done = qScopeGuard([this] { accept(); });
    if (NewDatabase)
        NewDatabase();
}

void TdlgWhatToDo::BitBtn4Click()
{
    hide();
    const auto done = qScopeGuard([this] { accept(); });
    if (ConnectToExisting)
        ConnectToExisting();
}
