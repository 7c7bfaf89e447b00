// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgGetDocument.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "company/UDBWindowParts.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "records/UdmodDocData.h"
#include "ui_UdgGetDocument.h"

namespace {

// Lets the user find stored documents of one type and pick one to copy from, and holds the period
// and column helpers its search page uses. The chosen type drives the captions, the status filter
// and the grid columns, and changing it closes the current result. A search turns the boxes into a
// TDocSearch for qDocMainLkup, whose rows feed the grid and the count label. OK keeps the copy
// options, and the caller then reads the current row through FillResult, which has to happen while
// the query is still open.
constexpr int kThisMonth = 4;
// The section and value names under which the two check boxes are stored. The constructor and
// storeCopyOptions share them, so renaming one makes earlier choices fall back to the default of
// true.
const QString kSettings = QStringLiteral("Settings");
const QString kCopyOwnRefNo = QStringLiteral("CopyOwnRefNo");
const QString kCopyCustRefNo = QStringLiteral("CopyCustRefNo");

} // namespace

TdgGetDocument::TdgGetDocument(TdmodDocData& docs, settings::RegistrySettings* registry,
                               QWidget* parent)
    : TdlgBase(parent)
    , qDocMainLkup(docs.main2().dbMainSession(), this)
    , ui(std::make_unique<Ui::TdgGetDocument>())
    , docs_(docs)
    , registry_(registry)
{
    setObjectName(QStringLiteral("dgGetDocument"));
    setWindowTitle(tr("Select Document To Use"));
    qDocMainLkup.setObjectName(QStringLiteral("qDocMainLkup"));
    ui->setupUi(Panel1);
    dsrcDocuments = new ui::DataSource(this);
    dsrcDocuments->setAutoEdit(false);
    ConnectToProgram(*dsrcDocuments, docs.main2());
    dsrcDocuments->setDataset(&qDocMainLkup);
    grdDocuments = new ui::DataGrid(Panel1);
    grdDocuments->setObjectName(QStringLiteral("grdDocuments"));
    grdDocuments->setReadOnly(true);
    grdDocuments->setRowSelect(true);
    grdDocuments->setKeyboardInsert(false);
    grdDocuments->setDataSource(dsrcDocuments);
    grdDocuments->setToolTip(tr("Double click a document to select it"));
    grdDocuments->setMinimumHeight(260);
    ui->layGrid->addWidget(grdDocuments);
    btnOK->setIcon(QIcon::fromTheme(QStringLiteral("dialog-ok")));
    btnCancel->setIcon(QIcon::fromTheme(QStringLiteral("dialog-cancel")));
    ui->btnSearch->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    ui->cmbPeriod->addItems(DocumentPeriods());
    // btnSearchClick passes the chosen text to the search as it stands, and SetDocType selects by
    // position, so both the wording and the order matter.
    ui->cmbStatus->addItems({QStringLiteral("Any"), QStringLiteral("Pending"),
                             QStringLiteral("Converted"), QStringLiteral("Closed")});

    // Filling the box leaves this shared list at its end, so VendorType looks a type up by ID
    // instead of reading the current row.
    db::Query& types = docs.qDocTypes2;
    docs.main2().OpenDataSet(types);
    for (types.first(); !types.eof(); types.next())
        ui->cmbDocType->addItem(types.value(QStringLiteral("Name")).toString().trimmed(),
                                types.value(QStringLiteral("ID")));

    // The activated signal comes only from a user's choice, not from setCurrentIndex, so
    // SetDocType and SetPeriod can set the boxes without being called again.
    connect(ui->cmbDocType, &QComboBox::activated, this,
            [this] { run([this] { SetDocType(DocTypeID()); }); });
    connect(ui->cmbPeriod, &QComboBox::activated, this, [this](int p) { SetPeriod(p); });
    connect(ui->btnSearch, &QPushButton::clicked, this,
            [this] { run([this] { btnSearchClick(); }); });
    // Enter in either text box searches rather than closing the dialog.
    for (QLineEdit* e : {ui->edtName, ui->edtSearchText})
        connect(e, &QLineEdit::returnPressed, this, [this] { run([this] { btnSearchClick(); }); });
    connect(grdDocuments, &ui::DataGrid::recordDoubleClicked, this,
            [this] { run([this] { grdDocumentsDblClick(); }); });
    connect(grdDocuments, &ui::DataGrid::enterPressed, this,
            [this] { run([this] { grdDocumentsDblClick(); }); });
    // The rows of a long result come in as the grid shows them, and all at once when the user
    // goes to the end: the count follows both.
    connect(&qDocMainLkup, &db::Dataset::rowsAppended, this, [this] { showFoundCount(); });
    // A null field means the change isn't limited to one field; a change to a single field can't
    // alter the count.
    connect(&qDocMainLkup, &db::Dataset::dataChanged, this, [this](const db::Field* field) {
        if (!field)
            showFoundCount();
    });
    connect(&qDocMainLkup, &db::Dataset::scrolled, this, [this] { showFoundCount(); });
    ShowCompanyDates(docs.main2(), {ui->dtpFrom, ui->dtpTo});

    // Without a registry the boxes keep the state the form gives them.
    if (registry_) {
        ui->chkCopyOwnRef->setChecked(registry_->readBool(kSettings, kCopyOwnRefNo, true));
        ui->chkCopyCustRef->setChecked(registry_->readBool(kSettings, kCopyCustRefNo, true));
    }
    ui->cmbPeriod->setCurrentIndex(kThisMonth);
    SetPeriod(kThisMonth);
    // With no types in the list SetDocType would find no match and throw out of the constructor.
    if (ui->cmbDocType->count() > 0)
        SetDocType(ui->cmbDocType->itemData(0).toInt());
}

