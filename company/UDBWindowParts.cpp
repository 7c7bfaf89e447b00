// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/UDBWindowParts.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDateEdit>
#include <QLayout>
#include <QScopeGuard>
#include <QScreen>
#include <QThread>
#include <QToolBar>
#include <QWidget>

#include "company/UServices.h"
#include "company/UdmodMain2.h"
#include "platform/db/Dataset.h"
#include "platform/db/EngineError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Guards.h"

// Windows get their status panels, record commands, screen placement and data source settings from
// these functions, and their handling of a lost server connection. For the latter, RunReconnecting
// runs the work, recognises a connection error, lets ReconnectSession reopen the main session and
// runs the work again. The functions keep no window state: they act on the widgets, datasets and
// main data module passed in.
void MakeStatusPanels(QStatusBar* bar, QLabel* (&panels)[3])
{
    bar->setSizeGripEnabled(false);
    for (QLabel*& p : panels) {
        p = new QLabel(bar);
        bar->addWidget(p, 1);
    }
}

QString RecordsFoundText(const db::Dataset& dataset)
{
    if (dataset.recordCountKnown())
        return QStringLiteral("Records Found : %1").arg(dataset.recordCount());
    return QStringLiteral("Records Found : %1 ...").arg(dataset.rowsReadSoFar());
}

// A null, closed or empty dataset disables all four actions. The actions themselves must not be
// null, unlike those in RecordCommands.
void UpdateNavigationActions(const db::Dataset* dataset, ui::Action* first, ui::Action* prior,
                             ui::Action* next, ui::Action* last)
{
    const bool open = dataset && dataset->isActive() && !dataset->isEmpty();
    const bool atStart = !open || dataset->recNo() <= 1;
    // A long result still being read has rows after the last one read.
    const bool atEnd =
        !open || (dataset->allRowsRead() && dataset->recNo() >= dataset->rowsReadSoFar());
    first->setEnabled(!atStart);
    prior->setEnabled(!atStart);
    next->setEnabled(!atEnd);
    last->setEnabled(!atEnd);
}

