// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdlgImportDocLayout.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "company/UDBWindowParts.h"
#include "company/UdmodMain2.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Prompt.h"
#include "records/UdmodDocData.h"
#include "ui_UdlgFileOrDatabase.h"
#include "ui_UdlgImportDocLayout.h"

namespace {
// Two dialogs that settle where an imported document layout comes from. TdlgImportDocLayout lists
// the document types in a combo box and reopens a query of layouts for the type selected; the
// current row of that query is the choice, and the Chosen methods all start from it. The design
// itself is fetched by ID only when the caller asks for it. TdlgFileOrDatabase just returns the
// kind of source. Nothing here writes a layout: that is left to the caller.
const QString kID = QStringLiteral("ID");
const QString kName = QStringLiteral("TemplateName");
} // namespace

TdlgImportDocLayout::TdlgImportDocLayout(TdmodDocData& docs, int docTypeID, QWidget* parent)
    : TdlgBase(parent)
    , ui(std::make_unique<Ui::TdlgImportDocLayout>())
    , qTypes(docs.main2().dbMainSession(), this)
    , qLayouts(docs.main2().dbMainSession(), this)
    , docs_(docs)
{
    setObjectName(QStringLiteral("dlgImportDocLayout"));
    setWindowTitle(tr("Select a document layout to import from"));
    ui->setupUi(Panel1);
    btnOK->setText(tr("&Import"));
    qTypes.setObjectName(QStringLiteral("qTypes"));
    // The condition also drops a type whose IsMemo is NULL, since NULL = 0 is not true in SQL.
    qTypes.setSql(QStringLiteral("SELECT \"ID\", \"Name\" FROM \"DocTypes\" WHERE \"IsMemo\" = 0 "
                                 "ORDER BY \"ID\""));
    // The designs are read only for the layout chosen.
    qLayouts.setObjectName(QStringLiteral("qLayouts"));
    qLayouts.setSql(QStringLiteral("SELECT \"ID\", \"MainID\", \"TemplateName\" FROM "
                                   "\"DocTemplates\" WHERE \"MainID\" = :MainID ORDER BY "
                                   "\"TemplateName\""));
    qLayouts.defineField(kName).setLabel(tr("Layout"));
    dsrcLayouts = new ui::DataSource(this);
    ConnectToProgram(*dsrcLayouts, docs.main2());
    dsrcLayouts->setDataset(&qLayouts);
    dsrcLayouts->setAutoEdit(false);
    ui->grdLayouts->setReadOnly(true);
    ui->grdLayouts->setRowSelect(true);
    ui->grdLayouts->setKeyboardInsert(false);
    ui->grdLayouts->setDataSource(dsrcLayouts);
    ui->grdLayouts->setColumnFields({kName});

    qTypes.open();
    for (int row = 0; row < qTypes.recordCount(); ++row) {
        // Record numbers start at 1, the loop at 0.
        qTypes.setRecNo(row + 1);
        ui->cbxDocTypes->addItem(qTypes.value(QStringLiteral("Name")).toString().trimmed(),
                                 qTypes.value(kID));
    }
    // findData gives -1 for a type that is not listed, for example a memo type; the box then
    // starts at its first entry.
    const int start = ui->cbxDocTypes->findData(docTypeID);
    ui->cbxDocTypes->setCurrentIndex(start < 0 ? 0 : start);
    // Connected only after the box is filled and positioned, so that those index changes do not
    // run the layout query. The call at the end loads the first list once.
    connect(ui->cbxDocTypes, &QComboBox::currentIndexChanged, this,
            [this] { cbxDocTypesChange(); });
    // A double click takes the same way as the Import button, with its check for a row and its
    // question.
    connect(ui->grdLayouts, &ui::DataGrid::recordDoubleClicked, this, [this] { btnOKClick(); });
    cbxDocTypesChange();
}

TdlgImportDocLayout::~TdlgImportDocLayout() = default;

void TdlgImportDocLayout::cbxDocTypesChange()
{
    // The query is closed first so that the reopening runs with the new parameter. Import is
    // available only if the type has a layout.
    qLayouts.close();
    qLayouts.setParam(QStringLiteral("MainID"), ui->cbxDocTypes->currentData());
    qLayouts.open();
    btnOK->setEnabled(!qLayouts.isEmpty());
}

// An empty string means that no row is chosen; the other Chosen methods and btnOKClick rely on
// this as their test.
QString TdlgImportDocLayout::ChosenTemplateID() const
{
    return qLayouts.isActive() && !qLayouts.isEmpty() ? qLayouts.value(kID).toString() : QString();
}

QString TdlgImportDocLayout::ChosenLayoutName() const
{
    if (ChosenTemplateID().isEmpty())
        return {};
    return QStringLiteral("%1 - %2").arg(ui->cbxDocTypes->currentText(),
                                         qLayouts.value(kName).toString().trimmed());
}

QByteArray TdlgImportDocLayout::ChosenLayoutData() const
{
    const QString id = ChosenTemplateID();
    if (id.isEmpty())
        return {};
    return docs_.main2()
        .dbMainSession()
        .selectValue(QStringLiteral("SELECT \"LayoutData\" FROM \"DocTemplates\" WHERE \"ID\" = ?"),
                     {id})
        .toByteArray();
}

// The base class handles OK only after a row is found and the user agrees. On a No the dialog
// stays as it is, so another layout can be picked.
void TdlgImportDocLayout::btnOKClick()
{
    if (ChosenTemplateID().isEmpty())
        return;
    if (!docs_.main2().Prompt().confirm(
            QStringLiteral("Overwrite the current layout with that from %1 ?")
                .arg(ChosenLayoutName())))
        return;
    TdlgBase::btnOKClick();
}

// --- "File or Database ?" ----------------------------------------------------------------------

TdlgFileOrDatabase::TdlgFileOrDatabase(QWidget* parent)
    : TdlgBase(parent)
    , ui(std::make_unique<Ui::TdlgFileOrDatabase>())
{
    setObjectName(QStringLiteral("dlgFileOrDatabase"));
    setWindowTitle(tr("File or Database ?"));
    ui->setupUi(Panel1);
    btnOK->setText(tr("&Next >>"));
    btnHelp->hide();
}

TdlgFileOrDatabase::~TdlgFileOrDatabase() = default;

TdlgFileOrDatabase::Source TdlgFileOrDatabase::ChosenSource() const
{
    return ui->rbDatabase->isChecked() ? FromDatabase : FromFile;
}

// Cancelled is -1 because FromFile is 0: callers must compare with the enum values and not test
// the result as true or false.
TdlgFileOrDatabase::Source TdlgFileOrDatabase::Ask(QWidget* parent)
{
    TdlgFileOrDatabase dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return Cancelled;
    return dialog.ChosenSource();
}
