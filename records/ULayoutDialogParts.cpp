// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/ULayoutDialogParts.h"

#include <algorithm>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "company/UDBUtilities.h"
#include "company/UDBWindowParts.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/db/Session.h"
#include "platform/ui/Action.h"
#include "platform/ui/BoundControls.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Guards.h"
#include "platform/ui/Prompt.h"
#include "records/ULayoutCommands.h"
#include "records/UdgOptions.h"
#include "records/UdmodDocData.h"

namespace {

// Backs the layouts windows with two cooperating parts: a copy of database rows held in memory,
// and operations on the window's controls and datasets. Edits can reach the database while the
// window is open, so Cancel cannot rely on dropping pending edits; it also writes the copied rows
// back by key in one transaction. The HTML e-mail text moves by hand between a text editor and a
// field, with a shared flag that stops one direction from triggering the other. SetEmailText has
// to come before the other e-mail calls, TakeSnapshot before the first change, and Close last,
// because it gives qDocTemplates its earlier filter back.
const QString kID = QStringLiteral("ID");

[[noreturn]] void refuse(const QString& message)
{
    throw db::EngineError(db::err::General, message);
}

// Quoted identifiers keep their case in SQL, so DocTypes goes out as "DocTypes" with the quotes.
QString q(const QString& identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

} // namespace

// --- snapshot ------------------------------------------------------------------------------------

TDocLayoutSnapshot::TDocLayoutSnapshot(db::Session& s, int docTypeID)
    : docTypeID_(docTypeID)
{
    const QVariant serial = s.selectValue(
        QStringLiteral("SELECT \"SerialNo\" FROM \"DocSNoCounter\" WHERE \"DocTypeID\" = ?"),
        {docTypeID});
    // This second query decides whether the type had a counter row at all. A row whose number
    // comes back invalid is kept as 0, while no row leaves serialNo_ empty, which makes Restore
    // delete a counter instead of updating it.
    const bool hasRow =
        s.select(QStringLiteral("SELECT 1 FROM \"DocSNoCounter\" WHERE \"DocTypeID\" = ?"),
                 {docTypeID})
            .size() > 0;
    if (hasRow)
        serialNo_ = serial.isValid() ? serial.toInt() : 0;

    // Describes one table to keep. An empty scope means the whole table, and an empty column list
    // means all its columns, which read() fills in from the result.
    const auto rows = [](const char* table, const char* scope, QVariantList params,
                         QStringList keys, QStringList columns, bool addAndDelete) {
        Rows r;
        r.table = QLatin1String(table);
        r.scope = QLatin1String(scope);
        r.scopeParams = std::move(params);
        r.keys = std::move(keys);
        r.columns = std::move(columns);
        r.addAndDelete = addAndDelete;
        return r;
    };
    const QString recordID = QStringLiteral("RecordID");
    // Only these three columns go back, so other columns of the company row keep what was stored
    // in them meanwhile. The names match the fields that BindCompany binds; a further bound field
    // would have to be added here too, or Cancel would not put it back.
    read(s, rows("Company", "", {}, {recordID},
                 {QStringLiteral("Name"), QStringLiteral("Letterhead"), QStringLiteral("Logo")},
                 false));
    read(s, rows("DocHdrFtrSpec", "", {}, {recordID}, {}, false));
    read(s, rows("DocBodySpec", "", {}, {kID}, {}, false));
    read(s, rows("DocTypes", "\"ID\" = ?", {docTypeID}, {kID}, {}, false));
    // Of the tables read here, only the layouts of the type can also lose added rows and regain
    // deleted ones; the others are just updated.
    read(s, rows("DocTemplates", "\"MainID\" = ?", {docTypeID}, {kID}, {}, true));
}

void TDocLayoutSnapshot::Keep(db::Session& s, const QString& table, const QString& scope,
                              const QVariantList& scopeParams, const QStringList& keys,
                              bool addAndDelete)
{
    // The rows are read at this call, so it must come before the window changes the table. They
    // are put back after the tables of the constructor, as tables_ keeps the order of reading.
    Rows r;
    r.table = table;
    r.scope = scope;
    r.scopeParams = scopeParams;
    r.keys = keys;
    r.addAndDelete = addAndDelete;
    read(s, std::move(r));
}

void TDocLayoutSnapshot::read(db::Session& s, Rows r)
{
    QString sql;
    if (r.columns.isEmpty()) {
        sql = QStringLiteral("SELECT * FROM %1").arg(q(r.table));
    } else {
        QStringList all;
        // Keys come before the other columns here and in the stored rows; restore() finds values
        // by that position.
        for (const QString& c : r.keys + r.columns)
            all << q(c);
        sql = QStringLiteral("SELECT %1 FROM %2").arg(all.join(QStringLiteral(", ")), q(r.table));
    }
    // The scope goes into the statement as SQL text and must have as many question marks as there
    // are scopeParams, in the same order.
    if (!r.scope.isEmpty())
        sql += QStringLiteral(" WHERE ") + r.scope;
    db::Params params;
    for (const QVariant& v : r.scopeParams)
        params.add(v);
    db::Result result = s.select(sql, params);
    // With SELECT * the column names are learnt from the result. Keys are left out whatever their
    // case, so they are neither stored twice nor assigned by the UPDATE: for key ID and a result
    // of ID, MainID, LayoutData the columns become MainID and LayoutData.
    if (r.columns.isEmpty())
        for (const auto& c : result.columns)
            if (!r.keys.contains(c.name, Qt::CaseInsensitive))
                r.columns << c.name;
    for (const auto& row : result.rows) {
        std::vector<QVariant> values;
        // Values are looked up by name, so the column order of the result does not matter.
        for (const QString& c : r.keys + r.columns)
            values.push_back(row.at(static_cast<std::size_t>(result.columnIndex(c))));
        r.rows.push_back(std::move(values));
    }
    tables_.push_back(std::move(r));
}

// Brings one table back in up to three steps: delete the rows added since, update each kept row by
// its key, and insert a kept row that the update no longer found. With keys 5 and 7 kept and 5 and
// 9 present now, 9 is deleted, 5 is updated and 7 is inserted again. Without addAndDelete only the
// updates run.
void TDocLayoutSnapshot::restore(db::Session& s, const Rows& r) const
{
    const QStringList names = r.keys + r.columns;
    QStringList keyTest;
    for (const QString& k : r.keys)
        keyTest << q(k) + QStringLiteral(" = ?");
    // For keys A and B this gives "A" = ? AND "B" = ?, and keyParams supplies the values in the
    // same order.
    const QString keyWhere = keyTest.join(QStringLiteral(" AND "));
    // Works for kept rows and for the rows selected below alike, because both start with the keys
    // in the order of r.keys.
    const auto keyParams = [&](const std::vector<QVariant>& row) {
        db::Params p;
        for (int i = 0; i < r.keys.size(); ++i)
            p.add(row.at(static_cast<std::size_t>(i)));
        return p;
    };

    if (r.addAndDelete) {
        // Rows that were not there at the start go.
        QStringList keyList;
        for (const QString& k : r.keys)
            keyList << q(k);
        // The same scope as in read() is used, so rows outside it, such as layouts of other
        // document types, are never candidates for deletion.
        QString sql =
            QStringLiteral("SELECT %1 FROM %2").arg(keyList.join(QStringLiteral(", ")), q(r.table));
        if (!r.scope.isEmpty())
            sql += QStringLiteral(" WHERE ") + r.scope;
        db::Params params;
        for (const QVariant& v : r.scopeParams)
            params.add(v);
        const db::Result now = s.select(sql, params);
        for (const auto& current : now.rows) {
            // A current row counts as kept only when all its key values equal those of one kept
            // row.
            const bool kept = std::any_of(r.rows.begin(), r.rows.end(), [&](const auto& row) {
                for (int i = 0; i < r.keys.size(); ++i)
                    if (row.at(static_cast<std::size_t>(i)) !=
                        current.at(static_cast<std::size_t>(i)))
                        return false;
                return true;
            });
            if (!kept)
                s.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(q(r.table), keyWhere),
                          keyParams(current));
        }
    }

