// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// "Customer Statements": the company's statement messages by folder, period and name, with the
// commands that add, preview and send them.
#pragma once

#include <functional>
#include <memory>

#include <QDialog>

#include "company/UDBUtilities.h"

class TdModMain;
class TdmodMain2;
class TdmodClient;
class TStatementSender;
namespace ui {
class DataGrid;
class DataSource;
class Prompt;
} // namespace ui
namespace Ui {
class TdgMailMessages;
}

class TdgMailMessages : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TdgMailMessages)

public:
    TdgMailMessages(TdModMain& main, TdmodMain2& data, TdmodClient& client, TDBPerm level,
                    QWidget* parent = nullptr);
    ~TdgMailMessages() override;

    // Filled by the opener: the statements wizard (true when it made messages), the message
    // editor on the current row (`preview` shows the filled cover read-only), the statement
    // PDF of a message and its preview.
    std::function<bool()> AddStatements;
    std::function<void(bool preview)> EditMessage;
    std::function<void(const QString& messageID, const QString& path)> WriteStatementPdf;
    std::function<void(const QString& messageID)> PreviewStatement;

    enum Folder { All = -1, Drafts = 0, Outbox = 5, SentBox = 10, FailedBox = 20 };
    void SetFolder(Folder folder);
    void Search();
    void aSendExecute();
    void aSendAllExecute();
    void aDeleteSelectedExecute();
    void aDeleteAllExecute();
    void aPreviewCoverExecute();
    void UpdateOutputActions();
    void SetBusy(bool on);
    bool Busy() const;
    QStringList LogLines() const;

    Ui::TdgMailMessages& form() const { return *ui_; }
    ui::DataGrid* grid() const { return grid_; }
    TStatementSender& sender() const { return *sender_; }

private:
    void periodChanged();
    void fillServers();
    // The chosen server checked (each failure shown and the servers window opened); its ID,
    // or empty when the operation is to end.
    QString CheckMailServer();
    void AddLogLine(const QString& line, bool timed);
    QString currentID() const;
    void showCount();

    TdModMain& main_;
    TdmodMain2& data_;
    TdmodClient& client_;
    ui::Prompt& prompt_;
    TDBPerm level_;
    std::unique_ptr<Ui::TdgMailMessages> ui_;
    ui::DataSource* dsrc_ = nullptr;
    ui::DataGrid* grid_ = nullptr;
    TStatementSender* sender_ = nullptr;
    Folder folder_ = Outbox;
    bool sendingOne_ = false;
};
