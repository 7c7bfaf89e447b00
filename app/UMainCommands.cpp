// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UMainCommands.h"

#include <QScopeGuard>

#include "app/UMailCommands.h"
#include "app/UdgUserAccounts.h"
#include "app/UfrmMain.h"
#include "company/UEmailBuilders.h"
#include "company/UdmodMain.h"
#include "company/UdmodMain2.h"
#include "mail/UdgAddMailServerWizard.h"
#include "mail/UdlgPaypalOption.h"
#include "platform/db/Session.h"
#include "platform/settings/RegistrySettings.h"
#include "records/UDocOperations.h"
#include "records/UDocTools.h"
#include "records/UdgAccounts.h"
#include "records/UdgCustomDocs.h"
#include "records/UdgCustomers.h"
#include "records/UdgDocList.h"
#include "records/UdgDocument.h"
#include "records/UdgGetDocument.h"
#include "records/UdgImportDocCSV.h"
#include "records/UdgInventoryList.h"
#include "records/UdgInvtSubGrp.h"
#include "records/UdgJobs.h"
#include "records/UdgManageDocLayout.h"
#include "records/UdgManageVouchers.h"
#include "records/UdgNewRcptPymt.h"
#include "records/UdgOptions.h"
#include "records/UdgRcptPymtsList.h"
#include "records/UdgSalesPerson.h"
#include "records/UdgToDoList.h"
#include "records/UdgUnitMeasure.h"
#include "records/UdgVendors.h"
#include "records/UdlgCreateNewDoc.h"
#include "records/UdlgGetDocID.h"
#include "records/UdlgInventVerify.h"
#include "records/UdmodDocData.h"
#include "records/UdmodDocuments.h"
#include "records/UdmodRecordLists.h"
#include "records/UdmodRecords.h"

namespace {

// A canned message of an e-mail type; an empty one when none is stored.
TCannedMessage cannedMessage(TdmodMain2& main2, int emailType)
{
    // Several messages may share one EmailTypeID, but only row 0 is read below, so the one whose
    // MessageName sorts first is used.
    const db::Result r = main2.dbMainSession().select(
        QStringLiteral("SELECT \"Subject\", \"PlainText\", \"MessageText\" FROM "
                       "\"MailBoxCannedMes\" WHERE \"EmailTypeID\" = ? ORDER BY \"MessageName\""),
        {emailType});
    if (r.size() == 0)
        return {};
    // The values fill TCannedMessage by position, so this order has to stay in step with the
    // struct: subject, plain text, message text.
    return {r.value(0, QStringLiteral("Subject")).toString(),
            r.value(0, QStringLiteral("PlainText")).toString(),
            r.value(0, QStringLiteral("MessageText")).toString()};
}

} // namespace

void WireRecordCommands(TfrmMain& window, TdmodRecords& records)
{
    TdmodDocData& docs = records.docData();
    // The handlers set here outlive this call and hold references to the data modules, so
    // `records` and its docData() must live as long as the window can still run a command.
    window.DocTypePermission = [&docs](int type) { return docs.DocTypePermission(type); };
    // The accounts and sales persons windows, with the user's levels for them.
    const TRecipientsPrepare commands = [&window](TdgRecipientsBase& w) {
        // Both buttons run a main window command by name instead of opening the window themselves.
        // The names must match the ones WireWindowCommands registers, or the buttons lose their
        // target.
        w.GoToAccounts = [&window] { window.RunCommand(QStringLiteral("actAccounts")); };
        w.GoToSalesPerson = [&window] { window.RunCommand(QStringLiteral("actSalesPerson")); };
        // A contact's E-mail goes the way of every e-mail of this computer.
        w.ComposeEmailTo = [&window](const QString& name, const QString& email) {
            window.ComposeEmailTo(TDocOperations::FormatAddress(name, email));
        };
    };
    // `commands` is a local, so the customers and vendors handlers each take a copy. The copy
    // itself holds only a reference to the main window.
    window.SetCommandHandler(QStringLiteral("actCustomers"),
                             [&records, &window, commands](TDBPerm level) {
                                 TdgCustomers::Execute(records, level, {}, &window, commands);
                             });
    window.SetCommandHandler(QStringLiteral("actVendors"),
                             [&records, &window, commands](TDBPerm level) {
                                 TdgVendors::Execute(records, level, {}, &window, commands);
                             });
    window.SetCommandHandler(QStringLiteral("actInventoryList"), [&records](TDBPerm level) {
        TdgInventoryList::Execute(records, level, TInventoryMode::Normal);
    });
    window.SetCommandHandler(QStringLiteral("actHistory"), [&records](TDBPerm level) {
        TdgInventoryList::Execute(records, level, TInventoryMode::History);
    });
    window.SetCommandHandler(
        QStringLiteral("actInvtSubGroups"),
        [&records, &window](TDBPerm level) { TdgInvtSubGrp::Execute(records, level, &window); });
    window.SetCommandHandler(QStringLiteral("actUnitMeasure"), [&records, &window](TDBPerm level) {
        TdgUnitMeasure::Execute(records, level, &window);
    });
}

