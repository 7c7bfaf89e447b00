// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Gives the main window's commands the windows of the records subsystem that exist, and the
// document output module the main window's e-mail builders.
#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "company/UDBUtilities.h"
#include "records/UDocument.h"

class TdmodClient;
class TdmodDocuments;
class TdmodDocData;
class TdmodRecordLists;
class TdmodRecords;
class TDocOperations;
class TdModMain;
class TfrmMain;
class QWidget;
class TdgDocument;
struct TJobSheetOutput;

// Customers, vendors, inventory (list, history, sub groups, units of measure), the level of each
// document type, and the creation of custom document types' numbering once the dialog exists.
void WireRecordCommands(TfrmMain& window, TdmodRecords& records);

// Debtor & Inventory Verification; `convertStockMovements` turns movements that belong to no
// document into stock receipts.
void WireVerifyCommand(TfrmMain& window, TdmodRecords& records,
                       std::function<void()> convertStockMovements);

// The document, voucher and job sheet e-mails of a document output module, built from the
// current document and sent by the window's route.
void WireDocumentEmails(TfrmMain& window, TdmodDocuments& documents, TdmodDocData& docs,
                        TDocOperations& operations, TdModMain& main);

// The data modules that the documents, receipts, small lists, users and options commands open
// their windows over. They must outlive the window's last command.
struct TCommandModules {
    TdmodRecords& records;
    TdmodRecordLists& lists;
    TDocOperations& operations;
    TdModMain& main;
    TdmodClient* client = nullptr;
    // The document picker of "new document from another": the preset type and the caption;
    // nothing when the user cancelled. While it is not set, the commands that need it wait.
    std::function<std::optional<TDocument>(int presetType, const QString& caption)>
        SelectSourceDocument;
};

// The new-document commands, receipts and payments, accounts, sales persons, jobs, to-do list,
// user accounts, company options and the custom document types. Each handler gets the level
// that the window's permission check gave.
void WireWindowCommands(TfrmMain& window, const TCommandModules& modules);

// A new document of the type, made current and shown in the document window with its output
// (the new-document flow; the caller has checked the level).
void AddNewDocument(TfrmMain& window, const TCommandModules& modules, int docTypeID, TDBPerm level);
// A new document of the type filled from the one the picker gives; false when the picker was
// cancelled. The caller has checked the level.
bool NewDocumentFrom(TfrmMain& window, const TCommandModules& modules, int docTypeID,
                     int presetType, const QString& caption, TDBPerm level);

// A document window made ready by the main window: its output through `documents`, the
// layouts window, the tools' services and the record modules of its look-ups.
void PrepareDocumentWindow(TdgDocument& window, const TCommandModules& modules,
                           TdmodDocuments& documents);
// The layouts window for a document type, over `parent`.
void ManageDocumentLayouts(const TCommandModules& modules, TdmodDocuments& documents, int docTypeID,
                           QWidget* parent);

// What the job sheet window asks of an output module that lives while it is shown.
TJobSheetOutput JobSheetOutputOf(TdmodDocuments& documents, TdmodRecordLists& lists);
