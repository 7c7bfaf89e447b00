// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <sqlite3.h>

#include "maintenance/UdgDBISamRepair.h"
#include "platform/db/LocalFolder.h"
#include "platform/shell/FileHelpers.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "ui_UdgDBISamRepair.h"

using namespace testsupport;

namespace {

// Returns SQLite's own verdict on the database: the single row "ok" when it is sound, otherwise a
// row for each problem found. A file that cannot be opened gives an empty list, which differs from
// "ok" as well.
QStringList integrity(const QString& folder)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(QDir(folder).filePath(db::kLocalDatabaseFile)).constData(),
                    &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    QStringList out;
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// The index over names is declared anew over the towns: every entry of it is now wrong, while
// the table's rows are sound.
void damageIndex(const QString& folder)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(QDir(folder).filePath(db::kLocalDatabaseFile)).constData(), &db);
    // writable_schema permits editing the stored declaration as text. The index pages are not
    // rewritten, so they still hold names where the schema now promises towns.
    QCOMPARE(sqlite3_exec(db,
                          "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = 'CREATE "
                          "INDEX \"ByName\" ON \"Customer\" (\"Town\")' WHERE name = 'ByName'",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);
}

// Opens the repair window on the folder, checks its initial state and clicks OK. Callers read the
// prompt and the files straight afterwards, so the repair has to finish within the click. The
// second path shows that the first one in the list is preselected.
void runRepair(ScriptedPrompt& prompt, const QString& folder)
{
    TdgDBISamRepair dialog(prompt);
    dialog.SetDatabasePaths({folder, QStringLiteral("/elsewhere")});
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        qWarning("the window was not shown");
    QCOMPARE(dialog.ui->cboxPath->currentText(), folder);
    QCOMPARE(dialog.ui->lblCurrentTable->text(), QStringLiteral("Nil"));
    picture(dialog, QStringLiteral("repair-ready"));
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    picture(dialog, QStringLiteral("repair-after"));
}

} // namespace

// Each test has its own fixture, runs the window through runRepair, then compares the prompt's
// message and the folder's content with what was there before.
class TestRepair : public QObject {
    Q_OBJECT

private slots:
    void damagedIndexIsRebuiltWithEveryRow()
    {
        MaintenanceFixture f;
        const QString folder = f.home.path("data/Shop");
        MaintenanceFixture::makeCompany(folder, QStringLiteral("Shop"), 3000);
        // Taken before the damage, as the reference the repaired rows must equal.
        const QStringList rows = databaseRows(folder);
        damageIndex(folder);
        // Makes sure the damage took effect; otherwise the repair would have nothing to prove.
        QVERIFY(integrity(folder) != QStringList{"ok"});

        runRepair(f.prompt, folder);
        QCOMPARE(f.prompt.shown, QStringList{"Optimization/ Repair completed"});
        QCOMPARE(integrity(folder), QStringList{"ok"});
        QCOMPARE(databaseRows(folder), rows);
        db::Session s;
        s.open(db::ConnectionParams::local(folder));
        // INDEXED BY forces the lookup through ByName and NOT INDEXED forces a scan of the table.
        // Equal counts show that the rebuilt index finds the same rows under its new declaration
        // over Town.
        QCOMPARE(s.selectValue("SELECT count(*) FROM \"Customer\" INDEXED BY \"ByName\" WHERE "
                               "\"Town\" = 'Town 3'")
                     .toInt(),
                 s.selectValue("SELECT count(*) FROM \"Customer\" NOT INDEXED WHERE \"Town\" = "
                               "'Town 3'")
                     .toInt());
        // No working copy may stay beside the database.
        QVERIFY(!QFile::exists(QDir(folder).filePath(db::kLocalDatabaseFile + ".repair")));
    }

    void folderWithoutDatabaseIsLeftAlone()
    {
        MaintenanceFixture f;
        const QString folder = f.home.path("data/Empty");
        QVERIFY(QDir().mkpath(folder));
        runRepair(f.prompt, folder);
        QCOMPARE(f.prompt.shown, QStringList{"Data files not found in the selected location"});
        // The attempt must not leave a newly created, empty database behind.
        QVERIFY(shell::IsFolderEmpty(folder));
    }

    void openDatabaseIsNotTouched()
    {
        MaintenanceFixture f;
        const QString folder = f.home.path("data/Shop");
        MaintenanceFixture::makeCompany(folder, QStringLiteral("Shop"), 10);
        const QStringList before = folderDigest(folder);
        {
            // The inner block keeps this session open for the whole repair and closes it before
            // the folder is compared.
            db::Session open;
            open.open(db::ConnectionParams::local(folder));
            runRepair(f.prompt, folder);
        }
        QCOMPARE(f.prompt.shown.size(), 1);
        QVERIFY2(f.prompt.shown.first().contains(QLatin1String("is open")),
                 qPrintable(f.prompt.shown.first()));
        QCOMPARE(folderDigest(folder), before);
    }
};

// The QApplication must exist before the tests create a window. The exit code is what qExec
// returns, zero when no test failed.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestRepair test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_repair.moc"
