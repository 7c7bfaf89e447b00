// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "records/UdmodDocuments.h"

#include <algorithm>

#include <QBuffer>
#include <QFileInfo>
#include <QPrinter>
#include <QScopeGuard>

#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "platform/core/FileAccess.h"
#include "platform/db/EngineError.h"
#include "platform/report/Error.h"
#include "platform/report/Layout.h"
#include "platform/report/Output.h"
#include "platform/report/PreviewWidget.h"
#include "platform/report/designer/Designer.h"
#include "platform/shell/FileHelpers.h"
#include "platform/ui/Guards.h"
#include "records/UDocArithmetic.h"
#include "records/UDocLayoutAdaptation.h"
#include "records/UDocOperations.h"
#include "records/UdmodDocData.h"

namespace {

// Ends the running action by throwing an EngineError of the General class with the text meant for
// the user. It does not return, so the code after a failed check can rely on the condition it
// tested.
[[noreturn]] void fail(const QString& message)
{
    throw db::EngineError(db::err::General, message);
}

// Wraps a Currency for Field::setValue without a detour through double, so a calculated money
// field receives the exact fixed-point value that was worked out.
QVariant money(db::Currency c)
{
    return QVariant::fromValue(c);
}

// Turns a number of credit days into the text for the layouts: 30 gives "30 Days", while 0, an
// empty value or text that is not a number gives "Cash". The longest result, for a negative
// ten-digit number, has 16 characters, which fits the 20 of the calculated fields it fills.
QString creditTermsText(const QVariant& days)
{
    if (!days.isValid() || days.toInt() == 0)
        return QStringLiteral("Cash");
    return QString::number(days.toInt()) + QStringLiteral(" Days");
}

// One row per line of the document (one with empty line fields when it has none), with its
// header, recipient, contact, sales person, job and each line's inventory item.
const char* const kDocumentSql = R"(SELECT
 m."ID" AS "HDocID", m."DocTypeID" AS "HDocTypeID", t."Name" AS "HDocTypeName",
 m."DocNo" AS "HDocNo", m."DocDate" AS "HDocDate", m."Description" AS "HDescription",
 m."TaxTypeID" AS "HTaxTypeID", m."SalesmanID" AS "HSalespersonID",
 s."Name" AS "HSalespersonName", m."AttnTo" AS "HAttentionTo", m."CustRef" AS "HCustVendRef",
 m."OwnRef" AS "HOwnRef", m."DONo" AS "HDONo", m."JobID" AS "HJobID", j."JobNo" AS "HJobNo",
 j."Name" AS "HJobName", m."AccountID" AS "HAccountID", m."HMemo1" AS "HMemo1",
 m."HMemo2" AS "HMemo2",
 r."ID" AS "RID", r."Type" AS "RType", r."Name" AS "RName", r."Address" AS "RAddress",
 r."DebtorType" AS "RDebtorType", r."CreditLimit" AS "RCreditLimit",
 r."CreditTerms" AS "RCreditTerm", r."Tel" AS "RTel", r."Fax" AS "RFax",
 r."Email" AS "RMainEmail", r."WebSite" AS "RWebsite", r."TaxRegNo" AS "RTaxRegNo",
 m."ShipToName" AS "RShipToName", m."ShipToAddress" AS "RShipToAddress",
 m."ShipToAttnTo" AS "RShipToAttnTo", m."ShipToTel" AS "RShipToTel",
 m."ShipToFax" AS "RShipToFax",
 c."Salutation" AS "ContactSal", c."Name" AS "ContactName", c."Position" AS "ContactPosition",
 c."TelExt" AS "ContactTelExt", c."Fax" AS "ContactFax", c."Email" AS "ContactEmail",
 c."Notes" AS "ContactNotes", c."Mobile" AS "ContactMobile",
 d."DetailID" AS "BdyID", d."SerialNo" AS "BdySN", d."ProductID" AS "BdyProductID",
 d."Description" AS "BdyDescription", d."Qty" AS "BdyQty", d."UI" AS "BdyUM",
 d."UnitPrice" AS "BdyUnitPrice", d."Discount" AS "BdyDiscountRate", d."Amount" AS "BdyAmount",
 d."TextField1" AS "BdyTextField1", d."TextField2" AS "BdyTextField2",
 d."TextField3" AS "BdyTextField3", d."InvtItemID" AS "BdyInvtItemID", d."TaxID" AS "BdyTaxID",
 d."TaxCode" AS "BdyTaxCode", d."TaxRate" AS "BdyTaxRate", d."TaxAmt" AS "BdyTaxAmt",
 d."Tax2ID" AS "BdyTax2ID", d."Tax2Code" AS "BdyTax2Code", d."Tax2Rate" AS "BdyTax2Rate",
 d."Tax2Amt" AS "BdyTax2Amt", d."AmtBefTax" AS "BdyAmtBefTax", d."AmtAftTax" AS "BdyAmtAftTax",
 i."Image" AS "BdyItemImage", i."CostPrice" AS "BdyItemCostPrice",
 i."VendorNo" AS "BdyItemVendorNo", i."CatalogueNo" AS "BdyItemCatalogueNo",
 i."Location" AS "BdyItemLocation", i."Volume" AS "BdyItemVolume",
 i."Weight" AS "BdyItemWeight",
 m."TotBefTax" AS "FTotBefTax", m."TotTax" AS "FTotTax", m."TotTax2" AS "FTotTax2",
 m."TotAftTax" AS "FTotAftTax", m."TotReceived" AS "TotReceived", m."Status" AS "FStatus",
 m."StatusChanged" AS "FStatusChangedAt", m."SummaryText" AS "FMessageText",
 t."TermsNConditions" AS "FTermsNConditions", m."Remarks" AS "FRemarks",
 m."DeliveryLog" AS "FDeliveryLog", m."FMemo1" AS "FMemo1", m."FMemo2" AS "FMemo2",
 m."UseFCurr" AS "UseFCurr", m."CurrCode" AS "FCurrCode", m."CurrSym" AS "FCurrSymbol",
 m."CurrXRate" AS "FCurrXRate"
FROM "DocMain" m
 LEFT JOIN "DocTypes" t ON t."ID" = m."DocTypeID"
 LEFT JOIN "Recipient" r ON r."ID" = m."CustomerID"
 LEFT JOIN "Salesman" s ON s."ID" = m."SalesmanID"
 LEFT JOIN "Job" j ON j."ID" = m."JobID"
 LEFT JOIN "Contact" c ON c."ID" = m."AttnToID" AND c."MainID" = m."CustomerID"
 LEFT JOIN "DocDet" d ON d."MainID" = m."ID"
 LEFT JOIN "InvtList" i ON i."ID" = d."InvtItemID"
WHERE m."ID" = :DocumentID
ORDER BY m."DocDate", m."DocNo", d."DetailID")";

