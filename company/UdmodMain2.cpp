// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/UdmodMain2.h"

#include <algorithm>
#include <iterator>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include "company/UCredentials.h"
#include "company/UEmailBuilders.h"
#include "company/UServices.h"
#include "company/UStatementAgeing.h"
#include "company/UdmodMain.h"
#include "platform/settings/RegistrySettings.h"
#include "platform/shell/Error.h"
#include "platform/shell/FileHelpers.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"

namespace {

// The application's error class: a message for the user.
[[noreturn]] void fail(const QString& message)
{
    // Thrown under the General number on purpose: SaveDataSet lets errors with that number through
    // with their own text instead of swapping in a save message.
    throw db::EngineError(db::err::General, message);
}

// Columns of the "User" table that hold a permission level. SetNewUserPermissions writes a
// starting level to each of them, so a new permission column has to be added here too. The names
// are compared case-sensitively with the exceptions listed there, so the spelling must match
// exactly.
const QStringList kPermissionColumns = {
    QStringLiteral("PidReportsPrvw"),   QStringLiteral("PidReports"),
    QStringLiteral("PidUsers"),         QStringLiteral("PidSettings"),
    QStringLiteral("PidInvoices"),      QStringLiteral("pIDSalesOrd"),
    QStringLiteral("PidQuotations"),    QStringLiteral("PidCreditNotes"),
    QStringLiteral("PidDebitNotes"),    QStringLiteral("PidDeliveryOrds"),
    QStringLiteral("PidPackLists"),     QStringLiteral("PidProformaInv"),
    QStringLiteral("PidPurchaseOrd"),   QStringLiteral("PidCustomDocs"),
    QStringLiteral("PidMailBroadcast"), QStringLiteral("PidInventory"),
    QStringLiteral("PidInventoryCost"), QStringLiteral("PidStockMvt"),
    QStringLiteral("PidCustomers"),     QStringLiteral("PidVendors"),
    QStringLiteral("PidReceipts"),      QStringLiteral("PidAccounts"),
    QStringLiteral("PidSalesPersons"),  QStringLiteral("PidJobs"),
    QStringLiteral("PidToDoList"),      QStringLiteral("PidCustStatements"),
    QStringLiteral("PidLettersFaxes"),  QStringLiteral("PidOthers1"),
    QStringLiteral("PidOthers2"),       QStringLiteral("PidOthers3"),
    QStringLiteral("PidOthers4"),       QStringLiteral("PidOthers5")};

// The last millisecond of the day, so that a range which includes its end covers the whole day.
QDateTime endOfDay(const QDate& d)
{
    return QDateTime(d, QTime(23, 59, 59, 999));
}

QDateTime startOfDay(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}

} // namespace

// Puts a default in place of a value outside its range; it does not clamp. A Timeout of 9000
// becomes 300, not 7200, and a PingInterval of 5 becomes 60, not 10.
TRemoteSettings EffectiveRemoteSettings(const TDbase& c)
{
    TRemoteSettings s;
    // Zero is inside the range and passes through here; SessionParams deals with it.
    s.Timeout = c.Timeout >= 0 && c.Timeout <= 7200 ? c.Timeout : 300;
    s.EnablePing = c.EnablePing;
    s.PingInterval = c.PingInterval >= 10 && c.PingInterval <= 600 ? c.PingInterval : 60;
    s.Compression = c.Compression >= 0 && c.Compression <= 9 ? c.Compression : 0;
    return s;
}

db::ConnectionParams SessionParams(const TDbase& c)
{
    // A local database is described by its path alone; the host, login and timing values below
    // apply to remote ones.
    if (!c.IsRemote)
        return db::ConnectionParams::local(c.DataPath);
    const TRemoteSettings r = EffectiveRemoteSettings(c);
    db::ConnectionParams p;
    p.kind = db::ConnectionParams::Kind::Remote;
    p.host = c.HostAddress;
    p.port = c.Port > 0 ? c.Port : 5432;
    p.database = c.RemoteDatabase;
    p.user = c.RemoteUserName;
    p.password = c.RemotePassword;
    // EffectiveRemoteSettings can still return 0, which becomes 300 here, so the connect timeout
    // ends up between 1 and 7200 seconds.
    p.connectTimeoutSeconds = r.Timeout > 0 ? r.Timeout : 300;
    p.keepAlive = r.EnablePing;
    p.keepAliveSeconds = r.PingInterval;
    return p;
}

// Text for a failed save, chosen by the engine's error number. SaveDataSet filters out General,
// RequiredField and InvalidValue before it calls this, so from there those do not reach the
// default branch.
QString SaveErrorMessage(int n)
{
    switch (n) {
    case db::err::RecordChanged:
        return QStringLiteral("Cannot Save. Record was changed or deleted by another network user. "
                              "Click Cancel to view changes");
    case db::err::KeyViolation:
        return QStringLiteral("Cannot Save. This ID or key field already exists. Edit the ID or "
                              "Key or click Cancel");
    default:
        return QStringLiteral("Unknown or unexpected database engine error # ") +
               QString::number(n);
    }
}

