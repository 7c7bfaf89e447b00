// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Prepared reports saved as they were built, so a saved report opens in the preview again
// without its datasets: versioned XML of the pages and items, pictures in base64.
#pragma once

#include <QByteArray>
#include <QString>

#include "platform/report/Prepared.h"

class QIODevice;

namespace report {

constexpr int PreparedFormatVersion = 1;

void savePrepared(const PreparedReport& report, QIODevice& device);
void savePrepared(const PreparedReport& report, const QString& path);
// Throw LayoutError with line and column when the data is not a prepared report of a version
// this program reads.
PreparedReport loadPrepared(const QByteArray& data);
PreparedReport loadPreparedFile(const QString& path);

} // namespace report
