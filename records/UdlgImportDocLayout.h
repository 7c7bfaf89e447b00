// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Select a document layout to import from": a stored layout of any document type, whose design
// the layouts windows copy into the layout they manage; and "File or Database ?", which asks
// where an imported layout comes from.
#pragma once

#include <memory>

#include <QByteArray>

#include "company/UdlgBase.h"
#include "platform/db/Datasets.h"

class TdmodDocData;
namespace Ui {
class TdlgImportDocLayout;
class TdlgFileOrDatabase;
} // namespace Ui
namespace ui {
class DataSource;
}

class TdlgImportDocLayout : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgImportDocLayout)

public:
    // The types listed start at `docTypeID`.
    TdlgImportDocLayout(TdmodDocData& docs, int docTypeID, QWidget* parent = nullptr);
    ~TdlgImportDocLayout() override;

    // "&Import": asks before the current layout is overwritten.
    void btnOKClick() override;
    // Lists the layouts of the type chosen.
    void cbxDocTypesChange();

    // The chosen layout: its ID, its name with its type's, and its design.
    QString ChosenTemplateID() const;
    QString ChosenLayoutName() const;
    QByteArray ChosenLayoutData() const;

    std::unique_ptr<Ui::TdlgImportDocLayout> ui;
    db::Query qTypes;
    db::Query qLayouts;
    ui::DataSource* dsrcLayouts = nullptr;

private:
    TdmodDocData& docs_;
};

class TdlgFileOrDatabase : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgFileOrDatabase)

public:
    enum Source { Cancelled = -1, FromFile = 0, FromDatabase = 1 };

    explicit TdlgFileOrDatabase(QWidget* parent = nullptr);
    ~TdlgFileOrDatabase() override;

    Source ChosenSource() const;
    // Shows the question modally.
    static Source Ask(QWidget* parent);

    std::unique_ptr<Ui::TdlgFileOrDatabase> ui;
};
