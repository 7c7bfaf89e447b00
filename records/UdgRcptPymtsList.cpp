// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdgRcptPymtsList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "company/UDBWindowParts.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Action.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/SearchComboBox.h"
#include "records/UDocOperations.h"
#include "records/URecordListParts.h"
#include "records/UdgRcptsPymtsBase.h"
#include "records/UdmodDocData.h"
#include "records/UdmodDocuments.h"
#include "ui_UdgRcptPymtsList.h"

using rcptpymt::TKind;

namespace {

// Positions in kPeriods. The code compares the period box's index with them, so adding or moving a
// name there means changing these numbers too.
constexpr int kCustom = 8;
constexpr int kAnyDate = 9;
constexpr int kThisWeek = 2;

// The order carries meaning: entries 0 to 7 go to PeriodRange by position, so "Last Month" is
// asked for as 5. "Custom" and "Any Date" come after them because they have no computed range.
const QStringList kPeriods = {QStringLiteral("Today"),      QStringLiteral("Yesterday"),
                              QStringLiteral("This Week"),  QStringLiteral("Last Week"),
                              QStringLiteral("This Month"), QStringLiteral("Last Month"),
                              QStringLiteral("This Year"),  QStringLiteral("Last Year"),
                              QStringLiteral("Custom"),     QStringLiteral("Any Date")};

// The file name is appended to GridLayoutFolder. Renaming it or the section loses the column
// widths users have already saved.
const QString kGridLayoutFile = QStringLiteral("RcptPymtsListForm");
const QString kGridLayoutSection = QStringLiteral("grdListing");

} // namespace

// The returned functions hold references to all three arguments, which must therefore outlive the
// result and every window using it. ManageLayouts stays unset here, so the options button is
// disabled unless the caller supplies that function.
TVoucherOutput VoucherOutputFor(TdmodDocuments& documents, TdmodDocData& docs,
                                TDocOperations& operations)
{
    TVoucherOutput out;
    // Relies on AddDocTemplate leaving the new row current in qDocTemplates, as the ID is read
    // from the current row. It is read before the save, so the result does not depend on where
    // saving leaves the cursor.
    out.AddLayout = [&docs, &operations](int voucherType, const QString& name) {
        operations.AddDocTemplate(voucherType, name);
        db::Query& t = docs.qDocTemplates;
        const QString id = t.value(QStringLiteral("ID")).toString();
        // With cached updates the new row exists only in the dataset's buffer until it is saved.
        if (t.cachedUpdates())
            docs.main2().SaveDataSet(t, true, true);
        return id;
    };
    // The entry stands for the current document while it is output, and the document that was
    // current comes back afterwards (an open document window keeps its own); the layout rows
    // must hold the chosen one, which may have been added since they were read.
    const auto run = [&documents, &docs](QWidget* window, const TVoucherDocument& v,
                                         const QString& layoutID,
                                         const std::function<void()>& output) {
        // A full copy, because the fields below overwrite the shared current document in place.
        const TDocument saved = docs.CurrentDocument;
        // A scope guard rather than a last statement, so the former document also comes back when
        // the output throws.
        const auto restore = qScopeGuard([&docs, saved] { docs.CurrentDocument = saved; });
        TDocument& current = docs.CurrentDocument;
        current.DocID = v.DocID;
        current.DocNo = v.DocNo;
        current.DocTypeName = v.DocTypeName;
        // The voucher types are 40 and 42, so narrowing to 16 bits loses nothing.
        current.DocTypeID = static_cast<qint16>(v.DocTypeID);
        documents.VoucherRefNo = v.DocNo;
        documents.DialogParent = window;
        // Three cases: closed rows are opened, open rows lacking the layout are read again, and
        // open rows holding it are left positioned on it by locate().
        db::Query& t = docs.qDocTemplates;
        if (!t.isActive())
            docs.main2().OpenDataSet(t);
        else if (!t.locate({QStringLiteral("ID")}, {layoutID}))
            TdmodMain2::OpenOrRefresh(t, true);
        output();
    };
    // `run` is captured by value because the local goes away when VoucherOutputFor returns. The
    // inner lambda may capture by reference, as it is finished before the call returns.
    out.Preview = [run, &documents](QWidget* window, const TVoucherDocument& v,
                                    const QString& layoutID) {
        run(window, v, layoutID, [&] { documents.PreviewDocument(layoutID, true); });
    };
    out.Print = [run, &documents](QWidget* window, const TVoucherDocument& v,
                                  const QString& layoutID) {
        run(window, v, layoutID, [&] { documents.PrintDocument(layoutID, false, true); });
    };
    out.Email = [run, &documents](QWidget* window, const TVoucherDocument& v,
                                  const QString& layoutID) {
        // The second argument of EmailVoucher is true for a payment voucher (type 42) and false
        // for a receipt voucher (type 40).
        run(window, v, layoutID, [&] {
            documents.EmailVoucher(layoutID, v.DocTypeID == rcptpymt::VoucherType(TKind::Payment));
        });
    };
    return out;
}

