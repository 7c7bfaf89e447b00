// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The program as a new user meets it: the real binary on a virtual X display with an empty home,
// driven with keys. It creates a company with the New Database Wizard (a local folder on the
// SQLite run, the test server's database on the PostgreSQL run), logs in, quits, and on a second
// start picks the stored connection and logs in again.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include "tests/support/TestBackend.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestHome.h"

namespace {

const QString kCompany = QStringLiteral("Harbour Supplies");
const QString kUser = QStringLiteral("ada");
const QString kPassword = QStringLiteral("correct horse battery");

// A virtual X server on a display number of its own choosing.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        xvfb_.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1280x800x24"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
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
            const QStringList ids = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--name"), title})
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

    void startProgram(QProcess& program)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
        keys({QStringLiteral("alt+y")});
        QVERIFY2(program.waitForFinished(30000), "the program did not end");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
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

private slots:
    void initTestCase()
    {
        if (testsupport::backend() == testsupport::Backend::Postgres &&
            testsupport::serverAddress().host.isEmpty()) {
            if (testsupport::serverRequired())
                QFAIL("the PostgreSQL test server is missing (ZOLVO_PG_HOST is not set)");
            QSKIP("no PostgreSQL test server configured (set ZOLVO_PG_*)");
        }
        for (const char* tool : {"Xvfb", "xdotool"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                     qPrintable(QStringLiteral("%1 is missing; scripts/setup.sh installs it")
                                    .arg(QLatin1String(tool))));
        home_ = std::make_unique<testsupport::TestHome>();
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
        // Connection, Region, Tax, Business Type, then Finished on the summary.
        for (int i = 0; i < 5; ++i)
            keys({QStringLiteral("alt+n")});
        keys({QStringLiteral("Return")});
        if (!remote) {
            // "The folder ... does not exist. Do you wish to create it ?"
            QVERIFY2(focus(QStringLiteral("^Zolvo 13$")), "no question about the new folder");
            keys({QStringLiteral("alt+y")});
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
        quitProgram(second);
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
