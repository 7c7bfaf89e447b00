// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The main window's Administration command on a terminal server, through its dialogs: the
// login holds for the run until "Close and Log Off", OK and Cancel keep it, and three wrong
// logins in a run leave only Cancel.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/UAdministrationCommands.h"
#include "app/UfrmMain.h"
#include "company/UCredentials.h"
#include "company/UdmodClient.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "maintenance/UdlgAdministration.h"
#include "maintenance/UdlgGetUsrNamePassword.h"
#include "platform/db/Session.h"
#include "tests/support/CompanyFixture.h"
#include "ui_UdlgGetUsrNamePassword.h"

namespace {

// What the next modal dialog gets: a login typed, or a button of the administrator dialog.
template <typename Dialog>
void whenShown(std::function<void(Dialog&)> act)
{
    // Polled from the event loop, so that the dialogs before it can close meanwhile.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*d);
        }
    });
    timer->start(20);
}

void typeLogin(const QString& password)
{
    whenShown<TdlgGetUsrNamePassword>([password](TdlgGetUsrNamePassword& d) {
        d.ui->edtUserName->setText(QStringLiteral("Admin"));
        d.ui->edtPassword->setText(password);
        QTest::mouseClick(d.ui->btnOK, Qt::LeftButton);
        if (d.isVisible()) // refused: leave with Cancel
            QTest::mouseClick(d.ui->btnCancel, Qt::LeftButton);
    });
}

} // namespace

class TestAdministrationCommand : public QObject {
    Q_OBJECT

private slots:
    void loginHoldsUntilLogOff()
    {
        ZOLVO_COMPANY_FIXTURE(company);
        TdmodClient client(company.main->AdminFolder(), settings::InstallationSettings(),
                           company.prompt);
        client.AdministorSession().execute(
            QStringLiteral("INSERT INTO \"AUsers\" (\"UserName\", \"Password\") VALUES (?, ?)"),
            {QStringLiteral("Admin"), credentials::HashPassword(QStringLiteral("right"))});
        TfrmMain window(true, company.prompt);
        window.SetDataModules(client, *company.main, *company.module);
        WireAdministrationCommand(window, client, company.prompt, company.main->RegSettings(),
                                  QString());
        int opened = 0;
        const auto closeWith = [&opened](const char* button) {
            whenShown<TdlgAdministration>([&opened, button](TdlgAdministration& d) {
                ++opened;
                QTest::mouseClick(d.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
            });
        };
        const auto administration = [&window] {
            window.RunCommand(QStringLiteral("actDBAdministration"));
        };

        typeLogin(QStringLiteral("right"));
        closeWith("btnOK");
        administration();
        QCOMPARE(opened, 1);
        QVERIFY(window.AdminLoggedOn);
        closeWith("btnCancel"); // no login asked again
        administration();
        closeWith("btnLogOff");
        administration();
        QCOMPARE(opened, 3);
        QVERIFY(!window.AdminLoggedOn);

        // Asked again; three wrong answers over several commands, then none is taken.
        for (int i = 0; i < 3; ++i) {
            typeLogin(QStringLiteral("wrong"));
            administration();
        }
        QCOMPARE(window.AdminLoginFailures, 3);
        typeLogin(QStringLiteral("right"));
        administration();
        QCOMPARE(opened, 3);
        QVERIFY(!window.AdminLoggedOn);
    }
};

QTEST_MAIN(TestAdministrationCommand)
#include "tst_administrationcommand.moc"
