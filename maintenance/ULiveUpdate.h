// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Live update: looks on the maker's update server for a newer release of the program. The info
// file is signed with the maker's Ed25519 key and checked against the public key built into the
// program (an installation setting may name another); a file that is unsigned, badly signed or
// malformed is refused. The program does not replace itself, as an installed program belongs to
// the package manager: "Update Now" opens the release's download page.
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QUrl>

class QThread;
namespace settings {
class RegistrySettings;
}
namespace ui {
class Prompt;
}

// The release an info file offers.
struct TUpdateInfo {
    QString Version;   // "13.1"
    QDate BuildDate;   // the release's build date
    QString Message;   // shown as plain text
    QUrl DownloadPage; // https only
    QString Sha256;    // of the release's download, lower-case hex
};

// What a check found.
enum class TUpdateCheck { Newer, Current, Unreachable, Lost, Missing, Invalid, BadSignature };

// The signed info file: a JSON object {"payload": base64, "signature": base64}, the signature
// being Ed25519 over the payload's bytes; the payload a JSON object with "version",
// "buildDate" (yyyy-MM-dd), "message", "downloadPage" and "sha256".
TUpdateCheck ReadUpdateInfo(const QByteArray& file, const QByteArray& publicKey, TUpdateInfo& info);
// The payload signed with a 64-byte secret key, as the maker's release tool writes the file.
QByteArray SignUpdateInfo(const QByteArray& payload, const QByteArray& secretKey);
// A later version, or the same version built later.
bool IsNewerRelease(const TUpdateInfo& info, const QString& version, const QDate& buildDate);

// This build: the program's version and the date it was built.
QString ThisVersion();
QDate ThisBuildDate();
// The maker's public key (32 bytes), as built into the program.
QByteArray BuiltInUpdateKey();

class TLiveUpdate : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(TLiveUpdate)

public:
    TLiveUpdate(settings::RegistrySettings& regSettings, ui::Prompt& prompt,
                QObject* parent = nullptr);
    ~TLiveUpdate() override;

    // Settings of the check.
    QUrl InfoAddress; // empty: no update server set up
    QByteArray PublicKey = BuiltInUpdateKey();
    QString CaFile; // certificates trusted in place of the system's (tests)
    QString Version = ThisVersion();
    QDate BuildDate = ThisBuildDate();
    bool TerminalServerMode = false;

    // The question when a newer release is found (TdlgLiveUpdate): true for "Update Now".
    std::function<bool(const TUpdateInfo&)> AskUpgrade;
    // Opens the download page; the desktop's browser unless replaced.
    std::function<bool(const QUrl&)> OpenPage;

    // At start-up: when the user asked for it and outside terminal-server mode, a check that
    // speaks only when it finds a newer release.
    void CheckAtStartup();
    // "Check Now": a check that reports every outcome.
    void CheckNow();
    bool Checking() const { return worker_ != nullptr; }

    static bool StartupCheckEnabled(const settings::RegistrySettings& regSettings);
    static void SetStartupCheckEnabled(settings::RegistrySettings& regSettings, bool enabled);

signals:
    // Every check ends here, on the user-interface thread.
    void checked(TUpdateCheck result);

private:
    void start(bool interactive);
    void finish(bool interactive, TUpdateCheck result, const TUpdateInfo& info);

    settings::RegistrySettings& regSettings_;
    ui::Prompt& prompt_;
    QThread* worker_ = nullptr;
};
