// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "mail/UdgNewCustStatements.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVariant>

#include "company/URunGuarded.h"
#include "company/UStatementAgeing.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/Session.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/shell/Utilities.h"
#include "platform/ui/Action.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Guards.h"
#include "platform/ui/HtmlEditor.h"
#include "platform/ui/Prompt.h"
#include "ui_UdgNewCustStatements.h"

namespace {

// Turns customers' open balances into statement messages waiting in the outbox, by way of a
// wizard. A search fills an in-memory customer table with balances aged at the chosen date; the
// balance filter narrows it, and ticks in its Sel column mark the customers. The e-mail page then
// gathers sender, subject and text, and the last page adds one mailbox row per ticked customer.
// The steps share that one table with its filter and cursor, so a change to either affects what
// the later steps see.
QVariant moneyOrNull(db::Currency value)
{
    return value == db::Currency() ? QVariant() : QVariant::fromValue(value);
}

} // namespace

// Runs in the order empty, read, age, fill. The caller's table is opened on first use and keeps
// its filter setting, so btnSearchClick switches the filter off beforehand.
void BuildAgeing(TdmodMain2& data, TSelCustomers& customers, const QDate& statementDate)
{
    // Read and aged first, so that a failed read leaves no rows of an earlier search behind.
    if (!customers.isActive())
        customers.open();
    // Emptied before the documents are read: if the read throws, the grid shows no balances aged
    // at an earlier date.
    customers.emptyTable();
    const std::vector<TCustomerAgeing> aged =
        AgeCustomers(ReadAgeingDocuments(data.dbMainSession()), statementDate);
    // Covers a failure part way through the rows. The row being appended is cancelled before the
    // table is emptied, and the guard declared after this one runs first, so the controls are
    // enabled again by then.
    auto emptyOnError = qScopeGuard([&] {
        customers.cancel();
        customers.emptyTable();
    });
    customers.disableControls();
    auto enable = qScopeGuard([&] { customers.enableControls(); });
    for (const TCustomerAgeing& c : aged) {
        customers.append();
        customers.setValue(QStringLiteral("CustomerID"), c.CustomerID);
        customers.setValue(QStringLiteral("CustomerName"), c.CustomerName);
        // The balance is stored even as a plain figure while the overdue sums go through
        // moneyOrNull: a customer owing 500 with nothing late gets BalDue 500 and four NULL
        // columns, which btnShowClick leaves out.
        customers.setValue(QStringLiteral("BalDue"), QVariant::fromValue(c.Sums.BalDue));
        customers.setValue(QStringLiteral("Overdue"), moneyOrNull(c.Sums.Overdue));
        customers.setValue(QStringLiteral("Overdue30"), moneyOrNull(c.Sums.Overdue30));
        customers.setValue(QStringLiteral("Overdue60"), moneyOrNull(c.Sums.Overdue60));
        customers.setValue(QStringLiteral("Overdue90"), moneyOrNull(c.Sums.Overdue90));
        customers.post();
    }
    // From here the rows are complete, so leaving the function no longer empties the table.
    emptyOnError.dismiss();
    customers.first();
}

