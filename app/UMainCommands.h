// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Gives the main window's commands the windows of the records subsystem that exist, and the
// document output module the main window's e-mail builders.
#pragma once

class TdmodDocuments;
class TdmodDocData;
class TdmodRecords;
class TDocOperations;
class TdModMain;
class TfrmMain;

// Customers, vendors, inventory (list, history, sub groups, units of measure), the level of each
// document type, and the creation of custom document types' numbering once the dialog exists.
void WireRecordCommands(TfrmMain& window, TdmodRecords& records);

// The document, voucher and job sheet e-mails of a document output module, built from the
// current document and sent by the window's route.
void WireDocumentEmails(TfrmMain& window, TdmodDocuments& documents, TdmodDocData& docs,
                        TDocOperations& operations, TdModMain& main);
