// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/ULayoutCommands.h"

#include <QFileDialog>
#include <QFileInfo>

#include "company/UDBUtilities.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/db/EngineError.h"
#include "platform/ui/Prompt.h"
#include "records/UDocOperations.h"
#include "records/UdlgImportDocLayout.h"
#include "records/UdmodDocData.h"
#include "records/UdmodDocuments.h"

namespace {

// Carries out the commands that a layouts window offers for its stored layouts. A command
// typically checks that there is a current row, asks the user, posts what the window still edits,
// and then hands the work to output_ or operations_ or writes the dataset itself. File and dialog
// questions go through replaceable function members, the other questions through the Prompt of
// main2. A declined question just returns, while a refusal or a failure leaves as an exception, so
// the caller has to be ready to show it.
const QString kLayoutFilter = QStringLiteral("Layout File (*.fr3)");
const QString kImported = QStringLiteral(
    "Layout successfully imported. Click the Design button to customize the new layout or "
    "Preview if you only want to view it.");

[[noreturn]] void refuse(const QString& message)
{
    throw db::EngineError(db::err::General, message);
}

} // namespace

TLayoutCommands::TLayoutCommands(TdmodDocData& docs, TDocOperations& operations,
                                 TdmodDocuments& output, TdModMain& main, QWidget* parent)
    : docs_(docs)
    , operations_(operations)
    , output_(output)
    , main_(main)
    , parent_(parent)
{
    // These defaults capture this and read parent_ when called. A copy of the object would carry
    // functions that still point at the original.
    AskOpenFile = [this](const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(parent_, caption, QString(), filter);
    };
    AskSaveFile = [this](const QString& caption, const QString& filter, const QString& proposed) {
        QFileDialog d(parent_, caption, QString(), filter);
        d.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed as "invoice" comes back as "invoice.fr3", so SaveToFile tests for the file
        // that would really be written.
        d.setDefaultSuffix(QStringLiteral("fr3"));
        // The question about an existing file is the program's own.
        d.setOption(QFileDialog::DontConfirmOverwrite);
        d.selectFile(proposed);
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty()
                   ? d.selectedFiles().constFirst()
                   : QString();
    };
    AskImportSource = [this] { return int(TdlgFileOrDatabase::Ask(parent_)); };
    ExecImportDialog = [](TdlgImportDocLayout& d) { return d.exec(); };
}

// PostPendingEdits may be left unset; then there is nothing to post and the command goes on.
void TLayoutCommands::post()
{
    if (PostPendingEdits)
        PostPendingEdits();
}

bool TLayoutCommands::HasSelectedLayout() const
{
    const db::Query& t = docs_.qDocTemplates;
    return t.isActive() && !t.isEmpty();
}

// Import and RestoreDefault call this only for its exception and ignore the result.
QString TLayoutCommands::SelectedTemplateID() const
{
    if (!HasSelectedLayout())
        refuse(QStringLiteral("There is no layout of this document type. Click [Add New] to add "
                              "one"));
    return docs_.qDocTemplates.value(QStringLiteral("ID")).toString();
}

void TLayoutCommands::Preview(const QString& templateID)
{
    // Posting comes first so that the preview reads rows that already hold the latest edits.
    post();
    output_.DialogParent = parent_;
    output_.PreviewDocument(templateID, UseRow);
}

void TLayoutCommands::Design(const QString& fileName)
{
    post();
    output_.DialogParent = parent_;
    // The designer stores into the row it shows, whatever the layout kind.
    output_.DesignLayout(fileName, SelectedTemplateID(), true);
}

void TLayoutCommands::SaveToFile(const QString& proposedName)
{
    post();
    // The ID is read before the file dialog opens, so a missing layout is refused before the user
    // picks a name.
    const QString id = SelectedTemplateID();
    const QString file = AskSaveFile(QStringLiteral("Save Layout"), kLayoutFilter, proposedName);
    if (file.isEmpty())
        return;
    // Declining the replacement ends the command; the file dialog is not shown again.
    if (QFileInfo::exists(file) &&
        !docs_.main2().Prompt().confirm(
            QStringLiteral("%1 already exists. Do you want to replace it?")
                .arg(QFileInfo(file).fileName())))
        return;
    output_.SaveLayoutToFile(file, id, true);
}

