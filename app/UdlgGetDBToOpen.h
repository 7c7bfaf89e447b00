// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Select A  Database To Open": the stored local and remote connections of this computer, and
// the commands that add, edit and delete local ones.
#pragma once

#include <functional>
#include <memory>

#include "company/UTypes.h"
#include "company/UdlgBase.h"

class TdmodClient;
namespace db {
class Dataset;
}
namespace settings {
class RegistrySettings;
}
namespace ui {
class Prompt;
}
namespace Ui {
class TdlgGetDBToOpen;
}

// The connection record of the current row of Connections (local) or RemoteDatabases (remote);
// a remote one carries its stored login and session settings.
TDbase LocalConnectionOfRow(const db::Dataset& connections);
TDbase RemoteConnectionOfRow(const db::Dataset& remoteDatabases, const TdmodClient& client);

class TdlgGetDBToOpen : public TdlgBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgGetDBToOpen)

public:
    static constexpr int LocalPage = 0;
    static constexpr int RemotePage = 1;

    TdlgGetDBToOpen(TdmodClient& client, settings::RegistrySettings& registry, ui::Prompt& prompt,
                    bool terminalServerMode, QWidget* parent = nullptr);
    ~TdlgGetDBToOpen() override;

    // The add-connection wizard for the row that "&Add" has just inserted; true when stored.
    std::function<bool()> AddConnection;
    // The remote connections editor; without it "Add/ Edit" is hidden.
    std::function<void()> EditRemoteConnections;

    void FormShow();
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnOKClick() override;
    void btnCancelClick() override;

    int ActivePage() const;
    void SetActivePage(int page);
    // Rows of the two lists, in the tables' order; the current row follows the selection.
    int LocalCount() const;
    int RemoteCount() const;
    void SelectLocal(int row);
    void SelectRemote(int row);
    // The connection that OK chose.
    TDbase ChosenConnection() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillLists();
    void updateButtons();
    void selectionToRow();

    TdmodClient& client_;
    settings::RegistrySettings& registry_;
    ui::Prompt& prompt_;
    const bool terminalServerMode_;
    std::unique_ptr<Ui::TdlgGetDBToOpen> ui_;
    TDbase chosen_;
    bool shown_ = false;
};

// Runs the picker; on OK the chosen connection is written into `connection`. The remembered
// user is the caller's to clear on Cancel.
bool ChooseConnection(TDbase& connection, TdlgGetDBToOpen& picker);
