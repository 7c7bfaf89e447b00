// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A home of the test's own with the program's places and administrator database, and local
// company folders made in it.
#pragma once

#include <memory>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QWidget>

#include "company/UdmodClient.h"
#include "company/UdmodMain.h"
#include "platform/db/Session.h"
#include "platform/settings/InstallationSettings.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestHome.h"

namespace testsupport {

// Builds a home folder for maintenance tests, holding an installation file, the main and client
// modules and small company databases, and takes listings of files and rows that can be compared.
// The fixture writes installation.ini before it constructs the settings, then the main module,
// then the client, which needs the main module's admin folder. A test makes a company folder, may
// store it as a connection, and can compare folderDigest or databaseRows from before and after an
// operation. A failed QVERIFY or QCOMPARE in a helper returns from that helper alone, so the
// calling test runs on.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    // Missing parent folders are made first, since QFile creates the file but not the folders
    // above it.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that can't be opened gives an empty array, the same as an empty file, so a test that must
// tell them apart has to check for existence itself.
inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray randomBytes(qint64 size, quint32 seed = 7)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    // The generator fills whole 32-bit words, so 4096 bytes take 1024 of them; the fixed default
    // seed makes the content repeat from run to run.
    gen.fillRange(reinterpret_cast<quint32*>(b.data()), size / 4);
    return b;
}

// Every file below folder (hidden ones too) with a digest of its bytes.
inline QStringList folderDigest(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Names are relative to the folder, so a copy elsewhere gives the same list as its source.
        const QString name = QDir(folder).relativeFilePath(path);
        out << (it.fileInfo().isDir()
                    ? name + QStringLiteral("/")
                    : name + QLatin1Char(' ') +
                          QString::fromLatin1(
                              QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1)
                                  .toHex()));
    }
    // QDirIterator promises no order; without the sort two equal folders could give different
    // lists.
    out.sort();
    return out;
}

// Every row of every table of the folder's database, in key order.
inline QStringList databaseRows(const QString& folder)
{
    db::Session s;
    s.open(db::ConnectionParams::local(folder));
    QStringList out;
    for (const QString& t : s.tableNames()) {
        const db::Result r = s.select(QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(t));
        for (const auto& row : r.rows) {
            QStringList values;
            // NULL and empty text both become an empty string here, so a change from one to the
            // other doesn't show.
            for (const QVariant& v : row)
                values << v.toString();
            out << t + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return out;
}

// With ZOLVO_SCREENSHOTS set to a folder, a picture of the window as the user sees it.
inline void picture(QWidget& window, const QString& name)
{
    if (qEnvironmentVariableIsEmpty("ZOLVO_SCREENSHOTS"))
        return;
    window.grab().save(qEnvironmentVariable("ZOLVO_SCREENSHOTS") + QLatin1Char('/') + name +
                       QStringLiteral(".png"));
}

struct MaintenanceFixture {
    MaintenanceFixture()
    {
        QFile ini(home.path(QStringLiteral("installation.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Installation]\nSharedDocumentsFolder=" +
                      home.path(QStringLiteral("srv")).toUtf8() + "\n");
        // Closing flushes the text to disk before the settings object is constructed.
        ini.close();
        installation = std::make_unique<settings::InstallationSettings>();
        main = std::make_unique<TdModMain>(*installation, home.registryFile(), prompt);
        client = std::make_unique<TdmodClient>(main->AdminFolder(), *installation, prompt);
    }

    // A company database named `name` in folder with `customers` rows and an index over them.
    static void makeCompany(const QString& folder, const QString& name, int customers = 100)
    {
        QVERIFY(QDir().mkpath(folder));
        db::Session s;
        s.open(db::ConnectionParams::local(folder));
        s.execute(QStringLiteral("CREATE TABLE \"Company\" (\"Name\" TEXT)"));
        s.execute(QStringLiteral("INSERT INTO \"Company\" (\"Name\") VALUES (?)"), {name});
        s.execute(QStringLiteral("CREATE TABLE \"Customer\" (\"ID\" INTEGER PRIMARY KEY, \"Name\" "
                                 "TEXT, \"Town\" TEXT)"));
        s.execute(QStringLiteral("CREATE INDEX \"ByName\" ON \"Customer\" (\"Name\")"));
        // One transaction holds all the inserts, which spares a commit for each row when a test
        // asks for many.
        s.startTransaction();
        // Numbering starts at 0 and is padded to six digits, so names sort as their numbers do:
        // row 42 is "Customer 000042" in "Town 8", as 42 % 17 is 8.
        for (int i = 0; i < customers; ++i)
            s.execute(QStringLiteral("INSERT INTO \"Customer\" (\"Name\", \"Town\") VALUES (?, ?)"),
                      {QStringLiteral("Customer %1").arg(i, 6, 10, QLatin1Char('0')),
                       QStringLiteral("Town %1").arg(i % 17)});
        s.commit();
    }

    // A stored local connection; its ConnectionID.
    QVariant addConnection(const QString& name, const QString& folder)
    {
        TDbase c;
        c.Name = name;
        c.DataPath = folder;
        client->AddConnection(c);
        return client->AdministorSession().selectValue(
            QStringLiteral("SELECT max(\"ConnectionID\") FROM \"Connections\""));
    }

    // The path is matched as stored, so pass the folder in the form given to addConnection; two
    // connections to it give two names.
    QStringList connectionsOf(const QString& folder) const
    {
        const db::Result r = client->AdministorSession().select(
            QStringLiteral("SELECT \"ConnectionName\" FROM \"Connections\" WHERE \"DataPath\" = ?"),
            {folder});
        QStringList out;
        for (std::size_t i = 0; i < r.size(); ++i)
            out << r.value(i, QStringLiteral("ConnectionName")).toString();
        return out;
    }

    // Members are destroyed in reverse order, the client first and the home last, so what the
    // constructors were handed is still there while the modules shut down. Keep this order.
    TestHome home;
    ScriptedPrompt prompt;
    std::unique_ptr<settings::InstallationSettings> installation;
    std::unique_ptr<TdModMain> main;
    std::unique_ptr<TdmodClient> client;
};

} // namespace testsupport
