// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Reading and writing layouts: explicit XML, millimetres, enum values as words.
#include <initializer_list>
#include <utility>

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "platform/report/Error.h"
#include "platform/report/Layout.h"
#include "platform/report/LayoutWords.h"
#include "platform/report/XmlAttributes.h"
#include "platform/report/XmlText.h"

namespace report {

namespace {

const QString kRoot = QStringLiteral("zolvoReport");

class Reader : public XmlAttributeReader {
public:
    explicit Reader(const QByteArray& data)
        : XmlAttributeReader(data)
    {}

    Layout read()
    {
        while (!m_xml.atEnd() && !m_xml.isStartElement())
            m_xml.readNext();
        if (m_xml.hasError() || !m_xml.isStartElement())
            throw LayoutError(
                QStringLiteral("This is not a Zolvo 13 report layout (%1)")
                    .arg(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("no XML content")),
                m_xml.lineNumber(), m_xml.columnNumber());
        if (m_xml.name() != kRoot)
            throw LayoutError(QStringLiteral("This is not a Zolvo 13 report layout (it starts "
                                             "with <%1>, not <%2>)")
                                  .arg(m_xml.name().toString(), kRoot),
                              m_xml.lineNumber(), m_xml.columnNumber());
        allow({"version", "name"});
        const int version = integer("version", -1);
        if (version < 1)
            fail(QStringLiteral("the layout has no valid format version"));
        if (version > Layout::FormatVersion)
            fail(QStringLiteral("the layout was written in format version %1; this program reads "
                                "version %2 and older")
                     .arg(version)
                     .arg(Layout::FormatVersion));
        Layout layout;
        layout.name = text("name");
        bool pageSeen = false;
        while (nextChild()) {
            const auto n = m_xml.name();
            if (n == QLatin1String("page")) {
                if (pageSeen)
                    fail(QStringLiteral("a layout has one <page>"));
                pageSeen = true;
                readPage(layout.page);
            } else if (n == QLatin1String("group")) {
                Section s;
                s.group = readGroup();
                layout.body.push_back(std::move(s));
            } else if (n == QLatin1String("band")) {
                auto band = readBand();
                std::unique_ptr<Band>* slot = nullptr;
                switch (band->kind()) {
                case BandKind::ReportTitle:
                    slot = &layout.reportTitle;
                    break;
                case BandKind::PageHeader:
                    slot = &layout.pageHeader;
                    break;
                case BandKind::ColumnHeader:
                    slot = &layout.columnHeader;
                    break;
                case BandKind::ColumnFooter:
                    slot = &layout.columnFooter;
                    break;
                case BandKind::ReportSummary:
                    slot = &layout.reportSummary;
                    break;
                case BandKind::PageFooter:
                    slot = &layout.pageFooter;
                    break;
                case BandKind::MasterData: {
                    Section s;
                    s.data = std::move(band);
                    layout.body.push_back(std::move(s));
                    continue;
                }
                default:
                    failAt(m_bandLine, m_bandColumn,
                           QStringLiteral("a %1 band belongs inside a group or a data band")
                               .arg(wordOf(kBandKinds, band->kind())));
                }
                if (*slot)
                    failAt(m_bandLine, m_bandColumn,
                           QStringLiteral("a layout has one %1 band")
                               .arg(wordOf(kBandKinds, band->kind())));
                *slot = std::move(band);
            } else {
                unknownElement();
            }
        }
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return layout;
    }

private:
    [[noreturn]] void failAt(qint64 line, qint64 column, const QString& reason) const
    {
        throw LayoutError(reason, line, column);
    }
    [[noreturn]] void unknownElement() const
    {
        fail(QStringLiteral("unexpected element <%1>").arg(m_xml.name().toString()));
    }

    // Moves to the next child element of the current one; false at its end tag.
    bool nextChild()
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                return true;
            if (m_xml.isEndElement())
                return false;
            if (m_xml.isCharacters() && !m_xml.isWhitespace())
                fail(QStringLiteral("unexpected text \"%1\"")
                         .arg(m_xml.text().toString().trimmed()));
        }
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return false;
    }

    void allow(std::initializer_list<const char*> names)
    {
        for (const auto& a : m_xml.attributes()) {
            bool known = false;
            for (const char* n : names)
                known = known || a.name() == QLatin1String(n);
            if (!known)
                fail(QStringLiteral("unknown attribute \"%1\" of <%2>")
                         .arg(a.name().toString(), m_xml.name().toString()));
        }
    }