void WireVerifyCommand(TfrmMain& window, TdmodRecords& records,
                       std::function<void()> convertStockMovements)
{
    // The converter is moved into the handler once, then copied into the dialog on each run, so
    // the command can be used again and again.
    window.SetCommandHandler(QStringLiteral("actVerify"),
                             [&window, &records, convert = std::move(convertStockMovements)] {
                                 TdlgInventVerify w(records, &window);
                                 w.ConvertStockMovements = convert;
                                 w.exec();
                             });
}

void WireDocumentEmails(TfrmMain& window, TdmodDocuments& documents, TdmodDocData& docs,
                        TDocOperations& operations, TdModMain& main)
{
    TdmodMain2& main2 = docs.main2();
    // The three callbacks set in this function keep references to the window and the modules, and
    // the voucher and job sheet ones also to `documents` itself. All of these must stay alive and
    // in place while the output module can still send an e-mail.
    documents.ComposeDocumentEmail = [&window, &docs, &operations, &main,
                                      &main2](const QString& file) {
        // The route is asked for at each e-mail, so a change of the e-mail method counts from the
        // next one on.
        const bool mapi = window.EmailMethodIsMAPI();
        const TDocument& current = docs.CurrentDocument;
        TDocumentEmailData data;
        data.ToAddress = operations.GetRecipientEmailAddress();
        data.DocTypeName = current.DocTypeName;
        data.DocNo = current.DocNo;
        data.CompanyName = main2.CurrentCompany.CompanyName;
        data.RecipientName = current.RecipientName;
        data.ContactName = current.ContactName;
        db::Query& types = docs.qDocTypes;
        // The document types are opened only when they are not open yet. The locate below then
        // moves this shared query to the current document's type and leaves it there. When the
        // type is not found, both bodies stay empty, and so no payment link is made either.
        if (!types.isActive())
            main2.OpenDataSet(types);
        if (types.locate({QStringLiteral("ID")}, {current.DocTypeID})) {
            data.BodyPlain = types.value(QStringLiteral("EmailBodyPlain")).toString();
            data.BodyHTML = types.value(QStringLiteral("EmailBodyHTML")).toString();
        }
        TPaypalLinkOptions paypal;
        operations.GetPaypalLinkOptions(paypal);
        // Only the body that this route uses is searched. A %PaypalLink% that stands in the HTML
        // body alone makes no link when the e-mail goes by MAPI, which takes the plain body. Upper
        // and lower case do not matter.
        const QString body = mapi ? data.BodyPlain : data.BodyHTML;
        // The link is only made when the body asks for it: a missing payment page setting must
        // not stop every other e-mail.
        if (body.contains(QStringLiteral("%PaypalLink%"), Qt::CaseInsensitive)) {
            data.PaypalAnchor = main.PaypalLink(paypal);
            // The fully encoded form keeps spaces and other special characters of the address
            // percent-encoded.
            data.PaypalAddress = main.PaypalPaymentURL(paypal).toString(QUrl::FullyEncoded);
        }
        window.EmailBuilders().ComposeDocumentEmail(file, data, mapi);
    };
    documents.ComposeVoucherEmail = [&window, &docs, &documents, &main2](const QString& file,
                                                                         bool payment) {
        const bool mapi = window.EmailMethodIsMAPI();
        // The voucher's reference stands in for the document number while it is sent; the
        // document that was current gets its number back afterwards.
        const QString savedNo = docs.CurrentDocument.DocNo;
        // The guard is set before the number is changed, so the old one comes back on every way
        // out of this callback, an exception included. It holds its own copy of the number.
        const auto restore =
            qScopeGuard([&docs, savedNo] { docs.CurrentDocument.DocNo = savedNo; });
        const QString refNo = documents.VoucherRefNo;
        docs.CurrentDocument.DocNo = refNo;
        // Table and column go together: a payment is looked up as "Payment" by "PaymentRef", a
        // receipt as "Receipt" by "ReceiptRef". Names cannot be bound as parameters, so they are
        // put into the text from these fixed pairs, while the reference itself is bound.
        const QString table = payment ? QStringLiteral("Payment") : QStringLiteral("Receipt");
        const QString refColumn =
            payment ? QStringLiteral("PaymentRef") : QStringLiteral("ReceiptRef");
        // The recipient is reached from the voucher through its main document: MainID, then
        // CustomerID. With left joins a voucher without a document or a recipient still gives a
        // row, only with null fields, which turn into empty strings.
        const db::Result r = main2.dbMainSession().select(
            QStringLiteral("SELECT r.\"Name\", r.\"ContactName\", r.\"Email\" FROM \"%1\" p LEFT "
                           "JOIN \"DocMain\" m ON m.\"ID\" = p.\"MainID\" LEFT JOIN \"Recipient\" "
                           "r ON r.\"ID\" = m.\"CustomerID\" WHERE p.\"%2\" = ?")
                .arg(table, refColumn),
            {refNo});
        QString name;
        QString to;
        // When no voucher has this reference, the name and the address stay empty and the e-mail
        // is composed all the same.
        if (r.size() > 0) {
            name = r.value(0, QStringLiteral("Name")).toString();
            to = TDocOperations::FormatAddress(r.value(0, QStringLiteral("ContactName")).toString(),
                                               r.value(0, QStringLiteral("Email")).toString());
        }
        // Type 42 is the canned message for payments and 40 the one for receipts. The layouts
        // callback of actRcptsPymts tells vouchers apart by the same 42.
        window.EmailBuilders().ComposeVoucherEmail(file, cannedMessage(main2, payment ? 42 : 40),
                                                   to, main2.CurrentCompany.CompanyName, name,
                                                   refNo, mapi);
    };
    documents.ComposeJobSheetEmail = [&window, &docs, &documents, &main2](const QString& file) {
        const bool mapi = window.EmailMethodIsMAPI();
        // The job comes from documents.JobID, which JobSheetOutputOf sets before each output. A
        // job without a customer, or one that is not found, gives an empty name.
        const db::Result r = main2.dbMainSession().select(
            QStringLiteral("SELECT r.\"Name\" FROM \"Job\" j LEFT JOIN \"Recipient\" r ON "
                           "r.\"ID\" = j.\"CustomerID\" WHERE j.\"ID\" = ?"),
            {documents.JobID});
        const QString name =
            r.size() > 0 ? r.value(0, QStringLiteral("Name")).toString() : QString();
        // No recipient address is passed on here, unlike for documents and vouchers. The number is
        // the job's, because withCurrentDocument has made the job sheet the current document by
        // the time this runs.
        window.EmailBuilders().ComposeJobSheetEmail(file, cannedMessage(main2, 11),
                                                    main2.CurrentCompany.CompanyName, name,
                                                    docs.CurrentDocument.DocNo, mapi);
    };
}

