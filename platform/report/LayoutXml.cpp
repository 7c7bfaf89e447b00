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

// Converts a layout to XML and back. Reader walks the stream once, recursing from groups into
// bands and from bands into inner bands and objects, and throws LayoutError at the first thing it
// does not accept. Its handlers start on an element's start tag and leave the stream on the
// matching end tag, which nextChild relies on. Writer produces the same structure in the order the
// reader requires, and both take an object's plain attributes from the same property table. The
// Layout functions at the end wrap these two for byte arrays and files.
const QString kRoot = QStringLiteral("zolvoReport");

class Reader : public XmlAttributeReader {
public:
    explicit Reader(const QByteArray& data)
        : XmlAttributeReader(data)
    {}

    Layout read()
    {
        // Skips the XML declaration, comments and whitespace before the root. An empty or
        // malformed file ends the loop without a start element, which the next check turns into an
        // error.
        while (!xml_.atEnd() && !xml_.isStartElement())
            xml_.readNext();
        if (xml_.hasError() || !xml_.isStartElement())
            throw LayoutError(
                QStringLiteral("This is not a Zolvo 13 report layout (%1)")
                    .arg(xml_.hasError() ? xml_.errorString() : QStringLiteral("no XML content")),
                xml_.lineNumber(), xml_.columnNumber());
        if (xml_.name() != kRoot)
            throw LayoutError(QStringLiteral("This is not a Zolvo 13 report layout (it starts "
                                             "with <%1>, not <%2>)")
                                  .arg(xml_.name().toString(), kRoot),
                              xml_.lineNumber(), xml_.columnNumber());
        allow({"version", "name"});
        // A missing version falls back to -1 and is refused with the invalid ones. With
        // FormatVersion at 1, only version 1 passes both checks: 0 fails the first and 2 the
        // second.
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
            const auto n = xml_.name();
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
                // Each of these bands may occur once, wherever it stands among the elements; slot
                // points at the member for its kind, so one test below catches duplicates for all
                // of them.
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
                    // Master data bands may repeat and their file order is their printing order,
                    // so they go into body; continue resumes the element loop, as slot is still
                    // null here.
                    continue;
                }
                default:
                    failAt(bandLine_, bandColumn_,
                           QStringLiteral("a %1 band belongs inside a group or a data band")
                               .arg(wordOf(kBandKinds, band->kind())));
                }
                if (*slot)
                    failAt(bandLine_, bandColumn_,
                           QStringLiteral("a layout has one %1 band")
                               .arg(wordOf(kBandKinds, band->kind())));
                *slot = std::move(band);
            } else {
                unknownElement();
            }
        }
        if (xml_.hasError())
            fail(xml_.errorString());
        return layout;
    }

