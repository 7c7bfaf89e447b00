// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "mail/UdlgEmailSMTP.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>

#include "company/URunGuarded.h"
#include "company/UdmodClient.h"
#include "mail/USmtpTransfer.h"
#include "mail/UdgMailSendTest.h"
#include "platform/core/Error.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpSettings.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/ui/Action.h"
#include "platform/ui/HtmlEditor.h"
#include "platform/ui/Prompt.h"
#include "ui_UdlgEmailSMTP.h"

namespace {

// Composes an HTML e-mail and sends it over SMTP, or, in Editor mode, edits an HTML text for a
// caller. A send runs from btnSendNowClick through ValidateFields and BuildMessage to the
// TSmtpTransfer object, whose signals come back as log lines and, at the end, as transferEnded.
// SetBusy locks the header and body for that time. The body exists twice, in the editor and as
// source text, and the two are copied into each other when the page changes and before the body is
// used. Callers fill the dialog before exec(), because FormShow reads those values at the first
// show.
const QString kEmail = QStringLiteral("Email");
const QString kLinkPrefix = QStringLiteral("http://");
constexpr int kHelpTopic = 149;

// Runs in the constructor's initializer list, because prompt_ is a reference and needs a real
// object to bind to. A null Prompt ends the construction before the form is created.
ui::Prompt& promptOf(const TSendEmailServices& s)
{
    if (!s.Prompt)
        throw std::logic_error("the send dialog needs a prompt");
    return *s.Prompt;
}

// The addresses of a field; an unreadable one is named in the error.
QList<mail::Address> addressesOf(const QString& text)
{
    // ValidateFields and BuildMessage both read the fields through here, so a text that passed the
    // check is parsed the same way for the message.
    return mail::parseAddressList(text.trimmed());
}

} // namespace

