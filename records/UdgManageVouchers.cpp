// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgManageVouchers.h"

#include <tuple>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>

#include "company/UDBUtilities.h"
#include "company/UDBWindowParts.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/shell/FileHelpers.h"
#include "platform/ui/Action.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "records/UDocOperations.h"
#include "records/ULayoutDialogParts.h"
#include "records/UdgManageDocLayout.h"
#include "records/UdgOptions.h"
#include "records/UdmodDocData.h"
#include "records/UdmodDocuments.h"
#include "ui_UdgManageVouchers.h"

namespace {

// Runs one dialog for three kinds of output, with the mode's layout ID selecting both the layout
// rows and the canned message. Execute sets that ID as the current document type; FormShow then
// filters the layouts, takes the snapshot for Cancel and fills the pages. The message query waits
// until the e-mail page, a placeholder or the link editor needs it. Edits pass through data
// sources into three datasets: btnOKClick posts and saves them and writes the job numbering, while
// reject hands them to parts_ for cancelling.
const QString kID = QStringLiteral("ID");
const QString kJobNoCount = QStringLiteral("JobNoCount");

// The names go into titles as they stand and into file names without their last letter, so each
// has to end in a plural s.
const char* outputName(TdgManageVouchers::Mode mode)
{
    switch (mode) {
    case TdgManageVouchers::ReceiptVouchers:
        return "Receipt Vouchers";
    case TdgManageVouchers::PaymentVouchers:
        return "Payment Vouchers";
    case TdgManageVouchers::JobSheets:
        break;
    }
    return "Job Sheets";
}

} // namespace

// The number filters the layouts, is the EmailTypeID of the message and names the type for import
// and restore. Changing one cuts the dialog off from rows stored under the old number.
int TdgManageVouchers::LayoutID(Mode mode)
{
    switch (mode) {
    case ReceiptVouchers:
        return 40;
    case PaymentVouchers:
        return 42;
    case JobSheets:
        break;
    }
    return 11;
}

// Builds and wires the widgets but opens no dataset. That is left to FormShow, which runs after
// Execute has set TemplateID and called prepare.
TdgManageVouchers::TdgManageVouchers(TdmodDocData& docs, TDocOperations& operations,
                                     TdmodDocuments& output, TdModMain& main, Mode mode,
                                     QWidget* parent)
    : TdlgBase(parent)
    , Layouts(docs, operations, output, main, this)
    , ui(std::make_unique<Ui::TdgManageVouchers>())
    , qMailBoxCannedMes(docs.main2().dbMainSession(), this)
    , docs_(docs)
    , main_(main)
    , mode_(mode)
{
    setObjectName(QStringLiteral("dgManageVouchers"));
    setWindowTitle(mode == JobSheets ? tr("Customize Job Sheets")
                                     : tr("Customize Receipt & Payment Vouchers"));
    ui->setupUi(Panel1);
    // Needs the widgets that setupUi has just created, and must exist before the first source()
    // call below.
    parts_ = std::make_unique<TLayoutDialogParts>(docs_, Layouts, this,
                                                  TLayoutDialogParts::WidgetsOf(*ui));
    Layouts.UseRow = true;
    Layouts.PostPendingEdits = [this] { PostPendingEdits(); };
    qMailBoxCannedMes.setObjectName(QStringLiteral("qMailBoxCannedMes"));
    // Only the SQL is set here; tshtEmailShow supplies EmailTypeID and opens the query.
    qMailBoxCannedMes.setSql(
        QStringLiteral("SELECT * FROM \"MailBoxCannedMes\" WHERE \"EmailTypeID\" = :EmailTypeID"));

    TdmodMain2& main2 = docs_.main2();
    const auto source = [this](db::Dataset& d) { return parts_->NewSource(d); };
    dsrcCompany = source(main2.qCompany);
    dsrcDocTemplates = source(docs_.qDocTemplates);
    dsrcCannedMes = source(qMailBoxCannedMes);
    parts_->BindCompany(dsrcCompany);
    TLayoutDialogParts::Bind(ui->dbeSubject, dsrcCannedMes, "Subject");
    TLayoutDialogParts::Bind(ui->dbmPlain, dsrcCannedMes, "PlainText");
    ui->grdLayouts->setDataSource(dsrcDocTemplates);
    ui->grdLayouts->setKeyboardInsert(false);

    // These two widgets are not part of ui, so connectControls can run only after this line has
    // made them.
    std::tie(cbxLayout, btnPreview2) = parts_->AddLayoutBar(pnlBase);
    std::vector<std::pair<QString, QString>> fields = {
        {tr("Own &Company Name"), QStringLiteral("%OwnCompanyName%")},
        {tr("Customer/ &Vendor  Name"), QStringLiteral("%RecipientName%")}};
    // The third placeholder depends on the mode: %JobNo% for job sheets, %RefNo% for both kinds of
    // voucher.
    if (mode == JobSheets)
        fields.push_back({tr("&Job No"), QStringLiteral("%JobNo%")});
    else
        fields.push_back({tr("Receipt/ Payment &Ref No#"), QStringLiteral("%RefNo%")});
    mnuInsertField =
        parts_->AddInsertFieldMenu(fields, [this](const QString& p) { InsertField(p); });
    parts_->SetIcons();

    // This function and the next are defaults. Execute calls prepare before the dialog is shown,
    // so a caller can still replace them there.
    EditHtmlText = [this](const QString& caption, const QString& html) {
        return EditHtmlInPlace(this, caption, html);
    };
    // The leading :: is needed, because inside the class the plain name means the member that is
    // being assigned.
    EmailMethodIsMAPI = [this] { return ::EmailMethodIsMAPI(main_); };
    connectControls();
    resize(780, 560);
}

