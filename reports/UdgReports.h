// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Reports & Charts": the report list by group, the report period, the report shown in an
// embedded preview with print, e-mail, save and export, and with the customisation right the
// list's own reports and the design, import, export and restoring of their layouts.
#pragma once

#include <functional>
#include <memory>

#include <QDateTime>

#include "company/UdgDBFormListBase.h"
#include "platform/report/Engine.h"

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class TdModMain;
class TdmodReports;
namespace Ui {
class TdgReports;
}
namespace report {
class PreviewWidget;
}

class TdgReports : public TdgDBFormListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgReports)

public:
    // The fixed groups that the company's tax type hides.
    static constexpr int kTaxGroup = 900;
    static constexpr int kTax2Group = 902;

    TdgReports(TdmodMain2& data, TdModMain& main, QWidget* parent = nullptr);
    ~TdgReports() override;

    // --- what the main window fills ---------------------------------------------------------
    // The e-mail of the written PDF (the main window's report e-mail).
    std::function<void(const QString& pdfPath)> ComposeReportEmail;
    // The custom document type of the custom document listing, handed to the report data module.
    std::function<int()> SelectCustomDocType;
    // The file dialogs of the layout commands: the chosen path, empty when cancelled.
    std::function<QString(const QString& title, const QString& proposed)> AskOpenLayoutFile;
    std::function<QString(const QString& proposed)> AskSaveLayoutFile;

    // --- handlers -----------------------------------------------------------------------------
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void aAddExecute() override;
    void aEditExecute() override;
    void aDeleteExecute() override;
    void grdListRowChanged() override;
    void ShowRecordCount() override;
    void lkupReportGroupCloseUp();
    void cbxRptPeriodCloseUp();
    void btnPreviewClick();
    void btnEmailClick();
    void actNewDuplicateSelExecute();
    void actNewBlankExecute();
    void actNewFromFileExecute();
    void btnDesignClick();
    void btnLoadClick();
    void btnSaveToFileClick();
    void btnRestoreDefClick();
    void ComboBox1CloseUp();

    // --- routines -------------------------------------------------------------------------------
    void FilterReportsByGroup();
    void ShowSelectedReport();
    void PreviewReport();
    // The layout of the current report into the engine (see LoadReportLayout in company/).
    void LoadReportLayout();
    void OpenReportDatasets();
    void DesignReport();
    void StoreLayoutFromFile(const QString& path);
    void ShowPageNumber();

    // The report period as the two pickers give it: the start day's first and the end day's last
    // moment.
    std::pair<QDateTime, QDateTime> PickedPeriod() const;
    // The progress text of the status bar ("Report Done").
    QString ProgressText() const;
    report::Engine& Engine() { return frxReport; }

    // Controls, for the main window's wiring and for tests.
    QComboBox* lkupReportGroup = nullptr;
    QComboBox* cbxRptPeriod = nullptr;
    QDateEdit* edtStartDate = nullptr;
    QDateEdit* edtEndDate = nullptr;
    QPushButton* btnPreview = nullptr;
    QToolBar* tbPreview = nullptr;
    report::PreviewWidget* frxPreview1 = nullptr;
    QLabel* lblDescription = nullptr;
    QWidget* tshtPreview = nullptr;
    QPushButton* btnDesign = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnSaveToFile = nullptr;
    QPushButton* btnRestoreDef = nullptr;
    QMenu* mnuAdd = nullptr;
    QAction* actNewDuplicateSel = nullptr;
    QAction* actNewFromFile = nullptr;
    QAction* actNewBlank = nullptr;
    QAction* btnPrint = nullptr;
    QAction* btnEmail = nullptr;
    QAction* bSave = nullptr;
    QAction* btnExport = nullptr;
    QAction* btnEditPageOptions = nullptr;
    QAction* btnThumbnail = nullptr;
    QAction* btnZmActualSize = nullptr;
    QAction* btnZmFitWidth = nullptr;
    QAction* btnZmFitPage = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* lblPageNo = nullptr;
    QAction* ToolButton7 = nullptr; // first page
    QAction* btnPrevious = nullptr;
    QAction* ToolButton8 = nullptr; // next page
    QAction* ToolButton9 = nullptr; // last page
    QLineEdit* edtSearch = nullptr;
    QAction* ToolButton10 = nullptr; // search
    QAction* btnEditPage = nullptr;

    // The report preview level read from the user's stored value (an empty one reads as no
    // access to output).
    int PreviewLevel() const { return previewLevel_; }

private:
    void buildPreviewToolBar();
    void showOutputCommands();
    void setProgress(const QString& text);
    void settleSaveCommands();
    TdmodReports& reports() const;
    int currentGroupID() const;
    QString templatePath() const;

    std::unique_ptr<Ui::TdgReports> ui;
    TdModMain& main_;
    report::Engine frxReport;
    QWidget* customizePage_ = nullptr;
    QLabel* progress_ = nullptr;
    QLabel* noOutput_ = nullptr;
    QAction* noOutputAction_ = nullptr;
    int previewLevel_ = 0;
    bool shown_ = false;
    // The zoom is Fit Width because the last report's page was wider than the preview, not
    // because the user chose it.
    bool fittedWidth_ = false;
};
