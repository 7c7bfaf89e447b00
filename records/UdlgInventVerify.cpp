// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdlgInventVerify.h"

#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

#include "company/UCurr.h"
#include "company/UdmodMain2.h"
#include "platform/core/Error.h"
#include "platform/db/Session.h"
#include "platform/text/Format.h"
#include "platform/ui/Action.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "records/UdmodDocData.h"
#include "records/UdmodRecords.h"
#include "ui_UdlgInventVerify.h"

namespace {

// Checks stored totals against the entries they are summed from, and corrects them if the user
// chose so: receipts or payments per document, and the quantity on hand per item. btnStartClick
// runs one check; the check fetches the differing rows in one query, logs each, updates them
// inside a transaction and closes with logSummary. The two Discrepancies counters belong to the
// current run. Exclusive use is taken before the sums are read when repairing, and is given back
// when btnStartClick ends. An inventory run first makes sure that old stock movements have their
// documents.
const QString kSeparator = QString(66, QLatin1Char('*'));
// Stock quantities are kept to this many decimals; money to the money type's four.
constexpr int kQtyDecimals = 6;
// Sums of doubles carry noise far below a stored decimal; rows closer than this are equal
// without looking further, the others are compared at the stored precision.
constexpr double kNoise = 1e-9;

// NULL counts as zero, so a document without entries compares as 0. A value that is already money
// is taken as it is, without a detour through double.
db::Currency moneyOf(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<db::Currency>())
        return v.value<db::Currency>();
    return db::Currency::fromDouble(v.toDouble());
}

// Rounding removes the noise of summed doubles: 0.30000000000000004 becomes 0.3, so that
// quantities can be compared with ==.
double qtyOf(const QVariant& v)
{
    return v.isNull() ? 0.0 : RoundToDecimals(kQtyDecimals, v.toDouble());
}

} // namespace

TdlgInventVerify::TdlgInventVerify(TdmodRecords& records, QWidget* parent)
    : TdlgBase(parent)
    , ui(std::make_unique<Ui::TdlgInventVerify>())
    , records_(records)
{
    setObjectName(QStringLiteral("dlgInventVerify"));
    setWindowTitle(tr("Debtor & Inventory Verification"));
    ui->setupUi(Panel1);
    rbReportOnly = ui->rbReportOnly;
    rbAutoFix = ui->rbAutoFix;
    rbDebtors = ui->rbDebtors;
    rbCreditors = ui->rbCreditors;
    rbInventory = ui->rbInventory;
    memProgress = ui->memProgress;
    pbProgress = ui->pbProgress;

    auto* buttons = static_cast<QHBoxLayout*>(pnlBase->layout());
    btnStart = new QPushButton(ui::themeIcon(QStringLiteral("system-run")), tr("&Start"), pnlBase);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setToolTip(tr("Start Verification/ Repair"));
    btnStart->setDefault(true);
    btnCopy = new QPushButton(ui::themeIcon(QStringLiteral("edit-copy")), tr("C&opy"), pnlBase);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnCopy->setToolTip(tr("Copy the report to clipboard"));
    btnCopy->setEnabled(false);
    // The position of OK is looked up anew for each button. With OK at 2, Start goes to 2 and
    // pushes OK to 3, then Copy goes to 3, which gives the order Start, Copy, OK.
    buttons->insertWidget(buttons->indexOf(btnOK), btnStart);
    buttons->insertWidget(buttons->indexOf(btnOK), btnCopy);
    // There is nothing to accept in this dialog, so OK is hidden and gives up its default role to
    // Start.
    btnOK->hide();
    btnOK->setDefault(false);
    btnCancel->setText(tr("&Close"));
    btnCancel->setToolTip(tr("Close this utility"));
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnCopy, &QPushButton::clicked, this, [this] { btnCopyClick(); });
}

// Does nothing if exclusive use is not held. The session is reached through records_, which must
// therefore outlive the dialog.
TdlgInventVerify::~TdlgInventVerify()
{
    releaseExclusiveUse();
}

bool TdlgInventVerify::AutoFix() const
{
    return rbAutoFix->isChecked();
}

void TdlgInventVerify::log(const QString& line)
{
    memProgress->appendPlainText(line);
}