// Repeats in memory the conditions that aFindExecute puts in its SQL, so the two must change
// together. Both dates are inclusive: with 3 to 9 March, an entry of 9 March matches and one of 10
// March does not. An empty RecipientID accepts every recipient.
bool FilterMatches(const TFilterCriteria& f, const TRcptPymt& e)
{
    if (f.Payments != e.IsPayment)
        return false;
    if (!f.AnyDate && (e.Date < f.StartDate || e.Date > f.EndDate))
        return false;
    return f.RecipientID.isEmpty() || f.RecipientID == e.RecipientID;
}

TdgRcptPymtsList::TdgRcptPymtsList(TdmodMain2& data, QWidget* parent)
    : TdgDBListBase(data, parent)
    , qRcptPymtList(data.dbMainSession(), this)
    , ui(std::make_unique<Ui::TdgRcptPymtsList>())
{
    setWindowTitle(QStringLiteral("Receipts & Payments List"));
    qRcptPymtList.setObjectName(QStringLiteral("qRcptPymtList"));
    dsrcList->setDataset(&qRcptPymtList);
    auto* criteria = new QWidget(this);
    ui->setupUi(criteria);
    criteria->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The cast is unchecked: it requires the base window's layout to be a QVBoxLayout.
    auto* frame = static_cast<QVBoxLayout*>(layout());
    frame->insertWidget(0, criteria);
    // The criteria above the toolbar, the output bar under the entries it prints.
    ui->pnlOutput->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Moves the output bar out of the criteria widget that setupUi made it in. The grid's index is
    // looked up now because inserting the criteria at 0 has shifted it.
    frame->insertWidget(frame->indexOf(grdListing) + 1, ui->pnlOutput);
    // The criteria take the place of the base's find bar; its Search command stays.
    pnlFindBar->hide();
    auto* btnSearch = new QToolButton(criteria);
    // As the button's default action, aFind gives it its text, enabled state and click, so the
    // code enables and disables just the action.
    btnSearch->setDefaultAction(aFind);
    btnSearch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ui->layRecipient->insertWidget(ui->layRecipient->count() - 1, btnSearch);
    // A widget in a QToolBar is shown or hidden through the action that holds it. Hiding the
    // button alone is not enough, so the loop finds that action and hides it as well.
    btnReceiptsPayments->hide();
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == btnReceiptsPayments)
            a->setVisible(false);
    aFind->setText(QStringLiteral("&Search"));
    ui->btnPreview->setIcon(ui::themeIcon(QStringLiteral("document-print-preview")));
    ui->btnPrint->setIcon(ui::themeIcon(QStringLiteral("document-print")));
    ui->btnEmail->setIcon(ui::themeIcon(QStringLiteral("mail-send")));
    ui->btnOptions->setIcon(ui::themeIcon(QStringLiteral("document-properties")));
    ui->btnShowAll->setIcon(ui::themeIcon(QStringLiteral("view-refresh")));
    ui->cmbPeriod->addItems(kPeriods);
    grdListing->setToolTip(QStringLiteral("Double click a record to edit it"));

    // One permission, PidReceipts, covers new receipts and new payments alike. The check is part
    // of this default function, so a replacement for NewEntry has to make its own.
    NewEntry = [this](TKind kind) -> std::optional<TRcptPymt> {
        if (data_.UserPermission(QStringLiteral("PidReceipts")) < dpmAdd)
            throw db::EngineError(db::err::General,
                                  QStringLiteral("Unable to proceed. You need miminimum Add "
                                                 "permissions to Receipts and Payments"));
        return TdgNewRcptPymt::Execute(data_, kind, this);
    };
    EditDocument = [this](const QString& docID, const QString& name, bool payments) {
        return ShowDocumentRcptPymts(data_, docID, name, payments, Permissions, this);
    };

    // Watching one radio button is enough: choosing the other one unchecks it, which arrives here
    // as false.
    connect(ui->rdoPayments, &QRadioButton::toggled, this,
            [this](bool on) { runCommand([&] { SetKind(on); }); });
    // QComboBox emits activated on a user's choice and not on setCurrentIndex, so SetPeriod can
    // set the box without being called again. Code that sets the index must call SetPeriod itself.
    connect(ui->cmbPeriod, &QComboBox::activated, this,
            [this](int period) { runCommand([&] { SetPeriod(period); }); });
    // Unlike activated, dateChanged is also emitted when code sets a different date, such as
    // SetPeriod filling in a range. criteriaChanged can be repeated without harm.
    connect(ui->dtpFrom, &QDateEdit::dateChanged, this, [this] { criteriaChanged(); });
    connect(ui->dtpTo, &QDateEdit::dateChanged, this, [this] { criteriaChanged(); });
    ShowCompanyDates(data_, {ui->dtpFrom, ui->dtpTo});
    connect(ui->chkRecipient, &QCheckBox::toggled, this, [this](bool on) {
        ui->cmbRecipient->setEnabled(on);
        criteriaChanged();
    });
    // The recipients are searched as their names are typed, never all listed.
    SearchRecipients(
        *ui->cmbRecipient, data_.dbMainSession(),
        [this] { return kind() == TKind::Payment ? 2 : 1; }, true);
    // Both a picked match and typed text count as a change. Neither signal comes from values set
    // in code, which is why SetRecipient reports its change itself.
    connect(ui->cmbRecipient, &QComboBox::activated, this, [this] { criteriaChanged(); });
    connect(ui->cmbRecipient->lineEdit(), &QLineEdit::textEdited, this,
            [this] { criteriaChanged(); });
    connect(ui->btnShowAll, &QPushButton::clicked, this,
            [this] { runCommand([this] { btnShowAllClick(); }); });
    // VoucherOutput is read at the click, not now, because Execute assigns it after the
    // constructor has run.
    connect(ui->btnPreview, &QPushButton::clicked, this, [this] { output(VoucherOutput.Preview); });
    connect(ui->btnPrint, &QPushButton::clicked, this, [this] { output(VoucherOutput.Print); });
    connect(ui->btnEmail, &QPushButton::clicked, this, [this] { output(VoucherOutput.Email); });
    connect(ui->btnOptions, &QPushButton::clicked, this, [this] {
        if (!VoucherOutput.ManageLayouts)
            return;
        runCommand([this] { VoucherOutput.ManageLayouts(this, VoucherType(), ChosenLayout()); });
        // The layouts window may have added, renamed or removed layouts, so the box is filled
        // again.
        runCommand([this] { prepareOutputBar(); });
    });
}

