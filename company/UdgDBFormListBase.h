// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// A record window with a grid of the records beside a record panel, a find bar, and saving
// through the central data module (cached updates on a server connection).
#pragma once

#include "company/UdgDBBase.h"

class QComboBox;
class QLineEdit;
class QSplitter;
class QToolButton;
namespace ui {
class DataGrid;
class RecordView;
} // namespace ui

class TdgDBFormListBase : public TdgDBBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgDBFormListBase)

public:
    explicit TdgDBFormListBase(TdmodMain2& data, QWidget* parent = nullptr);
    ~TdgDBFormListBase() override;

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void aAddExecute() override;
    void aCancelExecute() override;
    void aSaveExecute() override;
    void aRefreshExecute() override;
    virtual void aFindExecute();
    virtual void aShowAllExecute();
    virtual void grdListRowChanged();
    virtual void dsrcFormUpdateData();

    ui::DataGrid* grdList = nullptr;
    QSplitter* splitter = nullptr;
    ui::RecordView* rvpMain = nullptr;
    QComboBox* cbxFind = nullptr;
    QLineEdit* edtFind = nullptr;
    ui::Action* aFind = nullptr;
    ui::Action* aShowAll = nullptr;

private:
    // Saves pending changes; a lost server connection keeps them for another try.
    void save(bool restartCaching);
};