TdgManageVouchers::~TdgManageVouchers()
{
    // The message query goes before the controls that show it.
    dsrcCannedMes->setDataset(nullptr);
    // The template query belongs to docs_ and outlives the dialog, so the filter on this mode's
    // layouts must not stay behind.
    parts_->RestoreTemplateFilter();
}

int TdgManageVouchers::Execute(TdmodDocData& docs, TDocOperations& operations,
                               TdmodDocuments& output, TdModMain& main, Mode mode,
                               const QString& templateID, QWidget* parent,
                               const std::function<void(TdgManageVouchers&)>& prepare)
{
    const qint16 type = docs.CurrentDocument.DocTypeID;
    docs.CurrentDocument.DocTypeID = static_cast<qint16>(LayoutID(mode));
    // Declared before the dialog, so the dialog is destroyed first and the earlier type comes back
    // after it, even when something throws. With type 3 before and PaymentVouchers as mode, the
    // type is 42 while the dialog lives and 3 again on return.
    const auto back = qScopeGuard([&docs, type] { docs.CurrentDocument.DocTypeID = type; });
    TdgManageVouchers dialog(docs, operations, output, main, mode, parent);
    dialog.TemplateID = templateID;
    if (prepare)
        prepare(dialog);
    return dialog.exec();
}

void TdgManageVouchers::connectControls()
{
    // Puts the command inside run, and makes this the context object, so Qt drops the connection
    // together with the dialog.
    const auto click = [this](QPushButton* b, const std::function<void()>& work) {
        connect(b, &QPushButton::clicked, this, [this, work] { run(work); });
    };
    click(ui->btnPreview, [this] { Layouts.Preview(Layouts.SelectedTemplateID()); });
    // The bottom bar previews its own choice in cbxLayout, while the button on the page takes the
    // selected template; the two can differ.
    click(btnPreview2, [this] { Layouts.Preview(cbxLayout->currentData().toString()); });
    click(ui->btnDesign, [this] {
        Layouts.Design(LayoutFileName());
        showLayoutInfo();
    });
    click(ui->btnSaveToFile, [this] { Layouts.SaveToFile(LayoutFileName()); });
    click(ui->btnImport, [this] {
        Layouts.Import(LayoutID(mode_));
        showLayoutInfo();
    });
    // Adding and deleting change the set of layouts, so cbxLayout is filled again, but only when
    // the command returns true.
    click(ui->btnAddNew, [this] {
        if (Layouts.AddNew(docs_.CurrentDocument.DocTypeID))
            listLayouts();
    });
    click(ui->btnRestoreDefault, [this] {
        if (Layouts.RestoreDefault(LayoutID(mode_)))
            showLayoutInfo();
    });
    click(ui->btnDelete, [this] {
        if (Layouts.Delete())
            listLayouts();
    });
    click(ui->btnFormatLinks, [this] { btnFormatLinksClick(); });
    click(ui->btnLoadLogo, [this] { parts_->LoadLogo(dsrcCompany); });
    // Clear is a cut here: the picture goes to the clipboard before it leaves the logo.
    parts_->ConnectLogoButtons(dsrcCompany, true);
    for (QLineEdit* e : {ui->edtJobNoPrefix, ui->edtJobNoSuffix})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateJobNoDisplay(); });
    connect(ui->speNextSerial, &QSpinBox::valueChanged, this, [this] { UpdateJobNoDisplay(); });
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (ui->PageControl1->currentWidget() == ui->tshtEmail)
            run([this] { tshtEmailShow(); });
    });
    parts_->SetEmailText(dsrcCannedMes, QStringLiteral("MessageText"));
    connect(dsrcCannedMes, &ui::DataSource::dataChanged, this, [this] { parts_->ShowEmailHtml(); });
    // shown_ is passed as a function, so parts_ reads the value of the moment and not the false it
    // has during construction.
    parts_->ConnectTemplates(
        dsrcDocTemplates, [this] { return shown_; }, [this] { listLayouts(); },
        [this] { showLayoutInfo(); });
}

