// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgManageDocLayout.h"

#include <algorithm>
#include <tuple>

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>

#include "company/UDBWindowParts.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/shell/FileHelpers.h"
#include "platform/ui/Action.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "records/UDocOperations.h"
#include "records/UDocument.h"
#include "records/UdgOptions.h"
#include "records/UdlgImportDocLayout.h"
#include "records/UdmodDocData.h"
#include "records/UdmodDocuments.h"
#include "ui_UdgManageDocLayout.h"

namespace {

// Column name shared by the type lookup in FormShow, the check in typeName and the layout lists,
// where its value is the data behind each entry.
const QString kID = QStringLiteral("ID");
// Registry group for the bar code settings: FormShow reads "Enabled" and "Prefix" from it and
// btnOKClick writes them back, so both sides must keep using the same name.
const QString kBarCode = QStringLiteral("BarCode");

// Ends the current command by throwing. FormShow calls it before shown_ is set, so an opening that
// was refused is tried again by the next show event.
[[noreturn]] void refuse(const QString& message)
{
    throw db::EngineError(db::err::General, message);
}

} // namespace

// --- window
// ---------------------------------------------------------------------------------------

TdgManageDocLayout::TdgManageDocLayout(TdmodDocData& docs, TDocOperations& operations,
                                       TdmodDocuments& output, TdModMain& main, QWidget* parent)
    : TdlgBase(parent)
    , Layouts(docs, operations, output, main, this)
    , ui(std::make_unique<Ui::TdgManageDocLayout>())
    , qDocSNoCounter(docs.main2().dbMainSession(), this)
    , docs_(docs)
    , operations_(operations)
    , output_(output)
    , main_(main)
{
    setObjectName(QStringLiteral("dgManageDocLayout"));
    setWindowTitle(tr("Customize Document Field Display Labels and Layouts"));
    // The widgets must exist before parts_ is built, because WidgetsOf collects them from ui, and
    // the sources, the layout bar and the bindings below all need parts_.
    ui->setupUi(Panel1);
    parts_ = std::make_unique<TLayoutDialogParts>(docs_, Layouts, this,
                                                  TLayoutDialogParts::WidgetsOf(*ui));
    qDocSNoCounter.setObjectName(QStringLiteral("qDocSNoCounter"));
    // The type is still open here. FormShow sets the parameter and opens the query, so only the
    // counter of the type being customized is read.
    qDocSNoCounter.setSql(
        QStringLiteral("SELECT * FROM \"DocSNoCounter\" WHERE \"DocTypeID\" = :DocTypeID"));
    // A new counter row gets the type at once. Without it the row would not match the WHERE above
    // when the query is next opened.
    qDocSNoCounter.onNewRecord = [this](db::Dataset& d) {
        d.setValue(QStringLiteral("DocTypeID"), docTypeID());
    };
    // Keeps the last serial number that was really posted. reject hands it to parts_->Cancel,
    // which has to deal with a counter that was stored while the window was open.
    qDocSNoCounter.afterPost = [this](db::Dataset& d) {
        storedSerialNo_ = d.value(QStringLiteral("SerialNo")).toInt();
    };

    TdmodMain2& main2 = docs_.main2();
    const auto source = [this](db::Dataset& d) { return parts_->NewSource(d); };
    dsrcCompany = source(main2.qCompany);
    dsrcHdrFtrSpec = source(docs_.qDocHdrFtrSpec);
    dsrcBodySpec = source(docs_.qDocBodySpec);
    dsrcDocTypes = source(docs_.qDocTypes);
    dsrcDocSNoCounter = source(qDocSNoCounter);
    dsrcDocTemplates = source(docs_.qDocTemplates);

    // The bottom bar: the layout that the second Preview shows.
    std::tie(cbxLayout, btnPreview2) = parts_->AddLayoutBar(pnlBase);
    // The captions are translated but the placeholders are not: they are fixed marks that go into
    // the text as they stand, through InsertField.
    mnuInsertField =
        parts_->AddInsertFieldMenu({{tr("Document &Name"), QStringLiteral("%DocName%")},
                                    {tr("Document N&umber"), QStringLiteral("%DocNumber%")},
                                    {tr("&Customer Name"), QStringLiteral("%CustomerName%")},
                                    {tr("C&ontact Name"), QStringLiteral("%ContactName%")}},
                                   [this](const QString& p) { InsertField(p); });

    // The order matters: F7 is entry 0, which FormShow falls back to when the stored key is not in
    // this list.
    for (const char* key : {"F7", "F8", "F9", "F10"})
        ui->cbxPrefixKey->addItem(QLatin1String(key));

    parts_->SetIcons();
    ui->btnPaypal->setIcon(ui::themeIcon(QStringLiteral("insert-link")));

    // Layouts works on the same datasets as the bound controls. This hook gives it a way to post
    // what the user has typed but not yet left.
    Layouts.PostPendingEdits = [this] { PostPendingEdits(); };
    // A default editor for the e-mail text. It is set in the constructor, so the prepare routine
    // of Execute can still replace it before the window is shown.
    EditHtmlText = [this](const QString& caption, const QString& html) {
        return EditHtmlInPlace(this, caption, html);
    };
    // The leading :: is needed. Inside the class the plain name means this member, and the call
    // would go back to itself instead of to the global function.
    EmailMethodIsMAPI = [this] { return ::EmailMethodIsMAPI(main_); };

    // Both steps use the sources, parts_ and btnPreview2 made above, so they have to stay at the
    // end of the constructor.
    bindControls();
    connectControls();
    resize(820, 600);
}

