// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The base of the list windows: a read-only grid of a dataset with a find bar and record
// commands; a double click edits (or views) the record.
#pragma once

#include <QDialog>

#include "company/UDBUtilities.h"
#include "platform/ui/Action.h"
#include "platform/ui/DataSource.h"

// Declares the shared base of the list windows, in which the command handlers are virtual and
// mostly empty, so that a derived window overrides just the ones it supports.
class QComboBox;
class QLabel;
class QStatusBar;
class QToolBar;
class QToolButton;
class TdmodMain2;
namespace ui {
class DataGrid;
}

class TdgDBListBase : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TdgDBListBase)

public:
    explicit TdgDBListBase(TdmodMain2& data, QWidget* parent = nullptr);
    ~TdgDBListBase() override;

    int ShowListWithPermission(TDBPerm level);
    // Set by ShowListWithPermission before the window shows; ApplyPermissions and the base Add and
    // Delete handlers read it.
    TDBPerm Permissions = dpmNoAccess;
    void ShowRecordCount();
    void UpdateNavigation();
    void ApplyPermissions();
    QString StatusPanel(int index) const;

    virtual void FormShow();
    // An override calls this first to have the level checked, since hiding the button does not
    // stop a direct call.
    virtual void aAddExecute() { RequirePermission(Permissions, dpmAdd); }
    virtual void aEditExecute() {}
    // Asks for dpmChange, a check separate from the visibility rule in ApplyPermissions.
    virtual void aDeleteExecute() { RequirePermission(Permissions, dpmChange); }
    virtual void aFindExecute() {}
    virtual void aCancelExecute() {}
    virtual void aRefreshExecute() {}
    virtual void aSaveExecute() {}
    virtual void aFirstExecute();
    virtual void aPriorExecute();
    virtual void aNextExecute();
    virtual void aLastExecute();
    virtual void aCloseExecute();
    virtual void grdListingDblClick();
    virtual void dsrcListStateChange();

    ui::DataSource* dsrcList = nullptr;
    QWidget* pnlFindBar = nullptr;
    QComboBox* cbxFind = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* btnReceiptsPayments = nullptr;
    ui::DataGrid* grdListing = nullptr;
    QStatusBar* Statusbar = nullptr;
    ui::Action *aAdd = nullptr, *aEdit = nullptr, *aDelete = nullptr, *aRefresh = nullptr;
    ui::Action *aFirst = nullptr, *aPrior = nullptr, *aNext = nullptr, *aLast = nullptr;
    ui::Action *aSave = nullptr, *aCancel = nullptr, *aClose = nullptr, *aFind = nullptr;

    // Runs a command; its error is shown and the window stays as it was.
    void runCommand(const std::function<void()>& command);

protected:
    void showEvent(QShowEvent* event) override;
    // Null until a derived window attaches a dataset to dsrcList.
    db::Dataset* dataset() const { return dsrcList->dataset(); }
    void updateSaveCancel();

    // A reference, so the data module must outlive the window.
    TdmodMain2& data_;

private:
    // True from the first show event on.
    bool showing_ = false;
    // Record count, logged-on user and permission level, in that order.
    QLabel* panels_[3] = {nullptr, nullptr, nullptr};
};
