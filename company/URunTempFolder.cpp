// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/URunTempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "platform/shell/FileHelpers.h"

namespace {

// Gives each process its own temp subfolder and clears those left by processes that have ended.
// The constructor sweeps the parent folder first, testing each process id under /proc, then
// creates its own folder. DeleteTempFiles must be called to clean up at the end, as the destructor
// removes nothing.
bool processRunning(qint64 pid)
{
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace

bool TRunTempFolder::IsRunFolderOf(const QString& name, qint64* pid)
{
    // Matches a name like "run-4711-0a1b2c3d"; it must stay in step with the name built in the
    // constructor, or old folders would no longer be recognised.
    static const QRegularExpression pattern(QStringLiteral("^run-(\\d+)-[0-9a-f]{8}$"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch())
        return false;
    if (pid)
        *pid = m.captured(1).toLongLong();
    return true;
}

TRunTempFolder::TRunTempFolder(const QString& tempFolder)
{
    QDir temp(tempFolder);
    for (const QString& name : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        qint64 pid = 0;
        if (IsRunFolderOf(name, &pid) && pid != QCoreApplication::applicationPid() &&
            !processRunning(pid))
            clean(temp.filePath(name));
    }
    // The random part is padded to eight hex digits, so 255 becomes "000000ff" and still fits the
    // pattern.
    const QString name = QStringLiteral("run-%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    temp.mkpath(name);
    path_ = temp.filePath(name);
    // Only the owner may list, enter or change the folder.
    QFile::setPermissions(path_,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TRunTempFolder::~TRunTempFolder() = default;

void TRunTempFolder::clean(const QString& folder)
{
    shell::DeleteFilesByExtension(folder, QStringLiteral("Dat"));
    shell::DeleteFilesByExtension(folder, QStringLiteral("tmp"));
    QDir().rmdir(folder); // only when nothing else is left
}

// path_ keeps its value even when the folder itself has been removed.
void TRunTempFolder::DeleteTempFiles()
{
    clean(path_);
}
