// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UDocument.h"

// Turns document type and delivery status numbers into fixed texts, and puts the telephone prefix
// on a ship-to number. The three functions share no state and can be called in any order; a type
// or status number without its own case gets the default text, not an error.
QString DocTypePermissionColumn(int docTypeID)
{
    switch (docTypeID) {
    case doctype::Invoice:
        return QStringLiteral("PidInvoices");
    case doctype::CreditNote:
        return QStringLiteral("PidCreditNotes");
    case doctype::DebitNote:
        return QStringLiteral("PidDebitNotes");
    case doctype::DeliveryOrder:
        return QStringLiteral("PidDeliveryOrds");
    case doctype::Quotation:
        return QStringLiteral("PidQuotations");
    case doctype::PackingList:
        return QStringLiteral("PidPackLists");
    case doctype::ProformaInvoice:
        return QStringLiteral("PidProformaInv");
    case doctype::PurchaseOrder:
        return QStringLiteral("PidPurchaseOrd");
    case doctype::QuickLetter:
    case doctype::QuickFax:
        // Letters and faxes have a permission column of their own.
        return QStringLiteral("PidLettersFaxes");
    case doctype::StockReceipt:
        return QStringLiteral("PidStockMvt");
    default: // the job sheet, custom types and any other number
        return QStringLiteral("PidCustomDocs");
    }
}

QString DeliveryStatusName(int id)
{
    switch (id) {
    case 0:
        return QStringLiteral("Draft");
    case 5:
        return QStringLiteral("Outbox");
    case 10:
        return QStringLiteral("Printed");
    case 20:
        return QStringLiteral("Emailed");
    // A new status needs its own case above, or it will read as printed and emailed.
    default:
        return QStringLiteral("Printed & Emailed");
    }
}

QString ShipToTelText(const QString& tel)
{
    const QString prefix = QStringLiteral("Tel : ");
    const QString number = tel.trimmed();
    if (number.isEmpty())
        return {};
    // The prefix is compared without its trailing space because the number is already trimmed: a
    // bare "Tel : " arrives here as "Tel :" and is kept, not prefixed twice.
    if (number.startsWith(prefix.trimmed(), Qt::CaseInsensitive))
        return number;
    return prefix + number;
}
