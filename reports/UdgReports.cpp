// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "reports/UdgReports.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "company/UDBWindowParts.h"
#include "company/UReportLayouts.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/report/Error.h"
#include "platform/report/Icons.h"
#include "platform/report/Output.h"
#include "platform/report/PreviewWidget.h"
#include "platform/report/designer/Designer.h"
#include "platform/ui/Action.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Formatter.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/RecordView.h"
#include "reports/UdmodReports.h"
#include "ui_UdgReports.h"

namespace {

// Runs the reports window: it lists the reports of a group, previews the chosen one, sends it out
// and maintains its stored layout. ShowSelectedReport loads the layout, puts the period into the
// shared ReportCriteria and calls PreviewReport. While the report is prepared, OpenReportDatasets
// opens the data, and criteria dialogs may change the period through the hooks that FormCreate
// sets. Two rights apply: the customisation permission for editing commands and previewLevel_ for
// output. FormCreate must come before FormShow, and FormClose detaches the engine before it frees
// the report module.
const QString kLayoutFilter = QStringLiteral("Layout File (*.zrl)");
const QString kNotFound = QStringLiteral("Unable to Restore. File not found : %1");

// A command of the preview bar; the theme icon, or its stand-in in themes that lack it.
QAction* toolAction(QToolBar* bar, const char* name, const QString& text,
                    std::initializer_list<const char*> icons, const QString& tip,
                    bool withText = true)
{
    auto* a = new QAction(report::commandIcon(icons), text, bar);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(tip);
    bar->addAction(a);
    // The bar creates the button when the action is added, so its style can be changed only after
    // addAction.
    if (!withText)
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return a;
}

QDateTime startOfDay(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}

// Last millisecond of the day. A plain date would mean midnight and leave out what is stamped
// later on the last day of a period.
QDateTime endOfDay(const QDate& d)
{
    return QDateTime(d, QTime(23, 59, 59, 999));
}

} // namespace

