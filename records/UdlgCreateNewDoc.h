// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Create A New Document Type": the name, code, recipients and numbering of a custom type.
#pragma once

#include <memory>

#include "company/UdlgBase.h"
#include "records/UdmodRecordLists.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
namespace Ui {
class TdlgCreateNewDoc;
}

class TdlgCreateNewDoc : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgCreateNewDoc)

public:
    explicit TdlgCreateNewDoc(QWidget* parent = nullptr);
    ~TdlgCreateNewDoc() override;

    // The command "Create Custom Document Type ...": refuses users below Full on custom
    // documents, asks for the type and stores it. The new type's ID, or -1 on Cancel.
    static int CreateCustomDocType(TdmodRecordLists& lists, QWidget* parent = nullptr);

    // What the user typed, as the dialog hands it back.
    TCustomDocType DocType() const;

    void btnOKClick() override;

    QLineEdit* edtName = nullptr;
    QLineEdit* edtCode = nullptr;
    QRadioButton* rbCustomers = nullptr;
    QRadioButton* rbVendors = nullptr;
    QLineEdit* edtPrefix = nullptr;
    QSpinBox* speCounter = nullptr;
    QLineEdit* edtSubfix = nullptr;
    QLabel* lblDisplay = nullptr;
    std::unique_ptr<Ui::TdlgCreateNewDoc> ui;

private:
    void showDisplay();
};
