// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgRcptsPymtsBase.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableWidget>

#include "company/UDBUtilities.h"
#include "company/UServices.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/db/Session.h"
#include "platform/ui/Action.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "ui_UdgRcptsPymtsBase.h"

using rcptpymt::TKind;

namespace {

// Suggestions only: the box is editable, so an entry may carry other text. Each choice fits the 15
// characters its editor accepts; the longest, "Offset/ Contra", has 14.
const QStringList kPymtModes = {QStringLiteral("Cash"),          QStringLiteral("Check"),
                                QStringLiteral("Cheque"),        QStringLiteral("Money Order"),
                                QStringLiteral("T/ Transfer"),   QStringLiteral("Wire Transfer"),
                                QStringLiteral("Direct Credit"), QStringLiteral("Credit Card"),
                                QStringLiteral("Visa"),          QStringLiteral("MC"),
                                QStringLiteral("Amex"),          QStringLiteral("Paypal"),
                                QStringLiteral("EFT POS"),       QStringLiteral("Offset/ Contra"),
                                QStringLiteral("Write Off")};

// What the date box shows for an entry without a date.
const QDate kNoDate(1900, 1, 1);

} // namespace

// One window serves both kinds: kind_ picks the captions here and later the entries that are
// loaded and saved. The window works on entries in memory: entries_ holds the rows, current_ is
// the row shown in the panel or -1, panelChanged copies the panel back into that row, and
// aSaveExecute stores the lot. Nothing is loaded until OpenDocument.
TdgRcptsPymtsBase::TdgRcptsPymtsBase(TdmodMain2& data, TKind kind, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TdgRcptsPymtsBase>())
    , data_(data)
    , kind_(kind)
{
    ui->setupUi(this);
    const bool payment = kind == TKind::Payment;
    setWindowTitle(payment ? QStringLiteral("Payments") : QStringLiteral("Receipts"));
    ui->lblFor->setText(payment ? QStringLiteral("Payments For") : QStringLiteral("Receipts For"));
    ui->lblRecipientCaption->setText(payment ? QStringLiteral("Vendor")
                                             : QStringLiteral("Customer"));
    ui->lblTotReceivedCaption->setText(payment ? QStringLiteral("Total Paid")
                                               : QStringLiteral("Total Received"));
    ui->lblRefCaption->setText(payment ? QStringLiteral("Payment Ref#")
                                       : QStringLiteral("Receipt Ref#"));
    ui->btnAdd->setToolTip(payment ? QStringLiteral("Add a new payment to this PO")
                                   : QStringLiteral("Add a new receipt to this document"));
    for (const auto& [button, icon] :
         {std::pair{ui->btnAdd, "list-add"}, std::pair{ui->btnDelete, "edit-delete"},
          std::pair{ui->btnSave, "document-save"}, std::pair{ui->btnCancel, "edit-undo"},
          std::pair{ui->btnClose, "window-close"}, std::pair{ui->btnRefresh, "view-refresh"}})
        button->setIcon(ui::themeIcon(QLatin1String(icon)));
    ui->cmbPymtMode->addItems(kPymtModes);
    ui->cmbDescription->addItems(rcptpymt::DescriptionChoices());
    // lineEdit() is null on a combo box that is not editable, so both boxes must stay editable in
    // the form.
    ui->cmbDescription->lineEdit()->setMaxLength(20);
    ui->cmbPymtMode->lineEdit()->setMaxLength(15);

    QTableWidget* g = ui->grdList;
    g->setColumnCount(4);
    g->setHorizontalHeaderLabels(
        {QStringLiteral("Date"),
         payment ? QStringLiteral("Payment Ref#") : QStringLiteral("Receipt Ref# "),
         QStringLiteral("Chq/ Ref No#"), QStringLiteral("Amount")});
    g->verticalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);

    // Refilling the grid moves its current cell too; showing_ keeps those moves from being taken
    // for a choice by the user.
    connect(g, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!showing_)
            SelectRow(row);
    });
    // Commands go through run(), because an exception must not leave a slot and pass through Qt's
    // event loop.
    connect(ui->btnAdd, &QPushButton::clicked, this, [this] { run([&] { aAddExecute(); }); });
    connect(ui->btnDelete, &QPushButton::clicked, this, [this] { run([&] { aDeleteExecute(); }); });
    connect(ui->btnSave, &QPushButton::clicked, this, [this] { run([&] { aSaveExecute(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { run([&] { aCancelExecute(); }); });
    // Close needs no run(): closeSaving reports a failed save itself.
    connect(ui->btnClose, &QPushButton::clicked, this, [this] { aCloseExecute(); });
    connect(ui->btnRefresh, &QPushButton::clicked, this,
            [this] { run([&] { btnRefreshClick(); }); });
    // The date and the two combo texts also signal when code sets them, so panelChanged has to
    // test showing_.
    connect(ui->dtpDate, &QDateEdit::dateChanged, this, [this] { panelChanged(); });
    connect(ui->cmbPymtMode, &QComboBox::currentTextChanged, this, [this] { panelChanged(); });
    connect(ui->cmbDescription, &QComboBox::currentTextChanged, this, [this] { panelChanged(); });
    connect(ui->edtChqNo, &QLineEdit::textEdited, this, [this] { panelChanged(); });
    connect(ui->cmbAccount, &QComboBox::activated, this, [this] { panelChanged(); });
    // The amount is read when editing ends, not at each key, so a half-typed number is not parsed.
    connect(ui->edtAmount, &QLineEdit::editingFinished, this, [this] { panelChanged(); });
    ui->dtpDate->setDisplayFormat(
        ui::Formatter::qtDateFormat(data_.CompanyFormatter().settings().dateFormat));
    // An entry without a date shows none, and keeps none until a date is chosen.
    ui->dtpDate->setMinimumDate(kNoDate);
    // Qt shows this text in place of the minimum date, so kNoDate appears blank only while it is
    // the minimum. The text is a space because an empty one turns the feature off.
    ui->dtpDate->setSpecialValueText(QStringLiteral(" "));
    loadLookups();
}

TdgRcptsPymtsBase::~TdgRcptsPymtsBase() = default;

TdgReceipts::TdgReceipts(TdmodMain2& data, QWidget* parent)
    : TdgRcptsPymtsBase(data, TKind::Receipt, parent)
{}

TdgPayments::TdgPayments(TdmodMain2& data, QWidget* parent)
    : TdgRcptsPymtsBase(data, TKind::Payment, parent)
{}

// The document is read before the level is checked. OpenDocument is not wrapped in run() here, so
// its exception, such as for a document that is gone, goes to the caller.
bool ShowDocumentRcptPymts(TdmodMain2& data, const QString& docID, const QString& recipientName,
                           bool recipientIsVendor, TDBPerm level, QWidget* parent)
{
    std::unique_ptr<TdgRcptsPymtsBase> w;
    if (recipientIsVendor)
        w = std::make_unique<TdgPayments>(data, parent);
    else
        w = std::make_unique<TdgReceipts>(data, parent);
    w->OpenDocument(docID, recipientName);
    return w->ShowWithPermission(level);
}

// Turns an exception into a message and goes on. Whatever the action changed before it threw stays
// changed.
void TdgRcptsPymtsBase::run(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        data_.Prompt().error(QString::fromUtf8(e.what()));
    }
}

// Each account's ID is stored as item data: showEntry finds the item by it and panelChanged reads
// it back into ACCode. Without a connection the list stays empty.
void TdgRcptsPymtsBase::loadLookups()
{
    if (!data_.IsConnected())
        return;
    for (const auto& [text, id] : rcptpymt::BankAccounts(data_.dbMainSession()))
        ui->cmbAccount->addItem(text, id);
}

// The ID comes first because both reads use it. The header is read before the entries, so a
// missing document throws before any entry is loaded, and FormShow needs both to compare the
// totals.
void TdgRcptsPymtsBase::OpenDocument(const QString& docID, const QString& recipientName)
{
    docID_ = docID;
    ui->lblRecipient->setText(recipientName);
    readHeader();
    readEntries();
    FormShow();
}

bool TdgRcptsPymtsBase::ShowWithPermission(TDBPerm level)
{
    if (level == dpmNoAccess) {
        data_.Prompt().error(QStringLiteral("You do not have permissions to access this data"));
        return false;
    }
    SetPermissions(level);
    exec();
    // The dialog's own result is of no use here, since the Close button ends in reject() even
    // after a save.
    return ReceiptsSaved;
}

// Levels are compared with >=, so the values of TDBPerm must keep rising with the rights they
// give.
void TdgRcptsPymtsBase::SetPermissions(TDBPerm level)
{
    Permissions = level;
    const bool canAdd = level >= dpmAdd;
    ui->btnAdd->setVisible(canAdd);
    ui->btnDelete->setVisible(level >= dpmChange);
    ui->btnSave->setVisible(canAdd);
    ui->btnCancel->setVisible(canAdd);
    // OpenDocument may have filled the panel under another level, so what can be edited is worked
    // out again.
    showEntry();
}

void TdgRcptsPymtsBase::readHeader()
{
    const db::Result h = data_.dbMainSession().select(
        QStringLiteral("SELECT \"DocNo\", \"DocDate\", \"DocTypeID\", \"TotAftTax\", "
                       "\"TotReceived\" FROM \"DocMain\" WHERE \"ID\" = ?"),
        {docID_});
    if (h.size() != 1)
        throw db::EngineError(db::err::RecordChanged,
                              QStringLiteral("The document no longer exists"));
    ui->lblDocNo->setText(h.value(0, QStringLiteral("DocNo")).toString().trimmed());
    ui->lblDocDate->setText(
        data_.CompanyFormatter().formatDate(h.value(0, QStringLiteral("DocDate")).toDate()));
    docTypeID_ = h.value(0, QStringLiteral("DocTypeID")).toInt();
    // Kept as the raw field value, the form in which SignedBalanceDue is given it; showHeader
    // converts it for display.
    totAftTax_ = h.value(0, QStringLiteral("TotAftTax"));
    storedTotal_ = rcptpymt::MoneyOf(h.value(0, QStringLiteral("TotReceived")));
}

// Replaces the rows in memory, so unsaved edits and additions are dropped. The first row becomes
// current, or -1 when there is none.
void TdgRcptsPymtsBase::readEntries()
{
    entries_ = rcptpymt::LoadEntries(data_.dbMainSession(), kind_, docID_);
    // The list must be emptied with the reload, or the next save would be handed the same IDs
    // again.
    deleted_.clear();
    current_ = entries_.empty() ? -1 : 0;
}

void TdgRcptsPymtsBase::FormShow()
{
    // A received total that disagrees with the entries is put right by the next save.
    setSaveEnabled(EntriesTotal() != storedTotal_);
    showList();
    showEntry();
    showHeader();
}

db::Currency TdgRcptsPymtsBase::EntriesTotal() const
{
    db::Currency sum;
    // Each amount is rounded before it is added, so the total agrees with the cents in the list.
    // Three entries of 0.334 count as 0.33 each and give 0.99, where rounding their sum of 1.002
    // would give 1.00.
    for (const rcptpymt::TEntry& e : entries_)
        sum += e.Amount.rounded(2);
    return sum;
}

db::Currency TdgRcptsPymtsBase::BalanceDue() const
{
    return rcptpymt::SignedBalanceDue(docTypeID_, totAftTax_, QVariant::fromValue(EntriesTotal()));
}

bool TdgRcptsPymtsBase::HasChanges() const
{
    return saveEnabled_;
}

// saveEnabled_ is the record of pending changes that HasChanges and closeSaving rely on. Change it
// only here, so that the buttons agree with it.
void TdgRcptsPymtsBase::setSaveEnabled(bool on)
{
    saveEnabled_ = on;
    ui->btnSave->setEnabled(on);
    ui->btnCancel->setEnabled(on);
}

void TdgRcptsPymtsBase::showHeader()
{
    const ui::Formatter& f = data_.CompanyFormatter();
    ui->lblDocTotal->setText(f.formatCurrency(rcptpymt::MoneyOf(totAftTax_)));
    ui->lblTotReceived->setText(f.formatCurrency(EntriesTotal()));
    // A credit note's balance is shown as the document's own amount, not as an entry's.
    const db::Currency due = BalanceDue();
    // For type 2 a balance of -50.00 is shown as 50.00, while aAddExecute still uses the signed
    // value.
    ui->lblBalanceDue->setText(f.formatCurrency(docTypeID_ == 2 ? -due : due));
    ui->btnDelete->setEnabled(!entries_.empty());
}

void TdgRcptsPymtsBase::showList()
{
    showing_ = true;
    // The guard clears the flag on an early return or an exception as well. The flag is not
    // counted, so calling showEntry from inside this method would clear it too soon.
    const auto done = qScopeGuard([this] { showing_ = false; });
    const ui::Formatter& f = data_.CompanyFormatter();
    QTableWidget* g = ui->grdList;
    g->setRowCount(int(entries_.size()));
    for (int row = 0; row < g->rowCount(); ++row) {
        const rcptpymt::TEntry& e = entries_[std::size_t(row)];
        // The texts must stay in the order of the headers set in the constructor; column 3, the
        // amount, is aligned right.
        const QStringList texts = {f.formatDate(e.Date), e.IsNew ? QStringLiteral("(new)") : e.Ref,
                                   e.ChqNo, f.formatNumber(e.Amount, QStringLiteral("#,##0.00"))};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            if (column == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item and deletes the one it replaces.
            g->setItem(row, column, item);
        }
    }
    g->resizeColumnsToContents();
    if (current_ >= 0)
        g->setCurrentCell(current_, 0);
}

void TdgRcptsPymtsBase::showEntry()
{
    showing_ = true;
    const auto done = qScopeGuard([this] { showing_ = false; });
    const bool any = current_ >= 0;
    // Below dpmUpdate only an entry still marked IsNew can be edited, so a user who may just add
    // can correct a new entry but not a stored one. With dpmReadOnly nothing can be edited.
    const bool editable = any && Permissions != dpmReadOnly &&
                          (Permissions >= dpmUpdate || entries_[std::size_t(current_)].IsNew);
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->dtpDate, ui->cmbPymtMode, ui->cmbDescription,
                                         ui->edtChqNo, ui->cmbAccount, ui->edtAmount})
        w->setEnabled(editable);
    if (!any) {
        ui->lblRef->clear();
        ui->edtChqNo->clear();
        ui->edtAmount->clear();
        return;
    }
    const rcptpymt::TEntry& e = entries_[std::size_t(current_)];
    ui->dtpDate->setDate(e.Date.isValid() ? e.Date : kNoDate);
    ui->lblRef->setText(e.IsNew ? QStringLiteral("(given when saved)") : e.Ref);
    ui->cmbPymtMode->setCurrentText(e.PymtMode);
    ui->cmbDescription->setCurrentText(e.Description);
    ui->edtChqNo->setText(e.ChqNo);
    ui->cmbAccount->setCurrentIndex(e.ACCode.isNull() ? -1 : ui->cmbAccount->findData(e.ACCode));
    ui->edtAmount->setText(data_.CompanyFormatter().formatNumber(e.Amount, QStringLiteral("0.00")));
}