// Walks the table in its current filter and turns each ticked row into an outbox message. A table
// that was never opened gives 0 and leaves the mailbox dataset untouched.
int CreateStatementMails(TdmodMain2& data, TSelCustomers& customers, const TStatementSetup& setup)
{
    if (!customers.isActive())
        return 0;
    db::Query& box = data.qMailBox;
    // The parameter has to be set before the dataset opens, since it limits the query to statement
    // messages.
    box.setParam(QStringLiteral("EmailType"), TdmodMain2::kEmailTypeStatement);
    data.OpenDataSet(box);
    // With cached updates the posts below stay in memory until applyUpdates, which is what lets
    // the guard drop them together. The dataset may already be in this mode, hence the test.
    if (!box.cachedUpdates())
        box.beginCachedUpdates();
    // Messages made before an error are dropped with it: nothing half-written is sent later.
    auto dropOnError = qScopeGuard([&] {
        if (box.isEditing())
            box.cancel();
        box.cancelUpdates();
    });
    int made = 0;
    // Taken once before the loop, so messages of one run share a creation date even when it passes
    // midnight.
    const QDate today = QDate::currentDate();
    customers.disableControls();
    auto enable = qScopeGuard([&] { customers.enableControls(); });
    for (customers.first(); !customers.eof(); customers.next()) {
        // BuildAgeing does not set Sel, and an empty QVariant reads as false, so a row nobody
        // ticked is skipped.
        if (!customers.value(QStringLiteral("Sel")).toBool())
            continue;
        const QString customerID = customers.value(QStringLiteral("CustomerID")).toString();
        const TdmodMain2::TContact contact = data.GetCustomerContact(customerID);
        box.append();
        box.setValue(QStringLiteral("EmailTypeID"), TdmodMain2::kEmailTypeStatement);
        box.setValue(QStringLiteral("Created"), today);
        // Created is the day of the run, while Date is the statement date from the wizard; the two
        // often differ, as the wizard proposes the month's last day.
        box.setValue(QStringLiteral("Date"), setup.StatementDate);
        box.setValue(QStringLiteral("FromName"), setup.FromName);
        box.setValue(QStringLiteral("FromEmail"), setup.FromEmail);
        box.setValue(QStringLiteral("BCC"), setup.BCC);
        box.setValue(QStringLiteral("Subject"), setup.Subject);
        // The same text goes into each message with its placeholders still in it; nothing here
        // fills them in for the customer.
        box.setValue(QStringLiteral("Body"), setup.Body);
        box.setValue(QStringLiteral("RecipientID"), customerID);
        box.setValue(QStringLiteral("ToName"), customers.value(QStringLiteral("CustomerName")));
        box.setValue(QStringLiteral("ToContactName"), contact.ContactName);
        box.setValue(QStringLiteral("ToEmail"), contact.Address);
        box.setValue(QStringLiteral("LayoutID"), setup.LayoutID);
        box.setValue(QStringLiteral("DeliveryStatusID"), TdmodMain2::kStatusOutbox);
        // This is the whole balance whichever column the list was filtered on: with BalDue 500 and
        // Overdue 120 the message carries 500.
        box.setValue(QStringLiteral("DocAmount"), customers.value(QStringLiteral("BalDue")));
        box.post();
        ++made;
    }
    // Applied while the guard is still armed, so an error in storing also discards the pending
    // messages.
    box.applyUpdates();
    dropOnError.dismiss();
    return made;
}

// --- the wizard --------------------------------------------------------------------------------

namespace {

// The MainID by which FillStatementLayouts picks the layouts out of RptDetail.
constexpr int kStatementLayouts = 720;
const QString kEmailSection = QStringLiteral("Email");

// Indexed by the position in cbBalanceKind, so the order must match the captions added in the
// constructor: position 2, "Balances > 30 days Overdue", gives Overdue30.
const char* const kBalanceColumns[] = {"BalDue", "Overdue", "Overdue30", "Overdue60", "Overdue90"};

} // namespace

