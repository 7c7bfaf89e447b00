// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// HTML export: one well-formed XHTML file, every page a block with its items placed in
// millimetres; texts are written through the XML writer, so nothing in them becomes markup.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/Painter.h"
#include "platform/report/XmlText.h"

namespace report {

namespace {

// Streams prepared pages to a device as markup, with the pictures embedded so that the result
// needs no side files. The path overload of writeHtml opens a save file and hands it to the device
// overload, which runs an HtmlWriter over it. The writer goes through the pages and their items in
// stored order and picks the element by the item's kind, while the free helpers turn its geometry,
// font, colours and frame into inline CSS. Write errors are checked once, after the document's
// end, and the target file is replaced only by the commit that follows.
const QString kXhtml = QStringLiteral("http://www.w3.org/1999/xhtml");
const QString kSvg = QStringLiteral("http://www.w3.org/2000/svg");

// QString::number ignores the locale, so the decimal sign is the point that CSS needs: 12.5 gives
// "12.50mm".
QString mm(double v)
{
    return QString::number(v, 'f', 2) + QStringLiteral("mm");
}

// The name of a colour carries no alpha, so it serves opaque colours only. An alpha of 128 is
// written as the fraction 0.50.
QString color(const QColor& c)
{
    if (c.alpha() == 255)
        return c.name();
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 2));
}

QString box(const QRectF& r)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
        .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()));
}

// A quote would end the CSS string and a backslash would start an escape, so both are removed:
// O'Neil Sans becomes 'ONeil Sans'.
QString cssString(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('\''));
    t.remove(QLatin1Char('\\'));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Sides without a line get no declaration. The style sheet sizes items by their border box, so the
// lines lie inside the item's rectangle and do not enlarge it.
QString borders(const Frame& f)
{
    if (!f.any())
        return {};
    const QString line = QStringLiteral("%1 solid %2;").arg(mm(f.width), color(f.color));
    QString css;
    if (f.left)
        css += QStringLiteral("border-left:") + line;
    if (f.top)
        css += QStringLiteral("border-top:") + line;
    if (f.right)
        css += QStringLiteral("border-right:") + line;
    if (f.bottom)
        css += QStringLiteral("border-bottom:") + line;
    return css;
}

QString textStyle(const PreparedItem& item)
{
    QString css = box(item.rect);
    css +=
        QStringLiteral("font-family:%1;font-size:%2pt;color:%3;")
            .arg(cssString(item.font.family), QString::number(item.font.size), color(item.color));
    if (item.font.bold)
        css += QStringLiteral("font-weight:bold;");
    if (item.font.italic)
        css += QStringLiteral("font-style:italic;");
    if (item.font.underline)
        css += QStringLiteral("text-decoration:underline;");
    // Without a visible fill no background is written, and whatever lies beneath the item shows
    // through.
    if (item.fill.isValid() && item.fill.alpha() > 0)
        css += QStringLiteral("background:%1;").arg(color(item.fill));
    // Both arrays are indexed by the enum's value, so their order must follow the enumerators; a
    // new alignment needs an entry here.
    static const char* const aligns[] = {"left", "center", "right", "justify"};
    css += QStringLiteral("text-align:%1;").arg(QLatin1String(aligns[int(item.hAlign)]));
    static const char* const vAligns[] = {"flex-start", "center", "flex-end"};
    // The style sheet makes a text block a flex column, whose main axis is vertical, so
    // justify-content sets the vertical alignment.
    css += QStringLiteral("justify-content:%1;").arg(QLatin1String(vAligns[int(item.vAlign)]));
    // Overrides the style sheet's pre-wrap: lines then break only where the text itself has a
    // break.
    if (!item.wordWrap)
        css += QStringLiteral("white-space:pre;");
    // Padding applies to the left and right only; top and bottom stay at 0.
    if (item.padding > 0)
        css += QStringLiteral("padding:0 %1;").arg(mm(item.padding));
    css += borders(item.frame);
    return css;
}