// qDocSNoCounter is a member and is gone once this destructor has run, while Qt deletes the child
// widgets only later, in the base class. So the source is detached from the query first.
TdgManageDocLayout::~TdgManageDocLayout()
{
    // The counter query goes before the controls that show it.
    dsrcDocSNoCounter->setDataset(nullptr);
    // A dialog destroyed without OK or Cancel (the database closing) leaves the layouts list
    // as other windows expect it.
    parts_->RestoreTemplateFilter();
}

// Shows the window modally and returns the result of exec. The prepare routine runs between
// construction and showing, so a hook it sets, such as EditPaypalLinkOptions, is in place when
// FormShow decides which buttons to enable.
int TdgManageDocLayout::Execute(TdmodDocData& docs, TDocOperations& operations,
                                TdmodDocuments& output, TdModMain& main, QWidget* parent,
                                const std::function<void(TdgManageDocLayout&)>& prepare)
{
    TdgManageDocLayout dialog(docs, operations, output, main, parent);
    if (prepare)
        prepare(dialog);
    return dialog.exec();
}

// Ties each control to one column. Only the sources are needed here: the datasets may still be
// closed, and FormShow opens them. Columns reached through dsrcDocTypes belong to the row that
// FormShow locates, so moving that dataset to another row would change what these controls edit.
void TdgManageDocLayout::bindControls()
{
    const auto bind = [](auto* control, ui::DataSource* source, const char* field) {
        TLayoutDialogParts::Bind(control, source, field);
    };
    parts_->BindCompany(dsrcCompany);
    ui->dbmLetterhead->setVisibleLines(6);

    bind(ui->dbeHDate, dsrcHdrFtrSpec, "HDate");
    bind(ui->dbeHYourRef, dsrcHdrFtrSpec, "HYourRef");
    bind(ui->dbeHOurRef, dsrcHdrFtrSpec, "HOurRef");
    bind(ui->dbeHTerms, dsrcHdrFtrSpec, "HTerms");
    bind(ui->dbeHSalesperson, dsrcHdrFtrSpec, "HSalesperson");
    bind(ui->dbeHJobCode, dsrcHdrFtrSpec, "HJobCode");
    bind(ui->dbcHMemo1E, dsrcHdrFtrSpec, "HMemo1E");
    bind(ui->dbeHMemo1, dsrcHdrFtrSpec, "HMemo1");
    bind(ui->dbcHMemo2E, dsrcHdrFtrSpec, "HMemo2E");
    bind(ui->dbeHMemo2, dsrcHdrFtrSpec, "HMemo2");
    bind(ui->dbcShowShipTo, dsrcHdrFtrSpec, "HShowShipToAddr");
    bind(ui->cbxDocName, dsrcDocTypes, "Name");
    // FillDocumentNames only suggests names; free text lets the user type one that is not in the
    // list.
    ui->cbxDocName->setFreeText(true);
    bind(ui->dbePrefix, dsrcDocTypes, "Prefix");
    bind(ui->dbeSubfix, dsrcDocTypes, "Subfix");
    bind(ui->dbeSerialNo, dsrcDocSNoCounter, "SerialNo");

    bind(ui->dbeFTotBefTax, dsrcHdrFtrSpec, "FTotBefTax");
    bind(ui->dbeFTotTax, dsrcHdrFtrSpec, "FTotTax");
    bind(ui->dbeFTotTax2, dsrcHdrFtrSpec, "FTotTax2");
    bind(ui->dbeFTotAftTax, dsrcHdrFtrSpec, "FTotAftTax");
    bind(ui->dbeFAmountPaid, dsrcHdrFtrSpec, "FAmountPaid");
    bind(ui->dbeFBalanceDue, dsrcHdrFtrSpec, "FBalanceDue");
    bind(ui->dbeFComments, dsrcHdrFtrSpec, "FComments");
    bind(ui->dbcFMemo1E, dsrcHdrFtrSpec, "FMemo1E");
    bind(ui->dbeFMemo1, dsrcHdrFtrSpec, "FMemo1");
    bind(ui->dbcFMemo2E, dsrcHdrFtrSpec, "FMemo2E");
    bind(ui->dbeFMemo2, dsrcHdrFtrSpec, "FMemo2");
    bind(ui->dbcAlignTotToBtm, dsrcHdrFtrSpec, "AlignTotToBtm");
    bind(ui->dbcShowPymtAdv, dsrcHdrFtrSpec, "ShowPymtAdv");
    bind(ui->dbmTerms, dsrcDocTypes, "TermsNConditions");
    ui->dbmTerms->setVisibleLines(5);
    bind(ui->dbmPlain, dsrcDocTypes, "EmailBodyPlain");

    ui->grdBodySpec->setDataSource(dsrcBodySpec);
    // No new rows from the keyboard in either grid. Layouts are added through btnAddNewClick,
    // which also brings the combo boxes up to date.
    ui->grdBodySpec->setKeyboardInsert(false);
    ui->grdLayouts->setDataSource(dsrcDocTemplates);
    ui->grdLayouts->setKeyboardInsert(false);
}

