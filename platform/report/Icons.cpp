// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/Icons.h"

#include <QStringList>

#include "platform/core/IconTheme.h"

namespace report {

// Tries each name as given, then with "-symbolic" added, and returns the first icon that is not
// null; null names are skipped, and the icon theme is prepared before the first lookup.
QIcon commandIcon(std::initializer_list<const char*> names)
{
    core::PrepareIconTheme();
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
