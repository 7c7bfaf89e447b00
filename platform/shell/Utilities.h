// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <QDate>
#include <QString>

namespace shell {

struct EmailCheck {
    bool valid = false;
    QString message; // empty when valid
};

// The quick check of an address typed by the user: blank, no "@", no domain, no dot, dot at the
// end, in that order. It is meant to catch typing slips, not to judge every address; but it
// refuses what could reach a mail header as more than one address: control characters, spaces
// outside quotes, a second address.
EmailCheck ValidateEmailAddress(const QString& address);

// The date as yyyy-mm-dd, for report statements; the same on every locale. Empty for an invalid
// date.
QString DateToSQL(const QDate& date);

} // namespace shell
