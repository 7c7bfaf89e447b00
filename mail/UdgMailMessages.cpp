// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "mail/UdgMailMessages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include "company/URunGuarded.h"
#include "company/UdmodClient.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "mail/UStatementSender.h"
#include "mail/UdgMailMes.h"
#include "mail/UdgMailSendTest.h"
#include "platform/db/Dialect.h"
#include "platform/db/Session.h"
#include "platform/db/SqlText.h"
#include "platform/mail/SmtpSettings.h"
#include "platform/ui/Action.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "ui_UdgMailMessages.h"

namespace {
// Lists the customer statement messages of one folder and period, and lets the user edit, preview,
// delete and send them. Search fills data_.qMailBox from the filter controls, and the grid, the
// editor and the send actions all work on that query's rows. Sending is handed to sender_, whose
// signals drive the log, the progress bar and the end of the run. SetBusy locks the controls that
// could change the list during a run, and the finished handler unlocks them and searches again.
// The buttons follow the rows, the folder and the busy state through UpdateOutputActions.
constexpr int kThisMonth = 4;
// Both constants are positions in cbPeriod, counted from 0: Today is 0, This Month 4 and Custom 8.
// Inserting or reordering periods means changing them too, as well as what PeriodRange expects.
constexpr int kCustom = 8;
} // namespace