TdgNewCustStatements::TdgNewCustStatements(TdModMain& main, TdmodMain2& data, QWidget* parent)
    : TdlgWizard(parent)
    , main_(main)
    , data_(data)
    , prompt_(data.Prompt())
    , ui_(std::make_unique<Ui::TdgNewCustStatements>())
{
    setObjectName(QStringLiteral("dgNewCustStatements"));
    // Closing only hides the window; whoever created it still owns it and can read its state
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
    ui_->setupUi(pgctrlNewCoy);
    setWindowTitle(tr("Add Customer Statements"));
    setWindowIcon(ui::themeIcon(QStringLiteral("mail-message-new")));
    HelpBtn->hide();
    // With no tabs to click, the user moves by the Back and Next buttons, whose handlers hold the
    // checks of each page.
    pgctrlNewCoy->tabBar()->hide();

    customers_ = new TSelCustomers(data_.memoryTables(), this);
    dsrc_ = new ui::DataSource(this);
    dsrc_->setPrompt(&prompt_);
    dsrc_->setFormatter(&data_.CompanyFormatter());
    customers_->setIndexName(QStringLiteral("ByName"));
    dsrc_->setDataset(customers_);
    grdCustomers_ = new ui::DataGrid(ui_->tshtSelect);
    grdCustomers_->setObjectName(QStringLiteral("grdCustomers"));
    ui_->layGrid->addWidget(grdCustomers_);
    grdCustomers_->setDataSource(dsrc_);
    std::vector<ui::GridColumn> columns;
    for (const char* f :
         {"Sel", "CustomerName", "BalDue", "Overdue", "Overdue30", "Overdue60", "Overdue90"}) {
        auto c = ui::GridColumn::of(QLatin1String(f));
        // Only the tick can be edited; the name and the sums come from the ageing and must stay as
        // computed.
        c.readOnly = QLatin1String(f) != QLatin1String("Sel");
        columns.push_back(c);
    }
    grdCustomers_->setKeyboardInsert(false);
    grdCustomers_->setColumns(std::move(columns));

    ui_->cbBalanceKind->addItems(
        {tr("Balances"), tr("Balances Overdue"), tr("Balances > 30 days Overdue"),
         tr("Balances > 60 days Overdue"), tr("Balances > 90 days Overdue")});
    ui_->edtAmount->setText(QStringLiteral("0"));
    // Stays hidden until a search finds customers; btnSearchClick decides that after each run.
    ui_->pnlFilter->hide();
    ui_->dtpStatementDate->setDisplayFormat(
        ui::Formatter::qtDateFormat(data_.CompanyFormatter().settings().dateFormat));
    const QDate today = QDate::currentDate();
    // Proposes the last day of the current month: on 10 February 2024 daysInMonth() is 29, giving
    // 29 February 2024.
    ui_->dtpStatementDate->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    ui_->btnSearch->setIcon(ui::themeIcon(QStringLiteral("edit-find")));

    editor_ = new ui::HtmlEditor(ui_->tshtEmail);
    editor_->setObjectName(QStringLiteral("edtMessage"));
    ui_->layEditor->addWidget(editor_);
    auto* fields = new QMenu(ui_->btnInsertField);
    // Each pair is a menu caption and the literal text put into the message. InsertField
    // recognises the payment links by their "%Paypal" beginning, so a new one must keep that
    // prefix.
    const std::pair<const char*, const char*> entries[] = {
        {"Own Company Name", "%OwnCompanyName%"},
        {"Statement Date", "%StatementDate%"},
        {"Customer Name", "%CustomerName%"},
        {"Contact Name", "%ContactName%"},
        {"Amount Due", "%AmountDue%"},
        {"Amount Overdue", "%AmountOverDue%"},
        {"Paypal Payment Link - Amount Due", "%PaypalLinkAmountDue%"},
        {"Paypal Payment Link - Amount Overdue", "%PaypalLinkAmountOverDue%"}};
    for (const auto& [caption, placeholder] : entries) {
        QAction* a = fields->addAction(tr(caption));
        const QString text = QLatin1String(placeholder);
        connect(a, &QAction::triggered, this,
                [this, text] { RunGuarded(prompt_, [&] { InsertField(text); }); });
    }
    ui_->btnInsertField->setMenu(fields);

    // Wraps a member function for connect, so that the click handlers run inside RunGuarded with
    // this wizard's prompt. The member pointer is captured by value because the connections
    // outlive the constructor.
    const auto guard = [this](auto f) {
        return [this, f] { RunGuarded(prompt_, [&] { (this->*f)(); }); };
    };
    connect(ui_->btnSearch, &QPushButton::clicked, this,
            guard(&TdgNewCustStatements::btnSearchClick));
    // btnSearchClick disables the button once the list matches the date; a new date makes a search
    // worthwhile again.
    connect(ui_->dtpStatementDate, &QDateEdit::dateChanged, this,
            [this] { ui_->btnSearch->setEnabled(true); });
    connect(ui_->btnShow, &QPushButton::clicked, this, guard(&TdgNewCustStatements::btnShowClick));
    connect(ui_->edtAmount, &QLineEdit::returnPressed, this,
            guard(&TdgNewCustStatements::btnShowClick));
    connect(ui_->edtAmount, &QLineEdit::textChanged, this,
            [this] { ui_->btnShow->setEnabled(true); });
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // filling the list in code does not start the filter.
    connect(ui_->cbBalanceKind, &QComboBox::activated, this,
            guard(&TdgNewCustStatements::btnShowClick));
    connect(ui_->chkSelectAll, &QCheckBox::clicked, this,
            guard(&TdgNewCustStatements::chkSelectAllClick));
    connect(ui_->cbMessage, &QComboBox::activated, this,
            guard(&TdgNewCustStatements::cbMessageChange));
    connect(ui_->btnCanned, &QToolButton::clicked, this, [this] {
        RunGuarded(prompt_, [&] {
            if (ShowCannedMessages)
                ShowCannedMessages();
            // Reloading brings in changes made in that window. It also selects the first message
            // again, which replaces the subject and the text on the page.
            loadCannedMessages();
        });
    });
    connect(ui_->btnFormat, &QPushButton::clicked, this, [this] {
        RunGuarded(prompt_, [&] {
            QString html = editor_->html();
            // The editor window works on a copy of the text, which goes back only when the window
            // reports that it was saved.
            if (EditHtmlText && EditHtmlText(tr("Edit Email Message"), html))
                editor_->setHtml(html);
        });
    });

    auto& reg = main_.RegSettings();
    ui_->edtFromName->setText(reg.readString(kEmailSection, QStringLiteral("FromName"), {}));
    ui_->edtFromEmail->setText(reg.readString(kEmailSection, QStringLiteral("FromEmail"), {}));

    FillStatementLayouts(data_, *ui_->cbLayout);

    FormCreate();
    UpdateWizardButtons();
    resize(780, 520);
}