// Qt sends row -1 when the grid has no current cell; that and rows past the end leave the
// selection as it is.
void TdgRcptsPymtsBase::SelectRow(int row)
{
    if (row < 0 || std::size_t(row) >= entries_.size())
        return;
    current_ = row;
    showEntry();
}

void TdgRcptsPymtsBase::panelChanged()
{
    if (showing_ || current_ < 0)
        return;
    rcptpymt::TEntry& e = entries_[std::size_t(current_)];
    // The panel is read into a copy, so an amount that cannot be parsed leaves the entry
    // untouched.
    rcptpymt::TEntry now = e;
    now.Date = ui->dtpDate->date() == kNoDate ? QDate() : ui->dtpDate->date();
    now.PymtMode = ui->cmbPymtMode->currentText();
    now.Description = ui->cmbDescription->currentText();
    now.ChqNo = ui->edtChqNo->text();
    now.ACCode = ui->cmbAccount->currentData();
    try {
        // Text for which the parser returns no value counts as zero.
        now.Amount = rcptpymt::ParseAmount(ui->edtAmount->text()).value_or(db::Currency());
    } catch (const std::exception& error) {
        data_.Prompt().error(QString::fromUtf8(error.what()));
        // Puts the stored values back in the panel, which drops the input that failed.
        showEntry();
        return;
    }
    // Leaving the amount box signals even when nothing was typed; without this test that would
    // enable Save.
    if (now.Date == e.Date && now.PymtMode == e.PymtMode && now.Description == e.Description &&
        now.ChqNo == e.ChqNo && now.ACCode == e.ACCode && now.Amount == e.Amount)
        return;
    now.Changed = true;
    e = now;
    setSaveEnabled(true);
    // The list and totals are redrawn but not the panel, since setting the text of a box being
    // typed in would move its cursor.
    showList();
    showHeader();
}