// --- document, voucher and job sheet output ------------------------------------------------------

namespace {

// Output of anything but the current document: the module's current document stands for it
// while the output runs and is given back afterwards.
template <class Fn> void withCurrentDocument(TdmodDocData& docs, const TDocument& stand, Fn&& fn)
{
    // This has to be a copy, since the assignment below overwrites the module's own document. The
    // guard comes before that assignment, so the old document returns even when `fn` throws. `fn`
    // must finish its work before it returns: anything it puts off would see the old document
    // again.
    const TDocument saved = docs.CurrentDocument;
    const auto restore = qScopeGuard([&docs, saved] { docs.CurrentDocument = saved; });
    docs.CurrentDocument = stand;
    fn();
}

} // namespace

TJobSheetOutput JobSheetOutputOf(TdmodDocuments& documents, TdmodRecordLists& lists)
{
    const auto run = [&documents, &lists](const std::function<void()>& fn) {
        // The job is the one the shared jobs query stands on when an output starts, not when the
        // output was set up. The query must therefore be on a row at that moment.
        db::Query& jobs = lists.qJobs;
        TDocument sheet;
        sheet.DocID = jobs.value(QStringLiteral("ID")).toString();
        sheet.DocTypeID = doctype::JobSheet;
        sheet.DocTypeName = QStringLiteral("Job Sheet");
        sheet.DocNo = jobs.value(QStringLiteral("JobNo")).toString().trimmed();
        // The job sheet e-mail looks up its customer by this ID. Unlike the current document, it
        // is not put back after the output.
        documents.JobID = sheet.DocID;
        TdmodMain2::OpenOrRefresh(lists.docs().qDocTemplates, true);
        withCurrentDocument(lists.docs(), sheet, fn);
    };
    TJobSheetOutput output;
    // Each callback takes its own copy of `run`, which is a local, but only references to
    // `documents` and the lists. The output must not be used after those are gone.
    output.Preview = [&documents, run](const QString& templateID) {
        run([&] { documents.PreviewDocument(templateID, true); });
    };
    output.Print = [&documents, run](const QString& templateID) {
        run([&] { documents.PrintDocument(templateID, false, true); });
    };
    output.Email = [&documents, run](const QString& templateID) {
        run([&] { documents.EmailJobSheet(templateID); });
    };
    return output;
}