// The sender is remembered however the wizard ended, cancelled or not. This works because the form
// and its line edits still exist while the destructor body runs.
TdgNewCustStatements::~TdgNewCustStatements()
{
    storeDefaults();
}

// Appends to whatever the list already holds. The report ID travels as item data, and setup()
// reads it back through currentData.
void FillStatementLayouts(TdmodMain2& data, QComboBox& list)
{
    const db::Result layouts = data.dbMainSession().select(
        QStringLiteral("SELECT \"ID\", \"Name\" FROM \"RptDetail\" WHERE \"MainID\" = ? "
                       "ORDER BY \"Name\""),
        {kStatementLayouts});
    for (std::size_t i = 0; i < layouts.size(); ++i)
        list.addItem(layouts.value(i, QStringLiteral("Name")).toString(),
                     layouts.value(i, QStringLiteral("ID")));
}

void StoreSenderDefaults(settings::RegistrySettings& reg, const QString& fromName,
                         const QString& fromEmail)
{
    if (!fromName.trimmed().isEmpty())
        reg.writeString(kEmailSection, QStringLiteral("FromName"), fromName.trimmed());
    if (!fromEmail.trimmed().isEmpty())
        reg.writeString(kEmailSection, QStringLiteral("FromEmail"), fromEmail.trimmed());
}

void TdgNewCustStatements::storeDefaults()
{
    StoreSenderDefaults(main_.RegSettings(), ui_->edtFromName->text(), ui_->edtFromEmail->text());
}

void TdgNewCustStatements::UpdateWizardButtons()
{
    btnBack->setVisible(!IsFirstPage());
    btnOK->setText(IsLastPage() ? tr("C&reate Statements") : tr("&Next >>"));
}