    QStringList assignments;
    for (const QString& c : r.columns)
        assignments << q(c) + QStringLiteral(" = ?");
    // Parameters follow the placeholders of the UPDATE: first the SET values, then the keys. With
    // names ID, MainID, LayoutData and one key, positions 1 and 2 are added first and position 0
    // last.
    for (const auto& row : r.rows) {
        db::Params p;
        for (int i = static_cast<int>(r.keys.size()); i < names.size(); ++i)
            p.add(row.at(static_cast<std::size_t>(i)));
        for (int i = 0; i < r.keys.size(); ++i)
            p.add(row.at(static_cast<std::size_t>(i)));
        // A table with nothing but key columns would give an UPDATE with an empty SET list, so the
        // statement is skipped and counted as one row changed.
        const qint64 changed =
            assignments.isEmpty()
                ? 1
                : s.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                .arg(q(r.table), assignments.join(QStringLiteral(", ")), keyWhere),
                            p);
        // No row changed means that the kept row is gone. It is inserted with its old key; without
        // addAndDelete it stays gone and no error is raised.
        if (changed == 0 && r.addAndDelete) {
            QStringList columns;
            QStringList marks;
            db::Params values;
            for (int i = 0; i < names.size(); ++i) {
                columns << q(names.at(i));
                marks << QStringLiteral("?");
                values.add(row.at(static_cast<std::size_t>(i)));
            }
            s.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(q(r.table), columns.join(QStringLiteral(", ")),
                               marks.join(QStringLiteral(", "))),
                      values);
        }
    }
}

