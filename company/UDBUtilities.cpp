// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/UDBUtilities.h"

#include <QRandomGenerator>

#include "platform/db/Datasets.h"
#include "platform/db/EngineError.h"
#include "platform/ui/Prompt.h"

// Permission levels are translated to and from their stored numbers and compared, record
// identifiers are built from date and random characters, and datasets are posted or opened with an
// optional repair. The helpers keep no state of their own.
TDBPerm PermissionLevel(const QVariant& stored)
{
    if (!stored.isValid())
        return dpmFull;
    switch (stored.toInt()) {
    case 0:
        return dpmNoAccess;
    case 10:
        return dpmReadOnly;
    case 20:
        return dpmAdd;
    case 30:
        return dpmUpdate;
    case 40:
        return dpmChange;
    default:
        return dpmFull;
    }
}

int PermissionStoredValue(TDBPerm level)
{
    // Relies on the enum's order: dpmUpdate is 3 and gives 30. A level inserted in the middle
    // would shift the stored values and the comparisons.
    return static_cast<int>(level) * 10;
}

void RequirePermission(TDBPerm level, TDBPerm needed)
{
    if (level < needed)
        throw db::EngineError(
            db::err::General,
            QStringLiteral("You do not have sufficient permissions for this operation."));
}

QString DatePrefix(const QDate& today)
{
    return today.toString(QStringLiteral("yyMMdd"));
}

QString RandomChars(int count)
{
    static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString out;
    // bounded(36) gives 0 to 35, the indexes of the 36 characters, and so never picks the
    // terminating null.
    for (int i = 0; i < count; ++i)
        out += QLatin1Char(kChars[QRandomGenerator::global()->bounded(36)]);
    return out;
}

QString NewRecordID()
{
    return DatePrefix() + RandomChars(6);
}

void PostIfEditing(db::Dataset& dataset, bool)
{
    if (dataset.isEditing())
        dataset.post();
}

void OpenTableWithRepair(db::Table& table, ui::Prompt& prompt)
{
    if (table.isActive())
        return;
    // A table reads its rows on first use: they are read here, so that damage shows while a
    // repair can still be offered.
    const auto openAndRead = [&table] {
        try {
            table.open();
            table.first();
        } catch (...) {
            // Closes a table that opened but failed on its first row, so that the repair or a
            // later call starts from a closed table.
            table.close();
            throw;
        }
    };
    try {
        openAndRead();
        return;
    } catch (const db::EngineError& e) {
        if (!db::isCorruption(e.errorNumber()))
            throw;
        if (!prompt.confirm(QStringLiteral("Cannot open. Table : %1 is corrupt. Do you want to "
                                           "attempt to repair this table ?")
                                .arg(table.tableName())))
            throw;
    }
    db::Session& session = table.session();
    session.repairTable(table.tableName());
    // Inside a transaction the table is repaired but not optimized.
    if (!session.inTransaction())
        session.optimizeTable(table.tableName());
    // Outside the try block: a failure after the repair goes to the caller and the question is not
    // asked again.
    openAndRead();
}