namespace {

// The layouts windows of vouchers and job sheets edit their e-mail texts in the program's HTML
// editor.
void prepareVoucherLayouts(TdgManageVouchers& w, TdmodMain2& main2)
{
    // The editor opens over this layouts window. The callback is stored in the very window it
    // refers to, so it is not to be copied to anything that lives longer.
    w.EditHtmlText = [&main2, &w](const QString& caption, const QString& html) {
        return EditHtmlTextOver(main2.Prompt(), &w, caption, html);
    };
}

// The job sheet output of a jobs window with its layouts dialog, which opens over
// `layoutsParent` (the jobs window once it is made).
TJobSheetOutput jobsWindowOutput(const TCommandModules& m, TdmodDocuments& documents,
                                 QWidget* const& layoutsParent)
{
    TJobSheetOutput sheets = JobSheetOutputOf(documents, m.lists);
    // `layoutsParent` is captured as a reference to the caller's pointer variable, so the parent
    // is read when the dialog opens, not now. That lets the caller make the jobs window afterwards
    // and then point the variable at it; the variable must live as long as this callback can be
    // called.
    sheets.ManageLayouts = [m, &documents, &layoutsParent](const QString& templateID) {
        TdmodMain2& main2 = m.records.docData().main2();
        TdgManageVouchers::Execute(
            m.records.docData(), m.operations, documents, m.main, TdgManageVouchers::JobSheets,
            templateID, layoutsParent,
            [&main2](TdgManageVouchers& w) { prepareVoucherLayouts(w, main2); });
    };
    return sheets;
}

} // namespace

// --- the document window and its layouts -------------------------------------------------------

void ManageDocumentLayouts(const TCommandModules& m, TdmodDocuments& documents, int docTypeID,
                           QWidget* parent)
{
    // The layouts window works on the current document's type; a list asks for the type it
    // shows, and the current document is given back afterwards.
    TdmodDocData& docs = m.records.docData();
    const TDocument saved = docs.CurrentDocument;
    const auto restore = qScopeGuard([&docs, saved] {
        // A unit price format changed in the window holds from now on, for printing too.
        const QString format = docs.CurrentDocument.UnitPriceFormat;
        // The format has to be read before this line, which overwrites it. If the document had
        // format A and the window changed it to B, every field goes back to its saved value and
        // the format is then set to B.
        docs.CurrentDocument = saved;
        docs.CurrentDocument.UnitPriceFormat = format;
    });
    // Only the type ID is replaced; the other fields still describe the document that was current,
    // the type name among them. The ID is narrowed to 16 bits, so it must not exceed 32767.
    docs.CurrentDocument.DocTypeID = static_cast<qint16>(docTypeID);
    TdgManageDocLayout::Execute(
        docs, m.operations, documents, m.main, parent, [&docs](TdgManageDocLayout& w) {
            TdmodMain2& main2 = docs.main2();
            w.EditHtmlText = [&main2, &w](const QString& caption, const QString& html) {
                return EditHtmlTextOver(main2.Prompt(), &w, caption, html);
            };
            // The dialog works on the caller's options directly, and true is returned only when
            // the user accepted it.
            w.EditPaypalLinkOptions = [&main2, &w](TPaypalLinkOptions& options) {
                return EditPaypalLinkOptions(main2, options, false, &w) == QDialog::Accepted;
            };
        });
}

