// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "company/UEmailBuilders.h"

#include "platform/core/Error.h"

// Turns a request to e-mail something into a filled TEmailProperties and hands it to one of the
// dialogs in route_. The Compose methods collect address, attachment, subject and body, run the
// texts through the placeholder functions, and end in send(), which picks the dialog by `mapi`.
// That same flag decides the body: plain text with raw values for the mail client, HTML with
// escaped values otherwise. FillPlaceholders does the replacing for the document, voucher and job
// sheet variants, which only supply their own lists of names. Nothing is kept between calls except
// the reference to the route, so that object must outlive the builder.
QString FillPlaceholders(const QString& text, const TPlaceholderValues& values, bool html,
                         const TPlaceholderValues& markup)
{
    QString out;
    // Only a starting size: values longer than their placeholders make the result grow beyond it.
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        bool matched = false;
        if (text.at(i) == QLatin1Char('%')) {
            // The names are tried in list order and the first match wins. An empty value simply
            // removes its placeholder.
            for (const auto& [name, value] : values) {
                if (QStringView(text).mid(i).startsWith(name, Qt::CaseInsensitive)) {
                    out += html ? value.toHtmlEscaped() : value;
                    // Skips the placeholder in the source text. The inserted value sits only in
                    // `out`, so it is not scanned again.
                    i += name.size();
                    matched = true;
                    break;
                }
            }
            for (const auto& [name, value] : markup) {
                // Stops after a hit in `values` as well as after one in this loop, so one round of
                // the outer loop replaces at most one placeholder.
                if (matched)
                    break;
                if (QStringView(text).mid(i).startsWith(name, Qt::CaseInsensitive)) {
                    out += value;
                    i += name.size();
                    matched = true;
                }
            }
        }
        // A percent sign that starts no known name is copied like any other character, so "100%
        // paid" and an unknown "%Foo%" come out unchanged.
        if (!matched)
            out += text.at(i++);
    }
    return out;
}

QString FillDocumentPlaceholders(const QString& text, const QString& recipientName,
                                 const QString& docTypeName, const QString& docNo,
                                 const QString& contactName, bool html)
{
    return FillPlaceholders(text,
                            {{QStringLiteral("%ContactName%"), contactName},
                             {QStringLiteral("%CustomerName%"), recipientName},
                             {QStringLiteral("%DocNumber%"), docNo},
                             {QStringLiteral("%DocName%"), docTypeName}},
                            html);
}

