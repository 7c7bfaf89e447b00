// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// What the layouts windows have alike: the layout choice and second Preview of the bottom bar,
// the logo buttons, the e-mail text page (HTML or plain text by the e-mail route, fields put at
// the cursor, the HTML editor), the stored layouts' details, the filter that keeps the layouts
// list to one type while the window is open, and the posting, saving and cancelling of the rows
// the window edits.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>

#include "records/ULayoutCommands.h"

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QWidget;
class TdmodDocData;
class TdmodMain2;
namespace db {
class Dataset;
class Query;
class Session;
} // namespace db
namespace ui {
class BoundEdit;
class BoundImage;
class BoundMemo;
class DataSource;
} // namespace ui

// What the dialog may change of one document type, read when it opens, so that Cancel can put
// every row back as it was: also what was stored meanwhile, by a save from the designer, an
// import, or the edits posted before a preview.
class TDocLayoutSnapshot {
public:
    TDocLayoutSnapshot(db::Session& session, int docTypeID);

    // Puts the rows back, in one transaction. The type's counter goes back only while it still
    // holds `storedSerialNo`, the number that the dialog stored: a number that another user
    // has drawn since stays drawn.
    void Restore(db::Session& session, const std::optional<int>& storedSerialNo) const;
    // Keeps the rows of another table that a window edits with these (all its columns); with
    // `addAndDelete` rows added meanwhile go and rows deleted come back.
    void Keep(db::Session& session, const QString& table, const QString& scope,
              const QVariantList& scopeParams, const QStringList& keys, bool addAndDelete);

private:
    struct Rows {
        QString table;
        QString scope; // the WHERE clause of the rows kept, with `scopeParams`
        QVariantList scopeParams;
        QStringList keys;
        QStringList columns;                     // the columns put back
        bool addAndDelete = false;               // rows added meanwhile go, rows deleted come back
        std::vector<std::vector<QVariant>> rows; // keys, then columns
    };
    void read(db::Session& s, Rows r);
    void restore(db::Session& s, const Rows& r) const;

    int docTypeID_;
    std::optional<int> serialNo_; // nothing when the type had no counter row
    std::vector<Rows> tables_;
};

// A plain editor of an HTML text, for the layouts windows until the e-mail windows offer
// theirs; the edited document, nothing on Cancel.
std::optional<QString> EditHtmlInPlace(QWidget* parent, const QString& caption,
                                       const QString& html);

// Refreshes what is open of `datasets` after their rows were put back.
void RefreshOpen(const std::vector<db::Dataset*>& datasets);

class TLayoutDialogParts {
public:
    // The controls both windows' forms have under the same names.
    struct Widgets {
        QPushButton* btnPreview;
        QPushButton* btnDesign;
        QPushButton* btnImport;
        QPushButton* btnSaveToFile;
        QPushButton* btnAddNew;
        QPushButton* btnRestoreDefault;
        QPushButton* btnDelete;
        QPushButton* btnLoadLogo;
        QPushButton* btnClearLogo;
        QPushButton* btnCopyLogo;
        QPushButton* btnPasteLogo;
        QPushButton* btnFormatLinks;
        QPushButton* btnInsertFieldHtml;
        QPushButton* btnInsertFieldPlain;
        QLabel* lblCreatedByValue;
        QLabel* lblLastEditedByValue;
        ui::BoundEdit* dbeBizName;
        ui::BoundMemo* dbmLetterhead;
        ui::BoundImage* dbiLogo;
        QTabWidget* pcEmail;
        QWidget* tshtHtml;
        QWidget* tshtPlain;
        QTextEdit* edtHtml;
        ui::BoundMemo* dbmPlain;
    };
    template <class Form> static Widgets WidgetsOf(Form& f)
    {
        return {f.btnPreview,
                f.btnDesign,
                f.btnImport,
                f.btnSaveToFile,
                f.btnAddNew,
                f.btnRestoreDefault,
                f.btnDelete,
                f.btnLoadLogo,
                f.btnClearLogo,
                f.btnCopyLogo,
                f.btnPasteLogo,
                f.btnFormatLinks,
                f.btnInsertFieldHtml,
                f.btnInsertFieldPlain,
                f.lblCreatedByValue,
                f.lblLastEditedByValue,
                f.dbeBizName,
                f.dbmLetterhead,
                f.dbiLogo,
                f.pcEmail,
                f.tshtHtml,
                f.tshtPlain,
                f.edtHtml,
                f.dbmPlain};
    }

    // `dialog` is the window; its controls live as long as it does.
    TLayoutDialogParts(TdmodDocData& docs, TLayoutCommands& layouts, QWidget* dialog,
                       const Widgets& widgets);
    ~TLayoutDialogParts();
    TLayoutDialogParts(const TLayoutDialogParts&) = delete;
    TLayoutDialogParts& operator=(const TLayoutDialogParts&) = delete;