void TdgManageVouchers::run(const std::function<void()>& command)
{
    parts_->Run(command);
}

// Posting, saving and cancelling all work from this list. A further dataset edited by the dialog
// has to be added here to take part in them.
std::vector<db::Dataset*> TdgManageVouchers::editedDatasets()
{
    return {&docs_.qDocTemplates, &docs_.main2().qCompany, &qMailBoxCannedMes};
}

void TdgManageVouchers::showEvent(QShowEvent* event)
{
    TdlgBase::showEvent(event);
    // A dialog can be shown more than once; later show events must not fill the controls again
    // over the user's edits.
    if (!shown_)
        run([this] { FormShow(); });
}

void TdgManageVouchers::FormShow()
{
    if (shown_)
        return;
    TdmodMain2& main2 = docs_.main2();
    const int layoutID = LayoutID(mode_);
    docs_.qDocTemplatesChanged = false;
    // Both datasets are shared and may be open already; those are left as they are, and only a
    // closed one is opened.
    for (db::Dataset* d : {static_cast<db::Dataset*>(&docs_.qDocTemplates),
                           static_cast<db::Dataset*>(&main2.qCompany)})
        if (!d->isActive())
            main2.OpenDataSet(*d);

    db::Query& templates = docs_.qDocTemplates;
    // The filter comes first, so that the search runs over this mode's layouts. An empty or
    // unknown TemplateID ends on the first of them.
    parts_->FilterTemplates(layoutID);
    if (TemplateID.isEmpty() || !templates.locate({kID}, {TemplateID}))
        templates.first();
    shown_ = true; // from here on closing puts the earlier filter back

    // Cancel puts back what the dialog stored meanwhile: layouts, letterhead, the message.
    parts_->TakeSnapshot(layoutID).Keep(main2.dbMainSession(), QStringLiteral("MailBoxCannedMes"),
                                        QStringLiteral("\"EmailTypeID\" = ?"), {layoutID}, {kID},
                                        true);

    ui->grdLayouts->setColumnFields({QStringLiteral("TemplateName")});
    ui->grdLayouts->setColumnTitle(QStringLiteral("TemplateName"), tr("Available Layouts"));
    const QString name = QLatin1String(outputName(mode_));
    ui->grpLayouts->setTitle(tr("Layout For : %1").arg(name));
    ui->lblEmailFor->setText(tr("Default Email Subject and Body Text for %1").arg(name));
    ui->PageControl1->setCurrentIndex(0);
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(ui->tshtJobNo), mode_ == JobSheets);
    const bool settings = main2.UserPermission(QStringLiteral("PidSettings")) != dpmNoAccess;
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(ui->tshtLetterhead), settings);
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(ui->tshtLogo), settings);
    // The page selected above may be one of those just hidden, so the layouts page takes its
    // place.
    if (!settings)
        ui->PageControl1->setCurrentWidget(ui->tshtLayouts);
    // The first test covers an empty function, which would throw std::bad_function_call when
    // called; it then counts as false.
    parts_->ShowEmailRoute(EmailMethodIsMAPI && EmailMethodIsMAPI());
    ui->btnFormatLinks->setEnabled(bool(EditHtmlText));

    if (mode_ == JobSheets) {
        // Only the exact text TRUE ticks the box, and TRUE is also the default handed to
        // ReadSetting.
        ui->chkJobNoEnabled->setChecked(
            main2.ReadSetting(QStringLiteral("JobNoEnabled"), QStringLiteral("TRUE")) ==
            QLatin1String("TRUE"));
        ui->edtJobNoPrefix->setText(
            main2.ReadSetting(QStringLiteral("JobNoPrefix"), QStringLiteral("JB")));
        ui->edtJobNoSuffix->setText(main2.ReadSetting(QStringLiteral("JobNoSuffix"), QString()));
        // Without a counter the first job takes 1000, and that is the number shown.
        ui->speNextSerial->setValue(main2.ReadCounter(kJobNoCount, 999) + 1);
        UpdateJobNoDisplay();
    }
    // Has to precede showLayoutInfo, which enables btnPreview2 by the number of entries in
    // cbxLayout.
    listLayouts();
    showLayoutInfo();
}

void TdgManageVouchers::UpdateJobNoDisplay()
{
    // The serial is not padded: prefix JB, serial 1000 and an empty suffix show JB1000.
    ui->lblDisplay->setText(ui->edtJobNoPrefix->text() +
                            QString::number(ui->speNextSerial->value()) +
                            ui->edtJobNoSuffix->text());
}

