// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "mail/UdgMailMes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "company/URunGuarded.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "mail/UdgNewCustStatements.h"
#include "platform/db/Session.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/shell/Utilities.h"
#include "platform/ui/Action.h"
#include "platform/ui/Guards.h"
#include "platform/ui/HtmlEditor.h"
#include "platform/ui/Prompt.h"
#include "ui_UdgMailMes.h"

namespace {

// Loads the current row of data_.qMailBox into the dialog's fields and writes them back when the
// user saves. The constructor fills the lists and then calls FormShow, so the row must be current
// before the dialog is created. Save, outbox and send all go through SaveMessage, which only
// differs by the delivery status it is given. A sent message or a preview sets readOnly_, which
// blocks SaveMessage and stays set for the life of the dialog. SendNow and AddressBook are set by
// the opener between construction and showing.
const std::pair<const char*, const char*> kCharSets[] = {
    {"Western European (iso-8859-1)", "iso-8859-1"},
    {"Western European (Windows-1252)", "Windows-1252"},
    {"Central European (ISO)", "iso-8859-2"},
    {"Central European (windows-1250)", "windows-1250"},
    {"Unicode (utf-8)", "utf-8"},
    {"Traditional Chinese (big5)", "big5"},
    {"Simplified Chinese (gb2312)", "gb2312"}};

} // namespace

// FormShow comes last because it looks up the row's character set and layout with findData, which
// needs both lists already filled.
TdgMailMes::TdgMailMes(TdModMain& main, TdmodMain2& data, QWidget* parent)
    : QDialog(parent)
    , main_(main)
    , data_(data)
    , prompt_(data.Prompt())
    , ui_(std::make_unique<Ui::TdgMailMes>())
{
    setObjectName(QStringLiteral("dgMailMes"));
    ui_->setupUi(this);
    setWindowTitle(tr("Email Message"));
    setWindowIcon(ui::themeIcon(QStringLiteral("mail-message-new")));
    editor_ = new ui::HtmlEditor(this);
    editor_->setObjectName(QStringLiteral("edtBody"));
    ui_->layEditor->addWidget(editor_);
    // The charset name travels as item data: FormShow finds the entry by it and SaveMessage stores
    // it, so the visible text can change without touching stored rows.
    for (const auto& [text, value] : kCharSets)
        ui_->cbCharSet->addItem(QLatin1String(text), QLatin1String(value));
    FillStatementLayouts(data_, *ui_->cbLayout);
    const auto guard = [this](auto f) {
        return [this, f] { RunGuarded(prompt_, [&] { (this->*f)(); }); };
    };
    connect(ui_->btnSaveOutbox, &QPushButton::clicked, this,
            guard(&TdgMailMes::btnSaveOutboxClick));
    connect(ui_->btnSaveDraft, &QPushButton::clicked, this, guard(&TdgMailMes::btnSaveDraftClick));
    connect(ui_->btnSendNow, &QPushButton::clicked, this, guard(&TdgMailMes::btnSendNowClick));
    connect(ui_->btnCancel, &QPushButton::clicked, this, guard(&TdgMailMes::btnCancelClick));
    connect(ui_->btnPaypal, &QToolButton::clicked, this, [this] {
        editor_->textEdit()->textCursor().insertText(QStringLiteral("%PaypalLinkAmountDue%"));
    });
    // Shared by the To and CC buttons. The callback works on copies, so the three fields change
    // only when it returns true.
    const auto addresses = [this] {
        QString to = ui_->edtTo->text(), cc = ui_->edtCC->text(), bcc = ui_->edtBCC->text();
        if (AddressBook && AddressBook(to, cc, bcc)) {
            ui_->edtTo->setText(to);
            ui_->edtCC->setText(cc);
            ui_->edtBCC->setText(bcc);
        }
    };
    connect(ui_->btnTo, &QPushButton::clicked, this, addresses);
    connect(ui_->btnCC, &QPushButton::clicked, this, addresses);
    ui_->btnSendNow->setIcon(ui::themeIcon(QStringLiteral("mail-send")));
    ui_->btnSaveDraft->setIcon(ui::themeIcon(QStringLiteral("document-save")));
    resize(760, 560);
    FormShow();
}