// The order matters: the sender exists before anything asks Busy(), the filter controls are filled
// before Search reads them, and EditMessage is set before Search, whose UpdateOutputActions
// enables the buttons by it.
TdgMailMessages::TdgMailMessages(TdModMain& main, TdmodMain2& data, TdmodClient& client,
                                 TDBPerm level, QWidget* parent)
    : QDialog(parent)
    , main_(main)
    , data_(data)
    , client_(client)
    , prompt_(data.Prompt())
    , level_(level)
    , ui_(std::make_unique<Ui::TdgMailMessages>())
{
    setObjectName(QStringLiteral("dgMailMessages"));
    ui_->setupUi(this);
    setWindowTitle(tr("Customer Statements"));
    setWindowIcon(ui::themeIcon(QStringLiteral("mail-send")));

    dsrc_ = new ui::DataSource(this);
    dsrc_->setPrompt(&prompt_);
    dsrc_->setFormatter(&data_.CompanyFormatter());
    dsrc_->setAutoEdit(false);
    dsrc_->setDataset(&data_.qMailBox);
    grid_ = new ui::DataGrid(this);
    grid_->setObjectName(QStringLiteral("grdMessages"));
    grid_->setReadOnly(true);
    ui_->layGrid->addWidget(grid_);
    grid_->setDataSource(dsrc_);
    const std::pair<const char*, const char*> columns[] = {
        {"Created", "Created"},  {"Date", "Date"},       {"ToName", "To"},
        {"ToEmail", "To Email"}, {"Subject", "Subject"}, {"DeliveryStatus", "Status"},
        {"SentOn", "Sent On"},   {"SentBy", "Sent By"},  {"Remarks", "Remarks"}};
    std::vector<ui::GridColumn> gc;
    for (const auto& [field, title] : columns) {
        auto c = ui::GridColumn::of(QLatin1String(field));
        c.title = tr(title);
        gc.push_back(c);
    }
    grid_->setColumns(std::move(gc));

    sender_ = new TStatementSender(data_, MailTransport(), this);
    connect(sender_, &TStatementSender::logLine, this,
            [this](const QString& line, bool timed) { AddLogLine(line, timed); });
    // One step per message; the send actions set the range to the number of messages before they
    // start.
    connect(sender_, &TStatementSender::messageDone, this,
            [this] { ui_->pbSend->setValue(ui_->pbSend->value() + 1); });
    // The end of a run, single or all. sendingOne_ and the failure count are taken first, since
    // the flag is reset for the next run. The controls are unlocked before Search, which rereads
    // the rows to show their new status.
    connect(sender_, &TStatementSender::finished, this, [this] {
        const bool one = sendingOne_;
        sendingOne_ = false;
        const bool failed = sender_->FailedCount() > 0;
        SetBusy(false);
        RunGuarded(prompt_, [&] { Search(); });
        if (one && failed) {
            const QStringList log = LogLines();
            QString error;
            // The last matching line wins. A line must start with this exact translated text, so
            // the sender has to log the failure under the same wording and untimed: a timed line
            // starts with the clock and is passed over.
            for (const QString& l : log)
                if (l.startsWith(tr("Failed To Send Message : ")))
                    error = l.mid(tr("Failed To Send Message : ").size());
            prompt_.error(tr("FAILED TO SEND : %1").arg(error));
        }
        // Within this condition one && failed is false, so the call hides the panel. After a
        // single failed send the call is skipped and the panel stays with its log.
        if (!one || !failed)
            ui_->pnlStatus->setVisible(one && failed);
    });

    // Search takes position 0 as the message date and the other one as the created date, so the
    // order of the two entries is fixed.
    ui_->cbFind->addItems({tr("By Date"), tr("By Created Date")});
    ui_->cbFind->setCurrentIndex(1);
    ui_->cbPeriod->addItems({tr("Today"), tr("Yesterday"), tr("This Week"), tr("Last Week"),
                             tr("This Month"), tr("Last Month"), tr("This Year"), tr("Last Year"),
                             tr("Custom")});
    const QString dateFormat =
        ui::Formatter::qtDateFormat(data_.CompanyFormatter().settings().dateFormat);
    ui_->dtpStart->setDisplayFormat(dateFormat);
    ui_->dtpEnd->setDisplayFormat(dateFormat);
    // The signal is connected only further down, so this preset does not trigger periodChanged and
    // the dates need the explicit call.
    ui_->cbPeriod->setCurrentIndex(kThisMonth);
    periodChanged();
    connect(ui_->cbPeriod, &QComboBox::currentIndexChanged, this, [this] { periodChanged(); });

    auto* folders = new QButtonGroup(this);
    const std::pair<QToolButton*, Folder> buttons[] = {{ui_->btnAll, All},
                                                       {ui_->btnDrafts, Drafts},
                                                       {ui_->btnOutbox, Outbox},
                                                       {ui_->btnSentBox, SentBox},
                                                       {ui_->btnFailedBox, FailedBox}};
    // Matched to the buttons above by position: both lists must keep the same order and length.
    const char* icons[] = {"folder", "accessories-text-editor", "mail-send", "emblem-default",
                           "dialog-error"};
    int i = 0;
    for (const auto& [button, folder] : buttons) {
        folders->addButton(button);
        button->setIcon(ui::themeIcon(QLatin1String(icons[i++])));
        // Each button captures its own copy of the folder, as the loop variable is gone when the
        // click comes.
        connect(button, &QToolButton::clicked, this,
                [this, f = folder] { RunGuarded(prompt_, [&] { SetFolder(f); }); });
    }
    // setChecked does not emit clicked, so no search runs here; the first one comes at the end of
    // the constructor.
    ui_->btnOutbox->setChecked(true);

    const auto guard = [this](auto f) {
        return [this, f] { RunGuarded(prompt_, [&] { (this->*f)(); }); };
    };
    connect(ui_->btnSearch, &QPushButton::clicked, this, guard(&TdgMailMessages::Search));
    connect(ui_->edtSearch, &QLineEdit::returnPressed, this, guard(&TdgMailMessages::Search));
    connect(ui_->btnRefresh, &QPushButton::clicked, this, guard(&TdgMailMessages::Search));
    connect(ui_->btnSend, &QPushButton::clicked, this, guard(&TdgMailMessages::aSendExecute));
    connect(ui_->btnSendAll, &QPushButton::clicked, this, guard(&TdgMailMessages::aSendAllExecute));
    connect(ui_->btnPreviewCover, &QPushButton::clicked, this,
            guard(&TdgMailMessages::aPreviewCoverExecute));
    connect(ui_->btnPreviewStatement, &QPushButton::clicked, this, [this] {
        RunGuarded(prompt_, [&] {
            if (currentID().isEmpty())
                prompt_.error(tr("You have not selected a message"));
            else if (PreviewStatement) {
                ui::WaitCursor wait;
                PreviewStatement(currentID());
            }
        });
    });
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->btnAdd, &QPushButton::clicked, this, [this] {
        RunGuarded(prompt_, [&] {
            // New statements are shown by switching to the outbox. Checking the button alone would
            // not search, hence the SetFolder call.
            if (AddStatements && AddStatements()) {
                ui_->btnOutbox->setChecked(true);
                SetFolder(Outbox);
            }
        });
    });
    // Shared by the Edit button and a double click in the grid. Search runs afterwards because a
    // saved message may have changed its status and so belong to another folder.
    const auto edit = [this] {
        RunGuarded(prompt_, [&] {
            if (currentID().isEmpty())
                prompt_.error(tr("You have not selected a message"));
            else if (EditMessage) {
                EditMessage(false);
                Search();
            }
        });
    };
    connect(ui_->btnEdit, &QPushButton::clicked, this, edit);
    connect(grid_, &QAbstractItemView::doubleClicked, this, edit);
    auto* del = new QMenu(ui_->btnDelete);
    QAction* delOne = del->addAction(tr("Delete Selected"));
    delOne->setToolTip(tr("Delete the selected message only"));
    QAction* delAll = del->addAction(tr("Delete All"));
    delAll->setToolTip(tr("Delete all messages in the list"));
    connect(delOne, &QAction::triggered, this, guard(&TdgMailMessages::aDeleteSelectedExecute));
    connect(delAll, &QAction::triggered, this, guard(&TdgMailMessages::aDeleteAllExecute));
    ui_->btnDelete->setMenu(del);
    connect(ui_->btnServers, &QToolButton::clicked, this, [this] {
        RunGuarded(prompt_, [&] {
            if (client_.ShowMailServers)
                client_.ShowMailServers();
            // The server list may have been changed in that window, so it is read again, which
            // also selects the default server anew.
            fillServers();
        });
    });
    ui_->btnAdd->setIcon(ui::themeIcon(QStringLiteral("mail-message-new")));
    ui_->btnEdit->setIcon(ui::themeIcon(QStringLiteral("accessories-text-editor")));
    ui_->btnDelete->setIcon(ui::themeIcon(QStringLiteral("edit-delete")));
    ui_->btnRefresh->setIcon(ui::themeIcon(QStringLiteral("view-refresh")));
    ui_->btnSearch->setIcon(ui::themeIcon(QStringLiteral("edit-find")));
    ui_->btnSend->setIcon(ui::themeIcon(QStringLiteral("mail-send")));
    ui_->btnSendAll->setIcon(ui::themeIcon(QStringLiteral("mail-send-receive")));
    ui_->btnClose->setIcon(ui::themeIcon(QStringLiteral("window-close")));
    ui_->pnlStatus->hide();
    const bool canEdit = level_ >= dpmAdd;
    for (QWidget* w : {static_cast<QWidget*>(ui_->btnAdd), static_cast<QWidget*>(ui_->btnEdit),
                       static_cast<QWidget*>(ui_->btnDelete)})
        w->setVisible(canEdit);

    // The message editor of this window; the opener may put another in its place.
    EditMessage = [this](bool preview) {
        // The editor loads the current row in its constructor. For a preview, SetPreview then
        // replaces the body with the filled-in text and locks the dialog before it is shown. The
        // lambda returns only when the dialog is closed.
        TdgMailMes editor(main_, data_, this);
        if (preview) {
            db::Query& q = data_.qMailBox;
            editor.SetPreview(data_.FillStatementPlaceholders(
                q.value(QStringLiteral("Body")).toString(),
                q.value(QStringLiteral("RecipientID")).toString().trimmed(),
                q.value(QStringLiteral("ToContactName")).toString(),
                q.value(QStringLiteral("ToName")).toString(),
                q.value(QStringLiteral("Date")).toDate()));
        }
        editor.SendNow = [this] { aSendExecute(); };
        editor.exec();
    };

    fillServers();
    resize(1000, 600);
    RunGuarded(prompt_, [&] { Search(); });
}

