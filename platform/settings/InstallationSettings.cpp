// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/settings/InstallationSettings.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include "platform/settings/Error.h"
#include "platform/settings/IniFile.h"

namespace settings {

namespace {

// Looks up installation settings in two INI files and creates a secret when neither holds one. The
// object keeps only the two paths; value opens and parses the files on each call, system file
// first, and the getters are built on it. An empty entry counts as not set throughout. secret adds
// the creation step, which runs under a lock file and is refused for shared installations.
const QString SecretsSection = QStringLiteral("Secrets");
const QString InstallationSection = QStringLiteral("Installation");

QString standardUserFile()
{
    const QByteArray overrideFile = qgetenv("ZOLVO_INSTALLATION_SETTINGS");
    if (!overrideFile.isEmpty())
        return QString::fromLocal8Bit(overrideFile);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zolvo13/installation.ini");
}

QString standardSystemFile()
{
    // An empty path stands for no system file; value and secret both test for it.
    if (qEnvironmentVariableIsSet("ZOLVO_INSTALLATION_SETTINGS"))
        return {};
    return QStringLiteral("/etc/zolvo13/installation.ini");
}

QString makeSecret()
{
    // 18 random bytes give 24 characters of URL-safe base64: 144 bits.
    QByteArray bytes(18, Qt::Uninitialized);
    // The iterator form draws one number for each byte, which keeps its low eight bits.
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    // Eighteen is a multiple of three, so 18 / 3 * 4 gives 24 characters without padding. The
    // alphabet has no quotes, spaces or equals signs, so IniFile stores the text bare.
    // GeneratedSecretLength in the header must change with the byte count.
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

InstallationSettings::InstallationSettings()
    : InstallationSettings(standardSystemFile(), standardUserFile())
{}

InstallationSettings::InstallationSettings(const QString& systemFile, const QString& userFile)
    : systemFile_(systemFile)
    , userFile_(userFile)
{}

QString InstallationSettings::value(const QString& section, const QString& name) const
{
    if (!systemFile_.isEmpty()) {
        const QString fromSystem = IniFile(systemFile_).readString(section, name, QString());
        // An empty entry in the system file does not hide the user file's value.
        if (!fromSystem.isEmpty())
            return fromSystem;
    }
    return IniFile(userFile_).readString(section, name, QString());
}

QString InstallationSettings::secret(const QString& name) const
{
    const QString stored = value(SecretsSection, name);
    if (!stored.isEmpty())
        return stored;

    // The mere presence of the system file makes the installation shared, even if it lacks this
    // name. Terminal-server mode may be set in either file.
    const bool shared =
        (!systemFile_.isEmpty() && QFileInfo::exists(systemFile_)) || terminalServerMode();
    if (shared)
        throw Error(
            QStringLiteral("The installation setting %1 is not set. Add it to section [%2] "
                           "of %3 so that every user of this computer shares it")
                .arg(name, SecretsSection, systemFile_.isEmpty() ? userFile_ : systemFile_));

    // A folder made here is private; one that already exists (the home folder) is left alone.
    const QString folder = QFileInfo(userFile_).absolutePath();
    // The folder has to exist before the lock is taken, because the lock file lies beside the user
    // file.
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            throw Error(QStringLiteral("Unable to create folder at %1").arg(folder));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }

    // Two programs starting together must not each keep a different secret.
    QLockFile lock(userFile_ + QStringLiteral(".lock"));
    // Waits up to ten seconds. The lock is released when the function is left, by return or by
    // exception.
    if (!lock.tryLock(10000))
        throw Error(QStringLiteral("Unable to lock the settings file %1").arg(userFile_));
    // Read again now that the lock is held: another program may have stored the secret after the
    // look-up at the top, and that one must be used.
    IniFile file(userFile_);
    QString result = file.readString(SecretsSection, name, QString());
    if (result.isEmpty()) {
        result = makeSecret();
        // Must come before writeString, which saves at once.
        file.setFilePermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.writeString(SecretsSection, name, result);
    }
    return result;
}

QString InstallationSettings::tablePassword() const
{
    return secret(QStringLiteral("TablePassword"));
}

QString InstallationSettings::secondTablePassword() const
{
    return secret(QStringLiteral("SecondTablePassword"));
}

QString InstallationSettings::remoteEncryptionPassword() const
{
    return secret(QStringLiteral("RemoteEncryptionPassword"));
}

QString InstallationSettings::remoteAdminPassword() const
{
    return secret(QStringLiteral("RemoteAdminPassword"));
}

QString InstallationSettings::sharedDocumentsFolder() const
{
    const QString folder = value(InstallationSection, QStringLiteral("SharedDocumentsFolder"));
    // Tidies the configured path: /srv//docs/ becomes /srv/docs.
    if (!folder.isEmpty())
        return QDir::cleanPath(folder);
    // A single-user desktop needs no set-up: the user's own data folder stands in.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool InstallationSettings::terminalServerMode() const
{
    bool ok = false;
    const int mode = value(InstallationSection, QStringLiteral("TerminalServerMode")).toInt(&ok);
    // A missing or non-numeric entry means off; any non-zero number means on.
    return ok && mode != 0;
}

QString InstallationSettings::updateServer() const
{
    return value(InstallationSection, QStringLiteral("UpdateServer"));
}

QString InstallationSettings::updatePublicKey() const
{
    return value(InstallationSection, QStringLiteral("UpdatePublicKey"));
}

QString InstallationSettings::paypalPaymentPage() const
{
    const QString page = value(InstallationSection, QStringLiteral("PaypalPaymentPage"));
    // value does not tell an empty entry from a missing one, so both select the default page.
    return page.isEmpty() ? QStringLiteral("https://www.paypal.com/cgi-bin/webscr") : page;
}

} // namespace settings
