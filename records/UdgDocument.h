// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The document window: the header, recipient and lines of one document of any type, the totals
// of the document rules, and the save of header, lines and stock in one transaction.
#pragma once

#include <functional>
#include <memory>

#include "app/UdgDBBase.h"
#include "records/UDocSave.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class TDocumentTools;
class TdmodDocData;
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

class TdgDocument : public TdgDBBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgDocument)

public:
    TdgDocument(TdmodDocData& docs, QWidget* parent = nullptr);
    ~TdgDocument() override;

    // The caller has made the document current (NewDocument, CopyFromDocument or
    // OpenStoredDocument) and positioned qDocTypes on its type.
    void ShowDocument(TDBPerm level, bool isNewDocument);

    // The save action of the toolbar; false when nothing was saved (the error was shown).
    bool SaveAction();
    bool IsReadOnly() const { return readOnly_; }
    TDocSave& Saver() { return save_; }

    TDocumentOutput Output;
    // The body tools: tool bar over the lines, bar codes, clipboard, CSV, saved layouts.
    TDocumentTools* Tools = nullptr;
    void WarnNoRecipientTax();
    bool IsNewDocument = false;
    bool TaxWarningShown = false;

    // Header.
    ui::LookupComboBox* lkupRecipients = nullptr;
    QLabel* lblRecipient = nullptr;
    ui::BoundEdit* dbeAttnTo = nullptr;
    ui::BoundEdit* dbeDescription = nullptr;
    QWidget* pnlCurrency = nullptr;
    ui::BoundEdit* dbeCurrCode = nullptr;
    ui::BoundEdit* dbeCurrXRate = nullptr;
    QWidget* pnlShipTo = nullptr;
    ui::BoundEdit* dbeShipToName = nullptr;
    ui::BoundMemo* dbmShipToAddress = nullptr;
    ui::BoundEdit* dbeShipToAttnTo = nullptr;
    ui::BoundEdit* dbeShipToTel = nullptr;
    QToolButton* btnShipTo = nullptr;
    ui::BoundEdit* dbeDocNo = nullptr;
    QToolButton* btnDocNo = nullptr;
    ui::BoundDateEdit* dbdDocDate = nullptr;
    ui::BoundEdit* dbeCustRef = nullptr;
    ui::BoundEdit* dbeOwnRef = nullptr;
    QLabel* lblCustRef = nullptr;
    // Lines.
    ui::DataSource* dsrcLines = nullptr;
    ui::DataGrid* grdLines = nullptr;
    QCheckBox* chkAutoSerialNo = nullptr;
    // Footer.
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
    // Page "More".
    QWidget* tshtMore = nullptr;
    QLabel* lblAccount = nullptr;
    ui::BoundEdit* dbeAccountID = nullptr;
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMainPage();
    void buildMorePage();
    void buildOutputBar(QWidget* bar);
    void ApplyEditRights();
    void ApplyLineColumns();
    void ArrangeTotals();
    void UpdateCaption();
    void UpdateCurrencyPanel();
    void RecipientChosen();
    void ApplyRecipientCurrency(db::Dataset& recipient);
    // The current document as document output reads it, from the header.
    void LoadCurrentDocumentState();
    void StartCaching();
    void runOutput(const std::function<void(const QVariant&)>& output, const QString& verb);
    QString blankRecipientText() const;
    bool vendorDocument() const;
    bool hasChanges() const;

    TdmodDocData& docs_;
    TDocSave save_;
    bool readOnly_ = false;
    bool multiCurrency_ = false;
    QLabel* lblTotalsGap_ = nullptr;
};

// Entry points for the main window and the document list. Both show the window modally with
// the user's level for the type and return when it has closed.
void OpenNewDocument(TdmodDocData& docs, int docTypeID, QWidget* parent = nullptr);
void OpenStoredDocument(TdmodDocData& docs, const QString& docID, QWidget* parent = nullptr);
// Makes a stored document the current one: header and lines positioned on it, its type in
// qDocTypes. Throws when there is no such document.
void LoadStoredDocument(TdmodDocData& docs, const QString& docID);
