// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Remote Database Connections": this computer's connections to company databases on a
// database server, with the test of one against the server and the connection file that
// carries one to another computer.
#pragma once

#include <functional>
#include <memory>

#include "app/UConnectionFile.h"
#include "company/UEmailBuilders.h"
#include "company/UTypes.h"
#include "company/UdlgBase.h"

class QToolBar;
class QToolButton;
class TdmodClient;
namespace db {
class Table;
}
namespace ui {
class Action;
class DataSource;
class Prompt;
} // namespace ui
namespace Ui {
class TdlgRemoteDB;
}

class TdlgRemoteDB : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgRemoteDB)

public:
    TdlgRemoteDB(TdmodClient& client, ui::Prompt& prompt, QWidget* parent = nullptr);
    ~TdlgRemoteDB() override;

    // The open and save dialogs (filter "IniFiles|*.INI"); an empty name when cancelled.
    // Replaced by tests.
    std::function<QString(const QString& caption)> OpenFileDialog;
    std::function<QString(const QString& caption, const QString& proposedName)> SaveFileDialog;
    // The built-in send dialog of the main window's e-mail route; without it Email says that
    // the route is not set up.
    std::function<void(const TEmailProperties& email)> SendEmail;
    // Where the e-mailed file is written before it is handed to the send dialog; it is removed
    // again when the dialog closes.
    QString EmailFolder;
    // The probe of Test; TestRemoteConnection unless replaced.
    std::function<void(const TDbase& connection)> TestConnection;

    void FormShow();
    void aAddRemoteConnectionExecute();
    void aAddFromFileExecute();
    void aDeleteExecute();
    void aSaveExecute();
    void aCancelExecute();
    void aSaveAsFileExecute();
    void aEmailExecute();
    void btnTestClick();
    void ExitClick();

    // Writes the connection file of the current row.
    void WriteConnectionFile(const QString& fileName, bool includeUserName, bool includePassword);
    // The current row as the connection file carries it (the password in clear, when asked).
    TConnectionFileValues CurrentValues(bool withPassword = true) const;
    // The connection that Test tries for the current row.
    TDbase TestedConnection() const;
    // The file name proposed for the current row: its safe friendly name with ".INI", or
    // "ConnectionFile.INI" when it has none.
    QString ConnectionFileName() const;

    QString TestResult() const;
    ui::Action* Command(const QString& name) const;
    db::Table& Table() const;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void createActions();
    void updateActions();
    void showPassword();
    void passwordEdited(const QString& text);
    void setTestResult(const QString& text, const QColor& colour);
    bool hasConnection() const;
    void askCredentials(bool& includeUserName, bool& includePassword);
    void postPending();
    void guarded(const std::function<void()>& command);

    TdmodClient& client_;
    ui::Prompt& prompt_;
    std::unique_ptr<Ui::TdlgRemoteDB> ui_;
    ui::DataSource* dsrcRemote_ = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* btnAdd_ = nullptr;
    ui::Action* aAdd = nullptr;
    ui::Action* aAddRemoteConnection = nullptr;
    ui::Action* aAddFromFile = nullptr;
    ui::Action* aDelete = nullptr;
    ui::Action* aSave = nullptr;
    ui::Action* aSaveAsFile = nullptr;
    ui::Action* aCancel = nullptr;
    ui::Action* aEmail = nullptr;
    ui::Action* aExit = nullptr;
    bool shown_ = false;
};
