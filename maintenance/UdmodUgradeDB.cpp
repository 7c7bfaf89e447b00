// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "maintenance/UdmodUgradeDB.h"

#include <cmath>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include "company/UDBUtilities.h"
#include "company/UServices.h"
#include "company/UdmodMain2.h"
#include "maintenance/UUpgradeScripts.h"
#include "maintenance/UdgGetCurrCode.h"
#include "platform/db/EngineError.h"
#include "platform/db/Session.h"
#include "platform/db/SqlText.h"
#include "platform/shell/FileHelpers.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"

namespace {

// Raises an older database to the current structure, recognises and copies database folders, and
// imports recipients and items of an earlier product. UpgradeDatabase takes exclusive use, asks
// its question, then runs scripts and data steps in a fixed order inside one transaction,
// reporting through the Progress and AfterStep callbacks. The import reads through an
// ITrevalleReader and adds only rows the destination lacks, also in one transaction. Errors raised
// through this helper are db::EngineError exceptions, and one that escapes before the commit
// undoes the database work.
[[noreturn]] void fail(const QString& message)
{
    throw db::EngineError(db::err::General, message);
}

// Extensions without the dot, compared in any letter case; DeleteTableFiles removes only files
// that end in one of these.
const QStringList kTableFileExtensions = {QStringLiteral("dat"), QStringLiteral("idx"),
                                          QStringLiteral("blb"), QStringLiteral("bbk"),
                                          QStringLiteral("dbk"), QStringLiteral("ibk")};

// A folder holds a file of that name in any letter case.
bool holdsFile(const QDir& dir, const QString& name)
{
    // The listing is compared name by name because a case-sensitive file system would not find
    // "DATA.dat" when asked for "Data.DAT". A folder that cannot be listed gives an empty list and
    // so false.
    for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden))
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Text cut to the size of its column, as the old engine stored it.
QString fitted(db::Session& s, const QString& table, const QString& column, const QString& text)
{
    // An unknown table or column, or a column without a size, leaves the text whole. With a size
    // of 50, a text of 60 characters keeps its first 50.
    const db::TableDef* def = s.tableDef(table);
    const db::ColumnDef* c = def ? def->column(column) : nullptr;
    return c && c->size > 0 ? text.left(c->size) : text;
}

// Null counts as zero money. A value that already holds a Currency is taken as it is, without a
// detour through double; anything else is converted from its number.
db::Currency moneyOf(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.canConvert<db::Currency>() && v.metaType() == QMetaType::fromType<db::Currency>())
        return v.value<db::Currency>();
    return db::Currency::fromDouble(v.toDouble());
}

// The version numbers of the old step upgrade are decimal text with a point whatever the
// user's locale; a comma written by an earlier version reads the same.
double readVersionNumber(const QString& text)
{
    // Text that is no number, the empty text included, gives 0, which StepUpgrade treats as older
    // than every step. For example " 3,004 " becomes 3.004.
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok ? d : 0.0;
}

} // namespace

TdmodUgradeDB::TdmodUgradeDB(TdmodMain2& main2, ui::Prompt& prompt, IMainServices& services,
                             QObject* parent)
    : QObject(parent)
    , main2_(main2)
    , prompt_(prompt)
    , services_(services)
{
    // The question is a replaceable function, so UpgradeDatabase does not depend on this dialog.
    // The answer is read however the dialog was closed.
    AskCurrCode = [] {
        TdgGetCurrCode dialog(QApplication::activeWindow());
        dialog.exec();
        return dialog.Answer();
    };
}

TdmodUgradeDB::~TdmodUgradeDB() = default;

// --- version upgrade -----------------------------------------------------------------------------

void TdmodUgradeDB::step(const QString& name, int progress)
{
    // Both callbacks are optional. AfterStep runs inside the upgrade's transaction, so an
    // exception thrown from it undoes the whole upgrade. A progress of 0 reports the name without
    // moving the gauge.
    if (AfterStep)
        AfterStep(name);
    if (progress && Progress.Inc)
        Progress.Inc(progress);
}

bool TdmodUgradeDB::CheckExclusiveUse()
{
    // While the upgrade holds the database no other session can have it.
    return holdingExclusive_ || main2_.dbMainSession().tryExclusiveUse();
}

