// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The allocation window: one amount received from a customer (paid to a vendor), spread over
// that recipient's outstanding documents and saved under one reference.
#pragma once

#include <memory>
#include <optional>

#include <QDialog>

#include "records/URcptPymt.h"

class TdmodMain2;
namespace Ui {
class TdgNewRcptPymt;
}

// The last entry saved with "Save && Close", for the list to decide whether it shows it.
struct TRcptPymt {
    bool IsPayment = false;
    QDate Date;
    QString RecipientID;
};

class TdgNewRcptPymt : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TdgNewRcptPymt)

public:
    TdgNewRcptPymt(TdmodMain2& data, rcptpymt::TKind kind, QWidget* parent = nullptr);
    ~TdgNewRcptPymt() override;

    // The entry point of the main window's "New Receipt From Customer" and "New Payment To
    // Vendor": shows the window modally; the entry saved with "Save && Close", if any.
    static std::optional<TRcptPymt> Execute(TdmodMain2& data, rcptpymt::TKind kind,
                                            QWidget* parent = nullptr);

    void FormShow();
    void ResetForm();
    void SelectRecipient(const QString& recipientID);
    void SetTotal(const QString& text);
    void grdOutsDocsDblClick(int row);
    void btnSaveCloseClick();
    void btnSaveNewClick();
    void btnCloseClick();

    const rcptpymt::TAllocation& Allocation() const { return allocation_; }
    std::optional<TRcptPymt> LastRcptPymt;
    bool Changed() const { return changed_; }
    // References saved while the window was open.
    QStringList SavedReferences;

    std::unique_ptr<Ui::TdgNewRcptPymt> ui;

protected:
    void reject() override;

private:
    void loadLookups();
    void showDocuments();
    void showRow(int row);
    void showUnapplied();
    void cellChanged(int row, int column);
    bool save();
    void run(const std::function<void()>& action);

    TdmodMain2& data_;
    rcptpymt::TAllocation allocation_;
    bool changed_ = false;
    bool filling_ = false;
};