private:
    // Serves errors noticed once the stream has moved past the offending element, where the
    // current position would mislead.
    [[noreturn]] void failAt(qint64 line, qint64 column, const QString& reason) const
    {
        throw LayoutError(reason, line, column);
    }
    [[noreturn]] void unknownElement() const
    {
        fail(QStringLiteral("unexpected element <%1>").arg(xml_.name().toString()));
    }

    // Moves to the next child element of the current one; false at its end tag.
    bool nextChild()
    {
        // Comments pass unnoticed and whitespace is skipped, but other text between elements is an
        // error. The end tag ends the loop correctly only if the caller has consumed each child to
        // its own end tag; otherwise a child's end would be taken for the parent's.
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement())
                return true;
            if (xml_.isEndElement())
                return false;
            if (xml_.isCharacters() && !xml_.isWhitespace())
                fail(
                    QStringLiteral("unexpected text \"%1\"").arg(xml_.text().toString().trimmed()));
        }
        // A parse error also makes atEnd() true, so it is raised here instead of passing for a
        // normal end of the children.
        if (xml_.hasError())
            fail(xml_.errorString());
        return false;
    }

    // Must run while the stream is on the start tag. Refusing unknown attributes keeps a misspelt
    // one from silently leaving its default in force.
    void allow(std::initializer_list<const char*> names)
    {
        for (const auto& a : xml_.attributes()) {
            bool known = false;
            for (const char* n : names)
                known = known || a.name() == QLatin1String(n);
            if (!known)
                fail(QStringLiteral("unknown attribute \"%1\" of <%2>")
                         .arg(a.name().toString(), xml_.name().toString()));
        }
    }

    // Groups, bands and objects share one set of names, compared without case, as findObject and
    // findBand ignore case too: a band "Total" and a text "total" clash.
    QString uniqueName(const char* what)
    {
        const QString n = text("name");
        if (n.trimmed().isEmpty())
            fail(QStringLiteral("every %1 needs a name").arg(QLatin1String(what)));
        if (names_.contains(n.toLower()))
            fail(QStringLiteral("the name \"%1\" is used twice").arg(n));
        names_.insert(n.toLower());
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
            // Width and height are given for portrait and swapped by size(): 100 by 150 with
            // landscape prints on a page 150 wide and 100 high.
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
        // Margins are checked against the turned page: top 110 and bottom 100 fit an A4 sheet
        // upright, 297 high, but not in landscape, where the height is 210.
        const QSizeF s = p.size();
        if (p.marginLeft + p.marginRight >= s.width() || p.marginTop + p.marginBottom >= s.height())
            fail(QStringLiteral("the margins leave no room on the page"));
        // A page has no children; this call also moves the stream to its end tag, which the loop
        // in read() needs before it goes on.
        if (nextChild())
            unknownElement();
    }

    // Groups and bands inside each other are read, compiled and printed recursively; a layout
    // from a user that nests them thousands deep is refused rather than run out of stack.
    static constexpr int kMaxNesting = 100;

    // Counts one level for the lifetime of a readGroup or readBand call, so groups and bands add
    // up, and the count falls again when an error unwinds the calls.
    struct Nesting {
        Reader& r;
        explicit Nesting(Reader& reader)
            : r(reader)
        {
            if (++r.nesting_ > kMaxNesting) {
                // The destructor does not run for an object whose constructor throws, so the step
                // is undone here before failing.
                --r.nesting_;
                r.fail(QStringLiteral("groups and bands are nested more than %1 deep")
                           .arg(kMaxNesting));
            }
        }
        ~Nesting() { --r.nesting_; }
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
            const auto n = xml_.name();
            if (n == QLatin1String("group")) {
                if (g->body.group || g->body.data)
                    fail(QStringLiteral("group \"%1\" has more than one body").arg(g->name));
                g->body.group = readGroup();
                continue;
            }
            if (n != QLatin1String("band"))
                unknownElement();
            auto band = readBand();
            // The conditions enforce the order as well as the kinds: a header is taken only before
            // the body, a footer only after it, and a second one of either falls through to the
            // error.
            if (band->kind() == BandKind::GroupHeader && !g->header && !g->body.group &&
                !g->body.data) {
                g->header = std::move(band);
            } else if (band->kind() == BandKind::GroupFooter && !g->footer &&
                       (g->body.group || g->body.data)) {
                g->footer = std::move(band);
            } else if (band->kind() == BandKind::MasterData && !g->body.group && !g->body.data) {
                g->body.data = std::move(band);
            } else {
                failAt(bandLine_, bandColumn_,
                       QStringLiteral("a group holds a groupHeader, then one group or masterData "
                                      "band, then a groupFooter"));
            }
        }
        // Guarantees that a group read from a file has a body, which writeSection relies on when
        // it dereferences the inner group.
        if (!g->body.group && !g->body.data)
            fail(QStringLiteral("group \"%1\" has no masterData band").arg(g->name));
        return g;
    }

    std::unique_ptr<Band> readBand()
    {
        const Nesting nesting(*this);
        // Kept in members because callers judge whether the band is allowed only after it has been
        // read, when the stream stands at its end tag.
        bandLine_ = xml_.lineNumber();
        bandColumn_ = xml_.columnNumber();
        allow({"kind", "name", "height", "visible", "visibleIf", "stretch", "shrink",
               "printOnFirstPage", "printOnLastPage", "printAtBottom", "dataset", "masterField",
               "detailField", "columns", "columnWidth", "columnGap"});
        // Tested first so that a band without a kind is refused, not taken for the fallback Child.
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
        band->shrink = boolean("shrink", false);
        band->printOnFirstPage = boolean("printOnFirstPage", true);
        band->printOnLastPage = boolean("printOnLastPage", true);
        band->printAtBottom = boolean("printAtBottom", false);
        if (band->printAtBottom && band->kind() != BandKind::ReportSummary)
            fail(QStringLiteral("only the report summary prints at the bottom of the page"));
        band->dataset = text("dataset");
        band->masterField = text("masterField");
        band->detailField = text("detailField");
        if (band->isData() && band->dataset.isEmpty())
            fail(QStringLiteral("data band \"%1\" needs a dataset").arg(band->name));
        if (!band->isData() && (has("dataset") || has("masterField") || has("detailField")))
            fail(QStringLiteral("only data bands read a dataset"));
        // Both empty is valid, one alone is not: half a key pair could not tie a detail row to its
        // master.
        if (band->masterField.isEmpty() != band->detailField.isEmpty())
            fail(QStringLiteral("masterField and detailField are given together"));
        band->columns = integer("columns", 1);
        band->columnWidth = mm("columnWidth", 0);
        band->columnGap = mm("columnGap", 0);
        if (band->columns < 1 || band->columns > 20 || band->columnWidth < 0 || band->columnGap < 0)
            fail(QStringLiteral("a band prints in 1 to 20 columns of a width and gap not below 0"));
        // The test is for presence, not value, so columns="1" on a page header is refused too.
        if ((has("columns") || has("columnWidth") || has("columnGap")) &&
            band->kind() != BandKind::MasterData)
            fail(QStringLiteral("only a masterData band prints in columns"));
        while (nextChild()) {
            const auto n = xml_.name();
            if (n == QLatin1String("band")) {
                // Copied to locals before the recursive call, since a band nested deeper
                // overwrites bandLine_ and bandColumn_.
                const qint64 line = xml_.lineNumber(), column = xml_.columnNumber();
                auto inner = readBand();
                // Detail bands may repeat and keep their file order; a second child band falls
                // through to the error. A detail band may itself hold details, as isData() is true
                // for it.
                if (inner->kind() == BandKind::Child && !band->child) {
                    band->child = std::move(inner);
                } else if (inner->kind() == BandKind::DetailData && band->isData()) {
                    band->details.push_back(std::move(inner));
                } else {
                    failAt(line, column,
                           QStringLiteral("a band holds one child band and, in a "
                                          "data band, detailData bands"));
                }
                if (band->columns > 1)
                    failAt(line, column,
                           QStringLiteral("a band printed in columns holds no other band"));
                continue;
            }
            band->objects.push_back(readObject());
        }
        return band;
    }

    std::unique_ptr<ReportObject> readObject()
    {
        const auto kind = valueOf(kObjectKinds, xml_.name());
        if (!kind)
            unknownElement();
        // The allowed attributes come from the property table, so a property added there is
        // accepted here without another change.
        const PropertyTable<ReportObject>& table = objectProperties(*kind);
        QStringList names{QStringLiteral("name")};
        for (const auto& p : table) {
            // An entry without an attribute name adds only the escaped flag, and a frame entry
            // spreads over three attributes; the others use their own name.
            if (!p.attribute)
                names << QStringLiteral("escaped");
            else if (p.type == Property<ReportObject>::Type::Frame)
                names << QStringLiteral("frame") << QStringLiteral("frameWidth")
                      << QStringLiteral("frameColor");
            else
                names << QLatin1String(p.attribute);
        }
        for (const auto& a : xml_.attributes())
            if (!names.contains(a.name().toString()))
                fail(QStringLiteral("unknown attribute \"%1\" of <%2>")
                         .arg(a.name().toString(), xml_.name().toString()));
        std::unique_ptr<ReportObject> o = makeObject(*kind);
        o->setName(uniqueName(xml_.name().toLatin1().constData()));
        readProperties(*o, table);
        // Zero is allowed, since a line of height 0 is a horizontal one; only negative sizes are
        // refused.
        if (o->width() < 0 || o->height() < 0)
            fail(QStringLiteral("width and height cannot be negative"));
        switch (*kind) {
        case ObjectKind::Text: {
            auto& t = static_cast<TextObject&>(*o);
            // Read before readElementText, which moves the stream to the end tag, where the
            // attributes are no longer available.
            const bool escaped = boolean("escaped", false);
            t.text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (xml_.hasError())
                fail(xml_.errorString());
            // Unescaping happens only on the flag, so text that merely looks escaped is kept as it
            // stands.
            if (escaped)
                t.text = xmltext::unescape(t.text);
            break;
        }
        case ObjectKind::Image: {
            auto& img = static_cast<ImageObject&>(*o);
            if (img.source == ImageSource::Field && img.field.isEmpty())
                fail(QStringLiteral("image \"%1\" reads a field but names none").arg(img.name()));
            while (nextChild()) {
                if (xml_.name() != QLatin1String("data"))
                    unknownElement();
                allow({});
                img.data = QByteArray::fromBase64(xml_.readElementText().toLatin1());
            }
            break;
        }
        case ObjectKind::Line:
        case ObjectKind::Rectangle:
            // Lines and rectangles are complete in their attributes; the call checks for children
            // and moves to the end tag.
            if (nextChild())
                unknownElement();
            break;
        case ObjectKind::Chart: {
            auto& chart = static_cast<ChartObject&>(*o);
            if (chart.dataset.isEmpty())
                fail(QStringLiteral("chart \"%1\" needs a dataset").arg(chart.name()));
            while (nextChild()) {
                if (xml_.name() != QLatin1String("series"))
                    unknownElement();
                allow({"title", "values", "color"});
                // Tested before adding: with MaxSeries at 4, the fourth series is accepted when
                // three are held, and the fifth is refused.
                if (chart.series.size() >= std::size_t(ChartObject::MaxSeries))
                    fail(QStringLiteral("a chart has at most %1 series")
                             .arg(ChartObject::MaxSeries));
                ChartObject::Series series;
                series.title = text("title");
                series.values = text("values");
                // The invalid fallback color records that the file gives none, and writeObject
                // then leaves the attribute out again.
                series.color = color("color", QColor());
                if (series.values.trimmed().isEmpty())
                    fail(QStringLiteral("a series needs values"));
                chart.series.push_back(series);
                // Needed even though a series has no children: it brings the stream to the end
                // tag, without which the outer loop would stop at this series.
                if (nextChild())
                    unknownElement();
            }
            break;
        }
        }
        return o;
    }

    QSet<QString> names_;
    int nesting_ = 0;
    qint64 bandLine_ = 0;
    qint64 bandColumn_ = 0;
};