// Works apart from FillPlaceholders because the two forms of the text need different values: the
// ready-made anchor, which must not be escaped, or the bare address.
QString FillPaypalLinkPlaceholder(const QString& text, const QString& anchorHtml,
                                  const QString& paymentAddress, bool html)
{
    // The anchor is already HTML; only the plain form is a value of its own.
    QString out;
    const QString name = QStringLiteral("%PaypalLink%");
    qsizetype from = 0;
    for (;;) {
        // For "Pay: %PaypalLink%." the name is found at 5 and is 12 long, so "Pay: " is copied,
        // the link is added and the search goes on at 17, which leaves the full stop for the final
        // append.
        const qsizetype at = text.indexOf(name, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        out += html ? anchorHtml : paymentAddress;
        from = at + name.size();
    }
    // Adds what follows the last placeholder, or the whole text when there was none.
    out += QStringView(text).mid(from);
    return out;
}

QString FillVoucherPlaceholders(const QString& text, const QString& companyName,
                                const QString& recipientName, const QString& refNo, bool html)
{
    return FillPlaceholders(text,
                            {{QStringLiteral("%OwnCompanyName%"), companyName},
                             {QStringLiteral("%RecipientName%"), recipientName},
                             {QStringLiteral("%RefNo%"), refNo}},
                            html);
}

QString FillJobSheetPlaceholders(const QString& text, const QString& companyName,
                                 const QString& recipientName, const QString& jobNo, bool html)
{
    return FillPlaceholders(text,
                            {{QStringLiteral("%OwnCompanyName%"), companyName},
                             {QStringLiteral("%RecipientName%"), recipientName},
                             {QStringLiteral("%JobNo%"), jobNo}},
                            html);
}

// Each callback is tested before use because an empty std::function would throw
// std::bad_function_call instead of a message meant for the user. The last two arguments reach
// only the send dialog; the mail client route has no use for them.
void TEmailBuilders::send(const TEmailProperties& email, bool mapi, bool logDelivery,
                          bool offerPaypal)
{
    if (mapi) {
        if (!route_.ShowQuickEmailDialog)
            throw core::Error(QStringLiteral("Sending through the default mail client is not "
                                             "available yet"));
        route_.ShowQuickEmailDialog(email);
        return;
    }
    if (!route_.ShowSendEmailDialog)
        throw core::Error(QStringLiteral("The send dialog is not available yet"));
    route_.ShowSendEmailDialog(email, logDelivery, offerPaypal);
}

void TEmailBuilders::ComposeDocumentEmail(const QString& attachment, const TDocumentEmailData& data,
                                          bool mapi)
{
    TEmailProperties email;
    email.ToAddress = data.ToAddress;
    email.Attachments = attachment;
    // Filling all three markers in a single arg() call keeps a "%1" inside a name or number from
    // being taken for a marker. Type "Invoice" and number "1001" give "Invoice 1001 From " and the
    // company name.
    email.Subject =
        QStringLiteral("%1 %2 From %3").arg(data.DocTypeName, data.DocNo, data.CompanyName);
    // Chooses the source text and the escaping together; the two must agree, or escaped characters
    // would show up in a plain text body.
    const bool html = !mapi;
    const QString body =
        FillDocumentPlaceholders(html ? data.BodyHTML : data.BodyPlain, data.RecipientName,
                                 data.DocTypeName, data.DocNo, data.ContactName, html);
    // Second pass over the body, which already has its document values in it.
    email.Body = FillPaypalLinkPlaceholder(body, data.PaypalAnchor, data.PaypalAddress, html);
    // Documents are the one kind of e-mail here that asks for delivery logging and the PayPal
    // button.
    send(email, mapi, true, true);
}

void TEmailBuilders::ComposeVoucherEmail(const QString& attachment, const TCannedMessage& canned,
                                         const QString& toAddress, const QString& companyName,
                                         const QString& recipientName, const QString& refNo,
                                         bool mapi)
{
    TEmailProperties email;
    email.ToAddress = toAddress;
    email.Attachments = attachment;
    // The subject line is plain text on both routes.
    email.Subject =
        FillVoucherPlaceholders(canned.Subject, companyName, recipientName, refNo, false);
    // The last argument is the inverse of `mapi`, so values are escaped exactly when the HTML text
    // was picked.
    email.Body = FillVoucherPlaceholders(mapi ? canned.PlainText : canned.HTMLText, companyName,
                                         recipientName, refNo, !mapi);
    send(email, mapi, false, false);
}

// No recipient address is passed in, so ToAddress stays empty in the dialog.
void TEmailBuilders::ComposeJobSheetEmail(const QString& attachment, const TCannedMessage& canned,
                                          const QString& companyName, const QString& recipientName,
                                          const QString& jobNo, bool mapi)
{
    TEmailProperties email;
    email.Attachments = attachment;
    email.Subject =
        FillJobSheetPlaceholders(canned.Subject, companyName, recipientName, jobNo, false);
    email.Body = FillJobSheetPlaceholders(mapi ? canned.PlainText : canned.HTMLText, companyName,
                                          recipientName, jobNo, !mapi);
    send(email, mapi, false, false);
}

void TEmailBuilders::ComposeReportEmail(const QString& attachment, const QString& companyName,
                                        bool mapi)
{
    TEmailProperties email;
    email.Attachments = attachment;
    email.Subject = QStringLiteral("Report From %1").arg(companyName);
    // The wording is fixed and the company name goes into the subject only, so nothing here needs
    // escaping.
    email.Body = mapi ? QStringLiteral("We attach our report for your kind attention. ")
                      : QStringLiteral("<html><head></head><body><p>We attach our report for "
                                       "your kind attention.</p></body></html>");
    send(email, mapi, false, false);
}

// Subject and body stay empty; the address is handed on exactly as the caller formatted it.
void TEmailBuilders::ComposeEmailTo(const QString& formattedAddress, bool mapi)
{
    TEmailProperties email;
    email.ToAddress = formattedAddress;
    send(email, mapi, false, false);
}

// Starts a blank e-mail. The built-in route has its own callback for this, which takes no e-mail
// at all, so send() is used for the mail client only.
void TEmailBuilders::QuickEmail(bool mapi)
{
    if (mapi) {
        TEmailProperties email;
        email.Subject = QStringLiteral("Subject : ");
        send(email, true, false, false);
        return;
    }
    if (!route_.ShowNewSendEmailDialog)
        throw core::Error(QStringLiteral("The send dialog is not available yet"));
    route_.ShowNewSendEmailDialog();
}
