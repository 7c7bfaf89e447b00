// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Operations on whole documents and lines that the windows call on the central data module: the
// line clipboard, documents made from other documents, deleting a document with its payments and
// its stock, the delivery log, receipt and payment totals, and small look-ups for e-mail,
// currencies, use tests and the bar-code entry.
#pragma once

#include <functional>
#include <vector>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "platform/db/Currency.h"
#include "platform/db/Datasets.h"
#include "records/UDocument.h"

class TdmodDocData;
class TdModMain;
class IMainServices;
struct TPaypalLinkOptions;
namespace ui {
class Prompt;
}

// One document line held in memory by copy and cut. Numbers are variants so that an empty value
// stays empty; an invalid variant is an empty column.
struct TDocDetail {
    QString MainID;
    QVariant DetailID;
    QVariant SerialNo;
    QString ProductID;
    QString Description;
    QVariant Qty;
    QString UI;
    QVariant UnitPrice;
    QVariant Amount;
    QString Classification;
    QVariant Discount;
    QString TextField1;
    QString TextField2;
    QString TextField3;
    QString InvtItemID;
    QString CustomerID;
    QString DocNo;
    QVariant DocDate;
    QVariant TaxID;
    QString TaxCode;
    QVariant TaxRate;
    QVariant TaxAmt;
    QVariant Tax2ID;
    QString Tax2Code;
    QVariant Tax2Rate;
    QVariant Tax2Amt;
};

// Kinds of delivery that LogDocumentDelivery records.
namespace delivery {
constexpr int Printed = 2;
constexpr int Emailed = 3;
} // namespace delivery

class TDocOperations : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(TDocOperations)

    TdmodDocData& docs_;
    TdModMain& main_;
    ui::Prompt& prompt_;
    IMainServices& services_;
    std::vector<QPointer<db::Dataset>> owned_;

public:
    TDocOperations(TdmodDocData& docs, TdModMain& main, ui::Prompt& prompt, IMainServices& services,
                   QObject* parent = nullptr);
    ~TDocOperations() override;

    // --- line clipboard (the current line of tDocDet) ---------------------------------------
    // Emptied whenever a database closes.
    TDocDetail LineClipboard;
    void CopyLine(TDocDetail& detail);
    void CopyLine() { CopyLine(LineClipboard); }
    // Leaves the line in edit, for the window to post with its other edits.
    void ClearLine();
    void PasteLine(const TDocDetail& detail);
    void PasteLine() { PasteLine(LineClipboard); }

    // --- documents from documents -------------------------------------------------------------
    // With `createNew`, a new document of the type filled from the source; without, the source's
    // lines appended to the open document. A failure leaves nothing of the copy behind.
    void CopyFromDocument(bool createNew, int docTypeID, const TDocument& source);
    // The header of the new document from qDocMain2; `sameSide` when both are customer or both
    // vendor documents.
    void CopyDocumentHeader(bool sameSide);
    // A new line of the open document from the current line of tDocDet2.
    void CopyDocDetFieldValues(bool sameRecipient);

    // --- deleting ------------------------------------------------------------------------------
    // Deletes the current row of qDocMain with its lines and its receipts or payments, and takes
    // back its stock moves, all in one transaction. True when deleted; false when the list is
    // empty or the user said No. Errors are passed on, with nothing changed.
    bool DeleteDocument();

    // --- delivery log ----------------------------------------------------------------------------
    // Records that the current document was printed (2) or e-mailed (3, with the recipients).
    void LogDocumentDelivery(int kind, const QString& addresses);
    // 0 draft, 1 outbox, 2 printed, 3 e-mailed, 4 printed and e-mailed.
    static int DeliveryStatusIndex(int deliveryStatusID);
    // The status after a delivery of the kind; other kinds keep the status.
    static int NextDeliveryStatus(int deliveryStatusID, int kind);
    static QString DeliveryLogLine(int kind, const QDateTime& when, const QString& addresses,
                                   const QString& userName);
    // The machine's short date and long time, without a time zone.
    static QString DeliveryLogTimestamp(const QDateTime& when);

    // --- receipts and payments of the current document
    // ---------------------------------------------
    bool ReceiptsWindowOpen = false;
    bool ReceiptsOfOpenDocument = false; // opened from the document window, not the list
    void StoreReceiptsTotal();
    void StorePaymentsTotal();
    db::Currency ReceiptsTotal();
    db::Currency PaymentsTotal();

    // --- layouts
    // ----------------------------------------------------------------------------------- Adds and
    // posts a qDocTemplates row holding the type's custom layout file. A file that the report
    // engine does not read as a layout is refused: the row is dropped and the layout error passed
    // on.
    void AddDocTemplate(int docTypeID, const QString& templateName);

    // --- look-ups
    // ----------------------------------------------------------------------------------
    static QString FormatAddress(const QString& displayName, const QString& address);
    QString GetRecipientEmailAddress();
    void GetPaypalLinkOptions(TPaypalLinkOptions& options);
    QString AttentionLine(const QString& name);
    // Rate of the currency, with its code and symbol; rate 1 and empty texts when it is missing.
    double CurrencyRate(const QVariant& currencyID, QString& code, QString& symbol);
    // Whether any row of the table has the value in the column. Table and column come from the
    // program's code only; the value is bound.
    bool IsIDUsed(const QString& table, const QString& column, const QString& value);
    bool IsNumberUsed(const QString& table, const QString& column, int value);
    // Filters qInvtList to the items whose product ID equals the text, ignoring letter case, and
    // returns their number. The filter stays on for the caller.
    int FilterInventoryByProductID(const QString& productID);
    static bool HasField(const db::Dataset& dataset, const QString& fieldName);

    // True while the last deletion or copy changed an item's quantity on hand.
    bool InventoryChanged = false;
    // Called after each step of a deletion or copy with the step's name; a test throws from it
    // to see that a failure at that point leaves everything as it was.
    std::function<void(const QString& step)> StepHook;

    db::Query& qReceipts;
    db::Query& qPayments;
    db::Query& qCurrencies;

private:
    template <class T> T& make(const QString& name);
    void step(const QString& name)
    {
        if (StepHook)
            StepHook(name);
    }
    void storeTotal(db::Query& entries);
    bool isUsed(const QString& table, const QString& column, const QVariant& value);
};
