// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgManageVouchers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>

#include "app/UDBUtilities.h"
#include "app/UDBWindowParts.h"
#include "app/UdmodMain.h"
#include "app/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/shell/FileHelpers.h"
#include "platform/ui/Action.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "records/UDocOperations.h"
#include "records/UdgManageDocLayout.h"
#include "records/UdgOptions.h"
#include "records/UdmodDocData.h"
#include "records/UdmodDocuments.h"
#include "ui_UdgManageVouchers.h"

namespace {

const QString kID = QStringLiteral("ID");
const QString kJobNoCount = QStringLiteral("JobNoCount");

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
    Layouts.UseRow = true;
    Layouts.PostPendingEdits = [this] { PostPendingEdits(); };
    qMailBoxCannedMes.setObjectName(QStringLiteral("qMailBoxCannedMes"));
    qMailBoxCannedMes.setSql(
        QStringLiteral("SELECT * FROM \"MailBoxCannedMes\" WHERE \"EmailTypeID\" = :EmailTypeID"));

    TdmodMain2& main2 = docs_.main2();
    const auto source = [this, &main2](db::Dataset& d) {
        auto* s = new ui::DataSource(this);
        ConnectToProgram(*s, main2);
        s->setDataset(&d);
        return s;
    };
    dsrcCompany = source(main2.qCompany);
    dsrcDocTemplates = source(docs_.qDocTemplates);
    dsrcCannedMes = source(qMailBoxCannedMes);
    const auto bind = [](auto* control, ui::DataSource* s, const char* field) {
        control->setDataSource(s);
        control->setDataField(QLatin1String(field));
    };
    bind(ui->dbeBizName, dsrcCompany, "Name");
    bind(ui->dbmLetterhead, dsrcCompany, "Letterhead");
    bind(ui->dbiLogo, dsrcCompany, "Logo");
    bind(ui->dbeSubject, dsrcCannedMes, "Subject");
    bind(ui->dbmPlain, dsrcCannedMes, "PlainText");
    ui->grdLayouts->setDataSource(dsrcDocTemplates);
    ui->grdLayouts->setKeyboardInsert(false);

    auto* bar = static_cast<QHBoxLayout*>(pnlBase->layout());
    cbxLayout = new QComboBox(pnlBase);
    cbxLayout->setObjectName(QStringLiteral("cbxLayout"));
    cbxLayout->setMinimumContentsLength(20);
    cbxLayout->setToolTip(tr("The layout that Preview shows"));
    btnPreview2 = new QPushButton(ui::themeIcon(QStringLiteral("document-print-preview")),
                                  tr("Previe&w"), pnlBase);
    btnPreview2->setObjectName(QStringLiteral("btnPreview2"));
    bar->insertWidget(0, cbxLayout);
    bar->insertWidget(1, btnPreview2);

    mnuInsertField = new QMenu(this);
    std::vector<std::pair<QString, QString>> fields = {
        {tr("Own &Company Name"), QStringLiteral("%OwnCompanyName%")},
        {tr("Customer/ &Vendor  Name"), QStringLiteral("%RecipientName%")}};
    if (mode == JobSheets)
        fields.push_back({tr("&Job No"), QStringLiteral("%JobNo%")});
    else
        fields.push_back({tr("Receipt/ Payment &Ref No#"), QStringLiteral("%RefNo%")});
    for (const auto& [caption, placeholder] : fields)
        mnuInsertField->addAction(caption, this,
                                  [this, p = placeholder] { run([this, p] { InsertField(p); }); });
    ui->btnInsertFieldHtml->setMenu(mnuInsertField);
    ui->btnInsertFieldPlain->setMenu(mnuInsertField);

    const struct {
        QPushButton* button;
        const char* icon;
    } icons[] = {{ui->btnPreview, "document-print-preview"},
                 {ui->btnDesign, "document-properties"},
                 {ui->btnImport, "document-open"},
                 {ui->btnSaveToFile, "document-save-as"},
                 {ui->btnAddNew, "document-new"},
                 {ui->btnRestoreDefault, "document-revert"},
                 {ui->btnDelete, "edit-delete"},
                 {ui->btnLoadLogo, "insert-image"},
                 {ui->btnClearLogo, "edit-clear"},
                 {ui->btnCopyLogo, "edit-copy"},
                 {ui->btnPasteLogo, "edit-paste"},
                 {ui->btnFormatLinks, "format-text-bold"},
                 {ui->btnInsertFieldHtml, "insert-text"},
                 {ui->btnInsertFieldPlain, "insert-text"}};
    for (const auto& i : icons)
        i.button->setIcon(ui::themeIcon(QLatin1String(i.icon)));

