// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <functional>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "platform/settings/Error.h"
#include "platform/settings/InstallationSettings.h"

using settings::InstallationSettings;

namespace {

using SecretGetter = std::function<QString(const InstallationSettings&)>;

// Checks which of two files, system or user, supplies a setting, and when a missing password may
// be made up and stored. init() gives each run a fresh directory and two paths in it; neither file
// exists until a test or InstallationSettings writes it. The tests build InstallationSettings on
// these paths, or on the file named in the environment, and compare what its getters return. The
// helpers go to the files directly, so checks on modes and contents do not lean on the class under
// test.
void writeAll(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty. sharedInstallationRefusesToMakeSecrets() counts on
// this in its system file row, where the test writes no user file.
QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. The result is -1
// if stat() fails, which no expected mode equals.
int unixMode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

// Lets a SecretGetter travel in a QVariant, which the test table and QFETCH need. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(SecretGetter)

class TestInstallationSettings : public QObject {
    Q_OBJECT

private slots:
    // Assigning the new directory deletes the one from the previous run with its files.
    // XDG_DATA_HOME points into it, so that the default documents folder is not the real one of
    // whoever runs the test.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        user_ = dir_->filePath(QStringLiteral("config/zolvo13/installation.ini"));
        system_ = dir_->filePath(QStringLiteral("etc/installation.ini"));
        qputenv("XDG_DATA_HOME", dir_->filePath(QStringLiteral("data")).toLocal8Bit());
    }

    // The rows hold pointers to member functions wrapped in std::function, so one test body serves
    // the different getters.
    void secretsAreMadeOnceAndKept_data()
    {
        QTest::addColumn<SecretGetter>("secret");
        QTest::newRow("table") << SecretGetter(&InstallationSettings::tablePassword);
        QTest::newRow("second table") << SecretGetter(&InstallationSettings::secondTablePassword);
        QTest::newRow("remote encryption")
            << SecretGetter(&InstallationSettings::remoteEncryptionPassword);
        QTest::newRow("remote admin") << SecretGetter(&InstallationSettings::remoteAdminPassword);
    }

    void secretsAreMadeOnceAndKept()
    {
        QFETCH(SecretGetter, secret);
        // With no system file given, the installation counts as a single user's own, so a missing
        // secret may be made up.
        const InstallationSettings installation(QString(), user_);
        const QString first = secret(installation);
        QVERIFY(!first.isEmpty());
        QVERIFY(first.size() <= 30);
        QCOMPARE(secret(installation), first);
        // The next run of the program reads the same value.
        QCOMPARE(secret(InstallationSettings(QString(), user_)), first);

        // init() made neither the file nor its folder, so both modes come from
        // InstallationSettings: access for the owner and nobody else.
        QCOMPARE(unixMode(user_), 0600);
        QCOMPARE(unixMode(QFileInfo(user_).absolutePath()), 0700);
    }

    void secretsDifferFromEachOther()
    {
        const InstallationSettings installation(QString(), user_);
        const QSet<QString> values{installation.tablePassword(), installation.secondTablePassword(),
                                   installation.remoteEncryptionPassword(),
                                   installation.remoteAdminPassword()};
        // A set drops duplicates, so a size of 4 means that no two secrets are equal.
        QCOMPARE(values.size(), 4);
    }

    void environmentNamesTheOnlyFile()
    {
        writeAll(dir_->filePath(QStringLiteral("override.ini")),
                 "[Secrets]\nTablePassword=from-override\n");
        qputenv("ZOLVO_INSTALLATION_SETTINGS",
                dir_->filePath(QStringLiteral("override.ini")).toLocal8Bit());
        const InstallationSettings installation;
        // Unset before the checks, because a failing QVERIFY returns at once and would leave the
        // variable to later tests. The getter below must still give the override, so the variable
        // has to be read in the constructor.
        qunsetenv("ZOLVO_INSTALLATION_SETTINGS");
        QVERIFY(installation.systemFile().isEmpty());
        QCOMPARE(installation.tablePassword(), QStringLiteral("from-override"));
    }

    // The administrator's file decides for every user of the computer.
    void systemFileWins()
    {
        QVERIFY(QDir().mkpath(QFileInfo(system_).absolutePath()));
        QVERIFY(QDir().mkpath(QFileInfo(user_).absolutePath()));
        writeAll(system_,
                 "[Secrets]\nTablePassword=shared\n"
                 "[Installation]\nTerminalServerMode=1\nSharedDocumentsFolder=/srv/zolvo/\n");
        writeAll(user_, "[Secrets]\nTablePassword=mine\nRemoteAdminPassword=mine too\n"
                        "[Installation]\nTerminalServerMode=0\nUpdateServer=https://u.example\n");
        // TablePassword and TerminalServerMode stand in both files with different values, and the
        // system file's are expected. RemoteAdminPassword and UpdateServer are in the user file
        // alone and are still found there.
        const InstallationSettings installation(system_, user_);
        QCOMPARE(installation.tablePassword(), QStringLiteral("shared"));
        QCOMPARE(installation.terminalServerMode(), true);
        // The file says /srv/zolvo/, so the getter must drop the slash at the end.
        QCOMPARE(installation.sharedDocumentsFolder(), QStringLiteral("/srv/zolvo"));
        QCOMPARE(installation.remoteAdminPassword(), QStringLiteral("mine too"));
        QCOMPARE(installation.updateServer(), QStringLiteral("https://u.example"));
    }

    // Several users share one value there, so one made up for a single user would lock out the
    // others.
    void sharedInstallationRefusesToMakeSecrets_data()
    {
        QTest::addColumn<bool>("systemFileExists");
        QTest::addColumn<QByteArray>("userFile");
        // An installation counts as shared in either of two cases: a system file exists, even
        // without secrets in it, or the user's own file sets TerminalServerMode to 1.
        QTest::newRow("system file") << true << QByteArray();
        QTest::newRow("terminal server")
            << false << QByteArray("[Installation]\nTerminalServerMode=1\n");
    }

    void sharedInstallationRefusesToMakeSecrets()
    {
        QFETCH(bool, systemFileExists);
        QFETCH(QByteArray, userFile);
        QVERIFY(QDir().mkpath(QFileInfo(system_).absolutePath()));
        QVERIFY(QDir().mkpath(QFileInfo(user_).absolutePath()));
        if (systemFileExists)
            writeAll(system_, "[Installation]\nUpdateServer=https://u.example\n");
        if (!userFile.isEmpty())
            writeAll(user_, userFile);
        const InstallationSettings installation(system_, user_);
        QVERIFY_THROWS_EXCEPTION(settings::Error, installation.tablePassword());
        // A password stored before the error was thrown would be picked up by the next call as if
        // it were valid.
        QVERIFY(!readAll(user_).contains("Secrets"));
    }

    // Neither file exists here, yet the getters must return defaults and not throw. The documents
    // folder is XDG_DATA_HOME itself, with no subfolder added.
    void defaultsNeedNoSetUp()
    {
        const InstallationSettings installation(system_, user_);
        QCOMPARE(installation.sharedDocumentsFolder(), dir_->filePath(QStringLiteral("data")));
        QCOMPARE(installation.terminalServerMode(), false);
        QCOMPARE(installation.updateServer(), QString());
        QCOMPARE(installation.paypalPaymentPage(),
                 QStringLiteral("https://www.paypal.com/cgi-bin/webscr"));
    }

private:
    // Held by pointer so that init() can replace the whole directory between runs.
    std::unique_ptr<QTemporaryDir> dir_;
    QString user_;
    QString system_;
};

QTEST_GUILESS_MAIN(TestInstallationSettings)
#include "tst_installationsettings.moc"
