// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "tests/support/CompanyFixture.h"

#include "app/UCredentials.h"
#include "app/UdmodMain.h"
#include "app/UdmodMain2.h"
#include "forms/Forms.h"

namespace testsupport {

CompanyFixture::CompanyFixture(bool withSchema)
{
    if (!database.isValid())
        return;
    main = std::make_unique<TdModMain>(settings::InstallationSettings(), home.registryFile(), prompt);
    module = std::make_unique<TdmodMain2>(*main, prompt, services);
    if (!withSchema)
        return;
    auto s = database.openSession(QStringLiteral("fixture"));
    s->runSchemaScript(companySchemaScript());
    s->setUserVersion(QStringLiteral("ZolvoDBInfo"), {13, 0});
    s->execute(QStringLiteral("INSERT INTO \"User\" (\"UserName\", \"Password\", \"FirstName\", "
                              "\"Administrator\") VALUES (?, ?, 'Owner', ?)"),
               {kOwnerName, credentials::HashPassword(kOwnerPassword), true});
    s->execute(QStringLiteral("INSERT INTO \"Company\" (\"Name\", \"CompanyID\", \"TaxTypeID\", "
                              "\"BasedIn\") VALUES ('Test Co', 'C1', 1, 'Australia')"));
    s->execute(QStringLiteral("INSERT INTO \"EmailBody\" (\"PaypalEmailAC\") VALUES (NULL)"));
}

CompanyFixture::~CompanyFixture()
{
    module.reset();
    main.reset();
}

TDbase CompanyFixture::connection() const
{
    return connectionFor(database.params());
}

TDbase connectionFor(const db::ConnectionParams& p)
{
    TDbase c;
    c.Name = QStringLiteral("Test Co");
    if (p.kind == db::ConnectionParams::Kind::Local) {
        c.DataPath = p.folder;
    } else {
        c.IsRemote = true;
        c.HostAddress = p.host;
        c.Port = p.port;
        c.RemoteDatabase = p.database;
        c.RemoteUserName = p.user;
        c.RemotePassword = p.password;
        c.Timeout = 30;
        c.EnablePing = true;
        c.PingInterval = 60;
    }
    return c;
}

std::unique_ptr<TdmodMain2> CompanyFixture::otherModule()
{
    auto m = std::make_unique<TdmodMain2>(*main, prompt, services);
    services.login(kOwnerName, kOwnerPassword);
    m->OpenDatabase(connection());
    return m;
}

void CompanyFixture::openAsOwner()
{
    services.login(kOwnerName, kOwnerPassword);
    module->OpenDatabase(connection());
}

} // namespace testsupport
