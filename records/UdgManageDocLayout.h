// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Customize Document Field Display Labels and Layouts": the letterhead and logo, the captions,
// name and numbering of one document type, its line columns, unit price decimals and bar code
// scanning, terms, layout kind with the stored layouts, and the type's default e-mail text.
#pragma once

#include <QVariant>

#include "app/UdlgBase.h"
#include "platform/db/Datasets.h"
#include "platform/db/Session.h"
#include "records/ULayoutDialogParts.h"

struct TPaypalLinkOptions;
namespace Ui {
class TdgManageDocLayout;
}

// What the dialog may change of one document type, read when it opens, so that Cancel can put
// every row back as it was: also what was stored meanwhile, by a save from the designer, an
// import, or the edits posted before a preview.
class TDocLayoutSnapshot {
public:
    TDocLayoutSnapshot(db::Session& session, int docTypeID);

    // Puts the rows back, in one transaction. The type's counter goes back only while it still
    // holds `storedSerialNo`, the number that the dialog stored: a number that another user
    // has drawn since stays drawn.
    void Restore(db::Session& session, const std::optional<int>& storedSerialNo) const;
    // Keeps the rows of another table that a window edits with these (all its columns); with
    // `addAndDelete` rows added meanwhile go and rows deleted come back.
    void Keep(db::Session& session, const QString& table, const QString& scope,
              const QVariantList& scopeParams, const QStringList& keys, bool addAndDelete);

private:
    struct Rows {
        QString table;
        QString scope; // the WHERE clause of the rows kept, with `scopeParams`
        QVariantList scopeParams;
        QStringList keys;
        QStringList columns;                     // the columns put back
        bool addAndDelete = false;               // rows added meanwhile go, rows deleted come back
        std::vector<std::vector<QVariant>> rows; // keys, then columns
    };
    void read(db::Session& s, Rows r);
    void restore(db::Session& s, const Rows& r) const;

    int docTypeID_;
    std::optional<int> serialNo_; // nothing when the type had no counter row
    std::vector<Rows> tables_;
};

class TdgManageDocLayout : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgManageDocLayout)

public:
    TdgManageDocLayout(TdmodDocData& docs, TDocOperations& operations, TdmodDocuments& output,
                       TdModMain& main, QWidget* parent = nullptr);
    ~TdgManageDocLayout() override;

    // The command "Options && Layouts" for the current document's type: modally, once the
    // caller has made sure that the document output module exists.
    static int Execute(TdmodDocData& docs, TDocOperations& operations, TdmodDocuments& output,
                       TdModMain& main, QWidget* parent = nullptr);

    // --- handlers ------------------------------------------------------------------------------
    void FormShow();
    void btnOKClick() override;
    void btnCancelClick() override;
    void ArrangeFooterCaptions(int taxType);
    void FillDocumentNames();
    void UpdateNumberSample();
    void PostPendingEdits();
    // The type's name, "-" and the selected layout's name, fit for a file name.
    QString LayoutFileName() const;
    void tshtBodyShow();
    void btnPreviewClick();
    void btnPreview2Click();
    void btnDesignClick();
    void btnImportClick();
    void btnSaveToFileClick();
    void btnAddNewClick();
    void btnRestoreDefaultClick();
    void btnDeleteClick();
    void btnLoadLogoClick();
    void btnFormatLinksClick();
    void btnPaypalClick();
    // Puts a placeholder at the cursor of the e-mail text on the page shown.
    void InsertField(const QString& placeholder);

    // The decimals read when the "Body" page was first shown; -1 before.
    int UnitPriceDecimals = -1;

    // --- what other windows provide; tests answer them without a screen ------------------------
    // Preview, design, import and the other commands on the type's stored layouts, with the
    // file and import questions that tests answer.
    TLayoutCommands Layouts;
    // The HTML text editor: the edited document, nothing on Cancel.
    std::function<std::optional<QString>(const QString& caption, const QString& html)> EditHtmlText;
    // The PayPal link options; true on OK. Without it the PayPal button is disabled.
    std::function<bool(TPaypalLinkOptions& options)> EditPaypalLinkOptions;
    // The e-mail route of this computer: the default mail client (true) or SMTP.
    std::function<bool()> EmailMethodIsMAPI;

    std::unique_ptr<Ui::TdgManageDocLayout> ui;
    ui::DataSource* dsrcCompany = nullptr;
    ui::DataSource* dsrcHdrFtrSpec = nullptr;
    ui::DataSource* dsrcBodySpec = nullptr;
    ui::DataSource* dsrcDocTypes = nullptr;
    ui::DataSource* dsrcDocSNoCounter = nullptr;
    ui::DataSource* dsrcDocTemplates = nullptr;
    QComboBox* cbxLayout = nullptr; // the layout choice of the bottom bar
    QPushButton* btnPreview2 = nullptr;
    QMenu* mnuInsertField = nullptr;
    // The counter row of the type.
    db::Query qDocSNoCounter;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void run(const std::function<void()>& command);
    void bindControls();
    void setupGrids();
    void connectControls();
    int docTypeID() const;
    QString typeName() const;
    void showLayoutType();
    void setLayoutType(int type);
    void listLayouts();
    void showLayoutInfo();
    void showBarcodeState();
    std::vector<db::Dataset*> editedDatasets() const;

    TdmodDocData& docs_;
    TDocOperations& operations_;
    TdmodDocuments& output_;
    TdModMain& main_;
    std::unique_ptr<TLayoutDialogParts> parts_;
    std::optional<int> storedSerialNo_;
    bool shown_ = false;
    bool listingLayouts_ = false;
};