QString pngDataUrl(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Charts are drawn by the page painter into a picture, so they look as in the preview.
QImage chartImage(const PreparedItem& item)
{
    // Sets the resolution of the picture: a chart of 80 by 50 mm becomes 480 by 300 pixels.
    constexpr double pxPerMm = 6.0;
    PreparedPage page;
    page.size = item.rect.size();
    PreparedItem copy = item;
    // The temporary page is only as large as the chart, so the copy moves to its corner; at its
    // place on the real page it could fall outside the picture.
    copy.rect.moveTopLeft(QPointF(0, 0));
    page.items.push_back(copy);
    // At least one pixel each way, since a painter cannot draw on an image without an area.
    QImage image((page.size * pxPerMm).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it is filled before anything is painted.
    image.fill(Qt::white);
    QPainter painter(&image);
    PagePainter().paint(painter, page, pxPerMm);
    painter.end();
    return image;
}

// Writes one report through a single XML stream. Start and end calls must pair up, as an end call
// closes the innermost open element; those begun with writeEmptyElement take none. Attributes must
// follow their element's start before any content.
class HtmlWriter {
public:
    explicit HtmlWriter(QIODevice& device)
        : xml_(&device)
    {}

    void write(const PreparedReport& report)
    {
        xml_.setAutoFormatting(true);
        xml_.writeStartDocument();
        xml_.writeDTD(QStringLiteral("<!DOCTYPE html>"));
        xml_.writeStartElement(QStringLiteral("html"));
        xml_.writeDefaultNamespace(kXhtml);
        xml_.writeStartElement(QStringLiteral("head"));
        xml_.writeEmptyElement(QStringLiteral("meta"));
        xml_.writeAttribute(QStringLiteral("charset"), QStringLiteral("utf-8"));
        xml_.writeTextElement(QStringLiteral("title"), xmltext::forHtml(report.name));
        // Browsers read a style sheet as it stands, so it holds nothing that XML would escape.
        xml_.writeTextElement(
            QStringLiteral("style"),
            QStringLiteral(
                "body{background:#808080;margin:0;padding:5mm}"
                ".page{position:relative;overflow:hidden;background:#fff;margin:0 auto 5mm auto}"
                ".t,.i,.s{position:absolute;box-sizing:border-box;margin:0}"
                ".t{display:flex;flex-direction:column;white-space:pre-wrap;overflow:hidden}"));
        xml_.writeEndElement(); // head
        xml_.writeStartElement(QStringLiteral("body"));
        // Page ids count from 1, so the first page is "page1".
        for (std::size_t i = 0; i < report.pages.size(); ++i)
            writePage(report.pages[i], int(i) + 1);
        xml_.writeEndElement(); // body
        xml_.writeEndElement(); // html
        xml_.writeEndDocument();
        // The stream remembers a failed write and ignores later ones, so one check at the end
        // covers the whole document.
        if (xml_.hasError())
            throw Error(QStringLiteral("Cannot write the HTML file"));
    }

private:
    // The page block is positioned, so left and top of its items count from the page's own corner.
    // Where items overlap, the later one covers the earlier.
    void writePage(const PreparedPage& page, int index)
    {
        xml_.writeStartElement(QStringLiteral("div"));
        xml_.writeAttribute(QStringLiteral("class"), QStringLiteral("page"));
        xml_.writeAttribute(QStringLiteral("id"), QStringLiteral("page%1").arg(index));
        xml_.writeAttribute(QStringLiteral("style"),
                            QStringLiteral("width:%1;height:%2;")
                                .arg(mm(page.size.width()), mm(page.size.height())));
        for (const PreparedItem& item : page.items)
            writeItem(item);
        xml_.writeEndElement();
    }

    void writeItem(const PreparedItem& item)
    {
        switch (item.kind) {
        case ObjectKind::Text:
            xml_.writeStartElement(QStringLiteral("div"));
            xml_.writeAttribute(QStringLiteral("class"), QStringLiteral("t"));
            xml_.writeAttribute(QStringLiteral("style"), textStyle(item));
            xml_.writeCharacters(xmltext::forHtml(item.text));
            xml_.writeEndElement();
            break;
        case ObjectKind::Image:
            // An item with no picture writes no element at all, so its frame is left out with it.
            if (!item.image.isNull())
                writeImage(item, item.image);
            break;
        case ObjectKind::Chart:
            if (item.chart)
                writeImage(item, chartImage(item));
            break;
        case ObjectKind::Line:
        case ObjectKind::Rectangle:
            writeShape(item);
            break;
        }
    }

    // The picture is a parameter of its own because a chart's is drawn just before the call, while
    // an image item brings its own.
    void writeImage(const PreparedItem& item, const QImage& image)
    {
        xml_.writeEmptyElement(QStringLiteral("img"));
        xml_.writeAttribute(QStringLiteral("class"), QStringLiteral("i"));
        xml_.writeAttribute(QStringLiteral("alt"), xmltext::forHtml(item.name));
        xml_.writeAttribute(QStringLiteral("src"), pngDataUrl(image));
        QString css = box(item.rect) + borders(item.frame);
        // With no object-fit given, the browser stretches the picture over the whole rectangle.
        // The original size is kept at the top left corner instead of the default centre.
        if (item.fit == ImageFit::KeepAspect)
            css += QStringLiteral("object-fit:contain;");
        else if (item.fit == ImageFit::Original)
            css += QStringLiteral("object-fit:none;object-position:0 0;");
        xml_.writeAttribute(QStringLiteral("style"), css);
    }

    void writeShape(const PreparedItem& item)
    {
        const QRectF r = item.rect;
        // The box grows by the pen so that horizontal and vertical lines keep a visible height.
        const double pen = std::max(item.penWidth, 0.1);
        // The view box repeats these numbers, so one SVG unit is one millimetre and the shape
        // keeps its page coordinates. A line from (10, 20) to (60, 20) with a 0.5 pen gets a box
        // at (9.5, 19.5) of 51 by 1.
        const QRectF svgBox = r.adjusted(-pen, -pen, pen, pen);
        xml_.writeStartElement(QStringLiteral("svg"));
        xml_.writeDefaultNamespace(kSvg);
        xml_.writeAttribute(QStringLiteral("class"), QStringLiteral("s"));
        xml_.writeAttribute(QStringLiteral("style"), box(svgBox));
        xml_.writeAttribute(QStringLiteral("viewBox"), QStringLiteral("%1 %2 %3 %4")
                                                           .arg(svgBox.left())
                                                           .arg(svgBox.top())
                                                           .arg(svgBox.width())
                                                           .arg(svgBox.height()));
        // Dash lengths scale with the pen: at 0.5 a dashed line gets "2 1" and a dotted one "0.5
        // 1". For other styles the text stays empty and the stroke is solid.
        QString dash;
        if (item.lineStyle == LineStyle::Dash)
            dash = QString::number(pen * 4) + QLatin1Char(' ') + QString::number(pen * 2);
        else if (item.lineStyle == LineStyle::Dot)
            dash = QString::number(pen) + QLatin1Char(' ') + QString::number(pen * 2);
        if (item.kind == ObjectKind::Line) {
            xml_.writeEmptyElement(QStringLiteral("line"));
            xml_.writeAttribute(QStringLiteral("x1"), QString::number(r.left()));
            xml_.writeAttribute(QStringLiteral("y1"), QString::number(r.top()));
            xml_.writeAttribute(QStringLiteral("x2"), QString::number(r.right()));
            xml_.writeAttribute(QStringLiteral("y2"), QString::number(r.bottom()));
        } else {
            xml_.writeEmptyElement(QStringLiteral("rect"));
            xml_.writeAttribute(QStringLiteral("x"), QString::number(r.left()));
            xml_.writeAttribute(QStringLiteral("y"), QString::number(r.top()));
            xml_.writeAttribute(QStringLiteral("width"), QString::number(r.width()));
            xml_.writeAttribute(QStringLiteral("height"), QString::number(r.height()));
            if (item.cornerRadius > 0)
                xml_.writeAttribute(QStringLiteral("rx"), QString::number(item.cornerRadius));
            // SVG fills a shape with black when no fill is given, so an absent one must be written
            // as "none".
            xml_.writeAttribute(QStringLiteral("fill"),
                                item.fill.isValid() ? color(item.fill) : QStringLiteral("none"));
        }
        // The tag of the line or rect is still open here, so the stroke attributes land on
        // whichever of the two was begun above.
        xml_.writeAttribute(QStringLiteral("stroke"), color(item.color));
        xml_.writeAttribute(QStringLiteral("stroke-width"), QString::number(pen));
        if (!dash.isEmpty())
            xml_.writeAttribute(QStringLiteral("stroke-dasharray"), dash);
        xml_.writeEndElement(); // svg
    }

    QXmlStreamWriter xml_;
};

} // namespace

// The device must already be open for writing; it is not closed here.
void writeHtml(const PreparedReport& report, QIODevice& device)
{
    HtmlWriter(device).write(report);
}

void writeHtml(const PreparedReport& report, const QString& path)
{
    // QSaveFile collects the output apart from the target, so an Error thrown before the commit
    // leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(
            QStringLiteral("Cannot write the HTML file \"%1\": %2").arg(path, file.errorString()));
    writeHtml(report, file);
    if (!file.commit())
        throw Error(
            QStringLiteral("Cannot write the HTML file \"%1\": %2").arg(path, file.errorString()));
}

} // namespace report
