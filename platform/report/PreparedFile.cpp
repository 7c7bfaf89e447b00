// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/PreparedFile.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "platform/report/Error.h"
#include "platform/report/LayoutWords.h"
#include "platform/report/XmlAttributes.h"
#include "platform/report/XmlText.h"

namespace report {

namespace {

// Turns a prepared report into versioned XML and back, so that its pages reopen as they were
// built. Writer walks pages, items and charts in order, and Reader walks the same elements and
// attributes, so a name changed in one must change in the other. Within an element the attributes
// come before the content on both sides, because the stream only moves forward. The free functions
// at the end connect the two classes to a device, a path or a byte array, and failures leave them
// as exceptions.
const QString kRoot = QStringLiteral("zolvoPrepared");

// Ten significant digits keep lengths short and hide binary noise: 0.1 + 0.2 is written as 0.3.
// The decimal point does not depend on the user's locale.
QString number(double v)
{
    return QString::number(v, 'g', 10);
}

// The font, alignment and frame of a prepared text, as a layout's text object has them.
const PropertyTable<PreparedItem>& textStyle()
{
    // Built on the first call and then reused. Writer and Reader both go through this table, so a
    // style property added to it is saved and loaded together.
    static const PropertyTable<PreparedItem> table = textStyleProperties<PreparedItem>();
    return table;
}

class Writer : public XmlAttributeWriter {
public:
    explicit Writer(QIODevice& device)
        : XmlAttributeWriter(&device)
    {}

    void write(const PreparedReport& report)
    {
        xml_.setAutoFormatting(true);
        xml_.setAutoFormattingIndent(1);
        xml_.writeStartDocument();
        xml_.writeStartElement(kRoot);
        xml_.writeAttribute(QStringLiteral("version"), QString::number(PreparedFormatVersion));
        xml_.writeAttribute(QStringLiteral("name"), xmltext::forHtml(report.name));
        if (!report.dateFormat.isEmpty())
            xml_.writeAttribute(QStringLiteral("dateFormat"), xmltext::forHtml(report.dateFormat));
        for (const PreparedPage& page : report.pages) {
            xml_.writeStartElement(QStringLiteral("page"));
            xml_.writeAttribute(QStringLiteral("width"), number(page.size.width()));
            xml_.writeAttribute(QStringLiteral("height"), number(page.size.height()));
            xml_.writeAttribute(QStringLiteral("number"), QString::number(page.number));
            xml_.writeAttribute(QStringLiteral("total"), QString::number(page.total));
            for (const PreparedItem& item : page.items)
                writeItem(item);
            xml_.writeEndElement();
        }
        xml_.writeEndElement();
        xml_.writeEndDocument();
        // The stream writer remembers a failed device write, so one check after the last element
        // covers the whole document.
        if (xml_.hasError())
            throw Error(QStringLiteral("Cannot write the prepared report"));
    }

private:
    // The element name carries the item's kind, and Reader chooses its branch by it. What follows
    // the shared attributes depends on the kind.
    void writeItem(const PreparedItem& item)
    {
        xml_.writeStartElement(wordOf(kObjectKinds, item.kind));
        attr("name", item.name);
        attr("band", item.band);
        attr("bandKind", wordOf(kBandKinds, item.bandKind));
        attr("left", number(item.rect.left()));
        attr("top", number(item.rect.top()));
        attr("width", number(item.rect.width()));
        attr("height", number(item.rect.height()));
        color("color", item.color);
        // An invalid colour means no fill. It is left out, and Reader's default for a missing
        // attribute is again an invalid colour.
        if (item.fill.isValid())
            color("fill", item.fill);
        switch (item.kind) {
        case ObjectKind::Text:
            writeProperties(item, textStyle());
            if (item.number) {
                // Seventeen digits restore a double exactly, while number() would cut 12345678.912
                // to 12345678.91. The value is data here, not a position on the page.
                attr("number", QString::number(*item.number, 'g', 17));
                if (!item.numberMask.isEmpty())
                    attr("numberMask", item.numberMask);
            }
            elementText(item.text);
            break;
        case ObjectKind::Image: {
            attr("fit", wordOf(kImageFits, item.fit));
            frame(item.frame);
            // The picture is encoded to PNG in memory and then to base64, since XML text cannot
            // hold raw bytes; every 3 bytes become 4 characters. A null image leaves the element
            // empty and loads as a null image.
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!item.image.isNull())
                item.image.save(&buffer, "PNG");
            xml_.writeCharacters(QString::fromLatin1(png.toBase64()));
            break;
        }
        case ObjectKind::Line:
            attr("penWidth", number(item.penWidth));
            attr("style", wordOf(kLineStyles, item.lineStyle));
            break;
        case ObjectKind::Rectangle:
            attr("penWidth", number(item.penWidth));
            attr("cornerRadius", number(item.cornerRadius));
            break;
        case ObjectKind::Chart:
            if (item.chart)
                writeChart(*item.chart);
            break;
        }
        xml_.writeEndElement();
    }