void TDocLayoutSnapshot::Restore(db::Session& s, const std::optional<int>& storedSerialNo) const
{
    db::Transaction tx(s);
    // An exception from any table leaves before the commit below, so the tables and the counter
    // are committed together or not at all.
    for (const Rows& r : tables_)
        restore(s, r);
    // Without a stored number the dialog did not touch the counter, and it is left alone. If it
    // was 10 at the start and the dialog stored 50, it goes back to 10 only while it still reads
    // 50; at 51 the condition matches no row. A type that had no counter row loses the new one
    // under the same condition.
    if (storedSerialNo) {
        if (serialNo_)
            s.execute(QStringLiteral("UPDATE \"DocSNoCounter\" SET \"SerialNo\" = ? WHERE "
                                     "\"DocTypeID\" = ? AND \"SerialNo\" = ?"),
                      {*serialNo_, docTypeID_, *storedSerialNo});
        else
            s.execute(QStringLiteral("DELETE FROM \"DocSNoCounter\" WHERE \"DocTypeID\" = ? AND "
                                     "\"SerialNo\" = ?"),
                      {docTypeID_, *storedSerialNo});
    }
    tx.commit();
}

std::optional<QString> EditHtmlInPlace(QWidget* parent, const QString& caption, const QString& html)
{
    QDialog d(parent);
    d.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&d);
    auto* edit = new QTextEdit(&d);
    edit->setHtml(html);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    layout->addWidget(buttons);
    d.resize(640, 480);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    // The editor writes out a complete HTML document of its own, so after OK the text can differ
    // from the one passed in even if nothing was typed.
    return edit->toHtml();
}

void RefreshOpen(const std::vector<db::Dataset*>& datasets)
{
    // Closed datasets stay closed. The pointers are used unchecked, so none may be null.
    for (db::Dataset* d : datasets)
        if (d->isActive())
            d->refresh();
}

// Keeps references and plain pointers to everything passed in except the widget struct, which is
// copied. The data module, the commands and the dialog therefore have to outlive this object.
TLayoutDialogParts::TLayoutDialogParts(TdmodDocData& docs, TLayoutCommands& layouts,
                                       QWidget* dialog, const Widgets& widgets)
    : docs_(docs)
    , layouts_(layouts)
    , dialog_(dialog)
    , w_(widgets)
{}

// Destruction puts back neither rows nor the filter; that happens in Cancel and Close.
TLayoutDialogParts::~TLayoutDialogParts() = default;

