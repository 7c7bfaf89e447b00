// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Debtor & Inventory Verification": checks the received totals of invoices, credit and debit
// notes against their receipts, the paid totals of purchase orders against their payments, and
// each item's quantity on hand against the stock movements of the documents; logs every
// difference and, when asked, repairs it.
#pragma once

#include <functional>
#include <memory>

#include <QVariant>

#include "company/UdlgBase.h"
#include "platform/db/Currency.h"

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TdmodRecords;
namespace Ui {
class TdlgInventVerify;
}

class TdlgInventVerify : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgInventVerify)

public:
    explicit TdlgInventVerify(TdmodRecords& records, QWidget* parent = nullptr);
    ~TdlgInventVerify() override;

    // Makes the stock receipt documents of the movements that belong to no document; filled
    // by the program with the upgrade's conversion. Without it such movements cannot be
    // repaired here.
    std::function<void()> ConvertStockMovements;

    // One document whose stored total differs from its receipts (payments).
    struct TDocBalance {
        QVariant ID;
        QString DocNo;
        QVariant DocDate;
        db::Currency TotReceived;
        db::Currency Applied; // the sum of the receipts (payments)
    };

    // Each returns false when the run stopped early.
    bool VerifyReceiptsOrPayments(bool creditors);
    // Logs (and with the fix option repairs) the current document.
    void VerifyDocumentPayments(bool creditors, const TDocBalance& doc);
    bool VerifyInventory();
    bool RepairStockReceipts();

    void btnStartClick();
    void btnCopyClick();

    bool AutoFix() const;
    int DiscrepanciesFound = 0;
    int DiscrepanciesFixed = 0;

    QRadioButton* rbReportOnly = nullptr;
    QRadioButton* rbAutoFix = nullptr;
    QRadioButton* rbDebtors = nullptr;
    QRadioButton* rbCreditors = nullptr;
    QRadioButton* rbInventory = nullptr;
    QPlainTextEdit* memProgress = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnCopy = nullptr;
    std::unique_ptr<Ui::TdlgInventVerify> ui;

private:
    void log(const QString& line);
    void logSummary(int verified);
    QString now() const;
    QString money(db::Currency value) const;
    QString number(double value) const;
    // Holds the database for this session alone while a fix writes, until releaseExclusiveUse;
    // false (with the message shown) when another session has it open.
    bool holdExclusiveUse();
    void releaseExclusiveUse();

    TdmodRecords& records_;
    bool exclusive_ = false;
};
