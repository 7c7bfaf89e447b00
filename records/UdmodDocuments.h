// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Document output: turns the current document, a receipt or payment voucher or a job sheet into
// a preview, a print, a layout in the designer or a PDF file for e-mail, through the report
// engine and the datasets and variables that document layouts read.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "platform/db/Datasets.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Engine.h"

class TdmodDocData;
class TDocOperations;
class TdModMain;
class QWidget;

class TdmodDocuments : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(TdmodDocuments)

public:
    TdmodDocuments(TdmodDocData& docs, TDocOperations& operations, TdModMain& main,
                   QObject* parent = nullptr);
    ~TdmodDocuments() override;

    // --- output -----------------------------------------------------------------------------
    // `templateID` is the ID of a DocTemplates row; with `useRow` that row's layout is used
    // whatever the document type's layout kind.
    void PreviewDocument(const QString& templateID, bool useRow);
    // True when the pages went to the printer (the print dialog was not cancelled).
    bool PrintDocument(const QString& templateID, bool logDelivery, bool useRow);
    // PDF of the current document in the attachments folder, handed to ComposeDocumentEmail.
    void EmailDocument(const QString& templateID, bool useRow);
    // PDF of the voucher VoucherRefNo, handed to ComposeVoucherEmail.
    void EmailVoucher(const QString& templateID, bool payment);
    // PDF of the job JobID, handed to ComposeJobSheetEmail.
    void EmailJobSheet(const QString& templateID);
    // Writes the current document to a PDF file without any dialog; returns the pages written.
    int WriteDocumentPdf(const QString& templateID, bool useRow, const QString& path);

    // The voucher VoucherRefNo and the job JobID with the layout of the row templateID, the
    // current document left as it was. The preview is titled "Receipt Voucher (OR/77)" or
    // "Job Sheet (JB1001)"; printing is not logged.
    void PreviewVoucher(const QString& templateID, bool payment);
    bool PrintVoucher(const QString& templateID, bool payment);
    void DesignVoucherLayout(const QString& fileName, const QString& templateID, bool payment);
    void PreviewJobSheet(const QString& templateID);
    bool PrintJobSheet(const QString& templateID);
    void DesignJobSheetLayout(const QString& fileName, const QString& templateID);
    // The layout IDs (DocTemplates.MainID) of voucher layouts; job sheets use doctype::JobSheet.
    static constexpr int kReceiptVoucherLayout = 40;
    static constexpr int kPaymentVoucherLayout = 42;

    // --- layouts ----------------------------------------------------------------------------
    void DesignLayout(const QString& fileName, const QString& templateID, bool useRow);
    void SaveLayoutToFile(const QString& file, const QString& templateID, bool useRow);
    // Loads a layout file and stores it into the current qDocTemplates row. A file that does
    // not load leaves the row as it was and its error is passed on.
    void ImportLayoutFile(const QString& file);
    void LoadDocumentLayout(const QString& templateID, bool useRow);
    void LoadLayoutFromTemplateRow(const QString& templateID);
    void LoadStandardLayout();
    void SaveLayoutToTemplateRow();
    void SetReportVariables();

    // Reads the Document dataset afresh for the current document and prepares the pages of
    // the loaded layout.
    report::PreparedReport PrepareReport();

    // --- what the callers set -----------------------------------------------------------------
    // The reference of the receipts and payments list's current row, and the jobs window's
    // current job.
    QString VoucherRefNo;
    QString JobID;

    // The main window's e-mail builders, each given the PDF file it is to attach.
    std::function<void(const QString& file)> ComposeDocumentEmail;
    std::function<void(const QString& file, bool payment)> ComposeVoucherEmail;
    std::function<void(const QString& file)> ComposeJobSheetEmail;
    // Shows the prepared pages in the preview window; the preview dialog unless replaced.
    std::function<void(report::PreparedReport pages, const QString& title)> ShowPreview;
    // Prints through the print dialog; false when the user cancelled.
    std::function<bool(const report::PreparedReport& pages)> PrintPages;
    QWidget* DialogParent = nullptr;

    report::Engine& frxDoc() { return frxDoc_; }
    db::Query qryDocument;
    db::Query qReceiptVouchers;
    db::Query qPaymentVouchers;
    db::Query qryJobs;

private:
    void writePdf(const report::PreparedReport& pages, const QString& path);
    QString attachmentFile(const QString& name) const;
    void writeAttachmentPdf(const QString& templateID, bool useRow, const QString& file);
    void prepareVoucherOrJob(const QString& typeName, const QString& number);
    QString currentJobNo();
    template <typename Run> auto asVoucherOrJob(int layoutID, Run run);
    void alignTotalsToBottom();
    void calcDocumentFields(db::Dataset& d);
    void applyUnitPriceFormat();
    int layoutTypeOfCurrentDocument();

    // The fields that the calculated ones read and write, found once per opening: a look-up by
    // name would scan the hundred fields of the row for each of them on every row.
    enum DocField {
        RCreditTerm,
        RCreditTermsText,
        BdyQty,
        BdyDiscountRate,
        BdyUnitPrice,
        BdyDiscountAmt,
        FTotAftTax,
        TotReceived,
        FTotReceived,
        HDocTypeID,
        FBalDue,
        UseFCurr,
        FCurrXRate,
        FTotAftTaxFCurr,
        FBalDueFCurr,
        DocFieldCount
    };
    std::array<db::Field*, DocFieldCount> docFields_{};

    TdmodDocData& docs_;
    TDocOperations& operations_;
    TdModMain& main_;
    report::Engine frxDoc_;
    std::unique_ptr<report::DatasetSource> document_;
    std::unique_ptr<report::DatasetSource> company_;
    std::unique_ptr<report::DatasetSource> receipts_;
    std::unique_ptr<report::DatasetSource> payments_;
    std::unique_ptr<report::DatasetSource> jobs_;
};