// Wraps commands started from buttons and menus so that their exceptions end in a message here
// rather than in Qt's event loop. Only exceptions derived from std::exception are caught.
void TLayoutDialogParts::Run(const std::function<void()>& command) const
{
    try {
        command();
    } catch (const std::exception& e) {
        docs_.main2().Prompt().error(ErrorText(e));
    }
}

ui::DataSource* TLayoutDialogParts::NewSource(db::Dataset& dataset) const
{
    // The dialog is the parent and deletes the source, so callers must not delete it.
    auto* s = new ui::DataSource(dialog_);
    ConnectToProgram(*s, docs_.main2());
    s->setDataset(&dataset);
    return s;
}

std::pair<QComboBox*, QPushButton*> TLayoutDialogParts::AddLayoutBar(QWidget* pnlBase) const
{
    // The cast is unchecked: pnlBase must already have a QHBoxLayout.
    auto* bar = static_cast<QHBoxLayout*>(pnlBase->layout());
    auto* layout = new QComboBox(pnlBase);
    layout->setObjectName(QStringLiteral("cbxLayout"));
    layout->setMinimumContentsLength(20);
    layout->setToolTip(QObject::tr("The layout that Preview shows"));
    auto* preview = new QPushButton(ui::themeIcon(QStringLiteral("document-print-preview")),
                                    QObject::tr("Previe&w"), pnlBase);
    preview->setObjectName(QStringLiteral("btnPreview2"));
    preview->setToolTip(QObject::tr("Preview the current document with this layout"));
    // Inserting at 0 and then at 1 puts the choice first and the button second, and moves what the
    // bar already holds to the right.
    bar->insertWidget(0, layout);
    bar->insertWidget(1, preview);
    return {layout, preview};
}

QMenu*
TLayoutDialogParts::AddInsertFieldMenu(const std::vector<std::pair<QString, QString>>& fields,
                                       const std::function<void(const QString&)>& insert) const
{
    // Both buttons open this one menu. setMenu does not take ownership, so the dialog owns it.
    auto* menu = new QMenu(dialog_);
    menu->setObjectName(QStringLiteral("mnuInsertField"));
    // Each action keeps its own copies of insert and of the placeholder, because it runs long
    // after this loop and the caller's list may be gone.
    for (const auto& [caption, placeholder] : fields)
        menu->addAction(caption, dialog_,
                        [this, insert, p = placeholder] { Run([&insert, &p] { insert(p); }); });
    w_.btnInsertFieldHtml->setMenu(menu);
    w_.btnInsertFieldPlain->setMenu(menu);
    return menu;
}

void TLayoutDialogParts::SetIcons() const
{
    const struct {
        QPushButton* button;
        const char* icon;
    } icons[] = {{w_.btnPreview, "document-print-preview"},
                 {w_.btnDesign, "document-properties"},
                 {w_.btnImport, "document-open"},
                 {w_.btnSaveToFile, "document-save-as"},
                 {w_.btnAddNew, "document-new"},
                 {w_.btnRestoreDefault, "document-revert"},
                 {w_.btnDelete, "edit-delete"},
                 {w_.btnLoadLogo, "insert-image"},
                 {w_.btnClearLogo, "edit-clear"},
                 {w_.btnCopyLogo, "edit-copy"},
                 {w_.btnPasteLogo, "edit-paste"},
                 {w_.btnFormatLinks, "format-text-bold"},
                 {w_.btnInsertFieldHtml, "insert-text"},
                 {w_.btnInsertFieldPlain, "insert-text"}};
    for (const auto& i : icons)
        i.button->setIcon(ui::themeIcon(QLatin1String(i.icon)));
}

// --- logo ----------------------------------------------------------------------------------------

void TLayoutDialogParts::BindCompany(ui::DataSource* company) const
{
    Bind(w_.dbeBizName, company, "Name");
    Bind(w_.dbmLetterhead, company, "Letterhead");
    Bind(w_.dbiLogo, company, "Logo");
}

