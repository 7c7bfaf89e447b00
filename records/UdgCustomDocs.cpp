// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgCustomDocs.h"

#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "company/UdmodMain2.h"
#include "platform/ui/Action.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/RecordView.h"
#include "records/URecordListParts.h"
#include "records/UdlgCreateNewDoc.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecordLists.h"
#include "ui_UdgCustomDocs.h"

// Manages the custom document types on the query that the document data module holds. The "Send
// To" choice is bound to RecipType and starts locked: btnEditSendToClick unlocks it when the
// record lists agree, and moving to another row locks it again. "New" stores pending changes, asks
// CreateDocType for a type and reads the list again.
TdgCustomDocs::TdgCustomDocs(TdmodRecordLists& lists, QWidget* parent)
    : TdgRecordListBase(
          lists, lists.docs().qCustomDocs,
          [&lists] { return lists.DeleteCustomDocType(lists.docs().qCustomDocs, false); }, parent)
    , ui(std::make_unique<Ui::TdgCustomDocs>())
{
    setObjectName(QStringLiteral("dgCustomDocs"));
    setWindowTitle(tr("Custom Documents"));
    pnlFind->hide();
    PageControl1->removeTab(PageControl1->indexOf(tshtNotes));
    aAdd->setCaption(tr("&New"));
    aAdd->setHint(tr("Create a new Custom Document Type"));

    // "Send To" below the name, read-only until the user asks to change it.
    auto* row = new QWidget(tshtMain);
    ui->setupUi(row);
    rgSendTo = ui->rgSendTo;
    // These codes are what the RecipType field stores; the document list takes 1 as a vendor type.
    rgSendTo->setItems({{tr("Customers"), 0}, {tr("Vendors"), 1}});
    rgSendTo->setDataSource(dsrcForm);
    rgSendTo->setDataField(QStringLiteral("RecipType"));
    btnEditSendTo = ui->btnEditSendTo;
    btnEditSendTo->setIcon(ui::themeIcon(QStringLiteral("document-properties")));
    btnEditSendTo->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    static_cast<QVBoxLayout*>(tshtMain->layout())->addWidget(row);
    static_cast<QVBoxLayout*>(tshtMain->layout())->addStretch(1);
    connect(btnEditSendTo, &QToolButton::clicked, this,
            [this] { runCommand([this] { btnEditSendToClick(); }); });

    // Held as a member so that it can be replaced after construction; when it is empty, "New" does
    // no more than save.
    CreateDocType = [this] { return TdlgCreateNewDoc::CreateCustomDocType(lists_, this); };
}

TdgCustomDocs::~TdgCustomDocs() = default;

int TdgCustomDocs::Execute(TdmodRecordLists& lists, QWidget* parent)
{
    // Nothing is returned or tested here, so a refusal has to be an exception; past this line the
    // window works at full level.
    lists.RequireCustomDocsPermission();
    TdgCustomDocs window(lists, parent);
    return window.ShowWithPermission(dpmFull);
}

void TdgCustomDocs::FormCreate()
{
    TdgRecordListBase::FormCreate();
    grdList->setColumnFields({QStringLiteral("Name"), QStringLiteral("Prefix"),
                              QStringLiteral("Counter"), QStringLiteral("Subfix")});
    grdList->setColumnTitle(QStringLiteral("Counter"), tr("Start Number"));
    grdList->setColumnTitle(QStringLiteral("Subfix"), tr("Suffix"));
    rvpMain->setFields({QStringLiteral("Name")});
    // With a vertical Maximum the panel does not grow past its size hint, so the "Send To" row
    // stays close below the name.
    rvpMain->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void TdgCustomDocs::aAddExecute()
{
    RequirePermission(effectivePermissions(), dpmAdd);
    // Changes of the list are stored first: the new type is read back with the others.
    if (aSave->isEnabled())
        aSaveExecute();
    // A negative result means that no type was made; 0 counts as success.
    if (CreateDocType && CreateDocType() >= 0)
        aRefreshExecute();
}

void TdgCustomDocs::grdListRowChanged()
{
    TdgRecordListBase::grdListRowChanged();
    rgSendTo->setEnabled(false);
}

void TdgCustomDocs::btnEditSendToClick()
{
    if (lists_.EditCustomDocSendTo())
        rgSendTo->setEnabled(true);
}
