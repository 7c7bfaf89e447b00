// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "mail/UdgMailAddressBook.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>

#include "platform/core/Error.h"
#include "platform/db/Datasets.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlText.h"
#include "platform/mail/Error.h"
#include "platform/mail/MailMessage.h"
#include "platform/ui/Action.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Prompt.h"
#include "ui_UdgMailAddressBook.h"

namespace {

// Lets the user build To, CC and BCC lists by picking rows from the database. Two recipient
// queries, one per tab, read the same table and differ in the value of "Type"; a third holds the
// contacts of the current recipient row. Moving in the visible list, changing the tab and
// searching lead to FilterContacts, which re-reads those contacts. Picked addresses go through
// append, which keeps the length limit. The two free functions run the dialog modally and write to
// the caller's lists only after it was accepted.
constexpr int kCustomer = 1;
constexpr int kVendor = 2;

const QString kRecipientColumns = QStringLiteral(
    "SELECT \"ID\", \"Name\", \"ContactName\", \"Email\", \"Mobile\", \"Tel\" FROM \"Recipient\"");

QString q(const char* name)
{
    return db::quoteIdentifier(QLatin1String(name));
}

} // namespace

TdgMailAddressBook::TdgMailAddressBook(db::Session& session, ui::Prompt& prompt, QWidget* parent)
    : TdlgBase(parent)
    , session_(session)
    , prompt_(prompt)
    , ui_(std::make_unique<Ui::TdgMailAddressBook>())
    , customers_(std::make_unique<db::Query>(session))
    , vendors_(std::make_unique<db::Query>(session))
    , contacts_(std::make_unique<db::Query>(session))
{
    setObjectName(QStringLiteral("dgMailAddressBook"));
    ui_->setupUi(Panel1);
    setWindowTitle(tr("Email Address Book"));
    setWindowIcon(ui::themeIcon(QStringLiteral("x-office-address-book")));
    HelpContext = 75;
    customers_->setObjectName(QStringLiteral("qCustomers"));
    vendors_->setObjectName(QStringLiteral("qVendors"));
    contacts_->setObjectName(QStringLiteral("tContacts"));

    // The entries stand in the order of FindKind, because the index is cast to it: entry 2,
    // "Business Name contains the word", is NameContains. A new kind needs the same place in both.
    ui_->cbxFindKind->addItems(
        {tr("Business Or Main Contact Name"), tr("Business Name begins with"),
         tr("Business Name contains the word"), tr("Main Contact contains the words")});
    // Neither query is open yet, so this only sets the SQL. FormShow opens the customers; the
    // vendors are opened when their tab is first chosen.
    requery(*customers_, kCustomer, NameOrContact, {});
    requery(*vendors_, kVendor, NameOrContact, {});
    // A recipient's contacts, found by the key's first column.
    contacts_->setSql(QStringLiteral("SELECT \"MainID\", \"ID\", \"Salutation\", \"Name\", "
                                     "\"Position\", \"Email\", \"Mobile\", \"TelExt\" FROM "
                                     "\"Contact\" WHERE \"MainID\" = :MainID"));
    contacts_->setParam(QStringLiteral("MainID"), QString());

    dsCustomers_ = new ui::DataSource(this);
    dsCustomers_->setDataset(customers_.get());
    dsVendors_ = new ui::DataSource(this);
    dsVendors_->setDataset(vendors_.get());
    dsContacts_ = new ui::DataSource(this);
    dsContacts_->setDataset(contacts_.get());
    setUpGrid(ui_->dbgCustomers, dsCustomers_,
              {{"Name", "Name"},
               {"ContactName", "Main Contact Name"},
               {"Email", "Main Email"},
               {"Mobile", "Mobile"},
               {"Tel", "Tel"}});
    setUpGrid(ui_->dbgVendors, dsVendors_,
              {{"Name", "Name"}, {"ContactName", "Contact Name"}, {"Email", "Email"}});
    setUpGrid(ui_->dbgContacts, dsContacts_,
              {{"Salutation", "Sal"},
               {"Name", "Name"},
               {"Position", "Position"},
               {"Email", "Email"},
               {"Mobile", "Mobile"},
               {"TelExt", "TelExt"}});

    // Both lists signal here, but only the one on show may change the contacts; a move in the
    // hidden list is ignored.
    for (ui::DataSource* source : {dsCustomers_, dsVendors_})
        connect(source, &ui::DataSource::scrolled, this, [this, source] {
            if (source->dataset() == &Recipients())
                FilterContacts();
        });
    connect(ui_->pgcMain, &QTabWidget::currentChanged, this, [this] {
        if (!Recipients().isActive())
            Recipients().open();
        FilterContacts();
        ShowRecordCount();
    });

    connect(ui_->btnTo, &QPushButton::clicked, this, [this] { btnToClick(); });
    connect(ui_->btnCC, &QPushButton::clicked, this, [this] { AddRecipient(ui_->edtCC); });
    connect(ui_->btnBCC, &QPushButton::clicked, this, [this] { AddRecipient(ui_->edtBCC); });
    ui_->btnTo->setIcon(ui::themeIcon(QStringLiteral("go-next")));
    ui_->btnCC->setIcon(ui::themeIcon(QStringLiteral("go-next")));
    ui_->btnBCC->setIcon(ui::themeIcon(QStringLiteral("go-next")));
    connect(ui_->dbgCustomers, &ui::DataGrid::recordDoubleClicked, this,
            [this] { AddRecipient(ui_->edtTo); });
    connect(ui_->dbgVendors, &ui::DataGrid::recordDoubleClicked, this,
            [this] { AddRecipient(ui_->edtTo); });
    connect(ui_->dbgContacts, &ui::DataGrid::recordDoubleClicked, this,
            [this] { AddContact(ui_->edtTo); });
    for (ui::DataGrid* grid : {ui_->dbgCustomers, ui_->dbgVendors, ui_->dbgContacts}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        const bool contact = grid == ui_->dbgContacts;
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid, contact](const QPoint& at) { popupMenu(grid, contact, at); });
        grid->installEventFilter(this);
    }

    const auto find = [this] {
        Find(FindKind(ui_->cbxFindKind->currentIndex()), ui_->edtFind->text());
    };
    connect(ui_->btnFind, &QPushButton::clicked, this, find);
    connect(ui_->edtFind, &QLineEdit::returnPressed, this, find);
    connect(ui_->btnShowAll, &QPushButton::clicked, this, [this] { ShowAll(); });
    ui_->btnFind->setIcon(ui::themeIcon(QStringLiteral("edit-find")));
    // Enter in the find text finds; it does not end the dialog.
    ui_->btnFind->setAutoDefault(false);
    ui_->btnShowAll->setAutoDefault(false);
    resize(900, 520);
}