void TdgManageDocLayout::setupGrids()
{
    // Once the rows are read, so that the columns take the width of what they show.
    ui->grdBodySpec->setColumnFields(
        {QStringLiteral("ColumnName"), QStringLiteral("Enable"), QStringLiteral("DisplayName")});
    ui->grdBodySpec->setColumnTitle(QStringLiteral("ColumnName"), tr("Column Name"));
    ui->grdBodySpec->setColumnTitle(QStringLiteral("DisplayName"), tr("Display Label"));
    // The column name tells the user which column a row is about, so it is locked; Enable and the
    // display label stay open for changes.
    ui->grdBodySpec->setColumnReadOnly(QStringLiteral("ColumnName"), true, true);
    ui->grdLayouts->setColumnFields({QStringLiteral("TemplateName")});
    ui->grdLayouts->setColumnTitle(QStringLiteral("TemplateName"), tr("Available Layouts"));
}

void TdgManageDocLayout::connectControls()
{
    // Sends each button through run, so that the handlers themselves need no wrapper. A new button
    // should be connected the same way. The member pointer is captured by value because the lambda
    // outlives this call.
    const auto click = [this](QPushButton* b, void (TdgManageDocLayout::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { run([this, handler] { (this->*handler)(); }); });
    };
    click(ui->btnPreview, &TdgManageDocLayout::btnPreviewClick);
    click(btnPreview2, &TdgManageDocLayout::btnPreview2Click);
    click(ui->btnDesign, &TdgManageDocLayout::btnDesignClick);
    click(ui->btnImport, &TdgManageDocLayout::btnImportClick);
    click(ui->btnSaveToFile, &TdgManageDocLayout::btnSaveToFileClick);
    click(ui->btnAddNew, &TdgManageDocLayout::btnAddNewClick);
    click(ui->btnRestoreDefault, &TdgManageDocLayout::btnRestoreDefaultClick);
    click(ui->btnDelete, &TdgManageDocLayout::btnDeleteClick);
    click(ui->btnLoadLogo, &TdgManageDocLayout::btnLoadLogoClick);
    click(ui->btnFormatLinks, &TdgManageDocLayout::btnFormatLinksClick);
    click(ui->btnPaypal, &TdgManageDocLayout::btnPaypalClick);
    parts_->ConnectLogoButtons(dsrcCompany, false);

    // textChanged comes for typing as well as for text set by the program, so the sample follows
    // the three boxes before anything is posted.
    connect(ui->dbePrefix, &QLineEdit::textChanged, this, [this] { UpdateNumberSample(); });
    connect(ui->dbeSubfix, &QLineEdit::textChanged, this, [this] { UpdateNumberSample(); });
    connect(ui->dbeSerialNo, &QLineEdit::textChanged, this, [this] { UpdateNumberSample(); });
    connect(ui->chkBarcode, &QCheckBox::toggled, this, [this] { showBarcodeState(); });
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (ui->PageControl1->currentWidget() == ui->tshtBody)
            run([this] { tshtBodyShow(); });
    });

    // clicked and not toggled: showLayoutType sets these buttons from the row, and toggled would
    // answer that with another write to the row.
    connect(ui->rbStandard, &QRadioButton::clicked, this,
            [this] { run([this] { setLayoutType(0); }); });
    connect(ui->rbCustom, &QRadioButton::clicked, this,
            [this] { run([this] { setLayoutType(1); }); });
    // A null field stands for a change of the whole row, so both parts are refreshed. A change to
    // a single field refreshes only its own part; a change to Prefix, for example, does neither.
    connect(dsrcDocTypes, &ui::DataSource::dataChanged, this, [this](const db::Field* f) {
        if (!f || f->name().compare(QLatin1String("EmailBodyHTML"), Qt::CaseInsensitive) == 0)
            parts_->ShowEmailHtml();
        if (!f || f->name().compare(QLatin1String("LayoutType"), Qt::CaseInsensitive) == 0)
            showLayoutType();
    });
    parts_->SetEmailText(dsrcDocTypes, QStringLiteral("EmailBodyHTML"));

    // The layout lists follow the rows: names typed in the grid, layouts added or deleted.
    parts_->ConnectTemplates(
        dsrcDocTemplates, [this] { return shown_; }, [this] { listLayouts(); },
        [this] { showLayoutInfo(); });
    // The remarks belong to the current row of the body grid. With no rows the label is cleared,
    // so it does not keep the text of an earlier row.
    connect(dsrcBodySpec, &ui::DataSource::scrolled, this, [this] {
        db::Dataset& d = docs_.qDocBodySpec;
        ui->lblRemarks->setText(d.isActive() && !d.isEmpty()
                                    ? d.value(QStringLiteral("Remarks")).toString()
                                    : QString());
    });
    // activated comes only when the user picks an entry. listLayouts refills this box from the
    // program, and that must not change the stored default.
    connect(ui->cbxDefaultLayout, &QComboBox::activated, this, [this] {
        run([this] {
            if (!dsrcDocTypes->edit())
                return;
            // The data of an entry is the layout's ID, put there by listLayouts. The ID is stored
            // and not the name, since names can be edited in the grid.
            docs_.qDocTypes.setValue(QStringLiteral("DefaultTemplateID"),
                                     ui->cbxDefaultLayout->currentData());
        });
    });
}

