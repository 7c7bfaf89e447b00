// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/UCredentials.h"

#include <stdexcept>

#include <QByteArray>

#include <sodium.h>

namespace credentials {

namespace {

// Login passwords and stored secrets take separate paths here. A password is hashed one way with a
// random salt, and a check either verifies that hash or, for a value stored as plain text, does a
// dummy verification before comparing. A secret is encrypted with a key derived from the
// installation's setting and stored as a prefix plus base64 text, which decryption reverses. The
// prefixes "$argon2" and "zs1:" alone decide how a stored value is treated. Each path initialises
// libsodium before it uses the library.
const QLatin1String kSecretPrefix("zs1:");

// sodium_init gives 0 the first time and 1 when the library is already initialised, so repeated
// calls are harmless and only a negative result is a failure.
void initSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("the cryptography library cannot be initialised");
}

// The key is derived from the setting with a fixed, program-specific salt: the same setting
// gives the same key on every computer of the installation.
QByteArray secretKey(const QString& keySetting)
{
    // Changing a byte of the salt, or the limits and algorithm passed below, gives a different
    // key, and secrets already stored could then no longer be decrypted.
    static const unsigned char salt[crypto_pwhash_SALTBYTES] = {
        'Z', 'o', 'l', 'v', 'o', '1', '3', '-', 's', 'e', 'c', 'r', 'e', 't', 's', '!'};
    const QByteArray password = keySetting.toUtf8();
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), key.size(),
                      password.constData(), password.size(), salt,
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while deriving a key");
    return key;
}

// The result refers to the static key, so a later call with another setting changes what an
// earlier caller still holds. Use it before asking for another key.
const QByteArray& cachedKey(const QString& keySetting)
{
    // Deriving is deliberately slow; one installation has one setting.
    static QString lastSetting;
    static QByteArray lastKey;
    if (lastKey.isEmpty() || lastSetting != keySetting) {
        // The key is replaced before the setting: when the derivation throws, the old key and old
        // setting still belong together.
        lastKey = secretKey(keySetting);
        lastSetting = keySetting;
    }
    return lastKey;
}

} // namespace

// Each call draws a new salt, so the same password gives a different text every time. Two results
// cannot be compared with each other; a typed password has to go through CheckPassword.
QString HashPassword(const QString& plain)
{
    initSodium();
    const QByteArray p = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, p.constData(), p.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

namespace {

// The salt and cost limits are read from the hash text itself, so hashes made with other limits
// still verify. A malformed hash counts as no match.
bool verifyHash(const QByteArray& hash, const QString& typed)
{
    initSodium();
    const QByteArray t = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), t.constData(), t.size()) == 0;
}

// A hash of a random password that was thrown away: checking a password against it costs what a
// real check costs, and matches nothing.
const QByteArray& noOnesHash()
{
    // Built once, on the first check that needs it. The replacement hash below is made only when
    // the fixed one no longer has the current cost.
    static const QByteArray hash = [] {
        QByteArray h("$argon2id$v=19$m=65536,t=2,p=1$gi13ykterc/Cjsnn+0WhqA$"
                     "C+AECjpoaGeQIRNzDZfiVAYN9d5KzKEgXfRc/FAmwL8");
        initSodium();
        // Made with the parameters of HashPassword; should those change, so must its cost.
        if (crypto_pwhash_str_needs_rehash(h.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                           crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
            QByteArray random(32, Qt::Uninitialized);
            randombytes_buf(random.data(), std::size_t(random.size()));
            h = HashPassword(QString::fromLatin1(random.toHex())).toLatin1();
        }
        return h;
    }();
    return hash;
}

} // namespace

PasswordMatch CheckPassword(const QString& stored, const QString& typed)
{
    if (IsPasswordHash(stored))
        return verifyHash(stored.toLatin1(), typed) ? PasswordMatch::Yes : PasswordMatch::No;
    // A plain value from an earlier version takes as long to check as a hash.
    CheckPasswordOfNoOne(typed);
    // An exact, case-sensitive comparison. The separate result tells the caller that the value
    // still has to be replaced by a hash.
    return stored == typed ? PasswordMatch::YesStoredPlain : PasswordMatch::No;
}

void CheckPasswordOfNoOne(const QString& typed)
{
    (void)verifyHash(noOnesHash(), typed);
}

QString EncryptSecret(const QString& plain, const QString& keySetting)
{
    if (plain.isEmpty())
        return plain;
    initSodium();
    const QByteArray& key = cachedKey(keySetting);
    const QByteArray message = plain.toUtf8();
    // One buffer holds the nonce (24 bytes), the authentication code (16) and the encrypted text.
    // A 5-byte secret takes 45 bytes, which become 60 base64 characters, or 64 with the prefix.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A fresh nonce for each encryption: secretbox must not use one twice with the same key. Equal
    // secrets therefore give different stored texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          message.size(), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    return kSecretPrefix + QString::fromLatin1(out.toBase64());
}

bool IsEncryptedSecret(const QString& stored)
{
    return stored.startsWith(kSecretPrefix);
}

QString DecryptSecret(const QString& stored, const QString& keySetting)
{
    if (!IsEncryptedSecret(stored))
        return stored;
    initSodium();
    const QByteArray box = QByteArray::fromBase64(stored.mid(kSecretPrefix.size()).toLatin1());
    // Without this check the unsigned subtraction for the plain text's size below would wrap
    // around on a short value.
    if (box.size() < static_cast<int>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        throw std::runtime_error("a stored secret is damaged");
    const QByteArray& key = cachedKey(keySetting);
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    QByteArray plain(box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES,
                     Qt::Uninitialized);
    // The authentication code is checked before anything is decrypted, so a wrong key and altered
    // bytes both end in this same error.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   box.size() - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        throw std::runtime_error("a stored secret cannot be read with this installation's key");
    return QString::fromUtf8(plain);
}

} // namespace credentials
