// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "maintenance/UTextSettings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "platform/core/Error.h"
#include "ui_UTextSettings.h"

TTextSettings::TTextSettings(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TTextSettings>())
{
    ui->setupUi(this);
    ui->cbxQualifier->setCurrentIndex(1);
    // toggled fires for the button that goes off as well as for the one that goes on; the test of
    // `on` makes one choice run the handler once.
    for (QRadioButton* b : {ui->rbCSV, ui->rbTab, ui->rbCustom})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                fileTypeChanged();
        });
    for (QRadioButton* b : {ui->rbSepComma, ui->rbSepTab, ui->rbSepSemicolon, ui->rbSepSpace,
                            ui->rbSepNone, ui->rbSepOthers, ui->rbCRLF, ui->rbCR, ui->rbLF})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                emit changed();
        });
    connect(ui->edtSepOther, &QLineEdit::textChanged, this, [this] { emit changed(); });
    connect(ui->cbxQualifier, &QComboBox::currentTextChanged, this, [this] { emit changed(); });
    fileTypeChanged();
}

TTextSettings::~TTextSettings() = default;

void TTextSettings::SetFileTypeCaption(const QString& caption)
{
    ui->grpFileType->setTitle(caption);
}

// CSV and Tab are presets: they write their separator, CRLF and qualifier entry 1 into the
// controls, so Dialect() can read the controls alone. Custom keeps what is set as its starting
// point. A control that moves emits changed() too, so listeners may hear several signals for one
// choice, the last one after all are set.
void TTextSettings::fileTypeChanged()
{
    const bool custom = ui->rbCustom->isChecked();
    if (!custom) {
        (ui->rbTab->isChecked() ? ui->rbSepTab : ui->rbSepComma)->setChecked(true);
        ui->rbCRLF->setChecked(true);
        ui->cbxQualifier->setCurrentIndex(1);
    }
    for (QWidget* w :
         {static_cast<QWidget*>(ui->grpFieldSeparator),
          static_cast<QWidget*>(ui->grpRecordSeparator), static_cast<QWidget*>(ui->cbxQualifier),
          static_cast<QWidget*>(ui->lblQualifier)})
        w->setEnabled(custom);
    emit changed();
}

bool TTextSettings::IsCSV() const
{
    return ui->rbCSV->isChecked();
}

text::DelimitedDialect TTextSettings::Dialect() const
{
    text::DelimitedDialect d;
    // Comma has no branch and leaves the separator that a new DelimitedDialect starts with.
    if (ui->rbSepTab->isChecked())
        d.separator = QLatin1Char('\t');
    else if (ui->rbSepSemicolon->isChecked())
        d.separator = QLatin1Char(';');
    else if (ui->rbSepSpace->isChecked())
        d.separator = QLatin1Char(' ');
    else if (ui->rbSepNone->isChecked())
        d.separator = QChar();
    else if (ui->rbSepOthers->isChecked()) {
        if (ui->edtSepOther->text().isEmpty())
            throw core::Error(tr("Type the separator character in the box beside \"Others\""));
        // Only the first character counts: "ab" gives 'a'.
        d.separator = ui->edtSepOther->text().at(0);
    }
    d.recordEnd = ui->rbCR->isChecked()   ? QStringLiteral("\r")
                  : ui->rbLF->isChecked() ? QStringLiteral("\n")
                                          : QStringLiteral("\r\n");
    // An empty typed qualifier means none, as "None" does.
    const QString q = ui->cbxQualifier->currentText();
    // The box can hold typed text while its index is still 0, so entry 0 counts as no qualifier
    // only if the text is still its own. In the remaining cases the first character is taken.
    d.qualifier = (ui->cbxQualifier->currentIndex() == 0 && q == ui->cbxQualifier->itemText(0)) ||
                          q.isEmpty() || q == QLatin1String("None")
                      ? QChar()
                      : q.at(0);
    return d;
}
