// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The import of an earlier product's customers, vendors and items into a company database.
#include <QtTest>

#include "company/UdmodMain2.h"
#include "maintenance/UdmodUgradeDB.h"
#include "platform/db/EngineError.h"
#include "platform/db/Session.h"
#include "tests/maintenance/FakeTrevalle.h"
#include "tests/support/CompanyFixture.h"

using testsupport::FakeTrevalle;

// Imports sample data from a fake reader into a company database and then queries the tables
// through separate sessions. The tests cover a repeated import, a failure on the last item, and
// the access check on the source with its passwords and logins. Each of them opens the company as
// its owner before it builds the upgrade module, and hands the reader's data over in memory, so a
// case is set up by changing the sample before the reader is made.
class TestTrevalleImport : public QObject {
    Q_OBJECT

    static int count(testsupport::CompanyFixture& f, const QString& sql)
    {
        // Opens a new session for each query, so the count is of rows the import has stored, not
        // of work pending in its own session.
        return f.database.openSession()->selectValue(sql).toInt();
    }

private slots:
    void importsOnceWithFullTexts()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        TdmodUgradeDB upgrade(*f.module, f.prompt, f.services);
        // Each run gets a new reader over the same sample, while the company stays the same. The
        // second run therefore meets the rows of the first.
        for (int run = 0; run < 2; ++run) {
            FakeTrevalle reader(testsupport::SampleTrevalle());
            QVERIFY(upgrade.ImportTrevalleData(reader, QStringLiteral("/work/folder")));
            QCOMPARE(reader.opened, QStringLiteral("/work/folder"));
        }
        // A second run adds nothing: every row is there by its name or product ID.
        QCOMPARE(count(f, QStringLiteral("SELECT count(*) FROM \"Recipient\" WHERE \"Type\" = 1")),
                 2);
        QCOMPARE(count(f, QStringLiteral("SELECT count(*) FROM \"Recipient\" WHERE \"Type\" = 2")),
                 1);
        QCOMPARE(count(f, QStringLiteral("SELECT count(*) FROM \"InvtList\"")), 2);
        // One sub group after two runs means that the second run found the group made by the first
        // and used it again.
        QCOMPARE(count(f, QStringLiteral("SELECT count(*) FROM \"InvSGrp\"")), 1);
        auto s = f.database.openSession();
        const testsupport::TrevalleData sample = testsupport::SampleTrevalle();
        const db::Result alpha = s->select(QStringLiteral(
            "SELECT \"ContactName\", \"Email\", \"ShipToName\", \"DebtorType\", \"CreatedBy\" "
            "FROM \"Recipient\" WHERE \"Name\" = 'Alpha Traders'"));
        // The contact and e-mail are compared with the sample itself, so a text cut to the width
        // of a column would show up here.
        QCOMPARE(alpha.value(0, QStringLiteral("ContactName")).toString(),
                 sample.recipients[0].ContactPerson);
        QCOMPARE(alpha.value(0, QStringLiteral("Email")).toString(), sample.recipients[0].Email);
        QCOMPARE(alpha.value(0, QStringLiteral("ShipToName")).toString(),
                 QStringLiteral("Alpha Depot"));
        QCOMPARE(alpha.value(0, QStringLiteral("DebtorType")).toBool(), true);
        // The rows carry the name of the user logged in by openAsOwner, not one from the source.
        QCOMPARE(alpha.value(0, QStringLiteral("CreatedBy")).toString(), testsupport::kOwnerName);
        // toString gives an empty text for a null as well, so the column may be either null or
        // empty.
        QVERIFY(s->selectValue(QStringLiteral("SELECT \"ShipToName\" FROM \"Recipient\" WHERE "
                                              "\"Name\" = 'Gamma Supplies'"))
                    .toString()
                    .isEmpty());
        // The join goes through SubGrpID. An item whose key pointed to no group would give no row,
        // and the comparison would fail.
        QCOMPARE(s->selectValue(QStringLiteral("SELECT g.\"Name\" FROM \"InvtList\" i JOIN "
                                               "\"InvSGrp\" g ON g.\"ID\" = i.\"SubGrpID\" WHERE "
                                               "i.\"ProductID\" = 'W-2'"))
                     .toString(),
                 TdmodUgradeDB::ImportSubGroupName);
    }

    // The bad price is one unit above the largest storable amount and sits in the last item, so
    // the reader has good rows to give ahead of it. The three zero counts hold only if none of
    // those rows stays behind once the error is thrown.
    void aFailureAddsNothing()
    {
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        TdmodUgradeDB upgrade(*f.module, f.prompt, f.services);
        testsupport::TrevalleData data = testsupport::SampleTrevalle();
        // The last item's price is beyond what a money column keeps.
        data.items.back().SellingPrice = db::Currency::fromUnits(db::Currency::kStorableUnits + 1);
        FakeTrevalle reader(data);
        QVERIFY_THROWS_EXCEPTION(db::EngineError, upgrade.ImportTrevalleData(reader, {}));
        QCOMPARE(count(f, QStringLiteral("SELECT count(*) FROM \"Recipient\"")), 0);
        QCOMPARE(count(f, QStringLiteral("SELECT count(*) FROM \"InvtList\"")), 0);
        QCOMPARE(count(f, QStringLiteral("SELECT count(*) FROM \"InvSGrp\"")), 0);
        // The wait message has to be taken down on the way out of a failure too, or it would stay
        // on screen after the error.
        QCOMPARE(f.services.pleaseWait.last(), QStringLiteral("(hidden)"));
    }

    // A source is protected in one of two ways. Without users, a non-empty Password setting
    // refuses the import outright. With users, an access value of 1 asks for a login and 0 lets
    // the import through unasked. The message column is a text that must be among those shown; it
    // is empty where nothing needs checking.
    void sourceAccess_data()
    {
        QTest::addColumn<bool>("withUsers");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("userAccess");
        QTest::addColumn<QStringList>("logins"); // "name:password", "cancel"
        QTest::addColumn<bool>("imported");
        QTest::addColumn<QString>("message");
        const QString locked = QStringLiteral("Source data is password protected. You must remove "
                                              "the password protection first using the original "
                                              "program");
        const QString askLogin = QStringLiteral(
            "Source data is protected. Enter your username/pasword to the source data");
        QTest::newRow("no users, no password")
            << false << QString() << 0 << QStringList() << true << QString();
        QTest::newRow("no users, a password")
            << false << QStringLiteral("x") << 0 << QStringList() << false << locked;
        QTest::newRow("users, access off")
            << true << QString() << 0 << QStringList() << true << QString();
        // The first try has the wrong password, the second the wrong case in the name, and the
        // third matches both. Names are thus compared with their case, like passwords.
        QTest::newRow("users, right on the third try")
            << true << QString() << 1 << QStringList{"ann:wrong", "ANN:Secret", "ann:Secret"}
            << true << askLogin;
        // Each try differs from ann:Secret only in case, and the third refusal ends the import.
        QTest::newRow("users, a case differs three times")
            << true << QString() << 1 << QStringList{"ann:secret", "ann:SECRET", "Ann:Secret"}
            << false << askLogin;
        // A cancelled login refuses the import at once, with no further tries.
        QTest::newRow("users, cancelled")
            << true << QString() << 1 << QStringList{"cancel"} << false << askLogin;
    }
    void sourceAccess()
    {
        QFETCH(bool, withUsers);
        QFETCH(QString, password);
        QFETCH(int, userAccess);
        QFETCH(QStringList, logins);
        QFETCH(bool, imported);
        QFETCH(QString, message);
        ZOLVO_COMPANY_FIXTURE(f);
        f.openAsOwner();
        TdmodUgradeDB upgrade(*f.module, f.prompt, f.services);
        testsupport::TrevalleData data = testsupport::SampleTrevalle();
        if (withUsers) {
            data.users =
                std::vector<TTrevalleUser>{{QStringLiteral("ann"), QStringLiteral("Secret")}};
            // The access switch is the second, numeric part of a setting, whereas the password
            // below is the first, textual part and leaves the number unset.
            data.settings[QStringLiteral("UserAC_Enabled")] = {QString(), userAccess};
        } else {
            data.settings[QStringLiteral("Password")] = {password, std::nullopt};
        }
        // The logins are scripted before the import starts and are used in this order. For
        // "ann:Secret" the part before the first colon is the name and all that follows is the
        // password, so a password could itself contain colons.
        for (const QString& l : logins) {
            if (l == QLatin1String("cancel"))
                f.services.cancelLogin();
            else
                f.services.login(l.section(QLatin1Char(':'), 0, 0), l.section(QLatin1Char(':'), 1));
        }
        FakeTrevalle reader(data);
        if (imported) {
            QVERIFY(upgrade.ImportTrevalleData(reader, {}));
        } else {
            // The exception is caught by hand because its message is compared as well. QFAIL
            // leaves the test at once if the import is let through.
            try {
                upgrade.ImportTrevalleData(reader, {});
                QFAIL("imported without access");
            } catch (const db::EngineError& e) {
                QCOMPARE(e.message(),
                         QStringLiteral("Your do not have permissions to the source database"));
            }
        }
        if (!message.isEmpty())
            QVERIFY(f.prompt.shown.contains(message));
        // The 3 is the sample's two recipients of type 1 and one of type 2. A refused source must
        // leave the table empty.
        QCOMPARE(count(f, QStringLiteral("SELECT count(*) FROM \"Recipient\"")), imported ? 3 : 0);
    }
};

QTEST_MAIN(TestTrevalleImport)
#include "tst_trevalleimport.moc"
