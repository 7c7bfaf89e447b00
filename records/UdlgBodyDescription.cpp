// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdlgBodyDescription.h"

#include <QPushButton>

#include "platform/db/Dataset.h"
#include "platform/ui/Action.h"
#include "ui_UdlgBodyDescription.h"

namespace {
// Edits the Description of the current line in a memo and writes each change into the dataset row
// as it is typed, keeping to kMaxLength and showing the characters left. The row is put into edit
// mode but not posted here, so that remains with the caller.
const QString kDescription = QStringLiteral("Description");
}

TdlgBodyDescription::TdlgBodyDescription(db::Dataset& lines, QWidget* parent)
    : TdlgBase(parent)
    , ui_(std::make_unique<Ui::TdlgBodyDescription>())
    , lines_(lines)
{
    setObjectName(QStringLiteral("dlgBodyDescription"));
    ui_->setupUi(Panel1);
    setWindowTitle(tr("Description Memo Text"));
    setWindowIcon(ui::themeIcon(QStringLiteral("accessories-text-editor")));
    loading_ = true;
    if (lines_.isActive() && !lines_.isEmpty())
        ui_->memDescription->setPlainText(lines_.value(kDescription).toString());
    loading_ = false;
    ui_->lblCharsLeft->setText(CharactersLeftText());
    // Connected only after the stored text is in the memo, so merely opening the dialog does not
    // start an edit of the row.
    connect(ui_->memDescription, &QPlainTextEdit::textChanged, this, [this] { textChanged(); });
    // Enter makes a new line in the memo; Ctrl+Enter or the button accepts.
    btnOK->setDefault(false);
    btnOK->setAutoDefault(false);
    btnOK->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
}

TdlgBodyDescription::~TdlgBodyDescription() = default;

int TdlgBodyDescription::Execute(db::Dataset& lines, QWidget* parent)
{
    TdlgBodyDescription dialog(lines, parent);
    return dialog.exec();
}

QString TdlgBodyDescription::Text() const
{
    return ui_->memDescription->toPlainText();
}

// Raises the memo's textChanged signal, so the text is cut to length and written to the row just
// like typed text.
void TdlgBodyDescription::SetText(const QString& text)
{
    ui_->memDescription->setPlainText(text);
}

QString TdlgBodyDescription::CharactersLeftText() const
{
    return QStringLiteral("%1 characters left").arg(kMaxLength - Text().size());
}

void TdlgBodyDescription::showEvent(QShowEvent* event)
{
    TdlgBase::showEvent(event);
    ui_->memDescription->setFocus();
    ui_->memDescription->moveCursor(QTextCursor::End);
}

void TdlgBodyDescription::textChanged()
{
    if (loading_)
        return;
    QString text = Text();
    if (text.size() > kMaxLength) {
        // The column holds no more; what goes past it is not taken.
        text.truncate(kMaxLength);
        // setPlainText raises textChanged again; the flag makes that nested call return at once.
        // It also resets the cursor, hence the move to the end. A paste that runs 10 over loses
        // the last 10 characters of the whole text, and the label then reads "0 characters left".
        loading_ = true;
        ui_->memDescription->setPlainText(text);
        ui_->memDescription->moveCursor(QTextCursor::End);
        loading_ = false;
    }
    ui_->lblCharsLeft->setText(CharactersLeftText());
    if (!lines_.isActive())
        return;
    // A row already being edited is left in that state; otherwise an empty dataset gets a new row
    // and a filled one has its current row edited.
    if (!lines_.isEditing()) {
        if (lines_.isEmpty())
            lines_.append();
        else
            lines_.edit();
    }
    // A cleared memo is stored as null, not as an empty string.
    lines_.setValue(kDescription, text.isEmpty() ? QVariant() : QVariant(text));
}
