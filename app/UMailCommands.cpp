// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UMailCommands.h"

#include <QApplication>
#include <QFileDialog>

#include "app/UfrmMain.h"
#include "company/UdmodClient.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "mail/UdgAddMailServerWizard.h"
#include "mail/UdgMailAddressBook.h"
#include "mail/UdgMailCannedMes.h"
#include "mail/UdgMailMessages.h"
#include "mail/UdgMailServers.h"
#include "mail/UdgNewCustStatements.h"
#include "mail/UdlgEmail.h"
#include "mail/UdlgEmailSMTP.h"
#include "mail/UdlgPaypalOption.h"
#include "platform/db/Session.h"
#include "platform/shell/Desktop.h"
#include "records/UDocOperations.h"

std::optional<QString> EditHtmlTextOver(ui::Prompt& prompt, QWidget* parent, const QString& caption,
                                        const QString& html)
{
    TSendEmailServices services;
    services.Prompt = &prompt;
    QString text = html;
    if (EditHtmlText(services, caption, text, parent) != QDialog::Accepted)
        return std::nullopt;
    return text;
}

QString CompanyBasedIn(TdmodMain2& main2)
{
    if (!main2.IsConnected())
        return {};
    return main2.dbMainSession()
        .selectValue(QStringLiteral("SELECT \"BasedIn\" FROM \"Company\""))
        .toString()
        .trimmed();
}

TSendEmailServices SendEmailServices(TfrmMain& window, TdmodClient& client, TdModMain& main,
                                     TdmodMain2& main2, TDocOperations& operations,
                                     ui::Prompt& prompt)
{
    TSendEmailServices s;
    s.Client = &client;
    s.Prompt = &prompt;
    s.CompanyName = main2.CurrentCompany.CompanyName;
    s.TerminalServerMode = window.TerminalServerMode;
    s.MailServers = [&window] { window.RunCommand(QStringLiteral("aMailServers")); };
    s.LogDocumentDelivery = [&operations](const QString& recipients) {
        operations.LogDocumentDelivery(delivery::Emailed, recipients);
    };
    s.PaypalLink = [&operations, &main, &main2]() -> std::optional<std::pair<QString, QString>> {
        TPaypalLinkOptions options;
        operations.GetPaypalLinkOptions(options);
        if (EditPaypalLinkOptions(main2, options, true, QApplication::activeWindow()) !=
            QDialog::Accepted)
            return std::nullopt;
        return std::make_pair(options.DisplayText, main.PaypalPaymentURL(options).toString());
    };
    s.ChooseAttachment = [] {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), QStringLiteral("Attach"));
    };
    s.OpenFile = [](const QString& file) { return shell::OpenFile(file); };
    s.AddressBook = [&main2, &prompt](QString& to, QString& cc, QString& bcc) {
        if (!main2.IsConnected())
            return false;
        return EditAddressLists(main2.dbMainSession(), prompt, to, cc, bcc,
                                QApplication::activeWindow());
    };
    return s;
}

namespace {

// The canned statement messages, edited at the level of the statements command.
void ShowStatementMessages(TdmodMain2& main2, TDBPerm level, QWidget* parent)
{
    TdgMailCannedMes w(main2, 10, parent);
    w.Permissions = level;
    w.exec();
}

} // namespace

void WireMailCommands(TfrmMain& window, TdmodClient& client, TdModMain& main, TdmodMain2& main2,
                      TDocOperations& operations, ui::Prompt& prompt)
{
    client.SetRegSettings(&main.RegSettings());
    client.ShowMailServers = [&window] { window.RunCommand(QStringLiteral("aMailServers")); };
    window.SetCommandHandler(QStringLiteral("aMailServers"), [&window, &client, &main2, &prompt] {
        // Over the window that asked: the send dialog, the options window or the main window.
        QWidget* parent = QApplication::activeWindow() ? QApplication::activeWindow() : &window;
        TdgMailServers w(client, prompt, parent);
        w.CompanyBasedIn = CompanyBasedIn(main2);
        w.exec();
    });

    const auto services = [&window, &client, &main, &main2, &operations, &prompt] {
        return SendEmailServices(window, client, main, main2, operations, prompt);
    };
    TEmailRoute route;
    route.ShowSendEmailDialog = [&window, services](const TEmailProperties& email, bool logDelivery,
                                                    bool offerPaypal) {
        ShowSendEmailDialog(services(), email, logDelivery, offerPaypal,
                            QApplication::activeWindow() ? QApplication::activeWindow() : &window);
    };
    route.ShowQuickEmailDialog = [&window, &main2, &prompt](const TEmailProperties& email) {
        TQuickEmailServices quick;
        quick.Prompt = &prompt;
        quick.AddressBook = [&main2, &prompt](QStringList& to, QStringList& cc) {
            return main2.IsConnected() && ShowAddressBook(main2.dbMainSession(), prompt, to, cc,
                                                          QApplication::activeWindow());
        };
        quick.ChooseAttachment = [] {
            return QFileDialog::getOpenFileName(QApplication::activeWindow(),
                                                QStringLiteral("Attach"));
        };
        ShowQuickEmailDialog(quick, email,
                             QApplication::activeWindow() ? QApplication::activeWindow() : &window);
    };
    route.ShowNewSendEmailDialog = [&window, services] {
        ShowNewSendEmailDialog(services(), &window);
    };
    route.EditHtmlText = [&window, services](const QString& caption, QString& html) {
        return EditHtmlText(services(), caption, html,
                            QApplication::activeWindow() ? QApplication::activeWindow()
                                                         : &window) == QDialog::Accepted;
    };
    window.SetCommandHandler(
        QStringLiteral("actNewStatements"), [&window, &main, &main2, services](TDBPerm level) {
            TdgNewCustStatements w(main, main2, &window);
            w.EditHtmlText = [&w, services](const QString& caption, QString& html) {
                return EditHtmlText(services(), caption, html, &w) == QDialog::Accepted;
            };
            w.ShowCannedMessages = [&w, &main2, level] { ShowStatementMessages(main2, level, &w); };
            w.exec();
        });
    window.SetCommandHandler(QStringLiteral("actFindStatements"), [&window, &client, &main, &main2,
                                                                   services](TDBPerm level) {
        TdgMailMessages w(main, main2, client, level, &window);
        w.AddStatements = [&w, &main, &main2, services, level] {
            TdgNewCustStatements wizard(main, main2, &w);
            wizard.EditHtmlText = [&wizard, services](const QString& caption, QString& html) {
                return EditHtmlText(services(), caption, html, &wizard) == QDialog::Accepted;
            };
            wizard.ShowCannedMessages = [&wizard, &main2, level] {
                ShowStatementMessages(main2, level, &wizard);
            };
            return wizard.exec() == QDialog::Accepted;
        };
        w.exec();
    });
    window.SetEmailRoute(std::move(route));
}