bool TdmodUgradeDB::UpgradeDatabase(int major)
{
    // Only 0, which needs the old step upgrade first, and 10 are accepted; the refusal comes
    // before anything is locked or shown.
    if (major != 0 && major != 10)
        fail(QStringLiteral("Database is not the correct version. Cannot Upgrade"));
    db::Session& s = main2_.dbMainSession();
    // Nobody else may have the database while its structure changes, and nobody may open it
    // until the upgrade has ended.
    if (!s.holdExclusiveUse())
        fail(kExclusiveUseRefused);
    // The flag and its guard are set only after the hold succeeded, so a refused hold is never
    // released. The guards below are undone in reverse order: the transaction ends first, then the
    // panels go, and exclusive use is given up last.
    holdingExclusive_ = true;
    const auto release = qScopeGuard([this, &s] {
        holdingExclusive_ = false;
        // The guard may run while another exception is on its way out; a second one leaving it
        // would end the program.
        try {
            s.releaseExclusiveUse();
        } catch (const db::EngineError&) {
        }
    });
    // Asked before anything changes, so that no lock waits on the user.
    const TCurrCodeAnswer answer = AskCurrCode ? AskCurrCode() : TCurrCodeAnswer{};

    // The increments of a version 10 database add up to 10 + 10 + 40 + 6 × 5 = 90. A version 0
    // database adds 1 for each table in UpgradeTableFormats.
    if (Progress.Show)
        Progress.Show(QStringLiteral("Upgrading. Please wait ..."), 100);
    services_.ShowPleaseWait(QStringLiteral("Upgrading DB. This may take a few minutes..."));
    const auto panels = qScopeGuard([this] {
        services_.HidePleaseWait();
        if (Progress.Hide)
            Progress.Hide();
    });
    ui::WaitCursor wait;
    if (Progress.Inc)
        Progress.Inc(10);

    // One transaction: a failure anywhere, or the end of the program, leaves the database as it
    // was, and the next open finds the same version and upgrades it again from the start.
    db::Transaction tx(s);
    // The old steps must come before the version 10 script, which then runs for both starting
    // versions.
    if (major == 0)
        StepUpgrade();
    if (Progress.Inc)
        Progress.Inc(10);
    // The structure script precedes the data steps, which fill the tables and columns of the newer
    // structure. Among them, InitDocSNoCounters must stay ahead of ConvertStockMovements, which
    // continues the counter of type 50 and writes it back.
    RunUpgDBFromV10(s);
    step(QStringLiteral("qUpgDBFromV10"), 40);
    MoveLayoutsToDocTemplates();
    step(QStringLiteral("MoveLayoutsToDocTemplates"), 5);
    InitDocSNoCounters();
    step(QStringLiteral("InitDocSNoCounters"), 5);
    CopyMainContacts();
    step(QStringLiteral("CopyMainContacts"), 5);
    UpgradeCompanyTaxAndCurrency(answer);
    step(QStringLiteral("UpgradeCompanyTaxAndCurrency"), 5);
    MergeMainGroupNames();
    step(QStringLiteral("MergeMainGroupNames"), 5);
    ConvertStockMovements();
    step(QStringLiteral("ConvertStockMovements"), 5);

    // One new ID is bound for the whole statement, so a second row in Company would receive the
    // same one.
    s.execute(QStringLiteral("UPDATE \"Company\" SET \"CompanyID\" = ?"), {NewRecordID()});
    if (major == 10)
        s.execute(QStringLiteral("UPDATE \"DocTypes\" SET \"LayoutType\" = 1"));
    // The structure version goes last: until it is there the database reads as the old one.
    s.setUserVersion(QStringLiteral("ZolvoDBInfo"),
                     {TdmodMain2::kDatabaseMajor, TdmodMain2::kDatabaseMinor});
    // An exception from any line above skips this commit and leaves the old version number in
    // place with the old data.
    tx.commit();
    return true;
}

// Keeps a single DB_STR_VER row: the update reports how many rows it changed, and only when that
// is 0 is a row inserted. With six significant digits 3.005 is stored as "3.005" and 5 as "5".
void TdmodUgradeDB::writeVersion(double version)
{
    db::Session& s = main2_.dbMainSession();
    // Decimal text with a point, never the user's number format.
    const QString text = QString::number(version, 'g', 6);
    if (s.execute(QStringLiteral("UPDATE \"Data\" SET \"StringValue\" = ? WHERE \"VarName\" = "
                                 "'DB_STR_VER'"),
                  {text}) == 0)
        s.execute(QStringLiteral("INSERT INTO \"Data\" (\"VarName\", \"StringValue\") VALUES "
                                 "('DB_STR_VER', ?)"),
                  {text});
}

