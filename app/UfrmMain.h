// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The program's main window: the frame that carries the menus, the toolbar, the task panel and
// the status bar, holds the open connection and the logged-in user, and runs the start-up,
// open, new-database and shut-down flows.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QDate>
#include <QList>
#include <QMainWindow>
#include <QRect>

#include "company/UEmailBuilders.h"
#include "company/UServices.h"
#include "company/UTypes.h"
#include "company/UdmodMain2.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QToolBar;
class QToolButton;
class QWidget;
class TdmodClient;
class TdModMain;
class TfrmPleaseWait;
class TRunTempFolder;

namespace ui {
class Prompt;
}

class TfrmMain : public QMainWindow, public IMainServices {
    Q_OBJECT
    Q_DISABLE_COPY(TfrmMain)

public:
    // The terminal-server mode is read here, once, and never changes during the run. The prompt
    // must outlive the window.
    TfrmMain(bool terminalServerMode, ui::Prompt& prompt, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The data modules are made after the window (they ask it for the login and the please-wait
    // panel); the window uses them from here on. They must outlive the window's last flow.
    void SetDataModules(TdmodClient& client, TdModMain& main, TdmodMain2& main2);

    // --- state of the run -------------------------------------------------------------------
    TDbase CurrentConnection;
    TUser CurrentUser;
    const bool TerminalServerMode;
    bool AdminLoggedOn = false;
    const QDate StartupDate;

    // --- window state -----------------------------------------------------------------------
    void ControlsVisible(bool open);
    void UpdateMainWindowState();
    void ApplyPermissionVisibility();
    // The open company's currency symbol and date format (when it has one) become those of the
    // program's formatting service; nothing happens while no database is open.
    void ApplyCompanyFormats();
    bool DatabaseOpen() const;

    // --- flows --------------------------------------------------------------------------------
    // Closes the child windows and the database, then offers a backup. False when the user chose
    // to keep the database open because an edit could not be saved.
    bool CloseConnections();
    void actDBNewExecute();
    void actDBOpenExecute();
    void actWhatToDoExecute();
    // Fills the new database's connection and owner; the New Database Wizard unless replaced
    // (tests). False when the user cancelled.
    std::function<bool(TDbase& connection, TUser& owner)> NewDatabaseWizard;
    // The add-connection wizard for a new local connection; true when one was stored.
    bool RunAddConnectionWizard();
    // The remote connections editor, for the connection picker's "Add/ Edit" and the
    // administrator dialog.
    void EditRemoteConnections();

    // --- services -----------------------------------------------------------------------------
    std::optional<TLoginAnswer> AskLogin(int attempt) override;
    void ShowPleaseWait(const QString& text) override;
    void HidePleaseWait() override;
    void SetStatusText(int panel, const QString& text) override;
    QString StatusText(int panel) const;
    // With `cancellable` the panel shows a Cancel button; the work asks ProgressCancelled after
    // each step and stops when it is true.
    void ProgressBarShow(const QString& message, int maximum, bool cancellable = false);
    bool ProgressCancelled() const { return progressCancelled_; }
    void ProgressBarInc(int step);
    void ProgressBarHide();
    void ShowHelpContents();
    void ShowHelpContext(int context);

    // Quick tips, the about box and the shell (see UMainServices).
    int ShowTip(const QString& caption, const QString& text, const QString& key, bool withOK);
    void ShowAboutBox();
    int ScaleForDPI(int pixels) const;
    bool ExploreFolder(const QString& folder);
    // The maker's home page (about box) and support page (Video Tutorials, Support Help Desk).
    QString HomePage = QStringLiteral("https://www.quorvane.com");
    QString SupportPage = QStringLiteral("https://www.quorvane.com/support");

    // Called by the restore form when it restored a database: in terminal-server mode a note,
    // otherwise the offer to open it at once (the connection picker).
    void RestoreCompleted();

    // --- e-mail ---------------------------------------------------------------------------------
    // The send dialog and the default mail client; Send a Quick Email is there once it is set.
    void SetEmailRoute(TEmailRoute route);
    // True when this computer sends through the default mail client (never in terminal-server
    // mode).
    bool EmailMethodIsMAPI() const;
    TEmailBuilders& EmailBuilders() { return emailBuilders_; }
    // The report e-mail of the reports window and the e-mail button of the customers and
    // vendors windows (`to` already formatted), on this computer's route.
    void ComposeReportEmail(const QString& attachment);
    void ComposeEmailTo(const QString& to);
    // The custom type for the report of custom documents; -1 when
    // cancelled.
    int SelectCustomDocType();
    // The custom document types' own picker (records layer), set where the program is wired.
    std::function<int(QWidget* parent)> CustomDocTypeChooser;
    // The update check of the first showing; it decides itself whether to look.
    std::function<void()> StartupUpdateCheck;

    // --- commands -----------------------------------------------------------------------------
    // Every command by its component name (actDBNew, actCustomers...); nullptr for an unknown
    // name.
    QAction* Command(const QString& name) const;
    QToolButton* ToolButton(const QString& name) const;
    // A toolbar separator (sep1 to sep7).
    QAction* Separator(const QString& name) const;
    QWidget* pnlCommonTasks() const { return pnlCommonTasks_; }
    QLabel* lblCurDB() const { return lblCurDB_; }
    // Windows built elsewhere give a command its work; a command without one stays disabled
    // with the tooltip "Not available yet". The handler runs only once the command's permission
    // check has passed; the second form gets the level to show its window with.
    void SetCommandHandler(const QString& name, std::function<void()> handler);
    void SetCommandHandler(const QString& name, std::function<void(TDBPerm level)> handler);
    // The level a command's window is shown with; throws the command's refusal message when the
    // logged-in user may not run it. Commands that need no permission give Full.
    TDBPerm CommandPermission(const QString& name);
    // The user's level for a document type, from the document data module. Until it is set every
    // new-document command is refused.
    std::function<TDBPerm(int docTypeID)> DocTypePermission;
    // The terminal-server administrator's login, once a run. While no administrator is stored
    // the first use names one (the password is stored hashed), so the stored server
    // credentials are never open to any user of the computer. True when logged on.
    bool AskAdminLogin();
    // Wrong administrator logins of this run: after three, none is accepted until the program
    // starts again.
    int AdminLoginFailures = 0;
    // The login dialog of AskAdminLogin, with its caption and message; replaced by tests.
    std::function<std::optional<TLoginAnswer>(const QString& caption, const QString& message)>
        AdminLoginDialog;
    bool HasCommandHandler(const QString& name) const
    {
        const auto it = handlers_.find(name);
        return it != handlers_.end() && it->second;
    }
    // Runs a command as its menu item, button or task link does.
    void RunCommand(const QString& name) { runCommand(name); }

    // --- placement ----------------------------------------------------------------------------
    void RestorePlacement();
    void SavePlacement();
    // A stored frame brought onto the screens that exist: no larger than the screen that shows
    // most of it (or the first one), and moved so that it lies wholly on that screen.
    static QRect PlacementOnScreens(const QRect& stored, const QList<QRect>& screens);

    // The temporary folder of this running copy (other copies have their own), and the removal
    // of its files with the extensions Dat and tmp at shut-down.
    QString TempFolder() const;
    void DeleteTempFiles();

signals:
    // A database was opened, created or closed; the window state has been brought up to date.
    void databaseStateChanged(bool open);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose();
    void AppOnActivate();
    void CloseChildWindows();
    void OfferBackupOnClose(bool wasLocal);
    bool OpenConnection(const TDbase& connection);
    bool RunNewDatabaseWizard();

    void createActions();
    void createMenus();
    void createToolBar();
    void createTaskPanel(QWidget* parent);
    QAction* addCommand(const QString& name, const QString& caption, const QString& hint,
                        const QString& icon = {});
    QLabel* addTaskLink(QWidget* parent, const QString& name, const QString& caption,
                        const QString& command);
    void runCommand(const QString& name);
    // Runs a flow; its error is shown as a message and the window is left as it was.
    void guarded(const std::function<void()>& flow);
    void setVisible(const QStringList& names, bool visible);
    void writeStateFile() const;

    ui::Prompt& prompt_;
    TdmodClient* client_ = nullptr;
    TdModMain* main_ = nullptr;
    TdmodMain2* main2_ = nullptr;
    bool firstActivation_ = true;
    bool closing_ = false;

    std::map<QString, QAction*> actions_;
    std::map<QString, std::function<void(TDBPerm)>> handlers_;
    std::map<QString, QString> tips_; // each command's own tooltip
    std::map<QString, QToolButton*> toolButtons_;
    std::map<QString, QAction*> separators_;
    QToolBar* tbarMain_ = nullptr;
    QMenu* mnuDocuments_ = nullptr;
    QMenu* mnuReceipts_ = nullptr;
    QMenu* mnuGoTo_ = nullptr;
    QMenu* mnuInventory_ = nullptr;
    QMenu* mnuImportExport_ = nullptr;
    QMenu* mnuRepair_ = nullptr;
    QMenu* mnuBackupRestore_ = nullptr;
    QMenu* mnuLiveUpdate_ = nullptr;
    QMenu* mnuInventoryDrop_ = nullptr;
    QWidget* pnlCommonTasks_ = nullptr;
    std::vector<std::pair<QLabel*, QString>> taskLinks_;
    QLabel* lblCurDB_ = nullptr;
    QLabel* lblAddNewQT_ = nullptr;
    QLabel* lblAddNewINFromDoc_ = nullptr;
    QWidget* pnlProgressBar_ = nullptr;
    QLabel* lblProgress_ = nullptr;
    QProgressBar* ProgressBar_ = nullptr;
    QWidget* btnProgressCancel_ = nullptr;
    bool progressCancelled_ = false;
    TEmailRoute emailRoute_;
    TEmailBuilders emailBuilders_{emailRoute_};
    QLabel* statusPanel0_ = nullptr;
    QLabel* statusPanel1_ = nullptr;
    QLabel* statusPanel2_ = nullptr;
    std::unique_ptr<TfrmPleaseWait> pleaseWait_;
    std::unique_ptr<TRunTempFolder> runTemp_;
    int pleaseWaitDepth_ = 0;
};