void TdgManageDocLayout::run(const std::function<void()>& command)
{
    parts_->Run(command);
}

// Comes from the current document and not from the row of qDocTypes, so it holds before that
// dataset is open or positioned.
int TdgManageDocLayout::docTypeID() const
{
    return docs_.CurrentDocument.DocTypeID;
}

// Prefers the name in the type's row, which may have been edited in this window. The row counts
// only if it really is the row of the current type; otherwise the name kept with the current
// document is used.
QString TdgManageDocLayout::typeName() const
{
    db::Query& t = docs_.qDocTypes;
    if (t.isActive() && !t.isEmpty() && t.value(kID).toInt() == docTypeID())
        return t.value(QStringLiteral("Name")).toString().trimmed();
    return docs_.CurrentDocument.DocTypeName;
}

void TdgManageDocLayout::showEvent(QShowEvent* event)
{
    TdlgBase::showEvent(event);
    // Show events can come more than once. FormShow reads the data and takes the snapshot, so it
    // must succeed only once per window.
    if (!shown_)
        run([this] { FormShow(); });
}

// Prepares everything that needs data. The order is fixed: open the datasets, locate the type,
// filter the layouts, take the snapshot, and only then fill the controls. A later snapshot could
// take in changes that Cancel has to undo.
void TdgManageDocLayout::FormShow()
{
    if (shown_)
        return;
    TdmodMain2& main2 = docs_.main2();
    const int type = docTypeID();

    // Cleared before the user can edit, so that a flag found set later tells of a change made
    // since the window opened. btnOKClick clears them again after saving.
    docs_.qDocTemplatesChanged = false;
    docs_.qDocTypesChanged = false;
    docs_.qDocHdrFtrSpecChanged = false;
    docs_.qDocBodySpecChanged = false;

    // The casts give the list one element type. Datasets that are already open are left as they
    // are and keep their rows.
    for (db::Dataset* d : {static_cast<db::Dataset*>(&docs_.qDocTypes),
                           static_cast<db::Dataset*>(&docs_.qDocBodySpec),
                           static_cast<db::Dataset*>(&docs_.qDocHdrFtrSpec),
                           static_cast<db::Dataset*>(&docs_.qDocTemplates),
                           static_cast<db::Dataset*>(&main2.qCompany)})
        if (!d->isActive())
            main2.OpenDataSet(*d);
    // Besides checking that the type exists, this moves qDocTypes to its row, which the bound
    // controls, typeName and showLayoutType then read.
    if (!docs_.qDocTypes.locate({kID}, {type}))
        refuse(QStringLiteral("Document type %1 does not exist").arg(type));
    // Closed first, so that the query is run again with the new parameter and does not keep the
    // rows of another type.
    qDocSNoCounter.close();
    qDocSNoCounter.setParam(QStringLiteral("DocTypeID"), type);
    main2.OpenDataSet(qDocSNoCounter);

    // Only the layouts of this type are managed here.
    parts_->FilterTemplates(type);
    docs_.qDocTemplates.first();
    shown_ = true; // from here on closing puts the earlier filter back

    // Everything is as it was when the window opened, whatever Cancel has to undo later.
    parts_->TakeSnapshot(type);
    setupGrids();

    const QString name = typeName();
    ui->grpLayoutType->setTitle(tr("Layout Type For : %1").arg(name));
    ui->grpLayouts->setTitle(tr("Customize Layouts For : %1").arg(name));
    ui->grpNumbering->setTitle(tr("Serial No# For : %1").arg(name));
    ui->grpTerms->setTitle(tr("Terms && Conditions For Document Type : %1").arg(name));
    ui->lblEmailFor->setText(tr("Default Email Body Text For : %1").arg(name));

    // The tax type of the company decides which total rows are shown at all.
    ArrangeFooterCaptions(main2.CurrentCompany.TaxTypeID);
    FillDocumentNames();
    showLayoutType();
    listLayouts();
    showLayoutInfo();
    parts_->ShowEmailHtml();
    // The hook is tested first because calling an empty std::function throws. Without a hook the
    // route is shown as not MAPI.
    parts_->ShowEmailRoute(EmailMethodIsMAPI && EmailMethodIsMAPI());
    // These two buttons work only through hooks. The constructor sets EditHtmlText but not
    // EditPaypalLinkOptions, so the second needs a caller that supplies it.
    ui->btnPaypal->setEnabled(bool(EditPaypalLinkOptions));
    ui->btnFormatLinks->setEnabled(bool(EditHtmlText));

    settings::RegistrySettings& reg = main_.RegSettings();
    ui->chkBarcode->setChecked(reg.readBool(kBarCode, QStringLiteral("Enabled"), false));
    // findText gives -1 for a key that is not offered. A stored "F12", for example, selects entry
    // 0, which is F7.
    const int key = ui->cbxPrefixKey->findText(
        reg.readString(kBarCode, QStringLiteral("Prefix"), QStringLiteral("F7")));
    ui->cbxPrefixKey->setCurrentIndex(key < 0 ? 0 : key);
    // Called directly because toggled is not sent when setChecked leaves the box as it was.
    showBarcodeState();
    UpdateNumberSample();
    // currentChanged does not come for a page that is already in front when the window opens.
    if (ui->PageControl1->currentWidget() == ui->tshtBody)
        tshtBodyShow();
}