TdgMailAddressBook::~TdgMailAddressBook() = default;

void TdgMailAddressBook::setUpGrid(ui::DataGrid* grid, ui::DataSource* source,
                                   const std::vector<std::pair<const char*, const char*>>& columns)
{
    grid->setDataSource(source);
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->verticalHeader()->hide();
    QStringList fields;
    for (const auto& [field, title] : columns)
        fields << QLatin1String(field);
    grid->setColumnFields(fields);
    for (const auto& [field, title] : columns)
        grid->setColumnTitle(QLatin1String(field), tr(title));
    grid->horizontalHeader()->setStretchLastSection(true);
}

void TdgMailAddressBook::popupMenu(ui::DataGrid* grid, bool contact, const QPoint& at)
{
    QMenu menu(this);
    const std::pair<QString, QLineEdit*> entries[] = {{tr("Add To To List"), ui_->edtTo},
                                                      {tr("Add To CC List"), ui_->edtCC},
                                                      {tr("Add To BCC List"), ui_->edtBCC}};
    for (const auto& [text, target] : entries) {
        QLineEdit* field = target;
        menu.addAction(text, this, [this, contact, field] {
            contact ? AddContact(field) : AddRecipient(field);
        });
    }
    // The point comes in viewport coordinates, as Qt reports it for scroll areas. exec returns
    // once the menu has closed, so the menu can live on the stack.
    menu.exec(grid->viewport()->mapToGlobal(at));
}

