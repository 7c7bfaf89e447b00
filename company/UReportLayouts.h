// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Where the layout of a row of the report list comes from: its stored copy, else its shipped
// file in the report layout folder, which is stored into the row on first use so that later
// edits change only the database copy. The reports window and the statements share it.
#pragma once

#include <QString>

namespace db {
class Dataset;
}
namespace report {
class Engine;
}

// The shipped file of a report row in the layout folder; only the file's own name counts, so a
// stored name never reaches outside that folder. Empty for a report without a file.
QString ReportLayoutFile(const QString& templatePath, const QString& fileName);

// Loads the layout of the current row of `reports` (a dataset over RptDetail) into the engine
// and names the report after the row, made file-safe. Throws "Unable to Restore. File not found
// : %s" when the row holds no layout and its file is missing. True when the file was read (and
// stored into the row).
bool LoadReportLayout(db::Dataset& reports, report::Engine& engine, const QString& templatePath);

// Loads a layout file into the engine and stores it into LayoutData of the current row (posted).
void StoreLayoutFromFile(db::Dataset& reports, report::Engine& engine, const QString& path);

// The report's name without the characters that file names forbid ("Report" when none is left).
QString ReportDocumentName(const QString& reportName);
