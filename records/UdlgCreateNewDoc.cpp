// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdlgCreateNewDoc.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "ui_UdlgCreateNewDoc.h"

// Collects the details of a new custom document type and hands them over to be stored.
// CreateCustomDocType checks the permission, runs the dialog modally and passes the record built
// by DocType to the lists object. While the user types, signal connections rebuild the sample
// number and switch OK according to the name.
TdlgCreateNewDoc::TdlgCreateNewDoc(QWidget* parent)
    : TdlgBase(parent)
    , ui(std::make_unique<Ui::TdlgCreateNewDoc>())
{
    setObjectName(QStringLiteral("dlgCreateNewDoc"));
    setWindowTitle(tr("Create A New Document Type"));
    HelpContext = 137;
    ui->setupUi(Panel1);
    edtName = ui->edtName;
    edtCode = ui->edtCode;
    rbCustomers = ui->rbCustomers;
    rbVendors = ui->rbVendors;
    edtPrefix = ui->edtPrefix;
    // The counter row holds the number before the first one, so the first is at least 1.
    speCounter = ui->speCounter;
    edtSubfix = ui->edtSubfix;
    lblDisplay = ui->lblDisplay;

    connect(edtPrefix, &QLineEdit::textChanged, this, [this] { showDisplay(); });
    connect(edtSubfix, &QLineEdit::textChanged, this, [this] { showDisplay(); });
    connect(speCounter, &QSpinBox::valueChanged, this, [this] { showDisplay(); });
    connect(edtName, &QLineEdit::textChanged, this,
            [this] { btnOK->setEnabled(!edtName->text().trimmed().isEmpty()); });
    showDisplay();
}

TdlgCreateNewDoc::~TdlgCreateNewDoc() = default;

// Joins prefix, counter and suffix without padding or separators: "A-", 12 and "/X" show as
// "A-12/X".
void TdlgCreateNewDoc::showDisplay()
{
    lblDisplay->setText(edtPrefix->text() + QString::number(speCounter->value()) +
                        edtSubfix->text());
}

// Code and name are trimmed, but prefix and suffix keep their spaces, just as the sample number
// shows them. RecipType is 1 for vendors and 0 in every other case.
TCustomDocType TdlgCreateNewDoc::DocType() const
{
    TCustomDocType t;
    t.Code = edtCode->text().trimmed();
    t.Name = edtName->text().trimmed();
    t.RecipType = rbVendors->isChecked() ? 1 : 0;
    t.Prefix = edtPrefix->text();
    t.Counter = speCounter->value();
    t.Subfix = edtSubfix->text();
    return t;
}

void TdlgCreateNewDoc::btnOKClick()
{
    // A type without a name could not be told apart from the others.
    if (!edtName->text().trimmed().isEmpty())
        TdlgBase::btnOKClick();
}

int TdlgCreateNewDoc::CreateCustomDocType(TdmodRecordLists& lists, QWidget* parent)
{
    // Comes before the dialog is built, so that a refused user does not fill it in for nothing.
    lists.RequireCustomDocsPermission();
    TdlgCreateNewDoc dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return lists.StoreCustomDocType(dialog.DocType());
}
