// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#pragma once

#include <QString>

#include "platform/report/Prepared.h"

class QIODevice;
class QPrinter;
class QWidget;

namespace report {

struct PdfOptions {
    QString creator = QStringLiteral("Zolvo 13");
    QString title; // the report's name when empty
    int resolution = 1200;
};

// Writes the prepared pages to a PDF file without any dialog; throws Error when it cannot.
void writePdf(const PreparedReport& report, const QString& path, const PdfOptions& options = {});
void writePdf(const PreparedReport& report, QIODevice& device, const PdfOptions& options = {});

// Prints on the given printer, first asking with the print dialog when showDialog is set (which
// needs a QApplication). Returns false when the user cancelled, true once the pages were sent.
bool print(const PreparedReport& report, QPrinter& printer, bool showDialog,
           QWidget* parent = nullptr);

} // namespace report