// The fields of "Document" in the order the designer lists them.
const char* const kDocumentFields[] = {"HDocID",
                                       "HDocTypeID",
                                       "HDocTypeName",
                                       "HDocNo",
                                       "HDocDate",
                                       "HDescription",
                                       "HTaxTypeID",
                                       "HSalespersonID",
                                       "HSalespersonName",
                                       "HAttentionTo",
                                       "HCustVendRef",
                                       "HOwnRef",
                                       "HDONo",
                                       "HJobID",
                                       "HJobNo",
                                       "HJobName",
                                       "HAccountID",
                                       "HMemo1",
                                       "HMemo2",
                                       "RID",
                                       "RType",
                                       "RName",
                                       "RAddress",
                                       "RDebtorType",
                                       "RCreditLimit",
                                       "RCreditTerm",
                                       "RCreditTermsText",
                                       "RTel",
                                       "RFax",
                                       "RMainEmail",
                                       "RWebsite",
                                       "RTaxRegNo",
                                       "RShipToName",
                                       "RShipToAddress",
                                       "RShipToAttnTo",
                                       "RShipToTel",
                                       "RShipToFax",
                                       "ContactSal",
                                       "ContactName",
                                       "ContactPosition",
                                       "ContactTelExt",
                                       "ContactFax",
                                       "ContactEmail",
                                       "ContactNotes",
                                       "ContactMobile",
                                       "BdyID",
                                       "BdySN",
                                       "BdyProductID",
                                       "BdyDescription",
                                       "BdyQty",
                                       "BdyUM",
                                       "BdyUnitPrice",
                                       "BdyDiscountRate",
                                       "BdyDiscountAmt",
                                       "BdyAmount",
                                       "BdyTextField1",
                                       "BdyTextField2",
                                       "BdyTextField3",
                                       "BdyInvtItemID",
                                       "BdyTaxID",
                                       "BdyTaxCode",
                                       "BdyTaxRate",
                                       "BdyTaxAmt",
                                       "BdyTax2ID",
                                       "BdyTax2Code",
                                       "BdyTax2Rate",
                                       "BdyTax2Amt",
                                       "BdyAmtBefTax",
                                       "BdyAmtAftTax",
                                       "BdyItemImage",
                                       "BdyItemCostPrice",
                                       "BdyItemVendorNo",
                                       "BdyItemCatalogueNo",
                                       "BdyItemLocation",
                                       "BdyItemVolume",
                                       "BdyItemWeight",
                                       "FTotBefTax",
                                       "FTotTax",
                                       "FTotTax2",
                                       "FTotAftTax",
                                       "FTotReceived",
                                       "FBalDue",
                                       "FStatus",
                                       "FStatusChangedAt",
                                       "FMessageText",
                                       "FTermsNConditions",
                                       "FRemarks",
                                       "FDeliveryLog",
                                       "FMemo1",
                                       "FMemo2",
                                       "UseFCurr",
                                       "FCurrCode",
                                       "FCurrSymbol",
                                       "FCurrXRate",
                                       "FTotAftTaxFCurr",
                                       "FBalDueFCurr"};

// Shared by receipt and payment vouchers: %1 is the column with the voucher number, %2 the name
// under which the recipient appears, %3 the table. These are filled from literals in the
// constructor, while the number itself travels as the parameter SelRefNo. A voucher whose number
// stands on three records yields three rows, one for each document it pays, and the left joins
// keep a record whose document or recipient is gone.
const char* const kVoucherSql = R"(SELECT
 p."Date" AS "Date", p."%1" AS "RefNo", p."PymtMode" AS "PymtMode",
 p."Description" AS "Description", p."ChqNo" AS "ChqNo", p."ACCode" AS "ACCode",
 p."Amount" AS "Amount", r."Name" AS "%2", r."Address" AS "Address", m."DocNo" AS "PaidFor",
 m."DocDate" AS "DocDate"
FROM "%3" p
 LEFT JOIN "DocMain" m ON m."ID" = p."MainID"
 LEFT JOIN "Recipient" r ON r."ID" = m."CustomerID"
WHERE p."%1" = :SelRefNo
ORDER BY p."%1", m."DocNo")";

// Yields the one job with its customer's details. The left join keeps a job that has no customer,
// with the recipient columns empty, so its sheet can still be printed.
const char* const kJobsSql = R"(SELECT
 j."JobNo" AS "JobNo", j."Name" AS "JobName", j."ContractDate" AS "JobContractDate",
 j."DueDate" AS "JobDueDate", j."ContractPrice" AS "JobContractPrice",
 j."Completed" AS "JobCompleted", j."CompletedOn" AS "JobCompletionDate",
 j."Description" AS "JobDescription", r."ID" AS "RID", r."Name" AS "RName",
 r."Address" AS "RAddress", r."CreditLimit" AS "RCreditLimit", r."CreditTerms" AS "RCreditTerm",
 r."Tel" AS "RTel", r."Fax" AS "RFax", r."WebSite" AS "RWebsite", r."TaxRegNo" AS "RTaxRegNo",
 r."ShipToName" AS "RShipToName", r."ShipToAddress" AS "RShipToAddress",
 r."ShipToTel" AS "RShipToTel", r."ShipToFax" AS "RShipToFax"
FROM "Job" j
 LEFT JOIN "Recipient" r ON r."ID" = j."CustomerID"
WHERE j."ID" = :JobID)";

// The names that the "Jobs" source offers to layouts. They follow the column aliases in kJobsSql,
// except RCreditTermsText, which the constructor adds as a calculated field. A column renamed in
// the SQL must be renamed here as well.
const char* const kJobFields[] = {"JobNo",
                                  "JobName",
                                  "JobContractDate",
                                  "JobDueDate",
                                  "JobContractPrice",
                                  "JobCompleted",
                                  "JobCompletionDate",
                                  "JobDescription",
                                  "RID",
                                  "RName",
                                  "RAddress",
                                  "RCreditLimit",
                                  "RCreditTerm",
                                  "RCreditTermsText",
                                  "RTel",
                                  "RFax",
                                  "RWebsite",
                                  "RTaxRegNo",
                                  "RShipToName",
                                  "RShipToAddress",
                                  "RShipToTel",
                                  "RShipToFax"};

