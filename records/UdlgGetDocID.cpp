// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdlgGetDocID.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>

#include "company/UDBWindowParts.h"
#include "company/UdmodMain2.h"
#include "platform/core/Error.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Prompt.h"
#include "records/UDocument.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecordLists.h"
#include "ui_UdlgGetDocID.h"

// Lets the user pick a custom document type from the document data's type query, or delete one.
// SelectCustomDocType opens and filters that query, shows the dialog over it and then reads the
// answer from the query's current row, so the grid and the routine share one cursor. The filter
// has to stay on until the ID has been read.
TdlgGetDocID::TdlgGetDocID(TdmodRecordLists& lists, db::Dataset& types, QWidget* parent)
    : TdlgBase(parent)
    , ui(std::make_unique<Ui::TdlgGetDocID>())
    , lists_(lists)
    , types_(types)
{
    setObjectName(QStringLiteral("dlgGetDocID"));
    setWindowTitle(tr("Select Custome Document Type"));
    dsrcDocTypes = new ui::DataSource(this);
    ConnectToProgram(*dsrcDocTypes, lists.main2());
    dsrcDocTypes->setDataset(&types);
    dsrcDocTypes->setAutoEdit(false);
    ui->setupUi(Panel1);
    grdDocTypes = ui->grdDocTypes;
    grdDocTypes->setReadOnly(true);
    grdDocTypes->setRowSelect(true);
    grdDocTypes->setKeyboardInsert(false);
    grdDocTypes->setDataSource(dsrcDocTypes);
    grdDocTypes->setColumnFields({QStringLiteral("Name")});
    btnDelete = new QPushButton(tr("&Delete"), pnlBase);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    // Index 0 puts Delete before the buttons already there. The cast is unchecked and relies on
    // the base panel having a horizontal layout.
    static_cast<QHBoxLayout*>(pnlBase->layout())->insertWidget(0, btnDelete);
    // Errors are reported here because an exception must not leave a slot and pass through Qt's
    // event loop.
    connect(btnDelete, &QPushButton::clicked, this, [this] {
        try {
            btnDeleteClick();
        } catch (const std::exception& e) {
            dsrcDocTypes->reportError(e);
        }
    });
    connect(grdDocTypes, &ui::DataGrid::recordDoubleClicked, this,
            [this] { grdDocTypesDblClick(); });
}

TdlgGetDocID::~TdlgGetDocID() = default;

// A double click takes the current row as OK would, but only if there is one.
void TdlgGetDocID::grdDocTypesDblClick()
{
    if (types_.isActive() && !types_.isEmpty())
        accept();
}

void TdlgGetDocID::btnDeleteClick()
{
    lists_.DeleteCustomDocType(types_, true);
}

int TdlgGetDocID::SelectCustomDocType(TdmodRecordLists& lists, QWidget* parent,
                                      const std::function<int(TdlgGetDocID&)>& exec)
{
    db::Query& types = lists.docs().qDocTypes;
    lists.main2().OpenDataSet(types);
    types.onFilterRecord = [](db::Dataset& d) {
        const int id = d.value(QStringLiteral("ID")).toInt();
        // Every custom type: their counter does not stop at any number.
        return id >= doctype::FirstCustom;
    };
    types.setFiltered(true);
    // The query outlives this routine, so each way out, the throw below included, must remove the
    // filter. The guard runs after the return value has been read, while the chosen row is still
    // current.
    const auto unfilter = qScopeGuard([&types] {
        types.setFiltered(false);
        types.onFilterRecord = nullptr;
    });
    // Stops the caller, which a Cancel (-1) does not: there is nothing to choose from.
    if (types.isEmpty())
        throw core::Error(
            QStringLiteral("You do not have any custom document types. You must create a custom "
                           "document first ?"));
    TdlgGetDocID dialog(lists, types, parent);
    const int answer = exec ? exec(dialog) : dialog.exec();
    // The list is tested again because Delete may have removed its last row while the dialog was
    // open.
    if (answer != QDialog::Accepted || types.isEmpty())
        return -1;
    lists.main2().ReportCriteria.ExtractionText =
        types.value(QStringLiteral("Name")).toString().trimmed();
    return types.value(QStringLiteral("ID")).toInt();
}
