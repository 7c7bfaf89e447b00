// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Select Custome Document Type": picks one custom document type, for the custom documents
// report; a type that no document uses can be deleted from here too.
#pragma once

#include <functional>
#include <memory>

#include "company/UdlgBase.h"

class QPushButton;
class TdmodRecordLists;
namespace db {
class Dataset;
}
namespace Ui {
class TdlgGetDocID;
}
namespace ui {
class DataGrid;
class DataSource;
} // namespace ui

class TdlgGetDocID : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgGetDocID)

public:
    // `types` is the list shown; its current row is the choice.
    TdlgGetDocID(TdmodRecordLists& lists, db::Dataset& types, QWidget* parent = nullptr);
    ~TdlgGetDocID() override;

    // The main window's routine: the custom types to choose from; the chosen type's ID (its
    // name goes to the report criteria's extraction text), or -1 on Cancel. With no custom
    // type it throws its message, so that the caller stops.
    // `exec` shows the dialog (by default modally); tests answer it without a screen.
    static int SelectCustomDocType(TdmodRecordLists& lists, QWidget* parent = nullptr,
                                   const std::function<int(TdlgGetDocID&)>& exec = {});

    void btnDeleteClick();
    void grdDocTypesDblClick();

    ui::DataGrid* grdDocTypes = nullptr;
    ui::DataSource* dsrcDocTypes = nullptr;
    QPushButton* btnDelete = nullptr;
    std::unique_ptr<Ui::TdlgGetDocID> ui;

private:
    TdmodRecordLists& lists_;
    db::Dataset& types_;
};
