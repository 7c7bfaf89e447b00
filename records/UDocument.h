// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A document as the program passes it around, and what the document types mean to the rules.
#pragma once

#include <QString>
#include <QtGlobal>

struct TDocument {
    QString DocID; // DocMain.ID
    QString RecipientID;
    QString RecipientName;
    QString ContactName;
    bool RecipientIsVendor = false;
    qint16 DocTypeID = 0;
    QString DocTypeName;
    QString DocNo;
    // Display format of unit prices; used only by the current document.
    QString UnitPriceFormat;
};

// The built-in document types.
namespace doctype {
constexpr int Invoice = 1;
constexpr int CreditNote = 2;
constexpr int DebitNote = 3;
constexpr int DeliveryOrder = 4;
constexpr int Quotation = 5;
constexpr int PackingList = 6;
constexpr int ProformaInvoice = 7;
constexpr int PurchaseOrder = 8;
constexpr int QuickLetter = 9;
constexpr int QuickFax = 10;
constexpr int JobSheet = 11;
constexpr int StockReceipt = 50;
constexpr int FirstCustom = 100;
} // namespace doctype

// The column of the user's row that holds the permission for documents of a type.
QString DocTypePermissionColumn(int docTypeID);

// Text of a delivery status: 0 "Draft", 5 "Outbox", 10 "Printed", 20 "Emailed", anything else
// "Printed & Emailed".
QString DeliveryStatusName(int deliveryStatusID);

// The longest document number text the header can hold.
constexpr int kDocNoSize = 15;

// The ship-to telephone as documents carry it: "Tel : " before the number, nothing for none.
// A number that already has the prefix keeps its one.
QString ShipToTelText(const QString& tel);