// The query belongs to data_, which outlives this window, so it is closed here. A running send is
// aborted first.
TdgMailMessages::~TdgMailMessages()
{
    sender_->Abort();
    data_.qMailBox.close();
}

// Each entry carries the server ID, which CheckMailServer reads back. When the default is not in
// the list, max(0, -1) selects the first server; with no servers at all the box stays without a
// selection.
void TdgMailMessages::fillServers()
{
    ui_->cbServer->clear();
    db::Table& t = client_.tMailServers();
    client_.OpenTable(t);
    const QString def = client_.DefaultMailServerID();
    for (t.first(); !t.eof(); t.next())
        ui_->cbServer->addItem(t.value(QStringLiteral("DisplayName")).toString(),
                               t.value(QStringLiteral("ID")));
    ui_->cbServer->setCurrentIndex(std::max(0, ui_->cbServer->findData(def)));
}

// Custom only unlocks the two dates and keeps their values, so the user starts from the period
// chosen before. The other periods overwrite both dates and lock them.
void TdgMailMessages::periodChanged()
{
    const int period = ui_->cbPeriod->currentIndex();
    const bool custom = period == kCustom;
    ui_->dtpStart->setEnabled(custom);
    ui_->dtpEnd->setEnabled(custom);
    if (custom)
        return;
    const auto [start, end] = TdmodMain2::PeriodRange(period, QDateTime::currentDateTime());
    ui_->dtpStart->setDate(start.date());
    ui_->dtpEnd->setDate(end.date());
}

