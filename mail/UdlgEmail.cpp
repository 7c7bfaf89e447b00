// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "mail/UdlgEmail.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "mail/AFQuickMail.h"
#include "platform/core/Error.h"
#include "platform/mail/Error.h"
#include "platform/mail/MailMessage.h"
#include "platform/ui/Action.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "ui_UdlgEmail.h"

namespace {

// Lets the user revise a composed message and hands it to the mail program through TAFQuickMail.
// LoadEmail spreads the request over the form, one address or file a line, and from then on the
// widgets hold the only current state: the line getters read them afresh for the address book and
// for sending. The dialog ends as accepted only after SendMail reports success, and
// ShowQuickEmailDialog turns that into its result.
QStringList linesOf(const QPlainTextEdit* edit)
{
    return edit->toPlainText().split(QLatin1Char('\n'));
}

// Trims each line and drops the blank ones: "a.pdf", an empty line and " b.pdf " give two entries,
// a.pdf and b.pdf.
QStringList nonBlank(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

// A request's list (addresses separated by ", ") one address a line; a text that does not read
// as addresses is shown as it is, for the user to mend.
QString addressLines(const QString& list)
{
    try {
        QStringList lines;
        for (const mail::Address& a : mail::parseAddressList(list))
            lines << a.toDisplayText();
        return lines.join(QLatin1Char('\n'));
    } catch (const mail::MailError&) {
        return list;
    }
}

} // namespace

// Keeps its own copy of the services, but the prompt is held by reference: services.Prompt must
// not be null and must outlive the dialog. The mailer is a child object, which Qt deletes with the
// dialog.
TdlgEmail::TdlgEmail(const TQuickEmailServices& services, QWidget* parent)
    : TdlgBase(parent)
    , services_(services)
    , prompt_(*services.Prompt)
    , ui_(std::make_unique<Ui::TdlgEmail>())
    , mailer_(new TAFQuickMail(*services.Prompt, this))
{
    setObjectName(QStringLiteral("dlgEmail"));
    ui_->setupUi(Panel1);
    setWindowTitle(tr("Quick Email"));
    setWindowIcon(ui::themeIcon(QStringLiteral("mail-message-new")));
    HelpContext = 75;
    // The dialog's own buttons end it.
    pnlBase->hide();
    mailer_->Program = services_.Program;
    // The mail program sends from the account its user chose there; a sender typed here
    // would not reach it.
    ui_->lblFrom->hide();
    ui_->cboxFrom->hide();

    const std::pair<QPushButton*, const char*> icons[] = {
        {ui_->btnTo, "x-office-address-book"}, {ui_->btnCC, "x-office-address-book"},
        {ui_->btnAttach, "mail-attachment"},   {ui_->btnDelete, "edit-delete"},
        {ui_->btnSendNow, "mail-send"},        {ui_->btnCompose, "mail-message-new"},
        {ui_->btnClose, "window-close"}};
    for (const auto& [button, icon] : icons) {
        button->setIcon(ui::themeIcon(QLatin1String(icon)));
        // Push buttons in a QDialog are auto-default; left so, Enter in the subject line could
        // press one of them.
        button->setAutoDefault(false);
    }
    // The hooks are tested once, here, so they must be set in the services before the dialog is
    // built.
    ui_->btnTo->setEnabled(bool(services_.AddressBook));
    ui_->btnCC->setEnabled(bool(services_.AddressBook));
    ui_->btnAttach->setEnabled(bool(services_.ChooseAttachment));
    connect(ui_->btnTo, &QPushButton::clicked, this, [this] { btnAddressClick(); });
    // Both address buttons open the same window, since it edits the To and cc lines together.
    connect(ui_->btnCC, &QPushButton::clicked, this, [this] { btnAddressClick(); });
    connect(ui_->btnAttach, &QPushButton::clicked, this, [this] { btnAttachClick(); });
    connect(ui_->btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(ui_->btnSendNow, &QPushButton::clicked, this, [this] { btnSendNowClick(); });
    connect(ui_->btnCompose, &QPushButton::clicked, this, [this] { btnSendNowClick(); });
    connect(ui_->btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    resize(640, 560);
}

TdlgEmail::~TdlgEmail() = default;

// Replaces whatever the form held, attachments included, so a second call does not add to the
// first message.
void TdlgEmail::LoadEmail(const TEmailProperties& email)
{
    ui_->memTo->setPlainText(addressLines(email.ToAddress));
    ui_->memCC->setPlainText(addressLines(email.CCAddress));
    ui_->lstAttachments->clear();
    ui_->lstAttachments->addItems(nonBlank(email.Attachments));
    ui_->edtSubject->setText(email.Subject);
    ui_->memBody->setPlainText(email.Body);
}

// Blank lines are kept, and an empty box gives a list of one empty string rather than an empty
// list; callers must allow for that.
QStringList TdlgEmail::ToLines() const
{
    return linesOf(ui_->memTo);
}

QStringList TdlgEmail::CcLines() const
{
    return linesOf(ui_->memCC);
}

QStringList TdlgEmail::Attachments() const
{
    QStringList files;
    for (int i = 0; i < ui_->lstAttachments->count(); ++i)
        files << ui_->lstAttachments->item(i)->text();
    return files;
}

void TdlgEmail::btnAddressClick()
{
    if (!services_.AddressBook)
        return;
    // The address book changes these copies; the boxes are written only after it returns true, so
    // cancelling leaves them as they were.
    QStringList to = ToLines();
    QStringList cc = CcLines();
    if (!services_.AddressBook(to, cc))
        return;
    ui_->memTo->setPlainText(to.join(QLatin1Char('\n')));
    ui_->memCC->setPlainText(cc.join(QLatin1Char('\n')));
}

void TdlgEmail::btnAttachClick()
{
    if (!services_.ChooseAttachment)
        return;
    const QString file = services_.ChooseAttachment();
    if (!file.isEmpty())
        ui_->lstAttachments->addItem(file);
}

void TdlgEmail::btnDeleteClick()
{
    // Deleting a QListWidgetItem also takes it out of its list. selectedItems returns a separate
    // list of pointers, so the deletions do not disturb the walk.
    qDeleteAll(ui_->lstAttachments->selectedItems());
}

void TdlgEmail::btnSendNowClick()
{
    mailer_->FromEmail = ui_->cboxFrom->currentText().trimmed();
    mailer_->ToEmail = ToLines();
    mailer_->ToCCEmail = CcLines();
    mailer_->Subject = ui_->edtSubject->text();
    mailer_->FileNames = Attachments();
    mailer_->TextToSend = ui_->memBody->toPlainText().split(QLatin1Char('\n'));
    mailer_->ShowDialog = true;
    bool sent = false;
    try {
        // Lives inside the try block, so the wait cursor is gone before the error message appears.
        ui::WaitCursor wait;
        sent = mailer_->SendMail();
    } catch (const std::exception& e) {
        prompt_.error(core::userMessage(e));
        return;
    }
    // A false result without an exception also leaves the dialog open with its contents.
    if (sent)
        accept();
}

void TdlgEmail::btnCloseClick()
{
    if (prompt_.confirm(QStringLiteral("Cancel this email ?")))
        reject();
}

bool ShowQuickEmailDialog(const TQuickEmailServices& services, const TEmailProperties& email,
                          QWidget* parent)
{
    TdlgEmail dialog(services, parent);
    dialog.LoadEmail(email);
    // exec blocks until the dialog ends, so the message has to be loaded before it; closing by way
    // of btnCloseClick gives false.
    return dialog.exec() == QDialog::Accepted;
}
