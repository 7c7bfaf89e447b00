// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The per-document windows: the receipts of one customer document (TdgReceipts) or the payments
// of one vendor document (TdgPayments), added, edited and deleted one by one and saved with the
// document's received total.
#pragma once

#include <memory>
#include <vector>

#include <QDialog>

#include "company/UDBUtilities.h"
#include "records/URcptPymt.h"

class TdmodMain2;
namespace Ui {
class TdgRcptsPymtsBase;
}

class TdgRcptsPymtsBase : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TdgRcptsPymtsBase)

public:
    ~TdgRcptsPymtsBase() override;

    // Opens the document's entries; the window shows the recipient's name as given.
    void OpenDocument(const QString& docID, const QString& recipientName);
    // Modal with the user's level for receipts and payments; level 0 refuses with the
    // program's message. True when anything was saved (ReceiptsSaved).
    bool ShowWithPermission(TDBPerm level);
    // The commands and the record panel as the level allows.
    void SetPermissions(TDBPerm level);

    virtual void FormShow();
    virtual void aAddExecute();
    virtual void aDeleteExecute();
    virtual void aSaveExecute();
    virtual void aCancelExecute();
    virtual void aCloseExecute();
    void btnRefreshClick();

    // Pending changes: Save is enabled.
    bool HasChanges() const;
    bool ReceiptsSaved = false;
    TDBPerm Permissions = dpmNoAccess;
    const std::vector<rcptpymt::TEntry>& Entries() const { return entries_; }
    int CurrentRow() const { return current_; }
    void SelectRow(int row);
    // Balance due of the document after the shown entries (signed: negative for a credit note).
    db::Currency BalanceDue() const;
    db::Currency EntriesTotal() const;

    std::unique_ptr<Ui::TdgRcptsPymtsBase> ui;

protected:
    TdgRcptsPymtsBase(TdmodMain2& data, rcptpymt::TKind kind, QWidget* parent);
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // "Delete the selected Receipt Entry ?" and its like.
    virtual QString DeleteQuestion() const = 0;
    void run(const std::function<void()>& action);

    TdmodMain2& data_;
    const rcptpymt::TKind kind_;

private:
    void loadLookups();
    void readHeader();
    void readEntries();
    void showHeader();
    void showList();
    void showEntry();
    void panelChanged();
    void setSaveEnabled(bool on);
    bool closeSaving();

    QString docID_;
    int docTypeID_ = 0;
    QVariant totAftTax_;
    db::Currency storedTotal_;
    std::vector<rcptpymt::TEntry> entries_;
    QStringList deleted_;
    int current_ = -1;
    bool showing_ = false;
    bool saveEnabled_ = false;
};

class TdgReceipts final : public TdgRcptsPymtsBase {
    Q_OBJECT
public:
    explicit TdgReceipts(TdmodMain2& data, QWidget* parent = nullptr);

protected:
    QString DeleteQuestion() const override
    {
        return QStringLiteral("Delete the selected Receipt Entry ?");
    }
};

class TdgPayments final : public TdgRcptsPymtsBase {
    Q_OBJECT
public:
    explicit TdgPayments(TdmodMain2& data, QWidget* parent = nullptr);

protected:
    QString DeleteQuestion() const override
    {
        return QStringLiteral("Delete the selected Payment Entry ?");
    }
};

// The entry point of the document window's "Amount Paid", the document list and the receipts
// and payments list: the payments window for a vendor's document, else the receipts window,
// for the stored document `docID` (a document window saves its header first). The window
// writes the entries and the document's TotReceived together; true when it saved anything,
// and then a caller that holds the document's header reads TotReceived again.
bool ShowDocumentRcptPymts(TdmodMain2& data, const QString& docID, const QString& recipientName,
                           bool recipientIsVendor, TDBPerm level, QWidget* parent = nullptr);