// Builds the window from two sources: the base class supplies list, tabs and status bar, and the
// generated form supplies the parts that are moved into them. The report module is not touched
// until FormCreate.
TdgReports::TdgReports(TdmodMain2& data, TdModMain& main, QWidget* parent)
    : TdgDBFormListBase(data, parent)
    , ui(std::make_unique<Ui::TdgReports>())
    , main_(main)
{
    setObjectName(QStringLiteral("dgReports"));
    setWindowTitle(tr("Reports & Charts"));
    dsrcForm->setDataset(&data.qReports);
    pnlFind->hide();

    // The generated form is set up on a hidden holder. The parts the window uses are moved out of
    // it below, and what stays behind is not seen.
    auto* parts = new QWidget(this);
    ui->setupUi(parts);
    parts->hide();
    lkupReportGroup = ui->lkupReportGroup;
    cbxRptPeriod = ui->cbxRptPeriod;
    edtStartDate = ui->edtStartDate;
    edtEndDate = ui->edtEndDate;
    btnPreview = ui->btnPreview;
    tbPreview = ui->tbPreview;
    frxPreview1 = ui->frxPreview1;
    lblDescription = ui->lblDescription;
    tshtPreview = ui->tshtPreview;
    btnDesign = ui->btnDesign;
    btnLoad = ui->btnLoad;
    btnSaveToFile = ui->btnSaveToFile;
    btnRestoreDef = ui->btnRestoreDef;

    // The group choice sits over the report grid.
    auto* list = ui->pnlReportList;
    list->setParent(splitter);
    splitter->insertWidget(0, list);
    // Adding the grid to this layout takes it out of its old place in the splitter, so that choice
    // and list move as one pane.
    static_cast<QVBoxLayout*>(list->layout())->addWidget(grdList, 1);

    // "Preview" first, then the record page as "Customize"; the stamps are shown there.
    PageControl1->removeTab(PageControl1->indexOf(tshtNotes));
    tshtPreview->setParent(PageControl1);
    PageControl1->insertTab(0, tshtPreview, tr("Previe&w"));
    // Kept as a widget pointer, because page indexes change as tabs are removed and inserted;
    // FormShow looks the index up from it.
    customizePage_ = tshtMain;
    PageControl1->setTabText(PageControl1->indexOf(tshtMain), tr("Customi&ze"));
    ui->pnlCustomize->setParent(tshtMain);
    static_cast<QVBoxLayout*>(tshtMain->layout())->addWidget(ui->pnlCustomize);
    static_cast<QVBoxLayout*>(tshtMain->layout())->addStretch(1);
    for (auto [edit, field] :
         {std::pair{ui->dbeCreatedByRpt, "CreatedBy"}, std::pair{ui->dbeCreatedRpt, "Created"},
          std::pair{ui->dbeLastEditedByRpt, "LastEditedBy"},
          std::pair{ui->dbeLastEditedRpt, "LastEdited"}}) {
        edit->setDataSource(dsrcForm);
        edit->setDataField(QLatin1String(field));
    }

    // The order is fixed: the index goes to TdmodMain2::PeriodRange, and cbxRptPeriodCloseUp takes
    // 8 to be Custom. A new entry in the middle would shift both.
    cbxRptPeriod->addItems({tr("Today"), tr("Yesterday"), tr("This Week"), tr("Last Week"),
                            tr("This Month"), tr("Last Month"), tr("This Year"), tr("Last Year"),
                            tr("Custom")});
    // Starts on This Month. Setting the index in code does not emit activated, so the dates follow
    // only when FormShow calls cbxRptPeriodCloseUp.
    cbxRptPeriod->setCurrentIndex(4);
    const QString dateFormat = data.CompanyFormatter().settings().dateFormat;
    for (QDateEdit* e : {edtStartDate, edtEndDate})
        e->setDisplayFormat(ui::Formatter::qtDateFormat(dateFormat));
    btnPreview->setIcon(report::commandIcon({"document-print-preview", "document-open"}));
    btnPreview->setDefault(true);
    btnDesign->setIcon(report::commandIcon({"document-edit", "document-properties"}));
    btnLoad->setIcon(report::commandIcon({"document-import", "document-open"}));
    btnSaveToFile->setIcon(report::commandIcon({"document-save-as", "document-save"}));
    btnRestoreDef->setIcon(report::commandIcon({"document-revert", "edit-undo"}));

    // The Add button offers its three ways in a menu.
    mnuAdd = new QMenu(this);
    actNewDuplicateSel = mnuAdd->addAction(tr("&Duplicate Selected Report"));
    actNewDuplicateSel->setObjectName(QStringLiteral("actNewDuplicateSel"));
    actNewFromFile = mnuAdd->addAction(tr("New Report From A Report &File"));
    actNewFromFile->setObjectName(QStringLiteral("actNewFromFile"));
    actNewBlank = mnuAdd->addAction(tr("New &Blank Report"));
    actNewBlank->setObjectName(QStringLiteral("actNewBlank"));
    aAdd->setMenu(mnuAdd);
    if (auto* b = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(aAdd)))
        b->setPopupMode(QToolButton::InstantPopup);

    // Must come before the connections below, which use btnEmail and ComboBox1 created there.
    buildPreviewToolBar();
    progress_ = new QLabel(Statusbar);
    progress_->setObjectName(QStringLiteral("pnlProgress"));
    Statusbar->addWidget(progress_, 1);

    // Handlers refuse a command by throwing core::Error, so they are all run through runCommand
    // and not connected directly.
    const auto on = [this](auto* sender, auto signal, void (TdgReports::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
    };
    // activated is emitted for a choice by the user only, so filling the list or setting its index
    // in code does not filter the reports.
    on(lkupReportGroup, &QComboBox::activated, &TdgReports::lkupReportGroupCloseUp);
    on(cbxRptPeriod, &QComboBox::activated, &TdgReports::cbxRptPeriodCloseUp);
    on(btnPreview, &QPushButton::clicked, &TdgReports::btnPreviewClick);
    on(grdList, &ui::DataGrid::recordDoubleClicked, &TdgReports::btnPreviewClick);
    on(actNewDuplicateSel, &QAction::triggered, &TdgReports::actNewDuplicateSelExecute);
    on(actNewFromFile, &QAction::triggered, &TdgReports::actNewFromFileExecute);
    on(actNewBlank, &QAction::triggered, &TdgReports::actNewBlankExecute);
    on(btnDesign, &QPushButton::clicked, &TdgReports::btnDesignClick);
    on(btnLoad, &QPushButton::clicked, &TdgReports::btnLoadClick);
    on(btnSaveToFile, &QPushButton::clicked, &TdgReports::btnSaveToFileClick);
    on(btnRestoreDef, &QPushButton::clicked, &TdgReports::btnRestoreDefClick);
    on(btnEmail, &QAction::triggered, &TdgReports::btnEmailClick);
    on(ComboBox1, &QComboBox::activated, &TdgReports::ComboBox1CloseUp);

    // Both file questions are replaceable hooks. An empty string means cancelled, and the callers
    // test for it.
    AskOpenLayoutFile = [this](const QString& title, const QString& proposed) {
        QFileDialog d(this, title, proposed, kLayoutFilter);
        d.setAcceptMode(QFileDialog::AcceptOpen);
        d.setFileMode(QFileDialog::ExistingFile);
        d.setDefaultSuffix(QStringLiteral("zrl"));
        return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
    };
    AskSaveLayoutFile = [this](const QString& proposed) {
        QFileDialog d(this, tr("Save Layout To File"), proposed, kLayoutFilter);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setDefaultSuffix(QStringLiteral("zrl"));
        // The replacement question is the window's own.
        d.setOption(QFileDialog::DontConfirmOverwrite);
        return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
    };
    // Wide enough for the preview bar beside the report list.
    resize(1280, 800);
}

TdgReports::~TdgReports()
{
    // The preview, a child widget, outlives the engine member: it must not point at it.
    frxPreview1->setEngine(nullptr);
}