void TLayoutDialogParts::ConnectLogoButtons(ui::DataSource* company, bool clearCuts)
{
    ui::BoundImage* logo = w_.dbiLogo;
    QObject::connect(w_.btnClearLogo, &QPushButton::clicked, dialog_, [company, logo, clearCuts] {
        // When the row cannot be put in edit, neither the clipboard nor the picture is touched.
        if (!company->edit())
            return;
        // The copy has to come before clearImage, as afterwards there is no picture left to copy.
        if (clearCuts)
            logo->copyToClipboard();
        logo->clearImage();
    });
    // Copying changes no row, so unlike Clear and Paste it does not put the source in edit.
    QObject::connect(w_.btnCopyLogo, &QPushButton::clicked, dialog_,
                     [logo] { logo->copyToClipboard(); });
    QObject::connect(w_.btnPasteLogo, &QPushButton::clicked, dialog_, [company, logo] {
        if (company->edit())
            logo->pasteFromClipboard();
    });
}

void TLayoutDialogParts::LoadLogo(ui::DataSource* company) const
{
    // Uses the same replaceable question as the layout import, with its own caption and filter.
    const QString file = layouts_.AskOpenFile(QObject::tr("Load Logo"),
                                              QObject::tr("Pictures (*.png *.jpg *.jpeg *.bmp)"));
    if (file.isEmpty())
        return;
    // A file of exactly the limit still passes. Above it refuse() throws before the company row
    // goes into edit.
    if (QFileInfo(file).size() > kMaxLogoFileSize)
        refuse(QStringLiteral(
            "Cannot load. File size is too big. For best performance, logo file size should be "
            "400kb or less (png or jpg). Try using your graphic software to resize or scale down "
            "your logo first"));
    // The picture control tells itself why a file cannot be loaded.
    if (company->edit())
        w_.dbiLogo->loadFromFile(file);
}

// --- e-mail text -------------------------------------------------------------------------------

void TLayoutDialogParts::SetEmailText(ui::DataSource* source, const QString& htmlField)
{
    // emailSource_ is null until this call, and the other e-mail methods use it unchecked. Call it
    // once: a second call would connect textChanged again and store each change twice.
    emailSource_ = source;
    htmlField_ = htmlField;
    QObject::connect(w_.edtHtml, &QTextEdit::textChanged, dialog_, [this] {
        // setHtml also emits textChanged. The flag keeps a text that was just loaded from being
        // written back and putting the row in edit.
        if (!loadingHtml_)
            storeEmailHtml();
    });
}

void TLayoutDialogParts::ShowEmailRoute(bool mapi) const
{
    w_.pcEmail->setTabVisible(w_.pcEmail->indexOf(w_.tshtPlain), mapi);
    w_.pcEmail->setTabVisible(w_.pcEmail->indexOf(w_.tshtHtml), !mapi);
    // The page made current here also decides, in InsertField, which editor receives a
    // placeholder.
    w_.pcEmail->setCurrentWidget(mapi ? w_.tshtPlain : w_.tshtHtml);
}

void TLayoutDialogParts::ShowEmailHtml()
{
    const db::Dataset* d = emailSource_->dataset();
    // No dataset, a closed one, or one without rows shows an empty text. A dataset that is empty
    // but in edit still has values to show, so it is read.
    const QString html = d && d->isActive() && (!d->isEmpty() || d->isEditing())
                             ? d->value(htmlField_).toString()
                             : QString();
    // While the user types, the field already holds what the editor gives out, and a data change
    // that leads here ends at this test. Calling setHtml instead would reset the cursor and the
    // undo history on the way.
    if (html == w_.edtHtml->toHtml())
        return;
    loadingHtml_ = true;
    // The guard clears the flag on an exception too; a flag left set would silently stop all
    // further storing.
    const auto done = qScopeGuard([this] { loadingHtml_ = false; });
    w_.edtHtml->setHtml(html);
}

void TLayoutDialogParts::storeEmailHtml()
{
    db::Dataset* d = emailSource_->dataset();
    // If the source refuses to go into edit, the text stays in the editor and the field is
    // unchanged.
    if (!d || !d->isActive() || !emailSource_->edit())
        return;
    // Writing the field can notify the window, and a change made to the editor in response must
    // not come back here.
    loadingHtml_ = true;
    const auto done = qScopeGuard([this] { loadingHtml_ = false; });
    d->setValue(htmlField_, w_.edtHtml->toHtml());
}

