// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Custom document types of the main window: storing a new type with its numbering, and the
// dialog that picks one of them for the report of custom documents.
#pragma once

#include <QList>
#include <QString>

#include "app/UdlgBase.h"

class QListWidget;
class TdmodMain2;

// What the user gives a new type.
struct TNewDocType {
    QString Code;
    QString Name;
    int RecipType = 0; // 0 customers, 1 vendors
    QString Prefix;
    int StartNumber = 1000;
    QString Subfix;
};

// Stores the type and its numbering row in one transaction, so that a failure leaves neither,
// and returns its ID (100 for the first custom type, then 101 ...). Its first document gets the
// start number.
int CreateCustomDocType(TdmodMain2& main2, const TNewDocType& type);

struct TCustomDocType {
    int ID = 0;
    QString Name;
};

// Every custom type (ID 100 and above), by name.
QList<TCustomDocType> CustomDocTypes(TdmodMain2& main2);

// "Select Custome Document Type": a list of the custom types.
class TdlgGetDocID : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgGetDocID)

public:
    TdlgGetDocID(const QList<TCustomDocType>& types, QWidget* parent = nullptr);
    // The chosen row, or -1.
    int CurrentIndex() const;
    void SetCurrentIndex(int row);
    QListWidget* lstTypes() const { return list_; }

private:
    QListWidget* list_ = nullptr;
};

// The custom type chosen for the report of custom documents: its name goes into the report
// criteria's extraction text and its ID is returned; -1 when the user cancels. Throws when the
// database holds no custom type.
int SelectCustomDocType(TdmodMain2& main2, QWidget* parent);