// The folder's numeric value is the delivery status Search filters by; All is the exception and
// adds no filter.
void TdgMailMessages::SetFolder(Folder folder)
{
    folder_ = folder;
    Search();
}

// Rebuilds the query from the filter controls and opens it, replacing the rows in the list.
// Without access it returns before touching the query. The statement text is put together from
// fixed parts, and what the user typed goes in as parameters.
void TdgMailMessages::Search()
{
    if (level_ == dpmNoAccess) {
        prompt_.error(tr("You do not have permissions to view this data"));
        return;
    }
    const db::Dialect& dialect = data_.dbMainSession().dialect();
    const bool byDate = ui_->cbFind->currentIndex() == 0;
    QString sql =
        QStringLiteral("SELECT * FROM \"MailBox\" WHERE \"EmailTypeID\" = :EmailType AND %1 "
                       "BETWEEN :StartDate AND :EndDate")
            .arg(byDate ? QStringLiteral("\"Date\"") : QStringLiteral("\"Created\""));
    // This clause and the Status parameter below depend on the same condition, as do the text
    // clause and Find; changing one side alone leaves a parameter without its clause or the
    // reverse.
    if (folder_ != All)
        sql += QStringLiteral(" AND (\"DeliveryStatusID\" = :Status)");
    const QString text = ui_->edtSearch->text().trimmed();
    if (!text.isEmpty())
        sql +=
            QStringLiteral(" AND (%1 OR %2)")
                .arg(dialect.likeInsensitive(QStringLiteral("\"ToName\""), QStringLiteral(":Find")),
                     dialect.likeInsensitive(QStringLiteral("\"ToEmail\""),
                                             QStringLiteral(":Find")));
    sql += QStringLiteral(" ORDER BY \"EmailTypeID\", %1, %2, \"ID\"")
               .arg(byDate ? QStringLiteral("\"Date\"") : QStringLiteral("\"Created\""),
                    dialect.caseInsensitive(QStringLiteral("\"ToName\"")));
    db::Query& q = data_.qMailBox;
    q.disableControls();
    // Re-enables the controls if opening the query throws. On the normal path it is dismissed just
    // before the explicit call, so that enableControls runs once for the one disableControls.
    auto enable = qScopeGuard([&] { q.enableControls(); });
    q.close();
    q.setSql(sql);
    q.setParam(QStringLiteral("EmailType"), TdmodMain2::kEmailTypeStatement);
    q.setParam(QStringLiteral("StartDate"), ui_->dtpStart->date());
    q.setParam(QStringLiteral("EndDate"), ui_->dtpEnd->date());
    if (folder_ != All)
        q.setParam(QStringLiteral("Status"), static_cast<int>(folder_));
    // Typing "smith" gives "%smith%", found anywhere in the name or the address. The text is
    // escaped before the wildcards are added, so the two outer % signs keep their meaning.
    if (!text.isEmpty())
        q.setParam(QStringLiteral("Find"),
                   QStringLiteral("%") + db::escapeLike(text) + QStringLiteral("%"));
    data_.OpenDataSet(q);
    // The rows are still listed; the message only warns that changes to them will not be stored.
    if (!q.isLive())
        prompt_.error(tr("Cannot get a live result set. Any edits cannot be saved"));
    enable.dismiss();
    q.enableControls();
    showCount();
    UpdateOutputActions();
}

void TdgMailMessages::showCount()
{
    ui_->lblCount->setText(tr("Records Found: %1").arg(data_.qMailBox.recordCount()));
}

// Has to run after anything that changes the rows, the folder or the busy state. Send stays
// enabled during a run because it is then the Abort button. A callback assigned later shows in the
// buttons from the next call on.
void TdgMailMessages::UpdateOutputActions()
{
    const bool rows = data_.qMailBox.isActive() && data_.qMailBox.recordCount() > 0;
    ui_->btnSend->setEnabled(rows || Busy());
    ui_->btnPreviewCover->setEnabled(rows && !Busy() && EditMessage != nullptr);
    ui_->btnEdit->setEnabled(rows && !Busy() && EditMessage != nullptr);
    ui_->btnPreviewStatement->setEnabled(rows && !Busy() && PreviewStatement != nullptr);
    ui_->btnSendAll->setEnabled(rows && !Busy() && folder_ == Outbox);
}