void TLayoutDialogParts::InsertField(const QString& placeholder) const
{
    if (w_.pcEmail->currentWidget() == w_.tshtPlain) {
        // The plain editor is bound to the row, so the row goes into edit before its text changes,
        // and commit() hands the new text on at once instead of waiting for the user to leave the
        // control.
        if (!emailSource_->edit())
            return;
        w_.dbmPlain->insertPlainText(placeholder);
        w_.dbmPlain->commit();
        return;
    }
    // Nothing more is needed for HTML: the insertion emits textChanged, and storeEmailHtml puts
    // the text in the field.
    w_.edtHtml->insertPlainText(placeholder);
}

void TLayoutDialogParts::FormatLinks(
    const QString& caption,
    const std::function<std::optional<QString>(const QString&, const QString&)>& editHtml)
{
    db::Dataset& d = *emailSource_->dataset();
    // Ends a running edit first, so that the editor starts from the posted text.
    PostIfEditing(d);
    const std::optional<QString> html = editHtml(caption, d.value(htmlField_).toString());
    if (!html)
        return;
    // The edit starts only after the editor was accepted, so no row stays in edit while the user
    // works there and cancelling has nothing to undo.
    d.edit();
    d.setValue(htmlField_, *html);
    d.post();
    ShowEmailHtml();
}

// --- stored layouts ------------------------------------------------------------------------------

void TLayoutDialogParts::ConnectTemplates(ui::DataSource* templates,
                                          const std::function<bool()>& shown,
                                          const std::function<void()>& listLayouts,
                                          const std::function<void()>& showLayoutInfo) const
{
    // The dataset is taken once, here. The source must already have it, and one set later would
    // not be followed.
    db::Dataset* rows = templates->dataset();
    QObject::connect(templates, &ui::DataSource::dataChanged, dialog_, [shown, listLayouts, rows] {
        // While a row is in edit the list is not rebuilt; it waits for a change that arrives
        // outside an edit.
        if (shown() && !rows->isEditing())
            listLayouts();
    });
    QObject::connect(templates, &ui::DataSource::scrolled, dialog_, showLayoutInfo);
    QObject::connect(templates, &ui::DataSource::stateChanged, dialog_,
                     [this, shown, showLayoutInfo] {
                         // State changes before the window is shown, such as those from opening
                         // the dataset, do not count as changes of the layouts. The details are
                         // refreshed in either case.
                         if (shown())
                             docs_.qDocTemplatesChanged = true;
                         showLayoutInfo();
                     });
}

void TLayoutDialogParts::ShowLayoutInfo(const db::Query& t) const
{
    const bool any = t.isActive() && !t.isEmpty();
    w_.lblCreatedByValue->setText(any ? t.value(QStringLiteral("CreatedBy")).toString()
                                      : QString());
    w_.lblLastEditedByValue->setText(any ? t.value(QStringLiteral("LastEditedBy")).toString()
                                         : QString());
    // btnAddNew is left out on purpose of the rule: adding a layout needs no current row.
    for (QPushButton* b : {w_.btnPreview, w_.btnDesign, w_.btnImport, w_.btnSaveToFile,
                           w_.btnRestoreDefault, w_.btnDelete})
        b->setEnabled(any);
}

QString TLayoutDialogParts::SelectedLayoutName(const db::Query& t)
{
    return t.isActive() && !t.isEmpty()
               ? t.value(QStringLiteral("TemplateName")).toString().trimmed()
               : QString();
}