    double mm(const char* name, double def) const
    {
        if (!has(name))
            return def;
        bool ok = false;
        const double v = text(name).toDouble(&ok);
        if (!ok || v < -10000 || v > 10000)
            fail(QStringLiteral("\"%1\" must be a number of millimetres, not \"%2\"")
                     .arg(QLatin1String(name), text(name)));
        return v;
    }

    QString uniqueName(const char* what)
    {
        const QString n = text("name");
        if (n.trimmed().isEmpty())
            fail(QStringLiteral("every %1 needs a name").arg(QLatin1String(what)));
        if (m_names.contains(n.toLower()))
            fail(QStringLiteral("the name \"%1\" is used twice").arg(n));
        m_names.insert(n.toLower());
        return n;
    }

    void readPage(PageSetup& p)
    {
        allow({"paper", "orientation", "width", "height", "marginLeft", "marginTop", "marginRight",
               "marginBottom"});
        p.paper = word("paper", kPapers, PageSetup::Paper::A4);
        const QString o = text("orientation", QStringLiteral("portrait"));
        if (o != QLatin1String("portrait") && o != QLatin1String("landscape"))
            fail(QStringLiteral("\"orientation\" must be one of portrait, landscape, not \"%1\"")
                     .arg(o));
        p.landscape = o == QLatin1String("landscape");
        if (p.paper == PageSetup::Paper::Custom) {
            p.customSize = QSizeF(mm("width", 210), mm("height", 297));
            if (p.customSize.width() < 10 || p.customSize.height() < 10)
                fail(QStringLiteral("the page must be at least 10 mm wide and high"));
        } else if (has("width") || has("height")) {
            fail(QStringLiteral("width and height are given only for paper=\"custom\""));
        }
        p.marginLeft = mm("marginLeft", 10);
        p.marginTop = mm("marginTop", 10);
        p.marginRight = mm("marginRight", 10);
        p.marginBottom = mm("marginBottom", 10);
        const QSizeF s = p.size();
        if (p.marginLeft + p.marginRight >= s.width() || p.marginTop + p.marginBottom >= s.height())
            fail(QStringLiteral("the margins leave no room on the page"));
        if (nextChild())
            unknownElement();
    }

    // Groups and bands inside each other are read, compiled and printed recursively; a layout
    // from a user that nests them thousands deep is refused rather than run out of stack.
    static constexpr int kMaxNesting = 100;

    struct Nesting {
        Reader& r;
        explicit Nesting(Reader& reader)
            : r(reader)
        {
            if (++r.m_nesting > kMaxNesting) {
                --r.m_nesting;
                r.fail(QStringLiteral("groups and bands are nested more than %1 deep")
                           .arg(kMaxNesting));
            }
        }
        ~Nesting() { --r.m_nesting; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    };

    std::unique_ptr<Group> readGroup()
    {
        const Nesting nesting(*this);
        allow({"name", "condition", "startNewPage", "startNewPageIf", "resetPageNumber"});
        auto g = std::make_unique<Group>();
        g->name = uniqueName("group");
        g->condition = text("condition");
        if (g->condition.trimmed().isEmpty())
            fail(QStringLiteral("group \"%1\" needs a condition").arg(g->name));
        g->startNewPage = boolean("startNewPage", false);
        g->startNewPageIf = text("startNewPageIf");
        g->resetPageNumber = boolean("resetPageNumber", false);
        while (nextChild()) {
            const auto n = m_xml.name();
            if (n == QLatin1String("group")) {
                if (g->body.group || g->body.data)
                    fail(QStringLiteral("group \"%1\" has more than one body").arg(g->name));
                g->body.group = readGroup();
                continue;
            }
            if (n != QLatin1String("band"))
                unknownElement();
            auto band = readBand();
            if (band->kind() == BandKind::GroupHeader && !g->header && !g->body.group &&
                !g->body.data) {
                g->header = std::move(band);
            } else if (band->kind() == BandKind::GroupFooter && !g->footer &&
                       (g->body.group || g->body.data)) {
                g->footer = std::move(band);
            } else if (band->kind() == BandKind::MasterData && !g->body.group && !g->body.data) {
                g->body.data = std::move(band);
            } else {
                failAt(m_bandLine, m_bandColumn,
                       QStringLiteral("a group holds a groupHeader, then one group or masterData "
                                      "band, then a groupFooter"));
            }
        }
        if (!g->body.group && !g->body.data)
            fail(QStringLiteral("group \"%1\" has no masterData band").arg(g->name));
        return g;
    }

