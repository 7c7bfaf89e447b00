// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/mail/MailMessage.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QUrl>

#include "platform/mail/Error.h"

namespace mail {

namespace {

// Turns a message's fields into its wire bytes and converts between typed address lists and
// mailboxes. writeMime() runs check() first, loads the attachments, then builds headers, body and
// parts from the helpers below. Texts supplied by the caller lose their line breaks in
// headerText() before they are encoded for a header, and folded() then breaks long lines.
// wireAddress() gives the headers, the envelope and the checks the same form of an address.
// Unusable input surfaces as a MailError of kind Message.
constexpr char kCrlf[] = "\r\n";

// A header input never carries a line break: it would end the header and start another.
QString headerText(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.remove(QChar(0));
    return text;
}

bool isAscii(const QString& text)
{
    // A tab passes; other control characters and DEL (127) do not, so unstructured() encodes a
    // text that holds them.
    for (QChar c : text)
        if (c.unicode() > 126 || (c.unicode() < 32 && c != QLatin1Char('\t')))
            return false;
    return true;
}

// An address as it goes on the wire: trimmed, without line breaks, an international domain
// name in its ASCII form. A local part outside ASCII stays, and check() refuses it.
QString wireAddress(const QString& address)
{
    QString clean = headerText(address).trimmed();
    qsizetype at = clean.lastIndexOf(QLatin1Char('@'));
    if (at < 0 || isAscii(clean.mid(at + 1)))
        return clean;
    // toAce() gives nothing for a domain it cannot convert. The address then stays as typed, and
    // check() refuses it.
    QByteArray ace = QUrl::toAce(clean.mid(at + 1));
    return ace.isEmpty() ? clean : clean.left(at + 1) + QString::fromLatin1(ace);
}

// The inside of a quoted display name.
QString quotedText(QString text)
{
    // Backslashes go first; the other way round, those added before quotes would be doubled. a"b\c
    // becomes a\"b\\c.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return text;
}

QString unquotedText(const QString& text)
{
    // Reverses quotedText(): each escaping backslash is dropped and the character after it kept. A
    // backslash at the very end has nothing to escape and stays.
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size())
            ++i;
        result += text[i];
    }
    return result;
}

// Tests the shape only: one @ with something on both sides, no blanks or list punctuation, no
// doubled dot and no dot at either end. Letters outside ASCII and a domain without a dot pass
// here.
bool isPlausibleAddress(const QString& address)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[^\s@<>(),;:"\[\]\\]+@[^\s@<>(),;:"\[\]\\.][^\s@<>(),;:"\[\]\\]*$)"));
    return pattern.match(address).hasMatch() && !address.endsWith(QLatin1Char('.')) &&
           !address.startsWith(QLatin1Char('.')) && !address.contains(QStringLiteral(".."));
}

// RFC 2047 encoded words ("=?UTF-8?B?...?="), each at most 75 characters and never splitting a
// character, joined by folding white space.
QByteArray encodedWords(const QString& text)
{
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character held in two QChars and is converted as a whole, since
        // its halves have no UTF-8 form of their own. With 34 bytes collected, a 3-byte letter
        // would make 37 and so starts a new word.
        qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QByteArray bytes = text.mid(i, n).toUtf8();
        i += n - 1;
        if (chunk.size() + bytes.size() > 36) { // 36 bytes give 48 base64 characters
            words.append(chunk);
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words.append(chunk);
    QByteArray out;
    for (const QByteArray& word : words) {
        // Readers drop the blank between adjacent encoded words, so it adds nothing to the text,
        // yet folded() can break there.
        if (!out.isEmpty())
            out += ' ';
        out += "=?UTF-8?B?" + word.toBase64() + "?=";
    }
    return out;
}

// Folds a header line at its blanks so that no line passes 76 characters where a blank
// allows it; unfolding gives the line back unchanged.
QByteArray folded(const QByteArray& line)
{
    QByteArray out;
    qsizetype start = 0; // start of the current output line within `line`
    qsizetype lastBlank = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A blank that opens an output line does not count, because breaking there would produce
        // an empty line.
        if (line.at(i) == ' ' && i > start)
            lastBlank = i;
        if (i - start >= 76 && lastBlank > start) {
            out += line.mid(start, lastBlank - start);
            out += "\r\n";
            // The blank itself opens the next line, which marks it as a continuation. It was the
            // latest blank seen, so nothing after it needs scanning again. A word longer than the
            // limit stays whole.
            start = lastBlank;
            lastBlank = -1;
        }
    }
    out += line.mid(start);
    return out + kCrlf;
}

