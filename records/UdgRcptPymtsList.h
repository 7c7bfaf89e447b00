// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The receipts and payments list: entries found by period and recipient, the per-document
// window of an entry's document, new receipts and payments, deleting an entry, and vouchers.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "company/UdgDBListBase.h"
#include "platform/db/Datasets.h"
#include "records/URcptPymt.h"
#include "records/UdgNewRcptPymt.h"

class TdModMain;
class TdmodDocData;
class TdmodDocuments;
class TDocOperations;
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

// The list's current entry as the voucher output reads it: the entry's ID in place of the
// document identifier, its reference in place of the document number, "Receipt Ref#" or
// "Payment Ref#" as the type name and the voucher type (40 or 42) as the type.
struct TVoucherDocument {
    QString DocID;
    QString DocNo;
    QString DocTypeName;
    int DocTypeID = 0;
};

// What the document output module does with vouchers (VoucherOutputFor below). A missing
// function leaves its button disabled; `layoutID` is a DocTemplates ID and `window` the parent
// of the dialogs that the output opens.
struct TVoucherOutput {
    // Adds a layout of the voucher type with the shipped design; returns its ID.
    std::function<QString(int voucherType, const QString& name)> AddLayout;
    std::function<void(QWidget* window, const TVoucherDocument&, const QString& layoutID)> Preview;
    std::function<void(QWidget* window, const TVoucherDocument&, const QString& layoutID)> Print;
    std::function<void(QWidget* window, const TVoucherDocument&, const QString& layoutID)> Email;
    // "Customize Receipt & Payment Vouchers" for the type, preselecting the layout.
    std::function<void(QWidget* window, int voucherType, const QString& layoutID)> ManageLayouts;
};

// Vouchers previewed, printed (no delivery log) and e-mailed through a document output module,
// with the stored layouts of the voucher type; the current document is set from the entry
// before each. The output module's e-mail builders and the layouts window are the caller's.
TVoucherOutput VoucherOutputFor(TdmodDocuments& documents, TdmodDocData& docs,
                                TDocOperations& operations);

class TdgRcptPymtsList : public TdgDBListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgRcptPymtsList)

public:
    explicit TdgRcptPymtsList(TdmodMain2& data, QWidget* parent = nullptr);
    ~TdgRcptPymtsList() override;

    // The entry point of the main window's "Rcpts/ Pymts". `vouchers` is the output bar's work
    // (VoucherOutputFor a document output module made for the window's lifetime);
    // `gridLayoutFolder` the user's application-data folder, where the grid's column layout is
    // kept (none kept when empty).
    static void Execute(TdmodMain2& data, TDBPerm level, QWidget* parent = nullptr,
                        TVoucherOutput vouchers = {}, const QString& gridLayoutFolder = {});
    // The same with everything made here: a document output module for the window's lifetime,
    // its vouchers, and the grid's layout in the user's application-data folder. `wire` gives
    // the module the main window's e-mail builders and may add the layouts window to the
    // vouchers.
    static void Execute(TdmodMain2& data, TDBPerm level, QWidget* parent, TdmodDocData& docs,
                        TDocOperations& operations, TdModMain& main,
                        const std::function<void(TdmodDocuments&, TVoucherOutput&)>& wire);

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
    // Where the grid's column layout is read after the first search and written at close.
    QString GridLayoutFolder;

    db::Query qRcptPymtList;
    int VoucherType() const { return kind() == rcptpymt::TKind::Payment ? 42 : 40; }
    const std::optional<TFilterCriteria>& LastFilter() const { return filter_; }
    bool SearchEnabled() const;
    // The current-document state that the voucher output reads.
    TVoucherDocument CurrentVoucher() const;
    // The voucher layout chosen in the output bar.
    QString ChosenLayout() const;

    std::unique_ptr<Ui::TdgRcptPymtsList> ui;

    // Keeps the grid's layout and closes the list, however the window closes.
    void done(int result) override;

private:
    rcptpymt::TKind kind() const;
    void criteriaChanged();
    void prepareOutputBar();
    void closeList();
    void
    output(const std::function<void(QWidget*, const TVoucherDocument&, const QString&)>& action);
    void showColumns();
    QString gridLayoutFile() const;

    void refreshCommands();

    std::optional<TFilterCriteria> filter_;
    bool searchPending_ = true;
    bool columnsShown_ = false;
};