void TdgMailAddressBook::SetLists(const QString& to, const QString& cc, const QString& bcc)
{
    ui_->edtTo->setText(to);
    ui_->edtCC->setText(cc);
    ui_->edtBCC->setText(bcc);
}

// The field's text as it stands, so a filled list that was left alone after FormShow still ends
// with ", ".
QString TdgMailAddressBook::To() const
{
    return ui_->edtTo->text();
}

QString TdgMailAddressBook::CC() const
{
    return ui_->edtCC->text();
}

QString TdgMailAddressBook::BCC() const
{
    return ui_->edtBCC->text();
}

// Applying it twice changes nothing: "ann" becomes "ann, ", which is trimmed to "ann," and gets
// its blank back. FormShow and append can therefore both call it on the same text.
QString TdgMailAddressBook::NormalizeList(const QString& list)
{
    const QString trimmed = list.trimmed();
    if (trimmed.isEmpty())
        return {};
    return trimmed +
           (trimmed.endsWith(QLatin1Char(',')) ? QStringLiteral(" ") : QStringLiteral(", "));
}

// FormShow runs on the first show only; a later one keeps the tab and the lists as the user left
// them.
void TdgMailAddressBook::showEvent(QShowEvent* event)
{
    TdlgBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

bool TdgMailAddressBook::eventFilter(QObject* watched, QEvent* event)
{
    // The buttons take no focus, so the list the user was in decides what "To -->" adds.
    if (event->type() == QEvent::FocusIn)
        contactsFocused_ = watched == ui_->dbgContacts;
    return TdlgBase::eventFilter(watched, event);
}

// Starts on the customers tab. The contacts and the count are brought up to date here as well as
// in the tab's handler, because choosing a tab that is already current sends no signal.
void TdgMailAddressBook::FormShow()
{
    ui_->pgcMain->setCurrentWidget(ui_->tsCustomers);
    if (!customers_->isActive())
        customers_->open();
    for (QLineEdit* e : {ui_->edtTo, ui_->edtCC, ui_->edtBCC})
        e->setText(NormalizeList(e->text()));
    FilterContacts();
    ShowRecordCount();
    ui_->dbgCustomers->setFocus();
}

bool TdgMailAddressBook::VendorsShown() const
{
    return ui_->pgcMain->currentWidget() == ui_->tsVendors;
}

// The query behind the visible tab. Adding, searching and counting go through it and so follow the
// tab.
db::Query& TdgMailAddressBook::Recipients() const
{
    return VendorsShown() ? *vendors_ : *customers_;
}

// Re-reads the contacts for the current recipient; with a closed or empty list the key is an empty
// text.
void TdgMailAddressBook::FilterContacts()
{
    db::Query& recipients = Recipients();
    const QString id = recipients.isActive() && !recipients.isEmpty()
                           ? recipients.value(QStringLiteral("ID")).toString()
                           : QString();
    // The same recipient again: the open result stays, and with it the contact the user had
    // selected.
    if (contacts_->isActive() && contacts_->param(QStringLiteral("MainID")).toString() == id)
        return;
    contacts_->disableControls();
    // The guard switches the controls on again also when open throws; without it the grid would
    // stay frozen.
    const auto enable = qScopeGuard([this] { contacts_->enableControls(); });
    contacts_->close();
    contacts_->setParam(QStringLiteral("MainID"), id);
    contacts_->open();
}

// The limit counts the separator. A field of 98 characters without a final comma becomes 100; an
// address of 50 then makes 150 and is added, one of 51 is refused and the field stays as it was.
void TdgMailAddressBook::append(QLineEdit* target, const QString& address)
{
    const QString list = NormalizeList(target->text());
    if (list.size() + address.size() > kMaxListLength) {
        prompt_.error(tr("Recipient List cannot be more than %1 Characters").arg(kMaxListLength));
        return;
    }
    target->setText(list + address);
}

// Uses the main contact's name, not the business name. The test is made on the formatted address,
// so a closed or empty list and a row that yields no address end in the same message.
void TdgMailAddressBook::AddRecipient(QLineEdit* target)
{
    db::Query& recipients = Recipients();
    const QString address =
        recipients.isActive() && !recipients.isEmpty()
            ? mail::formatAddress(recipients.value(QStringLiteral("ContactName")).toString(),
                                  recipients.value(QStringLiteral("Email")).toString())
            : QString();
    if (address.isEmpty()) {
        prompt_.error(tr("Recipient does not have an email addressed specified"));
        return;
    }
    append(target, address);
}

// The e-mail is trimmed before the test, so one made of blanks counts as missing.
void TdgMailAddressBook::AddContact(QLineEdit* target)
{
    const QString email = contacts_->isActive() && !contacts_->isEmpty()
                              ? contacts_->value(QStringLiteral("Email")).toString().trimmed()
                              : QString();
    if (email.isEmpty()) {
        prompt_.error(tr("Contact does not have an email addressed defined"));
        return;
    }
    append(target, mail::formatAddress(contacts_->value(QStringLiteral("Name")).toString(), email));
}

// Only this button looks at the focus. The CC and BCC buttons take the recipient; a contact gets
// into those lists through the context menu.
void TdgMailAddressBook::btnToClick()
{
    if (contactsFocused_)
        AddContact(ui_->edtTo);
    else
        AddRecipient(ui_->edtTo);
}

// Builds the SQL for one recipient type and sets its parameters. An empty text adds no condition,
// so the kind is then without effect. A query that was closed stays closed, which lets the
// constructor call this without reading anything.
void TdgMailAddressBook::requery(db::Query& query, int type, FindKind kind, const QString& text)
{
    const db::Dialect& dialect = session_.dialect();
    QString sql = kRecipientColumns + QStringLiteral(" WHERE \"Type\" = %1").arg(type);
    // The text is always a parameter, so a quote in it is looked for as it stands.
    const QString pattern = QStringLiteral("%") + db::escapeLike(text) + QStringLiteral("%");
    const bool criteria = !text.isEmpty();
    if (criteria) {
        switch (kind) {
        case NameOrContact:
            // A match in either column is enough. Without the brackets the OR would bind weaker
            // than the AND and let in rows of the other type.
            sql += QStringLiteral(" AND (%1 OR %2)")
                       .arg(dialect.containsInsensitive(q("ContactName"), QStringLiteral(":Find")),
                            dialect.containsInsensitive(q("Name"), QStringLiteral(":Find2")));
            break;
        case NameBeginsWith:
            sql += QStringLiteral(" AND ") +
                   dialect.beginsWithInsensitive(q("Name"), QStringLiteral(":Find"),
                                                 QStringLiteral(":FindBelow"));
            break;
        case NameContains:
            sql += QStringLiteral(" AND ") +
                   dialect.containsInsensitive(q("Name"), QStringLiteral(":Find"));
            break;
        case ContactContains:
            sql += QStringLiteral(" AND ") +
                   dialect.containsInsensitive(q("ContactName"), QStringLiteral(":Find"));
            break;
        }
    }
    const bool wasOpen = query.isActive();
    query.disableControls();
    const auto enable = qScopeGuard([&] { query.enableControls(); });
    // The SQL and its parameters are changed while the query is closed. "ID" as the second sort
    // key gives recipients of the same name a fixed order from page to page.
    query.close();
    // The list reads a page at a time as the user scrolls; the engine counts the rest.
    query.setPagedSql(sql, dialect.caseInsensitive(q("Name")) + QStringLiteral(", \"ID\""));
    // The names set here must be those the switch put into the SQL. The prefix search takes the
    // raw text, the others the pattern, which for "smith" is "%smith%".
    if (criteria && kind == NameBeginsWith) {
        query.setParam(QStringLiteral("Find"), text);
        query.setParam(QStringLiteral("FindBelow"), db::Dialect::BeginsWithBound(text));
    } else if (criteria) {
        query.setParam(QStringLiteral("Find"), pattern);
        if (kind == NameOrContact)
            query.setParam(QStringLiteral("Find2"), pattern);
    }
    if (wasOpen)
        query.open();
}

// Replaces the condition of the visible tab only; the other tab keeps its last search. A query
// that requery left closed is opened here.
void TdgMailAddressBook::Find(FindKind kind, const QString& text)
{
    requery(Recipients(), VendorsShown() ? kVendor : kCustomer, kind, text);
    if (!Recipients().isActive())
        Recipients().open();
    FilterContacts();
    ShowRecordCount();
}

// The empty text drops the condition, so the kind passed does not matter; the one chosen in the
// combo box stays.
void TdgMailAddressBook::ShowAll()
{
    ui_->edtFind->clear();
    Find(NameOrContact, {});
}

void TdgMailAddressBook::ShowRecordCount()
{
    const db::Query& recipients = Recipients();
    ui_->lblRecordCount->setText(
        tr("Records Found : %1").arg(recipients.isActive() ? recipients.recordCount() : 0));
}

bool EditAddressLists(db::Session& session, ui::Prompt& prompt, QString& to, QString& cc,
                      QString& bcc, QWidget* parent)
{
    TdgMailAddressBook book(session, prompt, parent);
    book.SetLists(to, cc, bcc);
    if (book.exec() != QDialog::Accepted)
        return false;
    to = book.To();
    cc = book.CC();
    bcc = book.BCC();
    return true;
}

namespace {

// Turns lines into one text for an edit field. Blank lines are dropped, so "ann", " ", "bob" gives
// "ann, bob" without an empty entry.
QString listOf(const QStringList& lines)
{
    QStringList items;
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty())
            items << line.trimmed();
    return items.join(QStringLiteral(", "));
}

} // namespace