// Pairs the columns of the company record with their names in reports. The names are equal on both
// sides except for TaxRegistrationNo, paired with "Tax Reg#", and Letterhead, paired with "Letter
// head".
report::FieldAliases companyAliases()
{
    report::FieldAliases a;
    for (const char* f : {"Name", "Tel", "Fax", "Email", "WebSite", "Taxable", "BizRegNo"})
        a.add(QLatin1String(f), QLatin1String(f));
    a.add(QStringLiteral("TaxRegistrationNo"), QStringLiteral("Tax Reg#"));
    a.add(QStringLiteral("Address"), QStringLiteral("Address"));
    a.add(QStringLiteral("Letterhead"), QStringLiteral("Letter head"));
    for (const char* f : {"Logo", "TaxTypeID", "Tax1Acronym", "Tax2Acronym", "TaxOnFirst",
                          "BaseCurrCode", "BaseCurrSym"})
        a.add(QLatin1String(f), QLatin1String(f));
    return a;
}

// Builds aliases that leave the names as they are, in the order of the table. The array is taken
// by reference so that its length N is deduced and the loop covers the whole table when a name is
// added or removed.
template <std::size_t N> report::FieldAliases aliasesOf(const char* const (&fields)[N])
{
    report::FieldAliases a;
    for (const char* f : fields)
        a.add(QLatin1String(f), QLatin1String(f));
    return a;
}

// Must stay equal to the :DocumentID placeholder in kDocumentSql, since the parameter is found by
// this name.
const QString kDocumentID = QStringLiteral("DocumentID");

} // namespace

// Builds the chain from database to paper: queries on the main session, a report source over each,
// and hooks that fill in the parameters at the moment a report opens a source. Nothing is read
// here, so callers may set the current document, VoucherRefNo or JobID at a later time, as long as
// they do so before the report is prepared. The queries take their session from the parameter docs
// and so do not depend on docs_ being set yet.
TdmodDocuments::TdmodDocuments(TdmodDocData& docs, TDocOperations& operations, TdModMain& main,
                               QObject* parent)
    : QObject(parent)
    , qryDocument(docs.main2().dbMainSession(), this)
    , qReceiptVouchers(docs.main2().dbMainSession(), this)
    , qPaymentVouchers(docs.main2().dbMainSession(), this)
    , qryJobs(docs.main2().dbMainSession(), this)
    , docs_(docs)
    , operations_(operations)
    , main_(main)
{
    qryDocument.setObjectName(QStringLiteral("qryDocument"));
    qReceiptVouchers.setObjectName(QStringLiteral("qReceiptVouchers"));
    qPaymentVouchers.setObjectName(QStringLiteral("qPaymentVouchers"));
    qryJobs.setObjectName(QStringLiteral("qryJobs"));

    // The SQL supplies the stored columns; the fields added below have no column behind them and
    // are filled by calcDocumentFields. Both kinds appear in kDocumentFields, so a change to one
    // place usually needs the others.
    qryDocument.setSql(QLatin1String(kDocumentSql));
    qryDocument.addCalculatedField(QStringLiteral("RCreditTermsText"), db::FieldType::VarChar, 20);
    // FTotReceived repeats the stored TotReceived as a money value. The alias table lists the
    // calculated name and not the stored one, so layouts see FTotReceived.
    for (const char* f :
         {"BdyDiscountAmt", "FTotReceived", "FBalDue", "FTotAftTaxFCurr", "FBalDueFCurr"})
        qryDocument.addCalculatedField(QLatin1String(f), db::FieldType::Money);
    qryDocument.onCalcFields = [this](db::Dataset& d) { calcDocumentFields(d); };
    // Each opening describes the result's fields afresh.
    qryDocument.beforeOpen = [this](db::Dataset&) { docFields_.fill(nullptr); };
    // The three arguments are replaced in one pass: the receipt voucher reads "Receipt" by
    // "ReceiptRef" and names the recipient "Customer", where the payment voucher below reads
    // "Payment" by "PaymentRef" and names it "Vendor".
    qReceiptVouchers.setSql(QString::fromLatin1(kVoucherSql)
                                .arg(QStringLiteral("ReceiptRef"), QStringLiteral("Customer"),
                                     QStringLiteral("Receipt")));
    qPaymentVouchers.setSql(QString::fromLatin1(kVoucherSql)
                                .arg(QStringLiteral("PaymentRef"), QStringLiteral("Vendor"),
                                     QStringLiteral("Payment")));
    qryJobs.setSql(QLatin1String(kJobsSql));
    qryJobs.addCalculatedField(QStringLiteral("RCreditTermsText"), db::FieldType::VarChar, 20);
    // Runs for a job row when its calculated fields are due. It uses the same wording as the
    // documents, so a customer's terms read alike on an invoice and on a job sheet.
    qryJobs.onCalcFields = [](db::Dataset& d) {
        d.setValue(QStringLiteral("RCreditTermsText"),
                   creditTermsText(d.value(QStringLiteral("RCreditTerm"))));
    };

    // Layout bands are tied to their data by the source's name; alignTotalsToBottom looks for
    // "Document" too, so the name cannot be changed here alone.
    document_ = std::make_unique<report::DatasetSource>(QStringLiteral("Document"), qryDocument);
    document_->setAliases(aliasesOf(kDocumentFields));
    // Read for the current document whenever a report opens it.
    document_->setBeforeOpen([this](report::DataSource&) {
        // The document ID is taken when the source opens and not when it is built, so the same
        // source serves whichever document is current. This takes effect only on a fresh opening,
        // which is why PrepareReport closes the query first.
        qryDocument.setParam(kDocumentID, docs_.CurrentDocument.DocID);
        return true;
    });
    // This source sits on the company dataset that the central data module shares with other code.
    // It gets no close-after-report setting, unlike the vouchers and jobs below, and PrepareReport
    // sees to it that the dataset is open and on its first row.
    company_ = std::make_unique<report::DatasetSource>(QStringLiteral("Own Company"),
                                                       docs.main2().qCompany);
    company_->setAliases(companyAliases());
    receipts_ = std::make_unique<report::DatasetSource>(QStringLiteral("ReceiptVouchers"),
                                                        qReceiptVouchers);
    payments_ = std::make_unique<report::DatasetSource>(QStringLiteral("PaymentVouchers"),
                                                        qPaymentVouchers);
    // The two voucher sources differ just in their query, so they share their settings. Closing
    // them after the report makes the next voucher open the query again with its own number.
    for (report::DatasetSource* v : {receipts_.get(), payments_.get()}) {
        v->setCloseAfterReport(true);
        // Here v is captured by value, since the loop variable is gone by the time a report calls
        // the hook. VoucherRefNo is reached through this and so is read at that later moment.
        v->setBeforeOpen([this, v](report::DataSource&) {
            // The cast is valid because both sources were made over a db::Query a few lines above;
            // a source over another kind of dataset must not be added to this loop.
            static_cast<db::Query&>(v->dataset())
                .setParam(QStringLiteral("SelRefNo"), VoucherRefNo);
            return true;
        });
    }
    jobs_ = std::make_unique<report::DatasetSource>(QStringLiteral("Jobs"), qryJobs);
    jobs_->setAliases(aliasesOf(kJobFields));
    jobs_->setCloseAfterReport(true);
    // JobID is read on opening, as with the vouchers, so it must be set before the report is
    // prepared. PrepareReport does not close qryJobs; that is left to the setting above and to
    // currentJobNo.
    jobs_->setBeforeOpen([this](report::DataSource&) {
        qryJobs.setParam(QStringLiteral("JobID"), JobID);
        return true;
    });
    // The five sources are registered once for the life of the module, whichever layout is loaded
    // later. A layout picks its own by name, and a voucher layout thus leaves the "Document"
    // source unused.
    for (report::DataSource* s : {static_cast<report::DataSource*>(document_.get()),
                                  static_cast<report::DataSource*>(company_.get()),
                                  static_cast<report::DataSource*>(receipts_.get()),
                                  static_cast<report::DataSource*>(payments_.get()),
                                  static_cast<report::DataSource*>(jobs_.get())})
        frxDoc_.addDataSource(*s);

    // The default way to show pages: a modal dialog that takes over the prepared pages.
    // ShowPreview is a callable member, so a caller can put another display in its place without
    // touching the methods that prepare the report.
    ShowPreview = [this](report::PreparedReport pages, const QString& title) {
        report::PreviewDialog dialog(std::move(pages), DialogParent);
        dialog.setWindowTitle(title);
        dialog.resize(871, 750);
        report::PreviewWidget* preview = dialog.preview();
        preview->setEngine(&frxDoc_);
        // The PDF button proposes the document's number as the file name.
        preview->setDocumentName(frxDoc_.reportName());
        // In terminal server mode the buttons that load, save or export files are hidden, which
        // leaves the preview for looking and printing.
        if (main_.TerminalServerMode())
            for (auto c :
                 {report::PreviewWidget::Command::Load, report::PreviewWidget::Command::Save,
                  report::PreviewWidget::Command::Export,
                  report::PreviewWidget::Command::QuickExport})
                preview->setCommandVisible(c, false);
        // Blocks until the user closes the window. Since asVoucherOrJob restores the document on
        // leaving, a voucher stays the current document for as long as its preview is open.
        dialog.exec();
    };
    // The default way to print. Its result tells whether the pages were printed, and PrintDocument
    // depends on that to decide about the delivery log, so a replacement must return false when
    // the user cancels.
    PrintPages = [this](const report::PreparedReport& pages) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(frxDoc_.reportName());
        return report::print(pages, printer, true, DialogParent);
    };
}