void TdmodUgradeDB::StepUpgrade()
{
    db::Session& s = main2_.dbMainSession();
    // Comes first, before the version is read and before any script touches the tables.
    UpgradeTableFormats();
    step(QStringLiteral("UpgradeTableFormats"), 0);
    // Read once, so every comparison below uses the version found at the start and not the ones
    // written on the way. A missing row reads as 0 and runs all steps. A database at 3.002 gives
    // 30020: it skips 3.001 and 3.002, then goes through 3.003, 3.004, 3.005, 5 and 6.
    const QVariant stored = s.selectValue(
        QStringLiteral("SELECT \"StringValue\" FROM \"Data\" WHERE \"VarName\" = 'DB_STR_VER'"));
    // Compared at four decimals.
    const qint64 d = std::llround(readVersionNumber(stored.toString()) * 10000);
    // Within UpgradeDatabase the hold is already taken and this passes at once; without that hold
    // the session is asked before each script.
    const auto probe = [this] {
        if (!CheckExclusiveUse())
            fail(kExclusiveUseRefused);
    };
    // These four versions have no script here; only the number is written and the step reported.
    // Rounding both sides to whole ten-thousandths avoids comparing inexact doubles: 3.005 becomes
    // 30050.
    for (const double v : {3.001, 3.002, 3.003, 3.004}) {
        if (d < std::llround(v * 10000)) {
            writeVersion(v);
            step(QString::number(v, 'g', 6), 0);
        }
    }
    // Each script is followed by its own version number, and the scripts build on one another, so
    // their order has to stay ascending.
    if (d < 30050) {
        probe();
        RunUpgToV3005(s);
        writeVersion(3.005);
        step(QStringLiteral("3.005"), 0);
    }
    if (d < 50000) {
        probe();
        RunUpgToV5(s);
        writeVersion(5);
        step(QStringLiteral("5"), 0);
    }
    // The added columns go in before the two version 6 scripts. A database at 60000 or above runs
    // none of the blocks and only has its old number reset below.
    if (d < 60000) {
        probe();
        RunAddedColumns(s);
        RunUpgToV6(s);
        RunUpgToV6AddReports(s);
        writeVersion(6);
        step(QStringLiteral("6"), 0);
    }
    // From here on the version is carried by ZolvoDBInfo.
    writeVersion(0);
}

// Converts only tables whose format reads exactly "3.00"; others are passed over but still move
// the gauge, so it advances once per table. Events are processed to let the new label be painted
// before the conversion blocks the thread.
bool TdmodUgradeDB::UpgradeTableFormats()
{
    db::Session& s = main2_.dbMainSession();
    for (const QString& table : s.tableNames()) {
        if (s.tableFormat(table) == QLatin1String("3.00")) {
            if (Progress.Label)
                Progress.Label(QStringLiteral("Upgrading : ") + table);
            QApplication::processEvents();
            s.setTableFormat(table, QStringLiteral("4.00"));
        }
        if (Progress.Inc)
            Progress.Inc(1);
    }
    return true;
}

// --- data steps ----------------------------------------------------------------------------------

void TdmodUgradeDB::MoveLayoutsToDocTemplates()
{
    db::Session& s = main2_.dbMainSession();
    // A database migrated before, or a new one, holds more.
    if (s.selectValue(QStringLiteral("SELECT count(*) FROM \"DocTemplates\"")).toInt() > 10)
        return;
    ui::WaitCursor wait;
    const QString user = main2_.CurrentUser.UserName;
    const QDateTime now = QDateTime::currentDateTime();
    // Prepared once and reused for each layout; bind positions count from 0 in the order of the
    // column list.
    db::SqlStatement insert = s.prepare(QStringLiteral(
        "INSERT INTO \"DocTemplates\" (\"MainID\", \"ID\", \"IsDefault\", \"TemplateName\", "
        "\"LayoutData\", \"CreatedBy\", \"Created\", \"LastEditedBy\", \"LastEdited\") VALUES (?, "
        "?, ?, ?, ?, ?, ?, ?, ?)"));
    // Each DocTypes row holds up to four layouts side by side in numbered columns; the loops below
    // turn every filled slot into a DocTemplates row of its own. A type with data in slots 1 and 3
    // yields two rows.
    const db::Result types = s.select(QStringLiteral(
        "SELECT \"ID\", \"LayoutName1\", \"LayoutData1\", \"LayoutName2\", \"LayoutData2\", "
        "\"LayoutName3\", \"LayoutData3\", \"LayoutName4\", \"LayoutData4\" FROM \"DocTypes\" "
        "ORDER BY \"ID\""));
    for (std::size_t r = 0; r < types.size(); ++r) {
        const QVariant type = types.value(r, QStringLiteral("ID"));
        for (int slot = 1; slot <= 4; ++slot) {
            const QVariant data = types.value(r, QStringLiteral("LayoutData%1").arg(slot));
            // The data decides whether a slot is used: a name without data is dropped, while data
            // without a name is kept under a substitute name.
            if (data.isNull())
                continue;
            QString name = types.value(r, QStringLiteral("LayoutName%1").arg(slot)).toString();
            if (name.trimmed().isEmpty())
                name = QStringLiteral("Default Layout");
            // Kept in a variable because the template row and the reference from DocTypes must
            // carry the same ID.
            const QString id = NewRecordID();
            insert.bind(0, type).bind(1, id).bind(2, true).bind(3, name).bind(4, data);
            insert.bind(5, user).bind(6, now).bind(7, user).bind(8, now).exec();
            insert.reset();
            // Only the first slot becomes the type's default template. A type whose first slot is
            // empty keeps its DefaultTemplateID unchanged, even if later slots were moved.
            if (slot == 1)
                s.execute(QStringLiteral("UPDATE \"DocTypes\" SET \"DefaultTemplateID\" = ? WHERE "
                                         "\"ID\" = ?"),
                          {id, type});
        }
    }
}

