// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgNewRcptPymt.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "company/UServices.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/db/Session.h"
#include "platform/ui/Action.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/SearchComboBox.h"
#include "records/URecordListParts.h"
#include "ui_UdgNewRcptPymt.h"

using rcptpymt::TKind;

namespace {

// Enters a receipt or payment and spreads its total over the recipient's outstanding documents.
// The amounts live in allocation_, and the grid is only a view of it: cellChanged writes an edit
// there and showRow draws the row anew. SelectRecipient loads the documents, SetTotal takes the
// total, and save validates and stores both. Failures travel as exceptions to run, which shows
// them and leaves the form open. filling_ marks the grid changes made by the code itself, and
// changed_ decides whether closing asks first.
enum Column { colDocNo, colDocDate, colTotal, colReceived, colApplied, colOuts, colDescription };

// The header passes on the text and not the position, so entries may be reordered. Both Check and
// Cheque are listed, and ResetForm selects by the text of ChequeWord.
const QStringList kPymtModes = {
    QStringLiteral("Cash"),        QStringLiteral("Check"),       QStringLiteral("Cheque"),
    QStringLiteral("Money Order"), QStringLiteral("T/ Transfer"), QStringLiteral("Direct Credit"),
    QStringLiteral("Credit Card"), QStringLiteral("Visa"),        QStringLiteral("MC"),
    QStringLiteral("Amex"),        QStringLiteral("EFT POS"),     QStringLiteral("Offset/ Contra"),
    QStringLiteral("Write Off")};

// The description of a row: one of the usual words, or typed.
class DescriptionDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(rcptpymt::DescriptionChoices());
        // The same limit of 20 characters is applied again in cellChanged.
        box->lineEdit()->setMaxLength(20);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    // Writing to the model makes the grid emit cellChanged, and that is how the description gets
    // into allocation_.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }
};

} // namespace

// Ends with FormShow, so the form is filled as soon as it is constructed and Execute only has to
// run it.
TdgNewRcptPymt::TdgNewRcptPymt(TdmodMain2& data, TKind kind, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TdgNewRcptPymt>())
    , data_(data)
    , allocation_(kind)
{
    ui->setupUi(this);
    ui->btnSaveClose->setIcon(ui::themeIcon(QStringLiteral("document-save")));
    ui->btnSaveNew->setIcon(ui::themeIcon(QStringLiteral("document-new")));
    ui->btnClose->setIcon(ui::themeIcon(QStringLiteral("window-close")));
    ui->cmbPymtMode->addItems(kPymtModes);
    QTableWidget* g = ui->grdOutsDocs;
    g->setColumnCount(7);
    g->setHorizontalHeaderLabels({QStringLiteral("Doc. No."), QStringLiteral("Doc. Date"),
                                  QStringLiteral("Doc. Total"), QStringLiteral("Received"),
                                  QStringLiteral("Applied Amt."), QStringLiteral("O/S Amount"),
                                  QStringLiteral("Description")});
    g->horizontalHeader()->setSectionResizeMode(colDescription, QHeaderView::Stretch);
    g->verticalHeader()->hide();
    // The view does not take ownership of a delegate, so the grid is made its parent to have it
    // deleted.
    g->setItemDelegateForColumn(colDescription, new DescriptionDelegate(g));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Double click is left out of the triggers, because it calls grdOutsDocsDblClick and must not
    // open an editor as well.
    g->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::SelectedClicked);

    // activated comes only from the user's choice. The index changes made in SelectRecipient and
    // ResetForm therefore do not load documents again.
    connect(ui->cmbRecipient, &QComboBox::activated, this, [this](int index) {
        run([&] { SelectRecipient(ui->cmbRecipient->itemData(index).toString()); });
    });
    connect(ui->edtTotal, &QLineEdit::editingFinished, this,
            [this] { run([&] { SetTotal(ui->edtTotal->text()); }); });
    // textEdited, unlike textChanged, stays silent on setText and clear, so filling the form from
    // code does not mark it as changed through these two connections.
    connect(ui->edtTotal, &QLineEdit::textEdited, this, [this] { changed_ = true; });
    connect(ui->edtRefNo, &QLineEdit::textEdited, this, [this] { changed_ = true; });
    connect(g, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { run([&] { grdOutsDocsDblClick(row); }); });
    // Connected without run, so cellChanged catches the errors of reading an amount itself.
    connect(g, &QTableWidget::cellChanged, this, &TdgNewRcptPymt::cellChanged);
    connect(ui->btnSaveClose, &QPushButton::clicked, this,
            [this] { run([&] { btnSaveCloseClick(); }); });
    connect(ui->btnSaveNew, &QPushButton::clicked, this,
            [this] { run([&] { btnSaveNewClick(); }); });
    connect(ui->btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    FormShow();
}