// Shows the total rows that suit the tax type and packs them without gaps. Below 1 there are no
// tax rows and the total is captioned as the document total; 1 adds the total before tax and one
// tax; 2 and above add the second tax as well.
void TdgManageDocLayout::ArrangeFooterCaptions(int taxType)
{
    auto* grid = ui->layFooterCaptions;
    const bool tax2 = taxType >= 2;
    const bool tax1 = taxType >= 1;
    ui->lblFTotTax->setText(tax2 ? tr("Total Tax&1") : tr("Total &Tax"));
    ui->lblFTotAftTax->setText(tax1 ? tr("Total &Aft Tax") : tr("&Doc. Total"));
    // Rows that are hidden leave no gap: the rows below move up.
    struct Row {
        QWidget* label;
        QWidget* edit;
        bool shown;
    };
    const Row rows[] = {{ui->lblFTotBefTax, ui->dbeFTotBefTax, tax1},
                        {ui->lblFTotTax, ui->dbeFTotTax, tax1},
                        {ui->lblFTotTax2, ui->dbeFTotTax2, tax2},
                        {ui->lblFTotAftTax, ui->dbeFTotAftTax, true},
                        {ui->lblFAmountPaid, ui->dbeFAmountPaid, true},
                        {ui->lblFBalanceDue, ui->dbeFBalanceDue, true},
                        {ui->lblFComments, ui->dbeFComments, true}};
    // All rows leave the grid before any is put back. Otherwise a row that moves up could share a
    // cell with one that has not been moved yet.
    for (const Row& r : rows) {
        grid->removeWidget(r.label);
        grid->removeWidget(r.edit);
    }
    // Counts the rows in use and ends as the first free one. Tax type 0 shows four rows, 0 to 3,
    // and leaves 4; tax type 2 shows all seven and leaves 7. That free row takes the stretch
    // below, which is why the last loop runs one past the number of rows.
    int at = 0;
    for (const Row& r : rows) {
        r.label->setVisible(r.shown);
        r.edit->setVisible(r.shown);
        if (!r.shown)
            continue;
        grid->addWidget(r.label, at, 0);
        grid->addWidget(r.edit, at, 1);
        ++at;
    }
    // The rows keep together at the top of the group.
    for (int row = 0; row <= static_cast<int>(std::size(rows)); ++row)
        grid->setRowStretch(row, row == at ? 1 : 0);
}

