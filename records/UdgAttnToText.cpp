// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgAttnToText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/Action.h"
#include "ui_UdgAttnToText.h"

TdgAttnToText::TdgAttnToText(const QString& current, QWidget* parent)
    : TdlgBase(parent)
    , ui_(std::make_unique<Ui::TdgAttnToText>())
{
    setObjectName(QStringLiteral("dgAttnToText"));
    ui_->setupUi(Panel1);
    setWindowTitle(tr("Customize Attntion To"));
    setWindowIcon(ui::themeIcon(QStringLiteral("contact-new")));
    btnHelp->hide();
    // A text of one blank would not survive the form file: it is added here.
    ui_->cbxAttnTo->addItem(QStringLiteral(" "));
    SetText(current);
}

TdgAttnToText::~TdgAttnToText() = default;

std::optional<QString> TdgAttnToText::Execute(const QString& current, QWidget* parent)
{
    TdgAttnToText dialog(current, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Text();
}

QString TdgAttnToText::Text() const
{
    // Spaces count: "Attn. : " ends with the one before the name.
    return ui_->cbxAttnTo->currentText();
}

void TdgAttnToText::SetText(const QString& text)
{
    const int index = ui_->cbxAttnTo->findText(text);
    if (index >= 0)
        ui_->cbxAttnTo->setCurrentIndex(index);
    else
        ui_->cbxAttnTo->setEditText(text);
}