// A header's unstructured text: as it is when plain ASCII, encoded words otherwise.
QByteArray unstructured(const QString& text)
{
    QString clean = headerText(text);
    // Plain text containing =? is encoded as well, otherwise a reader could take it for an encoded
    // word and decode it.
    if (isAscii(clean) && !clean.contains(QStringLiteral("=?")))
        return clean.toLatin1();
    return encodedWords(clean);
}

QByteArray displayName(const QString& name)
{
    QString clean = headerText(name).trimmed();
    if (!isAscii(clean) || clean.contains(QStringLiteral("=?")))
        return encodedWords(clean);
    // A name made of these characters needs no quotes. A comma, as in Sales, North, would split
    // the mailbox in two, so such a name gets the quoted form.
    static const QRegularExpression atom(QStringLiteral(R"(^[A-Za-z0-9!#$%&'*+/=?^_`{|}~ -]*$)"));
    if (atom.match(clean).hasMatch())
        return clean.toLatin1();
    QString quoted = clean;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return '"' + quoted.toLatin1() + '"';
}

QByteArray mailbox(const Address& a)
{
    QByteArray address = wireAddress(a.address).toUtf8();
    if (headerText(a.name).trimmed().isEmpty())
        return address;
    return displayName(a.name) + " <" + address + '>';
}

QByteArray addressHeader(const char* name, const QList<Address>& list)
{
    QByteArray line = QByteArray(name) + ':';
    // The blank before each mailbox gives folded() a place to break between addresses.
    for (qsizetype i = 0; i < list.size(); ++i)
        line += (i > 0 ? ", " : " ") + mailbox(list.at(i));
    return folded(line);
}

QByteArray rfc5322Date(const QDateTime& when)
{
    QDateTime local = when.isValid() ? when : QDateTime::currentDateTime();
    // Seconds become minutes, and the sign is taken before abs() removes it. -12600 gives -210,
    // then 210 / 60 = 3 and 210 % 60 = 30, written as -0330.
    int offset = local.offsetFromUtc() / 60;
    QChar sign = offset < 0 ? QLatin1Char('-') : QLatin1Char('+');
    offset = std::abs(offset);
    // The C locale keeps day and month names English whatever the system's language, as the header
    // format demands.
    return QLocale::c()
        .toString(local, QStringLiteral("ddd, d MMM yyyy HH:mm:ss "))
        .append(sign)
        .append(QStringLiteral("%1%2")
                    .arg(offset / 60, 2, 10, QLatin1Char('0'))
                    .arg(offset % 60, 2, 10, QLatin1Char('0')))
        .toLatin1();
}

QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& c : raw)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return raw.toHex();
}

QByteArray messageId(const Address& from)
{
    QString domain = wireAddress(from.address).section(QLatin1Char('@'), 1);
    // The x@ in front lets the address test judge a bare domain. One that is empty or fails is
    // replaced, so the identifier still has a usable right side.
    if (domain.isEmpty() || !isPlausibleAddress(QStringLiteral("x@") + domain))
        domain = QStringLiteral("zolvo.invalid");
    return '<' + QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + '.' + randomHex(8) +
           '@' + domain.toUtf8() + '>';
}