void TLayoutDialogParts::FilterTemplates(int mainID)
{
    db::Query& templates = docs_.qDocTemplates;
    // The earlier filter is saved only on the first call. After FilterTemplates(3) and then
    // FilterTemplates(4), RestoreTemplateFilter still goes back to what was there before 3.
    if (!templatesFiltered_) {
        earlierTemplateFilter_ = templates.onFilterRecord;
        templatesWereFiltered_ = templates.isFiltered();
    }
    // The number is captured by value, since the function stays in the dataset after this method
    // has returned.
    templates.onFilterRecord = [mainID](db::Dataset& d) {
        return d.value(QStringLiteral("MainID")).toInt() == mainID;
    };
    // Switching off and on again makes the dataset apply the new condition even if it was filtered
    // already.
    templates.setFiltered(false);
    templates.setFiltered(true);
    templatesFiltered_ = true;
}

void TLayoutDialogParts::RestoreTemplateFilter()
{
    if (!templatesFiltered_)
        return;
    // Clearing the flag makes a second call do nothing, so a filter that someone sets afterwards
    // is not overwritten.
    templatesFiltered_ = false;
    db::Query& templates = docs_.qDocTemplates;
    templates.onFilterRecord = earlierTemplateFilter_;
    templates.setFiltered(false);
    templates.setFiltered(templatesWereFiltered_);
}

// --- the rows edited -----------------------------------------------------------------------------

void TLayoutDialogParts::PostEdits(const std::vector<ui::DataSource*>& sources,
                                   const std::vector<db::Dataset*>& datasets,
                                   const db::Dataset* flushed)
{
    // The controls come first: handing over their text can put a dataset in edit, and the loop
    // below then posts it. In the other order that text would stay unposted.
    for (ui::DataSource* s : sources)
        s->commitControls();
    for (db::Dataset* d : datasets)
        if (d->isActive())
            PostIfEditing(*d, d == flushed);
}

void TLayoutDialogParts::SaveCached(TdmodMain2& main2, const std::vector<db::Dataset*>& datasets)
{
    for (db::Dataset* d : datasets)
        if (d->isActive() && d->cachedUpdates() && d->hasPendingUpdates())
            main2.SaveDataSet(*d, true, false);
}

void TLayoutDialogParts::CancelEdits(const std::vector<db::Dataset*>& datasets)
{
    for (db::Dataset* d : datasets) {
        if (!d->isActive())
            continue;
        // The row in edit is cancelled first, then the changes already cached are dropped. A
        // dataset without cached updates loses only its open edit; rows it has posted go back
        // through the snapshot.
        if (d->isEditing())
            d->cancel();
        if (d->cachedUpdates())
            d->cancelUpdates();
    }
}

// --- closing -------------------------------------------------------------------------------------

TDocLayoutSnapshot& TLayoutDialogParts::TakeSnapshot(int docTypeID)
{
    // A further call replaces the snapshot, and a reference returned earlier is then no longer
    // valid. The caller can use the reference to Keep more tables.
    snapshot_ = std::make_unique<TDocLayoutSnapshot>(docs_.main2().dbMainSession(), docTypeID);
    return *snapshot_;
}

void TLayoutDialogParts::Cancel(const std::vector<db::Dataset*>& edited,
                                const std::vector<db::Dataset*>& refreshed,
                                const std::optional<int>& storedSerialNo,
                                const std::function<void()>& after)
{
    // After Close the rows must not be put back again, least of all when the window was accepted.
    if (!closed_) {
        // An error in any step is shown and skips the steps after it, including `after`, but the
        // window still closes below.
        Run([&] {
            CancelEdits(edited);
            if (snapshot_) {
                ui::WaitCursor wait;
                // The edits are already dropped at this point. The refresh has to follow the
                // restore, because the open datasets still hold the rows as they were before it.
                snapshot_->Restore(docs_.main2().dbMainSession(), storedSerialNo);
                RefreshOpen(refreshed);
            }
            after();
        });
    }
    Close(false);
}

void TLayoutDialogParts::Close(bool accepted)
{
    // Set before anything else, so that a Cancel arriving while the window ends only closes.
    closed_ = true;
    // qDocTemplates belongs to the shared data module and lives on after the window, so its filter
    // goes back before the dialog ends.
    RestoreTemplateFilter();
    // QDialog's own ending: the windows' reject() is what brought us here.
    static_cast<QDialog*>(dialog_)->done(accepted ? QDialog::Accepted : QDialog::Rejected);
}