// Gives each document type without a counter row one that starts from its old Counter value. Types
// that already have a row are left out, so a counter in use is not set back and a repeated call
// adds no second row.
void TdmodUgradeDB::InitDocSNoCounters()
{
    main2_.dbMainSession().execute(QStringLiteral(
        "INSERT INTO \"DocSNoCounter\" (\"DocTypeID\", \"SerialNo\") SELECT \"ID\", \"Counter\" "
        "FROM \"DocTypes\" WHERE \"ID\" NOT IN (SELECT \"DocTypeID\" FROM \"DocSNoCounter\")"));
}

void TdmodUgradeDB::CopyMainContacts()
{
    db::Session& s = main2_.dbMainSession();
    const db::TableDef* def = s.tableDef(QStringLiteral("Recipient"));
    // The old columns exist only in some databases. Without both of them there is nothing to copy,
    // and naming a missing column would fail the whole upgrade.
    if (!def || !def->column(QStringLiteral("MainContactName")) ||
        !def->column(QStringLiteral("MainContactEmail")))
        return;
    // There is no condition on the rows: ContactName and Email are replaced in every one, and a
    // null main contact is copied as null.
    s.execute(QStringLiteral("UPDATE \"Recipient\" SET \"ContactName\" = \"MainContactName\", "
                             "\"Email\" = \"MainContactEmail\""));
}

// Uses the answer collected before the transaction began. A null Taxable falls to the ELSE branch
// and gives tax type 0. The currency symbol comes from the old App_Curr_Str setting and becomes
// null when that row is missing.
void TdmodUgradeDB::UpgradeCompanyTaxAndCurrency(const TCurrCodeAnswer& answer)
{
    db::Session& s = main2_.dbMainSession();
    s.execute(QStringLiteral("UPDATE \"Company\" SET \"TaxTypeID\" = CASE WHEN \"Taxable\" THEN 1 "
                             "ELSE 0 END, \"DateFormat\" = ?, \"BaseCurrCode\" = ?, "
                             "\"BaseCurrSym\" = (SELECT \"StringValue\" FROM \"Data\" WHERE "
                             "\"VarName\" = 'App_Curr_Str')"),
              {answer.DateFormat, answer.CurrencyCode});
}

// Puts the main group's name in front of the subgroup's: "Tools" and "Drills" become "Tools |
// Drills", and a null subgroup name becomes "Tools | ". Subgroups whose MainID matches no main
// group are untouched. A second pass would add the prefix again, so this relies on the upgrade
// being committed once, together with its version number.
void TdmodUgradeDB::MergeMainGroupNames()
{
    db::Session& s = main2_.dbMainSession();
    const db::TableDef* def = s.tableDef(QStringLiteral("InvSGrp"));
    // The size comes from the table definition; 50 is used only when the definition has no such
    // column.
    const int size =
        def && def->column(QStringLiteral("Name")) ? def->column(QStringLiteral("Name"))->size : 50;
    // Cut to the column, as the old engine stored a name too long for it.
    s.execute(QStringLiteral("UPDATE \"InvSGrp\" SET \"Name\" = substr((SELECT m.\"Name\" FROM "
                             "\"InvMGrp\" m WHERE m.\"ID\" = \"InvSGrp\".\"MainID\") || ' | ' || "
                             "COALESCE(\"Name\", ''), 1, %1) WHERE \"MainID\" IN (SELECT \"ID\" "
                             "FROM \"InvMGrp\")")
                  .arg(size));
}