// Defaulted here, where the report types held by the unique_ptr members are complete, as their
// deletion requires.
TdmodDocuments::~TdmodDocuments() = default;

// Fills the calculated fields of one joined row: credit terms text, discount amount, received sum,
// balance and the foreign currency totals. The query calls it row by row, so the fields are looked
// up by name once for each opening and then reached by index. The header values repeat on each
// line's row and are therefore worked out again with the same result.
void TdmodDocuments::calcDocumentFields(db::Dataset& d)
{
    // The beforeOpen hook clears the whole table at once, so testing the first pointer is enough.
    // Pointers kept across a reopening would refer to the former result's fields.
    if (!docFields_[0]) {
        // The position of a name is its DocField value: field() indexes docFields_ with the
        // enumerator. Adding, removing or moving a name here requires the same change in the
        // enumeration.
        static const char* const names[DocFieldCount] = {
            "RCreditTerm",    "RCreditTermsText", "BdyQty",      "BdyDiscountRate", "BdyUnitPrice",
            "BdyDiscountAmt", "FTotAftTax",       "TotReceived", "FTotReceived",    "HDocTypeID",
            "FBalDue",        "UseFCurr",         "FCurrXRate",  "FTotAftTaxFCurr", "FBalDueFCurr"};
        for (int i = 0; i < DocFieldCount; ++i)
            docFields_[std::size_t(i)] = &d.fieldByName(QLatin1String(names[i]));
    }
    const auto field = [this](DocField f) -> db::Field& { return *docFields_[std::size_t(f)]; };
    field(RCreditTermsText).setValue(creditTermsText(field(RCreditTerm).value()));
    const QVariant qty = field(BdyQty).value();
    const QVariant discount = field(BdyDiscountRate).value();
    // Stays empty when the line has no quantity or no discount rate, so a pure text line, or the
    // single row of a document without lines, shows no amount instead of 0.00.
    field(BdyDiscountAmt)
        .setValue(qty.isValid() && discount.isValid()
                      ? money(docarith::LineDiscount(qty.toDouble(),
                                                     docarith::MoneyOf(field(BdyUnitPrice).value()),
                                                     discount.toDouble()))
                      : QVariant());
    const db::Currency total = docarith::MoneyOf(field(FTotAftTax).value());
    const db::Currency received = docarith::MoneyOf(field(TotReceived).value());
    field(FTotReceived).setValue(money(received));
    // A credit note counts the other way round, so its total enters the balance with a minus sign.
    // With a total of 100.00 and 30.00 received, an ordinary document has a balance of 70.00; a
    // credit note of 100.00 with nothing received has one of -100.00. The sign is changed for the
    // balance alone: the total after tax stays as stored.
    const bool credit = field(HDocTypeID).value().toInt() == doctype::CreditNote;
    const db::Currency balance = (credit ? -total : total) - received;
    field(FBalDue).setValue(money(balance));
    const bool foreign = field(UseFCurr).value().toBool();
    const double rate = field(FCurrXRate).value().toDouble();
    // Multiplies the base amount by the document's rate and rounds to 2 decimals: 100.00 at a rate
    // of 1.25 gives 125.00. Without the foreign currency mark the amount passes through unchanged,
    // so layouts can print the converted fields in both cases. With the mark set, an empty rate
    // reads as 0 and gives 0.
    const auto converted = [&](db::Currency value) {
        return foreign ? docarith::Round2(db::Currency::fromDouble(value.toDouble() * rate))
                       : value;
    };
    field(FTotAftTaxFCurr).setValue(money(converted(total)));
    // Converts the balance itself, sign included, and not the difference of two converted amounts,
    // so it is rounded just once and may differ by a cent from what a reader subtracts on paper.
    field(FBalDueFCurr).setValue(money(converted(balance)));
}

