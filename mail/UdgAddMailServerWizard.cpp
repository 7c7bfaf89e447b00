// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "mail/UdgAddMailServerWizard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "company/UDBUtilities.h"
#include "company/URunGuarded.h"
#include "company/UdmodClient.h"
#include "mail/UdgMailSendTest.h"
#include "platform/core/Error.h"
#include "platform/db/Datasets.h"
#include "platform/mail/SmtpSettings.h"
#include "platform/shell/Desktop.h"
#include "platform/ui/Action.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Prompt.h"
#include "ui_UdgAddMailServerWizard.h"

namespace {

// Adds one outgoing mail server in three pages: choose a preset, check the connection settings,
// enter the login and send a test. MailServerPresets supplies the choices, stepSelect appends a
// row to the client's tMailServers table and fills it, and the bound controls then edit that same
// row in place. rowID_ ties the steps together: it is set when the row is appended, lets later
// steps find the row after a post, and tells cancelling what to remove. Finishing posts the row,
// while cancelling removes it even when a test had already saved it.
const QString kCustom = QStringLiteral("Custom or Manual Entry");
const QString kSmtp2go = QStringLiteral("Smtp2go");

// Gives each caption its list position as the stored value, so three captions get 0, 1 and 2. The
// saved numbers therefore depend on the order of the mail text lists, and reordering those lists
// would change what existing rows mean.
QList<ui::ValueItem> numbered(const QStringList& captions)
{
    QList<ui::ValueItem> items;
    for (int i = 0; i < captions.size(); ++i)
        items.push_back({captions[i], i});
    return items;
}

// Must follow the tab order of the form, since btnOKClick compares these values with
// GetActivePageIndex to decide which step to run.
enum Page { SelectPage = 0, SettingsPage = 1, AuthPage = 2 };

} // namespace

QUrl GmailSignUpPage()
{
    return QUrl(QStringLiteral("https://accounts.google.com/signup"));
}

QUrl Smtp2goSignUpPage()
{
    return QUrl(QStringLiteral("https://www.smtp2go.com/pricing/"));
}

QString GmailSmtpHost()
{
    return QStringLiteral("smtp.gmail.com");
}

QString Smtp2goSmtpHost()
{
    return QStringLiteral("mail.smtp2go.com");
}

std::vector<TMailServerPreset> MailServerPresets(const QString& basedIn)
{
    // The relay asks for a login, which goes only over TLS: STARTTLS, required, on port 587.
    std::vector<TMailServerPreset> presets{
        {kCustom, QStringLiteral("Your Server Name"), QStringLiteral("smtp.example.com"), 25, 0, 0},
        {kSmtp2go, QStringLiteral("SMTP2GO"), Smtp2goSmtpHost(), 587, 6, 3},
    };
    // The provider choices are added for this country only, compared without regard to case:
    // "australia" gives eight choices, another country just the first two.
    if (basedIn.compare(QLatin1String("Australia"), Qt::CaseInsensitive) == 0) {
        const std::pair<const char*, std::pair<const char*, const char*>> isps[] = {
            {"Telstra Bigpond", {"Bigpond", "mail.bigpond.com"}},
            {"OptusNet", {"Optus", "mail.optusnet.com.au"}},
            {"Internode", {"Internode", "mail.internode.on.net"}},
            {"Iprimus", {"Iprimus", "smtp.iprimus.com.au"}},
            {"Dodo", {"Dodo", "smtp.dodo.com.au"}},
            {"TPG", {"TPG", "mail.tpg.com.au"}},
        };
        for (const auto& [choice, row] : isps)
            presets.push_back({QString::fromLatin1(choice), QString::fromLatin1(row.first),
                               QString::fromLatin1(row.second), 25, 0, 0});
    }
    return presets;
}

