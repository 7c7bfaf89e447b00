// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The inventory window: the items beside the pages Main, Details, Notes and Item History, a
// find bar by product ID, catalogue or vendor number or description and sub group. It also
// serves the document window as the picker of items for its lines.
#pragma once

#include <functional>
#include <memory>

#include "company/UdgDBFormListBase.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class TdmodRecords;
namespace Ui {
class TdgInventoryList;
}
namespace ui {
class LookupComboBox;
}
namespace db {
class MemoryTable;
class Query;
} // namespace db

enum class TInventoryMode { Normal, History, Picker };

class TdgInventoryList : public TdgDBFormListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgInventoryList)

public:
    TdgInventoryList(TdmodRecords& records, TInventoryMode mode, QWidget* parent = nullptr);
    ~TdgInventoryList() override;

    // The window modally (normal or history mode) at the level; 0 refuses.
    static int Execute(TdmodRecords& records, TDBPerm level, TInventoryMode mode);
    // The picker of the document window: owned by it, at its top and 300 pixels right of its
    // left edge, on the item of the current line when it has one, without blocking it. Freed
    // when it closes, or with the document window.
    static TdgInventoryList* ShowPicker(TdmodRecords& records, QWidget* documentWindow,
                                        TDBPerm level, const QString& currentItemID = {});

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void aAddExecute() override;
    void aDeleteExecute() override;
    void aRefreshExecute() override;
    void aFindExecute() override;
    void aShowAllExecute() override;
    void grdListRowChanged() override;

    TInventoryMode Mode() const { return mode_; }
    // Picker mode: the current item becomes a new line of the open document.
    void AddItemToDocument();
    // The item history of the current item for the recipient choice.
    void ViewHistory();

    // The sub groups and units windows, run by the "..." buttons beside their look-ups; by
    // default the program's own windows at this window's level.
    std::function<void()> GoToInvtGrp;
    std::function<void()> GoToUnitMeasure;

    QComboBox* cbxSubGroup = nullptr;
    QWidget* tshtDetails = nullptr;
    QWidget* tshtHistory = nullptr;
    ui::RecordView* rvpDetails = nullptr;
    QLabel* lblHistoryItem = nullptr;
    QRadioButton* rbtnAnyRecipient = nullptr;
    QRadioButton* rbtnCustomer = nullptr;
    QRadioButton* rbtnVendor = nullptr;
    ui::LookupComboBox* lkupHistoryRecipient = nullptr;
    QPushButton* btnViewHistory = nullptr;
    QLabel* lblHistoryCount = nullptr;
    ui::DataGrid* grdHistory = nullptr;
    ui::DataSource* dsrcHistory = nullptr;

    // The find bar's sub group: empty for "***All***".
    QString SelectedSubGroup() const;
    void ReloadSubGroups();

private:
    void setupPages();
    void setupDetailsPage();
    void setupHistoryPage();
    void attachButtons();
    void applyTaxType();
    void detailsPageShown();
    void historyRecipientKindChanged();
    void showHistoryItem();
    void subGroupChosen();
    void savePending();

    std::unique_ptr<Ui::TdgInventoryList> ui_;
    TdmodRecords& records_;
    TInventoryMode mode_;
    ui::DataSource* dsrcHistoryCriteria_ = nullptr;
    db::MemoryTable* historyCriteria_ = nullptr;
    db::Query* historyRecipients_ = nullptr;
    bool loadingSubGroups_ = false;
};
