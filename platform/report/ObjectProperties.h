// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// The properties of each kind of report object, spelled out once: the attribute the layout and
// prepared report files give each one, the label the designer shows, the kind of value, its
// default and how to reach it. The layout reader and writer, the prepared report file and the
// designer's property editor all work through these tables.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/report/Layout.h"
#include "platform/report/LayoutWords.h"

Q_DECLARE_METATYPE(report::Frame)

namespace report {

enum class PropertyType {
    Length, // millimetres
    Points, // a font size
    Bool,
    Text,
    Color,  // an invalid colour is "none"
    Choice, // an enum, written as a word, held as its int value
    Frame   // the sides, width and colour of a frame, under "frame", "frameWidth", "frameColor"
};

template <class T> struct Property {
    using Type = PropertyType;

    const char* attribute; // null: the element's own text
    const char* label;     // as the designer shows it (translated there)
    Type type;
    QVariant defaultValue;
    std::function<QVariant(const T&)> get;
    std::function<void(T&, const QVariant&)> set;
    QStringList words = {};   // Choice: the files' words, in the order of the enum's values
    QStringList choices = {}; // Choice: the designer's names of them; Text: a list to pick from
    double minimum = -1000;   // the designer's range of a Length or Points value
    double maximum = 1000;
    bool writeDefault = true; // false: left out of the files while it has its default value
    bool multiLine = false;
};

template <class T> using PropertyTable = std::vector<Property<T>>;

// The words of an enum in the order of its values.
template <typename E> QStringList wordsOf(const Words<E>& words)
{
    QStringList out;
    for (const auto& [value, word] : words) {
        while (out.size() <= int(value))
            out << QString();
        out[int(value)] = QLatin1String(word);
    }
    return out;
}

// The fonts a layout offers in the designer; any other family in a file is kept.
QStringList fontFamilies();

// Font, alignment, wrapping, padding and frame of a text: shared by a text object of a layout
// and a text of a prepared page, which hold them under the same member names.
template <class T> PropertyTable<T> textStyleProperties()
{
    using P = Property<T>;
    using Type = typename P::Type;
    P family{"font",
             "Font",
             Type::Text,
             QStringLiteral("Arial"),
             [](const T& o) { return QVariant(o.font.family); },
             [](T& o, const QVariant& v) { o.font.family = v.toString(); }};
    family.choices = fontFamilies();
    P size{"size",
           "Size",
           Type::Points,
           10.0,
           [](const T& o) { return QVariant(o.font.size); },
           [](T& o, const QVariant& v) { o.font.size = v.toDouble(); }};
    size.minimum = 1;
    size.maximum = 200;
    P padding{"padding",
              "Padding",
              Type::Length,
              0.5,
              [](const T& o) { return QVariant(o.padding); },
              [](T& o, const QVariant& v) { o.padding = v.toDouble(); }};
    padding.minimum = 0;
    padding.maximum = 50;
    P hAlign{"hAlign",
             "Alignment",
             Type::Choice,
             int(HAlign::Left),
             [](const T& o) { return QVariant(int(o.hAlign)); },
             [](T& o, const QVariant& v) { o.hAlign = HAlign(v.toInt()); }};
    hAlign.words = wordsOf(kHAligns);
    hAlign.choices = {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right"),
                      QStringLiteral("Justify")};
    P vAlign{"vAlign",
             "Vertical alignment",
             Type::Choice,
             int(VAlign::Top),
             [](const T& o) { return QVariant(int(o.vAlign)); },
             [](T& o, const QVariant& v) { o.vAlign = VAlign(v.toInt()); }};
    vAlign.words = wordsOf(kVAligns);
    vAlign.choices = {QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom")};
    return {
        family,
        size,
        {"bold", "Bold", Type::Bool, false, [](const T& o) { return QVariant(o.font.bold); },
         [](T& o, const QVariant& v) { o.font.bold = v.toBool(); }},
        {"italic", "Italic", Type::Bool, false, [](const T& o) { return QVariant(o.font.italic); },
         [](T& o, const QVariant& v) { o.font.italic = v.toBool(); }},
        {"underline", "Underline", Type::Bool, false,
         [](const T& o) { return QVariant(o.font.underline); },
         [](T& o, const QVariant& v) { o.font.underline = v.toBool(); }},
        hAlign,
        vAlign,
        {"wordWrap", "Word wrap", Type::Bool, true, [](const T& o) { return QVariant(o.wordWrap); },
         [](T& o, const QVariant& v) { o.wordWrap = v.toBool(); }},
        padding,
        {"frame", "Frame", Type::Frame, QVariant::fromValue(Frame()),
         [](const T& o) { return QVariant::fromValue(o.frame); },
         [](T& o, const QVariant& v) { o.frame = v.value<Frame>(); }},
    };
}

// Every property of an object of the kind, in the designer's order: name, geometry and
// visibility first. The name is read and written by the callers, which keep names unique.
const PropertyTable<ReportObject>& objectProperties(ObjectKind kind);

// A new object of the kind with every property at its default.
std::unique_ptr<ReportObject> makeObject(ObjectKind kind);

} // namespace report