QString TdlgInventVerify::now() const
{
    const QLocale locale = QLocale::system();
    const QDateTime t = QDateTime::currentDateTime();
    return locale.toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(t.time(), QLocale::LongFormat);
}

QString TdlgInventVerify::money(db::Currency value) const
{
    return records_.main2().CompanyFormatter().formatCurrency(value);
}

QString TdlgInventVerify::number(double value) const
{
    // Quantities at their stored precision, without an exponent; a rounded zero has no sign.
    return text::formatNumber(value == 0.0 ? 0.0 : value, QStringLiteral("0.######"),
                              records_.main2().CompanyFormatter().settings());
}

// Can be called repeatedly during a run: VerifyInventory and RepairStockReceipts both ask, but the
// session is asked only until it grants. On a refusal the user has already been told, so callers
// just stop.
bool TdlgInventVerify::holdExclusiveUse()
{
    if (exclusive_)
        return true;
    if (!records_.main2().dbMainSession().holdExclusiveUse()) {
        records_.main2().Prompt().error(
            tr("Cannot repair the database while another user has it open. Other network users "
               "on the network must close the database first"));
        return false;
    }
    exclusive_ = true;
    return true;
}

// The flag is cleared before the session is called, so each successful hold is matched by one
// release, however often this runs.
void TdlgInventVerify::releaseExclusiveUse()
{
    if (!exclusive_)
        return;
    exclusive_ = false;
    records_.main2().dbMainSession().releaseExclusiveUse();
}

void TdlgInventVerify::btnStartClick()
{
    btnStart->setEnabled(false);
    // Covers a finished check, one that stopped early and one that failed. Copy is enabled in all
    // three cases, as even a partial log may be wanted.
    const auto done = qScopeGuard([this] {
        releaseExclusiveUse();
        btnStart->setEnabled(true);
        btnCopy->setEnabled(true);
    });
    // Lets the disabled Start button be painted before the long work blocks this thread. User
    // input is held back so that no click can start something else in between.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ui::WaitCursor wait;
    try {
        if (rbInventory->isChecked())
            VerifyInventory();
        else
            VerifyReceiptsOrPayments(rbCreditors->isChecked());
    } catch (const std::exception& e) {
        // By now the check's own transaction object is gone, and since the commit comes last, a
        // failing row means that none of that check's row updates were committed.
        records_.main2().Prompt().error(core::userMessage(e));
    }
}

void TdlgInventVerify::btnCopyClick()
{
    // The selection only shows the user what was taken; the clipboard gets the whole text in any
    // case.
    memProgress->selectAll();
    QApplication::clipboard()->setText(memProgress->toPlainText());
    records_.main2().Prompt().information(
        tr("Content copied. You can now paste it to another program"));
}

// The number passed in is that of all records looked at, not of the rows that differed. The bar is
// moved to its end here because the loops stop short of it, or never move it when nothing differs.
void TdlgInventVerify::logSummary(int verified)
{
    pbProgress->setValue(pbProgress->maximum());
    log(QString());
    log(kSeparator);
    log(QStringLiteral("SUMMARY"));
    log(QStringLiteral("Verification Finished : %1").arg(now()));
    log(QStringLiteral("No of records verified : %1").arg(verified));
    log(QStringLiteral("No of discrepancies found : %1").arg(DiscrepanciesFound));
    log(QStringLiteral("No of discrepancies fixed : %1").arg(DiscrepanciesFixed));
    log(kSeparator);
}

