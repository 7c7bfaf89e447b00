// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/Icons.h"

#include <QStandardPaths>
#include <QStringList>

namespace report {

QIcon commandIcon(std::initializer_list<const char*> names)
{
    static const bool ready = [] {
        // A plain X server or the offscreen platform name no theme; the desktop's own is used.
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
    for (const char* name : names) {
        if (!name)
            continue;
        const QString n = QLatin1String(name);
        for (const QString& candidate : {n, n + QStringLiteral("-symbolic")})
            if (QIcon::hasThemeIcon(candidate))
                if (const QIcon icon = QIcon::fromTheme(candidate); !icon.isNull())
                    return icon;
    }
    return QIcon();
}

} // namespace report
