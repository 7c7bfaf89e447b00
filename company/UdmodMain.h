// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The data module of the program's places and settings stores: it owns the per-user settings and
// the per-computer Admin.ini, names the program's folders (telling the user when one cannot be
// made) and builds the PayPal payment links put into e-mails.
#pragma once

#include <memory>
#include <stdexcept>

#include <QObject>
#include <QString>
#include <QUrl>

#include "platform/db/Currency.h"
#include "platform/settings/InstallationSettings.h"
#include "platform/shell/Folders.h"
#include "platform/shell/Utilities.h"

namespace ui {
class Prompt;
}

namespace settings {
class IniFile;
class RegistrySettings;
} // namespace settings

namespace shell {
class Error;
}

// One PayPal payment link.
struct TPaypalLinkOptions {
    QString PaypalEmailAccount; // the PayPal account that receives the payment
    QString CurrencyCode;       // such as AUD
    QString DisplayText;        // the text shown as the link
    db::Currency Amount;
    QString ItemName; // what is paid for, "Invoice No# : IN1001"
};

// The user has been told why the operation cannot go on; whoever catches it stops quietly.
class EAbort : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The user has been told that the program cannot run on; main() ends the process.
class EProgramTerminate : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TdModMain : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(TdModMain)

public:
    // An empty registryFile means the per-user settings store in its standard place. Makes the
    // administrator folder; when that fails the user is told and EProgramTerminate is thrown.
    // The prompt must outlive the data module.
    explicit TdModMain(const settings::InstallationSettings& installation,
                       const QString& registryFile, ui::Prompt& prompt, QObject* parent = nullptr);
    ~TdModMain() override;

    settings::RegistrySettings& RegSettings() { return *regSettings_; }
    settings::IniFile& AdminIni() { return *adminIni_; }
    const settings::InstallationSettings& Installation() const { return installation_; }
    const shell::Folders& ProgramFolders() const { return folders_; }
    bool TerminalServerMode() const { return folders_.terminalServerMode(); }

    // Tests and uninstalled builds: the folder that holds Templates/.
    void SetApplicationFolder(const QString& folder);

    // Folders made when missing. When one cannot be made, its two messages are shown; then the
    // temporary, application-data and administrator folders throw EProgramTerminate and the
    // others EAbort.
    QString TempFolder() const;
    QString AppDataFolder() const;
    QString AdminFolder() const;
    QString DataFolder() const;
    QString BackupsFolder(bool shared) const;
    QString RestoredFolder() const; // DataFolder() in terminal-server mode

    // Not made here.
    QString ProgramFolder() const { return folders_.sharedProgramFolder(); }
    QString DocumentTemplatePath() const { return folders_.documentTemplatePath(); }
    QString ReportTemplatePath() const { return folders_.reportTemplatePath(); }
    QString DocumentTemplateFile(int docType, bool custom) const;

    // The two messages of a folder that cannot be made, then EProgramTerminate or EAbort, so
    // that every folder fails the same way. The static form serves the data modules created
    // before this one (the administrator database asks for its folder first).
    [[noreturn]] void ReportFolderError(const shell::Error& error) const;
    [[noreturn]] static void ReportFolderError(ui::Prompt& prompt, const shell::Error& error);

    // The payment page of the installation with the payment as its query, every value
    // percent-encoded.
    QUrl PaypalPaymentURL(const TPaypalLinkOptions& options) const;
    // An HTML anchor on that address showing the display text, both HTML-escaped.
    QString PaypalLink(const TPaypalLinkOptions& options) const;
    // The same on a given payment page, for callers without the data module. A page that is not
    // an http or https address throws settings::Error.
    static QUrl PaypalPaymentURL(const QString& paymentPage, const TPaypalLinkOptions& options);
    static QString PaypalLink(const QString& paymentPage, const TPaypalLinkOptions& options);

    static void DeleteFilesByExtension(const QString& folder, const QString& extension);
    static shell::EmailCheck ValidateEmailAddress(const QString& address);

private:
    template <typename Get> QString checkedFolder(Get get) const;

    settings::InstallationSettings installation_;
    shell::Folders folders_;
    ui::Prompt& prompt_;
    std::unique_ptr<settings::RegistrySettings> regSettings_;
    std::unique_ptr<settings::IniFile> adminIni_;
};
