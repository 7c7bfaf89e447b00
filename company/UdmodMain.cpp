// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/UdmodMain.h"

#include <QDir>
#include <QUrlQuery>

#include "company/UCurr.h"
#include "platform/settings/Error.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/shell/Error.h"
#include "platform/shell/FileHelpers.h"
#include "platform/ui/Prompt.h"

namespace {

// Every byte but the unreserved ones (letters, digits, - . _ ~) is percent-encoded, so that a
// value can hold "&", "=", "+", "#", spaces and quotes and still read back as itself.
QString queryValue(const QString& value)
{
    // The value becomes UTF-8 before it is encoded and the result is plain ASCII, so fromLatin1
    // loses nothing: "A&B" gives "A%26B".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

// folders_ is built from the member installation_, so installation_ has to stay declared before it
// in the class. prompt_ must also be bound before the body runs, because AdminFolder() reports a
// failure through it.
TdModMain::TdModMain(const settings::InstallationSettings& installation,
                     const QString& registryFile, ui::Prompt& prompt, QObject* parent)
    : QObject(parent)
    , installation_(installation)
    , folders_(installation_)
    , prompt_(prompt)
{
    regSettings_ = registryFile.isEmpty()
                       ? std::make_unique<settings::RegistrySettings>()
                       : std::make_unique<settings::RegistrySettings>(registryFile);
    // An exception from AdminFolder() leaves the constructor here, so no data module exists
    // without its Admin.ini store.
    adminIni_ = std::make_unique<settings::IniFile>(
        QDir(AdminFolder()).filePath(QStringLiteral("Admin.ini")));
}

// Defined here, where IniFile and RegistrySettings are complete types; the header only
// forward-declares them, and unique_ptr cannot delete an incomplete type.
TdModMain::~TdModMain() = default;

void TdModMain::SetApplicationFolder(const QString& folder)
{
    folders_.setApplicationFolder(folder);
}

// Runs one folder getter and turns a shell::Error into messages and a program exception. Other
// exception types pass through unchanged. No return is needed after the catch because
// ReportFolderError is [[noreturn]].
template <typename Get> QString TdModMain::checkedFolder(Get get) const
{
    try {
        return get();
    } catch (const shell::Error& error) {
        ReportFolderError(error);
    }
}

void TdModMain::ReportFolderError(const shell::Error& error) const
{
    ReportFolderError(prompt_, error);
}

void TdModMain::ReportFolderError(ui::Prompt& prompt, const shell::Error& error)
{
    prompt.error(error.message());
    prompt.error(error.notice());
    // The two exception types are siblings under std::runtime_error, so a handler for EAbort does
    // not swallow EProgramTerminate.
    if (error.fatal())
        throw EProgramTerminate(error.what());
    throw EAbort(error.what());
}

QString TdModMain::TempFolder() const
{
    return checkedFolder([this] { return folders_.tempFolder(); });
}

QString TdModMain::AppDataFolder() const
{
    return checkedFolder([this] { return folders_.appDataFolder(); });
}

QString TdModMain::AdminFolder() const
{
    return checkedFolder([this] { return folders_.adminFolder(); });
}

QString TdModMain::DataFolder() const
{
    return checkedFolder([this] { return folders_.dataFolder(); });
}

QString TdModMain::BackupsFolder(bool shared) const
{
    return checkedFolder([this, shared] { return folders_.backupsFolder(shared); });
}

QString TdModMain::RestoredFolder() const
{
    return checkedFolder([this] { return folders_.restoredFolder(); });
}

QString TdModMain::DocumentTemplateFile(int docType, bool custom) const
{
    return folders_.documentTemplateFile(docType, custom);
}

QUrl TdModMain::PaypalPaymentURL(const TPaypalLinkOptions& options) const
{
    return PaypalPaymentURL(installation_.paypalPaymentPage(), options);
}

QString TdModMain::PaypalLink(const TPaypalLinkOptions& options) const
{
    return PaypalLink(installation_.paypalPaymentPage(), options);
}

QUrl TdModMain::PaypalPaymentURL(const QString& paymentPage, const TPaypalLinkOptions& options)
{
    // StrictMode makes a malformed address invalid, to be refused by the check below, where the
    // default mode would try to correct it.
    QUrl url(paymentPage, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The address goes into e-mails as a link: nothing but a web page may stand there.
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QStringLiteral("https") && scheme != QStringLiteral("http")))
        throw settings::Error(
            QStringLiteral("The PayPal payment page setting is not a web address: %1")
                .arg(paymentPage));

    // Items already in the page's query stay in front of the payment's.
    QUrlQuery query(url);
    // addQueryItem appends and does not replace, so a page whose query already has a cmd item ends
    // up with both.
    query.addQueryItem(QStringLiteral("cmd"), QStringLiteral("_xclick"));
    query.addQueryItem(QStringLiteral("business"),
                       queryValue(options.PaypalEmailAccount.trimmed().toLower()));
    query.addQueryItem(QStringLiteral("amount"), CurrencyToPlainText(options.Amount));
    // The value must be encoded before it is added: QUrlQuery takes a bare "&" as an item
    // separator but leaves an existing "%26" as it is.
    query.addQueryItem(QStringLiteral("item_name"), queryValue(options.ItemName));
    query.addQueryItem(QStringLiteral("currency_code"), queryValue(options.CurrencyCode.trimmed()));
    // The values are sent as UTF-8; without this PayPal reads them in the account's own charset.
    query.addQueryItem(QStringLiteral("charset"), QStringLiteral("utf-8"));
    url.setQuery(query);
    return url;
}

QString TdModMain::PaypalLink(const QString& paymentPage, const TPaypalLinkOptions& options)
{
    // FullyEncoded keeps spaces as %20 and non-ASCII characters percent-encoded, so the address
    // stays in one piece inside the e-mail.
    const QString address = PaypalPaymentURL(paymentPage, options).toString(QUrl::FullyEncoded);
    // Both texts go into one arg() call, which does not rescan what it inserts. With chained
    // calls, the "%2" of an encoded "+" ("%2B") in the address would be taken for the second
    // marker. Escaping turns each "&" between query items into "&amp;", which the reader's HTML
    // parser turns back.
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(address.toHtmlEscaped(), options.DisplayText.toHtmlEscaped());
}

void TdModMain::DeleteFilesByExtension(const QString& folder, const QString& extension)
{
    // The shell:: qualifier is needed: the bare name would find this member and call itself
    // without end.
    shell::DeleteFilesByExtension(folder, extension);
}

shell::EmailCheck TdModMain::ValidateEmailAddress(const QString& address)
{
    return shell::ValidateEmailAddress(address);
}
