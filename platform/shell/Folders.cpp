// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/shell/Folders.h"

#include <cerrno>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/settings/InstallationSettings.h"
#include "platform/shell/Error.h"
#include "platform/shell/FileHelpers.h"

namespace shell {

namespace {

// Works out where the program keeps its files and makes many of those folders when they are asked
// for. Paths start from an XDG location, the shared folder or the application folder and are put
// together by join(). Creation goes through ensureFolder() to MakeDataFolder(), except for the
// temporary folder, which makePrivateFolder() builds under stricter checks. The getters store no
// result, so a folder removed while the program runs is made again at the next call.
// Terminal-server mode, fixed at construction, decides which folders a group may share.
const QString ProgramSubfolder = QStringLiteral("Quorvane/Zolvo13");

QString shutDownNotice()
{
    return QStringLiteral("Program will shut down now. Ensure that you have enough disk space and "
                          "the specified path is not write protected, then try again");
}

// Goes with errors that are not fatal, so unlike shutDownNotice() it does not announce the end of
// the program.
QString diskSpaceNotice()
{
    return QStringLiteral("Ensure that you have enough disk space and the specified path is not "
                          "write protected, then try again");
}

// An empty name gives the folder itself, and ".." in a name is resolved, so user text has to pass
// MakeSafeFileName() first. An empty folder would give a path from the root: "" and "Data" become
// "/Data".
QString join(const QString& folder, const QString& name)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

// Creates the folder with its parents, closed to other accounts (shared: open to the group of
// the folder above); a failure carries the message and notice of that folder.
QString ensureFolder(const QString& path, const QString& message, const QString& notice, bool fatal,
                     bool shared)
{
    // The message must contain %1, which is replaced by the path; the notice is passed on
    // unchanged.
    if (!MakeDataFolder(path, shared) || !QFileInfo(path).isDir())
        throw Error(message.arg(QDir::toNativeSeparators(path)), notice, fatal);
    return path;
}

QString folderMessage()
{
    return QStringLiteral("Unable to create folder at %1");
}

QString ensureDataFolder(const QString& path, bool shared)
{
    return ensureFolder(path, folderMessage(), diskSpaceNotice(), false, shared);
}

// A real directory (not a link to one) that only this user can enter.
bool isPrivateFolder(const QString& path)
{
    // lstat looks at the link itself where stat would follow it, so a link to a directory fails
    // the S_ISDIR test below.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // The mask 077 covers all group and other bits: 0700 leaves 0 and passes, 0750 leaves 050 and
    // is refused.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Makes base/relative one component at a time with mode 0700. Every component must end up a
// real directory of this user, so no other user can plant a link or read what goes in.
bool makePrivateFolder(const QString& base, const QString& relative, QString* path)
{
    *path = base;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        *path += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(*path);
        // A folder left from an earlier run is no failure here; the checks below decide whether it
        // can be used. They run before the next component is made inside it.
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            return false;
        // A folder of this user that is too open is tightened instead of refused: 0755 leaves 055
        // under the mask and is set to 0700.
        if ((st.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
            return false;
    }
    return true;
}

} // namespace

Folders::Folders(const settings::InstallationSettings& installation)
    : Folders(installation.sharedDocumentsFolder(), installation.terminalServerMode())
{}

Folders::Folders(const QString& sharedDocumentsFolder, bool terminalServerMode)
    : sharedDocuments_(QDir::cleanPath(sharedDocumentsFolder))
    , terminalServerMode_(terminalServerMode)
{
    // Without a shared folder the paths would start at the root of the file system.
    if (sharedDocumentsFolder.isEmpty())
        sharedDocuments_ = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// An empty folder stays empty through cleanPath, and applicationFolder() then goes back to the
// folder of the executable.
void Folders::setApplicationFolder(const QString& folder)
{
    applicationFolder_ = QDir::cleanPath(folder);
}

QString Folders::documentsFolder() const
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder, because an empty base would make join() build paths from the
    // root.
    return documents.isEmpty() ? QDir::homePath() : QDir::cleanPath(documents);
}

QString Folders::applicationFolder() const
{
    return applicationFolder_.isEmpty() ? QCoreApplication::applicationDirPath()
                                        : applicationFolder_;
}

QString Folders::tempFolder() const
{
    // When the variable is unset the text is empty, which is not an absolute path, so the cache
    // folder is used.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString base;
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime)) {
        base = QDir::cleanPath(runtime);
    } else {
        // Never a shared place such as /tmp, where another user could have made the folder first.
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        // makePrivateFolder() makes only the components below base, so base has to exist first.
        // The result can be ignored: without base the first mkdir there fails and the error is
        // thrown below.
        QDir().mkpath(base);
    }
    QString path;
    // The empty base is tested first, since makePrivateFolder() would otherwise start at the root.
    if (base.isEmpty() || !makePrivateFolder(base, ProgramSubfolder, &path)) {
        throw Error(QStringLiteral("Unable to create temp folder at %1")
                        .arg(QDir::toNativeSeparators(join(base, ProgramSubfolder))),
                    shutDownNotice(), true);
    }
    return path;
}

QString Folders::appDataFolder() const
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Not shared even in terminal-server mode: these settings belong to one account.
    return ensureFolder(join(config, ProgramSubfolder),
                        QStringLiteral("Unable to create app data folder at %1"), shutDownNotice(),
                        true, false);
}

