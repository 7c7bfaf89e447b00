// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The document window: the header, recipient and lines of one document of any type, the totals
// of the document rules, and the save of header, lines and stock in one transaction.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "company/UdgDBBase.h"
#include "records/UDocSave.h"
#include "records/UDocTools.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class TDocOperations;
class TdmodDocData;
class TdmodRecordLists;
class TdmodRecords;
class TdgInventoryList;
namespace Ui {
class TdgDocument;
}
namespace db {
class Dataset;
}
namespace ui {
class BoundComboBox;
class BoundDateEdit;
class BoundEdit;
class BoundMemo;
class DataGrid;
class DataSource;
class LookupComboBox;
} // namespace ui

// What the window asks of document output; a command whose routine is not set stays disabled.
struct TDocumentOutput {
    std::function<void(const QVariant& layoutID)> PreviewDocument;
    std::function<void(const QVariant& layoutID)> PrintDocument;
    std::function<void(const QVariant& layoutID)> EmailDocument;
};

class TdgDocument : public TdgDBBase, public TDocumentToolsHost {
    Q_OBJECT
    Q_DISABLE_COPY(TdgDocument)

public:
    TdgDocument(TdmodDocData& docs, QWidget* parent = nullptr);
    ~TdgDocument() override;

    // The master-record modules that the look-ups, the currency and attention rules and the
    // "..." windows work on. Without them the look-ups stay empty and their buttons disabled.
    void SetRecordModules(TdmodRecords& records, TdmodRecordLists& lists);

    // The caller has made the document current (NewDocument, CopyFromDocument or
    // OpenStoredDocument) and positioned qDocTypes on its type.
    void ShowDocument(TDBPerm level, bool isNewDocument);

    // The save action of the toolbar; false when nothing was saved (the error was shown).
    bool SaveAction() override;
    bool IsReadOnly() const { return readOnly_; }
    TDocSave& Saver() { return save_; }

    TDocumentOutput Output;
    // The body tools: tool bar over the lines, bar codes, clipboard, CSV, saved layouts.
    TDocumentTools* Tools = nullptr;
    void WarnNoRecipientTax() override;
    // The inventory picker (the "Inventory" tool and a double click on a ProductID cell): the
    // no-recipient tax warning first, then the picker on the current line's item.
    void ShowInventory();
    // The units of measure window, for the tools beside the unit column; the unit list is read
    // again afterwards.
    void EditUnitsList();
    // The layout choice from the type's stored layouts; "Standard (Basic)" and disabled for a
    // type that prints its standard layout file.
    void PrepareLayoutChoice();
    // Captions, memos and the ship-to panel from the header and footer captions row.
    void ApplyHeaderFooterSpec();
    bool IsNewDocument = false;
    bool TaxWarningShown = false;
    void FitDescription() override;
    TdgDBBase& ToolsWindow() override { return *this; }