    // The chart's own attributes go on the item's element beside its position and colour, so a new
    // name must not repeat one that writeItem() uses: XML forbids duplicate attributes. Labels and
    // series follow as child elements.
    void writeChart(const ChartData& chart)
    {
        attr("kind", wordOf(kChartKinds, chart.kind));
        attr("title", chart.title);
        boolean("legend", chart.legend);
        boolean("valueAxis", chart.valueAxis);
        boolean("gridLines", chart.gridLines);
        boolean("showValues", chart.showValues);
        attr("labelsTitle", chart.labelsTitle);
        attr("valuesTitle", chart.valuesTitle);
        attr("valueMask", chart.valueMask);
        attr("decimalSeparator", QString(chart.format.decimalSeparator));
        attr("thousandSeparator", QString(chart.format.thousandSeparator));
        for (const QString& label : chart.labels) {
            xml_.writeStartElement(QStringLiteral("label"));
            elementText(label);
            xml_.writeEndElement();
        }
        for (const ChartData::Series& s : chart.series) {
            xml_.writeStartElement(QStringLiteral("series"));
            attr("title", s.title);
            color("color", s.color);
            // All values of a series share one attribute, separated by spaces: 1.5 and 20 become
            // "1.5 20". number() never writes a space, so the reader can split the text again.
            QStringList values;
            for (double v : s.values)
                values << number(v);
            attr("values", values.join(QLatin1Char(' ')));
            xml_.writeEndElement();
        }
    }
};

class Reader : public XmlAttributeReader {
public:
    explicit Reader(const QByteArray& data)
        : XmlAttributeReader(data)
    {}

    // Relies on fail() throwing, since the code after each check uses what was checked. Pages are
    // collected in document order.
    PreparedReport read()
    {
        if (!xml_.readNextStartElement() || xml_.name() != kRoot)
            fail(QStringLiteral("This is not a Zolvo 13 prepared report"));
        // A missing or unreadable version converts to 0 and is turned away by the lower bound, the
        // same as a version that is too new.
        const int version = xml_.attributes().value(QLatin1String("version")).toInt();
        if (version < 1 || version > PreparedFormatVersion)
            fail(QStringLiteral("The prepared report was written in format version %1; this "
                                "program reads version %2 and older")
                     .arg(xml_.attributes().value(QLatin1String("version")).toString())
                     .arg(PreparedFormatVersion));
        PreparedReport report;
        report.name = text("name");
        report.dateFormat = text("dateFormat");
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1String("page"))
                fail(QStringLiteral("unexpected <%1>").arg(xml_.name().toString()));
            PreparedPage page;
            page.size = QSizeF(number("width"), number("height"));
            // A missing page number or total counts as 1.
            page.number = int(number("number", 1));
            page.total = int(number("total", 1));
            // Each readItem() must leave the stream on the end tag of its item. Otherwise the next
            // step would take a child of that item for another item of the page.
            while (xml_.readNextStartElement())
                page.items.push_back(readItem());
            report.pages.push_back(std::move(page));
        }
        // Malformed XML also ends the loops above, just as a closing tag does. Without this check
        // a truncated document would pass as a shorter report.
        if (xml_.hasError())
            fail(xml_.errorString());
        return report;
    }

