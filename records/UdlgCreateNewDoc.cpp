// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdlgCreateNewDoc.h"

#include <limits>

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QLabel* note(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setEnabled(false); // a hint in the desktop's muted colour
    return l;
}

} // namespace

TdlgCreateNewDoc::TdlgCreateNewDoc(QWidget* parent)
    : TdlgBase(parent)
{
    setObjectName(QStringLiteral("dlgCreateNewDoc"));
    setWindowTitle(tr("Create A New Document Type"));
    HelpContext = 137;
    auto* layout = new QVBoxLayout(Panel1);

    auto* names = new QGroupBox(tr("1. Document Names"), Panel1);
    auto* namesForm = new QFormLayout(names);
    edtName = new QLineEdit(QStringLiteral("Custom Document"), names);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(20);
    edtCode = new QLineEdit(QStringLiteral("CD"), names);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setMaxLength(3);
    namesForm->addRow(tr("Name"), edtName);
    namesForm->addRow(QString(), note(tr("(How it displays to you and your recipients)"), names));
    namesForm->addRow(tr("Short Code"), edtCode);
    namesForm->addRow(QString(),
                      note(tr("(A 2-3 character short abbreviation of the document)"), names));
    layout->addWidget(names);

    auto* sendTo = new QGroupBox(tr("2. Document Is Sent To "), Panel1);
    auto* sendToRow = new QHBoxLayout(sendTo);
    rbCustomers = new QRadioButton(tr("Customers Only"), sendTo);
    rbCustomers->setObjectName(QStringLiteral("rbCustomers"));
    rbCustomers->setChecked(true);
    rbVendors = new QRadioButton(tr("Vendors Only"), sendTo);
    rbVendors->setObjectName(QStringLiteral("rbVendors"));
    sendToRow->addWidget(rbCustomers);
    sendToRow->addWidget(rbVendors);
    sendToRow->addStretch(1);
    layout->addWidget(sendTo);

    auto* numbers = new QGroupBox(tr("3. Serial Number"), Panel1);
    auto* numbersForm = new QFormLayout(numbers);
    edtPrefix = new QLineEdit(QStringLiteral("CD"), numbers);
    edtPrefix->setObjectName(QStringLiteral("edtPrefix"));
    edtPrefix->setMaxLength(10);
    speCounter = new QSpinBox(numbers);
    speCounter->setObjectName(QStringLiteral("speCounter"));
    // The counter row holds the number before the first one.
    speCounter->setRange(1, std::numeric_limits<int>::max());
    speCounter->setValue(1000);
    edtSubfix = new QLineEdit(numbers);
    edtSubfix->setObjectName(QStringLiteral("edtSubfix"));
    edtSubfix->setMaxLength(10);
    lblDisplay = new QLabel(numbers);
    lblDisplay->setObjectName(QStringLiteral("lblDisplay"));
    QFont bold = lblDisplay->font();
    bold.setBold(true);
    lblDisplay->setFont(bold);
    numbersForm->addRow(tr("Prefix"), edtPrefix);
    numbersForm->addRow(tr("Start Number"), speCounter);
    numbersForm->addRow(tr("Suffix"), edtSubfix);
    numbersForm->addRow(tr("Display"), lblDisplay);
    layout->addWidget(numbers);
    layout->addStretch(1);

    connect(edtPrefix, &QLineEdit::textChanged, this, [this] { showDisplay(); });
    connect(edtSubfix, &QLineEdit::textChanged, this, [this] { showDisplay(); });
    connect(speCounter, &QSpinBox::valueChanged, this, [this] { showDisplay(); });
    connect(edtName, &QLineEdit::textChanged, this,
            [this] { btnOK->setEnabled(!edtName->text().trimmed().isEmpty()); });
    showDisplay();
}

void TdlgCreateNewDoc::showDisplay()
{
    lblDisplay->setText(edtPrefix->text() + QString::number(speCounter->value()) +
                        edtSubfix->text());
}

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
    lists.RequireCustomDocsPermission();
    TdlgCreateNewDoc dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return lists.StoreCustomDocType(dialog.DocType());
}
