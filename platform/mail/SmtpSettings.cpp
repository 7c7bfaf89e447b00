// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/mail/SmtpSettings.h"

namespace mail {

// Maps the stored server choices to the program's enums and to display texts. The text lists are
// indexed by the stored number, so their order must not change.
TlsMode SmtpSettings::tlsModeFromStored(int useTls)
{
    // The stored numbers cross over: 2 is the optional STARTTLS, 3 the mandatory one.
    switch (useTls) {
    case 1:
        return TlsMode::Implicit;
    case 2:
        return TlsMode::StartTlsIfOffered;
    case 3:
        return TlsMode::StartTlsRequired;
    default:
        return TlsMode::None;
    }
}

AuthType SmtpSettings::auth() const
{
    // Zero and below give None, 7 and above AutoSelect. The cast sees only 1 to 6, each of which
    // names an enumerator.
    if (authType <= 0)
        return AuthType::None;
    if (authType > static_cast<int>(AuthType::AutoSelect))
        return AuthType::AutoSelect;
    return static_cast<AuthType>(authType);
}

QStringList authTypeTexts()
{
    return {"None", "Plain", "Login", "CramMD5", "CramSHA1", "NTLM", "AutoSelect"};
}

QStringList useTlsTexts()
{
    return {"Do Not Use TLS", "Implicit", "Explicit", "Required"};
}

QStringList sslMethodTexts()
{
    return {"SSL v2", "SSL v2.3", "SSL v3", "TSL v1"};
}

} // namespace mail