TdgAddMailServerWizard::TdgAddMailServerWizard(TdmodClient& client, ui::Prompt& prompt,
                                               const QString& basedIn, QWidget* parent)
    : TdlgWizard(parent)
    , client_(client)
    , prompt_(prompt)
    , ui_(std::make_unique<Ui::TdgAddMailServerWizard>())
    , presets_(MailServerPresets(basedIn))
{
    setObjectName(QStringLiteral("dgAddMailServerWizard"));
    ui_->setupUi(pgctrlNewCoy);
    setWindowTitle(tr("Add A New Mail Server Connection"));
    setWindowIcon(ui::themeIcon(QStringLiteral("mail-send")));
    HelpBtn->hide();

    RunSendTest = [this] { return RunMailSendTest(client_, prompt_, this); };
    OpenUrl = [](const QUrl& url) { return shell::OpenUrl(url); };

    db::Table& t = client_.tMailServers();
    client_.OpenTable(t);
    dsrc_ = new ui::DataSource(this);
    dsrc_->setPrompt(&prompt_);
    dsrc_->setDataset(&t);
    const auto bind = [this](auto* control, const char* field) {
        control->setDataSource(dsrc_);
        control->setDataField(QLatin1String(field));
    };
    bind(ui_->dbeDisplayName, "DisplayName");
    bind(ui_->dbeHostName, "HostName");
    bind(ui_->dbsPort, "Port");
    ui_->dbcbUseTLS->setItems(numbered(mail::useTlsTexts()));
    bind(ui_->dbcbUseTLS, "UseTLS");
    ui_->dbcbSSLMethod->setItems(numbered(mail::sslMethodTexts()));
    bind(ui_->dbcbSSLMethod, "SSLMethod");
    ui_->dbcbAuthType->setItems(numbered(mail::authTypeTexts()));
    bind(ui_->dbcbAuthType, "AuthType");
    bind(ui_->dbeUserName, "UserName");
    // The password box is not bound to the data source, so typing is passed on by hand. textEdited
    // fires for the user's typing but not for setText, which keeps showPassword from writing its
    // own text back to the field.
    connect(ui_->edtPassword, &QLineEdit::textEdited, this, [this](const QString& text) {
        // When the row cannot be put into editing, the box goes back to the stored password so
        // that it does not show text that was never taken.
        if (!dsrc_->edit()) {
            showPassword();
            return;
        }
        guarded([&] { client_.tMailServers().setValue(QStringLiteral("Password"), text); });
    });
    // The login fields follow the choice as soon as it is made.
    connect(ui_->dbcbAuthType, &QComboBox::activated, this, [this] {
        // The commit has to come first, because showAuthFields reads AuthType from the table and
        // not from the combo box.
        ui_->dbcbAuthType->commit();
        showAuthFields();
    });
    connect(dsrc_, &ui::DataSource::dataChanged, this, [this](const db::Field* f) {
        if (!f || f->name().compare(QLatin1String("AuthType"), Qt::CaseInsensitive) == 0)
            showAuthFields();
    });

    // Items go in the order of presets_, which lets chosen() use the combo index directly. The
    // change handler is connected only afterwards, so filling the list does not trigger it.
    for (const TMailServerPreset& p : presets_)
        ui_->cbServers->addItem(p.Choice);
    connect(ui_->cbServers, &QComboBox::currentIndexChanged, this, [this] { cbServersChange(); });
    connect(ui_->btnSignUp, &QPushButton::clicked, this, [this] {
        if (!OpenUrl(Smtp2goSignUpPage()))
            prompt_.warning(tr("The page %1 cannot be opened. Check that a web browser is set up.")
                                .arg(Smtp2goSignUpPage().toString()));
    });
    ui_->btnSignUp->setIcon(ui::themeIcon(QStringLiteral("web-browser")));
    connect(ui_->btnSendTest, &QPushButton::clicked, this,
            [this] { guarded([this] { btnSendTestClick(); }); });
    ui_->btnSendTest->setIcon(ui::themeIcon(QStringLiteral("mail-send")));
    // The connections from the Cancel button to this window are dropped first, so that a click
    // runs only btnCancelClick with its question and its removal of the row.
    disconnect(btnCancel, nullptr, this, nullptr);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    FormCreate();
    resize(560, 420);
}

TdgAddMailServerWizard::~TdgAddMailServerWizard()
{
    // Closing in any way leaves no half-made row behind.
    db::Table& t = client_.tMailServers();
    if (!finished_ && t.state() == db::DatasetState::Insert)
        t.cancel();
}

void TdgAddMailServerWizard::showEvent(QShowEvent* event)
{
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    TdlgWizard::showEvent(event);
}

bool TdgAddMailServerWizard::guarded(const std::function<void()>& step)
{
    return RunGuarded(prompt_, step);
}

void TdgAddMailServerWizard::FormShow()
{
    ui_->cbServers->setCurrentIndex(0);
    // Called directly because setCurrentIndex sends no change signal when the index is already 0,
    // and the note and sign-up button would stay unset.
    cbServersChange();
    ui_->cbServers->setFocus();
}

// A combo box with nothing selected reports -1, which is raised to 0 and so falls back to the
// custom choice. The list is never empty, as MailServerPresets starts with two entries. The
// reference points into presets_, which stays unchanged after construction.
const TMailServerPreset& TdgAddMailServerWizard::chosen() const
{
    const int i = std::max(0, ui_->cbServers->currentIndex());
    return presets_[static_cast<std::size_t>(i)];
}

