// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "tests/support/TestHome.h"

#include <QDir>
#include <QFile>

namespace testsupport {

// Points the environment variables that locate user files into the temporary folder, so it has to
// be constructed before the code under test reads them.
TestHome::TestHome()
{
    const QString home = path(QStringLiteral("home"));
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toLocal8Bit());
    // Removed rather than redirected, so an inherited value cannot lead outside the temporary
    // home.
    qunsetenv("XDG_DOCUMENTS_DIR");
    const QString runtime = path(QStringLiteral("run"));
    QDir().mkpath(runtime);
    // The XDG base directory specification requires owner-only access (0700) here, whatever mode
    // the umask gave mkpath.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    qputenv("ZOLVO_INSTALLATION_SETTINGS", path(QStringLiteral("installation.ini")).toLocal8Bit());
}

QString TestHome::path(const QString& relative) const
{
    return relative.isEmpty() ? dir_.path() : dir_.filePath(relative);
}

} // namespace testsupport