// Defined here, where the generated Ui class is complete, as unique_ptr needs that to delete it.
TdgNewRcptPymt::~TdgNewRcptPymt() = default;

// The result is empty unless btnSaveCloseClick got through its save; the return value of exec is
// not used.
std::optional<TRcptPymt> TdgNewRcptPymt::Execute(TdmodMain2& data, TKind kind, QWidget* parent)
{
    TdgNewRcptPymt dialog(data, kind, parent);
    dialog.exec();
    return dialog.LastRcptPymt;
}

// Exceptions must not escape from a slot into Qt's event loop. What follows the throwing call in
// the action is skipped, so a failed save neither closes nor clears the form.
void TdgNewRcptPymt::run(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        data_.Prompt().error(QString::fromUtf8(e.what()));
    }
}

void TdgNewRcptPymt::FormShow()
{
    const bool payment = allocation_.Kind() == TKind::Payment;
    setWindowTitle(payment ? QStringLiteral("New Payment To Vendor")
                           : QStringLiteral("New Receipt From Customer"));
    ui->lblTitle->setText(payment ? QStringLiteral("NEW PAYMENT") : QStringLiteral("NEW RECEIPT"));
    ui->lblTitle->setStyleSheet(
        payment ? QStringLiteral("font-size: 16pt; font-weight: bold; color: red;")
                : QStringLiteral("font-size: 16pt; font-weight: bold;"));
    ui->lblRecipient->setText(payment ? QStringLiteral("Paid &To")
                                      : QStringLiteral("Received &From"));
    const QString symbol = data_.CompanyFormatter().settings().currencySymbol;
    // The symbol replaces %1: with $ as the symbol, a payment reads "Total &Paid ($)", where &
    // marks the shortcut key.
    ui->lblTotal->setText(
        (payment ? QStringLiteral("Total &Paid (%1)") : QStringLiteral("Total &Received (%1)"))
            .arg(symbol));
    ui->lblRefNo->setText(QStringLiteral("%1 or R&ef No#").arg(data_.RegionalTerms.ChequeWord));
    ui->dtpDate->setDisplayFormat(
        ui::Formatter::qtDateFormat(data_.CompanyFormatter().settings().dateFormat));
    ui->dtpDate->setDate(QDate::currentDate());
    // The accounts have to be in the box before ResetForm looks for the default one among them.
    loadLookups();
    ResetForm();
}

void TdgNewRcptPymt::loadLookups()
{
    // Without a connection the lists stay empty and the form still opens; ResetForm makes the same
    // test before it asks for the default account.
    if (!data_.IsConnected())
        return;
    db::Session& s = data_.dbMainSession();
    const int type = allocation_.Kind() == TKind::Payment ? 2 : 1;
    // The first names are listed; typing searches the others.
    SearchRecipients(*ui->cmbRecipient, s, [type] { return type; });
    ui->cmbRecipient->searchFor(QString());
    ui->cmbAccount->clear();
    for (const auto& [text, id] : rcptpymt::BankAccounts(s))
        ui->cmbAccount->addItem(text, id);
}

// Serves both the first display and the next entry after btnSaveNewClick. The date is not touched,
// so a series of entries keeps the date chosen for the first.
void TdgNewRcptPymt::ResetForm()
{
    allocation_.RecipientID.clear();
    allocation_.TotRcvd.reset();
    allocation_.Docs.clear();
    ui->cmbRecipient->setCurrentIndex(-1);
    ui->edtTotal->clear();
    ui->edtRefNo->clear();
    ui->cmbPymtMode->setCurrentText(data_.RegionalTerms.ChequeWord);
    // Payments go out of the payments account, receipts into the receipts account.
    const QVariant account =
        data_.IsConnected() ? rcptpymt::DefaultAccount(data_, allocation_.Kind()) : QVariant();
    // No default account, or one that is not in the list, leaves the box without a selection.
    ui->cmbAccount->setCurrentIndex(account.isNull() ? -1 : ui->cmbAccount->findData(account));
    showDocuments();
    ui->cmbRecipient->setFocus();
    // Comes last, so that nothing done above leaves the emptied form marked as changed.
    changed_ = false;
}