private:
    QString elementText()
    {
        // Read before the text, because readElementText() moves on to the end tag, where the
        // attributes of the start tag are gone.
        const bool escaped = boolean("escaped", false);
        const QString t = xml_.readElementText();
        return escaped ? xmltext::unescape(t) : t;
    }

    // Mirrors writeItem(). Every branch of the switch consumes its element up to the end tag, by
    // reading its text, skipping it or walking its children.
    PreparedItem readItem()
    {
        PreparedItem item;
        const auto kind = valueOf(kObjectKinds, xml_.name());
        if (!kind)
            fail(QStringLiteral("unexpected <%1>").arg(xml_.name().toString()));
        item.kind = *kind;
        item.name = text("name");
        item.band = text("band");
        item.bandKind = word("bandKind", kBandKinds, BandKind::MasterData);
        item.rect = QRectF(number("left"), number("top"), number("width"), number("height"));
        item.color = color("color", Qt::black);
        item.fill = color("fill", QColor());
        switch (item.kind) {
        case ObjectKind::Text:
            readProperties(item, textStyle());
            // The number is optional: without the attribute it stays unset, which differs from a
            // stored 0.
            if (has("number"))
                item.number = number("number");
            item.numberMask = text("numberMask");
            item.text = elementText();
            break;
        case ObjectKind::Image:
            item.fit = word("fit", kImageFits, ImageFit::KeepAspect);
            item.frame = frame();
            item.image =
                QImage::fromData(QByteArray::fromBase64(xml_.readElementText().toLatin1()), "PNG");
            break;
        case ObjectKind::Line:
            // Without the attribute the pen width keeps the value PreparedItem starts with.
            item.penWidth = number("penWidth", item.penWidth);
            item.lineStyle = word("style", kLineStyles, LineStyle::Solid);
            // Only attributes matter here; the skip moves the stream to the end tag.
            xml_.skipCurrentElement();
            break;
        case ObjectKind::Rectangle:
            item.penWidth = number("penWidth", item.penWidth);
            item.cornerRadius = number("cornerRadius", 0);
            xml_.skipCurrentElement();
            break;
        case ObjectKind::Chart:
            item.chart = readChart();
            break;
        }
        return item;
    }

    // Always returns a chart object, filled with the defaults below where attributes are missing.
    // The loop over the children stops at the chart's end tag, so no skip follows.
    std::shared_ptr<const ChartData> readChart()
    {
        auto chart = std::make_shared<ChartData>();
        chart->kind = word("kind", kChartKinds, ChartKind::VerticalBar);
        chart->title = text("title");
        chart->legend = boolean("legend", true);
        chart->valueAxis = boolean("valueAxis", true);
        chart->gridLines = boolean("gridLines", true);
        chart->showValues = boolean("showValues", false);
        chart->labelsTitle = text("labelsTitle");
        chart->valuesTitle = text("valuesTitle");
        chart->valueMask = text("valueMask");
        const QString decimal = text("decimalSeparator"), thousand = text("thousandSeparator");
        // A separator counts only when it is exactly one character, such as ",". An empty or
        // longer text leaves the chart format's own default.
        if (decimal.size() == 1)
            chart->format.decimalSeparator = decimal.front();
        if (thousand.size() == 1)
            chart->format.thousandSeparator = thousand.front();
        while (xml_.readNextStartElement()) {
            if (xml_.name() == QLatin1String("label")) {
                chart->labels << elementText();
            } else if (xml_.name() == QLatin1String("series")) {
                ChartData::Series s;
                s.title = text("title");
                s.color = color("color", QColor());
                // Empty parts are dropped, so an empty attribute gives no values instead of a
                // single 0. A part that is not a number becomes 0.
                for (const QString& v : text("values").split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    s.values.push_back(v.toDouble());
                chart->series.push_back(std::move(s));
                // The series holds its data in attributes; this reaches its end tag, so that the
                // loop goes on with the next child.
                xml_.skipCurrentElement();
            } else {
                fail(QStringLiteral("unexpected <%1>").arg(xml_.name().toString()));
            }
        }
        return chart;
    }
};

} // namespace

void savePrepared(const PreparedReport& report, QIODevice& device)
{
    Writer(device).write(report);
}

// QSaveFile writes to a temporary file and replaces the target only in commit(). If the writer
// throws, the file object is destroyed without a commit and an earlier file at the path keeps its
// content.
void savePrepared(const PreparedReport& report, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot write the report file \"%1\": %2")
                        .arg(path, file.errorString()));
    savePrepared(report, file);
    // Errors that show only when the data is flushed or the file is renamed, such as a full disk,
    // surface here.
    if (!file.commit())
        throw Error(QStringLiteral("Cannot write the report file \"%1\": %2")
                        .arg(path, file.errorString()));
}

PreparedReport loadPrepared(const QByteArray& data)
{
    return Reader(data).read();
}

PreparedReport loadPreparedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("Cannot open the report file \"%1\": %2").arg(path, file.errorString()));
    const QByteArray data = readLimitedFile(file, QStringLiteral("report file"));
    // The parser sees only bytes, so the path is added here, with the reason, line and column
    // kept. The read itself is outside the try block and its errors pass unchanged.
    try {
        return loadPrepared(data);
    } catch (const LayoutError& e) {
        throw LayoutError(e.reason(), e.line(), e.column(), path);
    }
}

} // namespace report
