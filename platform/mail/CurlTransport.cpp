// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/mail/Error.h"
#include "platform/mail/Transport.h"

namespace mail {

QStringList SendResult::refused() const
{
    QStringList result;
    for (const RecipientResult& r : recipients)
        if (!r.accepted())
            result.append(r.address);
    return result;
}

void checkSettings(const SmtpSettings& settings)
{
    auto refuse = [](const QString& text) { throw MailError(MailError::Kind::Settings, text); };
    if (settings.host.trimmed().isEmpty())
        refuse(QStringLiteral("Mail Server Host not defined. "));
    if (settings.port < 1 || settings.port > 65535)
        refuse(QStringLiteral("Mail Server Port not defined."));
    if (settings.authenticates() && settings.tlsMode() == TlsMode::None)
        refuse(QStringLiteral(
            "The mail server is set to authenticate without TLS, which would send the user name "
            "and password in clear text. Set its TLS to \"Implicit\", \"Explicit\" or "
            "\"Required\", or its Auth Type to \"None\"."));
}

std::unique_ptr<SmtpSession> CurlTransport::open(const SmtpSettings& settings,
                                                 const SessionOptions&)
{
    checkSettings(settings);
    throw MailError(MailError::Kind::Connection, QStringLiteral("Not available yet"));
}

} // namespace mail
