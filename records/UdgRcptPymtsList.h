// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The receipts and payments list: entries found by period and recipient, the per-document
// window of an entry's document, new receipts and payments, deleting an entry, and vouchers.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/UdgDBListBase.h"
#include "platform/db/Datasets.h"
#include "records/URcptPymt.h"
#include "records/UdgNewRcptPymt.h"

namespace Ui {
class TdgRcptPymtsList;
}

// The criteria of the last search.
struct TFilterCriteria {
    bool Payments = false;
    bool AnyDate = false;
    QDate StartDate;
    QDate EndDate;
    QString RecipientID; // empty: every recipient
};

// Whether an entry just saved belongs in a list searched with the criteria.
bool FilterMatches(const TFilterCriteria& filter, const TRcptPymt& entry);

// What the document output module does with a voucher; until it is wired the output bar stays
// disabled. `layoutID` is a DocTemplates ID; the entry is the list's current row.
struct TVoucherOutput {
    std::function<QList<std::pair<QString, QString>>(int voucherType)> Layouts; // ID, name
    std::function<void(const QString& layoutID)> Preview;
    std::function<void(const QString& layoutID)> Print;
    std::function<void(const QString& layoutID, bool payment)> Email;
    std::function<void(int voucherType)> ManageLayouts;
};

class TdgRcptPymtsList : public TdgDBListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgRcptPymtsList)

public:
    explicit TdgRcptPymtsList(TdmodMain2& data, QWidget* parent = nullptr);
    ~TdgRcptPymtsList() override;

    // The entry point of the main window's "Rcpts/ Pymts".
    static void Execute(TdmodMain2& data, TDBPerm level, QWidget* parent = nullptr);

    void FormShow() override;
    void aFindExecute() override;
    void aAddExecute() override;
    void aEditExecute() override;
    void aDeleteExecute() override;
    void aRefreshExecute() override;
    void grdListingDblClick() override;
    void btnShowAllClick();
    void SetKind(bool payments);
    void SetPeriod(int period);
    void SetRecipient(const QString& recipientID); // empty: unchecked

    // The new-entry windows; the allocation window by default (tests replace it).
    std::function<std::optional<TRcptPymt>(rcptpymt::TKind)> NewEntry;
    // The per-document window of an entry's document; true when it saved.
    std::function<bool(const QString& docID, const QString& recipientName, bool payments)>
        EditDocument;
    TVoucherOutput VoucherOutput;

    db::Query qRcptPymtList;
    int VoucherType() const { return kind() == rcptpymt::TKind::Payment ? 42 : 40; }
    const std::optional<TFilterCriteria>& LastFilter() const { return filter_; }
    bool SearchEnabled() const;
    // The current-document state that the voucher output reads: the entry's ID, reference and
    // "Receipt Ref#" or "Payment Ref#".
    struct TVoucherDocument {
        QString DocID;
        QString DocNo;
        QString DocTypeName;
    };
    TVoucherDocument CurrentVoucher() const;

    std::unique_ptr<Ui::TdgRcptPymtsList> ui;

private:
    rcptpymt::TKind kind() const;
    void criteriaChanged();
    void loadRecipients();
    void prepareOutputBar();
    void closeList();
    void output(const std::function<void(const QString&)>& action);

    void refreshCommands();

    std::optional<TFilterCriteria> filter_;
    bool searchPending_ = true;
};