// Wires the datasets to the one session and gives them their SQL and event handlers, but opens
// none of them. They are opened on demand after OpenDatabase has opened the session.
TdmodMain2::TdmodMain2(TdModMain& main, ui::Prompt& prompt, IMainServices& services,
                       QObject* parent)
    : QObject(parent)
    , qSettings(session_, this)
    , qCounter(session_, this)
    , qCompany(session_, this)
    , qCurUser(session_, this)
    , qUsers(session_, this)
    , qEmailBody(session_, this)
    , qReports(session_, this)
    , qReportGroup(session_, this)
    , qMailBox(session_, this)
    , main_(main)
    , prompt_(prompt)
    , services_(services)
{
    qSettings.setObjectName(QStringLiteral("qSettings"));
    qSettings.setSql(QStringLiteral("SELECT * FROM \"Data\""));
    qCounter.setObjectName(QStringLiteral("qCounter"));
    qCounter.setSql(QStringLiteral("SELECT * FROM \"Counter\""));
    qCompany.setObjectName(QStringLiteral("qCompany"));
    qCompany.setSql(QStringLiteral("SELECT * FROM \"Company\""));
    qCurUser.setObjectName(QStringLiteral("qCurUser"));
    qCurUser.setSql(QStringLiteral("SELECT * FROM \"User\" WHERE \"ID\" = :ID"));
    qUsers.setObjectName(QStringLiteral("qUsers"));
    qUsers.setSql(QStringLiteral("SELECT * FROM \"User\""));
    qEmailBody.setObjectName(QStringLiteral("qEmailBody"));
    qEmailBody.setSql(QStringLiteral("SELECT * FROM \"EmailBody\""));

    // Runs before each post of a user row, so the audit columns are filled without the caller's
    // help, and DatabaseModified is set as well.
    qUsers.beforePost = [this](db::Dataset& d) { StampAudit(d); };
    qReports.setObjectName(QStringLiteral("qReports"));
    qReports.setSql(QStringLiteral("SELECT * FROM \"RptDetail\" ORDER BY \"MainID\", \"Name\""));
    // The ID is given as soon as the row is appended. DuplicateReport and NewBlankReport rely on
    // this and do not set one themselves.
    qReports.onNewRecord = [](db::Dataset& d) { d.setValue(QStringLiteral("ID"), NewRecordID()); };
    qReports.beforePost = [this](db::Dataset& d) { StampAudit(d); };
    qReportGroup.setObjectName(QStringLiteral("qReportGroup"));
    // The group's name is stored as ReportGroupName but reads as GroupName in this dataset, so
    // code that uses qReportGroup must ask for the alias.
    qReportGroup.setSql(QStringLiteral(
        "SELECT \"ID\", \"ReportGroupName\" AS \"GroupName\", \"CreatedID\", \"CreatedBy\", "
        "\"Created\", \"LastEditedID\", \"LastEditedBy\", \"LastEdited\" FROM \"RptMain\" "
        "ORDER BY \"ID\""));
    qMailBox.setObjectName(QStringLiteral("qMailBox"));
    // The EmailType parameter has to be set before this query is opened.
    qMailBox.setSql(QStringLiteral("SELECT * FROM \"MailBox\" WHERE \"EmailTypeID\" = :EmailType"));
    // Not a stored column: the handler below derives it from DeliveryStatusID. Ten characters hold
    // the longest text DeliveryStatusText returns, "Undefined", which has nine; a longer status
    // text would need a wider field.
    qMailBox.addCalculatedField(QStringLiteral("DeliveryStatus"), db::FieldType::VarChar, 10);
    qMailBox.onCalcFields = [](db::Dataset& d) {
        d.setValue(QStringLiteral("DeliveryStatus"),
                   DeliveryStatusText(d.value(QStringLiteral("DeliveryStatusID"))));
    };
    qMailBox.onNewRecord = [](db::Dataset& d) { d.setValue(QStringLiteral("ID"), NewRecordID()); };
    qMailBox.beforePost = [this](db::Dataset& d) { StampAudit(d); };
    BarCodeEnabled =
        main_.RegSettings().readBool(QStringLiteral("BarCode"), QStringLiteral("Enabled"), false);
}

TdmodMain2::~TdmodMain2()
{
    // CloseDatabase posts pending edits and runs hooks, either of which can throw. An exception
    // that left a destructor would end the program, so it is dropped here.
    try {
        CloseDatabase();
    } catch (...) {
    }
}

// Collects the datasets among the direct children of this object. A dataset with another parent is
// not found, and CloseDatabase would then neither post nor close it. The pointers stay owned by
// their parent.
std::vector<db::Dataset*> TdmodMain2::datasets() const
{
    std::vector<db::Dataset*> out;
    for (QObject* c : children())
        if (auto* d = qobject_cast<db::Dataset*>(c))
            out.push_back(d);
    return out;
}

// --- session -----------------------------------------------------------------------------------

void TdmodMain2::ConfigureSession(const TDbase& c)
{
    // The old database is closed before the fields below change, so its last posts and the
    // OnCloseDatabase hooks still see the old connection and its name.
    if (session_.isOpen())
        CloseDatabase();
    connection_ = c;
    ConnectionName = c.Name;
    params_ = SessionParams(c);
}

// Returns true or throws; no path returns false. The steps build on each other: the version check
// confirms that the "User" table exists, the login reads it, and the company row read afterwards
// supplies the formats and regional words.
bool TdmodMain2::OpenDatabase(const TDbase& connection)
{
    ConfigureSession(connection);
    session_.open(params_);
    // A false result leaves the session open, so it is closed here. When the check throws instead,
    // it has already closed the session itself.
    if (!CheckDatabaseVersion(true)) {
        session_.close();
        fail(QStringLiteral("Cannot open. Specified database is invalid or incomplete"));
    }
    if (!LoginUser()) {
        session_.close();
        fail(QStringLiteral("Unable to logon to database. Invalid user name or password"));
    }
    services_.ShowPleaseWait(QStringLiteral("Connecting To Database ..."));
    // Takes the wait message down on every way out, also when a dataset or a hook below throws.
    const auto hide = qScopeGuard([this] { services_.HidePleaseWait(); });
    // Must be set before OpenDataSet, which reads it to decide whether the dataset caches its
    // updates.
    CachedUpdates = connection.IsRemote;
    OpenDataSet(qCompany);
    qCompany.first();
    CurrentCompany.CompanyName = qCompany.value(QStringLiteral("Name")).toString();
    CurrentCompany.CompanyID = qCompany.value(QStringLiteral("CompanyID")).toString();
    CurrentCompany.TaxTypeID =
        static_cast<qint16>(qCompany.value(QStringLiteral("TaxTypeID")).toInt());
    ResetCriteria();
    // Starts from the default formats. A currency symbol or date format replaces its default only
    // when the company row has the column and it is not blank.
    ui::FormatSettings formats;
    if (const db::Field* f = qCompany.findField(QStringLiteral("BaseCurrSym"));
        f && !f->value().toString().trimmed().isEmpty())
        formats.currencySymbol = f->value().toString().trimmed();
    if (const db::Field* f = qCompany.findField(QStringLiteral("DateFormat"));
        f && !f->value().toString().trimmed().isEmpty())
        formats.dateFormat = f->value().toString().trimmed();
    companyFormatter_.setSettings(formats);
    const QString country =
        qCompany.value(QStringLiteral("BasedIn")).toString().trimmed().toUpper();
    // Reset first, so that words set for a previously opened database do not linger. "USA" changes
    // both the quote and the cheque word, "CANADA" only the quote word, and any other country
    // keeps the defaults.
    RegionalTerms = TRegionalTerms{};
    if (country == QLatin1String("USA") || country == QLatin1String("CANADA"))
        RegionalTerms.QuoteWord = QStringLiteral("Estimate");
    if (country == QLatin1String("USA"))
        RegionalTerms.ChequeWord = QStringLiteral("Check");
    // Cleared after the opening work, so that later changes are what counts. The hooks run last,
    // when user, company, formats and criteria are ready; a hook that posts an audited row sets
    // the flag again.
    DatabaseModified = false;
    for (const auto& hook : OnOpenDatabase)
        hook();
    return true;
}

