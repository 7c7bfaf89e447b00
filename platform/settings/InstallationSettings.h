// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <QString>

namespace settings {

// The settings of this installation: the same for every user session and every database that
// the program opens, read once at start-up.
//
// Where they live:
//   - /etc/zolvo13/installation.ini, written by the administrator, read only. What it sets wins,
//     so a terminal server or a shared computer gives every user the same values.
//   - $XDG_CONFIG_HOME/zolvo13/installation.ini (~/.config/zolvo13/installation.ini), the
//     user-writable file, for whatever the system file leaves out.
//   - When $ZOLVO_INSTALLATION_SETTINGS is set, it names the only file read and written (the
//     system file is ignored): tests and portable set-ups.
//
// Keys (INI sections and names):
//   [Secrets]       TablePassword, SecondTablePassword, RemoteEncryptionPassword,
//                   RemoteAdminPassword
//   [Installation]  SharedDocumentsFolder (default: the user's data folder, $XDG_DATA_HOME),
//                   TerminalServerMode (0/1, default 0), UpdateServer (default empty: no update
//                   server configured), UpdatePublicKey (default empty: the program's own
//                   key), PaypalPaymentPage (default PayPal's web payment page)
//
// No secret is built into the program. A secret that neither file holds is made on first use
// from the system's random generator and stored in the user-writable file, which is kept at mode
// 0600 in a 0700 folder, so every later run and every database sees the same value. That is only
// done for a single-user installation: when a system file exists or terminal-server mode is on,
// several users must share one value, so a missing secret is an error naming the system file.
class InstallationSettings {
public:
    // The standard places described above.
    InstallationSettings();
    // Explicit files; an empty systemFile means none.
    InstallationSettings(const QString& systemFile, const QString& userFile);

    QString systemFile() const { return systemFile_; }
    QString userFile() const { return userFile_; }

    // Encryption password of the protected tables of company and administrator databases.
    QString tablePassword() const;
    // Table password of older databases and of the earlier product.
    QString secondTablePassword() const;
    // Encryption of remote sessions; the default of a new remote connection.
    QString remoteEncryptionPassword() const;
    // The main session's remote password before a connection's own login replaces it.
    QString remoteAdminPassword() const;

    // Folder standing for the shared documents folder; never empty.
    QString sharedDocumentsFolder() const;
    bool terminalServerMode() const;
    QString updateServer() const;
    // The key that signs the update information (base64 of an Ed25519 public key); empty: the
    // key built into the program.
    QString updatePublicKey() const;
    QString paypalPaymentPage() const;

    // Length of a generated secret; it fits the 30 characters of a stored connection password.
    static constexpr int GeneratedSecretLength = 24;

private:
    QString value(const QString& section, const QString& name) const;
    QString secret(const QString& name) const;

    QString systemFile_;
    QString userFile_;
};

} // namespace settings
