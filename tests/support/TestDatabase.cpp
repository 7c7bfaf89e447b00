// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "tests/support/TestDatabase.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "platform/db/EngineError.h"
#include "platform/db/SqlText.h"

namespace testsupport {

namespace {

// Gives each test a database of its own: a temporary folder for SQLite, or a freshly created
// database on the PostgreSQL server. Creating and dropping go through a short admin session on the
// server's configured database, while openSession connects to the new one through params_. The
// parameters can also travel as JSON text to another process, which opens the same database but
// does not own it.
db::ConnectionParams serverParams(const QString& database)
{
    const ServerAddress a = serverAddress();
    db::ConnectionParams p;
    p.kind = db::ConnectionParams::Kind::Remote;
    p.host = a.host;
    p.port = a.port;
    p.user = a.user;
    p.password = a.password;
    p.database = database;
    p.sslMode = QStringLiteral("disable");
    return p;
}

} // namespace

TestDatabase::TestDatabase()
{
    if (backend() == Backend::Sqlite) {
        dir_ = std::make_unique<QTemporaryDir>();
        valid_ = dir_->isValid();
        params_ = db::ConnectionParams::local(dir_->path());
        return;
    }
    // valid_ is not set here, which is how the caller learns that no server is configured.
    if (serverAddress().host.isEmpty())
        return;
    // Id128 gives 32 hex digits without hyphens; 20 of them after "zt_" make a 23-character name,
    // within PostgreSQL's 63-byte limit.
    serverDatabase_ =
        QStringLiteral("zt_") + QUuid::createUuid().toString(QUuid::Id128).left(20).toLower();
    db::Session admin(QStringLiteral("test-admin"));
    admin.open(serverParams(serverAddress().database));
    admin.execute(QStringLiteral("CREATE DATABASE %1").arg(db::quoteIdentifier(serverDatabase_)));
    params_ = serverParams(serverDatabase_);
    valid_ = true;
}

TestDatabase::~TestDatabase()
{
    // Empty for SQLite, whose folder QTemporaryDir removes itself.
    if (serverDatabase_.isEmpty())
        return;
    try {
        db::Session admin(QStringLiteral("test-admin"));
        admin.open(serverParams(serverAddress().database));
        // FORCE ends sessions still connected, which would otherwise make the drop fail.
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                          .arg(db::quoteIdentifier(serverDatabase_)));
    } catch (const db::EngineError&) {
        // The server goes away with the test run anyway.
    }
}

std::unique_ptr<db::Session> TestDatabase::openSession(const QString& name) const
{
    auto s = std::make_unique<db::Session>(name);
    s->open(params_);
    return s;
}

QString TestDatabase::encodedParams() const
{
    // sslMode is not written; decodeParams sets the same "disable" as serverParams.
    const QJsonObject o{
        {QStringLiteral("remote"), params_.kind == db::ConnectionParams::Kind::Remote},
        {QStringLiteral("folder"), params_.folder},
        {QStringLiteral("host"), params_.host},
        {QStringLiteral("port"), params_.port},
        {QStringLiteral("database"), params_.database},
        {QStringLiteral("user"), params_.user},
        {QStringLiteral("password"), params_.password}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

db::ConnectionParams TestDatabase::decodeParams(const QString& text)
{
    // Text that is not valid JSON gives an empty object, and so Local parameters with an empty
    // folder and port 0 instead of an error.
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    db::ConnectionParams p;
    p.kind = o.value(QStringLiteral("remote")).toBool() ? db::ConnectionParams::Kind::Remote
                                                        : db::ConnectionParams::Kind::Local;
    p.folder = o.value(QStringLiteral("folder")).toString();
    p.host = o.value(QStringLiteral("host")).toString();
    p.port = o.value(QStringLiteral("port")).toInt();
    p.database = o.value(QStringLiteral("database")).toString();
    p.user = o.value(QStringLiteral("user")).toString();
    p.password = o.value(QStringLiteral("password")).toString();
    p.sslMode = QStringLiteral("disable");
    return p;
}

} // namespace testsupport