QString Folders::sharedProgramFolder() const
{
    return join(sharedDocuments_, ProgramSubfolder);
}

QString Folders::adminFolder() const
{
    // Terminal-server mode opens this folder to the group; otherwise it is closed to other
    // accounts.
    return ensureFolder(join(sharedProgramFolder(), QStringLiteral("Admin")),
                        QStringLiteral("Unable to create app data folder at %1"), shutDownNotice(),
                        true, terminalServerMode_);
}

QString Folders::adminIniFile() const
{
    // Asking for the name also creates the Admin folder and can throw a fatal Error; whether the
    // file exists is not checked.
    return join(adminFolder(), QStringLiteral("Admin.ini"));
}

QString Folders::dataFolder() const
{
    return ensureDataFolder(join(sharedProgramFolder(), QStringLiteral("Data")),
                            terminalServerMode_);
}

QString Folders::backupsFolder(bool shared) const
{
    const QString base = shared ? sharedProgramFolder() : join(documentsFolder(), ProgramSubfolder);
    // Group access needs both conditions: a backup folder under the user's own documents stays
    // private in terminal-server mode too.
    return ensureDataFolder(join(base, QStringLiteral("Backups")), shared && terminalServerMode_);
}

QString Folders::restoredFolder() const
{
    if (terminalServerMode_)
        return dataFolder();
    return ensureDataFolder(join(sharedProgramFolder(), QStringLiteral("Restored")), false);
}

QString Folders::attachmentsFolder(const QString& connectionName) const
{
    // The connection name plays no part here; all connections use the one folder under the user's
    // documents.
    if (!terminalServerMode_)
        return ensureDataFolder(
            join(join(documentsFolder(), ProgramSubfolder), QStringLiteral("Attachments")), false);
    QString path = join(sharedProgramFolder(), QStringLiteral("Attachments"));
    // Removing the forbidden characters keeps the name to a single folder level: "Acme: Main"
    // becomes "Acme Main". A name of which nothing is left, such as "..", gives the Attachments
    // folder itself.
    const QString safeName = MakeSafeFileName(connectionName);
    if (!safeName.isEmpty())
        path = join(path, safeName);
    return ensureDataFolder(path, true);
}

QString Folders::gridSettingsFile(const QString& connectionName) const
{
    // Two failures are possible: appDataFolder() throws a fatal Error, the connection's own folder
    // one that is not fatal. An empty name puts the file directly in the application data folder.
    const QString folder =
        ensureDataFolder(join(appDataFolder(), MakeSafeFileName(connectionName)), false);
    return join(folder, QStringLiteral("GridSettings.ini"));
}

QString Folders::documentTemplatePath() const
{
    return join(applicationFolder(), QStringLiteral("Templates/Documents"));
}

QString Folders::reportTemplatePath() const
{
    return join(applicationFolder(), QStringLiteral("Templates/Reports"));
}

QString Folders::documentTemplateFile(int docType, bool custom) const
{
    const QString kind = custom ? QStringLiteral("Custom") : QStringLiteral("Standard");
    // Type 2 with custom set gives Templates/Documents/Custom/Credit-Note.fr3 under the
    // application folder.
    return join(join(documentTemplatePath(), kind), documentTemplateName(docType));
}

QString Folders::documentTemplateName(int docType)
{
    // The numbers have gaps, and a number without a case, such as 12 or 41, takes the default. A
    // new type needs its case here and a file of exactly that name in the template folders.
    switch (docType) {
    case 1:
        return QStringLiteral("Invoice.fr3");
    case 2:
        return QStringLiteral("Credit-Note.fr3");
    case 3:
        return QStringLiteral("Debit-Note.fr3");
    case 4:
        return QStringLiteral("Delivery-Order.fr3");
    case 5:
        return QStringLiteral("Quotation.fr3");
    case 6:
        return QStringLiteral("Packing-List.fr3");
    case 7:
        return QStringLiteral("Proforma-Invoice.fr3");
    case 8:
        return QStringLiteral("Purchase-Order.fr3");
    case 9:
        return QStringLiteral("Quick-Letter.fr3");
    case 10:
        return QStringLiteral("Quick-Fax.fr3");
    case 11:
        return QStringLiteral("Job-Sheet.fr3");
    case 40:
        return QStringLiteral("Receipt-Voucher.fr3");
    case 42:
        return QStringLiteral("Payment-Voucher.fr3");
    case 50:
        return QStringLiteral("Stock-Receipt.fr3");
    default:
        // User-defined types print with the invoice layout.
        return QStringLiteral("Invoice.fr3");
    }
}

} // namespace shell