void TdgNewRcptPymt::SelectRecipient(const QString& recipientID)
{
    ui::WaitCursor wait;
    data_.Services().SetStatusText(0, QStringLiteral("Loading Data. Please Wait ..."));
    allocation_.RecipientID = recipientID;
    // Replaces the whole list, so amounts applied to the previous recipient's documents go with
    // it. The total received stays.
    allocation_.Docs =
        rcptpymt::LoadOutstandingDocuments(data_.dbMainSession(), allocation_.Kind(), recipientID);
    const int index = ui->cmbRecipient->findData(recipientID);
    // The box lists only some of the names, so a recipient may be absent from it and is then
    // brought in by ShowRecipient.
    if (index < 0)
        ShowRecipient(*ui->cmbRecipient, data_.dbMainSession(), recipientID);
    else if (index != ui->cmbRecipient->currentIndex())
        ui->cmbRecipient->setCurrentIndex(index);
    showDocuments();
    data_.Services().SetStatusText(0, QStringLiteral("Done"));
}

void TdgNewRcptPymt::SetTotal(const QString& text)
{
    if (ui->edtTotal->text() != text)
        ui->edtTotal->setText(text);
    // If the text cannot be read and this throws, TotRcvd keeps its former value and the text
    // stays in the box for correction.
    allocation_.TotRcvd = rcptpymt::ParseAmount(text);
    // A result without an amount leaves TotRcvd empty and the box as it is. Otherwise 1234.5 is
    // rewritten as 1234.50, given a point as decimal mark.
    if (allocation_.TotRcvd) {
        changed_ = true;
        // The amount as it will be stored, in the company's way of writing money.
        ui->edtTotal->setText(
            data_.CompanyFormatter().formatNumber(*allocation_.TotRcvd, QStringLiteral("0.00")));
    }
    showUnapplied();
}

void TdgNewRcptPymt::showDocuments()
{
    // setItem emits cellChanged, which would take the code's own filling for user input. The guard
    // below resets the flag even if a row throws.
    filling_ = true;
    const auto done = qScopeGuard([this] { filling_ = false; });
    QTableWidget* g = ui->grdOutsDocs;
    g->setRowCount(int(allocation_.Docs.size()));
    for (int row = 0; row < g->rowCount(); ++row)
        showRow(row);
    g->resizeColumnsToContents();
    ui->lblDocCount->setText(QString::number(allocation_.Docs.size()));
    ui->lblTotalOutstanding->setText(
        QStringLiteral("Total Outstanding : %1")
            .arg(data_.CompanyFormatter().formatCurrency(allocation_.TotalOutstanding())));
    showUnapplied();
}

void TdgNewRcptPymt::showRow(int row)
{
    // Inside showDocuments the flag is already true and has to stay so for the rows that follow;
    // called alone, this puts it back to false.
    const bool wasFilling = filling_;
    filling_ = true;
    const auto done = qScopeGuard([this, wasFilling] { filling_ = wasFilling; });
    const rcptpymt::TOutsDoc& d = allocation_.Docs[std::size_t(row)];
    const ui::Formatter& f = data_.CompanyFormatter();
    const auto cell = [&](int column, const QString& text, bool editable) {
        // A new item is made each time; setItem takes ownership of it and deletes the one it
        // replaces.
        auto* item = new QTableWidgetItem(text);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (editable)
            flags |= Qt::ItemIsEditable;
        else
            item->setBackground(palette().alternateBase());
        item->setFlags(flags);
        // Relies on the order of the enum, where colTotal to colOuts, 2 to 5, are the amounts.
        if (column >= colTotal && column <= colOuts)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui->grdOutsDocs->setItem(row, column, item);
    };
    const auto number = [&](db::Currency c) {
        return f.formatNumber(c, QStringLiteral("#,##0.00"));
    };
    cell(colDocNo, d.DocNo.trimmed(), false);
    cell(colDocDate, f.formatDate(d.DocDate), false);
    cell(colTotal, number(d.DocTotal), false);
    cell(colReceived, number(d.Received), false);
    // No applied amount shows as a blank cell, which keeps it apart from an applied 0.00.
    cell(colApplied, d.AppliedAmt ? number(*d.AppliedAmt) : QString(), true);
    cell(colOuts, number(d.OutsAmt()), false);
    cell(colDescription, d.Description, true);
}

