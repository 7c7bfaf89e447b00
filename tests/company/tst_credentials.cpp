// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QTest>

#include "company/UCredentials.h"

using namespace credentials;

class TestCredentials : public QObject {
    Q_OBJECT

private slots:
    void passwordsAreSaltedHashes()
    {
        // The same password is hashed twice so that the salt shows, and the ü takes a character
        // outside ASCII through hashing and checking.
        const QString a = HashPassword("Secret ü");
        const QString b = HashPassword("Secret ü");
        QVERIFY(IsPasswordHash(a));
        QVERIFY(a != b); // salted
        QVERIFY(!a.contains("Secret"));
        QCOMPARE(CheckPassword(a, "Secret ü"), PasswordMatch::Yes);
        QCOMPARE(CheckPassword(a, "secret ü"), PasswordMatch::No);
        // A plain value left by an earlier version matches once, exactly, letter case included.
        QCOMPARE(CheckPassword("Plain", "Plain"), PasswordMatch::YesStoredPlain);
        QCOMPARE(CheckPassword("Plain", "plain"), PasswordMatch::No);
        // An empty stored value matches no typed password here, so it does not act as an open
        // login.
        QCOMPARE(CheckPassword("", "x"), PasswordMatch::No);
    }

    void secretsNeedTheInstallationKey()
    {
        const QString box = EncryptSecret("smtp-pass", "installation key");
        QVERIFY(IsEncryptedSecret(box));
        QVERIFY(!box.contains("smtp"));
        QVERIFY(box != EncryptSecret("smtp-pass", "installation key")); // fresh nonce
        QCOMPARE(DecryptSecret(box, "installation key"), QStringLiteral("smtp-pass"));
        // A wrong key must raise an error and not return garbled text.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, DecryptSecret(box, "another key"));
        // Text that is not in the encrypted form comes back unchanged, so values stored in clear
        // stay readable.
        QCOMPARE(DecryptSecret("legacy plain", "installation key"), QStringLiteral("legacy plain"));
        // An empty secret stays empty, so a field without a password is not filled with encrypted
        // text.
        QCOMPARE(EncryptSecret("", "k"), QString());
    }
};

QTEST_GUILESS_MAIN(TestCredentials)
#include "tst_credentials.moc"