    std::unique_ptr<Band> readBand()
    {
        const Nesting nesting(*this);
        m_bandLine = m_xml.lineNumber();
        m_bandColumn = m_xml.columnNumber();
        allow({"kind", "name", "height", "visible", "visibleIf", "stretch", "printOnFirstPage",
               "printOnLastPage", "dataset", "masterField", "detailField"});
        if (!has("kind"))
            fail(QStringLiteral("a band needs a kind (%1)").arg(wordList(kBandKinds)));
        auto band = std::make_unique<Band>(word("kind", kBandKinds, BandKind::Child));
        band->name = uniqueName("band");
        band->height = mm("height", 5);
        if (band->height < 0)
            fail(QStringLiteral("a band's height cannot be negative"));
        band->visible = boolean("visible", true);
        band->visibleIf = text("visibleIf");
        band->stretch = boolean("stretch", false);
        band->printOnFirstPage = boolean("printOnFirstPage", true);
        band->printOnLastPage = boolean("printOnLastPage", true);
        band->dataset = text("dataset");
        band->masterField = text("masterField");
        band->detailField = text("detailField");
        if (band->isData() && band->dataset.isEmpty())
            fail(QStringLiteral("data band \"%1\" needs a dataset").arg(band->name));
        if (!band->isData() && (has("dataset") || has("masterField") || has("detailField")))
            fail(QStringLiteral("only data bands read a dataset"));
        if (band->masterField.isEmpty() != band->detailField.isEmpty())
            fail(QStringLiteral("masterField and detailField are given together"));
        while (nextChild()) {
            const auto n = m_xml.name();
            if (n == QLatin1String("band")) {
                const qint64 line = m_xml.lineNumber(), column = m_xml.columnNumber();
                auto inner = readBand();
                if (inner->kind() == BandKind::Child && !band->child) {
                    band->child = std::move(inner);
                } else if (inner->kind() == BandKind::DetailData && band->isData()) {
                    band->details.push_back(std::move(inner));
                } else {
                    failAt(line, column,
                           QStringLiteral("a band holds one child band and, in a "
                                          "data band, detailData bands"));
                }
                continue;
            }
            band->objects.push_back(readObject());
        }
        return band;
    }

    void readCommon(ReportObject& o, const char* what)
    {
        o.setName(uniqueName(what));
        o.setGeometry(QRectF(mm("left", 0), mm("top", 0), mm("width", 0), mm("height", 0)));
        if (o.width() < 0 || o.height() < 0)
            fail(QStringLiteral("width and height cannot be negative"));
        o.setVisible(boolean("visible", true));
        o.setVisibleIf(text("visibleIf"));
        o.setStretch(word("stretch", kStretches, Stretch::None));
    }

    Frame readFrame()
    {
        Frame f;
        const QString sides = text("frame", QStringLiteral("none"));
        for (const QString& side : sides.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (side == QLatin1String("all"))
                f.left = f.top = f.right = f.bottom = true;
            else if (side == QLatin1String("left"))
                f.left = true;
            else if (side == QLatin1String("top"))
                f.top = true;
            else if (side == QLatin1String("right"))
                f.right = true;
            else if (side == QLatin1String("bottom"))
                f.bottom = true;
            else if (side != QLatin1String("none"))
                fail(QStringLiteral("\"frame\" lists sides: all, left, top, right, bottom or none, "
                                    "not \"%1\"")
                         .arg(side));
        }
        f.width = mm("frameWidth", 0.2);
        f.color = color("frameColor", Qt::black);
        return f;
    }

