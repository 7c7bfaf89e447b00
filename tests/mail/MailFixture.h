// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// One computer for the e-mail windows: its administrator database, the user's settings, a
// scripted prompt and the fake transport that the windows send through.
#pragma once

#include <memory>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include "company/UdmodClient.h"
#include "mail/UdgMailSendTest.h"
#include "platform/db/Datasets.h"
#include "platform/mail/FakeTransport.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/InstallationSettings.h"
#include "platform/settings/RegistrySettings.h"
#include "tests/support/ScriptedPrompt.h"

namespace testsupport {

struct MailComputer {
    MailComputer()
    {
        const QString ini = dir.filePath(QStringLiteral("installation.ini"));
        settings::IniFile(ini).writeString(QStringLiteral("Secrets"),
                                           QStringLiteral("TablePassword"),
                                           QStringLiteral("this business's setting"));
        registry = std::make_unique<settings::RegistrySettings>(dir.filePath("user.ini"));
        client =
            std::make_unique<TdmodClient>(dir.filePath(QStringLiteral("Admin")),
                                          settings::InstallationSettings(QString(), ini), prompt);
        client->SetRegSettings(registry.get());
        client->ShowMailServers = [this] { ++serversShown; };
        SetMailTransport(&transport);
    }
    ~MailComputer() { SetMailTransport(nullptr); }

    // A stored server; its ID.
    QString addServer(const QString& name, const QString& host = QStringLiteral("mail.test"),
                      int port = 25, int auth = 0, int useTls = 0, const QString& user = {},
                      const QString& password = {})
    {
        db::Table& t = client->tMailServers();
        t.append();
        t.setValue(QStringLiteral("DisplayName"), name);
        t.setValue(QStringLiteral("HostName"), host);
        t.setValue(QStringLiteral("Port"), port);
        t.setValue(QStringLiteral("AuthType"), auth);
        t.setValue(QStringLiteral("UseTLS"), useTls);
        t.setValue(QStringLiteral("UserName"), user);
        t.setValue(QStringLiteral("Password"), password);
        t.post();
        return t.value(QStringLiteral("ID")).toString();
    }

    QString defServer() const
    {
        return registry->readString(QStringLiteral("Email"), QStringLiteral("DefServerID"),
                                    QStringLiteral("(none)"));
    }

    QTemporaryDir dir;
    ScriptedPrompt prompt;
    std::unique_ptr<settings::RegistrySettings> registry;
    std::unique_ptr<TdmodClient> client;
    mail::FakeTransport transport;
    int serversShown = 0;
};

// Waits, processing events, until `done` holds or five seconds passed.
template <typename F> bool waitFor(F done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QTest::qWait(10);
    return done();
}

// A window's picture in the shots folder, to look at as a user would.
inline void saveShot(QWidget& w, const QString& name)
{
    QDir().mkpath(QStringLiteral(ZOLVO_SHOTS_DIR));
    // The layouts settle first, as they have on the screen.
    QApplication::processEvents();
    w.grab().save(QStringLiteral(ZOLVO_SHOTS_DIR "/") + name + QStringLiteral(".png"));
}

} // namespace testsupport