void PrepareDocumentWindow(TdgDocument& w, const TCommandModules& m, TdmodDocuments& documents)
{
    TdmodDocData& docs = m.records.docData();
    // The output module's dialogs open over this window from here on. Nothing in this function
    // puts the old parent back, so a caller that goes on using `documents` after the window is
    // gone must do so, as the document list does.
    documents.DialogParent = &w;
    WireDocumentOutput(w, &documents);
    // The type is read when the command is used, so it is that of the document current at that
    // time.
    w.Commands.OptionsLayouts = [&w, m, &documents, &docs] {
        ManageDocumentLayouts(m, documents, docs.CurrentDocument.DocTypeID, &w);
    };
    // The jobs window prints job sheets here as from the main window; the document stays the
    // current one afterwards.
    w.Commands.EditJobs = [&w, m, &documents] {
        // jobsWindowOutput keeps a reference to this variable, so it has to stay in scope until
        // the jobs window is done with its output.
        QWidget* const parent = &w;
        TdgJobs::Execute(m.lists, jobsWindowOutput(m, documents, parent), &w);
    };
    // A window without tools still gets its output, its commands and its record modules; only the
    // tools' services are left out.
    if (w.Tools) {
        TDocToolServices& services = w.Tools->Services;
        services.Main = &m.main;
        services.Operations = &m.operations;
        services.Records = &m.records;
        // Only the records module is captured, not `m`, which is the caller's struct and may be
        // gone when the tool is used.
        services.ImportLinesFromCSV = [&records = m.records](QWidget* documentWindow) {
            TdgImportDocCSV::Execute(records, documentWindow);
        };
        settings::RegistrySettings* registry = &m.main.RegSettings();
        // This picker fills `chosen` and returns its result, while the one in TCommandModules
        // returns the document itself, or nothing. The two are not interchangeable.
        services.SelectSourceDocument =
            [&docs, &w, registry](int presetType, const QString& caption, TDocument& chosen) {
                return SelectSourceDocument(docs, registry, presetType, caption, chosen, &w);
            };
    }
    w.SetRecordModules(m.records, m.lists);
}

// --- documents ---------------------------------------------------------------------------------

namespace {

// The output module of one window, with the main window's e-mails; it lives as long as the
// window that prints through it.
struct TWindowOutput {
    TWindowOutput(TfrmMain& window, const TCommandModules& m)
        : documents(m.records.docData(), m.operations, m.main)
    {
        // The callbacks set here refer to the `documents` member, so a TWindowOutput must stay
        // where it was made: a copied or moved one would have callbacks that still point at the
        // first. Of `m` only the modules are kept, not the struct.
        WireDocumentEmails(window, documents, m.records.docData(), m.operations, m.main);
    }
    TdmodDocuments documents;
};

void showNewDocument(TfrmMain& window, const TCommandModules& m, TDBPerm level)
{
    // The output is declared before the window, so it is destroyed after it and the window never
    // holds a dead output module.
    TWindowOutput output(window, m);
    TdgDocument w(m.records.docData(), &window);
    PrepareDocumentWindow(w, m, output.documents);
    w.ShowDocument(level, true);
}

} // namespace

void AddNewDocument(TfrmMain& window, const TCommandModules& modules, int docTypeID, TDBPerm level)
{
    {
        // Making the document shows the please-wait panel and leaves it up for the window,
        // which counts its own: it is switched off here, or it would stay over the window.
        const auto hide = qScopeGuard([&window] { window.HidePleaseWait(); });
        modules.records.docData().NewDocument(docTypeID);
    }
    // The inner block has ended by now, so the panel is already hidden when the window opens. The
    // window shows the document that NewDocument has just made current.
    showNewDocument(window, modules, level);
}