bool TdgMailMessages::Busy() const
{
    return sender_->Busy();
}

// Disables the controls of the window except btnSend, which becomes Abort. Turning it off does not
// hide the status panel; the finished handler decides that.
void TdgMailMessages::SetBusy(bool on)
{
    if (on)
        ui_->pnlStatus->show();
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->btnSendAll,
                                                      ui_->btnPreviewCover,
                                                      ui_->btnPreviewStatement,
                                                      ui_->btnAdd,
                                                      ui_->btnEdit,
                                                      ui_->btnDelete,
                                                      ui_->btnRefresh,
                                                      ui_->btnClose,
                                                      ui_->cbFind,
                                                      ui_->cbPeriod,
                                                      ui_->dtpStart,
                                                      ui_->dtpEnd,
                                                      ui_->edtSearch,
                                                      ui_->btnSearch,
                                                      ui_->btnAll,
                                                      ui_->btnDrafts,
                                                      ui_->btnOutbox,
                                                      ui_->btnSentBox,
                                                      ui_->btnFailedBox,
                                                      ui_->cbServer,
                                                      ui_->btnServers,
                                                      grid_})
        w->setEnabled(!on);
    ui_->btnSend->setText(on ? tr("&Abort") : tr("&Send"));
    ui_->btnSend->setToolTip(on ? tr("Abort sending of Emails")
                                : tr("Send the selected email now"));
    // The loop has just enabled everything, so the finer rules are applied again: the dates are
    // locked unless the period is Custom, and the output buttons go by rows and folder.
    if (!on) {
        periodChanged();
        UpdateOutputActions();
    }
}

// An empty result means there is no current message, because the query is closed or has no rows;
// the actions test for it before they read the row.
QString TdgMailMessages::currentID() const
{
    const db::Query& q = data_.qMailBox;
    if (!q.isActive() || q.recordCount() == 0)
        return {};
    return q.value(QStringLiteral("ID")).toString();
}

// Uses the server selected in the box, or the default when none is selected. Validation comes
// before the choice is made the new default, which fillServers selects next time.
QString TdgMailMessages::CheckMailServer()
{
    QString id = ui_->cbServer->currentData().toString();
    if (id.isEmpty())
        id = client_.DefaultMailServerID();
    client_.ValidateMailServer(id);
    if (id != client_.DefaultMailServerID())
        client_.SetDefaultMailServerID(id);
    return id;
}

// Starts the sending of the current message, or aborts when a run is already going, as the same
// button serves both. The editor's Send Now ends up here too, through the callback set in
// EditMessage.
void TdgMailMessages::aSendExecute()
{
    if (Busy()) {
        sender_->Abort();
        return;
    }
    const QString id = currentID();
    if (id.isEmpty()) {
        prompt_.error(tr("There are no emails in the outbox. Nothing to send"));
        return;
    }
    db::Query& q = data_.qMailBox;
    // Without a recipient the editor is opened to enter one. The method returns afterwards in any
    // case, so the user has to press Send again.
    if (q.value(QStringLiteral("ToEmail")).toString().trimmed().isEmpty()) {
        prompt_.error(tr("\"To Email\" for this message has not been defined"));
        if (EditMessage) {
            EditMessage(false);
            Search();
        }
        return;
    }
    if (q.value(QStringLiteral("DeliveryStatusID")).toInt() == TdmodMain2::kStatusSent &&
        !prompt_.confirm(tr("This email has already been sent. Do you want to send another copy")))
        return;
    const QString server = CheckMailServer();
    mail::SmtpSettings settings;
    client_.ConfigureSmtpClient(settings, server);
    ui_->memLog->clear();
    AddLogLine(tr("Sending Now. Please Wait ..."), false);
    ui_->pbSend->setRange(0, 1);
    ui_->pbSend->setValue(0);
    sender_->WriteStatementPdf = WriteStatementPdf;
    // The folder is asked for only when there is a PDF writer; otherwise the sender gets an empty
    // path along with the empty callback.
    sender_->AttachmentsFolder = WriteStatementPdf ? data_.AttachmentsFolder() : QString();
    // Set before the start, because the finished handler uses it to tell a single send, which
    // reports its error in a message, from a full run.
    sendingOne_ = true;
    sender_->SendOne(id, settings);
    SetBusy(true);
}