// Turns each old stock movement not yet linked to a document into a DocMain row of type 50 with
// its DocDet lines, then stores the last number used. The date and reference order of the query
// decides which movement gets the lower number.
void TdmodUgradeDB::ConvertStockMovements()
{
    db::Session& s = main2_.dbMainSession();
    const db::Result movements = s.select(QStringLiteral(
        "SELECT \"ID\", \"DocDate\", \"Description\", \"RecipientID\", \"RefNo\" FROM "
        "\"StockMvtMain\" WHERE \"DocMainID\" IS NULL OR \"DocMainID\" = '' ORDER BY "
        "\"DocDate\", \"RefNo\""));
    // With nothing to convert, neither the counter nor the table versions at the end are touched.
    if (movements.size() == 0)
        return;
    const QString user = main2_.CurrentUser.UserName;
    const QDateTime now = QDateTime::currentDateTime();
    // The numbers of stock receipts, drawn as the documents draw them.
    const QVariant stored = s.selectValue(
        QStringLiteral("SELECT \"SerialNo\" FROM \"DocSNoCounter\" WHERE \"DocTypeID\" = 50"));
    // Asked separately because a null value can mean either no row or a row with an empty
    // SerialNo. The first needs an INSERT at the end, the second an UPDATE.
    const bool counterRow =
        s.selectValue(QStringLiteral("SELECT count(*) FROM \"DocSNoCounter\" WHERE \"DocTypeID\" "
                                     "= 50"))
            .toInt() > 0;
    // The number is raised before use, so without a stored counter the first document gets 1000
    // and is named "SR1000".
    int serial = stored.isNull() ? 999 : stored.toInt();

    db::SqlStatement lines = s.prepare(QStringLiteral(
        "SELECT \"ItemID\", \"QtyIn\", \"QtyOut\", \"UnitPrice\" FROM \"StockMvtDet\" WHERE "
        "\"MainID\" = ? ORDER BY \"ID\""));
    db::SqlStatement item = s.prepare(QStringLiteral(
        "SELECT \"ProductID\", \"Description\", \"UM\" FROM \"InvtList\" WHERE \"ID\" = ?"));
    db::SqlStatement header = s.prepare(QStringLiteral(
        "INSERT INTO \"DocMain\" (\"ID\", \"DocTypeID\", \"DocNoAsInt\", \"DocNo\", "
        "\"DeliveryStatusID\", \"Created\", \"CreatedBy\", \"LastEdited\", \"LastEditedBy\", "
        "\"DocDate\", \"Description\", \"CustomerID\", \"OwnRef\", \"TotBefTax\", \"TotAftTax\", "
        "\"TotTax\", \"TotTax2\") VALUES (?, 50, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    db::SqlStatement detail = s.prepare(QStringLiteral(
        "INSERT INTO \"DocDet\" (\"MainID\", \"ID\", \"DetailID\", \"InvtItemID\", \"Qty\", "
        "\"UnitPrice\", \"Amount\", \"ProductID\", \"Description\", \"UI\") VALUES (?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?)"));
    struct Line {
        QVariant itemID;
        double qty;
        db::Currency price;
        db::Currency amount;
    };
    for (std::size_t m = 0; m < movements.size(); ++m) {
        // All lines are collected before anything is written, since a movement without usable
        // lines must neither create a document nor use up a number.
        std::vector<Line> found;
        lines.bind(0, movements.value(m, QStringLiteral("ID"))).exec();
        while (lines.next()) {
            const QVariant in = lines.value(1);
            const QVariant out = lines.value(2);
            // A line with neither quantity says nothing about stock. If only one is null it counts
            // as 0 in the subtraction below.
            if (in.isNull() && out.isNull())
                continue;
            // Receipts and issues share one signed quantity. QtyIn null and QtyOut 3 at a price of
            // 2.50 give a quantity of -3 and an amount of -7.50.
            const double qty = in.toDouble() - out.toDouble();
            const db::Currency price = moneyOf(lines.value(3));
            found.push_back(
                {lines.value(0), qty, price, db::Currency::fromDouble(qty * price.toDouble())});
        }
        // The statement must be reset before it can be bound and run for the next movement; this
        // also has to happen ahead of the skip below.
        lines.reset();
        if (found.empty())
            continue;
        ++serial;
        const QString docID = NewRecordID();
        db::Currency total;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const Line& l = found[i];
            total += l.amount;
            QVariant productID, description, unit;
            item.bind(0, l.itemID).exec();
            // An item no longer in InvtList still gets its detail line, with the product fields
            // left empty, so the total matches the lines.
            if (item.next()) {
                productID = item.value(0);
                description = item.value(1);
                unit = item.value(2);
            }
            item.reset();
            // DetailID numbers the lines from 1 within each document, in the order they were read.
            detail.bind(0, docID).bind(1, NewRecordID()).bind(2, static_cast<int>(i + 1));
            detail.bind(3, l.itemID).bind(4, l.qty).bind(5, QVariant::fromValue(l.price));
            detail.bind(6, QVariant::fromValue(l.amount));
            detail.bind(7, productID.isNull() ? QString() : productID.toString());
            detail.bind(8, description.isNull() ? QString() : description.toString());
            detail.bind(9, unit.isNull() ? QString() : unit.toString()).exec();
            detail.reset();
        }
        // Written after its lines because the total is known only then. The number is stored
        // twice, as an integer and as text with its prefix, and both must come from the same
        // serial.
        header.bind(0, docID).bind(1, serial).bind(2,
                                                   QStringLiteral("SR") + QString::number(serial));
        header.bind(3, now).bind(4, user).bind(5, now).bind(6, user);
        header.bind(7, movements.value(m, QStringLiteral("DocDate")));
        header.bind(8, fitted(s, QStringLiteral("DocMain"), QStringLiteral("Description"),
                              movements.value(m, QStringLiteral("Description")).toString()));
        // The movement's recipient becomes the document's CustomerID and its reference number
        // becomes OwnRef.
        header.bind(9, movements.value(m, QStringLiteral("RecipientID")));
        header.bind(10, movements.value(m, QStringLiteral("RefNo")));
        // Old movements carry no tax, so the totals before and after tax are equal and both tax
        // totals are zero.
        header.bind(11, QVariant::fromValue(total)).bind(12, QVariant::fromValue(total));
        header.bind(13, QVariant::fromValue(db::Currency()));
        header.bind(14, QVariant::fromValue(db::Currency())).exec();
        header.reset();
    }
    // Stores the last number used, not the next free one. With three documents after a start at
    // 999 it writes 1002.
    if (counterRow)
        s.execute(QStringLiteral("UPDATE \"DocSNoCounter\" SET \"SerialNo\" = ? WHERE "
                                 "\"DocTypeID\" = 50"),
                  {serial});
    else
        s.execute(QStringLiteral("INSERT INTO \"DocSNoCounter\" (\"DocTypeID\", \"SerialNo\") "
                                 "VALUES (50, ?)"),
                  {serial});
    // Marks both tables by raising the minor version to 1 while keeping the major one.
    for (const char* t : {"StockMvtMain", "StockMvtDet"})
        s.setUserVersion(QLatin1String(t), {s.userVersion(QLatin1String(t)).major, 1});
}

