// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UdlgLocalConnections.h"

#include <QPushButton>

#include "company/URunGuarded.h"
#include "platform/db/Dataset.h"
#include "ui_UdlgLocalConnections.h"

// Shows three values of the dataset's current row in plain edits and writes them back only on OK.
// The constructor fills the edits, so the caller must first place the dataset on the wanted row
// and keep it there. Dataset and prompt are held by reference and must outlive the dialog.
TdlgLocalConnections::TdlgLocalConnections(db::Dataset& connections, ui::Prompt& prompt,
                                           QWidget* parent)
    : TdlgBase(parent)
    , connections_(connections)
    , prompt_(prompt)
    , ui_(std::make_unique<Ui::TdlgLocalConnections>())
{
    setObjectName(QStringLiteral("dlgLocalConnections"));
    ui_->setupUi(Panel1);
    setWindowTitle(tr("Edit Local Connections"));
    btnHelp->hide();
    ui_->edtConnectionName->setText(
        connections_.value(QStringLiteral("ConnectionName")).toString());
    ui_->edtCompanyName->setText(connections_.value(QStringLiteral("CompanyName")).toString());
    ui_->edtDataPath->setText(connections_.value(QStringLiteral("DataPath")).toString());
}

TdlgLocalConnections::~TdlgLocalConnections() = default;

void TdlgLocalConnections::btnOKClick()
{
    // A failed post keeps the row in edit and the dialog open, so that OK can be tried again.
    const bool posted = RunGuarded(prompt_, [this] {
        // The row is already in edit when an earlier OK failed to post, or when the caller opened
        // it so.
        if (!connections_.isEditing())
            connections_.edit();
        connections_.setValue(QStringLiteral("ConnectionName"), ui_->edtConnectionName->text());
        connections_.setValue(QStringLiteral("CompanyName"), ui_->edtCompanyName->text());
        connections_.setValue(QStringLiteral("DataPath"), ui_->edtDataPath->text());
        connections_.post();
    });
    if (posted)
        TdlgBase::btnOKClick();
}

void TdlgLocalConnections::btnCancelClick()
{
    // Drops values that a failed OK left pending in the row.
    if (connections_.isEditing())
        connections_.cancel();
    TdlgBase::btnCancelClick();
}