void TdgAddMailServerWizard::cbServersChange()
{
    const TMailServerPreset& p = chosen();
    ui_->btnSignUp->setVisible(p.Choice == kSmtp2go);
    if (p.Choice == kCustom)
        ui_->lblNote->setText(
            QStringLiteral("To use \"Custom\", you must know the your Outgoing Mail Server "
                           "address, port and login credentials. If you do not have this, try "
                           "Gmail or Smtp2go instead."));
    else if (p.Choice == kSmtp2go)
        ui_->lblNote->setText(
            QStringLiteral("To use Smtp2go, you must have an account with them (username and "
                           "password). If you already have an Smtp2go account, click [Next]. "
                           "Otherwise, sign up for an account first"));
    else
        ui_->lblNote->setText(
            QStringLiteral("\"%1\" must be your Internet Service Provider (ISP) for this "
                           "computer before you can use this Email Server. Click [Next] if you "
                           "want to add a mail server connection to %1")
                .arg(p.Choice));
}

bool TdgAddMailServerWizard::rowStarted() const
{
    return !rowID_.isEmpty();
}

// Runs on each Next from the first page, also after going back. The first pass appends a row; a
// later pass reuses it, either still as an unposted insert or reopened for editing. The preset
// values are written again each time, replacing changes made to those fields, while UserName and
// Password are left alone.
void TdgAddMailServerWizard::stepSelect()
{
    const TMailServerPreset& p = chosen();
    ui_->lblSettingsHeading->setText(
        p.Choice == kCustom
            ? QStringLiteral("Enter your server connection details")
            : QStringLiteral("These are the known server settings for \"%1\". If unsure, please "
                             "leave the settings below unchanged")
                  .arg(p.Choice));
    db::Table& t = client_.tMailServers();
    if (!rowStarted()) {
        PostIfEditing(t);
        t.append();
        rowID_ = t.value(QStringLiteral("ID")).toString();
        tested_ = false;
    } else if (t.state() != db::DatasetState::Insert) {
        // Saved by a test mail: the same row is filled again.
        client_.LocateMailServer(rowID_);
        t.edit();
    }
    t.setValue(QStringLiteral("DisplayName"), p.DisplayName);
    t.setValue(QStringLiteral("HostName"), p.HostName);
    t.setValue(QStringLiteral("Port"), p.Port);
    t.setValue(QStringLiteral("AuthType"), p.AuthType);
    t.setValue(QStringLiteral("UseTLS"), p.UseTLS);
    t.setValue(QStringLiteral("RequireAuth"), false);
    t.setValue(QStringLiteral("Reconnect"), 25);
    t.setValue(QStringLiteral("Pause"), 5);
    t.setValue(QStringLiteral("SSLMethod"), 3);
    showPassword();
}

void TdgAddMailServerWizard::stepSettings()
{
    dsrc_->commitControls();
    ui_->lblAuthText->setText(
        chosen().Choice == kSmtp2go
            ? QStringLiteral("Smtp2go requires Authentication. Enter your Smtp2go Username and "
                             "Password")
            : QStringLiteral("Most ISP Mail Servers do not require Authentication. If your server "
                             "requires Authentication, select the type (eg Autoselect) and enter "
                             "your username/ password. If unsure, leave \"Authenication Type\" "
                             "as \"None\" first and send a test email"));
    showAuthFields();
}

// An AuthType other than 0 shows the user name and password; a null counts as 0 and hides them.
// Hiding leaves the stored values in place.
void TdgAddMailServerWizard::showAuthFields()
{
    const bool on = client_.tMailServers().value(QStringLiteral("AuthType")).toInt() != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->lblUserName, ui_->dbeUserName,
                                                      ui_->lblPassword, ui_->edtPassword})
        w->setVisible(on);
}

void TdgAddMailServerWizard::showPassword()
{
    QString text;
    // A password that cannot be read is shown as an empty box; the exception stops here and the
    // wizard goes on.
    try {
        text = client_.PlainSecret(client_.tMailServers().fieldByName(QStringLiteral("Password")));
    } catch (const std::exception&) {
    }
    // Setting equal text would still move the cursor to the end, which would disturb someone
    // typing in the middle of the password.
    if (ui_->edtPassword->text() != text)
        ui_->edtPassword->setText(text);
}