// Quoted-printable (RFC 2045) of text with CRLF line ends, lines at most 76 characters.
QByteArray quotedPrintable(const QString& text)
{
    QString normal = text;
    // CRLF goes first, so that it does not become two line ends when lone CRs are replaced next.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QList<QByteArray> lines = normal.toUtf8().split('\n');
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(normal.size() * 11 / 10 + 16);
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const QByteArray& line = lines.at(l);
        qsizetype column = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            // Unsigned, because where char is signed a byte above 127 would be negative and index
            // outside hex. 0xE2 picks hex[14] and hex[2], written as =E2.
            auto c = static_cast<unsigned char>(line.at(i));
            // A blank that ends its line is written as =20 or =09, because mail systems may strip
            // trailing white space.
            bool last = i + 1 == line.size();
            // A leading dot is encoded so that no relay mistakes it for the end of the data.
            bool literal = (c >= 33 && c <= 126 && c != '=' && !(c == '.' && column == 0)) ||
                           ((c == ' ' || c == '\t') && !last);
            int width = literal ? 1 : 3;
            // A soft break needs one column for its =, so a character with more to follow must end
            // by column 75, while the last one may use the 76th. At column 74 an encoded byte
            // would reach 77 and moves to the next line.
            if (column + width > (last ? 76 : 75)) {
                out += "=\r\n";
                column = 0;
            }
            if (literal) {
                out += static_cast<char>(c);
            } else {
                out += '=';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
            column += width;
        }
        if (l + 1 < lines.size())
            out += kCrlf;
    }
    return out + kCrlf;
}

QByteArray base64Lines(const QByteArray& data)
{
    QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    // A full line of 76 characters holds 57 bytes. 100 bytes encode to 136 characters, written as
    // lines of 76 and 60; empty data gives no line at all.
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        out.append(encoded.constData() + i, std::min<qsizetype>(76, encoded.size() - i));
        out += kCrlf;
    }
    return out;
}

// RFC 2231 parameter: plain when it is simple ASCII, otherwise UTF-8 percent-encoded, split
// into numbered sections so that no header line grows long.
QByteArray parameter(const char* name, const QString& value)
{
    QString clean = headerText(value);
    static const QRegularExpression simple(QStringLiteral(R"(^[A-Za-z0-9 !#$&+.^_`{}~()-]*$)"));
    if (simple.match(clean).hasMatch() && clean.size() <= 60)
        return QByteArray(name) + "=\"" + clean.toLatin1() + '"';
    // Blanks and percent signs are encoded too, so each % in the result starts a triplet, which
    // the splitting below counts on.
    QByteArray encoded = clean.toUtf8().toPercentEncoding("!#$&+.^_`{}~-");
    if (encoded.size() <= 60)
        return QByteArray(name) + "*=UTF-8''" + encoded;
    QByteArray out;
    int section = 0;
    for (qsizetype i = 0; i < encoded.size(); ++section) {
        qsizetype n = std::min<qsizetype>(48, encoded.size() - i);
        // A %XX triplet stays whole.
        if (i + n < encoded.size()) {
            // A % in the last place of the section would leave both digits behind, one in the
            // place before it would leave one. Backing up by 1 or 2 moves the whole triplet to the
            // next section.
            if (encoded.at(i + n - 1) == '%')
                n -= 1;
            else if (encoded.at(i + n - 2) == '%')
                n -= 2;
        }
        if (section > 0)
            out += "; ";
        // Only section 0 names the character set. The star after the number marks a
        // percent-encoded section: name*0*=UTF-8''..., then name*1*=...
        out += QByteArray(name) + '*' + QByteArray::number(section) + '*' + '=' +
               (section == 0 ? "UTF-8''" : "") + encoded.mid(i, n);
        i += n;
    }
    return out;
}

} // namespace

QString Address::toDisplayText() const
{
    QString clean = headerText(address).trimmed();
    QString shown = headerText(name).trimmed();
    if (shown.isEmpty())
        return clean;
    return QStringLiteral("\"%1\" <%2>").arg(quotedText(shown), clean);
}

