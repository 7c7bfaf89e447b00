// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The body tools of the document window: the tool bar over the lines (rows, line clipboard,
// another document's lines, the discount row, the description memo, the inventory picker, CSV
// export and import), bar-code entry, the automatic serial numbers, the attention text and
// ship-to address dialogs, and the saved window size and lines layout.
#pragma once

#include <functional>
#include <optional>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include "records/UDocument.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class QWidget;
class TdgDBBase;
class TdgInventoryList;
class TdmodDocData;
class TdModMain;
class TdmodRecords;
class TDocOperations;
namespace ui {
class Action;
class BoundEdit;
class DataGrid;
} // namespace ui

// The windows that the "..." buttons and the other header commands open. SetRecordModules fills
// every routine left unset with the program's own window; a button whose routine is unset, or
// whose window the user may not open, stays disabled.
struct TDocumentCommands {
    // The customers (vendors) window with the recipient preselected; gives the recipient that
    // is current when it closes.
    std::function<QString(bool vendors, const QString& recipientID)> EditRecipients;
    // The customers window in address-insert mode for the customer's ship-to address (the
    // document tools give it).
    std::function<void(const QString& customerID)> InsertShipToAddress;
    std::function<void()> EditSalesPersons;
    std::function<void()> EditJobs;
    std::function<void(int docTypeID)> EditComments;
    std::function<void()> EditUnits;
    std::function<void()> EditAccounts;
    // The attention text dialog: the new text of the company's "AttnTo" setting, or nothing.
    std::function<std::optional<QString>(const QString& current)> CustomizeAttnTo;
    // The receipts (payments) of the saved document; true when anything was saved.
    std::function<bool(const QString& docID, const QString& recipientName, bool vendor)> AmountPaid;
    // The inventory picker beside the window, on the item given (may be empty).
    std::function<void(const QString& currentItemID)> ShowInventory;
    // The layouts window of the main window.
    std::function<void()> OptionsLayouts;
};

// The document window as its tools see it: the window, the controls of the lines that the tools
// extend, the header commands that they provide and the window's routines that they call.
class TDocumentToolsHost {
public:
    virtual ~TDocumentToolsHost() = default;

    virtual TdgDBBase& ToolsWindow() = 0;
    // The save action of the toolbar; false when nothing was saved (the error was shown).
    virtual bool SaveAction() = 0;
    virtual void WarnNoRecipientTax() = 0;
    // Gives the Description column the free width of the lines grid.
    virtual void FitDescription() = 0;

    TDocumentCommands Commands;
    ui::BoundEdit* dbeAttnTo = nullptr;
    QToolButton* btnShipTo = nullptr;
    ui::DataGrid* grdLines = nullptr;
    // The row above the grid, for the body tools.
    QWidget* pnlBodyTools = nullptr;
    QCheckBox* chkAutoSerialNo = nullptr;
    // No saved grid layout was applied: the Description column takes the free width.
    bool FitDescriptionColumn = true;

protected:
    TDocumentToolsHost() = default;
    TDocumentToolsHost(const TDocumentToolsHost&) = default;
    TDocumentToolsHost& operator=(const TDocumentToolsHost&) = default;
};

// When the inventory picker of a document window closes, the window is active again with the
// keyboard in its lines grid, on the line last added.
void ReturnToLinesWhenClosed(QWidget* picker, QWidget& window, ui::DataGrid* lines);

// What the tools need besides the window; a command whose part is missing stays disabled.
struct TDocToolServices {
    TdModMain* Main = nullptr;            // the user's settings and folders
    TDocOperations* Operations = nullptr; // line clipboard, copying lines, item look-up
    TdmodRecords* Records = nullptr;      // the inventory picker and the customers window
    // The document picker: preset type, caption, the chosen document; 1 for OK.
    std::function<int(int docTypeID, const QString& caption, TDocument& chosen)>
        SelectSourceDocument;
    // The window that adds lines read from a CSV file, shown modally over the document.
    std::function<void(QWidget* documentWindow)> ImportLinesFromCSV;
    // The file to export to, from a save dialog preset with the name; empty for Cancel.
    std::function<QString(QWidget* parent, const QString& suggestedName)> AskSaveFileName;
};

class TDocumentTools : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(TDocumentTools)

public:
    TDocumentTools(TDocumentToolsHost& window, TdmodDocData& docs);
    ~TDocumentTools() override;

    TDocToolServices Services;

    // Called by the window: at the end of its show, at the start of its close, after the line
    // columns were set from the column switches, and after the edit rights were applied.
    void WindowShown();
    void WindowClosing();
    void LineColumnsApplied();
    void EditRightsApplied(bool readOnly);

    // --- commands -----------------------------------------------------------------------------
    void AddScannedItem();
    void AppendRow();
    void InsertRow();
    void DeleteRow();
    void DeleteAllRows();
    void CutRow();
    void CopyRow();
    void PasteRow();
    void ImportBody();
    void InsertTotalDiscount();
    void EditLineDescription();
    void ShowInventory();
    void ExportToCSV();
    void ImportFromCSV();
    void CustomizeAttentionText();
    void InsertShippingAddress();

    // The folder of the grid layout file: the app-data folder and the connection's name.
    QString GridSettingsFolder() const;
    QString GridSettingsFile() const;
    QString BarcodePrefix() const;
    TdgInventoryList* Picker() const;

    QToolBar* tbarBody = nullptr;
    ui::Action* aAppendRow = nullptr;
    ui::Action* aInsertRow = nullptr;
    ui::Action* aInventory = nullptr;
    ui::Action* aDeleteRow = nullptr;
    ui::Action* aDeleteAll = nullptr;
    ui::Action* aCutRow = nullptr;
    ui::Action* aCopyRow = nullptr;
    ui::Action* aPasteRow = nullptr;
    ui::Action* aImportBody = nullptr;
    ui::Action* aDiscount = nullptr;
    ui::Action* aEditDescription = nullptr;
    ui::Action* aExport = nullptr;
    ui::Action* aImport = nullptr;
    QLabel* lblBarcode = nullptr;
    QLineEdit* edtBarcode = nullptr;
    QPushButton* btnAddItem = nullptr;
    QToolButton* btnAttnTo = nullptr;
    QCheckBox* chkSaveFormSize = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void buildBarcodeEntry();
    void attachHeaderButtons();
    void updateCommands();
    void updateBarcodeLabel();
    void applySavedFormSize();
    void restoreGridLayout();
    void run(const std::function<void()>& command);
    bool linesUsable() const;

    TDocumentToolsHost& w_;
    TdgDBBase& window_; // the same window, as a dialog
    TdmodDocData& docs_;
    QPointer<TdgInventoryList> picker_;
    bool readOnly_ = true;
    bool layoutPersistent_ = false;
    bool keyPreview_ = false;
    bool restoringLayout_ = false;
    // The layout as the user left it before the columns were set again (Add, layouts).
    QHash<QString, QString> liveLayout_;
    bool hasLiveLayout_ = false;
};
