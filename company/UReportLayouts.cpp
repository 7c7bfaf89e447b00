// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/UReportLayouts.h"

#include <QDir>
#include <QFileInfo>

#include "platform/core/Error.h"
#include "platform/db/Dataset.h"
#include "platform/report/Engine.h"
#include "platform/shell/FileHelpers.h"

// Supplies the report engine with a layout for the current row of a dataset. LoadReportLayout
// prefers the bytes in LayoutData; when there are none it resolves the row's FileName inside the
// template folder and has StoreLayoutFromFile load and save it, so the next load finds the stored
// copy.
QString ReportLayoutFile(const QString& templatePath, const QString& fileName)
{
    const QString name = QFileInfo(fileName.trimmed()).fileName();
    // A name such as "reports/.." still leaves ".." after the path is cut off, and that would
    // point at the parent folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return QDir(templatePath).filePath(name);
}

QString ReportDocumentName(const QString& reportName)
{
    const QString safe = shell::MakeSafeFileName(reportName.trimmed());
    return safe.isEmpty() ? QStringLiteral("Report") : safe;
}

void StoreLayoutFromFile(db::Dataset& reports, report::Engine& engine, const QString& path)
{
    // Loaded before the row is touched, so a file the engine refuses by throwing leaves the row
    // unedited.
    engine.loadFromFile(path);
    // An edit already under way is reused, and the post below ends it.
    if (!reports.isEditing())
        reports.edit();
    reports.setValue(QStringLiteral("LayoutData"), engine.saveToData());
    reports.post();
}

bool LoadReportLayout(db::Dataset& reports, report::Engine& engine, const QString& templatePath)
{
    const QByteArray stored = reports.value(QStringLiteral("LayoutData")).toByteArray();
    bool fromFile = false;
    if (!stored.isEmpty()) {
        engine.loadFromData(stored);
    } else {
        const QString fileName = reports.value(QStringLiteral("FileName")).toString();
        const QString path = ReportLayoutFile(templatePath, fileName);
        if (path.isEmpty() || !QFileInfo(path).isFile())
            throw core::Error(
                QStringLiteral("Unable to Restore. File not found : %1")
                    .arg(path.isEmpty() ? QDir(templatePath).filePath(fileName) : path));
        StoreLayoutFromFile(reports, engine, path);
        fromFile = true;
    }
    // Exports and the e-mailed PDF are named after the report, whatever name the layout carries.
    engine.setReportName(ReportDocumentName(reports.value(QStringLiteral("Name")).toString()));
    return fromFile;
}