// Runs however the dialog was closed. The widgets are still there, as ui_ is released only after
// this body.
TdgMailMes::~TdgMailMes()
{
    StoreDefaults();
}

void TdgMailMes::FormShow()
{
    db::Query& q = data_.qMailBox;
    const auto v = [&](const char* f) { return q.value(QLatin1String(f)).toString(); };
    ui_->edtFromEmail->setText(v("FromEmail"));
    ui_->edtFromName->setText(v("FromName"));
    ui_->edtTo->setText(v("ToEmail"));
    ui_->edtCC->setText(v("CC"));
    ui_->edtBCC->setText(v("BCC"));
    ui_->edtSubject->setText(v("Subject"));
    // A row with an empty or unlisted charset gives -1 here and is shown as utf-8, which the next
    // save then stores.
    const int cs = ui_->cbCharSet->findData(v("CharSet"));
    ui_->cbCharSet->setCurrentIndex(cs >= 0 ? cs
                                            : ui_->cbCharSet->findData(QStringLiteral("utf-8")));
    // An unlisted LayoutID gives -1, and max(0, -1) selects the first layout; a layout found at
    // position 2 stays 2.
    ui_->cbLayout->setCurrentIndex(std::max(0, ui_->cbLayout->findData(v("LayoutID"))));
    editor_->setHtml(v("Body"));
    if (q.value(QStringLiteral("DeliveryStatusID")).toInt() == TdmodMain2::kStatusSent)
        SetReadOnly();
}

// The opener assigns AddressBook after the constructor, so the buttons can be decided only here.
// readOnly_ is tested again, or showing the dialog would undo what SetReadOnly disabled.
void TdgMailMes::showEvent(QShowEvent* event)
{
    ui_->btnTo->setEnabled(AddressBook != nullptr && !readOnly_);
    ui_->btnCC->setEnabled(AddressBook != nullptr && !readOnly_);
    QDialog::showEvent(event);
}

// Replaces the row's own body, which the constructor has already loaded; the other fields keep the
// row's values.
void TdgMailMes::SetPreview(const QString& html)
{
    preview_ = true;
    editor_->setHtml(html);
    SetReadOnly();
}

void TdgMailMes::SetReadOnly()
{
    readOnly_ = true;
    // Read-only rather than disabled, so that the text can still be selected and copied.
    for (QLineEdit* e : {ui_->edtFromEmail, ui_->edtFromName, ui_->edtTo, ui_->edtCC, ui_->edtBCC,
                         ui_->edtSubject})
        e->setReadOnly(true);
    ui_->cbCharSet->setEnabled(false);
    ui_->cbLayout->setEnabled(false);
    editor_->textEdit()->setReadOnly(true);
    editor_->toolBar()->hide();
    ui_->btnPaypal->hide();
    ui_->btnCancel->setText(tr("&Close"));
    ui_->btnSendNow->setEnabled(false);
    ui_->btnTo->setEnabled(false);
    ui_->btnCC->setEnabled(false);
    // Saving would queue a sent message again or keep a preview's filled-in values for good.
    ui_->btnSaveDraft->setEnabled(false);
    ui_->btnSaveOutbox->setEnabled(false);
}