void TdgNewRcptPymt::showUnapplied()
{
    ui->lblUnAppAmt->setText(
        data_.CompanyFormatter().formatNumber(allocation_.UnAppAmt(), QStringLiteral("#,##0.00")));
}

void TdgNewRcptPymt::cellChanged(int row, int column)
{
    // Ignores changes made by showRow and showDocuments, and rows for which allocation_ has no
    // document.
    if (filling_ || row < 0 || std::size_t(row) >= allocation_.Docs.size())
        return;
    rcptpymt::TOutsDoc& d = allocation_.Docs[std::size_t(row)];
    // Copied before showRow below replaces the item it comes from.
    const QString text = ui->grdOutsDocs->item(row, column)->text();
    if (column == colApplied) {
        try {
            // When this throws, AppliedAmt is not assigned, and showRow puts the former amount
            // back into the cell.
            d.AppliedAmt = rcptpymt::ParseAmount(text);
        } catch (const std::exception& e) {
            data_.Prompt().error(QString::fromUtf8(e.what()));
        }
        changed_ = true;
    } else if (column == colDescription) {
        d.Description = text.left(20);
    }
    // Redrawing also formats the entry, 1234.5 as 1,234.50 for instance, and brings the O/S amount
    // of the row up to date.
    showRow(row);
    showUnapplied();
}

void TdgNewRcptPymt::grdOutsDocsDblClick(int row)
{
    allocation_.KnockOff(std::size_t(std::max(row, 0)));
    // The grid does not follow allocation_ by itself, so the row is drawn again with its new
    // amounts.
    if (row >= 0 && std::size_t(row) < allocation_.Docs.size())
        showRow(row);
    showUnapplied();
}

// Returns true or throws, never false, so the callers need no test: the lines after their call run
// only when the entry was stored.
bool TdgNewRcptPymt::save()
{
    // What the grid's editor holds counts too.
    if (QWidget* editor = ui->grdOutsDocs->focusWidget(); editor && editor != ui->grdOutsDocs)
        ui->grdOutsDocs->setFocus();
    // Reads the box once more, as its text may not have gone through SetTotal yet. Unreadable text
    // throws here, before anything is written.
    if (!ui->edtTotal->text().isEmpty() || allocation_.TotRcvd)
        SetTotal(ui->edtTotal->text());
    // Runs ahead of the status text and of SaveAllocation, so an exception from it leaves the
    // database and the status bar untouched.
    allocation_.Validate();
    ui::WaitCursor wait;
    data_.Services().SetStatusText(0, QStringLiteral("Saving To Database. Please Wait ..."));
    const rcptpymt::TEntryHeader header{ui->dtpDate->date(), ui->cmbPymtMode->currentText(),
                                        ui->edtRefNo->text(), ui->cmbAccount->currentData()};
    // The references are added only once SaveAllocation has returned, so a failed attempt adds
    // none.
    SavedReferences << rcptpymt::SaveAllocation(data_, allocation_, header);
    data_.Services().SetStatusText(0, QStringLiteral("Done"));
    return true;
}

void TdgNewRcptPymt::btnSaveCloseClick()
{
    const QDate date = ui->dtpDate->date();
    const QString recipient = allocation_.RecipientID;
    save();
    // Set after save, so a failure leaves the result for Execute as it was.
    LastRcptPymt = TRcptPymt{allocation_.Kind() == TKind::Payment, date, recipient};
    changed_ = false;
    accept();
}

void TdgNewRcptPymt::btnSaveNewClick()
{
    save();
    // Reached only after a successful save; otherwise the entry stays in the form to be corrected.
    ResetForm();
}

void TdgNewRcptPymt::btnCloseClick()
{
    // Answering no keeps the form open with its entries; an unchanged form closes without the
    // question.
    if (changed_ && !data_.Prompt().confirm(QStringLiteral("Discard updates done on this form ?")))
        return;
    changed_ = false;
    // The base version is named on purpose: plain reject() is the override below, which would call
    // this method again without end.
    QDialog::reject();
}

// Qt sends Esc and the window's close button here, so they ask the same question as the Close
// button.
void TdgNewRcptPymt::reject()
{
    btnCloseClick();
}