QList<Address> parseAddressList(const QString& text)
{
    QList<Address> result;
    QStringList items;
    QString current;
    bool quoted = false;
    bool angle = false;
    bool escaped = false;
    // Separators count only outside quotes and angle brackets, so the comma in "Sales, North"
    // <...> stays in its item. Quotes and backslashes are kept there for unquotedText() to
    // resolve.
    for (QChar c : headerText(text)) {
        if (escaped) {
            escaped = false;
        } else if (c == QLatin1Char('\\') && quoted) {
            escaped = true;
        } else if (c == QLatin1Char('"') && !angle)
            quoted = !quoted;
        else if (c == QLatin1Char('<') && !quoted)
            angle = true;
        else if (c == QLatin1Char('>') && !quoted)
            angle = false;
        if (!quoted && !angle && (c == QLatin1Char(',') || c == QLatin1Char(';'))) {
            items.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    items.append(current);
    for (const QString& raw : std::as_const(items)) {
        QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        Address a;
        qsizetype open = item.lastIndexOf(QLatin1Char('<'));
        if (open >= 0 && item.endsWith(QLatin1Char('>'))) {
            // The length leaves out everything up to the opening bracket and the closing one: for
            // `N <x>` the size is 5 and open is 2, so 5 - 2 - 2 = 1 character is taken.
            a.address = item.mid(open + 1, item.size() - open - 2).trimmed();
            a.name = item.left(open).trimmed();
            // The size test keeps a lone quote from counting as both the opening and the closing
            // one.
            if (a.name.size() >= 2 && a.name.startsWith(QLatin1Char('"')) &&
                a.name.endsWith(QLatin1Char('"')))
                a.name = unquotedText(a.name.mid(1, a.name.size() - 2));
        } else {
            a.address = item;
        }
        if (!isPlausibleAddress(a.address))
            throw MailError(MailError::Kind::Message,
                            QStringLiteral("\"%1\" is not a valid e-mail address").arg(item));
        result.append(a);
    }
    return result;
}

QString formatAddress(const QString& name, const QString& address)
{
    const QString clean = headerText(address).trimmed();
    if (clean.isEmpty())
        return {};
    const QString shown = headerText(name).trimmed();
    if (shown.isEmpty())
        return QStringLiteral("<%1>").arg(clean);
    return QStringLiteral("\"%1\" <%2>").arg(quotedText(shown), clean);
}

QString formatAddressList(const QList<Address>& list)
{
    QStringList texts;
    for (const Address& a : list)
        texts.append(a.toDisplayText());
    return texts.join(QStringLiteral(", "));
}

QString MailMessage::envelopeFrom() const
{
    // A Sender that is set takes over the envelope, so the server is given that address and not
    // From.
    const Address& who = sender.isEmpty() ? from : sender;
    return wireAddress(who.address);
}

QStringList MailMessage::envelopeRecipients() const
{
    QStringList result;
    QSet<QString> seen;
    for (const QList<Address>* list : {&to, &cc, &bcc})
        for (const Address& a : *list) {
            QString address = wireAddress(a.address);
            // Addresses are compared in lower case but kept as first written, in the order To, Cc,
            // Bcc.
            if (address.isEmpty() || seen.contains(address.toLower()))
                continue;
            seen.insert(address.toLower());
            result.append(address);
        }
    return result;
}

void MailMessage::check() const
{
    // The lambda always throws, so each test below can rely on those above it.
    auto refuse = [](const QString& text) { throw MailError(MailError::Kind::Message, text); };
    QString fromAddress = wireAddress(from.address);
    if (fromAddress.isEmpty())
        refuse(QStringLiteral("The message has no sender address"));
    if (!isPlausibleAddress(fromAddress))
        refuse(QStringLiteral("\"%1\" is not a valid e-mail address").arg(fromAddress));
    if (!sender.isEmpty() && !isPlausibleAddress(envelopeFrom()))
        refuse(QStringLiteral("\"%1\" is not a valid e-mail address").arg(envelopeFrom()));
    const QStringList recipients = envelopeRecipients();
    if (recipients.isEmpty())
        refuse(QStringLiteral("The message has no recipient"));
    // envelopeFrom() hides From once a Sender is set. From still goes into a header, so it is
    // added separately to pass the same tests.
    QStringList addresses = recipients;
    addresses.append(envelopeFrom());
    addresses.append(fromAddress);
    for (const QString& r : std::as_const(addresses)) {
        if (!isPlausibleAddress(r))
            refuse(QStringLiteral("\"%1\" is not a valid e-mail address").arg(r));
        // Such an address needs an extension of SMTP that few servers speak.
        if (!isAscii(r))
            refuse(QStringLiteral("The e-mail address \"%1\" cannot be sent: its name before "
                                  "the @ holds letters outside plain ASCII")
                       .arg(r));
    }
    for (const QString& path : attachments) {
        // Looks at the file without opening it, so writeMime() can still fail on the open or the
        // read.
        QFileInfo info(path);
        if (!info.isFile())
            refuse(QStringLiteral("The attachment \"%1\" does not exist").arg(path));
        if (!info.isReadable())
            refuse(QStringLiteral("The attachment \"%1\" cannot be read").arg(path));
    }
}

QByteArray MailMessage::writeMime() const
{
    check();
    // Every attachment is read before a byte is written, so a file that vanished or cannot be
    // read stops the message here, before any connection.
    QList<QByteArray> contents;
    for (const QString& path : attachments) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw MailError(MailError::Kind::Message,
                            QStringLiteral("The attachment \"%1\" cannot be read: %2")
                                .arg(path, file.errorString()));
        contents.append(file.readAll());
        if (file.error() != QFileDevice::NoError)
            throw MailError(MailError::Kind::Message,
                            QStringLiteral("The attachment \"%1\" cannot be read: %2")
                                .arg(path, file.errorString()));
    }

    // The leading =_ cannot occur inside an encoded part: quoted-printable follows = with hex
    // digits or a line end, and base64 has = only as padding. No part can therefore contain the
    // boundary.
    const QByteArray boundary = "=_Zolvo_" + randomHex(12);
    QByteArray out;
    qsizetype estimate = htmlBody.size() + plainBody.size() + 2048;
    // Base64 turns 57 bytes into 76 characters plus CRLF, about 1.37 times the size, which 14 / 10
    // covers. A low estimate costs only a reallocation.
    for (const QByteArray& c : contents)
        estimate += c.size() * 14 / 10 + 512;
    out.reserve(estimate);

    out += "Date: " + rfc5322Date(date) + kCrlf;
    out += addressHeader("From", {from});
    if (!sender.isEmpty())
        out += addressHeader("Sender", {sender});
    if (!to.isEmpty())
        out += addressHeader("To", to);
    if (!cc.isEmpty())
        out += addressHeader("Cc", cc);
    out += folded("Subject: " + unstructured(subject));
    out += "Message-ID: " + messageId(from) + kCrlf;
    if (!headerText(mailer).trimmed().isEmpty())
        out += folded("X-Mailer: " + unstructured(mailer.trimmed()));
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    out += kCrlf;
    out += "This is a multi-part message in MIME format.\r\n";

    // The CRLF in front of a boundary belongs to the delimiter, so the body keeps its own last
    // line end.
    out += "\r\n--" + boundary + kCrlf;
    // When both bodies are empty the part is still written, as empty HTML.
    bool html = !htmlBody.isEmpty() || plainBody.isEmpty();
    out += html ? "Content-Type: text/html; charset=UTF-8\r\n"
                : "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    out += quotedPrintable(html ? htmlBody : plainBody);

    for (qsizetype i = 0; i < attachments.size(); ++i) {
        // Only the last path component is sent, so the recipient does not see the sender's
        // folders.
        QString name = QFileInfo(attachments.at(i)).fileName();
        out += "\r\n--" + boundary + kCrlf;
        out += folded("Content-Type: " + mimeTypeForFile(name).toLatin1() + "; " +
                      parameter("name", name));
        out += "Content-Transfer-Encoding: base64\r\n";
        out += folded("Content-Disposition: attachment; " + parameter("filename", name));
        out += kCrlf;
        // contents was filled in attachment order, so both lists share the index.
        out += base64Lines(contents.at(i));
    }
    out += "\r\n--" + boundary + "--\r\n";
    return out;
}

QString mimeTypeForFile(const QString& fileName)
{
    static const QHash<QString, QString> types = {
        {"pdf", "application/pdf"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"txt", "text/plain"},
        {"csv", "text/csv"},
        {"xml", "application/xml"},
        {"json", "application/json"},
        {"rtf", "application/rtf"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"odt", "application/vnd.oasis.opendocument.text"},
        {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"bmp", "image/bmp"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"svg", "image/svg+xml"},
        {"zip", "application/zip"},
        {"ics", "text/calendar"},
    };
    // suffix() is what follows the last dot, so REPORT.PDF is looked up as pdf, and a.tar.gz as
    // gz, which is not listed and gets the default.
    return types.value(QFileInfo(fileName).suffix().toLower(),
                       QStringLiteral("application/octet-stream"));
}

} // namespace mail
