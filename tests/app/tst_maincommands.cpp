// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QTest>

#include "app/UMainCommands.h"
#include "app/UdmodClient.h"
#include "app/UdmodMain.h"
#include "app/UdmodMain2.h"
#include "app/UfrmMain.h"
#include "platform/db/Session.h"
#include "platform/settings/RegistrySettings.h"
#include "records/UDocOperations.h"
#include "records/UdmodDocData.h"
#include "records/UdmodDocuments.h"
#include "tests/support/CompanyFixture.h"

namespace {

// The document output module of a test company with the main window's e-mails, and what
// reached the send route.
struct EmailFixture {
    explicit EmailFixture(testsupport::CompanyFixture& c)
        : company(c)
        , window(false, c.prompt)
    {
        window.SetDataModules(client(), *c.main, *c.module);
        docs.DatabaseOpened();
        TEmailRoute route;
        route.ShowQuickEmailDialog = [this](const TEmailProperties& e) {
            dialog = QStringLiteral("quick");
            email = e;
        };
        route.ShowSendEmailDialog = [this](const TEmailProperties& e, bool, bool) {
            dialog = QStringLiteral("send");
            email = e;
        };
        window.SetEmailRoute(route);
        WireDocumentEmails(window, output, docs, operations, *c.main);
    }
    TdmodClient& client()
    {
        if (!client_)
            client_ = std::make_unique<TdmodClient>(
                company.main->AdminFolder(), settings::InstallationSettings(), company.prompt);
        return *client_;
    }
    db::Session& session() { return company.module->dbMainSession(); }

    testsupport::CompanyFixture& company;
    std::unique_ptr<TdmodClient> client_;
    TfrmMain window;
    TdmodDocData docs{*company.module, company.prompt, company.services};
    TDocOperations operations{docs, *company.main, company.prompt, company.services};
    TdmodDocuments output{docs, operations, *company.main};
    QString dialog;
    TEmailProperties email;
};

} // namespace

class TestMainCommands : public QObject {
    Q_OBJECT

private slots:
    // The document type's body of the route, with the current document's values escaped in
    // HTML.
    void documentEmailFollowsTheRoute_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("body");
        QTest::newRow("SMTP") << 0 << "send"
                              << "<p>Dear Ann &lt;Lee&gt;, IN1001</p>";
        QTest::newRow("mail client") << 1 << "quick"
                                     << "Dear Ann <Lee>, IN1001";
    }

    void documentEmailFollowsTheRoute()
    {
        QFETCH(int, method);
        QFETCH(QString, dialog);
        QFETCH(QString, body);
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        c.seedDocumentTypes();
        c.main->RegSettings().writeInteger(QStringLiteral("Email"), QStringLiteral("Method"),
                                           method);
        EmailFixture f(c);
        f.session().execute(QStringLiteral(
            "UPDATE \"DocTypes\" SET \"EmailBodyHTML\" = '<p>Dear %customername%, "
            "%DocNumber%</p>', \"EmailBodyPlain\" = 'Dear %CustomerName%, %docnumber%' WHERE "
            "\"ID\" = 1"));
        TDocument& d = f.docs.CurrentDocument;
        d.DocTypeID = 1;
        d.DocTypeName = QStringLiteral("Invoice");
        d.DocNo = QStringLiteral("IN1001");
        d.RecipientName = QStringLiteral("Ann <Lee>");
        f.output.ComposeDocumentEmail(QStringLiteral("/tmp/IN1001.pdf"));
        QCOMPARE(f.dialog, dialog);
        QCOMPARE(
            f.email.Subject,
            QStringLiteral("Invoice IN1001 From %1").arg(c.module->CurrentCompany.CompanyName));
        QCOMPARE(f.email.Body, body);
        QCOMPARE(f.email.Attachments, QStringLiteral("/tmp/IN1001.pdf"));
    }

    // The voucher's reference stands in for the document number only while its e-mail is built.
    void voucherEmailGivesTheDocumentNumberBack()
    {
        ZOLVO_COMPANY_FIXTURE(c);
        c.openAsOwner();
        c.seedDocumentTypes();
        EmailFixture f(c);
        f.session().execute(QStringLiteral(
            "INSERT INTO \"MailBoxCannedMes\" (\"ID\", \"EmailTypeID\", \"MessageName\", "
            "\"Subject\", \"MessageText\", \"PlainText\") VALUES ('M1', 40, 'Receipt', "
            "'Receipt %RefNo%', '<p>%refno% from %OwnCompanyName%</p>', 'plain')"));
        f.docs.CurrentDocument.DocNo = QStringLiteral("IN1001");
        f.output.VoucherRefNo = QStringLiteral("R-7");
        f.output.ComposeVoucherEmail(QStringLiteral("/tmp/R-7.pdf"), false);
        QCOMPARE(f.email.Subject, QStringLiteral("Receipt R-7"));
        QCOMPARE(f.email.Body, QStringLiteral("<p>R-7 from %1</p>")
                                   .arg(c.module->CurrentCompany.CompanyName.toHtmlEscaped()));
        QCOMPARE(f.docs.CurrentDocument.DocNo, QStringLiteral("IN1001"));
    }
};

QTEST_MAIN(TestMainCommands)
#include "tst_maincommands.moc"