class Writer : public XmlAttributeWriter {
public:
    explicit Writer(QByteArray* out)
        : XmlAttributeWriter(out)
    {
        // The line breaks and indentation this adds between elements are whitespace, which
        // nextChild skips on reading.
        xml_.setAutoFormatting(true);
        xml_.setAutoFormattingIndent(2);
    }

    void write(const Layout& layout)
    {
        xml_.writeStartDocument();
        xml_.writeStartElement(kRoot);
        xml_.writeAttribute(QStringLiteral("version"), QString::number(Layout::FormatVersion));
        xml_.writeAttribute(QStringLiteral("name"), layout.name);
        writePage(layout.page);
        writeBand(layout.reportTitle.get());
        writeBand(layout.pageHeader.get());
        writeBand(layout.columnHeader.get());
        for (const Section& s : layout.body)
            writeSection(s);
        writeBand(layout.columnFooter.get());
        writeBand(layout.reportSummary.get());
        writeBand(layout.pageFooter.get());
        xml_.writeEndElement();
        xml_.writeEndDocument();
    }

private:
    void writePage(const PageSetup& p)
    {
        xml_.writeStartElement(QStringLiteral("page"));
        attr("paper", wordOf(kPapers, p.paper));
        attr("orientation", p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        // The reader refuses width and height for any other paper, so they are written only here.
        if (p.paper == PageSetup::Paper::Custom) {
            mm("width", p.customSize.width());
            mm("height", p.customSize.height());
        }
        mm("marginLeft", p.marginLeft);
        mm("marginTop", p.marginTop);
        mm("marginRight", p.marginRight);
        mm("marginBottom", p.marginBottom);
        xml_.writeEndElement();
    }

    // A section has to hold a data band or a group: without the first, the second is dereferenced.
    // Groups recurse through their body.
    void writeSection(const Section& s)
    {
        if (s.data) {
            writeBand(s.data.get());
            return;
        }
        const Group& g = *s.group;
        xml_.writeStartElement(QStringLiteral("group"));
        attr("name", g.name);
        attr("condition", g.condition);
        boolean("startNewPage", g.startNewPage);
        optional("startNewPageIf", g.startNewPageIf);
        boolean("resetPageNumber", g.resetPageNumber);
        // Header, body, footer is the order readGroup insists on.
        writeBand(g.header.get());
        writeSection(g.body);
        writeBand(g.footer.get());
        xml_.writeEndElement();
    }

    void writeBand(const Band* band)
    {
        if (!band)
            return;
        xml_.writeStartElement(QStringLiteral("band"));
        // Attributes come first: QXmlStreamWriter accepts them only directly after the start tag,
        // so the objects and inner bands follow below.
        attr("kind", wordOf(kBandKinds, band->kind()));
        attr("name", band->name);
        mm("height", band->height);
        // Switches are written where they differ from what the reader assumes.
        const auto flag = [this](const char* name, bool value, bool standard) {
            if (value != standard)
                boolean(name, value);
        };
        flag("visible", band->visible, true);
        optional("visibleIf", band->visibleIf);
        flag("stretch", band->stretch, false);
        flag("shrink", band->shrink, false);
        if (band->kind() == BandKind::PageHeader || band->kind() == BandKind::PageFooter) {
            flag("printOnFirstPage", band->printOnFirstPage, true);
            flag("printOnLastPage", band->printOnLastPage, true);
        }
        if (band->kind() == BandKind::ReportSummary)
            flag("printAtBottom", band->printAtBottom, false);
        // readBand refuses these attributes on bands that are not data bands.
        if (band->isData()) {
            attr("dataset", band->dataset);
            optional("masterField", band->masterField);
            optional("detailField", band->detailField);
        }
        // One column is what the reader assumes, and it accepts these attributes only on master
        // data bands.
        if (band->columns > 1) {
            xml_.writeAttribute(QStringLiteral("columns"), QString::number(band->columns));
            mm("columnWidth", band->columnWidth);
            mm("columnGap", band->columnGap);
        }
        for (const auto& o : band->objects)
            writeObject(*o);
        // Details keep their order, which is their printing order. Where the child band stands
        // does not matter, as the reader tells it by its kind.
        for (const auto& d : band->details)
            writeBand(d.get());
        writeBand(band->child.get());
        xml_.writeEndElement();
    }

    // The element name is the object's kind, and the property table is the one readObject uses, so
    // both sides agree on the attributes.
    void writeObject(const ReportObject& o)
    {
        xml_.writeStartElement(wordOf(kObjectKinds, o.kind()));
        attr("name", o.name());
        writeProperties(o, objectProperties(o.kind()));
        switch (o.kind()) {
        case ObjectKind::Text:
            // Control characters and carriage returns pasted into a text come back unchanged.
            elementText(static_cast<const TextObject&>(o).text);
            break;
        case ObjectKind::Image: {
            const auto& img = static_cast<const ImageObject&>(o);
            if (!img.data.isEmpty())
                xml_.writeTextElement(QStringLiteral("data"),
                                      QString::fromLatin1(img.data.toBase64()));
            break;
        }
        case ObjectKind::Line:
        case ObjectKind::Rectangle:
            break;
        case ObjectKind::Chart:
            for (const auto& series : static_cast<const ChartObject&>(o).series) {
                xml_.writeStartElement(QStringLiteral("series"));
                optional("title", series.title);
                attr("values", series.values);
                if (series.color.isValid())
                    color("color", series.color);
                xml_.writeEndElement();
            }
            break;
        }
        xml_.writeEndElement();
    }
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
    // A file past the limit throws outside the try block below, with a message that already names
    // it.
    const QByteArray data = readLimitedFile(file, QStringLiteral("layout file"));
    try {
        return loadFromData(data);
    } catch (const LayoutError& e) {
        // The parser knows only bytes, so the path is added here while reason, line and column are
        // kept.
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
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed open,
    // write or commit leaves an existing layout as it was. The chain of conditions stops at the
    // first failure, whose text errorString() then gives.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(saveToData()) < 0 || !file.commit())
        throw Error(QStringLiteral("Cannot write the layout file \"%1\": %2")
                        .arg(path, file.errorString()));
}

} // namespace report
