// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The program as a new user meets it: the real binary on a virtual X display with an empty home,
// driven with keys. It creates a company in Australia with its one tax (GST) with the New
// Database Wizard (a local folder on the SQLite run, the test server's database on the
// PostgreSQL run), closes its options window, keeps a customer, a vendor and two items, takes
// the items' opening stock in on a stock receipt, writes an invoice of three lines (one at a
// line discount, switched on in the layouts window), previews it and reads its PDF back, finds
// it in the document list "With Balances Only", takes the full amount as a receipt, finds it no
// longer there, quits, and on a second start picks the stored connection, logs in again and
// finds the same data. Each step checks what the program stored through a session of the
// test's own; pictures of the windows go into the build folder (e2e-shots).
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

#include "platform/db/Currency.h"
#include "platform/db/Session.h"
#include "tests/support/TestBackend.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestHome.h"

namespace {

const QString kCompany = QStringLiteral("Harbour Supplies");
const QString kUser = QStringLiteral("ada");
const QString kPassword = QStringLiteral("correct horse battery");

const QString kInvoiceTotals =
    QStringLiteral("SELECT \"DocNo\", \"TotBefTax\", \"TotTax\", \"TotAftTax\" FROM "
                   "\"DocMain\" WHERE \"DocTypeID\" = 1");
const QString kStock =
    QStringLiteral("SELECT \"ProductID\", \"QtyOnHand\" FROM \"InvtList\" ORDER BY \"ProductID\"");
const QString kReceipts = QStringLiteral("SELECT r.\"Amount\", m.\"TotReceived\" FROM \"Receipt\" "
                                         "r JOIN \"DocMain\" m ON m.\"ID\" = r.\"MainID\"");

// A virtual X server on a display number of its own choosing.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        xvfb_.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1280x800x24"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                     // no server reset when the last client leaves: the next start of the
                     // program would find the display gone for a moment
                     QStringLiteral("-noreset")});
        if (!xvfb_.waitForStarted(10000))
            return;
        QElapsedTimer t;
        t.start();
        while (name_.isEmpty() && t.elapsed() < 15000) {
            xvfb_.waitForReadyRead(500);
            const QByteArray out = xvfb_.readAllStandardOutput().trimmed();
            if (!out.isEmpty())
                name_ = QStringLiteral(":") + QString::fromLatin1(out);
        }
    }
    ~VirtualDisplay()
    {
        xvfb_.terminate();
        if (!xvfb_.waitForFinished(5000))
            xvfb_.kill();
        xvfb_.waitForFinished(2000);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    QString name() const { return name_; }

private:
    QProcess xvfb_;
    QString name_;
};

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestHome> home_;
    std::unique_ptr<VirtualDisplay> display_;
    QString stateFile_;
    // With several copies of the program on the display: the windows of the one being driven.
    QStringList scope_;

    QString xdo(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_->name());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), args);
        p.waitForFinished(15000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // The newest visible window whose title matches; empty when none came in time.
    QString waitForWindow(const QString& title, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QStringList ids =
                xdo(QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} +
                    scope_ + QStringList{QStringLiteral("--name"), title})
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (!ids.isEmpty())
                return ids.last();
            QThread::msleep(150);
        }
        return {};
    }

    // With ZOLVO_E2E_SHOTS naming a folder, a picture of the screen where a wait failed.
    void screenshot(const QString& what)
    {
        const QString folder = qEnvironmentVariable("ZOLVO_E2E_SHOTS");
        if (folder.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
            return;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_->name());
        p.setProcessEnvironment(env);
        QString name = what;
        name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
        p.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                           QDir(folder).filePath(testsupport::backendName() + name +
                                                                 QStringLiteral(".png"))});
        p.waitForFinished(10000);
    }

    // A picture of one window as the user sees it, kept in the build folder to look at.
    void windowShot(const QString& title, const QString& name)
    {
        const QString id = waitForWindow(title, 5000);
        if (id.isEmpty())
            return;
        QDir().mkpath(QStringLiteral(ZOLVO_SHOTS_DIR));
        QThread::msleep(400); // let it paint
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_->name());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("import"),
                {QStringLiteral("-window"), id,
                 QDir(QStringLiteral(ZOLVO_SHOTS_DIR))
                     .filePath(testsupport::backendName() + QLatin1Char('-') + name +
                               QStringLiteral(".png"))});
        p.waitForFinished(10000);
    }

    // A session of the test's own on the company database, to see what the program stored.
    std::unique_ptr<db::Session> companySession(const db::ConnectionParams& server) const
    {
        const db::ConnectionParams p =
            testsupport::backend() == testsupport::Backend::Postgres
                ? server
                : db::ConnectionParams::local(home_->path(
                      QStringLiteral("home/.local/share/Quorvane/Zolvo13/Data/") + kCompany));
        auto session = std::make_unique<db::Session>(QStringLiteral("e2e"));
        session->open(p);
        return session;
    }
    // The rows of a query as text, "a|b" per row, for comparing with what a step expects.
    QStringList rows(const db::ConnectionParams& server, const QString& sql)
    {
        const std::unique_ptr<db::Session> s = companySession(server);
        const db::Result r = s->select(sql);
        QStringList out;
        for (const std::vector<QVariant>& row : r.rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.metaType().id() == qMetaTypeId<db::Currency>()
                              ? QString::number(v.value<db::Currency>().toDouble(), 'f', 2)
                              : v.toString().trimmed());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // A line of a stock item in the document window: Ctrl+I opens the inventory picker, where
    // the item is found by its product ID and Enter adds it as a new last line of one; the
    // quantity is typed over that one. The keyboard is left on the line's unit of measure.
    bool addItemLine(const QString& window, const QString& product, int quantity)
    {
        if (!focus(window))
            return false;
        keys({QStringLiteral("ctrl+i")});
        // A document without its recipient yet warns first that the recipient's tax is not
        // known; OK goes on to the picker.
        const QString picker = QStringLiteral("^Inventory List$");
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && waitForWindow(picker, 200).isEmpty()) {
            const QString warning = waitForWindow(QStringLiteral("^Zolvo 13$"), 200);
            if (!warning.isEmpty()) {
                xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), warning});
                keys({QStringLiteral("Return")});
            }
        }
        if (!focus(picker)) {
            qWarning().noquote() << "item line" << product << ": no inventory picker";
            return false;
        }
        keys({QStringLiteral("ctrl+f")});
        type(product);
        keys({QStringLiteral("Return"), QStringLiteral("Return")});
        // The picker stands over the lines; it is closed before they are typed in.
        keys({QStringLiteral("Escape")});
        if (!waitForWindowGone(picker)) {
            qWarning().noquote() << "item line" << product << ": the picker stayed open";
            return false;
        }
        if (!focus(window))
            return false;
        clickLines(window);
        keys({QStringLiteral("ctrl+End"), QStringLiteral("Home"), QStringLiteral("Tab"),
              QStringLiteral("Tab"), QStringLiteral("Tab")});
        type(QString::number(quantity));
        keys({QStringLiteral("Tab")});
        return true;
    }

    // The size of a window, for points within it that follow its layout.
    QSize windowSize(const QString& id)
    {
        const QString out =
            xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        const QRegularExpressionMatch w =
            QRegularExpression(QStringLiteral("WIDTH=(\\d+)")).match(out);
        const QRegularExpressionMatch h =
            QRegularExpression(QStringLiteral("HEIGHT=(\\d+)")).match(out);
        return {w.captured(1).toInt(), h.captured(1).toInt()};
    }

    // Gives the lines of a document window the keyboard: the grid fills the middle of the
    // window, between the header fields above and the totals below.
    void clickLines(const QString& window)
    {
        const QSize size = windowSize(waitForWindow(window, 5000));
        clickAt(window, size.width() / 3, size.height() / 2);
    }

    // Whether no window with the title is shown any more within the time.
    bool waitForWindowGone(const QString& title, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), title})
                    .isEmpty())
                return true;
            QThread::msleep(150);
        }
        return false;
    }

    // The document list of invoices searched "With Balances Only": Enter on the list opens its
    // first document, so the invoice window opening tells that the invoice is listed. The list
    // keeps its search options shown or hidden from one opening to the next; `expand` shows them.
    bool listedWithBalance(bool expand)
    {
        const QString list = QStringLiteral("^Document List");
        const QString invoice = QStringLiteral("^Tax Invoice \\(IN1001\\)$");
        if (!focus(QStringLiteral("^Zolvo 13 : ")))
            return false;
        keys({QStringLiteral("alt+d"), QStringLiteral("e")});
        if (!focus(list)) {
            qWarning() << "document list: it did not open";
            return false;
        }
        // More search options, With Balances Only, Search.
        if (expand)
            keys({QStringLiteral("alt+m")});
        keys({QStringLiteral("alt+b"), QStringLiteral("alt+s")});
        static int shot = 0;
        windowShot(list, QStringLiteral("documents-balances-%1").arg(++shot));
        keys({QStringLiteral("Return")});
        const bool listed = !waitForWindow(invoice, 10000).isEmpty();
        if (listed && focus(invoice))
            keys({QStringLiteral("alt+c")});
        if (focus(list))
            keys({QStringLiteral("Escape")});
        waitForWindowGone(list);
        return listed;
    }

    // Whether `count` windows with the title (at least that many, or with `exact` just that
    // many) are shown within the time.
    bool waitForWindowCount(const QString& title, int count, int ms = 30000, bool exact = false)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const qsizetype shown = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--name"), title})
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                        .size();
            if (exact ? shown == count : shown >= count)
                return true;
            QThread::msleep(150);
        }
        return false;
    }

    static QString pdfText(const QString& file)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), file, QStringLiteral("-")});
        p.waitForFinished(15000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Left clicks at a point of the window, in its own coordinates.
    void clickAt(const QString& title, int x, int y, int clicks = 1)
    {
        const QString id = waitForWindow(title, 5000);
        xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(x),
             QString::number(y), QStringLiteral("click"), QStringLiteral("--repeat"),
             QString::number(clicks), QStringLiteral("1")});
        QThread::msleep(250);
    }

    // Whether the query gives the rows that a step should have stored; a failure names the step
    // and what was found instead.
    bool expectRows(const db::ConnectionParams& server, const QString& step, const QString& sql,
                    const QStringList& expected)
    {
        QStringList found;
        QElapsedTimer t;
        t.start();
        // The program stores in its own time after the last key.
        while (t.elapsed() < 10000) {
            found = rows(server, sql);
            if (found == expected)
                return true;
            QThread::msleep(250);
        }
        screenshot(step);
        qWarning().noquote() << step << ": expected" << expected.join(QStringLiteral(" / "))
                             << "but found" << found.join(QStringLiteral(" / "));
        return false;
    }

    // Gives the window the keyboard and sends it keys or text.
    bool focus(const QString& title)
    {
        const QString id = waitForWindow(title);
        if (id.isEmpty()) {
            // Which windows there were instead, for the failure report.
            qWarning().noquote() << "waiting for" << title << "; visible windows:"
                                 << xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--name"), QStringLiteral("."),
                                         QStringLiteral("getwindowname"), QStringLiteral("%@")})
                                        .replace(QLatin1Char('\n'), QStringLiteral(" | "));
            screenshot(title);
            return false;
        }
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
        QThread::msleep(250);
        return true;
    }
    void keys(const QStringList& sequence)
    {
        for (const QString& k : sequence) {
            xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), k});
            QThread::msleep(120);
        }
    }
    void type(const QString& text)
    {
        xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text});
        QThread::msleep(100);
    }
    // Replaces the text of the field that has the keyboard.
    void retype(const QString& mnemonic, const QString& text)
    {
        keys({mnemonic, QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
        type(text);
    }

    QString state(const QString& key) const
    {
        QFile f(stateFile_);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (line.startsWith(key + QLatin1Char('=')))
                return line.mid(key.size() + 1);
        return {};
    }
    bool waitForState(const QString& key, const QString& expected, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (state(key) == expected)
                return true;
            QThread::msleep(150);
        }
        return false;
    }

    void startProgram(QProcess& program, const QProcessEnvironment& home = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(home);
        env.insert(QStringLiteral("DISPLAY"), display_->name());
        env.insert(QStringLiteral("ZOLVO_STATE_FILE"), stateFile_);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(ZOLVO_PROGRAM), {});
        QVERIFY2(program.waitForStarted(10000), "the program did not start");
    }

    // Database | Exit, "Close Zolvo ?" Yes: the program ends by itself.
    void quitProgram(QProcess& program)
    {
        QVERIFY(focus(QStringLiteral("^Zolvo 13 : ")));
        keys({QStringLiteral("alt+b"), QStringLiteral("x")});
        QVERIFY(focus(QStringLiteral("^Zolvo 13$")));
        keys({QStringLiteral("alt+r"), QStringLiteral("y")});
        // A local company changed in this run is offered a backup as it closes: No.
        if (testsupport::backend() == testsupport::Backend::Sqlite &&
            !program.waitForFinished(3000) && focus(QStringLiteral("^Zolvo 13$")))
            keys({QStringLiteral("n")});
        QVERIFY2(program.waitForFinished(30000), "the program did not end");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    // What of the company's files another account of the computer could read or enter: the
    // program's data trees hold nothing open beyond this account, whatever the umask.
    QStringList openToOthers(QStringList* files) const
    {
        QStringList open;
        for (const char* tree : {"home/.local/share/Quorvane", "home/Documents/Quorvane"}) {
            const QString root = home_->path(QLatin1String(tree));
            QStringList entries{root};
            QDirIterator it(root,
                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                entries << it.next();
            for (const QString& entry : entries) {
                struct stat st {};
                if (::lstat(QFile::encodeName(entry).constData(), &st) != 0)
                    continue;
                if (S_ISREG(st.st_mode))
                    *files << entry.mid(home_->path().size() + 1);
                if ((st.st_mode & 077) != 0)
                    open << QStringLiteral("%1 %2").arg(st.st_mode & 07777, 4, 8).arg(entry);
            }
        }
        return open;
    }

    void login()
    {
        QVERIFY(focus(QStringLiteral("^Database Login$")));
        keys({QStringLiteral("alt+u"), QStringLiteral("ctrl+a")});
        type(kUser);
        keys({QStringLiteral("alt+p")});
        type(kPassword);
        keys({QStringLiteral("Return")});
    }

    // An empty home of its own for one more computer of the business: its own administrator
    // database and settings, the business's table password setting.
    struct Computer {
        QTemporaryDir dir;
        QProcess program;
        QProcessEnvironment environment() const
        {
            QProcessEnvironment env;
            const QString home = dir.filePath(QStringLiteral("home"));
            env.insert(QStringLiteral("HOME"), home);
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
            env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
            env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
            env.insert(QStringLiteral("ZOLVO_INSTALLATION_SETTINGS"),
                       dir.filePath(QStringLiteral("installation.ini")));
            return env;
        }
        void prepare()
        {
            QDir().mkpath(dir.filePath(QStringLiteral("home")));
            const QString run = dir.filePath(QStringLiteral("run"));
            QDir().mkpath(run);
            QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
            QFile ini(dir.filePath(QStringLiteral("installation.ini")));
            if (ini.open(QIODevice::WriteOnly))
                ini.write("[Secrets]\nTablePassword=the business's own setting\n");
            ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    };

    // The windows, keys and state file of one computer from here on.
    void drive(Computer& pc)
    {
        stateFile_ = pc.dir.filePath(QStringLiteral("state.txt"));
        scope_ = {QStringLiteral("--all"), QStringLiteral("--pid"),
                  QString::number(pc.program.processId())};
    }

    void start(Computer& pc)
    {
        pc.prepare();
        stateFile_ = pc.dir.filePath(QStringLiteral("state.txt"));
        scope_.clear();
        startProgram(pc.program, pc.environment());
        drive(pc);
    }

    // From the main window without a database: Open, the picker's remote page, Add/ Edit.
    bool openRemoteConnectionsEditor()
    {
        if (!focus(QStringLiteral("^Zolvo 13 : No databases open$")))
            return false;
        keys({QStringLiteral("alt+b"), QStringLiteral("o")});
        if (!focus(QStringLiteral("^Select A  Database To Open$")))
            return false;
        keys({QStringLiteral("alt+r"), QStringLiteral("alt+i")});
        return focus(QStringLiteral("^Remote Database Connections$"));
    }

    // A file dialog takes the full path typed into its file name and Enter.
    bool chooseFile(const QString& title, const QString& path)
    {
        if (!focus(title))
            return false;
        keys({QStringLiteral("ctrl+a")});
        type(path);
        keys({QStringLiteral("Return")});
        return waitForWindowGone(title, 10000);
    }

private slots:
    void initTestCase()
    {
        if (testsupport::backend() == testsupport::Backend::Postgres &&
            testsupport::serverAddress().host.isEmpty()) {
            if (testsupport::serverRequired())
                QFAIL("the PostgreSQL test server is missing (ZOLVO_PG_HOST is not set)");
            QSKIP("no PostgreSQL test server configured (set ZOLVO_PG_*)");
        }
        // import (ImageMagick) takes the pictures of each window: a run without it would keep
        // none and not say so.
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                     qPrintable(QStringLiteral("%1 is missing; scripts/setup.sh installs it")
                                    .arg(QLatin1String(tool))));
        home_ = std::make_unique<testsupport::TestHome>();
        // As a new user's account commonly is: what the program does not close itself is
        // readable by every account.
        ::umask(022);
        display_ = std::make_unique<VirtualDisplay>();
        QVERIFY2(!display_->name().isEmpty(), "the virtual display did not start");
        stateFile_ = home_->path(QStringLiteral("state.txt"));
    }

    void cleanupTestCase()
    {
        display_.reset();
        home_.reset();
    }

    void newUserCreatesACompanyThenOpensItAgain()
    {
        const bool remote = testsupport::backend() == testsupport::Backend::Postgres;
        testsupport::TestDatabase server; // an empty database on the test server
        if (remote)
            QVERIFY(server.isValid());
        const db::ConnectionParams p = server.params();

        // First start: the welcome dialog, then the wizard.
        QProcess first;
        startProgram(first);
        QVERIFY2(
            waitForState(QStringLiteral("Caption"), QStringLiteral("Zolvo 13 : No databases open")),
            "the main window did not open without a database");
        QVERIFY2(focus(QStringLiteral("^Zolvo 13$")), "no welcome dialog");
        keys({QStringLiteral("alt+n")});

        QVERIFY2(focus(QStringLiteral("^New Database Wizard$")), "no New Database Wizard");
        keys({QStringLiteral("alt+m")});
        type(kCompany);
        keys({QStringLiteral("alt+f")});
        type(QStringLiteral("Ada"));
        keys({QStringLiteral("alt+l")});
        type(QStringLiteral("Lovelace"));
        keys({QStringLiteral("alt+u")});
        type(kUser);
        keys({QStringLiteral("alt+p")});
        type(kPassword);
        keys({QStringLiteral("alt+o")});
        type(kPassword);
        keys({QStringLiteral("alt+n")});

        if (remote) {
            keys({QStringLiteral("alt+r")});
            retype(QStringLiteral("alt+i"), p.host);
            retype(QStringLiteral("alt+o"), QString::number(p.port));
            retype(QStringLiteral("alt+u"), p.user);
            retype(QStringLiteral("alt+s"), p.password);
            retype(QStringLiteral("alt+d"), p.database);
            keys({QStringLiteral("alt+e")});
            QVERIFY2(focus(QStringLiteral("^Zolvo 13$")), "Test said nothing");
            keys({QStringLiteral("Return")});
            QVERIFY(focus(QStringLiteral("^New Database Wizard$")));
        }
        // Region: a business in Australia (the first country of the list); Tax: registered for
        // GST, its one tax; then Business Type, and Finished on the summary.
        keys({QStringLiteral("alt+n"), QStringLiteral("alt+i"), QStringLiteral("Home")});
        windowShot(QStringLiteral("^New Database Wizard$"), QStringLiteral("wizard-region"));
        keys({QStringLiteral("alt+n"), QStringLiteral("alt+t"), QStringLiteral("End")});
        windowShot(QStringLiteral("^New Database Wizard$"), QStringLiteral("wizard-tax"));
        for (int i = 0; i < 3; ++i)
            keys({QStringLiteral("alt+n")});
        keys({QStringLiteral("Return")});
        if (!remote) {
            // "The folder ... does not exist. Do you wish to create it ?"
            QVERIFY2(focus(QStringLiteral("^Zolvo 13$")), "no question about the new folder");
            keys({QStringLiteral("alt+r"), QStringLiteral("y")});
        }
        // "New Database created successfully. You can login now ?"
        QVERIFY2(focus(QStringLiteral("^Zolvo 13$")), "no word that the database was made");
        keys({QStringLiteral("Return")});
        login();

        const QString status1 =
            remote ? QStringLiteral("Remote DB : %1 @ %2 | Logged on as : %3")
                         .arg(p.database, p.host, kUser)
                   : QStringLiteral("Local DB : %1 | Logged on as : %2")
                         .arg(home_->path(QStringLiteral("home/.local/share/Quorvane/Zolvo13/"
                                                         "Data/Harbour Supplies")),
                              kUser);
        QVERIFY2(waitForState(QStringLiteral("Status1"), status1),
                 qPrintable(QStringLiteral("status line: ") + state(QStringLiteral("Status1"))));
        QCOMPARE(state(QStringLiteral("Caption")), QStringLiteral("Zolvo 13 : ") + kCompany);
        QCOMPARE(state(QStringLiteral("Status2")),
                 kCompany + QStringLiteral(" | Permission level : Full"));

        // The company of the wizard's region and tax pages.
        QVERIFY(expectRows(server.params(), QStringLiteral("company region and tax"),
                           QStringLiteral("SELECT \"BasedIn\", \"TaxTypeID\", \"Tax1Acronym\", "
                                          "\"BaseCurrCode\" FROM \"Company\""),
                           {QStringLiteral("Australia|1|GST|AUD")}));

        // The new company is set up in its options window first.
        QVERIFY2(focus(QStringLiteral("^Zolvo 13$")),
                 "company set-up: no word about the next dialog");
        keys({QStringLiteral("Return")});
        QVERIFY2(focus(QStringLiteral("^Company Info & Options$")),
                 "company set-up: the options window did not open");
        windowShot(QStringLiteral("^Company Info & Options$"), QStringLiteral("options"));
        keys({QStringLiteral("Escape")});
        windowShot(QStringLiteral("^Zolvo 13 : "), QStringLiteral("main"));

        // A customer with a contact.
        QVERIFY(focus(QStringLiteral("^Zolvo 13 : ")));
        keys({QStringLiteral("alt+g"), QStringLiteral("c")});
        QVERIFY2(focus(QStringLiteral("^Customers$")),
                 "customer: the customers window did not open");
        keys({QStringLiteral("ctrl+n")});
        type(QStringLiteral("Bayside Cafe"));
        keys({QStringLiteral("Tab"), QStringLiteral("Tab")});
        type(QStringLiteral("Mia Chen"));
        keys({QStringLiteral("ctrl+s")});
        const QStringList customers = {QStringLiteral("Bayside Cafe|Mia Chen")};
        QVERIFY(expectRows(server.params(), QStringLiteral("customer"),
                           QStringLiteral("SELECT \"Name\", \"ContactName\" FROM \"Recipient\" "
                                          "WHERE \"Type\" = 1"),
                           customers));
        windowShot(QStringLiteral("^Customers$"), QStringLiteral("customers"));
        keys({QStringLiteral("Escape")});

        // The supplier that the opening stock comes from.
        QVERIFY(focus(QStringLiteral("^Zolvo 13 : ")));
        keys({QStringLiteral("alt+g"), QStringLiteral("v")});
        QVERIFY2(focus(QStringLiteral("^Vendors$")), "vendor: the vendors window did not open");
        keys({QStringLiteral("ctrl+n")});
        type(QStringLiteral("Hose World"));
        keys({QStringLiteral("ctrl+s")});
        QVERIFY(expectRows(server.params(), QStringLiteral("vendor"),
                           QStringLiteral("SELECT \"Name\" FROM \"Recipient\" WHERE \"Type\" = 2"),
                           {QStringLiteral("Hose World")}));
        keys({QStringLiteral("Escape")});

        // Two stock items.
        QVERIFY(focus(QStringLiteral("^Zolvo 13 : ")));
        keys({QStringLiteral("alt+g"), QStringLiteral("i"), QStringLiteral("l")});
        QVERIFY2(focus(QStringLiteral("^Inventory List$")),
                 "stock items: the inventory window did not open");
        for (const auto& [product, description] :
             {std::pair{"HOSE", "Garden hose"}, std::pair{"TAP", "Brass tap"}}) {
            keys({QStringLiteral("ctrl+n")});
            type(QLatin1String(product));
            keys({QStringLiteral("Tab")});
            type(QLatin1String(description));
            keys({QStringLiteral("ctrl+s")});
        }
        const QStringList items = {QStringLiteral("HOSE|Garden hose"),
                                   QStringLiteral("TAP|Brass tap")};
        QVERIFY(expectRows(server.params(), QStringLiteral("stock items"),
                           QStringLiteral("SELECT \"ProductID\", \"Description\" FROM "
                                          "\"InvtList\" ORDER BY \"ProductID\""),
                           items));
        windowShot(QStringLiteral("^Inventory List$"), QStringLiteral("inventory"));
        keys({QStringLiteral("Escape")});

        // Opening quantities through a stock receipt of the two items.
        const QString receiptWindow = QStringLiteral("^Stock Receipt");
        QVERIFY(focus(QStringLiteral("^Zolvo 13 : ")));
        keys({QStringLiteral("alt+d"), QStringLiteral("s")});
        QVERIFY2(focus(receiptWindow), "stock receipt: the document window did not open");
        type(QStringLiteral("Ho")); // the vendor
        QVERIFY2(addItemLine(receiptWindow, QStringLiteral("HOSE"), 20), "stock receipt: HOSE");
        QVERIFY2(addItemLine(receiptWindow, QStringLiteral("TAP"), 10), "stock receipt: TAP");
        // Down posts the last line and opens an empty one, which Escape drops again.
        keys({QStringLiteral("Down"), QStringLiteral("Escape"), QStringLiteral("ctrl+s")});
        QVERIFY(expectRows(server.params(), QStringLiteral("stock receipt"), kStock,
                           {QStringLiteral("HOSE|20"), QStringLiteral("TAP|10")}));
        windowShot(receiptWindow, QStringLiteral("stock-receipt"));
        QVERIFY(focus(receiptWindow));
        keys({QStringLiteral("alt+c")});

        // An invoice with three lines: the two items, the first at a line discount of 10%, and
        // a delivery charge typed as text.
        const QString invoiceWindow = QStringLiteral("^Tax Invoice");
        QVERIFY(focus(QStringLiteral("^Zolvo 13 : ")));
        keys({QStringLiteral("alt+d"), QStringLiteral("i")});
        QVERIFY2(focus(invoiceWindow), "invoice: the document window did not open");
        type(QStringLiteral("Ba"));
        // The line discount column is off in a new company: its switch is on the Body page of
        // the layouts window (Discount is the seventh column there).
        keys({QStringLiteral("alt+l")});
        const QString layouts =
            QStringLiteral("^Customize Document Field Display Labels and Layouts$");
        QVERIFY2(focus(layouts), "invoice: the layouts window did not open");
        // Business Name on the first page, three pages on to Body, and back from its unit
        // price decimals to the grid of its columns.
        keys({QStringLiteral("alt+n"), QStringLiteral("ctrl+Tab"), QStringLiteral("ctrl+Tab"),
              QStringLiteral("ctrl+Tab"), QStringLiteral("alt+d"), QStringLiteral("shift+Tab")});
        keys({QStringLiteral("ctrl+Home")});
        for (int i = 0; i < 6; ++i)
            keys({QStringLiteral("Down")});
        keys({QStringLiteral("Right"), QStringLiteral("space")});
        windowShot(layouts, QStringLiteral("layouts-body"));
        keys({QStringLiteral("alt+o")});
        QVERIFY2(waitForWindowGone(layouts), "invoice: the layouts window stayed open");

        const auto cell = [&](const QString& text) {
            if (!text.isEmpty())
                type(text);
            keys({QStringLiteral("Tab")});
        };
        struct Line {
            const char* product;
            const char* description;
            int qty;
            const char* price;
            const char* discount;
        };
        for (const Line& line : {Line{"HOSE", "", 3, "12.50", "10"}, Line{"TAP", "", 2, "8", ""},
                                 Line{"", "Delivery", 1, "5", ""}}) {
            if (*line.product) {
                QVERIFY2(addItemLine(invoiceWindow, QLatin1String(line.product), line.qty),
                         qPrintable(QStringLiteral("invoice: the line of ") +
                                    QLatin1String(line.product)));
            } else {
                clickLines(invoiceWindow);
                keys({QStringLiteral("ctrl+End"), QStringLiteral("Down"), QStringLiteral("Home"),
                      QStringLiteral("Tab")});
                cell(QString());                       // product
                cell(QLatin1String(line.description)); // description
                cell(QString::number(line.qty));       // quantity
            }
            cell(QString());                 // unit of measure
            cell(QLatin1String(line.price)); // unit price over the item's own
            cell(QLatin1String(line.discount));
        }
        // Down posts the last line and opens an empty one, which Escape drops again.
        keys({QStringLiteral("Down"), QStringLiteral("Escape"), QStringLiteral("ctrl+s")});
        // 3 x 12.50 less 10% is 33.75; with 16.00 and 5.00 the lines come to 54.75 before tax.
        // GST at 10% of each line: 3.375 + 1.60 + 0.50 = 5.475, to 2 decimals 5.48.
        QVERIFY(expectRows(server.params(), QStringLiteral("invoice lines"),
                           QStringLiteral("SELECT l.\"ProductID\", l.\"Description\", l.\"Qty\", "
                                          "l.\"Discount\", l.\"Amount\", "
                                          "l.\"TaxRate\" FROM \"DocDet\" l JOIN \"DocMain\" m ON "
                                          "m.\"ID\" = l.\"MainID\" WHERE m.\"DocTypeID\" = 1 ORDER "
                                          "BY l.\"SerialNo\""),
                           {QStringLiteral("HOSE|Garden hose|3|10|33.75|10"),
                            QStringLiteral("TAP|Brass tap|2||16.00|10"),
                            QStringLiteral("|Delivery|1||5.00|10")}));
        QVERIFY(expectRows(server.params(), QStringLiteral("invoice totals"), kInvoiceTotals,
                           {QStringLiteral("IN1001|54.75|5.48|60.23")}));
        windowShot(invoiceWindow, QStringLiteral("invoice"));
        QVERIFY(expectRows(server.params(), QStringLiteral("stock lowered"), kStock,
                           {QStringLiteral("HOSE|17"), QStringLiteral("TAP|8")}));
        const QStringList totals = rows(server.params(), kInvoiceTotals);
        const QStringList invoice = totals.first().split(QLatin1Char('|'));

        // Its preview, then its PDF: the e-mail writes it into the attachments folder before
        // it opens the send dialog.
        const QString savedInvoice = QStringLiteral("^Tax Invoice \\(IN1001\\)$");
        QVERIFY(focus(savedInvoice));
        keys({QStringLiteral("alt+p")});
        QVERIFY2(waitForWindowCount(savedInvoice, 2), "invoice preview: no preview window");
        windowShot(savedInvoice, QStringLiteral("invoice-preview"));
        keys({QStringLiteral("Escape")});
        QVERIFY2(waitForWindowCount(savedInvoice, 1, 30000, true),
                 "invoice preview: it did not close");
        QVERIFY(focus(savedInvoice));
        keys({QStringLiteral("alt+e")}); // Email
        const QString pdf =
            home_->path(QStringLiteral("home/Documents/Quorvane/Zolvo13/Attachments/IN1001.pdf"));
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(pdf) && waited.elapsed() < 30000)
            QThread::msleep(200);
        if (!QFile::exists(pdf))
            screenshot(QStringLiteral("invoice PDF"));
        QVERIFY2(QFile::exists(pdf), qPrintable(QStringLiteral("invoice PDF: no file ") + pdf));
        // The send dialog opens with the PDF attached; no server is set up here, so it is closed
        // unsent.
        const QString send = QStringLiteral("^Send Email$");
        QVERIFY2(focus(send), "invoice e-mail: the send dialog did not open");
        windowShot(send, QStringLiteral("invoice-email"));
        keys({QStringLiteral("Escape")});
        QVERIFY2(waitForWindowGone(send), "invoice e-mail: the send dialog stayed open");
        const QString text = pdfText(pdf);
        for (const QString& expected :
             {QStringLiteral("IN1001"), QStringLiteral("Bayside Cafe"), QStringLiteral("HOSE"),
              QStringLiteral("Garden hose"), QStringLiteral("TAP"), QStringLiteral("Delivery"),
              QStringLiteral("33.75"), QStringLiteral("54.75"), QStringLiteral("GST"),
              QStringLiteral("5.48"), QStringLiteral("60.23")})
            QVERIFY2(text.contains(expected),
                     qPrintable(QStringLiteral("invoice PDF: no \"%1\" in: %2")
                                    .arg(expected, text.simplified())));
        QVERIFY(focus(savedInvoice));
        keys({QStringLiteral("alt+c")}); // Close

        // Before the receipt the invoice is among the documents with a balance.
        QVERIFY2(listedWithBalance(true), "document list: the unpaid invoice is not listed");

        // A receipt of the full amount.
        QVERIFY(focus(QStringLiteral("^Zolvo 13 : ")));
        keys({QStringLiteral("alt+r"), QStringLiteral("r")});
        QVERIFY2(focus(QStringLiteral("^New Receipt From Customer$")),
                 "receipt: the receipt window did not open");
        type(QStringLiteral("Ba"));
        // The date takes Tab for its own parts: the total is reached with the mouse.
        clickAt(QStringLiteral("^New Receipt From Customer$"), 276, 81);
        type(invoice.at(3));
        keys({QStringLiteral("Tab")});
        clickAt(QStringLiteral("^New Receipt From Customer$"), 40, 159, 2); // knock off IN1001
        windowShot(QStringLiteral("^New Receipt From Customer$"), QStringLiteral("receipt"));
        keys({QStringLiteral("alt+o")}); // Save && Close
        const QStringList receipts = {invoice.at(3) + QLatin1Char('|') + invoice.at(3)};
        QVERIFY(expectRows(server.params(), QStringLiteral("receipt"), kReceipts, receipts));

        // The receipts and payments list.
        QVERIFY(focus(QStringLiteral("^Zolvo 13 : ")));
        keys({QStringLiteral("alt+r"), QStringLiteral("y")});
        QVERIFY2(focus(QStringLiteral("^Receipts & Payments List$")),
                 "receipts list: the list did not open");
        keys({QStringLiteral("alt+w")}); // Show All
        windowShot(QStringLiteral("^Receipts & Payments List$"), QStringLiteral("receipts"));
        keys({QStringLiteral("Escape")});

        // The paid invoice has left the documents with a balance.
        QVERIFY2(!listedWithBalance(false), "document list: the paid invoice is still listed");

        quitProgram(first);

        // Second start: the stored connection is offered; OK and the login open it.
        QFile::remove(stateFile_);
        QProcess second;
        startProgram(second);
        QVERIFY2(focus(QStringLiteral("^Select A  Database To Open$")), "no connection picker");
        keys({QStringLiteral("Return")});
        login();
        QVERIFY2(waitForState(QStringLiteral("Status1"), status1),
                 qPrintable(QStringLiteral("status line: ") + state(QStringLiteral("Status1"))));
        QCOMPARE(state(QStringLiteral("Status2")),
                 kCompany + QStringLiteral(" | Permission level : Full"));
        // What the first run stored is there after the restart.
        QVERIFY(focus(QStringLiteral("^Zolvo 13 : ")));
        keys({QStringLiteral("alt+g"), QStringLiteral("c")});
        QVERIFY2(focus(QStringLiteral("^Customers$")),
                 "restart: the customers window did not open");
        windowShot(QStringLiteral("^Customers$"), QStringLiteral("customers-restart"));
        keys({QStringLiteral("Escape")});
        QVERIFY(expectRows(server.params(), QStringLiteral("restart"),
                           QStringLiteral("SELECT \"Name\", \"ContactName\" FROM \"Recipient\" "
                                          "WHERE \"Type\" = 1"),
                           customers));
        QVERIFY(expectRows(server.params(), QStringLiteral("restart"), kInvoiceTotals, totals));
        QVERIFY(expectRows(server.params(), QStringLiteral("restart"), kReceipts, receipts));
        quitProgram(second);

        // The program ran with umask 022; its company, administrator and attachment files are
        // still this account's alone.
        QStringList files;
        const QStringList open = openToOthers(&files);
        QVERIFY2(open.isEmpty(), qPrintable(open.join(QLatin1Char('\n'))));
        QStringList expected = {
            QStringLiteral("home/.local/share/Quorvane/Zolvo13/Admin/") + db::kLocalDatabaseFile,
            QStringLiteral("home/Documents/Quorvane/Zolvo13/Attachments/IN1001.pdf")};
        if (!remote)
            expected << QStringLiteral(
                            "home/.local/share/Quorvane/Zolvo13/Data/Harbour Supplies/") +
                            db::kLocalDatabaseFile;
        for (const QString& f : expected)
            QVERIFY2(files.contains(f), qPrintable(f + QStringLiteral(" was not made")));
    }

    // A second computer joins the company on the server: the first makes it with the New
    // Database Wizard; the second, from an empty home, adds the connection by typing it (and
    // saves it as a connection file with the login); a third adds it from that file. All three
    // work on the company at once.
    void secondComputerOpensTheServerCompany()
    {
        if (testsupport::backend() != testsupport::Backend::Postgres)
            QSKIP("a company shared by several computers lives on the PostgreSQL server");
        testsupport::TestDatabase server;
        QVERIFY(server.isValid());
        const db::ConnectionParams p = server.params();
        const QString status = QStringLiteral("Remote DB : %1 @ %2 | Logged on as : %3")
                                   .arg(p.database, p.host, kUser);

        // The first computer makes the company.
        Computer office;
        start(office);
        QVERIFY2(focus(QStringLiteral("^Zolvo 13$")), "office: no welcome dialog");
        keys({QStringLiteral("alt+n")});
        QVERIFY2(focus(QStringLiteral("^New Database Wizard$")), "office: no wizard");
        keys({QStringLiteral("alt+m")});
        type(kCompany);
        keys({QStringLiteral("alt+f")});
        type(QStringLiteral("Ada"));
        keys({QStringLiteral("alt+l")});
        type(QStringLiteral("Lovelace"));
        keys({QStringLiteral("alt+u")});
        type(kUser);
        keys({QStringLiteral("alt+p")});
        type(kPassword);
        keys({QStringLiteral("alt+o")});
        type(kPassword);
        keys({QStringLiteral("alt+n"), QStringLiteral("alt+r")});
        retype(QStringLiteral("alt+i"), p.host);
        retype(QStringLiteral("alt+o"), QString::number(p.port));
        retype(QStringLiteral("alt+u"), p.user);
        retype(QStringLiteral("alt+s"), p.password);
        retype(QStringLiteral("alt+d"), p.database);
        keys({QStringLiteral("alt+e")});
        QVERIFY(focus(QStringLiteral("^Zolvo 13$")));
        keys({QStringLiteral("Return")});
        QVERIFY(focus(QStringLiteral("^New Database Wizard$")));
        keys({QStringLiteral("alt+n"), QStringLiteral("alt+i"), QStringLiteral("Home"),
              QStringLiteral("alt+n"), QStringLiteral("alt+t"), QStringLiteral("End")});
        for (int i = 0; i < 3; ++i)
            keys({QStringLiteral("alt+n")});
        keys({QStringLiteral("Return")});
        QVERIFY2(focus(QStringLiteral("^Zolvo 13$")), "office: the database was not made");
        keys({QStringLiteral("Return")});
        login();
        QVERIFY2(waitForState(QStringLiteral("Status1"), status),
                 qPrintable(QStringLiteral("office: ") + state(QStringLiteral("Status1"))));
        QVERIFY(focus(QStringLiteral("^Zolvo 13$")));
        keys({QStringLiteral("Return")});
        QVERIFY(focus(QStringLiteral("^Company Info & Options$")));
        keys({QStringLiteral("Escape")});

        // The second computer, from an empty home: the connection typed in.
        Computer shop;
        start(shop);
        QVERIFY2(focus(QStringLiteral("^Zolvo 13$")), "shop: no welcome dialog");
        keys({QStringLiteral("alt+c")});
        QVERIFY2(openRemoteConnectionsEditor(), "shop: no remote connections editor");
        const QString editor = QStringLiteral("^Remote Database Connections$");
        keys({QStringLiteral("ctrl+n")});
        type(QStringLiteral("Office server"));
        retype(QStringLiteral("alt+i"), p.host);
        retype(QStringLiteral("alt+o"), QString::number(p.port));
        retype(QStringLiteral("alt+u"), p.user);
        retype(QStringLiteral("alt+p"), p.password);
        retype(QStringLiteral("alt+b"), p.database);
        keys({QStringLiteral("alt+t")});
        QThread::msleep(1500);
        windowShot(editor, QStringLiteral("remote-connections"));
        QVERIFY2(waitForWindow(QStringLiteral("^Zolvo 13$"), 1000).isEmpty(),
                 "shop: Test reported an error");
        // Save As, with the login.
        const QString file = shop.dir.filePath(QStringLiteral("office.INI"));
        QVERIFY(focus(editor));
        keys({QStringLiteral("alt+v")});
        QVERIFY2(chooseFile(QStringLiteral("^Save As$"), file), "shop: no save dialog");
        // Each question is gone before the next is answered, so that no answer reaches the
        // one before on a loaded machine.
        const auto questions = [this] {
            return xdo(QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} +
                       scope_ + QStringList{QStringLiteral("--name"), QStringLiteral("^Zolvo 13$")})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        };
        QString answered;
        for (int i = 0; i < 2; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(!questions().isEmpty() && questions().last() != answered,
                                     30000);
            answered = questions().last();
            QVERIFY2(focus(QStringLiteral("^Zolvo 13$")), "shop: no question about the login");
            keys({QStringLiteral("alt+y")});
            QTRY_VERIFY_WITH_TIMEOUT(!questions().contains(answered), 5000);
        }
        QVERIFY(waitForWindowGone(QStringLiteral("^Zolvo 13$"), 5000));
        // The file is written after the last answer; a loaded machine takes its time.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file), 15000);
        QFile saved(file);
        QVERIFY2(saved.open(QIODevice::ReadOnly), "shop: no connection file");
        const QString text = QString::fromUtf8(saved.readAll());
        QVERIFY2(text.contains(QStringLiteral("UserName=") + p.user), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Password=zs1:")), qPrintable(text));
        QVERIFY2(!text.contains(p.password), qPrintable(text));
        QVERIFY(focus(editor));
        keys({QStringLiteral("alt+x")});
        QVERIFY(focus(QStringLiteral("^Select A  Database To Open$")));
        keys({QStringLiteral("Return")});
        login();
        QVERIFY2(waitForState(QStringLiteral("Status1"), status),
                 qPrintable(QStringLiteral("shop: ") + state(QStringLiteral("Status1"))));

        // The third, from another empty home: the connection file.
        Computer store;
        start(store);
        QVERIFY2(focus(QStringLiteral("^Zolvo 13$")), "store: no welcome dialog");
        keys({QStringLiteral("alt+c")});
        QVERIFY2(openRemoteConnectionsEditor(), "store: no remote connections editor");
        keys({QStringLiteral("ctrl+o")});
        QVERIFY2(chooseFile(QStringLiteral("^Add From File$"), file), "store: no open dialog");
        QVERIFY2(waitForWindow(QStringLiteral("^Zolvo 13$"), 1500).isEmpty(),
                 "store: the file was not taken as it is");
        windowShot(editor, QStringLiteral("remote-connections-from-file"));
        QVERIFY(focus(editor));
        keys({QStringLiteral("alt+x")});
        QVERIFY(focus(QStringLiteral("^Select A  Database To Open$")));
        keys({QStringLiteral("Return")});
        login();
        QVERIFY2(waitForState(QStringLiteral("Status1"), status),
                 qPrintable(QStringLiteral("store: ") + state(QStringLiteral("Status1"))));

        // All three at work on the one company.
        const auto addCustomer = [&](Computer& pc, const QString& name) {
            drive(pc);
            QVERIFY(focus(QStringLiteral("^Zolvo 13 : ")));
            keys({QStringLiteral("alt+g"), QStringLiteral("c")});
            QVERIFY(focus(QStringLiteral("^Customers$")));
            keys({QStringLiteral("ctrl+n")});
            type(name);
            keys({QStringLiteral("ctrl+s")});
            QThread::msleep(500);
            keys({QStringLiteral("Escape")});
            QVERIFY(waitForWindowGone(QStringLiteral("^Customers$")));
        };
        addCustomer(office, QStringLiteral("Bayside Cafe"));
        addCustomer(shop, QStringLiteral("Corner Deli"));
        addCustomer(store, QStringLiteral("Dockside Bar"));
        QVERIFY(expectRows(p, QStringLiteral("three computers"),
                           QStringLiteral("SELECT \"Name\" FROM \"Recipient\" WHERE \"Type\" = "
                                          "1 ORDER BY \"Name\""),
                           {QStringLiteral("Bayside Cafe"), QStringLiteral("Corner Deli"),
                            QStringLiteral("Dockside Bar")}));
        for (Computer* pc : {&store, &shop, &office}) {
            drive(*pc);
            quitProgram(pc->program);
        }
        scope_.clear();
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
