// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// One outgoing e-mail and the bytes the program writes for it (RFC 5322 with MIME).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace mail {

// One mailbox: an optional display name and an address. CR and LF never survive into a header.
struct Address {
    QString name;
    QString address;

    bool isEmpty() const { return address.trimmed().isEmpty(); }
    // `"Name" <address>` or the bare address when there is no name; the text of the delivery log.
    QString toDisplayText() const;
    friend bool operator==(const Address&, const Address&) = default;
};

// Reads a list of mailboxes as users type it: separated by commas or semicolons, each either a
// bare address or `Name <address>` (the name may be quoted, with \" and \\ inside the quotes).
// Blank items are skipped. Throws MailError(Message) naming the first item that is not a
// plausible address.
QList<Address> parseAddressList(const QString& text);
// The addresses of a list as one text, separated by ", " (see Address::toDisplayText).
QString formatAddressList(const QList<Address>& list);
// The address a record gives: empty without an address, `<address>` without a name, else
// `"Name" <address>` with `"` and `\` of the name escaped, so parseAddressList reads it back.
QString formatAddress(const QString& name, const QString& address);

// An e-mail as the program sends it: multipart/mixed holding the body and then one part per
// attachment, in list order. Bcc recipients travel only in the envelope, never in a header.
class MailMessage {
public:
    Address from;
    Address sender; // written as a Sender header when its address differs from From's or is set
    QList<Address> to;
    QList<Address> cc;
    QList<Address> bcc;
    QString subject;
    QString htmlBody;        // a complete HTML document; sent as text/html
    QString plainBody;       // used as text/plain when htmlBody is empty (the test mail)
    QStringList attachments; // full paths, sent in this order
    QString mailer;          // X-Mailer value; no header when empty
    QDateTime date;          // Date header; the current time when invalid

    // The envelope: the sender address and every To, Cc and Bcc address, duplicates removed.
    QString envelopeFrom() const;
    QStringList envelopeRecipients() const;

    // Throws MailError(Message) when the message cannot go out: no From address, no recipient,
    // a missing or unreadable attachment. Called by writeMime(), so before any connection.
    void check() const;

    // The complete message with CRLF line ends: Date, From, Sender, To, Cc, Subject,
    // Message-ID, MIME-Version and the parts. Header texts outside ASCII are RFC 2047 encoded,
    // the HTML part is UTF-8 quoted-printable, each attachment base64 with its type from the
    // file's extension and its name in RFC 2231 form. Throws as check() does.
    QByteArray writeMime() const;
};

// The MIME type the program gives a file by its extension ("application/pdf"); unknown
// extensions give "application/octet-stream".
QString mimeTypeForFile(const QString& fileName);

} // namespace mail