TdgGetDocument::~TdgGetDocument()
{
    // The grid and the data source are child objects that outlive the members, so the query is
    // closed here, while the label that showFoundCount writes to still exists.
    disconnect(grdDocuments, nullptr, this, nullptr);
    qDocMainLkup.close();
}

// Slots go through here so that an exception is shown to the user instead of escaping into the Qt
// event loop.
void TdgGetDocument::run(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        dsrcDocuments->reportError(e);
    }
}

void TdgGetDocument::showEvent(QShowEvent* event)
{
    TdlgBase::showEvent(event);
    // A window can get more than one show event; only the first moves the focus, so a later one
    // doesn't take it from where the user is working.
    if (shown_)
        return;
    shown_ = true;
    ui->edtName->setFocus();
}

int TdgGetDocument::DocTypeID() const
{
    return ui->cmbDocType->currentData().toInt();
}

// RecipType 1 marks a vendor type. Any other value, or a type list that isn't open, counts as
// customer.
bool TdgGetDocument::VendorType() const
{
    db::Query& types = docs_.qDocTypes2;
    return types.isActive() &&
           types.lookupValue({QStringLiteral("ID")}, {DocTypeID()}, QStringLiteral("RecipType"))
                   .toInt() == 1;
}

// Throws for an ID that isn't in the box, before anything has changed. The old result is closed
// because its rows belong to the previous type.
void TdgGetDocument::SetDocType(int docTypeID)
{
    const int index = ui->cmbDocType->findData(docTypeID);
    if (index < 0)
        throw db::EngineError(db::err::General,
                              QStringLiteral("There is no document type %1").arg(docTypeID));
    // Must come first: VendorType and showColumns read the type back from this box.
    ui->cmbDocType->setCurrentIndex(index);
    closeList();
    const bool vendor = VendorType();
    ui->lblRecipient->setText(vendor ? tr("Vendor &Name") : tr("Customer &Name"));
    ui->btnSearch->setToolTip(vendor ? tr("Find by period and by vendor")
                                     : tr("Find by period and by customer"));
    const bool quotation = docTypeID == doctype::Quotation;
    ui->lblStatus->setVisible(quotation);
    ui->cmbStatus->setVisible(quotation);
    // A quotation search starts at index 1; other types go back to index 0, "Any", so no status is
    // left over from an earlier quotation.
    ui->cmbStatus->setCurrentIndex(quotation ? 1 : 0); // "Pending"
    // The grid has its titles before the first search too.
    showColumns();
}