// Returns false only if exclusive use was refused; a run that finds discrepancies still returns
// true.
bool TdlgInventVerify::VerifyReceiptsOrPayments(bool creditors)
{
    memProgress->clear();
    pbProgress->setValue(0);
    log((creditors ? QStringLiteral("Creditor Verification Started : ")
                   : QStringLiteral("Debtor Verification Started : ")) +
        now());
    DiscrepanciesFound = 0;
    DiscrepanciesFixed = 0;
    // Totals are read and written while no other session can change them.
    if (AutoFix() && !holdExclusiveUse())
        return false;
    db::Session& s = records_.main2().dbMainSession();
    // These texts and the table name below are put into the SQL directly, because identifiers
    // cannot be bound as parameters. They are fixed strings; nothing typed by the user gets in.
    const QString types = creditors ? QStringLiteral("m.\"DocTypeID\" = 8")
                                    : QStringLiteral("m.\"DocTypeID\" BETWEEN 1 AND 3");
    const QString entries = creditors ? QStringLiteral("Payment") : QStringLiteral("Receipt");
    const int count =
        s.selectValue(QStringLiteral("SELECT count(*) FROM \"DocMain\" m WHERE %1").arg(types))
            .toInt();
    // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator, hence at least
    // 1.
    pbProgress->setMaximum(qMax(1, count));
    log(QStringLiteral("No of records to verify : %1").arg(count));
    log(QString());
    log(kSeparator);

    // One pass over the documents with their sums; only those that differ come back.
    const db::Result r = s.select(
        QStringLiteral(
            "SELECT m.\"ID\", m.\"DocNo\", m.\"DocDate\", m.\"TotReceived\", t.\"Applied\" FROM "
            "\"DocMain\" m LEFT JOIN (SELECT \"MainID\", SUM(\"Amount\") AS \"Applied\" FROM "
            "\"%1\" GROUP BY \"MainID\") t ON t.\"MainID\" = m.\"ID\" WHERE %2 AND "
            "ABS(COALESCE(t.\"Applied\", 0) - COALESCE(m.\"TotReceived\", 0)) > ? ORDER BY "
            "m.\"DocDate\", m.\"DocNo\", m.\"ID\"")
            .arg(entries, types),
        {kNoise});
    // Opened in both modes, but a report-only run writes nothing to it and never commits.
    db::Transaction tx(s);
    for (std::size_t i = 0; i < r.size(); ++i) {
        const TDocBalance doc{r.value(i, QStringLiteral("ID")),
                              r.value(i, QStringLiteral("DocNo")).toString().trimmed(),
                              r.value(i, QStringLiteral("DocDate")),
                              moneyOf(r.value(i, QStringLiteral("TotReceived"))),
                              moneyOf(r.value(i, QStringLiteral("Applied")))};
        VerifyDocumentPayments(creditors, doc);
        // Only differing rows are visited, so their index is scaled to the record count: with 200
        // records and 4 such rows the bar shows 0, 50, 100 and 150, and logSummary sets it to 200.
        pbProgress->setValue(static_cast<int>(i) * count / qMax(1, static_cast<int>(r.size())));
    }
    // One commit for all documents: either all corrections of the run are saved or none.
    if (AutoFix() && DiscrepanciesFixed > 0) {
        log(QStringLiteral("Saving Updates Now..."));
        tx.commit();
    }
    logSummary(count);
    return true;
}

// The entries are taken as right and the stored total as the value to correct. With entries of 150
// and a stored total of 100, the log shows a discrepancy of 50 and the repair stores 150.
void TdlgInventVerify::VerifyDocumentPayments(bool creditors, const TDocBalance& doc)
{
    // The query lets through any difference above its noise limit, but money has four decimals:
    // 100.00001 against 100 is fetched and then found equal here.
    if (doc.Applied == doc.TotReceived)
        return;
    const QString date = doc.DocDate.isNull()
                             ? QString()
                             : records_.main2().CompanyFormatter().formatDate(doc.DocDate.toDate());
    log(QStringLiteral("%1, %2,").arg(doc.DocNo, date));
    const QString line = creditors
                             ? QStringLiteral("Total Payments Entered : %1, Payments "
                                              "Applied To %2 : %3, Discrepancy : %4")
                             : QStringLiteral("Total Receipts Receipts Entered : %1, "
                                              "Receipts Applied To %2 : %3, Discrepancy : %4");
    // In the log, Entered is the sum of the entries and Applied To is the stored total, although
    // the field named Applied holds the former. All four values go into one arg call, so a percent
    // sign in a document number is not taken for a placeholder.
    log(line.arg(money(doc.Applied), doc.DocNo, money(doc.TotReceived),
                 money(doc.Applied - doc.TotReceived)));
    ++DiscrepanciesFound;
    if (AutoFix()) {
        records_.main2().dbMainSession().execute(
            QStringLiteral("UPDATE \"DocMain\" SET \"TotReceived\" = ? WHERE \"ID\" = ?"),
            {QVariant::fromValue(doc.Applied), doc.ID});
        ++DiscrepanciesFixed;
        log(QStringLiteral("Status : Fixed"));
    }
    log(QString());
}