    // Runs a command of the window; what goes wrong is told in an error message.
    void Run(const std::function<void()>& command) const;

    // A data source of the window on `dataset`, connected to the program's.
    ui::DataSource* NewSource(db::Dataset& dataset) const;
    template <class Control>
    static void Bind(Control* control, ui::DataSource* source, const char* field)
    {
        control->setDataSource(source);
        control->setDataField(QLatin1String(field));
    }

    // The layout choice and the second Preview at the start of the bottom bar `pnlBase`.
    std::pair<QComboBox*, QPushButton*> AddLayoutBar(QWidget* pnlBase) const;
    // The menu of fields of both "Insert Field" buttons: captions and their placeholders, each
    // put in by `insert`.
    QMenu* AddInsertFieldMenu(const std::vector<std::pair<QString, QString>>& fields,
                              const std::function<void(const QString&)>& insert) const;
    // The icons of the shared buttons.
    void SetIcons() const;

    // --- letterhead and logo: the company row of `company` -------------------------------------
    // The name, letterhead and logo controls bound to the company row.
    void BindCompany(ui::DataSource* company) const;
    // Clear, Copy and Paste; with `clearCuts` Clear puts the picture on the clipboard first.
    void ConnectLogoButtons(ui::DataSource* company, bool clearCuts);
    // "Load": a picture file, refused above the logo's size limit or when it is no picture.
    void LoadLogo(ui::DataSource* company) const;

    // --- e-mail text ------------------------------------------------------------------------
    // The row and HTML column of the e-mail text; the plain text editor is bound to that row.
    // The HTML editor stores what is typed in it from here on.
    void SetEmailText(ui::DataSource* source, const QString& htmlField);
    // Shows only the plain text page when e-mail goes through the default mail client, else
    // only the HTML page.
    void ShowEmailRoute(bool mapi) const;
    void ShowEmailHtml();
    // Puts a placeholder at the cursor of the e-mail text on the page shown.
    void InsertField(const QString& placeholder) const;
    // The HTML text in the HTML editor; nothing changes when it is cancelled.
    void FormatLinks(
        const QString& caption,
        const std::function<std::optional<QString>(const QString&, const QString&)>& editHtml);

    // --- stored layouts ---------------------------------------------------------------------
    // The layouts list and details follow the rows of `templates`: names typed in the grid,
    // layouts added or deleted; once `shown`, any change of their state counts as a change of
    // the layouts.
    void ConnectTemplates(ui::DataSource* templates, const std::function<bool()>& shown,
                          const std::function<void()>& listLayouts,
                          const std::function<void()>& showLayoutInfo) const;
    // Who made and last edited the current layout; its buttons are enabled while there is one.
    void ShowLayoutInfo(const db::Query& templates) const;
    // The current layout's name, "" without one.
    static QString SelectedLayoutName(const db::Query& templates);
    // Keeps qDocTemplates to the layouts of `mainID` until RestoreTemplateFilter.
    void FilterTemplates(int mainID);
    // Puts back the filter that the list had before; once, and only after FilterTemplates.
    void RestoreTemplateFilter();

    // --- the rows edited --------------------------------------------------------------------
    // Posts what the controls of `sources` still hold, then the open datasets in edit.
    static void PostEdits(const std::vector<ui::DataSource*>& sources,
                          const std::vector<db::Dataset*>& datasets,
                          const db::Dataset* flushed = nullptr);
    // Saves the open datasets that hold cached updates.
    static void SaveCached(TdmodMain2& main2, const std::vector<db::Dataset*>& datasets);
    // Drops the edits and cached updates of the open datasets.
    static void CancelEdits(const std::vector<db::Dataset*>& datasets);

    // --- closing ----------------------------------------------------------------------------
    // What Cancel puts back of the layouts of `docTypeID`, read now.
    TDocLayoutSnapshot& TakeSnapshot(int docTypeID);
    // Cancel: drops the edits of `edited`, puts back the rows of the snapshot (the counter only
    // while it holds `storedSerialNo`), refreshes `refreshed`, runs `after` and closes. Once
    // closed, only closes.
    void Cancel(const std::vector<db::Dataset*>& edited, const std::vector<db::Dataset*>& refreshed,
                const std::optional<int>& storedSerialNo, const std::function<void()>& after);
    // Puts back the layouts list filter and ends the window.
    void Close(bool accepted);

private:
    void storeEmailHtml();

    TdmodDocData& docs_;
    TLayoutCommands& layouts_;
    QWidget* dialog_;
    Widgets w_;
    ui::DataSource* emailSource_ = nullptr;
    QString htmlField_;
    bool loadingHtml_ = false;
    bool templatesFiltered_ = false;
    std::function<bool(db::Dataset&)> earlierTemplateFilter_;
    bool templatesWereFiltered_ = false;
    std::unique_ptr<TDocLayoutSnapshot> snapshot_;
    bool closed_ = false;
};