// Covers a window destroyed without passing through done(), which otherwise closes the list.
TdgRcptPymtsList::~TdgRcptPymtsList()
{
    qRcptPymtList.close();
}

// Both members are set before the window is shown, since preparing the output bar and the first
// search read them.
void TdgRcptPymtsList::Execute(TdmodMain2& data, TDBPerm level, QWidget* parent,
                               TVoucherOutput vouchers, const QString& gridLayoutFolder)
{
    TdgRcptPymtsList w(data, parent);
    w.VoucherOutput = std::move(vouchers);
    w.GridLayoutFolder = gridLayoutFolder;
    w.ShowListWithPermission(level);
}

void TdgRcptPymtsList::Execute(TdmodMain2& data, TDBPerm level, QWidget* parent, TdmodDocData& docs,
                               TDocOperations& operations, TdModMain& main,
                               const std::function<void(TdmodDocuments&, TVoucherOutput&)>& wire)
{
    // A local is enough although the vouchers refer to it: the window is itself a local of the
    // Execute called below and is gone before this function returns.
    TdmodDocuments documents(docs, operations, main);
    TVoucherOutput vouchers = VoucherOutputFor(documents, docs, operations);
    // Runs before the vouchers are moved into the window, so functions added here reach its
    // buttons.
    if (wire)
        wire(documents, vouchers);
    Execute(data, level, parent, std::move(vouchers), main.AppDataFolder());
}