// Looks for the version table first and, without it, falls back on marks of older layouts. When
// nothing matches, the user is told why and v is returned unfilled, which CheckDatabaseVersion
// turns into an error through its Success field.
TdmodMain2::TDatabaseVersion TdmodMain2::ReadDatabaseVersion()
{
    TDatabaseVersion v;
    if (session_.tableExists(QStringLiteral("ZolvoDBInfo"))) {
        const db::TableVersion t = session_.userVersion(QStringLiteral("ZolvoDBInfo"));
        // Keeps the low 16 bits of each number, so a stored 65537 reads as 1.
        v = {true, t.major & 0xffff, t.minor & 0xffff};
        return v;
    }
    if (!session_.tableExists(QStringLiteral("Data")) ||
        !session_.tableExists(QStringLiteral("DocTypes"))) {
        prompt_.error(QStringLiteral("Could not find Data.DAT & DocTypes.DAT. Database does not "
                                     "contain valid Zolvo or is incomplete"));
        return v;
    }
    // Reported as 0.0, which sorts below any other version, so CheckDatabaseVersion does not take
    // it for a newer database.
    if (session_.tableFormat(QStringLiteral("Data")) == QLatin1String("3.00"))
        return {true, 0, 0};
    // The default "NIL" cannot equal "6", so a database without this setting falls through to the
    // error below. The call opens qSettings and so needs an open session.
    if (ReadSetting(QStringLiteral("DB_STR_VER"), QStringLiteral("NIL")) == QLatin1String("6"))
        return {true, 10, 6};
    prompt_.error(QStringLiteral("Database is not the correct version. Cannot Upgrade"));
    return v;
}

// Has three outcomes: true when the database can be used, false when it was refused or the user
// declined the upgrade, and an exception after the session has been closed. With interactive false
// the two questions are skipped and an older database is upgraded straight away.
bool TdmodMain2::CheckDatabaseVersion(bool interactive)
{
    try {
        const TDatabaseVersion v = ReadDatabaseVersion();
        if (!v.Success)
            fail(QStringLiteral("Not an valid database. Cannot open"));
        // The minor number counts only when the major numbers are equal. If the program stood at
        // 11.2, a database at 11.3 would be refused, while one at 10.9 would go on to the upgrade.
        if (v.Major > kDatabaseMajor || (v.Major == kDatabaseMajor && v.Minor > kDatabaseMinor)) {
            prompt_.error(QStringLiteral("Cannot Open, database is of a higher version"));
            return false;
        }
        if (v.Major < kDatabaseMajor || (v.Major == kDatabaseMajor && v.Minor < kDatabaseMinor)) {
            if (interactive) {
                if (!prompt_.confirm(
                        QStringLiteral("Database is of a lower version. Do you wish to "
                                       "upgrade your database.")))
                    return false;
                if (!prompt_.confirm(QStringLiteral(
                        "If you have not done so, you should backup your database first and ensure "
                        "that no one else on a network has this database open. Once upgraded, it "
                        "cannot be opened by your earlier version. Continue with the upgrade")))
                    return false;
            }
            // UpgradeDatabase is a replaceable function that may be empty; calling it without this
            // test would fail with no useful message.
            if (!UpgradeDatabase)
                fail(QStringLiteral("This database was made by an earlier version and cannot be "
                                    "upgraded by this installation"));
            UpgradeDatabase(v.Major);
            prompt_.information(QStringLiteral("Database Successfully Upgraded"));
        }
        // Tested after a possible upgrade, so it judges the database as it will be used. LoginUser
        // queries this table next.
        if (!session_.tableExists(QStringLiteral("User"))) {
            prompt_.error(
                QStringLiteral("Some essential data files were not found in the database"));
            return false;
        }
        return true;
    } catch (...) {
        // A failed check or upgrade must not leave a half-accepted database open; the error itself
        // goes on to the caller.
        session_.close();
        throw;
    }
}

// Gives the user three tries. It returns false when the login is cancelled or the third try fails,
// and on success fills CurrentUser and opens qCurUser, which UserPermission reads.
bool TdmodMain2::LoginUser()
{
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const std::optional<TLoginAnswer> answer = services_.AskLogin(attempt);
        if (!answer)
            return false;
        // Both sides are put in upper case, so the user name is matched without regard to case.
        // The typed name travels as a parameter and is not built into the SQL text.
        const db::Result r = session_.select(
            QStringLiteral("SELECT * FROM \"User\" WHERE UPPER(\"UserName\") = UPPER(:LoginName)"),
            db::Params::named({{QStringLiteral("LoginName"), answer->UserName}}));
        if (r.rows.empty()) {
            // An unknown name goes on like a wrong password: to the next try, with no message here
            // that tells the two apart.
            credentials::CheckPasswordOfNoOne(answer->Password);
            continue;
        }
        const QString stored = r.value(0, QStringLiteral("Password")).toString();
        const credentials::PasswordMatch match =
            credentials::CheckPassword(stored, answer->Password);
        if (match == credentials::PasswordMatch::No)
            continue;
        const int id = r.value(0, QStringLiteral("ID")).toInt();
        // A password still stored as plain text is replaced by its hash at the first login that
        // matches it. This happens before CurrentUser is filled, so if the update throws, the
        // login has not taken effect.
        if (match == credentials::PasswordMatch::YesStoredPlain)
            session_.execute(
                QStringLiteral("UPDATE \"User\" SET \"Password\" = ? WHERE \"ID\" = ?"),
                {credentials::HashPassword(answer->Password), id});
        CurrentUser.UserID = id;
        CurrentUser.UserName = r.value(0, QStringLiteral("UserName")).toString();
        CurrentUser.FirstName = r.value(0, QStringLiteral("FirstName")).toString();
        CurrentUser.LastName = r.value(0, QStringLiteral("LastName")).toString();
        // The typed password is not kept once it has been checked.
        CurrentUser.Password.clear();
        // Closed and reopened so that the query runs with the new ID and no row of an earlier user
        // remains.
        qCurUser.close();
        qCurUser.setParam(QStringLiteral("ID"), id);
        qCurUser.open();
        return true;
    }
    return false;
}