void SetUpRecordCommands(const RecordCommands& c)
{
    const auto set = [](ui::Action* a, const char* icon, QList<QKeySequence> keys) {
        if (!a)
            return;
        a->setThemeIcon(QLatin1String(icon));
        // An empty list leaves the keys the action already has.
        if (!keys.isEmpty())
            a->setKeys(keys);
    };
    set(c.add, "list-add", {QKeySequence(Qt::CTRL | Qt::Key_N)});
    set(c.edit, "document-properties", {});
    // Delete alone belongs to the field being typed in; an editable grid keeps Ctrl+Delete for
    // its own rows.
    set(c.remove, "edit-delete", {QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    set(c.refresh, "view-refresh", {QKeySequence(Qt::Key_F5)});
    set(c.first, "go-first", {QKeySequence(Qt::CTRL | Qt::Key_Home)});
    set(c.prior, "go-previous", {QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    set(c.next, "go-next", {QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    set(c.last, "go-last", {QKeySequence(Qt::CTRL | Qt::Key_End)});
    set(c.save, "document-save", {QKeySequence(Qt::CTRL | Qt::Key_S)});
    set(c.cancel, "edit-undo", {});
    set(c.close, "window-close", {});
}

namespace {

// Empty when the window has no screen; callers then skip the limits that depend on the screen.
QRect freeAreaOf(const QWidget& window)
{
    const QScreen* screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

void KeepOnScreen(QWidget& window)
{
    const QRect area = freeAreaOf(window);
    if (area.isEmpty())
        return;
    // The frame of a window not yet shown is not known: the title bar and borders are guessed.
    QSize frame = window.frameGeometry().size() - window.size();
    if (frame.isEmpty())
        frame = QSize(8, 32);
    const QSize room = area.size() - frame;
    if (window.width() > room.width() || window.height() > room.height()) {
        // The minimum size is lowered first, because a resize cannot go below it.
        window.setMinimumSize(window.minimumSize().boundedTo(room));
        window.resize(window.size().boundedTo(room));
    }
    const QSize outer = window.size() + frame;
    // QRect::right() is left + width - 1, hence the + 1. On an area 1920 wide starting at 0, a
    // window 800 wide with its frame may start at 1919 - 800 + 1 = 1120 at most. std::clamp needs
    // its upper bound not below its lower one, which is why the size is reduced before.
    const int left = std::clamp(window.x(), area.left(), area.right() - outer.width() + 1);
    const int top = std::clamp(window.y(), area.top(), area.bottom() - outer.height() + 1);
    window.move(left, top);
}

void ShowCompanyDates(const TdmodMain2& data, std::initializer_list<QDateEdit*> boxes)
{
    const QString format =
        ui::Formatter::qtDateFormat(data.CompanyFormatter().settings().dateFormat);
    for (QDateEdit* box : boxes)
        if (box)
            box->setDisplayFormat(format);
}

void FitWindowToScreen(QWidget& window, QToolBar* toolBar)
{
    const QRect area = freeAreaOf(window);
    if (toolBar) {
        const QMargins m = window.layout() ? window.layout()->contentsMargins() : QMargins();
        // Computed anew at each call, since the toolbar's size hint changes with its button style.
        const auto needed = [&] { return toolBar->sizeHint().width() + m.left() + m.right(); };
        for (const Qt::ToolButtonStyle style :
             {Qt::ToolButtonTextUnderIcon, Qt::ToolButtonIconOnly}) {
            // Tested before each style is applied, so a toolbar that already fits keeps its style.
            // On an area 1280 wide the limit is 1264: a toolbar needing 1400 gets captions under
            // its icons, and if it then still needs 1300, icons only.
            if (area.isEmpty() || needed() <= area.width() - 16)
                break;
            toolBar->setToolButtonStyle(style);
        }
        window.setMinimumWidth(std::max(window.minimumWidth(), needed()));
        if (window.width() < window.minimumWidth())
            window.resize(window.minimumWidth(), window.height());
    }
    // Comes last, because the width set for the toolbar may exceed the screen; KeepOnScreen then
    // lowers the minimum width again.
    KeepOnScreen(window);
}

const QStringList& AuditFields()
{
    static const QStringList fields{QStringLiteral("CreatedBy"), QStringLiteral("Created"),
                                    QStringLiteral("LastEditedBy"), QStringLiteral("LastEdited")};
    return fields;
}

ui::DataSource* ShowReadOnly(ui::DataGrid& grid, TdmodMain2& data, QObject* owner)
{
    auto* source = new ui::DataSource(owner);
    ConnectToProgram(*source, data);
    // Automatic editing, the grid's own editing and inserting by keyboard are switched off
    // separately.
    source->setAutoEdit(false);
    grid.setReadOnly(true);
    grid.setKeyboardInsert(false);
    grid.setDataSource(source);
    return source;
}

void ConnectToProgram(ui::DataSource& source, TdmodMain2& data)
{
    source.setPrompt(&data.Prompt());
    source.setFormatter(&data.CompanyFormatter());
    source.setReadOnlyFields(AuditFields());
}

QString ErrorText(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const db::EngineError*>(&error))
        return e->message();
    return QString::fromUtf8(error.what());
}

bool IsConnectionError(const db::EngineError& error)
{
    return error.errorNumber() == db::err::ConnectionLost ||
           error.errorNumber() == db::err::CannotConnect;
}

QString ConnectionLostMessage(const db::EngineError& error, bool changesKept)
{
    // simplified() turns line breaks and runs of spaces into single spaces, so the server's words
    // fit on one line; a blank detail falls back to the error's message.
    QString server = error.detail().simplified();
    if (server.isEmpty())
        server = error.message();
    QString text = QStringLiteral("The connection to the database server was lost and could not "
                                  "be made again.\nThe server said: %1")
                       .arg(server);
    if (changesKept)
        text += QStringLiteral("\nYour changes are kept: Save tries again, Cancel discards them.");
    return text;
}

// `work` runs at most twice and starts from its beginning the second time, so it must be
// repeatable after a partial run. Errors other than a lost connection pass through at once.
void RunReconnecting(TdmodMain2& data, const std::function<void()>& work,
                     const std::function<void()>& lost, bool changesKept)
{
    bool reconnected = false;
    for (;;) {
        try {
            work();
            return;
        } catch (const db::EngineError& e) {
            if (!IsConnectionError(e))
                throw;
            // Runs before the reconnection, and again if the second run of `work` also loses the
            // connection.
            if (lost)
                lost();
            // The new error keeps the original number, so IsConnectionError still recognises it
            // further up.
            if (reconnected || !ReconnectSession(data))
                throw db::EngineError(e.errorNumber(), ConnectionLostMessage(e, changesKept),
                                      e.detail());
            reconnected = true;
        }
    }
}

bool ReconnectSession(TdmodMain2& data)
{
    db::Session& session = data.dbMainSession();
    if (session.params().kind != db::ConnectionParams::Kind::Remote)
        return false;
    // A copy, so that the parameters for reopening do not depend on the session once it is closed.
    const db::ConnectionParams params = session.params();
    ui::WaitCursor wait;
    data.Services().ShowPleaseWait(QStringLiteral("Connecting To Database ..."));
    // Hides the message on every way out, including an exception that is not caught here.
    const auto hide = qScopeGuard([&] { data.Services().HidePleaseWait(); });
    for (int attempt = 1; attempt <= kReconnectTries; ++attempt) {
        try {
            session.close();
            session.open(params);
            return true;
        } catch (const db::EngineError& e) {
            // A refused login or a database that is gone will not come back by waiting.
            if (!IsConnectionError(e))
                return false;
        }
        if (attempt < kReconnectTries) {
            // Lets the please-wait message be painted while keeping keys and clicks from starting
            // another command during the reconnection.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // Waits 500 ms after the first failure and 1000 ms after the second; the third and
            // last try is followed by no wait.
            QThread::msleep(static_cast<unsigned long>(500 * attempt));
        }
    }
    return false;
}

bool HasPendingChanges(const db::Dataset* dataset)
{
    // The order matters: the null test must come first, and a dataset that is closed or does not
    // cache its updates counts as having nothing pending.
    return dataset && dataset->isActive() && dataset->cachedUpdates() &&
           dataset->hasPendingUpdates();
}