// To be called before the dialog runs: btnOKClick fills the line lists only in this mode, and
// otherwise ToLines and CcLines stay empty.
void TdgMailAddressBook::UseLineLists()
{
    lineLists_ = true;
    ui_->btnBCC->hide();
    ui_->edtBCC->hide();
}

// In line mode both fields are parsed before the base class handles OK, so that step is reached
// only with lists that could be read.
void TdgMailAddressBook::btnOKClick()
{
    if (lineLists_) {
        // An address typed into a list that cannot be read keeps the dialog open.
        try {
            for (auto [field, lines] :
                 {std::pair{ui_->edtTo, &toLines_}, std::pair{ui_->edtCC, &ccLines_}}) {
                // An earlier OK may have stopped with an error after filling a list; without the
                // clear its addresses would be there twice.
                lines->clear();
                for (const mail::Address& a : mail::parseAddressList(field->text()))
                    *lines << a.toDisplayText();
            }
        } catch (const mail::MailError& e) {
            prompt_.error(e.message());
            return;
        }
    }
    TdlgBase::btnOKClick();
}

// The lines come back in the form toDisplayText gives them, so their wording can differ even if
// the user changed nothing.
bool ShowAddressBook(db::Session& session, ui::Prompt& prompt, QStringList& toLines,
                     QStringList& ccLines, QWidget* parent)
{
    TdgMailAddressBook book(session, prompt, parent);
    book.UseLineLists();
    book.SetLists(listOf(toLines), listOf(ccLines), {});
    if (book.exec() != QDialog::Accepted)
        return false;
    toLines = book.ToLines();
    ccLines = book.CcLines();
    return true;
}