// --- layouts ---------------------------------------------------------------------------------

int TdmodDocuments::layoutTypeOfCurrentDocument()
{
    // Answers whether the current type prints from a template row or from the standard file. The
    // types are opened on first need. A type that is not found, or has no layout type, reads as 0,
    // which LoadDocumentLayout takes to mean the standard layout.
    db::Query& types = docs_.qDocTypes;
    if (!types.isActive())
        docs_.main2().OpenDataSet(types);
    return types
        .lookupValue({QStringLiteral("ID")}, {int(docs_.CurrentDocument.DocTypeID)},
                     QStringLiteral("LayoutType"))
        .toInt();
}

void TdmodDocuments::LoadDocumentLayout(const QString& templateID, bool useRow)
{
    // A true useRow settles the choice without a look at the document types. Vouchers and job
    // sheets rely on this, since what they print is a layout row and not a stored document of some
    // type.
    if (useRow || layoutTypeOfCurrentDocument() != 0)
        LoadLayoutFromTemplateRow(templateID);
    else
        LoadStandardLayout();
    // The price format and the alignment change the layout now in the report, so they come after
    // either way of loading it. The alignment also reads a variable that loading sets. A layout
    // imported into its row on the way here was stored before these steps, so the row keeps the
    // file's own settings.
    applyUnitPriceFormat();
    alignTotalsToBottom();
    // The number becomes the name of the print job and the file name the preview proposes, so it
    // is first made fit for a file name. DesignLayout replaces this name after calling here.
    frxDoc_.setReportName(shell::MakeSafeFileName(docs_.CurrentDocument.DocNo));
}

void TdmodDocuments::alignTotalsToBottom()
{
    // The company's choice for the totals under a document's lines; a letter's body, also a
    // summary, stays where it is. A layout that places its own summary at the bottom keeps it
    // there when the choice is off.
    report::Layout& layout = frxDoc_.layout();
    // Without a report summary there is no totals band to move.
    if (!layout.reportSummary)
        return;
    // A layout counts as listing lines when one of its data bands is tied to "Document", in
    // whatever case the name was typed. This is what separates an invoice from a letter, which may
    // have a summary without such a band.
    const std::vector<report::Band*> bands = layout.bands();
    const bool listsLines = std::any_of(bands.begin(), bands.end(), [](const report::Band* b) {
        return b->isData() &&
               b->dataset.compare(QLatin1String("Document"), Qt::CaseInsensitive) == 0;
    });
    // The variable is compared as raw expression text, so it must be written as the bare word
    // True, the way SetReportVariables does. Quoting it there like a caption would switch the
    // alignment off without an error.
    if (listsLines &&
        frxDoc_.variables().expression(QStringLiteral("AlignTotalsToBtm")) == QLatin1String("True"))
        layout.reportSummary->printAtBottom = true;
}

void TdmodDocuments::LoadLayoutFromTemplateRow(const QString& templateID)
{
    // Besides finding the layout, locate moves qDocTemplates to its row, and
    // SaveLayoutToTemplateRow later writes to wherever that dataset stands. Code that runs between
    // the two must not move the cursor.
    db::Query& t = docs_.qDocTemplates;
    if (!t.isActive())
        docs_.main2().OpenDataSet(t);
    // An unknown ID must not print whichever layout happens to be current.
    if (templateID.isEmpty() || !t.locate({QStringLiteral("ID")}, {templateID}))
        fail(QStringLiteral("The document layout \"%1\" does not exist. Choose another layout "
                            "for this document type")
                 .arg(templateID));
    const QByteArray data = t.value(QStringLiteral("LayoutData")).toByteArray();
    if (!data.isEmpty()) {
        frxDoc_.loadFromData(data);
    } else {
        // A row without a layout stands for the type's custom layout file: it is stored into
        // the row, so that the row holds what prints from now on.
        ImportLayoutFile(main_.DocumentTemplateFile(docs_.CurrentDocument.DocTypeID, true));
        // With cached updates the post made during the import remains in the dataset's cache, so
        // the row is saved explicitly. Otherwise the post has already written it.
        if (t.cachedUpdates())
            docs_.main2().SaveDataSet(t, true, true);
    }
    // Done on both paths, after the layout is in place, so that the captions come from the
    // company's present settings and not from whatever was in force when the layout was stored.
    SetReportVariables();
}

void TdmodDocuments::LoadStandardLayout()
{
    // The last argument picks the standard file of the type; the import for an empty template row
    // passes true to get the custom one.
    const QString file = main_.DocumentTemplateFile(docs_.CurrentDocument.DocTypeID, false);
    // Checked before loading so that the user gets an instruction and not a read error, and so
    // that the report keeps its former layout. The message shows the bare file name without its
    // folder.
    if (!QFileInfo::exists(file))
        fail(QStringLiteral("Template file \"%1\" does not exist. Try reinstalling the program")
                 .arg(QFileInfo(file).fileName()));
    frxDoc_.loadFromFile(file);
    SetReportVariables();

    TdmodMain2& main2 = docs_.main2();
    db::Query& spec = docs_.qDocHdrFtrSpec;
    if (!spec.isActive())
        main2.OpenDataSet(spec);
    // The standard file is shared, so the company's choices are applied to the loaded copy in
    // memory. The file on disk stays as it is, and a changed choice shows at the next load.
    TDocLayoutSettings settings;
    settings.TaxType = main2.CurrentCompany.TaxTypeID;
    // The ship-to address is shown unless the company has switched it off: a missing row or an
    // empty column counts as on. The own memo fields below take the opposite default.
    settings.ShowShipTo = spec.isEmpty() ||
                          spec.value(QStringLiteral("HShowShipToAddr")).isNull() ||
                          spec.value(QStringLiteral("HShowShipToAddr")).toBool();
    // The own header and footer fields are off until the company switches them on.
    const auto on = [&spec](const char* column) {
        return !spec.isEmpty() && spec.value(QLatin1String(column)).toBool();
    };
    settings.HeaderMemo1 = on("HMemo1E");
    settings.HeaderMemo2 = on("HMemo2E");
    settings.FooterMemo1 = on("FMemo1E");
    settings.FooterMemo2 = on("FMemo2E");
    // Handed over as a function so that the adaptation can ask about a column by name without
    // knowing the datasets. It holds this, and is used within the call below while the module is
    // alive.
    settings.ColumnEnabled = [this](const QString& column) {
        return docs_.BodyColumnEnabled(column);
    };
    AdaptStandardLayout(frxDoc_.layout(), settings);
}