// Builds the same widgets for both modes, then hides what the mode has no use for. Values that
// depend on LoadEmail, OfferPaypal or the stored settings are not known yet and wait for FormShow.
TdlgEmailSMTP::TdlgEmailSMTP(const TSendEmailServices& services, Mode mode, QWidget* parent)
    : TdlgBase(parent)
    , services_(services)
    , prompt_(promptOf(services))
    , mode_(mode)
    , ui_(std::make_unique<Ui::TdlgEmailSMTP>())
    , transfer_(new TSmtpTransfer(this))
{
    setObjectName(QStringLiteral("dlgEmailSMTP"));
    ui_->setupUi(Panel1);
    setWindowTitle(tr("Send Email"));
    setWindowIcon(ui::themeIcon(QStringLiteral("mail-message-new")));
    pnlBase->hide();
    HelpContext = kHelpTopic;

    const std::pair<QPushButton*, const char*> icons[] = {
        {ui_->btnSendNow, "mail-send"},          {ui_->btnAbort, "process-stop"},
        {ui_->btnClose, "window-close"},         {ui_->btnHelp, "help-contents"},
        {ui_->btnMailServers, "network-server"}, {ui_->btnAttach, "mail-attachment"},
        {ui_->btnDelete, "edit-delete"},         {ui_->btnOpen, "document-open"},
        {ui_->btnInsertLink, "insert-link"},     {ui_->btnTo, "x-office-address-book"},
        {ui_->btnCC, "x-office-address-book"},   {ui_->btnBCC, "x-office-address-book"}};
    for (const auto& [button, icon] : icons)
        button->setIcon(ui::themeIcon(QLatin1String(icon)));

    // Qt does not support exceptions that leave a slot, so each handler connected here runs inside
    // guarded() and is free to throw.
    const auto click = [this](QPushButton* b, void (TdlgEmailSMTP::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    click(ui_->btnSendNow, &TdlgEmailSMTP::btnSendNowClick);
    click(ui_->btnAbort, &TdlgEmailSMTP::btnAbortClick);
    click(ui_->btnClose, &TdlgEmailSMTP::btnCloseClick);
    click(ui_->btnAttach, &TdlgEmailSMTP::btnAttachClick);
    click(ui_->btnDelete, &TdlgEmailSMTP::btnDeleteClick);
    click(ui_->btnOpen, &TdlgEmailSMTP::btnOpenClick);
    click(ui_->btnInsertLink, &TdlgEmailSMTP::btnInsertLinkClick);
    click(ui_->btnPaypal, &TdlgEmailSMTP::btnPaypalClick);
    // One handler serves the three buttons, since the address book works on To, CC and BCC
    // together.
    for (QPushButton* b : {ui_->btnTo, ui_->btnCC, ui_->btnBCC})
        click(b, &TdlgEmailSMTP::btnAddressClick);
    connect(ui_->btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { btnHelpClick(); });
    connect(ui_->btnMailServers, &QPushButton::clicked, this, [this] {
        guarded([this] {
            if (services_.MailServers)
                services_.MailServers();
        });
    });
    connect(ui_->edtURL, &QLineEdit::returnPressed, this,
            [this] { guarded([this] { edtURLReturn(); }); });
    // The line edit's editingFinished signal comes on Return as well as on a lost focus. The
    // filter sees the lost focus alone, which has to drop the link instead of adding it.
    ui_->edtURL->installEventFilter(this);
    // Turning the source off while its page is showing also leaves that page, so bodyPageChanged
    // takes the source edits into the editor before they go out of sight.
    connect(ui_->chkShowSource, &QCheckBox::toggled, this, [this](bool on) {
        ui_->pgcBody->setTabVisible(ui_->pgcBody->indexOf(ui_->tshtHTML), on);
        if (!on)
            ui_->pgcBody->setCurrentWidget(ui_->tshtMessage);
    });
    connect(ui_->pgcBody, &QTabWidget::currentChanged, this,
            [this](int index) { bodyPageChanged(index); });
    // The log lines of a running transfer and its end arrive by signal; the end comes to
    // transferEnded whether the send worked, failed or was aborted.
    connect(transfer_, &TSmtpTransfer::status, this,
            [this](const QString& line) { AddLogLine(line); });
    connect(transfer_, &TSmtpTransfer::finished, this, [this] { transferEnded(); });

    // Editor mode: Save and a close button on the editor's bar.
    QToolBar* bar = Editor()->toolBar();
    bar->addSeparator();
    aSave_ = new ui::Action(tr("&Save"), tr("Save all changes and close the window"), this);
    aSave_->setObjectName(QStringLiteral("aSave"));
    // The member is declared as a plain QAction, so the calls that belong to ui::Action need the
    // cast. It holds because the object was created as a ui::Action just above.
    static_cast<ui::Action*>(aSave_)->setThemeIcon(QStringLiteral("document-save"));
    static_cast<ui::Action*>(aSave_)->setKeys({QKeySequence::Save});
    aCloseEditor_ = new ui::Action(tr("&Close"), tr("Close without saving"), this);
    aCloseEditor_->setObjectName(QStringLiteral("aCloseEditor"));
    static_cast<ui::Action*>(aCloseEditor_)->setThemeIcon(QStringLiteral("window-close"));
    bar->addAction(aSave_);
    bar->addAction(aCloseEditor_);
    connect(aSave_, &QAction::triggered, this, [this] { aSaveExecute(); });
    connect(aCloseEditor_, &QAction::triggered, this, [this] { aCloseEditorExecute(); });
    // Alt with the letter works from anywhere in the window.
    addAction(aSave_);
    addAction(aCloseEditor_);

    ui_->pgcBody->setTabVisible(ui_->pgcBody->indexOf(ui_->tshtHTML), false);
    ui_->pnlStatus->hide();
    ui_->btnAbort->setEnabled(false);
    const bool sending = mode_ == Mode::Sending;
    ui_->pnlHeader->setVisible(sending);
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->btnSendNow, ui_->btnAbort, ui_->btnClose,
                                                      ui_->btnMailServers})
        w->setVisible(sending);
    // Qt treats an invisible action as disabled, so the Save key and the Alt letters do nothing in
    // Sending mode.
    aSave_->setVisible(!sending);
    aCloseEditor_->setVisible(!sending);
    ui_->btnPaypal->setVisible(false);
    // Has to follow the loop that sets visibility by mode, which would show the mail servers
    // button again.
    if (services_.TerminalServerMode) {
        ui_->btnMailServers->hide();
        ui_->btnAttach->hide();
    }
    const auto offer = [](QPushButton* b, bool available) {
        b->setEnabled(available);
        if (!available)
            b->setToolTip(tr("Not available yet"));
    };
    // A missing hook is shown as a disabled button with a tip. SetBusy tests the MailServers hook
    // again, so the end of a send does not enable that button by mistake.
    for (QPushButton* b : {ui_->btnTo, ui_->btnCC, ui_->btnBCC})
        offer(b, bool(services_.AddressBook));
    offer(ui_->btnMailServers, bool(services_.MailServers));
    resize(860, sending ? 680 : 560);
}

