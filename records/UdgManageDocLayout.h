// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Customize Document Field Display Labels and Layouts": the letterhead and logo, the captions,
// name and numbering of one document type, its line columns, unit price decimals and bar code
// scanning, terms, layout kind with the stored layouts, and the type's default e-mail text.
#pragma once

#include <QVariant>

#include "company/UdlgBase.h"
#include "platform/db/Datasets.h"
#include "platform/db/Session.h"
#include "records/ULayoutDialogParts.h"

struct TPaypalLinkOptions;
namespace Ui {
class TdgManageDocLayout;
}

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
                       TdModMain& main, QWidget* parent = nullptr,
                       const std::function<void(TdgManageDocLayout&)>& prepare = {});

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