// Creates the preview commands in bar order first and connects them at the end, when the widgets
// their handlers use exist.
void TdgReports::buildPreviewToolBar()
{
    QToolBar* bar = tbPreview;
    bar->setObjectName(QStringLiteral("tbPreview"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The preview's own tool bar would repeat the commands of this one.
    frxPreview1->toolBar()->hide();
    frxPreview1->setOpenPdfAfterExport(true);
    frxPreview1->setErrorHandler([this](const QString& text) { dsrcForm->prompt().error(text); });

    btnPrint =
        toolAction(bar, "btnPrint", tr("&Print"), {"document-print"}, tr("Print the report"));
    btnPrint->setShortcut(QKeySequence::Print);
    btnEmail = toolAction(bar, "btnEmail", tr("E&mail"), {"mail-send", "mail-message-new"},
                          tr("E-mail the report as a PDF file"));
    bSave = toolAction(bar, "bSave", tr("Sa&ve"), {"document-save"},
                       tr("Save the prepared report to a file"));
    auto* exportMenu = new QMenu(this);
    const std::pair<const char*, QString> exports[] = {
        {"ExportToPDF1", tr("Export to PDF...")},
        {"ExportToExcel1", tr("Export to Excel ...")},
        {"ExportToWord1", tr("Export to RTF ...")},
        {"ExportToHTML1", tr("Export to HTML ...")},
        {"ExporttoCSV1", tr("Export to CSV ...")}};
    // Runs parallel to exports above: entry i of one belongs to entry i of the other, so a new
    // format has to be added to both at the same position and the loop limit raised.
    const report::ExportFormat formats[] = {report::ExportFormat::Pdf, report::ExportFormat::Xlsx,
                                            report::ExportFormat::Rtf, report::ExportFormat::Html,
                                            report::ExportFormat::Csv};
    for (int i = 0; i < 5; ++i) {
        QAction* a = exportMenu->addAction(exports[i].second);
        a->setObjectName(QLatin1String(exports[i].first));
        // Copied for the handler, since the array is gone by the time the user picks an entry.
        const report::ExportFormat format = formats[i];
        connect(a, &QAction::triggered, this, [this, format] {
            runCommand([this, format] {
                frxPreview1->setDocumentName(frxReport.reportName());
                frxPreview1->exportTo(format);
            });
        });
    }
    btnExport = toolAction(bar, "btnExport", tr("E&xport"), {"document-export", "document-send"},
                           tr("Export the report to a file"));
    btnExport->setMenu(exportMenu);
    if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(btnExport)))
        b->setPopupMode(QToolButton::InstantPopup);
    bar->addSeparator();
    btnEditPageOptions = toolAction(bar, "btnEditPageOptions", tr("Page Set&up"),
                                    {"document-page-setup", "document-properties"},
                                    tr("Paper, orientation and margins"), false);
    btnThumbnail = toolAction(bar, "btnThumbnail", tr("T&humbnails"), {"view-preview", "view-grid"},
                              tr("Show or hide the page thumbnails"), false);
    btnThumbnail->setCheckable(true);
    bar->addSeparator();
    btnZmActualSize = toolAction(bar, "btnZmActualSize", tr("Actual Size"), {"zoom-original"},
                                 tr("Actual size (Ctrl+0)"), false);
    btnZmActualSize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    btnZmFitWidth =
        toolAction(bar, "btnZmFitWidth", tr("Fit Width"), {"zoom-fit-width", "view-continuous"},
                   tr("Fit the page width"), false);
    btnZmFitPage = toolAction(bar, "btnZmFitPage", tr("Fit Page"), {"zoom-fit-best"},
                              tr("Fit the whole page"), false);
    ComboBox1 = new QComboBox(bar);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(tr("Zoom"));
    // The positions matter: 3 is 100%, 6 is Fit Width and 7 is Fit Page for the zoom buttons,
    // PreviewReport and ComboBox1CloseUp, and 0 to 5 index the zoom factors.
    ComboBox1->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                         QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%"),
                         tr("Fit Width"), tr("Fit Page")});
    ComboBox1->setCurrentIndex(3);
    bar->addWidget(ComboBox1);
    bar->addSeparator();
    ToolButton7 = toolAction(bar, "ToolButton7", tr("First Page"), {"go-first"},
                             tr("First page (Home in the report)"), false);
    btnPrevious = toolAction(bar, "btnPrevious", tr("Previous Page"), {"go-previous"},
                             tr("Previous page (Page Up in the report)"), false);
    lblPageNo = new QLabel(tr("1 of 1"), bar);
    lblPageNo->setObjectName(QStringLiteral("lblPageNo"));
    lblPageNo->setMargin(4);
    bar->addWidget(lblPageNo);
    ToolButton8 = toolAction(bar, "ToolButton8", tr("Next Page"), {"go-next"},
                             tr("Next page (Page Down in the report)"), false);
    ToolButton9 = toolAction(bar, "ToolButton9", tr("Last Page"), {"go-last"},
                             tr("Last page (End in the report)"), false);
    bar->addSeparator();
    edtSearch = new QLineEdit(bar);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setPlaceholderText(tr("Search text"));
    edtSearch->setAccessibleName(tr("Search text"));
    edtSearch->setMaximumWidth(120);
    bar->addWidget(edtSearch);
    ToolButton10 = toolAction(bar, "ToolButton10", tr("F&ind"), {"edit-find"},
                              tr("Find the text in the report (F3 again)"), false);
    ToolButton10->setShortcut(QKeySequence(Qt::Key_F3));
    btnEditPage = toolAction(bar, "btnEditPage", tr("Edit Pa&ge"), {"document-edit"},
                             tr("Change texts of the shown page with a double click"));
    btnEditPage->setCheckable(true);
    noOutput_ = new QLabel(bar);
    noOutput_->setObjectName(QStringLiteral("lblNoOutput"));
    noOutput_->setMargin(4);
    // Where the output commands would be, so that a user without them sees why.
    noOutputAction_ = bar->insertWidget(btnPrint, noOutput_);
    // Hidden while there is nothing to act on; OpenReportDatasets shows it with the first report.
    bar->hide();

    report::PreviewWidget* p = frxPreview1;
    const auto run = [this](QAction* a, std::function<void()> f) {
        connect(a, &QAction::triggered, this, [this, f] { runCommand(f); });
    };
    run(btnPrint, [p] { p->print(); });
    run(bSave, [this, p] {
        p->setDocumentName(frxReport.reportName());
        p->savePrepared();
    });
    run(btnEditPageOptions, [p] { p->pageSetup(); });
    connect(btnThumbnail, &QAction::toggled, p, &report::PreviewWidget::setThumbnailsVisible);
    run(btnZmActualSize, [this, p] {
        // A zoom the user picks is no longer an automatic fit. Clearing the flag keeps
        // PreviewReport from taking a chosen Fit Width back to 100%.
        fittedWidth_ = false;
        p->setZoom(1.0);
        ComboBox1->setCurrentIndex(3);
    });
    run(btnZmFitWidth, [this, p] {
        fittedWidth_ = false;
        p->setZoomMode(report::PreviewWidget::ZoomMode::FitWidth);
        ComboBox1->setCurrentIndex(6);
    });
    run(btnZmFitPage, [this, p] {
        fittedWidth_ = false;
        p->setZoomMode(report::PreviewWidget::ZoomMode::FitPage);
        ComboBox1->setCurrentIndex(7);
    });
    run(ToolButton7, [p] { p->firstPage(); });
    run(btnPrevious, [p] { p->previousPage(); });
    run(ToolButton8, [p] { p->nextPage(); });
    run(ToolButton9, [p] { p->lastPage(); });
    run(ToolButton10, [this, p] {
        // Empty text does nothing. The message appears only when a search was made and found no
        // match.
        if (!edtSearch->text().isEmpty() && !p->find(edtSearch->text()))
            setProgress(tr("Search text not found"));
    });
    connect(edtSearch, &QLineEdit::returnPressed, ToolButton10, &QAction::trigger);
    connect(btnEditPage, &QAction::toggled, p, &report::PreviewWidget::setEditing);
    connect(p, &report::PreviewWidget::pageChanged, this, [this] { ShowPageNumber(); });
}