// Defined here because the header only declares Ui::TdlgEmailSMTP, and the unique_ptr needs the
// complete type to delete it.
TdlgEmailSMTP::~TdlgEmailSMTP() = default;

ui::HtmlEditor* TdlgEmailSMTP::Editor() const
{
    return ui_->HTMLEdit;
}

QString TdlgEmailSMTP::Html() const
{
    return Editor()->html();
}

void TdlgEmailSMTP::SetHtml(const QString& html)
{
    Editor()->setHtml(html);
}

void TdlgEmailSMTP::guarded(const std::function<void()>& command)
{
    RunGuarded(prompt_, command);
}

// A show event can come more than once in a window's life. The flag lets FormShow run for the
// first one only; a second run would put the stored sender over what the user has typed. It is set
// before the call, so a failing FormShow is not repeated either.
void TdlgEmailSMTP::showEvent(QShowEvent* event)
{
    if (!shown_) {
        shown_ = true;
        guarded([this] { FormShow(); });
    }
    TdlgBase::showEvent(event);
}

void TdlgEmailSMTP::FormShow()
{
    if (mode_ == Mode::Sending) {
        ui_->edtFromCompany->setText(services_.CompanyName);
        // Without a client the sender's name and address stay blank. With one, a value that was
        // never stored reads as an empty text.
        if (services_.Client) {
            const settings::RegistrySettings& reg = services_.Client->RegSettings();
            ui_->edtFromName->setText(reg.readString(kEmail, QStringLiteral("FromName"), {}));
            ui_->cboxFrmEmail->setCurrentText(
                reg.readString(kEmail, QStringLiteral("FromEmail"), {}));
        }
    }
    ui_->pgcBody->setCurrentWidget(ui_->tshtMessage);
    // Decided here and not in the constructor, because OfferPaypal is a public field that the
    // caller sets after construction.
    ui_->btnPaypal->setVisible(mode_ == Mode::Sending && OfferPaypal);
    ui_->btnPaypal->setEnabled(bool(services_.PaypalLink));
    // A message that already has a recipient opens in the body, a new one in the To field. This
    // works because LoadEmail has run before the first show.
    if (mode_ == Mode::Sending && ui_->edtTo->text().trimmed().isEmpty())
        ui_->edtTo->setFocus();
    else
        Editor()->setFocus();
}

