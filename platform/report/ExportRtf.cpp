// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// RTF export: every text in a frame placed on the page where it prints (twips from the paper's
// edge), one page break per prepared page. Pictures, lines and charts are left out.
#include <cmath>

#include <QSaveFile>

#include "platform/report/Error.h"
#include "platform/report/Export.h"

namespace report {

namespace {

// Builds the whole RTF document in memory and then writes it with one call. RtfWriter goes over
// the pages twice: first to collect fonts and colours, because their tables stand ahead of the
// text, then to write the frames that refer to them by number. The same lookup methods serve both
// passes, so the numbers agree. Lengths in millimetres become twips, 1440 to the inch: 25.4 mm
// gives 1440. The path overload adds a save file, whose commit puts the result in place.
int twips(double mm)
{
    return int(std::lround(mm * 1440.0 / 25.4));
}

// Text outside ASCII as \uN? (a signed 16-bit number each UTF-16 unit), the rest escaped.
QByteArray rtfText(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // These three characters are RTF's own syntax and would otherwise start a control word or
        // open or close a group.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            // The space ends the control word and is not printed.
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == '\r') {
            // Dropped so that a carriage return with a line feed gives one line break, not two.
            continue;
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // Values from 0x8000 up turn negative: U+20AC gives 8364, U+FFFD gives -3. The
            // question mark is the one fallback character that uc1 in the header announces.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

class RtfWriter {
public:
    QByteArray write(const PreparedReport& report)
    {
        // Each font and colour must be registered before the tables are written; one first met in
        // the second pass would get a number that the tables lack.
        for (const PreparedPage& page : report.pages)
            for (const PreparedItem& item : page.items)
                if (item.kind == ObjectKind::Text) {
                    fontIndex(item.font.family);
                    colorIndex(item.color);
                }

        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
        for (qsizetype i = 0; i < fonts_.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fnil " + rtfText(fonts_[i]) + ";}";
        // The lone semicolon is entry 0, the default colour, so the collected colours start at 1.
        out += "}\n{\\colortbl;";
        for (const QColor& c : colors_)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" +
                   QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue()) + ';';
        out += "}\n{\\info{\\title " + rtfText(report.name) + "}}\n";
        // A report without pages still needs a paper size and gets A4.
        const QSizeF first = report.pages.empty() ? QSizeF(210, 297) : report.pages.front().size;
        out += "\\paperw" + QByteArray::number(twips(first.width())) + "\\paperh" +
               QByteArray::number(twips(first.height())) + "\\margl0\\margr0\\margt0\\margb0\n";
        for (std::size_t p = 0; p < report.pages.size(); ++p) {
            const PreparedPage& page = report.pages[p];
            // Ends the section of the page before, so the first page has none to end.
            if (p > 0)
                out += "\\sect";
            // Section settings are reset for each page, so its size and margins are written again;
            // pages may differ in size.
            out += "\\sectd\\pgwsxn" + QByteArray::number(twips(page.size.width())) + "\\pghsxn" +
                   QByteArray::number(twips(page.size.height())) +
                   "\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0\n";
            for (const PreparedItem& item : page.items)
                if (item.kind == ObjectKind::Text && !item.text.isEmpty())
                    out += frame(item);
            // A page needs a paragraph of its own so that an empty one still breaks.
            out += "\\pard\\plain\\fs2\\par\n";
        }
        out += "}\n";
        return out;
    }

private:
    // Finds the family or appends it; the result counts from 0, as the font table does.
    int fontIndex(const QString& family)
    {
        const qsizetype i = fonts_.indexOf(family);
        if (i >= 0)
            return int(i);
        fonts_ << family;
        return int(fonts_.size() - 1);
    }

    int colorIndex(const QColor& color)
    {
        // Colours compare equal only in the same colour model, so all are brought to RGB before
        // the search; an invalid one counts as black.
        const QColor c = color.isValid() ? color.toRgb() : QColor(Qt::black);
        for (qsizetype i = 0; i < colors_.size(); ++i)
            if (colors_[i] == c)
                return int(i) + 1; // entry 0 is the default colour
        colors_ << c;
        // After the append the size is already the new entry's number: the first colour returns 1.
        return int(colors_.size());
    }

    // Starts by resetting paragraph and character settings, so nothing carries over from the
    // previous item. The position counts from the page's edges.
    QByteArray frame(const PreparedItem& item)
    {
        const QRectF& r = item.rect;
        QByteArray out = "\\pard\\plain\\pvpg\\phpg\\posx" + QByteArray::number(twips(r.left())) +
                         "\\posy" + QByteArray::number(twips(r.top())) + "\\absw" +
                         QByteArray::number(twips(r.width())) + "\\absh" +
                         QByteArray::number(twips(r.height())) + "\\nowrap";
        // Indexed by the enum's value, so the order must follow the enumerators.
        static const char* const aligns[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
        out += aligns[int(item.hAlign)];
        const Frame& f = item.frame;
        // A very thin line would round to 0 twips (0.005 mm is about 0.28), so the width is at
        // least 1.
        const QByteArray border =
            "\\brdrs\\brdrw" + QByteArray::number(std::max(1, twips(f.width)));
        if (f.left)
            out += "\\brdrl" + border;
        if (f.top)
            out += "\\brdrt" + border;
        if (f.right)
            out += "\\brdrr" + border;
        if (f.bottom)
            out += "\\brdrb" + border;
        // RTF takes font sizes in half points: 10.5 pt is written as 21.
        out += "\\f" + QByteArray::number(fontIndex(item.font.family)) + "\\fs" +
               QByteArray::number(int(std::lround(item.font.size * 2))) + "\\cf" +
               QByteArray::number(colorIndex(item.color));
        if (item.font.bold)
            out += "\\b";
        if (item.font.italic)
            out += "\\i";
        if (item.font.underline)
            out += "\\ul";
        // The space separates the text from the last control word, which would otherwise run on
        // into its first letters.
        out += ' ' + rtfText(item.text) + "\\par\n";
        return out;
    }

    QStringList fonts_;
    QList<QColor> colors_;
};

} // namespace

void writeRtf(const PreparedReport& report, QIODevice& device)
{
    const QByteArray out = RtfWriter().write(report);
    // A short write counts as a failure too.
    if (device.write(out) != out.size())
        throw Error(QStringLiteral("Cannot write the RTF file: %1").arg(device.errorString()));
}

void writeRtf(const PreparedReport& report, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(
            QStringLiteral("Cannot write the RTF file \"%1\": %2").arg(path, file.errorString()));
    writeRtf(report, file);
    if (!file.commit())
        throw Error(
            QStringLiteral("Cannot write the RTF file \"%1\": %2").arg(path, file.errorString()));
}

} // namespace report