    // Header.
    ui::LookupComboBox* lkupRecipients = nullptr;
    QLabel* lblRecipient = nullptr;
    ui::LookupComboBox* lkupContacts = nullptr;
    QToolButton* btnAttnTo = nullptr;
    ui::BoundEdit* dbeDescription = nullptr;
    QWidget* pnlCurrency = nullptr;
    ui::BoundEdit* dbeCurrCode = nullptr;
    ui::BoundEdit* dbeCurrXRate = nullptr;
    QWidget* pnlShipTo = nullptr;
    ui::BoundEdit* dbeShipToName = nullptr;
    ui::BoundMemo* dbmShipToAddress = nullptr;
    ui::BoundEdit* dbeShipToAttnTo = nullptr;
    ui::BoundEdit* dbeShipToTel = nullptr;
    ui::BoundEdit* dbeDocNo = nullptr;
    QToolButton* btnDocNo = nullptr;
    ui::BoundDateEdit* dbdDocDate = nullptr;
    ui::BoundEdit* dbeCustRef = nullptr;
    ui::BoundEdit* dbeOwnRef = nullptr;
    QLabel* lblCustRef = nullptr;
    QLabel* lblDocDate = nullptr;
    QLabel* lblOwnRef = nullptr;
    QLabel* lblSalesPerson = nullptr;
    ui::LookupComboBox* lkupSalesPerson = nullptr;
    QLabel* lblJobCode = nullptr;
    ui::LookupComboBox* lkupJobs = nullptr;
    // Optional memos of the header (HMemo1, HMemo2) and footer (FMemo1, FMemo2).
    QLabel* lblHMemo1 = nullptr;
    ui::BoundMemo* dbmHMemo1 = nullptr;
    QLabel* lblHMemo2 = nullptr;
    ui::BoundMemo* dbmHMemo2 = nullptr;
    QLabel* lblFMemo1 = nullptr;
    ui::BoundMemo* dbmFMemo1 = nullptr;
    QLabel* lblFMemo2 = nullptr;
    ui::BoundMemo* dbmFMemo2 = nullptr;
    // Lines (the grid, the row above it and the serial numbers check box are the tools').
    ui::DataSource* dsrcLines = nullptr;
    // Footer.
    QLabel* lblComments = nullptr;
    ui::LookupComboBox* lkupComments = nullptr;
    ui::BoundMemo* dbmSummaryText = nullptr;
    QLabel* lblStatus = nullptr;
    ui::BoundComboBox* cbxStatus = nullptr;
    ui::BoundComboBox* cbxDeliveryStatus = nullptr;
    QLabel* lblTotBefTax = nullptr;
    QLabel* lblTotTax = nullptr;
    QLabel* lblTotTax2 = nullptr;
    QLabel* lblTotAftTax = nullptr;
    QLabel* lblTotReceived = nullptr;
    QLabel* lblBalanceDue = nullptr;
    ui::BoundEdit* dbeTotBefTax = nullptr;
    ui::BoundEdit* dbeTotTax = nullptr;
    ui::BoundEdit* dbeTotTax2 = nullptr;
    ui::BoundEdit* dbeTotAftTax = nullptr;
    ui::BoundEdit* dbeTotReceived = nullptr;
    ui::BoundEdit* dbeBalanceDue = nullptr;
    QPushButton* btnAmountPaid = nullptr;
    // Output bar.
    QComboBox* cbxdocLayout = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnEmail = nullptr;
    QPushButton* btnOptionsLayouts = nullptr;
    QCheckBox* chkSaveFormSize = nullptr;
    // Page "More".
    QWidget* tshtMore = nullptr;
    QLabel* lblAccount = nullptr;
    ui::LookupComboBox* lkupAccounts = nullptr;
    ui::BoundMemo* dbmRemarksMore = nullptr;
    ui::BoundMemo* dbmDeliveryLog = nullptr;

    void FormShow() override;
    void FormClose() override;
    void aAddExecute() override;
    void aRefreshExecute() override;
    void aSaveExecute() override;
    void aCancelExecute() override;

protected:
    void discardPendingChanges() override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindControls();
    void takeControls();
    void prepareControls();
    void ApplyEditRights();
    void ApplyLineColumns();
    void ArrangeTotals();
    void UpdateCaption();
    void UpdateCurrencyPanel();
    void RecipientChosen();
    void ApplyRecipientCurrency(db::Dataset& recipient);
    void OpenLookupLists();
    void ContactChosen();
    void CommentChosen();
    void OpenContacts();
    void RestrictContacts();
    void EditRecipients();
    void AmountPaidClick();
    void OptionsLayoutsClick();
    // Runs a "..." window, then reads the look-up list again (when it has nothing pending).
    void runListWindow(const std::function<void()>& window, db::Dataset* list);
    void ApplyCommandRights();
    bool mayOpen(const char* permissionColumn) const;
    QString attentionLine(const QString& name) const;
    // The current document as document output reads it, from the header.
    void LoadCurrentDocumentState();
    void StartCaching();
    void runOutput(const std::function<void(const QVariant&)>& output, const QString& verb);
    QString blankRecipientText() const;
    bool vendorDocument() const;
    bool hasChanges() const;

    TdmodDocData& docs_;
    TdmodRecords* records_ = nullptr;
    TdmodRecordLists* lists_ = nullptr;
    TDocSave save_;
    bool readOnly_ = false;
    bool multiCurrency_ = false;
    std::unique_ptr<Ui::TdgDocument> ui_;
};

// Entry points for the main window and the document list. Both show the window modally with
// the user's level for the type and return when it has closed.
// With the record modules, the look-ups and "..." windows work; `prepare` lets the caller set
// the window's output and commands before it is shown.
void OpenNewDocument(TdmodDocData& docs, int docTypeID, QWidget* parent = nullptr);
void OpenStoredDocument(TdmodDocData& docs, const QString& docID, QWidget* parent = nullptr);
void OpenNewDocument(TdmodRecords& records, TdmodRecordLists& lists, int docTypeID,
                     const std::function<void(TdgDocument&)>& prepare = {},
                     QWidget* parent = nullptr);
void OpenStoredDocument(TdmodRecords& records, TdmodRecordLists& lists, const QString& docID,
                        const std::function<void(TdgDocument&)>& prepare = {},
                        QWidget* parent = nullptr);
// Makes a stored document the current one: header and lines positioned on it, its type in
// qDocTypes. Throws when there is no such document.
void LoadStoredDocument(TdmodDocData& docs, const QString& docID);