// --- folders -------------------------------------------------------------------------------------

bool TdmodUgradeDB::IsValidDatabaseFolder(const QString& folder)
{
    // Looks only for the presence of five tables by name, in any letter case; their columns and
    // version are not examined.
    const QStringList tables = db::LocalDatabaseTables(folder);
    for (const char* t : {"Data", "Company", "DocMain", "DocDet", "DocTypes"})
        if (!tables.contains(QLatin1String(t), Qt::CaseInsensitive))
            return false;
    return true;
}

bool TdmodUgradeDB::IsTrevalleDatabaseFolder(const QString& folder)
{
    // An empty path has to be refused explicitly, because QDir takes it for the current directory,
    // which exists. All five files must be there.
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;
    for (const char* f : {"Data.DAT", "Company.DAT", "DocMain.DAT", "DocDet.DAT", "InventList.DAT"})
        if (!holdsFile(dir, QLatin1String(f)))
            return false;
    return true;
}

// Deletes the files of one table. For "Data", the files "data.DAT" and "Data.idx" go, while
// "Data.old.dat" and "Data.txt" stay, because the whole base name and the extension must both
// match. The first file that cannot be deleted raises an error, and files removed before it stay
// removed.
void TdmodUgradeDB::DeleteTableFiles(const QString& folder, const QString& tableName)
{
    // Only a plain table name: a path or ".." would reach files outside the folder.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plain.match(tableName).hasMatch())
        fail(QStringLiteral("Invalid table name: %1").arg(tableName));
    const QDir dir(folder);
    for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden)) {
        const QFileInfo info(f);
        if (info.completeBaseName().compare(tableName, Qt::CaseInsensitive) == 0 &&
            kTableFileExtensions.contains(info.suffix(), Qt::CaseInsensitive) &&
            !QFile::remove(dir.filePath(f)))
            fail(QStringLiteral("Cannot delete %1").arg(dir.filePath(f)));
    }
}