// The entry exists only in memory until a save; its ID is given at once, its reference number by
// the save.
void TdgRcptsPymtsBase::aAddExecute()
{
    RequirePermission(Permissions, dpmAdd);
    rcptpymt::TEntry e;
    e.ID = NewRecordID();
    e.Date = QDate::currentDate();
    e.Description = QStringLiteral("Full Payment");
    e.PymtMode = data_.RegionalTerms.ChequeWord;
    e.ACCode = rcptpymt::DefaultAccount(data_, kind_);
    // The signed balance: an entry against a credit note is negative.
    e.Amount = BalanceDue();
    e.IsNew = true;
    entries_.push_back(e);
    current_ = int(entries_.size()) - 1;
    setSaveEnabled(true);
    showList();
    showEntry();
    showHeader();
    ui->edtAmount->setFocus();
    ui->edtAmount->selectAll();
}

void TdgRcptsPymtsBase::aDeleteExecute()
{
    RequirePermission(Permissions, dpmChange);
    if (entries_.empty() || current_ < 0)
        return;
    if (!data_.Prompt().confirm(DeleteQuestion()))
        return;
    const rcptpymt::TEntry e = entries_[std::size_t(current_)];
    // An entry that was never stored has no row in the database to delete, so only stored ones are
    // noted for the save.
    if (!e.IsNew)
        deleted_ << e.ID;
    entries_.erase(entries_.begin() + current_);
    // Keeps the same position, or the new last row: deleting row 2 of three gives 1, and deleting
    // the only row gives -1.
    current_ = std::min(current_, int(entries_.size()) - 1);
    setSaveEnabled(true);
    showList();
    showEntry();
    showHeader();
    // The deletion is stored as the window closes.
    aCloseExecute();
}

