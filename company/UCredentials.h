// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Login passwords as salted one-way hashes, and the secrets that the program must present to a
// peer (server logins, mail logins) encrypted with a key derived from the table password setting.
#pragma once

#include <QString>

namespace credentials {

// A libsodium password hash (Argon2id, about 100 characters of printable ASCII).
QString HashPassword(const QString& plain);
bool IsPasswordHash(const QString& stored);

enum class PasswordMatch {
    No,
    Yes,
    // The stored value was plain text from an earlier version and matched exactly: the caller
    // replaces it with HashPassword of the typed password.
    YesStoredPlain
};
// Every check costs one hash verification, also against a plain stored value.
PasswordMatch CheckPassword(const QString& stored, const QString& typed);
// Costs what CheckPassword costs and matches nothing: the answer for a user name that does not
// exist takes as long as for a wrong password, and so tells no one which names exist.
void CheckPasswordOfNoOne(const QString& typed);

// "zs1:" followed by base64 of nonce and secretbox. An empty secret stays empty.
QString EncryptSecret(const QString& plain, const QString& keySetting);
// Reverses EncryptSecret; a value without the prefix is taken as plain text stored by an earlier
// version. Throws std::runtime_error when the value was encrypted with another key.
QString DecryptSecret(const QString& stored, const QString& keySetting);
bool IsEncryptedSecret(const QString& stored);

} // namespace credentials
