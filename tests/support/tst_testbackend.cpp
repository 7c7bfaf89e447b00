// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The test command's own PostgreSQL server: reachable on loopback with password authentication.
#include <QTest>

#include <libpq-fe.h>

#include "tests/support/TestBackend.h"

// Logs in to the PostgreSQL test server directly through libpq, first with the configured password
// and then with a wrong one. The second attempt gives the first its meaning: a server that ignores
// passwords would accept both.
class TestTestBackend : public QObject {
    Q_OBJECT

private slots:
    void serverAnswersWithPassword()
    {
        if (testsupport::backend() != testsupport::Backend::Postgres)
            QSKIP("the embedded backend needs no server");
        ZOLVO_REQUIRE_SERVER();
        const auto a = testsupport::serverAddress();
        QCOMPARE(a.host, QStringLiteral("127.0.0.1"));

        const auto info = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 password=%5")
                              .arg(a.host)
                              .arg(a.port)
                              .arg(a.user, a.database, a.password);
        PGconn* conn = PQconnectdb(info.toUtf8().constData());
        // Kept in a variable because QVERIFY2 returns from the function on failure, which would
        // skip PQfinish; libpq needs that call even after a failed connection.
        const bool ok = PQstatus(conn) == CONNECTION_OK;
        PQfinish(conn);
        QVERIFY2(ok, "cannot log in to the test server");

        // Differs from the first string in the password alone, so a refusal cannot come from
        // another parameter.
        const auto wrong = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 password=wrong")
                               .arg(a.host)
                               .arg(a.port)
                               .arg(a.user, a.database);
        conn = PQconnectdb(wrong.toUtf8().constData());
        const bool refused = PQstatus(conn) != CONNECTION_OK;
        PQfinish(conn);
        QVERIFY2(refused, "the test server accepted a wrong password");
    }
};

QTEST_GUILESS_MAIN(TestTestBackend)
#include "tst_testbackend.moc"