// Inventory is summed from documents, so stock movements without one would be left out of the
// sums. True means that the check can go on, false that the user or the circumstances stopped it.
// This also runs in report-only mode, which is why it asks for exclusive use itself.
bool TdlgInventVerify::RepairStockReceipts()
{
    db::Session& s = records_.main2().dbMainSession();
    // A table whose minor version is not 0 is passed without counting.
    if (s.userVersion(QStringLiteral("StockMvtMain")).minor != 0)
        return true;
    // Both NULL and an empty string count as having no document.
    const int missing = s.selectValue(QStringLiteral("SELECT count(*) FROM \"StockMvtMain\" WHERE "
                                                     "\"DocMainID\" IS NULL OR \"DocMainID\" = ''"))
                            .toInt();
    if (missing == 0)
        return true;
    // The conversion writes documents: nobody else may work meanwhile.
    if (!holdExclusiveUse())
        return false;
    ui::Prompt& prompt = records_.main2().Prompt();
    prompt.warning(tr("\"Stock Receipts\" have been found corrupt and missing. To complete "
                      "inventory verification, these stock receipts must first be added to your "
                      "document list. Number of \"Stock Receipts\" to add : %1")
                       .arg(missing));
    if (!prompt.confirm(tr("Do you want to repair and add these stock receipts ? If you have not "
                           "backed up your data, you should click \"No\" here and BACKUP your "
                           "data first.")))
        return false;
    if (!prompt.confirm(tr("WARNING ! Final confirmation. This operation cannot be reversed "
                           "without a backup. Do you want to add corrupt Stock Receipts ?")))
        return false;
    // The conversion is a callable that may be unset; calling an empty one would fail, so the user
    // gets a message instead.
    if (!ConvertStockMovements) {
        prompt.error(tr("Stock receipts cannot be added in this installation"));
        return false;
    }
    log(kSeparator);
    log(QStringLiteral("Repairing and Adding Stock Receipts Now. This may take a few minutes..."));
    {
        // Committed on its own before the inventory is summed, so that the new documents count in
        // the sums. A later failure of the verification does not undo it.
        db::Transaction tx(s);
        ConvertStockMovements();
        tx.commit();
    }
    log(kSeparator);
    log(QStringLiteral(
        "Finished Adding Stock Receipts. Completing inventory verification now ..."));
    return true;
}