// An empty result means that no layout is kept; callers test for it before reading or writing.
QString TdgRcptPymtsList::gridLayoutFile() const
{
    return GridLayoutFolder.isEmpty() ? QString()
                                      : GridLayoutFolder + QLatin1Char('/') + kGridLayoutFile;
}

void TdgRcptPymtsList::done(int result)
{
    // The columns exist once a search has shown them.
    if (columnsShown_ && !gridLayoutFile().isEmpty()) {
        // A layout that cannot be written is not worth keeping the window open for.
        try {
            settings::IniFile file(gridLayoutFile());
            grdListing->saveLayout(file, kGridLayoutSection);
        } catch (const std::exception&) {
        }
    }
    // Closed after the layout is saved and before the base ends the dialog.
    qRcptPymtList.close();
    TdgDBListBase::done(result);
}

// The radio button is the one record of the kind. SetKind closes the list whenever it is called,
// so the rows on show belong to this kind and the row commands can rely on it.
TKind TdgRcptPymtsList::kind() const
{
    return ui->rdoPayments->isChecked() ? TKind::Payment : TKind::Receipt;
}

bool TdgRcptPymtsList::SearchEnabled() const
{
    return aFind->isEnabled();
}

// Shows the window with this week's dates and no rows; nothing is read until the user searches.
// SetPeriod is called explicitly because setting the index does not emit activated.
void TdgRcptPymtsList::FormShow()
{
    TdgDBListBase::FormShow();
    ui->cmbPeriod->setCurrentIndex(kThisWeek);
    SetPeriod(kThisWeek);
    aAdd->setHint(QStringLiteral("New Receipt From Customer"));
    closeList();
}

// Marks the criteria as not yet searched. The listed rows and filter_ still describe the last
// search. The flag is kept beside the action's state so that refreshCommands can restore that
// state.
void TdgRcptPymtsList::criteriaChanged()
{
    searchPending_ = true;
    aFind->setEnabled(true);
}

void TdgRcptPymtsList::refreshCommands()
{
    // Comes first so that the grid's visibility and the Search state set below have the last word.
    ApplyPermissions();
    // An empty grid before the first search, so that the window keeps its shape.
    grdListing->setVisible(true);
    // Search stays as the criteria left it.
    aFind->setEnabled(searchPending_);
}

// Periods 0 to 7 fill both dates and lock them. Custom (8) unlocks the dates as they stand, so
// "This Month" followed by "Custom" starts from this month's range. Any Date (9) hides them with
// their values kept, and aFindExecute then leaves them out of the query.
void TdgRcptPymtsList::SetPeriod(int period)
{
    if (ui->cmbPeriod->currentIndex() != period)
        ui->cmbPeriod->setCurrentIndex(period);
    if (period >= 0 && period < kCustom) {
        const auto [from, to] = TdmodMain2::PeriodRange(period, QDateTime::currentDateTime());
        ui->dtpFrom->setDate(from.date());
        ui->dtpTo->setDate(to.date());
    }
    const bool custom = period == kCustom;
    ui->dtpFrom->setEnabled(custom);
    ui->dtpTo->setEnabled(custom);
    const bool dates = period != kAnyDate;
    ui->dtpFrom->setVisible(dates);
    ui->dtpTo->setVisible(dates);
    ui->lblTo->setVisible(dates);
    criteriaChanged();
}

void TdgRcptPymtsList::SetRecipient(const QString& recipientID)
{
    // Checking or unchecking the box enables or disables the recipient box through its toggled
    // handler.
    ui->chkRecipient->setChecked(!recipientID.isEmpty());
    if (!recipientID.isEmpty())
        ShowRecipient(*ui->cmbRecipient, data_.dbMainSession(), recipientID, true);
    // Needed when the check box already had the right state: toggled is then not emitted, though
    // the recipient may differ.
    criteriaChanged();
}

// Called by the radio button and by code. When code changes the kind, setChecked emits toggled and
// this method runs once more inside itself; that inner call finds the button already right, so it
// goes no deeper, and the steps below are merely repeated.
void TdgRcptPymtsList::SetKind(bool payments)
{
    if (ui->rdoPayments->isChecked() != payments)
        (payments ? ui->rdoPayments : ui->rdoReceipts)->setChecked(true);
    // The rows are of the other kind, and editing, deleting and vouchers take the kind from the
    // radio button, so they must not stay listed.
    closeList();
    ui->chkRecipient->setText(payments ? QStringLiteral("And Vendor &Is")
                                       : QStringLiteral("And Customer &Is"));
    // The matches found so far are recipients of the other kind.
    ui->cmbRecipient->clearMatches();
    aAdd->setHint(payments ? QStringLiteral("New Payment To Vendor")
                           : QStringLiteral("New Receipt From Customer"));
    criteriaChanged();
}

