// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "app/UMainCommands.h"

#include <QScopeGuard>

#include "app/UEmailBuilders.h"
#include "app/UdmodMain.h"
#include "app/UdmodMain2.h"
#include "app/UfrmMain.h"
#include "platform/db/Session.h"
#include "records/UDocOperations.h"
#include "records/UdgCustomers.h"
#include "records/UdgInventoryList.h"
#include "records/UdgInvtSubGrp.h"
#include "records/UdgUnitMeasure.h"
#include "records/UdgVendors.h"
#include "records/UdmodDocData.h"
#include "records/UdmodDocuments.h"
#include "records/UdmodRecords.h"

namespace {

// A canned message of an e-mail type; an empty one when none is stored.
TCannedMessage cannedMessage(TdmodMain2& main2, int emailType)
{
    const db::Result r = main2.dbMainSession().select(
        QStringLiteral("SELECT \"Subject\", \"PlainText\", \"MessageText\" FROM "
                       "\"MailBoxCannedMes\" WHERE \"EmailTypeID\" = ? ORDER BY \"MessageName\""),
        {emailType});
    if (r.size() == 0)
        return {};
    return {r.value(0, QStringLiteral("Subject")).toString(),
            r.value(0, QStringLiteral("PlainText")).toString(),
            r.value(0, QStringLiteral("MessageText")).toString()};
}

} // namespace

void WireRecordCommands(TfrmMain& window, TdmodRecords& records)
{
    TdmodDocData& docs = records.docData();
    window.DocTypePermission = [&docs](int type) { return docs.DocTypePermission(type); };
    window.SetCommandHandler(QStringLiteral("actCustomers"), [&records, &window](TDBPerm level) {
        TdgCustomers::Execute(records, level, {}, &window);
    });
    window.SetCommandHandler(QStringLiteral("actVendors"), [&records, &window](TDBPerm level) {
        TdgVendors::Execute(records, level, {}, &window);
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

void WireDocumentEmails(TfrmMain& window, TdmodDocuments& documents, TdmodDocData& docs,
                        TDocOperations& operations, TdModMain& main)
{
    TdmodMain2& main2 = docs.main2();
    documents.ComposeDocumentEmail = [&window, &docs, &operations, &main,
                                      &main2](const QString& file) {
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
        if (!types.isActive())
            main2.OpenDataSet(types);
        if (types.locate({QStringLiteral("ID")}, {current.DocTypeID})) {
            data.BodyPlain = types.value(QStringLiteral("EmailBodyPlain")).toString();
            data.BodyHTML = types.value(QStringLiteral("EmailBodyHTML")).toString();
        }
        TPaypalLinkOptions paypal;
        operations.GetPaypalLinkOptions(paypal);
        const QString body = mapi ? data.BodyPlain : data.BodyHTML;
        // The link is only made when the body asks for it: a missing payment page setting must
        // not stop every other e-mail.
        if (body.contains(QStringLiteral("%PaypalLink%"), Qt::CaseInsensitive)) {
            data.PaypalAnchor = main.PaypalLink(paypal);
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
        const auto restore =
            qScopeGuard([&docs, savedNo] { docs.CurrentDocument.DocNo = savedNo; });
        const QString refNo = documents.VoucherRefNo;
        docs.CurrentDocument.DocNo = refNo;
        const QString table = payment ? QStringLiteral("Payment") : QStringLiteral("Receipt");
        const QString refColumn =
            payment ? QStringLiteral("PaymentRef") : QStringLiteral("ReceiptRef");
        const db::Result r = main2.dbMainSession().select(
            QStringLiteral("SELECT r.\"Name\", r.\"ContactName\", r.\"Email\" FROM \"%1\" p LEFT "
                           "JOIN \"DocMain\" m ON m.\"ID\" = p.\"MainID\" LEFT JOIN \"Recipient\" "
                           "r ON r.\"ID\" = m.\"CustomerID\" WHERE p.\"%2\" = ?")
                .arg(table, refColumn),
            {refNo});
        QString name;
        QString to;
        if (r.size() > 0) {
            name = r.value(0, QStringLiteral("Name")).toString();
            to = TDocOperations::FormatAddress(r.value(0, QStringLiteral("ContactName")).toString(),
                                               r.value(0, QStringLiteral("Email")).toString());
        }
        window.EmailBuilders().ComposeVoucherEmail(file, cannedMessage(main2, payment ? 42 : 40),
                                                   to, main2.CurrentCompany.CompanyName, name,
                                                   refNo, mapi);
    };
    documents.ComposeJobSheetEmail = [&window, &docs, &documents, &main2](const QString& file) {
        const bool mapi = window.EmailMethodIsMAPI();
        const db::Result r = main2.dbMainSession().select(
            QStringLiteral("SELECT r.\"Name\" FROM \"Job\" j LEFT JOIN \"Recipient\" r ON "
                           "r.\"ID\" = j.\"CustomerID\" WHERE j.\"ID\" = ?"),
            {documents.JobID});
        const QString name =
            r.size() > 0 ? r.value(0, QStringLiteral("Name")).toString() : QString();
        window.EmailBuilders().ComposeJobSheetEmail(file, cannedMessage(main2, 11),
                                                    main2.CurrentCompany.CompanyName, name,
                                                    docs.CurrentDocument.DocNo, mapi);
    };
}