// For receipt vouchers and a layout named Standard, the text handed to MakeSafeFileName is
// "Receipt Voucher-Standard".
QString TdgManageVouchers::LayoutFileName() const
{
    const QString layout = TLayoutDialogParts::SelectedLayoutName(docs_.qDocTemplates);
    QString output = QLatin1String(outputName(mode_));
    output.chop(1); // one voucher, one sheet
    return shell::MakeSafeFileName(output + QLatin1Char('-') + layout);
}

void TdgManageVouchers::listLayouts()
{
    const db::Query& t = docs_.qDocTemplates;
    // The choice is remembered by ID, since row positions shift when layouts come and go. On the
    // first fill the box is empty and TemplateID stands in.
    const QVariant chosen = cbxLayout->count() ? cbxLayout->currentData() : QVariant(TemplateID);
    cbxLayout->clear();
    if (t.isActive()) {
        const db::Field& id = t.fieldByName(kID);
        const db::Field& name = t.fieldByName(QStringLiteral("TemplateName"));
        for (int row = 0; row < t.recordCount(); ++row)
            cbxLayout->addItem(t.valueAt(row, name).toString().trimmed(), t.valueAt(row, id));
    }
    // A choice that is gone, for example a deleted layout, falls back to the first entry. With no
    // entries at all, Qt leaves the index at -1.
    const int at = cbxLayout->findData(chosen);
    cbxLayout->setCurrentIndex(at < 0 ? 0 : at);
}

void TdgManageVouchers::showLayoutInfo()
{
    parts_->ShowLayoutInfo(docs_.qDocTemplates);
    btnPreview2->setEnabled(cbxLayout->count() > 0);
}

void TdgManageVouchers::tshtEmailShow()
{
    // The e-mail tab, InsertField and btnFormatLinksClick all come through here. The flag keeps a
    // later call from reopening the query over edits in progress.
    if (emailShown_)
        return;
    emailShown_ = true;
    db::Query& m = qMailBoxCannedMes;
    m.close();
    m.setParam(QStringLiteral("EmailTypeID"), LayoutID(mode_));
    docs_.main2().OpenDataSet(m);
    // An output without a stored message gets a new row. EmailTypeID is set at once, so that the
    // query above finds the same row the next time.
    if (m.isEmpty()) {
        m.append();
        m.setValue(kID, NewRecordID());
        m.setValue(QStringLiteral("EmailTypeID"), LayoutID(mode_));
        m.setValue(QStringLiteral("Subject"), QStringLiteral("Enter Your Subject Here"));
    }
    parts_->ShowEmailHtml();
}

void TdgManageVouchers::btnFormatLinksClick()
{
    // Ensures that the message row is loaded before the editor takes its text.
    tshtEmailShow();
    parts_->FormatLinks(tr("Edit Canned Email Messages"), EditHtmlText);
}

void TdgManageVouchers::InsertField(const QString& placeholder)
{
    tshtEmailShow();
    parts_->InsertField(placeholder);
}

// Layout commands and btnOKClick share this step, which brings values still held by the controls
// into the datasets.
void TdgManageVouchers::PostPendingEdits()
{
    TLayoutDialogParts::PostEdits({dsrcDocTemplates, dsrcCompany, dsrcCannedMes}, editedDatasets());
}

void TdgManageVouchers::btnOKClick()
{
    run([this] {
        // The order counts: edits are posted before the datasets are saved, and Close comes last,
        // so an exception on the way skips it and the dialog is not closed as accepted.
        PostPendingEdits();
        TdmodMain2& main2 = docs_.main2();
        TLayoutDialogParts::SaveCached(main2, editedDatasets());
        // The numbering controls are bound to no dataset and are written only here, so Cancel has
        // nothing of theirs to put back.
        if (mode_ == JobSheets) {
            main2.WriteSetting(QStringLiteral("JobNoPrefix"), ui->edtJobNoPrefix->text());
            main2.WriteSetting(QStringLiteral("JobNoSuffix"), ui->edtJobNoSuffix->text());
            main2.WriteSetting(QStringLiteral("JobNoEnabled"), ui->chkJobNoEnabled->isChecked()
                                                                   ? QStringLiteral("TRUE")
                                                                   : QStringLiteral("FALSE"));
            // Reverses the + 1 of FormShow: the box holds the next number, the counter the one
            // before it. 1000 in the box is stored as 999 and shown as 1000 again.
            main2.WriteCounter(kJobNoCount, ui->speNextSerial->value() - 1);
        }
        docs_.qDocTemplatesChanged = false;
        parts_->Close(true);
    });
}

void TdgManageVouchers::reject()
{
    // The second list leaves out the message query, which is the dialog's own; the other two
    // datasets are shared and live on after it.
    parts_->Cancel(editedDatasets(), {&docs_.qDocTemplates, &docs_.main2().qCompany}, std::nullopt,
                   [this] { docs_.qDocTemplatesChanged = false; });
}
