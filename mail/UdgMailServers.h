// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Outgoing Mail Servers For This Computer": the SMTP servers of the administrator database,
// edited beside their list, and the default server of the current user.
#pragma once

#include <functional>
#include <memory>

#include <QUrl>

#include "company/UdlgBase.h"

class QComboBox;
class QMenu;
class QToolBar;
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
class TdgMailServers;
}

// The batch sizes offered; the box takes a typed number too.
QStringList BatchSizeChoices();

class TdgMailServers : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgMailServers)

public:
    TdgMailServers(TdmodClient& client, ui::Prompt& prompt, QWidget* parent = nullptr);
    ~TdgMailServers() override;

    // Shows the window modally over `parent`, as the main window's mail servers command does.
    static int Execute(TdmodClient& client, ui::Prompt& prompt, QWidget* parent = nullptr);

    // The open company's country, for the wizard's ready-made servers ('' with no database).
    QString CompanyBasedIn;
    // The add-server wizard of "Add From Wizard"; RunAddMailServerWizard unless replaced.
    std::function<void()> RunWizard;
    // Opens a web page in the user's browser; replaced by tests.
    std::function<bool(const QUrl&)> OpenUrl;

    void FormShow();
    void aAddFromWizardExecute();
    void aAddManualExecute();
    void aDeleteExecute();
    void aRefreshExecute();
    void aSaveExecute();
    void aCancelExecute();
    void aCloseExecute();
    // The settling of the default server when the window closes; false keeps it open.
    bool FormCloseQuery();

    ui::Action* Command(const QString& name) const;
    QComboBox* DefaultServerList() const;
    QMenu* AddMenu() const { return addMenu_; }
    QMenu* SignUpMenu() const { return signUpMenu_; }
    db::Table& Table() const;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void createActions();
    void updateActions();
    void loadDefaultList(const QString& select);
    void showPassword();
    void passwordEdited(const QString& text);
    void postPending();
    void guarded(const std::function<void()>& command);

    TdmodClient& client_;
    ui::Prompt& prompt_;
    std::unique_ptr<Ui::TdgMailServers> ui_;
    ui::DataSource* dsrcServers_ = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QMenu* addMenu_ = nullptr;
    QMenu* signUpMenu_ = nullptr;
    ui::Action* aAdd = nullptr;
    ui::Action* aAddFromWizard = nullptr;
    ui::Action* aAddManual = nullptr;
    ui::Action* aDelete = nullptr;
    ui::Action* aRefresh = nullptr;
    ui::Action* aFirst = nullptr;
    ui::Action* aPrior = nullptr;
    ui::Action* aNext = nullptr;
    ui::Action* aLast = nullptr;
    ui::Action* aSave = nullptr;
    ui::Action* aCancel = nullptr;
    ui::Action* aClose = nullptr;
    bool shown_ = false;
};