// Returns at once when the session is not open, so ConfigureSession and the destructor can both
// call it without harm after an earlier close.
void TdmodMain2::CloseDatabase()
{
    if (!session_.isOpen())
        return;
    const auto all = datasets();
    // Edits are posted in a loop of their own, before anything is closed. If a post throws, the
    // datasets and the session have not been closed yet.
    for (db::Dataset* d : all)
        PostIfEditing(*d, true);
    for (db::Dataset* d : all)
        d->close();
    session_.close();
    // The hooks run after the session is closed, so they cannot query it any more.
    for (const auto& hook : OnCloseDatabase)
        hook();
}

// Sets the report period to the month of StartupDate and the chart period to January through the
// end of that month. A StartupDate in mid-February of a leap year gives reports from 1 to 29
// February and charts from 1 January to 29 February.
void TdmodMain2::ResetCriteria()
{
    const QDate today = StartupDate;
    const QDate monthStart(today.year(), today.month(), 1);
    // One month on and one day back finds the last day whatever the month's length, also across
    // the end of the year.
    const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
    ReportCriteria.StartDate = startOfDay(monthStart);
    ReportCriteria.EndDate = endOfDay(monthEnd);
    ReportCriteria.PageBreak = false;
    ReportCriteria.InvtSelection = 1;
    ReportCriteria.SortOrder = 0;
    ReportCriteria.JobSelection = 0;

    // Built fresh so that the fields not named here return to their defaults. The four series
    // titles are carried over and survive the reset.
    TChartCriteria c;
    c.Yearly = false;
    c.StartDate = startOfDay(QDate(today.year(), 1, 1));
    c.EndDate = endOfDay(monthEnd);
    c.IsSales = true;
    c.SeriesTitle1 = ChartCriteria.SeriesTitle1;
    c.SeriesTitle2 = ChartCriteria.SeriesTitle2;
    c.SeriesTitle3 = ChartCriteria.SeriesTitle3;
    c.SeriesTitle4 = ChartCriteria.SeriesTitle4;
    ChartCriteria = c;
    StockLinked = true;
}

// The connection's name is passed only in terminal server mode with an open session; otherwise the
// name is empty. On failure both texts of the error are shown here and the exception still goes
// on, so a caller has no need to show it again.
QString TdmodMain2::AttachmentsFolder()
{
    try {
        return main_.ProgramFolders().attachmentsFolder(
            main_.TerminalServerMode() && session_.isOpen() ? ConnectionName : QString());
    } catch (const shell::Error& e) {
        prompt_.error(e.message());
        prompt_.error(e.notice());
        throw;
    }
}