// filter_ keeps the last search's criteria, so code that uses it must first check that the query
// is active, as aAddExecute does.
void TdgRcptPymtsList::closeList()
{
    qRcptPymtList.close();
    // Nothing is listed: every entry of the kind is worth asking for again.
    ui->btnShowAll->setEnabled(true);
    refreshCommands();
    ShowRecordCount();
    prepareOutputBar();
}

// Collects the criteria, builds the query from them and lists the entries. A checked but unchosen
// recipient throws before the old list is closed, so the earlier rows remain.
void TdgRcptPymtsList::aFindExecute()
{
    ui::WaitCursor wait;
    const bool payments = kind() == TKind::Payment;
    const rcptpymt::TKindInfo& info = rcptpymt::Info(kind());
    TFilterCriteria f;
    f.Payments = payments;
    f.AnyDate = ui->cmbPeriod->currentIndex() == kAnyDate;
    f.StartDate = ui->dtpFrom->date();
    f.EndDate = ui->dtpTo->date();
    if (ui->chkRecipient->isChecked()) {
        f.RecipientID = ui->cmbRecipient->currentData().toString();
        if (f.RecipientID.isEmpty())
            throw db::EngineError(db::err::General,
                                  payments ? QStringLiteral("You have not selected a vendor")
                                           : QStringLiteral("You have not selected a customer"));
    }
    // Table and column names cannot be bound as parameters, so they come from the kind's
    // TKindInfo, while the user's values are bound below. "WHERE 1 = 1" lets each optional
    // condition start with AND. The inner joins drop an entry whose document or recipient row does
    // not exist.
    QString sql = QStringLiteral(
                      "SELECT E.\"MainID\", E.\"ID\", E.\"Date\", E.\"%2\" AS \"RefNo\", "
                      "E.\"PymtMode\", E.\"Description\", E.\"ChqNo\", E.\"ACCode\", E.\"Amount\", "
                      "R.\"Name\" AS \"Recipient\", R.\"ContactName\", R.\"Email\", "
                      "D.\"DocNo\" AS \"PaidFor\", D.\"DocDate\", E.\"CreatedBy\", E.\"Created\", "
                      "E.\"LastEditedBy\", E.\"LastEdited\" FROM \"%1\" E "
                      "INNER JOIN \"DocMain\" D ON E.\"MainID\" = D.\"ID\" "
                      "INNER JOIN \"Recipient\" R ON D.\"CustomerID\" = R.\"ID\" WHERE 1 = 1")
                      .arg(info.Table, info.RefColumn);
    if (!f.AnyDate)
        sql += QStringLiteral(" AND E.\"Date\" >= :StartDate AND E.\"Date\" <= :EndDate");
    if (!f.RecipientID.isEmpty())
        sql += QStringLiteral(" AND D.\"CustomerID\" = :RecipientID");
    // Upper case makes the order ignore case, and the ID gives entries with equal references a
    // fixed order.
    sql += QStringLiteral(" ORDER BY UPPER(E.\"%1\"), E.\"ID\"").arg(info.RefColumn);
    qRcptPymtList.close();
    qRcptPymtList.setSql(sql);
    // Mirrors the conditions above: a parameter is set only when its placeholder is in the SQL.
    if (!f.AnyDate) {
        qRcptPymtList.setParam(QStringLiteral("StartDate"), f.StartDate);
        qRcptPymtList.setParam(QStringLiteral("EndDate"), f.EndDate);
    }
    if (!f.RecipientID.isEmpty())
        qRcptPymtList.setParam(QStringLiteral("RecipientID"), f.RecipientID);
    qRcptPymtList.open();
    showColumns();
    // Stored after the open has succeeded, so it describes rows that were really read.
    filter_ = f;
    refreshCommands();
    ShowRecordCount();
    prepareOutputBar();
    // Cleared last: if a step above throws, Search stays available. refreshCommands ran with the
    // flag still set and enabled the action, so it is disabled explicitly here.
    searchPending_ = false;
    aFind->setEnabled(false);
    ui->btnShowAll->setEnabled(true);
}

