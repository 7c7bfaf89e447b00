// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The freedesktop icon theme that every command icon comes from, made ready once per process.
#pragma once

#include <QIcon>
#include <QStandardPaths>
#include <QStringList>

namespace core {

// Some platforms (a plain X server, offscreen) look only in the program's resources and name no
// theme: the system's icon folders are added and Adwaita stands in for a missing theme.
inline void PrepareIconTheme()
{
    static const bool ready = [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& dir :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                       QStandardPaths::LocateDirectory))
            if (!paths.contains(dir))
                paths << dir;
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::fallbackThemeName().isEmpty() ||
            QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    Q_UNUSED(ready);
}

} // namespace core