    EditHtmlText = [this](const QString& caption, const QString& html) {
        return EditHtmlInPlace(this, caption, html);
    };
    EmailMethodIsMAPI = [this] { return ::EmailMethodIsMAPI(main_); };
    connectControls();
    resize(780, 560);
}

TdgManageVouchers::~TdgManageVouchers()
{
    // The message query goes before the controls that show it.
    dsrcCannedMes->setDataset(nullptr);
    if (shown_ && !closed_) {
        docs_.qDocTemplates.onFilterRecord = earlierTemplateFilter_;
        docs_.qDocTemplates.setFiltered(templatesWereFiltered_);
    }
}

int TdgManageVouchers::Execute(TdmodDocData& docs, TDocOperations& operations,
                               TdmodDocuments& output, TdModMain& main, Mode mode,
                               const QString& templateID, QWidget* parent)
{
    const qint16 type = docs.CurrentDocument.DocTypeID;
    docs.CurrentDocument.DocTypeID = static_cast<qint16>(LayoutID(mode));
    const auto back = qScopeGuard([&docs, type] { docs.CurrentDocument.DocTypeID = type; });
    TdgManageVouchers dialog(docs, operations, output, main, mode, parent);
    dialog.TemplateID = templateID;
    return dialog.exec();
}

void TdgManageVouchers::connectControls()
{
    const auto click = [this](QPushButton* b, const std::function<void()>& work) {
        connect(b, &QPushButton::clicked, this, [this, work] { run(work); });
    };
    click(ui->btnPreview, [this] { Layouts.Preview(Layouts.SelectedTemplateID()); });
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
    click(ui->btnLoadLogo, [this] {
        const QString file =
            Layouts.AskOpenFile(tr("Load Logo"), tr("Pictures (*.png *.jpg *.jpeg *.bmp)"));
        if (file.isEmpty())
            return;
        if (QFileInfo(file).size() > kMaxLogoFileSize)
            throw db::EngineError(
                db::err::General,
                QStringLiteral("Cannot load. File size is too big. For best performance, logo "
                               "file size should be 400kb or less (png or jpg). Try using your "
                               "graphic software to resize or scale down your logo first"));
        if (dsrcCompany->edit())
            ui->dbiLogo->loadFromFile(file);
    });
    connect(ui->btnClearLogo, &QPushButton::clicked, this, [this] {
        // Cut: the picture goes to the clipboard before it leaves the logo.
        if (dsrcCompany->edit()) {
            ui->dbiLogo->copyToClipboard();
            ui->dbiLogo->clearImage();
        }
    });
    connect(ui->btnCopyLogo, &QPushButton::clicked, this,
            [this] { ui->dbiLogo->copyToClipboard(); });
    connect(ui->btnPasteLogo, &QPushButton::clicked, this, [this] {
        if (dsrcCompany->edit())
            ui->dbiLogo->pasteFromClipboard();
    });
    for (QLineEdit* e : {ui->edtJobNoPrefix, ui->edtJobNoSuffix})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateJobNoDisplay(); });
    connect(ui->speNextSerial, &QSpinBox::valueChanged, this, [this] { UpdateJobNoDisplay(); });
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (ui->PageControl1->currentWidget() == ui->tshtEmail)
            run([this] { tshtEmailShow(); });
    });
    connect(ui->edtHtml, &QTextEdit::textChanged, this, [this] {
        if (!loadingHtml_)
            storeEmailHtml();
    });
    connect(dsrcCannedMes, &ui::DataSource::dataChanged, this, [this] { showEmailHtml(); });
    connect(dsrcDocTemplates, &ui::DataSource::dataChanged, this, [this] {
        if (shown_ && !docs_.qDocTemplates.isEditing())
            listLayouts();
    });
    connect(dsrcDocTemplates, &ui::DataSource::scrolled, this, [this] { showLayoutInfo(); });
    connect(dsrcDocTemplates, &ui::DataSource::stateChanged, this, [this] {
        if (shown_)
            docs_.qDocTemplatesChanged = true;
        showLayoutInfo();
    });
}

void TdgManageVouchers::run(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& e) {
        docs_.main2().Prompt().error(ErrorText(e));
    }
}