void TdgNewCustStatements::btnSearchClick()
{
    ui::WaitCursor wait;
    // The filter of an earlier Show would otherwise still apply, and both the list and the count
    // would miss customers of the new search.
    customers_->setFiltered(false);
    BuildAgeing(data_, *customers_, ui_->dtpStatementDate->date());
    ui_->pnlFilter->setVisible(customers_->recordCount() > 0);
    // Reached only when the ageing succeeded; after an error the button stays enabled, so the same
    // date can be tried again.
    ui_->btnSearch->setEnabled(false);
    showRecordCount();
}

void TdgNewCustStatements::showRecordCount()
{
    ui_->lblRecordsFound->setText(tr("Records Found: %1").arg(customers_->recordCount()));
}

void TdgNewCustStatements::btnShowClick()
{
    if (!customers_->isActive())
        return;
    const auto amount = db::Currency::fromString(ui_->edtAmount->text().trimmed().isEmpty()
                                                     ? QStringLiteral("0")
                                                     : ui_->edtAmount->text().trimmed());
    // The combo box gives -1 when nothing is chosen; max turns that into 0, the plain balance.
    const QString column =
        QLatin1String(kBalanceColumns[std::max(0, ui_->cbBalanceKind->currentIndex())]);
    // Strictly greater: with 100 entered, 100.00 is left out and 100.01 stays, and a NULL column
    // never matches. Column and amount are captured by value because the filter lives on after
    // this method returns.
    customers_->onFilterRecord = [column, amount](db::Dataset& d) {
        const QVariant v = d.value(column);
        return !v.isNull() && v.value<db::Currency>() > amount;
    };
    // Switched off and on again, so that the new condition is applied even when an earlier Show
    // left the filter on.
    customers_->setFiltered(false);
    customers_->setFiltered(true);
    customers_->first();
    showRecordCount();
    ui_->btnShow->setEnabled(false);
}

// Ticks or clears the rows of the current filter; rows it hides keep the tick they had.
void TdgNewCustStatements::chkSelectAllClick()
{
    if (!customers_->isActive())
        return;
    const bool on = ui_->chkSelectAll->isChecked();
    customers_->disableControls();
    auto enable = qScopeGuard([&] { customers_->enableControls(); });
    for (customers_->first(); !customers_->eof(); customers_->next()) {
        customers_->edit();
        // The filter looks at balance columns alone, so changing Sel cannot make the current row
        // drop out of the view during the walk.
        customers_->setValue(QStringLiteral("Sel"), on);
        customers_->post();
    }
    customers_->first();
}

int TdgNewCustStatements::CountSelectedCustomers()
{
    if (!customers_->isActive())
        return 0;
    // A tick just made in the grid may still be an open edit; it has to be settled before the rows
    // are counted.
    customers_->checkBrowseMode();
    int n = 0;
    // Reads by row number instead of first and next, which leaves the user's current row where it
    // is.
    for (int row = 0; row < customers_->recordCount(); ++row)
        if (customers_->valueAt(row, customers_->fieldByName(QStringLiteral("Sel"))).toBool())
            ++n;
    return n;
}

// Fills canned_ and the combo box side by side, so that position i in one is position i in the
// other; cbMessageChange depends on that.
void TdgNewCustStatements::loadCannedMessages()
{
    canned_.clear();
    ui_->cbMessage->clear();
    const db::Result rows = data_.dbMainSession().select(
        QStringLiteral("SELECT \"MessageName\", \"Subject\", \"MessageText\" FROM "
                       "\"MailBoxCannedMes\" WHERE \"EmailTypeID\" = ? ORDER BY \"MessageName\""),
        {TdmodMain2::kEmailTypeStatement});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ui_->cbMessage->addItem(rows.value(i, QStringLiteral("MessageName")).toString());
        canned_.push_back({rows.value(i, QStringLiteral("Subject")).toString(),
                           rows.value(i, QStringLiteral("MessageText")).toString()});
    }
    if (!canned_.empty()) {
        ui_->cbMessage->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, so the subject and text of the first message
        // are filled in by a direct call.
        cbMessageChange();
    }
}

