// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "mail/UdgMailSendTest.h"

#include <cmath>

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>

#include "company/URunGuarded.h"
#include "company/UdmodClient.h"
#include "mail/USmtpTransfer.h"
#include "platform/core/Error.h"
#include "platform/db/Datasets.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpSettings.h"
#include "platform/mail/Transport.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/ui/Action.h"
#include "platform/ui/Prompt.h"
#include "ui_UdgMailSendTest.h"

namespace {

// Sends one test message through a stored mail server and shows the exchange in a log; the
// transport choice and the log helper are free functions, so other windows can share them. The
// server's ID is taken at construction. Send checks the addresses, fills the settings from that ID
// and hands the message to the TSmtpTransfer. The transfer answers through signals: status lines
// go to the log, and finished leads to transferEnded, which records the result and unlocks the
// window. Closing is refused while a transfer runs.
mail::Transport* chosenTransport = nullptr;

const QString kStars = QString(44, QLatin1Char('*'));

} // namespace

mail::Transport& MailTransport()
{
    // Built on the first call and kept until the program ends, so the returned reference does not
    // dangle when a window closes.
    static mail::CurlTransport curl;
    return chosenTransport ? *chosenTransport : curl;
}

void SetMailTransport(mail::Transport* transport)
{
    // The pointer is borrowed, not owned. Null brings the curl transport back from the next
    // MailTransport() call on.
    chosenTransport = transport;
}

void AddMailLogLine(QPlainTextEdit* log, const QString& line)
{
    QTextDocument* doc = log->document();
    // Trimming comes before the append, so the log can stand one line above the limit: of 201
    // blocks one is removed to leave 200, and a new single line makes 201 again.
    if (doc->blockCount() > kMailLogLines) {
        QTextCursor c(doc->firstBlock());
        // Moving by whole blocks from the start of the first one selects their line breaks too, so
        // no empty line is left at the top.
        c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor,
                       doc->blockCount() - kMailLogLines);
        c.removeSelectedText();
    }
    log->appendPlainText(line);
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