void TLayoutCommands::Import(int listFromTypeID)
{
    // Without a current row this throws before the overwrite warning is shown.
    SelectedTemplateID();
    if (!docs_.main2().Prompt().confirm(QStringLiteral(
            "Warning, you are about to overwrite any layout settings for this layout with another "
            "layout from a file or from another document. Continue ?")))
        return;
    const int source = AskImportSource();
    if (source < 0)
        return;
    // Edits are posted only after both questions, so cancelling either of them leaves the window's
    // edits pending.
    post();
    if (source == TdlgFileOrDatabase::FromFile)
        importFromFile();
    else
        importFromDatabase(listFromTypeID);
}

void TLayoutCommands::importFromFile()
{
    const QString file = AskOpenFile(QStringLiteral("Select layout file to import"), kLayoutFilter);
    if (file.isEmpty())
        return;
    ui::Prompt& prompt = docs_.main2().Prompt();
    if (!prompt.confirm(QStringLiteral("Overwrite the current layout with file %1")
                            .arg(QFileInfo(file).fileName())))
        return;
    // A file that the report engine does not read as a layout is refused with its reason and
    // the layout stays as it was.
    output_.ImportLayoutFile(file);
    // An exception from ImportLayoutFile skips this message, so success is told only after the
    // import returned.
    prompt.information(kImported);
}

void TLayoutCommands::importFromDatabase(int listFromTypeID)
{
    TdlgImportDocLayout dialog(docs_, listFromTypeID, parent_);
    if (ExecImportDialog(dialog) != QDialog::Accepted || dialog.ChosenTemplateID().isEmpty())
        return;
    // The data is fetched before the row goes into edit; if that throws, no edit has been started
    // here.
    const QByteArray data = dialog.ChosenLayoutData();
    db::Query& t = docs_.qDocTemplates;
    // The row may already be in edit, and then the design joins that edit and is posted with it.
    if (!t.isEditing())
        t.edit();
    // Only the design comes across: the layout keeps its name and its place.
    t.setValue(QStringLiteral("LayoutData"), data);
    t.post();
    docs_.main2().Prompt().information(kImported);
}

// No current row is required here, since the type may have no layout yet. The result is false only
// when the question is declined; a failure throws.
bool TLayoutCommands::AddNew(int docTypeID)
{
    ui::Prompt& prompt = docs_.main2().Prompt();
    if (!prompt.confirm(QStringLiteral("Create a new layout or template for this document type?")))
        return false;
    post();
    operations_.AddDocTemplate(docTypeID, QStringLiteral("New Layout"));
    prompt.information(QStringLiteral(
        "A new layout was added with the default design. You can now rename it. Click the "
        "[Import] button to use another design or click [Design] to manually customize it"));
    return true;
}

bool TLayoutCommands::RestoreDefault(int layoutFileType)
{
    SelectedTemplateID();
    ui::Prompt& prompt = docs_.main2().Prompt();
    if (!prompt.confirm(QStringLiteral("This will replace the current layout data with that when "
                                       "you first installed the program. Do you want to "
                                       "continue ?")))
        return false;
    post();
    db::Query& t = docs_.qDocTemplates;
    t.edit();
    // The flag is changed in the edit that is open while ImportLayoutFile runs, so the cancel
    // below takes it back if the import throws. The exception then goes on to the caller.
    t.setValue(QStringLiteral("IsDefault"), false);
    try {
        output_.ImportLayoutFile(main_.DocumentTemplateFile(layoutFileType, true));
    } catch (...) {
        t.cancel();
        throw;
    }
    prompt.information(QStringLiteral(
        "Layout restored. Click the Design or Preview buttons to work with the new layout."));
    return true;
}

bool TLayoutCommands::Delete()
{
    db::Query& t = docs_.qDocTemplates;
    // Ends an open edit of this dataset before its rows are counted and one is removed.
    PostIfEditing(t);
    // With one row the command is refused, with two it goes on to the question. The count covers
    // what qDocTemplates holds at the moment, so the dataset has to be limited to one document
    // type for the rule to work per type.
    if (!t.isActive() || t.recordCount() <= 1)
        refuse(QStringLiteral("Cannot delete last remaining layout or template. Each Document "
                              "type must have at least one layout"));
    if (!docs_.main2().Prompt().confirm(
            QStringLiteral("Delete the Layout : %1")
                .arg(t.value(QStringLiteral("TemplateName")).toString().trimmed())))
        return false;
    t.remove();
    return true;
}