    std::unique_ptr<ReportObject> readObject()
    {
        const auto n = m_xml.name();
        static constexpr std::initializer_list<const char*> common = {
            "name", "left", "top", "width", "height", "visible", "visibleIf", "stretch"};
        auto allowWith = [&](std::initializer_list<const char*> extra) {
            QStringList names;
            for (const char* c : common)
                names << QLatin1String(c);
            for (const char* e : extra)
                names << QLatin1String(e);
            for (const auto& a : m_xml.attributes())
                if (!names.contains(a.name().toString()))
                    fail(QStringLiteral("unknown attribute \"%1\" of <%2>")
                             .arg(a.name().toString(), m_xml.name().toString()));
        };
        if (n == QLatin1String("text")) {
            allowWith({"font", "size", "bold", "italic", "underline", "color", "fill", "hAlign",
                       "vAlign", "wordWrap", "padding", "frame", "frameWidth", "frameColor",
                       "display", "mask", "escaped"});
            auto t = std::make_unique<TextObject>();
            readCommon(*t, "text");
            t->font.family = text("font", QStringLiteral("Arial"));
            t->font.size = number("size", 10);
            if (t->font.size <= 0 || t->font.size > 500)
                fail(QStringLiteral("\"size\" must be a point size between 0 and 500"));
            t->font.bold = boolean("bold", false);
            t->font.italic = boolean("italic", false);
            t->font.underline = boolean("underline", false);
            t->color = color("color", Qt::black);
            t->fill = color("fill", QColor());
            t->hAlign = word("hAlign", kHAligns, HAlign::Left);
            t->vAlign = word("vAlign", kVAligns, VAlign::Top);
            t->wordWrap = boolean("wordWrap", true);
            t->padding = mm("padding", 0.5);
            t->frame = readFrame();
            t->displayKind = word("display", kDisplayKinds, DisplayKind::None);
            t->displayMask = text("mask");
            const bool escaped = boolean("escaped", false);
            t->text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (m_xml.hasError())
                fail(m_xml.errorString());
            if (escaped)
                t->text = xmltext::unescape(t->text);
            return t;
        }
        if (n == QLatin1String("image")) {
            allowWith({"source", "field", "fit", "frame", "frameWidth", "frameColor"});
            auto img = std::make_unique<ImageObject>();
            readCommon(*img, "image");
            img->source = word("source", kImageSources, ImageSource::None);
            img->field = text("field");
            img->fit = word("fit", kImageFits, ImageFit::KeepAspect);
            img->frame = readFrame();
            if (img->source == ImageSource::Field && img->field.isEmpty())
                fail(QStringLiteral("image \"%1\" reads a field but names none").arg(img->name()));
            while (nextChild()) {
                if (m_xml.name() != QLatin1String("data"))
                    unknownElement();
                allow({});
                img->data = QByteArray::fromBase64(m_xml.readElementText().toLatin1());
            }
            return img;
        }
        if (n == QLatin1String("line")) {
            allowWith({"penWidth", "color", "style"});
            auto line = std::make_unique<LineObject>();
            readCommon(*line, "line");
            line->penWidth = mm("penWidth", 0.2);
            line->color = color("color", Qt::black);
            line->style = word("style", kLineStyles, LineStyle::Solid);
            if (nextChild())
                unknownElement();
            return line;
        }
        if (n == QLatin1String("rectangle")) {
            allowWith({"penWidth", "color", "fill", "cornerRadius"});
            auto rect = std::make_unique<RectangleObject>();
            readCommon(*rect, "rectangle");
            rect->penWidth = mm("penWidth", 0.2);
            rect->color = color("color", Qt::black);
            rect->fill = color("fill", QColor());
            rect->cornerRadius = mm("cornerRadius", 0);
            if (nextChild())
                unknownElement();
            return rect;
        }
        if (n == QLatin1String("chart")) {
            allowWith({"kind", "dataset", "labels", "title", "legend"});
            auto chart = std::make_unique<ChartObject>();
            readCommon(*chart, "chart");
            chart->chartKind = word("kind", kChartKinds, ChartKind::VerticalBar);
            chart->dataset = text("dataset");
            chart->labels = text("labels");
            chart->title = text("title");
            chart->legend = boolean("legend", true);
            if (chart->dataset.isEmpty())
                fail(QStringLiteral("chart \"%1\" needs a dataset").arg(chart->name()));
            while (nextChild()) {
                if (m_xml.name() != QLatin1String("series"))
                    unknownElement();
                allow({"title", "values", "color"});
                if (chart->series.size() >= std::size_t(ChartObject::MaxSeries))
                    fail(QStringLiteral("a chart has at most %1 series")
                             .arg(ChartObject::MaxSeries));
                ChartObject::Series s;
                s.title = text("title");
                s.values = text("values");
                s.color = color("color", QColor());
                if (s.values.trimmed().isEmpty())
                    fail(QStringLiteral("a series needs values"));
                chart->series.push_back(s);
                if (nextChild())
                    unknownElement();
            }
            return chart;
        }
        unknownElement();
    }

