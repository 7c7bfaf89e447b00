// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The base of the record windows: one dataset behind a data source, a toolbar of record
// commands with navigation, Main and Notes pages, and a status bar with the record count, the
// user and the permission level. Descendants fill tshtMain and give the commands their work.
#pragma once

#include <QDialog>

#include "company/UDBUtilities.h"
#include "platform/ui/Action.h"
#include "platform/ui/DataSource.h"

class QGridLayout;
class QLabel;
class QStatusBar;
class QTabWidget;
class QToolBar;
class TdmodMain2;
namespace ui {
class BoundEdit;
class BoundMemo;
} // namespace ui

class TdgDBBase : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TdgDBBase)

public:
    explicit TdgDBBase(TdmodMain2& data, QWidget* parent = nullptr);
    ~TdgDBBase() override;

    // Level 0 refuses with "You do not have permissions to access this data" without showing.
    int ShowWithPermission(TDBPerm level);
    void ShowModelessWithPermission(TDBPerm level);
    TDBPerm Permissions = dpmNoAccess;

    virtual void ShowRecordCount();
    void UpdateNavigation();
    void ApplyPermissions();
    QString StatusPanel(int index) const;

    // Handlers: a descendant re-declares one and calls the base's first.
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormClose();
    virtual void aAddExecute();
    virtual void aEditExecute() {}
    virtual void aDeleteExecute();
    virtual void aRefreshExecute() {}
    virtual void aSaveExecute() {}
    virtual void aCancelExecute() {}
    virtual void aFirstExecute();
    virtual void aPriorExecute();
    virtual void aNextExecute();
    virtual void aLastExecute();
    virtual void aCloseExecute();
    virtual void dsrcFormStateChange();

    ui::DataSource* dsrcForm = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QWidget* pnlFind = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tshtMain = nullptr;
    QWidget* tshtNotes = nullptr;
    // The Notes page: the record's remarks and who created and last changed it, and when.
    ui::BoundMemo* dbmRemarks = nullptr;
    ui::BoundEdit* dbeCreatedBy = nullptr;
    ui::BoundEdit* dbeCreated = nullptr;
    ui::BoundEdit* dbeLastEditedBy = nullptr;
    ui::BoundEdit* dbeLastEdited = nullptr;
    QStatusBar* Statusbar = nullptr;
    ui::Action* aAdd = nullptr;
    ui::Action* aEdit = nullptr;
    ui::Action* aDelete = nullptr;
    ui::Action* aRefresh = nullptr;
    ui::Action* aFirst = nullptr;
    ui::Action* aPrior = nullptr;
    ui::Action* aNext = nullptr;
    ui::Action* aLast = nullptr;
    ui::Action* aSave = nullptr;
    ui::Action* aCancel = nullptr;
    ui::Action* aClose = nullptr;

    // Runs a command; its error is shown and the window stays as it was.
    void runCommand(const std::function<void()>& command);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // True while the window is being closed (its close event runs).
    bool closing() const { return closing_; }
    db::Dataset* dataset() const { return dsrcForm->dataset(); }
    // Drops the edit of the current row and the changes held in the cache; Save and Cancel
    // are disabled. A descendant with datasets of its own extends it.
    virtual void discardPendingChanges();
    // Save and Cancel are enabled while the dataset holds changes not yet stored.
    void showPendingChanges();
    void setStatusPanel(int index, const QString& text);
    // The level the window works with: a dataset whose edits cannot be saved is read only.
    TDBPerm effectivePermissions() const;

    TdmodMain2& data_;

private:
    void ensureCreated();
    void buildNotesPage();
    void showNotesOfTheDataset();
    QGridLayout* notesLayout_ = nullptr;
    QLabel* notesLabels_[3] = {nullptr, nullptr, nullptr};
    bool created_ = false;
    bool showing_ = false;
    bool closing_ = false;
    QLabel* panels_[3] = {nullptr, nullptr, nullptr};
};