void TdgManageVouchers::showEvent(QShowEvent* event)
{
    TdlgBase::showEvent(event);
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
    for (db::Dataset* d : {static_cast<db::Dataset*>(&docs_.qDocTemplates),
                           static_cast<db::Dataset*>(&main2.qCompany)})
        if (!d->isActive())
            main2.OpenDataSet(*d);

    db::Query& templates = docs_.qDocTemplates;
    earlierTemplateFilter_ = templates.onFilterRecord;
    templatesWereFiltered_ = templates.isFiltered();
    templates.onFilterRecord = [layoutID](db::Dataset& d) {
        return d.value(QStringLiteral("MainID")).toInt() == layoutID;
    };
    templates.setFiltered(false);
    templates.setFiltered(true);
    if (TemplateID.isEmpty() || !templates.locate({kID}, {TemplateID}))
        templates.first();
    shown_ = true; // from here on closing puts the earlier filter back

    // Cancel puts back what the dialog stored meanwhile: layouts, letterhead, the message.
    snapshot_ = std::make_unique<TDocLayoutSnapshot>(main2.dbMainSession(), layoutID);
    snapshot_->Keep(main2.dbMainSession(), QStringLiteral("MailBoxCannedMes"),
                    QStringLiteral("\"EmailTypeID\" = ?"), {layoutID}, {kID}, true);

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
    if (!settings)
        ui->PageControl1->setCurrentWidget(ui->tshtLayouts);
    const bool mapi = EmailMethodIsMAPI && EmailMethodIsMAPI();
    ui->pcEmail->setTabVisible(ui->pcEmail->indexOf(ui->tshtPlain), mapi);
    ui->pcEmail->setTabVisible(ui->pcEmail->indexOf(ui->tshtHtml), !mapi);
    ui->pcEmail->setCurrentWidget(mapi ? ui->tshtPlain : ui->tshtHtml);
    ui->btnFormatLinks->setEnabled(bool(EditHtmlText));

    if (mode_ == JobSheets) {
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
    listLayouts();
    showLayoutInfo();
}

void TdgManageVouchers::UpdateJobNoDisplay()
{
    ui->lblDisplay->setText(ui->edtJobNoPrefix->text() +
                            QString::number(ui->speNextSerial->value()) +
                            ui->edtJobNoSuffix->text());
}

QString TdgManageVouchers::LayoutFileName() const
{
    const db::Query& t = docs_.qDocTemplates;
    const QString layout = t.isActive() && !t.isEmpty()
                               ? t.value(QStringLiteral("TemplateName")).toString().trimmed()
                               : QString();
    QString output = QLatin1String(outputName(mode_));
    output.chop(1); // one voucher, one sheet
    return shell::MakeSafeFileName(output + QLatin1Char('-') + layout);
}

void TdgManageVouchers::listLayouts()
{
    const db::Query& t = docs_.qDocTemplates;
    const QVariant chosen = cbxLayout->count() ? cbxLayout->currentData() : QVariant(TemplateID);
    cbxLayout->clear();
    if (t.isActive()) {
        const db::Field& id = t.fieldByName(kID);
        const db::Field& name = t.fieldByName(QStringLiteral("TemplateName"));
        for (int row = 0; row < t.recordCount(); ++row)
            cbxLayout->addItem(t.valueAt(row, name).toString().trimmed(), t.valueAt(row, id));
    }
    const int at = cbxLayout->findData(chosen);
    cbxLayout->setCurrentIndex(at < 0 ? 0 : at);
}

void TdgManageVouchers::showLayoutInfo()
{
    const db::Query& t = docs_.qDocTemplates;
    const bool any = t.isActive() && !t.isEmpty();
    ui->lblCreatedByValue->setText(any ? t.value(QStringLiteral("CreatedBy")).toString()
                                       : QString());
    ui->lblLastEditedByValue->setText(any ? t.value(QStringLiteral("LastEditedBy")).toString()
                                          : QString());
    for (QPushButton* b : {ui->btnPreview, ui->btnDesign, ui->btnImport, ui->btnSaveToFile,
                           ui->btnRestoreDefault, ui->btnDelete})
        b->setEnabled(any);
    btnPreview2->setEnabled(cbxLayout->count() > 0);
}

void TdgManageVouchers::tshtEmailShow()
{
    if (emailShown_)
        return;
    emailShown_ = true;
    db::Query& m = qMailBoxCannedMes;
    m.close();
    m.setParam(QStringLiteral("EmailTypeID"), LayoutID(mode_));
    docs_.main2().OpenDataSet(m);
    if (m.isEmpty()) {
        m.append();
        m.setValue(kID, NewRecordID());
        m.setValue(QStringLiteral("EmailTypeID"), LayoutID(mode_));
        m.setValue(QStringLiteral("Subject"), QStringLiteral("Enter Your Subject Here"));
    }
    showEmailHtml();
}

void TdgManageVouchers::showEmailHtml()
{
    const db::Query& m = qMailBoxCannedMes;
    const QString html = m.isActive() && (!m.isEmpty() || m.isEditing())
                             ? m.value(QStringLiteral("MessageText")).toString()
                             : QString();
    if (html == ui->edtHtml->toHtml())
        return;
    loadingHtml_ = true;
    ui->edtHtml->setHtml(html);
    loadingHtml_ = false;
}

void TdgManageVouchers::storeEmailHtml()
{
    if (!qMailBoxCannedMes.isActive() || !dsrcCannedMes->edit())
        return;
    loadingHtml_ = true;
    const auto done = qScopeGuard([this] { loadingHtml_ = false; });
    qMailBoxCannedMes.setValue(QStringLiteral("MessageText"), ui->edtHtml->toHtml());
}

void TdgManageVouchers::btnFormatLinksClick()
{
    tshtEmailShow();
    db::Query& m = qMailBoxCannedMes;
    PostIfEditing(m);
    const std::optional<QString> html = EditHtmlText(
        tr("Edit Canned Email Messages"), m.value(QStringLiteral("MessageText")).toString());
    if (!html)
        return;
    m.edit();
    m.setValue(QStringLiteral("MessageText"), *html);
    m.post();
    showEmailHtml();
}

void TdgManageVouchers::InsertField(const QString& placeholder)
{
    tshtEmailShow();
    if (ui->pcEmail->currentWidget() == ui->tshtPlain) {
        if (!dsrcCannedMes->edit())
            return;
        ui->dbmPlain->insertPlainText(placeholder);
        ui->dbmPlain->commit();
        return;
    }
    ui->edtHtml->insertPlainText(placeholder);
}

void TdgManageVouchers::PostPendingEdits()
{
    for (ui::DataSource* s : {dsrcDocTemplates, dsrcCompany, dsrcCannedMes})
        s->commitControls();
    for (db::Dataset* d : {static_cast<db::Dataset*>(&docs_.qDocTemplates),
                           static_cast<db::Dataset*>(&docs_.main2().qCompany),
                           static_cast<db::Dataset*>(&qMailBoxCannedMes)})
        if (d->isActive())
            PostIfEditing(*d);
}

void TdgManageVouchers::btnOKClick()
{
    run([this] {
        PostPendingEdits();
        TdmodMain2& main2 = docs_.main2();
        for (db::Dataset* d : {static_cast<db::Dataset*>(&docs_.qDocTemplates),
                               static_cast<db::Dataset*>(&main2.qCompany),
                               static_cast<db::Dataset*>(&qMailBoxCannedMes)})
            if (d->isActive() && d->cachedUpdates() && d->hasPendingUpdates())
                main2.SaveDataSet(*d, true, false);
        if (mode_ == JobSheets) {
            main2.WriteSetting(QStringLiteral("JobNoPrefix"), ui->edtJobNoPrefix->text());
            main2.WriteSetting(QStringLiteral("JobNoSuffix"), ui->edtJobNoSuffix->text());
            main2.WriteSetting(QStringLiteral("JobNoEnabled"), ui->chkJobNoEnabled->isChecked()
                                                                   ? QStringLiteral("TRUE")
                                                                   : QStringLiteral("FALSE"));
            main2.WriteCounter(kJobNoCount, ui->speNextSerial->value() - 1);
        }
        docs_.qDocTemplatesChanged = false;
        closeDialog(true);
    });
}

void TdgManageVouchers::reject()
{
    if (closed_) {
        TdlgBase::reject();
        return;
    }
    run([this] {
        for (db::Dataset* d : {static_cast<db::Dataset*>(&docs_.qDocTemplates),
                               static_cast<db::Dataset*>(&docs_.main2().qCompany),
                               static_cast<db::Dataset*>(&qMailBoxCannedMes)}) {
            if (!d->isActive())
                continue;
            if (d->isEditing())
                d->cancel();
            if (d->cachedUpdates())
                d->cancelUpdates();
        }
        if (snapshot_) {
            ui::WaitCursor wait;
            snapshot_->Restore(docs_.main2().dbMainSession(), std::nullopt);
            for (db::Dataset* d : {static_cast<db::Dataset*>(&docs_.qDocTemplates),
                                   static_cast<db::Dataset*>(&docs_.main2().qCompany)})
                if (d->isActive())
                    d->refresh();
        }
        docs_.qDocTemplatesChanged = false;
    });
    closeDialog(false);
}

void TdgManageVouchers::closeDialog(bool accepted)
{
    closed_ = true;
    if (shown_) {
        db::Query& templates = docs_.qDocTemplates;
        templates.onFilterRecord = earlierTemplateFilter_;
        templates.setFiltered(false);
        templates.setFiltered(templatesWereFiltered_);
    }
    if (accepted)
        accept();
    else
        TdlgBase::reject();
}