// Each character is replaced on its own, so a Windows line end, which is two characters, becomes
// two spaces and the text keeps its length.
QString TdmodMain2::LineBreaksToSpaces(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

// --- settings and counters ---------------------------------------------------------------------

void TdmodMain2::prepareSettings()
{
    if (!qSettings.isActive())
        qSettings.open();
    // With caching on, the post in WriteSetting stays in memory until its applyUpdates call stores
    // it.
    if (!qSettings.cachedUpdates())
        qSettings.beginCachedUpdates();
    // Reads the table again on each call, so that settings stored by other sessions are seen. The
    // current row means nothing afterwards; the callers locate theirs.
    qSettings.refresh();
}

namespace {

// A name longer than its key column would be stored cut and then never found by its full
// name again (and two long names would share one row): such a name is refused.
void checkNameFits(db::Dataset& d, const QString& column, const QString& name, const char* what)
{
    // A size of 0 or less is taken as no limit. With a size of 20, a name of 20 characters passes
    // and one of 21 is refused.
    const int size = d.fieldByName(column).size();
    if (size > 0 && name.size() > size)
        fail(QStringLiteral("The %1 name \"%2\" is longer than the %3 characters that a %1 "
                            "name can hold")
                 .arg(QLatin1String(what), name)
                 .arg(size));
}

} // namespace

// The default stands in for a missing row only. A row that exists without a value gives an empty
// string, so callers can tell "never set" from "set to nothing" by their choice of default.
QString TdmodMain2::ReadSetting(const QString& name, const QString& defaultValue)
{
    prepareSettings();
    checkNameFits(qSettings, QStringLiteral("VarName"), name, "setting");
    if (!qSettings.locate({QStringLiteral("VarName")}, {name}))
        return defaultValue;
    const QVariant v = qSettings.value(QStringLiteral("StringValue"));
    return v.isValid() ? v.toString() : QString();
}

void TdmodMain2::WriteSetting(const QString& name, const QString& value)
{
    prepareSettings();
    checkNameFits(qSettings, QStringLiteral("VarName"), name, "setting");
    // Changes the row if the name exists and adds it otherwise, so a name keeps to one row.
    if (qSettings.locate({QStringLiteral("VarName")}, {name})) {
        qSettings.edit();
    } else {
        qSettings.append();
        qSettings.setValue(QStringLiteral("VarName"), name);
    }
    qSettings.setValue(QStringLiteral("StringValue"), value);
    qSettings.post();
    // The post above reached only the cache; this stores it. Caching is restarted so that the next
    // write finds the dataset in the same mode.
    qSettings.applyUpdates({.restartCaching = true});
}

// Locks the current row for a caller that cannot go on without it: up to 11 tries, then an error.
// On success the dataset is in edit mode, and the caller must keep the returned lock until the
// change is posted; drawCounter shows the order, post and then commit.
std::unique_ptr<db::RecordLock> TdmodMain2::LockRecord(db::Dataset& dataset)
{
    auto lock = tryLockRecord(dataset, 11);
    if (!lock)
        fail(QStringLiteral("Cannot get a record lock on table : ") + dataset.componentName());
    return lock;
}

// Returns null when the row was locked by someone else at every try; any other engine error is
// thrown at once. On success the row has been read again under the lock and is in edit mode.
std::unique_ptr<db::RecordLock> TdmodMain2::tryLockRecord(db::Dataset& dataset, int attempts)
{
    if (!dataset.isActive())
        dataset.open();
    const QString table = dataset.liveTableName();
    const QStringList keys = dataset.liveKeyColumns();
    // Taken before the lock and the refresh, since it is the means of finding the same row again
    // afterwards.
    const QVariantList key = dataset.currentRowKey();
    std::unique_ptr<db::RecordLock> lock;
    // Each try waits a moment for the other session to finish, as the engine's own lock does.
    for (int attempt = 0; attempt < attempts && !lock; ++attempt) {
        try {
            lock = std::make_unique<db::RecordLock>(session_, table, keys, key, 100);
        } catch (const db::EngineError& e) {
            if (e.errorNumber() != db::err::RecordLocked)
                throw;
        }
    }
    if (!lock)
        return nullptr;
    // Read the row again under the lock: what another session stored before is seen now.
    dataset.refresh();
    // The refresh can leave the cursor on another row, for instance after other sessions added or
    // removed some. Without this step the edit below could change a row that is not the locked
    // one.
    if (dataset.currentRowKey() != key)
        dataset.locate(keys, key);
    dataset.edit();
    return lock;
}

// Puts qCounter on the row of the named counter and adds the row if it is missing. A new row gets
// no ID here, which lets NextCounterValue recognise it and begin at its start value.
void TdmodMain2::prepareCounter(const QString& counterName)
{
    if (qCounter.isActive())
        qCounter.refresh();
    else
        qCounter.open();
    checkNameFits(qCounter, QStringLiteral("CounterName"), counterName, "counter");
    if (!qCounter.locate({QStringLiteral("CounterName")}, {counterName})) {
        qCounter.append();
        qCounter.setValue(QStringLiteral("CounterName"), counterName);
        try {
            // The new row is stored before any lock is sought, because tryLockRecord locks by the
            // key of an existing row.
            qCounter.post();
        } catch (const db::EngineError& e) {
            // Drops the row that could not be stored, whatever the reason; the refresh and locate
            // below need the dataset out of insert mode.
            qCounter.cancel();
            // Another session added the same counter a moment ago: use its row.
            if (e.errorNumber() != db::err::KeyViolation)
                throw;
            qCounter.refresh();
            qCounter.locate({QStringLiteral("CounterName")}, {counterName});
        }
    }
}

// Does one locked read, change and store of a counter for both NextCounterValue and WriteCounter.
// newValue gets the stored ID, invalid if there is none yet, and can be called more than once when
// a try fails, so it should have no side effects.
int TdmodMain2::drawCounter(const QString& counterName,
                            const std::function<int(const QVariant& stored)>& newValue)
{
    // Numbering documents must not fail because others are numbering too: while the database
    // is busy with another user's change the draw waits and tries again, and says so after a
    // moment. Only a row held for far longer than any change takes stops it.
    constexpr qint64 kPatienceMs = 20000;
    // The wait message appears after one second, so short waits pass without flicker. Time is
    // looked at between tries, so the total can run somewhat over the limit.
    constexpr qint64 kQuietMs = 1000;
    ui::WaitCursor wait;
    QElapsedTimer waited;
    waited.start();
    bool waiting = false;
    // Captures by reference and so reads the flag as it is on leaving: the message is hidden only
    // if it was shown.
    const auto hide = qScopeGuard([&] {
        if (waiting)
            services_.HidePleaseWait();
    });
    for (;;) {
        try {
            prepareCounter(counterName);
            // A single try per round, so that this loop does the waiting itself and can watch the
            // clock and show its message between tries.
            if (auto lock = tryLockRecord(qCounter, 1)) {
                // The value read here was refreshed under the lock, so no other session can draw
                // the same number in between. The number is returned only after the commit; until
                // then it is not the caller's to use.
                const int next = newValue(qCounter.value(QStringLiteral("ID")));
                qCounter.setValue(QStringLiteral("ID"), next);
                qCounter.post();
                lock->commit();
                return next;
            }
        } catch (const db::EngineError& e) {
            // A failed draw leaves the counters as they are stored, ready for the next one.
            if (qCounter.isEditing())
                qCounter.cancel();
            // A locked row or a busy table means another round; anything else ends the draw and
            // reaches the caller.
            if (e.errorNumber() != db::err::RecordLocked)
                throw;
        }
        if (waited.elapsed() >= kPatienceMs)
            fail(QStringLiteral("Cannot get a record lock on table : ") + qCounter.componentName());
        // The flag makes the message appear once, not in every round.
        if (!waiting && waited.elapsed() >= kQuietMs) {
            services_.ShowPleaseWait(
                QStringLiteral("Waiting for another user's change. Please Wait ..."));
            waiting = true;
        }
    }
}

// The counter holds the last number given out. A stored 41 is replaced by 42 and 42 is returned; a
// new counter returns startValue itself, not startValue plus one.
int TdmodMain2::NextCounterValue(const QString& counterName, int startValue)
{
    return drawCounter(counterName, [startValue](const QVariant& id) {
        return id.isValid() ? id.toInt() + 1 : startValue;
    });
}

// Looks without locking and adds no row for an unknown name. Another session may draw a number
// right after, so the result is fit for display but not for numbering; NextCounterValue does that.
int TdmodMain2::ReadCounter(const QString& counterName, int defaultValue)
{
    if (qCounter.isActive())
        qCounter.refresh();
    else
        qCounter.open();
    checkNameFits(qCounter, QStringLiteral("CounterName"), counterName, "counter");
    if (!qCounter.locate({QStringLiteral("CounterName")}, {counterName}))
        return defaultValue;
    const QVariant id = qCounter.value(QStringLiteral("ID"));
    return id.isValid() ? id.toInt() : defaultValue;
}

// Takes the same locked way as a draw but ignores the stored value, so it waits for others and
// creates a missing counter too.
void TdmodMain2::WriteCounter(const QString& counterName, int value)
{
    drawCounter(counterName, [value](const QVariant&) { return value; });
}

// --- permissions and audit ---------------------------------------------------------------------

QString TdmodMain2::PermissionName(TDBPerm level)
{
    switch (level) {
    case dpmNoAccess:
        return QStringLiteral("No Access");
    case dpmReadOnly:
        return QStringLiteral("Read Only");
    case dpmAdd:
        return QStringLiteral("Add Only");
    case dpmUpdate:
        return QStringLiteral("Add & Edit Only");
    case dpmChange:
        return QStringLiteral("Add, Edit & Delete");
    case dpmFull:
        return QStringLiteral("Full");
    }
    // Reached for a number outside the listed levels, which gives an empty name.
    return {};
}

const QStringList& TdmodMain2::PermissionColumns()
{
    return kPermissionColumns;
}

// With no user loaded the answer is no access, so a permission asked for before login or after
// close is denied.
TDBPerm TdmodMain2::UserPermission(const QString& column)
{
    if (!qCurUser.isActive() || qCurUser.isEmpty())
        return dpmNoAccess;
    return PermissionLevel(qCurUser.value(column));
}

// Fills in starting levels while a user row is being inserted; in any other state it does nothing,
// so an existing user's levels are not overwritten. The row is left unposted for the caller.
void TdmodMain2::SetNewUserPermissions(bool full)
{
    if (qUsers.state() != db::DatasetState::Insert)
        return;
    qUsers.disableControls();
    const auto enable = qScopeGuard([this] { qUsers.enableControls(); });
    static const QStringList kNone = {
        QStringLiteral("PidReports"),       QStringLiteral("PidReportsPrvw"),
        QStringLiteral("PidUsers"),         QStringLiteral("PidSettings"),
        QStringLiteral("PidMailBroadcast"), QStringLiteral("PidAccounts"),
        QStringLiteral("PidCustStatements")};
    // With full set, each column gets 50. Otherwise the seven columns in kNone get 0,
    // PidInventoryCost keeps 50 and the remaining 24 get 30.
    for (const QString& c : kPermissionColumns) {
        int v = 50;
        if (!full)
            v = kNone.contains(c) ? 0 : c == QLatin1String("PidInventoryCost") ? 50 : 30;
        qUsers.setValue(c, v);
    }
    // Full permissions do not make an administrator; that has to be granted separately.
    qUsers.setValue(QStringLiteral("Administrator"), false);
}

void TdmodMain2::StampAudit(db::Dataset& dataset)
{
    // Every row stamped is about to be stored: the backup offered at close knows it by this.
    DatabaseModified = true;
    // Taken once, so that Created and LastEdited are identical on a new row.
    const QDateTime now = QDateTime::currentDateTime();
    if (dataset.state() == db::DatasetState::Insert) {
        dataset.setValue(QStringLiteral("CreatedBy"), CurrentUser.UserName);
        dataset.setValue(QStringLiteral("Created"), now);
    }
    // As a beforePost handler the row is already being edited; this serves a direct call on a row
    // that is only being browsed.
    if (!dataset.isEditing())
        dataset.edit();
    dataset.setValue(QStringLiteral("LastEditedBy"), CurrentUser.UserName);
    dataset.setValue(QStringLiteral("LastEdited"), now);
}

// --- datasets ----------------------------------------------------------------------------------

void TdmodMain2::SaveDataSet(db::Dataset& dataset, bool restartCaching, bool keepPosition)
{
    // Two guards are set up below and run in reverse order: first the filter and position are
    // restored, then the controls are enabled, so the screen does not show the steps in between.
    dataset.disableControls();
    const auto enable = qScopeGuard([&] { dataset.enableControls(); });
    const QString filter = dataset.filterText();
    const bool filtered = dataset.isFiltered();
    const db::Bookmark mark = keepPosition ? dataset.bookmark() : 0;
    const auto restore = qScopeGuard([&] {
        // This can run while a failed save is already throwing, and a second exception from here
        // would end the program. An engine error in restoring the view is therefore dropped in
        // favour of the save's own result.
        try {
            if (restartCaching && !dataset.cachedUpdates() && dataset.isActive())
                dataset.beginCachedUpdates();
            dataset.setFilterText(filter);
            dataset.setFiltered(filtered);
            if (keepPosition && mark && dataset.bookmarkValid(mark))
                dataset.gotoBookmark(mark);
        } catch (const db::EngineError&) {
        }
    });
    dataset.setFiltered(false);
    try {
        // Without cached updates there is nothing left to store, since each post has already gone
        // to the database.
        if (dataset.cachedUpdates())
            dataset.applyUpdates({.restartCaching = restartCaching});
    } catch (const db::EngineError& e) {
        // Other failures (a rule of the program refusing a row) keep their own message; the
        // save did not happen either way.
        if (e.errorNumber() == db::err::General || e.errorNumber() == db::err::RequiredField ||
            e.errorNumber() == db::err::InvalidValue)
            throw;
        // Only the text is replaced. The number and detail stay, so a caller can still tell a key
        // violation from a changed record.
        throw db::EngineError(e.errorNumber(), SaveErrorMessage(e.errorNumber()), e.detail());
    }
}

// A dataset that was closed is read by the opening itself, so refresh matters only for one that is
// already open.
void TdmodMain2::OpenOrRefresh(db::Dataset& dataset, bool refresh)
{
    if (!dataset.isActive())
        dataset.open();
    else if (refresh)
        dataset.refresh();
}

// Opens a dataset with no filter and in the caching mode of the current connection. One that is
// already open is not read again, but its filter is cleared all the same.
void TdmodMain2::OpenDataSet(db::Dataset& dataset)
{
    ui::WaitCursor wait;
    services_.SetStatusText(0, QStringLiteral("Loading Data. Please Wait ..."));
    dataset.disableControls();
    const auto done = qScopeGuard([&] {
        dataset.enableControls();
        services_.SetStatusText(0, QString());
    });
    dataset.setFilterText(QString());
    dataset.setFiltered(false);
    OpenOrRefresh(dataset, false);
    // The user is warned and the dataset stays open, so it can still be viewed.
    if (!dataset.isLive())
        prompt_.information(
            QStringLiteral("Count not get a live result set. Updates cannot be saved"));
    // Brings the dataset in line with the connection, as OpenDatabase sets caching for remote
    // databases and clears it for local ones. Leaving the cached mode goes through cancelUpdates,
    // so pending changes must be applied before this call.
    if (CachedUpdates && !dataset.cachedUpdates())
        dataset.beginCachedUpdates();
    else if (!CachedUpdates && dataset.cachedUpdates())
        dataset.cancelUpdates();
}

// The leading :: in the call picks the free function. Without it the name would find this member,
// which hides the other.
void TdmodMain2::OpenTableWithRepair(db::Table& table)
{
    ::OpenTableWithRepair(table, prompt_);
}

// Turns a period number into a start and end relative to d. Weeks run from Monday to Sunday.
std::pair<QDateTime, QDateTime> TdmodMain2::PeriodRange(int period, const QDateTime& d)
{
    const QDate day = d.date();
    // Qt counts Monday as 1 and Sunday as 7, so a Wednesday moves back 1 - 3 = -2 days and a
    // Sunday 1 - 7 = -6 days.
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    const QDate month(day.year(), day.month(), 1);
    switch (period) {
    // Cases 0 and 1 keep d's own time of day at both ends; the later cases stretch from midnight
    // to the last millisecond.
    case 0:
        return {d, d};
    case 1:
        return {d.addDays(-1), d.addDays(-1)};
    case 2:
        return {startOfDay(monday), endOfDay(monday.addDays(6))};
    case 3:
        return {startOfDay(monday.addDays(-7)), endOfDay(monday.addDays(-1))};
    case 4:
        return {startOfDay(month), endOfDay(month.addMonths(1).addDays(-1))};
    case 5:
        // Working from the first of the month makes the year change come out right: for a day in
        // January this gives 1 to 31 December of the year before.
        return {startOfDay(month.addMonths(-1)), endOfDay(month.addDays(-1))};
    case 6:
        return {startOfDay(QDate(day.year(), 1, 1)), endOfDay(QDate(day.year(), 12, 31))};
    case 7:
        return {startOfDay(QDate(day.year() - 1, 1, 1)), endOfDay(QDate(day.year() - 1, 12, 31))};
    default:
        fail(QStringLiteral("Unknow Report Period"));
    }
}

// --- e-mail helpers ----------------------------------------------------------------------------

QString TdmodMain2::PaypalLinkForAmount(db::Currency amount)
{
    if (!qEmailBody.isActive())
        qEmailBody.open();
    // The account, currency and text come from the first row of "EmailBody". This moves the cursor
    // of qEmailBody, so code that works on another of its rows has to find it again.
    qEmailBody.first();
    TPaypalLinkOptions o;
    o.PaypalEmailAccount = qEmailBody.value(QStringLiteral("PaypalEmailAC")).toString();
    o.CurrencyCode = qEmailBody.value(QStringLiteral("PaypalCurrency")).toString();
    o.DisplayText = qEmailBody.value(QStringLiteral("PaypalDisplayText")).toString();
    o.Amount = amount;
    return main_.PaypalLink(o);
}

// True only if all three texts that PaypalLinkForAmount reads are filled. They are not trimmed, so
// a text made of spaces counts as filled.
bool TdmodMain2::PaypalIsSetUp()
{
    if (!qEmailBody.isActive())
        qEmailBody.open();
    qEmailBody.first();
    for (const char* f : {"PaypalEmailAC", "PaypalCurrency", "PaypalDisplayText"})
        if (qEmailBody.value(QString::fromLatin1(f)).toString().isEmpty())
            return false;
    return true;
}

QString TdmodMain2::FillJobSheetPlaceholders(const QString& text, const QString& recipientName,
                                             const QString& jobNumber)
{
    if (!qCompany.isActive())
        qCompany.open();
    qCompany.first();
    QString s = text;
    // Placeholders are matched in any mix of upper and lower case and replaced wherever they
    // occur; a name not handled here stays in the text as it is.
    s.replace(QStringLiteral("%OwnCompanyName%"), qCompany.value(QStringLiteral("Name")).toString(),
              Qt::CaseInsensitive);
    s.replace(QStringLiteral("%RecipientName%"), recipientName, Qt::CaseInsensitive);
    s.replace(QStringLiteral("%JobNo%"), jobNumber, Qt::CaseInsensitive);
    return s;
}

// --- customer statements ----------------------------------------------------------------------

TdmodMain2::TBalance TdmodMain2::CustomerBalanceAt(const QString& customerID, const QDate& date)
{
    // Each of the customer's documents is added together with the balance date, and TAgeingSums
    // decides what it contributes to the due and overdue totals.
    TAgeingSums sums;
    for (const TAgeingDoc& doc : ReadAgeingDocuments(session_, customerID))
        sums.add(doc, date);
    return {sums.BalDue, sums.Overdue};
}

// Returns an empty contact for an unknown customer, and an empty Address when no e-mail is stored,
// so callers should test Address before sending.
TdmodMain2::TContact TdmodMain2::GetCustomerContact(const QString& customerID)
{
    const db::Result rows = session_.select(
        QStringLiteral("SELECT \"ContactName\", \"Email\" FROM \"Recipient\" WHERE \"ID\" = ?"),
        {customerID});
    if (rows.size() == 0)
        return {};
    TContact c;
    c.ContactName = rows.value(0, QStringLiteral("ContactName")).toString().trimmed();
    const QString email = rows.value(0, QStringLiteral("Email")).toString().trimmed();
    // With a contact name the address takes the form of the quoted name followed by the e-mail in
    // angle brackets; without one it is the bare e-mail. Quotes inside the name would end the
    // quoted part early, so they are removed from a copy, and ContactName itself keeps them.
    if (!email.isEmpty())
        c.Address = c.ContactName.isEmpty()
                        ? email
                        : QStringLiteral("\"%1\" <%2>")
                              .arg(QString(c.ContactName).remove(QLatin1Char('"')), email);
    return c;
}

QString TdmodMain2::FillStatementPlaceholders(const QString& text, const QString& customerID,
                                              const QString& contactName,
                                              const QString& customerName,
                                              const QDate& statementDate)
{
    if (!qCompany.isActive())
        qCompany.open();
    qCompany.first();
    TPlaceholderValues values = {
        {QStringLiteral("%OwnCompanyName%"), qCompany.value(QStringLiteral("Name")).toString()},
        {QStringLiteral("%StatementDate%"), companyFormatter_.formatDate(statementDate)},
        {QStringLiteral("%CustomerName%"), customerName},
        {QStringLiteral("%ContactName%"), contactName}};
    // Kept apart from the plain values because FillPlaceholders takes links as an argument of
    // their own.
    TPlaceholderValues links;
    static const char* const amounts[] = {"%AmountDue%", "%AmountOverDue%", "%PaypalLinkAmountDue%",
                                          "%PaypalLinkAmountOverDue%"};
    // The balance needs all the customer's documents to be read, so it is worked out only when the
    // text uses at least one of these four placeholders.
    const bool wantsAmounts = std::any_of(std::begin(amounts), std::end(amounts), [&](auto name) {
        return text.contains(QLatin1String(name), Qt::CaseInsensitive);
    });
    if (wantsAmounts) {
        const TBalance b = CustomerBalanceAt(customerID, statementDate);
        values.emplace_back(QStringLiteral("%AmountDue%"),
                            companyFormatter_.formatCurrency(b.AmountDue));
        values.emplace_back(QStringLiteral("%AmountOverDue%"),
                            companyFormatter_.formatCurrency(b.AmountOverdue));
        // The missing closing percent sign is deliberate: this start is common to both link
        // placeholders. A text with amounts but no links gets empty strings here and does not
        // touch the Paypal settings.
        const bool link = text.contains(QLatin1String("%PaypalLink"), Qt::CaseInsensitive);
        links.emplace_back(QStringLiteral("%PaypalLinkAmountDue%"),
                           link ? PaypalLinkForAmount(b.AmountDue) : QString());
        links.emplace_back(QStringLiteral("%PaypalLinkAmountOverDue%"),
                           link ? PaypalLinkForAmount(b.AmountOverdue) : QString());
    }
    return FillPlaceholders(text, values, true, links);
}

// Updates the row by SQL and not through qMailBox, so StampAudit does not run: the audit columns
// are set here by hand and DatabaseModified stays as it was. An ID that matches no row changes
// nothing.
void TdmodMain2::SetStatementMessageStatus(const QString& messageID, int status,
                                           const QString& remarks)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The user name is cut to 15 characters for SentBy and to 12 for LastEditedBy, so a name of 14
    // characters is whole in the first and shortened in the second.
    const QString user = CurrentUser.UserName.left(15);
    session_.execute(QStringLiteral("UPDATE \"MailBox\" SET \"DeliveryStatusID\" = ?, "
                                    "\"Remarks\" = ?, \"SentOn\" = ?, \"SentBy\" = ?, "
                                    "\"LastEdited\" = ?, \"LastEditedBy\" = ? WHERE \"ID\" = ?"),
                     {status, remarks, now, user, now, CurrentUser.UserName.left(12), messageID});
}