// Offers the usual names for the type, with the present name among them. An invoice type called
// "Invoice" gets three entries; one called "Sales Invoice" gets four, with its own name first.
// Types outside the switch end up with just their own name.
void TdgManageDocLayout::FillDocumentNames()
{
    QStringList names;
    switch (docTypeID()) {
    case doctype::Invoice:
        names = {QStringLiteral("Invoice"), QStringLiteral("Tax Invoice"), QStringLiteral("Bill")};
        break;
    case doctype::CreditNote:
        names = {QStringLiteral("Credit Note"), QStringLiteral("Credit Memo")};
        break;
    case doctype::DebitNote:
        names = {QStringLiteral("Debit Note"), QStringLiteral("Debit Memo")};
        break;
    case doctype::Quotation:
        names = {QStringLiteral("Quote"), QStringLiteral("Quotation"), QStringLiteral("Estimate"),
                 QStringLiteral("Bid"),   QStringLiteral("Proposal"),  QStringLiteral("Tender")};
        break;
    default:
        break;
    }
    const QString current = typeName();
    if (!names.contains(current))
        names.prepend(current);
    ui->cbxDocName->setTextItems(names);
    // A type without other names keeps the one it has.
    ui->cbxDocName->setEnabled(names.size() > 1);
}

// Shows the number as typed and the one that follows. With prefix "INV-", serial 1041 and suffix
// "/A" the sample is INV-1041/A and the next number INV-1042/A. An empty serial counts as a series
// starting at 1000; a serial that is not a whole number leaves the second label empty.
void TdgManageDocLayout::UpdateNumberSample()
{
    const QString prefix = ui->dbePrefix->text();
    const QString serial = ui->dbeSerialNo->text();
    const QString suffix = ui->dbeSubfix->text();
    ui->lblSample->setText(prefix + serial + suffix);
    bool ok = false;
    const int last = serial.trimmed().toInt(&ok);
    const int next = serial.trimmed().isEmpty() ? 1000 : last + 1;
    ui->lblNextNumber->setText(
        ok || serial.trimmed().isEmpty()
            ? tr("The next document is numbered %1").arg(prefix + QString::number(next) + suffix)
            : QString());
}

// The one list of what this window changes: it is used for posting, for saving on OK and for
// undoing on Cancel. A dataset edited here but not listed would be missed by all three. The
// const_cast is needed only for the counter, which is a member; the others are reached through a
// reference and stay writable.
std::vector<db::Dataset*> TdgManageDocLayout::editedDatasets() const
{
    return {&docs_.qDocTypes,    &docs_.qDocTemplates,  &docs_.main2().qCompany,
            &docs_.qDocBodySpec, &docs_.qDocHdrFtrSpec, const_cast<db::Query*>(&qDocSNoCounter)};
}

// Takes the sources as well as the datasets, so that text still in a control can reach its row
// before the row is posted. btnOKClick needs this before SaveCached.
void TdgManageDocLayout::PostPendingEdits()
{
    TLayoutDialogParts::PostEdits({dsrcDocTypes, dsrcDocTemplates, dsrcCompany, dsrcBodySpec,
                                   dsrcHdrFtrSpec, dsrcDocSNoCounter},
                                  editedDatasets(), &qDocSNoCounter);
}

// Suggests a file name from the type and the layout selected in the grid: type "Invoice" with
// layout "Blue" starts as Invoice-Blue and is then made fit for a file name.
QString TdgManageDocLayout::LayoutFileName() const
{
    return shell::MakeSafeFileName(typeName() + QLatin1Char('-') +
                                   TLayoutDialogParts::SelectedLayoutName(docs_.qDocTemplates));
}