void TdgRcptPymtsList::showColumns()
{
    // Once per window: a later search keeps the widths that the user gave the columns.
    if (columnsShown_)
        return;
    // The query returns more than is shown: MainID and ID, for example, have no column but
    // identify the row for editing and deleting.
    grdListing->setColumnFields(
        {QStringLiteral("Date"), QStringLiteral("RefNo"), QStringLiteral("PymtMode"),
         QStringLiteral("Recipient"), QStringLiteral("PaidFor"), QStringLiteral("DocDate"),
         QStringLiteral("Description"), QStringLiteral("ChqNo"), QStringLiteral("Amount")});
    grdListing->setColumnTitle(QStringLiteral("PymtMode"), QStringLiteral("Pymt Mode"));
    grdListing->setColumnTitle(QStringLiteral("PaidFor"), QStringLiteral("Paid For"));
    grdListing->setColumnTitle(QStringLiteral("DocDate"), QStringLiteral("Doc Date"));
    grdListing->setColumnTitle(QStringLiteral("ChqNo"), QStringLiteral("Chq No"));
    columnsShown_ = true;
    // Comes after the default columns and titles, because the saved layout is applied to existing
    // columns.
    if (!gridLayoutFile().isEmpty())
        grdListing->restoreLayout(settings::IniFile(gridLayoutFile()), kGridLayoutSection);
}

void TdgRcptPymtsList::btnShowAllClick()
{
    ui->cmbPeriod->setCurrentIndex(kAnyDate);
    SetPeriod(kAnyDate);
    ui->chkRecipient->setChecked(false);
    // Set directly because unchecking an already unchecked box emits no toggled signal.
    ui->cmbRecipient->setEnabled(false);
    aFindExecute();
    // Must follow the search, which enables this button. It stays disabled until another search or
    // closeList, as every entry of the kind is now listed.
    ui->btnShowAll->setEnabled(false);
}

void TdgRcptPymtsList::aRefreshExecute()
{
    if (!qRcptPymtList.isActive())
        return;
    // Repeats the last search with its own parameters. Criteria changed since then are not
    // applied, and Search stays enabled for them.
    qRcptPymtList.refresh();
    ShowRecordCount();
    refreshCommands();
    prepareOutputBar();
}

void TdgRcptPymtsList::aAddExecute()
{
    TdgDBListBase::aAddExecute();
    const std::optional<TRcptPymt> saved = NewEntry(kind());
    // The list is read again only if the new entry belongs in it. With this week's receipts
    // listed, a receipt dated last month leaves the rows alone and enables Search instead. A
    // cancelled window returns no entry and does neither.
    if (qRcptPymtList.isActive() && filter_ && saved && FilterMatches(*filter_, *saved))
        aRefreshExecute();
    else if (saved)
        criteriaChanged();
    refreshCommands();
    prepareOutputBar();
}

void TdgRcptPymtsList::grdListingDblClick()
{
    aEditExecute();
}

void TdgRcptPymtsList::aEditExecute()
{
    db::Dataset& q = qRcptPymtList;
    if (!q.isActive() || q.isEmpty())
        return;
    // Copied before the window opens, since the refresh below moves the query off this row.
    const QString id = q.value(QStringLiteral("ID")).toString();
    const QString mainID = q.value(QStringLiteral("MainID")).toString();
    const bool saved = EditDocument(mainID, q.value(QStringLiteral("Recipient")).toString(),
                                    kind() == TKind::Payment);
    if (!saved)
        return;
    aRefreshExecute();
    // Returns to the edited entry, identified by its document and its own ID together, as in
    // deletion.
    q.locate({QStringLiteral("MainID"), QStringLiteral("ID")}, {mainID, id});
}

