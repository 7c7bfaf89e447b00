// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The body tools of the document window: the tool bar over the lines (rows, line clipboard,
// another document's lines, the discount row, the description memo, the inventory picker, CSV
// export and import), bar-code entry, the automatic serial numbers, the attention text and
// ship-to address dialogs, and the saved window size and lines layout.
#pragma once

#include <functional>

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
class TdgDocument;
class TdgInventoryList;
class TdmodDocData;
class TdModMain;
class TdmodRecords;
class TDocOperations;
namespace ui {
class Action;
}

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
    TDocumentTools(TdgDocument& window, TdmodDocData& docs);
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

    TdgDocument& w_;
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