// Reads the decimals when the page is first shown. A negative UnitPriceDecimals means they have
// not been read; afterwards it keeps the stored value, which btnOKClick compares with the box. If
// the page was never opened, OK leaves the setting alone.
void TdgManageDocLayout::tshtBodyShow()
{
    if (UnitPriceDecimals >= 0)
        return;
    const QString text =
        docs_.main2().ReadSetting(QStringLiteral("UPDecPlaces"), QStringLiteral("2"));
    // The setting is text and may hold a fraction: "2.6" becomes 3, and text that is no number
    // becomes 2.
    bool ok = false;
    const double decimals = text.trimmed().toDouble(&ok);
    UnitPriceDecimals = ok ? qRound(decimals) : 2;
    ui->speDecimals->setValue(UnitPriceDecimals);
}

// --- layout kind and the stored layouts -------------------------------------------------------

void TdgManageDocLayout::setLayoutType(int type)
{
    // The click has already moved the radio button. If the row cannot be edited, the buttons are
    // set back to what the row says.
    if (!dsrcDocTypes->edit()) {
        showLayoutType();
        return;
    }
    docs_.qDocTypes.setValue(QStringLiteral("LayoutType"), type);
    showLayoutType();
}

void TdgManageDocLayout::showLayoutType()
{
    // Only LayoutType 1 is custom. Any other value, a closed dataset or a missing row shows the
    // standard layout.
    db::Query& t = docs_.qDocTypes;
    const bool custom =
        t.isActive() && !t.isEmpty() && t.value(QStringLiteral("LayoutType")).toInt() == 1;
    ui->rbCustom->setChecked(custom);
    ui->rbStandard->setChecked(!custom);
    ui->grpLayouts->setVisible(custom);
    ui->pnlStandardInfo->setVisible(!custom);
    // Before shown_ is set the layouts are not yet filtered by type, so filling the lists would be
    // too early.
    if (shown_)
        listLayouts();
}

void TdgManageDocLayout::listLayouts()
{
    // A call that arrives while the lists are being rebuilt is dropped. The guard resets the flag
    // even if reading a row throws, so later calls are not blocked.
    if (listingLayouts_)
        return;
    listingLayouts_ = true;
    const auto done = qScopeGuard([this] { listingLayouts_ = false; });
    db::Query& t = docs_.qDocTemplates;
    db::Query& types = docs_.qDocTypes;
    const bool custom = types.isActive() && !types.isEmpty() &&
                        types.value(QStringLiteral("LayoutType")).toInt() == 1;
    // Read before the boxes are cleared, so that the user's choice in the bottom bar survives the
    // rebuild.
    const QVariant chosen = cbxLayout->currentData();
    const QVariant defaultID = types.isActive() && !types.isEmpty()
                                   ? types.value(QStringLiteral("DefaultTemplateID"))
                                   : QVariant();
    ui->cbxDefaultLayout->clear();
    cbxLayout->clear();
    if (t.isActive()) {
        const db::Field& id = t.fieldByName(kID);
        const db::Field& name = t.fieldByName(QStringLiteral("TemplateName"));
        // Rows are read by number and not by stepping through the dataset, which leaves the layout
        // selected in the grid alone.
        for (int row = 0; row < t.recordCount(); ++row) {
            const QString text = t.valueAt(row, name).toString().trimmed();
            ui->cbxDefaultLayout->addItem(text, t.valueAt(row, id));
            if (custom)
                cbxLayout->addItem(text, t.valueAt(row, id));
        }
    }
    // A default that is missing from the list gives -1, and the box then shows no selection.
    ui->cbxDefaultLayout->setCurrentIndex(ui->cbxDefaultLayout->findData(defaultID));
    if (!custom) {
        // This entry carries no layout ID, so btnPreview2Click passes an empty one for the
        // standard layout.
        cbxLayout->addItem(tr("Standard (Basic)"));
    } else {
        // The earlier choice wins, then the type's default, then the first layout. If the chosen
        // layout was just deleted, for example, the default takes its place.
        int at = cbxLayout->findData(chosen);
        if (at < 0)
            at = cbxLayout->findData(defaultID);
        cbxLayout->setCurrentIndex(at < 0 ? 0 : at);
    }
    cbxLayout->setEnabled(custom);
}

void TdgManageDocLayout::showLayoutInfo()
{
    parts_->ShowLayoutInfo(docs_.qDocTemplates);
}

// Previews the layout selected through the grid, while btnPreview2Click takes the one in the
// bottom bar; the two can differ.
void TdgManageDocLayout::btnPreviewClick()
{
    Layouts.Preview(Layouts.SelectedTemplateID());
}

void TdgManageDocLayout::btnPreview2Click()
{
    Layouts.Preview(cbxLayout->currentData().toString());
}

void TdgManageDocLayout::btnDesignClick()
{
    Layouts.Design(LayoutFileName());
    showLayoutInfo();
}