void TdgRcptPymtsList::aDeleteExecute()
{
    TdgDBListBase::aDeleteExecute();
    db::Dataset& q = qRcptPymtList;
    const bool payments = kind() == TKind::Payment;
    if (!q.isActive() || q.isEmpty()) {
        data_.Prompt().information(payments ? QStringLiteral("There are no Payments to delete")
                                            : QStringLiteral("There are no Receipts to delete"));
        return;
    }
    // Deleting needs a level above dpmUpdate; with less, nothing happens and no message appears.
    if (Permissions <= dpmUpdate)
        return;
    // One reference may be spread over several documents: the question names the one entry.
    const QString ref = q.value(QStringLiteral("RefNo")).toString().trimmed();
    // Reads, for example, "Delete Receipt Ref# 1001 applied to 2005 ?". The three texts go in
    // through one arg() call, so a percent sign followed by a digit in a reference is not taken
    // for a placeholder.
    if (!data_.Prompt().confirm(
            QStringLiteral("Delete %1 %2 applied to %3 ?")
                .arg(payments ? QStringLiteral("Payment Ref#") : QStringLiteral("Receipt Ref#"),
                     ref, q.value(QStringLiteral("PaidFor")).toString().trimmed())))
        return;
    rcptpymt::DeleteEntry(data_, kind(), q.value(QStringLiteral("MainID")).toString(),
                          q.value(QStringLiteral("ID")).toString());
    aRefreshExecute();
}

// Without a current row the result has empty texts and type 0. The values are listed in the order
// of TVoucherDocument's fields, which must stay in step.
TVoucherDocument TdgRcptPymtsList::CurrentVoucher() const
{
    const db::Dataset& q = qRcptPymtList;
    if (!q.isActive() || q.isEmpty())
        return {};
    return {q.value(QStringLiteral("ID")).toString(),
            q.value(QStringLiteral("RefNo")).toString().trimmed(),
            kind() == TKind::Payment ? QStringLiteral("Payment Ref#")
                                     : QStringLiteral("Receipt Ref#"),
            VoucherType()};
}

// Each item carries its layout ID as data; with no item selected the result is empty.
QString TdgRcptPymtsList::ChosenLayout() const
{
    return ui->cmbLayout->currentData().toString();
}

void TdgRcptPymtsList::prepareOutputBar()
{
    const bool rows = qRcptPymtList.isActive() && !qRcptPymtList.isEmpty();
    // The choice survives a refresh and the layouts window, as long as the layout does.
    const QString before = ChosenLayout();
    ui->cmbLayout->clear();
    // Disabled first: a layout that cannot be made leaves nothing to output with.
    for (QWidget* w : {static_cast<QWidget*>(ui->cmbLayout), static_cast<QWidget*>(ui->btnPreview),
                       static_cast<QWidget*>(ui->btnPrint), static_cast<QWidget*>(ui->btnEmail)})
        w->setEnabled(false);
    ui->pnlOutput->setEnabled(rows);
    if (rows) {
        const rcptpymt::TVoucherLayouts layouts =
            rcptpymt::PrepareVoucherLayouts(data_, kind(), VoucherOutput.AddLayout);
        for (const auto& [id, name] : layouts.Layouts)
            ui->cmbLayout->addItem(name, id);
        // Example: with layouts A and B, A the default and B chosen before, findData gives 1 and B
        // stays. If B has been removed it gives -1, and the second lookup selects A. If that is
        // missing too, the first item is used.
        int index = ui->cmbLayout->findData(before.isEmpty() ? layouts.Chosen : before);
        if (index < 0)
            index = ui->cmbLayout->findData(layouts.Chosen);
        ui->cmbLayout->setCurrentIndex(index < 0 ? 0 : index);
    }
    const bool layout = rows && ui->cmbLayout->count() > 0;
    ui->cmbLayout->setEnabled(layout);
    ui->btnPreview->setEnabled(layout && bool(VoucherOutput.Preview));
    ui->btnPrint->setEnabled(layout && bool(VoucherOutput.Print));
    ui->btnEmail->setEnabled(layout && bool(VoucherOutput.Email));
    // Needs no layout, unlike the other buttons, so the layouts window can be reached even when
    // the box is empty.
    ui->btnOptions->setEnabled(rows && bool(VoucherOutput.ManageLayouts));
}

void TdgRcptPymtsList::output(
    const std::function<void(QWidget*, const TVoucherDocument&, const QString&)>& action)
{
    // Checked again here because the entry and layout passed on must come from a current row.
    if (!action || !qRcptPymtList.isActive() || qRcptPymtList.isEmpty())
        return;
    runCommand([&] { action(this, CurrentVoucher(), ChosenLayout()); });
    // Puts the keyboard back on the entries, so the user can move on to the next one.
    grdListing->setFocus();
}
