// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The local time zone, read once. Without TZ the C library looks at /etc/localtime again each
// time a date is turned into local time (Qt asks it to for every stamp and every stored time
// that is read), a file system call per value; naming the same file in TZ gives the same zone
// and lets the library keep what it read.
#pragma once

#include <QtGlobal>

namespace core {

inline void useLocalTimeZoneOnce()
{
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

} // namespace core