QString TdmodMain2::DeliveryStatusText(const QVariant& status)
{
    // Tested before the switch because toInt turns a null into 0, which would then be looked up as
    // if it were a stored status.
    if (status.isNull() || !status.isValid())
        return QStringLiteral("Undefined");
    switch (status.toInt()) {
    case kStatusDraft:
        return QStringLiteral("Draft");
    case kStatusOutbox:
        return QStringLiteral("Outbox");
    case kStatusSent:
        return QStringLiteral("Sent");
    case kStatusFailed:
        return QStringLiteral("Failed");
    default:
        return QStringLiteral("Undefined");
    }
}

// --- the report list ------------------------------------------------------------------------

void TdmodMain2::DuplicateReport()
{
    db::Query& r = qReports;
    if (r.isEmpty())
        return;
    // The values are copied out first, because after the append the dataset stands on the new,
    // empty row.
    std::vector<std::pair<QString, QVariant>> values;
    for (const auto& f : r.fields())
        values.emplace_back(f->name(), f->value());
    r.append();
    try {
        for (const auto& [name, value] : values) {
            // The new row keeps the ID it got on append, and StampAudit fills its audit columns on
            // post. The prefixes cover the related columns as well, such as CreatedBy and
            // LastEditedBy.
            if (name == QLatin1String("ID") || name.startsWith(QLatin1String("Created")) ||
                name.startsWith(QLatin1String("LastEdited")))
                continue;
            r.setValue(name, value);
        }
        // "Invoice" becomes "Invoice-Copy". Copying the same report twice gives two rows of that
        // name, told apart by their IDs.
        r.setValue(QStringLiteral("Name"),
                   r.value(QStringLiteral("Name")).toString() + QStringLiteral("-Copy"));
        // Set after the loop, which copied the original's value, so that copying a default report
        // does not make a second default.
        r.setValue(QStringLiteral("IsDefaultRpt"), false);
        r.post();
    } catch (...) {
        // Takes the half-filled row away, so that a later post or close does not try to store it.
        r.cancel();
        throw;
    }
}

void TdmodMain2::NewBlankReport(const QString& templatePath)
{
    db::Query& r = qReports;
    // Read before the append for the new report to join the group of the current one. With an
    // empty list there is no group to take, and MainID is set to an empty value.
    const QVariant group = r.isEmpty() ? QVariant() : r.value(QStringLiteral("MainID"));
    QByteArray layout;
    QFile blank(QDir(templatePath).filePath(QStringLiteral("Blank-Report-Template.zrl")));
    // A template that cannot be opened is no error: the layout stays empty and the report is
    // created without LayoutData.
    if (blank.open(QIODevice::ReadOnly))
        layout = blank.readAll();
    r.append();
    try {
        r.setValue(QStringLiteral("MainID"), group);
        r.setValue(QStringLiteral("Name"), QStringLiteral("New Report"));
        r.setValue(QStringLiteral("Description"), QStringLiteral("Enter report description here"));
        r.setValue(QStringLiteral("IsDefaultRpt"), false);
        if (!layout.isEmpty())
            r.setValue(QStringLiteral("LayoutData"), layout);
        r.post();
    } catch (...) {
        // As in DuplicateReport, the unfinished row is dropped before the error goes on.
        r.cancel();
        throw;
    }
}