void TdmodUgradeDB::CopyDatabaseFiles(const QString& source, const QString& destination)
{
    // Canonical paths see through links and "..", so two spellings of one folder are recognised. A
    // folder that does not exist has an empty canonical path, so two missing folders are refused
    // as well.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(destination).canonicalFilePath())
        fail(QStringLiteral("The destination folder is the source folder"));
    // The database with its log, which may still hold work of its last session; the lock file
    // and the log's index belong to the sessions of the source.
    for (const QString& name :
         {db::kLocalDatabaseFile, db::kLocalDatabaseFile + QStringLiteral("-wal")}) {
        const QString from = QDir(source).filePath(name);
        const QString to = QDir(destination).filePath(name);
        // A missing log is normal and skipped; a missing database file goes on to the copy, which
        // then fails.
        if (!QFile::exists(from) && name != db::kLocalDatabaseFile)
            continue;
        // QFile::copy does not overwrite, so an existing file has to go first.
        if (QFile::exists(to) && !QFile::remove(to))
            fail(QStringLiteral("Cannot replace %1").arg(to));
        if (!QFile::copy(from, to))
            fail(QStringLiteral("Cannot copy %1 to %2").arg(from, destination));
        // The copy takes over the permissions of its source, and one made from a read-only file
        // could not be opened for writing.
        QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// Fills the work folder with five tables of the source. All old files of these tables are removed
// before the first copy, so files of two databases never mix. Because the deletion comes first,
// the work folder must not be the source folder.
void TdmodUgradeDB::CopyTrevalleTables(const QString& source, const QString& workFolder)
{
    static const QStringList kTables = {QStringLiteral("Data"), QStringLiteral("Company"),
                                        QStringLiteral("Customer"), QStringLiteral("InventList"),
                                        QStringLiteral("Users")};
    for (const QString& t : kTables)
        DeleteTableFiles(workFolder, t);
    for (const QString& t : kTables)
        shell::CopyFilesByMask(source, workFolder, t + QStringLiteral(".*"), true);
}

// --- import of an earlier product ----------------------------------------------------------------

bool TdmodUgradeDB::sourceAccess(ITrevalleReader& reader)
{
    // No user list at all means the data can only be protected by the single Password setting; a
    // non-empty one refuses the import, and the user is told why.
    const std::optional<std::vector<TTrevalleUser>> users = reader.Users();
    if (!users) {
        const auto password = reader.Setting(QStringLiteral("Password"));
        if (password && !password->StringValue.isEmpty()) {
            prompt_.error(QStringLiteral("Source data is password protected. You must remove the "
                                         "password protection first using the original program"));
            return false;
        }
        return true;
    }
    const auto enabled = reader.Setting(QStringLiteral("UserAC_Enabled"));
    // The user list matters only when UserAC_Enabled is 1; a missing setting or an empty number
    // counts as off.
    if (!enabled || enabled->IntegerValue.value_or(0) != 1)
        return true;
    prompt_.information(
        QStringLiteral("Source data is protected. Enter your username/pasword to the source data"));
    // Gives three tries. Dismissing the login ends at once with a refusal, and name and password
    // are both compared exactly, letter case included.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const std::optional<TLoginAnswer> answer = services_.AskLogin(attempt);
        if (!answer)
            return false;
        for (const TTrevalleUser& u : *users)
            if (u.UserName == answer->UserName && u.Password == answer->Password)
                return true;
    }
    return false;
}

// Adds recipients and items to the open database without changing rows that are already there. The
// source is opened, checked for access and read completely before the transaction starts, so the
// login prompt and the reading hold no lock on the destination.
bool TdmodUgradeDB::ImportTrevalleData(ITrevalleReader& reader, const QString& workFolder)
{
    db::Session& s = main2_.dbMainSession();
    reader.Open(workFolder);
    if (!sourceAccess(reader))
        fail(QStringLiteral("Your do not have permissions to the source database"));
    const std::vector<TTrevalleRecipient> recipients = reader.Recipients();
    const std::vector<TTrevalleItem> items = reader.Items();

    services_.ShowPleaseWait(QStringLiteral("Importing Data. This may take a few minutes..."));
    const auto hide = qScopeGuard([this] { services_.HidePleaseWait(); });
    const db::Result company = s.select(QStringLiteral(
        "SELECT \"TaxTypeID\", \"DefaultSalesTaxID\", \"DefaultSalesTax2ID\", "
        "\"DefaultPurcTaxID\", \"DefaultPurcTax2ID\", \"DefaultSalesAC\", \"DefaultPurcAC\" "
        "FROM \"Company\""));
    // Reads the first Company row. Without one each value is an invalid variant, which makes the
    // tax type 0 and leaves the defaults null.
    const auto companyValue = [&company](const char* column) {
        return company.size() ? company.value(0, QLatin1String(column)) : QVariant();
    };
    const int taxType = companyValue("TaxTypeID").toInt();
    const QString user = main2_.CurrentUser.UserName;
    const QDateTime now = QDateTime::currentDateTime();
    const db::Dialect& d = s.dialect();

    // All rows or none: a failure half-way leaves the destination as it was, and the next run
    // adds everything once.
    db::Transaction tx(s);
    db::SqlStatement known = s.prepare(
        QStringLiteral("SELECT count(*) FROM \"Recipient\" WHERE \"Type\" = ? AND %1 = %2")
            .arg(d.caseInsensitive(QStringLiteral("\"Name\"")),
                 d.caseInsensitive(QStringLiteral("?"))));
    db::SqlStatement insert = s.prepare(QStringLiteral(
        "INSERT INTO \"Recipient\" (\"ID\", \"Type\", \"DebtorType\", \"ExcMailList\", \"TaxID\", "
        "\"Tax2ID\", \"CreditTerms\", \"TaxOverides\", \"AccountID\", \"UseLastPrice\", "
        "\"Name\", \"Address\", \"ShipToAddress\", \"ContactName\", \"Email\", \"Mobile\", "
        "\"Tel\", \"Fax\", \"TaxRegNo\", \"WebSite\", \"ShipToName\", \"Remarks\", "
        "\"CreatedBy\", \"Created\", \"LastEditedBy\", \"LastEdited\") VALUES (?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Cuts a text to its Recipient column; Address, ShipToAddress and Remarks are passed on uncut.
    const auto text = [&s](const char* column, const QString& value) {
        return fitted(s, QStringLiteral("Recipient"), QLatin1String(column), value);
    };
    // Two passes over the same list: source type 10 becomes type 1 with the sales defaults, and
    // source type 30 becomes type 2 with the purchase defaults. Other source types are ignored.
    for (const bool vendors : {false, true}) {
        const int sourceType = vendors ? 30 : 10;
        const int type = vendors ? 2 : 1;
        // The company's tax type decides how many taxes are filled in: 0 leaves both null, 1 sets
        // the first, and 2 or more sets both.
        const QVariant tax = taxType > 0
                                 ? companyValue(vendors ? "DefaultPurcTaxID" : "DefaultSalesTaxID")
                                 : QVariant();
        const QVariant tax2 =
            taxType > 1 ? companyValue(vendors ? "DefaultPurcTax2ID" : "DefaultSalesTax2ID")
                        : QVariant();
        for (const TTrevalleRecipient& r : recipients) {
            if (r.Type != sourceType)
                continue;
            // Cut before the lookup, because the stored names were cut too; the full text of a
            // long name would never match its own earlier import.
            const QString name = text("Name", r.Name);
            // Rows inserted earlier in this transaction are found as well, so of two source
            // entries with the same name and type only the first is added. The same name may still
            // occur once as each type.
            known.bind(0, type).bind(1, name).exec();
            const bool there = known.next() && known.value(0).toInt() > 0;
            known.reset();
            if (there)
                continue;
            // The order must follow the column list of the insert exactly, since the loop below
            // binds by position. The 26 values match its 26 placeholders.
            const QVariantList values = {NewRecordID(),
                                         type,
                                         true,
                                         false,
                                         tax,
                                         tax2,
                                         0,
                                         false,
                                         companyValue(vendors ? "DefaultPurcAC" : "DefaultSalesAC"),
                                         false,
                                         name,
                                         r.Address,
                                         vendors ? QVariant() : r.ShipToAddress,
                                         text("ContactName", r.ContactPerson),
                                         text("Email", r.Email),
                                         text("Mobile", r.Mobile),
                                         text("Tel", r.Tel),
                                         text("Fax", r.Fax),
                                         text("TaxRegNo", r.TaxRegNo),
                                         text("WebSite", r.WebSite),
                                         vendors ? QVariant() : text("ShipToName", r.ShipToName),
                                         r.Remarks,
                                         user,
                                         now,
                                         user,
                                         now};
            for (int i = 0; i < values.size(); ++i)
                insert.bind(i, values.at(i));
            insert.exec();
            insert.reset();
        }
    }

    if (!items.empty()) {
        // Imported items share one subgroup, found by its exact name and created only if missing,
        // so a repeated import does not add another.
        QVariant group =
            s.selectValue(QStringLiteral("SELECT \"ID\" FROM \"InvSGrp\" WHERE \"Name\" = ?"),
                          {ImportSubGroupName});
        if (group.isNull()) {
            group = NewRecordID();
            s.execute(QStringLiteral("INSERT INTO \"InvSGrp\" (\"ID\", \"Name\", \"CreatedBy\", "
                                     "\"Created\", \"LastEditedBy\", \"LastEdited\") VALUES (?, ?, "
                                     "?, ?, ?, ?)"),
                      {group, ImportSubGroupName, user, now, user, now});
        }
        db::SqlStatement knownItem =
            s.prepare(QStringLiteral("SELECT count(*) FROM \"InvtList\" WHERE %1 = %2")
                          .arg(d.caseInsensitive(QStringLiteral("\"ProductID\"")),
                               d.caseInsensitive(QStringLiteral("?"))));
        db::SqlStatement addItem = s.prepare(QStringLiteral(
            "INSERT INTO \"InvtList\" (\"ID\", \"SubGrpID\", \"TaxID\", \"Tax2ID\", \"PTaxID\", "
            "\"PTax2ID\", \"NonStockItem\", \"ProductID\", \"Description\", \"UM\", "
            "\"CostPrice\", \"SellingPrice\", \"Remarks\", \"CreatedBy\", \"Created\", "
            "\"LastEditedBy\", \"LastEdited\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?)"));
        // Items store 0 where a company default is null, whereas the recipients above keep the
        // null.
        const auto orZero = [](const QVariant& v) { return v.isNull() ? QVariant(0) : v; };
        for (const TTrevalleItem& it : items) {
            const QString productID =
                fitted(s, QStringLiteral("InvtList"), QStringLiteral("ProductID"), it.ProductID);
            // Works like the recipient lookup: the product ID is cut first, letter case is
            // ignored, and the first of several equal IDs in the source wins. An item already
            // present keeps its own prices and description.
            knownItem.bind(0, productID).exec();
            const bool there = knownItem.next() && knownItem.value(0).toInt() > 0;
            knownItem.reset();
            if (there)
                continue;
            // A price the column cannot keep would read back as another one.
            it.CostPrice.checkStorable();
            it.SellingPrice.checkStorable();
            // Also bound by position: 17 values for the 17 columns named in the insert.
            const QVariantList values = {
                NewRecordID(),
                group,
                orZero(companyValue("DefaultSalesTaxID")),
                orZero(companyValue("DefaultSalesTax2ID")),
                orZero(companyValue("DefaultPurcTaxID")),
                orZero(companyValue("DefaultPurcTax2ID")),
                false,
                productID,
                fitted(s, QStringLiteral("InvtList"), QStringLiteral("Description"),
                       it.Description),
                fitted(s, QStringLiteral("InvtList"), QStringLiteral("UM"), it.UM),
                QVariant::fromValue(it.CostPrice),
                QVariant::fromValue(it.SellingPrice),
                it.Remarks,
                user,
                now,
                user,
                now};
            for (int i = 0; i < values.size(); ++i)
                addItem.bind(i, values.at(i));
            addItem.exec();
            addItem.reset();
        }
    }
    tx.commit();
    // Set only after the commit, so a failed import does not mark the database as changed.
    main2_.DatabaseModified = true;
    return true;
}