bool NewDocumentFrom(TfrmMain& window, const TCommandModules& modules, int docTypeID,
                     int presetType, const QString& caption, TDBPerm level)
{
    // A picker that is not set gives the same false as a cancelled one. In both cases no document
    // has been made and the current one is untouched by this function.
    if (!modules.SelectSourceDocument)
        return false;
    const std::optional<TDocument> source = modules.SelectSourceDocument(presetType, caption);
    if (!source)
        return false;
    {
        // As for a blank one: the panel that making the document leaves up goes.
        const auto hide = qScopeGuard([&window] { window.HidePleaseWait(); });
        modules.operations.CopyFromDocument(true, docTypeID, *source);
    }
    showNewDocument(window, modules, level);
    // True says that the window was shown, not that the user kept the new document.
    return true;
}

// --- the commands --------------------------------------------------------------------------------

void WireWindowCommands(TfrmMain& window, const TCommandModules& modules)
{
    // The handlers outlive this call, so they copy `m` instead of referring to the caller's
    // struct. The copy still refers to the same data modules. A picker that the caller sets in its
    // own struct after this call is not seen.
    const TCommandModules m = modules;
    TdmodMain2& main2 = m.records.main2();
    TdmodRecordLists& lists = m.lists;

    const std::pair<const char*, int> newDocuments[] = {
        {"actNewQuotation", doctype::Quotation},
        {"actNewInvoice", doctype::Invoice},
        {"actNewCreditNote", doctype::CreditNote},
        {"actNewPurchaseOrder", doctype::PurchaseOrder},
        {"actNewStockReceipt", doctype::StockReceipt},
    };
    // `type = type` gives each handler its own copy of the number; the table it comes from ends
    // with this function.
    for (const auto& [command, type] : newDocuments)
        window.SetCommandHandler(QLatin1String(command), [&window, m, type = type](TDBPerm level) {
            AddNewDocument(window, m, type, level);
        });
    // Whether a picker exists is decided once, here. Without one the command gets an empty
    // handler.
    window.SetCommandHandler(
        QStringLiteral("actNewInvoiceFromQuote"),
        m.SelectSourceDocument ? std::function<void(TDBPerm)>([&window, m](TDBPerm level) {
            // The first type is the one to make, the second the one the picker starts from. Both
            // are plain numbers, so swapping them would compile and make a quotation from an
            // invoice. The result is not needed, as a cancelled picker leaves nothing to do.
            NewDocumentFrom(window, m, doctype::Invoice, doctype::Quotation,
                            QStringLiteral("Add A New Invoice From The Following :"), level);
        })
                               : std::function<void(TDBPerm)>());

    // The document list, with the document window and layouts of the main window.
    window.SetCommandHandler(QStringLiteral("actDocumentList"), [&window, m](TDBPerm level) {
        // One output module serves the list and the document windows opened from it. It is
        // declared first so that it outlives them all.
        TWindowOutput output(window, m);
        TdgDocumentList w(m.records.docData(), m.operations, &output.documents,
                          &m.main.RegSettings(), &window);
        output.documents.DialogParent = &w;
        // PrepareDocumentWindow points DialogParent at the document window, which would leave a
        // dead pointer once that window is destroyed. Its destroyed signal therefore sets the list
        // as parent again. The list is the context of the connection, so nothing is called if the
        // list goes first.
        w.PrepareDocumentWindow = [m, &output, &w](TdgDocument& document) {
            PrepareDocumentWindow(document, m, output.documents);
            // Back in the list, output dialogs open over it again.
            QObject::connect(&document, &QObject::destroyed, &w,
                             [&output, &w] { output.documents.DialogParent = &w; });
        };
        w.ManageLayouts = [m, &output, &w](int docTypeID) {
            ManageDocumentLayouts(m, output.documents, docTypeID, &w);
        };
        w.ShowListWithPermission(level);
    });

    // Receipts and payments.
    window.SetCommandHandler(QStringLiteral("actNewReceipt"), [&window, &main2] {
        TdgNewRcptPymt::Execute(main2, rcptpymt::TKind::Receipt, &window);
    });
    window.SetCommandHandler(QStringLiteral("actNewPayment"), [&window, &main2] {
        TdgNewRcptPymt::Execute(main2, rcptpymt::TKind::Payment, &window);
    });
    window.SetCommandHandler(QStringLiteral("actRcptsPymts"), [&window, m](TDBPerm level) {
        TdmodDocData& docs = m.records.docData();
        // The output module comes from the receipts and payments window here, not from a
        // TWindowOutput. The callback wires the e-mails of the module it is handed and adds the
        // layouts dialog to the voucher output.
        TdgRcptPymtsList::Execute(
            m.records.main2(), level, &window, docs, m.operations, m.main,
            [&window, m, &docs](TdmodDocuments& documents, TVoucherOutput& vouchers) {
                WireDocumentEmails(window, documents, docs, m.operations, m.main);
                vouchers.ManageLayouts = [m, &docs, &documents](QWidget* parent, int type,
                                                                const QString& layoutID) {
                    // Type 42 opens the payment vouchers' layouts; any other type opens those of
                    // the receipts.
                    TdgManageVouchers::Execute(docs, m.operations, documents, m.main,
                                               type == 42 ? TdgManageVouchers::PaymentVouchers
                                                          : TdgManageVouchers::ReceiptVouchers,
                                               layoutID, parent, [&docs](TdgManageVouchers& w) {
                                                   prepareVoucherLayouts(w, docs.main2());
                                               });
                };
            });
    });

    // The small master lists.
    window.SetCommandHandler(QStringLiteral("actAccounts"), [&window, &lists](TDBPerm level) {
        TdgAccounts w(lists, &window);
        w.ShowWithPermission(level);
    });
    window.SetCommandHandler(QStringLiteral("actSalesPerson"), [&window, &lists](TDBPerm level) {
        TdgSalesPerson w(lists, &window);
        w.ShowWithPermission(level);
    });
    window.SetCommandHandler(QStringLiteral("actToDoList"), [&window, &lists](TDBPerm level) {
        TdgToDoList w(lists, &window);
        w.ShowWithPermission(level);
    });
    window.SetCommandHandler(QStringLiteral("actJobs"), [&window, m](TDBPerm level) {
        TWindowOutput output(window, m);
        // The layouts dialog opens over the jobs window, which is made next.
        QWidget* layoutsParent = &window;
        TdgJobs w(m.lists, jobsWindowOutput(m, output.documents, layoutsParent), &window);
        // The job sheet output made above holds a reference to this variable, so the change
        // reaches it: layouts opened from now on have the jobs window as their parent instead of
        // the main window.
        layoutsParent = &w;
        output.documents.DialogParent = &w;
        w.ShowWithPermission(level);
    });

    // Users and the company.
    window.SetCommandHandler(QStringLiteral("actUserAccounts"), [&window, &main2](TDBPerm level) {
        TdgUserAccounts w(main2, &window);
        w.ShowWithPermission(level);
    });
    window.SetCommandHandler(QStringLiteral("actCompanyInfo"), [&window, m](TDBPerm level) {
        TdgOptions w(m.records.docData(), m.main, m.client, &window);
        w.GoToAccounts = [&window] { window.RunCommand(QStringLiteral("actAccounts")); };
        w.EditPaypalDefaults = [&w, m] { EditPaypalDefaults(m.records.docData().main2(), &w); };
        // Without a client module both mail server callbacks stay unset. The wizard callback
        // dereferences the pointer without a test of its own and relies on this one.
        if (m.client) {
            w.EditMailServers = [&window] { window.RunCommand(QStringLiteral("aMailServers")); };
            w.AddMailServer = [&w, m] {
                // The prompt and the country are fetched when the wizard is started, so they
                // belong to the company open at that time.
                RunAddMailServerWizard(*m.client, m.records.docData().main2().Prompt(),
                                       CompanyBasedIn(m.records.docData().main2()), &w);
            };
        }
        w.ShowWithPermission(level);
    });

    // Custom document types.
    window.SetCommandHandler(QStringLiteral("actCustomDocTypes"), [&window, &lists](TDBPerm level) {
        TdgCustomDocs w(lists, &window);
        w.ShowWithPermission(level);
    });
    window.SetCommandHandler(QStringLiteral("actCreateCustomDoc"), [&window, &lists] {
        TdlgCreateNewDoc::CreateCustomDocType(lists, &window);
    });
    // This is a callback of the window, not a command, so it gets no permission level, and its
    // caller chooses the parent.
    window.CustomDocTypeChooser = [&lists](QWidget* parent) {
        return TdlgGetDocID::SelectCustomDocType(lists, parent);
    };
}
