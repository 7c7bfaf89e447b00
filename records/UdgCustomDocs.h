// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Custom Documents": the custom document types, renamed, re-targeted or deleted while no
// document of the type exists.
#pragma once

#include <functional>
#include <memory>

#include "records/UdgRecordListBase.h"

class QToolButton;
class TdmodRecordLists;
namespace Ui {
class TdgCustomDocs;
}
namespace ui {
class BoundRadioGroup;
}

class TdgCustomDocs : public TdgRecordListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgCustomDocs)

public:
    explicit TdgCustomDocs(TdmodRecordLists& lists, QWidget* parent = nullptr);
    ~TdgCustomDocs() override;
    // The command "Create/ Manage Custom Document Types": Full on custom documents only.
    static int Execute(TdmodRecordLists& lists, QWidget* parent = nullptr);

    void FormCreate() override;
    void aAddExecute() override;
    void grdListRowChanged() override;
    void btnEditSendToClick();

    ui::BoundRadioGroup* rgSendTo = nullptr;
    QToolButton* btnEditSendTo = nullptr;
    // "New" asks for a type through this; by default the dialog of the main window's command.
    std::function<int()> CreateDocType;
    std::unique_ptr<Ui::TdgCustomDocs> ui;
};