void TdmodDocuments::applyUnitPriceFormat()
{
    // The document's own format goes before the company's. With neither set, the layout keeps the
    // display it was designed with. For 3 decimals the mask is "#,##0.000;(#,##0.000)", so 12.5
    // prints as 12.500.
    const QString mask = docs_.CurrentDocument.UnitPriceFormat.isEmpty()
                             ? docs_.main2().UnitPriceFormat
                             : docs_.CurrentDocument.UnitPriceFormat;
    if (mask.isEmpty())
        return;
    // The price is found by object name. A layout whose designer removed or renamed the object, or
    // replaced it by something other than text, prints on with its own format.
    if (auto* price = dynamic_cast<report::TextObject*>(
            frxDoc_.findObject(QStringLiteral("DocBodyUnitPrice")))) {
        price->displayKind = report::DisplayKind::Number;
        price->displayMask = mask;
    }
}

// Rebuilds the report's variables from the company's caption and column settings, in three
// categories for header, body and footer. Layouts refer to the variables by name, so renaming one
// here breaks stored layouts that use it. Both loading paths call this, and alignTotalsToBottom
// depends on the flag set at the end.
void TdmodDocuments::SetReportVariables()
{
    report::Variables& v = frxDoc_.variables();
    // Starts from nothing, so variables that came with a loaded layout or remain from the previous
    // one do not mix with the present settings.
    v.clear();
    db::Query& spec = docs_.qDocHdrFtrSpec;
    if (!spec.isActive())
        docs_.main2().OpenDataSet(spec);
    spec.first();
    // A database without its caption row prints the captions a new company starts with.
    const auto caption = [&](const char* column, const char* standard) {
        // A variable's value is an expression, so a caption must be quoted to be taken as text.
        // The standard wording applies only when there is no caption row at all; an empty caption
        // in an existing row prints as empty.
        return report::Variables::quoted(spec.isEmpty()
                                             ? QLatin1String(standard)
                                             : spec.value(QLatin1String(column)).toString());
    };
    const QString header = QStringLiteral("Labels-Header");
    v.addCategory(header);
    // Each entry holds the variable's name, the column with the company's caption, and the wording
    // used without a caption row, in this order. The footer table further down is built alike.
    const char* const headerVars[][3] = {{"lhDate", "HDate", "Date"},
                                         {"lhYourRef", "HYourRef", "Your Ref#"},
                                         {"lhOurRef", "HOurRef", "Our Ref#"},
                                         {"lhTerms", "HTerms", "Credit Terms"},
                                         {"lhSalesPerson", "HSalesperson", "Salesperson"},
                                         {"lhJobCode", "HJobCode", "Job Code"},
                                         {"lhMemo1", "HMemo1", "Memo1"},
                                         {"lhMemo2", "HMemo2", "Memo2"}};
    for (const auto& [name, column, standard] : headerVars)
        v.set(header, QLatin1String(name), caption(column, standard));

    const QString body = QStringLiteral("Labels-Body");
    v.addCategory(body);
    struct BodyLabel {
        const char* name;
        int id;
        const char* standard;
    };
    // The numbers are IDs of rows in qDocBodySpec and must match them. The discount has two
    // entries, 70 for the rate and 72 for the amount, so the two columns can carry different
    // captions.
    const BodyLabel bodyVars[] = {{"lbSerialNo", 10, "SN#"},
                                  {"lbProductID", 20, "Product ID"},
                                  {"lbDescription", 30, "Description"},
                                  {"lbQty", 40, "Qty"},
                                  {"lbUM", 50, "UM"},
                                  {"lbUnitPrice", 60, "Unit Price"},
                                  {"lbDiscount%", 70, "Discount%"},
                                  {"lbDiscount$", 72, "Discount$"},
                                  {"lbAmount", 80, "Amount"},
                                  {"lbTextField1", 90, "Remarks1"},
                                  {"lbTextField2", 100, "Remarks2"},
                                  {"lbTextField3", 110, "Remarks3"}};
    db::Query& columns = docs_.qDocBodySpec;
    if (!columns.isActive())
        columns.open();
    for (const BodyLabel& b : bodyVars) {
        // Looks up the ID by itself just to learn whether the row exists. A listed column takes
        // its label from the company's setting even when the column is switched off, because only
        // the ID is tested here.
        const bool listed =
            columns.lookupValue({QStringLiteral("ID")}, {b.id}, QStringLiteral("ID")).isValid();
        v.set(body, QLatin1String(b.name),
              report::Variables::quoted(listed ? docs_.BodyColumnLabel(b.id)
                                               : QLatin1String(b.standard)));
    }

    const QString footer = QStringLiteral("Labels-Footer");
    v.addCategory(footer);
    const char* const footerVars[][3] = {{"lfTotBefTax", "FTotBefTax", "Total Before Tax"},
                                         {"lfTotTax", "FTotTax", "Tax"},
                                         {"lfTotTax2", "FTotTax2", "Tax 2"},
                                         {"lfTotAftTax", "FTotAftTax", "Total After Tax"},
                                         {"lfAmtPaid", "FAmountPaid", "Amount Paid"},
                                         {"lfBalDue", "FBalanceDue", "Balance Due"},
                                         {"lfComments", "FComments", "Comments"},
                                         {"lfMemo1", "FMemo1", "Memo1"},
                                         {"lfMemo2", "FMemo2", "Memo2"}};
    for (const auto& [name, column, standard] : footerVars)
        v.set(footer, QLatin1String(name), caption(column, standard));
    // Gives the bare words True and False, which are expressions and not quoted text. Without a
    // settings row the flag is False, so totals stay where the layout puts them and no payment
    // advice is asked for.
    const auto flag = [&](const char* column) {
        return !spec.isEmpty() && spec.value(QLatin1String(column)).toBool()
                   ? QStringLiteral("True")
                   : QStringLiteral("False");
    };
    v.set(footer, QStringLiteral("AlignTotalsToBtm"), flag("AlignTotToBtm"));
    v.set(footer, QStringLiteral("ShowPymtAdvice"), flag("ShowPymtAdv"));
}

