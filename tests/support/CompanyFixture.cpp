// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "tests/support/CompanyFixture.h"

#include <QCoreApplication>
#include <QProcess>

#include "company/UCredentials.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "forms/Forms.h"

namespace testsupport {

// Builds a company database for a test with the data modules over it, and can start the test
// executable again as a second program on the same database. The parent hands the child a mode and
// the encoded connection parameters through two environment variables; the child decodes them,
// builds its own modules and opens the database as the owner. Each OpenDatabase call here follows
// a services.login, because the scripted services answer login requests from a queue and return
// nothing once it is empty.
QProcess* StartChild(const QString& mode, const CompanyFixture& company, QObject* parent)
{
    auto* p = new QProcess(parent);
    // setProcessEnvironment replaces what the child would inherit, so the two variables are added
    // to a copy of this process's environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZOLVO_CHILD"), mode);
    env.insert(QStringLiteral("ZOLVO_CHILD_PARAMS"), company.database.encodedParams());
    p->setProcessEnvironment(env);
    // Returns without waiting for the child to start or finish; the caller waits on the returned
    // process, which the parent object owns.
    p->start(QCoreApplication::applicationFilePath(), {});
    return p;
}

ChildCompany::ChildCompany()
{
    // The module is built from *main, so main has to exist first.
    main =
        std::make_unique<TdModMain>(settings::InstallationSettings(), home.registryFile(), prompt);
    module = std::make_unique<TdmodMain2>(*main, prompt, services);
    services.login(kOwnerName, kOwnerPassword);
    module->OpenDatabase(
        connectionFor(TestDatabase::decodeParams(qEnvironmentVariable("ZOLVO_CHILD_PARAMS"))));
}

std::optional<int> ChildMain(const std::function<int(const QString& mode, ChildCompany&)>& child)
{
    const QString mode = qEnvironmentVariable("ZOLVO_CHILD");
    // An unset variable also reads as empty, so an ordinary run leaves here before any module is
    // built.
    if (mode.isEmpty())
        return std::nullopt;
    ChildCompany company;
    return child(mode, company);
}

CompanyFixture::CompanyFixture(bool withSchema)
{
    // main and module stay null in this case, so isValid() has to be checked before either is
    // used.
    if (!database.isValid())
        return;
    main =
        std::make_unique<TdModMain>(settings::InstallationSettings(), home.registryFile(), prompt);
    module = std::make_unique<TdmodMain2>(*main, prompt, services);
    if (!withSchema)
        return;
    auto s = database.openSession(QStringLiteral("fixture"));
    s->runSchemaScript(companySchemaScript());
    s->setUserVersion(QStringLiteral("ZolvoDBInfo"), {13, 0});
    // The row stores the hash while login() scripts the plain password; both start from
    // kOwnerPassword and must keep matching.
    s->execute(QStringLiteral("INSERT INTO \"User\" (\"UserName\", \"Password\", \"FirstName\", "
                              "\"Administrator\") VALUES (?, ?, 'Owner', ?)"),
               {kOwnerName, credentials::HashPassword(kOwnerPassword), true});
    s->execute(QStringLiteral("INSERT INTO \"Company\" (\"Name\", \"CompanyID\", \"TaxTypeID\", "
                              "\"BasedIn\") VALUES ('Test Co', 'C1', 1, 'Australia')"));
    s->execute(QStringLiteral("INSERT INTO \"EmailBody\" (\"PaypalEmailAC\") VALUES (NULL)"));
}

CompanyFixture::~CompanyFixture()
{
    // The module goes before the main it was built on, and both go before the database member,
    // whose destructor drops a server database.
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
    // Shares main, prompt and services with the first module, so the login joins the same queue.
    // An unused entry scripted earlier, such as a cancelLogin(), would be taken first.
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

void CompanyFixture::seedDocumentTypes()
{
    struct Type {
        int id;
        const char* code;
        const char* name;
        bool vendor;
        bool listed;
    };
    // The flags become columns below: PO (vendor, listed) gets IsMemo 0 and RecipType 1, QL
    // (neither) gets IsMemo 1 and RecipType 0.
    static const Type kTypes[] = {
        {1, "IN", "Invoice", false, true},
        {2, "CN", "Credit Note", false, true},
        {3, "DN", "Debit Note", false, true},
        {4, "DO", "Delivery Order", false, true},
        {5, "QT", "Quote", false, true},
        {6, "PL", "Packing List", false, true},
        {7, "PI", "Proforma Invoice", false, true},
        {8, "PO", "Purchase Order", true, true},
        {9, "QL", "Quick Letter", false, false},
        {10, "QF", "Quick Fax", false, false},
        {11, "JS", "Job Sheet", false, false},
        {50, "SR", "Stock Receipt", true, true},
    };
    auto s = database.openSession(QStringLiteral("seed"));
    for (const Type& t : kTypes) {
        s->execute(
            QStringLiteral("INSERT INTO \"DocTypes\" (\"ID\", \"Code\", \"Name\", \"Prefix\", "
                           "\"IsMemo\", \"RecipType\") VALUES (?, ?, ?, ?, ?, ?)"),
            {t.id, QLatin1String(t.code), QLatin1String(t.name), QLatin1String(t.code),
             t.listed ? 0 : 1, t.vendor ? 1 : 0});
        s->execute(QStringLiteral("INSERT INTO \"DocSNoCounter\" (\"DocTypeID\", \"SerialNo\") "
                                  "VALUES (?, 1000)"),
                   {t.id});
    }
}

} // namespace testsupport