void TdgNewCustStatements::cbMessageChange()
{
    const int i = ui_->cbMessage->currentIndex();
    // An empty combo box gives -1; the subject and text then stay as they are.
    if (i < 0 || i >= static_cast<int>(canned_.size()))
        return;
    ui_->edtSubject->setText(canned_[i].Subject);
    editor_->setHtml(canned_[i].Html);
}

void TdgNewCustStatements::InsertField(const QString& placeholder)
{
    if (placeholder.startsWith(QLatin1String("%Paypal")) && !data_.PaypalIsSetUp()) {
        prompt_.error(tr("You have not setup your Paypal account. At the main menu, click Go To | "
                         "Company Info | Email page"));
        return;
    }
    // The text lands at the cursor and replaces a selection if there is one.
    editor_->textEdit()->textCursor().insertText(placeholder);
    editor_->textEdit()->setFocus();
}

// Runs whenever the e-mail page is entered, by Next or by Back, so the first canned message, if
// any, is put into the page anew.
void TdgNewCustStatements::showEmailPage()
{
    // The canned messages window is offered only where the opener provides it.
    ui_->btnCanned->setVisible(static_cast<bool>(ShowCannedMessages));
    loadCannedMessages();
}

TStatementSetup TdgNewCustStatements::setup() const
{
    TStatementSetup s;
    s.StatementDate = ui_->dtpStatementDate->date();
    s.FromName = ui_->edtFromName->text().trimmed();
    s.FromEmail = ui_->edtFromEmail->text().trimmed();
    s.BCC = ui_->edtBCC->text().trimmed();
    s.Subject = ui_->edtSubject->text().trimmed();
    s.Body = editor_->bodyHtml();
    // With no layout in the list currentData is invalid, and the ID becomes an empty string.
    s.LayoutID = ui_->cbLayout->currentData().toString();
    return s;
}

// Serves as Next and, on the last page, as the create button. The checks belong to the page being
// left; the code after the base call prepares the page just entered.
void TdgNewCustStatements::btnOKClick()
{
    RunGuarded(prompt_, [&] {
        const int page = GetActivePageIndex();
        if (page == 0 && CountSelectedCustomers() == 0) {
            prompt_.error(tr("You have not selected any customers"));
            return;
        }
        if (page == 1) {
            if (ui_->edtFromName->text().trimmed().isEmpty() ||
                ui_->edtSubject->text().trimmed().isEmpty()) {
                prompt_.error(tr("\"From Name\" or \"Email Subject\" cannot be left blank"));
                return;
            }
            const shell::EmailCheck check =
                TdModMain::ValidateEmailAddress(ui_->edtFromEmail->text().trimmed());
            if (!check.valid) {
                prompt_.error(tr("\"From Email\" is invalid. ") + check.message);
                return;
            }
        }
        if (IsLastPage()) {
            ui::WaitCursor wait;
            CreateStatementMails(data_, *customers_, setup());
            // Reached only when the messages were stored; an exception skips it, so the wizard
            // stays open with the user's choices.
            accept();
            return;
        }
        TdlgWizard::btnOKClick();
        if (GetActivePageIndex() == 1)
            showEmailPage();
        // Counted on arrival, so the figure follows ticks changed after going back.
        if (GetActivePageIndex() == 2)
            ui_->lblCount->setText(
                tr("Number of Statements To Create : %1").arg(CountSelectedCustomers()));
        UpdateWizardButtons();
    });
}

// Goes back without checking the page, so half-filled fields do not hold the user there.
void TdgNewCustStatements::btnBackClick()
{
    TdlgWizard::btnBackClick();
    if (GetActivePageIndex() == 1)
        showEmailPage();
    UpdateWizardButtons();
}