// Stops at the first failing check and reports only that one. From and To must be valid, while CC
// and BCC may be blank: a CC of two spaces passes, "abc" is put to the address check.
bool TdgMailMes::ValidateForOutbox()
{
    const auto valid = [](const QLineEdit* e) {
        return TdModMain::ValidateEmailAddress(e->text().trimmed()).valid;
    };
    QString error;
    if (!valid(ui_->edtFromEmail))
        error = tr("Cannot save to outbox. Invalid \"From Email\"");
    else if (!valid(ui_->edtTo))
        error = tr("Cannot save to outbox. Invalid \"To Email\"");
    else if (!ui_->edtCC->text().trimmed().isEmpty() && !valid(ui_->edtCC))
        error = tr("Cannot save to outbox. Invalid \"CC Email\"");
    else if (!ui_->edtBCC->text().trimmed().isEmpty() && !valid(ui_->edtBCC))
        error = tr("Cannot save to outbox. Invalid \"BCC Email\"");
    else if (ui_->edtSubject->text().trimmed().isEmpty())
        error = tr("Cannot save to outbox. \"Subject\" is not filled in");
    if (error.isEmpty())
        return true;
    prompt_.error(error);
    return false;
}

// Copies the fields into the row with the given status and posts it. A read-only dialog returns
// without a message, so callers cannot tell from here that nothing was stored.
void TdgMailMes::SaveMessage(int status)
{
    if (readOnly_)
        return;
    db::Query& q = data_.qMailBox;
    // The row may already be in edit state, in which case its pending changes are kept and posted
    // together with these.
    if (!q.isEditing())
        q.edit();
    q.setValue(QStringLiteral("FromEmail"), ui_->edtFromEmail->text().trimmed());
    q.setValue(QStringLiteral("FromName"), ui_->edtFromName->text().trimmed());
    q.setValue(QStringLiteral("ToEmail"), ui_->edtTo->text().trimmed());
    q.setValue(QStringLiteral("CC"), ui_->edtCC->text().trimmed());
    q.setValue(QStringLiteral("BCC"), ui_->edtBCC->text().trimmed());
    q.setValue(QStringLiteral("Subject"), ui_->edtSubject->text().trimmed());
    q.setValue(QStringLiteral("CharSet"), ui_->cbCharSet->currentData());
    q.setValue(QStringLiteral("LayoutID"), ui_->cbLayout->currentData());
    q.setValue(QStringLiteral("Body"), editor_->bodyHtml());
    q.setValue(QStringLiteral("DeliveryStatusID"), status);
    q.post();
    // With cached updates, post leaves the change in the dataset, and applyUpdates has to pass it
    // on.
    if (q.cachedUpdates())
        q.applyUpdates({true});
}

// A draft is not validated, so an unfinished message without recipient or subject can be kept.
void TdgMailMes::btnSaveDraftClick()
{
    SaveMessage(TdmodMain2::kStatusDraft);
    accept();
}

void TdgMailMes::btnSaveOutboxClick()
{
    if (!ValidateForOutbox())
        return;
    SaveMessage(TdmodMain2::kStatusOutbox);
    accept();
}

// Saves under the status the row already has, since pressing the button does not itself make the
// message sent. The row is stored before the question because SendNow works from the row, not from
// these fields. Answering No leaves the dialog open with the edits stored.
void TdgMailMes::btnSendNowClick()
{
    if (!ValidateForOutbox())
        return;
    SaveMessage(data_.qMailBox.value(QStringLiteral("DeliveryStatusID")).toInt());
    if (!prompt_.confirm(tr("Send the current Message")))
        return;
    ui::WaitCursor wait;
    ui_->lblStatus->setText(tr("Sending Now. Please Wait ..."));
    if (SendNow)
        SendNow();
    accept();
}

// Drops an edit still pending on the row, so it is not left in edit state for the messages window.
// Also serves as Close in a read-only dialog.
void TdgMailMes::btnCancelClick()
{
    if (data_.qMailBox.isEditing())
        data_.qMailBox.cancel();
    reject();
}

void TdgMailMes::StoreDefaults()
{
    StoreSenderDefaults(main_.RegSettings(), ui_->edtFromName->text(), ui_->edtFromEmail->text());
}
