// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/report/ObjectProperties.h"

namespace report {

namespace {

using P = Property<ReportObject>;
using Type = P::Type;

// A property of one kind of object, reached through the object's real type.
template <class T>
P as(const char* attribute, const char* label, Type type, QVariant defaultValue,
     std::function<QVariant(const T&)> get, std::function<void(T&, const QVariant&)> set)
{
    // The casts are static_cast with no runtime check, so a property made here may only be used on
    // an object that really is a T. Picking the table by the object's own kind keeps that true.
    // The fields not listed keep their defaults: no words or choices, a range of -1000 to 1000,
    // written even at the default value, single line.
    return {attribute,
            label,
            type,
            std::move(defaultValue),
            [get](const ReportObject& o) { return get(static_cast<const T&>(o)); },
            [set](ReportObject& o, const QVariant& v) { set(static_cast<T&>(o), v); }};
}

// Turns a property typed on a concrete class into one typed on ReportObject, so that shared style
// entries can sit in the same table as the rest. A call then passes through two functions: the
// outer one casts the object to T, the inner one is the original accessor.
template <class T> P lift(const Property<T>& p)
{
    P out = as<T>(p.attribute, p.label, p.type, p.defaultValue, p.get, p.set);
    // as() fills only the first six fields, so the rest are copied by hand. A field added to
    // Property must be copied here too, or lifted entries silently fall back to its default.
    out.words = p.words;
    out.choices = p.choices;
    out.minimum = p.minimum;
    out.maximum = p.maximum;
    out.writeDefault = p.writeDefault;
    out.multiLine = p.multiLine;
    return out;
}

// Only records the bounds beside the property. The set functions do not consult them, so a number
// from a file reaches the object without being held to this range by the table.
P ranged(P p, double minimum, double maximum)
{
    p.minimum = minimum;
    p.maximum = maximum;
    return p;
}

// Both lists are indexed by the enum's int value. wordsOf places each word at its value and fills
// gaps with empty strings, but choices is typed by hand and must follow the same order: in the
// stretch entry, "Grow" is at index 1 and so names the Stretch whose value is 1.
P choice(P p, QStringList words, QStringList choices)
{
    p.words = std::move(words);
    p.choices = std::move(choices);
    return p;
}

// For attributes that would only be clutter while unset. Leaving one out loses nothing only as
// long as an object that never had it set holds the same value as defaultValue.
P omittedWhenDefault(P p)
{
    p.writeDefault = false;
    return p;
}

// The entries that every kind's table starts with. They use ReportObject's own accessors, so no
// cast is needed. The result is returned by value, and each caller appends to its own copy.
PropertyTable<ReportObject> common()
{
    return {
        ranged({"left", "Left", Type::Length, 0.0,
                [](const ReportObject& o) { return QVariant(o.left()); },
                [](ReportObject& o, const QVariant& v) { o.setLeft(v.toDouble()); }},
               -1000, 1000),
        ranged({"top", "Top", Type::Length, 0.0,
                [](const ReportObject& o) { return QVariant(o.top()); },
                [](ReportObject& o, const QVariant& v) { o.setTop(v.toDouble()); }},
               -1000, 1000),
        ranged({"width", "Width", Type::Length, 0.0,
                [](const ReportObject& o) { return QVariant(o.width()); },
                [](ReportObject& o, const QVariant& v) { o.setWidth(v.toDouble()); }},
               0, 2000),
        ranged({"height", "Height", Type::Length, 0.0,
                [](const ReportObject& o) { return QVariant(o.height()); },
                [](ReportObject& o, const QVariant& v) { o.setHeight(v.toDouble()); }},
               0, 2000),
        {"visible", "Visible", Type::Bool, true,
         [](const ReportObject& o) { return QVariant(o.isVisible()); },
         [](ReportObject& o, const QVariant& v) { o.setVisible(v.toBool()); }},
        omittedWhenDefault(
            {"visibleIf", "Visible if", Type::Text, QString(),
             [](const ReportObject& o) { return QVariant(o.visibleIf()); },
             [](ReportObject& o, const QVariant& v) { o.setVisibleIf(v.toString()); }}),
        choice({"stretch", "Stretch", Type::Choice, int(Stretch::None),
                [](const ReportObject& o) { return QVariant(int(o.stretch())); },
                [](ReportObject& o, const QVariant& v) { o.setStretch(Stretch(v.toInt())); }},
               wordsOf(kStretches),
               {QStringLiteral("None"), QStringLiteral("Grow"), QStringLiteral("Band")}),
    };
}

// Taking a QColor lets callers pass Qt::black and still store a QColor in the variant, the same
// type the getters return, so defaults and current values can be compared. An invalid colour stays
// a QColor inside the variant and keeps its meaning of "none".
QVariant colorOf(const QColor& c)
{
    return QVariant::fromValue(c);
}

PropertyTable<ReportObject> textProperties()
{
    PropertyTable<ReportObject> t = common();
    // With a null attribute there is no name to look up, so code that walks this table must test
    // for null before using attribute as a string.
    P text = as<TextObject>(
        nullptr, "Text", Type::Text, QString(),
        [](const TextObject& o) { return QVariant(o.text); },
        [](TextObject& o, const QVariant& v) { o.text = v.toString(); });
    text.multiLine = true;
    t.push_back(text);
    // The split relies on the order in textStyleProperties: entries 0 to 4 are font, size, bold,
    // italic and underline, and entries from 5 on are the two alignments, word wrap, padding and
    // frame. Adding a font entry there means moving the 5 in both loops.
    const auto style = textStyleProperties<TextObject>();
    // Font first, then the colours, then alignment and frame, as the designer lists them.
    for (std::size_t i = 0; i < 5; ++i)
        t.push_back(lift(style[i]));
    t.push_back(as<TextObject>(
        "color", "Colour", Type::Color, colorOf(Qt::black),
        [](const TextObject& o) { return colorOf(o.color); },
        [](TextObject& o, const QVariant& v) { o.color = v.value<QColor>(); }));
    // The default is an invalid colour, meaning no fill, unlike the text colour, which starts as
    // black.
    t.push_back(as<TextObject>(
        "fill", "Fill", Type::Color, colorOf(QColor()),
        [](const TextObject& o) { return colorOf(o.fill); },
        [](TextObject& o, const QVariant& v) { o.fill = v.value<QColor>(); }));
    for (std::size_t i = 5; i < style.size(); ++i)
        t.push_back(lift(style[i]));
    // The helpers each take a property by value and return the changed copy, so they can be nested
    // in any order. The attribute names differ from the members here: "display" is held in
    // displayKind and "mask" in displayMask.
    t.push_back(omittedWhenDefault(choice(
        as<TextObject>(
            "display", "Display", Type::Choice, int(DisplayKind::None),
            [](const TextObject& o) { return QVariant(int(o.displayKind)); },
            [](TextObject& o, const QVariant& v) { o.displayKind = DisplayKind(v.toInt()); }),
        wordsOf(kDisplayKinds),
        {QStringLiteral("As it is"), QStringLiteral("Number"), QStringLiteral("Date and time")})));
    t.push_back(omittedWhenDefault(as<TextObject>(
        "mask", "Mask", Type::Text, QString(),
        [](const TextObject& o) { return QVariant(o.displayMask); },
        [](TextObject& o, const QVariant& v) { o.displayMask = v.toString(); })));
    return t;
}

PropertyTable<ReportObject> imageProperties()
{
    PropertyTable<ReportObject> t = common();
    t.push_back(
        choice(as<ImageObject>(
                   "source", "Source", Type::Choice, int(ImageSource::None),
                   [](const ImageObject& o) { return QVariant(int(o.source)); },
                   [](ImageObject& o, const QVariant& v) { o.source = ImageSource(v.toInt()); }),
               wordsOf(kImageSources),
               {QStringLiteral("None"), QStringLiteral("Field"), QStringLiteral("Embedded")}));
    // Left out of the files while empty, whereas source and fit are written even at their
    // defaults.
    t.push_back(omittedWhenDefault(as<ImageObject>(
        "field", "Field", Type::Text, QString(),
        [](const ImageObject& o) { return QVariant(o.field); },
        [](ImageObject& o, const QVariant& v) { o.field = v.toString(); })));
    t.push_back(choice(as<ImageObject>(
                           "fit", "Fit", Type::Choice, int(ImageFit::KeepAspect),
                           [](const ImageObject& o) { return QVariant(int(o.fit)); },
                           [](ImageObject& o, const QVariant& v) { o.fit = ImageFit(v.toInt()); }),
                       wordsOf(kImageFits),
                       {QStringLiteral("Stretch"), QStringLiteral("Keep aspect"),
                        QStringLiteral("Original size")}));
    // One entry carries the whole Frame as a single value, which works because the header declares
    // Frame as a metatype. value<Frame>() gives a default Frame if the variant holds something
    // that cannot be converted to one.
    t.push_back(as<ImageObject>(
        "frame", "Frame", Type::Frame, QVariant::fromValue(Frame()),
        [](const ImageObject& o) { return QVariant::fromValue(o.frame); },
        [](ImageObject& o, const QVariant& v) { o.frame = v.value<Frame>(); }));
    return t;
}

// Shared by lines and rectangles, and works for any object type with a penWidth member. T must be
// the table's own class, since it also decides the cast made in as().
template <class T> P penWidth()
{
    return ranged(as<T>(
                      "penWidth", "Pen width", Type::Length, 0.2,
                      [](const T& o) { return QVariant(o.penWidth); },
                      [](T& o, const QVariant& v) { o.penWidth = v.toDouble(); }),
                  0, 20);
}

// The counterpart of penWidth for the colour member; black by default, so the outline is visible
// unless it is changed.
template <class T> P penColor()
{
    return as<T>(
        "color", "Colour", Type::Color, colorOf(Qt::black),
        [](const T& o) { return colorOf(o.color); },
        [](T& o, const QVariant& v) { o.color = v.value<QColor>(); });
}

PropertyTable<ReportObject> lineProperties()
{
    PropertyTable<ReportObject> t = common();
    t.push_back(penWidth<LineObject>());
    t.push_back(penColor<LineObject>());
    t.push_back(
        choice(as<LineObject>(
                   "style", "Style", Type::Choice, int(LineStyle::Solid),
                   [](const LineObject& o) { return QVariant(int(o.style)); },
                   [](LineObject& o, const QVariant& v) { o.style = LineStyle(v.toInt()); }),
               wordsOf(kLineStyles),
               {QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot")}));
    return t;
}

PropertyTable<ReportObject> rectangleProperties()
{
    // Pen entries come first, then what only a rectangle has. The fill defaults to an invalid
    // colour, so a new entry reads as unfilled.
    PropertyTable<ReportObject> t = common();
    t.push_back(penWidth<RectangleObject>());
    t.push_back(penColor<RectangleObject>());
    t.push_back(as<RectangleObject>(
        "fill", "Fill", Type::Color, colorOf(QColor()),
        [](const RectangleObject& o) { return colorOf(o.fill); },
        [](RectangleObject& o, const QVariant& v) { o.fill = v.value<QColor>(); }));
    // A length like the pen width, so in millimetres; 0 gives square corners.
    t.push_back(
        ranged(as<RectangleObject>(
                   "cornerRadius", "Corner radius", Type::Length, 0.0,
                   [](const RectangleObject& o) { return QVariant(o.cornerRadius); },
                   [](RectangleObject& o, const QVariant& v) { o.cornerRadius = v.toDouble(); }),
               0, 100));
    return t;
}

PropertyTable<ReportObject> chartProperties()
{
    PropertyTable<ReportObject> t = common();
    // The attribute "kind" is the type of chart, held in chartKind, and is separate from the
    // ObjectKind that selects this table.
    t.push_back(
        choice(as<ChartObject>(
                   "kind", "Kind", Type::Choice, int(ChartKind::VerticalBar),
                   [](const ChartObject& o) { return QVariant(int(o.chartKind)); },
                   [](ChartObject& o, const QVariant& v) { o.chartKind = ChartKind(v.toInt()); }),
               wordsOf(kChartKinds),
               {QStringLiteral("Horizontal bars"), QStringLiteral("Vertical bars"),
                QStringLiteral("Pie")}));
    // Written even when empty, unlike the chart's other text entries, which are left out until
    // they are filled in.
    t.push_back(as<ChartObject>(
        "dataset", "Dataset", Type::Text, QString(),
        [](const ChartObject& o) { return QVariant(o.dataset); },
        [](ChartObject& o, const QVariant& v) { o.dataset = v.toString(); }));
    t.push_back(omittedWhenDefault(as<ChartObject>(
        "labels", "Labels", Type::Text, QString(),
        [](const ChartObject& o) { return QVariant(o.labels); },
        [](ChartObject& o, const QVariant& v) { o.labels = v.toString(); })));
    t.push_back(omittedWhenDefault(as<ChartObject>(
        "title", "Title", Type::Text, QString(),
        [](const ChartObject& o) { return QVariant(o.title); },
        [](ChartObject& o, const QVariant& v) { o.title = v.toString(); })));
    t.push_back(as<ChartObject>(
        "legend", "Legend", Type::Bool, true,
        [](const ChartObject& o) { return QVariant(o.legend); },
        [](ChartObject& o, const QVariant& v) { o.legend = v.toBool(); }));
    t.push_back(as<ChartObject>(
        "valueAxis", "Value axis", Type::Bool, true,
        [](const ChartObject& o) { return QVariant(o.valueAxis); },
        [](ChartObject& o, const QVariant& v) { o.valueAxis = v.toBool(); }));
    t.push_back(as<ChartObject>(
        "gridLines", "Grid lines", Type::Bool, true,
        [](const ChartObject& o) { return QVariant(o.gridLines); },
        [](ChartObject& o, const QVariant& v) { o.gridLines = v.toBool(); }));
    // The only one of the chart's switches that is off by default.
    t.push_back(as<ChartObject>(
        "showValues", "Values on bars", Type::Bool, false,
        [](const ChartObject& o) { return QVariant(o.showValues); },
        [](ChartObject& o, const QVariant& v) { o.showValues = v.toBool(); }));
    t.push_back(omittedWhenDefault(as<ChartObject>(
        "valueMask", "Value format", Type::Text, QString(),
        [](const ChartObject& o) { return QVariant(o.valueMask); },
        [](ChartObject& o, const QVariant& v) { o.valueMask = v.toString(); })));
    t.push_back(omittedWhenDefault(as<ChartObject>(
        "labelsTitle", "Labels axis title", Type::Text, QString(),
        [](const ChartObject& o) { return QVariant(o.labelsTitle); },
        [](ChartObject& o, const QVariant& v) { o.labelsTitle = v.toString(); })));
    t.push_back(omittedWhenDefault(as<ChartObject>(
        "valuesTitle", "Values axis title", Type::Text, QString(),
        [](const ChartObject& o) { return QVariant(o.valuesTitle); },
        [](ChartObject& o, const QVariant& v) { o.valuesTitle = v.toString(); })));
    return t;
}

} // namespace

// Serves as the pick list of the "font" property, whose default, Arial, is also in it. It is
// called while the tables are being built.
QStringList fontFamilies()
{
    return {QStringLiteral("Arial"), QStringLiteral("Times New Roman"),
            QStringLiteral("Courier New")};
}

const PropertyTable<ReportObject>& objectProperties(ObjectKind kind)
{
    // Built once, on the first call, with initialisation that is thread-safe in C++11 and later;
    // the returned references stay valid until the program ends. The array is indexed by the
    // enum's int value without a bounds check, so its order must match ObjectKind, and a new kind
    // needs its table at the matching position.
    static const PropertyTable<ReportObject> tables[] = {textProperties(), imageProperties(),
                                                         lineProperties(), rectangleProperties(),
                                                         chartProperties()};
    return tables[int(kind)];
}

// The tables are not consulted here: the starting values come from the classes' own constructors.
// A default changed in a table must therefore be changed in the class as well, or a new object no
// longer matches its defaultValue.
std::unique_ptr<ReportObject> makeObject(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return std::make_unique<TextObject>();
    case ObjectKind::Image:
        return std::make_unique<ImageObject>();
    case ObjectKind::Line:
        return std::make_unique<LineObject>();
    case ObjectKind::Rectangle:
        return std::make_unique<RectangleObject>();
    // Chart leaves the switch for the final return, so every path returns an object. With no
    // default label, compilers can warn about an unhandled kind; one that slips through would be
    // created as a chart.
    case ObjectKind::Chart:
        break;
    }
    return std::make_unique<ChartObject>();
}

} // namespace report