TdgMailSendTest::TdgMailSendTest(TdmodClient& client, ui::Prompt& prompt, QWidget* parent)
    : TdlgBase(parent)
    , client_(client)
    , prompt_(prompt)
    , ui_(std::make_unique<Ui::TdgMailSendTest>())
    , transfer_(new TSmtpTransfer(this))
{
    setObjectName(QStringLiteral("dgMailSendTest"));
    ui_->setupUi(Panel1);
    setWindowTitle(tr("Send Test Email"));
    setWindowIcon(ui::themeIcon(QStringLiteral("mail-send")));
    pnlBase->hide();
    ui_->btnSendTest->setIcon(ui::themeIcon(QStringLiteral("mail-send")));
    ui_->btnAbort->setIcon(ui::themeIcon(QStringLiteral("process-stop")));
    ui_->btnClose->setIcon(ui::themeIcon(QStringLiteral("window-close")));
    // Send runs under RunGuarded because btnSendTestClick throws core::Error on a blank address,
    // and an exception must not escape from a Qt slot.
    connect(ui_->btnSendTest, &QPushButton::clicked, this,
            [this] { RunGuarded(prompt_, [this] { btnSendTestClick(); }); });
    connect(ui_->btnAbort, &QPushButton::clicked, this, [this] { btnAbortClick(); });
    connect(ui_->btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(transfer_, &TSmtpTransfer::status, this, [this](const QString& line) { log(line); });
    connect(transfer_, &TSmtpTransfer::finished, this, [this] { transferEnded(); });
    ui_->btnAbort->setEnabled(false);
    // The log shows once a test starts.
    ui_->memLog->hide();
    const db::Table& t = client_.tMailServers();
    // The ID is kept, not the row, so a later move of the table's cursor does not change which
    // server is tested.
    serverID_ = t.value(QStringLiteral("ID")).toString();
    ui_->lblServer->setText(QStringLiteral("%1 (%2:%3) ")
                                .arg(t.value(QStringLiteral("DisplayName")).toString(),
                                     t.value(QStringLiteral("HostName")).toString(),
                                     t.value(QStringLiteral("Port")).toString()));
    resize(480, 200);
}

TdgMailSendTest::~TdgMailSendTest() = default;

void TdgMailSendTest::showEvent(QShowEvent* event)
{
    // Stored addresses are loaded on the first show only; showing the window again does not
    // overwrite what was typed.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    TdlgBase::showEvent(event);
}

void TdgMailSendTest::FormShow()
{
    settings::RegistrySettings& reg = client_.RegSettings();
    ui_->edtFrom->setText(
        reg.readString(QStringLiteral("Email"), QStringLiteral("FromEmailTest"), QString()));
    ui_->edtTo->setText(
        reg.readString(QStringLiteral("Email"), QStringLiteral("ToEmailTest"), QString()));
    (ui_->edtFrom->text().isEmpty() ? ui_->edtFrom : ui_->edtTo)->setFocus();
}

bool TdgMailSendTest::Busy() const
{
    return transfer_->busy();
}

QStringList TdgMailSendTest::LogLines() const
{
    const QString text = ui_->memLog->toPlainText();
    // Splitting an empty text would give a list holding one empty string, so an empty log is
    // answered apart.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QString TdgMailSendTest::ServerLine() const
{
    return ui_->lblServer->text();
}

void TdgMailSendTest::log(const QString& line)
{
    AddMailLogLine(ui_->memLog, line);
}

// Runs before a test and again on closing, so the addresses are remembered even when the test
// fails. Closing does not check them, so blanks are stored as well.
void TdgMailSendTest::storeAddresses()
{
    settings::RegistrySettings& reg = client_.RegSettings();
    reg.writeString(QStringLiteral("Email"), QStringLiteral("FromEmailTest"),
                    ui_->edtFrom->text().trimmed());
    reg.writeString(QStringLiteral("Email"), QStringLiteral("ToEmailTest"),
                    ui_->edtTo->text().trimmed());
}

void TdgMailSendTest::setBusy(bool on)
{
    ui_->btnAbort->setEnabled(on);
    ui_->btnSendTest->setEnabled(!on);
    ui_->btnClose->setEnabled(!on);
    // Read-only rather than disabled: the addresses can still be selected and copied during the
    // transfer.
    ui_->edtFrom->setReadOnly(on);
    ui_->edtTo->setReadOnly(on);
    if (on)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TdgMailSendTest::btnSendTestClick()
{
    const QString from = ui_->edtFrom->text().trimmed();
    const QString to = ui_->edtTo->text().trimmed();
    if (from.isEmpty())
        throw core::Error(QStringLiteral("From Email cannot be left blank"));
    if (to.isEmpty())
        throw core::Error(QStringLiteral("To Email cannot be left blank"));
    storeAddresses();
    // Reset once the addresses have passed, so Succeeded() speaks for the latest test begun: a
    // success followed by a failed test gives false.
    succeeded_ = false;
    ui_->memLog->clear();
    ui_->memLog->show();
    // The height is given for 96 dpi and scaled to the screen: at 144 dpi, 370 becomes 555. The
    // window only grows, so a taller one keeps its size.
    const int height = int(std::nearbyint(370.0 * logicalDpiY() / 96.0));
    if (this->height() < height)
        resize(width(), height);

    mail::SmtpSettings settings;
    client_.ConfigureSmtpClient(settings, serverID_);
    log(QStringLiteral("SENDING TEST MESSAGE NOW. PLEASE WAIT ... "));
    log(QStringLiteral("Mail Server : %1:%2").arg(settings.host).arg(settings.port));
    log(settings.authenticates()
            ? QStringLiteral("Auth Type : %1").arg(mail::authTypeTexts().value(settings.authType))
            : QStringLiteral("Auth Type : None"));
    switch (settings.useTls) {
    case 1:
        break;
    case 2:
        log(QStringLiteral("Explicit TLS Connection"));
        break;
    case 3:
        log(QStringLiteral("Server Requires TLS Connection"));
        break;
    default:
        log(QStringLiteral("No TLS Support"));
    }

    mail::MailMessage message;
    message.subject = QStringLiteral("Test Email From Zolvo");
    message.from = {QString(), from};
    message.to = mail::parseAddressList(to);
    message.plainBody =
        QStringLiteral("This is a test email sent from Zolvo\r\nSMTP Server : %1, Port : %2\r\n"
                       "Email Sent On : %3")
            .arg(settings.host)
            .arg(settings.port)
            .arg(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) +
                 QLatin1Char(' ') +
                 QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat));
    message.mailer = QStringLiteral("Quorvane");
    // A failure to start is logged here instead of reaching RunGuarded. The window is not busy
    // yet, so returning leaves Send and Close usable.
    try {
        transfer_->start(MailTransport(), settings, message);
    } catch (const std::exception& e) {
        log(kStars);
        log(QStringLiteral("Error Occured With Message : ") + core::userMessage(e));
        log(QStringLiteral("TEST EMAIL FAILED. Please contact your Internet Service Provider for "
                           "correct settings"));
        return;
    }
    // transferEnded undoes this, so finished has to arrive after this line; arriving earlier, it
    // would leave the window locked.
    setBusy(true);
}

void TdgMailSendTest::transferEnded()
{
    setBusy(false);
    log(kStars);
    if (transfer_->succeeded()) {
        succeeded_ = true;
        log(QStringLiteral("TEST EMAIL SUCCESS"));
        log(QStringLiteral("Please check your inbox to confirmed you received the test email"));
        return;
    }
    // An aborted test gets this extra line and then the same error and failure lines as other
    // failures.
    if (transfer_->errorKind() == mail::MailError::Kind::Aborted)
        log(QStringLiteral("Operation Aborted at users request"));
    log(QStringLiteral("Error Occured With Message : ") + transfer_->errorText());
    log(QStringLiteral(
        "TEST EMAIL FAILED. Please contact your Internet Service Provider for correct settings"));
}

void TdgMailSendTest::btnAbortClick()
{
    if (!transfer_->busy())
        return;
    // The window stays busy until the transfer has really stopped.
    ui_->btnAbort->setEnabled(false);
    transfer_->abort();
}

void TdgMailSendTest::btnCloseClick()
{
    if (transfer_->busy())
        return;
    storeAddresses();
    // Escape and the frame also end here with Accepted, so the dialog's result code says nothing
    // about the test; RunMailSendTest reads Succeeded() instead.
    done(QDialog::Accepted);
}

// A test still running keeps the window open; Escape and the frame close as Close does.
void TdgMailSendTest::reject()
{
    btnCloseClick();
}

bool RunMailSendTest(TdmodClient& client, ui::Prompt& prompt, QWidget* parent)
{
    TdgMailSendTest w(client, prompt, parent);
    w.exec();
    return w.Succeeded();
}