// Replaces the layout both in the report and in the current template row. The caller must have
// placed qDocTemplates on the row that is to receive it, as LoadLayoutFromTemplateRow does.
void TdmodDocuments::ImportLayoutFile(const QString& file)
{
    // Loaded first, so that a file that is not a layout leaves both report and row as they were.
    report::Layout layout = report::Layout::loadFromFile(file);
    frxDoc_.setLayout(std::move(layout));
    SaveLayoutToTemplateRow();
}

// Writes the report's present layout into the row where qDocTemplates stands and posts it. A row
// already being edited or inserted is used as it is, so its other pending changes are posted along
// with the layout.
void TdmodDocuments::SaveLayoutToTemplateRow()
{
    db::Query& t = docs_.qDocTemplates;
    if (!t.isEditing())
        t.edit();
    t.setValue(QStringLiteral("LayoutData"), frxDoc_.saveToData());
    t.post();
    // Posting alone may leave the change in the dataset's cache, so the flag tells the layouts
    // windows that there is something to save.
    docs_.qDocTemplatesChanged = true;
}

// Loads the layout the same way as for printing, so the designer starts with the captions, price
// format and alignment that would print, then stays open until the user is done.
void TdmodDocuments::DesignLayout(const QString& fileName, const QString& templateID, bool useRow)
{
    LoadDocumentLayout(templateID, useRow);
    // Must follow the loading, which sets the report name to the document's number.
    frxDoc_.setReportName(fileName);
    report::Designer designer(frxDoc_, DialogParent);
    designer.setFileName(fileName);
    // Runs at each save in the designer, possibly several times while it is open. The bytes go
    // back into the report first because SaveLayoutToTemplateRow stores what the report holds and
    // takes no data of its own.
    designer.setSaveHandler([this](const QByteArray& data) {
        frxDoc_.loadFromData(data);
        SaveLayoutToTemplateRow();
    });
    designer.exec();
}

// Writes the layout as it would print now. For a standard layout the file therefore has the
// company's columns, memos and price format already worked in and can differ from the template it
// came from.
void TdmodDocuments::SaveLayoutToFile(const QString& file, const QString& templateID, bool useRow)
{
    LoadDocumentLayout(templateID, useRow);
    frxDoc_.saveToFile(file);
}

// --- output ----------------------------------------------------------------------------------

report::PreparedReport TdmodDocuments::PrepareReport()
{
    // Read afresh every time: the query may hold another document, or this one as it was
    // before its last save.
    qryDocument.close();
    // Taken over for each report, so that dates and numbers follow the company now open, even
    // though the report object outlives a change of company.
    frxDoc_.setFormatSettings(docs_.main2().CompanyFormatter().settings());
    if (!docs_.main2().qCompany.isActive())
        docs_.main2().OpenDataSet(docs_.main2().qCompany);
    // The dataset is shared and other code may have moved it, so it is set back to the company's
    // row before the pages are built.
    docs_.main2().qCompany.first();
    // Preparing opens the sources that the layout uses, and their hooks then fill in the document,
    // voucher or job. CurrentDocument, VoucherRefNo and JobID must be right by this point.
    return frxDoc_.prepare();
}

// Loads the layout, builds the pages and hands them to ShowPreview. Errors about a missing layout
// or template are thrown before a window appears.
void TdmodDocuments::PreviewDocument(const QString& templateID, bool useRow)
{
    LoadDocumentLayout(templateID, useRow);
    // The work sits in a lambda called at once, so that the wait cursor ends with it. Held until
    // the end of the method, it would stay over the modal preview.
    report::PreparedReport pages = [this] {
        ui::WaitCursor wait;
        return PrepareReport();
    }();
    ShowPreview(std::move(pages), QStringLiteral("%1 (%2)").arg(docs_.CurrentDocument.DocTypeName,
                                                                docs_.CurrentDocument.DocNo));
}

// Returns whether the pages were printed. The delivery log is written only when the caller asks
// for it and the printing took place, so a cancelled print leaves no entry.
bool TdmodDocuments::PrintDocument(const QString& templateID, bool logDelivery, bool useRow)
{
    LoadDocumentLayout(templateID, useRow);
    // As in the preview, the wait cursor is gone before PrintPages may ask the user for something.
    report::PreparedReport pages = [this] {
        ui::WaitCursor wait;
        return PrepareReport();
    }();
    const bool printed = PrintPages(pages);
    if (printed && logDelivery)
        operations_.LogDocumentDelivery(delivery::Printed, {});
    return printed;
}

// Gives the PDF its title from the type name and number of the current document, which for a
// voucher or job sheet must have been replaced by its own beforehand.
void TdmodDocuments::writePdf(const report::PreparedReport& pages, const QString& path)
{
    report::PdfOptions options;
    options.creator = QStringLiteral("Zolvo 13");
    options.title =
        QStringLiteral("%1 %2").arg(docs_.CurrentDocument.DocTypeName, docs_.CurrentDocument.DocNo);
    report::writePdf(pages, path, options);
}

// Makes the path of a PDF in the attachments folder from a document, voucher or job number. The
// same number gives the same path, so sending a document again reuses its file name.
QString TdmodDocuments::attachmentFile(const QString& name) const
{
    const QString safe = shell::MakeSafeFileName(name);
    // A number of which nothing usable remains would give a file called just ".pdf", so it is
    // refused with a message that quotes the number.
    if (safe.isEmpty())
        fail(QStringLiteral("The number \"%1\" gives no file name for the PDF file").arg(name));
    return docs_.main2().AttachmentsFolder() + QLatin1Char('/') + safe + QStringLiteral(".pdf");
}

// The access is set after writing, as the file must exist first, and before the path reaches the
// e-mail window. If the writing throws, neither step follows.
void TdmodDocuments::writeAttachmentPdf(const QString& templateID, bool useRow, const QString& file)
{
    WriteDocumentPdf(templateID, useRow, file);
    // What goes out by e-mail is company data like the rest: the attachments folder's access.
    core::restrictDataFile(file);
}

// Writes the PDF to a path of the caller's choice and returns the number of pages. Unlike the
// preview and the printing it asks the user nothing, so one wait cursor covers both building and
// writing.
int TdmodDocuments::WriteDocumentPdf(const QString& templateID, bool useRow, const QString& path)
{
    LoadDocumentLayout(templateID, useRow);
    ui::WaitCursor wait;
    const report::PreparedReport pages = PrepareReport();
    writePdf(pages, path);
    return int(pages.pages.size());
}

