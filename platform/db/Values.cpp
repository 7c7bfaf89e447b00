// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <charconv>
#include <cstdio>

#include <QTime>

#include "platform/db/Backend.h"

namespace db::values {

namespace {

// Converts dates and timestamps to fixed-layout text and back, and doubles to text. A timestamp is
// parsed through the date parser first; text too short for a time gives midnight.
int digits(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

} // namespace

QString timestampText(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// The caller provides at least 16 bytes; the result is the length without the closing zero, 10 for
// a four-digit year.
int dateText(const QDate& d, char* out)
{
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    return std::snprintf(out, 16, "%04d-%02d-%02d", y, m, day);
}

QDate parseDate(const char* p, int n)
{
    if (n < 10 || p[4] != '-' || p[7] != '-')
        return {};
    return QDate(digits(p, 4), digits(p + 5, 2), digits(p + 8, 2));
}

QDateTime parseTimestamp(const char* p, int n)
{
    const QDate d = parseDate(p, n);
    if (!d.isValid())
        return {};
    int h = 0, m = 0, s = 0, ms = 0;
    if (n >= 19) {
        h = digits(p + 11, 2);
        m = digits(p + 14, 2);
        s = digits(p + 17, 2);
        if (n > 20 && p[19] == '.') {
            int scale = 100;
            // Each digit weighs a tenth of the one before: ".5" gives 500 ms, and ".123456" stops
            // at 123.
            for (int i = 20; i < n && i < 23 && p[i] >= '0' && p[i] <= '9'; ++i, scale /= 10)
                ms += (p[i] - '0') * scale;
        }
    }
    return QDateTime(d, QTime(h, m, s, ms));
}

QString doubleText(double v)
{
    char buf[40];
    // Without a precision, to_chars gives the shortest text that reads back as the same double.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

} // namespace db::values