// Sends the rows now listed, which with a search text or a short period may be fewer than the
// whole outbox. The server is checked and its settings read before the user is asked.
void TdgMailMessages::aSendAllExecute()
{
    db::Query& q = data_.qMailBox;
    if (folder_ != Outbox)
        return;
    if (!q.isActive() || q.recordCount() == 0) {
        prompt_.error(tr("There are no emails in the outbox. Nothing to send"));
        return;
    }
    const QString server = CheckMailServer();
    mail::SmtpSettings settings;
    client_.ConfigureSmtpClient(settings, server);
    // Must come before the two reads below, which take their values from the current row of the
    // server table.
    client_.LocateMailServer(server);
    const int batch = client_.tMailServers().value(QStringLiteral("Reconnect")).toInt();
    const int pause = client_.tMailServers().value(QStringLiteral("Pause")).toInt();
    const int n = q.recordCount();
    if (!prompt_.confirm(n == 1 ? tr("Send the message in the outbox ?")
                                : tr("Send all %1 messages in the outbox ?").arg(n)))
        return;
    // The run works on the messages listed now, each by its key.
    QStringList ids;
    // The field is looked up once, and the rows are read by number: with 3 messages rows 0, 1 and
    // 2, in the order of the list.
    const db::Field& idField = q.fieldByName(QStringLiteral("ID"));
    for (int row = 0; row < n; ++row)
        ids << q.valueAt(row, idField).toString();
    ui_->memLog->clear();
    ui_->pbSend->setRange(0, n);
    ui_->pbSend->setValue(0);
    sender_->WriteStatementPdf = WriteStatementPdf;
    sender_->AttachmentsFolder = WriteStatementPdf ? data_.AttachmentsFolder() : QString();
    sendingOne_ = false;
    sender_->SendAll(ids, settings, batch, pause);
    SetBusy(true);
}

// The list is not searched again after the removal, so the count and the buttons are brought up to
// date here.
void TdgMailMessages::aDeleteSelectedExecute()
{
    const QString id = currentID();
    if (id.isEmpty() || !prompt_.confirm(tr("Delete the selected message")))
        return;
    data_.qMailBox.remove();
    if (data_.qMailBox.cachedUpdates())
        data_.qMailBox.applyUpdates();
    showCount();
    UpdateOutputActions();
}

// Deletes the listed rows only: messages outside the chosen folder, period or search text remain.
void TdgMailMessages::aDeleteAllExecute()
{
    db::Query& q = data_.qMailBox;
    const int n = q.isActive() ? q.recordCount() : 0;
    if (n == 0 || !prompt_.confirm(tr("Delete ALL %1 Messages in the list?").arg(n)))
        return;
    q.disableControls();
    auto enable = qScopeGuard([&] { q.enableControls(); });
    // There is no next(), since each removal takes away the current row: 3 rows count down 2, 1, 0
    // and the loop ends.
    for (q.first(); q.recordCount() > 0;)
        q.remove();
    // Cached removals are applied together after the loop rather than row by row.
    if (q.cachedUpdates())
        q.applyUpdates();
    enable.dismiss();
    q.enableControls();
    showCount();
    UpdateOutputActions();
}

// Opens the editor as a preview with the placeholders filled in. No search follows, as nothing can
// be saved from there.
void TdgMailMessages::aPreviewCoverExecute()
{
    if (currentID().isEmpty()) {
        prompt_.error(tr("You have not selected a message"));
        return;
    }
    if (EditMessage)
        EditMessage(true);
}

void TdgMailMessages::AddLogLine(const QString& line, bool timed)
{
    // The log keeps its latest 201 lines (its block limit).
    ui_->memLog->appendPlainText(timed ? QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) +
                                             QStringLiteral(" : ") + line
                                       : line);
    // Keeps the newest line in view while a run is writing to the log.
    ui_->memLog->verticalScrollBar()->setValue(ui_->memLog->verticalScrollBar()->maximum());
}

// Returns what the log still holds, so lines already dropped by its limit are missing. An empty
// log gives a list with one empty line.
QStringList TdgMailMessages::LogLines() const
{
    return ui_->memLog->toPlainText().split(QLatin1Char('\n'));
}
