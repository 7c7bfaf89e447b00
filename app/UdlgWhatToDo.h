// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The welcome dialog of a first start without any stored connection.
#pragma once

#include <functional>
#include <memory>

#include <QDialog>

namespace Ui {
class TdlgWhatToDo;
}

class TdlgWhatToDo : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(TdlgWhatToDo)

public:
    explicit TdlgWhatToDo(QWidget* parent = nullptr);
    ~TdlgWhatToDo() override;

    // The main window's New command, and the add-connection wizard followed by its Open command.
    std::function<void()> NewDatabase;
    std::function<void()> ConnectToExisting;

    void BitBtn2Click();
    void BitBtn4Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TdlgWhatToDo> ui_;
};
