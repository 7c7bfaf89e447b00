// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A small memory table of items and a data source that reports through a scripted prompt.
#pragma once

#include "platform/db/Datasets.h"
#include "platform/ui/DataSource.h"
#include "tests/support/ScriptedPrompt.h"

namespace uitest {

// Describes one column of each type the bound controls deal with. Name is 20 characters wide, a
// limit that the cut-text test counts on.
inline db::TableDef itemsDef()
{
    using db::FieldType;
    db::TableDef t;
    t.name = QStringLiteral("Items");
    t.columns = {{"Code", FieldType::VarChar, 6, {}},    {"Name", FieldType::VarChar, 20, {}},
                 {"Qty", FieldType::Integer, 0, {}},     {"Price", FieldType::Money, 0, {}},
                 {"Taxable", FieldType::Boolean, 0, {}}, {"TaxID", FieldType::Integer, 0, {}},
                 {"Day", FieldType::Date, 0, {}}};
    t.primaryKey = {"Code"};
    return t;
}

// The member order matters: members are destroyed in reverse, so the source goes before the prompt
// and table it points to, and the table before its catalog.
struct Items {
    db::MemoryCatalog catalog;
    db::MemoryTable table{catalog};
    testsupport::ScriptedPrompt prompt;
    ui::DataSource source;

    explicit Items(int rows = 3)
    {
        table.setObjectName(QStringLiteral("tItems"));
        table.createTable(itemsDef());
        table.open();
        // Gives A1, A2, A3 with quantities 10, 20, 30. With 0 rows the table stays empty.
        for (int i = 1; i <= rows; ++i)
            add(QStringLiteral("A%1").arg(i), QStringLiteral("Item %1").arg(i), i * 10);
        table.first();
        // The source is attached after filling, so the appended rows cause no notifications.
        source.setPrompt(&prompt);
        source.setDataset(&table);
    }
    // Posts at once, leaving the table in Browse on the new row. Columns not set here, such as
    // Price and Day, stay null.
    void add(const QString& code, const QString& name, int qty)
    {
        table.append();
        table.setValue("Code", code);
        table.setValue("Name", name);
        table.setValue("Qty", qty);
        table.post();
    }
};

} // namespace uitest
