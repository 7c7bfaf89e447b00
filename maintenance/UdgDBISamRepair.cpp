// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "maintenance/UdgDBISamRepair.h"

#include <QDir>
#include <QPushButton>

#include "platform/db/EngineError.h"
#include "platform/db/LocalFolder.h"
#include "platform/shell/Desktop.h"
#include "platform/ui/Prompt.h"
#include "ui_UdgDBISamRepair.h"

// Repairs a local database folder from a dialog: btnRepairClick opens the chosen folder through
// db::FolderRepair, checks it, reindexes it table by table, rewrites it and calls Finish. Before
// each of these steps the progress display is updated, and the same call brings back whether to go
// on, so a cancel takes effect between steps. The repair object lives for one run only; when it
// goes before Finish has run, the database returns to its former state.
TdgDBISamRepair::TdgDBISamRepair(ui::Prompt& prompt, QWidget* parent)
    : TdlgMaintenance(prompt, parent)
    , ui(std::make_unique<Ui::TdgDBISamRepair>())
{
    setObjectName(QStringLiteral("dgDBISamRepair"));
    setWindowTitle(tr("Optimize/  Repair Database"));
    HelpContext = 48;
    ui->setupUi(Panel1);
    // MessageLine points at a label that setupUi has just made, so this has to come after it.
    MessageLine = ui->lblMessage;
    btnOK->setText(tr("&Repair"));
    btnOK->setIcon(QIcon::fromTheme(QStringLiteral("system-run")));
    connect(ui->btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
}

TdgDBISamRepair::~TdgDBISamRepair() = default;

void TdgDBISamRepair::SetDatabasePaths(const QStringList& folders)
{
    ui->cboxPath->clear();
    for (const QString& f : folders)
        ui->cboxPath->addItem(QDir::toNativeSeparators(f));
    if (!folders.isEmpty())
        ui->cboxPath->setCurrentIndex(0);
    else
        ui->lblMessage->setText(tr("Only databases in a local folder are repaired here. A "
                                   "database on a server is kept sound by the server."));
}

void TdgDBISamRepair::showEvent(QShowEvent* event)
{
    TdlgMaintenance::showEvent(event);
    FormShow();
}

void TdgDBISamRepair::FormShow()
{
    ui->lblCurrentTable->setText(QStringLiteral("Nil"));
    ui->pbarOverall->setValue(0);
    ui->pbarTable->setValue(0);
}

void TdgDBISamRepair::btnSelectClick()
{
    // The variable serves both ways: it offers the box's present folder as the start and holds the
    // chosen one afterwards. When the dialog is left without a choice the box keeps its text.
    QString path = QDir::fromNativeSeparators(ui->cboxPath->currentText());
    if (shell::SelectFolderDialog(path))
        ui->cboxPath->setCurrentText(QDir::toNativeSeparators(path));
}

// Passes on the answer of Step(), where false means stop. The calls with 100 ignore it, as the
// next show() asks again before more work begins.
bool TdgDBISamRepair::RepairProgress(int percent)
{
    ui->pbarTable->setValue(percent);
    return Step();
}

void TdgDBISamRepair::btnOKClick()
{
    btnRepairClick();
}

void TdgDBISamRepair::btnRepairClick()
{
    if (Working())
        return;
    const QString folder = QDir::fromNativeSeparators(ui->cboxPath->currentText().trimmed());
    std::unique_ptr<db::FolderRepair> repair;
    try {
        repair = std::make_unique<db::FolderRepair>(folder);
    } catch (const std::exception& e) {
        // Nothing has been worked on yet at this point, so the message stands alone, without the
        // assurance that the failure path further down adds.
        ShowFailure(core::userMessage(e));
        return;
    }
    const QStringList tables = repair->Tables();
    if (tables.isEmpty()) {
        prompt_.information(QStringLiteral("Data files not found in the selected location"));
        return;
    }
    TRun run(*this);
    // The check, each table, and the rewrite of the whole file.
    ui->pbarOverall->setMaximum(static_cast<int>(tables.size()) + 2);
    ui->pbarOverall->setValue(0);
    const auto show = [this](const QString& current) {
        ui->lblCurrentTable->setText(current);
        return RepairProgress(0);
    };
    const QString cancelled = tr("Repair cancelled. The database was left as it was");
    try {
        if (!show(tr("Checking the database"))) {
            // The return destroys repair without Finish, which undoes the work just as the
            // explicit reset() in the catch below does.
            ui->lblMessage->setText(cancelled);
            return;
        }
        const QStringList findings = repair->CheckIntegrity();
        ui->lblMessage->setText(findings.isEmpty()
                                    ? tr("No damage found; the indexes are rebuilt")
                                    : tr("Damage found; repairing: %1").arg(findings.first()));
        ui->pbarOverall->setValue(1);
        for (const QString& table : tables) {
            if (!show(table)) {
                ui->lblMessage->setText(cancelled);
                return;
            }
            // The error is thrown again with the table's name in it and lands in the outer catch,
            // so one table that cannot be rebuilt ends the whole run.
            try {
                repair->Reindex(table);
            } catch (const std::exception& e) {
                throw db::EngineError(
                    db::err::TableCorrupt,
                    tr("Table %1 cannot be repaired. %2").arg(table, core::userMessage(e)));
            }
            RepairProgress(100);
            ui->pbarOverall->setValue(ui->pbarOverall->value() + 1);
        }
        if (!show(tr("Optimizing the database"))) {
            ui->lblMessage->setText(cancelled);
            return;
        }
        repair->Vacuum();
        RepairProgress(100);
        repair->Finish();
        // With 10 tables the bar stands at 11 here, 1 for the check and 1 for each table; it
        // reaches 12 only after Finish has returned.
        ui->pbarOverall->setValue(ui->pbarOverall->maximum());
    } catch (const std::exception& e) {
        repair.reset(); // puts the copy back
        ShowFailure(tr("%1\n\nThe database was left as it was.").arg(core::userMessage(e)));
        ui->lblCurrentTable->setText(QStringLiteral("Nil"));
        return;
    }
    ui->lblCurrentTable->setText(QStringLiteral("Nil"));
    prompt_.information(QStringLiteral("Optimization/ Repair completed"));
    // The dialog closes only after a completed run; a cancel or a failure leaves it open for
    // another try.
    accept();
}