// Stores pending edits, writes the PDF to the attachments folder and opens the e-mail window with
// it. The window comes from the callable ComposeDocumentEmail, which the surroundings must have
// supplied.
void TdmodDocuments::EmailDocument(const QString& templateID, bool useRow)
{
    // Checked before anything else, so that without an e-mail window no edit is posted and no file
    // is written.
    if (!ComposeDocumentEmail)
        fail(QStringLiteral("E-mail is not available in this window"));
    // The report reads the document from the database, so edits still in the datasets would be
    // missing from the PDF. The lines are posted before the header, so that a header change caused
    // by posting a line is stored as well.
    for (db::Dataset* d :
         {static_cast<db::Dataset*>(&docs_.qDocDet), static_cast<db::Dataset*>(&docs_.qDocMain)})
        if (d->isActive() && d->isEditing())
            d->post();
    const QString file = attachmentFile(docs_.CurrentDocument.DocNo);
    writeAttachmentPdf(templateID, useRow, file);
    ComposeDocumentEmail(file);
}

// Puts the name and number of a voucher or job where the preview title, the report name and the
// PDF title look for them. It overwrites the fields in place; asVoucherOrJob saves and restores
// the document around it.
void TdmodDocuments::prepareVoucherOrJob(const QString& typeName, const QString& number)
{
    docs_.CurrentDocument.DocTypeName = typeName;
    docs_.CurrentDocument.DocNo = number;
}

QString TdmodDocuments::currentJobNo()
{
    // The job's number names the file and the preview; read it from the job itself.
    qryJobs.close();
    qryJobs.setParam(QStringLiteral("JobID"), JobID);
    qryJobs.open();
    // A job that no longer exists gives an empty number instead of an error. Reading the job here
    // also avoids relying on a job list that may stand on another row.
    const QString jobNo =
        qryJobs.isEmpty() ? QString() : qryJobs.value(QStringLiteral("JobNo")).toString();
    // Left closed so that the "Jobs" source opens the query itself when the report is prepared,
    // with its hook setting the parameter again.
    qryJobs.close();
    return jobNo;
}

// Runs a preview, print or design action with a voucher or job sheet in the place of the current
// document and returns what the action returns, be it nothing or a bool. The return type is
// deduced from the body, so this definition must stand before the methods that call it.
template <typename Run> auto TdmodDocuments::asVoucherOrJob(int layoutID, Run run)
{
    // The voucher or job stands in for the current document while it prints, so that the
    // preview's title, the file name and a layout row without data follow it; a document
    // window that is open keeps its own document.
    const TDocument saved = docs_.CurrentDocument;
    // Set up before the first change, so the document comes back on a normal return and also when
    // reading the job, loading the layout or printing throws.
    const auto restore = qScopeGuard([this, saved] { docs_.CurrentDocument = saved; });
    // The layout ID takes the place of the document type because an empty template row fetches its
    // custom file by DocTypeID. The ID must fit in 16 bits.
    docs_.CurrentDocument.DocTypeID = static_cast<qint16>(layoutID);
    if (layoutID == doctype::JobSheet)
        prepareVoucherOrJob(QStringLiteral("Job Sheet"), currentJobNo());
    else
        prepareVoucherOrJob(layoutID == kPaymentVoucherLayout ? QStringLiteral("Payment Voucher")
                                                              : QStringLiteral("Receipt Voucher"),
                            VoucherRefNo);
    return run();
}

void TdmodDocuments::PreviewVoucher(const QString& templateID, bool payment)
{
    asVoucherOrJob(payment ? kPaymentVoucherLayout : kReceiptVoucherLayout,
                   [&] { PreviewDocument(templateID, true); });
}

bool TdmodDocuments::PrintVoucher(const QString& templateID, bool payment)
{
    // Passes false for the delivery log, which is kept for documents, and true to print from the
    // template row. The job sheet does the same. The lambda may hold its values by reference
    // because it runs before this method returns.
    return asVoucherOrJob(payment ? kPaymentVoucherLayout : kReceiptVoucherLayout,
                          [&] { return PrintDocument(templateID, false, true); });
}

void TdmodDocuments::DesignVoucherLayout(const QString& fileName, const QString& templateID,
                                         bool payment)
{
    asVoucherOrJob(payment ? kPaymentVoucherLayout : kReceiptVoucherLayout,
                   [&] { DesignLayout(fileName, templateID, true); });
}

// Needs JobID to be set beforehand: it gives both the job number for the title and the row that
// the report prints.
void TdmodDocuments::PreviewJobSheet(const QString& templateID)
{
    asVoucherOrJob(doctype::JobSheet, [&] { PreviewDocument(templateID, true); });
}

bool TdmodDocuments::PrintJobSheet(const QString& templateID)
{
    return asVoucherOrJob(doctype::JobSheet,
                          [&] { return PrintDocument(templateID, false, true); });
}

void TdmodDocuments::DesignJobSheetLayout(const QString& fileName, const QString& templateID)
{
    // A job sheet layout is designed against the real job that JobID names, under the job's number
    // and the name "Job Sheet", until the designer closes.
    asVoucherOrJob(doctype::JobSheet, [&] { DesignLayout(fileName, templateID, true); });
}

void TdmodDocuments::EmailVoucher(const QString& templateID, bool payment)
{
    if (!ComposeVoucherEmail)
        fail(QStringLiteral("E-mail is not available in this window"));
    prepareVoucherOrJob(payment ? QStringLiteral("Payment Voucher")
                                : QStringLiteral("Receipt Voucher"),
                        VoucherRefNo);
    // Works out the path first, so that a number without a usable file name stops the action
    // before a report is built.
    const QString file = attachmentFile(VoucherRefNo);
    writeAttachmentPdf(templateID, true, file);
    ComposeVoucherEmail(file, payment);
}

void TdmodDocuments::EmailJobSheet(const QString& templateID)
{
    if (!ComposeJobSheetEmail)
        fail(QStringLiteral("E-mail is not available in this window"));
    // Read once and used for both the title and the file name, since currentJobNo queries the
    // database at each call.
    const QString jobNo = currentJobNo();
    prepareVoucherOrJob(QStringLiteral("Job Sheet"), jobNo);
    const QString file = attachmentFile(jobNo);
    writeAttachmentPdf(templateID, true, file);
    // Reached only when the PDF is complete and its access set, so the e-mail window does not open
    // with a file that failed to be written.
    ComposeJobSheetEmail(file);
}