void TdgGetDocument::SetPeriod(int period)
{
    if (ui->cmbPeriod->currentIndex() != period)
        ui->cmbPeriod->setCurrentIndex(period);
    ApplyPeriod(period, *ui->dtpFrom, *ui->dtpTo, *ui->lblTo);
}

void TdgGetDocument::closeList()
{
    qDocMainLkup.close();
    showFoundCount();
}

void TdgGetDocument::btnSearchClick()
{
    ui::WaitCursor wait;
    TDocSearch s;
    s.DocTypeID = DocTypeID();
    s.ByDateAndNumber = true;
    // "Any Date" leaves Period unset. Every other choice takes the dates from the two editors,
    // which ApplyPeriod has already filled for the fixed periods.
    if (ui->cmbPeriod->currentIndex() != kPeriodAnyDate)
        s.Period = std::pair{ui->dtpFrom->date(), ui->dtpTo->date()};
    const QString name = ui->edtName->text().trimmed();
    if (name.isEmpty())
        ui->edtName->clear();
    s.RecipientName = name;
    s.NameKind = ui->rdoContains->isChecked() ? TFindKind::Contains : TFindKind::BeginsWith;
    // isVisibleTo asks whether the box itself was hidden, so the answer doesn't depend on the
    // dialog being on screen. Index 0, "Any", sets no status.
    if (ui->cmbStatus->isVisibleTo(this) && ui->cmbStatus->currentIndex() > 0)
        s.Status = ui->cmbStatus->currentText();
    s.Text = ui->edtSearchText->text();
    qDocMainLkup.Search(s);
    showColumns();
    showFoundCount();
    grdDocuments->setFocus();
}

void TdgGetDocument::showColumns()
{
    ShowDocumentColumns(
        *grdDocuments,
        {{QStringLiteral("DocNo"), tr("Doc. No#"), 12},
         {QStringLiteral("DocDate"), tr("Doc Date"), 11},
         {QStringLiteral("RecipientName"), VendorType() ? tr("Vendor Name") : tr("Customer Name"),
          24},
         {QStringLiteral("Description"), tr("Description"), 24},
         {QStringLiteral("CustRef"), tr("Cust/Vend Ref#"), 14},
         {QStringLiteral("OwnRef"), tr("Own Ref#"), 12},
         {QStringLiteral("TotAftTax"), tr("Doc. Total"), 12},
         {QStringLiteral("Status"), tr("Status"), 11, DocTypeID() == doctype::Quotation}});
}

// Shows 0 for a closed query, the rows read so far with dots while more are to come, such as "120
// ...", and the plain total once all are read.
void TdgGetDocument::showFoundCount()
{
    if (!qDocMainLkup.isActive()) {
        ui->lblFound->setText(QStringLiteral("Documents Found : 0"));
        return;
    }
    // A long result is still being read: the count shows how far it has got.
    ui->lblFound->setText(
        qDocMainLkup.allRowsRead()
            ? QStringLiteral("Documents Found : %1").arg(qDocMainLkup.recordCount())
            : QStringLiteral("Documents Found : %1 ...").arg(qDocMainLkup.rowsReadSoFar()));
}

// Runs only when a choice is confirmed, so cancelling leaves the flags in docs_ and the stored
// values as they were.
void TdgGetDocument::storeCopyOptions()
{
    docs_.CopyOwnRefNo = ui->chkCopyOwnRef->isChecked();
    docs_.CopyCustRefNo = ui->chkCopyCustRef->isChecked();
    if (registry_) {
        registry_->writeBool(kSettings, kCopyOwnRefNo, docs_.CopyOwnRefNo);
        registry_->writeBool(kSettings, kCopyCustRefNo, docs_.CopyCustRefNo);
    }
}

// Refuses with a message and stays open when there is no row to take. The double click and Enter
// in the grid end here too.
void TdgGetDocument::btnOKClick()
{
    if (!qDocMainLkup.isActive() || qDocMainLkup.isEmpty()) {
        docs_.main2().Prompt().information(QStringLiteral("You have not selected a document"));
        return;
    }
    storeCopyOptions();
    TdlgBase::btnOKClick();
}