// Replaces To, CC, subject, attachments and body, and leaves BCC and the sender as they are.
void TdlgEmailSMTP::LoadEmail(const TEmailProperties& email)
{
    ui_->edtTo->setText(email.ToAddress);
    ui_->edtCC->setText(email.CCAddress);
    ui_->edtSubject->setText(email.Subject);
    ui_->ListBoxAttachments->clear();
    // One path per line. Empty lines are skipped and the trim takes off a carriage return, so
    // "a.pdf", an empty line and "b.pdf" give two entries.
    for (const QString& path : email.Attachments.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        addAttachment(path.trimmed());
    SetHtml(email.Body);
}

// The list shows each file's name, which a long folder would hide, with its full path as the
// tip; the path is what is sent.
void TdlgEmailSMTP::addAttachment(const QString& path)
{
    // Also the way out for a cancelled file dialog, which gives btnAttachClick an empty name.
    if (path.isEmpty())
        return;
    // Giving the list to the item's constructor adds the item at the end and makes the list its
    // owner.
    auto* item = new QListWidgetItem(QFileInfo(path).fileName(), ui_->ListBoxAttachments);
    item->setData(Qt::UserRole, path);
    item->setToolTip(QDir::toNativeSeparators(path));
    item->setIcon(ui::themeIcon(QStringLiteral("mail-attachment")));
}

// Reads the full path from the item's data, since the visible text is only the file name and two
// folders can hold files of the same name.
QStringList TdlgEmailSMTP::Attachments() const
{
    QStringList paths;
    for (int i = 0; i < ui_->ListBoxAttachments->count(); ++i)
        paths << ui_->ListBoxAttachments->item(i)->data(Qt::UserRole).toString();
    return paths;
}

QStringList TdlgEmailSMTP::LogLines() const
{
    const QString text = ui_->DisplayMemo->toPlainText();
    // Splitting an empty text would give one empty line, so an empty log is answered with an empty
    // list.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TdlgEmailSMTP::AddLogLine(const QString& line)
{
    AddMailLogLine(ui_->DisplayMemo, line);
}

bool TdlgEmailSMTP::Busy() const
{
    return transfer_->busy();
}

// Switches the whole window between idle and sending. It only changes widgets: Busy() asks the
// transfer itself, so the two must be kept in step by calling this around each send.
void TdlgEmailSMTP::SetBusy(bool on)
{
    // Shown at the first send and not hidden afterwards, so the log of a failed send stays
    // readable.
    if (on)
        ui_->pnlStatus->show();
    ui_->btnAbort->setEnabled(on);
    ui_->btnSendNow->setEnabled(!on);
    ui_->btnClose->setEnabled(!on);
    ui_->btnMailServers->setEnabled(!on && services_.MailServers);
    // The message being sent is not edited under it.
    ui_->pnlHeader->setEnabled(!on);
    ui_->pgcBody->setEnabled(!on);
    ui_->btnInsertLink->setEnabled(!on);
    ui_->chkShowSource->setEnabled(!on);
    ui_->btnPaypal->setEnabled(!on && services_.PaypalLink);
    if (on)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

// --- sending -----------------------------------------------------------------------------------

void TdlgEmailSMTP::ValidateFields()
{
    // Blanks are no value: a field of spaces is as empty as an empty one.
    for (QLineEdit* e : {ui_->edtFromCompany, ui_->edtFromName, ui_->edtTo, ui_->edtCC, ui_->edtBCC,
                         ui_->edtSubject})
        e->setText(e->text().trimmed());
    // The trimmed texts are written back to the fields, so the user sees the values that are used,
    // and the blank tests below need no trim of their own.
    ui_->cboxFrmEmail->setCurrentText(ui_->cboxFrmEmail->currentText().trimmed());
    if (ui_->cboxFrmEmail->currentText().isEmpty())
        throw core::Error(QStringLiteral("\"From\" email address cannot be left blank"));
    if (ui_->edtTo->text().isEmpty())
        throw core::Error(QStringLiteral("\"To\" email address cannot be left blank"));
    if (ui_->edtSubject->text().isEmpty())
        throw core::Error(QStringLiteral("Subject cannot be left blank"));
    // While the source page is showing, its edits have not reached the editor. Without this copy
    // the blank test would judge the text from before the user went to that page.
    if (ui_->pgcBody->currentWidget() == ui_->tshtHTML)
        CopySourceToEditor();
    if (Editor()->isBlank())
        throw core::Error(QStringLiteral("Email Body is blank"));
    // Each address field must read as addresses before anything connects.
    const auto check = [](const QString& field, const QString& text) {
        // Puts the field's name before the parser's message, so a bad CC reads "CC : " and then
        // the reason. Both parts go into one arg() call, so a percent sign in the message is not
        // taken for a placeholder.
        try {
            return addressesOf(text);
        } catch (const core::Error& e) {
            throw core::Error(QStringLiteral("%1 : %2").arg(field, e.message()));
        }
    };
    const QList<mail::Address> from =
        check(QStringLiteral("From"), ui_->cboxFrmEmail->currentText());
    // BuildMessage uses only the first sender address, so a list of two is refused here and not
    // cut short without a word.
    if (from.size() != 1)
        throw core::Error(QStringLiteral("\"From\" must be one email address"));
    // The parsed lists are dropped; these calls matter only for the error they throw.
    check(QStringLiteral("To"), ui_->edtTo->text());
    check(QStringLiteral("CC"), ui_->edtCC->text());
    check(QStringLiteral("BCC"), ui_->edtBCC->text());
}

void TdlgEmailSMTP::CopyEditorToSource()
{
    ui_->re_HTML->setPlainText(Editor()->html());
}

void TdlgEmailSMTP::CopySourceToEditor()
{
    Editor()->setHtml(ui_->re_HTML->toPlainText());
}

// The signal gives only the new page, so lastBodyPage_ remembers the one being left. Going to the
// source page copies the editor into it; leaving it copies the source back. Each change therefore
// copies from the side the user last worked on.
void TdlgEmailSMTP::bodyPageChanged(int index)
{
    QWidget* page = ui_->pgcBody->widget(index);
    QWidget* left = ui_->pgcBody->widget(lastBodyPage_);
    lastBodyPage_ = index;
    if (left == ui_->tshtHTML && page != ui_->tshtHTML)
        CopySourceToEditor();
    if (page == ui_->tshtHTML)
        CopyEditorToSource();
}

mail::MailMessage TdlgEmailSMTP::BuildMessage()
{
    if (ui_->pgcBody->currentWidget() == ui_->tshtHTML)
        CopySourceToEditor();
    // After this the source box holds the editor's HTML whichever page is showing, and the message
    // body is read from there. Source edits pass through the editor first, so what is sent is the
    // editor's form of them.
    CopyEditorToSource();
    mail::MailMessage m;
    const QString company = ui_->edtFromCompany->text().trimmed();
    const QList<mail::Address> from = addressesOf(ui_->cboxFrmEmail->currentText());
    // The company name is the sender's display name, and the personal name is used only when the
    // company is blank. The empty-list test covers a call without ValidateFields before it, where
    // front() would have nothing to return.
    m.from = {company.isEmpty() ? ui_->edtFromName->text().trimmed() : company,
              from.isEmpty() ? QString() : from.front().address};
    m.sender = m.from;
    m.to = addressesOf(ui_->edtTo->text());
    m.cc = addressesOf(ui_->edtCC->text());
    m.bcc = addressesOf(ui_->edtBCC->text());
    m.subject = ui_->edtSubject->text().trimmed();
    m.htmlBody = ui_->re_HTML->toPlainText();
    m.attachments = Attachments();
    m.mailer = QStringLiteral("Zolvo 13");
    return m;
}

// Everything that can refuse the message comes before SetBusy(true), so an error thrown there
// leaves the dialog idle with its fields open for correction. After start() the outcome is handled
// in transferEnded.
void TdlgEmailSMTP::btnSendNowClick()
{
    if (Busy())
        return;
    ValidateFields();
    TdmodClient& client = *services_.Client;
    // Kept in a variable so that the server that is validated is also the one the settings are
    // taken from.
    const QString serverID = client.DefaultMailServerID();
    client.ValidateMailServer(serverID);
    const mail::MailMessage message = BuildMessage();
    // Attachments are read and recipients checked now, before anything connects.
    message.check();
    mail::SmtpSettings settings;
    client.ConfigureSmtpClient(settings, serverID);

    SetBusy(true);
    ui_->DisplayMemo->clear();
    AddLogLine(QStringLiteral("Mail Server : %1:%2").arg(settings.host).arg(settings.port));
    AddLogLine(QStringLiteral("Sending Now. Please Wait ..."));
    // Taken from the message itself and kept until transferEnded hands it to the delivery log. It
    // holds the To recipients, not CC or BCC.
    sentTo_ = mail::formatAddressList(message.to);
    try {
        transfer_->start(MailTransport(), settings, message);
    } catch (const std::exception& e) {
        // The dialog is already marked busy here, so a start that throws must undo that, or Send
        // and Close would stay disabled.
        const QString error = core::userMessage(e);
        AddLogLine(QStringLiteral("Failed To Send Message : ") + error);
        SetBusy(false);
        prompt_.error(QStringLiteral("FAILED TO SEND : %1").arg(error));
    }
}

// Success closes the dialog; a failure or an abort leaves it open with the message intact, ready
// for another try.
void TdlgEmailSMTP::transferEnded()
{
    if (transfer_->succeeded()) {
        AddLogLine(QStringLiteral("Message Sent Successfuly. Updating Delivery Log"));
        SetBusy(false);
        // Needs both the caller's flag and the hook. This slot does not run inside guarded(), so
        // an error of the hook is caught on the spot.
        if (LogDelivery && services_.LogDocumentDelivery) {
            // The server has the message: a failed record must not invite a second send.
            try {
                services_.LogDocumentDelivery(sentTo_);
            } catch (const std::exception& e) {
                prompt_.warning(QStringLiteral("The message was sent, but the document could not "
                                               "be marked as e-mailed : %1")
                                    .arg(core::userMessage(e)));
            }
        }
        done(QDialog::Accepted);
        return;
    }
    const QString error = transfer_->errorText();
    SetBusy(false);
    // The user asked for this end, so it is logged without an error box.
    if (transfer_->errorKind() == mail::MailError::Kind::Aborted) {
        AddLogLine(QStringLiteral("Operation Aborted at users request"));
        return;
    }
    AddLogLine(QStringLiteral("Failed To Send Message : ") + error);
    prompt_.error(QStringLiteral("FAILED TO SEND : %1").arg(error));
}

void TdlgEmailSMTP::btnAbortClick()
{
    if (!Busy())
        return;
    // Busy until the transfer has really stopped; the end of it makes the dialog idle.
    ui_->btnAbort->setEnabled(false);
    AddLogLine(QStringLiteral("Aborting ..."));
    // Only asks for the stop. The Abort button stays disabled until the next send, because
    // SetBusy(false) disables it too.
    transfer_->abort();
}

void TdlgEmailSMTP::storeSettings()
{
    // In Editor mode the sender fields were never loaded, and storing them would replace the
    // user's saved name and address with blanks.
    if (mode_ != Mode::Sending || !services_.Client)
        return;
    settings::RegistrySettings& reg = services_.Client->RegSettings();
    reg.writeString(kEmail, QStringLiteral("FromName"), ui_->edtFromName->text().trimmed());
    reg.writeString(kEmail, QStringLiteral("FromEmail"),
                    ui_->cboxFrmEmail->currentText().trimmed());
}

void TdlgEmailSMTP::btnCloseClick()
{
    if (Busy())
        return;
    // done() does not go through reject(), so the sender is stored here as well.
    storeSettings();
    done(QDialog::Rejected);
}

// QDialog brings both Esc and the title bar's close button here.
void TdlgEmailSMTP::reject()
{
    // A send in progress keeps the dialog open: Abort stops it.
    if (Busy())
        return;
    storeSettings();
    QDialog::reject();
}

// --- attachments and addresses -----------------------------------------------------------------

void TdlgEmailSMTP::btnAttachClick()
{
    if (!services_.ChooseAttachment)
        return;
    addAttachment(services_.ChooseAttachment());
}

void TdlgEmailSMTP::btnDeleteClick()
{
    QListWidget* list = ui_->ListBoxAttachments;
    const int row = list->currentRow();
    // takeItem() gives the item up to the caller, so it must be deleted. The row is -1 when
    // nothing is current.
    if (row >= 0)
        delete list->takeItem(row);
}

void TdlgEmailSMTP::btnOpenClick()
{
    QListWidget* list = ui_->ListBoxAttachments;
    if (list->count() == 0)
        throw core::Error(QStringLiteral("There are no attachments to preview"));
    // With nothing chosen the first attachment is opened; the count test above makes sure there is
    // one.
    if (list->currentRow() < 0)
        list->setCurrentRow(0);
    const QString file = list->currentItem()->data(Qt::UserRole).toString();
    // A folder fails this test too, not only a missing file.
    if (!QFileInfo(file).isFile())
        throw core::Error(QStringLiteral("Could not find the selected file attachment"));
    if (services_.OpenFile && !services_.OpenFile(file))
        throw core::Error(
            QStringLiteral("%1 cannot be opened. Check that an application is set up for it.")
                .arg(QFileInfo(file).fileName()));
}

void TdlgEmailSMTP::btnAddressClick()
{
    if (!services_.AddressBook)
        return;
    // The hook works on copies, so a cancelled address book leaves the fields as they were.
    QString to = ui_->edtTo->text();
    QString cc = ui_->edtCC->text();
    QString bcc = ui_->edtBCC->text();
    if (!services_.AddressBook(to, cc, bcc))
        return;
    ui_->edtTo->setText(to);
    ui_->edtCC->setText(cc);
    ui_->edtBCC->setText(bcc);
}

// --- editor ------------------------------------------------------------------------------------

void TdlgEmailSMTP::btnInsertLinkClick()
{
    // The link is put around the selected text, so there has to be some.
    if (!Editor()->hasSelection())
        return;
    // A writable address field means that a link is being entered. Return and a lost focus both
    // end this by making it read-only again.
    ui_->edtURL->setReadOnly(false);
    ui_->edtURL->setText(kLinkPrefix);
    // The prefix has 7 characters, so the cursor stands at position 7 and typing goes on behind
    // it.
    ui_->edtURL->setCursorPosition(int(kLinkPrefix.size()));
    ui_->edtURL->setFocus();
}

void TdlgEmailSMTP::edtURLReturn()
{
    if (ui_->edtURL->isReadOnly())
        return;
    const QString url = ui_->edtURL->text().trimmed();
    // An untouched prefix counts as no address, and the text stays unlinked.
    if (Editor()->hasSelection() && url != kLinkPrefix)
        Editor()->linkSelection(url);
    ui_->edtURL->clear();
    ui_->edtURL->setReadOnly(true);
    // Moving the focus sends the address field through eventFilter, which clears it once more. The
    // link has been set by then, so nothing is lost.
    Editor()->setFocus();
}

bool TdlgEmailSMTP::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the address field adds no link.
    if (watched == ui_->edtURL && event->type() == QEvent::FocusOut) {
        ui_->edtURL->clear();
        ui_->edtURL->setReadOnly(true);
    }
    // The event is passed on, so the line edit still handles its own loss of focus.
    return TdlgBase::eventFilter(watched, event);
}

void TdlgEmailSMTP::btnPaypalClick()
{
    if (!services_.PaypalLink)
        return;
    const auto link = services_.PaypalLink();
    if (!link)
        return;
    // The inserted display text stays selected, and that selection is what linkSelection turns
    // into the link, so the two calls must keep this order.
    Editor()->insertAndSelect(link->first);
    Editor()->linkSelection(link->second);
    Editor()->setFocus();
}

void TdlgEmailSMTP::aSaveExecute()
{
    // EditHtmlText reads the result from the editor after the dialog has closed, so source edits
    // still on their page have to be moved over first.
    if (ui_->pgcBody->currentWidget() == ui_->tshtHTML)
        CopySourceToEditor();
    done(QDialog::Accepted);
}

void TdlgEmailSMTP::aCloseEditorExecute()
{
    if (prompt_.confirm(QStringLiteral("Discard any changes made to the cover page ?")))
        done(QDialog::Rejected);
}

// --- routines ----------------------------------------------------------------------------------

int ShowNewSendEmailDialog(const TSendEmailServices& services, QWidget* parent)
{
    TdlgEmailSMTP w(services, TdlgEmailSMTP::Mode::Sending, parent);
    return w.exec();
}

int ShowSendEmailDialog(const TSendEmailServices& services, const TEmailProperties& email,
                        bool logDelivery, bool offerPaypal, QWidget* parent)
{
    TdlgEmailSMTP w(services, TdlgEmailSMTP::Mode::Sending, parent);
    // Both flags and the e-mail must be set before exec(), whose first show runs FormShow.
    w.LogDelivery = logDelivery;
    w.OfferPaypal = offerPaypal;
    w.LoadEmail(email);
    return w.exec();
}

int EditHtmlText(const TSendEmailServices& services, const QString& caption, QString& html,
                 QWidget* parent)
{
    TdlgEmailSMTP w(services, TdlgEmailSMTP::Mode::Editor, parent);
    w.setWindowTitle(caption);
    w.SetHtml(html);
    const int result = w.exec();
    // After Close this holds edits the user chose to discard, so the caller has to look at the
    // result before using it.
    html = w.Html();
    return result;
}