    QSet<QString> m_names;
    int m_nesting = 0;
    qint64 m_bandLine = 0;
    qint64 m_bandColumn = 0;
};

class Writer {
public:
    explicit Writer(QByteArray* out)
        : m_xml(out)
    {
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
    }

    void write(const Layout& layout)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(kRoot);
        m_xml.writeAttribute(QStringLiteral("version"), QString::number(Layout::FormatVersion));
        m_xml.writeAttribute(QStringLiteral("name"), layout.name);
        writePage(layout.page);
        writeBand(layout.reportTitle.get());
        writeBand(layout.pageHeader.get());
        writeBand(layout.columnHeader.get());
        for (const Section& s : layout.body)
            writeSection(s);
        writeBand(layout.columnFooter.get());
        writeBand(layout.reportSummary.get());
        writeBand(layout.pageFooter.get());
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    void attr(const char* name, const QString& value)
    {
        m_xml.writeAttribute(QLatin1String(name), value);
    }
    void optional(const char* name, const QString& value)
    {
        if (!value.isEmpty())
            attr(name, value);
    }
    void mm(const char* name, double value) { attr(name, QString::number(value, 'g', 12)); }
    void boolean(const char* name, bool value)
    {
        attr(name, value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void color(const char* name, const QColor& c)
    {
        attr(name, !c.isValid() ? QStringLiteral("none")
                                : c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb));
    }

    void writePage(const PageSetup& p)
    {
        m_xml.writeStartElement(QStringLiteral("page"));
        attr("paper", wordOf(kPapers, p.paper));
        attr("orientation", p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        if (p.paper == PageSetup::Paper::Custom) {
            mm("width", p.customSize.width());
            mm("height", p.customSize.height());
        }
        mm("marginLeft", p.marginLeft);
        mm("marginTop", p.marginTop);
        mm("marginRight", p.marginRight);
        mm("marginBottom", p.marginBottom);
        m_xml.writeEndElement();
    }

    void writeSection(const Section& s)
    {
        if (s.data) {
            writeBand(s.data.get());
            return;
        }
        const Group& g = *s.group;
        m_xml.writeStartElement(QStringLiteral("group"));
        attr("name", g.name);
        attr("condition", g.condition);
        boolean("startNewPage", g.startNewPage);
        optional("startNewPageIf", g.startNewPageIf);
        boolean("resetPageNumber", g.resetPageNumber);
        writeBand(g.header.get());
        writeSection(g.body);
        writeBand(g.footer.get());
        m_xml.writeEndElement();
    }

    void writeBand(const Band* band)
    {
        if (!band)
            return;
        m_xml.writeStartElement(QStringLiteral("band"));
        attr("kind", wordOf(kBandKinds, band->kind()));
        attr("name", band->name);
        mm("height", band->height);
        boolean("visible", band->visible);
        optional("visibleIf", band->visibleIf);
        boolean("stretch", band->stretch);
        if (band->kind() == BandKind::PageHeader || band->kind() == BandKind::PageFooter) {
            boolean("printOnFirstPage", band->printOnFirstPage);
            boolean("printOnLastPage", band->printOnLastPage);
        }
        if (band->isData()) {
            attr("dataset", band->dataset);
            optional("masterField", band->masterField);
            optional("detailField", band->detailField);
        }
        for (const auto& o : band->objects)
            writeObject(*o);
        for (const auto& d : band->details)
            writeBand(d.get());
        writeBand(band->child.get());
        m_xml.writeEndElement();
    }

    void writeCommon(const ReportObject& o)
    {
        attr("name", o.name());
        mm("left", o.left());
        mm("top", o.top());
        mm("width", o.width());
        mm("height", o.height());
        boolean("visible", o.isVisible());
        optional("visibleIf", o.visibleIf());
        attr("stretch", wordOf(kStretches, o.stretch()));
    }

    void writeFrame(const Frame& f)
    {
        QStringList sides;
        if (f.left && f.top && f.right && f.bottom) {
            sides << QStringLiteral("all");
        } else {
            if (f.left)
                sides << QStringLiteral("left");
            if (f.top)
                sides << QStringLiteral("top");
            if (f.right)
                sides << QStringLiteral("right");
            if (f.bottom)
                sides << QStringLiteral("bottom");
        }
        attr("frame", sides.isEmpty() ? QStringLiteral("none") : sides.join(QLatin1Char(' ')));
        if (f.any()) {
            mm("frameWidth", f.width);
            color("frameColor", f.color);
        }
    }

    void writeObject(const ReportObject& o)
    {
        switch (o.kind()) {
        case ObjectKind::Text: {
            const auto& t = static_cast<const TextObject&>(o);
            m_xml.writeStartElement(QStringLiteral("text"));
            writeCommon(t);
            attr("font", t.font.family);
            mm("size", t.font.size);
            boolean("bold", t.font.bold);
            boolean("italic", t.font.italic);
            boolean("underline", t.font.underline);
            color("color", t.color);
            color("fill", t.fill);
            attr("hAlign", wordOf(kHAligns, t.hAlign));
            attr("vAlign", wordOf(kVAligns, t.vAlign));
            boolean("wordWrap", t.wordWrap);
            mm("padding", t.padding);
            writeFrame(t.frame);
            if (t.displayKind != DisplayKind::None) {
                attr("display", wordOf(kDisplayKinds, t.displayKind));
                attr("mask", t.displayMask);
            }
            // Control characters and carriage returns pasted into a text come back unchanged.
            if (xmltext::needsEscape(t.text)) {
                boolean("escaped", true);
                m_xml.writeCharacters(xmltext::escape(t.text));
            } else {
                m_xml.writeCharacters(t.text);
            }
            m_xml.writeEndElement();
            break;
        }
        case ObjectKind::Image: {
            const auto& img = static_cast<const ImageObject&>(o);
            m_xml.writeStartElement(QStringLiteral("image"));
            writeCommon(img);
            attr("source", wordOf(kImageSources, img.source));
            optional("field", img.field);
            attr("fit", wordOf(kImageFits, img.fit));
            writeFrame(img.frame);
            if (!img.data.isEmpty())
                m_xml.writeTextElement(QStringLiteral("data"),
                                       QString::fromLatin1(img.data.toBase64()));
            m_xml.writeEndElement();
            break;
        }
        case ObjectKind::Line: {
            const auto& line = static_cast<const LineObject&>(o);
            m_xml.writeStartElement(QStringLiteral("line"));
            writeCommon(line);
            mm("penWidth", line.penWidth);
            color("color", line.color);
            attr("style", wordOf(kLineStyles, line.style));
            m_xml.writeEndElement();
            break;
        }
        case ObjectKind::Rectangle: {
            const auto& rect = static_cast<const RectangleObject&>(o);
            m_xml.writeStartElement(QStringLiteral("rectangle"));
            writeCommon(rect);
            mm("penWidth", rect.penWidth);
            color("color", rect.color);
            color("fill", rect.fill);
            mm("cornerRadius", rect.cornerRadius);
            m_xml.writeEndElement();
            break;
        }
        case ObjectKind::Chart: {
            const auto& chart = static_cast<const ChartObject&>(o);
            m_xml.writeStartElement(QStringLiteral("chart"));
            writeCommon(chart);
            attr("kind", wordOf(kChartKinds, chart.chartKind));
            attr("dataset", chart.dataset);
            optional("labels", chart.labels);
            optional("title", chart.title);
            boolean("legend", chart.legend);
            for (const auto& s : chart.series) {
                m_xml.writeStartElement(QStringLiteral("series"));
                optional("title", s.title);
                attr("values", s.values);
                if (s.color.isValid())
                    color("color", s.color);
                m_xml.writeEndElement();
            }
            m_xml.writeEndElement();
            break;
        }
        }
    }

    QXmlStreamWriter m_xml;
};

} // namespace

Layout Layout::loadFromData(const QByteArray& data)
{
    return Reader(data).read();
}

Layout Layout::loadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw LayoutError(QStringLiteral("Cannot open the layout file: %1").arg(file.errorString()),
                          0, 0, path);
    try {
        return loadFromData(file.readAll());
    } catch (const LayoutError& e) {
        throw LayoutError(e.reason(), e.line(), e.column(), path);
    }
}

QByteArray Layout::saveToData() const
{
    QByteArray out;
    Writer(&out).write(*this);
    return out;
}

void Layout::saveToFile(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(saveToData()) < 0 || !file.commit())
        throw Error(QStringLiteral("Cannot write the layout file \"%1\": %2")
                        .arg(path, file.errorString()));
}

} // namespace report