void TdgGetDocument::btnCancelClick()
{
    TdlgBase::btnCancelClick();
}

// On an empty grid this does nothing, whereas the OK button shows the message.
void TdgGetDocument::grdDocumentsDblClick()
{
    if (qDocMainLkup.isActive() && !qDocMainLkup.isEmpty())
        btnOKClick();
}

// Takes the current row, whether or not the dialog was accepted. Without rows both IDs become
// empty, but RecipientIsVendor still follows the chosen type.
void TdgGetDocument::FillResult(TDocument& doc) const
{
    const bool rows = qDocMainLkup.isActive() && !qDocMainLkup.isEmpty();
    doc.DocID = rows ? qDocMainLkup.value(QStringLiteral("ID")).toString() : QString();
    doc.RecipientID =
        rows ? qDocMainLkup.value(QStringLiteral("CustomerID")).toString() : QString();
    doc.RecipientIsVendor = VendorType();
}

// The position is the period number: "This Month" is 4, matching kThisMonth, and those before
// "Custom" go to PeriodRange as they are. A new entry in between shifts the numbers after it.
const QStringList& DocumentPeriods()
{
    static const QStringList periods = {QStringLiteral("Today"),      QStringLiteral("Yesterday"),
                                        QStringLiteral("This Week"),  QStringLiteral("Last Week"),
                                        QStringLiteral("This Month"), QStringLiteral("Last Month"),
                                        QStringLiteral("This Year"),  QStringLiteral("Last Year"),
                                        QStringLiteral("Custom"),     QStringLiteral("Any Date")};
    return periods;
}

void ApplyPeriod(int period, QDateEdit& from, QDateEdit& to, QWidget& between)
{
    // "Custom" keeps the dates already in the editors, so going there from "Last Month" lets the
    // user start from last month's range. An index of -1, no choice, changes no dates either.
    if (period >= 0 && period < kPeriodCustom) {
        const auto [start, end] = TdmodMain2::PeriodRange(period, QDateTime::currentDateTime());
        from.setDate(start.date());
        to.setDate(end.date());
    }
    from.setEnabled(period == kPeriodCustom);
    to.setEnabled(period == kPeriodCustom);
    const bool dates = period != kPeriodAnyDate;
    from.setVisible(dates);
    to.setVisible(dates);
    between.setVisible(dates);
}

void ShowDocumentColumns(ui::DataGrid& grid, const std::vector<TDocColumn>& columns)
{
    const int ch = grid.fontMetrics().averageCharWidth();
    std::vector<ui::GridColumn> cols;
    for (const TDocColumn& c : columns) {
        ui::GridColumn g = ui::GridColumn::of(c.Field);
        g.title = c.Title;
        // Width in pixels from a width in characters: with an average character of 7 pixels, 12
        // characters give 12 * 7 + 12 = 96.
        g.width = c.Chars * ch + 12;
        g.visible = c.Visible;
        cols.push_back(std::move(g));
    }
    grid.setColumns(std::move(cols));
}

// Returns 1 when a document was confirmed, otherwise the dialog's own result. A caller can pass
// exec to run the picker its own way. doc is overwritten even after a cancel, so it holds a choice
// only when the result is 1.
int SelectSourceDocument(TdmodDocData& docs, settings::RegistrySettings* registry, int docTypeID,
                         const QString& caption, TDocument& doc, QWidget* parent,
                         const std::function<int(TdgGetDocument&)>& exec)
{
    TdgGetDocument picker(docs, registry, parent);
    // Not wrapped in run, so an unknown type throws to the caller before the window is shown and
    // doc stays untouched.
    picker.SetDocType(docTypeID);
    picker.setWindowTitle(caption);
    const int result = exec ? exec(picker) : picker.exec();
    picker.FillResult(doc);
    picker.qDocMainLkup.close();
    return result == QDialog::Accepted ? 1 : result;
}
