// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Customize Receipt & Payment Vouchers" and "Customize Job Sheets": the stored layouts and the
// canned e-mail of receipt vouchers, payment vouchers or job sheets, with the company letterhead
// and logo and, for job sheets, the job numbering.
#pragma once

#include "company/UdlgBase.h"
#include "platform/db/Datasets.h"
#include "records/ULayoutDialogParts.h"

namespace Ui {
class TdgManageVouchers;
}

class TdgManageVouchers : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgManageVouchers)

public:
    enum Mode { ReceiptVouchers = 0, PaymentVouchers = 1, JobSheets = 2 };
    // The layout ID (and e-mail type) of a mode: 40, 42 or 11.
    static int LayoutID(Mode mode);

    TdgManageVouchers(TdmodDocData& docs, TDocOperations& operations, TdmodDocuments& output,
                      TdModMain& main, Mode mode, QWidget* parent = nullptr);
    ~TdgManageVouchers() override;

    // Opened by the jobs window (job sheets) and the receipts and payments list (vouchers),
    // with `templateID` preselected; the current document's type is set to the mode's layout
    // ID for as long as the dialog is open.
    static int Execute(TdmodDocData& docs, TDocOperations& operations, TdmodDocuments& output,
                       TdModMain& main, Mode mode, const QString& templateID,
                       QWidget* parent = nullptr,
                       const std::function<void(TdgManageVouchers&)>& prepare = {});

    void FormShow();
    void btnOKClick() override;
    void tshtEmailShow();
    void PostPendingEdits();
    void UpdateJobNoDisplay();
    QString LayoutFileName() const;
    void InsertField(const QString& placeholder);
    void btnFormatLinksClick();

    // Preselected when the dialog shows.
    QString TemplateID;
    TLayoutCommands Layouts;
    std::function<std::optional<QString>(const QString& caption, const QString& html)> EditHtmlText;
    std::function<bool()> EmailMethodIsMAPI;

    std::unique_ptr<Ui::TdgManageVouchers> ui;
    ui::DataSource* dsrcCompany = nullptr;
    ui::DataSource* dsrcDocTemplates = nullptr;
    ui::DataSource* dsrcCannedMes = nullptr;
    QComboBox* cbxLayout = nullptr;
    QPushButton* btnPreview2 = nullptr;
    QMenu* mnuInsertField = nullptr;
    // The canned e-mail of the output.
    db::Query qMailBoxCannedMes;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void run(const std::function<void()>& command);
    void connectControls();
    void listLayouts();
    void showLayoutInfo();
    std::vector<db::Dataset*> editedDatasets();

    TdmodDocData& docs_;
    TdModMain& main_;
    Mode mode_;
    std::unique_ptr<TLayoutDialogParts> parts_;
    bool shown_ = false;
    bool emailShown_ = false;
};