void TdgRcptsPymtsBase::aSaveExecute()
{
    ui::WaitCursor wait;
    data_.Services().SetStatusText(0, QStringLiteral("Saving To Database..."));
    const int row = current_;
    // If this throws, the reload below is skipped and Save stays enabled, so the user can try
    // again.
    rcptpymt::SaveDocumentEntries(data_, kind_, docID_, entries_, deleted_);
    ReceiptsSaved = true;
    // Reading back brings the entries as stored, with the references given by the save.
    readHeader();
    readEntries();
    // readEntries went to the first row; this returns to the same row number, held within the list
    // as it is now.
    current_ = std::min(row, int(entries_.size()) - 1);
    setSaveEnabled(EntriesTotal() != storedTotal_);
    showList();
    showEntry();
    showHeader();
    data_.Services().SetStatusText(0, QString());
}

// Undo is a fresh read, so edits, additions and noted deletions all go together.
void TdgRcptsPymtsBase::aCancelExecute()
{
    readHeader();
    readEntries();
    FormShow();
}

// Takes up what is in the panel and works out the totals again; the database is not read.
void TdgRcptsPymtsBase::btnRefreshClick()
{
    panelChanged();
    showHeader();
}

// True when the window may close. Pending changes are saved without asking; a failed save is
// reported and keeps the window open.
bool TdgRcptsPymtsBase::closeSaving()
{
    if (!saveEnabled_)
        return true;
    try {
        aSaveExecute();
        return true;
    } catch (const std::exception& e) {
        data_.Prompt().error(QString::fromUtf8(e.what()));
        return false;
    }
}

void TdgRcptsPymtsBase::aCloseExecute()
{
    if (closeSaving())
        QDialog::reject();
}

// Qt calls this for the Esc key, so Esc saves pending changes just as Close does.
void TdgRcptsPymtsBase::reject()
{
    aCloseExecute();
}

// Handles the window's own close button. QDialog::closeEvent is not called, as it would go through
// reject() and run the closing check again.
void TdgRcptsPymtsBase::closeEvent(QCloseEvent* event)
{
    if (closeSaving())
        event->accept();
    else
        event->ignore();
}