// Throws on the first failed check, so nothing is posted and no test runs. The service rules go by
// the host in the row and not by the chosen preset: a custom entry with " SMTP.GMAIL.COM" and
// AuthType 0 is trimmed, matches the Gmail host without regard to case and is refused for lack of
// authentication.
void TdgAddMailServerWizard::checkForTest()
{
    dsrc_->commitControls();
    const db::Table& t = client_.tMailServers();
    const QString host = t.value(QStringLiteral("HostName")).toString().trimmed();
    const int auth = t.value(QStringLiteral("AuthType")).toInt();
    const bool noUser = t.value(QStringLiteral("UserName")).toString().trimmed().isEmpty();
    const bool noPassword = t.value(QStringLiteral("Password")).toString().isEmpty();
    if (host.isEmpty())
        throw core::Error(QStringLiteral("Host name cannot be left blank"));
    if (t.value(QStringLiteral("Port")).isNull() || t.value(QStringLiteral("Port")).toInt() <= 0)
        throw core::Error(QStringLiteral("Port cannot be left blank"));
    if (host.compare(GmailSmtpHost(), Qt::CaseInsensitive) == 0) {
        if (auth == 0)
            throw core::Error(QStringLiteral("Gmail requires Authentication"));
        if (noUser || noPassword)
            throw core::Error(QStringLiteral(
                "Your must enter your Gmail username (or email address) and password"));
    }
    if (host.compare(Smtp2goSmtpHost(), Qt::CaseInsensitive) == 0) {
        if (auth == 0)
            throw core::Error(QStringLiteral("Smtp2go requires Authentication"));
        if (noUser || noPassword)
            throw core::Error(QStringLiteral("Your must enter your SMTP2Go username and password"));
    }
}

void TdgAddMailServerWizard::btnSendTestClick()
{
    checkForTest();
    // The test sends through the stored row: it is saved first.
    db::Table& t = client_.tMailServers();
    PostIfEditing(t);
    client_.LocateMailServer(rowID_);
    // Only a test mail that went out counts.
    tested_ = RunSendTest();
}

// Checks the login before posting, so a refused row stays open for correction. Declining the
// untested question returns with the row already posted but the wizard still open; Cancel can then
// still delete it through rowID_.
void TdgAddMailServerWizard::stepFinished()
{
    dsrc_->commitControls();
    db::Table& t = client_.tMailServers();
    if (t.value(QStringLiteral("AuthType")).toInt() != 0 &&
        (t.value(QStringLiteral("UserName")).toString().trimmed().isEmpty() ||
         t.value(QStringLiteral("Password")).toString().isEmpty()))
        throw core::Error(QStringLiteral(
            "Username/ password cannot be left blank when Authentication is enabled"));
    PostIfEditing(t);
    if (!tested_ && !prompt_.confirm(QStringLiteral("Your have not tested the new connection yet. "
                                                    "Do you want to close this wizard anyay ?")))
        return;
    finished_ = true;
    client_.LocateMailServer(rowID_);
    const QString name = t.value(QStringLiteral("DisplayName")).toString();
    if (t.recordCount() > 1 &&
        prompt_.confirm(
            QStringLiteral("Do you want to set \"%1\" as your default Email Server ?").arg(name)))
        client_.SetDefaultMailServerID(rowID_);
    accept();
}

// The step runs before the base class turns the page, so a check that throws keeps the user where
// they were. On the last page stepFinished closes the dialog itself or leaves it open, and the
// base handler is skipped.
void TdgAddMailServerWizard::btnOKClick()
{
    guarded([this] {
        switch (GetActivePageIndex()) {
        case SelectPage:
            stepSelect();
            break;
        case SettingsPage:
            stepSettings();
            break;
        default:
            stepFinished();
            return;
        }
        TdlgWizard::btnOKClick();
        if (GetActivePageIndex() == SettingsPage)
            ui_->dbeDisplayName->setFocus();
        else if (GetActivePageIndex() == AuthPage)
            ui_->dbcbAuthType->setFocus();
    });
}

void TdgAddMailServerWizard::btnBackClick()
{
    TdlgWizard::btnBackClick();
}

// The wizard's row goes: edits are cancelled and a row a test mail already saved is deleted,
// so that "discard" leaves the servers as they were before the wizard.
void TdgAddMailServerWizard::discardRow()
{
    db::Table& t = client_.tMailServers();
    if (t.isEditing())
        t.cancel();
    // After the cancel, an insert that was never posted is no longer in the table, so findKey
    // fails and only a posted row is removed.
    if (rowStarted() && t.findKey({rowID_}))
        t.remove();
    rowID_.clear();
}

void TdgAddMailServerWizard::btnCancelClick()
{
    guarded([this] {
        if (rowStarted()) {
            if (!prompt_.confirm(QStringLiteral("Disacard all edits made ?")))
                return;
            discardRow();
        }
        done(QDialog::Rejected);
    });
}

// QDialog calls this for Escape and for the window's close button, so both get the same question
// as Cancel. btnCancelClick ends with done() and not reject(), which would call it again without
// end.
void TdgAddMailServerWizard::reject()
{
    btnCancelClick();
}

void RunAddMailServerWizard(TdmodClient& client, ui::Prompt& prompt, const QString& basedIn,
                            QWidget* parent)
{
    TdgAddMailServerWizard w(client, prompt, basedIn, parent);
    w.exec();
}