void TdgManageDocLayout::btnSaveToFileClick()
{
    Layouts.SaveToFile(LayoutFileName());
}

void TdgManageDocLayout::btnImportClick()
{
    Layouts.Import(docTypeID());
    showLayoutInfo();
}

void TdgManageDocLayout::btnAddNewClick()
{
    // When nothing was added there is nothing to refresh, and the present choices stay.
    if (!Layouts.AddNew(docTypeID()))
        return;
    listLayouts();
    showLayoutInfo();
}

void TdgManageDocLayout::btnRestoreDefaultClick()
{
    // Custom types have no file of their own: they start from the invoice's.
    const int type = docTypeID() >= doctype::FirstCustom ? int(doctype::Invoice) : docTypeID();
    if (Layouts.RestoreDefault(type))
        showLayoutInfo();
}

void TdgManageDocLayout::btnDeleteClick()
{
    if (!Layouts.Delete())
        return;
    // Both boxes still hold the deleted layout's entry until they are rebuilt.
    listLayouts();
    showLayoutInfo();
}

// --- letterhead, e-mail text, bar code -----------------------------------------------------

void TdgManageDocLayout::btnLoadLogoClick()
{
    parts_->LoadLogo(dsrcCompany);
}

void TdgManageDocLayout::btnFormatLinksClick()
{
    parts_->FormatLinks(tr("Edit Email Cover Page Template"), EditHtmlText);
}

void TdgManageDocLayout::InsertField(const QString& placeholder)
{
    parts_->InsertField(placeholder);
}

void TdgManageDocLayout::btnPaypalClick()
{
    TPaypalLinkOptions options;
    operations_.GetPaypalLinkOptions(options);
    // The amount does not come from the stored options: editing starts with a fresh value.
    options.Amount = db::Currency();
    // Without the hook, or when the editor reports false, the text stays unchanged.
    if (!EditPaypalLinkOptions || !EditPaypalLinkOptions(options))
        return;
    // Puts in a placeholder and not a finished link, as this text is a template for many
    // documents.
    ui->edtHtml->insertPlainText(QStringLiteral("%PaypalLink%"));
}

void TdgManageDocLayout::showBarcodeState()
{
    const bool on = ui->chkBarcode->isChecked();
    ui->lblPrefixKey->setEnabled(on);
    ui->cbxPrefixKey->setEnabled(on);
}

// --- OK, Cancel, close
// ------------------------------------------------------------------------------

void TdgManageDocLayout::btnOKClick()
{
    // Edits are posted before the cached changes are saved, and the settings follow only after
    // that. If saving throws, neither the registry nor the decimals are written and Close is not
    // reached.
    run([this] {
        PostPendingEdits();
        TdmodMain2& main2 = docs_.main2();
        TLayoutDialogParts::SaveCached(main2, editedDatasets());
        settings::RegistrySettings& reg = main_.RegSettings();
        // The running program and the registry are changed together, so the new state holds now
        // and at the next start.
        main2.BarCodeEnabled = ui->chkBarcode->isChecked();
        reg.writeBool(kBarCode, QStringLiteral("Enabled"), main2.BarCodeEnabled);
        reg.writeString(kBarCode, QStringLiteral("Prefix"), ui->cbxPrefixKey->currentText());
        // Written only if the page was opened and the number changed: 2 read and 2 in the box does
        // nothing, while 3 is stored as "3" and the price format is applied again.
        if (UnitPriceDecimals >= 0 && ui->speDecimals->value() != UnitPriceDecimals) {
            main2.WriteSetting(QStringLiteral("UPDecPlaces"),
                               QString::number(ui->speDecimals->value()));
            docs_.ApplyUnitPriceFormat();
        }
        docs_.qDocTemplatesChanged = false;
        docs_.qDocTypesChanged = false;
        docs_.qDocHdrFtrSpecChanged = false;
        docs_.qDocBodySpecChanged = false;
        parts_->Close(true);
    });
}

void TdgManageDocLayout::btnCancelClick()
{
    TdlgBase::btnCancelClick();
}

// The undoing is done here and not in the button handler because QDialog also calls reject for
// Escape and for the window's close button.
void TdgManageDocLayout::reject()
{
    // What was stored meanwhile goes back too; the decimals were never written.
    parts_->Cancel(editedDatasets(), editedDatasets(), storedSerialNo_, [this] {
        // Handed over as a routine, so that parts_->Cancel can clear the flags at its own point in
        // the undoing.
        docs_.qDocTemplatesChanged = false;
        docs_.qDocTypesChanged = false;
        docs_.qDocHdrFtrSpecChanged = false;
        docs_.qDocBodySpecChanged = false;
    });
}