TdmodReports& TdgReports::reports() const
{
    return TdmodReports::Create(data_, main_);
}

QString TdgReports::templatePath() const
{
    return main_.ReportTemplatePath();
}

QString TdgReports::ProgressText() const
{
    return progress_->text();
}

void TdgReports::setProgress(const QString& text)
{
    progress_->setText(text);
}

// --- opening ---------------------------------------------------------------------------------

void TdgReports::FormCreate()
{
    TdgDBFormListBase::FormCreate();
    TdmodReports& r = reports();
    // Criteria dialogs take this window as their parent.
    r.DialogParent = this;
    r.PublishTo(frxReport);
    r.SelectCustomDocType = SelectCustomDocType;
    // The optional is filled on each call here; the dialogs that ask also accept an empty one and
    // then keep their own dates.
    r.ReportWindowPeriod = [this] {
        return std::optional<std::pair<QDateTime, QDateTime>>(PickedPeriod());
    };
    // A criteria dialog calls this after OK. The date fields drop the time of day, which
    // PickedPeriod puts back.
    r.SetReportWindowPeriod = [this](const QDateTime& start, const QDateTime& end) {
        edtStartDate->setDate(start.date());
        edtEndDate->setDate(end.date());
    };
    // The data is opened from this callback and not before prepare, so that the loaded layout
    // decides which sources are used.
    frxReport.setBeginReport([this](report::Engine&) { OpenReportDatasets(); });
    frxReport.setEndReport([this](report::Engine&) { setProgress(tr("Report Done")); });
    frxPreview1->setEngine(&frxReport);
    data_.OpenDataSet(data_.qReportGroup);

    grdList->setColumnFields({QStringLiteral("Name")});
    data_.qReports.fieldByName(QStringLiteral("Name")).setLabel(tr("Report Name"));
    data_.qReports.fieldByName(QStringLiteral("IsDefaultRpt")).setLabel(tr("Default Report"));
    grdList->setColumnTitle(QStringLiteral("Name"), tr("Available Reports"));
    rvpMain->setFields(
        {QStringLiteral("Name"), QStringLiteral("Description"), QStringLiteral("IsDefaultRpt")});
    rvpMain->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TdgReports::FormShow()
{
    // The base class goes first, since the permissions, tabs and status texts below are laid over
    // what it has set up.
    TdgDBFormListBase::FormShow();
    // The three fields show whole, without a scroll bar of their own.
    if (QWidget* fields = rvpMain->widget())
        rvpMain->setFixedHeight(fields->sizeHint().height() + 2 * rvpMain->frameWidth());
    rvpMain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The window's commands follow the customisation right; the preview level of the output
    // commands is the stored preview value.
    Permissions = data_.UserPermission(QStringLiteral("PidReports"));
    const int customize = effectivePermissions();
    // The page is hidden at dpmReadOnly and below, so a user who may only look sees the preview
    // alone.
    PageControl1->setTabVisible(PageControl1->indexOf(customizePage_), customize > dpmReadOnly);
    ApplyPermissions();
    setStatusPanel(2, QStringLiteral("Permissions : ") + TdmodMain2::PermissionName(Permissions));

    const QVariant stored = data_.qCurUser.isActive() && !data_.qCurUser.isEmpty()
                                ? data_.qCurUser.value(QStringLiteral("PidReportsPrvw"))
                                : QVariant();
    // An empty value gives no output at all: it is not a level anybody chose.
    const bool empty = stored.isNull() || stored.toString().trimmed().isEmpty();
    // An empty value and a stored 0 both give level 0 and the same commands; they differ in the
    // explanation shown below.
    previewLevel_ = empty ? 0 : stored.toInt();
    showOutputCommands();
    if (previewLevel_ < 20)
        noOutput_->setText(empty ? tr("View only: no report output permissions are set for you")
                                 : tr("View only: no permission to print or export reports"));

    // The tax groups that the company's tax type has no use for.
    db::Query& groups = data_.qReportGroup;
    // The old filter is taken off first, so a company whose tax type needs none gets the full
    // list. Type 0 hides both tax groups, type 1 hides the second, and other types hide neither.
    groups.setFiltered(false);
    switch (data_.CurrentCompany.TaxTypeID) {
    case 0:
        groups.setFilterText(
            QStringLiteral("(ID <> %1) AND (ID <> %2)").arg(kTaxGroup).arg(kTax2Group));
        groups.setFiltered(true);
        break;
    case 1:
        groups.setFilterText(QStringLiteral("(ID <> %1)").arg(kTax2Group));
        groups.setFiltered(true);
        break;
    default:
        break;
    }
    // The list is rebuilt on each show. The group's ID travels as item data, where currentGroupID
    // reads it.
    lkupReportGroup->clear();
    for (groups.first(); !groups.eof(); groups.next())
        lkupReportGroup->addItem(groups.value(QStringLiteral("GroupName")).toString(),
                                 groups.value(QStringLiteral("ID")));
    lkupReportGroup->setCurrentIndex(0);
    const TReportCriteria& c = data_.ReportCriteria;
    if (c.StartDate.isValid())
        edtStartDate->setDate(c.StartDate.date());
    if (c.EndDate.isValid())
        edtEndDate->setDate(c.EndDate.date());
    FilterReportsByGroup();
    // Runs after the dates were taken from the criteria, so a named period replaces them and they
    // stand only under Custom.
    cbxRptPeriodCloseUp();
    shown_ = true;
}

// The commands build up with the level: 20 gives Print, 30 adds E-mail, 40 Save and 50 Export. At
// 35, then, Print and E-mail show. Below 20 the explanatory label takes their place; it is
// switched through its action, as a tool bar requires.
void TdgReports::showOutputCommands()
{
    btnPrint->setVisible(previewLevel_ >= 20);
    btnEmail->setVisible(previewLevel_ >= 30);
    bSave->setVisible(previewLevel_ >= 40);
    btnExport->setVisible(previewLevel_ >= 50);
    noOutputAction_->setVisible(previewLevel_ < 20);
}

int TdgReports::currentGroupID() const
{
    // With no group in the list the data is invalid and toInt gives 0, so the filter asks for
    // MainID = 0.
    return lkupReportGroup->currentData().toInt();
}

void TdgReports::FilterReportsByGroup()
{
    db::Query& r = data_.qReports;
    r.setFilterText(QStringLiteral("MainID = %1").arg(currentGroupID()));
    r.setFiltered(true);
    r.first();
    ShowRecordCount();
    // Called directly so that the description changes, or empties, even when the new group brings
    // no row to move to.
    grdListRowChanged();
}

void TdgReports::ShowRecordCount()
{
    // With no open dataset the panel keeps its former text.
    if (dataset() && dataset()->isActive())
        setStatusPanel(0, QStringLiteral("Reports Found : %1").arg(dataset()->recordCount()));
}

void TdgReports::lkupReportGroupCloseUp()
{
    FilterReportsByGroup();
}

void TdgReports::grdListRowChanged()
{
    TdgDBFormListBase::grdListRowChanged();
    db::Query& r = data_.qReports;
    // Without a current row the text is emptied, so that the description of another report does
    // not linger.
    lblDescription->setText(r.isActive() && !r.isEmpty()
                                ? r.value(QStringLiteral("Description")).toString()
                                : QString());
}

void TdgReports::cbxRptPeriodCloseUp()
{
    const int item = cbxRptPeriod->currentIndex();
    // Custom unlocks the two dates and leaves them at their last values. The other entries lock
    // them and work them out afresh from the present time.
    const bool custom = item == 8;
    edtStartDate->setEnabled(custom);
    edtEndDate->setEnabled(custom);
    if (custom)
        return;
    const auto [start, end] = TdmodMain2::PeriodRange(item, QDateTime::currentDateTime());
    edtStartDate->setDate(start.date());
    edtEndDate->setDate(end.date());
}

std::pair<QDateTime, QDateTime> TdgReports::PickedPeriod() const
{
    // Both days count in full: 1 to 31 March becomes 1 March 00:00 to 31 March 23:59:59.999.
    return {startOfDay(edtStartDate->date()), endOfDay(edtEndDate->date())};
}

// --- showing a report ------------------------------------------------------------------------

void TdgReports::btnPreviewClick()
{
    reports().CriteriaPreset = false;
    ShowSelectedReport();
}

void TdgReports::LoadReportLayout()
{
    // The current row of qReports names the layout to load, so a closed or empty list is refused.
    // The leading :: below is needed to reach the free function, whose name this method hides.
    db::Query& r = data_.qReports;
    if (!r.isActive() || r.isEmpty())
        throw core::Error(tr("Select a report first"));
    ::LoadReportLayout(r, frxReport, templatePath());
    settleSaveCommands();
}

void TdgReports::settleSaveCommands()
{
    // A layout stored on a local database is saved at once: nothing waits for Save.
    if (!data_.qReports.isEditing() && !HasPendingChanges(&data_.qReports)) {
        aSave->setEnabled(false);
        aCancel->setEnabled(false);
    }
}

void TdgReports::ShowSelectedReport()
{
    TdmodReports& r = reports();
    // The debtor statement table leaves this flag set after its build; without the reset the next
    // report would skip its customer dialog.
    r.CriteriaPreset = false;
    PageControl1->setCurrentWidget(tshtPreview);
    ui::WaitCursor wait;
    // Datasets left open by the last report would still hold its rows, and their before-open
    // handlers, which ask for criteria and build the statement, belong to opening.
    r.CloseAllQueries();
    LoadReportLayout();
    const auto [start, end] = PickedPeriod();
    // Must be set before PreviewReport, because the statements read the period from here when the
    // datasets open. A criteria dialog may still replace it on the way.
    data_.ReportCriteria.StartDate = start;
    data_.ReportCriteria.EndDate = end;
    r.WriteReportData([](db::Dataset& d) {
        d.setValue(QStringLiteral("ProductName"), QApplication::applicationName());
    });
    PreviewReport();
}

void TdgReports::OpenReportDatasets()
{
    // The output commands come with the report (their visibility stays as the level set it).
    tbPreview->show();
    for (QAction* a : {btnPrint, btnEmail, bSave, btnExport, btnEditPage})
        a->setEnabled(true);
    setProgress(tr("Loading Data. Please Wait..."));
    {
        // The scope limits the wait cursor to the opening of the data. Criteria dialogs come up
        // during this call.
        ui::WaitCursor wait;
        frxReport.openUsedDataSources();
    }
    setProgress(tr("Creating Report ..."));
    // The period of the header is the one the datasets read (a chart dialog picks its own).
    TReportCriteria& c = data_.ReportCriteria;
    // Has to follow the opening: the dialogs set PageBreak and ExtractionText while the sources
    // open, and earlier values would be those of the report before.
    reports().WriteReportData([&c](db::Dataset& d) {
        d.setValue(QStringLiteral("PageBreak"), c.PageBreak);
        d.setValue(QStringLiteral("RecordsExtracted"), c.ExtractionText);
    });
}

void TdgReports::PreviewReport()
{
    frxReport.setFormatSettings(data_.CompanyFormatter().settings());
    if (!data_.qCompany.isActive())
        data_.OpenDataSet(data_.qCompany);
    // Puts the company record on its first row before the layout reads it.
    data_.qCompany.first();
    report::PreparedReport pages;
    // The pages reach the preview only after prepare succeeds. On an error the progress text is
    // emptied, so that it does not go on saying that data is loading, and the error passes to the
    // caller.
    try {
        pages = frxReport.prepare();
    } catch (...) {
        setProgress(QString());
        throw;
    }
    frxPreview1->setReport(std::move(pages));
    frxPreview1->setDocumentName(frxReport.reportName());
    // A landscape page would open cut off on the right at the preset 100%: it opens at its
    // width instead, and the next report that fits goes back to 100%.
    const int zoom = ComboBox1->currentIndex();
    // Only 100%, or a Fit Width set here earlier, is adjusted. A wide page at 100% turns the list
    // to 6 and sets fittedWidth_; a following page that fits goes back to 3. A Fit Width picked by
    // the user has the flag cleared and is left alone, as are 50% or Fit Page.
    if (zoom == 3 || (fittedWidth_ && zoom == 6)) {
        fittedWidth_ = !frxPreview1->pageFitsWidth(1.0);
        if (fittedWidth_) {
            frxPreview1->setZoomMode(report::PreviewWidget::ZoomMode::FitWidth);
            ComboBox1->setCurrentIndex(6);
        } else {
            frxPreview1->setZoom(1.0);
            ComboBox1->setCurrentIndex(3);
        }
    }
    // Unticking also ends text editing in the preview through the toggled connection, so a new
    // report does not open in edit mode.
    btnEditPage->setChecked(false);
    tbPreview->show();
    ShowPageNumber();
    frxPreview1->setFocus();
}

void TdgReports::ShowPageNumber()
{
    lblPageNo->setText(frxPreview1->pageLabel());
}

void TdgReports::ComboBox1CloseUp()
{
    // The choice is the user's own, so PreviewReport must not treat it as an automatic fit.
    fittedWidth_ = false;
    static const double zooms[] = {0.25, 0.5, 0.75, 1.0, 1.5, 2.0};
    const int i = ComboBox1->currentIndex();
    // Positions 0 to 5 are factors, so 4 gives 1.5; 6 and 7 are the two fits, and no selection
    // (-1) changes nothing.
    if (i >= 0 && i < 6)
        frxPreview1->setZoom(zooms[i]);
    else if (i == 6)
        frxPreview1->setZoomMode(report::PreviewWidget::ZoomMode::FitWidth);
    else if (i == 7)
        frxPreview1->setZoomMode(report::PreviewWidget::ZoomMode::FitPage);
    // The preview gets the focus back because the page keys, such as Page Up and Home, work there.
    frxPreview1->setFocus();
}

void TdgReports::btnEmailClick()
{
    // The button is hidden below this level, but the rule is tested here as well, so that it does
    // not rest on visibility alone.
    if (previewLevel_ < 30)
        throw core::Error(tr("You do not have permissions to e-mail reports"));
    if (frxPreview1->pageCount() == 0)
        throw core::Error(tr("Show a report first"));
    // The file is named after the report whatever name its layout carries.
    const QString file = data_.AttachmentsFolder() + QLatin1Char('/') +
                         ReportDocumentName(frxReport.reportName()) + QStringLiteral(".pdf");
    report::PdfOptions options;
    options.title = frxReport.reportName();
    report::writePdf(frxPreview1->report(), file, options);
    // Done once the file exists and before it is handed to the mail hook.
    core::restrictDataFile(file);
    if (!ComposeReportEmail)
        throw core::Error(tr("E-mail is not available"));
    ComposeReportEmail(file);
}

// --- the report list -------------------------------------------------------------------------

void TdgReports::aAddExecute()
{
    // Add is a menu of its three ways; its key opens the menu under the button.
    QWidget* button = ToolBar1->widgetForAction(aAdd);
    // Opens at the lower left corner of the Add button, or at the mouse pointer when the bar has
    // no button for the action.
    mnuAdd->popup(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
}

void TdgReports::actNewDuplicateSelExecute()
{
    // Asked before the data is touched, as in the other two ways to add a report.
    RequirePermission(effectivePermissions(), dpmAdd);
    data_.DuplicateReport();
    showPendingChanges();
    ShowRecordCount();
}

void TdgReports::actNewBlankExecute()
{
    RequirePermission(effectivePermissions(), dpmAdd);
    data_.NewBlankReport(templatePath());
    showPendingChanges();
    ShowRecordCount();
    PageControl1->setCurrentWidget(customizePage_);
}

void TdgReports::actNewFromFileExecute()
{
    RequirePermission(effectivePermissions(), dpmAdd);
    const QString path = AskOpenLayoutFile(tr("Select layout file to import"), templatePath());
    if (path.isEmpty())
        return;
    // Loaded before the append, so that an error while reading the file leaves no half-made row in
    // the list.
    frxReport.loadFromFile(path);
    db::Query& r = data_.qReports;
    const QVariant group = currentGroupID();
    r.append();
    try {
        r.setValue(QStringLiteral("MainID"), group);
        r.setValue(QStringLiteral("Name"), QStringLiteral("New Report"));
        r.setValue(QStringLiteral("Description"), QStringLiteral("Enter report description here"));
        // aDeleteExecute refuses default reports, so an imported one has to be stored as not
        // default to stay removable.
        r.setValue(QStringLiteral("IsDefaultRpt"), false);
        // Stores what the engine makes of the loaded layout, not the bytes of the file.
        r.setValue(QStringLiteral("LayoutData"), frxReport.saveToData());
        r.post();
    } catch (...) {
        // Takes back the row begun by append if setting a value or posting fails, then lets the
        // caller see the error.
        r.cancel();
        throw;
    }
    showPendingChanges();
    ShowRecordCount();
    PageControl1->setCurrentWidget(customizePage_);
    dsrcForm->prompt().information(QStringLiteral("Report added successfully"));
}

void TdgReports::aEditExecute()
{
    TdgDBFormListBase::aEditExecute();
    RequirePermission(effectivePermissions(), dpmUpdate);
    data_.qReports.edit();
    // The editors sit on this page, so it has to be in front before the first of them can take the
    // focus.
    PageControl1->setCurrentWidget(customizePage_);
    rvpMain->focusFirstEditor();
}

void TdgReports::aDeleteExecute()
{
    TdgDBFormListBase::aDeleteExecute();
    db::Query& r = data_.qReports;
    if (r.isEmpty())
        return;
    // Tested before the question, so that the user is not asked to confirm a removal that would be
    // refused.
    if (r.value(QStringLiteral("IsDefaultRpt")).toBool()) {
        dsrcForm->prompt().information(QStringLiteral(
            "Selected report is a default report. Cannot delete the default reports"));
        return;
    }
    if (!dsrcForm->prompt().confirm(QStringLiteral("Delete the report : %1")
                                        .arg(r.value(QStringLiteral("Name")).toString())))
        return;
    r.remove();
    aSave->setEnabled(true);
    ShowRecordCount();
}

// --- layouts ---------------------------------------------------------------------------------

void TdgReports::DesignReport()
{
    // The engine may still hold the layout previewed last, so the selected report's own layout is
    // loaded before the designer opens.
    LoadReportLayout();
    report::Designer designer(frxReport, this);
    // The saved bytes go into the engine first because SaveDesignedLayout takes the layout from
    // the engine. Saving acts on the current row of qReports.
    designer.setSaveHandler([this](const QByteArray& layout) {
        frxReport.loadFromData(layout);
        reports().SaveDesignedLayout(data_.qReports, frxReport);
    });
    designer.exec();
}

void TdgReports::btnDesignClick()
{
    RequirePermission(effectivePermissions(), dpmAdd);
    DesignReport();
}

void TdgReports::StoreLayoutFromFile(const QString& path)
{
    ::StoreLayoutFromFile(data_.qReports, frxReport, path);
    settleSaveCommands();
}

void TdgReports::btnLoadClick()
{
    // Replacing a layout asks for dpmAdd, as designing, saving to a file and restoring do.
    RequirePermission(effectivePermissions(), dpmAdd);
    ui::Prompt& prompt = dsrcForm->prompt();
    // Asks twice: first before a file is picked, then with the name of that file. A refusal or an
    // empty path leaves the stored layout as it is.
    if (!prompt.confirm(QStringLiteral("Warning, you are about to replace the current report "
                                       "layout with another layout from a file. Continue ?")))
        return;
    const QString path = AskOpenLayoutFile(tr("Select layout file to import"), templatePath());
    if (path.isEmpty())
        return;
    if (!prompt.confirm(QStringLiteral("Overwrite the current layout with the report file %1")
                            .arg(QFileInfo(path).fileName())))
        return;
    StoreLayoutFromFile(path);
    prompt.information(QStringLiteral("Layout successfully imported. Click the Design button to "
                                      "customize the new layout"));
}

void TdgReports::btnSaveToFileClick()
{
    RequirePermission(effectivePermissions(), dpmAdd);
    // The report name is turned into a document name before it is proposed as a file name.
    const QString name =
        ReportDocumentName(data_.qReports.value(QStringLiteral("Name")).toString());
    const QString path = AskSaveLayoutFile(name + QStringLiteral(".zrl"));
    if (path.isEmpty())
        return;
    // The file dialog has its own overwrite question switched off, so this is the one that guards
    // an existing file.
    if (QFileInfo::exists(path) &&
        !dsrcForm->prompt().confirm(QStringLiteral("%1 already exists. Do you want to replace it?")
                                        .arg(QFileInfo(path).fileName())))
        return;
    // Brings the selected report's stored layout into the engine; otherwise the file could receive
    // the layout of the report previewed before.
    LoadReportLayout();
    frxReport.saveToFile(path);
}

void TdgReports::btnRestoreDefClick()
{
    RequirePermission(effectivePermissions(), dpmAdd);
    db::Query& r = data_.qReports;
    // An empty FileName marks a report that came without a layout file, so there is nothing to
    // restore it from.
    const QString fileName = r.value(QStringLiteral("FileName")).toString().trimmed();
    if (fileName.isEmpty())
        throw core::Error(QStringLiteral("Unable to restore. This is a custom report"));
    const QString path = ReportLayoutFile(templatePath(), fileName);
    // The file is looked for before the question, so that nobody agrees to a restore that cannot
    // be done.
    if (!QFileInfo(path).isFile())
        throw core::Error(kNotFound.arg(path));
    ui::Prompt& prompt = dsrcForm->prompt();
    if (!prompt.confirm(QStringLiteral("This will replace the current report layout with that "
                                       "when you first installed the program. Do you want to "
                                       "continue ?")))
        return;
    StoreLayoutFromFile(path);
    prompt.information(
        QStringLiteral("Report has been successfully restored to its default or original layout."));
}

// --- closing ---------------------------------------------------------------------------------

void TdgReports::FormClose()
{
    TdgDBFormListBase::FormClose();
    // The order matters: the preview lets go of the engine, the engine drops its data sources, and
    // only then does Free end the module that published them.
    frxPreview1->setEngine(nullptr);
    frxReport.clearDataSources();
    // The group query belongs to the data module, which this window only borrows, so the tax
    // filter set in FormShow must not stay on it.
    data_.qReportGroup.setFiltered(false);
    TdmodReports::Free();
}
