// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The e-mail requests that the main window builds for documents, vouchers, job sheets, reports
// and contacts, the filling of their placeholders, and the hand-over to the e-mail route of
// this computer (the default mail client or the built-in send dialog).
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QString>

// One e-mail to be sent. Attachments holds one full path a line; Body is HTML for the built-in
// sending and plain text for the default mail client.
struct TEmailProperties {
    QString ToAddress;
    QString CCAddress;
    QString Attachments;
    QString Subject;
    QString Body;
};

// The two routes. The send dialog is told whether to record the current document's delivery
// after a successful send and whether to offer its PayPal button.
struct TEmailRoute {
    std::function<void(const TEmailProperties&)> ShowQuickEmailDialog;
    std::function<void(const TEmailProperties&, bool logDelivery, bool offerPaypal)>
        ShowSendEmailDialog;
    std::function<void()> ShowNewSendEmailDialog;
    // The HTML text editor of every e-mail text: the text is edited in place; true when the
    // user saved it.
    std::function<bool(const QString& caption, QString& html)> EditHtmlText;
};

using TPlaceholderValues = std::vector<std::pair<QString, QString>>;

// Replaces every placeholder ("%Name%", any letter case) in one pass, so a value that contains a
// placeholder's text is left as it is. In an HTML text every value is HTML-escaped; `markup`
// values are HTML already and go in as they are.
QString FillPlaceholders(const QString& text, const TPlaceholderValues& values, bool html,
                         const TPlaceholderValues& markup = {});

QString FillDocumentPlaceholders(const QString& text, const QString& recipientName,
                                 const QString& docTypeName, const QString& docNo,
                                 const QString& contactName, bool html);
// "%PaypalLink%": the HTML anchor in an HTML text, the bare payment address in a plain one.
QString FillPaypalLinkPlaceholder(const QString& text, const QString& anchorHtml,
                                  const QString& paymentAddress, bool html);
// "%OwnCompanyName%", "%RecipientName%", "%RefNo%" of a voucher.
QString FillVoucherPlaceholders(const QString& text, const QString& companyName,
                                const QString& recipientName, const QString& refNo, bool html);
// "%OwnCompanyName%", "%RecipientName%", "%JobNo%" of a job sheet.
QString FillJobSheetPlaceholders(const QString& text, const QString& companyName,
                                 const QString& recipientName, const QString& jobNo, bool html);

// What a document e-mail is made of, read by the caller from the current document and its type.
struct TDocumentEmailData {
    QString ToAddress;
    QString DocTypeName;
    QString DocNo;
    QString CompanyName;
    QString RecipientName;
    QString ContactName;
    QString BodyPlain;
    QString BodyHTML;
    QString PaypalAnchor;
    QString PaypalAddress;
};

// A canned message of one e-mail type; an empty one when none is stored.
struct TCannedMessage {
    QString Subject;
    QString PlainText;
    QString HTMLText;
};

// Builds the requests and hands each to the route chosen by `mapi` (true: the default mail
// client). A route that is not there throws with the user's message.
class TEmailBuilders {
public:
    explicit TEmailBuilders(TEmailRoute& route)
        : route_(route)
    {}

    void ComposeDocumentEmail(const QString& attachment, const TDocumentEmailData& data, bool mapi);
    void ComposeVoucherEmail(const QString& attachment, const TCannedMessage& canned,
                             const QString& toAddress, const QString& companyName,
                             const QString& recipientName, const QString& refNo, bool mapi);
    void ComposeJobSheetEmail(const QString& attachment, const TCannedMessage& canned,
                              const QString& companyName, const QString& recipientName,
                              const QString& jobNo, bool mapi);
    void ComposeReportEmail(const QString& attachment, const QString& companyName, bool mapi);
    void ComposeEmailTo(const QString& formattedAddress, bool mapi);
    void QuickEmail(bool mapi);

private:
    void send(const TEmailProperties& email, bool mapi, bool logDelivery, bool offerPaypal);
    TEmailRoute& route_;
};
