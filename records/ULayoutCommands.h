// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The commands on stored layouts that the layouts windows share: preview, design, save to a
// file, import from a file or from another layout in the database, add, restore the design
// installed with the program, and delete. They act on the current row of qDocTemplates.
#pragma once

#include <functional>

#include <QString>

class QWidget;
class TdModMain;
class TdmodDocData;
class TdmodDocuments;
class TDocOperations;
class TdlgImportDocLayout;

class TLayoutCommands {
public:
    TLayoutCommands(TdmodDocData& docs, TDocOperations& operations, TdmodDocuments& output,
                    TdModMain& main, QWidget* parent);

    // The layout of the row whatever the type's layout kind (vouchers, job sheets), or by it.
    bool UseRow = false;
    // Posts what the window still edits; run before a command reads or writes the layouts.
    std::function<void()> PostPendingEdits;
    // A file to open or to save ("" when the user cancels).
    std::function<QString(const QString& caption, const QString& filter)> AskOpenFile;
    std::function<QString(const QString& caption, const QString& filter, const QString& proposed)>
        AskSaveFile;
    // "File or Database ?": 0 a file on disk, 1 another layout in this database, -1 Cancel.
    std::function<int()> AskImportSource;
    std::function<int(TdlgImportDocLayout&)> ExecImportDialog;

    bool HasSelectedLayout() const;
    // The selected layout; refuses when there is none.
    QString SelectedTemplateID() const;

    void Preview(const QString& templateID);
    void Design(const QString& fileName);
    void SaveToFile(const QString& proposedName);
    // The other layouts offered start at the type `listFromTypeID`.
    void Import(int listFromTypeID);
    // A layout named "New Layout" of the type, after the question; false on No.
    bool AddNew(int docTypeID);
    // The selected layout gets the custom layout file of `layoutFileType` back; false on No.
    bool RestoreDefault(int layoutFileType);
    // Deletes the selected layout after the question; the last one of a type is refused.
    bool Delete();

private:
    void importFromFile();
    void importFromDatabase(int listFromTypeID);
    void post();

    TdmodDocData& docs_;
    TDocOperations& operations_;
    TdmodDocuments& output_;
    TdModMain& main_;
    QWidget* parent_;
};