// The order matters: exclusive use first, then the missing stock receipts, and only then the sums,
// which would otherwise lack those receipts. False means that one of the first two steps stopped
// the run.
bool TdlgInventVerify::VerifyInventory()
{
    memProgress->clear();
    pbProgress->setValue(0);
    log(kSeparator);
    log(QStringLiteral("Inventory Verification Started : %1").arg(now()));
    if (AutoFix() && !holdExclusiveUse())
        return false;
    if (!RepairStockReceipts())
        return false;
    // The lists of the other windows read the repaired quantities when they open again.
    for (db::Query* q : {&records_.qInvtList, &records_.qInvtListImport, &records_.qInvtSubGrp,
                         &records_.qSubGroupList})
        q->close();
    DiscrepanciesFound = 0;
    DiscrepanciesFixed = 0;

    db::Session& s = records_.main2().dbMainSession();
    // Counts all items, for the summary and the scale of the progress bar; the query below returns
    // only those in question.
    const int count = s.selectValue(QStringLiteral("SELECT count(*) FROM \"InvtList\"")).toInt();
    log(QStringLiteral("No of records to verify : %1").arg(count));
    log(QString());
    log(QStringLiteral("Loading stock movement data now. Please wait ..."));
    log(QString());
    // Stock moves out on invoices and debit notes, in on credit notes and stock receipts; no
    // other document type moves it.
    const db::Result r = s.select(
        QStringLiteral(
            "SELECT i.\"ID\", i.\"ProductID\", i.\"Description\", i.\"UM\", i.\"QtyOnHand\", "
            "i.\"NonStockItem\", t.\"Moved\" FROM \"InvtList\" i LEFT JOIN (SELECT "
            "d.\"InvtItemID\", SUM(CASE WHEN m.\"DocTypeID\" IN (2, 50) THEN "
            "COALESCE(d.\"Qty\", 0) ELSE -COALESCE(d.\"Qty\", 0) END) AS \"Moved\" FROM "
            "\"DocDet\" d JOIN \"DocMain\" m ON m.\"ID\" = d.\"MainID\" WHERE m.\"DocTypeID\" IN "
            "(1, 2, 3, 50) AND d.\"InvtItemID\" <> '' GROUP BY d.\"InvtItemID\") t ON "
            "t.\"InvtItemID\" = i.\"ID\" WHERE (i.\"NonStockItem\" = ? AND i.\"QtyOnHand\" IS "
            "NOT NULL) OR (COALESCE(i.\"NonStockItem\", ?) = ? AND ABS(COALESCE(t.\"Moved\", 0) "
            "- COALESCE(i.\"QtyOnHand\", 0)) > ?) ORDER BY upper(i.\"ProductID\"), "
            "upper(i.\"Description\"), i.\"ID\""),
        {true, false, false, kNoise});
    log(QStringLiteral("Stock movement data loaded. Now verifying inventory. Please wait ..."));
    log(QString());
    pbProgress->setMaximum(qMax(1, count));

    db::Transaction tx(s);
    // Read once, so that all rows and the final commit follow the same mode.
    const bool fix = AutoFix();
    for (std::size_t i = 0; i < r.size(); ++i) {
        const QVariant id = r.value(i, QStringLiteral("ID"));
        const QVariant onHand = r.value(i, QStringLiteral("QtyOnHand"));
        const QString item = QStringLiteral("Item : %1 , %2 ,%3")
                                 .arg(r.value(i, QStringLiteral("ProductID")).toString().trimmed(),
                                      r.value(i, QStringLiteral("Description")).toString(),
                                      r.value(i, QStringLiteral("UM")).toString().trimmed());
        QVariant repaired;
        // A non-stock item must have no quantity at all, so the query returns it for any value but
        // NULL, even 0. With 12 on hand the discrepancy is -12. An item whose flag is NULL is
        // treated as a stock item, here as in the query.
        if (r.value(i, QStringLiteral("NonStockItem")).toBool()) {
            const double qty = onHand.toDouble();
            log(item);
            log(QStringLiteral("Item defined as Non Stock Item, Qty On Hand : %1 , Discrepancy : "
                               "%2")
                    .arg(number(qty), number(0.0 - qty)));
            // A typed NULL, not 0: a stored 0 would be reported again at the next run.
            repaired = QVariant(QMetaType::fromType<double>());
        } else {
            // Types 2 and 50 add to the sum, 1 and 3 subtract: 10 on a type 50 document, 4 on a
            // type 1 and 1 on a type 2 give 7. An item that never moved has NULL here and counts
            // as 0.
            const double moved = qtyOf(r.value(i, QStringLiteral("Moved")));
            const double qty = qtyOf(onHand);
            // Both sides at the stored precision; an empty quantity counts as none.
            if (moved == qty)
                continue;
            log(item);
            // The difference of two rounded doubles can carry noise again, as 0.3 - 0.1 gives
            // 0.19999999999999998, so it is rounded once more for the log.
            log(QStringLiteral("Stock Movement Total : %1 , Qty On Hand : %2 , Discrepancy : %3")
                    .arg(number(moved), number(qty),
                         number(RoundToDecimals(kQtyDecimals, moved - qty))));
            // The rounded sum is stored, so the next run finds both sides equal.
            repaired = moved;
        }
        ++DiscrepanciesFound;
        if (fix) {
            s.execute(QStringLiteral("UPDATE \"InvtList\" SET \"QtyOnHand\" = ? WHERE \"ID\" = ?"),
                      {repaired, id});
            ++DiscrepanciesFixed;
            log(QStringLiteral("Status : Fixed"));
        }
        log(QString());
        pbProgress->setValue(static_cast<int>(i) * count / qMax(1, static_cast<int>(r.size())));
    }
    // Nothing is committed unless at least one quantity was changed.
    if (fix && DiscrepanciesFixed > 0)
        tx.commit();
    logSummary(count);
    return true;
}
