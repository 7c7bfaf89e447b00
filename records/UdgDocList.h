// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The document list: documents of one type found by period, recipient, status, balance, text
// and delivery folder, opened, added, deleted, output one by one or printed as one batch, and
// their receipts or payments.
#pragma once

#include <functional>
#include <memory>

#include "company/UdgDBListBase.h"
#include "records/UDocSearch.h"
#include "records/UDocument.h"

class QProgressBar;
class QButtonGroup;
class TdgDocument;
class TdmodDocData;
class TdmodDocuments;
class TDocOperations;
namespace settings {
class RegistrySettings;
}
namespace Ui {
class TdgDocumentList;
}

// The find bar over the list query: the type choice with its permission level and column
// rules, the period, recipient, status, balance, text and folder criteria, Search and Show All.
class TdgDocListBase : public TdgDBListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgDocListBase)

public:
    // Without `registry` the period and the find bar start as for a new user and are not kept.
    TdgDocListBase(TdmodDocData& docs, settings::RegistrySettings* registry,
                   QWidget* parent = nullptr);
    ~TdgDocListBase() override;

    // The folder buttons in their order, and the delivery status each keeps (-1: all).
    static constexpr int kFolderStatus[] = {-1, 0, 5, 10, 20, 30};
    // The type chosen when the list opens.
    int InitialDocType = doctype::Invoice;

    void FormShow() override;
    void aFindExecute() override;
    void btnShowAllClick();
    void btnMoreOptionsClick();
    void SetDocType(int docTypeID);
    int DocTypeID() const;
    QString DocTypeName() const;
    bool VendorType() const;
    void SetPeriod(int period);
    void SetRecipient(const QString& recipientID); // empty: unticked
    void SetFolder(int folder);                    // index into kFolderStatus
    bool SearchBarExpanded() const;
    bool SearchEnabled() const { return aFind->isEnabled(); }
    bool HasRows() const;
    // The criteria that the find bar shows now.
    TDocSearch Criteria() const;

    TDocSearchQuery qDocList;
    std::unique_ptr<Ui::TdgDocumentList> ui;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Run after every search, refresh, type change and return from a document.
    virtual void ListChanged() {}
    void criteriaChanged();
    void refreshCommands();
    void applyColumnRules();
    void closeList();
    void runSearch(const TDocSearch& search);

    TdmodDocData& docs_;
    settings::RegistrySettings* registry_;
    QButtonGroup* folders_ = nullptr;
    bool searchPending_ = true;
};

class TdgDocumentList : public TdgDocListBase {
    Q_OBJECT
    Q_DISABLE_COPY(TdgDocumentList)

public:
    // `output` prints, previews and e-mails; without it the output bar stays disabled.
    TdgDocumentList(TdmodDocData& docs, TDocOperations& operations, TdmodDocuments* output,
                    settings::RegistrySettings* registry, QWidget* parent = nullptr);
    ~TdgDocumentList() override;

    // The main window's "Find/ Edit Documents": the list of a type, shown modally with the
    // level of that type, freed when it closes.
    static void Execute(TdmodDocData& docs, TDocOperations& operations, TdmodDocuments* output,
                        settings::RegistrySettings* registry, TDBPerm level, int docTypeID = 1,
                        QWidget* parent = nullptr);

    void FormShow() override;
    void aAddExecute() override;
    void aAddFromExecute();
    void aEditExecute() override;
    void aDeleteExecute() override;
    void aRefreshExecute() override;
    void aReceiptsExecute();
    void btnPreviewClick();
    void btnPrintClick();
    void btnEmailClick();
    void btnPrintAllClick();
    void btnOptionsLayoutsClick();
    // The list's current row as the current document of the central data module.
    void CurrentRowAsCurrentDocument();
    QString LayoutID() const;

    ui::Action* aAddFrom = nullptr;
    ui::Action* aReceipts = nullptr;
    QProgressBar* ProgressBar = nullptr;

    // --- what callers and tests may replace -----------------------------------------------
    // Readies a document window that the list opens: its output through the list's module by
    // default; the main window adds its layouts, tools and record modules.
    std::function<void(TdgDocument& window)> PrepareDocumentWindow;
    // Shows the document window, modally by default.
    std::function<void(TdgDocument& window, TDBPerm level, bool isNew)> RunDocumentWindow;
    // The picker of the source document; SelectSourceDocument by default.
    std::function<int(int presetType, const QString& caption, TDocument& source)>
        PickSourceDocument;
    // The receipts or payments window of a document; true when it saved.
    std::function<bool(const QString& docID, const QString& recipientName, bool vendor)>
        ShowReceipts;
    // The main window's layouts command; "Options && Layouts" stays hidden without it.
    std::function<void(int docTypeID)> ManageLayouts;

protected:
    void ListChanged() override;

private:
    void prepareOutputBar();
    void updateReceiptsAction();
    void updateAddCaptions();
    void showNewDocument();
    void afterDocumentWindow();
    void mirrorCurrentRow();
    void output(const std::function<void(const QString& layoutID)>& action, bool refreshAfter);
    void setCurrentDocument(const db::Dataset& row);

    TDocOperations& operations_;
    TdmodDocuments* output_;
    QAction* aAddNew_ = nullptr;
};

// Previews, prints and e-mails of a document window through the output module (none without
// it; no e-mail while the module has no e-mail builder).
void WireDocumentOutput(TdgDocument& window, TdmodDocuments* output);
